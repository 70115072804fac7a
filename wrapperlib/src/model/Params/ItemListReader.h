#pragma once

#include <cstdint>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

namespace Brenvik::WrapperLib
{

// Appends the items of other to list, their values shifted by the number of
// values list held. Both lists must number their items automatically.
void AppendItemList(ItemList& list, const ItemList& other);

// The items generated from the "from" attribute of element (with "to", or
// with "nb" and "step") appended to list, or, without a list, a list of
// their own shared through the item-list table of info. runningValue is the
// engine value of the next item and is moved past the generated ones.
ItemList* GetPrecomputedFromToList(ItemList* list, const XmlNode* element, const std::string& context,
                                   ContentLoader::SPredefinedInfo& info, int32_t& runningValue);

} // namespace Brenvik::WrapperLib
