#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

// What a text box accepts; fixed for the box's life.
enum class TextBoxDataType : int32_t
{
    String = 0,
    Filename = 1,
    LimitedString = 2,
    Dec = 3,
    Hex = 4,
};

// The options of a text box as its view element gives them. Transparent
// white marks a colour that was not set.
struct STextBoxAttribute
{
    TextBoxDataType dataType = TextBoxDataType::String;
    bool editable = false;
    bool useIBeamCursor = false;
    bool showScrollbar = false;
    // -1: keep the editor's default.
    int32_t scrollbarWidth = -1;
    bool multiline = false;
    bool returnStartsNewLine = false;
    bool immediateTextUpdate = true;
    // One UTF-16 code unit; 0: none.
    uint32_t passwordCharacter = 0;
    // 0: unlimited.
    int32_t maxLength = 0;
    juce::Colour highlightColour = juce::Colours::transparentWhite;
    juce::Colour highlightedTextColour = juce::Colours::transparentWhite;
    juce::Colour focusedBorderColour = juce::Colours::transparentWhite;
    std::string emptyText;
    bool forceEmptyText = false;
    int32_t discreteOffset = 0;
    bool justifyTextEditor = false;
    bool hideEditorIfNotFocused = false;
    bool dontEditOnSimpleClick = false;
    bool fitToText = false;
};

// Reads the options of node, falling back on its predefined style. Throws
// CException naming the node for an unknown data type, a password character
// of more than one UTF-16 unit, or a colour given as transparent white.
STextBoxAttribute GetTextBoxAttribute(const XmlNode* node, DeclarativeUI::SShared& shared);

// Drops every character of a set from new input, then keeps what still fits
// in maxLength code points (0: unlimited), the selection counting as
// replaceable.
class RemoveCharactersFilter : public juce::TextEditor::InputFilter
{
public:
    RemoveCharactersFilter(juce::String charactersToRemove, int maxLength);
    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override;

private:
    juce::String mCharactersToRemove;
    int mMaxLength;
};

// The characters a limited-string box allows.
extern const char* const kTextBoxLimitedStringCharacters;

// The input filter of a data type, to be owned by the box's editor.
std::unique_ptr<juce::TextEditor::InputFilter> MakeTextBoxInputFilter(TextBoxDataType dataType,
                                                                      int32_t maxLength);

} // namespace Brenvik::JuceBrenvikLib
