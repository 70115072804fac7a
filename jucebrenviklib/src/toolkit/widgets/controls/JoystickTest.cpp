/*
 * Tests a Joystick, a pad that shows one frame of an image strip for the values of two parameters
 * and writes both of them back on a drag or a double click. Most tests make a bare joystick
 * through Make, from a small piece of XML and a shared state whose resolver knows two names; one
 * goes through the whole view builder. Mouse events are passed straight to the handlers, and the
 * recording model keeps the gestures, so tests clear its calls before the step they check.
 */
#include "jucebrenviklib/src/toolkit/widgets/controls/Joystick.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageSliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::Fragment;

// A colour per frame, so that a pixel tells which frame was drawn.
juce::Colour JoystickTestFrameColour(int frame)
{
    // Red rises and green falls by 5 per frame: frame 49 gives 245 and 10. Frame 51 is the last
    // one that fits a byte.
    return juce::Colour(static_cast<juce::uint8>(frame * 5), static_cast<juce::uint8>(255 - frame * 5), 0x40,
                        static_cast<juce::uint8>(0xff));
}

// Joysticks over the parameters p1 (X) and p2 (Y) of a recording model.
class JoystickTest : public ImageSliderTesting::ImageStripFixture
{
protected:
    JoystickTest()
    {
        shared.mGenerator = &generator;
        shared.mResolveParameterId = [](const std::string&, const std::string& name, bool&) {
            return name == "p1" ? 1u : name == "p2" ? 2u : IViewControlled::kNoParamId;
        };
        generator.params[1].value = 0.25f;
        generator.params[2].value = 0.5f;
    }

    static std::string Element(const std::string& attributes, const std::string& params = "p1 p2")
    {
        std::string children;
        // The order is fixed to p1, p2 whatever the text in params says, so the first child is X
        // and the second Y.
        for (const std::string& p : {std::string("p1"), std::string("p2")})
            if (params.find(p) != std::string::npos)
                children += "<multiple_params param=\"" + p + "\"/>";
        return "<j " + attributes + ">" + children + "</j>";
    }

    std::unique_ptr<Joystick> Make(const std::string& attributes, const std::string& params = "p1 p2")
    {
        const Fragment fragment(Element(attributes, params));
        // The fragment goes when Make returns, so the joystick has to work without its XML node
        // from then on.
        std::unique_ptr<Joystick> joystick(Joystick::Create(fragment.Node(), "j", shared));
        return joystick;
    }
    std::string ErrorMaking(const std::string& attributes, const std::string& params = "p1 p2")
    {
        return ErrorOf([&] { Make(attributes, params); });
    }

    // The values go into the model directly. One ParamChanged is enough, as the frame is worked
    // out from both values.
    void Show(Joystick& joystick, float x, float y)
    {
        generator.params[1].value = x;
        generator.params[2].value = y;
        joystick.ParamChanged(1);
    }

    static juce::MouseEvent At(Joystick& joystick, float x, float y, juce::ModifierKeys mods = {})
    {
        return SliderTesting::SliderTestEvent(
            joystick, x, y, mods.withFlags(juce::ModifierKeys::leftButtonModifier), 1, {50.0f, 50.0f});
    }
};

TEST_F(JoystickTest, ShowsTheFrameOfBothValuesInEitherLayout)
{
    WriteStrip("pad_49.png", 49, 7, 7, JoystickTestFrameColour);
    // The 49 frames form a 7 x 7 grid, numbered from 1 at the top left, with Y 1 in the top row.
    // Upright, 0, 0 is row 6, column 0: 6 * 7 + 0 + 1 = 43. With rotate the same grid is read as a
    // diamond: X 1, Y 0 is the middle of the top row, frame 4, and 0, 0 the middle of the left
    // column, 3 * 7 + 1 = 22.
    const struct
    {
        bool rotate;
        float x;
        float y;
        int frame;
    } cases[] = {
        {false, 0.0f, 0.0f, 43}, {false, 1.0f, 1.0f, 7}, {false, 1.0f, 0.0f, 49}, {false, 0.0f, 1.0f, 1},
        {false, 0.5f, 0.5f, 25}, {true, 0.5f, 0.5f, 25}, {true, 1.0f, 0.0f, 4},   {true, 0.0f, 1.0f, 46},
        {true, 0.0f, 0.0f, 22},  {true, 1.0f, 1.0f, 28},
    };
    for (const auto& c : cases)
    {
        auto joystick =
            Make(std::string("image=\"pad_49.png\" rotate=\"") + (c.rotate ? "true" : "false") + "\"");
        EXPECT_EQ(joystick->GetImageCount(), 49);
        Show(*joystick, c.x, c.y);
        EXPECT_EQ(joystick->GetFrameIndex(), c.frame) << c.rotate << " " << c.x << "," << c.y;
        // Sized from a frame, which it draws whole.
        ASSERT_EQ(joystick->getWidth(), 7);
        const juce::Image painted = ImageSliderTesting::PaintImageSlider(*joystick);
        EXPECT_EQ(painted.getPixelAt(3, 3), JoystickTestFrameColour(c.frame)) << c.frame;
        if (c.rotate && c.x == 1.0f)
        {
            EXPECT_TRUE(testing::MatchesApprovedPicture(painted, "rotated_frame" + std::to_string(c.frame)));
        }
    }
}

TEST_F(JoystickTest, ViewElementBuildsAJoystick)
{
    WriteStrip("pad_9.png", 9, 6, 6, JoystickTestFrameColour);
    // This builder is given the model and not the fixture's shared state, so the parameters need
    // names to be found.
    generator.params[1].name = "p1";
    generator.params[2].name = "p2";
    DeclarativeUI::SmartComponent root("root");
    root.setBounds(0, 0, 100, 100);
    SliderTesting::ModelViewBuilder builder(root, generator);
    const std::string main = folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>"
                                                      "<joystick title=\"pad\" x=\"10\" y=\"10\" "
                                                      "image=\"pad_9.png\">"
                                                      "<multiple_params param=\"p1\"/><multiple_params "
                                                      "param=\"p2\"/></joystick></components></rootnode>");
    builder.BuildUI(main);
    ASSERT_EQ(builder.GetLastError(), "");
    auto* joystick = dynamic_cast<Joystick*>(builder.FindComponent("pad"));
    ASSERT_NE(joystick, nullptr);
    // X 0.25 and Y 0.5 on a 3 x 3 grid: left column, middle row.
    EXPECT_EQ(joystick->GetFrameIndex(), 4);
    EXPECT_EQ(joystick->getWidth(), 6);
    // The root outlives the builder, being declared first, so its children are released here while
    // the builder still exists.
    root.ClearRecordedChildren();
}

TEST_F(JoystickTest, FrameCountComesFromTheFileNameElseImageNb)
{
    WriteStrip("pad.png", 25, 5, 5);
    WriteStrip("pad_12b.png", 12, 5, 5);
    WriteStrip("pad_10.png", 10, 5, 5);
    // The number in the file name wins over image-nb: pad_12b.png gives 12 although the attribute
    // says 25, and a letter after the digits does not matter. Without a number image-nb is
    // required. No image at all is allowed and means 0 frames; an image that was not written is an
    // error.
    const struct
    {
        std::string attributes;
        int count;
        const char* error;
    } cases[] = {
        {"image=\"pad.png\" image-nb=\"25\"", 25, ""},
        {"image=\"pad_12b.png\" image-nb=\"25\"", 12, ""},
        {"image=\"pad.png\"", 0, "Attribute (image-nb) required not defined"},
        {"image=\"lost_4.png\"", 0, "Can't find image lost_4.png for joystick j"},
        {"", 0, ""},
        {"image=\"pad_10.png\" rotate=\"yes\"", 0, "Invalid argument for attribute"},
        {"image=\"pad_10.png\" mapping-min=\"0\"", 0, "Attribute (mapping-max) required not defined"},
        {"image=\"pad_10.png\" mapping=\"nonsense\" mapping-min=\"0\" mapping-max=\"1\"", 0,
         "Potard Mapping not found"},
    };
    for (const auto& c : cases)
    {
        const std::string error = ErrorMaking(c.attributes);
        if (*c.error == '\0')
        {
            ASSERT_EQ(error, "") << c.attributes;
            EXPECT_EQ(Make(c.attributes)->GetImageCount(), c.count) << c.attributes;
        }
        else
        {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.attributes << ": " << error;
        }
    }
    // Two parameters are needed, one for each axis.
    EXPECT_NE(ErrorMaking("", "p1").find("two parameters are required"), std::string::npos);

    // Ten frames make a 3 x 3 grid; the tenth is never shown.
    auto joystick = Make("image=\"pad_10.png\"");
    // The bottom right corner is the last cell the grid can reach: 2 * 3 + 2 + 1 = 9.
    Show(*joystick, 1.0f, 0.0f);
    EXPECT_EQ(joystick->GetFrameIndex(), 9);
    // Without frames nothing is drawn.
    auto bare = Make("");
    bare->setSize(10, 10);
    const juce::Image painted = ImageSliderTesting::PaintImageSlider(*bare);
    EXPECT_EQ(painted.getPixelAt(5, 5).getAlpha(), 0);
}

TEST_F(JoystickTest, RelativeDragMovesBothValuesInsideOneGesture)
{
    auto joystick = Make("");
    joystick->setSize(100, 100);
    generator.calls.clear();
    joystick->mouseDown(At(*joystick, 50, 50));
    // A drag of 250 pixels covers the whole range: 125 to the right add 0.5 to 0.25. The distance
    // is taken from the press, not from the last event, so the next move to 50, 25 brings X back
    // to 0.25 and adds 25 / 250 = 0.1 to Y.
    joystick->mouseDrag(At(*joystick, 175, 50));
    joystick->mouseDrag(At(*joystick, 50, 25));
    joystick->mouseDrag(At(*joystick, 1000, -1000));
    joystick->mouseUp(At(*joystick, 1000, -1000));
    EXPECT_EQ(generator.Gestures(),
              (std::vector<std::string>{"begin 1", "begin 2", "assign 1 0 0", "set 1=0.75 n", "set 2=0.5 n",
                                        "set 1=0.25 n", "set 2=0.6 n", "set 1=1 n", "set 2=1 n", "end 1",
                                        "end 2"}));

    // Fine mode: 4000 pixels for the whole range; Shift asks Y's controller.
    generator.params[1].value = 0.25f;
    generator.calls.clear();
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    joystick->mouseDown(At(*joystick, 50, 50, juce::ModifierKeys::shiftModifier));
    // 125 / 4000 is 0.03125, so X goes from 0.25 to 0.28125. Ctrl is held on the move only and
    // Shift on the press only, so each is read from its own event.
    joystick->mouseDrag(At(*joystick, 175, 50, ctrl));
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.28125f);
    joystick->mouseUp(At(*joystick, 175, 50));
    EXPECT_EQ(generator.Gestures()[2], "assign 2 0 0");
}

TEST_F(JoystickTest, DiamondLayoutTurnsTheDrag)
{
    auto joystick = Make("rotate=\"1\"");
    // Both moves count from the press at 50, 50, and 25 pixels are 0.1 of the range. The second
    // move therefore gives X 0.2 - 0.1 and Y 0.2 + 0.1, without the rise of the first.
    generator.params[1].value = 0.2f;
    generator.params[2].value = 0.2f;
    joystick->mouseDown(At(*joystick, 50, 50));
    // Right raises both; down lowers X and raises Y.
    joystick->mouseDrag(At(*joystick, 75, 50));
    EXPECT_NEAR(generator.params[1].value, 0.3f, 1e-4f);
    EXPECT_NEAR(generator.params[2].value, 0.3f, 1e-4f);
    joystick->mouseDrag(At(*joystick, 50, 75));
    EXPECT_NEAR(generator.params[1].value, 0.1f, 1e-4f);
    EXPECT_NEAR(generator.params[2].value, 0.3f, 1e-4f);
    joystick->mouseUp(At(*joystick, 50, 75));
}

TEST_F(JoystickTest, DoubleClickCentresAndDisabledPadIgnoresTheMouse)
{
    auto joystick = Make("");
    generator.calls.clear();
    joystick->mouseDoubleClick(At(*joystick, 50, 50));
    joystick->mouseDoubleClick(At(*joystick, 50, 50, juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(generator.Gestures(),
              (std::vector<std::string>{"set 1=0.5 n", "set 2=0.5 n", "set 1=0.5", "set 2=0.5"}));

    joystick->setEnabled(false);
    generator.calls.clear();
    joystick->mouseDown(At(*joystick, 50, 50));
    joystick->mouseDrag(At(*joystick, 150, 50));
    joystick->mouseUp(At(*joystick, 150, 50));
    EXPECT_TRUE(generator.Gestures().empty());
    // Disabling stops press, drag and release, but a double click still centres both values.
    joystick->mouseDoubleClick(At(*joystick, 50, 50));
    EXPECT_EQ(generator.Gestures().size(), 2u);
    // Unless it is told to react when disabled.
    joystick->SetReactToMouseWhenDisabled(true);
    generator.calls.clear();
    joystick->mouseDown(At(*joystick, 50, 50));
    joystick->mouseUp(At(*joystick, 50, 50));
    EXPECT_EQ(generator.Gestures(),
              (std::vector<std::string>{"begin 1", "begin 2", "assign 1 0 0", "end 1", "end 2"}));
}

TEST_F(JoystickTest, TooltipShowsBothMappedValues)
{
    // A range of -1 to 1 maps 0.25 to -1 + 0.25 * 2 = -0.5. The tooltip keeps three decimals
    // whatever mapping-precision says. 1e12 has no exact float; the nearest one is 999999995904.
    const struct
    {
        std::string attributes;
        float x;
        float y;
        const char* text;
        const char* xText;
    } cases[] = {
        {"mapping-min=\"-1\" mapping-max=\"1\"", 0.5f, 0.5f, "X:0.000, Y:0.000", "0.00"},
        {"mapping-min=\"-1\" mapping-max=\"1\" mapping-precision=\"2\"", 1.0f, 0.25f, "X:1.000, Y:-0.500",
         "1.00"},
        // Values far beyond what a short buffer holds.
        {"mapping-min=\"0\" mapping-max=\"1e12\"", 1.0f, 1.0f, "X:999999995904.000, Y:999999995904.000",
         "999999995904"},
    };
    for (const auto& c : cases)
    {
        auto joystick = Make(c.attributes);
        // The values change after the joystick was made and ParamChanged is not called, so the
        // texts have to come from the model at the time of asking.
        generator.params[1].value = c.x;
        generator.params[2].value = c.y;
        std::vector<TooltipLine> lines;
        joystick->GetTooltipLines(lines);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.text);
        EXPECT_EQ(lines[0].paramId, 1);
        EXPECT_EQ(lines[0].colour, 0x00FFFFFFu);
        // GetValueText counts axes, with 0 for X, while GetWidgetValueText below takes a parameter
        // id, so id 2 is axis 1.
        EXPECT_EQ(joystick->GetValueText(0), c.xText) << c.attributes;
        // The binding's hook names a parameter; its axis is what counts.
        EXPECT_EQ(joystick->GetWidgetValueText(2), joystick->GetValueText(1));
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
