/*
 * Holds the fixed vocabularies for classifying presets and the functions that search them. There
 * are two pairs of tables, one for sounds and one for effects: types with their subtypes, and
 * kinds of characteristics with their words. Callers pick the table by instrument id through
 * TaxonomyForInstrument or CharacteristicsForInstrument, then hand it to the lookup functions,
 * which work on whichever table they are given. Words are compared exactly, including case and
 * spaces, so a preset's text must be spelled as in the table.
 */
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"

#include <algorithm>

#include "basictools/KeptStatic.h"

#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib
{

// The table for instruments that are not effects. The list under a type keeps the order written
// here, which is not alphabetical throughout: "Drum Kit" follows "Kick".
const TaxonomyMap& SoundTypeSubtypes()
{
    // Initialised by the first call that gets here; the language makes other threads wait until
    // that is done. Later calls go straight to Get(), so asking for the table again does not build
    // the lists again.
    static const KeptStatic<TaxonomyMap> table(
        []
        {
            // "Custom" and "Template" are types without subtypes. Their empty lists still matter:
            // without the entries, find would no longer know the types.
            return TaxonomyMap{
                {"Bass", {"Bass Line", "Hard Bass", "Plucked Bass", "Soft Bass", "Sub Bass"}},
                {"Brass & Winds",
                 {"Brass Acoustic", "Brass Hybrid", "Brass Synth", "Winds Acoustic", "Winds Hybrid",
                  "Winds Synth"}},
                {"Custom", {}},
                {"Drums",
                 {"Clap", "Cowbell", "Cymbal", "High Hat", "Kick", "Drum Kit", "Snare", "Tom", "Percussion",
                  "Creative Drums", "Drum Loop"}},
                {"Electric Piano", {"Clavinet", "Classic EP", "Creative EP", "Digital Piano"}},
                {"Keys",
                 {"Classic Synth Keys", "Lofi Keys", "Evolving Keys", "Percussive Keys", "Plucked Keys",
                  "Bells", "Mallets"}},
                {"Lead",
                 {"Solo Lead", "Poly Lead", "Big Lead", "Hard Lead", "Soft Lead", "Percussive Lead",
                  "Plucked Lead", "Dirty Lead", "Synced Lead"}},
                {"Organ", {"Combo Organ", "Synth Organ", "Tonewheel Organ", "Pipe Organ"}},
                {"Pad",
                 {"Choir", "Atmosphere", "Classic Synth Pad", "Evolving Pad", "Bright Pad", "Strings Pad"}},
                {"Piano", {"Acoustic Grand", "Acoustic Upright", "Hybrid", "Percussive"}},
                {"Sequence", {"Arpeggio", "Rhythmic Sequence", "Noise Sequence", "Melodic Sequence"}},
                {"Sound Effects",
                 {"Ambient SFX", "Nature Sounds", "Soundtrack", "Noise", "Creative SFX", "Machines", "Hit",
                  "Sweeps", "Drone"}},
                {"Strings", {"Bowed Strings", "Plucked Strings", "String Ensemble", "Guitar"}},
                {"Template", {}},
                {"Vocal", {"Real Choir", "Synth Choir", "Vocoder"}},
            };
        });
    return table.Get();
}

// The table for effects. It shares some words with the sound table under other types: "Sub Bass"
// belongs to "Other" here and to "Bass" there, so a subtype means little without knowing which
// table it came from.
const TaxonomyMap& EffectTypeSubtypes()
{
    static const KeptStatic<TaxonomyMap> table(
        []
        {
            // A subtype may stand under more than one type: "Doubler" is in both "Delay" and
            // "Pitch", "Enhancer" in both "Other" and "Stereo". "Template" is a type of its own
            // and also a subtype of "Other". Code that goes from a subtype back to its type has to
            // allow for this.
            return TaxonomyMap{
                {"Custom", {}},
                {"Delay",
                 {"Analog Delay", "Creative Delay", "Digital Delay", "Doubler", "Looper", "M/S Delay",
                  "Modulated Delay", "Multi-tap Delay", "Ping-Pong Delay", "Slap Delay", "Tape Delay"}},
                {"Distortion",
                 {"Bass Amp", "Bitcrusher", "Cabinet & Speaker", "Feedback", "Fuzz", "Guitar Amp",
                  "Multiband Distortion", "Overdrive", "Preamp", "Saturation", "Tube Distortion",
                  "Waveshaper"}},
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
                 {"Chorus", "Flanger", "Rotator", "Panner", "Phaser", "Ring Mod", "Sequenced Modulation",
                  "Tremolo", "Vibrato", "Frequency Shifter"}},
                {"Other",
                 {"Enhancer", "Exciter", "Imaging", "Mechanical", "Phase Shifter", "Spectral FX", "Sub Bass",
                  "Surround", "Tape", "Template", "Time Stretch", "Vinyl"}},
                {"Pitch",
                 {"Arpeggiator", "Pitch Shifter", "Doubler", "Granular", "Harmonizer", "MicroShift",
                  "Pitch Correction", "Octaver", "Unison/Spread", "Vocoder", "Tape Stop"}},
                {"Reverb",
                 {"Ambience Reverb", "Chamber", "Church Reverb", "Early Reflections", "FX Reverb",
                  "Gated Reverb", "Hall", "IR Reverb", "Non Linear", "Plate", "Reverse Reverb", "Room",
                  "Spring", "Studio Reverb"}},
                {"Rhythmic", {"Gated Rhythm", "Stutter", "Beat Repeat", "Groove & Swing", "Sequenced"}},
                {"Stereo", {"Enhancer", "Modulated Stereo"}},
                {"Template", {}},
                {"Texture", {"Crackles", "Ambiance", "Slow Movement", "Reverse"}},
                {"Transition", {"Sweeps", "Risers"}},
                {"Utilities",
                 {"Audio Repair", "Dithering", "Gain", "Metering", "Noise Reduction", "Signal Generator",
                  "Tuner", "Modulator", "Phase Correction"}},
            };
        });
    return table.Get();
}

// Must follow the same split as CharacteristicsForInstrument, so that a preset's type and its
// characteristics are judged by tables of the same family.
const TaxonomyMap& TaxonomyForInstrument(int32_t instrumentId)
{
    // Just the chosen function is called, so asking for one kind of instrument does not build the
    // other's table.
    return IsEffectInstrument(instrumentId) ? EffectTypeSubtypes() : SoundTypeSubtypes();
}

// Here the keys are the kinds "Characteristics", "Styles" and "Genres", and the lists are the
// words allowed under each. The shape is that of the subtype tables, so the same lookup functions
// serve both.
const TaxonomyMap& InstrumentCharacteristics()
{
    static const KeptStatic<TaxonomyMap> table(
        []
        {
            // No kind or word here contains ";", "," or "|", the separators of the flattened
            // characteristics in PresetMetadataKeys.h. Keep it so when adding words, as one with a
            // separator in it could not be told from two entries there.
            return TaxonomyMap{
                {"Characteristics",
                 {"Acoustic",    "Additive",    " Ad Libs", "Amp",       "Analog",       "Arpeggiated",
                  "Chord",       "Delay",       "Digital",  "Distorted", "Dry",          "Ensemble",
                  "Evolving",    "Filtered",    "FM",       "Gated",     "Glide",        "Glitch",
                  "Granular",    "Hoover",      "Hybrid",   "Layered",   "Leslie",       "Long",
                  "Multi/Split", "Natural",     "Noise",    "Phrases",   "Processed",    "Random",
                  "Reese",       "Reverb",      "Reversed", "Rise",      "Sample-based", "Sequence/Loop",
                  "Short",       "Slow Attack", "Solo",     "Stab",      "Synced",       "Synth",
                  "Transient",   "Tribute",     "Vibrato",  "Wah"}},
                {"Styles", {"Acid",    "Airy",       "Atmospheric", "Bizarre", "Bright", "Classic", "Clean",
                            "Complex", "Dark",       "Deep",        "Dirty",   "Funky",  "Hard",    "Harsh",
                            "Huge",    "Mellow",     "Melodic",     "Punchy",  "Sad",    "Sharp",   "Simple",
                            "Soft",    "Soundscape", "Thin",        "Warm"}},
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
        });
    return table.Get();
}

// Has the same three kinds as InstrumentCharacteristics but its own words and spellings: "Dub /
// Reggae" here is "Dub/Reggae" there, and "Reverse" here is "Reversed" there. As words are
// compared exactly, checking a preset against the wrong vocabulary makes such words unknown.
const TaxonomyMap& EffectCharacteristics()
{
    static const KeptStatic<TaxonomyMap> table(
        []
        {
            // The separator rule of the instrument vocabulary holds for these words too; a slash
            // or an ampersand is harmless to the flattened form.
            return TaxonomyMap{
                {"Characteristics", {"Acoustic",      "Bass",         "Digital",
                                     "Distorted",     "Drums",        "Envelope Follower",
                                     "Evolving",      "Feedback",     "Filtered",
                                     "Gated",         "Guitar",       "Keys",
                                     "LFO",           "Long Release", "Mechanical",
                                     "Mono",          "Noise",        "Orchestral",
                                     "Parallel",      "Piano",        "Plucks",
                                     "Random",        "Resonant",     "Reverse",
                                     "Rhythmic",      "Rotating",     "Sequenced",
                                     "Short Tail",    "Side Chain",   "Solid State",
                                     "Sound Effects", "Synth",        "Tempo-Synced",
                                     "Threshold",     "Transformer",  "Transient",
                                     "Triggered",     "Tube",         "Vocals"}},
                {"Styles",
                 {"Airy",   "Atmospheric", "Bizarre",  "Bright",    "Chaotic",  "Dark",    "Dusty",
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
        });
    return table.Get();
}

// Gives the vocabulary that IsVocabularyWord and RemoveUnknownCharacteristics expect as their
// argument.
const TaxonomyMap& CharacteristicsForInstrument(int32_t instrumentId)
{
    return IsEffectInstrument(instrumentId) ? EffectCharacteristics() : InstrumentCharacteristics();
}

// Returns a reference into the given taxonomy, so it is valid only as long as that map lives and
// keeps the entry. An unknown key gives an empty list, which looks the same as a known type
// without subtypes, such as "Custom"; a caller that must tell them apart has to search the map
// itself.
const std::vector<std::string>& TaxonomyEntries(const TaxonomyMap& taxonomy, const std::string& key)
{
    // Static so that the reference returned for an unknown key stays valid after the call.
    static const std::vector<std::string> none;
    const auto it = taxonomy.find(key);
    // Both branches are const vectors of the same type, so the result refers to one of them. With
    // differing types the expression could make a temporary copy, and the reference would dangle.
    return it == taxonomy.end() ? none : it->second;
}

// Searches type by type and returns a pointer to the key inside the map, or null when no list
// holds the subtype. The taxonomy must therefore outlive the pointer. For a subtype listed twice,
// such as "Doubler" among the effects, the answer is the type that the map's iteration reaches
// first.
const std::string* TypeOfSubtype(const TaxonomyMap& taxonomy, const std::string& subtype)
{
    // Binding by reference is needed: with a copy, &type would point at a loop variable that is
    // gone after the return.
    for (const auto& [type, subtypes] : taxonomy)
    {
        if (std::find(subtypes.begin(), subtypes.end(), subtype) != subtypes.end())
            return &type;
    }
    return nullptr;
}

// Walks the fixed display order rather than the input, so the result has that order whatever order
// the types came in. A type that TypeDisplayOrder does not list is dropped, and a repeated input
// type adds nothing, as the input is only asked whether it holds the type.
std::vector<std::string> OrderTypesForDisplay(const std::vector<std::string>& types)
{
    std::vector<std::string> ordered;
    for (std::string_view type : TypeDisplayOrder)
    {
        // emplace_back builds the std::string from the view; push_back would not compile, since
        // that conversion is explicit.
        if (std::find(types.begin(), types.end(), type) != types.end())
            ordered.emplace_back(type);
    }
    return ordered;
}

// With the instrument vocabulary, "Warm" under "Styles" is a word, while "warm" is not, nor is
// "Warm" under "Genres".
bool IsVocabularyWord(const TaxonomyMap& vocabulary, const std::string& kind, const std::string& word)
{
    // For an unknown kind this is the shared empty list, so the search below finds nothing and the
    // answer is false without a separate check.
    const std::vector<std::string>& words = TaxonomyEntries(vocabulary, kind);
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Edits the map in place and reports whether a word was taken out, so a caller can tell whether
// the data changed. The remaining words keep their order. A kind that loses all its words stays in
// the map with an empty list, and that still counts as a removal.
bool RemoveUnknownCharacteristics(std::map<std::string, std::vector<std::string>>& characteristics,
                                  const TaxonomyMap& vocabulary)
{
    bool removed = false;
    for (auto& [kind, words] : characteristics)
    {
        const auto known = vocabulary.find(kind);
        // A kind missing from the vocabulary is passed over with its words untouched, and does not
        // count as a removal.
        if (known == vocabulary.end())
            continue;
        const auto unknown = [&known](const std::string& word)
        { return std::find(known->second.begin(), known->second.end(), word) == known->second.end(); };
        // Moves the known words to the front and returns where they end; the vector keeps its size
        // until the erase. With "Styles" holding "Warm", "Foo", "Deep", the instrument vocabulary
        // leaves "Warm", "Deep" in front and end at index 2.
        const auto end = std::remove_if(words.begin(), words.end(), unknown);
        // Has to be tested before the erase, which makes end invalid and the list short. Once
        // true, the flag stays true for the kinds that follow.
        removed = removed || end != words.end();
        // Stands apart from the flag so that it runs for every kind found in the vocabulary; with
        // nothing to remove the range is empty and the call does nothing.
        words.erase(end, words.end());
    }
    return removed;
}

} // namespace Brenvik::JuceBrenvikLib
