/*
 * Paints the selector in two coordinate systems, starting from DrawBackground. The keys are drawn
 * first in a space shifted down below the fade strip, black ones before white ones, and each
 * painted area leaves the clip. Restoring the graphics state then drops both the shift and those
 * exclusions, so the fade wedges and the root marker can be laid over the keys in the widget's own
 * coordinates. The zone, fade and root notes are only read here, and key positions come from
 * GetKeyRect, whose rectangles start at y = 0 whether or not there is a strip.
 */
#include <algorithm>
#include <cmath>

#include "jucebrenviklib/src/toolkit/widgets/keyboards/KeyboardSelector.h"

// The selector paints each area once: what is painted is excluded from the
// clip, so black keys (painted first) are never covered by the white keys
// whose rectangles run under them, and translucent colours stay exact.
namespace Brenvik::JuceBrenvikLib
{

namespace
{

void KeyboardSelectorFillAndExclude(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    g.setColour(colour);
    g.fillRect(area);
    g.excludeClipRegion(area);
}

} // namespace

// The early return leaves just the base background. With first key 36 and 25 keys it needs a last
// note of 61 or more, so a zone of 36 to 60 is still painted.
void KeyboardSelector::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    // A zone over the whole keyboard selects nothing worth showing.
    if (mAttributes.dontDisplayIfAllRangeAvailable && mFirstNote <= mAttributes.firstKey &&
        mLastNote >= mAttributes.firstKey + mAttributes.nbKeys)
        return;

    g.saveState();
    g.addTransform(
        juce::AffineTransform::translation(0.0f, static_cast<float>(getHeight()) * mFadeStripRatio));
    // A contour is one pixel larger than its key, so its top row falls at y = -1. Without this
    // exclusion that row would be painted inside the fade strip.
    g.excludeClipRegion({0, -2, getWidth(), 2});
    DrawBlackKeys(g);
    DrawWhiteKeys(g);
    g.restoreState();

    DrawFading(g);
    DrawRootMarker(g);
}

void KeyboardSelector::DrawBlackKeys(juce::Graphics& g)
{
    // An empty zone is stored with its ends crossed, for example 127 and 0. Without this test keys
    // 126 and 1, both black, would match the neighbour checks below and get contours.
    const bool emptyZone = mLastNote < mFirstNote;
    for (int32_t note = NextBlackNote(mAttributes.firstKey); note <= LastKey(); note = NextBlackNote(note))
    {
        const bool active = !emptyZone && IsActive(note);
        // The keys at the zone's ends get a contour on their outer side.
        if (!emptyZone && mAttributes.blackActiveContour)
        {
            // Contours come before the key and leave the clip as they are painted, so the first
            // colour to reach a pixel is the one that stays.
            if (note == mFirstNote - 1)
                DrawBlackContour(g, note, mAttributes.whiteInactive, ContourSide::Previous);
            if (note == mFirstNote)
                DrawBlackContour(g, note, mAttributes.whiteActive, ContourSide::Next);
            if (note == mLastNote)
                DrawBlackContour(g, note, mAttributes.whiteActive, ContourSide::Previous);
            if (note == mLastNote + 1)
                DrawBlackContour(g, note, mAttributes.whiteInactive, ContourSide::Next);
        }
        DrawBlackKey(g, note, active);
    }
}

void KeyboardSelector::DrawBlackKey(juce::Graphics& g, int32_t note, bool active)
{
    const KeyboardSelectorAttributes& a = mAttributes;
    const juce::Rectangle<int> key = GetKeyRect(note);
    const bool pressed = IsNotePressed(note);
    const juce::Colour colour = pressed ? (active ? a.blackPressedActive : a.blackPressedInactive)
                                        : (active ? a.blackActive : a.blackInactive);
    if (a.fillBlackNotes)
    {
        g.setColour(colour);
        g.fillRect(key);
    }
    else
    {
        // The frame shows only whether the key is in the zone; a pressed key changes the inner
        // fill alone.
        g.setColour(active ? a.blackActive : a.blackInactive);
        g.drawRect(key.toFloat(), 1.0f);
        const int reduc = a.blackHReduc;
        g.setColour(pressed ? colour : (active ? a.whiteActive : a.whiteInactive));
        // The fill stays one pixel inside the frame at the sides and blackHReduc rows inside at
        // top and bottom. A reduction of more than half the key height gives an empty fill, not a
        // negative one.
        g.fillRect(key.getX() + 1, key.getY() + reduc, std::max(key.getWidth() - 2, 0),
                   std::max(key.getHeight() - 2 * reduc, 0));
    }
    // The whole key leaves the clip, including rows that were not filled, so no white key shows
    // through. The extra row below also stays free of white key paint.
    g.excludeClipRegion({key.getX(), key.getY() - 1, key.getWidth(), key.getHeight() + 2});
}

// The contour is the one-pixel ring around the key, less the part lying over one neighbour. The
// side names the neighbour that is left out: Next keeps the contour over the lower key, Previous
// over the higher one.
void KeyboardSelector::DrawBlackContour(juce::Graphics& g, int32_t note, juce::Colour colour,
                                        ContourSide side)
{
    const juce::Rectangle<int> key = GetKeyRect(note);
    juce::RectangleList<int> region(key.expanded(1));
    region.subtract(key);
    if (side == ContourSide::Next && note != LastKey())
        region.subtract(GetKeyRect(note + 1).translated(1, 0));
    if (side == ContourSide::Previous && note > mAttributes.firstKey)
        region.subtract(GetKeyRect(note - 1));
    for (const juce::Rectangle<int>& part : region)
        KeyboardSelectorFillAndExclude(g, part, colour);
}

void KeyboardSelector::DrawWhiteKeys(juce::Graphics& g)
{
    const KeyboardSelectorAttributes& a = mAttributes;
    const int width = getWidth();
    const int keyHeight =
        static_cast<int>(std::trunc(getHeight() * (1.0 - static_cast<double>(mFadeStripRatio))));

    // The zone outline runs over the white keys the zone covers.
    const int32_t start = IsWhiteNote(mFirstNote) ? mFirstNote : mFirstNote + 1;
    const int32_t end = IsWhiteNote(mLastNote) ? mLastNote : mLastNote - 1;
    // A zone of a single black key has no white key to outline: 61 to 61 gives start 62 and end
    // 60.
    bool outline = end >= start;
    double from = 0.0;
    double to = 0.0;
    if (a.constantSpacedNotes)
    {
        const double column = static_cast<double>(width) / a.nbKeys;
        const int32_t s = start - a.firstKey;
        const int32_t e = end - a.firstKey;
        from = s * column;
        to = s * column + (e - s + 1) * column;
    }
    else
    {
        // The index below counts up from the first key and cannot go negative, so a zone with an
        // end below that key gets no outline in this layout.
        outline = outline && mFirstNote >= a.firstKey && mLastNote >= a.firstKey;
        const auto whiteIndex = [&](int32_t note)
        {
            int32_t index = 0;
            for (int32_t n = a.firstKey; n < note; n = NextWhiteNote(n))
                ++index;
            return index;
        };
        // With 15 white keys from 48 on 150 pixels, c is 10. A zone of 52 to 64 has indexes 2 and
        // 9, so the outline runs from 20 to 100.
        const double c = static_cast<double>(width) / mWhiteKeyCount;
        const int32_t i = whiteIndex(start);
        const int32_t j = whiteIndex(end);
        from = i * c;
        to = i * c + (j - i + 1) * c;
    }
    if (outline)
    {
        const int left = static_cast<int>(std::floor(from));
        const int right = static_cast<int>(std::ceil(to));
        // Both lines leave the clip, which keeps the full-width inactive lines at the end of this
        // method from covering them.
        KeyboardSelectorFillAndExclude(g, {left, 0, right - left, 1}, a.blackActive);
        KeyboardSelectorFillAndExclude(g, {left, keyHeight - 1, right - left, 1}, a.blackActive);
    }

    // Seeding with the first key's own state makes the leftmost separator follow that key alone.
    bool previousActive = IsActive(a.firstKey);
    bool lastActive = previousActive;
    for (int32_t note = a.firstKey; note <= LastKey(); note = NextWhiteNote(note))
    {
        const juce::Rectangle<int> key = GetKeyRect(note);
        const bool active = IsActive(note);
        const bool pressed = IsNotePressed(note);
        g.setColour(pressed ? (active ? a.whitePressedActive : a.whitePressedInactive)
                            : (active ? a.whiteActive : a.whiteInactive));
        // The key's first column is left for the separator, which takes the active colour when the
        // key on either side of it is active.
        g.fillRect(key.getX() + 1, key.getY(), std::max(key.getWidth() - 1, 0), key.getHeight());
        const bool cBorder = a.cBorderColour.getARGB() != 0 && note % 12 == 0;
        g.setColour(cBorder ? a.cBorderColour : (active || previousActive ? a.blackActive : a.blackInactive));
        g.fillRect(key.getX(), key.getY(), 1, key.getHeight());
        previousActive = active;
        lastActive = active;
    }

    g.setColour(lastActive ? a.blackActive : a.blackInactive);
    g.fillRect(width - 1, 0, 1, keyHeight);
    g.setColour(a.blackInactive);
    g.fillRect(0, 0, width, 1);
    g.fillRect(0, keyHeight - 1, width, 1);
}

void KeyboardSelector::DrawFading(juce::Graphics& g)
{
    if (!IsBound(kLowFadingRole))
        return;
    const KeyboardSelectorAttributes& a = mAttributes;
    const auto stripHeight = static_cast<float>(std::trunc(getHeight() * mFadeStripRatio));
    const auto height = static_cast<float>(getHeight());
    const auto leftOf = [this](int32_t note) { return GetKeyRect(note).getX(); };
    const auto rightOf = [this](int32_t note) { return GetKeyRect(note).getRight(); };
    // A white key's visible edge next to a black neighbour is that black
    // key's edge.
    const auto blackBelow = [](int32_t note)
    { return IsWhiteNote(note) && note > 0 && !IsWhiteNote(note - 1); };
    const auto blackAbove = [](int32_t note)
    { return IsWhiteNote(note) && note <= 126 && !IsWhiteNote(note + 1); };

    // The solid bar spans the notes at full level, from the end of the fade-in to the start of the
    // fade-out.
    const int xb = blackBelow(mLowFadeEnd) ? rightOf(mLowFadeEnd - 1) : leftOf(mLowFadeEnd);
    const int xc = blackAbove(mHighFadeStart) ? leftOf(mHighFadeStart + 1) : rightOf(mHighFadeStart);

    g.setColour(a.fadingColour);
    if (mLowFadeEnd != mFirstNote)
    {
        // The wedge covers the full key height at the zone's end and narrows to nothing at the
        // fade's end. Its outer edge takes in the contour column of a black first note, but skips
        // the one belonging to a black key just below a white first note.
        int xa = leftOf(mFirstNote);
        if (!IsWhiteNote(mFirstNote))
            xa -= 1;
        else if (blackBelow(mFirstNote))
            xa = rightOf(mFirstNote - 1) + 1;
        juce::Path wedge;
        wedge.addTriangle(static_cast<float>(xa), stripHeight, static_cast<float>(xb), stripHeight,
                          static_cast<float>(xa), height);
        g.fillPath(wedge);
    }
    if (mHighFadeStart != mLastNote)
    {
        const int xd = blackAbove(mLastNote) ? leftOf(mLastNote + 1) - 1 : rightOf(mLastNote) + 1;
        juce::Path wedge;
        wedge.addTriangle(static_cast<float>(xc), stripHeight, static_cast<float>(xd), stripHeight,
                          static_cast<float>(xd), height);
        g.fillPath(wedge);
    }

    const bool fadeHovered =
        mMode == static_cast<int32_t>(kLowFadingRole) || mMode == static_cast<int32_t>(kHighFadingRole);
    g.setColour(fadeHovered ? a.fadingBarColour.interpolatedWith(juce::Colour(0xFFFFFFFFu), 0.2f)
                            : a.fadingBarColour);
    g.fillRect(xb, 0, xc - xb, static_cast<int>(stripHeight) - 1);
}

void KeyboardSelector::DrawRootMarker(juce::Graphics& g)
{
    if (!IsBound(kRootNoteRole) || !IsOnKeyboard(mRootNote))
        return;
    // The marker can overlap the keys on both sides of the root, so their states count too.
    const int32_t from = mRootNote > 0 ? mRootNote - 1 : mRootNote;
    const int32_t to = std::min(mRootNote + 1, LastKey());
    // Over each key the marker takes the colour that stands out from it: a
    // black key decides where it covers a white one.
    const auto paintOver = [&](bool overActive, juce::Colour colour)
    {
        juce::RectangleList<int> hidden;
        for (int32_t note = from; note <= to; ++note)
            if (IsActive(note) != overActive)
                hidden.add(GetKeyRect(note));
        // Black keys are taken back out only after all additions, because a white neighbour's
        // rectangle runs under them and would hide them again.
        for (int32_t note = from; note <= to; ++note)
            if (!IsWhiteNote(note) && IsActive(note) == overActive)
                hidden.subtract(GetKeyRect(note));
        g.saveState();
        g.setColour(colour);
        for (const juce::Rectangle<int>& part : hidden)
            g.excludeClipRegion(part);
        g.fillRect(mRootMarker);
        g.restoreState();
    };
    paintOver(true, mAttributes.rootActive);
    paintOver(false, mAttributes.rootInactive);
    g.excludeClipRegion(mRootMarker);
}

} // namespace Brenvik::JuceBrenvikLib
