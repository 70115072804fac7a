#include <string>
#include <vector>

#include <gtest/gtest.h>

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

} // namespace
} // namespace Brenvik::JuceBrenvikLib
