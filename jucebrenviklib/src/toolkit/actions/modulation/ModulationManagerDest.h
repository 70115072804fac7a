#pragma once

#include <cstdint>

namespace Brenvik::JuceBrenvikLib
{

// A widget that the editor's modulation manager can route a modulation to.
// The manager addresses it through these six operations, in this order, and
// never owns it. Message thread only.
class ModulationManagerDest
{
public:
    // Entries of the widget's parameter list that the manager re-binds to
    // the matrix parameters of the selected route; -1 (any negative value
    // for the assigned entry) when the widget has none.
    virtual int32_t GetAmountParamIndex() const = 0;
    virtual int32_t GetActivatedParamIndex() const = 0;
    virtual int32_t GetDestAssignedParamIndex() const = 0;
    // Told once, when the manager registers the widget.
    virtual void SetDestIndex(uint64_t index) = 0;
    // The amount that means "not modulated"; defaultAmount is the manager's
    // own neutral value.
    virtual float GetNeutralAmount(float defaultAmount) const = 0;
    // Whether the focused source may be assigned to this destination;
    // neutralAmount is the route's neutral amount.
    virtual void SetModulationAllowed(bool allowed, float neutralAmount) = 0;

protected:
    ModulationManagerDest() = default;
    ~ModulationManagerDest() = default;
    ModulationManagerDest(const ModulationManagerDest&) = default;
    ModulationManagerDest& operator=(const ModulationManagerDest&) = default;
};

} // namespace Brenvik::JuceBrenvikLib
