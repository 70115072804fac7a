/*
 * Drives a bound text box from both ends: text typed in its editor must reach the parameter inside
 * one gesture, and a value changed in the model must reach the display without being written back.
 * Boxes are built from XML against a model that records its calls; a test clears that record
 * before an edit and then compares it with the expected begin, write and end entries. After Return
 * the box shows the stored value again, so one table row can check both directions. The ids in the
 * entries belong to the fixture's parameters: 5 Four, 6 Single, 7 Five, 8 Data4 and 9 Data6.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/TextBoxControlled.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/widgets/text/TextBoxTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using TextBoxTesting::SignalOf;

class TextBoxControlledTest : public TextBoxTesting::TextBoxFixture
{
protected:
    // Builds one editable box "box" with the given attributes.
    TextBoxControlled* BuildBox(const std::string& attributes)
    {
        const std::string error =
            Build(R"(<textbox title="box" x="0" y="0" w="100" h="20" editable="1" )" + attributes + "/>");
        // An ASSERT macro returns void and cannot be used in a function that returns a pointer. A
        // failed build is therefore reported here while the test runs on, and the callers assert
        // that the pointer is not null before they use it.
        EXPECT_EQ(error, "");
        return Find<TextBoxControlled>("box");
    }

    // Typing as the editor reports it, then Return.
    static void TypeAndReturn(TextBox& box, const std::string& text)
    {
        juce::TextEditor& editor = box.GetEditor();
        // The false argument keeps setText from notifying listeners, so the change is delivered by
        // the direct callback that follows, without waiting for the message loop.
        editor.setText(juce::String::fromUTF8(text.c_str()), false);
        box.textEditorTextChanged(editor);
        // Return validates the edit, which ends the gesture that the text change began.
        box.textEditorReturnKeyPressed(editor);
    }
};

TEST_F(TextBoxControlledTest, DataParametersStoreTheTextOrTheNumberInTheirBytes)
{
    struct Case
    {
        std::string attributes;
        std::string typed;
        std::vector<uint8_t> bytes;
        std::string shown;
    };
    // The rows cover both ways of fitting bytes to the parameter's size. Number 7 fills four bytes
    // and the other four of Data8 become zero; "abcdefgh" loses its last two characters in the six
    // bytes of Data6. 4294967296 is one more than 32 bits can hold and is stored as the largest
    // value, 4294967295, instead of wrapping to 0.
    const Case cases[] = {
        {R"(param="Data4" data-type="hex")", "1f", {0x1F, 0, 0, 0}, "0x1f"},
        {R"(param="Data8" data-type="dec")", "7", {7, 0, 0, 0, 0, 0, 0, 0}, "7"},
        {R"(param="Data4" data-type="dec")", "4294967296", {0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
        {R"(param="Data6")", "abcdefgh", {'a', 'b', 'c', 'd', 'e', 'f'}, "abcdef"},
        {R"(param="Data6")", "ab", {'a', 'b', 0, 0, 0, 0}, "ab"},
    };
    for (const Case& c : cases)
    {
        TextBoxControlled* box = BuildBox(c.attributes);
        ASSERT_NE(box, nullptr) << c.attributes;
        // Drops whatever building the box recorded, so that the first and last entries are those
        // of the edit.
        model.calls.clear();
        TypeAndReturn(*box, c.typed);
        const uint32_t id = static_cast<uint32_t>(box->GetParameterController(-1).GetInterfaceParamId());
        EXPECT_EQ(model.params[id].data, c.bytes) << c.typed;
        EXPECT_EQ(box->GetText(), c.shown) << c.typed;
        const std::vector<std::string> calls = model.Gestures();
        // Begin, at least one write, and end. The number of writes is left open, as this test is
        // about the stored bytes and the order.
        ASSERT_GE(calls.size(), 3u) << c.typed;
        EXPECT_EQ(calls.front(), "begin " + std::to_string(id));
        EXPECT_EQ(calls.back(), "end " + std::to_string(id));
        EXPECT_FALSE(box->IsGestureOpen());
    }
}

TEST_F(TextBoxControlledTest, ParameterChangesShowAndAnnounceTheValueWithoutWritingBack)
{
    TextBoxControlled* box = BuildBox(R"(param="Data4" data-type="hex")");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetText(), "0x0");
    std::vector<std::string> updates;
    SignalOf<void(const std::string&)>(*box, "TextUpdated")
        .connect([&updates](const std::string& text) { updates.push_back(text); });
    model.calls.clear();

    // Least significant byte first: 0x00 + 0x01 * 256 gives 256, shown as 0x100.
    model.params[8].data = {0x00, 0x01, 0x00, 0x00};
    // The change arrives twice with the same bytes, to show that the signal follows each
    // notification and not a difference in the text.
    model.ChangeFromHost(8, 0.0f);
    model.ChangeFromHost(8, 0.0f);
    EXPECT_EQ(box->GetText(), "0x100");
    EXPECT_EQ(box->GetEditor().getText(), "0x100");
    EXPECT_EQ(updates, (std::vector<std::string>{"0x100", "0x100"})) << "announced even when unchanged";
    EXPECT_TRUE(model.Gestures().empty());

    // Fewer than four bytes read as zeros above them.
    model.params[8].data = {0x02};
    model.ChangeFromHost(8, 0.0f);
    EXPECT_EQ(box->GetText(), "0x2");
}

// Typing and showing use different scales. A typed step becomes an index by subtracting the
// offset, and the index is divided by the item count less one; the way back multiplies the value
// by the item count and drops the fraction. For "3": index 2, 2 / 4 = 0.5 sent, then 0.5 * 5 =
// 2.5, index 2, shown as 3.
TEST_F(TextBoxControlledTest, DiscreteParametersTakeTheTypedStepLessTheOffset)
{
    TextBoxControlled* box = BuildBox(R"(param="Five" data-type="dec" discrete-offset="1")");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetText(), "1");
    struct Case
    {
        std::string typed;
        std::string sent;
        std::string shown;
    };
    // Steps outside the range are pulled to its ends: "9" is index 8 and becomes 4, shown as 5;
    // "0" is index -1 and becomes 0, shown as 1. The last row leaves the value at 1, which the
    // emptied box below relies on when it expects "5".
    const Case cases[] = {
        {"3", "set 7=0.5", "3"},
        {"9", "set 7=1 n", "5"},
        {"0", "set 7=0 n", "1"},
        {"5", "set 7=1", "5"},
    };
    for (const Case& c : cases)
    {
        model.calls.clear();
        TypeAndReturn(*box, c.typed);
        EXPECT_EQ(model.Gestures(), (std::vector<std::string>{"begin 7", c.sent, "end 7"})) << c.typed;
        EXPECT_EQ(box->GetText(), c.shown) << c.typed;
    }

    // An emptied box sends nothing and shows the value again.
    model.calls.clear();
    TypeAndReturn(*box, "");
    EXPECT_EQ(box->GetText(), "5");
    EXPECT_EQ(model.Gestures(), (std::vector<std::string>{"begin 7", "end 7"}));

    // The shown step: the value's share of the items, plus the offset.
    model.ChangeFromHost(7, 0.999f);
    // 0.999 * 5 = 4.995, so index 4 and "5"; for 0.2 the product is 1, so index 1 and "2".
    EXPECT_EQ(box->GetText(), "5");
    model.ChangeFromHost(7, 0.2f);
    EXPECT_EQ(box->GetText(), "2");
}

TEST_F(TextBoxControlledTest, OneItemSendsZeroAndHexStepsReadInBase16)
{
    TextBoxControlled* single = BuildBox(R"(param="Single" data-type="dec")");
    ASSERT_NE(single, nullptr);
    model.calls.clear();
    TypeAndReturn(*single, "4");
    // With one item the divisor, item count less one, would be 0, so the value sent is plainly 0.
    EXPECT_EQ(model.Gestures(), (std::vector<std::string>{"begin 6", "set 6=0 n", "end 6"}));
    EXPECT_EQ(single->GetText(), "0");

    TextBoxControlled* four = BuildBox(R"(param="Four" data-type="hex")");
    ASSERT_NE(four, nullptr);
    model.calls.clear();
    TypeAndReturn(*four, "0x2");
    // Index 2 of four items is 2 / 3. Going back, 0.666667 * 4 is about 2.67, which is index 2
    // again.
    EXPECT_EQ(model.Gestures(), (std::vector<std::string>{"begin 5", "set 5=0.666667", "end 5"}));
    EXPECT_EQ(four->GetText(), "0x2");
}

TEST_F(TextBoxControlledTest, OneGesturePerEditAndNoneForCommitsOfTheBox)
{
    TextBoxControlled* box = BuildBox(R"(param="Data6")");
    ASSERT_NE(box, nullptr);
    model.calls.clear();
    juce::TextEditor& editor = box->GetEditor();
    for (const char* typed : {"a", "ab", "abc"})
    {
        editor.setText(typed, false);
        box->textEditorTextChanged(editor);
    }
    EXPECT_TRUE(box->IsGestureOpen());
    box->textEditorEscapeKeyPressed(editor);
    EXPECT_FALSE(box->IsGestureOpen());
    const std::vector<std::string> calls = model.Gestures();
    // Begin and end take two of the six entries, which leaves four for the three typed changes and
    // the cancellation.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls.front(), "begin 9");
    EXPECT_EQ(calls.back(), "end 9");

    // Taking editability away commits the editor's text without a gesture.
    model.calls.clear();
    editor.setText("zz", false);
    box->SetEditable(false);
    ASSERT_EQ(model.Gestures().size(), 1u);
    // Compares just the start of the entry, so the bytes that follow the two typed characters in
    // the six-byte parameter do not matter here.
    EXPECT_EQ(model.Gestures().front().rfind("data 9:zz", 0), 0u);
}

TEST_F(TextBoxControlledTest, ParametersThatCannotBeShownFailTheBuild)
{
    struct Case
    {
        std::string attributes;
        std::string error;
    };
    // The first row gives no data-type, so the box has the default string type, which a discrete
    // parameter does not accept. In the second the type is fine but the parameter is of the wrong
    // kind.
    const Case cases[] = {
        {R"(param="Five")",
         "box: TextBox with discrete param must have data-type=\"dec\" or data-type=\"hex\"."},
        {R"(param="Switch" data-type="dec")", "box: TextBox parameter must be data or discrete."},
    };
    for (const Case& c : cases)
    {
        const std::string error =
            Build(R"(<textbox title="box" x="0" y="0" w="100" h="20" )" + c.attributes + "/>");
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A refused binding must not leave a box behind in the view.
        EXPECT_EQ(Find<TextBox>("box"), nullptr);
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
