#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/SmootherLPF.h"
#include "engine/framework/SmootherSRL.h"
#include "engine/processor/MorvModuleTree.h"
#include "engine/processor/ProcessorParameters.h"
#include "engine/processor/VoiceState.h"
#include "engine/voice/FilterBatch.h"
#include "engine/voice/OscBatch.h"

namespace Brenvik::Processor
{

// Input and output pointer tables of one per-voice module type: row v is
// voice v's, and the rows lie end to end so that the cloner takes the whole
// table and each clone its row.
template <uint32_t In, uint32_t Out> struct VoiceWiring
{
    static constexpr uint32_t kVoices = 16;
    static constexpr uint32_t kInputs = In;
    static constexpr uint32_t kOutputs = Out;

    std::array<float*, kVoices * In> inputs{};
    std::array<float*, kVoices * Out> outputs{};

    float** InputRow(uint32_t voice) { return inputs.data() + voice * In; }
    float** OutputRow(uint32_t voice) { return outputs.data() + voice * Out; }
};

// The keyboard side of a processor with Voices voices.
template <uint32_t Voices> class INoteUtils
{
public:
    virtual ~INoteUtils() = default;
    virtual void NoteOn(uint8_t note, uint8_t velocity, uint8_t channel) = 0;
    virtual void NoteOff(uint8_t note, bool noHandOver, bool allVoices) = 0;
};

// Micro-tuning as note handling asks it: whether a key plays at all and its
// offset from equal temperament. Without one every note plays as is.
class MtsNoteTuning;

class INoteTuning
{
public:
    virtual ~INoteTuning() = default;
    virtual bool FiltersNote(uint8_t note, uint8_t channel) = 0;
    // Semitones to add to the note.
    virtual float RetuningOffset(uint8_t note, uint8_t channel) = 0;
};

// The product's processor: the synth container over the ten-module tree with
// the product's own parameters (ProcessorParameters.h), the links by which
// some of them drive module parameters, and the work buffers and wiring of
// the voice graph. The plug-in binds every parameter by name, so names,
// order, kinds and ranges are a contract.
class MorvProcessor : public MorvSynthProcessor, public INoteUtils<16>, public engine::ArpSeq<1>::INoteHelper
{
public:
    static constexpr uint32_t kVoiceCount = 16;
    // Two feedback streams per effect slot: the input and the output of a
    // crusher there.
    static constexpr uint32_t kFeedbackStreamCount = FXContainer::kSlotCount * FXContainer::kStreamsPerSlot;
    static constexpr uint32_t kProcessorParameterCount = kOwnParamCount;
    static constexpr uint32_t kParameterCount = kFirstProcessorParamId + kProcessorParameterCount;

    // Ids the processor itself reads or links, by name: a name that is not
    // a parameter does not build.
    static constexpr uint32_t kFilterCutoffId = TreeIds::kFilter + Filter::Freq;
    static constexpr uint32_t kFilterModeId = TreeIds::kFilter + Filter::FourPoleMode;
    static constexpr uint32_t kSustainId = OwnParamId("VST3_CtrlSustainOnOff");
    static constexpr uint32_t kAllNotesOffId = OwnParamId("VST3_CtrlAllNotesOff");
    static constexpr uint32_t kPresetLoadingId = OwnParamId("PresetLoading");
    static constexpr uint32_t kMasterVolumeId = OwnParamId("Master_Volume");
    static constexpr uint32_t kUnisonOnId = OwnParamId("UnisonOn");
    static constexpr uint32_t kSpreadModeId = OwnParamId("Spread_Mode");
    static constexpr uint32_t kSpreadGlobalAmountId = OwnParamId("Spread_Global_Amount");
    static constexpr uint32_t kModulationDepthId = OwnParamId("Modulation_Depth");
    static constexpr uint32_t kVolumeModId = OwnParamId("VolumeMod");
    static constexpr uint32_t kPanVoice1Id = OwnParamId("Pan_Voice1");
    static constexpr uint32_t kPanVoiceCount = OwnParamCopies("Pan_Voice");
    static constexpr uint32_t kVoicePlaying1Id = OwnParamId("VoicePlaying1");
    static constexpr uint32_t kEnvRetrigModeId = OwnParamId("EnvRetrigMode");
    static constexpr uint32_t kPitchBendId = OwnParamId("VST3_PitchBend");
    static constexpr uint32_t kModWheelId = OwnParamId("VST3_CtrlModWheel");
    static constexpr uint32_t kAfterTouchId = OwnParamId("VST3_AfterTouch");
    static constexpr uint32_t kPanicId = OwnParamId("Panic");
    static constexpr uint32_t kMPEEnabledId = OwnParamId("MPE_Enabled");
    static constexpr uint32_t kMPEPitchRangeId = OwnParamId("MPE_PitchRange");
    static constexpr uint32_t kMPEGlobalBrightnessId = OwnParamId("MPE_GlobalBrightness");
    static constexpr uint32_t kMTSHasMasterId = OwnParamId("MTS_HasMaster");
    static constexpr uint32_t kMTSRetuningModeId = OwnParamId("MTS_Retuning_Mode");
    static constexpr uint32_t kMPEPitchBend0Id = OwnParamId("MPE_PitchBend_0");
    static constexpr uint32_t kMPEAftertouch0Id = OwnParamId("MPE_Aftertouch_0");
    static constexpr uint32_t kMPEBrightness0Id = OwnParamId("MPE_Brightness_0");
    static constexpr uint32_t kChordId = OwnParamId("Chord");
    static constexpr uint32_t kMasterTuneId = OwnParamId("MasterTune");
    static constexpr uint32_t kPitchBendRangeId = OwnParamId("PitchBendRange");
    static constexpr uint32_t kUnisonNbId = OwnParamId("UnisonNb");
    static constexpr uint32_t kPolyphonyId = OwnParamId("Polyphony");
    static constexpr uint32_t kArpModeInternalId = OwnParamId("ArpSeq_ArpModeInternal");
    static constexpr uint32_t kPortamentoId = OwnParamId("Portamento");
    static constexpr uint32_t kPortamentoQuantizedId = OwnParamId("Portamento_Quantized");
    static constexpr uint32_t kAftertouchTypeId = OwnParamId("Aftertouch Type");
    static constexpr uint32_t kSpreadWithModulationId = OwnParamId("Spread_Global_Amount_WithModulation");
    static constexpr uint32_t kOscSpreadAmountId = OwnParamId("Osc_Spread_Global_Amount");
    static constexpr uint32_t kFilterSpreadAmountId = OwnParamId("Filter_Spread_Global_Amount");
    static constexpr uint32_t kArpOnId = OwnParamId("ArpSeq_On");
    static constexpr uint32_t kFunc1PolyId = OwnParamId("Func1_Poly");
    static constexpr uint32_t kLegatoModulationsId = OwnParamId("Legato_Modulations_Mode");
    static constexpr uint32_t kBendOsc2OnlyId = OwnParamId("BendOsc2Only");
    static constexpr uint32_t kSelectedFuncId = OwnParamId("SelectedFunc");
    static constexpr uint32_t kChordKey1Id = OwnParamId("Chord_Key1");
    static constexpr uint32_t kOutOscSpreadId = OwnParamId("OutOscSpread");
    static constexpr uint32_t kOutFilterSpreadId = OwnParamId("OutFilterSpread");
    static constexpr uint32_t kOutLFOSpreadId = OwnParamId("OutLFOSpread");
    static constexpr std::array<uint32_t, 3> kSpreadReadoutIds{kOutOscSpreadId, kOutFilterSpreadId,
                                                               kOutLFOSpreadId};
    static constexpr uint32_t kEnvelope1SeedId = OwnParamId("Envelope1_Dispersion_Seed");
    static constexpr uint32_t kEnvelope2SeedId = OwnParamId("Envelope2_Dispersion_Seed");
    // The places the synth container reads its own parameters at.
    static_assert(kFirstProcessorParamId + kPanicParam == kPanicId &&
                  kFirstProcessorParamId + kPresetLoadingParam == kPresetLoadingId &&
                  kFirstProcessorParamId + kGuiVisibleParam == OwnParamId("GUI Visible") &&
                  kFirstProcessorParamId + kMasterVolumeParam == OwnParamId("Synth_Master_Volume") &&
                  kFirstProcessorParamId + kLevelLeftParam == OwnParamId("VU_LevelLeft") &&
                  kFirstProcessorParamId + kLevelRightParam == OwnParamId("VU_LevelRight"));
    static constexpr uint32_t kChannels = 16;
    static constexpr uint32_t kChannelVoiceCapacity = 32;
    static constexpr uint32_t kChordCapacity = 25;

    // Work area: nine sets of one buffer per voice, then ten single buffers,
    // each of one block rounded up to whole groups of four.
    static constexpr uint32_t kVoiceBufferSets = 9;
    static constexpr uint32_t kSingleBuffers = 10;
    static constexpr uint32_t kWorkBufferCount = kVoiceBufferSets * kVoiceCount + kSingleBuffers;

    using OscWiring = VoiceWiring<MorvOscSpreaded::kInputCount, MorvOscSpreaded::kOutputCount>;
    using FilterWiring = VoiceWiring<FilterSpreaded::kInputCount, FilterSpreaded::kOutputCount>;
    using EnvelopeWiring = VoiceWiring<10, 3>;
    using FunctionWiring = VoiceWiring<8, 4>;
    using KillerWiring = VoiceWiring<2, 2>;
    using VoiceBuffers = std::array<float*, kVoiceCount>;

    MorvProcessor();
    ~MorvProcessor() override;

    MorvProcessor(const MorvProcessor&) = delete;
    MorvProcessor& operator=(const MorvProcessor&) = delete;

    // Not for the audio thread: sizes the work area and wires the voices.
    void PrepareBuffers(uint32_t blockSize, float sampleRate) override;
    // Audio thread.
    void ResetVoices(bool hard) override;
    bool RenderBlock(const dsp::ProcessContext& context) override;
    bool UpdateControls(const dsp::ProcessContext& context) override;
    void Panic() override;
    // Audio thread. When a preset has finished loading: the sustain pedal is
    // released and the dispersion amounts of the preset's condition apply.
    void PresetLoadingChanged(bool loading) override;
    void ParameterText(uint32_t id, char* text, size_t capacity) override;
    // Audio thread: the arpeggiator's question.
    int32_t CountSoundingVoices(int32_t note) override;
    void PolyPressure(uint8_t note, uint8_t pressure) override;

    // Audio thread. Own parameters drop NaN and stay in their ranges.
    bool SetParameter(uint32_t id, float normalizedValue) override;
    bool SetParameterValue(uint32_t id, float realValue) override;

    // Note handling. Audio thread.
    void NoteOn(uint8_t note, uint8_t velocity, uint8_t channel) override;
    void NoteOff(uint8_t note, bool noHandOver, bool allVoices) override;
    // How voices start: addToActive counts them among the sounding voices,
    // legato glides them to the note without retriggering.
    struct VoiceStart
    {
        bool addToActive = false;
        bool legato = false;
    };
    void StartVoices(uint8_t first, uint8_t note, uint8_t velocity, uint8_t channel, VoiceStart start);
    void KillAndQueue(uint8_t first, uint8_t note, uint8_t velocity, uint8_t channel);
    bool HandOverVoice(uint8_t voice);
    // Frees the voices that have fallen silent and restarts those whose
    // queued key is still held.
    void EndVoices(uint32_t frames);
    // All notes off: a note-off for every key the arpeggiator holds down, put
    // before the block's events; the sustain pedal keeps what it holds, as it
    // does for any note-off. Returns the list the block goes on with.
    EventList* ReleaseAllKeys(EventList* input);
    // One voice's oscillator, filter and key values from its glide.
    void UpdateVoicePitch(uint32_t voice);
    void UpdateUnisonIndices();
    // Voices from a Polyphony value: steps 0 to 7 give 1 to 8, 8 gives 12,
    // 9 gives 16.
    static uint8_t VoicesForPolyphony(float value);

    float Own(uint32_t id) { return ProcessorParam(id).GetValue(); }
    float OwnNormalized(uint32_t id) { return ProcessorParam(id).GetNormalizedValue(); }
    bool OwnChanged(uint32_t id) const { return paramChanged[id - kFirstProcessorParamId] != 0; }
    // Voices that may be touched: the enabled ones, or a whole unison stack.
    uint32_t VoiceLimit() const;
    bool GateOpen(uint32_t voice);
    float AmplitudeLevel(uint32_t voice);
    void SetGates(uint32_t voice, float gate);
    bool IsSounding(uint32_t voice) const;
    float Retuning(uint8_t note, uint8_t channel);
    void RemoveFromChannels(uint8_t voice);

    using MorvSynthProcessor::ChangeParameterMapping;
    // Re-maps a parameter (the second shape value is 0.5, never reversed)
    // and everything linked to it, resting at the new minimum, which it
    // returns. Construction only.
    float ChangeParameterMapping(uint32_t id, int32_t type, float min, float max, float shape);
    // Enables voices 0 to voiceCount - 1.
    void ResetVoiceList();

    dsp::ModuleParam& ProcessorParam(uint32_t id) { return extraParams[id - kFirstProcessorParamId]; }

    Osc& OscModule() { return Child<kOscModule>(); }
    FilterCloner& FilterModule() { return Child<kFilterModule>(); }
    EnvelopesCloner& EnvelopesModule() { return Child<kEnvelopesModule>(); }
    FunctionsCloner& FunctionsModule() { return Child<kFunctionsModule>(); }
    VoiceKillerCloner& VoiceKillerModule() { return Child<kVoiceKillerModule>(); }
    dsp::VCA& VCALeft() { return Child<kVCALeftModule>(); }
    dsp::VCA& VCARight() { return Child<kVCARightModule>(); }
    engine::ArpSeq<1>& Arp() { return Child<kArpModule>(); }
    ModulationManager& Modulations() { return Child<kModulationModule>(); }
    FXContainer& FX() { return Child<kFXModule>(); }

    // Voices and notes.
    uint8_t voiceCount = 8;
    uint8_t unisonCount = 2;
    bool unisonOn = false;
    std::vector<uint32_t> soundingVoices;
    std::vector<uint32_t> enabledVoices;
    // The blocks that every enabled voice's functions rest, counted once.
    FunctionsRest functionsRest;
    // Off, every voice's functions are asked every block (tests compare).
    bool restFunctionsTogether = true;
    // The blocks that the enabled voices' resting envelopes rest, counted
    // once, and the enabled voices awake beside them.
    EnvelopesRest envelopesRest;
    std::array<uint32_t, kVoiceCount> envelopesRestAwake{};
    size_t envelopesRestAwakeCount = 0;
    // The matrix's marker passes when the rest started.
    uint32_t envelopesRestMarkerPasses = 0;
    // Off, every voice's envelopes are asked every block and only the silent
    // ones rest, as before the shared rest (tests compare).
    bool restEnvelopesTogether = true;
    // Off, the mix is cleared before the voices add to it and a dry rack
    // copies it to the outputs before the volume scales them, as before the
    // mix was written in place (tests compare).
    bool mixInPlace = true;
    std::array<VoiceSlot, kVoiceCount> voices{};
    HeldNotes heldNotes;
    uint8_t rotationStart = 0;
    float lastPitch = -1.0f;
    uint64_t blockCounter = 1;
    uint32_t spreadRandomState = 0;
    std::array<float, kVoiceCount> voiceSpreadFactor{};
    // The user's dispersion amounts, in the order of kDispersionAmounts.
    std::array<float, 6> customDispersion{};
    HeldNotes heldInputNotes;
    SmallList<kChordCapacity> chordIntervals;
    SmallList<kChordCapacity> chordReleases;
    bool chordActive = false;
    uint32_t reportCounter = 0;
    uint8_t lastStartedVoice = 0;
    bool handOverArmed = false;
    bool envRetrigMode = true;
    bool crossfadeActive = false;
    bool spreadChanged = false;
    float lastSpreadAmount = 0.0f;
    // The spread readouts last reported to the host, normalized; the host's
    // copies start at none.
    std::array<float, kSpreadReadoutIds.size()> reportedSpreads{0.5f, 0.5f, 0.5f};
    std::array<SmallList<kChannelVoiceCapacity>, kChannels> channelVoices{};
    // Set by the micro-tuning client; null plays equal temperament.
    INoteTuning* tuning = nullptr;
    // The processor's own client of the tuning master, registered for its life.
    std::unique_ptr<MtsNoteTuning> tuningClient;
    Processor::EventList arpEvents;
    // All notes off asked since the last block: the keys held down are
    // released before the block's own events (in keyReleases when the block
    // brings no list).
    bool releaseAllKeys = false;
    Processor::EventList keyReleases;
    // The oscillators' unison detune ranges with unison on and off, built
    // here so that switching unison on the audio thread only copies them.
    dsp::ModuleParam unisonSpreadWide;
    dsp::ModuleParam unisonSpreadNarrow;

    // Smoothers.
    std::array<dsp::SmootherSRL, kVoiceCount> glideSmoothers;
    // The glide time mapped from its modulated control, for as long as the
    // control stays where it was (NaN: not mapped yet).
    float glideControl = std::numeric_limits<float>::quiet_NaN();
    float glideTime = 0.0f;
    // Every enabled voice's glide had arrived at the last full pass, at
    // glideTime then: nothing moves until a note, a rate, the voices or
    // the time change. Whoever sets a glide clears it.
    bool glidesSettled = false;
    float settledGlideTime = 0.0f;
    dsp::SmootherSRL spreadWidthSmoother;
    dsp::SmootherSRL stereoCrossfade;
    dsp::SmootherSRL panSpreadSmoother;
    std::array<dsp::SmootherSRL, kPanVoiceCount> panSmoothers;
    dsp::SmootherLPF volumeSmoother;
    // The master volume's gain for the decibels it was last worked out for
    // (NaN: not yet): an exp a block otherwise, for a control that mostly holds.
    float volumeDecibels = std::numeric_limits<float>::quiet_NaN();
    float volumeGain = 1.0f;

    // Work area and the buffers in it.
    float sampleRate = 0.0f;
    uint32_t bufferLength = 0;
    dsp::AlignedFloats workArea;
    VoiceBuffers oscOut0{};
    VoiceBuffers oscOut1{};
    VoiceBuffers oscOut2{};
    VoiceBuffers filterOut0{};
    VoiceBuffers ampEnv{};
    VoiceBuffers oscOut3{};
    VoiceBuffers oscOut4{};
    VoiceBuffers filterOut1{};
    VoiceBuffers env1Out{};
    float* outL = nullptr;
    float* outR = nullptr;
    float* masterGainRamp = nullptr;
    float* mixL = nullptr;
    float* mixR = nullptr;
    float* widthRamp = nullptr;
    float* crossfadeRamp = nullptr;
    std::array<float*, 3> spreadWork{};

    // Wiring of the voice graph.
    OscWiring oscWiring;
    FilterWiring filterWiring;
    EnvelopeWiring envelopeWiring;
    FunctionWiring functionWiring;
    KillerWiring killerWiring;
    std::array<float*, 2> arpInputs{};
    std::array<float*, 2> vcaLeftInputs{};
    std::array<float*, 1> vcaLeftOutputs{};
    std::array<float*, 2> vcaRightInputs{};
    std::array<float*, 1> vcaRightOutputs{};
    std::array<float*, 8> fxInputs{};
    // The blocks' batches, kept from block to block: built anew they would be
    // cleared every block.
    OscBatch oscBatch;
    FilterBatch filterBatch;

private:
    // Audio thread: one block no longer than the prepared one, in the steps
    // below.
    bool RenderChunk(const dsp::ProcessContext& context);
    void ApplyChordMemory(EventList* input);
    void RunArpeggiator(const dsp::ProcessContext& block);
    void PlayArpeggiatorNotes();
    void RunFunctionGenerators(const dsp::ProcessContext& block);
    void ReportSelectedFunction();
    void ReportEnvelopeStages();
    void RunEnvelopesAndModulations(const dsp::ProcessContext& block);
    void StartEnvelopesRest(const dsp::ProcessContext& block, std::span<const uint32_t> awake);
    // The enabled voices that sound, listed in rendered.
    std::span<const uint32_t> SelectRenderedVoices(std::array<uint32_t, kVoiceCount>& rendered) const;
    // One bit per sounding voice.
    uint32_t SoundingMask() const;
    void RenderVoiceModules(const dsp::ProcessContext& block, std::span<const uint32_t> voices,
                            bool copyBHeard);
    void MixStereoSpread(const dsp::ProcessContext& block, bool copyBHeard, float spreadModulation);
    void ApplySpreadWidth(float* left, float* right, uint32_t frames);
    void CrossfadeSpread(const float* mono, const float* left, const float* right, uint32_t frames);
    void ReportSpreadAmounts();
    void ReportSpreadsAtRest();
    void ReportSpreadChanges();
    void MixPanned(const dsp::ProcessContext& block, float spreadModulation);
    void RunEffectRack(const dsp::ProcessContext& block);
    void UpdateGlides();
    // The steps of UpdateControls, in its order.
    void UpdateSessionControls();
    bool UpdateVoicingControls();
    void UpdatePerformanceControls();
    void UpdateChordControls();
    void UpdateArpAndSpreadControls();
    void UpdateMpeControls();
    void UpdateEnvelopeControls();
    void ApplyDispersionEdits();
    // Which spreads follow a change: the oscillators', the filters'.
    struct SpreadTargets
    {
        bool osc = false;
        bool filter = false;
    };
    void ApplySpreads(SpreadTargets targets);
    // An MPE channel's pressure and brightness, as its voices take them.
    float ChannelPressure(uint32_t channel);
    float ChannelBrightness(uint32_t channel);
    void SetChannelPressure(uint32_t channel);
    void SetChannelBrightness(uint32_t channel);
    void ClearBrightness();
    // Runs the clones of the enabled voices, each on its row of the wiring.
    template <typename Cloner, typename Wiring>
    void RunCloner(Cloner& cloner, Wiring& wiring, const dsp::ProcessContext& block);
    void LinkAndRemap();
    void ConfigureTree();
};

} // namespace Brenvik::Processor
