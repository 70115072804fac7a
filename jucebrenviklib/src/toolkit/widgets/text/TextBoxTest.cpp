/*
 * Checks a text box on three texts that can differ: what its editor shows, what the box stores
 * after its filter, and the whole text behind a shortened display. The filter and lifetime tests
 * make a box directly, while the fixture tests build boxes from view XML and find them by title.
 * Tests call the box's slots, editor callbacks or mouse handlers themselves, then compare the
 * texts and the order of signals and listener calls. The two tests that need real keyboard focus
 * put the root in a window and are skipped without an X display.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBoxTestSupport.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using TextBoxTesting::SignalOf;
using TextBoxTesting::SlotOf;

// Records what a box tells its listeners.
class TextBoxSpy : public DeclarativeUI::ISmartComponentListener
{
public:
    // The spy listens from construction to destruction and keeps a plain reference, so the box
    // must outlive it.
    explicit TextBoxSpy(TextBox& box) : ISmartComponentListener("spy"), mBox(box) { box.AddListener(this); }
    ~TextBoxSpy() override { mBox.RemoveListener(this); }

    void onSmartComponentTextChanged(DeclarativeUI::SmartComponent*) override { log.push_back("text"); }
    void onSmartComponentEditFinished(DeclarativeUI::SmartComponent*, bool accepted) override
    {
        log.push_back(accepted ? "validated" : "cancelled");
    }
    void onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent*) override
    {
        log.push_back("return");
    }

    std::vector<std::string> log;

private:
    TextBox& mBox;
};

// Records the box's signals in order.
void ListenToSignals(TextBox& box, std::vector<std::string>& log)
{
    // The type given to SignalOf must be the signal's exact type, because a mismatch makes its
    // any_cast throw. Each lambda writes to log by reference and stays connected, so no signal may
    // fire once log is gone.
    SignalOf<void()>(box, "ReturnKeyPressed").connect([&log] { log.push_back("ReturnKeyPressed"); });
    SignalOf<void()>(box, "EscapeKeyPressed").connect([&log] { log.push_back("EscapeKeyPressed"); });
    SignalOf<void(int)>(box, "CurrentlyEditing")
        .connect([&log](int editing) { log.push_back("CurrentlyEditing " + std::to_string(editing)); });
    SignalOf<void(const std::string&)>(box, "TextValidatedSuccessfully")
        .connect([&log](const std::string& text) { log.push_back("TextValidatedSuccessfully " + text); });
}

TEST(TextBoxFilterTest, EachDataTypeKeepsWhatItAccepts)
{
    // These tests have no fixture, so each starts JUCE itself, and does so before it makes a box.
    const juce::ScopedJuceInitialiser_GUI toolkit;
    struct Case
    {
        TextBoxDataType type;
        // 0 sets no limit, as the case with 300 characters shows.
        int32_t maxLength;
        std::string given;
        std::string stored;
        // A line the log must hold; empty: no line of the box's.
        std::string logged;
    };
    // Numbers are stored in normal form: leading zeros go, hex is lower-cased, and a decimal above
    // 32 bits becomes 4294967295. 99999999999 is capped without a word, but 23 nines, too many
    // even for 64 bits, also log a line. Forbidden characters go before the length is cut:
    // "a/b:c*d e" with a limit of 5 first becomes "abcd e" and then "abcd ", where cutting first
    // would leave "abc".
    const Case cases[] = {
        {TextBoxDataType::Dec, 0, "abc", "",
         "[FilterInputText] the text entered in textbox is non decimal : abc"},
        {TextBoxDataType::Hex, 0, "zz", "",
         "[FilterInputText] the text entered in textbox is non hexadecimal : zz"},
        {TextBoxDataType::Dec, 0, "99999999999", "4294967295", ""},
        {TextBoxDataType::Dec, 0, std::string(23, '9'), "4294967295",
         "the integer entered in textbox is too big : " + std::string(23, '9') + "."},
        {TextBoxDataType::Hex, 0, "0XAbC", "0xabc", ""},
        {TextBoxDataType::Dec, 0, "007", "7", ""},
        {TextBoxDataType::Dec, 0, " -1", "4294967295", ""},
        {TextBoxDataType::Dec, 0, "12ab", "12", ""},
        {TextBoxDataType::Hex, 0, "0x", "0x0", ""},
        {TextBoxDataType::LimitedString, 5, "a/b:c*d e", "abcd ", ""},
        {TextBoxDataType::LimitedString, 0, "caf\xc3\xa9!", "caf", ""},
        {TextBoxDataType::Filename, 0, "my:file?.txt", "myfile.txt", ""},
        {TextBoxDataType::String, 0, std::string(300, 'x'), std::string(300, 'x'), ""},
        // Whole characters count, never bytes.
        {TextBoxDataType::String, 2, "\xc3\xa9\xc3\xa8\xc3\xa0", "\xc3\xa9\xc3\xa8", ""},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps a line logged by one from counting for the next.
        const Brenvik::testing::LogCapture log({"gui"}, kLogWarning);
        STextBoxAttribute attributes;
        attributes.dataType = c.type;
        attributes.maxLength = c.maxLength;
        TextBox box("box", attributes);
        box.SetTextBoxText(c.given);
        EXPECT_EQ(box.GetText(), c.stored) << c.given;
        const std::vector<std::string> lines = log.Matching("TextBox.cpp:");
        if (c.logged.empty())
        {
            EXPECT_TRUE(lines.empty()) << c.given;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.given;
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
    }
}

// A box whose filter holds typing only shows a text given by code whole,
// letters outside its set included, and keeps it through a commit; what is
// typed is still held to the filter. Otherwise the given text is filtered.
TEST(TextBoxFilterTest, AFilterOfTypingOnlyShowsGivenTextsWhole)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    // The literal is split because a hex escape takes in every hex digit that follows it: unsplit,
    // the a and the f would be read as part of the escape.
    const std::string given = "\xc3\x87"
                              "af\xc3\xa9";
    for (const bool typingOnly : {false, true})
    {
        SCOPED_TRACE(typingOnly);
        STextBoxAttribute attributes;
        attributes.editable = true;
        TextBox box("box", attributes);
        // The limit is 0 and the set "abc": of the given text only the a passes, so the filtered
        // run stores "a".
        box.SetInputRestriction(0, "abc");
        box.SetFilterTypingOnly(typingOnly);
        box.SetTextBoxText(given);
        EXPECT_EQ(box.GetText(), typingOnly ? given : "a");
        juce::TextEditor& editor = box.GetEditor();
        // The caret goes to the end so that the insertion appends. Of the three typed characters
        // only b passes the set, in both runs, which gives the given text plus "b", or "ab".
        editor.setCaretPosition(editor.getTotalNumChars());
        editor.insertTextAtCaret(juce::String::fromUTF8("b!\xc3\xa9"));
        box.CommitEditorText();
        EXPECT_EQ(box.GetText(), typingOnly ? given + "b" : "ab");
    }
}

TEST(TextBoxLifetimeTest, AListenerMayDeleteTheBoxThatGainsTheFocus)
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    struct Deleter : DeclarativeUI::ISmartComponentListener
    {
        Deleter() : ISmartComponentListener("deleter") {}
        void onSmartComponentFocusGained(DeclarativeUI::SmartComponent*) override
        {
            ++calls;
            // The pointer is cleared before the box is deleted, so a second call would delete
            // null, which does nothing, and would show up in calls instead of crashing.
            delete std::exchange(box, nullptr);
        }
        TextBox* box = nullptr;
        int calls = 0;
    } deleter;
    deleter.box = new TextBox("box", STextBoxAttribute{});
    deleter.box->AddListener(&deleter);
    // The box is destroyed inside this call, so focusGained must not touch its members or go on
    // through its listeners after the callback returns.
    deleter.box->focusGained(juce::Component::focusChangedDirectly);
    EXPECT_EQ(deleter.box, nullptr);
    EXPECT_EQ(deleter.calls, 1) << "nothing is told of the focus once the box has gone";
}

class TextBoxTest : public TextBoxTesting::TextBoxFixture
{
};

TEST_F(TextBoxTest, BothElementNamesBuildATextBoxWithTheirOptions)
{
    const std::string error = Build(R"(<textbox title="c" x="0" y="60" w="100" h="20" data-type="oct"/>)");
    EXPECT_NE(error.find("textbox: unknown data type 'oct'"), std::string::npos) << error;
    ASSERT_EQ(Build(R"(<textbox title="a" x="0" y="0" w="100" h="20" data-type="hex" editable="1"/>
                       <text-box title="b" x="0" y="30" w="100" h="20" text="Hello"/>)"),
              "");
    TextBox* a = Find<TextBox>("a");
    TextBox* b = Find<TextBox>("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetDataType(), TextBoxDataType::Hex);
    EXPECT_TRUE(a->IsEditable());
    EXPECT_FALSE(b->IsEditable());
    EXPECT_FALSE(b->GetEditor().isEnabled()) << "a box that is not editable never types";
    EXPECT_EQ(b->GetEditor().getText(), "Hello") << "the view's text shows in the editor";
}

TEST_F(TextBoxTest, ReturnValidatesEscapeRestoresAndNeitherRunsWhenNotEditable)
{
    ASSERT_EQ(Build(R"(<textbox title="box" x="0" y="0" w="100" h="20" editable="1" immediate-text-update="0"
                                force-empty-text="1" empty-text="none"/>
                       <textbox title="fixed" x="0" y="30" w="100" h="20"/>)"),
              "");
    TextBox* box = Find<TextBox>("box");
    ASSERT_NE(box, nullptr);
    std::vector<std::string> signals;
    ListenToSignals(*box, signals);
    TextBoxSpy spy(*box);
    juce::TextEditor& editor = box->GetEditor();

    box->SetEditMode(true);
    editor.insertTextAtCaret("hello");
    // JUCE posts an editor's change notice to the message loop, which isn't run here, so the test
    // makes the callback itself.
    box->textEditorTextChanged(editor);
    EXPECT_EQ(box->GetText(), "") << "without immediate update the text waits for Return";
    // Return signals the end of the edit before ReturnKeyPressed, and the validated text last.
    // Listeners get another order: the new text, the validation, then the key.
    box->textEditorReturnKeyPressed(editor);
    EXPECT_EQ(box->GetText(), "hello");
    EXPECT_FALSE(box->IsInEditMode());
    EXPECT_EQ(signals, (std::vector<std::string>{"CurrentlyEditing 1", "CurrentlyEditing 0",
                                                 "ReturnKeyPressed", "TextValidatedSuccessfully hello"}));
    EXPECT_EQ(spy.log, (std::vector<std::string>{"text", "validated", "return"}));

    signals.clear();
    spy.log.clear();
    box->SetEditMode(true);
    // The false sends no change notice, so "junk" is known to the editor alone. Escape must then
    // bring back the stored "hello", and no TextValidatedSuccessfully may follow.
    editor.setText("junk", false);
    box->textEditorEscapeKeyPressed(editor);
    EXPECT_EQ(editor.getText(), "hello");
    EXPECT_EQ(box->GetText(), "hello");
    EXPECT_EQ(signals,
              (std::vector<std::string>{"CurrentlyEditing 1", "CurrentlyEditing 0", "EscapeKeyPressed"}));
    EXPECT_EQ(spy.log, (std::vector<std::string>{"text", "cancelled"}));

    // Return on an empty editor commits the placeholder.
    editor.clear();
    box->textEditorReturnKeyPressed(editor);
    EXPECT_EQ(box->GetText(), "none");

    TextBox* fixed = Find<TextBox>("fixed");
    ASSERT_NE(fixed, nullptr);
    std::vector<std::string> fixedSignals;
    ListenToSignals(*fixed, fixedSignals);
    fixed->GetEditor().setText("typed", false);
    fixed->textEditorReturnKeyPressed(fixed->GetEditor());
    fixed->textEditorEscapeKeyPressed(fixed->GetEditor());
    EXPECT_TRUE(fixedSignals.empty());
    EXPECT_EQ(fixed->GetText(), "");
}

TEST_F(TextBoxTest, SlotsSetTheTextTheEditingStateAndEditability)
{
    ASSERT_EQ(Build(R"(<textbox title="box" x="0" y="0" w="100" h="20" data-type="dec"/>)"), "");
    TextBox* box = Find<TextBox>("box");
    ASSERT_NE(box, nullptr);
    std::vector<std::string> signals;
    ListenToSignals(*box, signals);

    // One call must reach three places: the stored text, the editor and the tooltip. All hold the
    // filtered form, so "0042" reads "42" in each.
    SlotOf<void(const std::string&)>(*box, "SetTextBoxText")("0042");
    EXPECT_EQ(box->GetText(), "42");
    EXPECT_EQ(box->GetEditor().getText(), "42");
    EXPECT_EQ(box->GetTooltipText(), "42");

    SlotOf<void(int)>(*box, "SetEditable")(1);
    EXPECT_TRUE(box->IsEditable());
    SlotOf<void(int)>(*box, "OpenEditor")(1);
    EXPECT_TRUE(box->IsInEditMode());
    // Leaving editability commits what the editor holds and ends editing.
    box->GetEditor().setText("7x", false);
    // The editor got "7x" without a notice, so only the commit made here can bring it to the box,
    // where the decimal filter leaves "7". The signals then show the end of the edit but no
    // TextValidatedSuccessfully.
    SlotOf<void(int)>(*box, "SetEditable")(0);
    EXPECT_FALSE(box->IsInEditMode());
    EXPECT_EQ(box->GetText(), "7");
    EXPECT_EQ(signals, (std::vector<std::string>{"CurrentlyEditing 1", "CurrentlyEditing 0"}));

    // "discrete-offset" reads as a flag and writes 1 or 0.
    const DeclarativeUI::AttributesMap& map = box->GetAttributesMap();
    EXPECT_EQ(map.GetTag(), "textbox");
    // An entry doesn't hold the box: its getter and setter are handed the one to work on. Reading
    // before and after the write shows that the flag starts off and that the setter reaches it.
    const auto& entry = map.GetEntry("discrete-offset");
    EXPECT_FALSE(static_cast<bool>(entry.getter(*box)));
    entry.setter(*box, DeclarativeUI::AttributeValue(true));
    EXPECT_TRUE(static_cast<bool>(entry.getter(*box)));
}

TEST_F(TextBoxTest, LongTextIsShortenedInTheIdleEditorOnly)
{
    ASSERT_EQ(Build(R"(<textbox title="box" x="0" y="0" w="60" h="20" text-ellipsize="1" text-size="12"/>
                       <textbox title="named" x="0" y="30" w="60" h="20" text-ellipsize="1" text-size="12"
                                text="A name given by the view"/>)"),
              "");
    TextBox* named = Find<TextBox>("named");
    ASSERT_NE(named, nullptr);
    EXPECT_TRUE(named->IsTruncated()) << "the view's own text is shortened too";
    EXPECT_EQ(named->GetFullText(), "A name given by the view") << "and kept whole for a click";
    TextBox* box = Find<TextBox>("box");
    ASSERT_NE(box, nullptr);
    std::vector<std::string> validated;
    SignalOf<void(const std::string&)>(*box, "TextChanged")
        .connect([&validated](const std::string& text) { validated.push_back(text); });

    const std::string whole = "A rather long preset name";
    box->SetTextBoxText(whole);
    EXPECT_EQ(box->GetText(), whole);
    EXPECT_EQ(box->GetFullText(), whole);
    EXPECT_EQ(box->GetTooltipText(), whole);
    EXPECT_TRUE(box->IsTruncated());
    const juce::String shown = box->GetEditor().getText();
    EXPECT_TRUE(shown.endsWith("...")) << shown;
    EXPECT_TRUE(juce::String(whole).startsWith(shown.dropLastCharacters(3))) << shown;
    ASSERT_FALSE(validated.empty());
    EXPECT_EQ(validated.back(), whole) << "signals carry the whole text";

    // A cut never splits a character: every e-acute stays whole.
    std::string accents;
    for (int i = 0; i < 40; ++i)
        accents += "\xc3\xa9";
    // Each e-acute is two UTF-8 bytes, 80 in all. The dots are three bytes, so an odd count in
    // what is left would mean a character cut in half.
    box->SetTextBoxText(accents);
    const std::string cut = box->GetEditor().getText().toStdString();
    ASSERT_GT(cut.size(), 3u);
    const std::string kept = cut.substr(0, cut.size() - 3);
    EXPECT_EQ(kept.size() % 2, 0u) << cut;
    EXPECT_EQ(accents.compare(0, kept.size(), kept), 0) << cut;

    box->SetTextBoxText("short");
    EXPECT_FALSE(box->IsTruncated());
    EXPECT_EQ(box->GetEditor().getText(), "short");
}

// A long text given to a box nobody types in shows its start (the panels
// set their boxes so), wherever an earlier text left the caret.
TEST_F(TextBoxTest, ATextSetWhileNobodyTypesShowsItsStart)
{
    ASSERT_EQ(Build(R"(<textbox title="box" x="0" y="0" w="80" h="20" text-size="12" editable="1"/>)"), "");
    TextBox* box = Find<TextBox>("box");
    ASSERT_NE(box, nullptr);
    std::string comment;
    for (int i = 0; i < 12; ++i)
        comment += "word" + std::to_string(i) + " ";
    // The first text only serves to move the view: with the caret at its end, the editor is
    // scrolled away from the start before the second text comes.
    box->SetText("Before " + comment);
    juce::TextEditor& editor = box->GetEditor();
    editor.moveCaretToEnd(false);
    box->SetText(comment);
    EXPECT_EQ(editor.getCaretPosition(), 0);
    // A caret at 0 doesn't prove that the view scrolled back. The character just inside the left
    // and top indents must be number 0 as well.
    EXPECT_EQ(editor.getTextIndexAt(editor.getLeftIndent() + 1, editor.getTopIndent() + 1), 0);
}

// Whether any juce::TextEditor is left in the tree under component.
bool HoldsATextEditor(const juce::Component& component)
{
    // The component itself is tested before its children, so the search covers the whole tree, its
    // top included, and stops at the first editor.
    if (dynamic_cast<const juce::TextEditor*>(&component) != nullptr)
        return true;
    for (const juce::Component* child : component.getChildren())
        if (HoldsATextEditor(*child))
            return true;
    return false;
}

bool RestedBoxSamePixels(const juce::Image& a, const juce::Image& b)
{
    // Equal bounds come first, because the loops run over a's size and read b at the same places.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

TEST_F(TextBoxTest, ARestingBoxHoldsNoEditorAndWakesAsItWas)
{
    // The same box twice: one rests, its twin never does.
    const std::string options = R"(w="90" h="22" editable="1" max-length="6" empty-text="Name" text-size="13"
                                   bg-color="FF202020" text-color="FFE0E0E0" highlight-color="FF3366CC")";
    ASSERT_EQ(Build(R"(<textbox title="box" x="0" y="0" )" + options + R"(/>
                       <textbox title="twin" x="0" y="40" )" +
                    options + R"(/>
                       <textbox title="empty" x="0" y="80" )" +
                    options + R"(/>)"),
              "");
    TextBox* box = Find<TextBox>("box");
    TextBox* twin = Find<TextBox>("twin");
    TextBox* empty = Find<TextBox>("empty");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(empty, nullptr);
    box->SetTextBoxText("Bank A");
    const auto snapshot = [](TextBox& b)
    { return b.createComponentSnapshot(b.getLocalBounds(), true, 1.0f); };
    const juce::Image emptyBefore = snapshot(*empty);

    SetTextBoxesResting(root, true);
    EXPECT_TRUE(box->IsResting());
    EXPECT_TRUE(empty->IsResting());
    EXPECT_FALSE(HoldsATextEditor(root)) << "no editor keeps the toolkit polling the pointer";
    // Text meets the filter and the displayed text, and the box stays at rest.
    box->SetTextBoxText("Bank B and more");
    // The limit of 6 applies at rest too: "Bank B and more" is cut to "Bank B".
    EXPECT_EQ(box->GetText(), "Bank B");
    EXPECT_TRUE(box->IsResting());
    twin->SetTextBoxText("Bank B and more");

    SetTextBoxesResting(root, false);
    // Checked before GetEditor, because asking a resting box for its editor ends the rest and
    // would hide a failed wake-up.
    ASSERT_FALSE(box->IsResting());
    EXPECT_EQ(box->GetEditor().getText(), "Bank B");
    EXPECT_TRUE(box->GetEditor().isEnabled());
    EXPECT_EQ(box->GetEditor().getTextToShowWhenEmpty(), "Name");
    EXPECT_EQ(box->GetEditor().findColour(juce::TextEditor::highlightColourId), juce::Colour(0xFF3366CCu));
    EXPECT_TRUE(RestedBoxSamePixels(snapshot(*box), snapshot(*twin))) << "drawn as the box that never rested";
    EXPECT_TRUE(RestedBoxSamePixels(snapshot(*empty), emptyBefore)) << "the placeholder shows again";
    // Typing goes through the filter the rest kept.
    box->GetEditor().setText({}, false);
    // insertTextAtCaret runs the editor's input filter, as typing does, whereas setText would
    // bypass it. The limit of 6 leaves "123456" of the ten digits.
    box->GetEditor().insertTextAtCaret("1234567890");
    EXPECT_EQ(box->GetEditor().getText(), "123456");

    // An editor asked of a resting box is made at once; a box being edited
    // keeps its editor.
    SetTextBoxesResting(root, true);
    EXPECT_EQ(empty->GetEditor().getTextToShowWhenEmpty(), "Name");
    EXPECT_FALSE(empty->IsResting());
    // The box is resting here, so entering the edit has to wake it; the next SetTextBoxesResting
    // must then pass it over.
    box->SetEditMode(true);
    SetTextBoxesResting(root, true);
    EXPECT_FALSE(box->IsResting());
}

TEST_F(TextBoxTest, EditingShowsTheFocusedBorder)
{
    ASSERT_EQ(Build(R"(<textbox title="box" x="0" y="0" w="80" h="24" editable="1" bg-color="FF202020"
                                text-color="FFE0E0E0" border="1" border-color="FF606060" border-thickness="2"
                                focused-border-color="FF00C0FF" text-size="14"/>)"),
              "");
    TextBox* box = Find<TextBox>("box");
    ASSERT_NE(box, nullptr);
    box->SetTextBoxText("Bank A");

    const auto snapshot = [box] { return box->createComponentSnapshot(box->getLocalBounds(), true, 1.0f); };
    const juce::Image idle = snapshot();
    testing::SaveSnapshot(idle, "idle");
    // Column 0 at half the height of 24 lies in the left border. The border is 2 thick and covers
    // rows 0 and 1, so row 2 at mid-width is the first row of fill.
    EXPECT_EQ(idle.getPixelAt(0, 12), juce::Colour(0xFF606060u));
    EXPECT_EQ(idle.getPixelAt(40, 2), juce::Colour(0xFF202020u)) << "fill inside the border";

    box->SetEditMode(true);
    const juce::Image editing = snapshot();
    testing::SaveSnapshot(editing, "editing");
    EXPECT_EQ(editing.getPixelAt(0, 12), juce::Colour(0xFF00C0FFu));
    EXPECT_EQ(box->GetEditor().findColour(juce::CaretComponent::caretColourId), juce::Colour(0xFF00C0FFu));

    // The editor draws the text in the text colour.
    int lit = 0;
    // The area leaves out the border. Red is 0x20 in the fill, 0x00 in the caret and 0xE0 in the
    // text, so a red above 0xA0 marks the text.
    for (int y = 4; y < 20; ++y)
        for (int x = 4; x < 60; ++x)
            lit += editing.getPixelAt(x, y).getRed() > 0xA0 ? 1 : 0;
    EXPECT_GT(lit, 10);

    box->SetEditMode(false);
    EXPECT_EQ(snapshot().getPixelAt(0, 12), juce::Colour(0xFF606060u));
}

// Keyboard focus needs a window on a display.
TEST_F(TextBoxTest, FocusedEditorKeepsTypingAndAReleaseOutsideEndsTheEdit)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "keyboard focus needs a window on an X display";
    WrapperLib::InstallX11ErrorHandler();
    ASSERT_EQ(Build(R"(<textbox title="box" x="0" y="0" w="60" h="20" editable="1" data-type="dec"
                                text-ellipsize="1"/>
                       <smartcomponent title="elsewhere" x="100" y="100" w="50" h="50"/>)"),
              "");
    TextBox* box = Find<TextBox>("box");
    ASSERT_NE(box, nullptr);
    std::vector<std::string> signals;
    ListenToSignals(*box, signals);
    root.addToDesktop(0);
    root.setVisible(true);

    // 18 digits exceed 32 bits, so the box stores 4294967295. The text as given is kept beside it,
    // too wide for 60 pixels, and comes back whole in the editor on focus.
    box->SetTextBoxText("123456789012345678");
    ASSERT_TRUE(box->IsTruncated());
    box->mouseDown(TextBoxTesting::EventAt(*box, 5.0f, 5.0f));
    ASSERT_TRUE(box->GetEditor().hasKeyboardFocus(true));
    EXPECT_TRUE(box->IsInEditMode());
    EXPECT_EQ(box->GetEditor().getText(), "123456789012345678") << "the focused editor holds the whole text";
    EXPECT_EQ(box->GetText(), "4294967295");

    // While typing, the editor keeps what was given; the displayed text is filtered.
    box->SetTextBoxText("12a");
    EXPECT_EQ(box->GetEditor().getText(), "12a");
    EXPECT_EQ(box->GetText(), "12");

    signals.clear();
    // A release over the editor keeps editing; one elsewhere ends it.
    auto* elsewhere = Find<DeclarativeUI::SmartComponent>("elsewhere");
    ASSERT_NE(elsewhere, nullptr);
    // Both releases sit at (5, 5) of their target; what differs is the component they happened on,
    // and with it whether the edit goes on.
    TextBoxTesting::GlobalRelease(*box, TextBoxTesting::EventAt(box->GetEditor(), 5.0f, 5.0f));
    EXPECT_TRUE(box->IsInEditMode());
    TextBoxTesting::GlobalRelease(*box, TextBoxTesting::EventAt(*elsewhere, 5.0f, 5.0f));
    EXPECT_FALSE(box->IsInEditMode());
    // The focus loss that follows validates (and tells of the state again).
    elsewhere->setWantsKeyboardFocus(true);
    // The release has already sent the first CurrentlyEditing 0. The loss of focus sends the
    // second and then the validated text, but only once the message loop has run, hence the pump
    // before the check.
    elsewhere->grabKeyboardFocus();
    TextBoxTesting::PumpMessages();
    EXPECT_EQ(signals, (std::vector<std::string>{"CurrentlyEditing 0", "CurrentlyEditing 0",
                                                 "TextValidatedSuccessfully 12"}));
    root.removeFromDesktop();
}

// A click elsewhere moves the keys at its press; the editor hears of it
// later, from the message loop, before or after the release comes. Either
// way the click ends the edit and validates the text once.
TEST_F(TextBoxTest, AClickElsewhereEndsTheEditWhenTheEditorHearsOfItsFocusLoss)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "keyboard focus needs a window on an X display";
    WrapperLib::InstallX11ErrorHandler();
    ASSERT_EQ(Build(R"(<textbox title="box" x="0" y="0" w="60" h="20" editable="1"/>
                       <smartcomponent title="elsewhere" x="100" y="100" w="50" h="50"/>)"),
              "");
    TextBox* box = Find<TextBox>("box");
    auto* elsewhere = Find<DeclarativeUI::SmartComponent>("elsewhere");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(elsewhere, nullptr);
    // JUCE gives the focus only to a component that wants it; without this, elsewhere couldn't
    // take the keys.
    elsewhere->setWantsKeyboardFocus(true);
    std::vector<std::string> signals;
    ListenToSignals(*box, signals);
    root.addToDesktop(0);
    root.setVisible(true);
    // The peer exists only once the root is on the desktop. Mouse events sent through it follow
    // JUCE's whole path, focus change included, unlike a direct call of mouseDown.
    juce::ComponentPeer* peer = root.getPeer();
    ASSERT_NE(peer, nullptr);
    juce::int64 time = 1;
    const auto mouse = [&](juce::Point<int> at, bool down)
    {
        // Press and release differ in the button state, which JUCE compares with the previous one.
        // The time grows by 500 ms per event, so presses are at least 1000 ms apart and no two
        // count as a double click.
        peer->handleMouseEvent(
            juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
            down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 500);
    };
    for (const bool heardFirst : {false, true})
    {
        SCOPED_TRACE(heardFirst ? "the loss heard before the release" : "the release first");
        mouse({10, 10}, true);
        mouse({10, 10}, false);
        ASSERT_TRUE(box->GetEditor().hasKeyboardFocus(true));
        // The change notice is delivered by the pump before the log is cleared, so what the log
        // holds later comes from the click outside.
        box->GetEditor().setText("42", true);
        TextBoxTesting::PumpMessages();
        signals.clear();

        // The press moves the focus at once, but the editor learns of it from a posted message.
        // Pumping here or not chooses which reaches the box first, the loss or the release.
        mouse({120, 120}, true);
        ASSERT_TRUE(elsewhere->hasKeyboardFocus(false));
        if (heardFirst)
        {
            TextBoxTesting::PumpMessages();
            ASSERT_FALSE(box->IsInEditMode()) << "the editor has not heard of its loss";
        }
        mouse({120, 120}, false);
        TextBoxTesting::PumpMessages();
        EXPECT_FALSE(box->IsInEditMode());
        // Both the release and the loss can end the edit: a count of 0 would mean the text was
        // dropped, 2 that each of them validated it.
        EXPECT_EQ(std::count(signals.begin(), signals.end(), "TextValidatedSuccessfully 42"), 1)
            << ::testing::PrintToString(signals);
    }
    // Nothing is left to validate: keys taken away without a click are no
    // validation.
    mouse({10, 10}, true);
    mouse({10, 10}, false);
    ASSERT_TRUE(box->GetEditor().hasKeyboardFocus(true));
    // The edit is ended by code, so the focus loss that follows finds none open. The text is still
    // "42", so a stray validation would match the line counted below.
    box->SetEditMode(false);
    signals.clear();
    elsewhere->grabKeyboardFocus();
    TextBoxTesting::PumpMessages();
    EXPECT_EQ(std::count(signals.begin(), signals.end(), "TextValidatedSuccessfully 42"), 0)
        << ::testing::PrintToString(signals);
    root.removeFromDesktop();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
