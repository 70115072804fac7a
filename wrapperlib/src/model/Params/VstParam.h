#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <public.sdk/source/vst/vstparameters.h>

#include "basictools/math/mapping/PotardMapping.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

namespace Brenvik::WrapperLib
{

// Parameters a musician has no use for in a host: the MIDI controller
// bindings and helpers the host feeds through its MIDI mapping, and values
// that are no part of a sound, which neither the state nor a preset keeps
// (copies the engine writes through, values it derives, hardware controls).
// Program changes stay: hosts build their program lists from them.
bool IsHiddenFromHost(const ParamDescriptor& descriptor);

// The flags a host reads: the descriptor's, with a list for an item list of
// two or more items, and for the parameters above hidden, neither
// automatable nor read-only (so that no host keeps an automation lane or an
// output display for them; hidden tells hosts the plug-in alone sets them).
int32_t HostFlagsOf(const ParamDescriptor& descriptor);

// A parameter the host sees: a VST 3 parameter whose conversions between
// normalised values, plain values and texts follow the descriptor's item
// list or knob mapping.
class VstParam : public Steinberg::Vst::Parameter, public BaseParameter
{
public:
    VstParam(const ParamDescriptor& descriptor, uint32_t id, ParamListenerRegistry* registry);
    // The copy starts with its own reference count of 1.
    VstParam(const VstParam& other) = default;
    VstParam& operator=(const VstParam&) = delete;
    ~VstParam() override = default;

    void toString(Steinberg::Vst::ParamValue valueNormalized,
                  Steinberg::Vst::String128 string) const override;
    bool fromString(const Steinberg::Vst::TChar* string,
                    Steinberg::Vst::ParamValue& valueNormalized) const override;
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

    void SetName(const std::string& name) override;
    // Origins above 1 go through setNormalized (clamped, the SDK's change
    // notification); the others are stored as they are.
    void SyncValue(const ParamValue& value, ParamSource origin) override;

    // The host set the value: no listener is told here.
    void SetNormalizedValue(double value);

    const MappingTools::PotardMapping& GetMapping() const { return mMapping; }
    void SetMapping(const MappingTools::PotardMapping& mapping) { mMapping = mapping; }

private:
    // A typed plain value as the normalised one within [0, 1]; false for one
    // that is not a finite number.
    bool ToNormalizedInRange(double plain, Steinberg::Vst::ParamValue& valueNormalized) const;
    // normalized, or a position next to it on the mapping's grid that shows
    // text when normalized itself does not.
    Steinberg::Vst::ParamValue ValueShowing(std::u16string_view text,
                                            Steinberg::Vst::ParamValue normalized) const;

    // ValueShowing tries the neighbours one by one up to the near ones, then
    // at doubling distances up to the farthest, each way.
    static constexpr int64_t kNearNeighbours = 8;
    static constexpr int64_t kFarthestNeighbour = int64_t{1} << 24;

    MappingTools::PotardMapping mMapping;
};

} // namespace Brenvik::WrapperLib
