/*
 * Keeps a target parameter and the currently selected one of several proxies equal. Create
 * resolves the ids, checks them and registers the swapper on the selector, the target and the
 * proxies. OnParamChanged then copies values: from target to proxy when the selector or the target
 * moves, from proxy to target when the selected proxy moves. The copies carry the swapper's own
 * source, so they are ignored when they come back.
 */
#include "wrapperlib/src/core/actions/DiscreteParamSwapper.h"

#include <algorithm>
#include <string>

#include "basictools/CException.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

std::unique_ptr<IParamAction> DiscreteParamSwapper::Create(const XmlNode& element, const std::string& tag,
                                                           const ParamNameToId& nameToId,
                                                           BaseController* controller,
                                                           ActionsContext& context)
{
    ActionReader reader(context, nameToId);
    // The expanded name is kept apart from the id so that the error can quote it.
    const std::string selectorName = reader.Expand(ActionReader::Required(element, "selector_param", tag));
    const uint32_t selectorId = reader.Resolve(selectorName);
    if (selectorId == kInvalidParamId)
        BRENVIK_THROW("[DISCRETE PARAM SWAPPER] Selector: Unknown Param ID: " + selectorName);
    const uint32_t targetId = reader.ExpandAndResolve(ActionReader::Required(element, "target_param", tag));
    if (targetId == kInvalidParamId)
        BRENVIK_THROW("[DISCRETE PARAM SWAPPER] Target: Unknown Param ID: ");

    std::vector<uint32_t> proxyIds;
    reader.ForEachChild(
        element, "proxy_param", true,
        [&](const XmlNode& child)
        {
            const uint32_t id = reader.ExpandAndResolve(ActionReader::Required(child, "title"));
            if (id == kInvalidParamId)
                BRENVIK_THROW("[DISCRETE PARAM SWAPPER]  One of the Proxy Params ID undefined");
            proxyIds.push_back(id);
        });

    if (controller != nullptr)
    {
        const ParamDescriptor& selector = controller->GetParamDescriptorById(selectorId);
        const size_t items = selector.mItemList != nullptr ? selector.mItemList->mNames.size() : 0;
        // The item index serves directly as index into the proxies, hence one proxy per item, in
        // item order. A selector without an item list counts as zero items.
        if (items != proxyIds.size())
            BRENVIK_THROW("[DISCRETE PARAM SWAPPER] You should specify as much proxy_param (" +
                          std::to_string(proxyIds.size()) + ") as items number in selector_param (" +
                          std::to_string(items) + ")");
    }

    // Held from here on: a throw below unregisters what was registered.
    std::unique_ptr<DiscreteParamSwapper> swapper(
        new DiscreteParamSwapper(selectorId, targetId, std::move(proxyIds), controller));
    if (controller != nullptr)
    {
        // Taken before listening starts, so a notification already finds the source that marks the
        // swapper's own writes.
        swapper->mBehaviourId = TakeBehaviourId(*controller);
        ListenToParam(*controller, selectorId, *swapper);
        ListenToParam(*controller, targetId, *swapper);
    }
    // Runs without a controller as well, so a proxy that is not internal is refused either way.
    for (const uint32_t id : swapper->mProxyIds)
    {
        if (!IsInternalParamId(id))
            BRENVIK_THROW(
                "ParamForcer (" + reader.Expand(tag) +
                ") : Only one param should be vst (usualy the param used by engine), others should be "
                "internal");
        if (controller != nullptr)
            ListenToParam(*controller, id, *swapper);
    }
    return swapper;
}

void DiscreteParamSwapper::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source)
{
    // Without the first test, a copy to the target would return as a target change and be copied
    // back. The last one protects the size() - 1 and the indexing below.
    if (source == mBehaviourId || mController == nullptr || mProxyIds.empty())
        return;
    const ActionNestingScope scope(id);
    if (!scope.Entered())
        return;
    if (id == mSelectorId)
    {
        // The selector has one item per proxy; bounded by the proxies all the same.
        const int32_t item = mController->GetParameters().GetItemIndex(mSelectorId, value.GetFloat());
        // Raised to 0 before the cast, as a negative index would become a huge unsigned one. With
        // three proxies, -1 gives 0 and 5 gives 2.
        mCurrentItem =
            std::min(static_cast<uint32_t>(std::max(item, 0)), static_cast<uint32_t>(mProxyIds.size() - 1));
        // The notified value is the selector's, so the target's is read from the store. With the
        // target at 0.6, moving to item 2 sets proxy 2 to 0.6 and leaves the former proxy
        // untouched.
        mController->SetParamValueFromSource(
            mBehaviourId, mProxyIds[mCurrentItem],
            ParamValue(mController->GetParameters().GetParamFloatValue(mTargetId)));
    }
    else if (id == mTargetId)
    {
        mController->SetParamValueFromSource(mBehaviourId, mProxyIds[mCurrentItem], value);
    }
    else if (id == mProxyIds[mCurrentItem])
    {
        mController->SetParamValueFromSource(mBehaviourId, mTargetId, value);
    }
}

} // namespace Brenvik::WrapperLib
