/*
 * Answers, for the source of a change, which steps of the value pipeline apply. The functions keep
 * no state and do not call one another. All but IsHostEditSource name the sources they refuse, so
 * a source in none of their lists gets true; IsHostEditSource names the ones it accepts.
 */
#include "wrapperlib/src/core/VST3/Parameters/ParamSourceRules.h"

#include <initializer_list>

namespace Brenvik::WrapperLib
{

namespace
{

bool IsOneOf(ParamSource source, std::initializer_list<ParamSource> sources)
{
    for (const ParamSource s : sources)
    {
        if (s == source)
            return true;
    }
    return false;
}

} // namespace

bool OffersUndo(ParamSource source)
{
    return !IsOneOf(source, {ParamSource::kSilent, ParamSource::kInstrumentChange, ParamSource::kMapping});
}

bool NotesSlotChange(ParamSource source)
{
    return !IsOneOf(source, {ParamSource::kEngine, ParamSource::kDisplayOnly});
}

// The flag counts for kEngine alone: kMapping is refused even when it is true.
bool MayMarkPresetModified(ParamSource source, bool updatesPresetFromEngine)
{
    // A value only shown while a takeover waits changes no preset.
    return !IsOneOf(source, {ParamSource::kSilent, ParamSource::kInstrumentChange, ParamSource::kDisplayOnly,
                             ParamSource::kMapping}) &&
           (source != ParamSource::kEngine || updatesPresetFromEngine);
}

bool NotifiesOnStore(ParamSource source)
{
    return !IsOneOf(source, {ParamSource::kSilent, ParamSource::kInstrumentChange});
}

// kMapping and kMappedTarget still notify listeners when stored, but stop short of the mapping.
bool FeedsMapping(ParamSource source)
{
    return !IsOneOf(source, {ParamSource::kSilent, ParamSource::kInstrumentChange, ParamSource::kDisplayOnly,
                             ParamSource::kMapping, ParamSource::kMappedTarget});
}

// A new source stays out of the host's edits unless IsEditorSource accepts it or it is added here.
bool IsHostEditSource(ParamSource source)
{
    return IsEditorSource(source) || IsOneOf(source, {ParamSource::kController, ParamSource::kMappedTarget,
                                                      ParamSource::kCompleteEdit});
}

} // namespace Brenvik::WrapperLib
