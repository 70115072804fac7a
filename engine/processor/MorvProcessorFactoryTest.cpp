/*
 * Checks the factory and its processors as a separately built host meets them: by function table
 * slot and byte offset as well as by the C++ interface. CallSlot does the raw calls, on objects
 * that EngineDriver takes from the loaded library. The first two tests also build factories
 * directly and compare texts, versions and the info record before and after Init. The expected
 * numbers are a binary contract, so moving a virtual method or a data member has to show up here.
 */
#include "engine/processor/MorvProcessorFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/testing/EngineDriver.h"

namespace Brenvik::Processor
{
namespace
{

using engine::testing::EngineDriver;

// The table of virtual operations as another binary sees it.
template <typename Result, typename... Args> Result CallSlot(void* object, int slot, Args... args)
{
    // The object's first pointer leads to its function table, and the object itself travels as the
    // hidden first argument. Args are deduced from the call, so the callers' casts and literal
    // suffixes matter: 2342u and 0.5f must have exactly the types that the slot's function takes,
    // and a bare nullptr would deduce the wrong one.
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Result (*)(void*, Args...)>(table[slot])(object, args...);
}

TEST(MorvProcessorFactoryTest, LibraryEntryHandsOutIndependentFactories)
{
    EngineDriver driver;
    // A fatal assertion, because the factory is dereferenced right after it.
    ASSERT_TRUE(driver.Loaded()) << driver.Error();
    IProcessorFactory* factory = driver.Factory();
    EXPECT_STREQ(factory->version, "1.7.4.6366");
    EXPECT_STREQ(factory->vendor, "Brenvik");
    EXPECT_STREQ(factory->name, "Morv V");
    EXPECT_EQ(CallSlot<int32_t>(factory, 0), 9);

    // The texts sit right after the table pointer, 256 bytes apart.
    const char* base = reinterpret_cast<const char*>(factory);
    EXPECT_STREQ(base + 8, "1.7.4.6366");
    EXPECT_STREQ(base + 8 + 256, "Brenvik");
    EXPECT_STREQ(base + 8 + 512, "Morv V");

    // A second factory is a distinct object; processors outlive factories.
    MorvProcessorFactory local;
    std::unique_ptr<IProcessorFactory> other(new MorvProcessorFactory());
    EXPECT_NE(other.get(), factory);
    std::unique_ptr<IProcessor> processor(other->CreateProcessor());
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(processor.get()) % 16, 0u);
    other.reset();
    EXPECT_EQ(processor->GetVersion(), 9);
    EXPECT_EQ(local.GetProcessorVersion(), 9);
}

TEST(MorvProcessorFactoryTest, NewProcessorReportsItsRecordBeforeInit)
{
    MorvProcessorFactory factory;
    std::unique_ptr<IProcessor> created(factory.CreateProcessor());
    auto* processor = static_cast<IProcessor_V9*>(created.get());
    const InfoData* info = processor->GetInfo();
    // No parameters are counted until Init has run; the same field is read again at the end of
    // this test.
    EXPECT_EQ(info->mParameterNumber, 0);
    EXPECT_EQ(info->mOutputNumber, 2);
    EXPECT_EQ(info->mInputNumber, 0);
    EXPECT_EQ(info->mBlockSize, 44);
    EXPECT_EQ(info->mVersion, 9);
    EXPECT_EQ(info->mMidiOutputNumber, 0);
    EXPECT_EQ(info->mMinSampleRate, 44100.0f);
    EXPECT_EQ(info->mMaxSampleRate, 384000.0f);

    // Members that hosts read by byte position.
    const char* base = reinterpret_cast<const char*>(processor);
    // The offsets follow from the members' sizes: 8 to 32 leaves 24 bytes for the first record, 40
    // to 68 leaves 28 for the next and 68 to 104 leaves 36 for the third. A field added to one of
    // them would shift everything behind it.
    EXPECT_EQ(reinterpret_cast<const char*>(&processor->legacyInfoV3) - base, 8);
    EXPECT_EQ(reinterpret_cast<const char*>(&processor->handler) - base, 32);
    EXPECT_EQ(reinterpret_cast<const char*>(&processor->legacyInfoV4) - base, 40);
    EXPECT_EQ(reinterpret_cast<const char*>(&processor->legacyInfoV5) - base, 68);
    EXPECT_EQ(reinterpret_cast<const char*>(&processor->info) - base, 104);
    EXPECT_EQ(processor->legacyInfoV3.mVersion, 3);
    EXPECT_EQ(processor->legacyInfoV4.mVersion, 4);
    EXPECT_EQ(processor->legacyInfoV5.mVersion, 5);
    // The plain data begins 8 bytes into the full record, so both getters lead to the same fields
    // and not to copies.
    EXPECT_EQ(reinterpret_cast<const char*>(info),
              reinterpret_cast<const char*>(processor->GetInfoRecord()) + 8);
    EXPECT_EQ(&info->mParameterNumber, &processor->GetInfoRecord()->mParameterNumber);

    engine::testing::RecordingHandler handler;
    EXPECT_TRUE(processor->Init(&handler));
    // The pointer was fetched before Init, so this also proves that the record is updated in place
    // and that a host may keep the pointer.
    EXPECT_EQ(info->mParameterNumber, 2492);
    EXPECT_EQ(processor->legacyInfoV3.mParameterNumber, 2492);
    EXPECT_EQ(processor->legacyInfoV5.mParameterNumber, 2492);
    EXPECT_EQ(processor->handler, &handler);
}

// One expectation for a slot that takes no arguments; flags are stored as 0 or 1 and compared as
// bool.
struct SlotCase
{
    int slot;
    int32_t expected;
};

TEST(MorvProcessorFactoryTest, OperationsSitInTheirSlots)
{
    EngineDriver driver;
    ASSERT_TRUE(driver.Loaded()) << driver.Error();
    void* processor = driver.Processor();

    const SlotCase intSlots[] = {{15, 9}, {21, 0}};
    for (const SlotCase& c : intSlots)
        EXPECT_EQ(CallSlot<int32_t>(processor, c.slot), c.expected) << "slot " << c.slot;
    const SlotCase countSlots[] = {{16, 2492}, {30, 44}, {31, 0}};
    for (const SlotCase& c : countSlots)
        EXPECT_EQ(static_cast<int32_t>(CallSlot<uint32_t>(processor, c.slot)), c.expected)
            << "slot " << c.slot;
    const SlotCase flagSlots[] = {{5, 1}, {6, 1}, {19, 1}, {20, 1}, {22, 1}, {23, 1}, {36, 0}};
    for (const SlotCase& c : flagSlots)
        EXPECT_EQ(CallSlot<bool>(processor, c.slot), c.expected != 0) << "slot " << c.slot;
    // These slots get a null data pointer and must return 0 without touching it.
    const int processSlots[] = {1, 17, 28, 29, 32};
    for (int slot : processSlots)
        EXPECT_EQ(CallSlot<int32_t>(processor, slot, static_cast<BrenvikProcessData*>(nullptr)), 0) << slot;

    EXPECT_EQ(CallSlot<uint32_t>(processor, 27, 48000.0f), 48u);
    EXPECT_EQ(CallSlot<InfoData*>(processor, 0), driver.Processor()->GetInfo());
    EXPECT_EQ(CallSlot<Info_V6*>(processor, 35), driver.Processor()->GetInfoRecord());

    // Set-up, parameters and the outputs, through their slots only.
    const float rate = 44100.0f;
    EXPECT_TRUE(CallSlot<bool>(processor, 2, &rate));
    // Written through slot 8 and read back through slot 7, so a swap of the two would fail.
    EXPECT_TRUE(CallSlot<bool>(processor, 8, 2342u, 0.5f));
    float value = 0.0f;
    EXPECT_TRUE(CallSlot<bool>(processor, 7, 2342u, &value));
    EXPECT_EQ(value, 0.5f);
    ParamDescription description;
    uint32_t id = 0;
    // Slot 12 takes an index and also returns an id, while slot 11 takes the id itself. With 2492
    // parameters, 2491 is the last index.
    EXPECT_TRUE(CallSlot<bool>(processor, 12, 2491u, &id, &description));
    EXPECT_STREQ(description.name, "ToolTipText");
    EXPECT_TRUE(CallSlot<bool>(processor, 11, 2490u, &description));
    EXPECT_STREQ(description.name, "ToolTipUpdate");
    uint32_t size = 0;
    EXPECT_TRUE(CallSlot<bool>(processor, 9, 2491u, static_cast<char*>(nullptr), &size));
    EXPECT_TRUE(CallSlot<bool>(processor, 10, 2491u, static_cast<const void*>(nullptr), &size));
    MidiEvent event;
    EXPECT_TRUE(CallSlot<bool>(processor, 18, static_cast<const MidiEvent*>(&event)));
    // This write has to come before the outputs are read: slot 25 is then expected to report
    // exactly one packet, while slots 24 and 26 have nothing to report.
    EXPECT_TRUE(CallSlot<bool>(processor, 8, 2490u, 5.0f));
    OutputPacket* packets = nullptr;
    int32_t count = 0;
    EXPECT_TRUE(CallSlot<bool>(processor, 25, &packets, &count));
    EXPECT_EQ(count, 1);
    ParamChange* changes = nullptr;
    EXPECT_FALSE(CallSlot<bool>(processor, 24, &changes, &count));
    MidiEvent* events = nullptr;
    EXPECT_FALSE(CallSlot<bool>(processor, 26, &events, &count));
    EXPECT_TRUE(CallSlot<bool>(processor, 4));

    // The buffer starts at one, so a zero in its last frame can only come from the processor's own
    // write.
    float silence[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    float* outputs[1] = {silence};
    BrenvikProcessData data;
    std::memset(&data, 0, sizeof(data));
    data.outputs = outputs;
    data.outputCount = 1;
    data.frameCount = 8;
    EXPECT_TRUE(CallSlot<bool>(processor, 38, &data));
    EXPECT_EQ(silence[7], 0.0f);
}

} // namespace
} // namespace Brenvik::Processor
