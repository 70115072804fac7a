#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/core/actions/ActionReader.h"
#include "wrapperlib/src/core/actions/ActionsContext.h"
#include "wrapperlib/src/core/actions/IParamAction.h"

namespace Brenvik::WrapperLib
{

class BaseController;

// The create function of every behaviour: (element, its tag, the slot's
// name-to-id function, the controller, the file's context). Returns the new
// behaviour, owned by the caller, or null when the element is switched off;
// errors are CExceptions, and a half-built behaviour is gone (unregistered)
// before one leaves.
using ParamActionCreator = std::unique_ptr<IParamAction> (*)(const XmlNode& element, const std::string& tag,
                                                             const ParamNameToId& nameToId,
                                                             BaseController* controller,
                                                             ActionsContext& context);

// A behaviour an actions file builds by its tag, and the slot list that
// keeps it (ControllerSlot::BehaviourList).
struct ParamActionKind
{
    const char* tag;
    ParamActionCreator create;
    size_t list;
};

// The kind of an element name (exact bytes); null for none.
const ParamActionKind* FindParamActionKind(std::string_view tag);

// The next change-source id of the controller's counter (13 on a new
// controller): a behaviour that changes parameters takes one and recognises
// its own changes by it.
ParamSource TakeBehaviourId(BaseController& controller);

// Registers listener on the parameter id; one registration per id however
// often it is asked. An id that names no parameter (kInvalidParamId
// included) throws std::out_of_range "ParamInterface <id> not found".
void ListenToParam(BaseController& controller, uint32_t id, IParamListener& listener);

} // namespace Brenvik::WrapperLib
