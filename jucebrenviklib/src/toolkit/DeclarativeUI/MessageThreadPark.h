#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// Holds the message thread still while another thread reads what only the
// message thread changes (the render thread walking the component tree).
// Like the toolkit's message-manager lock, but the wait is bounded and can be
// called off: the message thread itself waits for the render thread when a
// context detaches or runs work on it, and must never wait on a frame that
// waits on it.
class MessageThreadPark
{
public:
    MessageThreadPark() = default;
    ~MessageThreadPark();
    MessageThreadPark(const MessageThreadPark&) = delete;
    MessageThreadPark& operator=(const MessageThreadPark&) = delete;

    // Any thread but the message thread: posts a stop to the message thread
    // and waits up to wait for it to arrive. True when the message thread
    // now waits for Leave; false when it did not come in time, Abort called
    // the wait off, or there is no message loop. Answers true at once on
    // the message thread itself.
    bool Enter(std::chrono::milliseconds wait);
    // Lets the message thread go on; only after an Enter that answered true.
    void Leave();
    // Any thread: a waiting Enter answers false now.
    void Abort();

private:
    struct Stop;
    std::shared_ptr<Stop> mStop;
    std::mutex mMutex;
};

// Enter and Leave around one scope.
class ScopedMessageThreadPark
{
public:
    ScopedMessageThreadPark(MessageThreadPark& park, std::chrono::milliseconds wait)
        : mPark(park), mParked(park.Enter(wait))
    {
    }
    ~ScopedMessageThreadPark()
    {
        if (mParked)
            mPark.Leave();
    }
    ScopedMessageThreadPark(const ScopedMessageThreadPark&) = delete;
    ScopedMessageThreadPark& operator=(const ScopedMessageThreadPark&) = delete;

    bool IsParked() const { return mParked; }

private:
    MessageThreadPark& mPark;
    const bool mParked;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
