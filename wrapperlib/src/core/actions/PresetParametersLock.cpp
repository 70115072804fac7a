/*
 * Remembers the latest edited values of a list of parameters and writes them back after a preset
 * load while the lock is on. Create reads the element, fills one map of floats and one of data
 * buffers, and registers for changes of those parameters and of the lock itself. OnParamChanged
 * then keeps the maps current, and RestoreLockedValues compares them with the controller's values
 * and writes the differences. The restoring writes carry the lock's own source, which
 * OnParamChanged filters out.
 */
#include "wrapperlib/src/core/actions/PresetParametersLock.h"

#include <algorithm>
#include <cstring>

#include "basictools/CException.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Silent changes, and those of an instrument change, are not edits.

// Copies at most the buffer's length; a shorter value leaves the rest.
void CopyIntoLockBuffer(std::vector<uint8_t>& buffer, const void* data, uint64_t size)
{
    if (data == nullptr)
        return;
    const auto count = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size));
    if (count != 0)
        std::memcpy(buffer.data(), data, count);
}

} // namespace

std::unique_ptr<IParamAction> PresetParametersLock::Create(const XmlNode& element, const std::string& /*tag*/,
                                                           const ParamNameToId& nameToId,
                                                           BaseController* controller,
                                                           ActionsContext& context)
{
    ActionReader reader(context, nameToId);
    // The lock's name is expanded twice: a constant may name another.
    const uint32_t lockId =
        reader.Resolve(reader.Expand(reader.Expand(ActionReader::Required(element, "lock"))));
    if (lockId == kInvalidParamId)
        BRENVIK_THROW("[PresetParametersLock] Lock parameter not found");

    // Owned before any registration: a throw below unregisters what was made.
    std::unique_ptr<PresetParametersLock> lock(new PresetParametersLock(lockId, controller));
    reader.ForEachChild(
        element, "param", false,
        [&](const XmlNode& child)
        {
            const std::string name = reader.Expand(ActionReader::Required(child, "name"));
            const uint32_t id = reader.Resolve(name);
            if (id == kInvalidParamId)
                BRENVIK_THROW("[PresetParametersLock] Lockable parameter not found: " + name);
            // Without a controller the names are still checked, but nothing is remembered or
            // registered.
            if (controller == nullptr)
                return;
            const ParamDescriptor& descriptor = controller->GetParamDescriptorById(id);
            // Floats start from the current value. Data starts as zeros of the default value's
            // length, and that length stays the number of bytes the lock can hold.
            if (descriptor.mDefaultValue.IsFloat())
                lock->mFloatValues.emplace(id, controller->GetParameters().GetParamFloatValue(id));
            else
                lock->mDataValues.emplace(
                    id, std::vector<uint8_t>(static_cast<size_t>(descriptor.mDefaultValue.GetDataSize()), 0));
        });
    if (controller != nullptr)
    {
        // Restores go out with a source of the lock's own: they must reach
        // the engine and the host like an edit.
        lock->mBehaviourId = TakeBehaviourId(*controller);
        for (const auto& [id, unused] : lock->mFloatValues)
            ListenToParam(*controller, id, *lock);
        for (const auto& [id, unused] : lock->mDataValues)
            ListenToParam(*controller, id, *lock);
        ListenToParam(*controller, lockId, *lock);
    }
    return lock;
}

// Reads the current values whatever they came from, so it also picks up those OnParamChanged
// ignored while the controller was busy.
void PresetParametersLock::TakeSnapshot()
{
    for (auto& [id, value] : mFloatValues)
        value = mController->GetParameters().GetParamFloatValue(id);
    for (auto& [id, buffer] : mDataValues)
    {
        const HostParamEdits::ParamInfo info = mController->GetHostEdits().GetParamInfo(id);
        CopyIntoLockBuffer(buffer, info.mData, info.mSize);
    }
}

void PresetParametersLock::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source)
{
    // A preset being applied, and the lock's own restores, are not edits.
    if (mController == nullptr || mController->GetParameters().IsBusy() || source == ParamSource::kSilent ||
        source == ParamSource::kInstrumentChange || source == mBehaviourId)
        return;
    // Tested first, and for switching on and off alike: an accepted change of the lock parameter
    // refreshes what is remembered from the current values.
    if (id == mLockId)
    {
        TakeSnapshot();
        return;
    }
    if (const auto found = mFloatValues.find(id); found != mFloatValues.end())
    {
        found->second = value.GetFloat();
        return;
    }
    // A float sent to a data parameter has no bytes to copy and leaves the buffer as it is.
    if (const auto found = mDataValues.find(id); found != mDataValues.end() && !value.IsFloat())
        CopyIntoLockBuffer(found->second, value.GetData(), value.GetDataSize());
}

bool PresetParametersLock::RestoreLockedValues()
{
    // Written as a negated comparison, so a NaN counts as off, like 0.5 itself.
    if (mController == nullptr || !(mController->GetParameters().GetParamFloatValue(mLockId) > 0.5f))
        return false;
    PresetManager* presets = mController->GetPresetManager();
    bool restored = false;
    for (const auto& [id, value] : mFloatValues)
    {
        // Exact comparison: a preset that already holds the remembered value gets no write and is
        // not marked as modified here.
        if (mController->GetParameters().GetParamFloatValue(id) == value)
            continue;
        mController->SetParamValueFromSource(mBehaviourId, id, ParamValue(value));
        if (presets != nullptr)
            presets->NotifyParamModified(id);
        restored = true;
    }
    for (const auto& [id, buffer] : mDataValues)
    {
        const HostParamEdits::ParamInfo info = mController->GetHostEdits().GetParamInfo(id);
        // Only the length both sides share is compared: a buffer of 4 bytes against 6 current ones
        // looks at the first 4.
        const auto count = static_cast<size_t>(std::min<uint64_t>(buffer.size(), info.mSize));
        if (info.mData == nullptr || count == 0 || std::memcmp(info.mData, buffer.data(), count) == 0)
            continue;
        ParamValue data;
        // The whole buffer goes out, not just the compared bytes.
        data.SetData(buffer.data(), buffer.size());
        mController->GetParameters().SetParamValueFromSource(mBehaviourId, id, data);
        if (presets != nullptr)
            presets->NotifyParamModified(id);
        restored = true;
    }
    return restored;
}

} // namespace Brenvik::WrapperLib
