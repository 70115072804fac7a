#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// A second parameter on one slider: the entry titled "secondary". A press
// with shift, ctrl or the right button edits it until the release, and the
// view shows it meanwhile; "show-both-params" keeps the view on the main
// parameter and draws the second one as a marker.
class WithSecondaryParam : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    // Throws CException when no entry is titled "secondary".
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);

    void ParamChanged(int32_t paramId);
    void Draw(juce::Graphics& g);
    void GetTooltipLines(std::vector<TooltipLine>& lines);
    // Never takes the event; redirects it to the second parameter while
    // that one is edited.
    bool OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId);
    float GetDragSensitivity(const juce::MouseEvent& event, int32_t paramId) const;

    bool IsEditingSecondary() const { return mEditingSecondary; }
    int32_t GetSecondaryIndex() const { return mSecondaryIndex; }

protected:
    WithSecondaryParam() = default;
    ~WithSecondaryParam() = default;

private:
    // -1, logged, when the entry does not resolve.
    int32_t SecondaryParamId() const;

    juce::Colour mColour{0xffffffffu};
    bool mShowBoth = false;
    bool mHideTooltip = false;
    int32_t mSecondaryIndex = 0;
    bool mEditingSecondary = false;
    float mLastDrawnValue = -1.0f;
};

} // namespace Brenvik::JuceBrenvikLib
