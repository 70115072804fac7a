/*
 * Drives ModMatrixManager from its XML element to the values of the engine parameters. A rig loads
 * a small instrument in slot 1, builds a manager from an XML string, sets row, column and amount
 * parameters, then reads the engine amounts. The manager answers those changes by itself as a
 * parameter listener; after a preset load it is reached through the preset manager's listeners.
 * Expected engine values follow 0.5 + 0.5 * (sum of the amounts on the pair), so 0.5 means that
 * nothing is routed there.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "wrapperlib/src/core/actions/ModMatrixManager.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ActionRig;

// Slot 1 holds a grid of 2 rows x 2 columns over an engine matrix of 3
// sources x 2 destinations; S and D are spare selectors of a third row and
// column that the 3 x 3 layouts use.
constexpr int32_t kMatrixInstrument = 543;

// Fills the instrument once: every MatrixRig calls this, and later calls find it filled and
// return. The order of declaration matters. The XML names just the first parameter of a run and
// the rest are the ones that follow it, so the E, R, C and M groups must each stay contiguous and
// in order.
void EnsureMatrixInstrument()
{
    fixture::InstrumentBuilder builder(kMatrixInstrument);
    if (!builder.IsEmpty())
        return;
    // Six engine amounts for 3 sources x 2 destinations, starting at 0.5, the value the tests
    // expect on a pair that nobody selects.
    for (int k = 0; k < 6; ++k)
        builder.AddInternal("E" + std::to_string(k), 0.5f, kSavedInState);
    for (const char* name : {"R0", "R1", "R2", "C0", "C1", "C2"})
        builder.AddInternal(name);
    for (int k = 0; k < 9; ++k)
        builder.AddInternal("M" + std::to_string(k));
    // Same start value as the E parameters but without kSavedInState; the last creation error
    // turns on that difference.
    builder.AddInternal("Saved", 0.5f);
}

// The run of four fills the grid row by row: M0 and M1 are row 0, M2 and M3 row 1. R1 and C1 go
// unnamed because they follow R0 and C0.
const char* kGrid = R"(<modmatrixmanager nb-rows="2" nb-cols="2" engine-src="3" engine-dest="2">
    <first_amount param="E0"/><first_gui_src param="R0"/><first_gui_dest param="C0"/>
    <gui_amounts nb_amounts="4" param="M0"/>
  </modmatrixmanager>)";

// Loading, name lookup and creation all use slot 1; they have to agree, or names would resolve
// against a slot without this instrument.
class MatrixRig : public ActionRig
{
public:
    MatrixRig()
    {
        EnsureMatrixInstrument();
        controller.Load(1, kMatrixInstrument);
    }
    uint32_t Id(const std::string& name) { return controller.GetParameters().GetFunParamNameToId(1)(name); }
    float Engine(uint32_t source, uint32_t destination)
    {
        // Sources run fastest: source 2 on destination 1 is 2 + 1 * 3 = 5, so E5. The 3 is the
        // engine-src of the layout and must change with it.
        return Value(Id("E" + std::to_string(source + destination * 3)));
    }
    std::unique_ptr<IParamAction> Make(const std::string& xml)
    {
        return Create(&ModMatrixManager::Create, xml, 1);
    }
    std::string Error(const std::string& xml) { return ErrorOf(&ModMatrixManager::Create, xml, 1); }
    // Selector value of engine index k (item k + 1 of count + 1 items).
    static float Select(int32_t k, uint32_t count)
    {
        // The extra half aims at the middle of the item, away from rounding at its edges.
        // Select(1, 3) is 2.5 / 4 = 0.625, inside item 2 (0.5 to 0.75). Item 0 is the empty
        // choice.
        return (static_cast<float>(k) + 1.5f) / static_cast<float>(count + 1);
    }
};

TEST(ModMatrixManagerTest, SelectorValuesPickEngineIndexes)
{
    struct Case
    {
        uint32_t count;
        float value;
        std::optional<int32_t> index;
    };
    // Count 11 makes 12 items, each about 0.083 wide. 0.08 * 12 = 0.96 is still item 0, no
    // selection; 0.09 * 12 = 1.08 is item 1, index 0. Values of 1.0 and above end on the last
    // item, index 10. The largest count is one where adding the empty item would pass the signed
    // 32-bit range.
    const Case cases[] = {
        {11, 1.0f, 10},           {11, 0.08f, std::nullopt},         {11, 0.09f, 0},
        {11, 0.0f, std::nullopt}, {11, -0.5f, std::nullopt},         {11, 7.0f, 10},
        {0, 1.0f, std::nullopt},  {2147483647u, 1.0f, std::nullopt},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ModMatrixManager::ToEngineIndex(test.count, test.value), test.index)
            << test.count << " " << test.value;
    // NaN compares false with both ends of a range, so a plain clamp can let it through; it has to
    // come out as no selection.
    EXPECT_EQ(ModMatrixManager::ToEngineIndex(3, std::numeric_limits<float>::quiet_NaN()), std::nullopt);
}

TEST(ModMatrixManagerTest, CellsOnOnePairAddUpAndClearedSelectorsRestoreOrRecompute)
{
    MatrixRig rig;
    rig.Run(
        [&]
        {
            auto manager = rig.Make(kGrid);
            // Nothing is touched before a selection.
            rig.Set(rig.Id("M0"), 0.5f, ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.Engine(0, 0), 0.5f);

            // Both rows on source 1, both columns on destination 0.
            for (const char* row : {"R0", "R1"})
                rig.Set(rig.Id(row), MatrixRig::Select(1, 3), ParamSource::kController);
            for (const char* column : {"C0", "C1"})
                rig.Set(rig.Id(column), MatrixRig::Select(0, 2), ParamSource::kController);
            rig.Set(rig.Id("M1"), 0.5f, ParamSource::kController);
            rig.Set(rig.Id("M2"), 0.5f, ParamSource::kController);
            rig.Set(rig.Id("M3"), 0.0f, ParamSource::kController);
            // All four cells feed this pair: 0.5 + 0.5 + 0.5 + 0 = 1.5 would give 1.25, and the
            // engine value stops at 1.0.
            EXPECT_FLOAT_EQ(rig.Engine(1, 0), 1.0f);
            rig.Set(rig.Id("M0"), 0.1f, ParamSource::kController);
            rig.Set(rig.Id("M1"), 0.3f, ParamSource::kController);
            // 0.1 + 0.3 + 0.5 + 0 = 0.9. The sum has to come from the amounts and not from the
            // limited engine value, or the part cut off at 1.0 would falsify this result.
            EXPECT_FLOAT_EQ(rig.Engine(1, 0), 0.5f + 0.5f * 0.9f);

            // Row 1 cleared: source 1 now has row 0 alone (0.1 + 0.3).
            rig.Set(rig.Id("R1"), 0.0f, ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.Engine(1, 0), 0.5f + 0.5f * 0.4f);
            // Row 0 moved to source 2: nobody selects source 1 any more.
            rig.Set(rig.Id("R0"), MatrixRig::Select(2, 3), ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.Engine(1, 0), 0.5f);
            EXPECT_FLOAT_EQ(rig.Engine(2, 0), 0.5f + 0.5f * 0.4f);
            // Column 1 to destination 1 splits the pair; column 0 cleared
            // leaves destination 0 to nobody.
            rig.Set(rig.Id("C1"), MatrixRig::Select(1, 2), ParamSource::kController);
            // M0 stays on (2, 0) with 0.1 while M1 goes to (2, 1) with 0.3, giving 0.55 and 0.65
            // in place of the shared 0.7.
            EXPECT_FLOAT_EQ(rig.Engine(2, 0), 0.5f + 0.5f * 0.1f);
            EXPECT_FLOAT_EQ(rig.Engine(2, 1), 0.5f + 0.5f * 0.3f);
            rig.Set(rig.Id("C0"), 0.0f, ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.Engine(2, 0), 0.5f);

            // An amount of a row without a selection changes nothing.
            const float before = rig.Engine(2, 1);
            rig.Set(rig.Id("M3"), 0.9f, ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.Engine(2, 1), before);
        });
}

TEST(ModMatrixManagerTest, SilentChangesAndBusyControllerAreIgnoredAndALoadRebuilds)
{
    MatrixRig rig;
    rig.Run(
        [&]
        {
            // Has to exist before the manager is built, which is when a behaviour joins the
            // listener list; otherwise the loop below would have nobody to call.
            rig.controller.mPresetManager = std::make_unique<PresetManager>(&rig.controller);
            auto manager = rig.Make(kGrid);
            // Neither source is answered, yet the value is stored: the rebuild below finds row 0
            // on source 0, which is set nowhere else.
            for (const ParamSource source : {ParamSource::kSilent, ParamSource::kInstrumentChange})
                rig.Set(rig.Id("R0"), MatrixRig::Select(0, 3), source);
            // While this flag is up, ordinary controller changes are stored but not answered
            // either.
            rig.controller.GetHostState().ExchangePresetLoading(true);
            rig.Set(rig.Id("C0"), MatrixRig::Select(1, 2), ParamSource::kController);
            rig.Set(rig.Id("M0"), 0.25f, ParamSource::kController);
            for (uint32_t s = 0; s < 3; ++s)
                for (uint32_t d = 0; d < 2; ++d)
                    EXPECT_FLOAT_EQ(rig.Engine(s, d), 0.5f);

            // A stale engine amount is put back by the rebuild.
            rig.Set(rig.Id("E5"), 0.9f, ParamSource::kController);
            // Calls the listeners directly with the loading flag still up, so the rebuild must not
            // be held back by the flag that holds back single changes.
            for (PresetManager::IListener* listener : rig.controller.mPresetManager->GetListeners())
                listener->OnPresetLoaded();
            rig.controller.GetHostState().ExchangePresetLoading(false);
            // Row 0 on source 0, column 0 on destination 1 and M0 at 0.25 give 0.625. E5 belongs
            // to (2, 1), which nobody selects, so it goes from 0.9 back to 0.5.
            EXPECT_FLOAT_EQ(rig.Engine(0, 1), 0.5f + 0.5f * 0.25f);
            EXPECT_FLOAT_EQ(rig.Engine(2, 1), 0.5f);

            // Gone with its slot: no longer a preset listener.
            manager.reset();
            EXPECT_TRUE(rig.controller.mPresetManager->GetListeners().empty());
        });
}

// In the last layout M3 already sits at (1, 1) when the second run names it, so it stays there,
// but the run still uses up (2, 0) and M4 lands on (2, 1). M8 asks for (0, 1), which M0 holds, and
// is still reported there.
TEST(ModMatrixManagerTest, AmountRunsFillTheGrid)
{
    MatrixRig rig;
    rig.Run(
        [&]
        {
            // Returns the (row, column) of M0 to M8, empty for an amount outside the grid. The
            // manager dies at the return, so no layout meets the one before it.
            const auto cells = [&](const std::string& runs)
            {
                auto made =
                    rig.Make(R"(<modmatrixmanager nb-rows="3" nb-cols="3" engine-src="3" engine-dest="2">
                    <first_amount param="E0"/><first_gui_src param="R0"/><first_gui_dest param="C0"/>)" +
                             runs + "</modmatrixmanager>");
                const auto& manager = static_cast<const ModMatrixManager&>(*made);
                std::vector<std::optional<std::pair<uint32_t, uint32_t>>> result;
                for (int k = 0; k < 9; ++k)
                    result.push_back(manager.GetCellOfAmount(rig.Id("M" + std::to_string(k))));
                return result;
            };
            using Cell = std::optional<std::pair<uint32_t, uint32_t>>;
            const Cell none;
            // A run goes on from where the last stopped, one row further down:
            // a full row leaves the next one empty.
            EXPECT_EQ(
                cells(R"(<gui_amounts nb_amounts="3" param="M0"/><gui_amounts nb_amounts="3" param="M3"/>)"),
                (std::vector<Cell>{std::pair(0u, 0u), std::pair(0u, 1u), std::pair(0u, 2u), std::pair(2u, 0u),
                                   std::pair(2u, 1u), std::pair(2u, 2u), none, none, none}));
            // The first run stops before column 2 of row 0. One row down is (1, 2), so M2 goes
            // there and M3 wraps to (2, 0).
            EXPECT_EQ(
                cells(R"(<gui_amounts nb_amounts="2" param="M0"/><gui_amounts nb_amounts="2" param="M2"/>)"),
                (std::vector<Cell>{std::pair(0u, 0u), std::pair(0u, 1u), std::pair(1u, 2u), std::pair(2u, 0u),
                                   none, none, none, none, none}));
            // A run longer than its row wraps; indexes place a run; the first
            // declaration of a parameter or a cell wins.
            EXPECT_EQ(
                cells(R"(<gui_amounts nb_amounts="4" param="M0" dest_index="1"/>
                               <gui_amounts nb_amounts="2" param="M3" source_index="2" dest_index="0"/>
                               <gui_amounts nb_amounts="1" param="M8" source_index="0" dest_index="1"/>)"),
                (std::vector<Cell>{std::pair(0u, 1u), std::pair(0u, 2u), std::pair(1u, 0u), std::pair(1u, 1u),
                                   std::pair(2u, 1u), none, none, none, std::pair(0u, 1u)}));
        });
}

TEST(ModMatrixManagerTest, CreationErrors)
{
    MatrixRig rig;
    const std::string head = R"(<modmatrixmanager nb-rows="2" nb-cols="2" engine-src="3" engine-dest="2">)";
    const std::string firsts =
        R"(<first_amount param="E0"/><first_gui_src param="R0"/><first_gui_dest param="C0"/>)";
    const std::string runs = R"(<gui_amounts nb_amounts="4" param="M0"/>)";
    struct Case
    {
        std::string xml;
        std::string error;
    };
    // The elements are left open and the loop closes them. Expected texts are fragments looked up
    // in the message. The second case lacks first_gui_src too and must name first_amount, which
    // fixes the order of the checks. The Saved case has a 1 x 1 engine matrix, so its run holds no
    // other parameter.
    const Case cases[] = {
        {R"(<modmatrixmanager nb-cols="2" engine-src="3" engine-dest="2">)" + firsts + runs,
         "Attribute (nb-rows) required not defined"},
        {head + R"(<first_gui_dest param="C0"/>)" + runs, "[ModMatrixManager] node first_amount missing"},
        {head + R"(<first_amount param="E0"/><first_gui_dest param="C0"/>)" + runs,
         "[ModMatrixManager] node first_gui_src missing"},
        {head + R"(<first_amount param="E0"/><first_gui_src param="R0"/>)" + runs,
         "[ModMatrixManager] node first_gui_dest missing"},
        {head + firsts, "[ModMatrixManager] must declare at least one gui_amounts node"},
        {head + firsts + R"(<gui_amounts param="M0"/>)", "Attribute (nb_amounts) required not defined"},
        {head + R"(<first_amount param="Nope"/><first_gui_src param="R0"/><first_gui_dest param="C0"/>)" +
             runs,
         "[ModMatrixManager] unknown param Nope in first_amount"},
        {head + R"(<first_amount/><first_gui_src param="R0"/><first_gui_dest param="C0"/>)" + runs,
         "[ModMatrixManager] node first_amount has no param"},
        {R"(<modmatrixmanager nb-rows="-1" nb-cols="2" engine-src="3" engine-dest="2">)" + firsts + runs,
         "[ModMatrixManager] nb-rows out of range: -1"},
        {R"(<modmatrixmanager nb-rows="4294967295" nb-cols="2" engine-src="3" engine-dest="2">)" + firsts +
             runs,
         "[ModMatrixManager] nb-rows out of range"},
        // Runs past the slot's parameters are refused, not registered.
        {R"(<modmatrixmanager nb-rows="2" nb-cols="2" engine-src="30" engine-dest="2">)" + firsts + runs,
         "[ModMatrixManager] engine amount param"},
        {head + firsts + R"(<gui_amounts nb_amounts="40" param="M0"/>)", "[ModMatrixManager] amount param"},
        {R"(<modmatrixmanager nb-rows="2" nb-cols="2" engine-src="1" engine-dest="1">
              <first_amount param="Saved"/><first_gui_src param="R0"/><first_gui_dest param="C0"/>)" +
             runs,
         "[ModMatrixManager] engine amounts parameter must not be saved in preset. Use notsedmodified=1"},
    };
    rig.Run(
        [&]
        {
            // With a preset manager in place, a creation that registered and then failed would
            // show in the listener list checked after the loop.
            rig.controller.mPresetManager = std::make_unique<PresetManager>(&rig.controller);
            for (const Case& test : cases)
            {
                const std::string error = rig.Error(test.xml + "</modmatrixmanager>");
                EXPECT_NE(error.find(test.error), std::string::npos) << test.xml << " threw " << error;
            }
            // The refused ones left no registration behind.
            EXPECT_TRUE(rig.controller.mPresetManager->GetListeners().empty());
            rig.Set(rig.Id("R0"), 1.0f, ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.Engine(2, 0), 0.5f);

            auto made = rig.Make(kGrid);
            const auto& manager = static_cast<const ModMatrixManager&>(*made);
            EXPECT_EQ(manager.GetEngineAmountParamId(0, 0), rig.Id("E0"));
            EXPECT_EQ(manager.GetEngineAmountParamId(2, 1), rig.Id("E5"));
            // Source 3 on destination 0 would compute to 3, the position of E3, which is the
            // amount of source 0 on destination 1. Each index therefore needs its own range check;
            // checking the position alone would miss this.
            EXPECT_NE(testing::ErrorOf([&] { manager.GetEngineAmountParamId(3, 0); })
                          .find("out of range src index."),
                      std::string::npos);
            EXPECT_NE(testing::ErrorOf([&] { manager.GetEngineAmountParamId(0, 2); })
                          .find("out of range dest index."),
                      std::string::npos);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
