/*
 * Rearranges a browser tree in place, by rules or by similar names. MoveChildTo carries a single
 * child to a target path and leaves an empty slot behind; the two rule functions call it for each
 * move and clear the slots afterwards with RemoveEmptyChildren. They gather child names before
 * moving anything, because a move can change the very list being read. MergeSimilarNodes does
 * without MoveChildTo: it regroups the leaves of one node per visit and relies on a walk that goes
 * on into the categories it has just made.
 */
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeRules.h"

#include <map>
#include <memory>
#include <unordered_map>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeNode.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The part of a path text after its last "/"; "." for a folder text.
std::string FileNameOf(const std::string& path)
{
    if (!path.empty() && path.back() == '/')
        return ".";
    const size_t separator = path.rfind('/');
    // "/x/A/a1" gives "a1"; a text without a slash is returned whole.
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

MCBTreeNode* FindCategory(MCBTreeNode& root, const std::string& path)
{
    // The marker is compared first because it is no path to look up. An empty path also ends at
    // the root, through FindNodeByPath.
    if (path == MCBRootPath)
        return &root;
    return root.FindNodeByPath(path);
}

struct CaseInsensitiveLess
{
    // "bass" and "Bass" are equal keys under this order, so they share one group.
    bool operator()(const std::string& a, const std::string& b) const
    {
        return ToLowerAscii(a) < ToLowerAscii(b);
    }
};

} // namespace

MCBTreeNode* MoveChildTo(MCBTreeNode& start, MCBTreeNode& holder, std::string_view targetPath,
                         std::string_view childName)
{
    MCBTreeNode* const candidate = holder.FindChild(childName);
    if (targetPath == MCBLegacyTarget)
    {
        // Removal goes by position, so a child without an index is left alone.
        if (candidate != nullptr && candidate->index.has_value())
            holder.RemoveChildAt(*candidate->index);
        return nullptr;
    }

    std::vector<std::string_view> segments;
    SplitStringView(targetPath, segments, "/");
    // An empty target path leaves the destination at start itself.
    MCBTreeNode* destination = &start;
    for (std::string_view segment : segments)
    {
        // A node moved inside itself would own itself; one moved under a
        // leaf would be lost.
        if ((candidate != nullptr && destination == candidate) || destination->IsLeaf())
            break;
        MCBTreeNode* next = destination->FindChild(segment);
        if (next == nullptr)
        {
            // The category gets an empty path text, as it stands for no folder. Its pointer is
            // taken before ownership moves; the leaf check above matters here, since AddChild
            // refuses under a leaf and next would then dangle.
            auto category = std::make_unique<MCBTreeNode>(segment, "", false);
            next = category.get();
            destination->AddChild(std::move(category));
        }
        destination = next;
    }
    // This is checked only after the walk, so a missing child still leaves the target's categories
    // created.
    if (candidate == nullptr)
        return nullptr;
    // The loop tests a destination before going below it, so the one reached by the last segment
    // is tested here. Moving A to "A/Deeper" stops at A before "Deeper" is created.
    if (destination->IsWithin(candidate) || destination->IsLeaf())
    {
        BRENVIK_LOG("gui", kLogWarning, "Cannot move \"", childName, "\" to \"", targetPath,
                    "\": the target lies inside it or under an entry.");
        return nullptr;
    }

    // The name is dropped before the move because the destination may be the holder itself, where
    // AddChild registers it anew.
    holder.ForgetChildName(candidate);
    std::unique_ptr<MCBTreeNode> moved;
    for (std::unique_ptr<MCBTreeNode>& slot : holder.children)
    {
        if (slot.get() == candidate)
        {
            moved = std::move(slot);
            break;
        }
    }
    if (moved == nullptr)
        return nullptr;

    // The child's path must survive the loss of its parents: the holder's text is put before its
    // own ("/x/A" and "a1" give "/x/A/a1") and it becomes a path root, where joining stops. A
    // child of the top node has no prefix to take along.
    const bool fromRoot = childName.empty() || holder.parent == nullptr;
    moved->pathText = JoinPresetPath(fromRoot ? std::string() : holder.pathText, moved->pathText);
    moved->isPathRoot = true;
    MCBTreeNode* const node = moved.get();
    destination->AddChild(std::move(moved));
    return node;
}

void ApplyReorderRules(MCBTreeNode& root, const std::vector<ReorderRule>& rules)
{
    if (root.IsLeaf())
        return;
    for (const ReorderRule& rule : rules)
    {
        // Looked up anew for each rule, since an earlier rule may have created or dropped the
        // category.
        MCBTreeNode* category = FindCategory(root, rule.categoryPath);
        for (const ReorderRule::Move& move : rule.moves)
        {
            // Tested before each move, because the lookup after a "*" move can come back empty.
            if (category == nullptr)
                break;
            // A plain source is a child of the category and its target starts at the root. For a
            // "*" source the holder is found from the root, but the target starts at the category.
            if (move.source.empty() || move.source.back() != '*')
            {
                MoveChildTo(root, *category, move.targetPath, move.source);
                continue;
            }
            const std::string holderPath =
                move.source.size() < 2 ? move.source : move.source.substr(0, move.source.size() - 2);
            MCBTreeNode* const holder = root.FindNodeByPath(holderPath);
            if (holder == nullptr)
                continue;
            // Names are copied first: a target inside the holder adds to its children during the
            // moves and would invalidate the iteration.
            std::vector<std::string> names;
            for (const std::unique_ptr<MCBTreeNode>& child : holder->children)
            {
                if (child != nullptr)
                    names.push_back(FileNameOf(child->pathText));
            }
            for (const std::string& childName : names)
            {
                // The category itself, or a node holding it, would be
                // removed or moved inside itself.
                const MCBTreeNode* const child = holder->FindChild(childName);
                if (child != nullptr && category->IsWithin(child))
                    continue;
                MoveChildTo(*category, *holder, move.targetPath, childName);
            }
            holder->RemoveEmptyChildren();
            // Tidying the holder may drop the category when it was left empty.
            category = FindCategory(root, rule.categoryPath);
        }
        if (category != nullptr)
            category->RemoveEmptyChildren();
    }
    // Only direct children are tidied by each call, so emptiness climbs level by level: once Sub
    // loses its leaves, the category's tidying drops Sub and this one drops the category.
    root.RemoveEmptyChildren();
}

void ApplyRegroupRules(MCBTreeNode& root, const std::vector<RegroupRule>& rules)
{
    if (root.IsLeaf())
        return;
    for (const RegroupRule& rule : rules)
    {
        // The root marker has no special meaning here; the root is named by an empty path.
        MCBTreeNode* const category = root.FindNodeByPath(rule.categoryPath);
        if (category == nullptr)
            continue;
        for (const RegroupRule::Move& move : rule.moves)
        {
            std::vector<std::string> names;
            for (const std::unique_ptr<MCBTreeNode>& child : category->children)
            {
                // The comparison respects case, and a name shorter than the prefix simply does not
                // match.
                if (child != nullptr && child->GetName().substr(0, move.prefix.size()) == move.prefix)
                    names.emplace_back(child->GetName());
            }
            for (const std::string& childName : names)
            {
                // Null after a removal or a refused move, and then there is nothing to rename. The
                // new name skips the prefix and one character more: "Pad Warm" with "Pad" becomes
                // "Warm". Rename is used because the node is already registered under its new
                // parent.
                MCBTreeNode* const node = MoveChildTo(root, *category, move.targetPath, childName);
                // A name that is the bare prefix keeps its name.
                if (node != nullptr && childName.size() > move.prefix.size())
                    node->Rename(std::string_view(childName).substr(move.prefix.size() + 1));
            }
            category->RemoveEmptyChildren();
        }
    }
}

void MergeSimilarNodes(void* context, MCBTreeNode* node)
{
    // An empty delimiter would be found at position 0 of each name and put all leaves into one
    // nameless group.
    const std::string& delimiter = *static_cast<const std::string*>(context);
    if (delimiter.empty() || node->IsLeaf())
        return;

    struct Member
    {
        MCBTreeNode* leaf;
        std::string newName;
    };
    struct Group
    {
        std::string name;
        std::vector<Member> members;
    };
    std::map<std::string, Group, CaseInsensitiveLess> groups;
    for (const std::unique_ptr<MCBTreeNode>& child : node->children)
    {
        if (child == nullptr || !child->IsLeaf())
            continue;
        const std::string_view childName = child->GetName();
        // The first delimiter splits: "A_B_C" gives group "A" with "B_C", which the visit of "A"
        // splits again.
        const size_t at = childName.find(delimiter);
        if (at == std::string_view::npos)
            continue;
        const std::string groupName(childName.substr(0, at));
        // The group keeps the spelling of its first member.
        Group& group = groups[groupName];
        if (group.members.empty())
            group.name = groupName;
        group.members.push_back({child.get(), std::string(childName.substr(at + delimiter.size()))});
    }

    // A group named like an entry of this node would have nowhere to go:
    // its leaves stay as they are.
    std::vector<std::pair<Group*, std::vector<std::unique_ptr<MCBTreeNode>>>> taken;
    // Maps a leaf to its place in taken and its new name. The pointers into groups stay valid
    // because the map is not changed any more.
    std::unordered_map<const MCBTreeNode*, std::pair<size_t, const std::string*>> moving;
    for (auto& [key, group] : groups)
    {
        const MCBTreeNode* const existing = node->FindChild(group.name);
        if (existing != nullptr && existing->IsLeaf())
            continue;
        for (const Member& member : group.members)
            moving[member.leaf] = {taken.size(), &member.newName};
        taken.emplace_back(&group, std::vector<std::unique_ptr<MCBTreeNode>>());
    }
    // Going through the slots in order keeps the leaves of a group in their old order.
    for (std::unique_ptr<MCBTreeNode>& slot : node->children)
    {
        const auto found = slot != nullptr ? moving.find(slot.get()) : moving.end();
        if (found == moving.end())
            continue;
        // The entry goes before the name is overwritten, as it was made under the old one. The
        // path text is not touched, so the leaf still names the same file.
        node->ForgetChildName(slot.get());
        slot->name = *found->second.second;
        slot->depth = node->depth + 2;
        taken[found->second.first].second.push_back(std::move(slot));
    }
    // This can also destroy an empty category named like a group, so the loop below looks the
    // category up again instead of keeping an earlier pointer.
    node->RemoveEmptyChildren();

    for (auto& [group, leaves] : taken)
    {
        if (MCBTreeNode* const category = node->FindChild(group->name))
        {
            // The arriving leaves do not lie in this category's folder. Its text is therefore
            // moved down to the children it already has ("Kick" and "Soft.wav" give
            // "Kick/Soft.wav") and cleared, before the leaves are added, so that they do not get
            // the prefix.
            if (!category->pathText.empty())
            {
                for (const std::unique_ptr<MCBTreeNode>& child : category->children)
                {
                    if (child != nullptr)
                        child->pathText = category->pathText + "/" + child->pathText;
                }
                category->pathText.clear();
            }
            for (std::unique_ptr<MCBTreeNode>& leaf : leaves)
                category->AddChild(std::move(leaf));
            continue;
        }
        auto category = std::make_unique<MCBTreeNode>(group->name, "", false);
        // Set by hand because the leaves are added before the category has a parent to take its
        // column from.
        category->depth = node->depth + 1;
        for (std::unique_ptr<MCBTreeNode>& leaf : leaves)
            category->AddChild(std::move(leaf));
        node->AddChild(std::move(category));
    }
}

} // namespace Brenvik::JuceBrenvikLib
