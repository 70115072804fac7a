/*
 * Builds and edits the tree behind a multi-column browser and walks it in the order the user sees.
 * A parent owns its children through the children list, while childrenByName, parent and index are
 * links into that structure that AddChild, the removals and Rename must keep in step with it. Step
 * repeats Neighbour, which first tries the siblings through SiblingStep, then climbs to an
 * ancestor's neighbour and uses Descend to return to the starting column. That walk relies on
 * correct depth and index values, which AddChild sets when a node is attached.
 */
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeNode.h"

#include <cstdlib>
#include <unordered_set>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The context must point to an int64_t, the number of levels to add; AddChild passes the address
// of its local shift.
void ShiftDepth(void* context, MCBTreeNode* node)
{
    node->depth += *static_cast<const int64_t*>(context);
}

// Down first (forward) or last children while above depth; the root is
// always passed through when rootRule is set.
MCBTreeNode* Descend(MCBTreeNode* node, int64_t depth, bool forward, bool rootRule)
{
    MCBTreeNode* current = node;
    while (current->HasChildren() && (current->depth < depth || (rootRule && current->parent == nullptr)))
    {
        // Going backward enters by the last child, so that stepping back from k1 reaches the last
        // entry of the category before it, not the first.
        current = current->ChildAtIndex(forward ? 0 : current->ChildCount() - 1);
        if (current == nullptr || current->IsLeaf())
            return current;
    }
    return current;
}

} // namespace

MCBTreeNode::MCBTreeNode(std::string_view nodeName, bool leaf) : MCBTreeNode(nodeName, nodeName, leaf)
{
}

// A new node has no parent and no index, and depth 0, until AddChild attaches it; whether it is a
// leaf can never change.
MCBTreeNode::MCBTreeNode(std::string_view nodeName, std::string_view nodePathText, bool leaf)
    : name(nodeName), pathText(nodePathText), isLeaf(leaf)
{
}

// Destroying a node destroys its whole subtree, since children owns the nodes below; pointers to
// them held elsewhere then dangle.
MCBTreeNode::~MCBTreeNode() = default;

// The flag has no effect in this class. No separator is added: b2 under Bass gives Bassb2 when the
// root's text is empty.
std::string MCBTreeNode::GetPath(bool) const
{
    if (parent == nullptr)
        return pathText;
    return parent->GetPath(false) + pathText;
}

uint64_t MCBTreeNode::AddChild(std::unique_ptr<MCBTreeNode> child)
{
    if (isLeaf)
    {
        BRENVIK_CHECK("gui", !IsLeaf(),
                      "MCBTreeNode::AddChild: node cannot be a leaf (dangles the unique_ptr)");
        return kNone;
    }
    if (child == nullptr)
        return kNone;
    const uint64_t position = children.size();
    child->parent = this;
    child->index = position;
    // A subtree built on its own carries depths that do not fit here. A category at depth 0 put
    // under a parent at depth 0 gives a shift of 1, added to the category and to each node below
    // it.
    if (child->depth != depth + 1)
    {
        int64_t shift = depth + 1 - child->depth;
        ForEachNode(child.get(), &shift, &ShiftDepth);
    }
    // The name must be entered before the move below empties child. With duplicate names the
    // lookup gives the child added last, though both stay in the list.
    childrenByName[std::string(child->GetName())] = child.get();
    children.push_back(std::move(child));
    return position;
}

void MCBTreeNode::ForgetChildName(const MCBTreeNode* child)
{
    // The entry may belong to a sibling that took the same name later, so it is erased only when
    // it points to this child.
    const auto entry = childrenByName.find(std::string(child->GetName()));
    if (entry != childrenByName.end() && entry->second == child)
        childrenByName.erase(entry);
}

void MCBTreeNode::RemoveChildAt(uint64_t position)
{
    if (position >= children.size())
        return;
    for (auto slot = children.begin(); slot != children.end(); ++slot)
    {
        // The search goes by index and not by slot, as the two can differ while the tree is being
        // restructured.
        if (*slot != nullptr && (*slot)->index == position)
        {
            // This must precede the erase, which destroys the node and would leave its pointer in
            // the lookup.
            ForgetChildName(slot->get());
            children.erase(slot);
            for (const std::unique_ptr<MCBTreeNode>& child : children)
            {
                // Indexes close up behind the gap: after removing 1 from 0, 1, 2, the child with
                // index 2 gets 1.
                if (child != nullptr && child->index.has_value() && *child->index >= position)
                    child->index = *child->index - 1;
            }
            return;
        }
    }
}

void MCBTreeNode::ClearChildren()
{
    childrenByName.clear();
    children.clear();
}

void MCBTreeNode::RemoveEmptyChildren()
{
    std::vector<std::unique_ptr<MCBTreeNode>> kept;
    kept.reserve(children.size());
    for (std::unique_ptr<MCBTreeNode>& child : children)
    {
        if (child == nullptr)
            continue;
        // Only direct children are examined. A category whose own children are all empty
        // categories stays unless it was cleaned up before its parent.
        if (!child->IsLeaf() && !child->HasChildren())
        {
            ForgetChildName(child.get());
            continue;
        }
        kept.push_back(std::move(child));
    }
    // Dropped categories are still owned by the old list and are destroyed here, after their names
    // have left the lookup.
    children = std::move(kept);
    for (size_t position = 0; position < children.size(); ++position)
        children[position]->index = position;
}

void MCBTreeNode::Rename(std::string_view newName)
{
    // The old entry is found through the current name, so it has to go before name changes. The
    // path text is left as it is.
    if (parent != nullptr)
        parent->ForgetChildName(this);
    name = newName;
    if (parent != nullptr)
        parent->childrenByName[name] = this;
}

MCBTreeNode* MCBTreeNode::ChildAtIndex(uint64_t position) const
{
    // Normally slot and index agree and this answers at once; the search below serves a list under
    // restructuring. An index nobody has gives null.
    if (position < children.size() && children[position] != nullptr && children[position]->index == position)
        return children[position].get();
    for (const std::unique_ptr<MCBTreeNode>& child : children)
    {
        if (child != nullptr && child->index == position)
            return child.get();
    }
    return nullptr;
}

MCBTreeNode* MCBTreeNode::FindChild(std::string_view childName) const
{
    const auto entry = childrenByName.find(std::string(childName));
    return entry == childrenByName.end() ? nullptr : entry->second;
}

bool MCBTreeNode::IsWithin(const MCBTreeNode* node) const
{
    // The walk starts at this node, so a node is within itself; a null argument gives false.
    for (const MCBTreeNode* current = this; current != nullptr; current = current->parent)
    {
        if (current == node)
            return true;
    }
    return false;
}

void MCBTreeNode::CollectLeaves(std::vector<MCBTreeNode*>& leaves)
{
    if (isLeaf)
    {
        leaves.push_back(this);
        return;
    }
    for (const std::unique_ptr<MCBTreeNode>& child : children)
    {
        if (child != nullptr)
            child->CollectLeaves(leaves);
    }
}

MCBTreeNode* MCBTreeNode::GetRandomLeaf(const std::vector<MCBTreeNode*>& nodes)
{
    std::vector<MCBTreeNode*> leaves;
    for (MCBTreeNode* node : nodes)
    {
        if (node != nullptr)
            node->CollectLeaves(leaves);
    }
    if (leaves.empty())
        return nullptr;
    // Each collected leaf counts once, whatever its category's size: with k1, k2 and p1 collected,
    // a rand() of 7 picks position 1, which is k2. A leaf under two of the given nodes is listed
    // twice and comes up more often.
    return leaves[static_cast<size_t>(std::rand()) % leaves.size()];
}

MCBTreeNode* MCBTreeNode::FindNodeByPath(std::string_view path)
{
    std::vector<std::string_view> segments;
    SplitStringView(path, segments, "/");
    MCBTreeNode* current = this;
    for (std::string_view segment : segments)
    {
        // Segments are matched against child names, not path texts, and the first one without a
        // match ends the search.
        current = current->FindChild(segment);
        if (current == nullptr)
            return nullptr;
    }
    return current;
}

bool MCBTreeNode::FindNodeIf(const std::function<bool(const MCBTreeNode*)>& predicate) const
{
    // A child is tested before its own subtree, and the first match stops the search; this node
    // itself is not tested.
    for (const std::unique_ptr<MCBTreeNode>& child : children)
    {
        if (child != nullptr && (predicate(child.get()) || child->FindNodeIf(predicate)))
            return true;
    }
    return false;
}

MCBTreeNode* MCBTreeNode::GetNext(bool wrapInParent)
{
    return Neighbour(true, wrapInParent);
}

MCBTreeNode* MCBTreeNode::GetPrevious(bool wrapInParent)
{
    return Neighbour(false, wrapInParent);
}

// The first sibling in the direction that is a leaf or a category with
// children. Each sibling is looked at once at most, so a row of empty
// categories under wrap-around ends the walk instead of circling.
MCBTreeNode* MCBTreeNode::SiblingStep(bool forward, bool wrapInParent)
{
    // The caller must make sure that parent and index are set, since both are used unchecked.
    const uint64_t count = parent->children.size();
    uint64_t position = *index;
    // With wrap-around, the last of the count looks falls on the starting node: from position 1 of
    // 3 the order is 2, 0, 1. A leaf without siblings is thus its own neighbour.
    for (uint64_t visited = 0; visited < count; ++visited)
    {
        if (forward)
        {
            if (position + 1 < count)
                ++position;
            else if (wrapInParent)
                position = 0;
            else
                return nullptr;
        }
        else
        {
            if (position > 0)
                --position;
            else if (wrapInParent && count > 0)
                position = count - 1;
            else
                return nullptr;
        }
        MCBTreeNode* sibling = parent->ChildAtIndex(position);
        if (sibling == nullptr)
            return nullptr;
        if (sibling->IsLeaf() || sibling->HasChildren())
            return sibling;
    }
    return nullptr;
}

MCBTreeNode* MCBTreeNode::Neighbour(bool forward, bool wrapInParent)
{
    // The root has no neighbours, which also ends the recursion through the ancestors below.
    if (parent == nullptr)
        return nullptr;
    if (index.has_value())
    {
        if (MCBTreeNode* sibling = SiblingStep(forward, wrapInParent))
            return sibling;
    }
    // Without wrapping, b3 as the last leaf of Bass finds no sibling, so Bass is asked for its
    // neighbour; that is Keys, and descending to b3's depth gives k1.
    for (MCBTreeNode* ancestor = parent; ancestor != nullptr; ancestor = ancestor->parent)
    {
        // Neighbours can lead round in a circle, so meeting a candidate a second time ends the
        // search at this ancestor.
        std::unordered_set<const MCBTreeNode*> visited;
        for (MCBTreeNode* candidate = ancestor->Neighbour(forward, wrapInParent);
             candidate != nullptr && visited.insert(candidate).second;
             candidate = candidate->Neighbour(forward, wrapInParent))
        {
            if (candidate->IsLeaf())
                return candidate;
            if (candidate->HasChildren())
                return Descend(candidate, depth, forward, false);
        }
    }
    if (parent->IsLeaf())
        return parent;
    // This is what wraps the top level: going forward from the last category, the parent is the
    // root, and the descent yields its first child.
    return Descend(parent, depth, forward, true);
}

MCBTreeNode* MCBTreeNode::Step(int count, int direction, bool wrapInParent, bool descendToLeaf)
{
    // Any direction other than 1 moves backward.
    const bool forward = direction == 1;
    MCBTreeNode* node = this;
    for (int move = 0; move < count; ++move)
    {
        MCBTreeNode* next = node->Neighbour(forward, wrapInParent);
        // With no neighbour left, the remaining moves are dropped and the node reached so far
        // counts; a count of zero or less makes no move.
        if (next == nullptr)
            break;
        node = next;
    }
    if (!descendToLeaf || node->IsLeaf())
        return node;
    // The root, at depth -1, is never descended from. A category without children is returned as
    // it is, so the result need not be a leaf.
    while (node->HasChildren() && node->depth != -1)
    {
        node = node->ChildAtIndex(forward ? 0 : node->ChildCount() - 1);
        if (node == nullptr || node->IsLeaf())
            return node;
    }
    return node;
}

std::string_view MCBFileBrowserTreeNode::GetDisplayName() const
{
    // The result is a view into the node's name and is no longer valid once the name changes.
    std::string_view file = GetName();
    const size_t separator = file.find_last_of("/\\");
    if (separator != std::string_view::npos)
        file.remove_prefix(separator + 1);
    // Folders are cut off first, so a dot in a folder name does no harm. Only the last extension
    // goes: Pads/Warm.v2.wav gives Warm.v2, while a name such as .wav gives an empty text.
    const size_t dot = file.rfind('.');
    return dot == std::string_view::npos ? file : file.substr(0, dot);
}

std::string MCBFileBrowserTreeNode::GetPath(bool withoutOwnText) const
{
    // The nearest path root ends the climb. For b1 in Bass under the path root Root this gives
    // Root/Bass/b1, or Root/Bass/ without its own text.
    if (isPathRoot || parent == nullptr)
        return withoutOwnText ? std::string() : pathText;
    return parent->GetPath(false) + "/" + (withoutOwnText ? std::string() : pathText);
}

void ForEachNode(MCBTreeNode* node, void* context, void (*callback)(void*, MCBTreeNode*))
{
    callback(context, node);
    // The size is read again on each pass, so children that callback adds to node are visited too;
    // empty slots are skipped.
    for (size_t position = 0; position < node->children.size(); ++position)
    {
        if (MCBTreeNode* child = node->children[position].get())
            ForEachNode(child, context, callback);
    }
}

} // namespace Brenvik::JuceBrenvikLib
