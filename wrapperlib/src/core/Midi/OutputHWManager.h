#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "wrapperlib/src/core/Midi/HardwareParts.h"
#include "wrapperlib/src/core/Midi/IHardwareDisplay.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{
class PresetBrowserController;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::WrapperLib
{

class BaseController;
class DRW3Browser;
class MidiControllerBrowser;
class SysexScreenKinds;
class SysexScreenTree;

// A knob's display as the controller-screen tree receives it.
struct ParamDisplayEvent
{
    bool notKnob = true;
    std::string name;
    std::string valueText;
    uint8_t value = 0;
};

// The controller-screen tree of the third controller model, as the hardware
// output manager drives it: the tree's browser takes the knob displays and
// redraws itself when a temporary display ends.
class IHardwareScreenTree
{
public:
    virtual ~IHardwareScreenTree() = default;
    // True when some component showed it.
    virtual bool ShowParameterEvent(const ParamDisplayEvent& event) = 0;
    virtual void Display(bool recursive) = 0;
};

// One item of the browser's filter lists as the controller shows it.
struct BrowserItemText
{
    std::string name;
    std::string category;
    std::string extra;
    bool marked = false;
};

// What the keyboard controllers show and light. Nothing here speaks MIDI:
// display payloads are written into "Hardware Display" and the MIDI output
// manager sends them through the controller's device map. Message thread
// only.
class OutputHWManager : public JuceBrenvikLib::IUndoSystem::Listener, public IHardwareDisplay
{
public:
    using Fields = std::map<int32_t, std::string>;

    // Timer ids.
    enum : int32_t
    {
        kDisplayTimer = 0,
        kRefreshTimer = 1,
        kRefreshAgainTimer = 2,
        kTooltipTimer = 3,
        kLikedTimer = 5,
        kScreenTimer = 6,
        kLedTimer = 7,
        kLoadBrowsedTimer = 8,
        kHoldTimer = 9,
    };
    static constexpr int32_t kTimerCount = 10;
    static constexpr int32_t kDisplayPeriodMs = 2000;
    static constexpr int32_t kLoadBrowsedPeriodMs = 300;

    explicit OutputHWManager(BaseController& controller);
    virtual ~OutputHWManager();
    OutputHWManager(const OutputHWManager&) = delete;
    OutputHWManager& operator=(const OutputHWManager&) = delete;

    // ---- Payloads: numbered fields in ascending key order ----
    // header, then key, value and 0 per field, then 1 with endMark.
    static std::string BuildFieldsPayload(uint8_t header, const Fields& fields, bool endMark);
    // Key, value and 0 per field; keys 1 and 2 keep their first 16 bytes.
    static std::string BuildTextFieldsPayload(const Fields& fields);
    static std::string BuildTitlePayload(uint8_t icon, const std::string& text);
    static std::string BuildScreenButtonsPayload(const std::array<ScreenButton, 4>& buttons);
    // Cut to width, then centred with leading blanks (not padded right).
    static std::string CentreText(const std::string& text, size_t width);

    // ---- The display channel ----
    // Writes payload, cut to the parameter's size, into "Hardware Display"
    // as a user-interface change; nothing when the parameter is missing.
    void SetHardwareDisplay(const std::string& payload, bool remember) override;
    // The ziderivid model's three payloads, at most once per fast period;
    // the latest ones go when the period ends.
    void SendScreen(const std::string& screen, const std::string& title, const std::string& buttons) override;
    void ResendScreen(const std::string& buttons) override;

    // ---- Controller families, by the driven controller's name ----
    bool IsDorvel3() const override;
    bool IsDorvelZiderivid3() const override;
    bool IsSabrel3() const override;
    virtual bool CanSelectFilteringMode() const;
    // The third model's tree (not owned); null without one.
    void SetScreenTree(IHardwareScreenTree* tree) { mScreenTree = tree; }
    bool HasScreenTree() const override { return mScreenTree != nullptr; }

    // ---- Parameter display ----
    // A controller moved paramId: its name and value text show for the
    // display period; one parameter holds the display for the hold period.
    void ShowParameter(int32_t paramId, int32_t cc, bool knobMode, bool pickedUp, float value);
    void BuildParamPayloadZiderivid(float value);
    void BuildParamPayloadPlain(float value);

    // ---- Presets ----
    // How a preset shows: enterBrowsing switches the screen to browsing
    // first; loaded marks it as the loaded preset, not one browsed to.
    struct PresetDisplay
    {
        bool enterBrowsing = false;
        bool loaded = false;
    };
    virtual void DisplayPreset(const JuceBrenvikLib::PresetData& preset, PresetDisplay display);
    void DisplayCurrentPreset(bool enterBrowsingState) override;
    // Shows "Liked "/"Unliked " and the name for the display period; false
    // when the controller shows no like animation.
    virtual bool DisplayLiked(bool liked, const JuceBrenvikLib::PresetDataId& preset);
    virtual std::string GetFavoriteMark() const { return "F "; }
    // The preset under the browser's cursor, as browsed and not loaded; with
    // loadAfterDelay it is loaded once the cursor rests for 300 ms. Throw
    // std::runtime_error without a browser controller.
    void DisplayBrowsedPreset();
    void ShowBrowsedPreset(bool loadAfterDelay);
    // A filter list's item: its title over the item, centred.
    virtual void DisplayBrowserItem(const BrowserItemText& item);
    // Filter browsing on plain controllers shows the browser's current
    // item; the same state twice does nothing.
    virtual void SetFilterBrowsing(bool on);
    bool IsFilterBrowsing() const { return mFilterBrowsing; }
    // While the ziderivid model browses filters: one filter level up (true),
    // or, at the root, back to browsing presets (false). With the screen
    // tree the level reached is shown on its filter screen, and reaching the
    // root answers false, as the screens list no categories. False
    // elsewhere.
    bool BrowseBack();
    // The browser's cursor goes back to the current preset, which is shown
    // unless the controller selects filtering itself; filter browsing ends.
    virtual void ResetControllerBrowsing();
    // 0 types, 1 genres, 2 banks, 3 instruments; others are logged. The
    // screen tree's open filter screen is told the category's list.
    void SetFilterCategory(int32_t category);
    // Moves the browser's highlighted preset (0 reads it again) and shows
    // it; with confirm it loads once the cursor rests for 300 ms. Throws
    // std::runtime_error without a browser controller.
    void StepBrowsedPreset(int32_t step, bool confirm);
    // The plug-in controller's hardware browsing, when it has a preset
    // manager.
    void LoadBrowsedPreset(bool pressed);
    void BrowseFilters(int32_t steps, float fraction, bool fromController);
    // relative: by value steps; else to the item at index value.
    void BrowseFilter(int32_t value, bool relative, float fraction);
    void ValidateFilter(bool pressed);
    // Forwarded to the preset browser controller (which must exist).
    virtual bool BrowsePresetsWithController(int32_t part);
    // Lets the controller browser redraw its filter lists.
    virtual void RefreshBrowserFilters();
    // The controller browser's filter screens, or the plain display. While
    // the screens browse filters, a chosen value with nothing under it
    // takes them back to browsing presets instead.
    void ShowFilterInfo(const BrowserItemText& item);
    // The controller browser's "LikeChanged", or the liked message.
    void ShowLikeState(bool liked, const JuceBrenvikLib::PresetDataId& preset);
    // The screen tree's "LikedModeChanged"; nothing without the tree.
    void SetLikedMode(bool on);
    // The hardware shows a preset that is not the loaded one.
    bool IsHighlightedPresetShown() const { return mBrowsedPresetNotLoaded; }
    void RedisplayPreset() override;

    // ---- The browse encoder ----
    // Offered to the screen tree's browser, then to the ziderivid model's
    // browsing state, else the plug-in controller browses presets.
    void HandleHardwareBrowse(int32_t steps, float value);
    // The same for a push or release; the default validates the preset.
    void HandleHardwareBrowseClick(bool pressed);
    void ValidatePreset(bool pressed);
    // The ziderivid model's browsing states.
    DRW3Browser& GetDrw3Browser() override { return *mDrw3Browser; }
    // Small and large icon codes of a preset type; 0 for an unknown type.
    static std::pair<uint16_t, uint16_t> GetCategoryIcons(const std::string& type);

    // The preset manager's listener: a loaded preset is shown as the current
    // one; edits mark it modified. Either way the controller browser's
    // screens are told and the save light follows.
    JuceBrenvikLib::IPresetManager::IListener& GetPresetListener();
    void OnPresetLoaded();
    // Only the first edit after a load changes anything.
    void OnPresetModified();
    bool IsPresetModified() const override { return mPresetModified; }

    // ---- Undo ----
    virtual void UpdateUndoRedoLeds();
    void OnUndoSystemChanged() override { UpdateUndoRedoLeds(); }

    // ---- Parts, split point, LEDs, soft connect and part shortcuts ----
    HardwareParts& GetParts() { return mParts; }
    using PartScreen = HardwareParts::PartScreen;
    JuceBrenvikLib::PresetBrowserController& RequireBrowser() const override;
    // Throws std::runtime_error without a browser controller.
    void RefreshBrowserDisplay(bool force);
    int32_t GetTooltipTextParamId() const { return mTooltipTextParamId; }

    // ---- The third model's filter screen: what it brings back ----
    // The category SetFilterCategory opened last (0-3); kNoFilterCategory
    // before any and after an unknown one.
    static constexpr int32_t kNoFilterCategory = 5;
    int32_t GetCurrentFilterCategoryIndex() const { return mFilterCategoryIndex; }
    // The value last validated in the current category; empty for none.
    std::string GetRememberedFilterItem() const;
    void RememberFilterItem(const std::string& item);
    // The filter screen changed list: its next notification restores the
    // remembered value.
    bool IsFilterRestorePending() const { return mFilterRestorePending; }
    void SetFilterRestorePending(bool pending) { mFilterRestorePending = pending; }

    // ---- Timers (one-shot) ----
    virtual void timerCallback(int32_t timerId);
    bool IsTimerRunning(int32_t timerId) const;

    // ---- The controller-screen tree ----
    // Builds the screens of the named controller from its definition file
    // (with rebuild: again, under the current tree's name when name is
    // empty). False when the file gave no tree with a browser; true when the
    // controller has no file (no tree then) or the tree is already built.
    bool BuildSysexBrowser(const std::string& name, bool rebuild);
    // The controller chosen: its screens are built (once per name) and, when
    // that went well, the display is refreshed, on the message thread.
    // Errors are logged, never thrown.
    void ShowControllerScreens(const std::string& name);
    // Set by the browser's constructor (which makes it the tree's browser
    // too); cleared when its tree goes.
    void SetControllerBrowser(MidiControllerBrowser* browser);
    MidiControllerBrowser* GetControllerBrowser() const override { return mControllerBrowser; }
    SysexScreenTree& GetSysexScreenTree();
    // Where the screen kinds of the controller models are registered.
    SysexScreenKinds& GetSysexScreenKinds();
    BaseController& GetController() const { return *mController; }

    // What the tests and the plug-in controller read.
    const std::string& GetRememberedDisplay() const { return mRememberedDisplay; }
    const std::string& GetLastParamPayload() const { return mLastParamPayload; }
    const std::string& GetParamName() const { return mParamName; }
    const std::string& GetParamValueText() const { return mParamValueText; }
    const std::optional<ParamDisplayEvent>& GetPendingParamEvent() const { return mPendingParamEvent; }
    const JuceBrenvikLib::PresetData& GetDisplayedPreset() const { return mDisplayedPreset; }
    bool IsBrowsedPresetNotLoaded() const { return mBrowsedPresetNotLoaded; }

private:
    class Timers;
    class PresetListener;
    class SysexTreeLink;

    void StartTimer(int32_t timerId, int32_t periodMs);
    void StopTimer(int32_t timerId);
    void SendParamDisplay();
    // The shown parameter's payload from value.
    void BuildParamPayload(float value);
    // The name a mapping source shows: its mapping's, with the part prefix
    // in a two-part preset (none without a prefix).
    std::string MappingSourceName(uint32_t id) const;
    void RefreshParamDisplay(int32_t timerId);
    void Announce(const std::string& text);
    void SendStoredScreen();
    // The part light and the four screen-button lights from their states.
    void RefreshScreenLeds();
    std::string DisplayedPresetName() const;
    // The controller browser's screens drive the display (the screen tree or
    // a browser of its own).
    bool HasControllerScreens() const;
    // The browser's current list on the filter screen; false at the root or
    // with no list current.
    bool ShowCurrentFilterList(JuceBrenvikLib::PresetBrowserController& browser);
    // In a playlist: the song and its preset as the display shows them, the
    // browsed element's while it is not loaded. None without a playlist.
    std::pair<std::string, std::string> PlaylistLines(bool useIndexedPreset) const;
    const std::string& CurrentControllerName() const;

    BaseController* mController;
    HardwareParts mParts{*mController, *this};
    std::unique_ptr<Timers> mTimers;
    std::unique_ptr<PresetListener> mPresetListener;
    IHardwareScreenTree* mScreenTree = nullptr;

    std::string mRememberedDisplay;
    std::string mLastParamPayload;
    std::string mScreenPayload;
    std::string mTitlePayload;
    std::string mButtonsPayload;
    std::string mParamName;
    std::string mParamValueText;
    int32_t mShownCc = 0;
    bool mKnobMode = false;
    int32_t mShownParamId = -1;
    // The engine's tooltip text of the shown parameter, and the request
    // that recomputes it; -1 none.
    int32_t mTooltipTextParamId = -1;
    int32_t mTooltipUpdateParamId = -1;
    int32_t mTooltipValue = 0;
    bool mNameChanged = true;
    std::chrono::steady_clock::time_point mLastAnnouncementTime = std::chrono::steady_clock::now();
    JuceBrenvikLib::PresetData mDisplayedPreset;
    bool mBrowsedPresetNotLoaded = false;
    bool mScreenDeferred = false;
    bool mLedsDeferred = false;
    bool mPresetModified = false;
    bool mFilterBrowsing = false;
    std::optional<ParamDisplayEvent> mPendingParamEvent;
    uint8_t mMaxNameChars = 14;
    uint8_t mFastPeriodMs = 33;
    uint8_t mHoldPeriodMs = 200;

    // The third model's filter screen.
    int32_t mFilterCategoryIndex = kNoFilterCategory;
    std::array<std::string, kNoFilterCategory> mRememberedFilterItems{};
    bool mFilterRestorePending = false;

    std::unique_ptr<DRW3Browser> mDrw3Browser;

    // The tree's components reach the browser while they go: the link is
    // declared after it.
    MidiControllerBrowser* mControllerBrowser = nullptr;
    std::unique_ptr<SysexTreeLink, void (*)(SysexTreeLink*)> mSysexTreeLink{nullptr, nullptr};
};

} // namespace Brenvik::WrapperLib
