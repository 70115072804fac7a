#pragma once

#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

// What each source of a change asks of the value pipeline, one question
// each, so that the pipeline reads as its steps.

// Offered to the undo history before it is stored.
bool OffersUndo(ParamSource source);
// Marks the slot changed on the way out: the engine's values read before
// it took the change are older. Engine re-sends and shown values do not.
bool NotesSlotChange(ParamSource source);
// May mark the current preset modified; an engine re-send only for
// descriptors that ask for it.
bool MayMarkPresetModified(ParamSource source, bool updatesPresetFromEngine);
// Tells the parameter's listeners when the value is stored.
bool NotifiesOnStore(ParamSource source);
// Reaches the macro mapping manager.
bool FeedsMapping(ParamSource source);
// Goes to the host as an edit, in any host.
bool IsHostEditSource(ParamSource source);

} // namespace Brenvik::WrapperLib
