#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/DeclarativeUI/ViewComp.h"
#include "jucebrenviklib/src/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/graphics/OpenGLTestSupport.h"
#include "jucebrenviklib/src/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/widgets/filterScreen/FilterModelScreens.h"
#include "wrapperlib/src/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using WrapperLib::MessageThread;

// The size of the effects panel's screens.
constexpr int kCombGLWidth = 164;
constexpr int kCombGLHeight = 66;

// The root view, keeping the last frame it read back on the render thread.
class CombGLRoot : public DeclarativeUI::ViewComp
{
public:
    CombGLRoot() : DeclarativeUI::ViewComp("root") {}

    void renderOpenGL() override
    {
        DeclarativeUI::ViewComp::renderOpenGL();
        if (!IsFrameRendered())
            return;
        const juce::Image image = testing::ReadBackOpenGLFrame(kCombGLWidth, kCombGLHeight);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mLast = image;
        }
        mFrames.Rendered();
    }

    // A frame with the state of the moment of the call; invalid when none
    // came within 5 s.
    juce::Image NextFrame(DeclarativeUI::SmartComponent& widget)
    {
        const int after = mFrames.Count() + 1;
        if (!mFrames.WaitBeyond(after,
                                [&] { MessageThread::CallSync([&] { widget.TriggerOpenGLRepaint(); }); }))
            return {};
        std::lock_guard<std::mutex> lock(mMutex);
        return mLast;
    }

private:
    std::mutex mMutex;
    juce::Image mLast;
    testing::OpenGLFrameCounter mFrames;
};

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
    std::unique_ptr<testing::OpenGLTestBaseView> view;
    std::unique_ptr<CombGLRoot> root;
    CombFilterScreen* screen = nullptr;
    MessageThread::CallSync(
        [&]
        {
            screen = new PanelCombScreen(&model, {1, 2, 3}, {"Delay", "Delay_Offset", "Gain"});
            view = std::make_unique<testing::OpenGLTestBaseView>();
            view->setBounds(0, 0, kCombGLWidth, kCombGLHeight);
            view->addToDesktop(0);
            view->setVisible(true);
            root = std::make_unique<CombGLRoot>();
            root->setBounds(0, 0, kCombGLWidth, kCombGLHeight);
            screen->setBounds(0, 0, kCombGLWidth, kCombGLHeight);
            root->addAndMakeVisible(screen);
            root->RegisterChild(screen);
            screen->InheritRenderContext();
            screen->UpdateAfterChildrenLoading();
            root->SetBaseView(view.get());
            root->InitOpenGL();
        });
    if (!view->WaitForVersion())
        GTEST_SKIP() << "the X display offers no OpenGL";
    EXPECT_NEAR(screen->GetCombFrequency(), 1000.0f, 0.01f);
    const juce::Image frame = root->NextFrame(*screen);
    ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
    EXPECT_TRUE(testing::MatchesApprovedPicture(frame, "flanger-teeth"));
    MessageThread::CallSync(
        [&]
        {
            root->ReleaseOpenGL();
            root.reset();
            view.reset();
        });
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
