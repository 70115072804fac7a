/*
 * Checks the mode flags against marker files written to temporary folders, both by hand and
 * through the writer. Two further tests cover the JSON description of a preset and the stripping
 * of number suffixes, which work on values alone and touch no files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/Preset/PresetDescription.h"
#include "jucebrenviklib/src/model/Preset/SoundDesignMode.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The rows pair marker contents with the three flags; "both markers" shows that the validator flag
// gives way to the sound-design marker.
TEST(SoundDesignModeTest, TheMarkerFilesSetTheModes)
{
    struct Case
    {
        const char* what;
        const char* soundDesign; // content, or null for no file
        bool validator;
        bool marker;
        bool soundDesignMode;
        bool validatorMode;
    };
    const Case cases[] = {
        {"no marker", nullptr, false, false, false, false},
        {"both markers", "1", true, true, true, false},
        {"marker starting with 0", "0 off", false, true, false, false},
        {"empty marker", "", false, true, true, false},
        {"validator only", nullptr, true, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new folder for each row, so no marker is left over from the row before.
        Brenvik::testing::TempFolder folder;
        // The temporary stream is closed at the end of the statement, so the content is on disk
        // before the flags are read.
        if (c.soundDesign != nullptr)
            std::ofstream(folder / "sounddesignmode.txt") << c.soundDesign;
        // Writing nothing still creates the file, and its existence is all that counts.
        if (c.validator)
            std::ofstream(folder / "validatormode.txt") << "";
        const SoundDesignModeFlags flags = GetSoundDesignMode(folder.Path());
        EXPECT_EQ(flags.markerPresent, c.marker);
        EXPECT_EQ(flags.soundDesignMode, c.soundDesignMode);
        EXPECT_EQ(flags.validatorMode, c.validatorMode);
    }
}

// The mode written is the mode read at the next start; a folder that does
// not exist is refused.
TEST(SoundDesignModeTest, TheWrittenMarkerIsReadBack)
{
    Brenvik::testing::TempFolder folder;
    // The sequence covers creating the marker and then overwriting it in both directions.
    // Switching off writes "0" and keeps the file, so markerPresent stays true.
    for (const bool on : {true, false, true})
    {
        ASSERT_TRUE(WriteSoundDesignModeMarker(folder.Path(), on)) << on;
        const SoundDesignModeFlags flags = GetSoundDesignMode(folder.Path());
        EXPECT_TRUE(flags.markerPresent) << on;
        EXPECT_EQ(flags.soundDesignMode, on);
    }
    EXPECT_FALSE(WriteSoundDesignModeMarker(folder / "missing", true));
    EXPECT_FALSE(GetSoundDesignMode(folder / "missing").markerPresent);
}

TEST(SoundDesignModeTest, DescriptionsNameUserPresetsAndOnlyThePathOfFactoryOnes)
{
    PresetDataId id;
    id.name = "Lead";
    id.pack = "Mine";
    id.type = "Keys";
    id.instrumentId = 51;
    // The whole object is compared, so an extra key would fail too. The path joins the product
    // folder, User or Factory, the pack and the name; the type is not part of it. The true
    // argument is what gives "preset_modified" here.
    EXPECT_EQ(GetPresetDescriptionJson(id, true), nlohmann::json({{"path", "Morv V/User/Mine/Lead"},
                                                                  {"preset_name", "Lead"},
                                                                  {"type_name", "Keys"},
                                                                  {"instrument_name", "Morv"},
                                                                  {"preset_modified", "1"}}));
    id.isFactory = true;
    EXPECT_EQ(GetPresetDescriptionJson(id, false), nlohmann::json({{"path", "Morv V/Factory/Mine/Lead"}}));
    id.isFactory = false;
    id.instrumentId = 105;
    // An id without a known name still gets the key, with empty text; at() would throw if it were
    // missing.
    EXPECT_EQ(GetPresetDescriptionJson(id, false).at("instrument_name"), "");
}

// The suffix is an underscore followed by digits up to the end of the text. "Bank_" has no digits
// and "Bank_2_x" does not end in them, so both stay, while "_12" is all suffix and leaves nothing.
TEST(SoundDesignModeTest, OnlyAFinalNumberSuffixIsStripped)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Bank_12", "Bank"}, {"Bank_2_x", "Bank_2_x"}, {"Bank_", "Bank_"}, {"", ""},
        {"_12", ""},         {"Bank", "Bank"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(StripNumberSuffix(text), expected) << text;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
