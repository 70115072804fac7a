/*
 * Drives the image slider through its XML attributes and checks frame counts, picked frames,
 * painted pixels, hit tests, the marker rectangle and sizes. Where pictures are needed, a test
 * writes strips whose frames each have their own colour, so that a pixel read back tells which
 * frame was painted. Order matters: a strip has to be written before the XML naming it is read,
 * since reading loads it, and the parameter value has to be set before ParamChanged picks the
 * frame. The last test goes through a UI builder instead and looks the finished sliders up by
 * title.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageSlider.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposer.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageSliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageTextSlider.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::Fragment;
using ImageSliderTesting::NearColour;
using ImageSliderTesting::PaintImageSlider;
using ImageSliderTesting::StripFrameColour;

// A slider bound to parameters 0 and 1, so that tests can change the displayed one.
class ImageSliderTestView : public ImageSlider
{
public:
    ImageSliderTestView(SliderTesting::GestureControllerGenerator& generator,
                        const ISliderAttribute& attributes)
        : ImageSlider("k", attributes, &generator, {0, 1})
    {
        // Sized before the attributes are read: FitSizeToStrip keeps a size above 0, so small
        // strips are stretched over 40 by 20 and (20, 10) is the middle of the picture.
        setSize(40, 20);
    }
    using ImageSlider::mNoAlphaHitTest;
};

// Both helpers read a fragment with the same shared state and generator; Make goes on to a shown
// value, while ErrorReading stops at the reading.
class ImageSliderTest : public ImageSliderTesting::ImageStripFixture
{
protected:
    // A slider read from xml, showing parameter 0 at value.
    std::unique_ptr<ImageSliderTestView> Make(const std::string& xml, float value = 0.0f,
                                              const ISliderAttribute& attributes = {})
    {
        // Set first, because the ParamChanged call below makes the slider read it.
        generator.params[0].value = value;
        auto slider = std::make_unique<ImageSliderTestView>(generator, attributes);
        const Fragment fragment(xml);
        slider->SetSpecificAttributes(fragment.Node(), shared);
        // Comes after the attributes, since the frame count and the mapping table both feed the
        // choice of frame.
        slider->ParamChanged(0);
        return slider;
    }
    // Gives the text of the exception thrown while reading xml, or an empty string when the
    // reading succeeds.
    std::string ErrorReading(const std::string& xml)
    {
        ImageSliderTestView slider(generator, {});
        const Fragment fragment(xml);
        try
        {
            slider.SetSpecificAttributes(fragment.Node(), shared);
        }
        catch (const std::exception& exception)
        {
            return exception.what();
        }
        return {};
    }
};

TEST_F(ImageSliderTest, FrameCountOfAFileName)
{
    // The refusals cover no number at all, trailing text, nothing after the underscore, an
    // underscore in the folder alone, two signs, and a number beyond 32 bits. Negative counts and
    // 0 are whole integers and so are accepted. In the last case the dot belongs to the folder, so
    // it must not be taken for the start of an extension.
    const struct
    {
        const char* path;
        std::optional<int32_t> count;
    } cases[] = {
        {"images/knob_64.png", 64},
        {"knob_+7.png", 7},
        {"knob_-3.png", -3},
        {"knob_0.png", 0},
        {"knob.png", std::nullopt},
        {"knob_6a.png", std::nullopt},
        {"knob_.png", std::nullopt},
        {"set_9/knob.png", std::nullopt},
        {"knob_+-2.png", std::nullopt},
        {"knob_99999999999.png", std::nullopt},
        {"strips.v2/fader_16", 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageSlider::FrameCountFromFileName(c.path), c.count) << c.path;
}

TEST_F(ImageSliderTest, ReadsFrameCountsAndRefusesUnusableStrips)
{
    // 32 frames of 4 by 4 pixels; the number in the name has to agree with the count, as the
    // slider reads it from there.
    WriteStrip("fader_32.png", 32, 4, 4);
    WriteStrip("marker_8.png", 8, 6, 3);
    struct Case
    {
        // The frames field counts only when the error text is empty.
        std::string xml;
        int32_t frames;
        const char* error;
    };
    // An explicit -1 acts like a missing image-nb, and any other number wins over the file name,
    // so 5 replaces 32. The file fader.png is never written, yet the error names image-nb because
    // the count is sought before the load. The lost_ files do carry a count, so they get as far as
    // the load itself. 3000000000 is above the 32-bit limit of 2147483647.
    const std::vector<Case> cases = {
        {"<k image='fader_32.png'/>", 32, ""},
        {"<k image='fader_32.png' image-nb='-1'/>", 32, ""},
        {"<k image='fader_32.png' image-nb='5'/>", 5, ""},
        {"<k image='fader_32.png' image-nb='2*3'/>", 6, ""},
        {"<k/>", 0, "k: Attribute (image) required not defined"},
        {"<k image='fader.png'/>", 0, "k: Attribute (image-nb) required not defined"},
        {"<k image='fader_32.png' image-nb='3000000000'/>", 0, "attribute image-nb too big"},
        {"<k image='lost_4.png'/>", 0, "Can't find image strip lost_4.png for slider k"},
        {"<k image='fader_32.png' hover-image='lost_4.png'/>", 0,
         "Can't find (hover) image strip lost_4.png for slider k"},
        {"<k image='fader_32.png' marker-image='marker.png'/>", 0,
         "k: Attribute (marker-image-nb) required not defined"},
        {"<k image='fader_32.png' marker-image='lost_8.png'/>", 0,
         "Can't find marker image strip lost_8.png for slider k"},
        {"<k image='fader_32.png' image-mapping-table='0.2,0.1'/>", 0,
         "TablePotardMapping: table is not striclty increasing."},
        {"<k image='fader_32.png' image-mapping-table='0,1.5'/>", 0,
         "Can't read attribute image-mapping-table (must be bounded between 0 and 1) for slider k"},
        {"<k image='fader_32.png' image-mapping-table='-0.1,1'/>", 0, "must be bounded between 0 and 1"},
    };
    for (const Case& c : cases)
    {
        if (c.error[0] != '\0')
        {
            // Matched as a part of the message, so text around the expected words does not matter.
            const std::string error = ErrorReading(c.xml);
            EXPECT_NE(error.find(c.error), std::string::npos) << c.xml << " gave: " << error;
            continue;
        }
        const auto slider = Make(c.xml);
        EXPECT_EQ(slider->GetFrameCount(), c.frames) << c.xml;
    }
}

TEST_F(ImageSliderTest, TheValuePicksTheFrame)
{
    WriteStrip("knob_10.png", 10, 4, 4);
    WriteStrip("knob_11.png", 11, 4, 4);
    // A reversed slider shows 1 - value, and the frame follows what is shown.
    ISliderAttribute reversed;
    reversed.mReverse = true;
    struct Case
    {
        const char* xml;
        bool reverse;
        float value;
        int32_t frame;
    };
    // Worked with 10 frames: 0.05 gives 0.5 and frame 1, 0.1 gives 1 and frame 2, 0.95 gives 9.5
    // and frame 10, and 0.25 reversed gives 7.5 and frame 8. With 11 frames and the table 0, 0.8,
    // 1, the value 0.25 lies halfway to 0.8, so 0.4 x 11 = 4.4 gives frame 5, while 0.5 hits 0.8
    // and 8.8 gives frame 9. A table with the single entry 0.5 gives 5.5 and frame 6. These
    // products lie well inside a band, so float rounding cannot tip them.
    const Case cases[] = {
        {"<k image='knob_10.png'/>", false, 0.0f, 1},
        {"<k image='knob_10.png'/>", false, 0.05f, 1},
        {"<k image='knob_10.png'/>", false, 0.1f, 2},
        {"<k image='knob_10.png'/>", false, 0.95f, 10},
        {"<k image='knob_10.png'/>", false, 1.0f, 10},
        // Values outside the range stay on the strip.
        {"<k image='knob_10.png'/>", false, 7.0f, 10},
        {"<k image='knob_10.png'/>", false, -1.0f, 1},
        {"<k image='knob_10.png'/>", true, 0.25f, 8},
        {"<k image='knob_11.png' image-mapping-table='0, 0.8, 1'/>", false, 0.25f, 5},
        {"<k image='knob_11.png' image-mapping-table='0, 0.8, 1'/>", false, 0.5f, 9},
        // The table bends what the reversed slider shows.
        {"<k image='knob_11.png' image-mapping-table='0, 0.8, 1'/>", true, 0.75f, 5},
        {"<k image='knob_11.png' image-mapping-table='0.5'/>", false, 0.9f, 6},
        {"<k image='knob_10.png' image-nb='0'/>", false, 0.9f, 1},
        {"<k image='knob_10.png' image-nb='-4'/>", false, 0.9f, 1},
    };
    for (const Case& c : cases)
    {
        const auto slider = Make(c.xml, c.value, c.reverse ? reversed : ISliderAttribute{});
        EXPECT_EQ(slider->GetCurrentFrame(), c.frame) << c.xml << " at " << c.value;
        const juce::Image image = PaintImageSlider(*slider);
        // With a count of 0 or less the frame number is still 1, but DrawBackground returns before
        // drawing, so the pixel stays transparent.
        if (slider->GetFrameCount() > 0)
            EXPECT_EQ(image.getPixelAt(20, 10), StripFrameColour(c.frame)) << c.xml << " at " << c.value;
        else
            EXPECT_EQ(image.getPixelAt(20, 10).getAlpha(), 0) << c.xml;
    }
}

TEST_F(ImageSliderTest, OnlyTheDisplayedParameterMovesTheFrame)
{
    WriteStrip("knob_10.png", 10, 4, 4);
    // 0.5 x 10 = 5, so frame 6.
    const auto slider = Make("<k image='knob_10.png'/>", 0.5f);
    ASSERT_EQ(slider->GetCurrentFrame(), 6);
    // The slider is bound to parameter 1 but displays parameter 0, so ParamChanged returns before
    // it picks a frame.
    generator.ChangeFromHost(1, 0.0f);
    EXPECT_EQ(slider->GetCurrentFrame(), 6);
    generator.ChangeFromHost(0, 0.0f);
    EXPECT_EQ(slider->GetCurrentFrame(), 1);

    // Painting the second parameter shows its frame at once.
    generator.params[1].value = 0.95f;
    // The argument is a place in the list of bound ids, not an id; the two agree here because the
    // list is 0, 1. No ParamChanged is needed for the frame to move.
    slider->SetParamIdxToPaint(1);
    EXPECT_EQ(slider->GetCurrentFrame(), 10);
    // An index off the list is logged and changes nothing.
    slider->SetParamIdxToPaint(5);
    EXPECT_EQ(slider->GetCurrentFrame(), 10);
}

TEST_F(ImageSliderTest, HoverStripShowsTheSameFrameWhileThePointerIsOver)
{
    WriteStrip("knob_10.png", 10, 4, 4);
    // Hues unlike those of the main strip, so that a pixel tells the strip as well as the frame.
    const auto hoverColour = [](int frame)
    { return juce::Colour(0xff00ff00u).withRotatedHue(frame * 0.05f); };
    WriteStrip("hover_10.png", 10, 4, 4, hoverColour);
    // 0.35 x 10 = 3.5, so frame 4 is expected from both strips.
    const auto slider = Make("<k image='knob_10.png' hover-image='hover_10.png'/>", 0.35f);
    const juce::MouseEvent event = SliderTesting::SliderTestEvent(*slider, 5, 5, {}, 1);
    // Calling the handler directly sets the slider's own hover flag but does not move JUCE's
    // pointer. The hover strip is therefore seen without the hover tint, which asks isMouseOver,
    // and the exact colour can be compared.
    slider->mouseEnter(event);
    EXPECT_TRUE(slider->IsPointerOver());
    EXPECT_EQ(PaintImageSlider(*slider).getPixelAt(20, 10), hoverColour(4));
    slider->mouseExit(event);
    EXPECT_EQ(PaintImageSlider(*slider).getPixelAt(20, 10), StripFrameColour(4));
}

TEST_F(ImageSliderTest, ForegroundAndDisabledColoursTintTheFrame)
{
    WriteStrip("knob_10.png", 10, 4, 4);
    const auto slider = Make("<k image='knob_10.png'/>", 0.0f);
    const juce::Colour frame = StripFrameColour(1);
    // Partly transparent, so the frame still shows through and the result depends on both colours.
    const juce::Colour foreground(0x80ff0000u);
    const juce::Colour disabled(juce::uint8(0x55), juce::uint8(0x55), juce::uint8(0x55), juce::uint8(0xd4));
    // Room for three pictures of 40 by 20 side by side, one for each state: plain, foreground, and
    // foreground with the disabled veil.
    juce::Image sheet(juce::Image::ARGB, 120, 20, true);
    // Copies the slider's picture into the given column and returns one of its pixels, so each
    // state is checked by number and again on the finished sheet.
    const auto paint = [&](int column)
    {
        const juce::Image image = PaintImageSlider(*slider);
        juce::Graphics(sheet).drawImageAt(image, column * 40, 0);
        return image.getPixelAt(3, 3);
    };
    // With no tint in play the frame's colour has to come through exactly.
    EXPECT_EQ(paint(0), frame);

    slider->GetForeground().SetColour(foreground);
    // Blending rounds each channel, so the blended colours are compared with a tolerance.
    EXPECT_TRUE(NearColour(paint(1), frame.overlaidWith(foreground)));

    // Disabled: no learn overlay, but the foreground and the disabled veil.
    slider->setEnabled(false);
    // The order of the two overlays matters: the veil is painted last, over the foreground tint.
    EXPECT_TRUE(NearColour(paint(2), frame.overlaidWith(foreground).overlaidWith(disabled)));
    EXPECT_TRUE(testing::MatchesApprovedPicture(sheet, "image_tints"));
}

TEST_F(ImageSliderTest, TransparentPixelsLetClicksThrough)
{
    // Alpha 63 on the left half, 64 on the right.
    folder.Write("hit1.png",
                 ImageSliderTesting::StripPng(2, 1,
                                              [](juce::Image& image)
                                              {
                                                  image.setPixelAt(0, 0, juce::Colour(0x3f000000u));
                                                  image.setPixelAt(1, 0, juce::Colour(0x40000000u));
                                              }));
    // The XML names hit.png while the file is hit1.png. There is no whole image under that name,
    // so GetStripFrame falls back to the numbered file of frame 1.
    const auto slider = Make("<k image='hit.png' image-nb='1'/>");
    // x = 5 maps to 5 x 2 / 40 = 0.25, so pixel 0 with alpha 63, one below the limit. x = 30 maps
    // to 1.5 and x = 39 to 1.95, both pixel 1 with alpha 64.
    EXPECT_FALSE(slider->hitTest(5, 5));
    EXPECT_TRUE(slider->hitTest(30, 5));
    EXPECT_TRUE(slider->hitTest(39, 19));
    // The flag skips the pixel test, so the point refused above is now accepted.
    slider->mNoAlphaHitTest = true;
    EXPECT_TRUE(slider->hitTest(5, 5));
}

TEST_F(ImageSliderTest, MarkerDrawsTheFrameOfItsValueScaledWithTheHeight)
{
    WriteStrip("knob_10.png", 10, 4, 4);
    WriteStrip("marker_8.png", 8, 10, 5);
    // marker-w and marker-h are left out so that the 10 by 5 frame supplies them.
    const auto slider =
        Make("<k image='knob_10.png' marker-image='marker_8.png' marker-x='20' marker-y='4'/>");
    EXPECT_EQ(slider->GetMarkerFrameCount(), 8);
    // The size comes from the first frame.
    EXPECT_EQ(slider->GetScaledMarkerArea(), juce::Rectangle<int>(20, 4, 10, 5));
    // Draws the marker alone on a clear image. The second colour has no alpha, so it adds no tint
    // and the strip's colours stay exact.
    const auto marker = [&](float value)
    {
        juce::Image image(juce::Image::ARGB, slider->getWidth(), slider->getHeight(), true);
        juce::Graphics g(image);
        slider->DrawValueMarker(g, juce::Colours::white, juce::Colour(0x00ffffffu), 0, value);
        return image;
    };
    // With 8 frames, 0.5 gives 4 and so frame 5; 1 and 3 are both held at the last frame.
    const struct
    {
        float value;
        int frame;
    } cases[] = {{0.0f, 1}, {0.5f, 5}, {1.0f, 8}, {3.0f, 8}};
    for (const auto& c : cases)
    {
        const juce::Image image = marker(c.value);
        // The marker covers columns 20 to 29, so 25 lies inside it, and 19 and 30 are the first
        // columns outside on either side.
        EXPECT_EQ(image.getPixelAt(25, 6), StripFrameColour(c.frame)) << c.value;
        EXPECT_EQ(image.getPixelAt(19, 6).getAlpha(), 0) << c.value;
        EXPECT_EQ(image.getPixelAt(30, 6).getAlpha(), 0) << c.value;
    }

    // Twice the reference height: twice the rectangle.
    slider->UpdateAfterChildrenLoading();
    // The resize has to follow UpdateAfterChildrenLoading, which fixes the reference at height 20.
    // The scale is then 40 / 20 = 2; before that call it would stay 1 at any height.
    slider->setSize(80, 40);
    EXPECT_EQ(slider->GetScaledMarkerArea(), juce::Rectangle<int>(40, 8, 20, 10));
    // A point inside the doubled rectangle but far outside the first one, so it shows that drawing
    // follows the scaled area.
    EXPECT_EQ(marker(1.0f).getPixelAt(58, 16), StripFrameColour(8));
}

TEST_F(ImageSliderTest, AnUnsetSizeComesFromTheStrip)
{
    WriteStrip("knob_10.png", 10, 30, 12);
    ImageSliderTestView slider(generator, {});
    // Clears the size set by the constructor; the position has to survive the fitting.
    slider.setBounds(5, 6, 0, 0);
    const Fragment fragment("<k image='knob_10.png'/>");
    slider.SetSpecificAttributes(fragment.Node(), shared);
    EXPECT_EQ(slider.getBounds(), juce::Rectangle<int>(5, 6, 30, 12));

    // Only the missing side is filled: the width of 50 stays and the height becomes 12.
    slider.setBounds(5, 6, 50, 0);
    slider.FitSizeToStrip("image");
    EXPECT_EQ(slider.getBounds(), juce::Rectangle<int>(5, 6, 50, 12));

    // One frame may be a plain picture rather than a strip.
    folder.Write("plain.png",
                 ImageSliderTesting::StripPng(
                     16, 8, [](juce::Image& image) { image.clear(image.getBounds(), StripFrameColour(3)); }));
    ImageSliderTestView plain(generator, {});
    plain.setBounds(0, 0, 0, 0);
    // The name plain.png holds no number, so image-nb is required here. With a count of 1 the
    // whole image is measured and drawn.
    const Fragment single("<k image='plain.png' image-nb='1'/>");
    plain.SetSpecificAttributes(single.Node(), shared);
    plain.ParamChanged(0);
    EXPECT_EQ(plain.getBounds(), juce::Rectangle<int>(0, 0, 16, 8));
    EXPECT_EQ(PaintImageSlider(plain).getPixelAt(8, 4), StripFrameColour(3));
}

// Builds a view of slider elements over parameter "Level" (id 0).
class ImageSliderViewBuilder : public DeclarativeUI::UIBuilder
{
public:
    ImageSliderViewBuilder(DeclarativeUI::SmartComponent& root,
                           SliderTesting::GestureControllerGenerator& model)
        : UIBuilder(nullptr, nullptr, &root, 0), mModel(model)
    {
    }
    // Knows the one name "Level"; any other gets kNoParamId.
    uint32_t ResolveParameterId(const std::string&, const std::string& name, bool&) const override
    {
        return name == "Level" ? 0u : IViewControlled::kNoParamId;
    }
    // Hands the controllers over to the test's generator, so that ChangeFromHost reaches the
    // sliders the builder makes.
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t id, void* widget,
                                                                    IViewControlled* binding) override
    {
        return mModel.CreateParameterController(id, widget, binding);
    }

private:
    // Held by reference, so the generator has to outlive the builder.
    SliderTesting::GestureControllerGenerator& mModel;
};

TEST_F(ImageSliderTest, ViewElementsBuildBothImageViews)
{
    const auto number = [](int frame) { return std::to_string(frame); };
    WriteStrip("fader_10.png", 10, 20, 60, StripFrameColour, number);
    // 13 frames for the 13 characters of the string; frames count from 1, hence the index frame -
    // 1.
    WriteStrip("digits.png", 13, 12, 20, StripFrameColour,
               [](int frame) { return std::string(1, "0123456789- ."[frame - 1]); });
    // Set before the build, so that the fader already shows 0.45 x 10 = 4.5, frame 5, without a
    // later change.
    generator.params[0].value = 0.45f;
    DeclarativeUI::SmartComponent root("root");
    root.setBounds(0, 0, 120, 80);
    ImageSliderViewBuilder builder(root, generator);
    const std::string main =
        folder.Write("main.xml", R"(<rootnode syntax_version="2"><predefined-styles/><components>
            <imageslider title="fader" x="0" y="0" param="Level" image="fader_10.png"/>
            <slider title="digits" view="imagetextslider" x="30" y="0" w="90" h="20" param="Level"
                    image="digits.png"/>
            </components></rootnode>)");
    builder.BuildUI(main);
    // Stops the test here, since the lookups below need the finished components.
    ASSERT_EQ(builder.GetLastError(), "");

    // The cast checks the class the builder chose, and a missing or different component ends the
    // test instead of being dereferenced.
    auto* fader = dynamic_cast<PlainSliderComposer<ImageSlider>*>(builder.FindComponent("fader"));
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->GetViewName(), "imageslider");
    // The XML gives the fader no size, so it takes the 20 by 60 of its first frame.
    EXPECT_EQ(fader->getBounds(), juce::Rectangle<int>(0, 0, 20, 60));
    EXPECT_EQ(fader->GetCurrentFrame(), 5);
    auto* digits = dynamic_cast<PlainSliderComposer<ImageTextSlider>*>(builder.FindComponent("digits"));
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->GetViewName(), "imagetextslider");
    // The digit view adds no attributes of its own; both composers add "type".
    EXPECT_EQ(fader->GetAttributesMap().GetTag(), "imageslider");
    EXPECT_EQ(digits->GetAttributesMap().GetTag(), "imagetextslider");
    EXPECT_EQ(digits->GetAttributesMap().Size(), fader->GetAttributesMap().Size());
    for (const char* name : {"image-nb", "marker-image-nb", "marker-x", "marker-y", "marker-w", "marker-h"})
        EXPECT_NE(digits->GetAttributesMap().FindEntry(name), nullptr) << name;

    // The built slider follows its parameter.
    generator.ChangeFromHost(0, 1.0f);
    // 1 x 10 gives k = 10, one past the end, which is held at frame 10.
    EXPECT_EQ(fader->GetCurrentFrame(), 10);
    const juce::Image shot = root.createComponentSnapshot(root.getLocalBounds());
    EXPECT_TRUE(testing::MatchesApprovedPicture(shot, "image_views"));
    EXPECT_EQ(shot.getPixelAt(10, 2), StripFrameColour(10));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
