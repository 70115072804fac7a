#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Brenvik::Processor
{

// The processor's parameters whose every write the engine passes on to other
// parameters, by name, with the parameters it writes. A written parameter
// then holds the master's value until the master is written again: it is
// derived from the master, not a value of a sound of its own. The three
// effect slots repeat the first slot's entries under "FX2_" and "FX3_".
struct WriteThrough
{
    std::string_view master;
    std::array<std::string_view, 9> targets;
};

inline constexpr std::array<std::string_view, 3> kEffectSlotPrefixes = {"FX1_", "FX2_", "FX3_"};

inline constexpr std::array<WriteThrough, 4> kEffectSlotWriteThroughs = {{
    // The slot's one mix knob sets the mix of every effect type.
    {"Dry_Wet",
     {"Dattorro_Wet", "Delay_Wet", "Chorus_DryWet", "Flanger_Chorus_DryWet", "Phaser_Gain", "TS808_DryWet",
      "Compressor_Wet", "BitCrusher_Wet", "MultiModeFilter_Wet"}},
    // The filter effect's knobs drive its inner filter.
    {"MultiModeFilter_Freq", {"MultiModeFilter_MultiModeFilter_Freq"}},
    {"MultiModeFilter_Q", {"MultiModeFilter_MultiModeFilter_Q"}},
    {"MultiModeFilter_CombFreq", {"MultiModeFilter_MultiModeFilter_CombFreq"}},
}};

inline constexpr std::array<WriteThrough, 7> kProcessorWriteThroughs = {{
    // The sustain pedal holds the arpeggio: a performance control, whose
    // own value a sound does not keep, so that the arpeggiator's hold stays
    // the sound's.
    {"VST3_CtrlSustainOnOff", {"ArpSeq_Hold"}},
    {"UnisonOn", {"Osc_Unison"}},
    {"Spread_Mode", {"Osc_Spread_Activated", "Filter_Spread_Activated", "LFO_Stereo"}},
    {"Spread_Global_Amount", {"Global_Spread_Amount_Internal"}},
    {"Modulation_Depth", {"VCA_Left_Depth", "VCA_Right_Depth", "LFO_Modulation_Depth"}},
    {"VolumeMod", {"VCA_Left_LFOModBypass", "VCA_Right_LFOModBypass", "LFO_VolumeMod"}},
    {"EnvRetrigMode", {"Env1_HardRetrig", "Env2_HardRetrig"}},
}};

// The write-through whose targets stay values of a sound: its master is the
// one that a sound does not keep.
inline constexpr std::string_view kPerformanceMaster = "VST3_CtrlSustainOnOff";

// Parameters that the processor's control update writes from a master at
// the next block, some through a table of their own: the target's
// normalized value for each of the master's steps (none: the master's value
// as it is).
struct ControlWriteThrough
{
    std::string_view master;
    std::string_view target;
    uint32_t steps;
    std::array<float, 6> values;

    // The target's normalized value for the master's, whose step is taken
    // as a list parameter's: trunc(steps x value).
    float TargetValue(float master) const
    {
        if (steps < 2)
            return master;
        const float scaled = master * static_cast<float>(steps);
        const auto step = static_cast<uint32_t>(scaled > 0.0f ? scaled : 0.0f);
        return values[step < steps ? step : steps - 1];
    }
};

inline constexpr std::array<ControlWriteThrough, 7> kControlWriteThroughs = {{
    // As played, up, down, up-down, up-down with repeated ends, random:
    // the arpeggiator's modes 0 and 2 to 6.
    {"ArpSeq_ArpModeInternal",
     "ArpSeq_ArpMode",
     6,
     {0.0f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 5.0f / 6.0f, 1.0f}},
    {"ArpSeq_On", "ArpSeq_ArpSeqMode", 2, {0.0f, 1.0f}},
    {"MasterTune", "Osc_MasterTune", 0, {}},
    // Falling saw, sine, square.
    {"Vibrato_Wave", "Vibrato_Waveform", 3, {0.4f, 0.0f, 0.8f}},
    // Free running, or restarted by the gate.
    {"LFO_KeyRetrig", "LFO_Mode", 2, {1.0f, 0.5f}},
    // The vibrato's matrix routes to the oscillators: amount 0 or 0.25.
    {"Vibrato_Osc1", "Modulations_Dst4_Src9_Amount", 2, {0.5f, 0.625f}},
    {"Vibrato_Osc2", "Modulations_Dst5_Src9_Amount", 2, {0.5f, 0.625f}},
}};

// Calls visit(master, target, mapped) for every pair, slot prefixes applied;
// mapped is the control update's table, or null where the target takes the
// master's value as it is.
template <typename Visit> void ForEachWriteThrough(Visit&& visit)
{
    std::string master;
    std::string target;
    for (std::string_view prefix : kEffectSlotPrefixes)
    {
        for (const WriteThrough& entry : kEffectSlotWriteThroughs)
        {
            master.assign(prefix).append(entry.master);
            for (std::string_view name : entry.targets)
            {
                if (!name.empty())
                    visit(master, target.assign(prefix).append(name), nullptr);
            }
        }
    }
    for (const WriteThrough& entry : kProcessorWriteThroughs)
    {
        master.assign(entry.master);
        for (std::string_view name : entry.targets)
        {
            if (!name.empty())
                visit(master, target.assign(name), nullptr);
        }
    }
    for (const ControlWriteThrough& entry : kControlWriteThroughs)
        visit(master.assign(entry.master), target.assign(entry.target), &entry);
}

} // namespace Brenvik::Processor
