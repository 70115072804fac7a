/*
 * Shows a piano roll's notes in a lane where height stands for velocity, and lets the mouse select
 * notes and change their velocities. Listener callbacks fill mNotes, while hovering and dragging
 * display a second list, mWorkingNotes, for as long as mUsingWorkingNotes is set. A press sets up
 * the state that a drag reads, and Release folds the working list back into mNotes, then either
 * hands it to the roll or ends the preview. InitAfterAllGUILoaded has to run after Create to
 * attach the lane to its roll; with roll null the lane still draws and edits, but shares nothing.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/FreeVelocityRoll.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/basics/WidgetRoleLists.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Both bits are set and cleared together, so a note hovered here also carries the plain hover flag
// that the drawing code tests.
constexpr uint8_t kHoverBits = FreePianoRoll::kVelocityHovered | FreePianoRoll::kHovered;

// Maps velocity 1 to 0 and velocity 127 to 126/127, about 0.992, so the top of the range stays
// just short of 1. Hit testing, the lasso and drawing all place notes through this value.
float VelocityFraction(const FreePianoRoll::Note& note)
{
    return (static_cast<float>(note.velocity) - 1.0f) / 127.0f;
}

} // namespace

FreeVelocityRoll::FreeVelocityRoll(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                                   uint32_t trackMaxLength, std::string pianoRollName)
    : SmartComponent(name),
      IViewControlledWithParamList(
          generator,
          GetParamIdsFromNames(this, kRoleCount, WidgetRoleLists::FreeVelocityRollRoles(), ids, names), this),
      mTrackMaxLength(trackMaxLength), mPianoRollName(std::move(pianoRollName))
{
    RegisterSignal<void(int, int)>("SelectedVelocityRangeChanged", e_void_int_int, &mVelocityRangeSignal);
}

// Unregisters from the roll so that it does not keep a pointer to a destroyed listener.
FreeVelocityRoll::~FreeVelocityRoll()
{
    if (roll != nullptr)
        roll->RemoveListener(this);
}

// Builds the lane from its XML element, with the style node as a second source for each attribute.
// Throws when there is no element. The caller receives a raw pointer and owns it.
FreeVelocityRoll* FreeVelocityRoll::Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        BRENVIK_THROW("freevelocityroll " + name + ": no element");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const auto& constants = shared.mNumericConstants;
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const int length =
        XMLUtils::GetOptionalAttributeWithMax<int>("track-max-length", node, style, 32, constants, INT_MAX);
    const std::string rollName =
        XMLUtils::GetAttributeWithConstants(shared, "free-piano-roll", {}, node, style);
    // A negative length becomes 0 before the cast; cast directly, -1 would turn into 4294967295
    // steps. Holding the lane in a unique_ptr frees it if a later attribute read throws.
    auto lane = std::make_unique<FreeVelocityRoll>(name, shared.mGenerator, parameters.ids, parameters.names,
                                                   static_cast<uint32_t>(std::max(length, 0)), rollName);
    Look look;
    const std::pair<const char*, juce::Colour*> colours[] = {
        {"bg-dark", &look.bgDark},
        {"bg-light", &look.bgLight},
        {"col-inactive-color", &look.inactive},
        {"lines-color", &look.lines},
        {"notes-color", &look.notes},
        {"hovered-note-color", &look.hoveredNote},
        {"edited-note-color", &look.editedNote},
        {"track-length-color", &look.trackLength},
        {"playback-line-color", &look.playback},
        {"pretty-alpha-color", &look.prettyAlphaColour},
        {"selected-note-pretty-alpha-color", &look.selectedPrettyAlphaColour},
    };
    // An attribute that yields no colour leaves the default from Look in place.
    for (const auto& [attribute, colour] : colours)
        *colour = AColour::GetOptionalColourAttribute(attribute, node, style, shared).value_or(*colour);
    const auto readBool = [&](const char* attribute, bool fallback)
    {
        const XmlAttribute* found = XMLUtils::GetAttribute(attribute, node, style);
        return found == nullptr
                   ? fallback
                   : XMLUtils::StringToBoolWithConstants(ValueOf(found), attribute, NameOf(node), constants);
    };
    look.drawCircle = readBool("notes-draw-circle", true);
    look.prettyAlpha = readBool("pretty-alpha", false);
    look.prettyAlphaAmount = XMLUtils::GetOptionalAttributeWithMax<float>("pretty-alpha-amount", node, style,
                                                                          0.1f, constants, FLT_MAX);
    look.notesHeight =
        XMLUtils::GetOptionalAttributeWithMax<float>("notes-height", node, style, 20.0f, constants, FLT_MAX);
    lane->SetLook(look);
    return lane.release();
}

// Looks the roll up by name, which works only once the named component is in the shared map. An
// unknown name, or a component of another type, leaves the lane unattached without raising an
// error.
void FreeVelocityRoll::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    const auto found = shared.mComponents.find(mPianoRollName);
    if (found == shared.mComponents.end())
        return;
    if (auto* followed = dynamic_cast<FreePianoRoll*>(found->second))
        followed->AddListener(this);
}

// ---- The roll and the parameters ----

void FreeVelocityRoll::OnNotesChanged(const FreePianoRoll::NoteList& notes)
{
    // A list from the roll replaces any gesture in progress: with the flag cleared, further drag
    // events return early and Release does not write the stale working copy over the new notes.
    mUsingWorkingNotes = false;
    mNotes = notes;
    EmitVelocityRange(mNotes);
    repaint();
}

void FreeVelocityRoll::OnSelectedRangeChanged(const FreePianoRoll::StepRange& range)
{
    mSelectedRange = range;
    repaint();
}

// Reports the lowest and highest velocity among the selected notes. With nothing selected it sends
// 128 and -1, so a receiver can recognise an empty selection by lowest being greater than highest.
void FreeVelocityRoll::EmitVelocityRange(const FreePianoRoll::NoteList& list)
{
    int lowest = 128;
    int highest = -1;
    for (uint32_t i = 0; i < list.count; ++i)
        if (list[i].IsSelected())
        {
            lowest = std::min<int>(lowest, list[i].velocity);
            highest = std::max<int>(highest, list[i].velocity);
        }
    mVelocityRangeSignal(lowest, highest);
}

void FreeVelocityRoll::ShowOnRoll(const FreePianoRoll::NoteList& list)
{
    if (roll != nullptr)
        roll->ShowCompanionNotes(list, this);
}

void FreeVelocityRoll::ShareRange()
{
    if (roll != nullptr)
        roll->ShareSelectedRange(mSelectedRange, this);
}

// Pixels per step: a lane 640 pixels wide with 32 steps gives 20. A length of 0 gives 0 instead of
// dividing by zero.
float FreeVelocityRoll::UnitWidth() const
{
    return mTrackMaxLength > 0 ? static_cast<float>(getWidth()) / static_cast<float>(mTrackMaxLength) : 0.0f;
}

void FreeVelocityRoll::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback(
        "FreeVelocityRoll::ParamChanged",
        [&]
        {
            // A negative index means the id is not one of this lane's parameters. It has to be
            // ruled out before the cast to size_t, which would make it a huge index.
            const int32_t index = GetParamIdxFromId(static_cast<int32_t>(paramId));
            IParameterController* controller =
                index >= 0 ? FindControllerAt(static_cast<size_t>(index)) : nullptr;
            if (controller == nullptr)
                return;
            const float unit = UnitWidth();
            if (index == kIsRunning)
                mTransport.FollowRunning(controller->GetValue(), *this, unit, GetScale());
            else if (index == kPosition)
                mTransport.FollowPosition(controller->GetValue(), mTrackMaxLength, *this, unit, GetScale());
            else if (index == kTrackLength)
                mTransport.FollowTrackLength(controller->GetDiscreteIndex(), *this, unit, GetScale());
        });
}

// ---- Mouse ----

int FreeVelocityRoll::HitTest(float x, float y) const
{
    // Returns the index of the note under a pixel position, or -1. A note can be hit along its
    // whole length, but only in a band 5% of the lane's height.
    const auto height = static_cast<float>(getHeight());
    if (height <= 0.0f)
        return -1;
    const float unit = UnitWidth();
    const float fraction = y / height;
    int best = -1;
    bool bestSelected = false;
    float bestOffset = 0.0f;
    for (uint32_t i = 0; i < mNotes.count; ++i)
    {
        const FreePianoRoll::Note& note = mNotes[i];
        const float left = note.start * unit;
        // The band runs from 0.95 at velocity 1 up to nearly 0 at velocity 127. Velocity 64 gives
        // 0.95 - 0.95 * 63/127, about 0.479, so in a 200 pixel lane it covers roughly y 96 to 106.
        const float bandTop = 0.95f - 0.95f * VelocityFraction(note);
        if (!(left <= x && x < note.End() * unit && bandTop <= fraction && fraction <= bandTop + 0.05f))
            continue;
        const float offset = x - left;
        const bool selected = note.IsSelected();
        // Where notes overlap, a selected one beats an unselected one, so a group can still be
        // grabbed. Between equals the note starting closest to the pointer wins, and on a full tie
        // the earlier index stays.
        if (best < 0 || (selected && !bestSelected) || (selected == bestSelected && offset < bestOffset))
        {
            best = static_cast<int>(i);
            bestSelected = selected;
            bestOffset = offset;
        }
    }
    return best;
}

// Moves the hover flags to the note under the pointer and previews the result on the roll. mEdited
// is left alone, which is how Release later tells hovering from an edit.
void FreeVelocityRoll::mouseMove(const juce::MouseEvent& e)
{
    SmartComponent::mouseMove(e);
    DeclarativeUI::GuardCallback("FreeVelocityRoll::mouseMove",
                                 [&]
                                 {
                                     for (uint32_t i = 0; i < mNotes.count; ++i)
                                         mNotes[i].flags &= static_cast<uint8_t>(~kHoverBits);
                                     const int hit = HitTest(e.position.x, e.position.y);
                                     if (hit >= 0)
                                         mNotes[static_cast<size_t>(hit)].flags |= kHoverBits;
                                     setMouseCursor(hit >= 0 ? juce::MouseCursor::UpDownResizeCursor
                                                             : juce::MouseCursor::NormalCursor);
                                     // Copied after the flags change, because drawing reads the
                                     // working list as soon as mUsingWorkingNotes is set.
                                     mWorkingNotes = mNotes;
                                     ShowOnRoll(mNotes);
                                     mUsingWorkingNotes = true;
                                     repaint();
                                 });
}

// Starts one of three gestures: a lasso on empty space, a drag of the existing selection, or a
// drag of a newly selected note. The selection is written to mNotes, which a velocity drag then
// uses as its fixed starting point.
void FreeVelocityRoll::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    DeclarativeUI::GuardCallback(
        "FreeVelocityRoll::mouseDown",
        [&]
        {
            if (getWidth() <= 0 || getHeight() <= 0)
                return;
            const int hit = HitTest(e.position.x, e.position.y);
            const float time =
                static_cast<float>(mTrackMaxLength) * e.position.x / static_cast<float>(getWidth());
            // Stored as steps across and a fraction of the height down, the same units the lasso
            // rectangle uses, so note positions can be compared with it directly.
            mMouseDownPosition = {time, e.position.y / static_cast<float>(getHeight())};
            mUsingWorkingNotes = true;
            mEdited = true;
            if (hit < 0)
            {
                // Pressing on empty space clears selection and hover, and collapses the selected
                // range to the nearest step until the lasso grows.
                for (uint32_t i = 0; i < mNotes.count; ++i)
                    mNotes[i].flags = 0;
                const float p = std::round(time);
                mSelectedRange = {p, p};
                ShareRange();
                mLassoActive = true;
            }
            else if (mNotes[static_cast<size_t>(hit)].IsSelected())
            {
                // The selection is kept so that dragging one selected note moves the whole group.
                for (uint32_t i = 0; i < mNotes.count; ++i)
                    mNotes[i].flags &= static_cast<uint8_t>(~kHoverBits);
            }
            else
            {
                for (uint32_t i = 0; i < mNotes.count; ++i)
                    mNotes[i].flags = 0;
                FreePianoRoll::Note& note = mNotes[static_cast<size_t>(hit)];
                note.flags = FreePianoRoll::kSelected;
                // Rounds outwards to cover the whole note: one from 3.25 to 4.5 gives the range 3
                // to 5.
                mSelectedRange = {std::floor(note.start), std::ceil(note.End())};
                ShareRange();
            }
            mWorkingNotes = mNotes;
            ShowOnRoll(mNotes);
            repaint();
            EmitVelocityRange(mWorkingNotes);
        });
}

void FreeVelocityRoll::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    DeclarativeUI::GuardCallback(
        "FreeVelocityRoll::mouseDrag",
        [&]
        {
            const auto width = static_cast<float>(getWidth());
            const auto height = static_cast<float>(getHeight());
            // The flag is off when no press took hold or when the roll has replaced the notes
            // since, and there is then no working copy to change.
            if (!mUsingWorkingNotes || width <= 0.0f || height <= 0.0f)
                return;
            if (mLassoActive)
            {
                const juce::Point<float> q{static_cast<float>(mTrackMaxLength) * e.position.x / width,
                                           e.position.y / height};
                // Taking the smaller corner and absolute distances keeps width and height
                // non-negative whichever way the pointer is dragged.
                mLassoRect = {std::min(q.x, mMouseDownPosition.x), std::min(q.y, mMouseDownPosition.y),
                              std::abs(mMouseDownPosition.x - q.x), std::abs(mMouseDownPosition.y - q.y)};
                const juce::Rectangle<float>& r = mLassoRect;
                for (uint32_t i = 0; i < mWorkingNotes.count; ++i)
                {
                    FreePianoRoll::Note& note = mWorkingNotes[i];
                    const float bandTop = 0.95f - 0.95f * VelocityFraction(note);
                    // Only the first 0.05 step of a note counts, not its body. For a note starting
                    // at 4, a lasso from 3.5 to 4.02 overlaps by 0.02 and matches, while one from
                    // 4.5 to 8 does not. The strict comparison means a lasso with no width or
                    // height catches nothing.
                    const bool across =
                        std::min(note.start + 0.05f, r.getRight()) - std::max(r.getX(), note.start) > 0.0f;
                    const bool along =
                        std::min(bandTop + 0.05f, r.getBottom()) - std::max(r.getY(), bandTop) > 0.0f;
                    // Selection is worked out again on each drag event, so shrinking the lasso
                    // releases notes it had caught.
                    if (across && along)
                        note.flags |= FreePianoRoll::kSelected;
                    else
                        note.flags &= static_cast<uint8_t>(~FreePianoRoll::kSelected);
                }
                mSelectedRange = {std::round(r.getX()), std::round(r.getRight())};
                ShareRange();
                EmitVelocityRange(mWorkingNotes);
            }
            else
            {
                const float r = std::round(e.position.y - e.mouseDownPosition.y);
                // Dragging up is negative in y, hence the sign flip. The full 0.95 of the height
                // spans 127 velocities: 10 pixels up in a 200 pixel lane is 1270 / 190, truncated
                // to 6.
                const auto delta = static_cast<int>(-r * 127.0f / (0.95f * height));
                // Starting again from the notes as they were at the press keeps offsets from
                // adding up between events. It also restores the original spacing when notes that
                // hit a limit are dragged back.
                mWorkingNotes = mNotes;
                for (uint32_t i = 0; i < mWorkingNotes.count; ++i)
                {
                    FreePianoRoll::Note& note = mWorkingNotes[i];
                    if (note.IsSelected())
                        note.velocity = static_cast<uint8_t>(
                            note.velocity + std::clamp(delta, 1 - note.velocity, 127 - note.velocity));
                }
                EmitVelocityRange(mWorkingNotes);
            }
            ShowOnRoll(mWorkingNotes);
            repaint();
        });
}

void FreeVelocityRoll::Release()
{
    // This must come before the flag is cleared, since a lasso selection or a velocity change
    // exists only in the working list until now.
    if (mUsingWorkingNotes)
        mNotes = mWorkingNotes;
    mLassoActive = false;
    mLassoRect = {};
    // Saved before the reset because it decides below whether the roll takes the notes. A press
    // counts as an edit even without a drag, so a changed selection is handed over too.
    const bool edited = mEdited;
    mEdited = false;
    mUsingWorkingNotes = false;
    if (!edited)
        for (uint32_t i = 0; i < mNotes.count; ++i)
            mNotes[i].flags &= static_cast<uint8_t>(~kHoverBits);
    // Hovering alone hands nothing over: the roll only stops showing the lane's copy.
    if (roll != nullptr)
    {
        if (edited)
            roll->TakeCompanionNotes(mNotes, this);
        else
            roll->DropCompanionNotes(this);
    }
    repaint();
}

void FreeVelocityRoll::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    DeclarativeUI::GuardCallback("FreeVelocityRoll::mouseUp", [&] { Release(); });
}

void FreeVelocityRoll::mouseExit(const juce::MouseEvent& e)
{
    SmartComponent::mouseExit(e);
    // An exit during a drag (the pointer held) waits for the release.
    if (e.mods.isAnyMouseButtonDown())
        return;
    DeclarativeUI::GuardCallback("FreeVelocityRoll::mouseExit", [&] { Release(); });
}

// ---- Drawing ----

juce::Colour FreeVelocityRoll::GetNoteColour(float u) const
{
    const juce::Colour c = mLook.notes;
    // Quieter notes look duller and darker: u = 0 keeps 30% of the saturation and 60% of the
    // brightness, and both approach the full colour as u nears 1.
    const juce::Colour c1 = c.withSaturation(std::min(c.getSaturation() * (0.7f * u + 0.3f), 1.0f));
    return c1.withBrightness(std::min(c1.getBrightness() * (0.4f * u + 0.6f), 1.0f));
}

// Draws one note as a line along its length, an optional fade below it and an optional circle at
// its start.
void FreeVelocityRoll::DrawNote(juce::Graphics& g, const FreePianoRoll::Note& note, bool selected,
                                bool hovered)
{
    const auto height = static_cast<float>(getHeight());
    const float unit = UnitWidth();
    const float d = mLook.notesHeight * GetScale();
    const float u = VelocityFraction(note);
    const float thickness = selected ? 2.0f : 1.0f;
    const juce::Colour line = hovered ? mLook.hoveredNote : mLook.editedNote;
    const float left = note.start * unit;
    const float width = note.length * unit;
    // This is the circle's centre, cut to a whole pixel. Scaling by height - d keeps the circle
    // inside the lane for velocities 1 to 127: with height 200, d 20 and velocity 64 it is 10 +
    // 180 * 0.504, giving 100.
    const float y = std::trunc(0.5f * d + (height - d) * (1.0f - u));
    // A note no wider than the circle gets neither line nor fade, as the line starts where the
    // circle ends.
    if (width > d)
    {
        g.setColour(line);
        g.drawLine(left + (mLook.drawCircle ? d : 0.0f), y, left + width, y, thickness);
        if (mLook.prettyAlpha)
        {
            const juce::Colour colour = selected ? mLook.selectedPrettyAlphaColour : mLook.prettyAlphaColour;
            const float amount = mLook.prettyAlphaAmount;
            // Amounts outside 0 to 1 are pinned before the conversion to a byte, which would
            // otherwise wrap. An amount of 0.5 gives 128.
            const auto alpha = static_cast<uint8_t>(amount <= 0.0f   ? 0
                                                    : amount >= 1.0f ? 255
                                                                     : std::lround(amount * 255.0f));
            // The gradient is anchored to the lane, not to the note, so a low note begins its fade
            // already fainter than a high one.
            g.setGradientFill(juce::ColourGradient(colour.withAlpha(alpha), 0.0f, 0.0f,
                                                   colour.withAlpha(uint8_t{0}), 0.0f, 0.9f * height, false));
            g.fillRect(juce::Rectangle<float>(left, y, width, height));
        }
    }
    if (mLook.drawCircle)
    {
        juce::Colour fill = GetNoteColour(u);
        if (hovered)
            fill = fill.withRotatedHue(0.5f);
        const juce::Rectangle<float> circle(left, (1.0f - u) * (height - d), d, d);
        g.setColour(fill);
        // A selected note is filled; an unselected one shows only the outline in the same colour.
        if (selected)
            g.fillEllipse(circle);
        g.drawEllipse(circle, thickness);
    }
}

void FreeVelocityRoll::DrawBackground(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const uint32_t n = mTrackMaxLength;
    const float unit = UnitWidth();
    const float s = GetScale();
    if (n >= 4)
    {
        // The integer division drops a remainder, and the resulting blocks share the full width:
        // 30 steps give 7 blocks. The check above keeps the divisor from being zero.
        const float barW = width / static_cast<float>(n / 4);
        g.setColour(mLook.bgDark);
        for (uint32_t i = 0; i < n / 4; ++i)
            g.fillRect(juce::Rectangle<float>(static_cast<float>(i) * barW, 0.0f, barW, height));
    }
    if (height > 0.0f)
    {
        g.setColour(mLook.lines);
        // Adding 0.5 before truncating rounds each line to the nearest whole pixel, so it stays
        // one pixel wide and sharp.
        for (uint32_t i = 0; i < n; ++i)
            g.fillRect(
                juce::Rectangle<float>(std::trunc(static_cast<float>(i) * unit + 0.5f), 0.0f, 1.0f, height));
    }
    if (n == 0)
        return;
    // While hovering or dragging, the working list is drawn so that unfinished changes are
    // visible.
    const FreePianoRoll::NoteList& list = mUsingWorkingNotes ? mWorkingNotes : mNotes;
    for (int pass = 0; pass < 3; ++pass)
        for (uint32_t i = 0; i < list.count; ++i)
        {
            const FreePianoRoll::Note& note = list[i];
            const bool selected = note.IsSelected();
            const bool hovered = (note.flags & FreePianoRoll::kHovered) != 0;
            // Each note matches exactly one pass: plain notes first, then selected ones, then
            // hovered ones whether selected or not. Later passes end up on top where notes
            // overlap.
            if ((pass == 0 && !selected && !hovered) || (pass == 1 && selected && !hovered) ||
                (pass == 2 && hovered))
                DrawNote(g, note, selected, hovered);
        }
    mTransport.Draw(g, *this, unit, s, mLook.trackLength, mLook.inactive, mLook.playback);
    if (mLassoActive)
    {
        g.setColour(juce::Colour(0xffffffffu));
        // Converts the lasso from steps and height fractions back to pixels, so it is scaled by a
        // different factor on each axis.
        g.drawRect(juce::Rectangle<float>(mLassoRect.getX() * unit, mLassoRect.getY() * height,
                                          mLassoRect.getWidth() * unit, mLassoRect.getHeight() * height),
                   2.0f);
    }
}

} // namespace Brenvik::JuceBrenvikLib
