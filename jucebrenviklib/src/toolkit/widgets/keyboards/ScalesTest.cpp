/*
 * Builds scale selectors from XML against a fake parameter model and checks which buttons light
 * up, what is written to the parameters and in which order. Build makes a new selector; SetMask
 * and ChoosePreset then change parameters as the host would, while Click and direct mouseDrag
 * calls act as the user. Results are read from the widget through Lit and from the model through
 * Mask, Weights and Gestures. Tests that count writes clear model.calls just before the action, so
 * that earlier changes are not counted.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/Scales.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using SliderTesting::GestureController;
using SliderTesting::GestureControllerGenerator;

// The ids must stay distinct: the twelve weights take 20 to 31.
constexpr uint32_t kScalesTestUser = 10;
constexpr uint32_t kScalesTestPreset = 11;
// Five values fit neither the 4096 of a mask nor the six of a weight, so this one parameter serves
// both size errors.
constexpr uint32_t kScalesTestFiveValues = 12;
constexpr uint32_t kScalesTestFirstWeight = 20;

// Controllers that read discrete indexes as the plug-in's do, and a model
// that can say a state is being loaded.
class ScalesTestModel : public GestureControllerGenerator
{
public:
    // Defined below the controller class, because make_unique needs that type complete.
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t paramId, void*,
                                                                    IViewControlled* binding) override;
    // Read through a reference at each IsBusy call, so a test can switch it after the widget is
    // built.
    bool busy = false;
};

// Derives the discrete index from the item count and the current value. It keeps a reference to
// its model, which therefore has to outlive it.
class ScalesTestController : public GestureController
{
public:
    ScalesTestController(ScalesTestModel& model, uint32_t id, IViewControlled* binding)
        : GestureController(model, id, binding), mModel(model)
    {
    }
    int32_t GetDiscreteIndex() const override
    {
        return WrapperLib::GetDiscreteIndexOf(GetItemCount(), GetValue());
    }
    bool IsBusy() const override { return mModel.busy; }

private:
    ScalesTestModel& mModel;
};

std::unique_ptr<IParameterController> ScalesTestModel::CreateParameterController(uint32_t paramId, void*,
                                                                                 IViewControlled* binding)
{
    calls.push_back("create " + std::to_string(paramId));
    return std::make_unique<ScalesTestController>(*this, paramId, binding);
}

class ScalesTest : public ::testing::Test
{
protected:
    ScalesTest()
    {
        root.setBounds(0, 0, 400, 200);
        std::vector<std::string> masks;
        // One item per mask, so that the item count equals the size Create demands.
        for (int i = 0; i < Scales::kScaleMaskValues; ++i)
            masks.push_back(std::to_string(i));
        model.params[kScalesTestUser] = {"UserData", masks, 0.0f, 0.0f, 0, {}};
        SetPresetItems({"Major", "Blues", "Custom"});
        model.params[kScalesTestFiveValues] = {"Five", {"1", "2", "3", "4", "5"}, 0.0f, 0.0f, 0, {}};
        for (uint32_t w = 0; w < 12; ++w)
            model.params[kScalesTestFirstWeight + w] = {
                "W" + std::to_string(w), {"1", "2", "3", "4", "5", "6"}, 0.0f, 0.0f, 0, {}};
    }

    // The value 1.0 stands for the last item. With Custom at the end, a new selector therefore
    // starts on the user's scale.
    void SetPresetItems(std::vector<std::string> items)
    {
        model.params[kScalesTestPreset] = {"Preset", std::move(items), 1.0f, 0.0f, 0, {}};
    }

    // Button i starts at x = 20 * i and the buttons touch, which the drag tests use to aim at a
    // neighbour. A count of 11 leaves out B.
    static std::string NoteButtons(int count)
    {
        std::string xml;
        for (int i = 0; i < count; ++i)
            xml += "<ibutton title='S_" + NoteNames()[static_cast<size_t>(i)] + "' x='" +
                   std::to_string(20 * i) +
                   "' y='0' w='20' h='20' bg-color='0xFF303030' active-bg-color='0xFF40C0FF'/>";
        return xml;
    }

    // Bar i is bound to parameter Wi, in note order, and lies below the row of buttons.
    static std::string WeightSliders(int count)
    {
        std::string xml;
        for (int i = 0; i < count; ++i)
            xml += "<softbar title='Bar" + std::to_string(i) + "' param='W" + std::to_string(i) + "' x='" +
                   std::to_string(20 * i) +
                   "' y='30' w='18' h='30' bg-color='0xFF202020' fg-color='0xFFFF8800'/>";
        return xml;
    }

    // A selector S with its note buttons and weight bars, unless children
    // replaces them.
    std::string Build(bool preset, int sliders, const std::string& attributes = "",
                      const std::string& children = "", const std::string& userParam = "UserData")
    {
        // The title S is the prefix the selector looks for in its buttons' names, such as S_D#.
        std::string xml = "<scales title='S' x='10' y='10' w='240' h='60' " + attributes + ">";
        // An empty userParam leaves the role out, which gives the missing parameter case.
        if (!userParam.empty())
            xml += "<multiple_params param='" + userParam + "' title='user-scale-data'/>";
        if (preset)
            xml += "<multiple_params param='Preset' title='scale-preset'/>";
        xml += children.empty() ? NoteButtons(12) + WeightSliders(sliders) : children;
        xml += "</scales>";
        const std::string main = folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" +
                                                              xml + "</components></rootnode>");
        // Each build starts from an empty root with a builder of its own.
        root.ClearRecordedChildren();
        // An empty string from the builder's GetLastError is what the tests take as success.
        builder = std::make_unique<SliderTesting::ModelViewBuilder>(root, model);
        builder->BuildUI(main);
        return builder->GetLastError();
    }

    // Looked up at each call, because Build replaces the selector; a reference taken before a
    // rebuild must not be used after it.
    Scales& Widget()
    {
        auto* scales = dynamic_cast<Scales*>(builder->FindComponent("S"));
        EXPECT_NE(scales, nullptr);
        return *scales;
    }

    // The notes whose buttons are on, as "C D# G".
    std::string Lit()
    {
        std::string notes;
        for (size_t i = 0; i < 12; ++i)
            if (ButtonBase* button = Widget().GetNoteButton(i); button != nullptr && button->GetToggleState())
                notes += (notes.empty() ? "" : " ") + NoteNames()[i];
        return notes;
    }

    // Reads the parameter and not the widget's own copy, so it shows what was really written.
    int32_t Mask() { return WrapperLib::GetDiscreteIndexOf(4096, model.params[kScalesTestUser].value); }
    // The 4096 masks spread over 0 to 1 in 4095 steps, so 0x091, which is 145, becomes 145 / 4095.
    void SetMask(int32_t mask) { model.ChangeFromHost(kScalesTestUser, static_cast<float>(mask) / 4095.0f); }
    void ChoosePreset(int32_t item)
    {
        // Three items lie at 0, 0.5 and 1, so the divisor is the count minus one and at least two
        // items are needed.
        const auto count = static_cast<float>(model.params[kScalesTestPreset].items.size());
        model.ChangeFromHost(kScalesTestPreset, static_cast<float>(item) / (count - 1.0f));
    }

    // Read from the parameters, so the values stay available for a slider that has been deleted.
    std::vector<float> Weights()
    {
        std::vector<float> values;
        for (uint32_t w = 0; w < 12; ++w)
            values.push_back(model.params[kScalesTestFirstWeight + w].value);
        return values;
    }

    // Sends the press and the release straight to the target at one point, without a hit test
    // through the parents.
    void Click(juce::Component& target)
    {
        const auto e = SliderTesting::SliderTestEvent(target, 5, 5, juce::ModifierKeys::leftButtonModifier, 1,
                                                      {5.0f, 5.0f});
        target.mouseDown(e);
        target.mouseUp(SliderTesting::SliderTestEvent(target, 5, 5, {}, 2, {5.0f, 5.0f}));
    }

    // Declared first so that JUCE is running before a component is made and until the last one is
    // gone.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    // Outlives the widgets, whose controllers it made.
    ScalesTestModel model;
    DeclarativeUI::SmartComponent root{"root"};
    std::unique_ptr<SliderTesting::ModelViewBuilder> builder;
};

// ASSERT_EQ returns from the function it stands in, which must be void. The size check stops here
// before a shorter list is indexed.
void ExpectScalesWeights(const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "weight " << i;
}

TEST_F(ScalesTest, BuildErrorsNameTheFault)
{
    struct Case
    {
        int sliders;
        std::string attributes;
        std::string children;
        std::string userParam;
        std::string message;
    };
    // The cases follow the order of the checks: mask size, scale name, absent button, child with
    // the right name but the wrong type, number of bars, values per bar. Each passes the checks
    // before its own.
    const Case cases[] = {
        {0, "", "", "Five", "[Scales] : ScaleData parameter has not a valid size."},
        {0, "scales-to-use='Major,major'", "", "UserData", "[Scales] : Scale major does not exist"},
        {0, "", NoteButtons(11), "UserData", "[Scales] : component S_B is not a button."},
        {0, "", NoteButtons(11) + "<smartcomponent title='S_B' x='0' y='0' w='5' h='5'/>", "UserData",
         "[Scales] : component S_B is not a button."},
        {11, "", "", "UserData", "[Scales] : if using weights, 12 weight sliders must be defined"},
        {0, "",
         NoteButtons(12) + WeightSliders(11) +
             "<softbar title='Bar11' param='Five' x='0' y='0' w='5' h='5'/>",
         "UserData", "[Scales] : weights sliders must use a discrete parameter with 6 values"},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build(true, c.sliders, c.attributes, c.children, c.userParam);
        // Searches for the message inside the error, so text around it does not matter.
        EXPECT_NE(error.find(c.message), std::string::npos) << error << "\nexpected: " << c.message;
    }
    // The user's scale is the one parameter a selector needs.
    const std::string error = Build(true, 0, "", "", "");
    EXPECT_NE(error.find("S: Missing required parameter ."), std::string::npos) << error;
    // No weight sliders at all is a selector without weights.
    EXPECT_EQ(Build(true, 0), "");
    EXPECT_TRUE(Widget().GetWeightSliders().empty());
}

TEST_F(ScalesTest, OfferedScalesComeFromTheAttributeElseFromTheItemsWithoutCustom)
{
    ASSERT_EQ(Build(true, 0), "");
    EXPECT_EQ(Widget().GetScalesToUse(), (std::vector<std::string>{"Major", "Blues"}));
    ChoosePreset(1);
    EXPECT_EQ(Lit(), "C D# F F# G A#");
    // The user's scale is what its parameter holds: the root alone.
    ChoosePreset(2);
    EXPECT_EQ(Lit(), "C");

    // The items are still Major, Blues and Custom. Scales pair with items by position and not by
    // name, so item 0 now shows Fifth.
    ASSERT_EQ(Build(true, 0, "scales-to-use='Fifth,Diminished'"), "");
    EXPECT_EQ(Widget().GetScalesToUse(), (std::vector<std::string>{"Fifth", "Diminished"}));
    ChoosePreset(0);
    EXPECT_EQ(Lit(), "C G");
}

TEST_F(ScalesTest, WithoutPresetsClicksWriteTheMaskAndTheRootStaysOn)
{
    ASSERT_EQ(Build(false, 0), "");
    SetMask(0x091); // C E G
    EXPECT_EQ(Lit(), "C E G");

    // D is bit 2, worth 4, so 0x091 becomes 0x095.
    Click(*Widget().GetNoteButton(2));
    EXPECT_EQ(Mask(), 0x095);
    EXPECT_EQ(Lit(), "C D E G");

    // C goes off on the button and in the written mask; the echo lights it.
    model.calls.clear();
    Click(*Widget().GetNoteButton(0));
    ASSERT_EQ(model.Gestures().size(), 1u);
    // The prefix identifies the parameter and leaves the written value out of the comparison.
    EXPECT_EQ(model.Gestures()[0].rfind("set 10=", 0), 0u);
    // The mask really loses bit 0, from 0x095 to 0x094; the root is forced on again in the widget
    // alone.
    EXPECT_EQ(Mask(), 0x094);
    EXPECT_EQ(Lit(), "C D E G");
    EXPECT_EQ(Widget().GetUserMask()[0], 1);
}

TEST_F(ScalesTest, DraggingFromANoteButtonPaintsItsStateOverTheButtonsPassed)
{
    ASSERT_EQ(Build(false, 0), "");
    SetMask(0x005); // C D
    // The x positions of the drags are relative to the button they begin on, 20 pixels wide: 30
    // lies on the next one and 50 on the one after.
    ButtonBase& d = *Widget().GetNoteButton(2);
    model.calls.clear();
    // From D over D#, E and back over D#: two buttons change, two writes.
    for (const int x : {10, 30, 50, 30})
        d.mouseDrag(SliderTesting::SliderTestEvent(
            d, static_cast<float>(x), 10.0f, juce::ModifierKeys::leftButtonModifier, 3, {10.0f, 10.0f}));
    // The first position is still on D, and on the way back D# is already on, so neither of them
    // writes. Bits 3 and 4 take 0x005 to 0x01D.
    EXPECT_EQ(model.Gestures().size(), 2u);
    EXPECT_EQ(Lit(), "C D D# E");
    EXPECT_EQ(Mask(), 0x01D);

    // An off button paints off; with presets the drag does nothing.
    ButtonBase& f = *Widget().GetNoteButton(5);
    // From F, -30 lands two buttons to the left, on D#, which loses its bit: 0x01D becomes 0x015.
    f.mouseDrag(
        SliderTesting::SliderTestEvent(f, -30.0f, 10.0f, juce::ModifierKeys::leftButtonModifier, 4, {}));
    EXPECT_EQ(Lit(), "C D E");
    EXPECT_EQ(Mask(), 0x015);
    ASSERT_EQ(Build(true, 0), "");
    // Even with the Custom item on show, a selector that has a preset parameter does not paint.
    ChoosePreset(2);
    SetMask(0x005);
    model.calls.clear();
    ButtonBase& d2 = *Widget().GetNoteButton(2);
    d2.mouseDrag(
        SliderTesting::SliderTestEvent(d2, 30.0f, 10.0f, juce::ModifierKeys::leftButtonModifier, 5, {}));
    EXPECT_TRUE(model.Gestures().empty());
}

TEST_F(ScalesTest, MajorShowsItsNotesAndWeightsAndCustomBringsTheUserScaleBack)
{
    ASSERT_EQ(Build(true, 12), "");
    SetMask(0x089); // C D# G
    EXPECT_EQ(Lit(), "C D# G");

    ChoosePreset(0);
    EXPECT_EQ(Lit(), "C D E F G A B");
    // Each value is the table's weight minus one, times 0.2. Notes outside the scale have weight 1
    // and so sit at 0.
    ExpectScalesWeights(Weights(), {1.0f, 0.0f, 0.4f, 0.0f, 0.6f, 0.2f, 0.0f, 0.6f, 0.0f, 0.2f, 0.0f, 0.4f});
    {
        // Taken while Major shows, before the steps below change the buttons and bars.
        const juce::Image snapshot = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(snapshot, "major"));
    }
    // The user's copy follows its parameter while the preset shows.
    SetMask(0x0A9); // C D# F G
    EXPECT_EQ(Lit(), "C D E F G A B");

    ChoosePreset(2);
    EXPECT_EQ(Lit(), "C D# F G");
    // The user has not edited anything, so the kept weights are still the zeros of the
    // constructor.
    ExpectScalesWeights(Weights(), std::vector<float>(12, 0.0f));

    // While a state loads, the weights come with it.
    ChoosePreset(0);
    model.busy = true;
    ChoosePreset(2);
    EXPECT_EQ(Lit(), "C D# F G");
    // C keeps the 1.0 that Major gave it, because the kept weights are not applied while the model
    // is busy.
    EXPECT_NEAR(Weights()[0], 1.0f, 1e-6);
}

TEST_F(ScalesTest, AClickOnAPresetMakesItTheUserScaleWithoutAnEcho)
{
    // A reversed slider reads its weights the way it writes them.
    ASSERT_EQ(Build(true, 12, "",
                    NoteButtons(12) + WeightSliders(11) +
                        "<softbar title='Bar11' param='W11' reverse='1' x='220' y='30' w='18' h='30'/>"),
              "");
    ChoosePreset(0);
    // The parameter of the reversed bar holds 1 - 0.4, while the slider itself still reads 0.4.
    EXPECT_NEAR(Weights()[11], 0.6f, 1e-6);

    model.calls.clear();
    Click(*Widget().GetNoteButton(3));
    const std::vector<std::string> calls = model.Gestures();
    // The preset is written before the mask, so that the echo of the mask finds the user's scale
    // selected.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "set 11=1");
    EXPECT_EQ(calls[1].rfind("set 10=", 0), 0u);
    // The write that asks for an echo ends in n; the preset's write above has no such ending.
    EXPECT_EQ(calls[1].back(), 'n');
    // Major is 0xAB5 and D# is bit 3, worth 8.
    EXPECT_EQ(Mask(), 0xABD);
    EXPECT_EQ(Lit(), "C D D# E F G A B");
    // These are weight indexes. The last is 2 although its parameter holds 0.6, because the index
    // comes from the slider's own value: 0.4 * 6 = 2.4.
    const std::array<uint8_t, 12> major{5, 0, 2, 0, 3, 1, 0, 3, 0, 1, 0, 2};
    EXPECT_EQ(Widget().GetUserWeights(), major);

    // A click on a weight slider captures too.
    ChoosePreset(1);
    Click(*Widget().GetWeightSliders()[4]);
    EXPECT_EQ(Widget().GetShownPreset(), nullptr);
    // The click was on a bar, so the captured notes are exactly those of Blues.
    EXPECT_EQ(Mask(), static_cast<int32_t>(ScaleTable().at("Blues").mask));
}

TEST_F(ScalesTest, ACustomItemAmongTheScalesShowsTheUserScale)
{
    SetPresetItems({"Major", "Custom", "Dorian"});
    ASSERT_EQ(Build(true, 0), "");
    EXPECT_EQ(Widget().GetScalesToUse(), (std::vector<std::string>{"Major", "Dorian"}));
    SetMask(0x001);
    ChoosePreset(2);
    // Item 2 has to show Dorian, the second offered scale, even though Custom stands between the
    // two.
    EXPECT_EQ(Lit(), "C D D# F G A A#");
    ChoosePreset(1);
    EXPECT_EQ(Lit(), "C");

    ChoosePreset(0);
    model.calls.clear();
    Click(*Widget().GetNoteButton(1));
    ASSERT_FALSE(model.Gestures().empty());
    // Custom is item 1 of three here, so the written value is 1 / 2 and not that of the last item.
    EXPECT_EQ(model.Gestures()[0], "set 11=0.5");
    EXPECT_EQ(Widget().GetShownPreset(), nullptr);
}

TEST_F(ScalesTest, DeletedWeightSlidersAndButtonsAreForgotten)
{
    ASSERT_EQ(Build(true, 12), "");
    ISlider* gone = Widget().GetWeightSliders()[3];
    Widget().DeleteChild(gone);
    EXPECT_EQ(Widget().GetWeightSliders()[3], nullptr);
    ChoosePreset(0);
    // D follows its weight as before: the empty slot at 3 has not shifted the sliders around it.
    EXPECT_NEAR(Weights()[2], 0.4f, 1e-6);
    EXPECT_NEAR(Weights()[3], 0.0f, 1e-6);

    Widget().DeleteChild(Widget().GetNoteButton(5));
    // Deleting F alone drops the whole set of buttons.
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(Widget().GetNoteButton(i), nullptr);
    // No expectation follows: these two changes run ShowPreset and ShowUserScale with null buttons
    // and one null slider, and the test passes when they get through.
    ChoosePreset(1);
    SetMask(0x0FF);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
