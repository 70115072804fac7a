/*
 * Drives a SoundDesignerModeController through its public calls and checks the status text, the
 * finding lists, the files on disk and the browser's database. Long operations go through RunTask,
 * which moves the controller from Idle to Running to Finished; CompleteFinishedTask then has to be
 * called on the test thread before another task is accepted. Preset files are written into a
 * temporary rig, and the browser exists only after rig.Start(). Fix tests validate first, copy a
 * finding out of the controller, repair the copy with FixPreset and commit it with
 * SaveFixedPreset. Jobs that save in batches also need this thread to dispatch messages while they
 * run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "basictools/files/SystemFolders.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"
#include "jucebrenviklib/src/core/SoundDesign/fixtures/SoundDesignRig.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/model/Utils/SpellChecker.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::ControllerTest
{
namespace
{

namespace fs = std::filesystem;
using Brenvik::testing::SoundDesignRig;
using Brenvik::testing::TempFolder;

// Longest time a single wait may take. The waits return as soon as their condition holds, so the
// value costs nothing in a passing run and turns a hang into a failure.
constexpr std::chrono::seconds kBound{10};
constexpr int32_t kProduct = 51;

// Records what the controller tells its observers. The members have no lock, so the counts may
// only be read when no callback can be running; the end of a worker task is reported from
// CompleteFinishedTask, on the thread that calls it.
struct CountingObserver : ObserverSoundDesigner
{
    int32_t notified = 0;
    std::vector<int32_t> endedTabs;
    void Notify() override { ++notified; }
    void OnTaskEnded(const int32_t& tab) override { endedTabs.push_back(tab); }
};

// A job that holds the worker until released.
struct Gate
{
    // Guards both flags. One condition variable serves both directions, worker to test and test to
    // worker, so each wait names its own flag and each change wakes all waiters.
    std::mutex mutex;
    std::condition_variable changed;
    // The flags are set once and never cleared, so a Gate serves a single task. Because the waits
    // test the flag before sleeping, Open() may also come before Enter() without the wake-up being
    // lost.
    bool entered = false;
    bool open = false;
    void Enter()
    {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        // The wait is bounded: if a failed assertion leaves the test before Open(), the worker
        // still gets out after kBound and can be joined.
        changed.wait_for(lock, kBound, [this]() { return open; });
    }
    // Returns true once the job is really on the worker. Without this step a check for Running, or
    // a cancel request, could race with the start of the task.
    bool WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kBound, [this]() { return entered; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// An empty list of dictionary folders, for the tests that have nothing to do with spelling.
std::vector<std::string> NoDictionaries()
{
    return {};
}

TEST(SoundDesignerModeControllerTest, OneWorkerTaskRunsAtATimeAndObserversHearOfItsEndOnce)
{
    SoundDesignRig rig;
    SoundDesignerModeController controller(rig.manager, kProduct, NoDictionaries());
    CountingObserver observer;
    controller.AddObserver(&observer);
    // The tab that is current here is the number that OnTaskEnded is expected to report below.
    controller.currentTab = 1;

    Gate gate;
    int32_t secondRuns = 0;
    // The second argument chooses where the job runs: true hands it to the worker, false runs it
    // before RunTask returns.
    controller.RunTask([&gate]() { gate.Enter(); }, true);
    ASSERT_TRUE(gate.WaitEntered());
    EXPECT_EQ(controller.GetTaskState(), TaskState::Running);
    // A task asked for while another runs is dropped, not queued. The counter is still 0 after the
    // first task has ended, which is how the test tells the two apart.
    controller.RunTask([&secondRuns]() { ++secondRuns; }, true);
    EXPECT_EQ(controller.GetStatus().text, "A task is running. Wait or cancel it");
    EXPECT_EQ(controller.GetStatus().kind, MessageKind::Info);
    // Completing too early is harmless: it returns false and the running task is left alone.
    EXPECT_FALSE(controller.CompleteFinishedTask());

    gate.Open();
    // WaitForTask only waits for the job. The state stops at Finished, and the observers hear
    // nothing until CompleteFinishedTask is called.
    ASSERT_TRUE(controller.WaitForTask(kBound));
    EXPECT_EQ(controller.GetTaskState(), TaskState::Finished);
    // Until the bar saw it finish, nothing new starts.
    controller.RunTask([&secondRuns]() { ++secondRuns; }, true);
    EXPECT_TRUE(observer.endedTabs.empty());
    // The first call takes the controller from Finished to Idle and reports the end; the second
    // finds nothing to complete, so the observer is told once only.
    EXPECT_TRUE(controller.CompleteFinishedTask());
    EXPECT_FALSE(controller.CompleteFinishedTask());
    EXPECT_EQ(observer.endedTabs, std::vector<int32_t>{1});
    EXPECT_EQ(controller.GetTaskState(), TaskState::Idle);
    EXPECT_EQ(secondRuns, 0);

    // A synchronous task tells at once and leaves the controller idle.
    controller.RunTask([&secondRuns]() { ++secondRuns; }, false);
    EXPECT_EQ(secondRuns, 1);
    // One end from the worker task and one from the synchronous task, which needs no
    // CompleteFinishedTask.
    EXPECT_EQ(observer.endedTabs.size(), 2u);
    EXPECT_EQ(controller.GetTaskState(), TaskState::Idle);
    // The worker can be used again after a completed task; this run raises the counter from 1 to
    // 2.
    controller.RunTask([&secondRuns]() { ++secondRuns; }, true);
    ASSERT_TRUE(controller.WaitForTask(kBound));
    EXPECT_TRUE(controller.CompleteFinishedTask());
    EXPECT_EQ(secondRuns, 2);
}

TEST(SoundDesignerModeControllerTest, AFailingOrCancelledTaskStillEnds)
{
    SoundDesignRig rig;
    SoundDesignerModeController controller(rig.manager, kProduct, NoDictionaries());

    // No browser yet: the task's error is the status, the worker ends.
    controller.selectedPack = "Any";
    // The rig was not started, so there is no browser controller. The error raised inside the job
    // must not leave the worker thread; it becomes the status text, and the task still has to be
    // completed like a successful one.
    controller.RunTask([&controller]() { controller.ValidatePack(); }, true);
    ASSERT_TRUE(controller.WaitForTask(kBound));
    EXPECT_EQ(controller.GetStatus().text, "The preset Browser Controller hasn't been created yet");
    EXPECT_EQ(controller.GetStatus().kind, MessageKind::Error);
    EXPECT_TRUE(controller.CompleteFinishedTask());

    Gate gate;
    bool sawCancel = false;
    // Cancelling is cooperative: the job is not interrupted but has to ask IsCancelRequested()
    // itself, and it reaches Finished in the usual way.
    controller.RunTask(
        [&]()
        {
            gate.Enter();
            sawCancel = controller.IsCancelRequested();
        },
        true);
    ASSERT_TRUE(gate.WaitEntered());
    // The request is made while the job is still held in the gate, so the job is certain to see it
    // when it wakes.
    controller.RequestCancel();
    gate.Open();
    ASSERT_TRUE(controller.WaitForTask(kBound));
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(controller.CompleteFinishedTask());

    // Destroying the controller mid-task cancels and joins it: the task runs
    // until it sees the cancel, which only the destructor requests.
    Gate last;
    // Held by pointer so that the test decides when the destructor runs. The gate is declared
    // before it and therefore outlives it, also when an assertion leaves the test early.
    auto doomed = std::make_unique<SoundDesignerModeController>(rig.manager, kProduct, NoDictionaries());
    bool cancelledAtEnd = false;
    // The job needs the raw pointer: doomed.reset() clears the unique_ptr before the destructor
    // runs, so reading through doomed on the worker would race with that and could find null.
    SoundDesignerModeController* closing = doomed.get();
    doomed->RunTask(
        [&]()
        {
            last.Enter();
            cancelledAtEnd = Brenvik::testing::WaitFor([closing]() { return closing->IsCancelRequested(); });
        },
        true);
    ASSERT_TRUE(last.WaitEntered());
    // The gate has to open before the reset. Otherwise the destructor would wait for a worker that
    // is still held until the gate's own time limit.
    last.Open();
    doomed.reset();
    // Reading the flag here is sound because the destructor has joined the worker that wrote it.
    EXPECT_TRUE(cancelledAtEnd);
}

TEST(SoundDesignerModeControllerTest, TheSpellCheckerNeedsBothEnglishFilesAndTakesTheCustomWords)
{
    const std::string system = SoundDesignerModeController::kSystemDictionaryFolder;
    // The test copies the installed English dictionary, so the machine that runs it must have one;
    // the message names the package.
    ASSERT_TRUE(fs::exists(system + "en_US.dic")) << "hunspell-en-us is not installed";
    TempFolder folder;
    // The trailing slash matters: file names are appended to these folder strings by plain
    // concatenation.
    const std::string onlyCustom = folder / "custom/";
    fs::create_directories(onlyCustom);
    // The first line of a Hunspell .dic file is its word count, hence the 1 before the single
    // word. The temporary stream closes at the end of the statement, so the file is complete
    // before it is copied below.
    std::ofstream(onlyCustom + "en_US_brenvik.dic") << "1\nMorvish\n";
    const std::string full = folder / "full/";
    fs::create_directories(full);
    fs::copy_file(system + "en_US.aff", full + "en_US.aff");
    fs::copy_file(system + "en_US.dic", full + "en_US.dic");
    fs::copy_file(onlyCustom + "en_US_brenvik.dic", full + "en_US_brenvik.dic");

    SoundDesignRig rig;
    EXPECT_EQ(SoundDesignerModeController(rig.manager, kProduct, {onlyCustom}).GetSpellChecker(), nullptr);
    // The incomplete folder comes first on purpose: a folder without the English files must not
    // end the search, and the complete one after it is still found.
    SoundDesignerModeController controller(rig.manager, kProduct, {onlyCustom, full});
    const SpellChecker* checker = controller.GetSpellChecker();
    ASSERT_NE(checker, nullptr);
    EXPECT_TRUE(checker->IsCorrect("warm"));
    EXPECT_TRUE(checker->IsCorrect("Morvish"));
    EXPECT_FALSE(checker->IsCorrect("wrm"));
    const std::vector<std::string> suggestions = checker->Suggest("sonud");
    // Looks for the word anywhere among the suggestions, since their order depends on the
    // installed dictionary.
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "sound"), suggestions.end());
}

// Builds a preset in which only the pack, name, comment and factory flag vary. The instrument is
// the one the controllers are created for, and the other fields are fixed.
PresetData MakePreset(const std::string& pack, const std::string& name, const std::string& comment,
                      bool factory)
{
    PresetData preset;
    preset.id.name = name;
    preset.id.pack = pack;
    preset.id.isFactory = factory;
    preset.id.instrumentId = kProduct;
    preset.id.soundDesigner = "Brenvik";
    preset.id.type = "Bass";
    preset.id.subtype = "Bass Line";
    preset.id.comment = comment;
    return preset;
}

// Renders findings as one line each, code then message, for failure output. Every line starts with
// a line break so that the text can be appended directly to another message; an empty container
// gives an empty text.
std::string Listing(const PresetCheckResultContainer& container)
{
    std::string text;
    for (const auto& [code, list] : container.entries)
    {
        for (const PresetCheckEntry& entry : list)
            text += "\n  " + std::to_string(ToCode(code)) + ": " + entry.message;
    }
    return text;
}

// Returns the first finding with this code for a preset of this name, or null if there is none.
// The pointer refers into the container, so copy the entry before any call that changes the lists,
// such as SaveFixedPreset.
const PresetCheckEntry* FindEntry(const PresetCheckResultContainer& container, PresetCheckCode code,
                                  const std::string& name)
{
    const auto found = container.entries.find(code);
    if (found == container.entries.end())
        return nullptr;
    for (const PresetCheckEntry& entry : found->second)
    {
        if (entry.preset.id.name == name)
            return &entry;
    }
    return nullptr;
}

// Runs ValidatePack on the worker and completes the task, so the controller is idle again and its
// errors and warnings can be read. A failed ASSERT here only leaves this helper; the calling test
// goes on.
void Validate(SoundDesignerModeController& controller)
{
    controller.RunTask([&controller]() { controller.ValidatePack(); }, true);
    ASSERT_TRUE(controller.WaitForTask(kBound));
    ASSERT_TRUE(controller.CompleteFinishedTask());
}

TEST(SoundDesignerModeControllerTest, WhatTasksWorkOnFollowsThePackSelector)
{
    SoundDesignRig rig;
    rig.Write(MakePreset("Pack A", "One", "A comment that is long enough.", true));
    rig.Write(MakePreset("Pack A", "Two", "A comment that is long enough.", true));
    rig.Write(MakePreset("Pack B", "Three", "A comment that is long enough.", true));
    // The presets are written before Start(), so the browser lists all three from the beginning.
    PresetBrowserController& browser = rig.Start();
    SoundDesignerModeController controller(rig.manager, kProduct, NoDictionaries());

    // With no pack selected the result is an empty list and a prompt in the status, not every
    // preset.
    EXPECT_TRUE(controller.GetPresetsToProcess().empty());
    EXPECT_EQ(controller.GetStatus().text, "Please select a pack");
    controller.selectedPack = "Pack A";
    EXPECT_EQ(controller.GetPresetsToProcess().size(), 2u);

    // Working on the browser's current rows takes both settings: the flag and the special pack
    // entry for the full result list.
    controller.useResultList = true;
    controller.selectedPack = SoundDesignerModeController::kFullResultList;
    EXPECT_EQ(controller.GetPresetsToProcess().size(), browser.GetRows().size());
    EXPECT_EQ(browser.GetRows().size(), 3u);
    // With selectionOnly set and no row selected, nothing is processed; it does not fall back to
    // the whole list.
    controller.selectionOnly = true;
    EXPECT_TRUE(controller.GetPresetsToProcess().empty());
    // Three rows exist, so the valid indices are 0 to 2. Rows 7 and -1 are skipped and only row 2
    // gives a preset.
    browser.ListState().SetSelectedRows({2, 7, -1});
    const std::vector<PresetDataId> selected = controller.GetPresetsToProcess();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].name, browser.GetRows()[2].id.name);
}

TEST(SoundDesignerModeControllerTest, APackThatBreaksRulesListsEachWithItsCode)
{
    SoundDesignRig rig;
    // This preset breaks several rules at once: an underscore and lower-case words in the name, a
    // user preset instead of a factory one, and a comment with neither a capital nor a final stop.
    rig.Write(MakePreset("Broken Pack", "bass_line for the night", "warm", false));
    rig.Write(MakePreset("Broken Pack", "Pad (Soft )", "A soft pad that swells slowly  ", true));
    const std::string unreadable = rig.root + "/Morv V/Factory/Broken Pack/Garbage";
    rig.Start();
    {
        // A file the browser lists that no longer reads.
        rig.Write(MakePreset("Broken Pack", "Garbage", "A comment that is long enough.", true));
        // The preset is registered while its file is still valid, then the file is overwritten.
        // The database therefore knows a preset that can no longer be read, which has to be
        // reported as a finding instead of stopping the validation.
        rig.manager.GetBrowserController()->AddOrUpdatePreset(
            MakePreset("Broken Pack", "Garbage", "", true).id, unreadable);
        std::ofstream(unreadable, std::ios::trunc) << "not a preset";
    }
    SoundDesignerModeController controller(rig.manager, kProduct, NoDictionaries());
    controller.selectedPack = "Broken Pack";
    Validate(controller);

    // Finding faults in a pack is a normal outcome of the task, so the status is Info and the
    // progress still reaches 1.0.
    EXPECT_EQ(controller.GetStatus().text, "Broken Pack is not valid");
    EXPECT_EQ(controller.GetStatus().kind, MessageKind::Info);
    EXPECT_DOUBLE_EQ(controller.GetProgress(), 1.0);
    const std::string listing = Listing(controller.errors) + "\n--" + Listing(controller.warnings);
    struct Expected
    {
        PresetCheckCode code;
        std::string name;
        bool error;
    };
    // The list names findings that must be present; it is not exhaustive, so further findings do
    // not fail the test. The flag says whether to look among the errors or the warnings.
    const std::vector<Expected> expected = {
        {PresetCheckCode::kNameUnderscore, "bass_line for the night", true},
        {PresetCheckCode::kNameWordCapital, "bass_line for the night", true},
        {PresetCheckCode::kNotFactory, "bass_line for the night", true},
        {PresetCheckCode::kCommentCapital, "bass_line for the night", false},
        {PresetCheckCode::kCommentFinalStop, "bass_line for the night", false},
        {PresetCheckCode::kNameBlankBeforeParenthesis, "Pad (Soft )", true},
        {PresetCheckCode::kPresetData, "Garbage", true},
    };
    for (const Expected& finding : expected)
    {
        SCOPED_TRACE(std::to_string(ToCode(finding.code)) + " " + finding.name + listing);
        EXPECT_NE(
            FindEntry(finding.error ? controller.errors : controller.warnings, finding.code, finding.name),
            nullptr);
    }
    // Findings belong to single presets: the underscore of one name must not be charged to another
    // preset of the same pack.
    EXPECT_EQ(FindEntry(controller.errors, PresetCheckCode::kNameUnderscore, "Pad (Soft )"), nullptr);
}

TEST(SoundDesignerModeControllerTest, FixesRepairTheCopyTheEntryHolds)
{
    SoundDesignRig rig;
    SoundDesignerModeController controller(rig.manager, kProduct, NoDictionaries());
    struct Case
    {
        PresetCheckCode code;
        std::string name;
        std::string comment;
        bool fixed;
        std::string wantName;
        std::string wantComment;
    };
    using C = PresetCheckCode;
    // Each row gives a code, the name and comment before, the expected return value, and both
    // texts after. Small words such as "for" and "the" stay lower case, and so do "m7" and "bpm".
    // A comment that begins with a digit counts as repaired, one that begins with a parenthesis
    // does not. The final-stop fix also trims: "A soft pad" with two trailing blanks becomes "A
    // soft pad.".
    const std::vector<Case> cases = {
        {C::kNameUnderscore, "bass_line for the night", "", true, "bass line for the night", ""},
        {C::kNameWordCapital, "bass line for the night", "", true, "Bass Line for the Night", ""},
        {C::kNameBlankBeforeParenthesis, "Pad (Soft )", "", true, "Pad (Soft)", ""},
        {C::kNameBlankAfterParenthesis, "Pad ( Soft)", "", true, "Pad (Soft)", ""},
        {C::kNameWordCapital, "pad (soft", "", false, "Pad (soft", ""},
        {C::kNameWordCapital, "chord m7 at 120 bpm it)", "", true, "Chord m7 at 120 bpm it)", ""},
        {C::kCommentFinalStop, "Pad", "A soft pad  ", true, "Pad", "A soft pad."},
        {C::kCommentCapital, "Pad", "a soft pad.", true, "Pad", "A soft pad."},
        {C::kCommentCapital, "Pad", "(soft) pad.", false, "Pad", "(soft) pad."},
        {C::kCommentCapital, "Pad", "808 pad.", true, "Pad", "808 pad."},
        {C::kGuideline, "any name", "any comment", true, "any name", "any comment"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name + " / " + test.comment);
        PresetCheckEntry entry;
        entry.code = test.code;
        entry.preset = MakePreset("Pack", test.name, test.comment, true);
        entry.path = rig.root + "/Morv V/Factory/Pack/" + test.name;
        // The return value and the texts are checked apart, because a fix can change the name and
        // still return false: "pad (soft" becomes "Pad (soft" but is not counted as fixed.
        EXPECT_EQ(controller.FixPreset(entry), test.fixed);
        EXPECT_EQ(entry.preset.id.name, test.wantName);
        EXPECT_EQ(entry.preset.id.comment, test.wantComment);
        // The path in the entry follows the name, so a later save knows where the new file
        // belongs. The preset files named here do not exist; FixPreset works on the entry alone.
        EXPECT_EQ(entry.path, rig.root + "/Morv V/Factory/Pack/" + test.wantName);
    }

    // Three fixes are applied in turn to one entry, each starting from the result of the one
    // before. The pack "my_pack_" ends as "My Pack" with no trailing blank, and the factory fix
    // moves the path from User to Factory.
    PresetCheckEntry bank;
    bank.code = C::kPackUnderscore;
    bank.preset = MakePreset("my_pack_", "Lead", "", false);
    bank.path = rig.root + "/Morv V/User/my_pack_/Lead";
    EXPECT_TRUE(controller.FixPreset(bank));
    bank.code = C::kPackWordCapital;
    EXPECT_TRUE(controller.FixPreset(bank));
    bank.code = C::kNotFactory;
    EXPECT_TRUE(controller.FixPreset(bank));
    EXPECT_EQ(bank.preset.id.pack, "My Pack");
    EXPECT_TRUE(bank.preset.id.isFactory);
    EXPECT_EQ(bank.path, rig.root + "/Morv V/Factory/My Pack/Lead");

    PresetCheckEntry nameless;
    nameless.code = C::kGuideline;
    nameless.preset = MakePreset("Pack", "", "", true);
    EXPECT_FALSE(controller.FixPreset(nameless));
}

TEST(SoundDesignerModeControllerTest, SavingAFixReplacesThePresetOnlyOnceTheNewFileIsWritten)
{
    SoundDesignRig rig;
    const std::string original =
        rig.Write(MakePreset("Night Pack", "bass_line for the night", "A long enough comment here.", true));
    const std::string other =
        rig.Write(MakePreset("Night Pack", "lead_one", "A long enough comment here.", true));
    rig.Start();
    SoundDesignerModeController controller(rig.manager, kProduct, NoDictionaries());
    CountingObserver observer;
    controller.AddObserver(&observer);
    controller.selectedPack = "Night Pack";
    Validate(controller);

    // Fix 4, save, then fix 5 on the entry that followed the preset.
    const PresetCheckEntry* underscore =
        FindEntry(controller.errors, PresetCheckCode::kNameUnderscore, "bass_line for the night");
    ASSERT_NE(underscore, nullptr) << Listing(controller.errors);
    // A copy is needed because saving removes this finding from the controller's list, after which
    // the pointer must not be used.
    PresetCheckEntry first = *underscore;
    EXPECT_TRUE(controller.FixPreset(first));
    EXPECT_TRUE(controller.SaveFixedPreset(first, true));
    EXPECT_EQ(controller.GetStatus().text, "Fixed bass line for the night");
    EXPECT_EQ(controller.GetStatus().kind, MessageKind::Success);
    // One end comes from the validation and one from this save, which was asked to tell the
    // observers.
    EXPECT_EQ(observer.endedTabs.size(), 2u);
    EXPECT_FALSE(fs::exists(original));
    EXPECT_EQ(FindEntry(controller.errors, PresetCheckCode::kNameUnderscore, "bass_line for the night"),
              nullptr);

    // The capital finding was recorded under the old name. After the save it must be found under
    // "bass line for the night", otherwise a second fix would start from a file that is gone.
    const PresetCheckEntry* capital =
        FindEntry(controller.errors, PresetCheckCode::kNameWordCapital, "bass line for the night");
    ASSERT_NE(capital, nullptr) << Listing(controller.errors);
    PresetCheckEntry second = *capital;
    EXPECT_TRUE(controller.FixPreset(second));
    EXPECT_TRUE(controller.SaveFixedPreset(second, false));
    const std::string fixedPath = rig.root + "/Morv V/Factory/Night Pack/Bass Line for the Night";
    EXPECT_TRUE(fs::exists(fixedPath));
    EXPECT_FALSE(fs::exists(rig.root + "/Morv V/Factory/Night Pack/bass line for the night"));
    PresetData saved;
    ASSERT_TRUE(PresetData::ReadPresetFile(fixedPath, saved, 0));
    EXPECT_EQ(saved.id.name, "Bass Line for the Night");
    // The database has to follow the files: the key is 0 for a path it does not know and positive
    // for one it does.
    EXPECT_EQ(rig.manager.GetBrowserController()->GetModel()->GetPresetKeyIdFromPath(original), 0);
    EXPECT_GT(rig.manager.GetBrowserController()->GetModel()->GetPresetKeyIdFromPath(fixedPath), 0);

    // A save that cannot be written keeps the preset as it was found.
    const PresetCheckEntry* lead = FindEntry(controller.errors, PresetCheckCode::kNameUnderscore, "lead_one");
    ASSERT_NE(lead, nullptr) << Listing(controller.errors);
    PresetCheckEntry blocked = *lead;
    EXPECT_TRUE(controller.FixPreset(blocked));
    // A directory that is not empty stands where the new file should go, so the write must fail.
    // The old file and its finding then have to survive, so that the fix can be tried again.
    fs::create_directories(rig.root + "/Morv V/Factory/Night Pack/lead one/in the way");
    EXPECT_FALSE(controller.SaveFixedPreset(blocked, true));
    EXPECT_EQ(controller.GetStatus().text, "Error when trying to fix lead one");
    EXPECT_EQ(controller.GetStatus().kind, MessageKind::Error);
    EXPECT_TRUE(fs::is_regular_file(other));
    EXPECT_NE(FindEntry(controller.errors, PresetCheckCode::kNameUnderscore, "lead_one"), nullptr);
}

// A bank that a fix empties is offered nowhere afterwards (the save
// popup's bank list reads the banks of the database).
TEST(SoundDesignerModeControllerTest, ABankThatAFixEmptiesLeavesTheDatabase)
{
    SoundDesignRig rig;
    // The bank holds this one preset only, so renaming its pack leaves the old bank with nothing
    // in it.
    rig.Write(MakePreset("Night_Pack", "Lead One", "A long enough comment here.", /*factory=*/false));
    rig.Start();
    SoundDesignerModeController controller(rig.manager, kProduct, NoDictionaries());
    controller.selectedPack = "Night_Pack";
    Validate(controller);
    const PresetCheckEntry* underscore =
        FindEntry(controller.errors, PresetCheckCode::kPackUnderscore, "Lead One");
    ASSERT_NE(underscore, nullptr) << Listing(controller.errors);
    PresetCheckEntry entry = *underscore;
    ASSERT_TRUE(controller.FixPreset(entry));
    ASSERT_TRUE(controller.SaveFixedPreset(entry, false));
    // Counts the rows of the Packs table with exactly this name. The old name must give 0, and the
    // new one 1, which also rules out a duplicate bank.
    const auto banks = [&rig](const std::string& name)
    {
        uint64_t count = 0;
        rig.manager.GetBrowserController()->GetModel()->GetDatabase()->execute(
            "SELECT COUNT(*) FROM Packs WHERE name = ?", {name}, SingleUnsignedRowCallback, &count);
        return count;
    };
    EXPECT_EQ(banks("Night_Pack"), 0u);
    EXPECT_EQ(banks("Night Pack"), 1u);
}

TEST(SoundDesignerModeControllerTest, TheExportFolderIsKeptByThePresetManager)
{
    SoundDesignRig rig;
    SoundDesignerModeController controller(rig.manager, kProduct, NoDictionaries());
    std::string desktop;
    ASSERT_TRUE(GetSystemFolder(kSystemFolderDesktop, desktop));
    // Nothing has been stored in this rig yet, so loading falls back to the desktop folder.
    controller.LoadExportFolder();
    EXPECT_EQ(controller.exportFolder, desktop);
    controller.SetExportFolder(rig.root);
    EXPECT_EQ(controller.exportFolder, rig.root);
    EXPECT_EQ(controller.GetStatus().text, "New path : " + rig.root);
    EXPECT_EQ(controller.GetStatus().kind, MessageKind::Success);
    // A stored empty folder stays empty.
    controller.SetExportFolder("");
    EXPECT_EQ(controller.exportFolder, "");

    // The number left is the list size minus created minus replaced: 5 - 2 - 1 = 2. It is not
    // clamped, so a list of 2 with 3 created and 1 replaced gives -2. Only the size of the list
    // matters here.
    EXPECT_EQ(FormatConversionCounts(2, 1, std::vector<PresetDataId>(5)),
              "(Presets :2 created, 1 replaced, 2 left)");
    EXPECT_EQ(FormatConversionCounts(3, 1, std::vector<PresetDataId>(2)),
              "(Presets :3 created, 1 replaced, -2 left)");
}

TEST(SoundDesignerModeControllerTest, AllPresetsComePackByPackInByteOrder)
{
    SoundDesignRig rig;
    rig.Write(MakePreset("b", "One", "", true));
    rig.Write(MakePreset("B", "Two", "", true));
    rig.Write(MakePreset("a", "Three", "", true));
    rig.Write(MakePreset("a", "Four", "", true));
    SoundDesignerModeController controller(rig.manager, kProduct, NoDictionaries());
    // Called directly, without RunTask, so the exception for the missing browser reaches the
    // caller instead of turning into a status text.
    EXPECT_THROW(controller.GetAllPresets(), std::runtime_error);
    rig.Start();
    const std::vector<PresetDataId> presets = controller.GetAllPresets();
    std::vector<std::string> packs;
    for (const PresetDataId& id : presets)
        packs.push_back(id.pack);
    // Capitals sort before small letters in byte order, so "B" comes first and stays apart from
    // "b". The order of the two presets inside "a" is left open.
    EXPECT_EQ(packs, (std::vector<std::string>{"B", "a", "a", "b"}));
    EXPECT_EQ(controller.GetStatus().text, "Getting all presets... ");
}

TEST(SoundDesignerModeControllerTest, AParameterFilterFillsTheResultListAndItsFile)
{
    struct Case
    {
        float stored;
        int32_t op;
        float value;
        bool matches;
    };
    // Pins the result for each operator number. For equal values 0, 1 and 2 match while 3 and 5 do
    // not; for 0.7 against 0.5 both 4 and 5 match. Number 6 does not match. The value 0.5 is exact
    // in a float, so the equality cases do not depend on rounding.
    for (const Case& test : {Case{0.5f, 0, 0.5f, true}, Case{0.5f, 5, 0.5f, false}, Case{0.5f, 1, 0.5f, true},
                             Case{0.5f, 3, 0.5f, false}, Case{0.5f, 2, 0.5f, true}, Case{0.7f, 4, 0.5f, true},
                             Case{0.7f, 5, 0.5f, true}, Case{0.5f, 6, 0.5f, false}})
    {
        EXPECT_EQ(SoundDesignerModeController::CompareParameter(test.stored, test.op, test.value),
                  test.matches)
            << test.stored << " " << test.op << " " << test.value;
    }

    SoundDesignRig rig;
    const std::vector<std::pair<std::string, float>> values = {{"Low", 0.5f}, {"Mid", 0.5f}, {"High", 0.7f}};
    for (const auto& [name, value] : values)
    {
        PresetData preset = MakePreset("Filter Pack", name, "", true);
        preset.paramValues["Filter_Freq"] = value;
        preset.paramValues["../Up"] = 1.0f;
        rig.Write(preset);
    }
    PresetBrowserController& browser = rig.Start();
    SoundDesignerModeController controller(rig.manager, kProduct, NoDictionaries());
    controller.SetExportFolder(rig.root);
    controller.selectedPack = "Filter Pack";
    const size_t listed = browser.GetRows().size();

    // None of the presets stores this parameter. Without a match the browser keeps the rows it had
    // instead of showing an empty list.
    controller.RunTask([&controller]() { controller.FilterPresetsByParameter("Filter_Res", 0, 0.5f); }, true);
    ASSERT_TRUE(controller.WaitForTask(kBound));
    EXPECT_TRUE(controller.CompleteFinishedTask());
    EXPECT_EQ(controller.GetStatus().text, "No preset match");
    EXPECT_EQ(browser.GetRows().size(), listed);

    controller.RunTask([&controller]() { controller.FilterPresetsByParameter("Filter_Freq", 0, 0.5f); },
                       true);
    ASSERT_TRUE(controller.WaitForTask(kBound));
    EXPECT_TRUE(controller.CompleteFinishedTask());
    EXPECT_EQ(controller.GetStatus().text, "2 presets match. See the result list");
    // The end of the task does not mean that the browser shows the result yet; messages are
    // dispatched until its list has shrunk to the two presets stored with 0.5.
    ASSERT_TRUE(Brenvik::testing::PumpMessagesUntil([&browser]() { return browser.GetRows().size() == 2; }));
    for (const PresetListEntry& row : browser.GetRows())
    {
        EXPECT_NE(row.id.name, "High");
        EXPECT_GT(row.key, 0);
    }
    std::ifstream csv(rig.root + "/Filter_Freq.csv");
    std::vector<std::string> lines;
    for (std::string line; std::getline(csv, line);)
        lines.push_back(line);
    // A header and one line for each of the two matches; "High", stored with 0.7, is left out.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Preset,Value");
    EXPECT_NE(lines[1].find(",0.5"), std::string::npos);

    // A parameter name is no way out of the export folder.
    controller.RunTask([&controller]() { controller.FilterPresetsByParameter("../Filter_Freq", 0, 0.5f); },
                       true);
    ASSERT_TRUE(controller.WaitForTask(kBound));
    EXPECT_TRUE(controller.CompleteFinishedTask());
    EXPECT_FALSE(fs::exists(rig.folder / "Filter_Freq.csv"));
}

// A worker task whose saves wait for the message thread, which this thread
// is: its messages are dispatched until the task has finished.
void RunBatchTask(SoundDesignerModeController& controller, std::function<void()> job)
{
    controller.RunTask(std::move(job), true);
    ASSERT_TRUE(Brenvik::testing::PumpMessagesUntil(
        [&controller]() { return controller.GetTaskState() == TaskState::Finished; }));
    ASSERT_TRUE(controller.CompleteFinishedTask());
}

TEST(SoundDesignerModeControllerTest, NamesAreCapitalisedWordByWord)
{
    // In each word the first capital is kept and later ones are lowered; a small first letter is
    // not raised, so "pLUCK" gives "pLuck". Blanks and underscores start a new word, a hyphen does
    // not: "A-B" gives "A-b". Digits and non-ASCII bytes pass unchanged, so in "2ND" the N is the
    // capital that stays.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"FAT BASS", "Fat Bass"}, {"WARM_PAD", "Warm_Pad"}, {"2ND LEAD", "2Nd Lead"},
        {"pLUCK", "pLuck"},       {"A-B", "A-b"},           {"\xC3\x89TE", "\xC3\x89Te"},
    };
    for (const auto& [name, expected] : cases)
    {
        EXPECT_EQ(SoundDesignerModeController::CapitalizeName(name), expected) << name;
    }
}

TEST(SoundDesignerModeControllerTest, ABatchLeavesEveryPresetAsItWasOrFullyChanged)
{
    SoundDesignRig rig;
    const std::string bank = rig.root + "/Morv V/Factory/Batch Pack/";
    for (const char* name : {"FAT BASS", "WARM PAD", "SOFT KEYS"})
        rig.Write(MakePreset("Batch Pack", name, "A long enough comment here.", true));
    PresetBrowserController& browser = rig.Start();
    SoundDesignerModeController controller(rig.manager, kProduct, NoDictionaries());
    controller.selectedPack = "Batch Pack";
    const std::string rowsBefore = std::to_string(browser.GetRows().size());

    // The second preset's new file cannot be written: it stays as it was.
    fs::create_directories(bank + "Warm Pad/in the way");
    // The blocking directory and the preset "WARM PAD" differ only in case, so the test needs a
    // case-sensitive file system. The failure concerns that preset alone: the batch goes on to the
    // others and still ends with its success text.
    RunBatchTask(controller, [&controller]() { controller.CapitalizePresetNames(); });
    EXPECT_EQ(controller.GetStatus().text, "Conversion Done");
    EXPECT_EQ(controller.GetStatus().kind, MessageKind::Success);
    EXPECT_DOUBLE_EQ(controller.GetProgress(), 1.0);
    struct Expected
    {
        std::string file;
        std::string name;
    };
    for (const Expected& expected : {Expected{"Fat Bass", "Fat Bass"}, Expected{"WARM PAD", "WARM PAD"},
                                     Expected{"Soft Keys", "Soft Keys"}})
    {
        PresetData read;
        ASSERT_TRUE(PresetData::ReadPresetFile(bank + expected.file, read, 0)) << expected.file;
        EXPECT_EQ(read.id.name, expected.name);
        EXPECT_EQ(read.id.comment, "A long enough comment here.");
    }
    EXPECT_FALSE(fs::exists(bank + "FAT BASS"));
    EXPECT_FALSE(fs::exists(bank + "SOFT KEYS"));
    // The database must agree with the disk for each outcome: the old path of a renamed preset is
    // unknown, its new path is known, and the preset that could not be renamed keeps its entry.
    EXPECT_EQ(browser.GetModel()->GetPresetKeyIdFromPath(bank + "FAT BASS"), 0);
    EXPECT_GT(browser.GetModel()->GetPresetKeyIdFromPath(bank + "Fat Bass"), 0);
    EXPECT_GT(browser.GetModel()->GetPresetKeyIdFromPath(bank + "WARM PAD"), 0);
    // Clears the obstacle so that the following batches start from the three preset files alone.
    fs::remove_all(bank + "Warm Pad");

    // Affixes: added after, then the first occurrence removed.
    RunBatchTask(controller, [&controller]() { controller.AffixPresetNames("_old", false, true); });
    EXPECT_EQ(controller.GetStatus().text, "Affix Changed");
    EXPECT_TRUE(fs::exists(bank + "Fat Bass_old"));
    EXPECT_TRUE(fs::exists(bank + "WARM PAD_old"));
    // The second argument puts an added affix in front (true) or behind (false); the third adds
    // (true) or removes (false). Removal takes the first occurrence wherever it stands, so "_old"
    // goes from the end although the second argument is true.
    RunBatchTask(controller, [&controller]() { controller.AffixPresetNames("_old", true, false); });
    EXPECT_TRUE(fs::exists(bank + "Fat Bass"));
    EXPECT_FALSE(fs::exists(bank + "Fat Bass_old"));
    RunBatchTask(controller, [&controller]() { controller.AffixPresetNames("New ", true, true); });
    EXPECT_TRUE(fs::exists(bank + "New Soft Keys"));
    // The list is filtered afresh before counting. The same number of rows as at the start shows
    // that the renames replaced their entries and left no duplicates.
    browser.FilterPresetList({.refilter = true, .revealCurrent = false});
    EXPECT_EQ(std::to_string(browser.GetRows().size()), rowsBefore);

    // A cancel request stops the batch before the next preset.
    RunBatchTask(controller,
                 [&controller]()
                 {
                     controller.RunPresetBatch(
                         "Renaming",
                         [&controller](PresetData& record)
                         {
                             // The cancel is requested while the first preset is being changed.
                             // That preset is still saved in full, since the request is looked at
                             // between presets and not in the middle of one.
                             record.id.name += " 2";
                             controller.RequestCancel();
                             return true;
                         },
                         "Renamed");
                 });
    // A cancelled batch keeps the text it started with; the closing text "Renamed" is for a batch
    // that ran to its end.
    EXPECT_EQ(controller.GetStatus().text, "Renaming");
    int renamed = 0;
    // Counts file names that end in " 2" and does not name the preset, as the batch order is not
    // part of the check. The size test comes first because size() - 2 is unsigned and would wrap
    // round for a shorter name.
    for (const auto& file : fs::directory_iterator(bank))
        renamed += file.path().filename().string().size() > 2 &&
                   file.path().filename().string().substr(file.path().filename().string().size() - 2) == " 2";
    EXPECT_EQ(renamed, 1);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::ControllerTest
