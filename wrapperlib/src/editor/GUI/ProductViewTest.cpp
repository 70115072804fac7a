/*
 * Builds the product's editor from its shipped view files over a real parameter controller and
 * checks it as a user meets it, from layout and bindings to the browser, the MIDI lists, the
 * tutorials and the store. The fixture loads the product's content, and its helpers run a test
 * body on the message thread with a freshly built editor, either alone or over a preset rig with
 * files of its own. Bodies send mouse and key events through the window's peer, run posted
 * messages where a result depends on them, and then read widgets, parameters, files or snapshots.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "basictools/CSingleton.h"
#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/loader/MultiThreadLoader.h"
#include "basictools/testing/SourceRoot.h"
#include "basictools/xml/XMLParse.h"
#include "jucebrenviklib/src/core/Preset/fixtures/PresetMenuRig.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/Midi/BrenvikToolbarMidiConfig.h"
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignmentResultList.h"
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignmentRowEditors.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBBrowserItem.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBBrowserListContainer.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBToolbarBrowser.h"
#include "jucebrenviklib/src/toolkit/Preset/PresetLoaderComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserCombobox.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserToolbarPreset.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/NewPlaylistButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PlaylistsMenu.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowser.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetSavePopup.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SearchResultDialog.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/TagsListComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/DragHost.h"
#include "jucebrenviklib/src/toolkit/SoundStore/PurchasablePacksFilter.h"
#include "jucebrenviklib/src/toolkit/SoundStore/SoundStore.h"
#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviWindow.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoFocusComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoListComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoZoneSelection.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialAction.h"
#include "jucebrenviklib/src/toolkit/UserPresets/PlaylistComponent.h"
#include "jucebrenviklib/src/toolkit/debug/gui/DebugController.h"
#include "jucebrenviklib/src/toolkit/debug/gui/SmartComponentMover.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/CircularButton.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/IButton.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/Joystick.h"
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/FilterModelScreens.h"
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/LoFiFilterScreen.h"
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/MultiModeBiquadScreen.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/SoftKeyboard.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/SoftVuMeter.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/EffectScreens.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/FileDropTarget.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/editor/GUI/JucedGuiParamController.h"
#include "wrapperlib/src/editor/GUI/JucedUIBuilder.h"
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"
#include "wrapperlib/src/editor/GUI/fixtures/ProductWidgetStandIns.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ParamValue.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace juce
{
// Declared by hand so that the tests can run posted messages one at a time. Called with true it
// returns at once when the queue is empty, and its false result is what ends the pump loops below.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

// The product's own editor: its view files against its own parameters.
namespace Brenvik::WrapperLib
{
namespace
{

using JuceBrenvikLib::DeclarativeUI::SmartComponent;

// The instrument number under which the content is loaded. The loader, the controller and the
// parameter lookups must all be given this same number, or names would be looked up in another
// instrument's descriptors.
constexpr uint32_t kProductViewInstrument = 51;
const std::string kProductResources = std::string(Brenvik::testing::kSourceRoot) + "/resources";
const std::string kProductViewFile = kProductResources + "/Morv V_gui.xml";

// The panels the editor is made of, in the order they are laid out.
const char* const kProductPanels[] = {"Header",     "Oscillators", "Filter",  "Envelopes", "Master",
                                      "Modulation", "Arpeggiator", "Effects", "Functions", "Spread"};

// Records the parameter each widget element names, as its constants make
// it, while the tree is built.
class BindingRecorder : public JucedUIBuilder
{
public:
    using JucedUIBuilder::JucedUIBuilder;

    // One bound element of the view files. The tag chooses which checks apply, the title finds the
    // built widget and the parameter finds its descriptor; title and parameter are stored after
    // the constants were put in.
    struct Binding
    {
        std::string tag;
        std::string title;
        std::string parameter;
    };

    // In the order the builder reaches the elements. An element without a param attribute leaves
    // no entry, so this is not a list of all widgets.
    std::vector<Binding> bindings;

protected:
    SmartComponent* CreateProductComponent(const void* node, const std::string& name) override
    {
        return testing::StandInForProductWidget(node, name);
    }

    // The spread display's role bindings are the product's own to check.
    void BuildComponentNode(const XmlNode* element, SmartComponent* parent, int32_t depth) override
    {
        // A null result means the element names no parameter, in which case it is built without
        // being recorded.
        const XmlAttribute* param = XMLUtils::GetAttribute("param", element, nullptr);
        if (param != nullptr && NameOf(element) != "multiple_params")
        {
            // A missing title is recorded as an empty string. The binding test looks widgets up by
            // title and demands that titles differ, so a second untitled element would fail there.
            const XmlAttribute* title = XMLUtils::GetAttribute("title", element, nullptr);
            bindings.push_back(
                {std::string(NameOf(element)),
                 title != nullptr ? GetShared().ReplaceConstants(std::string(ValueOf(title))) : "",
                 GetShared().ReplaceConstants(std::string(ValueOf(param)))});
        }
        // The entry is made before the base class builds the element, so its text is resolved with
        // the constants in force when the element was reached.
        JucedUIBuilder::BuildComponentNode(element, parent, depth);
    }
};

// A left click at point of the widget, through the window's peer as the
// mouse makes it, the press and the release step apart in time.
void ClickThroughPeer(juce::Component& root, const juce::Component& target, juce::Point<int> point,
                      juce::int64& time, juce::int64 step)
{
    // A component has a peer only while it, or a parent of it, is on the desktop, so the root must
    // have been shown before any click.
    juce::ComponentPeer* peer = root.getPeer();
    ASSERT_NE(peer, nullptr);
    // The peer expects coordinates of the window, which is the root, so the point is carried over
    // from the target's own coordinates. The event then goes to whatever lies on top there, as
    // with a real mouse, and a covered widget would not get it.
    const juce::Point<float> at = root.getLocalPoint(&target, point).toFloat();
    // The first event has the left button down and the second has no button. JUCE tells press from
    // release by that change. With time at 1 and a step of 500 the press comes at 501 and the
    // release at 1001.
    for (const juce::ModifierKeys mods :
         {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys()})
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, time += step);
}

// A quick left click at the widget's centre.
void PressThroughPeer(juce::Component& root, const juce::Component* target, juce::int64& time)
{
    // Tests pass the result of FindComponent straight in, so a name missing from the view files
    // ends here as a failed assertion and not as a null access.
    ASSERT_NE(target, nullptr);
    ClickThroughPeer(root, *target, target->getLocalBounds().getCentre(), time, 1);
}

// The root on the desktop, as the user sees it, and left clicks on its
// widgets through its peer at times that keep increasing.
class ShownRoot
{
public:
    explicit ShownRoot(juce::Component& root) : mRoot(root)
    {
        // Creates the native window and its peer, without which no event can be sent. This class
        // does not take the root off the desktop again: OverRig does so after the body, and bodies
        // that run on their own do it themselves.
        mRoot.addToDesktop(0);
        mRoot.setVisible(true);
    }
    juce::ComponentPeer* Peer() const { return mRoot.getPeer(); }
    void Press(const juce::Component* target) { PressThroughPeer(mRoot, target, time); }
    // A click at point of target, far enough from the last one to count as
    // a click of its own.
    void ClickAt(const juce::Component& target, juce::Point<int> point)
    {
        // Press and release lie 500 ms apart, so a call moves the clock on by a full second,
        // against two milliseconds for Press.
        ClickThroughPeer(mRoot, target, point, time, 500);
    }

    // The clock of the made-up events, in milliseconds. It is public so that a test sending its
    // own events can go on from the same value; it must only grow, since the gaps between events
    // decide what counts as a double click.
    juce::int64 time = 1;

private:
    juce::Component& mRoot;
};

// A left click on a row of the browser's list, in its name column, far
// enough from the last click to count as a click of its own.
void ClickListRow(juce::Component& root, const JuceBrenvikLib::PresetBrowserResultList& list, int row,
                  juce::int64& time)
{
    juce::ComponentPeer* peer = root.getPeer();
    // The assertion returns from this helper only, so the calling test goes on, and it notices the
    // lost click by the preset that did not change.
    ASSERT_NE(peer, nullptr);
    // Aims at the middle of the row, 30 pixels right of where the first column's text begins. With
    // a row height of 24, row 3 is hit at y = 3 * 24 + 12 = 84. The rows are counted from the top
    // of an unscrolled list.
    const juce::Point<int> inList(list.GetColumns()[0].textX + 30,
                                  row * list.GetRowHeight() + list.GetRowHeight() / 2);
    const juce::Point<float> at = root.getLocalPoint(&list, inList).toFloat();
    for (const juce::ModifierKeys mods :
         {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys()})
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, time += 500);
}

using JuceBrenvikLib::PresetMenuTesting::PresetMenuRig;

JuceBrenvikLib::BrowserToolbarPreset* FindToolbar(BindingRecorder& builder)
{
    // The cast gives null both for a missing component and for one of another class, so callers
    // assert on the result before they use it.
    return dynamic_cast<JuceBrenvikLib::BrowserToolbarPreset*>(builder.FindComponent("Preset Toolbar"));
}

// Runs the settings menu's enabled entry of that text, as choosing it does.
bool ChooseSettingsEntry(JuceBrenvikLib::BrowserToolbarPreset& toolbar, const juce::String& text)
{
    // Built anew for each choice, because the entries offered depend on the state at that moment,
    // such as a marker file or the kind of preset that is loaded.
    const juce::PopupMenu menu = toolbar.BuildSettingsMenu();
    // The second argument makes the iterator go down into submenus too, so an entry is found at
    // any depth. A disabled entry, or one without an action, does not count as a match.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().text == text && it.getItem().isEnabled && it.getItem().action)
        {
            it.getItem().action();
            // Leaves at once after the action, which may change what the menu was built from; a
            // later entry with the same text is not run as well.
            return true;
        }
    return false;
}

// The entry is offered only while the marker file lies in the maker's
// program-data folder: chooses it with the marker there, then removes it.
bool ChooseMarkedSettingsEntry(JuceBrenvikLib::BrowserToolbarPreset& toolbar, const juce::String& text,
                               const std::string& markerName)
{
    // First tries without the marker. If the entry can be chosen already, the helper answers
    // false, so the caller's assertion fails: an entry that is offered to everybody is as wrong as
    // one that is missing.
    if (ChooseSettingsEntry(toolbar, text))
        return false;
    const std::string marker = Resources::GetInstance()->GetProgramDataFolder() + "/Brenvik/" + markerName;
    std::filesystem::create_directories(std::filesystem::path(marker).parent_path());
    // The stream is a temporary and closes at the end of the statement, so the file is complete on
    // disk before the menu is built again.
    std::ofstream(marker) << "on";
    const bool chosen = ChooseSettingsEntry(toolbar, text);
    // Removed whether or not the entry was found, since a marker left behind would make the first
    // try succeed for later tests. It goes only after the choice, because the entry needs it while
    // the menu is built.
    std::filesystem::remove(marker);
    return chosen;
}

class ProductViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The content has to be loaded before the controller and the builder exist, as both work
        // from the parameter descriptors it fills in. An assertion that fails here keeps the test
        // body from running.
        ContentLoader loader(kProductViewInstrument, true, {});
        ASSERT_EQ(loader.Load(kProductResources + "/Morv V.xml", "Test Host"), MultiThreadLoader::kLoaded);
        // The fonts are built, not kept in the sources.
        CSingleton<Resources>::GetInstance()->AddNewResourcesPath(MORV_GENERATED_RESOURCES);
        // owned takes over the reference the new object was created with and adds none, so setting
        // the pointer to null in TearDown drops the fixture's only reference.
        mController = Steinberg::owned(new fixture::TestController);
        mController->Load(0, static_cast<int32_t>(kProductViewInstrument));
    }
    // The builder makes the process-wide look (and its fonts and colours),
    // which the last controller's terminate destroys; this one is never
    // initialised, so it goes here, with the image cache, or both outlive
    // the toolkit.
    void TearDown() override
    {
        // The order matters: the controller goes first, then the look on the message thread, where
        // the toolkit's objects belong, and the image cache last.
        mController = nullptr;
        MessageThread::CallSync([] { JuceBrenvikLib::ALookAndFeel::DestroyInstance(); });
        JuceBrenvikLib::BrenvikImageManager::DestroyInstance();
    }

    // Builds the editor into root, sized as the view files are written for;
    // the builder's last error tells whether it failed.
    std::unique_ptr<BindingRecorder> Build(SmartComponent& root, PresetManager* presets = nullptr,
                                           JuceBrenvikLib::IMidiAssignmentManager* midiConfigs = nullptr)
    {
        // The size is set before the build, so the builder meets a root that already has the width
        // and height the layout is written for.
        root.setBounds(0, 0, 1200, 934);
        // The rig's preset manager and the MIDI configurations are optional. With null for either
        // one the editor is built without it, as the pure layout tests do.
        auto builder = std::make_unique<BindingRecorder>(presets, midiConfigs, &root, 0, mController.get(),
                                                         InstrumentParamDescArray::GetInstance(), nullptr);
        // Must come before BuildUI, since the flags govern how that call treats the names in the
        // view files.
        builder->SetBuildFlags(JucedUIBuilder::kStrictParameterNames);
        builder->BuildUI(kProductViewFile, {}, {}, true);
        // Returned even when the build failed, so that callers can read the error text; they
        // assert that it is empty before they touch a widget.
        return builder;
    }

    // The editor built over a preset menu rig, for the cases that go through
    // the browser and the toolbar; prepare sets the rig up before the build.
    struct RigView
    {
        explicit RigView(fixture::TestController* controller)
            : rig(JuceBrenvikLib::PresetMenuTesting::DefaultRigPresets(), controller)
        {
        }
        // The order of these members is needed. They are destroyed from the last to the first, so
        // the builder goes before the root it built into, and both go before the rig whose preset
        // manager the widgets use.
        PresetMenuRig rig;
        SmartComponent root{"View Component"};
        std::unique_ptr<BindingRecorder> builder;
    };
    std::unique_ptr<RigView> BuildOverRig(const std::function<void(PresetMenuRig&)>& prepare = nullptr)
    {
        // Kept on the heap because the builder is given the addresses of the root and the rig's
        // manager; the view can then be returned without either of them moving.
        auto view = std::make_unique<RigView>(mController.get());
        // Runs between making the rig and building the editor. Anything that a widget reads once
        // while it is built, such as the current preset or the state of the folders, has to be set
        // here and not in the body.
        if (prepare)
            prepare(view->rig);
        view->builder = Build(view->root, &view->rig.manager);
        return view;
    }
    // Runs body on the message thread over the editor built alone; a build
    // that failed fails the test.
    void OverEditor(const std::function<void(SmartComponent& root, BindingRecorder& builder)>& body)
    {
        // The call blocks until the lambda is done, so the captures by reference stay valid. An
        // assertion that fails inside leaves only the lambda, which skips the body and marks the
        // test as failed.
        MessageThread::CallSync(
            [&]
            {
                // Declared before the builder, so the builder is destroyed first and does not
                // outlive the component it built into.
                SmartComponent root("View Component");
                const std::unique_ptr<BindingRecorder> builder = Build(root);
                ASSERT_EQ(builder->GetLastError(), "");
                body(root, *builder);
            });
    }
    // Runs body on the message thread over the editor built on a preset menu
    // rig, which prepare sets up first; a build that failed fails the test,
    // and the editor leaves the desktop when body ends.
    using RigBody = std::function<void(PresetMenuRig& rig, SmartComponent& root, BindingRecorder& builder)>;
    void OverRig(const std::function<void(PresetMenuRig&)>& prepare, const RigBody& body)
    {
        MessageThread::CallSync(
            [&]
            {
                // Installed before anything goes on the desktop, since these bodies open real X11
                // windows and an error of the X server would otherwise meet the default handler,
                // which ends the process.
                InstallX11ErrorHandler();
                const std::unique_ptr<RigView> view = BuildOverRig(prepare);
                ASSERT_EQ(view->builder->GetLastError(), "");
                body(view->rig, view->root, *view->builder);
                // A failed assertion in the body returns from the body alone, so this line still
                // runs and the window is closed while the view is alive.
                view->root.removeFromDesktop();
            });
    }
    // For the cases that need no preparation; the null function is skipped by the check in
    // BuildOverRig.
    void OverRig(const RigBody& body) { OverRig(nullptr, body); }

    // The value of the product's parameter of that name in slot 0; a failure
    // and NaN when there is none.
    float ProductValue(const std::string& name)
    {
        // The name leads to the parameter's index, which MakeParamId joins with slot 0 to form the
        // id the controller knows. The value read is the controller's own and not what a widget
        // shows, so it proves that a preset really reached the parameters.
        const std::optional<uint32_t> index =
            ParameterDescriptors::FindParamIdByName(kProductViewInstrument, name);
        if (!index)
        {
            ADD_FAILURE() << "no parameter " << name;
            // NaN equals nothing, not even itself, so a comparison made with the result fails as
            // well and cannot pass by chance.
            return std::numeric_limits<float>::quiet_NaN();
        }
        return mController->GetParameters().GetParamInterface(MakeParamId(0, *index)).GetValue().GetFloat();
    }

    // The product's parameter of that name; null when none.
    static const ParamDescriptor* FindDescriptor(const std::string& name)
    {
        // The returned pointer leads into the process-wide registry and is not owned by the
        // caller. It lets a test read a parameter's default and item list without going through
        // the controller.
        const ParameterDescriptors& registry = ParameterDescriptors::GetDescriptors(kProductViewInstrument);
        const std::optional<uint32_t> index = registry.FindParamIndex(name);
        return index ? &registry.GetDescriptor(*index) : nullptr;
    }

    // Declared before the controller, so it is made earlier and destroyed later. TearDown still
    // runs calls on the message thread while this object is alive.
    MessageThread::ScopedUser mUser;
    // The one reference the fixture holds; the rig and the builder are given plain pointers, so
    // their views must be gone before TearDown clears it. They are, as the helpers destroy them
    // before returning.
    Steinberg::IPtr<fixture::TestController> mController;
};

// Checks the arrangement by numbers first and by picture last, so that a panel out of place is
// reported by name before the comparison of the whole image fails.
TEST_F(ProductViewTest, BuildsEveryPanelSideBySideWithoutOverlap)
{
    OverEditor(
        [&](SmartComponent& root, BindingRecorder& builder)
        {
            const SmartComponent* editor = builder.FindComponent("Editor");
            ASSERT_NE(editor, nullptr);
            // The editor fills the root exactly and starts at its origin. The pixel probes further
            // down rely on this when they use a panel's position as a position in the snapshot.
            EXPECT_EQ(editor->getBounds(), root.getLocalBounds());
            const auto& numbers = builder.GetShared().mNumericConstants;
            // The view files carry their size as constants of their own. If these drifted from the
            // size set in Build, the positions computed from them would no longer fit the root.
            EXPECT_EQ(numbers.at("EDITOR_W"), root.getWidth()) << "the size the files are written for";
            EXPECT_EQ(numbers.at("EDITOR_H"), root.getHeight());

            // Holds the panels accepted so far. Each new one is compared with all before it, so
            // the ten panels give 45 pairs and each pair is looked at once.
            std::vector<juce::Rectangle<int>> areas;
            for (const char* name : kProductPanels)
            {
                const SmartComponent* panel = builder.FindComponent(name);
                ASSERT_NE(panel, nullptr) << name;
                // Bounds are relative to the parent, so they can only be compared with one another
                // when all panels share the same one.
                EXPECT_EQ(panel->getParentComponent(), editor) << name;
                EXPECT_TRUE(panel->isVisible()) << name;
                const juce::Rectangle<int> area = panel->getBounds();
                EXPECT_TRUE(editor->getLocalBounds().contains(area)) << name << " " << area.toString();
                for (const juce::Rectangle<int>& other : areas)
                    EXPECT_FALSE(area.intersects(other)) << name << " overlaps " << other.toString();
                areas.push_back(area);
            }
            // Panels of one row line up.
            const auto bounds = [&](const char* name) { return builder.FindComponent(name)->getBounds(); };
            // The top row is Oscillators, Filter, Envelopes and Master. Comparing the tops and the
            // bottoms with the first panel also shows that all four have the same height.
            for (const char* name : {"Filter", "Envelopes", "Master"})
            {
                EXPECT_EQ(bounds(name).getY(), bounds("Oscillators").getY()) << name;
                EXPECT_EQ(bounds(name).getBottom(), bounds("Oscillators").getBottom()) << name;
            }
            // The second row, measured against Modulation in the same way; the third row holds
            // only Functions and Spread.
            for (const char* name : {"Arpeggiator", "Effects"})
            {
                EXPECT_EQ(bounds(name).getY(), bounds("Modulation").getY()) << name;
                EXPECT_EQ(bounds(name).getBottom(), bounds("Modulation").getBottom()) << name;
            }
            EXPECT_EQ(bounds("Spread").getY(), bounds("Functions").getY());
            EXPECT_EQ(bounds("Spread").getBottom(), bounds("Functions").getBottom());
            // The last panel of each row ends at the same right edge, so no row stops short of or
            // runs past the others.
            EXPECT_EQ(bounds("Master").getRight(), bounds("Effects").getRight());
            EXPECT_EQ(bounds("Master").getRight(), bounds("Spread").getRight());
            // The size parameter's default item is the size the files are written for.
            EXPECT_EQ(builder.Resolutions().GetCurrentResolution(), "100%");
            // The scale corner sits in the editor's bottom-right corner.
            const SmartComponent* corner = builder.FindComponent("Scale Corner");
            ASSERT_NE(corner, nullptr);
            // Compares corners and not sizes, so the handle may change its size as long as it
            // stays in the corner.
            EXPECT_EQ(corner->getBounds().getBottomRight(), root.getLocalBounds().getBottomRight());

            // Taken at scale 1, so that a pixel of the image is a point of the editor. The probes
            // and the icon check index it directly with component coordinates.
            const juce::Image snapshot = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
            EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(
                JuceBrenvikLib::testing::HalfSize(snapshot), "editor"));

            // The look, probed where nothing but the frames paints: the
            // editor between panels, a panel's body, its title strip and
            // accent, the header, the logo mark's ring and a divider.
            struct Probe
            {
                const char* component;
                int x;
                int y;
                juce::uint32 argb;
            };
            // Offsets count from the named panel's top left corner. A negative x leaves the panel:
            // -5 lands in the gap to the left of Oscillators, where only the editor's own
            // background is painted.
            const Probe probes[] = {
                {"Oscillators", -5, 150, 0xff15171bu}, {"Oscillators", 20, 280, 0xff22252bu},
                {"Effects", 104, 4, 0xff2b2f36u},      {"Effects", 13, 16, 0xfff29b38u},
                {"Header", 5, 5, 0xff0c0d10u},         {"Header", 18, 26, 0xfff29b38u},
                {"Modulation", 317, 200, 0xff353941u},
            };
            for (const Probe& probe : probes)
            {
                // The panel's position is relative to the editor, which starts at the root's
                // origin, so the sum is a pixel of the snapshot.
                const juce::Point<int> at = builder.FindComponent(probe.component)->getPosition() +
                                            juce::Point<int>(probe.x, probe.y);
                EXPECT_EQ(snapshot.getPixelAt(at.x, at.y).getARGB(), probe.argb)
                    << probe.component << " at " << probe.x << "," << probe.y;
            }
            // Every panel shows its icon, a frame of the icon strip, at the
            // right of its title.
            for (const char* name : kProductPanels)
            {
                // The header has no title strip and so no icon to look for.
                if (std::string(name) == "Header")
                    continue;
                // The icon's field is 16 by 16 pixels, from 30 to 15 pixels before the right edge
                // and from y 8 to 23. Of its 256 pixels those that differ from the title strip's
                // colour are counted.
                const juce::Rectangle<int> panel = builder.FindComponent(name)->getBounds();
                int drawn = 0;
                for (int y = 8; y < 24; ++y)
                    for (int x = panel.getWidth() - 30; x < panel.getWidth() - 14; ++x)
                        drawn +=
                            snapshot.getPixelAt(panel.getX() + x, panel.getY() + y).getARGB() != 0xff2b2f36u;
                // More than 20 pixels is enough to prove that something was drawn, without tying
                // the test to the exact shape of an icon or its smoothed edges.
                EXPECT_GT(drawn, 20) << name;
            }
        });
}

// Walks the recorded bindings and holds each widget against the descriptor of its parameter. It
// catches a view file that names a wrong parameter, uses the wrong kind of widget for it, or shows
// another value than the default.
TEST_F(ProductViewTest, WidgetsBindParametersOfTheirKind)
{
    OverEditor(
        [&](SmartComponent&, BindingRecorder& builder)
        {
            // Two oscillators, two envelopes, three effect slots and the rest.
            EXPECT_GE(builder.bindings.size(), 70u);

            // insert reports whether the title was new. Two widgets with one title would make the
            // lookups below check the same widget twice and miss the other.
            std::set<std::string> titles;
            for (const BindingRecorder::Binding& binding : builder.bindings)
            {
                SCOPED_TRACE(binding.tag + " " + binding.title + " -> " + binding.parameter);
                EXPECT_TRUE(titles.insert(binding.title).second) << "title used twice";
                EXPECT_NE(builder.FindComponent(binding.title), nullptr);
                const ParamDescriptor* descriptor = FindDescriptor(binding.parameter);
                // Stops the whole walk at the first unknown name, because everything after it
                // reads the descriptor.
                ASSERT_NE(descriptor, nullptr);
                // Zero stands for a continuous parameter without a list; the branches below use
                // the number to tell which kinds of widget fit.
                const size_t items =
                    descriptor->mItemList != nullptr ? descriptor->mItemList->mNames.size() : 0;
                if (binding.tag == "softknob" || binding.tag == "softbar")
                {
                    // A knob or bar over a list would let the user stop between two items.
                    EXPECT_EQ(items, 0u) << "a list on a knob";
                    // A real knob or bar, bound to the parameter it names.
                    auto* knob = dynamic_cast<JuceBrenvikLib::ISlider*>(builder.FindComponent(binding.title));
                    ASSERT_NE(knob, nullptr);
                    // An output argument the call demands; its value is not looked at in this
                    // test.
                    bool internal = false;
                    // The expected id is resolved through the builder with the title and the
                    // parameter's name, so both sides go from a name to an id in the same way the
                    // build did.
                    EXPECT_EQ(static_cast<uint32_t>(knob->GetMainParamId()),
                              builder.ResolveParameterId(binding.title, binding.parameter, internal));
                    // A fresh editor shows every knob at its parameter's default.
                    EXPECT_FLOAT_EQ(knob->GetDisplayedNormalisedValue(),
                                    descriptor->mDefaultValue.GetFloat());
                }
                else if (binding.tag == "combobox")
                {
                    // A menu needs at least two items to offer a choice.
                    ASSERT_GE(items, 2u) << "a menu without items";
                    // A real menu, showing its parameter's default item.
                    auto* combobox =
                        dynamic_cast<JuceBrenvikLib::Combobox*>(builder.FindComponent(binding.title));
                    ASSERT_NE(combobox, nullptr);
                    // Values are kept between 0 and 1 even for lists, so the default has to be
                    // turned into an item index before its name can be compared with the shown
                    // text.
                    const int32_t item =
                        GetDiscreteIndexOf(static_cast<int32_t>(items), descriptor->mDefaultValue.GetFloat());
                    EXPECT_EQ(combobox->GetText(), descriptor->mItemList->mNames[static_cast<size_t>(item)]);
                }
                else if (binding.tag == "buttoncontrolled")
                {
                    // A switch fits a parameter without a list or one with exactly two items. With
                    // three, one of them could not be reached.
                    EXPECT_TRUE(items == 0 || items == 2) << "a toggle over " << items << " items";
                    // A real switch, showing its parameter's default.
                    auto* button =
                        dynamic_cast<JuceBrenvikLib::ButtonControlled*>(builder.FindComponent(binding.title));
                    ASSERT_NE(button, nullptr);
                    bool internal = false;
                    // The argument -1 names no particular parameter id, so the widget answers with
                    // its main controller.
                    EXPECT_EQ(button->GetParameterController(-1).GetInterfaceParamId(),
                              builder.ResolveParameterId(binding.title, binding.parameter, internal));
                    // A switch counts as on for any default above zero, whether the parameter is a
                    // plain number or a list of two.
                    EXPECT_EQ(button->GetToggleState(), descriptor->mDefaultValue.GetFloat() > 0.0f);
                }
                else if (binding.tag == "soft-keyboard")
                {
                    // Every note parameter, the first one the lowest note.
                    auto* keyboard =
                        dynamic_cast<JuceBrenvikLib::SoftKeyboard*>(builder.FindComponent(binding.title));
                    // The keyboard has one entry in the recorded bindings, although it binds a
                    // parameter for each of its 128 notes; the entry names the first note.
                    ASSERT_NE(keyboard, nullptr);
                    EXPECT_EQ(binding.parameter, "KeyboardNote1");
                    EXPECT_EQ(keyboard->GetEntries().size(), 128u);
                    EXPECT_EQ(items, 0u);
                }
                else if (binding.tag == "softvumeter")
                {
                    // A real meter over the engine's level output.
                    auto* meter =
                        dynamic_cast<JuceBrenvikLib::SoftVuMeter*>(builder.FindComponent(binding.title));
                    ASSERT_NE(meter, nullptr);
                    EXPECT_EQ(items, 0u);
                    bool internal = false;
                    EXPECT_EQ(meter->GetParameterController(-1).GetInterfaceParamId(),
                              builder.ResolveParameterId(binding.title, binding.parameter, internal));
                }
                else if (binding.tag == "param-label")
                {
                    // The amounts under the sources' knobs: numbers.
                    EXPECT_EQ(items, 0u);
                    // Keeps a number label off a parameter that holds text, as the branch for text
                    // boxes does the other way round.
                    EXPECT_TRUE(descriptor->mDefaultValue.IsFloat()) << "an amount over data";
                }
                else if (binding.tag == "textbox")
                {
                    // The macros' names: texts, no list.
                    EXPECT_EQ(items, 0u);
                    EXPECT_FALSE(descriptor->mDefaultValue.IsFloat()) << "a text box over a number";
                }
                else
                    ADD_FAILURE() << "unexpected widget kind";
            }
            // The filter's response follows the filter's cutoff, from its
            // default at the top of its range (in Hz), and its slope.
            auto* response = dynamic_cast<JuceBrenvikLib::MultiModeBiquadScreen*>(
                builder.FindComponent("Filter Response"));
            // The response screen is bound by several roles and so has no recorded binding of the
            // kinds above; it is looked up by name here.
            ASSERT_NE(response, nullptr);
            EXPECT_NEAR(response->GetCutoffValue(), 1373.8f, 1.0f);
            // Slope 0 is the first of the filter's slopes, the one a fresh editor starts with.
            EXPECT_EQ(response->GetFilterSlope(), 0);
            // Amounts that go both ways catch on their centre.
            auto* centred = dynamic_cast<JuceBrenvikLib::SoftKnob*>(builder.FindComponent("Osc Env Amount"));
            ASSERT_NE(centred, nullptr);
            // The feature set carries the catching on the centre. Checking its name as well as the
            // effect below tells a wrong view file from a fault in the knob.
            EXPECT_EQ(centred->GetFeatureSetName(), "magnetic");
            EXPECT_TRUE(centred->IsBipolar());
            // From 0.45 a drag of 0.06 would arrive at 0.51. As it passes the centre within reach,
            // the knob answers 0.5 instead.
            EXPECT_FLOAT_EQ(centred->ApplyDragDelta(centred->GetMainParamId(), 0.45f, 0.06f).first, 0.5f);
        });
}

// Each effect slot shows the screen of the effect its type names, where
// that effect has one, bound to that slot's parameters.
TEST_F(ProductViewTest, EffectSlotsShowThePageOfTheirType)
{
    // All three slots are used in this test, so that a page or screen wired to the wrong slot
    // shows up as a wrong id or a change in another slot.
    OverEditor(
        [&](SmartComponent&, BindingRecorder& builder)
        {
            const auto pump = []
            {
                // Runs the posted work until the queue is empty. The limit of 1000 messages keeps
                // a message that posts itself again from hanging the test.
                for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
                {
                }
            };
            // The items of the type, in order.
            const char* const pages[] = {"None",   "Reverb",    "Delay",      "Chorus",      "Flanger",
                                         "Phaser", "Overdrive", "Compressor", "Bit Crusher", "Filter"};
            const auto choose = [&](int slot, int item)
            {
                // Builds the name of the slot's type menu, so slot 2 leads to "FX2 Type".
                auto* type = dynamic_cast<JuceBrenvikLib::Combobox*>(
                    builder.FindComponent("FX" + std::to_string(slot) + " Type"));
                ASSERT_NE(type, nullptr);
                // There are ten items, so the item index divided by 9 gives its value between 0
                // and 1: item 9 is 1.0 and item 3 is 0.333. The first argument asks for the
                // listeners to be told, which is what makes the page change.
                type->GetParameterController(-1).SetValue(true, static_cast<float>(item) / 9.0f);
                // The change of page is posted and not done within SetValue, so without this the
                // next check would still see the old page.
                pump();
            };
            const auto shown = [&](int slot)
            {
                // Collects the names of all visible pages with commas between them. Two pages
                // shown at once read as "Reverb,Delay" and fail the comparison, just as no page at
                // all does.
                std::string visible;
                for (const char* page : pages)
                {
                    const SmartComponent* component =
                        builder.FindComponent("FX" + std::to_string(slot) + " " + page + " Page");
                    // Expects and goes on, so that a missing page is reported by name; the null
                    // check below then keeps the loop from using it.
                    EXPECT_NE(component, nullptr) << page;
                    if (component != nullptr && component->isVisible())
                        visible += (visible.empty() ? "" : ",") + std::string(page);
                }
                return visible;
            };
            // The first choice of pages is made by posted work too, so it has to run before the
            // fresh state can be read.
            pump();
            for (int slot = 1; slot <= 3; ++slot)
                EXPECT_EQ(shown(slot), "None") << "a fresh slot holds no effect";
            // The first slot's tab is the one shown.
            EXPECT_TRUE(builder.FindComponent("FX1 Slot")->isVisible());
            EXPECT_FALSE(builder.FindComponent("FX2 Slot")->isVisible());
            // Goes through all ten items out of order, so a page that depended on its neighbour
            // being shown before it would fail. It ends on 0, which leaves slot 2 empty again.
            for (int item : {1, 5, 6, 8, 2, 9, 3, 4, 7, 0})
            {
                choose(2, item);
                EXPECT_EQ(shown(2), pages[item]) << item;
                // Slot 1 is read after each change of slot 2 to show that the slots do not follow
                // one another.
                EXPECT_EQ(shown(1), "None");
            }

            // Bound to the slot's own parameters.
            choose(1, 1);
            choose(2, 5);
            choose(3, 6);
            // The screens are found by name whether or not their page is showing. Slot 1 shows its
            // reverb here, yet its crusher screen can be looked up and driven as well.
            auto* room = dynamic_cast<JuceBrenvikLib::ReverbScreen*>(builder.FindComponent("FX1 Room"));
            auto* phaser = dynamic_cast<JuceBrenvikLib::PhaserFilterScreen*>(
                builder.FindComponent("FX2 Phaser Response"));
            auto* drive =
                dynamic_cast<JuceBrenvikLib::DistortionScreen*>(builder.FindComponent("FX3 Drive Curve"));
            auto* crusher =
                dynamic_cast<JuceBrenvikLib::LoFiFilterScreen*>(builder.FindComponent("FX1 Crusher Rate"));
            auto* flanger =
                dynamic_cast<JuceBrenvikLib::CombFilterScreen*>(builder.FindComponent("FX2 Flanger Teeth"));
            ASSERT_NE(room, nullptr);
            ASSERT_NE(phaser, nullptr);
            ASSERT_NE(drive, nullptr);
            ASSERT_NE(crusher, nullptr);
            ASSERT_NE(flanger, nullptr);
            bool internal = false;
            // In this test the parameter's name is passed as the widget's name too, since no
            // widget title is involved.
            const auto id = [&](const std::string& name)
            { return builder.ResolveParameterId(name, name, internal); };
            // The first two controllers of the room screen are its size and its decay, in that
            // order; swapping them in the view file would still build but would draw the wrong
            // room.
            EXPECT_EQ(room->GetParameterControllerAt(0).GetInterfaceParamId(), id("FX1_Dattorro_E_Size"));
            EXPECT_EQ(room->GetParameterControllerAt(1).GetInterfaceParamId(), id("FX1_Dattorro_Decay"));
            EXPECT_EQ(drive->GetParameterControllerAt(0).GetInterfaceParamId(), id("FX3_TS808_Drive"));
            // The ids are kept by role, so the role's constant picks the entry to compare.
            EXPECT_EQ(phaser->GetParamIds()[JuceBrenvikLib::PhaserFilterScreen::kOrder],
                      id("FX2_Phaser_NPoles"));
            EXPECT_EQ(flanger->GetParamIds()[JuceBrenvikLib::CombFilterScreen::kDelay],
                      id("FX2_Flanger_MinDelay"));
            // Two poles by default: one notch at the default 30 Hz.
            EXPECT_EQ(phaser->GetStageCount(), 2);
            EXPECT_NEAR(phaser->GetCutoffValue(), 30.0f, 0.5f);
            // The crusher runs by factor, 1 by default: its Nyquist line at
            // half the reference rate. By frequency, at half the default
            // 200 Hz.
            EXPECT_NEAR(crusher->GetNyquistFrequency(), 22050.0f, 0.5f);
            ASSERT_NE(crusher->FindControl(JuceBrenvikLib::LoFiFilterScreen::kRateBy), nullptr);
            // Confirms which parameter switches between factor and frequency before the test
            // drives it.
            EXPECT_EQ(crusher->FindControl(JuceBrenvikLib::LoFiFilterScreen::kRateBy)->GetInterfaceParamId(),
                      id("FX1_BitCrusher_ConfDownSample"));
            // At 1 the switch selects the frequency mode. The line moves from 22050 Hz, half of
            // 44100 with a factor of 1, to 100 Hz, half of the default 200.
            crusher->FindControl(JuceBrenvikLib::LoFiFilterScreen::kRateBy)->SetValue(/*notify=*/true, 1.0f);
            pump();
            EXPECT_NEAR(crusher->GetNyquistFrequency(), 100.0f, 0.5f);
            // Changes two parameters through the screens' own controllers and lets one pump
            // deliver both, which shows that the screens follow their parameters after the build
            // and not just their defaults.
            drive->GetParameterControllerAt(0).SetValue(true, 0.55f);
            phaser->GetParameterControllerAt(JuceBrenvikLib::PhaserFilterScreen::kOrder).SetValue(true, 0.4f);
            pump();
            EXPECT_FLOAT_EQ(drive->GetDrive(), 0.55f);
            // The order at 0.4 gives six stages, against two at its default.
            EXPECT_EQ(phaser->GetStageCount(), 6);

            // The filter shows its curve, or the teeth of its two combs.
            choose(3, 9);
            // A well is the frame around a filter drawing; the slot is fixed to 3, the one that
            // was just given the filter effect.
            const auto well = [&](const std::string& name)
            { return builder.FindComponent("FX3 " + name + " Well")->isVisible(); };
            // Pairs each item of the filter's type menu with the well that belongs to it. The
            // first three items share the plain filter curve.
            const std::pair<int, const char*> filters[] = {
                {0, "Filter"}, {1, "Filter"}, {2, "Filter"}, {3, "Comb"}, {4, "Comb Forward"}};
            // The two comb screens look alike, so the flag is what tells the one with feedback
            // from the one that feeds forward.
            for (const auto& [teeth, feedForward] :
                 {std::pair<const char*, bool>{"FX3 Comb Teeth", false}, {"FX3 Comb Forward Teeth", true}})
            {
                auto* comb = dynamic_cast<JuceBrenvikLib::CombFilterScreen*>(builder.FindComponent(teeth));
                ASSERT_NE(comb, nullptr) << teeth;
                EXPECT_EQ(comb->IsFeedForward(), feedForward) << teeth;
            }
            auto* mode = builder.FindComponent("FX3 Filter Type");
            ASSERT_NE(mode, nullptr);
            for (const auto& [item, shownWell] : filters)
            {
                // Five items make the divisor 4, so item 3 is 0.75 and item 4 is 1.0.
                dynamic_cast<JuceBrenvikLib::Combobox*>(mode)->GetParameterController(-1).SetValue(
                    true, static_cast<float>(item) / 4.0f);
                pump();
                // All three wells are checked for each item, so a well that stays open beside the
                // right one fails as well.
                for (const char* name : {"Filter", "Comb", "Comb Forward"})
                    EXPECT_EQ(well(name), std::string(name) == shownWell) << item << " " << name;
            }
        });
}

// The mean difference of red, green and blue between a and b, 0 to 255.
double MeanDifference(const juce::Image& a, const juce::Image& b)
{
    // Reads both images at the coordinates of a, so b has to be at least as large.
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const juce::Colour p = a.getPixelAt(x, y);
            const juce::Colour q = b.getPixelAt(x, y);
            sum += std::abs(p.getRed() - q.getRed()) + std::abs(p.getGreen() - q.getGreen()) +
                   std::abs(p.getBlue() - q.getBlue());
        }
    // Divides by three channels per pixel. If red alone differed by 30 at all pixels, the result
    // would be 10.
    return sum / (3.0 * a.getWidth() * a.getHeight());
}

// Every widget of the full-size editor, by its path of names from the root.
void RecordWidgets(juce::Component& component, const std::string& path,
                   std::map<std::string, juce::Component*>& widgets)
{
    for (juce::Component* child : component.getChildren())
    {
        // A hidden child is left out together with everything below it, and so is a child that is
        // not a widget of the view files. What is recorded is what the user could see at full
        // size.
        if (!child->isVisible() || dynamic_cast<SmartComponent*>(child) == nullptr)
            continue;
        const std::string childPath = path + "/" + child->getName().toStdString();
        // emplace keeps the first widget when two of them have the same path, such as two siblings
        // with the same name, so the later one is not measured.
        widgets.emplace(childPath, child);
        RecordWidgets(*child, childPath, widgets);
    }
}

// At every size of the SIZE menu the editor is the full-size one drawn
// smaller: every control where the full-size layout has it, inside its
// panel and the editor, its text and images scaled with it.
TEST_F(ProductViewTest, EverySizeShowsTheWholeEditorScaled)
{
    // Runs the layout at three sizes and compares each with the full-size one, widget by widget
    // and then as a whole picture, because text or images that do not scale would still have
    // correct bounds.
    MessageThread::CallSync(
        [&]
        {
            // A plain parent of fixed size that does not zoom. Areas measured in its coordinates
            // include the scaling of the view inside it, and so they can be compared between
            // sizes.
            juce::Component host;
            host.setSize(1200, 934);
            JucedViewComp root;
            host.addAndMakeVisible(root);
            const std::unique_ptr<BindingRecorder> builder = Build(root);
            ASSERT_EQ(builder->GetLastError(), "");
            // Chosen explicitly before anything is recorded, so the reference does not rest on the
            // size a fresh editor happens to open with.
            builder->SetResolution("100%");
            std::map<std::string, juce::Component*> widgets;
            RecordWidgets(root, "", widgets);
            // Guards against an empty or cut-off walk, with which the loops below would pass
            // without checking much.
            ASSERT_GT(widgets.size(), 300u);
            std::map<std::string, juce::Rectangle<int>> full;
            // Measured once at full size, in the host's coordinates. The widget pointers stay in
            // use for all sizes, which relies on the builder resizing the widgets and not building
            // them again.
            for (const auto& [path, widget] : widgets)
                full[path] = host.getLocalArea(widget, widget->getLocalBounds());
            const juce::Image reference = host.createComponentSnapshot(host.getLocalBounds(), true, 1.0f);

            struct Size
            {
                const char* name;
                int width;
                int height;
            };
            // The widths are 70, 85 and 100 percent of 1200. The height of 934 gives 653.8 and
            // 793.9, which is why it is compared with a tolerance of one pixel.
            const Size sizes[] = {{"70%", 840, 653}, {"85%", 1020, 793}, {"100%", 1200, 934}};
            for (const Size& size : sizes)
            {
                builder->SetResolution(size.name);
                // Taken from the width, which divides evenly, and used for both directions.
                const float zoom = static_cast<float>(size.width) / 1200.0f;
                const juce::Point<int> shown = root.GetShownSize();
                EXPECT_EQ(shown.x, size.width) << size.name;
                EXPECT_NEAR(shown.y, size.height, 1) << size.name;
                const juce::Rectangle<int> editor(0, 0, shown.x, shown.y);
                for (const auto& [path, widget] : widgets)
                {
                    // isVisible speaks for the component alone, so the chain up to the host is
                    // followed. A widget in a panel that was hidden at this size counts as lost.
                    bool shown = true;
                    for (const juce::Component* c = widget; c != &host && c != nullptr;
                         c = c->getParentComponent())
                        shown = shown && c->isVisible();
                    EXPECT_TRUE(shown) << size.name << " " << path;
                    const juce::Rectangle<int> area = host.getLocalArea(widget, widget->getLocalBounds());
                    // A left edge at 300 is expected at 210 when the editor is at 70 percent.
                    const juce::Rectangle<float> expected = full[path].toFloat() * zoom;
                    EXPECT_LE(std::abs(area.getX() - expected.getX()), 1.0f) << size.name << " " << path;
                    EXPECT_LE(std::abs(area.getY() - expected.getY()), 1.0f) << size.name << " " << path;
                    // The right and bottom edges get more room than the left and top ones, since
                    // the rounding of the position and that of the size can add up.
                    EXPECT_LE(std::abs(area.getRight() - expected.getRight()), 1.5f)
                        << size.name << " " << path;
                    EXPECT_LE(std::abs(area.getBottom() - expected.getBottom()), 1.5f)
                        << size.name << " " << path;
                    // One pixel of slack on each side allows for the same rounding at the editor's
                    // border.
                    EXPECT_TRUE(editor.expanded(1).contains(area)) << size.name << " " << path;
                }
                for (const char* name : kProductPanels)
                {
                    SmartComponent* panel = builder->FindComponent(name);
                    const juce::Rectangle<int> panelArea =
                        host.getLocalArea(panel, panel->getLocalBounds()).expanded(1);
                    for (const auto& [path, widget] : widgets)
                    {
                        // Limits the check to widgets that lie inside this panel at any depth; the
                        // others are covered by the check against the whole editor.
                        if (panel->isParentOf(widget))
                        {
                            EXPECT_TRUE(
                                panelArea.contains(host.getLocalArea(widget, widget->getLocalBounds())))
                                << size.name << " " << path << " leaves " << name;
                        }
                    }
                }

                // Takes only the part the editor fills at this size. The host stays at full size,
                // and its empty margin would spoil the comparison.
                const juce::Image shot = host.createComponentSnapshot(editor, true, 1.0f);
                // Beside the build's other pictures, to be looked at.
                JuceBrenvikLib::testing::WriteSnapshotPng(
                    shot, (JuceBrenvikLib::testing::detail::BuildFolder() /
                           ("ProductViewTest_editor_" +
                            juce::String(size.name).dropLastCharacters(1).toStdString() + ".png"))
                              .string());
                // Against the full-size picture drawn smaller: text that kept
                // its size, or a panel out of place, differs widely.
                const juce::Image smaller = reference.rescaled(shot.getWidth(), shot.getHeight(),
                                                               juce::Graphics::highResamplingQuality);
                // A mean of 4 out of 255 leaves room for the difference between drawing at a small
                // size and shrinking a picture. At 100 percent the two pictures come from the same
                // layout, so hardly any difference is expected.
                EXPECT_LT(MeanDifference(shot, smaller), 4.0) << size.name;
            }
        });
}

// The characters of text that the font file has no glyph for.
std::u32string MissingGlyphs(const std::string& fontFile, const std::string& text)
{
    // Receives the full path of the font file from the resource search.
    std::string path;
    // A missing file gives a text that is not empty, so the caller, who expects no missing
    // characters, reports it as a failure. A file that is not a font is treated in the same way.
    if (!CSingleton<Resources>::GetInstance()->FindFile("fonts/" + fontFile, path))
        return U"(no file)";
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::u32string missing;
    // The face is opened only if the library started, as the condition stops at the first failure.
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0)
        missing = U"(not a font)";
    else
        for (const juce::juce_wchar c :
             juce::String::fromUTF8(text.c_str()).toUpperCase() + juce::String::fromUTF8(text.c_str()))
            if (c > ' ' && FT_Get_Char_Index(face, static_cast<FT_ULong>(c)) == 0)
                missing += static_cast<char32_t>(c);
    // Released in the reverse order of creation, and each only if it exists, because either of the
    // two opening steps may have failed.
    if (face != nullptr)
        FT_Done_Face(face);
    if (library != nullptr)
        FT_Done_FreeType(library);
    return missing;
}

// Every text the editor draws, in the font the view names, has its glyphs
// in that font's file: nothing falls back to another font or a box.
TEST_F(ProductViewTest, EveryTextHasItsGlyphsInTheShippedFonts)
{
    // Goes through all components, including hidden ones, so the texts of closed popups and panels
    // are checked along with those on screen.
    MessageThread::CallSync(
        [&]
        {
            JucedViewComp root;
            const std::unique_ptr<BindingRecorder> builder = Build(root);
            ASSERT_EQ(builder->GetLastError(), "");
            // Counts the texts found, so that the test can show at the end that it looked at a
            // real editor.
            int texts = 0;
            std::set<std::string> fonts;
            // A std::function and not a plain lambda, because the visitor calls itself by name for
            // the children.
            const std::function<void(juce::Component&)> visit = [&](juce::Component& component)
            {
                auto* widget = dynamic_cast<SmartComponent*>(&component);
                if (widget != nullptr)
                {
                    // A widget may draw more texts than its own, so the list starts with the
                    // widget and takes in its extra drawables.
                    std::vector<const JuceBrenvikLib::ADrawable*> drawables{widget};
                    for (const auto& extra : widget->GetExtraDrawables())
                        if (const auto* drawable =
                                dynamic_cast<const JuceBrenvikLib::ADrawable*>(extra.get()))
                            drawables.push_back(drawable);
                    for (const JuceBrenvikLib::ADrawable* drawable : drawables)
                    {
                        const std::string& text = drawable->GetText();
                        if (text.empty())
                            continue;
                        ++texts;
                        // A drawable knows its font by typeface name; the font registry turns that
                        // into the file the typeface was loaded from, which is the file to search
                        // for glyphs.
                        const std::string file =
                            CSingleton<JuceBrenvikLib::AFont>::GetInstance()->GetRegisteredFontName(
                                drawable->GetTextPart().GetFont().getTypefaceName().toStdString());
                        // Gathered over the whole editor for the comparison at the end.
                        fonts.insert(file);
                        const std::u32string missing = MissingGlyphs(file, text);
                        EXPECT_TRUE(missing.empty())
                            << component.getName() << ": \"" << text << "\" in " << file << " lacks "
                            << juce::String(juce::CharPointer_UTF32(
                                                reinterpret_cast<const juce::juce_wchar*>(missing.c_str())))
                                   .toStdString();
                    }
                }
                for (juce::Component* child : component.getChildren())
                    visit(*child);
            };
            visit(root);
            EXPECT_GT(texts, 100);
            // Compares the whole set, so an extra font fails as well as a missing one. A widget
            // that fell back to a default font would add a name here.
            EXPECT_EQ(fonts, (std::set<std::string>{"Brenvik.ttf", "Inter-Regular.ttf"}));
        });
}

// The size menu offers the parameter's items while the builder looks for a resolution of the
// chosen name. The two lists have to agree, or a size could be chosen that the view file does not
// know.
TEST_F(ProductViewTest, ResolutionsAreTheItemsOfTheSizeParameter)
{
    std::string text = juce::File(kProductViewFile).loadFileAsString().toStdString();
    XmlDocument document;
    ParseXmlText(document, text, false, kProductViewFile);
    const XmlNode* root = document.first_node("rootnode");
    ASSERT_NE(root, nullptr);
    const XmlNode* resolutions = root->first_node("resolutions");
    ASSERT_NE(resolutions, nullptr);
    std::vector<std::string> names;
    // Steps over comments and text between the elements, since only elements carry a name.
    for (const XmlNode* child = resolutions->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() == rapidxml::node_element)
            names.emplace_back(ValueOf(XMLUtils::GetAttribute("name", child, nullptr)));
    }
    const ParamDescriptor* size = FindDescriptor("GUI Size");
    ASSERT_NE(size, nullptr);
    ASSERT_NE(size->mItemList, nullptr);
    // Compares the order too, not just the names, because the parameter stores its choice by
    // position in the list.
    EXPECT_EQ(names, size->mItemList->mNames);
}

// The header's preset bar: the preset played, its changed mark, a click
// that opens the preset menu without blocking, and the arrows that step
// through the browser's list.
TEST_F(ProductViewTest, ThePresetBarShowsOpensAndStepsThroughTheList)
{
    // The rig's current preset is set in the preparation, so the bar finds it while the editor is
    // being built and shows its name without any later notice.
    OverRig(
        [&](PresetMenuRig& rig) { rig.manager.GetCurrentPreset().id = rig.Find("Alpha"); },
        [&](PresetMenuRig& rig, SmartComponent& root, BindingRecorder& builder)
        {
            auto* loader = dynamic_cast<JuceBrenvikLib::PresetLoaderComponent*>(
                builder.FindComponent("Toolbar_Preset_Preset"));
            ASSERT_NE(loader, nullptr);
            // The bar could show the right name by chance; this shows that it follows the
            // manager's current preset and is not bound to something else.
            EXPECT_TRUE(loader->IsBoundToCurrentPreset());
            EXPECT_EQ(loader->GetText(), "Alpha");

            ShownRoot onDesktop(root);
            juce::ComponentPeer* peer = onDesktop.Peer();
            ASSERT_NE(peer, nullptr);
            const auto press = [&](const juce::Component* target) { onDesktop.Press(target); };
            // Adds the component's name to the trace, so that a failure inside the click says
            // which name was not found.
            const auto click = [&](const char* name)
            {
                SCOPED_TRACE(name);
                press(builder.FindComponent(name));
            };

            // The click returns with the bar's menu open: packs, then user banks.
            auto* toolbar = FindToolbar(builder);
            ASSERT_NE(toolbar, nullptr);
            click("Toolbar_Preset_Preset");
            JuceBrenvikLib::PresetPopupMenu& menu = toolbar->GetPresetMenu();
            // Turns the built menu into one line of text per row, with the rows of a submenu in
            // braces, so the structure can be compared without opening windows.
            const std::vector<std::string> rows = JuceBrenvikLib::PresetMenuTesting::MenuRows(menu.GetMenu());
            ASSERT_EQ(rows.size(), 6u);
            // Only the beginnings are compared: a row that opens a submenu has its entries after
            // the mark, and those are not the matter here.
            EXPECT_EQ(rows[0].substr(0, 11), "All Packs>{");
            EXPECT_EQ(rows[2].substr(0, 8), "Bright> ");
            EXPECT_EQ(rows[5].substr(0, 6), "Mine>{");
            // The call answers true only if a menu was open, so it closes the menu and proves at
            // the same time that the click had opened it.
            EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
            // Dismissing the menu without a choice must leave the preset and the shown name alone.
            EXPECT_EQ(loader->GetText(), "Alpha");

            // Beta of Bright, as the menu answers: shown at once, then loaded
            // onto the parameters after the bar's delay.
            toolbar->ApplyPresetListChoice(menu.ApplyMenuResult(14));
            EXPECT_EQ(loader->GetText(), "Beta");
            // Runs the delayed load at once, so the test does not have to wait for the timer. The
            // name was checked before it and the manager is checked after it, which keeps the two
            // steps apart.
            toolbar->LoadNavigationTarget();
            rig.browser->ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
            EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Beta");
            EXPECT_EQ(loader->GetText(), "Beta");
            // 0.75 is the resonance stored in Beta, so the load went all the way to the parameters
            // and did not just change the name.
            EXPECT_FLOAT_EQ(ProductValue("Filter_Res"), 0.75f);

            // An edit marks it; the next preset of the bank drops the mark.
            rig.manager.NotifyPresetModified(0);
            EXPECT_EQ(loader->GetText(), "Beta*");
            // Only the header's part of the editor is drawn, while it shows the changed mark, so
            // the approved picture does not depend on the panels.
            const juce::Image header =
                root.createComponentSnapshot(builder.FindComponent("Header")->getBounds(), true, 1.0f);
            EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(header, "preset-field"));
            // The arrows step through the browser's list: the name moves at
            // once, the load follows the toolbar's delay.
            const std::vector<JuceBrenvikLib::PresetListEntry>& listed = rig.browser->GetRows();
            ASSERT_EQ(listed.size(), 4u);
            size_t beta = 0;
            // Looks for the place of Beta and does not assume it, since the order of the list is
            // the browser's affair.
            while (beta < listed.size() && listed[beta].id.name != "Beta")
                ++beta;
            ASSERT_LT(beta, listed.size());
            // The remainder makes the step round: if Beta were the last of four, the next index
            // would be 4 % 4 = 0, the first row.
            const std::string after = listed[(beta + 1) % listed.size()].id.name;
            click("Toolbar_Preset_Next");
            EXPECT_EQ(loader->GetText(), after);
            // The manager still holds the old preset although the bar shows the new name. This is
            // the gap in which quick clicks on the arrow can pass over presets without loading
            // each one.
            EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Beta");
            EXPECT_TRUE(toolbar->IsLoadPending());
            toolbar->LoadNavigationTarget();
            EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, after);
            EXPECT_EQ(loader->GetText(), after);
            // Goes back from the preset that was just loaded, which must lead to Beta again and so
            // shows that both arrows walk the same list.
            click("Toolbar_Preset_Previous");
            EXPECT_EQ(loader->GetText(), "Beta");
            toolbar->LoadNavigationTarget();
            EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Beta");

            // The save entry opens the save popup on the current preset.
            click("Save Preset");
            auto* popup =
                dynamic_cast<JuceBrenvikLib::PresetSavePopup*>(builder.FindComponent("PresetSavePopup"));
            ASSERT_NE(popup, nullptr);
            EXPECT_TRUE(popup->isVisible());
            ASSERT_NE(popup->GetNameBox(), nullptr);
            // The popup proposes the name of the current preset, here without a changed mark.
            EXPECT_EQ(popup->GetNameBox()->GetText(), "Beta");
            const juce::Image saving = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
            EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(
                JuceBrenvikLib::testing::HalfSize(saving), "save-popup"));
            // Closed without saving, so no file is written and the following steps start from the
            // same presets.
            popup->Close();
            EXPECT_FALSE(popup->isVisible());

            // The heart marks the preset; the menu button opens its menu.
            click("Toolbar_Preset_Favorite");
            EXPECT_TRUE(rig.manager.GetCurrentPreset().id.isFavorite);
            click("Toolbar_Settings_Button");
            EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
            // The bar's save request reaches its own save: a user preset is
            // written over.
            rig.manager.SetPresetParamWrapper(std::make_unique<PresetParamWrapper>());
            // Gamma is one of the user's presets and can be written over and deleted, which the
            // factory's Beta could not be. The steps from here on need that.
            ASSERT_TRUE(rig.manager.LoadChosenPreset(rig.Find("Gamma"), 0));
            int saved = 0;
            // Filled in by GetSignal with the signal of the given name. The pointer type in the
            // cast must match the stored one exactly, otherwise boost::any_cast throws.
            JuceBrenvikLib::SignalInfo info;
            ASSERT_TRUE(toolbar->GetSignal("SaveDone", info));
            boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([&] { ++saved; });
            ASSERT_TRUE(toolbar->GetSignal("Save", info));
            (*boost::any_cast<boost::signals2::signal<void(int)>*>(info.object))(1);
            // Exactly one notice for one request; none would mean the save was refused, two that
            // it ran twice.
            EXPECT_EQ(saved, 1);
            // The settings menu's entries, as a choice runs them.
            const auto choose = [&](const juce::String& text) { return ChooseSettingsEntry(*toolbar, text); };
            ASSERT_TRUE(choose("Save Preset As..."));
            EXPECT_TRUE(popup->isVisible());
            // The same popup as before, now filled with the name of the preset loaded since then.
            EXPECT_EQ(popup->GetNameBox()->GetText(), "Gamma");
            popup->Close();
            // "Delete Preset" asks first; its Ok deletes the user preset.
            const std::string gamma = rig.browser->FindPresetFilePath(rig.Find("Gamma"));
            // Shows that the path is right before the deletion. Otherwise a wrong path would pass
            // the later check that the file is gone.
            ASSERT_TRUE(std::filesystem::exists(gamma));
            ASSERT_TRUE(choose("Delete Preset"));
            // The editor's popup over everything, not the browser's own.
            JuceBrenvikLib::MessagePopup* question = toolbar->GetMessagePopup();
            ASSERT_NE(question, nullptr);
            EXPECT_TRUE(question->isShowing());
            EXPECT_EQ(question->GetTitleLabelText(), "Delete Preset");
            // The file must survive as long as the question is open.
            EXPECT_TRUE(std::filesystem::exists(gamma));
            press(question->GetButtonComponent(0));
            EXPECT_FALSE(question->isShowing());
            EXPECT_FALSE(std::filesystem::exists(gamma));
            // "About" of the menu opens the editor's about box.
            SmartComponent* about = builder.FindComponent("AboutPanel");
            ASSERT_NE(about, nullptr);
            // Hidden at first, so that the visible state below can only come from the signal.
            EXPECT_FALSE(about->isVisible());
            ASSERT_TRUE(toolbar->GetSignal("OpenAbout", info));
            (*boost::any_cast<boost::signals2::signal<void()>*>(info.object))();
            EXPECT_TRUE(about->isVisible());
        });
}

// The header's "Types" button opens the presets by sound type under the
// preset bar; a click on a type shows its presets, a click on one loads it
// onto the parameters and closes the list.
TEST_F(ProductViewTest, TheTypesButtonListsPresetsByTypeAndLoadsTheClickedOne)
{
    // Follows one round through the list: open, choose a type, choose a preset, then take the
    // filter off again, with the browser's rows checked along the way since both share them.
    OverRig(
        [&](PresetMenuRig& rig, SmartComponent& root, BindingRecorder& builder)
        {
            auto* types =
                dynamic_cast<JuceBrenvikLib::MCBToolbarBrowser*>(builder.FindComponent("Preset Types"));
            SmartComponent* button = builder.FindComponent("Preset Types Button");
            ASSERT_NE(types, nullptr);
            ASSERT_NE(button, nullptr);
            // The list is part of the editor all along and is only shown by the button.
            EXPECT_FALSE(types->isVisible());

            ShownRoot onDesktop(root);
            const auto press = [&](const juce::Component* target) { onDesktop.Press(target); };
            // Reads what a column shows from its slots. A slot without an item becomes a question
            // mark, which makes the comparison fail visibly instead of leaving out the row.
            const auto labels = [&](uint64_t column)
            {
                std::vector<std::string> shown;
                const JuceBrenvikLib::MCBBrowserListContainer* list = types->GetColumns().at(column);
                for (uint64_t row = 0; row < list->GetSlotCount(); ++row)
                    shown.push_back(list->GetItem(row) != nullptr ? list->GetItem(row)->GetText() : "?");
                return shown;
            };

            press(button);
            ASSERT_TRUE(types->isShowing());
            // The first column is "All" followed by the types present in the rig's presets, in
            // alphabetical order.
            EXPECT_EQ(labels(0), (std::vector<std::string>{"All", "Bass", "Keys", "Pad"}));
            press(types->GetColumns()[0]->GetItem(3));
            // Item 3 of the first column is Pad, and Beta is the one preset of that type.
            ASSERT_EQ(labels(1), (std::vector<std::string>{"Beta"}));
            // The button and the list have different parents, so the button's area is taken on the
            // screen and moved into the root's coordinates before the two are joined.
            const juce::Rectangle<int> area =
                types->getBounds().getUnion(button->getScreenBounds() - root.getScreenPosition());
            const juce::Image picture = root.createComponentSnapshot(area, true, 1.0f);
            EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(picture, "preset-types"));

            // Beta, a factory preset, loads onto the parameters through the
            // preset bar, which names it at once and loads after its delay.
            press(types->GetColumns()[1]->GetItem(0));
            auto* toolbar = FindToolbar(builder);
            ASSERT_NE(toolbar, nullptr);
            // The click names the preset on the bar and leaves the load waiting, as the arrows do.
            EXPECT_TRUE(toolbar->IsLoadPending());
            toolbar->LoadNavigationTarget();
            EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Beta");
            EXPECT_FLOAT_EQ(ProductValue("Filter_Res"), 0.75f);
            EXPECT_FALSE(types->isVisible()) << "the choice closes the list";
            // The button shows whether the list is open. If it stayed down after the choice, the
            // next press would close a list that is no longer there.
            EXPECT_FALSE(dynamic_cast<JuceBrenvikLib::ButtonBase&>(*button).GetToggleState());

            // Pad's filter came with Beta; "All" alone takes it away, and
            // the bar's arrows step through every preset again.
            ASSERT_EQ(rig.browser->GetRows().size(), 1u);
            press(button);
            ASSERT_TRUE(types->isShowing());
            press(types->GetColumns()[0]->GetItem(0));
            // Pressing the button a second time closes the list. Choosing "All" alone does not,
            // since only a preset ends the choice.
            press(button);
            EXPECT_FALSE(types->isVisible());
            EXPECT_FALSE(rig.browser->HasActiveFilters());
            // All four presets of the rig are back.
            EXPECT_EQ(rig.browser->GetRows().size(), 4u);
            // With the filter gone the arrow moves from Beta to Delta, the next in the full list.
            // In the filtered list of one row it would have had nowhere to go.
            press(builder.FindComponent("Toolbar_Preset_Next"));
            toolbar->LoadNavigationTarget();
            EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Delta");
        });
}

// The bottom bar's MIDI menu: leaving an edited configuration asks first,
// whose "Save As" opens the save popup; the typed name becomes the current
// configuration, saved to the user's file.
TEST_F(ProductViewTest, TheMidiToolbarSavesAnEditedConfigurationUnderATypedName)
{
    MessageThread::CallSync(
        [&]
        {
            // This body does not run through OverRig, so it installs the handler and leaves the
            // desktop on its own.
            InstallX11ErrorHandler();
            // Holds the three files the manager reads and writes, so the test does not touch the
            // configurations of the user running it. It is declared before the manager and is
            // therefore removed after it.
            Brenvik::testing::TempFolder folder;
            JuceBrenvikLib::BasicMidiAssignmentManager midi;
            midi.SetMidiConfigFiles(folder / "factory.xml", folder / "user.xml", folder / "controllers.xml");
            // Makes one configuration of each kind: "Generic" as the factory's and "Mine" as the
            // user's. The flag is part of the key, so the same name could exist once in either
            // group.
            for (const bool factory : {true, false})
            {
                JuceBrenvikLib::MidiAssignmentConfig config;
                config.SetName(factory ? "Generic" : "Mine");
                config.SetFactory(factory);
                midi.AddMidiConfig({config.GetName(), factory}, config, false);
            }
            // Chosen before the build, so that the toolbar shows it from the start.
            midi.SetCurrentMidiConfigName({"Mine", false});
            SmartComponent root("View Component");
            // Built without a preset manager, as this toolbar works on the MIDI configurations
            // alone.
            const std::unique_ptr<BindingRecorder> builder = Build(root, nullptr, &midi);
            ASSERT_EQ(builder->GetLastError(), "");
            auto* toolbar = dynamic_cast<JuceBrenvikLib::BrenvikToolbarMidiConfig*>(
                builder->FindComponent("Toolbar_MidiConfig"));
            ASSERT_NE(toolbar, nullptr);
            SmartComponent* shown = builder->FindComponent("Toolbar_MidiConfig_ConfigName");
            EXPECT_EQ(shown->GetText(), "Mine");
            ShownRoot onDesktop(root);
            juce::ComponentPeer* peer = onDesktop.Peer();
            ASSERT_NE(peer, nullptr);
            const auto press = [&](const juce::Component* target) { onDesktop.Press(target); };
            // Writes the pictures beside the build for a person to look at; they are not compared
            // with approved ones.
            const auto writePng = [&](const char* name)
            {
                JuceBrenvikLib::testing::WriteSnapshotPng(
                    root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f),
                    (JuceBrenvikLib::testing::detail::BuildFolder() /
                     (std::string("ProductViewTest_") + name + ".png"))
                        .string());
            };

            // Gives controller 30 on channel 0 an assignment to parameter 1. The same assignment
            // is looked for at the end under the new name.
            midi.GetCurrentMidiConfig(false).SetCCAssignment(30, 0, 1, {});
            midi.SetConfigModified(false);
            toolbar->RefreshConfigName();
            // The star marks an edit that has not been saved, which is the state that makes
            // leaving the configuration ask first.
            EXPECT_EQ(shown->GetText(), "Mine*");
            // Item ids are given while the menu is built, so the entry is found by its text. Zero
            // is not a valid id in a JUCE menu and serves as "not found".
            int generic = 0;
            const juce::PopupMenu menu = toolbar->BuildMenu();
            for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
                if (it.getItem().text == "Generic (default)")
                    generic = it.getItem().itemID;
            ASSERT_NE(generic, 0);
            toolbar->RunMenuItem(generic);
            auto* question =
                dynamic_cast<JuceBrenvikLib::MessagePopup*>(builder->FindComponent("MessagePopup"));
            ASSERT_NE(question, nullptr);
            EXPECT_TRUE(question->isShowing());
            writePng("midi-unsaved");
            // The first button is the one that saves; its text is checked so that a new order of
            // the buttons cannot go unnoticed.
            SmartComponent* saveAs = question->GetButtonComponent(0);
            ASSERT_NE(saveAs, nullptr);
            EXPECT_EQ(saveAs->GetText(), "Save As");
            // The third button is shown as well, so the user has a full choice of three and can
            // also leave the question.
            EXPECT_TRUE(question->GetButtonComponent(2)->isShowing());
            press(saveAs);
            // The question has to be gone before the save popup opens, as both lie over the same
            // editor.
            EXPECT_FALSE(question->isShowing());

            SmartComponent* popup = builder->FindComponent("MidiSavePopup");
            ASSERT_NE(popup, nullptr);
            EXPECT_TRUE(popup->isShowing());
            auto* name =
                dynamic_cast<JuceBrenvikLib::TextBox*>(builder->FindComponent("Save MidiConfig Name Editor"));
            ASSERT_NE(name, nullptr);
            // Proposes the name of the configuration that was edited, which the test then replaces
            // with a new one.
            EXPECT_EQ(name->GetText(), "Mine");
            name->SetTextBoxText("Live Set");
            writePng("midi-save");
            press(builder->FindComponent("MidiConfig Save Buttons Ok"));
            EXPECT_FALSE(popup->isShowing());
            EXPECT_EQ(midi.GetCurrentMidiConfigName(), "Live Set");
            EXPECT_EQ(shown->GetText(), "Live Set");
            // The edit moved along to the new configuration, so the save took the changed state
            // and not the one last stored.
            EXPECT_NE(midi.GetMidiConfig({"Live Set", false}).FindCCAssignment(30, 0), nullptr);
            // Shows that the save reached the disk and did not only change the manager's memory.
            EXPECT_TRUE(juce::File(folder / "user.xml").existsAsFile());
            root.removeFromDesktop();
        });
}

// The learn switch opens the MIDI assignments over the lower right panels;
// a controller learned by the plug-in shows as a row, whose maximum a drag
// of the mouse lowers; closing the panel ends learning.
TEST_F(ProductViewTest, TheLearnSwitchOpensTheAssignmentListWhoseRowsEditTheirRange)
{
    // Uses the controller's own assignment manager, so that what the plug-in learns and what the
    // list shows are one and the same set of assignments.
    MessageThread::CallSync(
        [&]
        {
            InstallX11ErrorHandler();
            // The cast to a reference throws if the manager is of another kind, so no null check
            // is needed after it.
            auto& midi = dynamic_cast<JuceBrenvikLib::IMidiAssignmentManager&>(
                mController->GetMidiLearn().GetMidiConfigManager());
            SmartComponent root("View Component");
            const std::unique_ptr<BindingRecorder> builder = Build(root, nullptr, &midi);
            ASSERT_EQ(builder->GetLastError(), "");
            SmartComponent* panel = builder->FindComponent("Midi Assignments");
            auto* list = dynamic_cast<JuceBrenvikLib::MidiAssignmentResultList*>(
                builder->FindComponent("Midi Assignments List"));
            ASSERT_NE(panel, nullptr);
            ASSERT_NE(list, nullptr);
            EXPECT_FALSE(panel->isVisible());
            ShownRoot onDesktop(root);
            juce::ComponentPeer* peer = onDesktop.Peer();
            ASSERT_NE(peer, nullptr);
            // A reference to the clock of the shown root, so the drag made by hand below carries
            // on from the last click and time does not run backwards.
            juce::int64& time = onDesktop.time;

            const uint32_t learn = mController->GetMidiLearn().GetMidiAssignParamId();
            PressThroughPeer(root, builder->FindComponent("Midi_Learn_Switch"), time);
            // The switch sets the parameter that turns learning on, and the panel opens with it;
            // the test ends by checking the way back.
            EXPECT_EQ(mController->GetParameters().GetParamFloatValue(learn), 1.0f);
            EXPECT_TRUE(panel->isShowing());

            const std::optional<uint32_t> volume =
                ParameterDescriptors::FindParamIdByName(kProductViewInstrument, "Master_Volume");
            ASSERT_TRUE(volume.has_value());
            // Assigns controller 20 on channel 0 to the volume as if it had been learned. The list
            // is not told by the test, so the row that appears shows that it follows the manager.
            ASSERT_TRUE(mController->GetMidiLearn().SetMIDICCAssigned(*volume, 20, 0, false, false));
            ASSERT_EQ(list->GetRows().size(), 1u);
            EXPECT_EQ(list->GetCellText(0, 0), "1");
            // The controller number is read from the row's field as committed text, which is the
            // value in force and not something half typed.
            EXPECT_EQ(list->GetRows()[0].ccBox->GetCommittedText(), "20");
            EXPECT_FALSE(list->GetCellText(0, 2).empty());

            // The range reads in the parameter's own units, as the host
            // shows its values.
            JuceBrenvikLib::MidiMinMaxSlider* maxSlider = list->GetRows()[0].maxSlider.get();
            ASSERT_NE(list->GetRows()[0].minSlider, nullptr);
            // A new assignment covers the whole range, so the lower slider stands at 0 and the
            // upper one at 1. Each text must equal what the parameter's descriptor makes of that
            // value.
            for (const auto& [slider, value] :
                 {std::pair{list->GetRows()[0].minSlider.get(), 0.0f}, std::pair{maxSlider, 1.0f}})
                EXPECT_EQ(slider->GetValueText(),
                          ParameterDescriptors::GetParamValueText(
                              mController->GetParamDescriptorById(*volume), ParamValue(value), true));
            // Makes sure that the compared texts really carry the unit, since both sides of the
            // comparison above could be bare numbers.
            EXPECT_NE(maxSlider->GetValueText().find("dB"), std::string::npos) << maxSlider->GetValueText();
            // 40 pixels down take 0.4 off the maximum.
            ASSERT_TRUE(maxSlider->isShowing());
            // The starting point is worked out once, before the drag. The later events are offsets
            // from it, as a mouse would move.
            const juce::Point<float> at =
                root.getLocalPoint(maxSlider, maxSlider->getLocalBounds().getCentre()).toFloat();
            const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
            // Three events: the press, a move of 40 pixels with the button still down, and the
            // release at the same place. The move has to be an event of its own, since a release
            // alone would drag nothing.
            for (const auto& [point, mods] :
                 {std::pair{at, left}, std::pair{at + juce::Point<float>(0, 40), left},
                  std::pair{at + juce::Point<float>(0, 40), juce::ModifierKeys()}})
                peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, point, mods,
                                       juce::MouseInputSource::defaultPressure,
                                       juce::MouseInputSource::defaultOrientation, time++);
            const JuceBrenvikLib::MidiCCAssignment* entry =
                midi.GetCurrentMidiConfig(false).FindCCAssignment(20, 0);
            ASSERT_NE(entry, nullptr);
            // 1.0 less 0.4 leaves 0.6, and 0.6 of the controller range up to 127 is 76.2, stored
            // as 76. The minimum is not touched by the drag.
            EXPECT_EQ(entry->max, 76);
            EXPECT_EQ(entry->min, 0);
            JuceBrenvikLib::testing::WriteSnapshotPng(
                root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f),
                (JuceBrenvikLib::testing::detail::BuildFolder() / "ProductViewTest_midi-assignments.png")
                    .string());

            PressThroughPeer(root, builder->FindComponent("Midi Assignments Close"), time);
            EXPECT_FALSE(panel->isVisible());
            EXPECT_EQ(mController->GetParameters().GetParamFloatValue(learn), 0.0f)
                << "closing the list ends learning";
            root.removeFromDesktop();
        });
}

// In learn mode every enabled learnable widget of the editor is tinted,
// whether its view file or its own code bound it: each got the assignment
// manager, and the one learned before the editor opened shows red.
TEST_F(ProductViewTest, LearnModeTintsEveryLearnableWidgetAndTheLearnedOneRed)
{
    // Walks the finished editor in learn mode and asks each learnable entry to paint its overlay.
    // A widget that was not given the assignment manager would stay bare and is reported by name.
    MessageThread::CallSync(
        [&]
        {
            InstallX11ErrorHandler();
            auto& midi = dynamic_cast<JuceBrenvikLib::IMidiAssignmentManager&>(
                mController->GetMidiLearn().GetMidiConfigManager());
            const std::optional<uint32_t> volume =
                ParameterDescriptors::FindParamIdByName(kProductViewInstrument, "Master_Volume");
            // Assigned before the editor is built, so the red colour has to come from the state
            // found on opening and not from a notice of a change.
            ASSERT_TRUE(volume.has_value());
            ASSERT_TRUE(mController->GetMidiLearn().SetMIDICCAssigned(*volume, 20, 0, false, false));
            SmartComponent root("View Component");
            const std::unique_ptr<BindingRecorder> builder = Build(root, nullptr, &midi);
            ASSERT_EQ(builder->GetLastError(), "");
            ShownRoot onDesktop(root);
            onDesktop.Press(builder->FindComponent("Midi_Learn_Switch"));
            ASSERT_EQ(mController->GetParameters().GetParamFloatValue(
                          mController->GetMidiLearn().GetMidiAssignParamId()),
                      1.0f);

            // Counts the entries that paint. The names of those that do not are collected in bare,
            // so a failure lists all of them at once.
            size_t tinted = 0;
            std::string bare;
            // Stays empty if the volume's widget is not reached, and an empty value fails the
            // colour comparison at the end.
            std::optional<uint32_t> volumeColour;
            // The kinds that paint the learn overlay; the screens bind
            // parameters but draw none.
            const auto paintsOverlay = [](juce::Component& c)
            {
                return dynamic_cast<JuceBrenvikLib::ISlider*>(&c) != nullptr ||
                       dynamic_cast<JuceBrenvikLib::IButton*>(&c) != nullptr ||
                       dynamic_cast<JuceBrenvikLib::ButtonControlled*>(&c) != nullptr ||
                       dynamic_cast<JuceBrenvikLib::CircularButton*>(&c) != nullptr ||
                       dynamic_cast<JuceBrenvikLib::Combobox*>(&c) != nullptr ||
                       dynamic_cast<JuceBrenvikLib::Joystick*>(&c) != nullptr;
            };
            std::function<void(juce::Component&)> visit = [&](juce::Component& component)
            {
                // Null for components that bind no parameters; their children are visited all the
                // same.
                auto* binding = dynamic_cast<JuceBrenvikLib::IViewControlled*>(&component);
                // A disabled widget cannot be learned, so it is left out and a missing overlay on
                // it is no fault.
                if (binding != nullptr && paintsOverlay(component) && component.isEnabled())
                    for (const JuceBrenvikLib::ParamControllerEntry& entry : binding->GetEntries())
                    {
                        // Entries without a controller have nothing to learn, and an entry that is
                        // not in learn mode is not learnable. Neither belongs in the count.
                        if (entry.controller == nullptr || !entry.midiAssignable->IsLearnModeOn())
                            continue;
                        // A tiny image is enough, since PaintOverlay is asked only for its result;
                        // the pixels are not looked at.
                        juce::Image image(juce::Image::ARGB, 4, 4, true);
                        juce::Graphics g(image);
                        if (!entry.midiAssignable->PaintOverlay(g))
                        {
                            bare += component.getName().toStdString() + " ";
                            continue;
                        }
                        ++tinted;
                        // The volume is recognised by its full id, the descriptor's index joined
                        // with slot 0.
                        if (entry.controller->GetInterfaceParamId() == MakeParamId(0, *volume))
                            volumeColour = entry.midiAssignable->GetOverlayColour().getARGB();
                    }
                for (juce::Component* child : component.getChildren())
                    visit(*child);
            };
            visit(root);
            // A lower bound, so that widgets may be added to the view files without changing this
            // test.
            EXPECT_GE(tinted, 50u);
            EXPECT_EQ(bare, "") << "learnable widgets without the learn overlay";
            // The colour is red with an alpha of 0x80, which is about half transparent, so the
            // widget can be seen through it.
            EXPECT_EQ(volumeColour, std::optional<uint32_t>(0x80FF0000u));
            root.removeFromDesktop();
        });
}

// The editor's assignment list follows the editor's preset manager: a load
// tells whoever follows the list.
TEST_F(ProductViewTest, TheAssignmentListHearsThePresetLoads)
{
    // Needs the rig, because the list follows the preset manager that the builder was given; the
    // editor built alone has none.
    OverRig(
        [&](PresetMenuRig& rig, SmartComponent&, BindingRecorder& builder)
        {
            auto* list = dynamic_cast<JuceBrenvikLib::MidiAssignmentResultList*>(
                builder.FindComponent("Midi Assignments List"));
            ASSERT_NE(list, nullptr);
            // Exactly one registration. If the list had been added in two places, the count of
            // changes below would be wrong as well.
            EXPECT_EQ(rig.manager.GetListeners().count(list), 1u);
            int changes = 0;
            JuceBrenvikLib::SignalInfo info;
            ASSERT_TRUE(list->GetSignal("ListChanged", info));
            // The signal is what the widgets around the list connect to, so the test listens at
            // the same place.
            boost::any_cast<boost::signals2::signal<void()>*>(info.object)
                ->connect([&changes] { ++changes; });
            // Announces a load without loading anything, which is enough to test the path from the
            // manager through the list to its followers.
            rig.manager.NotifyPresetLoadedNow();
            EXPECT_EQ(changes, 1);
        });
}

TEST_F(ProductViewTest, AMissingFactoryBankIsReportedWhenTheEditorOpens)
{
    // The first round shows that an intact installation opens without a message. Without it, a
    // popup that always appears would pass the second round. Both rounds build an editor and a rig
    // of their own.
    for (const bool intact : {true, false})
    {
        SCOPED_TRACE(intact ? "intact" : "corrupted");
        // The state is set in the preparation because the toolbar looks at it while the editor
        // opens; set in the body it would come too late.
        OverRig([&](PresetMenuRig& rig) { rig.browser->Folders().SetPresetFoldersIntact(intact); },
                [&](PresetMenuRig&, SmartComponent&, BindingRecorder& builder)
                {
                    auto* toolbar = FindToolbar(builder);
                    ASSERT_NE(toolbar, nullptr);
                    JuceBrenvikLib::MessagePopup* popup = toolbar->GetMessagePopup();
                    ASSERT_NE(popup, nullptr);
                    // Shown exactly when the folders are not intact.
                    EXPECT_EQ(popup->isVisible(), !intact);
                    if (!intact)
                    {
                        EXPECT_EQ(popup->GetType(), JuceBrenvikLib::IMessagePopup::kTypeError);
                        ASSERT_NE(popup->GetMessageComponent(), nullptr);
                        EXPECT_EQ(popup->GetMessageComponent()->GetText(),
                                  JuceBrenvikLib::BrowserToolbarPreset::kCorruptedFilesMessage);
                    }
                });
    }
}

// A file dragged from the file manager onto the panels: an exported preset
// lands in the user presets, a sample is refused in the message popup.
TEST_F(ProductViewTest, APresetFileDroppedOnTheEditorIsImportedAndOtherFilesRefused)
{
    // Exports a preset, drops the exported file back on the editor and counts the files in the
    // user's folder, so the import is proved by what is on disk and not only by the message.
    OverRig(
        [&](PresetMenuRig& rig)
        {
            rig.manager.GetCurrentPreset().id = rig.Find("Gamma");
            rig.manager.SetPresetParamWrapper(std::make_unique<PresetParamWrapper>());
        },
        [&](PresetMenuRig& rig, SmartComponent& root, BindingRecorder& builder)
        {
            // The popup tells only while the editor is on screen.
            root.addToDesktop(0);
            root.setVisible(true);
            auto* toolbar = FindToolbar(builder);
            auto* drop = dynamic_cast<JuceBrenvikLib::FileDropTarget*>(builder.FindComponent("Preset Drop"));
            ASSERT_NE(toolbar, nullptr);
            ASSERT_NE(drop, nullptr);
            // The target encloses the panels, so a file may be dropped anywhere on them and need
            // not hit a special field.
            EXPECT_TRUE(drop->isParentOf(builder.FindComponent("Oscillators")));
            JuceBrenvikLib::MessagePopup* popup = toolbar->GetMessagePopup();
            ASSERT_NE(popup, nullptr);
            ASSERT_NE(popup->GetMessageComponent(), nullptr);

            const std::string exported = rig.folder / "Gamma shared";
            // The export answers with an error text, and an empty one means success. The file has
            // a name without an extension, so the import cannot go by the name.
            ASSERT_EQ(toolbar->ExportPresetTo(exported), "");
            const std::string sample = rig.folder / "kick.wav";
            std::ofstream(sample, std::ios::binary) << "RIFF\x24\0\0\0WAVEfmt ";
            // Counts regular files at any depth below the user's folder and leaves out the
            // folders, as an import may create some of those as well.
            const auto userFiles = [&]
            {
                size_t count = 0;
                for (const auto& entry :
                     std::filesystem::recursive_directory_iterator(rig.root + "/Morv V/User"))
                    count += entry.is_regular_file() ? 1 : 0;
                return count;
            };
            // Taken after the export, which writes outside the folder that is counted, so any
            // later difference comes from the drop.
            const size_t before = userFiles();

            // While the drag is over the panels they are veiled with the hint.
            const juce::StringArray preset{juce::String(exported)};
            ASSERT_TRUE(drop->isInterestedInFileDrag(preset));
            // A drag that mixes a preset with another file is turned down as a whole, before
            // anything is dropped.
            EXPECT_FALSE(drop->isInterestedInFileDrag({juce::String(exported), juce::String(sample)}));
            // The toolkit's drag calls are made directly, because a drag from another program
            // cannot be produced with mouse events inside the window.
            drop->fileDragEnter(preset, 300, 300);
            const juce::Image veiled = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
            EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(
                JuceBrenvikLib::testing::HalfSize(veiled), "preset-drop"));
            drop->filesDropped(preset, 300, 300);
            // The hint is gone again after the drop, so the veil does not stay over the panels.
            EXPECT_EQ(drop->GetText(), "");
            // The archive is read off the message thread.
            ASSERT_TRUE(
                ::Brenvik::testing::PumpMessagesUntil([toolbar] { return !toolbar->IsImportRunning(); }));
            EXPECT_EQ(userFiles(), before + 1);
            EXPECT_TRUE(popup->isVisible());
            EXPECT_EQ(popup->GetTitleLabelText(), "Import");
            EXPECT_EQ(popup->GetMessageComponent()->GetText(), "Presets imported successfully.");
            // Hidden before the next drop, so that the popup seen after it can only belong to the
            // refused file.
            popup->Hide();

            // Handed over directly, past the check that would have refused the drag, to show that
            // the drop itself looks at the file too.
            drop->filesDropped(juce::StringArray(juce::String(sample)), 300, 300);
            EXPECT_EQ(userFiles(), before + 1);
            EXPECT_TRUE(popup->isVisible());
            EXPECT_EQ(popup->GetMessageComponent()->GetText(), "kick.wav is not a preset file.");
        });
}

// The preset browser over the panels: opened from the header, filtered by
// a type, and a click on a preset plays it; its heart marks it liked.
TEST_F(ProductViewTest, TheBrowserOpensFromTheHeaderFiltersByTypeAndLoadsTheClickedPreset)
{
    // One long walk through the browser, in which later steps rely on the filters and the preset
    // left by the earlier ones. A step moved or taken out changes the rows that the following ones
    // expect.
    OverRig(
        [&](PresetMenuRig& rig, SmartComponent& root, BindingRecorder& builder)
        {
            SmartComponent* panel = builder.FindComponent("Preset Browser Panel");
            auto* browser =
                dynamic_cast<JuceBrenvikLib::PresetBrowser*>(builder.FindComponent("Preset Browser"));
            ASSERT_NE(panel, nullptr);
            ASSERT_NE(browser, nullptr);
            // A reference to the list inside the browser, valid as long as the editor; its rows
            // change with each filter while the object stays the same.
            JuceBrenvikLib::PresetBrowserResultList& list = *browser->GetResultList();
            EXPECT_FALSE(panel->isVisible());

            ShownRoot onDesktop(root);
            juce::ComponentPeer* peer = onDesktop.Peer();
            ASSERT_NE(peer, nullptr);
            juce::int64& time = onDesktop.time;
            // All clicks of this test go through ClickAt, whose long steps keep two clicks on the
            // same row or chip from becoming a double click.
            const auto clickAt = [&](const juce::Component& target, juce::Point<int> point)
            { onDesktop.ClickAt(target, point); };
            const auto click = [&](const juce::Component& target)
            { clickAt(target, target.getLocalBounds().getCentre()); };
            // The names in the first column, in the order shown, so one comparison covers both the
            // filter and the sorting.
            const auto shown = [&]
            {
                std::vector<std::string> names;
                for (int row = 0; row < list.SRows::GetRowCount(); ++row)
                    names.push_back(list.GetCellText(row, 0));
                return names;
            };
            // The middle of a row at a given x, since the name and the heart of one row need
            // different columns.
            const auto rowPoint = [&](int row, int x)
            { return juce::Point<int>(x, row * list.GetRowHeight() + list.GetRowHeight() / 2); };

            click(*builder.FindComponent("Browse Button"));
            ASSERT_TRUE(panel->isVisible());
            ASSERT_EQ(shown(), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));

            // Edit beside the characteristics opens every name over the list;
            // a click gives the user's Gamma one, in its file too.
            clickAt(list, rowPoint(3, list.GetColumns()[0].textX + 30));
            // Opens the editor for the preset selected just before, row 3, which is Gamma.
            click(*builder.FindComponent("Info Characteristics Edit"));
            SmartComponent& characteristics = *builder.FindComponent("Characteristics Editor");
            ASSERT_TRUE(characteristics.isVisible());
            auto& styles = dynamic_cast<JuceBrenvikLib::SimpleFilledComponent&>(
                *builder.FindComponent("Characteristics Set Styles"));
            auto& chips = dynamic_cast<JuceBrenvikLib::SimpleFilledComponent&>(
                *builder.FindComponent("preset_viewer_characteristics"));
            // Looks the chip up by its full text and not by its place, as the set holds many
            // names.
            for (const auto& item : styles.GetItemButtons())
                if (item->GetFullText() == "Warm")
                    click(*item);
            // The choice made in the editor shows at once in the information beside the list.
            EXPECT_EQ(chips.GetSelectedItems(), std::vector<std::string>{"Warm"});
            ASSERT_GT(chips.GetCount(), 0u);
            EXPECT_TRUE(chips.GetItemButtons()[0]->isShowing());
            JuceBrenvikLib::PresetData gamma;
            // Reads the preset back from its file, so the check does not depend on anything the
            // browser keeps in memory.
            ASSERT_TRUE(
                JuceBrenvikLib::PresetData::ReadPresetFile(rig.browser->GetRows()[3].filePath, gamma, 0));
            // Compares the whole map, so a second category or a second name written by mistake
            // fails too.
            EXPECT_EQ(gamma.id.characteristics,
                      (std::map<std::string, std::vector<std::string>>{{"Styles", {"Warm"}}}));
            EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(
                root.createComponentSnapshot(panel->getBounds(), true, 1.0f),
                "preset-browser-characteristics"));
            click(*builder.FindComponent("Characteristics Editor Done"));
            EXPECT_FALSE(characteristics.isVisible());

            // The Pad type leaves Beta alone; a click on it plays it.
            auto* types =
                dynamic_cast<JuceBrenvikLib::SmartFilledTypes*>(builder.FindComponent("Grid Types Filter"));
            ASSERT_NE(types, nullptr);
            // Only visible items count, because the grid may keep items that the present filter
            // hides. Null when no such type is shown.
            const auto typeItem = [types](const std::string& name) -> const JuceBrenvikLib::EditableButton*
            {
                for (const auto& item : types->GetItemButtons())
                    if (item->isVisible() && item->GetFullText() == name)
                        return item.get();
                return nullptr;
            };
            const JuceBrenvikLib::EditableButton* pad = typeItem("Pad");
            ASSERT_NE(pad, nullptr);
            // On its name: its subtypes take the tile's lower half.
            clickAt(*pad, {pad->getWidth() / 2, 10});
            // The filter works at once: of the four presets only Beta has this type.
            ASSERT_EQ(shown(), std::vector<std::string>{"Beta"});
            clickAt(list, rowPoint(0, list.GetColumns()[0].textX + 30));
            EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Beta");
            EXPECT_FLOAT_EQ(ProductValue("Filter_Res"), 0.75f);
            // Row 0 is lit, as Beta is now the only row; the selection counts rows of the filtered
            // list and not of all presets.
            EXPECT_EQ(list.GetSelection(), std::vector<int>{0});

            // The heart likes it, in the database too.
            clickAt(list, rowPoint(0, list.GetHeartCentre()));
            EXPECT_TRUE(list.GetRow(0)->mFavourite);
            const JuceBrenvikLib::PresetDataId beta = rig.Find("Beta");
            // Fetches the rows again from the database. The mark seen afterwards was therefore
            // stored and is not just the state of the old row.
            rig.browser->FilterPresetList({.refilter = true, .revealCurrent = true});
            EXPECT_TRUE(list.GetRow(0)->mFavourite) << beta.name;

            const juce::Image picture = root.createComponentSnapshot(panel->getBounds(), true, 1.0f);
            EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(picture, "preset-browser"));

            // A subtype under its type's name filters as well.
            const JuceBrenvikLib::EditableButton* bass = typeItem("Bass");
            ASSERT_NE(bass, nullptr);
            // Each type has a list of its own subtypes inside its tile, found by the type's item.
            JuceBrenvikLib::SmartFilledComponent* subtypes = types->GetSubtypeList(bass);
            ASSERT_NE(subtypes, nullptr);
            ASSERT_EQ(subtypes->GetCount(), 1u);
            const JuceBrenvikLib::EditableButton& subBass = *subtypes->GetItemButtons()[0];
            ASSERT_EQ(subBass.GetFullText(), "Sub Bass");
            ASSERT_TRUE(subBass.isShowing());
            click(subBass);
            // Filters of the same kind add up: Pad lets Beta through, Sub Bass lets Delta through,
            // and the list shows both.
            EXPECT_EQ(shown(), (std::vector<std::string>{"Beta", "Delta"}));
            // A second click takes it out again.
            click(subBass);
            EXPECT_EQ(shown(), std::vector<std::string>{"Beta"});

            // Typed text offers the types it finds under the search field;
            // Down and Return add the first as a filter.
            auto* search = dynamic_cast<JuceBrenvikLib::SmartSearchBarPresetBrowser*>(
                builder.FindComponent("searchbar"));
            ASSERT_NE(search, nullptr);
            // The click gives the search field the keyboard, without which the keys sent next
            // would go elsewhere.
            click(*search);
            // The keys go through the peer with their character, as typed ones do, so they land in
            // whatever has the focus.
            for (const char key : std::string("ba"))
                peer->handleKeyPress(juce::KeyPress(key, {}, static_cast<juce::juce_wchar>(key)));
            // The editor tells the bar from the message loop.
            static_cast<juce::TextEditor::Listener&>(*search).textEditorTextChanged(search->GetEditor());
            // Stands for the pause after typing, at whose end the bar looks for matches; calling
            // it directly saves the wait.
            search->timerCallback(JuceBrenvikLib::SmartSearchBar::kRefreshTimer);
            JuceBrenvikLib::SearchResultDialog& dialog = *search->GetResultDialog();
            ASSERT_TRUE(dialog.IsOpen());
            // The dialog belongs to the root and not to the browser's panel, so no panel can cut
            // it off.
            EXPECT_EQ(dialog.getParentComponent(), &root);
            const juce::Image searching = root.createComponentSnapshot(panel->getBounds(), true, 1.0f);
            EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(searching, "preset-browser-search"));
            // The first Down moves from the text into the suggestions and selects the first of
            // them.
            peer->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
            ASSERT_TRUE(dialog.IsSelectionActive());
            EXPECT_EQ(dialog.GetChips()[dialog.GetSelectedIndex()]->GetFilter().name, "Bass");
            peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
            EXPECT_FALSE(dialog.IsOpen());
            // The typed text was only a way to the filter, so the field is empty again once the
            // filter is added.
            EXPECT_EQ(search->GetText(), "");
            // The Bass type now joins the Pad filter and brings back Delta, the one preset of type
            // Bass.
            EXPECT_EQ(shown(), (std::vector<std::string>{"Beta", "Delta"}));
            // Typed again, the suggestions come over the list's header; a
            // click on a preset takes them away.
            click(*search);
            for (const char key : std::string("ke"))
                peer->handleKeyPress(juce::KeyPress(key, {}, static_cast<juce::juce_wchar>(key)));
            static_cast<juce::TextEditor::Listener&>(*search).textEditorTextChanged(search->GetEditor());
            search->timerCallback(JuceBrenvikLib::SmartSearchBar::kRefreshTimer);
            ASSERT_TRUE(dialog.IsOpen());
            SmartComponent& header = *builder.FindComponent("PRL Header");
            const juce::Rectangle<int> headerArea = root.getLocalArea(&header, header.getLocalBounds());
            // Makes sure that the dialog really covers the header. Otherwise the picture taken
            // after the click would prove nothing.
            ASSERT_TRUE(dialog.getBounds().intersects(headerArea));
            clickAt(list, rowPoint(0, list.GetColumns()[0].textX + 30));
            EXPECT_FALSE(dialog.isVisible()) << "the suggestions stay over the header";
            EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(
                root.createComponentSnapshot(headerArea.getUnion(dialog.getBounds()), true, 1.0f),
                "preset-browser-header-after-pick"));
            // The press moves the keys to the list; the search's editor hears
            // of it from the message loop, maybe before the release, and the
            // typing pause may end after the click: the suggestions go all
            // the same.
            const auto mouse = [&](juce::Point<int> at, bool down)
            {
                // Press and release are sent by separate calls, so the loop below can let messages
                // run, or the pause end, between the two or after them.
                peer->handleMouseEvent(
                    juce::MouseInputSource::InputSourceType::mouse, root.getLocalPoint(&list, at).toFloat(),
                    down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                    time += 500);
            };
            // Two orders in which the same click can play out. In the first the dialog is open and
            // the loss of focus arrives while the button is down; in the second the typing pause
            // ends only when the click is over.
            for (const bool lossFirst : {true, false})
            {
                SCOPED_TRACE(lossFirst ? "focus loss heard before the release"
                                       : "pause ending after the click");
                // Starts both rounds with an empty field and no dialog left from before.
                click(*builder.FindComponent("clear_searchbar_button"));
                click(*search);
                for (const char key : std::string("ke"))
                    peer->handleKeyPress(juce::KeyPress(key, {}, static_cast<juce::juce_wchar>(key)));
                static_cast<juce::TextEditor::Listener&>(*search).textEditorTextChanged(search->GetEditor());
                if (lossFirst)
                {
                    search->timerCallback(JuceBrenvikLib::SmartSearchBar::kRefreshTimer);
                    ASSERT_TRUE(dialog.IsOpen());
                }
                // Row 1 this time, so the click also changes the selection instead of hitting the
                // preset that is already lit.
                const juce::Point<int> row = rowPoint(1, list.GetColumns()[0].textX + 30);
                mouse(row, true);
                if (lossFirst)
                {
                    // Waits with the button still held down until the bar has left its edit mode,
                    // which is the order this round is about.
                    ASSERT_TRUE(
                        ::Brenvik::testing::PumpMessagesUntil([&] { return !search->IsInEditMode(); }))
                        << "the editor never heard of its focus loss";
                }
                mouse(row, false);
                // The pause ends late here. It must not bring up suggestions for a search that the
                // click has already ended.
                if (!lossFirst)
                    search->timerCallback(JuceBrenvikLib::SmartSearchBar::kRefreshTimer);
                EXPECT_FALSE(dialog.isVisible()) << "the suggestions stay over the header";
            }
            click(*builder.FindComponent("clear_searchbar_button"));
            ASSERT_EQ(shown(), (std::vector<std::string>{"Beta", "Delta"}));
            // Closes the panel with the filters still set, so the rows are Beta and Delta when the
            // next preset is chosen.
            click(*builder.FindComponent("Browser Close"));
            EXPECT_FALSE(panel->isVisible());

            // A preset chosen while the browser is closed is the one it opens
            // on: its row lit and its information shown.
            rig.browser->LoadPresetAtIndex(1);
            // Index 1 counts in the filtered rows Beta and Delta, so it leads to Delta.
            ASSERT_EQ(rig.manager.GetCurrentPreset().id.name, "Delta");
            click(*builder.FindComponent("Browse Button"));
            ASSERT_TRUE(panel->isVisible());
            // The list lit the row on opening, although the load took place while it was hidden.
            EXPECT_EQ(list.GetSelection(), std::vector<int>{1});
            auto* name = dynamic_cast<JuceBrenvikLib::TextBox*>(builder.FindComponent("Preset Name Editor"));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->GetText(), "Delta");
            click(*builder.FindComponent("Browser Close"));
        });
}

// The titles over the browser's list sort it on a real click, a second
// click the other way round; the arrow after the third title offers its
// other title, which the list then sorts by.
TEST_F(ProductViewTest, TheBrowsersColumnTitlesSortItsList)
{
    // Sorts by real clicks on the titles and reads the order from the cells, so the path from the
    // header to the list is tested with it.
    OverRig(
        [&](PresetMenuRig& /*rig*/, SmartComponent& root, BindingRecorder& builder)
        {
            auto* browser =
                dynamic_cast<JuceBrenvikLib::PresetBrowser*>(builder.FindComponent("Preset Browser"));
            ASSERT_NE(browser, nullptr);
            JuceBrenvikLib::PresetBrowserResultList& list = *browser->GetResultList();
            JuceBrenvikLib::PresetsResultListHeader& header = *browser->GetResultHeader();
            ShownRoot onDesktop(root);
            ASSERT_NE(onDesktop.Peer(), nullptr);
            const auto clickAt = [&](const juce::Component& target, juce::Point<int> point)
            { onDesktop.ClickAt(target, point); };
            // The texts of one column from top to bottom. Columns are numbered as the header shows
            // them, starting with 0.
            const auto column = [&](int index)
            {
                std::vector<std::string> cells;
                for (int row = 0; row < list.SRows::GetRowCount(); ++row)
                    cells.push_back(list.GetCellText(row, index));
                return cells;
            };
            // Sorts a copy of the cells without regard to case. The sort is stable, so rows with
            // equal texts keep the order they had in the list.
            const auto sorted = [](std::vector<std::string> cells, bool descending)
            {
                std::stable_sort(cells.begin(), cells.end(),
                                 [descending](const std::string& a, const std::string& b) {
                                     // Swapping the two sides turns the order round. Negating the
                                     // result would not do, since equal texts would then count as
                                     // smaller than one another.
                                     return descending ? juce::String(b).compareIgnoreCase(a) < 0
                                                       : juce::String(a).compareIgnoreCase(b) < 0;
                                 });
                return cells;
            };
            // A point 8 pixels into the title's text at half the header's height, clear of the
            // arrow that follows the third title.
            const auto title = [&](int index)
            {
                return juce::Point<int>(header.GetColumns()[static_cast<size_t>(index)].textX + 8,
                                        header.getHeight() / 2);
            };
            onDesktop.Press(builder.FindComponent("Browse Button"));
            ASSERT_TRUE(list.isShowing());
            ASSERT_EQ(column(0), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));

            // The list is sorted by name already, so the first click on this title turns the order
            // round.
            clickAt(header, title(0));
            EXPECT_EQ(column(0), (std::vector<std::string>{"Gamma", "Delta", "Beta", "Alpha"}));
            clickAt(header, title(1));
            // A click on another title makes that one the active column and starts in its forward
            // order.
            EXPECT_EQ(header.GetActiveColumn(), 1);
            // By type (Bass, Keys, Pad), then subtype; the column shows the subtypes.
            EXPECT_EQ(column(1), (std::vector<std::string>{"Sub Bass", "Piano", "Piano", "Choir"}));
            clickAt(header, title(1));
            // The second click turns the order of the types round. It looks alphabetical by
            // subtype here only because the types happen to lie the other way.
            EXPECT_EQ(column(1), (std::vector<std::string>{"Choir", "Piano", "Piano", "Sub Bass"}));

            SmartComponent* arrow = builder.FindComponent("PRL Header Sel Button 3");
            ASSERT_NE(arrow, nullptr);
            // The arrow's place depends on the width of the title before it, so it is compared
            // with the start of the title and not with a fixed number.
            EXPECT_GT(arrow->getX(), header.GetColumns()[2].textX) << "the arrow follows the third title";
            onDesktop.Press(arrow);
            EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << "the arrow opens the titles";
            // The menu was closed without a choice, so the second title of column 2 is now chosen
            // directly.
            header.ChooseOption(2, 1);
            EXPECT_EQ(header.GetColumns()[2].label, "BANK");
            // The expected order is made from the shown cells themselves, so the test holds
            // whatever banks the rig contains.
            EXPECT_EQ(column(2), sorted(column(2), false));

            // The header's glyph buttons have no fill and no image: a click
            // on one must still reach it, not the header under it.
            for (const char* name : {"PRL Header Favorites Button", "PRL Header Featured Button"})
            {
                auto* button = dynamic_cast<JuceBrenvikLib::Button*>(builder.FindComponent(name));
                ASSERT_NE(button, nullptr) << name;
                // Remembered first, as the starting state of the two buttons is not what matters
                // here; the click only has to change it.
                const bool was = button->GetToggleState();
                clickAt(*button, button->getLocalBounds().getCentre());
                EXPECT_NE(button->GetToggleState(), was) << name << " takes no click on its glyph";
            }
        });
}

TEST_F(ProductViewTest, TheBrowsersTagsAndPlaylistsTakeRealClicks)
{
    // Works on the user's own lists: tags and playlists are filled by clicks and by drags from the
    // result list, and the effects are read from the model and from the playlists, not only from
    // the widgets.
    OverRig(
        [&](PresetMenuRig& rig, SmartComponent& root, BindingRecorder& builder)
        {
            auto* browser =
                dynamic_cast<JuceBrenvikLib::PresetBrowser*>(builder.FindComponent("Preset Browser"));
            auto* tags = dynamic_cast<JuceBrenvikLib::TagsListComponent*>(builder.FindComponent("Tags List"));
            auto* menu =
                dynamic_cast<JuceBrenvikLib::PlaylistsMenu*>(builder.FindComponent("Playlists Menu"));
            auto* namePopup =
                dynamic_cast<JuceBrenvikLib::TextInputPopup*>(builder.FindComponent("TextInputPopup"));
            ASSERT_NE(browser, nullptr);
            ASSERT_NE(tags, nullptr);
            ASSERT_NE(menu, nullptr);
            ASSERT_NE(namePopup, nullptr);
            ASSERT_NE(builder.FindComponent("New Playlist Button"), nullptr);
            JuceBrenvikLib::PresetBrowserResultList& list = *browser->GetResultList();
            // The controller belongs to the rig's browser, so what the test reads from it is what
            // the menu and the playlist view work on.
            JuceBrenvikLib::IPlaylistController& playlists = *rig.browser->GetPlaylistController();

            // The plug-in's view is where drags start and end.
            JuceBrenvikLib::testing::DragHost host(root);
            // The drag host is the window here, so events enter through its peer and not through
            // one of the root.
            juce::ComponentPeer* peer = host.getPeer();
            ASSERT_NE(peer, nullptr);
            juce::int64 time = 1;
            // Posted work of the controllers runs as the message loop would.
            const auto pump = []
            {
                // Ends when the queue is empty or after 1000 messages, whichever comes first.
                for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
                {
                }
            };
            // A short press: one held 300 ms or more counts as a long press,
            // which the lists take for a drag. Clicks lie apart so that none
            // makes a double click.
            const auto click = [&](const juce::Component& target)
            {
                const juce::Point<float> at =
                    root.getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
                // From a clock of 1 this puts the press at 1021 and the release at 1041: held for
                // 20 ms, which is far below a long press, and a second after whatever came before.
                time += 1000;
                for (const juce::ModifierKeys mods :
                     {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys()})
                    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, time += 20);
                // Some effects of a click are posted, so they are carried out before the next
                // check reads the widgets.
                pump();
            };
            const auto shown = [&]
            {
                std::vector<std::string> names;
                for (int row = 0; row < list.SRows::GetRowCount(); ++row)
                    names.push_back(list.GetCellText(row, 0));
                return names;
            };

            click(*builder.FindComponent("Browse Button"));
            ASSERT_EQ(shown(), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));
            const auto pathOf = [&](const std::string& name)
            {
                // Returns a copy of the path, since the rows may be replaced as soon as a filter
                // changes. An empty string means that the preset is not in the list at present.
                for (const JuceBrenvikLib::PresetListEntry& row : rig.browser->GetRows())
                    if (row.id.name == name)
                        return row.filePath;
                return std::string();
            };
            // Tagged through the controller, to have a filled tag before the first click; tagging
            // by a drag comes later in the test.
            rig.browser->GetTagsController().AddPresetsToTag({pathOf("Gamma"), pathOf("Delta")}, "Red");
            pump();

            // A tag's row shows its presets; "All Sounds" shows them all again.
            ASSERT_GE(tags->GetItems().size(), 3u);
            EXPECT_EQ(tags->GetItems()[0]->GetText(), "Red");
            click(*tags->GetItems()[0]);
            // The order is that of the list and not the one in which the two presets were tagged.
            EXPECT_EQ(shown(), (std::vector<std::string>{"Delta", "Gamma"}));
            EXPECT_TRUE(tags->GetItems()[0]->GetToggleState());
            click(*builder.FindComponent("All Sounds Button"));
            EXPECT_EQ(shown(), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));
            // Showing all sounds also puts out the tag's row, so the list does not look filtered
            // when it is not.
            EXPECT_FALSE(tags->GetItems()[0]->GetToggleState());

            // "New" asks for the name and makes the playlist the menu lists.
            click(*builder.FindComponent("New Playlist Button"));
            ASSERT_TRUE(namePopup->isVisible());
            EXPECT_EQ(namePopup->GetTitleLabelText(), "New Playlist");
            // The popup proposes a free name. The next playlist made in this test is offered
            // "Playlist 2" for the same reason.
            EXPECT_EQ(namePopup->GetTextBox()->GetText(), "Playlist 1");
            click(*namePopup->GetButtonComponent(0));
            EXPECT_FALSE(namePopup->isVisible());
            // The menu was empty before, so the new playlist is its only item.
            ASSERT_EQ(menu->GetItems().size(), 1u);
            EXPECT_EQ(menu->GetItems()[0]->GetText(), "Playlist 1");
            click(*menu->GetItems()[0]);
            // Opening the playlist from the menu makes it the controller's current one, which the
            // view then shows.
            EXPECT_EQ(playlists.GetCurrentPlaylist(), "Playlist 1");
            EXPECT_TRUE(menu->GetItems()[0]->GetToggleState());
            // The open playlist's view covers the search and the list.
            SmartComponent* area = builder.FindComponent("Playlist Area");
            auto* view =
                dynamic_cast<JuceBrenvikLib::PlaylistComponent*>(builder.FindComponent("Playlist View"));
            ASSERT_NE(area, nullptr);
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(area->isVisible());
            EXPECT_EQ(builder.FindComponent("Playlist View Current Playlist Name")->GetText(), "Playlist 1");
            // The info tells when the playlist was last saved; the pictures
            // keep one day.
            const auto fixInfoDate = [&]
            {
                SmartComponent* info = builder.FindComponent("Playlist View Current Playlist Info");
                // The fixed part of the text is checked first, as rfind at position 0 matches only
                // at the beginning. Then the changing date is painted over, because the approved
                // pictures could not match it on another day.
                EXPECT_EQ(info->GetText().rfind("1 Song - Last updated on ", 0), 0u) << info->GetText();
                info->SetText("1 Song - Last updated on 01/01/2027 - 12:00");
            };
            fixInfoDate();

            const juce::Image picture = root.createComponentSnapshot(
                builder.FindComponent("Preset Browser Panel")->getBounds(), true, 1.0f);
            EXPECT_TRUE(
                JuceBrenvikLib::testing::MatchesApprovedPicture(picture, "preset-browser-user-lists"));
            // All Sounds brings the list back and leaves the playlist.
            click(*builder.FindComponent("All Sounds Button"));
            // The playlist's view makes room for the list again and its row in the menu goes out,
            // so the two cannot be seen as chosen together.
            EXPECT_FALSE(area->isVisible());
            EXPECT_FALSE(menu->GetItems()[0]->GetToggleState());

            // A row dragged onto a tag is tagged, onto a playlist joins it,
            // onto "New" makes a playlist of it. The drag starts with real
            // mouse events; under Xvfb the toolkit follows the drag with the
            // pointer's own position, so the target is told as the toolkit
            // tells it where the pointer rests.
            const auto drag = [&](int row, juce::DragAndDropTarget& target, const juce::Component& over)
            {
                // Begins in the name column of the dragged row, where a press takes hold of the
                // row instead of touching its heart.
                const juce::Point<float> from =
                    root.getLocalPoint(&list,
                                       juce::Point<int>(list.GetColumns()[0].textX + 30,
                                                        row * list.GetRowHeight() + list.GetRowHeight() / 2))
                        .toFloat();
                const auto send = [&](juce::Point<float> at, bool down)
                {
                    // The host keeps a clock of its own for the events it sends. It is set from
                    // the test's clock before and read back after, so both go on from the same
                    // time.
                    host.time = time;
                    host.Send(at, down);
                    time = host.time;
                };
                time += 1000;
                send(from, true);
                // Twenty moves of one pixel with the button down take the pointer beyond the
                // distance at which the toolkit begins a drag.
                for (int step = 1; step <= 20; ++step)
                    send(from.translated(0.0f, static_cast<float>(step)), true);
                // Without a running drag there would be no description to hand to the target, so
                // the helper stops here.
                ASSERT_TRUE(host.isDragAndDropActive());
                auto& targetComponent = dynamic_cast<juce::Component&>(target);
                // Uses the description the list itself gave to the drag, with the place converted
                // into the target's coordinates. The target thereby learns both what is dropped
                // and over which of its items.
                const juce::DragAndDropTarget::SourceDetails details(
                    host.getCurrentDragDescription(), &list,
                    targetComponent.getLocalPoint(&over, over.getLocalBounds().getCentre()));
                ASSERT_TRUE(target.isInterestedInDragSource(details));
                // The same calls and the same order the toolkit uses when the pointer comes in,
                // moves and lets go over a target.
                target.itemDragEnter(details);
                target.itemDragMove(details);
                target.itemDropped(details);
                // Releases the button at the place the pointer really reached, which ends the
                // host's drag; the drop has been delivered by then.
                send(from.translated(0.0f, 20.0f), false);
                pump();
            };
            // Row 1 is Beta in the full list of Alpha, Beta, Delta and Gamma, dropped on the first
            // tag, Red.
            drag(1, *tags, *tags->GetItems()[0]);
            EXPECT_EQ(rig.browser->GetModel()->GetPresetTags(pathOf("Beta")),
                      std::vector<std::string>{"Red"});
            // Row 0 is Alpha, dropped on the only playlist.
            drag(0, *menu, *menu->GetItems()[0]);
            std::vector<JuceBrenvikLib::PlaylistSong> songs;
            ASSERT_TRUE(playlists.LoadSongs("Playlist 1", songs));
            ASSERT_FALSE(songs.empty());
            // The dropped preset goes to the end of the last song, so the last entry is the one to
            // compare.
            ASSERT_FALSE(songs.back().presets.empty());
            EXPECT_EQ(songs.back().presets.back().name, "Alpha");
            auto& newButton = dynamic_cast<JuceBrenvikLib::NewPlaylistButton&>(
                *builder.FindComponent("New Playlist Button"));
            // Row 2 is Delta. The button is both the target and the place to drop on, and it asks
            // for a name instead of acting at once.
            drag(2, newButton, newButton);
            ASSERT_TRUE(namePopup->isVisible());
            EXPECT_EQ(namePopup->GetTextBox()->GetText(), "Playlist 2");
            click(*namePopup->GetButtonComponent(0));
            // Emptied before it is used again, so that nothing from the first playlist can be
            // counted with the second.
            songs.clear();
            ASSERT_TRUE(playlists.LoadSongs("Playlist 2", songs));
            ASSERT_EQ(songs.size(), 1u);
            ASSERT_EQ(songs[0].presets.size(), 1u);
            EXPECT_EQ(songs[0].presets[0].name, "Delta");

            // Opened again from the menu, the playlist shows its song and the
            // preset dropped on it; a click on the preset loads it.
            click(*builder.FindComponent("All Sounds Button"));
            // Finds a playlist by name, as there are two now and their order in the menu is not
            // what this test is about.
            const auto item = [&](const std::string& name) -> const juce::Component*
            {
                for (const auto& entry : menu->GetItems())
                    if (entry->GetText() == name)
                        return entry.get();
                return nullptr;
            };
            ASSERT_NE(item("Playlist 1"), nullptr);
            click(*item("Playlist 1"));
            ASSERT_TRUE(area->isVisible());
            // One row for the song and one for the preset in it, so row 0 is a heading and row 1
            // can be played.
            ASSERT_EQ(view->GetRowCount(), 2);
            EXPECT_TRUE(view->IsSongRow(0));
            EXPECT_EQ(view->GetCellText(1, 1), "Alpha");
            // Makes sure that the click below has something to change.
            ASSERT_NE(rig.manager.GetCurrentPreset().id.name, "Alpha");
            // The middle of row 1: one full row height for the song's heading and half of one
            // more.
            const juce::Point<float> presetRow =
                root.getLocalPoint(view, juce::Point<int>(view->getWidth() / 2,
                                                          view->GetRowHeight() + view->GetRowHeight() / 2))
                    .toFloat();
            time += 1000;
            for (const juce::ModifierKeys mods :
                 {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys()})
                peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, presetRow, mods,
                                       juce::MouseInputSource::defaultPressure,
                                       juce::MouseInputSource::defaultOrientation, time += 20);
            pump();
            EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Alpha");
            // The playlist remembers which of its elements was played, so stepping on can start
            // from there.
            EXPECT_EQ(playlists.GetCurrentElement(), 1);
            // Opening the playlist again wrote the real date into the info, so it has to be
            // replaced a second time.
            fixInfoDate();
            EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(
                root.createComponentSnapshot(builder.FindComponent("Preset Browser Panel")->getBounds(), true,
                                             1.0f),
                "preset-browser-playlist"));

            // All Sounds again: the list is back with every preset.
            click(*builder.FindComponent("All Sounds Button"));
            EXPECT_FALSE(area->isVisible());
            EXPECT_TRUE(list.isShowing());
            EXPECT_EQ(shown(), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));
        });
}

// The shipped tutorials: "Tutorials" of the settings menu opens their list;
// a click on one starts it, Next walks its steps over the real widgets and
// Close leaves it with the editor as it was at rest.
TEST_F(ProductViewTest, TheTutorialListStartsAShippedTutorialThatStepsOverTheRealWidgets)
{
    // Runs the second tutorial through its buttons and the first one by direct calls, and checks
    // that the widgets their files name exist in this editor.
    OverRig(
        [&](PresetMenuRig&, SmartComponent& root, BindingRecorder& builder)
        {
            // Actions are kept by name in the builder's shared state. The cast from the general
            // action gives access to the tutorial's parts.
            const auto found = builder.GetShared().mActions.find("Tutorial");
            ASSERT_NE(found, builder.GetShared().mActions.end());
            auto* tutorials = dynamic_cast<JuceBrenvikLib::TutorialAction*>(found->second.get());
            ASSERT_NE(tutorials, nullptr);
            // The number before the underscore is part of the name and settles the order; the list
            // shows the title without it.
            EXPECT_EQ(tutorials->GetTutoNames(),
                      (std::vector<std::string>{"1_A First Sound", "2_Shaping The Filter And Envelopes"}));
            ASSERT_NE(tutorials->mList, nullptr);
            ASSERT_NE(tutorials->mFocus, nullptr);
            SmartComponent* popup = builder.FindComponent("SidePanel Tabs Container");
            ASSERT_NE(popup, nullptr);
            // At rest nothing of the tutorials shows.
            EXPECT_FALSE(popup->isVisible());
            // The texts, the focus overlay and the list are built with the editor and are only
            // hidden, so their state at rest has to be checked apart.
            EXPECT_FALSE(tutorials->mMain->isVisible());
            EXPECT_FALSE(tutorials->mFocus->isVisible());

            ShownRoot onDesktop(root);
            const auto press = [&](const juce::Component* target) { onDesktop.Press(target); };
            // Writes the picture beside the build and returns it as well, so the same shot can
            // also be compared with an approved one.
            const auto shoot = [&](const std::string& name)
            {
                const juce::Image shot = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
                JuceBrenvikLib::testing::WriteSnapshotPng(shot,
                                                          JuceBrenvikLib::testing::detail::BuildFolder() /
                                                              ("ProductViewTest_" + name + ".png"));
                return shot;
            };

            // The menu button opens the settings menu, whose "Tutorials"
            // opens the tutorials panel.
            press(builder.FindComponent("Toolbar_Settings_Button"));
            EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
            auto* toolbar = FindToolbar(builder);
            ASSERT_NE(toolbar, nullptr);
            ASSERT_TRUE(ChooseSettingsEntry(*toolbar, "Tutorials"));
            EXPECT_TRUE(popup->isVisible());
            JuceBrenvikLib::TutoListComponent& list = *tutorials->mList;
            // Both tutorials belong to one category, whose header is checked below.
            ASSERT_EQ(list.categories.size(), 1u);
            ASSERT_EQ(list.categories[0].items.size(), 2u);
            EXPECT_EQ(list.categories[0].header->GetText(), "Getting Started");
            EXPECT_EQ(list.categories[0].items[1]->GetText(), "Shaping The Filter And Envelopes");
            EXPECT_TRUE(popup->getLocalBounds().contains(popup->getLocalArea(
                list.categories[0].items[1].get(), list.categories[0].items[1]->getLocalBounds())))
                << "the list fits its popup";
            EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(
                JuceBrenvikLib::testing::HalfSize(shoot("tutorial-list")), "tutorial-list"));

            // A click on the second tutorial starts it over the list.
            press(list.categories[0].items[1].get());
            // The index counts from 0 in the order of the names, and -1 stands for no tutorial
            // running.
            EXPECT_EQ(tutorials->mCurrentTutoIndex, 1);
            EXPECT_TRUE(tutorials->mMain->isVisible());
            EXPECT_TRUE(tutorials->mFocus->isVisible());
            EXPECT_EQ(tutorials->mTitle->GetText(), "Shaping The Filter And Envelopes");
            // Reads a parameter of slot 0. The answer for an unknown name is -1, which lies
            // outside the range of 0 to 1 and cannot equal an expected value.
            const auto value = [&](const char* name)
            {
                const std::optional<uint32_t> id =
                    ParameterDescriptors::FindParamIdByName(kProductViewInstrument, name);
                EXPECT_TRUE(id) << name;
                return id ? mController->GetParameters()
                                .GetParamInterface(MakeParamId(0, *id))
                                .GetValue()
                                .GetFloat()
                          : -1.0f;
            };
            // Starting the tutorial sets the parameters its first step needs, so the user begins
            // with a sound on which the described effect can be heard.
            EXPECT_FLOAT_EQ(value("Filter_Freq"), 0.45f);
            EXPECT_FLOAT_EQ(value("Filter_Res"), 0.35f);

            // Each step focuses widgets of the editor and shows its texts.
            const std::vector<std::vector<const char*>> focused{
                {"Cutoff", "Resonance", "Filter Response"},
                {"Filter 4 Pole", "Filter Key Track"},
                {"Env1 Display", "Env1 Decay", "Env1 Sustain", "Env1 Level"},
                {"Env2 Display", "Env2 Attack", "Env2 Release"}};
            // The number of entries in the list above is also the number of steps expected, so a
            // step added to the tutorial shows up in the label compared here.
            for (size_t step = 0; step < focused.size(); ++step)
            {
                SCOPED_TRACE(step);
                // The first step is on screen as soon as the tutorial starts, so Next is pressed
                // only from the second one on.
                if (step > 0)
                    press(tutorials->mList->nextButton);
                // The label counts from 1, so step 0 of four reads "1/4".
                EXPECT_EQ(list.stepsLabel->GetText(),
                          std::to_string(step + 1) + "/" + std::to_string(focused.size()));
                std::set<SmartComponent*> expected;
                for (const char* name : focused[step])
                {
                    SmartComponent* widget = builder.FindComponent(name);
                    EXPECT_NE(widget, nullptr) << name;
                    // Goes into a set, because the order in which a step names its widgets does
                    // not matter for what it lights.
                    expected.insert(widget);
                    // No focused widget lies under the panel.
                    EXPECT_FALSE(root.getLocalArea(tutorials->mMain, tutorials->mMain->getLocalBounds())
                                     .intersects(root.getLocalArea(widget, widget->getLocalBounds())))
                        << name;
                }
                // Equal sets mean that the step lights all the widgets it should and no others.
                EXPECT_EQ(tutorials->mFocus->focusedComponents, expected);
                // The title block and at least one text block.
                EXPECT_GE(tutorials->mTextDisplay->GetRecordedChildren().size(), 2u);
                const juce::Image shot = shoot("tutorial-step" + std::to_string(step + 1));
                if (step == 2)
                {
                    // The third step sets a value of its own, so parameters are written during the
                    // tutorial and not only when it starts.
                    EXPECT_FLOAT_EQ(value("Env1_Volume"), 0.6f);
                    EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(
                        JuceBrenvikLib::testing::HalfSize(shot), "tutorial-step"));
                }
            }
            // On the last step there is nothing to go on to, and the button says so.
            EXPECT_EQ(tutorials->mList->nextButton->GetText(), "Close");

            // Close leaves the tutorial: the list shows again, and its own
            // Close hides the panel.
            press(tutorials->mList->closeButton);
            EXPECT_EQ(tutorials->mCurrentTutoIndex, -1);
            EXPECT_FALSE(tutorials->mMain->isVisible());
            EXPECT_FALSE(tutorials->mFocus->isVisible());
            // Leaving the tutorial goes back to the list and not straight to the editor, so
            // another one can be chosen.
            EXPECT_TRUE(popup->isVisible());
            press(builder.FindComponent("Tutorial List Close"));
            EXPECT_FALSE(popup->isVisible());
            shoot("tutorial-closed");

            // Every step of the first tutorial finds all the widgets it names.
            ASSERT_TRUE(tutorials->LoadTuto(0));
            // Read before the loop, since the last step forward ends the tutorial and may empty
            // the list of steps.
            const size_t steps = tutorials->mSteps.size();
            EXPECT_EQ(steps, 5u);
            for (size_t step = 0; step < steps; ++step)
            {
                // The names are separated by semicolons, so "A;B;C" has two of them and names
                // three widgets. A name that finds no widget makes the focused set smaller than
                // that.
                const std::string& names = tutorials->mSteps[step].action.components;
                EXPECT_EQ(tutorials->mFocus->focusedComponents.size(),
                          static_cast<size_t>(std::count(names.begin(), names.end(), ';')) + 1)
                    << names;
                EXPECT_TRUE(tutorials->ChangeStep(1));
            }
            // The step forward from the last one has ended the tutorial.
            EXPECT_EQ(tutorials->mCurrentTutoIndex, -1);
        });
}

// The store with an address: "Sound Store" of the settings menu opens it
// over the panels with the catalogue's packs as tiles; a chosen pack shows
// on its page, and Escape closes the store. Without one the menu has no
// such entry and the store's widgets stay hidden stand-ins.
TEST_F(ProductViewTest, TheStoreOpensFromTheSettingsMenuOnlyWhenItIsOn)
{
    // Builds the editor twice over the same rig, first without a store and then with one, since
    // the menu and the widgets decide during the build whether the store exists.
    MessageThread::CallSync(
        [&]
        {
            InstallX11ErrorHandler();
            JuceBrenvikLib::PresetMenuTesting::PresetMenuRig rig(
                JuceBrenvikLib::PresetMenuTesting::DefaultRigPresets(), mController.get());
            {
                // This inner block ends before the store is set up, so the first editor and all
                // that it registered with the rig's manager are gone by then.
                SmartComponent root("View Component");
                const std::unique_ptr<BindingRecorder> builder = Build(root, &rig.manager);
                ASSERT_EQ(builder->GetLastError(), "");
                auto* toolbar = FindToolbar(*builder);
                ASSERT_NE(toolbar, nullptr);
                EXPECT_FALSE(ChooseSettingsEntry(*toolbar, "Sound Store"));
                EXPECT_EQ(dynamic_cast<JuceBrenvikLib::SoundStore*>(builder->FindComponent("Sound Store")),
                          nullptr);
                EXPECT_FALSE(builder->FindComponent("Sound Store Panel")->isVisible());
            }

            auto owned = std::make_unique<JuceBrenvikLib::SoundStoreController>(
                rig.root + "/store.db3", &rig.manager, std::vector<std::string>{"Morv V"},
                Brenvik::testing::SystemSqliteLibrary(), rig.folder / "tmp");
            // Has to come before the address and the catalogue are set, as it prepares the store
            // for both.
            owned->Initialize(true, false, false);
            owned->UseDownloadService("http://127.0.0.1:9/packs");
            // Kept as a plain pointer because the ownership moves to the preset manager in the
            // next line. It stays valid as long as the rig does.
            JuceBrenvikLib::SoundStoreController* store = owned.get();
            rig.manager.SetBrowserController(std::move(owned));
            std::vector<JuceBrenvikLib::PackRecord> records;
            const char* names[] = {"Analog Dust", "Glass Pads", "Low End Theory"};
            const char* baselines[] = {"Worn tape and warm drift", "Airy, evolving textures",
                                       "Subs and growls"};
            // Ids run from 1 to 3 while the arrays start at 0, hence the id - 1. The other numbers
            // are made from the id, so the packs can be told apart.
            for (int id = 1; id <= 3; ++id)
            {
                JuceBrenvikLib::PackRecord pack;
                pack.productId = id;
                pack.name = names[id - 1];
                pack.baseline = baselines[id - 1];
                pack.description = "Sixty presets made for the instrument's filters and envelopes.";
                // Pack 2, Glass Pads, gets 40 presets, which its page is expected to show further
                // down.
                pack.presetCount = 20 * id;
                pack.hash = id;
                pack.hashComputed = true;
                // Pack 3 is issued last, on the third day, which puts it first in a list that
                // starts with the newest.
                pack.issuedOn = JuceBrenvikLib::PackDate{JuceBrenvikLib::PackDate::kDay, 2026, 1, id};
                // Ties the pack to this product by its number and name; the page shows the name as
                // the instrument the pack is made for.
                pack.parents = {{51, "Morv V"}};
                records.push_back(std::move(pack));
            }
            // Filled in before the second build, so the tiles are made from a catalogue that is
            // already complete.
            store->UpdateCatalogue(records);

            SmartComponent root("View Component");
            const std::unique_ptr<BindingRecorder> builder = Build(root, &rig.manager);
            ASSERT_EQ(builder->GetLastError(), "");
            auto* view = dynamic_cast<JuceBrenvikLib::SoundStore*>(builder->FindComponent("Sound Store"));
            ASSERT_NE(view, nullptr);
            // The controller knows the view that was built for it, so opening the store from the
            // menu can reach the widgets.
            EXPECT_EQ(store->GetStoreView(), view);
            SmartComponent* panel = builder->FindComponent("Sound Store Panel");
            ASSERT_NE(panel, nullptr);
            // Having a store does not mean showing it: it waits for its entry in the menu.
            EXPECT_FALSE(panel->isVisible());

            root.addToDesktop(0);
            root.setVisible(true);
            auto* toolbar = FindToolbar(*builder);
            ASSERT_NE(toolbar, nullptr);
            ASSERT_TRUE(ChooseSettingsEntry(*toolbar, "Sound Store"));
            EXPECT_TRUE(panel->isVisible());
            EXPECT_TRUE(store->IsStoreVisible());
            auto* tiles = dynamic_cast<JuceBrenvikLib::PurchasablePacksFilter*>(
                builder->FindComponent("Sound Banks List"));
            ASSERT_NE(tiles, nullptr);
            ASSERT_EQ(tiles->GetCount(), 3u);
            // Newest first.
            EXPECT_EQ(tiles->GetItemButtons()[0]->GetText(), "Low End Theory");
            // Chooses the pack by name and asks for the notice, since without it the page would
            // not be filled in.
            store->GetBankList().SelectItem("Glass Pads", {.notify = true, .refreshFilters = true});
            EXPECT_EQ(builder->FindComponent("Pack Info Name")->GetText(), "Glass Pads");
            EXPECT_EQ(builder->FindComponent("Pack Info Count")->GetText(), "40 Sounds");
            EXPECT_EQ(builder->FindComponent("Pack Info Instruments")->GetText(), "Morv V");
            const juce::Image shot = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
            JuceBrenvikLib::testing::WriteSnapshotPng(shot, JuceBrenvikLib::testing::detail::BuildFolder() /
                                                                "ProductViewTest_sound-store.png");
            EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(
                JuceBrenvikLib::testing::HalfSize(shot), "sound-store"));

            // Calls the function that closes the store directly, with the builder that holds the
            // panel, so the test needs no key event.
            JuceBrenvikLib::CloseSoundStore(*builder);
            EXPECT_FALSE(panel->isVisible());
            root.removeFromDesktop();
        });
}

// The developers' marker file offers the debug window in the settings menu;
// an Option-click then selects any widget of the product's editor.
TEST_F(ProductViewTest, TheSettingsMenuOpensTheDebugWindowWhenTheDevelopersMarkerIsThere)
{
    // The marker helper proves both sides: no entry without the file, and an entry that works with
    // it.
    OverRig(
        [&](PresetMenuRig&, SmartComponent&, BindingRecorder& builder)
        {
            auto* toolbar = FindToolbar(builder);
            ASSERT_NE(toolbar, nullptr);
            // The blank at the end belongs to the entry's text. The menu is searched for the exact
            // text, so it may not be trimmed here.
            ASSERT_TRUE(ChooseMarkedSettingsEntry(*toolbar, "Open Debug Window ", "debugmode.txt"));
            JuceBrenvikLib::Debug::DebugWindow* window = builder.GetDebugWindow();
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->isVisible());
            JuceBrenvikLib::Debug::DebugController& controller = window->GetController();

            // Made by hand and given to the widget directly, because an event needs the Alt
            // modifier beside the left button. The place, 2 by 2 pixels in, only has to lie on the
            // toolbar.
            const juce::MouseEvent optionClick(
                juce::Desktop::getInstance().getMainMouseSource(), {2.0f, 2.0f},
                juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier),
                0.0f, 0.0f, 0.0f, 0.0f, 0.0f, toolbar, toolbar, juce::Time(1), {2.0f, 2.0f}, juce::Time(1), 1,
                false);
            // The press and the release are both delivered, as a widget may act on either one.
            toolbar->mouseDown(optionClick);
            toolbar->mouseUp(optionClick);
            // The click selects the toolbar itself and not one of the widgets on it, because the
            // toolbar is the component named in the event.
            EXPECT_EQ(controller.GetSelectedComponent(), toolbar);
            // The attribute editor holds the title from the view file, so the selection also
            // reached the window's fields.
            EXPECT_EQ(controller.GetMover().FindAttributeEditor("title")->GetField().getText(),
                      "Preset Toolbar");
            JuceBrenvikLib::testing::WriteSnapshotPng(
                controller.createComponentSnapshot(controller.getLocalBounds()),
                JuceBrenvikLib::testing::detail::BuildFolder() / "ProductViewTest_debug-window.png");
            // Closed while the editor still exists, since the window works on the editor's
            // widgets.
            builder.CloseDebugWindow();
            EXPECT_EQ(builder.GetDebugWindow(), nullptr);
        });
}

// The NKS marker file offers the NKS2 viewer in the settings menu: the
// product's parameter layout goes to a text file on the desktop.
TEST_F(ProductViewTest, TheSettingsMenuWritesTheNksLayoutWhenItsMarkerIsThere)
{
    // Takes the place of the desktop, so that the test writes nothing to the real one. It is
    // declared before the environment guard and so outlives it.
    Brenvik::testing::TempFolder desktop;
    // The variable has to be set before the entry is chosen, because the path of the file is
    // worked out then; the guard undoes the change at the end of the test.
    const Brenvik::testing::ScopedEnvironment desktopDir("XDG_DESKTOP_DIR", desktop.Path().c_str());
    // The file's name begins with the product's name. Building the path outside the body lets it
    // be read after the editor is gone.
    const std::filesystem::path layout = std::filesystem::path(desktop.Path()) / "Morv V_NKS2.txt";
    OverRig(
        [&](PresetMenuRig&, SmartComponent&, BindingRecorder& builder)
        {
            auto* toolbar = FindToolbar(builder);
            ASSERT_NE(toolbar, nullptr);
            ASSERT_TRUE(ChooseMarkedSettingsEntry(*toolbar, "NKS2 Viewer ", "nks2mode.txt"));
        });
    // The layout's menu is posted after the file is written; it only informs.
    MessageThread::CallSync([] { juce::PopupMenu::dismissAllActiveMenus(); });
    // Read as a whole, so that the checks can look for marks with the line breaks around them.
    const std::string text = Brenvik::testing::ReadWhole(layout.string());
    // rfind at position 0 matches only the very beginning, so the performance section must come
    // first. The text itself is printed when the check fails.
    EXPECT_EQ(text.rfind("# PERFORMANCE\n", 0), 0u) << text;
    // The remaining checks look for one mark of each kind of heading and leave the names and the
    // number of groups to the product.
    EXPECT_NE(text.find("\n# GROUPS\n# "), std::string::npos) << text;
    EXPECT_NE(text.find("\n=== "), std::string::npos) << text;
    EXPECT_NE(text.find("\n----- "), std::string::npos) << text;
}

// The tutorial writers' marker file offers the tutorial editor in the
// settings menu; it edits the shipped tutorials over the product's widgets.
TEST_F(ProductViewTest, TheSettingsMenuOpensTheTutorialEditorWhenTheWritersMarkerIsThere)
{
    // The tutorial editor works on the widgets of the running editor, so the test follows its zone
    // overlay as well as the window itself.
    OverRig(
        [&](PresetMenuRig&, SmartComponent& root, BindingRecorder& builder)
        {
            auto* toolbar = FindToolbar(builder);
            ASSERT_NE(toolbar, nullptr);
            ASSERT_TRUE(
                ChooseMarkedSettingsEntry(*toolbar, "Open Tuto Editor Window ", "rozidevivimode.txt"));
            JuceBrenvikLib::RoziDevivi::RoziDeviviWindow* window = toolbar->GetRoziDeviviWindow();
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->isVisible());
            // The window owns its controller, so this reference is good only until the window is
            // closed below.
            JuceBrenvikLib::RoziDevivi::RoziDeviviController& editor = window->mController;
            // Both pointers lead into the product's editor and are found by the controller when
            // the window opens; without them it could neither run a tutorial nor draw zones.
            ASSERT_NE(editor.mTutoAction, nullptr);
            ASSERT_NE(editor.mZoneSelection, nullptr);
            EXPECT_EQ(editor.mZoneSelection->getName(), "Tutorial_Zones");
            EXPECT_FALSE(editor.mZoneSelection->isVisible());

            // Loads by the full name with the number in front, as the tutorial list keeps it.
            editor.LoadTutoFromName("1_A First Sound");
            ASSERT_TRUE(editor.mIsLoaded);
            // The same five steps that the user's tutorial walk finds, so both read the same file.
            EXPECT_EQ(editor.mSteps.size(), 5u);
            // The zones mode shows the overlay over the whole editor.
            window->mContentWindow.mStepEditor.mZonesButton.triggerClick();
            // triggerClick only posts the click, so messages have to run before its effect can be
            // seen; at most 100 of them, in case the queue does not run dry.
            for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
            {
            }
            EXPECT_TRUE(editor.mZoneSelection->isVisible());
            // The overlay covers the whole root, so a zone can be drawn over any widget.
            EXPECT_EQ(editor.mZoneSelection->getBounds(), root.getLocalBounds());
            // Given a fixed size, so the written picture does not depend on the screen.
            window->mContentWindow.setSize(1200, 700);
            JuceBrenvikLib::testing::WriteSnapshotPng(
                window->mContentWindow.createComponentSnapshot(window->mContentWindow.getLocalBounds()),
                JuceBrenvikLib::testing::detail::BuildFolder() / "ProductViewTest_tutorial-editor.png");
            // The button is a switch, and a second click takes the overlay away again.
            window->mContentWindow.mStepEditor.mZonesButton.triggerClick();
            for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
            {
            }
            EXPECT_FALSE(editor.mZoneSelection->isVisible());

            // Its close button gives it back to the bar once the click is over.
            window->closeButtonPressed();
            // Runs messages only until the window is gone, with the same kind of limit. The window
            // cannot be deleted inside its own button's click, which is why the bar lets go of it
            // later.
            for (int i = 0; i < 100 && toolbar->GetRoziDeviviWindow() != nullptr &&
                            juce::dispatchNextMessageOnSystemQueue(true);
                 ++i)
            {
            }
            EXPECT_EQ(toolbar->GetRoziDeviviWindow(), nullptr);
        });
}

// The menu the editor shows over its panels; null while none is open.
juce::Component* ShownMenu(juce::Component& root)
{
    // Goes from the last child to the first, which is from the top down, so the uppermost of
    // several open menus is found. "menu" is the name JUCE gives to its menu windows.
    for (int i = root.getNumChildComponents(); --i >= 0;)
        if (juce::Component* child = root.getChildComponent(i);
            child->getName() == "menu" && child->isShowing())
            return child;
    return nullptr;
}

// Every selector of the save dialog and of the browser's information opens
// its list on its arrow and on Down; the dialog files a new sound under the
// subtype picked in its list.
TEST_F(ProductViewTest, TheSelectorsListsOpenOnTheirArrowAndOnDown)
{
    // The plug-in's look, as the first editor installs it: its menus open
    // inside the editor.
    struct DefaultLook
    {
        DefaultLook()
        {
            // Without a default look the menus would open as windows of their own, where ShownMenu
            // could not find them among the root's children.
            juce::LookAndFeel::setDefaultLookAndFeel(CSingleton<JuceBrenvikLib::ALookAndFeel>::GetInstance());
        }
        // The default is reset because the look is destroyed in TearDown, and a pointer to it must
        // not stay behind.
        ~DefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
    };
    // An optional, so that the look is set and taken back at chosen moments, both on the message
    // thread, while the variable itself lives in the test's own thread.
    std::optional<DefaultLook> look;
    MessageThread::CallSync([&] { look.emplace(); });
    OverRig(
        [&](PresetMenuRig& rig, SmartComponent& root, BindingRecorder& builder)
        {
            ShownRoot onDesktop(root);
            juce::ComponentPeer* peer = onDesktop.Peer();
            ASSERT_NE(peer, nullptr);
            // Shared with the clicks on list rows further down, which take the clock as an
            // argument.
            juce::int64& time = onDesktop.time;
            const auto press = [&](const juce::Component* target) { onDesktop.Press(target); };
            const auto key = [&](int code) { peer->handleKeyPress(juce::KeyPress(code)); };
            // Closing a menu is finished by posted work, so this waits until none is left.
            // Otherwise the next check could take the old menu for a new one.
            const auto dismiss = [&]
            {
                juce::PopupMenu::dismissAllActiveMenus();
                ::Brenvik::testing::PumpMessagesUntil([&] { return ShownMenu(root) == nullptr; });
            };
            // Arrow and Down, each on its own.
            const auto expectListOpens = [&](const std::string& selector, const std::string& arrow)
            {
                SCOPED_TRACE(selector);
                auto* combo = dynamic_cast<JuceBrenvikLib::BrowserCombobox*>(builder.FindComponent(selector));
                // Leaves only this helper when the selector is missing; the trace names the
                // selector.
                ASSERT_NE(combo, nullptr);
                press(builder.FindComponent(arrow));
                EXPECT_NE(ShownMenu(root), nullptr) << "the arrow opens nothing";
                dismiss();
                // A click in its text gives it the keys (and opens a type list).
                press(&combo->GetTextBox());
                dismiss();
                // Down reaches the selector only if the keys are with it or with a child of it,
                // which the argument true includes.
                ASSERT_TRUE(combo->hasKeyboardFocus(true));
                key(juce::KeyPress::downKey);
                EXPECT_NE(ShownMenu(root), nullptr) << "Down opens nothing";
                dismiss();
            };

            // The save dialog over Gamma, a user preset.
            rig.browser->LoadPresetAtIndex(3);
            // Makes sure that index 3 is the user's preset, since the dialog and the later steps
            // count on one that can be changed.
            ASSERT_EQ(rig.manager.GetCurrentPreset().id.name, "Gamma");
            press(builder.FindComponent("Save Preset"));
            auto* popup =
                dynamic_cast<JuceBrenvikLib::PresetSavePopup*>(builder.FindComponent("PresetSavePopup"));
            ASSERT_NE(popup, nullptr);
            ASSERT_TRUE(popup->isShowing());
            // Both selectors of the dialog are tried with the same steps. The arrow is a component
            // of its own, so its name is passed separately.
            expectListOpens("PresetSavePopup Save Pack Selector", "Save Pack Selector button");
            expectListOpens("PresetSavePopup Save Type Selector", "Save Type Selector button");

            // A type, then a subtype in its list, as the keys pick them.
            const auto pick = [&](const std::string& selector, const std::string& arrow,
                                  const std::string& type, const std::string& subtype)
            {
                SCOPED_TRACE(selector);
                auto& combo =
                    dynamic_cast<JuceBrenvikLib::BrowserCombobox&>(*builder.FindComponent(selector));
                // Describes the menu as text first, so the number of key presses can be counted
                // from it and need not be written down here.
                const std::vector<std::string> rows =
                    JuceBrenvikLib::PresetMenuTesting::MenuRows(combo.BuildMenu());
                const auto typeRow =
                    std::find_if(rows.begin(), rows.end(),
                                 [&](const std::string& row) { return row.rfind(type + ">", 0) == 0; });
                ASSERT_NE(typeRow, rows.end());
                // A subtype follows either the opening brace or a semicolon and ends with an
                // equals sign. Searching with both ends finds the whole name, so "Pad" does not
                // match inside "Bright Pad".
                const size_t at = typeRow->find("{" + subtype + "=");
                const size_t within = at != std::string::npos ? at : typeRow->find(";" + subtype + "=");
                ASSERT_NE(within, std::string::npos) << *typeRow;
                press(builder.FindComponent(arrow));
                ASSERT_NE(ShownMenu(root), nullptr);
                // The first Down lights the first row, so a type at index 2 needs three presses.
                for (long i = 0; i <= typeRow - rows.begin(); ++i)
                    key(juce::KeyPress::downKey);
                // Opens the submenu of the lit type with its first entry lit.
                key(juce::KeyPress::rightKey);
                // The semicolons up to the name give the subtype's position: none before the first
                // entry, two before the third. As the first is lit already, that many presses of
                // Down are needed.
                for (long i =
                         std::count(typeRow->begin(), typeRow->begin() + static_cast<long>(within) + 1, ';');
                     i > 0; --i)
                    key(juce::KeyPress::downKey);
                key(juce::KeyPress::returnKey);
                // The choice comes back through the message loop, so the test waits for the text
                // and does not read it at once.
                ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil(
                    [&] { return combo.GetTextBox().GetText() == subtype; }))
                    << combo.GetTextBox().GetText();
                // The field shows the subtype alone; the type it belongs to is kept beside it and
                // has to be right for the preset to be filed correctly.
                EXPECT_EQ(combo.mCurrentType, type);
            };
            pick("PresetSavePopup Save Type Selector", "Save Type Selector button", "Pad", "Bright Pad");
            auto& name = dynamic_cast<JuceBrenvikLib::TextBox&>(
                *builder.FindComponent("PresetSavePopup Save Preset Name Editor"));
            name.SetTextBoxText("Glow");
            press(builder.FindComponent("PresetSavePopup Save Buttons Ok"));
            EXPECT_FALSE(popup->isShowing());
            // Reads the list again from the database, so the new preset is found as it was stored.
            rig.browser->FilterPresetList({.refilter = true, .revealCurrent = true});
            const JuceBrenvikLib::PresetDataId glow = rig.Find("Glow");
            // Picking a subtype must set both names, though the user saw only one of them in the
            // field.
            EXPECT_EQ(glow.type, "Pad");
            EXPECT_EQ(glow.subtype, "Bright Pad");

            // The browser's information, on a factory and on a user preset,
            // each clicked in the list: a factory preset is shown as it came,
            // its selectors without arrows.
            press(builder.FindComponent("Browse Button"));
            auto* browser =
                dynamic_cast<JuceBrenvikLib::PresetBrowser*>(builder.FindComponent("Preset Browser"));
            ASSERT_NE(browser, nullptr);
            JuceBrenvikLib::PresetBrowserResultList& list = *browser->GetResultList();
            // Alpha stands for the factory's presets and Gamma for the user's. The selectors of
            // the information behave differently for the two.
            for (const char* preset : {"Alpha", "Gamma"})
            {
                SCOPED_TRACE(preset);
                const auto& rows = rig.browser->GetRows();
                // Looked up by name, because the preset saved above has changed the rows.
                const auto row = std::find_if(rows.begin(), rows.end(),
                                              [&](const auto& entry) { return entry.id.name == preset; });
                ASSERT_NE(row, rows.end());
                ClickListRow(root, list, static_cast<int>(row - rows.begin()), time);
                // The information follows the current preset, so the click has to have loaded it
                // before the selectors are tried.
                ASSERT_EQ(rig.manager.GetCurrentPreset().id.name, preset);
                if (std::string(preset) == "Alpha")
                {
                    for (const char* arrow : {"Preset Pack Selector button", "Preset Type Selector button"})
                    {
                        SCOPED_TRACE(arrow);
                        const SmartComponent& button = *builder.FindComponent(arrow);
                        EXPECT_FALSE(button.isShowing());
                        // Presses at the place where the arrow would be. The event goes to
                        // whatever is shown there, and no list may open.
                        press(&button);
                        EXPECT_EQ(ShownMenu(root), nullptr) << "a hidden arrow opened a list";
                        dismiss();
                    }
                    auto* name =
                        dynamic_cast<JuceBrenvikLib::TextBox*>(builder.FindComponent("Preset Name Editor"));
                    ASSERT_NE(name, nullptr);
                    // A factory preset keeps its name, so the field shows it and takes no typing.
                    EXPECT_FALSE(name->IsEditable());
                    // The rest of the loop tries the selectors, which only a user's preset offers.
                    continue;
                }
                expectListOpens("Preset Pack Selector", "Preset Pack Selector button");
                expectListOpens("Preset Type Selector", "Preset Type Selector button");
            }
            // A subtype chosen for Gamma files it under its type, which
            // stays the only new name.
            pick("Preset Type Selector", "Preset Type Selector button", "Bass", "Sub Bass");
            // The pick alone changes the fields; this button writes them to the preset.
            press(builder.FindComponent("Info Save"));
            rig.browser->FilterPresetList({.refilter = true, .revealCurrent = true});
            // Found again by name after the list was refreshed, so the types compared are the
            // stored ones.
            const JuceBrenvikLib::PresetDataId gamma = rig.Find("Gamma");
            EXPECT_EQ(gamma.type, "Bass");
            EXPECT_EQ(gamma.subtype, "Sub Bass");
            EXPECT_EQ(rig.browser->GetModel()->GetTypeV2KeyId("Sub Bass"), "");
            EXPECT_EQ(rig.browser->GetModel()->GetTypeV2KeyId("Bright Pad"), "");
        });
    // Taken back on the message thread, after the editor and its menus are gone.
    MessageThread::CallSync([&] { look.reset(); });
}

// A sound saved under another name is the preset the browser lights and
// describes, with the characteristics of the sound it came from and unliked;
// a deleted current preset gives the bar, its name and its heart, to the
// preset that took its row.
TEST_F(ProductViewTest, SavingAsAndDeletingLeaveTheBarAndTheBrowserOnTheCurrentPreset)
{
    // Follows one user preset through a save under another name and two deletions, and checks
    // after each step that the bar, the heart, the list and the information all speak of the same
    // preset.
    OverRig(
        [&](PresetMenuRig& rig, SmartComponent& root, BindingRecorder& builder)
        {
            rig.manager.SetPresetParamWrapper(std::make_unique<PresetParamWrapper>());
            ShownRoot onDesktop(root);
            juce::int64& time = onDesktop.time;
            const auto press = [&](const juce::Component* target) { onDesktop.Press(target); };
            // Puts the name into the trace before the lookup, so a button that is not found is
            // named in the failure.
            const auto click = [&](const char* name)
            {
                SCOPED_TRACE(name);
                press(builder.FindComponent(name));
            };
            auto* toolbar = FindToolbar(builder);
            auto* loader = dynamic_cast<JuceBrenvikLib::PresetLoaderComponent*>(
                builder.FindComponent("Toolbar_Preset_Preset"));
            auto* heart =
                dynamic_cast<JuceBrenvikLib::ButtonBase*>(builder.FindComponent("Toolbar_Preset_Favorite"));
            auto* browser =
                dynamic_cast<JuceBrenvikLib::PresetBrowser*>(builder.FindComponent("Preset Browser"));
            auto* name = dynamic_cast<JuceBrenvikLib::TextBox*>(builder.FindComponent("Preset Name Editor"));
            // One assertion for all five, as nothing below makes sense if any of them is missing.
            ASSERT_TRUE(toolbar != nullptr && loader != nullptr && heart != nullptr && browser != nullptr &&
                        name != nullptr);
            JuceBrenvikLib::PresetBrowserResultList& list = *browser->GetResultList();
            // Returns the row at this moment. It has to be asked again after each change, because
            // saving and deleting move the rows; -1 means that the preset is not listed.
            const auto rowOf = [&](const std::string& preset)
            {
                const auto& rows = rig.browser->GetRows();
                for (size_t i = 0; i < rows.size(); ++i)
                    if (rows[i].id.name == preset)
                        return static_cast<int>(i);
                return -1;
            };
            const auto current = [&] { return rig.manager.GetCurrentPreset().id.name; };
            auto& chips = dynamic_cast<JuceBrenvikLib::SimpleFilledComponent&>(
                *builder.FindComponent("preset_viewer_characteristics"));
            // What the bar and the browser show of the current preset, once
            // the list has followed it.
            const auto expectShown = [&](const std::string& preset, bool liked)
            {
                SCOPED_TRACE(preset);
                // Waits until three things agree: the manager's preset, its presence in the rows
                // and the one lit row. The list follows by posted work, so a check made at once
                // could see the old selection.
                ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil(
                    [&]
                    {
                        // The row is tested for being listed before it is compared, so a missing
                        // preset cannot match a selection by its -1.
                        return current() == preset && rowOf(preset) >= 0 &&
                               list.GetSelection() == std::vector<int>{rowOf(preset)};
                    }))
                    << current() << ", " << list.GetSelection().size() << " rows lit";
                EXPECT_EQ(loader->GetText(), preset);
                // The heart belongs to the preset and not to the bar, so it has to change along
                // with the name.
                EXPECT_EQ(heart->GetToggleState(), liked);
                EXPECT_EQ(name->GetText(), preset);
            };

            click("Browse Button");
            ClickListRow(root, list, rowOf("Gamma"), time);
            ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil([&] { return current() == "Gamma"; }));
            // Likes Gamma through the bar. The copy made later must not take this over, while
            // Gamma itself must keep it.
            click("Toolbar_Preset_Favorite");
            ASSERT_TRUE(rig.manager.GetCurrentPreset().id.isFavorite);
            // Gamma is warm, as the characteristics editor says.
            click("Info Characteristics Edit");
            auto& styles = dynamic_cast<JuceBrenvikLib::SimpleFilledComponent&>(
                *builder.FindComponent("Characteristics Set Styles"));
            // Finds the chip by its text; the style is what the copy is later expected to carry.
            for (const auto& item : styles.GetItemButtons())
                if (item->GetFullText() == "Warm")
                    press(item.get());
            click("Characteristics Editor Done");
            ASSERT_EQ(chips.GetSelectedItems(), std::vector<std::string>{"Warm"});

            click("Save Preset");
            auto* popup =
                dynamic_cast<JuceBrenvikLib::PresetSavePopup*>(builder.FindComponent("PresetSavePopup"));
            ASSERT_TRUE(popup != nullptr && popup->isShowing());
            // A new name makes the save write a second preset and leave Gamma as it is.
            popup->GetNameBox()->SetTextBoxText("Gamma Two");
            click("PresetSavePopup Save Buttons Ok");
            expectShown("Gamma Two", false);
            EXPECT_EQ(chips.GetSelectedItems(), std::vector<std::string>{"Warm"}) << "the copy is warm too";
            // Asked from the stored presets, so the heart on the bar and the database agree.
            EXPECT_FALSE(rig.Find("Gamma Two").isFavorite);
            EXPECT_TRUE(rig.Find("Gamma").isFavorite);

            // The browser's Delete on the last row: liked Gamma before it
            // takes its place.
            click("Info Delete");
            JuceBrenvikLib::MessagePopup* question = toolbar->GetMessagePopup();
            ASSERT_TRUE(question != nullptr && question->isShowing());
            // The first button confirms. The same popup serves both ways of deleting, which is why
            // its pointer is used again below.
            press(question->GetButtonComponent(0));
            // The deleted preset was in the last row, so no other moves up into its place and the
            // one before it becomes current. Gamma brings its own heart with it.
            expectShown("Gamma", true);
            EXPECT_EQ(rowOf("Gamma Two"), -1);

            // The bar's own Delete: Delta takes the row, unliked.
            ASSERT_TRUE(ChooseSettingsEntry(*toolbar, "Delete Preset"));
            // The question is asked afresh for the second deletion; the answer given before does
            // not carry over.
            ASSERT_TRUE(question->isShowing());
            press(question->GetButtonComponent(0));
            expectShown("Delta", false);
            // Gamma is gone from the list as well, so both deletions reached the rows and not only
            // the bar.
            EXPECT_EQ(rowOf("Gamma"), -1);
        });
}

// Tab and Shift+Tab move the keys through the save dialog's fields in the
// order it shows them, round at either end, as the window delivers the keys
// to the field that has them; each field keeps what was typed into it, and
// Return saves what they hold.
TEST_F(ProductViewTest, TabAndShiftTabMoveTheKeysThroughTheSaveDialogsFields)
{
    // Types into the fields and moves between them with keys alone, then reads the saved file,
    // since a text could show in a field and still not be taken over by the save.
    OverRig(
        [&](PresetMenuRig& rig, SmartComponent& root, BindingRecorder& builder)
        {
            rig.manager.SetPresetParamWrapper(std::make_unique<PresetParamWrapper>());
            rig.browser->LoadPresetAtIndex(3);
            // The dialog is to start from the user's preset, whose pack, Mine, is expected
            // unchanged in the saved file.
            ASSERT_EQ(rig.manager.GetCurrentPreset().id.name, "Gamma");
            ShownRoot onDesktop(root);
            juce::ComponentPeer* peer = onDesktop.Peer();
            ASSERT_NE(peer, nullptr);
            onDesktop.Press(builder.FindComponent("Save Preset"));
            auto* popup =
                dynamic_cast<JuceBrenvikLib::PresetSavePopup*>(builder.FindComponent("PresetSavePopup"));
            ASSERT_TRUE(popup != nullptr && popup->isShowing());
            // Half a second after it opens, NAME takes the keys.
            popup->timerCallback();
            // Focus is granted by the X server. Where it gives none, the keys could not reach any
            // field and the test would fail for no fault of the dialog, so it is skipped.
            if (!popup->GetNameBox()->GetEditor().hasKeyboardFocus(true))
                GTEST_SKIP() << "the X server gives the window no keyboard focus";

            // In the order in which the dialog shows them. The steps below name a field by its
            // index here, so the two lists have to be changed together.
            const char* const fields[] = {"PresetSavePopup Save Preset Name Editor",
                                          "PresetSavePopup Save Author Name Editor",
                                          "PresetSavePopup Save Artist Name Editor",
                                          "Save Pack Selector text",
                                          "Save Type Selector text",
                                          "PresetSavePopup Save Comment Name Editor"};
            // The focus may lie on an inner part of a field, such as its text editor, so children
            // are included. "none" matches no field and reads well in a failure.
            const auto focused = [&]() -> std::string
            {
                for (const char* name : fields)
                    if (builder.FindComponent(name)->hasKeyboardFocus(true))
                        return name;
                return "none";
            };
            const auto type = [&](const std::string& text)
            {
                // Ctrl+A selects what the field already holds, so the typed text replaces the old
                // one and is not added to it.
                peer->handleKeyPress(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0));
                for (const char c : text)
                    peer->handleKeyPress(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
            };
            const juce::KeyPress tab(juce::KeyPress::tabKey);
            const juce::KeyPress shiftTab(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
            // Each step types into the field that has the keys, if there is text for it, presses
            // the key and names the field that must have them next. Forward it runs from 0 to 5
            // and round to 0; backward it goes round to 5 and down to 2, the artist.
            const struct
            {
                const char* typed;
                juce::KeyPress key;
                int then;
            } steps[] = {
                {"Tab Test", tab, 1}, {"Me Myself", tab, 2}, {"Art Ist", tab, 3}, {"", tab, 4},
                {"", tab, 5},         {"", tab, 0},          {"", shiftTab, 5},   {"", shiftTab, 4},
                {"", shiftTab, 3},    {"", shiftTab, 2},
            };
            for (const auto& step : steps)
            {
                SCOPED_TRACE(std::string(focused()) + " then " + fields[step.then]);
                // An empty text means passing through: the field is left without a key typed in
                // it, so the pack, the type and the comment stay as they were.
                if (step.typed[0] != '\0')
                    type(step.typed);
                peer->handleKeyPress(step.key);
                // The focus moves through the window system, so the test waits up to five seconds
                // for it and then reports where the keys are.
                ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil(
                    [&] { return focused() == fields[step.then]; }, std::chrono::seconds(5)))
                    << "the keys are with " << focused();
            }
            // The editors tell their boxes what was typed from the message
            // loop, as they do between two keys of a person's.
            auto& artist = dynamic_cast<JuceBrenvikLib::TextBox&>(*builder.FindComponent(fields[2]));
            // Waits until the box has heard of the text from its editor. Return pressed earlier
            // could save the old artist.
            ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil([&] { return artist.GetText() == "Art Ist"; }));
            // The keys are with the artist's field at this point, so this also shows that Return
            // saves from a field other than the first.
            peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
            ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil([&] { return !popup->isShowing(); }));
            rig.browser->FilterPresetList({.refilter = true, .revealCurrent = true});
            const JuceBrenvikLib::PresetDataId saved = rig.Find("Tab Test");
            JuceBrenvikLib::PresetData read;
            // Reads the file that was written and compares the two typed names, which proves that
            // each text went into its own field.
            ASSERT_TRUE(
                JuceBrenvikLib::PresetData::ReadPresetFile(rig.browser->FindPresetFilePath(saved), read, 0));
            EXPECT_EQ(read.id.soundDesigner, "Me Myself");
            EXPECT_EQ(read.id.artist, "Art Ist");
            EXPECT_EQ(read.id.pack, "Mine");
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
