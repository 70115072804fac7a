#include "wrapperlib/src/model/Params/BaseParameter.h"

#include <bit>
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

// The audio thread's reads take no lock.
static_assert(std::atomic<uint64_t>::is_always_lock_free);

void PublishedValue::Publish(const ParamValue& value) noexcept
{
    uint64_t word = 0;
    if (value.IsFloat())
    {
        const float number = value.GetFloat();
        word = kHoldsFloat | std::bit_cast<uint32_t>(number);
    }
    mWord.store(word, std::memory_order_release);
}

std::optional<float> PublishedValue::GetFloat() const noexcept
{
    const uint64_t word = mWord.load(std::memory_order_acquire);
    if ((word & kHoldsFloat) == 0)
        return std::nullopt;
    return std::bit_cast<float>(static_cast<uint32_t>(word));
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
    PublishValue();
    SyncValue(mValue, origin);
    if (notifyMode == kNotifyAlways || (notifyMode == kNotifyIfChanged && mChanged))
    {
        mChanged = false;
        NotifyListeners(mValue, origin);
    }
}

} // namespace Brenvik::WrapperLib
