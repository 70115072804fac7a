/*
 * Exercises a log view first through its tokeniser alone, then through the logger, and last
 * through the picture it draws. Text written to a view waits in a queue until DrainPendingLines
 * moves it into the editor's document, so the tests drain before they read or draw anything. The
 * tokeniser gives each line a level, and that level is also the index of its colour in the scheme.
 * Only one view at a time receives the logger's lines, and the one created last takes them over.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/LoggerOutputView.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/log/CLog.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The token type of each line of text, read in order as the editor does.
std::vector<int> LineLevels(const std::string& text)
{
    // The loop ends only if every readNextToken call moves the iterator forward. A call is
    // expected to take a whole line, so three lines of text give three entries.
    juce::CodeDocument document;
    document.replaceAllContent(juce::String::fromUTF8(text.c_str()));
    // One tokeniser reads the whole text, because a line without a level word depends on the line
    // before it. A new one for each line would lose the level to carry on.
    LoggerOutputView::CodeTok tokeniser;
    std::vector<int> levels;
    juce::CodeDocument::Iterator source(document);
    while (source.getPosition() < document.getNumCharacters())
        levels.push_back(tokeniser.readNextToken(source));
    return levels;
}

TEST(LoggerOutputViewTokeniserTest, LineTakesItsLastLevelWordElseThePreviousLevel)
{
    struct Case
    {
        const char* text;
        std::vector<int> levels;
    };
    // Words count inside longer ones and in any case: "information" gives 1 and "Error" gives 4.
    // With two level words in a line the later one in the scheme wins, not the later one in the
    // text, so both orders of info and warning give 3. A first line without a level word gives 0.
    const Case cases[] = {
        {"plain start\n", {0}},
        {"12:00 | gui | error   | boom\n   continued\nnext\n", {4, 4, 4}},
        {"info then warning\n", {3}},
        {"warning then info\n", {3}},
        {"information\ndebugger\n", {1, 0}},
        {"notice\nError in capitals\nexcept\nassert\n", {2, 2, 5, 6}},
        {"no newline at the end: error", {4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineLevels(c.text), c.levels) << c.text;

    const juce::CodeEditorComponent::ColourScheme scheme =
        LoggerOutputView::CodeTok().getDefaultColourScheme();
    // The order matters as much as the colours: a token type is used as an index here, so "error"
    // has to stand at 4 to match the levels expected above.
    const std::pair<const char*, juce::uint32> expected[] = {
        {"debug", 0xFF0000FFu}, {"info", 0xFF000000u},   {"notice", 0xFF000000u}, {"warning", 0xFFFFA500u},
        {"error", 0xFFFF0000u}, {"except", 0xFF800080u}, {"assert", 0xFFFF0000u},
    };
    // A wrong size stops the test here, before the loop reads seven entries by index.
    ASSERT_EQ(scheme.types.size(), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(scheme.types[i].name, expected[i].first);
        EXPECT_EQ(scheme.types[i].colour.getARGB(), expected[i].second) << expected[i].first;
    }
}

// Gives each test JUCE, a logger that is switched on and a way to read a view. Views are local to
// the test bodies, so they are gone before the members here are destroyed.
class LoggerOutputViewTest : public ::testing::Test
{
protected:
    std::string Shown(LoggerOutputView& view)
    {
        // Without the drain the document would still lack the lines that wait in the queue.
        view.DrainPendingLines();
        return view.GetDocument().getAllContent().toStdString();
    }

    // Declared first so that JUCE is up before the capture is made and is shut down after it.
    juce::ScopedJuceInitialiser_GUI mJuce;
    // Switches logging on; the views take its output over.
    Brenvik::testing::LogCapture mCapture{{"gui"}, kLogDebug};
};

TEST_F(LoggerOutputViewTest, LoggedLinesReachTheNewestViewFromAnyThread)
{
    std::unique_ptr<LoggerOutputView> older(LoggerOutputView::Create("older"));
    BRENVIK_LOG("gui", kLogError, "first line");
    EXPECT_NE(Shown(*older).find("first line\n"), std::string::npos);

    // A newer view takes the log over; the older one keeps what it showed.
    std::unique_ptr<LoggerOutputView> newer(LoggerOutputView::Create("newer"));
    // Creating the second view is enough to detach the first; nothing is called on the older one.
    EXPECT_FALSE(older->IsAttachedToLogger());
    std::thread worker(
        []
        {
            for (int i = 0; i < 50; ++i)
                BRENVIK_LOG("gui", kLogInfo, "worker ", i);
        });
    // Joining before the next line is logged fixes the order that is checked below: "worker 49"
    // has to come before "after worker".
    worker.join();
    BRENVIK_LOG("gui", kLogWarning, "after worker");
    const std::string shown = Shown(*newer);
    // Shown drains the older view too, so this also proves that no worker line was left in its
    // queue.
    EXPECT_EQ(Shown(*older).find("worker"), std::string::npos);
    EXPECT_NE(shown.find("worker 0\n"), std::string::npos);
    EXPECT_LT(shown.find("worker 49\n"), shown.find("after worker\n"));
    // Lines logged before a view existed are not handed on to it.
    EXPECT_EQ(shown.find("first line"), std::string::npos);

    // Closing the older view leaves the newer one attached; closing that one
    // leaves the logger without output, and logging goes on.
    older.reset();
    EXPECT_TRUE(newer->IsAttachedToLogger());
    BRENVIK_LOG("gui", kLogError, "still shown");
    EXPECT_NE(Shown(*newer).find("still shown\n"), std::string::npos);
    newer.reset();
    // There is nothing to read back here: the step passes if logging without a view simply
    // returns.
    BRENVIK_LOG("gui", kLogError, "nobody listens");
}

// Two limits are checked in turn: the lines that may wait for a drain, and the lines that the
// document may hold after it.
TEST_F(LoggerOutputViewTest, QueueAndEditorAreBounded)
{
    std::unique_ptr<LoggerOutputView> view(LoggerOutputView::Create("log"));
    for (size_t i = 0; i < LoggerOutputView::kMaxPendingLines + 3; ++i)
        view->Write("line " + std::to_string(i) + "\n");
    const std::string shown = Shown(*view);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(shown.rfind("... 3 log lines dropped\nline 3\n", 0), 0u) << shown.substr(0, 60);

    // Drained as the message thread would, before the queue fills.
    for (int i = 0; i < LoggerOutputView::kMaxShownLines; ++i)
    {
        view->Write("more " + std::to_string(i) + "\n");
        // Drains at 0, 1000, 2000 and so on, so no more than 1000 new lines wait at a time.
        if (i % 1000 == 0)
            view->DrainPendingLines();
    }
    const std::string trimmed = Shown(*view);
    EXPECT_LE(view->GetDocument().getNumLines(), LoggerOutputView::kMaxShownLines);
    EXPECT_NE(trimmed.find("more " + std::to_string(LoggerOutputView::kMaxShownLines - 1) + "\n"),
              std::string::npos);
    EXPECT_EQ(trimmed.find("line 3\n"), std::string::npos);
}

TEST_F(LoggerOutputViewTest, LinesAreColouredByLevel)
{
    std::unique_ptr<LoggerOutputView> view(LoggerOutputView::Create("log"));
    for (const char* line : {"10:00:01 | gui | error   | cannot load the skin\n",
                             "    while reading gui.xml\n", "10:00:02 | gui | warning | font missing\n",
                             "10:00:03 | gui | info    | ready\n", "10:00:04 | gui | debug   | 12 widgets\n"})
        view->Write(line);
    view->DrainPendingLines();
    // Sizing lays the editor's lines out at once, as its next update would.
    view->setBounds(0, 0, 420, 110);
    const juce::Image image = view->createComponentSnapshot(view->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "levels"));

    // Count the pixels of each colour in each text row band.
    const int lineHeight = view->GetEditor().getLineHeight();
    // Row bands are counted from the top of the picture, so this relies on an unscrolled editor
    // whose first line starts at y 0. Each channel may differ by up to 39, which takes in part of
    // the smoothed glyph edges. Red and orange are 165 apart in green, so no pixel counts as both.
    const auto countNear = [&](int line, juce::Colour colour)
    {
        int count = 0;
        for (int y = line * lineHeight; y < (line + 1) * lineHeight; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const juce::Colour pixel = image.getPixelAt(x, y);
                count += std::abs(pixel.getRed() - colour.getRed()) < 40 &&
                                 std::abs(pixel.getGreen() - colour.getGreen()) < 40 &&
                                 std::abs(pixel.getBlue() - colour.getBlue()) < 40
                             ? 1
                             : 0;
            }
        return count;
    };
    const juce::Colour red(0xFFFF0000u);
    const juce::Colour orange(0xFFFFA500u);
    const juce::Colour blue(0xFF0000FFu);
    EXPECT_GT(countNear(0, red), 20);
    EXPECT_GT(countNear(1, red), 20) << "the continuation keeps the error colour";
    EXPECT_GT(countNear(2, orange), 20);
    // An info line is drawn in black, so neither the error's red nor the warning's orange may
    // reach this row.
    EXPECT_EQ(countNear(3, red) + countNear(3, orange), 0);
    EXPECT_GT(countNear(4, blue), 20);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
