#pragma once

#include <cstdint>
#include <string>

#include "wrapperlib/src/core/Midi/Controllers/MidiControllerBrowser.h"

namespace Brenvik::WrapperLib
{

// The controller browser of the third keyboard model: six browsing states,
// the device's global colour kept in step with the state and the part being
// worked on, and the part the screens control. Message thread only.
class DRV3Browser : public MidiControllerBrowser
{
public:
    enum BrowserState : int32_t
    {
        BrowsingPresets = 0,
        BrowsingFilters = 1,
        Hotswap = 2,
        RemovePart2 = 3,
        KeyboardSettings = 4,
        EditPreset = 5,
    };
    static constexpr int32_t kStateCount = 6;
    static constexpr int32_t kNoPendingState = 6;

    DRV3Browser(const std::string& name, OutputHWManager& manager);
    ~DRV3Browser() override;

    // In the remove-part-2 state the encoder confirms; soft connect redraws
    // everything in any state. Other input goes on to the screens.
    bool HandleEvent(const ControllerEvent& event) override;

    int32_t GetState() const override { return mState; }
    // States 6 and above (a negative request among them) are refused.
    void SetState(int64_t state, bool flag) override;
    int32_t GetStateCount() const override { return kStateCount; }
    void SetControlledSlot(int32_t slot) override;
    uint32_t GetSlotColor(int32_t slot) const override;
    void EnterBrowsingPresetsState() override;
    void EnterHotswapState() override;
    void EnterRemovePart2State() override;
    void EnterKeyboardSettingsState() override;
    void EnterEditPresetState() override;
    void SetHotswappedSlot(int32_t slot) override;
    bool CanRefreshPresetDisplay() const override;
    // Hides the eight display buttons when forced or while the state changes.
    void ClearDisplay(bool force) override;
    void OnLeaveState(int64_t oldState, int64_t newState, bool flag) override;
    void OnEnterState(int64_t newState) override;
    void OnPresetInfoChanged(const JuceBrenvikLib::PresetDataId& preset) override;

    // The global colour again: always when forced, else when it changed.
    void RefreshDevice(bool force) override;

    // Sends the colour of the current state when it is not the one last sent.
    void UpdateGlobalColor();

    int32_t GetPendingState() const { return mPendingState; }
    int32_t GetFilterCategory() const { return mFilterCategory; }
    uint32_t GetLastSentColour() const { return mLastSentColour; }
    // The loaded preset, as the manager holds it, has two parts.
    bool IsTwoPartPreset() const;
    const std::string& GetSavedPresetPath() const { return mSavedPresetPath; }
    int32_t GetSavedHotswapSlot() const { return mSavedHotswapSlot; }

protected:
    // The part the preset browser is browsing for (0: none, also without a
    // preset browser).
    virtual int32_t GetMultiPartMode() const;
    // The current sound written to a file for a later reload; empty when it
    // could not be. This product keeps no such snapshot.
    virtual std::string SaveCurrentSoundSnapshot() { return {}; }
    // The preset browser's keyboard-settings and edit-preset modes; this
    // product's preset browser has none.
    virtual void SetKeyboardSettingsMode(bool) {}
    virtual void SetEditPresetMode(bool) {}

private:
    void EnterState(int64_t state);
    void SendGlobalColor(bool always);
    // Back to part 0 after browsing for a part.
    void ClearHotswap();

    int32_t mState = BrowsingPresets;
    int32_t mPendingState = kNoPendingState;
    int32_t mFilterCategory = 0;
    uint32_t mBrowsingColour = 0xFFFFFFFFu;
    uint32_t mKeyboardSettingsColour;
    uint32_t mEditPresetColour;
    uint32_t mLastSentColour;
    std::string mSavedPresetPath;
    int32_t mSavedHotswapSlot = 0;
};

} // namespace Brenvik::WrapperLib
