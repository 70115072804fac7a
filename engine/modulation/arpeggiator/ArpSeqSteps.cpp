// The arpeggiator's step clock, its six lanes and what a step plays.

#include <algorithm>
#include <cmath>

#include "engine/framework/SharedConstantTables.h"
#include "engine/modulation/arpeggiator/ArpSeq.h"

namespace Brenvik::engine
{

using dsp::IGenerator;
using Processor::EventList;

using Arp = ArpSeq<1u>;

namespace
{

// Clock ticks counted against the cycle length before the module stops.
constexpr uint32_t kRepeatCycleLimits[] = {4294967295u, 1, 2, 3, 4, 6, 8};

// Indices into effective, the deviated lane values that PlayStep uses for an unlocked step. Pitch
// is not among them because it has its own member, effectivePitch.
enum EffectiveLane : uint32_t
{
    kOctaveLane,
    kVelocityLane,
    kTriggerLane,
    kGateLane,
};

// Reads a table with the index clamped to its ends, so a choice beyond the list gives the nearest
// entry: in the seven cycle limits, index 9 gives 8 and index -1 gives the first. The table must
// not be empty, since clamp needs a lower bound that is not above the upper one.
template <typename Table> auto TableEntry(const Table& table, int32_t index)
{
    const int32_t last = static_cast<int32_t>(std::size(table)) - 1;
    return table[std::clamp(index, 0, last)];
}

} // namespace

// Puts the clock, the lanes and the counters in the state just before the first step. Nothing is
// played here; the next tick in ProcessSteps moves all of it onto the first step.
void Arp::Restart()
{
    idleBefore = false;
    Clock& clock = Child<0>();
    // The gate goes low before it goes high, so the clock gets a rising edge even if its gate was
    // high already.
    clock.SetParameter(IGenerator::kGateIn, 0.0f);
    clock.SetParameter(IGenerator::kGateIn, 1.0f);
    flushSounding = true;

    // Each lane sits one step before its first, so the first tick lands on it.
    const bool backward = TruncInt(Value(kPlaybackMode), 4) == 1;
    for (uint32_t k = 0; k < kLaneCount; ++k)
    {
        Lane& lane = lanes[k];
        if (k == 0 && mode == 1)
        {
            // With no held notes this wraps to 4294967295, and one step forward wraps it on to 0.
            lane.position = heldNotes.Size() - 1u;
        }
        else if (backward)
        {
            // Backward, the lane starts at its length: with 4 steps the first tick gives (4 - 1 +
            // 4) % 4 = 3, the last step.
            lane.position = LaneLength(k, false);
        }
        else
        {
            lane.position = LaneLength(k, false) - 1u;
            lane.up = true;
        }
        // Lets the first forward-and-back step pass the top: from 3 in a lane of 4 it goes to 4,
        // folded to 0, where it would otherwise turn round and play step 3.
        lane.turnGuard = true;
        // One short of the divider, so the first tick already makes a step and the next one comes
        // a full divider later.
        lane.dividerCounter = Divider(k) - 1u;
    }

    lastPhase = 0.0f;
    realignCounter = realignPeriod - 1u;
    randomizeCounter = randomizePeriod - 1u;
    startPending = true;
    lastCycle = 0.0f;
}

// The number of positions before the arpeggio repeats; it must equal the size of the list that
// BuildArpOrder makes. Three notes give 6 in mode 5 and 4 in mode 4. For mode 4 the small cases
// are split off, because 2 * n - 2 would be 0 for one note and wrap for none.
uint32_t Arp::ArpeggioLength() const
{
    const uint32_t n = expandedNotes.Size();
    if (arpMode == 5)
        return 2 * n;
    if (arpMode == 4)
        return n <= 1 ? n : 2 * n - 2;
    return n;
}

// Steps in a lane. With arpeggio set, the first lane in mode 1 runs over the note order instead of
// the sequence, and is at least 1 long so that the modulo in StepLanes has a valid divisor.
// Without poly-rhythm all lanes share the first lane's length.
uint32_t Arp::LaneLength(uint32_t lane, bool arpeggio)
{
    if (lane == 0 && arpeggio && mode == 1)
        return std::max(ArpeggioLength(), 1u);
    return Count(Value(polyRhythm && lane > 0 ? kSeqLength1 + lane : kSeqLength1));
}

uint32_t Arp::Divider(uint32_t lane)
{
    return Count(Value(kClockDivider1 + lane));
}

uint32_t Arp::CycleLength()
{
    // With poly-rhythm the lanes can differ in length, and the one at index 2 decides when a cycle
    // is complete.
    return Count(Value(polyRhythm ? kSeqLength1 + 2 : kSeqLength1));
}

// Copies changed timing parameters into the members that the step code reads. The order matters:
// poly-rhythm is settled before the mode change, whose restart reads lane lengths.
void Arp::ApplyTimingChanges()
{
    if (Changed(kPolyRhythm))
    {
        polyRhythm = Value(kPolyRhythm) == 1.0f;
        // Lanes resume from the step shown in the parameters. Leaving poly-rhythm, all of them
        // take the first lane's step and run together again. The clamp to 0 comes before the cast,
        // since a negative value would become a huge position.
        lanes[0].position = static_cast<uint32_t>(std::max(TruncInt(Value(kCurrentStep1), 1 << 20), 0));
        for (uint32_t k = 1; k < kLaneCount; ++k)
        {
            const float step = Value(polyRhythm ? kCurrentStep1 + k : kCurrentStep1);
            lanes[k].position = static_cast<uint32_t>(std::max(TruncInt(step, 1 << 20), 0));
        }
    }
    if (Changed(kRealign))
        realignPeriod =
            static_cast<uint32_t>(TableEntry(dsp::ArpRealignValues, TruncInt(Value(kRealign), 64)));
    if (Changed(kRandomizeRate))
    {
        randomizePeriod = static_cast<uint32_t>(
            TableEntry(dsp::ArpRandomizeRateValues, TruncInt(Value(kRandomizeRate), 64)));
    }
    if (Changed(kRepeatCycles))
        cycleLimit = TableEntry(kRepeatCycleLimits, TruncInt(Value(kRepeatCycles), 64));
    if (Changed(kArpMode))
        arpMode = TruncInt(Value(kArpMode), 64);
    if (Changed(kPlayMode))
        playMode = TruncInt(Value(kPlayMode), 64);
    if (Changed(kHold))
    {
        hold = Value(kHold) >= 0.5f;
        // Only switching hold off sets the flag; switching it on leaves the held notes as they
        // are.
        if (!hold)
            refreshHeld = true;
    }
    // A new divider re-derives the lane's place from the ticks so far.
    const uint32_t ticks = static_cast<uint32_t>(std::max(TruncInt(lastCycle, 1 << 30), 0));
    for (uint32_t k = 0; k < kLaneCount; ++k)
    {
        if (!Changed(kClockDivider1 + k))
            continue;
        const uint32_t divider = Divider(k);
        // After 14 ticks a divider of 4 gives position 3 and counter 2. The position may lie
        // beyond the lane's length; the modulo in StepLanes folds it back at the next tick.
        lanes[k].position = ticks / divider;
        lanes[k].dividerCounter = ticks % divider;
    }
    if (Changed(kOctaveRepeat))
        RebuildExpandedNotes();
    // Last: its restart puts every lane before its first step.
    if (Changed(kArpSeqMode))
        ApplyModeChange();
}

void Arp::RunClock(const dsp::ProcessContext& context)
{
    // The clock sees only its rate input.
    dsp::ProcessContext clockContext = context;
    // The minimum keeps a count of 0 at 0. The caller's context is untouched, because the change
    // is made to a copy.
    clockContext.inputCount = std::min(context.inputCount, 1u);
    dsp::ProcessSubModule(Child<0>(), clockContext);
}

// Shows the resting outputs while nothing plays: each lane at the first step of its direction, 3
// for a backward lane of 4, and the gates low.
void Arp::ProcessIdle(const dsp::ProcessContext& context)
{
    const bool backward = TruncInt(Value(kPlaybackMode), 4) == 1;
    for (uint32_t k = 0; k < kLaneCount; ++k)
        Write(kCurrentStep1 + k, backward ? static_cast<float>(LaneLength(k, false) - 1u) : 0.0f);
    Write(kRealignFeedback, 0.0f);
    Write(kGateClockOut, 0.0f);
    Write(kGateStartOut, 0.0f);
    Write(kCurrentStepIsOn, 0.0f);

    // A song-locked clock follows the transport even without notes.
    const bool playing = context.playing != 0;
    if (playing != idlePlaying)
    {
        RunClock(context);
        idlePlaying = playing;
    }
    // Starting at -1, the first tick brings the count to 0, so a cycle of 4 is complete at the
    // fifth tick, where the next would begin. Clearing cycleCount lets a module stopped by its
    // cycle limit play again.
    tickAccumulator = -1;
    cycleCount = 0;
}

// Runs one block: the clock first, then, if it ticked, the cycle count, realignment, lanes,
// randomization and the step's notes, and last the notes whose gates have run out. Steps are
// handled per block, not at the sample of the trigger.
void Arp::ProcessSteps(const dsp::ProcessContext& context, EventList* outgoing)
{
    RunClock(context);

    const Clock& clock = Child<0>();
    const uint32_t frames = std::min(context.frameCount, clock.maxBlockSize);
    uint32_t ticks = 0;
    // An empty block has no last sample: the last phase and cycle stay.
    if (frames > 0 && clock.triggerBuffer != nullptr && clock.phaseBuffer != nullptr &&
        clock.cycleBuffer != nullptr)
    {
        lastCycle = clock.cycleBuffer[frames - 1];
        lastPhase = clock.phaseBuffer[frames - 1];
        for (uint32_t i = 0; i < frames; ++i)
        {
            if (clock.triggerBuffer[i] > 0.0f)
                ++ticks;
        }
    }

    bool realigned = false;
    if (ticks > 0)
    {
        for (uint32_t i = 0; i < soundingNotes.Size(); ++i)
            soundingNotes[i].value -= 1.0f;

        tickAccumulator += static_cast<int32_t>(ticks);
        const uint32_t cycleLength = CycleLength();
        // Compared as 64-bit signed values. Against the unsigned length, a count of -1 would turn
        // into 4294967295 and pass for a full cycle.
        if (static_cast<int64_t>(tickAccumulator) >= static_cast<int64_t>(cycleLength))
        {
            tickAccumulator -= static_cast<int32_t>(cycleLength);
            ++cycleCount;
        }
        stopped = cycleCount >= cycleLimit;

        if (!stopped && mode != 0 && !heldNotes.Empty())
        {
            // A period of 0 switches periodic realignment off and must not reach the modulo. A
            // realignment already requested leaves the counter alone.
            if (realignPeriod != 0 && !realignNow)
            {
                const uint32_t count = realignCounter + ticks;
                realignNow = count >= realignPeriod;
                realignCounter = count % realignPeriod;
                Write(kRealignFeedback,
                      static_cast<float>(realignCounter) / static_cast<float>(realignPeriod));
            }
            StepLanes(ticks);
            // Remembered for the start gate below, then cleared so that one request realigns a
            // single time.
            realigned = realignNow;
            realignNow = false;
            if (randomizePeriod != 0)
            {
                const uint32_t count = randomizeCounter + ticks;
                randomizeCounter = count % randomizePeriod;
                if (count >= randomizePeriod)
                {
                    // Drawn after the lanes have moved and before PlayStep, so the new values
                    // already sound in this step. The effective values must be computed again, as
                    // PlayStep reads those.
                    RandomizeAllLanes();
                    ComputeEffectiveValues(true, true);
                }
            }
            PlayStep(outgoing);
        }
        // Waits until the first lane reaches position 0 after a restart, then raises the start
        // gate for one block.
        if (startPending && lanes[0].position == 0)
        {
            startPending = false;
            startPulse = true;
        }
    }

    // After PlayStep on purpose: a tied note whose gate of 1 has just run down to 0 gets its new
    // gate first and is not ended.
    EndExpiredNotes(outgoing);
    Write(kGateClockOut, lastPhase <= 0.5f ? 1.0f : 0.0f);
    Write(kGateStartOut, realigned || startPulse ? 1.0f : 0.0f);
    startPulse = false;
}

// Moves each lane by the steps its divider yields for these ticks, in the direction of the
// playback mode, and notes whether a note may start. A pending realignment overrides the movement,
// and the caller clears that flag afterwards.
void Arp::StepLanes(uint32_t ticks)
{
    const int32_t playback = TruncInt(Value(kPlaybackMode), 4);
    bool sharedDrawn = false;
    uint32_t shared = 0;
    noteStep = false;

    for (uint32_t k = 0; k < kLaneCount; ++k)
    {
        Lane& lane = lanes[k];
        lane.dividerCounter += ticks;
        const uint32_t divider = Divider(k);
        // With divider 3 and counter 2, one tick gives 3 / 3 = 1 step and remainder 0. With
        // divider 1, two ticks in a block give two steps.
        const uint32_t steps = lane.dividerCounter / divider;
        const bool stepped = lane.dividerCounter >= divider;
        // Realigning also restarts the divider, so the next step is a full divider away.
        lane.dividerCounter = realignNow ? 0 : lane.dividerCounter % divider;

        const uint32_t length = LaneLength(k, true);
        uint32_t next = lane.position;
        switch (playback)
        {
        case 1:
            // The added length takes position 0 round to the end: (4 - 1 + 0) % 4 = 3.
            next = realignNow ? length - 1 : (length - steps + lane.position) % length;
            break;
        case 2:
            if (realignNow)
            {
                lane.up = true;
                next = 0;
            }
            else if (lane.up)
            {
                // With divider 1 a lane of 4 runs 0 1 2 3 3 2 1 0 0 1: a step past either end
                // changes the direction and keeps the position.
                next = lane.position + steps;
                // The top step plays twice; a one-step lane just stays.
                if (next > length - 1 && !lane.turnGuard)
                {
                    if (lane.position == 0)
                    {
                        next = 0;
                    }
                    else
                    {
                        lane.up = false;
                        next = lane.position;
                    }
                }
            }
            else if (lane.position == 0)
            {
                // The bottom step plays twice.
                lane.up = true;
                next = 0;
            }
            else
            {
                next = lane.position - steps;
            }
            lane.turnGuard = false;
            break;
        case 3:
            if (realignNow || stepped)
            {
                if (polyRhythm)
                {
                    next = static_cast<uint32_t>(length * NextFraction());
                }
                else
                {
                    // Without poly-rhythm the lanes jump together.
                    if (!sharedDrawn)
                    {
                        // The first lane to step draws over its own length, and the others reuse
                        // the number. A draw of 6 from an arpeggio of 8 becomes step 2 in a lane
                        // of 4 through the modulo below.
                        shared = static_cast<uint32_t>(length * NextFraction());
                        sharedDrawn = true;
                    }
                    next = shared;
                }
            }
            break;
        default:
            next = realignNow ? 0 : lane.position + steps;
            break;
        }
        lane.position = next % length;

        // The lane at index 3 sets the note rhythm: with its divider at 2, PlayStep may start
        // notes at every second tick.
        if (k == 3)
            noteStep = stepped || realignNow;
        // In mode 1 the first lane's position points into the note order and is not a sequencer
        // step, so it is not shown as one.
        if (k != 0 || mode != 1)
            Write(kCurrentStep1 + k, static_cast<float>(lane.position));
    }
}

// ---- Note output ----

bool Arp::StepLocked()
{
    return Normalized(kColumnLocked1) > 0.5f;
}

// Fills arpOrder with indices into expandedNotes in playing order. Mode 1 reverses the list, 2
// goes up and 3 down by pitch, 4 and 5 go up and down again, and other modes keep the list's
// order.
void Arp::BuildArpOrder()
{
    const uint32_t n = expandedNotes.Size();
    arpOrder.clear();
    for (uint32_t i = 0; i < n; ++i)
        arpOrder.push_back(i);

    const auto lower = [this](uint32_t a, uint32_t b)
    { return expandedNotes[a].note < expandedNotes[b].note; };
    switch (arpMode)
    {
    case 1:
        std::reverse(arpOrder.begin(), arpOrder.end());
        break;
    case 3:
        // Swapping the arguments keeps the strict order std::sort requires; negating lower would
        // rank two equal notes before each other.
        std::sort(arpOrder.begin(), arpOrder.end(), [&lower](uint32_t a, uint32_t b) { return lower(b, a); });
        break;
    case 2:
    case 4:
    case 5:
        std::sort(arpOrder.begin(), arpOrder.end(), lower);
        if (arpMode == 5)
        {
            // The top note is repeated: three notes give 0 1 2 2 1 0.
            for (uint32_t i = n; i-- > 0;)
                arpOrder.push_back(arpOrder[i]);
        }
        else if (arpMode == 4 && n > 2)
        {
            // Both ends are left out on the way back: three notes give 0 1 2 1, four give 0 1 2 3
            // 2 1. Two notes need no way back.
            for (uint32_t i = n - 1; i-- > 1;)
                arpOrder.push_back(arpOrder[i]);
        }
        break;
    default:
        break;
    }
}

// Decides whether the current step sounds, picks its source note, applies the lane values and
// starts one note or a chord. A locked step reads its stored parameters in place of the deviated
// values.
void Arp::PlayStep(EventList* outgoing)
{
    const bool locked = StepLocked();
    // Drawn before any test, so a call takes this number from the generator whether or not the
    // step plays.
    const double draw = NextFraction();
    const float probability = locked ? Value(kTrigProba1) : effective[kTriggerLane];
    const bool on = locked ? storedOnOff : Normalized(kOnOff1) >= 0.5f;
    // Probability 0 is tested by itself, because a draw of 0 would pass the comparison.
    const bool trigger = probability != 0.0f && on && draw <= probability;
    Write(kCurrentStepIsOn, trigger ? 1.0f : 0.0f);
    if (!trigger || !noteStep || heldNotes.Empty())
        return;

    const uint32_t n = expandedNotes.Size();
    NoteEntry source;
    if (mode == 2 || n == 1)
    {
        source = heldNotes.MostRecent();
    }
    else if (n == 0)
    {
        return;
    }
    else if (arpMode == 6)
    {
        // Rounded, so the first and last notes come half as often.
        const uint32_t index = static_cast<uint32_t>(std::floor((n - 1) * NextFraction() + 0.5));
        // With three notes, 2 x fraction + 0.5 floors to 0 below 0.25, to 1 up to 0.75 and to 2
        // from there on.
        source = expandedNotes[std::min(index, n - 1)];
    }
    else
    {
        BuildArpOrder();
        source = expandedNotes[arpOrder[lanes[0].position % arpOrder.size()]];
    }

    // One step per lane: every lane reads step 1, locked or deviated alike.
    const float pitch = locked ? Value(kPitch1) : effectivePitch;
    const float octave = locked ? Value(kOctave1) : effective[kOctaveLane];
    const float stepVelocity = locked ? Value(kVelocity1) : effective[kVelocityLane];
    const float gate = locked ? Value(kGateLength1) : effective[kGateLane];

    // Only mode 2 adds the step pitch; in mode 1 the held notes alone set the pitch.
    const int32_t offset = mode == 2 ? TruncInt(pitch, 1 << 10) : 0;
    // Truncation goes toward 0: octave 0.6 gives 1.2 and one octave up, while -0.4 gives -0.8 and
    // no shift.
    const int32_t shift = TruncInt(2.0f * octave, 1 << 10);
    const int32_t note = static_cast<int32_t>(source.note) + offset + 12 * shift;
    if (note < 0 || note > 127)
        return;

    const uint32_t same = soundingNotes.FindNote(static_cast<uint8_t>(note));
    if (same != NoteList::kNotFound)
    {
        if (playMode == 1)
        {
            // Tied over: the sounding note just gets the new gate.
            soundingNotes[same].value = gate;
            return;
        }
        // The old note ends before the new one starts, so its note off cannot cut the new note of
        // the same pitch.
        EndSoundingNote(outgoing, same);
    }
    if (playMode == 0)
        EndAllSoundingNotes(outgoing);

    const float amount = Value(kVelocityAmount);
    // Amount 1 gives the key's velocity and 0 the step's. Key 90 and step 99 at 0.5 make 94.5,
    // truncated to 94.
    const int32_t mixed =
        TruncInt((static_cast<float>(source.velocity) - stepVelocity) * amount + stepVelocity, 255);
    const uint8_t velocity = static_cast<uint8_t>(std::clamp(mixed, 0, 127));
    // The source note before pitch offset and octave shift, kept with the sounding note so that a
    // chord can be traced to the arpeggio note it stands for.
    const int32_t base = source.note;

    if (Value(kChord1) > 0.5f)
    {
        if (n == 1)
        {
            StartNote(outgoing, NoteEntry{heldNotes.MostRecent().note, velocity, source.channel, base, gate});
        }
        else
        {
            for (uint32_t i = 0; i < heldNotes.Size(); ++i)
                StartNote(outgoing, NoteEntry{heldNotes[i].note, velocity, source.channel, base, gate});
        }
        return;
    }
    StartNote(outgoing, NoteEntry{static_cast<uint8_t>(note), velocity, source.channel, base, gate});
}

void Arp::StartNote(EventList* outgoing, const NoteEntry& entry)
{
    // A full list reuses its earliest slot: that note ends first, or, when
    // its note off finds no room, the new note does not start.
    if (soundingNotes.Full())
    {
        const NoteEntry& earliest = soundingNotes[soundingNotes.writeIndex];
        // A failed note off blocks the new note only if there is a list to write to; without one
        // the bookkeeping goes on.
        if (!EmitNoteOff(outgoing, earliest.channel, earliest.note) && outgoing != nullptr)
            return;
    }
    soundingNotes.Append(entry);
    EmitNoteOn(outgoing, entry);
}

// Sends the note off and forgets the note. If the list has no room, the entry stays and false is
// returned, so that a later call can still end it.
bool Arp::EndSoundingNote(EventList* outgoing, uint32_t index)
{
    const NoteEntry& entry = soundingNotes[index];
    if (!EmitNoteOff(outgoing, entry.channel, entry.note) && outgoing != nullptr)
        return false;
    RemoveNoteAt(index);
    return true;
}

void Arp::EndAllSoundingNotes(EventList* outgoing)
{
    uint32_t i = 0;
    while (i < soundingNotes.Size())
    {
        if (!EndSoundingNote(outgoing, i))
            ++i;
    }
}

void Arp::EndExpiredNotes(EventList* outgoing)
{
    uint32_t i = 0;
    while (i < soundingNotes.Size())
    {
        // The phase is the one at the block's last sample, so a note ends in the block whose end
        // reaches its gate.
        if (soundingNotes[i].value <= lastPhase && EndSoundingNote(outgoing, i))
            continue;
        ++i;
    }
}

} // namespace Brenvik::engine
