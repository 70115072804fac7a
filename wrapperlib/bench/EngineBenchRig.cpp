/*
 * Sets up two processors from one factory, one behind a PlugInHandler and one called directly, and
 * brings both to the same playing state. The constructor prepares the handler first, because the
 * direct processor takes its block size from it. Play then feeds equal records to both, one engine
 * block at a time. A failure in either leaves handler null and a message in error, so callers test
 * handler before they use the rig.
 */
#include "wrapperlib/bench/EngineBenchRig.h"

#include <time.h>

#include <algorithm>
#include <map>

#include "tools/morv-render/EngineRenderer.h"
#include "tools/morv-render/ParameterFile.h"
#include "tools/morv-render/Workloads.h"
#include "wrapperlib/src/core/BrenvikProcessor/ScopedDenormalFlush.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The patch's settle after loading, in engine blocks, as the renderer lets
// a preset settle.
constexpr uint32_t kSettleBlocks = 100;

} // namespace

using Processor::IProcessor_V9;
using Processor::MidiEvent;

double BenchThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Renders one engine block: parameters go in between BeginBlock and EndParameterInput, MIDI events
// before Process. The changes' offsets are not used, so each value holds from the start of the
// block.
void RenderDirect(IProcessor_V9& processor, ProcessDataWithBuffers& record)
{
    processor.BeginBlock();
    // The counts are clamped so that the loops stay inside the record's fixed arrays.
    const uint32_t changes = std::min(record.paramChangeCount, ProcessDataWithBuffers::kParamCapacity);
    for (uint32_t i = 0; i < changes; ++i)
        processor.SetParameter(static_cast<uint32_t>(record.paramChanges[i].id),
                               record.paramChanges[i].value);
    processor.EndParameterInput();
    const uint32_t events = std::min(record.midiEventCount, ProcessDataWithBuffers::kMidiCapacity);
    for (uint32_t i = 0; i < events; ++i)
        processor.PushMidiEvent(&record.midiEvents[i]);
    processor.Process(&record);
    // The returned changes are dropped, but the call still counts in the time of the direct path.
    Processor::ParamChange* output = nullptr;
    int32_t count = 0;
    processor.GetOutputParameterChanges(&output, &count);
}

EngineBenchRig::EngineBenchRig(const std::string& path)
{
    factories = PlugInHandler::LoadPlugIn(library, path);
    if (factories.processorFactory == nullptr)
    {
        error = "cannot load " + path;
        return;
    }
    handler = std::make_unique<PlugInHandler>("bench", 0, factories.processorFactory, nullptr);
    bool initialized = false;
    try
    {
        initialized = handler->Initialize(false);
    }
    catch (const std::exception& exception)
    {
        error = exception.what();
    }
    float rate = kBenchSampleRate;
    if (!initialized || !handler->SetUpProcessing(rate))
    {
        error = "the engine cannot be initialised through the handler";
        handler.reset();
        return;
    }
    // Read after SetUpProcessing has succeeded, and passed on below so that both processors render
    // blocks of the same length.
    blockSize = static_cast<uint32_t>(handler->GetRebufferizer().GetInfo().mBlockSize);
    direct = static_cast<IProcessor_V9*>(factories.processorFactory->CreateProcessor());
    direct->Init(handler.get());
    // The host's set-up of a version 9 engine: block size into its record, then the rate.
    direct->info->mBlockSize = static_cast<int32_t>(blockSize);
    direct->SetSampleRate(rate);
}

EngineBenchRig::~EngineBenchRig()
{
    // The processors go before the factory that made them. library is a member, so it is destroyed
    // after this body and outlasts these deletes. Pointers left null by a failed constructor are
    // harmless to delete.
    handler.reset();
    delete direct;
    delete factories.processorFactory;
    delete factories.preProcessorFactory;
}

void EngineBenchRig::Play(const std::string& patchPath)
{
    try
    {
        // Names are read from the direct processor alone; the ids serve both, as they share a
        // factory.
        const std::map<std::string, uint32_t> names = render::ReadParameterNames(*direct);
        const std::vector<render::ResolvedParameter> patch =
            render::ResolveParameters(render::ReadParameterFile(patchPath), names, patchPath);
        const auto loading = names.find("PresetLoading");
        HostBlock bridgeBlock(blockSize);
        HostBlock directBlock(blockSize);
        // Clears and fills both records alike, then renders one block on each path. Without the
        // clear, the previous block's changes and notes would be sent again.
        const auto both = [&](auto&& fill)
        {
            for (HostBlock* block : {&bridgeBlock, &directBlock})
            {
                block->Clear();
                fill(*block);
            }
            handler->Process(bridgeBlock.data);
            RenderDirect(*direct, directBlock.data);
        };
        const ScopedDenormalFlush flush;
        // The first block raises PresetLoading ahead of the patch's values, and the next lowers it
        // once they are in. An engine without that parameter gets just the values.
        both(
            [&](HostBlock& block)
            {
                if (loading != names.end())
                    block.AddChange(loading->second, 0, 1.0f);
                for (const render::ResolvedParameter& parameter : patch)
                    block.AddChange(parameter.id, 0, parameter.value);
            });
        both(
            [&](HostBlock& block)
            {
                if (loading != names.end())
                    block.AddChange(loading->second, 0, 0.0f);
            });
        for (uint32_t k = 0; k < kSettleBlocks; ++k)
            both([](HostBlock&) {});
        // The whole chord goes into one block after the settling blocks, so both processors start
        // it at the same point.
        both(
            [&](HostBlock& block)
            {
                for (const render::TimedMidiEvent& event : render::ChordWorkload().events)
                    block.AddMidi(MidiEvent{{event.status, event.data1, event.data2}, {}, 0});
            });
    }
    catch (const std::exception& exception)
    {
        // Dropping the handler marks the rig as unusable; direct stays until the destructor.
        error = exception.what();
        handler.reset();
    }
}

EngineBenchRig& ProductEngineRig()
{
    // Made once, on the first call, and never deleted, so no engine is torn down at exit. A rig
    // that failed is returned too, with its error set.
    static EngineBenchRig* rig = []
    {
        auto* made = new EngineBenchRig(MORV_PROCESSOR_LIBRARY_PATH);
        if (made->handler)
            made->Play(MORV_BENCH_PATCH);
        return made;
    }();
    return *rig;
}

} // namespace Brenvik::WrapperLib
