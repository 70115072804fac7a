#include "jucebrenviklib/src/widgets/DispersionSlider.h"

#include <utility>

namespace Brenvik::JuceBrenvikLib
{

DispersionSlider::DispersionSlider(const std::string& name, Apply apply)
    : IUncontrolledSlider(name), mApply(std::move(apply))
{
}

DispersionSlider::~DispersionSlider() = default;

void DispersionSlider::SetValue(float value)
{
    mStoredValue = value;
    if (mApply)
        mApply(value);
}

} // namespace Brenvik::JuceBrenvikLib
