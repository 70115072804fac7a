#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/buttons/Buttons.h"

namespace Brenvik::JuceBrenvikLib
{

// Turns the button into a step button for a discrete parameter: each click
// moves the parameter by "increment" items, wrapping around at the ends or
// stopping there ("wrap"), and passing over the items of "skip-values". The
// button is monostable and never follows the parameter.
class WithParamIncrement : public ButtonFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    // Throws CException when the button is unbound, its parameter is not
    // discrete or has fewer than 2 items, or on a bad skip list.
    void InitSpecificFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared);
    // The normalised value the button writes for state: the next item at
    // the click's trigger edge, the current value at the other edge.
    float GetNextValue(bool state);
    std::optional<float> GetValueForState(bool state) { return GetNextValue(state); }
    // Parameter changes never switch the button.
    std::optional<bool> GetStateFromParam(uint32_t) { return GetButton().GetToggleState(); }

    int32_t GetIncrement() const { return mIncrement; }

private:
    int32_t mIncrement = 1;
    bool mWrap = true;
    // One entry per item, 0 for a skipped one; empty when none is skipped.
    std::vector<uint8_t> mAllowedValues;
};

} // namespace Brenvik::JuceBrenvikLib
