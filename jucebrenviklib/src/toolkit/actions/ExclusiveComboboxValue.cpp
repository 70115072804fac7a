/*
 * Disables, in a group of comboboxes, the item that each bound parameter currently holds, so that
 * the other parameters cannot pick it too. Create reads the parameters, the target comboboxes and
 * the items exempt from the rule. From then on ParamChanged moves a parameter's mark from its last
 * item to its new one in every target, using the last item remembered for each parameter. Targets
 * are not owned, so onSmartComponentDeleted blanks those that go away first.
 */
#include "jucebrenviklib/src/toolkit/actions/ExclusiveComboboxValue.h"

#include <algorithm>
#include <cstdlib>

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"
#include "wrapperlib/src/core/actions/IParamAction.h"

namespace Brenvik::JuceBrenvikLib
{

ExclusiveComboboxValue::ExclusiveComboboxValue(const std::string& name,
                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                               const std::vector<uint32_t>& paramIds)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name)
{
    // The base has bound the controllers by now. Each real parameter starts at -1, meaning no item
    // seen yet; entries with id -1 get no record, and ParamChanged ignores ids without one.
    for (const ParamControllerEntry& entry : mControllers)
        if (entry.paramId != -1)
            mLastItems.emplace(entry.paramId, -1);
}

// The listener base leaves the remaining targets.
ExclusiveComboboxValue::~ExclusiveComboboxValue() = default;

ExclusiveComboboxValue* ExclusiveComboboxValue::Create(const XmlNode* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        BRENVIK_THROW("Rapid xml node must not be null : " + name);
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // Held by a unique_ptr until the end, so any throw below frees the half-built action. On
    // success the caller receives ownership.
    auto action = std::make_unique<ExclusiveComboboxValue>(name, shared.mGenerator, parameters.ids);

    // Item indexes are shared across the group, so the counts must agree. An entry without a
    // controller counts as 0 items and fails against a first entry that has some.
    const auto itemCount = [&](size_t index)
    {
        IParameterController* controller = action->FindControllerAt(index);
        return controller != nullptr ? controller->GetItemCount() : 0;
    };
    for (size_t i = 1; i < action->GetEntries().size(); ++i)
        if (itemCount(i) != itemCount(0))
            BRENVIK_THROW("[ExclusiveComboboxValue] Not all the parameters have the same number of items");

    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, "",
        [&](const XmlNode* child)
        {
            const std::string childName(NameOf(child));
            // Accepted but not handled here; without this exit the node would be rejected as
            // unknown below.
            if (childName == "multiple_params")
                return;
            if (childName != "combobox")
                BRENVIK_THROW("[ExclusiveComboboxValue] Unknown node " + childName);
            const XmlAttribute* title = XMLUtils::GetAttribute("title", child, nullptr);
            XMLUtils::RequireAttribute(title, __FILE__, __LINE__, "title", name);
            const std::string targetName(ValueOf(title));
            // The combobox must already be registered under its title, so it has to be built
            // before this action.
            const auto found = shared.mComponents.find(targetName);
            if (found == shared.mComponents.end() || found->second == nullptr)
                BRENVIK_THROW("The ExclusiveComboboxValue target component " + targetName +
                              " has not been found.");
            // Other kinds of widgets have no items to disable.
            if (auto* combobox = dynamic_cast<Combobox*>(found->second))
                action->AddTarget(*combobox);
        },
        0);

    // Items listed here stay selectable everywhere: "0,3" exempts items 0 and 3. strtol skips
    // leading blanks, so "0, 3" works as well.
    if (const XmlAttribute* values = XMLUtils::GetAttribute("non-excl-values", node, nullptr))
    {
        std::vector<std::string> items;
        SplitString(ValueOf(values), items, ",");
        for (const std::string& item : items)
            action->AddNonExclusive(static_cast<int32_t>(std::strtol(item.c_str(), nullptr, 10)));
    }
    return action.release();
}

void ExclusiveComboboxValue::AddTarget(Combobox& combobox)
{
    // Listening is what delivers the deletion notice that keeps the raw pointer below from
    // dangling.
    combobox.AddListener(this);
    mTargets.push_back(&combobox);
}

void ExclusiveComboboxValue::ParamChanged(uint32_t paramId)
{
    const auto last = mLastItems.find(static_cast<int32_t>(paramId));
    IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
    if (last == mLastItems.end() || controller == nullptr)
        return;
    const int32_t count = controller->GetItemCount();
    // A parameter without items is treated as item 0, which also keeps a negative count out of the
    // size_t cast.
    const auto item = count <= 0 ? 0
                                 : static_cast<int32_t>(WrapperLib::DiscreteItemIndex(
                                       static_cast<size_t>(count), controller->GetValue()));
    const int32_t previous = last->second;
    const bool exclusive = mNonExclusive.count(item) == 0;
    for (Combobox* target : mTargets)
    {
        if (target == nullptr)
            continue;
        // Released even when another parameter still holds it, as the
        // group never tracks more than each parameter's own item.
        target->SetItemDisabled(previous, false);
        // Must follow the release: when the item has not changed, both calls name the same index
        // and the last one decides. Going from item 1 to 2 frees 1 and disables 2, unless 2 is
        // exempt.
        target->SetItemDisabled(item, exclusive);
    }
    // Stored only after the loop, since every target needs the previous item. Exempt items are
    // recorded too, so the next change starts from the right place.
    last->second = item;
}

// The slot is set to null rather than erased, and ParamChanged skips null targets. The comparison
// is made on the base type because that is the pointer the notice carries.
void ExclusiveComboboxValue::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    for (Combobox*& target : mTargets)
        if (target != nullptr && static_cast<DeclarativeUI::SmartComponent*>(target) == component)
            target = nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
