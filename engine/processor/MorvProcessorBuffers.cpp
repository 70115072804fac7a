/*
 * Cuts one allocation into the voice graph's work buffers and points the modules' tables at them.
 * Preparation sizes the area, sets the smoothers' rates and then fills the tables with raw
 * addresses of work buffers, matrix buffers and single modulation values, so it has to run again
 * whenever the block size or rate changes. Data then flows from one module to the next simply
 * because one row's output address is another row's input. Resetting touches none of this: it
 * empties the note state and puts the smoothers straight on their parameters' values.
 */
#include <algorithm>
#include <initializer_list>

#include "engine/processor/MorvProcessor.h"
#include "engine/processor/MorvProcessorInputs.h"

namespace Brenvik::Processor
{

namespace
{

// The coefficients come last because they depend on both fields: a pan ticking every 48 samples at
// 48 kHz over 0.1 s gets a step of 48 / 4800 = 0.01.
void SetRate(dsp::SmootherSRL& smoother, float rate, uint32_t samplesPerTick)
{
    smoother.sampleRate = rate;
    smoother.samplesPerTick = samplesPerTick;
    smoother.UpdateCoefficients();
}

} // namespace

void MorvProcessor::PrepareBuffers(uint32_t blockSize, float rate)
{
    sampleRate = rate;
    blockCounter = 0;

    // A block size of 5 gives buffers of 8, so code working in groups of four may run past the
    // fifth sample and stay in its own buffer.
    bufferLength = dsp::RoundUpToFour(blockSize);
    // Resizing can move the storage, which makes all pointers handed out earlier stale; everything
    // below takes them anew.
    dsp::ResizeExactly(workArea, static_cast<size_t>(kWorkBufferCount) * bufferLength);
    float* next = workArea.data();
    // Nothing here checks the end of the area: the calls below must add up to kWorkBufferCount, 9
    // * 16 + 7 + 3 = 154.
    auto take = [&next, this]
    {
        float* buffer = next;
        next += bufferLength;
        return buffer;
    };
    // The list order is the memory layout: set s, voice v starts at (16 * s + v) * bufferLength.
    for (VoiceBuffers* set :
         {&oscOut0, &oscOut1, &oscOut2, &filterOut0, &ampEnv, &oscOut3, &oscOut4, &filterOut1, &env1Out})
    {
        for (float*& buffer : *set)
            buffer = take();
    }
    for (float** single : {&outL, &outR, &masterGainRamp, &mixL, &mixR, &widthRamp, &crossfadeRamp})
        *single = take();
    for (float*& work : spreadWork)
        work = take();

    // Glides and pans move once per block, the rest once per sample.
    for (dsp::SmootherSRL& glide : glideSmoothers)
        SetRate(glide, rate, blockSize);
    glidesSettled = false;
    for (dsp::SmootherSRL& pan : panSmoothers)
        SetRate(pan, rate, blockSize);
    // The tick is blockSize long, not bufferLength: at block size 5 it stands for five samples of
    // time, though buffers hold eight.
    SetRate(panSpreadSmoother, rate, blockSize);
    SetRate(spreadWidthSmoother, rate, 1);
    SetRate(stereoCrossfade, rate, 1);
    volumeSmoother.sampleRate = rate;
    volumeSmoother.samplesPerTick = 1;
    volumeSmoother.UpdateCoefficients();

    ModulationMatrix& matrix = Modulations().Matrix();
    // The getters return a pair whose second member is the buffer's address. The tables keep that
    // address, so the buffers must stay where they are while the tables are in use.
    auto voiceDestination = [&matrix](uint32_t v, uint32_t d)
    { return matrix.GetVoiceDestinationBuffer(v, d).second; };
    auto voiceSource = [&matrix](uint32_t v, uint32_t s) { return matrix.GetVoiceSourceBuffer(v, s).second; };
    auto globalDestination = [&matrix](uint32_t d) { return matrix.GetDestinationBuffer(d).second; };
    ModulationManager& modulations = Modulations();
    auto valueCell = [&modulations](uint32_t row, uint32_t v)
    { return &modulations.voiceModulation[row][v]; };

    arpInputs = {globalDestination(24), nullptr};

    for (uint32_t v = 0; v < kVoiceCount; ++v)
    {
        float** in = oscWiring.InputRow(v);
        // Inputs not assigned below stay null, meaning unconnected.
        std::fill(in, in + OscWiring::kInputs, nullptr);
        in[0] = valueCell(0, v);
        in[1] = valueCell(2, v);
        in[2] = valueCell(4, v);
        in[3] = valueCell(6, v);
        // The first envelope's output is read here and by the filter, so a voice's envelopes must
        // run before both.
        in[4] = env1Out[v];
        in[5] = globalDestination(1);
        in[6] = voiceDestination(v, 2);
        in[7] = voiceDestination(v, 5);
        in[8] = voiceDestination(v, 11);
        in[9] = voiceDestination(v, 12);
        in[10] = voiceDestination(v, 13);
        in[11] = globalDestination(30);
        // Row 2k of the cells feeds input k and row 2k + 1 input 12 + k: row 5 goes to input 14.
        in[12] = valueCell(1, v);
        in[13] = valueCell(3, v);
        in[14] = valueCell(5, v);
        in[15] = valueCell(7, v);
        in[16] = voiceDestination(v, 32);
        in[17] = &modulations.spreadLeft;
        in[18] = &modulations.spreadRight;
        float** out = oscWiring.OutputRow(v);
        out[0] = oscOut0[v];
        out[1] = oscOut1[v];
        out[2] = oscOut2[v];
        out[3] = oscOut3[v];
        out[4] = oscOut4[v];

        in = filterWiring.InputRow(v);
        std::fill(in, in + FilterWiring::kInputs, nullptr);
        in[0] = oscOut0[v];
        in[1] = oscOut1[v];
        in[2] = valueCell(8, v);
        in[3] = voiceDestination(v, 9);
        in[4] = env1Out[v];
        in[5] = oscOut2[v];
        in[6] = oscOut3[v];
        in[7] = oscOut4[v];
        in[8] = valueCell(9, v);
        in[9] = voiceDestination(v, 33);
        out = filterWiring.OutputRow(v);
        out[0] = filterOut0[v];
        out[1] = filterOut1[v];

        in = envelopeWiring.InputRow(v);
        constexpr uint32_t kEnvelopeDestinations[EnvelopeWiring::kInputs] = {14, 10, 19, 20, 21,
                                                                             22, 15, 16, 17, 18};
        for (uint32_t i = 0; i < EnvelopeWiring::kInputs; ++i)
            in[i] = voiceDestination(v, kEnvelopeDestinations[i]);
        out = envelopeWiring.OutputRow(v);
        out[0] = env1Out[v];
        out[1] = ampEnv[v];
        // This lands directly in the matrix's source buffer, as the functions' outputs do below,
        // so the modulations see a block's values only if they run after both.
        out[2] = voiceSource(v, 9);

        // The killer fades the filter's outputs in place.
        in = killerWiring.InputRow(v);
        out = killerWiring.OutputRow(v);
        in[0] = out[0] = filterOut0[v];
        in[1] = out[1] = filterOut1[v];

        in = functionWiring.InputRow(v);
        for (uint32_t i = 0; i < FunctionWiring::kInputs; ++i)
            in[i] = voiceDestination(v, kFunctionInputDestinations[i]);
        out = functionWiring.OutputRow(v);
        for (uint32_t k = 0; k < FunctionWiring::kOutputs; ++k)
            out[k] = voiceSource(v, k);
    }

    // The mix passes through the VCAs into outL and outR, which the effect rack then reads as its
    // first two inputs.
    vcaLeftInputs = {mixL, &modulations.volumeModulation[0]};
    vcaLeftOutputs = {outL};
    vcaRightInputs = {mixR, &modulations.volumeModulation[1]};
    vcaRightOutputs = {outR};

    fxInputs = {outL,
                outR,
                globalDestination(43),
                globalDestination(44),
                globalDestination(45),
                globalDestination(46),
                globalDestination(47),
                globalDestination(48)};
}

// Audio thread. Soft and hard resets do the same.
void MorvProcessor::ResetVoices(bool)
{
    // Clearing a vector keeps its capacity, so nothing is freed on the audio thread.
    soundingVoices.clear();
    heldNotes.Clear();
    voices.fill(VoiceSlot{});
    rotationStart = 0;
    lastPitch = -1.0f;
    // Stale entries would make a voice follow another channel's bend.
    for (auto& list : channelVoices)
        list.Clear();

    const float spread = ProcessorParam(kSpreadGlobalAmountId).GetNormalizedValue();
    // SetValue moves current value and target together, so no glide from the old setting is heard.
    // The width takes half the amount, the pan spread all of it: 0.6 gives 0.3 and 0.6.
    spreadWidthSmoother.SetValue(0.5f * spread);
    panSpreadSmoother.SetValue(spread);
    for (uint32_t k = 0; k < kPanVoiceCount; ++k)
        panSmoothers[k].SetValue(ProcessorParam(kPanVoice1Id + k).GetValue());
    volumeSmoother.SetValue(GainForDecibels(ProcessorParam(kMasterVolumeId).GetValue()));

    for (uint32_t k = 0; k < kPanVoiceCount; ++k)
    {
        dsp::ModuleParam& playing = ProcessorParam(kVoicePlaying1Id + k);
        playing.normalized = 0.0f;
        playing.valueState = dsp::NormalizedNewer;
    }
}

// Audio thread.
void MorvProcessor::Panic()
{
    Reset(true);
}

} // namespace Brenvik::Processor
