/*
 * Checks the shipped name file, the reader's refusals, the pack rule and the process-wide getters.
 * The first test reads the checkout's file by its path, and the next two work on temporary files
 * and hand-made sets. Only the last test, in a suite of its own, touches the process-wide sets.
 * The sizes of the shipped sets are literals in the first and last tests, so adding a name to the
 * JSON file means changing both.
 */
#include "jucebrenviklib/src/model/basics/PresetValidationNames.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/SourceRoot.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

std::string ShippedValidationNamesPath()
{
    // Appended step by step: GCC 12 at -O3 misreads the chained operator+.
    std::string path(Brenvik::testing::kSourceRoot);
    path += "/resources/";
    path += kPresetValidationNamesFile;
    return path;
}

TEST(PresetValidationNames, ShippedSetsHoldTheirNamesOnce)
{
    PresetValidationNames names;
    std::string error;
    // Stops the test on failure: with empty sets the loops below would pass without checking a
    // name.
    ASSERT_TRUE(ReadPresetValidationNames(ShippedValidationNamesPath(), names, error)) << error;
    EXPECT_EQ(names.designers.size(), 289u);
    EXPECT_EQ(names.tributeArtists.size(), 96u);
    EXPECT_EQ(names.libraryPacks.size(), 32u);

    // The sets drop repeats, so the file's arrays must not hold any.
    const nlohmann::json document =
        nlohmann::json::parse(Brenvik::testing::ReadWhole(ShippedValidationNamesPath()));
    // The JSON array counts repeats and the set does not, so equal sizes mean that each name is
    // listed once.
    EXPECT_EQ(document.at("designers").size(), names.designers.size());
    EXPECT_EQ(document.at("tributeArtists").size(), names.tributeArtists.size());
    EXPECT_EQ(document.at("libraryPacks").size(), names.libraryPacks.size());

    const std::string suffix = " Tribute";
    for (const std::string& artist : names.tributeArtists)
    {
        // Must precede the substr: for a name shorter than the 8 bytes of the suffix the unsigned
        // subtraction would wrap and substr would throw.
        ASSERT_GT(artist.size(), suffix.size()) << artist;
        EXPECT_EQ(artist.substr(artist.size() - suffix.size()), suffix) << artist;
    }
    // Library packs are pack names the guidelines accept.
    for (const std::string& pack : names.libraryPacks)
    {
        EXPECT_LE(pack.size(), 24u) << pack;
        EXPECT_EQ(pack.find('_'), std::string::npos) << pack;
    }
    for (const NameSet* set : {&names.designers, &names.tributeArtists, &names.libraryPacks})
    {
        // front and back need a non-empty string, which holds because the reader refuses empty
        // names.
        for (const std::string& name : *set)
            EXPECT_TRUE(name.front() != ' ' && name.back() != ' ') << '"' << name << '"';
    }
}

TEST(PresetValidationNames, DamagedFilesAreRefusedWithAReason)
{
    Brenvik::testing::TempFolder folder;
    const std::string complete =
        R"({"designers": ["A B"], "tributeArtists": ["C Tribute"], "libraryPacks": []})";
    struct Case
    {
        const char* what;
        std::string content; // empty: no file
        // A fragment sought within the message, so the temporary path need not be known.
        const char* reason;
    };
    // Each content has a single kind of fault. The oversized name has 300 bytes against a limit of
    // 256. The oversized file is valid JSON followed by 2 MiB of spaces, which JSON permits, so
    // only the size check can refuse it.
    const Case cases[] = {
        {"missing", "", "cannot read"},
        {"not JSON", "{\"designers\": [", "not a JSON object"},
        {"an array", "[]", "not a JSON object"},
        {"a list missing", R"({"designers": [], "tributeArtists": []})", "no array \"libraryPacks\""},
        {"a list that is no array", R"({"designers": "A", "tributeArtists": [], "libraryPacks": []})",
         "no array \"designers\""},
        {"a number", R"({"designers": [1], "tributeArtists": [], "libraryPacks": []})", "not a name: 1"},
        {"an empty name", R"({"designers": [""], "tributeArtists": [], "libraryPacks": []})", "not a name"},
        {"an oversized name",
         R"({"designers": [")" + std::string(300, 'x') + R"("], "tributeArtists": [], "libraryPacks": []})",
         "not a name"},
        {"an oversized file", complete + std::string(size_t{2} << 20, ' '), "larger than"},
    };
    for (const Case& c : cases)
    {
        const std::string path =
            c.content.empty() ? folder / "absent.json" : folder.Write("names.json", c.content);
        PresetValidationNames names;
        // A marker that must survive each refusal. In "a list missing" two lists have been read
        // before the third fails, and the marker must still be there.
        names.designers = {"Kept"};
        std::string error;
        EXPECT_FALSE(ReadPresetValidationNames(path, names, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(names.designers, NameSet{"Kept"}) << c.what;
    }

    PresetValidationNames names;
    std::string error;
    ASSERT_TRUE(ReadPresetValidationNames(folder.Write("names.json", complete), names, error)) << error;
    EXPECT_EQ(names.designers, NameSet{"A B"});
    EXPECT_EQ(names.tributeArtists, NameSet{"C Tribute"});
    // An empty array is a valid list; only a missing key or a value that is no array is refused.
    EXPECT_TRUE(names.libraryPacks.empty());
}

TEST(PresetValidationNames, PacksAcceptedByInstrument)
{
    PresetValidationNames names;
    names.libraryPacks = {"PIANO", "WIND"};
    const std::vector<std::string> known = {"My Pack"};
    struct Case
    {
        const char* pack;
        int32_t instrumentId;
        bool single;
        bool accepted;
    };
    // "PIANO" passes only for instrument 26 with a single preset; a change of either refuses it.
    // "Olvane 3.5" passes for 22 although the preset is not single, since that condition applies
    // to 26 alone. "my pack" fails on its case.
    const Case cases[] = {
        {"My Pack", 51, true, true},      {"my pack", 51, true, false},     {"PIANO", 26, true, true},
        {"PIANO", 26, false, false},      {"PIANO", 51, true, false},       {"Olvane 3.5", 22, false, true},
        {"Olvane 3.5", 51, true, false},  {"Olvane 6.0", 22, true, false},  {"Wendrix 2.0", 66, true, true},
        {"Wendrix 3.0", 66, true, false}, {"Wendrix 2.0", 22, true, false}, {"", 51, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAcceptedPack(c.pack, known, c.instrumentId, c.single, names), c.accepted)
            << c.pack << " " << c.instrumentId;
    // A list of known packs that holds it accepts any pack.
    EXPECT_TRUE(IsAcceptedPack("Olvane 6.0", {"Olvane 6.0"}, 22, true, names));
    // The table above refuses this same pack for 26 without a single preset; being in the known
    // list overrides that.
    EXPECT_TRUE(IsAcceptedPack("PIANO", {"PIANO"}, 26, false, names));
}

// Alone in its process: it points the process-wide resources at the
// checkout, and the sets are read once per process.
TEST(PresetValidationNamesFromResources, TheChecksReadTheShippedFile)
{
    // Has to run before the first getter, since the sets keep whatever that first read found.
    Resources::GetInstance()->AddNewResourcesPath(std::string(Brenvik::testing::kSourceRoot) + "/resources");
    EXPECT_EQ(PresetDesignerNames().size(), 289u);
    EXPECT_EQ(TributeArtistNames().size(), 96u);
    EXPECT_EQ(LibraryPackNames().size(), 32u);
    // Equal addresses show that the getter refers to the one shared value and does not build a set
    // of its own.
    EXPECT_EQ(&PresetDesignerNames(), &GetPresetValidationNames().designers);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
