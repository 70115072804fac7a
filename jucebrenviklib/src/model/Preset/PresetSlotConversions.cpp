/*
 * The conversions share one scheme: a slot's parameters carry that slot's key as a name prefix,
 * and its child id is mirrored in the player id's part fields. Making a player preset adds the
 * prefix to every entry, while extracting a slot strips it and drops everything else. Each
 * conversion tests its arguments first and returns before changing anything when it refuses. After
 * that the order counts, because ids and lists are overwritten in place and must be copied or
 * moved out beforehand. Hardware control numbers are shifted only once the names have their final
 * prefix.
 */
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

// Moving preset records between this instrument's single layout and the
// slots of the preset player's multi presets: the maps' names are renamed,
// the ids rearranged; no live parameter is touched.
namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The player numbers the hardware controls of slot 2 from 20 up.
constexpr int32_t kSlot2ControlOffset = 20;
constexpr const char* kHardwareMappingPrefix = "__HW_Mapped__";

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal, and an empty prefix matches every text.
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string SlotKey(uint32_t slot)
{
    // The key is looked up for the player instrument whatever the preset's own id says, so all
    // conversions using it agree on one spelling.
    return GetPresetChildKeyAndName(slot, kPresetPlayerInstrument).first;
}

// The control number held by a hardware mapping entry moved by offset. The
// player numbers slot 2 from 20 up, so an unmapped control (-1) enters it as
// 19 and comes back as -1; a -1 found there stays -1 on the way out.
std::string ShiftControl(const std::string& bytes, int32_t offset)
{
    int32_t control = 0;
    std::memcpy(&control, bytes.data(), sizeof control); // little-endian, as stored
    // Only the way out needs this test: a real 19 minus 20 gives -1 by itself, but a stored -1
    // would become -21.
    if (control == -1 && offset < 0)
        return bytes;
    control += offset;
    std::string shifted = bytes;
    // Overwrites the first four bytes only; whatever follows the number in the entry is kept. The
    // caller must have checked that four bytes are there.
    std::memcpy(shifted.data(), &control, sizeof control);
    return shifted;
}

// The entries whose names begin with from, renamed to begin with to; the
// others are dropped (none when from is empty).
template <typename Value>
void Reprefix(std::map<std::string, Value>& entries, const std::string& from, const std::string& to)
{
    // Map keys cannot be changed in place, so a second map is built. The values are moved out of
    // the old one, which is then replaced whole. With from "_Slot2_" and an empty to,
    // "_Slot2_Cutoff" becomes "Cutoff" and "_Slot1_Cutoff" disappears.
    std::map<std::string, Value> renamed;
    for (auto& [name, value] : entries)
    {
        if (StartsWith(name, from))
            renamed.emplace(to + name.substr(from.size()), std::move(value));
    }
    entries = std::move(renamed);
}

// The hardware mappings of texts (named with prefix) moved by offset; a
// mapping too short to hold a control number is dropped or kept.
void ShiftControls(std::map<std::string, std::string>& texts, const std::string& prefix, int32_t offset,
                   bool dropShort)
{
    const std::string mapping = prefix + kHardwareMappingPrefix;
    // The loop advances by hand because erase already returns the next entry; incrementing after
    // it would skip one.
    for (auto it = texts.begin(); it != texts.end();)
    {
        if (!StartsWith(it->first, mapping))
            ++it;
        else if (it->second.size() < sizeof(int32_t) && dropShort)
            it = texts.erase(it);
        else
        {
            // Tested again because a short mapping also gets here when dropShort is false; it then
            // stays as it is, since reading a number from it would run past its end.
            if (it->second.size() >= sizeof(int32_t))
                it->second = ShiftControl(it->second, offset);
            ++it;
        }
    }
}

std::string PlayerVersionText()
{
    return std::to_string(GetInstrumentTable()[kPresetPlayerInstrument].version);
}

} // namespace

bool IsMultiSlotInstrument(int32_t instrumentId)
{
    return instrumentId == 1 || instrumentId == 50 || instrumentId == 60;
}

// Mirrors one child into the player id. A null part empties the slot: instrument 0, variation -1
// and no version. A part's variation is copied as it is, so a -1 stays -1 here. Slots other than 1
// and 2 change nothing.
void SetPartFields(PresetDataId& id, uint32_t slot, const PresetDataId* part)
{
    const PresetDataId none;
    const PresetDataId& source = part != nullptr ? *part : none;
    if (slot == 1)
    {
        id.instrumentPart1 = part != nullptr ? source.instrumentId : 0;
        id.variationIndexPart1 = part != nullptr ? source.variationIndex : -1;
        id.instrumentVersionPart1 = source.instrumentVersion;
    }
    else if (slot == 2)
    {
        id.instrumentPart2 = part != nullptr ? source.instrumentId : 0;
        id.variationIndexPart2 = part != nullptr ? source.variationIndex : -1;
        id.instrumentVersionPart2 = source.instrumentVersion;
    }
}

std::string PresetDataId::ToString(const PresetDataId& id)
{
    std::string text = "p : " + id.name + " sd : " + id.soundDesigner + " pk : " + id.pack +
                       " i : " + GetInstrumentName(id.instrumentId, /*withVersion=*/true) + " " +
                       std::to_string(id.variationIndex) + " t : " + id.type + " st : " + id.subtype +
                       " m : " + (id.mode == 0 ? "Single" : "Multi") + " c : [";
    for (const auto& [type, names] : id.characteristics)
    {
        text += " [" + type + ", ";
        for (size_t i = 0; i < names.size(); ++i)
            text += (i == 0 ? "" : ", ") + names[i];
        text += "] ";
    }
    text += id.isFactory ? "] (Factory)" : "] (User)";
    return text;
}

// Wraps this single into a player preset, in place. The outer id keeps the single's name, pack and
// other descriptive fields; its instrument, mode, version and the part fields of the slot change.
// The other slot gets a default child.
bool PresetData::ConvertPresetToHalvecSlot(uint32_t slot, int32_t mode)
{
    if (slot == 0)
    {
        BRENVIK_LOG("preset", kLogInfo, "Cannot load a preset on slot 0 ", PresetDataId::ToString(id));
        return false;
    }
    if (slot > 2)
    {
        BRENVIK_LOG_AT("preset", kLogError, "Cannot convert on slot bigger than 2 (halvec slots nb)",
                       PresetDataId::ToString(id));
        return false;
    }
    // Copied before the id is turned into the player's, because the child must keep the single's
    // own instrument, mode and version.
    PresetDataId single = id;
    // Moved out before the assign below discards them; they become the part list of the chosen
    // slot.
    std::vector<PresetDataId> singleChildren = std::move(children);
    children.assign(2, PresetDataId());
    childrenParts.assign(2, {});
    children[slot - 1] = single;
    childrenParts[slot - 1] = std::move(singleChildren);
    SetPartFields(id, slot, &single);
    id.instrumentId = kPresetPlayerInstrument;
    id.mode = mode;
    // The player's own build version is not known here: its major version
    // stands for it.
    BRENVIK_LOG_AT("preset", kLogError, "VERSION_STRING not defined !");
    id.instrumentVersion = PlayerVersionText();

    const std::string prefix = SlotKey(slot);
    // An empty from matches every name, so nothing is dropped: for slot 2 "Cutoff" becomes
    // "_Slot2_Cutoff".
    Reprefix(paramValues, "", prefix);
    Reprefix(paramTexts, "", prefix);
    // The player numbers the controls of slot 2 from 20 up.
    if (slot == 2)
        ShiftControls(paramTexts, prefix, kSlot2ControlOffset, true);
    return true;
}

// Empties a slot without closing the gap: the child is reset in place and the list keeps its
// length, so the other slot keeps its number and prefix.
bool PresetData::RemoveSlot(uint32_t slot)
{
    if (slot == 0)
    {
        BRENVIK_LOG_AT("preset", kLogError, "This preset is a Single - cannot remove slot - ",
                       PresetDataId::ToString(id));
        return false;
    }
    if (!IsMultiSlotInstrument(id.instrumentId))
    {
        BRENVIK_LOG_AT("preset", kLogError, "Can remove slot ONLY on halvec - ", PresetDataId::ToString(id));
        return false;
    }
    if (slot > children.size())
    {
        BRENVIK_LOG_AT("preset", kLogError, "Trying to remove slot ", slot, " when preset only has ",
                       children.size(), " children - ", PresetDataId::ToString(id));
        return false;
    }
    SetPartFields(id, slot, nullptr);
    children[slot - 1] = PresetDataId();
    // The part lists may be fewer than the children, and a slot without one has nothing to clear.
    if (slot - 1 < childrenParts.size())
        childrenParts[slot - 1].clear();
    const std::string prefix = SlotKey(slot);
    std::erase_if(paramValues, [&prefix](const auto& entry) { return StartsWith(entry.first, prefix); });
    std::erase_if(paramTexts, [&prefix](const auto& entry) { return StartsWith(entry.first, prefix); });
    return true;
}

bool PresetData::ConvertHalvecSlotToPluginSingle(uint32_t slot, bool keepNameAndPack)
{
    if (slot == 0)
    {
        BRENVIK_LOG("preset", kLogInfo, "Cannot convert slot 0 (Not supported) - ",
                    PresetDataId::ToString(id));
        return false;
    }
    if (!IsMultiSlotInstrument(id.instrumentId))
    {
        BRENVIK_LOG_AT("preset", kLogError, "Can convert ONLY halvec - ", PresetDataId::ToString(id));
        return false;
    }
    // Slot 1 is let through even in a single-mode player preset; any other slot needs a multi.
    if (slot != 1 && id.mode == 0)
    {
        BRENVIK_LOG_AT("preset", kLogError, "Cannot convert slot ", slot,
                       " as the current slot is a Single - ", PresetDataId::ToString(id));
        return false;
    }
    if (slot > children.size())
    {
        BRENVIK_LOG_AT("preset", kLogError, "Trying to extract slot ", slot,
                       " to single when preset only has ", children.size(), " children - ",
                       PresetDataId::ToString(id));
        return false;
    }
    // A record whose part lists are shorter than its children is damaged:
    // refused rather than read past its end.
    if (slot > childrenParts.size())
    {
        BRENVIK_LOG_AT("preset", kLogError, "Trying to extract slot ", slot, " when preset only has ",
                       childrenParts.size(), " part lists - ", PresetDataId::ToString(id));
        return false;
    }
    // With both parts filled, the extracted single takes the name and pack of its own child even
    // if keepNameAndPack is set. Instrument 50 never counts as a full multi. This must be worked
    // out before id is overwritten below.
    const bool fullMulti = id.mode == 1 && (id.instrumentId == 60 || id.instrumentId == 1) &&
                           id.instrumentPart1 != 0 && id.instrumentPart2 != 0;
    std::string keptName;
    std::string keptPack;
    if (!fullMulti && keepNameAndPack)
    {
        keptName = id.name;
        keptPack = id.pack;
    }
    // The child is copied out while children still holds the slots; two lines on, that list is
    // replaced by the slot's own parts.
    id = children[slot - 1];
    std::vector<PresetDataId> slotChildren = std::move(childrenParts[slot - 1]);
    children = std::move(slotChildren);
    childrenParts.resize(children.size());
    // An empty kept text means either that nothing was to be kept or that the player had none; in
    // both cases the child's own value stands.
    if (!keptName.empty())
        id.name = keptName;
    if (!keptPack.empty())
        id.pack = keptPack;

    const std::string prefix = SlotKey(slot);
    // Keeps the entries of this slot alone: those of the other slot and of the player itself are
    // dropped with the old map.
    Reprefix(paramValues, prefix, "");
    Reprefix(paramTexts, prefix, "");
    if (slot == 2)
        ShiftControls(paramTexts, "", -kSlot2ControlOffset, false);
    return true;
}

// Works on the two parameter maps only; the child ids and part fields stay where they are. Source
// and destination count from 0, while the keys count from 1, so source 0 and destination 1 turn
// the names of slot 1 into those of slot 2.
void PresetData::ConvertPresetChildXToChildY(int32_t source, int32_t destination)
{
    if (source == destination)
    {
        BRENVIK_LOG("preset", kLogInfo, "Do not convert when src and dest are identical");
        return;
    }
    // An empty key for slot 0 is taken to mean that the instrument has no child layout to rename
    // within.
    if (source < 0 || destination < 0 || GetPresetChildKeyAndName(0, id.instrumentId).first.empty())
    {
        BRENVIK_LOG_AT("preset", kLogError, "Cannot convert slot when no instrument specified - ",
                       PresetDataId::ToString(id));
        return;
    }
    const std::string from =
        GetPresetChildKeyAndName(static_cast<uint32_t>(source) + 1, id.instrumentId).first;
    const std::string to =
        GetPresetChildKeyAndName(static_cast<uint32_t>(destination) + 1, id.instrumentId).first;
    // Everything outside the source child is dropped, including what the destination held before.
    Reprefix(paramValues, from, to);
    Reprefix(paramTexts, from, to);
}

} // namespace Brenvik::JuceBrenvikLib
