#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

class MCBTreeNode;

// The root as a category path of a reorder rule.
inline constexpr std::string_view MCBRootPath = "##ROOT";
// As a target path: the child leaves the tree instead of moving.
inline constexpr std::string_view MCBLegacyTarget = "##LEGACY";

// Moves children of the category at categoryPath. A source ending in "/*"
// stands for every child of the node at the path before it.
struct ReorderRule
{
    struct Move
    {
        std::string source;
        std::string targetPath;
    };
    std::string categoryPath;
    std::vector<Move> moves;
};

// Moves the children of the category at categoryPath whose names begin with
// a prefix, and drops the prefix and the separator after it from their names.
struct RegroupRule
{
    struct Move
    {
        std::string targetPath;
        std::string prefix;
    };
    std::string categoryPath;
    std::vector<Move> moves;
};

// Moves holder's child childName to targetPath resolved from start, creating
// the missing categories, and answers the moved node. Null when the child was
// removed ("##LEGACY"), is missing, or would land inside itself or under a
// leaf (then it stays where it is). The holder keeps an empty slot until its
// RemoveEmptyChildren.
MCBTreeNode* MoveChildTo(MCBTreeNode& start, MCBTreeNode& holder, std::string_view targetPath,
                         std::string_view childName);

void ApplyReorderRules(MCBTreeNode& root, const std::vector<ReorderRule>& rules);
void ApplyRegroupRules(MCBTreeNode& root, const std::vector<RegroupRule>& rules);

// The ForEachNode callback (context: the delimiter as a std::string) that
// gathers the leaves of a node named "group<delimiter>rest" into a category
// "group" holding "rest"; later visits split the rest again.
void MergeSimilarNodes(void* delimiter, MCBTreeNode* node);

} // namespace Brenvik::JuceBrenvikLib
