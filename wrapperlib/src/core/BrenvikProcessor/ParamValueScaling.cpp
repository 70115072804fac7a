/*
 * Converts discrete values by way of whole steps. On the way in, a normalised value becomes an
 * item index, an optional table turns that into a processor step, and the step is divided by the
 * step count less one. The way back finds the processor step first and then looks for the item
 * that maps to it. Indexing multiplies by the count while normalising divides by the count less
 * one, so 0 and 1 are both reached and a normalised step leads back to itself: step 1 of 3 gives
 * 0.5, and trunc(3 x 0.5) is 1.
 */
#include "wrapperlib/src/core/BrenvikProcessor/ParamValueScaling.h"

#include <algorithm>
#include <cmath>

#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"

namespace Brenvik::WrapperLib
{

namespace
{

// No list counts as no items. With a processor count of 0 that leaves no steps, and the conversion
// then fails its range check.
uint32_t ItemCount(const ParamDescriptor& descriptor)
{
    return descriptor.mItemList != nullptr ? static_cast<uint32_t>(descriptor.mItemList->mNames.size()) : 0;
}

// With automatic values the item's index is itself the processor step and mValues is not
// consulted.
bool HasProcessorValues(const ParamDescriptor& descriptor)
{
    return descriptor.mItemList != nullptr && !descriptor.mItemList->mAutomaticValues;
}

// A processor cannot have fewer than no values.
uint32_t Count(int32_t count)
{
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

} // namespace

uint32_t ValueIndex(int32_t count, float value)
{
    if (count < 1)
        return 0;
    const float scaled = static_cast<float>(count) * value;
    // Written as a negation because comparisons with NaN are false: this one test catches NaN,
    // negative values and the first step.
    if (!(scaled >= 1.0f))
        return 0;
    // A value of 1 lands exactly on count and belongs to the last step: 3 x 1.0 = 3 becomes 2.
    // Returning here also keeps huge values away from the cast, which is undefined for a float
    // that does not fit.
    if (scaled >= static_cast<float>(count))
        return static_cast<uint32_t>(count - 1);
    return static_cast<uint32_t>(std::trunc(scaled));
}

bool ScaleParamValueToIProcessor(const ParamDescriptor& descriptor, int32_t processorValueCount, float& out,
                                 float value)
{
    // Set first, so that the failure paths below leave the caller with the unconverted value.
    out = value;
    if (!descriptor.mIsDiscrete)
        return true;
    const uint32_t items = ItemCount(descriptor);
    uint32_t index = ValueIndex(static_cast<int32_t>(items), value);
    if (HasProcessorValues(descriptor))
    {
        const std::vector<int32_t>& processorValues = descriptor.mItemList->mValues;
        // The table may be shorter than the list of names: with 3 items and 2 entries, a value of
        // 1 gives index 2, which has no entry.
        if (index >= processorValues.size())
        {
            BRENVIK_RT_LOG("parameters", kLogError, "wrong value to map",
                           "\n[LOG] ## desc_value_mapped = ", index,
                           "\n[LOG] ## processor_values_size = ", processorValues.size());
            return false;
        }
        // Negative processor values fail the range check below.
        index = static_cast<uint32_t>(processorValues[index]);
    }
    // A negative count is not the same as 0: it yields no steps, so the conversion fails instead
    // of falling back to the items.
    const uint32_t steps = processorValueCount != 0 ? Count(processorValueCount) : items;
    if (index >= steps)
    {
        BRENVIK_RT_LOG_BARE("parameters", kLogError, "PlugInHandler", ':', 344, " [",
                            "ScaleParamValueToIProcessor", "] ", "wrong value to map",
                            "\n[LOG] ## desc.mName = ", descriptor.mName,
                            "\n[LOG] ## desc_value_mapped = ", static_cast<int32_t>(index),
                            "\n[LOG] ## inProcessorValueNb = ", steps);
        return false;
    }
    // A single step would divide by zero. With the table {4, 0, 2} and 5 steps, 0.1 is item 0,
    // step 4, and so 4 / 4 = 1.
    out = steps == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(steps - 1);
    return true;
}

float ScaleIProcessorValueToParam(const ParamDescriptor& descriptor, int32_t processorValueCount, float value)
{
    if (!descriptor.mIsDiscrete)
        return value;
    const uint32_t items = ItemCount(descriptor);
    const uint32_t steps = processorValueCount != 0 ? Count(processorValueCount) : items;
    const uint32_t processorIndex = ValueIndex(static_cast<int32_t>(steps), value);

    size_t tableSize = 0;
    bool found = false;
    uint32_t item = 0;
    if (HasProcessorValues(descriptor))
    {
        const std::vector<int32_t>& processorValues = descriptor.mItemList->mValues;
        tableSize = processorValues.size();
        // Entries without a matching name are left out; an item index beyond the names would give
        // a result above 1.
        const size_t candidates = std::min<size_t>(tableSize, items);
        for (size_t k = 0; k < candidates && !found; ++k)
        {
            // The sign is tested before the cast, which would turn a negative entry into a large
            // step. If several items share a step, the first one wins.
            if (processorValues[k] >= 0 && static_cast<uint32_t>(processorValues[k]) == processorIndex)
            {
                found = true;
                item = static_cast<uint32_t>(k);
            }
        }
    }
    else if (processorIndex < items)
    {
        found = true;
        item = processorIndex;
    }
    // A match implies at least one item, so the single item is the one case that needs guarding
    // against division by zero.
    if (found)
        return items == 1 ? 0.0f : static_cast<float>(item) / static_cast<float>(items - 1);

    BRENVIK_RT_LOG_BARE(
        "parameters", kLogError, "PlugInHandler", ':', 404, " [", "ScaleIProcessorValueToParam", "] ",
        "wrong value to map", "\n[LOG] ## inDesc.mName = ", descriptor.mName,
        "\n[LOG] ## processor_values_size = ", tableSize, "\n[LOG] ## processor_int = ", processorIndex,
        "\n[LOG] ## inProcessorValueNb = ", processorValueCount);
    // The first item also converts to 0, so the log is what tells a failure from that result.
    return 0.0f;
}

} // namespace Brenvik::WrapperLib
