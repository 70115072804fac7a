/*
 * Runs UnisonPolyConstrainer against a model of numbered parameters and checks the polyphony it
 * writes back and the choices it reports as disabled. Make builds the object directly and listens
 * to its "DisableItem" signal, collecting refused items in disabled and counting the reports in
 * told. The tests then move parameters through the model and read the outcome with PolyStep and
 * TakeDisabled. The last test goes through XML instead, to check how declarations are refused.
 */
#include "jucebrenviklib/src/toolkit/actions/UnisonPolyConstrainer.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Mode (70: Mono, Poly), Voices (71: 1 to 4 and 8), Poly (72: the ten
// default choices) and Unison (73: the switch).
class UnisonPolyConstrainerTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    UnisonPolyConstrainerTest()
    {
        // The constrainer sets the polyphony itself, and the tests read its result back from the
        // model.
        model.writable = true;
        model.parameters[70] = {"Mode", 1.0f, {"Mono", "Poly"}, {}};
        model.parameters[71] = {"Voices", 0.0f, {"1", "2", "3", "4", "8"}, {}};
        model.parameters[72] = {"Poly", 0.0f, {"1", "2", "3", "4", "5", "6", "7", "8", "16", "32"}, {}};
        model.parameters[73] = {"Unison", 1.0f, {}, {}};
        // These last three serve only the declaration test: a list with three values, one without
        // numbers and one that contains 0.
        model.parameters[74] = {"Three", 0.0f, {"a", "b", "c"}, {}};
        model.parameters[75] = {"Words", 0.0f, {"one", "two"}, {}};
        model.parameters[76] = {"Zero", 0.0f, {"0", "1"}, {}};
    }

    // Built through the view, or beside it with a preset manager.
    UnisonPolyConstrainer& Make(const std::string& attributes = {}, IPresetManager* presetManager = nullptr)
    {
        // Builds the view without elements, which makes builder available as the generator of the
        // controllers. An empty string means that the build reported no error.
        EXPECT_EQ(Build({}, ""), "");
        // A further call replaces the constrainer, so limits and wanted polyphony start anew,
        // while the model keeps its values. The four ids stand in the order of Param.
        constrainer = std::make_unique<UnisonPolyConstrainer>(
            "u", presetManager, builder.get(), std::vector<uint32_t>{70, 71, 72, 73},
            std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 16, 32}, attributes == "invert");
        SignalInfo info;
        EXPECT_TRUE(constrainer->GetSignal("DisableItem", info));
        // The signal is handed out as a pointer to the member, so the cast names the pointer type.
        boost::any_cast<boost::signals2::signal<void(int, int)>*>(info.object)
            ->connect(
                [this](int item, int off)
                {
                    if (off != 0)
                        disabled.push_back(item);
                    // Counts reports that free an item too, which shows whether the constrainer
                    // spoke at all.
                    ++told;
                });
        return *constrainer;
    }
    // Ten choices lie at 0/9 to 9/9, so step 8, a polyphony of 16, is 8/9.
    void SetPoly(int step) { model.Set(72, static_cast<float>(step) / 9.0f); }
    // Voices step of 1, 2, 3, 4, 8.
    void SetVoices(int step) { model.Set(71, static_cast<float>(step) / 4.0f); }
    // Adding 0.5 before the cut rounds to the nearest step, so a value slightly under 7/9 still
    // reads as 7.
    int PolyStep() { return static_cast<int>(model.parameters.at(72).value * 9.0f + 0.5f); }
    // Empties the list and the counter together, so that the next check sees only what follows.
    std::vector<int> TakeDisabled()
    {
        std::vector<int> taken;
        taken.swap(disabled);
        told = 0;
        return taken;
    }

    std::unique_ptr<UnisonPolyConstrainer> constrainer;
    std::vector<int> disabled;
    int told = 0;
};

TEST_F(UnisonPolyConstrainerTest, UnisonLowersPolyphonyAndItsEndRestoresIt)
{
    UnisonPolyConstrainer& u = Make();
    model.Set(70, 1.0f);
    SetPoly(8);
    // Drops the reports caused by the setup.
    TakeDisabled();

    // Four voices: 32 / 4 = 8, so 16 becomes 8 and 16 and 32 are refused.
    SetVoices(3);
    EXPECT_EQ(PolyStep(), 7);
    EXPECT_EQ(u.GetWantedPolyphony(), 16);
    // One report for each of the ten choices, refused or not.
    EXPECT_EQ(told, 10);
    EXPECT_EQ(TakeDisabled(), (std::vector<int>{8, 9}));

    // Three voices: 32 / 3 = 10, the limit stays 8.
    SetVoices(2);
    EXPECT_EQ(TakeDisabled(), (std::vector<int>{8, 9}));
    // Two voices: 16 is allowed again, but polyphony stays where it is.
    SetVoices(1);
    EXPECT_EQ(TakeDisabled(), (std::vector<int>{9}));
    EXPECT_EQ(PolyStep(), 7);

    // The switch off restores 16 and allows every choice.
    model.Set(73, 0.0f);
    // Back to step 8, the 16 remembered when four voices lowered it to 8.
    EXPECT_EQ(PolyStep(), 8);
    EXPECT_EQ(u.GetCurrentPolyphony(), 16);
    EXPECT_TRUE(TakeDisabled().empty());
}

TEST_F(UnisonPolyConstrainerTest, PolyModeDecidesWhetherPolyphonyChangesAreLimited)
{
    Make();
    model.Set(70, 1.0f);
    SetVoices(1);
    // Automation asks for 32 while two voices of unison allow 16.
    SetPoly(9);
    EXPECT_EQ(PolyStep(), 8);
    EXPECT_EQ(constrainer->GetWantedPolyphony(), 32);

    model.Set(70, 0.0f);
    SetPoly(9);
    // In mono mode a polyphony change is taken as it is, even above the 16 that two voices allow.
    EXPECT_EQ(PolyStep(), 9) << "outside poly mode";
    // The step is the same as before: being told of the parameter again is enough to apply the
    // limit.
    SetVoices(1);
    EXPECT_EQ(PolyStep(), 8) << "the next unison change limits it";

    // More unison voices than the budget leaves the smallest choice, never
    // the largest.
    model.parameters[71].items = {"1", "64"};
    Make();
    model.Set(70, 1.0f);
    SetPoly(9);
    // 32 / 64 is 0, below every choice, so step 0 is taken.
    model.Set(71, 1.0f);
    EXPECT_EQ(PolyStep(), 0);
}

TEST_F(UnisonPolyConstrainerTest, InvertedModeAndLoadingPresets)
{
    Make("invert");
    // 0.2 lies under the 0.5 that separates the modes when inverted, and 0.7 above it.
    model.Set(70, 0.2f);
    EXPECT_TRUE(constrainer->IsPolyMode());
    model.Set(70, 0.7f);
    EXPECT_FALSE(constrainer->IsPolyMode());

    testing::LoadingPresetManager presets;
    Make({}, &presets);
    model.Set(70, 1.0f);
    SetPoly(9);
    TakeDisabled();
    presets.loading = true;
    SetVoices(3);
    EXPECT_EQ(PolyStep(), 9);
    // Neither a lowered polyphony nor a single "DisableItem" report while loading.
    EXPECT_EQ(told, 0);
    presets.loading = false;
    SetPoly(9);
    // The four voices set during the load were stored, so 32 / 4 = 8 now applies.
    EXPECT_EQ(PolyStep(), 7) << "the first change after the load limits";
}

TEST_F(UnisonPolyConstrainerTest, DeclarationsAreChecked)
{
    // The text given continues the opening tag, so each case has to close that tag itself.
    const auto build = [this](const std::string& attributes)
    { return Build({}, R"(<unisonpolyconstrainer title="u" )" + attributes + "</unisonpolyconstrainer>"); };
    // Starts with the '>' that ends the opening tag. Cases that have already closed it drop that
    // character with substr(1).
    const std::string rest = R"(><multiple_params param="Poly"/><multiple_params param="Unison"/>)";
    // The second parameter plays the unison voices. "Unison" has no items and so is not discrete,
    // "Words" fails the conversion, and "Zero" breaks the minimum of 1. With only Mode and Voices
    // the count check comes first.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(param="Mode"><multiple_params param="Unison"/>)" + rest.substr(1),
         "[UnisonPolyConstrainer] Unison voices parameter must be discrete."},
        {R"(param="Mode"><multiple_params param="Words"/>)" + rest.substr(1),
         "[UnisonPolyConstrainer] Error converting unison voices parameter list to number"},
        {R"(param="Mode"><multiple_params param="Zero"/>)" + rest.substr(1),
         "[UnisonPolyConstrainer] Unison voices must be at least 1, not 0"},
        {R"(param="Mode"><multiple_params param="Voices"/>)", "needs four parameters"},
        {R"(param="Mode" poly-voices="8,x"><multiple_params param="Voices"/>)" + rest.substr(1),
         "[UnisonPolyConstrainer] poly-voices is not a voice count: 'x'"},
        {R"(param="Mode" poly-voices="8,16"><multiple_params param="Voices"/>)" + rest.substr(1),
         "the polyphony parameter has 10 values for 2 poly-voices"},
    };
    for (const auto& [attributes, error] : cases)
        EXPECT_NE(build(attributes).find(error), std::string::npos) << attributes;
    // "Three" offers three values for the three steps, so the counts agree. The steps come back in
    // ascending order, although they are given as 32, 4, 16.
    ASSERT_EQ(
        build(R"(param="Mode" poly-voices="32,4,16" invert-poly-mode="true"><multiple_params param="Voices"/>
                       <multiple_params param="Three"/><multiple_params param="Unison"/>)"),
        "");
    EXPECT_EQ(Get<UnisonPolyConstrainer>("u").GetPolyphonySteps(), (std::vector<int32_t>{4, 16, 32}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
