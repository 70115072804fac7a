/*
 * Reads and writes the mapping state of the slots: which macro is being edited, whether its
 * holders have destinations, and what a holder stores for a new one. Macro entries are found by a
 * family name made from the macro's index, and the readers of the edited macro and of the holders
 * build on that lookup. SetMapping goes the other way and updates both the entry and the holder
 * parameter. Slot selection from the hardware, the mapping page and the formulas of the mapping
 * file are handled here too.
 */
#include <charconv>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include <juce_core/juce_core.h>

#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgrInternal.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Macro names are cut as the preset format stores them.
constexpr size_t kMacroEntryNameLength = 15;
// Three slots spread over 0 to 1: slot 1 is 0.5 and slot 2 is 1.0.
constexpr float kSlotTabStep = 0.5f;

// The index counts from 0, the name from 1. "Macro1_Mapped" has 13 characters; only from
// "Macro1000_Mapped" with 16 on is the last letter cut. Lookup and insertion both use this
// function, so they agree on the key.
std::string MacroEntryName(uint64_t macroIndex)
{
    std::string name = "Macro" + std::to_string(macroIndex + 1) + "_Mapped";
    if (name.size() > kMacroEntryNameLength)
        name.resize(kMacroEntryNameLength);
    return name;
}

} // namespace

// Asks the browser's host to change the slot first and moves the tab parameter only once the host
// has agreed, so a declined change leaves the tab where it was.
bool ParamMappingMgr::SelectSlotFromHardware(uint32_t fromSlot, uint32_t toSlot)
{
    const std::optional<uint32_t> tab = mParams.GetInternalParamId(kInternalMapControllerTab, 0);
    if (!tab)
        return false;
    // Kept outside the block because the flag covers the host call alone: it is false again before
    // the tab parameter is set below.
    JuceBrenvikLib::PresetBrowserController* browser = nullptr;
    {
        // Cleared on every way out.
        const juce::ScopedValueSetter<bool> selecting(mSelectingSlotFromHardware, true, false);
        if (mPresetManager == nullptr)
            return false;
        browser = mPresetManager->GetBrowserController();
        // Called from parameter listeners: a browser not built yet declines.
        if (browser == nullptr)
        {
            BRENVIK_LOG_AT("gui", kLogError, "The preset Browser Controller hasn't been created yet");
            return false;
        }
        if (!browser->Host().SelectProcessorSlot(fromSlot, toSlot))
            return false;
    }
    BRENVIK_LOG("gui", kLogInfo, "Process hw event to select slot - idx = ", toSlot);
    return mParams.SetParamValueFromSource(ParamSource::kController, *tab,
                                           ParamValue(static_cast<float>(toSlot) * kSlotTabStep));
}

// Returns null for a macro without an entry and adds nothing. The pointer leads into the state's
// own map, so it lasts only as long as that entry.
ParamMappingMgr::MappingEntry* ParamMappingMgr::FindMacroEntry(SlotMappingState& state, uint64_t macroIndex)
{
    const auto found = state.families.find(MacroEntryName(macroIndex));
    return found != state.families.end() ? &found->second : nullptr;
}

const ParamMappingMgr::MappingEntry* ParamMappingMgr::FindMacroEntry(const SlotMappingState& state,
                                                                     uint64_t macroIndex)
{
    // The cast only reuses the lookup above, which doesn't change the state; the result is const
    // again for the caller.
    return FindMacroEntry(const_cast<SlotMappingState&>(state), macroIndex);
}

ParamMappingMgr::MappingEntry& ParamMappingMgr::FindOrAddMacroEntry(SlotMappingState& state,
                                                                    uint64_t macroIndex)
{
    // The subscript adds an empty entry when the name is not there yet.
    return state.families[MacroEntryName(macroIndex)];
}

// Gives -1 without the parameter and 0 for an empty list. Otherwise the normalised value is turned
// into an item: 1.0 in a list of four is index 3.
int32_t ParamMappingMgr::EditedMacroIndex()
{
    const ParamInterface* edited = mParams.GetConstInternalParamInterface(kInternalMacroEdited, 0);
    if (edited == nullptr)
        return -1;
    const auto count = static_cast<int32_t>(edited->GetItemCount());
    if (count == 0)
        return 0;
    return MappingDetail::ItemIndex(edited->GetValue().GetFloat(), count);
}

// The slot is not checked here, so callers must pass one below kSlotCount. On false, out keeps
// what it had.
bool ParamMappingMgr::CopyMacroEntry(uint32_t slot, MappingEntry& out)
{
    const int32_t index = EditedMacroIndex();
    if (index < 0)
        return false;
    const MappingEntry* entry = FindMacroEntry(mSlotStates[slot], static_cast<uint64_t>(index));
    if (entry == nullptr)
        return false;
    out = *entry;
    return true;
}

bool ParamMappingMgr::GetEditedMacroEntry(MappingEntry& out)
{
    return mCurrentSlot < kSlotCount && CopyMacroEntry(mCurrentSlot, out);
}

bool ParamMappingMgr::GetEditedMacroEntryOfSlot0(MappingEntry& out)
{
    return CopyMacroEntry(0, out);
}

// Stops at the first holder that passes the test. It reads the holder parameters themselves, not
// the destinationIds kept in the entry.
template <typename Test> bool ParamMappingMgr::AnyMacroHolder(Test&& test)
{
    if (mCurrentSlot >= kSlotCount)
        return false;
    const ParamInterface* edited = mParams.GetConstInternalParamInterface(kInternalMacroEdited, 0);
    const uint64_t count = edited != nullptr ? edited->GetItemCount() : 0;
    const SlotMappingState& state = mSlotStates[mCurrentSlot];
    // Both limits count: the list may offer more macros than the slot has, and those past
    // macroParamIds are skipped even if they have an entry.
    for (uint64_t i = 0; i < count && i < state.macroParamIds.size(); ++i)
    {
        const MappingEntry* entry = FindMacroEntry(state, i);
        if (entry == nullptr)
            continue;
        for (const int32_t holder : entry->holderParamIds)
        {
            if (test(MappingDetail::ReadHolderValue(
                    mParams.GetConstParamInterface(static_cast<uint32_t>(holder)).GetValue())))
                return true;
        }
    }
    return false;
}

bool ParamMappingMgr::AnyMacroAssigned()
{
    return AnyMacroHolder([](int32_t destination) { return destination != -1; });
}

// Values below -1 are special assignments. They count as assigned too, so -5 makes both queries
// true, while 3 makes only AnyMacroAssigned true.
bool ParamMappingMgr::AnyMacroSpecialAssignment()
{
    return AnyMacroHolder([](int32_t destination) { return destination < -1; });
}

// The entry keeps the full destination id, while the holder stores it relative to its slot when
// the offset names a particular one. For offset 1, the destination 1000456 stays so in the entry
// and becomes 456 in the holder.
void ParamMappingMgr::SetMapping(uint32_t holderId, int32_t slotOffset, int32_t destinationId,
                                 MappingEntry& entry, uint64_t position)
{
    // The audio side drops its caches even for a refused mapping.
    mMappingChanged.exchange(true);
    const PublishScope publish(*this);
    int32_t stored = destinationId;
    // Clearing with -1, any slot and offset 0 need no conversion and store the id as given.
    if (destinationId != -1 && slotOffset != kAnySlot && slotOffset != 0)
    {
        uint32_t destinationSlot = 0;
        const auto id = static_cast<uint32_t>(destinationId);
        const bool known = ParameterDescriptors::GetSlotIdFromParamId(kSlotCount, id, destinationSlot);
        // The flag bit is masked out before the comparison, as it would make each internal id look
        // larger than a slot's range. Ids below kParamIdsPerSlot pass for any offset: 1234 with
        // offset 1 is accepted and stored as 1234.
        if (!known || ((id & ~kInternalParamFlag) >= kParamIdsPerSlot &&
                       static_cast<int32_t>(destinationSlot) != slotOffset))
        {
            BRENVIK_LOG("parameters", kLogError, "Can't set mapping: paramid ", destinationId,
                        " doesn't belong to slot ", slotOffset);
            // Leaves before either write, so a refused mapping changes neither the entry nor the
            // holder.
            return;
        }
        stored = destinationId - static_cast<int32_t>(destinationSlot * kParamIdsPerSlot);
    }
    // A position past the list still writes the holder and only skips the entry.
    if (position < entry.destinationIds.size())
        entry.destinationIds[position] = destinationId;
    mParams.SetParamValueFromSource(ParamSource::kController, holderId, MappingDetail::HolderValue(stored));
}

// Destinations share page 0, while the other two kinds depend on the working slot. An unknown kind
// is logged and throws.
uint32_t ParamMappingMgr::GetCurrentMappingPage(int32_t kind) const
{
    switch (kind)
    {
    case MappingKind::Dest:
        return 0;
    case MappingKind::Instrument:
        return mWorkingSlot < kSlotCount ? static_cast<uint32_t>(mSlotStates[mWorkingSlot].instrumentId) : 0;
    case MappingKind::Slot:
        return mWorkingSlot;
    default:
        BRENVIK_LOG_AT("parameters", kLogError, "unknown param mapping type", kind);
        throw std::out_of_range("unknown param mapping type" + std::to_string(kind));
    }
}

// An empty text gives the fallback, and one that can't be evaluated is logged and gives -1, not
// the fallback.
float ParamMappingMgr::EvaluateFormula(const std::string& text, const VariableMap& variables, float fallback)
{
    if (text.empty())
        return fallback;
    try
    {
        if (!variables.empty())
            return static_cast<float>(ArithmeticExpression::Evaluate(text, variables));
        // Whatever the locale: the mapping files write points.
        const char* begin = text.data();
        // Leading spaces are skipped by hand because std::from_chars doesn't accept them.
        const char* end = text.data() + text.size();
        while (begin != end && *begin == ' ')
            ++begin;
        float number = 0.0f;
        const auto [stop, error] = std::from_chars(begin, end, number);
        if (error == std::errc() && stop != begin)
            return number;
    }
    catch (const std::exception&)
    {
    }
    BRENVIK_LOG("parameters", kLogError, "Invalid formula ", text);
    return -1.0f;
}

} // namespace Brenvik::WrapperLib
