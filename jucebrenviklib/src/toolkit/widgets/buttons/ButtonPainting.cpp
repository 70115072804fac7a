// The button's painting: state image, hover tint, disabled look, icon glyph
// and its layout beside the label, and the switch knob.
#include <algorithm>
#include <cmath>

#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonIconGlowCache.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// State images a button scans for visible pixels: on, off, their hovers and
// the disabled one.
constexpr size_t kButtonVisiblePixelCacheSize = 8;

// Stops at the first pixel with an alpha above 0, so a filled picture costs little and a fully
// transparent one is read to its end. HasVisiblePixel remembers the answer for that reason.
bool ButtonImageHasVisiblePixel(const juce::Image& image)
{
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int x = 0; x < data.width; ++x)
        for (int y = 0; y < data.height; ++y)
            if (data.getPixelColour(x, y).getAlpha() > 0)
                return true;
    return false;
}

} // namespace

// ---- Layout ----

void Button::UpdateAfterChildrenLoading()
{
    const auto offAndOn = [](juce::Colour drawable, juce::Colour& off, juce::Colour& on)
    {
        // The off colour is taken over from the drawable in every case, the on colour only when
        // none was given. A button without active colours therefore looks the same in both states.
        off = drawable;
        if (!IsSet(on))
            on = drawable;
    };
    offAndOn(GetTextColour(), mTextColourOff, mTextColourOn);
    offAndOn(GetBackground().GetColour(), mBackgroundOff, mBackgroundOn);
    offAndOn(GetBorder().GetColour(), mBorderOff, mBorderOn);
    if (IsSet(mEnabledForeground))
        mEnabledForeground = GetForeground().GetColour();

    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // Without a width the icon keeps its pixel sizes.
    if (mIconEnabled && w > 0.0f)
    {
        // Turns the glyph size from pixels into a fraction of the width: 14 pixels on a button 100
        // wide become 0.14. A size of 0 or less falls back to the label's font height. The result
        // overwrites its input, so a second pass would divide it again.
        mSizeFactor = (mSizeFactor > 0.0f ? mSizeFactor : GetTextPart().GetFont().getHeight()) / w;
        if (!mAutoLayout && h > 0.0f)
        {
            const float x = mIconRect.getX() / w;
            const float y = mIconRect.getY() / h;
            // A width or height of 0 stands for the rest of the button: an x of 0.25 gives a width
            // of 0.75.
            const float iw = mIconRect.getWidth() == 0.0f ? 1.0f - x : mIconRect.getWidth() / w;
            const float ih = mIconRect.getHeight() == 0.0f ? 1.0f - y : mIconRect.getHeight() / h;
            mIconRect = {x, y, iw, ih};
        }
    }
    UpdateIconLayout();
}

void Button::UpdateChildrenBounds()
{
    // The base class goes first, because the icon layout reads the label's bounds and then
    // replaces them.
    SmartComponent::UpdateChildrenBounds();
    UpdateIconLayout();
}

// Places the glyph and the label for the present size. mIconRect holds fractions of the button,
// the label's box holds pixels, so values are multiplied or divided by w and h on the way between
// them. A zero width leaves the last layout as it was, since the divisions below need a width.
void Button::UpdateIconLayout()
{
    const int width = getWidth();
    if (!mIconEnabled || width == 0)
        return;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(getHeight());

    if (const float height = w * mSizeFactor; height != mIconFont.getHeight())
    {
        // The second comparison uses the clamped height, so a size outside the range does not set
        // the same font height again at each layout.
        const float clamped = std::clamp(height, 0.1f, 10000.0f);
        if (clamped != mIconFont.getHeight())
            mIconFont.setHeight(clamped);
    }
    // Margins arrive in pixels and become fractions at the first layout that has a width; the flag
    // keeps later layouts from dividing again. The value -1 means no margin was given and has to
    // survive the conversion.
    if (!mMarginsRelative)
    {
        if (mMarginBefore != -1.0f)
            mMarginBefore /= w;
        if (mMarginAfter != -1.0f)
            mMarginAfter /= w;
        mMarginsRelative = true;
    }
    if (!mAutoLayout)
        return;

    TextDrawable& label = GetTextPart();
    const juce::Rectangle<float> t = label.GetBounds();
    const float textMargin = mTextMarginAfter * GetScale();
    // Rounds the glyph's width up to whole pixels before dividing: 9.3 pixels count as 10, or 0.05
    // on a button 200 wide. It measures mIconFont, so the font height must be settled before this
    // is called.
    const auto glyphWidth = [&]
    { return static_cast<float>(static_cast<int>(std::ceil(mIconFont.getStringWidthFloat(mIconText)))) / w; };
    mIconRect = {0.0f, 0.0f, mIconRect.getWidth(), 1.0f};
    juce::Rectangle<float> labelBox = t;
    if (mIconText.empty())
    {
        mIconRect.setWidth(0.0f);
        // Without a glyph the label keeps its left edge and runs up to the text margin: x 4 and
        // margin 6 on a width of 100 leave 90 pixels.
        labelBox = {t.getX(), t.getY(), w - (t.getX() + textMargin), t.getHeight()};
    }
    else if (label.GetText().empty())
    {
        const float gw = glyphWidth();
        mIconRect.setWidth(gw);
        mIconRect.setX(mMarginBefore != -1.0f ? mMarginBefore : 0.5f - gw / 2.0f);
    }
    else if (mVerticalIcon)
    {
        const float gw = glyphWidth();
        // Glyph and label each get half the height, the first from 0.1 and the second from 0.45,
        // so their boxes overlap by 0.15 of the height.
        mIconRect = {0.5f - gw / 2.0f, mTextBeforeIcon ? 0.45f : 0.1f, gw, 0.5f};
        labelBox = {0.0f, (mTextBeforeIcon ? 0.1f : 0.45f) * h, w, 0.5f * h};
    }
    else
    {
        const float gw = glyphWidth();
        // The default gap is divided by the present width and so stays 8 pixels at any size, while
        // a given margin grows with the button.
        const float before = mMarginBefore == -1.0f ? 8.0f / w : mMarginBefore;
        const float after = mMarginAfter == -1.0f ? 8.0f / w : mMarginAfter;
        if (mTextBeforeIcon)
        {
            mIconRect.setX(1.0f - (after + gw));
            mIconRect.setWidth(gw);
            labelBox = {0.0f, t.getY(), (mIconRect.getX() - before) * w, t.getHeight()};
        }
        else
        {
            // The glyph is drawn right-aligned in its box, m from the edge.
            const float m = std::min(before, 0.5f - gw / 2.0f);
            // The box spans margin and glyph together. The cap on m stops a large margin at the
            // centre: with a glyph of 0.1 it is at most 0.45, which puts the glyph from 0.45 to
            // 0.55.
            mIconRect.setWidth(m + gw);
            const float labelX = (m + gw + after) * w;
            labelBox = {labelX, t.getY(), w - (labelX + textMargin), t.getHeight()};
        }
    }
    label.SetBounds(labelBox);
    // The hover and disabled drawables carry labels of their own; they get the same box, or the
    // text would jump when the state changes.
    for (ADrawable* state : {&GetHoverDrawable(), &GetDisableDrawable()})
        if (state->GetTextPart().GetBounds() != label.GetBounds())
            state->GetTextPart().SetBounds(labelBox);
}

// ---- Painting ----

void Button::DrawBackground(juce::Graphics& g)
{
    PaintButton(g, GetImageForState(mToggleState));
}

void Button::PaintDisabledOverlay(juce::Graphics& g)
{
    // A button with a state image has already had the disable colour laid over the picture's shape
    // in PaintButton; filling here too would apply it twice.
    if (GetImageForState(mToggleState).isValid())
        return;
    if (!isEnabled() && IsSet(mDisabledOverlayColour))
        FillShape(g, mDisabledOverlayColour);
}

bool Button::HasVisiblePixel(const juce::Image& image)
{
    // Images compare equal when they share the same pixel data, so this finds a picture without
    // reading it. Pixels changed in place after the first scan go unnoticed.
    for (const auto& [scanned, visible] : mVisiblePixelCache)
        if (scanned == image)
            return visible;
    const bool visible = ButtonImageHasVisiblePixel(image);
    // New entries go to the back, so the front one is the oldest scan and is dropped when the list
    // is full.
    if (mVisiblePixelCache.size() >= kButtonVisiblePixelCacheSize)
        mVisiblePixelCache.erase(mVisiblePixelCache.begin());
    // The entry holds the image, so that its pixels cannot be replaced by
    // another image's at the same address.
    mVisiblePixelCache.emplace_back(image, visible);
    return visible;
}

// Paints from back to front: the state image with its hover tint or disabled look, or else an SVG,
// then the component's own background, the glyph and finally the knob. Changing this order changes
// what covers what.
void Button::PaintButton(juce::Graphics& g, const juce::Image& image)
{
    const juce::Rectangle<float> area = getLocalBounds().toFloat();
    const bool enabled = isEnabled();
    if (image.isValid())
    {
        // Images are drawn with the context's current opacity, so it is reset here in case earlier
        // drawing left it lower.
        g.setOpacity(1.0f);
        g.drawImage(image, area, juce::RectanglePlacement::stretchToFit);
        if (IsHovered() && !isMouseButtonDown(false) && enabled)
        {
            const juce::Colour tint = GetHoverDrawable().GetBackground().GetColour();
            if (tint.getAlpha() > 0)
            {
                g.setColour(tint);
                // The last argument of drawImage makes the picture a mask filled with the current
                // colour. A fully transparent picture would mask everything away, hence the plain
                // rectangle for that case.
                if (HasVisiblePixel(image))
                    g.drawImage(image, area, juce::RectanglePlacement::stretchToFit, true);
                else
                    g.fillRect(area);
            }
        }
        if (!enabled && IsSet(mDisabledOverlayColour))
        {
            g.setColour(mDisabledOverlayColour);
            g.drawImage(image, area, juce::RectanglePlacement::stretchToFit);
            g.drawImage(image, area, juce::RectanglePlacement::stretchToFit, true);
        }
    }
    else
    {
        const bool hovered = IsHovered();
        // Being disabled outranks hover and toggle state, so a disabled button uses one picture
        // whether it is on or off.
        const char* key = !enabled       ? "img-disable"
                          : mToggleState ? (hovered ? "img-hover-on" : "img-on")
                                         : (hovered ? "img-hover-off" : "img-off");
        const std::string path = GetImagePath(key);
        // The length check comes first, because the subtraction would wrap around for a path
        // shorter than the suffix. The suffix must be in lower case.
        juce::Drawable* svg = path.size() >= 4 && path.compare(path.size() - 4, 4, ".svg") == 0
                                  ? GetSvgDrawable(path)
                                  : nullptr;
        if (svg != nullptr)
        {
            // Black in the picture takes the label's colour.
            const juce::Colour text = GetTextPart().GetColour();
            g.setColour(text);
            svg->replaceColour(juce::Colours::black, text);
            svg->drawWithin(g, area, juce::RectanglePlacement::centred, 1.0f);
            svg->replaceColour(text, juce::Colours::black);
        }
    }
    // The component's own drawing, its fill included, lies over the image.
    SmartComponent::DrawBackground(g);
    if (mIconEnabled && !mIconText.empty())
        PaintIcon(g);
    if (mSwitch.enabled)
        PaintSwitch(g);
}

void Button::PaintIcon(juce::Graphics& g)
{
    // The rotation added below must end with the glyph, or the switch knob painted afterwards
    // would turn with it.
    juce::Graphics::ScopedSaveState state(g);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Colour label = GetTextPart().GetColour();
    juce::Colour colour = label;
    if (!isEnabled())
    {
        const juce::Colour disabled = GetDisableDrawable().GetTextPart().GetColour();
        colour = (IsSet(disabled) ? disabled : label).overlaidWith(mDisabledOverlayColour);
    }
    else if (IsSet(mHoverTextColour) && IsHovered() && (!mTextColoursManaged || !mToggleState))
    {
        // When the button manages its text colours, hover recolours the glyph only in the off
        // state; the on state keeps the label's colour.
        colour = mHoverTextColour;
    }
    // In a row the box includes the margin before the glyph, so right alignment keeps that margin
    // free. Otherwise the glyph is centred in its box.
    const juce::Justification justification =
        mAutoLayout && !mVerticalIcon ? juce::Justification::centredRight : juce::Justification::centred;
    const juce::Rectangle<float> box(mIconRect.getX() * w, mIconRect.getY() * h, mIconRect.getWidth() * w,
                                     mIconRect.getHeight() * h);
    if (mIconRotation > 0.0f)
        g.addTransform(juce::AffineTransform::rotation(mIconRotation, box.getCentreX(), box.getCentreY()));
    if (GetTextPart().GetGlow())
    {
        // The cached picture holds the glyph as well as its glow, so the plain text drawing is
        // skipped.
        PaintIconGlow(g, box, justification, colour);
        return;
    }
    g.setColour(colour);
    g.setFont(mIconFont);
    g.drawText(juce::String::fromUTF8(mIconText.c_str()),
               juce::Rectangle<int>(static_cast<int>(box.getX()), static_cast<int>(box.getY()),
                                    static_cast<int>(box.getWidth()), static_cast<int>(box.getHeight())),
               justification, false);
}

void Button::PaintIconGlow(juce::Graphics& g, juce::Rectangle<float> box, juce::Justification justification,
                           juce::Colour colour)
{
    // Gathers what the picture depends on, with an empty image that Matches ignores. The rotation
    // is left out because it sits in the context's transform and turns the finished picture, so
    // turning the icon needs no new strokes.
    IconGlowCache wanted{mIconText, mIconFont, colour, box, justification.getFlags(), getLocalBounds(), {}};
    if (mGlowCache == nullptr || !mGlowCache->Matches(wanted) || !mGlowCache->image.isValid())
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(mIconFont, juce::String::fromUTF8(mIconText.c_str()), 0.0f, 0.0f);
        // The glyphs are moved to their place in the button's own coordinates, which lets the
        // finished image be drawn at 0, 0.
        glyphs.justifyGlyphs(0, glyphs.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(),
                             box.getHeight(), justification);
        juce::Path outline;
        glyphs.createPath(outline);

        wanted.image =
            juce::Image(juce::Image::ARGB, std::max(1, getWidth()), std::max(1, getHeight()), true);
        juce::Graphics glow(wanted.image);
        const float height = static_cast<float>(getHeight());
        // Strokes from the widest to the narrowest accumulate to a Gaussian
        // falloff around the glyph.
        double covered = 0.0;
        for (int i = static_cast<int>(height / 2.0f); i >= 0; --i)
        {
            const double x = 4.0 * i / height;
            const double gauss = std::exp(-x * x);
            // Chooses the opacity that lifts the coverage reached so far to the Gaussian value:
            // from 0.2 to 0.6 it is 0.4 / 0.8 = 0.5. The last round has gauss = 1 and so a step of
            // 1; full coverage gives 0 instead of a division by zero.
            const double step = covered < 1.0 ? (gauss - covered) / (1.0 - covered) : 0.0;
            // Scaled to 18 out of 255, so a single stroke stays faint: a step of 0.5 gives an
            // alpha of 9.
            const auto alpha = static_cast<int>(std::min(255.0, std::nearbyint(18.0 * step)));
            glow.setColour(colour.withAlpha(static_cast<juce::uint8>(std::max(0, alpha))));
            glow.strokePath(outline,
                            juce::PathStrokeType(static_cast<float>(i + 1), juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
            covered += step * (1.0 - covered);
        }
        glow.setColour(colour);
        glow.fillPath(outline);
        mGlowCache = std::make_unique<IconGlowCache>(std::move(wanted));
    }
    g.drawImageAt(mGlowCache->image, 0, 0);
}

juce::Point<float> Button::GetSwitchKnobOrigin(bool on) const
{
    const float scale = GetScale();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float sw = mSwitch.width * scale;
    const float sh = mSwitch.height * scale;
    // The smaller of the two free halves serves as the gap in both directions, so the knob stays
    // as far from the side as from the top. A 20 pixel knob in 60 by 30 gets min(20, 5) = 5.
    const float m = std::min((w - sw) / 2.0f, (h - sh) / 2.0f);
    switch (on ? mSwitch.positionOn : mSwitch.positionOff)
    {
    case kTop:
    case kLeft:
        return {m, m};
    case kBottom:
        return {m, h - sh - m};
    case kRight:
        return {w - sw - m, m};
    default:
        // Combined sides name no place.
        return {0.0f, 0.0f};
    }
}

void Button::PaintSwitch(juce::Graphics& g)
{
    const float scale = GetScale();
    const juce::Point<float> origin = GetSwitchKnobOrigin(mToggleState);
    const juce::Rectangle<float> knob(origin.x, origin.y, mSwitch.width * scale, mSwitch.height * scale);
    std::optional<juce::DropShadow> shadow;
    // The radius is kept at 1 or more, since a small one times a small scale would truncate to 0,
    // which a DropShadow does not accept.
    if (mSwitch.shadowRadius > 0.0f)
        shadow = juce::DropShadow(
            mSwitch.shadowColour, std::max(1, static_cast<int>(mSwitch.shadowRadius * scale)),
            {static_cast<int>(mSwitch.shadowX * scale), static_cast<int>(mSwitch.shadowY * scale)});
    const float borderWidth = mSwitch.borderThickness * scale;
    const juce::Colour fill =
        mSwitch.inactiveColourSet && !mToggleState ? mSwitch.inactiveColour : mSwitch.colour;
    const Sides corners = GetCorners();
    if (corners == 0)
    {
        if (shadow)
            shadow->drawForRectangle(g, knob.toNearestInt());
        g.setColour(fill);
        g.fillRect(knob);
        if (borderWidth > 0.0f)
        {
            g.setColour(mSwitch.borderColour);
            g.drawRect(knob, borderWidth);
        }
        return;
    }
    const float cs = GetCornerSize();
    juce::Path path;
    // Each mask joins the bits of the two sides that meet in a corner, so one side is enough to
    // round it: 1 alone rounds both top corners, 4 alone both left ones.
    path.addRoundedRectangle(knob.getX(), knob.getY(), knob.getWidth(), knob.getHeight(), cs, cs,
                             (corners & 5) != 0, (corners & 9) != 0, (corners & 6) != 0, (corners & 10) != 0);
    if (shadow)
    {
        // A square knob whose corner size reaches half its side is a circle, and its shadow is
        // cast from an ellipse instead of the rounded path.
        if (knob.getWidth() == knob.getHeight() && 2.0f * cs >= knob.getWidth())
        {
            juce::Path circle;
            circle.addEllipse(knob);
            shadow->drawForPath(g, circle);
        }
        else
        {
            shadow->drawForPath(g, path);
        }
    }
    g.setColour(fill);
    g.fillPath(path);
    if (borderWidth > 0.0f)
    {
        juce::Path outline;
        outline.addRoundedRectangle(knob, cs);
        g.setColour(mSwitch.borderColour);
        g.strokePath(outline, juce::PathStrokeType(borderWidth));
    }
}

} // namespace Brenvik::JuceBrenvikLib
