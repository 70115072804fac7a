#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/ModuleContainer.h"
#include "engine/modulation/arpeggiator/ArpNoteList.h"
#include "engine/modulation/arpeggiator/ArpSeqPhaseHelper.h"
#include "engine/modulation/arpeggiator/ScaleMap.h"
#include "processorsdk/ProcessorRecords.h"

namespace Brenvik::engine
{

template <uint32_t StepCount> class ArpSeq;

// The arpeggiator and step sequencer with one step per lane. Every note of a
// block passes through it on its way to the voices: it reads the block's
// incoming note events, keeps its own note memory, and writes the note ons
// and offs the voices play into the block's outgoing events. While it is off
// the notes pass through unchanged.
//
// Parameters 0 to 13 are its step clock's (a generator with an empty name),
// 14 to 99 its own. Input 0 modulates the clock rate, input 1 the scale
// transposition, once per block.
template <> class ArpSeq<1u> : public dsp::ModuleContainer<ArpSeqPhaseHelper>
{
public:
    using Clock = ArpSeqPhaseHelper;

    // The processor's view of its voices.
    class INoteHelper
    {
    public:
        virtual ~INoteHelper() = default;
        // Voices sounding this note, or 1 while it waits to be allocated.
        virtual int32_t CountSoundingVoices(int32_t note) = 0;
    };

    static constexpr uint32_t kClockParameterCount = Clock::kParameterCount;
    static constexpr uint32_t kOwnParameterCount = 86;
    static constexpr uint32_t kParameterCount = kClockParameterCount + kOwnParameterCount;
    static constexpr uint32_t kLaneCount = 6;
    static constexpr uint32_t kRateInput = 0;
    static constexpr uint32_t kTransposeInput = 1;

    enum Param : uint32_t
    {
        kArpSeqMode = kClockParameterCount,
        kArpMode,
        kPlayMode,
        kPlaybackMode,
        kAllowDuplicatedNotes,
        kGateClockOut,
        kGateStartOut,
        kHold,
        kPitchScale,
        kPitchScaleTranspose,
        kUserScale,
        kUserScaleWeight1,
        kVelocityAmount = kUserScaleWeight1 + 12,
        kPolyRhythm,
        kRealign,
        kRealignFeedback,
        kSeqLength1,
        kRandomize = kSeqLength1 + kLaneCount,
        kApply,
        kRandomizeRate,
        kRandomizeMode,
        kRandom1Amount,
        kClockDivider1 = kRandom1Amount + kLaneCount,
        kCurrentStep1 = kClockDivider1 + kLaneCount,
        kGenerate1 = kCurrentStep1 + kLaneCount,
        kPitch1 = kGenerate1 + kLaneCount,
        kPitchDev1,
        kOctave1,
        kOctaveDev1,
        kVelocity1,
        kVelocityDev1,
        kTrigProba1,
        kTrigProbaDev1,
        kGateLength1,
        kGateLengthDev1,
        kSlide1,
        kSlideDev1,
        kOctaveRepeat,
        kColumnLocked1,
        kChord1,
        kOnOff1,
        kCurrentStepIsOn,
        kStepOnOffRandom,
        kScaleLock,
        kSpread,
        kPitchGen1,
        kClearPitch,
        kClearRandomize,
        kSequenceLoading,
        kRepeatCycles,
    };

    explicit ArpSeq(std::string moduleName = "ArpSeq", INoteHelper* helper = nullptr);

    // The product processor's settings: the clock's rate range and tempo-sync
    // list, the on/off mode switch, every lane one step long, a 0.906-step
    // gate, velocity 99 and octave repeats 1 to 6. Not for the audio thread.
    void ApplyProductSettings();

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread.
    bool PrepareProcess(const dsp::ProcessContext& context) override;
    // Audio thread.
    bool Process(const dsp::ProcessContext& context) override;

    // Audio thread. When the last block was idle (no arpeggio running) and
    // this one on context would be the same again (no event in, nothing
    // written, no transport change, no modulated transpose, nothing pending),
    // answers true: running it would change nothing.
    bool RestBlock(const dsp::ProcessContext& context) const;

    // Note memory. Audio thread.
    void OnNoteOn(uint8_t note, const Processor::EventEntry& event, Processor::EventList* outgoing);
    void OnNoteOff(uint8_t note, const Processor::EventEntry& event, Processor::EventList* outgoing);
    // Restarts the clock and every lane and ends the sounding notes. Audio thread.
    void Restart();
    void RemoveNoteAt(uint32_t index);
    void BuildArpOrder();

    // Randomization and pitch lane. Audio thread.
    void RandomizeLane(uint32_t lane);
    void RandomizePitch();
    void RandomizeAllLanes();
    void UpdatePitchLane(const dsp::ProcessContext& context);
    void OnSequenceLoaded();

    // Scale quantisation of the pitch lane. Audio thread.
    void BuildScaleMap(uint32_t mask) { scaleMap.Build(mask); }
    void SetDegreeProbabilities() { scaleMap.SetDegreeProbabilities(); }
    float QuantizeToScale(float semitones) const { return static_cast<float>(scaleMap.Quantize(semitones)); }
    float QuantizeToScaleUnclamped(float semitones) const
    {
        return static_cast<float>(scaleMap.QuantizeUnclamped(semitones));
    }

    // The random state starts from the seed clock; a test may pick it. A
    // seed of 0 is replaced, since xorshift would stay at 0.
    void SetRandomSeed(uint32_t seed);

    struct Lane
    {
        uint32_t position = 0;
        uint32_t dividerCounter = 0;
        bool up = true;
        bool turnGuard = false;
    };

    INoteHelper* noteHelper = nullptr;

    // Note memory.
    NoteList keysDown;
    NoteList heldNotes;
    NoteList soundingNotes;
    NoteList expandedNotes;
    std::vector<uint32_t> arpOrder;
    uint32_t pressCounter = 0;
    int32_t mode = 1;
    int32_t arpMode = 2;
    int32_t playMode = 2;
    bool hold = false;
    bool notesOffOnEnable = false;
    bool resendOnDisable = false;
    bool flushSounding = false;
    bool refreshHeld = false;
    bool fullFlush = false;
    // After a soft reset: the held keys sound again, in the order played.
    bool resendHeld = false;

    // Step clock and lanes.
    std::array<Lane, kLaneCount> lanes{};
    bool polyRhythm = false;
    int32_t tickAccumulator = -1;
    uint32_t cycleCount = 0;
    uint32_t cycleLimit = 4294967295u;
    bool stopped = false;
    uint32_t realignPeriod = 0;
    uint32_t realignCounter = 0;
    bool realignNow = false;
    uint32_t randomizePeriod = 0;
    uint32_t randomizeCounter = 0;
    float lastPhase = 0.0f;
    float lastCycle = 0.0f;
    bool startPending = false;
    bool startPulse = false;
    bool idlePlaying = false;
    // The last block ran ProcessIdle, and nothing reset or played since.
    bool idleBefore = false;
    bool noteStep = false;

    // Randomization and pitch lane.
    uint32_t randomState = 1;
    // Octave, velocity, trigger probability, gate length and slide.
    std::array<float, 5> effective{};
    float effectivePitch = 0.0f;
    bool storedOnOff = true;
    bool onOffCoin = true;
    double lastOnOffDraw = 0.0;
    float stepPitch = 0.0f;
    float generatedPitch = 0.0f;
    float quantizedStep = 0.0f;
    float quantizedGenerated = 0.0f;
    float pitchDeviation = 0.0f;
    float quantizedDeviation = 0.0f;
    float outputPitch = 0.0f;
    int32_t transpose = 0;
    bool transposeInputWasActive = false;
    bool loading = false;
    bool ownPitchWrite = false;
    bool legacyPitch = false;
    bool scaleWeightChanged = false;
    ScaleMap scaleMap;

private:
    static std::vector<dsp::ModuleParam> OwnParams();

    dsp::ModuleParam& Own(uint32_t index) { return extraParams[index - kClockParameterCount]; }
    bool Changed(uint32_t index) const { return paramChanged[index - kClockParameterCount] != 0; }
    float Value(uint32_t index) { return Own(index).GetValue(); }
    float Normalized(uint32_t index) { return Own(index).GetNormalizedValue(); }
    // Reported values and module-made edits: written as real values, so the
    // changed flag rises as for any other edit.
    void Write(uint32_t index, float value) { SetParameterValue(index, value); }
    // An edit that nothing reacts to: no changed flag.
    void StoreNormalized(uint32_t index, float normalizedValue);
    void Redeclare(uint32_t index, dsp::ModuleParam record);
    void MarkOwnChanged(uint32_t index);

    // Note memory helpers.
    bool Emit(Processor::EventList* outgoing, uint8_t status, uint8_t data1, uint8_t data2);
    bool EmitNoteOn(Processor::EventList* outgoing, const NoteEntry& entry);
    bool EmitNoteOff(Processor::EventList* outgoing, uint8_t channel, uint8_t note);
    void RebuildExpandedNotes();
    void HandleIncomingEvents(const dsp::ProcessContext& context);
    void RefreshHeldNotes(Processor::EventList* outgoing);
    void ApplyModeChange();

    // Clock and lanes.
    void RunClock(const dsp::ProcessContext& context);
    void ProcessIdle(const dsp::ProcessContext& context);
    void ProcessSteps(const dsp::ProcessContext& context, Processor::EventList* outgoing);
    void StepLanes(uint32_t ticks);
    void ApplyTimingChanges();
    uint32_t LaneLength(uint32_t lane, bool arpeggio);
    uint32_t ArpeggioLength() const;
    uint32_t Divider(uint32_t lane);
    uint32_t CycleLength();

    // Note output.
    void PlayStep(Processor::EventList* outgoing);
    void StartNote(Processor::EventList* outgoing, const NoteEntry& entry);
    // Ends sounding note index; false when its note off found no room, in
    // which case it stays to be ended in a later block.
    bool EndSoundingNote(Processor::EventList* outgoing, uint32_t index);
    void EndAllSoundingNotes(Processor::EventList* outgoing);
    void EndExpiredNotes(Processor::EventList* outgoing);
    bool StepLocked();

    // Randomization and pitch lane.
    uint32_t NextRandom();
    double NextFraction();
    double NextSigned();
    void RandomizeOnOff();
    bool ChooseOnOff();
    void ApplyScaleChoice();
    void RecomputePitch(bool applyScale);
    float OutputPitchOf(float generated, bool applyScale) const;
    void WritePitchLane(bool lockHigh);
    void ConvertLegacyPitch();
    void ComputeEffectiveValues(bool all, bool pitchChanged);
    void ApplyRandomizationChanges(const dsp::ProcessContext& context);
    bool LockHigh();
    bool LockAny();

    // Real values to whole numbers for counting and indexing: truncated,
    // NaN read as 0, and bounded so that values a host may write stay defined.
    static int32_t TruncInt(float value, int32_t limit);
    // At least 1: lengths and dividers.
    static uint32_t Count(float value);
};

} // namespace Brenvik::engine
