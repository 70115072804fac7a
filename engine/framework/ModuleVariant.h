#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/framework/ModuleContainer.h"
#include "engine/framework/SmootherSRL.h"

namespace Brenvik::engine
{

// Holds one ready-made module of each listed type and runs exactly one of
// them per block: the one the "ModuleType" parameter names. Every type keeps
// its parameters and indexes while another one runs, so switching allocates
// nothing. Around the running type it adds a bypass (silent or passing the
// input, optionally cross-faded over 50 ms) and, on request, a 25 ms fade-out
// of the old type followed by a 25 ms fade-in of the new one.
//
// Input layout: the first SharedInputs entries reach every type; then each
// type owns a consecutive slice for its further inputs, in type order.
// Outputs are shared by all types. Types are numbered by their position.
template <uint32_t SharedInputs, uint32_t Outputs, typename... Types>
class ModuleVariant : public dsp::ModuleContainer<Types...>
{
    using Base = dsp::ModuleContainer<Types...>;

public:
    static constexpr uint32_t kTypeCount = sizeof...(Types);

    // Own parameters, after the types' parameters; a derived class may append
    // more.
    enum OwnParam : uint32_t
    {
        kModuleType = 0,
        kBypass,
        kCopyOnBypass,
        kCrossfadeOnBypass,
        kFadeOnModuleChange,
        kOwnParameterCount,
    };

    static constexpr float kBypassFadeTime = 0.05f;
    static constexpr float kModuleFadeTime = 0.025f;

    // childArgs: one argument per type (its name or a tuple of constructor
    // arguments); extraParams follow the five own parameters.
    template <typename... ChildArgs>
    ModuleVariant(std::string moduleName, std::vector<dsp::ModuleParam> extraParams, ChildArgs&&... childArgs)
        : Base(std::move(moduleName), 0, Outputs, OwnParams(std::move(extraParams)),
               std::forward<ChildArgs>(childArgs)...)
    {
        uint32_t next = SharedInputs;
        uint32_t widest = 0;
        ForEachType(
            [&](dsp::Module& child, uint32_t k)
            {
                typeInputCounts[k] = child.inputCount;
                sliceStarts[k] = next;
                next += child.inputCount > SharedInputs ? child.inputCount - SharedInputs : 0;
                widest = std::max(widest, child.inputCount);
            });
        this->inputCount = next;
        typeInputs.assign(widest, nullptr);
        PrepareFade(bypassFade, kBypassFadeTime, 0.0f);
        PrepareFade(moduleFade, kModuleFadeTime, 0.0f);
    }

    // The ramp pointers point into the variant's own storage.
    ModuleVariant(const ModuleVariant&) = delete;
    ModuleVariant& operator=(const ModuleVariant&) = delete;

    // The first input entry of type k beyond the shared ones.
    uint32_t SliceStart(uint32_t k) const { return sliceStarts[k]; }

    // The type "ModuleType" names: its real value truncated; kTypeCount when
    // it names no type.
    uint64_t SelectedType()
    {
        const float value = Own(kModuleType).GetValue();
        if (!(value >= 0.0f) || value >= static_cast<float>(kTypeCount))
            return kTypeCount;
        return static_cast<uint64_t>(value);
    }

    // Resets only the type that runs: the others keep their state.
    void Reset(bool hard) override
    {
        SelectType();
        ResetAlternative(currentType, hard);
        this->OnReset(hard);
        this->dirty = true;
        if (hard)
            dsp::MarkFlags(this->paramChanged, this->anyParamChanged, true);
    }

    void OnSampleRateChanged(float sampleRate, uint32_t newBlockSize) override
    {
        PrepareFade(bypassFade, kBypassFadeTime, sampleRate);
        bypassFade.SetValue(0.0f);
        PrepareFade(moduleFade, kModuleFadeTime, sampleRate);
        moduleFade.SetValue(1.0f);
        currentType = SelectedType();
        blockSize = newBlockSize;
        const uint32_t rounded = (newBlockSize + 3u) & ~3u;
        rampStorage.assign(2 * static_cast<size_t>(rounded), 0.0f);
        rampCapacity = rounded;
        bypassRamp = rampStorage.data();
        moduleRamp = rampStorage.data() + rounded;
    }

    void OnReset(bool /*hard*/) override
    {
        float gain = 0.0f;
        if (Own(kCrossfadeOnBypass).GetValue() > 0.5f)
            gain = Own(kBypass).GetValue() >= 0.5f ? 0.0f : 1.0f;
        bypassFade.SetValue(gain);
        moduleFade.SetValue(1.0f);
        currentType = SelectedType();
    }

    // Audio thread.
    bool PrepareProcess(const dsp::ProcessContext& /*context*/) override
    {
        const bool fadeTypes = Own(kFadeOnModuleChange).GetValue() > 0.5f;
        if (Changed(kFadeOnModuleChange) && !fadeTypes)
        {
            // Turning the fade off cuts a running one short.
            moduleFade.SetValue(1.0f);
            currentType = SelectedType();
        }

        const bool typeChanged = Changed(kModuleType);
        const bool unbypassed = Changed(kBypass) && Own(kBypass).GetValue() < 0.5f;
        if (typeChanged || unbypassed)
        {
            const uint64_t old = currentType;
            const uint64_t selected = SelectedType();
            if (typeChanged && old != selected)
            {
                if (fadeTypes)
                {
                    moduleFade.SetTarget(0.0f);
                }
                else
                {
                    currentType = selected;
                    moduleFade.SetTarget(1.0f);
                }
            }
            // A newly chosen type starts from a cleared state, and so does an
            // effect coming back from bypass unless the slot was reset since.
            if (!this->dirty || old != selected)
                ResetAlternative(selected, false);
        }

        const bool crossfade = Own(kCrossfadeOnBypass).GetValue() > 0.5f;
        if (crossfade && Changed(kBypass))
            bypassFade.SetTarget(Own(kBypass).GetValue() > 0.5f ? 0.0f : 1.0f);
        else if (Changed(kCrossfadeOnBypass) && !crossfade)
            bypassFade.SetValue(0.0f);
        return true;
    }

    // Audio thread.
    bool Process(const dsp::ProcessContext& context) override
    {
        if (context.inputCount < this->inputCount)
            return false;
        const bool bypassed = Own(kBypass).GetValue() > 0.5f;
        const bool copy = Own(kCopyOnBypass).GetValue() > 0.5f;
        const bool crossfade = Own(kCrossfadeOnBypass).GetValue() > 0.5f;

        if (crossfade && bypassFade.current != bypassFade.target)
        {
            SelectType();
            ProcessAlternative(currentType, context);
        }

        const bool fading = bypassFade.current != bypassFade.target;
        if (!fading && !bypassed)
        {
            SelectType();
            return ProcessAlternative(currentType, context);
        }

        const uint32_t channels = std::min(context.outputCount, Outputs);
        const uint32_t frames = context.frameCount;
        for (uint32_t c = 0; c < channels; ++c)
        {
            float* out = OutputAt(context, c);
            const float* in = InputAt(context, c);
            if (out == nullptr)
                continue;
            if (!fading)
            {
                // A settled bypass: the effect does not run at all.
                if (copy && in != nullptr)
                {
                    if (in != out)
                        std::copy(in, in + frames, out);
                }
                else
                {
                    std::fill(out, out + frames, 0.0f);
                }
            }
        }
        if (fading)
        {
            // Every channel shares one ramp, so it is filled once per chunk.
            ForEachRampChunk(bypassFade, bypassRamp, frames,
                             [&](const float* ramp, uint32_t first, uint32_t count)
                             {
                                 for (uint32_t c = 0; c < channels; ++c)
                                 {
                                     float* out = OutputAt(context, c);
                                     const float* in = InputAt(context, c);
                                     if (out == nullptr)
                                         continue;
                                     if (copy && in != nullptr)
                                     {
                                         for (uint32_t i = 0; i < count; ++i)
                                             out[first + i] =
                                                 (out[first + i] - in[first + i]) * ramp[i] + in[first + i];
                                     }
                                     else
                                     {
                                         for (uint32_t i = 0; i < count; ++i)
                                             out[first + i] *= ramp[i];
                                     }
                                 }
                             });
        }
        return true;
    }

    // Resets type k as its own Reset does; nothing for a number beyond the
    // types. Audio thread.
    void ResetAlternative(uint64_t k, bool hard)
    {
        VisitType(k, [hard](dsp::Module& child) { child.Reset(hard); });
    }

    // Runs type k for one block on its share of the inputs, then the type
    // fade. False when k names no type or the type was skipped. Audio thread.
    bool ProcessAlternative(uint64_t k, const dsp::ProcessContext& context)
    {
        bool result = false;
        const bool found = VisitType(k,
                                     [&](dsp::Module& child)
                                     {
                                         const uint32_t count = typeInputCounts[k];
                                         for (uint32_t j = 0; j < count; ++j)
                                         {
                                             const uint32_t entry =
                                                 j < SharedInputs ? j : sliceStarts[k] + (j - SharedInputs);
                                             typeInputs[j] = InputAt(context, entry);
                                         }
                                         dsp::ProcessContext own = context;
                                         own.inputs = typeInputs.data();
                                         own.inputCount = count;
                                         result = dsp::ProcessSubModule(child, own);
                                     });
        if (!found)
            return false;

        if (Own(kFadeOnModuleChange).GetValue() > 0.5f)
        {
            if (moduleFade.current != moduleFade.target)
            {
                const uint32_t channels = std::min(context.outputCount, Outputs);
                ForEachRampChunk(moduleFade, moduleRamp, context.frameCount,
                                 [&](const float* ramp, uint32_t first, uint32_t count)
                                 {
                                     for (uint32_t c = 0; c < channels; ++c)
                                     {
                                         if (float* out = OutputAt(context, c))
                                         {
                                             for (uint32_t i = 0; i < count; ++i)
                                                 out[first + i] *= ramp[i];
                                         }
                                     }
                                 });
            }
            // The old type has faded out: the new one fades in from the next
            // block.
            if (moduleFade.current == 0.0f && moduleFade.target == 0.0f)
            {
                currentType = SelectedType();
                moduleFade.SetTarget(1.0f);
            }
        }
        return result;
    }

    // The type that runs; it lags behind "ModuleType" while a fade-out runs.
    uint64_t currentType = 0;
    // Bypass gain: 1 = effect fully in, 0 = bypassed.
    dsp::SmootherSRL bypassFade;
    // Gain of the type-change fade.
    dsp::SmootherSRL moduleFade;
    uint32_t blockSize = 0;
    std::vector<float> rampStorage;
    float* bypassRamp = nullptr;
    float* moduleRamp = nullptr;

protected:
    dsp::ModuleParam& Own(uint32_t j) { return this->extraParams[j]; }
    bool Changed(uint32_t j) const { return this->paramChanged[j] != 0; }

    // Calls f(child, k) on every type in order.
    template <typename F> void ForEachType(F&& f) { ForEachTypeImpl(f, std::index_sequence_for<Types...>{}); }

    // Calls f(child) on type k; false when k names no type.
    template <typename F> bool VisitType(uint64_t k, F&& f)
    {
        return VisitImpl(k, f, std::index_sequence_for<Types...>{});
    }

private:
    static std::vector<dsp::ModuleParam> OwnParams(std::vector<dsp::ModuleParam> extra)
    {
        std::vector<dsp::ModuleParam> params;
        params.reserve(kOwnParameterCount + extra.size());
        params.emplace_back("ModuleType", kTypeCount, 0.0f, 1.0f);
        params.emplace_back("Bypass", 2, 0.0f, 1.0f);
        params.emplace_back("CopyOnBypass", 2, 0.0f, 1.0f);
        params.emplace_back("CrossfadeOnBypass", 2, 0.0f, 1.0f);
        params.emplace_back("FadeOnModuleChange", 2, 0.0f, 1.0f);
        for (dsp::ModuleParam& record : extra)
            params.push_back(std::move(record));
        return params;
    }

    static float* InputAt(const dsp::ProcessContext& context, uint32_t index)
    {
        return context.inputs != nullptr && index < context.inputCount ? context.inputs[index] : nullptr;
    }

    static float* OutputAt(const dsp::ProcessContext& context, uint32_t index)
    {
        return context.outputs != nullptr && index < context.outputCount ? context.outputs[index] : nullptr;
    }

    static void PrepareFade(dsp::SmootherSRL& fade, float time, float sampleRate)
    {
        fade.rampTime = time;
        fade.samplesPerTick = 1;
        fade.range = 1.0f;
        fade.sampleRate = sampleRate;
        fade.UpdateCoefficients();
    }

    // "ModuleType" takes effect at once unless a type fade is wanted, in
    // which case the running fade-out makes the switch.
    void SelectType()
    {
        const uint64_t selected = SelectedType();
        if (currentType != selected && !(Own(kFadeOnModuleChange).GetValue() > 0.5f))
            currentType = selected;
    }

    // Advances fade over frames samples in chunks that fit the ramp buffer
    // (the whole block unless a block exceeds the prepared size) and calls
    // apply(ramp, first sample, count) per chunk.
    template <typename F>
    void ForEachRampChunk(dsp::SmootherSRL& fade, float* ramp, uint32_t frames, F&& apply)
    {
        std::array<float, 64> spare;
        float* buffer = rampCapacity > 0 ? ramp : spare.data();
        const uint32_t capacity = rampCapacity > 0 ? rampCapacity : static_cast<uint32_t>(spare.size());
        for (uint32_t first = 0; first < frames;)
        {
            const uint32_t count = std::min(capacity, frames - first);
            fade.ProcessBlock(buffer, count);
            apply(buffer, first, count);
            first += count;
        }
    }

    template <typename F, size_t... I> void ForEachTypeImpl(F& f, std::index_sequence<I...>)
    {
        (f(static_cast<dsp::Module&>(this->template Child<I>()), static_cast<uint32_t>(I)), ...);
    }

    template <typename F, size_t... I> bool VisitImpl(uint64_t k, F& f, std::index_sequence<I...>)
    {
        return ((k == I ? (f(static_cast<dsp::Module&>(this->template Child<I>())), true) : false) || ...);
    }

    std::array<uint32_t, kTypeCount> typeInputCounts{};
    std::array<uint32_t, kTypeCount> sliceStarts{};
    // One type's input entries, rebuilt for each block it runs.
    std::vector<float*> typeInputs;
    uint32_t rampCapacity = 0;
};

} // namespace Brenvik::engine
