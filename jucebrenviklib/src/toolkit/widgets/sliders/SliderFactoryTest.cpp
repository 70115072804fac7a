/*
 * Builds sliders from small XML documents through the real builder and checks what comes out: the
 * class, the bound parameters, the painted value, the error texts and the calls that reach the
 * model. The fixture offers four parameters, with ids 4 to 7, and its Build helper returns the
 * builder's last error, so an empty string means success. One test goes through the slider tags on
 * nine views, with helpers that supply the attributes and child elements a tag or view cannot do
 * without. The tests with several builds clear the recorded children of the root between them.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFactory.h"

#include <gtest/gtest.h>

#include <map>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposer.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerConstruction.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTags.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageSliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftBar.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The two presses the assignment test compares, which differ in the Ctrl key alone.
const juce::ModifierKeys kLeftButton(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kCtrlLeftButton(juce::ModifierKeys::leftButtonModifier |
                                         juce::ModifierKeys::ctrlModifier);

// The order of the members is part of the set-up: they are created from top to bottom and
// destroyed from bottom to top. JUCE therefore runs before the first component exists and until
// the last one is gone, and the builder goes before the root and the model it was given.
class SliderFactoryTest : public ::testing::Test
{
protected:
    SliderFactoryTest()
    {
        root.setBounds(0, 0, 400, 300);
        // The third entry is the normalised value a slider shows. The values differ between
        // parameters, so a painted value tells which of them is bound.
        builder.model.params[4] = {"Cutoff", {}, 0.5f, 0.2f, 0, {}};
        builder.model.params[5] = {"Resonance", {}, 0.25f, 0.0f, 0, {}};
        builder.model.params[6] = {"Drive", {}, 0.75f, 0.0f, 0, {}};
        // The eight zero bytes are the data of this parameter, which the highlight types use as
        // their region.
        builder.model.params[7] = {"Region", {}, 0.0f, 0.0f, 8, std::vector<uint8_t>(8, 0)};
    }
    // The image cache would otherwise keep pictures of the removed folder.
    ~SliderFactoryTest() override { BrenvikImageManager::DestroyInstance(); }

    // Wraps the components and styles in a whole document, writes it to main.xml in the test
    // folder and builds the interface from it. A second call in the same test overwrites the file.
    // The returned error is empty when the build went well, which is why callers compare it with
    // "".
    std::string Build(const std::string& components, const std::string& styles = "")
    {
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><predefined-styles>" + styles +
                            "</predefined-styles><components>" + components + "</components></rootnode>");
        builder.BuildUI(main);
        return builder.GetLastError();
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    // Outlives the widgets, whose controllers it made.
    SliderTesting::GestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
};

TEST_F(SliderFactoryTest, SliderElementsBecomeBoundSliders)
{
    ASSERT_EQ(Build(R"(<softknob title="knob" x="0" y="0" w="50" h="200" param="Cutoff" sensitivity="0.01"/>
                       <softbar title="bar" x="60" y="0" w="50" h="50" param="Cutoff" horizontal="1"/>)"),
              "");
    auto* knob = dynamic_cast<ISlider*>(builder.FindComponent("knob"));
    ASSERT_NE(knob, nullptr);
    EXPECT_NE(dynamic_cast<ISlider*>(builder.FindComponent("bar")), nullptr);

    // Drops the calls made while building, so that the gestures checked below come from this drag
    // alone.
    builder.model.calls.clear();
    // Handed to the drag and the release as well, because both need the place where the button
    // went down.
    const juce::Point<float> down(10.0f, 100.0f);
    knob->mouseDown(
        SliderTesting::SliderTestEvent(*knob, 10, 100, juce::ModifierKeys::leftButtonModifier, 1, down));
    knob->mouseDrag(
        SliderTesting::SliderTestEvent(*knob, 10, 80, juce::ModifierKeys::leftButtonModifier, 2, down));
    knob->mouseUp(SliderTesting::SliderTestEvent(*knob, 10, 80, {}, 3, down));
    // Dragging from y = 100 to y = 80 is 20 pixels up. At a sensitivity of 0.01 per pixel that
    // adds 0.2 to the starting 0.5.
    EXPECT_NEAR(builder.model.params[4].value, 0.7f, 1e-5f);
    // Checks just the two ends of the list: the change must be framed by a begin and an end for
    // parameter 4, whatever is recorded between them.
    EXPECT_EQ(builder.model.Gestures().front(), "begin 4");
    EXPECT_EQ(builder.model.Gestures().back(), "end 4");
}

TEST_F(SliderFactoryTest, ViewWordPicksTheKnobView)
{
    ASSERT_EQ(Build(R"(<softknob title="a" x="0" y="0" w="40" h="40" param="Cutoff"/>
                       <slider title="b" view="softknob" x="0" y="0" w="40" h="40" param="Cutoff"/>
                       <slider title="c" x="0" y="0" w="40" h="40" param="Cutoff"/>
                       <softbar title="d" x="0" y="0" w="40" h="40" param="Cutoff"/>)"),
              "");
    // Sliders a and b reach the same view by two ways, the element name and the view attribute. A
    // slider without a view and a softbar must not turn out to be knobs.
    const struct
    {
        const char* title;
        bool knob;
    } cases[] = {{"a", true}, {"b", true}, {"c", false}, {"d", false}};
    for (const auto& c : cases)
    {
        auto* slider = dynamic_cast<ISlider*>(builder.FindComponent(c.title));
        ASSERT_NE(slider, nullptr) << c.title;
        // Compares the outcome of the cast with the expected flag, so a knob in the wrong place
        // fails just like a missing one.
        EXPECT_EQ(dynamic_cast<SoftKnob*>(slider) != nullptr, c.knob) << c.title;
    }

    // The built knob shows its parameter's value and follows it.
    auto* knob = dynamic_cast<SoftKnob*>(builder.FindComponent("a"));
    EXPECT_EQ(knob->GetViewName(), "softknob");
    // Compared with the model and not with a number, so the check holds if the fixture's value
    // changes.
    EXPECT_FLOAT_EQ(knob->GetDisplayedNormalisedValue(), builder.model.params[4].value);
    EXPECT_EQ(knob->GetMainParamId(), 4);
    // Equals the side of the 40 by 40 element.
    EXPECT_EQ(knob->GetReferenceDragDistance(), 40);
}

TEST_F(SliderFactoryTest, BadSliderElementsStopTheBuildWithTheirError)
{
    struct Case
    {
        const char* element;
        const char* error;
    };
    // The first two errors come from reading a bad or missing attribute, the others from the
    // choice of the slider class. Type words are neither trimmed nor put into lower case. The two
    // long words differ from the real tag words by a few characters, and
    // TagsKeepTheirWordsAndFeatureOrder pins the right spelling. The last two share a bad view and
    // show that the message depends on whether a type is given.
    const Case cases[] = {
        {R"(<softknob title="k" x="0" y="0" w="5" h="5" param="Cutoff" drag-release-pos="Middle"/>)",
         "softknob: unknown drag-release-pos : 'Middle'"},
        {R"(<slider title="s" x="0" y="0" w="5" h="5"/>)", "s: a slider needs a parameter (param)"},
        // Type words are compared whole, as written.
        {R"(<softknob title="k" x="0" y="0" w="5" h="5" param="Cutoff" type="Fader"/>)",
         "ISlider: slider unknown. view:'softknob', type='Fader'"},
        {R"(<softknob title="k" x="0" y="0" w="5" h="5" param="Cutoff" type=" fader"/>)",
         "ISlider: slider unknown. view:'softknob', type=' fader'"},
        {R"(<softknob title="k" x="0" y="0" w="5" h="5" param="Cutoff" type="fader "/>)",
         "ISlider: slider unknown. view:'softknob', type='fader '"},
        {R"(<softknob title="k" x="0" y="0" w="5" h="5" param="Cutoff" type="randomfaderandtooltip"/>)",
         "ISlider: slider unknown. view:'softknob', type='randomfaderandtooltip'"},
        {R"(<softknob title="k" x="0" y="0" w="5" h="5" param="Cutoff" type="mappedsensitivity"/>)",
         "ISlider: slider unknown. view:'softknob', type='mappedsensitivity'"},
        {R"(<slider title="s" view="Softknob" x="0" y="0" w="5" h="5" param="Cutoff" type="Fader"/>)",
         "ISlider: slider unknown. view:'Softknob', type='Fader'"},
        {R"(<slider title="s" view="Softknob" x="0" y="0" w="5" h="5" param="Cutoff"/>)",
         "ISlider: view unknown:'Softknob'"},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build(c.element);
        // Looks for the text inside the error, so the builder may put words of its own around it.
        // The whole error is printed on failure.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Starts the next case without the children recorded for this one.
        root.ClearRecordedChildren();
    }
}

TEST_F(SliderFactoryTest, ElementsWithoutTypeBecomePlainComposers)
{
    // Has to be on before the build, since CreateSlider notes the used components just while it
    // runs with this flag set.
    builder.GetShared().mRecord = true;
    // Five ways to the plain slider: no type at all, a view attribute, type="slider", a view taken
    // from a predefined style, and an empty type. The third also shows that a softknob ignores its
    // view attribute.
    ASSERT_EQ(Build(R"(<slider title="a" x="0" y="0" w="40" h="40" param="Cutoff"/>
                       <slider title="b" view="softbar" x="0" y="0" w="40" h="40" param="Cutoff"/>
                       <softknob title="c" view="softbar" x="0" y="0" w="40" h="40" param="Cutoff" type="slider"/>
                       <slider title="d" predefined-style="Bar" x="0" y="0" w="40" h="40" param="Cutoff"/>
                       <softbar title="e" x="0" y="0" w="40" h="40" param="Cutoff" type=""/>)",
                    R"(<predefined-style title="Bar" view="softbar"/>)"),
              "");
    // The casts run while this table is filled, so it must come after the build. They ask for the
    // plain composer of one view, which is stricter than asking for the view class.
    const struct
    {
        const char* title;
        const char* view;
        bool plainComposer;
    } cases[] = {
        {"a", "slider", dynamic_cast<PlainSliderComposer<ISlider>*>(builder.FindComponent("a")) != nullptr},
        {"b", "softbar", dynamic_cast<PlainSliderComposer<SoftBar>*>(builder.FindComponent("b")) != nullptr},
        {"c", "softknob",
         dynamic_cast<PlainSliderComposer<SoftKnob>*>(builder.FindComponent("c")) != nullptr},
        {"d", "softbar", dynamic_cast<PlainSliderComposer<SoftBar>*>(builder.FindComponent("d")) != nullptr},
        {"e", "softbar", dynamic_cast<PlainSliderComposer<SoftBar>*>(builder.FindComponent("e")) != nullptr},
    };
    for (const auto& c : cases)
    {
        auto* slider = dynamic_cast<ISlider*>(builder.FindComponent(c.title));
        ASSERT_NE(slider, nullptr) << c.title;
        EXPECT_TRUE(c.plainComposer) << c.title;
        EXPECT_EQ(slider->GetViewName(), c.view) << c.title;
        // The word "slider" that c carries as its type does not become a feature set name.
        EXPECT_EQ(slider->GetFeatureSetName(), "") << c.title;
        // Built with its parameter's value loaded.
        EXPECT_FLOAT_EQ(slider->GetLastPaintedValue(), 0.5f) << c.title;
    }
    const std::set<std::string>& used = builder.GetShared().mUsedComponents;
    // The first plain word comes from a, and "softbar" from b, d and e, which a set keeps once.
    // "slider_softknob" comes from c, because the record uses the type word as written.
    for (const char* name : {"ISlider", "slider", "softbar", "slider_softknob"})
        EXPECT_EQ(used.count(name), 1u) << name;
}

TEST_F(SliderFactoryTest, TagsKeepTheirWordsAndFeatureOrder)
{
    // Fails to compile when a tag is added or removed, which is a reminder to look at the tests
    // that depend on the list.
    static_assert(AllSliderTags::kCount == 46);
    // The order of the features is part of the FeatureList type, so the same features in another
    // order are another class and would fail here.
    static_assert(
        std::is_same_v<GhostFader::Features, FeatureList<WithGhost, WithFader, WithDiscretization>>);
    static_assert(std::is_same_v<DoubleAndModulation::Features,
                                 FeatureList<WithModulationDisplay, WithSecondaryParam>>);
    static_assert(
        std::is_same_v<
            MagneticModulationHighlightDiscretized::Features,
            FeatureList<WithModulationDisplay, WithHighlightedRegion, WithDiscretization, WithMagnetism>>);
    // These are the words a type attribute must contain, letter for letter. Changing one would
    // make the elements that use it fail as an unknown slider.
    EXPECT_STREQ(MappedSensitivity::kTypeName, "mapped_sensitivity");
    EXPECT_STREQ(RandomFaderAndTooltip::kTypeName, "radomfaderandtooltip");
    EXPECT_STREQ(DoubleModulationFader::kTypeName, "doublemodfader");
    EXPECT_STREQ(NoFeature::kTypeName, "");
}

// What a tag's features cannot be built without: attributes, and titled
// parameters of the list as child elements.
struct SliderFactoryTestRequired
{
    std::string attributes;
    std::string children;
};

// Finds the needs of a tag by looking for pieces of its word, so that most tags need no entry of
// their own. For "doublemodfader" the pieces "fader", "double" and "mod" match, which gives a
// fader size and the children "secondary" and "mod-amount". A new tag whose word has none of these
// pieces gets nothing and has to build without.
SliderFactoryTestRequired SliderFactoryTestRequiredParts(std::string_view type)
{
    const auto has = [type](std::string_view word) { return type.find(word) != std::string_view::npos; };
    SliderFactoryTestRequired required;
    // Binds each extra entry to Resonance, which is not the main parameter Cutoff. The painted
    // value of 0.5 can then come from the main parameter alone, as Resonance stands at 0.25.
    const auto entry = [&required](const char* title)
    { required.children += std::string(R"(<multiple_params param="Resonance" title=")") + title + "\"/>"; };
    // Every fader of the family needs a size or an image.
    if (has("fader") || type == "autofold")
        required.attributes += R"(fader-size="10" )";
    if (has("double") || type == "mouseupnotifier")
        entry("secondary");
    if (type == "mousedownparam")
        entry("mouse-down-param");
    if (has("constrained"))
        entry("constrain-upper");
    if (has("mod"))
        entry("mod-amount");
    if (has("magnetic"))
        required.children += R"(<magnet-values norm-values="0.5"/>)";
    if (has("switch"))
        entry("Switch");
    // Needs two entries, and is compared whole because none of the pieces above occurs in the
    // word.
    if (type == "parametersum")
    {
        entry("sum-base");
        entry("sum-offset");
    }
    // The one case that needs the Region parameter, since that carries data.
    if (has("highlight"))
        required.children += R"(<multiple_params param="Region" title="highlighted-region"/>)";
    return required;
}

// The attributes a view cannot be built without; the images they name are
// written to folder.
std::string SliderFactoryTestViewAttributes(std::string_view view)
{
    // The file is written by the test that calls this, before its first build.
    if (view == "softimageknob")
        return "center-image=\"factorycentre.png\"";
    // The image views draw frames of a strip of numbered files.
    if (view == "imageslider" || view == "imagetextslider")
        return "image=\"strip_13.png\"";
    return {};
}

// Tries each type word on each of nine views. The OpenGL knob is left out, since CreateSlider
// refuses a type there. The frames of the image strip carry their number after the name, so
// strip_13.png stands for the files strip_131.png to strip_1313.png.
TEST_F(SliderFactoryTest, EveryTagBuildsOnEveryView)
{
    // A transparent picture will do, because the test reads no pixels of it.
    testing::WriteSnapshotPng(juce::Image(juce::Image::ARGB, 8, 8, true),
                              folder.Path() + "/factorycentre.png");
    const std::vector<std::string_view> tags = GetSliderTagNames();
    // An empty list would let the loops below pass without building anything. The first tag must
    // be the plain slider, whose word is empty.
    ASSERT_FALSE(tags.empty());
    EXPECT_EQ(tags.front(), "");
    const struct
    {
        const char* element;
        const char* view;
    } views[] = {{"slider", "slider"},
                 {"softbar", "softbar"},
                 {"softknob", "softknob"},
                 {"softimageknob", "softimageknob"},
                 {"slidingknob", "slidingknob"},
                 {"imageslider", "imageslider"},
                 {"textslider", "textslider"},
                 {"imagetextslider", "imagetextslider"},
                 {"curveslopeslider", "curveslopeslider"}};
    // The image views draw frames of a strip of numbered files.
    for (int frame = 1; frame <= 13; ++frame)
        folder.Write("strip_13" + std::to_string(frame) + ".png",
                     ImageSliderTesting::StripPng(4, 4,
                                                  [](juce::Image& image)
                                                  { image.clear(image.getBounds(), juce::Colours::red); }));
    // Counts on over both loops, so each title is used once and FindComponent cannot return a
    // slider of an earlier round.
    int built = 0;
    for (const auto& view : views)
    {
        for (const std::string_view tag : tags)
        {
            const std::string title = "s" + std::to_string(built++);
            const SliderFactoryTestRequired required = SliderFactoryTestRequiredParts(tag);
            const std::string element =
                "<" + std::string(view.element) + " title=\"" + title +
                "\" x=\"0\" y=\"0\" w=\"40\" h=\"40\" param=\"Cutoff\" type=\"" + std::string(tag) + "\" " +
                SliderFactoryTestViewAttributes(view.element) + " " + required.attributes + ">" +
                required.children + "</" + view.element + ">";
            // Stops at the first element that fails and prints it, so the view and tag at fault
            // can be read from the message.
            ASSERT_EQ(Build(element), "") << element;
            auto* slider = dynamic_cast<ISlider*>(builder.FindComponent(title));
            ASSERT_NE(slider, nullptr) << element;
            EXPECT_EQ(slider->GetViewName(), view.view) << element;
            // The word has to come back from the built slider, both here and through the attribute
            // map below. A class registered under the wrong tag would build without error and be
            // caught by this.
            EXPECT_EQ(slider->GetFeatureSetName(), tag) << element;
            const DeclarativeUI::AttributesMap& map = slider->GetAttributesMap();
            EXPECT_EQ(map.GetTag(), view.view) << element;
            EXPECT_EQ(static_cast<const std::string&>(map.GetEntry("type").getter(*slider)), tag) << element;
            // The value of Cutoff, so the slider is bound to the main parameter and not to one of
            // the extra entries.
            EXPECT_FLOAT_EQ(slider->GetLastPaintedValue(), 0.5f) << element;
            // Keeps the many sliders of this test from piling up in the root's record.
            root.ClearRecordedChildren();
        }
    }
}

TEST_F(SliderFactoryTest, TheParamParameterLeadsTheList)
{
    // Slider a has no param attribute and takes its children in their order. Slider b names a
    // parameter that is also the first child, and c names one that is not among them.
    ASSERT_EQ(Build(R"(<softknob title="a" x="0" y="0" w="40" h="40">
                         <multiple_params param="Resonance" title="res"/><multiple_params param="Drive" title="drive"/>
                       </softknob>
                       <softknob title="b" x="0" y="0" w="40" h="40" param="Resonance">
                         <multiple_params param="Resonance" title="res"/><multiple_params param="Drive" title="drive"/>
                       </softknob>
                       <softknob title="c" x="0" y="0" w="40" h="40" param="Cutoff">
                         <multiple_params param="Resonance" title="res"/><multiple_params param="Drive" title="drive"/>
                       </softknob>)"),
              "");
    // Resonance stands once in the list of b, although it is named twice. In c the param attribute
    // adds Cutoff in front of the two children. The shown value is that of the first id: 0.25 for
    // Resonance and 0.5 for Cutoff.
    const struct
    {
        const char* title;
        std::vector<int32_t> ids;
        float shown;
    } cases[] = {{"a", {5, 6}, 0.25f}, {"b", {5, 6}, 0.25f}, {"c", {4, 5, 6}, 0.5f}};
    for (const auto& c : cases)
    {
        auto* slider = dynamic_cast<ISlider*>(builder.FindComponent(c.title));
        ASSERT_NE(slider, nullptr) << c.title;
        std::vector<int32_t> ids;
        // Reads the ids by index over all entries, so a doubled, missing or misplaced parameter
        // changes the list.
        for (size_t i = 0; i < slider->GetEntries().size(); ++i)
            ids.push_back(slider->GetParamIdFromIdx(static_cast<int32_t>(i)));
        EXPECT_EQ(ids, c.ids) << c.title;
        EXPECT_FLOAT_EQ(slider->GetLastPaintedValue(), c.shown) << c.title;
    }
}

// A press on a built slider reaches the controller of the parameter it
// shows, once, since the slider's own press does not assign; a learn mode
// then keeps the value where it was.
TEST_F(SliderFactoryTest, APressTellsTheShownParametersControllerOnce)
{
    ASSERT_EQ(Build(R"(<softknob title="knob" x="0" y="0" w="40" h="40" param="Cutoff">
                         <multiple_params param="Resonance" title="res"/>
                       </softknob>)"),
              "");
    auto* slider = dynamic_cast<ISlider*>(builder.FindComponent("knob"));
    ASSERT_NE(slider, nullptr);
    // Returns the recorded calls that begin with "assign" and then empties the record, so that
    // each check counts just the presses made since the last one.
    const auto assignCalls = [&]
    {
        std::vector<std::string> found;
        for (const std::string& call : model.calls)
            if (call.rfind("assign", 0) == 0)
                found.push_back(call);
        model.calls.clear();
        return found;
    };
    // The first number of a call is the parameter id and the second is 1 when Ctrl was held. An
    // index of -1 means that the shown entry is left as the build set it, which lets the first row
    // test a slider nobody has switched yet.
    const struct
    {
        int index;
        juce::ModifierKeys mods;
        std::vector<std::string> calls;
    } cases[] = {
        // A fresh slider shows its first entry.
        {-1, kLeftButton, {"assign 4 0 0"}},
        {0, kCtrlLeftButton, {"assign 4 1 0"}},
        {1, kLeftButton, {"assign 5 0 0"}},
    };
    for (const auto& c : cases)
    {
        if (c.index != -1)
            slider->SwitchParamIdx(c.index);
        // Switching the entry may leave calls in the record, so it is emptied between the switch
        // and the press.
        model.calls.clear();
        slider->mouseDown(SliderTesting::SliderTestEvent(*slider, 20, 20, c.mods, 0));
        // Released at the point of the press, so the pair is a plain click without a drag.
        slider->mouseUp(SliderTesting::SliderTestEvent(*slider, 20, 20, c.mods, 10, {20, 20}));
        // The whole list is compared, so a second assignment from the release would fail as well.
        EXPECT_EQ(assignCalls(), c.calls) << c.index;
    }

    // An unbound entry's record stays silent.
    slider->SwitchParamIdx(0);
    // An id of -1 unbinds entry 0, which the line before has made the shown one again after the
    // last row switched to entry 1. The press that follows has no parameter to assign.
    slider->SetParamIdAtIdx(0, -1, false);
    slider->mouseDown(SliderTesting::SliderTestEvent(*slider, 20, 20, kLeftButton, 30));
    EXPECT_EQ(assignCalls(), std::vector<std::string>{});
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
