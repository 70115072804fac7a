/*
 * Drives the curve editors with made-up mouse events and parameter changes, then checks where the
 * points end up and what the parameters hold. Build writes an XML layout to disk, lets a builder
 * load it and looks the editor up by its title, so it has to run before Drag or any use of editor.
 * The builder and the test body share one parameter model, which lets a test set a value, call
 * ParamChanged and later read the result back with Value. Expected pixels follow from the 254 x
 * 127 size, where one step of 1/127 is two pixels across and one down.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/BasicCurveEditor.h"

#include <cmath>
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

constexpr uint32_t kCurveCountId = 129;
constexpr uint32_t kCurveFirstPairId = 130;

// Editors of 254 x 127 pixels, so that the 128-step grid falls on pixels:
// 128 velocity feedbacks (ids 1 to 128), the point count (129, items 0 to
// 8) and eight x, y pairs (130 on).
class CurveEditorsTest : public ::testing::Test,
                         protected EnvelopeTesting::EnvelopeEditorRig<BasicCurveEditor>
{
protected:
    // GoogleTest creates a new fixture for each test, so a test that writes parameters cannot
    // disturb the next one. The starting curve is the diagonal (0, 0), (0.5, 0.5), (1, 1).
    CurveEditorsTest()
    {
        for (uint32_t k = 0; k < 128; ++k)
            model.params[1 + k] = EnvelopeParam("V" + std::to_string(k), 0.0f);
        // With nine items, 3.5 / 9 lies in the middle of the fourth slot, which is item "3", so
        // the velocity editor starts with three points.
        model.params[kCurveCountId] =
            EnvelopeParam("Count", 3.5f / 9.0f, {"0", "1", "2", "3", "4", "5", "6", "7", "8"});
        const float x[] = {0.0f, 0.5f, 1.0f};
        const float y[] = {0.0f, 0.5f, 1.0f};
        for (uint32_t j = 0; j < 8; ++j)
        {
            // Pair j has its x at id 130 + 2j and its y one higher: point 1 uses 132 and 133,
            // point 2 uses 134 and 135. Pairs 3 to 7 exist but lie beyond the count.
            model.params[kCurveFirstPairId + 2 * j] =
                EnvelopeParam("X" + std::to_string(j), j < 3 ? x[j] : 0.0f);
            model.params[kCurveFirstPairId + 2 * j + 1] =
                EnvelopeParam("Y" + std::to_string(j), j < 3 ? y[j] : 0.0f);
        }
        root.setBounds(0, 0, 400, 300);
    }
    ~CurveEditorsTest() override { root.ClearRecordedChildren(); }

    // Returns the builder's last error, so an empty string means the layout loaded. When no curve
    // editor is titled "curve", editor is null; tests that go on to use it must rely on the error
    // or check it first.
    std::string Build(const std::string& element, const std::string& attributes,
                      const std::string& params = "")
    {
        // The recorded children are dropped before the assignment below replaces the builder of an
        // earlier call, which matters for tests that build more than once.
        root.ClearRecordedChildren();
        builder = std::make_unique<EnvelopeTestBuilder>(root, model);
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><components><" + element +
                            " title=\"curve\" x=\"0\" y=\"0\" w=\"254\" h=\"127\" " + attributes + ">" +
                            params + "</" + element + "></components></rootnode>");
        builder->BuildUI(main);
        editor = dynamic_cast<BasicCurveEditor*>(builder->FindComponent("curve"));
        return builder->GetLastError();
    }
    // Lists the parameters by name in the order the velocity editor takes them: 128 feedbacks, the
    // count, then x before y for each pair. Eight pairs give 128 + 1 + 16 = 145 entries.
    static std::string VelocityParams(size_t pairs)
    {
        std::string params;
        for (uint32_t k = 0; k < 128; ++k)
            params += "<multiple_params param=\"V" + std::to_string(k) + "\"/>";
        params += "<multiple_params param=\"Count\"/>";
        for (size_t j = 0; j < pairs; ++j)
            params += "<multiple_params param=\"X" + std::to_string(j) + "\"/><multiple_params param=\"Y" +
                      std::to_string(j) + "\"/>";
        return params;
    }
    // Presses at (10, 10) inside point i, moves by (dx, dy) and releases there, so the point
    // travels by that distance from wherever it is.
    void Drag(size_t i, float dx, float dy, juce::ModifierKeys mods = {})
    {
        // As the toolkit does, nothing more reaches a point its press removed.
        const juce::Component::SafePointer<DraggablePoint> point(editor->GetPoint(i));
        const juce::Point<float> down(10.0f, 10.0f);
        point->mouseDown(MouseAt(*point, down.x, down.y, mods, down));
        if (point == nullptr)
            return;
        point->mouseDrag(MouseAt(*point, down.x + dx, down.y + dy, mods, down));
        point->mouseUp(MouseAt(*point, down.x + dx, down.y + dy, mods, down));
    }
    // Uses at(), so an id the model does not hold throws instead of creating a parameter.
    float Value(uint32_t id) const { return model.params.at(id).value; }
};

TEST_F(CurveEditorsTest, PointsAreAddedInOrderAndKeptBetweenTheirNeighbours)
{
    ASSERT_EQ(Build("basiccurveeditor", "lastxaxisfixed=\"1\""), "");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetPointCount(), 2u);
    EXPECT_EQ(editor->GetPointCentre(0), juce::Point<int>(0, 1));
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(254, 0));

    // A click adds a point between them and drags it.
    editor->mouseDown(MouseAt(*editor, 100.0f, 60.0f, {}, {100.0f, 60.0f}));
    editor->mouseDrag(MouseAt(*editor, 120.0f, 70.0f, {}, {100.0f, 60.0f}));
    editor->mouseUp(MouseAt(*editor, 120.0f, 70.0f, {}, {100.0f, 60.0f}));
    ASSERT_EQ(editor->GetPointCount(), 3u);
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(120, 70));
    EXPECT_EQ(editor->GetPoint(1)->GetIndex(), 1);

    // Past the neighbour it stops at its x; y stays inside.
    Drag(1, 500.0f, 500.0f);
    // From (120, 70) the drag asks for (620, 570); x is held at the last point's 254 and y at the
    // editor's height of 127.
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(254, 127));
    // The ends are never removed; an inner point is, by a Ctrl click.
    Drag(0, 0.0f, 0.0f, juce::ModifierKeys::ctrlModifier);
    Drag(2, 0.0f, 0.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(editor->GetPointCount(), 3u);
    Drag(1, 0.0f, 0.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(editor->GetPointCount(), 2u);

    // A Ctrl click on empty space adds a point and removes it at once; the
    // drag that follows has no point to move.
    editor->mouseDown(MouseAt(*editor, 60.0f, 60.0f, juce::ModifierKeys::ctrlModifier, {60.0f, 60.0f}));
    EXPECT_EQ(editor->GetPointCount(), 2u);
    editor->mouseDrag(MouseAt(*editor, 80.0f, 60.0f, juce::ModifierKeys::ctrlModifier, {60.0f, 60.0f}));
    editor->mouseUp(MouseAt(*editor, 80.0f, 60.0f, juce::ModifierKeys::ctrlModifier, {60.0f, 60.0f}));
    // Index 1 is the last point again, so a drag that wrongly took hold of it would show here.
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(254, 0));

    // At most 32 points.
    for (int i = 0; i < 40; ++i)
    {
        // The clicks run from x = 5 to x = 239, inside the width. Two points are present, so the
        // first 30 clicks fill the editor and the other ten must add nothing.
        const auto x = static_cast<float>(5 + i * 6);
        editor->mouseDown(MouseAt(*editor, x, 30.0f, {}, {x, 30.0f}));
        editor->mouseUp(MouseAt(*editor, x, 30.0f, {}, {x, 30.0f}));
    }
    EXPECT_EQ(editor->GetPointCount(), BasicCurveEditor::kDefaultMaxPoints);
}

TEST_F(CurveEditorsTest, TheLineStopsAGapShortOfEveryPoint)
{
    ASSERT_EQ(Build("basiccurveeditor", "gap-size=\"10\""), "");
    // The two points, from (0, 1) and (1, 0), to 100 pixels apart.
    Drag(1, 99.0f, 100.0f);
    // Both points now lie at y = 100, so the line is horizontal and the whole gap shows in x: 0 +
    // 10 on the left and 100 - 10 on the right.
    Drag(0, 0.0f, 99.0f);
    ASSERT_EQ(editor->GetPointCentre(0), juce::Point<int>(0, 100));
    ASSERT_EQ(editor->GetPointCentre(1), juce::Point<int>(100, 100));
    const juce::Rectangle<float> line = editor->GetCurvePath().getBounds();
    EXPECT_FLOAT_EQ(line.getX(), 10.0f);
    EXPECT_FLOAT_EQ(line.getRight(), 90.0f);
}

TEST_F(CurveEditorsTest, BrowsableVelocityEditorNeedsTheOlderEditorAsItsChild)
{
    // This product builds the newer velocity editor: the browsable frame
    // refuses it rather than browse curves it cannot load.
    const std::string children =
        "<velocitycurveeditor title=\"curve Editor\" x=\"0\" y=\"0\" w=\"200\" h=\"100\">" +
        VelocityParams(8) +
        "</velocitycurveeditor><button title=\"curve List Button\" x=\"210\" y=\"0\" w=\"40\" h=\"20\"/>";
    const std::string error = Build("browsablevelocityeditor", "browser-hover-color=\"#3060a0\"", children);
    // Matches part of the message, so the text around it may change without breaking the test.
    EXPECT_NE(error.find("needs a velocity curve editor named 'curve Editor'"), std::string::npos) << error;
}

TEST_F(CurveEditorsTest, VelocityCurveComesFromAndGoesToItsParameters)
{
    ASSERT_EQ(Build("velocitycurveeditor", "", VelocityParams(8)), "");
    auto* velocity = dynamic_cast<VelocityCurveEditor*>(editor);
    ASSERT_NE(velocity, nullptr);
    ASSERT_EQ(editor->GetPointCount(), 3u);
    // x is 0.5 * 254 = 127; the level 0.5 falls at 63.5 from the top and is cut to 63.
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(127, 63));
    EXPECT_EQ(editor->GetMaxPoints(), 8u);

    Drag(1, 20.0f, 0.0f);
    EXPECT_FLOAT_EQ(Value(kCurveCountId), 3.0f / 8.0f);
    // The point moved to x = 147, which is 73.5 grid steps and rounds to 74, so the parameter
    // holds 74 / 127.
    EXPECT_FLOAT_EQ(Value(kCurveFirstPairId + 2), std::round(147.0f * 127.0f / 254.0f) / 127.0f);
    // The drag was level, yet y goes from 0.5 to 64 / 127, because it is read back from the whole
    // pixel: 127 - 63 = 64.
    EXPECT_FLOAT_EQ(Value(kCurveFirstPairId + 3), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(Value(kCurveFirstPairId + 4), 1.0f);

    // A played velocity lights its marker; out of range is ignored.
    model.params[64].value = 0.5f;
    // Feedback k has id k + 1, so id 64 belongs to marker 63 and id 65, below, to marker 64.
    velocity->ParamChanged(64);
    EXPECT_EQ(velocity->GetMarkerCounter(63), VelocityCurveEditor::kMarkerTicks);
    for (const float ignored : {1.5f, 0.0f})
    {
        model.params[65].value = ignored;
        velocity->ParamChanged(65);
        EXPECT_EQ(velocity->GetMarkerCounter(64), 0) << ignored;
    }
    // The timer is called by hand, so the test does not wait for real time; one call takes one
    // tick off a lit marker.
    velocity->timerCallback();
    EXPECT_EQ(velocity->GetMarkerCounter(63), VelocityCurveEditor::kMarkerTicks - 1);
    const juce::Image image = EnvelopeTesting::Paint(*editor);
    const auto x = static_cast<int>(velocity->MarkerX(0.5f));
    EXPECT_GT(image.getPixelAt(x, 120).getAlpha(), 0);

    // Odd pairs or a short list are refused.
    for (const std::string& params :
         {VelocityParams(8) + "<multiple_params param=\"V0\"/>", VelocityParams(0)})
        EXPECT_NE(Build("velocitycurveeditor", "", params)
                      .find("Velocity curve editor - Wrong number of curve parameters"),
                  std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
