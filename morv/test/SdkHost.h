/*
 * Loads a plug-in module with dlopen, creates one instance from its factory and drives it block by
 * block as a host would. A LoadedModule has to outlive the HostedInstance made from it, since its
 * destructor unloads the code the instance runs on. An instance is checked with IsReady, started,
 * fed through Block or Render, and stopped, at the latest by its destructor. Each block builds new
 * change and event lists, lets the caller's BlockFill add to them and adjust the process context,
 * and hands them to the processor. The render position carries over from one block to the next, so
 * project time runs on without gaps.
 */
#pragma once

// A host of the built bundle's module on the VST 3 SDK's hosting classes,
// sending what hosts send: blocks of any length (none too), points at any
// offset, events at any offset, any process context.

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

namespace Brenvik::Morv::testing
{

namespace Vst = Steinberg::Vst;

// The host's objects are its own: no reference counting.
template <typename Interface> class HostOwned : public Interface
{
public:
    // Clears the result before refusing, so that a caller which looks only at the pointer finds
    // null.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    // Never deletes: the lists live on the stack of Block or in a unique_ptr, and a plug-in that
    // balances its addRef and release must not end them.
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// The points of one parameter within one block, kept in the order they were added. Nothing sorts
// them, so offsets have to be added in ascending order for a plug-in that reads them as a ramp.
class PointQueue final : public HostOwned<Vst::IParamValueQueue>
{
public:
    explicit PointQueue(Vst::ParamID id) : mId(id) {}
    Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override
    {
        return static_cast<Steinberg::int32>(mPoints.size());
    }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Vst::ParamValue& value) override
    {
        // An index out of range leaves offset and value as the caller had them.
        if (index < 0 || index >= getPointCount())
            return Steinberg::kResultFalse;
        std::tie(offset, value) = mPoints[static_cast<size_t>(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 offset, Vst::ParamValue value,
                                           Steinberg::int32& index) override
    {
        // Taken before the append, so it is the new point's own index: the third point gets 2.
        index = getPointCount();
        mPoints.emplace_back(offset, value);
        return Steinberg::kResultOk;
    }

private:
    Vst::ParamID mId;
    std::vector<std::pair<Steinberg::int32, Vst::ParamValue>> mPoints;
};

// The parameter changes of one block, one queue for each parameter when filled through Point. For
// example, Point(7, 0, 0.2), Point(7, 64, 0.8) and Point(9, 0, 1.0) give two queues, the first
// with two points.
class BlockChanges final : public HostOwned<Vst::IParameterChanges>
{
public:
    // A point after those already given for the parameter.
    void Point(Vst::ParamID id, Steinberg::int32 offset, Vst::ParamValue value)
    {
        Steinberg::int32 index = 0;
        auto found = std::find_if(mQueues.begin(), mQueues.end(),
                                  [id](const std::unique_ptr<PointQueue>& queue)
                                  { return queue->getParameterId() == id; });
        // Looks for an existing queue first because addParameterData appends a new one even for an
        // id already listed. The index both calls write is not needed here.
        PointQueue& queue = found != mQueues.end() ? **found : *addParameterData(id, index);
        queue.addPoint(offset, value, index);
    }
    Steinberg::int32 PLUGIN_API getParameterCount() override
    {
        return static_cast<Steinberg::int32>(mQueues.size());
    }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? mQueues[static_cast<size_t>(index)].get()
                                                         : nullptr;
    }
    // Returns the narrower PointQueue type, so that Point can use the result without a cast.
    PointQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, Steinberg::int32& index) override
    {
        index = getParameterCount();
        mQueues.push_back(std::make_unique<PointQueue>(id));
        return mQueues.back().get();
    }

private:
    // Held by pointer so that a queue handed out earlier stays where it is when the vector grows.
    std::vector<std::unique_ptr<PointQueue>> mQueues;
};

// The events of one block, given to the plug-in in the order they were added and not sorted by
// offset.
class BlockEvents final : public HostOwned<Vst::IEventList>
{
public:
    // A note of a host that gives no note ids, unless noteId says otherwise.
    void Note(bool on, int16_t pitch, float velocity, Steinberg::int32 offset, Steinberg::int32 noteId = -1)
    {
        // Zeroed first, so that the bus index, the musical position and the flags are 0 for fields
        // not set below.
        Vst::Event event{};
        event.sampleOffset = offset;
        event.type = on ? Vst::Event::kNoteOnEvent : Vst::Event::kNoteOffEvent;
        // The two structs order their fields differently: note-on is channel, pitch, tuning,
        // velocity, length, id, while note-off is channel, pitch, velocity, id, tuning. The
        // leading 0 is the first channel.
        if (on)
            event.noteOn = {0, pitch, 0.0f, velocity, 0, noteId};
        else
            event.noteOff = {0, pitch, velocity, noteId, 0.0f};
        mEvents.push_back(event);
    }
    void Pressure(int16_t pitch, float pressure, Steinberg::int32 offset, Steinberg::int32 noteId = -1)
    {
        Vst::Event event{};
        event.sampleOffset = offset;
        event.type = Vst::Event::kPolyPressureEvent;
        event.polyPressure = {0, pitch, pressure, noteId};
        mEvents.push_back(event);
    }
    Steinberg::int32 PLUGIN_API getEventCount() override
    {
        return static_cast<Steinberg::int32>(mEvents.size());
    }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Vst::Event& event) override
    {
        if (index < 0 || index >= getEventCount())
            return Steinberg::kInvalidArgument;
        event = mEvents[static_cast<size_t>(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Vst::Event& event) override
    {
        mEvents.push_back(event);
        return Steinberg::kResultOk;
    }

private:
    std::vector<Vst::Event> mEvents;
};

// The module, loaded through its entries with the SDK's host context.
class LoadedModule
{
public:
    explicit LoadedModule(const std::string& path)
    {
        // RTLD_NOW makes a missing symbol fail here rather than in the middle of a test, and
        // RTLD_LOCAL keeps the module's symbols from resolving those of libraries loaded later.
        mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mHandle == nullptr)
            return;
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(mHandle, "ModuleEntry"));
        auto getFactory =
            reinterpret_cast<Steinberg::IPluginFactory* (*)()>(dlsym(mHandle, "GetPluginFactory"));
        // ModuleEntry has to run and succeed before the factory is asked for. On failure mFactory
        // stays null, which leaves a HostedInstance made from this module not ready.
        if (entry == nullptr || getFactory == nullptr || !entry(mHandle))
            return;
        mFactory = getFactory();
        void* factory3 = nullptr;
        if (mFactory != nullptr &&
            mFactory->queryInterface(Steinberg::IPluginFactory3::iid, &factory3) == Steinberg::kResultOk)
        {
            // The query added a reference of its own, released right after use; mFactory keeps the
            // one it came with. A factory without this interface is still used, only without the
            // context.
            static_cast<Steinberg::IPluginFactory3*>(factory3)->setHostContext(&mContext);
            static_cast<Steinberg::IPluginFactory3*>(factory3)->release();
        }
    }
    ~LoadedModule()
    {
        // The order matters: the factory's code lies in the module, so it is released before
        // ModuleExit, and the library is unmapped last.
        if (mFactory != nullptr)
            mFactory->release();
        if (mHandle == nullptr)
            return;
        if (auto moduleExit = reinterpret_cast<bool (*)()>(dlsym(mHandle, "ModuleExit")))
            moduleExit();
        dlclose(mHandle);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    Steinberg::IPluginFactory* Factory() const { return mFactory; }
    Vst::HostApplication& Context() { return mContext; }

private:
    // Lent by address to the factory and to instances, so it has to stay in place as long as they
    // do.
    Vst::HostApplication mContext;
    void* mHandle = nullptr;
    Steinberg::IPluginFactory* mFactory = nullptr;
};

// What a block's host fills in: its changes, its events and its context,
// from its first sample's place in the render.
using BlockFill = std::function<void(int64_t at, Steinberg::int32 samples, BlockChanges& changes,
                                     BlockEvents& events, Vst::ProcessContext& context)>;

// One instance: component, processor and edit controller of one object.
class HostedInstance
{
public:
    explicit HostedInstance(LoadedModule& module)
    {
        Steinberg::PClassInfo info;
        void* object = nullptr;
        // Takes the factory's first class, so the module has to list its audio component at index
        // 0.
        if (module.Factory() == nullptr || module.Factory()->getClassInfo(0, &info) != Steinberg::kResultOk ||
            module.Factory()->createInstance(info.cid, Vst::IComponent::iid, &object) != Steinberg::kResultOk)
            return;
        component = static_cast<Vst::IComponent*>(object);
        if (component->initialize(&module.Context()) != Steinberg::kResultOk)
            return;
        // Processor and controller are queried from the component itself, so they need no separate
        // creation or connection. Each successful query adds a reference that the destructor gives
        // back.
        component->queryInterface(Vst::IAudioProcessor::iid, &object);
        processor = static_cast<Vst::IAudioProcessor*>(object);
        component->queryInterface(Vst::IEditController::iid, &object);
        controller = static_cast<Vst::IEditController*>(object);
        for (Steinberg::int32 index = 0; index < controller->getParameterCount(); ++index)
        {
            Vst::ParameterInfo parameter{};
            controller->getParameterInfo(index, parameter);
            std::string title;
            // Narrows the UTF-16 title one unit at a time, which keeps ASCII titles intact. The
            // bound of 128 is the size of the title array, in case no terminator is found.
            for (size_t k = 0; k < 128 && parameter.title[k] != 0; ++k)
                title.push_back(static_cast<char>(parameter.title[k]));
            // emplace keeps the first id when two parameters share a title; the parameters list
            // still holds both.
            mIds.emplace(title, parameter.id);
            parameters.push_back(parameter);
        }
    }
    ~HostedInstance()
    {
        // Processing ends before any interface is released, and terminate comes before the
        // component's last release here.
        if (mActive)
            Stop();
        if (controller != nullptr)
            controller->release();
        if (processor != nullptr)
            processor->release();
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }
    HostedInstance(const HostedInstance&) = delete;
    HostedInstance& operator=(const HostedInstance&) = delete;

    // To be checked before Start or Block, which use the pointers without testing them.
    bool IsReady() const { return controller != nullptr && processor != nullptr; }

    // The parameter a host lists with this title.
    Vst::ParamID Id(const std::string& title) const
    {
        const auto found = mIds.find(title);
        // An unknown title fails the test but does not end it; the caller goes on with id 0.
        EXPECT_NE(found, mIds.end()) << title;
        return found != mIds.end() ? found->second : 0;
    }
    // The parameter a host sends a MIDI controller of channel 1 to.
    Vst::ParamID MidiControllerId(Vst::CtrlNumber number) const
    {
        Steinberg::FUnknownPtr<Vst::IMidiMapping> mapping(controller);
        Vst::ParamID id = 0;
        // Bus 0 and channel 0, as channels count from zero here. If the mapping is missing or
        // refuses, the test fails and the id returned is 0.
        EXPECT_TRUE(mapping &&
                    mapping->getMidiControllerAssignment(0, 0, number, id) == Steinberg::kResultOk);
        return id;
    }

    // Prepares for blocks of at most maxBlock samples. The setup is given while the component is
    // inactive, then it is activated, then processing is switched on; Stop undoes the last two in
    // reverse. Only the result of the setup is returned. The render position is not reset, so a
    // restart goes on from where the last block ended.
    Steinberg::tresult Start(Steinberg::int32 maxBlock, Steinberg::int32 mode = Vst::kRealtime,
                             double rate = 48000.0)
    {
        mRate = rate;
        mMode = mode;
        // Sized once for the largest block; a Block call with more samples than maxBlock would run
        // past the end.
        mLeft.assign(static_cast<size_t>(maxBlock), 0.0f);
        mRight.assign(static_cast<size_t>(maxBlock), 0.0f);
        component->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
        Vst::ProcessSetup setup{mode, Vst::kSample32, maxBlock, rate};
        const Steinberg::tresult result = processor->setupProcessing(setup);
        component->setActive(true);
        processor->setProcessing(true);
        mActive = true;
        return result;
    }
    void Stop()
    {
        processor->setProcessing(false);
        component->setActive(false);
        mActive = false;
    }

    // One block of samples (none too) at the render's place, transport
    // running at 120 beats a minute unless fill says otherwise; its left
    // channel is added to out.
    Steinberg::tresult Block(Steinberg::int32 samples, std::vector<float>& out, const BlockFill& fill)
    {
        BlockChanges changes;
        BlockEvents events;
        Vst::ProcessContext context{};
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid |
                        Vst::ProcessContext::kProjectTimeMusicValid;
        context.sampleRate = mRate;
        context.tempo = 120.0;
        context.projectTimeSamples = mPosition;
        // 120 beats a minute are 2 quarter notes a second: at 48000 Hz, position 24000 is 0.5
        // seconds and so 1.0 quarter notes. A fill that changes the tempo has to set this value
        // too if the two are to agree.
        context.projectTimeMusic = static_cast<double>(mPosition) / mRate * 2.0;
        // Runs after the defaults are in place, so it can override them; an empty function leaves
        // them as they are.
        if (fill)
            fill(mPosition, samples, changes, events, context);
        std::array<float*, 2> channels{mLeft.data(), mRight.data()};
        Vst::AudioBusBuffers output{};
        output.numChannels = 2;
        // Bits set by the test beforehand show whether the processor writes the flags itself or
        // leaves what it was given.
        output.silenceFlags = silenceFlagsLeft;
        output.channelBuffers32 = channels.data();
        Vst::ProcessData data{};
        data.processMode = mMode;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = samples;
        data.numOutputs = 1;
        data.outputs = &output;
        // The lists and the context live only until this call returns, so the processor may use
        // them only during process.
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
        data.processContext = &context;
        const Steinberg::tresult result = processor->process(data);
        silenceFlags = output.silenceFlags;
        // The clamp to 0 keeps an empty or negative count from adding samples or moving the
        // position back.
        out.insert(out.end(), mLeft.begin(), mLeft.begin() + std::max(samples, 0));
        mPosition += std::max(samples, 0);
        return result;
    }
    // total samples in blocks of block, the first of first.
    std::vector<float> Render(Steinberg::int32 first, Steinberg::int32 block, int64_t total,
                              const BlockFill& fill)
    {
        std::vector<float> out;
        // Counted from the current position, so consecutive renders join up. Render(10, 64, 200,
        // fill) sends blocks of 10, 64, 64 and 62; a first of 0 sends one empty block before the
        // rest. block has to be positive, or the position never reaches the end.
        const int64_t end = mPosition + total;
        for (Steinberg::int32 length = first; mPosition < end; length = block)
            EXPECT_EQ(
                Block(static_cast<Steinberg::int32>(std::min<int64_t>(length, end - mPosition)), out, fill),
                Steinberg::kResultOk);
        return out;
    }

    // The last block's samples of a channel (0 left, 1 right).
    const std::vector<float>& Channel(int channel) const { return channel == 0 ? mLeft : mRight; }

    // The silence flags the host leaves in its output buffers before each
    // block, and those the last block gave back.
    Steinberg::uint64 silenceFlagsLeft = 0;
    Steinberg::uint64 silenceFlags = 0;

    // Each pointer holds one reference of its own, released by the destructor; tests may call
    // through them but must not release them.
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    std::vector<Vst::ParameterInfo> parameters;

private:
    std::map<std::string, Vst::ParamID> mIds;
    // Not cleared between blocks: entries beyond the last block's length, or that the processor
    // did not write, still hold older samples.
    std::vector<float> mLeft;
    std::vector<float> mRight;
    double mRate = 48000.0;
    Steinberg::int32 mMode = Vst::kRealtime;
    // Samples rendered since construction; it moves on by each block's length whatever process
    // returned.
    int64_t mPosition = 0;
    bool mActive = false;
};

} // namespace Brenvik::Morv::testing
