/*
 * Drives the plug-in's editor through the host's view interface and checks what the controller,
 * the widget tree and attached hardware or hosts see of it. Most tests make a GuiProduct, which
 * writes the contents and GUI description and initializes a controller; they open a view, inspect
 * the tree through Editor() and release the view before the product goes. A tree outlives its view
 * and is reused by the next one, so what must influence loading is set before the first view or
 * followed by a reload. Widgets are mostly touched inside MessageThread::CallSync, whose results
 * are read from captured locals afterwards.
 */
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <pthread.h>

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/FakeBrowserView.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/SampleMissingPopup.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/FakeEngineLibrary.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexShared.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexUIBuilder.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/VST3/ControllerTasks.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/VST3/fixtures/VendorMessageRecorder.h"
#include "wrapperlib/src/core/actions/ActionsContext.h"
#include "wrapperlib/src/core/actions/SamplesManager.h"
#include "wrapperlib/src/editor/GUI/JucedBaseView.h"
#include "wrapperlib/src/editor/GUI/JucedUIBuilder.h"
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"
#include "wrapperlib/src/editor/GUI/X11FocusRegain.h"
#include "wrapperlib/src/editor/GUI/fixtures/TestEditor.h"
#include "wrapperlib/src/model/Params/HostApplication.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ControllerRig;

// Atomic because the handler runs in whichever thread forks. The count covers the whole process
// and starts with the first call of ForksSoFar, so a test can use only the difference between two
// readings.
std::atomic<int> gForks{0};

// The forks this process made so far (posix_spawn makes none).
int ForksSoFar()
{
    // The static registers the handler once, at the first call; registering it again would count
    // each fork twice. It is the prepare handler, which runs in the parent before the fork, so the
    // increment lands in this process's memory.
    static const bool counting = pthread_atfork([] { ++gForks; }, nullptr, nullptr) == 0;
    // If the registration failed the count would stay at 0, and a comparison of two readings would
    // pass without showing anything.
    EXPECT_TRUE(counting);
    return gForks.load();
}

// A controller ready to open an editor, with its resources on disk. The destructor's body runs
// before the members go, so the controller is terminated and released while the rig's files and
// the fake engine are still there.
struct GuiProduct
{
    // The text is passed on to GuiXml and may hold a resolutions element ahead of the components.
    // Tests that check sizes give one, such as w="240" h="120"; the default is an empty list of
    // components.
    explicit GuiProduct(const std::string& components = "<components/>")
    {
        // Resources of this build's version: a mismatch would be the
        // editor's error.
        std::string contents = fixture::FakeContents();
        const std::string version = "instrument_version_generated=\"1.0.0\"";
        // FakeContents must hold this exact attribute text: if it does not, find gives npos and
        // replace throws std::out_of_range, so the two have to change together.
        contents.replace(contents.find(version), version.size(),
                         "instrument_version_generated=\"1.7.4.6366\"");
        rig.Write("Morv V.xml", contents);
        rig.Write("Morv V_gui.xml", fixture::GuiXml(components));
        rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
        // The raw pointer owns the reference the controller is created with, which the
        // destructor's release gives back. Views opened by a test hold references of their own and
        // are released by that test.
        controller = new fixture::EditorTestController();
        // The path is a base name without extension: "Morv V.xml" and "Morv V_gui.xml" both start
        // with it. The files, the engine link and this path are in place before initialize runs.
        controller->GetResourcePaths().Locate(rig.Resources() + "/Morv V");
        EXPECT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
    }
    ~GuiProduct()
    {
        // A test may have terminated the controller already, as the one that holds its view past
        // terminate does, so this can be a second call on the same object.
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
    // Both tasks wait in the queue before there is a view. The counter tells whether opening the
    // view ran them, and its staying at 2 after the second view shows that they were taken off the
    // queue rather than run again.
    int tasksRun = 0;
    product.controller->GetTasks().PushMidiTask([&](BaseController&) { ++tasksRun; });
    product.controller->GetTasks().PushMidiTask([&](BaseController&) { ++tasksRun; });

    Steinberg::IPlugView* first = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(first, nullptr);
    // The cast brings the editor to its IPlugView base before comparing, since the address of a
    // base can differ from that of the whole object.
    EXPECT_EQ(static_cast<Steinberg::IPlugView*>(product.controller->Editor().GetEditorView()), first);
    EXPECT_EQ(tasksRun, 2);
    EXPECT_EQ(product.controller->GetTasks().GetMidiTaskCount(), 0u);
    EXPECT_FALSE(product.controller->GetEditorLink().IsViewBusy(0));
    EXPECT_TRUE(capture.Matching("does not match its resources version").empty());
    // One line in the log for one opened view. The capture was started after the product was made,
    // so nothing logged by initialize is among its lines.
    EXPECT_EQ(capture.Matching("BaseController::createView : ").size(), 1u);

    JucedViewComp* root = product.controller->Editor().GetViewComponent();
    JucedUIBuilder* builder = product.controller->Editor().GetUIBuilder(0);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->GetLastError(), "");
    fixture::Flush();
    MessageThread::CallSync(
        [&] { EXPECT_EQ(root->GetBaseView(), product.controller->Editor().GetEditorView()); });

    // The release ends the editor view but not the tree: the controller no longer has a view,
    // while root stays valid and has merely lost its size check trigger. That is why root can
    // still be used on the next lines.
    first->release();
    EXPECT_EQ(product.controller->Editor().GetEditorView(), nullptr);
    MessageThread::CallSync([&] { EXPECT_EQ(root->GetSizeCheckTrigger(), nullptr); });

    Steinberg::IPlugView* second = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(second, nullptr);
    // The same addresses as before, while the first tree was alive all along, mean that the second
    // view took over the tree and its builder instead of loading the GUI again.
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
    // Read after the product is made, so that a fork during its setup does not count against the
    // probes.
    const int forks = ForksSoFar();
    // The second round shows that a probe leaves nothing behind that would make the next one
    // build.
    for (int probe = 0; probe < 2; ++probe)
    {
        Steinberg::IPlugView* view = product.controller->createView("editor");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), Steinberg::kResultTrue);
        EXPECT_EQ(view->canResize(), Steinberg::kResultFalse);
        // Being told a size is not yet asking for the editor's: onSize accepts 300 by 200 and
        // builds nothing. Nor does that size stick, as the view opened after the probes reports
        // 240 by 120.
        Steinberg::ViewRect imposed(0, 0, 300, 200);
        EXPECT_EQ(view->onSize(&imposed), Steinberg::kResultOk);
        view->release();
        // These are checked after the release on purpose. A tree outlives its view, so a null
        // component here means that none was built, not that one was built and has gone with the
        // view.
        EXPECT_EQ(product.controller->Editor().GetViewComponent(), nullptr);
        EXPECT_EQ(product.controller->Editor().GetUIBuilder(0), nullptr);
        EXPECT_EQ(product.controller->Editor().GetEditorView(), nullptr);
    }
    fixture::Flush();
    EXPECT_EQ(ForksSoFar(), forks);

    Steinberg::IPlugView* view = product.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    // This question is what makes the editor, although the view is never attached. The answer
    // keeps the host's corner and replaces the extent by the resolution's: left 10 and top 10
    // stay, right becomes 10 + 240 = 250 and bottom 10 + 120 = 130.
    Steinberg::ViewRect constraint(10, 10, 20, 20);
    EXPECT_EQ(view->checkSizeConstraint(&constraint), Steinberg::kResultOk);
    EXPECT_EQ(std::vector<int32_t>({constraint.left, constraint.top, constraint.right, constraint.bottom}),
              std::vector<int32_t>({10, 10, 250, 130}));
    // Unlike the constraint, the view's own size is given from the origin, so the same 240 by 120
    // comes back as 0, 0, 240, 120.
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
    // Still ok without an editor: a host gets no error for asking too early. The argument true
    // only asks whether the box could be opened, false opens it.
    EXPECT_EQ(product.controller->openAboutBox(true), Steinberg::kResultOk);

    Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    JucedUIBuilder* builder = product.controller->Editor().GetUIBuilder(0);
    ASSERT_NE(builder, nullptr);
    ASSERT_NE(builder->FindComponent("AboutPanel"), nullptr) << builder->GetLastError();
    // Looks the panel up afresh at each call and reads its visibility on the message thread. It
    // needs the panel to exist, which the assertion before it has settled.
    auto panelVisible = [&]
    {
        bool visible = false;
        MessageThread::CallSync([&] { visible = builder->FindComponent("AboutPanel")->isVisible(); });
        return visible;
    };
    // The panel is closed first so that its visibility afterwards can come only from openAboutBox.
    // The check with true must leave it hidden, and the request with false must show it.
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
    // With no editor open there is nothing to rebuild, and the count returned is 0.
    EXPECT_EQ(product.controller->GetEditorLink().RebuildGui(), 0u);
    Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    // A SafePointer turns null when its component is deleted. Comparing plain addresses would not
    // do, because the new tree could be allocated where the old one was.
    const juce::Component::SafePointer<JucedViewComp> before(product.controller->Editor().GetViewComponent());
    JucedBaseView* editor = product.controller->Editor().GetEditorView();

    // The editor view stays the same object through the rebuild; what changes is the tree inside
    // it. The host's pointer to the view therefore remains usable, and the new tree has to be made
    // a child of that same editor.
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
    // The view is marked busy only while it is being built, so the mark has to be gone again after
    // a rebuild as after a first load.
    EXPECT_FALSE(product.controller->GetEditorLink().IsViewBusy(0));
    view->release();
}

// A keyboard without screens of its own shows the loaded preset again once
// the editor is rebuilt.
TEST(BaseControllerGuiTest, RebuildRefreshesTheDisplayOfAKeyboardWithoutScreens)
{
    GuiProduct product;
    Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    OutputHWManager* hardware = nullptr;
    MessageThread::CallSync(
        [&]
        {
            // The manager is made after the editor was opened. What its display remembers later
            // can then come only from the rebuild, not from the first load.
            product.controller->GetHardwareControls().CreateOutputHWManager();
            hardware = product.controller->GetHardwareControls().GetOutputHWManager();
            // A null root is what makes this a keyboard without screens, and the remembered
            // display has to start empty: otherwise finding "Preset" in it after the rebuild would
            // prove nothing.
            ASSERT_EQ(hardware->GetSysexScreenTree().Root(), nullptr);
            EXPECT_TRUE(hardware->GetRememberedDisplay().empty());
        });
    ASSERT_NE(hardware, nullptr);
    JucedBaseView* editor = product.controller->Editor().GetEditorView();
    MessageThread::CallSync([&] { EXPECT_TRUE(editor->Rebuild()); });
    MessageThread::CallSync(
        [&]
        {
            EXPECT_EQ(hardware->GetSysexScreenTree().Root(), nullptr);
            EXPECT_NE(hardware->GetRememberedDisplay().find("Preset"), std::string::npos)
                << hardware->GetRememberedDisplay();
            // Released on the message thread, where it was made, and while the controller that
            // holds it is still alive.
            product.controller->GetHardwareControls().ReleaseOutputHWManager();
        });
    view->release();
}

// What the building of an editor, first or rebuilt, leaves the new tree to
// find: the macro mappings holding back the slot parameters' changes and,
// in a rebuild, the browser letting go of the old tree's views; the
// keyboard's screens are built again from their file.
TEST(BaseControllerGuiTest, RebuildRefreshesTheMappingsFreesTheBrowserAndRebuildsTheKeyboardScreens)
{
    // What the state was in the middle of a build. The flags are back to false by the time a build
    // returns, so they can be observed only from inside it.
    struct Seen
    {
        bool building = false;
        bool ignoringSlotParams = false;
        juce::Component* browserView = nullptr;
    };
    class RecordingEditor : public fixture::TestEditor
    {
    public:
        using TestEditor::TestEditor;
        // Called in each build, first or rebuilt, at the point where the new tree is about to be
        // made. The state is read before the base class does its work, so it shows what the caller
        // prepared rather than what the making of the tree changed.
        void CreateViewComponent() override
        {
            seen.building = mController.GetParameters().GetSlot(0, /*live=*/false).mBuildingUI;
            seen.ignoringSlotParams = mController.GetParamMappingMgr().mIgnoreSlotParams;
            const JuceBrenvikLib::PresetBrowserController* browser =
                mController.GetPresetManager()->GetBrowserController();
            // Without a browser controller this is null too, the same as a browser that let go of
            // its view. The test therefore asserts that a controller exists before it relies on
            // the null.
            seen.browserView = browser != nullptr ? browser->GetBrowserComponent() : nullptr;
            TestEditor::CreateViewComponent();
        }
        Seen seen;
    };
    GuiProduct product;
    RecordingEditor& recording = fixture::InstallTestEditor<RecordingEditor>(*product.controller);
    // The first editor is made the same way.
    Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(recording.seen.building);
    EXPECT_TRUE(recording.seen.ignoringSlotParams);
    EXPECT_FALSE(product.controller->GetParameters().GetSlot(0, false).mBuildingUI);
    EXPECT_FALSE(product.controller->GetParamMappingMgr().mIgnoreSlotParams);
    // Forgets what the first build recorded; without this, the values expected after the rebuild
    // could be left over from it.
    recording.seen = {};
    JucedBaseView* editor = product.controller->Editor().GetEditorView();
    JuceBrenvikLib::PresetBrowserController* browser =
        product.controller->GetPresetManager()->GetBrowserController();
    ASSERT_NE(browser, nullptr);

    // Writes the keyboard's screen file with a single button of the given title, over the file of
    // the previous call. The screens are built from "Before", then the file is changed to "After"
    // without telling the manager, so only a rebuild that reads the file again can know the new
    // title.
    const auto screens = [&](const std::string& button)
    {
        product.rig.Write("controllers/browser/Dorvel mk3-generated.xml",
                          R"(<rootnode><syxcomponents><drv3_browser title="Browser"><drv3_button title=")" +
                              button + R"(" index="1"/></drv3_browser></syxcomponents></rootnode>)");
    };
    screens("Before");
    // Optional so that the view can be made and destroyed inside CallSync blocks, although it has
    // to live across several of them.
    std::optional<Brenvik::testing::FakeBrowserView> browserView;
    OutputHWManager* hardware = nullptr;
    MessageThread::CallSync(
        [&]
        {
            product.controller->GetHardwareControls().CreateOutputHWManager();
            hardware = product.controller->GetHardwareControls().GetOutputHWManager();
            ASSERT_TRUE(hardware->BuildSysexBrowser("Dorvel mk3", true));
            browserView.emplace();
            // The controller gets the address of the fake view and so has a view to let go of. Had
            // it none, the null recorded during the rebuild would be there without the rebuild
            // doing anything.
            browser->setBrowserComponent(&*browserView);
        });
    ASSERT_NE(hardware, nullptr);
    screens("After");

    MessageThread::CallSync([&] { EXPECT_TRUE(editor->Rebuild()); });
    EXPECT_TRUE(recording.seen.building);
    EXPECT_TRUE(recording.seen.ignoringSlotParams);
    EXPECT_EQ(recording.seen.browserView, nullptr);
    EXPECT_FALSE(product.controller->GetParameters().GetSlot(0, false).mBuildingUI);
    EXPECT_FALSE(product.controller->GetParamMappingMgr().mIgnoreSlotParams);
    MessageThread::CallSync(
        [&]
        {
            // The components are looked up by title. "Before" has to be gone as well: the new
            // screens replace the old ones instead of being added to them.
            const auto& components = hardware->GetSysexScreenTree().Shared()->components;
            EXPECT_EQ(components.count("After"), 1u);
            EXPECT_EQ(components.count("Before"), 0u);
        });

    // Without a browser controller the rebuild is refused and the flags are
    // as they were.
    MessageThread::CallSync(
        [&]
        {
            // The rebuild above has already made the browser let go of this view, so it can be
            // destroyed ahead of the controller that pointed to it.
            browserView.reset();
            product.controller->GetPresetManager()->SetBrowserController(nullptr);
            // EXPECT_THROW checks the type alone, so the inner handler compares the text and
            // throws the exception on for the outer check to see. An exception of another type
            // passes the inner handler by and fails the outer one.
            EXPECT_THROW(
                {
                    try
                    {
                        editor->RebuildGui();
                    }
                    catch (const std::runtime_error& error)
                    {
                        EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet");
                        throw;
                    }
                },
                std::runtime_error);
        });
    // The refused rebuild left by an exception, yet neither flag may stay set: a set
    // mIgnoreSlotParams would keep holding back the slot parameters' changes.
    EXPECT_FALSE(product.controller->GetParameters().GetSlot(0, false).mBuildingUI);
    EXPECT_FALSE(product.controller->GetParamMappingMgr().mIgnoreSlotParams);
    MessageThread::CallSync([&] { product.controller->GetHardwareControls().ReleaseOutputHWManager(); });
    view->release();
}

// A slot's samples manager as the missing-samples popup hears it.
class ReportingSamples : public ISamplesManager
{
public:
    // The one parameter this manager answers for; Report uses the same id.
    std::vector<int32_t> GetSampleParamIds() const override { return {1000001}; }
    std::vector<std::string> GetAcceptedExtensions() const override { return {".wav"}; }
    unsigned int SetSamplePath(const std::string&, int32_t, int32_t) override { return 0; }
    void Report(unsigned int status)
    {
        // Goes over a copy of the listeners, so that one which adds or removes itself while it is
        // told does not invalidate the loop's iterator.
        for (IListener* listener : std::set<IListener*>(mListeners))
            listener->OnSampleStatusChanged(1000001, status, "Kits/kick.wav");
    }
};

// The editor's missing-samples popup hears what a samples manager misses
// once it is shown the manager.
TEST(BaseControllerGuiTest, TheMissingSamplesPopupListsWhatAManagerMisses)
{
    // Outlives the editor, as a slot's manager does.
    ReportingSamples samples;
    // The popup's parts carry its title as a prefix. The top part covers y 0 to 60 and the bottom
    // part 140 to 200, which leaves 80 units of the popup's height between them.
    GuiProduct product(R"(<resolutions><resolution name="100%" w="700" h="300"/></resolutions><components>
        <sample-missing-popup title="SampleMissingPopup" x="0" y="0" w="600" h="200">
          <smartcomponent title="SampleMissingPopup Top" x="0" y="0" w="600" h="60"/>
          <smartcomponent title="SampleMissingPopup Bottom" x="0" y="140" w="600" h="60">
            <button title="SampleMissingPopup Ok Button" x="250" y="10" w="100" h="40"/>
          </smartcomponent>
        </sample-missing-popup></components>)");
    Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    MessageThread::CallSync(
        [&]
        {
            auto* popup = dynamic_cast<JuceBrenvikLib::SampleMissingPopup*>(
                product.controller->Editor().GetUIBuilder(0)->FindComponent("SampleMissingPopup"));
            ASSERT_NE(popup, nullptr);
            // Shown twice on purpose: the popup must be registered with the manager once, or a
            // single missing file would be reported to it twice.
            product.controller->Editor().ShowMissingSamplesOf(samples);
            product.controller->Editor().ShowMissingSamplesOf(samples);
            EXPECT_EQ(samples.GetListeners().size(), 1u);
            samples.Report(ISamplesManager::PathNotFoundInIndexer);
            EXPECT_EQ(popup->GetRows().size(), 1u);
        });
    view->release();
}

// A samples manager an actions file declares is shown to the editor's
// missing-samples popup when it is made.
TEST(BaseControllerGuiTest, ANewSamplesManagerIsShownToTheEditor)
{
    class CountingEditor : public fixture::TestEditor
    {
    public:
        using TestEditor::TestEditor;
        // Notes the manager and passes the call on, so the editor still does its own work. The
        // vector keeps repeated calls apart, which lets the test tell one showing from two.
        void ShowMissingSamplesOf(ISamplesManager& manager) override
        {
            shown.push_back(&manager);
            TestEditor::ShowMissingSamplesOf(manager);
        }
        std::vector<ISamplesManager*> shown;
    };
    constexpr int32_t kInstrument = 5911;
    fixture::InstrumentBuilder builder(kInstrument);
    // Filled only while the builder is empty, so that running the test again in the same process
    // does not declare S1 and P1 twice for this instrument. The samplesmanager node further down
    // refers to both names.
    if (builder.IsEmpty())
    {
        builder.AddInternalData("S1", std::string(1, '\0'), kDefaultStorageFlags | kVariableSizeData);
        builder.AddInternalData("P1", std::string(260, '\0'));
    }
    // The false tells the smart pointer to take over the reference the new controller is created
    // with instead of adding one, which would never be given back.
    Steinberg::IPtr<fixture::TestController> controller(new fixture::TestController(), false);
    // The editor is put in place before the actions are built, since the making of the samples
    // manager is the moment at which it is told. No view is opened in this test: the editor object
    // hears of the manager without one.
    CountingEditor& editor = fixture::InstallTestEditor<CountingEditor>(*controller);
    controller->Load(1, kInstrument);
    controller->mPresetManager = std::make_unique<PresetManager>(controller.get());
    controller->mPresetManager->SetBrowserController(
        std::make_unique<JuceBrenvikLib::PresetBrowserController>("", controller->mPresetManager.get(),
                                                                  std::vector<std::string>{}));
    testing::ParsedXml xml(R"(<samplesmanager><sample param="S1" processor_param="P1"/></samplesmanager>)");
    ActionsContext context;
    MessageThread::CallSync(
        [&]
        {
            controller->GetBehaviours().BuildActionsNode(controller->SlotDataOf(1, /*live=*/false), xml.root,
                                                         context, "");
        });
    // Found by the number of the slot whose actions were built, 1. The pointer recorded by the
    // editor has to be this very manager.
    const SamplesManager* made = controller->GetSampleFiles().FindSlotSamplesManager(1);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(editor.shown.size(), 1u);
    EXPECT_EQ(editor.shown[0], made);
    // The preset manager was given a plain pointer to the controller, so it is destroyed first,
    // and on the message thread, rather than whenever the controller's own members go.
    MessageThread::CallSync([&] { controller->mPresetManager.reset(); });
}

// The editor's builder knows the host and slot 0's samples, which its
// widgets ask.
TEST(BaseControllerGuiTest, TheEditorsBuilderKnowsTheHostAndTheSamples)
{
    GuiProduct product;
    // The host's name and kind are set before the view is opened, because the builder receives
    // them while the editor is being made. The values read from its shared data below follow from
    // these two lines.
    product.controller->mHostName = kStandaloneHostName;
    product.controller->SetDetectedHost(HostApplicationKind::kReaper);
    Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    MessageThread::CallSync(
        [&]
        {
            const JuceBrenvikLib::DeclarativeUI::SShared& shared =
                product.controller->Editor().GetUIBuilder(0)->GetShared();
            EXPECT_TRUE(shared.mStandalone);
            EXPECT_EQ(shared.mHostFamily, ToCode(HostFamily::kReaper));
            EXPECT_EQ(shared.mSamplesManager, nullptr) << "the product's instrument plays no samples";
        });
    view->release();
}

// Under an NKS host the editor sizes itself as such a host wants it (a
// margin, a floor, checks once the size settled); under any other host as
// usual. The host is known when the editor is loaded.
TEST(BaseControllerGuiTest, AnNksHostGetsTheEditorSizedItsWay)
{
    GuiProduct product;
    fixture::VendorMessageRecorder host;
    // The other host comes first and its tree is made by opening the view. For the second round
    // the sink is set and LoadGui is called explicitly: a new view would otherwise reuse the first
    // round's tree, which was sized without an NKS host.
    for (const bool nks : {false, true})
    {
        SCOPED_TRACE(nks ? "NKS host" : "other host");
        MessageThread::CallSync(
            [&]
            {
                product.controller->GetNKSHostNotifier().SetSink(nks ? &host : nullptr);
                if (nks)
                    product.controller->Editor().LoadGui(false);
            });
        Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
        ASSERT_NE(view, nullptr);
        MessageThread::CallSync(
            [&]
            {
                const JucedViewComp* root = product.controller->Editor().GetViewComponent();
                ASSERT_NE(root, nullptr);
                // An editor may have no size updater at all, which counts as not settling. Only
                // the NKS round requires one, with its settle timer running.
                const SizeUpdaterTimer* settling = root->GetSizeUpdater();
                EXPECT_EQ(settling != nullptr && settling->isTimerRunning(SizeUpdaterTimer::kSettleTimer),
                          nks);
            });
        view->release();
    }
    // The NKS host's light guide is refreshed half a second after the view.
    ASSERT_TRUE(fixture::FlushDelayed(600));
    // The recorder is declared after the product and so is destroyed before it. Taking it out of
    // the notifier here keeps the controller from holding a pointer to an object that is gone
    // while it is being terminated.
    MessageThread::CallSync([&] { product.controller->GetNKSHostNotifier().SetSink(nullptr); });
}

// A host whose window hands the keyboard to nothing embedded in it (as a
// toolkit without the embedding protocol's focus does): while another
// application's window has the keyboard, the shown editor leaves it there;
// once the host's window has it, the editor takes it, so that keys typed
// at once reach it without a click first. The keyboard focus is the whole
// display's, and any other test's window on a shared display takes it at
// any moment: a suite of its own, on a display of its own.
TEST(BaseControllerFocusTest, TheShownEditorTakesTheKeyboardFromTheHostsWindowOnly)
{
    // An unset DISPLAY reads as the empty default and is treated like an empty one: the test is
    // skipped instead of failing.
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "the host's window needs an X display";
    // Xlib's default handler ends the process at a protocol error, and asking for the focus of a
    // window that is not yet viewable is such an error. The handler is therefore installed before
    // any window is made.
    InstallX11ErrorHandler();
    GuiProduct product;
    std::unique_ptr<juce::Component> hostWindow;
    std::unique_ptr<juce::Component> otherWindow;
    MessageThread::CallSync(
        [&]
        {
            // Two equal top-level windows of the same process, one standing for the host and one
            // for another application. Both accept the keyboard, so which of them has it depends
            // only on the requests made below.
            for (std::unique_ptr<juce::Component>* window : {&hostWindow, &otherWindow})
            {
                *window = std::make_unique<juce::Component>();
                (*window)->setWantsKeyboardFocus(true);
                (*window)->setSize(400, 300);
                (*window)->addToDesktop(0);
                (*window)->setVisible(true);
            }
        });
    // The window takes the keyboard once the server shows it. The toolkit
    // believes its own request at once, while the server may drop a request
    // for a window it has not mapped yet: asked again until the server says
    // so, as the editor asks the server.
    const auto focus = [](juce::Component& window)
    {
        return ::Brenvik::testing::WaitFor(
            [&]
            {
                bool focused = false;
                MessageThread::CallSync(
                    [&]
                    {
                        // The ordinary request comes first. If the server still disagrees
                        // afterwards, the window's peer is asked directly, which goes to the
                        // server whatever the toolkit believes.
                        window.grabKeyboardFocus();
                        if (!HostWindowHoldsKeyboard(window))
                            window.getPeer()->grabFocus();
                        // Both opinions have to agree: the toolkit's, with false so that the
                        // window itself and not a child has the focus, and the server's. Either
                        // one alone could be ahead of the other.
                        focused = window.hasKeyboardFocus(false) && HostWindowHoldsKeyboard(window);
                    });
                return focused;
            });
    };
    ASSERT_TRUE(focus(*otherWindow)) << "the other window never had the keyboard";

    // Painted by software: the keyboard is the same in both paintings.
    const ::Brenvik::testing::ScopedEnvironment software("MORV_SOFTWARE_RENDERING", "1");
    // The view is created and attached while the other window has the keyboard, which is the state
    // the first half of the test depends on.
    Steinberg::IPlugView* view = product.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    void* parent = nullptr;
    // The native handle of a peer is its X11 window id carried in a pointer, the form in which
    // attached expects a parent of the type "X11EmbedWindowID".
    MessageThread::CallSync([&] { parent = hostWindow->getPeer()->getNativeHandle(); });
    ASSERT_EQ(view->attached(parent, "X11EmbedWindowID"), Steinberg::kResultOk);
    const auto editorHasTheKeyboard = [&]
    {
        bool inside = false;
        MessageThread::CallSync(
            [&]
            {
                // True accepts the focus in any child of the tree as well, since it need not be
                // the root itself that takes the keyboard. Without a tree the answer is simply no.
                const JucedViewComp* root = product.controller->Editor().GetViewComponent();
                inside = root != nullptr && root->hasKeyboardFocus(true);
            });
        return inside;
    };
    // The editor asks every 50 ms: a few of its turns.
    ASSERT_TRUE(fixture::FlushDelayed(300));
    // That nothing happens can be shown only by waiting. The 300 ms cover about six of the
    // editor's turns at 50 ms, each of which had the chance to take the keyboard wrongly.
    EXPECT_FALSE(editorHasTheKeyboard()) << "the editor took the keyboard from another application";
    MessageThread::CallSync([&] { EXPECT_TRUE(otherWindow->hasKeyboardFocus(false)); });

    // The editor must react to the change on its own: nothing tells it that the host's window now
    // has the keyboard, and the test waits for one of its next turns.
    ASSERT_TRUE(focus(*hostWindow)) << "the host's window never had the keyboard";
    EXPECT_TRUE(::Brenvik::testing::WaitFor(editorHasTheKeyboard)) << "the editor never took the keyboard";
    // The view is detached before its parent window is destroyed, as the editor's window is
    // embedded in it. The windows then go on the message thread, where they were made.
    EXPECT_EQ(view->removed(), Steinberg::kResultOk);
    view->release();
    MessageThread::CallSync(
        [&]
        {
            hostWindow.reset();
            otherWindow.reset();
        });
}

// A host that keeps its view past terminate: the view forgets the tree
// that goes, and its last release is still clean.
TEST(BaseControllerGuiTest, ViewHeldPastTerminateForgetsTheTree)
{
    GuiProduct product;
    Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    // The pointer stays valid through terminate because the test still holds its reference to the
    // view. It is not to be used after the release at the end.
    JucedBaseView* editor = product.controller->Editor().GetEditorView();
    product.controller->terminate();
    EXPECT_EQ(editor->GetRootView(), nullptr);
    Steinberg::ViewRect size;
    // With its tree gone the view has no size to give, so it answers kResultFalse and the host
    // must not use the rectangle.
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
    // Each name has to be spelled as in HostApplicationNames, since the parameter's value is
    // turned back into an entry of that table. kUnknownHost is an item like the others, not an
    // absence of a value.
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
        // From the second round on, the view reuses the tree of the first. A value that follows
        // the host in each round is therefore set when a view is made and not just when the GUI is
        // loaded.
        Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
        ASSERT_NE(view, nullptr);
        fixture::Flush();
        view->release();
        const float value = product.controller->GetParameters().GetParamFloatValue(*id);
        // The parameter holds the item as a fraction of the last index. With 48 items, item 12 is
        // stored as 12 / 47, about 0.2553, and multiplying by 47 gives 12 again; rounding takes
        // away what the float lost.
        const long item = std::lround(value * static_cast<float>(kHostApplicationCount - 1));
        // Asserted rather than expected, because the next line uses the item as an index into the
        // table.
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
    // Counts through the message thread, so that the vector is not read while a task there is
    // adding to it.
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
        // The flag is shared with the task and captured by value: if the wait gives up and this
        // function returns, a task that runs late still has something valid to write to.
        auto ran = std::make_shared<std::atomic<bool>>(false);
        MessageThread::CallSync(
            [&]
            {
                product.controller->GetTasks().ScheduleControllerTask(
                    delayMs, "settle", [ran](BaseController&) { *ran = true; });
            });
        ASSERT_TRUE(::Brenvik::testing::WaitFor([&] { return ran->load(); })) << "a delayed task never ran";
    };

    // The sink is set before the editor opens, since whether a refresh is scheduled depends on the
    // host being attached at that moment.
    MessageThread::CallSync([&] { product.controller->GetNKSHostNotifier().SetSink(&host); });
    // Scheduled before the editor opens, this task is due before the
    // refresh: what the host has when it runs came too early.
    auto early = std::make_shared<std::atomic<long>>(-1);
    // At 400 ms this task is due 100 ms ahead of the refresh at 500. The shared value starts at
    // -1, so a task that never ran is told apart from one that ran and found 0 messages, the only
    // outcome accepted below.
    MessageThread::CallSync(
        [&]
        {
            product.controller->GetTasks().ScheduleControllerTask(
                400, "early",
                [early, &host](BaseController&) { *early = static_cast<long>(host.messages.size()); });
        });
    Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    // One message for each of the 128 keys. The wait accepts more than that, and the exact number
    // is checked only after the extra delay, so that surplus messages have time to show.
    ASSERT_TRUE(::Brenvik::testing::WaitFor([&] { return received() >= 128; }))
        << "the light guide was not refreshed: " << received() << " messages";
    EXPECT_EQ(early->load(), 0) << "the light guide was refreshed before its delay";
    settle(1200); // a timer that repeats would send again meanwhile
    MessageThread::CallSync(
        [&]
        {
            // Still exactly 128 after 1200 more milliseconds, in which a timer repeating every 500
            // would have sent the keyboard twice again. The count shows that there was one
            // refresh, the colours that it reached each key.
            std::array<int32_t, 128> neutral{};
            neutral.fill(16);
            EXPECT_EQ(host.messages.size(), 128u);
            EXPECT_EQ(host.Colours(), neutral);
        });
    view->release();

    MessageThread::CallSync(
        [&]
        {
            // The recorder is detached and emptied, so the second half counts from zero and its
            // editor opens with no NKS host.
            product.controller->GetNKSHostNotifier().SetSink(nullptr);
            host.messages.clear();
        });
    view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    // The sink is set again only once the editor is open. A refresh scheduled wrongly at opening
    // would then be recorded; with no sink it would go unseen and the expected 0 would mean
    // nothing.
    MessageThread::CallSync([&] { product.controller->GetNKSHostNotifier().SetSink(&host); });
    // The 600 ms reach past the 500 after which a refresh would have come.
    settle(600);
    EXPECT_EQ(received(), 0u) << "an editor without an NKS host refreshed the light guide";
    // As in the sizing test, the recorder goes before the product, so the notifier has to let go
    // of it here.
    MessageThread::CallSync([&] { product.controller->GetNKSHostNotifier().SetSink(nullptr); });
    view->release();
}

TEST(BaseControllerGuiTest, RemoteCommandsReachTheEditorsNamedWidgets)
{
    GuiProduct product(R"(<resolutions><resolution name="100%" w="200" h="100"/></resolutions>
        <components><smartcomponent title="Play" x="0" y="0" w="100" h="50"/></components>)");
    IControllerEditor& editor = product.controller->Editor();
    using Tokens = std::vector<std::string>;
    // The same editor object answers before and after a view exists. Without a builder it replies
    // with an error text and does not look at the widget's name.
    EXPECT_EQ(editor.RunRemoteCommand({"click", "Play"}), "Error: UIBuilder not ready yet");
    Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    JucedUIBuilder* builder = product.controller->Editor().GetUIBuilder(0);
    ASSERT_NE(builder, nullptr);
    // Each row holds a command's tokens and its exact reply, trailing blanks and line ends
    // included. "playlist" as second token selects a form with its own checks: 12 is refused as a
    // number although this GUI has no playlists widget either, while 3 passes and then fails for
    // want of that widget. In the mouse rows the fourth token names the widget, and "drag" names
    // an existing one, so its error is about the action.
    const std::pair<Tokens, std::string> cases[] = {
        {{"click", "Play"}, "MouseClick Play"},
        {{"click", "Nope"}, "Error: Component doesn't exists "},
        {{"click", "Play", "x"}, "Error: incorrect number of arguments in command 'click'.\n"},
        {{"click", "playlist", "12"}, "Error, should be a number between 0-9"},
        {{"click", "playlist", "3"}, "Error: Couldn't get [Playlist Titles] (playlistsmenu) component "},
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
        // The failure message reads the second token of each case, so a row has to have at least
        // two.
        EXPECT_EQ(got, item.second) << item.first[0] << " " << item.first[1];
    }
    // Both flags start as the opposite of what is expected, so a block that left them alone would
    // fail the test.
    bool hovered = false;
    bool visible = true;
    std::string signalled;
    MessageThread::CallSync(
        [&]
        {
            // The last row of the table, "debug_repaint" with "1", switched this on. Its empty
            // reply says nothing of that, so the effect is checked here.
            EXPECT_TRUE(product.controller->Editor().GetViewComponent()->GetDebugRepaints());
            // The hover and the look at its result share one block, so that no other message can
            // change the hover state in between.
            EXPECT_EQ(editor.RunRemoteCommand({"mouse", "hover", "true", "Play"}), "Simulated hover");
            hovered = builder->FindComponent("Play")->IsHovered();
            // The signal does reach the widget: its reply is the signal's name and the widget's
            // joined without a blank, and the widget is hidden afterwards.
            signalled = editor.RunRemoteCommand({"signal", "CloseComponentVoid", "Play"});
            visible = builder->FindComponent("Play")->isVisible();
        });
    EXPECT_TRUE(hovered);
    EXPECT_EQ(signalled, "CloseComponentVoidPlay");
    EXPECT_FALSE(visible);
    view->release();
}

// The click forms that select a playlist, click an item of a list or one of
// its parts, and type into a text box.
TEST(BaseControllerGuiTest, RemoteClicksReachListsPlaylistsAndTextBoxes)
{
    // This GUI does have the "Playlist Titles" widget, so the playlist commands get past the
    // lookup that stops them in the test before. The list is 40 high with items of 20, room for
    // two rows.
    GuiProduct product(R"(<resolutions><resolution name="100%" w="300" h="200"/></resolutions>
        <components>
          <smartfilledcomponent title="Lists" x="0" y="0" w="300" h="40" item-h="20"/>
          <textbox title="Search" x="0" y="50" w="200" h="20"/>
          <smartcomponent title="Play" x="0" y="80" w="100" h="50"/>
          <playlistsmenu title="Playlist Titles" x="0" y="140" w="300" h="60"/>
        </components>)");
    IControllerEditor& editor = product.controller->Editor();
    Steinberg::IPlugView* view = fixture::OpenEditorView(*product.controller);
    ASSERT_NE(view, nullptr);
    JucedUIBuilder* builder = product.controller->Editor().GetUIBuilder(0);
    ASSERT_NE(builder, nullptr);
    std::string firstItem;
    MessageThread::CallSync(
        [&]
        {
            auto* lists =
                dynamic_cast<JuceBrenvikLib::SmartFilledComponent*>(builder->FindComponent("Lists"));
            // An assertion inside the block leaves only the block. The cases below would still
            // run, with firstItem empty.
            ASSERT_NE(lists, nullptr);
            // The list is cleared as it is filled, so it holds exactly two items and the valid
            // indices are 0 and 1.
            lists->SetItems({"Warm", "Bright"}, {.clear = true});
            // The reply to a click names the button that was clicked, so the name of the button at
            // index 1, the second item, is kept for the matching case.
            firstItem = lists->GetItemButtons()[1]->getName().toStdString();
        });
    using Tokens = std::vector<std::string>;
    // An index that is no number and one that is out of range give different replies: "one" is a
    // wrong index, while 9 in a list of two is a component that does not exist; for the child
    // form, -1 is treated like 9. "Play" exists but is neither a list nor a text box, and is
    // reported as if it did not exist. The rows that fail after "hello" is typed must leave that
    // text as it is.
    const std::pair<Tokens, std::string> cases[] = {
        {{"click", "playlist", "1"}, "Selected playlist 1"},
        {{"click", "playlist", "7"}, "Selected playlist 7"},
        {{"click", "playlist", "x"}, "Error: Wrong index"},
        {{"click", "playlist"}, "Error: incorrect number of arguments in command 'playlist'"},
        {{"click", "smartfilled", "Lists", "1"}, "MouseClick " + firstItem},
        {{"click", "smartfilled", "Lists", "9"}, "Error: Component doesn't exists "},
        {{"click", "smartfilled", "Lists", "one"}, "Error: Wrong indexone"},
        {{"click", "smartfilled", "Play", "0"}, "Error: Component Play doesn't exists"},
        {{"click", "smartfilled", "Lists"},
         "Error: incorrect number of arguments in command 'smartfilled'.\n"},
        {{"click", "smartfilledchild", "Lists", "9"}, "Error: Component not found"},
        {{"click", "smartfilledchild", "Lists", "-1"}, "Error: Component not found"},
        {{"click", "smartfilledchild", "Lists", "x"}, "Error: Wrong index x"},
        {{"click", "smartfilledchild", "Lists"},
         "Error: incorrect number of arguments in command 'smartfilledchild'.\n"},
        {{"click", "textbox", "Search", "hello"}, "Search"},
        {{"click", "textbox", "Play", "hello"}, "Error: Component Play doesn't exists"},
        {{"click", "textbox", "Search"}, "Error: incorrect number of arguments in command 'textbox'.\n"},
    };
    for (const auto& item : cases)
    {
        std::string got;
        MessageThread::CallSync([&] { got = editor.RunRemoteCommand(item.first); });
        // The third token is printed only where there is one, as "click playlist" ends after the
        // second.
        EXPECT_EQ(got, item.second) << item.first[1] << " " << (item.first.size() > 2 ? item.first[2] : "");
    }
    std::string typed;
    // The cast to a reference throws if "Search" is not a text box. The text is read after the
    // whole table has run, so it also shows that the refused textbox commands typed nothing.
    MessageThread::CallSync(
        [&] { typed = dynamic_cast<JuceBrenvikLib::TextBox&>(*builder->FindComponent("Search")).GetText(); });
    EXPECT_EQ(typed, "hello");
    view->release();
}

} // namespace
} // namespace Brenvik::WrapperLib
