#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/graphics/SoftwareFrame.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A view that leaves part of itself transparent, with an antialiased disc
// whose place and colour the cases change.
class FrameTestView : public juce::Component
{
public:
    FrameTestView() { setBounds(0, 0, 61, 43); }

    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colour(0xee2a2a2au));
        g.fillRect(0, 0, 40, 43);
        if (discShown)
        {
            g.setColour(discColour);
            g.fillEllipse(disc);
        }
        g.setColour(juce::Colours::white);
        g.drawLine(3.3f, 40.1f, 57.7f, 2.6f, 1.3f);
    }

    juce::Rectangle<float> disc{10.3f, 7.7f, 17.4f, 17.4f};
    juce::Colour discColour{0xc0f08020u};
    bool discShown = true;
};

juce::Image PaintedWhole(FrameTestView& view, float scale)
{
    const juce::Rectangle<int> pixels = view.getLocalBounds() * scale;
    juce::Image image(juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    view.paintEntireComponent(g, /*ignoreAlphaLevel=*/false);
    return image;
}

// The toolkit's software renderer clips a shape's edges at a repaint's
// bounds, which moves antialiased pixels by a step or two: what a stale or
// uncleared pixel would show is far more.
bool SameFramePixels(const juce::Image& a, const juce::Image& b)
{
    constexpr int kClipRounding = 3;
    if (!a.isValid() || a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db(b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < da.height; ++y)
        for (int x = 0; x < da.width; ++x)
        {
            const juce::uint32 p = da.getPixelColour(x, y).getARGB();
            const juce::uint32 q = db.getPixelColour(x, y).getARGB();
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(static_cast<int>((p >> shift) & 0xffu) -
                             static_cast<int>((q >> shift) & 0xffu)) > kClipRounding)
                    return false;
        }
    return true;
}

bool PaintFrame(SoftwareFrame& frame, FrameTestView& view, float scale,
                const juce::RectangleList<int>* within = nullptr)
{
    return frame.Paint(
        {view.getWidth(), view.getHeight()}, scale,
        [&view](juce::Graphics& g) { view.paintEntireComponent(g, /*ignoreAlphaLevel=*/false); }, within);
}

// After any change, painting only what the change made dirty leaves the
// frame as a paint of the whole view would: at fractional scales the dirty
// areas reach every pixel they touch, and what turned transparent is
// cleared.
TEST(SoftwareFrameTest, RepaintingTheDirtyAreasEqualsAWholePaint)
{
    struct Change
    {
        const char* what;
        void (*apply)(FrameTestView&);
    };
    const std::vector<Change> changes{
        {"the disc moves", [](FrameTestView& v) { v.disc = v.disc.translated(13.6f, 5.2f); }},
        {"the disc goes, leaving the view transparent there", [](FrameTestView& v) { v.discShown = false; }},
        {"the disc turns half transparent",
         [](FrameTestView& v) { v.discColour = juce::Colour(0x40102030u); }},
    };
    juce::ScopedJuceInitialiser_GUI toolkit;
    for (const float scale : {1.0f, 1.5f, 2.0f, 0.7f})
        for (const Change& change : changes)
        {
            SCOPED_TRACE(std::string(change.what) + " at scale " + std::to_string(scale));
            FrameTestView view;
            SoftwareFrame frame;
            ASSERT_TRUE(PaintFrame(frame, view, scale));
            EXPECT_TRUE(SameFramePixels(frame.CopyImage(), PaintedWhole(view, scale)));
            EXPECT_FALSE(PaintFrame(frame, view, scale)) << "nothing became dirty";

            // What a repaint of the old and the new places reports.
            const juce::Rectangle<int> before = view.disc.getSmallestIntegerContainer();
            change.apply(view);
            frame.Invalidate(before);
            frame.Invalidate(view.disc.getSmallestIntegerContainer());
            ASSERT_TRUE(PaintFrame(frame, view, scale));
            EXPECT_TRUE(SameFramePixels(frame.CopyImage(), PaintedWhole(view, scale)));
        }
}

// A new size or scale paints the whole view again, whatever was invalidated;
// a cleared frame does too.
TEST(SoftwareFrameTest, ANewSizeScaleOrAClearedFramePaintsEverything)
{
    juce::ScopedJuceInitialiser_GUI toolkit;
    FrameTestView view;
    SoftwareFrame frame;
    ASSERT_TRUE(PaintFrame(frame, view, 1.0f));

    view.discColour = juce::Colours::red;
    EXPECT_TRUE(PaintFrame(frame, view, 2.0f));
    EXPECT_TRUE(SameFramePixels(frame.CopyImage(), PaintedWhole(view, 2.0f)));

    view.setSize(70, 50);
    view.discColour = juce::Colours::blue;
    EXPECT_TRUE(PaintFrame(frame, view, 2.0f));
    EXPECT_TRUE(SameFramePixels(frame.CopyImage(), PaintedWhole(view, 2.0f)));

    frame.Clear();
    EXPECT_FALSE(frame.CopyImage().isValid());
    view.discColour = juce::Colours::green;
    EXPECT_TRUE(PaintFrame(frame, view, 2.0f));
    EXPECT_TRUE(SameFramePixels(frame.CopyImage(), PaintedWhole(view, 2.0f)));

    // Nothing to paint into: the frame keeps what it had.
    EXPECT_FALSE(frame.Paint({0, 50}, 1.0f, [](juce::Graphics&) {}));
    EXPECT_FALSE(frame.Paint({70, 50}, 0.0f, [](juce::Graphics&) {}));
    EXPECT_TRUE(frame.CopyImage().isValid());
}

// A frame confined to areas paints only there, paints an area it was not
// confined to before whole though nothing there went dirty, and confined to
// nothing holds no image.
TEST(SoftwareFrameTest, AConfinedFramePaintsItsAreasAndANewAreaWhole)
{
    juce::ScopedJuceInitialiser_GUI toolkit;
    FrameTestView view;
    SoftwareFrame frame;
    const float scale = 2.0f;
    const juce::Image whole = PaintedWhole(view, scale);
    const juce::Point<int> inside{10, 10};
    const juce::Point<int> later{60, 60};

    juce::RectangleList<int> within(juce::Rectangle<int>(0, 0, 20, 20));
    ASSERT_TRUE(PaintFrame(frame, view, scale, &within));
    juce::Image image = frame.CopyImage();
    EXPECT_EQ(image.getPixelAt(inside.x, inside.y), whole.getPixelAt(inside.x, inside.y));
    EXPECT_EQ(image.getPixelAt(later.x, later.y).getAlpha(), 0) << "outside its areas";
    ASSERT_NE(whole.getPixelAt(later.x, later.y).getAlpha(), 0);

    within.add(juce::Rectangle<int>(25, 25, 10, 10));
    ASSERT_TRUE(PaintFrame(frame, view, scale, &within));
    image = frame.CopyImage();
    EXPECT_EQ(image.getPixelAt(later.x, later.y), whole.getPixelAt(later.x, later.y)) << "a new area";
    EXPECT_FALSE(PaintFrame(frame, view, scale, &within)) << "nothing became dirty";

    const juce::RectangleList<int> nothing;
    EXPECT_FALSE(PaintFrame(frame, view, scale, &nothing));
    EXPECT_FALSE(frame.CopyImage().isValid());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
