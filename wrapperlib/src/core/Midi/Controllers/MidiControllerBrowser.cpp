/*
 * Gives hardware controller browsers their common behaviour: it offers signals and slots to the
 * screens and forwards their requests to the hardware manager and the preset browser. The
 * constructor registers the browser with the manager and the destructor withdraws it. State
 * changes run through ChangeState, which records a history, calls the leave and enter hooks and
 * then signals the new state; UndoState walks that history back. Many hooks are empty at this
 * level, so a concrete browser supplies only what its device needs.
 */
#include "wrapperlib/src/core/Midi/Controllers/MidiControllerBrowser.h"

#include <exception>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{

using JuceBrenvikLib::e_void_int;
using JuceBrenvikLib::e_void_string;
using JuceBrenvikLib::e_void_void;

MidiControllerBrowser::MidiControllerBrowser(const std::string& browserName, OutputHWManager& hardware)
    : SysexComponent(browserName), manager(hardware)
{
    // Signals are registered by address, so they are members and live as long as the browser
    // itself.
    RegisterSignal("StateChanged", e_void_int, &stateChangedSignal);
    RegisterSignal("LikeChanged", e_void_int, &likeChanged);
    RegisterSignal("ShowSlotControls", e_void_int, &showSlotControls);
    RegisterSignal("ControlledSlotChanged", e_void_int, &controlledSlotChanged);
    RegisterSignal("ControlledSlotColorChanged", e_void_string, &controlledSlotColorChanged);
    RegisterSignal("HotswappedSlotChanged", e_void_int, &hotswappedSlotChanged);
    RegisterSignal("LoadedPresetName", e_void_string, &loadedPresetName);
    RegisterSignal("IsCurrentPresetHighlighted", e_void_int, &isCurrentPresetHighlighted);
    RegisterSignal("PresetMultiChanged", e_void_int, &presetMultiChanged);
    RegisterSignal("LikedModeChanged", e_void_int, &likedModeChanged);
    RegisterSignal("RefreshFilters", e_void_void, &refreshFilters);
    RegisterSignal("SetTextForAddOrReplaceSlot", e_void_string, &textForAddOrReplaceSlot);
    RegisterSignal("SetTextAddPartButton", e_void_string, &textAddPartButton);

    RegisterSlot<void()>("UndoState", e_void_void, [this] { UndoState(); });
    RegisterSlot<void(int)>("ChangeState", e_void_int, [this](int state) { SetState(state, false); });
    RegisterSlot<void()>("SelectNextPreset", e_void_void, [this] { manager.StepBrowsedPreset(1, true); });
    RegisterSlot<void()>("SelectPreviousPreset", e_void_void,
                         [this] { manager.StepBrowsedPreset(-1, true); });
    // The manager's filter categories: 0 types, 1 genres, 2 banks, 3
    // instruments. Only the genres page starts from every bank.
    RegisterSlot<void()>("OpenTypesFilter", e_void_void, [this] { OpenFilter(0, false); });
    RegisterSlot<void()>("OpenGenresFilter", e_void_void, [this] { OpenFilter(1, true); });
    RegisterSlot<void()>("OpenBanksFilter", e_void_void, [this] { OpenFilter(2, false); });
    RegisterSlot<void()>("OpenInstrumentsFilter", e_void_void, [this] { OpenFilter(3, false); });
    RegisterSlot<void(int)>("SetLikedFilter", e_void_int, [this](int liked) { SetLikedFilter(liked > 0); });
    RegisterSlot<void()>("LikeHighlightedPreset", e_void_void, [this] { LikeHighlightedPreset(); });
    RegisterSlot<void()>("ValidateHighlightedPreset", e_void_void,
                         [this] { manager.LoadBrowsedPreset(false); });
    RegisterSlot<void(int)>("RemoveInstrumentFromSlot", e_void_int,
                            [this](int part) { RemoveInstrumentFromSlot(part); });
    RegisterSlot<void(int)>("SetControlledSlot", e_void_int, [this](int part) { SetControlledSlot(part); });
    RegisterSlot<void(int)>("SetHotswappedSlot", e_void_int, [this](int part) { SetHotswappedSlot(part); });

    // The browser is the top of the screen tree: what components pass up through SendToParent
    // leaves here for the hardware display.
    sysexOutput.connect([this](const std::string& payload) { manager.SetHardwareDisplay(payload, false); });
    BRENVIK_LOG("controllers", kLogInfo, "[OutputHWManager] inBrowser ", static_cast<const void*>(this));
    // Registered last, when slots and output are in place. A derived browser is not constructed
    // yet at this point, so a virtual call made from here would reach this class's own versions.
    manager.SetControllerBrowser(this);
}

MidiControllerBrowser::~MidiControllerBrowser()
{
    // Another browser may have registered in the meantime; clearing the pointer regardless would
    // cut that one off.
    if (manager.GetControllerBrowser() == this)
        manager.SetControllerBrowser(nullptr);
}

bool MidiControllerBrowser::HandleEvent(const ControllerEvent& event)
{
    if (event.kind != ControllerEvent::kSoftConnect)
        return false;
    // The old content is cleared before the new display is asked for; the other order could wipe
    // what was just drawn.
    ClearDisplay(true);
    Display(true);
    return true;
}

void MidiControllerBrowser::SendToParent(const std::string& payload)
{
    sysexOutput(payload);
}

void MidiControllerBrowser::SetControlledSlot(int32_t)
{
}

uint32_t MidiControllerBrowser::GetSlotColor(int32_t) const
{
    // White with zero alpha, the same value DRV3Popup falls back to for a colour text it cannot
    // read.
    return 0x00FFFFFFu;
}

// The Enter functions change no state at this level, so calling one on a browser without such a
// state has no effect.
void MidiControllerBrowser::EnterBrowsingPresetsState()
{
}

void MidiControllerBrowser::EnterHotswapState()
{
}

void MidiControllerBrowser::EnterRemovePart2State()
{
}

void MidiControllerBrowser::EnterKeyboardSettingsState()
{
}

void MidiControllerBrowser::EnterEditPresetState()
{
}

void MidiControllerBrowser::SetHotswappedSlot(int32_t part)
{
    // Before initialize ends the mapping manager has no slots to select.
    if (part < 0 || !manager.GetController().mInitialised)
        return;
    const auto slot = static_cast<uint32_t>(part);
    // The slot is selected before the check below, so a missing browser controller throws only
    // after the selection has been made.
    manager.GetController().GetParamMappingMgr().SelectSlotFromHardware(slot, slot);
    // The browser controller hears of the selection; it has nothing to do
    // with it, but it must exist.
    RequireBrowserController();
}

void MidiControllerBrowser::RemoveInstrumentFromSlot(int32_t part)
{
    manager.GetParts().RemoveSlotOnCurrentPreset(part);
}

JuceBrenvikLib::PresetBrowserController& MidiControllerBrowser::RequireBrowserController() const
{
    // Both pointers are checked here, so a caller that gets past this function may use the preset
    // manager and the returned reference without further tests.
    PresetManager* presets = manager.GetController().GetPresetManager();
    if (presets == nullptr || presets->GetBrowserController() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *presets->GetBrowserController();
}

std::pair<int32_t, int32_t> MidiControllerBrowser::GetDisplayedInstruments() const
{
    const JuceBrenvikLib::PresetDataId& shown = manager.GetDisplayedPreset().id;
    // With instrument id 60 the instruments are in the two part fields; otherwise the id itself is
    // the single instrument.
    const bool twoPart = shown.instrumentId == 60;
    // Without a highlighted preset the manager shows the loaded one.
    if (!manager.IsBrowsedPresetNotLoaded())
        return twoPart ? std::pair{shown.instrumentPart1, shown.instrumentPart2}
                       : std::pair{shown.instrumentId, 0};
    const int32_t browsed = twoPart ? shown.instrumentPart1 : shown.instrumentId;
    // Without a preset browser no part is browsed.
    PresetManager* presets = manager.GetController().GetPresetManager();
    JuceBrenvikLib::PresetBrowserController* browser =
        presets != nullptr ? presets->GetBrowserController() : nullptr;
    // Without a browser the mode is 0, so both branches below, which use presets unchecked, are
    // reached only when it is not null.
    const int32_t mode = browser != nullptr ? browser->Host().GetMultiPartMode() : 0;
    // The browsed instrument replaces one part and the loaded preset supplies the other. With
    // parts 2 and 3 loaded and the single instrument 5 highlighted, mode 1 gives {5, 3} and mode 2
    // gives {2, 5}.
    if (mode == 1)
        return {browsed, presets->GetCurrentPreset().id.instrumentPart2};
    if (mode == 2)
        return {presets->GetCurrentPreset().id.instrumentPart1, browsed};
    return {browsed, shown.instrumentPart2};
}

void MidiControllerBrowser::UpdateAddPartButtonText()
{
    PresetManager* presets = manager.GetController().GetPresetManager();
    // The tests run from left to right, so each pointer is checked before its use. Outside
    // multi-part mode the button keeps the text it has.
    if (presets == nullptr || presets->GetBrowserController() == nullptr ||
        presets->GetBrowserController()->Host().GetMultiPartMode() == 0)
        return;
    const JuceBrenvikLib::PresetDataId& loaded = presets->GetCurrentPreset().id;
    // A two-part preset may still have an empty second part: 60 with part 2 at 0 reads "ADD P2",
    // and 60 with instrument 3 there reads "PART 2".
    textAddPartButton(loaded.instrumentId == 60 && loaded.instrumentPart2 != 0 ? "PART 2" : "ADD P2");
}

void MidiControllerBrowser::OpenFilter(int32_t category, bool includingBanks)
{
    // Throws when there is no browser controller, before any filter has been touched.
    JuceBrenvikLib::PresetBrowserController& browser = RequireBrowserController();
    // The search and every selection go; the banks only when asked.
    browser.ListState().SetSearchText("");
    for (JuceBrenvikLib::SmartFilledController* list : browser.FilterLists().All())
    {
        // There are two bank lists, Banks and SoundBanks, and both are spared unless
        // includingBanks is set. They are told apart by address.
        if (includingBanks ||
            (list != &browser.FilterLists().Banks() && list != &browser.FilterLists().SoundBanks()))
            list->ClearSelection(false);
    }
    // The presets are filtered once, after the loop, when the search text and all selections have
    // their final state.
    browser.FilterPresetList({.refilter = true, .revealCurrent = true});
    // The other categories leave the title as it is.
    if (category == 1)
        browser.Hardware().filterTitle = "Genres";
    manager.SetFilterCategory(category);
}

void MidiControllerBrowser::SetLikedFilter(bool liked)
{
    // Called only for its exception: without a browser controller no view signal is sent.
    RequireBrowserController();
    manager.GetController().GetHardwareControls().EmitPresetBrowserViewSignal(liked ? "OpenGuiPageLiked"
                                                                                    : "OpenGuiPageExplore");
}

void MidiControllerBrowser::LikeHighlightedPreset()
{
    // A highlighted preset takes precedence; the loaded one is liked only when none is shown.
    if (manager.IsHighlightedPresetShown())
    {
        // Not from the timer: the next validate release still loads.
        manager.GetController().GetHardwareControls().ToggleLikeOfHighlightedPreset(false);
        return;
    }
    // This has to come before the preset manager is used below, since that pointer is not checked
    // again.
    JuceBrenvikLib::PresetBrowserController& browser = RequireBrowserController();
    const JuceBrenvikLib::PresetData& current =
        manager.GetController().GetPresetManager()->GetCurrentPreset();
    // current is a reference, so the new state is worked out before SetCurrentPresetFavorite may
    // alter the preset behind it. The same value then goes to the display.
    const bool liked = !current.id.isFavorite;
    browser.SetCurrentPresetFavorite(liked);
    manager.ShowLikeState(liked, current.id);
}

bool MidiControllerBrowser::CanRefreshPresetDisplay() const
{
    return true;
}

void MidiControllerBrowser::ClearDisplay(bool)
{
}

// The leave and enter hooks are called in this order by ChangeState, with mChangingState set
// around both.
void MidiControllerBrowser::OnLeaveState(int64_t, int64_t, bool)
{
}

void MidiControllerBrowser::OnEnterState(int64_t)
{
}

void MidiControllerBrowser::OnPresetInfoChanged(const JuceBrenvikLib::PresetDataId&)
{
}

void MidiControllerBrowser::ChangeState(int64_t oldState, int64_t newState, bool flag)
{
    // Entering the current state again adds no history, calls no hook and sends no signal.
    if (oldState == newState)
        return;
    // Going 0, 3, 5 records {0, 3}, so back leads to 3 and then to 0. State 0 is home and forgets
    // the way there. While going back nothing is recorded, or the state just left would be pushed
    // and back would swap between two states for ever.
    if (!mReplayingHistory)
    {
        if (newState == 0)
            mHistory.clear();
        else
            mHistory.push_back(oldState);
    }
    mChangingState = true;
    try
    {
        // When leaving fails, the enter hook is skipped. The error is only logged, so the flag is
        // still cleared and the signal still sent.
        OnLeaveState(oldState, newState, flag);
        OnEnterState(newState);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("controllers", kLogError, name, ": state change failed: ", error.what());
    }
    mChangingState = false;
    try
    {
        // Sent after mChangingState is cleared, so listeners find the change finished. Its own try
        // keeps a failing listener from reaching the caller.
        stateChangedSignal(static_cast<int>(newState));
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("controllers", kLogError, name, ": state change failed: ", error.what());
    }
}

bool MidiControllerBrowser::UndoState()
{
    try
    {
        if (GetState() != 0)
        {
            // False is returned in this one case: away from home with nothing recorded to go back
            // to.
            if (mHistory.empty())
                return false;
            const int64_t previous = mHistory.back();
            mHistory.pop_back();
            // Tells ChangeState to leave the history alone during this step. The catch below
            // clears it as well, since later changes would otherwise go unrecorded.
            mReplayingHistory = true;
            SetState(previous, true);
            mReplayingHistory = false;
            return true;
        }
        // At home, back shows the loaded preset again, or hands the device
        // back when it already shows it.
        if (manager.IsBrowsedPresetNotLoaded())
            manager.DisplayCurrentPreset(false);
        else
            manager.GetParts().SendSoftConnect(false);
    }
    catch (const std::exception& error)
    {
        mReplayingHistory = false;
        BRENVIK_LOG("controllers", kLogError, name, ": back failed: ", error.what());
    }
    // Also reached after a logged error, so a failed step back still counts as handled.
    return true;
}

} // namespace Brenvik::WrapperLib
