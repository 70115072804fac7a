/*
 * Converts between 0..1 values and item indices, and supplies the shared empty item list and the
 * descriptor's starting value and flags.
 */
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

#include <algorithm>
#include <cmath>

namespace Brenvik::WrapperLib
{

const ItemList& GetEmptyItemList()
{
    static const ItemList sEmpty;
    return sEmpty;
}

int32_t GetDiscreteIndexOf(int32_t count, float value)
{
    if (count < 1)
        return 0;
    // Clamped in float first: a value far out of 0..1 must not overflow.
    const float scaled = std::clamp(static_cast<float>(count) * value, 0.0f, static_cast<float>(count));
    // clamp passes NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(scaled))
        return 0;
    // With 4 items, 0.5 gives index 2, while 1.0 scales to 4 and is cut to 3.
    return std::max(std::min(static_cast<int32_t>(scaled), count - 1), 0);
}

float GetDiscreteValueOf(int32_t count, int32_t index)
{
    // Also keeps the division below from dividing by zero when there is one item.
    if (count <= 1)
        return 0.0f;
    return static_cast<float>(std::clamp(index, 0, count - 1)) / static_cast<float>(count - 1);
}

ParamDescriptor::ParamDescriptor() : mDefaultValue(0.5f), mStorageFlags(kDefaultStorageFlags)
{
}

} // namespace Brenvik::WrapperLib
