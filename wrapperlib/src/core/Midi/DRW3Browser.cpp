/*
 * Runs the controller's preset and part screens as a state machine in which one State object is
 * active at a time. Buttons and encoder go to that state, which acts through the OutputHWManager
 * and may ask for another state by its id through SwitchTo. A change runs OnLeave on the old
 * state, OnEnter on the new one and then Refresh, which fills the four screen button records. A
 * switch asked for inside these hooks waits until the running change has ended. The button records
 * belong to the manager's parts object, and SetButton compares against them to avoid sending an
 * LED state twice.
 */
#include "wrapperlib/src/core/Midi/DRW3Browser.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{
using JuceBrenvikLib::PresetLoadFlags;
using JuceBrenvikLib::PresetLoadOrigin;

namespace
{

using JuceBrenvikLib::PresetBrowserController;

// Throws instead of returning null, so callers can use the result directly. The preset manager and
// its browser controller may both be absent early on, which is why drawing the buttons does not go
// through here.
PresetBrowserController& RequireBrowser(OutputHWManager& manager)
{
    PresetManager* presets = manager.GetController().GetPresetManager();
    if (presets == nullptr || presets->GetBrowserController() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *presets->GetBrowserController();
}

// The part the browser adds or replaces through the controller: this
// product's browser adds none.
int32_t PartToLoad(OutputHWManager& manager)
{
    return RequireBrowser(manager).Host().GetPartToLoad();
}

// The part's presets become the ones the controller browses.
void SelectPartFromHardware(OutputHWManager& manager, int32_t part)
{
    BaseController& controller = manager.GetController();
    // A negative part means no selection and has to stop here: the casts below would turn -1 into
    // a very large slot number.
    if (controller.mInitialised && part >= 0)
    {
        controller.GetParamMappingMgr().SelectSlotFromHardware(static_cast<uint32_t>(part),
                                                               static_cast<uint32_t>(part));
        manager.BrowsePresetsWithController(0);
    }
}

// After filter browsing: part adding when a part is to be loaded, else
// preset browsing.
int32_t BrowsingTarget(OutputHWManager& manager)
{
    // Throws without a browser controller, like the part lookup it rests on.
    return PartToLoad(manager) != 0 ? DRW3Browser::kAddingOrReplacingPart : DRW3Browser::kBrowsingPresets;
}

// The states that show the browsed preset: button 0 goes to the filters,
// buttons 2 and 3 step the presets; button 1 is each state's own.
class PresetStepState : public DRW3Browser::State
{
public:
    using State::State;
    // Refresh writes every button and sends its LED; Update, for a state that stays, passes true
    // so that most LEDs are sent only when they differ.
    void Refresh() override { browser.RefreshBrowsingButtons(false); }
    void Update() override { browser.RefreshBrowsingButtons(true); }

protected:
    virtual void OnSecondButton() = 0;
    // OnScreenButton lets only 0 to 3 through, so the last branch means button 2 or 3: 2 steps
    // back by one, 3 steps forward by one.
    void OnButtonPressed(int32_t button) override
    {
        if (button == 0)
            browser.SwitchTo(DRW3Browser::kBrowsingFilters);
        else if (button == 1)
            OnSecondButton();
        else
            browser.manager.StepBrowsedPreset(button == 2 ? -1 : 1, true);
    }
};

class BrowsingPresetsState : public PresetStepState
{
public:
    using PresetStepState::PresetStepState;
    int32_t GetId() const override { return DRW3Browser::kBrowsingPresets; }
    // Coming from the part state the preset is not displayed again; from the other states the
    // screen shows something else and has to be drawn. The very first state gets no OnEnter at
    // all.
    void OnEnter(State* previous) override
    {
        if (previous == nullptr || previous->GetId() != DRW3Browser::kAddingOrReplacingPart)
            browser.manager.DisplayBrowsedPreset();
    }

protected:
    void OnSecondButton() override
    {
        browser.manager.GetController().GetHardwareControls().LoadHardwareSelectedPreset(false);
    }
};

class BrowsingFiltersState : public DRW3Browser::State
{
public:
    using State::State;
    int32_t GetId() const override { return DRW3Browser::kBrowsingFilters; }
    void OnEnter(State*) override { browser.manager.SetFilterBrowsing(true); }
    // Leaving by button 1 still has to settle the filter, so ValidateHardwareFilter(false) runs
    // first, while filter browsing is still on. After button 0 has set mValidated that call is
    // skipped. Filter browsing is switched off in both cases.
    void OnLeave(State*) override
    {
        if (!mValidated)
            browser.manager.GetController().GetHardwareControls().ValidateHardwareFilter(false);
        browser.manager.SetFilterBrowsing(false);
    }
    // Passes on the press and the release, and reports both as handled.
    bool OnEncoderClick(bool pressed) override
    {
        browser.manager.GetController().GetHardwareControls().ValidateHardwareFilter(pressed);
        return true;
    }
    bool OnEncoderTurn(int32_t steps, float value) override
    {
        browser.manager.GetController().GetHardwareControls().BrowseHardwareFilter({steps, value}, true);
        return true;
    }
    void Refresh() override
    {
        static constexpr uint8_t kIcons[4] = {2, 61, 59, 60};
        for (int32_t button = 0; button < 4; ++button)
            browser.SetButton(button, "", kIcons[button], 0, 1, false);
    }

protected:
    void OnButtonPressed(int32_t button) override
    {
        switch (button)
        {
        case 0:
            // Set before BrowseBack, because that call may end this state and OnLeave reads the
            // flag.
            mValidated = true;
            browser.manager.BrowseBack();
            break;
        case 1:
            // Takes back a flag set by an earlier press of button 0 that did not leave the state,
            // so that OnLeave settles the filter.
            mValidated = false;
            browser.SwitchTo(BrowsingTarget(browser.manager));
            break;
        default:
        {
            PresetBrowserController& presets = RequireBrowser(browser.manager);
            // Button 2 gives -1 and button 3 gives +1; the float part of the step stays 0 because
            // a button has no fine movement.
            const PresetBrowserController::BrowsingInfo info =
                presets.Hardware().BrowseStep({button == 2 ? -1 : 1, 0.0f}, /*clamp=*/true);
            browser.manager.DisplayBrowserItem(
                {info.firstText, info.secondText, info.thirdText, info.current});
            break;
        }
        }
    }

private:
    // Starts false on each entry, since SwitchTo makes a new state object every time.
    bool mValidated = false;
};

class ControllingPartState : public PresetStepState
{
public:
    using PresetStepState::PresetStepState;
    int32_t GetId() const override { return DRW3Browser::kControllingPart; }

protected:
    void OnSecondButton() override { browser.SwitchTo(DRW3Browser::kAddingOrReplacingPart); }
};

class AddingOrReplacingPartState : public PresetStepState
{
public:
    using PresetStepState::PresetStepState;
    int32_t GetId() const override { return DRW3Browser::kAddingOrReplacingPart; }
    bool IsEditingParts() const override { return true; }
    // With no part waiting to be loaded, the part selected on the controller first becomes the
    // browsed slot, so that the redisplay shows that part's preset.
    void OnEnter(State*) override
    {
        if (PartToLoad(browser.manager) == 0)
            SelectPartFromHardware(browser.manager, browser.manager.GetParts().GetPartSelection());
        browser.manager.RedisplayPreset();
    }
    // Going to the filters keeps the part's slot, since the filters narrow the presets for that
    // same part. Every other way out returns to the live slot.
    void OnLeave(State* next) override
    {
        if (next == nullptr || next->GetId() != DRW3Browser::kBrowsingFilters)
            browser.manager.GetParts().SelectLiveSlot();
    }

protected:
    void OnSecondButton() override { browser.SwitchTo(DRW3Browser::kBrowsingPresets); }
};

class EditingPartsState : public DRW3Browser::State
{
public:
    using State::State;
    int32_t GetId() const override { return DRW3Browser::kEditingParts; }
    bool IsEditingParts() const override { return true; }
    void OnEnter(State*) override { browser.manager.GetParts().RedisplayPartsEditing(); }
    // A press toggles between choosing a field and editing it, on the same page. The release does
    // nothing but still counts as handled.
    bool OnEncoderClick(bool pressed) override
    {
        if (pressed)
            browser.manager.GetParts().DisplayPartsEditing(browser.manager.GetParts().GetPartEditPage(),
                                                           !browser.manager.GetParts().IsPartsEditing());
        return true;
    }
    // The same turn has two meanings: while editing it changes the value of the field, otherwise
    // it moves to another field.
    bool OnEncoderTurn(int32_t steps, float) override
    {
        OutputHWManager& manager = browser.manager;
        if (manager.GetParts().IsPartsEditing())
        {
            manager.GetController().GetHardwareControls().SetHardwarePageParam(steps);
            manager.GetParts().RedisplayPartsEditing();
        }
        else
        {
            // Four fields, wrapping either way.
            const int32_t field = ((manager.GetParts().GetPartEditPage() + steps) % 4 + 4) % 4;
            // In C++ the remainder keeps the sign of the left side, hence the added 4: from field
            // 0 one step back gives -1, then 3; from field 3 two steps on give 5, then 1.
            manager.GetParts().DisplayPartsEditing(field, /*editing=*/false);
        }
        return true;
    }
    void Refresh() override
    {
        browser.SetButton(0, "", 2, 0, 1, false);
        browser.SetButton(1, "P1", 39, 0, 1, false);
        browser.SetButton(2, "P2", 39, 0, 1, false);
        browser.SetButton(3, "P2", 10, 0, 1, false);
    }

protected:
    void OnButtonPressed(int32_t button) override
    {
        // Indexed directly by the button, which relies on the range check in OnScreenButton.
        static constexpr int32_t kTargets[4] = {DRW3Browser::kBrowsingPresets, DRW3Browser::kEditingPart1,
                                                DRW3Browser::kEditingPart2, DRW3Browser::kRemovePart2};
        browser.SwitchTo(kTargets[button]);
    }
};

// Serves part 1 and part 2 with one class; only mPart differs, and GetId derives the state's id
// from it. The encoder changes the octave in mode 0 and the MIDI channel in mode 1.
class EditingPartState : public DRW3Browser::State
{
public:
    EditingPartState(DRW3Browser& owner, int32_t part) : State(owner), mPart(part) {}
    int32_t GetId() const override
    {
        return mPart == 1 ? DRW3Browser::kEditingPart1 : DRW3Browser::kEditingPart2;
    }
    bool IsEditingParts() const override { return true; }
    void OnEnter(State*) override { ShowMode(); }
    // SelectPartFromHardware ends with the same call, so by button 1 it runs twice.
    void OnLeave(State*) override { browser.manager.BrowsePresetsWithController(0); }
    bool OnEncoderTurn(int32_t steps, float) override
    {
        if (mMode == 1)
        {
            browser.manager.GetController().GetHardwareControls().SetHardwarePartParam(mPart, steps);
        }
        else
        {
            browser.manager.GetController().GetHardwareControls().SetHardwareTransposeOrOctave(mPart, steps,
                                                                                               false);
            browser.manager.GetParts().DisplayPartOctave(mPart);
        }
        return true;
    }
    // The highlighted field comes from the browser's partEditField, not from mMode.
    void Refresh() override { browser.RefreshPartEditButtons(mPart, false); }
    void Update() override { browser.RefreshPartEditButtons(mPart, true); }

protected:
    void OnButtonPressed(int32_t button) override
    {
        switch (button)
        {
        case 0:
            browser.SwitchTo(DRW3Browser::kEditingParts);
            break;
        case 1:
            // Called only for its check: it throws before the slot has been changed. Otherwise the
            // error would first appear in the next state's OnEnter, in the middle of the change.
            RequireBrowser(browser.manager);
            SelectPartFromHardware(browser.manager, mPart);
            browser.SwitchTo(DRW3Browser::kAddingOrReplacingPart);
            break;
        default:
        {
            // Button 2 chooses the octave and button 3 the channel; pressing the one already
            // chosen draws nothing again.
            const int32_t mode = button == 2 ? 0 : 1;
            if (mMode != mode)
            {
                mMode = mode;
                ShowMode();
            }
            break;
        }
        }
    }

private:
    void ShowMode()
    {
        if (mMode == 0)
            browser.manager.GetParts().DisplayPartOctave(mPart);
        else
            browser.manager.GetParts().DisplayPartMidiChannel(mPart);
    }

    int32_t mPart;
    // Every entry begins with the octave, since the state object is new.
    int32_t mMode = 0;
};

class RemovePart2State : public DRW3Browser::State
{
public:
    using State::State;
    int32_t GetId() const override { return DRW3Browser::kRemovePart2; }
    void OnEnter(State*) override { browser.manager.GetParts().DisplayRemovePartPrompt(); }
    // Both encoder hooks report the input as handled without acting, so the prompt can be left
    // only by a button.
    bool OnEncoderClick(bool) override { return true; }
    bool OnEncoderTurn(int32_t, float) override { return true; }
    void Refresh() override
    {
        browser.SetButton(0, "No", 0, 0, 1, false);
        browser.SetButton(1, "Yes", 0, 0, 1, false);
        browser.SetButton(2, "", 0, 0, 0, false);
        browser.SetButton(3, "", 0, 0, 0, false);
    }

protected:
    void OnButtonPressed(int32_t button) override
    {
        if (button == 0)
        {
            // "No" changes nothing and goes back. "Yes" removes the part first and then shows the
            // presets, so the display already reflects the removal; buttons 2 and 3 are dark and
            // ignored.
            browser.SwitchTo(DRW3Browser::kEditingParts);
        }
        else if (button == 1)
        {
            // An empty path loads nothing into part 2, which removes it.
            RequireBrowser(browser.manager)
                .LoadPresetFromPath(PresetLoadOrigin::kImmediate, 2, "", PresetLoadFlags::kEditor);
            browser.SwitchTo(DRW3Browser::kBrowsingPresets);
        }
    }
};

} // namespace

void DRW3Browser::State::OnEnter(State*)
{
}

void DRW3Browser::State::OnLeave(State*)
{
}

// False tells the caller that the state has no use for the encoder; states that take the input
// return true.
bool DRW3Browser::State::OnEncoderClick(bool)
{
    return false;
}

bool DRW3Browser::State::OnEncoderTurn(int32_t, float)
{
    return false;
}

// Acts on the press only. The range check is what the OnButtonPressed overrides rely on, for
// instance when one uses the button as an array index. A press outside 0 to 3 is still reported as
// handled, a release never is.
bool DRW3Browser::State::OnScreenButton(int32_t button, bool pressed)
{
    if (pressed && button >= 0 && button <= 3)
        OnButtonPressed(button);
    return pressed;
}

// The first switch only fills the button records: mStarted is still false, so no LED is sent and
// no OnEnter runs. The manager must already be able to give its parts and its controller at this
// point, but the preset browser may still be absent.
DRW3Browser::DRW3Browser(OutputHWManager& hardware) : manager(hardware)
{
    for (ScreenButton& button : manager.GetParts().GetScreenButtons())
        button.ledState = 1;
    SwitchTo(kBrowsingPresets);
}

DRW3Browser::~DRW3Browser() = default;

// Makes a new object on every call, so nothing a state remembers survives leaving it. Null marks
// an unknown id, which SwitchTo tests before it touches the current state.
std::unique_ptr<DRW3Browser::State> DRW3Browser::MakeState(int32_t id)
{
    switch (id)
    {
    case kBrowsingPresets:
        return std::make_unique<BrowsingPresetsState>(*this);
    case kBrowsingFilters:
        return std::make_unique<BrowsingFiltersState>(*this);
    case kControllingPart:
        return std::make_unique<ControllingPartState>(*this);
    case kAddingOrReplacingPart:
        return std::make_unique<AddingOrReplacingPartState>(*this);
    case kEditingParts:
        return std::make_unique<EditingPartsState>(*this);
    case kEditingPart1:
        return std::make_unique<EditingPartState>(*this, 1);
    case kEditingPart2:
        return std::make_unique<EditingPartState>(*this, 2);
    case kRemovePart2:
        return std::make_unique<RemovePart2State>(*this);
    default:
        return nullptr;
    }
}

// During OnLeave this already gives the new state's id, because SetState swaps the pointers before
// it calls the hooks.
int32_t DRW3Browser::GetStateId() const
{
    return mCurrentState != nullptr ? mCurrentState->GetId() : -1;
}

// Asking for the current state does nothing, and an unknown id is logged and leaves the state as
// it is. While a change runs, the request is only stored, and a later one replaces it, so the last
// request wins.
void DRW3Browser::SwitchTo(int32_t id)
{
    if (mChanging)
    {
        // A hook of the change that runs asked for another: it follows,
        // so the states of the running change stay alive until it ends.
        mPending = id;
        return;
    }
    std::unique_ptr<State> next = MakeState(id);
    if (next == nullptr)
    {
        BRENVIK_LOG("controllers", kLogError, "DRW3Browser - no state ", id);
        return;
    }
    if (mStarted && GetStateId() == id)
        return;
    // Drops a request left over from a change that ended in an exception.
    mPending.reset();
    SetState(std::move(next));
    // Ends once a change has run without its hooks asking for a state other than the current one.
    while (mPending)
    {
        const int32_t pending = *mPending;
        // Cleared before the next change, so that a request made by that change's hooks is not
        // lost.
        mPending.reset();
        if (GetStateId() != pending)
            SetState(MakeState(pending));
    }
}

// The old state is kept in mPreviousState after the change, because SwitchTo is often called from
// one of its own methods, which still has to return. A further change in the same call replaces
// and destroys it, so a handler must not use its members after SwitchTo.
void DRW3Browser::SetState(std::unique_ptr<State> next)
{
    // Clears the flag on an exception as well, such as the one RequireBrowser throws out of an
    // OnEnter. Otherwise each later switch would only be stored and never run.
    struct Changing
    {
        explicit Changing(bool& flag) : mFlag(flag) { mFlag = true; }
        ~Changing() { mFlag = false; }
        bool& mFlag;
    };
    const Changing changing(mChanging);
    if (mStarted)
    {
        mPreviousState = std::move(mCurrentState);
        mCurrentState = std::move(next);
        if (mPreviousState != nullptr)
            mPreviousState->OnLeave(mCurrentState.get());
        mCurrentState->OnEnter(mPreviousState.get());
    }
    else
    {
        mCurrentState = std::move(next);
    }
    mCurrentState->Refresh();
    // Set after the first Refresh, which therefore sends no LED.
    mStarted = true;
}

// Label, icon and style are recorded on every call; the changesOnly flag limits only the LED
// message. With a recorded LED state of 1, a call with 1 and changesOnly sends nothing, a call
// with 2 sends it, and without changesOnly both are sent. A button outside 0 to 3 is ignored.
void DRW3Browser::SetButton(int32_t button, const std::string& label, uint8_t icon, uint8_t style,
                            uint8_t ledState, bool changesOnly)
{
    if (button < 0 || button > 3)
        return;
    ScreenButton& record = manager.GetParts().GetScreenButtons()[static_cast<size_t>(button)];
    record.label = label;
    record.icon = icon;
    record.style = style;
    if (mStarted && (!changesOnly || record.ledState != ledState))
        manager.GetParts().SetHardwareScreenButtonLEDState(button, ledState);
    // Stored last, since the comparison above needs the old value.
    record.ledState = ledState;
}

void DRW3Browser::RefreshBrowsingButtons(bool changesOnly)
{
    // Drawn without a browser controller too (the manager starts before
    // it): no playlist, nothing liked.
    PresetManager* presetManager = manager.GetController().GetPresetManager();
    const PresetBrowserController* presets =
        presetManager != nullptr ? presetManager->GetBrowserController() : nullptr;
    const bool playlist = presets != nullptr && presets->IsPlaylistActive();
    const JuceBrenvikLib::PresetData current =
        presetManager != nullptr ? presetManager->GetCurrentPreset() : JuceBrenvikLib::PresetData();
    const JuceBrenvikLib::PresetDataId& id = current.id;
    const bool bothParts = id.instrumentPart1 != 0 && id.instrumentPart2 != 0;
    const int32_t tab = manager.GetParts().GetPartSelection();
    // No part is added through the controller here (the part to load is
    // always none), so button 1 never offers one.
    if (id.mode == 1 && (id.instrumentId == 60 || id.instrumentId == 1) && bothParts && tab >= 1)
    {
        // The tab is capped at 2, so tab 3 also shows "P2".
        SetButton(1, "P" + std::to_string(std::min(tab, 2)), 42, 0, 1, changesOnly);
    }
    else if (playlist)
    {
        SetButton(1, "", 0, 0, 0, changesOnly);
    }
    else
    {
        // Without a browser controller the preset counts as not liked and gets icon 29 with LED
        // state 1.
        const bool liked = presets != nullptr && presets->GetBrowsedPresetId().isFavorite;
        SetButton(1, "", liked ? 28 : 29, 0, liked ? 2 : 1, changesOnly);
    }
    if (playlist)
        SetButton(0, "", 0, 0, 0, changesOnly);
    else
        SetButton(0, "Types", 0, 0, 1, changesOnly);
    // Sent on every call, even from Update.
    SetButton(2, "", 58, 0, 1, false);
    SetButton(3, "", 57, 0, 1, false);
}

void DRW3Browser::RefreshPartEditButtons(int32_t part, bool changesOnly)
{
    // Back and the part number stay the same as long as the state lasts, so an update leaves them
    // alone.
    if (!changesOnly)
    {
        SetButton(0, "", 2, 0, 1, false);
        SetButton(1, "P" + std::to_string(part), 42, 0, 1, false);
    }
    // The chosen field gets 2 and the other 1, used both as style and as LED state: with
    // partEditField 0, "Oct" has 2 and "Chan" has 1.
    const uint8_t octave = partEditField == 0 ? 2 : 1;
    const uint8_t channel = partEditField == 1 ? 2 : 1;
    SetButton(2, "Oct", 0, octave, octave, changesOnly);
    SetButton(3, "Chan", 0, channel, channel, changesOnly);
}

} // namespace Brenvik::WrapperLib
