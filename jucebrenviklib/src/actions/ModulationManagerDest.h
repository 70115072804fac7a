#pragma once

#include <cstdint>

namespace Brenvik::JuceBrenvikLib
{

// A widget that the editor's modulation manager can route a modulation to.
// The manager addresses it through these six operations, in this order;
// only what the widgets built so far answer is here. Message thread only.
class ModulationManagerDest
{
public:
    virtual ~ModulationManagerDest() = default;

    virtual bool IsModulationDestination() const = 0;
    // The destination's modulated parameter and its modulation slot; -1
    // when the destination has none of its own.
    virtual int32_t GetModulationDestParamId() const = 0;
    virtual int32_t GetModulationSlotIndex() const = 0;
    // Shows the amount of the modulation being routed.
    virtual void ShowModulationAmount(float amount) = 0;
    virtual float GetModulationAmount() const = 0;
    // The manager's modulation mode starts or ends for this destination.
    virtual void SetModulationMode(bool on) = 0;
};

} // namespace Brenvik::JuceBrenvikLib
