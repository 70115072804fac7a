/*
 * Places one component against an edge of another and repeats this whenever a watched component
 * changes. Create turns the XML element into an ordered list of placements, and the constructor
 * registers the "reposition" slot and listens to the references and conditions. Notifications and
 * the slot all end in Reposition, which offers the placements to ApplyInfo in order and stops at
 * the first one taken. The deletion of a watched component switches the object off for good.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/RelativePositionner.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "basictools/CException.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLTypes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Null means that the attribute is absent, which callers may accept; a name that is given but
// unknown throws. Constants are replaced before the lookup, so the name may come from one.
DeclarativeUI::SmartComponent* FindRelativePositionnerComponent(DeclarativeUI::SShared& shared,
                                                                const XmlAttribute* attribute,
                                                                const std::string& name)
{
    if (attribute == nullptr)
        return nullptr;
    const std::string componentName = shared.ReplaceConstants(ValueOf(attribute));
    DeclarativeUI::SmartComponent* component = FindBuiltComponent(shared, componentName);
    if (component == nullptr)
        BRENVIK_THROW("Component " + componentName + " not found for Positionner " + name);
    return component;
}

// floor(v + 0.5) in single precision, as an integer.
int RoundRelativeOffset(float value)
{
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    return static_cast<int>(std::floor(value + 0.5f));
}

} // namespace

// Nothing is moved here; the first placement waits for a notification, the slot or onAllGUILoaded.
// The placed component is not watched unless it also serves as a reference or condition.
RelativePositionner::RelativePositionner(const std::string& name, DeclarativeUI::SmartComponent* component,
                                         const std::vector<SRelativePositionnerInfo>& infos)
    : ISmartComponentListener(name), mComponent(component), mInfos(infos)
{
    RegisterSlot<void()>("reposition", e_void_void, std::function<void()>([this] { Reposition(); }));
    for (const SRelativePositionnerInfo& info : mInfos)
    {
        if (info.reference != nullptr)
            info.reference->AddListener(this);
        if (info.condition != nullptr)
            info.condition->AddListener(this);
    }
}

// Detaches from components that may outlive this object and would otherwise notify a dead
// listener. After a deletion notice the list is empty and nothing is touched.
RelativePositionner::~RelativePositionner()
{
    for (const SRelativePositionnerInfo& info : mInfos)
    {
        if (info.reference != nullptr)
            info.reference->RemoveListener(this);
        if (info.condition != nullptr)
            info.condition->RemoveListener(this);
    }
}

RelativePositionner* RelativePositionner::Create(const void* opaqueNode, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const XmlNode*>(opaqueNode);
    const XmlAttribute* comp = node->first_attribute("comp");
    XMLUtils::RequireAttribute(comp, __FILE__, __LINE__, "comp");
    DeclarativeUI::SmartComponent* component = FindRelativePositionnerComponent(shared, comp, name);

    std::vector<SRelativePositionnerInfo> infos;
    // The order of the condition elements is their priority in Reposition.
    for (const XmlNode* condition = node->first_node("condition"); condition != nullptr;
         condition = condition->next_sibling("condition"))
        infos.push_back(GetInfo(condition, name, shared));
    // Without condition children the element itself describes the single placement. With them, its
    // own placement attributes are not read.
    if (infos.empty())
        infos.push_back(GetInfo(node, name, shared));
    return new RelativePositionner(name, component, infos);
}

SRelativePositionnerInfo RelativePositionner::GetInfo(const void* opaqueNode, const std::string& name,
                                                      DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const XmlNode*>(opaqueNode);
    SRelativePositionnerInfo info;
    info.reference = FindRelativePositionnerComponent(shared, node->first_attribute("reference_comp"), name);
    info.condition = FindRelativePositionnerComponent(shared, node->first_attribute("if_comp"), name);
    if (const XmlAttribute* direction = node->first_attribute("direction"))
    {
        const std::string word = shared.ReplaceConstants(ValueOf(direction));
        static const char* const kRelativeDirections[] = {"top", "bottom", "left", "right"};
        // -1 marks a word that matched nothing. Without the attribute the direction stays 0, top.
        info.direction = -1;
        for (int32_t i = 0; i < 4; ++i)
        {
            if (word == kRelativeDirections[i])
                info.direction = i;
        }
        if (info.direction < 0)
            BRENVIK_THROW("Direction " + word + " unknown for Positionner " + name);
    }
    // atof yields 0 for text that does not start with a number. Unlike the direction, the offset
    // is read without replacing constants.
    if (const XmlAttribute* offset = node->first_attribute("offset"))
        info.offset = static_cast<float>(std::atof(std::string(ValueOf(offset)).c_str()));
    if (const XmlAttribute* adaptSize = node->first_attribute("adapt_size"))
        info.adaptSize = ParseBoolAttributeValue(ValueOf(adaptSize), "adapt_size", name);
    if (const XmlAttribute* adaptVisibility = node->first_attribute("adapt_visibility"))
        info.adaptVisibility = ParseBoolAttributeValue(ValueOf(adaptVisibility), "adapt_visibility", name);
    // ApplyInfo uses the reference without a null check and relies on this throw.
    if (info.reference == nullptr)
        BRENVIK_THROW("reference_comp is mandatory for repositionner " + name);
    return info;
}

void RelativePositionner::Reposition()
{
    // Showing or moving the component below can notify listeners and lead back here; such a nested
    // call is dropped.
    if (mRepositioning)
        return;
    mRepositioning = true;
    for (const SRelativePositionnerInfo& info : mInfos)
    {
        if (ApplyInfo(info))
            break;
    }
    mRepositioning = false;
}

// True means that the search ends, not that something moved. False lets Reposition try the next
// placement.
bool RelativePositionner::ApplyInfo(const SRelativePositionnerInfo& info)
{
    if (mDisabled || mComponent == nullptr)
        return false;
    if (info.condition != nullptr && !info.condition->GetRequestedVisible())
        return false;
    // Must come before the visibility test below: a reference that is shown again brings the
    // component back in time to be placed in the same call.
    if (info.adaptVisibility)
        mComponent->setVisible(info.reference->GetRequestedVisible());
    // A hidden component keeps its bounds, yet the placement counts as taken, so later ones are
    // not tried.
    if (!mComponent->GetRequestedVisible())
        return true;

    const int w = mComponent->getWidth();
    const int h = mComponent->getHeight();
    const juce::Rectangle<int> r = info.reference->getBounds();
    juce::Rectangle<int> bounds = mComponent->getBounds();
    switch (info.direction)
    {
    case 0:
    case 1:
        // A positive offset moves the component down in both cases: into the reference for top,
        // away from it for bottom. With a height of 40, offset 0.25 and a reference from y 100 to
        // 120, top gives 100 - 40 + 10 = 70 and bottom 120 + 10 = 130.
        bounds.setY(info.direction == 0
                        ? r.getY() - h + RoundRelativeOffset(static_cast<float>(h) * info.offset)
                        : r.getBottom() + RoundRelativeOffset(static_cast<float>(h) * info.offset));
        if (info.adaptSize)
            bounds = bounds.withX(r.getX()).withWidth(r.getWidth());
        break;
    default:
        // The same along x, where a positive offset moves right. A width of 30 and offset -0.5 to
        // the right of an edge at 150 give 135, an overlap of 15.
        bounds.setX(info.direction == 2
                        ? r.getX() - w + RoundRelativeOffset(static_cast<float>(w) * info.offset)
                        : r.getRight() + RoundRelativeOffset(static_cast<float>(w) * info.offset));
        if (info.adaptSize)
            bounds = bounds.withY(r.getY()).withHeight(r.getHeight());
        break;
    }
    // The size adapts across the direction only: a 30 x 40 component below a 50 x 20 reference
    // becomes 50 x 40. The offset is measured along the other axis, so repeating the placement
    // gives the same bounds.
    bounds.setSize(info.adaptSize && info.direction < 2 ? r.getWidth() : w,
                   info.adaptSize && info.direction >= 2 ? r.getHeight() : h);
    mComponent->setBounds(bounds);
    return true;
}

void RelativePositionner::onSmartComponentDeleted(DeclarativeUI::SmartComponent*)
{
    // The placements may name the deleted component: none can be trusted.
    mDisabled = true;
    // Detach before clearing, since the list is the sole record of the components listened to.
    for (const SRelativePositionnerInfo& info : mInfos)
    {
        if (info.reference != nullptr)
            info.reference->RemoveListener(this);
        if (info.condition != nullptr)
            info.condition->RemoveListener(this);
    }
    mInfos.clear();
}

} // namespace Brenvik::JuceBrenvikLib
