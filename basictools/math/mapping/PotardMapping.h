#pragma once

#include "basictools/math/mapping/BipolarExpPotardMapping.h"
#include "basictools/math/mapping/BipolarPolynomialPotardMapping.h"
#include "basictools/math/mapping/BipolarVariableCenterInvPowPotardMapping.h"
#include "basictools/math/mapping/EnveloppeTimeMapping.h"
#include "basictools/math/mapping/ExponentialPotardMapping.h"
#include "basictools/math/mapping/HarmonicMapping.h"
#include "basictools/math/mapping/IPotardMapping.h"
#include "basictools/math/mapping/InvPolynomialPotardMapping.h"
#include "basictools/math/mapping/InversePotardMapping.h"
#include "basictools/math/mapping/LinearPotardMapping.h"
#include "basictools/math/mapping/MixerTimeMapping.h"
#include "basictools/math/mapping/PiecewiseLinearPotardMapping.h"
#include "basictools/math/mapping/PolynomialPotardMapping.h"
#include "basictools/math/mapping/ReversePotardMapping.h"
#include "basictools/math/mapping/SemiToneToFreqMapping.h"
#include "basictools/math/mapping/VuMeterMapping.h"

#include <cstdint>
#include <type_traits>
#include <variant>

namespace Brenvik::MappingTools
{

// The knob mapping every parameter carries: a curve held in place (so
// mapping never allocates), the plain-value range, display precisions and
// two flags. A table curve (kind 16) is only pointed to: its owner must
// keep it alive as long as any holder refers to it.
class PotardMapping
{
public:
    // Linear over 0 to 1.
    PotardMapping() noexcept;

    // Holds a copy of one of the in-place curves (kinds 1 to 15).
    template <class Curve>
    requires(
        std::is_base_of_v<IPotardMapping, Curve> &&
        !std::is_base_of_v<IPotardMappingCustom, Curve>) explicit PotardMapping(const Curve& curve) noexcept
        : storage(std::in_place_type<Curve>, curve)
    {
        Repoint();
    }

    // Points at a curve owned elsewhere (kind 16).
    explicit PotardMapping(const IPotardMappingCustom& custom) noexcept;

    PotardMapping(const PotardMapping& other) noexcept;
    // Leaves the source linear, like move assignment.
    PotardMapping(PotardMapping&& other) noexcept;
    PotardMapping& operator=(const PotardMapping& other) noexcept;
    PotardMapping& operator=(PotardMapping&& other) noexcept;
    ~PotardMapping() = default;

    // Replaces the curve by a copy of the source's (kind 16: the same
    // pointer); range, precisions and flags stay.
    void AssignKind(const PotardMapping& source) noexcept;

    // Knob position to plain value. Runs on the audio thread.
    float ToPlain(float x) const noexcept;
    // Plain value to knob position, clamped to [0, 1]. Runs on the audio thread.
    float ToNormalized(float v) const noexcept;

    // The held curve alone, without range or flags. Run on the audio thread.
    float Map(float x) const { return mapping->Map(x); }
    float Unmap(float y) const { return mapping->Unmap(y); }
    void MapBlock(float* values, std::uint32_t count) const { mapping->MapBlock(values, count); }

    const IPotardMapping& GetMapping() const noexcept { return *mapping; }
    // 1 to 16, in the order of the storage alternatives below.
    std::int32_t GetKind() const noexcept { return static_cast<std::int32_t>(storage.index()) + 1; }
    bool IsAbsolute() const noexcept { return absolute; }

    float min = 0.0f;
    float max = 1.0f;
    std::int32_t precision = -1;         // decimals of value texts; -1 chosen from the magnitude
    std::int32_t precisionFineTune = -1; // decimals while fine-tuning
    bool flipped = false;                // the knob runs backwards

private:
    using Storage =
        std::variant<LinearPotardMapping, ReversePotardMapping, PolynomialPotardMapping,
                     InvPolynomialPotardMapping, ExponentialPotardMapping, BipolarExpPotardMapping,
                     BipolarPolynomialPotardMapping, BipolarVariableCenterInvPowPotardMapping,
                     EnveloppeTimeMapping, MixerTimeMapping, VuMeterMapping, HarmonicMapping,
                     PiecewiseLinearPotardMapping, InversePotardMapping, SemiToneToFreqMapping,
                     const IPotardMappingCustom*>;

    // Points mapping at the held curve and refreshes absolute; called after
    // every change of storage so mapping never points into another holder.
    void Repoint() noexcept;
    void ResetToLinear() noexcept;

    const IPotardMapping* mapping = nullptr;
    Storage storage;
    bool absolute = false;
};

} // namespace Brenvik::MappingTools
