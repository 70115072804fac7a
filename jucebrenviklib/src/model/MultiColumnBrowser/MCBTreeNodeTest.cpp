/*
 * Exercises the browser tree node through small trees: names and paths, adding and removing
 * children, lookups, stepping between neighbours, random leaves and whole-tree walks. Most trees
 * come from a compact text in which braces hold a category's children, so "A{a1},E{}" is a
 * category with one leaf beside an empty one. Results are compared as node names or as the tree
 * written back into that text. Each test builds its own tree, so none depends on another's nodes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <stdexcept>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeNode.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/fixtures/TreeText.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using TreeText::Build;
using TreeText::Write;

// The name of a node, "null" for none.
std::string TreeNodeName(const MCBTreeNode* node)
{
    // A failed lookup becomes a readable text in the expectation's output instead of a null
    // dereference.
    return node == nullptr ? "null" : std::string(node->GetName());
}

TEST(MCBTreeNodeTest, FileNodesShowTheFileNameWithoutFoldersOrExtension)
{
    // The name is cut after the last slash of either kind, then before the last dot. "x/a.b.wav"
    // loses "x/" and ".wav" and keeps "a.b"; the dot of "x.d/file" belongs to a folder and cuts
    // nothing; ".hidden" is all extension, so nothing is left.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"x/a.b.wav", "a.b"}, {"x/", ""},           {"Kick", "Kick"},   {"dir\\Snare.aif", "Snare"},
        {".hidden", ""},      {"x.d/file", "file"}, {"a/b/c.txt", "c"},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(MCBFileBrowserTreeNode(name, true).GetDisplayName(), shown) << name;
    // The plain node shows the same name uncut: the shortening belongs to the file browser's node
    // alone.
    EXPECT_EQ(MCBTreeNode("x/a.b.wav", true).GetDisplayName(), "x/a.b.wav");
}

TEST(MCBTreeNodeTest, PathsJoinTheTextsFromTheRootOrThePathRoot)
{
    MCBTreeNode root("R", false);
    // Children take their parent's depth plus one, so -1 on the root puts the first visible column
    // at 0.
    root.depth = -1;
    // The tree owns the node from the next line on; the raw pointer is kept only for the checks
    // and lives as long as the root.
    auto* category = new MCBTreeNode("Bass", "Bass/", false);
    root.AddChild(std::unique_ptr<MCBTreeNode>(category));
    auto* leaf = new MCBTreeNode("Deep", false);
    category->AddChild(std::unique_ptr<MCBTreeNode>(leaf));
    // The plain node joins texts without a separator: "R", "Bass/" and "Deep" give "RBass/Deep".
    // The slash is there only because the category's own path text ends in one.
    EXPECT_EQ(leaf->GetPath(), "RBass/Deep");
    EXPECT_EQ(leaf->GetPath(true), "RBass/Deep");

    MCBFileBrowserTreeNode fileRoot("", false);
    fileRoot.depth = -1;
    auto* factory = new MCBFileBrowserTreeNode("Factory", "/data/Factory", false);
    // A path root ends the climb towards the root, so its path text has to be complete by itself,
    // here "/data/Factory".
    factory->isPathRoot = true;
    fileRoot.AddChild(std::unique_ptr<MCBTreeNode>(factory));
    auto* folder = new MCBFileBrowserTreeNode("Drums", false);
    factory->AddChild(std::unique_ptr<MCBTreeNode>(folder));
    auto* file = new MCBFileBrowserTreeNode("Kick.wav", true);
    folder->AddChild(std::unique_ptr<MCBTreeNode>(file));
    EXPECT_EQ(file->GetPath(), "/data/Factory/Drums/Kick.wav");
    // With true, the node's own text is left out and the path of its folder remains, ending in a
    // slash. The path root has nothing above it that counts, hence the empty text below.
    EXPECT_EQ(file->GetPath(true), "/data/Factory/Drums/");
    EXPECT_EQ(factory->GetPath(true), "");
}

TEST(MCBTreeNodeTest, AddedSubtreesTakeTheirColumnFromTheirParent)
{
    auto root = Build("A{}");
    MCBTreeNode* a = root->FindChild("A");
    EXPECT_EQ(a->depth, 0);
    auto fresh = std::make_unique<MCBTreeNode>("B", false);
    MCBTreeNode* b = fresh.get();
    a->AddChild(std::move(fresh));
    EXPECT_EQ(b->depth, 1);

    // The group gets its children before it has a parent, so hanging it under b has to renumber
    // the whole subtree: b is in column 1, the group goes to 2 and its leaves to 3.
    auto group = std::make_unique<MCBTreeNode>("G", false);
    group->AddChild(std::make_unique<MCBTreeNode>("g1", true));
    group->AddChild(std::make_unique<MCBTreeNode>("g2", true));
    MCBTreeNode* g = group.get();
    // AddChild answers the position of the new child, 0 for the first one.
    EXPECT_EQ(b->AddChild(std::move(group)), 0u);
    EXPECT_EQ(g->depth, 2);
    EXPECT_EQ(g->FindChild("g2")->depth, 3);
    EXPECT_EQ(g->FindChild("g2")->index, 1u);
    EXPECT_EQ(g->parent, b);
}

TEST(MCBTreeNodeTest, ALeafRefusesChildrenWhetherOrNotTheCheckThrows)
{
    MCBTreeNode leaf("leaf", true);
    {
        // The inner block ends the capture before the second AddChild, which has to run without
        // it.
        testing::LogCapture log({"gui"});
        EXPECT_THROW(leaf.AddChild(std::make_unique<MCBTreeNode>("x", true)), std::logic_error);
        EXPECT_EQ(log.Matching("assert fail  => !IsLeaf()").size(), 1u);
        EXPECT_EQ(log.Matching("node cannot be a leaf").size(), 1u);
    }
    // With logging off the check does not throw; the child is still refused.
    EXPECT_EQ(leaf.AddChild(std::make_unique<MCBTreeNode>("x", true)), MCBTreeNode::kNone);
    EXPECT_FALSE(leaf.HasChildren());
    // A refused child must leave no trace in the name index either, or a lookup would reach a node
    // that no longer exists.
    EXPECT_TRUE(leaf.childrenByName.empty());
}

TEST(MCBTreeNodeTest, PathLookupsFollowNamesAndIgnoreRepeatedSlashes)
{
    auto root = Build("A{B{c}},D");
    // The empty path is the node itself, which lets callers name the root by "".
    EXPECT_EQ(root->FindNodeByPath(""), root.get());
    EXPECT_EQ(TreeNodeName(root->FindNodeByPath("A//B/c")), "c");
    EXPECT_EQ(TreeNodeName(root->FindNodeByPath("/A/B/")), "B");
    EXPECT_EQ(root->FindNodeByPath("A/x"), nullptr);
    // D is a leaf, so a path that goes on below it finds nothing.
    EXPECT_EQ(root->FindNodeByPath("D/c"), nullptr);

    EXPECT_TRUE(root->FindNodeIf([](const MCBTreeNode* node) { return node->GetName() == "c"; }));
    EXPECT_FALSE(root->FindNodeIf([](const MCBTreeNode* node) { return node->GetName() == ""; }));
}

TEST(MCBTreeNodeTest, RemovingChildrenRenumbersWhatStays)
{
    auto root = Build("a,b,c,d,e");
    root->RemoveChildAt(2);
    EXPECT_EQ(Write(*root), "a,b,d,e");
    EXPECT_EQ(root->FindChild("c"), nullptr);
    // A position past the end changes nothing.
    root->RemoveChildAt(9);
    EXPECT_EQ(Write(*root), "a,b,d,e");

    auto mixed = Build("E{},a,F{f},G{}");
    // Resetting the slot by hand makes the kind of hole a moved child leaves. The tidying then
    // drops the hole and the childless categories E and G, and F goes from position 2 to 0.
    mixed->children[1].reset();
    mixed->RemoveEmptyChildren();
    EXPECT_EQ(Write(*mixed), "F{f}");
    EXPECT_EQ(mixed->FindChild("E"), nullptr);
    EXPECT_EQ(mixed->FindChild("F")->index, 0u);

    mixed->ClearChildren();
    EXPECT_EQ(Write(*mixed), "");
    EXPECT_TRUE(mixed->childrenByName.empty());
}

TEST(MCBTreeNodeTest, NeighboursSkipEmptyCategoriesAndWrapAsAsked)
{
    auto root = Build("A{a1,a2},E{},B{b1,b2},F{}");
    struct Case
    {
        const char* from;
        bool forward;
        bool wrap;
        const char* expected;
    };
    // With wrap the walk circles among the siblings: b2 goes on to b1. Without it the walk crosses
    // into the next category that has children, and still comes round at the end of the tree: b2
    // passes the empty F and reaches a1.
    const std::vector<Case> cases{
        {"B/b2", true, false, "a1"}, {"B/b2", true, true, "b1"},  {"A/a1", false, false, "b2"},
        {"A/a1", false, true, "a2"}, {"A/a2", true, false, "b1"}, {"B/b1", false, false, "a2"},
        {"A", true, false, "B"},     {"B", true, false, "A"},     {"B", false, false, "A"},
        {"A/a1", true, false, "a2"},
    };
    for (const Case& c : cases)
    {
        MCBTreeNode* from = root->FindNodeByPath(c.from);
        MCBTreeNode* to = c.forward ? from->GetNext(c.wrap) : from->GetPrevious(c.wrap);
        EXPECT_EQ(TreeNodeName(to), c.expected)
            << c.from << (c.forward ? " next" : " previous") << " wrap " << c.wrap;
    }
    // The root has no siblings to go to.
    EXPECT_EQ(root->GetNext(false), nullptr);
}

TEST(MCBTreeNodeTest, NeighboursEndAmongOnlyEmptyCategories)
{
    // Empty "All" and "Filter" categories beside the content must not make
    // the walk circle.
    auto root = Build("All{},Filter{}");
    // With nowhere to go, the walk has to come back to the node it started from, whether or not it
    // wraps.
    for (const bool wrap : {false, true})
    {
        EXPECT_EQ(TreeNodeName(root->FindChild("All")->GetNext(wrap)), "All");
        EXPECT_EQ(TreeNodeName(root->FindChild("Filter")->GetPrevious(wrap)), "Filter");
    }
    auto deep = Build("All{},Filter{},Bass{Deep{d1}}");
    EXPECT_EQ(TreeNodeName(deep->FindNodeByPath("Bass/Deep/d1")->GetNext(true)), "d1");
    EXPECT_EQ(TreeNodeName(deep->FindNodeByPath("Bass/Deep/d1")->GetNext(false)), "d1");
    EXPECT_EQ(TreeNodeName(deep->FindChild("All")->GetNext(true)), "Bass");
}

TEST(MCBTreeNodeTest, StepsMoveThenDescendToTheFirstOrLastLeaf)
{
    auto root = Build("A{X{x1,x2},a2},B{b1},C{Y{}}");
    struct Case
    {
        const char* from;
        int count;
        int direction;
        bool descend;
        const char* expected;
    };
    // Direction 1 goes forward, 0 and -1 go back. It also picks the leaf when descending: from A
    // with count 0, 1 gives the first leaf x1 and 0 the last leaf a2. Descending stops at a
    // category without children, as at Y. Three steps on from x1 pass x2 and a2 and reach b1.
    const std::vector<Case> cases{
        {"A", 0, 1, true, "x1"},       {"A", 0, 0, true, "a2"},     {"A", 0, 1, false, "A"},
        {"A", 1, 1, true, "b1"},       {"A", 2, 1, true, "Y"},      {"A/X/x1", 3, 1, false, "b1"},
        {"A/X/x1", 2, 0, false, "a2"}, {"B/b1", 1, 0, false, "a2"}, {"A", 1, -1, true, "Y"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TreeNodeName(root->FindNodeByPath(c.from)->Step(c.count, c.direction, false, c.descend)),
                  c.expected)
            << c.from << " count " << c.count << " direction " << c.direction;
    }
    // The root is answered as it is, even when asked to descend.
    EXPECT_EQ(root->Step(0, 1, false, true), root.get());
}

TEST(MCBTreeNodeTest, RandomLeavesComeFromUnderTheGivenNodes)
{
    auto root = Build("A{a1,a2,E{}},B{b1},C{}");
    // A fixed seed gives std::rand the same sequence on each run. A hundred draws from two leaves
    // make it practically certain that both turn up, while b1 must not, as B is not among the
    // given nodes.
    std::srand(7);
    std::set<std::string> picked;
    for (int draw = 0; draw < 100; ++draw)
        picked.insert(TreeNodeName(MCBTreeNode::GetRandomLeaf({root->FindChild("A"), root->FindChild("C")})));
    EXPECT_EQ(picked, (std::set<std::string>{"a1", "a2"}));
    EXPECT_EQ(MCBTreeNode::GetRandomLeaf({root->FindChild("C")}), nullptr);
    EXPECT_EQ(MCBTreeNode::GetRandomLeaf({}), nullptr);
}

// The context must point to a std::string, to which each visited name is appended with a ";".
void RecordNodeName(void* context, MCBTreeNode* node)
{
    *static_cast<std::string*>(context) += std::string(node->GetName()) + ";";
}

TEST(MCBTreeNodeTest, WalksVisitNodesInPreOrder)
{
    auto root = Build("A{a1,B{b1}},c");
    // The root gets a name so that its own visit shows in the record.
    root->name = "root";
    std::string visited;
    ForEachNode(root.get(), &visited, &RecordNodeName);
    EXPECT_EQ(visited, "root;A;a1;B;b1;c;");
    std::vector<MCBTreeNode*> leaves;
    root->CollectLeaves(leaves);
    // An assertion that ends the test here keeps the next line from reading past a shorter list.
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_EQ(TreeNodeName(leaves[1]), "b1");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
