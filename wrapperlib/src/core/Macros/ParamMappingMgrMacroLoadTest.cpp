/*
 * Loads macro definitions written as mapping text and checks the holders, ranges, curves and log
 * messages that result. A test calls Configure first, since that creates the manager, then sets
 * values or older mappings, and finally runs LoadMacros. Calls that change the manager directly go
 * through OnMessageThread. Holders 0 and 1 belong to macro 1, and holders 2 and 3 to macro 2.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/fixtures/MappingRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace M = fixture::Macro;

// The macro instrument with macro definitions of the test's own: a mapping
// file holding the "macro" elements given.
class ParamMappingMgrMacroLoadTest : public fixture::MacroRigTest
{
protected:
    // Left empty to replace the base set-up: Configure loads the instrument itself, on its first
    // call in a test.
    void SetUp() override {}

    // May be called repeatedly in one test, as the case loops do. The instrument is loaded once,
    // but the mapping text and the manager are renewed on each call, so a case does not inherit
    // the mappings of the one before.
    void Configure(const std::string& macros)
    {
        if (presets == nullptr)
        {
            fixture::EnsureMacroInstrument();
            LoadMain(M::kInstrument);
        }
        presets->GetCurrentPreset().id.instrumentId = M::kInstrument;
        // Written before the manager is renewed and initialized, so that it starts from these
        // definitions.
        resources.WriteMapping("<rootnode><defaultmappingmacro name=\"m\">" + macros +
                               "</defaultmappingmacro></rootnode>");
        ParamMappingMgr& mapping = Fresh();
        OnMessageThread(
            [&]
            {
                // A failed ASSERT leaves the lambda alone, not the test: the swap is skipped and
                // the test body carries on.
                ASSERT_TRUE(mapping.InitMapping(presets, M::kInstrument));
                ASSERT_TRUE(mapping.InitializeSlot(0, M::kInstrument));
                // Exchanges the staging state of slot 0 with the live one and publishes the
                // result.
                mapping.SwapStagingState(0);
            });
    }
    // Every macro rebuilt from its definition, or only macroIndex.
    void LoadMacros(std::optional<uint64_t> macroIndex = std::nullopt)
    {
        OnMessageThread(
            [&]
            {
                // The full rebuild flag and the index exclude each other: with no index the flag
                // is true, with an index it is false.
                manager->LoadCurrentSlot(ParamSource::kController, false, !macroIndex.has_value(), false, 0,
                                         macroIndex);
            });
    }
    const ParamMappingMgr::MappingEntry& Family(const std::string& name)
    {
        // at() throws for a name without a family, so a misspelt name fails the test instead of
        // adding an entry.
        return manager->GetSlotState(0).families.at(name);
    }
};

// Each case sets the destination before loading, because the formulas and the widening read its
// value at load time.
TEST_F(ParamMappingMgrMacroLoadTest, TheRangeAlwaysHoldsTheDestinationsValue)
{
    struct Case
    {
        const char* min;
        const char* max;
        // The destination's value before the load; lo and hi below are the bounds expected after
        // widening.
        float current;
        float lo;
        float hi;
    };
    // In the first case 0.9 lies above 0.6, so the upper bound moves to 0.9. With _CUR_ at 0.5 the
    // bounds come out at 0.4 and 0.6, which already hold the value.
    const Case cases[] = {
        {"0.2", "0.6", 0.9f, 0.2f, 0.9f},
        // An inverted range keeps its direction.
        {"0.6", "0.2", 0.9f, 0.9f, 0.2f},
        {"0.2", "0.6", 0.4f, 0.2f, 0.6f},
        {"_CUR_ - 0.1", "_CUR_ + 0.1", 0.5f, 0.4f, 0.6f},
        // No range: the whole course; a bad formula keeps its default.
        {"", "", 0.3f, 0.0f, 1.0f},
        {"(0.2", "0.6", 0.4f, 0.0f, 0.6f},
    };
    for (const Case& c : cases)
    {
        const std::string label = std::string(c.min) + " .. " + c.max;
        Configure(std::string("<macro name=\"Bright\"><dest name=\"Cutoff\" min=\"") + c.min + "\" max=\"" +
                  c.max + "\"/></macro>");
        Set(M::kCutoff, c.current);
        LoadMacros();
        EXPECT_EQ(Holder(M::kIds.Holder(0)), static_cast<int32_t>(M::kCutoff)) << label;
        EXPECT_EQ(Family("Macro1_Mapped").destinationIds.at(0), static_cast<int32_t>(M::kCutoff)) << label;
        EXPECT_NEAR(Value(M::kIds.Min(0)), c.lo, 1e-5f) << label;
        EXPECT_NEAR(Value(M::kIds.Max(0)), c.hi, 1e-5f) << label;
        // The macro is fitted so that the destination keeps its value.
        EXPECT_NEAR(Value(M::kCutoff), c.current, 1e-5f) << label;
        EXPECT_NEAR(Value(M::kIds.Total(0)), c.current, 1e-5f) << label;
    }
}

// The rig's curve has room for three points, which is why the expected step values are thirds: 1/3
// for a line and 2/3 for two segments.
TEST_F(ParamMappingMgrMacroLoadTest, StepTextsAndTheMiddlePointDrawTheCurve)
{
    struct Case
    {
        const char* label;
        std::string attributes;
        std::vector<float> x;
        std::vector<float> y;
        float steps;
        // Text that must appear in the log. When it is null the log is not checked at all.
        const char* logged = nullptr;
    };
    // The destination is at 0.25 in each case, so "_CUR_*2" gives 0.5 and "_CUR_" gives 0.25. The
    // last step is repeated at position 1, which turns two steps into three points and a single
    // one into a flat line.
    const Case cases[] = {
        {"two steps",
         "env_step1=\"0.1\" env_step2=\"_CUR_*2\"",
         {0.0f, 0.5f, 1.0f},
         {0.1f, 0.5f, 0.5f},
         2.0f / 3},
        {"an empty step",
         "env_step1=\"\" env_step2=\"0.3\"",
         {0.0f, 0.5f, 1.0f},
         {0.0f, 0.3f, 0.3f},
         2.0f / 3},
        {"a bad step keeps 0",
         "env_step1=\"0.2 +\"",
         {0.0f, 1.0f},
         {0.0f, 0.0f},
         1.0f / 3,
         "Invalid formula 0.2 +"},
        // The middle point wins over the steps.
        {"middle point",
         "env_xmid=\"0.4\" env_ymid=\"_CUR_\" env_step1=\"0.9\"",
         {0.0f, 0.4f, 1.0f},
         {0.0f, 0.25f, 1.0f},
         2.0f / 3},
        {"bounds", "env_ymin=\"0.2\" env_ymax=\"_CUR_\"", {0.0f, 1.0f}, {0.2f, 0.25f}, 1.0f / 3},
        // Four points do not fit a curve of three: it stays a line.
        {"too many steps",
         "env_step1=\"0.1\" env_step2=\"0.2\" env_step3=\"0.3\"",
         {0.0f, 1.0f},
         {0.0f, 1.0f},
         1.0f / 3,
         "has no room for 4 points"},
    };
    for (const Case& c : cases)
    {
        Configure("<macro name=\"Bright\"><dest name=\"Cutoff\" " + c.attributes + "/></macro>");
        Set(M::kCutoff, 0.25f);
        // Started after the configuration, so that it captures messages of the load and none from
        // setting up.
        const ::Brenvik::testing::LogCapture capture({"parameters", "macro"}, kLogError);
        LoadMacros();
        for (uint32_t k = 0; k < c.x.size(); ++k)
        {
            EXPECT_NEAR(Value(M::kIds.Position(0, k)), c.x[k], 1e-6f) << c.label << " point " << k;
            EXPECT_NEAR(Value(M::kIds.Level(0, k)), c.y[k], 1e-6f) << c.label << " point " << k;
        }
        // The loop above checks just the expected points. This value shows how many segments are
        // in use, so a surplus point would be noticed here.
        EXPECT_NEAR(Value(M::kIds.Steps(0)), c.steps, 1e-6f) << c.label;
        if (c.logged != nullptr)
        {
            EXPECT_FALSE(capture.Matching(c.logged).empty()) << c.label;
        }
    }
}

// Mappings are made by hand first, so that the load has something to clear.
TEST_F(ParamMappingMgrMacroLoadTest, HoldersWithoutADefinedDestinationAreCleared)
{
    Configure(R"(<macro name="Bright"><dest name="Cutoff"/></macro>
                 <macro name="Other"/>)");
    // Fills macro 1's second holder, for which the definition names no destination.
    MapTo(M::kMacro1, 1, M::kLevel);
    MapTo(M::kMacro2, 0, M::kDrive);
    // A value other than 0, so that the reset to 0 can be seen.
    Set(M::kMacro2, 0.7f);
    LoadMacros();
    // Macro 1 has one destination for two holders.
    EXPECT_EQ(Holder(M::kIds.Holder(0)), static_cast<int32_t>(M::kCutoff));
    EXPECT_EQ(Holder(M::kIds.Holder(1)), -1);
    EXPECT_EQ(Family("Macro1_Mapped").destinationIds,
              (std::vector<int32_t>{static_cast<int32_t>(M::kCutoff), -1}));
    // Macro 2 has none: its first holder also puts the macro at rest.
    EXPECT_EQ(Holder(M::kIds.Holder(2)), -1);
    EXPECT_EQ(Holder(M::kIds.Holder(3)), -1);
    EXPECT_FLOAT_EQ(Value(M::kMacro2), 0.0f);
    // The clearing branch raises this flag.
    EXPECT_TRUE(manager->mMappingChanged.load());
}

// The definition does name a destination, but the instrument has no such parameter. That is logged
// and the earlier mapping survives, unlike a missing destination, which empties the holder.
TEST_F(ParamMappingMgrMacroLoadTest, AnUnknownDestinationKeepsTheStoredOne)
{
    Configure(R"(<macro name="Bright"><dest name="Nowhere"/></macro>)");
    MapTo(M::kMacro1, 0, M::kLevel);
    const ::Brenvik::testing::LogCapture capture({"parameters"}, kLogError);
    LoadMacros();
    EXPECT_EQ(capture.Matching("ParamMappingMgr: Can't find parameter 'Nowhere' in slot 0").size(), 1u);
    EXPECT_EQ(Holder(M::kIds.Holder(0)), static_cast<int32_t>(M::kLevel));
    // The surviving destination must also remain among the parameters the slot listens to.
    EXPECT_TRUE(manager->GetSlotState(0).listenedParamIds.count(static_cast<int32_t>(M::kLevel)));
}

TEST_F(ParamMappingMgrMacroLoadTest, AnotherMacroGivesUpTheDestination)
{
    Configure(R"(<macro name="Bright"><dest name="Cutoff"/></macro>
                 <macro name="Other"><dest name="Drive"/></macro>)");
    // The holder already points at its defined destination, so a search that included it would
    // find a conflict.
    SetHolder(M::kIds.Holder(0), static_cast<int32_t>(M::kCutoff));
    {
        // The holder being loaded is not compared with itself.
        const ::Brenvik::testing::LogCapture capture({"macro"}, kLogError);
        LoadMacros(0);
        EXPECT_TRUE(capture.Matching("Safety handling").empty());
        EXPECT_EQ(Holder(M::kIds.Holder(0)), static_cast<int32_t>(M::kCutoff));
    }
    // Preset data can leave two macros on one destination.
    SetHolder(M::kIds.Holder(3), static_cast<int32_t>(M::kCutoff));
    // Gives macro 2 a second, unrelated destination, to show that just the shared one is given up.
    SetHolder(M::kIds.Holder(2), static_cast<int32_t>(M::kLevel));
    const ::Brenvik::testing::LogCapture capture({"macro"}, kLogError);
    LoadMacros(0);
    EXPECT_EQ(capture.Matching("Safety handling of parameters shared between multiple macros").size(), 1u);
    EXPECT_EQ(Holder(M::kIds.Holder(0)), static_cast<int32_t>(M::kCutoff));
    EXPECT_EQ(Holder(M::kIds.Holder(3)), -1);
    // Macro 2 was not rebuilt: its other destination stays.
    EXPECT_EQ(Holder(M::kIds.Holder(2)), static_cast<int32_t>(M::kLevel));
    // Position 1 of the family is holder 3: the stored id has to be emptied along with the holder
    // parameter.
    EXPECT_EQ(Family("Macro2_Mapped").destinationIds.at(1), -1);
    // Each slot's state has a family for every macro, empty where it had none.
    for (uint32_t part = 1; part < ParamMappingMgr::kSlotCount; ++part)
    {
        // The search for other owners visits each slot and adds the families it does not find.
        const auto& families = manager->GetSlotState(part).families;
        for (const char* name : {"Macro1_Mapped", "Macro2_Mapped"})
        {
            ASSERT_EQ(families.count(name), 1u) << part << " " << name;
            EXPECT_TRUE(families.at(name).holderParamIds.empty()) << part << " " << name;
        }
    }
}

TEST_F(ParamMappingMgrMacroLoadTest, OneMacroLoadsInItsSlotAndPutsTheWorkingSlotBack)
{
    Configure(R"(<macro name="Bright"><dest name="Cutoff"/></macro>
                 <macro name="Other"><dest name="Drive"/></macro>)");
    // A working slot other than the one loaded, so that a failure to restore it would show.
    OnMessageThread([&] { manager->SetWorkingSlot(2); });
    LoadMacros(1);
    EXPECT_EQ(manager->GetWorkingSlot(), 2u);
    // Only macro 2 was rebuilt.
    EXPECT_EQ(Holder(M::kIds.Holder(0)), -1);
    EXPECT_EQ(Holder(M::kIds.Holder(2)), static_cast<int32_t>(M::kDrive));
}

// The instrument falls back to 0 with one log message. The macro then finds no destination, and
// its earlier mapping is cleared.
TEST_F(ParamMappingMgrMacroLoadTest, AnInstrumentPastTheTableHasNoMacros)
{
    Configure(R"(<macro name="Bright"><dest name="Cutoff"/></macro>)");
    MapTo(M::kMacro1, 0, M::kLevel);
    // Set after Configure, which writes the rig's own instrument into the preset.
    presets->GetCurrentPreset().id.instrumentId = 105;
    const ::Brenvik::testing::LogCapture capture({"preset"}, kLogError);
    LoadMacros();
    EXPECT_EQ(capture.Matching("instrument 105 of slot 0 is not in the instrument table").size(), 1u);
    EXPECT_EQ(Holder(M::kIds.Holder(0)), -1);
}

} // namespace
} // namespace Brenvik::WrapperLib
