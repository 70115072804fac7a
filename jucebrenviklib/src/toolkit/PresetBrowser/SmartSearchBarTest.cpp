/*
 * Checks when the search bar announces a search, an empty text and a validation. A subclass writes
 * its hook calls and the bar's signals as lines into one list owned by the test, so their order
 * relative to each other can be compared. Typing goes through the editor and the listener
 * callback, and the timers are fired by calling timerCallback, so nothing waits or needs a message
 * loop. The last test instead builds bars from XML to read their delay.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBar.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ButtonTesting::ButtonSignal;
using ButtonTesting::ButtonSlot;
using Lines = std::vector<std::string>;

// Counts what the subclass hooks see, in order with the signals.
class RecordingSearchBar : public SmartSearchBar
{
public:
    // Keeps a reference to the list, so the list has to outlive the bar; the tests declare it
    // first. The connections are made once the base is constructed, so nothing it might emit
    // before that is recorded.
    explicit RecordingSearchBar(Lines& lines) : SmartSearchBar("searchbar", Attributes()), mLines(lines)
    {
        mConnections.emplace_back(ButtonSignal<void()>(*this, "SearchChanged")
                                      .connect([this] { mLines.push_back("SearchChanged"); }));
        mConnections.emplace_back(
            ButtonSignal<void(const std::string&)>(*this, "SearchChangedString")
                .connect([this](const std::string& text) { mLines.push_back("String " + text); }));
        mConnections.emplace_back(
            ButtonSignal<void(int)>(*this, "IsEmpty")
                .connect([this](int empty) { mLines.push_back("IsEmpty " + std::to_string(empty)); }));
    }

    // A key typed: the editor takes it and tells the box.
    void Type(const std::string& text)
    {
        // Inserts at the caret as typing does, without needing focus or a window, and under the
        // editor's length limit, which the 32-letter test relies on.
        GetEditor().insertTextAtCaret(juce::String::fromUTF8(text.c_str()));
        // The editor would notify its listeners later from the message loop, which does not run
        // here, so the callback is made by hand.
        static_cast<juce::TextEditor::Listener&>(*this).textEditorTextChanged(GetEditor());
    }

protected:
    void OnSearchRefresh() override { mLines.push_back("OnSearchRefresh"); }
    void OnValidate() override { mLines.push_back("OnValidate"); }

private:
    // Static, because it is called to build the argument for the base constructor, before this
    // object's own members exist.
    static STextBoxAttribute Attributes()
    {
        STextBoxAttribute attributes;
        attributes.editable = true;
        return attributes;
    }
    Lines& mLines;
    // Scoped connections end when the members of this class are destroyed, which is before the
    // base class and its signals go.
    std::vector<boost::signals2::scoped_connection> mConnections;
};

using SmartSearchBarTest = ButtonTesting::ButtonFixture;

TEST_F(SmartSearchBarTest, TheSearchIsAnnouncedOnceAfterTypingPauses)
{
    Lines lines;
    RecordingSearchBar bar(lines);
    bar.setBounds(0, 0, 200, 24);
    for (const char* key : {"a", "b", "c"})
    {
        // The loop never fires the timer, so three keys leave a single search pending.
        bar.Type(key);
        // Each key starts the pause again.
        EXPECT_TRUE(bar.isTimerRunning(SmartSearchBar::kRefreshTimer));
        EXPECT_EQ(bar.getTimerInterval(SmartSearchBar::kRefreshTimer), 400);
    }
    // Emptiness is reported at once for each key, while nothing about the search itself is emitted
    // yet.
    EXPECT_EQ(lines, (Lines{"IsEmpty 0", "IsEmpty 0", "IsEmpty 0"}));
    lines.clear();
    bar.timerCallback(SmartSearchBar::kRefreshTimer);
    // The hook runs before either signal, so a subclass has refreshed itself by the time listeners
    // hear of the search.
    EXPECT_EQ(lines, (Lines{"OnSearchRefresh", "SearchChanged", "String abc"}));
    EXPECT_FALSE(bar.isTimerRunning(SmartSearchBar::kRefreshTimer));

    // Deleting the last character says empty at once, the search later.
    lines.clear();
    // False suppresses the editor's change notice, so the callback below is the only one for this
    // deletion.
    bar.GetEditor().setText({}, false);
    static_cast<juce::TextEditor::Listener&>(bar).textEditorTextChanged(bar.GetEditor());
    EXPECT_EQ(lines, (Lines{"IsEmpty 1"}));
    bar.timerCallback(SmartSearchBar::kRefreshTimer);
    EXPECT_EQ(lines.back(), "String ");
}

TEST_F(SmartSearchBarTest, ReturnValidatesAfterThePauseAndAFiveMillisecondMargin)
{
    Lines lines;
    RecordingSearchBar bar(lines);
    bar.setBounds(0, 0, 200, 24);
    bar.Type("pad");
    static_cast<juce::TextEditor::Listener&>(bar).textEditorReturnKeyPressed(bar.GetEditor());
    EXPECT_TRUE(bar.isTimerRunning(SmartSearchBar::kValidationTimer));
    // The refresh delay of 400 plus 5. A refresh started by the last key is therefore due before
    // the validation, which then works on the refreshed text.
    EXPECT_EQ(bar.getTimerInterval(SmartSearchBar::kValidationTimer), 405);
    lines.clear();
    // Fired in the order in which the two delays would run out.
    bar.timerCallback(SmartSearchBar::kRefreshTimer);
    bar.timerCallback(SmartSearchBar::kValidationTimer);
    EXPECT_EQ(lines, (Lines{"OnSearchRefresh", "SearchChanged", "String pad", "OnValidate"}));
    EXPECT_FALSE(bar.isTimerRunning(SmartSearchBar::kValidationTimer));
    // Other timer ids do nothing.
    lines.clear();
    // 7 is neither the refresh nor the validation timer.
    bar.timerCallback(7);
    EXPECT_TRUE(lines.empty());
}

TEST_F(SmartSearchBarTest, ClearingEmptiesTheBarAndAnnouncesTheEmptySearchLater)
{
    Lines lines;
    RecordingSearchBar bar(lines);
    bar.setBounds(0, 0, 200, 24);
    bar.Type("bass");
    // Lets the search for "bass" finish and its timer stop, so a timer running after the clearing
    // can only have been started by it.
    bar.timerCallback(SmartSearchBar::kRefreshTimer);
    lines.clear();
    ButtonSlot<void()>(bar, "ClearSearchBar")();
    EXPECT_EQ(bar.GetText(), "");
    EXPECT_TRUE(bar.GetEditor().isEmpty());
    EXPECT_EQ(lines, (Lines{"IsEmpty 1"}));
    EXPECT_TRUE(bar.isTimerRunning(SmartSearchBar::kRefreshTimer));
    bar.timerCallback(SmartSearchBar::kRefreshTimer);
    EXPECT_EQ(lines.back(), "String ");
}

// A name the name boxes could not have typed (a script's, an import's)
// is found by typing it: the search takes every letter, 32 of them.
TEST_F(SmartSearchBarTest, ThirtyTwoLettersOfAnyScriptCanBeTyped)
{
    Lines lines;
    RecordingSearchBar bar(lines);
    bar.setBounds(0, 0, 200, 24);
    // Multi-byte UTF-8 letters together with spaces and a slash; the whole string has to come back
    // unchanged.
    const std::string typed = "\xC3\x9Cn\xC3\xAF \xE5\x90\x8D\xE5\x89\x8D a/b\xC3\xA9";
    bar.Type(typed);
    EXPECT_EQ(bar.GetEditor().getText().toStdString(), typed);
    // The limit counts characters, not bytes: 40 of the three-byte letter are 120 bytes, and 32
    // whole letters remain, as with the one-byte "x".
    for (const std::string& letter : {std::string("x"), std::string("\xE5\x90\x8D")})
    {
        bar.GetEditor().setText({}, false);
        std::string many;
        for (int k = 0; k < 40; ++k)
            many += letter;
        bar.Type(many);
        EXPECT_EQ(bar.GetEditor().getText().length(), 32) << letter;
    }
}

TEST_F(SmartSearchBarTest, TheDelayComesFromTheElement)
{
    // The delay may be an expression: "2 * 100" gives 200. The bar without the attribute keeps the
    // default of 400.
    ASSERT_EQ(Build(R"(<smartsearchbar title="fast" x="0" y="0" w="200" h="24" refresh-delay="2 * 100"/>
                       <smartsearchbar title="plain" x="0" y="30" w="200" h="24"/>)"),
              "");
    auto* fast = Find<SmartSearchBar>("fast");
    auto* plain = Find<SmartSearchBar>("plain");
    ASSERT_NE(fast, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(fast->GetRefreshDelay(), 200);
    EXPECT_EQ(plain->GetRefreshDelay(), 400);
    EXPECT_TRUE(plain->IsEditable());
    // An expression that breaks off after the operator makes the build report an error.
    EXPECT_NE(Build(R"(<smartsearchbar title="bad" x="0" y="0" w="200" h="24" refresh-delay="2 +"/>)"), "");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
