/*
 * Cuts XML-like text into coloured runs in one left-to-right scan and inserts them one after
 * another into the inherited text editor. GetColouredSections does the cutting without touching
 * the widget; SetColouredText clears the editor, inserts the runs and then stores the uncut text
 * as the displayed text.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/CodeBox.h"

#include <memory>

namespace Brenvik::JuceBrenvikLib
{

CodeBox::CodeBox(const std::string& name, const STextBoxAttribute& options)
    : TextBox(name, options), mMarkers{'<', '>', '/', '='}
{
}

CodeBox::~CodeBox() = default;

CodeBox* CodeBox::CreateCodeBox(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    return new CodeBox(name, GetTextBoxAttribute(node, shared));
}

std::vector<CodeBox::Section> CodeBox::GetColouredSections(std::string_view text) const
{
    const juce::Colour plain(kPlainColour);
    std::vector<Section> sections;
    const auto add = [&sections](std::string_view run, juce::Colour colour)
    {
        if (!run.empty())
            sections.push_back({std::string(run), colour});
    };
    // The markers and the quote are ASCII, so no cut splits a UTF-8
    // character.
    size_t runStart = 0;
    // The stretch from runStart up to i is plain text not yet stored. A branch that stores a run
    // moves both past it, so no character is lost or stored twice.
    size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (c == '"')
        {
            add(text.substr(runStart, i - runStart), plain);
            // In x"y"z the quote at 1 closes at 3, so end is 4 and the run is "y" with its quotes.
            // Markers inside are skipped over and stay in the string colour.
            const size_t close = text.find('"', i + 1);
            // An unclosed quote runs to the end.
            const size_t end = close == std::string_view::npos ? text.size() : close + 1;
            add(text.substr(i, end - i), juce::Colour(kStringColour));
            runStart = i = end;
        }
        else if (mMarkers.count(c) != 0)
        {
            add(text.substr(runStart, i - runStart), plain);
            add(text.substr(i, 1), juce::Colour(kMarkerColour));
            runStart = i = i + 1;
        }
        else
        {
            ++i;
        }
    }
    add(text.substr(runStart), plain);
    return sections;
}

void CodeBox::SetColouredText(const std::string& text)
{
    juce::TextEditor& editor = GetEditor();
    editor.clear();
    for (const Section& section : GetColouredSections(text))
    {
        editor.moveCaretToEnd();
        // The editor gives this colour only to text inserted afterwards, so it must be set before
        // the insertion.
        editor.setColour(juce::TextEditor::textColourId, section.colour);
        editor.insertTextAtCaret(
            juce::String::fromUTF8(section.text.data(), static_cast<int>(section.text.size())));
    }
    // The displayed text as given: no input filter applies to it.
    DeclarativeUI::SmartComponent::SetText(text);
    // Without this, text typed later would take the colour of the last section.
    editor.setColour(juce::TextEditor::textColourId, juce::Colour(kPlainColour));
}

} // namespace Brenvik::JuceBrenvikLib
