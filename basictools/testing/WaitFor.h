#pragma once

// Waiting in tests for something another thread does: for an event with a
// bound, never for a fixed time. The bounds lie far above any time-out in
// play, so that reaching one means the event never came, not that the
// machine is slow.

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace Brenvik::testing
{

constexpr std::chrono::milliseconds kEventWait{10000};
constexpr std::chrono::seconds kHangBound{30};

// Polls condition until it holds (true) or bound has passed (false). A
// condition that is slow to look at (a whole window's pixels) is looked at
// less often: the looking leaves most of the cores to what it waits for.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound = kEventWait)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;)
    {
        const auto start = std::chrono::steady_clock::now();
        if (condition())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(
            std::max<std::chrono::steady_clock::duration>(std::chrono::milliseconds(1), (now - start) * 2));
    }
}

// Runs call on a thread of its own and fails the test when it has not
// returned within kHangBound; then still waits for it, since it may use the
// caller's objects.
template <typename Call> auto ReturnsInTime(Call call, const std::string& what) -> decltype(call())
{
    auto result = std::async(std::launch::async, std::move(call));
    if (result.wait_for(kHangBound) != std::future_status::ready)
        ADD_FAILURE() << what << " did not return within " << kHangBound.count() << " s";
    return result.get();
}

} // namespace Brenvik::testing
