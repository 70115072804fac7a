#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Brenvik::WrapperLib
{

struct ParamDescriptor;

// The order in which a host lists slot 0's parameters. Hosts that automate
// only the first few hundred parameters (Ardour stops at 512) must meet
// what a musician reaches for first, and the helpers they are not to show
// last. Identifiers stay the positions of the parameter container, which
// stored states, presets and MIDI-learn files rely on; only the host's index
// goes through this order. Built on the thread that adds the parameters,
// read on the host's.
class HostParameterOrder
{
public:
    // Lower ranks first; equal ranks keep the order of their positions.
    using RankOf = std::function<int64_t(uint32_t position)>;
    void Build(uint32_t count, const RankOf& rankOf);
    void Clear() { mPositions.clear(); }
    // Slot 0's order for an instrument (0 or one without descriptor tables:
    // cleared); parameters hidden from the host come last.
    void BuildForInstrument(int32_t instrumentId,
                            const std::function<int64_t(const ParamDescriptor&)>& rankOf);

    // The container position of the host's index; the index itself when
    // the order was built for another count of parameters, none beyond it.
    std::optional<uint32_t> PositionAt(int32_t index, uint32_t count) const;

private:
    std::vector<uint32_t> mPositions;
};

} // namespace Brenvik::WrapperLib
