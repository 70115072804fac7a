/*
 * Loads a slot's mappings after a preset, instrument or macro change. LoadCurrentSlot walks the
 * holders of each mapping family; LoadHolder turns a holder's stored value into a destination id,
 * migrating or re-resolving it as the flags ask, and queues a pending mapping. The queue is
 * applied only after the walk, because applying looks mappings up again by source and run index.
 * Both steps work on the state of mWorkingSlot, which has to be a valid slot first.
 * AnalysePresetMacros examines a preset's contents and yields reload decisions: whether mappings
 * and macros are kept or rebuilt.
 */
#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "basictools/stlutils/Version.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgrInternal.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using MappingDetail::kDefaultFamily;
using MappingDetail::kHardwareFamily;

// Ids of 3000000 and up (bit 31 aside) name no slot's parameter.
constexpr uint32_t kLoadIdLimit = 3 * kParamIdsPerSlot;
// Presets of the player before 5.2.0 gave each slot 60000 ids.
constexpr uint32_t kLoadOldSlotSpan = 60000;
constexpr uint32_t kLoadOldIdLimit = 3 * kLoadOldSlotSpan;
// Distance an old id moves for each slot it lies above slot 0: 1000000 - 60000 = 940000.
constexpr uint32_t kLoadOldToNewSlot = kParamIdsPerSlot - kLoadOldSlotSpan;
// Instrument 22 stored its macros at these indexes before 5.2.0.
constexpr int32_t kLoadMacro22Instrument = 22;
constexpr uint32_t kLoadMacro22First = 1180;
constexpr uint32_t kLoadMacro22Last = 1183;
// These instruments kept their macros as internal parameters before 5.8.5.
constexpr int32_t kLoadInternalMacroInstruments[] = {71, 77, 78, 82, 84, 86, 96, 101};
// Four consecutive in-slot indexes, compared after the internal flag has been masked off.
constexpr uint32_t kLoadInternalMacroFirst = 142;
constexpr uint32_t kLoadInternalMacroLast = 145;
constexpr const char* kLoadFirstMacroName = "__Macro1";
// The player whose child keys prefix a part's parameter names.
constexpr int32_t kLoadPlayerInstrument = 60;
constexpr int32_t kLoadReservedMidiController = 7;
constexpr int32_t kLoadReservedHardwareMappingChanged = 19;
constexpr int32_t kLoadMacroCount = 4;
constexpr int32_t kLoadMacroHolderCount = 32;
constexpr int32_t kLoadHardwareHolderCount = 20;
// Divisor that brings a depth of -1 to 1 into an amount of 0 to 1: (depth + 1) / 2, so a depth of
// 0 is an amount of 0.5.
constexpr int32_t kLoadAmountWidth = 2;

// The id lists of an entry run parallel to its holders but may be shorter. A position past the end
// reads as -1, the same as a holder without that parameter, so callers need one test for both.
int32_t LoadAt(const std::vector<int32_t>& list, size_t position)
{
    return position < list.size() ? list[position] : -1;
}

// Positions count from 0, and only the first eight take part: position 9 is odd but gives false.
bool IsOddHolder(size_t position)
{
    return position == 1 || position == 3 || position == 5 || position == 7;
}

bool HasInternalMacros(int32_t instrument)
{
    return std::find(std::begin(kLoadInternalMacroInstruments), std::end(kLoadInternalMacroInstruments),
                     instrument) != std::end(kLoadInternalMacroInstruments);
}

// A preset text holds a mapping when its first 4 bytes are an id other than
// -1; shorter texts hold none.
bool HoldsMapping(const std::map<std::string, std::string>& texts, const std::string& name)
{
    const auto found = texts.find(name);
    if (found == texts.end() || found->second.size() < sizeof(int32_t))
        return false;
    int32_t id = -1;
    std::memcpy(&id, found->second.data(), sizeof(id));
    return id != -1;
}

// The parameter of a slot's instrument by name; none, logged, when the
// instrument has no such parameter.
std::optional<int32_t> FindSlotDestination(int32_t slotInstrument, const std::string& name, int32_t destSlot)
{
    // A family that maps to any slot has no slot of its own to add, so its ids are built with slot
    // 0. An empty name also gives no destination, but without a log entry, since a page may leave
    // a position unnamed.
    const int32_t offset = destSlot == ParamMappingMgr::kAnySlot ? 0 : destSlot;
    const std::optional<uint32_t> index =
        ParameterDescriptors::FindParamIdByName(static_cast<uint32_t>(slotInstrument), name);
    if (!index)
    {
        if (!name.empty())
            BRENVIK_LOG("parameters", kLogError, "ParamMappingMgr: Can't find parameter '", name,
                        "' in slot ", destSlot);
        return std::nullopt;
    }
    return static_cast<int32_t>(MakeParamId(static_cast<uint32_t>(offset), *index));
}

// A hardware destination's parameter: the layout of the selected controller
// model names its own, else the destination's.
std::string HardwareDestinationName(IGuiParamManager& params, const MappingDestination& destination)
{
    std::string name = destination.name;
    const std::optional<uint32_t> model = params.GetReservedInternalParamId(kLoadReservedMidiController, 0);
    if (!model)
        return name;
    for (const DestLayout& layout : destination.layouts)
    {
        const ParamDescriptor& descriptor = params.GetParamDescriptorById(*model);
        const auto items = static_cast<int32_t>(MappingDetail::ItemCount(descriptor));
        // Zero also covers a descriptor without an item list, so the list below is only
        // dereferenced when it exists and has names.
        if (items == 0)
            continue;
        // The model is a normalised value over the item list: 0.5 with 4 items selects item 2. Its
        // name is compared with each layout's name, and if several layouts match, the last one
        // gives the parameter.
        const float value = params.GetConstParamInterface(*model).GetValue().GetFloat();
        if (descriptor.mItemList->mNames[static_cast<size_t>(MappingDetail::ItemIndex(value, items))] ==
            layout.name)
            name = layout.param;
    }
    return name;
}

// Nothing to map here: the source's selectors say so.
void ShowNothingMapped(const ParamMappingMgr::SlotMappingState& state, int32_t source)
{
    if (source == -1)
        return;
    const auto selectors = state.paramSelectors.find(source);
    if (selectors == state.paramSelectors.end())
        return;
    for (IParamSelectorView* selector : selectors->second)
    {
        if (selector != nullptr)
            selector->ShowText("-");
    }
}
} // namespace

int32_t ParamMappingMgr::GetSlotInstrument(int32_t slot) const
{
    // Callers may pass a slot taken from a definition, so a value outside the slot range gives 0,
    // no instrument. The controller's answer is preferred; the instrument id kept in the slot
    // state serves only when there is no controller.
    if (slot < 0 || slot >= static_cast<int32_t>(kSlotCount))
        return 0;
    const BaseController* controller = mPresetManager != nullptr ? mPresetManager->GetController() : nullptr;
    if (controller != nullptr)
        return controller->GetParameters().GetSlotInstrumentId(static_cast<uint32_t>(slot));
    return mSlotStates[static_cast<size_t>(slot)].instrumentId;
}

ParamMappingMgr::SlotLoadFlags ParamMappingMgr::ReadLegacyMigrations(uint32_t slot) const
{
    SlotLoadFlags flags;
    // Old ids are looked for only in slot 0, and only when the current preset has mode 1 and was
    // not converted to a multi. In other cases the default flags go back and no migration runs.
    if (slot != 0 || mPresetManager == nullptr)
        return flags;
    const JuceBrenvikLib::PresetDataId& id = mPresetManager->GetCurrentPreset().id;
    if (id.mode != 1 || id.transientFlags[JuceBrenvikLib::PresetDataId::kConvertedToMultiFlag] != 0)
        return flags;
    flags.part1 = id.instrumentPart1;
    flags.part2 = id.instrumentPart2;
    // A preset without a last version counts as older than both limits. One last saved with 5.4.0
    // gets no id migration, but still gets the internal macro migration if either part is in the
    // instrument list.
    const bool unknown = id.quenzVersionLast.empty();
    const Version version = unknown ? Version{} : ParseVersion(id.quenzVersionLast);
    flags.idMigration = unknown || version < Version{5, 2, 0};
    flags.macro22Migration =
        flags.idMigration && (flags.part1 == kLoadMacro22Instrument || flags.part2 == kLoadMacro22Instrument);
    flags.internalMacroMigration = (unknown || version < Version{5, 8, 5}) &&
                                   (HasInternalMacros(flags.part1) || HasInternalMacros(flags.part2));
    return flags;
}

void ParamMappingMgr::LoadCurrentSlot(ParamSource source, bool reloadMappings, bool reloadMacros,
                                      bool reloadOddMappings, uint32_t slot,
                                      std::optional<uint64_t> macroIndex)
{
    const CTiming timing("timing", kLogInfo,
                         "LoadCurrentSlot " + std::to_string(slot) + " Mappings (" +
                             (reloadMappings ? "1" : "0") + ") and macros (" + (reloadMacros ? "1" : "0") +
                             ")");
    // A single macro loads in its own slot; the working slot comes back
    // whichever way the load ends.
    const uint32_t savedWorking = mWorkingSlot;
    // Built before the publish scope and therefore destroyed after it, so mWorkingSlot still names
    // the loaded slot while that scope ends. This also holds for the early return and for
    // exceptions.
    struct RestoreWorkingSlot
    {
        ParamMappingMgr& manager;
        uint32_t saved;
        bool active;
        ~RestoreWorkingSlot()
        {
            if (active)
                manager.mWorkingSlot = saved;
        }
    } restore{*this, savedWorking, macroIndex.has_value()};
    if (macroIndex)
        mWorkingSlot = slot;
    // Tested after the override, so the check covers both a slot passed in for a single macro and
    // the working slot already set. Everything below indexes mSlotStates with it.
    if (mWorkingSlot >= kSlotCount)
    {
        BRENVIK_LOG_AT("parameters", kLogError, "no mapping state for slot ", mWorkingSlot);
        return;
    }
    // The audio side gets one snapshot, once everything below is written.
    const PublishScope publish(*this);
    const uint32_t ws = mWorkingSlot;
    SlotMappingState& state = mSlotStates[ws];

    // Blanks the selectors before any holder loads. LoadHolder may write a dash for a source with
    // nothing to map, and clearing later would wipe it.
    for (auto& [id, selectors] : state.paramSelectors)
    {
        for (IParamSelectorView* selector : selectors)
        {
            if (selector != nullptr)
                selector->ShowText("");
        }
    }

    SlotLoadFlags flags = ReadLegacyMigrations(slot);
    flags.reloadMappings = reloadMappings;
    flags.reloadMacros = reloadMacros;
    flags.reloadOddMappings = reloadOddMappings;
    flags.macroIndex = macroIndex;
    // The preset instrument is needed only where macro destinations are rebuilt, so a plain
    // mapping load does not look it up.
    if (reloadMacros || macroIndex)
        flags.macroInstrument = GetPresetInstrumentOfSlot(ws);

    std::vector<PendingMapping> pending;
    for (auto& [name, entry] : state.families)
    {
        const auto definition =
            std::find_if(mConfig.GetMappedParamDefs().begin(), mConfig.GetMappedParamDefs().end(),
                         [&name = name](const MappedParamDef& candidate) { return candidate.name == name; });
        if (definition == mConfig.GetMappedParamDefs().end())
        {
            BRENVIK_LOG_AT("parameters", kLogNotice, "Can't find mapping family ", name);
            continue;
        }
        // A definition's slot of -1 stands for the slot being loaded; other values are passed on
        // as they are. Negative ones have no instrument to ask for and use 0.
        const int32_t destSlot = definition->destSlot == -1 ? static_cast<int32_t>(ws) : definition->destSlot;
        const int32_t slotInstrument = destSlot >= 0 ? GetSlotInstrument(destSlot) : 0;
        const uint32_t page = GetCurrentMappingPage(definition->kind);
        // The page is the current instrument, slot or other selector of the definition's kind. A
        // family without that page is logged and skipped, and the remaining families still load.
        if (page >= definition->pages.size())
        {
            std::string suffix;
            if (definition->kind == MappingKind::Instrument)
                suffix = " in instrument " +
                         (page < kMappingInstrumentCount
                              ? JuceBrenvikLib::GetInstrumentName(static_cast<int32_t>(page), false)
                              : std::string());
            else if (definition->kind == MappingKind::Slot)
                suffix = " in slot " + std::to_string(page);
            BRENVIK_LOG_AT("parameters", kLogError, "No mapping for param ", name, suffix);
            continue;
        }
        const MappingPage& records = definition->pages[page];
        int32_t runIndex = 0;
        for (size_t i = 0; i < entry.holderParamIds.size(); ++i)
        {
            // Consecutive holders of one source number its mappings.
            const int32_t holderSource = LoadAt(entry.sourceIds, i);
            // GetMappingAt later finds a mapping by its source and this number. Sources 5, 5, 5, 9
            // give 0, 1, 2, 0. Holders without a source stay at 0, even when several follow each
            // other.
            runIndex = i > 0 && holderSource != -1 && holderSource == LoadAt(entry.sourceIds, i - 1)
                           ? runIndex + 1
                           : 0;
            try
            {
                LoadHolder(entry, name, i, runIndex, *definition, records, destSlot, slotInstrument, flags,
                           pending);
            }
            catch (const std::exception& error)
            {
                // A holder or destination the controller does not know: the
                // other holders still load.
                BRENVIK_LOG_AT("parameters", kLogError, "holder ", static_cast<uint64_t>(i), " of ", name,
                               " not loaded: ", error.what());
            }
        }
    }

    // Has to precede the pending mappings: applying one may read mBaseValues for a destination
    // that is itself a macro, and may compare against amounts and ranges adjusted here.
    if (source == ParamSource::kInstrumentChange)
        CaptureMacroBaseValues();
    ApplyPendingMappings(source, pending);

    for (const int32_t id : state.macroNameParamIds)
    {
        if (id != -1)
            OnMacroNameChanged(static_cast<uint32_t>(id));
    }

    // Hardware sources take over the value of the parameter they now control, so the control and
    // its target agree after the load. This runs once the destinations are settled; unmapped
    // sources are left alone.
    if (const auto hardware = state.families.find(kHardwareFamily); hardware != state.families.end())
    {
        for (const int32_t hardwareSource : hardware->second.sourceIds)
        {
            int32_t target = -1;
            if (hardwareSource == -1 || !GetMappedParamId(static_cast<uint32_t>(hardwareSource), target) ||
                target == -1)
                continue;
            try
            {
                // A copy: the write may replace the target's own value.
                const ParamValue value =
                    mParams.GetConstParamInterface(static_cast<uint32_t>(target)).GetValue();
                mParams.SetParamValueFromSource(ParamSource::kMappedTarget,
                                                static_cast<uint32_t>(hardwareSource), value);
            }
            catch (const std::out_of_range&)
            {
                BRENVIK_LOG_AT("common", kLogError, "Mapped Param Id not found ",
                               static_cast<uint32_t>(target));
            }
        }
    }
    RefreshSelectorIndicators();
}

// Handles one holder in a fixed order: read the stored id, reject ids out of range, migrate old
// ids, then keep or re-resolve the destination by family, listen to it and queue it. Each step
// works on dest as the previous one left it. Exceptions go to the caller, which logs them and
// moves on to the next holder.
void ParamMappingMgr::LoadHolder(MappingEntry& entry, const std::string& family, size_t i, int32_t runIndex,
                                 const MappedParamDef& definition, const MappingPage& page, int32_t destSlot,
                                 int32_t slotInstrument, const SlotLoadFlags& flags,
                                 std::vector<PendingMapping>& pending)
{
    const uint32_t ws = mWorkingSlot;
    SlotMappingState& state = mSlotStates[ws];
    const auto holder = static_cast<uint32_t>(entry.holderParamIds[i]);
    const int32_t source = LoadAt(entry.sourceIds, i);
    const auto storeDestination = [&](int32_t id)
    {
        if (i < entry.destinationIds.size())
            entry.destinationIds[i] = id;
    };
    // Empties the holder both in the entry and in its parameter, and marks the mappings as
    // changed. It does not touch dest, so a caller that goes on using dest sets it to -1 itself.
    const auto resetHolder = [&]
    {
        mMappingChanged.exchange(true);
        storeDestination(-1);
        mParams.SetParamValueFromSource(ParamSource::kController, holder, MappingDetail::HolderValue(-1));
    };

    // A holder stores an id relative to its destination slot, so the slot's offset is added here:
    // 1180 for slot 2 becomes 2001180. The sum is unsigned because internal ids have the top bit
    // set. The marker -1 is kept out, as an offset would turn it into an ordinary id. Families for
    // any slot already store full ids.
    int32_t dest = MappingDetail::ReadHolderValue(mParams.GetConstParamInterface(holder).GetValue());
    if (dest != -1 && destSlot != kAnySlot)
        dest = static_cast<int32_t>(static_cast<uint32_t>(dest) +
                                    static_cast<uint32_t>(destSlot) * kParamIdsPerSlot);
    storeDestination(dest);
    if (dest != -1 && (static_cast<uint32_t>(dest) & ~kInternalParamFlag) >= kLoadIdLimit)
    {
        BRENVIK_LOG("common", kLogError, "Incorrect mapped id ", static_cast<uint32_t>(dest), " on slot ", ws,
                    " mapping_family ", family, " idx ", static_cast<uint64_t>(i));
        resetHolder();
        dest = -1;
    }
    // Limited to destination slot 0, where the stored and the full id are the same and dest can be
    // written back without removing an offset. Old id 61182 lies in old slot 1 and becomes 61182 +
    // 940000 = 1001182. Slot 0 ids do not move.
    if (flags.idMigration && dest != -1 && destSlot == 0)
    {
        const uint32_t local = static_cast<uint32_t>(dest) & ~kInternalParamFlag;
        if (local < kLoadOldIdLimit)
        {
            dest = static_cast<int32_t>(static_cast<uint32_t>(dest) +
                                        (local / kLoadOldSlotSpan) * kLoadOldToNewSlot);
            mMappingChanged.exchange(true);
            storeDestination(dest);
            mParams.SetParamValueFromSource(ParamSource::kController, holder,
                                            MappingDetail::HolderValue(dest));
        }
    }
    // Has to follow the id migration, since the slot and index are split with the new span. For
    // 1001182 that gives slot 1 and index 1182. Slots other than 1 and 2 get part 0, which matches
    // neither migration.
    if (ws == 0 && dest != -1 && (flags.macro22Migration || flags.internalMacroMigration))
    {
        const uint32_t plain = static_cast<uint32_t>(dest) & ~kInternalParamFlag;
        const uint32_t s = plain / kParamIdsPerSlot;
        const uint32_t index = plain - s * kParamIdsPerSlot;
        const int32_t part = s == 1 ? flags.part1 : s == 2 ? flags.part2 : 0;
        const auto migrate = [&](int32_t instrument, uint32_t first)
        {
            const std::optional<uint32_t> macro = ParameterDescriptors::FindParamIdByName(
                static_cast<uint32_t>(instrument), kLoadFirstMacroName);
            if (!macro)
                return;
            // Keeps the macro's place in its group: with first at 1180, index 1182 becomes the id
            // of the first macro plus 2. This relies on the four macros having consecutive ids in
            // the instrument's tables. Without a first macro, dest keeps its old id.
            dest = static_cast<int32_t>(s * kParamIdsPerSlot + *macro + (index - first));
            SetMapping(holder, destSlot, dest, entry, i);
        };
        const bool internal = (static_cast<uint32_t>(dest) & kInternalParamFlag) != 0;
        if (flags.macro22Migration && !internal && part == kLoadMacro22Instrument &&
            index >= kLoadMacro22First && index <= kLoadMacro22Last)
            migrate(part, kLoadMacro22First);
        else if (flags.internalMacroMigration && internal && HasInternalMacros(part) &&
                 index >= kLoadInternalMacroFirst && index <= kLoadInternalMacroLast)
            migrate(part, kLoadInternalMacroFirst);
    }

    const bool resolve = flags.reloadMappings || (flags.reloadOddMappings && IsOddHolder(i));
    const bool builtIn = family == kHardwareFamily || family == kDefaultFamily;

    if (!flags.macroIndex && family == kHardwareFamily)
    {
        // Without a rebuild the stored destination is set again through SetMapping, even when it
        // is -1.
        if (!resolve)
        {
            SetMapping(holder, destSlot, dest, entry, i);
        }
        else
        {
            const std::string name =
                i < page.size() ? HardwareDestinationName(mParams, page[i]) : std::string();
            if (const std::optional<int32_t> found = FindSlotDestination(slotInstrument, name, destSlot))
            {
                dest = *found;
                SetMapping(holder, destSlot, dest, entry, i);
            }
        }
    }
    else if (!flags.macroIndex && family == kDefaultFamily)
    {
        if (!resolve)
        {
            if (dest != -1)
            {
                // The preset maps to a parameter the current page does not offer. Its name is
                // remembered with the entry; the set keeps a name shared by several holders once.
                const std::string& name = mParams.GetParamDescriptorById(static_cast<uint32_t>(dest)).mName;
                if (std::none_of(page.begin(), page.end(),
                                 [&](const MappingDestination& record) { return record.name == name; }))
                    entry.extraDestinationNames.insert(name);
            }
        }
        else if (definition.defaultMapping && i < page.size())
        {
            // Cleared before the lookup, so that a name the instrument does not have ends in the
            // empty case below instead of listening to the former destination.
            dest = -1;
            ResolvedDestination resolved;
            ResolveDestination(resolved, page[i], state.instrumentId, static_cast<int32_t>(ws));
            if (resolved.name.empty())
            {
                resetHolder();
            }
            else if (const std::optional<int32_t> found =
                         FindSlotDestination(slotInstrument, resolved.name, destSlot))
            {
                dest = *found;
                SetMapping(holder, destSlot, dest, entry, i);
            }
        }
        else
        {
            // No default exists for this position. The holder leaves without a pending mapping, so
            // its source takes no part in the later value, label and name updates through this
            // holder.
            ShowNothingMapped(state, source);
            return;
        }
    }
    else if (!builtIn && (flags.reloadMacros ||
                          (flags.macroIndex && *flags.macroIndex == static_cast<uint64_t>(definition.index))))
    {
        // The built-in families are never rebuilt from macro definitions:
        // that would overwrite their mappings with a macro's.
        LoadMacroDestination(entry, i, definition, destSlot, flags.macroInstrument, dest, pending);
    }

    if (dest == -1)
    {
        // An empty holder is still queued: applying it resets leftover mapping parameters and
        // refreshes the labels of its source.
        pending.push_back({source, -1, -1, runIndex});
        return;
    }
    // Several holders may share a destination, and the set makes sure the listener is registered
    // once for this slot state. If registration fails, the id is taken out again, which lets a
    // later load retry, and the holder is emptied and not queued.
    if (state.listenedParamIds.insert(dest).second)
    {
        try
        {
            mParams.RegisterParamListener(static_cast<uint32_t>(dest), this);
        }
        catch (const std::out_of_range&)
        {
            BRENVIK_LOG("common", kLogError, "Mapped Param Id not found ", static_cast<uint32_t>(dest));
            state.listenedParamIds.erase(dest);
            SetMapping(holder, destSlot, -1, entry, i);
            return;
        }
    }
    pending.push_back({source, dest, -1, runIndex});
}

// Goes through the macros of all slots, not just the working one. Where a mapping has a base
// value, its minimum becomes the destination's base value. Amounts still at a default are
// recomputed from the range, while an amount such as 0.8 is kept.
void ParamMappingMgr::CaptureMacroBaseValues()
{
    for (uint32_t s = 0; s < kSlotCount; ++s)
    {
        SlotMappingState& record = mSlotStates[s];
        for (size_t k = 0; k < record.macroParamIds.size(); ++k)
        {
            const MappingEntry* entry = FindMacroEntry(record, k);
            if (entry == nullptr)
                continue;
            for (size_t j = 0; j < entry->holderParamIds.size(); ++j)
            {
                int32_t d = MappingDetail::ReadHolderValue(
                    mParams.GetConstParamInterface(static_cast<uint32_t>(entry->holderParamIds[j]))
                        .GetValue());
                if (d == -1)
                    continue;
                // Slot 0 holders already store full ids; those of the other slots are relative and
                // need their slot's offset to match the keys of mBaseValues.
                if (record.slot >= 1)
                    d += record.slot * static_cast<int32_t>(kParamIdsPerSlot);
                const int32_t minId = LoadAt(entry->minValueParamIds, j);
                const int32_t maxId = LoadAt(entry->maxValueParamIds, j);
                if (LoadAt(entry->baseValueParamIds, j) != -1 && minId != -1)
                    SetBaseValue(static_cast<uint32_t>(d), mBaseValues, Value(minId));
                const int32_t amount = LoadAt(entry->amountParamIds, j);
                if (amount == -1 || minId == -1 || maxId == -1)
                    continue;
                const float current = Value(amount);
                // A default amount is widened to the mapping's range.
                if (current == 0.5f || current == 1.0f)
                    WriteMappingParam(amount, (Value(maxId) + 1.0f - Value(minId)) / kLoadAmountWidth);
            }
        }
    }
}

void ParamMappingMgr::ApplyPendingMappings(ParamSource source, const std::vector<PendingMapping>& pending)
{
    // Shared by the whole queue: a destination reached from several holders has its value applied
    // once, by the first of them. Source names are collected and updated after the loop, once
    // each, when all the mappings are in place.
    std::set<uint32_t> handled;
    std::set<uint32_t> sources;
    for (const PendingMapping& p : pending)
    {
        if (p.sourceId == -1)
            continue;
        try
        {
            // A source whose destination could not be read keeps its name.
            if (ApplyPendingMapping(source, p, handled))
                sources.insert(static_cast<uint32_t>(p.sourceId));
        }
        catch (const std::exception& error)
        {
            // A mapping parameter the controller does not know: the other
            // mappings still apply.
            BRENVIK_LOG_AT("parameters", kLogError, "mapping of ", p.sourceId,
                           " not applied: ", error.what());
        }
    }
    for (const uint32_t id : sources)
        UpdateMappedParamName(id);
}

// Applies one queued mapping: resets the parameters of an empty holder, sends the destination's
// value through the mapping, then refreshes the labels. Returns false only when the destination's
// value cannot be read; the holder is then emptied if it was found, and the labels are left as
// they are.
bool ParamMappingMgr::ApplyPendingMapping(ParamSource source, const PendingMapping& p,
                                          std::set<uint32_t>& handled)
{
    const auto sourceId = static_cast<uint32_t>(p.sourceId);
    int32_t holder = -1;
    TargetMapping mapping;
    MappingPositionRef ref;
    const bool found = GetMappingAt(sourceId, static_cast<uint64_t>(p.runIndex), holder, mapping, ref);
    if (found && mapping.amountParamId != -1 &&
        MappingDetail::ReadHolderValue(
            mParams.GetConstParamInterface(static_cast<uint32_t>(holder)).GetValue()) == -1)
        ResetMappingParams(mapping);
    if (p.destinationId != -1 && handled.insert(static_cast<uint32_t>(p.destinationId)).second)
    {
        const auto destination = static_cast<uint32_t>(p.destinationId);
        float current = 0.0f;
        try
        {
            current = Value(p.destinationId);
        }
        catch (const std::out_of_range&)
        {
            BRENVIK_LOG("common", kLogError, "Mapped Param Id not found ", destination);
            if (found)
                mParams.SetParamValueFromSource(ParamSource::kController, static_cast<uint32_t>(holder),
                                                MappingDetail::HolderValue(-1));
            return false;
        }
        if (mapping.minValueParamId != -1 && mapping.maxValueParamId != -1)
        {
            const float lo = Value(mapping.minValueParamId);
            const float hi = Value(mapping.maxValueParamId);
            // Both ends within 0 to 1 make a usable range, and the current value becomes the base.
            // If either end lies outside, for example a minimum of -0.1, the minimum itself is
            // propagated instead.
            if (lo >= 0.0f && lo <= 1.0f && hi >= 0.0f && hi <= 1.0f)
                SetMappedParamBaseValue(source, destination, ParamValue(current));
            else
                PropagateMappedValue(source, destination, ParamValue(lo));
        }
        else if (mParams.GetParamDescriptorById(destination).mMappingCount < 2)
        {
            SetMappedParamBaseValue(source, destination, ParamValue(current));
        }
        else
        {
            // The destination is a macro: its sources follow its base.
            if (mapping.sourceId != -1)
            {
                // Takes the base value recorded for this macro, with the current value as the one
                // to add if there is none. The same base goes to the mapping's source and to the
                // parameters mapped to that source, before the macro's own change is handled.
                const ParamValue base(GetOrAddBaseValue(destination, mBaseValues, current));
                mParams.SetParamValueFromSource(ParamSource::kMapping,
                                                static_cast<uint32_t>(mapping.sourceId), base);
                for (const uint32_t linked : GetParamsMappedTo(sourceId))
                    mParams.SetParamValueFromSource(ParamSource::kMapping, linked, base);
            }
            OnMacroValueChanged(source, destination, ParamValue(current));
        }
    }
    RefreshMappedParamLabels(p.sourceId, p.destinationId, p.runIndex);
    return true;
}

void ParamMappingMgr::RefreshSelectorIndicators()
{
    SlotMappingState& state = mSlotStates[mWorkingSlot];
    BaseController* controller = mPresetManager != nullptr ? mPresetManager->GetController() : nullptr;
    for (const MappedTarget& target : CollectMappedTargets())
    {
        const auto selectors = state.paramSelectors.find(target.sourceId);
        if (selectors == state.paramSelectors.end())
            continue;
        for (IParamSelectorView* selector : selectors->second)
        {
            if (selector == nullptr)
                continue;
            // Steps and polarity are cleared for each mapped source before the conditions below,
            // so marks from a former destination do not survive when the new one sets none.
            selector->SendNbDiscretizationSteps(0);
            selector->SendBipolar(0);
        }
        // The instrument id indexes the default parameter table further down, so ids outside that
        // table stop here, as do targets without a second target.
        if (controller == nullptr || target.secondTargetId == -1 || state.instrumentId < 0 ||
            state.instrumentId >= static_cast<int32_t>(kMappingInstrumentCount))
            continue;
        // Only sources that the current MIDI configuration assigns get marks and clicks; for the
        // others the cleared state stands.
        if (controller->GetMidiLearn()
                .GetMidiConfigManager()
                .GetCurrentMidiConfig(false)
                .GetParamAssignments(target.sourceId, false)
                .empty())
            continue;
        const ParamDescriptor& second =
            mParams.GetParamDescriptorById(static_cast<uint32_t>(target.secondTargetId));
        const std::vector<std::string>& bipolar =
            mConfig.GetInstrumentDefaultParams()[static_cast<size_t>(state.instrumentId)].bipolarParams;
        const bool isBipolar = std::find(bipolar.begin(), bipolar.end(), second.mName) != bipolar.end();
        const bool twoSteps = second.mIsDiscrete && MappingDetail::ItemCount(second) == 2;
        for (IParamSelectorView* selector : selectors->second)
        {
            if (selector == nullptr)
                continue;
            if (isBipolar)
                selector->SendBipolar(1);
            if (twoSteps)
                selector->SendNbDiscretizationSteps(2);
            if (selector->IsClickable())
                selector->EnableClicks();
        }
    }
}

// Decides for one slot what a loaded preset brings along and what has to be rebuilt from the
// definitions. The later rules override the earlier ones, so their order matters: contents first,
// then the preset's origin, then its mode and the slot that was loaded.
void ParamMappingMgr::AnalysePresetMacros(const JuceBrenvikLib::PresetData& preset, uint32_t loadedSlot,
                                          uint32_t slot, PresetMacroAnalysis& out)
{
    const std::string prefix =
        slot == 0 ? std::string()
                  : JuceBrenvikLib::GetPresetChildKeyAndName(slot, kLoadPlayerInstrument).first;
    // One value above zero or one filled holder is enough. Each search below stops as soon as this
    // is set, and is skipped if an earlier search has set it.
    bool macroContent = false;
    for (int32_t k = 1; k <= kLoadMacroCount && !macroContent; ++k)
    {
        const auto value = preset.paramValues.find(prefix + "__Macro" + std::to_string(k));
        macroContent = value != preset.paramValues.end() && value->second > 0.0f;
        for (int32_t j = 1; j <= kLoadMacroHolderCount && !macroContent; ++j)
            macroContent = HoldsMapping(preset.paramTexts,
                                        prefix + "Macro" + std::to_string(k) + "_Mapped" + std::to_string(j));
    }
    // The slot's own macros and holders, whatever their names: a product
    // names them as its parameter files do.
    const SlotMappingState& state = mSlotStates[slot];
    const auto nameOf = [&](int32_t id)
    { return prefix + mParams.GetParamDescriptorById(static_cast<uint32_t>(id)).mName; };
    for (auto macro = state.macroParamIds.begin(); macro != state.macroParamIds.end() && !macroContent;
         ++macro)
    {
        const auto value = preset.paramValues.find(nameOf(*macro));
        macroContent = value != preset.paramValues.end() && value->second > 0.0f;
    }
    for (auto family = state.families.begin(); family != state.families.end() && !macroContent; ++family)
    {
        // The built-in families hold default and hardware mappings, which do not count as macro
        // content. Hardware holders are examined separately below.
        if (family->first == kDefaultFamily || family->first == kHardwareFamily)
            continue;
        for (auto holder = family->second.holderParamIds.begin();
             holder != family->second.holderParamIds.end() && !macroContent; ++holder)
            macroContent = HoldsMapping(preset.paramTexts, nameOf(*holder));
    }
    // Only ever raised here, so a result object passed through several slots tells whether any of
    // them had macro content.
    if (macroContent)
        out.anyMacroContent = true;
    out.reloadMacros = !macroContent;

    bool hardwareChanged = false;
    if (const std::optional<uint32_t> changed = mParams.GetReservedInternalParamId(
            kLoadReservedHardwareMappingChanged, static_cast<int32_t>(slot)))
    {
        const ParamValue& value = mParams.GetConstParamInterface(*changed).GetValue();
        hardwareChanged = value.IsFloat() && value.GetFloat() > 0.0f;
    }
    bool hardwareMappings = false;
    // Hardware holders are looked for in slots 1 and 2 only; for other slots the result stays
    // false.
    for (int32_t i = 0; i < kLoadHardwareHolderCount && (slot == 1 || slot == 2) && !hardwareMappings; ++i)
        hardwareMappings = HoldsMapping(preset.paramTexts, prefix + kHardwareFamily + std::to_string(i));

    // First answer, from the contents alone: rebuild only if the preset holds no hardware mapping
    // and the slot's changed mark is not set.
    out.reloadMappings = !hardwareMappings && !hardwareChanged;
    out.reloadOddMappings = false;

    const JuceBrenvikLib::PresetDataId& id = preset.id;
    // An identity that names no preset has no origin.
    const bool noOrigin = id.name.empty();
    const bool factory = !noOrigin && id.isFactory;
    const bool factoryCopy = !noOrigin && id.originalFactory;
    const int32_t number = noOrigin ? 0 : id.playlistPreset;
    const std::string& firstVersion = noOrigin ? std::string() : id.quenzVersionFirst;
    const bool converted = id.transientFlags[JuceBrenvikLib::PresetDataId::kConvertedToMultiFlag] != 0 ||
                           id.transientFlags[JuceBrenvikLib::PresetDataId::kBothPartsFilledFlag] != 0;

    // Stored hardware mappings do not prevent a rebuild here: unless the preset is a copy of a
    // factory one, they are kept only when the changed mark is set and the preset has a name.
    if (!factoryCopy && (!hardwareChanged || noOrigin))
        out.reloadMappings = true;
    if (!factory && !factoryCopy)
        out.reloadOddMappings = true;
    if (id.mode == 0)
    {
        // Leaves the macros as they are for a preset that has hardware mappings but neither macro
        // content nor a first version. A factory preset with playlist number 0 that is not a copy
        // is excepted and still has its macros rebuilt.
        if (!macroContent && hardwareMappings && !(factory && !factoryCopy && number == 0) &&
            firstVersion.empty())
            out.reloadMacros = false;
    }
    else if (loadedSlot != 0 && !(slot == 0 && converted) && slot != loadedSlot)
    {
        // Only one slot was loaded and this is another one, so its mappings and macros stay. Slot
        // 0 is excepted when the preset was converted to a multi or has both parts filled.
        out.reloadMappings = false;
        out.reloadMacros = false;
    }
}

} // namespace Brenvik::WrapperLib
