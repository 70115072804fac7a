#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/processor/MorvProcessor.h"
#include "engine/processor/MorvProcessorInputs.h"
#include "engine/voice/FilterBatch.h"
#include "engine/voice/OscBatch.h"

namespace Brenvik::Processor
{

namespace
{

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kStatusMask = 0xF0;
constexpr uint8_t kChannelMask = 0x0F;
constexpr uint8_t kDataMask = 0x7F;
constexpr uint8_t kHighestNote = 127;
// Blocks between two reports of the selected function's position.
constexpr uint32_t kReportPeriod = 31;
constexpr uint32_t kFunctionParamStride = MorvFunction::kParameterCount;
// Where a function generator shows its position: the next point and the
// position within the segment.
constexpr uint32_t kFunctionNextPointParam = MorvFunction::Generator::kFeedbackNextPoint;
constexpr uint32_t kFunctionSegmentPositionParam = MorvFunction::Generator::kFeedbackPositionInSegment;
static_assert(kFunctionNextPointParam == 18 && kFunctionSegmentPositionParam == 19);
// Modulation destinations the processor reads itself.
constexpr uint32_t kSpreadModulation = 23;
constexpr uint32_t kPortamentoModulation = 31;
// A switch parameter is on from the middle of its range.
constexpr float kSwitchThreshold = 0.5f;
// Spread modes from this one up spread the voices in stereo.
constexpr float kStereoSpreadMode = 1.0f;
// The spread LFO runs at half amplitude; this offset makes it 0 to 1.
constexpr float kSpreadLFOOffset = 0.5f;
// From the modulated spread to the editor's oscillator and filter readouts.
constexpr float kOscSpreadReadoutScale = 6.8493f;
constexpr float kFilterSpreadReadoutScale = 6.4935f;
// The engine's internal level to the host's.
constexpr float kOutputScale = 238.86f;
// A glide time of zero would divide by zero in the slew coefficients.
constexpr float kShortestGlide = 1e-12f;
// The block smoothers write whole groups of this many frames.
constexpr uint32_t kSmootherGroup = 4;

bool IsNoteEvent(uint8_t status)
{
    return status >= kNoteOff && status <= (kNoteOn | kChannelMask);
}

bool IsNoteOn(const EventEntry& event)
{
    return (event.message[0] & kStatusMask) == kNoteOn && event.message[2] > 0;
}

uint32_t WholeSmootherGroups(uint32_t frames)
{
    return frames & ~(kSmootherGroup - 1);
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
void RunClonesOf(Cloner& cloner, Wiring& wiring, const dsp::ProcessContext& block, const Voices& list)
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
        // A clone per voice: the cloner skips indices past its clones.
        static_assert(Cloner::kCloneCount == MorvProcessor::kVoiceCount);
        cloner.ProcessClones(list, context);
    }
    cloner.dirty = false;
    cloner.MarkParametersChanged(false);
}

// The same, with both spread copies of each listed voice deferring their
// sample loops to one batch that renders them together; the batch is empty
// before and after. Audio thread.
template <typename Batch, typename Cloner, typename Wiring>
void RunClonesBatched(Batch& batch, Cloner& cloner, Wiring& wiring, const dsp::ProcessContext& block,
                      std::span<const uint32_t> list)
{
    // Without voices there is nothing to collect.
    if (list.empty())
    {
        RunClonesOf(cloner, wiring, block, list);
        return;
    }
    for (uint32_t v : list)
    {
        cloner.Clone(v).copyA.DeferTo(&batch);
        cloner.Clone(v).copyB.DeferTo(&batch);
    }
    RunClonesOf(cloner, wiring, block, list);
    batch.Render();
    for (uint32_t v : list)
    {
        cloner.Clone(v).copyA.DeferTo(nullptr);
        cloner.Clone(v).copyB.DeferTo(nullptr);
    }
}

// One VCA over a block: in times level into out. Audio thread.
void RunVCA(dsp::VCA& vca, const dsp::ProcessContext& block, float* in, float* level, float* out)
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
}

// The two output VCAs over a block. Voices in the middle feed both sides the
// same samples: the right one then writes what the left one does, and takes
// the left one's block rather than shaping the same samples again. Audio
// thread.
void RunVCAPair(dsp::VCA& left, dsp::VCA& right, const dsp::ProcessContext& block, float* inL, float* inR,
                std::array<float, 2>& levels, float* outL, float* outR)
{
    const uint32_t frames = block.frameCount & ~3u;
    const bool alike = std::memcmp(inL, inR, frames * sizeof(float)) == 0 &&
                       std::memcmp(&levels[0], &levels[1], sizeof(float)) == 0 && right.RespondsAs(left);
    RunVCA(left, block, inL, &levels[0], outL);
    if (!alike)
    {
        RunVCA(right, block, inR, &levels[1], outR);
        return;
    }
    std::memcpy(outR, outL, frames * sizeof(float));
    right.FollowBlockOf(left);
}

// The listed voices whose clones run this block, in running: a voice for
// which rests(v, row) answers true, row being its rows of wiring, took the
// block itself. Audio thread.
template <typename Wiring, typename Rests>
std::span<const uint32_t> VoicesThatRun(std::span<const uint32_t> voices, Wiring& wiring,
                                        const dsp::ProcessContext& block,
                                        std::array<uint32_t, Wiring::kVoices>& running, Rests rests)
{
    dsp::ProcessContext row = block;
    row.midiInput = row.midiOutput = nullptr;
    row.inputCount = Wiring::kInputs;
    row.outputCount = Wiring::kOutputs;
    size_t count = 0;
    for (uint32_t v : voices)
    {
        if (v >= Wiring::kVoices)
            continue;
        row.inputs = wiring.InputRow(v);
        row.outputs = wiring.OutputRow(v);
        if (!rests(v, row))
            running[count++] = v;
    }
    return {running.data(), count};
}

} // namespace

template <typename Cloner, typename Wiring>
void MorvProcessor::RunCloner(Cloner& cloner, Wiring& wiring, const dsp::ProcessContext& block)
{
    RunClonesOf(cloner, wiring, block, enabledVoices);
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
            outputs[c] =
                context.outputs != nullptr && c < context.outputCount && context.outputs[c] != nullptr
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

// Audio thread. Each step reads what the steps before it left in the work
// buffers, so their order is the signal flow.
bool MorvProcessor::RenderChunk(const dsp::ProcessContext& block)
{
    const uint32_t frames = block.frameCount;
    reportCounter = reportCounter >= kReportPeriod - 1 ? 0 : reportCounter + 1;

    dsp::ProcessContext keyed;
    const dsp::ProcessContext* events = &block;
    if (releaseAllKeys)
    {
        releaseAllKeys = false;
        keyed = block;
        keyed.midiInput = ReleaseAllKeys(block.midiInput);
        events = &keyed;
    }
    ApplyChordMemory(events->midiInput);
    RunArpeggiator(*events);
    ++blockCounter;
    PlayArpeggiatorNotes();

    RunFunctionGenerators(block);
    if (reportCounter == 0)
        ReportSelectedFunction();
    if (OwnNormalized(kSustainId) < kSwitchThreshold && !handOverArmed)
        handOverArmed = true;
    RunEnvelopesAndModulations(block);
    if (reportCounter == 0)
        ReportEnvelopeStages();

    std::array<uint32_t, kVoiceCount> rendered{};
    const std::span<const uint32_t> renderedVoices = SelectRenderedVoices(rendered);
    // The second spread copies reach the mix only as the right channel of the
    // stereo spread; otherwise they are not rendered.
    const bool stereoSpread = std::max(Own(kSpreadModeId), 0.0f) >= kStereoSpreadMode;
    const bool copyBHeard = stereoSpread && (lastSpreadAmount != 0.0f || crossfadeActive);
    RenderVoiceModules(block, renderedVoices, copyBHeard);

    const float* spreadMod = Modulations().Matrix().GetDestinationBuffer(kSpreadModulation).second;
    const float spreadModulation = spreadMod != nullptr ? spreadMod[0] : 0.0f;
    if (stereoSpread)
    {
        ClearFrames(mixL, frames);
        ClearFrames(mixR, frames);
        MixStereoSpread(block, copyBHeard, spreadModulation);
    }
    else
    {
        MixPanned(block, spreadModulation);
        ReportSpreadsAtRest();
    }

    EndVoices(frames);
    RunEffectRack(block);
    UpdateGlides();
    return true;
}

// Audio thread. Chord memory hears the releases as the arpeggiator does: the
// intervals of a released key are released too.
EventList* MorvProcessor::ReleaseAllKeys(EventList* input)
{
    const engine::NoteList& keys = Arp().keysDown;
    if (keys.Size() == 0)
        return input;
    EventList* list = input != nullptr ? input : &keyReleases;
    if (input == nullptr)
        keyReleases.count = 0;
    const uint32_t released = std::min<uint32_t>(keys.Size(), EventList::kCapacity);
    // The block's own events follow the releases; those that no longer fit
    // are dropped from the end.
    const uint32_t kept = std::min(list->count, EventList::kCapacity - released);
    std::memmove(list->entries + released, list->entries, kept * sizeof(EventEntry));
    list->count = released + kept;
    for (uint32_t k = 0; k < released; ++k)
    {
        EventEntry& entry = list->entries[k];
        entry = EventEntry{};
        entry.type = EventEntry::kMidiType;
        entry.message[0] = static_cast<uint8_t>(kNoteOff | (keys[k].channel & kChannelMask));
        entry.message[1] = keys[k].note & kDataMask;
    }
    return list;
}

// Audio thread. Chord memory: every played key adds its intervals; the keys
// still held when the chord changed release their old intervals.
void MorvProcessor::ApplyChordMemory(EventList* input)
{
    if (chordActive && input != nullptr)
    {
        const uint32_t played = std::min(input->count, EventList::kCapacity);
        for (uint32_t e = 0; e < played; ++e)
        {
            const EventEntry event = input->entries[e];
            if (!IsNoteEvent(event.message[0]))
                continue;
            const uint8_t note = event.message[1] & kDataMask;
            const uint8_t velocity = event.message[2];
            const uint8_t channel = event.message[0] & kChannelMask;
            if (IsNoteOn(event))
                heldInputNotes.Push(note, velocity, channel);
            else
                heldInputNotes.Erase(note);
            const uint8_t status = static_cast<uint8_t>((IsNoteOn(event) ? kNoteOn : kNoteOff) | channel);
            for (uint8_t interval : chordIntervals)
            {
                if (interval != 0 && note + interval <= kHighestNote)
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
                if (held.note + interval <= kHighestNote)
                    Append(input, static_cast<uint8_t>(kNoteOff | held.channel),
                           static_cast<uint8_t>(held.note + interval), held.velocity);
            }
        }
    }
    chordReleases.Clear();
}

// Audio thread. The arpeggiator turns the played keys into the block's notes.
void MorvProcessor::RunArpeggiator(const dsp::ProcessContext& block)
{
    arpEvents.count = 0;
    dsp::ProcessContext arpContext = block;
    arpContext.inputs = arpInputs.data();
    arpContext.inputCount = static_cast<uint32_t>(arpInputs.size());
    arpContext.outputs = nullptr;
    arpContext.outputCount = 0;
    arpContext.midiInput = block.midiInput;
    arpContext.midiOutput = &arpEvents;
    // An idle arpeggiator that would idle as before changes nothing.
    if (Arp().RestBlock(arpContext))
        return;
    dsp::ProcessSubModule(Arp(), arpContext);
}

// Audio thread.
void MorvProcessor::PlayArpeggiatorNotes()
{
    const uint32_t noteEvents = std::min(arpEvents.count, EventList::kCapacity);
    for (uint32_t e = 0; e < noteEvents; ++e)
    {
        const EventEntry& event = arpEvents.entries[e];
        if (!IsNoteEvent(event.message[0]))
            continue;
        const uint8_t note = event.message[1];
        if (IsNoteOn(event))
        {
            const uint8_t channel = event.message[0] & kChannelMask;
            heldNotes.Push(note, event.message[2], channel);
            NoteOn(note, event.message[2], channel);
        }
        else
        {
            heldNotes.Erase(note);
            NoteOff(note, false, false);
        }
    }
}

// Audio thread. A function shared by all voices runs on voice 0 and takes
// its modulation from the last started voice: voice 0's own destinations
// are cleared once voice 0 has ended, while later notes play on. The global
// function sources read voice 0's first frame.
void MorvProcessor::RunFunctionGenerators(const dsp::ProcessContext& block)
{
    ModulationMatrix& matrix = Modulations().Matrix();
    // Every voice's functions rested the last block and none was reached
    // since (FunctionsRest): this block is counted once for all of them, and
    // the values they left stand.
    if (functionsRest.resting && functionsRest.Alike(block))
    {
        functionsRest.Count(block);
        return;
    }
    const uint32_t current = matrix.currentVoice >= 0 ? static_cast<uint32_t>(matrix.currentVoice) : 0u;
    float** shared = functionWiring.InputRow(0);
    static_assert(FunctionWiring::kInputs == 2 * Functions::kFunctionCount);
    for (uint32_t k = 0; k < Functions::kFunctionCount; ++k)
    {
        const uint32_t voice = OwnNormalized(kFunc1PolyId + k) < kSwitchThreshold ? current : 0u;
        for (const uint32_t i : {k, k + Functions::kFunctionCount})
            shared[i] = matrix.GetVoiceDestinationBuffer(voice, kFunctionInputDestinations[i]).second;
    }
    // A voice whose four functions owe their blocks together rests
    // (Functions::RestBlock) rather than taking a module's round.
    FunctionsCloner& functions = FunctionsModule();
    std::array<uint32_t, kVoiceCount> running{};
    const auto runningVoices = VoicesThatRun(enabledVoices, functionWiring, block, running,
                                             [&functions](uint32_t v, const dsp::ProcessContext& row)
                                             { return functions.Clone(v).RestBlock(row); });
    RunClonesOf(functions, functionWiring, block, runningVoices);
    if (runningVoices.empty() && restFunctionsTogether)
    {
        // All leave first: a voice since left out takes the blocks it
        // rested while still in, and no later ones.
        for (uint32_t v = 0; v < kVoiceCount; ++v)
            functions.Clone(v).LeaveRest();
        functionsRest.Start(block);
        for (uint32_t v : enabledVoices)
            if (v < kVoiceCount)
                functions.Clone(v).JoinRest(functionsRest);
    }
    for (uint32_t k = 0; k < Functions::kFunctionCount; ++k)
    {
        float* global = matrix.GetSourceBuffer(k).second;
        const float* voice0 = matrix.GetVoiceSourceBuffer(0, k).second;
        if (global != nullptr && voice0 != nullptr)
            global[0] = voice0[0];
    }
}

// Audio thread. The position of the selected function, for display: taken
// from the last started voice when that function is per voice.
void MorvProcessor::ReportSelectedFunction()
{
    const uint32_t k =
        std::min(static_cast<uint32_t>(std::max(Own(kSelectedFuncId), 0.0f)), Functions::kFunctionCount - 1);
    const uint32_t clone =
        OwnNormalized(kFunc1PolyId + k) >= kSwitchThreshold ? lastStartedVoice % kVoiceCount : 0u;
    FunctionsCloner& cloner = FunctionsModule();
    Functions& functions = cloner.Clone(clone);
    const uint32_t base = kFunctionParamStride * k;
    // Only the cloner's own records are written: a parameter write would
    // reach every voice, and each would first take the steps its resting
    // functions owe.
    for (const uint32_t position : {kFunctionNextPointParam, kFunctionSegmentPositionParam})
    {
        if (dsp::ModuleParam* shown = cloner.ParameterRecord(position + base))
        {
            shown->normalized = functions.GetParameter(position + base);
            shown->valueState = dsp::NormalizedNewer;
        }
    }
}

// Audio thread. Where the last started voice is on each envelope (its
// stage and the position inside it), for display. Only the cloner's own
// records are written: a parameter write would reach every voice.
void MorvProcessor::ReportEnvelopeStages()
{
    EnvelopesCloner& envelopes = EnvelopesModule();
    Envelopes& voice = envelopes.Clone(lastStartedVoice % kVoiceCount);
    for (const uint32_t first : {0u, LoudnessEnvelope::kParameterCount})
    {
        for (const uint32_t index : {first + dsp::ADSR::kOutState, first + dsp::ADSR::kOutStatePhase})
        {
            dsp::ModuleParam* shown = envelopes.ParameterRecord(index);
            const dsp::ModuleParam* played = voice.ParameterRecord(index);
            if (shown == nullptr || played == nullptr)
                continue;
            shown->value = played->PeekValue();
            shown->valueState = dsp::ValueNewer;
        }
    }
}

// Audio thread. A voice's envelopes rest while they would only hold as
// before (Envelopes::RestBlock), whether the voice sounds or not: the
// outputs they would write hold those values already. The blocks that the
// resting ones go on resting alike are counted once for all of them
// (EnvelopesRest) until anything reaches one of them; a voice awake beside
// them joins them once it rests too.
void MorvProcessor::RunEnvelopesAndModulations(const dsp::ProcessContext& block)
{
    EnvelopesCloner& envelopes = EnvelopesModule();
    // The modulations mark a destination alike in every voice's buffer;
    // the rest started on unmodulated inputs, whose marks hold until the
    // matrix next writes marks.
    dsp::ProcessContext first = block;
    first.inputs = envelopeWiring.InputRow(0);
    first.inputCount = EnvelopeWiring::kInputs;
    const uint32_t markerPasses = Modulations().Matrix().markerPasses;
    const bool modulated = !(envelopesRest.resting && markerPasses == envelopesRestMarkerPasses) &&
                           Envelopes::InputsModulated(first);
    std::array<uint32_t, kVoiceCount> running{};
    if (envelopesRest.resting && !modulated && envelopesRest.Alike(block.frameCount))
    {
        envelopesRest.Count();
        const auto runningVoices =
            VoicesThatRun(std::span<const uint32_t>(envelopesRestAwake.data(), envelopesRestAwakeCount),
                          envelopeWiring, block, running,
                          [&](uint32_t v, const dsp::ProcessContext& row)
                          {
                              Envelopes& voice = envelopes.Clone(v);
                              if (!voice.RestBlock(row, /*inputsModulated=*/false))
                                  return false;
                              voice.JoinRest(envelopesRest);
                              return true;
                          });
        RunClonesOf(envelopes, envelopeWiring, block, runningVoices);
        std::copy(runningVoices.begin(), runningVoices.end(), envelopesRestAwake.begin());
        envelopesRestAwakeCount = runningVoices.size();
    }
    else
    {
        // Asked one by one (tests compare), only the silent voices rest.
        const uint32_t mayRest = restEnvelopesTogether ? ~0u : ~SoundingMask();
        const auto runningVoices = VoicesThatRun(enabledVoices, envelopeWiring, block, running,
                                                 [&](uint32_t v, const dsp::ProcessContext& row) {
                                                     return (mayRest & (1u << v)) != 0 &&
                                                            envelopes.Clone(v).RestBlock(row, modulated);
                                                 });
        RunClonesOf(envelopes, envelopeWiring, block, runningVoices);
        const auto enabled = static_cast<size_t>(std::count_if(enabledVoices.begin(), enabledVoices.end(),
                                                               [](uint32_t v) { return v < kVoiceCount; }));
        if (restEnvelopesTogether && runningVoices.size() < enabled)
        {
            StartEnvelopesRest(block, runningVoices);
            envelopesRestMarkerPasses = markerPasses;
        }
    }
    dsp::ProcessContext context = block;
    context.inputs = context.outputs = nullptr;
    context.inputCount = context.outputCount = 0;
    context.midiInput = context.midiOutput = nullptr;
    dsp::ProcessSubModule(Modulations(), context);
}

// Audio thread. After a block that some enabled voices' envelopes rested:
// all leave first, so that a voice since left out takes the blocks it
// rested while still in and no later ones; then those that rested join.
// awake: the enabled voices that ran.
void MorvProcessor::StartEnvelopesRest(const dsp::ProcessContext& block, std::span<const uint32_t> awake)
{
    EnvelopesCloner& envelopes = EnvelopesModule();
    for (uint32_t v = 0; v < kVoiceCount; ++v)
        envelopes.Clone(v).LeaveRest();
    envelopesRest.Start(block.frameCount);
    uint32_t awakeMask = 0;
    for (uint32_t v : awake)
        awakeMask |= 1u << v;
    std::copy(awake.begin(), awake.end(), envelopesRestAwake.begin());
    envelopesRestAwakeCount = awake.size();
    for (uint32_t v : enabledVoices)
    {
        if (v < kVoiceCount && (awakeMask & (1u << v)) == 0)
            envelopes.Clone(v).JoinRest(envelopesRest);
    }
}

// Audio thread. Oscillators, filters and killers of a silent voice are not
// heard and a fresh start resets them, so only the sounding voices pay for
// them. Function generators and envelopes run for every enabled voice: they
// free-run and feed the modulations.
uint32_t MorvProcessor::SoundingMask() const
{
    uint32_t sounding = 0;
    for (uint32_t v : soundingVoices)
    {
        if (v < kVoiceCount)
            sounding |= 1u << v;
    }
    return sounding;
}

std::span<const uint32_t>
MorvProcessor::SelectRenderedVoices(std::array<uint32_t, kVoiceCount>& rendered) const
{
    // One bit per sounding voice: a look-up per enabled voice, not a search.
    const uint32_t sounding = SoundingMask();
    size_t renderedCount = 0;
    for (uint32_t v : enabledVoices)
    {
        if (v < kVoiceCount && (sounding & (1u << v)) != 0)
            rendered[renderedCount++] = v;
    }
    return {rendered.data(), renderedCount};
}

// Audio thread. The oscillators' and the filters' sample loops run many
// voices at a time.
void MorvProcessor::RenderVoiceModules(const dsp::ProcessContext& block, std::span<const uint32_t> voices,
                                       bool copyBHeard)
{
    for (uint32_t v : voices)
    {
        OscModule().Clone(v).SetCopyBHeard(copyBHeard);
        FilterModule().Clone(v).SetCopyBHeard(copyBHeard);
    }
    RunClonesBatched(oscBatch, OscModule(), oscWiring, block, voices);
    RunClonesBatched(filterBatch, FilterModule(), filterWiring, block, voices);
    RunClonesOf(VoiceKillerModule(), killerWiring, block, voices);
}

// Audio thread. Copy A of every sounding voice on the left, copy B (when
// heard) on the right, each through its VCA; the width ramp then blends the
// two sides toward their middle, and a change of spread mode crossfades from
// the left side alone.
void MorvProcessor::MixStereoSpread(const dsp::ProcessContext& block, bool copyBHeard, float spreadModulation)
{
    const uint32_t frames = block.frameCount;
    ModulationManager& modulations = Modulations();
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
        RunVCAPair(VCALeft(), VCARight(), block, mixL, mixR, modulations.volumeModulation, w1, w2);
        std::memcpy(w0, w1, frames * sizeof(float));
        ApplySpreadWidth(w1, w2, frames);
        if (!crossfadeActive)
        {
            std::memcpy(outL, w1, frames * sizeof(float));
            std::memcpy(outR, w2, frames * sizeof(float));
        }
        ReportSpreadAmounts();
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
        RunVCA(VCALeft(), block, mixL, &modulations.volumeModulation[0], outL);
        std::memcpy(outR, outL, frames * sizeof(float));
        ReportSpreadsAtRest();
    }
    if (crossfadeActive)
        CrossfadeSpread(w0, w1, w2, frames);
    const float before = OwnNormalized(kSpreadWithModulationId);
    const float amount = std::clamp(OwnNormalized(kSpreadGlobalAmountId) + spreadModulation, 0.0f, 1.0f);
    SetParameter(kSpreadWithModulationId, amount);
    if (amount != before)
        spreadChanged = true;
}

// Audio thread. Mid and side of the two sides, the side scaled by the width
// ramp and the mid by its complement. The smoother writes whole groups of
// four; the frames past the last group are left as they are.
void MorvProcessor::ApplySpreadWidth(float* left, float* right, uint32_t frames)
{
    const uint32_t grouped = WholeSmootherGroups(frames);
    if (grouped > 0)
        spreadWidthSmoother.ProcessBlock(widthRamp, grouped);
    for (uint32_t i = 0; i < grouped; ++i)
    {
        const float s = widthRamp[i];
        const float d = (left[i] - right[i]) * s;
        const float c = (left[i] + right[i]) * (1.0f - s);
        left[i] = c + d;
        right[i] = c - d;
    }
}

// Audio thread. From the left side alone (mono) to the two sides.
void MorvProcessor::CrossfadeSpread(const float* mono, const float* left, const float* right, uint32_t frames)
{
    const uint32_t grouped = WholeSmootherGroups(frames);
    if (grouped > 0)
        stereoCrossfade.ProcessBlock(crossfadeRamp, grouped);
    for (uint32_t i = 0; i < grouped; ++i)
    {
        const float x = crossfadeRamp[i];
        outL[i] = mono[i] + (left[i] - mono[i]) * x;
        outR[i] = mono[i] + (right[i] - mono[i]) * x;
    }
    if (stereoCrossfade.current == stereoCrossfade.target)
        crossfadeActive = false;
}

// Audio thread. The spread amounts as the editor shows them.
void MorvProcessor::ReportSpreadAmounts()
{
    ModulationManager& modulations = Modulations();
    const float withModulation = OwnNormalized(kSpreadWithModulationId);
    const float spread = (modulations.spreadLeft + kSpreadLFOOffset) * withModulation;
    const float lfoSpread = modulations.GetParameter(ModulationMatrix::kParameterCount + LFO::kStereoSpread);
    MorvSynthProcessor::SetParameterValue(kOutOscSpreadId,
                                          kOscSpreadReadoutScale * spread * Own(kOscSpreadAmountId));
    MorvSynthProcessor::SetParameterValue(kOutFilterSpreadId,
                                          kFilterSpreadReadoutScale * spread * Own(kFilterSpreadAmountId) *
                                              voiceSpreadFactor[lastStartedVoice % kVoiceCount]);
    MorvSynthProcessor::SetParameterValue(kOutLFOSpreadId, (2.0f * lfoSpread - 1.0f) * withModulation);
    ReportSpreadChanges();
}

// Audio thread. Without the stereo spread nothing is spread apart: the
// displays come back to their centres instead of keeping the last preset's
// spread.
void MorvProcessor::ReportSpreadsAtRest()
{
    for (const uint32_t id : kSpreadReadoutIds)
        MorvSynthProcessor::SetParameterValue(id, 0.0f);
    ReportSpreadChanges();
}

// Audio thread.
void MorvProcessor::ReportSpreadChanges()
{
    // The editor shows the host's copies: each amount that moved goes out
    // at the rate of the other displays.
    if (reportCounter != 0 || presetLoading)
        return;
    for (size_t k = 0; k < kSpreadReadoutIds.size(); ++k)
    {
        const float shown = OwnNormalized(kSpreadReadoutIds[k]);
        if (shown == reportedSpreads[k])
            continue;
        reportedSpreads[k] = shown;
        AddParameterChange(static_cast<int32_t>(kSpreadReadoutIds[k]), shown);
    }
}

// Audio thread. Copy A of each voice, panned by its pan position times the
// smoothed spread amount: the gain g goes right and 2 - g left, so the sum
// stays the same.
void MorvProcessor::MixPanned(const dsp::ProcessContext& block, float spreadModulation)
{
    const uint32_t frames = block.frameCount;
    if (soundingVoices.empty() || !mixInPlace)
    {
        ClearFrames(mixL, frames);
        ClearFrames(mixR, frames);
    }
    for (size_t n = 0; n < soundingVoices.size(); ++n)
    {
        const uint32_t v = soundingVoices[n];
        dsp::SmootherSRL& pan = panSmoothers[v % kPanVoiceCount];
        pan.Next();
        const float g = 1.0f + pan.current * panSpreadSmoother.current;
        const float* amp = ampEnv[v];
        const float* left = filterOut0[v];
        // The first voice writes the mix it would add to silence; adding
        // zero keeps that sum's bits (a negative zero turns positive).
        if (n == 0 && mixInPlace)
        {
            for (uint32_t i = 0; i < frames; ++i)
            {
                const float x = amp[i] * left[i];
                mixL[i] = x * (2.0f - g) + 0.0f;
                mixR[i] = x * g + 0.0f;
            }
            continue;
        }
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float x = amp[i] * left[i];
            mixL[i] += x * (2.0f - g);
            mixR[i] += x * g;
        }
    }
    ModulationManager& modulations = Modulations();
    RunVCAPair(VCALeft(), VCARight(), block, mixL, mixR, modulations.volumeModulation, outL, outR);
    panSpreadSmoother.SetTarget(
        std::clamp(OwnNormalized(kSpreadGlobalAmountId) + spreadModulation, 0.0f, 1.0f));
    panSpreadSmoother.Next();
}

// Audio thread. The effect rack writes the host's outputs, then the master
// volume scales them.
void MorvProcessor::RunEffectRack(const dsp::ProcessContext& block)
{
    if (block.outputs == nullptr || block.outputCount < 2 || block.outputs[0] == nullptr ||
        block.outputs[1] == nullptr)
        return;
    float* left = block.outputs[0];
    float* right = block.outputs[1];
    dsp::ProcessContext context = block;
    context.inputs = fxInputs.data();
    context.inputCount = static_cast<uint32_t>(fxInputs.size());
    context.outputCount = 2;
    context.midiInput = context.midiOutput = nullptr;
    FXContainer& rack = FX();
    // A rack that passes the mix dry would only copy it to the outputs: the
    // volume reads it from the mix instead, in the same pass.
    const float* fromL = left;
    const float* fromR = right;
    dsp::ProcessSubModule(rack, context,
                          [&]
                          {
                              if (!mixInPlace || !rack.PassesDry(block.frameCount) ||
                                  fxInputs[0] == nullptr || fxInputs[1] == nullptr)
                                  return rack.Process(context);
                              fromL = fxInputs[0];
                              fromR = fxInputs[1];
                              return true;
                          });

    if (const float decibels = Own(kMasterVolumeId); !(decibels == volumeDecibels))
    {
        volumeDecibels = decibels;
        volumeGain = GainForDecibels(decibels);
    }
    volumeSmoother.SetTarget(volumeGain);
    // A settled volume gives every sample the same gain.
    if (volumeSmoother.current == volumeSmoother.target)
    {
        const float gain = kOutputScale * static_cast<float>(volumeSmoother.current);
        for (uint32_t i = 0; i < block.frameCount; ++i)
        {
            left[i] = fromL[i] * gain;
            right[i] = fromR[i] * gain;
        }
        return;
    }
    for (uint32_t i = 0; i < block.frameCount; ++i)
    {
        const float gain = kOutputScale * volumeSmoother.Next();
        left[i] = fromL[i] * gain;
        right[i] = fromR[i] * gain;
    }
}

// Audio thread. Portamento, with its modulation: each enabled voice's glide
// moves one step toward its note (retuned when micro-tuning follows the
// glide), and a voice whose pitch moved is retuned.
void MorvProcessor::UpdateGlides()
{
    const float* portamentoMod = Modulations().Matrix().GetDestinationBuffer(kPortamentoModulation).second;
    // The matrix marks a destination that some route drives in the slot
    // just before its buffer.
    const float pm = portamentoMod != nullptr && portamentoMod[-1] == ModulationMatrix::kActiveMarker
                         ? portamentoMod[0]
                         : 0.0f;
    const float control = std::clamp(OwnNormalized(kPortamentoId) + pm, 0.0f, 1.0f);
    if (!(control == glideControl))
    {
        glideControl = control;
        glideTime = std::max(ProcessorParam(kPortamentoId).ToValue(control), kShortestGlide);
    }
    const float t = glideTime;
    const bool quantized = OwnNormalized(kPortamentoQuantizedId) > kSwitchThreshold;
    const bool retune = OwnNormalized(kMTSRetuningModeId) > kSwitchThreshold;
    const bool retuning = !quantized && retune;
    if (glidesSettled && !retuning && settledGlideTime == t)
        return;
    bool settled = !retuning;
    for (uint32_t v : enabledVoices)
    {
        if (v >= kVoiceCount)
            continue;
        dsp::SmootherSRL& glide = glideSmoothers[v];
        // A glide that has arrived, keeps its time and follows no retuning
        // would not move.
        const bool retuned = retuning && voices[v].note != 0;
        if (!retuned && glide.rampTime == t && glide.current == glide.target)
            continue;
        settled = false;
        // The step follows from the time alone while the rate stays.
        if (glide.rampTime != t)
        {
            glide.rampTime = t;
            glide.UpdateCoefficients();
        }
        if (retuned)
        {
            const VoiceSlot& slot = voices[v];
            glide.SetTarget(std::clamp(slot.note + Retuning(slot.note, slot.channel), 0.0f,
                                       static_cast<float>(kHighestNote)));
        }
        const float before = glide.current;
        glide.Next();
        if (glide.current != before)
            UpdateVoicePitch(v);
    }
    glidesSettled = settled;
    settledGlideTime = t;
}

} // namespace Brenvik::Processor
