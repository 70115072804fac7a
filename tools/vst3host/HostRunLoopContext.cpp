/*
 * Passes a plug-in's run loop requests on to JUCE: descriptors become callbacks of its Linux event
 * loop, timers become JUCE timers. Two maps remember what is registered, so that unregistering or
 * destroying the context can undo it. Handlers are kept as plain pointers without a reference, so
 * the plug-in must unregister one before freeing it.
 */
#include "HostRunLoopContext.h"

namespace Brenvik::vst3host
{

// The timers need no step here: destroying their map destroys each timer, which stops it.
HostRunLoopContext::~HostRunLoopContext()
{
    for (const auto& [descriptor, cell] : mWatched)
    {
        *cell = nullptr;
        juce::LinuxEventLoop::unregisterFdCallback(descriptor);
    }
}

Steinberg::tresult PLUGIN_API HostRunLoopContext::registerEventHandler(
    Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor descriptor)
{
    // A descriptor has one handler at a time, though one handler may watch several descriptors.
    if (handler == nullptr || descriptor < 0 || mWatched.count(descriptor) != 0)
        return Steinberg::kInvalidArgument;
    const HandlerCell cell = std::make_shared<Steinberg::Linux::IEventHandler*>(handler);
    mWatched[descriptor] = cell;
    // The callback holds the cell and not the context, so a late call stays valid after the
    // context is gone.
    juce::LinuxEventLoop::registerFdCallback(descriptor,
                                             [cell](int ready)
                                             {
                                                 if (*cell != nullptr)
                                                     (*cell)->onFDIsSet(ready);
                                             });
    return Steinberg::kResultOk;
}

// Drops every descriptor of the handler: one registered for 5 and 7 loses both. The descriptors
// stay open.
Steinberg::tresult PLUGIN_API
HostRunLoopContext::unregisterEventHandler(Steinberg::Linux::IEventHandler* handler)
{
    bool found = false;
    for (auto entry = mWatched.begin(); entry != mWatched.end();)
    {
        if (*entry->second != handler)
        {
            ++entry;
            continue;
        }
        *entry->second = nullptr;
        juce::LinuxEventLoop::unregisterFdCallback(entry->first);
        // Erasing yields the next entry, so the loop advances by itself only past entries it
        // keeps.
        entry = mWatched.erase(entry);
        found = true;
    }
    return found ? Steinberg::kResultOk : Steinberg::kInvalidArgument;
}

Steinberg::tresult PLUGIN_API HostRunLoopContext::registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                                Steinberg::Linux::TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return Steinberg::kInvalidArgument;
    // Registering a handler again replaces its timer: after 20 ms and then 50 ms, only the 50 ms
    // one runs.
    auto& timer = mTimers[handler];
    timer = std::make_unique<HandlerTimer>(handler);
    timer->startTimer(static_cast<int>(milliseconds));
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API HostRunLoopContext::unregisterTimer(Steinberg::Linux::ITimerHandler* handler)
{
    return mTimers.erase(handler) != 0 ? Steinberg::kResultOk : Steinberg::kInvalidArgument;
}

Steinberg::tresult PLUGIN_API HostRunLoopContext::queryInterface(const Steinberg::TUID iid, void** object)
{
    if (object == nullptr)
        return Steinberg::kInvalidArgument;
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
    {
        // The caller receives a reference of its own and has to release it.
        addRef();
        *object = static_cast<Steinberg::Linux::IRunLoop*>(this);
        return Steinberg::kResultOk;
    }
    *object = nullptr;
    return Steinberg::kNoInterface;
}

Steinberg::uint32 PLUGIN_API HostRunLoopContext::addRef()
{
    return ++mReferences;
}

Steinberg::uint32 PLUGIN_API HostRunLoopContext::release()
{
    // The count is kept in a local because the member is gone after the delete.
    const Steinberg::uint32 left = --mReferences;
    if (left == 0)
        delete this;
    return left;
}

} // namespace Brenvik::vst3host
