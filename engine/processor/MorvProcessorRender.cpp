#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/processor/MorvProcessor.h"
#include "engine/voice/FilterBatch.h"
#include "engine/voice/OscBatch.h"

namespace Brenvik::Processor
{

namespace
{

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint32_t kReportPeriod = 31;
constexpr uint32_t kFunctionParamStride = MorvFunction::kParameterCount;
constexpr uint32_t kSpreadModulation = 23;
constexpr uint32_t kPortamentoModulation = 31;
constexpr float kOutputScale = 238.86f;

bool IsNoteEvent(uint8_t status)
{
    return status >= kNoteOff && status <= (kNoteOn | 0x0F);
}

bool IsNoteOn(const EventEntry& event)
{
    return (event.message[0] & 0xF0) == kNoteOn && event.message[2] > 0;
}

bool Append(EventList* list, uint8_t status, uint8_t note, uint8_t velocity)
{
    if (list == nullptr || list->count >= EventList::kCapacity)
        return false;
    EventEntry& entry = list->entries[list->count++];
    entry = EventEntry{};
    entry.type = EventEntry::kMidiType;
    entry.message[0] = status;
    entry.message[1] = note;
    entry.message[2] = velocity;
    return true;
}

void ClearFrames(float* buffer, uint32_t frames)
{
    std::memset(buffer, 0, frames * sizeof(float));
}

// Runs clone v of the cloner for each listed voice, on its rows of the
// wiring tables. Audio thread.
template <typename Cloner, typename Wiring, typename Voices>
void RunClonesOf(Cloner& cloner, Wiring& wiring, const dsp::ProcessContext& block, const Voices& list,
                 uint32_t voiceCount)
{
    dsp::ProcessContext context = block;
    context.inputs = wiring.inputs.data();
    context.inputCount = static_cast<uint32_t>(wiring.inputs.size());
    context.outputs = wiring.outputs.data();
    context.outputCount = static_cast<uint32_t>(wiring.outputs.size());
    context.midiInput = nullptr;
    context.midiOutput = nullptr;
    if (!cloner.PrepareProcess(context) || cloner.inputCount < context.inputCount ||
        cloner.outputCount < context.outputCount)
        return;
    if (cloner.inputCount == context.inputCount && cloner.outputCount == context.outputCount)
    {
        for (uint32_t v : list)
        {
            if (v < voiceCount)
                cloner.ProcessClone(v, context);
        }
    }
    cloner.dirty = false;
    cloner.MarkParametersChanged(false);
}

} // namespace

template <typename Cloner, typename Wiring>
void MorvProcessor::RunCloner(Cloner& cloner, Wiring& wiring, const dsp::ProcessContext& block)
{
    RunClonesOf(cloner, wiring, block, enabledVoices, kVoiceCount);
}

// Audio thread. A block longer than the prepared one is rendered in pieces
// so that no work buffer overruns; the events belong to the first piece.
bool MorvProcessor::RenderBlock(const dsp::ProcessContext& context)
{
    if (bufferLength == 0)
        return true;
    if (context.frameCount <= bufferLength)
        return RenderChunk(context);
    float* outputs[2] = {};
    dsp::ProcessContext chunk = context;
    for (uint32_t done = 0; done < context.frameCount; done += bufferLength)
    {
        chunk.frameCount = std::min(bufferLength, context.frameCount - done);
        for (uint32_t c = 0; c < 2; ++c)
        {
            outputs[c] = context.outputs != nullptr && c < context.outputCount && context.outputs[c] != nullptr
                             ? context.outputs[c] + done
                             : nullptr;
        }
        chunk.outputs = context.outputs != nullptr ? outputs : nullptr;
        chunk.outputCount = std::min<uint32_t>(context.outputCount, 2);
        chunk.midiInput = done == 0 ? context.midiInput : nullptr;
        RenderChunk(chunk);
    }
    return true;
}

// Audio thread.
bool MorvProcessor::RenderChunk(const dsp::ProcessContext& block)
{
    const uint32_t frames = block.frameCount;
    ModulationMatrix& matrix = Modulations().Matrix();
    EventList* input = block.midiInput;

    reportCounter = reportCounter >= kReportPeriod - 1 ? 0 : reportCounter + 1;

    // Chord memory: every played key adds its intervals.
    if (chordActive && input != nullptr)
    {
        const uint32_t played = std::min(input->count, EventList::kCapacity);
        for (uint32_t e = 0; e < played; ++e)
        {
            const EventEntry event = input->entries[e];
            if (!IsNoteEvent(event.message[0]))
                continue;
            const uint8_t note = event.message[1] & 0x7F;
            const uint8_t velocity = event.message[2];
            const uint8_t channel = event.message[0] & 0x0F;
            if (IsNoteOn(event))
                heldInputNotes.Push(note, velocity, channel);
            else
                heldInputNotes.Erase(note);
            const uint8_t status = static_cast<uint8_t>((IsNoteOn(event) ? kNoteOn : kNoteOff) | channel);
            for (uint8_t interval : chordIntervals)
            {
                if (interval != 0 && note + interval <= 127)
                    Append(input, status, static_cast<uint8_t>(note + interval), velocity);
            }
        }
    }
    if (heldInputNotes.count > 0 && chordReleases.count > 0)
    {
        for (uint64_t h = 0; h < heldInputNotes.count; ++h)
        {
            const HeldNote& held = heldInputNotes.entries[h];
            for (uint8_t interval : chordReleases)
            {
                if (held.note + interval <= 127)
                    Append(input, static_cast<uint8_t>(kNoteOff | held.channel),
                           static_cast<uint8_t>(held.note + interval), held.velocity);
            }
        }
    }
    chordReleases.Clear();

    // The arpeggiator turns the played keys into the block's notes.
    arpEvents.count = 0;
    dsp::ProcessContext arpContext = block;
    arpContext.inputs = arpInputs.data();
    arpContext.inputCount = static_cast<uint32_t>(arpInputs.size());
    arpContext.outputs = nullptr;
    arpContext.outputCount = 0;
    arpContext.midiInput = input;
    arpContext.midiOutput = &arpEvents;
    dsp::ProcessSubModule(Arp(), arpContext);

    ++blockCounter;

    const uint32_t noteEvents = std::min(arpEvents.count, EventList::kCapacity);
    for (uint32_t e = 0; e < noteEvents; ++e)
    {
        const EventEntry& event = arpEvents.entries[e];
        if (!IsNoteEvent(event.message[0]))
            continue;
        const uint8_t note = event.message[1];
        if (IsNoteOn(event))
        {
            const uint8_t channel = event.message[0] & 0x0F;
            heldNotes.Push(note, event.message[2], channel);
            NoteOn(note, event.message[2], channel);
        }
        else
        {
            heldNotes.Erase(note);
            NoteOff(note, false, false);
        }
    }

    RunCloner(FunctionsModule(), functionWiring, block);
    for (uint32_t k = 0; k < 4; ++k)
    {
        float* global = matrix.GetSourceBuffer(k).second;
        const float* voice0 = matrix.GetVoiceSourceBuffer(0, k).second;
        if (global != nullptr && voice0 != nullptr)
            global[0] = voice0[0];
    }

    if (reportCounter == 0)
    {
        // Position of the selected function, for display.
        const uint32_t k = std::min(static_cast<uint32_t>(std::max(Own(kSelectedFuncId), 0.0f)), 3u);
        const uint32_t clone = OwnNormalized(kFunc1PolyId + k) >= 0.5f ? lastStartedVoice % kVoiceCount : 0u;
        Functions& functions = FunctionsModule().Clone(clone);
        const uint32_t base = kFunctionParamStride * k;
        SetParameter(TreeIds::kFunctions + 18 + base, functions.GetParameter(18 + base));
        SetParameter(TreeIds::kFunctions + 19 + base, functions.GetParameter(19 + base));
    }

    if (OwnNormalized(kSustainId) < 0.5f && !handOverArmed)
        handOverArmed = true;

    RunCloner(EnvelopesModule(), envelopeWiring, block);
    {
        dsp::ProcessContext context = block;
        context.inputs = context.outputs = nullptr;
        context.inputCount = context.outputCount = 0;
        context.midiInput = context.midiOutput = nullptr;
        dsp::ProcessSubModule(Modulations(), context);
    }
    // Oscillators, filters and killers of a silent voice are not heard and
    // a fresh start resets them, so only the sounding voices pay for them.
    // Function generators and envelopes run for every enabled voice: they
    // free-run and feed the modulations.
    std::array<uint32_t, kVoiceCount> rendered{};
    size_t renderedCount = 0;
    for (uint32_t v : enabledVoices)
    {
        if (v < kVoiceCount && IsSounding(v))
            rendered[renderedCount++] = v;
    }
    const std::span<const uint32_t> renderedVoices(rendered.data(), renderedCount);
    // The second spread copies reach the mix only as the right channel of the
    // stereo spread; otherwise they are not rendered.
    const bool stereoSpread = std::max(Own(kSpreadModeId), 0.0f) >= 1.0f;
    const bool copyBHeard = stereoSpread && (lastSpreadAmount != 0.0f || crossfadeActive);
    for (uint32_t v : renderedVoices)
    {
        OscModule().Clone(v).SetCopyBHeard(copyBHeard);
        FilterModule().Clone(v).SetCopyBHeard(copyBHeard);
    }
    {
        // The free-running oscillators' sample loops run many at a time.
        OscBatch oscillators;
        Osc& oscCloner = OscModule();
        for (uint32_t v : renderedVoices)
        {
            oscCloner.Clone(v).copyA.DeferTo(&oscillators);
            oscCloner.Clone(v).copyB.DeferTo(&oscillators);
        }
        RunClonesOf(oscCloner, oscWiring, block, renderedVoices, kVoiceCount);
        oscillators.Render();
        for (uint32_t v : renderedVoices)
        {
            oscCloner.Clone(v).copyA.DeferTo(nullptr);
            oscCloner.Clone(v).copyB.DeferTo(nullptr);
        }
    }
    {
        // The filters' sample loops run many at a time.
        FilterBatch filters;
        FilterCloner& filterCloner = FilterModule();
        for (uint32_t v : renderedVoices)
        {
            filterCloner.Clone(v).copyA.DeferTo(&filters);
            filterCloner.Clone(v).copyB.DeferTo(&filters);
        }
        RunClonesOf(filterCloner, filterWiring, block, renderedVoices, kVoiceCount);
        filters.Render();
        for (uint32_t v : renderedVoices)
        {
            filterCloner.Clone(v).copyA.DeferTo(nullptr);
            filterCloner.Clone(v).copyB.DeferTo(nullptr);
        }
    }
    RunClonesOf(VoiceKillerModule(), killerWiring, block, renderedVoices, kVoiceCount);

    ClearFrames(mixL, frames);
    ClearFrames(mixR, frames);
    const float* spreadMod = matrix.GetDestinationBuffer(kSpreadModulation).second;
    const float m = spreadMod != nullptr ? spreadMod[0] : 0.0f;

    auto runVCA = [&block](dsp::VCA& vca, float* in, float* level, float* out)
    {
        float* inputs[2] = {in, level};
        float* outputs[1] = {out};
        dsp::ProcessContext context = block;
        context.inputs = inputs;
        context.inputCount = 2;
        context.outputs = outputs;
        context.outputCount = 1;
        context.midiInput = context.midiOutput = nullptr;
        dsp::ProcessSubModule(vca, context);
    };
    ModulationManager& modulations = Modulations();

    if (stereoSpread)
    {
        float* w0 = spreadWork[0];
        float* w1 = spreadWork[1];
        float* w2 = spreadWork[2];
        if (copyBHeard)
        {
            for (uint32_t v : soundingVoices)
            {
                const float* amp = ampEnv[v];
                const float* left = filterOut0[v];
                const float* right = filterOut1[v];
                for (uint32_t i = 0; i < frames; ++i)
                {
                    mixL[i] += amp[i] * left[i];
                    mixR[i] += amp[i] * right[i];
                }
            }
            runVCA(VCALeft(), mixL, &modulations.volumeModulation[0], w1);
            runVCA(VCARight(), mixR, &modulations.volumeModulation[1], w2);
            std::memcpy(w0, w1, frames * sizeof(float));
            const uint32_t grouped = frames & ~3u;
            if (grouped > 0)
                spreadWidthSmoother.ProcessBlock(widthRamp, grouped);
            for (uint32_t i = 0; i < grouped; ++i)
            {
                const float s = widthRamp[i];
                const float d = (w1[i] - w2[i]) * s;
                const float c = (w1[i] + w2[i]) * (1.0f - s);
                w1[i] = c + d;
                w2[i] = c - d;
            }
            if (!crossfadeActive)
            {
                std::memcpy(outL, w1, frames * sizeof(float));
                std::memcpy(outR, w2, frames * sizeof(float));
            }
            const float e = OwnNormalized(kSpreadWithModulationId);
            const float c = (modulations.spreadLeft + 0.5f) * e;
            const float p =
                modulations.GetParameter(ModulationMatrix::kParameterCount + LFO::kStereoSpread);
            MorvSynthProcessor::SetParameterValue(kOutOscSpreadId, 6.8493f * c * Own(kOscSpreadAmountId));
            MorvSynthProcessor::SetParameterValue(
                kOutFilterSpreadId,
                6.4935f * c * Own(kFilterSpreadAmountId) * voiceSpreadFactor[lastStartedVoice % kVoiceCount]);
            MorvSynthProcessor::SetParameterValue(kOutLFOSpreadId, (2.0f * p - 1.0f) * e);
        }
        else
        {
            for (uint32_t v : soundingVoices)
            {
                const float* amp = ampEnv[v];
                const float* left = filterOut0[v];
                for (uint32_t i = 0; i < frames; ++i)
                    mixL[i] += amp[i] * left[i];
            }
            runVCA(VCALeft(), mixL, &modulations.volumeModulation[0], outL);
            std::memcpy(outR, outL, frames * sizeof(float));
        }
        if (crossfadeActive)
        {
            const uint32_t grouped = frames & ~3u;
            if (grouped > 0)
                stereoCrossfade.ProcessBlock(crossfadeRamp, grouped);
            for (uint32_t i = 0; i < grouped; ++i)
            {
                const float x = crossfadeRamp[i];
                outL[i] = w0[i] + (w1[i] - w0[i]) * x;
                outR[i] = w0[i] + (w2[i] - w0[i]) * x;
            }
            if (stereoCrossfade.current == stereoCrossfade.target)
                crossfadeActive = false;
        }
        const float before = OwnNormalized(kSpreadWithModulationId);
        const float q = std::clamp(OwnNormalized(kSpreadGlobalAmountId) + m, 0.0f, 1.0f);
        SetParameter(kSpreadWithModulationId, q);
        if (q != before)
            spreadChanged = true;
    }
    else
    {
        for (uint32_t v : soundingVoices)
        {
            dsp::SmootherSRL& pan = panSmoothers[v % kPanVoiceCount];
            pan.Next();
            const float g = 1.0f + pan.current * panSpreadSmoother.current;
            const float* amp = ampEnv[v];
            const float* left = filterOut0[v];
            for (uint32_t i = 0; i < frames; ++i)
            {
                const float x = amp[i] * left[i];
                mixL[i] += x * (2.0f - g);
                mixR[i] += x * g;
            }
        }
        runVCA(VCALeft(), mixL, &modulations.volumeModulation[0], outL);
        runVCA(VCARight(), mixR, &modulations.volumeModulation[1], outR);
        panSpreadSmoother.SetTarget(std::clamp(OwnNormalized(kSpreadGlobalAmountId) + m, 0.0f, 1.0f));
        panSpreadSmoother.Next();
    }

    EndVoices(frames);

    // The effect rack writes the host's outputs.
    if (block.outputs != nullptr && block.outputCount >= 2 && block.outputs[0] != nullptr &&
        block.outputs[1] != nullptr)
    {
        float* left = block.outputs[0];
        float* right = block.outputs[1];
        dsp::ProcessContext context = block;
        context.inputs = fxInputs.data();
        context.inputCount = static_cast<uint32_t>(fxInputs.size());
        context.outputCount = 2;
        context.midiInput = context.midiOutput = nullptr;
        dsp::ProcessSubModule(FX(), context);

        volumeSmoother.SetTarget(GainForDecibels(Own(kMasterVolumeId)));
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float gain = kOutputScale * volumeSmoother.Next();
            left[i] *= gain;
            right[i] *= gain;
        }
    }

    // Portamento, with its modulation.
    const float* portamentoMod = matrix.GetDestinationBuffer(kPortamentoModulation).second;
    const float pm = portamentoMod != nullptr && portamentoMod[-1] == ModulationMatrix::kActiveMarker
                         ? portamentoMod[0]
                         : 0.0f;
    const float t = std::max(
        ProcessorParam(kPortamentoId).ToValue(std::clamp(OwnNormalized(kPortamentoId) + pm, 0.0f, 1.0f)), 1e-12f);
    const bool quantized = OwnNormalized(kPortamentoQuantizedId) > 0.5f;
    const bool retune = OwnNormalized(kMTSRetuningModeId) > 0.5f;
    for (uint32_t v : enabledVoices)
    {
        if (v >= kVoiceCount)
            continue;
        dsp::SmootherSRL& glide = glideSmoothers[v];
        glide.rampTime = t;
        glide.UpdateCoefficients();
        if (!quantized && retune && voices[v].note != 0)
        {
            const VoiceSlot& slot = voices[v];
            glide.SetTarget(std::clamp(slot.note + Retuning(slot.note, slot.channel), 0.0f, 127.0f));
        }
        const float before = glide.current;
        glide.Next();
        if (glide.current != before)
            UpdateVoicePitch(v);
    }
    return true;
}

} // namespace Brenvik::Processor
