/*
 * Keeps the node tree consistent while its branches are rebuilt, and answers what a node offers
 * and highlights. A node's items come from one of two places, its filter list when it is
 * controllerBacked or its child nodes otherwise, and the counting and naming functions hide that
 * difference from callers.
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowsingTree.h"

#include <utility>

#include "jucebrenviklib/src/core/PresetBrowser/SmartFilledController.h"

namespace Brenvik::JuceBrenvikLib
{

void PresetBrowsingTree::LeaveBranch(Node& branch)
{
    // Climbs from the current node towards the root. If the climb passes a direct child of branch,
    // the walk stood below it; a walk on branch itself or in another branch stays put.
    for (const Node* node = mCurrent; node != nullptr; node = node->parent)
    {
        if (node->parent == &branch)
        {
            mCurrent = &branch;
            return;
        }
    }
}

PresetBrowsingTree::Node& PresetBrowsingTree::AddNode(Node& parent, const std::string& name, int32_t kind,
                                                      SmartFilledController* list, juce::Component* itemView)
{
    auto node = std::make_unique<Node>();
    node->name = name;
    node->kind = kind;
    node->list = list;
    node->itemView = itemView;
    node->parent = &parent;
    parent.children.push_back(std::move(node));
    // Nodes are held by unique_ptr, so this reference stays valid when later siblings make the
    // vector grow.
    return *parent.children.back();
}

PresetBrowsingTree::Node& PresetBrowsingTree::FindOrAddNode(Node& parent, const std::string& name,
                                                            int32_t kind)
{
    for (const auto& child : parent.children)
        if (child->kind == kind && child->name == name)
            return *child;
    return AddNode(parent, name, kind, nullptr, nullptr);
}

int32_t PresetBrowsingTree::CountItems(const Node& node)
{
    if (node.controllerBacked && node.list != nullptr)
        return static_cast<int32_t>(node.list->GetVisibleItemIndexes().size());
    return static_cast<int32_t>(node.children.size());
}

std::string PresetBrowsingTree::HighlightedName(const Node& node)
{
    // For a list, highlighted is an item index passed on unchecked; the range test below covers
    // child nodes only.
    if (node.controllerBacked && node.list != nullptr)
        return node.list->GetItemAt(node.highlighted);
    if (node.highlighted < 0 || static_cast<size_t>(node.highlighted) >= node.children.size())
        return {};
    return node.children[static_cast<size_t>(node.highlighted)]->name;
}

} // namespace Brenvik::JuceBrenvikLib
