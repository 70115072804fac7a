#include "jucebrenviklib/src/toolkit/widgets/envelopes/ParamListFunctionEditor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using EnvelopeTesting::EnvelopeParam;
using EnvelopeTesting::EnvelopeTestBuilder;
using EnvelopeTesting::MouseAt;

// A point as the editor shows it or the parameters hold it (the tension
// then normalised).
struct ListEditorPoint
{
    float x;
    float y;
    float tension;
};

// Tells the editor of each write at once, as a plug-in's parameter may.
class EchoingController final : public EnvelopeTesting::EnvelopeTestController
{
public:
    using EnvelopeTestController::EnvelopeTestController;
    void SetValue(bool notify, float value) override
    {
        EnvelopeTestController::SetValue(notify, value);
        if (binding != nullptr)
            binding->ParamChanged(GetInterfaceParamId());
    }
};

class EchoingBuilder final : public EnvelopeTestBuilder
{
public:
    EchoingBuilder(DeclarativeUI::SmartComponent& root, EnvelopeTesting::EnvelopeTestModel& model)
        : EnvelopeTestBuilder(root, model), echoModel(model)
    {
    }
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t id, void*,
                                                                    IViewControlled* binding) override
    {
        return std::make_unique<EchoingController>(echoModel, id, binding);
    }

private:
    EnvelopeTesting::EnvelopeTestModel& echoModel;
};

// A generator's parameters as the product names them: 1 the last active
// point (16 items), 2 + k point k's x, 18 + k its level, 34 + k segment k's
// tension, 49 the tension mode. The editor is 440 x 240 with 40-pixel
// points: the drawable area is [20, 420] x [20, 220].
class ParamListFunctionEditorTest : public ::testing::Test,
                                    protected EnvelopeTesting::EnvelopeEditorRig<ParamListFunctionEditor>
{
protected:
    static constexpr uint32_t kLast = 1;
    static constexpr uint32_t kX = 2;
    static constexpr uint32_t kY = 18;
    static constexpr uint32_t kTension = 34;

    ParamListFunctionEditorTest()
    {
        std::vector<std::string> counts;
        for (int n = 1; n <= 16; ++n)
            counts.push_back(std::to_string(n) + " Points");
        model.params[kLast] = EnvelopeParam("Fn_LastActivePointIndex", 2.0f / 15.0f, counts);
        for (uint32_t k = 0; k < 16; ++k)
        {
            model.params[kX + k] = EnvelopeParam("Fn_PointX" + std::to_string(k), 0.0f);
            model.params[kY + k] = EnvelopeParam("Fn_PointY" + std::to_string(k), 0.0f);
            if (k < 15)
                model.params[kTension + k] = EnvelopeParam("Fn_Tension" + std::to_string(k), 0.5f);
        }
        model.params[49] = EnvelopeParam("Fn_TensionMode", 0.0f, {"Exponential", "S-Curve"});
        root.setBounds(0, 0, 440, 240);
    }
    ~ParamListFunctionEditorTest() override { root.ClearRecordedChildren(); }

    // The view element as the product writes it, its roles from loops.
    ParamListFunctionEditor* Build(const std::string& title = "fn", bool echo = false)
    {
        if (echo)
            builder = std::make_unique<EchoingBuilder>(root, model);
        else
            builder = std::make_unique<EnvelopeTestBuilder>(root, model);
        const std::string main = folder.Write(
            title + ".xml",
            "<rootnode syntax_version=\"2\"><components><paramlist-functioneditor title=\"" + title +
                "\" x=\"0\" y=\"0\" w=\"440\" h=\"240\" point-size=\"40\">"
                "<multiple_params param=\"Fn_TensionMode\" title=\"tension-mode\"/>"
                "<multiple_params param=\"Fn_LastActivePointIndex\" title=\"last-point-index\"/>"
                "<for src=\"k\" from=\"0\" to=\"15\">"
                "<multiple_params param=\"Fn_PointX${k}\" title=\"point-x-${k}\"/>"
                "<multiple_params param=\"Fn_PointY${k}\" title=\"point-y-${k}\"/>"
                "</for>"
                "<for src=\"k\" from=\"0\" to=\"14\">"
                "<multiple_params param=\"Fn_Tension${k}\" title=\"tension-${k}\"/>"
                "</for>"
                "</paramlist-functioneditor></components></rootnode>");
        builder->BuildUI(main);
        EXPECT_EQ(builder->GetLastError(), "");
        auto* built = dynamic_cast<ParamListFunctionEditor*>(builder->FindComponent(title));
        if (built != nullptr)
            built->SetUndoHooks(&undo);
        model.calls.clear();
        return built;
    }

    using Shown = ListEditorPoint;
    static std::vector<Shown> ShownPoints(const ParamListFunctionEditor& shown)
    {
        std::vector<Shown> result;
        for (const FunctionPoint& record : shown.GetPoints())
            result.push_back({record.value.x, record.value.y, record.Tension()});
        return result;
    }
    void SetPoints(const std::vector<Shown>& wanted)
    {
        model.params[kLast].value = static_cast<float>(wanted.size() - 1) / 15.0f;
        for (uint32_t k = 0; k < 16; ++k)
        {
            model.params[kX + k].value = 0.0f;
            model.params[kY + k].value = 0.0f;
            if (k < 15)
                model.params[kTension + k].value = 0.5f;
        }
        for (size_t k = 0; k < wanted.size(); ++k)
        {
            model.params[kX + k].value = wanted[k].x;
            model.params[kY + k].value = wanted[k].y;
            if (k < 15)
                model.params[kTension + k].value = wanted[k].tension;
        }
    }
    float Value(uint32_t id) { return model.params[id].value; }

    testing::RecordingUndoPresetManager undo;
};

void ExpectPoints(const std::vector<ListEditorPoint>& actual, const std::vector<ListEditorPoint>& expected,
                  const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t k = 0; k < actual.size(); ++k)
    {
        EXPECT_NEAR(actual[k].x, expected[k].x, 1e-5f) << what << " point " << k;
        EXPECT_NEAR(actual[k].y, expected[k].y, 1e-5f) << what << " point " << k;
        if (k + 1 < actual.size())
        {
            EXPECT_NEAR(actual[k].tension, expected[k].tension, 1e-2f) << what << " segment " << k;
        }
    }
}

// The points are read as the generator plays them: the ends at the cycle's
// ends, positions never running backwards, values held to 0..1.
TEST_F(ParamListFunctionEditorTest, ShowsThePointsAsTheGeneratorPlaysThem)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::vector<Shown> model;
        std::vector<Shown> shown;
    };
    const std::vector<Case> cases{
        {"four points, the ends' x ignored",
         {{0.3f, 0.1f, 0.75f}, {0.25f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, {0.2f, 0.0f, 0.5f}},
         {{0.0f, 0.1f, 500.0f}, {0.25f, 1.0f, -1000.0f}, {0.5f, 0.5f, 0.0f}, {1.0f, 0.0f, 0.0f}}},
        {"a point behind its neighbour, NaN and out of range",
         {{0.0f, nan, nan}, {0.6f, 1.5f, 0.5f}, {0.4f, -1.0f, 0.5f}, {nan, 0.5f, 0.5f}, {0.0f, 0.2f, 0.5f}},
         {{0.0f, 0.0f, 0.0f},
          {0.6f, 1.0f, 0.0f},
          {0.6f, 0.0f, 0.0f},
          {0.6f, 0.5f, 0.0f},
          {1.0f, 0.2f, 0.0f}}},
        {"one point in the model is two on the editor",
         {{0.0f, 0.7f, 0.5f}},
         {{0.0f, 0.7f, 0.0f}, {1.0f, 0.0f, 0.0f}}},
    };
    for (const Case& c : cases)
    {
        SetPoints(c.model);
        ParamListFunctionEditor* built = Build();
        ASSERT_NE(built, nullptr);
        ExpectPoints(ShownPoints(*built), c.shown, c.what);
        EXPECT_TRUE(model.Writes().empty()) << c.what;
        root.ClearRecordedChildren();
    }
}

// A click on empty space adds a point that follows the mouse; the gesture
// writes only what changed, is one undo step, and another editor on the
// same parameters shows the same function.
TEST_F(ParamListFunctionEditorTest, ADrawnPointReachesTheParametersInOneUndoStep)
{
    SetPoints({{0.0f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.5f}});
    ParamListFunctionEditor* built = Build();
    ASSERT_NE(built, nullptr);
    const juce::Point<float> down(120.0f, 20.0f);
    built->mouseDown(MouseAt(*built, 120, 20, {}, down));
    built->mouseDrag(MouseAt(*built, 170, 70, {}, down));
    built->mouseUp(MouseAt(*built, 170, 70, {}, down));
    EXPECT_EQ(undo.undo.calls, (std::vector<std::string>{"begin fn : Edit Function", "end"}));
    ExpectPoints(ShownPoints(*built),
                 {{0.0f, 0.0f, 0.0f}, {0.375f, 0.75f, 0.0f}, {0.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
                 "drawn");
    EXPECT_NEAR(Value(kLast), 3.0f / 15.0f, 1e-6f);
    EXPECT_NEAR(Value(kX + 1), 0.375f, 1e-6f);
    EXPECT_NEAR(Value(kY + 1), 0.75f, 1e-6f);
    EXPECT_NEAR(Value(kX + 2), 0.5f, 1e-6f);
    EXPECT_NEAR(Value(kX + 3), 1.0f, 1e-6f);
    // Point 0 and the tensions were already right.
    for (const std::string& write : model.Writes())
        EXPECT_TRUE(write.rfind("set 2=", 0) != 0 && write.rfind("set 34=", 0) != 0) << write;

    ParamListFunctionEditor* second = Build("fn2");
    ASSERT_NE(second, nullptr);
    ExpectPoints(ShownPoints(*second), ShownPoints(*built), "read back");

    // Full: a click adds nothing and writes nothing.
    std::vector<Shown> full;
    for (int k = 0; k < 16; ++k)
        full.push_back({static_cast<float>(k) / 15.0f, 0.5f, 0.5f});
    SetPoints(full);
    built->ReadPointsFromModel();
    model.calls.clear();
    built->mouseDown(MouseAt(*built, 300, 100, {}, {300, 100}));
    built->mouseUp(MouseAt(*built, 300, 100, {}, {300, 100}));
    EXPECT_EQ(built->GetPoints().size(), 16u);
    EXPECT_TRUE(model.Writes().empty());
}

// The editor's own writes coming back change nothing; a change from
// elsewhere (a preset, undo, the host) rebuilds the points, but only once
// the mouse is released.
TEST_F(ParamListFunctionEditorTest, ChangesFromElsewhereRebuildThePointsOutsideAGesture)
{
    SetPoints({{0.0f, 0.0f, 0.5f}, {0.5f, 1.0f, 0.5f}, {1.0f, 0.0f, 0.5f}});
    ParamListFunctionEditor* built = Build();
    ASSERT_NE(built, nullptr);
    const DraggablePoint* middle = built->GetPoints()[1].point.get();
    DraggablePoint& point = *built->GetPoints()[1].point;
    // A Ctrl press on the surface opens a gesture and edits nothing.
    const juce::Point<float> down(220.0f, 20.0f);
    built->mouseDown(MouseAt(*built, 220, 20, {juce::ModifierKeys::ctrlModifier}, down));
    point.mouseDown(MouseAt(point, 20, 20, {}, {20, 20}));
    point.mouseDrag(MouseAt(point, 20, 120, {}, {20, 20}));
    ASSERT_NEAR(Value(kY + 1), 0.5f, 1e-6f);
    built->ParamChanged(kY + 1);
    EXPECT_EQ(built->GetPoints()[1].point.get(), middle);

    model.params[kY + 1].value = 0.25f;
    built->ParamChanged(kY + 1);
    EXPECT_EQ(built->GetPoints()[1].point.get(), middle) << "rebuilt under the mouse";
    built->mouseUp(MouseAt(*built, 220, 20, {}, down));
    EXPECT_NEAR(built->GetPoints()[1].value.y, 0.25f, 1e-6f);

    model.params[kLast].value = 3.0f / 15.0f;
    model.params[kX + 3].value = 0.9f;
    built->ParamChanged(kLast);
    EXPECT_EQ(built->GetPoints().size(), 4u);
    EXPECT_NEAR(built->GetPoints()[3].value.x, 1.0f, 1e-6f);
}

// The menu's flips and duplicate reach the parameters; a vertical flip
// keeps the bends, which then draw the mirrored curve.
TEST_F(ParamListFunctionEditorTest, FlipsAndDuplicateRewriteTheFunction)
{
    SetPoints({{0.0f, 0.25f, 0.8f}, {0.5f, 1.0f, 0.5f}, {1.0f, 0.0f, 0.5f}});
    ParamListFunctionEditor* built = Build();
    ASSERT_NE(built, nullptr);
    const FunctionPoints& shown = built->GetPoints();
    const float before = shown.GetCurveValue(0.0f, 0.25f, 0.5f, 1.0f, 0.2f, shown[0].Tension());
    built->RunEditorMenuItem(4);
    ExpectPoints(ShownPoints(*built), {{0.0f, 0.75f, 600.0f}, {0.5f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}},
                 "flipped");
    EXPECT_NEAR(shown.GetCurveValue(0.0f, 0.75f, 0.5f, 0.0f, 0.2f, shown[0].Tension()), 1.0f - before, 1e-5f);
    EXPECT_NEAR(Value(kY), 0.75f, 1e-6f);
    EXPECT_NEAR(Value(kTension), 0.8f, 1e-6f);
    EXPECT_EQ(undo.undo.calls, (std::vector<std::string>{"begin fn : Edit Function", "end"}));

    built->RunEditorMenuItem(2);
    EXPECT_EQ(built->GetPoints().size(), 6u);
    EXPECT_NEAR(Value(kLast), 5.0f / 15.0f, 1e-6f);
    EXPECT_NEAR(Value(kX + 5), 1.0f, 1e-6f);
}

// A parameter that tells of each write at once rebuilds nothing halfway:
// the flip writes every level.
TEST_F(ParamListFunctionEditorTest, WritesToldBackAtOnceDoNotRebuildHalfway)
{
    SetPoints({{0.0f, 0.25f, 0.5f}, {0.5f, 1.0f, 0.5f}, {1.0f, 0.0f, 0.5f}});
    ParamListFunctionEditor* built = Build("fn", true);
    ASSERT_NE(built, nullptr);
    built->RunEditorMenuItem(4);
    EXPECT_NEAR(Value(kY), 0.75f, 1e-6f);
    EXPECT_NEAR(Value(kY + 1), 0.0f, 1e-6f);
    EXPECT_NEAR(Value(kY + 2), 1.0f, 1e-6f);
    ExpectPoints(ShownPoints(*built), {{0.0f, 0.75f, 0.0f}, {0.5f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}},
                 "flipped");
}

// Cmd-drag selects with a rubber band; Delete removes the selected inner
// points (the ends stay); a click with a selection only clears it.
TEST_F(ParamListFunctionEditorTest, RubberBandSelectsAndDeleteRemovesTheInnerPoints)
{
    SetPoints({{0.0f, 0.5f, 0.5f}, {0.25f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1.0f, 0.5f, 0.5f}});
    ParamListFunctionEditor* built = Build();
    ASSERT_NE(built, nullptr);
    const juce::ModifierKeys cmd(juce::ModifierKeys::commandModifier);
    const juce::Point<float> down(0.0f, 100.0f);
    built->mouseDown(MouseAt(*built, 0, 100, cmd, down));
    built->mouseDrag(MouseAt(*built, 230.7f, 140.2f, cmd, down));
    EXPECT_EQ(built->GetRubberBand(), juce::Rectangle<int>(0, 100, 230, 40));
    EXPECT_EQ(built->GetSelectedPoints().size(), 3u);
    // Selected handles show their arrows for good, the others on hover.
    const auto& segments = built->GetSelectedSegments();
    EXPECT_FALSE(segments.empty());
    EXPECT_LT(segments.size(), built->GetPoints().size());
    for (const FunctionPoint& record : built->GetPoints())
        EXPECT_EQ(record.handle->IsArrowsOnHoverOnly(),
                  std::find(segments.begin(), segments.end(), record.handle.get()) == segments.end());
    built->mouseUp(MouseAt(*built, 230.7f, 140.2f, cmd, down));
    EXPECT_TRUE(built->GetRubberBand().isEmpty());

    EXPECT_TRUE(built->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    ExpectPoints(ShownPoints(*built), {{0.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}}, "after delete");
    EXPECT_NEAR(Value(kLast), 1.0f / 15.0f, 1e-6f);
    EXPECT_FALSE(built->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));

    built->mouseDown(MouseAt(*built, 0, 100, cmd, down));
    built->mouseDrag(MouseAt(*built, 430, 230, cmd, down));
    built->mouseUp(MouseAt(*built, 430, 230, cmd, down));
    ASSERT_EQ(built->GetSelectedPoints().size(), 2u);
    ASSERT_FALSE(built->GetSelectedSegments().empty());
    built->mouseDown(MouseAt(*built, 220, 100, {}, {220, 100}));
    built->mouseUp(MouseAt(*built, 220, 100, {}, {220, 100}));
    EXPECT_TRUE(built->GetSelectedPoints().empty());
    EXPECT_EQ(built->GetPoints().size(), 2u);
    // Out of the selection, every handle shows its arrows on hover only.
    for (const FunctionPoint& record : built->GetPoints())
        EXPECT_TRUE(record.handle->IsArrowsOnHoverOnly());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
