/*
 * Looks up which parameter a MIDI controller drives and decides how an incoming controller value
 * takes over the parameter's present one. GetAssignment weighs the fallback configuration against
 * the current one and fills in the global takeover mode. ApplyTakeover keeps a state for each
 * table, controller and channel, so its result depends on the values that came before;
 * ResetTakeoverStates forgets them.
 */
#include "jucebrenviklib/src/Midi/MidiConfigManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr float kStep = 1.0f / 127.0f;
// Slightly less than one step of 1/127, so a controller one full step away does not yet count as
// having met the value.
constexpr float kPickUpDistance = 1.0f / 128.0f;

// Logs the failed condition and throws std::logic_error, so code after a failed check does not
// run.
[[noreturn]] void FailIndexCheck(const char* condition, int line, const char* detail)
{
    BRENVIK_LOG("internal", kLogError, "assert fail  => ", condition, "\nat file : ", "IMidiAssignmentManager", ':',
                line, '\n', detail);
    throw std::logic_error(condition);
}

} // namespace

const MidiCCAssignment* MidiAssignmentConfig::FindCCAssignment(int32_t cc, int32_t channel) const
{
    // Controller and channel share one key, channel by channel. A controller number at or above
    // kNbControllersPerChannel would land in the next channel's range.
    const auto found = mCCAssignments.find(cc + channel * kNbControllersPerChannel);
    return found == mCCAssignments.end() ? nullptr : &found->second;
}

MidiAssignmentInfo MidiAssignmentConfig::GetAssignmentInfo(int32_t cc, int32_t channel) const
{
    const MidiCCAssignment* entry = FindCCAssignment(cc, channel);
    if (entry == nullptr)
        return {};
    MidiAssignmentInfo info;
    info.paramId = entry->paramId;
    info.found = true;
    info.min = static_cast<float>(entry->min) * kStep;
    info.max = static_cast<float>(entry->max) * kStep;
    info.takeover = entry->takeover;
    info.relative = entry->isRelative != 0;
    info.ignore = entry->ignore;
    info.onlyIfChanged = entry->onlyIfChanged;
    return info;
}

// A named fallback with an entry normally wins, unless the current configuration is set to
// override it and has a parameter there. A fallback with one of the two default names is weaker:
// once the current configuration has a name, it wins only when read-only.
MidiAssignmentInfo MidiConfigManager::GetAssignment(int32_t cc, int32_t channel, bool useFallback) const
{
    const MidiCCAssignment* current = mCurrentConfig.FindCCAssignment(cc, channel);
    const bool currentHas = current != nullptr && current->paramId != -1;
    if (useFallback && !(mCurrentOverridesFallback && currentHas))
    {
        const MidiAssignmentInfo fallback = mFallbackConfig.GetAssignmentInfo(cc, channel);
        const std::string& fallbackName = mFallbackConfig.GetName();
        if (fallback.found)
        {
            const bool defaultName = fallbackName == "Default" || fallbackName == "Generic 9 Knobs + 9 Faders";
            if (fallbackName.empty())
            {
                // Falls through to the current configuration.
            }
            else if (defaultName && !mCurrentConfig.GetName().empty())
            {
                if (mFallbackConfig.IsReadOnly())
                    return fallback;
            }
            else
            {
                // An entry marked ignore blocks the controller: the answer is empty and the
                // current configuration is not asked.
                return fallback.ignore ? MidiAssignmentInfo{} : fallback;
            }
        }
        else if (!fallbackName.empty() && mFallbackConfig.IsReadOnly())
        {
            // A named read-only fallback is final even where it has no entry.
            return {};
        }
    }
    MidiAssignmentInfo info = mCurrentConfig.GetAssignmentInfo(cc, channel);
    // The global mode replaces a missing one only for entries of the current configuration; those
    // of the fallback were returned above as stored.
    if (info.found && info.takeover == kTakeoverNone)
        info.takeover = mGlobalTakeover;
    return info;
}

int32_t MidiConfigManager::GetControllerIndex(int32_t cc, int32_t channel)
{
    if (!(cc < MidiAssignmentConfig::kNbControllersPerChannel))
        FailIndexCheck("inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel", __LINE__, "out of range CC");
    if (!(channel < MidiAssignmentConfig::kNbChannels))
        FailIndexCheck("channel < MidiAssignmentConfig::kNbChannels", __LINE__, "out of range channel");
    const int32_t result = cc + channel * MidiAssignmentConfig::kNbControllersPerChannel;
    if (!(result >= 0 && result < MidiAssignmentConfig::kNbAssignableControllers))
        FailIndexCheck("result >= 0 && result<MidiAssignmentConfig::kNbAssignableControllers", __LINE__,
                       "out of range controller index");
    return result;
}

void MidiConfigManager::ResetTakeoverStates()
{
    for (auto& table : mTakeover)
        table.fill(TakeoverState{});
}

// On entry value is the parameter's present value. True means that value holds what to apply,
// false that the controller has not taken over yet and value is unchanged.
bool MidiConfigManager::ApplyTakeover(int32_t table, int32_t cc, int32_t channel, int32_t mode, float& value,
                                      float incoming)
{
    // The global mode is 0 to 2, so this ends.
    while (mode == kTakeoverGlobal)
        mode = mGlobalTakeover == kTakeoverGlobal ? kTakeoverNone : mGlobalTakeover;
    if (mode == kTakeoverLegacyRelative)
    {
        // Decodes a step around the centre 64: 1 gives 65/127 and 65 gives 63/127. An incoming 1.0
        // yields 128 and is clamped to 127. The takeover state is not touched.
        const int32_t c = std::clamp(static_cast<int32_t>(incoming * 128.0f), 0, 127);
        if (c <= 63)
            value = static_cast<float>(c + 64) / 127.0f;
        else if (c == 64)
            value = 64.0f / 127.0f;
        else
            value = static_cast<float>(128 - c) / 127.0f;
        return true;
    }

    TakeoverState& s = mTakeover.at(static_cast<size_t>(table))[static_cast<size_t>(GetControllerIndex(cc, channel))];
    const float saved = value;
    // The parameter was moved by something else since the last call, so the controller has to pick
    // it up again.
    if (s.pickedUp == 1 && value != s.lastValue)
        s = TakeoverState{};

    auto follow = [&]()
    {
        value = incoming;
        s.lastValue = incoming;
        s.lastIncoming = incoming;
        return true;
    };
    auto wait = [&]()
    {
        // The position is remembered even while waiting, as the next call needs it to see a
        // crossing or a movement.
        s.lastValue = value;
        s.lastIncoming = incoming;
        value = saved;
        return false;
    };

    if (mode == kTakeoverNone || mode == kTakeoverKnob || s.pickedUp == 1)
        return follow();
    if (std::fabs(incoming - value) <= kPickUpDistance)
    {
        s.pickedUp = 1;
        return follow();
    }
    if (incoming == s.lastIncoming || (mode != kTakeoverHook && mode != kTakeoverScale))
        return wait();
    if (mode == kTakeoverHook)
    {
        // Picks up when the controller passes the value: with value 0.5, going from 0.3 to 0.4
        // waits, from 0.3 to 0.6 takes over. A negative lastIncoming means that there is no
        // earlier position to compare.
        if (s.lastIncoming < 0.0f || (s.lastIncoming - value) * (incoming - value) > 0.0f)
            return wait();
        s.pickedUp = 1;
        return follow();
    }
    if (s.lastIncoming < 0.0f)
        return wait();
    // Moves the value in proportion to the room left in the direction of travel. With value 0.2
    // and the controller going from 0.5 to 0.6, room is 0.8 and ctrlRoom 0.4, so the step is 0.2
    // and the value becomes 0.4. With value 0.8 the room is 0.2, and the step shrinks to 0.04.
    const float d = incoming - s.lastIncoming;
    const float room = d > 0.0f ? 1.0f - value : value;
    const float ctrlRoom = d > 0.0f ? 1.0f - incoming : incoming;
    float step = 0.0f;
    // At the end of the controller's travel ctrlRoom is zero; the step then stays 0 instead of
    // dividing by it.
    if (ctrlRoom != 0.0f)
    {
        if (room > ctrlRoom)
            step = std::copysign(std::max(room * std::fabs(d) / ctrlRoom, 1.0f / 64.0f), d);
        else
            step = d * 0.8f * room / ctrlRoom;
    }
    const float before = value;
    const float next = std::clamp(value + step, 0.0f, 1.0f);
    value = next;
    // Positive while the value is still on the same side of the controller. Otherwise the two have
    // met or crossed, and the value follows the controller from here on.
    if ((incoming - next) * (incoming - before) > 0.0f)
    {
        s.lastValue = next;
    }
    else
    {
        s.pickedUp = 1;
        value = incoming;
        s.lastValue = incoming;
    }
    s.lastIncoming = incoming;
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
