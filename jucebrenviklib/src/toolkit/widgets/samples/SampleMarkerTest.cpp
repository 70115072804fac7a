/*
 * Exercises SampleMarker through fake parameters, real mouse events, named slots and rendered
 * pixels. The fixture builds a 200 by 100 marker from XML, and its parameter values live in a
 * generator that stands in for the host. Tests first place the markers with the constraints off,
 * then act by mouse or host change, and compare the marker's own values with those in the
 * generator. Slots are called by name, so the sample length, and with it the minimum gap, arrives
 * separately from the XML.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/SampleMarker.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/DragHost.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Ids 1 to 5: sample start, sample end, loop start, loop end, loop on.
const std::map<std::string, uint32_t> kMarkerParamIds{{"SS", 1}, {"SE", 2}, {"LS", 3}, {"LE", 4}, {"LA", 5}};

class SampleMarkerTest : public ::testing::Test
{
protected:
    SampleMarkerTest()
    {
        // The entries have to be in place before a marker is created, because the resolver below
        // hands out only these ids.
        for (const auto& [name, id] : kMarkerParamIds)
            generator.params[id] = {name, {}, 0.0f, 0.0f, 0, {}};
        generator.params[1].defaultValue = 0.0f;
        // The double-click test relies on this default: it moves sample end from 0.8 back to 1.0.
        generator.params[2].defaultValue = 1.0f;
        shared.mGenerator = &generator;
        // Looks at the parameter name alone; a name outside the table makes at() throw.
        shared.mResolveParameterId = [](const std::string&, const std::string& name, bool&)
        { return kMarkerParamIds.at(name); };
    }

    static constexpr const char* kAllParams =
        "<multiple_params param=\"SS\" title=\"Sample Start\"/><multiple_params param=\"SE\" "
        "title=\"Sample End\"/><multiple_params param=\"LS\" title=\"Loop Start\"/><multiple_params "
        "param=\"LE\" title=\"Loop End\"/><multiple_params param=\"LA\" title=\"Loop Active\"/>";

    // Markers built in one test share the generator, so one host change can reach several of them.
    // Passing empty attributes leaves the minimum loop length to the 1 ms default.
    std::unique_ptr<SampleMarker> Build(const std::string& attributes = "min-loop-w=\"50\"",
                                        const std::string& params = kAllParams)
    {
        const XmlFixtures::Fragment fragment("<samplemarker " + attributes + ">" + params +
                                             "</samplemarker>");
        // Create returns a raw pointer that the caller has to own.
        auto marker = std::unique_ptr<SampleMarker>(SampleMarker::Create(fragment.Node(), "markers", shared));
        marker->setBounds(0, 0, 200, 100);
        marker->UpdateChildrenBounds();
        // 1000 frames and at least 50 in the loop: a gap of 0.05.
        testing::CallSlot(*marker, "SampleLength", 1000);
        return marker;
    }
    // The values as the host would set them, one at a time, held in order
    // only once all are in.
    void Set(SampleMarker& marker, float start, float end, float loopStart, float loopEnd)
    {
        // Without this the intermediate states would be corrected. After a case that ends with
        // loop end at 0.25, a new loop start of 0.3 is written before its loop end of 0.35 and
        // would be out of order for a moment.
        testing::CallSlot(marker, "DeactivateConstraints");
        const float values[] = {start, end, loopStart, loopEnd};
        for (uint32_t id = 1; id <= 4; ++id)
            generator.ChangeFromHost(id, values[id - 1]);
        testing::CallSlot(marker, "ActivateConstraints");
    }
    // Reads the parameter, not the marker's copy, so tests can tell whether a corrected value was
    // written back.
    float Value(uint32_t id) { return generator.params[id].value; }
    // Moves onto from, presses, drags to x and releases: real mouse events.
    static void Drag(testing::DragHost& host, juce::Point<float> from, float x)
    {
        // The move without a button comes first because the marker overrides mouseMove and
        // mouseDrag but not mouseDown; hovering goes before the drag.
        host.Send(from, false);
        host.Send(from, true);
        host.Send({x, from.y}, true);
        host.Send({x, from.y}, false);
    }

    // Declared first, so JUCE is up before the other members and shut down after them.
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::FakeControllerGenerator generator;
    DeclarativeUI::SShared shared;
};

// With a gap of 0.05, a start dragged to x 180 asks for 0.9 and stops at 0.8 - 0.05 = 0.75.
// Dragged to x 80 it reaches 0.4 and shifts a loop of 0.3 to 0.35 up to 0.4 to 0.45, keeping its
// length. The grab at x 42 is 2 pixels off the marker, yet the result is exactly 80 / 200: the
// marker goes to the pointer and keeps no grab offset.
TEST_F(SampleMarkerTest, DraggedMarkersStopAtTheGapAndPushTheLoop)
{
    auto marker = Build();
    testing::DragHost host(*marker);
    struct Case
    {
        const char* what;
        std::array<float, 4> before;
        juce::Point<float> grab;
        float to;
        std::array<float, 4> after;
    };
    // 200 pixels wide: x = 200 v. Sample handles at the top, loop ones at
    // the bottom.
    const Case cases[] = {
        {"start past the end", {0.2f, 0.8f, 0.2f, 0.8f}, {42, 5}, 180, {0.75f, 0.8f, 0.75f, 0.8f}},
        {"end before the start", {0.2f, 0.8f, 0.2f, 0.8f}, {158, 5}, 20, {0.2f, 0.25f, 0.2f, 0.25f}},
        {"start pushes the loop", {0.2f, 0.8f, 0.3f, 0.35f}, {42, 5}, 80, {0.4f, 0.8f, 0.4f, 0.45f}},
        {"loop start before the start", {0.2f, 0.8f, 0.5f, 0.7f}, {102, 95}, 10, {0.2f, 0.8f, 0.2f, 0.7f}},
        {"loop start past its end", {0.2f, 0.8f, 0.5f, 0.7f}, {102, 95}, 190, {0.2f, 0.8f, 0.65f, 0.7f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one marker, so each must start from its own positions.
        Set(*marker, c.before[0], c.before[1], c.before[2], c.before[3]);
        Drag(host, c.grab, c.to);
        for (uint32_t id = 1; id <= 4; ++id)
        {
            EXPECT_NEAR(Value(id), c.after[id - 1], 1e-5f) << id;
            EXPECT_NEAR(marker->GetMarkerValue(static_cast<int>(id - 1)), c.after[id - 1], 1e-5f) << id;
        }
    }
}

TEST_F(SampleMarkerTest, OutsideChangesAreHeldInOrderUnlessConstraintsAreOff)
{
    auto marker = Build();
    Set(*marker, 0.2f, 0.8f, 0.2f, 0.8f);
    generator.calls.clear();
    generator.ChangeFromHost(1, 0.9f);
    EXPECT_NEAR(marker->GetMarkerValue(0), 0.75f, 1e-6f);
    // The corrected value must also go back to the parameter, or host and screen would disagree.
    EXPECT_NEAR(Value(1), 0.75f, 1e-6f);

    testing::CallSlot(*marker, "DeactivateConstraints");
    // Drops the calls made so far, so the empty check below covers only the unconstrained change.
    generator.calls.clear();
    generator.ChangeFromHost(1, 0.9f);
    EXPECT_NEAR(marker->GetMarkerValue(0), 0.9f, 1e-6f);
    EXPECT_TRUE(generator.calls.empty());

    // One millisecond of 48000 frames at 48 kHz.
    auto timed = Build("");
    // 1 ms at this rate is 48 frames, and 48 / 48000 gives the gap of 0.001.
    testing::CallSlot(*timed, "SampleLengthAndSR", 48000.0, 48000.0);
    EXPECT_FLOAT_EQ(timed->GetMinimumGap(), 0.001f);
    // The message is searched as a substring, but its wording and spacing must match exactly.
    EXPECT_NE(XmlFixtures::ErrorOf([&] { Build("min-loop-w=\"5\" min-loop-w-in-ms=\"2\""); })
                  .find("[SampleMarker] Attributesmin-loop-w and min-loop-w-in-ms are exclusive for "
                        "component markers"),
              std::string::npos);
}

TEST_F(SampleMarkerTest, StackedMarkersAndClicksBesideThem)
{
    auto marker = Build();
    Set(*marker, 0.0f, 0.0f, 0.0f, 0.0f);
    // Both at the left edge: the end is the one that can move.
    EXPECT_EQ(marker->FindMarkerAt(1.0f, 5.0f), 1);
    // Puts the sample markers at x 40 and 160 and the loop markers at x 80 and 120. The first two
    // points below lie clear of them; the last two are on sample start and loop end.
    Set(*marker, 0.2f, 0.8f, 0.4f, 0.6f);
    EXPECT_FALSE(marker->hitTest(100, 50));
    EXPECT_FALSE(marker->hitTest(10, 10));
    EXPECT_TRUE(marker->hitTest(40, 50));
    EXPECT_TRUE(marker->hitTest(121, 95));

    // A double-click puts the hovered marker back to its default, in order.
    testing::DragHost host(*marker);
    host.Send({159, 5}, false);
    EXPECT_EQ(marker->GetHovered(), 1);
    // Two full press and release pairs at one spot make the double-click.
    for (int i = 0; i < 2; ++i)
    {
        host.Send({159, 5}, true);
        host.Send({159, 5}, false);
    }
    EXPECT_FLOAT_EQ(Value(2), 1.0f);
}

TEST_F(SampleMarkerTest, SnapshotShowsTrimmedPartsLoopAndHandles)
{
    auto marker =
        Build("loop-fill-color=\"4000FF00\" sample-marker-color=\"FFFF8000\" loop-marker-color=\"FF00C0FF\"");
    Set(*marker, 0.1f, 0.9f, 0.3f, 0.6f);
    generator.ChangeFromHost(5, 1.0f);
    // Half-transparent black for the trimmed parts, seen below at x 5, left of sample start at x
    // 20.
    marker->GetCurrentDrawable().GetForeground().SetColour(juce::Colour(0x80000000u));
    const juce::Image picture = marker->CreateSnapshot();
    ASSERT_TRUE(picture.isValid());
    testing::WriteSnapshotPng(picture, (testing::detail::BuildFolder() / "samplemarker.png").string(), 2);
    // Opaque marker colours can be compared exactly; the translucent areas are only checked for
    // some alpha. At x 150, between loop end at 120 and sample end at 180, nothing may be drawn.
    EXPECT_EQ(picture.getPixelAt(20, 50).getARGB(), 0xFFFF8000u);
    EXPECT_EQ(picture.getPixelAt(60, 50).getARGB(), 0xFF00C0FFu);
    EXPECT_GT(picture.getPixelAt(5, 50).getAlpha(), 0);
    EXPECT_GT(picture.getPixelAt(90, 50).getAlpha(), 0);
    EXPECT_EQ(picture.getPixelAt(150, 50).getAlpha(), 0);
    // The start handle points right at the top.
    EXPECT_EQ(picture.getPixelAt(24, 6).getARGB(), 0xFFFF8000u);
}

TEST_F(SampleMarkerTest, ColoursChangeAtRunTimeAndMarkersCoverAPhysicalPixel)
{
    auto marker = Build();
    Set(*marker, 0.1f, 0.9f, 0.3f, 0.6f);
    generator.ChangeFromHost(5, 1.0f);
    const DeclarativeUI::AttributesMap& map = marker->GetAttributesMap();
    EXPECT_EQ(map.GetTag(), "samplemarker");
    // Reads through the attribute map's getter, the run-time route, rather than from the settings.
    const auto colour = [&](const char* name)
    { return map.GetEntry(name).getter(*marker).operator juce::Colour().getARGB(); };
    EXPECT_EQ(colour("sample-marker-color"), 0xFFFFFFFFu);
    EXPECT_EQ(colour("marker-hover-color"), 0x00FFFFFFu);

    map.GetEntry("sample-marker-color").setter(*marker, juce::Colour(0xFF0000FFu));
    map.GetEntry("loop-marker-color").setter(*marker, juce::Colour(0xFF00FF00u));
    map.GetEntry("loop-fill-color").setter(*marker, juce::Colour(0xFFFF0000u));
    EXPECT_EQ(colour("loop-fill-color"), 0xFFFF0000u);
    juce::Image picture = marker->CreateSnapshot();
    ASSERT_TRUE(picture.isValid());
    // Both sample markers and both loop markers take their new colour.
    EXPECT_EQ(picture.getPixelAt(20, 50).getARGB(), 0xFF0000FFu);
    EXPECT_EQ(picture.getPixelAt(179, 50).getARGB(), 0xFF0000FFu);
    EXPECT_EQ(picture.getPixelAt(60, 50).getARGB(), 0xFF00FF00u);
    EXPECT_EQ(picture.getPixelAt(119, 50).getARGB(), 0xFF00FF00u);
    EXPECT_EQ(picture.getPixelAt(90, 50).getARGB(), 0xFFFF0000u);

    // Two pixels at scale 1, wider when a pixel of the OpenGL target is
    // larger than that.
    EXPECT_EQ(picture.getPixelAt(21, 50).getAlpha(), 0);
    DeclarativeUI::RenderContext context;
    // One target pixel now spans 1 / 0.25 = 4 component pixels, so the line has to widen and reach
    // pixel 21.
    context.pixelScale = 0.25f;
    marker->SetRenderContext(&context);
    picture = marker->CreateSnapshot();
    EXPECT_EQ(picture.getPixelAt(21, 50).getARGB(), 0xFF0000FFu);
    // The context is a local declared after the marker and is destroyed first, so the pointer must
    // be cleared here.
    marker->SetRenderContext(nullptr);
}

TEST_F(SampleMarkerTest, AMarkerWithoutParameterMovesOnScreenAndLogsTheMissingIndex)
{
    auto marker = Build("min-loop-w=\"50\"",
                        "<multiple_params param=\"SS\" title=\"Sample Start\"/><multiple_params param=\"SE\" "
                        "title=\"Sample End\"/>");
    // Ids 3 and 4 are not bound to this marker, so the zeros do not reach it and loop end keeps
    // its initial 1.0.
    Set(*marker, 0.2f, 0.8f, 0.0f, 0.0f);
    testing::DragHost host(*marker);
    // Has to exist before the drag, which is what produces the message.
    const ::Brenvik::testing::LogCapture capture({"gui"});
    generator.calls.clear();
    // The loop end handle at the bottom of x 200, dragged to the middle.
    Drag(host, {198, 95}, 100);
    EXPECT_NEAR(marker->GetMarkerValue(SampleMarker::kLoopEnd), 0.5f, 1e-5f);
    EXPECT_TRUE(generator.calls.empty());
    // -1 is the index of an unbound role, and the size is the two parameters given in the XML.
    EXPECT_FALSE(capture.Matching("Cannot find index -1 on the parameter controller list (size:2)").empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
