/*
 * Moves a set of components to the places of a named layout and shows or hides them, leaving their
 * sizes alone. Create reads the layouts from XML, turns pixel positions into fractions of the
 * parent's size, and returns either a plain object driven by its "UseLayout" slot or one tied to a
 * discrete parameter. Both ways end in UseLayout, whose index picks a name from the declared
 * order, and the name then picks the layout. The parent is watched for deletion so that the
 * destructor does not touch it once it is gone.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/Positionner.h"

#include <algorithm>
#include <functional>

#include "basictools/CException.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLTypes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/basics/ViewLayoutNames.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The left (top) edge of an item: "x", else "center-x" less half the size,
// else where the component is now.
double ReadPositionnerEdge(DeclarativeUI::SShared& shared, const XmlNode* item, const char* edge,
                           const char* center, int size, int current)
{
    if (const XmlAttribute* value = item->first_attribute(edge))
        return XMLUtils::EvaluateWithConstants(shared, ValueOf(value));
    // For a center of 100 and a size of 50 the edge is 100 - 25 = 75. The size is the one the
    // component has while the view is built.
    if (const XmlAttribute* value = item->first_attribute(center))
        return XMLUtils::EvaluateWithConstants(shared, ValueOf(value)) - 0.5 * size;
    // The current place is kept like a declared one, so choosing this layout later brings the
    // component back to it.
    return current;
}

} // namespace

Positionner::Positionner(const std::string& name, const std::vector<PositionnerLayout>& layouts,
                         const std::vector<std::string>& layoutOrder, DeclarativeUI::SmartComponent* parent)
    : ISmartComponentListener(name), mLayouts(layouts), mLayoutOrder(layoutOrder), mParent(parent)
{
    // Every name in the order must have its layout. This runs before the listener is added: when a
    // constructor throws, its own destructor does not run, so a listener added earlier would stay
    // registered.
    for (const std::string& layoutName : mLayoutOrder)
    {
        if (std::none_of(mLayouts.begin(), mLayouts.end(),
                         [&](const PositionnerLayout& layout) { return layout.name == layoutName; }))
            BRENVIK_THROW("[Positionner] " + name + " - layout " + layoutName + " not found");
    }
    if (mParent != nullptr)
        mParent->AddListener(this);
}

// The parent is null here if none was given or if it was deleted first, and then there is nothing
// to unregister from.
Positionner::~Positionner()
{
    if (mParent != nullptr)
        mParent->RemoveListener(this);
}

// The node must point to an XmlNode, and the caller owns the object returned. The components named
// must already be built, since they are looked up here and a name that is not found throws.
Positionner* Positionner::Create(const void* opaqueNode, const std::string& name,
                                 DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const XmlNode*>(opaqueNode);
    const XmlAttribute* parentAttribute = node->first_attribute("parent");
    XMLUtils::RequireAttribute(parentAttribute, __FILE__, __LINE__, "parent");
    const std::string parentName = shared.ReplaceConstants(ValueOf(parentAttribute));
    DeclarativeUI::SmartComponent* parent = FindBuiltComponent(shared, parentName);
    if (parent == nullptr)
        BRENVIK_THROW(name + ": Component " + parentName + " not found.");
    // Positions are kept as fractions of the parent: an empty one has none.
    if (parent->getWidth() <= 0 || parent->getHeight() <= 0)
        BRENVIK_THROW("[Positionner] " + name + " - parent " + parentName + " has no size");
    // Set before any item is read, so that the expressions for positions can use the parent's
    // size. The entries replace earlier values of the same names and are left in the shared
    // constants afterwards.
    shared.mNumericConstants[std::string(ViewLayoutNames::ParentWidthVar)] = parent->getWidth();
    shared.mNumericConstants[std::string(ViewLayoutNames::ParentHeightVar)] = parent->getHeight();

    std::vector<PositionnerLayout> layouts;
    for (const XmlNode* layoutNode = node->first_node("layout"); layoutNode != nullptr;
         layoutNode = layoutNode->next_sibling("layout"))
    {
        const XmlAttribute* layoutAttribute = layoutNode->first_attribute("name");
        XMLUtils::RequireAttribute(layoutAttribute, __FILE__, __LINE__, "name");
        PositionnerLayout layout{shared.ReplaceConstants(ValueOf(layoutAttribute)), {}};
        // UseLayout takes the first layout with a matching name, so a second one of the same name
        // could never be reached.
        for (const PositionnerLayout& earlier : layouts)
        {
            if (earlier.name == layout.name)
                BRENVIK_THROW("[Positionner] " + name + " - layout " + layout.name + " already found");
        }
        for (const XmlNode* itemNode = layoutNode->first_node("component"); itemNode != nullptr;
             itemNode = itemNode->next_sibling("component"))
        {
            const XmlAttribute* itemAttribute = itemNode->first_attribute("name");
            XMLUtils::RequireAttribute(itemAttribute, __FILE__, __LINE__, "name");
            PositionnerItem item;
            item.componentName = shared.ReplaceConstants(ValueOf(itemAttribute));
            // A component may appear in several layouts but only once in each; otherwise the last
            // entry would silently win.
            for (const PositionnerItem& earlier : layout.items)
            {
                if (earlier.componentName == item.componentName)
                    BRENVIK_THROW("[Positionner] " + name + " - layout " + layout.name + " - component " +
                                  item.componentName + " already found");
            }
            item.component = FindBuiltComponent(shared, item.componentName);
            if (item.component == nullptr)
                BRENVIK_THROW("Component " + item.componentName + " not found for Positionner " + name);
            const double left = ReadPositionnerEdge(shared, itemNode, "x", "center-x",
                                                    item.component->getWidth(), item.component->getX());
            const double top = ReadPositionnerEdge(shared, itemNode, "y", "center-y",
                                                   item.component->getHeight(), item.component->getY());
            // A left edge of 50 in a parent 200 wide is kept as 0.25. The size check above rules
            // out a division by zero.
            item.relX = static_cast<float>(left) / static_cast<float>(parent->getWidth());
            item.relY = static_cast<float>(top) / static_cast<float>(parent->getHeight());
            // The attribute says "hide" while the item stores "visible", hence the negation.
            // Without the attribute the item keeps its default.
            if (const XmlAttribute* hide = itemNode->first_attribute("hide"))
                item.visible = !XMLUtils::StringToBoolWithConstants(ValueOf(hide), "hide", NameOf(itemNode),
                                                                    shared.mNumericConstants);
            layout.items.push_back(std::move(item));
        }
        layouts.push_back(std::move(layout));
    }

    // The order is a list apart from the layouts themselves: position 0 here is index 0 of
    // UseLayout. A name may be listed twice, so that two indexes give the same layout.
    const XmlNode* orderNode = node->first_node("layouts");
    CheckRequiredNode(orderNode, __FILE__, __LINE__, "layouts");
    std::vector<std::string> order;
    for (const XmlNode* item = orderNode->first_node("item"); item != nullptr;
         item = item->next_sibling("item"))
    {
        const XmlAttribute* itemName = item->first_attribute("name");
        XMLUtils::RequireAttribute(itemName, __FILE__, __LINE__, "name");
        order.push_back(shared.ReplaceConstants(ValueOf(itemName)));
    }

    // With a "param" attribute the choice of layout is tied to that parameter; without one it is
    // left to the slot.
    if (node->first_attribute("param") != nullptr)
    {
        const uint32_t paramId = ResolveActionParameter(shared, node, "param", name);
        return new PositionnerControlled(name, shared.mGenerator, paramId, layouts, order, parent);
    }
    return new Positionner(name, layouts, order, parent);
}

// Applies the layout at this position of the declared order. Components that the layout does not
// list keep their place and visibility.
void Positionner::UseLayout(int index)
{
    // An index outside the order changes nothing. The negative case is tested first, because the
    // cast to size_t would turn -1 into a huge number.
    if (index < 0 || static_cast<size_t>(index) >= mLayoutOrder.size())
        return;
    const std::string& layoutName = mLayoutOrder[static_cast<size_t>(index)];
    const auto layout =
        std::find_if(mLayouts.begin(), mLayouts.end(),
                     [&](const PositionnerLayout& candidate) { return candidate.name == layoutName; });
    // The constructor has already refused unknown names, so this is not expected; it keeps the
    // iterator from being dereferenced at the end.
    if (layout == mLayouts.end())
        return;
    for (const PositionnerItem& item : layout->items)
    {
        // Set before the parent is looked at, so a component outside the tree still gets its
        // visibility.
        item.component->setVisible(item.visible);
        // A component taken out of the tree has no place to go.
        const juce::Component* parent = item.component->getParentComponent();
        if (parent == nullptr)
            continue;
        // The parent's size is read on each call: 0.25 gives x 50 in a parent 200 wide and x 100
        // once it is 400 wide. The cast drops the fraction of a pixel.
        const auto x = static_cast<int>(item.relX * static_cast<float>(parent->getWidth()));
        const auto y = static_cast<int>(item.relY * static_cast<float>(parent->getHeight()));
        item.component->setBounds(x, y, item.component->getWidth(), item.component->getHeight());
    }
}

// Only the parent matters here. Clearing the pointer keeps the destructor from calling
// RemoveListener on a deleted component.
void Positionner::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    if (component == mParent)
        mParent = nullptr;
}

// Returns false for a name it does not know, without registering anything. The slot captures this
// object, so it must not be called after the object is destroyed.
bool Positionner::RegisterSlotImpl(const std::string& name)
{
    if (name != "UseLayout")
        return false;
    RegisterSlot<void(int)>("UseLayout", e_void_int,
                            std::function<void(int)>([this](int index) { UseLayout(index); }));
    return true;
}

PositionnerControlled::PositionnerControlled(const std::string& name,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             uint32_t paramId, const std::vector<PositionnerLayout>& layouts,
                                             const std::vector<std::string>& layoutOrder,
                                             DeclarativeUI::SmartComponent* parent)
    : Positionner(name, layouts, layoutOrder, parent)
{
    // A missing generator leaves the controller null and so ends in the same exception as a
    // controller that could not be made.
    if (generator != nullptr)
        mController = generator->CreateParameterController(paramId, nullptr, this);
    // The Positionner part is complete by now, so throwing from here on runs its destructor, which
    // takes the listener off the parent again.
    if (mController == nullptr)
        BRENVIK_THROW("[Positionner] " + name + " : no controller for its parameter");
    // The list holds a plain pointer; mController remains the owner.
    mParamList.push_back(mController.get());
    // The parameter's discrete index is used directly as the layout index, which a continuous
    // parameter could not supply.
    if (!mController->IsDiscrete())
        BRENVIK_THROW("[Positionner] " + name + " : associated parameter should be discrete");
    // One entry of the order for each value: a parameter with 3 items has the indexes 0 to 2 and
    // needs exactly 3 entries, so that no value falls outside the order.
    if (mController->GetItemCount() != static_cast<int32_t>(mLayoutOrder.size()))
        BRENVIK_THROW("[Positionner] " + name + " : expected " + std::to_string(mController->GetItemCount()) +
                      " layouts children");
}

// The binding goes before the Positionner part.
PositionnerControlled::~PositionnerControlled()
{
    // The list is emptied first, so it never holds a pointer to a controller already destroyed.
    mParamList.clear();
    mController.reset();
}

// The controller needs no null check, because the constructor throws when there is none.
void PositionnerControlled::ApplyParameterLayout()
{
    UseLayout(mController->GetDiscreteIndex());
}

} // namespace Brenvik::JuceBrenvikLib
