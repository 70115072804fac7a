#include "wrapperlib/src/core/VST3/Undo/PresetUndoableChange.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"

namespace Brenvik::WrapperLib
{
namespace
{

using JuceBrenvikLib::PresetFileContent;
using Steps = std::vector<std::string>;

// The contents are opaque to the history: tests tell them apart by address.
int sBefore = 0;
// Only the addresses of these two matter; their values are not read.
int sAfter = 0;

PresetUndoableChange::Content ContentAt(int& anchor)
{
    // The aliasing constructor with an empty owner gives a pointer that is not null, so the
    // constructor's null check passes, yet owns nothing and deletes nothing. It must not be
    // dereferenced, since no such object lives there.
    return {std::shared_ptr<void>(), reinterpret_cast<const PresetFileContent*>(&anchor)};
}

class FakePresetManager : public IPresetUndoManager
{
public:
    explicit FakePresetManager(Steps& steps) : mSteps(&steps) {}

    std::string WriteUndoPresetFile(const PresetFileContent& content) override
    {
        const std::string name = Name(content);
        mSteps->push_back("write " + name);
        return "/undo/" + name;
    }
    void SetUndoLoad(bool loading) override
    {
        undoLoad = loading;
        mSteps->push_back(loading ? "undo-load on" : "undo-load off");
    }
    bool HasPresetBrowserController() override { return hasBrowser; }
    void LoadPresetFromPath(const std::string& path) override { mSteps->push_back("load " + path); }
    void RestorePartValues(const PresetFileContent&) override {}
    void ClearPresetUndoFolder() override { mSteps->push_back("clear folder"); }
    void MarkCurrentPresetModified() override { mSteps->push_back("modified"); }
    std::string GetPresetName(const PresetFileContent& content, int32_t part) override
    {
        return part == 0 ? Name(content) : Name(content) + " part " + std::to_string(part);
    }

    // Tests clear this to make a step fail between writing the file and loading it.
    bool hasBrowser = true;
    bool undoLoad = false;

private:
    static std::string Name(const PresetFileContent& content)
    {
        // Any address other than that of sBefore is named "After".
        return reinterpret_cast<const int*>(&content) == &sBefore ? "Before" : "After";
    }

    Steps* mSteps;
};

class PresetUndoableChangeTest : public ::testing::Test
{
protected:
    std::unique_ptr<PresetUndoableChange> MakeChange(bool modifiedAfterUndo, bool modifiedAfterRedo,
                                                     int32_t part = 0)
    {
        return std::make_unique<PresetUndoableChange>(manager, ContentAt(sBefore), ContentAt(sAfter),
                                                      modifiedAfterUndo, modifiedAfterRedo, part);
    }

    // The manager keeps a pointer to this log, so the log is declared first.
    Steps steps;
    FakePresetManager manager{steps};
};

TEST_F(PresetUndoableChangeTest, DescriptionNamesTheLoadedPresetOrPart)
{
    EXPECT_EQ(MakeChange(false, false)->GetDescription(), "Preset Load : After");
    EXPECT_EQ(MakeChange(false, false, 2)->GetDescription(), "Preset Load (Part 2) : After part 2");
    EXPECT_THROW(PresetUndoableChange(manager, nullptr, ContentAt(sAfter), false, false, 0),
                 std::invalid_argument);
}

TEST_F(PresetUndoableChangeTest, StepsLoadTheContentThroughATemporaryUndoFile)
{
    auto change = MakeChange(true, false);
    EXPECT_TRUE(change->Undo());
    EXPECT_TRUE(change->Redo());
    // The flags were true for undo and false for redo, so "modified" follows the first load only.
    // It comes after the undo load has been switched off.
    EXPECT_EQ(steps, (Steps{"write Before", "undo-load on", "load /undo/Before", "clear folder",
                            "undo-load off", "modified", "write After", "undo-load on", "load /undo/After",
                            "clear folder", "undo-load off"}));
}

TEST_F(PresetUndoableChangeTest, WithoutBrowserControllerTheStepFailsAndCleansUp)
{
    manager.hasBrowser = false;
    auto change = MakeChange(true, true);
    try
    {
        change->Undo();
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet");
    }
    EXPECT_FALSE(manager.undoLoad);
    // The file is written before the browser controller is looked for, so "write Before" is still
    // logged. No load and no "modified" follow, although both flags were set.
    EXPECT_EQ(steps, (Steps{"write Before", "undo-load on", "clear folder", "undo-load off"}));
}

// The undo system skips the steps that a preset load makes needless.
class PresetShortcutTest : public PresetUndoableChangeTest
{
protected:
    static constexpr int64_t kMs = 1000000;

    PresetShortcutTest()
        : undo([this] { return now; },
               [this](std::function<void()> task)
               {
                   // Accepts the task but does not run it, as a message loop would do later.
                   tasks.push_back(std::move(task));
                   return true;
               })
    {
    }

    void AddStep(const std::string& name, std::function<bool()> undoStep = {})
    {
        // Without a step of its own, the undo side just logs its name and succeeds.
        if (!undoStep)
            undoStep = [this, name]
            {
                steps.push_back("undo " + name);
                return true;
            };
        undo.AddLambdaChange(
            [this, name]
            {
                steps.push_back("redo " + name);
                return true;
            },
            std::move(undoStep), name);
    }
    void AddPresetLoad() { undo.AddChange(MakeChange(false, false)); }
    // Half a second is enough to end the quick succession, so the next change opens a transaction
    // of its own.
    void NextAction() { now += 500 * kMs; }
    std::vector<std::string> Loads() const
    {
        std::vector<std::string> loads;
        for (const std::string& step : steps)
        {
            // Matches at the start of the entry only. "undo-load on" does not pass, as a hyphen
            // follows "undo" there and not a space.
            if (step.rfind("load ", 0) == 0 || step.rfind("undo ", 0) == 0 || step.rfind("redo ", 0) == 0)
                loads.push_back(step);
        }
        return loads;
    }

    int64_t now = 100000 * kMs;
    std::vector<std::function<void()>> tasks;
    UndoSystem undo;
};

TEST_F(PresetShortcutTest, StepsBeforeTheEarliestPresetLoadAreNotRun)
{
    AddStep("a");
    NextAction();
    AddPresetLoad();
    NextAction();
    AddStep("b");
    NextAction();
    AddStep("c");
    NextAction();

    // The transactions are a, the preset load, b and c. The load's undo restores the state before
    // it, so c and b are passed over and only a is left to undo.
    undo.GoToTransaction(0);
    EXPECT_EQ(undo.GetCurrentTransactionNumber(), 0);
    EXPECT_EQ(Loads(), (Steps{"load /undo/Before", "undo a"}));

    steps.clear();
    // In the other direction the load replaces a, and b and c run after it.
    undo.GoToTransaction(4);
    EXPECT_EQ(undo.GetCurrentTransactionNumber(), 4);
    EXPECT_EQ(Loads(), (Steps{"load /undo/After", "redo b", "redo c"}));

    // Each transaction is whole again: single steps run every change.
    steps.clear();
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(Loads(), (Steps{"undo c", "undo b"}));
}

TEST_F(PresetShortcutTest, AWaitingStepDoesNotLoadThePresetAgain)
{
    // The step refuses once: the first call returns false and lowers the count to 0, the second
    // returns true.
    int refusals = 1;
    AddStep("w", [&] { return refusals-- <= 0; });
    AddPresetLoad(); // same action: undone first
    NextAction();

    undo.Undo();
    ASSERT_TRUE(undo.IsBusy());
    ASSERT_EQ(tasks.size(), 1u);
    // Taken out of the list before it runs, because a further refusal would add a new task to the
    // same list.
    auto retry = std::move(tasks.front());
    tasks.clear();
    retry();
    EXPECT_FALSE(undo.IsBusy());
    EXPECT_EQ(undo.GetCurrentTransactionNumber(), 0);
    // The preset change was already counted as undone when w refused, so the retry resumes at w.
    EXPECT_EQ(Loads(), (Steps{"load /undo/Before"}));
}

} // namespace
} // namespace Brenvik::WrapperLib
