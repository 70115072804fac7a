#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

// One node of a multi-column browser's tree: a leaf is an entry the user can
// choose, a category holds further nodes. The first column lists the children
// of an invisible root (depth -1), so a node's depth is the column it shows in.
class MCBTreeNode
{
public:
    static constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();

    MCBTreeNode(std::string_view nodeName, bool leaf);
    MCBTreeNode(std::string_view nodeName, std::string_view nodePathText, bool leaf);
    virtual ~MCBTreeNode();
    MCBTreeNode(const MCBTreeNode&) = delete;
    MCBTreeNode& operator=(const MCBTreeNode&) = delete;

    virtual std::string_view GetName() const { return name; }
    virtual std::string_view GetDisplayName() const { return name; }
    // The texts of the root, the categories and this node joined as they are.
    virtual std::string GetPath(bool withoutOwnText = false) const;

    bool IsLeaf() const { return isLeaf; }

    // Appends child and answers its list position. A leaf refuses children:
    // the refusal is reported and answers kNone (the child is dropped).
    uint64_t AddChild(std::unique_ptr<MCBTreeNode> child);
    // Destroys the child whose index is position; later children move up.
    void RemoveChildAt(uint64_t position);
    void ClearChildren();
    // Closes the slots that restructuring leaves empty, drops categories
    // without children and renumbers what stays.
    void RemoveEmptyChildren();
    // Drops child's name lookup entry, when it names child.
    void ForgetChildName(const MCBTreeNode* child);
    // Gives the node a new name and keeps its parent's name lookup right.
    void Rename(std::string_view newName);

    // The child whose index is position, or null.
    MCBTreeNode* ChildAtIndex(uint64_t position) const;
    MCBTreeNode* FindChild(std::string_view childName) const;
    size_t ChildCount() const { return children.size(); }
    bool HasChildren() const { return !children.empty(); }
    // Whether this node is node or lies below it.
    bool IsWithin(const MCBTreeNode* node) const;

    void CollectLeaves(std::vector<MCBTreeNode*>& leaves);
    // A leaf picked with rand() among the leaves under nodes; null when there
    // is none.
    static MCBTreeNode* GetRandomLeaf(const std::vector<MCBTreeNode*>& nodes);
    // Names separated by "/" (runs count as one); an empty path is this node.
    MCBTreeNode* FindNodeByPath(std::string_view path);
    // Whether a node below this one satisfies predicate.
    bool FindNodeIf(const std::function<bool(const MCBTreeNode*)>& predicate) const;

    // The neighbouring node in the same column, or null. Without
    // wrapInParent the walk moves into the next or previous category and
    // wraps from the end of the tree to its beginning.
    MCBTreeNode* GetNext(bool wrapInParent);
    MCBTreeNode* GetPrevious(bool wrapInParent);
    // count moves forward (direction 1) or backward, then, with
    // descendToLeaf, down first (or last) children to a leaf.
    MCBTreeNode* Step(int count, int direction, bool wrapInParent, bool descendToLeaf);

    // Outside a restructuring pass no slot is empty and the indexes are the
    // list positions.
    std::vector<std::unique_ptr<MCBTreeNode>> children;
    std::unordered_map<std::string, MCBTreeNode*> childrenByName;
    std::optional<uint64_t> index;
    bool isPathRoot = false;
    std::string name;
    std::string pathText;
    MCBTreeNode* parent = nullptr;
    int64_t depth = 0;
    const bool isLeaf;
    bool isFactory = true;
    bool isDummy = false;

private:
    MCBTreeNode* Neighbour(bool forward, bool wrapInParent);
    MCBTreeNode* SiblingStep(bool forward, bool wrapInParent);
};

// A node of the file browser: its name is a file path, its path the folders
// from the nearest path root.
class MCBFileBrowserTreeNode : public MCBTreeNode
{
public:
    using MCBTreeNode::MCBTreeNode;

    // The file name without folders and without its extension.
    std::string_view GetDisplayName() const override;
    // The path root's text, then "/" and each node's text; withoutOwnText
    // gives the folder, ending in "/".
    std::string GetPath(bool withoutOwnText = false) const override;

    bool isUserFolder = false;
};

// Calls callback on node and then, in order, on the subtree of each child
// present once the callback returned.
void ForEachNode(MCBTreeNode* node, void* context, void (*callback)(void*, MCBTreeNode*));

} // namespace Brenvik::JuceBrenvikLib
