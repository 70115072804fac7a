// The plug-in's editor in the project's VST 3 test host, under an X server:
// the host opens the plug-in's view in a window of its own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BundleCopy.h"
#include "EditorTestSupport.h"
#include "HostCommandLine.h"
#include "HostStateArchive.h"
#include "HostThreadCheck.h"
#include "MessageThread.h"
#include "ScopedXServer.h"
#include "TestHome.h"
#include "Vst3Host.h"
#include "WavFile.h"
#include "X11WindowImage.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
// The descriptors JUCE's loop watches, to find the view's among them.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

extern char** environ;

namespace
{

using namespace Brenvik::Morv::testing;
using Brenvik::JuceBrenvikLib::testing::Covered;
using Brenvik::JuceBrenvikLib::testing::HalfSize;
using Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture;

// One X server for the whole program, started before any JUCE.
class EditorDisplayEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        mServer = std::make_unique<Brenvik::vst3host::ScopedXServer>();
        // Software painting: the pixels do not depend on the GL driver.
        setenv("MORV_SOFTWARE_RENDERING", "1", 1);
    }
    void TearDown() override { mServer.reset(); }

private:
    std::unique_ptr<Brenvik::vst3host::ScopedXServer> mServer;
};

[[maybe_unused]] ::testing::Environment* const kEditorDisplay =
    ::testing::AddGlobalTestEnvironment(new EditorDisplayEnvironment);

// The share of pixels that are not the host's black.
double PaintedShare(const juce::Image& image)
{
    int painted = 0;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if ((pixels.getPixelColour(x, y).getARGB() & 0x00FFFFFFu) != 0)
                ++painted;
    return static_cast<double>(painted) / (image.getWidth() * image.getHeight());
}

// The share of area's pixels that a and b have alike.
double SameShare(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int same = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if ((a.getPixelAt(x, y).getARGB() & 0x00FFFFFFu) == (b.getPixelAt(x, y).getARGB() & 0x00FFFFFFu))
                ++same;
    return static_cast<double>(same) / (area.getWidth() * area.getHeight());
}

// Every pixel that is not the host's black.
juce::Rectangle<int> PaintedArea(const juce::Image& image)
{
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    return BoundsWhere(image.getBounds(), [&](int x, int y)
                       { return (pixels.getPixelColour(x, y).getARGB() & 0x00FFFFFFu) != 0; });
}

TEST(MorvEditorTest, EditorOpensAtItsSizeKeepsItAgainstTheHostAndCloses)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    host.OpenEditor();
    ASSERT_TRUE(host.IsEditorOpen());
    // The root's size: the view files' reference size, which the test
    // server's screen holds.
    const juce::Rectangle<int> opened = host.EditorBounds();
    EXPECT_EQ(opened, juce::Rectangle<int>(0, 0, 1200, 934));

    const juce::Image frame = host.WaitForEditorFrame(kEditorPaintLimit);
    EXPECT_EQ(frame.getWidth(), opened.getWidth());
    EXPECT_EQ(frame.getHeight(), opened.getHeight());
    // The plug-in painted the window, not only a corner of it.
    EXPECT_GT(PaintedShare(frame), 0.9);
    EXPECT_TRUE(MatchesApprovedPicture(HalfSize(frame), "opened"));

    // The editor is not freely resizable: dragging the host's window larger
    // leaves the plug-in's view at its own size, the rest is the host's.
    // Whether the plug-in's view is told of the larger window before the
    // look depends on the host's timing; either way the editor's content
    // keeps its size and pixels.
    host.ResizeEditor(opened.getWidth() + 120, opened.getHeight() + 80);
    const juce::Image larger = host.WaitForEditorFrame(kEditorPaintLimit);
    EXPECT_EQ(larger.getWidth(), opened.getWidth() + 120);
    EXPECT_TRUE(PaintedArea(larger).contains(opened.withZeroOrigin()));
    EXPECT_EQ(SameShare(frame, larger, opened.withZeroOrigin()), 1.0)
        << "differing area: " << DifferingArea(frame, larger, opened.withZeroOrigin()).toString();

    host.CloseEditor();
    EXPECT_FALSE(host.IsEditorOpen());
    // The plug-in carries on without its editor.
    EXPECT_NO_THROW(host.SaveState());
}

// The mean of red, green and blue over area.
double Brightness(const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const juce::Colour c = image.getPixelAt(x, y);
            sum += c.getRed() + c.getGreen() + c.getBlue();
        }
    return sum / (3.0 * area.getWidth() * area.getHeight());
}

// The words in which two archives differ, each run with the words before
// it, for a failure's message: the words are followed until they part, then
// taken up again where the next few match.
std::string WhereArchivesDiffer(const std::string& before, const std::string& after)
{
    const auto words = [](const std::string& text)
    {
        std::vector<std::string> list;
        std::istringstream in(text);
        for (std::string word; in >> word;)
            list.push_back(word);
        return list;
    };
    const std::vector<std::string> a = words(before);
    const std::vector<std::string> b = words(after);
    constexpr size_t kContext = 3;
    constexpr size_t kMatch = 6;
    constexpr size_t kReach = 400;
    const auto matchAt = [&](size_t i, size_t j)
    {
        for (size_t k = 0; k < kMatch; ++k)
            if (i + k >= a.size() || j + k >= b.size() || a[i + k] != b[j + k])
                return i + k >= a.size() && j + k >= b.size();
        return true;
    };
    const auto join = [](const std::vector<std::string>& list, size_t from, size_t to)
    {
        std::string text;
        for (size_t k = from; k < to && k < list.size(); ++k)
            text += (text.empty() ? "" : " ") + list[k];
        return text;
    };
    // The nearest place, by the words skipped on both sides, where the words
    // match again.
    const auto resync = [&](size_t i, size_t j) -> std::pair<size_t, size_t>
    {
        for (size_t total = 1; total <= 2 * kReach; ++total)
            for (size_t x = 0; x <= total; ++x)
                if (x <= kReach && total - x <= kReach && matchAt(i + x, j + total - x))
                    return {x, total - x};
        return {a.size() - i, b.size() - j};
    };
    std::string report =
        std::to_string(static_cast<int64_t>(after.size()) - static_cast<int64_t>(before.size())) +
        " bytes more";
    size_t i = 0;
    size_t j = 0;
    for (int runs = 0; runs < 8 && (i < a.size() || j < b.size());)
    {
        if (i < a.size() && j < b.size() && a[i] == b[j])
        {
            ++i;
            ++j;
            continue;
        }
        const auto [skipA, skipB] = resync(i, j);
        report += "; after \"" + join(a, i - std::min(i, kContext), i) + "\": \"" + join(a, i, i + skipA) +
                  "\" became \"" + join(b, j, j + skipB) + "\"";
        i += skipA;
        j += skipB;
        ++runs;
    }
    return report;
}

// A factory sound's state restored by a host that shows the editor is saved
// again as it was restored, and unedited: building the editor writes nothing
// into the state, whether it opens after the restore or before it.
TEST(MorvEditorTest, AStateRestoredWithTheEditorOpenIsSavedAsItWasRestored)
{
    Brenvik::Morv::testing::TestHome home;
    const std::pair<const char*, bool> cases[] = {
        {"Glass Choir", false}, {"String Ensemble", false}, {"Init", false}, {"Glass Choir", true}};
    for (const auto& [preset, editorFirst] : cases)
    {
        SCOPED_TRACE(std::string(preset) + (editorFirst ? ", the editor opened first" : ""));
        std::vector<uint8_t> saved;
        {
            Brenvik::vst3host::Vst3Host source(kEditorBundle);
            source.LoadPresetFile(Brenvik::vst3host::Vst3Host::FindFactoryPreset(kEditorBundle, preset));
            saved = source.SaveState();
        }
        const std::string archive = ComponentArchive(saved);
        // The mark's text, one character long, follows its key.
        const std::string markKey = "__STATE__RESERVED__MODIFIED 1 ";
        const size_t mark = archive.find(markKey);
        ASSERT_NE(mark, std::string::npos);
        EXPECT_EQ(archive.substr(mark + markKey.size(), 1), "0") << "a sound just loaded is marked edited";

        Brenvik::vst3host::Vst3Host host(kEditorBundle);
        if (!editorFirst)
            host.LoadState(saved);
        host.OpenEditor();
        host.WaitForEditorFrame(kEditorPaintLimit);
        if (editorFirst)
        {
            host.LoadState(saved);
            host.WaitForEditorFrame(kEditorPaintLimit);
        }
        const std::vector<uint8_t> again = host.SaveState();
        EXPECT_TRUE(again == saved) << WhereArchivesDiffer(archive, ComponentArchive(again));
        host.CloseEditor();
    }
}

// The host's about request opens the about box in the middle of the editor,
// over the editor darkened behind it.
TEST(MorvEditorTest, HostsAboutRequestShowsTheAboutPanel)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    host.OpenEditor();
    const juce::Image before = host.WaitForEditorFrame(kEditorPaintLimit);
    const juce::Rectangle<int> editor = host.EditorBounds().withZeroOrigin();
    // The box's body, inside its rounded corners and clear of its texts.
    const juce::Rectangle<int> box = juce::Rectangle<int>(380, 200).withCentre(editor.getCentre());
    const juce::Rectangle<int> body = box.withTrimmedTop(4).withHeight(22).reduced(8, 0);
    const juce::Rectangle<int> header(0, 0, editor.getWidth(), 52);
    const juce::Colour panel(0xff22252bu);
    ASSERT_LT(ColourShare(before, body, panel), 0.9);

    ASSERT_TRUE(host.RequestAboutBox());
    juce::Image after;
    const auto deadline = std::chrono::steady_clock::now() + kEditorPaintLimit;
    do
        after = host.WaitForEditorFrame(kEditorPaintLimit);
    while (ColourShare(after, body, panel) < 0.9 && std::chrono::steady_clock::now() < deadline);
    // The build time changes with every build.
    const juce::Rectangle<int> buildTime(box.getX() + 110, box.getY() + 127, box.getWidth() - 130, 24);
    EXPECT_TRUE(MatchesApprovedPicture(HalfSize(Covered(after, {buildTime})), "about"));
    EXPECT_GE(ColourShare(after, body, panel), 0.9);
    EXPECT_LT(Brightness(after, header), 0.75 * Brightness(before, header));
    host.CloseEditor();
}

// A view file that does not build still gives the host an editor: the
// load-error screen, a black panel with the reason in white over the
// darkened window.
TEST(MorvEditorTest, ABrokenViewFileShowsTheLoadErrorScreen)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::Morv::testing::BundleCopy bundle(kEditorBundle);
    bundle.WriteResource("Morv V_gui.xml", "<rootnode><panel");
    Brenvik::vst3host::Vst3Host host(bundle.Path());
    host.OpenEditor();
    ASSERT_TRUE(host.IsEditorOpen());
    EXPECT_EQ(host.EditorBounds(), juce::Rectangle<int>(0, 0, 800, 500));

    const juce::Image frame = host.WaitForEditorFrame(kEditorPaintLimit);
    const juce::Rectangle<int> panel(200, 125, 400, 250);
    const juce::Rectangle<int> title(panel.getX() + 20, panel.getY() + 10, panel.getWidth() - 40, 40);
    const juce::Rectangle<int> blank(panel.getX() + 20, panel.getBottom() - 60, panel.getWidth() - 40, 40);
    EXPECT_EQ(Brightness(frame, blank), 0.0);
    EXPECT_GT(Brightness(frame, title), 5.0);
    EXPECT_GT(Brightness(frame, {0, 0, 800, 100}), 5.0);
    host.CloseEditor();
}

// Run under ASan: every editor's view, timers and listeners go with it, so
// nothing leaks and no callback reaches a freed view (the plug-in's message
// thread runs on while the last editor settles, and the next tests run in
// the same process).
TEST(MorvEditorTest, EditorOpensAndClosesTwentyTimes)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    juce::Rectangle<int> first;
    for (int round = 0; round < 20; ++round)
    {
        host.OpenEditor();
        const juce::Image frame = host.WaitForEditorFrame(kEditorPaintLimit, false);
        if (round == 0)
            first = host.EditorBounds();
        EXPECT_EQ(host.EditorBounds(), first) << round;
        EXPECT_EQ(frame.getBounds(), first.withZeroOrigin()) << round;
        host.CloseEditor();
    }
    // The editor opened after them looks as the first did.
    host.OpenEditor();
    EXPECT_TRUE(MatchesApprovedPicture(HalfSize(host.WaitForEditorFrame(kEditorPaintLimit)), "opened"));
    host.CloseEditor();
}

// The descriptors JUCE's loop watches that are (or are not) eventfds.
std::vector<int> WatchedDescriptors(bool eventfds)
{
    std::vector<int> found;
    for (const int descriptor : juce::LinuxEventLoopInternal::getRegisteredFds())
    {
        std::error_code error;
        const std::string target =
            std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error).string();
        if ((target.find("eventfd") != std::string::npos) == eventfds)
            found.push_back(descriptor);
    }
    return found;
}

// One turn of JUCE's loop calls every descriptor that was ready when it
// began, even one let go earlier in the turn, and JUCE's hosting run loop
// (the one the editor's frame offers) then reaches into itself. A host that
// closes the editor and goes away in the turn in which the view's descriptor
// was ready must leave that run loop alive past the turn: under ASan a loop
// freed in the turn shows as a leak of the node it adds for the descriptor.
TEST(MorvEditorTest, AHostGoingAwayWhileItsViewsDescriptorIsReadyLeavesTheTurnWhole)
{
    Brenvik::Morv::testing::TestHome home;
    const std::shared_ptr<Brenvik::vst3host::MessageThread> uiThread =
        Brenvik::vst3host::MessageThread::Acquire();
    auto host = std::make_unique<Brenvik::vst3host::Vst3Host>(kEditorBundle);
    std::vector<int> before;
    uiThread->Run("listing the watched descriptors", [&] { before = WatchedDescriptors(true); });
    host->OpenEditor();
    host->WaitForEditorFrame(kEditorPaintLimit, false);
    int view = -1;
    std::vector<int> others;
    uiThread->Run("finding the view's descriptor",
                  [&]
                  {
                      for (const int descriptor : WatchedDescriptors(true))
                          if (std::find(before.begin(), before.end(), descriptor) == before.end())
                              view = descriptor;
                      others = WatchedDescriptors(false);
                  });
    ASSERT_GE(view, 0);
    // The message queue's (JUCE's first) is called before the view's.
    for (const int descriptor : others)
        ASSERT_LT(descriptor, view);

    // A turn that begins with a message waiting and the view's descriptor
    // ready: the message closes the editor and lets the host go.
    int trigger[2] = {-1, -1};
    ASSERT_EQ(pipe(trigger), 0);
    const int watched = fcntl(trigger[0], F_DUPFD_CLOEXEC, 900);
    std::atomic<bool> gone{false};
    uiThread->Run("arming the turn",
                  [&]
                  {
                      juce::LinuxEventLoop::registerFdCallback(
                          watched,
                          [&](int descriptor)
                          {
                              char byte = 0;
                              EXPECT_EQ(read(descriptor, &byte, 1), 1);
                              const uint64_t one = 1;
                              EXPECT_EQ(write(view, &one, sizeof(one)), static_cast<ssize_t>(sizeof(one)));
                              juce::MessageManager::callAsync(
                                  [&]
                                  {
                                      host->CloseEditor();
                                      host.reset();
                                      gone = true;
                                  });
                          });
                      ASSERT_EQ(write(trigger[1], "x", 1), 1);
                  });
    EXPECT_TRUE(::Brenvik::testing::WaitFor([&] { return gone.load(); }));
    uiThread->Run("unwatching", [&] { juce::LinuxEventLoop::unregisterFdCallback(watched); });
    for (const int descriptor : {trigger[0], trigger[1], watched})
        close(descriptor);
}

// The editor's area once its width is within slack of width (the host
// follows the view's requests on its own time); whatever it has at the
// limit otherwise.
juce::Rectangle<int> WaitForEditorWidth(Brenvik::vst3host::Vst3Host& host, int width, int slack = 0)
{
    juce::Rectangle<int> bounds;
    Brenvik::testing::WaitFor(
        [&]
        {
            bounds = host.EditorBounds();
            return std::abs(bounds.getWidth() - width) <= slack;
        },
        kEditorPaintLimit);
    return bounds;
}

// An instance with its editor open and painted, for xdotool to drive.
struct OpenedEditor
{
    OpenedEditor()
    {
        host.OpenEditor();
        host.WaitForEditorFrame(kEditorPaintLimit);
        window = std::to_string(host.EditorWindow());
    }

    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host{kEditorBundle};
    std::string window;
};

// The sizes of the SIZE menu, in its order: the editor's reference size
// 1200 x 934 at 70, 85 and 100 %.
struct EditorSize
{
    const char* name;
    int width;
    int height;
};
constexpr EditorSize kEditorSizes[] = {{"70", 840, 654}, {"85", 1020, 794}, {"100", 1200, 934}};

// A person picks each size from the SIZE menu: the open editor asks the
// host's frame for the size at once and shows itself whole in it.
TEST(MorvEditorTest, SizeMenuResizesTheOpenEditorThroughTheHost)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    OpenedEditor opened;
    Brenvik::vst3host::Vst3Host& host = opened.host;
    const std::string& window = opened.window;
    for (int index = 0; index < 3; ++index)
    {
        const EditorSize& size = kEditorSizes[index];
        // The SIZE menu, where the current size shows it.
        const double zoom = host.EditorBounds().getWidth() / 1200.0;
        std::vector<std::string> keys{"key", "--delay", "60"};
        for (int step = 0; step <= index; ++step)
            keys.emplace_back("Down");
        keys.emplace_back("Return");
        // The menu opens on the toolkit's time, inside the editor: the keys
        // wait for it to show there.
        ASSERT_FALSE(OpenMenu(host, juce::Rectangle<int>(0, 0, 1200, 300) * zoom,
                              [&]
                              {
                                  return Xdotool({"mousemove", "--window", window,
                                                  std::to_string(std::lround(1150 * zoom)),
                                                  std::to_string(std::lround(35 * zoom)), "click", "1"});
                              })
                         .isEmpty());
        ASSERT_TRUE(Xdotool(keys));
        const juce::Rectangle<int> bounds = WaitForEditorWidth(host, size.width);
        EXPECT_EQ(bounds, juce::Rectangle<int>(0, 0, size.width, size.height)) << size.name;
        const juce::Image frame = host.WaitForEditorFrame(kEditorPaintLimit);
        EXPECT_EQ(frame.getBounds(), bounds.withZeroOrigin()) << size.name;
        // Whole: the editor reaches the window's corners.
        EXPECT_EQ(PaintedArea(frame), frame.getBounds()) << size.name;
        WritePng(frame, std::string("MorvEditor-") + size.name + ".png");
    }
    host.CloseEditor();
}

// A musician's gestures on the editor at its full size: the wheel moves a
// knob, a double click brings it back to the start-up sound's value, a
// right click opens its menu, and a list's menu opens inside the editor at
// the panel's type size and chooses what it names.
TEST(MorvEditorTest, KnobsAndMenusAnswerTheMusiciansGestures)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    OpenedEditor opened;
    Brenvik::vst3host::Vst3Host& host = opened.host;
    const std::string& window = opened.window;
    ASSERT_EQ(host.EditorBounds().getWidth(), 1200);

    // The master section's volume knob.
    const std::string volume = "Master Volume";
    const float start = host.GetParameter(volume);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window, "1127", "130"}));
    // One notch down, then a double click: each waited for in turn.
    ASSERT_TRUE(Xdotool({"click", "5"}));
    const float turned = WaitForChange(host, volume, start);
    EXPECT_LT(turned, start);
    ASSERT_TRUE(Xdotool({"click", "--repeat", "2", "--delay", "40", "1"}));
    EXPECT_FLOAT_EQ(WaitForChange(host, volume, turned), start);

    const juce::Rectangle<int> knobMenu = OpenMenu(host, {900, 60, 300, 400},
                                                   [] {
                                                       return Xdotool({"click", "3"});
                                                   });
    ASSERT_FALSE(knobMenu.isEmpty());
    WritePng(host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false), "MorvEditor-knob-menu.png");
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    EXPECT_FLOAT_EQ(host.GetParameter(volume), start);

    // The LFO's wave: its menu opens under the list, within the editor, its
    // items at the panel's type size (eight rows in well under 200 pixels).
    const juce::Rectangle<int> waveMenu =
        OpenMenu(host, {0, 458, 400, 200},
                 [&] {
                     return Xdotool({"mousemove", "--window", window, "75", "447", "click", "1"});
                 });
    ASSERT_FALSE(waveMenu.isEmpty());
    WritePng(host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false), "MorvEditor-list-menu.png");
    EXPECT_GT(waveMenu.getHeight(), 100) << waveMenu.toString();
    EXPECT_LT(waveMenu.getHeight(), 200) << waveMenu.toString();
    EXPECT_TRUE(juce::Rectangle<int>(0, 0, 1200, 934).contains(waveMenu));
    const float sine = host.GetParameter("LFO Wave");
    ASSERT_TRUE(Xdotool({"key", "--delay", "60", "Down", "Down", "Return"}));
    EXPECT_NEAR(WaitForChange(host, "LFO Wave", sine), 1.0f / 6.0f, 1e-6f);

    // The longest list: the third effect's type, on its tab.
    const juce::Rectangle<int> editor(0, 0, 1200, 934);
    // Its tab painted first: a look taken before would count the first
    // tab's own change of colour into the menu's area.
    juce::Image tabs = host.WaitForEditorFrame(kEditorPaintLimit, false);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window, "1032", "374", "click", "1"}));
    ASSERT_TRUE(WaitForChangeIn(host, tabs, {930, 366, 32, 16})) << "the first effect's tab stayed lit";
    const juce::Rectangle<int> typeMenu =
        OpenMenu(host, editor,
                 [&] {
                     return Xdotool({"mousemove", "--window", window, "880", "428", "click", "1"});
                 });
    ASSERT_FALSE(typeMenu.isEmpty());
    WritePng(host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false), "MorvEditor-fx-menu.png");
    EXPECT_TRUE(editor.contains(typeMenu)) << typeMenu.toString();
    EXPECT_LT(typeMenu.getHeight(), 260) << typeMenu.toString();
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    host.CloseEditor();
}

// The header's Browse button opens the preset browser over the panels and
// its Close button gives them back.
TEST(MorvEditorTest, TheBrowseButtonOpensAndClosesThePresetBrowser)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    OpenedEditor opened;
    Brenvik::vst3host::Vst3Host& host = opened.host;
    const std::string& window = opened.window;
    ASSERT_EQ(host.EditorBounds().getWidth(), 1200);
    const juce::Image closed = host.WaitForEditorFrame(kEditorPaintLimit);
    const juce::Rectangle<int> panels(12, 64, 1176, 774);
    const auto waitForShare = [&](auto holds)
    {
        juce::Image frame;
        Brenvik::testing::WaitFor(
            [&]
            {
                frame = host.WaitForEditorFrame(kEditorPaintLimit, false);
                return holds(SameShare(frame, closed, panels));
            },
            kEditorPaintLimit);
        return frame;
    };

    ASSERT_TRUE(Xdotool({"mousemove", "--window", window, "811", "26", "click", "1"}));
    const juce::Image open = waitForShare([](double same) { return same < 0.9; });
    WritePng(open, "MorvEditor-browser.png");
    EXPECT_LT(SameShare(open, closed, panels), 0.9);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window, "1141", "80", "click", "1"}));
    const juce::Image back = waitForShare([](double same) { return same > 0.99; });
    EXPECT_GT(SameShare(back, closed, panels), 0.99);
    host.CloseEditor();
}

// Dragging the corner shows the editor live at every size it passes, and
// the release settles on the nearest size of the menu.
TEST(MorvEditorTest, CornerDragShowsTheEditorLiveAndSnapsToASize)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    OpenedEditor opened;
    Brenvik::vst3host::Vst3Host& host = opened.host;
    const std::string& window = opened.window;
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window, "1194", "928", "mousedown", "1"}));
    // Smaller by 300 pixels, 50 at a time, as a hand drags.
    for (int step = 0; step < 6; ++step)
        ASSERT_TRUE(Xdotool({"mousemove_relative", "--", "-50", "-40"}));
    // Within a few pixels: the toolkit may round the pointer's last moves.
    const juce::Rectangle<int> dragged = WaitForEditorWidth(host, 900, 3);
    EXPECT_NEAR(dragged.getWidth(), 900, 3);
    // The editor's shape is kept.
    EXPECT_NEAR(dragged.getHeight(), dragged.getWidth() * 934.0 / 1200.0, 1.0);
    const juce::Image during = host.WaitForEditorFrame(kEditorPaintLimit);
    WritePng(during, "MorvEditor-dragging.png");
    // Drawn, not blanked, while the button is still down.
    EXPECT_EQ(PaintedArea(during), during.getBounds());
    EXPECT_GT(PaintedShare(during), 0.95);
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    // 75 % is nearer to 70 % than to 85 %.
    const juce::Rectangle<int> released = WaitForEditorWidth(host, 840);
    EXPECT_EQ(released, juce::Rectangle<int>(0, 0, 840, 654));
    host.CloseEditor();
}

// Levels in dB of the left channel over windows of 50 ms from 0.1 s on.
std::vector<double> WindowLevels(const juce::AudioBuffer<float>& audio)
{
    constexpr int kWindow = 2400;
    std::vector<double> levels;
    for (int start = 4800; start + kWindow <= audio.getNumSamples(); start += kWindow)
        levels.push_back(juce::Decibels::gainToDecibels(audio.getRMSLevel(0, start, kWindow), -120.0f));
    return levels;
}

// A musician draws a shape in the first function's editor: a click at the
// top of the well adds a point there, which the engine's generator plays;
// routed to the cutoff of a closed filter and looping, the drawn shape
// opens it and moves the level of a held note where the flat start-up shape
// left it steady. The editor's menu
// flips it, and a saved project keeps it.
TEST(MorvEditorTest, AShapeDrawnInTheFunctionEditorChangesTheSound)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    OpenedEditor opened;
    Brenvik::vst3host::Vst3Host& host = opened.host;
    ASSERT_EQ(host.EditorBounds().getWidth(), 1200);
    for (const auto& [title, value] :
         std::vector<std::pair<std::string, float>>{{"Function 1 On", 1.0f},
                                                    {"Function 1 Loop", 1.0f},
                                                    // About 2.5 Hz.
                                                    {"Function 1 Rate", 0.02f},
                                                    {"Function 1 to Cutoff", 1.0f},
                                                    {"Filter Cutoff", 0.0f},
                                                    {"Env 1 Sustain", 1.0f},
                                                    {"Env 2 Sustain", 1.0f}})
        host.SetParameter(title, value);
    juce::MidiMessageSequence midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 45, static_cast<juce::uint8>(100)), 0.0);
    Brenvik::vst3host::RenderSettings settings;
    settings.sampleRate = 48000.0;
    settings.seconds = 1.2;
    const std::vector<double> flat = WindowLevels(host.Render(midi, settings));

    // The start-up shape: three points, all at the bottom. The function's
    // well is the Functions panel's third column: a click at its top centre.
    const float points = host.GetParameter("Function 1 Points");
    ASSERT_TRUE(Xdotool({"mousemove", "--window", opened.window, "753", "751", "click", "1"}));
    EXPECT_NEAR(WaitForChange(host, "Function 1 Points", points), 3.0f / 15.0f, 1e-6f);
    // After the two points at the start.
    EXPECT_NEAR(host.GetParameter("Function 1 Point 3 Time"), 0.5f, 0.02f);
    EXPECT_NEAR(host.GetParameter("Function 1 Point 3 Level"), 1.0f, 0.02f);
    WritePng(host.WaitForEditorFrame(kEditorPaintLimit), "MorvEditor-function.png");

    const std::vector<double> drawn = WindowLevels(host.Render(midi, settings));
    ASSERT_EQ(drawn.size(), flat.size());
    const auto spread = [](const std::vector<double>& levels) {
        return *std::max_element(levels.begin(), levels.end()) -
               *std::min_element(levels.begin(), levels.end());
    };
    double largest = 0.0;
    for (size_t w = 0; w < flat.size(); ++w)
        largest = std::max(largest, std::abs(drawn[w] - flat[w]));
    EXPECT_LT(spread(flat), 3.0) << "the flat shape should hold the level";
    EXPECT_GT(spread(drawn), 6.0) << "the drawn shape should move the level";
    EXPECT_GT(largest, 6.0);

    // The right-click menu opens inside the editor; its fourth item flips
    // the shape upside down.
    const juce::Rectangle<int> menu =
        OpenMenu(host, {500, 400, 700, 534},
                 [&] {
                     return Xdotool({"mousemove", "--window", opened.window, "800", "790", "click", "3"});
                 });
    ASSERT_FALSE(menu.isEmpty());
    WritePng(host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false), "MorvEditor-function-menu.png");
    const float top = host.GetParameter("Function 1 Point 3 Level");
    ASSERT_TRUE(Xdotool({"key", "--delay", "60", "Down", "Down", "Down", "Down", "Return"}));
    EXPECT_NEAR(WaitForChange(host, "Function 1 Point 3 Level", top), 0.0f, 0.02f);
    EXPECT_NEAR(host.GetParameter("Function 1 Point 1 Level"), 1.0f, 0.02f);
    host.CloseEditor();

    // A saved project brings the shape back, and with it a moving level
    // (a restored instance does not play sample for sample the same).
    const std::vector<uint8_t> state = host.SaveState();
    Brenvik::vst3host::Vst3Host restored{kEditorBundle};
    restored.LoadState(state);
    EXPECT_NEAR(restored.GetParameter("Function 1 Points"), 3.0f / 15.0f, 1e-6f);
    EXPECT_NEAR(restored.GetParameter("Function 1 Point 3 Level"), 0.0f, 0.02f);
    EXPECT_NEAR(restored.GetParameter("Function 1 Point 1 Level"), 1.0f, 0.02f);
    EXPECT_GT(spread(WindowLevels(restored.Render(midi, settings))), 6.0);
}

// The second envelope's display in the Envelopes panel, at the editor's
// full size: three time slots and the sustain's plateau over its width,
// levels from its bottom up to half a point (16 pixels) below its top. The
// second envelope shapes the loudness, the first the filter.
const juce::Rectangle<int> kEnv2Display{728, 242, 316, 30};
constexpr float kEnvSlot = 316 * 2.0f / 9.0f;
constexpr float kEnvLevelSpan = 30 - 8.0f;

// Where the display shows the sustain point for the attack, decay and
// sustain values given.
juce::Point<int> SustainPoint(float attack, float decay, float sustain)
{
    return {kEnv2Display.getX() + static_cast<int>(std::lround((attack + decay) * kEnvSlot)),
            kEnv2Display.getBottom() - static_cast<int>(std::lround(sustain * kEnvLevelSpan))};
}

// Sets the loudness envelope's attack, decay and sustain from the host, and
// holds the filter's envelope open.
void SetEnvelope(Brenvik::vst3host::Vst3Host& host, float attack, float decay, float sustain)
{
    for (const auto& [title, value] : std::vector<std::pair<std::string, float>>{{"Env 2 Attack", attack},
                                                                                 {"Env 2 Decay", decay},
                                                                                 {"Env 2 Sustain", sustain},
                                                                                 {"Env 1 Sustain", 1.0f},
                                                                                 {"Filter Cutoff", 0.6f}})
        host.SetParameter(title, value);
}

// A musician drags the loudness envelope's sustain point down and to the
// right in the Envelopes panel: the decay lengthens, the sustain falls and a
// held note settles that much quieter. The display draws the envelope from
// its parameters and shows where the held note is. The drag is one gesture
// on each parameter it moves.
TEST(MorvEditorTest, DraggingTheEnvelopesSustainPointLowersTheHeldNote)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    OpenedEditor opened;
    Brenvik::vst3host::Vst3Host& host = opened.host;
    ASSERT_EQ(host.EditorBounds().getWidth(), 1200);
    const juce::Image before = host.WaitForEditorFrame(kEditorPaintLimit);
    SetEnvelope(host, 0.1f, 0.1f, 0.8f);
    // Drawn from the parameters: the display changes with them.
    const juce::Image set = host.WaitForEditorFrame(kEditorPaintLimit);
    EXPECT_LT(SameShare(before, set, kEnv2Display), 0.95);
    WritePng(set.getClippedImage(kEnv2Display.expanded(8)), "MorvEditor-envelope.png");

    // A held note, let go at the end so that the next render starts alone.
    juce::MidiMessageSequence midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 45, static_cast<juce::uint8>(100)), 0.0);
    midi.addEvent(juce::MidiMessage::noteOff(1, 45), 1.19);
    Brenvik::vst3host::RenderSettings settings;
    settings.sampleRate = 48000.0;
    settings.seconds = 1.2;
    const std::vector<double> high = WindowLevels(host.Render(midi, settings));

    const juce::Point<int> from = SustainPoint(0.1f, 0.1f, 0.8f);
    const juce::Point<int> to =
        from + juce::Point<int>(std::lround(0.1f * kEnvSlot), std::lround(0.5f * kEnvLevelSpan));
    ASSERT_TRUE(DragInWindow(opened.window, from, to));
    // The host takes the drag's moves one by one: until the last one.
    Brenvik::testing::WaitFor([&] { return std::abs(host.GetParameter("Env 2 Sustain") - 0.3f) < 0.05f; },
                              kEditorPaintLimit);
    EXPECT_NEAR(host.GetParameter("Env 2 Sustain"), 0.3f, 0.05f);
    EXPECT_NEAR(host.GetParameter("Env 2 Decay"), 0.2f, 0.03f);
    EXPECT_NEAR(host.GetParameter("Env 2 Attack"), 0.1f, 1e-6f);

    const std::vector<double> low = WindowLevels(host.Render(midi, settings));
    ASSERT_EQ(low.size(), high.size());
    // Settled on the sustain from 0.6 s on (a decay of about 0.3 s): 0.3 of
    // 0.8 is 8.5 dB.
    // Settled on the sustain from 0.6 s on (a decay of about 0.3 s), until
    // the note is let go: quieter by far. (0.3 of 0.8 would be 8.5 dB on a
    // linear path; the analogue stages after the envelope compress it.)
    for (size_t w = 10; w + 1 < low.size(); ++w)
        EXPECT_GT(high[w] - low[w], 4.0) << w;
    WritePng(host.WaitForEditorFrame(kEditorPaintLimit).getClippedImage(kEnv2Display.expanded(8)),
             "MorvEditor-envelope-dragged.png");

    // Where the engine is: a note held for half a second into an attack of
    // about 1.5 s shows a dot on the attack's segment, a third of the way
    // along it (left of the peak's point, whose look may still be settling
    // from the drag).
    host.SetParameter("Env 2 Attack", 0.5f);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", opened.window, "600", "600"}));
    const int peakX = SustainPoint(0.5f, 0.0f, 1.0f).x;
    const juce::Rectangle<int> attack = kEnv2Display.withRight(peakX - 8);
    const juce::Image still = host.WaitForEditorFrame(kEditorPaintLimit);
    juce::MidiMessageSequence held;
    held.addEvent(juce::MidiMessage::noteOn(1, 45, static_cast<juce::uint8>(100)), 0.0);
    // Played live, as a sound card asks: an offline render reads nothing
    // back for the editor.
    settings.seconds = 0.5;
    settings.offline = false;
    settings.realTime = true;
    host.Render(held, settings);
    juce::Image playing;
    const juce::Rectangle<int> dot = WaitForArea(
        host, [&](const juce::Image& frame) { return DifferingArea(still, frame, attack); }, playing);
    WritePng(playing.getClippedImage(kEnv2Display.expanded(8)), "MorvEditor-envelope-playing.png");
    ASSERT_FALSE(dot.isEmpty()) << "no position shown";
    EXPECT_NEAR(dot.getCentreX(), kEnv2Display.getX() + 0.33f * (peakX - kEnv2Display.getX()), 4.0f)
        << dot.toString();
    EXPECT_LE(dot.getWidth(), 8) << dot.toString();
    EXPECT_LE(dot.getHeight(), 8) << dot.toString();
    host.CloseEditor();

    // A host that counts the plug-in's edits sees one gesture on the decay
    // and one on the sustain.
    Brenvik::vst3host::Vst3Host counting{kEditorBundle, {}, Brenvik::vst3host::EditEcho::Ignore};
    SetEnvelope(counting, 0.1f, 0.1f, 0.8f);
    counting.OpenEditor();
    counting.WaitForEditorFrame(kEditorPaintLimit);
    const Brenvik::vst3host::HostCallCounts start = counting.HostCalls();
    ASSERT_TRUE(DragInWindow(std::to_string(counting.EditorWindow()), from, to));
    Brenvik::vst3host::HostCallCounts calls;
    Brenvik::testing::WaitFor(
        [&]
        {
            calls = counting.HostCalls();
            return calls.endEdits - start.endEdits >= 2;
        },
        kEditorPaintLimit);
    EXPECT_EQ(calls.beginEdits - start.beginEdits, 2);
    EXPECT_EQ(calls.endEdits - start.endEdits, 2);
    EXPECT_GE(calls.performEdits - start.performEdits, 2);
    counting.CloseEditor();
}

// The test host's interactive mode: the editor open while the audio renders
// in real time, here for a second of notes given on the command line.
TEST(MorvEditorTest, InteractiveHostPlaysInRealTimeWithTheEditorOpen)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::testing::TempFolder folder;
    std::ostringstream out;
    std::ostringstream err;
    const auto start = std::chrono::steady_clock::now();
    const int code =
        Brenvik::vst3host::RunHost({"--plugin", kEditorBundle, "--interactive", "--notes", "0:69:100:0.5",
                                    "--seconds", "1", "--render", folder / "live.wav"},
                                   out, err);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(code, Brenvik::vst3host::kExitOk) << err.str();
    EXPECT_NE(out.str().find("interactive: the editor is open on display"), std::string::npos) << out.str();
    // Paced like a sound card: not faster than the audio it holds.
    EXPECT_GE(took.count(), 1.0);
    const Brenvik::vst3host::WavContent live = Brenvik::vst3host::ReadWavFile(folder / "live.wav");
    ASSERT_EQ(live.audio.getNumSamples(), 48000);
    EXPECT_GT(live.audio.getMagnitude(0, 0, 24000), 0.01f);
}

// Moves of controller 20 on the first channel, given as 0-127 values, sent
// through the host's MIDI in a short render.
void SendController20(Brenvik::vst3host::Vst3Host& host, const std::vector<int>& values)
{
    juce::MidiMessageSequence midi;
    double time = 0.02;
    for (const int value : values)
    {
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, value), time);
        time += 0.05;
    }
    Brenvik::vst3host::RenderSettings settings;
    settings.seconds = time + 0.05;
    host.Render(midi, settings);
}

// Moves controller 20 down step by step from value, one render each (the
// host hands the controller only the last move of each of its message-thread
// turns), until the knob's pixels in area change; false when they did not.
bool TurnUntilTheKnobMoves(Brenvik::vst3host::Vst3Host& host, juce::Rectangle<int> area, float value)
{
    juce::Image frame = host.WaitForEditorFrame(kEditorPaintLimit);
    int next = static_cast<int>(std::lround(value * 127.0f));
    for (int step = 0; step < 12 && next >= 10; ++step)
    {
        next -= 8;
        SendController20(host, {next});
        juce::Image now = frame;
        if (WaitForChangeIn(host, now, area, std::chrono::milliseconds(500)))
            return true;
    }
    // A starved machine may paint the last moves late.
    juce::Image now = frame;
    return WaitForChangeIn(host, now, area);
}

// MIDI learn as a person does it, with the learn switch at the right end of
// the bottom bar: learn on shows the knobs' learn overlay, a click on the
// master volume knob selects it, a move of controller 20 sent as MIDI learns
// it and moves nothing; learn off takes the overlay away and the controller
// turns the knob; the user's MIDI-learn file holds the learned controller,
// which turns the knob again after a restart.
TEST(MorvEditorTest, AKnobLearnsAControllerSentAsMidiThatTurnsItAfterARestart)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    Brenvik::Morv::testing::TestHome home;
    const std::string volume = "Master Volume";
    const juce::Rectangle<int> knob(1107, 110, 40, 40);
    const std::filesystem::path userFile =
        std::filesystem::path(home.Path()) / "config/Brenvik/Morv V/tmp/plugin.prefmidi.xml";
    {
        Brenvik::vst3host::Vst3Host host(kEditorBundle);
        host.OpenEditor();
        juce::Image frame = host.WaitForEditorFrame(kEditorPaintLimit);
        ASSERT_EQ(host.EditorBounds().getWidth(), 1200);
        const std::string window = std::to_string(host.EditorWindow());
        const auto click = [&](const char* x, const char* y) {
            return Xdotool({"mousemove", "--window", window, x, y, "click", "1"});
        };

        // Learn on: the knob shows its learn overlay; clicked, it is the one
        // to learn and shows that.
        ASSERT_TRUE(click("1145", "924"));
        ASSERT_TRUE(WaitForChangeIn(host, frame, knob)) << "no learn overlay";
        ASSERT_TRUE(click("1127", "130"));
        ASSERT_TRUE(WaitForChangeIn(host, frame, knob)) << "not selected";
        const float start = host.GetParameter(volume);
        SendController20(host, {64});
        ASSERT_TRUE(
            Brenvik::testing::WaitFor([&] { return std::filesystem::exists(userFile); }, kEditorPaintLimit));
        EXPECT_FLOAT_EQ(host.GetParameter(volume), start) << "learning moves nothing";

        // Learn off: the overlay goes, and the controller turns the knob.
        ASSERT_TRUE(click("1145", "924"));
        EXPECT_TRUE(WaitForChangeIn(host, frame, knob)) << "the overlay stays";
        EXPECT_TRUE(TurnUntilTheKnobMoves(host, knob, start))
            << "the learned controller does not turn the knob";
        host.CloseEditor();
    }

    // What a restart reads back: the controller learned to the knob's
    // parameter.
    std::string volumeId;
    {
        Brenvik::vst3host::Vst3Host probe(kEditorBundle);
        for (const Brenvik::vst3host::ParameterInfo& info : probe.Parameters())
            if (info.name == volume)
                volumeId = info.id;
    }
    const std::string saved = Brenvik::testing::ReadWhole(userFile);
    EXPECT_NE(saved.find("<assignment controller=\"20\" paramid=\"" + volumeId + "\" channel=\"0\"/>"),
              std::string::npos)
        << saved;

    // After the restart the same controller turns the knob.
    Brenvik::vst3host::Vst3Host restarted(kEditorBundle);
    restarted.OpenEditor();
    EXPECT_TRUE(TurnUntilTheKnobMoves(restarted, knob, restarted.GetParameter(volume)))
        << "forgotten after a restart";
    restarted.CloseEditor();
}

// The colour of the output meters' fill.
constexpr juce::uint32 kMeterFill = 0xFF3FBF6Fu;

// SUBTYPE's arrow in the open save dialog: the types' list under the
// field, over the dialog's edge; Escape closes the list, not the dialog.
template <typename Click, typename WaitForCover>
void ExpectTheSubtypesOpenAndClose(Brenvik::vst3host::Vst3Host& host, juce::Rectangle<int> saveDialog,
                                   const std::string& name, Click click, WaitForCover waitForCover)
{
    const juce::Rectangle<int> subtypes =
        OpenMenu(host, {500, 520, 300, 400}, [&] { return click(776, 509); });
    ASSERT_FALSE(subtypes.isEmpty()) << "SUBTYPE opens no list";
    juce::Image frame = host.WaitForEditorFrame(kEditorPaintLimit);
    EXPECT_TRUE(MatchesApprovedPicture(frame.getClippedImage(subtypes.expanded(4)), "save-subtypes-" + name));
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    const juce::Rectangle<int> belowDialog =
        subtypes.withTop(saveDialog.getBottom() + 2)
            .withHeight(std::min(40, subtypes.getBottom() - saveDialog.getBottom() - 2));
    frame = waitForCover(belowDialog, kPopupBody, false);
    EXPECT_LT(ColourShare(frame, belowDialog, juce::Colour(kPopupBody)), 0.8) << "Escape leaves the list";
}

// A chord played in real time: the output meters, empty in the closed
// editor's first frame, fill while it plays.
void ExpectTheMetersFillWhileAChordPlays(Brenvik::vst3host::Vst3Host& host, const juce::Image& closed,
                                         const std::string& name)
{
    const juce::Rectangle<int> meters(1161, 260, 12, 60);
    EXPECT_LT(ColourShare(closed, meters, juce::Colour(kMeterFill)), 0.1);
    juce::MidiMessageSequence chord;
    for (const int note : {60, 64, 67})
        chord.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0.0);
    // Played as a sound card plays it (the engine meters no offline render),
    // until the editor shows its level.
    Brenvik::vst3host::RenderSettings settings;
    settings.seconds = 30.0;
    settings.offline = false;
    settings.realTime = true;
    std::atomic<bool> stop{false};
    settings.stop = &stop;
    std::thread playing([&] { host.Render(chord, settings); });
    juce::Image last;
    const bool filled = !WaitForArea(
                             host,
                             [&](const juce::Image& look) {
                                 return ColourShare(look, meters, juce::Colour(kMeterFill)) > 0.3
                                            ? meters
                                            : juce::Rectangle<int>();
                             },
                             last)
                             .isEmpty();
    stop = true;
    playing.join();
    EXPECT_TRUE(filled) << "the meters stay empty";
    WritePng(last, "MorvEditor-overlays-" + name + ".png");
}

// Every overlay a musician meets, in one painting: SAVE's dialog (Escape
// closes it), a knob's value bubble while it is dragged, the browser's
// Delete confirmation (Escape closes it unanswered, OK deletes), and the
// output meters while a chord plays. Each shows in the editor's window:
// the test reads the window's pixels, which an overlay drawn under the
// panels would not reach.
void ExpectTheOverlaysShowAndAnswer(Painting painting)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    const std::string name = NameOf(painting);
    const PaintingChoice choice(painting);
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    const std::string doomed = host.SaveUserPreset("My Sounds", "Aaa Doomed");
    ASSERT_TRUE(std::filesystem::exists(doomed));
    // The row that takes the deleted one's place: the same sound with some
    // noise, whatever the factory bank holds, which the meters then show.
    host.SetParameter("Osc Noise", 0.25f);
    ASSERT_TRUE(std::filesystem::exists(host.SaveUserPreset("My Sounds", "Aaa Kept")));
    const auto noiseIs = [&](float value)
    {
        return Brenvik::testing::WaitFor(
            [&] { return std::abs(host.ControllerValue("Osc Noise") - value) < 0.01f; }, kEditorPaintLimit);
    };
    host.OpenEditor();
    const juce::Image closed = host.WaitForEditorFrame(kEditorPaintLimit);
    const std::string window = std::to_string(host.EditorWindow());
    // OpenGL draws into a window of its own below the plug-in's view.
    EXPECT_EQ(Brenvik::vst3host::X11WindowDepth(host.EditorWindow()), painting == Painting::kOpenGL ? 3 : 2);
    const auto click = [&](int x, int y) {
        return Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
    };
    // The frame in which colour covers at least (shown) or less than
    // (hidden) 80 % of area; the last frame taken when none did in time.
    const auto waitForCover = [&](juce::Rectangle<int> area, juce::uint32 colour, bool shown)
    {
        juce::Image frame;
        Brenvik::testing::WaitFor(
            [&]
            {
                frame = host.WaitForEditorFrame(kEditorPaintLimit, false);
                return (ColourShare(frame, area, juce::Colour(colour)) >= 0.8) == shown;
            },
            kEditorPaintLimit);
        return frame;
    };

    // SAVE: the dialog over the darkened panels, closed by Escape.
    const juce::Rectangle<int> saveDialog(390, 308, 420, 318);
    const juce::Rectangle<int> saveBody(400, 560, 180, 50);
    ASSERT_LT(ColourShare(closed, saveBody, juce::Colour(kPopupBody)), 0.8);
    ASSERT_TRUE(click(877, 26));
    juce::Image frame = waitForCover(saveBody, kPopupBody, true);
    EXPECT_GE(ColourShare(frame, saveBody, juce::Colour(kPopupBody)), 0.8) << "no save dialog";
    // The initial sound's comment changes with the factory bank; the name's
    // selection looks focused only once the window has the keyboard, which
    // a display without a window manager gives at its own time.
    const juce::Rectangle<int> comment(500, 530, 290, 26);
    const juce::Rectangle<int> nameField(500, 360, 290, 26);
    EXPECT_TRUE(MatchesApprovedPicture(Covered(frame, {comment, nameField}).getClippedImage(saveDialog),
                                       "save-" + name));
    ExpectTheSubtypesOpenAndClose(host, saveDialog, name, click, waitForCover);
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    frame = waitForCover(saveBody, kPopupBody, false);
    EXPECT_LT(ColourShare(frame, saveBody, juce::Colour(kPopupBody)), 0.8) << "Escape leaves the dialog";

    // A drag on the filter's cutoff: the bubble beside the knob.
    const juce::Rectangle<int> bubble(585, 134, 36, 14);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window, "535", "145", "mousedown", "1", "mousemove",
                         "--window", window, "535", "135", "mousemove", "--window", window, "535", "120"}));
    juce::Image last;
    const juce::Rectangle<int> shown = WaitForArea(
        host,
        [&](const juce::Image& look) {
            return ColourShare(look, bubble, juce::Colour(kPopupBody)) >= 0.6 ? bubble
                                                                              : juce::Rectangle<int>();
        },
        last);
    EXPECT_FALSE(shown.isEmpty()) << "no value bubble";
    EXPECT_TRUE(MatchesApprovedPicture(last.getClippedImage({480, 100, 300, 70}), "bubble-" + name));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));

    // BROWSE, the user preset (the second row, after the featured Init),
    // DELETE: the confirmation.
    const juce::Rectangle<int> confirmation(410, 405, 380, 123);
    const juce::Rectangle<int> confirmationBody(420, 470, 140, 16);
    ASSERT_TRUE(click(810, 26));
    ASSERT_TRUE(click(347, 204));
    ASSERT_TRUE(noiseIs(0.0f)) << "the click did not load the user preset";
    ASSERT_TRUE(click(1115, 481));
    frame = waitForCover(confirmationBody, kPopupBody, true);
    EXPECT_GE(ColourShare(frame, confirmationBody, juce::Colour(kPopupBody)), 0.8) << "no confirmation";
    EXPECT_TRUE(MatchesApprovedPicture(frame.getClippedImage(confirmation), "delete-" + name));
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    frame = waitForCover(confirmationBody, kPopupBody, false);
    EXPECT_LT(ColourShare(frame, confirmationBody, juce::Colour(kPopupBody)), 0.8) << "Escape leaves it";
    EXPECT_TRUE(std::filesystem::exists(doomed)) << "Escape deleted";
    ASSERT_TRUE(click(1115, 481));
    waitForCover(confirmationBody, kPopupBody, true);
    ASSERT_TRUE(click(723, 500));
    EXPECT_TRUE(
        Brenvik::testing::WaitFor([&] { return !std::filesystem::exists(doomed); }, kEditorPaintLimit))
        << "OK did not delete";
    frame = waitForCover(confirmationBody, kPopupBody, false);
    EXPECT_LT(ColourShare(frame, confirmationBody, juce::Colour(kPopupBody)), 0.8) << "OK leaves it open";
    EXPECT_TRUE(noiseIs(0.25f)) << "the preset below the deleted one is not loaded";
    ASSERT_TRUE(click(1141, 80));

    ExpectTheMetersFillWhileAChordPlays(host, closed, name);
    host.CloseEditor();
}

// At a rate the plug-in refuses, a host that plays on (as JUCE's hosting and
// Ardour do) receives silence: while a chord plays the editor's meters show
// that silence, as they did before it, whatever covers them.
void ExpectTheMetersShowTheSilenceOfARefusedRate(Painting painting)
{
    const PaintingChoice choice(painting);
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    host.OpenEditor();
    host.WaitForEditorFrame(kEditorPaintLimit);
    const juce::Rectangle<int> meters(1161, 260, 12, 60);
    Brenvik::vst3host::RenderSettings settings;
    settings.sampleRate = 22050.0;
    settings.playRefusedRate = true;
    settings.offline = false;
    settings.realTime = true;
    // The refused set-up first, and the editor's look once it has told it.
    settings.seconds = 0.5;
    host.Render(juce::MidiMessageSequence(), settings);
    const juce::Image before = host.WaitForEditorFrame(kEditorPaintLimit);

    juce::MidiMessageSequence chord;
    for (const int note : {60, 64, 67})
        chord.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0.0);
    settings.seconds = 3.0;
    std::atomic<bool> done{false};
    float peak = 0.0f;
    std::thread playing(
        [&]
        {
            host.Render(chord, settings,
                        [&peak](const juce::AudioBuffer<float>& block, int samples)
                        {
                            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                                peak = std::max(peak, block.getMagnitude(channel, 0, samples));
                        });
            done = true;
        });
    juce::Image look;
    bool lit = false;
    while (!done && !lit)
    {
        look = host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
        lit = !DifferingArea(look, before, meters).isEmpty();
    }
    playing.join();
    EXPECT_EQ(peak, 0.0f) << "the host receives sound at a refused rate";
    EXPECT_FALSE(lit) << "the meters show a sound the host does not receive";
    WritePng(look, "MorvEditor-refused-rate-meters-" + NameOf(painting) + ".png");
    host.CloseEditor();
}

TEST(MorvEditorOverlayTest, TheMetersShowTheSilenceOfARefusedRateInSoftwarePainting)
{
    ExpectTheMetersShowTheSilenceOfARefusedRate(Painting::kSoftware);
}

TEST(MorvEditorOverlayOpenGLRenderTest, TheMetersShowTheSilenceOfARefusedRateInOpenGLPainting)
{
    if (juce::SystemStats::getEnvironmentVariable("MORV_OPENGL_TESTS", "").isEmpty())
        GTEST_SKIP() << "needs MORV_OPENGL_TESTS";
    ExpectTheMetersShowTheSilenceOfARefusedRate(Painting::kOpenGL);
}

TEST(MorvEditorOverlayTest, TheOverlaysShowAndAnswerInSoftwarePainting)
{
    ExpectTheOverlaysShowAndAnswer(Painting::kSoftware);
}

// The painting musicians get. Run by scripts/test's OpenGL pass: the
// toolkit's GLX attachment and the driver keep blocks the leak checker
// cannot tell from ours.
TEST(MorvEditorOverlayOpenGLRenderTest, TheOverlaysShowAndAnswerInOpenGLPainting)
{
    if (juce::SystemStats::getEnvironmentVariable("MORV_OPENGL_TESTS", "").isEmpty())
        GTEST_SKIP() << "needs MORV_OPENGL_TESTS";
    ExpectTheOverlaysShowAndAnswer(Painting::kOpenGL);
}

} // namespace
