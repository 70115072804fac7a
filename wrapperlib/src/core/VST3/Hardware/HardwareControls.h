#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "wrapperlib/src/core/VST3/Hardware/IHardwareOutput.h"
#include "wrapperlib/src/core/VST3/Hardware/KeyboardPortLock.h"
#include "wrapperlib/src/model/Params/ParamSource.h"
#include "wrapperlib/src/model/Params/ParamValue.h"

namespace Brenvik::WrapperLib
{

class BaseController;
class OutputHWManager;
class OutputMidiManager;
struct ParamDescriptor;

// Hardware encoders: detents as whole steps and a fraction.
struct HardwareEncoderStep
{
    int32_t mTicks = 0;
    float mFraction = 0.0f;
};

// What the keyboard controllers ask of the sound and the browser, and what
// they show and light (the hardware output manager). Message thread. Those
// that reach the preset browser do nothing without a preset manager and
// throw std::runtime_error without its browser controller.
class HardwareControls final : public IHardwareOutput
{
public:
    using EncoderStep = HardwareEncoderStep;

    // terminating: set once the plug-in closes.
    HardwareControls(BaseController& controller, const std::atomic<bool>& terminating);
    ~HardwareControls() override;
    HardwareControls(const HardwareControls&) = delete;
    HardwareControls& operator=(const HardwareControls&) = delete;

    // The MIDI output to the keyboard controllers, created on first use;
    // once terminate began none is created any more (std::runtime_error).
    OutputMidiManager& GetOutputMidiManager() override;
    // Never creates one: null when there is none.
    OutputMidiManager* FindOutputMidiManager() const override { return mOutputMidiManager.get(); }
    // How RPN values of the connected controller read (MidiRPN::Format);
    // unsigned without a MIDI output manager. Also read on the audio thread.
    int32_t GetRpnFormat() const;
    // Puts output in place of the current one (null: none).
    void SetOutputMidiManager(std::unique_ptr<OutputMidiManager> output);
    // What the keyboard controllers show and light; null before
    // initialisation.
    OutputHWManager* GetOutputHWManager() const { return mOutputHWManager.get(); }
    // Replaces the hardware output manager; its undo listener moves along.
    void CreateOutputHWManager() override;
    void ReleaseOutputHWManager();

    // Part 1, else part 2; the new value shows on the hardware.
    void SetHardwareTransposeOrOctave(int32_t part, int32_t steps, bool transpose);
    // The MIDI channel of part 1 or 2, by items, held at the list's ends.
    void SetHardwarePartParam(int32_t part, int32_t steps);
    // The parameter of the hardware's part-edit page.
    void SetHardwarePageParam(int32_t steps);
    void BrowseHardwareFilter(EncoderStep amount, bool clamp);
    // The browser view opens its library page when it is not showing.
    void OpenLibraryPageIfHidden();
    // A press arms the long-press timer; the release validates the filter.
    void ValidateHardwareFilter(bool pressed);
    void BrowseHardwarePresets(EncoderStep amount);
    // A press arms the long-press timer; the release loads the highlighted
    // preset unless the long press liked it.
    void LoadHardwareBrowsedPreset(bool pressed);
    // Whether id is the preset the current preset holds as part 1 or 2.
    bool IsPresetOfPart(const JuceBrenvikLib::PresetDataId& id, int32_t part);
    // Inverts the liked mark of the preset the hardware highlights; from
    // the long-press timer it also stops the timer and eats the release.
    void ToggleLikeOfHighlightedPreset(bool fromTimer);
    bool IsHardwareLongPress() const { return mHardwarePresetLoaded; }
    // The screen reader hears hardware browsing while accessibility is on.
    void AnnounceHardwareBrowsing(const std::string& text);
    // A hardware edit of a slot-0 parameter in transfer mode flips the
    // part's switch "SlotTransfer<part>_<name>" of the main instrument, once
    // per parameter while the transfer stays on. True when it flipped;
    // newValue is the switch's new value.
    bool ToggleSlotTransfer(uint32_t part, const ParamDescriptor& edited, uint32_t editedId, float& newValue);
    // What hears the announcements in place of the screen reader; empty:
    // the screen reader.
    void SetAnnouncer(std::function<void(const std::string&)> announcer);
    // A moved knob shown on the controller is mirrored in the editor's
    // message area; an empty text clears it.
    void ShowHardwareMessageInEditor(const std::string& text);
    // What shows those messages in place of the editor; empty: the editor.
    void SetEditorMessageSink(std::function<void(const std::string&)> sink);
    // The preset the hardware highlights is loaded, or liked when the
    // long-press timer ends the press. Nothing without a preset manager;
    // throws std::runtime_error without its browser.
    void LoadHardwareSelectedPreset(bool fromTimer);
    // Emits a named signal of the preset browser's view; false without a
    // view or such a signal.
    bool EmitPresetBrowserViewSignal(const std::string& name);
    // The keyboard controllers' reserved controls of slot 0: true when id
    // is one (its reaction ran; a failure is logged, never thrown).
    bool HandleHardwareControl(uint32_t id, const ParamValue& value, ParamSource origin);
    // Only the host, learned controllers and the macro panel browse.
    // Throws std::runtime_error for a preset manager without its browser.
    bool IsHardwareBrowseEventBlocked(ParamSource origin);
    // The part button: a long press (timer 3) opens a two-part preset's
    // key ranges, a short one selects the next part.
    void OnHardwarePartButton(bool pressed);
    void OnHardwarePartButtonHeld();
    void SelectSlotFromHardwareInput();
    // The keyboard's "Active Filter Preset" and "Active Filter Category"
    // buttons, as last pressed.
    bool IsActiveFilterPresetOn() const { return mActiveFilterPreset; }
    bool IsActiveFilterCategoryOn() const { return mActiveFilterCategory; }
    // The two capability bytes of the current controller's device-map
    // profile: the low two bytes of its flags; zero without a MIDI output.
    std::array<uint8_t, 2> GetControllerCapabilities() const;
    // The preset browser's browsing switches from those bytes. Throws
    // std::runtime_error for a preset manager without its browser.
    void PassControllerCapabilitiesToBrowser();
    // A learned controller's move, shown on a controller that displays values.
    void ShowParameterOnHardware(uint32_t id, int32_t controller, int32_t takeover, bool pickedUp,
                                 float value);

    // The NKS keyboard light guide: the key colours a change of the keyboard
    // layout's helpers gives; kInvalidParamId refreshes them all.
    void OnInternalParamChanged(uint32_t id);
    // Every key colour of the light guide sent again.
    void RefreshLightGuide();
    // A full refresh of the light guide once, 500 ms from now, on the message
    // thread: an editor made while an NKS host is attached starts it, and
    // replaces the one an earlier editor started.
    void StartNKSColorUpdaterTimer();

    // Hardware encoders: detents to steps.
    int32_t ScaleEncoderDelta(int32_t delta);
    // A control's value as the connected device sends it: the steps of an
    // encoder, a button's state.
    int32_t AdjustControllerValueForDevice(uint32_t id, float value);
    float AdjustControllerValueForHost(uint32_t id, float value);
    // The connected hardware controller's profile name; empty for none.
    void SetConnectedControllerName(const std::string& name) { mMidiControllerName = name; }
    // The controller the MIDI output drives now: remembered as the user's
    // "MidiController" choice and named in the preset browser.
    void SetMidiControllerName(const std::string& name) override;
    void TryOpenMidiPort(const std::string& name) override { mPortLock.TryOpenMidiPort(name); }
    // The keyboard's port and its lock to this instance.
    KeyboardPortLock& GetPortLock() { return mPortLock; }

private:
    // which: the control's kind in the table of HandleHardwareControl.
    void RunHardwareControl(int32_t which, int32_t index, uint32_t id, float v, ParamSource origin);

    BaseController& mController;
    const std::atomic<bool>& mTerminating;
    // Destroyed after the hardware output manager, which sends through it.
    std::unique_ptr<OutputMidiManager> mOutputMidiManager;
    std::unique_ptr<OutputHWManager> mOutputHWManager;
    bool mHardwarePresetLoaded = false;
    bool mSlotSelectionSent = false;
    bool mActiveFilterPreset = false;
    bool mActiveFilterCategory = false;
    std::string mMidiControllerName;
    float mEncoderAccumulator = 0.0f;
    // Counts the refreshes started: only the latest one runs.
    uint32_t mNKSColorUpdates = 0;
    std::function<void(const std::string&)> mAnnouncer;
    std::function<void(const std::string&)> mEditorMessageSink;
    KeyboardPortLock mPortLock{mController, *this};
};

} // namespace Brenvik::WrapperLib
