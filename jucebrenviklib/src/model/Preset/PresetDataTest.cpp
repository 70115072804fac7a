/*
 * Checks the text archive form of presets and of a few smaller records, and the equality of
 * presets. Presets are built in code, written with Archive and read back with Read, then compared
 * with fixture files, with literal bytes or member by member. Archives of other class versions are
 * spelled out by hand with Tokens, because the writer produces its current layout only. Further
 * tests feed cut, damaged, oversized or non-UTF-8 input and pin the error text as well as the
 * refusal. Writing can change the record it is given, so tests that compare a preset with its read
 * copy do so after the write.
 */
#include "jucebrenviklib/src/model/Preset/PresetData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/SourceRoot.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using namespace std::string_literals;

// Binary mode keeps the bytes as stored, which matters because callers compare them exactly. The
// check is an EXPECT, since ASSERT macros cannot be used in a function that returns a value; a
// missing file therefore reports a failure and yields an empty text.
std::string Fixture(const char* name)
{
    const auto path = std::filesystem::path(Brenvik::testing::kSourceRoot) /
                      "jucebrenviklib/src/model/Preset/fixtures" / name;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Takes a non-const reference because writing normalises the record itself: it fills metadata from
// other members, drops the "Tags" key and sets values that are not finite to 0. A caller that
// still needs the untouched record must copy it first.
template <typename Record> std::string Archive(Record& record)
{
    std::ostringstream stream;
    WriteArchiveToStream(stream, record);
    return stream.str();
}

// The stream is local, so anything that follows the preset in the text goes unnoticed here. Tests
// that care about the stream position use their own stream.
PresetData Read(const std::string& text)
{
    std::istringstream stream(text);
    PresetData preset;
    LoadPresetDataFromStream(preset, stream);
    return preset;
}

// Must stay in step with bass1.archive, which is compared byte for byte. Both values, 0.5 and
// 0.25, are exact in binary, so their decimal text is short.
PresetData Bass1()
{
    PresetData preset;
    preset.id.name = "Bass 1";
    preset.id.pack = "User";
    preset.id.instrumentId = 1;
    preset.id.timeLastSave = 1700000000;
    preset.id.instrumentVersion = "1.0";
    preset.id.type = "Bass";
    preset.paramValues = {{"Cutoff", 0.5f}, {"Volume", 0.25f}};
    return preset;
}

// Gives nearly every archived member a distinctive value, so that a member lost or swapped in the
// archive shows up in a comparison. instrumentVersionPart2 is left empty on purpose of the round
// trip test, which expects its key to be written all the same.
PresetDataId FullId(const std::string& name)
{
    // The pack name is split into two literals because a hex escape takes every hex digit that
    // follows: unsplit, the "c" of "ck" would be read as part of \xA4.
    PresetDataId id(name,
                    "P\xC3\xA4"
                    "ck",
                    "Pad", "D\xC3\xA9signer", 1);
    id.instrumentId = 60;
    id.legacyType = "Lead";
    id.legacyCharacteristics = {"Dark", "", "Two words"};
    id.isFactory = true;
    id.isFavorite = true;
    // A line break, double spaces and a trailing space survive only if texts are read by their
    // stored length and not up to the next blank.
    id.comment = "line 1\nline 2  with  spaces ";
    id.timeLastSave = UINT64_MAX;
    id.instrumentVersion = "5.4.2.1234";
    id.extraFlag1 = 1;
    id.extraFlag2 = 255;
    id.extraFlag3 = 7;
    id.variationIndex = 3;
    // A negative number, zero and the largest 32-bit value cover sign and range; timeLastSave
    // above does the same for the unsigned 64-bit range.
    id.variationList = {-5, 0, INT32_MAX};
    id.extraText = "\xE2\x99\xAB";
    id.metadata = {{"Unknown Key", "kept"}, {"SampleDuration", "12"}};
    id.playlistPreset = 4;
    id.hardwareVersion = 2;
    id.isInitPreset = 0;
    id.originalPackName = "Old Pack";
    id.originalPresetName = "Old Name";
    id.originalFactory = true;
    id.instrumentPart1 = 51;
    id.instrumentPart2 = 22;
    id.instrumentVersionPart1 = "1.0.0";
    id.variationIndexPart1 = 0;
    id.variationIndexPart2 = 1;
    id.quenzVersionFirst = "5.0.0";
    id.quenzVersionLast = "5.4.2";
    id.artist = "Someone";
    id.subtype = "Evolving Pad";
    // The group without values checks that a group name is kept even when nothing is listed under
    // it.
    id.characteristics = {{"Genres", {"Ambient"}}, {"Styles", {"Dark", "Warm"}}, {"Empty", {}}};
    return id;
}

// Puts full ids next to a default one and a filled inner list next to an empty one, so a reader
// that loses its place after an empty item fails. The parameters include an empty name, a value
// that needs an exponent and a negative value.
PresetData FullPreset()
{
    PresetData preset;
    preset.id = FullId("N\xC3\xB8m");
    preset.children = {FullId("child 1"), PresetDataId()};
    preset.childrenParts = {{FullId("part 1.1"), FullId("part 1.2")}, {}};
    preset.paramValues = {{"_Slot1_Cutoff", 0.3f}, {"Small", 1e-30f}, {"Neg", -2.5f}, {"", 0.0f}};
    // The explicit length 3 keeps the zero byte inside "Bytes"; built from the literal alone, the
    // string would end after "a".
    preset.paramTexts = {
        {"__Macro1_Name", "Br\xC3\xBCllen"}, {"Empty", ""}, {"Bytes", std::string("a\0b", 3)}};
    return preset;
}

// Every archived member, compared one by one: equality of presets looks at a
// subset only. In two halves, each within the function size bound.
void ExpectSameArchivedParts(const PresetDataId& a, const PresetDataId& b)
{
    EXPECT_EQ(a.originalPackName, b.originalPackName);
    EXPECT_EQ(a.originalPresetName, b.originalPresetName);
    EXPECT_EQ(a.originalFactory, b.originalFactory);
    EXPECT_EQ(a.instrumentPart1, b.instrumentPart1);
    EXPECT_EQ(a.instrumentPart2, b.instrumentPart2);
    EXPECT_EQ(a.instrumentVersionPart1, b.instrumentVersionPart1);
    EXPECT_EQ(a.instrumentVersionPart2, b.instrumentVersionPart2);
    EXPECT_EQ(a.variationIndexPart1, b.variationIndexPart1);
    EXPECT_EQ(a.variationIndexPart2, b.variationIndexPart2);
    EXPECT_EQ(a.quenzVersionFirst, b.quenzVersionFirst);
    EXPECT_EQ(a.quenzVersionLast, b.quenzVersionLast);
    EXPECT_EQ(a.artist, b.artist);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.subtype, b.subtype);
    EXPECT_EQ(a.characteristics, b.characteristics);
}

// Uses EXPECT throughout, so one run reports every member that differs. A new archived member has
// to be added here or in ExpectSameArchivedParts, or the round trip tests will not notice its
// loss.
void ExpectSameArchivedId(const PresetDataId& a, const PresetDataId& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.pack, b.pack);
    EXPECT_EQ(a.instrumentId, b.instrumentId);
    EXPECT_EQ(a.soundDesigner, b.soundDesigner);
    EXPECT_EQ(a.legacyType, b.legacyType);
    EXPECT_EQ(a.legacyCharacteristics, b.legacyCharacteristics);
    EXPECT_EQ(a.isFactory, b.isFactory);
    EXPECT_EQ(a.isFavorite, b.isFavorite);
    EXPECT_EQ(a.comment, b.comment);
    EXPECT_EQ(a.timeLastSave, b.timeLastSave);
    EXPECT_EQ(a.instrumentVersion, b.instrumentVersion);
    EXPECT_EQ(a.extraFlag1, b.extraFlag1);
    EXPECT_EQ(a.extraFlag2, b.extraFlag2);
    EXPECT_EQ(a.extraFlag3, b.extraFlag3);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.variationIndex, b.variationIndex);
    EXPECT_EQ(a.variationList, b.variationList);
    EXPECT_EQ(a.extraText, b.extraText);
    EXPECT_EQ(a.metadata, b.metadata);
    EXPECT_EQ(a.playlistPreset, b.playlistPreset);
    EXPECT_EQ(a.hardwareVersion, b.hardwareVersion);
    EXPECT_EQ(a.isInitPreset, b.isInitPreset);
    ExpectSameArchivedParts(a, b);
}

// Floats are compared exactly here, unlike in the equality of presets, so the archive text must
// carry enough digits to restore each value. The size checks are ASSERTs because the loops index
// both lists by the size of the first; a failed one leaves this function only, and the calling
// test goes on.
void ExpectSameArchivedPreset(const PresetData& a, const PresetData& b)
{
    EXPECT_EQ(a.paramValues, b.paramValues);
    EXPECT_EQ(a.paramTexts, b.paramTexts);
    ExpectSameArchivedId(a.id, b.id);
    ASSERT_EQ(a.children.size(), b.children.size());
    for (size_t i = 0; i < a.children.size(); ++i)
        ExpectSameArchivedId(a.children[i], b.children[i]);
    ASSERT_EQ(a.childrenParts.size(), b.childrenParts.size());
    for (size_t i = 0; i < a.childrenParts.size(); ++i)
    {
        ASSERT_EQ(a.childrenParts[i].size(), b.childrenParts[i].size());
        for (size_t j = 0; j < a.childrenParts[i].size(); ++j)
            ExpectSameArchivedId(a.childrenParts[i][j], b.childrenParts[i][j]);
    }
}

TEST(PresetArchive, WritesTheDocumentedBytes)
{
    PresetData fresh;
    EXPECT_EQ(Archive(fresh), Fixture("fresh.archive"));
    PresetData bass = Bass1();
    EXPECT_EQ(Archive(bass), Fixture("bass1.archive"));

    const PresetData read = Read(Fixture("bass1.archive"));
    EXPECT_TRUE(read == Bass1());
    EXPECT_EQ(read.id.legacyType, "Unknown");
    // Bass1 sets no metadata, so this key was put there by the writer from id.type. The equality
    // above still holds, which shows that it does not look at this difference.
    EXPECT_EQ(read.id.metadata, (std::map<std::string, std::string>{{"Type", "Bass"}}));
    ExpectSameArchivedPreset(Read(Fixture("fresh.archive")), PresetData());
}

TEST(PresetArchive, FullRecordsRoundTrip)
{
    PresetData preset = FullPreset();
    // Stands for a key that must not reach the archive. The check after the write looks at the
    // caller's own preset, since the key is erased there and not just skipped in the output.
    preset.id.metadata["Tags"] = "dropped on write";
    const std::string text = Archive(preset);
    EXPECT_EQ(preset.id.metadata.count("Tags"), 0u);

    const PresetData read = Read(text);
    // Works only after Archive has run: the write added the derived metadata keys to preset, and
    // the comparison covers metadata too.
    ExpectSameArchivedPreset(read, preset);
    EXPECT_TRUE(read == preset);
    // Groups come out in the sorted order of the map: Empty, Genres, Styles. "Styles" with Dark
    // and Warm becomes "Styles,Dark|Warm;", and the group without values keeps its comma.
    EXPECT_EQ(read.id.metadata.at("Characteristics"), "Empty,;Genres,Ambient;Styles,Dark|Warm;");
    EXPECT_EQ(read.id.metadata.at("InstVersionPart2"), ""); // written with its part, even empty

    // Writing what was read gives the same bytes.
    PresetData again = read;
    EXPECT_EQ(Archive(again), text);
}

TEST(PresetArchive, MultiPresetListsCarryClassInformationOnce)
{
    PresetData preset;
    preset.children = {PresetDataId(), PresetDataId()};
    preset.childrenParts = {{PresetDataId()}, {}};
    const std::string text = Archive(preset);
    // A default id as it looks once its class information has been written. An empty text is its
    // length 0, a space and no bytes, so the double spaces count. The -1 is the default
    // variationIndex.
    const std::string id = "0  0  0 0  7 Unknown 0 0 0 0 0  0 0  0 0 0 0 -1 0 0 0  0 0";
    // children: class information, count 2, item version 7, two bare ids;
    // childrenParts: its class information, count 2, item version 0, then
    // each inner list as count, item version 7 and ids.
    const std::string expected = " 0 0 2 7 " + id + " " + id + " 0 0 2 0 1 7 " + id + " 0 7 0 0 0 0 0 0\n";
    // Keeps the subtraction on the next line from wrapping around when the archive is shorter than
    // the expected ending. After the last inner list, "0 7", six zeros remain: four for the empty
    // value map (class information, count, item version) and two for the text map, whose class
    // information was already written with the first id's metadata.
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
    ExpectSameArchivedPreset(Read(text), preset);
}

TEST(PresetArchive, ValuesThatAreNotFiniteAreWrittenAsZero)
{
    PresetData preset;
    preset.paramValues = {{"A", std::numeric_limits<float>::infinity()},
                          {"B", -std::numeric_limits<float>::infinity()},
                          {"C", std::numeric_limits<float>::quiet_NaN()}};
    const std::string text = Archive(preset);
    // Each entry reads as name length, name, value, so " 1 A 0" is the name "A" with the value 0.
    // The loop below then checks that the preset in memory was changed in the same way.
    EXPECT_NE(text.find(" 1 A 0 1 B 0 1 C 0 "), std::string::npos);
    for (const auto& [name, value] : preset.paramValues)
        EXPECT_EQ(value, 0.0f) << name;
}

// Hand-written archives of earlier and later class versions, spelled token
// by token: S is a text (length, space, bytes), N a number, R raw tokens.
struct Tokens
{
    // The archive header: 22 is the byte count of the signature that follows. Every helper puts a
    // space before its token, so calls can be chained in any order, and the finished text has no
    // line break at its end.
    std::string text = "22 serialization::archive 10";
    Tokens& N(long long value)
    {
        text += " " + std::to_string(value);
        return *this;
    }
    // The length counts bytes, not characters. An empty value appends "0" and a space, and the
    // next token adds its own space, which gives the double space the format needs.
    Tokens& S(const std::string& value)
    {
        text += " " + std::to_string(value.size()) + " " + value;
        return *this;
    }
    Tokens& R(const std::string& raw)
    {
        text += " " + raw;
        return *this;
    }
    // The members of a version 5 id named x, all other members at defaults.
    Tokens& IdV5()
    {
        // The order is that of the archive: name, pack, instrumentId, soundDesigner, legacyType,
        // legacyCharacteristics, the two bools, comment, timeLastSave, instrumentVersion, flags
        // and mode, variationIndex, variationList, extraText. The characteristics take four zeros
        // because their class information appears here for the first time. Whatever a later
        // version adds must be appended by the caller.
        return S("x")
            .S("")
            .N(0)
            .S("")
            .S("")
            .R("0 0 0 0")
            .N(0)
            .N(0)
            .S("")
            .N(0)
            .S("")
            .R("0 0 0 0 -1 0 0")
            .S("");
    }
};

TEST(PresetArchive, ReadsEveryClassVersion)
{
    // Version 0: flags and mode ahead of the id, values stored as texts.
    {
        // After the class information "0 0", the numbers 3, 4 and 5 land in extraFlag2, extraFlag1
        // and extraFlag3, in that order, and the final 1 in mode. The id holds no pack, yet
        // "Factory" is expected. Texts that begin with a number move to paramValues: "0.5x" gives
        // 0.5 with its tail ignored, and " +2" gives 2. "Lead" stays a text.
        const PresetData p = Read(Tokens()
                                      .R("0 0 3 4 5 7 1")
                                      .R("0 0")
                                      .S("Lead")
                                      .S("Me")
                                      .S("Bass")
                                      .N(1)
                                      .R("0 0 0 7")
                                      .R("0 0 1 0 0 0")
                                      .S("A")
                                      .N(2)
                                      .R("0 0 4 0 0 0")
                                      .S("Cutoff")
                                      .S("0.5x")
                                      .S("Name")
                                      .S("Lead")
                                      .S("Plus")
                                      .S(" +2")
                                      .S("Signs")
                                      .S("+-5")
                                      .text);
        EXPECT_EQ(p.id.name, "Lead");
        EXPECT_EQ(p.id.soundDesigner, "Me");
        EXPECT_EQ(p.id.legacyType, "Bass");
        EXPECT_EQ(p.id.pack, "Factory");
        EXPECT_EQ(p.id.extraFlag2, 3);
        EXPECT_EQ(p.id.extraFlag1, 4);
        EXPECT_EQ(p.id.extraFlag3, 5);
        EXPECT_EQ(p.id.mode, 1);
        EXPECT_EQ(p.paramValues,
                  (std::map<std::string, float>{{"A", 2.0f}, {"Cutoff", 0.5f}, {"Plus", 2.0f}}));
        // Two signs make no number.
        EXPECT_EQ(p.paramTexts, (std::map<std::string, std::string>{{"Name", "Lead"}, {"Signs", "+-5"}}));
    }
    // A version 1 id inside a version 2 preset (no childrenParts yet).
    {
        // "0 2 0 1" is the class information of the preset, version 2, and of its id, version 1.
        // The closing twelve numbers are three empty containers of four each: the children and the
        // two parameter maps. Members this id version does not store, such as mode and
        // variationIndex, must end at their defaults.
        const PresetData p = Read(Tokens()
                                      .R("0 2 0 1")
                                      .S("x")
                                      .S("P")
                                      .N(9)
                                      .S("D")
                                      .S("T")
                                      .R("0 0 1 0")
                                      .S("w")
                                      .R("1 1")
                                      .S("c")
                                      .N(42)
                                      .S("1.2")
                                      .R("0 0 0 7 0 0 0 0 0 0 0 0")
                                      .text);
        EXPECT_EQ(p.id.pack, "P");
        EXPECT_EQ(p.id.instrumentId, 9);
        EXPECT_EQ(p.id.legacyCharacteristics, std::vector<std::string>{"w"});
        EXPECT_TRUE(p.id.isFactory);
        EXPECT_TRUE(p.id.isFavorite);
        EXPECT_EQ(p.id.comment, "c");
        EXPECT_EQ(p.id.timeLastSave, 42u);
        EXPECT_EQ(p.id.instrumentVersion, "1.2");
        EXPECT_EQ(p.id.mode, 0);
        EXPECT_EQ(p.id.variationIndex, -1);
        EXPECT_TRUE(p.childrenParts.empty());
    }
    // Version 6 ids: a sample duration becomes metadata; 0 adds no key.
    for (const auto& [duration, expected] : {std::pair{12, "12"}, std::pair{0, ""}})
    {
        // Version 6 adds one number after the version 5 members and has no metadata map. The text
        // map of the preset is thus the first of its type and carries class information, which
        // makes sixteen closing numbers here against fourteen where the id has metadata.
        const PresetData p =
            Read(Tokens().R("0 7 0 6").IdV5().N(duration).R("0 0 0 7 0 0 0 0 0 0 0 0 0 0 0 0").text);
        const auto key = p.id.metadata.find("SampleDuration");
        // A missing key is compared as an empty text, so one check serves both durations.
        EXPECT_EQ(key == p.id.metadata.end() ? "" : key->second, expected) << duration;
    }
    // Versions 8 and 9, written by a later program: a dropped list of texts,
    // then (9) the playlist flag, which wins over the metadata key.
    {
        // The metadata holds two entries, PlaylistPreset "3" and Subtype "Sub". The list that
        // follows starts directly with count 1 and item version 0, because legacyCharacteristics
        // already introduced its type. Its text "new" must be consumed, or the 7 after it would
        // not be read as the playlist flag.
        const PresetData p = Read(Tokens()
                                      .R("0 9 0 9")
                                      .IdV5()
                                      .R("0 0 2 0 0 0")
                                      .S("PlaylistPreset")
                                      .S("3")
                                      .S("Subtype")
                                      .S("Sub")
                                      .R("1 0")
                                      .S("new")
                                      .N(7)
                                      .R("0 0 0 7 0 0 0 0 0 0 0 0 0 0")
                                      .text);
        EXPECT_EQ(p.id.playlistPreset, 7);
        EXPECT_EQ(p.id.subtype, "Sub");
    }
}

TEST(PresetArchive, RefusesClassVersionsAboveNine)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Both texts stop soon after the version number. The version therefore has to be checked as
    // soon as it is read; a reader that went on first would report the end of the input instead of
    // these messages.
    const Case cases[] = {
        {"22 serialization::archive 10 0 10 0 7", "PresetData version 10 is too high. Can't read preset."},
        {"22 serialization::archive 10 0 7 0 12 1 x",
         "PresetDataId version 12 is too high. Can't read preset."},
    };
    for (const Case& c : cases)
    {
        try
        {
            Read(c.text);
            ADD_FAILURE() << c.text;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(PresetArchive, MalformedInputEndsInAnException)
{
    PresetData full = FullPreset();
    // The loop stops two bytes short of the full length because the last byte is a line break, and
    // an archive without it is still complete. The shortest cut also takes a byte of the final
    // parameter text, whose stored length then no longer fits.
    const std::string text = Archive(full);
    // Every cut of a valid archive fails cleanly.
    for (size_t length = 0; length + 1 < text.size(); ++length)
        EXPECT_ANY_THROW(Read(text.substr(0, length))) << length;

    // Damaged bytes: any outcome but a crash (sanitizers watch) is fine.
    for (size_t i = 0; i < text.size(); i += 7)
    {
        // Each character disturbs the format in its own way: 9 enlarges lengths and counts, a
        // minus makes numbers negative, a blank splits tokens and x is no digit. An exception not
        // derived from std::exception would still fail the test.
        for (char c : {'9', '-', ' ', 'x'})
        {
            std::string damaged = text;
            damaged[i] = c;
            try
            {
                Read(damaged);
            }
            catch (const std::exception&)
            {
            }
        }
    }

    // A metadata number that does not read as one: once std::invalid_argument
    // ("stoi"), now CException naming the key.
    try
    {
        Read(Tokens()
                 .R("0 7 0 7")
                 .IdV5()
                 .R("0 0 1 0 0 0")
                 .S("HardwareVersion")
                 .S("abc")
                 .R("0 0 0 7 0 0 0 0 0 0 0 0 0 0")
                 .text);
        ADD_FAILURE();
    }
    catch (const CException& e)
    {
        // rfind with position 0 can match at the start only, so a result of 0 means "begins with".
        // The rest of the message is left open; other tests here use the same idiom.
        EXPECT_EQ(std::string(e.what()).rfind("Preset metadata HardwareVersion: not an integer: \"abc\"(", 0),
                  0u)
            << e.what();
    }
}

TEST(PresetArchive, ParseHelperReadsTheHeadOnly)
{
    PresetData full = FullPreset();
    const std::string text = Archive(full);
    std::istringstream stream(text);
    PresetDataParseHelper head;
    ReadArchiveFromStream(stream, head);
    // The head is measured against a complete read of the same text, so both ways of reading must
    // agree on the id, including what is derived from metadata.
    ExpectSameArchivedId(head.id, Read(text).id);
    EXPECT_TRUE(head.paramValues.empty());
    // The stream stops where the children list begins.
    std::string rest;
    // The line ends inside the first child, whose comment contains a line break, but its beginning
    // is all that is needed: class information, count 2 and item version 7 of the children.
    std::getline(stream, rest);
    EXPECT_EQ(rest.rfind(" 0 0 2 7 ", 0), 0u) << rest.substr(0, 20);
}

TEST(PresetArchive, SmallRecords)
{
    std::vector<FileToImport> files(1);
    files[0].relativePath = "a/b.wav";
    files[0].content = {'h', 'e', ' ', '\n', '\0'};
    const std::string text = Archive(files);
    // The s suffix is required: without it the expected string would end at the zero byte. The
    // tokens are the list's class information, count 1, item version 1, the item's own class
    // information "0 1", then path and content, each with its length.
    EXPECT_EQ(text, "22 serialization::archive 10 0 0 1 1 0 1 7 a/b.wav 5 he \n\0\n"s);

    // The files list follows a preset on the same stream.
    PresetData preset = Bass1();
    // Two complete archives, each with its own header, stand one after the other. Loading the
    // preset must not read ahead, or the second header would be lost.
    std::istringstream stream(Archive(preset) + text);
    PresetData readPreset;
    LoadPresetDataFromStream(readPreset, stream);
    std::vector<FileToImport> readFiles;
    ReadArchiveFromStream(stream, readFiles);
    ASSERT_EQ(readFiles.size(), 1u);
    EXPECT_EQ(readFiles[0].relativePath, "a/b.wav");
    EXPECT_EQ(readFiles[0].content, files[0].content);

    PresetDataFactoryModified favourite;
    favourite.isFavorite = true;
    EXPECT_EQ(Archive(favourite), "22 serialization::archive 10 0 7 1\n");
    std::istringstream favouriteStream(Archive(favourite));
    PresetDataFactoryModified readFavourite;
    ReadArchiveFromStream(favouriteStream, readFavourite);
    EXPECT_TRUE(readFavourite.isFavorite);
}

TEST(PresetArchive, CharacteristicsText)
{
    std::map<std::string, std::vector<std::string>> groups = {{"Mood", {"Dark", "Warm"}},
                                                              {"Timbre", {"Bright"}}};
    EXPECT_EQ(EncodeCharacteristics(groups), "Mood,Dark|Warm;Timbre,Bright;");

    std::map<std::string, std::vector<std::string>> read = {{"Mood", {"Old"}}, {"Kept", {"k"}}};
    // Decoding changes only the groups that the text names: Mood is replaced, not extended, and
    // Kept stays. Empty segments are skipped, "Empty," and "Bare" both give a group without
    // values, and what follows a second comma is dropped.
    DecodeCharacteristics(";Mood,Dark|Warm;;Empty,;Bare;Timbre,Bright,ignored", read);
    EXPECT_EQ(read, (std::map<std::string, std::vector<std::string>>{{"Bare", {}},
                                                                     {"Empty", {}},
                                                                     {"Kept", {"k"}},
                                                                     {"Mood", {"Dark", "Warm"}},
                                                                     {"Timbre", {"Bright"}}}));
}

TEST(PresetComparison, ValuesTextsAndChildren)
{
    // Must exist before the first comparison, since the test counts the lines that comparisons
    // log.
    Brenvik::testing::LogCapture log({"preset"}, kLogInfo);
    PresetData a = Bass1();
    PresetData b = a;
    EXPECT_TRUE(a == b);

    // The difference of 0.000005 is within the tolerance, while 0.00002 further down is beyond it.
    // A value that is not a number also counts as equal to 0.5, and none of these equal results
    // may log a difference.
    b.paramValues["Cutoff"] = 0.500005f;
    EXPECT_TRUE(a == b);
    b.paramValues["Cutoff"] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(log.Matching("Preset are different").empty());

    b.paramValues["Cutoff"] = 0.50002f;
    EXPECT_FALSE(a == b);
    EXPECT_EQ(log.Matching("Preset are different Cutoff : 0.5 =/= Cutoff : 0.50002").size(), 1u);

    // Compares in both directions, so that an entry present on one side only is found whichever
    // preset stands on the left. The result is true only when both directions report a difference.
    const auto differs = [&](const std::function<void(PresetData&)>& change)
    {
        PresetData c = a;
        change(c);
        return !(a == c) && !(c == a);
    };
    EXPECT_TRUE(differs([](PresetData& p) { p.paramTexts["Extra"] = "x"; }));
    EXPECT_TRUE(differs([](PresetData& p) { p.paramValues.erase("Volume"); }));
    EXPECT_TRUE(differs([](PresetData& p) { p.id.comment = "c"; }));
    EXPECT_TRUE(differs([](PresetData& p) { p.id.characteristics["G"] = {}; }));
    EXPECT_TRUE(differs([](PresetData& p) { p.children.emplace_back(); }));
    EXPECT_TRUE(differs([](PresetData& p) { p.childrenParts.emplace_back(); }));
    // Not compared: the variation, legacy fields and metadata-only members.
    EXPECT_FALSE(differs([](PresetData& p) { p.id.variationIndex = 2; }));
    EXPECT_FALSE(differs([](PresetData& p) { p.id.legacyType = "Pad"; }));
    EXPECT_FALSE(differs([](PresetData& p) { p.id.instrumentPart1 = 3; }));

    PresetData ordered = a;
    ordered.children = {PresetDataId("one", "", "", "", 0), PresetDataId("two", "", "", "", 0)};
    PresetData swapped = ordered;
    std::swap(swapped.children[0], swapped.children[1]);
    EXPECT_FALSE(ordered == swapped);
}

// Child ids cost about a kilobyte each for a dozen bytes of archive: a
// million of them once took twenty times the archive's size.
TEST(PresetArchive, ChildIdsAreBoundedInNumber)
{
    PresetData most;
    most.children.resize(1000);
    // 1000 children and inner lists of 20 and 4 make 1024 ids, which still load. One more id in
    // the second inner list is refused with a limit of 4: the limit is what the earlier lists
    // leave over, not a fixed size per list.
    most.childrenParts = {std::vector<PresetDataId>(20), std::vector<PresetDataId>(4)};
    EXPECT_EQ(Read(Archive(most)).children.size(), 1000u);

    PresetData tooMany = most;
    tooMany.childrenParts[1].emplace_back();
    try
    {
        Read(Archive(tooMany));
        ADD_FAILURE();
    }
    catch (const ArchiveException& e)
    {
        EXPECT_EQ(
            std::string(e.what()).rfind("input stream error: PresetData.childrenParts: count 5 is above the "
                                        "limit of 4, at byte ",
                                        0),
            0u)
            << e.what();
    }
}

// A fault names the field: "input stream error" alone said nothing.
// A name the program does not know still costs a map entry, many times its
// bytes of archive: a state of 42.9 MB of them once took 906 MB. All names of
// a preset count against one bound on their number and one on their bytes.
TEST(PresetArchive, NamesAreBoundedInNumberAndBytes)
{
    // The running number makes every name distinct, so the map holds exactly count entries.
    const auto values = [](uint64_t count)
    {
        std::map<std::string, float> names;
        for (uint64_t k = 0; k < count; ++k)
            names.emplace("n" + std::to_string(k), 0.5f);
        return names;
    };
    PresetData most;
    // One name below the bound, so that the single text beside it reaches 65536 exactly. Adding a
    // second text then fails with "limit of 1", the room that 65535 values leave.
    most.paramValues = values(PresetData::kMaxNames - 1);
    most.paramTexts = {{"text", std::string(1000, 'v')}};
    EXPECT_EQ(Read(Archive(most)).paramValues.size(), PresetData::kMaxNames - 1);

    PresetData tooMany;
    tooMany.paramValues = values(PresetData::kMaxNames + 1);
    PresetData tooManyTexts = most;
    tooManyTexts.paramTexts.emplace("more", "");
    PresetData tooLong;
    tooLong.paramValues = {{std::string(PresetData::kMaxNameBytes + 1, 'n'), 0.5f}};
    PresetData tooLongTogether;
    // Neither name is too long alone. The metadata key uses 2097152 of the 4194304 bytes, which
    // leaves 2097152 for a text name of 2097153. The limit in the message shows that the bytes of
    // the value "value" are not counted.
    tooLongTogether.id.metadata = {{std::string(PresetData::kMaxNameBytes / 2, 'm'), "value"}};
    tooLongTogether.paramTexts = {{std::string(PresetData::kMaxNameBytes / 2 + 1, 't'), "value"}};
    const struct
    {
        // A pointer, because Archive needs a preset it may change: const on the array fixes the
        // pointer but not the preset, and large presets are not copied.
        PresetData* preset;
        std::string error;
    } cases[] = {
        {&tooMany, "map<text,float>: count 65537 is above the limit of 65536"},
        {&tooManyTexts, "map<text,text>: count 2 is above the limit of 1"},
        {&tooLong, "PresetData.paramValues: length 4194305 is above the limit of 4194304"},
        {&tooLongTogether, "map<text,text>: length 2097153 is above the limit of 2097152"},
    };
    for (const auto& entry : cases)
    {
        try
        {
            Read(Archive(*entry.preset));
            ADD_FAILURE() << entry.error;
        }
        catch (const ArchiveException& e)
        {
            EXPECT_NE(std::string(e.what()).find(entry.error), std::string::npos) << e.what();
        }
    }
}

TEST(PresetArchive, ErrorsNameTheField)
{
    PresetData preset;
    preset.id.name = "Bass";
    std::string text = Archive(preset);
    const size_t name = text.find(" 4 Bass ");
    ASSERT_NE(name, std::string::npos);
    // Replaces the three bytes " 4 " so that the name claims 400 bytes, more than the whole
    // archive holds. The ASSERT before it is needed because replace throws when given npos.
    text.replace(name, 3, " 400 ");
    try
    {
        Read(text);
        ADD_FAILURE();
    }
    catch (const ArchiveException& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind(
                      "input stream error: PresetDataId.name: length 400 is beyond the ", 0),
                  0u)
            << e.what();
    }
}

// What the browser, the menus and the remote control show of a preset
// become toolkit strings: an identity whose texts are not UTF-8 refuses
// the preset, and one in any script reads back.
TEST(PresetArchive, AnIdentityWhoseTextsAreNotUtf8IsRefused)
{
    // F0 opens a four-byte sequence, but E6 is no continuation byte, and FF never occurs in UTF-8.
    // The overlong slash among the cases is different: its bytes have the right pattern, but two
    // of them encode what one must.
    const std::string cut = "Lead\xF0\xE6\xFF";
    const std::vector<std::pair<const char*, std::function<void(PresetDataId&)>>> cases = {
        {"name", [&](PresetDataId& id) { id.name = cut; }},
        {"bank", [&](PresetDataId& id) { id.pack = cut; }},
        {"comment", [&](PresetDataId& id) { id.comment = "an overlong slash \xC0\xAF"; }},
        {"a metadata value", [&](PresetDataId& id) { id.metadata["Notes"] = cut; }},
        {"a metadata key", [&](PresetDataId& id) { id.metadata[cut] = "1"; }},
    };
    for (const auto& [what, damage] : cases)
    {
        // Built anew for each case, so that only one text is damaged at a time and every refusal
        // belongs to the case named in the failure message.
        PresetData preset = FullPreset();
        damage(preset.id);
        try
        {
            Read(Archive(preset));
            ADD_FAILURE() << what;
        }
        catch (const std::exception& e)
        {
            EXPECT_EQ(std::string(e.what()), "a text of the preset's identity is not UTF-8") << what;
        }
    }
    // The first version's identity too: read, it would write an archive
    // that no longer reads.
    const std::string firstVersion = Tokens()
                                         .R("0 0 3 4 5 7 1")
                                         .R("0 0")
                                         .S(cut)
                                         .S("Me")
                                         .S("Bass")
                                         .N(1)
                                         .R("0 0 0 7")
                                         .R("0 0 1 0 0 0")
                                         .S("A")
                                         .N(2)
                                         .R("0 0 0 0 0 0")
                                         .text;
    try
    {
        Read(firstVersion);
        ADD_FAILURE() << "the first version";
    }
    catch (const std::exception& e)
    {
        EXPECT_EQ(std::string(e.what()), "a text of the preset's identity is not UTF-8");
    }
    PresetData preset = FullPreset();
    // Holds sequences of two, three and four bytes, so the check must accept every length of
    // multi-byte character.
    preset.id.name = "Cl\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9";
    EXPECT_EQ(Read(Archive(preset)).id.name, preset.id.name);
}

TEST(PresetComparison, LoadingNeedsTheHeader)
{
    EXPECT_THROW(Read(""), ArchiveException);
    // These numbers would be the class information of a preset and its id, but without the
    // signature in front they must be refused.
    EXPECT_THROW(Read("0 7 0 7"), ArchiveException);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
