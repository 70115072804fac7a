#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// The parameter titled "secondary" takes the slider's value once per
// gesture, at the release (and the default on a double click), so that
// whatever follows it sees one change per gesture.
class WithNotifyOnMouseUp : public SliderFeature
{
public:
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);
    bool OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId);

protected:
    WithNotifyOnMouseUp() = default;
    ~WithNotifyOnMouseUp() = default;

private:
    int32_t mSecondaryIndex = 0;
};

} // namespace Brenvik::JuceBrenvikLib
