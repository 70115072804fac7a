/*
 * Checks the two halves of the option code separately: reading a text box element into its
 * options, with defaults, constants, dependent options and refusals, and filtering editor input by
 * data type. The reading tests parse a small XML fragment and need no user interface. The filter
 * test sets up a real editor, because a filter takes the present text length and selection from
 * it, and calls the filter directly.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/TextBoxOptions.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::Fragment;

// The parsed fragment lives only as long as this call. The options are returned by value with
// their own strings and colours, so they stay valid after it is gone.
STextBoxAttribute ReadTextBoxOptions(const char* xml, DeclarativeUI::SShared& shared)
{
    const Fragment fragment(xml);
    return GetTextBoxAttribute(fragment.Node(), shared);
}

// Pins the values that a missing attribute leaves in place. Changing a default in the structure
// changes the boxes of views that do not name the option, and should fail here first.
TEST(TextBoxOptionsTest, EmptyElementGivesThePlainDefaults)
{
    DeclarativeUI::SShared shared;
    const STextBoxAttribute a = ReadTextBoxOptions("<textbox/>", shared);
    EXPECT_EQ(a.dataType, TextBoxDataType::String);
    EXPECT_FALSE(a.editable);
    EXPECT_FALSE(a.multiline);
    EXPECT_TRUE(a.immediateTextUpdate);
    EXPECT_EQ(a.scrollbarWidth, -1);
    EXPECT_EQ(a.maxLength, 0);
    EXPECT_EQ(a.passwordCharacter, 0u);
    EXPECT_EQ(a.highlightColour, juce::Colours::transparentWhite);
    EXPECT_EQ(a.focusedBorderColour, juce::Colours::transparentWhite);
    EXPECT_EQ(a.emptyText, "");
    EXPECT_EQ(a.discreteOffset, 0);
}

TEST(TextBoxOptionsTest, EveryOptionReachesItsField)
{
    DeclarativeUI::SShared shared;
    shared.mBracketMode = true;
    // Covers both kinds of constant: the string ones are named inside ${}, alone or followed by
    // more text, and the numeric one stands bare in an expression.
    shared.mStringConstants = {{"HINT", "Name"}, {"TYPE", "hex"}};
    shared.mNumericConstants["LEN"] = 8;
    const STextBoxAttribute a = ReadTextBoxOptions(
        R"(<textbox data-type="${TYPE}" password-char="*" editable="true" use-ibeam-cursor="1" fit-to-text="1"
                    show-scrollbar="1" scrollbar-width="6" max-length="LEN*2" multiline="1"
                    return-starts-new-line="true" immediate-text-update="0" highlight-color="FF102030"
                    highlighted-text-color="FFFFFFFF" focused-border-color="80FF0000" empty-text="${HINT}..."
                    dont-edit-on-simple-click="1" discrete-offset="-1" justify-text-editor="1"
                    hide-editor-if-not-focused="1" force-empty-text="1"/>)",
        shared);
    // The constant is resolved before the type is parsed; the raw "${TYPE}" would be refused as an
    // unknown data type.
    EXPECT_EQ(a.dataType, TextBoxDataType::Hex);
    EXPECT_EQ(a.passwordCharacter, static_cast<uint32_t>('*'));
    EXPECT_TRUE(a.editable && a.useIBeamCursor && a.fitToText && a.showScrollbar);
    EXPECT_EQ(a.scrollbarWidth, 6);
    // LEN is 8, so "LEN*2" gives 16.
    EXPECT_EQ(a.maxLength, 16);
    EXPECT_TRUE(a.multiline && a.returnStartsNewLine);
    EXPECT_FALSE(a.immediateTextUpdate);
    EXPECT_EQ(a.highlightColour.getARGB(), 0xFF102030u);
    // Opaque white differs from the marker for an unset colour in its alpha alone and must be
    // accepted.
    EXPECT_EQ(a.highlightedTextColour.getARGB(), 0xFFFFFFFFu);
    // The eight digits start with alpha: 80 is about half opaque, followed by full red.
    EXPECT_EQ(a.focusedBorderColour.getARGB(), 0x80FF0000u);
    EXPECT_EQ(a.emptyText, "Name...");
    EXPECT_TRUE(a.dontEditOnSimpleClick && a.justifyTextEditor && a.hideEditorIfNotFocused &&
                a.forceEmptyText);
    // Negative offsets are legal, so the reader must not limit the number to zero and above.
    EXPECT_EQ(a.discreteOffset, -1);

    // The dependent options are read only with the option they depend on.
    const STextBoxAttribute b = ReadTextBoxOptions(
        R"(<textbox use-ibeam-cursor="1" return-starts-new-line="1" password-char=""/>)", shared);
    EXPECT_FALSE(b.useIBeamCursor);
    EXPECT_FALSE(b.returnStartsNewLine);
    // An empty password character is not an error: it means none, as when the attribute is absent.
    EXPECT_EQ(b.passwordCharacter, 0u);
    // U+00E9 is one UTF-16 unit.
    EXPECT_EQ(ReadTextBoxOptions("<textbox password-char=\"\xc3\xa9\"/>", shared).passwordCharacter, 0xE9u);
}

TEST(TextBoxOptionsTest, BadOptionsAreRefusedWithTheirMessages)
{
    struct Case
    {
        const char* xml;
        const char* message;
    };
    // The elements are called "name" to show that messages quote the element's real name, not a
    // fixed "textbox". The "String" row pins the case-sensitive match, and each of the three
    // colour options has a row, since each must pass through the same check.
    const Case cases[] = {
        {R"(<name data-type="oct"/>)", "name: unknown data type 'oct'"},
        {R"(<name data-type="String"/>)", "name: unknown data type 'String'"},
        {R"(<name password-char="ab"/>)", "name: password-char: must be only one unicode character."},
        // Outside the basic plane: two UTF-16 units.
        {"<name password-char=\"\xf0\x9f\x8e\xb9\"/>",
         "name: password-char: must be only one unicode character."},
        {R"(<name highlight-color="00FFFFFF"/>)", "Cannot use transparentwhite colour for attribute "
                                                  "highlight-color on component name as it is the default "
                                                  "value"},
        {R"(<name highlighted-text-color="00FFFFFF"/>)",
         "Cannot use transparentwhite colour for attribute highlighted-text-color on component name as it is "
         "the "
         "default value"},
        {R"(<name focused-border-color="00FFFFFF"/>)", "Cannot use transparentwhite colour for attribute "
                                                       "focused-border-color on component name as it is the "
                                                       "default value"},
    };
    for (const Case& c : cases)
    {
        DeclarativeUI::SShared shared;
        const std::string error = ErrorOf([&] { ReadTextBoxOptions(c.xml, shared); });
        // rfind at position 0 asks whether the error starts with the message, so whatever the
        // exception adds after it is not compared. The element and the full error are printed on
        // failure.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.xml << "\n" << error;
    }
}

TEST(TextBoxOptionsTest, EachDataTypeFiltersInput)
{
    // JUCE has to be initialised before a component is created. Declared first, this object is
    // destroyed last, after the editors of the loop.
    const juce::ScopedJuceInitialiser_GUI juceInit;
    struct Case
    {
        TextBoxDataType type;
        int32_t maxLength;
        const char* current;
        int selected; // characters selected at the start of the current text
        const char* input;
        const char* expected;
    };
    // Expected is the part of the input that is let through, not the editor's text afterwards.
    // With "ab" present and a limit of 4, "cdef" has room for two and gives "cd". In the
    // limited-string row "a/b:c*d e" is first reduced to "abcd e" and then cut to five characters,
    // the last being the space.
    const Case cases[] = {
        {TextBoxDataType::String, 0, "", 0, "a/b:\xc3\xa9!", "a/b:\xc3\xa9!"},
        {TextBoxDataType::String, 4, "ab", 0, "cdef", "cd"},
        {TextBoxDataType::Filename, 0, "", 0, "a\\b/c:d*e?f\"g<h>i|j k.wav", "abcdefghij k.wav"},
        // Pasted input is cut to what still fits; the selection will be replaced.
        {TextBoxDataType::Filename, 5, "abc", 0, "d/efg", "de"},
        {TextBoxDataType::Filename, 5, "abc", 1, "d/efg", "def"},
        {TextBoxDataType::Filename, 3, "abcd", 0, "x", ""},
        {TextBoxDataType::Filename, 0, "", 0, "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
        {TextBoxDataType::LimitedString, 5, "", 0, "a/b:c*d e", "abcd "},
        {TextBoxDataType::LimitedString, 0, "", 0, "(x)[y]{z}&'_.-\xc3\xa9", "(x)[y]{z}&'_.-"},
        {TextBoxDataType::Dec, 0, "", 0, "12a-3.4", "1234"},
        {TextBoxDataType::Hex, 0, "", 0, "0XAbC-g1fx", "0AbC1fx"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        juce::TextEditor editor;
        editor.setText(juce::String::fromUTF8(c.current), false);
        // The range runs from 0 to the selected count, so 0 selects nothing. With "abc" and a
        // limit of 5, selecting one character raises the room from two to three, and "d/efg" gives
        // "def" instead of "de".
        editor.setHighlightedRegion({0, c.selected});
        const std::unique_ptr<juce::TextEditor::InputFilter> filter =
            MakeTextBoxInputFilter(c.type, c.maxLength);
        ASSERT_NE(filter, nullptr);
        // The filter is called by hand and nothing is inserted, so the editor serves only as the
        // source of length and selection. Going through UTF-8 lets accented input be compared byte
        // for byte.
        EXPECT_EQ(filter->filterNewText(editor, juce::String::fromUTF8(c.input)).toStdString(), c.expected);
    }
    // 52 letters, 10 digits and 12 other characters, the space among them. The count catches a
    // character added to or lost from the set by accident.
    EXPECT_EQ(juce::String(kTextBoxLimitedStringCharacters).length(), 74);
    // The temporary filter lives until the end of this statement, long enough for the cast; the
    // pointer is compared with null and not kept.
    EXPECT_NE(
        dynamic_cast<RemoveCharactersFilter*>(MakeTextBoxInputFilter(TextBoxDataType::Filename, 0).get()),
        nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
