// Single and multi edits of the current preset, on the live parameters.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetLoadingScope.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// An undo transaction of the edit's own, opened only when the history is
// idle; closed when the edit ends, however it ends.
class UndoTransactionScope
{
public:
    // The pointer is kept only when there is an undo system with no transaction open. An edit made
    // inside an outer transaction therefore neither begins nor ends one, and its changes stay part
    // of the outer step.
    UndoTransactionScope(IUndoSystem* undo, bool allowMerge) : mAllowMerge(allowMerge)
    {
        if (undo != nullptr && !undo->IsTransactionOpen())
            mUndo = undo;
    }
    bool Owns() const { return mUndo != nullptr; }
    void Begin(const std::string& name)
    {
        if (mUndo != nullptr)
            mUndo->BeginTransaction(name, true);
    }
    ~UndoTransactionScope()
    {
        if (mUndo != nullptr)
            mUndo->EndTransaction(mAllowMerge);
    }
    UndoTransactionScope(const UndoTransactionScope&) = delete;
    UndoTransactionScope& operator=(const UndoTransactionScope&) = delete;

private:
    IUndoSystem* mUndo = nullptr;
    bool mAllowMerge;
};

void LogEdit(LogLevel level, const char* operation, const std::string& text)
{
    BRENVIK_LOG("preset", level, "IPresetManager [", operation, "] ", text);
}

} // namespace

// Gives 0 for an instrument without parts, and a conversion to multi then assigns an empty list.
// Id 13 gives 12, so the conversion makes twelve entries and can copy part 0 to parts 1 to 11.
uint32_t IPresetManager::GetPartCount(int32_t instrumentId)
{
    switch (instrumentId)
    {
    case 1:
    case 7:
    case 50:
    case 60:
        return 2;
    case 13:
        return 12;
    case 26:
        return 10;
    default:
        return 0;
    }
}

// currentChild counts from 1, so child 2 is children[1]. With a child outside the list, or an
// instrument without slots, the result is the preset's own id and not null. The pointer leads into
// currentPreset and must be fetched again once the children are replaced.
PresetDataId* IPresetManager::EditedId()
{
    if (IsMultiSlotInstrument(currentPreset.id.instrumentId) && currentChild >= 1 &&
        static_cast<size_t>(currentChild) <= currentPreset.children.size())
        return &currentPreset.children[static_cast<size_t>(currentChild - 1)];
    return &currentPreset.id;
}

// Makes the same choice as EditedId, one level down: the part list of the edited child, or else
// the children of the whole preset. Null comes back only when the child exists but childrenParts
// is shorter than children.
std::vector<PresetDataId>* IPresetManager::EditedChildren()
{
    if (IsMultiSlotInstrument(currentPreset.id.instrumentId) && currentChild >= 1 &&
        static_cast<size_t>(currentChild) <= currentPreset.children.size())
    {
        const auto index = static_cast<size_t>(currentChild - 1);
        if (index >= currentPreset.childrenParts.size())
        {
            LogEdit(kLogError, "EditedChildren",
                    "No part list for child " + std::to_string(currentChild) + " - " +
                        PresetDataId::ToString(currentPreset.id));
            return nullptr;
        }
        return &currentPreset.childrenParts[index];
    }
    return &currentPreset.children;
}

bool IPresetManager::ConvertSingleOnSlot1ToMulti()
{
    BRENVIK_LOG("preset", kLogNotice, "Convert Single On Slot 1 To Multi ",
                PresetDataId::ToString(currentPreset.id));
    AddUsageEvent("Multi", "Convert To Multi", 1);
    PresetDataId& id = currentPreset.id;
    id.mode = 1;
    id.transientFlags[PresetDataId::kConvertedToMultiFlag] = 1;
    // Part instrument 0 means an empty part, so the flag needs both fields to be non-zero.
    if ((id.instrumentId == 60 || id.instrumentId == 1) && id.instrumentPart1 != 0 && id.instrumentPart2 != 0)
        id.transientFlags[PresetDataId::kBothPartsFilledFlag] = 1;
    currentPresetModified = true;
    SendMessage(kPresetLoadedMessage);
    return true;
}

bool IPresetManager::TurnMultiToSingle(int32_t removedSlot)
{
    BRENVIK_LOG("preset", kLogNotice, "Turn Multi to Single By removing slot ", removedSlot);
    currentPreset.id.mode = 0;
    // The preset takes the name of the child that stays: removing slot 2 keeps children[0], and
    // removing slot 1 keeps children[1]. With any other number of children the name is left alone.
    if (currentPreset.children.size() == 2)
        currentPreset.id.name = currentPreset.children[removedSlot == 2 ? 0 : 1].name;
    SendMessage(kPresetLoadedMessage);
    return true;
}

void IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti(bool copyFirstPart)
{
    PresetDataId* edited = EditedId();
    LogEdit(kLogError, "ConvertCurrentEditedPresetFromSingleToMulti",
            "Convert Single To Multi " + PresetDataId::ToString(*edited));
    // Filling the list again would replace the parts of a preset that is already multi.
    if (edited->mode == 1)
        return;
    std::vector<PresetDataId>* children = EditedChildren();
    // A child without its part list was told of by EditedChildren.
    if (children == nullptr)
        return;
    const uint32_t parts = GetPartCount(edited->instrumentId);
    // Checked before anything changes, so that a missing wrapper leaves the
    // preset and the loading flag as they were.
    if (copyFirstPart)
        CheckPresetParamWrapper();

    UndoTransactionScope transaction(GetUndoSystem(), true);
    if (transaction.Owns())
    {
        // The state is stored before the first change, so that undo leads back to the single
        // preset.
        StorePresetStateForUndo(false);
        transaction.Begin("Convert to Multi");
    }
    // The copies are taken before the mode is set to 1, so the parts are not themselves listed as
    // multi presets.
    children->assign(parts, *edited);
    // EditedChildren needs one part list for each child. Once the whole preset has received new
    // children the counts can differ, and the lists then start empty.
    if (currentPreset.children.size() != currentPreset.childrenParts.size())
        currentPreset.childrenParts.assign(currentPreset.children.size(), {});
    edited = EditedId();
    edited->mode = 1;
    if (copyFirstPart)
    {
        mPresetParamWrapper->PrepareForPresetApply();
        // Part 0 already holds the sound, so copying starts at 1; with two parts there is one
        // copy, from 0 to 1.
        for (uint32_t part = 1; part < parts; ++part)
        {
            const PresetLoadingScope loading(*this, currentChild);
            mPresetParamWrapper->PrepareForPresetApply();
            MovePresetBetweenSlots(*mPresetParamWrapper, 0, static_cast<int32_t>(part),
                                   static_cast<uint32_t>(std::max(currentChild, 0)), 0);
        }
    }
    UpdatePresetModeParameter(currentChild);
    SendMessage(kPresetLoadedMessage);
    if (transaction.Owns())
        FinishPresetUndoStep();
}

void IPresetManager::ConvertCurrentEditedPresetFromMultiToSingle()
{
    PresetDataId* edited = EditedId();
    LogEdit(kLogError, "ConvertCurrentEditedPresetFromMultiToSingle",
            "Convert Multi To Single " + PresetDataId::ToString(*edited));
    edited->mode = 0;
    UpdatePresetModeParameter(currentChild);
    SendMessage(kPresetLoadedMessage);
}

void IPresetManager::LoadPresetInChild(const PresetDataId& preset, int32_t sourceChild,
                                       uint32_t destinationChild)
{
    const int32_t child = currentChild;
    const auto slot = static_cast<uint32_t>(std::max(child, 0));
    // Before the flag is set: a missing wrapper must not leave it set.
    CheckPresetParamWrapper();
    UndoTransactionScope transaction(GetUndoSystem(), false);
    transaction.Begin("Single " + std::to_string(destinationChild + 1) + " Load : " + preset.name);
    const PresetLoadingScope loading(*this, child);
    mPresetParamWrapper->PrepareForPresetApply();

    // A preset that cannot be read ends the edit before a parameter is written; the scopes above
    // still close the transaction and the loading state.
    std::optional<PresetData> record = ReadPresetData(preset);
    if (!record)
        return;
    // The child number is settled first and the slot second, the same order MovePresetBetweenSlots
    // uses. A negative sourceChild counts as 0.
    record->ConvertPresetChildXToChildY(std::max(sourceChild, 0), static_cast<int32_t>(destinationChild));
    record->ConvertPresetToHalvecSlot(slot, 2);
    const std::vector<uint32_t> ids =
        GetChildParameterIds(*mPresetParamWrapper, static_cast<int32_t>(destinationChild), slot, 0);
    ApplyPresetToParameters(*mPresetParamWrapper, ids, *record, slot, 0);
    for (const uint32_t id : ids)
        mPresetParamWrapper->ApplyParameterExtras(*record, id, 0);

    // The id is recorded after the sound is applied, and only when the list has such an entry.
    // destinationChild counts from 0, unlike currentChild.
    std::vector<PresetDataId>* children = EditedChildren();
    if (children != nullptr && destinationChild < children->size())
        (*children)[destinationChild] = preset;
}

PresetData IPresetManager::CapturePresetOfChild(IPresetParamWrapper& wrapper, uint32_t child,
                                                uint32_t slot) const
{
    PresetData record;
    for (const uint32_t id : GetChildParameterIds(wrapper, static_cast<int32_t>(child), slot, 0))
        wrapper.CaptureParameter(record, id, 0);
    return record;
}

// Works as a copy: the source part is captured into a record, the record's parameters are renamed
// for the destination, and the record is applied there. The capture uses mode 0, while the
// destination is written with the caller's mode.
bool IPresetManager::MovePresetBetweenSlots(IPresetParamWrapper& wrapper, uint32_t source,
                                            int32_t destination, uint32_t slot, int32_t mode)
{
    PresetData record = CapturePresetOfChild(wrapper, source, slot);
    if (slot > 0)
    {
        // A slot's parameters carry its key; the part moves by its own names.
        const std::string prefix = GetPresetChildKeyAndName(slot, kPresetPlayerInstrument).first;
        // With a prefix of K_, the name K_Gain becomes Gain, while a name without the prefix stays
        // as it is. A new map is built because keys cannot be changed in place.
        const auto strip = [&prefix](auto& values)
        {
            std::remove_reference_t<decltype(values)> stripped;
            for (auto& [name, value] : values)
                stripped.emplace(name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name, value);
            values = std::move(stripped);
        };
        strip(record.paramValues);
        strip(record.paramTexts);
    }
    record.id = *EditedId();
    record.ConvertPresetChildXToChildY(static_cast<int32_t>(source), destination);
    record.ConvertPresetToHalvecSlot(slot, 2);
    const std::vector<uint32_t> ids = GetChildParameterIds(wrapper, destination, slot, mode);
    ApplyPresetToParameters(wrapper, ids, record, slot, mode);
    for (const uint32_t id : ids)
        wrapper.ApplyParameterExtras(record, id, mode);
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
