/*
 * Checks the regrouping of browser trees, mostly with tables that give a tree as text, the rules
 * or delimiter, and the tree expected afterwards. Small helpers build the tree, apply the change
 * and write it back. Separate tests look at what the text does not show: path texts, path roots,
 * columns and lookups by a new name.
 */
#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeNode.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeRules.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/fixtures/TreeText.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using TreeText::Build;
using TreeText::Write;

// The delimiter is taken by value because the walk hands its address on as a non-const context
// pointer.
std::string Merged(const std::string& tree, std::string delimiter)
{
    auto root = Build(tree);
    ForEachNode(root.get(), &delimiter, &MergeSimilarNodes);
    return Write(*root);
}

TEST(MCBTreeRulesTest, SimilarNamesMergeIntoCategories)
{
    // New categories follow the children that stay, so Lead comes before Bass. "A_B_C" needs two
    // visits: the root makes A with "B_C", then A makes B with "C". An existing category takes the
    // leaves in after its own, as Keys does.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Bass_Deep,Bass_Soft,Lead", "Lead,Bass{Deep,Soft}"},
        {"A_B_C", "A{B{C}}"},
        {"bass_x,Lead,Bass_y", "Lead,bass{x,y}"},
        {"Pads{Warm_1,Warm_2,Cold}", "Pads{Cold,Warm{1,2}}"},
        {"Keys{k},Keys_x", "Keys{k,x}"},
        // A group named like an entry beside it would lose its leaves.
        {"Bass,Bass_x,Lead_y", "Bass,Bass_x,Lead{y}"},
        {"Plain,Other", "Plain,Other"},
    };
    for (const auto& [tree, expected] : cases)
        EXPECT_EQ(Merged(tree, "_"), expected) << tree;
    // The whole delimiter is cut out, not just one character.
    EXPECT_EQ(Merged("a::b,c", "::"), "c,a{b}");
    EXPECT_EQ(Merged("a_b", ""), "a_b");
}

TEST(MCBTreeRulesTest, MergedLeavesKeepNamingTheSameFiles)
{
    // Kick exists as a folder with its own path text, while "Kick_2.wav" lies beside it in Kit.
    // Merging puts both files under one category although their folders differ.
    auto root = Build<MCBFileBrowserTreeNode>("");
    auto folder = std::make_unique<MCBFileBrowserTreeNode>("Kit", "/s/Kit", false);
    folder->isPathRoot = true;
    folder->AddChild(std::make_unique<MCBFileBrowserTreeNode>("Snare_1.wav", true));
    auto kick = std::make_unique<MCBFileBrowserTreeNode>("Kick", "Kick", false);
    kick->AddChild(std::make_unique<MCBFileBrowserTreeNode>("Soft.wav", true));
    folder->AddChild(std::move(kick));
    folder->AddChild(std::make_unique<MCBFileBrowserTreeNode>("Kick_2.wav", true));
    root->AddChild(std::move(folder));

    std::string delimiter = "_";
    ForEachNode(root.get(), &delimiter, &MergeSimilarNodes);
    EXPECT_EQ(Write(*root), "Kit{Kick{Soft.wav,2.wav},Snare{1.wav}}");
    MCBTreeNode* kit = root->FindChild("Kit");
    // The doubled slash comes from Kick's path text, emptied by the merge but still joined as a
    // level of its own.
    EXPECT_EQ(kit->FindNodeByPath("Kick/2.wav")->GetPath(), "/s/Kit//Kick_2.wav");
    EXPECT_EQ(kit->FindNodeByPath("Kick/Soft.wav")->GetPath(), "/s/Kit//Kick/Soft.wav");
    EXPECT_EQ(kit->FindNodeByPath("Snare/1.wav")->GetPath(), "/s/Kit/Snare_1.wav");
    EXPECT_EQ(kit->FindNodeByPath("Snare/1.wav")->depth, 2);
}

std::string Reordered(const std::string& tree, const std::vector<ReorderRule>& rules)
{
    auto root = Build(tree);
    ApplyReorderRules(*root, rules);
    return Write(*root);
}

TEST(MCBTreeRulesTest, ReorderRulesMoveRemoveAndCreate)
{
    struct Case
    {
        const char* tree;
        std::vector<ReorderRule> rules;
        const char* expected;
    };
    // A moved child goes to the end, even within its own category: moving a1 to "A" gives a2, a3,
    // a1. Both "##ROOT" and "" name the root as category. The missing "zz" moves nothing, yet X
    // and Y are created, and X stays because it holds Y.
    const std::vector<Case> cases{
        {"A{a},B{b},C{c}", {{"##ROOT", {{"A", ""}, {"B", ""}}}}, "C{c},A{a},B{b}"},
        {"a,b,c,d", {{"", {{"b", "##LEGACY"}}}}, "a,c,d"},
        {"A{a1,a2,a3}", {{"A", {{"a1", "A"}}}}, "A{a2,a3,a1}"},
        {"A{a1},B{b}", {{"A", {{"a1", "B/New"}}}}, "B{b,New{a1}}"},
        {"A{a1},B{b}", {{"A", {{"zz", "X/Y"}}}}, "A{a1},B{b},X{Y{}}"},
        {"A{a1}", {{"Nowhere", {{"a1", ""}}}}, "A{a1}"},
        {"A{a1},Old{o1,o2}", {{"A", {{"Old/*", ""}}}}, "A{a1,o1,o2}"},
        {"A{Sub{s1,s2}}", {{"A", {{"A/Sub/*", "##LEGACY"}}}}, ""},
        // A node never goes inside itself, nor under an entry.
        {"A{a1},B{b}", {{"##ROOT", {{"A", "A/Deeper"}}}}, "A{a1},B{b}"},
        {"A{a1},b", {{"A", {{"a1", "b/x"}}}}, "A{a1},b"},
        {"A{Sub{s1}}", {{"A/Sub", {{"A/*", "Again"}}}}, "A{Sub{s1}}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reordered(c.tree, c.rules), c.expected) << c.tree;
}

TEST(MCBTreeRulesTest, MovedChildrenAreRebasedPathRoots)
{
    auto root = Build("A{a1}");
    MCBTreeNode* a = root->FindChild("A");
    a->pathText = "/x/A";
    // The target is the category the child is already in, so a1 stays under A but now carries the
    // full path text itself.
    MCBTreeNode* moved = MoveChildTo(*root, *a, "A", "a1");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->pathText, "/x/A/a1");
    EXPECT_TRUE(moved->isPathRoot);
    // A is moved from the root to the root: its text gets no prefix, and its old slot stays behind
    // empty.
    EXPECT_EQ(MoveChildTo(*root, *root, "", "A")->pathText, "/x/A");
    EXPECT_EQ(MoveChildTo(*root, *a, "##LEGACY", "a1"), nullptr);
    a->RemoveEmptyChildren();
    // Only A was tidied. The "_" is the empty slot left in the root by A's own move, and A has no
    // children since a1 was removed.
    EXPECT_EQ(Write(*root), "_,A{}");
}

TEST(MCBTreeRulesTest, RegroupRulesMoveByPrefixAndShortenNames)
{
    struct Case
    {
        const char* tree;
        std::vector<RegroupRule> rules;
        const char* expected;
    };
    // One character after the prefix goes with it, be it a space or an underscore. A child named
    // just "Pad" moves but keeps its name, and "pad_a" stays where it is because the prefix is
    // matched with its case.
    const std::vector<Case> cases{
        {"Synth{Pad Warm,Pad Cold,Lead}", {{"Synth", {{"Pads", "Pad"}}}}, "Synth{Lead},Pads{Warm,Cold}"},
        {"S{Pad_x,Pad}", {{"S", {{"S/P", "Pad"}}}}, "S{P{x,Pad}}"},
        {"S{Old_a,b}", {{"S", {{"##LEGACY", "Old"}}}}, "S{b}"},
        {"S{a}", {{"Missing", {{"T", ""}}}}, "S{a}"},
        {"S{pad_a}", {{"S", {{"T", "Pad"}}}}, "S{pad_a}"},
    };
    for (const Case& c : cases)
    {
        auto root = Build(c.tree);
        ApplyRegroupRules(*root, c.rules);
        EXPECT_EQ(Write(*root), c.expected) << c.tree;
    }
    // Finding the node by path shows that the lookup follows the rename: the short name must be
    // known to the parent and the old one forgotten.
    auto root = Build("Synth{Pad Warm}");
    ApplyRegroupRules(*root, {{"Synth", {{"Pads", "Pad"}}}});
    EXPECT_NE(root->FindNodeByPath("Pads/Warm"), nullptr);
    EXPECT_EQ(root->FindNodeByPath("Pads/Pad Warm"), nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
