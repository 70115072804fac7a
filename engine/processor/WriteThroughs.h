#pragma once

#include <array>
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

// Calls visit(master, target) for every pair, slot prefixes applied.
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
                    visit(master, target.assign(prefix).append(name));
            }
        }
    }
    for (const WriteThrough& entry : kProcessorWriteThroughs)
    {
        master.assign(entry.master);
        for (std::string_view name : entry.targets)
        {
            if (!name.empty())
                visit(master, target.assign(name));
        }
    }
}

} // namespace Brenvik::Processor
