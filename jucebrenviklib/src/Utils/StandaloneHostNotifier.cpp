/*
 * Notify sends a notification straight to the attached listener or, without one, stores a copy of
 * its bytes in mKept. SetListener later empties that store into the listener it attaches, so both
 * share mKept and mListener without a lock.
 */
#include "jucebrenviklib/src/Utils/StandaloneHostNotifier.h"

#include <algorithm>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

void StandaloneHostNotifier::Notify(int32_t type, const void* data, size_t size)
{
    // With size forced to 0, the copy below reads nothing through a null pointer.
    if (data == nullptr)
        size = 0;
    if (mListener != nullptr)
    {
        mListener->OnStandaloneHostNotification(type, size == 0 ? nullptr : data, size);
        return;
    }
    if (size > kMaxKeptBytes)
    {
        BRENVIK_LOG("gui", kLogWarning, "stand-alone notification ", type, " too large to keep: ", size, " bytes");
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> copy(bytes, bytes + size);
    const auto kept = std::find_if(mKept.begin(), mKept.end(), [type](const auto& entry) { return entry.first == type; });
    // Replacing in place keeps the entry's position: types 3, 5, 3 replay as the newest 3, then 5.
    if (kept != mKept.end())
        kept->second = std::move(copy);
    else
        mKept.emplace_back(type, std::move(copy));
}

void StandaloneHostNotifier::SetListener(IStandaloneHostListener* listener)
{
    mListener = listener;
    if (listener == nullptr)
        return;
    // Moved out first, so a listener that calls back into this object cannot disturb the loop.
    auto kept = std::move(mKept);
    mKept.clear();
    for (const auto& [type, data] : kept)
        listener->OnStandaloneHostNotification(type, data.empty() ? nullptr : data.data(), data.size());
}

} // namespace Brenvik::JuceBrenvikLib
