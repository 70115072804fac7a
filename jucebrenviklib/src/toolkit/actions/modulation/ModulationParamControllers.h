#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"

namespace Brenvik::JuceBrenvikLib
{

// The parameter of (source, dest) in a block of nbSrc x nbDest parameters
// from first, sources side by side: first + source + nbSrc * dest. -1 for
// no block (first -1) or an index out of range, logged under owner.
int32_t GetMatrixCellParamId(int32_t first, uint64_t source, uint64_t dest, uint64_t nbSrc, uint64_t nbDest,
                             const char* owner);

// The parameters of the routings of slot-based instruments: every
// destination has srcLimit slots of (amount, source selector[, activation]),
// and with activations every source has an on/off switch. The view declares
// the slot-0 parameters by role name ("dest<d>-amount-first", ...) in layout
// order; the other slots are the slot-0 ids plus the slot number. Message
// thread only.
class ModulationSlotsParamController : public IViewControlledWithParamList
{
public:
    // ids and names are the element's titled declarations, in order.
    // Throws CException on a wrong count, an unknown title or a missing
    // slot-0 parameter.
    ModulationSlotsParamController(DeclarativeUI::IParameterControllerGenerator* generator,
                                   DeclarativeUI::SmartComponent* owner, const std::vector<uint32_t>& ids,
                                   const std::vector<std::string>& names, uint32_t nbDest, uint32_t nbSrc,
                                   uint32_t srcLimit);
    ~ModulationSlotsParamController() override;

    void ParamChanged(uint32_t) override {}

    bool HasActivation() const { return mHasActivation; }
    uint32_t GetSlotsNbDest() const { return mSlotsNbDest; }
    uint32_t GetSlotsNbSrc() const { return mSlotsNbSrc; }
    uint32_t GetSlotsSrcLimit() const { return mSlotsSrcLimit; }

    // -1 for a slot or destination outside the layout.
    int32_t GetSlotAmountParamId(uint32_t slot, uint32_t dest) const;
    int32_t GetSlotSourceParamId(uint32_t slot, uint32_t dest) const;
    // -1 without activations.
    int32_t GetSlotActivationParamId(uint32_t slot, uint32_t dest) const;
    int32_t GetSourceActivationParamId(uint32_t source) const;

    // Values through the slot's bound controllers; a slot outside the
    // layout reads as free (source item 0, amount 0.5).
    int32_t GetSlotSourceItem(uint32_t slot, uint32_t dest);
    float GetSlotAmount(uint32_t slot, uint32_t dest);
    // Sets a slot's parameter as a change made in the editor; nothing for a
    // slot outside the layout.
    void SetSlotSourceValue(uint32_t slot, uint32_t dest, float value);
    void SetSlotAmountValue(uint32_t slot, uint32_t dest, float value);

private:
    struct Layout
    {
        std::vector<uint32_t> ids;
        bool hasActivation = false;
    };
    static Layout ResolveLayout(DeclarativeUI::SmartComponent* owner, std::vector<uint32_t> ids,
                                std::vector<std::string> names, uint32_t nbDest, uint32_t nbSrc,
                                uint32_t srcLimit);
    ModulationSlotsParamController(DeclarativeUI::IParameterControllerGenerator* generator,
                                   DeclarativeUI::SmartComponent* owner, Layout layout, uint32_t nbDest,
                                   uint32_t nbSrc, uint32_t srcLimit);
    // List position of a slot's role (0 amount, 1 source, 2 activation).
    std::optional<size_t> SlotPosition(uint32_t slot, uint32_t dest, size_t role) const;
    int32_t IdAt(std::optional<size_t> position) const;
    IParameterController* ControllerAt(std::optional<size_t> position);

    uint32_t mSlotsNbDest = 0;
    uint32_t mSlotsNbSrc = 0;
    uint32_t mSlotsSrcLimit = 0;
    bool mHasActivation = false;
};

// The parameters of a source by destination matrix: nine roles, the cells
// of a role being consecutive ids, destination-major. Message thread only.
class ModulationMatrixParamController : public IViewControlledWithParamList
{
public:
    enum Role : size_t
    {
        kFirstAmount = 0,
        kFirstActivated,
        kFirstCurve,
        kFirstSourceActivated,
        kFirstMinRange,
        kFirstMaxRange,
        kDestNames,
        kPresetLoading,
        kParamGetter,
        kRoleCount,
    };
    static const std::vector<std::string>& GetRoleNames();

    // Throws CException on a title that is not a role name.
    ModulationMatrixParamController(DeclarativeUI::IParameterControllerGenerator* generator,
                                    DeclarativeUI::SmartComponent* owner, const std::vector<uint32_t>& ids,
                                    const std::vector<std::string>& names, uint32_t nbDest, uint32_t nbSrc);
    ~ModulationMatrixParamController() override;

    void ParamChanged(uint32_t paramId) override;
    virtual void OnPresetLoadingChanged(bool /*loading*/) {}

    // -1 for an undeclared role; out-of-range indexes are logged and give -1.
    int32_t GetCellAmountParamId(uint32_t source, uint32_t dest) const;
    int32_t GetCellActivationParamId(uint32_t source, uint32_t dest) const;
    int32_t GetSourceActivationParamId(uint32_t source) const;
    // The normalised value of any parameter, read through the scratch
    // position; none for -1.
    std::optional<float> ReadParamValue(int32_t paramId);
    // The destination names; empty when "dest-names" is not declared.
    std::vector<std::string> GetDestNames();
    bool HasRole(Role role) const { return RoleId(role) != -1; }

private:
    int32_t RoleId(Role role) const;
    int32_t CellId(Role role, uint32_t source, uint32_t dest) const;

    uint32_t mMatrixNbDest = 0;
    uint32_t mMatrixNbSrc = 0;
};

} // namespace Brenvik::JuceBrenvikLib
