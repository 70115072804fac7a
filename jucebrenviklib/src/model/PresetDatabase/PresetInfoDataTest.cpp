/*
 * Checks first the merging of single values and then, on a real database, the reading, merging and
 * finding of whole presets. The second test stores presets A and B, which share a bank name but
 * not a bank, and a third one with few fields, and runs its checks on those rows. Its order
 * matters, because the last checks refill a record that earlier ones filled.
 */
#include "jucebrenviklib/src/model/PresetDatabase/PresetInfoData.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(PresetInfoDataTest, DifferingValuesMarkTheFieldMixed)
{
    struct Case
    {
        std::vector<std::string> values;
        std::string merged;
        bool mixed;
    };
    // The second and third case hold the same values in opposite order: an empty value before "b"
    // is passed over, one after it counts as a difference. In the last case a value that returns
    // after a difference does not undo the mark.
    const Case cases[] = {
        {{"a", "b"}, "", true},        {{"", "b"}, "b", false},     {{"b", ""}, "", true},
        {{"a", "a", "a"}, "a", false}, {{"a", "b", "a"}, "", true},
    };
    for (const Case& c : cases)
    {
        PresetInfoData info;
        for (const std::string& value : c.values)
            MergeInfoField(info, PresetInfoData::kComment, value);
        EXPECT_EQ(info.comment, c.merged) << ::testing::PrintToString(c.values);
        EXPECT_EQ(info.IsMixed(PresetInfoData::kComment), c.mixed) << ::testing::PrintToString(c.values);
        // Merging the comment, code 12, must touch no other bit of the mask.
        EXPECT_EQ(info.mixedMask & ~(uint64_t{1} << 12), 0u);
    }
    PresetInfoData other;
    // Code 40 has no field of its own, so its values meet in extra, yet it is marked under its own
    // bit.
    MergeInfoField(other, 40, "x");
    MergeInfoField(other, 40, "y");
    EXPECT_EQ(other.extra, "");
    EXPECT_TRUE(other.IsMixed(40));
}

TEST(PresetInfoDataTest, TheInformationOfSeveralPresetsIsMerged)
{
    Brenvik::testing::TempFolder folder;
    PresetBrowserModel model(folder / "db.db3", Brenvik::testing::SystemSqliteLibrary());
    ASSERT_NE(model.GetDatabase(), nullptr);
    // The information query joins Instruments with an inner join, so without this row no preset
    // would be found.
    model.RegisterInstrument(51);
    const auto add = [&model](const std::string& name, const std::string& bank, bool factory,
                              const std::string& comment, const std::string& artist)
    {
        PresetDataId id;
        id.name = name;
        id.pack = bank;
        id.isFactory = factory;
        id.instrumentId = 51;
        id.soundDesigner = "Ann";
        id.type = "Keys";
        id.subtype = "Piano";
        id.comment = comment;
        id.artist = artist;
        // A gets Warm and Soft, B gets Dark and Soft: one shared name and one of its own for each.
        id.characteristics = {{"Styles", {name == "A" ? "Warm" : "Dark", "Soft"}}};
        model.RegisterPresetCharacteristics(id.characteristics);
        const int64_t key = model.AddOrUpdatePreset(id, "/p/" + name, 1);
        // The keys are loaded after the names were registered, or the new names would be missing
        // from the map.
        model.LinkPresetToCharacteristics(id.characteristics, key, model.LoadCharacteristicKeys());
        return key;
    };
    const int64_t a = add("A", "O'Brien", false, "", "");
    const int64_t b = add("B", "O'Brien", true, "two", "Bo");

    // A preset saved without subtype or designer still has its information.
    PresetDataId bare;
    bare.name = "Bare";
    bare.pack = "Mine";
    bare.instrumentId = 51;
    const int64_t c = model.AddOrUpdatePreset(bare, "/p/Bare", 1);
    EXPECT_EQ(InitInfoFromKey(c, model).name, "Bare");

    PresetInfoData one = InitInfoFromKey(a, model);
    EXPECT_EQ(one.keys, (std::vector<std::string>{std::to_string(a)}));
    EXPECT_EQ(one.name, "A");
    EXPECT_EQ(one.packName, "O'Brien");
    EXPECT_EQ(one.artist, "");
    EXPECT_EQ(one.filePath, "/p/A");
    EXPECT_FALSE(one.factory);

    PresetInfoData both;
    // The spare text and bit 20 lie outside what a fill clears, and both are checked again
    // afterwards.
    both.spare = "kept";
    both.mixedMask = uint64_t{1} << 20;
    FillInfoFromKeys(both, {a, b}, model);
    EXPECT_EQ(both.keys.size(), 2u);
    EXPECT_EQ(both.name, "");
    EXPECT_TRUE(both.IsMixed(PresetInfoData::kName));
    // A has no comment, so B's is taken without marking the field.
    EXPECT_EQ(both.comment, "two");
    EXPECT_FALSE(both.IsMixed(PresetInfoData::kComment));
    // A user and a factory bank of one name.
    EXPECT_EQ(both.packName, "O'Brien");
    // The bank names agree but the keys do not, so only the key is mixed.
    EXPECT_EQ(both.packKey, "");
    EXPECT_TRUE(both.IsMixed(PresetInfoData::kPackKey));
    EXPECT_EQ(both.designer, "Ann");
    EXPECT_TRUE(both.factory);
    EXPECT_EQ(both.spare, "kept");
    EXPECT_TRUE(both.IsMixed(20));

    using Characteristics = std::map<std::string, std::vector<std::string>>;
    // Soft belongs to both presets and is listed once, with the names in alphabetical order.
    EXPECT_EQ(GetPresetCharacteristics({a, b}, model),
              (Characteristics{{"Styles", {"Dark", "Soft", "Warm"}}}));
    EXPECT_EQ(GetPresetCharacteristics({a}, model), (Characteristics{{"Styles", {"Soft", "Warm"}}}));

    // The preset a record describes, by its path or, without one, by what
    // names it.
    struct KeyCase
    {
        const char* path;
        const char* name;
        bool factory;
        std::string key;
    };
    // The second case has a name that would match, but its unknown path decides and gives no key.
    // The fourth finds nothing because A lies in the user bank, not in the factory bank of that
    // name.
    const KeyCase keyCases[] = {
        {"/p/B", "", false, std::to_string(b)}, {"/p/none", "A", false, ""},
        {"", "A", false, std::to_string(a)},    {"", "A", true, ""},
        {"", "B", true, std::to_string(b)},
    };
    for (const KeyCase& c : keyCases)
    {
        PresetInfoData info;
        info.filePath = c.path;
        info.name = c.name;
        info.packName = "O'Brien";
        info.instrumentKey = "51";
        info.factory = c.factory;
        EXPECT_EQ(LookUpInfoPresetKey(info, model), c.key) << c.path << c.name << c.factory;
    }

    // Filling from no keys runs no query but still clears the record, the mixed marks of the known
    // fields included.
    FillInfoFromKeys(both, {}, model);
    EXPECT_TRUE(both.keys.empty());
    EXPECT_EQ(both.designer, "");
    EXPECT_FALSE(both.IsMixed(PresetInfoData::kName));
    EXPECT_EQ(InitInfoFromKey(9999, model).keys.size(), 0u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
