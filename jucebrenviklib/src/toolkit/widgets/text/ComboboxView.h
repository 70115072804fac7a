#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// What every combo-box-like widget shows while closed: one line of text (the
// chosen entry, cut to a length, or a fixed default text) and an optional
// drop-down glyph from an icon font. Subclasses decide which text to show and
// what a click opens. Message thread only.
class ComboboxView : public DeclarativeUI::SmartComponent
{
public:
    explicit ComboboxView(const std::string& name);
    ~ComboboxView() override;

    // Reads the drop-down attributes of node (else its style); subclasses
    // call it from their factory, before the common attributes are read.
    // Throws CException on a bad or incompatible attribute.
    void SetUpDropDown(const XmlNode* node, DeclarativeUI::SShared& shared);
    // Shows an entry's text; text is cut in place to the maximum length.
    void SetDisplayedText(std::string& text);
    // Narrows the text drawable so that the text leaves room for the glyph.
    void UpdateTextArea();

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared) override;

    // The width kept free of text for the glyph; 0 without a glyph.
    int GetReservedDropDownWidth() const;
    // Where the glyph is drawn; empty without a glyph.
    juce::Rectangle<int> GetDropDownArea() const;
    const std::string& GetDefaultText() const { return mDefaultText; }

    // The combo box's painting step, after the glyph.
    virtual void DrawOverlay(juce::Graphics& g) = 0;

protected:
    juce::Colour GetDropDownGlyphColour() const;

    std::string mDefaultText;
    int32_t mMaxChars = -1;
    bool mTextDisplayed = true;
    bool mDropDownDisplayed = false;
    std::string mDropDownIcon;
    int32_t mIconOffsetX = 0;
    int32_t mIconOffsetY = 0;
    juce::Colour mDropDownColour;
    juce::Colour mDropDownHoverColour;
    juce::Font mDropDownFont;
    bool mDropDownOnLeft = false;
    float mDropDownSize = -1.0f;
    bool mResponsiveDropDown = false;

private:
    float GetDropDownFontHeight() const;
    float GetDropDownIconWidth() const;

    // The text drawable's x as the view gave it, so that repeated layouts
    // never push a text on the left glyph's side further right.
    std::optional<float> mConfiguredTextX;
};

} // namespace Brenvik::JuceBrenvikLib
