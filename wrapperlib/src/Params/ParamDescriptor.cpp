#include "wrapperlib/src/Params/ParamDescriptor.h"

namespace Brenvik::WrapperLib
{

const ItemList& GetEmptyItemList()
{
    static const ItemList sEmpty;
    return sEmpty;
}

ParamDescriptor::ParamDescriptor() : mDefaultValue(0.5f), mStorageFlags(kDefaultStorageFlags)
{
}

} // namespace Brenvik::WrapperLib
