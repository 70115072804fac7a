#pragma once

#include <cstdint>

namespace Brenvik::Processor
{

// The blocks of one kind of sample loop that the voices hand in during a
// processor block, held until the owner runs them in groups that share the
// lanes of vector registers. Owner is the block's pointer to the module
// whose loop it is. Audio thread.
template <typename Block, auto Owner, uint32_t Capacity> class BlockBatch
{
public:
    static constexpr uint32_t kCapacity = Capacity;

    // False when the batch is full: the caller renders the block itself.
    bool Add(const Block& block)
    {
        if (count >= Capacity || block.*Owner == nullptr)
            return false;
        blocks[count++] = block;
        return true;
    }

    uint32_t Count() const { return count; }

protected:
    // Hands run(group, size) each group once, in the order the blocks came,
    // and empties the batch. A group is the first block not yet run and the
    // later ones joins(lead, other) admits, limit(lead) at the most.
    template <uint32_t MaxGroup, typename Limit, typename Joins, typename Run>
    void RunGroups(Limit limit, Joins joins, Run run)
    {
        bool done[Capacity] = {};
        for (uint32_t i = 0; i < count; ++i)
        {
            if (done[i])
                continue;
            const Block& lead = blocks[i];
            Block* group[MaxGroup] = {&blocks[i]};
            uint32_t size = 1;
            done[i] = true;
            const uint32_t most = limit(lead);
            for (uint32_t j = i + 1; j < count && size < most; ++j)
            {
                if (done[j] || !joins(lead, blocks[j]))
                    continue;
                group[size++] = &blocks[j];
                done[j] = true;
            }
            run(group, size);
        }
        count = 0;
    }

    Block blocks[Capacity];
    uint32_t count = 0;
};

} // namespace Brenvik::Processor
