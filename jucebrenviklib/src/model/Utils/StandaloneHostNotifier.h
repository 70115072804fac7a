#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

// The receiver of the maker's stand-alone shell.
class StandaloneHostSink
{
public:
    virtual ~StandaloneHostSink() = default;
    // data is null for a notification without data; otherwise it holds size
    // bytes in the form fixed by the number (for number 11 it is the caller's
    // own pointer and size is 0). Valid only during the call.
    virtual void OnNotification(int32_t number, const void* data, size_t size) = 0;
};

// The numbered notifications the plug-in sends to the stand-alone shell.
class IStandaloneHostNotifier
{
public:
    using Record = std::array<uint8_t, 512>;

    virtual ~IStandaloneHostNotifier() = default;

    virtual void NotifyEvent0() = 0;
    virtual void NotifyText1(const std::string& text) = 0;
    virtual void NotifyText2(const std::string& text) = 0;
    virtual void NotifyByte4(uint8_t value) = 0;
    virtual void NotifyText5(const std::string& text) = 0;
    virtual void NotifyText6(const std::string& text) = 0;
    virtual void NotifyEvent7() = 0;
    virtual void NotifyBytePair8(uint8_t first, uint8_t second) = 0;
    virtual void NotifyPair3(int64_t first, int64_t second) = 0;
    virtual void NotifyFloat9(float value) = 0;
    virtual void NotifyInt10(int32_t value) = 0;
    virtual void NotifyByte12(uint8_t value) = 0;
    virtual void NotifyPointer11(const void* pointer) = 0;
    virtual void NotifyByte14(uint8_t value) = 0;
    virtual void NotifyRecords13(const std::vector<Record>& records) = 0;
    virtual void NotifyInts16(const std::vector<int32_t>& values) = 0;
    // Attaches sink (null forgets the sink) and delivers what was kept.
    virtual void AttachListener(StandaloneHostSink* sink) = 0;
    virtual void DetachListener() = 0;
};

// Sends the notifications to the attached sink. While none is attached the
// last data of most numbers is kept and handed over, in the order first
// kept, once one attaches; texts 1 and 2, numbers 3 and 11 are not kept.
// Message thread; no locks.
class StandaloneHostNotifier : public IStandaloneHostNotifier
{
public:
    // A list as the shell reads it (numbers 13 and 16).
    struct ListData
    {
        uint64_t count;
        const void* first;
    };
    // The data of number 3.
    struct PairData
    {
        int64_t first;
        int64_t second;
    };

    // Bounds on what is kept for a shell that never attaches.
    static constexpr size_t kMaxKeptBytes = 1u << 20;

    ~StandaloneHostNotifier() override = default;

    void NotifyEvent0() override { Notify(0, nullptr, 0); }
    void NotifyText1(const std::string& text) override { NotifyLiveText(1, text); }
    void NotifyText2(const std::string& text) override { NotifyLiveText(2, text); }
    void NotifyByte4(uint8_t value) override { Notify(4, &value, sizeof(value)); }
    void NotifyText5(const std::string& text) override { NotifyText(5, text); }
    void NotifyText6(const std::string& text) override { NotifyText(6, text); }
    void NotifyEvent7() override { Notify(7, nullptr, 0); }
    void NotifyBytePair8(uint8_t first, uint8_t second) override;
    void NotifyPair3(int64_t first, int64_t second) override;
    void NotifyFloat9(float value) override { Notify(9, &value, sizeof(value)); }
    void NotifyInt10(int32_t value) override { Notify(10, &value, sizeof(value)); }
    void NotifyByte12(uint8_t value) override { Notify(12, &value, sizeof(value)); }
    void NotifyPointer11(const void* pointer) override;
    void NotifyByte14(uint8_t value) override { Notify(14, &value, sizeof(value)); }
    void NotifyRecords13(const std::vector<Record>& records) override;
    void NotifyInts16(const std::vector<int32_t>& values) override;
    void AttachListener(StandaloneHostSink* sink) override;
    void DetachListener() override { mSink = nullptr; }

    // The common path: delivered with a sink, kept (replacing the number's
    // earlier data) without one. Null data or size 0 keeps no data.
    void Notify(int32_t number, const void* data, size_t size);

    StandaloneHostSink* GetListener() const { return mSink; }
    size_t GetKeptCount() const { return mKept.size(); }

protected:
    // Number 16 sent while detached; never delivered by this class.
    const std::vector<int32_t>& GetPendingValues() const { return mPendingValues; }
    // The same, emptied.
    std::vector<int32_t> TakePendingValues() { return std::exchange(mPendingValues, {}); }

private:
    // Texts 5 and 6: the characters and the terminating zero.
    void NotifyText(int32_t number, const std::string& text);
    // Texts 1 and 2: only an empty text is kept.
    void NotifyLiveText(int32_t number, const std::string& text);
    // Kept lists beyond the bound are refused with a warning.
    static bool FitsKept(int32_t number, size_t bytes);

    std::vector<std::pair<int32_t, std::vector<uint8_t>>> mKept;
    std::vector<Record> mPendingRecords;
    std::vector<int32_t> mPendingValues;
    StandaloneHostSink* mSink = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
