/*
 * Decides which widget the Tab key reaches next within a tree of layers. A layer first holds only
 * names; AddChildren resolves them to widgets and registers the layer as their listener.
 * GetNextComponent then computes the next widget from the remembered positions and the entry
 * flags, descending into nested layers or climbing to the parent. The child position follows the
 * focus callback, which also updates the sub-layer positions of all ancestors, so a request alone
 * does not advance it. Widgets are held as plain pointers and must be unhooked when either side is
 * destroyed.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/AccessibilityLayer.h"

#include <algorithm>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/layout/AccessibilityLayersManager.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

// Only the declaration is stored. Widgets arrive through AddChildren, and parent and nested layers
// through the manager's calls.
AccessibilityLayer::AccessibilityLayer(AccessibilityLayersManager& manager, const std::string& name,
                                       const LayerDescription& description)
    : ISmartComponentListener(name), mManager(manager), mKeepFocus(description.keepFocus),
      mIndex(description.index), mParentName(description.parentName), mChildNames(description.componentNames)
{
}

AccessibilityLayer::~AccessibilityLayer()
{
    for (SmartComponent* child : mChildren)
    {
        // The widgets may outlive the layer and must not call back into it.
        child->RemoveListener(this);
        child->setWantsKeyboardFocus(false);
        // Key handling reaches the manager through this reference.
        if (child->GetAccessibilityLayer() == this)
            child->SetAccessibilityLayer(nullptr);
    }
}

IAccessibilityLayersManager* AccessibilityLayer::GetLayersManager() const
{
    return &mManager;
}

// Must run once the widgets exist. If a name fails, the children added before it stay registered
// until the destructor unhooks them.
void AccessibilityLayer::AddChildren(DeclarativeUI::SShared& shared)
{
    for (const std::string& name : mChildNames)
    {
        SmartComponent* widget = nullptr;
        // The component map is searched first, and the root component is considered only when the
        // map lacks the name. A root that is not a SmartComponent gives null and ends in the same
        // error as an unknown name.
        if (const auto found = shared.mComponents.find(name); found != shared.mComponents.end())
            widget = found->second;
        else if (shared.mRootComponent != nullptr && shared.mRootComponent->getName().toStdString() == name)
            widget = dynamic_cast<SmartComponent*>(shared.mRootComponent);
        if (widget == nullptr)
            BRENVIK_THROW("[AccessibilityLayer] The component " + name +
                          ", child of the accessibility layer " + GetName() + " has not been found.");
        AddChild(widget, static_cast<int32_t>(mChildren.size()));
    }
}

bool AccessibilityLayer::AddChild(SmartComponent* widget, int32_t position)
{
    // A position equal to the number of children is valid and appends.
    if (widget == nullptr || position < 0 || position > static_cast<int32_t>(mChildren.size()))
        return false;
    // Tested before anything is changed, so the throw leaves both the layer and the widget as they
    // were.
    if (std::find(mChildren.begin(), mChildren.end(), widget) != mChildren.end())
        BRENVIK_THROW("[AccessibilityLayer] The component " + widget->getName().toStdString() +
                      " is already a child of " + GetName());
    // The walk stays on the widget it stood on.
    if (position == mCurrentChildIndex)
        ++mCurrentChildIndex;
    mChildren.insert(mChildren.begin() + position, widget);
    // These three calls are what the destructor takes back: the widget's layer pointer, the
    // listener and the wish for keyboard focus.
    widget->SetAccessibilityLayer(this);
    widget->AddListener(this);
    widget->setWantsKeyboardFocus(true);
    return true;
}

SmartComponent* AccessibilityLayer::BoundaryChild(bool forward) const
{
    if (mChildren.empty())
        return nullptr;
    return forward ? mChildren.front() : mChildren.back();
}

AccessibilityLayer* AccessibilityLayer::BoundarySubLayer(bool forward) const
{
    if (mSubLayers.empty())
        return nullptr;
    return forward ? mSubLayers.front() : mSubLayers.back();
}

bool AccessibilityLayer::HasShowingChild() const
{
    return std::any_of(mChildren.begin(), mChildren.end(),
                       [](const SmartComponent* c) { return c->isShowing(); });
}

// In order, a layer offers its boundary child if just entered, its boundary sub-layer if that is
// still due, the neighbouring child, the neighbouring sub-layer, a wrap within itself if it keeps
// the focus, and finally its parent.
SmartComponent* AccessibilityLayer::GetNextComponent(bool forward)
{
    // Every pass either returns, moves a layer's sub-layer index one way or
    // climbs: the tree has no cycle (the manager refuses them), so the walk
    // ends.
    AccessibilityLayer* layer = this;
    while (true)
    {
        // The walk has come from outside, so the remembered child position is ignored and the
        // layer starts at its edge. The flag serves one request; a layer without children falls
        // through.
        if (layer->mEntered && !layer->mChildren.empty())
        {
            layer->mEntered = false;
            return layer->BoundaryChild(forward);
        }
        // This flag outlives the one above. A newly entered layer with both children and
        // sub-layers therefore gives its boundary child first and goes into the sub-layer on the
        // next request, before its other children.
        if (layer->mEnterSubLayer && !layer->mSubLayers.empty())
        {
            layer->mEnterSubLayer = false;
            AccessibilityLayer* sub = layer->BoundarySubLayer(forward);
            if (!sub->mChildren.empty())
                return sub->BoundaryChild(forward);
            // The sub-layer has no widgets of its own, so the walk restarts one level further
            // down, marked as entered.
            if (AccessibilityLayer* inner = sub->BoundarySubLayer(forward))
            {
                inner->MarkEntered();
                return inner->GetNextComponent(forward);
            }
        }
        const auto childCount = static_cast<int32_t>(layer->mChildren.size());
        const auto subCount = static_cast<int32_t>(layer->mSubLayers.size());
        if (forward)
        {
            // With three children and position 1 this returns child 2; at position 2 the children
            // are used up and the sub-layers follow.
            if (layer->mCurrentChildIndex + 1 < childCount)
                return layer->mChildren[static_cast<size_t>(layer->mCurrentChildIndex + 1)];
            if (layer->mCurrentSubLayerIndex + 1 < subCount)
            {
                ++layer->mCurrentSubLayerIndex;
                layer = layer->mSubLayers[static_cast<size_t>(layer->mCurrentSubLayerIndex)];
                layer->MarkEntered();
                continue;
            }
        }
        else
        {
            // Removed widgets may leave the index past the end.
            const int32_t current = std::min(layer->mCurrentChildIndex, childCount);
            // With two children left and a position of 4, current is 2 and the last child is
            // returned.
            if (current > 0)
                return layer->mChildren[static_cast<size_t>(current - 1)];
            const int32_t currentSub = std::min(layer->mCurrentSubLayerIndex, subCount);
            if (currentSub > 0)
            {
                layer->mCurrentSubLayerIndex = currentSub - 1;
                layer = layer->mSubLayers[static_cast<size_t>(layer->mCurrentSubLayerIndex)];
                layer->MarkEntered();
                continue;
            }
        }
        // Wraps only while a child is showing; otherwise the walk would be held in a layer where
        // nothing can be seen.
        if (layer->mKeepFocus && layer->HasShowingChild())
        {
            layer->mEntered = false;
            layer->mEnterSubLayer = true;
            return layer->BoundaryChild(forward);
        }
        if (layer->mParent != nullptr)
        {
            // The parent is not marked as entered, so it goes on from its own positions and does
            // not start over.
            layer = layer->mParent;
            continue;
        }
        // The top of the tree is used up, so the walk begins again at the root layer, from the end
        // that matches the direction.
        return mManager.GetBoundaryComponent(mManager.GetRootLayer(), forward);
    }
}

void AccessibilityLayer::onSmartComponentFocusGained(SmartComponent* widget)
{
    if (const auto found = std::find(mChildren.begin(), mChildren.end(), widget); found != mChildren.end())
        mCurrentChildIndex = static_cast<int32_t>(found - mChildren.begin());
    // Each ancestor is pointed at the branch that holds the focus, so a later climb continues from
    // there.
    for (AccessibilityLayer* layer = this; layer->mParent != nullptr; layer = layer->mParent)
    {
        const std::vector<AccessibilityLayer*>& siblings = layer->mParent->mSubLayers;
        const auto found = std::find(siblings.begin(), siblings.end(), layer);
        if (found == siblings.end())
            break;
        layer->mParent->mCurrentSubLayerIndex = static_cast<int32_t>(found - siblings.begin());
    }
}

void AccessibilityLayer::onSmartComponentDeleted(SmartComponent* widget)
{
    if (widget == nullptr)
        return;
    // The focus moves on as Tab would before the widget goes.
    if (widget->hasKeyboardFocus(true))
        widget->SmartComponent::keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
    widget->setWantsKeyboardFocus(false);
    // Erased only after the Tab step, which counts from the widget's place: in a list of three
    // with the middle one focused, erasing first would make the walk skip the third.
    if (const auto found = std::find(mChildren.begin(), mChildren.end(), widget); found != mChildren.end())
        mChildren.erase(found);
    // A widget that has since been given to another layer keeps that layer.
    if (widget->GetAccessibilityLayer() == this)
        widget->SetAccessibilityLayer(nullptr);
}

} // namespace Brenvik::JuceBrenvikLib
