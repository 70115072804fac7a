#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBoxOptions.h"

namespace Brenvik::JuceBrenvikLib
{

// A text box that shows XML-like text with simple colouring: the tag and
// attribute markers "<>/=" in grey, double-quoted strings (quotes included)
// in dark orange, everything else in light blue. Typing is not recoloured.
// Element "codebox", with every text box option. Message thread only.
class CodeBox : public TextBox
{
public:
    static constexpr juce::uint32 kPlainColour = 0xFFADD8E6u;
    static constexpr juce::uint32 kMarkerColour = 0xFF808080u;
    static constexpr juce::uint32 kStringColour = 0xFFFF8C00u;

    CodeBox(const std::string& name, const STextBoxAttribute& options);
    ~CodeBox() override;

    // Throws CException on a bad text box option.
    static CodeBox* CreateCodeBox(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    struct Section
    {
        std::string text;
        juce::Colour colour;
    };

    // Replaces the editor's content (and its undo history) by text, coloured,
    // and makes text the displayed text.
    void SetColouredText(const std::string& text);
    // The runs of text in order, each with its colour; none is empty and
    // together they are the whole text.
    std::vector<Section> GetColouredSections(std::string_view text) const;

private:
    // The colours lived in the editor that rested.
    void EditorRemade() override { SetColouredText(GetDrawableText()); }

    std::set<char> mMarkers;
};

} // namespace Brenvik::JuceBrenvikLib
