/*
 * Drives the engine library through the test driver, applies parameters, and renders a workload
 * while timing only the engine's own calls. The constructor loads the library, sets the sample
 * rate and collects the parameter names, one of which is looked up again when parameters are
 * applied. During a render, a hook adds up the time between entering and leaving the engine, and
 * the render loop collects that sum after each block. The checks and sizes at the start of a
 * render live in a free function that the DSSI renderer shares.
 */
#include "tools/morv-render/EngineRenderer.h"

#include <algorithm>
#include <cmath>

#include "basictools/CException.h"
#include "tools/morv-render/CpuClock.h"
#include "wrapperlib/src/core/BrenvikProcessor/ScopedDenormalFlush.h"

namespace Brenvik::render
{
namespace
{

constexpr double kSettleSeconds = 0.1;
constexpr uint32_t kMinSampleRate = 8000;
constexpr uint32_t kMaxSampleRate = 384000;
// Longest render: one hour.
constexpr double kMaxSeconds = 3600.0;

// The time of the engine's calls of the block under way, as the driver's
// audio-thread hook brackets them: its own copies and allocations stay
// outside.
thread_local double engineEntered = 0.0;
// Both values are per thread, so the render loop sees the sum only when the hook runs on the
// loop's own thread.
thread_local double engineSpent = 0.0;

// Called in pairs, on entering and on leaving. Several pairs within a block add up: calls of 2 ms
// and 1 ms give 3 ms.
void TimeEngineCalls(bool entering)
{
    const double now = MonotonicSeconds();
    if (entering)
        engineEntered = now;
    else
        engineSpent += now - engineEntered;
}

} // namespace

EngineRenderer::EngineRenderer(const std::string& libraryPath, uint32_t sampleRate) : sampleRate(sampleRate)
{
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate)
        BRENVIK_THROW("sample rate " + std::to_string(sampleRate) + " Hz is outside " +
                      std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz");
    driver = std::make_unique<engine::testing::EngineDriver>(libraryPath);
    if (!driver->Loaded() || !driver->Error().empty())
        BRENVIK_THROW("cannot use the engine library " + libraryPath + ": " + driver->Error());
    WrapperLib::ScopedDenormalFlush flush;
    driver->SetSampleRate(static_cast<float>(sampleRate));
    // Asked only after the sample rate is set, as the message names that rate. Block lengths are
    // divided by later on, so 0 must not get past here.
    if (driver->BlockSize() == 0)
        BRENVIK_THROW("the engine reports no block size at " + std::to_string(sampleRate) + " Hz");

    names = ReadParameterNames(*driver->Processor());
}

// Maps names to ids, which need not equal the indices walked here. Indices without information are
// skipped, and of two equal names the first keeps its id, because emplace does not overwrite.
std::map<std::string, uint32_t> ReadParameterNames(Processor::IProcessor& processor)
{
    std::map<std::string, uint32_t> names;
    const uint32_t count = processor.GetParameterCount();
    for (uint32_t index = 0; index < count; ++index)
    {
        uint32_t id = 0;
        Processor::ParamDescription description;
        if (!processor.GetParameterInfo(index, &id, &description))
            continue;
        // Ends the text even if the name fills the whole array, so that building the string cannot
        // run past it.
        description.name[sizeof(description.name) - 1] = '\0';
        names.emplace(description.name, id);
    }
    return names;
}

void EngineRenderer::ApplyParameters(const std::vector<ResolvedParameter>& parameters)
{
    WrapperLib::ScopedDenormalFlush flush;
    const auto loading = names.find("PresetLoading");
    if (loading != names.end())
        driver->SendParameter(loading->second, 1.0f);
    for (const ResolvedParameter& parameter : parameters)
        driver->SendParameter(parameter.id, parameter.value);
    // This block runs with the loading flag at 1 and the new values sent; without it the flag
    // would rise and fall with no rendering in between. An engine without that parameter gets the
    // same values and renders, just no flag.
    driver->Render(1);
    if (loading != names.end())
        driver->SendParameter(loading->second, 0.0f);
    const double blockSeconds = static_cast<double>(driver->BlockSize()) / sampleRate;
    // Lets the sound settle and drops the audio. Blocks of 512 at 48000 Hz last about 0.0107 s, so
    // 9.375 blocks are rounded up to 10.
    driver->Render(static_cast<uint32_t>(std::ceil(kSettleSeconds / blockSeconds)));
}

RenderResult StartRender(const Workload& workload, uint32_t sampleRate, uint32_t blockSize, uint64_t& blocks)
{
    // Written as a negated comparison so that NaN is refused too; a plain test for less than 0
    // would let it through.
    if (!(workload.seconds >= 0.0) || workload.seconds > kMaxSeconds || blockSize == 0)
        BRENVIK_THROW("cannot render " + std::to_string(workload.seconds) + " seconds");
    // Rounded up to whole blocks: 0.5 s at 48000 Hz in blocks of 512 is 46.875, hence 47 blocks or
    // 24064 samples. The audio length reported below follows the rounded count.
    blocks = static_cast<uint64_t>(std::ceil(workload.seconds * sampleRate / blockSize));
    RenderResult result;
    result.left.reserve(blocks * blockSize);
    result.right.reserve(blocks * blockSize);
    result.blockCpuSeconds.reserve(blocks);
    result.audioSeconds = static_cast<double>(blocks) * blockSize / sampleRate;
    return result;
}

RenderResult EngineRenderer::Render(const Workload& workload)
{
    const uint32_t block = driver->BlockSize();
    uint64_t blocks = 0;
    RenderResult result = StartRender(workload, sampleRate, block, blocks);
    const double blockSeconds = static_cast<double>(block) / sampleRate;

    // One flag for each channel and note: channel 2, note 60 is entry 2 * 128 + 60 = 316.
    std::vector<bool> held(16 * 128, false);
    int heldCount = 0;
    size_t next = 0;
    WrapperLib::ScopedDenormalFlush flush;
    const RenderClock clock;
    driver->SetAudioThreadHook(&TimeEngineCalls);
    for (uint64_t index = 0; index < blocks; ++index)
    {
        const uint64_t end = (index + 1) * block;
        while (next < workload.events.size() &&
               static_cast<uint64_t>(std::max(0.0, workload.events[next].seconds) * sampleRate) < end)
        {
            const TimedMidiEvent& event = workload.events[next++];
            driver->SendMidi(event.status, event.data1, event.data2);
            const uint8_t kind = event.status & 0xF0;
            const size_t key = static_cast<size_t>(event.status & 0x0F) * 128 + (event.data1 & 0x7F);
            const bool on = kind == 0x90 && event.data2 > 0;
            const bool off = kind == 0x80 || (kind == 0x90 && event.data2 == 0);
            // Only a change of state counts, so a repeated note-on is not counted twice and a
            // note-off without its note changes nothing. The count therefore never drops below 0.
            if ((on && !held[key]) || (off && held[key]))
            {
                held[key] = on;
                heldCount += on ? 1 : -1;
            }
        }
        result.voiceSeconds += std::min<int>(heldCount, kMaxVoices) * blockSeconds;

        // Cleared right before the call, so the sum read after it belongs to this block alone.
        engineSpent = 0.0;
        engine::testing::EngineDriver::Stereo audio = driver->Render(1);
        result.cpuSeconds += engineSpent;
        result.blockCpuSeconds.push_back(engineSpent);
        result.left.insert(result.left.end(), audio.left.begin(), audio.left.end());
        result.right.insert(result.right.end(), audio.right.begin(), audio.right.end());
    }
    // Taken off again so that later renders outside this loop, such as those that settle
    // parameters, are not timed.
    driver->SetAudioThreadHook(nullptr);
    result.notRunningSeconds = clock.NotRunningSeconds();
    return result;
}

std::vector<std::string> EngineRenderer::EngineMessages() const
{
    std::vector<std::string> messages;
    for (const auto& message : driver->Handler().messages)
        messages.push_back(message.text);
    return messages;
}

} // namespace Brenvik::render
