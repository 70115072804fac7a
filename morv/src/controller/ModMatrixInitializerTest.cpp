/*
 * Checks which engine amounts a preset load leaves behind, on a controller loaded with one small
 * instrument. The rig reaches parameters by name, Load sends only the notification of a load, and
 * Touched reduces the matrix to its entries that are not neutral. Values carry over from step to
 * step within a test, so the order of the SetNamed and Load calls is part of each expectation.
 */
#include "morv/src/controller/ModMatrixInitializer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::Morv
{
namespace
{

using WrapperLib::fixture::ActionRig;

// Slot 1: 49 engine amounts (E0..E48), two source selectors, two
// destination selectors and a 2 x 2 grid of amounts. The 3 x 4 layouts use
// E0..E11, source-major within each destination.
constexpr int32_t kInitializerInstrument = 571;

void EnsureInitializerInstrument()
{
    // Each rig calls this, but the instrument outlives the rig: a builder that finds it filled
    // leaves it alone, so no parameter is added twice.
    WrapperLib::fixture::InstrumentBuilder builder(kInitializerInstrument);
    if (!builder.IsEmpty())
        return;
    // The order of adding matters. The initializer takes a first id and counts upwards, so each
    // group has to be contiguous: 49 E, then R0, R1, C0, C1, then 4 M, 57 parameters in all.
    for (int k = 0; k < 49; ++k)
        builder.AddInternal("E" + std::to_string(k), 0.5f);
    for (const char* name : {"R0", "R1", "C0", "C1"})
        builder.AddInternal(name);
    for (int k = 0; k < 4; ++k)
        builder.AddInternal("M" + std::to_string(k), 0.5f);
}

// Only the count attributes vary; the four runs start at E0, R0, C0 and M0 each time.
std::string Grid(const std::string& counts)
{
    return "<modmatrixinitializer " + counts +
           R"(><first_amount param="E0"/><first_gui_src param="R0"/>
        <first_gui_dest param="C0"/><first_gui_amount param="M0"/></modmatrixinitializer>)";
}
// 3 x 4 makes 12 engine amounts, the number Touched looks at by default.
const std::string kGrid = Grid(R"(nb-rows="2" nb-cols="2" engine-src="3" engine-dest="4")");

class InitializerRig : public ActionRig
{
public:
    InitializerRig()
    {
        // The definition has to exist before the controller loads it, and the preset manager has
        // to be there before Make, because creating an initializer subscribes it to preset loads.
        EnsureInitializerInstrument();
        controller.Load(1, kInitializerInstrument);
        controller.mPresetManager = std::make_unique<WrapperLib::PresetManager>(&controller);
    }
    uint32_t Id(const std::string& name) { return controller.GetParameters().GetFunParamNameToId(1)(name); }
    void SetNamed(const std::string& name, float value) { Set(Id(name), value); }
    std::unique_ptr<WrapperLib::IParamAction> Make(const std::string& xml)
    {
        return Create(&ModMatrixInitializer::Create, xml, 1);
    }
    std::string Error(const std::string& xml) { return ErrorOf(&ModMatrixInitializer::Create, xml, 1); }
    // No values change here. A test sets what the preset would have brought and then calls this.
    void Load() { controller.GetPresetManager()->NotifyPresetLoadedNow(); }
    // Every engine amount that is not neutral, by index.
    std::vector<std::pair<int, float>> Touched(int count = 12)
    {
        std::vector<std::pair<int, float>> touched;
        for (int k = 0; k < count; ++k)
        {
            const float value = Value(Id("E" + std::to_string(k)));
            // An exact comparison suffices: the reset writes this very constant.
            if (value != 0.5f)
                touched.emplace_back(k, value);
        }
        return touched;
    }
};

using Touched = std::vector<std::pair<int, float>>;

TEST(ModMatrixInitializerTest, ALoadResetsTheEngineMatrixAndWritesEachSelectedCell)
{
    InitializerRig rig;
    rig.Run(
        [&]
        {
            // Kept in a variable because the initializer has to stay alive to hear the loads
            // below.
            auto initializer = rig.Make(kGrid);
            // Stale engine amounts from before the load go back to neutral.
            rig.SetNamed("E3", 0.9f);
            // The last of the 12 amounts, so the reset is seen to reach the end of the matrix.
            rig.SetNamed("E11", 0.1f);
            rig.Load();
            EXPECT_EQ(rig.Touched(), Touched{});

            // Row 1 on source 2 (of 3), column 0 on destination 3 (of 4).
            rig.SetNamed("R1", 2.0f / 3.0f);
            rig.SetNamed("C0", 3.0f / 4.0f);
            // M2 is row 1, column 0: 2 columns times 1, plus 0.
            rig.SetNamed("M2", 0.7f);
            // Editing outside a load is the matrix manager's business.
            EXPECT_EQ(rig.Touched(), Touched{});
            rig.Load();
            // R1 at 2/3 is step 2 of 3, so engine source 1; C0 at 3/4 is step 3 of 4, so
            // destination 2. The offset is 1 + 3 * 2 = 7, which is E7.
            EXPECT_EQ(rig.Touched(), (Touched{{1 + 3 * 2, 0.7f}}));
            rig.controller.GetParameters().RegisterParamListener(rig.Id("E7"), &rig.heard);
            rig.TakeWrites();
            // This load writes E7 twice, first 0.5 from the reset and then 0.7 from the cell,
            // hence the count of 2 below.
            rig.Load();
            // 12 resets and the cell, all as editor changes.
            EXPECT_EQ(rig.Count(rig.Id("E7"), WrapperLib::ParamSource::kController), 2u);

            // A row without a source contributes nothing, whatever its
            // amounts; a neutral cell neither.
            rig.SetNamed("R1", 0.0f);
            // Row 0 now has a source, but its M0 is neutral; row 1 still has 0.7 in M2, but no
            // source. Each half of the rule is tested by one row.
            rig.SetNamed("R0", 1.0f / 3.0f);
            rig.SetNamed("M0", 0.5f);
            rig.Load();
            EXPECT_EQ(rig.Touched(), Touched{});

            // Two cells on one pair: the later one in row-major order wins.
            rig.SetNamed("R0", 1.0f);
            rig.SetNamed("R1", 1.0f);
            // Step 1 of 4, so destination 0. Both rows select source 2, which puts M1 and M3 on
            // the same amount, E2.
            rig.SetNamed("C1", 0.25f);
            rig.SetNamed("M1", 0.2f);
            rig.SetNamed("M3", 0.3f);
            // Column 0 still selects destination 2, so the 0.7 left in M2 would otherwise show up
            // at 2 + 3 * 2 = 8.
            rig.SetNamed("M2", 0.5f);
            rig.Load();
            EXPECT_EQ(rig.Touched(), (Touched{{2 + 3 * 0, 0.3f}}));
        });
}

TEST(ModMatrixInitializerTest, SelectorsPickTheirStepEvenWhenTheProductFallsShort)
{
    InitializerRig rig;
    rig.Run(
        [&]
        {
            // 27/49 x 49 is 26.999998 in floats: still destination 27.
            auto initializer = rig.Make(Grid(R"(nb-rows="1" nb-cols="1" engine-src="1" engine-dest="49")"));
            rig.SetNamed("R0", 1.0f);
            rig.SetNamed("C0", 27.0f / 49.0f);
            rig.SetNamed("M0", 0.8f);
            rig.Load();
            // Step 27 is engine destination 26, and with a single source that is also the offset.
            // Cutting 26.999998 down to 26 would have landed on E25.
            EXPECT_EQ(rig.Touched(49), (Touched{{26, 0.8f}}));
            rig.SetNamed("C0", 1.0f);
            rig.Load();
            // The top of the range is step 49, the last destination, and not one past it.
            EXPECT_EQ(rig.Touched(49), (Touched{{48, 0.8f}}));
            // With no engine destinations nothing lies inside the matrix.
            auto empty = rig.Make(Grid(R"(nb-rows="1" nb-cols="1" engine-src="1" engine-dest="0")"));
            // Both initializers would answer the next load, and the first would write E48 again.
            // Only the one without destinations may be left.
            initializer.reset();
            // Put back by hand, since a matrix with 0 destinations resets nothing.
            rig.SetNamed("E48", 0.5f);
            rig.Load();
            EXPECT_EQ(rig.Touched(49), Touched{});
        });
}

TEST(ModMatrixInitializerTest, MalformedElementsBuildNothing)
{
    InitializerRig rig;
    rig.Run(
        [&]
        {
            struct Case
            {
                std::string xml;
                std::string error;
            };
            // The last case has a valid engine run of 12 amounts. Its 9 rows start at R0, the 50th
            // of the 57 parameters, so the ninth would be the 58th, which does not exist.
            const Case cases[] = {
                {R"(<modmatrixinitializer nb-rows="1" nb-cols="1"><first_gui_src param="R0"/>
                     <first_gui_dest param="C0"/><first_gui_amount param="M0"/></modmatrixinitializer>)",
                 "[ModMatrixInitializer] node first_amount missing"},
                {R"(<modmatrixinitializer><first_amount param="E0"/><first_gui_src/>
                     <first_gui_dest param="C0"/><first_gui_amount param="M0"/></modmatrixinitializer>)",
                 "[ModMatrixInitializer] node first_gui_src has no param"},
                {R"(<modmatrixinitializer><first_amount param="E0"/><first_gui_src param="R0"/>
                     <first_gui_dest param="Nope"/><first_gui_amount param="M0"/></modmatrixinitializer>)",
                 "[ModMatrixInitializer] unknown param Nope in first_gui_dest"},
                {Grid(R"(nb-rows="-1" nb-cols="1" engine-src="1" engine-dest="1")"),
                 "[ModMatrixInitializer] nb-rows out of range: -1"},
                // The defaults (10 x 49 engine amounts) do not fit the slot.
                {Grid(""), "[ModMatrixInitializer] engine amount param"},
                {Grid(R"(nb-rows="9" nb-cols="1" engine-src="3" engine-dest="4")"),
                 "[ModMatrixInitializer] source selector param"},
            };
            // Only a part of the message is compared, so the run cases do not depend on the number
            // of the id that failed.
            for (const Case& test : cases)
                EXPECT_NE(rig.Error(test.xml).find(test.error), std::string::npos) << test.xml << "\n"
                                                                                   << rig.Error(test.xml);
        });
}

} // namespace
} // namespace Brenvik::Morv
