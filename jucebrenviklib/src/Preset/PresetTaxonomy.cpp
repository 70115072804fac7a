/*
 * Holds the fixed word tables for preset metadata and picks one by instrument id or legacy type.
 * IsEffectInstrument decides between the sound and effect versions of types and characteristics,
 * while variation names have a table keyed by id. The legacy tables differ in the type name they
 * expect: subtypes derived from words are found under the old name, subtype renames under the
 * current one. The tables behind the returned references and pointers are function-local statics,
 * so callers share them and need not copy or free anything.
 */
#include "jucebrenviklib/src/Preset/PresetTaxonomy.h"

#include <algorithm>
#include <array>

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Instruments of the effect category.
constexpr std::array<int32_t, 37> kEffectInstruments = {20, 24, 29, 30, 31, 32, 33, 40, 41, 42,  43, 44, 45,
                                                        46, 47, 49, 54, 55, 56, 61, 62, 63, 64,  74, 76, 79,
                                                        80, 81, 83, 85, 89, 90, 93, 95, 99, 100, 104};

} // namespace

// Searches the array from the front, so its order does not matter, and an unlisted id, negative
// ones included, gives false. The length 37 is written out: an extra id without raising it fails
// to compile, while raising it without adding an id would fill the gap with 0 and turn the
// undefined instrument into an effect.
bool IsEffectInstrument(int32_t instrumentId)
{
    return std::find(kEffectInstruments.begin(), kEffectInstruments.end(), instrumentId) !=
           kEffectInstruments.end();
}

// The choice rests on IsEffectInstrument alone: 20 gets the effect map, while 51 and unknown ids
// such as -1 get the sound map.
const TaxonomyMap& TaxonomyForInstrument(int32_t instrumentId)
{
    // As a std::map this iterates its types in byte order, whatever their order here, while each
    // subtype list keeps the order written. Custom and Template have no subtypes, so an empty list
    // is a valid entry and not the same as an unknown type.
    static const TaxonomyMap sound = {
        {"Bass", {"Bass Line", "Hard Bass", "Plucked Bass", "Soft Bass", "Sub Bass"}},
        {"Brass & Winds",
         {"Brass Acoustic", "Brass Hybrid", "Brass Synth", "Winds Acoustic", "Winds Hybrid", "Winds Synth"}},
        {"Custom", {}},
        {"Drums",
         {"Clap", "Cowbell", "Cymbal", "High Hat", "Kick", "Drum Kit", "Snare", "Tom", "Percussion",
          "Creative Drums", "Drum Loop"}},
        {"Electric Piano", {"Clavinet", "Classic EP", "Creative EP", "Digital Piano"}},
        {"Keys",
         {"Classic Synth Keys", "Lofi Keys", "Evolving Keys", "Percussive Keys", "Plucked Keys", "Bells",
          "Mallets"}},
        {"Lead",
         {"Solo Lead", "Poly Lead", "Big Lead", "Hard Lead", "Soft Lead", "Percussive Lead", "Plucked Lead",
          "Dirty Lead", "Synced Lead"}},
        {"Organ", {"Combo Organ", "Synth Organ", "Tonewheel Organ", "Pipe Organ"}},
        {"Pad", {"Choir", "Atmosphere", "Classic Synth Pad", "Evolving Pad", "Bright Pad", "Strings Pad"}},
        {"Piano", {"Acoustic Grand", "Acoustic Upright", "Hybrid", "Percussive"}},
        {"Sequence", {"Arpeggio", "Rhythmic Sequence", "Noise Sequence", "Melodic Sequence"}},
        {"Sound Effects",
         {"Ambient SFX", "Nature Sounds", "Soundtrack", "Noise", "Creative SFX", "Machines", "Hit", "Sweeps",
          "Drone"}},
        {"Strings", {"Bowed Strings", "Plucked Strings", "String Ensemble", "Guitar"}},
        {"Template", {}},
        {"Vocal", {"Real Choir", "Synth Choir", "Vocoder"}},
    };
    // Subtype names are not unique: Doubler stands under both Delay and Pitch, Enhancer under both
    // Other and Stereo, so a subtype needs its type to be identified. Byte order puts capitals
    // before small letters, so FX Chain iterates before Filter.
    static const TaxonomyMap effect = {
        {"Custom", {}},
        {"Delay",
         {"Analog Delay", "Creative Delay", "Digital Delay", "Doubler", "Looper", "M/S Delay",
          "Modulated Delay", "Multi-tap Delay", "Ping-Pong Delay", "Slap Delay", "Tape Delay"}},
        {"Distortion",
         {"Bass Amp", "Bitcrusher", "Cabinet & Speaker", "Feedback", "Fuzz", "Guitar Amp",
          "Multiband Distortion", "Overdrive", "Preamp", "Saturation", "Tube Distortion", "Waveshaper"}},
        {"Dynamics",
         {"Clipper", "Compressor", "De-Esser", "Ducker", "Expander", "Gate", "Glue Comp", "Limiter",
          "Multiband Comp", "Levelling", "Transient Shaper", "Wobble"}},
        {"EQ",
         {"Classic EQ", "Dynamic EQ", "Graphical EQ", "Loudness Curve", "M/S EQ", "Resonant EQ",
          "Telephone FX", "Tilt", "Vocal Presence"}},
        {"Experimental", {"Glitches", "Sci-Fi"}},
        {"FX Chain", {"Bus Processing", "Channel Strip", "Mastering", "Mixing", "Multi FX"}},
        {"Filter",
         {"Bandpass", "Comb Filter", "Envelope Filter", "Formant", "High pass", "Low pass",
          "Modulated Filter", "Multimode Filter", "Notch Filter", "Sequenced Filter", "Static Filter",
          "Wah FX"}},
        {"Modulation",
         {"Chorus", "Flanger", "Rotator", "Panner", "Phaser", "Ring Mod", "Sequenced Modulation", "Tremolo",
          "Vibrato", "Frequency Shifter"}},
        {"Other",
         {"Enhancer", "Exciter", "Imaging", "Mechanical", "Phase Shifter", "Spectral FX", "Sub Bass",
          "Surround", "Tape", "Template", "Time Stretch", "Vinyl"}},
        {"Pitch",
         {"Arpeggiator", "Pitch Shifter", "Doubler", "Granular", "Harmonizer", "MicroShift",
          "Pitch Correction", "Octaver", "Unison/Spread", "Vocoder", "Tape Stop"}},
        {"Reverb",
         {"Ambience Reverb", "Chamber", "Church Reverb", "Early Reflections", "FX Reverb", "Gated Reverb",
          "Hall", "IR Reverb", "Non Linear", "Plate", "Reverse Reverb", "Room", "Spring", "Studio Reverb"}},
        {"Rhythmic", {"Gated Rhythm", "Stutter", "Beat Repeat", "Groove & Swing", "Sequenced"}},
        {"Stereo", {"Enhancer", "Modulated Stereo"}},
        {"Template", {}},
        {"Texture", {"Crackles", "Ambiance", "Slow Movement", "Reverse"}},
        {"Transition", {"Sweeps", "Risers"}},
        {"Utilities",
         {"Audio Repair", "Dithering", "Gain", "Metering", "Noise Reduction", "Signal Generator", "Tuner",
          "Modulator", "Phase Correction"}},
    };
    // Both maps are built when control first passes them, whichever one is returned; later calls
    // cost just the id search.
    return IsEffectInstrument(instrumentId) ? effect : sound;
}

// Both maps have the same three groups as keys, so a group can be looked up by name without
// knowing the kind of instrument. They iterate as Characteristics, Genres, Styles, not in the
// order written.
const TaxonomyMap& CharacteristicsForInstrument(int32_t instrumentId)
{
    // Spelling differs between the two maps: "Dub/Reggae" and "Hip Hop/Trap" have no spaces here
    // but do in the effect map, so a word taken from one may not be found in the other.
    // LegacyCharacteristicRenames yields the "Hip Hop/Trap" used here.
    static const TaxonomyMap instrument = {
        {"Characteristics",
         {"Acoustic",    "Additive",    " Ad Libs", "Amp",       "Analog",       "Arpeggiated",
          "Chord",       "Delay",       "Digital",  "Distorted", "Dry",          "Ensemble",
          "Evolving",    "Filtered",    "FM",       "Gated",     "Glide",        "Glitch",
          "Granular",    "Hoover",      "Hybrid",   "Layered",   "Leslie",       "Long",
          "Multi/Split", "Natural",     "Noise",    "Phrases",   "Processed",    "Random",
          "Reese",       "Reverb",      "Reversed", "Rise",      "Sample-based", "Sequence/Loop",
          "Short",       "Slow Attack", "Solo",     "Stab",      "Synced",       "Synth",
          "Transient",   "Tribute",     "Vibrato",  "Wah"}},
        {"Styles",
         {"Acid", "Airy",  "Atmospheric", "Bizarre", "Bright",     "Classic", "Clean",  "Complex", "Dark",
          "Deep", "Dirty", "Funky",       "Hard",    "Harsh",      "Huge",    "Mellow", "Melodic", "Punchy",
          "Sad",  "Sharp", "Simple",      "Soft",    "Soundscape", "Thin",    "Warm"}},
        {"Genres", {"60s",
                    "70s",
                    "80s",
                    "90s",
                    "Ambient",
                    "Bass Music",
                    "Berlin",
                    "Breakbeat",
                    "Chiptune",
                    "Cinematic",
                    "Classical",
                    "Disco",
                    "Detroit",
                    "Downtempo",
                    "Drum & Bass",
                    "Dub/Reggae",
                    "Dubstep",
                    "Electro",
                    "Experimental",
                    "Footwork",
                    "Funk",
                    "Fusion",
                    "Future Bass",
                    "Game Audio",
                    "Grime",
                    "Hard Techno",
                    "Heavy Metal",
                    "Hip Hop/Trap",
                    "House",
                    "IDM",
                    "Industrial",
                    "Indie Dance",
                    "Jazz/Blues",
                    "Jungle",
                    "Latin",
                    "Lofi",
                    "Minimal",
                    "Modern",
                    "Pop",
                    "Psytrance",
                    "Reggaeton",
                    "Rock",
                    "Soundtrack",
                    "Soul/R&B",
                    "Synthwave",
                    "Techno",
                    "Trance",
                    "Trip Hop",
                    "Tropical House",
                    "UK Garage",
                    "World"}},
    };
    // Neither map contains the other: Neo-Classical is a genre only here, Latin only in the
    // instrument map. A genre meant for both kinds has to be added to both.
    static const TaxonomyMap effect = {
        {"Characteristics",
         {"Acoustic",      "Bass",         "Digital",      "Distorted",  "Drums",       "Envelope Follower",
          "Evolving",      "Feedback",     "Filtered",     "Gated",      "Guitar",      "Keys",
          "LFO",           "Long Release", "Mechanical",   "Mono",       "Noise",       "Orchestral",
          "Parallel",      "Piano",        "Plucks",       "Random",     "Resonant",    "Reverse",
          "Rhythmic",      "Rotating",     "Sequenced",    "Short Tail", "Side Chain",  "Solid State",
          "Sound Effects", "Synth",        "Tempo-Synced", "Threshold",  "Transformer", "Transient",
          "Triggered",     "Tube",         "Vocals"}},
        {"Styles", {"Airy",   "Atmospheric", "Bizarre",  "Bright",    "Chaotic",  "Dark",    "Dusty",
                    "Fast",   "Glitchy",     "Harsh",    "Hissy",     "Hypnotic", "Loud",    "Lush",
                    "Mellow", "Metallic",    "Piercing", "Pulsating", "Sci-Fi",   "Shimmer", "Slammed",
                    "Slow",   "Subtle",      "Thick",    "Thin",      "Warm",     "Wide"}},
        {"Genres", {"60s",
                    "70s",
                    "80s",
                    "90s",
                    "Ambient",
                    "Bass Music",
                    "Berlin",
                    "Breakbeat",
                    "Chiptune",
                    "Cinematic",
                    "Classical",
                    "Detroit",
                    "Disco",
                    "Downtempo",
                    "Drum & Bass",
                    "Dub / Reggae",
                    "Dubstep",
                    "Electro",
                    "Experimental",
                    "Footwork",
                    "Funk",
                    "Fusion",
                    "Future Bass",
                    "Game Audio",
                    "Grime",
                    "Hard Techno",
                    "Heavy Metal",
                    "Hip Hop / Trap",
                    "House",
                    "IDM",
                    "Indie Dance",
                    "Industrial",
                    "Jazz / Blues",
                    "Jungle",
                    "Lofi",
                    "Minimal",
                    "Modern",
                    "Neo-Classical",
                    "Pop",
                    "Psytrance",
                    "Reggaeton",
                    "Rock",
                    "Soul / R&B",
                    "Soundtrack",
                    "Synthwave",
                    "Techno",
                    "Trance",
                    "Trip Hop",
                    "Tropical House",
                    "UK Garage",
                    "World"}},
    };
    return IsEffectInstrument(instrumentId) ? effect : instrument;
}

// An id without an entry gives null, not an empty list, so the pointer must be tested before names
// are counted. Being an effect does not settle it: 24 is an effect and gives null, while 0 is not
// and gives one name.
const std::vector<std::string>* InstrumentVariationNames(int32_t instrumentId)
{
    // The lambda runs once, while the static is initialised, and lets loops fill a map that is
    // const afterwards. That initialisation is thread-safe: concurrent first calls wait for the
    // finished table.
    static const std::map<int32_t, std::vector<std::string>> variations = []
    {
        std::map<int32_t, std::vector<std::string>> table;
        table[0] = {"Undefined"};
        // Three equal names: only the position tells these variations apart, so a search by name
        // would stop at the first.
        table[26] = {"Ormund", "Ormund", "Ormund"};
        // Assigning to table[id] replaces an earlier entry, so an id belongs in just one of these
        // loops. A name has no fixed position: Mono is at index 1 for id 20 but at index 2 for id
        // 79.
        for (int32_t id : {20, 29, 30, 33, 40, 41, 42, 44, 45, 46, 54, 55, 56, 61, 63, 64})
            table[id] = {"Stereo", "Mono"};
        for (int32_t id : {79, 90, 99})
            table[id] = {"Stereo", "MonoToStereo", "Mono"};
        for (int32_t id : {95, 100, 104})
            table[id] = {"Stereo", "MonoToStereo"};
        return table;
    }();
    // The address handed out stays valid because the map is not changed after it is built.
    const auto it = variations.find(instrumentId);
    return it == variations.end() ? nullptr : &it->second;
}

// Expects the type name as it was before LegacyTypeRenames: "SFX" finds a table, but its
// replacement "Sound Effects" gives null. The type decides what a word means: Short leads to
// Plucked Bass, Plucked Lead or Plucked Strings. Names must match exactly, including case.
const WordMap* LegacySubtypesForType(const std::string& legacyType)
{
    static const WordMap bass = {
        {"Aggressive", "Hard Bass"}, {"Dark", "Sub Bass"},  {"Digital", "Digital Bass"},
        {"Hard", "Hard Bass"},       {"Quiet", "Sub Bass"}, {"Short", "Plucked Bass"},
    };
    // Words of one preset can disagree: Hard gives Hard Lead, Quiet gives Soft Lead. The table
    // sets no priority, so that is left to the code doing the lookups.
    static const WordMap lead = {
        {"Aggressive", "Hard Lead"}, {"Ambient", "Soft Lead"},  {"Dark", "Soft Lead"},
        {"Ensemble", "Poly Lead"},   {"Funky", "Solo Lead"},    {"Hard", "Hard Lead"},
        {"Quiet", "Soft Lead"},      {"Short", "Plucked Lead"}, {"Simple", "Solo Lead"},
        {"Soft", "Soft Lead"},
    };
    static const WordMap pad = {
        {"Acid", "Bright Pad"},      {"Aggressive", "Bright Pad"},   {"Ambient", "Ambient Pad"},
        {"Bizarre", "Evolving Pad"}, {"Bright", "Bright Pad"},       {"Complex", "Evolving Pad"},
        {"Dark", "Ambient Pad"},     {"Digital", "Bright Pad"},      {"Hard", "Bright Pad"},
        {"Long", "Ambient Pad"},     {"Quiet", "Ambient Pad"},       {"Simple", "Ambient Pad"},
        {"Soft", "Ambient Pad"},     {"Soundtrack", "Evolving Pad"},
    };
    static const WordMap sfx = {
        {"Ambient", "Ambient SFX"},
        {"Noise", "Noise"},
        {"Soundtrack", "Soundtrack"},
    };
    static const WordMap strings = {
        {"Ensemble", "String Ensemble"},
        {"Long", "Bowed Strings"},
        {"Short", "Plucked Strings"},
    };
    if (legacyType == "Bass")
        return &bass;
    if (legacyType == "Lead")
        return &lead;
    if (legacyType == "Pad")
        return &pad;
    if (legacyType == "SFX")
        return &sfx;
    if (legacyType == "Strings")
        return &strings;
    // Null also covers old types that have a rename: "Synth Lead" has no table here, although its
    // new name "Lead" does.
    return nullptr;
}

// No replacement is itself a key, so one lookup is enough and a second changes nothing. Old types
// can merge, as Percussion and Percussive both become Drums, so the rename cannot be reversed.
const WordMap& LegacyTypeRenames()
{
    static const WordMap renames = {
        {"Brass", "Brass & Winds"}, {"Guitar", "Keys"},       {"Percussion", "Drums"},
        {"Percussive", "Drums"},    {"SFX", "Sound Effects"}, {"Synth Lead", "Lead"},
    };
    return renames;
}

// The outer key is the current type name, so the type has to be renamed first. Type Brass with
// subtype Synth Brass becomes Brass & Winds through LegacyTypeRenames, and under that key Synth
// Brass becomes Brass Synth; a search under Brass finds nothing.
const std::map<std::string, WordMap>& LegacySubtypeRenames()
{
    static const std::map<std::string, WordMap> renames = {
        {"Brass & Winds",
         {
             {"Creative Brass", "Brass Hybrid"},
             {"Orchestral Brass", "Brass Acoustic"},
             {"Synth Brass", "Brass Synth"},
             {"Wind Ensemble", "Winds Hybrid"},
             {"Woodwind", "Winds Acoustic"},
         }},
        {"Piano",
         {
             {"Cinematic Piano", "Hybrid"},
             {"Creative Piano", "Hybrid"},
             {"Grand Piano", "Acoustic Grand"},
             {"Upright Piano", "Acoustic Upright"},
         }},
    };
    return renames;
}

// Applies whatever the preset's type is. A replacement may already be among the preset's words:
// one with both Overdrive and Distorted ends up with Distorted twice unless the caller checks for
// it. A word without an entry has no rename, which is different from an entry whose replacement is
// empty.
const WordMap& LegacyCharacteristicRenames()
{
    static const WordMap renames = {
        {"Aggressive", ""},
        {"Arpeggio", ""},
        {"Hip Hop / Trap", "Hip Hop/Trap"},
        {"Initial", ""},
        {"Kick", ""},
        {"Long", ""},
        {"Overdrive", "Distorted"},
        {"Phase", ""},
        {"Pop/Rock", "Pop"},
        {"Quiet", ""},
        {"Sequence", "Sequence/Loop"},
        {"Soundscapes", "Soundscape"},
        {"Synth Choir", ""},
        {"Woodwind", ""},
    };
    return renames;
}

} // namespace Brenvik::JuceBrenvikLib
