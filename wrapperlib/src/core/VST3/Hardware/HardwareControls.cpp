// What the keyboard controllers' reserved controls do when they move.
#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/MidiControllerBrowser.h"
#include "wrapperlib/src/core/Midi/DRW3Browser.h"
#include "wrapperlib/src/core/Midi/MidiRPN.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/core/VST3/ControllerLog.h"
#include "wrapperlib/src/core/VST3/Hardware/HardwareControls.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The order matters in one place: the four octave and transpose entries must stay together and in
// this order, because StepTransposeOrOctave subtracts kOctaveMinus to find the event name.
enum class Control
{
    kSelectPresetTimeout,
    kBrowsePreset,
    kValidatePreset,
    kBrowseFilter,
    kValidateFilter,
    kSelectMultiFilter,
    kSelectDorvelMk2Filter,
    kShift,
    kPreviousPreset,
    kNextPreset,
    kOctaveMinus,
    kOctavePlus,
    kTransposePlus,
    kTransposeMinus,
    kTab,
    kPartButton,
    kClearFilters,
    kActiveFilterPreset,
    kActiveFilterCategory,
    kBrowseBack,
    kDisplayButton,
    kSave,
    kUndo,
    kRedo,
    kBack,
    kSendValues,
    kReceiveSoftConnect,
    kControllerLock,
};

// What a parameter name stands for. The index tells apart names that share one control: the tab (0
// to 2), the display button (0 to 7), or the direction of a preset step (-1 or 1). Elsewhere it
// stays 0.
struct ControlEntry
{
    Control control;
    int32_t index = 0;
};

// Looked up by the exact parameter name, so a renamed parameter silently stops being a hardware
// control. The keys view string literals, which live as long as the program. The table is built on
// the first call and not changed afterwards.
const std::unordered_map<std::string_view, ControlEntry>& Controls()
{
    static const std::unordered_map<std::string_view, ControlEntry> controls{
        {"Select Preset Timeout", {Control::kSelectPresetTimeout}},
        {"Browse Preset", {Control::kBrowsePreset}},
        {"Validate Preset", {Control::kValidatePreset}},
        {"Browse Filter", {Control::kBrowseFilter}},
        {"Validate Filter", {Control::kValidateFilter}},
        {"Select Multi Filter", {Control::kSelectMultiFilter}},
        {"Select DorvelMk2 Filter", {Control::kSelectDorvelMk2Filter}},
        {"HW Controller Shift", {Control::kShift}},
        {"Previous Preset", {Control::kPreviousPreset, -1}},
        {"Next Preset", {Control::kNextPreset, 1}},
        {"Oct Minus", {Control::kOctaveMinus}},
        {"Oct Plus", {Control::kOctavePlus}},
        {"TransposePlus", {Control::kTransposePlus}},
        {"TransposeMinus", {Control::kTransposeMinus}},
        {"ControllerTabSelect1", {Control::kTab, 0}},
        {"ControllerTabSelect2", {Control::kTab, 1}},
        {"ControllerTabSelect3", {Control::kTab, 2}},
        {"MapControllerTab", {Control::kPartButton}},
        {"Clear Filters", {Control::kClearFilters}},
        {"Active Filter Preset", {Control::kActiveFilterPreset}},
        {"Active Filter Category", {Control::kActiveFilterCategory}},
        {"Browse Back", {Control::kBrowseBack}},
        {"HardwareDisplayControl1", {Control::kDisplayButton, 0}},
        {"HardwareDisplayControl2", {Control::kDisplayButton, 1}},
        {"HardwareDisplayControl3", {Control::kDisplayButton, 2}},
        {"HardwareDisplayControl4", {Control::kDisplayButton, 3}},
        {"HardwareDisplayControl5", {Control::kDisplayButton, 4}},
        {"HardwareDisplayControl6", {Control::kDisplayButton, 5}},
        {"HardwareDisplayControl7", {Control::kDisplayButton, 6}},
        {"HardwareDisplayControl8", {Control::kDisplayButton, 7}},
        {"HardwareSaveControl", {Control::kSave}},
        {"HardwareUndoControl", {Control::kUndo}},
        {"HardwareRedoControl", {Control::kRedo}},
        {"HardwareBackControl", {Control::kBack}},
        {"SendValuesToMIDIController", {Control::kSendValues}},
        {"HardwareReceiveSoftConnect", {Control::kReceiveSoftConnect}},
        {"MIDI Controller Lock", {Control::kControllerLock}},
    };
    return controls;
}

// How long the part button must stay down before OnHardwarePartButtonHeld takes over from the
// short press.
constexpr int32_t kPartButtonLongPressMs = 1000;
// Reserved internal parameter "Hardware DorvelMk2 Filter Display".
constexpr int32_t kFilterDisplayIndex = 12;
// First capability byte: Shift makes Previous and Next leave the list; the
// browse and validate knobs follow Shift.
constexpr uint8_t kCapabilityFilteringMode = 1u << 1;
constexpr uint8_t kCapabilityFixBrowsingParams = 1u << 2;
// The timeout knob's rest position, 64 of 127.
constexpr float kPresetTimeoutRest = 0.503937f;

// A preset of two parts, both present.
bool IsTwoPartPreset(const JuceBrenvikLib::PresetDataId& id)
{
    return id.mode == 1 && (id.instrumentId == 60 || id.instrumentId == 1) && id.instrumentPart1 != 0 &&
           id.instrumentPart2 != 0;
}

// The browse and validate knobs of a controller that fixes them: Shift
// turns the preset knobs into the filter knobs, its release the filter
// knobs back into the preset knobs.
std::string_view SwappedBrowsingControl(std::string_view name, bool shift)
{
    if (shift && name == "Browse Preset")
        return "Browse Filter";
    if (shift && name == "Validate Preset")
        return "Validate Filter";
    if (!shift && name == "Browse Filter")
        return "Browse Preset";
    if (!shift && name == "Validate Filter")
        return "Validate Preset";
    // The result views the caller's string here, so it must not be used after that string is gone.
    return name;
}

// A previous or next step as hardware browsing shows it: the item, its
// description heard by the screen reader. Nothing outside browsing.
void ShowBrowseStepOnDisplay(BaseController& controller, JuceBrenvikLib::PresetBrowserController& presets,
                             const JuceBrenvikLib::PresetBrowserController::BrowsingInfo& state)
{
    // An empty first text is how the browsing state says that no hardware browsing is going on.
    if (state.firstText.empty())
        return;
    controller.GetHardwareControls().AnnounceHardwareBrowsing(
        presets.Hardware().GetBrowsingDescription(state.firstText, state.secondText));
    if (OutputHWManager* hardware = controller.GetHardwareControls().GetOutputHWManager())
        hardware->ShowFilterInfo({state.firstText, state.secondText, state.thirdText, state.current});
}

// The browser, completed; null without a preset manager.
JuceBrenvikLib::PresetBrowserController* CompletedBrowser(BaseController& controller)
{
    // Two different absences: no preset manager is an allowed state and gives null, which callers
    // check, while a manager without a browser throws. HandleHardwareControl catches that
    // exception and logs it.
    PresetManager* manager = controller.GetPresetManager();
    if (manager == nullptr)
        return nullptr;
    JuceBrenvikLib::PresetBrowserController* presets = manager->GetBrowserController();
    if (presets == nullptr)
        throw std::runtime_error(BaseController::kNoBrowser);
    presets->CompleteInitialization();
    return presets;
}

// A usage event of the hardware, when a preset manager records them.
void AddHardwareUsage(BaseController& controller, const char* event, const std::string& content = {})
{
    if (PresetManager* manager = controller.GetPresetManager())
        manager->AddUsageEvent("HW", event, content, 1);
}

// The preset-timeout knob steps the selection, then goes back to rest.
void SelectPresetOnTimeout(BaseController& controller, JuceBrenvikLib::PresetBrowserController* presets,
                           uint32_t id, float v)
{
    // Zero and the rest position mean no move. The rest is compared with a small tolerance, since
    // 64/127 has no exact float and the value may have been computed another way.
    if (v == 0.0f || std::fabs(v - kPresetTimeoutRest) < 1.0e-6f)
        return;
    // The knob gives a direction, not a distance. A value of 70/127 rounds to 70, is capped to 65
    // and gives step 1; 60/127 gives 60, which is under 64, and so -1. Without the cap a fast turn
    // would skip several presets.
    const auto position = std::min(static_cast<int32_t>(std::lround(v * 127.0f)), 65);
    const int32_t step = position < 64 ? -1 : position - 64;
    if (presets != nullptr)
        presets->BrowsePreset({step, 0.0f});
    // Back to rest, as the editor's own write: the gate keeps it from
    // moving the selection again.
    controller.SetParamValueFromSource(ParamSource::kController, id, ParamValue(kPresetTimeoutRest));
}

// The previous and next buttons: held state, then one step on a press.
void StepHardwarePreset(BaseController& controller, JuceBrenvikLib::PresetBrowserController* presets,
                        bool previous, uint32_t id, float v)
{
    // Set ahead of the early return below, so that a release clears the held flag as well.
    if (presets != nullptr)
        (previous ? presets->Hardware().previousHeld : presets->Hardware().nextHeld) = v > 0.0f;
    if (v == 0.0f)
        return;
    AddHardwareUsage(controller, previous ? "Previous" : "Next");
    // Stays true when there is no MIDI output, since there is then no controller profile whose
    // capabilities could say otherwise.
    bool stayInList = true;
    if (controller.GetHardwareControls().FindOutputMidiManager() != nullptr)
    {
        // A controller that selects its filtering mode leaves the list
        // with Shift; the button itself goes back up at once.
        const bool filteringMode =
            (controller.GetHardwareControls().GetControllerCapabilities()[0] & kCapabilityFilteringMode) != 0;
        if (filteringMode && presets != nullptr && presets->Hardware().shiftHeld)
            if (BaseParameter* parameter = controller.GetParameters().GetParameter(id))
            {
                ParamValue released(0.0f);
                parameter->SetParamValue(released, ParamSource::kController, 0);
            }
        stayInList = !filteringMode;
    }
    if (presets == nullptr)
        return;
    if (previous)
        presets->SelectPrevious(stayInList);
    else
        presets->SelectNext(stayInList);
    ShowBrowseStepOnDisplay(controller, *presets, presets->Hardware().GetBrowsingInfo());
}

// What hardware browsing shows now (empty outside it); releases Shift.
JuceBrenvikLib::PresetBrowserController::BrowsingInfo
TakeCurrentBrowseState(JuceBrenvikLib::PresetBrowserController& presets)
{
    // Callers rely on this side effect as much as on the result, so the call cannot be replaced by
    // a plain read of the browsing state.
    presets.Hardware().shiftHeld = false;
    return presets.Hardware().GetBrowsingInfo();
}

// Odd values are a snapshot button's press; even ones its release.
void TakeDorvelMk2FilterSnapshot(BaseController& controller, JuceBrenvikLib::PresetBrowserController* presets,
                                 float v)
{
    // Multiplying by 128 keeps the truncation from falling one short: 5/127 becomes 5.04 and gives
    // 5. A full 1.0 becomes 128, which the clamp brings back to 127. Snapshots count from 1, so 1
    // is snapshot 1, 5 is snapshot 3 and 127 is snapshot 64.
    const int32_t n = std::clamp(static_cast<int32_t>(v * 128.0f), 0, 127);
    if (n % 2 == 0)
        return;
    // Called for its release of Shift; the state it returns is not needed here.
    if (presets != nullptr)
        TakeCurrentBrowseState(*presets);
    AddHardwareUsage(controller, "Snapshot", std::to_string(n / 2 + 1));
    // Remains 0 when the instrument has no filter display parameter.
    int32_t item = 0;
    if (const std::optional<uint32_t> display =
            controller.GetParameters().GetReservedInternalParamId(kFilterDisplayIndex, 0))
        item = controller.GetParameters().GetItemIndex(
            *display, controller.GetParameters().GetParamFloatValue(*display));
    if (presets != nullptr)
        presets->Host().ApplyDorvelMk2FilterSnapshot(item, n / 2 + 1);
}

// A press of the active-filter buttons: the preset one shows the filter on
// the display, the category one starts on the display's first filter.
void ActivateHardwareFilter(BaseController& controller, JuceBrenvikLib::PresetBrowserController* presets,
                            bool category)
{
    AddHardwareUsage(controller, category ? "Active Filter Category" : "Active Filter Preset");
    if (!category)
    {
        if (presets == nullptr)
            return;
        // Read before the display is checked, so Shift is released even when there is no hardware
        // display to show the filter on.
        const JuceBrenvikLib::PresetBrowserController::BrowsingInfo state = TakeCurrentBrowseState(*presets);
        OutputHWManager* hardware = controller.GetHardwareControls().GetOutputHWManager();
        if (hardware != nullptr && !state.firstText.empty() && !presets->IsBusy())
            hardware->ShowFilterInfo({state.firstText, state.secondText, state.thirdText, state.current});
        return;
    }
    if (presets != nullptr)
        presets->Host().ActivateFilterCategory();
    // The display item goes back to 0 after the category is activated, which is what puts the
    // display on its first filter.
    if (PresetManager* manager = controller.GetPresetManager())
        manager->SetHardwareFilterDisplayItem(0.0f);
}

// The controls that work on the preset browser; false for the others.
bool RunBrowserControl(BaseController& controller, Control control, int32_t index, uint32_t id, float v,
                       ParamSource origin)
{
    const bool fromHardware = origin == ParamSource::kMidiLearned;
    // True means that the control belongs to the browser, not that something happened: blocked,
    // released and ignored events return true too. RunHardwareControl stops on true and tries its
    // own controls on false.
    switch (control)
    {
    case Control::kSelectPresetTimeout:
    {
        // The gate comes before CompletedBrowser, here and in the cases below that use it, so a
        // blocked event does not set off the browser's initialization.
        if (controller.GetHardwareControls().IsHardwareBrowseEventBlocked(origin))
            return true;
        SelectPresetOnTimeout(controller, CompletedBrowser(controller), id, v);
        return true;
    }
    case Control::kPreviousPreset:
    case Control::kNextPreset:
    {
        if (controller.GetHardwareControls().IsHardwareBrowseEventBlocked(origin))
            return true;
        // The sign of the table's index carries the direction: -1 for "Previous Preset", 1 for
        // "Next Preset".
        StepHardwarePreset(controller, CompletedBrowser(controller), index < 0, id, v);
        return true;
    }
    case Control::kSelectMultiFilter:
    {
        if (controller.GetHardwareControls().IsHardwareBrowseEventBlocked(origin))
            return true;
        JuceBrenvikLib::PresetBrowserController* presets = CompletedBrowser(controller);
        // Presses and releases both go to the browser; only an unhandled press is written back to
        // 0 below.
        const bool handled = presets != nullptr && presets->Host().SelectMultiFilter(v >= 0.5f);
        // A press nobody took is let go again.
        if (v >= 0.5f && !handled)
            controller.SetParamValueFromSource(ParamSource::kController, id, ParamValue(0.0f));
        return true;
    }
    case Control::kSelectDorvelMk2Filter:
    {
        if (controller.GetHardwareControls().IsHardwareBrowseEventBlocked(origin))
            return true;
        TakeDorvelMk2FilterSnapshot(controller, CompletedBrowser(controller), v);
        return true;
    }
    case Control::kShift:
    {
        if (controller.GetHardwareControls().IsHardwareBrowseEventBlocked(origin))
            return true;
        JuceBrenvikLib::PresetBrowserController* presets = CompletedBrowser(controller);
        BRENVIK_LOG("midi", kLogNotice, "[MidiController] SHIFT ", v);
        if (presets != nullptr)
            presets->Hardware().shiftHeld = v != 0.0f;
        return true;
    }
    case Control::kTab:
    {
        if (!fromHardware)
            return true;
        JuceBrenvikLib::PresetBrowserController* presets = CompletedBrowser(controller);
        if (v > 0.0f)
        {
            // The index comes from the three tab entries of Controls(), 0 to 2, and so stays
            // within these labels. A new tab entry needs a label here.
            static constexpr const char* kLabels[] = {"Live", "Part 1", "Part 2"};
            ControllerAccessibility::PostAccessibilityAnnouncement(std::string("Select ") + kLabels[index]);
            AddHardwareUsage(controller, "Pressed", kLabels[index]);
        }
        // Outside the press check, so that letting the tab button go clears its flag.
        if (presets != nullptr)
            presets->Hardware().tabPressed[static_cast<size_t>(index)] = v > 0.0f;
        return true;
    }
    case Control::kClearFilters:
    {
        if (!fromHardware)
            return true;
        JuceBrenvikLib::PresetBrowserController* presets = CompletedBrowser(controller);
        if (v < 0.5f)
            return true;
        AddHardwareUsage(controller, "Clear Filter");
        if (presets != nullptr)
            presets->ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
        return true;
    }
    case Control::kBrowseBack:
    {
        if (controller.GetHardwareControls().IsHardwareBrowseEventBlocked(origin))
            return true;
        JuceBrenvikLib::PresetBrowserController* presets = CompletedBrowser(controller);
        if (v >= 0.5f && presets != nullptr)
            presets->Hardware().BrowseBack(false);
        return true;
    }
    case Control::kSendValues:
        if (!fromHardware || v < 0.5f)
            return true;
        // The result is dropped on purpose: the call completes the browser before the values go
        // out, and it throws when the browser is missing, in which case nothing is sent.
        CompletedBrowser(controller);
        if (OutputMidiManager* output = controller.GetHardwareControls().FindOutputMidiManager())
            output->SendCurrentValues();
        return true;
    default:
        return false;
    }
}

// The octave and transpose buttons move each part whose slot button is
// held, and the part the third model's part shortcut holds.
void StepTransposeOrOctave(BaseController& controller, Control control)
{
    // In the order of the enum from kOctaveMinus on. For kTransposePlus the difference is 2, which
    // picks "Transpose Plus".
    static constexpr const char* kEvents[] = {"Oct Minus", "Oct Plus", "Transpose Plus", "Transpose Minus"};
    AddHardwareUsage(controller,
                     kEvents[static_cast<int32_t>(control) - static_cast<int32_t>(Control::kOctaveMinus)]);
    const bool transpose = control == Control::kTransposePlus || control == Control::kTransposeMinus;
    const int32_t steps = control == Control::kOctavePlus || control == Control::kTransposePlus ? 1 : -1;
    OutputHWManager* hardware = controller.GetHardwareControls().GetOutputHWManager();
    const bool shortcut =
        hardware != nullptr && hardware->IsDorvel3() && hardware->GetParts().IsPartShortcutHeld();
    // Slot 0 is never moved from here. Both parts move when both are held, and none when neither
    // is. The shortcut part counts from 0, hence the + 1. hardware is read only when shortcut is
    // true, which implies that it is not null.
    for (int32_t part = 1; part <= 2; ++part)
        if (controller.GetParamMappingMgr().IsPartTransferOn(static_cast<uint32_t>(part)) ||
            (shortcut && hardware->GetParts().GetShortcutPart() + 1 == part))
            controller.GetHardwareControls().SetHardwareTransposeOrOctave(part, steps, transpose);
}

// 64/127, the value a relative encoder rests on. AdjustControllerValueForDevice writes this same
// constant back after a move and compares with it exactly, so both places must use it.
constexpr float kEncoderCentre = 0.503937f;
// The share of a step that one detent adds in ScaleEncoderDelta: five times 0.2 make one whole
// step.
constexpr float kEncoderDetent = 0.2f;

// Profiles whose knobs send positions. AdjustControllerValueForDevice compares such a value with
// the previous one, while for other names it reads the distance from the encoder's centre.
bool IsGenericProfile(const std::string& name)
{
    return name == "Generic 9 Knobs" || name == "Generic 9 Knobs + 9 Faders" ||
           name == "Generic MIDI Controller";
}

} // namespace

HardwareControls::HardwareControls(BaseController& controller, const std::atomic<bool>& terminating)
    : mController(controller), mTerminating(terminating)
{
}

HardwareControls::~HardwareControls() = default;

// Creates the output on the first call, so calling this is not a harmless query. Code that just
// needs to know whether an output exists should use FindOutputMidiManager, as the methods below
// do.
OutputMidiManager& HardwareControls::GetOutputMidiManager()
{
    if (mOutputMidiManager == nullptr)
    {
        // A listener reached during terminate must not bring a new output
        // (and its port factory) back to life.
        if (mTerminating.load(std::memory_order_acquire))
            throw std::runtime_error("No MIDI output while the plug-in closes");
        mOutputMidiManager = std::make_unique<OutputMidiManager>(&mController, MidiRPN::kUnsigned);
    }
    return *mOutputMidiManager;
}

// Answers without creating the output. The fallback is the format GetOutputMidiManager gives a new
// one, so the answer does not change when the output is created that way.
int32_t HardwareControls::GetRpnFormat() const
{
    return mOutputMidiManager != nullptr ? mOutputMidiManager->GetRpnFormat() : MidiRPN::kUnsigned;
}

// Takes ownership and destroys the output held before, so references from GetOutputMidiManager end
// here. After a null, the next GetOutputMidiManager call creates a fresh output unless the plug-in
// is terminating.
void HardwareControls::SetOutputMidiManager(std::unique_ptr<OutputMidiManager> output)
{
    mOutputMidiManager = std::move(output);
}

void HardwareControls::CreateOutputHWManager()
{
    // An earlier manager has to leave the listener lists before it is replaced, or they would keep
    // pointers to a destroyed object.
    ReleaseOutputHWManager();
    mOutputHWManager = std::make_unique<OutputHWManager>(mController);
    mOutputHWManager->UpdateUndoRedoLeds();
    // The undo system and the preset manager are given plain pointers into this object, which is
    // why ReleaseOutputHWManager has to take both back before destroying it.
    mController.GetUndo().AddUndoSystemListener(mOutputHWManager.get());
    if (mController.GetPresetManager() != nullptr)
        mController.GetPresetManager()->AddListener(&mOutputHWManager->GetPresetListener());
    // The controller was chosen before the manager existed.
    if (!mMidiControllerName.empty())
        mOutputHWManager->ShowControllerScreens(mMidiControllerName);
}

void HardwareControls::ReleaseOutputHWManager()
{
    if (mOutputHWManager == nullptr)
        return;
    // Both listeners are removed while the object still exists; destroying it first would leave a
    // moment in which a notification reaches freed memory.
    mController.GetUndo().RemoveUndoSystemListener(mOutputHWManager.get());
    if (mController.GetPresetManager() != nullptr)
        mController.GetPresetManager()->RemoveListener(&mOutputHWManager->GetPresetListener());
    // Its timers fire on the message thread.
    try
    {
        // From another thread the object is destroyed on the message thread and this call waits
        // for it, so no timer callback can be running in the object at that moment.
        if (MessageThread::IsRunning() && !MessageThread::IsMessageThread())
            MessageThread::CallSync([this] { mOutputHWManager.reset(); });
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_AT("internal", kLogError, "Hardware output manager not released: ", error.what());
    }
    // Does nothing when the call above has already destroyed it. It does the work on the message
    // thread itself, when no message thread runs, and when the synchronous call failed.
    mOutputHWManager.reset();
}

// The capability flags of the current controller profile, low byte first. Without an output both
// bytes are 0, so each capability tests as absent and callers need no check of their own.
std::array<uint8_t, 2> HardwareControls::GetControllerCapabilities() const
{
    if (FindOutputMidiManager() == nullptr)
        return {0, 0};
    const uint64_t flags =
        FindOutputMidiManager()->FindController(FindOutputMidiManager()->GetCurrentControllerName()).flags;
    // Flags of 0x0306, for example, give {0x06, 0x03}. Bits from 16 up are not passed on.
    return {static_cast<uint8_t>(flags & 0xFFu), static_cast<uint8_t>((flags >> 8) & 0xFFu)};
}

// The gate for browse events, true meaning that the event must be ignored. It throws when a preset
// manager has no browser, so callers have to run where that is caught, as they do under
// HandleHardwareControl. Without a preset manager only the origin decides.
bool HardwareControls::IsHardwareBrowseEventBlocked(ParamSource origin)
{
    PresetManager* presets = mController.GetPresetManager();
    if (presets != nullptr && presets->GetBrowserController() == nullptr)
        throw std::runtime_error(BaseController::kNoBrowser);
    // Only the host, the learned controllers and the macro panel browse, and
    // not under a browser pop-up (a step would change the preset it saves).
    const int32_t code = ToCode(origin);
    // Of the codes from 0 up, 0, 5 and 11 get through. A new parameter source above 11 is
    // therefore blocked until it is let in here, and a pop-up blocks the three as well.
    return code > 11 || (code >= 1 && code <= 4) || (code >= 6 && code <= 10) ||
           (presets != nullptr && presets->GetBrowserController()->IsPopupShowing());
}

// The way in for a parameter change. False means that the parameter is no hardware control and was
// left alone. True means that it is one, even when the event was ignored or its handling failed,
// because exceptions are logged here and not passed to the caller.
bool HardwareControls::HandleHardwareControl(uint32_t id, const ParamValue& value, ParamSource origin)
{
    // Hardware controls live in slot 0; a parameter of the same name in a part's slot is not one.
    if (GetSlotOfParamId(id) != 0)
        return false;
    const std::string& name = mController.GetParamDescriptorById(id).mName;
    auto found = Controls().find(name);
    if (found == Controls().end())
        return false;
    try
    {
        // Only profiles with this capability have their knobs swapped. For the others the name is
        // used as it is and Shift has no say in which control runs.
        if ((GetControllerCapabilities()[0] & kCapabilityFixBrowsingParams) != 0)
        {
            const std::string_view swapped = SwappedBrowsingControl(
                name,
                [this]
                {
                    JuceBrenvikLib::PresetBrowserController* presets =
                        mController.GetPresetManager() != nullptr
                            ? mController.GetPresetManager()->GetBrowserController()
                            : nullptr;
                    if (mController.GetPresetManager() != nullptr && presets == nullptr)
                        throw std::runtime_error(BaseController::kNoBrowser);
                    return presets != nullptr && presets->Hardware().shiftHeld;
                }());
            // This lookup cannot miss: the swapped name is either the one found above or one of
            // the four browse and validate names, which are all in the table. Removing one of
            // those entries would break that.
            found = Controls().find(swapped);
        }
        // A value that is not a float counts as 0, which most buttons read as a release.
        RunHardwareControl(static_cast<int32_t>(found->second.control), found->second.index, id,
                           value.IsFloat() ? value.GetFloat() : 0.0f, origin);
    }
    catch (const std::exception& error)
    {
        // A control the plug-in cannot follow yet (no browser, a state
        // hook failing) changes nothing else.
        BRENVIK_LOG("controllers", kLogError, "Hardware control ", name, " failed: ", error.what());
    }
    return true;
}

void HardwareControls::RunHardwareControl(int32_t which, int32_t index, uint32_t id, float v,
                                          ParamSource origin)
{
    // The browser's controls get the first turn, and a true answer ends the event here. What
    // reaches the switch below is therefore a control that RunBrowserControl does not know.
    if (RunBrowserControl(mController, static_cast<Control>(which), index, id, v, origin))
        return;
    // Null until CreateOutputHWManager has run and again after the release, so its uses below
    // check it first.
    OutputHWManager* hardware = mOutputHWManager.get();
    const bool fromHardware = origin == ParamSource::kMidiLearned;
    switch (static_cast<Control>(which))
    {
    case Control::kActiveFilterPreset:
    case Control::kActiveFilterCategory:
    {
        if (IsHardwareBrowseEventBlocked(origin))
            return;
        JuceBrenvikLib::PresetBrowserController* presets = CompletedBrowser(mController);
        // The held state follows both press and release, but only the press activates the filter.
        const bool category = static_cast<Control>(which) == Control::kActiveFilterCategory;
        (category ? mActiveFilterCategory : mActiveFilterPreset) = v >= 0.5f;
        if (v >= 0.5f)
            ActivateHardwareFilter(mController, presets, category);
        return;
    }
    case Control::kBrowsePreset:
    {
        if (IsHardwareBrowseEventBlocked(origin))
            return;
        // Called even when no hardware manager exists, because it also keeps the knob's state: it
        // stores the last position or writes the encoder back to its centre. Skipping it would
        // give the next move a wrong starting point.
        const int32_t step = AdjustControllerValueForDevice(id, v);
        if (step != 0 && hardware != nullptr)
            hardware->HandleHardwareBrowse(step, 0.0f);
        return;
    }
    case Control::kValidatePreset:
        // The raw value goes through AdjustControllerValueForHost first, since on one host and
        // controller pair the message's own value does not tell a press from a release.
        if (!IsHardwareBrowseEventBlocked(origin) && hardware != nullptr)
            hardware->HandleHardwareBrowseClick(AdjustControllerValueForHost(id, v) >= 0.5f);
        return;
    case Control::kBrowseFilter:
    {
        if (IsHardwareBrowseEventBlocked(origin))
            return;
        const int32_t step = AdjustControllerValueForDevice(id, v);
        BrowseHardwareFilter({step, 0.0f}, true);
        return;
    }
    case Control::kValidateFilter:
        if (!IsHardwareBrowseEventBlocked(origin))
            ValidateHardwareFilter(AdjustControllerValueForHost(id, v) >= 0.5f);
        return;
    case Control::kOctaveMinus:
    case Control::kOctavePlus:
    case Control::kTransposePlus:
    case Control::kTransposeMinus:
    {
        // Only a press steps; the release, which sends 0, would otherwise move the parts a second
        // time.
        if (fromHardware && v > 0.0f)
            StepTransposeOrOctave(mController, static_cast<Control>(which));
        return;
    }
    case Control::kPartButton:
        // Press and release are both passed on, because the time between them separates a short
        // press from a long one.
        if (fromHardware)
            OnHardwarePartButton(v > 0.5f);
        return;
    case Control::kDisplayButton:
        if (!fromHardware)
            return;
        // A missing preset manager is accepted and the button still reaches the display. A manager
        // without a browser throws, and then nothing more happens.
        if (mController.GetPresetManager() != nullptr)
        {
            if (mController.GetPresetManager()->GetBrowserController() == nullptr)
                throw std::runtime_error(BaseController::kNoBrowser);
            mController.GetPresetManager()->GetBrowserController()->CompleteInitialization();
        }
        if (hardware != nullptr)
            hardware->GetParts().HandleScreenButton(index, v > 0.5f);
        return;
    case Control::kSave:
    {
        // A press counts only where a save would keep changes over the
        // current preset, as the button's light shows.
        PresetManager* presets = mController.GetPresetManager();
        // The null check stands first because the calls after it use presets. A true result thus
        // also proves that presets is not null, which the condition further down relies on.
        const bool pressed = v > 0.5f && presets != nullptr &&
                             presets->CanSaveOverPreset(presets->GetCurrentPreset().id) &&
                             presets->IsCurrentPresetModified();
        if (hardware != nullptr)
            hardware->GetParts().UpdatePresetModifiedLed(pressed);
        if (fromHardware && pressed && presets->GetBrowserController() != nullptr)
            presets->GetBrowserController()->SelectResultIfValid(0);
        return;
    }
    case Control::kUndo:
    case Control::kRedo:
    {
        const bool undo = static_cast<Control>(which) == Control::kUndo;
        // The light follows the button down and up, whatever the origin of the event, while the
        // undo or redo itself needs a learned controller.
        if (hardware != nullptr)
            hardware->GetParts().UpdateUndoRedoLed(undo, v > 0.5f);
        // The release undoes or redoes.
        if (!fromHardware || v > 0.5f)
            return;
        if (undo)
            mController.GetUndo().GetUndoSystem().Undo();
        else
            mController.GetUndo().GetUndoSystem().Redo();
        return;
    }
    case Control::kBack:
        // Sent for the press and for the release, with event.pressed telling them apart.
        if (fromHardware && hardware != nullptr && hardware->GetControllerBrowser() != nullptr)
        {
            ControllerEvent event;
            event.kind = ControllerEvent::kBackButton;
            event.pressed = v > 0.5f;
            SysexComponent::DispatchEvent(*hardware->GetControllerBrowser(), event);
        }
        return;
    case Control::kReceiveSoftConnect:
        // The plug-in's own writes are not the controller's.
        if (origin != ParamSource::kController && v < 0.5f && hardware != nullptr)
        {
            if (FindOutputMidiManager() != nullptr)
                mPortLock.RefreshBrowserModeAfterSoftConnect(*FindOutputMidiManager());
            hardware->GetParts().OnSoftConnect();
        }
        return;
    case Control::kControllerLock:
        // The browser mode writes it back: that is no new request.
        if (origin == ParamSource::kController || FindOutputMidiManager() == nullptr)
            return;
        // Above one half asks for the lock, anything else for its release. Both need a MIDI
        // output, which was checked just before.
        if (v > 0.5f)
        {
            mPortLock.LockMidiController();
            return;
        }
        mPortLock.ReleaseMidiController();
        return;
    default:
        // The browser's controls ran above.
        return;
    }
}

// Tells a short press from a long one. The press clears mSlotSelectionSent and starts a timer; if
// it runs out first, OnHardwarePartButtonHeld sets the flag, and the release then only closes what
// the long press opened. On a short press the flag is still false, and the release shows a message
// or selects a slot.
void HardwareControls::OnHardwarePartButton(bool pressed)
{
    OutputHWManager* hardware = mOutputHWManager.get();
    const JuceBrenvikLib::PresetDataId* current = mController.GetPresetManager() != nullptr
                                                      ? &mController.GetPresetManager()->GetCurrentPreset().id
                                                      : nullptr;
    const bool twoParts = current != nullptr && IsTwoPartPreset(*current);
    if (pressed)
    {
        mSlotSelectionSent = false;
        if (mController.GetMessages().GetListener() != nullptr)
            mController.GetMessages().GetListener()->startTimer(ControllerMessages::kHardwareSlotTimer,
                                                                kPartButtonLongPressMs);
        return;
    }
    // Stopped before the flag is read, so that the long press cannot come up after the button is
    // already up.
    if (mController.GetMessages().GetListener() != nullptr)
        mController.GetMessages().GetListener()->stopTimer(ControllerMessages::kHardwareSlotTimer);
    if (mSlotSelectionSent)
    {
        // The long press opened the key ranges of a two-part preset.
        mSlotSelectionSent = false;
        if (twoParts && hardware != nullptr)
        {
            hardware->GetParts().SelectSlotFromHardware(0);
            hardware->GetParts().DisplayPartsEditing(0, /*editing=*/false);
        }
        return;
    }
    if (hardware != nullptr && hardware->IsDorvelZiderivid3() && !twoParts)
    {
        // On this model a short press needs two parts to choose between. With one part present it
        // shows "Single part", with none or without a preset manager "No Part", and no slot is
        // selected.
        const bool anyPart =
            current != nullptr && (current->instrumentPart1 != 0 || current->instrumentPart2 != 0);
        hardware->GetParts().DisplayMessage(anyPart ? "Single part" : "No Part", "Long press to edit", 0);
        return;
    }
    SelectSlotFromHardwareInput();
}

// The long press, reached while the button is still down. Setting mSlotSelectionSent is what keeps
// the later release from also selecting a slot, whether or not anything is displayed here.
void HardwareControls::OnHardwarePartButtonHeld()
{
    // A timer repeats until it is stopped, so without this a button held for three seconds would
    // count as several long presses.
    if (mController.GetMessages().GetListener() != nullptr)
        mController.GetMessages().GetListener()->stopTimer(ControllerMessages::kHardwareSlotTimer);
    mSlotSelectionSent = true;
    const bool twoParts = mController.GetPresetManager() != nullptr &&
                          IsTwoPartPreset(mController.GetPresetManager()->GetCurrentPreset().id);
    if (twoParts && mOutputHWManager != nullptr && mOutputHWManager->IsDorvelZiderivid3())
        mOutputHWManager->GetParts().DisplaySplitPointSetting();
}

// Selects the next slot for the hardware. Nothing happens when the instrument lacks the controller
// tab parameter or there is no preset manager; a manager without a browser throws.
void HardwareControls::SelectSlotFromHardwareInput()
{
    const std::optional<uint32_t> tab =
        mController.GetParameters().GetInternalParamId(ParamMappingMgr::kInternalMapControllerTab, 0);
    if (!tab || mController.GetPresetManager() == nullptr)
        return;
    if (mController.GetPresetManager()->GetBrowserController() == nullptr)
        throw std::runtime_error(BaseController::kNoBrowser);
    const auto current = static_cast<int32_t>(mController.GetParamMappingMgr().GetCurrentSlot());
    // A preset with children goes to part 1 whatever slot is current, unless the branch below
    // finds no children.
    int32_t next = 1;
    const JuceBrenvikLib::PresetData& preset = mController.GetPresetManager()->GetCurrentPreset();
    if (preset.children.empty())
    {
        // No parts: the button walks live, part 1, part 2.
        next = (current + 1) % 3;
        // The remainder closes the circle: from 0 to 1, from 1 to 2, from 2 back to 0. The model's
        // own screen browser follows, except while a part is being added or replaced, a state this
        // button must not break off.
        if (mOutputHWManager != nullptr && mOutputHWManager->IsDorvelZiderivid3())
        {
            DRW3Browser& browser = mOutputHWManager->GetDrw3Browser();
            if (browser.GetStateId() != DRW3Browser::kAddingOrReplacingPart)
                browser.SwitchTo(next != 0 ? DRW3Browser::kControllingPart : DRW3Browser::kBrowsingPresets);
        }
    }
    // A two-part preset is switched through its tab parameter and not through the mapping manager.
    // The three slots lie a third apart: slot 1 writes about 0.33 and slot 2 about 0.67.
    if (IsTwoPartPreset(preset.id))
    {
        mController.SetParamValueFromSource(ParamSource::kController, *tab,
                                            ParamValue(static_cast<float>(next) * 0.33333334f));
        return;
    }
    mController.GetParamMappingMgr().SelectSlotFromHardware(static_cast<uint32_t>(current),
                                                            static_cast<uint32_t>(next));
}

// Turns an encoder's distance from its centre into browse steps. Only the direction counts: a
// delta of 3 gives 1 and a delta of -2 gives -1, so a fast turn does not skip entries.
int32_t HardwareControls::ScaleEncoderDelta(int32_t delta)
{
    const int32_t sign = (delta > 0) - (delta < 0);
    if (mMidiControllerName != "Sabrel mkII")
        return sign;
    // Five detents of this controller make one step.
    if ((sign > 0 && mEncoderAccumulator < 0.0f) || (sign < 0 && mEncoderAccumulator > 0.0f))
        mEncoderAccumulator = 0.0f;
    // Four detents to the right reach 0.8 and return 0; the fifth reaches 1.0 and returns 1, after
    // which counting starts again. A detent the other way drops what was gathered, so after three
    // to the right, one to the left stands at -0.2 and not at 0.4.
    mEncoderAccumulator += kEncoderDetent * static_cast<float>(sign);
    if (mEncoderAccumulator > -1.0f && mEncoderAccumulator < 1.0f)
        return 0;
    const auto steps = static_cast<int32_t>(std::lround(mEncoderAccumulator));
    mEncoderAccumulator = 0.0f;
    return steps;
}

int32_t HardwareControls::AdjustControllerValueForDevice(uint32_t id, float value)
{
    if (IsGenericProfile(mMidiControllerName))
    {
        // Absolute knobs: the direction of the move.
        static std::unordered_map<uint32_t, float> sLastValues;
        const auto found = sLastValues.find(id);
        if (found == sLastValues.end())
        {
            // The first position has nothing to be compared with, so it is stored and gives no
            // step.
            sLastValues.emplace(id, value);
            return 0;
        }
        const float last = found->second;
        found->second = value;
        if (value > last)
            return 1;
        if (value < last)
            return -1;
        // The same value twice comes from a knob at the end of its travel that is still being
        // turned: at 1.0 it keeps stepping up, at 0.0 it keeps stepping down.
        return value > 0.5f ? 1 : -1;
    }
    // Relative encoders centred on 64/127.
    if (value == kEncoderCentre || value == 0.0f)
        return 0;
    // Put back to the centre so that the next detent is again measured from there. Should this
    // write come round as an event, the centre value gives 0 and moves nothing.
    mController.SetParamValueFromSource(ParamSource::kController, id, ParamValue(kEncoderCentre));
    // A value of 67/127 gives 67 and a delta of 3; 62/127 gives -2. Rounding is needed because the
    // float product can lie just below the whole number.
    const auto k = static_cast<int32_t>(std::lround(value * 127.0f));
    return ScaleEncoderDelta(k - 64);
}

float HardwareControls::AdjustControllerValueForHost(uint32_t id, float value)
{
    if (mMidiControllerName != "Quorrel" ||
        mController.GetHostApplication() != HostApplicationKind::kBitwigStudio)
        return value;
    // This host sends the button's press and release as two messages.
    static std::unordered_map<uint32_t, bool> sToggles;
    // A new entry starts as false, so the first message for a parameter counts as the press and
    // gives 1.0, the second as the release and gives 0.0. The value received plays no part. The
    // parameters toggle separately, so one button does not disturb another.
    bool& odd = sToggles[id];
    odd = !odd;
    return odd ? 1.0f : 0.0f;
}

// Hands the profile's capability bits to the preset browser as switches. Without a preset manager
// or a MIDI output the browser keeps the switches it has. It has to be called again after the
// profile changes, since the browser gets the values as they are now.
void HardwareControls::PassControllerCapabilitiesToBrowser()
{
    if (mController.GetPresetManager() == nullptr || FindOutputMidiManager() == nullptr)
        return;
    JuceBrenvikLib::PresetBrowserController* browser = mController.GetPresetManager()->GetBrowserController();
    if (browser == nullptr)
        throw std::runtime_error(BaseController::kNoBrowser);
    const std::array<uint8_t, 2> bytes = GetControllerCapabilities();
    // The second byte supplies bits 8 to 15: {0x02, 0x03} becomes 0x0302, in which bits 1, 8 and 9
    // are set.
    const uint32_t bits = bytes[0] | (static_cast<uint32_t>(bytes[1]) << 8);
    const auto bit = [bits](uint32_t n) { return ((bits >> n) & 1u) != 0; };
    // The browsing switches in the order of their bits, the seventh last.
    static constexpr std::array<uint32_t, 7> kOptionBits{1, 3, 4, 5, 6, 8, 9};
    // A switch's place is not its bit number: bit 1 fills place 0, bit 8 place 5 and bit 9 place
    // 6. The order of kOptionBits has to match the order in which the browser reads its options.
    // Bit 8 is used twice, here and in filterPanelOptions.
    for (size_t i = 0; i < kOptionBits.size(); ++i)
        browser->Hardware().browsingOptions[i] = bit(kOptionBits[i]);
    browser->Hardware().filterPanelOptions = {bit(7), bit(8)};
    // A controller that selects its filtering mode starts it from Shift.
    if (bit(1))
        mController.GetPresetManager()->SetControlParameterA(browser->Hardware().shiftHeld ? 0.0f : 1.0f);
}

void HardwareControls::ShowParameterOnHardware(uint32_t id, int32_t controller, int32_t takeover,
                                               bool pickedUp, float value)
{
    // Quietly does nothing when the display manager or the MIDI output is missing, or when the
    // controller's profile lacks the flag for showing values.
    if (mOutputHWManager == nullptr || FindOutputMidiManager() == nullptr)
        return;
    const OutputMidiManager& output = *FindOutputMidiManager();
    if (!output.FindController(output.GetCurrentControllerName()).HasFlag(kDisplayValues))
        return;
    // The host's call must not see a display failure.
    try
    {
        mOutputHWManager->ShowParameter(static_cast<int32_t>(id), controller,
                                        takeover == JuceBrenvikLib::kTakeoverKnob, pickedUp, value);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_AT("controllers", kLogError, "Parameter not shown on the controller: ", error.what());
    }
}
void HardwareControls::SetMidiControllerName(const std::string& name)
{
    // Stored before anything else, because the knob handling compares this name, and
    // CreateOutputHWManager shows the controller's screens from it when the manager is made later.
    mMidiControllerName = name;
    Preferences& preferences = mController.GetParameters().GetSlot(0, false).mPreferences;
    std::string stored;
    // Written only when the name is new or was never stored, so repeated port scans do not rewrite
    // the file. Preferences without a file path keep the name in memory only.
    if (!preferences.GetGuiString("MidiController", stored) || stored != name)
    {
        preferences.SetGuiString("MidiController", name);
        if (!preferences.GetFilePath().empty())
            preferences.Save();
    }
    // Called from the port scan and from the host's change of the
    // controller list: a missing browser is told, not thrown at them.
    JuceBrenvikLib::PresetBrowserController* browser =
        mController.GetPresetManager() != nullptr ? mController.GetPresetManager()->GetBrowserController()
                                                  : nullptr;
    if (mController.GetPresetManager() != nullptr && browser == nullptr)
        BRENVIK_LOG("controllers", kLogError, kNoBrowserMessage, ": the controller ", name,
                    " is not given to the browser");
    // Done ahead of the browser check, so the controller's screens appear even when there is no
    // browser to be told.
    if (mOutputHWManager != nullptr)
        mOutputHWManager->ShowControllerScreens(name);
    if (browser == nullptr)
        return;
    // A browse the previous controller left unloaded is dropped.
    if (JuceBrenvikLib::PresetBrowserModel* model = browser->GetModel())
        model->browseIndex = -1;
    browser->SetHardwareControllerName(name);
}

// Flips the transfer switch that belongs to an edited parameter while a slot button is held.
// newValue is written only when the answer is true; on false the caller's variable is untouched
// and no parameter has changed.
bool HardwareControls::ToggleSlotTransfer(uint32_t part, const ParamDescriptor& edited, uint32_t editedId,
                                          float& newValue)
{
    // The switch is found by its name: part 1 and a parameter named "Cutoff" look for
    // "SlotTransfer1_Cutoff". The loaded instrument must also hold that parameter, which the next
    // check makes sure of.
    const std::optional<uint32_t> transferId = ParameterDescriptors::FindParamIdByName(
        static_cast<uint32_t>(mController.GetParameters().GetSlot(0, false).mInstrumentId),
        "SlotTransfer" + std::to_string(part) + "_" + edited.mName);
    if (!transferId || mController.GetParameters().GetParameter(*transferId) == nullptr)
        return false;
    // A refused id ends the call before the switch is flipped, so the parameter keeps its state.
    if (!mController.GetParamMappingMgr().AddTransferredId(editedId))
        return false;
    // The slot button's release then selects no slot.
    mController.GetParamMappingMgr().mHardwareEditWhileHeld = true;
    // The switch holds 0 or 1, so subtracting from 1 turns one into the other.
    newValue = 1.0f - mController.GetParameters().GetParamFloatValue(*transferId);
    mController.SetParamValueFromSource(ParamSource::kController, *transferId, ParamValue(newValue));
    return true;
}

} // namespace Brenvik::WrapperLib
