/*
 * Colours the keys of an NKS light guide from the instrument's internal parameters, sending one
 * note and colour pair at a time to the host notifier. OnInternalParamChanged tests groups of
 * parameters in a fixed order, and the first group that applies paints its keys and returns, so
 * the order decides which one wins. A full refresh takes the same path with kInvalidParamId in
 * place of a changed parameter. The delayed refresh uses a counter so that only the latest start
 * takes effect.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/ControllerTasks.h"
#include "wrapperlib/src/core/VST3/Hardware/HardwareControls.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kNoteCount = 128;
constexpr int kNKSColorUpdateDelayMs = 500;
// Key colour codes of the NKS light guide.
constexpr uint8_t kZoneLow = 1;
constexpr uint8_t kZoneHigh = 6;
constexpr uint8_t kZoneBass = 10;
constexpr uint8_t kNeutral = 16;
constexpr uint8_t kOutside = 17;

// A name not in the list yields the list's size, one past the last index, rather than a negative
// number.
int32_t InternalIndexOf(std::string_view name)
{
    const auto& names = InternalParamIds::GetInternalNames();
    return static_cast<int32_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

// Filled on the first call of OnInternalParamChanged and kept in a static, so the linear name
// searches run only once for all controllers.
struct LightGuideIndexes
{
    int32_t firstPlayable = InternalIndexOf("FirstPlayableNote");
    int32_t noteColor1 = InternalIndexOf("NoteColor1");
    int32_t splitMode = InternalIndexOf("Split Mode");
    int32_t splitPoint = InternalIndexOf("Split Point");
    int32_t bass = InternalIndexOf("Bass On/Off");
    int32_t greyKeys = InternalIndexOf("Grey Keys");
    int32_t midiMode = InternalIndexOf("MIDI Mode");
    int32_t lowerSplit = InternalIndexOf("Lower Split");
    int32_t upperSplit = InternalIndexOf("Upper Split");
};

} // namespace

void HardwareControls::StartNKSColorUpdaterTimer()
{
    // Each start takes a new number and its task refreshes only if that number is still the
    // latest. With starts at 0 and 300 ms, the task at 500 ms does nothing and the one at 800 ms
    // refreshes.
    const uint32_t started = ++mNKSColorUpdates;
    mController.GetTasks().ScheduleControllerTask(kNKSColorUpdateDelayMs, "NKSColorUpdaterTimer",
                                                  [started](BaseController& controller)
                                                  {
                                                      HardwareControls& hardware =
                                                          controller.GetHardwareControls();
                                                      if (hardware.mNKSColorUpdates == started)
                                                          hardware.RefreshLightGuide();
                                                  });
}

void HardwareControls::RefreshLightGuide()
{
    OnInternalParamChanged(kInvalidParamId);
}

void HardwareControls::OnInternalParamChanged(uint32_t id)
{
    static const LightGuideIndexes indexes;
    const bool refresh = id == kInvalidParamId;
    auto idOf = [this](int32_t index) { return mController.GetParameters().GetInternalParamId(index, 0); };
    // A data value logs and reads as 0.
    auto valueOf = [this](const std::optional<uint32_t>& helper)
    {
        const BaseParameter* parameter = helper ? mController.GetParameters().GetParameter(*helper) : nullptr;
        return parameter != nullptr ? parameter->GetValue().GetFloat() : 0.0f;
    };
    auto send = [this](int32_t note, uint8_t colour)
    { mController.GetNKSHostNotifier().SendOp20(static_cast<uint8_t>(note), colour); };
    auto fill = [&send](int32_t from, int32_t to, uint8_t colour)
    {
        // Bounds are held to notes 0 to 127, and a range whose end lies before its start sends
        // nothing, which the callers below use for empty zones.
        for (int32_t note = std::max(from, 0); note <= std::min(to, kNoteCount - 1); ++note)
            send(note, colour);
    };

    // An item index of 21 marks notes 0 to 20 as outside; index 0 marks none. When this parameter
    // exists, a refresh ends here and the groups below are not reached.
    if (const std::optional<uint32_t> first = idOf(indexes.firstPlayable); first && (refresh || id == *first))
    {
        fill(0, mController.GetParameters().GetItemIndex(*first, valueOf(first)) - 1, kOutside);
        return;
    }
    // The distance from NoteColor1 is the note, so an id 3 above it colours note 3. The value is
    // used directly as the colour code, not scaled from 0..1. A refresh names no single note and
    // skips this.
    if (const std::optional<uint32_t> colour1 = idOf(indexes.noteColor1);
        !refresh && colour1 && mController.GetParameters().IsInNoteRange(*colour1, id, "NoteColor"))
    {
        const float colour = std::trunc(valueOf(id));
        send(static_cast<int32_t>(id - *colour1), static_cast<uint8_t>(static_cast<int32_t>(colour)));
        return;
    }
    const std::optional<uint32_t> splitMode = idOf(indexes.splitMode);
    const std::optional<uint32_t> splitPoint = idOf(indexes.splitPoint);
    const bool modeOrRefresh = refresh || (splitMode && id == *splitMode);
    // A split mode change is handled here only if a split point exists too; otherwise it falls to
    // the neutral fill below.
    if (splitPoint && (id == *splitPoint || modeOrRefresh))
    {
        if (valueOf(splitMode) != 0.0f)
        {
            const auto split = static_cast<int32_t>(std::trunc(valueOf(splitPoint) * 128.0f));
            // The two fills overlap at the split key and the later one wins: a value of 0.5 gives
            // 64, sent first as low and then as high. At 1.0 the split is 128, so the second fill
            // is empty and the whole keyboard stays low.
            fill(0, std::min(split, kNoteCount - 1), kZoneLow);
            fill(split, kNoteCount - 1, kZoneHigh);
        }
        else
        {
            fill(0, kNoteCount - 1, kNeutral);
        }
        return;
    }
    if (modeOrRefresh)
    {
        fill(0, kNoteCount - 1, kNeutral);
        return;
    }
    const std::optional<uint32_t> bass = idOf(indexes.bass);
    const std::optional<uint32_t> greyKeys = idOf(indexes.greyKeys);
    if ((bass && id == *bass) || (greyKeys && id == *greyKeys))
    {
        // Notes 21 to 108 are the span of an 88-key piano; the keys on both sides of it are marked
        // outside.
        fill(0, 20, kOutside);
        if (valueOf(bass) != 0.0f)
        {
            // With grey keys on, 21 to 59 are low and 60 to 108 high; with them off, the high zone
            // already starts at 48.
            const int32_t edge = valueOf(greyKeys) != 0.0f ? 60 : 48;
            fill(21, edge - 1, kZoneLow);
            fill(edge, 108, kZoneHigh);
        }
        else
        {
            fill(21, 108, kNeutral);
        }
        fill(109, kNoteCount - 1, kOutside);
        return;
    }
    const std::optional<uint32_t> midiMode = idOf(indexes.midiMode);
    const std::optional<uint32_t> lowerSplit = idOf(indexes.lowerSplit);
    const std::optional<uint32_t> upperSplit = idOf(indexes.upperSplit);
    if (!midiMode || !lowerSplit || !upperSplit ||
        (id != *midiMode && id != *lowerSplit && id != *upperSplit))
        return;
    // The value 0..1 covers modes 0 to 4, so 0.25 is mode 1 and 0.5 mode 2. Rounding absorbs small
    // float errors.
    const auto mode = static_cast<int32_t>(std::round(valueOf(midiMode) * 4.0f));
    if (mode == 1)
    {
        fill(0, kNoteCount - 1, kOutside);
        // Each split is a key number reduced to a byte, as the host reads it.
        auto splitKey = [&valueOf](const std::optional<uint32_t>& helper)
        { return static_cast<int32_t>(static_cast<uint8_t>(std::lround(valueOf(helper) * 129.0f) - 1)); };
        // A value of 0.5 gives 64.5, rounded to 65, so key 64. A value of 0 gives -1, which wraps
        // to 255, beyond the last key.
        const int32_t low = std::max(splitKey(lowerSplit), 36);
        const int32_t high = std::max(splitKey(upperSplit), 36);
        // With low at 48 and high at 60, bass takes 36 to 47, low 48 to 59 and high 60 to 84. Keys
        // no zone covers keep the outside colour sent first.
        fill(36, std::min(low, 49) - 1, kZoneBass);
        fill(low, std::min(high, 85) - 1, kZoneLow);
        if (high <= 84)
            fill(high, 84, kZoneHigh);
        return;
    }
    // Outside mode 1 the split points affect no key, so only a change of the mode itself repaints.
    if (id != *midiMode)
        return;
    fill(0, kNoteCount - 1, kOutside);
    switch (mode)
    {
    case 0:
    case 4:
        fill(36, 84, kZoneHigh);
        break;
    case 2:
        fill(36, 48, kZoneBass);
        break;
    case 3:
        fill(36, 84, kZoneLow);
        break;
    default:
        fill(0, kNoteCount - 1, kNeutral);
        break;
    }
}

} // namespace Brenvik::WrapperLib
