#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "wrapperlib/src/core/Midi/Controllers/SysexComponent.h"

namespace Brenvik::JuceBrenvikLib
{
struct PresetDataId;
class PresetBrowserController;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::WrapperLib
{

class OutputHWManager;
struct BrowserItemText;

// The component of a controller's screen tree that browses the plug-in's
// presets from the controller: numbered states with a back history, the
// signals and slots the screen file connects, and the end of every display
// payload of the components beneath it. Message thread only.
class MidiControllerBrowser : public SysexComponent
{
public:
    // Becomes the manager's current browser.
    MidiControllerBrowser(const std::string& name, OutputHWManager& manager);
    ~MidiControllerBrowser() override;

    // Soft connect redraws everything; other events are left to the tree.
    bool HandleEvent(const ControllerEvent& event) override;
    // Writes the payload into the display parameter; it goes no higher.
    void SendToParent(const std::string& payload) override;

    virtual int32_t GetState() const = 0;
    // Concrete browsers refuse states they do not have and call ChangeState.
    virtual void SetState(int64_t state, bool fromHistory) = 0;
    virtual int32_t GetStateCount() const = 0;
    virtual void SetControlledSlot(int32_t part);
    // ARGB; transparent white in the base.
    virtual uint32_t GetSlotColor(int32_t part) const;
    virtual void EnterBrowsingPresetsState();
    virtual void EnterHotswapState();
    virtual void EnterRemovePart2State();
    virtual void EnterKeyboardSettingsState();
    virtual void EnterEditPresetState();
    // Selects the part in the parameter mapping.
    virtual void SetHotswappedSlot(int32_t part);
    virtual void RemoveInstrumentFromSlot(int32_t part);
    virtual bool CanRefreshPresetDisplay() const;
    virtual void ClearDisplay(bool force);
    virtual void OnLeaveState(int64_t oldState, int64_t newState, bool flag);
    virtual void OnEnterState(int64_t newState);
    virtual void OnPresetInfoChanged(const JuceBrenvikLib::PresetDataId& preset);
    // Sends again what the device keeps of the browser, after the device
    // lost it (a rebuilt tree, the lock switched on); nothing in the base.
    virtual void RefreshDevice(bool /*force*/) {}

    // Runs the leave and enter hooks and emits "StateChanged"; the same
    // state twice does nothing. A move to state 0 clears the history, any
    // other records oldState. Never throws: a failing hook is logged.
    void ChangeState(int64_t oldState, int64_t newState, bool flag);
    // Back: the most recent state of the history (false when empty); in
    // state 0 the loaded preset is shown again when another was browsed.
    bool UndoState();

    // With a part being added or replaced: "SetTextAddPartButton" with
    // "PART 2" when the loaded preset is a two-part sound holding a part 2,
    // else "ADD P2". Without one, or without a preset browser, nothing.
    void UpdateAddPartButtonText();
    // The instruments whose icons the preset screens show: the shown
    // preset's (its two parts' for a two-part sound), and while a part is
    // browsed, the browsed preset beside the loaded preset's other part.
    std::pair<int32_t, int32_t> GetDisplayedInstruments() const;

    const std::deque<int64_t>& History() const { return mHistory; }
    bool IsChangingState() const { return mChangingState; }

    OutputHWManager& manager;

    boost::signals2::signal<void(int)> stateChangedSignal;
    // Every payload from beneath the browser.
    boost::signals2::signal<void(const std::string&)> sysexOutput;
    boost::signals2::signal<void()> presetChanged;
    boost::signals2::signal<void()> presetModified;
    boost::signals2::signal<void(const BrowserItemText&)> filterInfo;
    boost::signals2::signal<void(int)> likeChanged;
    boost::signals2::signal<void(int)> showSlotControls;
    boost::signals2::signal<void(int)> controlledSlotChanged;
    boost::signals2::signal<void(const std::string&)> controlledSlotColorChanged;
    boost::signals2::signal<void(int)> hotswappedSlotChanged;
    boost::signals2::signal<void(const std::string&)> loadedPresetName;
    boost::signals2::signal<void(int)> isCurrentPresetHighlighted;
    boost::signals2::signal<void(int)> presetMultiChanged;
    boost::signals2::signal<void(int)> likedModeChanged;
    boost::signals2::signal<void()> refreshFilters;
    boost::signals2::signal<void(const std::string&)> textForAddOrReplaceSlot;
    boost::signals2::signal<void(const std::string&)> textAddPartButton;

private:
    // Throws std::runtime_error without one.
    JuceBrenvikLib::PresetBrowserController& RequireBrowserController() const;
    void OpenFilter(int32_t category, bool includingBanks);
    void SetLikedFilter(bool liked);
    void LikeHighlightedPreset();

    bool mChangingState = false;
    bool mReplayingHistory = false;
    std::deque<int64_t> mHistory;
};

} // namespace Brenvik::WrapperLib
