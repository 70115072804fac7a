#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// A double click resets the slider to a value of its own instead of the
// parameter's default, while the "UseCustomReset" slot leaves it on.
class WithCustomResetValue : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);
    bool OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId);

    float GetCustomResetValue() const { return mCustomResetValue; }
    bool UsesCustomReset() const { return mUseCustomReset; }

protected:
    WithCustomResetValue() = default;
    ~WithCustomResetValue() = default;

private:
    // As the slider shows it: mirrored for the parameter when reversed.
    float mCustomResetValue = 0.5f;
    bool mUseCustomReset = true;
};

} // namespace Brenvik::JuceBrenvikLib
