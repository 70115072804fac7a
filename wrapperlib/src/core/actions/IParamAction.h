#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"

namespace Brenvik::WrapperLib
{

// A parameter behaviour declared in a slot's actions file: it watches
// parameters (or preset loads) and changes others in reply. The slot that
// built it owns it; its listener part unregisters it from every parameter
// when it is destroyed. Message thread.
class IParamAction : public IParamListener
{
public:
    ~IParamAction() override = default;
};

// The item of a discrete parameter of count items at normalised value:
// trunc(count x value) within 0 .. count - 1, and 0 without items.
inline size_t DiscreteItemIndex(size_t count, float value)
{
    if (count == 0)
        return 0;
    const double index = std::trunc(static_cast<double>(count) * static_cast<double>(value));
    if (!(index > 0.0))
        return 0;
    return index >= static_cast<double>(count - 1) ? count - 1 : static_cast<size_t>(index);
}

// The normalised value of item index of count items; 0 for one item or none.
inline float DiscreteItemValue(double index, size_t count)
{
    if (count <= 1)
        return 0.0f;
    const double value = index / static_cast<double>(count - 1);
    return static_cast<float>(value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value);
}

// Bounds how deep the changes behaviours make in reply to changes may nest
// on the message thread, so that behaviours that answer each other stop.
// A scope that finds the bound reached logs and is not entered.
class ActionNestingScope
{
public:
    static constexpr int32_t kMaxDepth = 16;

    explicit ActionNestingScope(uint32_t paramId);
    ~ActionNestingScope();
    ActionNestingScope(const ActionNestingScope&) = delete;
    ActionNestingScope& operator=(const ActionNestingScope&) = delete;

    bool Entered() const { return mEntered; }

private:
    bool mEntered;
};

} // namespace Brenvik::WrapperLib
