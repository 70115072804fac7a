#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/framework/Module.h"
#include "engine/framework/ModuleParam.h"

namespace Brenvik::dsp
{

// A parameter of the spread module that the spreader pulls apart, and the
// copy's modulation input that belongs to it.
struct SpreadTarget
{
    uint32_t paramIndex = 0;
    uint32_t modInput = 0;
};

// Checks a spreader's layout at construction; throws CException on a fault.
void CheckSpreadLayout(const std::vector<uint32_t>& positions, uint32_t copyCount, uint32_t spreaderCount,
                       uint32_t maxCount, const char* what);

// Unison spreading: two copies, A and B, of module T. Every parameter write
// reaches both; while spreading is active each target parameter p is pulled
// apart: A gets p - amount x global, B gets p + amount x global (normalized,
// clamped to 0..1). While inactive only copy A renders.
//
// Parameters: 0..P-1 are T's (the un-spread values written from outside),
// P+k the amount of target k ("SpreadAmount<k+1>"), P+K the global amount
// ("SpreadGlobalAmount"), P+K+1 the activation ("Spread_Activated", on above
// 0.5). The derived class gives the spread records their definitions.
// SeparateOutputs is the number of outputs each copy writes on its own.
template <typename T, uint32_t SpreadParamCount, uint32_t TargetCount, uint32_t SeparateOutputs>
class ModuleSpreader : public Module
{
    static_assert(SpreadParamCount == TargetCount + 2, "amounts, the global amount and the activation");

public:
    static constexpr uint32_t kSpreadParameterCount = SpreadParamCount;
    static constexpr uint32_t kTargetCount = TargetCount;
    static constexpr uint32_t kSeparateOutputCount = SeparateOutputs;
    static constexpr uint32_t kCopyParameterCount = T::kParameterCount;
    static constexpr uint32_t kParameterCount = kCopyParameterCount + SpreadParamCount;
    static constexpr uint32_t kFirstAmountParam = kCopyParameterCount;
    static constexpr uint32_t kGlobalAmountParam = kCopyParameterCount + TargetCount;
    static constexpr uint32_t kActivationParam = kGlobalAmountParam + 1;
    // Buffers a copy may have of each kind (the per-block arrays live on the stack).
    static constexpr uint32_t kMaxCopyBuffers = 32;
    static constexpr float kNothingSaved = -2.0f;

    // Where the copies find their buffers, as positions in the spreader's
    // arrays: entry j of inputsA is the spreader input handed to copy A as
    // its input j. Shared positions give both copies the same buffer.
    struct Layout
    {
        std::vector<uint32_t> inputsA;
        std::vector<uint32_t> inputsB;
        std::vector<uint32_t> outputsA;
        std::vector<uint32_t> outputsB;
        std::array<uint32_t, TargetCount> amountInputs{};
        uint32_t globalInput = 0;
    };

    // Both copies are built as T(copyArgs...).
    template <typename... CopyArgs>
    ModuleSpreader(std::string moduleName, uint32_t inputs, uint32_t outputs,
                   std::array<SpreadTarget, TargetCount> targets, Layout bufferLayout,
                   const CopyArgs&... copyArgs)
        : Module(std::move(moduleName), inputs, outputs), copyA(copyArgs...), copyB(copyArgs...),
          spreadTargets(targets), params(kParameterCount), layout(std::move(bufferLayout))
    {
        CheckSpreadLayout(layout.inputsA, copyA.inputCount, inputs, kMaxCopyBuffers, "copy A inputs");
        CheckSpreadLayout(layout.inputsB, copyB.inputCount, inputs, kMaxCopyBuffers, "copy B inputs");
        CheckSpreadLayout(layout.outputsA, copyA.outputCount, outputs, kMaxCopyBuffers, "copy A outputs");
        CheckSpreadLayout(layout.outputsB, copyB.outputCount, outputs, kMaxCopyBuffers, "copy B outputs");
        std::vector<uint32_t> modInputs(layout.amountInputs.begin(), layout.amountInputs.end());
        modInputs.push_back(layout.globalInput);
        CheckSpreadLayout(modInputs, static_cast<uint32_t>(modInputs.size()), inputs, TargetCount + 1,
                          "amount inputs");
        std::vector<uint32_t> targetParams;
        std::vector<uint32_t> targetInputs;
        for (const SpreadTarget& target : spreadTargets)
        {
            targetParams.push_back(target.paramIndex);
            targetInputs.push_back(target.modInput);
        }
        CheckSpreadLayout(targetParams, TargetCount, kCopyParameterCount, TargetCount, "spread targets");
        CheckSpreadLayout(targetInputs, TargetCount, copyA.inputCount, TargetCount, "target inputs");

        for (uint32_t i = 0; i < kCopyParameterCount; ++i)
        {
            if (const ModuleParam* record = copyA.ParameterRecord(i))
                params[i] = *record;
        }
        for (uint32_t k = 0; k < TargetCount; ++k)
            params[kFirstAmountParam + k].name = "SpreadAmount" + std::to_string(k + 1);
        params[kGlobalAmountParam].name = "SpreadGlobalAmount";
        params[kActivationParam].name = "Spread_Activated";
        inOrder = {InOrder(layout.inputsA), InOrder(layout.inputsB), InOrder(layout.outputsA),
                   InOrder(layout.outputsB)};
        savedAmounts.fill(kNothingSaved);
        excessA.fill(0.0f);
        excessB.fill(0.0f);
    }

    void SetSampleRate(float sampleRate, uint32_t blockSize) override
    {
        settled = false;
        copyA.SetSampleRate(sampleRate, blockSize);
        copyB.SetSampleRate(sampleRate, blockSize);
        copyBBehind = false;
        dirty = true;
    }

    void Reset(bool hard) override
    {
        settled = false;
        copyA.Reset(hard);
        copyB.Reset(hard);
        copyBBehind = false;
        dirty = true;
    }

    // Audio thread.
    bool SetParameter(uint32_t index, float x) override
    {
        settled = false;
        if (index == kActivationParam)
        {
            spreadActive = x > 0.5f;
            for (const SpreadTarget& target : spreadTargets)
            {
                const float unspread = params[target.paramIndex].GetNormalizedValue();
                if (spreadActive)
                    SetParameter(target.paramIndex, unspread);
                else
                    copyA.SetParameter(target.paramIndex, unspread);
            }
            // The record always holds what was written, so that it reads back.
            Store(index, x);
            return true;
        }
        if (index >= kParameterCount)
            return false;
        if (!spreadActive)
        {
            Store(index, x);
            if (index < kCopyParameterCount)
            {
                copyA.SetParameter(index, x);
                copyB.SetParameter(index, x);
            }
            return true;
        }
        if (index < kCopyParameterCount)
        {
            const int k = TargetOf(index);
            if (k >= 0)
            {
                const float offset = Amount(static_cast<uint32_t>(k)) * GlobalAmount();
                copyA.SetParameter(index, Clamp01(x - offset));
                copyB.SetParameter(index, Clamp01(x + offset));
            }
            else
            {
                copyA.SetParameter(index, x);
                copyB.SetParameter(index, x);
            }
            Store(index, x);
            return true;
        }
        if (index < kGlobalAmountParam)
        {
            Store(index, x);
            // All amount records share one definition.
            const float amount = params[kFirstAmountParam].ToValue(x);
            const uint32_t p = spreadTargets[index - kFirstAmountParam].paramIndex;
            const float unspread = params[p].GetNormalizedValue();
            const float offset = amount * GlobalAmount();
            copyA.SetParameter(p, Clamp01(unspread - offset));
            copyB.SetParameter(p, Clamp01(unspread + offset));
            return true;
        }
        // The global amount.
        Store(index, x);
        const float global = params[kGlobalAmountParam].GetValue();
        for (uint32_t k = 0; k < TargetCount; ++k)
        {
            float lo = 0.0f;
            float hi = 0.0f;
            SpreadBounds(k, global, lo, hi);
            const uint32_t p = spreadTargets[k].paramIndex;
            copyA.SetParameter(p, Clamp01(lo));
            copyB.SetParameter(p, Clamp01(hi));
            TakeExcess(k, lo, hi);
        }
        return true;
    }

    // Audio thread. A target keeps its spread: each copy gets the real value
    // of its own offset normalized value, whether or not spreading is active.
    bool SetParameterValue(uint32_t index, float realValue) override
    {
        settled = false;
        if (index >= kParameterCount)
            return false;
        ModuleParam& record = params[index];
        if (index >= kCopyParameterCount)
            return SetParameter(index, record.ToNormalized(realValue));
        const int k = TargetOf(index);
        if (k < 0)
        {
            copyA.SetParameterValue(index, realValue);
            copyB.SetParameterValue(index, realValue);
        }
        else
        {
            const float n = record.ToNormalized(realValue);
            const float offset = Amount(static_cast<uint32_t>(k)) * GlobalAmount();
            copyA.SetParameterValue(index, record.ToValue(Clamp01(n - offset)));
            copyB.SetParameterValue(index, record.ToValue(Clamp01(n + offset)));
        }
        record.value = realValue;
        record.valueState = ValueNewer;
        return true;
    }

    float GetParameter(uint32_t index) override
    {
        return index < kParameterCount ? params[index].GetNormalizedValue() : 0.0f;
    }

    void GetParameterName(uint32_t index, NameBuffer& out) override
    {
        AppendPrefix(out);
        if (index < kCopyParameterCount)
            copyA.GetParameterName(index, out);
        else if (index < kParameterCount)
            out.Append(params[index].name);
    }

    ModuleParam* ParameterRecord(uint32_t index) override
    {
        return index < kParameterCount ? &params[index] : nullptr;
    }

    // Both copies take the new mapping of one of their parameters; the
    // spreader's own record always does.
    void ChangeParameterMapping(uint32_t index, const MappingChange& change) override
    {
        settled = false;
        if (index >= kParameterCount)
            return;
        if (index < kCopyParameterCount)
        {
            copyA.ChangeParameterMapping(index, change);
            copyB.ChangeParameterMapping(index, change);
        }
        params[index].Remap(change);
    }

    void OnSampleRateChanged(float, uint32_t) override {}
    void OnReset(bool) override {}
    bool PrepareProcess(const ProcessContext&) override { return true; }

    // Audio thread. Amount and global modulation (first sample of their
    // inputs) apply for this block only: the records are restored after it.
    bool Process(const ProcessContext& context) override
    {
        if (!spreadActive)
        {
            ProcessContext single = context;
            single.inputCount = std::min(context.inputCount, copyA.inputCount);
            single.outputCount = std::min(context.outputCount, copyA.outputCount);
            copyBBehind = true;
            return ProcessSubModule(copyA, single);
        }

        float* inputsAStore[kMaxCopyBuffers];
        float* inputsBStore[kMaxCopyBuffers];
        float* outputsAStore[kMaxCopyBuffers];
        float* outputsBStore[kMaxCopyBuffers];
        float** inputsA = Place(inputsAStore, layout.inputsA, inOrder.inputsA, context.inputs,
                                context.inputCount, inputCount);
        float** inputsB = Place(inputsBStore, layout.inputsB, inOrder.inputsB, context.inputs,
                                context.inputCount, inputCount);
        float** outputsA = Place(outputsAStore, layout.outputsA, inOrder.outputsA, context.outputs,
                                 context.outputCount, outputCount);
        float** outputsB = Place(outputsBStore, layout.outputsB, inOrder.outputsB, context.outputs,
                                 context.outputCount, outputCount);

        const float* globalInput = Buffer(context.inputs, context.inputCount, layout.globalInput);
        const float globalModulation = globalInput != nullptr ? globalInput[0] : 0.0f;
        // While settled, the own records hold what they held when the
        // bounds were taken: every write to them clears settled.
        if (settled && Unmodulated(context) &&
            std::bit_cast<uint32_t>(Clamp01(settledGlobal + globalModulation)) ==
                std::bit_cast<uint32_t>(settledGlobal) &&
            CopiesStillHoldSpread())
        {
            // The block's writes would store what the records already hold:
            // only their excess above the range is taken, as they take it.
            // Nothing writes the records in between, so the bounds hold for
            // both.
            TakeAllExcess(settledLows, settledHighs);
            ProcessCopies(context, inputsA, inputsB, outputsA, outputsB);
            TakeAllExcess(settledLows, settledHighs);
            return true;
        }
        const float global = params[kGlobalAmountParam].GetNormalizedValue();
        for (uint32_t k = 0; k < TargetCount; ++k)
        {
            const float* amountInput = Buffer(context.inputs, context.inputCount, layout.amountInputs[k]);
            if (amountInput == nullptr || amountInput[0] == 0.0f)
                continue;
            savedAmounts[k] = params[kFirstAmountParam + k].GetNormalizedValue();
            SetParameter(kFirstAmountParam + k, Clamp01(savedAmounts[k] + amountInput[0]));
        }
        SetParameter(kGlobalAmountParam, Clamp01(global + globalModulation));

        ProcessCopies(context, inputsA, inputsB, outputsA, outputsB);

        SetParameter(kGlobalAmountParam, global);
        for (uint32_t k = 0; k < TargetCount; ++k)
        {
            if (savedAmounts[k] == kNothingSaved)
                continue;
            SetParameter(kFirstAmountParam + k, savedAmounts[k]);
            savedAmounts[k] = kNothingSaved;
        }
        // The restoring writes left each copy's targets at their spread values.
        settled = true;
        settledGlobal = params[kGlobalAmountParam].GetNormalizedValue();
        const float globalValue = params[kGlobalAmountParam].GetValue();
        for (uint32_t k = 0; k < TargetCount; ++k)
            SpreadBounds(k, globalValue, settledLows[k], settledHighs[k]);
        if constexpr (kCopiesCountWrites)
        {
            settledHold = CopiesHoldSpread(settledLows, settledHighs);
            settledWritesA = copyA.WriteCount();
            settledWritesB = copyB.WriteCount();
        }
        return true;
    }

    // Audio thread. While copy B's outputs reach nothing it is not rendered:
    // only its shared work runs (T::RenderUnheard, when T has one). On the
    // first heard block it takes copy A's state (T::FollowState) so that it
    // does not start from where it was left.
    void SetCopyBHeard(bool heard) { copyBHeard = heard; }
    bool CopyBHeard() const { return copyBHeard; }
    // The owner has just reset both copies together: copy B starts from its
    // own fresh state. Audio thread.
    void CopiesRestarted() { copyBBehind = false; }

    T copyA;
    T copyB;
    std::array<SpreadTarget, TargetCount> spreadTargets;
    std::vector<ModuleParam> params;
    bool spreadActive = true;
    std::array<float, TargetCount> savedAmounts;
    std::array<float, TargetCount> excessA;
    std::array<float, TargetCount> excessB;

private:
    static float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

    // Where the global write puts target k's copies, before clamping.
    void SpreadBounds(uint32_t k, float global, float& lo, float& hi)
    {
        const float unspread = params[spreadTargets[k].paramIndex].GetNormalizedValue();
        lo = unspread - Amount(k) * global;
        hi = unspread + Amount(k) * global;
    }

    // What lies above the range reaches the copy as extra modulation in the
    // next processed block.
    void TakeExcess(uint32_t k, float lo, float hi)
    {
        if (lo > 1.0f)
            excessA[k] = lo - 1.0f;
        if (hi > 1.0f)
            excessB[k] = hi - 1.0f;
    }

    void TakeAllExcess(const std::array<float, TargetCount>& lows,
                       const std::array<float, TargetCount>& highs)
    {
        for (uint32_t k = 0; k < TargetCount; ++k)
            TakeExcess(k, lows[k], highs[k]);
    }

    bool Unmodulated(const ProcessContext& context) const
    {
        for (uint32_t k = 0; k < TargetCount; ++k)
        {
            const float* amountInput = Buffer(context.inputs, context.inputCount, layout.amountInputs[k]);
            if (amountInput != nullptr && amountInput[0] != 0.0f)
                return false;
        }
        return true;
    }

    // Whether both copies' target records hold exactly the normalized
    // values the global write would store in them, from the unclamped
    // bounds of each target.
    bool CopiesHoldSpread(const std::array<float, TargetCount>& lows,
                          const std::array<float, TargetCount>& highs)
    {
        for (uint32_t k = 0; k < TargetCount; ++k)
        {
            const uint32_t p = spreadTargets[k].paramIndex;
            if (!Holds(copyA.ReadRecord(p), Clamp01(lows[k])) ||
                !Holds(copyB.ReadRecord(p), Clamp01(highs[k])))
                return false;
        }
        return true;
    }

    // The same, answered without reading the copies' records while neither
    // copy was written since the spreader settled: reads leave the answer
    // as it was.
    bool CopiesStillHoldSpread()
    {
        if constexpr (kCopiesCountWrites)
        {
            if (copyA.WriteCount() == settledWritesA && copyB.WriteCount() == settledWritesB)
                return settledHold;
        }
        return CopiesHoldSpread(settledLows, settledHighs);
    }

    static bool Holds(const ModuleParam* record, float normalized)
    {
        return record != nullptr && record->valueState != ValueNewer &&
               std::bit_cast<uint32_t>(record->normalized) == std::bit_cast<uint32_t>(normalized);
    }

    void ProcessCopies(const ProcessContext& context, float** inputsA, float** inputsB, float** outputsA,
                       float** outputsB)
    {
        AddExcess(inputsA, inputsB, 1.0f);
        if (copyBHeard && copyBBehind)
        {
            if constexpr (requires { copyB.FollowState(copyA); })
                copyB.FollowState(copyA);
            copyBBehind = false;
        }
        // One context serves both copies, set to each one's buffers in turn.
        ProcessContext copyContext = context;
        copyContext.inputs = inputsA;
        copyContext.outputs = outputsA;
        copyContext.inputCount = copyA.inputCount;
        copyContext.outputCount = copyA.outputCount;
        ProcessSubModule(copyA, copyContext);
        copyContext.inputs = inputsB;
        copyContext.outputs = outputsB;
        copyContext.inputCount = copyB.inputCount;
        copyContext.outputCount = copyB.outputCount;
        if (copyBHeard)
        {
            ProcessSubModule(copyB, copyContext);
        }
        else
        {
            if constexpr (requires { copyB.RenderUnheard(copyContext); })
                copyB.RenderUnheard(copyContext);
            copyBBehind = true;
        }
        AddExcess(inputsA, inputsB, -1.0f);
        excessA.fill(0.0f);
        excessB.fill(0.0f);
    }

    // The spreader keeps no changed flags: the copies keep theirs.
    void Store(uint32_t index, float x)
    {
        params[index].normalized = x;
        params[index].valueState = NormalizedNewer;
    }

    int TargetOf(uint32_t index) const
    {
        for (uint32_t k = 0; k < TargetCount; ++k)
        {
            if (spreadTargets[k].paramIndex == index)
                return static_cast<int>(k);
        }
        return -1;
    }

    float Amount(uint32_t k) { return params[kFirstAmountParam + k].GetValue(); }
    float GlobalAmount() { return params[kGlobalAmountParam].GetValue(); }

    static float* Buffer(float** buffers, uint32_t count, uint32_t position)
    {
        return buffers != nullptr && position < count ? buffers[position] : nullptr;
    }

    // Every position lies below the spreader's own count (checked when it is
    // built), so a context of that many buffers needs no check per entry.
    static void Gather(float** copyBuffers, const std::vector<uint32_t>& positions, float** buffers,
                       uint32_t count, uint32_t ownCount)
    {
        if (buffers != nullptr && count >= ownCount)
        {
            for (size_t j = 0; j < positions.size(); ++j)
                copyBuffers[j] = buffers[positions[j]];
            return;
        }
        for (size_t j = 0; j < positions.size(); ++j)
            copyBuffers[j] = Buffer(buffers, count, positions[j]);
    }

    // A copy whose positions are the spreader's first ones, in order, is
    // handed the spreader's own array (when it holds them all) rather than a
    // gathered copy of its start.
    static float** Place(float** copyBuffers, const std::vector<uint32_t>& positions, bool positionsInOrder,
                         float** buffers, uint32_t count, uint32_t ownCount)
    {
        if (positionsInOrder && buffers != nullptr && count >= ownCount)
            return buffers;
        Gather(copyBuffers, positions, buffers, count, ownCount);
        return copyBuffers;
    }

    static bool InOrder(const std::vector<uint32_t>& positions)
    {
        for (size_t j = 0; j < positions.size(); ++j)
        {
            if (positions[j] != j)
                return false;
        }
        return true;
    }

    void AddExcess(float** inputsA, float** inputsB, float sign)
    {
        for (uint32_t k = 0; k < TargetCount; ++k)
        {
            const uint32_t input = spreadTargets[k].modInput;
            if (inputsB[input] != nullptr)
                inputsB[input][0] += sign * excessB[k];
            if (inputsA[input] != nullptr)
                inputsA[input][0] += sign * excessA[k];
        }
    }

    Layout layout;
    // Which of the layout's lists are the spreader's first positions in order.
    struct InOrderLists
    {
        bool inputsA = false;
        bool inputsB = false;
        bool outputsA = false;
        bool outputsB = false;
    };
    InOrderLists inOrder;
    // Set by a block's restoring writes, cleared by every other write.
    bool settled = false;
    // The global amount and the targets' bounds when settled was set.
    float settledGlobal = 0.0f;
    std::array<float, TargetCount> settledLows{};
    std::array<float, TargetCount> settledHighs{};
    // Copies that count their writes: whether they held the spread when
    // settled was set, and their counts then.
    static constexpr bool kCopiesCountWrites = requires(const T& copy) { copy.WriteCount(); };
    bool settledHold = false;
    uint32_t settledWritesA = 0;
    uint32_t settledWritesB = 0;
    bool copyBHeard = true;
    // Copy B skipped blocks since it last rendered.
    bool copyBBehind = false;
};

} // namespace Brenvik::dsp
