/*
 * Runs the tutorial player, its overlay and text display, and the tutorial editor on a view built
 * from XML that the tests write into a folder of their own. The fixtures stack up: TutorialPanel
 * writes tutorials and builds the view, TutorialEditorTest puts the editor's controller on it
 * through Open(), and TutorialEditorViewTest adds the editor's content window through
 * OpenContent(). Tutorials are written before the view is built, because the action takes its list
 * from the folder then or on ReloadTutos. Signals, parameter writes, slot calls and notifications
 * land in vectors, which the tests compare whole so that order and repeats count too.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/core/Preset/fixtures/PresetMenuRig.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviController.h"
#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviWindow.h"
#include "jucebrenviklib/src/toolkit/Tutorials/SubstepComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoCompObserver.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoFocusComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoListComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoStepItem.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoTextDisplay.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoZoneSelection.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialAction.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialExport.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialImport.h"
#include "jucebrenviklib/src/toolkit/dialogs/BrenvikDialog.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/DesktopMouseTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "ziptool/src/ZipFile.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;

// Slot preferences kept in a map, as the plug-in's manager keeps them.
class PreferencesManager : public WrapperLib::PresetManager
{
public:
    using WrapperLib::PresetManager::PresetManager;
    // The key is the slot number followed by the name, so StartTutoOnLaunch of slot 0 sits under
    // "0StartTutoOnLaunch", the form in which tests read and seed the map. A preference not stored
    // returns false and leaves value untouched, which keeps "not stored" apart from a stored 0.
    bool GetSlotPreferenceValue(const std::string& name, float& value, int32_t slot) override
    {
        const auto found = values.find(std::to_string(slot) + name);
        if (found == values.end())
            return false;
        value = found->second;
        return true;
    }
    // Overwrites what the key held and ignores the bool. Since nothing else in the class adds
    // keys, a test can count a key to see whether the code under test stored it.
    void SetSlotPreferenceValue(const std::string& name, bool, int32_t slot, float value) override
    {
        values[std::to_string(slot) + name] = value;
    }
    // Writes no file: it hands out the path the test has put in temporaryFile, and the test must
    // have created that file itself. With no path set it reports failure.
    bool SaveCurrentPresetToTemporaryFile(std::string& path) override
    {
        path = temporaryFile;
        return !path.empty();
    }
    // Belongs to the rig's manager, not to the view, so it survives a second Build() within one
    // test. The tours that must be offered once rely on this.
    std::map<std::string, float> values;
    std::string temporaryFile;
};

// A parameter that records what it is set to.
class RecordingController : public DeclarativeUI::testing::FakeParameterController
{
public:
    // The name is "P" plus the id, so a write to Mode (id 2) is logged as "P2=...". The log is
    // held by reference and shared by the controllers of one builder, which keeps writes to
    // different parameters in the order they happened.
    RecordingController(uint32_t id, std::vector<std::string> items, int32_t index,
                        std::vector<std::string>& log)
        : FakeParameterController(id, "P" + std::to_string(id), std::move(items), index, {}), mLog(log)
    {
    }
    // Records the value and does not pass it on to the base class. std::to_string prints six
    // decimals, so 0.5 is logged as "0.500000" and expectations must be spelled that way.
    void SetValue(bool, float value) override { mLog.push_back(GetName() + "=" + std::to_string(value)); }

private:
    std::vector<std::string>& mLog;
};

// Host (1): discrete, its items the host names; Mode (2): five items.
class TutorialBuilder : public DeclarativeUI::UIBuilder
{
public:
    TutorialBuilder(WrapperLib::PresetManager* manager, SmartComponent* root)
        : UIBuilder(manager, nullptr, root, 0)
    {
    }
    // Host resolves to 1 and Mode to 2; another name gives 0xFFFFFFFF. The bool reference is left
    // as the caller set it.
    uint32_t ResolveParameterId(const std::string&, const std::string& name, bool&) const override
    {
        return name == "Host" ? 1u : name == "Mode" ? 2u : 0xFFFFFFFFu;
    }
    // Host takes its current item from hostIndex at the moment the controller is made, so a later
    // change of hostIndex has no effect until the view is built again. An id other than 1 gets the
    // five-item parameter at index 0; with five items, mapped value 2 is 2 / 4 = 0.5 normalized.
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t id, void*,
                                                                    IViewControlled*) override
    {
        if (id == 1)
            return std::make_unique<RecordingController>(
                id, std::vector<std::string>{"Unknown", "Ableton Live 11 Suite", "Cubase"}, hostIndex, set);
        return std::make_unique<RecordingController>(id, std::vector<std::string>{"a", "b", "c", "d", "e"}, 0,
                                                     set);
    }
    // Grows across steps until a test clears it, so an expectation covers the writes since the
    // last clear.
    std::vector<std::string> set;
    int32_t hostIndex = 0;
};

// The children's titles start with the popup's own name, which lets the two popups of the view
// hold the same set of children without sharing a title.
std::string PopupChildren(const std::string& name)
{
    std::string view = "<smartcomponent title=\"" + name + R"( Title" x="0" y="0" w="300" h="20"/>)" +
                       "<smartcomponent title=\"" + name + R"( Title Icon" x="0" y="0" w="20" h="20"/>)" +
                       "<smartcomponent title=\"" + name + R"( Message" x="0" y="20" w="300" h="40"/>)";
    // Button 1 lies at x 10 and button 2 at x 10 + 100 = 110. Being 80 wide they leave 20 pixels
    // between them.
    for (int b = 1; b <= 2; ++b)
        view += "<smartcomponent title=\"" + name + " Buttons " + std::to_string(b) + "\" x=\"" +
                std::to_string(10 + 100 * (b - 1)) + R"(" y="100" w="80" h="20"/>)";
    return view;
}

const std::string kLabel = R"(text-color="ffffffff" text-fontsize="16" bg-color="ff30343c")";
// Has no text-x. The text display takes the style as it is, while the list's elements add a text-x
// of their own, the attribute that ReadTutoTextStyles requires when its last argument is true.
const std::string kStyle = R"(font="DejaVu Sans" fontsize="14" text-color="ffe0e0e0" text-y="6")";

// The tutorial panel of the editor: the overlay over an 800 x 600 view, the
// panel with its title, list, step controls and the text viewport, and the
// two popups.
std::string PanelView(const std::string& action, bool withList = true)
{
    // The tests compute with these positions: Osc covers x 20 to 120 and y 20 to 70, Env lies 100
    // pixels below it, and the side panel fills x 500 to 800. Moving one of them shifts pixel
    // probes, clear areas and zone offsets further down. The tutorial panel, the overlay and both
    // popups start hidden, so a test that finds one visible knows that the action has shown it.
    return R"(<rootnode syntax_version="2"><components>
      <smartcomponent title="Osc" x="20" y="20" w="100" h="50" bg-color="ff3060a0"/>
      <smartcomponent title="Env" x="20" y="120" w="100" h="50" bg-color="ff30a060"/>
      <smartcomponent title="SidePanel Tabs Container" x="500" y="0" w="300" h="600">
      <smartcomponent title="Tutorial_Main" x="0" y="0" w="300" h="280" visible="0" bg-color="ff202428">
        <smartcomponent title="Tutorial_Title" x="10" y="0" w="290" h="30" )" +
           kLabel + R"(/>
        <zoomablecomponent title="Tuto Text Viewport" attached_comp="Tutorial_TextDisplay" zooming="0"
            x="0" y="30" w="300" h="200">
          <tuto_text_display title="Tutorial_TextDisplay" x="0" y="0" w="300" h="10">
            <title )" +
           kStyle + R"(/><body )" + kStyle + R"(/><header )" + kStyle + R"(/>
          </tuto_text_display>
        </zoomablecomponent>
        <smartcomponent title="tuto_TextBox" x="0" y="230" w="300" h="40">
          <smartcomponent title="tuto_TextBox_Steps" x="10" y="0" w="50" h="30" )" +
           kLabel + R"(/>
          <button title="tuto_TextBox_Prev" x="60" y="0" w="70" h="30" text="Prev" )" +
           kLabel + R"(/>
          <button title="tuto_TextBox_Next" x="140" y="0" w="70" h="30" text="Next" )" +
           kLabel + R"(/>
          <button title="tuto_TextBox_Close" x="220" y="0" w="70" h="30" text="Close" )" +
           kLabel + R"(/>
        </smartcomponent></smartcomponent>)" +
           (withList ? R"(<tuto-list title="Tuto_List" x="0" y="300" w="300" h="10" bg-color="ff1c2026">
          <maintitle )" + kStyle +
                           R"( text-x="0"/><header )" + kStyle + R"( text-x="0"/><body )" + kStyle +
                           R"( text-x="10"/></tuto-list>)"
                     : "") +
           R"(</smartcomponent>
      <tuto_focus_component title="Tutorial_Focus" x="0" y="0" w="800" h="600" visible="0"/>
      <message-popup title="MessagePopup" x="0" y="0" w="300" h="150" visible="0">)" +
           PopupChildren("MessagePopup") +
           R"(</message-popup>
      <message-popup title="First Start MessagePopup" x="0" y="0" w="300" h="150" visible="0">)" +
           PopupChildren("First Start MessagePopup") + R"(</message-popup>
      </components><actions>)" +
           action + "</actions></rootnode>";
}

// A test first writes its tutorials, then calls Build(), then uses the accessors. Before a
// successful Build() there is no builder and no action for Shared(), Find(), Action(), List() or
// Focus() to refer to.
class TutorialPanel : public ::testing::Test
{
protected:
    // The root has the overlay's size, 800 x 600, so view coordinates and overlay coordinates
    // agree and a centred popup lies at (800 - width) / 2.
    TutorialPanel() { root.setBounds(0, 0, 800, 600); }
    // Drops the shared image manager so that pictures loaded in one test are not found by the
    // next. The body of the destructor runs before the members go, so the view still exists at
    // this point.
    ~TutorialPanel() override { BrenvikImageManager::DestroyInstance(); }

    // The file name without its extension becomes the tutorial's name, and relative may hold a
    // subfolder. Writing a file after Build() does not add it to the action's list; that takes
    // another Build() or ReloadTutos.
    void Tutorial(const std::string& relative, const std::string& body)
    {
        folder.Write("gui_xml/tutorials/" + relative, "<rootnode>" + body + "</rootnode>");
    }

    // Returns the builder's last error, empty on success, so a test can assert on success or look
    // for a message. It may be called again within a test to get a fresh view over the same root,
    // folder and preset manager; signals is not cleared by it, so tests clear that vector
    // themselves before they compare.
    std::string Build(const std::string& action = R"(<tuto_action title="Tutorial"/>)", bool withList = true)
    {
        // The new builder is constructed while the previous one still exists; the assignment then
        // destroys the old one together with its view.
        builder = std::make_unique<TutorialBuilder>(&rig.manager, &root);
        // Must precede BuildUI, since the Host controller made in there reads the index once.
        builder->hostIndex = hostIndex;
        // Starts from an empty error, so what Build() returns stems from this build.
        builder->SetLastError({});
        builder->BuildUI(folder.Write("main.xml", PanelView(action, withList)));
        if (auto* found = dynamic_cast<TutorialAction*>(Shared().mActions.count("Tutorial") != 0
                                                            ? Shared().mActions.find("Tutorial")->second.get()
                                                            : nullptr))
        {
            // Taken only when the built view has an action titled "Tutorial". After a build that
            // fails before that point the recorders below are not connected either.
            action_ = found;
            // The recorders write one code per emission: "L" with the launch value, 1 on a start
            // and 0 on a close, "C" for closed and "H" for the help tutorial. A start followed by
            // a close therefore reads L1, L0, C.
            connections.emplace_back(
                Signal<void(int)>("TutoLaunched")
                    ->connect([this](int v) { signals.push_back("L" + std::to_string(v)); }));
            connections.emplace_back(
                Signal<void()>("TutoClosedVoid")->connect([this] { signals.push_back("C"); }));
            connections.emplace_back(
                Signal<void()>("TutoHelpLaunched")->connect([this] { signals.push_back("H"); }));
        }
        return builder->GetLastError();
    }

    // Sig must be the exact signature the signal was registered with: any_cast throws on another
    // type, and also on the empty object left when the name is unknown. The check is an EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    template <typename Sig> boost::signals2::signal<Sig>* Signal(const std::string& name)
    {
        SignalInfo info;
        EXPECT_TRUE(action_->GetSignal(name, info)) << name;
        return boost::any_cast<boost::signals2::signal<Sig>*>(info.object);
    }

    DeclarativeUI::SShared& Shared() { return builder->GetShared(); }
    // Dereferences the result at once, so the name must be one the built view has.
    SmartComponent& Find(const std::string& name) { return *builder->FindComponent(name); }
    TutorialAction& Action() { return *action_; }
    TutoListComponent& List() { return *Action().mList; }
    TutoFocusComponent& Focus() { return *Action().mFocus; }
    std::string Steps() { return List().stepsLabel->GetText(); }
    // Gives "name@y" in recorded order, enough to check which paragraphs exist and how they stack
    // without tying a test to widths.
    std::vector<std::string> Children(SmartComponent& component)
    {
        std::vector<std::string> names;
        for (const auto& record : component.GetRecordedChildren())
            names.push_back(record.name + "@" + std::to_string(record.child->getY()));
        return names;
    }

    // The order of the members matters when they are destroyed, last to first: the connections are
    // cut before the builder and its signals go, and the builder goes before the root component,
    // the folder and the preset manager it works on.
    PresetMenuTesting::PresetMenuRigOf<PreferencesManager> rig;
    DeclarativeUI::testing::ViewFolder folder;
    SmartComponent root{"root"};
    std::unique_ptr<TutorialBuilder> builder;
    TutorialAction* action_ = nullptr;
    // Copied into the builder by Build(), so a test sets it first and then builds.
    int32_t hostIndex = 0;
    std::vector<std::string> signals;
    // Scoped, so each recorder is disconnected when the vector goes. Those of an earlier Build()
    // stay in the vector, tied to signals that are gone by then.
    std::vector<boost::signals2::scoped_connection> connections;
    Brenvik::testing::LogCapture log{{"gui"}};
};

// The first step names Osc and "Missing", which no component of the view is called: only Osc ends
// up focused and the step still plays. The steps grow poorer from first to last, from title, text
// and components down to a bare title.
constexpr const char* kThreeSteps = R"(<category title="Basics"/>
    <screen cond="next" title="One" components="Osc;Missing"><body style="body" text="First words"/></screen>
    <screen cond="next" title="Two" components="Env"/>
    <screen cond="next" title="Three"/>)";

// The builder keeps the tutorial action it made, for the tutorial editor.
TEST_F(TutorialPanel, TheBuilderKeepsItsTutorialAction)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(builder->GetKeptObjects().tutorialAction, nullptr);
    // Compares addresses: the kept pointer is the very object found in the view's actions, not a
    // second one.
    EXPECT_EQ(builder->GetKeptObjects().tutorialAction, &Action());
}

// Walks the whole life of a tutorial: start, forward, back, past the end. Panel, overlay, step
// label, buttons and signals are checked together at each stop, because a single ChangeStep has to
// update them all.
TEST_F(TutorialPanel, ATutorialPlaysStepByStepAndClosesAfterItsLastStep)
{
    Tutorial("12_Filters.xml", kThreeSteps);
    ASSERT_EQ(Build(), "");
    ASSERT_EQ(Action().GetTutoNames(), (std::vector<std::string>{"12_Filters"}));
    EXPECT_EQ(List().nextButtonText, "Next");

    ASSERT_TRUE(Action().LoadTuto(0));
    EXPECT_EQ(signals, (std::vector<std::string>{"L1"}));
    EXPECT_TRUE(Action().mMain->isVisible());
    EXPECT_TRUE(Focus().isVisible());
    // "12_Filters" is the name used for lookups; the title label shows its display form without
    // the number.
    EXPECT_EQ(Action().mTitle->GetText(), "Filters");
    EXPECT_EQ(Steps(), "1/3");
    EXPECT_FALSE(List().prevButton->isVisible());
    EXPECT_TRUE(List().nextButton->isVisible());
    EXPECT_EQ(List().nextButton->GetText(), "Next");
    // A set with Osc alone: the unknown name of the step adds no null entry.
    EXPECT_EQ(Focus().focusedComponents, (std::set<SmartComponent*>{&Find("Osc")}));
    const std::vector<std::string> texts = Children(*Action().mTextDisplay);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "TutoTextDisplay_title_0@0");
    // The title sits at y 0. Where the body starts depends on the height of the rendered title, so
    // just the beginning of the entry is compared.
    EXPECT_EQ(texts[1].rfind("TutoTextDisplay_body_1@", 0), 0u);

    ASSERT_TRUE(Action().ChangeStep(1));
    EXPECT_EQ(Steps(), "2/3");
    EXPECT_TRUE(List().prevButton->isVisible());
    EXPECT_EQ(Focus().focusedComponents, (std::set<SmartComponent*>{&Find("Env")}));
    ASSERT_TRUE(Action().ChangeStep(1));
    EXPECT_EQ(Steps(), "3/3");
    // On the last step the Next button becomes the way out, and stepping back must give it its
    // usual text again, read from nextButtonText.
    EXPECT_EQ(List().nextButton->GetText(), "Close");
    ASSERT_TRUE(Action().ChangeStep(0));
    EXPECT_EQ(Steps(), "2/3");
    EXPECT_EQ(List().nextButton->GetText(), "Next");

    // Goes from 2/3 to 3/3, so that the following call steps past the end and closes. A close
    // emits the launch signal with 0 first and the closed signal second.
    Action().ChangeStep(1);
    signals.clear();
    ASSERT_TRUE(Action().ChangeStep(1));
    EXPECT_EQ(signals, (std::vector<std::string>{"L0", "C"}));
    EXPECT_FALSE(Action().mMain->isVisible());
    EXPECT_FALSE(Focus().isVisible());
    EXPECT_EQ(Action().mCurrentTutoIndex, -1);
    EXPECT_TRUE(Action().mSteps.empty());

    // Back from the first step closes too; closing twice signals twice.
    Action().LoadTuto(0);
    signals.clear();
    Action().ChangeStep(0);
    Action().CloseTuto();
    EXPECT_EQ(signals, (std::vector<std::string>{"L0", "C", "L0", "C"}));
}

// The name is split at underscores. When the first part reads as a number the second part is
// shown, otherwise the first: "2_Filter Basics" gives "Filter Basics" while "Two_Words" gives
// "Two". A leading blank or minus sign still counts as a number. When no such part is left, as in
// "1_" or "__", the name is shown as written.
TEST_F(TutorialPanel, DisplayNamesDropTheLeadingNumber)
{
    for (const auto& [name, shown] :
         std::vector<std::pair<std::string, std::string>>{{"2_Filter Basics", "Filter Basics"},
                                                          {"Arpeggiator", "Arpeggiator"},
                                                          {"Two_Words", "Two"},
                                                          {" 3_Blank First", "Blank First"},
                                                          {"-1_Minus", "Minus"},
                                                          {"", ""},
                                                          {"1_", "1_"},
                                                          {"__", "__"}})
        EXPECT_EQ(TutorialAction::GetTutoDisplayName(name), shown) << name;
}

// Each round leaves out one attribute and supplies the others, so the error can come from that one
// alone. The round for text-x passes true as last argument, since this attribute is required only
// in that mode; the other rounds do without the requirement.
TEST(TutorialTextStyles, AStyleWithoutARequiredAttributeNamesIt)
{
    DeclarativeUI::SShared shared;
    for (const auto& [missing, withTextX] : std::vector<std::pair<std::string, bool>>{{"font", false},
                                                                                      {"fontsize", false},
                                                                                      {"text-color", false},
                                                                                      {"text-y", false},
                                                                                      {"text-x", true}})
    {
        std::string attributes;
        for (const auto& [name, value] :
             std::vector<std::pair<std::string, std::string>>{{"font", "DejaVu Sans"},
                                                              {"fontsize", "14"},
                                                              {"text-color", "ffe0e0e0"},
                                                              {"text-y", "6"},
                                                              {"text-x", "2"}})
        {
            if (name != missing)
                attributes += " " + name + "=\"" + value + "\"";
        }
        std::string text = "<tuto-list><body" + attributes + "/></tuto-list>";
        XmlDocument document;
        ParseXmlText(document, text, /*fullFlags=*/false, "test");
        // Stays empty when nothing is thrown; the search below then fails and names the attribute
        // of the round.
        std::string error;
        try
        {
            ReadTutoTextStyles(document.first_node(), shared, withTextX);
        }
        catch (const std::exception& exception)
        {
            error = exception.what();
        }
        EXPECT_NE(error.find("Attribute (" + missing + ") required not defined"), std::string::npos)
            << missing << ": " << error;
    }
}

// The slot's signature decides how the value is read. A slot with several arguments gets the text
// split at "|", and a string slot gets the text whole, bar included. Four slots of different
// signatures on one component show this side by side.
TEST_F(TutorialPanel, StepsCallSlotsThroughTemporaryConnectionsConvertingTheirValues)
{
    Tutorial("calls.xml", R"(<screen cond="next"/>)");
    ASSERT_EQ(Build(), "");
    std::vector<std::string> calls;
    SmartComponent& osc = Find("Osc");
    osc.RegisterSlot<void(int, int)>(
        "Pair", e_void_int_int,
        std::function<void(int, int)>(
            [&](int a, int b)
            { calls.push_back("Pair(" + std::to_string(a) + "," + std::to_string(b) + ")"); }));
    osc.RegisterSlot<void(int)>(
        "One", e_void_int,
        std::function<void(int)>([&](int a) { calls.push_back("One(" + std::to_string(a) + ")"); }));
    osc.RegisterSlot<void(const std::string&)>(
        "Text", e_void_string,
        std::function<void(const std::string&)>([&](const std::string& t)
                                                { calls.push_back("Text(" + t + ")"); }));
    osc.RegisterSlot<void()>("Poke", e_void_void, std::function<void()>([&] { calls.push_back("Poke"); }));

    // sent is the expected return value. A null call means that no slot may run, and a null logged
    // means that the log is not looked at for that row.
    struct Case
    {
        const char* dest;
        const char* slot;
        const char* value;
        bool sent;
        const char* call;
        const char* logged;
    };
    // "1||2" works because empty pieces are dropped, while "1" has too few pieces for two
    // arguments and is refused before the slot runs. Numbers go through std::stoi: "7 apples"
    // gives 7 from its leading digits, and "apples" throws, which turns into a false result with
    // stoi's message in the log.
    const std::vector<Case> cases{
        {"Osc", "Pair", "1|2", true, "Pair(1,2)", nullptr},
        {"Osc", "Pair", "1||2", true, "Pair(1,2)", nullptr},
        {"Osc", "Pair", "1", false, nullptr, "Tutorials - [SendPreSignal] Couldn't send signal toOsc"},
        {"Osc", "Text", "a|b", true, "Text(a|b)", nullptr},
        {"Osc", "One", "7 apples", true, "One(7)", nullptr},
        {"Osc", "One", "apples", false, nullptr,
         "Tutorials - [SendPreSignal] Slot destination doesn't exist stoi"},
        {"Osc", "Poke", "", true, "Poke", nullptr},
        {"Nowhere", "Poke", "", false, nullptr,
         "Slot destination doesn't exist 'Nowhere' not found in components and actions."},
        {"Osc", "Absent", "", false, nullptr, "Tutorials - [SendPreSignal] slot doesn't exist : Absent"},
    };
    for (const Case& c : cases)
    {
        // Both records are emptied per row, so a row cannot pass on the call or log line of the
        // row before.
        calls.clear();
        log.Clear();
        EXPECT_EQ(Action().SendPreSignal({c.dest, c.slot, c.value}), c.sent) << c.slot << " " << c.value;
        EXPECT_EQ(calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.value;
        if (c.logged != nullptr)
        {
            EXPECT_EQ(log.Matching(c.logged).size(), 1u) << c.logged;
        }
    }
    // Nothing stays connected: emitting the emitter again reaches nobody.
    calls.clear();
    (*Signal<void(int, int)>("__Internal_PreActionint_int"))(5, 6);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Action().mConnections.empty());

    // Asking for an emitter by name yields one for a supported signature, here a single int. A
    // lone float is not among those signatures, so its name is refused.
    SignalInfo info;
    EXPECT_TRUE(Action().GetSignal("__Internal_PreActionint", info));
    EXPECT_EQ(info.type, e_void_int);
    EXPECT_FALSE(Action().GetSignal("__Internal_PreActionfloat", info));
}

// The set elements apply to the screen that follows them. SetToMapped gives an item index, and 2
// of five items becomes 2 / 4 = 0.5; SetToNormalized is passed on as written.
TEST_F(TutorialPanel, AStepSetsItsParametersAndAFailingStepIsPassedByTheNextClick)
{
    Tutorial("params.xml", R"(<set><multiple_params param="Mode" title="SetToMapped:2"/></set>
        <screen cond="next" title="A"/>
        <set><multiple_params param="Mode" title="SetToNormalized:0.25"/></set>
        <screen cond="next" title="B"><signal dest="Nowhere" slot="x"/></screen>
        <screen cond="next" title="C"/>)");
    ASSERT_EQ(Build(R"(<tuto_action title="Tutorial" param="Host"/>)"), "");
    ASSERT_TRUE(Action().LoadTuto(0));
    // Starting the tutorial already enters step A, so its parameter is written before a button is
    // pressed.
    EXPECT_EQ(builder->set, (std::vector<std::string>{"P2=0.500000"}));
    builder->set.clear();
    // Step B's call fails: the panel stays on A while the index is on B, so
    // Next goes on to C and a step that always fails holds nobody up.
    EXPECT_FALSE(Action().ChangeStep(1));
    EXPECT_EQ(Steps(), "1/3");
    EXPECT_EQ(Action().mStepIndex, 1u);
    ASSERT_TRUE(Action().ChangeStep(1));
    EXPECT_EQ(Steps(), "3/3");
    EXPECT_EQ(List().nextButton->GetText(), "Close");
    // Back from C fails on B too: C stays shown, but Next no longer reads
    // "Close" and Previous goes on to A.
    EXPECT_FALSE(Action().ChangeStep(0));
    EXPECT_EQ(Steps(), "3/3");
    EXPECT_EQ(List().nextButton->GetText(), "Next");
    ASSERT_TRUE(Action().ChangeStep(0));
    EXPECT_EQ(Steps(), "1/3");
    // Step B was entered twice, once from each side, and wrote 0.25 both times although its call
    // failed: parameters are set before slots are called, and a failing call does not take them
    // back. The last entry is A's own value, written again on the way back.
    EXPECT_EQ(builder->set, (std::vector<std::string>{"P2=0.250000", "P2=0.250000", "P2=0.500000"}));
}

// A step may close the tutorial through the action's own slot: the step it
// runs goes with the tutorial, and nothing of it is shown afterwards.
TEST_F(TutorialPanel, AStepThatClosesItsTutorialLeavesThePanelClosed)
{
    Tutorial("close.xml", R"(<screen cond="next" title="A"/>
        <screen cond="next" title="B"><signal dest="Tutorial" slot="CloseTuto"/></screen>
        <screen cond="next" title="C"/>)");
    ASSERT_EQ(Build(), "");
    ASSERT_TRUE(Action().LoadTuto(0));
    signals.clear();
    // CloseTuto runs inside this very ChangeStep, while the step that asked for it is being
    // executed. The call still counts as a success, and the step it was about to show must not be
    // touched afterwards because mSteps has been emptied.
    EXPECT_TRUE(Action().ChangeStep(1));
    EXPECT_EQ(signals, (std::vector<std::string>{"L0", "C"}));
    EXPECT_EQ(Action().mCurrentTutoIndex, -1);
    EXPECT_EQ(Action().mCurrentStep, nullptr);
    EXPECT_FALSE(Action().mMain->isVisible());
    EXPECT_FALSE(Focus().isVisible());
    // The label keeps the text of step A, which shows that nothing of B was drawn after the close.
    EXPECT_EQ(Steps(), "1/3");
}

// Of the tutorials in the category "Routing Help", the list shows the one that bears the host's
// name, or "Unknown Host" when none does. Tutorials of other categories are listed whatever the
// host is.
TEST_F(TutorialPanel, TheHostParameterPicksTheRoutingTutorial)
{
    Tutorial("Ableton Live.xml", R"(<category title="Routing Help"/><screen cond="next"/>)");
    Tutorial("Unknown Host.xml", R"(<category title="Routing Help"/><screen cond="next"/>)");
    Tutorial("Intro.xml", R"(<category title="Basics"/><screen cond="next"/>)");
    ASSERT_EQ(Build(R"(<tuto_action title="Tutorial" param="Host"/>)"), "");
    // Reads the list widget itself rather than the action's tutorials, as "category:item", so it
    // sees what the user would see after the host has filtered the list.
    const auto items = [this]
    {
        std::vector<std::string> names;
        for (const auto& category : List().categories)
            for (const auto& item : category.items)
                names.push_back(category.header->getName().toStdString() + ":" +
                                item->getName().toStdString());
        return names;
    };
    // No host name has been taken in yet, so the list starts with the fallback.
    EXPECT_EQ(items(), (std::vector<std::string>{"Routing Help:Unknown Host", "Basics:Intro"}));

    // Parameter 1 is Host. The action reads the item's text when it is told of the change, so the
    // test delivers the change by hand.
    static_cast<IViewControlled&>(Action()).ParamChanged(1);
    EXPECT_EQ(Action().mHostName, "Unknown");

    // The item text holds a version and an edition.
    hostIndex = 1;
    // Built anew because the controller takes the host index when it is made.
    ASSERT_EQ(Build(R"(<tuto_action title="Tutorial" param="Host"/>)"), "");
    static_cast<IViewControlled&>(Action()).ParamChanged(1);
    EXPECT_EQ(Action().mHostName, "Ableton Live");
    EXPECT_EQ(items(), (std::vector<std::string>{"Routing Help:Ableton Live", "Basics:Intro"}));
    hostIndex = 2;
    ASSERT_EQ(Build(R"(<tuto_action title="Tutorial" param="Host"/>)"), "");
    static_cast<IViewControlled&>(Action()).ParamChanged(1);
    EXPECT_EQ(Action().mHostName, "Cubase");
    // A host without a tutorial of its own falls back to "Unknown Host" and does not leave the
    // category empty.
    EXPECT_EQ(items(), (std::vector<std::string>{"Routing Help:Unknown Host", "Basics:Intro"}));
    hostIndex = 1;
    ASSERT_EQ(Build(R"(<tuto_action title="Tutorial" param="Host"/>)"), "");
    static_cast<IViewControlled&>(Action()).ParamChanged(1);

    signals.clear();
    SignalInfo slot;
    ASSERT_TRUE(Action().GetSlot("LoadTutoHelp", slot));
    // The slot is held as a plain std::function, and any_cast needs exactly that type. Calling it
    // closes whatever runs, hence L0 and C, then starts the routing tutorial and announces it as
    // help.
    boost::any_cast<std::function<void()>>(slot.object)();
    EXPECT_EQ(signals, (std::vector<std::string>{"L0", "C", "L1", "H"}));
    signals.clear();
    // With the help tutorial already running a second call does nothing: it neither restarts the
    // tutorial nor signals.
    boost::any_cast<std::function<void()>>(slot.object)();
    EXPECT_TRUE(signals.empty());
}

TEST_F(TutorialPanel, AMissingPanelWidgetStopsTheBuild)
{
    // The exception thrown by onAllGUILoaded stops the build and comes back as the builder's last
    // error, which names the widget.
    EXPECT_NE(Build(R"(<tuto_action title="Tutorial"/>)", false).find("Tuto_List not found ."),
              std::string::npos);
}

// Whether the tour is due depends on the stored preference and, while none is stored, on the
// view's launch-first-time. Offering it stores 0, and that outweighs the view's 1 in the second
// build.
TEST_F(TutorialPanel, TheFirstStartTourIsOfferedOnce)
{
    Tutorial("Intro.xml", R"(<screen cond="next"/>)");
    ASSERT_EQ(Build(R"(<tuto_action title="Tutorial" launch-first-time="1"/>)"), "");
    auto& popup = dynamic_cast<MessagePopup&>(Find("First Start MessagePopup"));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetTitleLabelText(), "Welcome");
    // Pins the length of the message and not its wording; a change of the text has to be followed
    // by a change of this number.
    EXPECT_EQ(popup.GetMessageComponent()->GetText().size(), 115u);
    EXPECT_EQ(popup.getX(), (800 - popup.getWidth()) / 2);
    // A later layout of the view keeps the prompt where it was centred.
    const juce::Point<int> centred = popup.getPosition();
    auto* holder = dynamic_cast<SmartComponent*>(popup.getParentComponent());
    ASSERT_NE(holder, nullptr);
    // Runs the layout again as a resize would. It would put the popup back at its coordinates from
    // the XML if centring had moved the component alone.
    holder->UpdateChildrenBounds();
    EXPECT_EQ(popup.getPosition(), centred);
    EXPECT_EQ(rig.manager.values.at("0StartTutoOnLaunch"), 0.0f);
    // A user who gets the first-start tour has no need of the update tour, so the news are marked
    // as seen along with it and the next build offers neither.
    EXPECT_EQ(rig.manager.values.at("0StartNewsTuto"), 1.0f);
    // Declines the offer. The popup closes and no tutorial starts.
    popup.OnButtonClicked(popup.GetButtonComponent(1));
    EXPECT_FALSE(popup.isVisible());

    ASSERT_EQ(Build(R"(<tuto_action title="Tutorial" launch-first-time="1"/>)"), "");
    EXPECT_FALSE(Find("First Start MessagePopup").isVisible());
}

// The update tour is due when the news preference is absent or too low and some tutorial is marked
// is-news-tuto. The first-start tour takes no part here, as the view's action does not set
// launch-first-time.
TEST_F(TutorialPanel, TheUpdateTourStartsTheNewsTutorialOnceItsNewsAreUnseen)
{
    Tutorial("Intro.xml", R"(<screen cond="next"/>)");
    Tutorial("News.xml", R"(<screen cond="next" is-news-tuto="true"/>)");
    // Seen news stored as 1.9 count as seen.
    rig.manager.values["0StartNewsTuto"] = 1.9f;
    ASSERT_EQ(Build(), "");
    auto& popup = dynamic_cast<MessagePopup&>(Find("First Start MessagePopup"));
    EXPECT_FALSE(popup.isVisible());
    // Building the panel stores nothing: the host's state keeps its bytes.
    EXPECT_EQ(rig.manager.values.count("0StartTutoOnLaunch"), 0u);

    // Without an entry the preference reads as not stored, so the news count as unseen and the
    // next build offers the tour.
    rig.manager.values.erase("0StartNewsTuto");
    ASSERT_EQ(Build(), "");
    auto& update = dynamic_cast<MessagePopup&>(Find("First Start MessagePopup"));
    ASSERT_TRUE(update.isVisible());
    EXPECT_EQ(update.GetTitleLabelText(), "Thank You For Updating!");
    EXPECT_EQ(update.GetMessageComponent()->GetText().size(), 155u);
    // Accepting the tour emits the TutoClicked signal of the component registered as
    // "ToolbarPreset". The view has none, so Osc is entered under that name as well and given the
    // signal, and the counter shows that it fired exactly once.
    boost::signals2::signal<void()> tutoClicked;
    int clicked = 0;
    tutoClicked.connect([&clicked] { ++clicked; });
    Find("Osc").RegisterSignal<void()>("TutoClicked", e_void_void, &tutoClicked);
    Shared().mComponents["ToolbarPreset"] = &Find("Osc");
    update.OnButtonClicked(update.GetButtonComponent(0));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(Action().mCurrentTutoIndex, Action().GetTutoIdFromName("News"));
    Action().CloseTuto();
    // The entry is a second name for Osc and is taken out again before the view is torn down.
    Shared().mComponents.erase("ToolbarPreset");
}

TEST_F(TutorialPanel, AClickOnATutorialWarnsAboutUnsavedChangesFirst)
{
    Tutorial("Intro.xml", R"(<screen cond="next"/>)");
    ASSERT_EQ(Build(), "");
    auto& popup = dynamic_cast<MessagePopup&>(Find("MessagePopup"));
    ASSERT_EQ(List().categories.size(), 1u);
    SmartComponent* item = List().categories[0].items[0].get();
    // A click made in code, with one click and no drag. It goes straight to the list's listener
    // method, so this test needs no pointer and no visible window.
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, item, item, juce::Time(), {}, juce::Time(), 1, false);

    // The flag stays set for the rest of the test, so each click on the item brings up the warning
    // first. Button 1 cancels and leaves no tutorial running; button 0 goes ahead and starts it.
    rig.manager.SetCurrentPresetModified(true);
    List().onSmartComponentClicked(item, click);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetType(), IMessagePopup::kTypeWarning);
    popup.OnButtonClicked(popup.GetButtonComponent(1));
    EXPECT_EQ(Action().mCurrentTutoIndex, -1);

    List().onSmartComponentClicked(item, click);
    popup.OnButtonClicked(popup.GetButtonComponent(0));
    EXPECT_EQ(Action().mCurrentTutoIndex, 0);

    // The close button reports to the same listener method as the items, so the list tells them
    // apart by the component it is given.
    List().onSmartComponentClicked(List().closeButton, click);
    EXPECT_EQ(Action().mCurrentTutoIndex, -1);

    // The name is looked up before the unsaved changes matter: although the preset is still
    // modified, the popup shows the error and not the warning.
    Action().ShouldOverrideCurrentPresetAndLoadTuto("Nope");
    EXPECT_EQ(popup.GetType(), IMessagePopup::kTypeError);
    EXPECT_EQ(popup.GetMessageComponent()->GetText(), "Error while loading Tutorial: Nope");
}

// An edge of a focused area that touches the border of the 800 x 600 overlay is pulled in by 4
// pixels, and other edges stay. The area 0,0,100,50 becomes 4,4,96,46; one that ends at x 800
// loses 4 on the right; one that ends at x 799 does not touch the border and keeps that edge.
TEST_F(TutorialPanel, TheOverlayClearsFocusedAreasWithTheInsetRule)
{
    Tutorial("Intro.xml", R"(<screen cond="next"/>)");
    ASSERT_EQ(Build(), "");
    TutoFocusComponent& focus = Focus();
    // The side panel is always clear; here only the focused area counts.
    focus.sidePanel = nullptr;
    focus.setVisible(true);
    struct Case
    {
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> clear;
    };
    for (const Case& c : std::vector<Case>{{{0, 0, 100, 50}, {4, 4, 96, 46}},
                                           {{100, 100, 50, 50}, {100, 100, 50, 50}},
                                           {{780, 100, 20, 50}, {780, 100, 16, 50}},
                                           {{0, 100, 799, 50}, {4, 100, 795, 50}}})
    {
        Find("Osc").setBounds(c.bounds);
        focus.focusedComponents = {&Find("Osc")};
        Find("Osc").AddListener(&focus);
        focus.RecomputeFocus();
        ASSERT_EQ(focus.clearAreas.getNumRectangles(), 1) << c.bounds.toString();
        EXPECT_EQ(focus.clearAreas.getRectangle(0), c.clear) << c.bounds.toString();
        // A false hitTest makes JUCE pass the pointer to what lies beneath, which is how a focused
        // control stays usable while the rest of the view is covered.
        EXPECT_FALSE(focus.hitTest(c.clear.getCentreX(), c.clear.getCentreY()));
        EXPECT_TRUE(focus.hitTest(400, 500));
    }
}

TEST_F(TutorialPanel, ARunningStepDarkensTheEditorAroundItsFocusOutlinedInYellow)
{
    Tutorial("1_Shaping.xml", R"(<screen cond="next" title="The envelope" components="Osc">
        <body style="header" text="Shape the sound"/>
        <body style="body" text="The envelope shapes the level of every note from the key press to its release."/>
        <zone x="20" y="120" w="100" h="60" id="1"/>
        <tooltip id="1" text="Attack\nand release"/></screen>
        <screen cond="next" title="Two"/>)");
    ASSERT_EQ(Build(), "");
    ASSERT_TRUE(Action().LoadTuto(0));
    // Rendered at scale 1 from the root, so pixel positions below are view coordinates.
    const juce::Image picture =
        testing::OnBlack(root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f));
    EXPECT_TRUE(testing::MatchesApprovedPicture(picture, "step"));

    // Outside: black at alpha 100 over black stays black; over the panel
    // it darkens. Inside the clear area the component shows as it is.
    EXPECT_EQ(picture.getPixelAt(40, 40).getARGB(), 0xFF3060A0u);
    EXPECT_EQ(picture.getPixelAt(300, 400).getARGB(), 0xFF000000u);
    // Osc's top edge is at y 20, so y 18 is two pixels above it: the yellow outline is drawn
    // around the clear area and not over the component.
    const juce::Colour band = picture.getPixelAt(70, 18);
    EXPECT_EQ(band.getARGB(), 0xFFFFFF00u) << band.toString();
    // The three are Osc, the zone and the side panel, which is kept clear whatever the step points
    // at.
    EXPECT_EQ(Focus().clearAreas.getNumRectangles(), 3);
    // The zone's id is drawn at the badge's side as its point height: the
    // digit stands about three quarters of the 40-pixel badge.
    int textRows = 0;
    // Counts the rows of a 20 x 40 window over the badge that hold at least one dark pixel. Three
    // quarters of 40 is 30 rows, and the limit of 25 leaves room for differences in font
    // rendering.
    for (int y = 117; y < 157; ++y)
    {
        bool dark = false;
        for (int x = 27; x < 47 && !dark; ++x)
            dark = picture.getPixelAt(x, y).getBrightness() < 0.3f;
        textRows += dark ? 1 : 0;
    }
    EXPECT_GT(textRows, 25) << "the badge's text is smaller than its point height";
    EXPECT_FALSE(Focus().hitTest(60, 140));
    EXPECT_TRUE(Focus().hitTest(300, 400));
}

TEST_F(TutorialPanel, HoveringAZoneShowsItsTooltipsAndShowingTheOverlayDimsTheKeyboard)
{
    Tutorial("Tips.xml", R"(<screen cond="next"><zone x="20" y="10" w="100" h="60" id="1"/>
        <tooltip id="1" text="Near the top"/><tooltip id="1" text="Placed" x="200" y="300" w="150"/></screen>)");
    ASSERT_EQ(Build(), "");
    // A keyboard built before the overlay is darkened while it shows.
    SmartComponent& keyboard = Find("Env");
    // Env is given to the overlay as its keyboard by hand, together with Env's own background
    // colour, so the test can see that colour replaced by the dim one and put back on closing.
    Focus().keyboard = &keyboard;
    Focus().keyboardColour = 0xFF30A060;
    EXPECT_FALSE(Focus().isVisible());
    ASSERT_TRUE(Action().LoadTuto(0));
    EXPECT_TRUE(Focus().isVisible());
    EXPECT_EQ(keyboard.GetBackground().GetColour().getARGB(), TutoFocusComponent::kDimColour);

    EXPECT_FALSE(Focus().hoverActive);
    // Inside the zone the click goes through.
    EXPECT_FALSE(Focus().hitTest(60, 40));
    // Hovering is worked out inside hitTest, which JUCE calls as the pointer moves: a point in a
    // zone sets the zone as hovered and lays out its tooltips, and the next call with a point
    // outside clears this again. Calling it by hand is therefore enough to move the pointer.
    EXPECT_TRUE(Focus().hoverActive);
    EXPECT_EQ(Focus().hoveredZoneId, "1");
    const auto& tips = Focus().tooltips.at("1");
    ASSERT_EQ(tips.size(), 2u);
    // No room above the zone: the attached tooltip goes half a badge below.
    EXPECT_EQ(tips[0].displayRect.getY(), 10 + 20 + 60);
    EXPECT_EQ(tips[0].displayRect.getX(), 20);
    EXPECT_GT(tips[0].displayRect.getHeight(), 0);
    EXPECT_EQ(tips[1].displayRect.getX(), 200);
    // The shown tooltips are not darkened.
    EXPECT_FALSE(Focus().dimAreas.containsPoint(tips[1].displayRect.getCentre()));
    EXPECT_TRUE(Focus().hitTest(400, 550));
    EXPECT_FALSE(Focus().hoverActive);

    Action().CloseTuto();
    EXPECT_EQ(keyboard.GetBackground().GetColour().getARGB(), 0xFF30A060u);
}

// Checks the stacking rule with a picture whose size is known: 400 x 200 shown 300 wide keeps its
// proportions and becomes 150 high.
TEST_F(TutorialPanel, TheTextDisplayStacksParagraphsAndPicturesAtItsWidth)
{
    {
        juce::Image picture(juce::Image::ARGB, 400, 200, true);
        juce::Graphics(picture).fillAll(juce::Colours::orange);
        std::filesystem::create_directories(folder / "bitmap/tutorials");
        // The stream lives in this block, so the file is written out and closed before the display
        // opens it.
        juce::FileOutputStream out(juce::File(folder / "bitmap/tutorials/pic.png"));
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(picture, out));
    }
    TutoTextDisplay display("Display");
    display.setBounds(0, 0, 300, 10);
    // The fourth entry names the same existing picture by a path with "..", so it is refused for
    // the form of the path and not for lack of a file.
    display.texts = {{TutorialModel::Title, "Title"},
                     {TutorialModel::Image, "pic.png"},
                     {TutorialModel::Body, "Body"},
                     {TutorialModel::Image, "../tutorials/pic.png"}};
    display.UpdateChildrenBounds();
    std::vector<std::string> children;
    for (const auto& record : display.GetRecordedChildren())
        children.push_back(record.name + " " + record.child->getBounds().toString().toStdString());
    ASSERT_EQ(children.size(), 4u);
    const int title = display.GetRecordedChildren()[0].child->getHeight();
    EXPECT_GT(title, 20);
    // Default styles: 26 points, white, 8 pixels below a paragraph and
    // none below a picture.
    EXPECT_EQ(children[0], "TutoTextDisplay_title_0 0 0 300 " + std::to_string(title));
    // The picture starts 8 pixels below the title, and the body starts right at the picture's
    // lower edge, at title + 8 + 150.
    EXPECT_EQ(children[1], "TutoTextDisplay_image_1 0 " + std::to_string(title + 8) + " 300 150");
    EXPECT_EQ(children[2].rfind("TutoTextDisplay_body_2 0 " + std::to_string(title + 8 + 150) + " 300 ", 0),
              0u);
    // The refused picture keeps its place in the list but has no height. It starts where the
    // body's paragraph and its spacing end, which is also the height the display has given itself.
    EXPECT_EQ(children[3], "TutoTextDisplay_image_3 0 " + std::to_string(display.getHeight()) + " 300 0");
    EXPECT_EQ(log.Matching("picture path leaves bitmap/tutorials: ../tutorials/pic.png").size(), 1u);
    EXPECT_EQ(display.GetRecordedChildren()[2].child->GetTextColour().getARGB(), 0xFFFFFFFFu);

    // Changing the bounds alone triggers a new layout. At 600 the picture is enlarged beyond its
    // own size: 200 * 600 / 400 = 300.
    display.setBounds(0, 0, 600, display.getHeight());
    EXPECT_EQ(display.GetRecordedChildren()[1].child->getBounds().getHeight(), 300);
    display.texts.clear();
    // With no texts the layout leaves the children of the previous one in place.
    display.UpdateChildrenBounds();
    EXPECT_EQ(display.GetRecordedChildren().size(), 4u);
}

// Moves the display's pointer: a display suite.
class TutorialPointerTest : public TutorialPanel
{
protected:
    // The result is in root coordinates because the tests create their DesktopMouse on root.
    juce::Point<float> CentreOf(juce::Component& component)
    {
        return root.getLocalPoint(&component, component.getLocalBounds().getCentre()).toFloat();
    }
};

class ClickRecorder : public DeclarativeUI::ISmartComponentListener
{
public:
    // JUCE also reports the end of a drag; mouseWasClicked() lets through just those events that
    // count as a click.
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& e) override
    {
        if (e.mouseWasClicked())
            clicked.push_back(component->getName().toStdString());
    }
    std::vector<std::string> clicked;
};

// Sends real pointer events through the window, so the overlay's hitTest, the list and the buttons
// have to work together. The recorder listens on the two controls and shows which clicks get past
// the overlay.
TEST_F(TutorialPointerTest, ClicksStartATutorialStepThroughItAndReachOnlyTheFocusedControl)
{
    Tutorial("1_Intro.xml", kThreeSteps);
    ASSERT_EQ(Build(), "");
    ClickRecorder recorder;
    Find("Osc").AddListener(&recorder);
    Find("Env").AddListener(&recorder);
    testing::DesktopMouse mouse(root);

    ASSERT_EQ(List().categories.size(), 1u);
    // The preset has no unsaved changes, so the click starts the tutorial at once, without the
    // warning.
    mouse.Click(CentreOf(*List().categories[0].items[0]));
    ASSERT_EQ(Action().mCurrentTutoIndex, 0);
    EXPECT_EQ(Steps(), "1/3");

    // The step points at Osc: its click goes through, Env's is swallowed.
    mouse.Click(CentreOf(Find("Osc")));
    mouse.Click(CentreOf(Find("Env")));
    EXPECT_EQ(recorder.clicked, (std::vector<std::string>{"Osc"}));

    mouse.Click(CentreOf(*List().nextButton));
    EXPECT_EQ(Steps(), "2/3");
    // Step two points at Env, so the control whose click was swallowed a moment ago now receives
    // it.
    mouse.Click(CentreOf(Find("Env")));
    EXPECT_EQ(recorder.clicked, (std::vector<std::string>{"Osc", "Env"}));
    mouse.Click(CentreOf(*List().prevButton));
    EXPECT_EQ(Steps(), "1/3");
    mouse.Click(CentreOf(*List().closeButton));
    EXPECT_EQ(Action().mCurrentTutoIndex, -1);
    EXPECT_FALSE(Focus().isVisible());
}

TEST_F(TutorialPointerTest, AWriterDrawsMovesAndResizesZonesWithThePointer)
{
    TutoZoneSelection selection("Zones");
    selection.setBounds(0, 0, 400, 300);
    testing::DesktopMouse mouse(selection);
    const auto rect = [&selection](size_t index) { return selection.zones.at(index).displayRect; };

    // A press and release at one spot spans no area and adds no zone.
    mouse.Click({50.0f, 50.0f});
    EXPECT_TRUE(selection.zones.empty());
    // Only the left button draws a zone.
    for (const juce::ModifierKeys button :
         {juce::ModifierKeys(juce::ModifierKeys::middleButtonModifier), testing::DesktopMouse::kRight})
    {
        mouse.Send({200.0f, 100.0f}, button);
        mouse.Send({150.0f, 160.0f}, button);
        mouse.Send({150.0f, 160.0f}, {});
    }
    EXPECT_TRUE(selection.zones.empty());
    mouse.Drag({200.0f, 100.0f}, {150.0f, 160.0f});
    ASSERT_EQ(selection.zones.size(), 1u);
    // The drag ran leftwards and down; the rectangle is put in order, with x from the smaller end,
    // 150, and a width of 200 - 150 = 50.
    EXPECT_EQ(rect(0), juce::Rectangle<int>(150, 100, 50, 60));
    const TutorialModel::Zone& drawn = selection.zones[0];
    EXPECT_EQ(juce::Rectangle<int>(drawn.x, drawn.y, drawn.w, drawn.h),
              juce::Rectangle<int>(150, 100, 50, 60));
    EXPECT_TRUE(drawn.id.empty());

    selection.zones[0].displayRect = {10, 20, 100, 50};
    // Two pixels inside the left edge already moves the zone. At the corner 10,20 both edges
    // match, and the last argument decides which one wins: the left edge with true, the top edge
    // with false.
    EXPECT_EQ(selection.RegionAt(0, {12, 45}, true), TutoZoneSelection::Move);
    EXPECT_EQ(selection.RegionAt(0, {10, 20}, true), TutoZoneSelection::ResizeLeft);
    EXPECT_EQ(selection.RegionAt(0, {10, 20}, false), TutoZoneSelection::ResizeTop);
    mouse.Drag({12.0f, 45.0f}, {19.0f, 42.0f});
    // The pointer went 7 right and 3 up, so the origin goes from 10,20 to 17,17 and the size
    // stays.
    EXPECT_EQ(rect(0), juce::Rectangle<int>(17, 17, 100, 50));
    // The right edge now lies at 17 + 100 = 117. Grabbing it there and dragging by 20 widens the
    // zone to 120 and leaves its origin alone.
    mouse.Drag({117.0f, 40.0f}, {137.0f, 40.0f});
    EXPECT_EQ(rect(0), juce::Rectangle<int>(17, 17, 120, 50));
    // The top edge dragged down past the bottom leaves no height.
    mouse.Drag({60.0f, 17.0f}, {60.0f, 77.0f});
    // The bottom was at 17 + 50 = 67. The top edge follows the pointer to 77, and the height stops
    // at 0 instead of turning negative.
    EXPECT_EQ(rect(0), juce::Rectangle<int>(17, 77, 120, 0));
    EXPECT_EQ(selection.dragMode, TutoZoneSelection::None);
}

// Runs the editor's list with the pointer. The list reacts partly after the click has been
// handled, which is why the test pumps messages until the expected state is reached; should it not
// come, the assertion stops the test.
TEST_F(TutorialPointerTest, AWriterAddsSelectsAndRemovesStepsWithThePointer)
{
    Tutorial("1_Intro.xml", R"(<screen cond="next" title="A"/><screen cond="next" title="B"/>)");
    ASSERT_EQ(Build(), "");
    RoziDevivi::RoziDeviviWindow window(rig.manager, &Action(), nullptr, Shared(), true, false);
    EXPECT_EQ(window.getName(), "Tutorial Editor");
    EXPECT_EQ(window.getContentComponent(), &window.mContentWindow);
    // Three quarters of the width and four fifths of the height: 1920 gives 1440 and 1080 gives
    // 864. It is centred across, (1920 - 1440) / 2 = 240, and lies 40 pixels above the vertical
    // centre of 108.
    EXPECT_EQ(RoziDevivi::RoziDeviviWindow::BoundsOn({0, 0, 1920, 1080}),
              juce::Rectangle<int>(240, 68, 1440, 864));
    bool closed = false;
    // The window does not close itself; it calls back and leaves closing to its owner.
    window.mCloseCallback = [&closed] { closed = true; };
    window.closeButtonPressed();
    EXPECT_TRUE(closed);

    RoziDevivi::RoziDeviviController& editor = window.mController;
    RoziDevivi::ContentWindow content(editor);
    content.setBounds(0, 0, 900, 500);
    editor.LoadTutoFromName("1_Intro");
    testing::DesktopMouse mouse(content);
    const auto centre = [&content](juce::Component& component)
    { return content.getLocalPoint(&component, component.getLocalBounds().getCentre()).toFloat(); };
    // Looks the row up on each call, since adding, selecting or removing a step may replace the
    // rows.
    const auto row = [&content](int i) { return content.mStepList.getChildComponent(i); };
    mouse.Click(centre(content.mNewStepButton));
    ASSERT_EQ(content.mStepList.getNumChildComponents(), 3);
    EXPECT_EQ(editor.mCurrentStep->mTitle, "No Title");
    mouse.Click(centre(*row(0)));
    ASSERT_TRUE(
        Brenvik::testing::PumpMessagesUntil([&editor] { return editor.mCurrentStep->mTitle == "A"; }));
    // The new step was inserted after the current one, so the rows are A, No Title, B and row 1 is
    // the new step. Removing it leaves A and B.
    auto* second = dynamic_cast<RoziDevivi::TutoStepItem*>(row(1));
    mouse.Click(centre(second->mRemoveButton));
    ASSERT_TRUE(Brenvik::testing::PumpMessagesUntil([&editor] { return editor.mSteps.size() == 2; }));
    EXPECT_EQ(editor.mSteps.back().mTitle, "B");
    EXPECT_EQ(content.mStepList.getNumChildComponents(), 2);
}

TEST_F(TutorialPanel, TheZoneOverlayDarkensAroundRedOutlinedZonesWithTheirBadges)
{
    TutoZoneSelection selection("Zones");
    selection.setBounds(0, 0, 300, 200);
    TutorialModel::Zone zone;
    zone.id = "3";
    // Painting and hit testing go by displayRect; x, y, w and h are left unset here.
    zone.displayRect = {10, 20, 100, 50};
    selection.zones = {zone};
    const juce::Image picture = selection.createComponentSnapshot(selection.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(picture.getPixelAt(200, 150).getARGB(), TutoZoneSelection::kDimColour);
    // Inside the zone nothing is painted at all, so the live editor shows through. The outline
    // lies on the rectangle's edge, and the badge covers the corner.
    EXPECT_EQ(picture.getPixelAt(80, 45).getAlpha(), 0);
    EXPECT_EQ(picture.getPixelAt(80, 20).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(picture.getPixelAt(12, 22).getARGB(), 0xFFFF0000u);
    EXPECT_TRUE(testing::MatchesApprovedPicture(testing::OnBlack(picture), "zones"));
}

// ---- The tutorial editor's controller over the built panel ----

// Delivers the posted messages: clicks triggered in code, deferred calls.
void DrainMessages()
{
    // true makes JUCE return false once the queue is empty, which ends the loop. The bound of 1000
    // keeps a message that posts itself again from hanging the test.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

class CountingObserver : public RoziDevivi::TutoCompObserver
{
public:
    void Update() override { ++updates; }
    // Counts notifications, so a test can also tell that an action without effect notified nobody.
    int updates = 0;
};

// What the first signal slot names each time the observers are told.
class SlotRecorder : public RoziDevivi::TutoCompObserver
{
public:
    explicit SlotRecorder(RoziDevivi::RoziDeviviController& controller) : mController(controller) {}
    // Reads the slot during the notification itself. If the controller told its observers before
    // refreshing the slots, the old name would end up in seen; a check made after the call could
    // not show this.
    void Update() override
    {
        const SmartComponent* component = mController.GetSignalSlotComponent(0);
        seen.push_back(component != nullptr ? component->getName().toStdString() : "-");
    }
    std::vector<std::string> seen;

private:
    RoziDevivi::RoziDeviviController& mController;
};

// Drives the controller directly, without the editor's window, so these tests need neither a
// pointer nor a desktop.
class TutorialEditorTest : public TutorialPanel
{
protected:
    using Controller = RoziDevivi::RoziDeviviController;

    // The tutorials have to be written before this call. The observer is added last, so its count
    // starts at zero with the first load. A failed assertion in here leaves this helper but not
    // the test that called it.
    void Open()
    {
        ASSERT_EQ(Build(), "");
        editor = std::make_unique<Controller>(rig.manager, &Action(), &zones, Shared(), false);
        editor->AttachToView(Shared());
        editor->AddObserver(&observer);
    }
    std::string PathOf(const std::string& relative) const
    {
        return folder / ("gui_xml/tutorials/" + relative);
    }
    // mIndex is the number a step got from its place in the document or on creation. It is not
    // renumbered when steps are deleted or moved, and SelectStep and DeleteStep take it and not
    // the position in the list.
    std::vector<int> StepIndexes() const
    {
        std::vector<int> indexes;
        for (const auto& step : editor->mSteps)
            indexes.push_back(step.mIndex);
        return indexes;
    }
    // -1 means that there is no current step, the end position of the list.
    int Current() const
    {
        return editor->mCurrentStep != editor->mSteps.end() ? editor->mCurrentStep->mIndex : -1;
    }
    // Hands the controller a click as if the live component had reported it.
    void Click(SmartComponent& component)
    {
        editor->onSmartComponentClicked(
            &component,
            juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &component, &component, juce::Time(), {}, juce::Time(), 1, false));
    }
    // The highlight paints a red border over the component's own colour.
    static bool Highlighted(SmartComponent& component)
    {
        const juce::Image picture =
            component.createComponentSnapshot(component.getLocalBounds(), false, 1.0f);
        // Samples one pixel in from the left edge at half height, where the border is. The
        // components' own backgrounds have a red of at most 0x30, well under the limit of 0x80.
        const juce::Colour edge = picture.getPixelAt(1, component.getHeight() / 2);
        return edge.getRed() > 0x80 && edge.getGreen() < 0x60;
    }
    // Gives "index:name" per slot in the order of the indexes, with "-" for an empty slot.
    std::vector<std::string> Slots() const
    {
        std::vector<std::string> slots;
        for (const auto& [index, entry] : editor->mSignalSlots)
            slots.push_back(std::to_string(index) + ":" + (entry != nullptr ? entry->componentName : "-"));
        return slots;
    }

    // The editor is declared last and so goes first, while the overlay and the observer it points
    // to still exist.
    TutoZoneSelection zones{"Zones"};
    CountingObserver observer;
    std::unique_ptr<Controller> editor;
};

TEST_F(TutorialEditorTest, TutorialsLoadByNameOrPathAndStepsAreSelectedAndDeleted)
{
    // The second screen has a zone whose x is no number. It has index 1, so the steps that load
    // are 0, 2 and 3.
    Tutorial("1_Intro.xml", R"(<screen cond="next" title="A"><zone x="1" y="1" w="5" h="5"/></screen>
        <screen cond="next" title="B"><zone x="abc" y="1" w="5" h="5"/></screen>
        <screen cond="next" title="C"/><screen cond="next" title="D"><zone x="2" y="2" w="6" h="6"/></screen>)");
    folder.Write("outside.xml", R"(<rootnode><screen cond="next" title="X"/></rootnode>)");
    folder.Write("broken.xml", R"(<rootnode><screen cond="next" title="X"></rootnode>)");
    Open();

    // An unknown name loads nothing and leaves the editor unloaded.
    editor->LoadTutoFromName("Nothing");
    EXPECT_FALSE(editor->mIsLoaded);
    editor->LoadTutoFromName("1_Intro");
    ASSERT_TRUE(editor->mIsLoaded);
    EXPECT_EQ(editor->mTutoIndex, 0);
    // The unreadable screen is left out; the others keep their places.
    EXPECT_EQ(StepIndexes(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(
        log.Matching("[LoadTutoFromPath] Failed to load tutorial" + PathOf("1_Intro.xml") + " : ").size(),
        1u);
    EXPECT_EQ(Current(), 0);
    ASSERT_EQ(zones.zones.size(), 1u);
    // One load notifies once, however many steps it reads.
    EXPECT_EQ(observer.updates, 1);

    // The zones edited on screen go back into their step.
    zones.zones[0].displayRect = {7, 7, 5, 5};
    editor->SelectStep(3);
    EXPECT_EQ(Current(), 3);
    EXPECT_EQ(zones.zones.at(0).x, 2);
    // There is no step with index 1, so the selection stays where it is.
    editor->SelectStep(1);
    EXPECT_EQ(Current(), 3);
    EXPECT_EQ(editor->mSteps.front().mZones.at(0).displayRect, juce::Rectangle<int>(7, 7, 5, 5));

    // Deleting: a later current step hands over to the previous one, the
    // first to the next one, the only one to none.
    editor->DeleteStep(3);
    EXPECT_EQ(Current(), 2);
    editor->SelectStep(0);
    editor->DeleteStep(0);
    EXPECT_EQ(Current(), 2);
    editor->DeleteStep(2);
    EXPECT_EQ(Current(), -1);
    EXPECT_TRUE(editor->mSteps.empty());

    // A malformed file throws and keeps what was loaded; a missing one
    // only moves the path.
    editor->LoadTutoFromName("1_Intro");
    EXPECT_ANY_THROW(editor->LoadTutoFromPath((folder / "broken.xml")));
    EXPECT_EQ(StepIndexes(), (std::vector<int>{0, 2, 3}));
    // ... and its path: saving what is shown leaves the broken file as it is.
    EXPECT_EQ(editor->mTutoPath, PathOf("1_Intro.xml"));
    EXPECT_TRUE(editor->SaveTuto());
    EXPECT_EQ(Brenvik::testing::ReadWhole(folder / "broken.xml"),
              R"(<rootnode><screen cond="next" title="X"></rootnode>)");
    // So does a file that cannot be read (here one too large to be read).
    const std::string huge = folder / "huge.xml";
    // One byte over the limit, so the size check refuses the file. The size is compared again
    // after the save to show that the save went to the kept path.
    std::filesystem::resize_file(folder.Write("huge.xml", "<rootnode/>"), kMaxXmlFileBytes + 1);
    EXPECT_ANY_THROW(editor->LoadTutoFromPath(huge));
    EXPECT_EQ(StepIndexes(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(editor->mTutoPath, PathOf("1_Intro.xml"));
    EXPECT_TRUE(editor->SaveTuto());
    EXPECT_EQ(std::filesystem::file_size(huge), kMaxXmlFileBytes + 1);
    editor->LoadTutoFromPath((folder / "missing.xml"));
    EXPECT_EQ(StepIndexes(), (std::vector<int>{0, 2, 3}));
    // The path now points at a file that does not exist, so the save is refused although steps are
    // still loaded.
    EXPECT_FALSE(editor->SaveTuto());
    editor->LoadTutoFromPath((folder / "outside.xml"));
    // The file lies outside the tutorials folder. It can be edited, but it has no index among the
    // action's tutorials.
    EXPECT_EQ(editor->mTutoIndex, Controller::kNotInList);

    // Deleting another step keeps the zones being edited on screen.
    editor->LoadTutoFromName("1_Intro");
    ASSERT_EQ(Current(), 0);
    ASSERT_EQ(zones.zones.size(), 1u);
    zones.zones[0].displayRect = {9, 9, 4, 4};
    editor->DeleteStep(2);
    EXPECT_EQ(StepIndexes(), (std::vector<int>{0, 3}));
    ASSERT_EQ(zones.zones.size(), 1u);
    EXPECT_EQ(zones.zones[0].displayRect, juce::Rectangle<int>(9, 9, 4, 4));
    EXPECT_EQ(editor->mSteps.front().mZones.at(0).displayRect, juce::Rectangle<int>(9, 9, 4, 4));
    // ... and so does adding a new step after it.
    zones.zones[0].displayRect = {3, 3, 2, 2};
    editor->NewStep();
    EXPECT_TRUE(zones.zones.empty());
    EXPECT_EQ(editor->mSteps.front().mZones.at(0).displayRect, juce::Rectangle<int>(3, 3, 2, 2));
}

TEST_F(TutorialEditorTest, ClicksInTheLiveEditorPickComponentsAndSignalButtons)
{
    Tutorial(
        "1_Intro.xml",
        R"(<screen cond="next" title="A" listeners="Env"/><screen cond="next" title="B" components="Osc"/>)");
    Open();
    editor->LoadTutoFromName("1_Intro");
    ASSERT_TRUE(editor->CurrentStep() != nullptr);
    // This reference follows step A, also while another step is selected, and holds as long as the
    // tutorial stays loaded. After the second tutorial is loaded further down,
    // editor->mCurrentStep is used instead.
    RoziDevivi::StepController& step = *editor->mCurrentStep;
    SmartComponent& osc = Find("Osc");
    SmartComponent& env = Find("Env");

    editor->mEditMode = Controller::ComponentSelection;
    // Changing the mode or the lists directly draws nothing; this call brings the borders in line
    // with them.
    editor->UpdateHighlights();
    EXPECT_TRUE(Highlighted(env));
    // Another step lights its own picks and no longer those of the step
    // left, which would stay lit even once the editor is closed.
    editor->SelectStep(1);
    EXPECT_FALSE(Highlighted(env));
    EXPECT_TRUE(Highlighted(osc));
    editor->SelectStep(0);
    EXPECT_TRUE(Highlighted(env));
    EXPECT_FALSE(Highlighted(osc));
    Click(osc);
    EXPECT_EQ(step.mComponents, (std::vector<std::string>{"Osc"}));
    EXPECT_TRUE(Highlighted(osc));
    // The listener shown picked is dropped by a click.
    Click(env);
    EXPECT_TRUE(step.mListeners.empty());
    EXPECT_FALSE(Highlighted(env));
    // A listener not yet picked is picked without a second entry, then
    // dropped from both lists.
    step.mListeners = {"Env"};
    // Set without a refresh, so the controller does not yet show Env as picked although the step
    // lists it.
    Click(env);
    EXPECT_EQ(step.mComponents, (std::vector<std::string>{"Osc"}));
    EXPECT_TRUE(Highlighted(env));
    step.mComponents.push_back("Env");
    Click(env);
    EXPECT_EQ(step.mComponents, (std::vector<std::string>{"Osc"}));
    EXPECT_TRUE(step.mListeners.empty());
    Click(osc);
    EXPECT_TRUE(step.mComponents.empty());

    SmartComponent& prev = Find("tuto_TextBox_Prev");
    SmartComponent& next = Find("tuto_TextBox_Next");
    editor->mEditMode = Controller::SignalSelection;
    // The slot that the next click fills. Osc is not accepted there: in this mode the click on it
    // leaves the slot empty.
    editor->mEditedSignalSlot = 0;
    Click(osc);
    EXPECT_TRUE(editor->mSignalSlots.empty() || editor->GetSignalSlotComponent(0) == nullptr);
    Click(prev);
    EXPECT_EQ(editor->GetSignalSlotComponent(0), &prev);
    EXPECT_TRUE(Highlighted(prev));
    editor->mEditedSignalSlot = 1;
    // The button already sits in slot 0 and cannot take a second slot.
    Click(prev);
    EXPECT_EQ(editor->GetSignalSlotComponent(1), nullptr);
    Click(next);
    EXPECT_EQ(editor->GetSignalSlotComponent(1), &next);
    // The number is the switch state, with 1 as the state of a newly picked button; the step
    // editor sets 2 for off. The map is ordered by name, and the slot numbers come from this order
    // on each refresh.
    EXPECT_EQ(step.mSignals,
              (std::map<std::string, int32_t>{{"tuto_TextBox_Prev", 1}, {"tuto_TextBox_Next", 1}}));
    // A second click unpicks.
    Click(next);
    EXPECT_EQ(editor->GetSignalSlotComponent(1), nullptr);
    EXPECT_EQ(step.mSignals, (std::map<std::string, int32_t>{{"tuto_TextBox_Prev", 1}}));
    EXPECT_FALSE(Highlighted(next));
    // A button that is both a picked component and the edited slot's signal
    // shows the pick of the mode being edited, in either mode.
    step.mComponents = {"tuto_TextBox_Prev"};
    editor->RefreshSelection();
    editor->mEditedSignalSlot = 0;
    editor->UpdateHighlights();
    EXPECT_TRUE(Highlighted(prev));
    editor->mEditMode = Controller::ComponentSelection;
    editor->UpdateHighlights();
    EXPECT_TRUE(Highlighted(prev));
    step.mComponents.clear();
    editor->mEditMode = Controller::SignalSelection;
    editor->mEditedSignalSlot = 1;

    // At most six slots, without gaps for names the view lacks.
    for (const char* name : {"Osc", "Env", "Missing", "Tutorial_Main", "Tutorial_Title", "tuto_TextBox",
                             "tuto_TextBox_Steps", "tuto_TextBox_Next"})
        step.mSignals[name] = 2;
    editor->RefreshSelection();
    // The names come in byte order, capitals first. "Missing" is in no view and is skipped without
    // using up a number, and the six slots are full before tuto_TextBox_Prev and
    // tuto_TextBox_Steps get their turn.
    EXPECT_EQ(Slots(), (std::vector<std::string>{"0:Env", "1:Osc", "2:Tutorial_Main", "3:Tutorial_Title",
                                                 "4:tuto_TextBox", "5:tuto_TextBox_Next"}));

    // Deleting the current step tells the observers with the signal slots
    // of the step that takes its place, not those of the deleted one.
    Tutorial("2_Signals.xml",
             R"(<screen cond="next" title="P"><signal dest="tuto_TextBox_Prev" slot="SwitchOn"/>
        </screen><screen cond="next" title="N"><signal dest="tuto_TextBox_Next" slot="SwitchOn"/></screen>)");
    // Loaded by path because the file was written after the build and the action's list does not
    // have it.
    editor->LoadTutoFromPath(PathOf("2_Signals.xml"));
    ASSERT_EQ(editor->GetSignalSlotComponent(0), &prev);
    SlotRecorder recorder(*editor);
    editor->AddObserver(&recorder);
    editor->DeleteStep(0);
    // Exactly one notification, which already carries the slots of the step that has become
    // current.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"tuto_TextBox_Next"}));
    // So does a new step, which has no signal yet.
    editor->NewStep();
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"tuto_TextBox_Next", "-"}));
    // A picked button can stand in a slot that the refresh after a move or
    // a removed text renumbers: the observers see the slots as refreshed,
    // so a signal row's switch edits the button that row names.
    editor->mCurrentStep->mSignals = {{"tuto_TextBox_Next", 1}};
    editor->RefreshSelection();
    editor->mEditedSignalSlot = 0;
    // Puts the Prev button into slot 0 while the entry of Next stays among the step's signals. The
    // refresh numbers by name, so after the move Next has slot 0 again and Prev has slot 1.
    Click(prev);
    ASSERT_EQ(recorder.seen.back(), "tuto_TextBox_Prev");
    editor->MoveStepUp();
    EXPECT_EQ(recorder.seen.back(), "tuto_TextBox_Next");
    // ... and the live editor lights the button at the edited slot.
    EXPECT_TRUE(Highlighted(next));
    EXPECT_FALSE(Highlighted(prev));
    // Unpicks Next, which leaves slot 0 empty until the move refreshes the slots and Prev moves up
    // into it.
    Click(next);
    ASSERT_EQ(recorder.seen.back(), "-");
    editor->MoveStepDown();
    EXPECT_EQ(recorder.seen.back(), "tuto_TextBox_Prev");
    editor->mEditedSignalSlot = 1;
    Click(next);
    ASSERT_EQ(recorder.seen.back(), "tuto_TextBox_Prev");
    // The refresh puts Next into slot 0 and Prev into slot 1. The edited slot is 1, so it is Prev
    // that lights up now.
    editor->RemoveBodyItem(0);
    EXPECT_EQ(recorder.seen.back(), "tuto_TextBox_Next");
    EXPECT_TRUE(Highlighted(prev));
    EXPECT_FALSE(Highlighted(next));
    // The recorder is a local object and the controller keeps a pointer to it, so it is removed
    // before both go. Destroying the controller then has to darken the live button and hide the
    // zone overlay.
    editor->RemoveObserver(&recorder);
    editor.reset();
    EXPECT_FALSE(Highlighted(prev));
    EXPECT_FALSE(zones.isVisible());
}

TEST_F(TutorialEditorTest, SavingWritesTheEditsAndReplaysTheTutorialFromItsStart)
{
    Tutorial("1_Intro.xml", R"(<screen cond="next" title="A" text="Hi"/><screen cond="next" title="B"/>)");
    Open();
    editor->LoadTutoFromName("1_Intro");
    editor->mCurrentStep->mComponents = {"Osc"};
    // An index past the end is ignored; the one text block stays.
    editor->RemoveBodyItem(5);
    ASSERT_EQ(editor->mCurrentStep->mBodyItems.size(), 1u);
    signals.clear();
    editor->SaveAndRestartTuto();
    // The save normalizes the file: the text attribute of the screen has become a body element
    // with a style, and the components set on the step are written out as an attribute.
    EXPECT_EQ(ReadFileContent(PathOf("1_Intro.xml")),
              "<rootnode>\n\t<screen cond=\"next\" title=\"A\" components=\"Osc\">\n\t\t<body text=\"Hi\" "
              "style=\"body\"/>\n\t</screen>\n\t<screen cond=\"next\" title=\"B\"/>\n</rootnode>\n");
    // The running tutorial is closed and the saved one started from its first step. The last check
    // shows that the action has read the file again, since its step knows the new component.
    EXPECT_EQ(signals, (std::vector<std::string>{"L0", "C", "L1"}));
    EXPECT_EQ(Action().mCurrentTutoIndex, 0);
    EXPECT_EQ(Action().mSteps.at(0).action.components, "Osc");
}

// ---- The tutorial editor's window, step editor and toolbar ----

class TutorialEditorViewTest : public TutorialEditorTest
{
protected:
    // The dictionary files must exist before Open() makes the controller, and the content window
    // must exist before the tutorial is loaded so that it shows the load.
    void OpenContent(const std::string& tutorial)
    {
        Tutorial("MyTuto.xml", tutorial);
        folder.Write("dictionary/en_US.aff",
                     "SET UTF-8\nTRY esianrtolcdugmphbyfvkwzxjqESIANRTOLCDUGMPHBYFVKWZXJQ\n");
        // The first line of a .dic file states how many words follow, here four. Words outside
        // this list count as misspelled.
        folder.Write("dictionary/en_US.dic", "4\nhello\nhelp\nwait\nIntro\n");
        Open();
        content = std::make_unique<RoziDevivi::ContentWindow>(*editor);
        content->setBounds(0, 0, 1800, 900);
        editor->LoadTutoFromName("MyTuto");
        ASSERT_TRUE(editor->CurrentStep() != nullptr);
    }
    // Gives the rows as shown, number and title, with "*" after the selected one.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (juce::Component* child : content->mStepList.getChildren())
        {
            auto* row = dynamic_cast<RoziDevivi::TutoStepItem*>(child);
            rows.push_back(row->mNumberLabel.getText().toStdString() +
                           row->mTitleLabel.getText().toStdString() + (row->mSelected ? "*" : ""));
        }
        return rows;
    }
    // Saves and then parses the file again, so it checks the document on disk and not the
    // controller's list. Elements that are no screen appear too: a set has no title and reads
    // "set:".
    std::vector<std::string> SavedTitles()
    {
        editor->SaveTuto();
        std::vector<std::string> titles;
        XmlDocumentHolder saved;
        std::unique_ptr<XmlDocumentHolder> holder;
        EXPECT_TRUE(LoadXmlDocument(PathOf("MyTuto.xml"), holder));
        for (const XmlNode* node = holder->document.first_node("rootnode")->first_node(); node != nullptr;
             node = node->next_sibling())
            titles.push_back(std::string(NameOf(node)) + ":" +
                             std::string(ValueOf(node->first_attribute("title"))));
        return titles;
    }
    RoziDevivi::TutoStepEditor& StepEditor() { return content->mStepEditor; }
    RoziDevivi::RoziDeviviToolbar& Toolbar() { return content->mToolbar; }

    std::unique_ptr<RoziDevivi::ContentWindow> content;
};

TEST_F(TutorialEditorViewTest, TheStepListAddsAndMovesStepsInTheListAndTheDocument)
{
    OpenContent(
        R"(<screen cond="next" title="A"/><set/><screen cond="next" title="B"/><screen cond="next" title="C"/>)");
    EXPECT_TRUE(content->mStepEditor.isVisible());
    EXPECT_TRUE(content->mNewStepButton.isVisible());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Step 1: A*", "Step 2: B", "Step 3: C"}));
    // 1800 x 900: the toolbar, the list and its buttons share the left third.
    EXPECT_EQ(Toolbar().getBounds(), juce::Rectangle<int>(0, 0, 600, 30));
    // The height is 900 less 30 for the toolbar and 30 for the row of buttons, which gives 840.
    EXPECT_EQ(content->mStepViewport.getBounds(), juce::Rectangle<int>(0, 30, 580, 840));
    EXPECT_EQ(content->mStepList.getChildComponent(0)->getBounds(), juce::Rectangle<int>(20, 0, 540, 35));
    EXPECT_EQ(content->mMoveDownButton.getBounds(), juce::Rectangle<int>(380, 870, 180, 30));
    EXPECT_EQ(StepEditor().getBounds(), juce::Rectangle<int>(600, 0, 1200, 900));

    editor->SelectStep(1);
    content->mNewStepButton.triggerClick();
    DrainMessages();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Step 1: A", "Step 2: B", "Step 3: No Title*", "Step 4: C"}));
    // The new step goes in after the current one, but its index is the next free number, 3, as 0
    // to 2 are taken.
    EXPECT_EQ(editor->mCurrentStep->mIndex, 3);
    EXPECT_EQ(SavedTitles(),
              (std::vector<std::string>{"screen:A", "set:", "screen:B", "screen:No Title", "screen:C"}));

    // Moving up twice: the "set" before B stays with B.
    editor->SelectStep(1);
    editor->MoveStepUp();
    EXPECT_EQ(SavedTitles(),
              (std::vector<std::string>{"set:", "screen:B", "screen:A", "screen:No Title", "screen:C"}));
    const int updates = observer.updates;
    // The step is first already. Moving it further changes nothing, and the observers are not
    // told.
    editor->MoveStepUp();
    EXPECT_EQ(observer.updates, updates);
    editor->SelectStep(3);
    editor->MoveStepDown();
    // The second move finds the step at the end and has no effect.
    editor->MoveStepDown();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Step 1: B", "Step 2: A", "Step 3: C", "Step 4: No Title*"}));
    EXPECT_EQ(SavedTitles(),
              (std::vector<std::string>{"set:", "screen:B", "screen:A", "screen:C", "screen:No Title"}));
    // The label counts positions in the list: the step with index 3 is the fourth row.
    EXPECT_EQ(StepEditor().mTitleLabel.getText(), "Step 4 title ");
    EXPECT_TRUE(testing::MatchesApprovedPicture(content->createComponentSnapshot(content->getLocalBounds()),
                                                "tutorial-editor"));
    // A deleted step takes the "set" before its screen with it, so that the
    // set's values do not go to the screen that follows.
    editor->DeleteStep(1);
    EXPECT_EQ(SavedTitles(), (std::vector<std::string>{"screen:A", "screen:C", "screen:No Title"}));
}

TEST_F(TutorialEditorViewTest, TheStepEditorChecksTitlesSpellingAndEditsTextBlocks)
{
    OpenContent(R"(<screen cond="next" title="Intro"><body style="body" text="helo wait!! hello,"/>
        <body style="tips" text="two"/><body style="header" text="three"/></screen>)");
    RoziDevivi::StepController& step = *editor->mCurrentStep;
    ASSERT_NE(editor->mSpellChecker, nullptr);
    // One punctuation mark at the end of a word is dropped before the lookup: "hello," passes as
    // hello, while "wait!!" is left as "wait!" and gets the suggestion wait. Words without a
    // suggestion, like two, are listed with nothing after the arrow.
    StepEditor().CheckSpell();
    EXPECT_EQ(editor->mEditorTexts,
              (std::vector<std::string>{"helo -> help hello ", "wait! -> wait ", "two -> ", "three -> "}));
    EXPECT_EQ(StepEditor().mWarningList.getNumChildComponents(), 4);

    // A colon does not get into a title: the step ends up with "Intro". Hyphens, digits and
    // parentheses are kept.
    const std::vector<std::pair<std::string, std::string>> titles{
        {"Intro: part 1", "Intro"}, {"Intro - part 1 (a)", "Intro - part 1 (a)"}};
    for (const auto& [typed, kept] : titles)
    {
        // true makes the editor report the change, and the report comes through the message queue.
        // The queue is therefore drained before the step is looked at.
        StepEditor().mTitleEditor.setText(typed, true);
        DrainMessages();
        EXPECT_EQ(step.mTitle, kept) << typed;
    }
    EXPECT_EQ(StepEditor().mTitleEditor.getText(), "Intro - part 1 (a)");
    // An accepted title goes into the XML node at once, so a save needs no further transfer.
    EXPECT_EQ(ValueOf(step.mScreenNode->first_attribute("title")), "Intro - part 1 (a)");

    // Removing the first row: the others move up once the click is over.
    ASSERT_EQ(StepEditor().mSubstepList.getNumChildComponents(), 3);
    auto* first = dynamic_cast<RoziDevivi::SubstepComponent*>(StepEditor().mSubstepList.getChildComponent(0));
    first->mRemoveButton.triggerClick();
    ASSERT_TRUE(Brenvik::testing::PumpMessagesUntil([&] { return step.mBodyItems.size() == 2; }));
    ASSERT_EQ(StepEditor().mSubstepList.getNumChildComponents(), 2);
    auto* second =
        dynamic_cast<RoziDevivi::SubstepComponent*>(StepEditor().mSubstepList.getChildComponent(1));
    // The rows are numbered anew after the removal: the former third row is now Substep 1 and must
    // write to item 1.
    EXPECT_EQ(second->getName(), "Substep 1");
    EXPECT_EQ(second->mTextEditor.getText(), "three");
    second->mTextEditor.setText("line\nbreak", true);
    DrainMessages();
    // Notified synchronously, so the item has its new style without draining the queue.
    second->mStyleBox.setSelectedId(TutorialModel::Image, juce::sendNotificationSync);
    EXPECT_EQ(step.mBodyItems, (std::vector<RoziDevivi::BodyItem>{{"two", TutorialModel::Tips},
                                                                  {"line\nbreak", TutorialModel::Image}}));
    StepEditor().mAddTextButton.triggerClick();
    DrainMessages();
    EXPECT_EQ(step.mBodyItems.size(), 3u);
    // A new block starts empty and with the header style, whatever the style of the block before
    // it.
    EXPECT_EQ(step.mBodyItems.back(), (RoziDevivi::BodyItem{"", TutorialModel::Header}));
}

TEST_F(TutorialEditorViewTest, TheStepEditorSavesThePreloadPresetAndDrivesTheSelectionModes)
{
    OpenContent(
        R"(<screen cond="next" title="A"/><screen cond="next" title="B"/><screen cond="next" title="C"/>)");
    editor->mTutoPresetsFolder = folder / "presets/Tutorials";
    editor->SelectStep(2);
    // Saves twice, to show that the second save replaces the file of the first: the folder ends up
    // with "state 1". The temporary file is gone afterwards, so it is moved and not copied.
    for (int round = 0; round < 2; ++round)
    {
        folder.Write("work.mrvp", "state " + std::to_string(round));
        rig.manager.temporaryFile = folder / "work.mrvp";
        ASSERT_TRUE(StepEditor().SavePreloadPreset());
    }
    EXPECT_EQ(Brenvik::testing::ReadWhole(folder / "presets/Tutorials/MyTuto_Step3"), "state 1");
    EXPECT_FALSE(std::filesystem::exists(folder / "work.mrvp"));
    // The name is made of the tutorial's name and the step's position counted from 1, so index 2
    // gives Step3. The step keeps it with the subfolder in front, in the field and in the XML node
    // alike.
    EXPECT_EQ(editor->mCurrentStep->mPreset, editor->mTutoPresetsSubfolder + "/MyTuto_Step3");
    EXPECT_EQ(ValueOf(editor->mCurrentStep->mScreenNode->first_attribute("preset")),
              editor->mTutoPresetsSubfolder + "/MyTuto_Step3");

    using Mode = RoziDevivi::RoziDeviviController::EditMode;
    juce::TextButton& signal0 = *StepEditor().mSignalButtons[0];
    // The same button turns the selection mode on and, when clicked again, off. In between, clicks
    // in the live editor fill its slot, and the button takes the name of the component picked.
    signal0.triggerClick();
    DrainMessages();
    EXPECT_EQ(editor->mEditMode, Mode::SignalSelection);
    Click(Find("tuto_TextBox_Next"));
    EXPECT_EQ(signal0.getButtonText(), "tuto_TextBox_Next");
    EXPECT_TRUE(StepEditor().mSignalSwitches[0]->isVisible());
    StepEditor().mSignalSwitches[0]->setSelectedId(RoziDevivi::SwitchOff, juce::sendNotificationSync);
    EXPECT_EQ(editor->mCurrentStep->mSignals, (std::map<std::string, int32_t>{{"tuto_TextBox_Next", 2}}));
    signal0.triggerClick();
    DrainMessages();
    EXPECT_EQ(editor->mEditMode, Mode::None);

    StepEditor().mZonesButton.triggerClick();
    DrainMessages();
    EXPECT_EQ(editor->mEditMode, Mode::Zones);
    EXPECT_TRUE(zones.isVisible());
    EXPECT_EQ(StepEditor().mZonesButton.getButtonText(), "Save Zones");
    zones.zones.push_back({});
    zones.zones.back().displayRect = {1, 2, 3, 4};
    // Leaving the zones mode copies the overlay's zones into the step and hides the overlay, so a
    // zone added meanwhile becomes part of the step.
    StepEditor().mZonesButton.triggerClick();
    DrainMessages();
    EXPECT_EQ(editor->mEditMode, Mode::None);
    EXPECT_FALSE(zones.isVisible());
    EXPECT_EQ(StepEditor().mZonesButton.getButtonText(), "Zones Selection");
    ASSERT_EQ(editor->mCurrentStep->mZones.size(), 1u);

    // A text block added renumbers the slots: the button picked into the
    // edited slot 1 becomes slot 0 and goes dark, as slot 1 is empty then.
    editor->SelectStep(1);
    StepEditor().mSignalButtons[1]->triggerClick();
    DrainMessages();
    SmartComponent& prev = Find("tuto_TextBox_Prev");
    Click(prev);
    ASSERT_TRUE(Highlighted(prev));
    StepEditor().mAddTextButton.triggerClick();
    DrainMessages();
    EXPECT_EQ(StepEditor().mSignalButtons[0]->getButtonText(), "tuto_TextBox_Prev");
    EXPECT_FALSE(Highlighted(prev));
}

TEST_F(TutorialEditorViewTest, TheToolbarCreatesDuplicatesLoadsAndDeletesTutorials)
{
    OpenContent(R"(<screen cond="next" title="A"/>)");
    RoziDevivi::RoziDeviviToolbar& bar = Toolbar();
    bar.setBounds(0, 0, 600, 30);
    EXPECT_EQ(bar.mSaveButton.getBounds(), juce::Rectangle<int>(480, 0, 120, 30));
    EXPECT_EQ(bar.mNameCancelButton.getBounds(), juce::Rectangle<int>(520, 0, 120, 30));

    // Asks for a name first. While the name field is shown, the step editor is hidden.
    bar.MenuChosen(RoziDevivi::RoziDeviviToolbar::New, Action().GetTutoNames());
    EXPECT_TRUE(bar.mNameEditor.isVisible());
    EXPECT_FALSE(content->mStepEditor.isVisible());
    // A slash or an exclamation mark is refused. The field then holds the complaint in place of
    // the name, and no file is written.
    for (const char* refused : {"a/b", "wow!"})
    {
        bar.mNameEditor.setText(refused);
        bar.mNameSaveButton.triggerClick();
        DrainMessages();
        EXPECT_EQ(bar.mNameEditor.getText(), RoziDevivi::RoziDeviviToolbar::kWrongName) << refused;
    }
    bar.mNameEditor.setText("Intro");
    bar.mNameSaveButton.triggerClick();
    DrainMessages();
    const std::string written = Brenvik::testing::ReadWhole(PathOf("Intro.xml"));
    EXPECT_EQ(written, RoziDevivi::RoziDeviviToolbar::kTemplate);
    EXPECT_EQ(written.size(), 75u);
    // The action has reloaded its tutorials, so the new one is listed at once. It also becomes the
    // tutorial being edited.
    EXPECT_EQ(Action().GetTutoNames(), (std::vector<std::string>{"Intro", "MyTuto"}));
    EXPECT_EQ(editor->mTutoPath, PathOf("Intro.xml"));
    EXPECT_EQ(bar.mTitleLabel.getText(), "Intro");
    EXPECT_TRUE(bar.mMenuButton.isVisible());

    // The same name again is refused; a duplicate holds the latest edits.
    bar.MenuChosen(RoziDevivi::RoziDeviviToolbar::New, Action().GetTutoNames());
    bar.mNameEditor.setText("Intro");
    bar.mNameSaveButton.triggerClick();
    DrainMessages();
    EXPECT_TRUE(bar.mNameExistsLabel.isVisible());
    bar.mNameCancelButton.triggerClick();
    DrainMessages();
    // Field and XML node are both changed without saving, so the copy can contain the edit only if
    // duplicating takes the current state and not the old file.
    editor->mCurrentStep->mTitle = "Edited";
    editor->mCurrentStep->mScreenNode->first_attribute("title")->value("Edited");
    bar.MenuChosen(RoziDevivi::RoziDeviviToolbar::Duplicate, Action().GetTutoNames());
    bar.mNameEditor.setText("Copy");
    bar.mNameSaveButton.triggerClick();
    DrainMessages();
    EXPECT_NE(Brenvik::testing::ReadWhole(PathOf("Copy.xml")).find("title=\"Edited\""), std::string::npos);

    // The menu ids from FirstLoad on count through the names passed along: Copy, Intro, MyTuto, so
    // 2 is MyTuto. An id past the end of the names is logged and leaves the tutorial as it is.
    bar.MenuChosen(RoziDevivi::RoziDeviviToolbar::FirstLoad + 2, Action().GetTutoNames());
    EXPECT_EQ(editor->mTutoPath, PathOf("MyTuto.xml"));
    Brenvik::testing::LogCapture toolbarLog{{"RoziDevivi"}};
    bar.MenuChosen(RoziDevivi::RoziDeviviToolbar::FirstLoad + 9, Action().GetTutoNames());
    EXPECT_EQ(toolbarLog.Matching("[ButtonClicked] id 9 not found").size(), 1u);
    // The deleted tutorial's picks go dark with it.
    SmartComponent& osc = Find("Osc");
    editor->mCurrentStep->mComponents = {"Osc"};
    editor->RefreshSelection();
    editor->mEditMode = Controller::ComponentSelection;
    editor->UpdateHighlights();
    ASSERT_TRUE(Highlighted(osc));
    // Choosing Delete just asks for confirmation. The file goes with the Yes button.
    bar.MenuChosen(RoziDevivi::RoziDeviviToolbar::Delete, Action().GetTutoNames());
    EXPECT_TRUE(bar.mDeleteYesButton.isVisible());
    bar.mDeleteYesButton.triggerClick();
    DrainMessages();
    EXPECT_FALSE(std::filesystem::exists(PathOf("MyTuto.xml")));
    EXPECT_FALSE(editor->mIsLoaded);
    EXPECT_FALSE(Highlighted(osc));
    EXPECT_EQ(Action().GetTutoNames(), (std::vector<std::string>{"Copy", "Intro"}));
    EXPECT_FALSE(content->mStepEditor.isVisible());
    EXPECT_FALSE(editor->SaveTuto());
    // So does the zone overlay drawn for it, which would otherwise cover the
    // live editor with the deleted zones while the zones button is hidden.
    bar.MenuChosen(RoziDevivi::RoziDeviviToolbar::FirstLoad + 1, Action().GetTutoNames());
    ASSERT_TRUE(editor->mIsLoaded);
    StepEditor().mZonesButton.triggerClick();
    DrainMessages();
    ASSERT_TRUE(zones.isVisible());
    zones.zones.push_back({});
    bar.MenuChosen(RoziDevivi::RoziDeviviToolbar::Delete, Action().GetTutoNames());
    bar.mDeleteYesButton.triggerClick();
    DrainMessages();
    EXPECT_EQ(editor->mEditMode, Controller::None);
    EXPECT_FALSE(zones.isVisible());
    EXPECT_TRUE(zones.zones.empty());
    EXPECT_FALSE(StepEditor().mZonesButton.getToggleState());
    EXPECT_EQ(StepEditor().mZonesButton.getButtonText(), "Zones Selection");
}

TEST_F(TutorialEditorViewTest, TheImportDialogTellsWhyItStaysOpenAndClosesOnceTheTutorialsAreReplaced)
{
    if (!testing::DialogDisplayAvailable())
        GTEST_SKIP() << "a desktop window needs an X display";
    OpenContent(R"(<screen cond="next" title="A"/>)");
    RoziDevivi::RoziDeviviToolbar& bar = Toolbar();
    // Opens the dialog as a modal window that the toolbar owns. The test clicks its button by
    // calling buttonClicked.
    bar.MenuChosen(RoziDevivi::RoziDeviviToolbar::ParseGoogleDocs, Action().GetTutoNames());
    ASSERT_NE(bar.mDialog, nullptr);
    BrenvikDialog& dialog = *bar.mDialog;
    ASSERT_NE(dialog.GetWindow(), nullptr);
    EXPECT_TRUE(dialog.GetWindow()->isCurrentlyModal(false));
    EXPECT_EQ(dialog.GetTitle(), "Parse Tutorials from Google Docs");
    EXPECT_EQ(dialog.GetDescriptionLabel().getText().toStdString().rfind("WARNING ! Parsing tutorials", 0),
              0u);
    juce::TextEditor* field = dialog.GetTextField(0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getName(), "tuto_id");
    EXPECT_EQ(field->getText(), "Tuto ID");
    ASSERT_EQ(dialog.GetButtonCount(), 1u);
    EXPECT_EQ(dialog.GetButton(0)->getButtonText(), "Parse");

    // Refusals show in the dialog, which stays open; nothing on disk moves.
    const std::string parserFolder =
        Resources::GetInstance()->GetProgramDataFolder() + "/Brenvik/parse_tuto/";
    // Both refusals come before a parser is started: an empty id, and a parser folder without a
    // parser in it. The message of the second names the folder it looked in.
    for (const auto& [id, message] : std::vector<std::pair<std::string, std::string>>{
             {"", RoziDevivi::kImportEmptyId}, {"ABC-1", RoziDevivi::kImportParserMissing + parserFolder}})
    {
        field->setText(juce::String::fromUTF8(id.c_str()));
        dialog.buttonClicked(dialog.GetButton(0));
        testing::PumpDialogMessages();
        EXPECT_EQ(dialog.GetDescriptionLabel().getText().toStdString(), message) << id;
        ASSERT_NE(dialog.GetWindow(), nullptr) << id;
    }
    EXPECT_TRUE(std::filesystem::exists(PathOf("MyTuto.xml")));

    // What the parser wrote replaces the tutorials; the dialog says so and
    // closes.
    folder.Write("work/tutorials/5_Imported.xml", R"(<rootnode><screen cond="next" title="I"/></rootnode>)");
    // No parser runs here. The result is filled in by hand as a successful run would leave it,
    // which tests the finishing step alone.
    RoziDevivi::ImportRequest request = RoziDevivi::MakeImportRequest("ABC-1", Action().mTutorialsFolder);
    RoziDevivi::ImportResult result;
    result.ok = true;
    result.message = RoziDevivi::kImportSuccess;
    result.outputFolder = folder / "work/tutorials";
    result.files = {"5_Imported.xml"};
    bar.FinishImport(request, result);
    testing::PumpDialogMessages();
    // The message can still be read after the window has closed, because the dialog object
    // outlives its window.
    EXPECT_EQ(dialog.GetDescriptionLabel().getText(), RoziDevivi::kImportSuccess);
    EXPECT_EQ(dialog.GetWindow(), nullptr);
    EXPECT_EQ(Action().GetTutoNames(), (std::vector<std::string>{"5_Imported"}));
}

TEST_F(TutorialEditorTest, ExportsCopyTheTutorialsAndPackThemWithTheirPresets)
{
    Tutorial("1_Intro.xml", R"(<screen cond="next" title="A"/>)");
    Tutorial("sub/2_Filters.xml", R"(<screen cond="next" title="B"/>)");
    Open();
    editor->mTutoPresetsFolder = folder / "presets/Tutorials";
    folder.Write("presets/Tutorials/1_Intro_Step1", "preset bytes");
    const std::string out = folder / "out";
    std::filesystem::create_directories(out);

    // No tutorial is loaded yet, so there is nothing to export and the call reports failure.
    EXPECT_FALSE(RoziDevivi::ExportTutorial(*editor, out));
    editor->LoadTutoFromName("2_Filters");
    ASSERT_TRUE(RoziDevivi::ExportTutorial(*editor, out));
    EXPECT_NE(Brenvik::testing::ReadWhole(out + "/2_Filters.xml").find("title=\"B\""), std::string::npos);

    // Two exports in direct succession must not share a name, so the second cannot overwrite the
    // first.
    const std::string first = RoziDevivi::ExportAllTutorials(*editor, out);
    const std::string second = RoziDevivi::ExportAllTutorials(*editor, out);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(out + "/export_tutorials_", 0), 0u);
    std::ifstream zip(second + ".zip", std::ios::binary);
    ZipFile archive;
    ZipFile::Read(zip, archive);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : archive.GetData())
        names.push_back(name);
    // The tutorial from the subfolder lies at the top level of the archive, and the presets are
    // gathered under presets/.
    EXPECT_EQ(names, (std::vector<std::string>{"1_Intro.xml", "2_Filters.xml", "presets/1_Intro_Step1"}));
    // Every member deflated; what it holds comes out as it went in.
    for (const DirectoryEntry& entry : archive.GetDirectory())
        EXPECT_EQ(entry.method, 8) << entry.name;
    // The archive is unpacked with the system's unzip, so the result does not rest on the code
    // that wrote it.
    const std::string extract =
        "unzip -p '" + second + ".zip' presets/1_Intro_Step1 > '" + (folder / "extracted") + "'";
    EXPECT_EQ(std::system(extract.c_str()), 0);
    EXPECT_EQ(Brenvik::testing::ReadWhole(folder / "extracted"), "preset bytes");
}

TEST_F(TutorialEditorTest, MigrationGivesZonesWithoutAParentTheComponentTheyLieOn)
{
    const std::string body = R"(<screen cond="next" title="A">
      <zone x="10" y="130" w="20" h="10" id="1"/>
      <zone x="1" y="1" w="2" h="2" parent="Osc" offset-y="3"/></screen>
    <!-- kept as written -->
    <screen cond="next" title="B"><zone  x="5" y="125" w="5" h="5"/></screen>)";
    Tutorial("1_Intro.xml", body);
    Open();
    // Makes Env the component that zones without a parent are assigned to.
    editor->mMainViewport = &Find("Env");
    EXPECT_EQ(RoziDevivi::MigrateAllTutorials(*editor), 1);
    // Env's origin, as the focus overlay converts it, lies at y 240.
    std::string expected = "<rootnode>" + body + "</rootnode>";
    // Replaces the first occurrence and insists that there is one, so an expectation that no
    // longer fits the source text fails here by name.
    const auto replace = [&expected](const std::string& from, const std::string& to)
    {
        const size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    // The offset is the zone's y less that of Env's origin: 130 - 240 = -110, and 125 - 240 = -115
    // for the second zone. The other zone attributes keep their values.
    replace(R"(<zone x="10" y="130" w="20" h="10" id="1"/>)",
            R"(<zone x="10" y="130" w="20" h="10" id="1" parent="Env" offset-y="-110" />)");
    // A rewritten zone gets its attributes in a fixed order with single blanks, and an empty id
    // where it had none. The text around it, the XML comment included, is kept byte for byte, as
    // is the zone that has a parent already.
    replace(R"(<zone  x="5" y="125" w="5" h="5"/>)",
            R"(<zone x="5" y="125" w="5" h="5" id="" parent="Env" offset-y="-115" />)");
    EXPECT_EQ(Brenvik::testing::ReadWhole(PathOf("1_Intro.xml")), expected);
    EXPECT_EQ(log.Matching("MigrationEnd migration of all tuto").size(), 1u);

    // A tutorial whose file broke after the player read it is skipped, and
    // the warning names that file, not the one the editor still holds.
    Tutorial("2_Later.xml", R"(<screen cond="next" title="L"/>)");
    // The action has to know the second tutorial while its file is still good, so the reload comes
    // before the file is broken.
    Action().ReloadTutos(Shared());
    folder.Write("gui_xml/tutorials/2_Later.xml", R"(<rootnode><screen cond="next"></rootnode>)");
    // The result counts the tutorials gone through. The first one counts again although its zones
    // have their parent by now; the unreadable one does not.
    EXPECT_EQ(RoziDevivi::MigrateAllTutorials(*editor), 1);
    EXPECT_EQ(log.Matching("MigrationCan not read tuto file: " + PathOf("2_Later.xml") + " ").size(), 1u);
    EXPECT_EQ(editor->mTutoPath, PathOf("1_Intro.xml"));
}

// Records its arguments; writes a tutorial unless the document is one it
// cannot reach ("Other").
constexpr const char* kFakeParser = R"(#!/bin/sh
printf '%s\n' "$@" > "$(dirname "$0")/args.txt"
out=""; id=""
while [ $# -gt 0 ]; do case "$1" in -o) out="$2";; -id) id="$2";; esac; shift; done
if [ "$id" != "Other" ]; then
  printf '<rootnode><screen cond="next" title="Imported"/></rootnode>' > "$out/5_Imported.xml"
fi
)";

// The parser reads the document itself: it is given the id as typed, its
// output folder and the token file, and nothing else.
TEST_F(TutorialEditorTest, ImportRunsTheParserOnTheIdAndBacksUpTheCurrentTutorials)
{
    Tutorial("1_Intro.xml", R"(<screen cond="next" title="A"/>)");
    Open();
    const std::string parser = folder / "parse_tuto/";
    folder.Write("parse_tuto/parse_tuto", kFakeParser);
    namespace fs = std::filesystem;
    // A newly written file is not executable, and the parser has to be. The permissions are set
    // outright, which also leaves it without write access for the group.
    fs::permissions(parser + "parse_tuto",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    // Builds the request by hand in order to name the parser folder, which lets each case use the
    // script above or a folder without one.
    const auto request = [&](const std::string& id, const std::string& parserFolder)
    {
        RoziDevivi::ImportRequest made;
        made.id = id;
        made.parserFolder = parserFolder;
        made.tutorialsFolder = folder / "gui_xml/tutorials";
        return made;
    };
    struct Case
    {
        std::string id;
        std::string parserFolder;
        std::string message;
    };
    const std::vector<Case> failures{
        {"", parser, RoziDevivi::kImportEmptyId},
        {"ABC-1", folder / "nowhere/", std::string(RoziDevivi::kImportParserMissing) + (folder / "nowhere/")},
        {"Other", parser, RoziDevivi::kImportNoFiles},
    };
    for (const Case& c : failures)
    {
        const RoziDevivi::ImportResult result = RoziDevivi::RunImport(request(c.id, c.parserFolder));
        EXPECT_FALSE(result.ok) << c.id;
        // Compares the beginning, since details may follow the message.
        EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
    }
    // A failed run must leave the current tutorials where they are.
    EXPECT_TRUE(fs::exists(PathOf("1_Intro.xml")));

    // A parser others may rewrite is not run.
    fs::permissions(parser + "parse_tuto", fs::perms::group_write, fs::perm_options::add);
    // Removes the record of the run with "Other", so that a missing args.txt afterwards means that
    // the script was not started.
    fs::remove(parser + "args.txt");
    EXPECT_FALSE(RoziDevivi::RunImport(request("ABC-1", parser)).ok);
    EXPECT_FALSE(fs::exists(parser + "args.txt"));
    fs::permissions(parser + "parse_tuto", fs::perms::group_write, fs::perm_options::remove);

    // The field's own first text, blank included, is an id like another.
    const RoziDevivi::ImportRequest good = request("Tuto ID", parser);
    // Running only fills an output folder; the tutorials are replaced by ApplyImport in a second
    // step.
    RoziDevivi::ImportResult result = RoziDevivi::RunImport(good);
    ASSERT_TRUE(result.ok) << result.message;
    const std::string output = result.outputFolder;
    // The script prints one argument per line, so "Tuto ID" on a line of its own shows that the
    // blank did not split the id. The parser folder ends in a slash already, and the token's name
    // is appended to it directly.
    EXPECT_EQ(Brenvik::testing::ReadWhole(parser + "args.txt"),
              "-id\nTuto ID\n-o\n" + output + "\n-token\n" + parser + "token.json\n");
    editor->LoadTutoFromName("1_Intro");
    ASSERT_TRUE(RoziDevivi::ApplyImport(*editor, good, result));
    EXPECT_EQ(Action().GetTutoNames(), (std::vector<std::string>{"5_Imported"}));
    // The output folder is temporary and is removed once its files have been taken over. The
    // former tutorials are kept in a single backup folder next to the tutorials folder.
    EXPECT_FALSE(fs::exists(output));
    std::vector<std::string> backups;
    for (const auto& entry : fs::directory_iterator(folder / "gui_xml"))
        if (entry.path().filename().string().rfind("tutorials_backup_", 0) == 0)
            backups.push_back(entry.path().string());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(fs::exists(backups[0] + "/1_Intro.xml"));
}

TEST(TutorialEditorTimeStamp, DaysMonthsAndTimesHaveTwoDigitsAndEnglishNames)
{
    std::tm time{};
    time.tm_mday = 3;
    // Months count from 0 in std::tm, so 2 is March. The year is set but does not appear in the
    // stamp, and the stamp holds no colon because it goes into file names.
    time.tm_mon = 2;
    time.tm_year = 126;
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 7;
    EXPECT_EQ(RoziDevivi::RoziDeviviController::MakeTimeStamp(time), "03-March_09-05-07");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
