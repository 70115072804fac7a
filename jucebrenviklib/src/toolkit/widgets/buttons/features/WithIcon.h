#pragma once

#include "jucebrenviklib/src/toolkit/graphics/ADrawable.h"
#include "jucebrenviklib/src/toolkit/graphics/TextDrawable.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Buttons.h"

namespace Brenvik::JuceBrenvikLib
{

// An icon (a text drawable, usually a glyph of an icon font) drawn over the
// button, with six state looks ("icon-" prefixes). It may take the colour of
// the button's text and be laid out beside the text, the two centred as one
// group.
class WithIcon : public ButtonFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void InitSpecificFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared);
    void DrawBackground(juce::Graphics& g);
    // Colour and placement of the icon before each paint.
    void PrepareDraw();

    // The icon of the current state.
    TextDrawable& GetIcon();
    ADrawable::Sides GetAutoPosition() const { return mAutoPosition; }

private:
    bool mLinkedTextColors = true;
    ADrawable::Sides mAutoPosition = ADrawable::kLeft;
    float mAutoPositionPadding = 10.0f;
    TextDrawable mIconDrawable;
    TextDrawable mIconHoverDrawable;
    TextDrawable mIconDisableDrawable;
    TextDrawable mIconActiveDrawable;
    TextDrawable mIconHoverActiveDrawable;
    TextDrawable mIconDisableActiveDrawable;
};

} // namespace Brenvik::JuceBrenvikLib
