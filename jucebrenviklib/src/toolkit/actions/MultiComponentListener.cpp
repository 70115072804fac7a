/*
 * Builds a listener over a list of named components and reports the position of the first visible
 * one. Create reads the names from XML, expands constants in them, looks up the components and
 * hands each to AddComponent, which stores it and registers the listener with it. From then on a
 * showing change in one of them triggers a scan of the whole list. The list and the registrations
 * must stay in step, so both the destructor and the deletion callback undo them together.
 */
#include "jucebrenviklib/src/toolkit/actions/MultiComponentListener.h"

#include <memory>

#include "basictools/CException.h"
#include "basictools/xml/XMLTypes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLArrayNodes.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"

namespace Brenvik::JuceBrenvikLib
{

// The signal is registered by the address of a member, so connections made through it are only
// good while this listener lives.
MultiComponentListener::MultiComponentListener(const std::string& name) : ISmartComponentListener(name)
{
    RegisterSignal<void(int)>("sendfirstvisible", e_void_int, &mSendFirstVisibleSignal);
}

// Unregisters first, since a component that outlived the listener would otherwise call a dead
// object.
MultiComponentListener::~MultiComponentListener()
{
    for (DeclarativeUI::SmartComponent* component : mComponents)
        component->RemoveListener(this);
    mComponents.clear();
}

MultiComponentListener* MultiComponentListener::Create(const void* opaqueNode, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const XmlNode*>(opaqueNode);
    // The aliases of a "replace" apply to a copy: the build's own constants
    // stay as they are.
    StringConstantMap constants = shared.mStringConstants;
    // Held by a unique_ptr until the end: if a later child throws, the destructor takes the
    // listener off the components already added.
    auto listener = std::make_unique<MultiComponentListener>(name);
    for (const XMLUtils::SAliasMap& item : XMLUtils::ReplaceNodeGetListOfAliasMap(node, shared))
    {
        XMLUtils::OverrideStringConstants(item.aliases, constants, shared.mBracketMode);
        for (const XmlNode* child = item.node->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (NameOf(child) != "smartcomponent")
                throw CException("[MultiComponentListener] Unknown node " + std::string(NameOf(child)),
                                 "Create", __LINE__);
            const XmlAttribute* title = child->first_attribute("title");
            XMLUtils::RequireAttribute(title, __FILE__, __LINE__, "title");
            const std::string componentName =
                ReplaceConstantsInMode(ValueOf(title), constants, shared.mBracketMode);
            DeclarativeUI::SmartComponent* component = FindBuiltComponent(shared, componentName);
            if (component == nullptr)
                BRENVIK_THROW("The component " + componentName + " has not been found.");
            listener->AddComponent(component);
        }
    }
    return listener.release();
}

// The order of calls fixes the numbers sent: the third component added is reported as 2. The
// pointer must not be null.
void MultiComponentListener::AddComponent(DeclarativeUI::SmartComponent* component)
{
    mComponents.push_back(component);
    component->AddListener(this);
}

// The arguments don't matter, as the scan starts afresh from the front. The position is sent even
// if it is the same as last time, and nothing is sent when no component is visible.
void MultiComponentListener::onSmartComponentShowingChanged(DeclarativeUI::SmartComponent*, bool)
{
    for (size_t i = 0; i < mComponents.size(); ++i)
    {
        // The component's own flag: a hidden parent does not count.
        if (mComponents[i]->isVisible())
        {
            mSendFirstVisibleSignal(static_cast<int>(i));
            return;
        }
    }
}

// With the list empty, later scans find nothing to send and the destructor never touches the
// deleted component.
void MultiComponentListener::onSmartComponentDeleted(DeclarativeUI::SmartComponent*)
{
    // The others may outlive it, but the list no longer means what the view
    // said. The deleted one has emptied its own listener set already.
    for (DeclarativeUI::SmartComponent* component : mComponents)
        component->RemoveListener(this);
    mComponents.clear();
}

} // namespace Brenvik::JuceBrenvikLib
