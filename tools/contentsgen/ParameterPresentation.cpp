/*
 * Turns an engine parameter's name into the titles, unit, item list and display mapping a host
 * shows. A name is read in two parts: a prefix found in the module table, then a remainder that
 * must match one row of the leaf table in full, with digits in either part captured for use in the
 * titles. Modulation routes skip the leaf table and get their titles from the source and
 * destination name lists. Sync rate lists are built from the engine's own rate arrays, so their
 * names follow the engine's steps. A name that no row fits ends in an exception, so a parameter
 * without a presentation stops the run.
 */
#include "tools/contentsgen/ParameterPresentation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "engine/framework/SharedConstantTables.h"
#include "engine/fx/delay/Delay.h"

namespace Brenvik::ContentsGen
{
namespace
{

using Names = std::vector<std::string>;
using ItemsOf = Names (*)();

// '#' in a pattern stands for one or more digits, collected in order.
bool MatchPattern(std::string_view pattern, std::string_view text, std::vector<int>& numbers, size_t& matched)
{
    // The pattern only has to match the start of the text. On success matched is the number of
    // characters used, so a caller that wants the whole text compares it with the text's size,
    // while the module search keeps the rest as the leaf name. An empty pattern succeeds with
    // matched at 0.
    size_t p = 0;
    size_t t = 0;
    numbers.clear();
    while (p < pattern.size())
    {
        if (pattern[p] == '#')
        {
            // The digit run is taken greedily, so "FX12_" against "FX#_" yields 12 and not 1 with
            // a stray 2. For the same reason a '#' must not be followed by a digit in a pattern:
            // the run would already have swallowed it.
            size_t end = t;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
            // At least one digit is required, which keeps "Osc_" from matching "Osc#_" and
            // "PitchScale" from matching "Pitch#".
            if (end == t)
                return false;
            // The range is not limited here: std::stoi throws std::out_of_range when the digits
            // exceed an int. Leading zeros are dropped, so "07" is collected as 7.
            numbers.push_back(std::stoi(std::string(text.substr(t, end - t))));
            t = end;
            ++p;
            continue;
        }
        if (t >= text.size() || text[t] != pattern[p])
            return false;
        ++t;
        ++p;
    }
    // Written on success only. After a failed match numbers may still hold digits collected before
    // the mismatch, so a caller must not use either output unless the result was true.
    matched = t;
    return true;
}

// "{1}" is the first number of the name, "{1+}" that number plus one (for
// lists the engine counts from 0), "{m}" the module's number.
std::string Fill(std::string_view text, const std::vector<int>& numbers, int moduleNumber)
{
    // Text outside braces is copied unchanged. With numbers {0} and module number 1, "Pt{1+} Time"
    // becomes "Pt1 Time", and "Function {m}" becomes "Function 1" whatever the numbers are.
    std::string filled;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '{')
        {
            // Each '{' needs a closing '}' after it, because the key is cut between the two and
            // the loop resumes from the position of the '}'. The texts in the tables below keep to
            // this.
            const size_t close = text.find('}', i);
            const std::string_view key = text.substr(i + 1, close - i - 1);
            int value = 0;
            if (key == "m")
                value = moduleNumber;
            else
            {
                // The key's first character is a single digit counting from 1, so "1" is index 0,
                // and at most nine numbers can be addressed. A number the name did not supply
                // reads as 0, or as 1 with the plus sign, instead of failing.
                const size_t index = static_cast<size_t>(key[0] - '1');
                value = index < numbers.size() ? numbers[index] : 0;
                if (key.size() > 1 && key[1] == '+')
                    ++value;
            }
            filled += std::to_string(value);
            // Leaves i on the '}', which the loop's own increment then steps over.
            i = close;
            continue;
        }
        filled += text[i];
    }
    return filled;
}

// One row per name prefix. The key and the title are independent: the row for
// "FX#_Flanger_Chorus_" carries the key "Chorus", so it finds the chorus leaves, yet its
// parameters are titled as a flanger.
struct Module
{
    // Tested against the start of the parameter name. What follows the match becomes the leaf
    // name, so the pattern has to include the trailing underscore.
    const char* pattern;
    // Searched first in the leaf table; the family is searched only if no leaf under the key fits.
    // This is how a module replaces a shared leaf: the "Func" row for "Smooth" wins over the
    // "Generator" row, while "LFO_Smooth" still gets the shared one.
    const char* key;
    // Leaves several modules share: the generators' rate, phase, sync...
    const char* family;
    // May be empty, and then the leaf title stands alone. Only "{m}" has a meaning in module
    // titles, since they are filled without any collected numbers.
    const char* title;
    const char* shortTitle;
};

// Longest prefixes first: the first match names the module.
const Module kModules[] = {
    {"Modulations_", "Mod", "Mod", "Mod", "Mod"},
    {"FX#_Dattorro_", "Reverb", "Reverb", "FX {m} Reverb", "FX{m} Rev"},
    {"FX#_Delay_", "Delay", "Delay", "FX {m} Delay", "FX{m} Dly"},
    {"FX#_Chorus_", "Chorus", "Chorus", "FX {m} Chorus", "FX{m} Cho"},
    {"FX#_Flanger_Chorus_", "Chorus", "Chorus", "FX {m} Flanger", "FX{m} Flg"},
    {"FX#_Flanger_", "Flanger", "Flanger", "FX {m} Flanger", "FX{m} Flg"},
    {"FX#_Phaser_LFO_", "PhaserLFO", "Generator", "FX {m} Phaser LFO", "FX{m} PhLFO"},
    {"FX#_Phaser_", "Phaser", "Phaser", "FX {m} Phaser", "FX{m} Pha"},
    {"FX#_TS#_", "Drive", "Drive", "FX {m} Overdrive", "FX{m} Drv"},
    {"FX#_Compressor_", "Compressor", "Compressor", "FX {m} Compressor", "FX{m} Cmp"},
    {"FX#_BitCrusher_", "Crusher", "Crusher", "FX {m} Bit Crusher", "FX{m} Crush"},
    {"FX#_MultiModeFilter_MultiModeFilter_", "Core", "Core", "FX {m} Filter Core", "FX{m} FltCore"},
    {"FX#_MultiModeFilter_", "FxFilter", "FxFilter", "FX {m} Filter", "FX{m} Flt"},
    {"FX#_", "Slot", "Slot", "FX {m}", "FX{m}"},
    {"FX_", "Rack", "Rack", "Effects", "FX"},
    {"Func#_", "Func", "Generator", "Function {m}", "Fn{m}"},
    {"Env#_", "Env", "Env", "Env {m}", "Env{m}"},
    {"Env_", "Envs", "Envs", "Envelopes", "Envs"},
    {"Osc#_", "OscN", "OscN", "Osc {m}", "Osc{m}"},
    {"Osc_", "Osc", "Osc", "Osc", "Osc"},
    {"Filter_", "Filter", "Filter", "Filter", "Flt"},
    {"VCA_Left_", "VCA", "VCA", "Amp Left", "AmpL"},
    {"VCA_Right_", "VCA", "VCA", "Amp Right", "AmpR"},
    {"ArpSeq_", "Arp", "Generator", "Arp", "Arp"},
    {"LFOSpread_", "LFOSpread", "Generator", "Spread LFO", "SprLFO"},
    {"LFO_", "LFO", "Generator", "LFO", "LFO"},
    {"Vibrato_", "Vibrato", "Generator", "Vibrato", "Vib"},
    {"VST3_", "Host", "Host", "", ""},
    {"MPE_", "MPE", "MPE", "MPE", "MPE"},
    {"", "Top", "Top", "", ""},
};

// One row per parameter, or per group of numbered parameters, within a module. The module field is
// compared as text with the key of the matched module and then with its family.
struct Leaf
{
    // The module key, or "*" for a leaf every module with it shares.
    const char* module;
    // Must match the whole rest of the name, not just its start. That keeps "Mode" from catching
    // "ModeX" and lets "Spread" and "SpreadAmount#" stand in any order.
    const char* pattern;
    const char* title;
    // Empty: the title.
    const char* shortTitle;
    // Copied as it stands to the presentation; an empty text means no unit.
    const char* unit;
    // A function and not a list, so the names are built only for the row that is chosen. Null
    // means the row has no list of its own, which for the two synced rate leaves makes
    // PresentParameter look up the rates by module.
    ItemsOf items = nullptr;
    std::optional<DisplayMapping> display = std::nullopt;
};

// The names stand in step order, so "Off" is step 0 and "On" step 1. The same order rule holds for
// the other name lists here: inserting a name in the middle shifts the text of every step after
// it.
Names Switch()
{
    return {"Off", "On"};
}

// Covers first up to first + count - 1: Numbers(0, 12, " st") runs from "0 st" to "11 st". A count
// of zero or less gives an empty list.
Names Numbers(int first, int count, const char* suffix = "")
{
    Names names;
    for (int n = first; n < first + count; ++n)
        names.push_back(std::to_string(n) + suffix);
    return names;
}

// Keeps the order of the array, so the name at an index belongs to the engine's rate at that
// index. Names are not checked for repeats here, unlike in AllRateNames.
template <size_t N> Names RateNames(const std::array<float, N>& rates)
{
    Names names;
    for (const float rate : rates)
        names.push_back(NoteValueName(rate));
    return names;
}

// Every base rate dotted, straight and as a triplet, longest first: the
// generators' list of all note values. A list with triplets among its base
// rates holds some values twice (a dotted half-note triplet is a half note):
// the second takes its base as a fraction of a whole note ("1/3 D" after
// "1/2", "1/3" after "1/2 T"), so that each step has a text of its own. The
// steps, and so what presets hold, stay as the engine counts them.
template <size_t N> Names AllRateNames(const std::array<float, N>& base)
{
    // The base and form are kept next to the rate because the rate alone cannot give the second
    // name: a rate of 0.25 may be a straight quarter or a dotted sixth, and only the base tells
    // which.
    struct Entry
    {
        float rate;
        float base;
        const char* form;
    };
    std::vector<Entry> all;
    for (const float x : base)
    {
        // Each base adds three entries, so the list has three times as many steps as the base
        // array. The factors are the ones NoteValueName tests for, which lets it recognise the
        // products.
        all.push_back({x * 1.5f, x, " D"});
        all.push_back({x, x, ""});
        all.push_back({x * 0.6666667f, x, " T"});
    }
    // The sort is stable so that exactly equal rates stay in base order. The first of them gets
    // the usual name and the later one the fallback, so the order decides which step is called
    // what.
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.rate > b.rate; });
    Names names;
    for (const Entry& entry : all)
    {
        std::string name = NoteValueName(entry.rate);
        // With the phaser's rates, base 0.25 gives 0.25 and is named "1/4". Base 0.16666667 dotted
        // also gives 0.25, so its name is already taken and the fraction is used: 1 / 0.16666667
        // is 6, which makes it "1/6 D".
        if (std::find(names.begin(), names.end(), name) != names.end())
        {
            const float wholes = 1.0f / entry.base;
            const float whole = std::round(wholes);
            // The fallback works only for a base that is one whole note divided by an integer of 2
            // or more. A base of 4.0 gives 0.25, which rounds to 0, and a base of 0.4 gives 2.5,
            // which is too far from an integer; both throw instead of receiving a misleading name.
            if (whole < 2.0f || std::fabs(wholes - whole) > 1e-3f)
                throw std::runtime_error("two sync steps named " + name);
            name = "1/" + std::to_string(static_cast<int>(whole)) + entry.form;
            // The fallback name may itself be taken, for example when the same base occurs more
            // than once, so it is checked too. Past this point the names in the list are unique.
            if (std::find(names.begin(), names.end(), name) != names.end())
                throw std::runtime_error("two sync steps named " + name);
        }
        names.push_back(name);
    }
    return names;
}

// The phaser's LFO gets this list from its effect slot.
constexpr std::array<float, 11> kPhaserSyncRates = {
    4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.16666667f, 0.125f, 0.083333336f, 0.0625f, 0.041666668f, 0.03125f};

// Here the triplet comes before the dotted form. This is the order of the sync type steps and has
// nothing to do with the order of the entries in AllRateNames.
constexpr std::array<const char*, 3> kSyncTypes = {"Straight", "Triplet", "Dotted"};

Names SyncTypes()
{
    return Names(kSyncTypes.begin(), kSyncTypes.end());
}

Names GeneratorModes()
{
    return {"One Shot", "Loop", "Song Locked"};
}

// Shared by the generator family and the phaser's own wave parameter. The vibrato uses it under
// another title, and the LFO has a list of its own with a seventh wave.
Names LfoWaves()
{
    return {"Sine", "Triangle", "Saw Down", "Saw Up", "Square", "Sample & Hold"};
}

// The pitch classes a scale weight or a step pitch counts from the root.
Names StepPitches()
{
    return Numbers(0, 12, " st");
}

// There are 27 names, with "User" last. A scale added before it would move it to another step.
Names Scales()
{
    return {"Chromatic",
            "Major",
            "Minor",
            "Harmonic Minor",
            "Melodic Minor",
            "Minor Accent",
            "Lydian",
            "Mixolydian",
            "Dorian",
            "Phrygian",
            "Locrian",
            "Major Pentatonic",
            "Minor Pentatonic",
            "Blues",
            "Fifths",
            "Phrygian Accent",
            "In Sen",
            "Phrygian Soft",
            "Minor Hexatonic",
            "Diminished",
            "Spanish Hexatonic",
            "Ukrainian Dorian",
            "Pentatonic Accent",
            "Hirajoshi",
            "Dorian Bebop",
            "Blues Accent",
            "User"};
}

// Puts min at the normalized value 0 and max at 1. With Linear(-12, 12) the middle, 0.5, reads as
// 0, and 0.75 reads as 6.
DisplayMapping Linear(float min, float max)
{
    return {1, min, max, 0.0f, 0.0f};
}

// The voice filter's cutoff as the engine's own host text gives it in the
// two-pole circuit: exp(3.8550234 x + 3.3703325) Hz, 29.1 Hz to 1.37 kHz
// (the four-pole circuit reads up to a quarter higher at the bottom).
const DisplayMapping kCutoff = {16, 0.0f, 1.0f, 29.087971f, 67.739662f};

// A row's place matters only among rows of the same module, where the first full match wins.
// Between a module key and its family the key wins wherever the rows stand, so the "Vibrato" and
// "LFO" rows for "Waveform" take effect although the "Generator" row comes earlier.
const Leaf kLeaves[] = {
    // The rate-driven generators: functions, LFOs, vibrato, the arpeggiator's clock.
    {"Generator", "Mode", "Mode", "", "", GeneratorModes},
    {"Generator", "MidiSync", "Tempo Sync", "Sync", "", Switch},
    {"Generator", "RateUnSynced", "Rate", "", "Hz"},
    {"Generator", "RateSynced", "Sync Rate", "", ""},
    {"Generator", "AllRateSynced", "Sync Rate All", "", ""},
    {"Generator", "RateSyncedType", "Sync Type", "", "", SyncTypes},
    {"Generator", "PhaseInit", "Phase", "", "deg"},
    {"Generator", "KbTracking", "Key Track", "Key Trk", "", Switch},
    // The amount is read in hundredths: the whole knob is 1 %.
    {"Generator", "KbTrackingAmount", "Key Track Amount", "Key Amt", "%", nullptr, Linear(0.0f, 0.01f)},
    {"Generator", "ControlRate", "Control Rate", "Ctl Rate", "", Switch},
    {"Generator", "SppHardFollow", "Follow Song Position", "Follow SPP", "", Switch},
    {"Generator", "Swing", "Swing", "", "%", nullptr, Linear(0.5f, 0.75f)},
    {"Generator", "Waveform", "Wave", "", "", LfoWaves},
    {"Generator", "Amp", "Amount", "Amt", "%"},
    {"Generator", "Smooth", "Smooth", "", "s-ms"},
    {"Generator", "SmoothRateLinked", "Smooth Follows Rate", "Smooth Lnk", "", Switch},
    {"Generator", "Fade", "Fade In", "Fade", "s-ms"},
    {"Generator", "Stereo", "Stereo", "", "", Switch},
    {"Generator", "StereoSpread", "Stereo Phase", "St Phase", "deg"},
    {"Generator", "SnHStereoMode", "Stereo Random", "St Random", "",
     [] {
         return Names{"Delayed", "Inverted"};
     }},
    {"Generator", "Unipolar", "Unipolar", "", "", Switch},

    // Function generators.
    {"Generator", "LastActivePointIndex", "Points", "", "",
     []
     {
         // The parameter is an index counting from 0, so step 0 is one point and step 15 is "16
         // Points". The first name is written out because it is singular; the loop adds the other
         // fifteen.
         Names names = {"1 Point"};
         for (int n = 2; n <= 16; ++n)
             names.push_back(std::to_string(n) + " Points");
         return names;
     }},
    {"Generator", "RandomAmount", "Random", "", "%"},
    {"Generator", "Bipolar", "Bipolar", "", "", Switch},
    {"Generator", "Scale", "Scale", "", "%"},
    {"Generator", "TensionMode", "Curve Shape", "Curve", "",
     [] {
         return Names{"Exponential", "S-Curve"};
     }},
    {"Generator", "PointX#", "Point {1+} Time", "Pt{1+} Time", "%"},
    {"Generator", "PointY#", "Point {1+} Level", "Pt{1+} Level", "%"},
    {"Generator", "Tension#", "Curve {1+}", "Crv{1+}", "%", nullptr, Linear(-1.0f, 1.0f)},
    {"Generator", "RandomX#", "Point {1+} Random Time", "Pt{1+} RndT", "%"},
    {"Generator", "RandomY#", "Point {1+} Random Level", "Pt{1+} RndL", "%"},
    {"Generator", "CntrlSrc", "Control Source", "Ctl Src", "%"},
    // A full-range change takes 0.3 of the value in seconds.
    {"Func", "Smooth", "Smooth", "", "s-ms", nullptr, Linear(0.000003f, 0.3f)},
    {"Func", "Poly", "Voice Mode", "Voices", "",
     [] {
         return Names{"Mono", "Poly"};
     }},
    {"Generator", "Destination", "Destination", "Dest", "%"},
    {"Generator", "Amount", "Amount Setting", "Amt Set", "%"},
    {"Generator", "ConfResetToLastAfterOneIsFinished", "Hold Last Level", "Hold Last", "", Switch},
    {"Generator", "KeyTrig", "Key Retrigger", "Retrig", "", Switch},
    {"Generator", "Loop", "Loop", "", "", Switch},
    {"Generator", "Enable", "On", "", "", Switch},
    {"Generator", "RealAmount", "Amount", "Amt", "%"},

    // The arpeggiator and its step lanes.
    {"Generator", "ArpSeqMode", "Engine", "", "",
     [] {
         return Names{"Off", "Arpeggiator"};
     }},
    {"Generator", "ArpMode", "Order", "", "",
     [] { return Names{"As Played", "Reversed", "Up", "Down", "Up-Down", "Up-Down Repeat", "Random"}; }},
    {"Generator", "ArpModeInternal", "Pattern", "", "",
     [] { return Names{"As Played", "Up", "Down", "Up-Down", "Up-Down Repeat", "Random"}; }},
    {"Generator", "PlayMode", "Play Mode", "Play", "",
     [] {
         return Names{"Single", "Tie", "Overlap"};
     }},
    {"Generator", "PlaybackMode", "Direction", "Dir", "",
     [] {
         return Names{"Forward", "Backward", "Ping-Pong", "Random"};
     }},
    {"Generator", "AllowDuplicatedNotes", "Repeated Keys", "Rpt Keys", "", Switch},
    {"Generator", "Hold", "Hold", "", "", Switch},
    {"Generator", "PitchScale", "Scale", "", "", Scales},
    {"Generator", "PitchScaleTranspose", "Scale Transpose", "Transpose", "st"},
    {"Generator", "UserScale", "User Scale", "", ""},
    {"Generator", "UserScaleWeight#", "Scale Weight {1}", "Weight {1}", ""},
    {"Generator", "VelocityAmount", "Played Velocity", "Play Vel", "%"},
    {"Generator", "PolyRhythm", "Polyrhythm", "Polyrhy", "", Switch},
    {"Generator", "Realign", "Realign", "", "",
     [] { return Names{"Off", "Off (1/2)", "1 Step", "2 Steps", "4 Steps", "8 Steps"}; }},
    {"Generator", "SeqLength#", "Lane {1} Length", "Len{1}", ""},
    {"Generator", "Randomize", "Randomize", "Rnd", "", Switch},
    {"Generator", "Apply", "Apply Random", "Apply", "", Switch},
    {"Generator", "RandomizeRate", "Randomize Rate", "Rnd Rate", "",
     []
     {
         // Five of the nine steps begin with "Off", and the bracketed value keeps their texts
         // apart. With one plain "Off" for all of them, a host's text could not be traced back to
         // a single step.
         return Names{"Off",        "Off (1/16)",    "Off (1/8)",     "Off (1/4)",    "Off (1/2)",
                      "Every Step", "Every 2 Steps", "Every 4 Steps", "Every 8 Steps"};
     }},
    {"Generator", "RandomizeMode", "Randomize Mode", "Rnd Mode", "",
     [] {
         return Names{"Symmetric", "Triangular"};
     }},
    {"Generator", "Random#_Amount", "Lane {1} Random", "Rnd{1}", "%"},
    {"Generator", "ClockDivider#", "Lane {1} Divider", "Div{1}", ""},
    {"Generator", "Generate#", "Lane {1} Generate", "Gen{1}", "", Switch},
    {"Generator", "Pitch#", "Step Pitch", "Pitch", "", StepPitches},
    {"Generator", "Octave#", "Step Octave", "Octave", "oct", nullptr, Linear(-2.0f, 2.0f)},
    {"Generator", "OctaveDev#", "Step Octave Deviation", "Oct Dev", "%"},
    {"Generator", "Velocity#", "Step Velocity", "Velocity", ""},
    {"Generator", "VelocityDev#", "Step Velocity Deviation", "Vel Dev", "%"},
    {"Generator", "TrigProba#", "Step Probability", "Prob", "%"},
    {"Generator", "TrigProbaDev#", "Step Probability Deviation", "Prob Dev", "%"},
    {"Generator", "GateLength#", "Gate", "", "%"},
    {"Generator", "GateLengthDev#", "Gate Deviation", "Gate Dev", "%"},
    {"Generator", "Slide#", "Step Slide", "Slide", "%"},
    {"Generator", "SlideDev#", "Step Slide Deviation", "Slide Dev", "%"},
    {"Generator", "OctaveRepeat", "Octaves", "", ""},
    {"Generator", "ColumnLocked#", "Step Lock", "Lock", "", Switch},
    {"Generator", "Chord#", "Step Chord", "Chord", "", Switch},
    {"Generator", "OnOff#", "Step On", "Step", "", Switch},
    {"Generator", "StepOnOffRandom", "Step Random On", "Rnd On", "%"},
    {"Generator", "ScaleLock", "Scale Lock", "Scl Lock", "%"},
    {"Generator", "Spread", "Scale Spread", "Spread", "%"},
    {"Generator", "ClearPitch", "Clear Pitch", "Clr Pitch", "", Switch},
    {"Generator", "ClearRandomize", "Clear Random", "Clr Rnd", "", Switch},
    {"Generator", "SequenceLoading", "Loading", "", "", Switch},
    {"Generator", "RepeatCycles", "Cycles", "", "",
     []
     { return Names{"Unlimited", "1 Cycle", "2 Cycles", "3 Cycles", "4 Cycles", "6 Cycles", "8 Cycles"}; }},
    {"Generator", "On", "On", "", "", Switch},

    // The LFO and the vibrato.
    {"Vibrato", "Waveform", "Wave Shape", "Shape", "", LfoWaves},
    {"LFO", "Waveform", "Wave", "", "",
     [] {
         // Found under the key "LFO" before the family is searched, so it replaces the six shared
         // waves. Besides the extra "Smooth Random", the fourth wave is called "Ramp Up" here and
         // "Saw Up" in the shared list; the two lists are edited separately.
         return Names{"Sine", "Triangle", "Saw Down", "Ramp Up", "Square", "Sample & Hold", "Smooth Random"};
     }},
    {"Generator", "SnHRatio", "Random Glide", "Glide", "cycles"},
    {"Generator", "Modulation_Depth", "Level Depth", "Lvl Depth", "%"},
    {"Generator", "VolumeMod", "To Amp", "To Amp", "", Switch},
    {"Generator", "KeyRetrig", "Retrigger", "Retrig", "", Switch},
    {"Generator", "Quantize", "Quantize", "Quant", "", Switch},
    {"Generator", "TriWave", "Triangle", "Tri", "", Switch},
    {"Generator", "SquareWave", "Square", "Sqr", "", Switch},
    {"Generator", "SawWave", "Saw", "", "", Switch},
    {"Generator", "Wave", "Wave", "", "",
     [] {
         // Belongs to the leaf "Wave", which is a different parameter from "Waveform". The
         // full-length match keeps the two apart.
         return Names{"Saw Down", "Sine", "Square"};
     }},
    {"Generator", "Osc#", "To Osc {1}", "To Osc{1}", "", Switch},

    // Oscillators.
    {"Osc", "Freq1", "1 Pitch", "1 Pitch", "st", nullptr, Linear(-24.0f, 24.0f)},
    {"Osc", "Freq2", "2 Pitch", "2 Pitch", "st", nullptr, Linear(0.0f, 60.0f)},
    {"Osc", "PW", "Pulse Width", "PW", "%", nullptr, Linear(0.5f, 0.9f)},
    {"Osc", "Saw#", "{1} Saw", "", "", Switch},
    {"Osc", "Square#", "{1} Square", "{1} Sqr", "", Switch},
    {"Osc", "Level#", "{1} Level", "{1} Lvl", "%"},
    {"Osc", "NoiseLevel", "Noise", "", "%"},
    {"Osc", "Sync", "Sync", "", "", Switch},
    // The pitch envelope: 2x - 1 octaves at the envelope's top.
    {"Osc", "Fenv", "Pitch Env Amount", "Env Amt", "st", nullptr, Linear(-12.0f, 12.0f)},
    {"Osc", "Xmod", "Cross Mod", "X Mod", "%"},
    {"Osc", "MasterTune", "Tune", "", "st", nullptr, Linear(-12.0f, 12.0f)},
    {"Osc", "Detune#", "{1} Detune", "{1} Det", "ct", nullptr, Linear(-100.0f, 100.0f)},
    {"Osc", "Unison", "Unison", "", "", Switch},
    {"Osc", "UnisonSpread", "Unison Detune", "Uni Det", "%"},
    {"Osc", "UnisonNb", "Unison Voices", "Uni Voices", ""},
    {"Osc", "SyncRouting", "Sync Direction", "Sync Dir", "",
     [] { return Names{"Osc 1 Resets Osc 2", "Osc 2 Resets Osc 1"}; }},
    {"Osc", "PitchDispersionAmount", "Pitch Drift", "", "%"},
    {"Osc", "PWDispersionAmount", "Pulse Width Drift", "PW Drift", "%"},
    {"Osc", "SpreadAmount#", "{1} Spread", "{1} Sprd", "%"},
    {"Osc", "SpreadGlobalAmount", "Spread Amount", "Sprd Amt", "%"},
    {"Osc", "Spread_Global_Amount", "Stereo Spread", "St Sprd", "%"},
    {"Osc", "Spread_Activated", "Spread", "Sprd", "", Switch},
    {"Osc", "DispersionSeed#", "Drift Seed {1}", "Seed {1}", ""},
    {"OscN", "FreqMod", "LFO to Pitch", "LFO Pitch", "", Switch},
    {"OscN", "PWMod", "LFO to Pulse Width", "LFO PW", "", Switch},
    {"OscN", "Detune", "Fine Tune", "Fine", "ct", nullptr, Linear(-100.0f, 100.0f)},

    // The voice filter.
    {"Filter", "Freq", "Cutoff", "", "Hz-kHz", nullptr, kCutoff},
    {"Filter", "Res", "Resonance", "Reso", "%"},
    {"Filter", "#PoleMode", "Slope", "", "", [] { return Names{"12 dB/oct", "24 dB/oct"}; }},
    {"Filter", "KeyTrack", "Key Track", "Key Trk", "", Switch},
    {"Filter", "OptimLevel", "Quality", "", "", [] { return Names{"Best", "Good", "Draft"}; }},
    {"Filter", "CutoffDispersionAmount", "Cutoff Drift", "Cut Drift", "%"},
    {"Filter", "ResonanceDispersionAmount", "Resonance Drift", "Res Drift", "%"},
    {"Filter", "SpreadAmount#", "Spread {1}", "Sprd {1}", "%"},
    {"Filter", "SpreadGlobalAmount", "Spread Amount", "Sprd Amt", "%"},
    {"Filter", "Spread_Global_Amount", "Stereo Spread", "St Sprd", "%"},
    {"Filter", "Spread_Activated", "Spread", "Sprd", "", Switch},
    {"Filter", "DispersionSeed#", "Drift Seed {1}", "Seed {1}", ""},
    {"Filter", "FreqMod", "LFO to Cutoff", "LFO Cut", "", Switch},

    // The two envelopes.
    {"Env", "Attack", "Attack", "Att", "s-ms"},
    {"Env", "Decay", "Decay", "Dec", "s-ms"},
    {"Env", "Sustain", "Sustain", "Sus", "%"},
    {"Env", "Release", "Release", "Rel", "s-ms"},
    {"Env", "AttackCurve", "Attack Curve", "Att Crv", "%", nullptr, Linear(-1.0f, 1.0f)},
    {"Env", "DecayCurve", "Decay Curve", "Dec Crv", "%", nullptr, Linear(-1.0f, 1.0f)},
    {"Env", "ReleaseCurve", "Release Curve", "Rel Crv", "%", nullptr, Linear(-1.0f, 1.0f)},
    {"Env", "ReleaseLink", "Release Link", "Rel Link", "", Switch},
    {"Env", "ADRMode", "No Sustain", "No Sus", "", Switch},
    {"Env", "HardRetrig", "Hard Retrigger", "Retrig", "", Switch},
    {"Env", "ControlRate", "Control Rate", "Ctl Rate", "", Switch},
    {"Env", "DispersionAmount", "Drift", "", "%"},
    {"Env", "Volume", "Level", "Lvl", "%"},
    {"Envs", "DispersionAmount", "Drift", "", "%"},

    {"VCA", "Depth", "LFO Depth", "LFO Dep", "%"},
    {"VCA", "LFOModBypass", "LFO", "", "", Switch},

    // Effect slots and the rack.
    {"Slot", "BypassUselessParam", "Empty Setting", "Empty", "%"},
    {"Slot", "ModuleType", "Type", "", "",
     []
     {
         // Ten steps, with "None" as step 0. These are the names of the slot's type list; the
         // titles of the effects' own parameters come from the module table, so renaming an effect
         // means changing both.
         return Names{"None",   "Reverb",    "Delay",      "Chorus",      "Flanger",
                      "Phaser", "Overdrive", "Compressor", "Bit Crusher", "Filter"};
     }},
    {"Slot", "Bypass", "Bypass", "Byp", "", Switch},
    {"Slot", "CopyOnBypass", "Copy On Bypass", "Copy Byp", "", Switch},
    {"Slot", "CrossfadeOnBypass", "Crossfade On Bypass", "Xfade Byp", "", Switch},
    {"Slot", "FadeOnModuleChange", "Fade On Type Change", "Fade Type", "", Switch},
    {"Slot", "Dry_Wet", "Mix", "", "%"},
    {"Rack", "Routing", "Routing", "", "", [] { return Names{"Serial", "Parallel"}; }},
    {"Rack", "Enable", "On", "", "", Switch},

    {"Reverb", "Predelay", "Predelay", "Predly", "s-ms"},
    {"Reverb", "E_Id#", "Input Diffusion {1}", "In Diff{1}", "%"},
    {"Reverb", "Decay", "Decay", "", "%"},
    {"Reverb", "E_Dd#", "Decay Diffusion {1}", "Dec Diff{1}", "%"},
    {"Reverb", "Damping", "Damping", "Damp", "%"},
    {"Reverb", "E_Excursion", "Modulation Depth", "Mod Depth", "%"},
    {"Reverb", "E_MKFosc", "Modulation Rate 1", "Mod Rate1", "%"},
    {"Reverb", "E_MDFosc", "Modulation Rate 2", "Mod Rate2", "%"},
    {"Reverb", "E_Size", "Size", "", "%"},
    {"Reverb", "SmoothTimeDelay", "Size Smoothing", "Size Smth", "%"},
    {"Reverb", "Freeze", "Freeze", "", "", Switch},
    {"Reverb", "LPBandWith", "Low-Pass", "LP", "Hz-kHz"},
    {"Reverb", "HPBandWith", "High-Pass", "HP", "Hz-kHz"},
    {"Reverb", "Wet", "Mix", "", "%"},
    {"Reverb", "OutputGain", "Output", "Out", "dB"},
    {"Reverb", "MSMix", "Width", "", "%"},

    {"Delay", "DelayTimeMs", "Time", "", "ms-s"},
    {"Delay", "Feedback", "Feedback", "Fdbk", "%"},
    {"Delay", "Wet", "Mix", "", "%"},
    {"Delay", "HPFreq", "High-Pass", "HP", "Hz-kHz"},
    {"Delay", "LPFreq", "Low-Pass", "LP", "Hz-kHz"},
    {"Delay", "StereoWidth", "Stereo Offset", "St Offs", "%"},
    {"Delay", "StereoWidthPP", "Ping-Pong Width", "PP Width", "%"},
    {"Delay", "StereoMode", "Stereo Mode", "St Mode", "", [] { return Names{"Stereo", "Ping-Pong"}; }},
    {"Delay", "MidiSync", "Tempo Sync", "Sync", "", Switch},
    {"Delay", "RateSyncedType", "Sync Type", "", "", SyncTypes},
    {"Delay", "DelayTimeSynced", "Sync Time", "", "", [] { return RateNames(dsp::Delay::kSyncedTimes); }},
    {"Delay", "DelayFineMs", "Fine Time", "Fine", "ms"},
    {"Delay", "VibratoMaxAmount", "Vibrato Depth", "Vib Depth", "ms"},

    {"Chorus", "DryWet", "Mix", "", "%"},
    {"Chorus", "Delay", "Delay", "Dly", "ms"},
    {"Chorus", "Depth", "Depth", "", "ms"},
    {"Chorus", "Freq", "Rate", "", "Hz"},
    {"Chorus", "Feedback", "Feedback", "Fdbk", "%"},
    {"Chorus", "FBPolarity", "Feedback Polarity", "Fdbk Pol", "",
     [] { return Names{"Negative", "Positive"}; }},
    {"Chorus", "StereoMode", "Stereo Mode", "St Mode", "", [] { return Names{"Mono", "Stereo"}; }},
    {"Chorus", "Voices", "Voices", "", ""},
    {"Chorus", "LFOShape", "LFO Wave", "Wave", "", [] { return Names{"Sine", "Triangle"}; }},
    {"Chorus", "MidiSync", "Tempo Sync", "Sync", "", Switch},
    {"Chorus", "RateSyncedType", "Sync Type", "", "", SyncTypes},
    {"Chorus", "RateSynced", "Sync Rate", "", "", [] { return RateNames(dsp::GeneratorSyncRates); }},
    {"Chorus", "LPFfc", "Low-Pass", "LP", "Hz-kHz"},
    {"Chorus", "HPFfc", "High-Pass", "HP", "Hz-kHz"},
    {"Chorus", "LPFOn", "Low-Pass On", "LP On", "", Switch},
    {"Chorus", "HPFOn", "High-Pass On", "HP On", "", Switch},
    {"Flanger", "MinDelay", "Minimum Delay", "Min Dly", "ms"},
    {"Flanger", "DepthFlanger", "Sweep Depth", "Sweep", "ms"},

    {"Phaser", "Gain", "Mix", "", "%"},
    {"Phaser", "Freq", "Frequency", "Freq", "Hz-kHz"},
    {"Phaser", "NPoles", "Poles", "", ""},
    {"Phaser", "Feedback", "Feedback", "Fdbk", "%"},
    {"Phaser", "LFOAmount", "LFO Depth", "LFO Dep", "%"},
    {"Phaser", "Stereo", "Stereo Phase", "St Phase", "deg"},
    {"Phaser", "LFOWaveform", "Wave", "", "", LfoWaves},

    {"Drive", "DryWet", "Mix", "", "%"},
    {"Drive", "Drive", "Drive", "", "%"},
    {"Drive", "Tone", "Tone", "", "%"},
    {"Drive", "Level", "Level", "Lvl", "%"},
    {"Drive", "Stereo", "Stereo", "", "", Switch},
    {"Drive", "InGainCompensated", "Input Gain", "In Gain", "dB"},

    {"Compressor", "ConfOnlyComputeGain", "Gain Only", "", "", Switch},
    {"Compressor", "Wet", "Mix", "", "%"},
    {"Compressor", "InGainCompensated", "Compensated Input", "Comp In", "dB"},
    {"Compressor", "InputGain", "Input Gain", "In Gain", "dB"},
    {"Compressor", "OutputGain", "Output Gain", "Out Gain", "dB"},
    {"Compressor", "Attack", "Attack", "Att", "ms-s"},
    {"Compressor", "Release", "Release", "Rel", "ms-s"},
    {"Compressor", "Threshold", "Threshold", "Thresh", "dB"},
    {"Compressor", "Ratio", "Ratio", "", ":1"},
    {"Compressor", "RatioInfinite", "Limiter", "Limit", "", Switch},
    {"Compressor", "KneeWidth", "Knee", "", "dB"},
    {"Compressor", "Makeup", "Auto Makeup", "Makeup", "", Switch},
    {"Compressor", "StereoMode", "Stereo Link", "St Link", "", [] { return Names{"Independent", "Linked"}; }},
    {"Compressor", "LevelMeasureSmoothAR", "Detector Smoothing", "Det Smth", "", Switch},
    {"Compressor", "LevelMeasureAtMs", "Detector Attack", "Det Att", "ms-s"},
    {"Compressor", "LevelMeasureReMs", "Detector Release", "Det Rel", "ms-s"},
    {"Compressor", "LookaheadEnable", "Lookahead", "Look", "", Switch},
    {"Compressor", "LookaheadTimeMs", "Lookahead Time", "Look Time", "ms-s"},
    {"Compressor", "ConfStereo", "Stereo", "", "", Switch},
    {"Compressor", "SideChain", "Sidechain", "Side", "", Switch},
    {"Compressor", "GRLimitEnable", "Reduction Limit", "Red Lim", "", Switch},
    {"Compressor", "GRLimit", "Reduction Limit Level", "Red Lvl", "dB"},

    {"Crusher", "Wet", "Mix", "", "%"},
    {"Crusher", "Bitdepth", "Bit Depth", "Bits", "bits"},
    {"Crusher", "Downsample", "Downsample", "Down", "x"},
    {"Crusher", "Frequency", "Sample Rate", "Rate", "Hz-kHz"},
    {"Crusher", "StereoBC", "Stereo", "", "", Switch},
    {"Crusher", "Aliasing", "Aliasing", "Alias", "%"},
    {"Crusher", "Jitter", "Jitter", "", "%", nullptr, Linear(0.0f, 1.0f)},
    {"Crusher", "JitterRate", "Jitter Rate", "Jit Rate", "Hz-kHz"},
    {"Crusher", "JitterMode", "Jitter Mode", "Jit Mode", "", [] { return Names{"Wander", "Stretch"}; }},
    {"Crusher", "Mode", "Mode", "", "", [] { return Names{"Ramp", "Sample & Hold"}; }},
    {"Crusher", "Scale", "Scale", "", ""},
    {"Crusher", "ConfDownSample", "Rate Setting", "Rate Set", "",
     [] { return Names{"Factor", "Frequency"}; }},
    {"Crusher", "ConfAliasing", "Aliasing On", "Alias On", "", Switch},
    {"Crusher", "ConfScale", "Scale On", "Scale On", "", Switch},
    {"Crusher", "ConfFeedbackOn", "Feedback", "Fdbk", "", Switch},
    {"Crusher", "InGainCompensated", "Input Gain", "In Gain", "dB"},

    {"Core", "Stereo", "Stereo", "", "", Switch},
    {"Core", "Mode", "Mode", "", "",
     []
     {
         // Type and slope are folded into one list: three filter types at three slopes each, then
         // two combs, eleven steps in all. The effect's outer filter, "FxFilter", shows the same
         // choice as two parameters, five types and three slopes.
         return Names{"Low-Pass 12",  "Low-Pass 24",  "Low-Pass 36",  "High-Pass 12",
                      "High-Pass 24", "High-Pass 36", "Band-Pass 12", "Band-Pass 24",
                      "Band-Pass 36", "Comb",         "Comb Forward"};
     }},
    {"Core", "Freq", "Cutoff", "Cut", "Hz-kHz"},
    {"Core", "CombFreq", "Comb Frequency", "Comb Freq", "Hz-kHz"},
    {"Core", "Q", "Resonance", "Reso", ""},
    {"Core", "Gain", "Gain", "", "dB"},
    {"Core", "FMAmount", "FM Amount", "FM", "%"},
    {"Core", "ConfBypassOnOpen", "Bypass When Open", "Byp Open", "", Switch},
    {"Core", "ConfFadeOnModeChange", "Fade On Mode Change", "Fade Mode", "", Switch},
    {"Core", "ConfGainCompensationOn", "Level Compensation", "Lvl Comp", "", Switch},
    {"Core", "BassComp", "Drive", "", "", Switch},
    {"Core", "ConfFMAudioRate", "Audio Rate FM", "AR FM", "", Switch},
    {"FxFilter", "Wet", "Mix", "", "%"},
    {"FxFilter", "Mode", "Type", "", "",
     [] { return Names{"Low-Pass", "High-Pass", "Band-Pass", "Comb", "Comb Forward"}; }},
    {"FxFilter", "Freq", "Cutoff", "Cut", "Hz-kHz"},
    {"FxFilter", "Q", "Resonance", "Reso", ""},
    {"FxFilter", "Slope", "Slope", "", "", [] { return Names{"12 dB/oct", "24 dB/oct", "36 dB/oct"}; }},
    {"FxFilter", "CombFreq", "Comb Frequency", "Comb Freq", "Hz-kHz"},

    {"Host", "PitchBend", "Pitch Bend", "Bend", "%"},
    {"Host", "CtrlModWheel", "Mod Wheel", "Mod Whl", "%"},
    {"Host", "CtrlSustainOnOff", "Sustain Pedal", "Sustain", "", Switch},
    {"Host", "CtrlAllNotesOff", "All Notes Off", "Notes Off", "", Switch},
    {"Host", "AfterTouch", "Aftertouch", "AT", "%"},
    {"MPE", "PitchRange", "Pitch Range", "Bend Rng", "st"},

    // The processor's own settings.
    {"Top", "DispersionSeed#", "Envelope Drift Seed {1}", "Env Seed{1}", ""},
    {"Top", "Frequency_Depth", "LFO Pitch Depth", "LFO Pitch", "%"},
    {"Top", "Movement_Amount_Left", "Movement Left", "Move L", "%"},
    {"Top", "Movement_Amount_Right", "Movement Right", "Move R", "%"},
    {"Top", "Movement_Amount_Filter", "Movement Filter", "Move Flt", "%"},
    {"Top", "Global_Spread_Amount_Internal", "Stereo Spread Level", "Sprd Lvl", "%"},
    {"Top", "ModDispersion", "LFO Drift", "LFO Drift", "%"},
    {"Top", "ModDispersionSeed", "LFO Drift Seed", "LFO Seed", ""},
    {"Top", "Synth_Master_Volume", "Synth Volume", "Synth Vol", "dB"},
    {"Top", "MTS_Retuning_Mode", "Retuning", "Retune", "",
     [] { return Names{"At Note Start", "Continuous"}; }},
    {"Top", "Master_Volume", "Master Volume", "Volume", "dB"},
    {"Top", "Chord", "Chord", "", "", Switch},
    {"Top", "MasterTune", "Master Tune", "Tune", "st", nullptr, Linear(-12.0f, 12.0f)},
    {"Top", "PitchBendRange", "Pitch Bend Range", "Bend Rng", "",
     [] { return Names{"1 st", "2 st", "3 st", "4 st", "5 st", "7 st", "11 st", "12 st", "24 st"}; }},
    {"Top", "UnisonNb", "Unison Voices", "Uni Voices", ""},
    {"Top", "Polyphony", "Voices", "", "",
     [] { return Names{"1", "2", "3", "4", "5", "6", "7", "8", "12", "16"}; }},
    {"Top", "Portamento", "Glide", "", "s-ms"},
    {"Top", "Portamento_Quantized", "Glide Steps", "Gld Steps", "", Switch},
    {"Top", "UnisonOn", "Unison", "", "", Switch},
    {"Top", "Aftertouch Type", "Aftertouch Mode", "AT Mode", "",
     [] { return Names{"Channel", "Polyphonic"}; }},
    {"Top", "Spread_Mode", "Spread Mode", "Sprd Mode", "", [] { return Names{"Pan", "Stereo"}; }},
    {"Top", "Spread_Global_Amount", "Stereo Spread", "St Sprd", "%"},
    {"Top", "Legato_Modulations_Mode", "Legato Modulations", "Legato Mod", "", Switch},
    {"Top", "BendOsc#Only", "Bend Osc {1} Only", "Bend Osc{1}", "", Switch},
    {"Top", "Modulation_Depth", "LFO Depth", "LFO Dep", "%"},
    {"Top", "VolumeMod", "LFO to Volume", "LFO Vol", "", Switch},
    {"Top", "SelectedFunc", "Selected Function", "Sel Func", "",
     [] { return Names{"Function 1", "Function 2", "Function 3", "Function 4"}; }},
    {"Top", "Chord_Key#", "Chord Note {1}", "Chord {1}", "", Switch},
    {"Top", "Pan_Voice#", "Voice {1} Pan", "V{1} Pan", "%"},
    {"Top", "Envelope#_Dispersion_Seed", "Env {1} Drift Seed", "Env{1} Seed", ""},
    {"Top", "EnvRetrigMode", "Envelope Retrigger", "Env Retrig", "", Switch},
    {"Top", "Condition", "Condition", "", "", [] { return Names{"Mint", "Aged", "Worn", "Custom"}; }},
    {"Top", "PitchDispersionAmount", "Pitch Drift Amount", "Pitch Drift", "%"},
    {"Top", "PWDispersionAmount", "Pulse Width Drift Amount", "PW Drift", "%"},
    {"Top", "CutoffDispersionAmount", "Cutoff Drift Amount", "Cut Drift", "%"},
    {"Top", "ResoDispersionAmount", "Resonance Drift Amount", "Res Drift", "%"},
    {"Top", "EnvDispersionAmount", "Envelope Drift Amount", "Env Drift", "%"},
    {"Top", "ModDispersionAmount", "Modulation Drift Amount", "Mod Drift", "%"},
};

// The sync list of each generator's "RateSynced", by module prefix.
Names SyncRateNames(std::string_view name, bool all)
{
    // A generic lambda, because the rate arrays may differ in length and are then different types,
    // so no single variable could hold the chosen array. Each call picks the full or the plain
    // list for its own array.
    const auto choose = [all](const auto& rates) { return all ? AllRateNames(rates) : RateNames(rates); };
    // The underscore in "LFO_" matters: the spread LFO's names start with "LFOS" in these four
    // characters, so they fall through to the general rates at the end, as the vibrato's do.
    if (name.substr(0, 4) == "Func" || name.substr(0, 4) == "LFO_")
        return choose(dsp::ModulationSyncRates);
    if (name.substr(0, 7) == "ArpSeq_")
        return choose(dsp::ArpSyncRates);
    // Searched for inside the name and not at its start, because the effect slot's number comes
    // first, as in "FX1_Phaser_LFO_RateSynced".
    if (name.find("_Phaser_LFO_") != std::string_view::npos)
        return choose(kPhaserSyncRates);
    return choose(dsp::GeneratorSyncRates);
}

// The space goes in only when both parts have text, so parameters of modules without a title, such
// as the processor's own settings, do not start with a blank.
std::string Joined(const std::string& module, const std::string& leaf)
{
    if (module.empty())
        return leaf;
    return leaf.empty() ? module : module + " " + leaf;
}

// Expects the numbers in the order of the pattern, destination first and source second. From {9,
// 1} it makes the title "Function 1 to Cutoff" and the short title "Fn1>Cutoff".
Presentation PresentModulation(const std::vector<int>& numbers, bool activated)
{
    const auto& sources = ModulationSourceNames();
    const auto& destinations = ModulationDestinationNames();
    // The engine counts routes from 1 and the lists from 0. A number of 0 becomes -1 and, cast to
    // size_t, a huge value, so the single upper bound check below rejects it as well.
    const size_t destination = static_cast<size_t>(numbers.at(0) - 1);
    const size_t source = static_cast<size_t>(numbers.at(1) - 1);
    if (destination >= destinations.size() || source >= sources.size())
        throw std::runtime_error("no modulation route " + std::to_string(numbers[0]) + "/" +
                                 std::to_string(numbers[1]));
    Presentation presentation;
    presentation.title = sources[source] + " to " + destinations[destination];
    // Parallel to ModulationSourceNames: eleven entries in the same order. A source added there
    // needs its short form here too, otherwise at() throws std::out_of_range for it.
    static const std::array<const char*, 11> kShortSources = {"Fn1",  "Fn2",  "Fn3", "Fn4", "Vel", "Key",
                                                              "Pres", "ModW", "Vib", "Env", "Brt"};
    presentation.shortTitle = std::string(kShortSources.at(source)) + ">" + destinations[destination];
    if (activated)
    {
        // Each route has two parameters, an amount and a switch, with the same source and
        // destination. The suffix is what tells their titles apart.
        presentation.title += " On";
        presentation.shortTitle += " On";
        presentation.items = Switch();
    }
    else
    {
        // 0.5 is no modulation.
        presentation.unit = "%";
        // The range is symmetric around the middle: 0.5 maps to 0, 0.75 to 0.5 and 0 to -1, the
        // full amount with its sign reversed.
        presentation.display = Linear(-1.0f, 1.0f);
    }
    return presentation;
}

} // namespace

// Takes a length in whole notes and tries the powers of two from 16 bars down to 1/128, each in
// four forms. The form factors are not powers of two apart, so a length fits one name at most and
// the order of the search does not change the result.
std::string NoteValueName(float wholeNotes)
{
    // Straight values, then triplets (two thirds), dotted ones (half as long
    // again) and triplets of triplets of a power of two of a whole note.
    for (int exponent = 4; exponent >= -7; --exponent)
    {
        const float straight = std::ldexp(1.0f, exponent);
        const std::pair<float, const char*> forms[] = {
            {1.0f, ""}, {0.6666667f, " T"}, {1.5f, " D"}, {0.44444445f, " TT"}};
        for (const auto& [factor, suffix] : forms)
        {
            // The tolerance scales with the straight value, so short notes are matched as strictly
            // as long ones. It is needed because the table rates are rounded floats: 0.083333336
            // need not equal 0.125 * 0.6666667 bit for bit, but is still "1/8 T".
            if (std::fabs(wholeNotes - straight * factor) > straight * 1e-4f)
                continue;
            std::string value;
            if (exponent >= 0)
            {
                // One whole note counts as one bar, so 4.0 is "4 Bars" and 1.0 is "1 Bar". Shorter
                // values become a fraction: exponent -3 gives "1/8".
                const int bars = 1 << exponent;
                value = std::to_string(bars) + (bars == 1 ? " Bar" : " Bars");
            }
            else
                value = "1/" + std::to_string(1 << -exponent);
            // For example 0.75 is 0.5 * 1.5 and becomes "1/2 D", and 0.33333334 is 0.5 * 0.6666667
            // and becomes "1/2 T".
            return value + suffix;
        }
    }
    // A length that fits none of the forms is given as a plain number, so 0.3 reads "0.3". "%g"
    // prints at most six significant digits, which fits the buffer for any float.
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(wholeNotes));
    return text;
}

// The index is the number after "Src" in a route's name minus one. The list is built on the first
// call and lives until the program ends, so callers may keep the reference.
const std::vector<std::string>& ModulationSourceNames()
{
    static const std::vector<std::string> names = {
        "Function 1", "Function 2", "Function 3", "Function 4", "Velocity",   "Key",
        "Pressure",   "Mod Wheel",  "Vibrato",    "Envelope",   "Brightness",
    };
    return names;
}

// The index is the number after "Dst" minus one: Dst1 is "Volume" and Dst50, the last, is "Pitch".
// The order must follow the engine, because a name moved here would label another route without
// any error.
const std::vector<std::string>& ModulationDestinationNames()
{
    // The engine's wiring of each destination.
    static const std::vector<std::string> names = {
        "Volume",
        "Tune",
        "Cross Mod",
        "Osc 1 Pitch",
        "Osc 2 Pitch",
        "Osc 2 Detune",
        "Osc 1 Pulse W",
        "Osc 2 Pulse W",
        "Cutoff",
        "Resonance",
        "Env 1 Level",
        "Osc 1 Level",
        "Osc 2 Level",
        "Noise",
        "Env 2 Level",
        "Env 2 Attack",
        "Env 2 Decay",
        "Env 2 Sustain",
        "Env 2 Release",
        "Env 1 Attack",
        "Env 1 Decay",
        "Env 1 Sustain",
        "Env 1 Release",
        "Stereo Spread",
        "Arp Rate",
        "LFO Rate",
        "LFO Pitch Depth",
        "LFO Depth",
        "Vibrato Rate",
        "Vibrato Depth",
        "Unison Detune",
        "Glide",
        "Osc Spread",
        "Filter Spread",
        "LFO Spread",
        "Function 1 Amount",
        "Function 2 Amount",
        "Function 3 Amount",
        "Function 4 Amount",
        "Function 1 Input",
        "Function 2 Input",
        "Function 3 Input",
        "Function 4 Input",
        "FX 1 Mix",
        "FX 2 Mix",
        "FX 3 Mix",
        "FX 1 Effect",
        "FX 2 Effect",
        "FX 3 Effect",
        "Pitch",
    };
    return names;
}

// Reads nothing of the parameter but its name; kind, step count and ranges are not compared with
// the chosen row. A row whose list has more or fewer names than the engine has steps is therefore
// not noticed here.
Presentation PresentParameter(const EngineParameter& parameter)
{
    const std::string& name = parameter.name;
    std::vector<int> moduleNumbers;
    size_t matched = 0;
    const Module* module = nullptr;
    for (const Module& candidate : kModules)
    {
        if (MatchPattern(candidate.pattern, name, moduleNumbers, matched))
        {
            // The first match ends the search, so "Osc1_Detune" goes to the numbered oscillator
            // and becomes "Osc 1 Fine Tune", while "Osc_Detune1" goes to the shared one and
            // becomes "Osc 1 Detune". The last row's empty pattern matches any name, so module is
            // not null after the loop as long as that row stays.
            module = &candidate;
            break;
        }
    }
    // A view into the parameter's own name, valid while the parameter exists. It is empty when the
    // prefix is the whole name.
    const std::string_view leafName = std::string_view(name).substr(matched);
    // Only the first number of the prefix is kept. For "FX#_TS#_" that is the effect slot, and the
    // number after "TS" does not reach the title.
    const int moduleNumber = moduleNumbers.empty() ? 0 : moduleNumbers.front();

    std::vector<int> numbers;
    size_t leafMatched = 0;
    // Compared as text through string_view; comparing the two char pointers directly would compare
    // addresses.
    if (std::string_view(module->key) == "Mod")
    {
        for (const bool activated : {false, true})
        {
            // A route name has to match one of the two patterns to its end. If neither fits, the
            // search goes on to the leaf table, which has no rows for the key "Mod", so the name
            // ends in the exception at the bottom.
            if (MatchPattern(activated ? "Dst#_Src#_Activated" : "Dst#_Src#_Amount", leafName, numbers,
                             leafMatched) &&
                leafMatched == leafName.size())
                return PresentModulation(numbers, activated);
        }
    }
    const Leaf* found = nullptr;
    // For many modules key and family are the same text. The second round then goes over the same
    // rows again and cannot find anything new.
    for (const char* owner : {module->key, module->family})
    {
        for (const Leaf& leaf : kLeaves)
        {
            // The null check comes first, so after a hit the remaining rows are skipped, in this
            // round and the next. This gives the key priority over the family, and the first row
            // priority within each.
            if (found == nullptr && std::string_view(leaf.module) == owner &&
                MatchPattern(leaf.pattern, leafName, numbers, leafMatched) && leafMatched == leafName.size())
                found = &leaf;
        }
    }
    if (found != nullptr)
    {
        const Leaf& leaf = *found;
        MatchPattern(leaf.pattern, leafName, numbers, leafMatched);
        Presentation presentation;
        // For "FX2_Delay_Feedback" the module gives "FX 2 Delay" and the leaf "Feedback", joined
        // to "FX 2 Delay Feedback"; the short title becomes "FX2 Dly Fdbk".
        presentation.title =
            Joined(Fill(module->title, {}, moduleNumber), Fill(leaf.title, numbers, moduleNumber));
        // Falls back to the long leaf title when the row leaves the short one empty, so a new row
        // with a long title should bring a short one along.
        presentation.shortTitle =
            Joined(Fill(module->shortTitle, {}, moduleNumber),
                   Fill(*leaf.shortTitle != 0 ? leaf.shortTitle : leaf.title, numbers, moduleNumber));
        presentation.unit = leaf.unit;
        presentation.display = leaf.display;
        // The row's own list comes first: the chorus also has a leaf "RateSynced", but its row
        // supplies the rates, so the lookup by module is not reached. For other leaves without a
        // list the items stay as the presentation was created.
        if (leaf.items != nullptr)
            presentation.items = leaf.items();
        else if (leafName == "RateSynced" || leafName == "AllRateSynced")
            presentation.items = SyncRateNames(name, leafName == "AllRateSynced");
        return presentation;
    }
    // Reached for any name without a matching row. A parameter added to the engine needs a row in
    // the leaf table, and a new prefix a row in the module table, before the contents can be
    // generated again.
    throw std::runtime_error("no presentation for the engine parameter " + name);
}

} // namespace Brenvik::ContentsGen
