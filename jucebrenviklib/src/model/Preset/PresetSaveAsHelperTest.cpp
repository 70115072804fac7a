/*
 * These tests pin which origin fields and time a saved id carries, and the order in which the
 * save-as checks are asked. A stub manager switches sound-design mode, and a recording subclass
 * stands in for the pop-up, noting every virtual call and refusing at a chosen check. Both are
 * driven through BuildSaveId directly or through GetCheckedSaveId, which calls BuildSaveId and
 * then the checks.
 */
#include "jucebrenviklib/src/model/Preset/PresetSaveAsHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Only the sound-design switch is overridden, so what SavesAsFactory answers in these tests has to
// follow from it through the base class.
class SaveAsManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() override { return soundDesign; }
    bool soundDesign = false;
};

// Records the order of its calls; refuses at the check named refuseAt.
class RecordingSaveAs final : public PresetSaveAsHelper
{
public:
    using PresetSaveAsHelper::PresetSaveAsHelper;

    // Follows the pattern the base asks of a pop-up: the base builds the id first, then the
    // entered name replaces the source's. The base reads the origin name from its own sourceId, so
    // "Lead 3" is still remembered.
    PresetDataId BuildSaveId() override
    {
        calls.push_back("build");
        PresetDataId id = PresetSaveAsHelper::BuildSaveId();
        id.name = "Entered";
        return id;
    }
    bool CheckBankName(const PresetDataId& id) override { return Check("bank", id); }
    bool CheckCaseOverwrite(const PresetDataId& id) override { return Check("case", id); }
    bool CheckFactoryOverwrite(const PresetDataId& id) override { return Check("factory", id); }
    bool ConfirmOverwrite(const PresetDataId& id) override { return Check("confirm", id); }

    std::vector<std::string> calls;
    std::string refuseAt;

private:
    // The name test proves that each check receives the id from the override above and not the
    // bare source id. An empty refuseAt equals no check's name, so nothing is refused.
    bool Check(const char* name, const PresetDataId& id)
    {
        calls.push_back(name);
        EXPECT_EQ(id.name, "Entered");
        return refuseAt == name;
    }
};

PresetDataId FactorySource()
{
    PresetDataId id("Lead 3", "Core Pack", "Lead", "Someone", 0);
    id.isFactory = true;
    // A time far in the past, so that an id whose time was merely copied fails the bounds in the
    // first test.
    id.timeLastSave = 12;
    return id;
}

uint64_t Now()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

TEST(PresetSaveAsHelperTest, AFactoryPresetSavedByTheUserRemembersWhereItCameFrom)
{
    SaveAsManager manager;
    RecordingSaveAs helper(&manager, FactorySource());
    // Taken before the save and again after it, in whole seconds from the same clock, so the stamp
    // must lie between the two even if a second passes.
    const uint64_t before = Now();
    const PresetDataId id = helper.BuildSaveId();
    EXPECT_GE(id.timeLastSave, before);
    EXPECT_LE(id.timeLastSave, Now());
    EXPECT_FALSE(id.isFactory);
    EXPECT_TRUE(id.originalFactory);
    EXPECT_EQ(id.originalPackName, "Core Pack");
    EXPECT_EQ(id.originalPresetName, "Lead 3");

    // A user preset keeps the origin it already had.
    PresetDataId user = FactorySource();
    user.isFactory = false;
    // With isFactory false the origin block is skipped, so this value has to come through
    // unchanged.
    user.originalPackName = "Earlier";
    RecordingSaveAs userHelper(&manager, user);
    const PresetDataId saved = userHelper.BuildSaveId();
    EXPECT_FALSE(saved.originalFactory);
    EXPECT_EQ(saved.originalPackName, "Earlier");
    EXPECT_TRUE(saved.originalPresetName.empty());
}

TEST(PresetSaveAsHelperTest, SoundDesignModeSavesIntoFactoryAndKeepsTheOrigin)
{
    Brenvik::testing::LogCapture log({"preset"}, kLogNotice);
    SaveAsManager manager;
    manager.soundDesign = true;
    PresetDataId source = FactorySource();
    // The source is a factory preset here, yet "Core Pack" must not replace this value: the
    // factory branch returns before the origin is written.
    source.originalPackName = "Kept";
    RecordingSaveAs helper(&manager, source);
    const PresetDataId id = helper.BuildSaveId();
    EXPECT_TRUE(id.isFactory);
    EXPECT_FALSE(id.originalFactory);
    EXPECT_EQ(id.originalPackName, "Kept");
    EXPECT_TRUE(id.originalPresetName.empty());
    EXPECT_EQ(log.Matching("Sound Design Mode : save into Factory").size(), 1u);
}

TEST(PresetSaveAsHelperTest, TheChecksRunInOrderAndStopAtTheFirstRefusal)
{
    SaveAsManager manager;
    struct Case
    {
        const char* refuseAt;
        std::vector<std::string> calls;
        bool saved;
    };
    // Each row holds the check that refuses, the calls expected up to and including it, and
    // whether an id comes back. The first and last rows have the same calls and differ only in the
    // result.
    const Case cases[] = {
        {"", {"build", "bank", "case", "factory", "confirm"}, true},
        {"bank", {"build", "bank"}, false},
        {"case", {"build", "bank", "case"}, false},
        {"factory", {"build", "bank", "case", "factory"}, false},
        {"confirm", {"build", "bank", "case", "factory", "confirm"}, false},
    };
    for (const Case& c : cases)
    {
        // A new helper per row, because calls only grows.
        RecordingSaveAs helper(&manager, FactorySource());
        helper.refuseAt = c.refuseAt;
        const std::optional<PresetDataId> id = helper.GetCheckedSaveId();
        EXPECT_EQ(helper.calls, c.calls) << c.refuseAt;
        ASSERT_EQ(id.has_value(), c.saved) << c.refuseAt;
        if (id)
        {
            EXPECT_EQ(id->name, "Entered");
        }
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
