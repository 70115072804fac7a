/*
 * Turns the resolved text properties into placed glyphs and draws them. LayoutText applies the
 * letter case, then fills the arrangement for one of three layout modes; Paint and GetTextBounds
 * both go through it. Paint sets up rotation and mirroring first, because the minimum text height
 * depends on the scale of the graphics context, then draws the glow and the text over it.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "jucebrenviklib/src/toolkit/graphics/TextDrawable.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Fitted texts shrink in these steps down to this height.
constexpr float kFittedStep = 0.1f;
// Stops the shrinking even if the text still has too many lines.
constexpr float kFittedSmallest = 8.0f;
constexpr float kNoWidthLimit = 1.0e6f;

// Counts distinct glyph tops cut to whole numbers: tops of 10.2, 10.7 and 24.1 make two lines.
int CountLines(const juce::GlyphArrangement& glyphs)
{
    std::set<int> tops;
    for (const juce::PositionedGlyph& glyph : glyphs)
        tops.insert(static_cast<int>(glyph.getTop()));
    return static_cast<int>(tops.size());
}

// Cuts the lines that overflow the box's height and ends the last kept line
// with "...", where there is room for it.
void CutWithEllipsis(juce::GlyphArrangement& glyphs, const juce::Font& font, juce::Rectangle<float> box)
{
    const int count = glyphs.getNumGlyphs();
    if (count == 0)
        return;
    const juce::PositionedGlyph& first = glyphs.getGlyph(0);
    // Measured from the first glyph's top, not from the box, because this runs before the text is
    // moved to its vertical place.
    const float limit = first.getTop() + box.getHeight();
    int overflow = -1;
    for (int i = 0; i < count; ++i)
    {
        if (glyphs.getGlyph(i).getBottom() > limit)
        {
            overflow = i;
            break;
        }
    }
    // Nothing overflows (-1), or the very first glyph does (0) and there is no line to keep.
    if (overflow <= 0)
        return;

    const int ellipsisWidth = static_cast<int>(std::ceil(font.getStringWidthFloat("...")));
    // A kept glyph must end left of this. With the box ending at 100 and dots 11.2 wide, rounded
    // up to 12, the limit is 88.
    const float right = box.getRight() - static_cast<float>(ellipsisWidth);
    int keep = -1;
    if (glyphs.getGlyph(overflow - 1).getRight() < right)
        keep = overflow - 1;
    else
    {
        // Back to a word break that leaves room.
        for (int j = overflow - 1; j >= 0; --j)
        {
            if (glyphs.getGlyph(j).isWhitespace() && glyphs.getGlyph(j).getRight() < right)
            {
                keep = j - 1;
                break;
            }
        }
    }
    // Fewer than two glyphs would remain, so the text is left uncut.
    if (keep < 1)
        return;
    const float baseline = glyphs.getGlyph(keep).getBaselineY();
    const float end = glyphs.getGlyph(keep).getRight();
    glyphs.removeRangeOfGlyphs(keep + 1, -1);
    glyphs.addCurtailedLineOfText(font, "...", end, baseline, kNoWidthLimit, false);
}

} // namespace

// The arrangement must come in empty: glyphs are justified, moved and cleared as a whole. Pass the
// text as written, since its case is applied here.
void TextDrawable::LayoutText(juce::GlyphArrangement& glyphs, const std::string& text, bool allowEllipsis,
                              float minimumHeight) const
{
    juce::Font font = GetFont();
    const juce::Rectangle<float> box = GetBounds();
    const juce::Justification justification(GetJustification());
    const bool useEllipsis = GetEllipsize() && allowEllipsis;

    const std::string cased = ConvertCase(text, GetTextCase());
    const juce::String display = juce::String::fromUTF8(cased.data(), static_cast<int>(cased.size()));
    // A single line rises towards the minimum as far as its box holds it.
    if (font.getHeight() < minimumHeight && GetLayoutMode() == kSingleLine)
    {
        const float height = font.getHeight();
        font.setHeight(minimumHeight);
        const float width = font.getStringWidthFloat(display);
        // Shrinks the raised font to the box's width but never below its original height. With a
        // minimum of 7, a width of 140 and a box of 120, it becomes 6 high.
        if (width > box.getWidth() && width > 0.0f)
            font.setHeight(std::max(height, minimumHeight * box.getWidth() / width));
    }

    switch (GetLayoutMode())
    {
    case kSingleLine:
    {
        juce::Font lineFont = font;
        if (GetAutoReduceFontSize())
        {
            // Reduces before curtailing: 20 high and 150 wide in a box of 120 gives a height of
            // 16.
            const float width = font.getStringWidthFloat(display);
            if (width > box.getWidth())
                lineFont.setHeight(font.getHeight() * box.getWidth() / width);
        }
        glyphs.addCurtailedLineOfText(lineFont, display, 0.0f, 0.0f, box.getWidth(), useEllipsis);
        glyphs.justifyGlyphs(0, glyphs.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(),
                             box.getHeight(), justification);
        break;
    }
    case kMultiLine:
    {
        glyphs.addJustifiedText(font, display, box.getX(), 0.0f, box.getWidth(), justification, 0.0f);
        // Cut before measuring, so that removed lines don't affect the vertical placement.
        if (useEllipsis)
            CutWithEllipsis(glyphs, font, box);
        const juce::Rectangle<float> used = glyphs.getBoundingBox(0, -1, true);
        // Moves the text's top to the box's top, then adds the spare height for bottom or half of
        // it for centred. For a box at 10, 50 high, and text at -12, 30 high, dy is 22, or 32 when
        // centred.
        float dy = box.getY() - used.getY();
        if (justification.testFlags(juce::Justification::bottom))
            dy += box.getHeight() - used.getHeight();
        else if (justification.testFlags(juce::Justification::verticallyCentred))
            dy += (box.getHeight() - used.getHeight()) / 2.0f;
        if (dy != 0.0f)
            glyphs.moveRangeOfGlyphs(0, -1, 0.0f, dy);
        break;
    }
    case kFitted:
    {
        const int maxLines = GetFittedMaxLines();
        const float minScale = GetFittedMaxAmount();
        juce::Font fitting = font;
        const auto add = [&]
        {
            glyphs.addFittedText(fitting, display, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                                 justification, maxLines, minScale);
        };
        add();
        // addFittedText may still exceed the line limit, so the whole text is laid out again with
        // a slightly smaller font each time.
        while (CountLines(glyphs) > maxLines && fitting.getHeight() > kFittedSmallest)
        {
            glyphs.clear();
            fitting.setHeight(fitting.getHeight() - kFittedStep);
            add();
        }
        break;
    }
    default:
        break;
    }
}

// Passes no minimum height, so the raise that Paint may ask for isn't measured.
juce::Rectangle<float> TextDrawable::GetTextBounds(const std::string& text, bool allowEllipsis) const
{
    if (text.empty())
        return {};
    juce::GlyphArrangement glyphs;
    LayoutText(glyphs, text, allowEllipsis);
    return glyphs.getBoundingBox(0, -1, true);
}

bool TextDrawable::IsInvisible() const
{
    return GetText().empty() || GetFontSize() <= 0.0f || GetColour().getAlpha() == 0;
}

void TextDrawable::Paint(juce::Graphics& g)
{
    if (IsInvisible())
        return;
    const juce::Graphics::ScopedSaveState state(g);
    const juce::Colour colour = GetColour();
    const juce::Rectangle<float> box = GetBounds();

    const float rotation = GetRotation();
    if (rotation != 0.0f)
    {
        const juce::Point<float> pivot =
            GetRotationPivot() == Rotation::Left ? box.getTopLeft() : box.getCentre();
        // Added before the mirroring, so JUCE mirrors the glyphs first and then rotates the
        // result; the other order would reverse the visible angle.
        g.addTransform(juce::AffineTransform::rotation(rotation, pivot.x, pivot.y));
    }
    // Mirrored about the box's own vertical axis, so the text stays in it.
    if (GetFlipHorizontally())
        g.addTransform(
            juce::AffineTransform(-1.0f, 0.0f, 2.0f * box.getX() + box.getWidth(), 0.0f, 1.0f, 0.0f));

    // Drawn scaled down (the editor's smaller sizes), the smallest text is
    // kept at a readable height on screen.
    const float shown = g.getInternalContext().getPhysicalPixelScaleFactor();
    juce::GlyphArrangement glyphs;
    // At a scale of 0.5 the minimum becomes 14 units, which is 7 physical pixels. A scale of 0
    // asks for no minimum and avoids the division.
    LayoutText(glyphs, GetText(), true, shown > 0.0f ? kMinimumShownHeight / shown : 0.0f);

    if (GetGlow())
    {
        // A tenth of the text's alpha on the 0 to 255 scale: 200 gives 20. The uint8 cast below
        // selects the withAlpha overload for that scale.
        const auto alpha = static_cast<float>(std::nearbyint(colour.getAlpha() * 0.1));
        const juce::Colour glowColour = colour.withAlpha(static_cast<juce::uint8>(std::min(255.0f, alpha)));
        const int radius = static_cast<int>(box.getHeight()) / 2;
        juce::Path outlines;
        outlines.setUsingNonZeroWinding(true);
        glyphs.createPath(outlines);
        juce::DropShadow(glowColour, radius, {0, 0}).drawForPath(g, outlines);
    }
    g.setColour(colour);
    glyphs.draw(g);
}

} // namespace Brenvik::JuceBrenvikLib
