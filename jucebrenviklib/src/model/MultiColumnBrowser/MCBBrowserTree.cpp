/*
 * Builds, reshapes and queries the node tree behind a multi-column browser. Rebuild takes a tree
 * from its source, runs the reshaping steps in a fixed order and then stores plain pointers to the
 * chosen nodes. Those nodes belong to root, so the pointers are good only while that tree and the
 * nodes stand. The free functions hold the logic that needs no browser state: some climb parent
 * links to describe a node, others walk down the children to add, drop or collect nodes.
 */
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBBrowserTree.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeNode.h"

namespace Brenvik::JuceBrenvikLib
{

std::vector<uint64_t> IndexPath(const MCBTreeNode* node)
{
    std::vector<uint64_t> path;
    if (node == nullptr || !node->index.has_value())
        return path;
    // Climbs until the node without a parent, so the root adds no row, then reverses: for b2 in
    // "A{a1,B{b1,b2}}" it collects 1, 1, 0 and answers 0, 1, 1.
    for (const MCBTreeNode* current = node; current != nullptr && current->parent != nullptr;
         current = current->parent)
    {
        if (current->index.has_value())
            path.push_back(*current->index);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

int64_t RowCount(const MCBTreeNode* node)
{
    if (node == nullptr || node->parent == nullptr)
        return 0;
    if (node->parent->IsLeaf())
        return -1;
    return static_cast<int64_t>(node->parent->ChildCount());
}

std::vector<MCBItemSignal> SelectionSignals(const MCBTreeNode& leaf)
{
    std::vector<MCBItemSignal> signals;
    if (leaf.parent != nullptr)
    {
        signals.push_back({MCBParentItemNameChanged, std::string(leaf.parent->GetDisplayName())});
        const MCBTreeNode* top = &leaf;
        // Stops one level below the root: for A/B/b2 it ends at A, and for a leaf directly under
        // the root it stays on the leaf itself.
        while (top->parent != nullptr && top->parent->parent != nullptr)
            top = top->parent;
        signals.push_back({MCBFirstColumnItemNameChanged, std::string(top->GetDisplayName())});
    }
    signals.push_back({MCBItemNameChanged, std::string(leaf.GetDisplayName())});
    signals.push_back({MCBItemPathChanged, leaf.GetPath()});
    return signals;
}

void InsertDummyItem(MCBTreeNode& root, std::string_view dummyPath)
{
    std::vector<std::string> segments;
    SplitString(dummyPath, segments, "//", true);
    MCBTreeNode* current = &root;
    for (size_t position = 0; position < segments.size(); ++position)
    {
        // A leaf cannot take children, so a path that runs through one is abandoned. Nothing has
        // been added by then, since a node created here is a leaf only at the last segment.
        if (current->IsLeaf())
            return;
        MCBTreeNode* next = current->FindChild(segments[position]);
        if (next == nullptr)
        {
            auto node =
                std::make_unique<MCBTreeNode>(segments[position], "", position + 1 == segments.size());
            node->depth = current->depth + 1;
            // Taken before the move, which leaves the unique_ptr empty.
            next = node.get();
            current->AddChild(std::move(node));
        }
        current = next;
    }
    // An entry that was already in the tree is reused and marked as well; the root itself must not
    // be marked.
    if (current != &root)
        current->isDummy = true;
}

void PruneTree(MCBTreeNode& node, const std::function<bool(const MCBTreeNode&)>& keep)
{
    for (std::unique_ptr<MCBTreeNode>& child : node.children)
    {
        if (child == nullptr)
            continue;
        // Children are pruned before their parent is judged, so keep sees a category with only its
        // surviving children and can reject one that has become empty.
        PruneTree(*child, keep);
        if (!keep(*child))
        {
            // Must come before the reset, while the child still exists.
            node.ForgetChildName(child.get());
            child.reset();
        }
    }
    // The emptied slots are removed after the loop, because erasing inside it would invalidate the
    // iteration.
    std::erase(node.children, nullptr);
}

std::vector<MCBTreeNode*> RandomPool(MCBTreeNode& root, const MCBTreeNode* selected,
                                     const std::vector<std::string>& restrictionLines)
{
    std::vector<MCBTreeNode*> pool;
    const std::vector<uint64_t> path = IndexPath(selected);
    // The first index of the path is the row of the selected node's top-level category.
    const MCBTreeNode* const category = path.empty() ? nullptr : root.ChildAtIndex(path.front());
    if (category != nullptr)
    {
        for (const std::string& line : restrictionLines)
        {
            std::vector<std::string> fields;
            SplitString(line, fields, ";");
            if (std::find(fields.begin(), fields.end(), category->GetName()) == fields.end())
                continue;
            for (const std::string& field : fields)
            {
                // A field that names no top-level node is skipped: with Lead selected, the line
                // "Lead;Missing" gives Lead alone.
                if (MCBTreeNode* member = root.FindChild(field))
                    pool.push_back(member);
            }
        }
    }
    if (pool.empty())
        pool.push_back(&root);
    return pool;
}

uint32_t ParseArgbText(const std::string& text)
{
    constexpr uint32_t kNotSet = 0x00FFFFFFu;
    const char* const start = text.c_str();
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old value would be
    // mistaken for a failure.
    errno = 0;
    const unsigned long long value = std::strtoull(start, &end, 16);
    // strtoull accepts a minus sign and negates the number, so a minus within the part it consumed
    // is refused. Without any minus, find gives npos, which is never below that length.
    if (end == start || errno == ERANGE || text.find('-') < static_cast<size_t>(end - start))
        return kNotSet;
    // Longer numbers keep their low 32 bits: "1FF112233" gives 0xFF112233.
    return static_cast<uint32_t>(value & 0xFFFFFFFFu);
}

// Defined here, where MCBTreeNode is complete; the header only declares it, and destroying the
// unique_ptr needs the full type.
MCBBrowserTree::MCBBrowserTree() = default;
MCBBrowserTree::~MCBBrowserTree() = default;

MCBTreeNode* MCBBrowserTree::Rebuild(IMCBTreeSource& source, const std::string& resourcesFolder)
{
    // Both pointers refer to nodes of the old tree, so they are cleared before it is destroyed. If
    // the source then gives no tree, the browser stays consistently empty.
    selectedNode = nullptr;
    preSelectedNode = nullptr;
    root.reset();
    root = source.CreateDataTree();
    if (root == nullptr)
        return nullptr;
    // Inserted ahead of the data files and the filter, so both work on a tree that already holds
    // the entry.
    if (!settings.dummyItem.empty())
        InsertDummyItem(*root, settings.dummyItem);
    ApplyDataFiles(*root, settings.dataFiles, resourcesFolder);
    if (source.FiltersNodes())
        PruneTree(*root, [&source](const MCBTreeNode& node) { return source.KeepsNode(node); });
    // Runs after the filter, which leaves gaps in the indexes.
    source.FinalizeTree(*root);
    // Chosen last, so that no earlier step can drop the node being pointed at. It may be null when
    // the default is not found.
    selectedNode = source.GetDefaultItem(*root);
    if (settings.preSelection)
        preSelectedNode = selectedNode;
    return selectedNode;
}

MCBTreeNode* MCBBrowserTree::NodeAt(uint64_t column, uint64_t index,
                                    const std::function<int64_t(uint64_t)>& rowOf) const
{
    if (root == nullptr)
        return nullptr;
    MCBTreeNode* current = root.get();
    for (uint64_t level = 0; level < column; ++level)
    {
        // Example: with rows 1 and 0 in "A{a1,a2},B{B1{x,y},b2},c", column 2 index 1 goes through
        // B and B1 to y.
        const int64_t row = std::max<int64_t>(rowOf(level), 0);
        if (current->IsLeaf() || static_cast<uint64_t>(row) >= current->ChildCount())
            return nullptr;
        current = current->ChildAtIndex(static_cast<uint64_t>(row));
        if (current == nullptr)
            return nullptr;
    }
    if (current->IsLeaf() || index == MCBTreeNode::kNone || index >= current->ChildCount())
        return nullptr;
    return current->ChildAtIndex(index);
}

bool MCBBrowserTree::HasItem(const std::string& path) const
{
    return root != nullptr &&
           root->FindNodeIf([&](const MCBTreeNode* node) { return node->GetPath() == path; });
}

MCBTreeNode* MCBBrowserTree::PickRandomLeaf(const std::string& restrictionPath) const
{
    if (root == nullptr || ReferenceNode() == nullptr)
        return nullptr;
    // The file is read at each pick, so a changed restriction takes effect without a rebuild.
    const std::vector<std::string> lines =
        restrictionPath.empty() ? std::vector<std::string>() : ReadDataFileLines(restrictionPath);
    return MCBTreeNode::GetRandomLeaf(RandomPool(*root, selectedNode, lines));
}

ItemInfo MCBBrowserTree::GetItemInfo(uint64_t column, uint64_t index,
                                     const std::function<int64_t(uint64_t)>& rowOf) const
{
    // Starts out as the description of a row without a node, which is returned unchanged when the
    // lookup finds nothing.
    ItemInfo info;
    if (const MCBTreeNode* node = NodeAt(column, index, rowOf))
    {
        info.isFactory = node->isFactory;
        info.isLeaf = node->IsLeaf();
        info.displayName = node->GetDisplayName();
    }
    return info;
}

} // namespace Brenvik::JuceBrenvikLib
