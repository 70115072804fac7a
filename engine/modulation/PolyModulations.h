#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/Module.h"

namespace Brenvik::dsp
{

struct DefaultModulationPolicy
{
    // Written just ahead of a destination buffer while a route with a
    // non-zero amount reaches it, so readers can skip unmodulated inputs.
    static constexpr float kActiveMarker = 1.23456f;
};

namespace detail
{

inline void AppendNumber(NameBuffer& out, uint32_t value)
{
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    out.Append(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

template <uint32_t Bits> constexpr uint64_t LowBits()
{
    static_assert(Bits <= 64);
    if constexpr (Bits == 64)
        return ~uint64_t{0};
    else
        return (uint64_t{1} << Bits) - 1;
}

// Calls f(index) for every set bit of mask, lowest first.
template <typename F> void ForEachBit(uint64_t mask, F&& f)
{
    while (mask != 0)
    {
        f(static_cast<uint32_t>(std::countr_zero(mask)));
        mask &= mask - 1;
    }
}

} // namespace detail

// The routing of S sources to D destinations: one amount (-1 to 1) and one
// switch per route, route = destination * S + source. Parameters 0 to S*D-1
// are the amounts, S*D to 2*S*D-1 the switches; the module keeps them itself.
// It tracks which destinations a change reaches so that a block recomputes
// only those, plus the ones reached by sources that change every block.
template <uint32_t S, uint32_t D, typename Policy> class ModulationsBase : public Module
{
public:
    static constexpr uint32_t kSourceCount = S;
    static constexpr uint32_t kDestinationCount = D;
    static constexpr uint32_t kRouteCount = S * D;
    static constexpr uint32_t kParameterCount = 2 * kRouteCount;
    static constexpr uint64_t kAllDestinations = detail::LowBits<D>();
    static constexpr uint64_t kAllSources = detail::LowBits<S>();
    // Function generators 0 to 3, the vibrato (8) and the envelope (9).
    static constexpr uint64_t kDefaultDynamicSources = 0x30F & kAllSources;
    static constexpr float kActiveMarker = Policy::kActiveMarker;

    explicit ModulationsBase(std::string moduleName) : Module(std::move(moduleName), 0, 0)
    {
        rawAmount.fill(0.0f);
        effectiveAmount.fill(0.0f);
        routeOn.fill(kAllDestinations);
        routeNonZero.fill(0);
    }

    // Audio thread.
    bool SetParameter(uint32_t index, float normalizedValue) override
    {
        if (index < kRouteCount)
            SetAmount(index, -1.0f + 2.0f * Clamp(normalizedValue, 0.0f, 1.0f));
        else if (index < kParameterCount)
            SetSwitch(index - kRouteCount, normalizedValue > 0.5f);
        return true;
    }

    float GetParameter(uint32_t index) override
    {
        if (index < kRouteCount)
            return Clamp((rawAmount[index] + 1.0f) * 0.5f, 0.0f, 1.0f);
        if (index < kParameterCount)
            return IsRouteOn(index - kRouteCount) ? 1.0f : 0.0f;
        return 0.0f;
    }

    // "Dst<d+1>_Src<s+1>_Amount" or "..._Activated" after the module prefix.
    void GetParameterName(uint32_t index, NameBuffer& out) override
    {
        if (index >= kParameterCount)
            return;
        const uint32_t route = index % kRouteCount;
        AppendPrefix(out);
        AppendDestinationName(route / S, out);
        out.Append("_");
        AppendSourceName(route % S, out);
        out.Append(index < kRouteCount ? "_Amount" : "_Activated");
    }

    void OnReset(bool /*hard*/) override {}
    bool PrepareProcess(const ProcessContext& /*context*/) override { return true; }

    // Audio thread.
    bool Process(const ProcessContext& context) override
    {
        if ((changedDestinations & kAllDestinations) != 0)
            UpdateMarkers(changedDestinations);
        uint64_t recompute = changedDestinations;
        detail::ForEachBit(dynamicSources & kAllSources, [&](uint32_t s) { recompute |= routeNonZero[s]; });
        UpdateSources();
        dynamicSources = defaultDynamicSources;
        changedDestinations &= ~kAllDestinations;
        if (context.frameCount != lastFrameCount)
            recompute = kAllDestinations;
        ComputeDestinations(recompute, context.frameCount);
        lastFrameCount = context.frameCount;
        return true;
    }

    // The plain-value setter: the amount as is (-1 to 1), a switch on above
    // 0.5. Audio thread.
    bool SetParameterValue(uint32_t index, float realValue) override
    {
        if (index < kRouteCount)
            SetAmount(index, Clamp(realValue, -1.0f, 1.0f));
        else if (index < kParameterCount)
            SetSwitch(index - kRouteCount, realValue > 0.5f);
        return true;
    }

    virtual bool IsDestinationModulated(uint32_t destination) = 0;
    // Hook run once per block before the destinations are computed.
    virtual void UpdateSources() {}
    virtual void AppendSourceName(uint32_t source, NameBuffer& out)
    {
        out.Append("Src");
        detail::AppendNumber(out, source + 1);
    }
    virtual void AppendDestinationName(uint32_t destination, NameBuffer& out)
    {
        out.Append("Dst");
        detail::AppendNumber(out, destination + 1);
    }
    virtual void ComputeDestinations(uint64_t mask, uint32_t frames) = 0;
    virtual void UpdateMarkers(uint64_t mask) = 0;
    // (values per buffer, buffer); (0, null) out of range.
    virtual std::pair<uint32_t, float*> GetVoiceSourceBuffer(uint32_t voice, uint32_t source) = 0;
    virtual std::pair<uint32_t, float*> GetSourceBuffer(uint32_t source) = 0;
    virtual std::pair<uint32_t, float*> GetVoiceDestinationBuffer(uint32_t voice, uint32_t destination) = 0;
    virtual std::pair<uint32_t, float*> GetDestinationBuffer(uint32_t destination) = 0;
    virtual std::pair<uint32_t, float*> GetGlobalDestinationBuffer(uint32_t destination)
    {
        return GetDestinationBuffer(destination);
    }
    virtual void ResizeBuffers(uint32_t oldFrames, uint32_t frames) = 0;
    virtual void ComputeVoiceDestinations(uint32_t voice, uint64_t mask, uint32_t frames) = 0;
    virtual void ComputeGlobalDestinations(const std::array<float*, S>& sources, uint64_t mask,
                                           uint32_t frames) = 0;

    static constexpr uint32_t Route(uint32_t destination, uint32_t source)
    {
        return destination * S + source;
    }
    bool IsRouteOn(uint32_t route) const { return (routeOn[route % S] >> (route / S) & 1u) != 0; }

    // The destinations some route with a non-zero amount reaches.
    uint64_t ReachedDestinations() const
    {
        uint64_t reached = 0;
        for (uint64_t sourceMask : routeNonZero)
            reached |= sourceMask;
        return reached;
    }

    // Audio thread.
    void SetAmount(uint32_t route, float amount)
    {
        if (amount == rawAmount[route])
            return;
        rawAmount[route] = amount;
        effectiveAmount[route] = IsRouteOn(route) ? amount : 0.0f;
        RouteChanged(route);
    }

    // Audio thread.
    void SetSwitch(uint32_t route, bool on)
    {
        if (on == IsRouteOn(route))
            return;
        const uint64_t bit = uint64_t{1} << (route / S);
        if (on)
            routeOn[route % S] |= bit;
        else
            routeOn[route % S] &= ~bit;
        effectiveAmount[route] = on ? rawAmount[route] : 0.0f;
        RouteChanged(route);
    }

    std::array<float, kRouteCount> rawAmount;
    std::array<float, kRouteCount> effectiveAmount;
    // Per source, bit d: route (d, source) switched on / effectively non-zero.
    std::array<uint64_t, S> routeOn;
    std::array<uint64_t, S> routeNonZero;
    uint64_t changedDestinations = 0;
    // Sources whose values changed this block; writers outside the matrix
    // set the bits of the sources they write. Reset every block to
    // defaultDynamicSources, the sources that change every block.
    uint64_t dynamicSources = kDefaultDynamicSources;
    uint64_t defaultDynamicSources = kDefaultDynamicSources;
    uint32_t lastFrameCount = 0;
    // Counts the passes that may have moved a marker (UpdateMarkers, a
    // resize of the buffers): a reader that found the markers it reads
    // clear needs to look again only when this moved.
    uint32_t markerPasses = 0;

protected:
    // NaN goes to the low end, never into an amount.
    static float Clamp(float x, float low, float high) { return x >= low ? (x <= high ? x : high) : low; }

private:
    void RouteChanged(uint32_t route)
    {
        const uint32_t destination = route / S;
        const uint32_t source = route % S;
        const uint64_t bit = uint64_t{1} << destination;
        if (effectiveAmount[route] != 0.0f)
            routeNonZero[source] |= bit;
        else
            routeNonZero[source] &= ~bit;
        changedDestinations |= bit;
    }
};

// The matrix for V voices: sources and destinations have one buffer per
// voice and one global buffer; the global sources (7 and 8) and the global
// destinations have only their global buffer in use. It runs at control
// rate: every buffer holds one value per block, a destination buffer is
// preceded by its activity marker. The destinations of the active voices are
// computed from the voices' sources, the global ones from the current
// voice's sources (or the global ones while there is no current voice).
template <uint32_t S, uint32_t D, uint32_t V, bool AudioRate, typename Policy>
class PolyModulations : public ModulationsBase<S, D, Policy>
{
    static_assert(!AudioRate, "the matrix computes one value per block");
    static_assert(V <= 64 && D <= 64 && S <= 64);
    using Base = ModulationsBase<S, D, Policy>;

public:
    using Base::kActiveMarker;
    using Base::kAllDestinations;
    using Base::kAllSources;

    static constexpr uint32_t kVoiceCount = V;
    static constexpr uint64_t kAllVoices = detail::LowBits<V>();
    // Destinations 0, 1, 23 to 31, 34 and 43 to 48.
    static constexpr uint64_t kGlobalDestinations =
        (0x3ull | (0x1FFull << 23) | (1ull << 34) | (0x3Full << 43)) & kAllDestinations;
    // The mod wheel (7) and the vibrato (8).
    static constexpr uint64_t kGlobalSources = 0x180 & kAllSources;

    explicit PolyModulations(std::string moduleName) : Base(std::move(moduleName))
    {
        currentSourcePtr.fill(nullptr);
        globalSourcePtr.fill(nullptr);
        for (auto& row : voiceSourcePtr)
            row.fill(nullptr);
        currentValues.fill(0.0f);
    }

    // Sizes the buffers once (one value per block), then refreshes every
    // marker and destination. Not for the audio thread the first time.
    void OnSampleRateChanged(float /*sampleRate*/, uint32_t /*blockSize*/) override
    {
        if (framesPerBlock != 1)
        {
            const uint32_t old = framesPerBlock;
            framesPerBlock = 1;
            ResizeBuffers(old, framesPerBlock);
            BuildSourcePointers();
        }
        UpdateMarkers(kAllDestinations);
        ComputeDestinations(kAllDestinations, framesPerBlock);
    }

    bool IsDestinationModulated(uint32_t destination) override
    {
        const float* buffer = GlobalDestination(destination);
        return buffer != nullptr && buffer[-1] == kActiveMarker;
    }

    // Audio thread.
    void ComputeDestinations(uint64_t mask, uint32_t frames) override
    {
        if ((mask & kAllDestinations) == 0)
            return;
        const uint64_t perVoice = mask & ~globalDestinations & kAllDestinations;
        if (perVoice != 0)
            detail::ForEachBit(activeVoices & kAllVoices,
                               [&](uint32_t voice) { ComputeVoiceDestinations(voice, perVoice, frames); });
        ComputeGlobalDestinations(currentSourcePtr, mask & globalDestinations, frames);
        UpdateCurrentValues(mask);
    }

    // Audio thread.
    void UpdateMarkers(uint64_t mask) override
    {
        ++this->markerPasses;
        if (voiceDestinationValues.empty())
            return;
        const uint64_t reached = this->ReachedDestinations();
        detail::ForEachBit(mask & kAllDestinations,
                           [&](uint32_t d)
                           {
                               const float marker = (reached >> d & 1u) != 0 ? kActiveMarker : 0.0f;
                               for (uint32_t voice = 0; voice < V; ++voice)
                                   VoiceDestination(voice, d)[-1] = marker;
                               GlobalDestination(d)[-1] = marker;
                           });
    }

    std::pair<uint32_t, float*> GetVoiceSourceBuffer(uint32_t voice, uint32_t source) override
    {
        if (voice >= V || source >= S || voiceSourceValues.empty())
            return {0, nullptr};
        return {framesPerBlock, voiceSourceValues.data() + (voice * S + source) * framesPerBlock};
    }

    std::pair<uint32_t, float*> GetSourceBuffer(uint32_t source) override
    {
        if (source >= S || globalSourceValues.empty())
            return {0, nullptr};
        return {framesPerBlock, globalSourcePtr[source]};
    }

    std::pair<uint32_t, float*> GetVoiceDestinationBuffer(uint32_t voice, uint32_t destination) override
    {
        if (voice >= V || destination >= D || voiceDestinationValues.empty())
            return {0, nullptr};
        return {framesPerBlock, VoiceDestination(voice, destination)};
    }

    std::pair<uint32_t, float*> GetDestinationBuffer(uint32_t destination) override
    {
        if (destination >= D || globalDestinationValues.empty())
            return {0, nullptr};
        return {framesPerBlock, GlobalDestination(destination)};
    }

    // Not for the audio thread: moves every buffer.
    void ResizeBuffers(uint32_t /*oldFrames*/, uint32_t frames) override
    {
        ++this->markerPasses;
        ResizeExactly(globalSourceValues, size_t{S} * frames);
        ResizeExactly(globalDestinationValues, size_t{D} * frames + D);
        ResizeExactly(voiceSourceValues, size_t{V} * S * frames);
        ResizeExactly(voiceDestinationValues, size_t{V} * D * frames + size_t{V} * D);
        ResizeExactly(spare, size_t{frames} + 1);
    }

    // Only the first value of each buffer is computed. Audio thread.
    void ComputeVoiceDestinations(uint32_t voice, uint64_t mask, uint32_t /*frames*/) override
    {
        if (voice >= V || voiceDestinationValues.empty())
            return;
        const uint64_t reached = this->ReachedDestinations();
        detail::ForEachBit(mask & kAllDestinations & ~reached,
                           [&](uint32_t d) { VoiceDestination(voice, d)[0] = 0.0f; });
        if ((mask & kAllDestinations & reached) == 0)
            return;
        std::array<float, S> values;
        for (uint32_t s = 0; s < S; ++s)
            values[s] = voiceSourcePtr[voice][s][0];
        detail::ForEachBit(mask & kAllDestinations & reached,
                           [&](uint32_t d) { VoiceDestination(voice, d)[0] = RouteSum(values, d); });
    }

    // Audio thread.
    void ComputeGlobalDestinations(const std::array<float*, S>& sources, uint64_t mask,
                                   uint32_t /*frames*/) override
    {
        if (globalDestinationValues.empty())
            return;
        const uint64_t reached = this->ReachedDestinations();
        detail::ForEachBit(mask & kAllDestinations & ~reached,
                           [&](uint32_t d) { GlobalDestination(d)[0] = 0.0f; });
        if ((mask & kAllDestinations & reached) == 0)
            return;
        std::array<float, S> values;
        for (uint32_t s = 0; s < S; ++s)
            values[s] = sources[s][0];
        detail::ForEachBit(mask & kAllDestinations & reached,
                           [&](uint32_t d) { GlobalDestination(d)[0] = RouteSum(values, d); });
    }

    // The destination values the current voice sees. Audio thread.
    void UpdateCurrentValues(uint64_t mask)
    {
        if (globalDestinationValues.empty())
            return;
        if (currentVoice < 0)
        {
            std::array<float, S> values;
            for (uint32_t s = 0; s < S; ++s)
                values[s] = currentSourcePtr[s][0];
            detail::ForEachBit(mask & kAllDestinations,
                               [&](uint32_t d) {
                                   currentValues[d] =
                                       IsGlobalDestination(d) ? GlobalDestination(d)[0] : RouteSum(values, d);
                               });
            return;
        }
        const auto voice = static_cast<uint32_t>(currentVoice);
        detail::ForEachBit(mask & kAllDestinations,
                           [&](uint32_t d) {
                               currentValues[d] = IsGlobalDestination(d) ? GlobalDestination(d)[0]
                                                                         : VoiceDestination(voice, d)[0];
                           });
    }

    // A voice starts: its destinations are computed from now on, at once
    // when it was not active. Audio thread.
    void PrepareVoice(uint32_t voice)
    {
        if (voice >= V)
            return;
        const uint64_t bit = uint64_t{1} << voice;
        if ((activeVoices & bit) != 0)
            return;
        activeVoices |= bit;
        ComputeVoiceDestinations(voice, kAllDestinations, framesPerBlock);
        if (currentVoice == static_cast<int32_t>(voice))
            UpdateCurrentValues(kAllDestinations);
    }

    // A voice ends: it leaves the active voices and its own source and
    // destination values go back to 0 (markers stay). Audio thread.
    void ClearVoice(uint32_t voice)
    {
        if (voice >= V || voiceSourceValues.empty())
            return;
        const uint64_t bit = uint64_t{1} << voice;
        if ((activeVoices & bit) == 0)
            return;
        activeVoices &= ~bit;
        for (uint32_t s = 0; s < S; ++s)
            if ((globalSourceMask >> s & 1u) == 0)
                std::fill_n(voiceSourceValues.data() + (voice * S + s) * framesPerBlock, framesPerBlock,
                            0.0f);
        for (uint32_t d = 0; d < D; ++d)
            if ((globalDestinations >> d & 1u) == 0)
                std::fill_n(VoiceDestination(voice, d), framesPerBlock, 0.0f);
    }

    // The voice (-1 for none) whose sources feed the global destinations.
    // Audio thread.
    void SetCurrentVoice(int32_t voice)
    {
        currentVoice = voice >= 0 && voice < static_cast<int32_t>(V) ? voice : -1;
        if (globalSourceValues.empty())
            return;
        BuildCurrentSourcePointers();
        ComputeGlobalDestinations(currentSourcePtr, globalDestinations, framesPerBlock);
        UpdateCurrentValues(kAllDestinations);
    }

    // Shares a source between all voices (its global buffer) or gives each
    // voice its own again; clear zeroes the global buffer. Audio thread.
    void SetSourceGlobal(uint32_t source, bool global, bool clear)
    {
        if (source >= S)
            return;
        const uint64_t bit = uint64_t{1} << source;
        if (((globalSourceMask & bit) != 0) == global)
            return;
        if (global)
            globalSourceMask |= bit;
        else
            globalSourceMask &= ~bit;
        if (framesPerBlock != 0)
        {
            for (uint32_t voice = 0; voice < V; ++voice)
                voiceSourcePtr[voice][source] = OwnSourcePointer(voice, source);
            BuildCurrentSourcePointers();
            if (clear)
                std::fill_n(globalSourcePtr[source], framesPerBlock, 0.0f);
        }
        this->dynamicSources |= bit;
    }

    bool IsGlobalDestination(uint32_t destination) const
    {
        return (globalDestinations >> destination & 1u) != 0;
    }

    uint32_t framesPerBlock = 0;
    uint64_t globalSourceMask = kGlobalSources;
    uint64_t globalDestinations = kGlobalDestinations;
    uint64_t activeVoices = 0;
    int32_t currentVoice = -1;

    AlignedFloats globalSourceValues;
    AlignedFloats voiceSourceValues;
    AlignedFloats globalDestinationValues;
    AlignedFloats voiceDestinationValues;
    AlignedFloats spare;

    std::array<float*, S> currentSourcePtr;
    std::array<float*, S> globalSourcePtr;
    std::array<std::array<float*, S>, V> voiceSourcePtr;
    std::array<float, D> currentValues;

private:
    // Fixed summation order, so a voice and the current view agree exactly.
    // Without a non-zero amount the sum of finite sources is +0: the
    // destinations no route reaches are written 0 without it.
    float RouteSum(const std::array<float, S>& values, uint32_t destination) const
    {
        const float* amounts = this->effectiveAmount.data() + destination * S;
        float sum = 0.0f;
        for (uint32_t s = 0; s < S; ++s)
            sum += values[s] * amounts[s];
        return sum;
    }

    float* GlobalDestination(uint32_t destination)
    {
        return globalDestinationValues.empty()
                   ? nullptr
                   : globalDestinationValues.data() + destination * (framesPerBlock + 1) + 1;
    }

    float* VoiceDestination(uint32_t voice, uint32_t destination)
    {
        return voiceDestinationValues.data() + (voice * D + destination) * (framesPerBlock + 1) + 1;
    }

    float* OwnSourcePointer(uint32_t voice, uint32_t source)
    {
        if ((globalSourceMask >> source & 1u) != 0)
            return globalSourcePtr[source];
        return voiceSourceValues.data() + (voice * S + source) * framesPerBlock;
    }

    void BuildCurrentSourcePointers()
    {
        for (uint32_t s = 0; s < S; ++s)
            currentSourcePtr[s] = currentVoice >= 0 ? voiceSourcePtr[static_cast<uint32_t>(currentVoice)][s]
                                                    : globalSourcePtr[s];
    }

    void BuildSourcePointers()
    {
        for (uint32_t s = 0; s < S; ++s)
            globalSourcePtr[s] = globalSourceValues.data() + s * framesPerBlock;
        for (uint32_t voice = 0; voice < V; ++voice)
            for (uint32_t s = 0; s < S; ++s)
                voiceSourcePtr[voice][s] = OwnSourcePointer(voice, s);
        BuildCurrentSourcePointers();
    }
};

} // namespace Brenvik::dsp
