/*
 * Builds a 200 x 100 curve from XML over four model parameters, sends it mouse events and checks
 * what is written, cached and painted. At turns a value point into a pixel for Press, Drag and
 * Release, which call the handlers directly. Build can run several times in one test and returns
 * the error text, so that failing builds can be tested too. EditIds reduces the recorded edits to
 * their order and ids, leaving the values to separate checks.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/ModulationCurve.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using EnvelopeTesting::EnvelopeParam;
using EnvelopeTesting::EnvelopeTestBuilder;
using EnvelopeTesting::MouseAt;

// Left end y (1), middle x and y (2, 3), right end y (4) on a 200 x 100 curve.
class ModulationCurveTest : public ::testing::Test,
                            protected EnvelopeTesting::EnvelopeEditorRig<ModulationCurve>
{
protected:
    ModulationCurveTest()
    {
        model.params[1] = EnvelopeParam("Left", 0.2f);
        model.params[2] = EnvelopeParam("MidX", 0.5f);
        model.params[3] = EnvelopeParam("MidY", 0.8f);
        model.params[4] = EnvelopeParam("Right", 0.6f);
        root.setBounds(0, 0, 300, 200);
    }
    ~ModulationCurveTest() override { root.ClearRecordedChildren(); }

    std::string Build(const std::vector<std::string>& names = {"Left", "MidX", "MidY", "Right"})
    {
        std::string params;
        for (const std::string& name : names)
            params += "<multiple_params param=\"" + name + "\"/>";
        // A test may build more than once, so the children of the last build go before its builder
        // is replaced.
        root.ClearRecordedChildren();
        builder = std::make_unique<EnvelopeTestBuilder>(root, model);
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><components><modulation-curve title=\"c\" x=\"0\" "
                        "y=\"0\" w=\"200\" h=\"100\" line-color=\"ffffffff\" arrow-color=\"ff00ff00\" "
                        "background-color=\"ff000000\">" +
                            params + "</modulation-curve></components></rootnode>");
        builder->BuildUI(main);
        editor = dynamic_cast<ModulationCurve*>(builder->FindComponent("c"));
        model.calls.clear();
        return builder->GetLastError();
    }
    // The mouse position of a value point.
    juce::Point<float> At(float x, float y) const
    {
        // The inverse of ModulationCurve::ToValue at this size, with the window's numbers repeated
        // because they are local to the .cpp. At(0.5, 0.8) is about (100.9, 25).
        return {(x + 0.055f) * 200.0f / 1.0999999f, (1.1f - y) * 100.0f / 1.2f};
    }
    void Press(juce::Point<float> p) { editor->mouseDown(MouseAt(*editor, p.x, p.y, {}, p)); }
    void Drag(juce::Point<float> from, juce::Point<float> to)
    {
        editor->mouseDrag(MouseAt(*editor, to.x, to.y, {}, from));
    }
    void Release(juce::Point<float> p) { editor->mouseUp(MouseAt(*editor, p.x, p.y, {}, p)); }
    // The edits without their values: "begin 2", "set 2", ...
    std::vector<std::string> EditIds() const
    {
        // An entry without an equals sign is kept whole, since substr takes npos as the rest of
        // the text.
        std::vector<std::string> ids;
        for (const std::string& edit : model.Edits())
            ids.push_back(edit.substr(0, edit.find('=')));
        return ids;
    }
};

TEST_F(ModulationCurveTest, PressGrabsTheNearestPointWithinReachAndSetsItToThePointer)
{
    struct Case
    {
        const char* what;
        float midX, midY, right;
        juce::Point<float> press;
        int32_t grabbed;
        std::vector<std::string> edits;
        // Expected values of the four parameters after the press.
        std::vector<float> values;
    };
    // Squared distances against the limit 0.02: the left press is 0.0004 + 0.0025 = 0.0029 away,
    // the middle one 0.005, the right one 0.01. A press 0.15 away gives 0.0225 and misses. In the
    // tie both the left end and the middle point are 0.01 away, and the first one tested wins.
    const std::vector<Case> cases = {
        // clang-format off
        {"left end", 0.5f, 0.8f, 0.6f, {0.02f, 0.25f}, ModulationCurve::kLeft,
         {"begin 1", "set 1"}, {0.25f, 0.5f, 0.8f, 0.6f}},
        {"middle point, x then y", 0.5f, 0.8f, 0.6f, {0.55f, 0.75f}, ModulationCurve::kMiddle,
         {"begin 2", "begin 3", "set 2", "set 3"}, {0.2f, 0.55f, 0.75f, 0.6f}},
        {"right end above the square stops at 1", 0.5f, 0.8f, 0.95f, {1.0f, 1.05f}, ModulationCurve::kRight,
         {"begin 4", "set 4"}, {0.2f, 0.5f, 0.8f, 1.0f}},
        {"0.15 from every point grabs nothing", 0.5f, 0.8f, 0.6f, {0.15f, 0.2f}, ModulationCurve::kNone,
         {}, {0.2f, 0.5f, 0.8f, 0.6f}},
        {"a tie keeps the left end", 0.2f, 0.2f, 0.6f, {0.1f, 0.2f}, ModulationCurve::kLeft,
         {"begin 1", "set 1"}, {0.2f, 0.2f, 0.2f, 0.6f}},
        // clang-format on
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The press of the case before may have changed the parameters, and the curve reads them
        // when built, so they are set first.
        model.params[1].value = 0.2f;
        model.params[2].value = c.midX;
        model.params[3].value = c.midY;
        model.params[4].value = c.right;
        ASSERT_EQ(Build(), "");
        ASSERT_NE(editor, nullptr);
        Press(At(c.press.x, c.press.y));
        EXPECT_EQ(editor->GetGrabbed(), c.grabbed);
        EXPECT_EQ(EditIds(), c.edits);
        // Positions pass through pixels and back, so small float errors are allowed.
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_NEAR(model.params[i + 1].value, c.values[i], 1e-3f) << "parameter " << i + 1;
    }
}

TEST_F(ModulationCurveTest, DragMovesTheGrabbedPointByThePointerAndClampsThenReleaseEndsTheEdit)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(editor, nullptr);
    const juce::Point<float> press = At(0.5f, 0.8f);
    Press(press);
    // Drops the begin and set calls of the press, leaving the drag's writes alone in the list.
    model.calls.clear();
    // Right by 0.1 and up by 0.5: y stops at 1.
    Drag(press, At(0.6f, 1.3f));
    EXPECT_NEAR(model.params[2].value, 0.6f, 1e-3f);
    // 0.8 + 0.5 = 1.3 is clamped to exactly 1, so no tolerance is needed.
    EXPECT_EQ(model.params[3].value, 1.0f);
    EXPECT_EQ(EditIds(), (std::vector<std::string>{"set 2", "set 3"}));
    EXPECT_NEAR(editor->GetValues()[1], 0.6f, 1e-3f);
    model.calls.clear();
    Release(At(0.6f, 1.3f));
    EXPECT_EQ(EditIds(), (std::vector<std::string>{"end 2", "end 3"}));
    EXPECT_EQ(editor->GetGrabbed(), ModulationCurve::kNone);
    model.calls.clear();
    Drag(press, At(0.9f, 0.1f));
    EXPECT_TRUE(model.Edits().empty());
}

TEST_F(ModulationCurveTest, DisabledCurveIgnoresTheMouseUnlessAskedToReact)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(editor, nullptr);
    // Disabling the parent is enough: isEnabled in JUCE is false when a parent is disabled.
    root.setEnabled(false);
    Press(At(0.0f, 0.2f));
    EXPECT_EQ(editor->GetGrabbed(), ModulationCurve::kNone);
    EXPECT_TRUE(model.Edits().empty());
    editor->SetReactToMouseWhenDisabled(true);
    Press(At(0.0f, 0.2f));
    EXPECT_EQ(editor->GetGrabbed(), ModulationCurve::kLeft);
}

TEST_F(ModulationCurveTest, NeedsExactlyFourParameters)
{
    // The exception from Create arrives as the builder's last error, and no curve is left to find.
    EXPECT_NE(Build({"Left", "MidX", "MidY"}).find("needs 4 parameters, got 3"), std::string::npos);
    EXPECT_EQ(editor, nullptr);
}

TEST_F(ModulationCurveTest, ParameterChangeRedrawsTheCurveThroughTheMovedPoints)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(editor, nullptr);
    const auto white = [this](float x, float y)
    {
        const juce::Image image = EnvelopeTesting::Paint(*editor);
        const juce::Point<float> p = editor->ToPixel(x, y);
        return image.getPixelAt(static_cast<int>(p.x), static_cast<int>(p.y)) == juce::Colour(0xffffffffu);
    };
    EXPECT_TRUE(white(0.0f, 0.2f));
    // The curve itself passes below the middle point, at 0.6 for x 0.5, so white here comes from
    // the dot.
    EXPECT_TRUE(white(0.5f, 0.8f));
    EXPECT_TRUE(white(1.0f, 0.6f));
    EXPECT_FALSE(white(0.5f, 0.1f));
    model.params[3].value = 0.1f;
    // The value was changed in the model without notice, so until this call the curve still holds
    // 0.8.
    editor->ParamChanged(3);
    EXPECT_TRUE(white(0.5f, 0.1f));
    EXPECT_FALSE(white(0.5f, 0.8f));
    // The horizontal axis at mid height is drawn in the arrow colour.
    const juce::Image image = EnvelopeTesting::Paint(*editor);
    const juce::Point<float> axis = editor->ToPixel(0.3f, 0.5f);
    const juce::Colour onAxis = image.getPixelAt(static_cast<int>(axis.x), static_cast<int>(axis.y));
    // The axis is one pixel thick and may straddle two rows, so half green is enough; red 0 shows
    // that no white line lies there.
    EXPECT_GE(onAxis.getGreen(), 0x80);
    EXPECT_EQ(onAxis.getRed(), 0);
    // Away from the axis: the background.
    EXPECT_EQ(image.getPixelAt(static_cast<int>(axis.x), static_cast<int>(axis.y) + 5),
              juce::Colour(0xff000000u));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
