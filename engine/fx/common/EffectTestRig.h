#pragma once

// Drives an effect module block by block over whole signals, the way the
// rack does; used by the effects' tests and benchmarks only.

#include <pmmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/framework/Module.h"
#include "engine/framework/ProcessContext.h"

namespace Brenvik::dsp::testing
{

// The host bridge flushes denormals on the audio thread; tests and
// benchmarks run without it, so they set the flags themselves.
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040u); }
    ~ScopedFlushDenormals() { _mm_setcsr(saved); }

private:
    unsigned int saved;
};

class EffectRig
{
public:
    // inputs channels (audio and modulation), each preceded by its activity
    // marker; modulation channels start unconnected (marker 0).
    EffectRig(uint32_t inputs, uint32_t outputs, uint32_t blockSize, float tempo = 120.0f)
        : block(blockSize), inputStorage(inputs, std::vector<float>(blockSize + 4, 0.0f)),
          outputStorage(outputs, std::vector<float>(blockSize, 0.0f)), inputPointers(inputs),
          outputPointers(outputs)
    {
        for (uint32_t i = 0; i < inputs; ++i)
            inputPointers[i] = inputStorage[i].data() + 4;
        for (uint32_t i = 0; i < outputs; ++i)
            outputPointers[i] = outputStorage[i].data();
        context.inputs = inputPointers.data();
        context.outputs = outputPointers.data();
        context.inputCount = inputs;
        context.outputCount = outputs;
        context.frameCount = blockSize;
        context.tempo = tempo;
        SetActive(0, true);
        if (inputs > 1)
            SetActive(1, true);
    }

    // The pointers point into the rig's own storage.
    EffectRig(const EffectRig&) = delete;
    EffectRig& operator=(const EffectRig&) = delete;

    void SetActive(uint32_t input, bool active) { inputPointers[input][-1] = active ? 1.23456f : 0.0f; }

    // A constant modulation value on input for every following block.
    void SetModulation(uint32_t input, float value)
    {
        std::fill(inputPointers[input], inputPointers[input] + block, value);
        SetActive(input, true);
    }

    void Disconnect(uint32_t input) { inputPointers[input] = nullptr; }

    // Renders left (and right, when given) through the module; returns the
    // output channels, each as long as left rounded down to whole blocks.
    std::vector<std::vector<float>> Render(Module& module, const std::vector<float>& left,
                                           const std::vector<float>* right = nullptr)
    {
        const size_t blocks = left.size() / block;
        std::vector<std::vector<float>> result(outputPointers.size(), std::vector<float>(blocks * block));
        for (size_t b = 0; b < blocks; ++b)
        {
            std::copy_n(left.begin() + b * block, block, inputPointers[0]);
            if (right != nullptr && inputPointers.size() > 1 && inputPointers[1] != nullptr)
                std::copy_n(right->begin() + b * block, block, inputPointers[1]);
            ProcessSubModule(module, context);
            for (size_t c = 0; c < outputPointers.size(); ++c)
                if (outputPointers[c] != nullptr)
                    std::copy_n(outputPointers[c], block, result[c].begin() + b * block);
        }
        return result;
    }

    uint32_t block;
    std::vector<std::vector<float>> inputStorage;
    std::vector<std::vector<float>> outputStorage;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    ProcessContext context;
};

inline std::vector<float> Sine(float frequency, float sampleRate, size_t length, float amplitude = 1.0f)
{
    std::vector<float> out(length);
    for (size_t i = 0; i < length; ++i)
        out[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * i / sampleRate));
    return out;
}

inline std::vector<float> Impulse(size_t length, size_t at = 0, float value = 1.0f)
{
    std::vector<float> out(length, 0.0f);
    out[at] = value;
    return out;
}

// Amplitude of one frequency over [begin, end) (a single-bin DFT).
inline double ToneAmplitude(const std::vector<float>& signal, double frequency, double sampleRate,
                            size_t begin, size_t end)
{
    double re = 0.0;
    double im = 0.0;
    for (size_t i = begin; i < end; ++i)
    {
        const double phase = 2.0 * M_PI * frequency * i / sampleRate;
        re += signal[i] * std::cos(phase);
        im += signal[i] * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(end - begin);
}

inline double Rms(const std::vector<float>& signal, size_t begin, size_t end)
{
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += static_cast<double>(signal[i]) * signal[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

inline double Decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

} // namespace Brenvik::dsp::testing
