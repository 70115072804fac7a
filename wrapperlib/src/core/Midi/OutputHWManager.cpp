/*
 * Drives what a hardware keyboard's screen shows: parameter moves, the loaded or browsed preset,
 * filter items and short notices. Text is packed into byte payloads and written to one reserved
 * parameter through SetHardwareDisplay, or handed to the screen tree and the controller browser
 * where those are set. One-shot timers on the message loop space out the updates, bring the
 * earlier display back after a temporary one and start delayed loads. mDisplayedPreset and
 * mBrowsedPresetNotLoaded hold what is shown and whether it differs from the loaded preset, and
 * DisplayPreset picks the layout for the connected model.
 */
#include "wrapperlib/src/core/Midi/OutputHWManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <juce_events/juce_events.h>
#include <set>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/MidiControllerBrowser.h"
#include "wrapperlib/src/core/Midi/DRW3Browser.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kHardwareDisplayIndex = 9;
constexpr size_t kTextFieldBytes = 16;
const std::string kEmpty;

// Controllers whose moves update the display without sending it.
bool IsSilentController(int32_t cc)
{
    // The refresh tick still passes these moves to the editor message and the announcements;
    // sending to the hardware is what they skip.
    return cc == 1 || cc == 11 || cc == 64 || cc == 66 || cc == 67 || cc == 68 || cc == 129;
}

uint8_t ValueByte(float value)
{
    // Casting a NaN or an infinity to an integer is undefined behaviour, so both give 0 here. The
    // cast below truncates: 0.5 becomes 63.5 and then 63, and 1.0 becomes 127.
    if (!std::isfinite(value))
        return 0;
    return static_cast<uint8_t>(std::clamp(static_cast<int32_t>(value * 127.0f), 0, 127));
}

// The tooltip parameters of a slot's processor.
constexpr const char* kTooltipUpdateName = "TOOLTIP_UPDATE";
constexpr const char* kTooltipTextName = "TOOLTIP_TEXT";
constexpr const char* kEngineTooltipUpdateName = "ToolTipUpdate";
constexpr const char* kEngineTooltipTextName = "ToolTipText";
constexpr int32_t kTooltipPeriodMs = 300;
constexpr int32_t kLedPeriodMs = 100;

bool IsTwoPartPreset(const JuceBrenvikLib::PresetData& preset)
{
    // Both part instruments have to be set. A preset in mode 1 with instrument 60, part 1 filled
    // and part 2 at 0 counts as a single part, and the text layout in DisplayPreset then names it
    // after that part's instrument.
    const JuceBrenvikLib::PresetDataId& id = preset.id;
    return id.mode == 1 && (id.instrumentId == 60 || id.instrumentId == 1) && id.instrumentPart1 != 0 &&
           id.instrumentPart2 != 0;
}

bool IdentityDiffers(const JuceBrenvikLib::PresetDataId& a, const JuceBrenvikLib::PresetDataId& b)
{
    // Name, pack and instrument decide; a preset whose favourite mark changed still counts as the
    // same one.
    return a.name != b.name || a.pack != b.pack || a.instrumentId != b.instrumentId;
}

std::string PresetFilePath(const JuceBrenvikLib::PresetDataId& id)
{
    return JuceBrenvikLib::GetPresetFilePath(id, {}, id.isFactory);
}

const std::map<std::string, std::pair<uint16_t, uint16_t>>& CategoryIcons()
{
    // The first number of a pair is the icon for a filter item, the second the one for a preset or
    // a screen title. DisplayBrowserItem uses both, the preset screen the second.
    static const std::map<std::string, std::pair<uint16_t, uint16_t>> icons{{"Bass", {3, 4}},
                                                                            {"Brass & Winds", {5, 6}},
                                                                            {"Drums", {11, 12}},
                                                                            {"Electric Piano", {13, 14}},
                                                                            {"Keys", {24, 25}},
                                                                            {"Lead", {26, 27}},
                                                                            {"Organ", {31, 32}},
                                                                            {"Pad", {33, 34}},
                                                                            {"Piano", {40, 41}},
                                                                            {"Sequence", {45, 46}},
                                                                            {"Sound Effects", {47, 48}},
                                                                            {"Template", {51, 0}},
                                                                            {"Custom", {53, 54}},
                                                                            {"Strings", {49, 50}},
                                                                            {"Vocal", {55, 56}}};
    return icons;
}

} // namespace

// One-shot timers by id, fired on the message loop.
class OutputHWManager::Timers : public juce::MultiTimer
{
public:
    explicit Timers(OutputHWManager& owner) : mOwner(owner) {}
    ~Timers() override
    {
        for (int32_t id = 0; id < kTimerCount; ++id)
            stopTimer(id);
    }
    void timerCallback(int timerId) override
    {
        // A throw must not reach the message loop.
        try
        {
            mOwner.timerCallback(timerId);
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG_AT("controllers", kLogError, "OutputHWManager timer ", timerId, ": ", error.what());
        }
    }

private:
    OutputHWManager& mOwner;
};

// Passes load and edit notices on to the owner and drops list changes. The ids of the edited
// preset and its children are not handed over, so OnPresetModified treats an edit as one of the
// preset as a whole.
class OutputHWManager::PresetListener : public JuceBrenvikLib::IPresetManager::IListener
{
public:
    explicit PresetListener(OutputHWManager& owner) : mOwner(owner) {}
    void OnPresetListChanged() override {}
    void OnPresetLoaded() override { mOwner.OnPresetLoaded(); }
    void OnPresetModified(const JuceBrenvikLib::PresetDataId& /*id*/, int32_t /*child*/,
                          int32_t /*subChild*/) override
    {
        mOwner.OnPresetModified();
    }

private:
    OutputHWManager& mOwner;
};

// Without a preset manager mDisplayedPreset stays empty, and DisplayedPresetName then answers
// "Browse to load". The timers and the listener hold references to this object, so it has to stay
// at its address while they exist.
OutputHWManager::OutputHWManager(BaseController& controller)
    : mController(&controller), mTimers(std::make_unique<Timers>(*this)),
      mPresetListener(std::make_unique<PresetListener>(*this))
{
    if (PresetManager* presets = controller.GetPresetManager())
        mDisplayedPreset = presets->GetCurrentPreset();
    mDrw3Browser = std::make_unique<DRW3Browser>(*this);
}

// Defined here, where Timers and PresetListener are complete types; a unique_ptr cannot delete a
// type that is merely declared.
OutputHWManager::~OutputHWManager() = default;

// ---- Payloads ----

std::string OutputHWManager::BuildFieldsPayload(uint8_t header, const Fields& fields, bool endMark)
{
    // The layout is the header byte, then for each field its key byte, its value and a zero byte,
    // and a closing 1 if endMark is set. Header 27 with field 1 "Bass" gives 27, 1, B, a, s, s, 0.
    // A value may itself hold a zero byte, so the payload's length has to come from size() and not
    // from a C string scan.
    std::string payload(1, static_cast<char>(header));
    for (const auto& [key, value] : fields)
    {
        payload += static_cast<char>(key);
        payload += value;
        payload += '\0';
    }
    if (endMark)
        payload += '\1';
    return payload;
}

std::string OutputHWManager::BuildTextFieldsPayload(const Fields& fields)
{
    std::string payload;
    for (const auto& [key, value] : fields)
    {
        payload += static_cast<char>(key);
        // Fields 1 and 2 are cut to 16 bytes and the others pass whole, so a caller that repeats a
        // long line in field 3 keeps its full text there.
        payload += (key == 1 || key == 2) ? value.substr(0, kTextFieldBytes) : value;
        payload += '\0';
    }
    return payload;
}

std::string OutputHWManager::BuildTitlePayload(uint8_t icon, const std::string& text)
{
    // Built from single characters because a string literal would end at its inner zero. The bytes
    // are the header 1, field 1 with the icon and its closing zero, then field 2 with the text.
    std::string payload{'\1', '\1', static_cast<char>(icon), '\0', '\2'};
    payload += text;
    payload += '\0';
    return payload;
}

std::string OutputHWManager::BuildScreenButtonsPayload(const std::array<ScreenButton, 4>& buttons)
{
    std::string payload(1, '\3');
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // Button i takes three keys from 16 * (i + 1) on: style, label and icon. The second button
        // has 32, 33 and 34. ledState is not part of the payload; the lights are set through
        // SetHardwareScreenButtonLEDState.
        const auto key = static_cast<char>(16 * (i + 1));
        payload += key;
        payload += static_cast<char>(buttons[i].style);
        payload += '\0';
        payload += static_cast<char>(key + 1);
        payload += buttons[i].label;
        payload += '\0';
        payload += static_cast<char>(key + 2);
        payload += static_cast<char>(buttons[i].icon);
        payload += '\0';
    }
    return payload;
}

std::string OutputHWManager::CentreText(const std::string& text, size_t width)
{
    std::string cut = text.substr(0, width);
    const size_t room = width - cut.size();
    if (room >= 2)
        cut.insert(0, room / 2, ' ');
    if (room % 2 == 1)
        cut += ' ';
    return cut;
}

// ---- The display channel ----

void OutputHWManager::SetHardwareDisplay(const std::string& payload, bool remember)
{
    const std::optional<uint32_t> id =
        mController->GetParameters().GetReservedInternalParamId(kHardwareDisplayIndex, 0);
    // Without the reserved parameter the payload is dropped: it is neither written nor remembered.
    if (!id)
        return;
    if (remember)
        mRememberedDisplay = payload;
    // The size of the parameter's default data sets the room there is. A longer payload is cut at
    // the write, while mRememberedDisplay keeps it whole.
    const uint64_t limit = mController->GetParamDescriptorById(*id).mDefaultValue.GetDataSize();
    ParamValue value;
    value.SetData(reinterpret_cast<const uint8_t*>(payload.data()),
                  std::min<uint64_t>(payload.size(), limit));
    mController->GetParameters().SetParamValueFromSource(ParamSource::kController, *id, value);
}

void OutputHWManager::SendScreen(const std::string& screen, const std::string& title,
                                 const std::string& buttons)
{
    // Stored before the timer is tested, so calls during a running period overwrite one another
    // and the tick sends the latest set. Of three calls in one period the first goes out at once,
    // the second is replaced and the third goes out when kScreenTimer fires.
    mScreenPayload = screen;
    mTitlePayload = title;
    mButtonsPayload = buttons;
    if (IsTimerRunning(kScreenTimer))
    {
        mScreenDeferred = true;
        return;
    }
    SendStoredScreen();
    StartTimer(kScreenTimer, mFastPeriodMs);
}

void OutputHWManager::ResendScreen(const std::string& buttons)
{
    SendScreen(mScreenPayload, mTitlePayload, buttons);
}

void OutputHWManager::SendStoredScreen()
{
    // Three writes to the same parameter, in the order screen, title, buttons, with empty payloads
    // left out. They are not remembered, because kDisplayTimer restores this model from the three
    // stored strings and not from mRememberedDisplay.
    for (const std::string* payload : {&mScreenPayload, &mTitlePayload, &mButtonsPayload})
    {
        if (!payload->empty())
            SetHardwareDisplay(*payload, false);
    }
}

// ---- Controller families ----

const std::string& OutputHWManager::CurrentControllerName() const
{
    // No output (the plug-in is closing): no controller.
    static const std::string kNone;
    const OutputMidiManager* output = mController->GetHardwareControls().FindOutputMidiManager();
    return output != nullptr ? output->GetCurrentControllerName() : kNone;
}

bool OutputHWManager::IsDorvel3() const
{
    return CurrentControllerName() == "Dorvel mk3";
}

bool OutputHWManager::IsDorvelZiderivid3() const
{
    return CurrentControllerName() == "Dorvel Ziderivid mk3";
}

bool OutputHWManager::IsSabrel3() const
{
    return CurrentControllerName() == "Sabrel 3";
}

bool OutputHWManager::CanSelectFilteringMode() const
{
    const OutputMidiManager* output = mController->GetHardwareControls().FindOutputMidiManager();
    return output != nullptr &&
           output->FindController(output->GetCurrentControllerName()).HasFlag(kCanSelectFilteringMode);
}

// ---- Timers ----

void OutputHWManager::StartTimer(int32_t timerId, int32_t periodMs)
{
    mTimers->startTimer(timerId, periodMs);
}

void OutputHWManager::StopTimer(int32_t timerId)
{
    mTimers->stopTimer(timerId);
}

bool OutputHWManager::IsTimerRunning(int32_t timerId) const
{
    return mTimers->isTimerRunning(timerId);
}

void OutputHWManager::timerCallback(int32_t timerId)
{
    // JUCE timers repeat until stopped, so this is what makes them one-shot. It has to come before
    // the switch: a handler may start its own timer again, as RefreshParamDisplay does with
    // kRefreshAgainTimer, and a stop afterwards would cancel that.
    StopTimer(timerId);
    switch (timerId)
    {
    // The temporary display is over: the screen tree redraws, the ziderivid model gets its stored
    // screen again, and other models get the last remembered payload. The editor is given an empty
    // message at the same time.
    case kDisplayTimer:
        if (mScreenTree != nullptr)
            mScreenTree->Display(true);
        else if (IsDorvelZiderivid3())
            SendStoredScreen();
        else
            SetHardwareDisplay(mRememberedDisplay, true);
        mController->GetHardwareControls().ShowHardwareMessageInEditor({});
        break;
    case kRefreshTimer:
    case kRefreshAgainTimer:
    case kTooltipTimer:
        RefreshParamDisplay(timerId);
        break;
    case kLikedTimer:
        // DisplayLiked left its notice as the remembered display, so the preset is written again
        // here. The edited mark is read afresh first, since the notice stood for a while.
        if (PresetManager* presets = mController->GetPresetManager())
            mPresetModified = presets->IsCurrentPresetModified();
        DisplayPreset(mDisplayedPreset, {.enterBrowsing = true});
        break;
    case kScreenTimer:
        if (mScreenDeferred)
            SendStoredScreen();
        mScreenDeferred = false;
        break;
    case kLoadBrowsedTimer:
        // RequireBrowser throws if the browser controller is gone; Timers::timerCallback catches
        // that and logs it.
        RequireBrowser().LoadBrowsedPreset();
        break;
    case kLedTimer:
        // The flag is set by DisplayPreset when a preset is shown while the period is still
        // running. The model is tested again because another controller may be current by now.
        if (mLedsDeferred && IsDorvelZiderivid3())
            RefreshScreenLeds();
        mLedsDeferred = false;
        break;
    default:
        // Timer 4 and the hold timer only mark time.
        break;
    }
}

// ---- Parameter display ----

void OutputHWManager::ShowParameter(int32_t paramId, int32_t cc, bool knobMode, bool pickedUp, float value)
{
    // The first parameter moved owns the display until the hold timer ends, and moves of another
    // one are dropped meanwhile. Moves of the same parameter do not restart the timer, so with two
    // knobs turned together the other one can take over after mHoldPeriodMs.
    if (IsTimerRunning(kHoldTimer))
    {
        if (paramId != mShownParamId)
            return;
    }
    else
    {
        StartTimer(kHoldTimer, mHoldPeriodMs);
    }
    mShownCc = cc;
    mKnobMode = knobMode;
    mShownParamId = paramId;

    auto id = static_cast<uint32_t>(paramId);
    std::string name;
    // A mapping source shows its first target under the mapping's name; a
    // chain that loops or ends without a target shows "Unassigned".
    ParamMappingMgr& mapping = mController->GetParamMappingMgr();
    // An id can be entered once, so a chain from A to B and back to A stops at the second A
    // instead of looping for ever. The name is rewritten at each step, so the last source before
    // the target names the display.
    std::set<uint32_t> visited;
    bool unassigned = false;
    // A slot out of range is logged once, below.
    while (GetSlotOfParamId(id) < InternalParamIds::kSlotCount && mapping.IsSource(id))
    {
        name = MappingSourceName(id);
        int32_t target = -1;
        if (!visited.insert(id).second || !mapping.GetMappedParamId(id, target) || target < 0)
        {
            unassigned = true;
            break;
        }
        id = static_cast<uint32_t>(target);
    }
    if (unassigned)
    {
        mParamName = "Unassigned";
        mParamValueText = std::to_string(ValueByte(value));
    }
    else
    {
        uint32_t slot = 0;
        // Logged there; no parameter of such a slot exists to be shown, so
        // the display stays as it is.
        if (!ParameterDescriptors::GetSlotIdFromParamId(InternalParamIds::kSlotCount, id, slot))
            return;
        const ParamDescriptor& descriptor = mController->GetParamDescriptorById(id);
        // Slot 0 shows only what its descriptors let the hardware show.
        if (slot == 0 && !descriptor.mShownOnHardware)
            return;
        // The name is empty if the id was no mapping source, or if MappingSourceName found no
        // prefix in a two-part preset. The target's own name then stands in.
        if (name.empty())
            name = mController->GetParameters().GetParamInterface(id).GetName();
        // A zero byte closes a field in the payload, so one inside the name would end the field
        // early.
        name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
        if (name != mParamName)
        {
            // mNameChanged stays set until RefreshParamDisplay has announced the name, so a new
            // parameter is spoken by name before its values are.
            mParamName = name;
            mNameChanged = true;
        }
        // Cleared for each parameter, or the refresh ticks would read the previous one's tooltip
        // text as this one's value.
        mTooltipTextParamId = -1;
        std::string text;
        if (descriptor.mItemList != nullptr)
        {
            const auto count = static_cast<int32_t>(descriptor.mItemList->mNames.size());
            if (count > 0)
            {
                // The range is split evenly over the names: with 4 of them, 0.5 gives item 2, and
                // 1.0 gives 4, which is held to 3. The inner clamp brings the float inside what an
                // int32_t can hold before the cast.
                const float scaled = std::isfinite(value) ? value * static_cast<float>(count) : 0.0f;
                const int32_t item =
                    std::clamp(static_cast<int32_t>(std::clamp(scaled, -1.0f, 1e6f)), 0, count - 1);
                text = descriptor.mItemList->mNames[static_cast<size_t>(item)];
            }
        }
        else
        {
            const auto lookup = mController->GetParameters().GetFunParamNameToId(slot);
            uint32_t update = lookup(kTooltipUpdateName);
            uint32_t tooltip = lookup(kTooltipTextName);
            // The engine names its tooltip parameters its own way.
            if (update == kInvalidParamId)
            {
                update = lookup(kEngineTooltipUpdateName);
                tooltip = lookup(kEngineTooltipTextName);
            }
            // With no update parameter, or a tooltip index of -1, the text is made here from the
            // plain value and the unit. A unit that starts with "s-ms" shows as "s" and one that
            // starts with "ms-s" as "ms".
            if (update == kInvalidParamId || descriptor.mTooltipIndex == -1)
            {
                const float plain = descriptor.mMapping.ToPlain(std::isfinite(value) ? value : 0.0f);
                std::string unit = descriptor.mUnit;
                if (unit.compare(0, 4, "s-ms") == 0)
                    unit = "s";
                else if (unit.compare(0, 4, "ms-s") == 0)
                    unit = "ms";
                text = MappingTools::FormatFloat(descriptor.mMapping.precision, plain);
                if (!unit.empty())
                    text += " " + unit;
            }
            else
            {
                // The engine computes the text; the refresh timers read it.
                mController->SetParamValueFromSource(
                    ParamSource::kController, update,
                    ParamValue(static_cast<float>(descriptor.mTooltipIndex)));
                // Kept so that RefreshParamDisplay can ask the engine again. The local text stays
                // empty on this path, so the new value appears when a tick has read the answer.
                mTooltipValue = descriptor.mTooltipIndex;
                if (tooltip != kInvalidParamId)
                {
                    mTooltipTextParamId = static_cast<int32_t>(tooltip);
                    mTooltipUpdateParamId = static_cast<int32_t>(update);
                }
            }
        }
        if (!text.empty())
            mParamValueText = text;
    }
    if (!pickedUp)
        mParamValueText += "*";

    BuildParamPayload(value);

    // While either refresh timer runs, the new payload waits in mLastParamPayload or
    // mPendingParamEvent for the next tick, so a fast knob does not cause a send for every move.
    // With both idle it goes out at once, unless the controller is a silent one.
    if (!IsTimerRunning(kRefreshTimer) && !IsTimerRunning(kRefreshAgainTimer))
    {
        if (!IsSilentController(cc))
            SendParamDisplay();
        StartTimer(kRefreshTimer, mFastPeriodMs);
    }
    // Restarted by each accepted move, so the ticks go on reading the engine's text until 300 ms
    // after the last one.
    if (mTooltipTextParamId != -1)
        StartTimer(kTooltipTimer, kTooltipPeriodMs);
    // Restarted as well: the display from before comes back kDisplayPeriodMs after the last
    // accepted move, not after the first.
    StartTimer(kDisplayTimer, kDisplayPeriodMs);
}

void OutputHWManager::BuildParamPayload(float value)
{
    // Nothing is sent here. The result waits for SendParamDisplay, and a later call replaces it.
    if (mScreenTree != nullptr)
        mPendingParamEvent = ParamDisplayEvent{!mKnobMode, mParamName, mParamValueText, ValueByte(value)};
    else if (IsDorvelZiderivid3())
        BuildParamPayloadZiderivid(value);
    else
        BuildParamPayloadPlain(value);
}

std::string OutputHWManager::MappingSourceName(uint32_t id) const
{
    std::string name;
    std::string prefix;
    mController->GetParamMappingMgr().BuildMappedParamName(id, name, prefix);
    PresetManager* presets = mController->GetPresetManager();
    if (presets == nullptr || !IsTwoPartPreset(presets->GetCurrentPreset()))
        return name;
    // In a two-part preset the name is not used without its prefix. The empty answer makes
    // ShowParameter fall back to the target parameter's name.
    return prefix.empty() ? std::string() : prefix + name;
}

void OutputHWManager::BuildParamPayloadZiderivid(float value)
{
    // An empty value text leaves the last payload in place, so while the engine has not answered,
    // the earlier value is sent again.
    if (mParamValueText.empty())
        return;
    std::string name = mParamName;
    if (name.size() >= mMaxNameChars)
        name = name.substr(0, mMaxNameChars - 1u) + "...";
    // The header is 20 in knob mode and 21 otherwise. Field 3 carries the position as one raw byte
    // from 0 to 127, not as digits, and this payload closes with the end mark.
    mLastParamPayload = BuildFieldsPayload(
        mKnobMode ? 20 : 21, {{1, name}, {2, mParamValueText}, {3, std::string(1, ValueByte(value))}}, true);
}

void OutputHWManager::BuildParamPayloadPlain(float value)
{
    if (mParamValueText.empty())
        return;
    // The mark is the letter c, the controller number and the position as raw bytes, and a
    // semicolon. Controller 74 at 0.5 gives c, 74, 63 and the semicolon.
    std::string mark = "c";
    mark += static_cast<char>(mShownCc);
    mark += static_cast<char>(ValueByte(value));
    mark += ';';
    mLastParamPayload = BuildTextFieldsPayload({{1, mParamName}, {2, mParamValueText}, {3, ""}, {4, mark}});
}

void OutputHWManager::SendParamDisplay()
{
    if (mScreenTree != nullptr)
    {
        // The event is kept after it is shown, so the refresh ticks can show it again.
        if (mPendingParamEvent)
            mScreenTree->ShowParameterEvent(*mPendingParamEvent);
        return;
    }
    SetHardwareDisplay(mLastParamPayload, false);
}

void OutputHWManager::RefreshParamDisplay(int32_t timerId)
{
    // The first tick asks for one more, so the value is sent once again even if the knob has
    // stopped by then.
    bool again = timerId == kRefreshTimer;
    if (mTooltipTextParamId != -1 && mShownParamId != -1)
    {
        // Asked again, then read: the engine answers between two ticks.
        const auto update = static_cast<uint32_t>(mTooltipUpdateParamId);
        mController->SetParamValueFromSource(ParamSource::kController, update,
                                             ParamValue(static_cast<float>(mTooltipValue)));
        // Cleared so that an earlier text does not pass for the new answer. If nothing comes back,
        // the two byte payload builders return on the empty text and the last payload goes out
        // again.
        mParamValueText.clear();
        if (BaseParameter* text =
                mController->GetParameters().GetParameter(static_cast<uint32_t>(mTooltipTextParamId)))
            if (const ParamValue& data = text->GetValue(); !data.IsFloat() && data.GetData() != nullptr)
            {
                const auto* bytes = reinterpret_cast<const char*>(data.GetData());
                // strnlen stops at the data size, so bytes without a closing zero are not read
                // past their end.
                mParamValueText.assign(bytes, strnlen(bytes, static_cast<size_t>(data.GetDataSize())));
            }
        // The value is read back from the parameter, as ShowParameter keeps the id and not the
        // value.
        BuildParamPayload(
            mController->GetParameters().GetParamFloatValue(static_cast<uint32_t>(mShownParamId)));
        // Reading goes on while the tooltip timer runs. On that timer's own tick this is false,
        // since timerCallback has just stopped it, so that tick asks for no further one.
        again = again || IsTimerRunning(kTooltipTimer);
    }
    if (!IsSilentController(mShownCc))
        SendParamDisplay();
    mController->GetHardwareControls().ShowHardwareMessageInEditor(mParamName + " " + mParamValueText);
    if (mController->GetPresetManager() != nullptr)
    {
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - mLastAnnouncementTime).count();
        // Set at each tick, spoken or not, so elapsed is the gap since the previous refresh. A new
        // name or a gap over 2000 ms speaks the name, a gap over 300 ms speaks the value, and
        // closer ticks stay silent. A knob in steady motion thus does not flood the screen reader.
        mLastAnnouncementTime = now;
        if (mNameChanged || elapsed > 2000)
        {
            Announce(mParamName);
            mNameChanged = false;
        }
        else if (elapsed > 300 && !mParamValueText.empty())
        {
            Announce(mParamValueText);
        }
    }
    if (again)
        StartTimer(kRefreshAgainTimer, mFastPeriodMs);
}

void OutputHWManager::Announce(const std::string& text)
{
    ControllerAccessibility::PostAccessibilityAnnouncement(text);
}

// ---- Presets ----

std::pair<uint16_t, uint16_t> OutputHWManager::GetCategoryIcons(const std::string& type)
{
    const auto& icons = CategoryIcons();
    // The lookup is by exact spelling; a type that is not in the table gives icon 0 for both
    // sizes.
    const auto found = icons.find(type);
    return found == icons.end() ? std::pair<uint16_t, uint16_t>{0, 0} : found->second;
}

void OutputHWManager::DisplayCurrentPreset(bool enterBrowsingState)
{
    if (PresetManager* presets = mController->GetPresetManager())
        DisplayPreset(presets->GetCurrentPreset(), {.enterBrowsing = enterBrowsingState, .loaded = true});
}

std::string OutputHWManager::DisplayedPresetName() const
{
    return mDisplayedPreset.id.name.empty() ? "Browse to load" : mDisplayedPreset.id.name;
}

std::pair<std::string, std::string> OutputHWManager::PlaylistLines(bool useIndexedPreset) const
{
    // A dynamic_cast of a null pointer is null as well, so a missing playlist controller and one
    // of another type both end in two empty lines.
    const auto* playlist =
        dynamic_cast<const JuceBrenvikLib::PlaylistController*>(RequireBrowser().GetPlaylistController());
    if (playlist == nullptr)
        return {};
    const std::vector<JuceBrenvikLib::PlaylistElement>& elements = playlist->GetElements();
    const auto presetOf = [&elements](int32_t element) -> const JuceBrenvikLib::PlaylistPresetRecord*
    {
        // Songs and presets share one element list, so an index may be out of range or point at a
        // song. Both give a null preset, and the caller shows an empty name.
        if (element < 0 || static_cast<size_t>(element) >= elements.size() ||
            elements[static_cast<size_t>(element)].isSong)
            return nullptr;
        return &elements[static_cast<size_t>(element)].preset;
    };
    // While a preset is browsed but not loaded, the selected element gives the lines, and
    // useIndexedPreset plays no part. Afterwards the current element does.
    if (mBrowsedPresetNotLoaded)
    {
        const int32_t selected = playlist->GetSelectedElement();
        const JuceBrenvikLib::PlaylistPresetRecord* preset = presetOf(selected);
        return {playlist->GetSongOfElement(selected).name,
                preset != nullptr ? playlist->GetPresetDisplayName(*preset, false) : std::string()};
    }
    auto [song, name] = playlist->GetCurrentSongAndPresetNames();
    if (!useIndexedPreset)
        return {song, name};
    const JuceBrenvikLib::PlaylistPresetRecord* preset = presetOf(playlist->GetCurrentElement());
    return {song, preset != nullptr ? playlist->GetPresetDisplayName(*preset, true) : std::string()};
}

void OutputHWManager::DisplayPreset(const JuceBrenvikLib::PresetData& preset, PresetDisplay display)
{
    // A browser in the middle of its own state change refuses the preset.
    if (mScreenTree != nullptr && mControllerBrowser != nullptr &&
        !mControllerBrowser->CanRefreshPresetDisplay())
        return;
    // The browsing state shows the highlighted preset as it starts: the
    // preset asked for is shown after it.
    if (display.enterBrowsing && mScreenTree == nullptr && IsDorvelZiderivid3())
        mDrw3Browser->SwitchTo(DRW3Browser::kBrowsingPresets);
    // RedisplayPreset and the liked timer show this preset again later, so a browsed one stays on
    // the display until another is shown.
    mDisplayedPreset = preset;
    PresetManager* presets = mController->GetPresetManager();
    // Only the identities are read: no parameter values are collected.
    static const JuceBrenvikLib::PresetData kNoPreset;
    const JuceBrenvikLib::PresetData& current = presets != nullptr ? presets->GetCurrentPreset() : kNoPreset;
    // A caller that sets loaded vouches that this is the current preset; otherwise the identities
    // are compared. Without a preset manager there is nothing to compare with, and the flag keeps
    // its earlier value.
    if (display.loaded)
        mBrowsedPresetNotLoaded = false;
    else if (presets != nullptr)
    {
        const std::vector<JuceBrenvikLib::PresetDataId>& parts = current.children;
        // A multi preset with a single part is known by that part. If the shown preset has
        // children too, the first ones of both are compared. If it has none, its own id is
        // compared with the current id in mode 1, and with the first part in other modes.
        if (current.id.instrumentId == 60 && !IsTwoPartPreset(current) && !parts.empty())
        {
            if (!preset.children.empty())
                mBrowsedPresetNotLoaded = IdentityDiffers(preset.children.front(), parts.front());
            else
                mBrowsedPresetNotLoaded =
                    IdentityDiffers(preset.id, current.id.mode == 1 ? current.id : parts.front());
        }
        else
        {
            mBrowsedPresetNotLoaded = IdentityDiffers(preset.id, current.id);
        }
        // A preset converted to two parts holds real presets as its parts:
        // showing one of them again under the preset's own name is not
        // browsing away from it.
        if (mBrowsedPresetNotLoaded && current.id.instrumentId == 60 &&
            current.id.transientFlags[JuceBrenvikLib::PresetDataId::kConvertedToMultiFlag] != 0 &&
            IsTwoPartPreset(current) && !parts.empty())
        {
            // One match clears the flag, but it takes two things: the shown preset equals that
            // part, and it bears the current preset's name. A part with a name of its own still
            // counts as browsed.
            const size_t count = std::min<size_t>(parts.size(), 2);
            for (size_t part = 0; part < count; ++part)
                mBrowsedPresetNotLoaded =
                    mBrowsedPresetNotLoaded &&
                    (IdentityDiffers(preset.id, parts[part]) || preset.id.name != current.id.name);
        }
    }

    const JuceBrenvikLib::PresetDataId& id = mDisplayedPreset.id;
    const std::string& kind = id.subtype.empty() ? id.type : id.subtype;
    const JuceBrenvikLib::PresetBrowserController* browser =
        presets != nullptr ? presets->GetBrowserController() : nullptr;
    const bool inPlaylist = browser != nullptr && (browser->IsPlaylistActive() || id.playlistPreset != 0);
    if (mScreenTree != nullptr)
    {
        if (mControllerBrowser == nullptr)
        {
            mScreenTree->Display(true);
            return;
        }
        // The screens read the shown preset from here when the browser
        // tells them: the browsed one until it is loaded.
        MidiControllerBrowser& browser = *mControllerBrowser;
        const JuceBrenvikLib::PresetData& shown = mBrowsedPresetNotLoaded ? mDisplayedPreset : current;
        const bool twoPart = IsTwoPartPreset(shown);
        // The browser is told of the preset, its like state and its part layout before the redraw,
        // which is left out while the browser is changing state. Entering preset browsing comes
        // last, when these values are in place.
        browser.presetChanged();
        browser.likeChanged(shown.id.isFavorite ? 1 : 0);
        browser.isCurrentPresetHighlighted(mBrowsedPresetNotLoaded ? 1 : 0);
        browser.loadedPresetName(presets != nullptr ? current.id.name : std::string());
        browser.presetMultiChanged(twoPart ? 1 : 0);
        browser.UpdateAddPartButtonText();
        browser.SetControlledSlot(mParts.GetPartSelection());
        browser.OnPresetInfoChanged(shown.id);
        browser.showSlotControls(twoPart && !mBrowsedPresetNotLoaded ? 1 : 0);
        if (!browser.IsChangingState())
            mScreenTree->Display(true);
        if (display.enterBrowsing)
            browser.EnterBrowsingPresetsState();
        return;
    }
    if (IsDorvelZiderivid3())
    {
        // The lights follow the loaded preset, at most every 100 ms.
        if (!mBrowsedPresetNotLoaded)
        {
            // The first preset refreshes the lights at once and starts the period. Later ones
            // within it just set the flag, and kLedTimer then refreshes once from the states held
            // at that time.
            if (IsTimerRunning(kLedTimer))
                mLedsDeferred = true;
            else
            {
                RefreshScreenLeds();
                StartTimer(kLedTimer, kLedPeriodMs);
            }
        }
        // The header is 28 if the shown preset has the same file path as the current one, else 31.
        // With paths compared instead of names, two presets that share a name in different places
        // are told apart.
        const uint8_t header =
            presets != nullptr && PresetFilePath(current.id) == PresetFilePath(id) ? 28 : 31;
        Fields fields{{1, DisplayedPresetName()},
                      {2, kind},
                      {3, std::string(1, static_cast<char>(GetCategoryIcons(id.type).second))}};
        if (mDrw3Browser->GetStateId() == DRW3Browser::kControllingPart)
        {
            // The light state is one above the part number shown: state 2 reads "Controlling Part
            // 1".
            fields[2] = "Controlling Part " + std::to_string(mParts.GetPartLedState() - 1);
            fields[3] = std::string(1, '\x09');
        }
        else if (inPlaylist)
        {
            fields[2] = PlaylistLines(false).first;
            fields[3].clear();
        }
        // Runs before the buttons are read for the payload, so a change the state makes to them
        // goes out with this screen.
        mDrw3Browser->GetCurrentState().Update();
        SendScreen(BuildFieldsPayload(header, fields, false), BuildTitlePayload(0, ""),
                   BuildScreenButtonsPayload(mParts.GetScreenButtons()));
        return;
    }

    if (inPlaylist)
    {
        const auto [song, name] = PlaylistLines(true);
        SetHardwareDisplay(BuildTextFieldsPayload({{1, song}, {2, name}, {3, song}}), true);
        return;
    }
    // The instrument that names the preset: its part's for a single part
    // of a multi instrument.
    int32_t instrument = id.instrumentId;
    // Instrument 60 with part 1 at 0 and part 2 at 22 is shown under instrument 22. With both at 0
    // the first two children are asked in turn, and with fewer than two children the instrument
    // becomes 0, which ends in the name "Preset" below.
    if ((instrument == 1 || instrument == 50 || instrument == 60) && !IsTwoPartPreset(mDisplayedPreset))
    {
        if (id.instrumentPart1 != 0)
            instrument = id.instrumentPart1;
        else if (id.instrumentPart2 != 0)
            instrument = id.instrumentPart2;
        else if (mDisplayedPreset.children.size() >= 2)
            instrument = mDisplayedPreset.children[0].instrumentId != 0
                             ? mDisplayedPreset.children[0].instrumentId
                             : mDisplayedPreset.children[1].instrumentId;
        else
            instrument = 0;
    }
    std::string instrumentName =
        instrument > 0 && instrument <= 104 ? JuceBrenvikLib::GetInstrumentName(instrument, false) : "";
    if (instrumentName.empty())
        instrumentName = "Preset";
    // A browsed preset of another name gets a space where the star would be, so the name starts in
    // the same column in both cases.
    std::string marker = "*";
    if (mBrowsedPresetNotLoaded && id.name != current.id.name)
        marker = " ";
    SetHardwareDisplay(BuildTextFieldsPayload({{1, instrumentName},
                                               {2, marker + DisplayedPresetName()},
                                               {3, kind},
                                               {4, id.isFavorite ? GetFavoriteMark() : ""}}),
                       true);
}

void OutputHWManager::RefreshScreenLeds()
{
    // The part state is brought up to date first, so a button state it changes is already the new
    // one when the loop sends the four states again.
    mParts.UpdatePartLEDState();
    for (int32_t button = 0; button < 4; ++button)
        mParts.SetHardwareScreenButtonLEDState(
            button, mParts.GetScreenButtons()[static_cast<size_t>(button)].ledState);
}

JuceBrenvikLib::PresetBrowserController& OutputHWManager::RequireBrowser() const
{
    // Both the manager and its browser controller can be missing. A caller that must not throw has
    // to test for them itself, as DisplayBrowserItem does.
    PresetManager* presets = mController->GetPresetManager();
    if (presets == nullptr || presets->GetBrowserController() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *presets->GetBrowserController();
}

void OutputHWManager::DisplayBrowsedPreset()
{
    // The id is all that is filled in. With no children, DisplayPreset judges this preset by its
    // own identity.
    JuceBrenvikLib::PresetData browsed;
    browsed.id = RequireBrowser().GetBrowsedPresetId();
    DisplayPreset(browsed, {});
}

void OutputHWManager::ShowBrowsedPreset(bool loadAfterDelay)
{
    // StartTimer restarts a running countdown, so quick steps through the list load the preset
    // reached when browsing pauses for kLoadBrowsedPeriodMs, not those passed on the way.
    DisplayBrowsedPreset();
    if (loadAfterDelay)
        StartTimer(kLoadBrowsedTimer, kLoadBrowsedPeriodMs);
}

void OutputHWManager::DisplayBrowserItem(const BrowserItemText& item)
{
    // The screen tree's filter screens show the item their own way.
    if (mScreenTree != nullptr)
    {
        if (mControllerBrowser != nullptr)
            mControllerBrowser->filterInfo(item);
        return;
    }
    if (IsDorvelZiderivid3())
    {
        // An item that arrives outside filter browsing would replace the preset screen, so it is
        // dropped, as is one with neither name nor category.
        if (!mFilterBrowsing || (item.name.empty() && item.category.empty()))
            return;
        // The filter screen's buttons: back, validate, previous, next.
        std::array<ScreenButton, 4> buttons{};
        // This is a local set: the buttons held in mParts stay untouched and return with the next
        // preset screen.
        buttons[0].icon = 2;
        buttons[1].icon = 61;
        buttons[2].icon = 59;
        buttons[3].icon = 60;
        const auto small = static_cast<char>(GetCategoryIcons(item.name).first);
        SendScreen(
            BuildFieldsPayload(27, {{1, item.name}, {3, std::string(1, small)}}, false),
            BuildTitlePayload(static_cast<uint8_t>(GetCategoryIcons(item.category).second), item.category),
            BuildScreenButtonsPayload(buttons));
        return;
    }
    const bool sabrel = IsSabrel3();
    PresetManager* presets = mController->GetPresetManager();
    const JuceBrenvikLib::PresetBrowserController* browser =
        presets != nullptr ? presets->GetBrowserController() : nullptr;
    const bool frameItem = sabrel;
    // In a playlist the title is framed while Shift is held.
    const bool frameTitle =
        !sabrel && (browser == nullptr || !browser->IsPlaylistActive() || browser->Hardware().shiftHeld);
    const uint8_t icon = sabrel && presets != nullptr ? 1 : 0;

    std::string title = item.category.substr(0, kTextFieldBytes);
    // CentreText gives at most 14 characters, so with the two brackets the title fits the 16 bytes
    // that BuildTextFieldsPayload leaves of field 1. The item line below follows the same sum for
    // field 2.
    if (frameTitle)
        title = "<" + CentreText(title, 14) + ">";
    std::string line = (item.marked ? "*" : "") + item.name;
    if (frameItem && !line.empty())
        line = "<" + CentreText(line, 14) + ">";
    else
        line = CentreText(line, kTextFieldBytes);
    Fields fields{{1, title}, {2, line}, {3, item.extra.empty() ? title : item.extra}};
    if (icon != 0)
        fields[4] = std::string("i") + static_cast<char>(icon);
    SetHardwareDisplay(BuildTextFieldsPayload(fields), true);
}

void OutputHWManager::SetFilterBrowsing(bool on)
{
    if (mFilterBrowsing == on)
        return;
    // Set before the browser and the states are switched, so a nested call with the same value
    // returns at once, and DisplayBrowserItem accepts the first filter item.
    mFilterBrowsing = on;
    // These two browse a playlist's songs instead of filters.
    if (on && (HasControllerScreens() || IsDorvelZiderivid3()))
    {
        PresetManager* presets = mController->GetPresetManager();
        const JuceBrenvikLib::PresetBrowserController* browser =
            presets != nullptr ? presets->GetBrowserController() : nullptr;
        // In a playlist the flag stays on, but the editor's panel, the ziderivid state and the
        // item display are left as they are.
        if (browser != nullptr && browser->IsPlaylistActive())
            return;
        // The editor's browser follows the keyboard to the filters.
        auto* view = browser != nullptr
                         ? dynamic_cast<JuceBrenvikLib::IPresetBrowser*>(browser->GetBrowserComponent())
                         : nullptr;
        if (view != nullptr && !view->IsFilterPanelShowing())
            view->UpdateOpenState();
    }
    if (!on && (HasControllerScreens() || IsDorvelZiderivid3()))
    {
        // The next category starts from the root, not from a list whose
        // item entering it would select again.
        PresetManager* presets = mController->GetPresetManager();
        if (presets != nullptr && presets->GetBrowserController() != nullptr)
            presets->GetBrowserController()->Hardware().LeaveFilterBrowsing();
    }
    if (mScreenTree == nullptr && IsDorvelZiderivid3())
        mDrw3Browser->SwitchTo(on ? DRW3Browser::kBrowsingFilters : DRW3Browser::kBrowsingPresets);
    // The screen tree shows filters on its own screens.
    if (!on || mScreenTree != nullptr)
        return;
    const JuceBrenvikLib::PresetBrowserController::BrowsingInfo info =
        RequireBrowser().Hardware().GetBrowsingInfo();
    DisplayBrowserItem(ToBrowserItemText(info));
}

bool OutputHWManager::BrowseBack()
{
    // The controller browser's filter screen goes up a level too.
    const bool screens = HasControllerScreens();
    // A true result means the display is still among the filters. False means that there was
    // nothing to step back from here, or that the filters are being left.
    if (!screens && !(IsDorvelZiderivid3() && mFilterBrowsing))
        return false;
    JuceBrenvikLib::PresetBrowserController& browser = RequireBrowser();
    const JuceBrenvikLib::PresetBrowserController::BrowsingNode* node = browser.Hardware().Tree().Current();
    // Shift held, back leaves the filters from any level.
    if (!browser.Hardware().shiftHeld && (node == nullptr || node->name != "Root"))
    {
        browser.Hardware().BrowseBack(false);
        // The screens list no categories: the step that reaches the root
        // leaves the filter lists at once.
        return !screens || ShowCurrentFilterList(browser);
    }
    // The ziderivid model leaves filter browsing here. With controller screens the flag is not
    // touched, and the false result tells the caller.
    if (!screens)
        SetFilterBrowsing(false);
    return false;
}

void OutputHWManager::ResetControllerBrowsing()
{
    const OutputMidiManager* output = mController->GetHardwareControls().FindOutputMidiManager();
    // A name on either side, output or input, counts as a connected keyboard. With neither, this
    // branch and its RequireBrowser, which may throw, are passed over.
    if (output != nullptr && (!output->GetMidiOutputName().empty() || !output->GetMidiInputName().empty()))
    {
        RequireBrowser().Hardware().ResetBrowsing();
        if (!CanSelectFilteringMode())
            DisplayBrowsedPreset();
    }
    if (IsDorvelZiderivid3())
    {
        // This returns at once if filter browsing was already off, so the switch below is what
        // brings the state back to the presets in that case.
        SetFilterBrowsing(false);
        if (mScreenTree == nullptr)
            mDrw3Browser->SwitchTo(DRW3Browser::kBrowsingPresets);
    }
}

void OutputHWManager::SetFilterCategory(int32_t category)
{
    using Browser = JuceBrenvikLib::PresetBrowserController;
    // Indexed by the category number passed in, so the order matters: 0 types, 1 characteristics,
    // 2 sound banks, 3 instruments.
    static constexpr std::array<int32_t, 4> kBrowserCategories{
        Browser::kTypesNode, Browser::kCharacteristicsNode, Browser::kSoundBanksNode,
        Browser::kInstrumentsNode};
    Browser& browser = RequireBrowser();
    const bool known = category >= 0 && category < static_cast<int32_t>(kBrowserCategories.size());
    // An unknown number is stored as kNoFilterCategory, not left at the earlier category.
    // GetRememberedFilterItem then answers empty and RememberFilterItem does nothing.
    mFilterCategoryIndex = known ? category : kNoFilterCategory;
    if (!known)
    {
        BRENVIK_LOG("controllers", kLogWarning,
                    "OutputHWManager - Filter category not implemented : ", category);
        return;
    }
    const bool screens = HasControllerScreens();
    browser.Hardware().hardwareKeepsRootDisplay = screens;
    browser.Hardware().SetCurrentFilterCategory(kBrowserCategories[static_cast<size_t>(category)],
                                                /*resetFilters=*/false);
    // The open filter screen lists the category it is told of.
    if (screens && mFilterBrowsing)
        ShowCurrentFilterList(browser);
}

bool OutputHWManager::HasControllerScreens() const
{
    return mScreenTree != nullptr || mControllerBrowser != nullptr;
}

bool OutputHWManager::ShowCurrentFilterList(JuceBrenvikLib::PresetBrowserController& browser)
{
    const JuceBrenvikLib::PresetBrowserController::BrowsingNode* node = browser.Hardware().Tree().Current();
    // The root is the node without a parent. It is not listed, and the false result makes
    // BrowseBack report that the filters are left.
    if (node == nullptr || node->parent == nullptr)
        return false;
    const JuceBrenvikLib::PresetBrowserController::BrowsingInfo info = browser.Hardware().GetBrowsingInfo();
    ShowFilterInfo({info.firstText, info.secondText, info.thirdText, info.current});
    return true;
}

void OutputHWManager::OnPresetLoaded()
{
    PresetManager* presets = mController->GetPresetManager();
    // Set before the browser and the light are told, so the flag already belongs to the new preset
    // when they run.
    mPresetModified = presets != nullptr && presets->IsCurrentPresetModified();
    if (mControllerBrowser != nullptr)
        mControllerBrowser->presetModified();
    mParts.UpdatePresetModifiedLed(false);
    DisplayCurrentPreset(true);
}

void OutputHWManager::OnPresetModified()
{
    // The first edit is the one that counts, so a stream of knob moves does not tell the browser
    // and the light again each time. The flag is read afresh from the manager on a load, a
    // redisplay and the end of a like notice.
    if (mPresetModified)
        return;
    mPresetModified = true;
    if (mControllerBrowser != nullptr)
        mControllerBrowser->presetModified();
    mParts.UpdatePresetModifiedLed(false);
}

JuceBrenvikLib::IPresetManager::IListener& OutputHWManager::GetPresetListener()
{
    return *mPresetListener;
}

bool OutputHWManager::DisplayLiked(bool liked, const JuceBrenvikLib::PresetDataId& preset)
{
    const OutputMidiManager* output = mController->GetHardwareControls().FindOutputMidiManager();
    // A false result means that no notice was shown and no timer started, so the display stays as
    // it is.
    if (output == nullptr ||
        output->FindController(output->GetCurrentControllerName()).HasFlag(kDontDisplayLikeAnimation))
        return false;
    const std::string text = (liked ? "Liked " : "Unliked ") + preset.name;
    // The notice is remembered, so a display timer that ends in the meantime shows it again and
    // not the old preset. kLikedTimer then puts the preset back.
    SetHardwareDisplay(BuildTextFieldsPayload({{1, text}, {2, ""}, {3, text}}), true);
    StartTimer(kLikedTimer, kDisplayPeriodMs);
    return true;
}

void OutputHWManager::StepBrowsedPreset(int32_t step, bool confirm)
{
    RequireBrowser().BrowsePreset({step, 0.0f});
    // With confirm, the load planned for the previous step is dropped and ShowBrowsedPreset starts
    // a new delay. Without it, a load that is already waiting stays due.
    if (confirm)
        StopTimer(kLoadBrowsedTimer);
    ShowBrowsedPreset(confirm);
}

void OutputHWManager::RefreshBrowserDisplay(bool force)
{
    JuceBrenvikLib::PresetBrowserController& browser = RequireBrowser();
    auto& hardware = browser.Hardware();
    // The return at the end of this block applies with or without a held button, so a refresh does
    // not draw the preset while Shift is down.
    if (hardware.shiftHeld)
    {
        // Shift held: the filter item being stepped stays on the display.
        if (hardware.previousHeld || hardware.nextHeld || hardware.validateHeld)
        {
            const JuceBrenvikLib::PresetBrowserController::BrowsingInfo info = hardware.GetBrowsingInfo();
            if (!info.firstText.empty() && !info.secondText.empty())
                DisplayBrowserItem({info.firstText, info.secondText, info.thirdText, info.current});
        }
        return;
    }
    // The screens are refreshed first and the preset is shown after that, as the loaded one:
    // DisplayCurrentPreset clears mBrowsedPresetNotLoaded, so a highlight that was browsed to is
    // given up.
    if (mControllerBrowser != nullptr)
        mControllerBrowser->RefreshDevice(force);
    // A part being added keeps its own state.
    DisplayCurrentPreset(browser.Host().GetMultiPartMode() == 0);
}

void OutputHWManager::RedisplayPreset()
{
    if (PresetManager* presets = mController->GetPresetManager())
        mPresetModified = presets->IsCurrentPresetModified();
    // With neither option set, the browsing state is not entered anew, and mBrowsedPresetNotLoaded
    // is worked out again from the identities.
    DisplayPreset(mDisplayedPreset, {});
}

void OutputHWManager::HandleHardwareBrowse(int32_t steps, float value)
{
    if (mControllerBrowser != nullptr)
    {
        // The screen in front gets the turn first, and the preset list moves only if it is not
        // taken there. Where a controller browser is set, the ziderivid states are not asked, even
        // for a turn it leaves.
        ControllerEvent event;
        event.kind = ControllerEvent::kEncoderTurn;
        event.number = steps;
        event.fraction = value;
        if (SysexComponent::DispatchEvent(*mControllerBrowser, event))
            return;
    }
    else if (IsDorvelZiderivid3() && mDrw3Browser->GetCurrentState().OnEncoderTurn(steps, value))
    {
        return;
    }
    mController->GetHardwareControls().BrowseHardwarePresets({steps, value});
}

void OutputHWManager::HandleHardwareBrowseClick(bool pressed)
{
    if (mControllerBrowser != nullptr)
    {
        // Press and release both come through here. One that is not taken goes on to
        // ValidatePreset with the same flag.
        ControllerEvent event;
        event.kind = ControllerEvent::kEncoderClick;
        event.pressed = pressed;
        if (SysexComponent::DispatchEvent(*mControllerBrowser, event))
            return;
    }
    else if (IsDorvelZiderivid3() && mDrw3Browser->GetCurrentState().OnEncoderClick(pressed))
    {
        return;
    }
    ValidatePreset(pressed);
}

void OutputHWManager::ValidatePreset(bool pressed)
{
    mController->GetHardwareControls().LoadHardwareBrowsedPreset(pressed);
}

void OutputHWManager::LoadBrowsedPreset(bool pressed)
{
    if (mController->GetPresetManager() != nullptr)
        mController->GetHardwareControls().LoadHardwareBrowsedPreset(pressed);
}

void OutputHWManager::BrowseFilters(int32_t steps, float fraction, bool fromController)
{
    if (mController->GetPresetManager() != nullptr)
        mController->GetHardwareControls().BrowseHardwareFilter({steps, fraction}, fromController);
}

bool OutputHWManager::BrowsePresetsWithController(int32_t part)
{
    return RequireBrowser().Host().BrowsePresetsWithController(part);
}

void OutputHWManager::RefreshBrowserFilters()
{
    if (mControllerBrowser != nullptr)
        mControllerBrowser->refreshFilters();
}

void OutputHWManager::BrowseFilter(int32_t value, bool relative, float fraction)
{
    if (mController->GetPresetManager() == nullptr)
        return;
    int32_t steps = value;
    if (!relative)
    {
        // Absolute: the item at index value of the list being browsed.
        if (value < 0)
            return;
        const JuceBrenvikLib::PresetBrowserController::BrowsingNode* node =
            RequireBrowser().Hardware().Tree().Current();
        if (node == nullptr)
            return;
        // With item 2 highlighted, index 5 becomes 3 steps and index 0 becomes -2.
        steps = value - node->highlighted;
    }
    // The encoder moves one item a turn; an index is reached in one move.
    mController->GetHardwareControls().BrowseHardwareFilter({steps, fraction}, relative);
}

void OutputHWManager::ValidateFilter(bool pressed)
{
    if (mController->GetPresetManager() != nullptr)
        mController->GetHardwareControls().ValidateHardwareFilter(pressed);
}

void OutputHWManager::ShowFilterInfo(const BrowserItemText& item)
{
    if (mControllerBrowser == nullptr)
    {
        // Without a controller browser the item goes straight to the model's own layout, and the
        // check for an ended filter list below is passed over.
        DisplayBrowserItem(item);
        return;
    }
    // A chosen value with nothing under it ends filter browsing: the
    // screens go back to the presets it filters.
    if (mFilterBrowsing)
    {
        PresetManager* presets = mController->GetPresetManager();
        JuceBrenvikLib::PresetBrowserController* browser =
            presets != nullptr ? presets->GetBrowserController() : nullptr;
        const JuceBrenvikLib::PresetBrowserController::BrowsingNode* node =
            browser != nullptr ? browser->Hardware().Tree().Current() : nullptr;
        if (node != nullptr && node->children.empty())
        {
            mControllerBrowser->EnterBrowsingPresetsState();
            return;
        }
    }
    mControllerBrowser->filterInfo(item);
}

void OutputHWManager::SendBrowsingInfo(const JuceBrenvikLib::PresetBrowserControllerHooks::BrowsingInfo& info)
{
    // Controller screens are given their items through ShowFilterInfo, so this notice is dropped
    // for them.
    if (!HasControllerScreens())
        DisplayBrowserItem(ToBrowserItemText(info));
}

void OutputHWManager::StartPresetBrowsing()
{
    // Does nothing if filter browsing was already off, so the move to preset browsing is made
    // explicitly below.
    SetFilterBrowsing(false);
    if (mControllerBrowser != nullptr)
        mControllerBrowser->EnterBrowsingPresetsState();
    else if (IsDorvelZiderivid3())
        mDrw3Browser->SwitchTo(DRW3Browser::kBrowsingPresets);
}

void OutputHWManager::SetLikedMode(bool on)
{
    if (mControllerBrowser != nullptr)
        mControllerBrowser->likedModeChanged(on ? 1 : 0);
}

void OutputHWManager::ShowLikeState(bool liked, const JuceBrenvikLib::PresetDataId& preset)
{
    // With a controller browser the like state goes to its screens, so the text notice and its
    // timer are not used.
    if (mControllerBrowser != nullptr)
        mControllerBrowser->likeChanged(liked ? 1 : 0);
    else
        DisplayLiked(liked, preset);
}

// ---- Undo ----

void OutputHWManager::UpdateUndoRedoLeds()
{
    mParts.UpdateUndoRedoLed(/*undo=*/true, /*pressed=*/false);
    mParts.UpdateUndoRedoLed(/*undo=*/false, /*pressed=*/false);
}

// ---- The third model's filter screen ----

std::string OutputHWManager::GetRememberedFilterItem() const
{
    // Refuses a category not yet chosen below 0 as well as the kNoFilterCategory that
    // SetFilterCategory stores for an unknown one; either would index outside the remembered
    // items.
    if (mFilterCategoryIndex < 0 || mFilterCategoryIndex >= kNoFilterCategory)
        return {};
    return mRememberedFilterItems[static_cast<size_t>(mFilterCategoryIndex)];
}

void OutputHWManager::RememberFilterItem(const std::string& item)
{
    if (mFilterCategoryIndex >= 0 && mFilterCategoryIndex < kNoFilterCategory)
        mRememberedFilterItems[static_cast<size_t>(mFilterCategoryIndex)] = item;
}

} // namespace Brenvik::WrapperLib
