/*
 * Checks how a slider is built from its XML element and how values travel between slider, model,
 * signals and slots, without mouse input. The first fixture builds single sliders straight through
 * their creator over a model with known parameters. The second sends whole view XML through the
 * builder, to show that the element names lead to the right classes. Most tests are tables of XML
 * with the expected outcome, traced by the XML text so that a failure names its case.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/sliders/DoubleSlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/HoverableSlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using SimpleSliderTesting::SimpleSliderFixture;

class SliderTest : public SimpleSliderFixture
{
protected:
    SliderTest()
    {
        // A strip of 31 frames of 8 by 8 pixels. The tests rely on the number at the end of the
        // file name, which gives the frame count when image-nb is missing.
        WriteStrip("knob_31.png", 31, 8, 8);
        folder.Write("plain.png",
                     ImageSliderTesting::StripPng(6, 4,
                                                  [](juce::Image& image)
                                                  { image.clear(image.getBounds(), juce::Colours::red); }));
    }
};

TEST_F(SliderTest, ElementsGiveFramesStyleAndErrors)
{
    // An empty error means that the slider must build; otherwise the text has to occur somewhere
    // in the message, and frames and style are not looked at. An explicit image-nb wins over the
    // file name, 5 over 31. The rotary knob needs a frame count for plain.png, the vertical fader
    // does not. An unknown style falls back to the rotary knob, but a bad style-reverse is an
    // error.
    const struct
    {
        const char* xml;
        int32_t frames;
        SliderStyle style;
        const char* error;
    } cases[] = {
        {"<knob param='p1' image='knob_31.png'/>", 31, kRotaryKnob, ""},
        {"<knob param='p1' image='knob_31.png' image-nb='5'/>", 5, kRotaryKnob, ""},
        {"<knob param='p1' image='knob_31.png' style='kRotaryKnob'/>", 31, kRotaryKnob, ""},
        {"<fader param='p1' image='plain.png' style='kVerticalFader'/>", 0, kVerticalFader, ""},
        {"<fader param='p1' style='kHorizontalBar'/>", 0, kHorizontalBar, ""},
        {"<knob param='p1' style='bogus'/>", 0, kRotaryKnob, ""},
        {"<knob param='p1' image='plain.png'/>", 0, kRotaryKnob, "Attribute (image-nb) required not defined"},
        {"<knob param='p1' image='lost_4.png'/>", 0, kRotaryKnob,
         "Can't find image strip lost_4.png for slider s"},
        {"<fader param='p1' image='lost.png' style='kVerticalFader'/>", 0, kRotaryKnob,
         "Can't find image lost.png for slider s"},
        {"<knob param='p1' mapping-min='0'/>", 0, kRotaryKnob,
         "Attribute (mapping-max) required not defined"},
        {"<knob param='p1' style-reverse='yes'/>", 0, kRotaryKnob, "Invalid argument for attribute"},
        {"<knob param='p1' discrete-value-offset='1'/>", 0, kRotaryKnob,
         "The slider attribute discrete-value-offset can be used only for discrete parameters."},
        {"<knob/>", 0, kRotaryKnob, "a parameter is required"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const std::string error = BuildError(c.xml);
        if (*c.error != '\0')
        {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        // BuildError throws its widget away, so a case without an error is built a second time
        // below to be examined.
        ASSERT_EQ(error, "");
        const auto slider = Build(c.xml);
        EXPECT_EQ(slider->GetImageCount(), c.frames);
        EXPECT_EQ(slider->GetStyle(), c.style);
    }
}

TEST_F(SliderTest, StripFrameFollowsTheValueAndTheSizeComesFromAFrame)
{
    // Frames count from 1 to 31: the value 0.2 is 6 of 30 steps, so frame 7, and the value 1 is
    // frame 31. No size is passed to Build, so the width of 8 can only come from a frame.
    model.params[1].value = 0.2f;
    const auto slider = Build("<knob param='p1' image='knob_31.png'/>");
    EXPECT_EQ(slider->getWidth(), 8);
    EXPECT_EQ(slider->GetFrameIndex(), 7);
    model.ChangeFromHost(1, 1.0f);
    EXPECT_EQ(slider->GetFrameIndex(), 31);
    // Built while the model still holds 1.0, so the reversed direction has to show the first
    // frame.
    const auto reversed = Build("<knob param='p1' image='knob_31.png' style-reverse='1'/>");
    EXPECT_EQ(reversed->GetFrameIndex(), 1);
}

TEST_F(SliderTest, PositionsAreRoundedToThePrecisionOrSnappedToItems)
{
    // SetPosition takes the place on the slider, and the table holds the value written. Reversed,
    // 0.1234 becomes 0.8766, display 8.766, rounded to 8.8, so 0.88. With 128 items 0.5 is 63.5 of
    // 127 steps and goes up to 64.
    const struct
    {
        const char* xml;
        uint32_t id;
        float position;
        float value;
    } cases[] = {
        // Display 0..10 at one decimal: 1.234 becomes 1.2.
        {"<knob param='p1' mapping-min='0' mapping-max='10' mapping-precision='1'/>", 1, 0.1234f, 0.12f},
        {"<knob param='p1' mapping-min='0' mapping-max='10'/>", 1, 0.1234f, 0.1234f},
        {"<knob param='p1' mapping-min='0' mapping-max='10' mapping-precision='1' style-reverse='1'/>", 1,
         0.1234f, 0.88f},
        {"<knob param='p4'/>", 4, 0.5f, 64.0f / 127.0f},
        {"<knob param='p4'/>", 4, 1.0f, 1.0f},
        {"<knob param='p2' style-reverse='1'/>", 2, 0.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const auto slider = Build(c.xml);
        slider->SetPosition(c.position);
        EXPECT_NEAR(Value(c.id), c.value, 1e-5f);
    }
}

TEST_F(SliderTest, SignalsAnnounceTheDisplayValueOnceAsked)
{
    const auto slider = Build("<knob param='p1' mapping-min='0' mapping-max='10'/>");
    std::vector<std::pair<double, double>> scaled;
    // Moved before the signal is asked for, so this change must not show up in the list.
    slider->SetPosition(0.3f);
    SignalInfo info;
    ASSERT_TRUE(slider->GetSignal("ValueScaledChanged", info));
    // The stored object is a pointer to the signal, and the cast must name its exact type. The
    // parameter id travels as a double, hence 1.0 below.
    auto* signal = boost::any_cast<boost::signals2::signal<void(double, double)>*>(info.object);
    signal->connect([&](double id, double display) { scaled.emplace_back(id, display); });
    slider->SetPosition(0.25f);
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_EQ(scaled[0].first, 1.0);
    EXPECT_NEAR(scaled[0].second, 2.5, 1e-5);
}

TEST_F(SliderTest, ValueTextsAndItemNames)
{
    model.params[2].value = 0.0f;
    // Item 0 with an offset of 1 is shown as "1".
    EXPECT_EQ(Build("<knob param='p2' discrete-value-offset='1'/>")->GetValueText(-1), "1");
    model.params[2].value = 1.0f;
    const auto text = Build("<knob param='p2' style='kDraggableText'/>");
    EXPECT_EQ(text->GetText(), "e");
    // Five items make four steps: 0.3 * 4 = 1.2, which rounds to item 1, "b".
    model.ChangeFromHost(2, 0.3f);
    EXPECT_EQ(text->GetText(), "b");
    // The text uses the fine-tune precision of 3 decimals. With the normal precision of 1 it would
    // read "1.2".
    model.params[1].value = 0.1234f;
    EXPECT_EQ(Build("<knob param='p1' mapping-min='0' mapping-max='10' mapping-precision='1' "
                    "mapping-precision-finetune='3'/>")
                  ->GetValueText(-1),
              "1.234");
}

TEST_F(SliderTest, SlotsSetDirectionAndSteps)
{
    const auto slider = Build("<knob param='p1'/>");
    SignalInfo info;
    ASSERT_TRUE(slider->GetSlot("Reverse", info));
    boost::any_cast<std::function<void(int)>>(info.object)(1);
    EXPECT_TRUE(slider->IsStyleReverse());
    ASSERT_TRUE(slider->GetSlot("SetNbDiscretizationSteps", info));
    boost::any_cast<std::function<void(int)>>(info.object)(4);
    EXPECT_EQ(slider->GetDiscretizationSteps(), 4);
}

class SimpleSliderFactoryTest : public ButtonTesting::ButtonFixture
{
protected:
    // The pictures loaded by the build must not outlive the toolkit.
    ~SimpleSliderFactoryTest() override
    {
        // The widgets go first, as they may still hold pictures. releaseUnusedImages frees only
        // cached images that nobody else refers to, so it has to come last.
        root.ClearRecordedChildren();
        BrenvikImageManager::DestroyInstance();
        juce::ImageCache::releaseUnusedImages();
    }
};

TEST_F(SimpleSliderFactoryTest, TheBuilderMakesTheSliderFamily)
{
    folder.Write("dial.png",
                 ImageSliderTesting::StripPng(
                     10, 10, [](juce::Image& image) { image.clear(image.getBounds(), juce::Colours::red); }));
    // Build returns the error text here, and an empty one means success. The titles serve as keys
    // for Find below.
    ASSERT_EQ(Build(R"(<knob title="k" x="0" y="0" w="20" h="20" param="Switch"/>
                       <fader title="f" x="0" y="0" w="20" h="20" param="Switch" style="kVerticalBar"/>
                       <double_knob title="d" x="0" y="0" w="20" h="20" param="Switch">
                         <multiple_params param="Mode"/>
                       </double_knob>
                       <hoverable_knob title="h" x="0" y="0" w="20" h="20" param="Switch" image="dial.png"
                                       image-nb="1" hover-image="dial.png"/>)"),
              "");
    EXPECT_NE(Find<Slider>("k"), nullptr);
    EXPECT_EQ(Find<Slider>("f")->GetStyle(), kVerticalBar);
    // Fatal, because the next line uses the pointer. The two entries are the slider's own param
    // and the one from multiple_params.
    ASSERT_NE(Find<DoubleSlider>("d"), nullptr);
    EXPECT_EQ(Find<DoubleSlider>("d")->GetEntries().size(), 2u);
    EXPECT_NE(Find<HoverableSlider>("h"), nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
