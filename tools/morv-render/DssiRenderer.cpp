/*
 * Loads a DSSI library, picks a synth, connects its ports to buffers owned here and runs it block
 * by block for audio and timings. The constructor does the loading and connecting, and releases
 * what it holds before its own throws, because the destructor does not run for an object whose
 * constructor threw. Rendering lets the plug-in fill the connected buffers and copies them out
 * after each block. Activation happens once, at construction, so the plug-in's state carries over
 * from one render to the next.
 */
#include "tools/morv-render/DssiRenderer.h"

#include <dlfcn.h>
#include <dssi.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "basictools/CException.h"
#include "tools/morv-render/CpuClock.h"
#include "wrapperlib/src/core/BrenvikProcessor/ScopedDenormalFlush.h"

namespace Brenvik::render
{
namespace
{

constexpr uint32_t kDssiMaxBlock = 8192;
// Most notes one block hands the plug-in.
constexpr size_t kDssiMaxBlockEvents = 256;

// The default a port's range hints ask for (LADSPA's hint rules); the lower
// bound, else 0, when it asks for none.
float PortDefault(const LADSPA_PortRangeHint& hint, uint32_t sampleRate)
{
    const LADSPA_PortRangeHintDescriptor d = hint.HintDescriptor;
    const float scale = LADSPA_IS_HINT_SAMPLE_RATE(d) ? static_cast<float>(sampleRate) : 1.0f;
    const float low = hint.LowerBound * scale;
    const float high = hint.UpperBound * scale;
    // A logarithm needs positive bounds, so a logarithmic hint with a bound at or below 0 falls
    // back to linear.
    const bool logarithmic = LADSPA_IS_HINT_LOGARITHMIC(d) && low > 0.0f && high > 0.0f;
    // With bounds 100 and 10000, weight 0.5 gives 1000 on the logarithmic scale and 5050 on the
    // linear one.
    auto between = [&](float weight)
    {
        return logarithmic ? std::exp(std::log(low) * (1.0f - weight) + std::log(high) * weight)
                           : low * (1.0f - weight) + high * weight;
    };
    // Each of these tests compares the same masked bits with one value, so at most one of them
    // matches and their order does not matter.
    if (LADSPA_IS_HINT_DEFAULT_MINIMUM(d))
        return low;
    if (LADSPA_IS_HINT_DEFAULT_LOW(d))
        return between(0.25f);
    if (LADSPA_IS_HINT_DEFAULT_MIDDLE(d))
        return between(0.5f);
    if (LADSPA_IS_HINT_DEFAULT_HIGH(d))
        return between(0.75f);
    if (LADSPA_IS_HINT_DEFAULT_MAXIMUM(d))
        return high;
    if (LADSPA_IS_HINT_DEFAULT_0(d))
        return 0.0f;
    if (LADSPA_IS_HINT_DEFAULT_1(d))
        return 1.0f;
    if (LADSPA_IS_HINT_DEFAULT_100(d))
        return 100.0f;
    if (LADSPA_IS_HINT_DEFAULT_440(d))
        return 440.0f;
    return LADSPA_IS_HINT_BOUNDED_BELOW(d) ? low : 0.0f;
}

snd_seq_event_t NoteEvent(const TimedMidiEvent& event)
{
    snd_seq_event_t note{};
    // The upper four bits are the message kind, the lower four the channel: 0x93 is a note-on for
    // channel 3. A note-on with velocity 0 means note-off in MIDI.
    const uint8_t kind = event.status & 0xF0;
    note.type = kind == 0x90 && event.data2 > 0 ? SND_SEQ_EVENT_NOTEON : SND_SEQ_EVENT_NOTEOFF;
    note.data.note.channel = event.status & 0x0F;
    note.data.note.note = event.data1 & 0x7F;
    note.data.note.velocity = event.data2 & 0x7F;
    return note;
}

} // namespace

DssiRenderer::DssiRenderer(const std::string& libraryPath, const std::string& wanted, uint32_t sampleRate,
                           uint32_t blockSize)
    : sampleRate(sampleRate), blockSize(blockSize)
{
    if (blockSize == 0 || blockSize > kDssiMaxBlock)
        BRENVIK_THROW("block size " + std::to_string(blockSize) + " is outside 1 to " +
                      std::to_string(kDssiMaxBlock));
    // RTLD_NOW resolves the symbols here, so a missing one fails with a message instead of in the
    // middle of a render. RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded
    // later.
    library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* reason = dlerror();
        BRENVIK_THROW("cannot open the DSSI library " + libraryPath + ": " +
                      (reason != nullptr ? reason : "?"));
    }
    const auto entry = reinterpret_cast<DSSI_Descriptor_Function>(dlsym(library, "dssi_descriptor"));
    if (entry == nullptr)
    {
        dlclose(library);
        BRENVIK_THROW(libraryPath + " has no dssi_descriptor: not a DSSI plug-in");
    }
    // The descriptor function returns null past its last entry, which ends the loop. Entries
    // without run_synth are passed over, and an empty label takes the first that remains.
    for (unsigned long index = 0; const DSSI_Descriptor* candidate = entry(index); ++index)
    {
        const LADSPA_Descriptor* plugin = candidate->LADSPA_Plugin;
        if (plugin != nullptr && candidate->run_synth != nullptr &&
            (wanted.empty() || (plugin->Label != nullptr && wanted == plugin->Label)))
        {
            descriptor = candidate;
            break;
        }
    }
    if (descriptor == nullptr)
    {
        dlclose(library);
        BRENVIK_THROW(libraryPath + " has no synth" + (wanted.empty() ? "" : " labelled \"" + wanted + "\""));
    }
    const LADSPA_Descriptor& plugin = *descriptor->LADSPA_Plugin;
    label = plugin.Label != nullptr ? plugin.Label : "";
    name = plugin.Name != nullptr ? plugin.Name : "";
    instance = plugin.instantiate(&plugin, sampleRate);
    if (instance == nullptr)
    {
        dlclose(library);
        BRENVIK_THROW("the DSSI synth " + label + " would not start at " + std::to_string(sampleRate) +
                      " Hz");
    }
    // Both vectors get their final size before any port is connected. The plug-in keeps the
    // addresses handed to connect_port, so resizing them later would leave it with dangling
    // pointers.
    controls.assign(plugin.PortCount, 0.0f);
    audio.assign(plugin.PortCount, {});
    for (unsigned long port = 0; port < plugin.PortCount; ++port)
    {
        const LADSPA_PortDescriptor kind = plugin.PortDescriptors[port];
        if (LADSPA_IS_PORT_AUDIO(kind))
        {
            audio[port].assign(blockSize, 0.0f);
            plugin.connect_port(instance, port, audio[port].data());
            if (LADSPA_IS_PORT_OUTPUT(kind))
                outputPorts.push_back(port);
        }
        else
        {
            // Control outputs get a slot too, as the plug-in needs a place to write them; theirs
            // starts at 0.
            controls[port] =
                LADSPA_IS_PORT_INPUT(kind) ? PortDefault(plugin.PortRangeHints[port], sampleRate) : 0.0f;
            plugin.connect_port(instance, port, &controls[port]);
        }
    }
    if (outputPorts.empty())
    {
        // No deactivate is needed on this path, because activate is called only after this check.
        plugin.cleanup(instance);
        dlclose(library);
        BRENVIK_THROW("the DSSI synth " + label + " has no audio output");
    }
    if (plugin.activate != nullptr)
        plugin.activate(instance);
}

DssiRenderer::~DssiRenderer()
{
    const LADSPA_Descriptor& plugin = *descriptor->LADSPA_Plugin;
    if (plugin.deactivate != nullptr)
        plugin.deactivate(instance);
    // The library goes last, since cleanup is code inside it.
    plugin.cleanup(instance);
    dlclose(library);
}

RenderResult DssiRenderer::Render(const Workload& workload)
{
    uint64_t blocks = 0;
    RenderResult result = StartRender(workload, sampleRate, blockSize, blocks);
    const double blockSeconds = static_cast<double>(blockSize) / sampleRate;

    std::vector<snd_seq_event_t> events;
    events.reserve(kDssiMaxBlockEvents);
    int held = 0;
    size_t next = 0;
    WrapperLib::ScopedDenormalFlush flush;
    const RenderClock clock;
    for (uint64_t index = 0; index < blocks; ++index)
    {
        // First sample after this block. At 48000 Hz with blocks of 48, an event at 0.0015 s falls
        // on sample 72: block 0 ends at 48 and leaves it, block 1 ends at 96 and takes it.
        const uint64_t end = (index + 1) * blockSize;
        events.clear();
        // Events beyond the limit are not lost: next stays on them and the following block takes
        // them up. Negative times count as 0, which also keeps the cast to unsigned defined.
        while (next < workload.events.size() && events.size() < kDssiMaxBlockEvents &&
               static_cast<uint64_t>(std::max(0.0, workload.events[next].seconds) * sampleRate) < end)
        {
            events.push_back(NoteEvent(workload.events[next++]));
            held += events.back().type == SND_SEQ_EVENT_NOTEON ? 1 : -1;
        }
        // The count is capped at the engine's voice limit, as in the engine renderer, to keep the
        // two figures comparable. Two held notes over a block of 0.001 s add 0.002.
        result.voiceSeconds +=
            std::clamp(held, 0, static_cast<int>(EngineRenderer::kMaxVoices)) * blockSeconds;

        // Only the plug-in's call lies between the two readings; gathering events and copying
        // audio stay outside.
        const double before = MonotonicSeconds();
        descriptor->run_synth(instance, blockSize, events.empty() ? nullptr : events.data(), events.size());
        const double spent = MonotonicSeconds() - before;
        result.cpuSeconds += spent;
        result.blockCpuSeconds.push_back(spent);
        // A mono synth plays the same samples on both sides.
        const std::vector<float>& left = audio[outputPorts.front()];
        const std::vector<float>& right =
            audio[outputPorts.size() > 1 ? outputPorts[1] : outputPorts.front()];
        // The buffers are overwritten by the next run call, so each block is copied out now.
        // Outputs after the second are not used.
        result.left.insert(result.left.end(), left.begin(), left.end());
        result.right.insert(result.right.end(), right.begin(), right.end());
    }
    result.notRunningSeconds = clock.NotRunningSeconds();
    return result;
}

} // namespace Brenvik::render
