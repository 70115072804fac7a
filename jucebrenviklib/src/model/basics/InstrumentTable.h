/*
 * Holds the product range as a compile-time table in which the position of a row is its id,
 * together with the checks that need nothing but an id. The name functions read the rows and ask
 * IsVersionlessInstrument whether a version may be shown, while the effect checks compare a row's
 * category with kEffectsCategory. Ids are also written out as numbers in the short names, the
 * succession map and the versionless switch, so inserting or reordering rows would silently point
 * those at other products. New rows belong at the end, with kInstrumentCount raised to match.
 */
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

// One product of the maker's range; the row index is its InstrumentId.
struct InstrumentEntry
{
    // The product's name without suffix or version, as GetInstrumentBaseName returns it. It is not
    // unique: rows 16, 28 and 73 are all "Ambrel Piano" and differ in version. The text views here
    // refer to string literals, which live as long as the program, so copying an entry is cheap
    // and leaves nothing dangling.
    std::string_view name;
    // The major version, shown only from 2 upwards and only when the row is not versionless. Row
    // 16 with version 1 is therefore "Ambrel Piano V", and row 28 with version 2 is "Ambrel Piano
    // V2". The empty row 0 and row 10 have 0, which is hidden in the same way as 1.
    int32_t version = 0;
    // Lower-case, no spaces; names the product's folder of samples.
    std::string_view productId;
    // A key of InstrumentCategoryNames, 0 to 10. The value 9 does more than label the row: it
    // makes the product an effect for IsEffectInstrument and GetInstrumentIndexesOfKind.
    int32_t category = 0;
    // " V", a single blank, or empty; shown right after the name.
    std::string_view suffix;
    // Lower-case and hyphenated; names the product's folder in pack exports.
    std::string_view slug;
};

// Counts the empty row 0 as well, so the products have the ids 1 to 104 and every range check uses
// id < kInstrumentCount. The array takes its size from here: with more rows than this it does not
// compile, but with fewer the remainder is silently filled with empty entries. Those would have no
// name and category 0, so raise the number and add the row together.
inline constexpr int32_t kInstrumentCount = 105;
// Has to agree with the 9 written in the effect rows and with the "Effects" entry of
// InstrumentCategoryNames. Changing it alone would make another category count as effects, or none
// at all.
inline constexpr int32_t kEffectsCategory = 9;

// Constant data, so that readers in any unit's start-up code find it built.
// A product with several major versions has a row per version; the versioned
// display names stay unique, as GetInstrumentIdFromName relies on.
inline constexpr std::array<InstrumentEntry, kInstrumentCount> kInstrumentTable = {
    InstrumentEntry{},
    InstrumentEntry{"Halvec", 4, "halvec", 8, " ", "halvec"},                                 // 1
    InstrumentEntry{"Corrada", 3, "corrada", 1, " V", "corrada-v"},                           // 2
    InstrumentEntry{"Spirel", 3, "spirel", 1, " V", "spirel-v"},                              // 3
    InstrumentEntry{"Vasko", 3, "vasko", 1, " V", "vasko-v"},                                 // 4
    InstrumentEntry{"Tenmoor", 3, "tenmoor", 1, " V", "tenmoor-v"},                           // 5
    InstrumentEntry{"Sarvel", 3, "sarvel", 1, " V", "sarvel-v"},                              // 6
    InstrumentEntry{"Odrun", 3, "odrun", 1, " V", "odrun-v"},                                 // 7
    InstrumentEntry{"Trelm", 2, "trelm", 1, " V", "trelm-v"},                                 // 8
    InstrumentEntry{"Pellan Keys", 2, "pellankeys", 3, " V", "pellan-keys-v"},                // 9
    InstrumentEntry{"Hush", 0, "hush", 0, " V", "hush-v"},                                    // 10
    InstrumentEntry{"Corvane Organ", 2, "corvaneorgan", 4, " V", "corvane-organ-v"},          // 11
    InstrumentEntry{"Silvarre Strings", 2, "silvarrestrings", 6, " V", "silvarre-strings-v"}, // 12
    InstrumentEntry{"Quillet", 2, "quillet", 1, " V", "quillet-v"},                           // 13
    InstrumentEntry{"Gorsel", 1, "gorsel", 4, " V", "gorsel-v"},                              // 14
    InstrumentEntry{"Nirra", 2, "nirra", 2, " V", "nirra-v"},                                 // 15
    InstrumentEntry{"Ambrel Piano", 1, "ambrelpiano", 3, " V", "ambrel-piano-v"},             // 16
    InstrumentEntry{"Tine Electric", 1, "tineelectric", 3, " V", "tine-electric-v"},          // 17
    InstrumentEntry{"Fennick Organ", 1, "fennickorgan", 4, " V", "fennick-organ-v"},          // 18
    InstrumentEntry{"Dummy Vst3", 1, "dummyvst3", 2, "", ""},                                 // 19
    InstrumentEntry{"Dummy FX", 1, "dummyfx", 9, "", ""},                                     // 20
    InstrumentEntry{"Upright Sketch", 1, "uprightsketch", 3, "", ""},                         // 21
    InstrumentEntry{"Olvane", 6, "olvane", 2, "", "olvane"},                                  // 22
    InstrumentEntry{"Clavora", 1, "clavora", 3, " V", "clavora-v"},                           // 23
    InstrumentEntry{"Plexa Delay", 1, "plexadelay", 9, "", "plexa-delay"},                    // 24
    InstrumentEntry{"Wavelorn", 1, "wavelorn", 2, " V", "wavelorn-v"},                        // 25
    InstrumentEntry{"Ormund", 1, "ormund", 7, " V", "ormund-v"},                              // 26
    InstrumentEntry{"Bristan", 1, "bristan", 1, " V", "bristan-v"},                           // 27
    InstrumentEntry{"Ambrel Piano", 2, "ambrelpiano", 3, " V", "ambrel-piano-v2"},            // 28
    InstrumentEntry{"Brume Chorus", 1, "brumechorus", 9, "", "brume-chorus"},                 // 29
    InstrumentEntry{"Ostra Phaser", 1, "ostraphaser", 9, "", "ostra-phaser"},                 // 30
    InstrumentEntry{"Kilter Comp", 1, "kiltercomp", 9, "", "kilter-comp"},                    // 31
    InstrumentEntry{"Vantle Reverb", 1, "vantlereverb", 9, "", "vantle-reverb"},              // 32
    InstrumentEntry{"Ferro Flanger", 1, "ferroflanger", 9, "", "ferro-flanger"},              // 33
    InstrumentEntry{"Test Bench", 1, "testbench", 0, "", ""},                                 // 34
    InstrumentEntry{"Sampra", 1, "sampra", 7, " V", "sampra-v"},                              // 35
    InstrumentEntry{"Glassvane", 1, "glassvane", 2, " V", "glassvane-v"},                     // 36
    InstrumentEntry{"Orbitone", 1, "orbitone", 2, " V", "orbitone-v"},                        // 37
    InstrumentEntry{"Fennick Organ", 2, "fennickorgan", 4, " V", "fennick-organ-v2"},         // 38
    InstrumentEntry{"Launcher", 1, "launcher", 0, "", "launcher"},                            // 39
    InstrumentEntry{"Drossel Drive", 1, "drosseldrive", 9, "", "drossel-drive"},              // 40
    InstrumentEntry{"Lumen Filter", 1, "lumenfilter", 9, "", "lumen-filter"},                 // 41
    InstrumentEntry{"Tarrow Tape", 1, "tarrowtape", 9, "", "tarrow-tape"},                    // 42
    InstrumentEntry{"Grist Crusher", 1, "gristcrusher", 9, "", "grist-crusher"},              // 43
    InstrumentEntry{"Sorrel Ensemble", 1, "sorrelensemble", 9, "", "sorrel-ensemble"},        // 44
    InstrumentEntry{"Pell Plate", 1, "pellplate", 9, "", "pell-plate"},                       // 45
    InstrumentEntry{"Wend Echo", 1, "wendecho", 9, "", "wend-echo"},                          // 46
    InstrumentEntry{"Carrick Limiter", 1, "carricklimiter", 9, "", "carrick-limiter"},        // 47
    InstrumentEntry{"Kestrom Connect", 3, "kestromconnect", 10, "", "kestrom-connect"},       // 48
    InstrumentEntry{"Halden EQ", 1, "haldeneq", 9, "", "halden-eq"},                          // 49
    InstrumentEntry{"Duplet", 1, "duplet", 0, "", "duplet"},                                  // 50
    InstrumentEntry{"Morv", 1, "morv", 1, " V", "morv-v"},                                    // 51
    InstrumentEntry{"Vocalith", 1, "vocalith", 5, " V", "vocalith-v"},                        // 52
    InstrumentEntry{"Grainery", 1, "grainery", 7, " V", "grainery-v"},                        // 53
    InstrumentEntry{"Mirel Shimmer", 1, "mirelshimmer", 9, "", "mirel-shimmer"},              // 54
    InstrumentEntry{"Quarry Gate", 1, "quarrygate", 9, "", "quarry-gate"},                    // 55
    InstrumentEntry{"Swell Tremolo", 1, "swelltremolo", 9, "", "swell-tremolo"},              // 56
    InstrumentEntry{"Harrow", 1, "harrow", 1, " V", "harrow-v"},                              // 57
    InstrumentEntry{"Odrun", 4, "odrun", 1, " V", "odrun-v4"},                                // 58
    InstrumentEntry{"Tine Electric", 2, "tineelectric", 3, " V", "tine-electric-v2"},         // 59
    InstrumentEntry{"Halvec", 5, "halvec", 8, " V", "halvec-v"},                              // 60
    InstrumentEntry{"Nettle Rotary", 1, "nettlerotary", 9, "", "nettle-rotary"},              // 61
    InstrumentEntry{"Lark Transient", 1, "larktransient", 9, "", "lark-transient"},           // 62
    InstrumentEntry{"Fenwick Wah", 1, "fenwickwah", 9, "", "fenwick-wah"},                    // 63
    InstrumentEntry{"Ashby Widener", 1, "ashbywidener", 9, "", "ashby-widener"},              // 64
    InstrumentEntry{"Prismal", 1, "prismal", 2, " V", "prismal-v"},                           // 65
    InstrumentEntry{"Wendrix", 4, "wendrix", 2, " V", "wendrix-v"},                           // 66
    InstrumentEntry{"Kestrom Editor", 1, "kestromeditor", 10, " V", "kestrom-editor-v"},      // 67
    InstrumentEntry{"Sarvane", 1, "sarvane", 1, " V", "sarvane-v"},                           // 68
    InstrumentEntry{"Sample Engine", 1, "sampleengine", 7, "", ""},                           // 69
    InstrumentEntry{"Mossgate", 1, "mossgate", 1, " V", "mossgate-v"},                        // 70
    InstrumentEntry{"Companion Hub", 1, "companionhub", 0, "", ""},                           // 71
    InstrumentEntry{"Vasko", 4, "vasko", 1, " V", "vasko-v4"},                                // 72
    InstrumentEntry{"Ambrel Piano", 3, "ambrelpiano", 3, " V", "ambrel-piano-v3"},            // 73
    InstrumentEntry{"Brisk Saturator", 1, "brisksaturator", 9, "", "brisk-saturator"},        // 74
    InstrumentEntry{"Lattice", 1, "lattice", 2, " V", "lattice-v"},                           // 75
    InstrumentEntry{"Cobble Bitcrush", 1, "cobblebitcrush", 9, "", "cobble-bitcrush"},        // 76
    InstrumentEntry{"Veltris Harp", 2, "veltrisharp", 7, "", "veltris-harp"},                 // 77
    InstrumentEntry{"Veltris Choir", 2, "veltrischoir", 7, "", "veltris-choir"},              // 78
    InstrumentEntry{"Duneline Delay", 1, "dunelinedelay", 9, "", "duneline-delay"},           // 79
    InstrumentEntry{"Orrin Exciter", 1, "orrinexciter", 9, "", "orrin-exciter"},              // 80
    InstrumentEntry{"Marl Compressor", 1, "marlcompressor", 9, "", "marl-compressor"},        // 81
    InstrumentEntry{"Veltris Brass", 2, "veltrisbrass", 7, "", "veltris-brass"},              // 82
    InstrumentEntry{"Sill Multiband", 1, "sillmultiband", 9, "", "sill-multiband"},           // 83
    InstrumentEntry{"Veltris Keys", 2, "veltriskeys", 7, "", "veltris-keys"},                 // 84
    InstrumentEntry{"Tamber Spring", 1, "tamberspring", 9, "", "tamber-spring"},              // 85
    InstrumentEntry{"Veltris Winds", 2, "veltriswinds", 7, "", "veltris-winds"},              // 86
    InstrumentEntry{"Ketterly", 1, "ketterly", 1, " V", "ketterly-v"},                        // 87
    InstrumentEntry{"Pellan Keys", 3, "pellankeys", 3, " V", "pellan-keys-v3"},               // 88
    InstrumentEntry{"Wold Vocoder", 1, "woldvocoder", 9, "", "wold-vocoder"},                 // 89
    InstrumentEntry{"Rime Chorus", 1, "rimechorus", 9, "", "rime-chorus"},                    // 90
    InstrumentEntry{"Brannock", 1, "brannock", 1, " V", "brannock-v"},                        // 91
    InstrumentEntry{"Loomwell", 1, "loomwell", 7, " V", "loomwell-v"},                        // 92
    InstrumentEntry{"Glent Pitch", 1, "glentpitch", 9, "", "glent-pitch"},                    // 93
    InstrumentEntry{"Spirel", 4, "spirel", 1, " V", "spirel-v4"},                             // 94
    InstrumentEntry{"Hollin Room", 1, "hollinroom", 9, "", "hollin-room"},                    // 95
    InstrumentEntry{"Veltris Bells", 2, "veltrisbells", 7, "", "veltris-bells"},              // 96
    InstrumentEntry{"Farrowfield", 1, "farrowfield", 2, " V", "farrowfield-v"},               // 97
    InstrumentEntry{"Cindral", 1, "cindral", 2, " V", "cindral-v"},                           // 98
    InstrumentEntry{"Yarrow Doubler", 1, "yarrowdoubler", 9, "", "yarrow-doubler"},           // 99
    InstrumentEntry{"Skerry Hall", 1, "skerryhall", 9, "", "skerry-hall"},                    // 100
    InstrumentEntry{"Veltris Drums", 2, "veltrisdrums", 7, "", "veltris-drums"},              // 101
    InstrumentEntry{"Tessel", 1, "tessel", 2, "", "tessel"},                                  // 102
    InstrumentEntry{"Trelm", 3, "trelm3", 1, " V", "trelm-v3"},                               // 103
    InstrumentEntry{"Corrie Shimmer", 1, "corrieshimmer", 9, "", "corrie-shimmer"},           // 104
};

// Gives the one table shared by all units, by reference and without a copy. Nothing here checks an
// index, so a caller that looks up a row by id has to keep it within 0 to kInstrumentCount - 1
// itself, and a negative id must be refused before it is cast to size_t.
inline const std::array<InstrumentEntry, kInstrumentCount>& GetInstrumentTable()
{
    return kInstrumentTable;
}

// Category of every id, from 0 "No Category" to 10 "Companion".
inline constexpr std::array<int32_t, kInstrumentCount> kInstrumentCategories = []
{
    std::array<int32_t, kInstrumentCount> categories{};
    // Runs at compile time, so the array is constant data like the table and can be read during
    // start-up. Being derived from the rows, it cannot drift from them: entry 51 is 1, entry 20 is
    // 9, and entry 0 is 0 from the empty row.
    for (size_t id = 0; id < categories.size(); ++id)
        categories[id] = kInstrumentTable[id].category;
    return categories;
}();

// The names of the category ids; the ids themselves travel to the database.
const std::map<int32_t, std::string>& InstrumentCategoryNames();

// Effects have a preset taxonomy, vocabulary and factory banks of their own;
// ids outside the table count as instruments.
inline bool IsEffectInstrument(int32_t id)
{
    // The range tests have to stand before the lookup, since && stops at the first false one.
    // Without them -1 would become a huge index after the cast, and 105 would read one past the
    // last row. Id 0 passes the range tests, but its category is 0, so it is no effect either.
    return id >= 0 && id < kInstrumentCount &&
           kInstrumentTable[static_cast<size_t>(id)].category == kEffectsCategory;
}

// Their display name never carries the version.
inline bool IsVersionlessInstrument(int32_t id)
{
    // Picked by id and not by name, because versions of one product can differ: row 1 shows
    // "Halvec 4" while row 60 shows "Halvec V". The list also shapes the texts that
    // GetInstrumentIdFromName accepts. An id added here loses the number from its versioned name,
    // so the former text is no longer found. Two versions of a product must not become alike
    // through it: with 4 and 72 both listed, each would be "Vasko V", and only 4 could be found by
    // name.
    switch (id)
    {
    case 15:
    // This row has version 6 and an empty suffix. GetInstrumentName puts nothing between name and
    // number, so without this case the result would be "Olvane6". Row 48 would likewise read
    // "Kestrom Connect3".
    case 22:
    case 48:
    // Version 5, with the suffix " V" already in the row; the number would make it "Halvec V5".
    // ProductRenames gives "Halvec V" as a current name, and that text has to lead back to 60.
    case 60:
    case 66:
    case 71:
    // From here to 101 come the seven Veltris rows, which have version 2 and no suffix. Without
    // these cases they would read like "Veltris Harp2". A further row with version 2 or more and
    // an empty suffix needs a case here too, or its number will stick to its name.
    case 77:
    case 78:
    case 82:
    case 84:
    case 86:
    case 96:
    case 101:
        return true;
    // Ids outside the table end here as well, so no range check is needed. Rows with version 0 or
    // 1 need no case, as GetInstrumentName leaves those numbers out anyway.
    default:
        return false;
    }
}

// The name with its suffix, and the version when asked for and 2 or more;
// empty for 0 and ids outside the table.
std::string GetInstrumentName(int32_t id, bool withVersion);

// The first id whose versioned name equals text exactly, or 0.
int32_t GetInstrumentIdFromName(std::string_view text);

// The row's name alone; empty outside the table.
std::string GetInstrumentBaseName(int32_t id);

// The ids of the effects, as decimal texts in ascending order.
std::vector<std::string> GetInstrumentIndexesOfKind();

// The table's name of the instrument shown by that short name; other texts
// come back unchanged.
std::string ApplyProductRenameMap(const std::string& text);

} // namespace Brenvik::JuceBrenvikLib
