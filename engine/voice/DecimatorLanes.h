#pragma once

#include <cstdint>

#include "engine/voice/Decimator.h"
#include "engine/voice/VoiceLanes.h"

namespace Brenvik::Processor
{

// A decimation row with each coefficient in every lane of V.
template <typename V> struct DecimationRowLanes
{
    V gain;
    V sections[8][3];

    // A null row passes samples through unchanged gain and never filters.
    explicit DecimationRowLanes(const DecimationRow* row)
    {
        gain = Lanes::Splat<V>(row != nullptr ? row->gain : 1.0f);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 3; ++j)
                sections[i][j] = Lanes::Splat<V>(row != nullptr ? row->sections[i][j] : 0.0f);
    }
};

// One DecimatorChain per lane; each lane computes exactly what its chain
// would.
template <typename V> struct DecimatorChainLanes
{
    V state[8][2];

    // Audio thread.
    [[gnu::always_inline]] V Process(const DecimationRowLanes<V>& row, V sample)
    {
        V x = row.gain * sample;
        for (int i = 0; i < 8; ++i)
        {
            const V* t = row.sections[i];
            V* s = state[i];
            const V y = x + s[0];
            s[0] = t[0] * x + t[1] * y + s[1];
            s[1] = x + t[2] * y;
            x = y;
        }
        return x;
    }

    // get(lane, section, k) reads a chain's state word.
    template <typename Get> void Load(Get get)
    {
        alignas(32) float values[V::kLanes];
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 2; ++k)
            {
                for (uint32_t l = 0; l < V::kLanes; ++l)
                    values[l] = get(l, i, k);
                state[i][k] = Lanes::LoadArray<V>(values);
            }
    }

    // set(lane, section, k, value) for the first active lanes.
    template <typename Set> void Store(Set set, uint32_t active) const
    {
        alignas(32) float values[V::kLanes];
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 2; ++k)
            {
                Lanes::StoreArray(state[i][k], values);
                for (uint32_t l = 0; l < active; ++l)
                    set(l, i, k, values[l]);
            }
    }
};

} // namespace Brenvik::Processor
