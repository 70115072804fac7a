#include "jucebrenviklib/src/toolkit/widgets/envelopes/CurveEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using CurveEditorTestCurve = std::vector<float>;

std::vector<uint8_t> CurveEditorTestBytes(const CurveEditorTestCurve& curve)
{
    std::vector<uint8_t> bytes(curve.size() * sizeof(float));
    if (!bytes.empty())
        std::memcpy(bytes.data(), curve.data(), bytes.size());
    return bytes;
}

// A curve of three points in parameter 10.
class CurveEditorTest : public ButtonTesting::ButtonFixture
{
protected:
    CurveEditorTest() { model.params[10] = {"Curve", {}, 0.0f, 0.0f, 12, CurveEditorTestBytes(kA)}; }

    CurveEditor& Editor()
    {
        if (Find<CurveEditor>("e") == nullptr)
        {
            EXPECT_EQ(Build(R"(<curve-editor title="e" x="0" y="0" w="100" h="50" param="10"/>)"), "");
        }
        return *Find<CurveEditor>("e");
    }

    // The curve changed from elsewhere (a preset, the host).
    void Change(const CurveEditorTestCurve& curve)
    {
        model.params[10].data = CurveEditorTestBytes(curve);
        model.ChangeFromHost(10, 0.0f);
    }

    CurveEditorTestCurve Current() const
    {
        const std::vector<uint8_t>& bytes = model.params.at(10).data;
        CurveEditorTestCurve curve(bytes.size() / sizeof(float));
        if (!curve.empty())
            std::memcpy(curve.data(), bytes.data(), curve.size() * sizeof(float));
        return curve;
    }

    template <typename Sig> std::function<Sig> Slot(const std::string& name)
    {
        SignalInfo info;
        EXPECT_TRUE(Editor().GetSlot(name, info)) << name;
        return boost::any_cast<std::function<Sig>>(info.object);
    }

    void Undo() { Slot<void()>("Undo")(); }
    void Redo() { Slot<void()>("Redo")(); }

    const CurveEditorTestCurve kA{0.0f, 0.5f, 1.0f};
    const CurveEditorTestCurve kB{0.0f, 0.25f, 1.0f};
    const CurveEditorTestCurve kC{1.0f, 0.25f, 0.0f};
    const CurveEditorTestCurve kD{0.5f, 0.5f, 0.5f};
};

TEST_F(CurveEditorTest, UndoAndRedoWalkTheEdits)
{
    CurveEditor& editor = Editor();
    EXPECT_EQ(editor.GetPointCount(), 3u);
    // Only the base: nothing to undo.
    Undo();
    EXPECT_EQ(Current(), kA);
    Redo();
    EXPECT_EQ(Current(), kA);

    Change(kB);
    Change(kC);
    ASSERT_EQ(editor.GetHistory().GetUndoCount(), 3u);
    struct Step
    {
        bool undo;
        CurveEditorTestCurve curve;
    };
    const Step steps[] = {{true, kB},  {true, kA},  {true, kA}, {false, kB},
                          {false, kC}, {false, kC}, {true, kB}};
    for (const Step& step : steps)
    {
        step.undo ? Undo() : Redo();
        EXPECT_EQ(Current(), step.curve) << (&step - steps);
    }
    // Restoring records nothing: the histories hold the three curves.
    EXPECT_EQ(editor.GetHistory().GetUndoCount() + editor.GetHistory().GetRedoCount(), 3u);

    // A new edit drops what was undone; redo then keeps the current curve.
    Change(kD);
    EXPECT_EQ(editor.GetHistory().GetRedoCount(), 0u);
    Redo();
    EXPECT_EQ(Current(), kD);
    Undo();
    EXPECT_EQ(Current(), kB);
    // The same curve again is no new step.
    Change(kB);
    Undo();
    EXPECT_EQ(Current(), kA);
}

TEST_F(CurveEditorTest, AnEditIsRecordedWhenThePointerIsReleased)
{
    CurveEditor& editor = Editor();
    Slot<void(int)>("SetActive")(7);
    const juce::MouseEvent event = SliderTesting::SliderTestEvent(editor, 10, 10, {}, 0);
    editor.mouseDown(event);
    EXPECT_EQ(editor.GetActiveTool(), 2);
    editor.mouseUp(event);
    EXPECT_EQ(editor.GetActiveTool(), 7);
    // The pencil writes the curve step by step; the release records it once.
    Slot<void(int)>("SetActive")(0);
    editor.mouseDown(SliderTesting::SliderTestEvent(editor, 0, 25, {}, 1, {0, 25}));
    editor.mouseDrag(SliderTesting::SliderTestEvent(editor, 50, 0, {}, 2, {0, 25}));
    EXPECT_EQ(Current(), (CurveEditorTestCurve{0.0f, 1.0f, 1.0f}));
    editor.mouseDrag(SliderTesting::SliderTestEvent(editor, 100, 50, {}, 3, {0, 25}));
    EXPECT_EQ(Current(), (CurveEditorTestCurve{0.0f, 1.0f, -1.0f}));
    EXPECT_EQ(editor.GetHistory().GetUndoCount(), 1u);
    editor.mouseUp(SliderTesting::SliderTestEvent(editor, 100, 50, {}, 4, {0, 25}));
    ASSERT_EQ(editor.GetHistory().GetUndoCount(), 2u);
    Undo();
    EXPECT_EQ(Current(), kA);

    // Other tools stay through a press; any int is taken.
    for (const int tool : {3, 0, 9, -1})
    {
        Slot<void(int)>("SetActive")(tool);
        editor.mouseDown(event);
        EXPECT_EQ(editor.GetActiveTool(), tool);
        editor.mouseUp(event);
        EXPECT_EQ(editor.GetActiveTool(), tool);
    }
}

TEST_F(CurveEditorTest, OnlyWholeCurvesAreRecorded)
{
    CurveEditor& editor = Editor();
    Change({0.1f, 0.2f});
    Change({});
    Change({0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(editor.GetHistory().GetUndoCount(), 1u);
    Change(kB);
    // Undo while the parameter holds a short block still restores a whole curve.
    model.params[10].data = CurveEditorTestBytes({9.0f});
    Undo();
    EXPECT_EQ(Current(), kA);

    const std::string error = Build(R"(<curve-editor title="x" x="0" y="0" w="9" h="9"/>)");
    EXPECT_NE(error.find("curve-editor x: a parameter is required (param)"), std::string::npos) << error;
}

// Five points in parameter 11 on a 100 x 50 editor: pixel x 0 is point 0,
// 100 point 4; pixel y 25 is 0, 12.5 is 0.5.
class CurveEditorToolsTest : public CurveEditorTest
{
protected:
    CurveEditorToolsTest() { model.params[11] = {"Shape", {}, 0.0f, 0.0f, 20, CurveEditorTestBytes(kFlat)}; }
    CurveEditor& Tools()
    {
        if (Find<CurveEditor>("t") == nullptr)
        {
            EXPECT_EQ(
                Build(R"(<curve-editor title="t" x="0" y="0" w="100" h="50" param="11" color="ff30d0ff"/>)"),
                "");
        }
        return *Find<CurveEditor>("t");
    }
    CurveEditorTestCurve Shape() const
    {
        const std::vector<uint8_t>& bytes = model.params.at(11).data;
        CurveEditorTestCurve curve(bytes.size() / sizeof(float));
        std::memcpy(curve.data(), bytes.data(), curve.size() * sizeof(float));
        return curve;
    }
    void Stroke(int tool, juce::Point<float> from, juce::Point<float> to)
    {
        CurveEditor& editor = Tools();
        editor.SetActiveTool(tool);
        editor.mouseDown(SliderTesting::SliderTestEvent(editor, from.x, from.y, {}, 0, from));
        editor.mouseDrag(SliderTesting::SliderTestEvent(editor, to.x, to.y, {}, 1, from));
        editor.mouseUp(SliderTesting::SliderTestEvent(editor, to.x, to.y, {}, 2, from));
    }
    const CurveEditorTestCurve kFlat{0.9f, 0.9f, 0.9f, 0.9f, 0.9f};
};

TEST_F(CurveEditorToolsTest, EachToolDrawsItsShapeOverTheSpan)
{
    const float e = 1.0f - std::exp(-1.0f);
    const struct
    {
        int tool;
        juce::Point<float> from;
        juce::Point<float> to;
        CurveEditorTestCurve curve;
    } cases[] = {
        // The pencil writes its first point too; the span tools keep it.
        {CurveEditor::kPencil, {0, 25}, {100, 12.5f}, {0.0f, 0.125f, 0.25f, 0.375f, 0.5f}},
        {CurveEditor::kLine, {0, 25}, {100, 12.5f}, {0.9f, 0.125f, 0.25f, 0.375f, 0.5f}},
        // Right to left: the same line.
        {CurveEditor::kLine, {100, 12.5f}, {0, 25}, {0.9f, 0.125f, 0.25f, 0.375f, 0.5f}},
        {CurveEditor::kExponential,
         {0, 25},
         {100, 12.5f},
         {0.9f, (1.0f - std::exp(-0.25f)) * 0.5f / e, (1.0f - std::exp(-0.5f)) * 0.5f / e,
          (1.0f - std::exp(-0.75f)) * 0.5f / e, 0.5f}},
        {CurveEditor::kSine, {0, 25}, {100, 12.5f}, {0.9f, 0.5f, 0.0f, -0.5f, 0.0f}},
        // The first noise stroke: the state, read as a signed number, starts
        // at 0 and is advanced for every point of the span.
        {CurveEditor::kNoise,
         {0, 25},
         {100, 12.5f},
         {0.9f, 0.9f + 907633515.0f * 0.5e-10f, 0.9f - 1653660526.0f * 0.5e-10f,
          0.9f - 183681627.0f * 0.5e-10f, 0.9f - 151045484.0f * 0.5e-10f}},
        // The middle point belongs to the upper half.
        {CurveEditor::kSquare, {0, 25}, {100, 12.5f}, {0.9f, -0.5f, 0.5f, 0.5f, 0.5f}},
        {CurveEditor::kEraser, {25, 0}, {75, 0}, {0.9f, 0.0f, 0.0f, 0.0f, 0.9f}},
        // No tool: nothing is written.
        {9, {0, 25}, {100, 12.5f}, {0.9f, 0.9f, 0.9f, 0.9f, 0.9f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tool);
        model.params[11].data = CurveEditorTestBytes(kFlat);
        model.calls.clear();
        Stroke(c.tool, c.from, c.to);
        const CurveEditorTestCurve shape = Shape();
        ASSERT_EQ(shape.size(), c.curve.size());
        for (size_t i = 0; i < shape.size(); ++i)
            EXPECT_NEAR(shape[i], c.curve[i], 1e-5f) << i;
        // One edit per stroke, closed whatever the tool did.
        const auto begins = std::count(model.calls.begin(), model.calls.end(), "begin 11");
        const auto ends = std::count(model.calls.begin(), model.calls.end(), "end 11");
        EXPECT_EQ(begins, 1);
        EXPECT_EQ(ends, 1);
    }
}

TEST_F(CurveEditorToolsTest, ASpanToolPreviewsUntilTheReleaseAndIsOneUndoStep)
{
    CurveEditor& editor = Tools();
    editor.SetActiveTool(CurveEditor::kLine);
    editor.mouseDown(SliderTesting::SliderTestEvent(editor, 0, 25, {}, 0, {0, 25}));
    editor.mouseDrag(SliderTesting::SliderTestEvent(editor, 100, 12.5f, {}, 1, {0, 25}));
    // Drawn as a preview only: the parameter still holds the flat curve.
    EXPECT_TRUE(editor.IsPreviewShown());
    EXPECT_EQ(Shape(), kFlat);
    const juce::Image preview = EnvelopeTesting::Paint(editor);
    EXPECT_TRUE(testing::MatchesApprovedPicture(preview, "line-preview"));
    editor.mouseUp(SliderTesting::SliderTestEvent(editor, 100, 12.5f, {}, 2, {0, 25}));
    EXPECT_FALSE(editor.IsPreviewShown());
    EXPECT_NE(Shape(), kFlat);
    const CurveEditorTestCurve drawn = Shape();
    editor.Undo();
    EXPECT_EQ(Shape(), kFlat);
    editor.Redo();
    EXPECT_EQ(Shape(), drawn);

    // A mouse-up without valid data still closes the edit.
    model.calls.clear();
    editor.mouseDown(SliderTesting::SliderTestEvent(editor, 0, 25, {}, 3, {0, 25}));
    model.params[11].data = CurveEditorTestBytes({1.0f});
    editor.mouseUp(SliderTesting::SliderTestEvent(editor, 0, 25, {}, 4, {0, 25}));
    EXPECT_EQ(std::count(model.calls.begin(), model.calls.end(), "end 11"), 1);
}

// A curve that arrives from elsewhere while a span tool is held (a preset,
// the host) is a step of the history of its own, before the span's.
TEST_F(CurveEditorToolsTest, ACurveFromElsewhereDuringASpanStrokeIsItsOwnUndoStep)
{
    const CurveEditorTestCurve elsewhere{0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
    CurveEditor& editor = Tools();
    editor.SetActiveTool(CurveEditor::kLine);
    editor.mouseDown(SliderTesting::SliderTestEvent(editor, 0, 25, {}, 0, {0, 25}));
    model.params[11].data = CurveEditorTestBytes(elsewhere);
    model.ChangeFromHost(11, 0.0f);
    editor.mouseDrag(SliderTesting::SliderTestEvent(editor, 100, 12.5f, {}, 1, {0, 25}));
    editor.mouseUp(SliderTesting::SliderTestEvent(editor, 100, 12.5f, {}, 2, {0, 25}));
    EXPECT_EQ(Shape(), (CurveEditorTestCurve{0.2f, 0.125f, 0.25f, 0.375f, 0.5f}));
    editor.Undo();
    EXPECT_EQ(Shape(), elsewhere);
    editor.Undo();
    EXPECT_EQ(Shape(), kFlat);
}

// The pencil draws on from where the pointer last was, also after a move
// straight up or down, which itself writes nothing.
TEST_F(CurveEditorToolsTest, ThePencilDrawsOnFromThePointersHeightAfterAStraightMove)
{
    const struct
    {
        juce::Point<float> straight;
        juce::Point<float> aside;
        CurveEditorTestCurve curve;
    } cases[] = {
        {{50, 0}, {75, 0}, {0.9f, 0.9f, 1.0f, 1.0f, 0.9f}},
        {{50, 50}, {25, 50}, {0.9f, -1.0f, -1.0f, 0.9f, 0.9f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.aside.x);
        model.params[11].data = CurveEditorTestBytes(kFlat);
        CurveEditor& editor = Tools();
        editor.SetActiveTool(CurveEditor::kPencil);
        editor.mouseDown(SliderTesting::SliderTestEvent(editor, 50, 25, {}, 0, {50, 25}));
        editor.mouseDrag(SliderTesting::SliderTestEvent(editor, c.straight.x, c.straight.y, {}, 1, {50, 25}));
        EXPECT_EQ(Shape(), kFlat);
        editor.mouseDrag(SliderTesting::SliderTestEvent(editor, c.aside.x, c.aside.y, {}, 2, {50, 25}));
        editor.mouseUp(SliderTesting::SliderTestEvent(editor, c.aside.x, c.aside.y, {}, 3, {50, 25}));
        EXPECT_EQ(Shape(), c.curve);
    }
}

// The curve is drawn over its whole width whatever span a tool left: after
// an exponential stroke (the tool then reshapes over an empty span) and while
// a span covers one point only.
TEST_F(CurveEditorToolsTest, TheCurveIsDrawnToItsLastPointWhateverTheSpan)
{
    CurveEditor& editor = Tools();
    Stroke(CurveEditor::kExponential, {0, 25}, {100, 12.5f});
    ASSERT_EQ(editor.GetActiveTool(), CurveEditor::kReshape);
    // Five points 20 pixels apart: the last one at x 80.
    EXPECT_FLOAT_EQ(editor.GetCurvePath().getBounds().getRight(), 80.0f);

    editor.SetActiveTool(CurveEditor::kLine);
    editor.mouseDown(SliderTesting::SliderTestEvent(editor, 50, 25, {}, 0, {50, 25}));
    editor.mouseDrag(SliderTesting::SliderTestEvent(editor, 52, 12.5f, {}, 1, {50, 25}));
    EXPECT_FLOAT_EQ(editor.GetCurvePath().getBounds().getRight(), 80.0f);
    editor.mouseUp(SliderTesting::SliderTestEvent(editor, 52, 12.5f, {}, 2, {50, 25}));
}

// Set to reshape during a drag, the tool bends the last exponential span by
// the pointer's height: from 0 at the bottom to 25 at the top, never below
// 0.001.
TEST_F(CurveEditorToolsTest, TheReshapingBendFollowsThePointerFromBottomToTop)
{
    const auto rise = [](float k, float t)
    { return (1.0f - std::exp(-k * t)) * 0.5f / (1.0f - std::exp(-k)); };
    const struct
    {
        float pixelY;
        float k;
    } cases[] = {{12.5f, 18.75f}, {25.0f, 12.5f}, {37.5f, 6.25f}, {50.0f, 0.001f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pixelY);
        model.params[11].data = CurveEditorTestBytes(kFlat);
        // The released stroke leaves the span -1 to 1 at the height 0.5.
        Stroke(CurveEditor::kExponential, {0, 25}, {100, 12.5f});
        CurveEditor& editor = Tools();
        editor.mouseDown(SliderTesting::SliderTestEvent(editor, 50, 25, {}, 0, {50, 25}));
        editor.SetActiveTool(CurveEditor::kReshape);
        editor.mouseDrag(SliderTesting::SliderTestEvent(editor, 50, c.pixelY, {}, 1, {50, 25}));
        editor.mouseUp(SliderTesting::SliderTestEvent(editor, 50, c.pixelY, {}, 2, {50, 25}));
        const CurveEditorTestCurve shape = Shape();
        ASSERT_EQ(shape.size(), 5u);
        for (size_t i = 1; i < shape.size(); ++i)
            EXPECT_NEAR(shape[i], rise(c.k, static_cast<float>(i) / 4.0f), 1e-4f) << i;
    }
}

// The editor draws its curve over whatever lies below it, never a background
// of its own.
TEST_F(CurveEditorToolsTest, DrawsNoBackgroundOfItsOwn)
{
    ASSERT_EQ(Build(R"(<curve-editor title="bg" x="0" y="0" w="100" h="50" param="11" color="ff30d0ff"
        bg-color="ffff0000"/>)"),
              "");
    const juce::Image image = EnvelopeTesting::Paint(*Find<CurveEditor>("bg"));
    // Far below the curve and its fill, which end at the middle line.
    EXPECT_LT(image.getPixelAt(2, 47).getRed(), 0x80);
    EXPECT_LT(image.getPixelAt(97, 47).getRed(), 0x80);
}

// The pencil's stroke is one step of the history; each eraser step that
// clears points is one of its own.
TEST_F(CurveEditorToolsTest, EachEraserStepIsAnUndoStep)
{
    CurveEditor& editor = Tools();
    editor.SetActiveTool(CurveEditor::kEraser);
    editor.mouseDown(SliderTesting::SliderTestEvent(editor, 25, 0, {}, 0, {25, 0}));
    editor.mouseDrag(SliderTesting::SliderTestEvent(editor, 50, 0, {}, 1, {25, 0}));
    const CurveEditorTestCurve first = Shape();
    editor.mouseDrag(SliderTesting::SliderTestEvent(editor, 75, 0, {}, 2, {25, 0}));
    editor.mouseUp(SliderTesting::SliderTestEvent(editor, 75, 0, {}, 3, {25, 0}));
    EXPECT_EQ(first, (CurveEditorTestCurve{0.9f, 0.0f, 0.0f, 0.9f, 0.9f}));
    EXPECT_EQ(Shape(), (CurveEditorTestCurve{0.9f, 0.0f, 0.0f, 0.0f, 0.9f}));
    editor.Undo();
    EXPECT_EQ(Shape(), first);
    editor.Undo();
    EXPECT_EQ(Shape(), kFlat);

    Stroke(CurveEditor::kPencil, {0, 25}, {50, 25});
    Stroke(CurveEditor::kPencil, {50, 25}, {100, 25});
    editor.Undo();
    EXPECT_EQ(Shape(), (CurveEditorTestCurve{0.0f, 0.0f, 0.0f, 0.9f, 0.9f}));
}

// However many edits came, undo goes back to the curve as first seen, and
// a curve of another size than the editor's is never restored.
TEST(CurveEditHistoryTest, UndoReachesTheFirstCurveAfterAnyNumberOfEditsAndChecksTheCurveSize)
{
    constexpr size_t kEdits = 1000;
    CurveEditHistory history;
    for (size_t i = 0; i <= kEdits; ++i)
        EXPECT_TRUE(history.Record({static_cast<float>(i)}));
    EXPECT_FALSE(history.Record({static_cast<float>(kEdits)}));
    EXPECT_EQ(history.GetUndoCount(), kEdits + 1);

    EXPECT_EQ(history.Undo(2), nullptr);
    EXPECT_EQ(history.GetRedoCount(), 0u);
    const CurveEditHistory::Snapshot* back = nullptr;
    for (size_t i = 0; i < kEdits; ++i)
        back = history.Undo(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, CurveEditHistory::Snapshot{0.0f});
    // The base stays.
    EXPECT_EQ(history.Undo(1), nullptr);
    EXPECT_EQ(history.Redo(2), nullptr);
    const CurveEditHistory::Snapshot* forward = history.Redo(1);
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(*forward, CurveEditHistory::Snapshot{1.0f});
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
