/*
 * Checks the notifier against a fake VST 2 host and a fake VST 3 sink that both record the code
 * and bytes of each message they get. The send tests vary the host's answers and the effect's
 * flags and look at what was recorded. The receive tests build request codes with Code and pass
 * them to HandleVendorSpecific, as a host would. The fake host's state is static, so the fixture
 * resets it before each test.
 */
#include "wrapperlib/src/core/GUI/NksHostNotifier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Brenvik;
namespace Vst2 = Brenvik::WrapperLib::Vst2;

namespace
{

// A VST 2 host that records vendor-specific calls and answers the NKS
// capability and the sends as told.
struct FakeHost
{
    // The host's answer to the NKS capability query: 1 yes, -1 no, 0 unknown.
    static inline Vst2::VstIntPtr sCapabilityAnswer = 1;
    // Returned for each vendor message; the notifier takes only 1 as success.
    static inline Vst2::VstIntPtr sSendAnswer = 1;
    // The message code and a copy of its payload, in the order of arrival.
    static inline std::vector<std::pair<int32_t, std::vector<uint8_t>>> sSent;

    // Static, and with static state, because the VST 2 callback is a plain function pointer that
    // carries no object.
    static Vst2::VstIntPtr Callback(Vst2::Effect*, Vst2::VstInt32 opcode, Vst2::VstInt32 index,
                                    Vst2::VstIntPtr value, void* ptr, float)
    {
        // Another capability string gets 0, so a misspelled query would make the sends fail.
        if (opcode == Vst2::audioMasterCanDo)
            return std::strcmp(static_cast<const char*>(ptr), "NIMKPIVendorSpecificCallbacks") == 0
                       ? sCapabilityAnswer
                       : 0;
        if (opcode == Vst2::audioMasterVendorSpecific)
        {
            const auto* bytes = static_cast<const uint8_t*>(ptr);
            // The value argument is the payload length. The bytes are copied because the SendOp
            // methods keep theirs on the stack.
            sSent.emplace_back(index, std::vector<uint8_t>(bytes, bytes + value));
            return sSendAnswer;
        }
        return 0;
    }
};

// Stands in for the VST 3 host context's sink and accepts each message.
struct FakeSink : IVendorMessageSink
{
    intptr_t PLUGIN_API OnVendorMessage(int32_t index, intptr_t value, void* data, float) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        received.emplace_back(index, std::vector<uint8_t>(bytes, bytes + value));
        return 1;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override
    {
        return Steinberg::kNoInterface;
    }
    // The count is constant because the sink lives on the test's stack and must not delete itself.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> received;
};

class NksHostNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Statics outlive a test, so answers and messages left by the previous one are put back
        // here.
        FakeHost::sCapabilityAnswer = 1;
        FakeHost::sSendAnswer = 1;
        FakeHost::sSent.clear();
        // Sends over VST 2 need an effect with an editor; a test clears the flag to see the
        // refusal.
        mEffect.flags = Vst2::kFlagsHasEditor;
    }
    Vst2::Effect mEffect{};
    NKSHostNotifier mNotifier;
};

// Puts the request in the upper 16 bits: Code(0x4E49, 12) is 0x4E49000C.
int32_t Code(uint32_t request, uint32_t operation)
{
    return static_cast<int32_t>((request << 16) | operation);
}

} // namespace

// Takes away one condition of a VST 2 send at a time: the connection, the answer 1, the capability
// and the editor flag.
TEST_F(NksHostNotifierTest, SendsThroughTheHostOnlyWhenItSpeaksNksAndAnswersOne)
{
    EXPECT_FALSE(mNotifier.SendOp20(1, 2)); // not connected yet
    mNotifier.SetVst2Host(&mEffect, &FakeHost::Callback);
    ASSERT_TRUE(mNotifier.SendOp20(60, 6));
    ASSERT_TRUE(mNotifier.SendOp19(61, 1));
    ASSERT_TRUE(mNotifier.SendOp22(7));
    ASSERT_EQ(FakeHost::sSent.size(), 3u);
    // 0x14 is 20, the operation, below the message prefix; 0x13 two lines on is 19.
    EXPECT_EQ(FakeHost::sSent[0].first, 0x4B490014);
    EXPECT_EQ(FakeHost::sSent[0].second, (std::vector<uint8_t>{60, 6}));
    EXPECT_EQ(FakeHost::sSent[1].first, 0x4B490013);
    EXPECT_EQ(FakeHost::sSent[2].second, (std::vector<uint8_t>{7}));

    // A non-zero answer is not enough over VST 2: 2 counts as a refusal, although the message did
    // reach the host.
    FakeHost::sSendAnswer = 2;
    EXPECT_FALSE(mNotifier.SendOp20(1, 2));

    // Emptied so that the final check proves the refusals below never reached the host with a
    // message.
    FakeHost::sSent.clear();
    // A host that does not know, or says no, takes nothing.
    for (const Vst2::VstIntPtr answer : {0, -1})
    {
        FakeHost::sCapabilityAnswer = answer;
        EXPECT_FALSE(mNotifier.SendOp20(1, 2)) << answer;
        EXPECT_FALSE(mNotifier.IsHostAttached()) << answer;
    }
    FakeHost::sCapabilityAnswer = 1;
    EXPECT_TRUE(mNotifier.IsHostAttached());
    // The capability is back at 1, so only the missing editor flag can stop this send.
    mEffect.flags = 0;
    EXPECT_FALSE(mNotifier.SendOp20(1, 2));
    EXPECT_TRUE(FakeHost::sSent.empty());
}

// With both routes set up, the message must go to the sink alone.
TEST_F(NksHostNotifierTest, ASinkTakesTheMessagesEvenWithAHostCallback)
{
    mNotifier.SetVst2Host(&mEffect, &FakeHost::Callback);
    FakeSink sink;
    mNotifier.SetSink(&sink);
    EXPECT_TRUE(mNotifier.SendOp20(3, 4));
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(sink.received[0].first, 0x4B490014);
    EXPECT_EQ(sink.received[0].second, (std::vector<uint8_t>{3, 4}));
    EXPECT_TRUE(FakeHost::sSent.empty());
}

// Gets and describes run over tables of expected answers, each also with a null buffer, which a
// get refuses and a describe accepts.
TEST_F(NksHostNotifierTest, AnswersTheHostsGetsAndDescriptions)
{
    struct Case
    {
        uint32_t operation;
        intptr_t answered;
        uint64_t value; // read in the operation's size
        size_t size;
    };
    // 22 has a description but no get, and 99 is unknown; both must give 0.
    const Case gets[] = {{12, 1, 3, 4}, {13, 1, 0, 4}, {28, 1, 1, 1},
                         {32, 1, 2, 8}, {22, 0, 0, 0}, {99, 0, 0, 0}};
    for (const Case& get : gets)
    {
        SCOPED_TRACE(get.operation);
        uint8_t data[16];
        // The pattern differs from the expected answers, so written bytes can be told from
        // untouched ones.
        std::memset(data, 0xAA, sizeof(data));
        EXPECT_EQ(mNotifier.HandleVendorSpecific(Code(0x4E49, get.operation), 0, data), get.answered);
        uint64_t value = 0;
        // Copies only the operation's size into a zeroed 64-bit value, which gives the number on a
        // little-endian machine. A size of 0 leaves value at 0.
        std::memcpy(&value, data, get.size);
        EXPECT_EQ(value, get.value);
        if (get.size > 0)
        {
            EXPECT_EQ(data[get.size], 0xAA); // nothing past the operation's size
        }
        EXPECT_EQ(mNotifier.HandleVendorSpecific(Code(0x4E49, get.operation), 0, nullptr), 0);
    }

    const struct
    {
        uint32_t operation;
        uint64_t size;
        uint8_t settable;
    } describes[] = {{12, 4, 0}, {13, 4, 1}, {22, 1, 0}, {28, 1, 0}, {32, 8, 1}};
    for (const auto& describe : describes)
    {
        SCOPED_TRACE(describe.operation);
        // Exactly the nine bytes a describe writes: an 8-byte size and the flag.
        uint8_t data[9] = {};
        EXPECT_EQ(mNotifier.HandleVendorSpecific(Code(0x4E69, describe.operation), 0, data), 1);
        uint64_t size = 0;
        std::memcpy(&size, data, sizeof(size));
        EXPECT_EQ(size, describe.size);
        EXPECT_EQ(data[8], describe.settable);
        EXPECT_EQ(mNotifier.HandleVendorSpecific(Code(0x4E69, describe.operation), 0, nullptr), 1);
    }
    // 19 is only sent by the plug-in, so it has no description. The next check uses a known
    // operation with an unknown request.
    EXPECT_EQ(mNotifier.HandleVendorSpecific(Code(0x4E69, 19), 0, nullptr), 0);
    EXPECT_EQ(mNotifier.HandleVendorSpecific(Code(0x1234, 12), 0, nullptr), 0);
}

TEST_F(NksHostNotifierTest, ViewModeSetNeedsFourBytesAndFlagsTheView)
{
    int32_t mode = 2;
    int64_t wide = 2;
    // The value 2 is valid but comes in 8 bytes, and the call after it has no data. Neither may
    // raise the flag.
    EXPECT_EQ(mNotifier.HandleVendorSpecific(Code(0x6E69, 13), 8, &wide), 0);
    EXPECT_EQ(mNotifier.HandleVendorSpecific(Code(0x6E69, 13), 4, nullptr), 0);
    EXPECT_FALSE(mNotifier.IsViewChangePending());

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(mNotifier.HandleVendorSpecific(Code(0x6E69, 13), 4, &mode), 1);
    // An unlisted mode is accepted and printed as not embedded.
    mode = 7;
    EXPECT_EQ(mNotifier.HandleVendorSpecific(Code(0x6E69, 13), 4, &mode), 1);
    uint64_t version = 1234;
    EXPECT_EQ(mNotifier.HandleVendorSpecific(Code(0x6E69, 32), 8, &version), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Set the plugin to compact view\n"
                                                        "Set the plugin to not embedded view\n"
                                                        "Current host version is: 1234\n");
    // Two accepted sets leave one pending change, and the first read clears it.
    EXPECT_TRUE(mNotifier.ConsumeViewChange());
    EXPECT_FALSE(mNotifier.ConsumeViewChange());
    // The size is right for operation 12, but it is not settable.
    EXPECT_EQ(mNotifier.HandleVendorSpecific(Code(0x6E69, 12), 4, &mode), 0);
}
