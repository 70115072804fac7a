/*
 * Turns note-ons, note-offs and key pressure into voices that start, change key or end. NoteOn
 * picks a voice and either starts it at once through StartVoices or, when envelopes retrigger and
 * the voice still sounds, fades it and queues the note. EndVoices later finds the finished fade
 * and starts the queued note if its key is still down. Whether a voice is held or released is told
 * by its envelope gate, not by its slot state. The methods share soundingVoices, kept in ascending
 * order, and heldNotes, whose last entry is the newest key.
 */
#include <algorithm>
#include <cmath>

#include "engine/processor/MorvProcessor.h"
#include "engine/processor/MorvProcessorInputs.h"

namespace Brenvik::Processor
{

namespace
{

// Callers write the source's value first and then set its bit here; the mask has 64 bits, so
// source must stay below 64.
void MarkSourceChanged(ModulationMatrix& matrix, uint32_t source)
{
    matrix.dynamicSources |= uint64_t{1} << source;
}

} // namespace

// Never returns 0, which NoteOn relies on when it takes a remainder by this count.
uint32_t MorvProcessor::VoiceLimit() const
{
    return std::clamp<uint32_t>(voiceCount, 1u, kVoiceCount);
}

// SetGates always writes both envelopes together, so reading the first gate is enough.
bool MorvProcessor::GateOpen(uint32_t voice)
{
    return EnvelopesModule().Clone(voice).GetParameter(kEnv1Gate) != 0.0f;
}

float MorvProcessor::AmplitudeLevel(uint32_t voice)
{
    return EnvelopesModule().Clone(voice).env2Level;
}

void MorvProcessor::SetGates(uint32_t voice, float gate)
{
    Envelopes& envelopes = EnvelopesModule().Clone(voice);
    envelopes.SetParameter(kEnv1Gate, gate);
    envelopes.SetParameter(kEnv2Gate, gate);
}

bool MorvProcessor::IsSounding(uint32_t voice) const
{
    return std::find(soundingVoices.begin(), soundingVoices.end(), voice) != soundingVoices.end();
}

// An offset in note numbers; without a tuning it is 0 and the key keeps its plain pitch.
float MorvProcessor::Retuning(uint8_t note, uint8_t channel)
{
    return tuning != nullptr ? tuning->RetuningOffset(note, channel) : 0.0f;
}

// Searches every channel's list, so the caller need not know which channel the voice followed
// before.
void MorvProcessor::RemoveFromChannels(uint8_t voice)
{
    for (auto& list : channelVoices)
        list.Remove(voice);
}

// Audio thread.
void MorvProcessor::NoteOn(uint8_t note, uint8_t velocity, uint8_t channel)
{
    if (tuning != nullptr && tuning->FiltersNote(note, channel))
    {
        // Taken out of the held keys as well, or a later hand-over could still play the filtered
        // note.
        heldNotes.Erase(note);
        return;
    }
    const uint32_t count = VoiceLimit();
    const uint32_t unison = std::clamp<uint32_t>(unisonCount, 1u, 8u);

    // Released voices go first, quietest first, then held ones, oldest
    // first; ties go to the lower voice. A fading voice is never taken.
    auto chooseVictim = [this](uint32_t limit, uint32_t stride)
    {
        int32_t best = -1;
        bool bestHeld = true;
        float bestLevel = 0.0f;
        uint64_t bestAge = 0;
        for (uint32_t v = 0; v < limit; v += stride)
        {
            if (voices[v].state == Killing)
                continue;
            const bool held = GateOpen(v);
            // Levels are compared only between released voices, so a held one gets a placeholder.
            const float level = held ? 0.0f : AmplitudeLevel(v);
            const uint64_t age = voices[v].startBlock;
            // The first candidate is taken as it comes, and later ones must be strictly better.
            // With voice 2 held and voices 5 and 6 released at levels 0.3 and 0.1, the choice
            // moves from 2 to 5 to 6.
            bool better = best < 0;
            if (!better && held != bestHeld)
                better = !held;
            else if (!better && !held)
                better = level < bestLevel;
            else if (!better)
                better = age < bestAge;
            if (better)
            {
                best = static_cast<int32_t>(v);
                bestHeld = held;
                bestLevel = level;
                bestAge = age;
            }
        }
        // If every candidate is fading, none qualifies and voice 0 is returned; in retrigger mode
        // KillAndQueue then just replaces its queued note.
        return static_cast<uint8_t>(best < 0 ? 0 : best);
    };

    if (!unisonOn)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // The search starts at a moving position, so that successive notes spread over the
            // voices. With 4 voices and rotationStart at 6 it tries 2, 3, 0, 1.
            const auto v = static_cast<uint8_t>((rotationStart + i) % count);
            if (voices[v].state == Free)
            {
                StartVoices(v, note, velocity, channel, {.addToActive = true});
                return;
            }
        }
        const uint8_t victim = chooseVictim(count, 1);
        if (envRetrigMode)
            KillAndQueue(victim, note, velocity, channel);
        else
            StartVoices(victim, note, velocity, channel, {.legato = true});
        return;
    }

    if (unison < count)
    {
        // Only whole groups are used: 8 voices with a unison of 3 give groups at 0 and 3, and
        // voices 6 and 7 stay idle.
        const uint32_t groups = count / unison;
        for (uint32_t g = 0; g < groups; ++g)
        {
            const uint32_t leader = g * unison;
            bool allFree = true;
            for (uint32_t k = 0; k < unison; ++k)
                allFree = allFree && voices[leader + k].state == Free;
            if (allFree)
            {
                StartVoices(static_cast<uint8_t>(leader), note, velocity, channel, {.addToActive = true});
                return;
            }
        }
        // Only the leaders are compared, each standing for its whole group.
        const uint8_t leader = chooseVictim(groups * unison, unison);
        if (envRetrigMode)
            KillAndQueue(leader, note, velocity, channel);
        else
            StartVoices(leader, note, velocity, channel, {.addToActive = true, .legato = true});
        return;
    }

    // One group from voice 0.
    if (voices[0].state == Free)
    {
        StartVoices(0, note, velocity, channel, {.addToActive = true});
    }
    else if (GateOpen(0))
    {
        // The key is still down, so the group moves to the new note without a restart.
        StartVoices(0, note, velocity, channel, {.legato = true});
    }
    else if (AmplitudeLevel(0) > 0.0f)
    {
        if (!envRetrigMode)
        {
            StartVoices(0, note, velocity, channel, {.addToActive = true, .legato = true});
            return;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!IsSounding(i))
            {
                // With unison on, StartVoices would start a whole stack from voice i. Switching it
                // off for the call restarts just this one, which has already ended and has nothing
                // to fade.
                unisonOn = false;
                StartVoices(static_cast<uint8_t>(i), note, velocity, channel, {.addToActive = true});
                unisonOn = true;
                continue;
            }
            if (voices[i].state == Killing)
                continue;
            VoiceKillerModule().Clone(i).SetParameterValue(VoiceKiller::kStateParam, VoiceKiller::Fading);
            SetGates(i, 0.0f);
            voices[i].state = Killing;
            voices[i].pendingNote = note;
            voices[i].pendingVelocity = velocity;
            voices[i].pendingChannel = channel;
        }
    }
    else
    {
        StartVoices(0, note, velocity, channel, {.addToActive = true});
    }
}

// Audio thread.
void MorvProcessor::StartVoices(uint8_t first, uint8_t note, uint8_t velocity, uint8_t channel,
                                VoiceStart start)
{
    if (note >= 128 || first >= kVoiceCount)
        return;
    const uint32_t n = unisonOn ? std::clamp<uint32_t>(unisonCount, 1u, 8u) : 1u;
    const bool mpe = OwnNormalized(kMPEEnabledId) > 0.5f;
    const bool quantized = OwnNormalized(kPortamentoQuantizedId) > 0.5f;
    ModulationMatrix& matrix = Modulations().Matrix();

    for (uint32_t k = 0; k < n; ++k)
    {
        const uint32_t v = first + k;
        if (v >= kVoiceCount)
            break;
        const auto voice = static_cast<uint8_t>(v);

        // A voice follows one channel only.
        RemoveFromChannels(voice);
        if (mpe)
            channelVoices[channel & 0x0F].Append(voice);
        VoiceSlot& slot = voices[v];
        // The pitch below takes the bend of the note's own channel, not the
        // one of the voice's last note.
        slot.channel = channel;

        // An offset of -0.32 on note 69 gives a target of 68.68. With quantized portamento the
        // target stays the plain note number here.
        float pitch = static_cast<float>(note);
        if (!quantized)
            pitch = std::clamp(pitch + Retuning(note, channel), 0.0f, 127.0f);
        if (lastPitch == -1.0f)
        {
            // The very first note does not glide.
            lastPitch = pitch;
            // Every voice's glide is set, not just this one's, so the other voices also make their
            // first glide from this pitch.
            for (dsp::SmootherSRL& glide : glideSmoothers)
                glide.SetValue(pitch);
        }
        dsp::SmootherSRL& glide = glideSmoothers[v];
        glidesSettled = false;
        glide.SetTarget(pitch);
        // The floor keeps the ramp time above zero; it must be set before the coefficients are
        // worked out from it.
        glide.rampTime = std::max(Own(kPortamentoId), 1e-12f);
        glide.UpdateCoefficients();
        UpdateVoicePitch(v);

        if (!start.legato)
        {
            SetGates(v, 1.0f);
            FunctionsModule().Clone(v).Retrigger(Functions::kAllFunctions);
            for (int32_t f = 0; f < 4; ++f)
            {
                // Monophonic functions live on voice 0.
                if (OwnNormalized(kFunc1PolyId + static_cast<uint32_t>(f)) <= 0.5f)
                    FunctionsModule().Clone(0).Retrigger(f);
            }
            FilterSpreaded& filter = FilterModule().Clone(v);
            filter.copyA.OnReset(false);
            filter.copyB.OnReset(false);
            filter.OnReset(false);
            filter.copyA.dirty = filter.copyB.dirty = filter.dirty = true;
            filter.CopiesRestarted();

            MorvOscSpreaded& osc = OscModule().Clone(v);
            osc.copyA.OnReset(false);
            osc.copyB.OnReset(false);
            osc.copyA.dirty = osc.copyB.dirty = true;
            osc.CopiesRestarted();
            if (static_cast<int32_t>(Own(kSpreadModeId)) == 1)
            {
                // The stereo copies start a tenth of a cycle apart.
                const auto offset = [](float phase)
                {
                    // Wraps around past one: a phase of 0.95 becomes 0.05.
                    const float shifted = phase + 0.1f;
                    return shifted > 1.0f ? shifted - 1.0f : shifted;
                };
                osc.copyB.SetPhases(offset(osc.copyA.Phase1()), offset(osc.copyA.Phase2()));
            }
            else
            {
                osc.OnReset(false);
                osc.dirty = true;
            }
            // Moves once for each voice started, so a stack of four advances the search by four;
            // legato starts leave it alone.
            ++rotationStart;
        }
        // Without retriggering, a legato start may take over a released voice, whose gates must
        // open again. In retrigger mode a legato start leaves the gates as they are.
        if (!envRetrigMode)
            SetGates(v, 1.0f);

        // Applies to legato starts too, so a hand-over also restarts the main LFO.
        if (Modulations().OwnNormalized(ModulationManager::kKeyRetrig) > 0.5f)
            Modulations().MainLFO().ResetState();

        slot.note = note;
        slot.velocity = velocity;
        slot.pendingNote = slot.pendingVelocity = slot.pendingChannel = 0;
        slot.state = Playing;
        // chooseVictim uses this as the voice's age; the smallest value is the oldest start.
        slot.startBlock = blockCounter;

        // Inserting at the lower bound keeps the list in order, and the check keeps out
        // duplicates, since EndVoices erases only one entry.
        if (start.addToActive && !IsSounding(v))
            soundingVoices.insert(std::lower_bound(soundingVoices.begin(), soundingVoices.end(), v), v);

        // The voice's own filter spread.
        spreadRandomState ^= spreadRandomState << 13;
        spreadRandomState ^= spreadRandomState >> 17;
        spreadRandomState ^= spreadRandomState << 5;
        voiceSpreadFactor[v] = static_cast<float>(spreadRandomState) * 4.656612873e-10f - 1.0f;
        FilterSpreaded& filter = FilterModule().Clone(v);
        const float spread =
            voiceSpreadFactor[v] * OwnNormalized(kSpreadWithModulationId) * Own(kFilterSpreadAmountId);
        if (dsp::ModuleParam* record = filter.ParameterRecord(FilterSpreaded::kGlobalAmountParam))
            filter.SetParameter(FilterSpreaded::kGlobalAmountParam, record->ToNormalized(spread));

        if (float* velocitySource = matrix.GetVoiceSourceBuffer(v, kVelocitySource).second)
        {
            velocitySource[0] = static_cast<float>(velocity) * (1.0f / 127.0f);
            MarkSourceChanged(matrix, kVelocitySource);
        }
        matrix.PrepareVoice(v);
        // With MPE a voice starts with its channel's pressure and brightness,
        // which an MPE controller sends before the note.
        const uint32_t mpeChannel = channel & 0x0Fu;
        // A global pressure source is left alone. A per-voice one is set even without MPE, to
        // zero, so that the note does not inherit the pressure of the voice's last one.
        if ((matrix.globalSourceMask >> kPressureSource & 1u) == 0)
        {
            if (float* pressure = matrix.GetVoiceSourceBuffer(v, kPressureSource).second)
                pressure[0] = mpe ? ChannelPressure(mpeChannel) : 0.0f;
            MarkSourceChanged(matrix, kPressureSource);
        }
        if (mpe)
        {
            if (float* brightness = matrix.GetVoiceSourceBuffer(v, kBrightnessSource).second)
                brightness[0] = ChannelBrightness(mpeChannel);
            MarkSourceChanged(matrix, kBrightnessSource);
        }

        // Voices that lie kPanVoiceCount apart share one indicator.
        dsp::ModuleParam& playing = ProcessorParam(kVoicePlaying1Id + v % kPanVoiceCount);
        playing.normalized = 1.0f;
        playing.valueState = dsp::NormalizedNewer;
    }

    // With legato modulations, a note played while another key is down leaves the matrix on the
    // voice it already follows.
    if (OwnNormalized(kLegatoModulationsId) >= 0.5f && heldNotes.count > 1)
        return;
    lastStartedVoice = first;
    if (matrix.currentVoice != static_cast<int32_t>(first))
        matrix.SetCurrentVoice(first);
}

// Audio thread.
void MorvProcessor::KillAndQueue(uint8_t first, uint8_t note, uint8_t velocity, uint8_t channel)
{
    if (first >= kVoiceCount)
        return;
    const uint32_t n = unisonOn ? std::clamp<uint32_t>(unisonCount, 1u, 8u) : 1u;
    const uint32_t end = std::min<uint32_t>(first + n, kVoiceCount);
    if (voices[first].state != Killing)
    {
        for (uint32_t i = first; i < end; ++i)
        {
            if (unisonOn && !IsSounding(i))
                continue;
            VoiceKillerModule().Clone(i).SetParameterValue(VoiceKiller::kStateParam, VoiceKiller::Fading);
            SetGates(i, 0.0f);
            voices[i].state = Killing;
        }
    }
    for (uint32_t i = first; i < end; ++i)
    {
        // EndVoices walks only sounding voices, so a note queued on a silent stack member would
        // never start. It is started directly instead.
        if (unisonOn && !IsSounding(i))
        {
            unisonOn = false;
            StartVoices(static_cast<uint8_t>(i), note, velocity, channel, {.addToActive = true});
            unisonOn = true;
            continue;
        }
        voices[i].pendingNote = note;
        voices[i].pendingVelocity = velocity;
        voices[i].pendingChannel = channel;
    }
}

// Audio thread.
void MorvProcessor::NoteOff(uint8_t note, bool noHandOver, bool allVoices)
{
    const uint32_t unison = std::clamp<uint32_t>(unisonCount, 1u, 8u);
    const uint32_t limit = std::min<uint32_t>(VoiceLimit() * unison, kVoiceCount);
    for (;;)
    {
        int32_t found = -1;
        for (uint32_t i = 0; i < limit; ++i)
        {
            // Fading voices are passed over: EndVoices drops their queued note if its key is up by
            // then.
            if (voices[i].state != Playing || voices[i].note != note || !GateOpen(i))
                continue;
            if (unisonOn && i % unison != 0)
                continue;
            found = static_cast<int32_t>(i);
            break;
        }
        if (found < 0)
            return;
        const auto i = static_cast<uint8_t>(found);
        const uint32_t groupEnd = unisonOn ? std::min<uint32_t>(i + unison, kVoiceCount) : i + 1u;

        if (unisonOn && unison == voiceCount && heldNotes.count > 0)
        {
            // One group: back to the most recent key still down.
            const HeldNote& top = heldNotes.entries[heldNotes.count - 1];
            // Stepping by the stack size looks at one voice per stack, which relies on the
            // sounding list being in order.
            bool playsTop = false;
            for (size_t j = 0; j < soundingVoices.size(); j += unison)
                playsTop = playsTop || voices[soundingVoices[j]].note == top.note;
            if (!playsTop)
            {
                // The gates stay open, so the stack slides to the older key without a new attack.
                StartVoices(i, top.note, top.velocity, top.channel, {.legato = true});
                return;
            }
        }
        else if (!noHandOver && HandOverVoice(i))
        {
            return;
        }
        // The voice stays in state Playing through its release; EndVoices frees it when the level
        // reaches zero.
        for (uint32_t v = i; v < groupEnd; ++v)
            SetGates(v, 0.0f);
        if (!allVoices)
            return;
    }
}

// Audio thread.
bool MorvProcessor::HandOverVoice(uint8_t voice)
{
    if (OwnNormalized(kSustainId) > 0.5f || !handOverArmed || heldNotes.count == 0)
        return false;
    uint32_t stride = 1;
    int32_t leaders = static_cast<int32_t>(VoiceLimit());
    if (unisonOn)
    {
        stride = std::clamp<uint32_t>(unisonCount, 1u, 8u);
        // Cuts off the incomplete group: 8 voices in stacks of 3 give 8 - 3 = 5, so the loop
        // visits leaders 0 and 3. With 2 voices the result is -1, meaning a single group that
        // simply takes the newest key.
        leaders -= (voiceCount % stride != 0) ? static_cast<int32_t>(stride) : 0;
    }
    if (leaders <= 0)
    {
        const HeldNote& top = heldNotes.entries[heldNotes.count - 1];
        StartVoices(voice, top.note, top.velocity, top.channel, {.legato = true});
        return true;
    }
    // Counts down from the newest entry; testing before the decrement keeps the unsigned index
    // from wrapping.
    for (uint64_t e = heldNotes.count; e-- > 0;)
    {
        const HeldNote& entry = heldNotes.entries[e];
        bool taken = false;
        for (uint32_t leader = 0; leader < static_cast<uint32_t>(leaders) && !taken; leader += stride)
        {
            taken =
                (leader != voice && voices[leader].state == Playing && voices[leader].note == entry.note) ||
                voices[leader].pendingNote == entry.note;
        }
        if (taken)
            continue;
        StartVoices(voice, entry.note, entry.velocity, entry.channel, {.legato = true});
        return true;
    }
    return false;
}

// Audio thread.
void MorvProcessor::EndVoices(uint32_t /*frames*/)
{
    // The list shrinks while the voices end: walk a copy.
    std::array<uint32_t, kVoiceCount> snapshot{};
    const size_t count = std::min<size_t>(soundingVoices.size(), kVoiceCount);
    std::copy_n(soundingVoices.begin(), count, snapshot.begin());
    ModulationMatrix& matrix = Modulations().Matrix();

    for (size_t n = 0; n < count; ++n)
    {
        const uint32_t v = snapshot[n];
        if (v >= kVoiceCount)
            continue;
        VoiceSlot& slot = voices[v];
        VoiceKiller& killer = VoiceKillerModule().Clone(v);
        const bool idle = !GateOpen(v) && AmplitudeLevel(v) == 0.0f;
        const bool faded = slot.state == Killing && killer.GetState() == VoiceKiller::Silent;
        if (!idle && !faded)
            continue;

        // The voice started last keeps its modulation values after it ends.
        if (v != lastStartedVoice)
            matrix.ClearVoice(v);
        EnvelopesModule().Clone(v).Reset(false);

        if (slot.state == Killing)
        {
            killer.OnReset(false);
            killer.dirty = true;
            // Copied out first, because the slot's fields are cleared before the start.
            const uint8_t pending = slot.pendingNote;
            const uint8_t pendingVelocity = slot.pendingVelocity;
            const uint8_t pendingChannel = slot.pendingChannel;
            slot.pendingNote = slot.pendingVelocity = slot.pendingChannel = 0;
            // A key released during the fade is no longer held, so its note is dropped and the
            // voice is freed below.
            if (heldNotes.Contains(pending))
            {
                SetGates(v, 0.0f);
                const bool unison = unisonOn;
                unisonOn = false;
                // Neither flag is set: this is a full restart, and the voice never left the
                // sounding list. Unison is off because each stack member arrives here with its own
                // queued note.
                StartVoices(static_cast<uint8_t>(v), pending, pendingVelocity, pendingChannel, {});
                unisonOn = unison;
                continue;
            }
        }

        slot.state = Free;
        RemoveFromChannels(static_cast<uint8_t>(v));
        const uint32_t k = v % kPanVoiceCount;
        // Must follow the change to Free above, or the voice would count itself as busy. The
        // shared indicator goes out only when both voices are free.
        const bool pairBusy = voices[k].state != Free || voices[k + kPanVoiceCount].state != Free;
        if (!pairBusy)
        {
            dsp::ModuleParam& playing = ProcessorParam(kVoicePlaying1Id + k);
            playing.normalized = 0.0f;
            playing.valueState = dsp::NormalizedNewer;
        }
        soundingVoices.erase(std::find(soundingVoices.begin(), soundingVoices.end(), v));
    }
}

// Audio thread: the arpeggiator's question.
int32_t MorvProcessor::CountSoundingVoices(int32_t note)
{
    if (note < 0 || note > 127)
        return 0;
    int32_t count = 0;
    for (const VoiceSlot& voice : voices)
    {
        if (voice.state == Playing && voice.note == note)
            ++count;
    }
    if (count > 0)
        return count;
    // A held key that no voice is playing, such as one still queued behind a fade, counts as one.
    return heldNotes.Contains(static_cast<uint8_t>(note)) ? 1 : 0;
}

// Audio thread. The first voice playing the key takes the pressure, with the
// rest of its unison stack, which sounds the same key; a second voice on the
// same key keeps its own. Pressure from a single key makes it per voice.
void MorvProcessor::PolyPressure(uint8_t note, uint8_t pressure)
{
    ModulationMatrix& matrix = Modulations().Matrix();
    if ((matrix.globalSourceMask >> kPressureSource & 1u) != 0)
    {
        matrix.SetSourceGlobal(kPressureSource, /*global=*/false, /*clear=*/true);
        // The setting is changed to match the switch to per-voice pressure. Naming the base class
        // calls its version directly, without virtual dispatch.
        MorvSynthProcessor::SetParameterValue(kAftertouchTypeId, 1.0f);
    }
    const float linear = static_cast<float>(pressure) * 0.007874016f;
    // The cube makes light pressure gentler: 127 gives 1.0, but 64 gives only about 0.13.
    const float value = linear * linear * linear;
    const uint32_t limit = VoiceLimit();
    for (uint32_t v = 0; v < limit; ++v)
    {
        if (voices[v].state != Playing || voices[v].note != note)
            continue;
        const uint32_t stack = unisonOn ? std::max<uint32_t>(unisonCount, 1) : 1;
        for (uint32_t k = v; k < v + stack && k < kVoiceCount; ++k)
        {
            if (voices[k].state != Playing || voices[k].note != note)
                continue;
            float* source = matrix.GetVoiceSourceBuffer(k, kPressureSource).second;
            // An unchanged value is not written, so the matrix is not told of a change that did
            // not happen.
            if (source != nullptr && source[0] != value)
            {
                source[0] = value;
                MarkSourceChanged(matrix, kPressureSource);
            }
        }
        return;
    }
}

} // namespace Brenvik::Processor
