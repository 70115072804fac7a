#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Brenvik::WrapperLib
{

struct ParamDescriptor;

// The order in which a host lists slot 0's parameters, and which of them it
// is offered to automate. Hosts that automate only the first few hundred
// parameters (Ardour stops at 512) must meet what a musician reaches for
// first, and the helpers they are not to show last; such a host also stores
// and warns about every further parameter it is offered, so at most
// kMaxAutomatable are: those the product offers, in this order. The others
// stay listed, readable and settable. Identifiers stay the positions of the
// parameter container, which stored states, presets and MIDI-learn files
// rely on; only the host's index goes through this order. Built on the
// thread that adds the parameters, read on the host's.
class HostParameterOrder
{
public:
    static constexpr uint32_t kMaxAutomatable = 512;

    // Lower ranks first; equal ranks keep the order of their positions.
    using RankOf = std::function<int64_t(uint32_t position)>;
    // Whether the host may automate the parameter at a position (its own
    // flag and the product's offer).
    using AutomatableOf = std::function<bool(uint32_t position)>;
    // Offered parameters come before the others, each group by rank.
    void Build(uint32_t count, const RankOf& rankOf, const AutomatableOf& automatableOf);
    void Clear();
    // Slot 0's order for an instrument (0 or one without descriptor tables:
    // cleared); parameters hidden from the host come last and are not
    // automatable.
    void BuildForInstrument(int32_t instrumentId,
                            const std::function<int64_t(const ParamDescriptor&)>& rankOf,
                            const std::function<bool(const ParamDescriptor&)>& offeredOf);

    // The container position of the host's index; the index itself when
    // the order was built for another count of parameters, none beyond it.
    std::optional<uint32_t> PositionAt(int32_t index, uint32_t count) const;
    // Whether the host is offered the parameter at a position to automate;
    // true, the parameter's own flag deciding, while no order is built.
    bool IsAutomatable(uint32_t position) const;

private:
    std::vector<uint32_t> mPositions;
    // By position.
    std::vector<bool> mAutomatable;
};

} // namespace Brenvik::WrapperLib
