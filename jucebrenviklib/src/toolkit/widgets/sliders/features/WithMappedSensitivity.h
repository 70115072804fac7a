#pragma once

#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/math/mapping/PotardMapping.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// Makes the per-pixel drag step follow the value: a mapping from the value
// (or, with "bipolar-sensitivity", its distance from the default) to a step
// between "min-sensitivity" and "max-sensitivity". The slider's own
// sensitivity settings no longer apply; ctrl or the right button still
// divide the step by 16.
class WithMappedSensitivity : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    // Throws CException on a sensitivity that is not above 0 or an unknown
    // mapping tag.
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);

    float GetDragSensitivity(const juce::MouseEvent& event, int32_t paramId) const;

protected:
    WithMappedSensitivity() = default;
    ~WithMappedSensitivity() = default;

private:
    bool mBipolarSensitivity = false;
    // Linear 0 to 1 until the element gives its range.
    MappingTools::PotardMapping mSensitivityMapping;
};

} // namespace Brenvik::JuceBrenvikLib
