/*
 * Declares the arpeggiator's parameters and keeps its note memory, turning incoming key events
 * into held notes and outgoing note events. PrepareProcess takes in parameter changes, then
 * Process settles pending flags, reads the incoming events and ends in either the idle or the step
 * path. Resets, mode changes and a new chord over latched notes have no event list to work with or
 * come too early to act, so they set flags that Process carries out in a fixed order. keysDown
 * holds the keys physically down, heldNotes what is played from, and expandedNotes its octave
 * copies; the press order links the first two.
 */
#include "engine/modulation/arpeggiator/ArpSeq.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <utility>

#include "engine/framework/SeedClock.h"
#include "engine/framework/SharedConstantTables.h"

namespace Brenvik::engine
{

using dsp::IGenerator;
using dsp::ModuleParam;
using Processor::EventEntry;
using Processor::EventList;

using Arp = ArpSeq<1u>;

// These pin the index constants to the order in which OwnParams pushes its records. The clock's 14
// parameters come first: AllowDuplicatedNotes is pushed fifth, at offset 4, and so has index 18.
// Inserting or moving a record without changing the constants would make reads hit the wrong
// parameter.
static_assert(Arp::kParameterCount == 100);
static_assert(Arp::kAllowDuplicatedNotes == 18 && Arp::kHold == 21 && Arp::kUserScale == 24);
static_assert(Arp::kVelocityAmount == 37 && Arp::kRealignFeedback == 40 && Arp::kSeqLength1 == 41);
static_assert(Arp::kRandomize == 47 && Arp::kRandomizeMode == 50 && Arp::kRandom1Amount == 51);
static_assert(Arp::kClockDivider1 == 57 && Arp::kCurrentStep1 == 63 && Arp::kGenerate1 == 69);
static_assert(Arp::kPitch1 == 75 && Arp::kSlideDev1 == 86 && Arp::kOctaveRepeat == 87);
static_assert(Arp::kOnOff1 == 90 && Arp::kPitchGen1 == 95 && Arp::kRepeatCycles == 99);

namespace
{

// The low four bits are left free for the channel, which is combined in when an event is sent.
constexpr uint8_t kNoteOnStatus = 0x90;
constexpr uint8_t kNoteOffStatus = 0x80;
// Octave repeats beyond this would only wrap the 8-bit note numbers.
constexpr int32_t kMaxOctaveRepeats = 10;

ModuleParam Stepped(std::string name, uint32_t steps, float first = 0.0f)
{
    return ModuleParam(std::move(name), steps, first, 1.0f);
}

ModuleParam Linear(std::string name, float min, float max)
{
    return ModuleParam(std::move(name), 1, false, min, max, 1.0f, 0.0f);
}

// Starting values that differ from the declaration's first value.
ModuleParam WithNormalized(ModuleParam record, float normalizedValue)
{
    record.normalized = normalizedValue;
    record.valueState = dsp::NormalizedNewer;
    return record;
}

// A record holds a real and a normalized value, and valueState tells which is current. Setting the
// value without the state would leave the other one in force.
ModuleParam WithValue(ModuleParam record, float realValue)
{
    record.value = realValue;
    record.valueState = dsp::ValueNewer;
    return record;
}

// Numbered("Random", 1, "_Amount") gives "Random1_Amount".
std::string Numbered(const char* stem, uint32_t number, const char* suffix = "")
{
    return stem + std::to_string(number) + suffix;
}

} // namespace

// The position in this list is the parameter's index less the clock's 14, so the order of the
// pushes is part of the interface.
std::vector<ModuleParam> Arp::OwnParams()
{
    std::vector<ModuleParam> params;
    params.reserve(kOwnParameterCount);
    params.push_back(Stepped("ArpSeqMode", 3));
    params.push_back(Stepped("ArpMode", 7));
    params.push_back(Stepped("PlayMode", 3));
    params.push_back(Stepped("PlaybackMode", 4));
    // Starts on, so pressing a key twice adds two held entries until this is turned off.
    params.push_back(WithNormalized(Stepped("AllowDuplicatedNotes", 2), 1.0f));
    params.push_back(ModuleParam("GateClockOut"));
    params.push_back(ModuleParam("GateStartOut"));
    params.push_back(Stepped("Hold", 2));
    params.push_back(Stepped("PitchScale", 27));
    params.push_back(ModuleParam("PitchScaleTranspose"));
    params.push_back(Stepped("UserScale", 4096));
    for (uint32_t k = 1; k <= 12; ++k)
        params.push_back(Stepped(Numbered("UserScaleWeight", k), 6, 1.0f));
    params.push_back(WithNormalized(ModuleParam("VelocityAmount"), 1.0f));
    params.push_back(Stepped("PolyRhythm", 2));
    // The step count is taken from the value table, so the parameter grows with it.
    params.push_back(Stepped("Realign", static_cast<uint32_t>(dsp::ArpRealignValues.size())));
    params.push_back(ModuleParam("RealignFeedback"));
    for (uint32_t k = 1; k <= kLaneCount; ++k)
        params.push_back(WithNormalized(Stepped(Numbered("SeqLength", k), 1, 1.0f), 1.0f));
    params.push_back(Stepped("Randomize", 2));
    params.push_back(Stepped("Apply", 2));
    params.push_back(Stepped("RandomizeRate", static_cast<uint32_t>(dsp::ArpRandomizeRateValues.size())));
    params.push_back(WithValue(Stepped("RandomizeMode", 2), 0.0f));
    for (uint32_t k = 1; k <= kLaneCount; ++k)
        params.push_back(ModuleParam(Numbered("Random", k, "_Amount")));
    for (uint32_t k = 1; k <= kLaneCount; ++k)
        params.push_back(WithNormalized(Stepped(Numbered("ClockDivider", k), 16, 1.0f), 0.0f));
    for (uint32_t k = 1; k <= kLaneCount; ++k)
        params.push_back(Stepped(Numbered("CurrentStep", k), 1));
    for (uint32_t k = 1; k <= kLaneCount; ++k)
        params.push_back(ModuleParam(Numbered("Generate", k)));
    params.push_back(Stepped("Pitch1", 12));
    params.push_back(Linear("PitchDev1", -1.0f, 1.0f));
    params.push_back(WithValue(Linear("Octave1", -1.0f, 1.0f), 0.0f));
    params.push_back(Linear("OctaveDev1", -1.0f, 1.0f));
    params.push_back(Stepped("Velocity1", 127, 1.0f));
    params.push_back(Linear("VelocityDev1", -1.0f, 1.0f));
    params.push_back(WithNormalized(ModuleParam("TrigProba1"), 1.0f));
    params.push_back(Linear("TrigProbaDev1", -1.0f, 1.0f));
    params.push_back(ModuleParam("GateLength1", 4, false, 0.05f, 4.0f, 2.2998f, 0.0f));
    params.push_back(Linear("GateLengthDev1", -1.0f, 1.0f));
    params.push_back(ModuleParam("Slide1"));
    params.push_back(Linear("SlideDev1", -1.0f, 1.0f));
    params.push_back(WithNormalized(Stepped("OctaveRepeat", 4, 1.0f), 0.0f));
    params.push_back(ModuleParam("ColumnLocked1"));
    params.push_back(WithValue(ModuleParam("Chord1"), 0.0f));
    params.push_back(WithValue(ModuleParam("OnOff1"), 1.0f));
    params.push_back(Stepped("CurrentStepIsOn", 2));
    params.push_back(ModuleParam("StepOnOffRandom"));
    params.push_back(ModuleParam("ScaleLock"));
    params.push_back(Linear("Spread", 0.0f, 0.6f));
    params.push_back(Stepped("PitchGen1", 12));
    params.push_back(ModuleParam("ClearPitch"));
    params.push_back(ModuleParam("ClearRandomize"));
    params.push_back(Stepped("SequenceLoading", 2));
    params.push_back(Stepped("RepeatCycles", 7));
    return params;
}

Arp::ArpSeq(std::string moduleName, INoteHelper* helper)
    : dsp::ModuleContainer<ArpSeqPhaseHelper>(std::move(moduleName), 2, 0, OwnParams(), std::string()),
      noteHelper(helper)
{
    // The clock is child 0 and is already constructed by the base, so it can be configured here.
    // It loops and takes its rate from the input at kRateInput, once per block.
    Clock& clock = Child<0>();
    clock.SetParameterValue(IGenerator::kMode, static_cast<float>(IGenerator::kLoop));
    clock.SetParameterValue(IGenerator::kSppHardFollow, 1.0f);
    clock.rateInputMode = IGenerator::kRateInputPerBlock;
    clock.rateInputIndex = kRateInput;
    clock.SetSyncRates(std::vector<float>(dsp::ArpDefaultSyncRates.begin(), dsp::ArpDefaultSyncRates.end()),
                       {});

    // Mode 5 of a full list plays every note up and down again.
    arpOrder.reserve(2 * NoteList::kCapacity);
    SetRandomSeed(dsp::ReadSeedClock(dsp::SeedClock::Microseconds));
    // The first parameter pass reads everything.
    dsp::MarkFlags(paramChanged, anyParamChanged, true);
}

// Narrows or replaces declarations made by the constructor, so it has to run after it. Redeclare
// swaps the whole record and with it the stored value.
void Arp::ApplyProductSettings()
{
    Clock& clock = Child<0>();
    clock.RedeclareParameter(IGenerator::kRateUnSynced,
                             ModuleParam("RateUnSynced", 2, false, 0.1f, 50.0f, 5.0f, 0.0f));
    clock.SetSyncRates(std::vector<float>(dsp::ArpSyncRates.begin(), dsp::ArpSyncRates.end()), {});

    // The sequencer mode is not offered.
    Redeclare(kArpSeqMode, Stepped("ArpSeqMode", 2));
    for (uint32_t k = 0; k < kLaneCount; ++k)
    {
        Write(kCurrentStep1 + k, 0.0f);
        Write(kSeqLength1 + k, 1.0f);
    }
    Write(kTrigProba1, 1.0f);
    Redeclare(kGateLength1, Linear("GateLength1", 0.06f, 1.0f));
    // Set after the redeclaration, which would otherwise overwrite it with the new record's
    // starting value.
    SetParameter(kGateLength1, 0.9f);
    Write(kVelocity1, 99.0f);
    Write(kOctave1, 0.0f);
    Redeclare(kOctaveRepeat, Stepped("OctaveRepeat", 6, 1.0f));
}

// Zero is swapped for a fixed nonzero constant, so the state is nonzero after this call whatever
// the clock returned.
void Arp::SetRandomSeed(uint32_t seed)
{
    randomState = seed != 0 ? seed : 0x9E3779B9u;
}

// Changes the stored value without marking it changed, unlike Redeclare, so this write alone does
// not trigger the next parameter pass.
void Arp::StoreNormalized(uint32_t index, float normalizedValue)
{
    ModuleParam& record = Own(index);
    record.normalized = normalizedValue;
    record.valueState = dsp::NormalizedNewer;
}

void Arp::Redeclare(uint32_t index, ModuleParam record)
{
    ModuleParam& target = Own(index);
    // The existing name wins over the one in the new record, so a parameter cannot be renamed this
    // way.
    record.name = target.name;
    target = std::move(record);
    MarkOwnChanged(index);
}

// paramChanged covers the module's own parameters alone, so the index must be at least the clock's
// count: kHold is 21 and lands in slot 21 - 14 = 7. The summary flag must be set too, since
// RestBlock looks at nothing else to notice a change.
void Arp::MarkOwnChanged(uint32_t index)
{
    paramChanged[index - kClockParameterCount] = 1;
    anyParamChanged = true;
}

// Converting NaN or an out-of-range float to an integer is undefined in C++, so both are dealt
// with before the cast. Fractions are cut towards zero: -2.7 gives -2, and 50 with a limit of 10
// gives 10.
int32_t Arp::TruncInt(float value, int32_t limit)
{
    if (std::isnan(value))
        return 0;
    const float bound = static_cast<float>(limit);
    return static_cast<int32_t>(std::clamp(std::trunc(value), -bound, bound));
}

uint32_t Arp::Count(float value)
{
    return static_cast<uint32_t>(std::max(TruncInt(value, 1 << 20), 1));
}

void Arp::OnSampleRateChanged(float /*sampleRate*/, uint32_t /*blockSize*/)
{
}

void Arp::OnReset(bool hard)
{
    idleBefore = false;
    Restart();
    pressCounter = 0;
    if (hard)
    {
        // There is no event list here, so the note-offs wait for the next Process, which also
        // empties the lists. With all three lists empty there is nothing to flush.
        fullFlush = !heldNotes.Empty() || !soundingNotes.Empty() || !keysDown.Empty();
        return;
    }
    // A soft reset (a preset's load, a new voice count or unison) silenced
    // the voices, not the keyboard: the arpeggio goes on from the keys that
    // are down, and played keys sound again on the new voices.
    flushSounding = !soundingNotes.Empty();
    // Only in mode 0 are held notes sent straight on; in the other modes the steps play them.
    resendHeld = mode == 0 && !heldNotes.Empty();
}

bool Arp::PrepareProcess(const dsp::ProcessContext& context)
{
    ApplyRandomizationChanges(context);
    ApplyTimingChanges();
    // Acts on the change back to 0.5 or below, that is when loading ends, and only while nothing
    // is dirty.
    if (Changed(kSequenceLoading) && !dirty && Normalized(kSequenceLoading) <= 0.5f)
        OnSequenceLoaded();
    return true;
}

bool Arp::Process(const dsp::ProcessContext& context)
{
    EventList* outgoing = context.midiOutput;

    // These note-offs go out before the incoming events are read, so a key pressed in this block
    // is not cut off by them.
    if (notesOffOnEnable || fullFlush)
    {
        for (uint32_t i = 0; i < heldNotes.Size(); ++i)
            EmitNoteOff(outgoing, heldNotes[i].channel, heldNotes[i].note);
        // A full flush forgets the keys as well. After a mode change the held notes stay, because
        // the arpeggio plays from them.
        if (fullFlush)
        {
            heldNotes.Clear();
            keysDown.Clear();
            expandedNotes.Clear();
        }
        notesOffOnEnable = false;
    }

    if (resendHeld && !fullFlush)
    {
        for (uint32_t i = 0; i < heldNotes.Size(); ++i)
            EmitNoteOn(outgoing, heldNotes[i]);
    }
    resendHeld = false;

    // Comes before the refresh and the resend below, as a note-on here can set refreshHeld and add
    // to the notes to be resent.
    HandleIncomingEvents(context);

    if (flushSounding || fullFlush)
    {
        EndAllSoundingNotes(outgoing);
        flushSounding = false;
    }
    if (refreshHeld)
        RefreshHeldNotes(outgoing);
    // Follows the refresh, so latched notes that were just dropped are not sent again.
    if (resendOnDisable && !fullFlush)
    {
        for (uint32_t i = 0; i < heldNotes.Size(); ++i)
            EmitNoteOn(outgoing, heldNotes[i]);
    }
    resendOnDisable = false;
    // Cleared this late because the note handling and the resend above both test it.
    fullFlush = false;

    // Judged after the events, so a key pressed in this block starts the steps at once. Notes
    // still sounding keep the steps running even in mode 0.
    const bool running = !soundingNotes.Empty() || (mode != 0 && !heldNotes.Empty() && !stopped);
    idleBefore = !running;
    if (!running)
    {
        ProcessIdle(context);
        return true;
    }
    ProcessSteps(context, outgoing);
    return true;
}

// ---- Note memory ----

bool Arp::Emit(EventList* outgoing, uint8_t status, uint8_t data1, uint8_t data2)
{
    // A missing or full list drops the event and returns false, which RefreshHeldNotes uses to
    // stop early.
    if (outgoing == nullptr || outgoing->count >= EventList::kCapacity)
        return false;
    EventEntry& entry = outgoing->entries[outgoing->count++];
    // Slots are reused from block to block, so old contents are wiped before the fields are
    // filled.
    entry = EventEntry{};
    entry.type = EventEntry::kMidiType;
    entry.sampleOffset = 0;
    entry.message[0] = status;
    entry.message[1] = data1 & 0x7F;
    entry.message[2] = data2 & 0x7F;
    return true;
}

bool Arp::EmitNoteOn(EventList* outgoing, const NoteEntry& entry)
{
    return Emit(outgoing, static_cast<uint8_t>(kNoteOnStatus | (entry.channel & 0x0F)), entry.note,
                entry.velocity);
}

bool Arp::EmitNoteOff(EventList* outgoing, uint8_t channel, uint8_t note)
{
    return Emit(outgoing, static_cast<uint8_t>(kNoteOffStatus | (channel & 0x0F)), note, 0);
}

void Arp::HandleIncomingEvents(const dsp::ProcessContext& context)
{
    const EventList* incoming = context.midiInput;
    if (incoming == nullptr)
        return;
    // Bounds the loop by the array size even if the count is larger.
    const uint32_t count = std::min(incoming->count, EventList::kCapacity);
    for (uint32_t i = 0; i < count; ++i)
    {
        const EventEntry& event = incoming->entries[i];
        const uint8_t status = event.message[0];
        // Lets through 0x80 to 0x9F, note-off and note-on on all 16 channels.
        if (status < kNoteOffStatus || status > (kNoteOnStatus | 0x0F))
            continue;
        // Data bytes are 7-bit; a stray top bit must not index the note tables.
        const uint8_t note = event.message[1] & 0x7F;
        const uint8_t velocity = event.message[2] & 0x7F;
        // By MIDI convention a note-on with velocity 0 is a note-off.
        if (status >= kNoteOnStatus && velocity > 0)
            OnNoteOn(note, event, context.midiOutput);
        else
            OnNoteOff(note, event, context.midiOutput);
    }
}

// Tells whether a block would have nothing to do. It requires a previous idle block and none of
// the pending flags, so a new flag that Process acts on must be added here, or its work would wait
// until something else wakes the module.
bool Arp::RestBlock(const dsp::ProcessContext& context) const
{
    const bool noEvents = context.midiInput == nullptr || context.midiInput->count == 0;
    // The same condition as in Process; the two have to stay alike.
    const bool running = !soundingNotes.Empty() || (mode != 0 && !heldNotes.Empty() && !stopped);
    // The clock's own records are not looked at: an idle block does not run
    // the clock, whose flags wait for its next block either way.
    return idleBefore && noEvents && !running && !dirty && !anyParamChanged &&
           (context.playing != 0) == idlePlaying && !transposeInputWasActive &&
           context.ActiveInput(kTransposeInput) == nullptr && !notesOffOnEnable && !fullFlush &&
           !flushSounding && !refreshHeld && !resendOnDisable && !loading && !legacyPitch && !ownPitchWrite &&
           !scaleWeightChanged;
}

void Arp::OnNoteOn(uint8_t note, const EventEntry& event, EventList* outgoing)
{
    idleBefore = false;
    note &= 0x7F;
    const uint8_t velocity = event.message[2] & 0x7F;
    const uint8_t channel = event.message[0] & 0x0F;

    // No key down means that this press begins a new chord. The counter restarts only when nothing
    // is held either, otherwise a latched note could share its order with a new one.
    if (keysDown.Empty())
    {
        if (heldNotes.Empty())
        {
            pressCounter = 0;
            stopped = false;
        }
        // A new chord replaces the latched one.
        if (hold && mode != 0)
        {
            // The old chord is removed after the event loop, not here, so RefreshHeldNotes can
            // compare it with all keys pressed in the block.
            refreshHeld = true;
            stopped = false;
        }
    }

    if (mode != 0)
    {
        if (heldNotes.Empty())
            Restart();
        else if (mode == 2 && playMode != 1)
            realignNow = true;
    }
    else if (resendOnDisable && !fullFlush)
    {
        // Sent with the other held notes at the end of the note pass.
        if (heldNotes.Empty())
            Restart();
    }
    else
    {
        // In mode 0 the key passes straight through.
        EmitNoteOn(outgoing, NoteEntry{note, velocity, channel, 0, 0.0f});
    }

    // Counted up before use, so the first press gets 1 and 0 stays free to mean that no key was
    // found.
    ++pressCounter;
    const NoteEntry entry{note, velocity, channel, static_cast<int32_t>(pressCounter), 0.0f};
    const uint32_t same =
        Value(kAllowDuplicatedNotes) > 0.5f ? NoteList::kNotFound : heldNotes.Find(note, channel);
    if (same != NoteList::kNotFound)
    {
        // The entry takes over the newer press. If a key is pressed as 1 and again as 2, the first
        // release finds 1 in keysDown and removes no held note; the second finds 2 and removes it.
        heldNotes[same].velocity = velocity;
        heldNotes[same].order = entry.order;
    }
    else
    {
        heldNotes.Append(entry);
    }
    keysDown.Append(entry);
    RebuildExpandedNotes();
}

void Arp::OnNoteOff(uint8_t note, const EventEntry& event, EventList* outgoing)
{
    idleBefore = false;
    note &= 0x7F;
    const uint8_t channel = event.message[0] & 0x0F;

    int32_t order = 0;
    // Finds the earliest press of this key still down, whose order then selects the matching held
    // note even when the key is held twice.
    const uint32_t key = keysDown.Find(note, channel);
    if (key != NoteList::kNotFound)
    {
        order = keysDown[key].order;
        keysDown.RemoveAt(key);
        // Latched: the note stays held, and sounding while the module is off.
        if (hold)
            return;
    }
    // Press orders start at 1, so a key that was not down removes nothing.
    const uint32_t held = heldNotes.Find(note, channel, order);
    if (held != NoteList::kNotFound)
        heldNotes.RemoveAt(held);
    RebuildExpandedNotes();
    // Sent even for a key that was not known to be down, so a stray note-off still passes through
    // in mode 0.
    if (mode == 0)
        EmitNoteOff(outgoing, channel, note);
}

// Copies the whole chord once per octave: 60 and 64 with two repeats become 60, 64, 72, 76. Must
// follow each change to heldNotes. Past 128 entries the earliest are overwritten: 20 notes with 7
// repeats make 140, so the first 12 slots are replaced.
void Arp::RebuildExpandedNotes()
{
    expandedNotes.Clear();
    // The top note is 127 + 12 * 9 = 235, which still fits 8 bits. Zero or a negative value leaves
    // the list empty.
    const int32_t repeats =
        std::clamp(TruncInt(Value(kOctaveRepeat), kMaxOctaveRepeats), 0, kMaxOctaveRepeats);
    for (int32_t k = 0; k < repeats; ++k)
    {
        for (uint32_t i = 0; i < heldNotes.Size(); ++i)
        {
            const NoteEntry& held = heldNotes[i];
            expandedNotes.Append(
                NoteEntry{static_cast<uint8_t>(held.note + 12 * k), held.velocity, held.channel, 0, 0.0f});
        }
    }
}

void Arp::RefreshHeldNotes(EventList* outgoing)
{
    std::bitset<128> handled;
    uint32_t i = 0;
    while (i < heldNotes.Size())
    {
        // Copied by value, because RemoveAt moves the later entries down over this slot. For the
        // same reason i advances only when a note is kept.
        const NoteEntry held = heldNotes[i];
        // The order must match too, so a latched note whose key was pressed again still counts as
        // old.
        if (keysDown.Find(held.note, held.channel, held.order) != NoteList::kNotFound)
        {
            ++i;
            continue;
        }
        heldNotes.RemoveAt(i);
        if (mode != 0)
            continue;
        if (noteHelper == nullptr)
        {
            EmitNoteOff(outgoing, held.channel, held.note);
            continue;
        }
        const uint8_t note = held.note & 0x7F;
        // The voice count is per note number and covers every duplicate, so a second entry with
        // the same note must not send its note-offs again.
        if (handled.test(note))
            continue;
        // The voices of a key pressed again keep one of them.
        const int32_t voices = noteHelper->CountSoundingVoices(note);
        // With 3 voices sounding, a key that is down again gets 2 note-offs and one that is up
        // gets 3.
        const int32_t offs =
            keysDown.Find(held.note, held.channel) != NoteList::kNotFound ? voices - 1 : voices;
        for (int32_t k = 0; k < offs; ++k)
        {
            if (!EmitNoteOff(outgoing, held.channel, note))
                break;
        }
        handled.set(note);
    }
    RebuildExpandedNotes();
    refreshHeld = false;
}

void Arp::ApplyModeChange()
{
    // The old mode is still in place while the flags are chosen, so it must be assigned after both
    // tests. Moving between two nonzero modes sets neither flag and only restarts.
    const int32_t newMode = TruncInt(Value(kArpSeqMode), 2);
    if (newMode != 0 && mode == 0)
        notesOffOnEnable = true;
    // The held notes start sounding directly.
    if (newMode == 0 && mode != 0 && !heldNotes.Empty())
        resendOnDisable = true;
    mode = newMode;
    Restart();
}

void Arp::RemoveNoteAt(uint32_t index)
{
    soundingNotes.RemoveAt(index);
}

} // namespace Brenvik::engine
