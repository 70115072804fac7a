/*
 * Drives the looping envelope editor with a test model and a builder that reads XML, then checks
 * loop indices, parameter values written back, pins and the picture. The fixture fills the model
 * before Build makes one editor from it. Tests then change values as the host, with mouse events
 * on pins, points or the editor, or in the model before building. A loop parameter lists five
 * points, so index i stands at i / 4: point 1 at 0.25, point 3 at 0.75.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/LoopableMultipointEnvelopEditor.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using EnvelopeTesting::EnvelopeParam;
using EnvelopeTesting::EnvelopeTestBuilder;
using EnvelopeTesting::EnvelopeTestModel;
using EnvelopeTesting::MouseAt;

// Five points on a 400 x 200 editor at x 0, 100, 200, 300 and 400, with the
// loop parameters after the curves.
class LoopableMultipointEnvelopEditorTest
    : public ::testing::Test,
      protected EnvelopeTesting::EnvelopeEditorRig<LoopableMultipointEnvelopEditor>
{
protected:
    // Ids 1 to 10 are the X and Y pairs of the points and 11 to 14 the curves, so these follow at
    // 15. Build counts up to kDisplay, the highest id.
    static constexpr uint32_t kCount = 15;
    static constexpr uint32_t kStart = 16;
    static constexpr uint32_t kEnd = 17;
    static constexpr uint32_t kDisplay = 18;

    LoopableMultipointEnvelopEditorTest()
    {
        const float y[] = {0.5f, 1.0f, 0.6f, 0.4f, 0.0f};
        for (uint32_t j = 0; j < 5; ++j)
        {
            // Point j uses ids 2j + 1 and 2j + 2, so the Y of point 3 is parameter 8.
            model.params[2 * j + 1] = EnvelopeParam("X" + std::to_string(j), 0.25f * static_cast<float>(j));
            model.params[2 * j + 2] = EnvelopeParam("Y" + std::to_string(j), y[j]);
        }
        for (uint32_t i = 0; i < 4; ++i)
            model.params[11 + i] = EnvelopeParam("Curve" + std::to_string(i), 0.5f);
        const std::vector<std::string> five{"1", "2", "3", "4", "5"};
        model.params[kCount] = EnvelopeParam("EnvelopLastActivePointIndex", 1.0f, five);
        model.params[kStart] = EnvelopeParam("Env Loop Start", 0.25f, five);
        model.params[kEnd] = EnvelopeParam("Env Sustain Point", 0.5f, five);
        model.params[kDisplay] = EnvelopeParam("Env Display Sust Point", 1.0f);
        root.setBounds(0, 0, 400, 200);
    }
    ~LoopableMultipointEnvelopEditorTest() override { root.ClearRecordedChildren(); }

    void Build(const std::string& attributes = "")
    {
        std::string params;
        for (uint32_t id = 1; id <= kDisplay; ++id)
            params += "<multiple_params param=\"" + model.params[id].name + "\"/>";
        builder = std::make_unique<EnvelopeTestBuilder>(root, model);
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><loopablemultisegment title=\"env\" x=\"0\" "
            "y=\"0\" w=\"400\" h=\"200\" segment-color=\"ff20c0ff\" max-points=\"5\" "
            "loop-color=\"60ff4020\" " +
                attributes + ">" + params + "</loopablemultisegment></components></rootnode>");
        builder->BuildUI(main);
        ASSERT_EQ(builder->GetLastError(), "");
        editor = dynamic_cast<LoopableMultipointEnvelopEditor*>(builder->FindComponent("env"));
        ASSERT_NE(editor, nullptr);
        // Calls made while building are dropped, so a test sees only what its own steps cause.
        model.calls.clear();
    }
    float Value(uint32_t id) { return model.params[id].value; }
};

TEST_F(LoopableMultipointEnvelopEditorTest, ThePinsStandOnTheLoopPointsAndTheRegionBetweenThem)
{
    Build();
    EXPECT_TRUE(editor->IsLoopShown());
    EXPECT_EQ(editor->GetLoopStart(), 1);
    EXPECT_EQ(editor->GetLoopEnd(), 2);
    EXPECT_EQ(editor->GetStartPin().getName(), "envStartPin");
    // Point 1 is at 0.25 * 400 = 100 and the start pin's left edge stands on it. The end pin's
    // right edge stands on point 2: 200 - 14 = 186.
    EXPECT_EQ(editor->GetStartPin().getBounds(), juce::Rectangle<int>(100, 0, 14, 14));
    EXPECT_EQ(editor->GetEndPin().getBounds(), juce::Rectangle<int>(186, 0, 14, 14));
    EXPECT_TRUE(editor->GetEndPin().isVisible());
    const juce::Image image = EnvelopeTesting::Paint(root);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "LoopableMultipointEnvelopEditor"));
    // The loop colour over the region only.
    EXPECT_GT(image.getPixelAt(150, 190).getRed(), 0x20);
    // x 150 lies between points 1 and 2 and x 250 beyond the loop end, both near the bottom and
    // under the line. The segment colour has red 0x20, the loop colour ff at part opacity, so red
    // tells the two areas apart.
    EXPECT_LT(image.getPixelAt(250, 190).getRed(), image.getPixelAt(150, 190).getRed());
}

TEST_F(LoopableMultipointEnvelopEditorTest, LoopValuesFromOutsideStayOnAllowedPoints)
{
    Build();
    // The end may not be the last point: 4 becomes 3, written back and logged.
    {
        Brenvik::testing::LogCapture log({"gui"}, kLogDebug);
        model.ChangeFromHost(kEnd, 1.0f);
        const std::vector<std::string> lines =
            log.MatchingPlaced("LoopableMultipointEnvelopEditor.cpp:@ [LoopEndChanged] [MSEG] Pt 3");
        ASSERT_EQ(lines.size(), 1u) << (log.Lines().empty() ? std::string("nothing logged")
                                                            : log.Lines().back());
        EXPECT_EQ(Brenvik::testing::LogCapture::Split(lines.front()).level, "warning");
    }
    EXPECT_EQ(editor->GetLoopEnd(), 3);
    EXPECT_FLOAT_EQ(Value(kEnd), 0.75f);
    // A start on the end pushes the end one further; only the old end is
    // compared with the limit.
    model.ChangeFromHost(kStart, 0.75f);
    EXPECT_EQ(editor->GetLoopStart(), 3);
    // Start and end had met on 3. The end gives way to 4, the last point, which a value sent for
    // the end itself was refused above.
    EXPECT_EQ(editor->GetLoopEnd(), 4);
    EXPECT_FLOAT_EQ(Value(kEnd), 1.0f);
    // An end at the first point with the start there too goes to point 1.
    model.params[kStart].value = 0.0f;
    model.ChangeFromHost(kStart, 0.0f);
    model.ChangeFromHost(kEnd, 0.0f);
    // Without support for empty loops the end stays at least one above the start: 0 + 1 = 1,
    // written as 0.25.
    EXPECT_EQ(editor->GetLoopEnd(), 1);
    EXPECT_FLOAT_EQ(Value(kEnd), 0.25f);
}

TEST_F(LoopableMultipointEnvelopEditorTest, EmptyLoopsAndTheLastPointWhenAllowed)
{
    Build("support-empty-loop=\"true\" loop-on-last-point=\"1\"");
    model.ChangeFromHost(kEnd, 1.0f);
    EXPECT_EQ(editor->GetLoopEnd(), 4);
    // The start moves to 3 while the end is still on 4; only then does the end come down onto it,
    // giving an empty loop.
    model.ChangeFromHost(kStart, 0.75f);
    model.ChangeFromHost(kEnd, 0.75f);
    EXPECT_EQ(editor->GetLoopStart(), 3);
    EXPECT_EQ(editor->GetLoopEnd(), 3);
}

TEST_F(LoopableMultipointEnvelopEditorTest, WithTheLoopHiddenADoubleClickChoosesTheSustainPoint)
{
    model.params[kDisplay].value = 0.0f;
    Build();
    EXPECT_FALSE(editor->GetEndPin().isVisible());
    // The fixture's end value 0.5 is index 2, so that point carries the sustain mark.
    EXPECT_TRUE(editor->GetPoints()[2]->IsSustain());
    DraggablePoint& point = *editor->GetPoints()[3];
    point.mouseDoubleClick(MouseAt(point, 32, 32, {}, {32, 32}, 2));
    EXPECT_TRUE(point.IsSustain());
    EXPECT_FALSE(editor->GetPoints()[2]->IsSustain());
    EXPECT_FLOAT_EQ(Value(kEnd), 0.75f);
    // Levels stay: the double click does not reset the point.
    EXPECT_FLOAT_EQ(Value(8), 0.4f);
    // Point 0 cannot sustain.
    DraggablePoint& first = *editor->GetPoints()[0];
    first.mouseDoubleClick(MouseAt(first, 32, 32, {}, {32, 32}, 2));
    EXPECT_EQ(editor->GetLoopEnd(), 3);
}

TEST_F(LoopableMultipointEnvelopEditorTest, PinsJumpFromPointToPointAndKeepTheirOrder)
{
    model.params[kEnd].value = 0.75f;
    Build();
    ASSERT_EQ(editor->GetLoopEnd(), 3);
    LooperPin& end = editor->GetEndPin();
    end.mouseDown(MouseAt(end, 7, 7, {}, {7, 7}));
    // Dragged onto point 0, the end stops one point after the start.
    end.mouseDrag(MouseAt(end, 7.0f - static_cast<float>(end.getX()), 7, {}, {7, 7}));
    // The pin stood at 300 - 14 = 286, so the drag went to 7 - 286 = -279 in the pin's own
    // coordinates, which is x 7 in the editor. Point 0 was wanted, but start 1 + 1 = 2 is the
    // lowest end.
    EXPECT_EQ(editor->GetLoopEnd(), 2);
    EXPECT_FLOAT_EQ(Value(kEnd), 0.5f);
    end.mouseUp(MouseAt(end, 7, 7, {}, {7, 7}));
    LooperPin& start = editor->GetStartPin();
    start.mouseDown(MouseAt(start, 7, 7, {}, {7, 7}));
    start.mouseDrag(MouseAt(start, 207, 7, {}, {7, 7}));
    // 200 pixels right of 100 is point 3, past the end on 2; the start may go no higher than 2 - 1
    // = 1, where it already was.
    EXPECT_EQ(editor->GetLoopStart(), 1);
    start.mouseDrag(MouseAt(start, -93, 7, {}, {7, 7}));
    EXPECT_EQ(editor->GetLoopStart(), 0);
    EXPECT_FLOAT_EQ(Value(kStart), 0.0f);
    start.mouseUp(MouseAt(start, 7, 7, {}, {7, 7}));
}

TEST_F(LoopableMultipointEnvelopEditorTest, InsertingAndRemovingPointsKeepsTheLoopOnItsPoints)
{
    // Four active points leave one of the five in max-points free for the insert.
    model.params[kCount].value = 0.6f;
    Build();
    ASSERT_EQ(editor->GetActiveCount(), 4);
    // Point 1 at x 100 and the loop on points 1 and 2; a point before them.
    editor->mouseDown(MouseAt(*editor, 50, 100, {}, {50, 100}));
    editor->mouseUp(MouseAt(*editor, 50, 100, {}, {50, 100}));
    EXPECT_EQ(editor->GetActiveCount(), 5);
    // The new point at x 50 falls between points 0 and 1 and takes index 1. The loop keeps to the
    // same points, now numbered 2 and 3, and both parameters are written to match.
    EXPECT_EQ(editor->GetLoopStart(), 2);
    EXPECT_EQ(editor->GetLoopEnd(), 3);
    EXPECT_FLOAT_EQ(Value(kStart), 0.5f);
    EXPECT_FLOAT_EQ(Value(kEnd), 0.75f);
    // Removing it moves both back.
    DraggablePoint& point = *editor->GetPoints()[1];
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    point.mouseDown(MouseAt(point, 32, 32, ctrl, {32, 32}));
    point.mouseUp(MouseAt(point, 32, 32, ctrl, {32, 32}));
    EXPECT_EQ(editor->GetActiveCount(), 4);
    EXPECT_EQ(editor->GetLoopStart(), 1);
    EXPECT_EQ(editor->GetLoopEnd(), 2);
    EXPECT_FLOAT_EQ(Value(kStart), 0.25f);
    EXPECT_FLOAT_EQ(Value(kEnd), 0.5f);
}

TEST_F(LoopableMultipointEnvelopEditorTest, FewerPointsFromTheHostBringTheLoopBackOntoThePointsLeft)
{
    // Loop on points 2 and 3 of 5; the host lowers the count to 3, so only
    // point 1 may end the loop.
    for (const bool shown : {true, false})
    {
        SCOPED_TRACE(shown ? "loop shown" : "loop hidden");
        // The first pass leaves a shortened envelope and a moved loop behind, so the values are
        // set again before Build.
        model.params[kStart].value = 0.5f;
        model.params[kEnd].value = 0.75f;
        model.params[kCount].value = 1.0f;
        model.params[kDisplay].value = shown ? 1.0f : 0.0f;
        Build();
        ASSERT_EQ(editor->GetLoopStart(), 2);
        ASSERT_EQ(editor->GetLoopEnd(), 3);
        // Three points are left, 0 to 2. The last may not end the loop, so the end falls from 3 to
        // 1, and the start, which must stay below it, falls from 2 to 0.
        model.ChangeFromHost(kCount, 0.5f);
        ASSERT_EQ(editor->GetActiveCount(), 3);
        EXPECT_EQ(editor->GetLoopStart(), 0);
        EXPECT_EQ(editor->GetLoopEnd(), 1);
        EXPECT_FLOAT_EQ(Value(kStart), 0.0f);
        EXPECT_FLOAT_EQ(Value(kEnd), 0.25f);
        if (shown)
        {
            EXPECT_EQ(editor->GetEndPin().getRight(), editor->GetPointCentre(1).x);
            EXPECT_EQ(editor->GetStartPin().getX(), 0);
        }
        else
        {
            EXPECT_TRUE(editor->GetPoints()[1]->IsSustain());
        }
        // A loop that still fits is left alone.
        model.calls.clear();
        // The count rises and falls again while an end on 1 stays allowed throughout.
        model.ChangeFromHost(kCount, 0.7f);
        model.ChangeFromHost(kCount, 0.5f);
        EXPECT_EQ(editor->GetLoopEnd(), 1);
        const std::vector<std::string> writes = model.Writes();
        // Matching the id up to the equals sign leaves writes to other parameters out of the
        // check.
        EXPECT_TRUE(std::none_of(writes.begin(), writes.end(),
                                 [](const std::string& w)
                                 { return w.rfind("set 16=", 0) == 0 || w.rfind("set 17=", 0) == 0; }));
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
