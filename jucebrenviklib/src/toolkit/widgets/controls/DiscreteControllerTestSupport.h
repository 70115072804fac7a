/*
 * Supplies slider tests with controllers for discrete parameters: the generator records each
 * creation in its call list and returns a controller that works out its item index from its
 * current value.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib::SliderTesting
{

// A recording controller whose discrete index follows its value as the
// real ones do: min(n - 1, trunc(v * n)), 0 without items.
class DiscreteGestureController : public GestureController
{
public:
    using GestureController::GestureController;
    int32_t GetDiscreteIndex() const override
    {
        const int32_t n = GetItemCount();
        // Without this return the clamp below would get an upper bound of n - 1 = -1, under its
        // lower bound, which is undefined.
        if (n <= 0)
            return 0;
        // With 4 items, 0.5 gives trunc(2.0) = 2, while 1.0 gives 4 and is held to 3.
        return std::clamp(static_cast<int32_t>(std::trunc(GetValue() * static_cast<float>(n))), 0, n - 1);
    }
};

class DiscreteGestureControllerGenerator : public GestureControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t paramId, void*,
                                                                    IViewControlled* binding) override
    {
        calls.push_back("create " + std::to_string(paramId));
        return std::make_unique<DiscreteGestureController>(*this, paramId, binding);
    }
};

} // namespace Brenvik::JuceBrenvikLib::SliderTesting
