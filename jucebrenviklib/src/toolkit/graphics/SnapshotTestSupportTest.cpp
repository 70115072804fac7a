#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::JuceBrenvikLib::testing
{
namespace
{

// A small drawing with an anti-aliased edge: a grey field and an orange disc.
juce::Image Drawing(int size = 24, juce::Colour disc = juce::Colour(0xFFF29B38u))
{
    juce::Image image(juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xFF2B2F36u));
    g.setColour(disc);
    g.fillEllipse(4.5f, 4.5f, size - 9.0f, size - 9.0f);
    return image;
}

// The comparison itself is checked: approving would overwrite the approved
// picture with the faulty ones.
bool Approving()
{
    const char* approve = std::getenv("MORV_APPROVE_PICTURES");
    return approve != nullptr && std::string(approve) == "1";
}

std::filesystem::path FailedPicture(const std::string& name)
{
    return std::filesystem::current_path() / "failed-pictures" / ("SnapshotTestSupportTest." + name);
}

class SnapshotTestSupportTest : public ::testing::Test
{
protected:
    // The toolkit's caches that drawing fills go with it.
    juce::ScopedJuceInitialiser_GUI mJuce;
};

TEST_F(SnapshotTestSupportTest, TheApprovedDrawingMatchesWithinTheTolerance)
{
    // The disc's colour a few steps off, as anti-aliasing moves between
    // compilers; the drawing itself last, the one an approval keeps.
    EXPECT_TRUE(MatchesApprovedPicture(Drawing(24, juce::Colour(0xFFF29B38u).withRotatedHue(0.01f)), "disc"));
    EXPECT_TRUE(MatchesApprovedPicture(Drawing(), "disc"));
}

TEST_F(SnapshotTestSupportTest, ADifferingAreaFailsAndWritesThePictureAndItsDiff)
{
    if (Approving())
        GTEST_SKIP() << "checks the comparison, not a look";
    std::filesystem::remove(FailedPicture("disc.png"));
    std::filesystem::remove(FailedPicture("disc.diff.png"));
    juce::Image faulty = Drawing();
    {
        juce::Graphics g(faulty);
        g.setColour(juce::Colours::white);
        g.fillRect(0, 0, 3, 2);
    }
    const ::testing::AssertionResult result = MatchesApprovedPicture(faulty, "disc");
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("6 pixels differ"), std::string::npos) << result.message();
    ASSERT_TRUE(std::filesystem::exists(FailedPicture("disc.png")));
    const juce::Image diff =
        juce::ImageFileFormat::loadFrom(juce::File(FailedPicture("disc.diff.png").string()));
    ASSERT_TRUE(diff.isValid());
    // The differing pixels in red, the others grey.
    EXPECT_EQ(diff.getPixelAt(1, 1).getARGB(), 0xFFFF0000u);
    const juce::Colour kept = diff.getPixelAt(12, 20);
    EXPECT_EQ(kept.getRed(), kept.getGreen());
    EXPECT_EQ(kept.getGreen(), kept.getBlue());
}

TEST_F(SnapshotTestSupportTest, AMissingOrResizedPictureFailsWithWhatToDo)
{
    if (Approving())
        GTEST_SKIP() << "checks the comparison, not a look";
    const ::testing::AssertionResult missing = MatchesApprovedPicture(Drawing(), "never-approved");
    ASSERT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("scripts/approve-pictures"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(FailedPicture("never-approved.png")));

    const ::testing::AssertionResult resized = MatchesApprovedPicture(Drawing(26), "disc");
    ASSERT_FALSE(resized);
    EXPECT_NE(std::string(resized.message()).find("26x26"), std::string::npos) << resized.message();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::testing
