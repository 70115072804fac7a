// The two parts of a preset, the split between them, the controller's LEDs,
// the soft-connect handshake and the third model's part shortcuts.
#include "wrapperlib/src/core/Midi/HardwareParts.h"

#include <algorithm>
#include <cmath>

#include "basictools/MidiNoteNames.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/MidiControllerBrowser.h"
#include "wrapperlib/src/core/Midi/DRW3Browser.h"
#include "wrapperlib/src/core/Midi/IHardwareDisplay.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{
using JuceBrenvikLib::PresetLoadFlags;
using JuceBrenvikLib::PresetLoadOrigin;

namespace
{

constexpr uint8_t kMessageScreen = 23;
constexpr uint8_t kPartsScreen = 29;
constexpr uint8_t kPartSettingScreen = 30;
// The parameter must report exactly this many items or UpdatePartLEDState refuses to write. The
// same number is the divisor for the written value, so both uses have to change together.
constexpr int32_t kPartLedStates = 7;
constexpr int32_t kScreenButtonLedStates = 4;
// What the browser is told when it removes a part.
constexpr PresetLoadOrigin kRemovePartOrigin = PresetLoadOrigin::kHardwarePart;

// Mode 1 with the multi instrument and a part 1.
bool HasFirstPart(const JuceBrenvikLib::PresetDataId& id)
{
    // Looks at part 1 only. Callers that need a two-part preset also test instrumentPart2
    // themselves.
    return id.mode == 1 && (id.instrumentId == 60 || id.instrumentId == 1) && id.instrumentPart1 != 0;
}

std::string Byte(int32_t value)
{
    // Builds a string of exactly one character, so 0 becomes a one-byte field holding a zero byte
    // and not an empty string. Values outside one byte are narrowed by the cast.
    return std::string(1, static_cast<char>(value));
}

// Truncated value x scale; 0 for NaN and infinities.
int32_t Scaled(float value, float scale)
{
    // The check comes before the clamp because std::clamp lets NaN through, and converting NaN to
    // an integer is undefined.
    if (!std::isfinite(value))
        return 0;
    // The clamp keeps the product inside the int32_t range before the cast. The cast drops the
    // fraction, so 0.9 x 3 = 2.7 gives 2.
    return static_cast<int32_t>(std::clamp(value * scale, -1e6f, 1e6f));
}

} // namespace

// A parameter's position in the internal name list is the index its id is looked up by, so the
// name must match an entry exactly. An unknown name gives nullopt, and callers treat that as the
// parameter being absent.
std::optional<uint32_t> HardwareParts::FindInternal(std::string_view name) const
{
    const auto& names = InternalParamIds::GetInternalNames();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return std::nullopt;
    return mController->GetParameters().GetInternalParamId(static_cast<int32_t>(found - names.begin()), 0);
}

std::optional<int32_t> HardwareParts::ReadNote(std::string_view name) const
{
    const std::optional<uint32_t> id = FindInternal(name);
    if (!id)
        return std::nullopt;
    // The stored value is a fraction of 128 notes: 0.5 gives 64. A value of 1.0 would give 128,
    // which the clamp brings back to 127, the highest MIDI note.
    return std::clamp(
        Scaled(mController->GetParameters().GetParamInterface(*id).GetValue().GetFloat(), 128.0f), 0, 127);
}

int32_t HardwareParts::GetPartSelection() const
{
    PresetManager* presets = mController->GetPresetManager();
    if (presets == nullptr)
        return 0;
    return std::clamp(Scaled(presets->GetControlParameterC(), 3.0f), 0, 2);
}

void HardwareParts::SendPartScreen(const std::string& screen, const std::string& title)
{
    // The current state brings the button records up to date before mScreenButtons is packed
    // below. In the opposite order the screen would go out with the labels and icons of the
    // previous update.
    mDisplay.GetDrw3Browser().GetCurrentState().Update();
    mDisplay.SendScreen(screen, OutputHWManager::BuildTitlePayload(0, title),
                        OutputHWManager::BuildScreenButtonsPayload(mScreenButtons));
}

// Hands the new selection to the screens, refreshes the part LED, then either announces the
// controlled part or just redraws the preset.
void HardwareParts::OnPartSelectionChanged()
{
    PresetManager* presets = mController->GetPresetManager();
    const int32_t selection = GetPartSelection();
    if (mDisplay.HasScreenTree())
    {
        if (MidiControllerBrowser* browser = mDisplay.GetControllerBrowser())
            browser->SetControlledSlot(selection);
    }
    if (mDisplay.IsDorvelZiderivid3())
    {
        UpdatePartLEDState();
        const float value = presets != nullptr ? presets->GetControlParameterC() : 0.0f;
        // This is the same threshold at which GetPartSelection leaves 0: 0.3 fails with 0.9, 0.4
        // passes with 1.2. It also guards the dereference below, since a null preset manager
        // leaves value at 0 and cannot get past this test.
        if (value * 3.0f >= 1.0f)
        {
            const bool adding = mDisplay.RequireBrowser().Host().GetMultiPartMode() != 0;
            const JuceBrenvikLib::PresetData& current = presets->GetCurrentPreset();
            // The message needs a preset that has both parts, and is held back while the host's
            // multi-part mode is non-zero, which SelectPartToLoad uses as the number of the part
            // being added or replaced.
            if (!adding && HasFirstPart(current.id) && current.id.instrumentPart2 != 0)
            {
                mPartScreen = PartScreen::kControllingPart;
                if (!mDisplay.HasScreenTree())
                    mDisplay.GetDrw3Browser().SwitchTo(DRW3Browser::kControllingPart);
                // The preset is redrawn first so that the message sent next is the later of the
                // two and the one remembered.
                mDisplay.RedisplayPreset();
                mDisplay.SetHardwareDisplay(
                    OutputHWManager::BuildFieldsPayload(
                        kMessageScreen,
                        {{1, "Controlling P" + std::to_string(selection)}, {2, "Long press to edit"}},
                        /*endMark=*/false),
                    /*remember=*/true);
                // Leaves early because the preset has already been redrawn. Falling through would
                // draw it again after the message.
                return;
            }
        }
    }
    mDisplay.RedisplayPreset();
}

// Part 0 goes back to showing the current preset. Otherwise the add or replace text is prepared
// and then passed to the screen tree or, on a ziderivid model without one, to the DRW3 state.
void HardwareParts::SelectPartToLoad(int32_t part)
{
    MidiControllerBrowser* screens = mDisplay.HasScreenTree() ? mDisplay.GetControllerBrowser() : nullptr;
    // The screens open the part screen on this signal.
    if (screens != nullptr && part >= 0 && part <= 2)
        screens->hotswappedSlotChanged(part);
    if (part == 0)
    {
        mDisplay.DisplayCurrentPreset(true);
        return;
    }
    // The wording follows the host's multi-part mode and not the part argument, which serves only
    // for the signal and the zero test above.
    const int32_t target = mDisplay.RequireBrowser().Host().GetMultiPartMode();
    bool replacing = false;
    if (PresetManager* presets = mController->GetPresetManager();
        presets != nullptr && target >= 1 && target <= 2)
    {
        const std::vector<JuceBrenvikLib::PresetDataId>& parts = presets->GetCurrentPreset().children;
        // Parts count from 1 and children from 0. The size test comes first so the index is never
        // out of range. With target 2 and one child the part is missing, so the text becomes
        // "Adding Part 2"; a child whose instrumentId is 0 also counts as empty.
        replacing = static_cast<size_t>(target) <= parts.size() &&
                    parts[static_cast<size_t>(target - 1)].instrumentId != 0;
    }
    mAddReplaceText = (replacing ? "Replacing Part " : "Adding Part ") + std::to_string(target);
    if (screens != nullptr)
    {
        // The text is handed over before the button text is updated and the hotswap state is
        // entered, so both steps can rely on it.
        screens->textForAddOrReplaceSlot(mAddReplaceText);
        screens->UpdateAddPartButtonText();
        screens->EnterHotswapState();
    }
    else if (!mDisplay.HasScreenTree() && mDisplay.IsDorvelZiderivid3())
    {
        // The page and mAddReplaceText are both set before the switch, because SwitchTo carries
        // only a state id.
        mPartScreen = PartScreen::kAddingOrReplacingPart;
        mDisplay.GetDrw3Browser().SwitchTo(DRW3Browser::kAddingOrReplacingPart);
    }
}

void HardwareParts::SelectLiveSlot()
{
    ParamMappingMgr& mapping = mController->GetParamMappingMgr();
    mapping.SelectSlotFromHardware(mapping.GetCurrentSlot(), 0);
    UpdatePartLEDState();
}

void HardwareParts::SelectSlotFromHardware(int32_t slot)
{
    // A negative slot is refused before the cast below, which would turn -1 into 4294967295.
    if (!mController->mInitialised || slot < 0)
        return;
    ParamMappingMgr& mapping = mController->GetParamMappingMgr();
    mapping.SelectSlotFromHardware(mapping.GetCurrentSlot(), static_cast<uint32_t>(slot));
}

void HardwareParts::RemoveSlotOnCurrentPreset(int32_t part)
{
    // Parts are numbered from 1 here. Any other number is logged and nothing is loaded.
    if (part != 1 && part != 2)
    {
        BRENVIK_LOG("controllers", kLogError,
                    "OutputHWManager - Trying to remove a slot that does not exists : ", part);
        return;
    }
    // An empty path loads nothing into the part, which removes it.
    mDisplay.RequireBrowser().LoadPresetFromPath(kRemovePartOrigin, part, "", PresetLoadFlags::kNone);
}

// Works in two passes on a model without the screen tree. A call from another state only records
// the arguments and switches; a call made while the parts state is current passes that branch and
// builds the page.
void HardwareParts::DisplayPartsEditing(int32_t selectedField, bool editing)
{
    if (!mDisplay.IsDorvelZiderivid3())
        return;
    mPartScreen = PartScreen::kEditingParts;
    if (!mDisplay.HasScreenTree() && mDisplay.GetDrw3Browser().GetStateId() != DRW3Browser::kEditingParts)
    {
        // Entering the parts state shows the page.
        mSelectedPartField = selectedField;
        // Field and editing flag are stored ahead of the switch, which has no argument to carry
        // them. The return then keeps this outer call from sending a page of its own.
        mPartsEditing = editing;
        mDisplay.GetDrw3Browser().SwitchTo(DRW3Browser::kEditingParts);
        return;
    }
    const std::optional<int32_t> start1 = ReadNote("Slot1_LowNote");
    const std::optional<int32_t> stop1 = ReadNote("Slot1_HighNote");
    const std::optional<int32_t> start2 = ReadNote("Slot2_LowNote");
    const std::optional<int32_t> stop2 = ReadNote("Slot2_HighNote");
    if (!start1 || !stop1 || !start2 || !stop2)
    {
        // If even one of the four limits has no parameter, the title and screen are left empty and
        // only the button line is sent, since a partial range cannot be drawn.
        mDisplay.SendScreen("", "", OutputHWManager::BuildScreenButtonsPayload(mScreenButtons));
    }
    else
    {
        static const std::array<const char*, 4> kFieldTitles{
            "Part 1 Start: ", "Part 1 Stop: ", "Part 2 Start: ", "Part 2 Stop: "};
        // The order matches kFieldTitles, and selectedField indexes both arrays, so they must be
        // changed together.
        const std::array<int32_t, 4> notes{*start1, *stop1, *start2, *stop2};
        // While editing, the title names the selected limit and stays empty for a field outside 0
        // to 3. Otherwise adjoining ranges count as a split and the title gives part 1's edge
        // note: part 1 at 0 to 59 with part 2 at 60 to 127 shows the name of note 59, and the two
        // swapped shows note 60. A gap or an overlap gives "Multi Part".
        std::string title;
        if (editing)
        {
            if (selectedField >= 0 && selectedField < 4)
                title = kFieldTitles[static_cast<size_t>(selectedField)] +
                        MidiNoteName(notes[static_cast<size_t>(selectedField)]);
        }
        else if (*start2 == *stop1 + 1)
            title = "Split Point: " + MidiNoteName(*stop1);
        else if (*stop2 + 1 == *start1)
            title = "Split Point: " + MidiNoteName(*start1);
        else
            title = "Multi Part";
        // Each limit fits one raw byte because ReadNote keeps it within 0 to 127. Fields 5 and 6
        // carry the selected field and the editing flag the same way, not as digits.
        SendPartScreen(OutputHWManager::BuildFieldsPayload(kPartsScreen,
                                                           {{1, Byte(*start1)},
                                                            {2, Byte(*stop1)},
                                                            {3, Byte(*start2)},
                                                            {4, Byte(*stop2)},
                                                            {5, Byte(selectedField)},
                                                            {6, Byte(editing ? 1 : 0)}},
                                                           /*endMark=*/false),
                       title);
    }
    UpdatePartLEDState();
    // Recorded on this path too, so a field change within the parts state is kept as well.
    mSelectedPartField = selectedField;
    mPartsEditing = editing;
}

void HardwareParts::DisplayPartOctave(int32_t part)
{
    if (!mDisplay.IsDorvelZiderivid3())
        return;
    int32_t octave = 0;
    if (part == 1 || part == 2)
    {
        // Eight steps shifted by 4 put zero in the middle: 0.5 gives 4 - 4 = 0, 0.625 gives 1 and
        // 0.0 gives -4. When the parameter is not found, or part is neither 1 nor 2, the octave
        // stays 0.
        if (const std::optional<uint32_t> id =
                FindInternal(part == 1 ? "Slot1_TransposeOctave" : "Slot2_TransposeOctave"))
            octave =
                Scaled(mController->GetParameters().GetParamInterface(*id).GetValue().GetFloat(), 8.0f) - 4;
    }
    SendPartScreen(OutputHWManager::BuildFieldsPayload(
                       kPartSettingScreen, {{1, "Octave"}, {2, std::to_string(octave)}}, /*endMark=*/false),
                   "Editing part " + std::to_string(part));
}

void HardwareParts::DisplayPartMidiChannel(int32_t part)
{
    if (!mDisplay.IsDorvelZiderivid3())
        return;
    int32_t index = 0;
    // Any part other than 1 or 2 yields no id, so it is shown with index 0 as its text.
    const std::optional<uint32_t> id =
        part == 1 || part == 2 ? FindInternal(part == 1 ? "Slot1_MidiChannel" : "Slot2_MidiChannel")
                               : std::nullopt;
    std::string text;
    if (id)
    {
        index = Scaled(mController->GetParameters().GetParamInterface(*id).GetValue().GetFloat(), 16.0f);
        const ItemList* items = mController->GetParamDescriptorById(*id).mItemList;
        // The index is checked for sign before the cast to size_t and against the list length
        // after it. A value of 1.0 gives 16, which has a name only if the list holds at least 17
        // entries.
        if (items != nullptr && index >= 0 && static_cast<size_t>(index) < items->mNames.size())
            text = items->mNames[static_cast<size_t>(index)];
    }
    // Falls back to the bare index when there is no list, the index is past its end or the name
    // found is empty.
    DisplayPartMidiChannelText(part, text.empty() ? std::to_string(index) : text);
}

void HardwareParts::DisplayPartMidiChannelText(int32_t part, const std::string& text)
{
    if (!mDisplay.IsDorvelZiderivid3())
        return;
    SendPartScreen(OutputHWManager::BuildFieldsPayload(kPartSettingScreen, {{1, "Midi Ch."}, {2, text}},
                                                       /*endMark=*/false),
                   "Editing part " + std::to_string(part));
}

// Only draws the question. The removal itself is done by RemoveSlotOnCurrentPreset.
void HardwareParts::DisplayRemovePartPrompt()
{
    if (!mDisplay.IsDorvelZiderivid3())
        return;
    SendPartScreen(
        OutputHWManager::BuildFieldsPayload(26, {{1, "Remove Part 2 ?"}, {3, Byte(10)}}, /*endMark=*/false),
        "");
}

void HardwareParts::DisplaySplitPoint(int32_t note, bool on)
{
    // The screen tree shows the split point on its own screens.
    if (mDisplay.HasScreenTree())
    {
        if (MidiControllerBrowser* browser = mDisplay.GetControllerBrowser())
        {
            ControllerEvent event;
            event.kind = ControllerEvent::kSplitPoint;
            // Packs the on flag and the note into one number. Notes stay below 128, so adding 256
            // cannot collide with them: note 60 is sent as 316 when on and as 60 when off.
            event.number = (on ? 256 : 0) + note;
            SysexComponent::DispatchEvent(*browser, event);
        }
        // With a screen tree the text versions below are skipped, even when there is no controller
        // browser to take the event.
        return;
    }
    // When the split is off the note is ignored and only "Off" is shown.
    const std::string text = on ? MidiNoteName(note) : "Off";
    if (mDisplay.IsDorvelZiderivid3())
        mDisplay.SetHardwareDisplay(
            OutputHWManager::BuildFieldsPayload(
                kMessageScreen, {{1, "Split Point : " + text}, {2, ""}, {3, Byte(0)}}, /*endMark=*/false),
            true);
    else
        mDisplay.SetHardwareDisplay("Split Point:\n" + text, /*remember=*/true);
}

void HardwareParts::DisplaySplitPointSetting()
{
    if (!mDisplay.IsDorvelZiderivid3())
        return;
    mDisplay.SetHardwareDisplay(
        OutputHWManager::BuildFieldsPayload(
            18, {{1, "Split point setting"}, {2, "Press a key to set split\nOr release button to edit"}},
            /*endMark=*/false),
        /*remember=*/true);
}

void HardwareParts::DisplayMessage(const std::string& line1, const std::string& line2, uint8_t code)
{
    if (!mDisplay.IsDorvelZiderivid3())
        return;
    mDisplay.SetHardwareDisplay(OutputHWManager::BuildFieldsPayload(kMessageScreen,
                                                                    {{1, line1}, {2, line2}, {3, Byte(code)}},
                                                                    /*endMark=*/false),
                                /*remember=*/true);
}

void HardwareParts::SetHardwareScreenButtonLEDState(int32_t button, int32_t state)
{
    if (button < 0 || button > 3)
        return;
    // Buttons count from 0 and parameter names from 1, so button 0 writes
    // HardwareDisplayLEDControl1.
    const std::optional<uint32_t> id = FindInternal("HardwareDisplayLEDControl" + std::to_string(button + 1));
    if (!id)
        return;
    // The write below moves in quarters, which select the right item only if the parameter has
    // four of them. Any other count is logged and the LED is left alone.
    if (mController->GetParameters().GetParamInterface(*id).GetItemCount() !=
        static_cast<uint32_t>(kScreenButtonLedStates))
    {
        BRENVIK_LOG("midi", kLogError,
                    "OutputHWManager hardware screen button LED States don't match with parameter values "
                    "items nb for ",
                    mController->GetParameters().GetParamInterface(*id).GetName());
        return;
    }
    // States 0 to 3 become 0, 0.25, 0.5 and 0.75, the start of each item's quarter. A state
    // outside that range is clamped, so 7 is written as 3.
    mController->SetParamValueFromSource(ParamSource::kController, *id,
                                         ParamValue(static_cast<float>(std::clamp(state, 0, 3)) * 0.25f));
}

// The controller browser gets the button first, then the DRW3 state when there is no screen tree,
// and last the LED follows the press.
void HardwareParts::HandleScreenButton(int32_t button, bool pressed)
{
    if (mDisplay.GetControllerBrowser() != nullptr)
    {
        ControllerEvent event;
        event.kind = ControllerEvent::kButton;
        event.number = button;
        event.pressed = pressed;
        // An event the browser handles ends here, so neither the DRW3 state nor the LED write
        // below runs for it.
        if (SysexComponent::DispatchEvent(*mDisplay.GetControllerBrowser(), event))
            return;
    }
    if (!mDisplay.IsDorvelZiderivid3())
        return;
    if (!mDisplay.HasScreenTree())
    {
        mDisplay.GetDrw3Browser().GetCurrentState().OnScreenButton(button, pressed);
        // The buttons line follows what the press did.
        mDisplay.GetDrw3Browser().GetCurrentState().Update();
        mDisplay.ResendScreen(OutputHWManager::BuildScreenButtonsPayload(mScreenButtons));
    }
    if (button < 0 || button > 3)
        return;
    // Read after the state has reacted and updated, so the LED follows the button's new role and
    // not the one it had when pressed.
    const uint8_t led = mScreenButtons[static_cast<size_t>(button)].ledState;
    // A held button shows state 2 only if its record is lit at all. One with state 0 stays dark,
    // and on release the stored state is written back.
    SetHardwareScreenButtonLEDState(button, pressed && led != 0 ? 2 : led);
}

void HardwareParts::UpdatePartLEDState()
{
    if (!mDisplay.IsDorvelZiderivid3())
        return;
    const std::optional<uint32_t> id = FindInternal("HardwarePartLEDControl");
    if (!id)
        return;
    // The value written below is a fraction of seven, so a parameter with another item count would
    // show the wrong state. The mismatch is logged and nothing is written.
    if (mController->GetParameters().GetParamInterface(*id).GetItemCount() !=
        static_cast<uint32_t>(kPartLedStates))
    {
        BRENVIK_LOG("midi", kLogError,
                    "OutputHWManager Part button LED States don't match with parameter values items nb for ",
                    mController->GetParameters().GetParamInterface(*id).GetName());
        return;
    }
    // 0 stays when the preset does not have both parts. Otherwise 1 to 3 is 1 plus the part
    // selection, and 4 means parts are being edited, which takes precedence over the selection.
    int32_t state = 0;
    PresetManager* presets = mController->GetPresetManager();
    // A part operation: 4 + the part being added, which is none here.
    if (!mDisplay.HasScreenTree() && mDisplay.GetDrw3Browser().GetCurrentState().IsEditingParts())
    {
        state = 4;
    }
    else if (presets != nullptr)
    {
        const JuceBrenvikLib::PresetDataId& current = presets->GetCurrentPreset().id;
        if (HasFirstPart(current) && current.instrumentPart2 != 0)
            state = 1 + GetPartSelection();
    }
    // Keeps the last state chosen. It is set only once the parameter has been found and its item
    // count matches.
    mPartLedState = state;
    // Seven states written over seven steps, as the controller reads them.
    mController->SetParamValueFromSource(ParamSource::kController, *id,
                                         ParamValue(static_cast<float>(state) / kPartLedStates));
}

void HardwareParts::UpdatePresetModifiedLed(bool pressed)
{
    if (!mDisplay.IsDorvel3())
        return;
    const std::optional<uint32_t> id = FindInternal("HardwareSaveLEDControl");
    if (!id)
        return;
    float value = 0.0f;
    PresetManager* presets = mController->GetPresetManager();
    // The LED stays at 0 unless the preset may be overwritten and the preset manager reports
    // changes. Then a press gives 1.0, and a release gives 0.5 if the display also regards the
    // preset as modified. The null test must stay first, as the other calls go through the
    // pointer.
    if (presets != nullptr && presets->CanSaveOverPreset(presets->GetCurrentPreset().id) &&
        presets->IsCurrentPresetModified())
        value = pressed ? 1.0f : (mDisplay.IsPresetModified() ? 0.5f : 0.0f);
    mController->SetParamValueFromSource(ParamSource::kController, *id, ParamValue(value));
}

void HardwareParts::UpdateUndoRedoLed(bool undo, bool pressed)
{
    const UndoSystem& history = mController->GetUndo().GetUndoSystem();
    const bool possible = undo ? history.CanUndo() : history.CanRedo();
    // State 0 means there is nothing to undo or redo, 1 that there is and 2 that the button is
    // held as well. The flag is inverted because WriteUndoRedoLed asks whether the LED is the redo
    // one.
    WriteUndoRedoLed(!undo, possible ? (pressed ? 2 : 1) : 0);
}

void HardwareParts::WriteUndoRedoLed(bool redo, int32_t state)
{
    const std::optional<uint32_t> id =
        FindInternal(redo ? "HardwareRedoLEDControl" : "HardwareUndoLEDControl");
    // A reference into the two-entry cache, 0 for undo and 1 for redo, so the assignment below
    // updates the array. An unchanged state is not written again.
    int32_t& last = mUndoRedoLedState[redo ? 1 : 0];
    if (!id || state == last)
        return;
    // Recorded only after the id is known, so a state that could not be sent is not mistaken for
    // one that was.
    last = state;
    const uint32_t items = mController->GetParameters().GetParamInterface(*id).GetItemCount();
    // Spreads the states over the whole range, unlike the other LED writers, which divide by the
    // item count: with three items, states 0, 1 and 2 become 0, 0.5 and 1. A parameter with fewer
    // than two items gets 0, which avoids dividing by zero.
    const float value =
        items > 1 ? std::min(1.0f, static_cast<float>(state) / static_cast<float>(items - 1)) : 0.0f;
    mController->SetParamValueFromSource(ParamSource::kController, *id, ParamValue(value));
}

void HardwareParts::SendSoftConnect(bool active)
{
    BRENVIK_LOG("controllers", kLogDebug, "active=", active ? 1 : 0);
    // This parameter is in the reserved name list, which has its own id lookup, so FindInternal
    // cannot be used for it.
    const auto& names = InternalParamIds::GetReservedInternalNames();
    const auto found = std::find(names.begin(), names.end(), "HardwareSendSoftConnect");
    const std::optional<uint32_t> id = mController->GetParameters().GetReservedInternalParamId(
        static_cast<int32_t>(found - names.begin()), 0);
    if (!id)
        return;
    mController->SetParamValueFromSource(ParamSource::kController, *id, ParamValue(active ? 1.0f : 0.0f));
    OutputMidiManager* output = mController->GetHardwareControls().FindOutputMidiManager();
    // Runs only when disconnecting, with an output manager present and a host other than the
    // standalone one. The parameter above is written in either case.
    if (!active && output != nullptr && mController->GetHostName() != kStandaloneHostName)
        output->SendSoftDisconnectIfSilent();
}

void HardwareParts::OnSoftConnect()
{
    BRENVIK_LOG("controllers", kLogDebug, "Received soft connect event");
    // Answers the controller first, then tells the controller browser if there is one.
    SendSoftConnect(true);
    if (mDisplay.GetControllerBrowser() != nullptr)
    {
        ControllerEvent event;
        event.kind = ControllerEvent::kSoftConnect;
        SysexComponent::DispatchEvent(*mDisplay.GetControllerBrowser(), event);
    }
}

void HardwareParts::ResetSabrel3Display()
{
    if (mDisplay.IsSabrel3())
        mDisplay.SetHardwareDisplay("_Q", /*remember=*/true);
}

namespace
{

// A float parameter's value; data is logged and counts as absent.
std::optional<float> FloatOf(const ParamValue& value)
{
    if (value.IsFloat())
        return value.GetFloat();
    BRENVIK_LOG("internal", kLogError, "GetFloat called on a ParamValue containing data.");
    return std::nullopt;
}

} // namespace

void HardwareParts::SetSplitShortcut(bool pressed)
{
    if (const std::optional<uint32_t> id = FindInternal("SplitPointMode"))
        mController->SetParamValueFromSource(ParamSource::kController, *id,
                                             ParamValue(pressed ? 1.0f : 0.0f));
}

void HardwareParts::SetPartShortcut(int32_t part, bool pressed)
{
    if (!mDisplay.IsDorvel3())
        return;
    // Written before the LED refresh at the end, which reads this parameter back and stops unless
    // it is above 0.5. On a release the refresh therefore changes no LED.
    if (const std::optional<uint32_t> id = FindInternal("ControlPartShortcuts"))
        mController->SetParamValueFromSource(ParamSource::kController, *id,
                                             ParamValue(pressed ? 1.0f : 0.0f));
    mPartShortcutHeld = pressed;
    // Part is counted from 0 here, unlike the 1 and 2 used by the display methods. Another value
    // keeps the part chosen before.
    if (part == 0 || part == 1)
        mShortcutPart = part;
    UpdatePartShortcutLeds();
}

void HardwareParts::ShowPartTransposeOrOctave(int32_t part, const std::string& valueText, bool transpose,
                                              int32_t value)
{
    if (mDisplay.HasScreenTree())
    {
        if (MidiControllerBrowser* browser = mDisplay.GetControllerBrowser())
        {
            // The event carries both the ready-made text and the raw amount, while the plain text
            // display further down uses only valueText: part 1 with "2" and transpose false reads
            // "Part 1 Oct:" above "2".
            ControllerEvent event;
            event.kind = ControllerEvent::kPartValueShown;
            event.number = part;
            event.text = valueText;
            event.flag = transpose ? 1 : 0;
            event.amount = value;
            SysexComponent::DispatchEvent(*browser, event);
        }
        UpdatePartShortcutLeds();
        return;
    }
    mDisplay.SetHardwareDisplay("Part " + std::to_string(part) + (transpose ? " Transp" : " Oct") + ":\n" +
                                    valueText,
                                /*remember=*/true);
}

void HardwareParts::UpdatePartShortcutLeds()
{
    if (!mDisplay.IsDorvel3())
        return;
    const std::optional<uint32_t> id = FindInternal("ControlPartShortcuts");
    if (!id)
        return;
    // The LEDs are rewritten only while the shortcut is held. A value that holds data counts as
    // not held.
    const std::optional<float> held = FloatOf(mController->GetParameters().GetParamInterface(*id).GetValue());
    if (!held || *held <= 0.5f)
        return;
    const bool second = mShortcutPart != 0;
    const char* octave = second ? "Slot2_TransposeOctave" : "Slot1_TransposeOctave";
    const char* transpose = second ? "Slot2_Transpose" : "Slot1_Transpose";
    // Both LEDs of a pair read the same source parameter. SetPartShortcutLed tells minus from plus
    // by the LED's name.
    SetPartShortcutLed(octave, "HWOctaveMinusLEDColor");
    SetPartShortcutLed(octave, "HWOctavePlusLEDColor");
    SetPartShortcutLed(transpose, "HWTransposeMinusLEDColor");
    SetPartShortcutLed(transpose, "HWTransposePlusLEDColor");
}

void HardwareParts::SetPartShortcutLed(std::string_view source, std::string_view led)
{
    const std::optional<uint32_t> ledId = FindInternal(led);
    if (!ledId)
        return;
    // Direction comes from these two exact names. Any other LED name is treated as a minus LED, so
    // a new plus LED has to be added here.
    const bool up = led == "HWOctavePlusLEDColor" || led == "HWTransposePlusLEDColor";
    bool lit = false;
    if (const std::optional<uint32_t> sourceId = FindInternal(source))
    {
        const ItemList* items = mController->GetParamDescriptorById(*sourceId).mItemList;
        // A named empty list gives the reference below something that lives until the end of the
        // block when the parameter has no item list.
        const std::vector<std::string> noItems;
        const std::vector<std::string>& names = items != nullptr ? items->mNames : noItems;
        const auto count = static_cast<int32_t>(names.size());
        const float value =
            FloatOf(mController->GetParameters().GetParamInterface(*sourceId).GetValue()).value_or(0.0f);
        int32_t current = 0;
        // Skipped for an empty list, where the upper bound count - 1 would be -1 and the clamp
        // invalid. The inner clamp makes the cast well defined and the outer one keeps the index
        // in the list, so 1.0 with 9 items gives 9 and then 8.
        if (count > 0 && std::isfinite(value))
            current =
                std::clamp(static_cast<int32_t>(std::clamp(value * static_cast<float>(count), -1.0f, 1e6f)),
                           0, count - 1);
        // The neutral position is found by its text, so the list need not be symmetrical. With "0"
        // at index 4 of 9, a value of 0.7 gives index 6: the plus LED lights and the minus one
        // does not. At index 4 neither lights, nor does either when the list has no "0".
        const auto zero = std::find(names.begin(), names.end(), "0");
        if (zero != names.end())
        {
            const auto zeroIndex = static_cast<int32_t>(zero - names.begin());
            lit = up ? current > zeroIndex : current < zeroIndex;
        }
    }
    const uint32_t ledItems = mController->GetParameters().GetParamInterface(*ledId).GetItemCount();
    // The item index combines both facts: 0 and 1 are unlit for the first and second part, 2 and 3
    // are lit. With four items, a lit LED for the second part is 3 / 4 = 0.75.
    const float ledValue =
        ledItems > 0 ? static_cast<float>((lit ? 2 : 0) + mShortcutPart) / static_cast<float>(ledItems)
                     : 0.0f;
    mController->SetParamValueFromSource(ParamSource::kController, *ledId, ParamValue(ledValue));
}

} // namespace Brenvik::WrapperLib
