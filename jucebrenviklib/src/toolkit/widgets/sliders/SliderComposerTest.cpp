#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerConstruction.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftBar.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

std::vector<std::string> gSliderComposerTestCalls;
bool gSliderComposerTestReaderThrows = false;

// A feature whose every hook records its call and gives a set answer.
template <int N> class SliderComposerTestFeature : public SliderFeature
{
public:
    juce::Point<int> GetTooltipPosition() const override { return popup; }
    bool HitTest(int, int) const { return hit; }
    void Draw(juce::Graphics&) { Record("draw"); }
    void SetAttributes(const XmlNode*, const std::string& name, DeclarativeUI::SShared&,
                       const ParametersAttributes&)
    {
        Record("attributes of " + name);
        if (N == 2 && gSliderComposerTestReaderThrows)
            throw CException("(" + name + ") bad feature attribute", "SliderComposerTest", __LINE__);
    }
    void ParamChanged(int32_t paramId) { Record("param " + std::to_string(paramId)); }
    void GetTooltipLines(std::vector<TooltipLine>& lines)
    {
        TooltipLine line;
        line.paramId = lineParamId;
        line.text = "feature " + std::to_string(N);
        lines.push_back(line);
    }
    bool OnMouseEvent(int32_t kind, const juce::MouseEvent&, int32_t& paramId)
    {
        Record("pointer " + std::to_string(kind));
        if (redirect >= 0)
            paramId = redirect;
        return takes;
    }
    bool OnMouseWheel(const juce::MouseEvent&, const juce::MouseWheelDetails&, int32_t&)
    {
        Record("wheel");
        return takes;
    }
    float GetDragSensitivity(const juce::MouseEvent&, int32_t) const { return sensitivity; }
    std::optional<std::pair<float, bool>> AdjustValue(int32_t, float, float) const { return drag; }
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map)
    {
        map.DefConstant("feature-" + std::to_string(N), N);
    }

    juce::Point<int> popup = kNoTooltipPosition;
    bool hit = true;
    int32_t lineParamId = 7;
    int32_t redirect = -1;
    bool takes = false;
    float sensitivity = ISlider::kNoSensitivityOverride;
    std::optional<std::pair<float, bool>> drag;

private:
    void Record(const std::string& call)
    {
        gSliderComposerTestCalls.push_back(std::to_string(N) + ": " + call);
    }
};

struct SliderComposerTestTag
{
    static constexpr const char* kTypeName = "testset";
};

using SliderComposerTestFirst = SliderComposerTestFeature<1>;
using SliderComposerTestSecond = SliderComposerTestFeature<2>;

class SliderComposerTestSlider
    : public SliderComposer<ISlider, SliderComposerTestTag, SliderComposerTestFirst, SliderComposerTestSecond>
{
public:
    using ISlider::mPointerParamId;
    using SliderComposer::SliderComposer;
    using SmartComponent::mPopupPosition;

    SliderComposerTestFirst& First() { return *this; }
    SliderComposerTestSecond& Second() { return *this; }
};

class SliderComposerTest : public ::testing::Test
{
protected:
    SliderComposerTest()
    {
        gSliderComposerTestCalls.clear();
        mSlider.setSize(100, 20);
    }

    juce::MouseEvent Event() { return SliderTesting::SliderTestEvent(mSlider, 10, 10, {}, 1); }

    juce::ScopedJuceInitialiser_GUI mJuce;
    SliderTesting::GestureControllerGenerator mGenerator;
    SliderComposerTestSlider mSlider{"composed", {}, &mGenerator, {0}};
};

TEST_F(SliderComposerTest, PlainComposersAnswerTheirWordsAndMaps)
{
    std::vector<std::unique_ptr<ISlider>> sliders;
    sliders.push_back(std::make_unique<PlainSliderComposer<ISlider>>("a", ISliderAttribute{}, &mGenerator,
                                                                     std::vector<uint32_t>{0}));
    sliders.push_back(std::make_unique<PlainSliderComposer<SoftBar>>("b", ISliderAttribute{}, &mGenerator,
                                                                     std::vector<uint32_t>{0}));
    sliders.push_back(std::make_unique<PlainSliderComposer<SoftKnob>>("c", ISliderAttribute{}, &mGenerator,
                                                                      std::vector<uint32_t>{0}));
    const struct
    {
        const char* view;
        const char* viewEntry;
    } expected[] = {{"slider", "horizontal"}, {"softbar", "bipolar"}, {"softknob", "horizontal"}};
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        ISlider& slider = *sliders[i];
        const char* view = expected[i].view;
        EXPECT_EQ(slider.GetViewName(), view);
        EXPECT_EQ(slider.GetFeatureSetName(), "");
        const DeclarativeUI::AttributesMap& map = slider.GetAttributesMap();
        EXPECT_EQ(map.GetTag(), view);
        EXPECT_NE(map.FindEntry(expected[i].viewEntry), nullptr) << view;
        const DeclarativeUI::AttributesMap::Entry& type = map.GetEntry("type");
        EXPECT_EQ(static_cast<const std::string&>(type.getter(slider)), "") << view;
        EXPECT_NE(type.flags & DeclarativeUI::AttributesMap::ReadOnly, 0u) << view;
        EXPECT_EQ(slider.GetPopupPosition(), SliderFeature::kNoTooltipPosition) << view;
        // A plain composer drags as its view does.
        EXPECT_EQ(slider.GetSensitivityOverride(Event(), 0), ISlider::kNoSensitivityOverride) << view;
        EXPECT_EQ(slider.ApplyDragDelta(0, 0.3f, 0.2f), std::make_pair(0.3f + 0.2f, false)) << view;
        auto& feature = dynamic_cast<SliderFeature&>(slider);
        EXPECT_EQ(&feature.GetComponent(), &slider);
        EXPECT_EQ(&feature.GetSlider(), &slider);
    }
    // One map per class, shared by its objects.
    PlainSliderComposer<SoftBar> other("d", {}, &mGenerator, {0});
    EXPECT_EQ(&other.GetAttributesMap(), &sliders[1]->GetAttributesMap());
    EXPECT_EQ(mSlider.GetAttributesMap().GetTag(), "slider");
    EXPECT_EQ(static_cast<const std::string&>(mSlider.GetAttributesMap().GetEntry("type").getter(mSlider)),
              "testset");
    EXPECT_NE(mSlider.GetAttributesMap().FindEntry("feature-2"), nullptr);
    EXPECT_EQ(mSlider.GetFeatureSetName(), "testset");
}

TEST_F(SliderComposerTest, HiddenModeOneLeavesOutTheViewButNotTheFeatures)
{
    PlainSliderComposer<SoftBar> bar("bar", {}, &mGenerator, {0});
    bar.setSize(100, 20);
    bar.GetBackground().SetColour(juce::Colour(0xff404040u));
    const auto paint = [&bar]
    {
        juce::Image image(juce::Image::ARGB, 100, 20, true);
        juce::Graphics g(image);
        bar.DrawBackground(g);
        return image.getPixelAt(50, 10);
    };
    EXPECT_EQ(paint(), juce::Colour(0xff404040u));
    bar.SetHiddenMode(1);
    EXPECT_EQ(paint().getAlpha(), 0);
    bar.SetHiddenMode(2);
    EXPECT_EQ(paint(), juce::Colour(0xff404040u));

    mSlider.SetHiddenMode(1);
    juce::Image image(juce::Image::ARGB, 100, 20, true);
    juce::Graphics g(image);
    mSlider.DrawBackground(g);
    EXPECT_EQ(gSliderComposerTestCalls, (std::vector<std::string>{"1: draw", "2: draw"}));
}

TEST_F(SliderComposerTest, AcceptingAllPointsOverridesViewAndFeatures)
{
    PlainSliderComposer<SoftKnob> knob("knob", {}, &mGenerator, {0});
    knob.setSize(100, 100);
    SoftKnobStyle style;
    style.hitTestRadius = 0.5f;
    knob.SetStyle(style);
    EXPECT_FALSE(knob.hitTest(2, 2));
    EXPECT_TRUE(knob.hitTest(50, 50));
    knob.GetAttributesMap().GetEntry("alpha-hit-test").setter(knob, false);
    EXPECT_TRUE(knob.hitTest(2, 2));

    EXPECT_TRUE(mSlider.hitTest(5, 5));
    mSlider.Second().hit = false;
    EXPECT_FALSE(mSlider.hitTest(5, 5));
    mSlider.GetAttributesMap().GetEntry("alpha-hit-test").setter(mSlider, false);
    EXPECT_TRUE(mSlider.hitTest(5, 5));
}

TEST_F(SliderComposerTest, LastFeatureWithAPopupPositionWins)
{
    mSlider.mPopupPosition = {40, 50};
    EXPECT_EQ(mSlider.GetPopupPosition(), juce::Point<int>(40, 50));
    mSlider.First().popup = {3, 4};
    EXPECT_EQ(mSlider.GetPopupPosition(), juce::Point<int>(3, 4));
    mSlider.Second().popup = {5, 6};
    EXPECT_EQ(mSlider.GetPopupPosition(), juce::Point<int>(5, 6));
}

TEST_F(SliderComposerTest, HooksRunInTemplateOrderAndStopAtTheFirstAnswer)
{
    DeclarativeUI::SShared shared;
    mSlider.SetFeatureAttributes(nullptr, "composed", shared, {});
    mSlider.ParamChanged(0);
    EXPECT_EQ(gSliderComposerTestCalls,
              (std::vector<std::string>{"1: attributes of composed", "2: attributes of composed",
                                        "1: param 0", "2: param 0"}));

    // The first feature that takes a pointer event ends it.
    gSliderComposerTestCalls.clear();
    mSlider.First().takes = true;
    int32_t id = 0;
    EXPECT_TRUE(mSlider.OnPointerEvent(ISlider::kPointerPress, Event(), id));
    EXPECT_EQ(gSliderComposerTestCalls, (std::vector<std::string>{"1: pointer 0"}));
    EXPECT_TRUE(mSlider.OnPointerWheel(Event(), {}, id));

    // A feature redirects without taking: the next is asked and the view
    // goes on with the new parameter.
    gSliderComposerTestCalls.clear();
    mSlider.First().takes = false;
    mSlider.First().redirect = 9;
    EXPECT_FALSE(mSlider.OnPointerEvent(ISlider::kPointerDrag, Event(), id));
    EXPECT_EQ(id, 9);
    EXPECT_EQ(gSliderComposerTestCalls, (std::vector<std::string>{"1: pointer 2", "2: pointer 2"}));
    EXPECT_EQ(mSlider.AskFeaturesForPointer(Event(), 0), 9);
    EXPECT_FALSE(mSlider.OnPointerWheel(Event(), {}, id));

    struct SensitivityCase
    {
        float first;
        float second;
        float result;
    };
    const float none = ISlider::kNoSensitivityOverride;
    for (const SensitivityCase c : {SensitivityCase{none, none, none}, SensitivityCase{none, 0.5f, 0.5f},
                                    SensitivityCase{-none, 0.5f, -none}, SensitivityCase{0.25f, 0.5f, 0.25f}})
    {
        mSlider.First().sensitivity = c.first;
        mSlider.Second().sensitivity = c.second;
        EXPECT_EQ(mSlider.GetSensitivityOverride(Event(), 0), c.result) << c.first << " " << c.second;
    }

    EXPECT_EQ(mSlider.ApplyDragDelta(0, 0.5f, 0.75f), std::make_pair(1.25f, false));
    mSlider.Second().drag = std::make_pair(0.1f, true);
    EXPECT_EQ(mSlider.ApplyDragDelta(0, 0.5f, 0.75f), std::make_pair(0.1f, true));
    mSlider.First().drag = std::make_pair(0.2f, false);
    EXPECT_EQ(mSlider.ApplyDragDelta(0, 0.5f, 0.75f), std::make_pair(0.2f, false));
}

TEST_F(SliderComposerTest, TooltipLineOfThePointerParameterIsHighlighted)
{
    mSlider.Second().lineParamId = 8;
    const auto flags = [this](int32_t pointer)
    {
        mSlider.mPointerParamId = pointer;
        std::vector<TooltipLine> lines;
        mSlider.GetTooltipLines(lines);
        std::string marks;
        for (const TooltipLine& line : lines)
            if (line.paramId == 7 || line.paramId == 8)
                marks += line.flag ? "1" : "0";
        return marks;
    };
    EXPECT_EQ(flags(-1), "00");
    EXPECT_EQ(flags(8), "01");
    EXPECT_EQ(flags(5), "00");
    // Two lines of one parameter: only the first is marked.
    mSlider.Second().lineParamId = 7;
    EXPECT_EQ(flags(7), "10");
}

TEST_F(SliderComposerTest, AFeatureReaderThatThrowsLeavesNoSliderBehind)
{
    DeclarativeUI::SShared shared;
    shared.mGenerator = &mGenerator;
    shared.mResolveParameterId = [](const std::string&, const std::string& name, bool&)
    { return name == "Cutoff" ? 0u : IViewControlled::kNoParamId; };
    ParamTooltipManager tooltips;
    shared.mParamTooltipManager = &tooltips;
    std::string text = R"(<slider title="k" param="Cutoff"/>)";
    XmlDocument element;
    element.parse<0>(text.data());
    const SliderMaker make = &MakeSlider<SliderComposerTestSlider>;

    std::unique_ptr<ISlider> built = BuildSliderComposer(make, element.first_node(), "k", nullptr, shared);
    EXPECT_EQ(tooltips.GetRegistrations().size(), 1u);
    built.reset();
    EXPECT_TRUE(tooltips.GetRegistrations().empty());

    gSliderComposerTestCalls.clear();
    gSliderComposerTestReaderThrows = true;
    EXPECT_THROW(BuildSliderComposer(make, element.first_node(), "k", nullptr, shared), CException);
    gSliderComposerTestReaderThrows = false;
    // The second feature's reader ran and threw: nothing stays registered.
    EXPECT_EQ(gSliderComposerTestCalls,
              (std::vector<std::string>{"1: attributes of k", "2: attributes of k"}));
    EXPECT_TRUE(tooltips.GetRegistrations().empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
