/*
 * Turns one destination of a macro definition into a live mapping: a holder parameter that points
 * at the destination, a curve and a value range. LoadMacroDestination looks the macro up by index
 * and resolves the destination's name, then clears the holder, maps it, or logs an unknown name.
 * If a destination remains, its curve and range come from formula texts in which _CUR_ is its
 * present value, and the mapping is fitted last, once those are written. A value of -1 stands for
 * no parameter, macro or destination. GetPresetInstrumentOfSlot keeps the preset's instrument
 * inside the mapping table.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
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

// A formula of a macro definition for a 0 to 1 parameter: an invalid or
// non-finite result keeps the fallback, never -1.
float MacroFormula(const std::string& text, const VariableMap& variables, float fallback)
{
    const float value = ParamMappingMgr::EvaluateFormula(text, variables, fallback);
    // A non-empty text that comes out at exactly -1 counts as invalid, so even the formula "-1"
    // gives the fallback. Empty text is exempt from that test.
    if (!std::isfinite(value) || (value == -1.0f && !text.empty()))
        return fallback;
    return value;
}

int32_t MacroAt(const std::vector<int32_t>& list, size_t position)
{
    // A position past the end reads as -1, so callers need a single test for a missing entry and a
    // blank one.
    return position < list.size() ? list[position] : -1;
}

// An unresolved destination empties its holder; the first one's macro goes
// back to 0.
void ClearMacroDestination(IGuiParamManager& params, ParamMappingMgr::MappingEntry& entry, size_t i,
                           const ParamMappingMgr::SlotMappingState& state, int32_t k, uint32_t ws)
{
    // destinationIds may be shorter than holderParamIds, so the position is checked here, while
    // at() below throws if there is no such holder.
    if (i < entry.destinationIds.size())
        entry.destinationIds[i] = -1;
    params.SetParamValueFromSource(ParamSource::kController,
                                   static_cast<uint32_t>(entry.holderParamIds.at(i)),
                                   MappingDetail::HolderValue(-1));
    // The macro's value is shared by its destinations, so clearing a later one must leave it
    // alone.
    if (i != 0)
        return;
    // A negative k is caught before the cast, which would turn it into a huge position.
    const int32_t macro = k >= 0 ? MacroAt(state.macroParamIds, static_cast<size_t>(k)) : -1;
    if (macro != -1)
        params.SetParamValueFromSource(ParamSource::kMapping, static_cast<uint32_t>(macro), ParamValue(0.0f));
    else
        BRENVIK_LOG_AT("macro", kLogError, "no macro ", k, " in slot ", ws);
}

// The macro's shown name: the display parameter's text when the definition
// names one the instrument has, else the definition's own name.
std::string MacroNameText(IGuiParamManager& params, uint32_t ws, int32_t instrument,
                          const std::string& macroName, const std::string& displayName)
{
    if (displayName.empty())
        return macroName;
    const std::optional<uint32_t> display =
        ParameterDescriptors::FindParamIdByName(static_cast<uint32_t>(instrument), displayName);
    if (!display)
        return macroName;
    // The id found in the descriptors counts within a slot, so MakeParamId places it in ws before
    // the value is read.
    return MappingDetail::ReadTextValue(params.GetConstParamInterface(MakeParamId(ws, *display)).GetValue());
}

// The range always holds the destination's value, inverted or not.
std::pair<float, float> RangeHolding(float lo, float hi, float current)
{
    // With 0.2 to 0.6 and a value of 0.9 the upper end moves, giving 0.2 to 0.9.
    if (lo < hi)
        return {std::min(lo, current), std::max(hi, current)};
    // Here lo is the upper end: 0.6 to 0.2 with 0.9 gives 0.9 to 0.2. Equal ends come this way
    // too, so 0.5 to 0.5 with 0.7 gives 0.7 to 0.5.
    return {std::max(lo, current), std::min(hi, current)};
}
} // namespace

int32_t ParamMappingMgr::GetPresetInstrumentOfSlot(uint32_t slot) const
{
    if (mPresetManager == nullptr)
        return 0;
    const JuceBrenvikLib::PresetData& preset = mPresetManager->GetCurrentPreset();
    int32_t instrument = 0;
    // Slot 0 is the preset itself and slot n is child n - 1, so slot 3 needs at least three
    // children. A slot beyond them keeps instrument 0.
    if (slot == 0)
        instrument = preset.id.instrumentId;
    else if (slot - 1 < preset.children.size())
        instrument = preset.children[slot - 1].instrumentId;
    else
        BRENVIK_LOG("preset", kLogInfo, "Cannot get instrument on slot ", slot, " - only ",
                    static_cast<uint64_t>(preset.children.size()), " slots availables");
    // Preset data: an identifier past the instrument table has no macros.
    if (instrument < 0 || instrument >= static_cast<int32_t>(kMappingInstrumentCount))
    {
        BRENVIK_LOG_AT("preset", kLogError, "instrument ", instrument, " of slot ", slot,
                       " is not in the instrument table");
        instrument = 0;
    }
    return instrument;
}

// Loads holder i of the entry from the macro that definition.index selects. dest is read as well
// as written: it becomes -1 when the definition has no such destination, the full parameter id
// when the name is found, and stays as passed in when the name is unknown. macroInstrument must be
// a valid table index, since at() throws otherwise.
void ParamMappingMgr::LoadMacroDestination(MappingEntry& entry, size_t i, const MappedParamDef& definition,
                                           int32_t destSlot, int32_t macroInstrument, int32_t& dest,
                                           std::vector<PendingMapping>& pending)
{
    const uint32_t ws = mWorkingSlot;
    SlotMappingState& state = mSlotStates[ws];
    const auto holder = static_cast<uint32_t>(entry.holderParamIds.at(i));
    const std::vector<MacroDef>& macros =
        mConfig.GetInstrumentMacroDefs().at(static_cast<size_t>(macroInstrument));

    const int32_t k = definition.index;
    std::string macroName;
    std::string displayName;
    ResolvedDestination resolved;
    // An index outside the list, or a macro with fewer destinations than holders, leaves
    // resolved.name empty, which leads to the clearing branch below.
    if (k >= 0 && static_cast<size_t>(k) < macros.size())
    {
        const MacroDef& macro = macros[static_cast<size_t>(k)];
        macroName = macro.name;
        displayName = macro.displayParamName;
        if (i < macro.dests.size())
            ResolveDestination(resolved, macro.dests[i], state.instrumentId, static_cast<int32_t>(ws));
    }

    if (resolved.name.empty())
    {
        mMappingChanged.exchange(true);
        ClearMacroDestination(mParams, entry, i, state, k, ws);
        dest = -1;
    }
    else if (const std::optional<uint32_t> index = ParameterDescriptors::FindParamIdByName(
                 static_cast<uint32_t>(GetSlotInstrument(static_cast<int32_t>(ws))), resolved.name))
    {
        dest = static_cast<int32_t>(MakeParamId(ws, *index));
        // One destination, one macro: a macro of any slot that already
        // drives it gives it up.
        const ParamInterface* edited = mParams.GetConstInternalParamInterface(kInternalMacroEdited, 0);
        for (uint32_t r = 0; r < kSlotCount; ++r)
        {
            for (uint64_t n = 0; edited != nullptr && n < edited->GetItemCount(); ++n)
            {
                // The walk covers each slot, macro and holder. A slot without a family for macro n
                // gets an empty one here, whose holder loop then does nothing.
                const MappingEntry* other = &FindOrAddMacroEntry(mSlotStates[r], n);
                for (size_t j = 0; j < other->holderParamIds.size(); ++j)
                {
                    if (n == static_cast<uint64_t>(k) && j == i)
                        continue;
                    int32_t held = MappingDetail::ReadHolderValue(
                        mParams.GetConstParamInterface(static_cast<uint32_t>(other->holderParamIds[j]))
                            .GetValue());
                    if (held == -1)
                        continue;
                    // A state bound to one slot holds ids counted within that slot, while dest is
                    // a full id. An id of 5 held in slot 2 becomes 2 * kParamIdsPerSlot + 5 before
                    // the two are compared.
                    if (mSlotStates[r].slot != kAnySlot)
                        held += mSlotStates[r].slot * static_cast<int32_t>(kParamIdsPerSlot);
                    const int32_t owner = MacroAt(other->sourceIds, j);
                    if (held != dest || owner == -1)
                        continue;
                    BRENVIK_LOG(
                        "macro", kLogError,
                        "Safety handling of parameters shared between multiple macros - should never happen");
                    SetMappedParameterModel(static_cast<uint32_t>(owner), kInvalidParamId,
                                            static_cast<int32_t>(j));
                    for (PendingMapping& record : pending)
                    {
                        // Records are matched by source alone, not by holder position, so several
                        // of them can be blanked for one owner.
                        if (record.sourceId == owner)
                        {
                            record.destinationId = -1;
                            record.secondId = -1;
                        }
                    }
                }
            }
        }
        // Mapped after the search, so that the previous owners have already let go of the
        // destination.
        SetMapping(holder, destSlot, dest, entry, i);
    }
    else
    {
        // dest is left untouched here. If the caller passed a stored destination, the code below
        // still gives that one the definition's curve and range.
        BRENVIK_LOG("parameters", kLogError, "ParamMappingMgr: Can't find parameter '", resolved.name,
                    "' in slot ", ws);
    }

    // The name belongs to the macro as a whole, so it is written with the first destination, even
    // when that destination was just cleared.
    const int32_t nameParam =
        i == 0 && k >= 0 ? MacroAt(state.macroNameParamIds, static_cast<size_t>(k)) : -1;
    if (nameParam != -1)
    {
        const std::string text =
            MacroNameText(mParams, ws, GetSlotInstrument(static_cast<int32_t>(ws)), macroName, displayName);
        mParams.SetParamValueFromSource(ParamSource::kController, static_cast<uint32_t>(nameParam),
                                        ParamValue(text));
    }

    if (dest == -1)
        return;
    const float current = Value(dest);
    WriteMappingParam(MacroAt(entry.totalValueParamIds, i), current);
    VariableMap variables;
    // With the destination at 0.25, the text "_CUR_*2" gives 0.5.
    variables["_CUR_"] = static_cast<double>(Value(dest));
    const MacroEnvelopeDef& curve = resolved.envelope;

    if (i < entry.envelopes.size() && entry.envelopes[i].positionParamIds.count >= 2 &&
        entry.envelopes[i].levelParamIds.count >= 2)
    {
        const MappingEnvelope& envelope = entry.envelopes[i];
        const auto n = static_cast<float>(envelope.positionParamIds.count);
        // The steps parameter holds segments divided by the curve's capacity in points. A straight
        // line is one segment, so a curve of three points stores 1/3.
        WriteMappingParam(envelope.stepsParamId, 1.0f / n);
        WriteMappingParam(envelope.positionParamIds.items[0], 0.0f);
        WriteMappingParam(envelope.levelParamIds.items[0], MacroFormula(curve.envYMin, variables, 0.0f));
        WriteMappingParam(envelope.positionParamIds.items[1], 1.0f);
        WriteMappingParam(envelope.levelParamIds.items[1], MacroFormula(curve.envYMax, variables, 1.0f));
        // The middle level alone decides this branch: a middle position without a level is
        // ignored, and the steps are then considered.
        if (!curve.envYMid.empty())
        {
            AddEnvelopePoint(envelope, MacroFormula(curve.envXMid, variables, 0.5f),
                             MacroFormula(curve.envYMid, variables, 0.5f));
        }
        else if (!curve.steps.empty())
        {
            // The last step is held to the end of the curve.
            std::vector<std::string> steps = curve.steps;
            steps.push_back(steps.back());
            // m counts segments, one fewer than the points. Two steps 0.1 and 0.5 become levels
            // 0.1, 0.5, 0.5 at positions 0, 0.5 and 1.
            const size_t m = steps.size() - 1;
            if (m >= envelope.positionParamIds.count || m >= envelope.levelParamIds.count)
            {
                // The line from the first to the second point, written above, stays in force.
                BRENVIK_LOG_AT("macro", kLogError, "mapping curve of ", holder, " has no room for ",
                               static_cast<uint64_t>(m + 1), " points");
            }
            else
            {
                for (size_t p = 0; p <= m; ++p)
                {
                    WriteMappingParam(envelope.positionParamIds.items[p],
                                      static_cast<float>(p) / static_cast<float>(m));
                    WriteMappingParam(envelope.levelParamIds.items[p],
                                      MacroFormula(steps[p], variables, 0.0f));
                }
                WriteMappingParam(envelope.stepsParamId, static_cast<float>(m) / n);
            }
        }
    }
    else
    {
        BRENVIK_LOG_AT("macro", kLogError, "mapping curve of ", holder, " needs two points");
    }

    // Without the widening, a destination lying outside the defined range could not keep its value
    // once the macro drives it.
    const auto [lo, hi] = RangeHolding(MacroFormula(curve.min, variables, 0.0f),
                                       MacroFormula(curve.max, variables, 1.0f), current);
    WriteMappingParam(MacroAt(entry.minValueParamIds, i), lo);
    WriteMappingParam(MacroAt(entry.maxValueParamIds, i), hi);
    // Fitting comes last because it has to work with the finished curve and range.
    FitMappingToTarget(k, i);
}

} // namespace Brenvik::WrapperLib
