/*
 * Supplies the column layout and the in-place editors for a list of MIDI controller assignments. A
 * row is identified by its (cc, channel) pair, and LookUpMidiPair turns that pair into a parameter
 * and a range from 0 to 1. The channel menu and the controller box both end in MoveAssignment,
 * which carries an assignment to another pair. The range sliders keep the pair and rewrite one of
 * its bounds at each drag step. Both routes finish with StoreAssignmentEdits, after the move or
 * when the drag ends.
 */
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignmentRowEditors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"

namespace Brenvik::JuceBrenvikLib
{

const std::vector<MidiAssignmentColumn>& MidiAssignmentColumns()
{
    using J = juce::Justification;
    // Built on the first call and shared by later ones, so the returned reference stays valid. The
    // width ratios add up to 1.0 (0.10 + 0.15 + 0.35 + 0.20 + 0.20), so widening one column means
    // narrowing another. The list's justification comes before the header's.
    static const std::vector<MidiAssignmentColumn> columns = {
        {"Ch", 0.10f, J::centred, J::centred},
        {"CC", 0.15f, J::centred, J::centred},
        {"Control", 0.35f, J::centredLeft, J::centredLeft},
        {"Min", 0.20f, J::centred, J::centredLeft},
        {"Max", 0.20f, J::centred, J::centredLeft},
    };
    return columns;
}

MidiPairAssignment LookUpMidiPair(IMidiAssignmentManager& manager, int32_t cc, int32_t channel,
                                  bool controllerEditMode)
{
    MidiPairAssignment pair;
    if (controllerEditMode)
    {
        // A pair without an entry leaves the defaults: paramId -1 and the full range 0 to 1.
        if (const MidiCCAssignment* entry = manager.GetCurrentMidiConfig(true).FindCCAssignment(cc, channel))
        {
            pair.paramId = entry->paramId;
            // The entry holds its bounds in 0..127 steps while callers work in 0..1, so 64 becomes
            // about 0.504.
            pair.min = static_cast<float>(entry->min) / 127.0f;
            pair.max = static_cast<float>(entry->max) / 127.0f;
        }
        return pair;
    }
    const MidiAssignmentInfo info = manager.GetAssignment(cc, channel, false);
    // paramId stays -1 when nothing is found, but the bounds are taken from the manager's answer
    // either way.
    if (info.found)
        pair.paramId = info.paramId;
    pair.min = info.min;
    pair.max = info.max;
    return pair;
}

// Needs a manager and a target that differs from the current pair; ChooseChannel and CommitText
// check both before they call. The order matters: read the old assignment, clear both pairs,
// assign, restore the range, then store.
void MidiAssignementWidgetBase::MoveAssignment(int32_t toCc, int32_t toChannel)
{
    // Read before the removals: the list sets cc to -1 when it hears of them.
    const int32_t fromCc = cc;
    const int32_t fromChannel = channel;
    const MidiPairAssignment current = LookUpMidiPair(*manager, fromCc, fromChannel, controllerEditMode);
    const MidiCCAssignment* own =
        manager->GetCurrentMidiConfig(controllerEditMode).FindCCAssignment(fromCc, fromChannel);
    // Copied into a bool now, because the entry that own points to is about to be removed.
    const bool nonExclusive = own != nullptr && own->nonExclusive;
    editing = true;
    // By pair, not by parameter: a parameter's other controllers are other
    // rows, which the move leaves alone.
    manager->RemoveMIDICCAssignment(toCc, toChannel, controllerEditMode, /*notifyHost=*/false);
    // Silent like the removal before it, so the host is not told of a state in which the parameter
    // has lost this controller.
    manager->RemoveMIDICCAssignment(fromCc, fromChannel, controllerEditMode, /*notifyHost=*/false);
    // The host hears once, of the assignments as the move leaves them.
    manager->AssignMIDICC(current.paramId, toCc, toChannel, controllerEditMode, nonExclusive,
                          /*notifyHost=*/true);
    // AssignMIDICC takes no range, so the saved bounds are put on the new pair separately.
    manager->SetAssignmentRange(toCc, toChannel, controllerEditMode, current.min, current.max);
    // The widget takes on its new pair while editing is still true, undoing the -1 that the
    // removals may have left in cc.
    cc = toCc;
    channel = toChannel;
    editing = false;
    manager->StoreAssignmentEdits();
}

// ---- Channel selector ----

MidiAssignementChannel::MidiAssignementChannel(int32_t paramId)
    : SmartComponent("Channel_Selector_" + std::to_string(paramId))
{
    // A faint light over the cell shows where a click opens the menu.
    SetStateColour(StateColour::HoverFill, juce::Colour(0x16FFFFFFu));
    setRepaintsOnMouseActivity(true);
}

void MidiAssignementChannel::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    if (!isEnabled() && !GetReactToMouseWhenDisabled())
        return;
    juce::PopupMenu menu;
    for (int n = 1; n <= 16; ++n)
        menu.addItem(n, juce::String(n));
    // The menu answers later, when the row may already have been deleted; the SafePointer then
    // reads as null.
    const SafePointer<MidiAssignementChannel> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                       [self](int choice)
                       {
                           // A choice of 0 means the menu was dismissed, which is why the items
                           // start at 1. Channels are kept from 0, so picking 10 passes 9.
                           if (self != nullptr && choice > 0)
                               self->ChooseChannel(choice - 1);
                       });
}

void MidiAssignementChannel::ChooseChannel(int32_t newChannel)
{
    // Picking the current channel stops here; otherwise MoveAssignment would remove and rebuild
    // the same pair.
    if (manager == nullptr || newChannel == channel || newChannel < 0 || newChannel > 15)
        return;
    MoveAssignment(cc, newChannel);
}

// ---- Controller box ----

namespace
{

// The number shows as the box's own text; its editor only while typing.
STextBoxAttribute ControllerBoxAttributes()
{
    STextBoxAttribute attributes;
    attributes.editable = true;
    attributes.hideEditorIfNotFocused = true;
    return attributes;
}

} // namespace

MidiAssignementCC::MidiAssignementCC(int32_t paramId)
    : TextBox("CC_Selector_" + std::to_string(paramId), ControllerBoxAttributes())
{
}

void MidiAssignementCC::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    TextBox::textEditorReturnKeyPressed(editor);
    CommitText(GetFullText());
}

void MidiAssignementCC::textEditorFocusLost(juce::TextEditor& editor)
{
    // Leaving the box goes through the base class's Return handling, so both ways out commit
    // alike. A focus loss that follows Return does no second move, since cc already equals the
    // number.
    TextBox::textEditorReturnKeyPressed(editor);
    CommitText(GetFullText());
}

void MidiAssignementCC::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    TextBox::textEditorEscapeKeyPressed(editor);
    // Puts back the last committed text in place of what was being typed; the assignment is not
    // touched.
    GetEditor().setText(mCommitted, true);
}

void MidiAssignementCC::CommitText(const std::string& text)
{
    mCommitted = text;
    // strtol reads the leading number and gives 0 for none.
    const long typed = std::strtol(text.c_str(), nullptr, 10);
    // "200" gives 127, "-5" gives 0, and text without a leading number also gives 0.
    const auto newCc = static_cast<int32_t>(std::clamp(typed, 0L, 127L));
    if (manager == nullptr || newCc == cc)
        return;
    MoveAssignment(newCc, channel);
}

// ---- Range sliders ----

MidiMinMaxSlider::MidiMinMaxSlider(int32_t paramId, bool isMax, IMidiAssignmentManager* manager,
                                   IParameterController* controller, int32_t ccNumber, int32_t channelNumber,
                                   bool controllerEditMode)
    : IUncontrolledSlider("Param_" + std::to_string(paramId) + (isMax ? "_Max_Slider" : "_Min_Slider")),
      cc(ccNumber), channel(channelNumber), mManager(manager), mController(controller), mIsMax(isMax),
      mControllerEditMode(controllerEditMode)
{
    // The bar is transparent, leaving the value text to show the bound. The range is not read
    // here: mShown stays 0 until ReloadRange or SetValue runs.
    SetBarColour(juce::Colours::transparentWhite);
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
}

void MidiMinMaxSlider::SetValue(float value)
{
    // Rounds to the nearest of the 127 steps: 0.5 becomes 63.5, then 64, and is kept as 64/127,
    // about 0.504.
    const float q = static_cast<float>(static_cast<uint8_t>(std::lround(value * 127.0f))) / 127.0f;
    if (mManager != nullptr)
    {
        // SetAssignmentRange takes both bounds, so the other one is read afresh and passed back
        // unchanged. This picks up a change made by the slider for the opposite bound.
        const MidiPairAssignment current = LookUpMidiPair(*mManager, cc, channel, mControllerEditMode);
        if (mIsMax)
            mManager->SetAssignmentRange(cc, channel, mControllerEditMode, current.min, q);
        else
            mManager->SetAssignmentRange(cc, channel, mControllerEditMode, q, current.max);
        mRangeEdited = true;
    }
    // Shows the rounded value, so the text matches what was handed to the manager.
    mShown = q;
    repaint();
}

void MidiMinMaxSlider::mouseUp(const juce::MouseEvent& e)
{
    IUncontrolledSlider::mouseUp(e);
    // Once per drag, not at every step of it.
    if (!mRangeEdited || mManager == nullptr)
        return;
    // Cleared so that a later click without a drag stores nothing.
    mRangeEdited = false;
    mManager->StoreAssignmentEdits();
}

// Brings the shown bound in line with the manager without writing anything back. Without a manager
// the last shown value stays.
void MidiMinMaxSlider::ReloadRange()
{
    if (mManager != nullptr)
    {
        const MidiPairAssignment current = LookUpMidiPair(*mManager, cc, channel, mControllerEditMode);
        mShown = mIsMax ? current.max : current.min;
    }
    repaint();
}

std::string MidiMinMaxSlider::GetValueText() const
{
    if (mController == nullptr)
        return {};
    // The range reads in the parameter's own units, as its knob does.
    if (std::string text = mController->GetValueTextAt(mShown); !text.empty())
        return text;
    // Used when the controller has no text of its own for this value: the 0..1 bound is mapped to
    // the parameter's plain value, formatted with the mapping's precision and followed by the
    // unit.
    const MappingTools::PotardMapping& mapping = mController->GetMapping();
    return MappingTools::FormatFloat(mapping.precision, mapping.ToPlain(mShown)) + mController->GetUnit();
}

void MidiMinMaxSlider::DrawBackground(juce::Graphics& g)
{
    // The base class paints first so that the text lies on top.
    IUncontrolledSlider::DrawBackground(g);
    g.setColour(mTextColour);
    g.setFont(mTextHeight);
    g.drawText(GetValueText(), getLocalBounds(), juce::Justification::centredLeft, true);
}

} // namespace Brenvik::JuceBrenvikLib
