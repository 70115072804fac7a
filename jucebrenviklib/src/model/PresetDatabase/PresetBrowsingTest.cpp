/*
 * Checks encoder steps, row stepping and the filter on preset paths. The first two tests work on
 * values in memory; the last builds real folders, files and a directory link in a temporary
 * folder, because path resolution asks the file system. Its expectations run in order: the link
 * appears only after the plain cases and is removed before the last one.
 */
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowsing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::TempFolder;

TEST(PresetBrowsingTest, EncoderFractionsBecomeWholeSteps)
{
    float accumulator = 0.0f;
    EXPECT_EQ(AccumulateBrowseSteps(accumulator, {0, 0.3f}), 0);
    // 0.3 + 0.3 = 0.6 passes 0.55, and taking off a whole 1.0 leaves -0.4, so the next step the
    // same way needs another 0.95.
    EXPECT_EQ(AccumulateBrowseSteps(accumulator, {0, 0.3f}), 1);
    EXPECT_NEAR(accumulator, -0.4f, 1e-6);
    accumulator = 0.0f;
    EXPECT_EQ(AccumulateBrowseSteps(accumulator, {0, -0.6f}), -1);
    EXPECT_NEAR(accumulator, 0.4f, 1e-6);
    // The 0.4 left over stays under the threshold, so the two whole steps pass through unchanged.
    EXPECT_EQ(AccumulateBrowseSteps(accumulator, {2, 0.0f}), 2);
}

TEST(PresetBrowsingTest, StepsWrapAndPassOverRowsOfNoInstrument)
{
    std::vector<PresetListEntry> rows(5);
    for (PresetListEntry& row : rows)
        row.id.instrumentId = 51;
    rows[2].id.instrumentId = 0;
    struct Case
    {
        int32_t start;
        int32_t steps;
        int32_t row;
    };
    // From row 1 a step lands on row 2, which has no instrument, and goes on to 3. Eleven back
    // from 0 is -11, which wraps to 4 in five rows. Zero steps stay put.
    const Case cases[] = {
        {0, 1, 1}, {1, 1, 3}, {4, 1, 0}, {0, -1, 4}, {0, -11, 4}, {3, -1, 1}, {0, -1000001, 4}, {1, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepThroughRows(rows, c.start, c.steps), c.row) << c.start << " " << c.steps;
    EXPECT_EQ(StepThroughRows({}, 0, 1), -1);
}

TEST(PresetBrowsingTest, OnlyFilesOfThePresetFoldersAreLoaded)
{
    TempFolder folder;
    const std::string root = folder / "preset";
    const std::string user = folder / "preset/Morv V/User";
    std::filesystem::create_directories(user + "/Bank");
    std::filesystem::create_directories(folder / "elsewhere");
    std::ofstream(user + "/Bank/a.preset") << "x";
    std::ofstream(folder / "elsewhere/b.preset") << "x";
    // The resolver answers in canonical form, so the expected path must be canonical too, in case
    // the temporary folder is reached through a link.
    const std::string a = std::filesystem::canonical(user + "/Bank/a.preset").string();

    // The factory bank ships apart, with the plug-in.
    const std::string factory = folder / "bundle/Presets";
    std::filesystem::create_directories(factory + "/Morv V/Factory/Factory");
    std::ofstream(factory + "/Morv V/Factory/Factory/Init") << "x";
    const std::vector<std::string> roots = {root, factory};

    EXPECT_EQ(ResolvePresetLoadPath(user + "/Bank/a.preset", roots, user), a);
    EXPECT_EQ(ResolvePresetLoadPath("Bank/a.preset", roots, user), a);
    EXPECT_EQ(ResolvePresetLoadPath("/Bank/a.preset", roots, user), a);
    EXPECT_EQ(ResolvePresetLoadPath(factory + "/Morv V/Factory/Factory/Init", roots, user),
              std::filesystem::canonical(factory + "/Morv V/Factory/Factory/Init").string());
    EXPECT_EQ(ResolvePresetLoadPath("Morv V/Factory/Factory/Init", roots, user),
              std::filesystem::canonical(factory + "/Morv V/Factory/Factory/Init").string());
    EXPECT_EQ(ResolvePresetLoadPath(factory + "/Morv V/Factory/Factory/Init", {root}, user), "");
    // The four parent steps climb from Bank to the temporary folder, so the file exists; it is
    // refused because its canonical path lies below no root.
    EXPECT_EQ(ResolvePresetLoadPath("Bank/../../../../elsewhere/b.preset", roots, user), "");
    EXPECT_EQ(ResolvePresetLoadPath(factory + "/../../elsewhere/b.preset", roots, user), "");
    EXPECT_EQ(ResolvePresetLoadPath(folder / "elsewhere/b.preset", roots, user), "");
    EXPECT_EQ(ResolvePresetLoadPath(user + "/Bank", roots, user), "");
    EXPECT_EQ(ResolvePresetLoadPath("", roots, user), "");
    EXPECT_EQ(ResolvePresetLoadPath("missing.preset", roots, user), "");

    // A bank folder that links elsewhere is the library's: its presets load
    // by either path while the link is there.
    std::filesystem::create_directory_symlink(folder / "elsewhere", user + "/Linked");
    const std::string b = std::filesystem::canonical(folder / "elsewhere/b.preset").string();
    // Only the user folder is made canonical: doing so for the whole path would follow Linked to
    // elsewhere.
    const std::string linked = std::filesystem::canonical(user).string() + "/Linked/b.preset";
    EXPECT_EQ(ResolvePresetLoadPath(user + "/Linked/b.preset", roots, user), linked);
    EXPECT_EQ(ResolvePresetLoadPath(b, roots, user), linked);
    std::filesystem::remove(user + "/Linked");
    EXPECT_EQ(ResolvePresetLoadPath(b, roots, user), "");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
