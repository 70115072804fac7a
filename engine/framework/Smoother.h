#pragma once

namespace Brenvik::dsp
{

// Interface of the control-value smoothers, one base per value precision.
// Owners write the timing fields directly, then call UpdateCoefficients.
template <typename T> class Smoother
{
public:
    virtual ~Smoother() = default;
    virtual float Next() = 0;
    virtual void SetTarget(float value) = 0;
    virtual void SetValue(float value) = 0;
    virtual void SetValueAndTarget(float current, float target) = 0;
    virtual void UpdateCoefficients() = 0;
};

} // namespace Brenvik::dsp
