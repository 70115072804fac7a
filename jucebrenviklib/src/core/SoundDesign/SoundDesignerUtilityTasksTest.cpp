/*
 * Runs the batch tasks against real preset files in a rig folder and checks the files, the status
 * text and the result list afterwards. The tests write presets first, start a browser over the
 * folders, build a controller for one instrument and usually narrow it to a pack. Tasks that save
 * go mostly through RunBatchTask, which keeps this thread's messages flowing until the worker has
 * finished; reading files or status earlier would race with it. Calls that are refused before any
 * save are made directly. Presets are read back from disk, so the checks see what was stored and
 * not what the controller holds in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"
#include "jucebrenviklib/src/core/SoundDesign/fixtures/SoundDesignRig.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::UtilityTasksTest
{
namespace
{

namespace fs = std::filesystem;
using Brenvik::testing::SoundDesignRig;

// Its presets live in the "Morv V" folder, which the expected paths below spell out.
constexpr int32_t kProduct = 51;
// An effect with the variations "Stereo" and "Mono".
constexpr int32_t kEffect = 54;

// Builds a complete factory preset. With isFactory set, the file lands under
// <instrument>/Factory/<pack>/<name>, the layout the path checks rely on. The comment text also
// serves as a marker that a preset came through a task unharmed.
PresetData MakePreset(const std::string& pack, const std::string& name, int32_t instrument = kProduct)
{
    PresetData preset;
    preset.id.name = name;
    preset.id.pack = pack;
    preset.id.isFactory = true;
    preset.id.instrumentId = instrument;
    preset.id.soundDesigner = "Brenvik";
    preset.id.type = "Bass";
    preset.id.subtype = "Bass Line";
    preset.id.comment = "A long enough comment here.";
    return preset;
}

PresetData Read(const std::string& path)
{
    PresetData read;
    // EXPECT is needed because ASSERT cannot be used in a function that returns a value. After a
    // failed read the caller still gets a record, and a later at() on it may throw. The path is
    // printed to tell which file was meant.
    EXPECT_TRUE(PresetData::ReadPresetFile(path, read, 0)) << path;
    return read;
}

// A worker task whose saves wait for the message thread, which this thread
// is: its messages are dispatched until the task has finished.
void RunBatchTask(SoundDesignerModeController& controller, std::function<void()> job)
{
    // The tests pass true here for tasks whose saves need this thread. The ResetMacros calls pass
    // false, and their results are checked straight after RunTask without any pumping.
    controller.RunTask(std::move(job), true);
    // A failed ASSERT leaves this helper and not the calling test, so the checks after a timed-out
    // task still run and may fail as well.
    ASSERT_TRUE(Brenvik::testing::PumpMessagesUntil(
        [&controller]() { return controller.GetTaskState() == TaskState::Finished; }));
    // Comes after the wait because it expects a task that has reached Finished. The tests read
    // status and files after this step.
    ASSERT_TRUE(controller.CompleteFinishedTask());
}

std::vector<std::string> NoDictionaries()
{
    return {};
}

// The browser over both instruments' folders.
PresetBrowserController& StartOverBoth(SoundDesignRig& rig)
{
    auto browser = std::make_unique<PresetBrowserController>(
        rig.root + "/db.db3", &rig.manager,
        std::vector<std::string>{"Morv V", GetInstrumentName(kEffect, true)},
        Brenvik::testing::SystemSqliteLibrary());
    // Set before Initialize, so that the browser starts as if no database had been there and has
    // to take the presets from the folders.
    browser->Population().SetDatabaseExisted(false);
    browser->Initialize(true, false, false);
    // Ownership goes to the manager and the local pointer is empty afterwards, which is why the
    // reference returned is fetched from the manager.
    rig.manager.SetBrowserController(std::move(browser));
    return *rig.manager.GetBrowserController();
}

// Covers numbers, refused numbers, new entries and words on three presets that differ in what they
// hold: One has Cutoff and Label, Three has Cutoff, and Two has neither.
TEST(SoundDesignerUtilityTasksTest, AParameterIsSetOnlyWhereItsValueOrTextCanGo)
{
    SoundDesignRig rig;
    const std::string bank = rig.root + "/Morv V/Factory/Edit Pack/";
    PresetData one = MakePreset("Edit Pack", "One");
    one.paramValues["Cutoff"] = 0.1f;
    one.paramTexts["Label"] = "old";
    rig.Write(one);
    rig.Write(MakePreset("Edit Pack", "Two"));
    PresetData three = MakePreset("Edit Pack", "Three");
    three.paramValues["Cutoff"] = 0.2f;
    rig.Write(three);
    rig.Start();
    SoundDesignerModeController controller(rig.manager, kProduct, NoDictionaries());
    controller.selectedPack = "Edit Pack";

    struct Case
    {
        std::string parameter;
        std::string value;
        bool isNew;
        // The value of One, Two and Three afterwards; -1: none.
        float expected[3];
    };
    // The rows run in order on the same files, so each expectation builds on the one before. The
    // refused 1.5 and -1 leave the 0.5 of the first row in place. The fourth row adds Cutoff to
    // Two through isNew, and that is why the fifth reaches all three presets without it.
    const Case cases[] = {
        {"Cutoff", "0.5", false, {0.5f, -1.0f, 0.5f}},
        {"Cutoff", "1.5", false, {0.5f, -1.0f, 0.5f}},
        {"Cutoff", "-1", true, {0.5f, -1.0f, 0.5f}},
        {"Cutoff", "0", true, {0.0f, 0.0f, 0.0f}},
        {"Cutoff", "1", false, {1.0f, 1.0f, 1.0f}},
        // Too small for a normal float: the nearest one is written.
        {"Cutoff", "1e-40", false, {1e-40f, 1e-40f, 1e-40f}},
    };
    for (const Case& c : cases)
    {
        RunBatchTask(controller, [&]() { controller.SetParameterValue(c.parameter, c.value, c.isNew); });
        // The same message is expected for the refused rows, since the count covers the presets
        // gone through and not the ones changed.
        EXPECT_EQ(controller.GetStatus().text, c.parameter + "  changed to " + c.value + " for 3 presets");
        EXPECT_EQ(controller.GetStatus().kind, MessageKind::Success);
        int k = 0;
        for (const char* name : {"One", "Two", "Three"})
        {
            const PresetData read = Read(bank + name);
            const auto found = read.paramValues.find(c.parameter);
            // -1 can stand for a missing entry because it lies outside the range a task is able to
            // store.
            const float value = found == read.paramValues.end() ? -1.0f : found->second;
            // The counter moves along with the names, so their order must match the columns. The
            // comparison tolerates 4 units in the last place; 1e-40f is roughly 71000 such units
            // away from zero, so a value flushed to 0 would still be noticed.
            EXPECT_FLOAT_EQ(value, c.expected[k++]) << c.value << " " << name;
        }
    }

    // A word goes into the text of that name, where there is one.
    controller.SetParameterValue("Label", "warm", false);
    EXPECT_EQ(Read(bank + "One").paramTexts.at("Label"), "warm");
    // Two has no such text, and a word must not create one.
    EXPECT_EQ(Read(bank + "Two").paramTexts.count("Label"), 0u);
    EXPECT_EQ(controller.GetStatus().text, "Label  changed to warm for 3 presets");

    // These are positions in the operator table. "=" must not be taken for the start or end of a
    // longer operator.
    EXPECT_EQ(SoundDesignerModeController::ComparisonCode("<="), 1);
    EXPECT_EQ(SoundDesignerModeController::ComparisonCode("!="), 5);
    EXPECT_EQ(SoundDesignerModeController::ComparisonCode("="), -1);
}

// MakePreset credits "Brenvik", so changing one preset to "Ana" gives a filter something to single
// out among three.
TEST(SoundDesignerUtilityTasksTest, TheDesignerFilterPutsExactMatchesIntoTheResultList)
{
    SoundDesignRig rig;
    rig.Write(MakePreset("A Pack", "One"));
    PresetData other = MakePreset("B Pack", "Two");
    other.id.soundDesigner = "Ana";
    rig.Write(other);
    rig.Write(MakePreset("B Pack", "Three"));
    PresetBrowserController& browser = rig.Start();
    SoundDesignerModeController controller(rig.manager, kProduct, NoDictionaries());

    // The list changes on the message thread.
    auto filter = [&](const std::string& designer, size_t rows)
    {
        controller.FilterBySoundDesigner(designer);
        // Waits for the row count, as the list arrives through a message after the call has
        // returned. A wait on a count proves something when it differs from the previous one, as
        // with 3 followed by 1.
        EXPECT_TRUE(Brenvik::testing::PumpMessagesUntil([&browser, rows]()
                                                        { return browser.GetRows().size() == rows; }));
    };
    filter("ALL", 3);
    EXPECT_EQ(controller.GetStatus().text, "3 presets match. See the result list");
    // Putting in a result list leaves no preset current.
    EXPECT_EQ(browser.GetModel()->currentPresetIndex, -1);
    filter("Ana", 1);
    ASSERT_EQ(browser.GetRows().size(), 1u);
    EXPECT_EQ(browser.GetRows()[0].id.name, "Two");
    // The filter drops entries without a positive key, so a row that arrives must have one.
    EXPECT_GT(browser.GetRows()[0].key, 0);
    // Differs from "Ana" in case alone and must not match. The earlier list of one row then stays,
    // because nothing is posted when there is no match.
    controller.FilterBySoundDesigner("ana");
    EXPECT_EQ(controller.GetStatus().text, "No preset match");
    EXPECT_EQ(controller.GetStatus().kind, MessageKind::Info);
    EXPECT_EQ(browser.GetRows().size(), 1u);
}

// The steps share one preset file and build on each other: reformat, rename one, rename all, reset
// all, reset one, and finally a damaged file.
TEST(SoundDesignerUtilityTasksTest, MacrosAreResetRenamedAndReformatted)
{
    SoundDesignRig rig;
    const std::string bank = rig.root + "/Morv V/Factory/Macro Pack/";
    PresetData preset = MakePreset("Macro Pack", "Keys");
    // The first three names cover a short word, mixed case and an empty text. There is no fourth
    // entry, which shows later that reformatting adds none and that renaming all does.
    preset.paramTexts["__Macro1_Name"] = "fx";
    preset.paramTexts["__Macro2_Name"] = "fILTER cutoff";
    preset.paramTexts["__Macro3_Name"] = "";
    // Two differently shaped names, both of which a full reset has to remove.
    preset.paramValues["__Macro1"] = 0.5f;
    preset.paramValues["Macro2_Amount1"] = 0.3f;
    rig.Write(preset);
    rig.Start();
    SoundDesignerModeController controller(rig.manager, kProduct, NoDictionaries());
    controller.selectedPack = "Macro Pack";

    RunBatchTask(controller, [&]() { controller.ReformatMacros(); });
    EXPECT_EQ(controller.GetStatus().text, "Reformat Macros Done");
    PresetData read = Read(bank + "Keys");
    EXPECT_EQ(read.paramTexts.at("__Macro1_Name"), "FX");
    EXPECT_EQ(read.paramTexts.at("__Macro2_Name"), "Filter cutoff");
    EXPECT_EQ(read.paramTexts.at("__Macro3_Name"), "");
    EXPECT_EQ(read.paramTexts.count("__Macro4_Name"), 0u);

    // Index 2 is the third macro. The second one is checked too, to show that its reformatted name
    // survives a single rename.
    RunBatchTask(controller, [&]() { controller.RenameMacros(2, true); });
    EXPECT_EQ(controller.GetStatus().text, "Rename Macros Done");
    read = Read(bank + "Keys");
    EXPECT_EQ(read.paramTexts.at("__Macro2_Name"), "Filter cutoff");
    EXPECT_EQ(read.paramTexts.at("__Macro3_Name"), "Time");
    // With single false, all four names are reset and index 0 picks none of them out.
    // __Macro4_Name exists from here on.
    RunBatchTask(controller, [&]() { controller.RenameMacros(0, false); });
    read = Read(bank + "Keys");
    EXPECT_EQ(read.paramTexts.at("__Macro1_Name"), "Brightness");
    EXPECT_EQ(read.paramTexts.at("__Macro4_Name"), "Movement");

    // "All" on an ordinary single preset is saved without the instrument.
    controller.RunTask([&]() { controller.ResetMacros(0, false); }, false);
    // Neither a single macro nor a two-part preset is involved, so ResetMacros skips the block
    // that applies the preset to the instrument.
    EXPECT_EQ(rig.manager.applied, 0);
    EXPECT_EQ(controller.GetStatus().text, "Reset Macros Done");
    read = Read(bank + "Keys");
    EXPECT_EQ(read.paramValues.count("__Macro1"), 0u);
    EXPECT_EQ(read.paramValues.count("Macro2_Amount1"), 0u);
    // One macro goes through the instrument, which is not there here: the
    // preset is still saved, as the single preset it was.
    controller.RunTask([&]() { controller.ResetMacros(1, true); }, false);
    // The single flag alone is enough to enter that block. The controller's product is not the
    // player, so the record is not converted to a slot and its instrument stays kProduct through
    // the failed apply.
    EXPECT_EQ(rig.manager.applied, 1);
    EXPECT_EQ(controller.GetStatus().text, "Reset Macros Done");
    read = Read(bank + "Keys");
    EXPECT_EQ(read.id.instrumentId, kProduct);
    EXPECT_EQ(read.id.name, "Keys");

    // A preset that no longer reads ends the renaming on its error.
    {
        // The temporary stream closes at the end of the statement, so the damaged content is on
        // disk before the task starts reading.
        std::ofstream(bank + "Keys", std::ios::trunc) << "broken";
    }
    RunBatchTask(controller, [&]() { controller.RenameMacros(0, false); });
    // The text ends after the space because the name is taken from the record, which stays empty
    // when the file cannot be read.
    EXPECT_EQ(controller.GetStatus().text, "Error when loading preset ");
    EXPECT_EQ(controller.GetStatus().kind, MessageKind::Error);
}

// Contrasts two kinds of move: converting to a variation copies and keeps the originals, while
// changing the instrument takes the file out of its old folder.
TEST(SoundDesignerUtilityTasksTest, PresetsMoveToAVariationOrAnotherInstrument)
{
    SoundDesignRig rig;
    const std::string effectRoot = rig.root + "/" + GetInstrumentName(kEffect, true) + "/Factory/";
    for (const char* name : {"Echo", "Space", "Wide"})
    {
        const PresetData preset = MakePreset("Fx Pack", name, kEffect);
        fs::create_directories(effectRoot + "Fx Pack");
        ASSERT_TRUE(PresetData::SaveToFile(preset, rig.root + "/" + GetInstrumentName(kEffect, true)));
    }
    // One copy is in the variation's bank already.
    PresetData old = MakePreset("Mono", "Space", kEffect);
    // A different comment makes the old copy recognisable, so the check further down can tell a
    // replaced file from one left alone.
    old.id.comment = "the old copy";
    ASSERT_TRUE(PresetData::SaveToFile(old, rig.root + "/" + GetInstrumentName(kEffect, true)));
    StartOverBoth(rig);

    SoundDesignerModeController morv(rig.manager, kProduct, NoDictionaries());
    // "Mono" passes the test for an empty name, so the refusal comes from the instrument's
    // category.
    morv.ConvertToVariation("Mono");
    EXPECT_EQ(morv.GetStatus().text, "This instrument is not an FX.");

    SoundDesignerModeController controller(rig.manager, kEffect, NoDictionaries());
    controller.selectedPack = "Fx Pack";
    struct Refusal
    {
        std::string variation;
        std::string message;
    };
    for (const Refusal& refusal :
         {Refusal{"", "Variation is empty."}, Refusal{"Quad", "Variation Quad is not a valid variation."}})
    {
        // Refusals return before the presets are fetched or anything is saved, so no worker or
        // message pumping is required.
        controller.ConvertToVariation(refusal.variation);
        EXPECT_EQ(controller.GetStatus().text, refusal.message);
        EXPECT_EQ(controller.GetStatus().kind, MessageKind::Error);
    }
    RunBatchTask(controller, [&]() { controller.ConvertToVariation("Mono"); });
    // Of three presets, Echo and Wide have no copy yet and Space has one: 2 created, 1 replaced,
    // and 3 - 2 - 1 = 0 left.
    EXPECT_EQ(controller.GetStatus().text,
              "Convert to VariationMono: OK (Presets :2 created, 1 replaced, 0 left)");
    for (const char* name : {"Echo", "Space", "Wide"})
    {
        EXPECT_TRUE(fs::exists(effectRoot + "Fx Pack/" + name)) << name;
        const PresetData copy = Read(effectRoot + "Mono/" + name);
        // "Mono" is the second of two names, so its value is 1 / (2 - 1) = 1.
        EXPECT_FLOAT_EQ(copy.paramValues.at("Variations"), 1.0f);
        EXPECT_EQ(copy.id.comment, "A long enough comment here.");
    }

    // No instrument chosen: nothing is written.
    controller.ChangeInstrumentId("");
    // The empty name resolves to id 0, which is turned away before any preset is read.
    EXPECT_EQ(controller.GetStatus().text, "Choose an instrument first");
    // The pack selection still points at "Fx Pack", so the originals are moved and the copies in
    // the "Mono" bank are not part of this run.
    RunBatchTask(controller, [&]() { controller.ChangeInstrumentId(GetInstrumentName(kProduct, true)); });
    EXPECT_EQ(controller.GetStatus().text, "Instrument ID changed to Morv V - Please reload the bank");
    EXPECT_EQ(Read(rig.root + "/Morv V/Factory/Fx Pack/Echo").id.instrumentId, kProduct);
    // The old file must be gone, otherwise the preset would exist under both instruments.
    EXPECT_FALSE(fs::exists(effectRoot + "Fx Pack/Echo"));
}

// Uses two player presets and one single preset in a pack of the same name, so both tasks meet
// presets they must change and presets they must leave alone.
TEST(SoundDesignerUtilityTasksTest, PlayerPresetsTakeTheBaseEffectsAndSinglesBecomePlayers)
{
    SoundDesignRig rig;
    const std::string player = GetInstrumentName(kPresetPlayerInstrument, true);
    PresetData base = MakePreset("Mix Pack", "Base", kPresetPlayerInstrument);
    // Two names start with "FXBus" and must be copied. "FXB" is too short and "fxBus2" differs in
    // case, so these two must stay behind.
    base.paramValues = {{"FXBus1_Type", 0.3f}, {"FXBusReturn", 0.6f}, {"FXB", 0.9f}, {"fxBus2", 0.1f}};
    ASSERT_TRUE(PresetData::SaveToFile(base, rig.root + "/" + player));
    PresetData target = MakePreset("Mix Pack", "Player", kPresetPlayerInstrument);
    target.paramValues = {{"FXBus1_Type", 0.0f}, {"FXB", 0.0f}};
    ASSERT_TRUE(PresetData::SaveToFile(target, rig.root + "/" + player));
    rig.Write(MakePreset("Mix Pack", "Single"));
    auto browser = std::make_unique<PresetBrowserController>(rig.root + "/db.db3", &rig.manager,
                                                             std::vector<std::string>{"Morv V", player},
                                                             Brenvik::testing::SystemSqliteLibrary());
    browser->Population().SetDatabaseExisted(false);
    browser->Initialize(true, false, false);
    rig.manager.SetBrowserController(std::move(browser));
    // A player's tools work on presets of any instrument.
    SoundDesignerModeController controller(rig.manager, kPresetPlayerInstrument, NoDictionaries());
    controller.selectedPack = "Mix Pack";
    // Guards the setup: if the single preset of the other instrument were not selected, the checks
    // on skipping would prove nothing.
    ASSERT_EQ(controller.GetPresetsToProcess().size(), 3u);

    // With no base found, the task returns before its second loop, so nothing is saved and a
    // direct call is enough.
    controller.DuplicateFxFromBase("Nobody");
    EXPECT_EQ(controller.GetStatus().text, "Base Preset Nobody not initialized");
    RunBatchTask(controller, [&]() { controller.DuplicateFxFromBase("Base"); });
    EXPECT_EQ(controller.GetStatus().text, "Duplicate FX from Base: OK");
    const std::string players = rig.root + "/" + player + "/Factory/Mix Pack/";
    const PresetData read = Read(players + "Player");
    // Comparing the whole map also catches extra entries. FXBus1_Type is overwritten, FXBusReturn
    // is added, FXB keeps the target's own 0, and fxBus2 does not appear.
    EXPECT_EQ(read.paramValues,
              (std::map<std::string, float>{{"FXBus1_Type", 0.3f}, {"FXBusReturn", 0.6f}, {"FXB", 0.0f}}));
    // The single preset is refused by its instrument, yet the task goes on and ends with its OK
    // message.
    EXPECT_EQ(Read(rig.root + "/Morv V/Factory/Mix Pack/Single").paramValues.count("FXBusReturn"), 0u);

    // Only the single preset changes; the players are skipped, uncounted.
    RunBatchTask(controller, [&]() { controller.ConvertPresetsToMulti(); });
    EXPECT_EQ(controller.GetStatus().text, "Conversion Done");
    // One of three presets is converted and adds a step of 1/3. The previous task had advanced the
    // progress too, so this value also shows that a new task starts from zero.
    EXPECT_DOUBLE_EQ(controller.GetProgress(), 1.0 / 3.0);
    EXPECT_EQ(Read(players + "Single").id.instrumentId, kPresetPlayerInstrument);
    // Conversion moves the file into the player's folder and leaves no second copy behind.
    EXPECT_FALSE(fs::exists(rig.root + "/Morv V/Factory/Mix Pack/Single"));
    // The base already belonged to the player, so its content has to come through the conversion
    // run untouched.
    EXPECT_EQ(Read(players + "Base").paramValues.at("FXB"), 0.9f);
}

// Runs three tasks that save under a new path and blocks one of the three saves. The blocked
// preset must remain whole under its old path and the other two must be fully changed.
TEST(SoundDesignerUtilityTasksTest, ATaskThatFailsHalfWayLeavesEachPresetWholeOrFullyChanged)
{
    const std::string effect = GetInstrumentName(kEffect, true);
    struct Case
    {
        std::string task;
        int32_t instrument;
        std::function<void(SoundDesignerModeController&)> run;
        // Where the changed preset goes, below the presets root.
        std::function<std::string(const std::string&)> target;
        // True for the variation case, where the task writes copies; the other two cases move the
        // file, so the original must disappear.
        bool keepsOriginal;
        std::function<bool(const PresetData&)> changed;
    };
    // The lambdas that need the effect's folder name capture it by reference, which holds because
    // the string outlives the table within this test.
    const Case cases[] = {
        {"instrument", kProduct, [&](SoundDesignerModeController& c) { c.ChangeInstrumentId(effect); },
         [&](const std::string& name) { return effect + "/Factory/Batch Pack/" + name; }, false,
         [](const PresetData& p) { return p.id.instrumentId == kEffect; }},
        {"variation", kEffect, [](SoundDesignerModeController& c) { c.ConvertToVariation("Mono"); },
         [&](const std::string& name) { return effect + "/Factory/Mono/" + name; }, true,
         [](const PresetData& p) { return p.paramValues.count("Variations") == 1 && p.id.pack == "Mono"; }},
        {"affix", kProduct, [](SoundDesignerModeController& c) { c.AffixPresetNames("_x", false, true); },
         [](const std::string& name) { return "Morv V/Factory/Batch Pack/" + name + "_x"; }, false,
         [](const PresetData& p)
         { return p.id.name.size() > 2 && p.id.name.substr(p.id.name.size() - 2) == "_x"; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.task);
        // A fresh folder per case, because the tasks move files and the next case has to start
        // from three untouched presets.
        SoundDesignRig rig;
        const std::string home = rig.root + "/" + GetInstrumentName(c.instrument, true);
        for (const char* name : {"Fat", "Warm", "Soft"})
            ASSERT_TRUE(PresetData::SaveToFile(MakePreset("Batch Pack", name, c.instrument), home));
        PresetBrowserController& browser = StartOverBoth(rig);
        SoundDesignerModeController controller(rig.manager, c.instrument, NoDictionaries());
        controller.selectedPack = "Batch Pack";
        // The second preset's new file cannot be written.
        fs::create_directories(rig.root + "/" + c.target("Warm") + "/in the way");
        RunBatchTask(controller, [&]() { c.run(controller); });
        const std::string original = home + "/Factory/Batch Pack/";
        for (const char* name : {"Fat", "Soft"})
        {
            // Both neighbours are checked, so the test shows that the failed save stops neither
            // task early, whichever order the presets are processed in.
            EXPECT_TRUE(c.changed(Read(rig.root + "/" + c.target(name)))) << name;
            EXPECT_EQ(fs::exists(original + name), c.keepsOriginal) << name;
        }
        // Read from the old path in all three cases: a move that failed must not have removed or
        // altered its source.
        const PresetData warm = Read(original + "Warm");
        EXPECT_FALSE(c.changed(warm));
        EXPECT_EQ(warm.id.comment, "A long enough comment here.");
        // The database must still hold a row for the old path, since a preset without one could
        // not be shown in the list even though its file is intact.
        EXPECT_GT(browser.GetModel()->GetPresetKeyIdFromPath(original + "Warm"), 0);
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::UtilityTasksTest
