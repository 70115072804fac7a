// The plug-in's editor in the project's VST 3 test host, under an X server:
// the host opens the plug-in's view in a window of its own.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ScopedXServer.h"
#include "TestHome.h"
#include "Vst3Host.h"
#include "jucebrenviklib/src/graphics/SnapshotTestSupport.h"

namespace
{

using Brenvik::JuceBrenvikLib::testing::Covered;
using Brenvik::JuceBrenvikLib::testing::HalfSize;
using Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture;

const std::string kEditorBundle = MORV_BUNDLE;
constexpr std::chrono::milliseconds kEditorPaintLimit{20000};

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

// The smallest rectangle of area holding every pixel where holds(x, y).
template <typename Holds> juce::Rectangle<int> BoundsWhere(juce::Rectangle<int> area, Holds holds)
{
    juce::Rectangle<int> bounds;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (holds(x, y))
                bounds = bounds.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : bounds.getUnion({x, y, 1, 1});
    return bounds;
}

// Where in area a and b differ.
juce::Rectangle<int> DifferingArea(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    return BoundsWhere(area,
                       [&](int x, int y)
                       {
                           return (a.getPixelAt(x, y).getARGB() & 0x00FFFFFFu) !=
                                  (b.getPixelAt(x, y).getARGB() & 0x00FFFFFFu);
                       });
}

// Every pixel that is not the host's black.
juce::Rectangle<int> PaintedArea(const juce::Image& image)
{
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    return BoundsWhere(image.getBounds(),
                       [&](int x, int y) { return (pixels.getPixelColour(x, y).getARGB() & 0x00FFFFFFu) != 0; });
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

// The share of area's pixels that are colour.
double ColourShare(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int matching = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if ((image.getPixelAt(x, y).getARGB() & 0x00FFFFFFu) == (colour.getARGB() & 0x00FFFFFFu))
                ++matching;
    return static_cast<double>(matching) / (area.getWidth() * area.getHeight());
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

} // namespace
