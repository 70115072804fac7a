/*
 * Switches panels to match the envelope that is currently selected. Controller 0 is the selector
 * and controller n belongs to envelope n; a change of either kind arrives by parameter id, is
 * turned into a position, and ends in the subclass's Apply with the one controller that decides.
 * Create reads the element, collects the panels in document order and listens to them, so that a
 * deleted panel becomes an empty slot. Once the view is loaded, the selector is replayed to set
 * the first state.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/EnvelopePanelManager.h"

#include <algorithm>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"

namespace Brenvik::JuceBrenvikLib
{

SelectedEnvelopePanels::SelectedEnvelopePanels(const std::string& name,
                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                               const std::vector<uint32_t>& paramIds, int32_t envelopeCount)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name),
      mEnvelopeCount(envelopeCount)
{
    // Three envelopes need four controllers. The negative test comes first because the cast would
    // turn -1 into a huge number, and adding 1 after the cast keeps INT32_MAX from overflowing.
    if (envelopeCount < 0 || mControllers.size() != static_cast<size_t>(envelopeCount) + 1)
        BRENVIK_THROW("[Envelope Panel Manager] Wrong number of parameters, expected : " +
                      std::to_string(int64_t{envelopeCount} + 1) +
                      ", actual : " + std::to_string(mControllers.size()));
}

DeclarativeUI::SmartComponent* SelectedEnvelopePanels::FindPanel(DeclarativeUI::SShared& shared,
                                                                 const XmlNode* child,
                                                                 const std::string& prefix)
{
    const XmlAttribute* attribute = child->first_attribute("name");
    if (attribute == nullptr)
        BRENVIK_THROW(prefix + " " + std::string(NameOf(child)) + " without a name.");
    const std::string name(ValueOf(attribute));
    // The lookup must already succeed when the manager is created; a name that cannot be found is
    // an error, not something to retry later.
    DeclarativeUI::SmartComponent* panel = FindBuiltComponent(shared, name);
    if (panel == nullptr)
        BRENVIK_THROW(prefix + " Component " + name + " does not exist.");
    return panel;
}

void SelectedEnvelopePanels::Show(DeclarativeUI::SmartComponent* panel, bool shown)
{
    // The slot of a deleted panel is null.
    if (panel != nullptr)
        panel->setVisible(shown);
}

void SelectedEnvelopePanels::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    // The slot stays, so that the other panels keep their places.
    std::replace(mPanels.begin(), mPanels.end(), component,
                 static_cast<DeclarativeUI::SmartComponent*>(nullptr));
    // Both lists are searched to the end, so a component named more than once is cleared
    // everywhere.
    std::replace(mPresets.begin(), mPresets.end(), component,
                 static_cast<DeclarativeUI::SmartComponent*>(nullptr));
}

void SelectedEnvelopePanels::onAllGUILoaded()
{
    // Goes through the selector's id, so the start state follows the same path as a later change.
    if (!mControllers.empty())
        ParamChanged(static_cast<uint32_t>(mControllers.front().paramId));
}

void SelectedEnvelopePanels::ParamChanged(uint32_t paramId)
{
    // The first match wins: if an envelope shared the selector's id, the change would count as one
    // of the selector. Unknown ids are ignored.
    const auto found = std::find_if(mControllers.begin(), mControllers.end(),
                                    [paramId](const ParamControllerEntry& entry)
                                    { return static_cast<uint32_t>(entry.paramId) == paramId; });
    if (found == mControllers.end())
        return;
    const auto position = static_cast<int32_t>(found - mControllers.begin());
    int32_t deciding = position;
    if (position == 0)
    {
        const int32_t selected = GetParameterControllerAt(0).GetDiscreteIndex();
        // A selector with more values than envelopes has nothing to show.
        if (selected < 0 || selected > mEnvelopeCount)
        {
            // Leaves before anything is stored, so the previous envelope and its panels stay as
            // they were.
            BRENVIK_LOG("gui", kLogError, GetListenerName(), ": selector index ", selected,
                        " above envelope count ", mEnvelopeCount);
            return;
        }
        // The stored envelope counts from 0, the controllers from 1: selector value 2 stores 1 and
        // reads controller 2. Value 0 stores -1 and lets controller 0, the selector, decide; no
        // envelope parameter then passes the test below.
        mCurrentEnvelope = selected - 1;
        deciding = selected;
    }
    else if (position > mEnvelopeCount || position != mCurrentEnvelope + 1)
    {
        // A change to an envelope that is not selected must not alter the panels. Its value is
        // read when the selector moves to it.
        return;
    }
    Apply(GetParameterControllerAt(static_cast<size_t>(deciding)));
}

EnvelopePanelManager* EnvelopePanelManager::Create(const XmlNode* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    // The limit leaves room for the selector, so count plus one still fits an int32_t.
    const int32_t count =
        XMLUtils::GetOptionalAttributeWithMax<int32_t>("nb-env", node, nullptr, 0, INT32_MAX - 1);
    // Held by a unique_ptr because the loop below can throw; the caller gets the bare pointer only
    // at the end.
    auto manager = std::make_unique<EnvelopePanelManager>(name, shared.mGenerator,
                                                          ReadActionParamIds(node, name, shared), count);
    for (const XmlNode* child = node->first_node("panel"); child != nullptr;
         child = child->next_sibling("panel"))
    {
        DeclarativeUI::SmartComponent* panel = FindPanel(shared, child, "[Env Panel Manager]");
        // Tested before the push, so a fourth panel is refused. Fewer than three are accepted
        // here, but Apply then does nothing.
        if (manager->mPanels.size() >= 3)
            BRENVIK_THROW("[Envelope Panel Manager] Trying to have more than 3 panels.");
        manager->mPanels.push_back(panel);
        // Without this the manager would not hear of a panel's deletion and would keep a dangling
        // pointer.
        panel->AddListener(manager.get());
    }
    return manager.release();
}

void EnvelopePanelManager::Apply(IParameterController& deciding)
{
    // Deleted panels still count, since their slots remain.
    if (mPanels.size() != 3)
        return;
    const int32_t value = deciding.GetDiscreteIndex();
    // Value 1 shows the second panel and hides the other two. A value outside 0 to 2 hides all
    // three and is still stored as the current panel.
    for (int32_t panel = 0; panel < 3; ++panel)
        Show(mPanels[static_cast<size_t>(panel)], panel == value);
    mCurrentPanel = value;
}

} // namespace Brenvik::JuceBrenvikLib
