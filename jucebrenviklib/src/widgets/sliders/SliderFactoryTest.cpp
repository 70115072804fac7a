/*
 * Builds small views from XML text and checks which slider objects come out, how they answer mouse
 * events and which errors stop a build. The fixture writes the XML into a folder, runs a builder
 * over it and hands back the builder's last error for comparison. The builder takes its parameters
 * from a recording model that the fixture owns, and the tests read values and gestures back from
 * that same model. Widgets are then found by title and told apart with dynamic casts.
 */
#include "jucebrenviklib/src/widgets/sliders/SliderFactory.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/widgets/sliders/SliderComposer.h"
#include "jucebrenviklib/src/widgets/sliders/views/SoftBar.h"
#include "jucebrenviklib/src/widgets/sliders/views/SoftKnob.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A builder whose parameters are those of a recording model: Cutoff is 4.
class SliderFactoryBuilder : public DeclarativeUI::UIBuilder
{
public:
    SliderFactoryBuilder(DeclarativeUI::SmartComponent& root,
                         SliderTesting::GestureControllerGenerator& generator)
        : UIBuilder(nullptr, nullptr, &root, 0), model(generator)
    {
    }

    // Looks at the parameter name alone and leaves the bool argument untouched. A name other than
    // Cutoff gives kNoParamId.
    uint32_t ResolveParameterId(const std::string&, const std::string& name, bool&) const override
    {
        return name == "Cutoff" ? 4u : IViewControlled::kNoParamId;
    }
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t id, void* widget,
                                                                    IViewControlled* binding) override
    {
        return model.CreateParameterController(id, widget, binding);
    }

    // A reference to the fixture's model, so a value written through the builder is the one the
    // controllers and the tests see.
    SliderTesting::GestureControllerGenerator& model;
};

class SliderFactoryTest : public ::testing::Test
{
protected:
    SliderFactoryTest()
    {
        // The children are placed inside these bounds, so the size is set before a test builds
        // anything.
        root.setBounds(0, 0, 400, 300);
        // The 0.5 is the starting value that the later checks count from. The key 4 has to match
        // the id that ResolveParameterId gives for Cutoff.
        builder.model.params[4] = {"Cutoff", {}, 0.5f, 0.2f, 0, {}};
    }

    // Wraps the fragments in a complete document and builds it. The file name is the same on each
    // call, so a test that calls this in a loop writes main.xml anew each time.
    std::string Build(const std::string& components, const std::string& styles = "")
    {
        const std::string main =
            folder.Write("main.xml", "<rootnode syntax_version=\"2\"><predefined-styles>" + styles +
                                         "</predefined-styles><components>" + components + "</components></rootnode>");
        builder.BuildUI(main);
        return builder.GetLastError();
    }

    // Members are destroyed in reverse order: builder, root, model, folder and last this
    // initialiser, so JUCE is still up while components go away.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    // Outlives the widgets, whose controllers it made.
    SliderTesting::GestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderFactoryBuilder builder{root, model};
};

TEST_F(SliderFactoryTest, SliderElementsBecomeBoundSliders)
{
    ASSERT_EQ(Build(R"(<softknob title="knob" x="0" y="0" w="50" h="200" param="Cutoff" sensitivity="0.01"/>
                       <softbar title="bar" x="60" y="0" w="50" h="50" param="Cutoff" horizontal="1"/>)"),
              "");
    auto* knob = dynamic_cast<ISlider*>(builder.FindComponent("knob"));
    ASSERT_NE(knob, nullptr);
    EXPECT_NE(dynamic_cast<ISlider*>(builder.FindComponent("bar")), nullptr);

    // Drops what the build itself recorded, so that the first gesture found below belongs to the
    // drag.
    builder.model.calls.clear();
    // The same press point goes into all three events, while their own position moves from y 100
    // to y 80.
    const juce::Point<float> down(10.0f, 100.0f);
    knob->mouseDown(
        SliderTesting::SliderTestEvent(*knob, 10, 100, juce::ModifierKeys::leftButtonModifier, 1, down));
    knob->mouseDrag(
        SliderTesting::SliderTestEvent(*knob, 10, 80, juce::ModifierKeys::leftButtonModifier, 2, down));
    knob->mouseUp(SliderTesting::SliderTestEvent(*knob, 10, 80, {}, 3, down));
    // Moving up by 20 pixels at a sensitivity of 0.01 adds 0.2 to the starting 0.5, hence 0.7.
    EXPECT_NEAR(builder.model.params[4].value, 0.7f, 1e-5f);
    // Just the two ends of the gesture list are checked, so the number of steps between them is
    // free to change.
    EXPECT_EQ(builder.model.Gestures().front(), "begin 4");
    EXPECT_EQ(builder.model.Gestures().back(), "end 4");
}

TEST_F(SliderFactoryTest, ViewWordPicksTheKnobView)
{
    // The four elements differ in element name and view word only, which leaves those two as the
    // reason for a different view.
    ASSERT_EQ(Build(R"(<softknob title="a" x="0" y="0" w="40" h="40" param="Cutoff"/>
                       <slider title="b" view="softknob" x="0" y="0" w="40" h="40" param="Cutoff"/>
                       <slider title="c" x="0" y="0" w="40" h="40" param="Cutoff"/>
                       <softbar title="d" x="0" y="0" w="40" h="40" param="Cutoff"/>)"),
              "");
    // The knob comes from the element name in a and from the view attribute in b. A slider without
    // a view (c) and a softbar (d) must not be knobs.
    const struct
    {
        const char* title;
        bool knob;
    } cases[] = {{"a", true}, {"b", true}, {"c", false}, {"d", false}};
    for (const auto& c : cases)
    {
        auto* slider = dynamic_cast<ISlider*>(builder.FindComponent(c.title));
        ASSERT_NE(slider, nullptr) << c.title;
        EXPECT_EQ(dynamic_cast<SoftKnob*>(slider) != nullptr, c.knob) << c.title;
    }

    // The built knob shows its parameter's value and follows it.
    auto* knob = dynamic_cast<SoftKnob*>(builder.FindComponent("a"));
    EXPECT_EQ(knob->GetViewName(), "softknob");
    EXPECT_FLOAT_EQ(knob->GetDisplayedNormalisedValue(), builder.model.params[4].value);
    EXPECT_EQ(knob->GetMainParamId(), 4);
    // No sensitivity is given here, and the distance equals the element's 40 by 40 size.
    EXPECT_EQ(knob->GetReferenceDragDistance(), 40);
}

TEST_F(SliderFactoryTest, BadSliderElementsStopTheBuildWithTheirError)
{
    struct Case
    {
        const char* element;
        const char* error;
    };
    // The expected text starts with the element name for an error of the knob's own attributes and
    // with the title for a missing parameter. With an unknown view, the message names view and
    // type if a type is given, and the view alone if not.
    const Case cases[] = {
        {R"(<softknob title="k" x="0" y="0" w="5" h="5" param="Cutoff" drag-release-pos="Middle"/>)",
         "softknob: unknown drag-release-pos : 'Middle'"},
        {R"(<slider title="s" x="0" y="0" w="5" h="5"/>)", "s: a slider needs a parameter (param)"},
        // Words are compared as written.
        {R"(<softknob title="k" x="0" y="0" w="5" h="5" param="Cutoff" type=" fader"/>)",
         "ISlider: slider unknown. view:'softknob', type=' fader'"},
        {R"(<slider title="s" view="Softknob" x="0" y="0" w="5" h="5" param="Cutoff" type="Fader"/>)",
         "ISlider: slider unknown. view:'Softknob', type='Fader'"},
        {R"(<slider title="s" view="Softknob" x="0" y="0" w="5" h="5" param="Cutoff"/>)",
         "ISlider: view unknown:'Softknob'"},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build(c.element);
        // A substring search, so the builder may put more text around the expected message.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The next case builds into the same root and reuses the titles k and s.
        root.ClearRecordedChildren();
    }
}

TEST_F(SliderFactoryTest, ElementsWithoutTypeBecomePlainComposers)
{
    // Has to be on before the build, because the names read from mUsedComponents at the end are
    // collected during it.
    builder.GetShared().mRecord = true;
    // In c the element name wins over a contrary view attribute, in d the view comes from the
    // predefined style, and in e an empty type counts like a missing one.
    ASSERT_EQ(Build(R"(<slider title="a" x="0" y="0" w="40" h="40" param="Cutoff"/>
                       <slider title="b" view="softbar" x="0" y="0" w="40" h="40" param="Cutoff"/>
                       <softknob title="c" view="softbar" x="0" y="0" w="40" h="40" param="Cutoff" type="slider"/>
                       <slider title="d" predefined-style="Bar" x="0" y="0" w="40" h="40" param="Cutoff"/>
                       <softbar title="e" x="0" y="0" w="40" h="40" param="Cutoff" type=""/>)",
                    R"(<predefined-style title="Bar" view="softbar"/>)"),
              "");
    const struct
    {
        const char* title;
        const char* view;
        // The casts run while the table is filled, since each row needs another template type and
        // the loop can handle only a plain bool.
        bool plainComposer;
    } cases[] = {
        {"a", "slider", dynamic_cast<PlainSliderComposer<ISlider>*>(builder.FindComponent("a")) != nullptr},
        {"b", "softbar", dynamic_cast<PlainSliderComposer<SoftBar>*>(builder.FindComponent("b")) != nullptr},
        {"c", "softknob", dynamic_cast<PlainSliderComposer<SoftKnob>*>(builder.FindComponent("c")) != nullptr},
        {"d", "softbar", dynamic_cast<PlainSliderComposer<SoftBar>*>(builder.FindComponent("d")) != nullptr},
        {"e", "softbar", dynamic_cast<PlainSliderComposer<SoftBar>*>(builder.FindComponent("e")) != nullptr},
    };
    for (const auto& c : cases)
    {
        auto* slider = dynamic_cast<ISlider*>(builder.FindComponent(c.title));
        ASSERT_NE(slider, nullptr) << c.title;
        EXPECT_TRUE(c.plainComposer) << c.title;
        EXPECT_EQ(slider->GetViewName(), c.view) << c.title;
        EXPECT_EQ(slider->GetFeatureSetName(), "") << c.title;
        // Built with its parameter's value loaded.
        EXPECT_FLOAT_EQ(slider->GetLastPaintedValue(), 0.5f) << c.title;
    }
    const std::set<std::string>& used = builder.GetShared().mUsedComponents;
    // Other names in the set go unnoticed, as only these four are looked up.
    for (const char* name : {"ISlider", "slider", "softbar", "slider_softknob"})
        EXPECT_EQ(used.count(name), 1u) << name;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
