/*
 * Runs the comparison against a small parameter model and a real undo history whose clock the
 * tests move by hand. The fixture builds the view, creates the comparison beside it and loads it,
 * so a test starts with A and B equal and the loading step already in the history. Tests then
 * change the model, switch or duplicate, and check the model's values, the B maps and the history.
 * Later must be called between actions that are to stay separate steps.
 */
#include "jucebrenviklib/src/toolkit/actions/ABComparison.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The controller's own history, on a driven clock.
class ABUndoPresetManager : public IPresetManager
{
public:
    IUndoSystem* GetUndoSystem() override { return &undo; }

    // The clock and the task queue are declared before the history because its callbacks use them;
    // members are built in this order and destroyed in reverse.
    int64_t now = 1000000000000;
    // Work the history wants to run later lands here and is not run, so a test can see whether a
    // retry was asked for.
    std::deque<std::function<void()>> tasks;
    WrapperLib::UndoSystem undo{[this] { return now; },
                                [this](std::function<void()> task)
                                {
                                    tasks.push_back(std::move(task));
                                    return true;
                                }};
};

// Cutoff (1), Mode (2) and Sample (3, data) are compared; View (9) shows
// which sound is on.
class ABComparisonTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    ABComparisonTest()
    {
        model.writable = true;
        model.parameters[9] = {"View", 0.0f, {"A", "B"}, {}};
    }

    // Built beside the view, with the controller's history.
    ABComparison& Make()
    {
        EXPECT_EQ(Build({}, ""), "");
        comparison =
            std::make_unique<ABComparison>("ab", &presets, builder.get(), std::vector<uint32_t>{1, 2, 3, 9});
        // Reads the model into A and duplicates it, so B starts with Cutoff 0.5, Mode 0.5 and
        // "kick.wav".
        comparison->onAllGUILoaded();
        Later();
        return *comparison;
    }
    // Past the history's merge interval.
    void Later() { presets.now += 1000000000; }
    float Value(uint32_t id) { return model.parameters.at(id).value; }

    // Declared before the comparison, which keeps a pointer to it and is destroyed first.
    ABUndoPresetManager presets;
    std::unique_ptr<ABComparison> comparison;
};

TEST_F(ABComparisonTest, SwitchingExchangesTheWholeSoundAndBack)
{
    ABComparison& ab = Make();
    std::vector<int> started;
    SignalInfo info;
    // Fetched by name and cast to the exact signal type, as registered by the constructor.
    ASSERT_TRUE(ab.GetSignal("StartSwitchingStates", info));
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&](int v) { started.push_back(v); });

    // A and B are equal once loaded: a switch changes nothing, but says so.
    ab.SwitchStates();
    EXPECT_EQ(started, (std::vector<int>{1, 0}));
    EXPECT_FLOAT_EQ(Value(1), 0.5f);

    // B still holds the values from loading, so the next switch brings back 0.5, 0.5 and
    // "kick.wav" and stores these three as B.
    model.Set(1, 0.9f);
    model.Set(2, 1.0f);
    model.SetData(3, "snare.wav");
    ab.SwitchStates();
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    EXPECT_FLOAT_EQ(Value(2), 0.5f);
    EXPECT_EQ(model.parameters.at(3).data, "kick.wav");
    EXPECT_FLOAT_EQ(Value(9), 0.0f) << "the view parameter is never exchanged";
    ab.SwitchStates();
    EXPECT_FLOAT_EQ(Value(1), 0.9f);
    EXPECT_FLOAT_EQ(Value(2), 1.0f);
    EXPECT_EQ(model.parameters.at(3).data, "snare.wav");

    // Duplicated, B follows the live sound from then on.
    ab.DuplicateCurrentState();
    // B keeps the duplicated 0.9 while A moves to 0.1, so the switch brings 0.9 back.
    model.Set(1, 0.1f);
    ab.SwitchStates();
    EXPECT_FLOAT_EQ(Value(1), 0.9f);
}

TEST_F(ABComparisonTest, EachSwitchIsOneUndoStepThatFlipsTheView)
{
    ABComparison& ab = Make();
    WrapperLib::UndoSystem& undo = presets.undo;
    // Taken after loading, so the duplicate made there does not count as part of the switch.
    const int32_t before = undo.GetNumberOfTransactions();
    model.Set(1, 0.9f);
    ab.SwitchStates();
    EXPECT_TRUE(undo.IsEnabled()) << "recording resumes after the switch";
    EXPECT_EQ(undo.GetNumberOfTransactions(), before + 1);
    // The newest transaction's number equals the count, hence before + 1.
    EXPECT_EQ(undo.GetTransactionName(before + 1), "Switch A / B");
    EXPECT_FLOAT_EQ(Value(1), 0.5f);

    Later();
    undo.Undo();
    // The direct switch left the view at 0, so the undo step's flip takes it to 1 and the redo
    // step's flip back to 0.
    EXPECT_FLOAT_EQ(Value(1), 0.9f);
    EXPECT_FLOAT_EQ(Value(9), 1.0f);
    EXPECT_EQ(undo.GetNumberOfTransactions(), before + 1) << "the undo's own switch is not recorded";
    Later();
    undo.Redo();
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    EXPECT_FLOAT_EQ(Value(9), 0.0f);
}

TEST_F(ABComparisonTest, UndoingADuplicateRestoresB)
{
    ABComparison& ab = Make();
    WrapperLib::UndoSystem& undo = presets.undo;
    model.Set(1, 0.9f);
    Later();
    ab.DuplicateCurrentState();
    EXPECT_FLOAT_EQ(ab.GetBValues().at(1), 0.9f);
    Later();
    undo.Undo();
    // The undo step puts back the B captured before the duplicate, 0.5. Redo then copies the live
    // A again, which is still 0.9.
    EXPECT_FLOAT_EQ(ab.GetBValues().at(1), 0.5f);
    Later();
    undo.Redo();
    EXPECT_FLOAT_EQ(ab.GetBValues().at(1), 0.9f);
}

TEST_F(ABComparisonTest, StepsOutlivingTheEditorDoNothing)
{
    ABComparison& ab = Make();
    model.Set(1, 0.9f);
    ab.SwitchStates();
    comparison.reset();
    Later();
    presets.undo.Undo();
    // The step did nothing but reported success, so the history moved back by one and Cutoff stays
    // at the 0.5 left by the switch.
    EXPECT_EQ(presets.undo.GetCurrentTransactionNumber(), presets.undo.GetNumberOfTransactions() - 1);
    EXPECT_TRUE(presets.tasks.empty()) << "a step that is gone is done, not retried";
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
}

TEST_F(ABComparisonTest, OversizeDataIsCutAndLogged)
{
    ABComparison& ab = Make();
    Brenvik::testing::LogCapture log({"gui"}, kLogError);
    model.SetData(3, std::string(6000, 'x'));
    // The cut happens when the change is read, once; the duplicate below copies the block already
    // cut to 5120 bytes and logs nothing more.
    EXPECT_EQ(log.Matching("has 6000 bytes, only 5120 are compared").size(), 1u);
    ab.DuplicateCurrentState();
    EXPECT_EQ(ab.GetBData().at(3).size(), ABComparison::kDataBlockSize);
}

TEST_F(ABComparisonTest, TheDeclarationNamesItsRangesAndView)
{
    // Sample is id 3 and Cutoff id 1, so ids 0 to 3 are probed. As 1 lies below the internal
    // range, that second probe is skipped.
    const std::string ranges = R"(<multiple_params title="LastVSTParam" param="Sample"/>
                                  <multiple_params title="LastInternalParam" param="Cutoff"/>)";
    EXPECT_NE(Build({}, "<abcomparison title=\"ab\">" + ranges + "</abcomparison>")
                  .find("[AB Comparison] last VST, last Internal, AB View, and preset loading params must be "
                        "defined.(Create:208)"),
              std::string::npos);
    ASSERT_EQ(Build({}, "<abcomparison title=\"ab\">" + ranges +
                            R"(<multiple_params title="ABView" param="View"/></abcomparison>)"),
              "");
    ABComparison& ab = Get<ABComparison>("ab");
    EXPECT_EQ(ab.GetViewParamId(), 9u);
    // Cutoff and Mode are values and Sample is data; the view is counted in neither map.
    EXPECT_EQ(ab.GetAValues().size(), 2u);
    EXPECT_EQ(ab.GetBData().size(), 1u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
