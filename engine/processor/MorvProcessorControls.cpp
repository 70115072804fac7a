/*
 * Turns stored parameter values into voice, oscillator, filter, arpeggiator and modulation state.
 * UpdateControls drives this, running a fixed series of steps that test change flags and act
 * mostly on what was written; the two parameter setters filter values before they are stored. The
 * steps share the voice counts, the list of sounding voices, the voices listed per channel and the
 * modulation matrix. A step that writes a source buffer usually also sets that source's bit in
 * dynamicSources. Some steps write parameters themselves, so a later step can react to an earlier
 * one.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/processor/DispersionConditions.h"
#include "engine/processor/MorvProcessor.h"
#include "engine/processor/MorvProcessorInputs.h"
#include "engine/processor/MtsNoteTuning.h"

namespace Brenvik::Processor
{

namespace
{

// Seed ids start right after the ids counted by Envelopes::kParameterCount; UpdateEnvelopeControls
// writes six of them.
constexpr uint32_t kFirstEnvelopeSeed = Envelopes::kParameterCount;
constexpr uint32_t kArpInternalMode = 15;
// Semitones of bend at full deflection, picked by the stepped range parameter: step 1 gives 2 and
// step 6 gives 11. The Step call that indexes it takes its limit from size(), so entries can be
// added without touching that call.
constexpr std::array<float, 9> kBendRanges = {1, 2, 3, 4, 5, 7, 11, 12, 24};

// log2 as the key source has always computed it.
float FastLog2(float x)
{
    // The float's raw bits scaled by 2^-23 give the biased exponent plus a linear fraction, and
    // the last terms correct the curve between powers of two. For x = 1 the bits give 127 and the
    // mantissa is 0.5, so 127 - 124.2255 - 0.7490 - 2.0255 comes to about 0. memcpy is used
    // because reading a float through an integer pointer is undefined.
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof(bits));
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F000000u;
    float mantissa = 0.0f;
    std::memcpy(&mantissa, &mantissaBits, sizeof(mantissa));
    return static_cast<float>(bits) * 1.1920929e-7f - 124.22552f - 1.4980303f * mantissa -
           1.72588f / (0.35208872f + mantissa);
}

// Integer step of a stepped value, held to [0, last]; NaN reads as 0.
uint32_t Step(float value, uint32_t last)
{
    // The negated test also catches NaN, which fails every ordered comparison. Positive values are
    // cut, not rounded, so 2.9 gives 2.
    if (!(value > 0.0f))
        return 0;
    return std::min(static_cast<uint32_t>(value), last);
}

} // namespace

// Maps the stepped polyphony value to a number of voices: 0 to 7 give 1 to 8, 8 gives 12 and
// anything above 8 gives 16. Fractions are cut, so 7.5 still gives 8. Negative values and NaN give
// one voice, so the result is never zero.
uint8_t MorvProcessor::VoicesForPolyphony(float value)
{
    if (!(value >= 0.0f))
        return 1;
    if (value >= 8.0f)
        return value == 8.0f ? 12 : 16;
    return static_cast<uint8_t>(std::clamp(static_cast<int32_t>(value + 1.0f), 1, 16));
}

// Audio thread. Values from the host are stored finite and in range; the
// integers taken from them can then never index past the voices.
bool MorvProcessor::SetParameter(uint32_t id, float normalizedValue)
{
    // NaN has to be refused here because std::clamp hands it back unchanged.
    if (std::isnan(normalizedValue))
        return false;
    // Ids below this bound pass through without being clamped here.
    if (id >= kFirstProcessorParamId)
        normalizedValue = std::clamp(normalizedValue, 0.0f, 1.0f);
    // Every write that turns it on acts, as the host pulses it on and off.
    if (id == kAllNotesOffId && normalizedValue >= 0.5f)
        releaseAllKeys = true;
    return MorvSynthProcessor::SetParameter(id, normalizedValue);
}

// Audio thread.
bool MorvProcessor::SetParameterValue(uint32_t id, float realValue)
{
    if (std::isnan(realValue))
        return false;
    // The upper bound keeps ProcessorParam from being asked for an id past the table.
    if (id >= kFirstProcessorParamId && id < kParameterCount)
    {
        // std::clamp needs its low bound first, and a record may run from a larger minValue to a
        // smaller maxValue, so the two are sorted before use.
        const dsp::ModuleParam& record = ProcessorParam(id);
        realValue = std::clamp(realValue, std::min(record.minValue, record.maxValue),
                               std::max(record.minValue, record.maxValue));
    }
    return MorvSynthProcessor::SetParameterValue(id, realValue);
}

// Audio thread.
void MorvProcessor::UpdateVoicePitch(uint32_t v)
{
    if (v >= kVoiceCount)
        return;
    const VoiceSlot& slot = voices[v];
    const dsp::SmootherSRL& glide = glideSmoothers[v];
    float n = glide.current;
    // Rounding goes toward the side the glide came from. At 62.3 on the way up to 64 the voice
    // sounds 62, and on the way down to 60 it sounds 63. Retuning is added after the rounding,
    // which would otherwise remove its fraction, and the clamp before the cast keeps a negative or
    // large value out of the uint8_t.
    if (OwnNormalized(kPortamentoQuantizedId) >= 0.5f)
    {
        // The heard pitch moves in whole semitones behind the glide.
        n = n >= glide.target ? std::ceil(n) : std::floor(n);
        n += Retuning(static_cast<uint8_t>(std::clamp(n, 0.0f, 127.0f)), slot.channel);
        n = std::clamp(n, 0.0f, 127.0f);
    }
    // The bend is in semitones: a wheel value of 0.5 with a range of 2 adds 1.
    float bend = Own(kPitchBendId) * kBendRanges[Step(Own(kPitchBendRangeId), kBendRanges.size() - 1)];
    // The channel's own bend adds to the wheel's and has a separate range. The mask keeps the
    // channel offset within 0 to 15.
    if (OwnNormalized(kMPEEnabledId) > 0.5f)
        bend += Own(kMPEPitchRangeId) * Own(kMPEPitchBend0Id + (slot.channel & 0x0F));
    // With this switch on, the first oscillator input stays unbent while the second still follows
    // the bend.
    const float bend1 = OwnNormalized(kBendOsc2OnlyId) > 0.5f ? 0.0f : bend;

    MorvOscSpreaded& osc = OscModule().Clone(v);
    // The inputs count octaves from note 24: note 60 gives 3, and note 0 gives the lower limit of
    // -2. The filter input below takes n without either bend.
    osc.SetParameterValue(MorvOsc::KeyCV1, std::clamp((n + bend1) / 12.0f - 2.0f, -2.0f, 9.0f));
    osc.SetParameterValue(MorvOsc::KeyCV2, std::clamp((n + bend) / 12.0f - 2.0f, -2.0f, 9.0f));
    FilterModule().Clone(v).SetParameterValue(Filter::KeyCV, std::clamp(n / 12.0f - 2.0f, -2.0f, 9.0f));

    // The key source moves in whole semitones, bend included, and maps 0 to 120 onto -1 to 1. Key
    // 60 gives 261.6 Hz, a y of about 60 and a value near 0. Keys above 120 all read about 1.
    const float key = std::clamp(std::round(n + bend), 0.0f, 127.0f);
    const float frequency = 8.175799f * std::exp2(key / 12.0f);
    const float y = 12.0f * FastLog2(frequency / 261.6256f) + 60.0f;
    const float value = std::clamp(y, 0.0f, 120.0f) / 60.0f - 1.0f;
    ModulationMatrix& matrix = Modulations().Matrix();
    // An unchanged value is neither written nor flagged, so a bend that stays within the same
    // semitone leaves the source alone.
    if (float* source = matrix.GetVoiceSourceBuffer(v, kKeySource).second;
        source != nullptr && source[0] != value)
    {
        source[0] = value;
        matrix.dynamicSources |= uint64_t{1} << kKeySource;
    }
}

// Audio thread.
void MorvProcessor::UpdateUnisonIndices()
{
    // The divisor is the unison size, or the voice limit capped at 8 when unison is off. With a
    // unison of 3, voices 0 to 5 get the indices 0, 1, 2, 0, 1, 2. It depends on unisonOn,
    // unisonCount and the voice limit, so call it after those are set.
    const uint32_t a =
        unisonOn ? std::clamp<uint32_t>(unisonCount, 1u, 8u) : std::min<uint32_t>(VoiceLimit(), 8u);
    OscModule().SetParameterValue(MorvOsc::UnisonNb, static_cast<float>(a));
    for (uint32_t c = 0; c < kVoiceCount; ++c)
        OscModule().Clone(c).SetParameterValue(MorvOsc::VoiceIndex, static_cast<float>(c % a));
}

// Keeps the dispersion amounts and the condition selector in step. An amount edited under the
// custom condition is stored and passed on, one edited under a preset condition moves the selector
// to custom, and a changed selector rewrites all the amounts. The edit half is skipped during a
// preset load, so that loaded amounts are not taken for edits by hand.
void MorvProcessor::ApplyDispersionEdits()
{
    if (!presetLoading && !OwnChanged(kPresetLoadingId))
    {
        for (size_t k = 0; k < kDispersionAmounts.size(); ++k)
        {
            const DispersionAmount& amount = kDispersionAmounts[k];
            if (!OwnChanged(amount.processorId))
                continue;
            const float w = OwnNormalized(amount.processorId);
            if (Step(Own(kConditionId), kCustomCondition) == kCustomCondition)
            {
                customDispersion[k] = w;
                SetParameter(amount.treeId, w);
                continue;
            }
            // The first edit under a preset condition only switches to the
            // user's own amounts.
            MorvSynthProcessor::SetParameterValue(kConditionId, static_cast<float>(kCustomCondition));
            AddParameterChange(static_cast<int32_t>(kConditionId), 1.0f);
            // The other amounts are copied from what the preset condition currently shows, so
            // moving one control does not make the rest jump to older custom values.
            for (size_t j = 0; j < kDispersionAmounts.size(); ++j)
            {
                if (j != k)
                    customDispersion[j] = OwnNormalized(kDispersionAmounts[j].processorId);
            }
        }
    }
    if (OwnChanged(kConditionId))
    {
        const uint32_t condition = Step(Own(kConditionId), kCustomCondition);
        for (size_t k = 0; k < kDispersionAmounts.size(); ++k)
        {
            const DispersionAmount& amount = kDispersionAmounts[k];
            // Amounts written with the custom condition (a restored state, an
            // engine's first block) are the custom amounts themselves.
            if (condition == kCustomCondition && OwnChanged(amount.processorId))
                customDispersion[k] = OwnNormalized(amount.processorId);
            // The short-circuit matters: conditions is indexed just for values below
            // kCustomCondition, and the custom condition reads customDispersion instead.
            const float value =
                condition < kCustomCondition ? amount.conditions[condition] : customDispersion[k];
            SetParameter(amount.treeId, value);
            dsp::ModuleParam& record = ProcessorParam(amount.processorId);
            record.normalized = value;
            record.valueState = dsp::NormalizedNewer;
            AddParameterChange(static_cast<int32_t>(amount.processorId), value);
        }
    }
}

// Scales the stereo spread amounts by the common factor x. The oscillator has one global amount,
// while filters are set per sounding voice with that voice's own factor. With x = 0.5 and an
// oscillator amount of 0.8, s is 0.4. SetParameter takes normalized values, hence the conversion
// through the record.
void MorvProcessor::ApplySpreads(SpreadTargets targets)
{
    const float x = OwnNormalized(kSpreadWithModulationId);
    if (targets.osc)
    {
        const float s = Own(kOscSpreadAmountId) * x;
        if (dsp::ModuleParam* record = OscModule().ParameterRecord(MorvOscSpreaded::kGlobalAmountParam))
            OscModule().SetParameter(MorvOscSpreaded::kGlobalAmountParam, record->ToNormalized(s));
    }
    if (targets.filter)
    {
        for (uint32_t v : soundingVoices)
        {
            if (v >= kVoiceCount)
                continue;
            FilterSpreaded& spread = FilterModule().Clone(v);
            const float s = voiceSpreadFactor[v] * x * Own(kFilterSpreadAmountId);
            if (dsp::ModuleParam* record = spread.ParameterRecord(FilterSpreaded::kGlobalAmountParam))
                spread.SetParameter(FilterSpreaded::kGlobalAmountParam, record->ToNormalized(s));
        }
    }
}

// Channel and global pressure add up and saturate: 0.7 and 0.5 give 1. The channel is an offset
// from the first id, so it must be below kChannels.
float MorvProcessor::ChannelPressure(uint32_t channel)
{
    return std::clamp(OwnNormalized(kMPEAftertouch0Id + channel) + OwnNormalized(kAfterTouchId), 0.0f, 1.0f);
}

float MorvProcessor::ChannelBrightness(uint32_t channel)
{
    return std::clamp(OwnNormalized(kMPEBrightness0Id + channel) + OwnNormalized(kMPEGlobalBrightnessId),
                      0.0f, 1.0f);
}

// Gives the channel's voices their summed pressure. The value is used as it is, unlike the shared
// pressure in UpdatePerformanceControls, which is cubed. The source is flagged even if the channel
// holds no voice.
void MorvProcessor::SetChannelPressure(uint32_t channel)
{
    ModulationMatrix& matrix = Modulations().Matrix();
    const float value = ChannelPressure(channel);
    for (uint8_t v : channelVoices[channel])
    {
        if (float* source = matrix.GetVoiceSourceBuffer(v, kPressureSource).second)
            source[0] = value;
    }
    matrix.dynamicSources |= uint64_t{1} << kPressureSource;
}

void MorvProcessor::SetChannelBrightness(uint32_t channel)
{
    ModulationMatrix& matrix = Modulations().Matrix();
    const float value = ChannelBrightness(channel);
    for (uint8_t v : channelVoices[channel])
    {
        if (float* source = matrix.GetVoiceSourceBuffer(v, kBrightnessSource).second)
            source[0] = value;
    }
    matrix.dynamicSources |= uint64_t{1} << kBrightnessSource;
}

// Brightness is MPE's alone: without it no voice keeps what its channel
// gave it, and its routes read nothing.
void MorvProcessor::ClearBrightness()
{
    ModulationMatrix& matrix = Modulations().Matrix();
    for (uint32_t v = 0; v < kVoiceCount; ++v)
    {
        // The whole buffer is cleared, not just its first frame, so no later frame keeps an old
        // value. The shared buffer gets the same treatment after the loop.
        const auto [frames, source] = matrix.GetVoiceSourceBuffer(v, kBrightnessSource);
        if (source != nullptr)
            std::fill_n(source, frames, 0.0f);
    }
    const auto [frames, shared] = matrix.GetSourceBuffer(kBrightnessSource);
    if (shared != nullptr)
        std::fill_n(shared, frames, 0.0f);
}

// Audio thread. The order of the steps matters: later steps read what
// earlier ones set.
bool MorvProcessor::UpdateControls(const dsp::ProcessContext&)
{
    UpdateSessionControls();
    // Must come before Reset, which then runs with the new voice counts. Switching unison on leads
    // to a reset; switching it off alone does not, as the surplus voices are faded instead.
    const bool unisonOnChanged = UpdateVoicingControls();
    if (OwnChanged(kPolyphonyId) || OwnChanged(kUnisonNbId) || (unisonOnChanged && unisonOn))
        Reset(false);
    UpdatePerformanceControls();
    UpdateChordControls();
    UpdateArpAndSpreadControls();
    UpdateMpeControls();
    UpdateEnvelopeControls();
    return true;
}

// The tuning master's presence, panic, the sustain hand-over, dispersion and
// the arpeggiator's mode.
void MorvProcessor::UpdateSessionControls()
{
    if (tuningClient != nullptr)
    {
        // Refreshed on each call rather than on a change, since the master can come or go without
        // any parameter write.
        dsp::ModuleParam& hasMaster = ProcessorParam(kMTSHasMasterId);
        hasMaster.normalized = tuningClient->client.IsOnline() ? 1.0f : 0.0f;
        hasMaster.valueState = dsp::NormalizedNewer;
    }
    // Needs both a write and a high value, so a switch left on does not silence the voices again
    // in later blocks.
    if (OwnChanged(kPanicId) && OwnNormalized(kPanicId) > 0.5f)
        Silence();
    if (OwnChanged(kSustainId) && OwnNormalized(kSustainId) < 0.5f)
        handOverArmed = false;

    ApplyDispersionEdits();

    if (OwnChanged(kArpModeInternalId))
    {
        // The public modes 0 to 5 skip the arpeggiator's mode 1: 0 stays 0, 1 becomes 2 and 5
        // becomes 6. Fractional, out-of-range and NaN values fail the test and leave the mode as
        // it was.
        constexpr float kModes[6] = {0, 2, 3, 4, 5, 6};
        const float mode = Own(kArpModeInternalId);
        if (mode >= 0.0f && mode <= 5.0f && mode == std::floor(mode))
            Arp().SetParameterValue(kArpInternalMode, kModes[static_cast<uint32_t>(mode)]);
    }
}

// Unison and polyphony; true when unison was switched on or off.
bool MorvProcessor::UpdateVoicingControls()
{
    const bool unisonOnChanged = OwnChanged(kUnisonOnId);
    if (unisonOnChanged || OwnChanged(kUnisonNbId))
    {
        unisonOn = OwnNormalized(kUnisonOnId) > 0.5f;
        // At least 1, because the count is used as a divisor in the fade-out loop below.
        unisonCount = static_cast<uint8_t>(std::clamp<uint32_t>(Step(Own(kUnisonNbId), 8), 1u, 8u));
        voiceCount = VoicesForPolyphony(Own(kPolyphonyId));
        // The spread range depends on the switch alone, so a change of unison size leaves it as it
        // is.
        if (unisonOnChanged)
            OscModule().SetUnisonSpreadRange(unisonOn ? unisonSpreadWide : unisonSpreadNarrow);
        if (unisonOn)
        {
            UpdateUnisonIndices();
            ResetVoiceList();
        }
        else if (unisonOnChanged)
        {
            UpdateUnisonIndices();
            // The voices unison took are faded out.
            for (uint32_t c = 0; c < VoiceLimit(); ++c)
            {
                // Voices are grouped in runs of unisonCount, and the first of each run keeps
                // sounding. With a count of 3, voices 0, 3 and 6 stay while 1, 2, 4 and 5 fade
                // out.
                if (!IsSounding(c) || c % unisonCount == 0)
                    continue;
                Envelopes& envelopes = EnvelopesModule().Clone(c);
                envelopes.SetParameter(kEnv1Gate, 0.0f);
                envelopes.SetParameter(kEnv2Gate, 0.0f);
                VoiceKillerModule().Clone(c).SetParameterValue(VoiceKiller::kStateParam, VoiceKiller::Fading);
                voices[c].state = Killing;
            }
        }
    }
    if (OwnChanged(kPolyphonyId))
    {
        voiceCount = VoicesForPolyphony(Own(kPolyphonyId));
        // Polyphony may not fall below the unison size. With a unison of 4 and a polyphony value
        // of 1, which means 2 voices, the count is raised to 4 and polyphony is reported as 3, the
        // value that stands for 4 voices.
        if (voiceCount < unisonCount)
        {
            voiceCount = unisonCount;
            AddParameterChange(
                static_cast<int32_t>(kPolyphonyId),
                ProcessorParam(kPolyphonyId).ToNormalized(static_cast<float>(unisonCount - 1)));
            AddParameterChange(static_cast<int32_t>(kUnisonNbId),
                               ProcessorParam(kUnisonNbId).ToNormalized(static_cast<float>(voiceCount)));
        }
        // Has to follow the final voice count, since with unison off the indices wrap at the voice
        // limit.
        UpdateUnisonIndices();
        ResetVoiceList();
    }
    return unisonOnChanged;
}

// The wheel, the bend, the master tune and the pressure.
void MorvProcessor::UpdatePerformanceControls()
{
    ModulationMatrix& matrix = Modulations().Matrix();
    const bool mpe = OwnNormalized(kMPEEnabledId) > 0.5f;
    if (OwnChanged(kModWheelId))
    {
        if (float* wheel = matrix.GetSourceBuffer(kModWheelSource).second)
            wheel[0] = OwnNormalized(kModWheelId);
        matrix.dynamicSources |= uint64_t{1} << kModWheelSource;
    }
    if (OwnChanged(kPitchBendId) || OwnChanged(kPitchBendRangeId))
    {
        // Voices that are not sounding are passed over; UpdateVoicePitch reads the bend afresh
        // when it is next called for them.
        for (uint32_t v : soundingVoices)
            UpdateVoicePitch(v);
    }
    if (OwnChanged(kMasterTuneId))
        OscModule().SetParameter(MorvOsc::MasterTune, OwnNormalized(kMasterTuneId));

    if (OwnChanged(kAfterTouchId))
    {
        const float a = OwnNormalized(kAfterTouchId);
        if (mpe)
        {
            // Global pressure is part of each channel's sum, so a change to it has to reach all
            // channels.
            for (uint32_t j = 0; j < kChannels; ++j)
                SetChannelPressure(j);
        }
        else
        {
            if (Own(kAftertouchTypeId) != 0.0f)
            {
                // Shared again before the write, so that the switch below
                // does not clear what this message brought.
                MorvSynthProcessor::SetParameterValue(kAftertouchTypeId, 0.0f);
                matrix.SetSourceGlobal(kPressureSource, /*global=*/true, /*clear=*/true);
            }
            float* pressure = matrix.GetSourceBuffer(kPressureSource).second;
            // The shared pressure follows a cubic curve, which gives finer control at light touch:
            // 0.5 becomes 0.125.
            if (pressure != nullptr && pressure[0] != a * a * a)
            {
                pressure[0] = a * a * a;
                matrix.dynamicSources |= uint64_t{1} << kPressureSource;
            }
        }
    }
    if (OwnChanged(kMPEGlobalBrightnessId) && mpe)
    {
        for (uint32_t j = 0; j < kChannels; ++j)
            SetChannelBrightness(j);
    }
    if (OwnChanged(kAftertouchTypeId))
    {
        const bool polyphonic = Own(kAftertouchTypeId) == 1.0f;
        // Key pressure switches the source itself before it writes the
        // pressed voice: what it wrote stays.
        const bool switched = ((matrix.globalSourceMask >> kPressureSource & 1u) != 0) == polyphonic;
        matrix.SetSourceGlobal(kPressureSource, !polyphonic, true);
        // After a real move to per-voice pressure, sounding voices start from zero until their own
        // key pressure arrives.
        if (polyphonic && switched)
        {
            for (uint32_t v : soundingVoices)
            {
                if (float* source = matrix.GetVoiceSourceBuffer(v, kPressureSource).second)
                    source[0] = 0.0f;
            }
        }
    }
}

// Keeps the chord's intervals and queues those whose notes have to end. Switching the chord off
// queues all of them for release but leaves chordIntervals intact, so switching it on again brings
// back the same chord.
void MorvProcessor::UpdateChordControls()
{
    // Every step below follows a write; most blocks have none.
    if (!anyParamChanged)
        return;
    if (OwnChanged(kChordId))
    {
        const bool on = OwnNormalized(kChordId) > 0.5f;
        if (!on && chordActive)
        {
            for (uint8_t interval : chordIntervals)
                chordReleases.Append(interval);
        }
        chordActive = on;
    }
    for (uint8_t i = 1; i <= 24; ++i)
    {
        const uint32_t id = kChordKey1Id + i;
        if (!OwnChanged(id))
            continue;
        if (OwnNormalized(id) >= 0.5f)
        {
            // Writing an interval that is already on must not store it twice, as a single Remove
            // is made when it goes off.
            if (!chordIntervals.Contains(i))
                chordIntervals.Append(i);
        }
        else if (chordIntervals.Remove(i))
        {
            chordReleases.Append(i);
        }
    }
}

// The arpeggiator's switch, the function sources' polyphony, panning and
// the stereo spreads.
void MorvProcessor::UpdateArpAndSpreadControls()
{
    // spreadChanged is tested as well because it is a separate flag that can be pending in a block
    // without parameter writes.
    if (!anyParamChanged && !spreadChanged)
        return;
    ModulationMatrix& matrix = Modulations().Matrix();
    if (OwnChanged(kArpOnId))
        Arp().SetParameter(engine::ArpSeq<1>::kArpSeqMode, OwnNormalized(kArpOnId) >= 0.5f ? 1.0f : 0.0f);
    // The function sources are the matrix's sources 0 to 3, so k serves as both the parameter
    // offset and the source index. A value below 0.5 makes the source shared.
    for (uint32_t k = 0; k < 4; ++k)
    {
        if (OwnChanged(kFunc1PolyId + k))
            matrix.SetSourceGlobal(k, OwnNormalized(kFunc1PolyId + k) < 0.5f, true);
    }
    // The global amount drives the panning in mode 0 alone; in the other mode the smoother keeps
    // its last target.
    if ((OwnChanged(kSpreadGlobalAmountId) || OwnChanged(kSpreadModeId)) && Step(Own(kSpreadModeId), 1) == 0)
        panSpreadSmoother.SetTarget(OwnNormalized(kSpreadGlobalAmountId));
    for (uint32_t k = 0; k < kPanVoiceCount; ++k)
    {
        if (OwnChanged(kPanVoice1Id + k))
            panSmoothers[k].SetTarget(Own(kPanVoice1Id + k));
    }

    if (spreadChanged)
    {
        const float x = OwnNormalized(kSpreadWithModulationId);
        ApplySpreads({.osc = true, .filter = true});
        // The crossfade starts only when the amount leaves or reaches zero: 0 to 0.3 fades in, 0.3
        // to 0.6 starts nothing and 0.6 to 0 fades out. lastSpreadAmount is updated after both
        // tests, since they compare against the earlier amount.
        if (lastSpreadAmount == 0.0f && x != 0.0f)
        {
            crossfadeActive = true;
            stereoCrossfade.SetTarget(1.0f);
        }
        else if (lastSpreadAmount != 0.0f && x == 0.0f)
        {
            crossfadeActive = true;
            stereoCrossfade.SetTarget(0.0f);
        }
        lastSpreadAmount = x;
        spreadChanged = false;
        // The width is half the amount, so a full amount of 1 gives 0.5.
        spreadWidthSmoother.SetTarget(0.5f * x);
    }
    if (OwnChanged(kOscSpreadAmountId))
        ApplySpreads({.osc = true});
    if (OwnChanged(kFilterSpreadAmountId))
        ApplySpreads({.filter = true});
}

// The per-channel expression of MPE, after its switch.
void MorvProcessor::UpdateMpeControls()
{
    ModulationMatrix& matrix = Modulations().Matrix();
    const bool mpe = OwnNormalized(kMPEEnabledId) > 0.5f;
    if (OwnChanged(kMPEEnabledId))
    {
        if (!mpe)
            ClearBrightness();
        matrix.dynamicSources |= uint64_t{1} << kBrightnessSource;
        // Switching in either direction drops the global pressure and moves the pressure source to
        // per-voice or shared, with the aftertouch type set to match.
        SetParameter(kAfterTouchId, 0.0f);
        matrix.SetSourceGlobal(kPressureSource, !mpe, true);
        MorvSynthProcessor::SetParameterValue(kAftertouchTypeId, mpe ? 1.0f : 0.0f);
        // Voices begun before the switch leave the channel lists, so channel messages no longer
        // reach them through these lists.
        for (auto& list : channelVoices)
            list.Clear();
    }
    // Without MPE the per-channel writes have no effect here. With it, a channel's bend moves just
    // the voices listed for that channel.
    if (mpe)
    {
        for (uint32_t j = 0; j < kChannels; ++j)
        {
            if (OwnChanged(kMPEPitchBend0Id + j))
            {
                for (uint8_t v : channelVoices[j])
                    UpdateVoicePitch(v);
            }
            if (OwnChanged(kMPEAftertouch0Id + j))
                SetChannelPressure(j);
            if (OwnChanged(kMPEBrightness0Id + j))
                SetChannelBrightness(j);
        }
    }
}

// Spreads two seeds over six consecutive parameters: offsets 0 to 2 come from the first and 3 to 5
// from the second, each set 100 apart. A first seed of 7 gives 7, 107 and 207, so the three differ
// yet repeat for the same seed. A write to either seed sets all six again.
void MorvProcessor::UpdateEnvelopeControls()
{
    if (OwnChanged(kEnvelope1SeedId) || OwnChanged(kEnvelope2SeedId))
    {
        const float s1 = Own(kEnvelope1SeedId);
        const float s2 = Own(kEnvelope2SeedId);
        EnvelopesCloner& envelopes = EnvelopesModule();
        envelopes.SetParameterValue(kFirstEnvelopeSeed + 0, s1);
        envelopes.SetParameterValue(kFirstEnvelopeSeed + 3, s2);
        envelopes.SetParameterValue(kFirstEnvelopeSeed + 1, s1 + 100.0f);
        envelopes.SetParameterValue(kFirstEnvelopeSeed + 4, s2 + 100.0f);
        envelopes.SetParameterValue(kFirstEnvelopeSeed + 2, s1 + 200.0f);
        envelopes.SetParameterValue(kFirstEnvelopeSeed + 5, s2 + 200.0f);
    }
    if (OwnChanged(kEnvRetrigModeId))
        envRetrigMode = Own(kEnvRetrigModeId) == 1.0f;
}

} // namespace Brenvik::Processor
