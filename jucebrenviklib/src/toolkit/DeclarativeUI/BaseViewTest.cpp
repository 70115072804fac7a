/*
 * Tests the base view without an editor window or a running message loop. Small subclasses replace
 * Rebuild to count or to throw, and the tests call the timer callback by hand instead of waiting
 * for it. File tests work in a temporary folder and read failures back from captured log lines.
 * Paint tests compare pixels of snapshots, and the repaint test puts a counting image in the place
 * where an OpenGL context would put its own.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/BaseView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

// Stands in for a view that has something to rebuild, so a test can tell how often the timer led
// to a rebuild.
class CountingBaseView : public BaseView
{
public:
    using BaseView::BaseView;
    bool Rebuild() override
    {
        ++rebuilds;
        return true;
    }
    int rebuilds = 0;
};

struct BaseViewFixture : ::testing::Test
{
    // Components and timers need JUCE's message manager, which this keeps alive for the length of
    // each test.
    juce::ScopedJuceInitialiser_GUI juce;
};

using BaseViewTest = BaseViewFixture;

// A 400 x 240 base view showing a root of its size.
struct BaseViewOverRoot
{
    // Passes the root's address on; the size and the parent link are set in the body, since the
    // base view's constructor does not add the root as a child.
    explicit BaseViewOverRoot(bool guiLoaded) : view(nullptr, &root, guiLoaded)
    {
        root.setBounds(0, 0, 400, 240);
        view.setBounds(0, 0, 400, 240);
        view.addAndMakeVisible(root);
    }
    ~BaseViewOverRoot() { view.removeChildComponent(&root); }

    // Declared before the view so that it is destroyed after it: the view's destructor still calls
    // into the root.
    ViewComp root{"root"};
    CountingBaseView view;
};

TEST_F(BaseViewTest, CopyListKeepsEachDestinationOnceAndSkipsLinesWithoutSeparator)
{
    Brenvik::testing::TempFolder folder;
    // "a;b" stands twice and is kept once, "x;" yields an empty destination, ";lone" an empty
    // source, and the line without a semicolon is dropped.
    const std::string path = folder.Write("xml_files.txt", "a;b\na;c\na;b\nx;\nno separator\n;lone\n");
    const BaseView::XmlCopyList list = BaseView::ReadXmlCopyList(path);
    const BaseView::XmlCopyList expected = {{"a", {"b", "c"}}, {"x", {""}}, {"", {"lone"}}};
    EXPECT_EQ(list, expected);
    EXPECT_TRUE(BaseView::ReadXmlCopyList(folder / "missing.txt").empty());

    Brenvik::testing::LogCapture capture({"gui"});
    // A folder with a file's name exists but has no file size, which leads to the logged error
    // path.
    std::filesystem::create_directory(folder / "folder.txt");
    EXPECT_TRUE(BaseView::ReadXmlCopyList(folder / "folder.txt").empty());
    EXPECT_EQ(capture.Matching("Error while reading xml_files.txt").size(), 1u);
}

TEST_F(BaseViewTest, CopyReplacesDestinationsAndAFailedOneKeepsItsFileAndTheOthersGoOn)
{
    Brenvik::testing::TempFolder folder;
    const std::string source = folder.Write("view.xml", "<new/>");
    const std::string kept = folder.Write("kept.xml", "<old/>");
    // One good copy and two failures: a destination whose folder does not exist and a source that
    // does not exist. The list is walked in key order, so missing.xml fails before view.xml is
    // copied, which shows that the loop goes on.
    const std::string list = folder.Write(
        "xml_files.txt", source + ";" + (folder / "no/such/dir/x.xml") + "\n" + source + ";" +
                             (folder / "copy.xml") + "\n" + (folder / "missing.xml") + ";" + kept + "\n");
    // Copying needs neither builder nor root, so both are null.
    CountingBaseView view(nullptr, nullptr, true, list);
    Brenvik::testing::LogCapture capture({"gui"});
    view.CopyXmlFiles();
    EXPECT_EQ(Brenvik::testing::ReadWhole(folder / "copy.xml"), "<new/>");
    EXPECT_EQ(Brenvik::testing::ReadWhole(kept), "<old/>");
    EXPECT_EQ(capture.Matching("Error while copying xml file ").size(), 2u);
    // The failed copy must leave no temporary beside the file it kept.
    EXPECT_FALSE(std::filesystem::exists(kept + ".copying"));
}

TEST_F(BaseViewTest, RebuildRequestsWithinTheDelayMakeOneRebuild)
{
    CountingBaseView view(nullptr, nullptr, true);
    EXPECT_EQ(view.getName(), "JUCE_BASE_VIEW");
    view.RequestRebuild();
    view.RequestRebuild();
    BaseView::RebuildHelper& helper = view.GetRebuildHelper();
    // The second request restarted the same timer, so one tick is pending and nothing has been
    // rebuilt yet.
    EXPECT_TRUE(helper.isTimerRunning());
    EXPECT_EQ(helper.getTimerInterval(), 200);
    EXPECT_EQ(helper.GetView(), &view);
    EXPECT_EQ(view.rebuilds, 0);

    // Called directly, so the test neither waits 200 ms nor depends on message dispatch.
    helper.timerCallback();
    EXPECT_EQ(view.rebuilds, 1);
    EXPECT_FALSE(helper.isTimerRunning());
}

TEST_F(BaseViewTest, RebuildThatThrowsIsLoggedAndStopsTheTimer)
{
    struct ThrowingView : BaseView
    {
        using BaseView::BaseView;
        // Takes the path where the exception leaves Rebuild and must end in the timer callback.
        bool Rebuild() override { throw std::runtime_error("view XML vanished"); }
    } view(nullptr, nullptr, true);
    Brenvik::testing::LogCapture capture;
    view.RequestRebuild();
    EXPECT_NO_THROW(view.GetRebuildHelper().timerCallback());
    // The timer was stopped before Rebuild ran, so a failing rebuild is not tried again at every
    // interval.
    EXPECT_FALSE(view.GetRebuildHelper().isTimerRunning());
    EXPECT_FALSE(capture.Matching("view XML vanished").empty());
}

// The root paints the editor; the error panel lies over it only while the
// GUI did not load.
TEST_F(BaseViewTest, FailedLoadPaintsTheErrorPanelOverTheRoot)
{
    BaseViewOverRoot shown(false);
    CountingBaseView& view = shown.view;

    // The snapshot runs the whole paint order, background, root and then paintOverChildren, so the
    // panel ends up on top.
    const juce::Image failed = view.createComponentSnapshot(view.getLocalBounds());
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(failed, "error_panel"));
    // The panel: opaque black in the middle quarter, white outline, the
    // editor dimmed around it.
    EXPECT_EQ(failed.getPixelAt(200, 150).getARGB() & 0x00FFFFFFu, 0u);
    // In a 400 x 240 view the panel spans x 100 to 300 and y 60 to 180. This point is its top left
    // corner, on the outline; (200, 150) lies inside and (20, 20) outside.
    EXPECT_EQ(failed.getPixelAt(100, 60).getBrightness() > 0.9f, true);
    const juce::Colour dimmed = failed.getPixelAt(20, 20);
    const juce::Colour editor = juce::Colour(ViewComp::kBackgroundColour);

    // Changing the flag is enough to drop the panel; no rebuild takes place.
    view.SetGuiLoaded(true);
    const juce::Image loaded = view.createComponentSnapshot(view.getLocalBounds());
    EXPECT_NEAR(loaded.getPixelAt(200, 150).getBrightness(), editor.getBrightness(), 0.05f);
    // The same point must be brighter once the panel and its dimming are gone.
    EXPECT_LT(dimmed.getBrightness(), loaded.getPixelAt(20, 20).getBrightness());
}

// Counts the repaints asked of the view, as an OpenGL context's image is
// asked: each one is a whole frame there.
struct BaseViewRepaintCounter : juce::CachedComponentImage
{
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++repaints;
        // False tells JUCE that the image handles the repaint itself, so nothing is passed on to a
        // window.
        return false;
    }
    // Partial repaints count like full ones, so neither kind can slip past the test.
    bool invalidate(const juce::Rectangle<int>&) override { return invalidateAll(); }
    void releaseResources() override {}
    int repaints = 0;
};

TEST_F(BaseViewTest, ADisplayCheckRepaintsOnlyWhenTheScaleTheTreeIsDrawnForChanges)
{
    BaseViewOverRoot base(true);
    CountingBaseView& view = base.view;
    ViewComp& root = base.root;
    // JUCE ignores repaints of an invisible component, and a new component starts invisible.
    view.setVisible(true);
    auto counter = std::make_unique<BaseViewRepaintCounter>();
    // Taken before the pointer is released to the view, which owns the counter from then on.
    BaseViewRepaintCounter& counted = *counter;
    view.setCachedComponentImage(counter.release());
    // The scale depends on the machine running the test, so it is looked up and not assumed.
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(root.getScreenBounds().getCentre());
    ASSERT_NE(display, nullptr);
    const auto shown = static_cast<float>(display->scale);
    // Taking the image repainted once.
    const int before = counted.repaints;

    // Drawn for another display's scale: the tree takes this one's and repaints.
    root.GetDrawingContext().displayScale = shown * 2.0f;
    // With a display scale of 1 the tree was marked as drawn for 2; it must return to 1 with
    // exactly one repaint.
    view.DisplayChanged();
    EXPECT_EQ(counted.repaints, before + 1);
    EXPECT_FLOAT_EQ(root.GetDrawingContext().displayScale, shown);
    // The same display again, as each size check finds it.
    view.DisplayChanged();
    // The scale callback leads to the same check, so it must stay silent as well.
    view.OnScaleChanged();
    EXPECT_EQ(counted.repaints, before + 1);

    // Deletes the counter, so the reference to it must not be used after this.
    view.setCachedComponentImage(nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
