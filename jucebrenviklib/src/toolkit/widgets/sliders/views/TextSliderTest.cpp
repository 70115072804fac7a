/*
 * Builds text sliders from small XML views against an in-memory parameter model and checks what
 * they show, what they write back and what they draw. The fixture fills the model, and a build
 * writes a view, runs the builder over it and looks the slider up by its title. Tests then hand
 * made-up mouse and key events straight to the slider's handlers or its editor, pumping the
 * message queue after clicks and keys so that posted work is done before they look. Outcomes are
 * read from the slider's text and state, from the model's values and recorded gestures, or from
 * the pixels of an image.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/TextSlider.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <boost/any.hpp>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposer.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Parameters by name: Level 4 (0 to 1000 Hz), Steps 5 (1, 2, 4, 8), Down 6
// (8, 4, 2, 1), Mixed 7 (1, 10, 5), Switch 8 (Off, On), Freq 9 (20 to 20000).

MappingTools::PotardMapping TextSliderTestRange(float min, float max)
{
    // Only the ends of the range are set and the other fields keep their defaults. With 0 to 1000,
    // the normalised 0.44 reads as 440.
    MappingTools::PotardMapping mapping;
    mapping.min = min;
    mapping.max = max;
    return mapping;
}

// Takes the time of the press and the time of the event separately, so a release can claim to end
// a press of a chosen length without waiting. The one point serves as both the current and the
// pressed position, and the last argument says the mouse was not dragged, so the event counts as
// still.
juce::MouseEvent TextSliderTestEvent(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods,
                                     juce::int64 downMs, juce::int64 ms)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &c, &c, juce::Time(ms), at, juce::Time(downMs), 1, false);
}

// The character is passed twice, as key code and as text character. A JUCE text editor inserts the
// text character, so a key made from the code alone would type nothing.
juce::KeyPress TextSliderTestKey(char c, juce::ModifierKeys mods = {})
{
    return juce::KeyPress(c, mods, static_cast<juce::juce_wchar>(c));
}

class TextSliderTest : public ::testing::Test
{
protected:
    TextSliderTest()
    {
        root.setBounds(0, 0, 400, 300);
        // The third field is the normalised value, 0.44 for Level and 0 for the rest. In a list of
        // items the item at an index sits at index / (count - 1), so the third of the four Steps
        // is 2/3 and the third of the three Mixed items is 1. Tests may overwrite these values,
        // and a value written in one case is still there for the next case of the same test.
        model.params[4] = {"Level", {}, 0.44f, 0.0f, 0, {}};
        model.params[5] = {"Steps", {"1", "2", "4", "8"}, 0.0f, 0.0f, 0, {}};
        model.params[6] = {"Down", {"8", "4", "2", "1"}, 0.0f, 0.0f, 0, {}};
        model.params[7] = {"Mixed", {"1", "10", "5"}, 0.0f, 0.0f, 0, {}};
        model.params[8] = {"Switch", {"Off", "On"}, 0.0f, 0.0f, 0, {}};
        model.params[9] = {"Freq", {}, 0.0f, 0.0f, 0, {}};
        model.mappings[4] = TextSliderTestRange(0.0f, 1000.0f);
        model.mappings[9] = TextSliderTestRange(20.0f, 20000.0f);
    }

    // The text slider of element attributes; fails the test when the build
    // fails. Each build names its slider anew: the builder keeps the first
    // component of a name.
    TextSlider* Build(const std::string& attributes, const std::string& size = "w=\"120\" h=\"30\"")
    {
        // These checks do not end the test, because a function that returns a value cannot use the
        // ASSERT macros. A failed build therefore yields null, and callers must check the pointer
        // before they use it.
        const std::string error = BuildError(attributes, size);
        EXPECT_EQ(error, "");
        auto* slider = dynamic_cast<TextSlider*>(builder.FindComponent(title));
        EXPECT_NE(slider, nullptr);
        return slider;
    }
    std::string BuildError(const std::string& attributes, const std::string& size = "w=\"120\" h=\"30\"")
    {
        // Drops the slider of the previous build, so a pointer from an earlier Build must not be
        // used after the next one.
        root.ClearRecordedChildren();
        title = "t" + std::to_string(++builds);
        // The attributes go into the XML as they are, so they must already be valid attribute
        // text. The slider sits at the origin of the root, which makes its own coordinates and the
        // root's agree.
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><predefined-styles/><components><textslider title=\"" + title +
                "\" x=\"0\" y=\"0\" " + size + " " + attributes + "/></components></rootnode>");
        builder.BuildUI(main);
        return builder.GetLastError();
    }

    // A still press and release at (x, y), held for heldMs.
    void Click(TextSlider& slider, juce::Point<float> at, juce::int64 heldMs = 10)
    {
        // The clock is moved by hand: each press comes 1000 ms after the one before, whatever the
        // real time, and the release lies heldMs after its press. The pump at the end runs what
        // the press and release posted; without it the slider would be seen half way through its
        // work.
        time += 1000;
        slider.mouseDown(TextSliderTestEvent(slider, at, juce::ModifierKeys::leftButtonModifier, time, time));
        slider.mouseUp(TextSliderTestEvent(slider, at, {}, time, time + heldMs));
        testing::PumpDialogMessages();
    }
    // Keys reach the editor once it shows, as its keyboard focus would
    // have them; the posted notifications are handled after each.
    void Type(TextSlider& slider, const std::string& text)
    {
        // Where a key goes is decided anew for each character. When \"12\" is typed into a focused
        // slider, the 1 goes to the slider, which opens the editor with it, and the 2 then goes to
        // the editor.
        for (const char c : text)
        {
            if (slider.IsEditorShown())
                slider.GetEditor().keyPressed(TextSliderTestKey(c));
            else
                slider.keyPressed(TextSliderTestKey(c));
            testing::PumpDialogMessages();
        }
    }
    void PressReturn(TextSlider& slider)
    {
        const juce::KeyPress key(juce::KeyPress::returnKey);
        if (slider.IsEditorShown())
            slider.GetEditor().keyPressed(key);
        else
            slider.keyPressed(key);
        testing::PumpDialogMessages();
    }
    // The slot is kept as a type-erased std::function, and any_cast wants its exact signature. The
    // type held by the argument picks that signature, so text must come as a std::string: a bare
    // literal would make the inner cast throw. A slot that is not found ends this helper only, not
    // the calling test.
    void CallSlot(TextSlider& slider, const std::string& name, const boost::any& argument)
    {
        SignalInfo info;
        ASSERT_TRUE(slider.GetSlot(name, info)) << name;
        if (argument.type() == typeid(int))
            boost::any_cast<std::function<void(int)>>(info.object)(boost::any_cast<int>(argument));
        else
            boost::any_cast<std::function<void(const std::string&)>>(info.object)(
                boost::any_cast<std::string>(argument));
    }
    // At scale 1 a pixel of the image is a pixel of the component, so tests can use component
    // coordinates to probe it.
    static juce::Image Snapshot(TextSlider& slider)
    {
        return slider.createComponentSnapshot(slider.getLocalBounds(), true, 1.0f);
    }

    // Declared first, so JUCE is running before any component is made and is shut down only after
    // the last one has been destroyed.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    // Outlives the sliders, whose controllers it made.
    SliderTesting::GestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    // Holds on to the root and the model, so it has to be declared after both.
    SliderTesting::ModelViewBuilder builder{root, model};
    juce::int64 time = 1000000;
    int builds = 0;
    std::string title;
};

TEST_F(TextSliderTest, ShowsTheValueAsText)
{
    struct Case
    {
        const char* attributes;
        float value;
        const char* text;
    };
    // Without the mapping the text is the normalised value: 0.25 gives 0.250 with the default
    // three decimals, 1 - 0.25 = 0.750 when reversed, and 0.75 rounds to 0.8 with one decimal. The
    // unit attribute replaces the parameter's own unit. The parameter's own text, 44%, stands
    // without a unit, whereas the name of an item is followed by one. A key may be written as a
    // fraction, so 1/2 is 0.5 and leaves the value 0.25 to be shown as a number.
    const Case cases[] = {
        {R"(param="Level" display-mapping="0")", 0.25f, "0.250"},
        {R"(param="Level" display-mapping="0" reverse="1")", 0.25f, "0.750"},
        {R"(param="Level" display-mapping="0" precision-displayed="1")", 0.75f, "0.8"},
        {R"(param="Level" display-unit="1")", 0.44f, "440.000 Hz"},
        {R"(param="Level" display-unit="1" unit="cents" precision-displayed="0")", 0.44f, "440 cents"},
        {R"(param="Level" text-prefix="F " precision-displayed="0")", 0.44f, "F 440"},
        {R"(param="Level" display-param-text="1" display-unit="1")", 0.44f, "44%"},
        // Exactly at the key only; the unit never follows such a text.
        {R"(param="Level" display-unit="1" text-for-value="0.5;Half")", 0.5f, "Half"},
        {R"(param="Level" display-unit="1" text-for-value="1/2;Half" precision-displayed="0")", 0.25f,
         "250 Hz"},
        {R"(param="Switch" display-unit="1")", 0.9f, "On Hz"},
        {R"(param="Level" display-tooltip="1" show-standard-tooltip="at @")", 0.44f, "at 44%"},
    };
    for (const Case& c : cases)
    {
        // The id is taken from the attributes so that the value can be set before the build, since
        // the slider has to show it from the start with no change being reported.
        const uint32_t id = std::string(c.attributes).find("Switch") != std::string::npos ? 8u : 4u;
        model.params[id].value = c.value;
        TextSlider* slider = Build(c.attributes);
        ASSERT_NE(slider, nullptr) << c.attributes;
        EXPECT_EQ(slider->GetText(), c.text) << c.attributes;
    }
}

TEST_F(TextSliderTest, FollowsTheParameterAndTheDisplayMappingSlot)
{
    TextSlider* slider = Build(R"(param="Level" display-unit="1")");
    ASSERT_NE(slider, nullptr);
    // The change comes from the model's side, not from a gesture on the slider, so this checks
    // that the slider listens to its parameter.
    model.ChangeFromHost(4, 0.5f);
    EXPECT_EQ(slider->GetText(), "500.000 Hz");

    // The text changes at once, though the value did not.
    CallSlot(*slider, "DisplayMapping", 0);
    // The unit goes away with the mapping: the bare 0.5 is shown although display-unit is still
    // on.
    EXPECT_EQ(slider->GetText(), "0.500");
    CallSlot(*slider, "DisplayMapping", 1);
    EXPECT_EQ(slider->GetText(), "500.000 Hz");

    // Without the mapping the parameter's own text is not read, so the
    // slot's mapping shows the mapped value.
    slider = Build(R"(param="Level" display-mapping="0" display-param-text="1" precision-displayed="0")");
    ASSERT_NE(slider, nullptr);
    CallSlot(*slider, "DisplayMapping", 1);
    // Level still holds the 0.5 set above, and 0.5 of 0 to 1000 is 500. The parameter's own text
    // would have been a percentage.
    EXPECT_EQ(slider->GetText(), "500");
}

TEST_F(TextSliderTest, TypedNumbersPickItemsAndValues)
{
    struct Case
    {
        const char* param;
        uint32_t id;
        const char* typed;
        float value;
        bool stillOpen;
    };
    // In an ascending list the first item not below the number is taken: 3 in 1, 2, 4, 8 gives 4,
    // at index 2 of 3, so 2/3. In a descending list it is the first item not above it: 3 in 8, 4,
    // 2, 1 gives 2, also at 2/3. Numbers past either end take the end item. An unordered list
    // needs an exact match, so 6 changes nothing and leaves the editor open. Items that are not
    // numbers are picked by index, held within the list. A continuous value is held within its
    // range, and a lone minus ends at the minimum.
    const Case cases[] = {
        {"Steps", 5, "3", 2.0f / 3.0f, false}, {"Steps", 5, "100", 1.0f, false},
        {"Steps", 5, "-5", 0.0f, false},       {"Down", 6, "3", 2.0f / 3.0f, false},
        {"Down", 6, "0", 1.0f, false},         {"Mixed", 7, "5", 1.0f, false},
        {"Mixed", 7, "6", 0.25f, true},        {"Switch", 8, "1", 1.0f, false},
        {"Switch", 8, "9", 1.0f, false},       {"Switch", 8, "-1", 0.0f, false},
        {"Freq", 9, "50000", 1.0f, false},     {"Freq", 9, "20", 0.0f, false},
        {"Freq", 9, "-", 0.0f, false},
    };
    for (const Case& c : cases)
    {
        // No committed number in the table leads to 0.25, so a missing write cannot pass for a
        // right one, and the refused 6 can be seen to leave the value alone.
        model.params[c.id].value = 0.25f;
        TextSlider* slider = Build(std::string("param=\"") + c.param + "\"");
        ASSERT_NE(slider, nullptr) << c.param;
        Click(*slider, {5.0f, 5.0f});
        Type(*slider, c.typed);
        ASSERT_TRUE(slider->IsEditorShown()) << c.param << " " << c.typed;
        EXPECT_EQ(slider->GetEditor().getText(), c.typed);
        // Forgets what the click and the typing recorded, so the gestures counted below come from
        // Return alone.
        model.calls.clear();
        PressReturn(*slider);
        EXPECT_NEAR(model.params[c.id].value, c.value, 1e-5f) << c.param << " " << c.typed;
        EXPECT_EQ(slider->IsEditorShown(), c.stillOpen) << c.param << " " << c.typed;
        if (!c.stillOpen)
        {
            // One write, inside an edit gesture of its own.
            ASSERT_EQ(model.Gestures().size(), 3u) << c.param << " " << c.typed;
            EXPECT_EQ(model.Gestures().front(), "begin " + std::to_string(c.id));
            EXPECT_EQ(model.Gestures().back(), "end " + std::to_string(c.id));
        }
    }
}

TEST_F(TextSliderTest, TypedValueIsTheParametersOnAReversedSlider)
{
    struct Case
    {
        const char* attributes;
        uint32_t id;
        const char* typed;
        float value;
        const char* text;
    };
    // With the mapping on, reverse touches neither the typed number nor the text: 250 of 0 to 1000
    // is stored as 0.25, not 0.75, and is read back as 250. For Steps, 2 is the item at index 1 of
    // 3, so 1/3.
    const Case cases[] = {
        {R"(param="Level" reverse="1" display-unit="1")", 4, "250", 0.25f, "250.000 Hz"},
        {R"(param="Steps" reverse="1")", 5, "2", 1.0f / 3.0f, "2"},
    };
    for (const Case& c : cases)
    {
        TextSlider* slider = Build(c.attributes);
        ASSERT_NE(slider, nullptr);
        Click(*slider, {5.0f, 5.0f});
        Type(*slider, c.typed);
        PressReturn(*slider);
        EXPECT_NEAR(model.params[c.id].value, c.value, 1e-5f) << c.attributes;
        EXPECT_EQ(slider->GetText(), c.text) << c.attributes;
    }
}

TEST_F(TextSliderTest, KeysWhileFocused)
{
    TextSlider* slider = Build(R"(param="Level")");
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->keyPressed(TextSliderTestKey('5'))) << "not focused: nothing typed";
    EXPECT_FALSE(slider->IsEditorShown());

    // At most six characters, digits, point and minus only.
    Click(*slider, {5.0f, 5.0f});
    EXPECT_TRUE(slider->IsFocused());
    Type(*slider, "1");
    EXPECT_TRUE(slider->IsEditorShown());
    // The letters are refused, then 2 to 6 fill the editor up to six characters after the 1, and
    // the 7 is dropped.
    Type(*slider, "abc234567");
    EXPECT_EQ(slider->GetEditor().getText(), "123456");
    EXPECT_FALSE(slider->GetTextDisplay()) << "the editor stands in for the text";
    // The listener method is called directly, so only the slider's answer to Escape is tested, not
    // how the editor reports the key.
    slider->textEditorEscapeKeyPressed(slider->GetEditor());
    EXPECT_FALSE(slider->IsEditorShown());
    EXPECT_EQ(slider->GetEditor().getText(), "");
    EXPECT_TRUE(slider->GetTextDisplay());

    // Another key ends the focus and goes to the widget's own handling.
    Click(*slider, {5.0f, 5.0f});
    // False means that the key was not used up. The digit typed afterwards opens nothing, because
    // the slider has to be clicked again before it takes numbers.
    EXPECT_FALSE(slider->keyPressed(TextSliderTestKey('a')));
    EXPECT_FALSE(slider->IsFocused());
    Type(*slider, "5");
    EXPECT_FALSE(slider->IsEditorShown());

    // Return with a modifier is such a key too: the widget's Return clicks it.
    Click(*slider, {5.0f, 5.0f});
    // The click before may have recorded gestures of its own; once they are cleared, a begin for
    // parameter 4 can only come from the Return.
    model.calls.clear();
    slider->keyPressed(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0));
    testing::PumpDialogMessages();
    EXPECT_FALSE(slider->IsEditorShown());
    ASSERT_FALSE(model.Gestures().empty());
    EXPECT_EQ(model.Gestures().front(), "begin 4");

    // After all these ways of closing, a new click and a digit must open the editor again with
    // that digit alone and nothing left from before.
    Click(*slider, {5.0f, 5.0f});
    Type(*slider, "5");
    EXPECT_TRUE(slider->IsEditorShown());
    EXPECT_EQ(slider->GetEditor().getText(), "5");
}

TEST_F(TextSliderTest, HeldClickOpensTheEditor)
{
    TextSlider* slider = Build(R"(param="Level" show-text-editor-on-click="1")");
    ASSERT_NE(slider, nullptr);
    // The two clicks mark the limit: a press of 133 ms is still a plain click, and one of 134 ms
    // opens the editor, empty and without a key being typed.
    Click(*slider, {5.0f, 5.0f}, 133);
    EXPECT_FALSE(slider->IsEditorShown());
    Click(*slider, {5.0f, 5.0f}, 134);
    EXPECT_TRUE(slider->IsEditorShown());
    EXPECT_EQ(slider->GetEditor().getText(), "");
}

TEST_F(TextSliderTest, PressElsewhereClosesTheEditor)
{
    TextSlider* slider = Build(R"(param="Level")");
    ASSERT_NE(slider, nullptr);
    Click(*slider, {5.0f, 5.0f});
    Type(*slider, "12");
    ASSERT_TRUE(slider->IsEditorShown());
    // On itself or its editor: stays open.
    slider->OnGlobalMouseDown(TextSliderTestEvent(*slider, {5.0f, 5.0f}, {}, time, time));
    slider->OnGlobalMouseDown(TextSliderTestEvent(slider->GetEditor(), {1.0f, 1.0f}, {}, time, time));
    EXPECT_TRUE(slider->IsEditorShown());
    // The event belongs to the root, and its point lies outside the slider's 120 by 30 pixels, so
    // this press counts as one elsewhere. It ends the focus as well as the editing.
    slider->OnGlobalMouseDown(TextSliderTestEvent(root, {300.0f, 200.0f}, {}, time, time));
    EXPECT_FALSE(slider->IsEditorShown());
    EXPECT_FALSE(slider->IsFocused());
    EXPECT_NEAR(model.params[4].value, 0.44f, 1e-6f) << "closing is no commit";
}

TEST_F(TextSliderTest, SliderGoneBeforeThePostedRegistration)
{
    TextSlider* slider = Build(R"(param="Level")");
    ASSERT_NE(slider, nullptr);
    // Unlike Click, this does not pump, so what the press posted is still waiting when the slider
    // goes. The pointer must not be used after the children have been cleared.
    slider->mouseDown(
        TextSliderTestEvent(*slider, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, 5, 5));
    root.ClearRecordedChildren();
    // The posted call finds no slider (ASan would see a stale one).
    testing::PumpDialogMessages();
    SUCCEED();
}

TEST_F(TextSliderTest, NumericItems)
{
    struct Case
    {
        const char* param;
        bool numeric;
        int32_t order;
    };
    // Being numeric and being ordered are separate results: 1, 10, 5 are all numbers but run
    // neither up nor down. Off and On are not numbers, and Level has no items at all, so both
    // count as not numeric.
    const Case cases[] = {
        {"Steps", true, TextSlider::kItemsAscending},  {"Down", true, TextSlider::kItemsDescending},
        {"Mixed", true, TextSlider::kItemsUnordered},  {"Switch", false, TextSlider::kItemsUnordered},
        {"Level", false, TextSlider::kItemsUnordered},
    };
    for (const Case& c : cases)
    {
        TextSlider* slider = Build(std::string("param=\"") + c.param + "\"");
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->AreItemsNumeric(), c.numeric) << c.param;
        EXPECT_EQ(slider->GetItemOrder(), c.order) << c.param;
    }
}

TEST_F(TextSliderTest, CursorAndHoverTextColour)
{
    TextSlider* slider = Build(R"(param="Level" text-color="ff101010" text-color-hover="ff00ff00")");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetHoverDrawable().GetTextColour(), juce::Colour(0xff00ff00u));
    EXPECT_TRUE(slider->RepaintsOnMouseActivity());
    // The up-down cursor tells the user that the slider can be dragged, so it has to go while the
    // slider is disabled and come back with it.
    EXPECT_EQ(slider->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));
    slider->setEnabled(false);
    EXPECT_EQ(slider->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    slider->setEnabled(true);
    EXPECT_EQ(slider->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));
}

TEST_F(TextSliderTest, BadAttributesStopTheBuild)
{
    struct Case
    {
        const char* attributes;
        const char* error;
    };
    // Each entry is a part of the expected message, since the whole one may hold more, such as the
    // slider's title, which changes with each build. The number 3000000000 is well formed but does
    // not fit in 32 signed bits, whose largest value is 2147483647.
    const Case cases[] = {
        {R"(param="Level" text-for-value="0.5")", ". Should be 'value_in_float;text'."},
        {R"(param="Level" text-for-value="")", "text-for-value attribute malformed in t"},
        {R"(param="Level" display-arrows="1")", "Attribute (arrows-color) required not defined"},
        {R"(param="Level" display-mapping="yes")", "display-mapping"},
        {R"(param="Level" precision-displayed="3000000000")", "attribute precision-displayed too big"},
        {R"(param="Level" text-for-value="x;y")", "x"},
    };
    for (const Case& c : cases)
    {
        const std::string error = BuildError(c.attributes);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.attributes << ": " << error;
    }
}

TEST_F(TextSliderTest, SpansAndFeedbackPixels)
{
    const juce::Colour red(0xffff0000u);
    TextSlider* slider =
        Build(R"(param="Level" span-height="0.2" fuzzy-marker-span="1")", "w=\"101\" h=\"50\"");
    ASSERT_NE(slider, nullptr);
    // Runs one drawing method on a fresh transparent image, without the rest of the slider's
    // painting. A pixel with alpha 0 is therefore one that the method left alone.
    const auto draw = [&](const std::function<void(juce::Graphics&)>& hook)
    {
        juce::Image image(juce::Image::ARGB, 101, 50, true);
        juce::Graphics g(image);
        hook(g);
        return image;
    };
    // Thickness 10 from the centre 50.5 rightwards by half of 49.5; the
    // mirrored bar runs left at half the thickness.
    const juce::Image span = draw([&](juce::Graphics& g)
                                  { slider->DrawSpan(g, red, juce::Colour(0x00000000u), true, 0.0f, 0.5f); });
    // The picture covers the drawing as a whole, and the pixels below spell out its geometry. The
    // bar is 0.2 * 50 = 10 high and ends near 50.5 + 24.75 = 75, so x = 60 is filled and x = 80 is
    // not. Row 37 lies above it. The mirrored bar is only 5 high, so at x = 40 row 45 is filled
    // and row 41 is clear.
    EXPECT_TRUE(testing::MatchesApprovedPicture(span, "textslider_span"));
    EXPECT_EQ(span.getPixelAt(60, 45).getARGB(), red.getARGB());
    EXPECT_EQ(span.getPixelAt(60, 40).getARGB(), red.getARGB());
    EXPECT_EQ(span.getPixelAt(60, 37).getAlpha(), 0);
    EXPECT_EQ(span.getPixelAt(80, 45).getAlpha(), 0);
    EXPECT_EQ(span.getPixelAt(40, 45).getARGB(), red.getARGB());
    EXPECT_EQ(span.getPixelAt(40, 41).getAlpha(), 0) << "half as thick";

    const juce::Image reversed = draw(
        [&](juce::Graphics& g) {
            // The first two numbers are the minimum and the maximum, here the wrong way round. The
            // last two are the opacities at the two ends, both full, so an empty image can only be
            // due to the order.
            slider->DrawValueMarkerWithTrail(g, {0.6f, 0.4f, 0.5f, 1.0f, 1.0f}, red, red, 4);
        });
    EXPECT_TRUE(reversed.isValid());
    bool empty = true;
    for (int x = 0; x < 101; ++x)
        for (int y = 0; y < 50; ++y)
            empty = empty && reversed.getPixelAt(x, y).getAlpha() == 0;
    EXPECT_TRUE(empty) << "nothing when the minimum is above the maximum";
    // From 0.4 to 0.6 of the width, fading in.
    const juce::Image record = draw(
        [&](juce::Graphics& g) {
            slider->DrawValueMarkerWithTrail(g, {0.4f, 0.6f, 0.5f, 0.0f, 1.0f}, red, red, 4);
        });
    // On 101 pixels the trail runs from about 40 to 61. Its opacity grows from 0 to 1 along the
    // way, so x = 58 is almost 0.9 of the way and has an alpha of about 220, while x = 42 has
    // about 20. The columns 35 and 65 lie outside.
    EXPECT_EQ(record.getPixelAt(35, 45).getAlpha(), 0);
    EXPECT_GT(record.getPixelAt(58, 45).getAlpha(), 200);
    EXPECT_LT(record.getPixelAt(42, 45).getAlpha(), 60);
    EXPECT_EQ(record.getPixelAt(65, 45).getAlpha(), 0);

    // The second value in the lower half, with "value-marker".
    TextSlider* marked = Build(R"(param="Level" value-marker="1" display-unit="1")", "w=\"101\" h=\"50\"");
    ASSERT_NE(marked, nullptr);
    const juce::Image marker =
        draw([&](juce::Graphics& g) { marked->DrawValueMarker(g, red, red, 4, 0.0f); });
    EXPECT_TRUE(testing::MatchesApprovedPicture(marker, "textslider_marker"));
    int above = 0;
    int below = 0;
    // Rows 0 to 24 are the upper half. Any alpha above 0 counts, so even the faint edge of a glyph
    // reaching over the middle would be noticed. The lower limit of 20 shows that something was
    // drawn without depending on the exact shapes of the font.
    for (int x = 0; x < 101; ++x)
        for (int y = 0; y < 50; ++y)
            (y < 25 ? above : below) += marker.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ(above, 0);
    EXPECT_GT(below, 20);
}

TEST_F(TextSliderTest, Screenshot)
{
    TextSlider* slider =
        Build(R"(param="Level" display-unit="1" bg-color="ff202020" text-color="ffffffff" display-arrows="1"
                 arrows-color="ff00ff00" arrows-size="-1")",
              "w=\"160\" h=\"30\"");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetText(), "440.000 Hz");
    const juce::Image image = Snapshot(*slider);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "textslider_440"));
    // The arrows take the component's height: green in the last 30 pixels,
    // none left of them.
    int green = 0;
    // Strong green with little red is met by the arrows only: white text has full red as well, and
    // the dark background has little green. With arrows-size at -1 the arrows take the height of
    // 30 pixels, so they start at 160 - 30 = 130.
    for (int x = 0; x < 160; ++x)
        for (int y = 0; y < 30; ++y)
            if (image.getPixelAt(x, y).getGreen() > 200 && image.getPixelAt(x, y).getRed() < 80)
            {
                ++green;
                EXPECT_GE(x, 130) << y;
            }
    EXPECT_GT(green, 20);
    // Some white text.
    int white = 0;
    // Bright and nearly colourless means white here, as the pure green of the arrows is fully
    // saturated. The count stops at 130, where the arrows begin.
    for (int x = 0; x < 130; ++x)
        for (int y = 0; y < 30; ++y)
            if (image.getPixelAt(x, y).getBrightness() > 0.9f &&
                image.getPixelAt(x, y).getSaturation() < 0.1f)
                ++white;
    EXPECT_GT(white, 20);

    // Not hexadecimal: no colour, so no arrows.
    CallSlot(*slider, "SetArrowsColor", std::string("zz"));
    const juce::Image hidden = Snapshot(*slider);
    // The same colour test found more than 20 pixels before the slot was called, so a count of 0
    // now shows that the arrows are gone.
    int left = 0;
    for (int x = 130; x < 160; ++x)
        for (int y = 0; y < 30; ++y)
            if (hidden.getPixelAt(x, y).getGreen() > 200 && hidden.getPixelAt(x, y).getRed() < 80)
                ++left;
    EXPECT_EQ(left, 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
