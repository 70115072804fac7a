#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/Resources.h"
#include "basictools/testing/SourceRoot.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/FilterModelScreens.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using WrapperLib::MessageThread;

// The size of the effects panel's screens.
constexpr int kCombGLWidth = 164;
constexpr int kCombGLHeight = 66;

class CombScreenOpenGLRenderTest : public testing::OpenGLOptInTest
{
};

// The effects panel's colours: the accent curve over the knobs' ring grey.
class PanelCombScreen : public CombFilterScreen
{
public:
    PanelCombScreen(DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids,
                    const std::vector<std::string>& names)
        : CombFilterScreen("flanger teeth", generator, ids, names, false)
    {
        SetDrawableColour(DrawableColour::Foreground, juce::Colour(0xfff29b38));
        SetDrawableColour(DrawableColour::Background, juce::Colour(0xff5a616c));
    }
};

// The flanger's screen as musicians see it, in the OpenGL painting: the
// notches of a comb whose delay is the flanger's minimum delay plus its
// sweep, 1 ms here, so at 500 Hz, 1.5 kHz, 2.5 kHz ..., full at an even mix.
TEST_F(CombScreenOpenGLRenderTest, TheFlangersTeethSitAtItsDelay)
{
    DeclarativeUI::testing::FakeControllerGenerator model;
    model.params[1] = {"MinDelay", {}, 0.4f, 0.0f, 0, {}};
    model.params[2] = {"Sweep", {}, 0.6f, 0.0f, 0, {}};
    model.params[3] = {"Mix", {}, 0.5f, 0.0f, 0, {}};
    CombFilterScreen* screen = nullptr;
    MessageThread::CallSync(
        [&] {
            screen = new PanelCombScreen(&model, {1, 2, 3}, {"Delay", "Delay_Offset", "Gain"});
        });
    testing::ReadBackStage stage;
    if (!stage.Show(screen, kCombGLWidth, kCombGLHeight))
        GTEST_SKIP() << "the X display offers no OpenGL";
    MessageThread::CallSync([&] { screen->UpdateAfterChildrenLoading(); });
    EXPECT_NEAR(screen->GetCombFrequency(), 1000.0f, 0.01f);
    const juce::Image frame = stage.root->NextFrame(*screen);
    ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
    EXPECT_TRUE(testing::MatchesApprovedPicture(frame, "flanger-teeth"));
}

// The OpenGL pass draws the curve as a strip as thick as its line
// thickness across the curve (4 px tall where it runs flat) and its glow
// blurred: fading away from the curve, past the glow's own strip.
TEST_F(CombScreenOpenGLRenderTest, TheCurveHasItsThicknessAndABlurredGlow)
{
    DeclarativeUI::testing::FakeControllerGenerator model;
    model.params[1] = {"MinDelay", {}, 0.4f, 0.0f, 0, {}};
    model.params[2] = {"Sweep", {}, 0.6f, 0.0f, 0, {}};
    model.params[3] = {"Mix", {}, 0.5f, 0.0f, 0, {}};
    // The blur's shader.
    Resources::GetInstance()->AddNewResourcesPath(std::string(Brenvik::testing::kSourceRoot) + "/resources");
    const XmlFixtures::Fragment attributes(R"(<s draw-glow="1" line-thickness="4"/>)");
    DeclarativeUI::SShared shared;
    CombFilterScreen* screen = nullptr;
    MessageThread::CallSync(
        [&]
        {
            screen = new PanelCombScreen(&model, {1, 2, 3}, {"Delay", "Delay_Offset", "Gain"});
            screen->ReadFilterScreenAttributes(attributes.Node(), shared);
        });
    testing::ReadBackStage stage;
    // What the OpenGL pass draws, over black.
    stage.openGLAlone = true;
    if (!stage.Show(screen, kCombGLWidth, kCombGLHeight))
        GTEST_SKIP() << "the X display offers no OpenGL";
    MessageThread::CallSync([&] { screen->UpdateAfterChildrenLoading(); });

    // A column where the curve runs flat, left of the first tooth.
    constexpr int kColumn = 20;
    const juce::Colour curve(0xfff29b38);
    const auto isCurve = [&](juce::Colour c)
    {
        return std::abs(c.getRed() - curve.getRed()) <= 24 &&
               std::abs(c.getGreen() - curve.getGreen()) <= 24 &&
               std::abs(c.getBlue() - curve.getBlue()) <= 24;
    };
    juce::Image frame;
    std::vector<int> rows;
    for (int attempt = 0; attempt < 20 && rows.empty(); ++attempt)
    {
        frame = stage.root->NextFrame(*screen);
        ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
        for (int y = 0; y < kCombGLHeight; ++y)
            if (isCurve(frame.getPixelAt(kColumn, y)))
                rows.push_back(y);
    }
    ASSERT_FALSE(rows.empty()) << "the OpenGL pass draws no curve";
    EXPECT_GE(rows.size(), 4u);
    EXPECT_LE(rows.size(), 5u);
    // Above the curve, where nothing else is drawn: the glow's red falls
    // off step by step, and still shows past its strip's 6 px half width.
    std::vector<int> glow;
    for (int distance = 1; distance <= 9 && rows.front() - distance >= 0; ++distance)
        glow.push_back(frame.getPixelAt(kColumn, rows.front() - distance).getRed());
    ASSERT_EQ(glow.size(), 9u);
    for (size_t i = 1; i < glow.size(); ++i)
        EXPECT_LE(glow[i], glow[i - 1]) << "at " << i + 1 << " px above the curve";
    EXPECT_GT(glow.front(), glow.back() + 20) << "no fall-off";
    EXPECT_GT(glow.back(), 4) << "nothing shows past the glow's strip";
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
