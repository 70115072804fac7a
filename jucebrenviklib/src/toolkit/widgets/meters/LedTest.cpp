/*
 * Checks the lamp at three levels: the alpha function alone, the binding of parameters from XML,
 * and the pixels of rendered snapshots. The fixture's Build returns an error text that is empty on
 * success, and model.ChangeFromHost drives the lamps. Its effect is there when the call returns,
 * so the tests take a snapshot directly afterwards without waiting.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/Led.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/SoftVuMeter.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class LedTest : public ButtonTesting::ButtonFixture
{
protected:
    // The image cache outlives the test otherwise, and its pictures with it.
    void TearDown() override { BrenvikImageManager::DestroyInstance(); }

    // An opaque green picture in the view folder.
    std::string WritePicture()
    {
        const std::string path = folder.Path() + "/lamp.png";
        // A software image keeps its pixels in ordinary memory, independent of the platform's
        // native image type.
        juce::Image image(juce::Image::ARGB, 8, 8, false, juce::SoftwareImageType());
        // Pure opaque green, so that fading may change the alpha of a drawn pixel but not its
        // green component.
        image.clear(image.getBounds(), juce::Colour(0xFF00FF00u));
        juce::FileOutputStream out{juce::File(path)};
        juce::PNGImageFormat().writeImageToStream(image, out);
        return path;
    }

    static juce::Image Snapshot(juce::Component& led)
    {
        // At scale 1 a snapshot pixel has the same coordinates as the component, which the probes
        // below depend on.
        return led.createComponentSnapshot(led.getLocalBounds(), true, 1.0f);
    }

    static void SavePng(const juce::Image& image, const std::string& name)
    {
        EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, name));
    }
};

TEST(LedAlphaTest, ValueBecomesTheInnerLampsAlpha)
{
    // Besides rounding, the cases cover both clamps (-0.3 and 1.7), a tiny value that must still
    // round up to 1 (0.51), and NaN, which has to read as off.
    const std::pair<float, int> cases[] = {
        {0.5f, 128}, // 127.5 goes to the even neighbour
        {0.0f, 0},
        {-0.3f, 0},
        {1.0f, 255},
        {1.7f, 255},
        {0.25f, 64},
        {0.002f, 1},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& [value, alpha] : cases)
        EXPECT_EQ(Led::GetLedAlpha(value), alpha) << value;
}

// The lamp and the level meters read their parameter by one rule: an
// internal parameter (top bit set) binds, only a missing one is refused.
TEST_F(LedTest, InternalParametersBindAndMissingOnesAreRefused)
{
    constexpr uint32_t kInternal = 0x80000005u;
    model.params[kInternal] = {"Hidden", {}, 0.0f, 0.0f, 0, {}};
    ASSERT_EQ(Build(R"(<led title="lamp" x="0" y="0" w="20" h="20" param="Hidden"/>
                       <softvumeter title="meter" x="30" y="0" w="10" h="50" param="Hidden"/>)"),
              "");
    ASSERT_NE(Find<Led>("lamp"), nullptr);
    ASSERT_NE(Find<SoftVuMeter>("meter"), nullptr);
    EXPECT_EQ(Find<Led>("lamp")->GetParameterController().GetInterfaceParamId(), kInternal);
    EXPECT_EQ(Find<SoftVuMeter>("meter")->GetParameterController().GetInterfaceParamId(), kInternal);

    const std::pair<std::string, std::string> missing[] = {
        {R"(<led title="bare" x="0" y="0" w="20" h="20"/>)", "led bare: a parameter is required (param)"},
        {R"(<softvumeter title="bare" x="0" y="0" w="20" h="20"/>)", "bare: a parameter is required (param)"},
    };
    for (const auto& [element, message] : missing)
    {
        // Cleared so that the message found below comes from this element and not from an earlier
        // build.
        builder.SetLastError({});
        // The lamp's message starts with "led " because Led::Create puts it before the name.
        EXPECT_NE(Build(element).find(message), std::string::npos) << element;
    }
}

TEST_F(LedTest, EllipsesShowTheValueOnceOneArrived)
{
    // Three ways of having no picture: no attribute, an empty one and NO_IMAGE. All three lamps
    // share one parameter, so a single host change updates them together.
    ASSERT_EQ(Build(R"(<led title="square" x="0" y="0" w="20" h="20" param="Switch"
                            bg-color="FF000000" fg-color="FFFFFFFF"/>
                       <led title="wide" x="0" y="30" w="30" h="20" param="Switch" image=""
                            bg-color="FF000000" fg-color="FFFFFFFF"/>
                       <led title="none" x="0" y="60" w="20" h="20" param="Switch" image="NO_IMAGE"
                            bg-color="FF000000" fg-color="FFFFFFFF"/>)"),
              "");
    auto* square = Find<Led>("square");
    auto* wide = Find<Led>("wide");
    auto* none = Find<Led>("none");
    ASSERT_NE(square, nullptr);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(none, nullptr);

    // Nothing before the first value, not even the background.
    const juce::Image blank = Snapshot(*square);
    // ASSERT ends the test at the first wrong pixel instead of reporting up to 400 of them.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(blank.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;
    SavePng(blank, "blank");

    std::vector<double> reported;
    SignalOf<void(double)>(*square, "ParameterValueChanged")
        .connect([&](double v) { reported.push_back(v); });
    model.ChangeFromHost(4, 0.5f);
    // Exactly one report per change. Comparing doubles for equality is fine here, as 0.5 has an
    // exact float form.
    EXPECT_EQ(reported, std::vector<double>{0.5});
    ASSERT_TRUE(square->HasReceivedValue());

    struct Probe
    {
        Led* led;
        int x;
        int y;
        int grey; // -1: outside both discs
    };
    // The inner disc of 20 x 20 is (3, 3, 14, 14); of 30 x 20, (4.5, 4.5, 21, 11).
    const Probe half[] = {
        {square, 10, 10, 128}, {square, 2, 10, 0}, {square, 17, 10, 0}, {square, 0, 0, -1},
        {wide, 15, 6, 128},    {wide, 15, 3, 0},   {wide, 5, 10, 128},  {wide, 3, 10, 0},
        {none, 10, 10, 128},   {none, 10, 2, 0},
    };
    // White at alpha 128 over opaque black gives a grey of 128; the tolerance of 1 allows for
    // rounding in the blend. Probes with grey 0 lie on the outer disc only, such as (17, 10), just
    // right of the inner disc's edge at 17.
    for (const Probe& p : half)
    {
        const juce::Colour pixel = Snapshot(*p.led).getPixelAt(p.x, p.y);
        if (p.grey < 0)
        {
            EXPECT_EQ(pixel.getAlpha(), 0) << p.led->getName() << " " << p.x << "," << p.y;
            // A transparent pixel has no colour worth comparing.
            continue;
        }
        EXPECT_EQ(pixel.getAlpha(), 255) << p.led->getName() << " " << p.x << "," << p.y;
        EXPECT_NEAR(pixel.getRed(), p.grey, 1) << p.led->getName() << " " << p.x << "," << p.y;
    }
    SavePng(Snapshot(*square), "half");

    // Off still shows the outer disc; full and over full light it fully.
    for (const auto& [value, grey] : {std::pair{0.0f, 0}, std::pair{-1.0f, 0}, std::pair{1.7f, 255}})
    {
        model.ChangeFromHost(4, value);
        const juce::Image image = Snapshot(*square);
        // Exact this time: at alpha 0 or 255 there is no partial blend to round.
        EXPECT_EQ(image.getPixelAt(10, 10).getRed(), grey) << value;
        EXPECT_EQ(image.getPixelAt(2, 10), juce::Colour(0xFF000000u)) << value;
    }
    model.ChangeFromHost(4, 0.0f);
    SavePng(Snapshot(*square), "off");
    model.ChangeFromHost(4, 1.0f);
    SavePng(Snapshot(*square), "on");
}

TEST_F(LedTest, PictureFadesInWithTheValue)
{
    const std::string picture = WritePicture();
    // No background colour is given, so the alpha of a snapshot pixel is expected to come from the
    // picture alone.
    ASSERT_EQ(Build(R"(<led title="l" x="0" y="0" w="20" h="20" param="Switch" image=")" + picture + "\"/>"),
              "");
    auto* led = Find<Led>("l");
    ASSERT_NE(led, nullptr);
    for (const auto& [value, alpha] : {std::pair{0.5f, 128}, std::pair{1.7f, 255}, std::pair{0.0f, 0},
                                       std::pair{std::numeric_limits<float>::quiet_NaN(), 0}})
    {
        // The same lamp goes through all the values, so each paint must replace the opacity of the
        // one before. Going from 1.7 to 0 shows that nothing of the full picture stays.
        model.ChangeFromHost(4, value);
        const juce::Colour pixel = Snapshot(*led).getPixelAt(10, 10);
        EXPECT_NEAR(pixel.getAlpha(), alpha, 1) << value;
        // At alpha 0 the green component carries no information, so it is checked only for visible
        // pixels.
        if (alpha > 0)
        {
            EXPECT_EQ(pixel.getGreen(), 255) << value;
        }
    }
    model.ChangeFromHost(4, 0.5f);
    SavePng(Snapshot(*led), "picture_half");

    // The exception from Led::Create comes back as Build's error text, naming both the picture and
    // the lamp.
    const std::string missing = Build(R"(<led title="bad" x="0" y="0" w="9" h="9" param="Switch"
                                            image="missing.png"/>)");
    EXPECT_NE(missing.find("Can't find image missing.png for Led bad"), std::string::npos) << missing;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
