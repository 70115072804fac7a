#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/framework/Module.h"
#include "engine/framework/ModuleParam.h"
#include "engine/framework/UnitModule.h"

namespace Brenvik::dsp
{

namespace detail
{

template <typename T> struct IsTuple : std::false_type
{
};
template <typename... A> struct IsTuple<std::tuple<A...>> : std::true_type
{
};

// Builds a child in place from a tuple of constructor arguments, or from a
// single argument such as its name.
template <typename Child, typename Args> Child MakeChild(Args&& args)
{
    if constexpr (IsTuple<std::remove_cvref_t<Args>>::value)
        return std::make_from_tuple<Child>(std::forward<Args>(args));
    else
        return Child(std::forward<Args>(args));
}

template <typename... Children> struct ModuleChildren
{
};

// The later children are declared first, so children are built from the last
// to the first and destroyed from the first to the last.
template <typename Head, typename... Tail> struct ModuleChildren<Head, Tail...>
{
    template <typename HeadArgs, typename... TailArgs>
    explicit ModuleChildren(HeadArgs&& headArgs, TailArgs&&... tailArgs)
        : tail(std::forward<TailArgs>(tailArgs)...), head(MakeChild<Head>(std::forward<HeadArgs>(headArgs)))
    {
    }

    ModuleChildren<Tail...> tail;
    Head head;
};

template <size_t I, typename Head, typename... Tail> auto& GetChild(ModuleChildren<Head, Tail...>& children)
{
    if constexpr (I == 0)
        return children.head;
    else
        return GetChild<I - 1>(children.tail);
}

} // namespace detail

void LogContainerNameOutOfBounds(uint32_t index, uint32_t childParameterCount, size_t ownCount);

// Nests one sub-module of each listed type and presents their parameters as
// one contiguous index range (child 0 first), followed by the container's own
// additional parameters. An own parameter can drive others of the container
// through its link list. The derived class builds the children, writes
// OnSampleRateChanged, OnReset, PrepareProcess and Process, and runs the
// children in whatever order its signal flow needs.
template <typename... Children> class ModuleContainer : public Module
{
    // First of the fields: children exist before the own parameters.
    detail::ModuleChildren<Children...> children;

public:
    static constexpr size_t kChildCount = sizeof...(Children);
    static constexpr uint32_t kChildParameterCount = (0u + ... + Children::kParameterCount);

    template <size_t I> using ChildType = std::tuple_element_t<I, std::tuple<Children...>>;

    // childArgs: one argument per child, either its name or a tuple of its
    // constructor arguments.
    template <typename... ChildArgs>
    ModuleContainer(std::string moduleName, uint32_t inputs, uint32_t outputs,
                    std::vector<ModuleParam> ownParams, ChildArgs&&... childArgs)
        : Module(std::move(moduleName), inputs, outputs), children(std::forward<ChildArgs>(childArgs)...),
          extraParams(std::move(ownParams)), paramLinks(extraParams.size()),
          paramChanged(extraParams.size(), 0)
    {
    }

    template <size_t I> ChildType<I>& Child() { return detail::GetChild<I>(children); }

    uint32_t GetParameterCount() const
    {
        return kChildParameterCount + static_cast<uint32_t>(extraParams.size());
    }

    // Makes the container-wide parameter target follow own parameter j.
    void AddParameterLink(uint32_t ownIndex, uint32_t target)
    {
        if (ownIndex < paramLinks.size())
            paramLinks[ownIndex].push_back(target);
    }

    void SetSampleRate(float sampleRate, uint32_t blockSize) override
    {
        const auto childRates = GetChildRates(sampleRate, blockSize);
        ForEachChild([&](Module& child) { child.SetSampleRate(childRates.first, childRates.second); });
        OnSampleRateChanged(sampleRate, blockSize);
        OnReset(true);
        dirty = true;
        MarkFlags(paramChanged, anyParamChanged, true);
    }

    void ResetState() override
    {
        ForEachChild([](Module& child) { child.ResetState(); });
        OnResetState();
    }

    void Reset(bool hard) override
    {
        ForEachChild([hard](Module& child) { child.Reset(hard); });
        OnReset(hard);
        dirty = true;
        if (hard)
            MarkFlags(paramChanged, anyParamChanged, true);
    }

    // Audio thread.
    bool SetParameter(uint32_t index, float normalizedValue) override
    {
        if (RouteToChild(index, [normalizedValue](Module& child, uint32_t local)
                         { child.SetParameter(local, normalizedValue); }))
            return true;
        const uint32_t own = index - kChildParameterCount;
        if (own >= extraParams.size())
            return true;
        WriteNormalized(extraParams[own], paramChanged[own], anyParamChanged, normalizedValue);
        for (uint32_t target : paramLinks[own])
            SetParameter(target, normalizedValue);
        return true;
    }

    float GetParameter(uint32_t index) override
    {
        float result = 0.0f;
        if (RouteToChild(index,
                         [&result](Module& child, uint32_t local) { result = child.GetParameter(local); }))
            return result;
        const uint32_t own = index - kChildParameterCount;
        return own < extraParams.size() ? extraParams[own].GetNormalizedValue() : 0.0f;
    }

    void GetParameterName(uint32_t index, NameBuffer& out) override
    {
        if (RouteToChild(index,
                         [this, &out](Module& child, uint32_t local)
                         {
                             AppendPrefix(out);
                             child.GetParameterName(local, out);
                         }))
            return;
        const uint32_t own = index - kChildParameterCount;
        if (own >= extraParams.size())
        {
            LogContainerNameOutOfBounds(index, kChildParameterCount, extraParams.size());
            return;
        }
        AppendPrefix(out);
        out.Append(extraParams[own].name);
    }

    void MarkParametersChanged(bool changed) override { MarkFlags(paramChanged, anyParamChanged, changed); }

    // Audio thread. Linked parameters receive the normalized equivalent.
    bool SetParameterValue(uint32_t index, float realValue) override
    {
        if (RouteToChild(index, [realValue](Module& child, uint32_t local)
                         { child.SetParameterValue(local, realValue); }))
            return true;
        const uint32_t own = index - kChildParameterCount;
        if (own >= extraParams.size())
            return true;
        ModuleParam& record = extraParams[own];
        WriteValue(record, paramChanged[own], anyParamChanged, realValue);
        const float normalizedValue = record.GetNormalizedValue();
        for (uint32_t target : paramLinks[own])
            SetParameter(target, normalizedValue);
        return true;
    }

    ModuleParam* ParameterRecord(uint32_t index) override
    {
        ModuleParam* record = nullptr;
        if (RouteToChild(index,
                         [&record](Module& child, uint32_t local) { record = child.ParameterRecord(local); }))
            return record;
        const uint32_t own = index - kChildParameterCount;
        return own < extraParams.size() ? &extraParams[own] : nullptr;
    }

    // A child's index goes to that child; an own parameter is re-mapped and
    // then everything it drives, through the same container.
    void ChangeParameterMapping(uint32_t index, const MappingChange& change) override
    {
        if (RouteToChild(index, [&change](Module& child, uint32_t local)
                         { child.ChangeParameterMapping(local, change); }))
            return;
        const uint32_t own = index - kChildParameterCount;
        if (own >= extraParams.size())
            return;
        extraParams[own].Remap(change);
        paramChanged[own] = 1;
        anyParamChanged = true;
        for (uint32_t target : paramLinks[own])
            ChangeParameterMapping(target, change);
    }

    virtual void OnResetState() {}

    virtual std::pair<float, uint32_t> GetChildRates(float sampleRate, uint32_t blockSize)
    {
        return {sampleRate, blockSize};
    }

    std::vector<ModuleParam> extraParams;
    std::vector<std::vector<uint32_t>> paramLinks;
    std::vector<uint8_t> paramChanged;
    bool anyParamChanged = false;

protected:
    // Calls f(child) on child 0 to child k-1 in order.
    template <typename F> void ForEachChild(F&& f)
    {
        ForEachChildImpl(f, std::index_sequence_for<Children...>{});
    }

private:
    // Finds the child whose range holds index and calls f(child, local index).
    template <typename F> bool RouteToChild(uint32_t index, F&& f)
    {
        return RouteImpl(index, f, std::index_sequence_for<Children...>{});
    }

    template <typename F, size_t... I>
    bool RouteImpl([[maybe_unused]] uint32_t index, [[maybe_unused]] F& f, std::index_sequence<I...>)
    {
        return (
            [&]
            {
                constexpr uint32_t count = ChildType<I>::kParameterCount;
                if (index < count)
                {
                    f(Child<I>(), index);
                    return true;
                }
                index -= count;
                return false;
            }() ||
            ...);
    }

    template <typename F, size_t... I> void ForEachChildImpl([[maybe_unused]] F& f, std::index_sequence<I...>)
    {
        (f(Child<I>()), ...);
    }
};

} // namespace Brenvik::dsp
