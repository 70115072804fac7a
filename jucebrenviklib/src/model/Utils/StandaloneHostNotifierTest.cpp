#include "jucebrenviklib/src/model/Utils/StandaloneHostNotifier.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Log = std::vector<std::string>;

// Writes each notification as "number:data" in the form fixed by its number.
class RecordingSink : public StandaloneHostSink
{
public:
    void OnNotification(int32_t number, const void* data, size_t size) override
    {
        received.push_back(std::to_string(number) + ":" + Describe(number, data, size));
        if (onNotification)
            onNotification(number);
    }

    Log Take() { return std::exchange(received, {}); }

    Log received;
    std::function<void(int32_t)> onNotification;

private:
    static std::string Describe(int32_t number, const void* data, size_t size)
    {
        if (data == nullptr)
            return size == 0 ? "-" : "null with size";
        const auto* bytes = static_cast<const uint8_t*>(data);
        switch (number)
        {
        case 1:
        case 2:
        case 5:
        case 6:
        {
            const char* text = static_cast<const char*>(data);
            if (size != std::strlen(text) + 1)
                return "bad size " + std::to_string(size);
            return std::string("'") + text + "'";
        }
        case 3:
        {
            StandaloneHostNotifier::PairData pair{};
            EXPECT_EQ(size, sizeof(pair));
            std::memcpy(&pair, data, sizeof(pair));
            return std::to_string(pair.first) + "," + std::to_string(pair.second);
        }
        case 11:
            return size == 0 ? "pointer" : "bad size";
        case 13:
        case 16:
        {
            StandaloneHostNotifier::ListData list{};
            EXPECT_EQ(size, sizeof(list));
            std::memcpy(&list, data, sizeof(list));
            std::string text = "n=" + std::to_string(list.count);
            for (uint64_t i = 0; i < list.count; ++i)
            {
                text += " ";
                if (number == 13)
                    text += std::to_string(
                        static_cast<const IStandaloneHostNotifier::Record*>(list.first)[i][511]);
                else
                    text += std::to_string(static_cast<const int32_t*>(list.first)[i]);
            }
            return text;
        }
        default:
        {
            static const char* kHex = "0123456789abcdef";
            std::string hex;
            for (size_t i = 0; i < size; ++i)
            {
                hex += kHex[bytes[i] >> 4];
                hex += kHex[bytes[i] & 15];
            }
            return hex;
        }
        }
    }
};

IStandaloneHostNotifier::Record RecordEndingIn(uint8_t last)
{
    IStandaloneHostNotifier::Record record{};
    record[511] = last;
    return record;
}

// Sends one notification of every number.
void SendAll(IStandaloneHostNotifier& notifier, const void* pointer)
{
    notifier.NotifyEvent0();
    notifier.NotifyText1("one");
    notifier.NotifyText2("two");
    notifier.NotifyPair3(-3, 1ll << 40);
    notifier.NotifyByte4(0x04);
    notifier.NotifyText5("five");
    notifier.NotifyText6("six");
    notifier.NotifyEvent7();
    notifier.NotifyBytePair8(0x08, 0x80);
    notifier.NotifyFloat9(0.5f);
    notifier.NotifyInt10(10);
    notifier.NotifyPointer11(pointer);
    notifier.NotifyByte12(0x12);
    notifier.NotifyRecords13({RecordEndingIn(1), RecordEndingIn(2)});
    notifier.NotifyByte14(0x14);
    notifier.NotifyInts16({16, -16});
}

TEST(StandaloneHostNotifierTest, AnAttachedSinkReceivesEveryNumberInItsForm)
{
    StandaloneHostNotifier notifier;
    RecordingSink sink;
    notifier.AttachListener(&sink);
    SendAll(notifier, &sink);
    EXPECT_EQ(sink.Take(), (Log{"0:-", "1:'one'", "2:'two'", "3:-3,1099511627776", "4:04", "5:'five'",
                                "6:'six'", "7:-", "8:0880", "9:0000003f", "10:0a000000", "11:pointer",
                                "12:12", "13:n=2 1 2", "14:14", "16:n=2 16 -16"}));
    // Empty texts carry no data.
    for (auto notify : {&IStandaloneHostNotifier::NotifyText1, &IStandaloneHostNotifier::NotifyText2,
                        &IStandaloneHostNotifier::NotifyText5, &IStandaloneHostNotifier::NotifyText6})
        (notifier.*notify)("");
    EXPECT_EQ(sink.Take(), (Log{"1:-", "2:-", "5:-", "6:-"}));
    EXPECT_EQ(notifier.GetKeptCount(), 0u);
}

TEST(StandaloneHostNotifierTest, WhileDetachedTheLastDataOfMostNumbersWaitsForTheSink)
{
    StandaloneHostNotifier notifier;
    int target = 0;
    SendAll(notifier, &target);
    // Later data of a number replaces the earlier; an empty live text is kept
    // as an event, a non-empty one is lost.
    notifier.NotifyInt10(5);
    notifier.NotifyInt10(7);
    notifier.NotifyText2("");
    notifier.NotifyRecords13({RecordEndingIn(9)});

    RecordingSink sink;
    notifier.AttachListener(&sink);
    EXPECT_EQ(sink.Take(), (Log{"0:-", "4:04", "5:'five'", "6:'six'", "7:-", "8:0880", "9:0000003f",
                                "10:07000000", "12:12", "14:14", "2:-", "13:n=1 9"}));
    EXPECT_EQ(notifier.GetKeptCount(), 0u);

    // Detached again: kept again and delivered once, at the next attach.
    notifier.DetachListener();
    notifier.NotifyByte4(1);
    notifier.NotifyPair3(1, 2);
    EXPECT_TRUE(sink.Take().empty());
    notifier.AttachListener(nullptr);
    notifier.NotifyEvent7();
    RecordingSink second;
    notifier.AttachListener(&second);
    EXPECT_EQ(second.Take(), (Log{"4:01", "7:-"}));
    notifier.AttachListener(&second);
    EXPECT_TRUE(second.Take().empty());
    EXPECT_TRUE(sink.Take().empty());
}

TEST(StandaloneHostNotifierTest, ASinkThatDetachesWhileServedLosesNothing)
{
    StandaloneHostNotifier notifier;
    notifier.NotifyByte4(4);
    notifier.NotifyInt10(10);
    notifier.NotifyByte12(12);
    notifier.NotifyRecords13({RecordEndingIn(13)});

    RecordingSink sink;
    // It answers the first with a notification of its own, then goes.
    sink.onNotification = [&](int32_t number)
    {
        if (number != 4)
            return;
        notifier.NotifyEvent7();
        notifier.DetachListener();
    };
    notifier.AttachListener(&sink);
    EXPECT_EQ(sink.Take(), (Log{"4:04", "7:-"}));
    EXPECT_EQ(notifier.GetKeptCount(), 2u);

    RecordingSink second;
    notifier.AttachListener(&second);
    EXPECT_EQ(second.Take(), (Log{"10:0a000000", "12:0c", "13:n=1 13"}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
