/*
 * Exercises the browser tree both through whole rebuilds and through its separate helpers. Trees
 * are written as short texts, with braces around children and commas between siblings, and Write
 * turns a tree back into that notation so that shapes compare as strings. The rebuild tests use a
 * text-driven source whose filter and finishing hooks can be replaced, while the others assign
 * root and the selected nodes directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBBrowserTree.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeNode.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/fixtures/TreeText.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using TreeText::Build;
using TreeText::Write;

TEST(MCBBrowserTreeTest, RebuildsAddTheDummyEntryOnceAndSelectTheDefault)
{
    MCBBrowserTree browser;
    browser.settings.dummyItem = "None//None";
    TreeText::Source source("Bass{b1,b2},Keys{k1}", "Bass/b2");
    // The second round shows that a rebuild starts from a fresh tree: the dummy entry still
    // appears once and the pointers refer to the new nodes.
    for (int build = 0; build < 2; ++build)
    {
        MCBTreeNode* chosen = browser.Rebuild(source, "/nowhere");
        EXPECT_EQ(Write(*browser.root), "Bass{b1,b2},Keys{k1},None{None}");
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->GetName(), "b2");
        EXPECT_EQ(browser.selectedNode, chosen);
        EXPECT_EQ(browser.ReferenceNode(), chosen);
        EXPECT_TRUE(browser.root->FindNodeByPath("None/None")->isDummy);
        EXPECT_FALSE(browser.root->FindNodeByPath("None")->isDummy);
        EXPECT_TRUE(browser.root->FindNodeByPath("None/None")->IsLeaf());
    }
    // This path names an entry the source already supplies, so the shape must not change and k1
    // only gains the mark.
    browser.settings.dummyItem = "Keys//k1";
    browser.Rebuild(source, "/nowhere");
    EXPECT_EQ(Write(*browser.root), "Bass{b1,b2},Keys{k1}");
    EXPECT_TRUE(browser.root->FindNodeByPath("Keys/k1")->isDummy);

    browser.settings.preSelection = false;
    // The default "zz" matches nothing in this tree, so the selection left by the previous rebuild
    // must end up null.
    TreeText::Source missing("a", "zz");
    browser.Rebuild(missing, "/nowhere");
    EXPECT_EQ(browser.selectedNode, nullptr);
    EXPECT_EQ(browser.preSelectedNode, nullptr);
}

TEST(MCBBrowserTreeTest, RebuildsRunTheDataFilesThenTheFilterThenTheFinish)
{
    testing::TempFolder resources;
    resources.Write("order.txt", "Old;##ROOT;##LEGACY\n");
    MCBBrowserTree browser;
    browser.settings.dataFiles.reorderFile = "order.txt";
    // Merging at "_" gathers the two Kick files in a Kick category. The default path
    // Kit/Kick/2.wav exists only after that step, so finding it proves that the default is looked
    // up in the reshaped tree.
    TreeText::Source source("Old{o},Kit{Kick_1.tmp,Kick_2.wav,x.tmp}", "Kit/Kick/2.wav");
    browser.settings.dataFiles.mergeDelimiter = "_";
    std::string seenByFinish;
    source.keep = [](const MCBTreeNode& node) { return !node.GetName().ends_with(".tmp"); };
    // Records the tree as the finishing pass receives it. The "#1" after 2.wav is the index it had
    // beside the dropped 1.tmp, which shows that the filter ran first and did not renumber.
    source.finish = [&](MCBTreeNode& root) { seenByFinish = Write(root); };
    MCBTreeNode* chosen = browser.Rebuild(source, resources.Path());
    // The filter leaves the indexes to the finishing pass.
    EXPECT_EQ(seenByFinish, "Kit{Kick#1{2.wav#1}}");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetName(), "2.wav");
}

TEST(MCBBrowserTreeTest, RowsFollowTheRowsChosenInTheEarlierColumns)
{
    MCBBrowserTree browser;
    browser.root = Build("A{a1,a2},B{B1{x,y},b2},c");
    // Row 1 of the first column leads to B and row 0 of the second to B1; the third column has no
    // chosen row.
    const std::vector<int64_t> rows{1, 0, -1};
    const auto rowOf = [&](uint64_t column) { return rows[column]; };
    struct Case
    {
        uint64_t column;
        uint64_t index;
        const char* expected;
    };
    // Index 3 is just past the three top-level entries. Column 3 is empty because the -1 of column
    // 2 counts as row 0, which is the leaf x.
    const std::vector<Case> cases{
        {0, 0, "A"},
        {0, 2, "c"},
        {0, 3, "null"},
        {1, 1, "b2"},
        {2, 1, "y"},
        {3, 0, "null"},
        {1, MCBTreeNode::kNone, "null"},
    };
    for (const Case& c : cases)
    {
        const MCBTreeNode* node = browser.NodeAt(c.column, c.index, rowOf);
        EXPECT_EQ(node == nullptr ? std::string("null") : std::string(node->GetName()), c.expected)
            << c.column << "," << c.index;
    }
    // With nothing chosen the first column counts as row 0, so the second column lists the
    // children of A.
    const std::vector<int64_t> unchosen{-1, -1};
    EXPECT_EQ(browser.NodeAt(1, 1, [&](uint64_t column) { return unchosen[column]; })->GetName(), "a2");

    const ItemInfo category = browser.GetItemInfo(1, 0, rowOf);
    EXPECT_FALSE(category.isLeaf);
    EXPECT_EQ(category.displayName, "B1");
    // Row 9 does not exist, so the values come from the defaults of ItemInfo.
    const ItemInfo none = browser.GetItemInfo(0, 9, rowOf);
    EXPECT_TRUE(none.isLeaf && none.isFactory && none.isDeletable && none.displayName.empty());
}

TEST(MCBBrowserTreeTest, SelectionsKnowTheirPathsRowsAndSignals)
{
    auto root = Build("A{a1,B{b1,b2}},c");
    // The root gets a name and a path text so that its part in the signals is visible: as the
    // parent of c, and as the prefix of each path.
    root->name = root->pathText = "Root";
    const MCBTreeNode* b2 = root->FindNodeByPath("A/B/b2");
    // A is row 0, B is row 1 within A, and b2 is row 1 within B.
    EXPECT_EQ(IndexPath(b2), (std::vector<uint64_t>{0, 1, 1}));
    EXPECT_TRUE(IndexPath(root.get()).empty());
    EXPECT_EQ(RowCount(b2), 2);
    EXPECT_EQ(RowCount(root->FindChild("c")), 2);
    EXPECT_EQ(RowCount(root.get()), 0);

    // Joining the signals into one text checks their order as well as their values.
    std::string emitted;
    for (const MCBItemSignal& signal : SelectionSignals(*b2))
        emitted += std::string(signal.name) + "=" + signal.value + ";";
    EXPECT_EQ(emitted, "ParentItemNameChanged=B;FirstColumnItemNameChanged=A;ItemNameChanged=b2;"
                       "ItemPathChanged=RootABb2;");
    emitted.clear();
    // A leaf directly under the root is its own first-column ancestor, so c appears both there and
    // as the item.
    for (const MCBItemSignal& signal : SelectionSignals(*root->FindChild("c")))
        emitted += std::string(signal.name) + "=" + signal.value + ";";
    EXPECT_EQ(emitted, "ParentItemNameChanged=Root;FirstColumnItemNameChanged=c;ItemNameChanged=c;"
                       "ItemPathChanged=Rootc;");
}

TEST(MCBBrowserTreeTest, RandomPicksStayInTheCategoriesThatShareALine)
{
    testing::TempFolder resources;
    // The second line has an empty field and the third names a category that is absent from the
    // tree; neither may add a start node.
    const std::string restriction =
        resources.Write("random.txt", "Bass;Keys;Pads\nFx;;Drums\nLead;Missing\n");
    MCBBrowserTree browser;
    browser.root = Build("Bass{b1,b2},Keys{k1},Pads{p1},Fx{f1},Drums{d1},Lead{l1}");
    browser.selectedNode = browser.preSelectedNode = browser.root->FindNodeByPath("Keys/k1");
    // A fixed seed makes the draws repeatable with a given C library, and 200 draws over four
    // leaves make it very unlikely that one is missed.
    std::srand(11);
    std::set<std::string> picked;
    for (int draw = 0; draw < 200; ++draw)
        picked.insert(std::string(browser.PickRandomLeaf(restriction)->GetName()));
    // Equality checks both directions: no leaf from outside the line is drawn, and each leaf
    // inside it turns up.
    EXPECT_EQ(picked, (std::set<std::string>{"b1", "b2", "k1", "p1"}));

    browser.selectedNode = browser.preSelectedNode = browser.root->FindNodeByPath("Lead/l1");
    for (int draw = 0; draw < 20; ++draw)
        EXPECT_EQ(browser.PickRandomLeaf(restriction)->GetName(), "l1");
    browser.selectedNode = browser.preSelectedNode = browser.root->FindNodeByPath("Drums/d1");
    // Only Fx and Drums count, although the line splits into three fields.
    EXPECT_EQ(RandomPool(*browser.root, browser.selectedNode, ReadDataFileLines(restriction)).size(), 2u);
    // No line, or no file: the whole tree.
    EXPECT_EQ(RandomPool(*browser.root, browser.root->FindNodeByPath("Bass"), {"Fx;Drums"}).front(),
              browser.root.get());
    // Without a selected node there is no category to look for, so the line naming Bass has no
    // effect.
    EXPECT_EQ(RandomPool(*browser.root, nullptr, {"Bass"}).front(), browser.root.get());

    browser.selectedNode = browser.preSelectedNode = nullptr;
    EXPECT_EQ(browser.PickRandomLeaf(""), nullptr);
    MCBBrowserTree empty;
    // Here a reference node exists but the tree has no leaf at all, the other way to get null.
    empty.root = Build("A{},B{}");
    empty.selectedNode = empty.preSelectedNode = empty.root->FindChild("A");
    EXPECT_EQ(empty.PickRandomLeaf(""), nullptr);
}

TEST(MCBBrowserTreeTest, ItemsAreFoundByTheirWholePath)
{
    MCBBrowserTree browser;
    // Asked before any tree exists, the browser must answer false instead of following a null
    // root.
    EXPECT_FALSE(browser.HasItem(""));
    browser.root = Build("A{a1}");
    // Paths are joined without a separator, so a1 is found as "R/" + "A" + "a1", and leaving out
    // the category, as in "R/a1", finds nothing.
    browser.root->name = browser.root->pathText = "R/";
    EXPECT_TRUE(browser.HasItem("R/Aa1"));
    EXPECT_TRUE(browser.HasItem("R/A"));
    EXPECT_FALSE(browser.HasItem("R/"));
    EXPECT_FALSE(browser.HasItem("R/a1"));
}

TEST(MCBBrowserTreeTest, ColourTextsReadAsHexadecimal)
{
    // The cases cover leading blanks and the 0x prefix, a number that ends at the first
    // non-hexadecimal character, nine digits cut to the low 32 bits, and the "not set" results: no
    // text, no leading digit, a minus sign, and more than 64 bits.
    const std::vector<std::pair<std::string, uint32_t>> cases{
        {"FF112233", 0xFF112233u}, {"  0x80FF0000", 0x80FF0000u},
        {"ff00ffzz", 0xFF00FFu},   {"1FF112233", 0xFF112233u},
        {"", 0x00FFFFFFu},         {"#FF0000", 0x00FFFFFFu},
        {"-1", 0x00FFFFFFu},       {"FFFFFFFFFFFFFFFFFF", 0x00FFFFFFu},
    };
    for (const auto& [text, colour] : cases)
        EXPECT_EQ(ParseArgbText(text), colour) << text;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
