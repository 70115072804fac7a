/*
 * Turns the parameters of slot-based and matrix-based instruments into the list of destinations
 * one source modulates. Create reads the parameter ids and names before construction, because the
 * constructors pass them on to the parameter controller base in their initializer lists.
 * GetModulationsForSource then scans destinations in ascending index, so the result has a stable
 * order whatever order the routings were made in. An amount equal to kNoAmount counts as no
 * routing in both editors.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/DestinationEditors.h"

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

// ---- DestinationEditorWithSlots ----

DestinationEditorWithSlots::DestinationEditorWithSlots(const XmlNode* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared,
                                                       const ParametersAttributes& parameters)
    : DestinationEditorBase(node, name, shared),
      ModulationSlotsParamController(shared.mGenerator, this, parameters.ids, parameters.names, GetNbDest(),
                                     GetNbSrc(), GetSrcLimit())
{
}

DestinationEditorWithSlots::~DestinationEditorWithSlots() = default;

DestinationEditorWithSlots* DestinationEditorWithSlots::Create(const XmlNode* node, const std::string& name,
                                                               DeclarativeUI::SShared& shared)
{
    // Read before the object exists, since the constructor's initializer list already needs the
    // ids and names.
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    return new DestinationEditorWithSlots(node, name, shared, parameters);
}

std::vector<DestinationEditorBase::DestinationInfo>
DestinationEditorWithSlots::GetModulationsForSource(int32_t source)
{
    std::vector<DestinationInfo> result;
    // The destination is the outer loop, so the slots of one destination stay together. A source
    // held by two slots of a destination yields two entries.
    for (uint32_t dest = 0; dest < GetSlotsNbDest(); ++dest)
        for (uint32_t slot = 0; slot < GetSlotsSrcLimit(); ++slot)
        {
            const int32_t item = GetSlotSourceItem(slot, dest);
            // Item 0 of a selector means no source, so items are one above source indices: source
            // 1 matches item 2.
            if (item == 0 || item - 1 != source || GetSlotAmount(slot, dest) == kNoAmount)
                continue;
            // The sidechain ids keep their default of -1, as slots carry no sidechain here.
            DestinationInfo info;
            info.amountParamId = GetSlotAmountParamId(slot, dest);
            info.activationParamId = GetSlotActivationParamId(slot, dest);
            info.destIndex = static_cast<int32_t>(dest);
            info.name = DestName(info.destIndex);
            result.push_back(info);
        }
    return result;
}

int32_t DestinationEditorWithSlots::GetSourceActivationParamId(int32_t source)
{
    // Checked before the cast, which would turn -1 into 4294967295.
    if (source < 0)
        return -1;
    // The qualifier is needed: the plain name would find this class's own override and recurse
    // without end.
    return ModulationSlotsParamController::GetSourceActivationParamId(static_cast<uint32_t>(source));
}

// ---- DestinationEditorWithMatrix ----

DestinationEditorWithMatrix::DestinationEditorWithMatrix(const XmlNode* node, const std::string& name,
                                                         DeclarativeUI::SShared& shared,
                                                         const ParametersAttributes& parameters)
    : DestinationEditorBase(node, name, shared),
      ModulationMatrixParamController(shared.mGenerator, this, parameters.ids, parameters.names, GetNbDest(),
                                      GetNbSrc())
{
    // Names from the parameter replace those the base read from the element. A later "SetDestName"
    // or name count check then works on the replaced list.
    if (HasRole(kDestNames))
        mDestNames = GetDestNames();
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // Without the attribute mHiddenDests stays empty and the slot "HideDest" does not exist.
    if (!XMLUtils::GetAttributeBool("allow-hiding-dests", node, style, false, shared.GetNumericConstants()))
        return;
    // One zero byte per destination, so all start shown. The size is also the bound the slot below
    // checks its index against.
    mHiddenDests.assign(GetNbDest(), 0);
    RegisterSlot<void(int, int)>("HideDest", e_void_int_int,
                                 [this](int dest, int hide)
                                 {
                                     if (dest < 0 || static_cast<size_t>(dest) >= mHiddenDests.size())
                                     {
                                         BRENVIK_LOG("gui", kLogError, getName().toStdString(),
                                                     " [HideDest] invalid destination index ", dest);
                                         return;
                                     }
                                     // Only the low 8 bits count: 1 hides, 256 becomes 0 and shows
                                     // again. The list on screen follows at the next UpdateEditor.
                                     mHiddenDests[static_cast<size_t>(dest)] =
                                         static_cast<uint8_t>(hide & 0xFF);
                                 });
}

DestinationEditorWithMatrix::~DestinationEditorWithMatrix() = default;

DestinationEditorWithMatrix* DestinationEditorWithMatrix::Create(const XmlNode* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    return new DestinationEditorWithMatrix(node, name, shared, parameters);
}

std::vector<DestinationEditorBase::DestinationInfo>
DestinationEditorWithMatrix::GetModulationsForSource(int32_t source)
{
    std::vector<DestinationInfo> result;
    // Every cell of an unknown source would be logged as out of range.
    if (source < 0 || static_cast<uint32_t>(source) >= GetNbSrc())
        return result;
    const auto src = static_cast<uint32_t>(source);
    for (uint32_t dest = 0; dest < GetNbDest(); ++dest)
    {
        // The empty test has to come first, because without hiding there is no byte to index.
        if (!mHiddenDests.empty() && mHiddenDests[dest] != 0)
            continue;
        const int32_t amountId = GetCellAmountParamId(src, dest);
        const std::optional<float> amount = ReadParamValue(amountId);
        // Skips a cell whose parameter gives no value, and keeps the index into mDestNames below
        // within range.
        if (!amount || *amount == kNoAmount || dest >= mDestNames.size())
            continue;
        // The fields follow the declaration order of DestinationInfo. The two trailing -1 values
        // are the sidechain source and amount, which a matrix cell does not have.
        result.push_back({amountId, GetCellActivationParamId(src, dest), static_cast<int32_t>(dest),
                          mDestNames[dest], -1, -1});
    }
    return result;
}

int32_t DestinationEditorWithMatrix::GetSourceActivationParamId(int32_t source)
{
    if (source < 0)
        return -1;
    // Qualified for the same reason as in the slot editor: an unqualified call would resolve to
    // this override.
    return ModulationMatrixParamController::GetSourceActivationParamId(static_cast<uint32_t>(source));
}

} // namespace Brenvik::JuceBrenvikLib
