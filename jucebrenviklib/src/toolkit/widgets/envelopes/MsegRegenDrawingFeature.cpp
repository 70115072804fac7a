/*
 * Extends a multi-point envelope editor with random regeneration, shapes painted into grid
 * columns, and erasing by a right-button drag. Parameter changes drive the regeneration: switching
 * on captures start and target levels, and the amount then blends between them. Mouse events drive
 * painting and erasing, which find points through mCentres, a cache of point centres that the
 * insert, remove and place callbacks keep in step with the editor. ReadAttributes has to assign
 * the parameter roles before changes can be told apart, and UpdateAfterChildrenLoading fills the
 * cache and makes the cursors.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/MsegRegenDrawingFeature.h"

#include <algorithm>
#include <cmath>

#include "basictools/CSingleton.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{
// Side of the square cursor image in pixels, and also the height of the glyph drawn into it.
constexpr int kMsegCursorSize = 30;
// Both glyph codes lie in Unicode's private use area, so their pictures depend on the icon font
// MakeCursorImage draws with.
constexpr juce::juce_wchar kMsegDrawingGlyph = 0xE9FE;
constexpr juce::juce_wchar kMsegRangeGlyph = 0xE9F1;
// 0x26 is 38 of 255, about 15 percent, so the curve stays visible under the band.
constexpr juce::uint8 kMsegEraseBandAlpha = 0x26;
} // namespace

template <typename Editor>
MsegRegenDrawingFeature<Editor>::MsegRegenDrawingFeature(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<uint32_t>& paramIds)
    : Editor(name, generator, paramIds)
{
}

template <typename Editor> MsegRegenDrawingFeature<Editor>::~MsegRegenDrawingFeature() = default;

template <typename Editor>
MsegRegenDrawingFeature<Editor>* MsegRegenDrawingFeature<Editor>::Create(const XmlNode* node,
                                                                         const std::string& name,
                                                                         DeclarativeUI::SShared& shared)
{
    // The template keyword is needed because CreateEditor is a template member of a base that
    // depends on Editor. The same dependence is why inherited members are reached through this->
    // in these methods.
    return Editor::template CreateEditor<MsegRegenDrawingFeature>(node, name, shared);
}

template <typename Editor>
void MsegRegenDrawingFeature<Editor>::ReadAttributes(const ParametersAttributes& parameters,
                                                     const XmlNode* node, DeclarativeUI::SShared& shared)
{
    Editor::ReadAttributes(parameters, node, shared);
    // Roles are found by parameter name and stored as positions in the entry list, not as ids.
    // "Regen On" and "Drawing Tool" must match exactly, while the amount may have text around its
    // name; if several entries match, the last one wins.
    for (size_t i = 0; i < this->GetEntries().size(); ++i)
    {
        const std::string name = this->ParameterName(i, parameters);
        const auto position = static_cast<int32_t>(i);
        if (name == "Regen On")
            mRegenOnIndex = position;
        else if (name.find("Regen Amount") != std::string::npos)
            mRegenAmountIndex = position;
        else if (name == "Drawing Tool")
            mDrawingToolIndex = position;
    }
    mCursorColour = WidgetAttributeReader(node, shared).Colour("cursor-color", juce::Colour(0xFFFFFFFFu));
    this->AddListener(this);
}

template <typename Editor> int32_t MsegRegenDrawingFeature<Editor>::RoleId(int32_t index) const
{
    // ParamChanged tests the index as well as this result, since a parameter id of 0xFFFFFFFF also
    // turns into -1 in its cast and would match an absent role.
    return index < 0 ? -1 : this->GetParamIdFromIdx(index);
}

// ---- Parameters ----

template <typename Editor> void MsegRegenDrawingFeature<Editor>::ParamChanged(uint32_t paramId)
{
    const auto id = static_cast<int32_t>(paramId);
    // While the editor is hidden, neither regeneration branch is taken and the change goes on to
    // the base editor. The drawing tool below is followed even then.
    if (mRegenOnIndex >= 0 && id == RoleId(mRegenOnIndex) && this->isVisible())
    {
        const bool on = this->ReadAt(mRegenOnIndex) > 0.5f;
        // The levels are captured just on the change from off to on. A repeated "on" would
        // otherwise take half-morphed levels as the new start.
        if (on && !mRegenerating)
            StartRegeneration();
        mRegenerating = on;
        return;
    }
    if (mRegenAmountIndex >= 0 && id == RoleId(mRegenAmountIndex) && mRegenerating && this->isVisible())
    {
        const float amount = this->ReadAt(mRegenAmountIndex);
        // NaN has to be stopped here, because the min and max in Morph would let it through to the
        // levels. It is still stored as the last amount, and as NaN differs from every number, the
        // next real amount does morph.
        if (amount != mLastAmount && !std::isnan(amount))
            Morph(amount);
        mLastAmount = amount;
        return;
    }
    if (mDrawingToolIndex >= 0 && id == RoleId(mDrawingToolIndex))
    {
        const IParameterController* tool = this->ControllerAt(mDrawingToolIndex);
        // Without a controller the mode falls back to 0, in which the mouse edits points instead
        // of painting.
        mDrawingMode = tool != nullptr ? tool->GetDiscreteIndex() : 0;
        ShowCursor();
        return;
    }
    Editor::ParamChanged(paramId);
}

template <typename Editor> void MsegRegenDrawingFeature<Editor>::StartRegeneration()
{
    // A negative count is raised to 0, since the cast would make it an enormous size.
    const auto n = static_cast<size_t>(std::max(this->mActiveCount, 0));
    mStartLevels.resize(n, 0.0f);
    mTargetLevels.resize(n, 0.0f);
    for (size_t i = 0; i < n; ++i)
    {
        mStartLevels[i] = this->mY[i];
        // With the ends linked, the last point is not given a random target of its own.
        if (i + 1 == n && this->IsLinkFirstAndLast())
            mTargetLevels[i] = mStartLevels[0];
        else
            mTargetLevels[i] = (mStartLevels[i] - 1.0f) + static_cast<float>(mRandom()) * 0x1p-31f;
    }
}

template <typename Editor> void MsegRegenDrawingFeature<Editor>::Morph(float amount)
{
    // The point count may have changed since the capture; only captured
    // points move.
    const int32_t n = std::min(this->mActiveCount, static_cast<int32_t>(mStartLevels.size()));
    // A straight blend: start 0.2 and target 0.8 give 0.5 at amount 0.5. Blending from the
    // captured start instead of the current level makes the result depend on the amount alone, so
    // amount 0 brings the captured shape back.
    for (int32_t i = 0; i < n; ++i)
    {
        const auto u = static_cast<size_t>(i);
        float v = (mTargetLevels[u] - mStartLevels[u]) * amount + mStartLevels[u];
        v = std::max(std::min(v, 1.0f), 0.0f);
        // Point 0 has had its new level by now because the loop runs upwards, so a linked last
        // point copies the final value.
        if (i == this->mActiveCount - 1 && this->IsLinkFirstAndLast())
            v = this->mY[0];
        this->mY[u] = v;
        this->SendPoint(i);
    }
    // All points are placed before the handles, which number one fewer than the points.
    for (int32_t i = 0; i < this->mActiveCount; ++i)
        this->PlacePoint(i);
    for (int32_t i = 0; i + 1 < this->mActiveCount; ++i)
        this->PlaceSegmentHandle(i);
}

// ---- Point centres ----

template <typename Editor> juce::Point<int> MsegRegenDrawingFeature<Editor>::CentreOf(int32_t index) const
{
    // A centre of -1, -1 stands for a point that does not exist, either past the active count or
    // not created yet.
    if (index < 0 || index >= this->mActiveCount || static_cast<size_t>(index) >= this->mPoints.size())
        return {-1, -1};
    const DraggablePoint& point = *this->mPoints[static_cast<size_t>(index)];
    return {point.getX() + point.getWidth() / 2, point.getY() + point.getWidth() / 2};
}

template <typename Editor> void MsegRegenDrawingFeature<Editor>::SyncCentres()
{
    const auto n = static_cast<size_t>(std::max(this->mActiveCount, 0));
    // Only the counts are compared. When they agree the cache is kept as it is, and PointPlaced
    // has to have recorded any move.
    if (mCentres.size() == n)
        return;
    mCentres.clear();
    for (size_t i = 0; i < n; ++i)
        mCentres.push_back(CentreOf(static_cast<int32_t>(i)));
}

template <typename Editor> void MsegRegenDrawingFeature<Editor>::PointInserted(int32_t index)
{
    // The centre is read from the editor's own list, so the point has to be in it at this index
    // already. An index outside the cache appends instead.
    const juce::Point<int> centre = CentreOf(index);
    if (index >= 0 && static_cast<size_t>(index) < mCentres.size())
        mCentres.insert(mCentres.begin() + index, centre);
    else
        mCentres.push_back(centre);
}

template <typename Editor> bool MsegRegenDrawingFeature<Editor>::PointRemoving(int32_t index)
{
    // False means the cache holds no entry for this index, and nothing is erased.
    if (index < 0 || static_cast<size_t>(index) >= mCentres.size())
        return false;
    mCentres.erase(mCentres.begin() + index);
    return true;
}

template <typename Editor> void MsegRegenDrawingFeature<Editor>::PointPlaced(DraggablePoint&, int32_t index)
{
    // Placements of points the cache does not hold yet are ignored; UpdateAfterChildrenLoading or
    // SyncCentres picks them up later.
    if (index >= 0 && static_cast<size_t>(index) < mCentres.size())
        mCentres[static_cast<size_t>(index)] = CentreOf(index);
}

template <typename Editor> void MsegRegenDrawingFeature<Editor>::UpdateAfterChildrenLoading()
{
    Editor::UpdateAfterChildrenLoading();
    // Filled from scratch after the base has done its part, so that no centre from an earlier load
    // remains.
    mCentres.clear();
    for (int32_t i = 0; i < this->mActiveCount; ++i)
        mCentres.push_back(CentreOf(i));
    mDrawingCursorImage = MakeCursorImage(kMsegDrawingGlyph);
    mRangeCursorImage = MakeCursorImage(kMsegRangeGlyph);
    // The hot spot is at x 0 and y 29, the bottom left pixel of the 30 by 30 image.
    mDrawingCursor = juce::MouseCursor(mDrawingCursorImage, 0, kMsegCursorSize - 1);
    mRangeCursor = juce::MouseCursor(mRangeCursorImage, 0, kMsegCursorSize - 1);
}

template <typename Editor>
juce::Image MsegRegenDrawingFeature<Editor>::MakeCursorImage(juce::juce_wchar glyph) const
{
    // The last argument clears the image to transparent, so nothing but the glyph shows.
    juce::Image image(juce::Image::ARGB, kMsegCursorSize, kMsegCursorSize, true);
    juce::Graphics g(image);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.setColour(mCursorColour);
    g.setFont(CSingleton<ALookAndFeel>::GetInstance()->GetIconFont().withHeight(
        static_cast<float>(kMsegCursorSize)));
    // The baseline lies on the lower edge of the image, and the start at -5 pulls the glyph left,
    // towards the hot spot's side.
    g.drawSingleLineText(juce::String::charToString(glyph), -5, kMsegCursorSize, juce::Justification::left);
    return image;
}

template <typename Editor> void MsegRegenDrawingFeature<Editor>::ShowCursor()
{
    // Any mode but 0 shows the drawing cursor. mouseUp relies on this call to replace the range
    // cursor of a right press.
    if (mDrawingMode != 0)
        this->setMouseCursor(mDrawingCursor);
    else
        this->setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

// ---- Drawing ----

template <typename Editor> float MsegRegenDrawingFeature<Editor>::CurveHeight(size_t i, float x) const
{
    // The caller has to make sure that i + 1 is still inside the cache. Centres are in pixels, so
    // the result is a height in pixels from the top.
    const juce::Point<int> a = mCentres[i];
    const juce::Point<int> b = mCentres[i + 1];
    // A missing segment counts as having no bend.
    const float bend = i < this->mSegments.size() ? this->mSegments[i]->GetTension() : 0.0f;
    return IMultiPointEnvelopeEditor::SegmentShape(static_cast<float>(a.x), static_cast<float>(a.y),
                                                   static_cast<float>(b.x), static_cast<float>(b.y), x, bend,
                                                   this->GetMaxTension());
}

template <typename Editor> void MsegRegenDrawingFeature<Editor>::DrawAt(int32_t ex, int32_t ey)
{
    const int32_t grid = this->GetGridSizeX();
    const float w = static_cast<float>(this->getWidth());
    const int32_t h = this->getHeight();
    // Without a grid or a size there is no column to paint.
    if (grid < 1 || this->getWidth() <= 0)
        return;
    // The cache has to be current before any column is searched, as the indices found in it are
    // passed to the editor.
    SyncCentres();
    const float columns = static_cast<float>(grid);
    // With a width of 200 and a grid of 8, x 60 gives 60 * 8 / 200 = 2.4 and so column 2, from 50
    // to 75. A drag past the right edge at 230 gives 9, cut to 7; one past the left edge gives 0.
    const auto c = static_cast<int32_t>(std::floor(static_cast<float>(ex) * columns / w));
    const int32_t column = c < 0 ? 0 : std::min(grid - 1, c);
    const float cw = (1.0f / columns) * w;
    const auto left = static_cast<int32_t>(static_cast<float>(column) * cw);
    const auto right = static_cast<int32_t>(static_cast<float>(column + 1) * cw);

    const float s = this->GetScale();
    // Points on the borders should count as part of the column, so it is widened by 4 scaled
    // pixels each way: 50 to 75 becomes 46 to 79 at scale 1.
    const float lo = static_cast<float>(left) - 4.0f * s;
    const float hi = static_cast<float>(right) + 4.0f * s;
    // Gathers the indices of the column's points in rising order. It has to run again after each
    // insertion or removal, since that shifts the indices behind it.
    const auto inColumn = [&]
    {
        mColumnPoints.clear();
        for (size_t i = 0; i < mCentres.size(); ++i)
            if (lo <= static_cast<float>(mCentres[i].x) && static_cast<float>(mCentres[i].x) <= hi)
                mColumnPoints.push_back(i);
    };

    // The points of a column are prepared once, on entering it; further moves inside just set the
    // heights at the end. mouseUp resets the number, so a new press in the same column prepares it
    // again.
    if (column != mLastColumn)
    {
        mLastColumn = column;
        // The curve's heights at both borders are taken before points are removed or added,
        // because they are needed to keep the curve outside the column where it was. A border that
        // no segment crosses keeps 0.
        float atLeft = 0.0f;
        float atRight = 0.0f;
        for (size_t i = 0; i + 1 < mCentres.size(); ++i)
        {
            const auto xi = static_cast<float>(mCentres[i].x);
            const auto xn = static_cast<float>(mCentres[i + 1].x);
            if (xi < lo && lo <= xn)
                atLeft = CurveHeight(i, static_cast<float>(left));
            if (xi <= hi && hi < xn)
                atRight = CurveHeight(i, static_cast<float>(right));
        }
        inColumn();
        // Keeps the column's first three points and its last one.
        for (size_t k = mColumnPoints.size(); k >= 5; --k)
        {
            // Removes the last but one: of five points the fourth goes, and the fifth moves up to
            // take its number.
            this->RemovePoint(static_cast<int32_t>(mColumnPoints.back()) - 1, true);
            SyncCentres();
            inColumn();
            if (mColumnPoints.size() >= k)
                break; // the editor kept the point
        }
        // Fills the column up to four points, all put in at the left border and moved to their
        // places below. A negative result means the editor took no more, and the loop must end.
        for (size_t k = mColumnPoints.size(); k < 4; ++k)
        {
            if (this->InsertPointAt(left, 0, true, 0.5f, 0.5f) < 0)
                break;
            SyncCentres();
            inColumn();
        }
        // The first point holds the old curve height at the left border, or the bottom in column
        // 0, where no curve comes in from the left.
        if (!mColumnPoints.empty())
        {
            const int32_t y = column == 0 ? h : static_cast<int32_t>(atLeft);
            this->MovePointTo(left, y, static_cast<int32_t>(mColumnPoints.front()), true, false);
        }
        // The last point holds the height at the right border. In the last column it is left
        // alone, and with fewer than two points it would be the same one as the first.
        if (column != grid - 1 && mColumnPoints.size() >= 2)
            this->MovePointTo(right, static_cast<int32_t>(atRight),
                              static_cast<int32_t>(mColumnPoints.back()), true, false);
    }

    // Mode 1 draws a flat top at the mouse, mode 2 a ramp up to the right and mode 3 a ramp down.
    // With a height of 100 and the mouse at 40, mode 2 puts the left point at 100 and the right
    // one at 40. In other modes both stay at the bottom.
    int32_t yL = h;
    int32_t yR = h;
    if (mDrawingMode == 1)
        yL = yR = ey;
    else if (mDrawingMode == 2)
        yR = ey;
    else if (mDrawingMode == 3)
        yL = ey;
    // The inner points need a point on each side of them.
    if (mColumnPoints.size() >= 4)
    {
        // These two make the shape, while the outer points at the same borders join it to the
        // curve on either side.
        this->MovePointTo(left, yL, static_cast<int32_t>(mColumnPoints[1]), true, false);
        this->MovePointTo(right, yR, static_cast<int32_t>(mColumnPoints[2]), true, false);
    }
}

// ---- Erase ----

template <typename Editor> void MsegRegenDrawingFeature<Editor>::Erase()
{
    SyncCentres();
    std::vector<int32_t> inside;
    // Both ends of the range count as inside.
    for (size_t i = 0; i < mCentres.size(); ++i)
        if (mCentres[i].x >= mEraseRange.getX() && mCentres[i].x <= mEraseRange.getRight())
            inside.push_back(static_cast<int32_t>(i));
    // Goes from the highest index down, so that a removal does not shift those still to come: 4,
    // 3, 2 for points 2 to 4. Point 0 is left in place.
    for (auto it = inside.rbegin(); it != inside.rend(); ++it)
        if (*it > 0)
            this->RemovePoint(*it, true);
    // An empty range ends the painting of the band and keeps the next mouseUp from erasing again.
    mEraseRange = {};
    this->repaint();
}

// ---- Mouse and painting ----

template <typename Editor> void MsegRegenDrawingFeature<Editor>::mouseDown(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("MsegRegenDrawingFeature::mouseDown",
                                 [&]
                                 {
                                     // The range starts with no width, so a press without a
                                     // right-button drag erases nothing on release.
                                     mEraseRange = {juce::roundToInt(e.position.x), 0, 0, this->getHeight()};
                                     if (e.mods.isRightButtonDown())
                                     {
                                         this->setMouseCursor(mRangeCursor);
                                         return;
                                     }
                                     Editor::mouseDown(e);
                                     // The base editor sees the press first, then the column under
                                     // the mouse is painted at once, without waiting for a drag.
                                     if (mDrawingMode != 0)
                                         DrawAt(e.x, e.y);
                                 });
}

template <typename Editor> void MsegRegenDrawingFeature<Editor>::mouseDrag(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("MsegRegenDrawingFeature::mouseDrag",
                                 [&]
                                 {
                                     if (e.mods.isRightButtonDown())
                                     {
                                         const int down = juce::roundToInt(e.mouseDownPosition.x);
                                         // Works in both directions: pressed at 80 and dragged to
                                         // 50, the range starts at 50 and is 30 wide.
                                         mEraseRange = {
                                             std::min(down, e.x), 0,
                                             std::abs(juce::roundToInt(e.position.x - e.mouseDownPosition.x)),
                                             this->getHeight()};
                                         this->repaint();
                                     }
                                     else if (mDrawingMode != 0)
                                         DrawAt(e.x, e.y);
                                     else
                                         Editor::mouseDrag(e);
                                 });
}

template <typename Editor> void MsegRegenDrawingFeature<Editor>::mouseUp(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("MsegRegenDrawingFeature::mouseUp",
                                 [&]
                                 {
                                     // The width tells the gestures apart, since only a
                                     // right-button drag gives the range any. After an erase the
                                     // base editor is not told of the release.
                                     if (mEraseRange.getWidth() > 0)
                                         Erase();
                                     else
                                         Editor::mouseUp(e);
                                     mLastColumn = -1;
                                     ShowCursor();
                                 });
}

template <typename Editor> void MsegRegenDrawingFeature<Editor>::PaintBorderHighlight(juce::Graphics& g)
{
    Editor::PaintBorderHighlight(g);
    // Painted after the base highlight, so the band lies over it.
    if (mEraseRange.getWidth() > 0)
    {
        g.setColour(mCursorColour.withAlpha(kMsegEraseBandAlpha));
        g.fillRect(mEraseRange);
    }
}

// The member definitions are in this source file, so code exists just for the editors named here;
// another base editor needs a line of its own.
template class MsegRegenDrawingFeature<BasicMultiPointEnvelopEditor>;
template class MsegRegenDrawingFeature<LoopableMultipointEnvelopEditor>;

} // namespace Brenvik::JuceBrenvikLib
