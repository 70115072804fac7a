#pragma once

#include <memory>

namespace Brenvik::JuceBrenvikLib
{

class MCBTreeNode;

// Where a multi-column browser's tree comes from, as a rebuild asks for it:
// the source tree, the nodes that stay, the finishing pass and the node
// chosen first.
class IMCBTreeSource
{
public:
    virtual ~IMCBTreeSource() = default;

    // Null: the browser has no tree.
    virtual std::unique_ptr<MCBTreeNode> CreateDataTree() = 0;
    // Whether some nodes leave the tree, and which stay; asked after the
    // data files reshaped it.
    virtual bool FiltersNodes() const = 0;
    virtual bool KeepsNode(const MCBTreeNode& node) const = 0;
    // Runs last on the reshaped, filtered tree.
    virtual void FinalizeTree(MCBTreeNode& root) = 0;
    // The node selected once the tree is built; null for none.
    virtual MCBTreeNode* GetDefaultItem(MCBTreeNode& root) = 0;
};

} // namespace Brenvik::JuceBrenvikLib
