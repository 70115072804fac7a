#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jucebrenviklib/src/model/MultiColumnBrowser/IMCBTreeSource.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBBrowserSettings.h"

namespace Brenvik::JuceBrenvikLib
{

class MCBTreeNode;

// What a row shows of its node; a row without a node reads as a factory leaf
// with no name.
struct ItemInfo
{
    bool isFactory = true;
    bool isLeaf = true;
    bool isDeletable = true;
    std::string displayName;
};

// One item signal of a selection, in emission order.
struct MCBItemSignal
{
    std::string_view name;
    std::string value;
};

inline constexpr std::string_view MCBItemNameChanged = "ItemNameChanged";
inline constexpr std::string_view MCBParentItemNameChanged = "ParentItemNameChanged";
inline constexpr std::string_view MCBFirstColumnItemNameChanged = "FirstColumnItemNameChanged";
inline constexpr std::string_view MCBItemPathChanged = "ItemPathChanged";

// The rows from the first column down to node: its ancestors' indexes and
// its own; empty for the root and for a node without an index.
std::vector<uint64_t> IndexPath(const MCBTreeNode* node);
// The rows of node's column: its parent's child count, -1 under a leaf, 0
// without a parent.
int64_t RowCount(const MCBTreeNode* node);
// The signals a selected leaf emits: its parent's and its top-level
// ancestor's names (when it has a parent), its own name and its path.
std::vector<MCBItemSignal> SelectionSignals(const MCBTreeNode& leaf);

// Finds or creates the nodes of a path written "Category//Leaf" below root;
// only the last is a leaf, and it is marked as the dummy entry.
void InsertDummyItem(MCBTreeNode& root, std::string_view dummyPath);
// Drops, below node and deepest first, every child that keep rejects. The
// others keep their indexes until the tree is finalised.
void PruneTree(MCBTreeNode& node, const std::function<bool(const MCBTreeNode&)>& keep);

// The start nodes of a random pick: the top-level categories that share a
// line of the restriction file with the selected node's top-level category,
// or the root alone when no line names it.
std::vector<MCBTreeNode*> RandomPool(MCBTreeNode& root, const MCBTreeNode* selected,
                                     const std::vector<std::string>& restrictionLines);

// An ARGB colour written in hexadecimal ("FF112233", "0xFF112233"); text
// without a number gives transparent white, the colour that means "not set".
uint32_t ParseArgbText(const std::string& text);

// The tree of a multi-column browser apart from its columns: building it,
// reshaping it with the data files, and its selected and pre-selected
// nodes. The widget supplies the source of the tree.
class MCBBrowserTree
{
public:
    MCBBrowserTree();
    ~MCBBrowserTree();

    // Builds the tree afresh: the source, the dummy entry, the data files,
    // the filter, the finishing pass; then selects (and, with pre-selection,
    // pre-selects) the default node, which it answers.
    MCBTreeNode* Rebuild(IMCBTreeSource& source, const std::string& resourcesFolder);

    // The node navigation moves: the pre-selected one with pre-selection.
    MCBTreeNode* ReferenceNode() const { return settings.preSelection ? preSelectedNode : selectedNode; }

    // The node at row index of column, following in each earlier column the
    // row rowOf(column) gives (-1 counts as 0).
    MCBTreeNode* NodeAt(uint64_t column, uint64_t index, const std::function<int64_t(uint64_t)>& rowOf) const;
    // Whether a node other than the root has exactly that path.
    bool HasItem(const std::string& path) const;
    // A leaf drawn with rand() from the random pool, after the file at
    // restrictionPath (none when empty); null without a reference node or
    // without leaves.
    MCBTreeNode* PickRandomLeaf(const std::string& restrictionPath) const;

    ItemInfo GetItemInfo(uint64_t column, uint64_t index,
                         const std::function<int64_t(uint64_t)>& rowOf) const;

    std::unique_ptr<MCBTreeNode> root;
    MCBTreeNode* selectedNode = nullptr;
    MCBTreeNode* preSelectedNode = nullptr;
    uint64_t activeColumn = 0;
    MCBBrowserSettings settings;
};

} // namespace Brenvik::JuceBrenvikLib
