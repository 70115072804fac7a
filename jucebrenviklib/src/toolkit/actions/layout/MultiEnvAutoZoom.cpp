/*
 * Answers a request signal with the largest end position among a set of envelope editors. Create
 * resolves the named children to built components and hands them to AddEditor, and the slot
 * registered in the constructor runs GetLastPointPosition at the moment of the request. Nothing is
 * cached, so the answer follows edits made since the last one.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/MultiEnvAutoZoom.h"

#include <algorithm>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/DraggablePoint.h"

namespace Brenvik::JuceBrenvikLib
{

MultiEnvAutoZoom::MultiEnvAutoZoom(const std::string& name) : ISmartComponentListener(name)
{
    RegisterSignal<void(double)>("SendLastPtPosition", e_void_double, &mSendLastPtPositionSignal);
    // The answer is sent from inside the slot call, so a listener has it before the call returns.
    // Listeners must be connected before they ask.
    RegisterSlot<void()>("LastPtPositionAsked", e_void_void,
                         [this] { mSendLastPtPositionSignal(static_cast<double>(GetLastPointPosition())); });
}

MultiEnvAutoZoom::~MultiEnvAutoZoom() = default;

MultiEnvAutoZoom* MultiEnvAutoZoom::Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    auto action = std::make_unique<MultiEnvAutoZoom>(name);
    // A null node gives an action without editors, not an error.
    for (const XmlNode* child = node != nullptr ? node->first_node() : nullptr; child != nullptr;
         child = child->next_sibling())
    {
        // Comments and text between the children are skipped; they would otherwise be refused as
        // unknown nodes.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element(NameOf(child));
        const XmlAttribute* nameAttribute = XMLUtils::GetAttribute("name", child, nullptr);
        if (element != "comp" || nameAttribute == nullptr)
            BRENVIK_THROW("[MultiEnvAutoZoom] Unknown node " + element + ", or missing name attribute");
        const std::string widgetName(ValueOf(nameAttribute));
        const auto found = shared.mComponents.find(widgetName);
        // A name registered with a null component is treated like an unknown name.
        if (found == shared.mComponents.end() || found->second == nullptr)
            BRENVIK_THROW("The component " + widgetName + " has not been found.");
        // The check is made here so that a wrong widget is reported while building;
        // GetLastPointPosition would silently pass over it.
        if (dynamic_cast<DraggablePoint::Owner*>(found->second) == nullptr)
            BRENVIK_THROW("[MultiEnvAutoZoom] Node " + element + " is not a DraggablePoint::Owner");
        action->AddEditor(*found->second);
    }
    return action.release();
}

void MultiEnvAutoZoom::AddEditor(DeclarativeUI::SmartComponent& widget)
{
    mEditors.emplace_back(&widget);
}

float MultiEnvAutoZoom::GetLastPointPosition() const
{
    // Starting from 0 fixes the answer for an empty list and for negative ends alike. Ends of 0.25
    // and 0.8 give 0.8.
    float furthest = 0.0f;
    for (const auto& editor : mEditors)
        if (auto* owner = dynamic_cast<DraggablePoint::Owner*>(editor.getComponent()))
            furthest = std::max(furthest, owner->GetEndPosition());
    return furthest;
}

} // namespace Brenvik::JuceBrenvikLib
