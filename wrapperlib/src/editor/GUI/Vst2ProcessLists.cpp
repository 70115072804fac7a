/*
 * Supplies the event and parameter lists a VST 3 process call reads, plus the inbox that gathers
 * parameter values between blocks. A value goes through push into the inbox, and drainInto later
 * turns each entry into a queue holding a point at offset 0. The lists work in storage sized at
 * construction, so filling them during a block allocates nothing. They have no lock of their own,
 * so one thread at a time may use them; the inbox alone guards its entries with a spin lock.
 */
#include "wrapperlib/src/editor/GUI/Vst2ProcessLists.h"

#include <thread>

namespace Brenvik::WrapperLib
{

using Steinberg::int32;
using Steinberg::kInvalidArgument;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;

namespace
{

// Shared by the three queryInterface methods. A match takes no reference, because addRef and
// release of these lists only return 1 and their owner decides their lifetime.
template <typename Interface, typename Object>
tresult Answer(Object* object, const Steinberg::TUID iid, void** obj)
{
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
    {
        *obj = static_cast<Interface*>(object);
        return kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

} // namespace

tresult PLUGIN_API Vst2EventList::getEvent(int32 index, Steinberg::Vst::Event& event)
{
    if (index < 0 || static_cast<size_t>(index) >= mEvents.size())
        return kInvalidArgument;
    event = mEvents[static_cast<size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API Vst2EventList::addEvent(Steinberg::Vst::Event& event)
{
    // Growing the vector here would allocate during a block, so a full list refuses the event.
    // clear() keeps the capacity, which makes the room available again.
    if (mEvents.size() == mEvents.capacity())
        return kResultFalse;
    mEvents.push_back(event);
    return kResultOk;
}

tresult PLUGIN_API Vst2EventList::queryInterface(const Steinberg::TUID iid, void** obj)
{
    return Answer<Steinberg::Vst::IEventList>(this, iid, obj);
}

tresult PLUGIN_API Vst2ParamValueQueue::getPoint(int32 index, int32& sampleOffset,
                                                 Steinberg::Vst::ParamValue& value)
{
    if (index < 0 || static_cast<size_t>(index) >= mCount)
        return kInvalidArgument;
    sampleOffset = mPoints[index].offset;
    value = mPoints[index].value;
    return kResultOk;
}

tresult PLUGIN_API Vst2ParamValueQueue::addPoint(int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                                 int32& index)
{
    // Points come in time order; a second point at the same offset replaces
    // the first, and a full queue keeps only the latest value at its end.
    if (mCount > 0 && mPoints[mCount - 1].offset >= sampleOffset)
    {
        mPoints[mCount - 1].value = value;
        index = static_cast<int32>(mCount - 1);
        return kResultOk;
    }
    // With 16 points stored, a later 17th overwrites slot 15, and index comes back as 15.
    if (mCount == kMaxPoints)
    {
        mPoints[mCount - 1] = {sampleOffset, value};
        index = static_cast<int32>(mCount - 1);
        return kResultOk;
    }
    mPoints[mCount] = {sampleOffset, value};
    index = static_cast<int32>(mCount++);
    return kResultOk;
}

tresult PLUGIN_API Vst2ParamValueQueue::queryInterface(const Steinberg::TUID iid, void** obj)
{
    return Answer<Steinberg::Vst::IParamValueQueue>(this, iid, obj);
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API Vst2ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || static_cast<size_t>(index) >= mUsed)
        return nullptr;
    return &mQueues[static_cast<size_t>(index)];
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API
Vst2ParameterChanges::addParameterData(const Steinberg::Vst::ParamID& id, int32& index)
{
    // A parameter has at most one queue per block, so a known id gets its existing queue back with
    // the points already in it.
    for (size_t i = 0; i < mUsed; ++i)
    {
        if (mQueues[i].getParameterId() == id)
        {
            index = static_cast<int32>(i);
            return &mQueues[i];
        }
    }
    if (mUsed == mQueues.size())
        return nullptr;
    // Slots are reused after clear(), which resets only mUsed, so the old id and points must go
    // before the slot is handed out.
    mQueues[mUsed].reset(id);
    index = static_cast<int32>(mUsed);
    return &mQueues[mUsed++];
}

tresult PLUGIN_API Vst2ParameterChanges::queryInterface(const Steinberg::TUID iid, void** obj)
{
    return Answer<Steinberg::Vst::IParameterChanges>(this, iid, obj);
}

void Vst2ParameterInbox::lock()
{
    // The acquire order pairs with the release in unlock(), so the new holder sees the entries as
    // the last one left them.
    while (mLock.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
}

bool Vst2ParameterInbox::push(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value)
{
    lock();
    bool stored = false;
    // A repeated id replaces its value in place: 0.2 followed by 0.9 leaves one entry with 0.9.
    // This works in a full buffer too.
    for (size_t i = 0; i < mCount && !stored; ++i)
    {
        if (mEntries[i].id == id)
        {
            mEntries[i].value = value;
            stored = true;
        }
    }
    if (!stored && mCount < mEntries.size())
    {
        mEntries[mCount++] = {id, value};
        stored = true;
    }
    unlock();
    return stored;
}

void Vst2ParameterInbox::drainInto(Vst2ParameterChanges& changes)
{
    lock();
    for (size_t i = 0; i < mCount; ++i)
    {
        int32 index = 0;
        int32 point = 0;
        if (Steinberg::Vst::IParamValueQueue* queue = changes.addParameterData(mEntries[i].id, index))
            queue->addPoint(0, mEntries[i].value, point);
    }
    // Reset while the lock is still held, so a push from another thread lands either in this drain
    // or in the next.
    mCount = 0;
    unlock();
}

} // namespace Brenvik::WrapperLib
