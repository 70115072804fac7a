/*
 * Checks the synced ruler and its two bound variants by building them from view XML and reading
 * back their state or painted pixels. The fixture's Build writes a view, runs the builder and
 * returns its error text, leaving the ruler pointer null on failure. HostItem then plays the host
 * moving a parameter, and Paint renders the background into an image for pixel checks. The label
 * and level tables are static functions and are tested without a view.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/SyncedTimeRuler.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kSyncSwitch = 90;
constexpr uint32_t kSyncResolution = 91;

// Rulers "r" of 400 x 40 with a strip of 20, built from view XML over a
// sync switch of two items and a resolution choice of seven.
class SyncedTimeRulerTest : public ::testing::Test
{
protected:
    // The parameters are in the model before a view is built, because the XML refers to them by
    // the names given here.
    SyncedTimeRulerTest()
    {
        root.setBounds(0, 0, 400, 60);
        model.params[kSyncSwitch] = {"Sync", {"Free", "Synced"}, 0.0f, 0.0f, 0, {}};
        model.params[kSyncResolution] = {
            "Resolution", {"32", "24", "16", "12", "8", "6", "4"}, 0.0f, 0.0f, 0, {}};
    }

    std::string Build(const std::string& attributes, const std::string& children = {})
    {
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><syncedtimeruler title=\"r\" x=\"0\" y=\"0\" "
            "w=\"400\" h=\"40\" bg-color=\"ff202830\" marker-line-color=\"ffff0000\" "
            "marker-text-color=\"ff00ff00\" " +
                attributes + ">" + children + "</syncedtimeruler></components></rootnode>");
        // State from an earlier build is dropped first, so a failed build cannot pass off the
        // previous ruler or error text as its own.
        ruler = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        ruler = dynamic_cast<SyncedTimeRuler*>(builder.FindComponent("r"));
        return builder.GetLastError();
    }

    // Aims at the middle of the item's share of the 0 to 1 range, away from the borders where
    // rounding could pick a neighbour: item 3 of 7 is 3.5 / 7 = 0.5, item 1 of 2 is 0.75.
    void HostItem(uint32_t id, int index)
    {
        const auto n = static_cast<float>(model.params[id].items.size());
        model.ChangeFromHost(id, (static_cast<float>(index) + 0.5f) / n);
    }

    juce::Image Paint()
    {
        // The image starts fully transparent, so below the strip a pixel with alpha can only come
        // from a grid line.
        juce::Image image(juce::Image::ARGB, ruler->getWidth(), ruler->getHeight(), true);
        juce::Graphics g(image);
        ruler->DrawBackground(g);
        return image;
    }

    // Declared first so that JUCE is up before the components are constructed and shuts down after
    // they are destroyed. The builder likewise follows the root and model it refers to.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    // Not owned here; null until a build succeeds.
    SyncedTimeRuler* ruler = nullptr;
};

TEST(SyncedTimeRulerLabelTest, StepsReadAsBarBeatAndSubdivision)
{
    const struct
    {
        int resolution;
        int step;
        const char* label;
        int level;
    } cases[] = {
        {16, 0, "1", 0},      {16, 21, "2.2.2", 3}, {16, 20, "2.2", 1},   {32, 36, "2.1.3", 3},
        {32, 37, "", 4},      {32, 40, "2.2", 1},   {24, 26, "2.1.2", 3}, {24, 27, "", 4},
        {12, 13, "2.1.2", 3}, {8, 2, "1.2", 1},     {8, 3, "", 2},        {8, 8, "2", 0},
        {6, 3, "", 1},        {6, 7, "", 1},        {4, 5, "2.2", 1},     {4, 8, "3", 0},
    };
    // Label and level are checked together because they can differ: at 6, step 3 ranks as a beat
    // yet has no label, and at 8, step 3 has a level of its own but no text.
    for (const auto& c : cases)
    {
        EXPECT_EQ(SyncedTimeRuler::GetStepLabel(c.resolution, c.step), c.label)
            << c.resolution << "/" << c.step;
        EXPECT_EQ(SyncedTimeRuler::StepLevel(c.resolution, c.step), c.level) << c.resolution << "/" << c.step;
    }
    // An unsupported resolution yields an empty label before any of the beat arithmetic runs.
    EXPECT_EQ(SyncedTimeRuler::GetStepLabel(5, 3), "");
}

TEST_F(SyncedTimeRulerTest, ChecksItsAttributesWhileBuilding)
{
    const struct
    {
        const char* attributes;
        const char* error;
    } cases[] = {
        {"length=\"64\" resolution=\"16\"", "Time Ruler - undefined ruler height"},
        {"ruler_height=\"20\" resolution=\"16\"", "Synced Time Ruler - undefined length"},
        {"ruler_height=\"20\" length=\"64\"", "Synced Time Ruler - undefined resolution"},
        {"ruler_height=\"20\" length=\"64\" resolution=\"5\"",
         "Synced Time Ruler - unsupported resolution 5"},
        {"ruler_height=\"20\" length=\"64\" resolution=\"16\" zoom_reset=\"yes\"", "zoom_reset"},
    };
    // Each entry breaks a single requirement, so the expected text identifies which check stopped
    // the build. The last one fails after the ruler object exists and must still leave nothing to
    // find.
    for (const auto& c : cases)
    {
        EXPECT_NE(Build(c.attributes).find(c.error), std::string::npos)
            << c.attributes << builder.GetLastError();
        EXPECT_EQ(ruler, nullptr) << c.attributes;
    }
    ASSERT_EQ(Build("ruler_height=\"20\" length=\"64\" resolution=\"16\""), "");
    EXPECT_EQ(ruler->GetMaxTime(), 64.0f);
    // Without max-synced-zoom the cap is the step count.
    EXPECT_EQ(ruler->GetMaxZoom(), 64);
    EXPECT_EQ(ruler->GetMarkerLineColour(), juce::Colour(0xffff0000u));
    ASSERT_EQ(Build("ruler_height=\"20\" length=\"64\" resolution=\"16\" max-synced-zoom=\"8\""), "");
    EXPECT_EQ(ruler->GetMaxZoom(), 8);
}

TEST_F(SyncedTimeRulerTest, LevelsFollowTheZoomedWidth)
{
    ASSERT_EQ(Build("ruler_height=\"20\" length=\"64\" resolution=\"16\""), "");
    // Four bars fit in 200 pixels, sixteen beats do not.
    ruler->setSize(200, 40);
    EXPECT_EQ(ruler->GetLabelLevels(), (SyncedTimeRuler::Levels{true, false, false, false, false}));
    // Sixteen beats at 30 pixels need 480, far above the 140 that 70 percent of the width allows.
    EXPECT_EQ(ruler->GetTickLevels(), (SyncedTimeRuler::Levels{true, false, false, false, false}));
    // Zoomed far in, every step has a label and a tick.
    ruler->SetMaxZoom(64);
    ruler->SetZoom(64.0f);
    EXPECT_EQ(ruler->getWidth(), 200 * 64);
    // Level 2 stays off however wide the ruler is, since it belongs to resolutions 6 and 8; level
    // 4 likewise needs 24 or 32.
    EXPECT_EQ(ruler->GetLabelLevels(), (SyncedTimeRuler::Levels{true, true, false, true, false}));
    EXPECT_EQ(ruler->GetTickLevels(), (SyncedTimeRuler::Levels{true, true, false, true, false}));

    // Bar labels that do not fit still mark every fourth bar.
    ASSERT_EQ(Build("ruler_height=\"20\" length=\"256\" resolution=\"16\""), "");
    ruler->setSize(300, 40);
    EXPECT_FALSE(ruler->GetLabelLevels()[0]);
    const juce::Image image = Paint();
    // Looks for the green of the label text. The background's green is too low and the red tick
    // lines fail the red limit, so neither counts. Ten rows are enough because labels sit in the
    // upper half of the 20 pixel strip.
    const auto textIn = [&](int x0, int x1)
    {
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < 10; ++y)
                if (image.getPixelAt(x, y).getGreen() > 0x80 && image.getPixelAt(x, y).getRed() < 0x40)
                    return true;
        return false;
    };
    // Bars are 18.75 pixels apart; labels start 10 pixels after their bar.
    EXPECT_TRUE(textIn(10, 30));   // 1
    // Bar 3 begins at 37.5, so its label would start at 47; bars 5 and 9 begin at 75 and 150.
    EXPECT_FALSE(textIn(47, 60));  // 3
    EXPECT_TRUE(textIn(85, 105));  // 5
    EXPECT_TRUE(textIn(160, 180)); // 9
}

TEST_F(SyncedTimeRulerTest, TheSyncSwitchChoosesTheGraduation)
{
    ASSERT_EQ(Build("ruler_height=\"20\" length=\"64\" resolution=\"16\"",
                    "<multiple_params param=\"Sync\"/><multiple_params param=\"Resolution\"/>"),
              "");
    auto* syncable = dynamic_cast<SyncableTimeRuler*>(ruler);
    ASSERT_NE(syncable, nullptr);
    EXPECT_FALSE(syncable->IsSynced());
    // Free: the numeric graduation stops in the strip; synced: bar lines run
    // on below it, faded.
    const int bar2 = 100; // step 16 of 64 over 400 pixels
    EXPECT_EQ(Paint().getPixelAt(bar2, 30).getAlpha(), 0);
    HostItem(kSyncSwitch, 1);
    EXPECT_TRUE(syncable->IsSynced());
    // Kept in a variable because the switch is turned off again before the picture is written out.
    const juce::Image synced = Paint();
    // The image keeps premultiplied pixels: the red of a faded line is a step off.
    EXPECT_EQ(synced.getPixelAt(bar2, 30).getAlpha(), 0x80);
    EXPECT_GE(synced.getPixelAt(bar2, 30).getRed(), 0xfc);
    // Inside the strip the same line has its full colour.
    EXPECT_EQ(synced.getPixelAt(bar2, 5), juce::Colour(0xffff0000u));
    // The other parameters of the list change nothing.
    HostItem(kSyncResolution, 3);
    EXPECT_TRUE(syncable->IsSynced());
    HostItem(kSyncSwitch, 0);
    EXPECT_FALSE(syncable->IsSynced());

    testing::WriteSnapshotPng(synced, (testing::detail::BuildFolder() / "synced-time-ruler.png").string(), 2);
}

TEST_F(SyncedTimeRulerTest, TheResolutionParameterKeepsTheMusicalLength)
{
    // Set before the build, so the first expectations show that the constructor reads the
    // parameter's current value.
    HostItem(kSyncResolution, 0);
    ASSERT_EQ(Build("ruler_height=\"20\" length=\"32\" param=\"Resolution\""), "");
    auto* controlled = dynamic_cast<SyncedTimeRulerControlled*>(ruler);
    ASSERT_NE(controlled, nullptr);
    EXPECT_EQ(controlled->GetResolution(), 32);
    EXPECT_EQ(controlled->GetMaxTime(), 32.0f);
    // A cap set from outside lasts until the next resolution change, which puts it back to 32.
    controlled->SetMaxZoom(4);
    HostItem(kSyncResolution, 3);
    EXPECT_EQ(controlled->GetResolution(), 12);
    // 32 thirty-second notes are one bar, hence 12 steps at resolution 12 and 24 at 24.
    EXPECT_EQ(controlled->GetMaxTime(), 12.0f);
    EXPECT_EQ(controlled->GetMaxZoom(), 32);
    HostItem(kSyncResolution, 1);
    EXPECT_EQ(controlled->GetMaxTime(), 24.0f);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
