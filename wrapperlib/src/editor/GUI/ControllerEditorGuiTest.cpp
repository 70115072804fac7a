#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <pthread.h>

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/WaitFor.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/FakeEngineLibrary.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/ControllerTasks.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/VST3/fixtures/VendorMessageRecorder.h"
#include "wrapperlib/src/editor/GUI/JucedBaseView.h"
#include "wrapperlib/src/editor/GUI/JucedUIBuilder.h"
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"
#include "wrapperlib/src/editor/GUI/fixtures/TestEditor.h"
#include "wrapperlib/src/model/Params/HostApplication.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ControllerRig;

std::atomic<int> gForks{0};

// The forks this process made so far (posix_spawn makes none).
int ForksSoFar()
{
    static const bool counting = pthread_atfork([] { ++gForks; }, nullptr, nullptr) == 0;
    EXPECT_TRUE(counting);
    return gForks.load();
}

struct GuiProduct
{
    explicit GuiProduct(const std::string& components = "<components/>")
    {
        // Resources of this build's version: a mismatch would be the
        // editor's error.
        std::string contents = fixture::FakeContents();
        const std::string version = "instrument_version_generated=\"1.0.0\"";
        contents.replace(contents.find(version), version.size(),
                         "instrument_version_generated=\"1.7.4.6366\"");
        rig.Write("Morv V.xml", contents);
        rig.Write("Morv V_gui.xml", fixture::GuiXml(components));
        rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
        controller = new fixture::EditorTestController();
        controller->GetResourcePaths().Locate(rig.Resources() + "/Morv V");
        EXPECT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
    }
    ~GuiProduct()
    {
        controller->terminate();
        controller->release();
    }

    testing::FakeEngineLibrary fake;
    ControllerRig rig;
    fixture::EditorTestController* controller = nullptr;
};

TEST(BaseControllerGuiTest, FirstViewLoadsTheGuiAndLaterViewsReuseIt)
{
    GuiProduct product;
    ::Brenvik::testing::LogCapture capture({"init", "gui", "timing"});
    int tasksRun = 0;
    product.controller->GetTasks().PushMidiTask([&](BaseController&) { ++tasksRun; });
    product.controller->GetTasks().PushMidiTask([&](BaseController&) { ++tasksRun; });

    Steinberg::IPlugView* first = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<Steinberg::IPlugView*>(product.controller->Editor().GetEditorView()), first);
    EXPECT_EQ(tasksRun, 2);
    EXPECT_EQ(product.controller->GetTasks().GetMidiTaskCount(), 0u);
    EXPECT_FALSE(product.controller->GetEditorLink().IsViewBusy(0));
    EXPECT_TRUE(capture.Matching("does not match its resources version").empty());
    EXPECT_EQ(capture.Matching("BaseController::createView : ").size(), 1u);

    JucedViewComp* root = product.controller->Editor().GetViewComponent();
    JucedUIBuilder* builder = product.controller->Editor().GetUIBuilder(0);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->GetLastError(), "");
    fixture::Flush();
    MessageThread::CallSync(
        [&] { EXPECT_EQ(root->GetBaseView(), product.controller->Editor().GetEditorView()); });

    first->release();
    EXPECT_EQ(product.controller->Editor().GetEditorView(), nullptr);
    MessageThread::CallSync([&] { EXPECT_EQ(root->GetSizeCheckTrigger(), nullptr); });

    Steinberg::IPlugView* second = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(product.controller->Editor().GetViewComponent(), root);
    EXPECT_EQ(product.controller->Editor().GetUIBuilder(0), builder);
    EXPECT_EQ(tasksRun, 2);
    second->release();
}

// Hosts ask for a view only to learn that there is an editor: that view
// builds nothing, and the first one a host sizes builds the editor. Nor
// does it fork the host: the toolkit's desktop, unmade in this fresh
// process, asks the desktop settings from child processes when made.
TEST(BaseControllerGuiTest, AViewTheHostOnlyProbesBuildsNoEditor)
{
    GuiProduct product(R"(<resolutions><resolution name="100%" w="240" h="120"/></resolutions>
        <components><smartcomponent title="Play" x="0" y="0" w="100" h="50"/></components>)");
    const int forks = ForksSoFar();
    for (int probe = 0; probe < 2; ++probe)
    {
        Steinberg::IPlugView* view = product.controller->createView("editor");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), Steinberg::kResultTrue);
        EXPECT_EQ(view->canResize(), Steinberg::kResultFalse);
        Steinberg::ViewRect imposed(0, 0, 300, 200);
        EXPECT_EQ(view->onSize(&imposed), Steinberg::kResultOk);
        view->release();
        EXPECT_EQ(product.controller->Editor().GetViewComponent(), nullptr);
        EXPECT_EQ(product.controller->Editor().GetUIBuilder(0), nullptr);
        EXPECT_EQ(product.controller->Editor().GetEditorView(), nullptr);
    }
    fixture::Flush();
    EXPECT_EQ(ForksSoFar(), forks);

    Steinberg::IPlugView* view = product.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    Steinberg::ViewRect constraint(10, 10, 20, 20);
    EXPECT_EQ(view->checkSizeConstraint(&constraint), Steinberg::kResultOk);
    EXPECT_EQ(std::vector<int32_t>({constraint.left, constraint.top, constraint.right, constraint.bottom}),
              std::vector<int32_t>({10, 10, 250, 130}));
    Steinberg::ViewRect size;
    EXPECT_EQ(view->getSize(&size), Steinberg::kResultOk);
    EXPECT_EQ(std::vector<int32_t>({size.left, size.top, size.right, size.bottom}),
              std::vector<int32_t>({0, 0, 240, 120}));
    JucedUIBuilder* builder = product.controller->Editor().GetUIBuilder(0);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->GetLastError(), "");
    JucedBaseView* editor = product.controller->Editor().GetEditorView();
    ASSERT_EQ(static_cast<Steinberg::IPlugView*>(editor), view);
    MessageThread::CallSync(
        [&]
        {
            EXPECT_NE(builder->FindComponent("Play"), nullptr);
            EXPECT_EQ(editor->GetRootView(), product.controller->Editor().GetViewComponent());
            EXPECT_EQ(editor->GetUIBuilder(), builder);
            EXPECT_TRUE(editor->IsGuiLoaded());
            EXPECT_EQ(editor->getWidth(), 240);
            EXPECT_EQ(editor->getHeight(), 120);
        });
    view->release();
}

TEST(BaseControllerGuiTest, TheHostsAboutBoxRequestOpensTheEditorsAboutPanel)
{
    GuiProduct product(R"(<resolutions><resolution name="100%" w="200" h="100"/></resolutions>
        <components><aboutpanel title="AboutPanel" x="0" y="0" w="100" h="50"/></components>)");
    // Without an editor there is nothing to open, and the check never opens.
    EXPECT_EQ(product.controller->openAboutBox(false), Steinberg::kResultOk);
    EXPECT_EQ(product.controller->openAboutBox(true), Steinberg::kResultOk);

    Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    JucedUIBuilder* builder = product.controller->Editor().GetUIBuilder(0);
    ASSERT_NE(builder, nullptr);
    ASSERT_NE(builder->FindComponent("AboutPanel"), nullptr) << builder->GetLastError();
    auto panelVisible = [&]
    {
        bool visible = false;
        MessageThread::CallSync([&] { visible = builder->FindComponent("AboutPanel")->isVisible(); });
        return visible;
    };
    MessageThread::CallSync([&] { builder->FindComponent("AboutPanel")->CloseComponent(); });
    EXPECT_EQ(product.controller->openAboutBox(true), Steinberg::kResultOk);
    EXPECT_FALSE(panelVisible());
    EXPECT_EQ(product.controller->openAboutBox(false), Steinberg::kResultOk);
    EXPECT_TRUE(panelVisible());
    view->release();
}

TEST(BaseControllerGuiTest, RebuildReplacesTheTreeOfTheOpenEditor)
{
    GuiProduct product;
    EXPECT_EQ(product.controller->GetEditorLink().RebuildGui(), 0u);
    Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    const juce::Component::SafePointer<JucedViewComp> before(product.controller->Editor().GetViewComponent());
    JucedBaseView* editor = product.controller->Editor().GetEditorView();

    MessageThread::CallSync([&] { EXPECT_TRUE(editor->Rebuild()); });
    JucedViewComp* after = product.controller->Editor().GetViewComponent();
    MessageThread::CallSync(
        [&]
        {
            EXPECT_EQ(before.getComponent(), nullptr);
            EXPECT_EQ(editor->GetRootView(), after);
            EXPECT_EQ(editor->GetUIBuilder(), product.controller->Editor().GetUIBuilder(0));
            EXPECT_EQ(after->getParentComponent(), editor);
        });
    EXPECT_FALSE(product.controller->GetEditorLink().IsViewBusy(0));
    view->release();
}

// A host that keeps its view past terminate: the view forgets the tree
// that goes, and its last release is still clean.
TEST(BaseControllerGuiTest, ViewHeldPastTerminateForgetsTheTree)
{
    GuiProduct product;
    Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    JucedBaseView* editor = product.controller->Editor().GetEditorView();
    product.controller->terminate();
    EXPECT_EQ(editor->GetRootView(), nullptr);
    Steinberg::ViewRect size;
    EXPECT_EQ(view->getSize(&size), Steinberg::kResultFalse);
    view->release();
}

// Each new view tells "PluginHostType" the host application detected, one
// of its 48 items, rather than the coarser family of the host workarounds.
TEST(BaseControllerGuiTest, EachViewTellsTheDetectedHostApplication)
{
    GuiProduct product;
    constexpr int32_t kPluginHostType = 15;
    const std::optional<uint32_t> id =
        product.controller->GetParameters().GetReservedInternalParamId(kPluginHostType, 0);
    ASSERT_TRUE(id);
    ASSERT_NE(product.controller->GetParameters().GetParameter(*id), nullptr);
    const std::pair<HostApplicationKind, std::string_view> cases[] = {
        {HostApplicationKind::kAppleLogic, "Apple Logic"},
        {HostApplicationKind::kCubase, "Steinberg Cubase"},
        {HostApplicationKind::kReaper, "Reaper"},
        {HostApplicationKind::kWaveform, "Waveform"},
        {HostApplicationKind::kUnknownHost, "Unknown Host"},
    };
    for (const auto& [host, name] : cases)
    {
        product.controller->SetDetectedHost(host);
        Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
        ASSERT_NE(view, nullptr);
        fixture::Flush();
        view->release();
        const float value = product.controller->GetParameters().GetParamFloatValue(*id);
        const long item = std::lround(value * static_cast<float>(kHostApplicationCount - 1));
        ASSERT_TRUE(item >= 0 && item < static_cast<long>(kHostApplicationCount)) << name << ": " << value;
        EXPECT_EQ(HostApplicationNames[static_cast<size_t>(item)], name);
    }
}

// An editor made while an NKS host is attached colours the host's whole
// keyboard once, 500 ms later; one made without an NKS host does not. The
// contents have no "FirstPlayableNote" and no "Split Point": a full refresh
// shows every key neutral (16).
TEST(BaseControllerGuiTest, AnEditorRefreshesTheNksLightGuideWhenAnNksHostIsAttached)
{
    GuiProduct product;
    fixture::VendorMessageRecorder host;
    auto received = [&]
    {
        size_t count = 0;
        MessageThread::CallSync([&] { count = host.messages.size(); });
        return count;
    };
    // A task due later than any refresh started before it: once it ran, a
    // refresh that was to come has come.
    auto settle = [&](int delayMs)
    {
        auto ran = std::make_shared<std::atomic<bool>>(false);
        MessageThread::CallSync(
            [&]
            {
                product.controller->GetTasks().ScheduleControllerTask(
                    delayMs, "settle", [ran](BaseController&) { *ran = true; });
            });
        ASSERT_TRUE(::Brenvik::testing::WaitFor([&] { return ran->load(); })) << "a delayed task never ran";
    };

    MessageThread::CallSync([&] { product.controller->GetNKSHostNotifier().SetSink(&host); });
    // Scheduled before the editor opens, this task is due before the
    // refresh: what the host has when it runs came too early.
    auto early = std::make_shared<std::atomic<long>>(-1);
    MessageThread::CallSync(
        [&]
        {
            product.controller->GetTasks().ScheduleControllerTask(
                400, "early",
                [early, &host](BaseController&) { *early = static_cast<long>(host.messages.size()); });
        });
    Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(::Brenvik::testing::WaitFor([&] { return received() >= 128; }))
        << "the light guide was not refreshed: " << received() << " messages";
    EXPECT_EQ(early->load(), 0) << "the light guide was refreshed before its delay";
    settle(1200); // a timer that repeats would send again meanwhile
    MessageThread::CallSync(
        [&]
        {
            std::array<int32_t, 128> neutral{};
            neutral.fill(16);
            EXPECT_EQ(host.messages.size(), 128u);
            EXPECT_EQ(host.Colours(), neutral);
        });
    view->release();

    MessageThread::CallSync(
        [&]
        {
            product.controller->GetNKSHostNotifier().SetSink(nullptr);
            host.messages.clear();
        });
    view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    MessageThread::CallSync([&] { product.controller->GetNKSHostNotifier().SetSink(&host); });
    settle(600);
    EXPECT_EQ(received(), 0u) << "an editor without an NKS host refreshed the light guide";
    MessageThread::CallSync([&] { product.controller->GetNKSHostNotifier().SetSink(nullptr); });
    view->release();
}

TEST(BaseControllerGuiTest, RemoteCommandsReachTheEditorsNamedWidgets)
{
    GuiProduct product(R"(<resolutions><resolution name="100%" w="200" h="100"/></resolutions>
        <components><smartcomponent title="Play" x="0" y="0" w="100" h="50"/></components>)");
    IControllerEditor& editor = product.controller->Editor();
    using Tokens = std::vector<std::string>;
    EXPECT_EQ(editor.RunRemoteCommand({"click", "Play"}), "Error: UIBuilder not ready yet");
    Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    JucedUIBuilder* builder = product.controller->Editor().GetUIBuilder(0);
    ASSERT_NE(builder, nullptr);
    const std::pair<Tokens, std::string> cases[] = {
        {{"click", "Play"}, "MouseClick Play"},
        {{"click", "Nope"}, "Error: Component doesn't exists "},
        {{"click", "Play", "x"}, "Error: incorrect number of arguments in command 'click'.\n"},
        {{"click", "playlist", "12"}, "Error, should be a number between 0-9"},
        {{"mouse", "down", "x", "Nope"}, "Error: Component doesn't exist Nope"},
        {{"mouse", "down", "x", "Play"}, "Simulated down"},
        {{"mouse", "up", "x", "Play"}, "Simulated up"},
        {{"mouse", "drag", "x", "Play"}, "Error:  Action not found drag"},
        {{"signal", "SetHeight", "Nope"}, "Error while sending signal : Nope"},
        {{"debug_repaint", "1"}, ""},
    };
    for (const auto& item : cases)
    {
        std::string got;
        MessageThread::CallSync([&] { got = editor.RunRemoteCommand(item.first); });
        EXPECT_EQ(got, item.second) << item.first[0] << " " << item.first[1];
    }
    bool hovered = false;
    bool visible = true;
    std::string signalled;
    MessageThread::CallSync(
        [&]
        {
            EXPECT_TRUE(product.controller->Editor().GetViewComponent()->GetDebugRepaints());
            EXPECT_EQ(editor.RunRemoteCommand({"mouse", "hover", "true", "Play"}), "Simulated hover");
            hovered = builder->FindComponent("Play")->IsHovered();
            signalled = editor.RunRemoteCommand({"signal", "CloseComponentVoid", "Play"});
            visible = builder->FindComponent("Play")->isVisible();
        });
    EXPECT_TRUE(hovered);
    EXPECT_EQ(signalled, "CloseComponentVoidPlay");
    EXPECT_FALSE(visible);
    view->release();
}

} // namespace
} // namespace Brenvik::WrapperLib
