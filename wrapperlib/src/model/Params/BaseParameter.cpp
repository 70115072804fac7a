#include "wrapperlib/src/model/Params/BaseParameter.h"

#include <utility>

#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"

namespace Brenvik::WrapperLib
{

BaseParameter::BaseParameter(uint32_t id, const std::string& name, bool discrete, const ItemList* itemList,
                             const std::string& unit, float defaultValue, ParamListenerRegistry* registry)
    : mName(name), mUnit(unit), mItemList(itemList != nullptr ? itemList : &GetEmptyItemList()),
      mRegistry(registry), mId(id), mDefault(defaultValue), mDiscrete(discrete)
{
}

void BaseParameter::NotifyListeners(const ParamValue& value, ParamSource origin)
{
    if (mRegistry != nullptr)
        mRegistry->NotifyListeners(mId, value, origin);
}

void BaseParameter::SetParamValue(ParamValue& newValue, ParamSource origin, int32_t notifyMode)
{
    mChanged = mChanged || !newValue.IsFloat() || newValue != mValue;
    if (&newValue != &mValue)
        mValue = std::move(newValue);
    SyncValue(mValue, origin);
    if (notifyMode == kNotifyAlways || (notifyMode == kNotifyIfChanged && mChanged))
    {
        mChanged = false;
        NotifyListeners(mValue, origin);
    }
}

} // namespace Brenvik::WrapperLib
