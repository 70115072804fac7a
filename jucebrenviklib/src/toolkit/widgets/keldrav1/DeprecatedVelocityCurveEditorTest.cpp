/*
 * Drives the older velocity curve editor through a recording parameter model and checks both
 * directions: host changes must place points and light markers without writing back, and mouse
 * gestures must write the count and every point. The fixture's ids follow the order the
 * constructor expects, so id 129 + 2i is the x of point i and the next id its y. The last test
 * builds views from XML and looks at which editor class comes out.
 */
#include "jucebrenviklib/src/toolkit/widgets/keldrav1/DeprecatedVelocityCurveEditor.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/BasicCurveEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kVelocityTestCount = 128;

// An editor of 200 x 100 (40-pixel points, travel 160 x 60) over markers
// 0 to 127, the count 128 (9 steps) and x, y of 8 points from 129 on.
class DeprecatedVelocityCurveEditorTest : public ::testing::Test
{
protected:
    DeprecatedVelocityCurveEditorTest()
    {
        for (uint32_t id = 0; id < 128 + 1 + 16; ++id)
        {
            ids.push_back(id);
            model.params[id] = {"p" + std::to_string(id), {}, 0.0f, 0.0f, 0, {}};
        }
        model.params[kVelocityTestCount].items = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
        // With nine items, 2/9 is the lower edge of the third of nine equal bands; the added 0.01
        // puts the value inside it, at about 0.232, so float rounding cannot turn it into step 1.
        model.params[kVelocityTestCount].value = 2.0f / 9.0f + 0.01f;
        // Point 1 at the top right.
        model.params[131].value = 1.0f;
        model.params[132].value = 1.0f;
        editor = std::make_unique<DeprecatedVelocityCurveEditor>("vel", &model, ids);
        editor->setBounds(0, 0, 200, 100);
        editor->UpdateAfterChildrenLoading();
        model.calls.clear();
    }

    static juce::MouseEvent Event(juce::Component& c, int x, int y, int mods)
    {
        return SliderTesting::SliderTestEvent(c, static_cast<float>(x), static_cast<float>(y),
                                              juce::ModifierKeys(mods), 1, juce::Point<int>(x, y).toFloat());
    }
    juce::Point<int> TopLeft(size_t i) const { return editor->GetPoint(i).getPosition(); }

    // Members are destroyed in reverse order: the editor goes first, while the model it points to
    // and JUCE are still there.
    juce::ScopedJuceInitialiser_GUI mJuce;
    SliderTesting::DiscreteGestureControllerGenerator model;
    std::vector<uint32_t> ids;
    std::unique_ptr<DeprecatedVelocityCurveEditor> editor;
};

TEST_F(DeprecatedVelocityCurveEditorTest, ParameterListsAreChecked)
{
    // The first list stops before the count parameter; the second has 15 point ids, so the last
    // point would have an x but no y.
    for (const size_t count : {128u, 128u + 1u + 15u})
    {
        const std::vector<uint32_t> wrong(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(count));
        try
        {
            DeprecatedVelocityCurveEditor bad("bad", &model, wrong);
            ADD_FAILURE() << count;
        }
        catch (const CException& error)
        {
            EXPECT_NE(
                std::string(error.what()).find("Velocity curve editor - Wrong number of curve parameters"),
                std::string::npos);
        }
    }
    EXPECT_EQ(editor->maxPoints, 8);
}

TEST_F(DeprecatedVelocityCurveEditorTest, CountAndPointParametersPlaceThePoints)
{
    ASSERT_EQ(editor->GetPointCount(), 2u);
    // x = 1 gives the whole travel of 160, and y = 1 is the top, so 60 * (1 - 1) = 0.
    EXPECT_EQ(TopLeft(1), juce::Point<int>(160, 0));
    // Step 4: back to the diagonal plus two points at the bottom right,
    // which move when their parameters change.
    model.ChangeFromHost(kVelocityTestCount, 4.0f / 9.0f + 0.01f);
    ASSERT_EQ(editor->GetPointCount(), 4u);
    // The x of point 2 is set without telling the editor; the change of its y, id 134, must fetch
    // both. The result is 0.5 * 160 = 80 and (1 - 0.5) * 60 = 30.
    model.params[133].value = 0.5f;
    model.ChangeFromHost(134, 0.5f);
    EXPECT_EQ(TopLeft(2), juce::Point<int>(80, 30));
    // Steps below 2 change nothing; a point beyond the count is ignored.
    model.ChangeFromHost(kVelocityTestCount, 1.0f / 9.0f + 0.01f);
    EXPECT_EQ(editor->GetPointCount(), 4u);
    // Id 143 is 129 + 2 * 7, the x of point 7, while only points 0 to 3 exist.
    model.ChangeFromHost(143, 0.5f);
    EXPECT_EQ(editor->GetPointCount(), 4u);
    EXPECT_TRUE(model.calls.empty() || model.Gestures().empty());
}

TEST_F(DeprecatedVelocityCurveEditorTest, GesturesWriteTheCountAndEveryPoint)
{
    // The new point is centred on the click: (100, 50) less half of 40 gives the corner (80, 30),
    // which is 80 / 160 = 0.5 across and 1 - 30 / 60 = 0.5 up.
    editor->mouseDown(Event(*editor, 100, 50, juce::ModifierKeys::leftButtonModifier));
    ASSERT_EQ(editor->GetPointCount(), 3u);
    // The count is written as count / 8, eight being the last of the nine steps.
    EXPECT_FLOAT_EQ(model.params[kVelocityTestCount].value, 3.0f / 8.0f);
    EXPECT_FLOAT_EQ(model.params[131].value, 0.5f);
    EXPECT_FLOAT_EQ(model.params[132].value, 0.5f);
    // The new point took index 1, so the former end point is now point 2 and its 1, 1 goes to ids
    // 133 and 134.
    EXPECT_FLOAT_EQ(model.params[133].value, 1.0f);
    EXPECT_FLOAT_EQ(model.params[134].value, 1.0f);
    // Dragging one point writes them all, without notifying.
    model.calls.clear();
    DeprecatedBasicCurveEditor::DeprecatedBasicPoint& point = editor->GetPoint(1);
    point.mouseDown(Event(point, 20, 20, juce::ModifierKeys::leftButtonModifier));
    // Twelve pixels down moves the corner from 30 to 42, hence 42 / 60 in the check below.
    point.mouseDrag(SliderTesting::SliderTestEvent(
        point, 20.0f, 32.0f, juce::ModifierKeys::leftButtonModifier, 1, {20.0f, 20.0f}));
    EXPECT_NEAR(model.params[132].value, 1.0f - 42.0f / 60.0f, 1e-6f);
    // One count and three x, y pairs: 1 + 3 * 2 = 7.
    EXPECT_EQ(model.Gestures().size(), 7u);
    for (const std::string& call : model.Gestures())
        EXPECT_EQ(call.find(" n"), std::string::npos) << call;

    // At the most points a click adds nothing but still writes.
    for (int i = 0; i < 10; ++i)
        editor->mouseDown(Event(*editor, 30 + 12 * i, 50, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(editor->GetPointCount(), 8u);
    model.calls.clear();
    editor->mouseDown(Event(*editor, 150, 50, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(editor->GetPointCount(), 8u);
    EXPECT_EQ(model.Gestures().size(), 17u);

    // A Ctrl-click (the popup click on Linux too) and a right-click each
    // remove an inner point and write the rest; the ends stay.
    for (const int mods : {juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier,
                           static_cast<int>(juce::ModifierKeys::rightButtonModifier)})
    {
        SCOPED_TRACE(mods);
        const size_t before = editor->GetPointCount();
        DeprecatedBasicCurveEditor::DeprecatedBasicPoint& inner = editor->GetPoint(3);
        inner.mouseDown(Event(inner, 5, 5, mods));
        ASSERT_EQ(editor->GetPointCount(), before - 1);
        EXPECT_FLOAT_EQ(model.params[kVelocityTestCount].value, static_cast<float>(before - 1) / 8.0f);
        DeprecatedBasicCurveEditor::DeprecatedBasicPoint& first = editor->GetPoint(0);
        first.mouseDown(Event(first, 5, 5, mods));
        EXPECT_EQ(editor->GetPointCount(), before - 1);
    }
}

TEST_F(DeprecatedVelocityCurveEditorTest, MarkersLightABarThatFades)
{
    model.ChangeFromHost(0, 0.0f);
    EXPECT_EQ(editor->GetMarkerLife(0), 0);
    EXPECT_FALSE(editor->isTimerRunning());
    model.ChangeFromHost(5, 0.5f);
    EXPECT_EQ(editor->GetMarkerLife(5), 20);
    EXPECT_TRUE(editor->isTimerRunning());
    // Half the travel, on the diagonal from (20, 80) to (180, 20).
    const std::optional<juce::Point<float>> top = editor->MarkerTop(5);
    ASSERT_TRUE(top.has_value());
    EXPECT_FLOAT_EQ(top->x, 100.0f);
    EXPECT_FLOAT_EQ(top->y, 50.0f);
    // Taken before any tick, while the bar has its full colour; pixel (100, 95) lies below the
    // curve's height of 50 at that x.
    const juce::Image image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(image.getPixelAt(100, 95), juce::Colour(0xFFD3D3D3u));
    // The ticks are called directly, so the test does not wait. Nineteen take the life from 20 to
    // 1 with the timer still on, and the twentieth ends both.
    for (int tick = 0; tick < 19; ++tick)
        editor->timerCallback();
    EXPECT_EQ(editor->GetMarkerLife(5), 1);
    EXPECT_TRUE(editor->isTimerRunning());
    editor->timerCallback();
    EXPECT_EQ(editor->GetMarkerLife(5), 0);
    EXPECT_FALSE(editor->isTimerRunning());
}

// The view element builds the older editor only for the legacy piano in a
// processor slot; every other view gets the current one.
TEST_F(DeprecatedVelocityCurveEditorTest, TheLegacyPianoInASlotBuildsThisEditor)
{
    DeclarativeUI::testing::ViewFolder folder;
    std::string params;
    for (const uint32_t id : ids)
        params += "<multiple_params param=\"p" + std::to_string(id) + "\"/>";
    const std::string main = folder.Write(
        "main.xml", "<rootnode syntax_version=\"2\"><components><velocitycurveeditor title=\"vel\" x=\"0\" "
                    "y=\"0\" w=\"200\" h=\"100\">" +
                        params + "</velocitycurveeditor></components></rootnode>");
    // The second and third case each change one condition of the first, slot or product, to show
    // that both are needed.
    const struct
    {
        int32_t slot;
        const char* product;
        bool older;
    } cases[] = {{1, "Keldra V", true}, {0, "Keldra V", false}, {1, "Morv V", false}};
    for (const auto& c : cases)
    {
        DeclarativeUI::SmartComponent root("root");
        root.setBounds(0, 0, 200, 100);
        SliderTesting::ModelViewBuilder builder(root, model, c.slot);
        builder.BuildUI(main, c.product);
        ASSERT_EQ(builder.GetLastError(), "") << c.slot << " " << c.product;
        DeclarativeUI::SmartComponent* built = builder.FindComponent("vel");
        // Both casts are checked, because a widget that was not found would pass the first check
        // when the newer editor is expected, but never the second.
        EXPECT_EQ(dynamic_cast<DeprecatedVelocityCurveEditor*>(built) != nullptr, c.older)
            << c.slot << " " << c.product;
        EXPECT_EQ(dynamic_cast<VelocityCurveEditor*>(built) != nullptr, !c.older)
            << c.slot << " " << c.product;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
