/*
 * Tests the data-file readers on small files in a temporary folder, then the whole reshaping on
 * trees written as text. In that notation braces hold a category's children and commas separate
 * siblings, so one string comparison checks names, nesting and order together. Reshaped ties the
 * pieces together: it writes the files, builds the tree, applies the settings and prints the
 * result.
 */
#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBDataFiles.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeNode.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/fixtures/TreeText.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using TreeText::Build;
using TreeText::Write;

// The tree after ApplyDataFiles with the given files written into a fresh
// resources folder.
std::string Reshaped(const std::string& tree, MCBDataFileSettings settings,
                     const std::vector<std::pair<std::string, std::string>>& files)
{
    testing::TempFolder resources;
    // The files must be in place before ApplyDataFiles runs, since it opens them by name under
    // this folder.
    for (const auto& [name, content] : files)
        resources.Write(name, content);
    auto root = Build(tree);
    ApplyDataFiles(*root, settings, resources.Path());
    return Write(*root);
}

TEST(MCBDataFilesTest, ReorderLinesJoinByCategoryAndReportBadLines)
{
    testing::TempFolder folder;
    // Category A collects a, c and e, and B collects d. The empty field in the third line is
    // skipped, so A is its category and Y its target. For the same reason ";b;B" has just two
    // fields and is ill-formed.
    const std::string path =
        folder.Write("order.txt", "a;A;X\n;b;B\nc;;A;Y;extra\nd;B;Z\nlonely\ne;A;##LEGACY");
    testing::LogCapture log({"gui"});
    const std::vector<ReorderRule> rules = ReadReorderLeavesFile(path, false);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].categoryPath, "A");
    ASSERT_EQ(rules[0].moves.size(), 3u);
    EXPECT_EQ(rules[0].moves[1].source, "c");
    EXPECT_EQ(rules[0].moves[1].targetPath, "Y");
    EXPECT_EQ(rules[0].moves[2].targetPath, "##LEGACY");
    EXPECT_EQ(rules[1].categoryPath, "B");
    EXPECT_EQ(log.Matching("File " + path + " has an ill-formed line: ;b;B").size(), 1u);
    EXPECT_EQ(log.Matching("has an ill-formed line: lonely").size(), 1u);
    // Counted before the next call, which reads the same file and reports both bad lines again.
    EXPECT_EQ(log.Matching("ill-formed").size(), 2u);

    // With the legacy flag set, the line for e is skipped, which leaves a and c.
    EXPECT_EQ(ReadReorderLeavesFile(path, true)[0].moves.size(), 2u);

    EXPECT_TRUE(ReadReorderLeavesFile(folder / "missing.txt", false).empty());
    EXPECT_EQ(log.Matching("Unable to open file: " + folder / "missing.txt").size(), 1u);
}

TEST(MCBDataFilesTest, RegroupLinesNeedExactlyThreeFields)
{
    testing::TempFolder folder;
    // The second line has four fields and the third has two, so both are reported and S keeps a
    // single move.
    const std::string path = folder.Write("regroup.txt", "S;T;p\nS;T;q;r\nS;T\nU;V;w\r\n");
    testing::LogCapture log({"gui"});
    const std::vector<RegroupRule> rules = ReadRegroupAndRenameFile(path);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].moves.size(), 1u);
    // Carriage returns stay part of the last field.
    EXPECT_EQ(rules[1].moves[0].prefix, "w\r");
    EXPECT_EQ(log.Matching("ill-formed").size(), 2u);
}

TEST(MCBDataFilesTest, TheFilesReshapeTheTreeInTheirOrder)
{
    const std::string tree = "Bass{Bass_Deep,Bass_Soft},Keys{k},Pads{p},Fx{f},Old{o}";
    struct Case
    {
        const char* what;
        // The cases fill this struct by position, and five of its members are strings: reordering
        // them would still compile but switch on the wrong steps.
        MCBDataFileSettings settings;
        std::vector<std::pair<std::string, std::string>> files;
        const char* expected;
    };
    // In the unlisted case "keys" does not list Keys, because case matters, and the path
    // More/Other creates two levels. In the regroup case the prefix Bass turns Bass_Deep into
    // Deep, so the character after the prefix goes as well, and the emptied Bass stays. With all
    // steps on, Pads and Fx are gathered under Rest first; the prefix P then turns Pads into ds,
    // which lands behind Fx.
    const std::vector<Case> cases{
        {"nothing", {}, {}, "Bass{Bass_Deep,Bass_Soft},Keys{k},Pads{p},Fx{f},Old{o}"},
        {"merge", {"_", "", "", "", "", false}, {}, "Bass{Bass{Deep,Soft}},Keys{k},Pads{p},Fx{f},Old{o}"},
        {"reorder",
         {"", "data/order.txt", "", "", "", false},
         {{"data/order.txt", "Old;##ROOT;##LEGACY\nKeys;##ROOT;/\n"}},
         "Bass{Bass_Deep,Bass_Soft},Pads{p},Fx{f},Keys{k}"},
        {"reorder while legacy",
         {"", "order.txt", "", "", "", true},
         {{"order.txt", "Old;##ROOT;##LEGACY\n"}},
         "Bass{Bass_Deep,Bass_Soft},Keys{k},Pads{p},Fx{f},Old{o}"},
        {"unlisted",
         {"", "", "top.txt", "More/Other", "", false},
         {{"top.txt", "Pads\nBass\nkeys"}},
         "Bass{Bass_Deep,Bass_Soft},Pads{p},More{Other{Keys{k},Fx{f},Old{o}}}"},
        {"unlisted empty list",
         {"", "", "top.txt", "All", "", false},
         {{"top.txt", ""}},
         "All{Bass{Bass_Deep,Bass_Soft},Keys{k},Pads{p},Fx{f},Old{o}}"},
        {"unlisted with carriage returns",
         {"", "", "top.txt", "Z", "", false},
         {{"top.txt", "Bass\r\nKeys\r\n"}},
         "Z{Bass{Bass_Deep,Bass_Soft},Keys{k},Pads{p},Fx{f},Old{o}}"},
        {"unlisted already there",
         {"", "", "top.txt", "Old", "", false},
         {{"top.txt", "Bass"}},
         "Bass{Bass_Deep,Bass_Soft},Old{o,Keys{k},Pads{p},Fx{f}}"},
        {"regroup",
         {"", "", "", "", "regroup.txt", false},
         {{"regroup.txt", "Bass;Basses;Bass\n"}},
         "Bass{},Keys{k},Pads{p},Fx{f},Old{o},Basses{Deep,Soft}"},
        {"all steps",
         {"_", "order.txt", "top.txt", "Rest", "regroup.txt", false},
         {{"order.txt", "Old;##ROOT;##LEGACY"}, {"top.txt", "Bass\nKeys"}, {"regroup.txt", "Rest;Rest;P"}},
         "Bass{Bass{Deep,Soft}},Keys{k},Rest{Fx{f},ds{p}}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reshaped(tree, c.settings, c.files), c.expected) << c.what;
}

TEST(MCBDataFilesTest, AMissingFileChangesNothingButIsReported)
{
    testing::LogCapture log({"gui"});
    // The two missing files yield no rules, so both steps run without effect and each logs one
    // report.
    EXPECT_EQ(Reshaped("A{a},B{b}", {"", "none.txt", "", "", "gone.txt", false}, {}), "A{a},B{b}");
    EXPECT_EQ(log.Matching("Unable to open file: ").size(), 2u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
