/*
 * Adds a loop between two points, or a single sustain point while the loop is hidden, to a
 * multi-point envelope editor. The loop lives in mLoopStart and mLoopEnd, which are point indices
 * mirrored in two bound parameters and shown by two draggable pins. Parameter changes arrive
 * through ParamChanged and are corrected against each other, while pin drags, double clicks and
 * point edits change the indices here and write them back. A pin takes its position from its index
 * and the point's centre, so code that changes an index has to place the pin afterwards.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/LoopableMultipointEnvelopEditor.h"

#include <algorithm>
#include <cstdlib>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"

namespace Brenvik::JuceBrenvikLib
{

LoopableMultipointEnvelopEditor::LoopableMultipointEnvelopEditor(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<uint32_t>& paramIds)
    : BasicMultiPointEnvelopEditor(name, generator, paramIds),
      mStartPin(std::make_unique<LooperPin>(name + "StartPin", LooperPin::kStart, this)),
      mEndPin(std::make_unique<LooperPin>(name + "EndPin", LooperPin::kEnd, this))
{
}

// The pins are destroyed as members after this body, so they leave the child list while both sides
// still exist.
LoopableMultipointEnvelopEditor::~LoopableMultipointEnvelopEditor()
{
    removeChildComponent(mStartPin.get());
    removeChildComponent(mEndPin.get());
}

LoopableMultipointEnvelopEditor* LoopableMultipointEnvelopEditor::Create(const XmlNode* node,
                                                                         const std::string& name,
                                                                         DeclarativeUI::SShared& shared)
{
    return CreateEditor<LoopableMultipointEnvelopEditor>(node, name, shared);
}

void LoopableMultipointEnvelopEditor::ReadAttributes(const ParametersAttributes& parameters,
                                                     const XmlNode* node, DeclarativeUI::SShared& shared)
{
    BasicMultiPointEnvelopEditor::ReadAttributes(parameters, node, shared);
    for (size_t i = 0; i < GetEntries().size(); ++i)
    {
        // The loop parameters are recognised by a part of their names. "Display Sust Point" does
        // not contain "Sustain Point", so the order of the tests does not matter. If two entries
        // match the same test, the later one wins.
        const std::string name = ParameterName(i, parameters);
        const int32_t id = GetEntries()[i].paramId;
        if (name.find("Sustain Point") != std::string::npos)
            mLoopEndParam = id;
        else if (name.find("Loop Start") != std::string::npos)
            mLoopStartParam = id;
        else if (name.find("Display Sust Point") != std::string::npos)
            mLoopDisplayParam = id;
    }
    ReadPinAttributes(node, shared);
}

// Highest index the loop end or the sustain point may take. With five active points it is 4 if
// loopOnLastPoint is set, otherwise 3.
int32_t LoopableMultipointEnvelopEditor::HighestEnd() const
{
    return loopOnLastPoint ? mActiveCount - 1 : mActiveCount - 2;
}

// An absent parameter (negative id) or one without a bound controller reads as index 0.
int32_t LoopableMultipointEnvelopEditor::ParamIndex(int32_t paramId) const
{
    if (paramId < 0)
        return 0;
    const IParameterController* controller = FindBoundController(paramId);
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

// Does nothing for an absent or unbound parameter; the editor's own index still counts then, so
// callers set it themselves.
void LoopableMultipointEnvelopEditor::WriteLoopParam(int32_t paramId, int32_t index)
{
    if (paramId < 0)
        return;
    if (IParameterController* controller = FindBoundController(paramId))
        controller->SetValue(false, IndexValue(index));
}

// Gives -1 for an index without a point, so a pin can be placed even while the points are not
// there.
int32_t LoopableMultipointEnvelopEditor::CentreXOf(int32_t index) const
{
    return ValidPoint(index) && static_cast<size_t>(index) < mPoints.size() ? GetPointCentre(index).x : -1;
}

// The start pin has its left edge on the point's centre and the end pin its right edge, so both
// lie on the loop's side of their points.
void LoopableMultipointEnvelopEditor::PlaceStartPin()
{
    mStartPin->setTopLeftPosition(CentreXOf(mLoopStart), 0);
}

void LoopableMultipointEnvelopEditor::PlaceEndPin()
{
    // With the point's centre at x = 120 and a pin 10 wide, the pin starts at 110. The width must
    // therefore be set by SizePins first.
    mEndPin->setTopLeftPosition(CentreXOf(mLoopEnd) - mEndPin->getWidth(), 0);
}

void LoopableMultipointEnvelopEditor::SizePins()
{
    // pinSize is a fraction of the editor's height: 0.1 at a height of 200 gives square pins of 20
    // pixels, with fractions cut off.
    const auto side = static_cast<int>(pinSize * static_cast<float>(getHeight()));
    mStartPin->setSize(side, side);
    mEndPin->setSize(side, side);
}

// Disabled pins go behind the points and let clicks through, so they cannot block a point that
// shares their place.
void LoopableMultipointEnvelopEditor::EnablePins(bool enabled)
{
    for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
    {
        if (enabled)
            pin->toFront(false);
        else
            pin->toBack();
        pin->setVisible(enabled);
        pin->setEnabled(enabled);
        pin->setInterceptsMouseClicks(enabled, enabled);
    }
}

void LoopableMultipointEnvelopEditor::ClampLoop()
{
    // The lower bound of 0 keeps the range valid for std::clamp when no point is active. Only the
    // range is enforced here, not the order of start and end.
    const int32_t last = std::max(mActiveCount - 1, 0);
    mLoopEnd = std::clamp(mLoopEnd, 0, last);
    mLoopStart = std::clamp(mLoopStart, 0, last);
}

void LoopableMultipointEnvelopEditor::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
    RebuildChildren(false);
    // Fully transparent white stands for "no colour set"; such points take the segment colour.
    for (auto& point : mPoints)
        if (point->GetColour().getARGB() == 0x00FFFFFFu)
            point->SetColour(mSavedSegmentColour);
    SizePins();
    for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
    {
        pin->setVisible(true);
        addChildComponent(*pin);
    }
    // The display parameter comes first because LoopEndChanged treats its value as a loop end or
    // as a sustain point depending on mLoopShown.
    for (const int32_t param : {mLoopDisplayParam, mLoopEndParam, mLoopStartParam})
        if (param >= 0)
            ParamChanged(static_cast<uint32_t>(param));
}

void LoopableMultipointEnvelopEditor::UpdateChildrenBounds()
{
    BasicMultiPointEnvelopEditor::UpdateChildrenBounds();
    if (mStartPin == nullptr)
        return;
    SizePins();
    PlaceStartPin();
    PlaceEndPin();
    repaint();
}

void LoopableMultipointEnvelopEditor::ParamChanged(uint32_t paramId)
{
    const auto id = static_cast<int32_t>(paramId);
    // The test for id >= 0 keeps an id that turns negative in the cast from matching an absent
    // parameter.
    if (id == mLoopEndParam && id >= 0)
        LoopEndChanged();
    else if (id == mLoopStartParam && id >= 0)
        LoopStartChanged();
    else if (id == mLoopDisplayParam && id >= 0)
    {
        const IParameterController* display = FindBoundController(id);
        SetLoopShown(display != nullptr && display->GetValue() > 0.0f);
    }
    else
        BasicMultiPointEnvelopEditor::ParamChanged(paramId);
}

// Takes over a new start and lets it push the end if needed. With five points, loopOnLastPoint off
// and a gap of 1, a start of 2 against an end of 1 keeps the start and moves the end to 3. If the
// end parameter itself is out of range, the start goes to just before it and is written back.
void LoopableMultipointEnvelopEditor::LoopStartChanged()
{
    const int32_t s = ParamIndex(mLoopStartParam);
    const int32_t e = ParamIndex(mLoopEndParam);
    // The corrections below set mLoopStart before writing it, so a notification caused by that
    // write stops here.
    if (s == mLoopStart)
        return;
    const int32_t limit = loopOnLastPoint ? mActiveCount : mActiveCount - 1;
    const int32_t gap = supportEmptyLoop ? 0 : 1;
    if (s < e || (s == e && supportEmptyLoop))
    {
        if (e < limit)
            mLoopStart = s;
        else
        {
            mLoopStart = std::max(e - gap, 0);
            WriteLoopParam(mLoopStartParam, mLoopStart);
        }
    }
    else if (e < limit)
    {
        mLoopStart = s;
        mLoopEnd = s + gap;
        ClampLoop();
        WriteLoopParam(mLoopEndParam, mLoopEnd);
        PlaceEndPin();
    }
    else
    {
        mLoopStart = std::max(e - gap, 0);
        WriteLoopParam(mLoopStartParam, mLoopStart);
    }
    ClampLoop();
    PlaceStartPin();
    repaint();
}

void LoopableMultipointEnvelopEditor::LoopEndChanged()
{
    // Reading the start again lets the cases below compare with its current value, even if its own
    // change has not been handled yet.
    mLoopStart = ParamIndex(mLoopStartParam);
    const int32_t e = ParamIndex(mLoopEndParam);
    const int32_t gap = supportEmptyLoop ? 0 : 1;
    if (!mLoopShown)
    {
        // With the loop hidden the parameter is the sustain point. If it names the last of five
        // points and loopOnLastPoint is off, point 3 is used instead and written back; otherwise
        // the parameter already holds the value and no write is needed.
        const int32_t c = e == mActiveCount - 1 && !loopOnLastPoint ? 1 : 0;
        SetSustainPoint(e - c, c != 0);
        return;
    }
    if (e == mLoopEnd)
        return;
    if (e > mLoopStart)
    {
        if (e <= HighestEnd())
            mLoopEnd = e;
        else
        {
            mLoopEnd = HighestEnd();
            WriteLoopParam(mLoopEndParam, mLoopEnd);
            BRENVIK_LOG_AT("gui", kLogWarning, "[MSEG] Pt ", mLoopEnd);
        }
    }
    else if ((mLoopStart >= 1 || supportEmptyLoop) && e - gap >= 0)
    {
        // The end wins and pulls the start along: a start of 3 with a new end of 2 and a gap of 1
        // becomes a loop from 1 to 2.
        mLoopEnd = e;
        mLoopStart = e - gap;
        WriteLoopParam(mLoopStartParam, mLoopStart);
        PlaceStartPin();
    }
    else
    {
        // No loop ends before point 1 (point 0 for an empty loop).
        mLoopEnd = gap;
        WriteLoopParam(mLoopEndParam, mLoopEnd);
        if (mLoopStart != 0)
        {
            mLoopStart = 0;
            WriteLoopParam(mLoopStartParam, mLoopStart);
            PlaceStartPin();
        }
    }
    ClampLoop();
    // The start was read from its parameter too.
    PlaceStartPin();
    PlaceEndPin();
    repaint();
}

// Ignores an index below 1 or above HighestEnd. Callers that have already written the end
// parameter pass notify as false.
void LoopableMultipointEnvelopEditor::SetSustainPoint(int32_t index, bool notify)
{
    if (index < 1 || index > HighestEnd())
        return;
    // The start has to stay before the sustain point; as index is at least 1, it cannot drop below
    // 0.
    if (mLoopStart >= index)
    {
        mLoopStart = index - 1;
        WriteLoopParam(mLoopStartParam, mLoopStart);
    }
    mLoopEnd = index;
    if (!mLoopShown)
        for (auto& point : mPoints)
            point->SetSustain(point->GetIndex() == index);
    if (notify)
        WriteLoopParam(mLoopEndParam, mLoopEnd);
    repaint();
}

void LoopableMultipointEnvelopEditor::SetLoopShown(bool shown)
{
    mLoopShown = shown;
    // State 3 is the editing state, the only one in which this method shows the pins or changes
    // the sustain mark.
    const bool editing = mState == 3;
    if (editing && ValidPoint(mLoopEnd) && static_cast<size_t>(mLoopEnd) < mPoints.size())
        mPoints[static_cast<size_t>(mLoopEnd)]->SetSustain(!shown);
    if (shown)
    {
        PlaceStartPin();
        PlaceEndPin();
        repaint();
        if (editing)
            EnablePins(true);
    }
    else
    {
        EnablePins(false);
    }
}

void LoopableMultipointEnvelopEditor::SetStatus(int32_t state)
{
    BasicMultiPointEnvelopEditor::SetStatus(state);
    if (mStartPin == nullptr)
        return;
    if (state == 3)
    {
        // Leaving state 3 hides the pins but keeps mLoopShown, so coming back restores the loop or
        // the sustain mark from it.
        SetLoopShown(mLoopShown);
        SendLastPointPosition();
    }
    else
    {
        for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
        {
            pin->setEnabled(false);
            pin->setVisible(false);
            pin->setInterceptsMouseClicks(false, false);
        }
    }
}

void LoopableMultipointEnvelopEditor::OnPinPressed(int32_t kind)
{
    // The first pin pressed owns the gesture until it is released; OnPinDragged ignores the other
    // one meanwhile.
    if (mActivePin == -1)
        mActivePin = kind;
}

void LoopableMultipointEnvelopEditor::OnPinReleased(int32_t kind)
{
    if (mActivePin == kind)
        mActivePin = -1;
}

void LoopableMultipointEnvelopEditor::OnPinDragged(int32_t kind, juce::Point<int> topLeft)
{
    if (kind != mActivePin)
        return;
    int32_t nearest = 0;
    if (mActiveCount >= 2)
    {
        int32_t best = -1;
        for (int32_t i = 0; i < mActiveCount; ++i)
        {
            const int32_t distance = std::abs(GetPointCentre(i).x - topLeft.x);
            // The strict comparison gives ties to the lower index: with centres at 0, 40 and 100,
            // a pin at 20 picks point 0.
            if (best < 0 || distance < best)
            {
                best = distance;
                nearest = i;
            }
        }
    }
    const int32_t gap = supportEmptyLoop ? 0 : 1;
    if (kind == LooperPin::kEnd)
    {
        if (nearest == mLoopEnd)
            return;
        // The end stops at the start plus the gap and at HighestEnd. With five points,
        // loopOnLastPoint off, a start of 1 and a gap of 1, dragging to point 0 gives 2 and
        // dragging to point 4 gives 3.
        mLoopEnd = std::min(std::max(nearest, mLoopStart + gap), HighestEnd());
        WriteLoopParam(mLoopEndParam, mLoopEnd);
        PlaceEndPin();
    }
    else
    {
        if (nearest == mLoopStart)
            return;
        mLoopStart = std::max(std::min(nearest, mLoopEnd - gap), 0);
        WriteLoopParam(mLoopStartParam, mLoopStart);
        PlaceStartPin();
    }
    repaint();
}

void LoopableMultipointEnvelopEditor::OnPointDoubleClicked(int32_t index)
{
    // While the loop is shown its end is set by the pin, so a double click must not move it.
    if (mLoopShown)
        return;
    SetSustainPoint(index, true);
    repaint();
}

void LoopableMultipointEnvelopEditor::NotifyPointMoved(int32_t index)
{
    if (!ValidPoint(index))
        return;
    IMultiPointEnvelopeEditor::NotifyPointMoved(index);
    if (mStartPin == nullptr)
        return;
    if (index == mLoopStart)
        PlaceStartPin();
    else if (index == mLoopEnd)
        PlaceEndPin();
    else
        return;
    repaint();
}

int32_t LoopableMultipointEnvelopEditor::InsertPointAt(int32_t x, int32_t y, bool notify, float leftCurve,
                                                       float rightCurve)
{
    const int32_t k = BasicMultiPointEnvelopEditor::InsertPointAt(x, y, notify, leftCurve, rightCurve);
    if (mHasLevel && mZeroLastLevel && isShowing() && notify && mActiveCount >= 1)
    {
        // The last point is held at level zero in this mode, so its level is reset, written to its
        // parameter and placed again after the insertion.
        mY[static_cast<size_t>(mActiveCount - 1)] = 0.0f;
        WriteAt(YPosition(mActiveCount - 1), 0.0f);
        PlacePoint(mActiveCount - 1);
    }
    if (!mPoints.empty() && mPoints.back()->GetColour().getARGB() == 0x00FFFFFFu)
        mPoints.back()->SetColour(mSavedSegmentColour);
    SetEditable(mState == 3);
    // Without notify the loop indices stay as they are, which suits SetPointCount: it adds its
    // points at the end.
    if (k < 0 || !notify)
        return k;
    // The loop stays on the same points.
    if (mLoopEnd >= k)
    {
        WriteLoopParam(mLoopEndParam, mLoopEnd + 1);
        if (mLoopShown)
        {
            ++mLoopEnd;
            PlaceEndPin();
        }
        else
        {
            // The parameter was written above, so this only moves the index and the sustain mark.
            SetSustainPoint(mLoopEnd + 1, false);
        }
    }
    if (mLoopStart >= k)
    {
        ++mLoopStart;
        WriteLoopParam(mLoopStartParam, mLoopStart);
        PlaceStartPin();
    }
    return k;
}

void LoopableMultipointEnvelopEditor::RemovePoint(int32_t index, bool notify)
{
    const int32_t before = mActiveCount;
    BasicMultiPointEnvelopEditor::RemovePoint(index, notify);
    // An unchanged count means that the base class removed nothing, so the loop must not shift.
    if (mActiveCount == before || index <= 0 || !notify)
        return;
    if (mLoopStart >= index)
    {
        --mLoopStart;
        WriteLoopParam(mLoopStartParam, mLoopStart);
        PlaceStartPin();
    }
    if (mLoopEnd >= index)
    {
        // The end cannot step down here without landing on the start. It normally keeps its index,
        // which the following point has taken over. If that is now the last point, a shown loop
        // moves down as a pair: with five points and a loop from 2 to 3, removing point 3 gives 1
        // to 2.
        if (mLoopEnd - 1 == mLoopStart)
        {
            if (mLoopEnd == mActiveCount - 1)
            {
                if (mLoopShown)
                {
                    mLoopStart = mLoopEnd - 2;
                    mLoopEnd = mLoopEnd - 1;
                    ClampLoop();
                    PlaceStartPin();
                    PlaceEndPin();
                    WriteLoopParam(mLoopEndParam, mLoopEnd);
                }
                WriteLoopParam(mLoopStartParam, mLoopStart);
            }
        }
        else
        {
            WriteLoopParam(mLoopEndParam, mLoopEnd - 1);
            if (mLoopShown)
            {
                --mLoopEnd;
                PlaceEndPin();
            }
            else
            {
                SetSustainPoint(mLoopEnd - 1, false);
            }
        }
    }
}

void LoopableMultipointEnvelopEditor::SetPointCount(int32_t count)
{
    // The upper limit also respects the size of mX, since the loops below index the coordinate
    // arrays by point.
    count = std::clamp(count, mMinPoints, std::min(mCapacity, static_cast<int32_t>(mX.size())));
    if (count == mActiveCount)
        return;
    if (count > mActiveCount)
    {
        // New points come on top of the last one.
        const juce::Point<int> last = GetPointCentre(mActiveCount - 1);
        for (int32_t n = count - mActiveCount; n > 0; --n)
            InsertPointAt(last.x, last.y, false, 0.5f, 0.5f);
        mX[static_cast<size_t>(mActiveCount - 1)] = GetPointX(mActiveCount - 1);
        PlacePoint(mActiveCount - 1);
        return;
    }
    for (int32_t n = mActiveCount - count; n > 0 && mActiveCount > mMinPoints; --n)
    {
        // The last point takes the removed one's place.
        const auto j = static_cast<size_t>(mActiveCount - 1);
        // Levels 0, 0.3, 0.6 and 1 reduced to three points become 0, 0.3 and 0.6: the last point
        // copies 0.6 before its neighbour is removed. A relative x gets a fixed value instead of a
        // copied position.
        mX[j] = mXRelative ? (mUsingRates ? 1.0f : 0.0f) : mX[j - 1];
        mY[j] = mY[j - 1];
        RemovePoint(mActiveCount - 2, false);
    }
    // The removals ran without notify and left the loop alone, so it is fitted once, against the
    // final count.
    KeepLoopOnPoints();
}

void LoopableMultipointEnvelopEditor::KeepLoopOnPoints()
{
    const int32_t gap = supportEmptyLoop ? 0 : 1;
    // Unlike ClampLoop this also keeps the gap. Going from eight points to five with a loop from 5
    // to 6, a gap of 1 and loopOnLastPoint off gives an end of 3 and then a start of 2. The outer
    // limit matters with a single point, where the gap alone would put the end on point 1.
    const int32_t end =
        std::min(std::max(std::min(mLoopEnd, HighestEnd()), gap), std::max(mActiveCount - 1, 0));
    const int32_t start = std::clamp(mLoopStart, 0, std::max(end - gap, 0));
    if (end == mLoopEnd && start == mLoopStart)
        return;
    if (start != mLoopStart)
    {
        mLoopStart = start;
        WriteLoopParam(mLoopStartParam, mLoopStart);
    }
    if (end != mLoopEnd)
    {
        mLoopEnd = end;
        WriteLoopParam(mLoopEndParam, mLoopEnd);
    }
    if (!mLoopShown)
        for (auto& point : mPoints)
            point->SetSustain(point->GetIndex() == mLoopEnd);
    PlaceStartPin();
    PlaceEndPin();
    repaint();
}

void LoopableMultipointEnvelopEditor::PaintBorderHighlight(juce::Graphics& g)
{
    // The region is drawn from the two pins, so both have to be visible.
    if (mLoopShown && mStartPin->isVisible() && mEndPin->isVisible())
        DrawLoopRegion(*this, *mStartPin, *mEndPin, g, getHeight(), 0);
}

} // namespace Brenvik::JuceBrenvikLib
