/*
 * Checks how a slot's normal and live parameter sets are synced and exchanged, using a test
 * controller and two small instruments registered once. A test loads one instrument normally and,
 * where it needs a twin, another as live, prepares values or pending flags, then runs
 * SyncLivePresetSlot or SwapLiveSlot and reads both sets back. Slot 0 is covered beside a higher
 * slot because its parameters also sit in a host container. Nothing here has an engine host, so
 * the results concern parameters, id tables, mappings and listeners.
 */
#include <gtest/gtest.h>

#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::InstrumentBuilder;
using fixture::TestController;

constexpr int32_t kLiveInstrument = 62;
constexpr int32_t kOtherInstrument = 63;
// Host-visible.
constexpr uint32_t kSaved = 0;
// The ids follow the order of the AddVst calls in EnsureInstruments, counted from 0; a parameter
// inserted there shifts the ones after it.
constexpr uint32_t kUnsaved = 1;
constexpr uint32_t kOptimizedLoadParam = 2;
// Internal.
constexpr uint32_t kStateOnly = kInternalParamFlag | 0;

// Runs before every test, but the instruments outlast a test's controller: the second call finds
// them filled and adds nothing, so no parameter is registered twice.
void EnsureInstruments()
{
    for (const int32_t instrument : {kLiveInstrument, kOtherInstrument})
    {
        InstrumentBuilder builder(static_cast<uint32_t>(instrument));
        if (!builder.IsEmpty())
            continue;
        builder.AddVst("Saved", 0.5f);
        // Storage flags of 0 put this value in neither presets nor states, which makes it one that
        // a sync has to copy.
        builder.AddVst("Unsaved", 0.5f, 0);
        builder.AddVst("OptimizedLoad", 0.5f, kDefaultStorageFlags | StorageFlag::kOptimizedLoad);
        // Saved in the state but not in presets: a preset load would leave it alone, so the sync
        // has to bring it over.
        builder.AddInternal("StateOnly", 0.0f, kSavedInState);
        // A helper only one of them has, so that their id tables differ.
        if (instrument == kOtherInstrument)
            builder.AddInternal("SlotActive1", 0.0f, kSavedInState);
    }
}

// The parameter is used without a null check, so the slot must be loaded, with its live set for
// the second of a pair, before its parameters are assigned.
void Assign(BaseParameter* parameter, float value)
{
    ParamValue newValue(value);
    parameter->SetParamValue(newValue, ParamSource::kSilent, 0);
}

struct LiveSlots : public ::testing::Test
{
    // The instruments must be registered before the controller loads them into a slot.
    LiveSlots()
    {
        EnsureInstruments();
        controller = new TestController();
    }
    // The controller is reference counted: release gives back the reference that new created, and
    // the object deletes itself.
    ~LiveSlots() override { controller->release(); }

    // The pair is looked up anew on each call, so after a swap this reads the parameter that used
    // to be the live one.
    float Normal(int32_t slot, uint32_t id)
    {
        return controller->GetLivePresets().GetSlotParamPair(slot, id).first->GetValue().GetFloat();
    }
    float Live(int32_t slot, uint32_t id)
    {
        return controller->GetLivePresets().GetSlotParamPair(slot, id).second->GetValue().GetFloat();
    }

    TestController* controller;
};

// Both sets start from the defaults, then only the normal one gets new values, so whatever differs
// from 0.5 (0 for StateOnly) in the live set came through the sync.
TEST_F(LiveSlots, SyncCopiesOnlyWhatPresetsDoNotCarry)
{
    for (const uint32_t slot : {0u, 1u})
    {
        controller->Load(slot, kLiveInstrument);
        controller->Load(slot, kLiveInstrument, true);
        const auto s = static_cast<int32_t>(slot);
        Assign(controller->GetLivePresets().GetSlotParamPair(s, kSaved).first, 0.9f);
        Assign(controller->GetLivePresets().GetSlotParamPair(s, kUnsaved).first, 0.8f);
        Assign(controller->GetLivePresets().GetSlotParamPair(s, kStateOnly).first, 0.7f);
        // Both sets hold 0.5 here and differ only in the changed mark: clear in the normal set,
        // set in the live one.
        controller->GetLivePresets()
            .GetSlotParamPair(s, kOptimizedLoadParam)
            .first->SetChangedSinceNotified(false);
        controller->GetLivePresets()
            .GetSlotParamPair(s, kOptimizedLoadParam)
            .second->MarkChangedSinceNotified();

        controller->GetLivePresets().SyncLivePresetSlot(s);
        // The 0.9 of the normal set must not arrive, since the preset brings this value itself.
        EXPECT_FLOAT_EQ(Live(s, kSaved), 0.5f) << slot;
        EXPECT_FLOAT_EQ(Live(s, kUnsaved), 0.8f) << slot;
        // The copy from 0.5 to 0.8 leaves its mark, so the new value still counts as one to be
        // notified.
        EXPECT_TRUE(
            controller->GetLivePresets().GetSlotParamPair(s, kUnsaved).second->HasChangedSinceNotified());
        EXPECT_FLOAT_EQ(Live(s, kStateOnly), 0.7f) << slot;
        // Equal and unchanged in the normal set: the live one counts as unchanged.
        EXPECT_FALSE(controller->GetLivePresets()
                         .GetSlotParamPair(s, kOptimizedLoadParam)
                         .second->HasChangedSinceNotified());
    }
    // While a state loads, its own values stay in the live set.
    Assign(controller->GetLivePresets().GetSlotParamPair(1, kStateOnly).first, 0.1f);
    // The normal value is now 0.1 and the live one still 0.7 from the sync above. With the loading
    // flag up, the sync must leave the 0.7 alone.
    controller->GetHostState().ExchangePresetLoading(true);
    controller->GetLivePresets().SyncLivePresetSlot(1);
    controller->GetHostState().ExchangePresetLoading(false);
    EXPECT_FLOAT_EQ(Live(1, kStateOnly), 0.7f);
}

// The first sync runs with no live load in the slot and must do nothing. The second finds another
// instrument in the live set, where the same id could mean another parameter, so the 0.8 stays
// out.
TEST_F(LiveSlots, SyncNeedsTheSameInstrument)
{
    controller->Load(1, kLiveInstrument);
    Assign(controller->GetLivePresets().GetSlotParamPair(1, kUnsaved).first, 0.8f);
    controller->GetLivePresets().SyncLivePresetSlot(1);
    controller->Load(1, kOtherInstrument, true);
    controller->GetLivePresets().SyncLivePresetSlot(1);
    EXPECT_FLOAT_EQ(Live(1, kUnsaved), 0.5f);
    // The test instruments have host ids 0 to 2, so 5 is past the end of slot 0's container.
    EXPECT_THROW(controller->GetLivePresets().GetSlotParamPair(0, 5), std::out_of_range);
}

TEST_F(LiveSlots, SwapTakesTheLiveSetOver)
{
    for (const uint32_t slot : {0u, 2u})
    {
        const auto s = static_cast<int32_t>(slot);
        controller->Load(slot, kLiveInstrument);
        controller->Load(slot, kOtherInstrument, true);
        Assign(controller->GetLivePresets().GetSlotParamPair(s, kSaved).second, 0.25f);
        // Kept as a pointer to show that the swap exchanges the parameter objects themselves, not
        // just their values.
        BaseParameter* liveSaved = controller->GetLivePresets().GetSlotParamPair(s, kSaved).second;
        controller->mLiveSlots[slot].mEngineExchangePending = true;
        // The tables are copied before the swap, as afterwards the same calls answer with the
        // exchanged ones.
        const InternalParamIds::SlotTables normalIds =
            controller->GetParameters().GetInternalIds(false).GetSlotTables(slot);
        const InternalParamIds::SlotTables liveIds =
            controller->GetParameters().GetInternalIds(true).GetSlotTables(slot);

        // With equal tables the checks below would pass even if nothing were exchanged; the extra
        // SlotActive1 helper makes them differ.
        ASSERT_NE(normalIds.mInternal, liveIds.mInternal);
        controller->GetLivePresets().SwapLiveSlot(s, true);
        // The helper ids follow the parameters they name.
        EXPECT_EQ(controller->GetParameters().GetInternalIds(false).GetSlotTables(slot).mInternal,
                  liveIds.mInternal)
            << slot;
        EXPECT_EQ(controller->GetParameters().GetInternalIds(true).GetSlotTables(slot).mInternal,
                  normalIds.mInternal)
            << slot;
        EXPECT_EQ(controller->GetParameters().GetSlotInstrumentId(slot), kOtherInstrument) << slot;
        EXPECT_EQ(controller->mLiveSlots[slot].mInstrumentId, kLiveInstrument);
        EXPECT_FLOAT_EQ(Normal(s, kSaved), 0.25f) << slot;
        EXPECT_EQ(controller->GetLivePresets().GetSlotParamPair(s, kSaved).first, liveSaved) << slot;
        // Exchanged with the set, then carried out (no engine host here).
        EXPECT_FALSE(controller->mSlots[slot].mEngineExchangePending);
        if (slot == 0)
        {
            // The lookup by host id goes through slot 0's container, which must hold the
            // taken-over object too.
            EXPECT_EQ(controller->GetParameters().GetParameter(kSaved), liveSaved);
        }

        // Without parameters only pending work is done.
        controller->GetLivePresets().SwapLiveSlot(s, false);
        EXPECT_EQ(controller->GetParameters().GetSlotInstrumentId(slot), kOtherInstrument);
    }
}

TEST_F(LiveSlots, TheSwapTakesOverTheMappingsALiveLoadPreparedOnlyWhenItPreparedThem)
{
    ParamMappingMgr& mapping = controller->GetParamMappingMgr();
    for (const bool prepared : {false, true})
    {
        SCOPED_TRACE(prepared);
        controller->Load(1, kLiveInstrument);
        controller->Load(1, kOtherInstrument, /*live=*/true);
        // The mapping manager keeps a live slot's state kSlotCount places after the normal one, so
        // slot 1's twin is at 1 + kSlotCount.
        mapping.GetSlotState(1).instrumentId = kLiveInstrument;
        mapping.GetSlotState(1 + ParamMappingMgr::kSlotCount).instrumentId = kOtherInstrument;
        controller->mLiveSlots[1].mMappingExchangePending = prepared;

        controller->GetLivePresets().SwapLiveSlot(1, /*exchangeParameters=*/true);
        // Unprepared, the states stay at 62 and 63 although the parameters were exchanged;
        // prepared, they become 63 and 62.
        EXPECT_EQ(mapping.GetSlotState(1).instrumentId, prepared ? kOtherInstrument : kLiveInstrument);
        EXPECT_EQ(mapping.GetSlotState(1 + ParamMappingMgr::kSlotCount).instrumentId,
                  prepared ? kLiveInstrument : kOtherInstrument);
        EXPECT_FALSE(controller->mSlots[1].mMappingExchangePending);
    }
}

TEST_F(LiveSlots, ListenersThatJoinedTheLiveSetHearItOnceItIsTheSlotsOwn)
{
    struct Heard final : IParamListener
    {
        void OnParamChanged(uint32_t, const ParamValue&, ParamSource) override { ++count; }
        int count = 0;
    };
    const uint32_t slot = 1;
    // A slot's ids start at slot times 1000000, so slot 1's first parameter is 1000000.
    const uint32_t id = slot * 1000000 + kSaved;
    controller->Load(slot, kLiveInstrument);
    controller->Load(slot, kOtherInstrument, /*live=*/true);
    ParamListenerRegistry& registry = controller->GetParameters().GetListenerRegistry();
    Heard listener;
    ASSERT_TRUE(registry.AddListener(id, &listener, ParamListenerRegistry::Bank::kSecondary));
    // The notification names no bank and so reaches the normal set's listeners, not one waiting in
    // the secondary bank.
    registry.NotifyListeners(id, ParamValue(0.5f), ParamSource::kSilent);
    EXPECT_EQ(listener.count, 0);

    controller->GetLivePresets().SwapLiveSlot(static_cast<int32_t>(slot), /*exchangeParameters=*/true);
    // The swap moves the listener to the normal bank rather than adding it there, so a change is
    // heard once.
    EXPECT_TRUE(registry.HasListener(id, &listener));
    EXPECT_FALSE(registry.HasListener(id, &listener, ParamListenerRegistry::Bank::kSecondary));
    registry.NotifyListeners(id, ParamValue(0.25f), ParamSource::kSilent);
    EXPECT_EQ(listener.count, 1);
}

} // namespace
} // namespace Brenvik::WrapperLib
