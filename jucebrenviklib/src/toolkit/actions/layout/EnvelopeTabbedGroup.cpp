/*
 * Shows one panel of a set according to a tab parameter; in synced mode a second parameter picks
 * between two panels for the third tab. Create reads the element, looks up the panels among the
 * built components and listens to each one it keeps. Once the view is loaded, onAllGUILoaded
 * applies the current parameter values, and from then on ParamChanged does so on each change. A
 * panel's position in mPanels is its meaning, so a deleted panel leaves an empty slot that Show
 * skips.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/EnvelopeTabbedGroup.h"

#include <algorithm>
#include <memory>

#include "basictools/CException.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"

namespace Brenvik::JuceBrenvikLib
{

EnvelopeTabbedGroup::EnvelopeTabbedGroup(const std::string& name,
                                         DeclarativeUI::IParameterControllerGenerator* generator,
                                         const std::vector<uint32_t>& paramIds, bool syncedMode)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name), mSyncedMode(syncedMode)
{
    // Parameter 0 is the tab and parameter 1, in synced mode, the sync switch; the code below
    // reads them by these positions.
    const size_t expected = syncedMode ? 2 : 1;
    if (mControllers.size() != expected)
        BRENVIK_THROW("[Envelope tabbed group] Wrong number of parameters, expected : " +
                      std::to_string(expected) + ", actual : " + std::to_string(mControllers.size()));
}

EnvelopeTabbedGroup* EnvelopeTabbedGroup::Create(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
{
    std::vector<uint32_t> ids = ReadActionParamIds(node, name, shared);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // Synced is the default: an element with a single parameter must say synced-param="false" or
    // the constructor throws.
    bool synced = true;
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("synced-param", node, style))
        synced = XMLUtils::StringToBoolWithConstants(ValueOf(attribute), "synced-param", NameOf(node),
                                                     shared.mNumericConstants);
    // Held by a smart pointer until the end, so that a throw in the loop deletes the group;
    // release() then hands ownership to the caller.
    auto group = std::make_unique<EnvelopeTabbedGroup>(name, shared.mGenerator, ids, synced);
    for (const XmlNode* child = node->first_node("envelope"); child != nullptr;
         child = child->next_sibling("envelope"))
    {
        const XmlAttribute* attribute = child->first_attribute("component");
        XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, "component", "[EnvTabbedGroup] envelope");
        const std::string componentName = shared.ReplaceConstants(ValueOf(attribute));
        DeclarativeUI::SmartComponent* panel = FindBuiltComponent(shared, componentName);
        if (panel == nullptr)
            BRENVIK_THROW("[EnvTabbedGroup] Component " + componentName + " does not exist.");
        // Envelopes past the fourth must still name a built component, but they are neither kept
        // nor listened to.
        if (group->mPanels.size() < kMaxPanels)
        {
            group->mPanels.push_back(panel);
            panel->AddListener(group.get());
        }
    }
    return group.release();
}

void EnvelopeTabbedGroup::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    // The slot is nulled and not erased, as erasing would shift later panels onto the wrong tab:
    // with panel 1 gone, panel 2 must stay at index 2.
    std::replace(mPanels.begin(), mPanels.end(), component,
                 static_cast<DeclarativeUI::SmartComponent*>(nullptr));
}

void EnvelopeTabbedGroup::onAllGUILoaded()
{
    // The sync switch goes first so that the tab selection below already knows which variant of
    // tab 2 to show.
    if (mSyncedMode)
        ParamChanged(ParamIdAt(1));
    ParamChanged(ParamIdAt(0));
}

void EnvelopeTabbedGroup::Show(size_t panel, bool shown)
{
    if (panel < mPanels.size() && mPanels[panel] != nullptr)
        mPanels[panel]->setVisible(shown);
}

void EnvelopeTabbedGroup::ParamChanged(uint32_t paramId)
{
    if (paramId == ParamIdAt(0))
    {
        const int32_t tab = GetParameterControllerAt(0).GetDiscreteIndex();
        if (!mSyncedMode)
        {
            // A tab value outside 0 to 2 hides all three panels here.
            for (size_t panel = 0; panel < 3; ++panel)
                Show(panel, static_cast<int32_t>(panel) == tab);
            mCurrentPanel = tab;
        }
        else if (tab == 0 || tab == 1)
        {
            // Runs over all four slots so that leaving tab 2 hides whichever variant was showing.
            for (size_t panel = 0; panel < kMaxPanels; ++panel)
                Show(panel, static_cast<int32_t>(panel) == tab);
            mCurrentPanel = tab;
        }
        else if (tab == 2)
        {
            // Tab 2 owns slots 2 and 3, one of them visible at a time: with mSynced set, slot 3
            // shows and becomes the current panel.
            Show(0, false);
            Show(1, false);
            Show(2, !mSynced);
            Show(3, mSynced);
            mCurrentPanel = mSynced ? 3 : 2;
        }
        return;
    }
    if (mSyncedMode && paramId == ParamIdAt(1))
    {
        // Half and above counts as synced: 0.7 gives true, 0.2 false. On tabs 0 and 1 the flag is
        // only stored, and takes effect when tab 2 is next chosen.
        mSynced = GetParameterControllerAt(1).GetValue() >= 0.5f;
        if (mCurrentPanel == 2 || mCurrentPanel == 3)
        {
            Show(2, !mSynced);
            Show(3, mSynced);
            mCurrentPanel = mSynced ? 3 : 2;
        }
    }
}

} // namespace Brenvik::JuceBrenvikLib
