// The editor's panels as a musician meets them in the test host: what the
// displays show while the instrument plays, what the pop-ups and icons do,
// and the smallest size; in both paintings.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BundleCopy.h"
#include "EditorTestSupport.h"
#include "HostCommandLine.h"
#include "TestHome.h"
#include "Vst3Host.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace
{

using namespace Brenvik::Morv::testing;
using Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture;

// The mean of red, green and blue of a pixel.
int Luma(juce::Colour colour)
{
    return (colour.getRed() + colour.getGreen() + colour.getBlue()) / 3;
}

// The rows of area across which at least share of the pixels are bright
// (a line drawn across it, brighter than the spectrum under it), and the
// columns likewise.
std::vector<int> BrightRows(const juce::Image& image, juce::Rectangle<int> area, double share)
{
    std::vector<int> rows;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        int bright = 0;
        for (int x = area.getX(); x < area.getRight(); ++x)
            bright += Luma(image.getPixelAt(x, y)) > 100 ? 1 : 0;
        if (bright >= share * area.getWidth())
            rows.push_back(y);
    }
    return rows;
}

std::vector<int> BrightColumns(const juce::Image& image, juce::Rectangle<int> area, double share)
{
    std::vector<int> columns;
    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        int bright = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            bright += Luma(image.getPixelAt(x, y)) > 100 ? 1 : 0;
        if (bright >= share * area.getHeight())
            columns.push_back(x);
    }
    return columns;
}

// A chord held in real time, as a sound card asks (the engine reads
// nothing back for the editor in an offline render), until it goes.
class HeldChord
{
public:
    explicit HeldChord(Brenvik::vst3host::Vst3Host& host)
    {
        juce::MidiMessageSequence chord;
        for (const int note : {48, 55, 60, 64})
            chord.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0.0);
        Brenvik::vst3host::RenderSettings settings;
        settings.seconds = 120.0;
        settings.offline = false;
        settings.realTime = true;
        settings.stop = &mStop;
        mPlaying = std::thread([&host, chord, settings] { host.Render(chord, settings); });
    }
    ~HeldChord()
    {
        mStop = true;
        mPlaying.join();
    }
    HeldChord(const HeldChord&) = delete;
    HeldChord& operator=(const HeldChord&) = delete;

private:
    std::atomic<bool> mStop{false};
    std::thread mPlaying;
};

// The editor at 100 %: the spread display's tracks, the second envelope's
// display, the filter's cutoff knob and key-tracking switch below it, the
// first effect's screen and the filter panel's icon.
const juce::Rectangle<int> kSpreadOscTrack{900, 738, 270, 18};
const juce::Rectangle<int> kEnvelopeDisplay{728, 242, 316, 30};
const juce::Rectangle<int> kCrusherScreen{830, 450, 162, 63};
const juce::Rectangle<int> kFilterIcon{672, 70, 20, 20};
// The hover colour of the icon.
constexpr juce::uint32 kKnobBg = 0xFF30343Cu;

// What the panels show follows what they show it of, in one painting:
// the spread display while a unison preset plays, the envelope display
// after its points moved (nothing of their old places stays), the sources'
// pop-up under a modulated knob (their names and amounts; the switch under
// it stays at hand) and the bit crusher's screen (the sound, its bits and
// its reduced rate).
void ExpectThePanelsFollowWhatTheyShow(Painting painting)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    const PaintingChoice choice(painting);
    const std::string name = NameOf(painting);
    TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    host.LoadPresetFile(Brenvik::vst3host::Vst3Host::FindFactoryPreset(kEditorBundle, "Unison Sheet"));
    host.OpenEditor();
    const juce::Image still = host.WaitForEditorFrame(kEditorPaintLimit);
    std::string window = std::to_string(host.EditorWindow());
    ASSERT_EQ(host.EditorBounds().getWidth(), 1200);
    EXPECT_LE(StretchWidth(still, kSpreadOscTrack), 12) << "before anything played, no spread is shown";

    // The envelope's points, half over the display's edges at the top and
    // at the bottom, then in the middle: the frame equals a fresh editor's.
    host.SetParameter("Env 2 Attack", 0.8f);
    host.SetParameter("Env 2 Decay", 0.8f);
    const juce::Rectangle<int> envelope = kEnvelopeDisplay.expanded(2, 8);
    for (const float sustain : {1.0f, 0.0f, 0.5f})
    {
        if (std::abs(host.GetParameter("Env 2 Sustain") - sustain) < 0.01f)
            continue;
        juce::Image frame = host.WaitForEditorFrame(kEditorPaintLimit);
        host.SetParameter("Env 2 Sustain", sustain);
        ASSERT_TRUE(WaitForChangeIn(host, frame, kEnvelopeDisplay)) << sustain;
    }
    const juce::Image moved = host.WaitForEditorFrame(kEditorPaintLimit).getClippedImage(envelope);
    host.CloseEditor();
    host.OpenEditor();
    const juce::Image fresh = host.WaitForEditorFrame(kEditorPaintLimit).getClippedImage(envelope);
    window = std::to_string(host.EditorWindow());
    // Anti-aliasing aside: a point left behind is light on the dark ground.
    const juce::Rectangle<int> left = UnlikeArea(moved, fresh, moved.getBounds());
    EXPECT_TRUE(left.isEmpty()) << "old points stay at " << left.toString();
    WritePng(moved, "MorvEditorPanels-envelope-" + name + ".png");
    WritePng(fresh, "MorvEditorPanels-envelope-fresh-" + name + ".png");
    EXPECT_TRUE(MatchesApprovedPicture(moved, "envelope-" + name));

    // Hovering the cutoff knob, modulated by the wheel: the pop-up names
    // the source and its amount.
    const juce::Image before = host.WaitForEditorFrame(kEditorPaintLimit);
    ASSERT_TRUE(Move(window, kCutoffKnob + juce::Point<int>(0, 10)));
    ASSERT_TRUE(Move(window, kCutoffKnob));
    juce::Image tile;
    const juce::Rectangle<int> shown = WaitForArea(
        host, [&](const juce::Image& frame) { return MenuArea(before, frame, kModTile); }, tile);
    ASSERT_FALSE(shown.isEmpty()) << "no pop-up under the knob";
    EXPECT_TRUE(MatchesApprovedPicture(tile.getClippedImage(shown), "mod-tile-" + name));
    // Straight down to the switch it covers: it takes the click.
    const float keyTrack = host.GetParameter("Filter Key Track");
    for (const int y : {170, 190, 205})
        ASSERT_TRUE(Move(window, {540, y}));
    ASSERT_TRUE(Xdotool({"click", "1"}));
    EXPECT_NE(WaitForChange(host, "Filter Key Track", keyTrack), keyTrack) << "the pop-up took the click";
    ASSERT_TRUE(Move(window, {600, 600}));

    // Played: the spread display opens out; the crusher's screen shows the
    // sound under its lines, which follow its bits and its reduced rate.
    host.SetParameter("FX 1 Type", 8.0f / 9.0f);
    const HeldChord chord(host);
    juce::Image frame;
    const bool spread = Brenvik::testing::WaitFor(
        [&]
        {
            frame = host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
            return StretchWidth(frame, kSpreadOscTrack) > 40;
        },
        kEditorPaintLimit);
    WritePng(frame, "MorvEditorPanels-playing-" + name + ".png");
    EXPECT_TRUE(spread) << "the spread display stays shut: " << StretchWidth(frame, kSpreadOscTrack);
    // The spectrum's fill: the screen's cyan over its dark ground.
    const auto sound = [](const juce::Image& look)
    {
        int pixels = 0;
        for (int y = kCrusherScreen.getY(); y < kCrusherScreen.getBottom(); ++y)
            for (int x = kCrusherScreen.getX(); x < kCrusherScreen.getRight(); ++x)
            {
                const juce::Colour c = look.getPixelAt(x, y);
                pixels += c.getBlue() > c.getRed() + 30 && Luma(c) > 50 ? 1 : 0;
            }
        return pixels;
    };
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&] { return sound(host.WaitForEditorFrame(kEditorPaintLimit, false)) > 500; }, kEditorPaintLimit))
        << "the crusher's screen shows no sound";

    // Where the line across, or the line down, stands once it left where it
    // was (-1: nowhere).
    const auto lineRow = [&](float bits, int was)
    {
        host.SetParameter("FX 1 Bit Crusher Bit Depth", bits);
        std::vector<int> rows;
        Brenvik::testing::WaitFor(
            [&]
            {
                rows = BrightRows(host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false),
                                  kCrusherScreen, 0.8);
                return !rows.empty() && rows.front() != was;
            },
            kEditorPaintLimit);
        return rows.empty() ? -1 : rows.front();
    };
    const int many = lineRow(0.0f, -1);
    const int few = lineRow(1.0f, many);
    EXPECT_GT(many - few, 30) << "16 bits at " << many << ", 1.5 bits at " << few;

    const auto lineColumn = [&](float factor, int was)
    {
        host.SetParameter("FX 1 Bit Crusher Downsample", factor);
        std::vector<int> columns;
        Brenvik::testing::WaitFor(
            [&]
            {
                columns = BrightColumns(host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false),
                                        kCrusherScreen, 0.9);
                return !columns.empty() && columns.front() != was;
            },
            kEditorPaintLimit);
        return columns.empty() ? -1 : columns.front();
    };
    host.SetParameter("FX 1 Bit Crusher Rate Setting", 0.0f);
    const int fast = lineColumn(0.0f, -1);
    const int slow = lineColumn(0.5f, fast);
    EXPECT_GT(fast - slow, 30) << "a factor of 1 at " << fast << ", a larger one at " << slow;
    host.CloseEditor();
}

TEST(MorvEditorPanelsTest, ThePanelsFollowWhatTheyShowInSoftwarePainting)
{
    ExpectThePanelsFollowWhatTheyShow(Painting::kSoftware);
}

// The painting musicians get, in scripts/test's OpenGL pass.
TEST(MorvEditorPanelsOpenGLRenderTest, ThePanelsFollowWhatTheyShowInOpenGLPainting)
{
    if (juce::SystemStats::getEnvironmentVariable("MORV_OPENGL_TESTS", "").isEmpty())
        GTEST_SKIP() << "needs MORV_OPENGL_TESTS";
    ExpectThePanelsFollowWhatTheyShow(Painting::kOpenGL);
}

// The panels' icons and the smallest size, in one painting: an icon lights
// under the pointer and names itself, its menu resets the panel; at 70 %
// the header's text ends short of TYPES, and a drop-down list is as much
// smaller as the editor.
void ExpectTheIconsAndTheSmallSizeWork(Painting painting)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    const PaintingChoice choice(painting);
    const std::string name = NameOf(painting);
    TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    host.SetParameter("Filter Cutoff", 0.9f);
    host.SetParameter("Filter Key Track", 1.0f);
    host.OpenEditor();
    const juce::Image rest = host.WaitForEditorFrame(kEditorPaintLimit);
    const std::string window = std::to_string(host.EditorWindow());
    ASSERT_EQ(host.EditorBounds().getWidth(), 1200);

    const juce::Rectangle<int> corners = kFilterIcon.withHeight(3);
    EXPECT_LT(ColourShare(rest, corners, juce::Colour(kKnobBg)), 0.2);
    ASSERT_TRUE(Move(window, kFilterIcon.getCentre() + juce::Point<int>(-6, 0)));
    ASSERT_TRUE(Move(window, kFilterIcon.getCentre()));
    juce::Image lit;
    EXPECT_FALSE(WaitForArea(
                     host,
                     [&](const juce::Image& frame) {
                         return ColourShare(frame, corners, juce::Colour(kKnobBg)) > 0.5
                                    ? corners
                                    : juce::Rectangle<int>();
                     },
                     lit)
                     .isEmpty())
        << "the icon does not light";
    const juce::Rectangle<int> menu = OpenMenu(host, {600, 80, 300, 120},
                                               [&] {
                                                   return Xdotool({"click", "1"});
                                               });
    ASSERT_FALSE(menu.isEmpty()) << "no menu";
    const juce::Image opened = host.WaitForEditorFrame(kEditorPaintLimit);
    EXPECT_TRUE(MatchesApprovedPicture(opened.getClippedImage(menu), "panel-menu-" + name));
    const float cutoff = host.GetParameter("Filter Cutoff");
    // The entry under the menu's header.
    ASSERT_TRUE(ChooseMenuEntry(host, window, {menu.getCentreX(), menu.getBottom() - 10}));
    EXPECT_NE(WaitForChange(host, "Filter Cutoff", cutoff), cutoff) << "the panel was not reset";
    EXPECT_EQ(host.GetParameter("Filter Key Track"), 0.0f);

    // The size menu at 100 %, then the size 70 % from it.
    const juce::Rectangle<int> sizeMenu = OpenMenu(host, {900, 40, 300, 200},
                                                   [&] {
                                                       return Click(window, {1147, 34});
                                                   });
    ASSERT_FALSE(sizeMenu.isEmpty());
    // Its header, then 70 %, 85 % and 100 %.
    ASSERT_TRUE(ChooseMenuEntry(host, window,
                                {sizeMenu.getCentreX(), sizeMenu.getY() + sizeMenu.getHeight() * 3 / 8}));
    ASSERT_TRUE(
        Brenvik::testing::WaitFor([&] { return host.EditorBounds().getWidth() == 840; }, kEditorPaintLimit))
        << "the editor did not take 70 %";
    // On a panel's title, where nothing answers the pointer.
    ASSERT_TRUE(Move(window, {790, 45}));
    const juce::Image small = host.WaitForEditorFrame(kEditorPaintLimit);
    // TYPES starts at 386 of 1200, 270 at 70 %: the subtitle ends before it,
    // dark columns between them.
    const int types = 386 * 7 / 10;
    const juce::Rectangle<int> text =
        BoundsWhere({types - 4, 6, 4, 18}, [&](int x, int y) { return Luma(small.getPixelAt(x, y)) > 70; });
    EXPECT_TRUE(text.isEmpty()) << "the subtitle runs under TYPES: " << text.toString();
    EXPECT_FALSE(
        BoundsWhere({types - 60, 6, 56, 18}, [&](int x, int y) { return Luma(small.getPixelAt(x, y)) > 70; })
            .isEmpty())
        << "no subtitle";
    EXPECT_TRUE(MatchesApprovedPicture(small.getClippedImage({0, 0, 420, 32}), "header-70-" + name));
    const juce::Rectangle<int> smallMenu = OpenMenu(host, {600, 20, 240, 160},
                                                    [&] {
                                                        return Click(window, {800, 24});
                                                    });
    ASSERT_FALSE(smallMenu.isEmpty());
    EXPECT_NEAR(smallMenu.getHeight(), 0.7 * sizeMenu.getHeight(), 4.0)
        << sizeMenu.toString() << " at 100 %, " << smallMenu.toString() << " at 70 %";
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    host.CloseEditor();
}

TEST(MorvEditorPanelsTest, TheIconsAndTheSmallSizeWorkInSoftwarePainting)
{
    ExpectTheIconsAndTheSmallSizeWork(Painting::kSoftware);
}

TEST(MorvEditorPanelsOpenGLRenderTest, TheIconsAndTheSmallSizeWorkInOpenGLPainting)
{
    if (juce::SystemStats::getEnvironmentVariable("MORV_OPENGL_TESTS", "").isEmpty())
        GTEST_SKIP() << "needs MORV_OPENGL_TESTS";
    ExpectTheIconsAndTheSmallSizeWork(Painting::kOpenGL);
}

// The browser at 100 %: the information's bank arrow and the list its menu
// opens over.
const juce::Point<int> kInfoBankArrow{1160, 186};
const juce::Rectangle<int> kInfoBankList{930, 190, 260, 200};
// A row of the browser's list under the header, at 100 %.
const juce::Point<int> kSecondRow{347, 204};

// Waits until no menu of the editor's colours shows in area where before
// showed none.
bool WaitForMenuGone(Brenvik::vst3host::Vst3Host& host, const juce::Image& before, juce::Rectangle<int> area)
{
    return Brenvik::testing::WaitFor(
        [&] {
            return MenuArea(before, host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false), area)
                .isEmpty();
        },
        kEditorPaintLimit);
}

// The information's bank arrow opens the list of banks inside the editor;
// Escape closes it.
void ExpectTheInfoBankListOpens(Brenvik::vst3host::Vst3Host& host, const std::string& window,
                                const std::string& picture)
{
    const juce::Image before = host.WaitForEditorFrame(kEditorPaintLimit);
    const juce::Rectangle<int> banks =
        OpenMenu(host, kInfoBankList, [&] { return Click(window, kInfoBankArrow); });
    EXPECT_FALSE(banks.isEmpty()) << "the bank arrow opens no list";
    if (banks.isEmpty())
        return;
    if (!picture.empty())
    {
        EXPECT_TRUE(MatchesApprovedPicture(
            host.WaitForEditorFrame(kEditorPaintLimit).getClippedImage(banks.expanded(4)), picture));
    }
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    EXPECT_TRUE(WaitForMenuGone(host, before, kInfoBankList)) << "Escape leaves the bank list";
}

// The information's bank box at 100 %, its arrow at the right.
const juce::Rectangle<int> kInfoBankBox{932, 174, 240, 26};

// The information's bank as it shows in one painting: a factory preset is
// shown as it came, its bank without an arrow; a user preset's arrow opens
// the list of banks.
void ExpectTheBrowsersBankListOpens(Painting painting)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    const PaintingChoice choice(painting);
    const std::string name = NameOf(painting);
    TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    // A user bank for the lists to offer, its preset the list's second
    // after the featured Init and told by its noise; the editor opens on
    // Init, whose noise is none.
    host.SetParameter("Osc Noise", 0.25f);
    ASSERT_TRUE(std::filesystem::exists(host.SaveUserPreset("My Sounds", "Aaa Kept")));
    host.LoadPresetFile(Brenvik::vst3host::Vst3Host::FindFactoryPreset(kEditorBundle, "Init"));
    host.OpenEditor();
    juce::Image frame = host.WaitForEditorFrame(kEditorPaintLimit);
    const std::string window = std::to_string(host.EditorWindow());
    ASSERT_EQ(host.EditorBounds().getWidth(), 1200);

    ASSERT_TRUE(Click(window, kBrowseButton));
    ASSERT_TRUE(WaitForChangeIn(host, frame, kListHeader)) << "BROWSE shows no list";

    frame = host.WaitForEditorFrame(kEditorPaintLimit);
    EXPECT_TRUE(MatchesApprovedPicture(frame.getClippedImage(kInfoBankBox), "info-bank-factory-" + name));
    // A click where the arrow would be opens nothing: the next click, on the
    // user preset, the second row, is no menu's dismissal.
    ASSERT_TRUE(Click(window, kInfoBankArrow));
    ASSERT_TRUE(Click(window, kSecondRow));
    ASSERT_TRUE(Brenvik::testing::WaitFor(
        [&] { return std::abs(host.ControllerValue("Osc Noise") - 0.25f) < 0.01f; }, kEditorPaintLimit))
        << "the click did not load the user preset";
    ExpectTheInfoBankListOpens(host, window, "info-banks-" + name);
    host.CloseEditor();
}

TEST(MorvEditorPanelsTest, TheBrowsersBankListOpensInSoftwarePainting)
{
    ExpectTheBrowsersBankListOpens(Painting::kSoftware);
}

TEST(MorvEditorPanelsOpenGLRenderTest, TheBrowsersBankListOpensInOpenGLPainting)
{
    if (juce::SystemStats::getEnvironmentVariable("MORV_OPENGL_TESTS", "").isEmpty())
        GTEST_SKIP() << "needs MORV_OPENGL_TESTS";
    ExpectTheBrowsersBankListOpens(Painting::kOpenGL);
}

// The favourites and featured buttons of the browser's list header and its
// first row, at 100 %.
const juce::Rectangle<int> kFavouritesButton{283, 142, 20, 20};
const juce::Rectangle<int> kFeaturedButton{464, 142, 20, 20};
const juce::Rectangle<int> kFirstRow{270, 171, 630, 16};

// A fresh user's browser lists the featured presets first: Init, which the
// editor plays, lit on the first row. The featured order switched off and
// the favourites filter switched on come back with the next editor of the
// same plug-in: the buttons show as they were left and the list holds only
// the liked presets (none here).
TEST(MorvEditorPanelsTest, TheBrowsersFeaturedAndFavouritesButtonsComeBackWithTheNextEditor)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    const PaintingChoice choice(Painting::kSoftware);
    TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    const auto browse = [&host]
    {
        host.OpenEditor();
        juce::Image frame = host.WaitForEditorFrame(kEditorPaintLimit);
        EXPECT_TRUE(Click(std::to_string(host.EditorWindow()), kBrowseButton));
        EXPECT_TRUE(WaitForChangeIn(host, frame, kListHeader)) << "BROWSE shows no list";
        return host.WaitForEditorFrame(kEditorPaintLimit);
    };
    const juce::Rectangle<int> rows{300, 170, 300, 200};
    const juce::Image fresh = browse();
    WritePng(fresh, "MorvEditorPanels-featured-on.png");
    EXPECT_GT(ColourShare(fresh, kFirstRow, juce::Colour(kLitRow)), 0.5) << "Init does not lead the list";
    juce::Image frame = fresh;
    ASSERT_TRUE(Click(std::to_string(host.EditorWindow()), kFeaturedButton.getCentre()));
    EXPECT_TRUE(WaitForChangeIn(host, frame, kFirstRow)) << "the featured button left the list as it was";
    juce::Image off = host.WaitForEditorFrame(kEditorPaintLimit);
    WritePng(off, "MorvEditorPanels-favourites-off.png");
    EXPECT_LT(ColourShare(off, kFirstRow, juce::Colour(kLitRow)), 0.1) << "Init still leads the list";
    ASSERT_FALSE(DifferingArea(fresh, off, kFeaturedButton).isEmpty())
        << "the featured button shows no change";
    frame = off;
    ASSERT_TRUE(Click(std::to_string(host.EditorWindow()), kFavouritesButton.getCentre()));
    EXPECT_TRUE(WaitForChangeIn(host, frame, rows)) << "the favourites filter left the list as it was";
    const juce::Image on = host.WaitForEditorFrame(kEditorPaintLimit);
    WritePng(on, "MorvEditorPanels-favourites-on.png");
    ASSERT_FALSE(DifferingArea(off, on, kFavouritesButton).isEmpty()) << "the button shows no change";
    // The next editor shows the page this one leaves open: BROWSE closes it
    // here, so that the next one is browsed to as this one was.
    frame = on;
    ASSERT_TRUE(Click(std::to_string(host.EditorWindow()), kBrowseButton));
    EXPECT_TRUE(WaitForChangeIn(host, frame, kListHeader)) << "BROWSE leaves the list open";
    host.CloseEditor();

    const juce::Image again = browse();
    WritePng(again, "MorvEditorPanels-favourites-again.png");
    EXPECT_TRUE(UnlikeArea(on, again, kFavouritesButton).isEmpty()) << "the button is off again";
    EXPECT_TRUE(UnlikeArea(on, again, kFeaturedButton).isEmpty()) << "the featured button is on again";
    EXPECT_TRUE(UnlikeArea(on, again, rows).isEmpty()) << "the list shows every preset again";
    host.CloseEditor();
}

// Typed text brings suggestions over the list's header; a click on a row
// takes them away, in one painting. The press moves the keys to the list
// and the search's editor hears of it from the message loop: here before
// the release comes, as a busy machine has it now and then.
void ExpectASearchSuggestionGoesAfterAPick(Painting painting)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    const PaintingChoice choice(painting);
    TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    host.OpenEditor();
    juce::Image frame = host.WaitForEditorFrame(kEditorPaintLimit);
    const std::string window = std::to_string(host.EditorWindow());
    ASSERT_EQ(host.EditorBounds().getWidth(), 1200);
    ASSERT_TRUE(Click(window, kBrowseButton));
    ASSERT_TRUE(WaitForChangeIn(host, frame, kListHeader)) << "BROWSE shows no list";
    const juce::Image header = host.WaitForEditorFrame(kEditorPaintLimit).getClippedImage(kListHeader);

    ASSERT_TRUE(Click(window, kSearchBox));
    ASSERT_TRUE(WaitForChangeIn(host, frame, kSearchBorder)) << "the search box shows no editing";
    ASSERT_TRUE(Xdotool({"type", "ke"}));
    ASSERT_TRUE(WaitForChangeIn(host, frame, kListHeader)) << "no suggestions over the header";

    ASSERT_TRUE(Xdotool({"mousemove", "--window", window, std::to_string(kSecondRow.x),
                         std::to_string(kSecondRow.y), "mousedown", "1"}));
    // The edit's border goes with the keys; what the press posted for the
    // editor came before the frame that shows it.
    ASSERT_TRUE(WaitForChangeIn(host, frame, kSearchBorder)) << "the press left the search box editing";
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    const bool headerBack = Brenvik::testing::WaitFor(
        [&]
        {
            frame = host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
            return DifferingArea(frame.getClippedImage(kListHeader), header, header.getBounds()).isEmpty();
        },
        kEditorPaintLimit);
    EXPECT_TRUE(headerBack) << "the suggestions stay over the header";
    if (!headerBack)
        WritePng(frame, "MorvEditor-suggestions-stay-" + NameOf(painting) + ".png");
    host.CloseEditor();
}

TEST(MorvEditorPanelsTest, ASearchSuggestionGoesAfterAPickInSoftwarePainting)
{
    ExpectASearchSuggestionGoesAfterAPick(Painting::kSoftware);
}

TEST(MorvEditorPanelsOpenGLRenderTest, ASearchSuggestionGoesAfterAPickInOpenGLPainting)
{
    if (juce::SystemStats::getEnvironmentVariable("MORV_OPENGL_TESTS", "").isEmpty())
        GTEST_SKIP() << "needs MORV_OPENGL_TESTS";
    ExpectASearchSuggestionGoesAfterAPick(Painting::kOpenGL);
}

// Two names alike but for their CJK letters, which the editor's own font
// has no glyph for: drawn as boxes, which are all alike, they look the same.
const std::string kNameOne = "\xC3\x9Cn\xC3\xAF \xE5\x90\x8D\xE5\x89\x8D";
const std::string kNameTwo = "\xC3\x9Cn\xC3\xAF \xE6\x97\xA5\xE6\x9C\xAC";
// At 100 %: the bar's name, the first user bank in BANKS, the names of the
// list's first two rows; the settings menu, its Import... and the file
// dialog's list.
const juce::Rectangle<int> kScriptBarName{455, 14, 180, 24};
const juce::Point<int> kScriptBank{135, 135};
const juce::Rectangle<int> kScriptRowNames[] = {{314, 170, 180, 18}, {314, 196, 180, 18}};
const juce::Point<int> kScriptSettings{754, 26};
const juce::Point<int> kScriptImportEntry{783, 106};
const juce::Rectangle<int> kScriptDialogFiles{320, 300, 560, 300};
const juce::Rectangle<int> kScriptFileNames[] = {{340, 295, 150, 18}, {340, 317, 150, 18}};

// Whether an area looks different in two frames (or two areas in one).
bool DrawnApart(const juce::Image& a, juce::Rectangle<int> inA, const juce::Image& b,
                juce::Rectangle<int> inB)
{
    const juce::Image one = a.getClippedImage(inA);
    return !DifferingArea(one, b.getClippedImage(inB), one.getBounds()).isEmpty();
}

// Letters of the installed fonts' scripts are drawn where the editor's own
// font has no glyph for them, by a font that has one (scripts/install-deps
// installs a CJK font): in the list, the bar and the file dialog.
void ExpectLettersOfEveryScriptAreDrawn(Painting painting)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    const PaintingChoice choice(painting);
    const std::string name = NameOf(painting);
    TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    ASSERT_FALSE(host.SaveUserPreset("Scripts", kNameOne).empty());
    ASSERT_FALSE(host.SaveUserPreset("Scripts", kNameTwo).empty());
    const std::string init = Brenvik::vst3host::Vst3Host::FindFactoryPreset(kEditorBundle, "Init");
    host.LoadPresetFile(init);
    host.OpenEditor();
    juce::Image frame = host.WaitForEditorFrame(kEditorPaintLimit);
    const juce::Image initBar = frame.getClippedImage(kScriptBarName);
    const std::string window = std::to_string(host.EditorWindow());
    ASSERT_EQ(host.EditorBounds().getWidth(), 1200);
    ASSERT_TRUE(Click(window, kBrowseButton));
    ASSERT_TRUE(WaitForChangeIn(host, frame, kListHeader)) << "BROWSE shows no list";
    ASSERT_TRUE(Click(window, kScriptBank));
    ASSERT_TRUE(WaitForChangeIn(host, frame, kScriptRowNames[1])) << "the bank lists no second row";
    frame = host.WaitForEditorFrame(kEditorPaintLimit);
    WritePng(frame, "MorvEditorLetters-list-" + name + ".png");
    EXPECT_TRUE(DrawnApart(frame, kScriptRowNames[0], frame, kScriptRowNames[1])) << "the list draws boxes";

    // Each row's preset played from Init: the bar shows its name.
    std::vector<juce::Image> bars;
    for (const juce::Rectangle<int>& row : kScriptRowNames)
    {
        host.LoadPresetFile(init);
        ASSERT_TRUE(Brenvik::testing::WaitFor(
            [&]
            {
                frame = host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
                return !DrawnApart(frame, kScriptBarName, initBar, initBar.getBounds());
            },
            kEditorPaintLimit))
            << "the bar does not show Init";
        ASSERT_TRUE(Click(window, row.getCentre()));
        ASSERT_TRUE(WaitForChangeIn(host, frame, kScriptBarName)) << "the bar shows no new name";
        bars.push_back(host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false));
    }
    WritePng(bars.back(), "MorvEditorLetters-bar-" + name + ".png");
    EXPECT_TRUE(DrawnApart(bars[0], kScriptBarName, bars[1], kScriptBarName)) << "the bar draws boxes";

    // The file dialog's list, in the documents folder where Import... opens;
    // the menu is Init's.
    host.LoadPresetFile(init);
    const std::filesystem::path documents = std::filesystem::path(home.Path()) / "Documents";
    std::filesystem::create_directories(documents);
    for (const std::string& file : {kNameOne, kNameTwo})
        std::ofstream(documents / file) << "not a preset";
    ASSERT_FALSE(
        OpenMenu(host, {730, 36, 200, 200}, [&] { return Click(window, kScriptSettings); }).isEmpty())
        << "no settings menu";
    ASSERT_TRUE(ChooseMenuEntry(host, window, kScriptImportEntry)) << "no Import...";
    // The folder is read on a thread of its own: the rows come when they do.
    const auto inked = [](const juce::Image& look, juce::Rectangle<int> area)
    { return !BoundsWhere(area, [&](int x, int y) { return Luma(look.getPixelAt(x, y)) < 100; }).isEmpty(); };
    const auto listShown = [](const juce::Image& look)
    { return ColourShare(look, kScriptDialogFiles.withTrimmedTop(60), juce::Colours::white) > 0.8; };
    ASSERT_TRUE(Brenvik::testing::WaitFor(
        [&]
        {
            frame = host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
            return listShown(frame) && inked(frame, kScriptFileNames[0]) && inked(frame, kScriptFileNames[1]);
        },
        kEditorPaintLimit))
        << "the file dialog lists no two files";
    WritePng(frame, "MorvEditorLetters-dialog-" + name + ".png");
    EXPECT_TRUE(DrawnApart(frame, kScriptFileNames[0], frame, kScriptFileNames[1]))
        << "the file dialog draws boxes";
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    host.CloseEditor();
}

TEST(MorvEditorPanelsTest, LettersOfEveryScriptAreDrawnInSoftwarePainting)
{
    ExpectLettersOfEveryScriptAreDrawn(Painting::kSoftware);
}

TEST(MorvEditorPanelsOpenGLRenderTest, LettersOfEveryScriptAreDrawnInOpenGLPainting)
{
    if (juce::SystemStats::getEnvironmentVariable("MORV_OPENGL_TESTS", "").isEmpty())
        GTEST_SKIP() << "needs MORV_OPENGL_TESTS";
    ExpectLettersOfEveryScriptAreDrawn(Painting::kOpenGL);
}

// The test host's snapshot tool shows the editor as it follows the sound
// loaded before it: Hypersaw's spread ranges on the three tracks of the
// spread display, where Init shows single handles.
void ExpectTheSnapshotShowsTheLoadedSpread(Painting painting)
{
    const PaintingChoice choice(painting);
    TestHome home;
    Brenvik::testing::TempFolder folder;
    const std::string picture = folder / "hypersaw.png";
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(
        Brenvik::vst3host::RunHost(
            {"--plugin", kEditorBundle, "--preset", "Hypersaw", "--editor-snapshot", picture}, out, err),
        Brenvik::vst3host::kExitOk)
        << err.str();
    const juce::Image snapshot = juce::ImageFileFormat::loadFrom(juce::File(picture));
    ASSERT_TRUE(snapshot.isValid());
    for (const int top : {738, 773, 808})
        EXPECT_GT(StretchWidth(snapshot, {900, top, 270, 18}), 40)
            << "the track at " << top << " shows no range";
    if (::testing::Test::HasFailure())
        WritePng(snapshot, "MorvEditorPanels-snapshot-" + NameOf(painting) + ".png");
}

TEST(MorvEditorPanelsTest, TheSnapshotShowsTheLoadedSoundsSpreadInSoftwarePainting)
{
    ExpectTheSnapshotShowsTheLoadedSpread(Painting::kSoftware);
}

TEST(MorvEditorPanelsOpenGLRenderTest, TheSnapshotShowsTheLoadedSoundsSpreadInOpenGLPainting)
{
    if (juce::SystemStats::getEnvironmentVariable("MORV_OPENGL_TESTS", "").isEmpty())
        GTEST_SKIP() << "needs MORV_OPENGL_TESTS";
    ExpectTheSnapshotShowsTheLoadedSpread(Painting::kOpenGL);
}

// The editor at 100 %: the MODULATION panel, whose LFO SHAPE display draws
// its curve, and the row of the FUNCTIONS and SPREAD panels, whose function
// display and tracks draw theirs, in the displays' colour.
const juce::Rectangle<int> kModulationPanel{12, 358, 460, 298};
const juce::Rectangle<int> kFunctionsAndSpreadRow{12, 668, 1176, 170};

bool IsDisplayCyan(juce::Colour c)
{
    return c.getRed() < 120 && c.getGreen() > 150 && c.getBlue() > 150;
}

// Where the displays' colour shows in area.
juce::Rectangle<int> CyanBounds(const juce::Image& frame, juce::Rectangle<int> area)
{
    return BoundsWhere(area, [&](int x, int y) { return IsDisplayCyan(frame.getPixelAt(x, y)); });
}

// Whether a and b lie within a few pixels of each other.
bool NearlyAt(juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    constexpr int kSlack = 3;
    return !a.isEmpty() && std::abs(a.getX() - b.getX()) <= kSlack &&
           std::abs(a.getY() - b.getY()) <= kSlack && std::abs(a.getRight() - b.getRight()) <= kSlack &&
           std::abs(a.getBottom() - b.getBottom()) <= kSlack;
}

// A size change from 100 % to 70 % and to 85 % shows every display in its
// own box, where 100 % shows it, scaled, and as a fresh editor opened at
// that size shows it; the browser opened over them hides them.
void ExpectTheDisplaysStayInTheirBoxesAtEverySize(Painting painting)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    const PaintingChoice choice(painting);
    const std::string name = NameOf(painting);
    TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    host.OpenEditor();
    std::string window = std::to_string(host.EditorWindow());
    ASSERT_EQ(host.EditorBounds().getWidth(), 1200);
    const juce::Image full = host.WaitForEditorFrame(kEditorPaintLimit);
    const juce::Rectangle<int> lfoAtFull = CyanBounds(full, kModulationPanel);
    const juce::Rectangle<int> rowAtFull = CyanBounds(full, kFunctionsAndSpreadRow);
    ASSERT_FALSE(lfoAtFull.isEmpty());
    ASSERT_FALSE(rowAtFull.isEmpty());

    struct Size
    {
        int percent;
        // Where the size menu's entry lies down the menu: its header, then
        // 70 %, 85 % and 100 %.
        int quarter;
    };
    const auto at = [](juce::Point<int> point, float scale)
    { return (point.toFloat() * scale).roundToInt(); };
    const auto scaled = [](juce::Rectangle<int> area, float scale)
    { return (area.toFloat() * scale).getSmallestIntegerContainer(); };
    // The size menu at the editor's scale, then the entry.
    const auto choose = [&](float from, const Size& size)
    {
        const juce::Rectangle<int> menu = OpenMenu(host, scaled({1080, 40, 120, 120}, from),
                                                   [&] {
                                                       return Click(window, at({1147, 34}, from));
                                                   });
        if (menu.isEmpty())
            return false;
        const int entry = menu.getY() + menu.getHeight() * (2 * size.quarter + 1) / 8;
        const int width = 12 * size.percent;
        return ChooseMenuEntry(host, window, {menu.getCentreX(), entry}) &&
               Brenvik::testing::WaitFor([&] { return host.EditorBounds().getWidth() == width; },
                                         kEditorPaintLimit);
    };
    // The settled frame, once like expected when one is given: a display
    // fading in on a starved OpenGL thread can hold still half way.
    const auto settled = [&](const juce::Image* expected)
    {
        juce::Image frame;
        Brenvik::testing::WaitFor(
            [&]
            {
                frame = host.WaitForEditorFrame(kEditorPaintLimit);
                return expected == nullptr ||
                       UnlikeArea(*expected, frame, frame.getBounds(), /*slack=*/1).isEmpty();
            },
            kEditorPaintLimit);
        return frame;
    };
    // The editor's frame with the pointer on the header's subtitle, where
    // nothing answers it, and with the browser open over the panels.
    const auto look = [&](float scale, juce::Image& panels, juce::Image& browser,
                          const juce::Image* panelsLike = nullptr, const juce::Image* browserLike = nullptr)
    {
        if (!Move(window, at({200, 25}, scale)))
            return false;
        panels = settled(panelsLike);
        if (!Click(window, at(kBrowseButton, scale)))
            return false;
        // The browser is there once its list's header is: the displays
        // below may blank first, while the browser is still being built.
        const juce::Rectangle<int> row = scaled(kFunctionsAndSpreadRow, scale);
        juce::Image frame = panels;
        if (!WaitForChangeIn(host, frame, scaled(kListHeader, scale)))
            return false;
        browser = settled(browserLike);
        frame = browser;
        // Shut again.
        return Click(window, at(kBrowseButton, scale)) && WaitForChangeIn(host, frame, row) &&
               Move(window, at({200, 25}, scale));
    };

    float from = 1.0f;
    for (const Size& size : {Size{70, 1}, Size{85, 2}})
    {
        SCOPED_TRACE(size.percent);
        if (from != 1.0f)
            ASSERT_TRUE(choose(from, Size{100, 3}));
        ASSERT_TRUE(choose(1.0f, size));
        const float scale = static_cast<float>(size.percent) / 100.0f;
        from = scale;
        juce::Image changed;
        juce::Image changedBrowser;
        ASSERT_TRUE(look(scale, changed, changedBrowser));
        const std::string picture = "MorvEditorPanels-" + std::to_string(size.percent) + "-" + name;
        WritePng(changed, picture + ".png");
        WritePng(changedBrowser, picture + "-browser.png");

        EXPECT_PRED2(NearlyAt, CyanBounds(changed, scaled(kModulationPanel, scale)), scaled(lfoAtFull, scale))
            << "the LFO display's curve";
        EXPECT_PRED2(NearlyAt, CyanBounds(changed, scaled(kFunctionsAndSpreadRow, scale)),
                     scaled(rowAtFull, scale))
            << "the function display's curve and the spread's tracks";
        for (const juce::Rectangle<int> panel : {kModulationPanel, kFunctionsAndSpreadRow})
            EXPECT_TRUE(CyanBounds(changedBrowser, scaled(panel, scale)).isEmpty())
                << "a display shows through the browser in " << scaled(panel, scale).toString();

        host.CloseEditor();
        host.OpenEditor();
        window = std::to_string(host.EditorWindow());
        ASSERT_EQ(host.EditorBounds().getWidth(), 12 * size.percent);
        juce::Image fresh;
        juce::Image freshBrowser;
        ASSERT_TRUE(look(scale, fresh, freshBrowser, &changed, &changedBrowser));
        WritePng(fresh, picture + "-fresh.png");
        const juce::Rectangle<int> all = changed.getBounds();
        EXPECT_TRUE(UnlikeArea(changed, fresh, all, /*slack=*/1).isEmpty())
            << "unlike a fresh editor in " << UnlikeArea(changed, fresh, all, 1).toString();
        EXPECT_TRUE(UnlikeArea(changedBrowser, freshBrowser, all, /*slack=*/1).isEmpty())
            << "the browser unlike a fresh editor's in "
            << UnlikeArea(changedBrowser, freshBrowser, all, 1).toString();
    }
    host.CloseEditor();
}

TEST(MorvEditorPanelsTest, TheDisplaysStayInTheirBoxesAtEverySizeInSoftwarePainting)
{
    ExpectTheDisplaysStayInTheirBoxesAtEverySize(Painting::kSoftware);
}

TEST(MorvEditorPanelsOpenGLRenderTest, TheDisplaysStayInTheirBoxesAtEverySizeInOpenGLPainting)
{
    if (juce::SystemStats::getEnvironmentVariable("MORV_OPENGL_TESTS", "").isEmpty())
        GTEST_SKIP() << "needs MORV_OPENGL_TESTS";
    ExpectTheDisplaysStayInTheirBoxesAtEverySize(Painting::kOpenGL);
}

// The plug-in's log of a musician's session: the instrument loads, its
// editor opens and paints, a preset loads, the editor closes and the
// instrument goes. Nothing of it is an error, and no warning is the rule of
// every load or names what this platform never has (a Windows library).
TEST(MorvEditorLogTest, ANormalEditorSessionLogsNoError)
{
    TestHome home;
    const Brenvik::testing::TempFolder logs;
    BundleCopy bundle(kEditorBundle);
    bundle.WriteResource("log.conf", "OutputFile " + (logs / "morv.log") + "\n");
    {
        Brenvik::vst3host::Vst3Host host(bundle.Path());
        host.OpenEditor();
        host.WaitForEditorFrame(kEditorPaintLimit);
        host.SaveUserPreset("My Sounds", "Kept");
        host.LoadUserPreset("My Sounds", "Kept");
        host.CloseEditor();
        // A project reopened: the state the plug-in saved comes back.
        host.LoadState(host.SaveState());
    }
    std::vector<std::string> errors;
    size_t lines = 0;
    for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(logs.Path()))
    {
        std::istringstream text(Brenvik::testing::ReadWhole(file.path().string()));
        for (std::string line; std::getline(text, line);)
        {
            ++lines;
            if (line.find("| warning") != std::string::npos || line.find("| error") != std::string::npos ||
                line.find("| except") != std::string::npos || line.find("| assert") != std::string::npos ||
                line.find("No changes.") != std::string::npos || line.find(".dll") != std::string::npos)
                errors.push_back(line);
        }
    }
    EXPECT_GT(lines, 0u) << "no log was written";
    std::string listed;
    for (size_t k = 0; k < errors.size() && k < 20; ++k)
        listed += "\n" + errors[k];
    EXPECT_TRUE(errors.empty()) << errors.size() << " warning or error lines:" << listed;
}

} // namespace
