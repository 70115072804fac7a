/*
 * Opens and closes instrument views in slot 1 of a small main editor and checks where the lent
 * parts end up, what is logged and what is left behind. The fixture writes the view files into a
 * temporary folder, loads a test instrument and builds the main editor with builder 0. The tests
 * then go through the controller's editor link, on the message thread, and look components up by
 * name through the builders. Positions and sizes in the XML strings feed straight into the
 * expected numbers, so the two must be changed together.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/core/actions/ActionsContext.h"
#include "wrapperlib/src/core/actions/SamplesManager.h"
#include "wrapperlib/src/editor/GUI/JucedUIBuilder.h"
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"
#include "wrapperlib/src/editor/GUI/fixtures/TestEditor.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using JuceBrenvikLib::DeclarativeUI::SmartComponent;

// An instrument with the per-slot parameter that an open view sets.
constexpr int32_t kSlotViewInstrument = 7402;

using SlotViewController = fixture::EditorTestController;

// The prologue goes in front of the components, inside the same root node; the views put their
// constants and shared components there.
std::string ViewXml(const std::string& components, const std::string& prologue = {})
{
    return "<rootnode syntax_version=\"2\">" + prologue + "<components>" + components +
           "</components></rootnode>";
}

// Given to the main editor and to the coloured views, so that both builders have a message manager
// and the link between them can be checked.
const char* const kSlotViewMessageManager = R"(<sharedcomponents><messagemanager/></sharedcomponents>)";

// The main editor: slot 1's containers and close button, no container for
// slot 2.
const char* const kSlotViewMainComponents = R"(
    <button title="Close Instrument View 1" x="310" y="0" w="40" h="40"/>
    <smartcomponent title="Slot 1 Toolbar_Specific" x="0" y="0" w="300" h="40"/>
    <smartcomponent title="Slot 1 View" x="0" y="50" w="800" h="400"/>
    <smartcomponent title="Slot 1 Toolbar_bottom_Specific" x="0" y="460" w="400" h="40"/>
    <smartcomponent title="Settings Slot 1 Content" x="0" y="510" w="250" h="10"/>)";

// An instrument view with both toolbars and a settings panel; the top
// toolbar's children reach x = 160, the bottom one's x = 120.
std::string SlotViewInstrumentComponents(int topToolbarWidth, bool withTopToolbar)
{
    // The holder is written even without the toolbar, so that the view lacks just the toolbar. The
    // width changes the toolbar alone and not its children, which keeps the reach at 160 for every
    // width.
    std::string top = R"(<smartcomponent title="toolbarfile" x="0" y="0" w="400" h="40">)";
    if (withTopToolbar)
        top += R"(<smartcomponent title="Toolbar_Specific" x="0" y="0" w=")" +
               std::to_string(topToolbarWidth) +
               R"(" h="32">
                    <smartcomponent title="tb_a" x="10" y="0" w="50" h="32"/>
                    <smartcomponent title="tb_b" x="100" y="0" w="60" h="32"/>
                  </smartcomponent>)";
    top += "</smartcomponent>";
    // The bottom toolbar is wider than its child reaches, 150 against 120, and the settings panel
    // starts at (5, 5) with a width of 100. The lending therefore has to change these values for
    // the tests to pass.
    return top + R"(
        <smartcomponent title="bottomtoolbarfile" x="0" y="50" w="400" h="40">
          <smartcomponent title="Toolbar_bottom_BG" x="0" y="0" w="400" h="40">
            <smartcomponent title="Toolbar_bottom_Specific" x="0" y="0" w="150" h="20">
              <smartcomponent title="bb_a" x="20" y="0" w="100" h="20"/>
            </smartcomponent>
          </smartcomponent>
        </smartcomponent>
        <smartcomponent title="Settings_Content_Fixed" x="0" y="100" w="300" h="100">
          <smartcomponent title="settingsPanel" x="5" y="5" w="100" h="77"/>
        </smartcomponent>)";
}

// Owns the main editor's component itself, while the root merely shows it. The controller is a raw
// pointer that TearDown terminates and releases.
class BaseControllerSlotViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture::SharedRig();
        fixture::InstrumentBuilder instrument(kSlotViewInstrument);
        // Filled only while it is empty, so a later set-up that finds the instrument already there
        // does not add its parameters twice.
        if (instrument.IsEmpty())
        {
            instrument.AddVst("Level", 0.5f);
            instrument.AddInternal("Macro Edited");
            // The two data parameters that the samples manager's XML refers to by name in a test
            // below.
            instrument.AddInternalData("S1", std::string(1, '\0'), kDefaultStorageFlags | kVariableSizeData);
            instrument.AddInternalData("P1", std::string(260, '\0'));
        }
        // The three files differ in the top toolbar alone. Slot 1's container is 300 wide, so 200
        // fits and 301 is the smallest whole width that is too much.
        mFolder.Write("Slotview V_gui.xml", ViewXml(SlotViewInstrumentComponents(200, true)));
        mFolder.Write("Notop V_gui.xml", ViewXml(SlotViewInstrumentComponents(200, false)));
        mFolder.Write("Wide V_gui.xml", ViewXml(SlotViewInstrumentComponents(301, true)));
        // Toolbar buttons that take the view's colours, and a message
        // manager of the view's own.
        const auto coloured = [&](const std::string& first)
        {
            // One child is a button and one is not, so the colouring has to pass over the second.
            // There is no bottom toolbar and no settings panel, and the open is still expected to
            // succeed.
            return ViewXml(R"(<smartcomponent title="toolbarfile" x="0" y="0" w="400" h="40">
                <smartcomponent title="Toolbar_Specific" x="0" y="0" w="200" h="32">
                  <button title="tb_button" x="10" y="0" w="50" h="32"/>
                  <smartcomponent title="tb_plain" x="100" y="0" w="60" h="32"/>
                </smartcomponent></smartcomponent>)",
                           R"(<constants><double name="BROWSER_SPEC_COLOR_1" value=")" + first +
                               R"("/><double name="BROWSER_SPEC_COLOR_2" value="4278255360"/></constants>)" +
                               kSlotViewMessageManager);
        };
        // 4294901760 is 0xFFFF0000, and the second colour, 4278255360, is 0xFF00FF00; the tests
        // compare with the hexadecimal forms.
        mFolder.Write("Coloured V_gui.xml", coloured("4294901760"));
        // -1 lies below the accepted range, so reading the first colour throws.
        mFolder.Write("Miscoloured V_gui.xml", coloured("-1"));
        // The width is the name of a constant that this file does not define. It resolves because
        // the open sets the constant for this instrument before the build.
        mFolder.Write(
            "Tivor V_gui.xml",
            ViewXml(R"(<smartcomponent title="padded" x="0" y="0" w="HALVEC_BOTTOM_PADDING" h="5"/>)"));
        mController = new SlotViewController();
        mController->mPresetManager = std::make_unique<PresetManager>(mController);
        mController->Load(1, kSlotViewInstrument);
        mController->mSlots[1].mInstrumentId = kSlotViewInstrument;
        MessageThread::CallSync([this] { OpenMainEditor(); });
        // The view files are found there; the controller does not keep it.
        Resources::GetInstance()->AddNewResourcesPath(mFolder.Path());
        // Read back instead of using the temporary folder's path, so that later comparisons use
        // the form in which Resources returns it.
        mResourcesFolder = Resources::GetInstance()->GetResourcesFolder();
    }

    // The controller is terminated first, then the main component goes on the message thread, and
    // the last step gives up the reference held since SetUp.
    void TearDown() override
    {
        mController->terminate();
        MessageThread::CallSync([this] { mMain.reset(); });
        mController->release();
    }

    // The root and, in it, the main editor built by slot 0's builder.
    void OpenMainEditor()
    {
        // Makes a new root on each call, which lets a test replace the editor's whole tree halfway
        // through.
        mController->Editor().CreateViewComponent();
        mMain = std::make_unique<SmartComponent>("main");
        mMain->setSize(800, 600);
        // The root does not own the component. A test that resets mMain destroys the main editor's
        // tree while the root lives on.
        mController->Editor().GetViewComponent()->addAndMakeVisible(mMain.get());
        mController->Editor().mUIBuilders[0] = mController->Editor().MakeUIBuilder(0, "", mMain.get());
        const std::string file =
            mFolder.Write("main_gui.xml", ViewXml(kSlotViewMainComponents, kSlotViewMessageManager));
        // ASSERT_TRUE returns from this function and not from its caller; the message carries the
        // builder's own error.
        ASSERT_TRUE(mController->Editor().mUIBuilders[0]->BuildUI(file))
            << mController->Editor().mUIBuilders[0]->GetLastError();
    }

    // Uses builder 0 without testing it, so it must not be called between a reset of that builder
    // and the next OpenMainEditor.
    SmartComponent* Main(const std::string& name) const
    {
        return mController->Editor().GetUIBuilder(0)->FindComponent(name);
    }
    // Still finds a part after it was lent, because the slot's builder keeps its names while the
    // parent changes. Null when the slot has no builder.
    SmartComponent* Slot(const std::string& name) const
    {
        const JucedUIBuilder* builder = mController->Editor().GetUIBuilder(1);
        return builder != nullptr ? builder->FindComponent(name) : nullptr;
    }
    float MacroEdited() const
    {
        const std::optional<uint32_t> id = mController->GetParameters().GetInternalParamId(14, 1);
        // -2 is neither the 1 of an open view nor the 0 of a closed one, so a missing parameter
        // fails either check.
        return id ? mController->GetParameters().GetParamFloatValue(*id) : -2.0f;
    }

    // Declared first and so destroyed last: the view files are there for as long as the other
    // members.
    Brenvik::testing::TempFolder mFolder;
    std::string mResourcesFolder;
    SlotViewController* mController = nullptr;
    std::unique_ptr<SmartComponent> mMain;
};

// Follows one view through a full open and close. The first half checks the bounds and parents of
// the lent parts, the second that nothing of the view survives.
TEST_F(BaseControllerSlotViewsTest, OpenLendsToolbarsAndSettingsAndCloseGivesThemBack)
{
    MessageThread::CallSync(
        [&]
        {
            ASSERT_TRUE(mController->GetEditorLink().OpenSlotInstrumentView(1, "Slotview V", false, false));
            EXPECT_FALSE(mController->mSlots[1].mBuildingUI);
            // The build puts the instrument's folder in front, so equality here shows that the
            // earlier folder was put back.
            EXPECT_EQ(Resources::GetInstance()->GetResourcesFolder(), mResourcesFolder);
            EXPECT_TRUE(mController->GetEditorLink().IsSlotViewOpen(1));
            EXPECT_FLOAT_EQ(MacroEdited(), 1.0f);

            SmartComponent* container = Main("Slot 1 View");
            SmartComponent* view = container->GetChild("Slot 1 View Comp", false);
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(view->isVisible());
            // The view file sets no size, so the view keeps the 800 by 400 of its container.
            EXPECT_EQ(view->getBounds(), juce::Rectangle<int>(0, 0, 800, 400));
            EXPECT_EQ(mController->Editor().GetUIBuilder(1)->GetRootComponent(), view);

            // Placed at the container's right: x = W - R - h/4, centred.
            SmartComponent* top = Slot("Toolbar_Specific");
            EXPECT_EQ(top->getParentComponent(), Main("Slot 1 Toolbar_Specific"));
            // With W = 300, R = 160 and h = 32, x is 132 and y is (40 - 32) / 2 = 4. The width
            // shrinks from the file's 200 to the reach of 160.
            EXPECT_EQ(top->getBounds(), juce::Rectangle<int>(300 - 160 - 8, 4, 160, 32));
            EXPECT_FALSE(Slot("toolbarfile")->isVisible());
            SmartComponent* bottom = Slot("Toolbar_bottom_Specific");
            EXPECT_EQ(bottom->getParentComponent(), Main("Slot 1 Toolbar_bottom_Specific"));
            // Here R = 120 and h = 20, so x = 400 - 120 - 5 = 275 and y = (40 - 20) / 2 = 10.
            EXPECT_EQ(bottom->getBounds(), juce::Rectangle<int>(400 - 120 - 5, 10, 120, 20));
            EXPECT_FALSE(Slot("bottomtoolbarfile")->isVisible());
            SmartComponent* settings = Slot("settingsPanel");
            EXPECT_EQ(settings->getParentComponent(), Main("Settings Slot 1 Content"));
            // The width is the container's, the height the panel's own, and the offset of 5 is
            // gone. The container grew from 10 to 77 in turn.
            EXPECT_EQ(settings->getBounds(), juce::Rectangle<int>(0, 0, 250, 77));
            EXPECT_EQ(Main("Settings Slot 1 Content")->getHeight(), 77);

            // A SafePointer turns null when its component is deleted, so the check after the close
            // does not have to touch the component itself.
            const juce::Component::SafePointer<SmartComponent> watchTop(top);
            const juce::Component::SafePointer<SmartComponent> watchView(view);
            EXPECT_EQ(top->getParentComponent(), Main("Slot 1 Toolbar_Specific"));
            // Set by hand so that the close has a name to clear.
            mController->mSlots[1].mInstrumentUI = "Slotview V";
            mController->GetEditorLink().CloseSlotInstrumentView(1, true);
            // The lent parts went home and died with the view.
            EXPECT_EQ(watchTop.getComponent(), nullptr);
            EXPECT_EQ(watchView.getComponent(), nullptr);
            // Empty records show that the lent parts left the main editor's containers, and that
            // the view left its own.
            for (const char* name : {"Slot 1 View", "Slot 1 Toolbar_Specific",
                                     "Slot 1 Toolbar_bottom_Specific", "Settings Slot 1 Content"})
                EXPECT_TRUE(Main(name)->GetRecordedChildren().empty()) << name;
            EXPECT_EQ(mController->Editor().GetUIBuilder(1), nullptr);
            EXPECT_FALSE(mController->GetEditorLink().IsSlotViewOpen(1));
            EXPECT_EQ(mController->mSlots[1].mInstrumentUI, "");
            EXPECT_FLOAT_EQ(MacroEdited(), 0.0f);
        });
}

// An open is a usage event of the instrument's name; the lent toolbar's
// buttons take the view's second colour and the main editor's close button
// its first; the view's messages show in the main editor's bar while it is
// open. A colour that is none is logged and leaves the rest lent.
TEST_F(BaseControllerSlotViewsTest, OpenRecordsTheUsageColoursTheToolbarAndLinksTheMessages)
{
    MessageThread::CallSync(
        [&]
        {
            ASSERT_TRUE(mController->GetEditorLink().OpenSlotInstrumentView(1, "Coloured V", false, false));
            const std::vector<UsageStatistics::Event>& events =
                mController->mPresetManager->GetStatistics().GetEvents();
            // Exactly one event: the open is counted once, however many parts it lends.
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].mCategory, "GUI");
            EXPECT_EQ(events[0].mName, "Open Instrument");
            EXPECT_EQ(events[0].mContent, "Coloured V");

            const auto* button = dynamic_cast<const JuceBrenvikLib::Button*>(Slot("tb_button"));
            ASSERT_NE(button, nullptr);
            // The button moved along inside its toolbar; its own parent is unchanged.
            EXPECT_EQ(button->getParentComponent(), Slot("Toolbar_Specific"));
            // Both states get the second colour, so the button's text looks the same whether it is
            // on or off.
            EXPECT_EQ(button->GetStateTextColour(false), juce::Colour(0xFF00FF00u));
            EXPECT_EQ(button->GetStateTextColour(true), juce::Colour(0xFF00FF00u));
            const auto* close = dynamic_cast<const JuceBrenvikLib::Button*>(Main("Close Instrument View 1"));
            ASSERT_NE(close, nullptr);
            // The close button takes both colours, the first for its text and the second for its
            // background.
            EXPECT_EQ(close->GetStateTextColour(false), juce::Colour(0xFFFF0000u));
            EXPECT_EQ(close->GetBackground().GetColour(), juce::Colour(0xFF00FF00u));

            JuceBrenvikLib::MessageManager* mainMessages =
                mController->Editor().GetUIBuilder(0)->GetMessageManager();
            JuceBrenvikLib::MessageManager* slotMessages =
                mController->Editor().GetUIBuilder(1)->GetMessageManager();
            ASSERT_NE(mainMessages, nullptr);
            ASSERT_NE(slotMessages, nullptr);
            EXPECT_EQ(slotMessages->GetDisplayTarget(), mainMessages);
            mController->GetEditorLink().CloseSlotInstrumentView(1, /*notify=*/true);

            // Starts after the first view was closed, so that it records the messages of the
            // second open alone.
            Brenvik::testing::LogCapture log({"gui"}, kLogError);
            EXPECT_TRUE(
                mController->GetEditorLink().OpenSlotInstrumentView(1, "Miscoloured V", false, false));
            // One match, because the first colour throws before the second is read.
            EXPECT_EQ(log.Matching("Error when loading color on slot ui BROWSER_SPEC_COLOR_1").size(), 1u);
            // The toolbar moves before the colours are applied, so a bad colour comes too late to
            // stop the lending.
            EXPECT_EQ(Slot("Toolbar_Specific")->getParentComponent(), Main("Slot 1 Toolbar_Specific"));
            EXPECT_FALSE(Slot("toolbarfile")->isVisible());
            mController->GetEditorLink().CloseSlotInstrumentView(1, /*notify=*/true);
        });
}

// The slot view's builder hands its sample widgets the slot's samples
// manager.
TEST_F(BaseControllerSlotViewsTest, TheSlotViewsBuilderHasTheSlotsSamplesManager)
{
    mController->mPresetManager->SetBrowserController(
        std::make_unique<JuceBrenvikLib::PresetBrowserController>("", mController->mPresetManager.get(),
                                                                  std::vector<std::string>{}));
    testing::ParsedXml xml(R"(<samplesmanager><sample param="S1" processor_param="P1"/></samplesmanager>)");
    ActionsContext context;
    MessageThread::CallSync(
        [&]
        {
            // Creates slot 1's samples manager from the XML. This has to come before the open,
            // which looks the manager up and hands it to the builder.
            mController->GetBehaviours().BuildActionsNode(mController->SlotDataOf(1, /*live=*/false),
                                                          xml.root, context, "");
            const SamplesManager* manager = mController->GetSampleFiles().FindSlotSamplesManager(1);
            // Without this the comparison below could pass with two null pointers.
            ASSERT_NE(manager, nullptr);
            ASSERT_TRUE(mController->GetEditorLink().OpenSlotInstrumentView(1, "Slotview V", false, false));
            EXPECT_EQ(mController->Editor().GetUIBuilder(1)->GetShared().mSamplesManager, manager);
            mController->GetEditorLink().CloseSlotInstrumentView(1, /*notify=*/true);
        });
}

// Runs the ways an open can fail, one after the other, in the same editor. They differ in how far
// the open gets: some are refused before anything is built, others leave a view in the container
// and still return false.
TEST_F(BaseControllerSlotViewsTest, FailuresAreLoggedAndReportedWhileTheRestIsShown)
{
    struct Case
    {
        // The slot to open; the checks on what is shown look at slot 1's container throughout.
        uint32_t slot;
        const char* instrument;
        bool result;
        // The error expected in the log. An empty text means that no message is checked, as for a
        // missing file, which the lookup reports as a warning.
        const char* logged;
        bool shown;
    };
    // Slot 2 fails because the main editor has no container for it, and slot 0 because it is
    // refused before any lookup.
    const Case cases[] = {
        {1, "Missing V", false, "", false},
        {2, "Slotview V", false, "The GUI file does not contain any instrument View", false},
        {1, "Notop V", false, "Cannot find Toolbar_Specific component on slot 1", true},
        {1, "Wide V", false, "Error when loading specific toolbar - w:301 must be < 300", true},
        {0, "Slotview V", false, "No instrument view for slot 0", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.instrument);
        MessageThread::CallSync(
            [&]
            {
                Brenvik::testing::LogCapture log({"gui"}, kLogError);
                EXPECT_EQ(
                    mController->GetEditorLink().OpenSlotInstrumentView(c.slot, c.instrument, false, false),
                    c.result);
                // Holds for failures before and after the flag is set: slot 0 returns before, the
                // others rely on the guard to clear it.
                EXPECT_FALSE(mController->mSlots[c.slot].mBuildingUI);
                EXPECT_EQ(Resources::GetInstance()->GetResourcesFolder(), mResourcesFolder);
                if (*c.logged != '\0')
                {
                    EXPECT_EQ(log.Matching(c.logged).size(), 1u);
                }
                // For slots 0 and 2 this makes sure that a refused open puts nothing into slot 1
                // instead.
                EXPECT_EQ(Main("Slot 1 View")->GetChild("Slot 1 View Comp", false) != nullptr, c.shown);
                if (c.shown)
                {
                    // The other parts are lent all the same.
                    EXPECT_EQ(Slot("settingsPanel")->getParentComponent(), Main("Settings Slot 1 Content"));
                    EXPECT_EQ(Slot("Toolbar_bottom_Specific")->getParentComponent(),
                              Main("Slot 1 Toolbar_bottom_Specific"));
                }
                if (std::string(c.instrument) == "Wide V")
                {
                    // A toolbar that is too wide is still placed, and by its children's reach: x
                    // is 132 again, whatever its own 301 says.
                    EXPECT_EQ(Slot("Toolbar_Specific")->getX(), 300 - 160 - 8);
                }
                // Also called when the case opened nothing. It leaves slot 1 empty, so that the
                // next case does not see this one's view.
                mController->GetEditorLink().CloseSlotInstrumentView(1, true);
            });
    }
}

// Covers the light open, first of a superseded instrument and then without and with the side
// panel's file, and the constant set for a single instrument.
TEST_F(BaseControllerSlotViewsTest, LightAndProductSpecificOpens)
{
    MessageThread::CallSync(
        [&]
        {
            // The old version of a superseded instrument builds nothing.
            const std::string superseded = JuceBrenvikLib::GetInstrumentName(1, true);
            ASSERT_FALSE(superseded.empty());
            // True although nothing is built; the missing builder below is what tells it from a
            // real open.
            EXPECT_TRUE(mController->GetEditorLink().OpenSlotInstrumentView(1, superseded, true, false));
            EXPECT_EQ(mController->Editor().GetUIBuilder(1), nullptr);

            // Without the side-panel file a light build fails, and a light
            // view lends no toolbar and leaves the view flag alone.
            EXPECT_FALSE(mController->GetEditorLink().OpenSlotInstrumentView(1, "Slotview V", true, false));
            EXPECT_FALSE(mController->GetEditorLink().IsSlotViewOpen(1));
            // Written only now, so that the open just before had no side panel to find. The same
            // call succeeds from here on.
            mFolder.Write("BuildSidePanel_gui.xml", ViewXml(SlotViewInstrumentComponents(200, true)));
            EXPECT_TRUE(mController->GetEditorLink().OpenSlotInstrumentView(1, "Slotview V", true, false));
            EXPECT_FALSE(mController->GetEditorLink().IsSlotViewOpen(1));
            // The toolbar is still in the view's own holder, while the settings panel on the next
            // line was lent as in a full open.
            EXPECT_EQ(Slot("Toolbar_Specific")->getParentComponent(), Slot("toolbarfile"));
            EXPECT_EQ(Slot("settingsPanel")->getParentComponent(), Main("Settings Slot 1 Content"));
            mController->GetEditorLink().CloseSlotInstrumentView(1, true);

            // Built, though without the toolbar it asks for.
            EXPECT_FALSE(mController->GetEditorLink().OpenSlotInstrumentView(1, "Tivor V", false, false));
            ASSERT_NE(Slot("padded"), nullptr);
            // 30 is the value of the constant named in the file's width.
            EXPECT_EQ(Slot("padded")->getWidth(), 30);
            mController->GetEditorLink().CloseSlotInstrumentView(1, false);
        });
}

// Closes slot 1 once with an editor but no view, and once with no editor at all. The parameter is
// set to 1 before each close so that a reset can be told from no change.
TEST_F(BaseControllerSlotViewsTest, ClosingWithoutViewOrEditor)
{
    MessageThread::CallSync(
        [&]
        {
            // Editor open, no view: the flag and the parameter are reset.
            mController->SetParamValueFromSource(ParamSource::kController,
                                                 *mController->GetParameters().GetInternalParamId(14, 1),
                                                 ParamValue(1.0f));
            mController->mSlots[1].mInstrumentUI = "Slotview V";
            mController->GetEditorLink().CloseSlotInstrumentView(1, true);
            EXPECT_EQ(mController->mSlots[1].mInstrumentUI, "");
            // Reset although no view was open, since the close does not depend on having found
            // one.
            EXPECT_FLOAT_EQ(MacroEdited(), 0.0f);

            // Editor closed: only the name goes, nothing is built.
            mController->SetParamValueFromSource(ParamSource::kController,
                                                 *mController->GetParameters().GetInternalParamId(14, 1),
                                                 ParamValue(1.0f));
            mController->mSlots[1].mInstrumentUI = "Slotview V";
            // Taken down from the inside out: the builder, then the main component, then the root.
            mController->Editor().mUIBuilders[0].reset();
            mMain.reset();
            mController->Editor().mViewComponent.reset();
            mController->GetEditorLink().CloseSlotInstrumentView(1, true);
            EXPECT_EQ(mController->mSlots[1].mInstrumentUI, "");
            // The close returns as soon as it sees there is no root, before it gets to the
            // parameter, so the 1 stays.
            EXPECT_FLOAT_EQ(MacroEdited(), 1.0f);
            // Fails for want of a root although the view file is found. The checks that follow
            // show that the flag and the folder were restored and that no builder was made.
            EXPECT_FALSE(mController->GetEditorLink().OpenSlotInstrumentView(1, "Slotview V", false, false));
            EXPECT_FALSE(mController->mSlots[1].mBuildingUI);
            EXPECT_EQ(Resources::GetInstance()->GetResourcesFolder(), mResourcesFolder);
            EXPECT_EQ(mController->Editor().GetUIBuilder(1), nullptr);
        });
}

// The editor's tree goes while a slot view is open: what the slot builder
// still points at is gone, and nothing may touch it.
TEST_F(BaseControllerSlotViewsTest, EditorTreeDestroyedWhileAViewIsOpen)
{
    MessageThread::CallSync(
        [&]
        {
            ASSERT_TRUE(mController->GetEditorLink().OpenSlotInstrumentView(1, "Slotview V", false, false));
            // The main component takes the slot's view and the lent parts with it, while the
            // slot's builder stays behind in its entry.
            mController->Editor().mUIBuilders[0].reset();
            mMain.reset();
            mController->Editor().CreateViewComponent();
            // The new root has no "Slot 1 View", so there is nothing to give back to; the close
            // just drops the stale builder.
            mController->GetEditorLink().CloseSlotInstrumentView(1, true);
            EXPECT_EQ(mController->Editor().GetUIBuilder(1), nullptr);

            OpenMainEditor();
            ASSERT_TRUE(mController->GetEditorLink().OpenSlotInstrumentView(1, "Slotview V", false, false));
            mController->Editor().mUIBuilders[0].reset();
            mMain.reset();
            // A new editor opens the view again over the stale builder.
            OpenMainEditor();
            // This time the new tree has a "Slot 1 View", but with no view inside. The open
            // therefore skips the giving back, replaces the stale builder and lends the new view's
            // parts as usual.
            ASSERT_TRUE(mController->GetEditorLink().OpenSlotInstrumentView(1, "Slotview V", false, false));
            EXPECT_EQ(Slot("Toolbar_Specific")->getParentComponent(), Main("Slot 1 Toolbar_Specific"));
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
