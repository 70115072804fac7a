/*
 * Stores and looks up modulation routings in plug-in parameters for two kinds of source editor.
 * The slot editor gives each destination a row of slots, each holding a source item and an amount,
 * and claims a free one when a source is assigned. The matrix editor has one cell per source and
 * destination, and finds a cell's parameter by offset from the first parameter of its role. In
 * both, source item 0 means no source and item n means source n - 1. Matrix reads and writes share
 * one movable controller position, and changes of the current source or destination suspend that
 * editor.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/SourceEditors.h"

#include <memory>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

// ---- SourceEditorWithSlots ----

SourceEditorWithSlots::SourceEditorWithSlots(const XmlNode* node, const std::string& name,
                                             DeclarativeUI::SShared& shared,
                                             const ParametersAttributes& parameters)
    : SourceEditorBase(node, name, shared),
      ModulationSlotsParamController(shared.mGenerator, this, parameters.ids, parameters.names, GetNbDest(),
                                     GetNbSrc(), GetSrcLimit())
{
}

SourceEditorWithSlots::~SourceEditorWithSlots() = default;

SourceEditorWithSlots* SourceEditorWithSlots::Create(const XmlNode* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    // The parameters are resolved before construction because the constructor hands their ids and
    // names to the slot controller base.
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    return new SourceEditorWithSlots(node, name, shared, parameters);
}

// A slot counts as taken only with both a source and an amount, so one missing half is enough for
// AssignSrc to reuse it.
bool SourceEditorWithSlots::SlotInUse(uint32_t slot, uint32_t dest)
{
    return GetSlotSourceItem(slot, dest) != 0 && GetSlotAmount(slot, dest) != kNoAmount;
}

// Entries come in slot order. A source that sits in two slots of the destination yields two
// entries, told apart by their amount parameter.
std::vector<SourceEditorBase::ModulationInfo> SourceEditorWithSlots::GetModulationsForDest(uint32_t dest)
{
    std::vector<ModulationInfo> result;
    for (uint32_t slot = 0; slot < GetSlotsSrcLimit(); ++slot)
    {
        const int32_t item = GetSlotSourceItem(slot, dest);
        if (item == 0 || GetSlotAmount(slot, dest) == kNoAmount)
            continue;
        ModulationInfo info;
        // Item 0 was skipped above, so the subtraction cannot wrap: item 3 is source 2.
        info.src = static_cast<uint8_t>(item - 1);
        info.amountParamId = GetSlotAmountParamId(slot, dest);
        result.push_back(info);
    }
    return result;
}

// Takes the first free slot and returns its amount parameter, or nothing when all slots of the
// destination are in use. It does not look for a slot already holding the same source.
std::optional<int32_t> SourceEditorWithSlots::AssignSrc(uint8_t src, uint32_t dest)
{
    for (uint32_t slot = 0; slot < GetSlotsSrcLimit(); ++slot)
    {
        if (SlotInUse(slot, dest))
            continue;
        const uint32_t nbSrc = GetSlotsNbSrc();
        // The item is src + 1, normalised by the source count: source 2 of 4 gives 3 / 4 = 0.75.
        // The test avoids a division by zero when there are no sources.
        const float sourceValue = nbSrc == 0 ? 0.0f : static_cast<float>(src + 1) / static_cast<float>(nbSrc);
        SetSlotSourceValue(slot, dest, sourceValue);
        SetSlotAmountValue(slot, dest, kAssignedAmount);
        return GetSlotAmountParamId(slot, dest);
    }
    return std::nullopt;
}

// Only the amount's id is known here, so slot and destination are found by search. An id that
// matches no slot changes nothing.
void SourceEditorWithSlots::RemoveModulation(int32_t amountParamId)
{
    for (uint32_t slot = 0; slot < GetSlotsSrcLimit(); ++slot)
        for (uint32_t dest = 0; dest < GetSlotsNbDest(); ++dest)
            if (GetSlotAmountParamId(slot, dest) == amountParamId)
            {
                SetSlotAmountValue(slot, dest, kNoAmount);
                SetSlotSourceValue(slot, dest, 0.0f);
                return;
            }
}

// ---- SourceEditorWithMatrix ----

const std::vector<std::string>& SourceEditorWithMatrix::GetRoleNames()
{
    // The resolved ids are indexed by Role, so the order of these names must match that
    // enumeration.
    static const std::vector<std::string> names{
        "first-amount",           "first-activated",           "first-sidechain",
        "first-sidechain-amount", "first-sidechain-activated", "current-mod-src",
        "current-mod-dest",       "__param_getter__"};
    return names;
}

SourceEditorWithMatrix::SourceEditorWithMatrix(const XmlNode* node, const std::string& name,
                                               DeclarativeUI::SShared& shared,
                                               const std::vector<uint32_t>& roleIds)
    : SourceEditorBase(node, name, shared), IViewControlledWithParamList(shared.mGenerator, roleIds, this)
{
    // The first amount is the one role checked as required here; the methods below test the
    // optional ones for -1.
    CheckRequiredParam(name, kFirstAmount);
    if (RoleId(kCurrentModDest) != -1)
    {
        // One item stands for no destination, so 17 items give 16 destinations. The guard keeps an
        // empty list from wrapping round to a huge unsigned count.
        const int32_t items = GetParameterControllerAt(kCurrentModDest).GetItemCount();
        mNbDest = items > 0 ? static_cast<uint32_t>(items - 1) : 0;
    }
}

SourceEditorWithMatrix::~SourceEditorWithMatrix() = default;

SourceEditorWithMatrix* SourceEditorWithMatrix::Create(const XmlNode* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> roleIds =
        GetParamIdsFromNames(nullptr, kRoleCount, GetRoleNames(), parameters.ids, parameters.names);
    // The working position starts on the first amount.
    if (roleIds[kParamGetter] == IViewControlled::kNoParamId)
        roleIds[kParamGetter] = roleIds[kFirstAmount];
    return new SourceEditorWithMatrix(node, name, shared, roleIds);
}

// Callers take -1 to mean that the view does not supply the role.
int32_t SourceEditorWithMatrix::RoleId(Role role) const
{
    return role < mParamIds.size() ? static_cast<int32_t>(mParamIds[role]) : -1;
}

int32_t SourceEditorWithMatrix::CellId(Role role, uint32_t src, uint32_t dest) const
{
    return GetMatrixCellParamId(RoleId(role), src, dest, GetNbSrc(), GetNbDest(), "SourceEditorWithMatrix");
}

// Moves the shared getter position to the parameter before reading, so whatever it pointed at
// before is lost. An empty result means there is no such parameter, which differs from a stored
// value of zero.
std::optional<float> SourceEditorWithMatrix::ReadValue(int32_t paramId)
{
    if (paramId == -1)
        return std::nullopt;
    SetParamIdAtIdx(kParamGetter, paramId, false);
    return GetParameterControllerAt(kParamGetter).GetValue();
}

int32_t SourceEditorWithMatrix::ReadItem(int32_t paramId)
{
    if (paramId == -1)
        return 0;
    SetParamIdAtIdx(kParamGetter, paramId, false);
    return GetParameterControllerAt(kParamGetter).GetDiscreteIndex();
}

void SourceEditorWithMatrix::WriteValue(int32_t paramId, float value)
{
    if (paramId == -1)
        return;
    SetParamIdAtIdx(kParamGetter, paramId, false);
    GetParameterControllerAt(kParamGetter).SetValue(true, value);
}

// Inverse of reading an item: with 4 sources, item 3 becomes 0.75 and item 0 becomes 0, meaning no
// source.
float SourceEditorWithMatrix::ItemValue(uint32_t item) const
{
    return GetNbSrc() == 0 ? 0.0f : static_cast<float>(item) / static_cast<float>(GetNbSrc());
}

std::vector<SourceEditorBase::ModulationInfo> SourceEditorWithMatrix::GetModulationsForDest(uint32_t dest)
{
    std::vector<ModulationInfo> result;
    // Only displayed sources are examined, and their order sets the order of the result. A routing
    // from a source outside that list is not reported.
    for (uint8_t src : mSrcDisplayed)
    {
        const int32_t amountId = CellId(kFirstAmount, src, dest);
        const std::optional<float> amount = ReadValue(amountId);
        if (!amount || *amount == kNoAmount)
            continue;
        ModulationInfo info;
        info.src = src;
        info.amountParamId = amountId;
        info.activatedParamId = CellId(kFirstActivated, src, dest);
        const int32_t item = ReadItem(CellId(kFirstSidechain, src, dest));
        const int32_t sidechainAmountId = CellId(kFirstSidechainAmount, src, dest);
        const std::optional<float> sidechainAmount = ReadValue(sidechainAmountId);
        // A sidechain needs both a source and an amount. Without either, the routing is still
        // reported, just without a sidechain.
        if (item != 0 && sidechainAmount && *sidechainAmount != kNoAmount)
            info.sidechain = Sidechain{static_cast<uint8_t>(item - 1), sidechainAmountId};
        result.push_back(info);
    }
    return result;
}

bool SourceEditorWithMatrix::IsAmountActivated(uint8_t src, uint32_t dest)
{
    if (RoleId(kFirstActivated) == -1)
        return true;
    const std::optional<float> value = ReadValue(CellId(kFirstActivated, src, dest));
    // A missing cell counts as activated; otherwise 0.5 is the lowest value that does.
    return !value || *value >= 0.5f;
}

bool SourceEditorWithMatrix::IsSidechainActivated(uint8_t src, uint32_t dest)
{
    if (RoleId(kFirstSidechainActivated) == -1)
        return true;
    const std::optional<float> value = ReadValue(CellId(kFirstSidechainActivated, src, dest));
    return !value || *value >= 0.5f;
}

std::optional<int32_t> SourceEditorWithMatrix::AssignSrc(uint8_t src, uint32_t dest)
{
    const int32_t id = CellId(kFirstAmount, src, dest);
    if (id == -1)
        return std::nullopt;
    WriteValue(id, kAssignedAmount);
    return id;
}

std::optional<int32_t> SourceEditorWithMatrix::AssignSidechain(uint8_t src, uint32_t dest,
                                                               uint8_t sidechainSrc, std::optional<int32_t>)
{
    const int32_t sidechainId = CellId(kFirstSidechain, src, dest);
    if (sidechainId == -1)
        return std::nullopt;
    // The amount goes in before the source, so the cell does not pass through a state with a
    // source but no amount, which CleanUpSidechain would clear.
    WriteValue(CellId(kFirstSidechainAmount, src, dest), kAssignedSidechainAmount);
    WriteValue(sidechainId, ItemValue(static_cast<uint32_t>(sidechainSrc) + 1));
    if (RoleId(kFirstSidechainActivated) != -1)
        WriteValue(CellId(kFirstSidechainActivated, src, dest), 1.0f);
    return sidechainId;
}

void SourceEditorWithMatrix::RemoveModulation(int32_t amountParamId)
{
    // Only the amount is reset. The cell's sidechain source stays until CleanUpSidechain finds the
    // amount gone.
    WriteValue(amountParamId, kNoAmount);
}

void SourceEditorWithMatrix::RemoveSidechain(int32_t paramId)
{
    WriteValue(paramId, 0.0f);
}

void SourceEditorWithMatrix::CleanUpSidechain(uint8_t src, uint32_t dest, std::optional<int32_t>)
{
    const int32_t sidechainId = CellId(kFirstSidechain, src, dest);
    if (sidechainId == -1)
        return;
    // An empty reading never equals kNoAmount, so a missing amount parameter does not cause a
    // removal.
    if (ReadItem(sidechainId) != 0 && ReadValue(CellId(kFirstSidechainAmount, src, dest)) == kNoAmount)
        RemoveSidechain(sidechainId);
    // A sidechain cannot outlive its routing: it is dropped once the main amount is gone, even if
    // its own amount is still set.
    if (ReadValue(CellId(kFirstAmount, src, dest)) == kNoAmount)
        RemoveSidechain(sidechainId);
}

void SourceEditorWithMatrix::ParamChanged(uint32_t paramId)
{
    const int32_t srcId = RoleId(kCurrentModSrc);
    const int32_t destId = RoleId(kCurrentModDest);
    // The current destination is the seventh role, index 6, so a shorter list cannot hold both
    // parameters read below.
    if (mParamIds.size() < 7 || srcId == -1 || destId == -1)
        return;
    const auto id = static_cast<int32_t>(paramId);
    if (id != srcId && id != destId)
        return;
    // A current source suspends the editor whatever the destination is. The suspension ends only
    // when both parameters are back at zero, and ending it does not reopen the pop-up.
    if (GetParameterControllerAt(kCurrentModSrc).GetValue() > 0.0f)
    {
        SetSuspended(true);
        CloseComponent();
        return;
    }
    SetSuspended(GetParameterControllerAt(kCurrentModDest).GetValue() > 0.0f);
    if (IsSuspended())
        CloseComponent();
}

} // namespace Brenvik::JuceBrenvikLib
