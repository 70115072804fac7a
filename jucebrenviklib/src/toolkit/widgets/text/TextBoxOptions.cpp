/*
 * Turns the attributes of a text box element into a filled options structure, and a data type into
 * the filter that guards what the editor accepts. A small reader looks each option up in the
 * element and then in its predefined style, resolves constants, and leaves the target alone when
 * neither has the attribute, so the defaults live in the structure alone. Options that depend on
 * another are read after it. A bad value throws, so a caller gets either complete options or none.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/TextBoxOptions.h"

#include <limits>
#include <optional>
#include <string_view>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

// The header's extern declaration gives this constant external linkage; a const pointer would
// otherwise be private to its source file. The set is plain ASCII and includes the space, so
// accented letters are dropped.
const char* const kTextBoxLimitedStringCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

namespace
{

// Characters no file name may hold on any of the platforms.
constexpr const char* kTextBoxFilenameRemoved = "\\/:*?\"<>|";

// Reads one element's options, else its predefined style's.
class TextBoxOptionReader
{
public:
    // The style's name is looked up with no style to fall back on, since the style is not known
    // yet. The element name is copied by pointer and length and does not rely on a terminator. The
    // node and the shared data are only referenced and must outlive the reader.
    TextBoxOptionReader(const XmlNode* node, DeclarativeUI::SShared& shared)
        : mNode(node), mShared(shared), mElement(node->name(), node->name_size()),
          mStyle(DeclarativeUI::UIBuilderUtils::GetStyleNode(
              shared, XMLUtils::GetAttribute("predefined-style", node, nullptr)))
    {
    }

    bool Has(std::string_view name) const { return XMLUtils::GetAttribute(name, mNode, mStyle) != nullptr; }
    // Resolves string constants, so "${TYPE}" can stand for "hex". Callers ask Has first, which
    // keeps a missing attribute from reaching the parsers as a value.
    std::string Text(std::string_view name) const
    {
        return XMLUtils::GetAttributeWithConstants(mShared, name, {}, mNode, mStyle);
    }
    void Bool(std::string_view name, bool& target) const
    {
        // Without the attribute the target keeps its value. This matters for an option whose
        // default is true, such as immediateTextUpdate.
        if (Has(name))
            target = XMLUtils::StringToBoolWithConstants(XMLUtils::GetAttributeString(name, mNode, mStyle),
                                                         name, mElement, mShared.mNumericConstants);
    }
    void Int(std::string_view name, int32_t& target) const
    {
        // The target's current value is passed as the fallback, so a missing attribute changes
        // nothing. Numeric constants may take part in the value: with LEN at 8, "LEN*2" gives 16.
        target = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
            name, mNode, mStyle, target, mShared.mNumericConstants, std::numeric_limits<int32_t>::max());
    }
    // Transparent white marks an unset colour: it cannot be asked for.
    void Colour(const char* name, juce::Colour& target) const
    {
        const std::optional<juce::Colour> value =
            AColour::GetOptionalColourAttribute(name, mNode, mStyle, mShared);
        if (!value)
            return;
        // The whole colour is compared, alpha included: 00FFFFFF is refused, while opaque white
        // and other fully transparent colours such as 00000000 pass.
        if (*value == juce::Colours::transparentWhite)
            throw CException(std::string("Cannot use transparentwhite colour for attribute ") + name +
                                 " on component " + mElement + " as it is the default value",
                             "GetTextBoxAttribute", __LINE__);
        target = *value;
    }
    const std::string& Element() const { return mElement; }

private:
    const XmlNode* mNode;
    DeclarativeUI::SShared& mShared;
    std::string mElement;
    const XmlNode* mStyle;
};

// Names must match exactly, case included: "String" is refused, and so is an empty value.
TextBoxDataType ParseTextBoxDataType(const std::string& value, const std::string& element)
{
    if (value == "string")
        return TextBoxDataType::String;
    if (value == "filename")
        return TextBoxDataType::Filename;
    if (value == "limited-string")
        return TextBoxDataType::LimitedString;
    if (value == "dec")
        return TextBoxDataType::Dec;
    if (value == "hex")
        return TextBoxDataType::Hex;
    throw CException(element + ": unknown data type '" + value + "'", "GetTextBoxAttribute", __LINE__);
}

uint32_t ParseTextBoxPasswordCharacter(const std::string& value, const std::string& element)
{
    if (value.empty())
        return 0;
    const juce::String text = juce::String::fromUTF8(value.data(), static_cast<int>(value.size()));
    // Reading index 0 of an empty string gives 0, so this is fine before the length is checked.
    // The length counts code points, not UTF-16 units: U+1F3B9 has length 1 and is caught by the
    // upper bound alone.
    const juce::juce_wchar first = text[0];
    // One code point below U+10000 is one UTF-16 unit; invalid UTF-8 reads
    // as nothing and is refused with the rest.
    if (text.length() != 1 || first == 0 || first >= 0x10000)
        throw CException(element + ": password-char: must be only one unicode character.",
                         "GetTextBoxAttribute", __LINE__);
    return static_cast<uint32_t>(first);
}

} // namespace

STextBoxAttribute GetTextBoxAttribute(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        throw CException("GetTextBoxAttribute: no node", "GetTextBoxAttribute", __LINE__);
    const TextBoxOptionReader read(node, shared);
    STextBoxAttribute a;

    if (read.Has("data-type"))
        a.dataType = ParseTextBoxDataType(read.Text("data-type"), read.Element());
    if (read.Has("password-char"))
        a.passwordCharacter = ParseTextBoxPasswordCharacter(read.Text("password-char"), read.Element());
    read.Bool("editable", a.editable);
    // Must follow the reading of editable. On a box that cannot be edited the cursor option is
    // ignored, whatever the element says.
    if (a.editable)
        read.Bool("use-ibeam-cursor", a.useIBeamCursor);
    read.Bool("fit-to-text", a.fitToText);
    read.Bool("show-scrollbar", a.showScrollbar);
    read.Int("scrollbar-width", a.scrollbarWidth);
    read.Int("max-length", a.maxLength);
    // It is the presence of multiline, not its value, that lets return-starts-new-line be read.
    if (read.Has("multiline"))
    {
        read.Bool("multiline", a.multiline);
        read.Bool("return-starts-new-line", a.returnStartsNewLine);
    }
    read.Bool("immediate-text-update", a.immediateTextUpdate);
    read.Colour("highlight-color", a.highlightColour);
    read.Colour("highlighted-text-color", a.highlightedTextColour);
    read.Colour("focused-border-color", a.focusedBorderColour);
    if (read.Has("empty-text"))
        a.emptyText = read.Text("empty-text");
    read.Bool("dont-edit-on-simple-click", a.dontEditOnSimpleClick);
    read.Int("discrete-offset", a.discreteOffset);
    read.Bool("justify-text-editor", a.justifyTextEditor);
    read.Bool("hide-editor-if-not-focused", a.hideEditorIfNotFocused);
    read.Bool("force-empty-text", a.forceEmptyText);
    return a;
}

RemoveCharactersFilter::RemoveCharactersFilter(juce::String charactersToRemove, int maxLength)
    : mCharactersToRemove(std::move(charactersToRemove)), mMaxLength(maxLength)
{
}

juce::String RemoveCharactersFilter::filterNewText(juce::TextEditor& editor, const juce::String& newInput)
{
    juce::String text = newInput;
    // Removal comes before the cut, so dropped characters use up no room: with "abc" present and a
    // limit of 5, "d/efg" becomes "defg" and then "de", not "d".
    if (mCharactersToRemove.isNotEmpty())
        text = text.removeCharacters(mCharactersToRemove);
    if (mMaxLength > 0)
    {
        // Selected text is about to be replaced and does not count. With "abc", one character
        // selected and a limit of 5, two are kept and three more fit.
        const int kept = editor.getTotalNumChars() - editor.getHighlightedRegion().getLength();
        const int room = mMaxLength - kept;
        // Room is negative when the editor already holds more than the limit, as with "abcd" and a
        // limit of 3; nothing is let in then, but the present text stays.
        text = room > 0 ? text.substring(0, room) : juce::String();
    }
    return text;
}

std::unique_ptr<juce::TextEditor::InputFilter> MakeTextBoxInputFilter(TextBoxDataType dataType,
                                                                      int32_t maxLength)
{
    using Restriction = juce::TextEditor::LengthAndCharacterRestriction;
    // File names use a list of forbidden characters, so letters of any script pass; the other
    // restricted types list what is allowed. Hex takes a lower-case x for the "0x" prefix,
    // wherever it stands, and drops an upper-case X.
    switch (dataType)
    {
    case TextBoxDataType::Filename:
        return std::make_unique<RemoveCharactersFilter>(kTextBoxFilenameRemoved, maxLength);
    case TextBoxDataType::LimitedString:
        return std::make_unique<Restriction>(maxLength, kTextBoxLimitedStringCharacters);
    case TextBoxDataType::Dec:
        return std::make_unique<Restriction>(maxLength, "0123456789");
    case TextBoxDataType::Hex:
        return std::make_unique<Restriction>(maxLength, "0123456789ABCDEFabcdefx");
    case TextBoxDataType::String:
        break;
    }
    // An empty list of allowed characters restricts nothing in JUCE, so a string box is limited by
    // length alone.
    return std::make_unique<Restriction>(maxLength, juce::String());
}

} // namespace Brenvik::JuceBrenvikLib
