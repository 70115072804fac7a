/*
 * Checks the envelope editor by building it from a small view description and driving it with
 * mouse events, direct calls and parameter changes from the host. The fixture fills a parameter
 * model, Build turns a multisegment element into an editor bound to that model, and the tests
 * compare two sides: pixel positions on screen and normalised values in the model. Model, builder
 * and editor are shared through the fixture, so values for the first layout must be set before the
 * build. BuildDefault then clears the recorded calls, which leaves Writes() with what the test
 * itself caused.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/BasicMultiPointEnvelopEditor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using EnvelopeTesting::EnvelopeParam;
using EnvelopeTesting::EnvelopeTestBuilder;
using EnvelopeTesting::EnvelopeTestModel;
using EnvelopeTesting::MouseAt;

// Four points on a 400 x 200 editor: X and Y of point j are parameters
// 2j + 1 and 2j + 2, the curves 9 to 11, then the roles.
class BasicMultiPointEnvelopEditorTest
    : public ::testing::Test,
      protected EnvelopeTesting::EnvelopeEditorRig<BasicMultiPointEnvelopEditor>
{
protected:
    // These are parameter ids, which start at 1, while the editor counts positions in the
    // element's list from 0. An id is therefore one more than its position: the edited X has id 14
    // and position 13.
    static constexpr uint32_t kCount = 12;
    static constexpr uint32_t kEditedPoint = 13;
    static constexpr uint32_t kEditedX = 14;
    static constexpr uint32_t kEditedY = 15;
    static constexpr uint32_t kPhase = 16;
    static constexpr uint32_t kPosition = 17;
    static constexpr uint32_t kAdded = 18;
    static constexpr uint32_t kSnap = 19;
    static constexpr uint32_t kScale = 20;

    BasicMultiPointEnvelopEditorTest()
    {
        // On 400 pixels these X values fall at 0, 120, 240 and 400. Both ends lie on the edges,
        // and the inner points leave room on either side for drags.
        const float x[] = {0.0f, 0.3f, 0.6f, 1.0f};
        const float y[] = {0.2f, 0.9f, 0.5f, 0.0f};
        for (uint32_t j = 0; j < 4; ++j)
        {
            // For j = 3 this gives ids 7 and 8, so the curves can follow at 9. The editor finds
            // points and curves by position, so a gap or another order here would bind the wrong
            // values.
            model.params[2 * j + 1] = EnvelopeParam("X" + std::to_string(j), x[j]);
            model.params[2 * j + 2] = EnvelopeParam("Y" + std::to_string(j), y[j]);
        }
        const float curves[] = {0.5f, 0.8f, 0.3f};
        for (uint32_t i = 0; i < 3; ++i)
            model.params[9 + i] = EnvelopeParam("Curve" + std::to_string(i), curves[i]);
        // Four entries spread over 0 to 1 in steps of one third. A count of 1 means four points,
        // 2/3 three and 1/3 two; as an edited point, 2/3 is index 2 and 1 is index 3.
        const std::vector<std::string> four{"1", "2", "3", "4"};
        model.params[kCount] = EnvelopeParam("EnvelopLastActivePointIndex", 1.0f, four);
        model.params[kEditedPoint] = EnvelopeParam("Env Edited Point", 0.0f, four);
        model.params[kEditedX] = EnvelopeParam("Env Edited X", 0.0f);
        model.params[kEditedY] = EnvelopeParam("Env Edited Y", 0.0f);
        model.params[kPhase] = EnvelopeParam("Env Feedback Current Phase", 0.0f, four);
        model.params[kPosition] = EnvelopeParam("Env Current Phase Position", 0.0f);
        model.params[kAdded] = EnvelopeParam("Env Added Point", 0.0f);
        model.params[kSnap] = EnvelopeParam("Env Snap To Grid", 0.0f);
        model.params[kScale] = EnvelopeParam("Env Scale", 1.0f);
        root.setBounds(0, 0, 400, 200);
    }
    // The undo recorder belongs to this class and is destroyed before the rig it inherits from.
    // Clearing the children here happens while the recorder, whose address the editor was given,
    // still exists.
    ~BasicMultiPointEnvelopEditorTest() override { root.ClearRecordedChildren(); }

    // Lists the ids in rising order so that id k lands at position k - 1. A smaller last id cuts
    // the list short: 2 leaves a single point, 11 leaves the points and curves without roles.
    static std::string Params(uint32_t last = kScale)
    {
        std::string children;
        for (uint32_t id = 1; id <= last; ++id)
            children += "<multiple_params param=\"" + Name(id) + "\"/>";
        return children;
    }
    // Must give the same names as the constructor, because the elements refer to parameters by
    // name. Id 5 is odd and gives X with (5 - 1) / 2 = 2, id 6 gives Y with (6 - 1) / 2 = 2 by
    // integer division.
    static std::string Name(uint32_t id)
    {
        if (id <= 8)
            return (id % 2 == 1 ? "X" : "Y") + std::to_string((id - 1) / 2);
        if (id <= 11)
            return "Curve" + std::to_string(id - 9);
        const char* roles[] = {"EnvelopLastActivePointIndex",
                               "Env Edited Point",
                               "Env Edited X",
                               "Env Edited Y",
                               "Env Feedback Current Phase",
                               "Env Current Phase Position",
                               "Env Added Point",
                               "Env Snap To Grid",
                               "Env Scale"};
        return roles[id - 12];
    }

    // The build's error, empty when the editor was built.
    std::string Build(const std::string& attributes, const std::string& params = Params())
    {
        // Build may run several times in one test, so the children recorded from the previous view
        // go before its builder is replaced.
        root.ClearRecordedChildren();
        builder = std::make_unique<EnvelopeTestBuilder>(root, model);
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><multisegment title=\"env\" x=\"0\" y=\"0\" "
            "w=\"400\" h=\"200\" " +
                attributes + ">" + params + "</multisegment></components></rootnode>");
        builder->BuildUI(main);
        // The cast gives null when the build was refused. The member is overwritten either way, so
        // no pointer to an earlier editor remains in it.
        editor = dynamic_cast<BasicMultiPointEnvelopEditor*>(builder->FindComponent("env"));
        // Replaces the hooks after construction, so insertions and removals are recorded in the
        // fixture's own list of calls.
        if (editor != nullptr)
            editor->SetUndoHooks(&undo);
        return builder->GetLastError();
    }
    void BuildDefault(const std::string& more = "")
    {
        // A failed ASSERT leaves this helper only, not the test that called it. Tests that use the
        // editor afterwards count on this build succeeding.
        ASSERT_EQ(Build("segment-color=\"ff20c0ff\" max-points=\"4\" grid-size=\"8\" " + more), "");
        ASSERT_NE(editor, nullptr);
        model.calls.clear();
    }
    juce::Point<int> Centre(int32_t i) const { return editor->GetPointCentre(i); }
    float Value(uint32_t id) { return model.params[id].value; }

    testing::RecordingUndoPresetManager undo;
};

TEST_F(BasicMultiPointEnvelopEditorTest, ViewElementPlacesThePointsAndHandlesOnTheirValues)
{
    BuildDefault();
    EXPECT_EQ(editor->GetActiveCount(), 4);
    ASSERT_EQ(editor->GetPoints().size(), 4u);
    ASSERT_EQ(editor->GetSegmentHandles().size(), 3u);
    EXPECT_EQ(editor->GetPoints()[1]->getName(), "Point 1");
    EXPECT_EQ(editor->GetSegmentHandles()[2]->getName(), "Segment 2");
    // A point's component is 64 pixels wide, which puts its centre 32 pixels in. This is why
    // presses on points elsewhere use (32, 32).
    EXPECT_EQ(editor->GetPoints()[0]->getWidth(), 64);
    // y = 32 + 136 (1 - level); the first point at the left edge, the last
    // at the right one.
    EXPECT_EQ(Centre(0), juce::Point<int>(0, 140));
    // The level 0.9 gives 32 + 136 * 0.1 = 45.6, and the fraction is dropped. The first point
    // likewise goes from 140.8 to 140.
    EXPECT_EQ(Centre(1), juce::Point<int>(120, 45));
    EXPECT_EQ(Centre(2), juce::Point<int>(240, 100));
    EXPECT_EQ(Centre(3), juce::Point<int>(400, 168));
    // Curve values 0 to 1 map to tensions -10 to 10, with 0.5 as the straight line. The value 0.8
    // gives a tension of 6, which the playback marker test uses again.
    EXPECT_FLOAT_EQ(editor->GetSegmentHandles()[1]->GetTension(), 10.0f * (2.0f * 0.8f - 1.0f));
    EXPECT_EQ(editor->GetRolePosition(BasicMultiPointEnvelopEditor::kRoleEditedX), 13);
    // A straight segment's handle sits halfway between its points.
    const auto& handle = *editor->GetSegmentHandles()[0];
    // The centre is (47 + 13, 73 + 19) = (60, 92), the midpoint of (0, 140) and (120, 45) without
    // its half pixel.
    EXPECT_EQ(handle.getBounds(), juce::Rectangle<int>(47, 73, 26, 38));

    const juce::Image image = EnvelopeTesting::Paint(root);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "BasicMultiPointEnvelopEditor"));
    // The curve passes through the points; the fill lies under it only.
    EXPECT_GT(image.getPixelAt(240, 100).getAlpha(), 0xC0);
    // At x = 240 the curve is at y = 100, so y = 180 is in the translucent fill. The pixel at
    // (300, 20) is above the curve and must stay fully transparent.
    EXPECT_GT(image.getPixelAt(240, 180).getAlpha(), 0);
    EXPECT_LT(image.getPixelAt(240, 180).getAlpha(), 0x60);
    EXPECT_EQ(image.getPixelAt(300, 20).getAlpha(), 0);
}

TEST_F(BasicMultiPointEnvelopEditorTest, WrongDescriptionsAreRefused)
{
    const struct
    {
        std::string attributes;
        std::string params;
        // A fragment that must occur in the builder's message, so the rest of the wording is free
        // to change.
        const char* error;
    } cases[] = {
        {"max-points=\"4\" grid-size=\"8\"", Params(), "Attribute (segment-color) required not defined"},
        {"segment-color=\"ff20c0ff\" grid-size=\"8\"", Params(),
         "Attribute (max-points) required not defined"},
        {"segment-color=\"ff20c0ff\" max-points=\"1\"", Params(2), "needs at least 2 points"},
        {"segment-color=\"ff20c0ff\" max-points=\"4\"", Params(),
         "Attribute (grid-size) required not defined"},
        {"segment-color=\"ff20c0ff\" max-points=\"4\" min-points=\"6\"", Params(11), "min-points"},
    };
    for (const auto& c : cases)
    {
        const std::string error = Build(c.attributes, c.params);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.attributes << ": " << error;
        // A refused element must leave no editor to be found under its name, besides reporting the
        // error.
        EXPECT_EQ(dynamic_cast<BasicMultiPointEnvelopEditor*>(builder->FindComponent("env")), nullptr);
    }
}

// The arguments are the left point, the right point, the x asked for, the tension and its limit.
// At either end the result is that end's level whatever the tension, so neighbouring segments join
// without a jump.
TEST_F(BasicMultiPointEnvelopEditorTest, SegmentShapeBendsBetweenTheLevelsAndStepsAtTheExtremes)
{
    using E = IMultiPointEnvelopeEditor;
    const struct
    {
        float x;
        float tension;
        float expected;
    } cases[] = {
        {50.0f, 0.0f, 30.0f},
        {0.0f, 5.0f, 10.0f},
        {100.0f, 5.0f, 50.0f},
        {50.0f, 1000.0f, 10.0f},
        {50.0f, -1000.0f, 50.0f},
        // Positive tensions stay near the left level, negative ones leave it fast.
        {50.0f, 5.0f, 50.0f + (10.0f - 50.0f) * std::expm1(-2.5f) / std::expm1(-5.0f)},
        {50.0f, -5.0f, 10.0f + 40.0f * std::expm1(-2.5f) / std::expm1(-5.0f)},
    };
    // The limit of 2000 lies above the table's tensions, so none of them is clamped. For tension 5
    // the middle comes to about 13.03 and for -5 to about 46.97, mirror images around 30.
    for (const auto& c : cases)
        EXPECT_NEAR(E::SegmentShape(0.0f, 10.0f, 100.0f, 50.0f, c.x, c.tension, 2000.0f), c.expected, 1e-3f)
            << c.x << " " << c.tension;
    // Clamped to the maximum tension, and equal abscissae give the end.
    EXPECT_FLOAT_EQ(E::SegmentShape(0.0f, 10.0f, 100.0f, 50.0f, 50.0f, 5000.0f, 10.0f),
                    E::SegmentShape(0.0f, 10.0f, 100.0f, 50.0f, 50.0f, 10.0f, 10.0f));
    EXPECT_FLOAT_EQ(E::SegmentShape(20.0f, 10.0f, 20.0f, 50.0f, 20.0f, 3.0f, 10.0f), 50.0f);
}

TEST_F(BasicMultiPointEnvelopEditorTest, AClickOnTheBackgroundInsertsAPointInOneUndoStepAndDragsIt)
{
    // Set before the build, because the editor takes its number of points from the model then. Two
    // thirds is the third of four entries, which leaves room for one more point.
    model.params[kCount].value = 2.0f / 3.0f;
    BuildDefault();
    ASSERT_EQ(editor->GetActiveCount(), 3);
    const juce::Point<float> down(200.0f, 100.0f);
    editor->mouseDown(MouseAt(*editor, 200, 100, {}, down));
    EXPECT_EQ(editor->GetActiveCount(), 4);
    EXPECT_EQ(editor->GetSelectedPoint(), 2);
    // Both calls are there right after the press, so the undo step is closed before the drag
    // begins.
    EXPECT_EQ(undo.undo.calls, (std::vector<std::string>{"begin env : Adding Point", "end"}));
    // The added point is reported as (index + 1) / (N - 1), here (2 + 1) / 3 = 1. The edited point
    // parameter counts differently: index 2 is 2/3 there.
    EXPECT_FLOAT_EQ(Value(kAdded), 1.0f);
    EXPECT_FLOAT_EQ(Value(kCount), 1.0f);
    // The click at (200, 100) becomes 200 / 400 = 0.5 and 1 - (100 - 32) / 136 = 0.5. The former
    // last point moves on to the next pair, ids 7 and 8.
    EXPECT_FLOAT_EQ(Value(5), 0.5f);
    EXPECT_FLOAT_EQ(Value(6), 0.5f);
    EXPECT_FLOAT_EQ(Value(7), 1.0f);
    // The old segment's curve stays on the left part; the right one is straight.
    EXPECT_FLOAT_EQ(Value(10), 0.8f);
    // This parameter started at 0.3 and had no segment while three points were active. The
    // insertion must overwrite it with 0.5, or the new right part would appear bent.
    EXPECT_FLOAT_EQ(Value(11), 0.5f);

    // The same gesture drags the new point, between its neighbours.
    editor->mouseDrag(MouseAt(*editor, 260, 64, {}, down));
    EXPECT_FLOAT_EQ(Value(5), 0.65f);
    EXPECT_NEAR(Value(6), 1.0f - (64.0f - 32.0f) / 136.0f, 1e-6f);
    // Pixel 20 would be 0.05, left of point 1 at 0.3. The dragged point stops at its neighbour,
    // which keeps the X values in rising order.
    editor->mouseDrag(MouseAt(*editor, 20, 64, {}, down));
    EXPECT_FLOAT_EQ(Value(5), 0.3f);
    editor->mouseUp(MouseAt(*editor, 20, 64, {}, down));

    // Full: a click adds nothing.
    model.calls.clear();
    // The whole gesture is played, since the drag must not pick up the point inserted by the
    // previous one either.
    editor->mouseDown(MouseAt(*editor, 300, 100, {}, {300, 100}));
    editor->mouseDrag(MouseAt(*editor, 320, 100, {}, {300, 100}));
    editor->mouseUp(MouseAt(*editor, 320, 100, {}, {300, 100}));
    EXPECT_EQ(editor->GetActiveCount(), 4);
    EXPECT_TRUE(model.Writes().empty());
}

TEST_F(BasicMultiPointEnvelopEditorTest, CtrlReleaseRemovesInnerPointsOnly)
{
    BuildDefault();
    // Press and release fall on the same spot, so no drag comes between them. The component is
    // looked up by index at each call, because indices shift after a removal.
    const auto ctrlClick = [this](int32_t index)
    {
        DraggablePoint& point = *editor->GetPoints()[static_cast<size_t>(index)];
        const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
        point.mouseDown(MouseAt(point, 32, 32, ctrl, {32, 32}));
        point.mouseUp(MouseAt(point, 32, 32, ctrl, {32, 32}));
    };
    ctrlClick(0);
    ctrlClick(3);
    EXPECT_EQ(editor->GetActiveCount(), 4);
    ctrlClick(2);
    EXPECT_EQ(editor->GetActiveCount(), 3);
    // One pair of calls after three clicks: the refused clicks on the two ends open no undo step.
    EXPECT_EQ(undo.undo.calls, (std::vector<std::string>{"begin env : Removing Point", "end"}));
    EXPECT_FLOAT_EQ(Value(kCount), 2.0f / 3.0f);
    // The last point took the removed one's place in the parameters.
    EXPECT_FLOAT_EQ(Value(5), 1.0f);
    EXPECT_FLOAT_EQ(Value(6), 0.0f);
    EXPECT_EQ(Centre(2), juce::Point<int>(400, 168));
    // After the removal the selection goes to the left neighbour of the removed point.
    EXPECT_EQ(editor->GetSelectedPoint(), 1);
    ctrlClick(1);
    // At min-points nothing more goes.
    EXPECT_EQ(editor->GetActiveCount(), 2);
    // With two points left, index 1 is the last point, so its position bars the removal as well as
    // the minimum does.
    ctrlClick(1);
    EXPECT_EQ(editor->GetActiveCount(), 2);
}

TEST_F(BasicMultiPointEnvelopEditorTest, HoveringSelectsAPointAndLeavingGivesTheSelectionBack)
{
    BuildDefault();
    editor->SelectPoint(3, true);
    EXPECT_FLOAT_EQ(Value(kEditedPoint), 1.0f);
    DraggablePoint& point = *editor->GetPoints()[2];
    // Hovering selects for the time being: the editor remembers that point 3 was selected, and
    // still writes the hovered index to the edited point parameter as 2/3.
    editor->PointEntered(point, 2, MouseAt(point, 1, 1));
    EXPECT_EQ(editor->GetSelectedPoint(), 2);
    EXPECT_TRUE(point.IsSelected());
    EXPECT_FLOAT_EQ(Value(kEditedPoint), 2.0f / 3.0f);
    editor->PointExited(point, 2, MouseAt(point, 1, 1));
    EXPECT_EQ(editor->GetSelectedPoint(), 3);
    // A press keeps the pressed point selected when the pointer leaves it.
    editor->PointEntered(point, 2, MouseAt(point, 1, 1));
    // The press turns the hover selection into a lasting one, so the exit that follows no longer
    // brings point 3 back.
    editor->PointPressed(point, 2, {}, MouseAt(point, 1, 1));
    editor->PointExited(point, 2, MouseAt(point, 1, 1));
    EXPECT_EQ(editor->GetSelectedPoint(), 2);
}

TEST_F(BasicMultiPointEnvelopEditorTest, TheHostsChangesMoveThePoints)
{
    BuildDefault();
    // A new level moves the point; a curve value bends its handle.
    model.ChangeFromHost(4, 0.5f);
    EXPECT_EQ(Centre(1).y, 100);
    model.ChangeFromHost(10, 0.5f);
    EXPECT_FLOAT_EQ(editor->GetSegmentHandles()[1]->GetTension(), 0.0f);
    // An inner X left of its neighbour is held there and written back.
    model.ChangeFromHost(5, 0.1f);
    EXPECT_FLOAT_EQ(Value(5), 0.3f);
    EXPECT_EQ(Centre(2).x, 120);

    // Fewer points: those before the last go, and every value is read again.
    model.params[7].value = 1.0f;
    model.ChangeFromHost(kCount, 1.0f / 3.0f);
    EXPECT_EQ(editor->GetActiveCount(), 2);
    EXPECT_EQ(editor->GetPoints().size(), 2u);
    EXPECT_EQ(editor->GetSegmentHandles().size(), 1u);
    // The last point now reads the second pair of parameters. Its level is the 0.5 sent to id 4
    // earlier, hence y = 100; its former level of 0 in id 8 would give 168.
    EXPECT_EQ(Centre(1), juce::Point<int>(400, 100));
    // More points: inserted where their parameters put them.
    model.params[3].value = 0.25f;
    model.params[4].value = 0.5f;
    model.params[5].value = 0.5f;
    model.params[6].value = 0.75f;
    model.params[7].value = 1.0f;
    model.params[8].value = 0.0f;
    // The values above were stored silently, so this one notification must place both new points
    // and the last one: 0.25 * 400 = 100 and 0.5 * 400 = 200.
    model.ChangeFromHost(kCount, 1.0f);
    EXPECT_EQ(editor->GetActiveCount(), 4);
    EXPECT_EQ(Centre(1), juce::Point<int>(100, 100));
    EXPECT_EQ(Centre(2).x, 200);
    EXPECT_EQ(Centre(3), juce::Point<int>(400, 168));
}

TEST_F(BasicMultiPointEnvelopEditorTest, SegmentHandleDragBendsAndWritesTheCurve)
{
    BuildDefault();
    // Segment 0 rises from (0, 140) to (120, 45).
    IMultiPointEnvelopeEditor::BendableSegment& handle = *editor->GetSegmentHandles()[0];
    handle.mouseDown(MouseAt(handle, 13, 19, {}, {13, 19}));
    handle.mouseDrag(MouseAt(handle, 13, 9, {}, {13, 19}));
    // Ten pixels upwards give a tension of about -0.18. A negative tension leaves the left level
    // quickly, so this rising segment bulges upwards, the way the handle was pulled.
    EXPECT_NEAR(handle.GetTension(), std::exp(-0.2f) - 1.0f, 1e-4f);
    // The inverse of the mapping from curve value to tension: (10 - 0.181) / 20 is about 0.491,
    // just under the straight 0.5.
    EXPECT_NEAR(Value(9), (10.0f + std::exp(-0.2f) - 1.0f) / 20.0f, 1e-5f);
    // Bending selects the segment's left point.
    EXPECT_EQ(editor->GetSelectedPoint(), 0);
    handle.mouseUp(MouseAt(handle, 13, 9, {}, {13, 19}));
    handle.mouseDoubleClick(MouseAt(handle, 13, 19, {}, {13, 19}, 2));
    EXPECT_FLOAT_EQ(handle.GetTension(), 0.0f);
    EXPECT_FLOAT_EQ(Value(9), 0.5f);
}

TEST_F(BasicMultiPointEnvelopEditorTest, GridSnapsAndThePlaybackMarkerSitsOnTheCurve)
{
    BuildDefault("magnetism=\"0.7\"");
    // The attribute's 0.7 leaves the magnetism at 0.2. The snapping checks below depend on it:
    // with 0.7, a distance of 0.32 of a cell would snap as well.
    EXPECT_FLOAT_EQ(editor->GetMagnetism(), 0.2f);
    // Larger values give fewer cells. Both -1.0 and 0.2 give 128, and a value below the range
    // raises no error.
    for (const auto& [x, size] : {std::pair{0.2, 128}, {0.5, 64}, {0.7, 32}, {1.0, 32}, {-1.0, 128}})
    {
        editor->SetGridSize(x);
        EXPECT_EQ(editor->GetGridSizeX(), size) << x;
    }
    // The loop ended on 128 cells, so the size is set back to 32 before the distances in cells are
    // checked.
    editor->SetGridSize(0.7);
    model.ChangeFromHost(kSnap, 1.0f);
    ASSERT_TRUE(editor->IsSnapping());
    // 32 cells of 12.5 pixels: 0.16 of a cell from a line snaps, 0.32 does not.
    EXPECT_FLOAT_EQ(editor->PixelToX(102, 0), 8.0f / 32.0f);
    EXPECT_NEAR(editor->PixelToX(104, 0), 104.0f / 400.0f, 1e-6f);

    // This phase puts the marker on segment 1, between x = 120 and x = 240. The position then
    // tells how far along the segment it is, here halfway at 180.
    model.ChangeFromHost(kPhase, 0.5f);
    model.ChangeFromHost(kPosition, 0.5f);
    const juce::Rectangle<float> marker = editor->GetFeedbackMarkerBounds();
    ASSERT_FALSE(marker.isEmpty());
    const float x = 120.0f + 0.5f * 120.0f;
    EXPECT_FLOAT_EQ(marker.getCentreX(), x);
    const float onCurve =
        IMultiPointEnvelopeEditor::SegmentShape(120.0f, 45.0f, 240.0f, 100.0f, x, 6.0f, 10.0f);
    EXPECT_FLOAT_EQ(marker.getCentreY(), onCurve);
    // A marker on the straight line would be at 72.5. With a tension of 6 the curve is still near
    // the left level there, at about 47.6.
    EXPECT_NE(onCurve, (45.0f + 100.0f) / 2.0f);
    // At phase 0 no marker is drawn, even though the position parameter still holds 0.5.
    model.ChangeFromHost(kPhase, 0.0f);
    EXPECT_TRUE(editor->GetFeedbackMarkerBounds().isEmpty());
}

TEST_F(BasicMultiPointEnvelopEditorTest, TheScaleParameterSqueezesTheDrawnCurveButNotThePoints)
{
    BuildDefault();
    // A copy, since the handle moves with the scale and its first place is needed again at the
    // end.
    const juce::Rectangle<int> handle = editor->GetSegmentHandles()[0]->getBounds();
    model.ChangeFromHost(kScale, 0.5f);
    // The middle of the parameter's range is a scale of 0, where levels no longer matter and the
    // curve becomes flat.
    EXPECT_FLOAT_EQ(editor->GetVerticalScale(), 0.0f);
    // Curve and handles lie on the bottom edge; the points stay.
    EXPECT_EQ(Centre(1), juce::Point<int>(120, 45));
    // The handle is 38 pixels high, so a top of 200 - 19 puts its centre on the bottom edge.
    EXPECT_EQ(editor->GetSegmentHandles()[0]->getBounds(), handle.withY(200 - 19));
    const juce::Rectangle<float> bounds = editor->GetCurvePath().getBounds();
    EXPECT_FLOAT_EQ(bounds.getY(), 200.0f);
    EXPECT_FLOAT_EQ(bounds.getBottom(), 200.0f);
    // Upside down at 0: the highest point is drawn lowest.
    model.ChangeFromHost(kScale, 0.0f);
    // A height of 45 pixels from the top becomes 45 pixels from the bottom: 200 - 45 = 155.
    EXPECT_FLOAT_EQ(editor->ScaledY(45.0f), 155.0f);
    model.ChangeFromHost(kScale, 1.0f);
    // Going through flat and inverted scales leaves no trace, because placement starts from the
    // points, which the scale does not move.
    EXPECT_EQ(editor->GetSegmentHandles()[0]->getBounds(), handle);
}

TEST_F(BasicMultiPointEnvelopEditorTest, EditedValuesOfTheSelectedPointStayBetweenItsNeighbours)
{
    BuildDefault();
    // Edited values are followed only while the editor is on screen.
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "showing components need a window on an X display";
    // Installed before the component gets its window, so that X errors from creating it already
    // meet the handler.
    WrapperLib::InstallX11ErrorHandler();
    root.setVisible(true);
    root.addToDesktop(0);
    ASSERT_TRUE(editor->isShowing());
    editor->SelectPoint(1, true);
    // Selecting with notification writes the edited point parameter. Clearing the calls keeps that
    // write out of the exact list compared below.
    model.calls.clear();
    model.ChangeFromHost(kEditedX, 0.9f);
    // The knob gets the point's old X back, then the point stops at its
    // neighbour's.
    EXPECT_EQ(model.Writes(), (std::vector<std::string>{"set 14=0.3", "set 3=0.6"}));
    // The request for 0.9 is held at point 2's X of 0.6, which is pixel 240.
    EXPECT_EQ(Centre(1).x, 240);
    model.ChangeFromHost(kEditedY, 0.25f);
    EXPECT_FLOAT_EQ(Value(4), 0.25f);
    EXPECT_EQ(Centre(1).y, 134);
    root.removeFromDesktop();
}

TEST_F(BasicMultiPointEnvelopEditorTest, AHandleOutsideTheSegmentsIsReportedAndLeftAlone)
{
    BuildDefault();
    ::testing::internal::CaptureStdout();
    // Three segments have handles 0 to 2, so 3 is the first index past the end and -1 the one
    // before the start. Each gives one message and no write to the model.
    editor->PlaceSegmentHandle(3);
    editor->PlaceSegmentHandle(-1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "out of bounds dragging\nout of bounds dragging\n");
    EXPECT_TRUE(model.Writes().empty());
}

TEST_F(BasicMultiPointEnvelopEditorTest, AShiftDragCarriesTheLaterPointsAndADoubleClickResetsTheLevel)
{
    // With a free last point, Shift moves point 1 and every later point by
    // the same amount, each held between its left neighbour and the edge.
    BuildDefault("constrained-last-point=\"0\"");
    DraggablePoint& point = *editor->GetPoints()[1];
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    editor->PointDragged(point, 1, {160, 45}, MouseAt(point, 32, 32, shift, {32, 32}));
    // The drag from 120 to 160 is 40 pixels, or 0.1. Points 1 and 2 go to 0.4 and 0.7, while the
    // last one, already at 1.0, is held at the edge.
    EXPECT_FLOAT_EQ(Value(3), 0.4f);
    EXPECT_FLOAT_EQ(Value(5), 0.7f);
    EXPECT_FLOAT_EQ(Value(7), 1.0f);
    EXPECT_EQ(Centre(2).x, 280);
    // Without Shift only the dragged point moves.
    editor->PointDragged(point, 1, {200, 45}, MouseAt(point, 32, 32, {}, {32, 32}));
    EXPECT_FLOAT_EQ(Value(3), 0.5f);
    EXPECT_FLOAT_EQ(Value(5), 0.7f);

    for (const auto& [attributes, level] :
         std::vector<std::pair<std::string, float>>{{"", 0.0f}, {"bipolar=\"1\"", 0.5f}})
    {
        SCOPED_TRACE(attributes);
        // Each round builds a new editor, so the point is fetched again below and the earlier
        // reference is no longer used. The model keeps its values: the second round starts at
        // level 0 and has to rise to 0.5.
        BuildDefault(attributes);
        DraggablePoint& second = *editor->GetPoints()[1];
        second.mouseDoubleClick(MouseAt(second, 32, 32, {}, {32, 32}, 2));
        // The reset goes to the display's zero line, which is the bottom normally and the middle
        // when bipolar.
        EXPECT_FLOAT_EQ(Value(4), level);
        EXPECT_FLOAT_EQ(editor->GetYValue(1), level);
    }
}

TEST_F(BasicMultiPointEnvelopEditorTest, RolesWhoseParametersAreMissingIgnoreTheBindingsNoParameterCall)
{
    // Every parameter titled, and two roles named for parameters the plug-in
    // does not have: they stay unbound.
    std::string params;
    for (uint32_t id = 1; id <= kScale; ++id)
        params += "<multiple_params title=\"" + Name(id) + "\" param=\"" + Name(id) + "\"/>";
    params += "<multiple_params title=\"Env Bipolar\" param=\"No Such Bipolar\"/>"
              "<multiple_params title=\"Env LinkFirstAndLast\" param=\"No Such Link\"/>";
    ASSERT_EQ(Build("segment-color=\"ff20c0ff\" max-points=\"4\" grid-size=\"8\"", params), "");
    ASSERT_NE(editor, nullptr);
    model.calls.clear();
    const juce::Point<int> before = Centre(1);
    // A role without a parameter holds position -1. A notification without a parameter must not be
    // taken for a change of such a role, which could switch the bipolar display or move points.
    editor->ParamChanged(IViewControlled::kNoParamId);
    EXPECT_FALSE(editor->IsBipolar());
    EXPECT_EQ(Centre(1), before);
    EXPECT_TRUE(model.Writes().empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
