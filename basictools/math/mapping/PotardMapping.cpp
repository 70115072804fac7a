#include "basictools/math/mapping/PotardMapping.h"

#include <algorithm>

namespace Brenvik::MappingTools
{
namespace
{

template <class... Curves> constexpr bool NothrowCopyable(const std::variant<Curves...>*)
{
    return (std::is_nothrow_copy_constructible_v<Curves> && ...);
}

} // namespace

PotardMapping::PotardMapping() noexcept
{
    Repoint();
}

PotardMapping::PotardMapping(const IPotardMappingCustom& custom) noexcept
    : storage(std::in_place_type<const IPotardMappingCustom*>, &custom)
{
    Repoint();
}

PotardMapping::PotardMapping(const PotardMapping& other) noexcept
    : min(other.min), max(other.max), precision(other.precision), precisionFineTune(other.precisionFineTune),
      flipped(other.flipped), storage(other.storage)
{
    Repoint();
}

PotardMapping::PotardMapping(PotardMapping&& other) noexcept
    : PotardMapping(static_cast<const PotardMapping&>(other))
{
    other.ResetToLinear();
}

PotardMapping& PotardMapping::operator=(const PotardMapping& other) noexcept
{
    if (this == &other)
        return *this;
    AssignKind(other);
    min = other.min;
    max = other.max;
    precision = other.precision;
    precisionFineTune = other.precisionFineTune;
    flipped = other.flipped;
    return *this;
}

PotardMapping& PotardMapping::operator=(PotardMapping&& other) noexcept
{
    if (this == &other)
        return *this;
    *this = static_cast<const PotardMapping&>(other);
    other.ResetToLinear();
    return *this;
}

void PotardMapping::AssignKind(const PotardMapping& source) noexcept
{
    storage = source.storage;
    Repoint();
}

float PotardMapping::ToPlain(float x) const noexcept
{
    if (flipped)
        x = 1.0f - x;
    x = std::clamp(x, 0.0f, 1.0f);
    const float y = mapping->Map(x);
    return absolute ? y : min + (max - min) * y;
}

float PotardMapping::ToNormalized(float v) const noexcept
{
    float n = v;
    if (!absolute)
    {
        const float range = max - min;
        if (range != 0.0f)
            n = (std::clamp(v, std::min(min, max), std::max(min, max)) - min) / range;
        else
            n = 0.0f;
    }
    float r = mapping->Unmap(n);
    if (flipped)
        r = 1.0f - r;
    r = std::clamp(r, 0.0f, 1.0f);
    // The bottom is 0, not the -0 a curve's inverse gives there (a negative
    // exponent's): a host stores and sends back the normalised value as it
    // gets it, and a state would write it as "-0".
    return r == 0.0f ? 0.0f : r;
}

void PotardMapping::Repoint() noexcept
{
    // Copying a curve must not throw, so the storage is never left empty
    // and the holder's copies can be noexcept.
    static_assert(NothrowCopyable(static_cast<const Storage*>(nullptr)));
    mapping = std::visit(
        [](const auto& held) -> const IPotardMapping*
        {
            if constexpr (std::is_pointer_v<std::decay_t<decltype(held)>>)
                return held;
            else
                return &held;
        },
        storage);
    absolute = mapping->IsAbsolute();
}

void PotardMapping::ResetToLinear() noexcept
{
    storage.emplace<LinearPotardMapping>();
    Repoint();
}

} // namespace Brenvik::MappingTools
