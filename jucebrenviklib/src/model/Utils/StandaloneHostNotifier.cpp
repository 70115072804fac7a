#include "jucebrenviklib/src/model/Utils/StandaloneHostNotifier.h"

#include <algorithm>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

void StandaloneHostNotifier::Notify(int32_t number, const void* data, size_t size)
{
    if (data == nullptr)
        size = 0;
    if (mSink != nullptr)
    {
        mSink->OnNotification(number, size == 0 ? nullptr : data, size);
        return;
    }
    if (!FitsKept(number, size))
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> copy(bytes, bytes + size);
    const auto kept = std::find_if(mKept.begin(), mKept.end(),
                                   [number](const auto& entry) { return entry.first == number; });
    if (kept != mKept.end())
        kept->second = std::move(copy);
    else
        mKept.emplace_back(number, std::move(copy));
}

bool StandaloneHostNotifier::FitsKept(int32_t number, size_t bytes)
{
    if (bytes <= kMaxKeptBytes)
        return true;
    BRENVIK_LOG("gui", kLogWarning, "stand-alone notification ", number, " too large to keep: ", bytes,
                " bytes");
    return false;
}

void StandaloneHostNotifier::NotifyText(int32_t number, const std::string& text)
{
    Notify(number, text.empty() ? nullptr : text.c_str(), text.empty() ? 0 : text.size() + 1);
}

void StandaloneHostNotifier::NotifyLiveText(int32_t number, const std::string& text)
{
    if (text.empty())
        Notify(number, nullptr, 0);
    else if (mSink != nullptr)
        mSink->OnNotification(number, text.c_str(), text.size() + 1);
}

void StandaloneHostNotifier::NotifyBytePair8(uint8_t first, uint8_t second)
{
    const uint8_t pair[2] = {first, second};
    Notify(8, pair, sizeof(pair));
}

void StandaloneHostNotifier::NotifyPair3(int64_t first, int64_t second)
{
    const PairData pair{first, second};
    if (mSink != nullptr)
        mSink->OnNotification(3, &pair, sizeof(pair));
}

void StandaloneHostNotifier::NotifyPointer11(const void* pointer)
{
    if (mSink != nullptr)
        mSink->OnNotification(11, pointer, 0);
}

void StandaloneHostNotifier::NotifyRecords13(const std::vector<Record>& records)
{
    if (mSink != nullptr)
    {
        const ListData list{records.size(), records.data()};
        mSink->OnNotification(13, &list, sizeof(list));
        return;
    }
    if (FitsKept(13, records.size() * sizeof(Record)))
        mPendingRecords = records;
}

void StandaloneHostNotifier::NotifyInts16(const std::vector<int32_t>& values)
{
    if (mSink != nullptr)
    {
        const ListData list{values.size(), values.data()};
        mSink->OnNotification(16, &list, sizeof(list));
        return;
    }
    if (FitsKept(16, values.size() * sizeof(int32_t)))
        mPendingValues = values;
}

void StandaloneHostNotifier::AttachListener(StandaloneHostSink* sink)
{
    mSink = sink;
    if (sink == nullptr)
        return;
    // The sink may notify, detach or attach again while it is served: what
    // was kept leaves the members first and goes through the common path, so
    // an entry the sink no longer takes is kept again.
    const auto kept = std::move(mKept);
    mKept.clear();
    for (const auto& [number, data] : kept)
        Notify(number, data.empty() ? nullptr : data.data(), data.size());
    if (!mPendingRecords.empty())
    {
        const auto records = std::move(mPendingRecords);
        mPendingRecords.clear();
        NotifyRecords13(records);
    }
}

} // namespace Brenvik::JuceBrenvikLib
