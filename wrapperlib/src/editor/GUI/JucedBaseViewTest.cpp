#include "wrapperlib/src/editor/GUI/JucedBaseView.h"

#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/CornerComponents.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/fixtures/FakeRunLoop.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/model/Params/HostApplication.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::FakeRunLoop;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::ViewRect;

bool SameRect(const ViewRect& a, const ViewRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The host's side of the view: records the sizes asked, and answers as JUCE's
// hosting does, with onSize.
class FakeFrame : public Steinberg::IPlugFrame
{
public:
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, ViewRect* rect) override
    {
        requests.push_back(*rect);
        if (refuses)
            return kResultFalse;
        view->onSize(rect);
        return kResultTrue;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        if (runLoop != nullptr && Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
        {
            *object = runLoop;
            return kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // The requests the host's loop has made so far: it takes a turn first
    // (on the host's thread).
    const std::vector<ViewRect>& Requests()
    {
        if (runLoop != nullptr)
            runLoop->Turn();
        return requests;
    }

    std::vector<ViewRect> requests;
    FakeRunLoop ownLoop{true};
    FakeRunLoop* runLoop = &ownLoop;
    // A host that answers kResultFalse and leaves onSize to the view.
    bool refuses = false;
};

// The test's thread stands for the host's UI thread; the view and its root
// live on the plug-in's message thread.
class JucedBaseViewTest : public ::testing::Test
{
protected:
    JucedBaseViewTest()
    {
        MessageThread::CallSync(
            [&]
            {
                root = std::make_unique<JucedViewComp>();
                root->setSize(800, 500);
                ViewRect rect(0, 0, 800, 500);
                view = new JucedBaseView(nullptr, &rect, nullptr, root.get(), true);
                root->CreateSizeUpdaterTimer(view);
            });
    }
    ~JucedBaseViewTest() override
    {
        if (view != nullptr)
            view->release();
        MessageThread::CallSync([&] { root.reset(); });
    }
    template <typename Work> void OnMessageThread(Work&& work) { MessageThread::CallSync(work); }
    // Runs work on the message thread without the host's thread waiting for
    // it in a call of its own (which would run the host calls on return).
    void PostAndWait(std::function<void()> work)
    {
        std::promise<void> done;
        ASSERT_TRUE(MessageThread::Post(
            [&]
            {
                work();
                done.set_value();
            }));
        done.get_future().wait();
    }
    // A new view of controller over the root, at the first size.
    void ReopenView(BaseController* controller)
    {
        if (view != nullptr)
            view->release();
        MessageThread::CallSync(
            [&]
            {
                root->setSize(800, 500);
                ViewRect rect(0, 0, 800, 500);
                view = new JucedBaseView(controller, &rect, nullptr, root.get(), true);
                root->CreateSizeUpdaterTimer(view);
            });
    }

    MessageThread::ScopedUser user;
    std::unique_ptr<JucedViewComp> root;
    JucedBaseView* view = nullptr;
};

TEST_F(JucedBaseViewTest, HostQueriesAnswerFromTheRootSize)
{
    const std::pair<const char*, Steinberg::tresult> types[] = {{nullptr, kResultFalse},
                                                                {"", kResultFalse},
                                                                {"NSView", kResultFalse},
                                                                {"HIView", kResultFalse},
                                                                {"X11EmbedWindowID", kResultTrue}};
    for (const auto& [type, answer] : types)
        EXPECT_EQ(view->isPlatformTypeSupported(type), answer) << (type != nullptr ? type : "null");

    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_TRUE(SameRect(size, ViewRect(0, 0, 800, 500)));
    ViewRect constrained(10, 20, 99, 99);
    ASSERT_EQ(view->checkSizeConstraint(&constrained), kResultOk);
    EXPECT_TRUE(SameRect(constrained, ViewRect(10, 20, 810, 520)));
    EXPECT_EQ(view->canResize(), kResultFalse);
    EXPECT_EQ(view->getSize(nullptr), kResultFalse);
    EXPECT_EQ(view->checkSizeConstraint(nullptr), kResultFalse);
    EXPECT_EQ(view->onSize(nullptr), kResultOk);

    OnMessageThread([&] { view->SetRootView(nullptr); });
    EXPECT_EQ(view->getSize(&size), kResultFalse);
    EXPECT_EQ(view->checkSizeConstraint(&constrained), kResultFalse);
}

// An OpenGL frame painting the components holds the message thread for as
// long as it takes: the host's getSize answers from the root's shown size
// (bounds and zoom) without waiting for it.
TEST_F(JucedBaseViewTest, GetSizeFollowsTheRootWithoutWaitingForTheMessageThread)
{
    const std::pair<juce::AffineTransform, ViewRect> cases[] = {
        {juce::AffineTransform(), ViewRect(0, 0, 820, 520)},
        {juce::AffineTransform::scale(0.5f), ViewRect(0, 0, 410, 260)},
    };
    for (const auto& [zoom, expected] : cases)
    {
        const juce::AffineTransform transform = zoom;
        OnMessageThread(
            [&]
            {
                root->setSize(820, 520);
                root->setTransform(transform);
            });
        std::promise<void> holding;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        ASSERT_TRUE(MessageThread::Post(
            [&holding, released]
            {
                holding.set_value();
                released.wait();
            }));
        holding.get_future().wait();
        auto answer = std::async(std::launch::async,
                                 [&]
                                 {
                                     ViewRect size;
                                     const Steinberg::tresult result = view->getSize(&size);
                                     return std::make_pair(result, size);
                                 });
        const bool answered = answer.wait_for(::Brenvik::testing::kEventWait) == std::future_status::ready;
        release.set_value();
        ASSERT_TRUE(answered) << "getSize waited for the message thread";
        const auto [result, size] = answer.get();
        EXPECT_EQ(result, kResultOk);
        EXPECT_TRUE(SameRect(size, expected)) << size.getWidth() << "x" << size.getHeight();
    }
}

TEST_F(JucedBaseViewTest, OnSizeTakesTheSizeAndKeepsThePlace)
{
    ViewRect moved(50, 60, 950, 760);
    ASSERT_EQ(view->onSize(&moved), kResultOk);
    OnMessageThread(
        [&]
        {
            EXPECT_EQ(view->getBounds(), juce::Rectangle<int>(0, 0, 900, 700));
            // Not a size the root asked for: the root fills the view.
            EXPECT_EQ(root->getBounds(), juce::Rectangle<int>(0, 0, 900, 700));
        });
    EXPECT_TRUE(SameRect(view->getRect(), moved));
}

TEST_F(JucedBaseViewTest, AttachWithoutParentOrWithAnotherPlatformIsRefused)
{
    ::Brenvik::testing::LogCapture capture({"gui"});
    int parent = 0;
    EXPECT_EQ(view->attached(nullptr, "X11EmbedWindowID"), kResultFalse);
    EXPECT_EQ(view->attached(&parent, "NSView"), kResultFalse);
    EXPECT_EQ(capture.Matching("JucedBaseView::attached called with a null parent.").size(), 1u);
    EXPECT_EQ(capture.Matching("JucedBaseView::attached called with unsupported type NSView").size(), 1u);
    OnMessageThread([&] { EXPECT_FALSE(view->isOnDesktop()); });
    EXPECT_FALSE(view->isAttached());
}

TEST_F(JucedBaseViewTest, RootSizeReachesTheHostOnlyWhenAskedFor)
{
    FakeFrame frame;
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    OnMessageThread(
        [&]
        {
            view->ResizeHostToRoot(false);
            EXPECT_TRUE(frame.requests.empty());
            root->setSize(820, 520);
            view->ResizeHostToRoot(true);
        });
    // The root's own resize asks as well; the last request is the root's size.
    ASSERT_FALSE(frame.Requests().empty());
    EXPECT_TRUE(SameRect(frame.requests.back(), ViewRect(0, 0, 820, 520)));
    OnMessageThread([&] { EXPECT_EQ(view->getBounds().getWidth(), 820); });
    view->setFrame(nullptr);
}

TEST_F(JucedBaseViewTest, ScaleCornerDragResizesTheHostWindow)
{
    FakeFrame frame;
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    OnMessageThread(
        [&]
        {
            JuceBrenvikLib::DeclarativeUI::UIBuilder builder(nullptr, nullptr, root.get(), 0);
            JuceBrenvikLib::ScaleCornerComponent corner("corner", builder, {}, 0.5f);
            corner.setBounds(784, 484, 16, 16);
            root->addAndMakeVisible(corner);
            corner.UpdateAfterChildrenLoading();
            const auto drag = [&corner](float dx, float dy)
            {
                return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                                        {5.0f + dx, 5.0f + dy}, juce::ModifierKeys::leftButtonModifier, 0.0f,
                                        0.0f, 0.0f, 0.0f, 0.0f, &corner, &corner, juce::Time(1), {5.0f, 5.0f},
                                        juce::Time(1), 1, true);
            };
            frame.requests.clear();
            corner.mouseDown(drag(0.0f, 0.0f));
            corner.mouseDrag(drag(-200.0f, -100.0f));
            root->removeChildComponent(&corner);
        });
    // The request is narrower than the editor: the width follows the height,
    // and the host is asked for the new size.
    ASSERT_FALSE(frame.Requests().empty());
    const ViewRect& asked = frame.requests.back();
    EXPECT_TRUE(SameRect(asked, ViewRect(0, 0, 640, 400)))
        << asked.left << "," << asked.top << " " << asked.right << "x" << asked.bottom;
    view->setFrame(nullptr);
}

TEST_F(JucedBaseViewTest, WithARunLoopTheHostsThreadMakesTheLastRequest)
{
    FakeRunLoop loop;
    FakeFrame frame;
    frame.runLoop = &loop;
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    ASSERT_NE(loop.timer, nullptr);
    // Asked on the message thread while the host's thread is elsewhere.
    PostAndWait(
        [&]
        {
            root->setSize(700, 400);
            view->ResizeHostToRoot(true);
            root->setSize(900, 600);
            view->ResizeHostToRoot(true);
        });
    EXPECT_TRUE(frame.requests.empty());
    loop.timer->onTimer();
    ASSERT_EQ(frame.requests.size(), 1u);
    EXPECT_TRUE(SameRect(frame.requests[0], ViewRect(0, 0, 900, 600)));
    loop.timer->onTimer();
    EXPECT_EQ(frame.requests.size(), 1u);

    view->setFrame(nullptr);
    EXPECT_EQ(loop.timer, nullptr);
}

// A loop that watches descriptors is woken only when a call waits: nothing
// polls the view while the editor rests.
TEST_F(JucedBaseViewTest, ARunLoopWatchingADescriptorIsWokenOnlyByACall)
{
    FakeRunLoop loop;
    loop.watchesDescriptors = true;
    FakeFrame frame;
    frame.runLoop = &loop;
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    EXPECT_EQ(loop.timer, nullptr);
    ASSERT_NE(loop.events, nullptr);
    EXPECT_FALSE(loop.IsWatchedReadable());
    PostAndWait(
        [&]
        {
            root->setSize(700, 400);
            view->ResizeHostToRoot(true);
        });
    EXPECT_TRUE(frame.requests.empty());
    ASSERT_TRUE(loop.IsWatchedReadable());
    loop.events->onFDIsSet(loop.watched);
    ASSERT_EQ(frame.requests.size(), 1u);
    EXPECT_TRUE(SameRect(frame.requests[0], ViewRect(0, 0, 700, 400)));
    // Read: the loop rests until the next call.
    EXPECT_FALSE(loop.IsWatchedReadable());

    view->setFrame(nullptr);
    EXPECT_EQ(loop.events, nullptr);
}

TEST_F(JucedBaseViewTest, LastReleaseDestroysTheViewAndFreesTheRoot)
{
    FakeRunLoop loop;
    FakeFrame frame;
    frame.runLoop = &loop;
    view->setFrame(&frame);
    juce::Component::SafePointer<juce::Component> watch;
    OnMessageThread(
        [&]
        {
            watch = view;
            // The size checks follow events: no timer of the view's or the root's.
            EXPECT_NE(root->GetSizeCheckTrigger(), nullptr);
            EXPECT_EQ(root->GetSizeUpdater(), nullptr);
        });
    view->addRef();
    EXPECT_EQ(view->release(), 1u);
    view->release();
    view = nullptr;
    // The host's run loop no longer calls into the view.
    EXPECT_EQ(loop.timer, nullptr);
    OnMessageThread(
        [&]
        {
            EXPECT_EQ(watch.getComponent(), nullptr);
            EXPECT_EQ(root->GetSizeUpdater(), nullptr);
            EXPECT_EQ(root->GetSizeCheckTrigger(), nullptr);
            EXPECT_EQ(root->GetBaseView(), nullptr);
            EXPECT_EQ(root->getParentComponent(), nullptr);
        });
}

// The tests that move the display's keyboard run on a display of their own:
// another test's window on a shared one may take the keyboard meanwhile.
class JucedBaseViewFocusTest : public JucedBaseViewTest
{
};

// No timer watches the window: whether the editor shows reaches the
// controller at the change itself (put in a window, hidden, shown), and so
// does the keyboard focus.
TEST_F(JucedBaseViewFocusTest, TheWindowWatchFollowsTheViewsOwnChanges)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "no display";
    auto* controller = new fixture::TestController();
    ReopenView(controller);
    struct Step
    {
        const char* what;
        std::function<void(JucedBaseView&)> change;
        bool visible;
    };
    const Step steps[] = {
        {"shown in no window", [](JucedBaseView& v) { v.setVisible(true); }, false},
        {"put in a window", [](JucedBaseView& v) { v.addToDesktop(0); }, true},
        {"hidden", [](JucedBaseView& v) { v.setVisible(false); }, false},
        {"shown", [](JucedBaseView& v) { v.setVisible(true); }, true},
        {"hidden, into another window",
         [](JucedBaseView& v)
         {
             v.setVisible(false);
             v.removeFromDesktop();
             v.addToDesktop(0);
         },
         false},
        {"shown again", [](JucedBaseView& v) { v.setVisible(true); }, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        OnMessageThread(
            [&]
            {
                step.change(*view);
                EXPECT_EQ(view->IsGuiVisible(), step.visible);
                EXPECT_EQ(controller->GetEditorLink().IsGuiVisible(), step.visible);
            });
    }
    OnMessageThread(
        [&]
        {
            view->setVisible(true);
            view->setWantsKeyboardFocus(true);
            view->grabKeyboardFocus();
            EXPECT_TRUE(view->IsKeyWindow());
            view->giveAwayKeyboardFocus();
            EXPECT_EQ(view->IsKeyWindow(), view->getPeer()->isFocused());
            view->removeFromDesktop();
        });
    ReopenView(nullptr);
    controller->release();
}

// The keyboard gone to another window takes the editor's tooltip with it.
TEST_F(JucedBaseViewFocusTest, LosingTheKeyboardToAnotherWindowHidesTheTooltip)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "no display";
    Brenvik::testing::TempFolder folder;
    const std::string main = folder.Write(
        "main.xml", R"(<rootnode syntax_version="2"><sharedcomponents><text_tooltip/></sharedcomponents>
        <components><smartcomponent title="save" x="10" y="10" w="50" h="20" tooltip="Saves"/></components>
        </rootnode>)");
    std::unique_ptr<JuceBrenvikLib::DeclarativeUI::UIBuilder> builder;
    view->release();
    view = nullptr;
    OnMessageThread(
        [&]
        {
            builder =
                std::make_unique<JuceBrenvikLib::DeclarativeUI::UIBuilder>(nullptr, nullptr, root.get(), 0);
            ASSERT_TRUE(builder->BuildUI(main)) << builder->GetLastError();
            ViewRect rect(0, 0, 800, 500);
            view = new JucedBaseView(nullptr, &rect, builder.get(), root.get(), /*guiBuilt=*/true);
            root->CreateSizeUpdaterTimer(view);
        });
    ASSERT_NE(view, nullptr);
    OnMessageThread(
        [&]
        {
            JuceBrenvikLib::TextTooltipManager* tooltips = builder->GetTextTooltipManager();
            ASSERT_NE(tooltips, nullptr);
            auto* save = builder->FindComponent("save");
            ASSERT_NE(save, nullptr);
            view->addToDesktop(0);
            view->setVisible(true);
            view->setWantsKeyboardFocus(true);
            view->grabKeyboardFocus();
            ASSERT_TRUE(view->IsKeyWindow());
            tooltips->onSmartComponentMouseEnter(save, save->MakeSyntheticMouseEvent());
            ASSERT_EQ(tooltips->GetCurrentComponent(), save);

            juce::Component other;
            other.setWantsKeyboardFocus(true);
            other.setBounds(900, 0, 50, 50);
            other.addToDesktop(0);
            other.setVisible(true);
            other.grabKeyboardFocus();
            ASSERT_TRUE(other.hasKeyboardFocus(false));
            EXPECT_FALSE(view->IsKeyWindow());
            EXPECT_EQ(tooltips->GetCurrentComponent(), nullptr);
            other.removeFromDesktop();
            view->removeFromDesktop();
        });
    view->release();
    view = nullptr;
    // The build's process-wide look and feel goes, as with the last plug-in
    // instance.
    OnMessageThread(
        [&]
        {
            builder.reset();
            JuceBrenvikLib::ALookAndFeel::DestroyInstance();
        });
}

// A host that refuses the editor's size request: Cubase in the VST 2
// wrapper never follows with onSize, so the view calls it itself; Reaper
// and Wavelab in the AU wrapper have the editor repainted at every size
// check. The rules go by the host application detected.
TEST_F(JucedBaseViewTest, RefusedResizeIsAnsweredByTheDetectedHostsRule)
{
    struct Case
    {
        HostApplicationKind host;
        const char* wrapper;
        bool onSizeCalled;
        bool repaintAlways;
    };
    const char* vst2 = kVst2WrapperHostName;
    const char* au = kAuWrapperHostName;
    const Case cases[] = {
        {HostApplicationKind::kUnknownHost, vst2, false, false},
        {HostApplicationKind::kUnknownHost, au, false, false},
        {HostApplicationKind::kCubase4, vst2, true, false},
        {HostApplicationKind::kCubase, vst2, true, false},
        {HostApplicationKind::kCubase, au, false, false},
        {HostApplicationKind::kNuendo3, vst2, false, false},
        {HostApplicationKind::kReaper, au, false, true},
        {HostApplicationKind::kReaper, vst2, false, false},
        {HostApplicationKind::kWavelab5, au, false, true},
        {HostApplicationKind::kWavelab, au, false, true},
        {HostApplicationKind::kBitwigStudio, au, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(HostApplicationNames[ToCode(c.host)]) + " in " + c.wrapper);
        auto* controller = new fixture::TestController();
        controller->SetDetectedHost(c.host);
        controller->mHostName = c.wrapper;
        ReopenView(controller);
        FakeFrame frame;
        frame.refuses = true;
        ASSERT_EQ(view->setFrame(&frame), kResultOk);
        OnMessageThread([&] { root->setSize(820, 520); });
        EXPECT_TRUE(::Brenvik::testing::WaitFor([&] { return !frame.Requests().empty(); }));
        EXPECT_TRUE(
            SameRect(view->getRect(), c.onSizeCalled ? ViewRect(0, 0, 820, 520) : ViewRect(0, 0, 800, 500)));
        OnMessageThread(
            [&]
            {
                EXPECT_EQ(root->IsRepaintAlways(), c.repaintAlways);
                // Repainting at every check needs the periodic check.
                EXPECT_EQ(root->GetSizeUpdater() != nullptr, c.repaintAlways);
            });
        view->setFrame(nullptr);
        ReopenView(nullptr);
        OnMessageThread([&] { root->SetRepaintAlways(false); });
        controller->release();
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
