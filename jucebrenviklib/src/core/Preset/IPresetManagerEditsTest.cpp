/*
 * Checks how the preset manager turns a single into a multi and back, and how it loads a preset
 * into one child. EditingManager acts as its own browser hooks and keeps the undo system, the
 * loading flag and the known preset files in plain members. PartsWrapper stands for the
 * instrument's parameters and notes the loading flag at the moment of a write. Tests call the
 * manager, then compare the preset's ids, the parameter values, the order of flag changes and the
 * undo transactions.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Two parts of slot 0, named with the part keys of instrument 7.
class PartsWrapper : public IPresetParamWrapper
{
public:
    // Ids 1 and 2 belong to part 0, 101 and 102 to part 1. Part 1 starts at 0.0, so a value copied
    // into it can be seen.
    std::map<uint32_t, std::pair<std::string, float>> values = {{1, {"PROG1_Cutoff", 0.3f}},
                                                                {2, {"PROG1_Level", 0.6f}},
                                                                {101, {"PROG2_Cutoff", 0.0f}},
                                                                {102, {"PROG2_Level", 0.0f}}};
    // What the manager's loading flag was at every write.
    std::vector<bool>* loadingAtWrite = nullptr;
    // Must be set whenever loadingAtWrite is, as a write then reads it without a check.
    const bool* loading = nullptr;

    void ApplyParameter(const PresetData& preset, uint32_t id, int32_t) override
    {
        // The parameter is looked up by its name in the preset. If the preset does not hold it,
        // the value stays and no write is noted.
        if (const auto found = preset.paramValues.find(values.at(id).first);
            found != preset.paramValues.end())
        {
            values.at(id).second = found->second;
            if (loadingAtWrite != nullptr)
                loadingAtWrite->push_back(*loading);
        }
    }
    void CaptureParameter(PresetData& preset, uint32_t id, int32_t) override
    {
        preset.paramValues[values.at(id).first] = values.at(id).second;
    }
    // Id 2 is in part 0, id 101 in part 1.
    int32_t GetParameterPart(uint32_t id) const override { return id >= 100 ? 1 : 0; }
    std::vector<uint32_t> GetParameterIds(uint32_t slot, int32_t) const override
    {
        std::vector<uint32_t> ids;
        if (slot == 0)
            for (const auto& [id, value] : values)
                ids.push_back(id);
        return ids;
    }
    std::string GetInstrumentVersion(int32_t) const override { return {}; }
};

class EditingManager : public IPresetManager, public IPresetBrowserHooks
{
public:
    explicit EditingManager(bool withWrapper = true)
    {
        // Registers the manager as its own hooks, so the overrides below receive its calls.
        SetBrowserHooks(*this);
        if (withWrapper)
        {
            auto parts = std::make_unique<PartsWrapper>();
            // The plain pointer is taken before the wrapper is handed over, as the unique_ptr is
            // empty afterwards. It lets tests read the values.
            wrapper = parts.get();
            wrapper->loadingAtWrite = &loadingAtWrite;
            wrapper->loading = &loading;
            SetPresetParamWrapper(std::move(parts));
        }
    }
    IUndoSystem* GetUndoSystem() override { return &undo; }
    void SetPresetLoading(bool on, int32_t) override
    {
        loading = on;
        // Keeps the whole sequence of changes, because the final flag alone would not show whether
        // it was ever raised.
        loadingChanges.push_back(on);
    }
    // The host's manager records the preset as it was; a step stands for it.
    void FinishPresetUndoStep() override
    {
        undo.AddLambdaChange([] { return true; }, [] { return true; }, "preset");
    }
    bool HasPresetBrowser() const override { return true; }
    std::string FindPresetFilePath(const PresetDataId& id) override
    {
        // Files are found by name alone, and an empty path means that there is none.
        return files.count(id.name) != 0 ? files.at(id.name) : std::string();
    }

    WrapperLib::UndoSystem undo;
    PartsWrapper* wrapper = nullptr;
    bool loading = false;
    std::vector<bool> loadingChanges;
    std::vector<bool> loadingAtWrite;
    std::map<std::string, std::string> files;
};

PresetDataId SingleOf(int32_t instrument)
{
    PresetDataId id;
    id.name = "Strings";
    id.pack = "Bank";
    id.instrumentId = instrument;
    return id;
}

TEST(IPresetManagerEditsTest, ASingleBecomesAMultiOfItsInstrumentsPartsInOneUndoStep)
{
    EditingManager manager;
    manager.GetCurrentPreset().id = SingleOf(13);
    manager.ConvertCurrentEditedPresetFromSingleToMulti(false);
    const PresetData& preset = manager.GetCurrentPreset();
    EXPECT_EQ(preset.id.mode, 1);
    ASSERT_EQ(preset.children.size(), 12u);
    // Instrument 13 has twelve parts. Each child starts as the single itself, still in mode 0,
    // with an empty part list of its own.
    for (const PresetDataId& child : preset.children)
        EXPECT_TRUE(child == SingleOf(13));
    EXPECT_EQ(preset.childrenParts, std::vector<std::vector<PresetDataId>>(12));
    ASSERT_EQ(manager.undo.GetNumberOfTransactions(), 1);
    // Transactions are counted from 1, so this is the first and only one.
    EXPECT_EQ(manager.undo.GetTransactionName(1), "Convert to Multi");
    EXPECT_FALSE(manager.undo.IsTransactionOpen());

    // Already a multi: nothing more happens.
    manager.ConvertCurrentEditedPresetFromSingleToMulti(false);
    EXPECT_EQ(manager.undo.GetNumberOfTransactions(), 1);
    manager.ConvertCurrentEditedPresetFromMultiToSingle();
    EXPECT_EQ(manager.GetCurrentPreset().id.mode, 0);
    // Going back to a single changes the mode and leaves the children in place.
    EXPECT_EQ(manager.GetCurrentPreset().children.size(), 12u);
}

TEST(IPresetManagerEditsTest, AnInstrumentWithoutPartsBecomesAMultiWithoutChildren)
{
    EditingManager manager;
    manager.GetCurrentPreset().id = SingleOf(51);
    // A part list left from before, which the conversion has to clear.
    manager.GetCurrentPreset().childrenParts.resize(1);
    manager.ConvertCurrentEditedPresetFromSingleToMulti(true);
    EXPECT_EQ(manager.GetCurrentPreset().id.mode, 1);
    EXPECT_TRUE(manager.GetCurrentPreset().children.empty());
    EXPECT_TRUE(manager.GetCurrentPreset().childrenParts.empty());
    EXPECT_TRUE(manager.loadingChanges.empty()) << "no part to copy into";
}

TEST(IPresetManagerEditsTest, CopyingTheFirstPartWritesItOnceUnderTheLoadingFlag)
{
    EditingManager manager;
    manager.GetCurrentPreset().id = SingleOf(7);
    manager.ConvertCurrentEditedPresetFromSingleToMulti(true);
    EXPECT_EQ(manager.wrapper->values.at(101).second, 0.3f);
    EXPECT_EQ(manager.wrapper->values.at(102).second, 0.6f);
    // The flag is raised and cleared once around the whole copy, not once for each parameter.
    EXPECT_EQ(manager.loadingChanges, (std::vector<bool>{true, false}));
    // Two entries are the two parameters of part 1. Part 0 is the source and is not written again.
    EXPECT_EQ(manager.loadingAtWrite, (std::vector<bool>{true, true}));
}

TEST(IPresetManagerEditsTest, TurningAPlayerSingleKeepsTheNameOfThePartThatStays)
{
    struct Case
    {
        size_t children;
        int32_t removed;
        const char* name;
    };
    // The removed part is counted from 1: without part 2 "First" stays, without part 1 "Second".
    // With a single child there is no second part to choose between, and the preset keeps
    // "Player".
    for (const Case& c : {Case{2, 2, "First"}, Case{2, 1, "Second"}, Case{1, 2, "Player"}})
    {
        EditingManager manager;
        PresetData& preset = manager.GetCurrentPreset();
        preset.id.name = "Player";
        preset.id.mode = 1;
        preset.children.resize(c.children);
        preset.children[0].name = "First";
        if (c.children > 1)
            preset.children[1].name = "Second";
        EXPECT_TRUE(manager.TurnMultiToSingle(c.removed));
        EXPECT_EQ(preset.id.name, c.name);
        EXPECT_EQ(preset.id.mode, 0);
    }
}

TEST(IPresetManagerEditsTest, LoadingIntoAChildAppliesTheSourcePartOrNothing)
{
    Brenvik::testing::TempFolder folder;
    EditingManager manager;
    manager.GetCurrentPreset().id = SingleOf(7);
    manager.GetCurrentPreset().children = {SingleOf(7), SingleOf(7)};
    PresetData other;
    other.id = SingleOf(7);
    other.id.name = "Brass";
    // Holds values for the first part only. Loading into child 1 has to turn PROG1 names into
    // PROG2 names before they are applied.
    other.paramValues = {{"PROG1_Cutoff", 0.9f}, {"PROG1_Level", 0.1f}};
    const std::string path = folder / "Bank/Brass";
    ASSERT_TRUE(PresetData::WritePresetFile(path, other));
    manager.files["Brass"] = path;

    manager.LoadPresetInChild(other.id, -1, 1);
    // The stored PROG1_Cutoff of 0.9 arrives at id 101, PROG2_Cutoff. The last argument counts
    // children from 0, so 1 is the second.
    EXPECT_EQ(manager.wrapper->values.at(101).second, 0.9f);
    EXPECT_EQ(manager.wrapper->values.at(1).second, 0.3f) << "part 0 untouched";
    EXPECT_EQ(manager.GetCurrentPreset().children[1].name, "Brass");
    EXPECT_EQ(manager.loadingChanges, (std::vector<bool>{true, false}));
    // The wrapper's writes do not reach the undo system, so the transaction around the load stays
    // empty and is not kept.
    EXPECT_EQ(manager.undo.GetNumberOfTransactions(), 0) << "no change was recorded in it";

    // A preset the database has no file for changes nothing; the flag is
    // cleared again.
    PresetDataId missing = SingleOf(7);
    missing.name = "Gone";
    manager.LoadPresetInChild(missing, 0, 0);
    EXPECT_EQ(manager.GetCurrentPreset().children[0].name, "Strings");
    EXPECT_FALSE(manager.loading);

    // Inside a transaction of the caller's, no transaction of its own.
    manager.undo.BeginTransaction("Caller", true);
    manager.LoadPresetInChild(other.id, 0, 0);
    // The load must leave the caller's transaction open, otherwise the caller's later changes
    // would fall outside of it.
    EXPECT_TRUE(manager.undo.IsTransactionOpen());
    manager.undo.EndTransaction(false);
}

TEST(IPresetManagerEditsTest, WithoutAWrapperNothingIsTouchedAndTheFlagStaysClear)
{
    EditingManager manager(false);
    manager.GetCurrentPreset().id = SingleOf(7);
    // The missing wrapper has to be noticed first. An exception after the flag was raised or a
    // transaction begun could leave either of them set, and one after the mode changed would leave
    // half a multi.
    EXPECT_THROW(manager.LoadPresetInChild(SingleOf(7), 0, 1), CException);
    EXPECT_THROW(manager.ConvertCurrentEditedPresetFromSingleToMulti(true), CException);
    EXPECT_TRUE(manager.loadingChanges.empty());
    EXPECT_FALSE(manager.undo.IsTransactionOpen());
    EXPECT_EQ(manager.GetCurrentPreset().id.mode, 0);
}

TEST(IPresetManagerEditsTest, APlayerChildWithoutItsPartListIsRefused)
{
    EditingManager manager;
    PresetData& preset = manager.GetCurrentPreset();
    preset.id.instrumentId = 60;
    preset.id.mode = 1;
    preset.children = {SingleOf(7), SingleOf(7)};
    // Two children but no part lists, so there is no entry that belongs to the current child.
    preset.childrenParts.clear();
    // Counted from 1, so this selects children[1].
    manager.SetCurrentChild(2);
    // The conversion applies to the current child here. It is given up quietly, without an
    // exception, and the child remains a single.
    EXPECT_NO_THROW(manager.ConvertCurrentEditedPresetFromSingleToMulti(false));
    EXPECT_EQ(preset.children[1].mode, 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
