/*
 * Drives a multi-loader component inside a real view, over a preset manager whose sound is reduced
 * to one cutoff per voice. A test first fills the manager's current preset with named children,
 * then builds the view from generated markup, and only then acts through clicks, menu answers or
 * direct calls. Results are read from three places: the children in the manager, the texts in the
 * loaders, and the signals the fixture records. The parameter wrapper and the manager also log how
 * values were applied and when loading began and ended, so a test can tell which voices were
 * touched. Undo and redo are followed by a pump of the message queue before their results are
 * checked.
 */
#include "jucebrenviklib/src/toolkit/Preset/PresetMultiLoaderComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/Preset/fixtures/PresetMenuRig.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/Preset/PresetLoaderComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"

namespace juce
{
// Declared by hand because JUCE defines it without offering it in a public header. Passing true
// makes it return at once on an empty queue instead of waiting for a message.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;

// One cutoff per voice of instrument 13, keyed as its parts are.
class VoicesWrapper : public IPresetParamWrapper
{
public:
    // The hundreds of an id give the zero-based part: 1 belongs to part 0, 201 to part 2, which is
    // voice 3. The four distinct values let a test see which voice a sound came from.
    std::map<uint32_t, float> cutoffs{{1, 0.1f}, {101, 0.2f}, {201, 0.3f}, {301, 0.4f}};

    // The mode each value went in with: an editor's edit the host hears of,
    // or a load's.
    std::string mode;
    // Grows by one entry per applied parameter, so a list of exactly one "edit" proves both the
    // mode and that a single voice was written.
    std::vector<std::string> appliedIn;
    void PrepareForPresetApply() override { mode = "load"; }
    void BeginSlotTransfer() override { mode = "edit"; }

    // Turns an id into the one-based name used in preset data: 201 / 100 + 1 = 3 gives
    // "Voice3_Cutoff". Apply and capture must share it, or a captured value would not be found
    // again.
    static std::string Key(uint32_t id) { return "Voice" + std::to_string(id / 100 + 1) + "_Cutoff"; }
    void ApplyParameter(const PresetData& preset, uint32_t id, int32_t) override
    {
        // Logged before the value is looked up, so an apply that falls back to the default counts
        // as well.
        appliedIn.push_back(mode);
        const auto found = preset.paramValues.find(Key(id));
        // A preset without the value gives the default, as the real wrapper.
        cutoffs.at(id) = found != preset.paramValues.end() ? found->second : 0.0f;
    }
    // The counterpart of ApplyParameter: stores the live cutoff under the same key and overwrites
    // a value already there.
    void CaptureParameter(PresetData& preset, uint32_t id, int32_t) override
    {
        preset.paramValues[Key(id)] = cutoffs.at(id);
    }
    // Zero-based, unlike the voice number inside the key: 301 gives part 3, while its key says
    // "Voice4".
    int32_t GetParameterPart(uint32_t id) const override { return static_cast<int32_t>(id / 100); }
    // Slot 0 alone has parameters; another slot gives an empty list. The map keeps its keys
    // sorted, so the ids come out in voice order.
    std::vector<uint32_t> GetParameterIds(uint32_t slot, int32_t) const override
    {
        std::vector<uint32_t> ids;
        if (slot == 0)
            for (const auto& entry : cutoffs)
                ids.push_back(entry.first);
        return ids;
    }
    std::string GetInstrumentVersion(int32_t) const override { return "1.0.0"; }
};

// A real preset manager with its own undo history and the cutoff wrapper above, both open to the
// tests for inspection.
class MultiManager : public WrapperLib::PresetManager
{
public:
    explicit MultiManager(WrapperLib::BaseController* plugin) : PresetManager(plugin)
    {
        // The plain pointer is taken before ownership moves to the base class. It is for looking
        // at and setting cutoffs, not for deleting.
        auto voices = std::make_unique<VoicesWrapper>();
        wrapper = voices.get();
        SetPresetParamWrapper(std::move(voices));
    }
    JuceBrenvikLib::IUndoSystem* GetUndoSystem() override { return &undo; }
    // The values a load changes make an undo change, as the controller's do.
    void SetPresetLoading(bool loading, int32_t) override
    {
        // A completed load leaves true, then false. The undo change is added on the closing false
        // and does nothing but return true both ways, so it restores no cutoff by itself; a cutoff
        // that returns on undo was written by another change.
        loadingChanges.push_back(loading);
        if (!loading)
            undo.AddLambdaChange([] { return true; }, [] { return true; }, "values");
    }

    // Per manager, and so per test: transaction counts and names are not mixed with those of
    // another test.
    WrapperLib::UndoSystem undo;
    VoicesWrapper* wrapper = nullptr;
    std::vector<bool> loadingChanges;
};

// Markup for a hidden save popup with its title, three text boxes, two selectors and two buttons.
// Build places it beside the multi-loader, which looks it up once the whole view is loaded.
std::string SavePopupView()
{
    std::string view =
        R"(<preset-save-popup title="PresetSavePopup" x="0" y="0" w="400" h="300" visible="0">
      <smartcomponent title="PresetSavePopup Toolbar_Save Title" x="10" y="0" w="200" h="20"/>)";
    int y = 20;
    // y grows before it is written, so the boxes sit at 45, 70 and 95 and the first selector
    // follows at 120. The loop word lands in the title, as in "PresetSavePopup Save Author Name
    // Editor".
    for (const char* box : {"Preset", "Author", "Comment"})
        view += R"(<textbox title="PresetSavePopup Save )" + std::string(box) +
                R"( Name Editor" x="10" y=")" + std::to_string(y += 25) +
                R"(" w="200" h="20" editable="1"/>)";
    return view +
           R"(<browsercombobox title="PresetSavePopup Save Pack Selector" item-type="Packs" x="10" y="120" w="200" h="20"/>
      <browsercombobox title="PresetSavePopup Save Type Selector" item-type="Types" x="10" y="145" w="200" h="20"/>
      <button title="PresetSavePopup Save Buttons Cancel" x="10" y="250" w="80" h="24" text="Cancel"/>
      <button title="PresetSavePopup Save Buttons Ok" x="100" y="250" w="80" h="24" text="Ok"/>
    </preset-save-popup>)";
}

// Markup for a hidden message popup. Its buttons are titled from 1, while GetButtonComponent
// counts from 0.
std::string MessagePopupView()
{
    std::string view = R"(<message-popup title="MessagePopup" x="0" y="0" w="360" h="160" visible="0">
      <smartcomponent title="MessagePopup Title" x="40" y="8" w="300" h="24"/>
      <smartcomponent title="MessagePopup Message" x="10" y="44" w="340" h="60"/>)";
    // Places button 1 at x 110 and button 2 at x 220.
    for (int b = 1; b <= 2; ++b)
        view += "<smartcomponent title=\"MessagePopup Buttons " + std::to_string(b) + "\" x=\"" +
                std::to_string(b * 110) + R"(" y="120" w="100" h="28"/>)";
    return view + "</message-popup>";
}

// Which parts each voice's row has.
struct VoiceParts
{
    // The order of the fields matters, because the tests fill them by position: {false} drops the
    // group display, {true, true} adds a single button, {true, false, true} adds a reset button.
    bool group = true;
    bool single = false;
    bool reset = false;
};

// Holds the manager, the view and the recorded signals for one test. The usual order is
// SetChildren, Build, then the action; multi is not usable before a successful Build.
class PresetMultiLoaderComponentTest : public ::testing::Test
{
protected:
    PresetMultiLoaderComponentTest()
    {
        WrapperLib::InstallX11ErrorHandler();
        root.setBounds(0, 0, 800, 600);
    }
    ~PresetMultiLoaderComponentTest() override
    {
        // Runs before the members are destroyed, so messages still queued by menus or undo steps
        // are delivered while the view and the manager exist.
        juce::PopupMenu::dismissAllActiveMenus();
        PumpMessages();
        BrenvikImageManager::DestroyInstance();
    }
    // Delivers queued messages until none is left. The limit of 1000 keeps messages that post
    // further messages from holding a test forever.
    static void PumpMessages()
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
        {
        }
    }

    // The current preset: a multi of instrument 13 whose children carry the
    // names (none: a single preset).
    void SetChildren(const std::vector<std::string>& names)
    {
        // A reference to the manager's own preset, so the assignments below change it in place.
        // Replacing it by an empty one first drops children and values left by an earlier case.
        PresetData& current = rig.manager.GetCurrentPreset();
        current = PresetData();
        current.id.name = "Stack";
        current.id.instrumentId = 13;
        // Mode 0 marks a single preset and 1 a multi; the tests of disabled loaders and hidden
        // buttons depend on this difference.
        current.id.mode = names.empty() ? 0 : 1;
        for (const std::string& name : names)
        {
            // Children differ in nothing but their name, so two children given the same name form
            // a group.
            PresetDataId child;
            child.name = name;
            child.pack = "Bright";
            child.instrumentId = 13;
            current.children.push_back(child);
        }
        // Starts from an unmodified preset, so that a modified flag seen later comes from the
        // action under test.
        rig.manager.SetCurrentPresetModified(false);
    }

    // Returns the builder's last error, empty on success, and sets multi and its listeners. It may
    // be called several times in a test; each call replaces the view of the one before.
    std::string Build(const std::vector<VoiceParts>& voices, const std::string& attributes = "",
                      bool popups = true)
    {
        // The old view's children leave the root before a new builder fills it, so that two views
        // do not share the same titles.
        root.ClearRecordedChildren();
        builder = std::make_unique<DeclarativeUI::UIBuilder>(&rig.manager, nullptr, &root, 0);
        // Each voice takes a row of 40 and one row is spare: four voices give a height of 200. The
        // voice count written here has to match the loaders added below.
        std::string view = R"(<presetmultiloader title="multi" x="0" y="0" w="800" h=")" +
                           std::to_string(40 * voices.size() + 40) + "\" nb-child=\"" +
                           std::to_string(voices.size()) + "\" " + attributes + ">";
        for (size_t i = 0; i < voices.size(); ++i)
        {
            const std::string n = std::to_string(i + 1);
            const std::string y = std::to_string(i * 40);
            // Builds the title from kind and the one-based voice number, as
            // "PresetMultiLoader_Button_next2". The kind is used as given, so its capital letters
            // count: "Single" but "reset".
            const auto button = [&](const std::string& kind, int x, const std::string& extra = "")
            {
                return "<button title=\"PresetMultiLoader_Button_" + kind + n + "\" x=\"" +
                       std::to_string(x) + "\" y=\"" + y + "\" w=\"20\" h=\"20\" " + extra + "/>";
            };
            // Loader, previous, next and save are present in every row; the three parts after them
            // depend on VoiceParts.
            view += "<presetloader title=\"PresetMultiLoader_Preset_Single" + n + "\" x=\"0\" y=\"" + y +
                    "\" w=\"200\" h=\"20\"/>" + button("previous", 210) + button("next", 240) +
                    button("save", 270);
            if (voices[i].reset)
                view += button("reset", 300);
            if (voices[i].single)
                view += button("Single", 330, "toggle=\"1\"");
            if (voices[i].group)
                view += "<smartcomponent title=\"PresetMultiLoader_SC_Group" + n + "\" x=\"360\" y=\"" + y +
                        "\" w=\"20\" h=\"20\"/>";
        }
        view += "</presetmultiloader>";
        // Leaving the popups out is how a test provokes the error about the missing save popup.
        if (popups)
            view += SavePopupView() + MessagePopupView();
        const std::string main =
            folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" + view +
                                         "</components><actions></actions></rootnode>");
        builder->BuildUI(main);
        // Stays null when the view holds no such component, and then no listener is attached.
        multi = dynamic_cast<PresetMultiLoaderComponent*>(builder->FindComponent("multi"));
        if (multi != nullptr)
        {
            // Attached after the build, so the refresh made during it goes unrecorded. A test that
            // wants a full set of signals calls Refresh itself.
            Listen<void(int, int)>("Children_State_Changed",
                                   [this](int voice, int state) { states.emplace_back(voice, state); });
            Listen<void(const std::string&)>("CurrentGroupChanged_Id",
                                             [this](const std::string& id) { groupIds.push_back(id); });
            Listen<void(const std::string&)>("CurrentGroupChanged_PresetName",
                                             [this](const std::string& name) { groupNames.push_back(name); });
            Listen<void(int)>("SingleWasReset", [this](int voice) { resets.push_back(voice); });
        }
        return builder->GetLastError();
    }
    // Sig must be the exact signature of the named signal, since the cast from boost::any throws
    // on a different type. A failed assertion leaves this helper alone, not the test that called
    // Build.
    template <typename Sig, typename F> void Listen(const std::string& name, F&& f)
    {
        SignalInfo info;
        ASSERT_TRUE(multi->GetSignal(name, info)) << name;
        boost::any_cast<boost::signals2::signal<Sig>*>(info.object)->connect(std::forward<F>(f));
    }
    // Empties the three lists a refresh or group change fills; resets is left as it is.
    void ClearSignals()
    {
        states.clear();
        groupIds.clear();
        groupNames.clear();
    }
    // Null when the name is unknown or the component is not a T. The test of missing group
    // displays relies on that.
    template <typename T = SmartComponent> T* Part(const std::string& name)
    {
        return dynamic_cast<T*>(builder->FindComponent(name));
    }
    // Press and release share one event at one place, so the component takes it as a plain click
    // through its own mouse handling.
    static void Click(SmartComponent& target)
    {
        const juce::MouseEvent event = target.MakeSyntheticMouseEvent();
        target.mouseDown(event);
        target.mouseUp(event);
    }
    // One zero-based group number per voice, in voice order; the displays show the same number
    // plus one.
    std::vector<int32_t> Groups() const
    {
        std::vector<int32_t> groups;
        for (const auto& voice : multi->GetVoices())
            groups.push_back(voice.groupId);
        return groups;
    }
    // Reads the manager, not the view: what would be played or saved. Compare LoaderTexts, which
    // can carry a mark, as with "Lead" against "Lead*".
    std::vector<std::string> ChildNames() const
    {
        std::vector<std::string> names;
        for (const PresetDataId& child : rig.manager.GetCurrentPreset().children)
            names.push_back(child.name);
        return names;
    }
    // What the user reads in each row, in voice order.
    std::vector<std::string> LoaderTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& voice : multi->GetVoices())
            texts.push_back(voice.loader->GetText());
        return texts;
    }

    // Members are destroyed in reverse order, so the builder goes before the root and the manager
    // it was given pointers to. Keep the rig first.
    PresetMenuTesting::PresetMenuRigOf<MultiManager> rig;
    DeclarativeUI::testing::ViewFolder folder;
    SmartComponent root{"root"};
    std::unique_ptr<DeclarativeUI::UIBuilder> builder;
    // Not owned here. It belongs to the view and dangles once the root's children are cleared,
    // unless it is set to null or found again.
    PresetMultiLoaderComponent* multi = nullptr;
    // Pairs of a zero-based voice and its state, in the order they were sent.
    std::vector<std::pair<int, int>> states;
    std::vector<std::string> groupIds;
    std::vector<std::string> groupNames;
    std::vector<int> resets;
};

using States = std::vector<std::pair<int, int>>;

// Groups are numbered in order of first appearance: A B A C gives 0, 1, 0, 2. State 1 goes to the
// voices of the current group, here voices 0 and 2. With a single preset every voice is in group
// 0, yet voice 0 alone gets state 1.
TEST_F(PresetMultiLoaderComponentTest, VoicesOfOneNameFormAGroupAndTheFirstGroupIsCurrent)
{
    struct Case
    {
        std::string label;
        std::vector<std::string> children;
        std::vector<VoiceParts> voices;
        std::vector<int32_t> groups;
        std::vector<std::string> displays;
        States states;
        std::string groupName;
    };
    // The first field is the group display, so this row has loader and buttons but no display.
    const VoiceParts bare{false};
    const std::vector<Case> cases{
        {"A B A C",
         {"A", "B", "A", "C"},
         std::vector<VoiceParts>(4),
         {0, 1, 0, 2},
         {"1", "2", "1", "3"},
         {{0, 1}, {1, 0}, {2, 1}, {3, 0}},
         "A"},
        // Voice 1 without a display still starts the group voice 3 joins.
        {"no display",
         {"A", "B", "A", "C"},
         {bare, {}, {}, {}},
         {0, 1, 0, 2},
         {"", "2", "1", "3"},
         {{0, 1}, {1, 0}, {2, 1}, {3, 0}},
         "A"},
        {"single",
         {},
         std::vector<VoiceParts>(4),
         {0, 0, 0, 0},
         {"1", "1", "1", "1"},
         {{0, 1}, {1, 0}, {2, 0}, {3, 0}},
         "Stack"},
    };
    for (const Case& c : cases)
    {
        // The children come before the build, because the view reads them while it is being set
        // up.
        SetChildren(c.children);
        ClearSignals();
        ASSERT_EQ(Build(c.voices), "") << c.label;
        ASSERT_NE(multi, nullptr) << c.label;
        // Repeats the refresh of the build now that the listeners are attached; the exact lists
        // below hold the signals of this one call.
        multi->Refresh();
        EXPECT_EQ(Groups(), c.groups) << c.label;
        for (size_t i = 0; i < c.voices.size(); ++i)
        {
            // A row without a display is skipped, so its empty text in the table is not compared.
            if (auto* display = Part("PresetMultiLoader_SC_Group" + std::to_string(i + 1)))
            {
                EXPECT_EQ(display->GetText(), c.displays[i]) << c.label << " voice " << i + 1;
            }
        }
        EXPECT_EQ(multi->GetCurrentGroupId(), 0) << c.label;
        EXPECT_EQ(states, c.states) << c.label;
        EXPECT_EQ(groupIds, std::vector<std::string>{"1"}) << c.label;
        EXPECT_EQ(groupNames, std::vector<std::string>{c.groupName}) << c.label;
        // Without children there is nothing to pick per voice: loaders are disabled, next buttons
        // hidden, and each loader shows the name of the whole preset.
        const bool multiPreset = !c.children.empty();
        for (const auto& voice : multi->GetVoices())
        {
            EXPECT_EQ(voice.loader->isEnabled(), multiPreset) << c.label;
            EXPECT_EQ(voice.nextButton->isVisible(), multiPreset) << c.label;
            EXPECT_EQ(voice.loader->GetText(),
                      multiPreset ? c.children[static_cast<size_t>(voice.index)] : "Stack")
                << c.label;
            EXPECT_FALSE(voice.loader->mPopupMenu.mShowFilter);
        }
    }
}

// Each build lacks one required thing and is recognised by a piece of its error text, after a view
// of zero voices has shown that an empty element is accepted.
TEST_F(PresetMultiLoaderComponentTest, AViewWithoutAVoicesLoaderOrTheSavePopupIsRefused)
{
    SetChildren({"A", "B"});
    ASSERT_EQ(Build({}, "", true), "");
    EXPECT_TRUE(multi->GetVoices().empty());
    EXPECT_NE(Build({{}}, "", false).find("PresetSavePopup"), std::string::npos);

    // The build's error for a multi-loader element of that many voices
    // (none: no count) holding inner, beside a save popup only.
    const auto buildError = [this](int voices, const std::string& inner)
    {
        // Clears and rebuilds as Build does, but writes its own markup: it has one loader whatever
        // the count says, and no message popup.
        root.ClearRecordedChildren();
        builder = std::make_unique<DeclarativeUI::UIBuilder>(&rig.manager, nullptr, &root, 0);
        // A negative count leaves the attribute out altogether, which differs from a count of 0.
        builder->BuildUI(folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><presetmultiloader title=\"multi\" x=\"0\" "
            "y=\"0\" w=\"400\" h=\"100\"" +
                (voices >= 0 ? " nb-child=\"" + std::to_string(voices) + "\"" : std::string()) +
                "><presetloader title=\"PresetMultiLoader_Preset_Single1\" x=\"0\" y=\"0\" "
                "w=\"100\" h=\"20\"/>" +
                inner + "</presetmultiloader>" + SavePopupView() + "</components></rootnode>"));
        return builder->GetLastError();
    };
    // Voice 2's loader missing: the build stops there.
    EXPECT_NE(buildError(2, "").find(
                  "The PresetLoaderComponent has not been defined - PresetMultiLoader_Preset_Single2"),
              std::string::npos);
    // Reset buttons need the message popup.
    ASSERT_EQ(Build({VoiceParts{true, false, true}}, "", true), "");
    // The build just before had a reset button and both popups and succeeded, so the message popup
    // is what makes the difference here.
    EXPECT_NE(buildError(1, R"(<button title="PresetMultiLoader_Button_reset1" x="0" y="30" w="20" h="20"/>)")
                  .find("Required if you have Reset buttons."),
              std::string::npos);
    // The voice count is required.
    EXPECT_NE(buildError(-1, "").find("nb-child"), std::string::npos);
}

// Menu answers are one-based, with 0 for a dismissed menu, while voices and groups are zero-based
// inside. Answer 4 for voice index 2 thus means group 3, shown as "4".
TEST_F(PresetMultiLoaderComponentTest, MovingAVoiceIntoAFreeGroupRenamesItAndUndoBringsItBackWithItsSound)
{
    SetChildren({"A", "B", "A", "C"});
    ASSERT_EQ(Build(std::vector<VoiceParts>(4)), "");
    EXPECT_EQ(PresetMenuTesting::MenuRows(multi->BuildGroupMenu()),
              (std::vector<std::string>{"Assign To=0", "G1: A=1", "G2: B=2", "G3: C=3", "-",
                                        "Create New group=4"}));

    // Group 3 is free, so voice 3 leaves the A group and needs a name of its own. The suffix
    // carries the zero-based group, giving "A (3)" beside a display of "4".
    multi->GroupMenuChosen(2, 4);
    EXPECT_EQ(rig.manager.undo.GetTransactionName(rig.manager.undo.GetNumberOfTransactions()),
              "Assign Voice 3 to Group : 1 --> 4");
    // The voice with C keeps group 2: moving one voice does not renumber the others.
    EXPECT_EQ(Groups(), (std::vector<int32_t>{0, 1, 3, 2}));
    EXPECT_EQ(Part("PresetMultiLoader_SC_Group3")->GetText(), "4");
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"A", "B", "A (3)", "C"}));
    EXPECT_EQ(multi->GetVoices()[2].loader->GetText(), "A (3)");
    EXPECT_TRUE(rig.manager.IsCurrentPresetModified());
    // Every position in use: nothing new to create.
    const std::vector<std::string> full = PresetMenuTesting::MenuRows(multi->BuildGroupMenu());
    // With four voices in four groups the entry is still listed, one past the last group.
    EXPECT_EQ(full.back(), "Create New group=5");
    for (juce::PopupMenu::MenuItemIterator it(multi->BuildGroupMenu()); it.next();)
    {
        if (it.getItem().text == "Create New group")
        {
            EXPECT_FALSE(it.getItem().isEnabled);
        }
    }
    // A dismissed menu records nothing.
    const int32_t steps = rig.manager.undo.GetNumberOfTransactions();
    multi->GroupMenuChosen(2, 0);
    EXPECT_EQ(rig.manager.undo.GetNumberOfTransactions(), steps);

    // Back into group 1: voice 1's preset and its sound.
    rig.manager.wrapper->cutoffs.at(1) = 0.7f;
    // Voice 3 had 0.3 before the move. A result of 0.7 after the undo shows that rejoining the
    // group takes voice 1's sound as it is at that moment, not a stored copy.
    rig.manager.loadingChanges.clear();
    rig.manager.undo.Undo();
    PumpMessages();
    EXPECT_EQ(Groups(), (std::vector<int32_t>{0, 1, 0, 2}));
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"A", "B", "A", "C"}));
    EXPECT_FLOAT_EQ(rig.manager.wrapper->cutoffs.at(201), 0.7f);
    EXPECT_FLOAT_EQ(rig.manager.wrapper->cutoffs.at(101), 0.2f);
    // One load was opened and closed, and the single log entry below shows that voice 3 was the
    // one voice written.
    EXPECT_EQ(rig.manager.loadingChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.manager.wrapper->appliedIn, std::vector<std::string>{"edit"});

    // The history outlives the view: its steps then change nothing.
    root.ClearRecordedChildren();
    // Clearing the root took the component away, so the pointer is dropped before the redo runs.
    // The redo step must finish without it and leave the children as they are.
    multi = nullptr;
    rig.manager.undo.Redo();
    PumpMessages();
    EXPECT_FALSE(rig.manager.undo.IsBusy());
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"A", "B", "A", "C"}));
}

TEST_F(PresetMultiLoaderComponentTest, OnlyTheSuffixItAddedGoesWhenAVoiceMovesAgain)
{
    // Twelve voices: the suffixes reach two digits.
    std::vector<std::string> names(12, "A");
    // B and C take groups 0 and 1, so the ten voices named A share group 2 and groups from 3 up
    // are free.
    names[0] = "B";
    names[1] = "C";
    SetChildren(names);
    ASSERT_EQ(Build(std::vector<VoiceParts>(12)), "");
    EXPECT_EQ(Groups()[11], 2);
    // Indices again: the twelfth voice goes to group 10, the eleventh display number.
    multi->AssignGroupId(11, 10);
    EXPECT_EQ(ChildNames()[11], "A (10)");
    // Voice 11 joins it, so voice 12 takes a suffix again on its next move.
    multi->AssignGroupId(10, 10);
    EXPECT_EQ(ChildNames()[10], "A (10)");
    // The old suffix is taken off before the new one is added: "A (10)" becomes "A (11)", not "A
    // (10) (11)". A suffix of two digits must go as a whole.
    multi->AssignGroupId(11, 11);
    EXPECT_EQ(ChildNames()[11], "A (11)");
    EXPECT_EQ(Part("PresetMultiLoader_SC_Group12")->GetText(), "12");
}

// Children A, B, C, C give groups 0, 1 and 2. Single buttons are on for voices 1 and 2, so group 2
// has no voice switched on and cannot become current.
TEST_F(PresetMultiLoaderComponentTest, TheCurrentGroupStepsOverGroupsWhoseSingleButtonsAreOff)
{
    SetChildren({"A", "B", "C", "C"});
    ASSERT_EQ(Build(std::vector<VoiceParts>(4, VoiceParts{true, true})), "");
    for (int n = 1; n <= 4; ++n)
        Part<Button>("PresetMultiLoader_Button_Single" + std::to_string(n))->SetToggleState(n <= 2);
    struct Case
    {
        int32_t from;
        int32_t direction;
        int32_t to;
    };
    // Group 2 (voices 3 and 4, both off) is stepped over, round the ends.
    for (const Case& c : {Case{1, 1, 0}, Case{1, -1, 0}, Case{0, 1, 1}, Case{0, -1, 1}})
    {
        // Refresh brings the current group back to 0, which frees each case from the result of the
        // one before; a start in group 1 then takes one step forward.
        multi->Refresh();
        if (c.from == 1)
            multi->ChangeCurrentGroup(1);
        ASSERT_EQ(multi->GetCurrentGroupId(), c.from);
        ClearSignals();
        // From 1 forward, group 2 is skipped and the search wraps to 0. From 0 backward, it wraps
        // to 2, skips that too and ends at 1.
        multi->ChangeCurrentGroup(c.direction);
        EXPECT_EQ(multi->GetCurrentGroupId(), c.to) << c.from << " by " << c.direction;
        EXPECT_EQ(groupIds, std::vector<std::string>{std::to_string(c.to + 1)});
    }
    // One eligible group: the same one is told again.
    Part<Button>("PresetMultiLoader_Button_Single2")->SetToggleState(false);
    multi->Refresh();
    ClearSignals();
    Click(*Part("PresetMultiLoader_Button_Single1"));
    EXPECT_EQ(multi->GetCurrentGroupId(), 0);
    EXPECT_EQ(groupIds, std::vector<std::string>{"1"});
}

// Voices 1 and 3 share the name A, so each pick or step made on voice 1 has to appear in voice 3
// as well, in both the manager and the loaders.
TEST_F(PresetMultiLoaderComponentTest, APickedOrSteppedPresetGoesToTheWholeGroupAsOneUndoStep)
{
    SetChildren({"A", "B", "A", "C"});
    ASSERT_EQ(Build(std::vector<VoiceParts>(4)), "");
    PresetLoaderComponent& loader = *multi->GetVoices()[0].loader;
    const PresetDataId beta = rig.Find("Beta");
    // A choice in the loader's menu announces itself to the component.
    loader.mPopupMenu.mSelectedChildIndex = 0;
    loader.SetPresetId(beta, true);
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"Beta", "B", "Beta", "C"}));
    EXPECT_EQ(LoaderTexts(), (std::vector<std::string>{"Beta", "B", "Beta", "C"}));
    EXPECT_EQ(rig.manager.undo.GetTransactionName(rig.manager.undo.GetNumberOfTransactions()),
              "Group 1 Load : Beta");
    EXPECT_FALSE(rig.manager.undo.IsTransactionOpen());

    // A whole multi preset cannot go into one voice.
    {
        // The capture covers this block alone, so the count of one message belongs to the refused
        // preset and not to the picks around it.
        const Brenvik::testing::LogCapture log({"gui"});
        PresetDataId whole = beta;
        whole.mode = 1;
        // Differs from the picks before in two ways: mode 1 marks a whole multi, and -1 says that
        // no child of it was chosen.
        loader.mPopupMenu.mSelectedChildIndex = -1;
        loader.SetPresetId(whole, true);
        EXPECT_EQ(log.Matching("Cannot copy a complete multi into a part of a multi").size(), 1u);
        EXPECT_EQ(ChildNames()[0], "Beta");
    }

    // Steps follow the menu's order and stop at its ends; the menu lists
    // the presets of the current preset's instrument.
    rig.manager.GetCurrentPreset().id.instrumentId = 51;
    // The entries that previous and next walk through are filled by building the menu, so it is
    // built before the steps.
    loader.mPopupMenu.BuildPopupMenu(PresetPopupMenu::kPackLayout);
    // A copy, so the expected names stay the same if the loader rebuilds its own list during the
    // clicks.
    const std::vector<PresetMenuEntry> entries = loader.mPopupMenu.mEntries;
    ASSERT_GE(entries.size(), 2u);
    loader.mPopupMenu.mSelectedChildIndex = 0;
    loader.SetPresetId(entries.front().id, true);
    // Voice 1 is on the first entry, so a step back leaves it there instead of jumping to the end.
    Click(*Part("PresetMultiLoader_Button_previous1"));
    EXPECT_EQ(ChildNames()[0], entries.front().id.name);
    Click(*Part("PresetMultiLoader_Button_next1"));
    EXPECT_EQ(ChildNames()[0], entries[1].id.name);
    EXPECT_EQ(ChildNames()[2], entries[1].id.name);
    // The last preset of the first listing: the end.
    size_t last = 1;
    // The menu can list a preset more than once. The walk stops before the first entry whose id
    // has already appeared: for P, Q, R, P it ends at index 2, the R. It starts from 1 because two
    // entries are known to exist.
    while (last + 1 < entries.size() &&
           std::none_of(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(last + 1),
                        [&](const PresetMenuEntry& earlier) { return earlier.id == entries[last + 1].id; }))
        ++last;
    loader.SetPresetId(entries[last].id, true);
    Click(*Part("PresetMultiLoader_Button_next1"));
    EXPECT_EQ(ChildNames()[0], entries[last].id.name);
}

TEST_F(PresetMultiLoaderComponentTest, ANewNameReachesTheWholeGroupAndUndoRestoresIt)
{
    SetChildren({"A", "B", "A", "C"});
    ASSERT_EQ(Build(std::vector<VoiceParts>(4)), "");
    SignalInfo slot;
    ASSERT_TRUE(multi->GetSlot("SetSingleName", slot));
    // The slot takes the name first and the zero-based voice second, so 2 appears as "Single 3" in
    // the undo text.
    boost::any_cast<std::function<void(const std::string&, int)>>(slot.object)("Lead", 2);
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"Lead", "B", "Lead", "C"}));
    // The star is added for display; the children's names above stay without it.
    EXPECT_EQ(LoaderTexts(), (std::vector<std::string>{"Lead*", "B", "Lead*", "C"}));
    EXPECT_EQ(rig.manager.undo.GetTransactionName(rig.manager.undo.GetNumberOfTransactions()),
              "Single 3 rename : A --> Lead");
    // Undoes until the history is empty rather than once, so the check does not depend on how many
    // steps the rename recorded.
    while (rig.manager.undo.CanUndo())
    {
        rig.manager.undo.Undo();
        PumpMessages();
    }
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"A", "B", "A", "C"}));
}

// The click asks and nothing more; the reset signal and the values follow the answer. The
// single-type attribute supplies the word "layer" in the question.
TEST_F(PresetMultiLoaderComponentTest, AConfirmedResetGivesOnlyThatVoiceItsDefaults)
{
    SetChildren({"A", "B", "A", "C"});
    ASSERT_EQ(Build(std::vector<VoiceParts>(4, VoiceParts{true, false, true}), R"(single-type="layer")"), "");
    auto* popup = Part<MessagePopup>("MessagePopup");
    Click(*Part("PresetMultiLoader_Button_reset2"));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetMessageComponent()->GetText(), "Are you sure you want to reset this layer?");
    EXPECT_EQ(popup->GetTitleLabelText(), "Reset");
    EXPECT_TRUE(resets.empty());
    // Button index 0 is the confirming one, titled "MessagePopup Buttons 1" in the view.
    popup->OnButtonClicked(popup->GetButtonComponent(0));
    EXPECT_EQ(resets, std::vector<int>{1});
    // Voice 2's parameter is the one value written, although voices are otherwise changed by
    // group.
    EXPECT_EQ(rig.manager.wrapper->appliedIn, std::vector<std::string>{"edit"});
    // No reset preset is named in the view, so the data applied lacks a cutoff and the wrapper
    // falls back to 0.
    EXPECT_FLOAT_EQ(rig.manager.wrapper->cutoffs.at(101), 0.0f);
    EXPECT_FLOAT_EQ(rig.manager.wrapper->cutoffs.at(1), 0.1f);
    EXPECT_FLOAT_EQ(rig.manager.wrapper->cutoffs.at(201), 0.3f);
    EXPECT_EQ(rig.manager.loadingChanges, (std::vector<bool>{true, false}));
    // The voice no longer stands for a named preset after its reset.
    EXPECT_EQ(multi->GetVoices()[1].loader->mPopupMenu.mSelectedPreset.name, "");
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(PresetMultiLoaderComponentTest, ASavedVoiceBecomesAUserPresetThatItsGroupThenPlays)
{
    SetChildren({"A", "B", "A", "C"});
    ASSERT_EQ(Build(std::vector<VoiceParts>(4)), "");
    Click(*Part("PresetMultiLoader_Button_save3"));
    EXPECT_EQ(multi->GetSaveVoiceIndex(), 2);
    EXPECT_TRUE(Part("PresetSavePopup")->isVisible());

    // Gamma's id serves as a complete template and just the name changes; the answer is then given
    // directly, without typing into the popup.
    PresetDataId saved = rig.Find("Gamma");
    saved.name = "Layer";
    multi->OnSaveRequested(saved, true);
    // Updates the browser's list, so that the search below can see the preset just written.
    rig.browser->FilterPresetList();
    const PresetDataId stored = rig.Find("Layer");
    EXPECT_EQ(stored.pack, "Mine");
    const std::optional<PresetData> file = rig.manager.ReadPresetData(stored);
    // Read back from storage, not from the manager's current preset, to prove what the save wrote.
    ASSERT_TRUE(file.has_value());
    // Voice 3's value in the place of a single preset's.
    EXPECT_FLOAT_EQ(file->paramValues.at("Voice1_Cutoff"), 0.3f);
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"Layer", "B", "Layer", "C"}));

    // Without a name nothing is written; the voices are shown again.
    saved.name.clear();
    // Still confirmed, so it is the empty name that stops the save; the group keeps "Layer".
    multi->OnSaveRequested(saved, true);
    EXPECT_EQ(ChildNames()[0], "Layer");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
