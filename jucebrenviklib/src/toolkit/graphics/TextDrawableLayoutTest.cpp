/*
 * Checks how TextDrawable lays out and paints text, both through the glyph positions it hands back
 * and through the pixels it leaves in an image. The tests share one fixture, whose drawable starts
 * white in a 100 by 40 box, and each changes only the settings it is about. Layout tests run a
 * string through LayoutText and reduce the glyphs to their characters, their line count or their
 * bounding box. Painting tests render into an image and measure the box of clearly painted pixels.
 * Settings add up within a test, so the order of the setter calls matters there.
 */
#include "TextDrawable.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using namespace testing;

const char* const kSentence = "The quick brown fox jumps over the lazy dog again and again";

// GoogleTest builds a new fixture for each test, so settings made on `text` never carry over from
// one test to the next.
class TextDrawableLayoutTest : public ::testing::Test
{
protected:
    TextDrawableLayoutTest()
    {
        // A colour has to be set: a drawable without one is transparent and counts as invisible,
        // so nothing would be painted.
        text.SetColour(juce::Colours::white);
        text.SetReferenceBounds({0, 0, 100, 40});
    }

    // Lays out the given string with the current settings of `text`, whatever SetText was given.
    // The minimum height that LayoutText also takes is left at its default.
    juce::GlyphArrangement Layout(const std::string& content, bool allowEllipsis = true) const
    {
        juce::GlyphArrangement glyphs;
        text.LayoutText(glyphs, content, allowEllipsis);
        return glyphs;
    }

    // Joins the characters of the glyphs in layout order as UTF-8. Cut characters are missing from
    // it and an added ellipsis shows up as three dots, so it tells what a reader would see.
    static std::string Shown(const juce::GlyphArrangement& glyphs)
    {
        std::string shown;
        for (const juce::PositionedGlyph& glyph : glyphs)
            shown += juce::String::charToString(glyph.getCharacter()).toStdString();
        return shown;
    }

    // Counts the distinct glyph tops, cut to whole pixels, so that glyphs of one line count once.
    // It relies on one font height throughout the text.
    static int Lines(const juce::GlyphArrangement& glyphs)
    {
        std::set<int> tops;
        for (const juce::PositionedGlyph& glyph : glyphs)
            tops.insert(static_cast<int>(glyph.getTop()));
        return static_cast<int>(tops.size());
    }

    // The box of the pixels painted with some opacity; empty when none.
    static juce::Rectangle<int> PaintedArea(const juce::Image& image)
    {
        // Starts empty, and the first pixel found replaces it instead of being joined to it, so
        // the origin is not drawn into the result.
        juce::Rectangle<int> area;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() > 100)
                    area = area.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                          : area.getUnion(juce::Rectangle<int>(x, y, 1, 1));
        return area;
    }

    juce::Image Paint(int width, int height)
    {
        return Render(width, height, [&](juce::Graphics& g) { text.Paint(g); });
    }

    // Declared before `text` so that JUCE is up before the drawable is built and shuts down only
    // after it is gone.
    juce::ScopedJuceInitialiser_GUI toolkit;
    TextDrawable text;
};

TEST_F(TextDrawableLayoutTest, NothingToShow)
{
    TextDrawable blank;
    blank.SetReferenceBounds({0, 0, 100, 40});
    blank.SetText("label");
    // Transparent black by default.
    EXPECT_TRUE(blank.IsInvisible());
    // Painting is checked besides IsInvisible, since Paint has to leave the image clear by itself
    // when called anyway.
    EXPECT_TRUE(PaintedArea(Render(100, 40, [&](juce::Graphics& g) { blank.Paint(g); })).isEmpty());

    text.SetFittedMaxLines(2);
    text.SetLayoutMode(TextDrawable::kMultiLine);
    EXPECT_EQ(text.GetTextBounds("", true), juce::Rectangle<float>());
    // The fixture's colour is white and a text follows, so the size of zero alone makes the
    // drawable invisible.
    text.SetFontSize(0.0f);
    text.SetText("label");
    EXPECT_TRUE(text.IsInvisible());
    // An unknown layout lays out nothing.
    text.SetFontSize(14.0f);
    // The font size was put back to 14 first, so the missing glyphs come from the layout mode and
    // not from the size.
    text.SetLayoutMode(7);
    EXPECT_EQ(Layout("label").getNumGlyphs(), 0);
}

TEST_F(TextDrawableLayoutTest, SingleLineShrinksToTheBoxWidthWhenAsked)
{
    const std::string content = "Resonance";
    // The width at the default height of 14 pixels. Half of it makes a box that is surely too
    // narrow, whatever font the machine provides.
    const float natural = text.GetFont().getStringWidthFloat(content);
    text.SetReferenceBounds({0, 0, natural / 2.0f, 40});

    // Cut without shrinking.
    EXPECT_NEAR(text.GetTextBounds(content, true).getHeight(), 14.0f, 0.01f);
    // Comparing byte counts is enough here because the content is plain ASCII, one byte for each
    // glyph.
    EXPECT_LT(Shown(Layout(content)).size(), content.size());

    // A parent's switch applies too.
    TextDrawable base;
    base.SetAutoReduceFontSize(true);
    text.SetParent(&base);
    const juce::GlyphArrangement reduced = Layout(content);
    EXPECT_EQ(Shown(reduced), content);
    // The box has half the natural width, so the font goes to half its height: 14 * 0.5 = 7.
    EXPECT_NEAR(reduced.getBoundingBox(0, -1, true).getHeight(), 7.0f, 0.01f);

    // An ellipsis only where both the drawable and the caller allow it.
    base.SetAutoReduceFontSize(false);
    // The parent's shrinking is off again by now; otherwise the whole word would fit and there
    // would be nothing to shorten.
    text.SetEllipsize(true);
    EXPECT_NE(Shown(Layout(content, true)).find("..."), std::string::npos);
    EXPECT_EQ(Shown(Layout(content, false)).find("..."), std::string::npos);
}

// Drawn at half size, an 8-pixel label shows at the readable minimum: its
// line rises to 14 layout pixels where the box holds it, and only as far as
// the box holds it where it does not.
TEST_F(TextDrawableLayoutTest, SmallTextScaledDownKeepsTheShownMinimum)
{
    const std::string content = "Resonance";
    text.SetFontSize(8.0f);
    text.SetText(content);
    // The shown minimum divided by the drawing scale gives the height needed in layout pixels: 7 /
    // 0.5 = 14.
    const float floor = TextDrawable::kMinimumShownHeight / 0.5f;
    juce::GlyphArrangement roomy;
    text.LayoutText(roomy, content, false, floor);
    EXPECT_NEAR(roomy.getBoundingBox(0, -1, true).getHeight(), floor, 0.01f);

    const float natural = text.GetFont().getStringWidthFloat(content);
    // Width grows in step with font height, so a box 1.25 times the natural width holds the text
    // at up to 8 * 1.25 = 10 pixels, short of the 14 asked for. The text must stay whole at that
    // height.
    text.SetReferenceBounds({0, 0, natural * 1.25f, 40});
    juce::GlyphArrangement tight;
    text.LayoutText(tight, content, false, floor);
    EXPECT_NEAR(tight.getBoundingBox(0, -1, true).getHeight(), 8.0f * 1.25f, 0.05f);
    EXPECT_EQ(Shown(tight), content);

    // The painting asks for it through the graphics' scale.
    juce::Image half(juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g(half);
        g.addTransform(juce::AffineTransform::scale(0.5f));
        // Drawn at half scale, a box of 200 by 80 covers the 100 by 40 image exactly.
        text.SetReferenceBounds({0, 0, 200, 80});
        text.Paint(g);
    }
    // Without the minimum the whole line would be 8 * 0.5 = 4 pixels high, so five painted rows
    // show that it was raised.
    EXPECT_GE(PaintedArea(half).getHeight(), 5);
}

TEST_F(TextDrawableLayoutTest, MultiLinePlacementAndEllipsis)
{
    text.SetLayoutMode(TextDrawable::kMultiLine);
    text.SetReferenceBounds({0, 0, 100, 200});
    const struct
    {
        const char* justify;
        // Only 0 is a real position. The values -1 and -2 are markers that pick the check of the
        // bottom edge or of the centre below.
        float expectedTop;
    } placements[] = {{"t", 0.0f}, {"b", -1.0f}, {"c", -2.0f}};
    for (const auto& p : placements)
    {
        text.SetJustification(TextDrawable::GetJustificationFromAttribute(p.justify, "t"));
        const juce::Rectangle<float> used = text.GetTextBounds(kSentence, true);
        // Several lines are needed to show that the block is placed as a whole and not line by
        // line.
        EXPECT_GT(Lines(Layout(kSentence)), 2) << p.justify;
        if (p.expectedTop == 0.0f)
            EXPECT_NEAR(used.getY(), 0.0f, 0.01f) << p.justify;
        else if (p.expectedTop == -1.0f)
            EXPECT_NEAR(used.getBottom(), 200.0f, 0.01f) << p.justify;
        else
            EXPECT_NEAR(used.getCentreY(), 100.0f, 0.01f) << p.justify;
    }

    // Two lines' height: the second line ends in an ellipsis.
    text.SetJustification(TextDrawable::GetJustificationFromAttribute("tl", "t"));
    text.SetEllipsize(true);
    // With the 14 pixel font this is 29 pixels: two lines take 28, and a third would need 42.
    text.SetReferenceBounds({0, 0, 100, 2.0f * text.GetFont().getHeight() + 1.0f});
    const juce::GlyphArrangement cut = Layout(kSentence);
    EXPECT_EQ(Lines(cut), 2);
    const std::string shown = Shown(cut);
    // Stops the test on a shorter text, where size() - 3 would wrap around and substr would throw.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // The toolkit lets a line's trailing blank reach past the box.
    EXPECT_LT(cut.getBoundingBox(0, -1, false).getRight(), 100.0f);

    // A box lower than one line: the first glyph overflows, nothing is cut.
    text.SetReferenceBounds({0, 0, 100, 5});
    EXPECT_EQ(Shown(Layout(kSentence)).find("..."), std::string::npos);
    // One word per line and no room beside it: nothing is cut either.
    text.SetReferenceBounds({0, 0, 30, 20});
    // At 20 pixels the box has height for one line of 14 only, so the second word has no line to
    // go to.
    EXPECT_EQ(Shown(Layout("Mmmmmmmm Mmmmmmmm")).find("..."), std::string::npos);
}

TEST_F(TextDrawableLayoutTest, FittedTextKeepsToItsLines)
{
    text.SetLayoutMode(TextDrawable::kFitted);
    text.SetReferenceBounds({0, 0, 120, 200});
    text.SetFontSize(20.0f);
    // Unbounded: as many lines as the toolkit likes, at the full size.
    const juce::GlyphArrangement free = Layout(kSentence);
    // The toolkit drops the blanks where lines break.
    std::string words = kSentence;
    // Blanks are taken out of both strings, so the comparison holds wherever the lines break and
    // still notices any lost letter.
    words.erase(std::remove(words.begin(), words.end(), ' '), words.end());
    std::string shown = Shown(free);
    shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
    EXPECT_EQ(shown, words);
    EXPECT_GT(Lines(free), 2);
    // The box of the first glyph alone has the height of the font, which shows that nothing was
    // shrunk.
    EXPECT_NEAR(free.getBoundingBox(0, 1, false).getHeight(), 20.0f, 0.01f);

    text.SetFittedMaxLines(2);
    const juce::GlyphArrangement two = Layout(kSentence);
    // The limit is an upper bound, so fewer lines would be right too; with a limit of one the
    // count is exact.
    EXPECT_LE(Lines(two), 2);
    text.SetFittedMaxLines(1);
    EXPECT_EQ(Lines(Layout(kSentence)), 1);
}

TEST_F(TextDrawableLayoutTest, RotationTurnsAboutTheCentreOrTheCorner)
{
    text.SetText("ROTATE ME");
    text.SetFontSize(18.0f);
    text.SetReferenceBounds({0, 0, 200, 200});
    // The box spans x 50 to 150 and y 50 to 70, so its centre is (100, 60) and its top left corner
    // (50, 50). Both turns below are measured against these points.
    text.SetBounds({50, 50, 100, 20});
    const juce::Rectangle<int> flat = PaintedArea(Paint(200, 200));
    EXPECT_GT(flat.getWidth(), flat.getHeight());

    // A quarter turn about the centre puts the box at x 90 to 110 and y 10 to 110. The centre
    // stays at (100, 60), and the tolerances allow for the letters not filling the line evenly.
    text.SetRotation(juce::MathConstants<float>::halfPi);
    const juce::Image centred = Paint(200, 200);
    SaveSnapshot(centred, "text_rotated_centre");
    const juce::Rectangle<int> aroundCentre = PaintedArea(centred);
    EXPECT_GT(aroundCentre.getHeight(), aroundCentre.getWidth());
    EXPECT_NEAR(aroundCentre.getCentreY(), 60, 3);
    EXPECT_NEAR(aroundCentre.getCentreX(), 100, 4);

    // Turned clockwise about (50, 50), the box covers x 30 to 50 and y 50 to 150. Hence the limits
    // 29 and 51, with a pixel to spare on each side, and the centre at y 100.
    text.SetRotationPivot(TextDrawable::Rotation::Left);
    const juce::Rectangle<int> aroundCorner = PaintedArea(Paint(200, 200));
    EXPECT_GT(aroundCorner.getHeight(), aroundCorner.getWidth());
    EXPECT_LE(aroundCorner.getRight(), 51);
    EXPECT_GE(aroundCorner.getX(), 29);
    EXPECT_NEAR(aroundCorner.getCentreY(), 100, 4);
}

TEST_F(TextDrawableLayoutTest, MirroredTextIsThePlainTextFlipped)
{
    text.SetText("Flip 12");
    text.SetFontSize(20.0f);
    // Left-justified text sits off the box's centre, so a flip moves it visibly; centred text
    // would cover nearly the same area either way.
    text.SetJustification(TextDrawable::GetJustificationFromAttribute("l", "t"));
    text.SetBounds({10, 0, 80, 40});
    const juce::Image plain = Paint(100, 40);
    text.SetFlipHorizontally(true);
    const juce::Image flipped = Paint(100, 40);
    SaveSnapshot(plain, "text_plain");
    SaveSnapshot(flipped, "text_flipped");

    // Mirrored about the box's centre line (x 50). Glyph edges are
    // smoothed differently when mirrored, so only strong differences count.
    const juce::Rectangle<int> plainArea = PaintedArea(plain);
    const juce::Rectangle<int> flippedArea = PaintedArea(flipped);
    ASSERT_FALSE(plainArea.isEmpty());
    // An edge at x lands at 100 - x, so the right edge of the plain text becomes the left edge of
    // the flipped one.
    EXPECT_NEAR(flippedArea.getX(), 100 - plainArea.getRight(), 1);
    EXPECT_NEAR(flippedArea.getRight(), 100 - plainArea.getX(), 1);
    EXPECT_EQ(flippedArea.getY(), plainArea.getY());
    int painted = 0;
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const int a = plain.getPixelAt(x, y).getAlpha();
            painted += a > 100;
            // Pixel x covers x to x + 1, so its mirror is pixel 99 - x: column 10 is compared with
            // column 89.
            differing += std::abs(a - flipped.getPixelAt(99 - x, y).getAlpha()) > 128;
        }
    // The limit is a whole number and the comparison strict, so an image with fewer than ten
    // painted pixels fails as well.
    EXPECT_LT(differing, painted / 10);
}

TEST_F(TextDrawableLayoutTest, GlowIsAFaintHaloOfTheTextColour)
{
    text.SetText("GLOW");
    text.SetFontSize(20.0f);
    text.SetReferenceBounds({0, 0, 100, 31});
    // Has to be painted before the glow is switched on, as it serves as the mask that tells halo
    // from text.
    const juce::Image plain = Paint(100, 31);
    text.SetGlow(true);
    const juce::Image glowing = Paint(100, 31);
    SaveSnapshot(glowing, "text_glow");

    // The halo shows where the plain text leaves the image empty, never
    // stronger than a tenth of the text's opacity.
    int halo = 0;
    int strongest = 0;
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 100; ++x)
            if (plain.getPixelAt(x, y).getAlpha() == 0 && glowing.getPixelAt(x, y).getAlpha() > 0)
            {
                ++halo;
                strongest = std::max(strongest, static_cast<int>(glowing.getPixelAt(x, y).getAlpha()));
            }
    EXPECT_GT(halo, 50);
    // A tenth of full opacity is 255 / 10 = 25.5, rounded up to 26.
    EXPECT_LE(strongest, 26);
}

TEST_F(TextDrawableLayoutTest, Snapshot)
{
    // A label as views draw it, for a person to look at.
    text.SetText("Filter cutoff frequency, resonance and drive of the voice");
    text.SetLayoutMode(TextDrawable::kMultiLine);
    text.SetEllipsize(true);
    text.SetFontSize(13.0f);
    text.SetJustification(TextDrawable::GetJustificationFromAttribute("l", "t"));
    // The height takes two lines of 13 pixels (26) but not a third (39), the case where the
    // ellipsis comes in.
    text.SetReferenceBounds({0, 0, 120, 34});
    const juce::Image image = Render(120, 34,
                                     [&](juce::Graphics& g)
                                     {
                                         g.fillAll(juce::Colour(0xFF27272Du));
                                         text.Paint(g);
                                     });
    SaveSnapshot(image, "text_multiline_ellipsis");
    EXPECT_FALSE(PaintedArea(image).isEmpty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
