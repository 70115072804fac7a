#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Brenvik::WrapperLib
{

class BaseController;
class IHardwareDisplay;

// One of the four screen buttons of the ziderivid model.
struct ScreenButton
{
    std::string label;
    uint8_t icon = 0;
    uint8_t style = 0;
    // 0-3, as the button's LED shows it.
    uint8_t ledState = 0;
};

// The two parts of a preset as the keyboards show and edit them: the part
// chosen, its pages (octave, MIDI channel, key ranges and the split point),
// the part, screen-button, save and undo lights, the soft-connect handshake
// and the third model's split and part shortcuts. What shows goes through
// the display. Message thread only.
class HardwareParts
{
public:
    // The ziderivid model's screens the part operations switch to.
    enum class PartScreen
    {
        kNone,
        kControllingPart,
        kAddingOrReplacingPart,
        kEditingParts,
    };

    HardwareParts(BaseController& controller, IHardwareDisplay& display)
        : mController(&controller), mDisplay(display)
    {
    }
    HardwareParts(const HardwareParts&) = delete;
    HardwareParts& operator=(const HardwareParts&) = delete;

    // 0 live, 1 part 1, 2 part 2, from "MapControllerTab".
    int32_t GetPartSelection() const;
    void OnPartSelectionChanged();
    // Part 0 shows the current preset; 1 or 2 prepares adding or replacing.
    void SelectPartToLoad(int32_t part);
    void SelectLiveSlot();
    void SelectSlotFromHardware(int32_t slot);
    // Only parts 1 and 2; others are logged.
    void RemoveSlotOnCurrentPreset(int32_t part);
    // selectedField: 0 part 1 start, 1 part 1 stop, 2 part 2 start, 3 part 2 stop.
    void DisplayPartsEditing(int32_t selectedField, bool editing);
    void RedisplayPartsEditing() { DisplayPartsEditing(mSelectedPartField, mPartsEditing); }
    void DisplayPartOctave(int32_t part);
    void DisplayPartMidiChannel(int32_t part);
    void DisplayPartMidiChannelText(int32_t part, const std::string& text);
    void DisplayRemovePartPrompt();
    // Notes above 127 show no name.
    void DisplaySplitPoint(int32_t note, bool on);
    void DisplaySplitPointSetting();
    void DisplayMessage(const std::string& line1, const std::string& line2, uint8_t code);
    // The part-edit page: the field DisplayPartsEditing selected.
    int32_t GetPartEditPage() const { return mSelectedPartField; }
    bool IsPartsEditing() const { return mPartsEditing; }

    // Buttons 0-3, states 0-3.
    void SetHardwareScreenButtonLEDState(int32_t button, int32_t state);
    void HandleScreenButton(int32_t button, bool pressed);
    void UpdatePartLEDState();
    void UpdatePresetModifiedLed(bool pressed);
    void UpdateUndoRedoLed(bool undo, bool pressed);
    void SendSoftConnect(bool active);
    void OnSoftConnect();
    void ResetSabrel3Display();
    std::array<ScreenButton, 4>& GetScreenButtons() { return mScreenButtons; }
    PartScreen GetPartScreen() const { return mPartScreen; }
    int32_t GetPartLedState() const { return mPartLedState; }
    const std::string& GetAddReplaceText() const { return mAddReplaceText; }

    // ---- Part shortcuts of the third model ----
    void SetSplitShortcut(bool pressed);
    // part 0 or 1 chooses the part; other values keep the last one.
    void SetPartShortcut(int32_t part, bool pressed);
    void ShowPartTransposeOrOctave(int32_t part, const std::string& valueText, bool transpose, int32_t value);
    // While the part shortcut is held, the octave and transpose LEDs show
    // which way the part is shifted from "0".
    void UpdatePartShortcutLeds();
    void SetPartShortcutLed(std::string_view source, std::string_view led);
    int32_t GetShortcutPart() const { return mShortcutPart; }
    bool IsPartShortcutHeld() const { return mPartShortcutHeld; }

private:
    void WriteUndoRedoLed(bool redo, int32_t state);
    // The slot 0 internal parameter of that name, if the instrument has it.
    std::optional<uint32_t> FindInternal(std::string_view name) const;
    // Key-range note of parameter name (value x 128, clamped), if present.
    std::optional<int32_t> ReadNote(std::string_view name) const;
    // The ziderivid screen with the title and the current button row.
    void SendPartScreen(const std::string& screen, const std::string& title);

    BaseController* mController;
    IHardwareDisplay& mDisplay;
    std::array<int32_t, 2> mUndoRedoLedState{0, 0};
    std::array<ScreenButton, 4> mScreenButtons{};
    PartScreen mPartScreen = PartScreen::kNone;
    int32_t mSelectedPartField = 0;
    bool mPartsEditing = false;
    int32_t mPartLedState = 0;
    std::string mAddReplaceText;
    int32_t mShortcutPart = 0;
    bool mPartShortcutHeld = false;
};

} // namespace Brenvik::WrapperLib
