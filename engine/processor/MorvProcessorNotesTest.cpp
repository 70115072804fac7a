#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/framework/SeedClock.h"
#include "engine/processor/MorvProcessor.h"
#include "engine/testing/EngineDriver.h"
#include "engine/testing/ProcessorBlock.h"
#include "engine/testing/ReferencePatch.h"
#include "engine/testing/SignalAnalysis.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::Processor
{
namespace
{

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

float PolyphonyStep(uint32_t step)
{
    return static_cast<float>(step) / 9.0f;
}

// Drives the processor in-process, block by block, as the host adapter does.
struct NotesRig
{
    explicit NotesRig(uint32_t polyphonyStep = 3)
    {
        processor->SetSampleRate(kRate, kBlock);
        processor->Reset(true);
        for (const auto& [id, value] : kReferencePatch)
            processor->SetParameter(id, value);
        processor->SetParameter(MorvProcessor::kPolyphonyId, PolyphonyStep(polyphonyStep));
        Render(1);
    }

    void Note(bool on, uint8_t note, uint8_t velocity = 100, uint8_t channel = 0)
    {
        EventEntry& entry = events.entries[events.count++];
        entry = EventEntry{};
        entry.type = EventEntry::kMidiType;
        entry.message[0] = static_cast<uint8_t>((on ? 0x90 : 0x80) | channel);
        entry.message[1] = note;
        entry.message[2] = velocity;
    }

    void Render(uint32_t blocks, uint32_t frames = kBlock)
    {
        for (uint32_t b = 0; b < blocks; ++b)
            RenderProcessorBlock(*processor, events, left, right, frames);
    }

    // Plays one note per block.
    void Play(std::initializer_list<uint8_t> notes)
    {
        for (uint8_t note : notes)
        {
            Note(true, note);
            Render(1);
        }
    }

    float Playing(uint32_t k) { return processor->GetParameter(MorvProcessor::kVoicePlaying1Id + k); }

    std::unique_ptr<MorvProcessor> processor = std::make_unique<MorvProcessor>();
    EventList events;
    std::vector<float> left;
    std::vector<float> right;
};

TEST(MorvProcessorNotesTest, FreeVoicesRotateThenTheOldestHeldVoiceIsStolen)
{
    NotesRig rig;
    MorvProcessor& p = *rig.processor;
    ASSERT_EQ(p.voiceCount, 4);
    rig.Play({60, 62, 64, 65});
    for (uint32_t v = 0; v < 4; ++v)
    {
        EXPECT_EQ(p.voices[v].state, Playing) << v;
        EXPECT_EQ(p.voices[v].note, std::vector<int>({60, 62, 64, 65})[v]) << v;
        EXPECT_EQ(rig.Playing(v), 1.0f) << v;
    }
    EXPECT_EQ(p.soundingVoices, (std::vector<uint32_t>{0, 1, 2, 3}));

    rig.Play({67});
    EXPECT_EQ(p.voices[0].note, 67);
    EXPECT_EQ(p.voices[1].note, 62);
    EXPECT_EQ(p.heldNotes.count, 5u);
}

TEST(MorvProcessorNotesTest, ReleasedQuietVoiceIsStolenBeforeAHeldOne)
{
    NotesRig rig;
    MorvProcessor& p = *rig.processor;
    rig.Play({60, 62, 64, 65});
    rig.Note(false, 62);
    rig.Render(1);
    EXPECT_FALSE(p.GateOpen(1));
    rig.Play({70});
    EXPECT_EQ(p.voices[1].note, 70);
    EXPECT_EQ(p.voices[0].note, 60);
}

TEST(MorvProcessorNotesTest, ReleasingTheNewestKeyHandsItsVoiceBackToAnOlderHeldKey)
{
    NotesRig rig(1);
    MorvProcessor& p = *rig.processor;
    ASSERT_EQ(p.voiceCount, 2);
    rig.Play({60, 62, 64});
    EXPECT_EQ(p.voices[0].note, 64);
    EXPECT_EQ(p.voices[1].note, 62);

    rig.Note(false, 64);
    rig.Render(1);
    // Back to C, gliding: the gates never closed.
    EXPECT_EQ(p.voices[0].note, 60);
    EXPECT_TRUE(p.GateOpen(0));
    EXPECT_EQ(p.voices[1].note, 62);
}

TEST(MorvProcessorNotesTest, SustainPedalStopsTheHandOver)
{
    NotesRig rig(1);
    MorvProcessor& p = *rig.processor;
    rig.Play({60, 62, 64});
    p.handOverArmed = true;
    p.SetParameter(MorvProcessor::kSustainId, 1.0f);
    EXPECT_FALSE(p.HandOverVoice(0));
}

TEST(MorvProcessorNotesTest, ReleasedVoiceEndsAndItsPlayingFlagDrops)
{
    NotesRig rig;
    MorvProcessor& p = *rig.processor;
    rig.Play({60});
    rig.Render(50);
    EXPECT_EQ(rig.Playing(0), 1.0f);
    EXPECT_GT(p.AmplitudeLevel(0), 0.0f);
    EXPECT_GT(dsp::testing::Rms(rig.left, 0, rig.left.size()), 0.0);
    rig.Note(false, 60);
    int blocks = 0;
    for (; blocks < 20000 && !p.soundingVoices.empty(); ++blocks)
        rig.Render(1);
    EXPECT_GT(blocks, 1);
    EXPECT_TRUE(p.soundingVoices.empty());
    EXPECT_EQ(p.voices[0].state, Free);
    EXPECT_EQ(rig.Playing(0), 0.0f);
}

TEST(MorvProcessorNotesTest, KillAndRestartStartsTheQueuedNoteOnlyWhileItsKeyIsHeld)
{
    for (bool keepHeld : {true, false})
    {
        NotesRig rig(1);
        MorvProcessor& p = *rig.processor;
        p.SetParameter(MorvProcessor::kEnvRetrigModeId, 1.0f);
        rig.Render(1);
        ASSERT_TRUE(p.envRetrigMode);
        rig.Play({60, 62, 64});
        EXPECT_EQ(p.voices[0].state, Killing);
        EXPECT_EQ(p.voices[0].pendingNote, 64);
        if (!keepHeld)
            rig.Note(false, 64);
        rig.Render(10); // the fade lasts 3 ms
        if (keepHeld)
        {
            EXPECT_EQ(p.voices[0].state, Playing);
            EXPECT_EQ(p.voices[0].note, 64);
            EXPECT_TRUE(p.GateOpen(0));
        }
        else
        {
            EXPECT_EQ(p.voices[0].state, Free);
        }
        EXPECT_EQ(p.voices[0].pendingNote, 0);
    }
}

TEST(MorvProcessorNotesTest, UnisonGroupsStartTogetherAndLeftOverVoicesStayUnused)
{
    NotesRig rig(7);
    MorvProcessor& p = *rig.processor;
    p.SetParameter(MorvProcessor::kUnisonNbId, 2.0f / 7.0f);
    p.SetParameter(MorvProcessor::kUnisonOnId, 1.0f);
    rig.Render(1);
    ASSERT_TRUE(p.unisonOn);
    ASSERT_EQ(p.unisonCount, 3);
    ASSERT_EQ(p.voiceCount, 8);
    rig.Play({60, 64});
    EXPECT_EQ(p.soundingVoices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    rig.Play({67});
    EXPECT_EQ(p.voices[0].note, 67);
    EXPECT_EQ(p.voices[2].note, 67);
    EXPECT_EQ(p.voices[6].state, Free);
    EXPECT_EQ(p.voices[7].state, Free);
}

TEST(MorvProcessorNotesTest, OneUnisonGroupMovesLegatoAndBackToTheHeldKey)
{
    NotesRig rig(3);
    MorvProcessor& p = *rig.processor;
    p.SetParameter(MorvProcessor::kUnisonNbId, 3.0f / 7.0f);
    p.SetParameter(MorvProcessor::kUnisonOnId, 1.0f);
    rig.Render(1);
    ASSERT_EQ(p.unisonCount, p.voiceCount);
    rig.Play({60, 64});
    EXPECT_EQ(p.voices[0].note, 64);
    EXPECT_EQ(p.voices[3].note, 64);
    rig.Note(false, 64);
    rig.Render(1);
    EXPECT_EQ(p.voices[0].note, 60);
    EXPECT_TRUE(p.GateOpen(0));
    rig.Note(false, 60);
    rig.Render(1);
    EXPECT_FALSE(p.GateOpen(0));
}

TEST(MorvProcessorNotesTest, StereoSpreadModeWithoutSpreadGivesEqualChannels)
{
    NotesRig rig;
    rig.processor->SetParameter(MorvProcessor::kSpreadModeId, 1.0f);
    rig.processor->SetParameter(MorvProcessor::kSpreadGlobalAmountId, 0.0f);
    rig.Render(1);
    rig.Play({57, 64});
    rig.Render(20);
    EXPECT_GT(dsp::testing::Rms(rig.left, 0, rig.left.size()), 0.0);
    EXPECT_EQ(rig.left, rig.right);
}

TEST(MorvProcessorNotesTest, StereoSpreadModeStartsTheSecondOscillatorCopyATenthOfACycleLater)
{
    NotesRig rig;
    MorvProcessor& p = *rig.processor;
    p.SetParameter(MorvProcessor::kSpreadModeId, 1.0f);
    // The second copies render only while some spread makes them heard; the
    // oscillators' share of it is nil.
    p.SetParameter(MorvProcessor::kSpreadGlobalAmountId, 0.5f);
    p.SetParameter(MorvProcessor::kOscSpreadAmountId, 0.5f);
    rig.Render(1);
    for (uint8_t note : {40, 57, 64, 81})
    {
        rig.Note(true, note);
        rig.Render(1);
        const uint32_t v = p.lastStartedVoice;
        const MorvOscSpreaded& osc = p.OscModule().Clone(v);
        // Both copies run at one pitch, so the offset holds after the block.
        for (const auto& [a, b] : {std::pair{osc.copyA.Phase1(), osc.copyB.Phase1()},
                                   std::pair{osc.copyA.Phase2(), osc.copyB.Phase2()}})
        {
            const float offset = b - a < 0.0f ? b - a + 1.0f : b - a;
            EXPECT_NEAR(offset, 0.1f, 1e-3f) << int{note};
            EXPECT_GE(b, 0.0f);
            EXPECT_LT(b, 1.0f);
        }
    }
}

// The largest sample-to-sample step of either channel.
float LargestStep(const std::vector<float>& left, const std::vector<float>& right, float& previousLeft,
                  float& previousRight)
{
    float largest = 0.0f;
    for (size_t i = 0; i < left.size(); ++i)
    {
        largest = std::max({largest, std::abs(left[i] - previousLeft), std::abs(right[i] - previousRight)});
        previousLeft = left[i];
        previousRight = right[i];
    }
    return largest;
}

uint32_t SeedForSwitchTest(dsp::SeedClock clock)
{
    return 0x2468ACEu + 977u * static_cast<uint32_t>(clock);
}

TEST(MorvProcessorNotesTest, SwitchingToStereoSpreadMidNoteNeitherClicksNorLeavesTheSecondCopiesBehind)
{
    // Fixed seeds: the voices' filter spreads and start phases come from them.
    dsp::SetSeedClockHook(&SeedForSwitchTest);
    const struct
    {
        float oscSpread; // normalized, 0.5 is none
        float globalSpread;
    } cases[] = {{0.5f, 0.6f}, {0.8f, 1.0f}, {0.2f, 0.3f}};
    for (const auto& c : cases)
    {
        NotesRig rig;
        MorvProcessor& p = *rig.processor;
        p.SetParameter(MorvProcessor::kOscSpreadAmountId, c.oscSpread);
        p.SetParameter(MorvProcessor::kSpreadGlobalAmountId, c.globalSpread);
        rig.Play({45, 52, 57, 64});
        rig.Render(40);
        float lastLeft = rig.left.back();
        float lastRight = rig.right.back();
        // The largest step of the mono sound and of the settled stereo sound
        // bound what the switch between them may do.
        float normal = 0.0f;
        for (int block = 0; block < 20; ++block)
        {
            rig.Render(1);
            normal = std::max(normal, LargestStep(rig.left, rig.right, lastLeft, lastRight));
        }
        ASSERT_GT(normal, 0.0f);

        p.SetParameter(MorvProcessor::kSpreadModeId, 1.0f);
        float switching = 0.0f;
        bool finite = true;
        bool heard = false;
        for (int block = 0; block < 160; ++block)
        {
            rig.Render(1);
            const float step = LargestStep(rig.left, rig.right, lastLeft, lastRight);
            if (block < 20)
                switching = std::max(switching, step);
            else if (block >= 100)
                normal = std::max(normal, step);
            for (size_t i = 0; i < rig.left.size(); ++i)
                finite = finite && std::isfinite(rig.left[i]) && std::isfinite(rig.right[i]);
            const bool nowHeard = p.OscModule().Clone(p.soundingVoices.front()).CopyBHeard();
            if (nowHeard && !heard)
            {
                // After its first heard block each second copy runs beside
                // its first: a spread pitch parts them by a hair only.
                for (uint32_t v : p.soundingVoices)
                {
                    const MorvOscSpreaded& osc = p.OscModule().Clone(v);
                    for (const auto& [a, b] : {std::pair{osc.copyA.Phase1(), osc.copyB.Phase1()},
                                               std::pair{osc.copyA.Phase2(), osc.copyB.Phase2()}})
                    {
                        const float apart = std::abs(b - a);
                        EXPECT_LT(std::min(apart, 1.0f - apart), 0.01f) << c.oscSpread << ", voice " << v;
                    }
                }
            }
            heard = heard || nowHeard;
        }
        EXPECT_TRUE(heard) << c.oscSpread;
        EXPECT_TRUE(finite) << c.oscSpread;
        EXPECT_LE(switching, 1.25f * normal) << c.oscSpread;
        EXPECT_NE(rig.left, rig.right) << c.oscSpread;
    }
    dsp::SetSeedClockHook(nullptr);
}

// Collects the left output of blocks rendered one after the other.
std::vector<float> RenderLeft(NotesRig& rig, uint32_t blocks)
{
    std::vector<float> out;
    for (uint32_t b = 0; b < blocks; ++b)
    {
        rig.Render(1);
        out.insert(out.end(), rig.left.begin(), rig.left.end());
    }
    return out;
}

double Tone(const std::vector<float>& signal, double note)
{
    const double frequency = 440.0 * std::exp2((note - 69.0) / 12.0);
    return dsp::testing::ToneAmplitude(signal, frequency, kRate, 0, signal.size());
}

TEST(MorvProcessorNotesTest, MpeChannelsBendPressAndBrightenOnlyTheirOwnVoices)
{
    constexpr uint32_t kMpeEnabledId = 2350;
    constexpr uint32_t kAfterTouchId = 2345;
    constexpr uint32_t kSource6 = 6;
    constexpr uint32_t kSource10 = 10;
    NotesRig rig;
    MorvProcessor& p = *rig.processor;
    p.SetParameter(kMpeEnabledId, 1.0f);
    p.SetParameter(MorvProcessor::kMPEPitchRangeId, (48.0f - 2.0f) / 94.0f);
    rig.Render(1);
    rig.Note(true, 48, 100, 2);
    rig.Note(true, 55, 100, 3);
    rig.Note(true, 62, 100, 4);
    rig.Render(1);
    uint32_t voiceOn[5] = {};
    for (uint32_t v : p.soundingVoices)
        voiceOn[p.voices[v].channel] = v;
    ASSERT_EQ(p.soundingVoices.size(), 3u);

    rig.Render(100);
    const std::vector<float> before = RenderLeft(rig, 1000);
    ASSERT_GT(Tone(before, 48), 1e-3);

    // Half the channel's bend at a range of 48 semitones: two octaves up.
    p.SetParameter(MorvProcessor::kMPEPitchBend0Id + 2, 0.75f);
    rig.Render(100);
    const std::vector<float> after = RenderLeft(rig, 1000);
    EXPECT_LT(Tone(after, 48), 0.02 * Tone(before, 48));
    EXPECT_GT(Tone(after, 72), 2.0 * Tone(before, 72));
    for (double note : {55.0, 62.0})
        EXPECT_NEAR(Tone(after, note) / Tone(before, note), 1.0, 0.1) << note;
    // The bent voice's strongest tone sits at 24 semitones above its key.
    EXPECT_GT(Tone(after, 72), 3.0 * Tone(after, 71.5));
    EXPECT_GT(Tone(after, 72), 3.0 * Tone(after, 72.5));

    // Channel pressure plus the global pressure, clamped at 1.
    p.SetParameter(MorvProcessor::kMPEAftertouch0Id + 4, 0.7f);
    p.SetParameter(kAfterTouchId, 0.5f);
    p.SetParameter(MorvProcessor::kMPEBrightness0Id + 3, 0.6f);
    rig.Render(1);
    ModulationMatrix& matrix = p.Modulations().Matrix();
    const auto first = [&](uint32_t voice, uint32_t source)
    { return matrix.GetVoiceSourceBuffer(voice, source).second[0]; };
    EXPECT_EQ(first(voiceOn[4], kSource6), 1.0f);
    EXPECT_EQ(first(voiceOn[2], kSource6), 0.5f);
    EXPECT_EQ(first(voiceOn[3], kSource6), 0.5f);
    EXPECT_FLOAT_EQ(first(voiceOn[3], kSource10), 0.6f);
    EXPECT_EQ(first(voiceOn[2], kSource10), 0.0f);
    EXPECT_EQ(first(voiceOn[4], kSource10), 0.0f);

    // Without MPE no note carries a brightness of its own: the one its
    // channel gave a sounding voice goes with the switch.
    p.SetParameter(kMpeEnabledId, 0.0f);
    rig.Render(1);
    EXPECT_EQ(first(voiceOn[3], kSource10), 0.0f);
    EXPECT_EQ(matrix.GetSourceBuffer(kSource10).second[0], 0.0f);
}

// MPE on at the default range of 2 semitones: a channel's bend of 0.75
// (normalized) raises its notes by one semitone.
struct MpeRig : NotesRig
{
    static constexpr float kSemitoneUp = 0.75f;

    explicit MpeRig(uint32_t polyphonyStep) : NotesRig(polyphonyStep)
    {
        processor->SetParameter(MorvProcessor::kMPEEnabledId, 1.0f);
        Render(1);
    }

    // A short note, released until its voice is free again; answers its voice.
    uint32_t Tap(uint8_t note, uint8_t channel)
    {
        Note(/*on=*/true, note, 100, channel);
        Render(1);
        const uint32_t voice = LastStarted();
        Note(/*on=*/false, note);
        while (processor->voices[voice].state != Free)
            Render(1);
        return voice;
    }

    uint32_t LastStarted() const { return processor->lastStartedVoice; }

    float Source(uint32_t voice, uint32_t source)
    {
        return processor->Modulations().Matrix().GetVoiceSourceBuffer(voice, source).second[0];
    }
};

// The note's pitch is heard at `note`, not half a semitone either side.
void ExpectPitch(const std::vector<float>& heard, double note, const char* what)
{
    EXPECT_GT(Tone(heard, note), 3.0 * Tone(heard, note - 0.5)) << what;
    EXPECT_GT(Tone(heard, note), 3.0 * Tone(heard, note + 0.5)) << what;
}

TEST(MorvProcessorNotesTest, MpeVoiceReusedByAnotherChannelStartsWithThatChannelsBend)
{
    constexpr uint32_t kBrightness = 10;
    struct Case
    {
        uint32_t polyphonyStep;
        const char* name;
    };
    for (const Case& c : {Case{0, "1 voice"}, Case{9, "16 voices"}})
    {
        MpeRig rig(c.polyphonyStep);
        MorvProcessor& p = *rig.processor;
        rig.Note(/*on=*/true, 60, 100, 1);
        rig.Render(1);
        const uint32_t bent = rig.LastStarted();
        p.SetParameter(MorvProcessor::kMPEPitchBend0Id + 1, MpeRig::kSemitoneUp);
        p.SetParameter(MorvProcessor::kMPEBrightness0Id + 1, 1.0f);
        rig.Render(20);
        ASSERT_EQ(rig.Source(bent, kBrightness), 1.0f) << c.name;
        rig.Note(/*on=*/false, 60);
        while (p.voices[bent].state != Free)
            rig.Render(1);

        // Short notes on channels 2 to 15, never bent, until the next one
        // takes the bent voice.
        uint8_t channel = 2;
        for (uint32_t k = 0; k < MorvProcessor::kVoiceCount && p.rotationStart % p.voiceCount != bent; ++k)
        {
            rig.Tap(60, channel);
            channel = channel == 15 ? 2 : channel + 1;
        }
        rig.Note(/*on=*/true, 60, 100, channel);
        const std::vector<float> heard = RenderLeft(rig, 200);
        ASSERT_EQ(rig.LastStarted(), bent) << c.name;
        ExpectPitch(heard, 60.0, c.name);
        EXPECT_EQ(rig.Source(bent, kBrightness), 0.0f) << c.name;
    }
}

TEST(MorvProcessorNotesTest, MpeExpressionSentBeforeTheNoteActsFromItsStart)
{
    constexpr uint32_t kPressure = 6;
    constexpr uint32_t kBrightness = 10;
    MpeRig rig(3);
    MorvProcessor& p = *rig.processor;
    // A note on another channel first, at the same pitch: no glide follows
    // that would set the pitch again after the start.
    rig.Tap(60, 1);
    p.SetParameter(MorvProcessor::kMPEPitchBend0Id + 4, MpeRig::kSemitoneUp);
    p.SetParameter(MorvProcessor::kMPEAftertouch0Id + 4, 0.6f);
    p.SetParameter(MorvProcessor::kMPEBrightness0Id + 4, 0.8f);
    p.SetParameter(MorvProcessor::kMPEGlobalBrightnessId, 0.1f);
    rig.Render(2);

    rig.Note(/*on=*/true, 60, 100, 4);
    const std::vector<float> heard = RenderLeft(rig, 200);
    const uint32_t voice = rig.LastStarted();
    ExpectPitch(heard, 61.0, "bend before the note");
    EXPECT_FLOAT_EQ(rig.Source(voice, kPressure), 0.6f);
    EXPECT_FLOAT_EQ(rig.Source(voice, kBrightness), 0.9f);

    // The same note on a channel that sent nothing starts plain.
    rig.Note(/*on=*/false, 60);
    rig.Note(/*on=*/true, 60, 100, 5);
    const std::vector<float> plain = RenderLeft(rig, 200);
    const uint32_t other = rig.LastStarted();
    ASSERT_NE(other, voice);
    ExpectPitch(plain, 60.0, "no bend");
    EXPECT_EQ(rig.Source(other, kPressure), 0.0f);
    EXPECT_FLOAT_EQ(rig.Source(other, kBrightness), 0.1f);
}

TEST(MorvProcessorNotesTest, SwitchingUnisonReRangesTheUnisonSpreadAndKeepsTheKnob)
{
    NotesRig rig;
    MorvProcessor& p = *rig.processor;
    Osc& oscillators = p.OscModule();
    oscillators.SetParameter(MorvOsc::UnisonSpread, 0.5f);
    struct Case
    {
        float unisonOn;
        float range;
    };
    for (const Case& c : {Case{1.0f, 1.0f}, Case{0.0f, 0.16f}, Case{1.0f, 1.0f}})
    {
        p.SetParameter(MorvProcessor::kUnisonOnId, c.unisonOn);
        rig.Render(1);
        EXPECT_FLOAT_EQ(oscillators.GetParameter(MorvOsc::UnisonSpread), 0.5f);
        for (uint32_t v : {0u, 7u, 15u})
        {
            MorvOscSpreaded& voice = oscillators.Clone(v);
            EXPECT_NEAR(voice.copyA.GetParameterValue(MorvOsc::UnisonSpread), 0.5f * c.range, 1e-6f) << v;
            EXPECT_NEAR(voice.copyB.GetParameterValue(MorvOsc::UnisonSpread), 0.5f * c.range, 1e-6f) << v;
        }
    }
}

TEST(MorvProcessorNotesTest, PolyphonyStepsGiveTheirVoiceCounts)
{
    const std::pair<uint32_t, uint8_t> cases[] = {{0, 1}, {3, 4}, {7, 8}, {8, 12}, {9, 16}};
    NotesRig rig;
    for (const auto& [step, voices] : cases)
    {
        rig.processor->SetParameter(MorvProcessor::kPolyphonyId, PolyphonyStep(step));
        rig.Render(1);
        EXPECT_EQ(rig.processor->voiceCount, voices) << step;
        EXPECT_EQ(rig.processor->enabledVoices.size(), voices) << step;
    }
}

// Fewer voices than the unison stack keeps the stack, and the host's two
// knobs are told the counts that hold.
TEST(MorvProcessorNotesTest, PolyphonyBelowTheUnisonSizeKeepsTheStackAndReportsBoth)
{
    NotesRig rig(9);
    MorvProcessor& p = *rig.processor;
    p.SetParameter(MorvProcessor::kUnisonOnId, 1.0f);
    p.SetParameter(MorvProcessor::kUnisonNbId, 3.0f / 7.0f);
    rig.Render(1);
    ASSERT_EQ(p.unisonCount, 4);
    uint64_t count = 0;
    p.outputParams.Drain(count);

    p.SetParameter(MorvProcessor::kPolyphonyId, PolyphonyStep(1));
    rig.Render(1);
    EXPECT_EQ(p.voiceCount, 4);
    EXPECT_EQ(p.enabledVoices.size(), 4u);
    const ParamChange* changes = p.outputParams.Drain(count);
    std::vector<std::pair<int32_t, float>> reported;
    for (uint64_t k = 0; k < count; ++k)
        reported.emplace_back(changes[k].id, changes[k].value);
    const auto at = [&reported](uint32_t id)
    {
        const auto it =
            std::find_if(reported.begin(), reported.end(),
                         [id](const auto& change) { return change.first == static_cast<int32_t>(id); });
        return it != reported.end() ? it->second : -1.0f;
    };
    // Polyphony step 3 (4 voices) of 10, UnisonNb 4 of 1 to 8.
    EXPECT_NEAR(at(MorvProcessor::kPolyphonyId), 3.0f / 9.0f, 1e-6f);
    EXPECT_NEAR(at(MorvProcessor::kUnisonNbId), 3.0f / 7.0f, 1e-6f);
}

// The two envelope seeds fan out to the six envelope dispersion seeds: the
// attack's seed, the decay's 100 on and the release's 200 on.
TEST(MorvProcessorNotesTest, EnvelopeSeedsReachTheSixEnvelopeDispersionSeeds)
{
    NotesRig rig;
    MorvProcessor& p = *rig.processor;
    p.SetParameter(MorvProcessor::kEnvelope1SeedId, 5.5f / 100.0f);
    p.SetParameter(MorvProcessor::kEnvelope2SeedId, 7.5f / 100.0f);
    rig.Render(1);
    const float expected[] = {5.0f, 105.0f, 205.0f, 7.0f, 107.0f, 207.0f};
    EnvelopesCloner& envelopes = p.EnvelopesModule();
    for (uint32_t k = 0; k < 6; ++k)
        EXPECT_EQ(envelopes.params[EnvelopesCloner::kCloneParameterCount + k].GetValue(), expected[k]) << k;
}

// A NaN or out-of-range unison size once gave a zero count (a division by
// zero) or a count far past the 16 voices.
TEST(MorvProcessorNotesTest, BadUnisonAndPolyphonyValuesStayWithinTheVoices)
{
    NotesRig rig(9);
    MorvProcessor& p = *rig.processor;
    p.SetParameter(MorvProcessor::kUnisonOnId, 1.0f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), -0.3f, 7.0f})
    {
        p.SetParameter(MorvProcessor::kUnisonNbId, bad);
        p.SetParameterValue(MorvProcessor::kPolyphonyId, bad * 100.0f);
        rig.Render(1);
        EXPECT_GE(p.unisonCount, 1);
        EXPECT_LE(p.unisonCount, 8);
        EXPECT_GE(p.voiceCount, 1);
        EXPECT_LE(p.voiceCount, 16);
        rig.Play({60, 61, 62, 63});
        rig.Note(false, 61);
        rig.Render(1);
        EXPECT_LE(p.soundingVoices.size(), 16u);
    }
    EXPECT_FALSE(std::isnan(p.GetParameter(MorvProcessor::kUnisonNbId)));
}

TEST(MorvProcessorNotesTest, ChordMemoryAddsItsIntervalsBelowNote128)
{
    NotesRig rig(9);
    MorvProcessor& p = *rig.processor;
    p.SetParameter(MorvProcessor::kChordId, 1.0f);
    p.SetParameter(MorvProcessor::kChordKey1Id + 4, 1.0f);
    p.SetParameter(MorvProcessor::kChordKey1Id + 7, 1.0f);
    rig.Render(1);
    rig.Play({60});
    EXPECT_EQ(p.heldNotes.count, 3u);
    EXPECT_TRUE(p.heldNotes.Contains(64));
    EXPECT_TRUE(p.heldNotes.Contains(67));
    rig.Play({125});
    EXPECT_EQ(p.heldNotes.count, 4u);

    // Switching an interval off releases it for the held keys.
    p.SetParameter(MorvProcessor::kChordKey1Id + 4, 0.0f);
    rig.Render(2);
    EXPECT_FALSE(p.heldNotes.Contains(64));
    EXPECT_TRUE(p.heldNotes.Contains(67));
}

// The allocation count of rendering is DsplibProcessorAllocationTest's.
TEST(MorvProcessorNotesTest, NoteStormsAndLongBlocksStayWithinTheBuffers)
{
    NotesRig rig(9);
    for (int b = 0; b < 200; ++b)
    {
        const auto note = static_cast<uint8_t>(30 + (b * 7) % 60);
        rig.Note(true, note);
        rig.Note(false, static_cast<uint8_t>(30 + (b * 5) % 60));
        rig.Render(1);
    }
    EXPECT_LE(rig.processor->soundingVoices.size(), 16u);

    // Four and a bit prepared blocks in one call.
    rig.Note(true, 69);
    rig.Render(1, 4 * kBlock + 8);
    for (size_t i = 0; i < rig.left.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(rig.left[i])) << i;
        ASSERT_TRUE(std::isfinite(rig.right[i])) << i;
    }
}

TEST(MorvProcessorNotesTest, ANoteThroughTheEngineLibraryPlaysAtItsPitchAndReleasesToSilence)
{
    engine::testing::EngineDriver driver;
    ASSERT_TRUE(driver.Loaded()) << driver.Error();
    driver.SetSampleRate(kRate);
    for (const auto& [id, value] : kReferencePatch)
        driver.SendParameter(id, value);
    driver.SendParameter(MorvProcessor::kPolyphonyId, PolyphonyStep(3));
    driver.Render(2);

    driver.SendMidi(0x90, 69, 100);
    const auto warmUp = driver.Render(100);
    const auto held = driver.Render(static_cast<uint32_t>(2 * kRate) / driver.BlockSize());
    const double pitch = dsp::testing::ZeroCrossingFrequency(held.left, kRate);
    EXPECT_NEAR(pitch, 439.87, 0.5);
    const double level = dsp::testing::Rms(held.left, 0, held.left.size());
    EXPECT_GT(level, 1e-3);
    for (size_t i = 0; i < held.left.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(held.left[i]) && std::isfinite(held.right[i])) << i;
    }

    driver.SendMidi(0x80, 69, 0);
    driver.Render(static_cast<uint32_t>(4 * kRate) / driver.BlockSize());
    const auto after = driver.Render(20);
    EXPECT_LT(dsp::testing::Rms(after.left, 0, after.left.size()), 1e-6);
    EXPECT_LT(dsp::testing::Rms(after.right, 0, after.right.size()), 1e-6);
    (void)warmUp;
}

// Key pressure from the host, through the engine library: full pressure on
// one of two held keys moves what it modulates for that key only (its own
// pitch an octave up, its own filter open), whatever modulates the other.
TEST(MorvProcessorNotesTest, KeyPressureOnOneOfTwoHeldKeysMovesThatKeyOnly)
{
    constexpr uint32_t kPressureToPitch = 1190; // "Modulations_Dst50_Src7_Amount"
    constexpr uint32_t kPressureToCutoff = 739; // "Modulations_Dst9_Src7_Amount"
    constexpr uint32_t kFilterFreq = 36;
    constexpr double kPressed = 63.0;
    constexpr double kOther = 57.0;
    const struct
    {
        const char* name;
        std::vector<std::pair<uint32_t, float>> patch;
        // The partial of each key that tells.
        double partial;
        double pressedAtLeast;
        double pressedAtMost;
    } cases[] = {
        // The pressed key's fundamental is gone: it sounds an octave up.
        {"pitch", {{kPressureToPitch, 1.0f}}, 1.0, 0.0, 0.05},
        {"cutoff", {{kPressureToCutoff, 1.0f}, {kFilterFreq, 0.25f}}, 5.0, 2.0, 1e9},
    };
    // Through a window whose side lobes keep the other key's partials out.
    constexpr size_t kFft = 8192;
    const auto partialOf = [](const std::vector<float>& signal, double note, double partial)
    {
        const double frequency = partial * 440.0 * std::exp2((note - 69.0) / 12.0);
        const std::vector<double> power = dsp::testing::PowerSpectrum(signal, kFft);
        return std::sqrt(dsp::testing::BandPower(power, frequency * kFft / kRate, 3));
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine::testing::EngineDriver driver;
        ASSERT_TRUE(driver.Loaded()) << driver.Error();
        driver.SetSampleRate(kRate);
        for (const auto& [id, value] : kReferencePatch)
            driver.SendParameter(id, value);
        for (const auto& [id, value] : c.patch)
            driver.SendParameter(id, value);
        driver.SendParameter(MorvProcessor::kPolyphonyId, PolyphonyStep(3));
        driver.Render(2);
        driver.SendMidi(0x90, static_cast<uint8_t>(kOther), 100);
        driver.SendMidi(0x90, static_cast<uint8_t>(kPressed), 100);
        driver.Render(100);
        const std::vector<float> before = driver.Render(500).left;
        ASSERT_GT(partialOf(before, kPressed, c.partial), 1e-4);

        driver.SendMidi(0xA0, static_cast<uint8_t>(kPressed), 127);
        driver.Render(100);
        const std::vector<float> after = driver.Render(500).left;
        const double pressed = partialOf(after, kPressed, c.partial) / partialOf(before, kPressed, c.partial);
        EXPECT_GE(pressed, c.pressedAtLeast);
        EXPECT_LE(pressed, c.pressedAtMost);
        EXPECT_NEAR(partialOf(after, kOther, c.partial) / partialOf(before, kOther, c.partial), 1.0, 0.05);
    }
}

// A chord held while the voice count changes (a preset's load with another
// voice mode) sounds on through each change, and the next chord sounds too;
// a panic still lets the keys go.
TEST(MorvProcessorNotesTest, HeldKeysSoundOnThroughAChangeOfVoiceCount)
{
    NotesRig rig(7);
    MorvProcessor& p = *rig.processor;
    const auto rms = [&](uint32_t blocks)
    {
        double sum = 0.0;
        size_t frames = 0;
        for (uint32_t b = 0; b < blocks; ++b)
        {
            rig.Render(1);
            for (const float x : rig.left)
                sum += static_cast<double>(x) * x;
            frames += rig.left.size();
        }
        return std::sqrt(sum / static_cast<double>(frames));
    };
    const auto chord = [&](bool on)
    {
        for (const uint8_t note : {48, 52, 55, 60})
            rig.Note(on, note);
    };
    chord(true);
    EXPECT_GT(rms(40), 1e-2);
    struct Step
    {
        uint32_t polyphony;
        uint32_t sounding;
    };
    // Mono, back to 8 voices, then mono again after a new chord.
    for (const Step step : {Step{0, 1}, Step{7, 4}, Step{0, 1}})
    {
        p.SetParameter(MorvProcessor::kPolyphonyId, PolyphonyStep(step.polyphony));
        EXPECT_GT(rms(40), 1e-2) << step.polyphony;
        EXPECT_EQ(p.soundingVoices.size(), step.sounding) << step.polyphony;
        chord(false);
        rms(200);
        chord(true);
        EXPECT_GT(rms(40), 1e-2) << "the next chord, " << step.polyphony;
    }
    // The panic fades the chord out over its first blocks, then rests.
    p.SetParameter(MorvProcessor::kPanicId, 1.0f);
    rms(4);
    EXPECT_LT(rms(40), 1e-6);
    EXPECT_EQ(p.heldNotes.count, 0u);
}

// All notes off (pulsed on and off, as the plug-in sends a host's controller)
// lets every held key go as its note-off would: the voices release, and with
// the sustain pedal down they sound on until the pedal comes up. A key struck
// in the same block plays on.
TEST(MorvProcessorNotesTest, AllNotesOffReleasesTheKeysAsNoteOffsWouldAndThePedalHoldsThem)
{
    for (const bool pedal : {false, true})
    {
        SCOPED_TRACE(pedal ? "pedal down" : "pedal up");
        NotesRig rig(7);
        MorvProcessor& p = *rig.processor;
        for (const uint8_t note : {48, 55, 60})
            rig.Note(/*on=*/true, note);
        rig.Render(20);
        p.SetParameter(MorvProcessor::kSustainId, pedal ? 1.0f : 0.0f);
        rig.Render(1);

        p.SetParameter(MorvProcessor::kAllNotesOffId, 1.0f);
        p.SetParameter(MorvProcessor::kAllNotesOffId, 0.0f);
        rig.Note(/*on=*/true, 67);
        rig.Render(1);
        EXPECT_EQ(p.Arp().keysDown.Size(), 1u) << "only the new key is down";
        uint32_t open = 0;
        for (uint32_t v = 0; v < p.VoiceLimit(); ++v)
            open += p.voices[v].state == Playing && p.GateOpen(v) ? 1 : 0;
        EXPECT_EQ(open, pedal ? 4u : 1u);

        rig.Render(200);
        EXPECT_EQ(p.soundingVoices.size(), pedal ? 4u : 1u);
        rig.Note(/*on=*/false, 67);
        p.SetParameter(MorvProcessor::kSustainId, 0.0f);
        rig.Render(200);
        EXPECT_TRUE(p.soundingVoices.empty());
        EXPECT_LT(dsp::testing::Rms(rig.left, 0, rig.left.size()), 1e-6);
    }
}

// A processor whose glides have all arrived leaves their pass out until a
// note, the portamento time, the voices or the rate change: against one that
// takes the pass every block (glidesSettled cleared before each), every
// block renders the same bits and leaves the glides where that one does.
TEST(MorvProcessorNotesTest, SettledGlidesStillTakeEveryLaterChange)
{
    dsp::SetSeedClockHook(&SeedForSwitchTest);
    const struct
    {
        const char* name;
        void (*change)(NotesRig& rig);
    } cases[] = {
        {"a new note", [](NotesRig& rig) { rig.Note(/*on=*/true, 67); }},
        {"a new portamento time, then a note",
         [](NotesRig& rig)
         {
             rig.processor->SetParameter(MorvProcessor::kPortamentoId, 0.8f);
             rig.Render(1);
             rig.Note(/*on=*/true, 55);
         }},
        {"fewer voices, then a note",
         [](NotesRig& rig)
         {
             rig.processor->SetParameter(MorvProcessor::kPolyphonyId, PolyphonyStep(1));
             rig.Render(1);
             rig.Note(/*on=*/true, 72);
         }},
        {"a new rate, then a note",
         [](NotesRig& rig)
         {
             rig.processor->SetSampleRate(kRate, kBlock);
             rig.Note(/*on=*/true, 40);
         }},
    };
    for (const auto& c : cases)
    {
        NotesRig skipping;
        NotesRig passing;
        for (NotesRig* rig : {&skipping, &passing})
        {
            rig->processor->SetParameter(MorvProcessor::kPortamentoId, 0.3f);
            rig->Play({48, 60});
        }
        auto renderBoth = [&](uint32_t blocks)
        {
            for (uint32_t b = 0; b < blocks; ++b)
            {
                passing.processor->glidesSettled = false;
                skipping.Render(1);
                passing.Render(1);
                ASSERT_EQ(skipping.left, passing.left) << c.name << ", block " << b;
                ASSERT_EQ(skipping.right, passing.right) << c.name << ", block " << b;
                for (uint32_t v : passing.processor->enabledVoices)
                {
                    const dsp::SmootherSRL& a = skipping.processor->glideSmoothers[v];
                    const dsp::SmootherSRL& e = passing.processor->glideSmoothers[v];
                    ASSERT_EQ(a.current, e.current) << c.name << ", voice " << v;
                    ASSERT_EQ(a.target, e.target) << c.name << ", voice " << v;
                    ASSERT_EQ(a.rampTime, e.rampTime) << c.name << ", voice " << v;
                }
            }
        };
        // Until every glide has arrived and a pass found nothing to move.
        for (uint32_t b = 0; b < 5000 && !skipping.processor->glidesSettled; ++b)
            renderBoth(1);
        ASSERT_TRUE(skipping.processor->glidesSettled) << c.name;
        renderBoth(10);
        c.change(skipping);
        c.change(passing);
        renderBoth(400);
    }
    dsp::SetSeedClockHook(nullptr);
}

} // namespace
} // namespace Brenvik::Processor
