#pragma once

#include <atomic>
#include <vector>

#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

namespace Brenvik::WrapperLib
{

// The events of one VST 2 block for the VST 3 process call. Its storage is
// allocated up front; events past the capacity are dropped.
class Vst2EventList : public Steinberg::Vst::IEventList
{
public:
    explicit Vst2EventList(size_t capacity = 1024) { mEvents.reserve(capacity); }
    void clear() { mEvents.clear(); }

    Steinberg::int32 PLUGIN_API getEventCount() override
    {
        return static_cast<Steinberg::int32>(mEvents.size());
    }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& event) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& event) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<Steinberg::Vst::Event> mEvents;
};

// One parameter's points within a block.
class Vst2ParamValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    static constexpr size_t kMaxPoints = 16;

    void reset(Steinberg::Vst::ParamID id)
    {
        mId = id;
        mCount = 0;
    }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32>(mCount); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    struct Point
    {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };
    Steinberg::Vst::ParamID mId = 0;
    size_t mCount = 0;
    Point mPoints[kMaxPoints] = {};
};

// The parameter changes of one block; queues are allocated up front.
class Vst2ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    explicit Vst2ParameterChanges(size_t capacity = 256) : mQueues(capacity) {}
    void clear() { mUsed = 0; }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(mUsed); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<Vst2ParamValueQueue> mQueues;
    size_t mUsed = 0;
};

// Parameter values set by the host or the controller on their threads, for
// the next block. The buffer is allocated up front and its lock is held only
// to copy a few values, so the audio thread never allocates here.
class Vst2ParameterInbox
{
public:
    explicit Vst2ParameterInbox(size_t capacity = 1024) : mEntries(capacity) {}

    // False when the buffer is full until the next block.
    bool push(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);
    // Audio thread: moves everything into changes at offset 0.
    void drainInto(Vst2ParameterChanges& changes);

private:
    struct Entry
    {
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
    };
    void lock();
    void unlock() { mLock.clear(std::memory_order_release); }

    std::atomic_flag mLock = ATOMIC_FLAG_INIT;
    std::vector<Entry> mEntries;
    size_t mCount = 0;
};

} // namespace Brenvik::WrapperLib
