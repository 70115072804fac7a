#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParamSource.h"
#include "wrapperlib/src/model/Params/ParamValue.h"

namespace Brenvik::WrapperLib
{

class ParamListenerRegistry;

// What the rest of the plug-in sees of a parameter.
class ParamInterface
{
public:
    virtual ~ParamInterface() = default;

    virtual const ParamValue& GetValue() const = 0;
    virtual const std::string& GetName() const = 0;
    virtual uint32_t GetId() const = 0;
    virtual float GetDefaultValue() const = 0;
    virtual bool IsDiscrete() const = 0;
    virtual uint32_t GetItemCount() const = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual void SetDefaultValue(float value) = 0;
    virtual void NotifyListeners(const ParamValue& value, ParamSource origin) = 0;
    // Copies a new current value into the derived object's own state.
    virtual void SyncValue(const ParamValue& value, ParamSource origin) = 0;
};

// A parameter's value as threads other than its own read it (the audio
// thread): the float and whether the value holds one, in one word, so that
// a reader sees either the value before a store or the one after, never one
// half written. Copies take the value.
class PublishedValue
{
public:
    PublishedValue() = default;
    PublishedValue(const PublishedValue& other) noexcept : mWord(other.mWord.load(std::memory_order_relaxed))
    {
    }
    PublishedValue& operator=(const PublishedValue& other) noexcept
    {
        mWord.store(other.mWord.load(std::memory_order_relaxed), std::memory_order_release);
        return *this;
    }
    ~PublishedValue() = default;

    void Publish(const ParamValue& value) noexcept;
    // Any thread, without lock or wait: none while the value holds data.
    std::optional<float> GetFloat() const noexcept;

private:
    static constexpr uint64_t kHoldsFloat = uint64_t{1} << 32;
    // Float 0.0, as a new parameter's value.
    std::atomic<uint64_t> mWord{kHoldsFloat};
};

// The current value of a parameter and the telling of its listeners.
// Message thread only, but for GetPublishedFloat.
class BaseParameter : public ParamInterface
{
public:
    // Notify modes of SetParamValue.
    static constexpr int32_t kNotifyAlways = 1;
    static constexpr int32_t kNotifyIfChanged = 2;

    // A null item list stands for an empty one.
    BaseParameter(uint32_t id, const std::string& name, bool discrete, const ItemList* itemList,
                  const std::string& unit, float defaultValue, ParamListenerRegistry* registry);
    BaseParameter(const BaseParameter&) = default;
    BaseParameter& operator=(const BaseParameter&) = default;
    ~BaseParameter() override = default;

    const ParamValue& GetValue() const override { return mValue; }
    // Any thread: the float of the value last stored, none while it holds
    // data.
    std::optional<float> GetPublishedFloat() const noexcept { return mPublished.GetFloat(); }
    const std::string& GetName() const override { return mName; }
    uint32_t GetId() const override { return mId; }
    float GetDefaultValue() const override { return mDefault; }
    bool IsDiscrete() const override { return mDiscrete; }
    uint32_t GetItemCount() const override { return static_cast<uint32_t>(mItemList->mNames.size()); }
    void SetName(const std::string& name) override { mName = name; }
    void SetDefaultValue(float value) override { mDefault = value; }
    void NotifyListeners(const ParamValue& value, ParamSource origin) override;

    const std::string& GetUnit() const { return mUnit; }
    void SetUnit(const std::string& unit) { mUnit = unit; }
    const ItemList& GetItemList() const { return *mItemList; }
    bool HasChangedSinceNotified() const { return mChanged; }
    // For a value stored quietly: the listeners are told when the flag is
    // acted on.
    void MarkChangedSinceNotified() { mChanged = true; }
    // Carries the flag over when a value is copied between parameter sets.
    void SetChangedSinceNotified(bool changed) { mChanged = changed; }

    // The path of every change: newValue is moved in (and left as float 0.0),
    // synced into the derived state, and the listeners are told according to
    // notifyMode (1 always, 2 when changed since last told, else later).
    void SetParamValue(ParamValue& newValue, ParamSource origin, int32_t notifyMode);

protected:
    // A derived class that stores into mValue publishes the new value.
    void PublishValue() noexcept { mPublished.Publish(mValue); }

    ParamValue mValue;
    std::string mName;
    std::string mUnit;
    const ItemList* mItemList;
    ParamListenerRegistry* mRegistry;
    uint32_t mId;
    float mDefault;
    bool mDiscrete;
    bool mChanged = false;

private:
    PublishedValue mPublished;
};

// A parameter the host never sees.
class InternalParam : public BaseParameter
{
public:
    using BaseParameter::BaseParameter;

    void SyncValue(const ParamValue&, ParamSource) override {}
};

} // namespace Brenvik::WrapperLib
