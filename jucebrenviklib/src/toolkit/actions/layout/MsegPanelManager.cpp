/*
 * Builds a two-way panel switch from XML and flips it according to whether the deciding parameter
 * is above zero. Create collects up to two panels and up to two presets in document order, and
 * Apply pairs them by index, so the order of the children decides what is shown at zero. The lists
 * are inherited from the base class, whose hook Apply overrides.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/MsegPanelManager.h"

#include <climits>
#include <memory>

#include "basictools/CException.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"

namespace Brenvik::JuceBrenvikLib
{

MsegPanelManager* MsegPanelManager::Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // The count is 0 when neither the element nor its style gives one.
    const int32_t count =
        XMLUtils::GetOptionalAttributeWithMax<int32_t>("nb-envs", node, style, 0, INT32_MAX - 1);
    auto manager = std::make_unique<MsegPanelManager>(name, shared.mGenerator,
                                                      ReadActionParamIds(node, name, shared), count);
    for (const XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string_view childName = NameOf(child);
        if (childName != "panel" && childName != "presets")
            continue;
        DeclarativeUI::SmartComponent* component = FindPanel(shared, child, "[Mseg Panel Manager]");
        const bool panel = childName == "panel";
        auto& list = panel ? manager->mPanels : manager->mPresets;
        // Checked before the push, so a third entry throws and neither list outgrows the two
        // places that Apply indexes.
        if (list.size() >= 2)
            BRENVIK_THROW(panel ? "[Envelope Panel Manager] Trying to have more than 2 panels."
                                : "[Envelope Panel Manager] Trying to have more than 2 presets.");
        list.push_back(component);
        component->AddListener(manager.get());
    }
    // Ownership passes to the caller here; a throw before this point destroys the manager.
    return manager.release();
}

void MsegPanelManager::Apply(IParameterController& deciding)
{
    // With fewer than two panels there is nothing to switch between, so visibility and
    // mCurrentState stay as they are.
    if (mPanels.size() != 2)
        return;
    const bool on = deciding.GetValue() > 0.0f;
    Show(mPanels[0], !on);
    // Presets are optional one by one. A single one sits at index 0 and so goes with the first
    // panel.
    if (!mPresets.empty())
        Show(mPresets[0], !on);
    Show(mPanels[1], on);
    if (mPresets.size() > 1)
        Show(mPresets[1], on);
    mCurrentState = on;
}

} // namespace Brenvik::JuceBrenvikLib
