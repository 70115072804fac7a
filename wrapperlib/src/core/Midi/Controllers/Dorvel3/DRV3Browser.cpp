/*
 * Runs the browser screens of one controller model as a state machine: browsing presets or
 * filters, hotswapping a part, removing part 2, keyboard settings and preset editing. SetState
 * checks and records the new state and passes the change to the base class; OnLeaveState and
 * OnEnterState do the work belonging to each state. In parallel, slots and setters keep one colour
 * for each group of states, and SendGlobalColor picks the one that fits the current state and
 * sends it only when it differs from the last one sent, unless forced. State work runs inside
 * Guarded, so a missing preset browser is logged rather than ending the change halfway.
 */
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Browser.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Format.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{
using JuceBrenvikLib::PresetLoadFlags;
using JuceBrenvikLib::PresetLoadOrigin;

namespace
{

// This model's browser errors have a category of their own, blank included.
constexpr const char* kErrorCategory = "controllers ";

// The format must take exactly one unsigned value. A 32-bit number has at most 8 hex digits, so 16
// characters leave room; anything longer would be cut off by snprintf. "%06X" with 255 gives
// "0000FF".
std::string Hex(const char* format, uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Throws instead of returning null, so it belongs inside Guarded, where its callers here use it.
// GetMultiPartMode makes the same test but answers 0.
JuceBrenvikLib::PresetBrowserController& RequirePresetBrowser(OutputHWManager& manager)
{
    PresetManager* presets = manager.GetController().GetPresetManager();
    if (presets == nullptr || presets->GetBrowserController() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *presets->GetBrowserController();
}

// Runs step; a failure is logged and the rest of the state change goes on.
template <typename Step> void Guarded(const char* what, Step&& step)
{
    // Only std::exception and types derived from it are stopped here. Anything else passes through
    // and skips the code after the Guarded call, such as the reset of mPendingState.
    try
    {
        step();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG(kErrorCategory, kLogError, "[DRV3Browser] ", what, ": ", error.what());
    }
}

} // namespace

using JuceBrenvikLib::e_void_int;
using JuceBrenvikLib::e_void_int_int;
using JuceBrenvikLib::e_void_void;

// mLastSentColour starts as blue, so a blue global colour is not sent until another colour has
// been sent or RefreshDevice forces it. The slots registered here let other code drive the browser
// by name.
DRV3Browser::DRV3Browser(const std::string& browserName, OutputHWManager& hardware)
    : MidiControllerBrowser(browserName, hardware), mKeyboardSettingsColour(OrangeColour),
      mEditPresetColour(OrangeColour), mLastSentColour(BlueColour)
{
    RegisterSlot<void(int)>("SetKeyboardSettingsSlot", e_void_int,
                            [this](int part)
                            {
                                // In a two-part preset part 0 is orange and the other green;
                                // without two parts the choice has no meaning and the colour is
                                // blue. It is kept in any state but shown only in
                                // KeyboardSettings.
                                mKeyboardSettingsColour =
                                    IsTwoPartPreset() ? (part == 0 ? OrangeColour : GreenColour) : BlueColour;
                                UpdateGlobalColor();
                            });
    RegisterSlot<void(int)>(
        "SetEditPresetControl", e_void_int,
        [this](int control)
        {
            mEditPresetColour = control == 0 ? OrangeColour : control == 1 ? GreenColour : BlueColour;
            UpdateGlobalColor();
        });
    RegisterSlot<void(int)>(
        "SetCurrentFilterCategory", e_void_int,
        [this](int category)
        {
            // The cast turns a negative number into a very large one, so a single comparison
            // rejects both ends: -1 becomes 4294967295. Valid categories are 0 to 5.
            if (static_cast<uint32_t>(category) >= 6)
            {
                BRENVIK_LOG(kErrorCategory, kLogError,
                            "[DRV3Browser] Trying to set a filter category that does not exists. ", category);
                return;
            }
            // Only remembered here; OnEnterState passes it to the manager when BrowsingFilters is
            // entered.
            mFilterCategory = category;
        });
    RegisterSlot<void(int)>("SplitShortcutPressed", e_void_int,
                            [this](int pressed) { manager.GetParts().SetSplitShortcut(pressed > 0); });
    RegisterSlot<void(int, int)>("PartShortcutPressed", e_void_int_int,
                                 [this](int part, int pressed)
                                 { manager.GetParts().SetPartShortcut(part, pressed > 0); });
    RegisterSlot<void()>("EnterEditPresetState", e_void_void, [this] { EnterEditPresetState(); });
    RegisterSlot<void()>("EnterKeyboardSettingsState", e_void_void, [this] { EnterKeyboardSettingsState(); });
}

DRV3Browser::~DRV3Browser() = default;

bool DRV3Browser::HandleEvent(const ControllerEvent& event)
{
    // While the prompt is open, turns and clicks of the encoder are consumed here, so they cannot
    // move or load anything in the list behind it. Other events, such as the back button, still
    // reach the base class.
    if (mState == RemovePart2)
    {
        if (event.kind == ControllerEvent::kEncoderTurn)
            return true;
        if (event.kind == ControllerEvent::kEncoderClick)
        {
            // The press is swallowed and only the release acts, so the release of this same click
            // cannot fall through to the next state.
            if (event.pressed)
                return true;
            // The release confirms; the prompt closes even when the part
            // could not be removed.
            Guarded("Removing part 2 failed", [this] { manager.GetParts().RemoveSlotOnCurrentPreset(2); });
            SetState(BrowsingPresets, false);
            return true;
        }
    }
    return MidiControllerBrowser::HandleEvent(event);
}

void DRV3Browser::SetState(int64_t state, bool flag)
{
    // As an unsigned value a negative state is larger than kStateCount, so this one comparison
    // covers both ends of the range.
    const auto requested = static_cast<uint64_t>(state);
    if (requested >= static_cast<uint64_t>(kStateCount))
    {
        BRENVIK_LOG(kErrorCategory, kLogError, "[DRV3Browser] Trying to set a state that does not exists. ",
                    requested);
        return;
    }
    BRENVIK_LOG_AT("controllers", kLogDebug, "Set state ", requested);
    // Setting the current state again does nothing: no leave or enter work and no new snapshot.
    if (state == mState)
        return;
    const int32_t old = mState;
    // mState is overwritten before ChangeState runs, which is why the old state is passed along as
    // an argument.
    mState = static_cast<int32_t>(state);
    ChangeState(old, state, flag);
}

// Enters with the flag off, which OnLeaveState treats as moving on rather than going back: leaving
// the filters for the presets then selects the first preset, and leaving Hotswap does not bring
// back the saved sound.
void DRV3Browser::EnterState(int64_t state)
{
    SetState(state, false);
}

void DRV3Browser::EnterBrowsingPresetsState()
{
    EnterState(BrowsingPresets);
}

void DRV3Browser::EnterHotswapState()
{
    EnterState(Hotswap);
}

void DRV3Browser::EnterRemovePart2State()
{
    EnterState(RemovePart2);
}

void DRV3Browser::EnterKeyboardSettingsState()
{
    EnterState(KeyboardSettings);
}

void DRV3Browser::EnterEditPresetState()
{
    EnterState(EditPreset);
}

bool DRV3Browser::IsTwoPartPreset() const
{
    // Looks at the displayed preset, which may differ from the loaded one while browsing. A zero
    // part id means that part is absent, so both must be set.
    const JuceBrenvikLib::PresetDataId& id = manager.GetDisplayedPreset().id;
    return id.mode == 1 && (id.instrumentId == 60 || id.instrumentId == 1) && id.instrumentPart1 != 0 &&
           id.instrumentPart2 != 0;
}

uint32_t DRV3Browser::GetSlotColor(int32_t slot) const
{
    return slot == 1 ? OrangeColour : slot == 2 ? GreenColour : BlueColour;
}

// 0 means that no part is singled out, and it is also the answer while there is no preset browser
// yet. 1 and 2 select orange and green where a colour is derived from it.
int32_t DRV3Browser::GetMultiPartMode() const
{
    PresetManager* presets = manager.GetController().GetPresetManager();
    if (presets == nullptr || presets->GetBrowserController() == nullptr)
        return 0;
    return presets->GetBrowserController()->Host().GetMultiPartMode();
}

void DRV3Browser::SetControlledSlot(int32_t slot)
{
    const bool twoPart = IsTwoPartPreset();
    const int32_t mode = GetMultiPartMode();
    const bool differs = manager.IsBrowsedPresetNotLoaded();
    int32_t reported = slot;
    // The order decides the colour: the multi-part mode wins, then a browsed preset that is not
    // loaded, and only then the slot. With mode 0, a loaded two-part preset and slot 2, the colour
    // is green; the same slot with mode 1 is orange.
    if (mode == 2)
        mBrowsingColour = GreenColour;
    else if (mode == 1)
        mBrowsingColour = OrangeColour;
    else if (differs)
    {
        mBrowsingColour = WhiteColour;
        // A preset that is only browsed has no controlled slot yet, so listeners are told 0
        // whatever slot was passed.
        reported = 0;
    }
    else if (!twoPart)
        mBrowsingColour = BlueColour;
    else if (slot == 2)
        mBrowsingColour = GreenColour;
    else if (slot == 1)
        mBrowsingColour = OrangeColour;
    else if (slot == 0)
        mBrowsingColour = BlueColour;
    else
        BRENVIK_LOG(kErrorCategory, kLogError, "[DRV3Browser] Slot does not exist ",
                    static_cast<uint32_t>(slot));
    UpdateGlobalColor();
    controlledSlotChanged(reported);
    // The text colour follows the slot and the two-part test alone, so neither the mode nor the
    // white of an unloaded preset affects it.
    const uint32_t textColour = slot == 0   ? BlueColour
                                : !twoPart  ? BlueColour
                                : slot == 1 ? OrangeColour
                                            : GreenColour;
    controlledSlotColorChanged(Hex("%x", textColour));
}

void DRV3Browser::SetHotswappedSlot(int32_t slot)
{
    // The base class records the slot first, before the change to Hotswap runs its entry work. A
    // slot below 1 leaves the state as it is.
    MidiControllerBrowser::SetHotswappedSlot(slot);
    if (slot >= 1)
        SetState(Hotswap, false);
}

bool DRV3Browser::CanRefreshPresetDisplay() const
{
    // Refreshing is held back only during a change that leads somewhere other than
    // BrowsingPresets, so the old list is not drawn over the screen being built.
    return !(IsChangingState() && mPendingState != BrowsingPresets);
}

void DRV3Browser::ClearDisplay(bool force)
{
    // Outside a state change the display is left alone unless the caller insists; then all 8
    // buttons, 0 to 7, are cleared.
    if (!force && !IsChangingState())
        return;
    for (uint32_t button = 0; button < 8; ++button)
        SendToParent(DRV3::ClearMsg(button));
}

void DRV3Browser::ClearHotswap()
{
    // Slot 0 is selected first, so that the LED update shows the state without a selected part.
    manager.GetParts().SelectSlotFromHardware(0);
    manager.GetParts().UpdatePartLEDState();
}

void DRV3Browser::OnLeaveState(int64_t oldState, int64_t newState, bool flag)
{
    // Set before any leave work and outside Guarded, so that CanRefreshPresetDisplay knows the
    // destination from the start. OnEnterState resets it.
    mPendingState = static_cast<int32_t>(newState);
    Guarded("Leaving a state failed",
            [&]
            {
                switch (oldState)
                {
                case BrowsingFilters:
                    manager.SetFilterBrowsing(false);
                    // A change to Hotswap needs the selected part, so it is kept there; any other
                    // destination drops it.
                    if (newState != Hotswap && GetMultiPartMode() != 0)
                        ClearHotswap();
                    if (newState == BrowsingPresets && !flag)
                        RequirePresetBrowser(manager).SelectFirstPreset();
                    return;
                case Hotswap:
                    // Filtering during a hotswap is a detour: the part selection and the saved
                    // sound must survive it, so nothing is undone.
                    if (newState == BrowsingFilters)
                        return;
                    // Has to come before ClearHotswap, which selects slot 0. It is read back when
                    // RemovePart2 is left with the flag set.
                    if (newState == RemovePart2)
                        mSavedHotswapSlot = GetMultiPartMode();
                    ClearHotswap();
                    // With the flag set, the hotswap is abandoned and the sound saved on entry is
                    // loaded again. Going to RemovePart2 keeps the path. It is emptied after
                    // loading, so one snapshot is not restored twice.
                    if (flag && newState != RemovePart2 && !mSavedPresetPath.empty())
                    {
                        RequirePresetBrowser(manager).LoadPresetFromPath(
                            PresetLoadOrigin::kAsynchronous, 0, mSavedPresetPath, PresetLoadFlags::kEditor);
                        mSavedPresetPath.clear();
                    }
                    return;
                case RemovePart2:
                    if (flag)
                        SetHotswappedSlot(mSavedHotswapSlot);
                    return;
                case KeyboardSettings:
                    SetKeyboardSettingsMode(false);
                    return;
                case EditPreset:
                    SetEditPresetMode(false);
                    return;
                default:
                    return;
                }
            });
    UpdateGlobalColor();
}

void DRV3Browser::OnEnterState(int64_t newState)
{
    Guarded("Entering a state failed",
            [&]
            {
                switch (newState)
                {
                case BrowsingPresets:
                {
                    // The modified mark is read again, not only raised: a
                    // save since the last load clears it.
                    const bool wasModified = manager.IsPresetModified();
                    manager.RedisplayPreset();
                    // Compares before and after the redisplay, so the signal and the LED are
                    // updated only when the modified mark really changed, in either direction.
                    if (manager.IsPresetModified() != wasModified)
                    {
                        presetModified();
                        manager.GetParts().UpdatePresetModifiedLed(false);
                    }
                    return;
                }
                case BrowsingFilters:
                    manager.SetFilterBrowsing(true);
                    manager.SetFilterCategory(mFilterCategory);
                    return;
                case Hotswap:
                    // A snapshot is taken only when a part is being replaced. Its path is what
                    // OnLeaveState loads if the hotswap is abandoned.
                    if (GetMultiPartMode() != 0 && manager.GetController().GetPresetManager() != nullptr)
                        mSavedPresetPath = SaveCurrentSoundSnapshot();
                    return;
                case KeyboardSettings:
                    SetKeyboardSettingsMode(true);
                    return;
                case EditPreset:
                    SetEditPresetMode(true);
                    return;
                default:
                    return;
                }
            });
    // After Guarded, so the pending state is also cleared when the entry work failed with a logged
    // error; otherwise preset refreshes could stay blocked by a stale destination.
    mPendingState = kNoPendingState;
    UpdateGlobalColor();
}

void DRV3Browser::OnPresetInfoChanged(const JuceBrenvikLib::PresetDataId&)
{
    // The argument is ignored in favour of the displayed preset. The colour goes back to orange or
    // blue, so a green chosen for the other part does not carry over to a new preset.
    const JuceBrenvikLib::PresetDataId& id = manager.GetDisplayedPreset().id;
    const bool multi =
        id.mode == 1 && (id.instrumentId == 60 || id.instrumentId == 1) && id.instrumentPart1 != 0;
    mKeyboardSettingsColour = multi && id.instrumentPart2 != 0 ? OrangeColour : BlueColour;
    UpdateGlobalColor();
}

void DRV3Browser::RefreshDevice(bool force)
{
    // A forced refresh sends the colour even if it is unchanged, for a device that may have lost
    // it.
    SendGlobalColor(force);
}

void DRV3Browser::UpdateGlobalColor()
{
    SendGlobalColor(false);
}

void DRV3Browser::SendGlobalColor(bool always)
{
    // Hotswap and RemovePart2 have no branch of their own and use the browsing colour. In
    // BrowsingFilters the colour comes from the multi-part mode: 1 orange, 2 green, otherwise
    // blue.
    uint32_t colour = mBrowsingColour;
    if (mState == BrowsingFilters)
    {
        const int32_t mode = GetMultiPartMode();
        colour = mode == 1 ? OrangeColour : mode == 2 ? GreenColour : BlueColour;
    }
    else if (mState == EditPreset)
        colour = mEditPresetColour;
    else if (mState == KeyboardSettings)
        colour = mKeyboardSettingsColour;
    if (!always && colour == mLastSentColour)
        return;
    // Recorded on forced sends too, so the next unforced call compares with what the device was
    // last told.
    mLastSentColour = colour;
    // The mask limits the logged text to six digits; the message itself gets the full value.
    BRENVIK_LOG_AT("controllers", kLogDebug, "Set global color: ", Hex("%06X", colour & 0xFFFFFFu));
    SendToParent(DRV3::GlobalColourMsg(colour));
}

} // namespace Brenvik::WrapperLib
