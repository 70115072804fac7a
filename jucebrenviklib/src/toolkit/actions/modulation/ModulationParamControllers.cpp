/*
 * Maps modulation routings to parameter ids for two layouts and reads or writes values through the
 * controllers bound to those ids. The slot layout is resolved once, at construction: the declared
 * slot-0 ids are expanded into a flat list whose order SlotPosition later recomputes, so the loops
 * that build the list and that formula must change together. The matrix layout keeps one entry per
 * role and computes a cell's id on demand from the role's first id. In both, -1 stands for "no
 * such parameter" and is passed along by the lookups instead of being treated as an id.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationParamControllers.h"

#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// DestRole(1, "src-first") gives "dest1-src-first". The slot-0 spellings are what views write as
// titles, so changing the format breaks their declarations.
std::string DestRole(uint32_t dest, const std::string& role)
{
    return "dest" + std::to_string(dest) + "-" + role;
}

// The fallback name keeps error messages readable when the controller has no owner.
std::string ComponentNameOf(const DeclarativeUI::SmartComponent* owner)
{
    return owner != nullptr ? owner->getName().toStdString() : std::string("ModulationSlotsParamController");
}

} // namespace

// ---- ModulationSlotsParamController ----

ModulationSlotsParamController::Layout
ModulationSlotsParamController::ResolveLayout(DeclarativeUI::SmartComponent* owner, std::vector<uint32_t> ids,
                                              std::vector<std::string> names, uint32_t nbDest, uint32_t nbSrc,
                                              uint32_t srcLimit)
{
    // The count alone decides the layout. With 4 destinations and 6 sources, 8 ids mean no
    // activations and 18 (3 x 4 + 6) mean activations; anything else throws. The two counts
    // coincide only when there are no destinations and no sources. The sums are 64-bit so that
    // large dimensions cannot wrap into a matching count.
    const uint64_t withoutActivation = 2ull * nbDest;
    const uint64_t withActivation = 3ull * nbDest + nbSrc;
    const uint64_t declared = ids.size();
    Layout layout;
    layout.hasActivation = declared == withActivation;
    if (declared != withoutActivation && declared != withActivation)
        throw CException("[ModulationSlotsParamController] Must declare " +
                             std::to_string(withoutActivation) + " or  " + std::to_string(withActivation) +
                             " param ids",
                         "GetParamAttributesWithExpectedNames", 50);
    // Source activations, when present, come before all destinations, and each destination then
    // takes 2 or 3 consecutive entries. SlotPosition uses the same offset and stride.
    const size_t off = layout.hasActivation ? nbSrc : 0;
    const size_t stride = layout.hasActivation ? 3 : 2;

    // The order of this list becomes the order of the resolved ids: source activations, slot 0 of
    // every destination, then slot 1 of every destination, and so on.
    std::vector<std::string> expected;
    if (layout.hasActivation)
        for (uint32_t s = 0; s < nbSrc; ++s)
            expected.push_back("src" + std::to_string(s) + "-activated");
    for (uint32_t d = 0; d < nbDest; ++d)
    {
        expected.push_back(DestRole(d, "amount-first"));
        expected.push_back(DestRole(d, "src-first"));
        if (layout.hasActivation)
            expected.push_back(DestRole(d, "activated-first"));
    }
    // Slot j of a destination is its slot-0 id plus j, per role.
    for (uint32_t j = 1; j < srcLimit; ++j)
        for (uint32_t d = 0; d < nbDest; ++d)
        {
            // Reads the slot-0 id by position, before titles are matched, which is why the
            // declarations must come in layout order. With activations, 6 sources and destination
            // 1, k is 6 + 3 = 9; if ids[9] is 110, slot 2 gets 112. Ids and names grow together so
            // that each derived id keeps its own title.
            const size_t k = off + stride * d;
            const std::string slot = std::to_string(j);
            names.push_back(DestRole(d, "INTERNAL-amount-" + slot));
            ids.push_back(ids[k] + j);
            expected.push_back(names.back());
            names.push_back(DestRole(d, "INTERNAL-src-" + slot));
            ids.push_back(ids[k + 1] + j);
            expected.push_back(names.back());
            if (layout.hasActivation)
            {
                names.push_back(DestRole(d, "INTERNAL-bypass-" + slot));
                ids.push_back(ids[k + 2] + j);
                expected.push_back(names.back());
            }
        }
    // The derived entries go through the same title matching as the declared ones, so a declared
    // title that is no role is rejected here. With a srcLimit of 0 or 1 the loop above adds
    // nothing and only slot 0 is listed.
    layout.ids = GetParamIdsFromNames(owner, expected.size(), expected, ids, names);
    return layout;
}

// The base class needs the finished id list, so the layout is resolved first, by a static method
// that touches no member, and then handed to the private constructor.
ModulationSlotsParamController::ModulationSlotsParamController(
    DeclarativeUI::IParameterControllerGenerator* generator, DeclarativeUI::SmartComponent* owner,
    const std::vector<uint32_t>& ids, const std::vector<std::string>& names, uint32_t nbDest, uint32_t nbSrc,
    uint32_t srcLimit)
    : ModulationSlotsParamController(generator, owner,
                                     ResolveLayout(owner, ids, names, nbDest, nbSrc, srcLimit), nbDest, nbSrc,
                                     srcLimit)
{
}

ModulationSlotsParamController::ModulationSlotsParamController(
    DeclarativeUI::IParameterControllerGenerator* generator, DeclarativeUI::SmartComponent* owner,
    Layout layout, uint32_t nbDest, uint32_t nbSrc, uint32_t srcLimit)
    : IViewControlledWithParamList(generator, layout.ids, owner), mSlotsNbDest(nbDest), mSlotsNbSrc(nbSrc),
      mSlotsSrcLimit(srcLimit), mHasActivation(layout.hasActivation)
{
    // Only the slot-0 entries and source activations are checked. The other slots are computed
    // from them and need no check of their own.
    const size_t declared = mHasActivation ? 3ull * nbDest + nbSrc : 2ull * nbDest;
    for (size_t i = 0; i < declared; ++i)
        CheckRequiredParam(ComponentNameOf(owner), i);
}

ModulationSlotsParamController::~ModulationSlotsParamController() = default;

// Inverse of the order built in ResolveLayout. Without activations, 4 destinations, slot 1,
// destination 2 and role 1 give 2 x (1 x 4 + 2) + 1 = 13. Role 2 has to be refused in that layout,
// because with a stride of 2 it would land on the next destination's amount.
std::optional<size_t> ModulationSlotsParamController::SlotPosition(uint32_t slot, uint32_t dest,
                                                                   size_t role) const
{
    if (slot >= mSlotsSrcLimit || dest >= mSlotsNbDest || (role == 2 && !mHasActivation))
        return std::nullopt;
    const size_t off = mHasActivation ? mSlotsNbSrc : 0;
    const size_t stride = mHasActivation ? 3 : 2;
    const size_t position = off + stride * (static_cast<size_t>(slot) * mSlotsNbDest + dest) + role;
    if (position >= mParamIds.size())
        return std::nullopt;
    return position;
}

// Turns "no position" into the -1 that the public getters promise.
int32_t ModulationSlotsParamController::IdAt(std::optional<size_t> position) const
{
    return position ? static_cast<int32_t>(mParamIds[*position]) : -1;
}

int32_t ModulationSlotsParamController::GetSlotAmountParamId(uint32_t slot, uint32_t dest) const
{
    return IdAt(SlotPosition(slot, dest, 0));
}

int32_t ModulationSlotsParamController::GetSlotSourceParamId(uint32_t slot, uint32_t dest) const
{
    return IdAt(SlotPosition(slot, dest, 1));
}

int32_t ModulationSlotsParamController::GetSlotActivationParamId(uint32_t slot, uint32_t dest) const
{
    return IdAt(SlotPosition(slot, dest, 2));
}

int32_t ModulationSlotsParamController::GetSourceActivationParamId(uint32_t source) const
{
    // Source activations sit at the front of the list, so the source index is the position.
    // Without activations those positions hold slot amounts, hence the test on mHasActivation.
    if (!mHasActivation || source >= mSlotsNbSrc)
        return -1;
    return static_cast<int32_t>(mParamIds[source]);
}

IParameterController* ModulationSlotsParamController::ControllerAt(std::optional<size_t> position)
{
    // The entry is tested before GetParameterControllerAt, which returns a reference and so has no
    // way to report an unbound position.
    if (!position || *position >= GetEntries().size() || GetEntries()[*position].controller == nullptr)
        return nullptr;
    return &GetParameterControllerAt(*position);
}

int32_t ModulationSlotsParamController::GetSlotSourceItem(uint32_t slot, uint32_t dest)
{
    IParameterController* controller = ControllerAt(SlotPosition(slot, dest, 1));
    // Item 0 is also the answer when the position exists but has no controller bound.
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

float ModulationSlotsParamController::GetSlotAmount(uint32_t slot, uint32_t dest)
{
    IParameterController* controller = ControllerAt(SlotPosition(slot, dest, 0));
    return controller != nullptr ? controller->GetValue() : 0.5f;
}

// Takes a parameter value, not the item index that GetSlotSourceItem returns. The value is passed
// on as given, so the caller does the conversion.
void ModulationSlotsParamController::SetSlotSourceValue(uint32_t slot, uint32_t dest, float value)
{
    const int32_t id = GetSlotSourceParamId(slot, dest);
    if (id != -1)
        SetParamValue(id, true, value);
}

void ModulationSlotsParamController::SetSlotAmountValue(uint32_t slot, uint32_t dest, float value)
{
    const int32_t id = GetSlotAmountParamId(slot, dest);
    if (id != -1)
        SetParamValue(id, true, value);
}

// ---- ModulationMatrixParamController ----

const std::vector<std::string>& ModulationMatrixParamController::GetRoleNames()
{
    // Must list the names in the order of the Role enum, kRoleCount of them, because RoleId uses
    // the enum value as the list position. The last name belongs to the scratch entry that
    // ReadParamValue re-points.
    static const std::vector<std::string> names{
        "first-amount",    "first-activated", "first-curve",    "first-source-activated",   "first-min-range",
        "first-max-range", "dest-names",      "preset-loading", "__internal-param-getter__"};
    return names;
}

// No role is checked as required, so any of them may be left out; the getters then answer -1 or an
// empty result.
ModulationMatrixParamController::ModulationMatrixParamController(
    DeclarativeUI::IParameterControllerGenerator* generator, DeclarativeUI::SmartComponent* owner,
    const std::vector<uint32_t>& ids, const std::vector<std::string>& names, uint32_t nbDest, uint32_t nbSrc)
    : IViewControlledWithParamList(
          generator, GetParamIdsFromNames(owner, kRoleCount, GetRoleNames(), ids, names), owner),
      mMatrixNbDest(nbDest), mMatrixNbSrc(nbSrc)
{
}

ModulationMatrixParamController::~ModulationMatrixParamController() = default;

int32_t ModulationMatrixParamController::RoleId(Role role) const
{
    // The entry of an undeclared role comes out of this cast as -1.
    return role < mParamIds.size() ? static_cast<int32_t>(mParamIds[role]) : -1;
}

int32_t GetMatrixCellParamId(int32_t first, uint64_t source, uint64_t dest, uint64_t nbSrc, uint64_t nbDest,
                             const char* owner)
{
    // Tested before the ranges, so asking for a cell of an undeclared role logs nothing.
    if (first == -1)
        return -1;
    // With 5 sources and first at 100, source 5 on destination 2 would compute 115, which is
    // source 0 on destination 3. The check keeps a bad index from reaching a neighbour's
    // parameter. It comes before the destination check, so only the source is logged when both are
    // wrong.
    if (source >= nbSrc)
    {
        BRENVIK_LOG("param", kLogError, owner, ": out of range src index.");
        return -1;
    }
    if (dest >= nbDest)
    {
        BRENVIK_LOG("param", kLogError, owner, ": out of range dest index.");
        return -1;
    }
    // Computed in 64 bits and compared before narrowing; a result too large for int32_t gives -1
    // without a log line.
    const uint64_t id = static_cast<uint64_t>(first) + source + nbSrc * dest;
    return id > static_cast<uint64_t>(INT32_MAX) ? -1 : static_cast<int32_t>(id);
}

int32_t ModulationMatrixParamController::CellId(Role role, uint32_t source, uint32_t dest) const
{
    return GetMatrixCellParamId(RoleId(role), source, dest, mMatrixNbSrc, mMatrixNbDest,
                                "ModulationMatrixParamController");
}

int32_t ModulationMatrixParamController::GetCellAmountParamId(uint32_t source, uint32_t dest) const
{
    return CellId(kFirstAmount, source, dest);
}

int32_t ModulationMatrixParamController::GetCellActivationParamId(uint32_t source, uint32_t dest) const
{
    return CellId(kFirstActivated, source, dest);
}

int32_t ModulationMatrixParamController::GetSourceActivationParamId(uint32_t source) const
{
    const int32_t first = RoleId(kFirstSourceActivated);
    // Without the test, an undeclared role would give source - 1, which looks like a real id from
    // source 1 on.
    return first == -1 ? -1 : static_cast<int32_t>(first + source);
}

std::optional<float> ModulationMatrixParamController::ReadParamValue(int32_t paramId)
{
    if (paramId == -1)
        return std::nullopt;
    // Re-points the scratch entry and leaves it on this parameter until the next read. Later
    // changes of that parameter may therefore reach ParamChanged, which filters them out.
    SetParamIdAtIdx(kParamGetter, paramId, false);
    return GetParameterControllerAt(kParamGetter).GetValue();
}

std::vector<std::string> ModulationMatrixParamController::GetDestNames()
{
    if (RoleId(kDestNames) == -1)
        return {};
    return GetParameterControllerAt(kDestNames).GetItems().mNames;
}

void ModulationMatrixParamController::ParamChanged(uint32_t paramId)
{
    // The -1 test comes first because a paramId of UINT32_MAX would also cast to -1 and match an
    // undeclared role.
    const int32_t presetLoading = RoleId(kPresetLoading);
    if (presetLoading == -1 || static_cast<int32_t>(paramId) != presetLoading)
        return;
    // Exactly 0.5 counts as not loading. No previous state is kept, so the hook can be called
    // twice in a row with the same answer.
    OnPresetLoadingChanged(GetParameterControllerAt(kPresetLoading).GetValue() > 0.5f);
}

} // namespace Brenvik::JuceBrenvikLib
