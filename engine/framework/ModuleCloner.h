#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/framework/Module.h"
#include "engine/framework/ModuleParam.h"
#include "engine/framework/TableDisperser.h"
#include "engine/framework/UnitModule.h"

namespace Brenvik::dsp
{

// One per-voice offset source of a cloner: after each new seed, clone k gets
// the disperser's entry k as the real value of its parameter `target`.
struct DispersionEntry
{
    uint32_t target = 0;
    std::unique_ptr<TableDisperser> disperser;
};

// A Gaussian dispersion record as the engine builds them: a table of
// `entries` values around `mean`, already seeded with 0.
DispersionEntry MakeGaussianDispersion(uint32_t target, float deviation, float mean = 0.0f,
                                       uint32_t entries = 16);

// A seed from a real value: truncated towards zero, NaN as 0, held to the
// int32 range.
int32_t SeedFromValue(float value);

// Holds CloneCount copies of module T (one per voice) behind one set of T's
// parameters: a write reaches every clone, reads answer from the cloner's
// mirror records. SeedCount stepped "DispersionSeed<n>" parameters follow
// T's; each new seed refills its disperser and writes one offset per clone.
// Clone k renders voice k on the k-th slice of the cloner's buffer arrays.
//
// ClonerMode selects the cloning behaviour; the engine has only mode 0.
template <typename T, uint32_t CloneCount, uint32_t ClonerMode, uint32_t SeedCount>
class ModuleCloner : public Module
{
    static_assert(ClonerMode == 0, "only the plain cloning mode exists");
    static_assert(CloneCount > 0);

public:
    using CloneType = T;
    using Dispersions = std::array<DispersionEntry, SeedCount>;

    static constexpr uint32_t kCloneCount = CloneCount;
    static constexpr uint32_t kCloneParameterCount = T::kParameterCount;
    static constexpr uint32_t kSeedCount = SeedCount;
    static constexpr uint32_t kParameterCount = kCloneParameterCount + SeedCount;

    // Every clone is built as T(cloneArgs...). A disperser with an empty
    // table gets CloneCount zeros; the clones then take their first offsets.
    template <typename... CloneArgs>
    ModuleCloner(std::string moduleName, Dispersions seeds, const CloneArgs&... cloneArgs)
        : Module(std::move(moduleName), 0, 0), params(kParameterCount), paramChanged(kParameterCount, 0),
          clones(BuildClones(std::make_index_sequence<CloneCount>{}, cloneArgs...)),
          dispersions(std::move(seeds))
    {
        inputCount = CloneCount * clones[0].inputCount;
        outputCount = CloneCount * clones[0].outputCount;
        for (uint32_t i = 0; i < kCloneParameterCount; ++i)
        {
            if (const ModuleParam* record = clones[0].ParameterRecord(i))
                params[i] = *record;
        }
        for (uint32_t j = 0; j < SeedCount; ++j)
            params[kCloneParameterCount + j] =
                ModuleParam("DispersionSeed" + std::to_string(j + 1), 100, 0.0f, 1.0f);
        for (DispersionEntry& dispersion : dispersions)
        {
            if (dispersion.disperser != nullptr && dispersion.disperser->values.empty())
                dispersion.disperser->values.assign(CloneCount, 0.0f);
            SpreadOffsets(dispersion);
        }
    }

    T& Clone(uint32_t k) { return clones[k]; }

    // Re-declares seed parameter `seed` (0-based) with `steps` seeds from 0
    // and puts it back at seed 0, marked changed; the offsets stay. Not for
    // the audio thread.
    void SetSeedSteps(uint32_t seed, uint32_t steps)
    {
        if (seed >= SeedCount)
            return;
        const uint32_t index = kCloneParameterCount + seed;
        params[index] = ModuleParam("DispersionSeed" + std::to_string(seed + 1), steps, 0.0f, 1.0f);
        paramChanged[index] = 1;
        anyParamChanged = true;
    }

    void SetSampleRate(float sampleRate, uint32_t blockSize) override
    {
        for (T& clone : clones)
            clone.SetSampleRate(sampleRate, blockSize);
        dirty = true;
        MarkFlags(paramChanged, anyParamChanged, true);
    }

    void ResetState() override
    {
        for (T& clone : clones)
            clone.ResetState();
    }

    void Reset(bool hard) override
    {
        for (T& clone : clones)
            clone.Reset(hard);
        dirty = true;
        if (hard)
            MarkFlags(paramChanged, anyParamChanged, true);
    }

    // Audio thread.
    bool SetParameter(uint32_t index, float normalizedValue) override
    {
        if (index >= kParameterCount)
            return false;
        if (index < kCloneParameterCount)
        {
            for (T& clone : clones)
                clone.SetParameter(index, normalizedValue);
        }
        WriteNormalized(params[index], paramChanged[index], anyParamChanged, normalizedValue);
        if (index >= kCloneParameterCount && paramChanged[index] != 0)
            Reseed(index - kCloneParameterCount, SeedFromValue(params[index].GetValue()));
        return true;
    }

    // Audio thread.
    bool SetParameterValue(uint32_t index, float realValue) override
    {
        if (index >= kParameterCount)
            return false;
        if (index < kCloneParameterCount)
        {
            for (T& clone : clones)
                clone.SetParameterValue(index, realValue);
        }
        WriteValue(params[index], paramChanged[index], anyParamChanged, realValue);
        if (index >= kCloneParameterCount && paramChanged[index] != 0)
            Reseed(index - kCloneParameterCount, SeedFromValue(realValue));
        return true;
    }

    float GetParameter(uint32_t index) override
    {
        return index < kParameterCount ? params[index].GetNormalizedValue() : 0.0f;
    }

    // The clones share one name per parameter: no voice number is added.
    void GetParameterName(uint32_t index, NameBuffer& out) override
    {
        if (index >= kParameterCount)
            return;
        AppendPrefix(out);
        if (index < kCloneParameterCount)
            clones[0].GetParameterName(index, out);
        else
            out.Append(params[index].name);
    }

    ModuleParam* ParameterRecord(uint32_t index) override
    {
        return index < kParameterCount ? &params[index] : nullptr;
    }

    // Every clone takes the new mapping, then the mirror record. A seed
    // parameter exists only here.
    void ChangeParameterMapping(uint32_t index, const MappingChange& change) override
    {
        if (index >= kParameterCount)
            return;
        if (index < kCloneParameterCount)
        {
            for (T& clone : clones)
                clone.ChangeParameterMapping(index, change);
        }
        params[index].Remap(change);
        paramChanged[index] = 1;
        // So that the flag is cleared with the others after the next block.
        anyParamChanged = true;
    }

    void OnSampleRateChanged(float, uint32_t) override {}
    void OnReset(bool) override {}
    bool PrepareProcess(const ProcessContext&) override { return true; }
    void MarkParametersChanged(bool changed) override { MarkFlags(paramChanged, anyParamChanged, changed); }

    // Audio thread. Renders every clone on its slice; a context of other
    // buffer counts is refused whole rather than partly rendered.
    bool Process(const ProcessContext& context) override
    {
        if (context.inputCount != inputCount || context.outputCount != outputCount)
            return false;
        bool result = true;
        for (uint32_t k = 0; k < CloneCount; ++k)
            result = ProcessClone(k, context) && result;
        return result;
    }

    // Runs clone k alone on its slice of the cloner-wide context, as the
    // processor does for each enabled voice. Audio thread.
    bool ProcessClone(uint32_t k, const ProcessContext& context)
    {
        ProcessContext cloneContext = context;
        return ProcessSliced(k, context, cloneContext);
    }

    // ProcessClone for each listed clone below CloneCount, in list order;
    // the others are skipped. One context copy serves them all. Audio thread.
    template <typename Indices> void ProcessClones(const Indices& indices, const ProcessContext& context)
    {
        ProcessContext cloneContext = context;
        for (const uint32_t k : indices)
        {
            if (k < CloneCount)
                ProcessSliced(k, context, cloneContext);
        }
    }

    std::vector<ModuleParam> params;
    std::vector<uint8_t> paramChanged;
    std::array<T, CloneCount> clones;
    Dispersions dispersions;

private:
    template <size_t I, typename... CloneArgs> static T MakeClone(const CloneArgs&... cloneArgs)
    {
        return T(cloneArgs...);
    }

    // Clones are built in place: T needs neither copy nor move.
    template <size_t... I, typename... CloneArgs>
    static std::array<T, CloneCount> BuildClones(std::index_sequence<I...>, const CloneArgs&... cloneArgs)
    {
        return {{MakeClone<I>(cloneArgs...)...}};
    }

    static float** Slice(float** buffers, uint32_t offset)
    {
        return buffers != nullptr ? buffers + offset : nullptr;
    }

    // Clone k on its slice of context, through cloneContext: a copy of
    // context whose buffers and counts are set here. Audio thread.
    bool ProcessSliced(uint32_t k, const ProcessContext& context, ProcessContext& cloneContext)
    {
        T& clone = clones[k];
        cloneContext.inputs = Slice(context.inputs, k * clone.inputCount);
        cloneContext.outputs = Slice(context.outputs, k * clone.outputCount);
        cloneContext.inputCount = clone.inputCount;
        cloneContext.outputCount = clone.outputCount;
        return ProcessSubModule(clone, cloneContext);
    }

    void Reseed(uint32_t seedIndex, int32_t seed)
    {
        DispersionEntry& dispersion = dispersions[seedIndex];
        if (dispersion.disperser == nullptr)
            return;
        dispersion.disperser->SetSeed(seed);
        SpreadOffsets(dispersion);
    }

    // Clones beyond a short table get 0.
    void SpreadOffsets(const DispersionEntry& dispersion)
    {
        if (dispersion.disperser == nullptr)
            return;
        const std::vector<float>& values = dispersion.disperser->values;
        for (uint32_t k = 0; k < CloneCount; ++k)
            clones[k].SetParameterValue(dispersion.target, k < values.size() ? values[k] : 0.0f);
    }

    bool anyParamChanged = false;
};

} // namespace Brenvik::dsp
