/*
 * Checks the questions asked of the mapping manager: what kind of parameter a source points at,
 * which macro number a parameter carries, which ids act as sources, and what the text dump prints.
 * The rig supplies the manager and its macros; Forward adds a source to slot 0 by writing the
 * family and source entries directly, then sets the holder to the wanted target. The queries read
 * that state, so Forward has to run before them. Calling it again for the same source replaces the
 * entries, which lets one test try several targets.
 */
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>

#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/fixtures/MappingRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace M = fixture::Macro;

class ParamMappingMgrQueriesTest : public fixture::MacroRigTest
{
protected:
    // Makes source a single-mapping parameter of its own family, held by
    // holder (one of macro 2's, unused here) and pointing at target.
    void Forward(uint32_t source, uint32_t holder, int32_t target, const std::string& family)
    {
        const MappedParamDef& def =
            definitions.emplace_back(family, MappingKind::Dest, -1, true, std::array<std::string, 3>{});
        OnMessageThread(
            [&]
            {
                ParamMappingMgr::SlotMappingState& state = manager->GetSlotState(0);
                state.families[family].sourceIds = {static_cast<int32_t>(source)};
                state.families[family].holderParamIds = {static_cast<int32_t>(holder)};
                ParamMappingMgr::SourceInfo info;
                info.mappedParamDef = &def;
                info.name = family;
                info.nbMapping = 1;
                state.sources[source] = info;
            });
        SetHolder(holder, target);
    }

    // A deque, because Forward stores a pointer to the new element in the source table: growth at
    // the end leaves earlier elements where they are, while a vector could move them and leave
    // those pointers dangling.
    std::deque<MappedParamDef> definitions;
};

TEST_F(ParamMappingMgrQueriesTest, KindOfTheFirstTarget)
{
    struct Case
    {
        const char* label;
        int32_t target;
        uint32_t currentSlot;
        bool isMacro;
        bool isPlain;
    };
    // With a target of -1 the shown slot decides: slot 0 still counts the source as pointing at a
    // plain parameter, while slot 1 gives neither kind.
    const Case cases[] = {
        {"a macro", static_cast<int32_t>(M::kMacro1), 0, true, false},
        {"a plain parameter", static_cast<int32_t>(M::kCutoff), 0, false, true},
        {"no target, slot 0 shown", -1, 0, false, true},
        {"no target, a part shown", -1, 1, false, false},
    };
    for (const Case& c : cases)
    {
        Forward(M::kDrive, M::kIds.Holder(3), c.target, "Drive_Mapped");
        manager->SetCurrentSlot(c.currentSlot);
        EXPECT_EQ(manager->MappedTargetIsMacro(M::kDrive), c.isMacro) << c.label;
        EXPECT_EQ(manager->MappedTargetIsPlainParam(M::kDrive), c.isPlain) << c.label;
    }
    // Not a source at all.
    manager->SetCurrentSlot(0);
    EXPECT_FALSE(manager->MappedTargetIsMacro(M::kLevel));
    EXPECT_FALSE(manager->MappedTargetIsPlainParam(M::kLevel));
}

TEST_F(ParamMappingMgrQueriesTest, MacroNumbers)
{
    uint32_t number = 0;
    EXPECT_TRUE(manager->GetMacroNumber(M::kMacro2, number));
    EXPECT_EQ(number, 2u);

    // A parameter that forwards to a macro carries its number.
    Forward(M::kDrive, M::kIds.Holder(3), static_cast<int32_t>(M::kMacro2), "Drive_Mapped");
    // Cleared so that the 2 left by the query above cannot satisfy the next check.
    number = 0;
    EXPECT_TRUE(manager->GetMacroNumber(M::kDrive, number));
    EXPECT_EQ(number, 2u);

    EXPECT_FALSE(manager->GetMacroNumber(M::kCutoff, number));
    EXPECT_FALSE(manager->GetMacroNumber(3000000u, number));

    // Forwarding in a circle ends without a number instead of overflowing.
    Forward(M::kDrive, M::kIds.Holder(3), static_cast<int32_t>(M::kLevel), "Drive_Mapped");
    Forward(M::kLevel, M::kIds.Holder(2), static_cast<int32_t>(M::kDrive), "Level_Mapped");
    EXPECT_FALSE(manager->GetMacroNumber(M::kDrive, number));
}

TEST_F(ParamMappingMgrQueriesTest, SourcesOfAllSlots)
{
    Forward(M::kDrive, M::kIds.Holder(3), static_cast<int32_t>(M::kCutoff), "Drive_Mapped");
    // The set starts with an id that is no source, which shows that collecting replaces the old
    // content instead of adding to it.
    std::set<uint32_t> sources{12345u};
    manager->CollectMappedSourceIds(sources);
    EXPECT_EQ(sources.count(12345u), 0u);
    EXPECT_EQ(sources.count(M::kMacro1), 1u);
    EXPECT_EQ(sources.count(M::kMacro2), 1u);
    EXPECT_EQ(sources.count(M::kDrive), 1u);
}

TEST_F(ParamMappingMgrQueriesTest, DumpListsTheChain)
{
    Forward(M::kDrive, M::kIds.Holder(3), static_cast<int32_t>(M::kMacro1), "Drive_Mapped");
    ::testing::internal::CaptureStdout();
    // Drive prints its own line and the chain behind it, ending in NONE because Macro1 points at
    // nothing here; Cutoff is no source, so only its own line appears.
    manager->DumpParamMapping(M::kDrive);
    manager->DumpParamMapping(M::kCutoff);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ParamName: Drive mappable : 0\n"
                                                        "Mapped: Macro1\n"
                                                        "Mapped - NbMapping: 2\n"
                                                        "Mapped - Mappable:1\n"
                                                        "MappedMapped: NONE\n"
                                                        "ParamName: Cutoff mappable : 0\n");
}

} // namespace
} // namespace Brenvik::WrapperLib
