/*
 * Draws a step pattern as a ring of sectors and lets the mouse switch steps on and off and tie
 * neighbours into longer segments. The pattern lives in two arrays, mSteps and mTies, where
 * mTies[i] joins step i to step i + 1. Edits change these arrays first and then send both out
 * through WriteSequence. Parameter changes come back through ParamChanged and HandleRole, which
 * reload the arrays and rebuild the arcs. DrawBackground, StepAt and mouseDrag read those arcs, so
 * they must be rebuilt whenever the size, step count, steps or ties change.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/TranceGateSequencerEditor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The position of a name here is the role number used to index mParamIds, so the order must stay
// that of the role constants.
const std::vector<std::string>& TranceGateRoleNames()
{
    static const std::vector<std::string> names{"steps",        "ties",        "nb-steps",
                                                "current-step", "rotate-left", "rotate-right"};
    return names;
}

// Each sector is shortened at both ends, so that steps stand apart.
constexpr float kTranceGateGap = 0.018849557f;
// The hole takes 80% of the diameter, which leaves a band one tenth of the diameter thick.
constexpr float kTranceGateInnerProportion = 0.8f;
constexpr float kTranceGateTwoPi = 6.2831855f;
// The right button erases.
constexpr int kTranceGateEraseButton = juce::ModifierKeys::rightButtonModifier;

bool TranceGateErasing(const juce::MouseEvent& e)
{
    return (e.mods.getRawFlags() & kTranceGateEraseButton) != 0;
}

// Runs f and logs a std::exception under the given name instead of letting it reach the caller.
// WriteSequence rethrows after closing its edit, and this is where such an exception ends for the
// mouse handlers and the void slots.
template <typename F> void TranceGateGuarded(const char* where, F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& error)
    {
        DeclarativeUI::LogCallbackException(where, error.what());
    }
}

} // namespace

TranceGateSequencerEditor::TranceGateSequencerEditor(const std::string& name,
                                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                                     const std::vector<uint32_t>& ids,
                                                     const std::vector<std::string>& names)
    : SmartComponent(name),
      IViewControlledWithParamList(
          generator, GetParamIdsFromNames(this, kRoleCount, TranceGateRoleNames(), ids, names), this)
{
    // The other roles, current step and the two rotations, may stay unbound, which is why
    // ParamChanged asks Bound first. WriteSequence and DuplicateSequence use these three without
    // asking.
    for (const size_t role : {kSteps, kTies, kNbSteps})
        CheckRequiredParam(name, role);
}

TranceGateSequencerEditor::~TranceGateSequencerEditor() = default;

TranceGateSequencerEditor* TranceGateSequencerEditor::Create(const XmlNode* node, const std::string& name,
                                                             DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // The editor comes from a plain new and nothing here keeps it, so the caller must take it
    // over.
    return new TranceGateSequencerEditor(name, shared.mGenerator, parameters.ids, parameters.names);
}

void TranceGateSequencerEditor::PostInitFromXML(const XmlNode* node, const XmlNode* style,
                                                DeclarativeUI::SShared& shared)
{
    // Tells whether the attribute was found in the node or its style. When it is absent, the
    // colour keeps the value it had.
    const auto read = [&](const char* attribute, juce::Colour& colour)
    {
        const XmlAttribute* found = XMLUtils::GetAttribute(attribute, node, style);
        if (found != nullptr)
            colour = AColour::GetColourFromAttribute(found, shared);
        return found != nullptr;
    };
    read("step-off-color", mStepOffColour);
    read("step-on-color", mStepOnColour);
    read("step-hover-color", mStepHoverColour);
    // The fallback copies the plain hover colour, so that one has to be read before this line.
    if (!read("step-hover-on-color", mStepHoverOnColour))
        mStepHoverOnColour = mStepHoverColour;
    read("step-current-color-on", mCurrentStepOnColour);
    read("step-current-color-off", mCurrentStepOffColour);
}

bool TranceGateSequencerEditor::RegisterSlotImpl(const std::string& name)
{
    // A signal may fire after the editor is gone. The slots hold this pointer, which turns null on
    // deletion, and not a bare this.
    const juce::Component::SafePointer<TranceGateSequencerEditor> self(this);
    // A slot runs inside whatever emitted its signal: nothing may escape.
    const auto voidSlot = [&](void (TranceGateSequencerEditor::*operation)())
    {
        // The name is copied into the slot as where, because the reference passed in need not live
        // as long as the slot.
        RegisterSlot(name, e_void_void,
                     std::function<void()>(
                         [self, operation, where = name]
                         {
                             TranceGateGuarded(where.c_str(),
                                               [&]
                                               {
                                                   if (self != nullptr)
                                                       ((*self).*operation)();
                                               });
                         }));
    };
    const auto colourSlot = [&](juce::Colour TranceGateSequencerEditor::*colour)
    {
        // A colour does not alter the geometry, so a repaint is enough and the arcs stay as they
        // are.
        RegisterSlot(name, e_void_string,
                     std::function<void(const std::string&)>(
                         [self, colour](const std::string& text)
                         {
                             if (self == nullptr)
                                 return;
                             (*self).*colour = ColourFromText(text);
                             self->repaint();
                         }));
    };
    if (name == "RotateLeft")
        voidSlot(&TranceGateSequencerEditor::RotateLeft);
    else if (name == "RotateRight")
        voidSlot(&TranceGateSequencerEditor::RotateRight);
    else if (name == "DuplicateSequence")
        voidSlot(&TranceGateSequencerEditor::DuplicateSequence);
    else if (name == "SetStepOnColor")
        colourSlot(&TranceGateSequencerEditor::mStepOnColour);
    else if (name == "SetCurrentStepOnColor")
        colourSlot(&TranceGateSequencerEditor::mCurrentStepOnColour);
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

// ---- Pattern ----

void TranceGateSequencerEditor::WriteSequence()
{
    // Both arrays go out whole, all 32 entries, whatever the pattern length. The arcs are not
    // rebuilt here: that happens in HandleRole when the change of steps or ties is reported.
    for (const size_t role : {kSteps, kTies})
    {
        IParameterController& controller = GetParameterControllerAt(role);
        const Bytes& bytes = role == kSteps ? mSteps : mTies;
        controller.BeginEdit();
        // BeginEdit has already opened the edit, so a throwing SetData must still reach EndEdit
        // before the exception goes on.
        try
        {
            controller.SetData(bytes.data(), kMaxSteps, true);
        }
        catch (...)
        {
            controller.EndEdit();
            throw;
        }
        controller.EndEdit();
    }
}

// Turns the first mSequenceLength entries by one place and leaves the rest alone. With length 4,
// steps 1 0 0 0 become 0 0 0 1 to the left and 0 1 0 0 to the right.
void TranceGateSequencerEditor::Rotate(bool left)
{
    // With a length of zero, begin + length - 1 would point before the array, hence the early
    // return.
    const uint32_t length = std::min(mSequenceLength, kMaxSteps);
    if (length == 0)
        return;
    // Ties turn together with steps, so each tie stays with the step it starts from.
    for (Bytes* bytes : {&mSteps, &mTies})
    {
        const auto begin = bytes->begin();
        std::rotate(begin, left ? begin + 1 : begin + length - 1, begin + length);
    }
    WriteSequence();
}

void TranceGateSequencerEditor::RotateLeft()
{
    Rotate(true);
}

void TranceGateSequencerEditor::RotateRight()
{
    Rotate(false);
}

void TranceGateSequencerEditor::DuplicateSequence()
{
    // The length, not the step count: a duplicate made before the echo of
    // the last one would copy past the 32 steps.
    if (mSequenceLength > kMaxSteps / 2)
        return;
    const uint32_t length = mSequenceLength;
    // Ties are copied before the one at the seam is cleared, so the last step of the second half
    // keeps the value that the first half had there.
    std::copy_n(mSteps.begin(), length, mSteps.begin() + length);
    std::copy_n(mTies.begin(), length, mTies.begin() + length);
    // The first half does not tie into the second.
    if (length > 0)
        mTies[length - 1] = 0;
    mSequenceLength = 2 * length;
    // Index 0 stands for 2 steps, the inverse of the n + 2 in HandleRole. Doubling 8 steps sends
    // index 14 for 16 steps. mStepCount is left alone and follows when the parameter change
    // arrives.
    SetParamDiscreteIndex(static_cast<int32_t>(mParamIds[kNbSteps]), static_cast<int32_t>(2 * length) - 2,
                          true);
    WriteSequence();
}

// Clears the step and the ties on both of its sides, so that no tie leads into or out of a silent
// step. The caller must pass a step below 32 and write the sequence afterwards.
void TranceGateSequencerEditor::SetStepOff(uint32_t step)
{
    mSteps[step] = 0;
    if (step > 0)
        mTies[step - 1] = 0;
    mTies[step] = 0;
}

// ---- Parameters ----

void TranceGateSequencerEditor::CopyData(size_t role, Bytes& bytes)
{
    const auto [data, size] = GetParameterControllerAt(role).GetData();
    // Without data the old pattern stays. Data shorter than 32 bytes replaces just the front, and
    // longer data is cut at 32.
    if (data == nullptr)
        return;
    std::copy_n(data, std::min<uint64_t>(size, kMaxSteps), bytes.begin());
}

void TranceGateSequencerEditor::ParamChanged(uint32_t paramId)
{
    // The search stops at the first bound role with this id, so an id shared by two roles reaches
    // the lower one.
    for (size_t role = 0; role < kRoleCount; ++role)
    {
        if (Bound(role) && mParamIds[role] == paramId)
        {
            HandleRole(role);
            return;
        }
    }
}

void TranceGateSequencerEditor::HandleRole(size_t role)
{
    IParameterController& controller = GetParameterControllerAt(role);
    switch (role)
    {
    case kSteps:
    case kTies:
        // Only the segments depend on steps and ties. The step sectors and their end angles stay
        // valid.
        CopyData(role, role == kSteps ? mSteps : mTies);
        RebuildArcs(true);
        break;
    case kNbSteps:
    {
        const float value = controller.GetValue();
        // The range 0 to 1 is split into 31 parts for the counts 2 to 32. A value of 0.5 gives
        // 15.5, cut to 15, so 17 steps. A value of 1 would give 31 and is held at 30, so 32 steps.
        // Zero, negative values and NaN all fail the comparison and give 2.
        const auto n =
            value > 0.0f ? std::min(static_cast<uint32_t>(std::min(value, 1.0f) * 31.0f), 30u) : 0u;
        const uint32_t count = n + 2;
        if (count != mStepCount)
        {
            // Both lengths are set together here. They differ only after DuplicateSequence, until
            // the new count arrives.
            mStepCount = count;
            mSequenceLength = count;
            RebuildArcs(false);
        }
        break;
    }
    case kCurrentStep:
    {
        const int32_t index = controller.GetDiscreteIndex();
        // The ring has 32 records at most.
        if (index < 0 || index >= static_cast<int32_t>(kMaxSteps))
        {
            BRENVIK_LOG("gui", kLogWarning, "TranceGateSequencerEditor ", getName().toStdString(),
                        ": current step ", index, " ignored");
            break;
        }
        if (static_cast<uint32_t>(index) != mCurrentStep)
        {
            mCurrentStep = static_cast<uint32_t>(index);
            repaint();
        }
        break;
    }
    case kRotateLeft:
    case kRotateRight:
        // Acts on a positive index, so a parameter that goes to 1 and back to 0 turns the pattern
        // once.
        if (controller.GetDiscreteIndex() > 0)
            Rotate(role == kRotateLeft);
        break;
    default:
        break;
    }
}

// ---- Geometry and drawing ----

void TranceGateSequencerEditor::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // The arcs are stored in pixels of this component, so a new size needs the step sectors as
    // well as the segments.
    RebuildArcs(false);
}

// Lays out the ring clockwise from the top. stepArc holds one sector per step for hit tests and
// highlights, while segmentArc holds one sector per group of tied steps for the normal drawing.
// With tiesOnly the step sectors are kept.
void TranceGateSequencerEditor::RebuildArcs(bool tiesOnly)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // The ring is centred in the shorter side with a margin of two scaled pixels all round. A 200
    // by 120 widget at scale 1 gives d = 116, x = 42 and y = 2.
    const float d = std::min(w, h) - 4.0f * GetScale();
    const float x = (w - d) / 2.0f;
    const float y = (h - d) / 2.0f;
    const float a = kTranceGateTwoPi / static_cast<float>(mStepCount);
    const auto sector = [&](juce::Path& path, float from, float to)
    {
        // A widget too small for the ring has no sectors.
        if (d > 0.0f)
            path.addPieSegment(x, y, d, d, from + kTranceGateGap, to - kTranceGateGap,
                               kTranceGateInnerProportion);
    };
    if (!tiesOnly)
    {
        float start = 0.0f;
        for (uint32_t i = 0; i < mStepCount; ++i)
        {
            const float end = start + a;
            mShapes[i].stepArc.clear();
            sector(mShapes[i].stepArc, start, end);
            // Stored even when the sector is empty, since mouseDrag finds steps by this angle and
            // not by the path.
            mShapes[i].endAngle = end;
            start = end;
        }
    }
    // All records are cleared, not just the first mStepCount, because steps inside a group get no
    // segment of their own and must not keep an old one.
    for (StepShape& shape : mShapes)
        shape.segmentArc.clear();
    float start = 0.0f;
    uint32_t pos = 0;
    while (pos < mStepCount)
    {
        uint32_t size = 1;
        // A group grows while the next step is on and the tie before it is set. With steps 0 to 2
        // on and ties 0 and 1 set, size becomes 3, the segment is stored at 0, and the walk goes
        // on at 3. A group ends at the last step and does not wrap to the first.
        if (mSteps[pos] != 0 && pos + 1 < mSequenceLength && mTies[pos] != 0)
            for (uint32_t j = pos + 1; j < mStepCount && mSteps[j] != 0 && mTies[j - 1] != 0; ++j)
                ++size;
        sector(mShapes[pos].segmentArc, start, start + a * static_cast<float>(size));
        start += a * static_cast<float>(size);
        pos += size;
    }
    repaint();
}

// Fills one step and then takes its area out of the clip region, so that a segment drawn later
// over the same place cannot cover it. The caller must save and restore the graphics state.
void TranceGateSequencerEditor::FillAndExcludeStep(juce::Graphics& g, uint32_t step,
                                                   juce::Colour colour) const
{
    const juce::Path& arc = mShapes[step].stepArc;
    g.setColour(colour);
    g.fillPath(arc);
    juce::Path outside;
    outside.addRectangle(getLocalBounds().toFloat());
    outside.addPath(arc);
    // With the even-odd rule, the arc inside the rectangle counts as a hole, which leaves
    // everything but the step.
    outside.setUsingNonZeroWinding(false);
    g.reduceClipRegion(outside);
}

void TranceGateSequencerEditor::DrawBackground(juce::Graphics& g)
{
    // Highlights come first and segments last: each highlight shrinks the clip, and the saved
    // state brings it back at the end.
    juce::Graphics::ScopedSaveState state(g);
    // A current step past the pattern may hold the sector of a longer one.
    if (mCurrentStep < mStepCount)
        FillAndExcludeStep(g, mCurrentStep,
                           mSteps[mCurrentStep] != 0 ? mCurrentStepOnColour : mCurrentStepOffColour);
    // The current step wins when the pointer is over it. The hover step may also be left from a
    // longer pattern, hence the check against the count.
    if (mHovering && mHoverStep != mCurrentStep && mHoverStep < mStepCount)
        FillAndExcludeStep(g, mHoverStep, mSteps[mHoverStep] != 0 ? mStepHoverOnColour : mStepHoverColour);
    for (uint32_t i = 0; i < mStepCount; ++i)
    {
        if (mShapes[i].segmentArc.isEmpty())
            continue;
        g.setColour(mSteps[i] != 0 ? mStepOnColour : mStepOffColour);
        g.fillPath(mShapes[i].segmentArc);
    }
}

std::optional<uint32_t> TranceGateSequencerEditor::StepAt(juce::Point<float> point) const
{
    // The centre of the ring and the wider part of the gaps belong to no step and give nullopt.
    for (uint32_t i = 0; i < mStepCount; ++i)
        if (mShapes[i].stepArc.contains(point, 1.0f))
            return i;
    return std::nullopt;
}

bool TranceGateSequencerEditor::hitTest(int x, int y)
{
    // Points off the sectors are refused, so the mouse there goes to whatever lies behind this
    // component.
    return StepAt(juce::Point<int>(x, y).toFloat()).has_value();
}

// ---- Mouse ----

void TranceGateSequencerEditor::mouseMove(const juce::MouseEvent& e)
{
    if (mDragMode != kNoDrag)
        return;
    if (const std::optional<uint32_t> step = StepAt(e.position))
    {
        const bool changed = !mHovering || mHoverStep != *step;
        mHoverStep = *step;
        mHovering = true;
        if (changed)
            repaint();
    }
    else if (mHovering)
    {
        mHovering = false;
        repaint();
    }
}

void TranceGateSequencerEditor::mouseExit(const juce::MouseEvent&)
{
    if (!mHovering)
        return;
    mHovering = false;
    repaint();
}

// A left press on a silent step switches it on at once. A left press on a sounding step changes
// nothing yet, because it may start a tie drag, and mouseUp decides.
void TranceGateSequencerEditor::mouseDown(const juce::MouseEvent& e)
{
    TranceGateGuarded("TranceGateSequencerEditor::mouseDown",
                      [&]
                      {
                          const std::optional<uint32_t> step = StepAt(e.position);
                          mPressedValid = step.has_value();
                          if (!step)
                              return;
                          mPressedStep = *step;
                          // Taken before the edit below, so that releasing the button does not
                          // switch off a step this press has just switched on.
                          mPressedWasOn = mSteps[*step] != 0;
                          // A drag measures its moves from here, even
                          // without a move before the press.
                          mHoverStep = *step;
                          mHovering = true;
                          const bool erasing = TranceGateErasing(e);
                          if (!erasing && !mPressedWasOn)
                          {
                              mSteps[*step] = 1;
                              WriteSequence();
                          }
                          else if (erasing && mPressedWasOn)
                          {
                              SetStepOff(*step);
                              WriteSequence();
                          }
                      });
}

void TranceGateSequencerEditor::mouseUp(const juce::MouseEvent& e)
{
    TranceGateGuarded("TranceGateSequencerEditor::mouseUp",
                      [&]
                      {
                          // A click is a press and release on the same step with no drag edit
                          // between them. A release off the ring gives nullopt, which never equals
                          // the pressed step.
                          const bool click = mDragMode == kNoDrag && mPressedValid && mPressedWasOn &&
                                             !TranceGateErasing(e) && StepAt(e.position) == mPressedStep;
                          // Reset before the write, so an exception from it cannot leave a drag
                          // open.
                          mDragMode = kNoDrag;
                          mPressedValid = false;
                          if (!click)
                              return;
                          SetStepOff(mPressedStep);
                          WriteSequence();
                      });
}

void TranceGateSequencerEditor::mouseDrag(const juce::MouseEvent& e)
{
    TranceGateGuarded("TranceGateSequencerEditor::mouseDrag",
                      [&]
                      {
                          if (!mPressedValid)
                              return;
                          // By angle, so that the pointer may leave the ring.
                          const float angle =
                              std::fmod(std::atan2(e.position.x - static_cast<float>(getWidth()) / 2.0f,
                                                   static_cast<float>(getHeight()) / 2.0f - e.position.y) +
                                            kTranceGateTwoPi,
                                        kTranceGateTwoPi);
                          // Summing the end angles may round the last one slightly below the full
                          // circle, so an angle beyond all of them belongs to the last step. With
                          // 6 steps of 1.047 and the pointer straight right at 1.571, step 1 is
                          // found, since it ends at 2.094.
                          uint32_t entered = mStepCount - 1;
                          for (uint32_t i = 0; i < mStepCount; ++i)
                          {
                              if (mShapes[i].endAngle >= angle)
                              {
                                  entered = i;
                                  break;
                              }
                          }
                          const uint32_t previous = mHoverStep;
                          const uint32_t n = mStepCount;
                          if (entered != mHoverStep || !mHovering)
                              repaint();
                          // Updated even if the move turns out too long to edit, so the next event
                          // is measured from where the pointer now is.
                          mHoverStep = entered;
                          mHovering = true;
                          // Adding n first keeps the unsigned value from going below zero: from
                          // step 0 of 16 this gives 15. With 2 steps both neighbours are the same
                          // one, and the move counts as backward.
                          const uint32_t before = (previous + n - 1) % n;
                          // Staying on a step, or skipping steps, edits nothing.
                          if (entered != before && entered != (previous + 1) % n)
                              return;
                          const bool backward = entered == before;
                          if (mDragMode == kNoDrag)
                          {
                              // The mode is fixed by the first move and holds until release: the
                              // right button erases, a step that was already on ties, and one that
                              // was off fills.
                              mDragMode = TranceGateErasing(e) ? kErase : mPressedWasOn ? kTie : kFill;
                              mDragReversed = false;
                              mDragBackward = backward;
                              // Includes the edit made by the press but none made by the drag, so
                              // RestoreDrag can return to it.
                              mDragSnapshot = {mSequenceLength, mSteps, mTies};
                              ApplyDrag(entered, backward);
                          }
                          else
                          {
                              if (backward != mDragBackward)
                              {
                                  mDragBackward = backward;
                                  mDragReversed = !mDragReversed;
                              }
                              // Going back restores the step being left, not the one entered.
                              // Pressed on 4 and dragged to 6, a return to 5 restores step 6.
                              if (mDragReversed)
                                  RestoreDrag(previous, backward, entered);
                              else
                                  ApplyDrag(entered, backward);
                          }
                          WriteSequence();
                      });
}

// Edits the step just entered. Fill mode sets the step and leaves its ties alone, and the caller
// writes the result.
void TranceGateSequencerEditor::ApplyDrag(uint32_t step, bool backward)
{
    if (mDragMode == kErase)
    {
        SetStepOff(step);
        return;
    }
    mSteps[step] = 1;
    if (mDragMode != kTie)
        return;
    // The tie lies between the entered step and the one the pointer came from: behind it when
    // moving backward, before it when moving forward. No tie is set across the top of the ring,
    // between last and first step.
    if (backward)
        mTies[step] = step + 1 < mSequenceLength ? 1 : 0;
    else if (step > 0)
        mTies[step - 1] = 1;
}

// Returns the step being left to its snapshot value, along with the tie on the side of the entered
// step.
void TranceGateSequencerEditor::RestoreDrag(uint32_t previous, bool backward, uint32_t entered)
{
    mSteps[previous] = mDragSnapshot.steps[previous];
    // This clears both neighbouring ties, so it has to come before the snapshot tie is put back
    // below.
    if (mSteps[previous] == 0)
        SetStepOff(previous);
    if (backward)
    {
        if (previous > 0)
            mTies[previous - 1] = mDragSnapshot.ties[previous - 1];
    }
    else
    {
        // The pattern may have become shorter since the snapshot. A tie out of the last step has
        // no partner and is dropped.
        mTies[previous] = previous + 1 < mDragSnapshot.length && previous + 1 < mSequenceLength
                              ? mDragSnapshot.ties[previous]
                              : 0;
    }
    // Back on the pressed step, moving on past it edits again.
    if (mPressedValid && entered == mPressedStep)
        mDragReversed = false;
}

} // namespace Brenvik::JuceBrenvikLib
