/*
 * Drives the preset browser's toolbar through its real controller and preset manager, and checks
 * what it shows, which signals it sends, which loads it asks for and which files it leaves. The
 * fixture owns the shared state: a rig with the manager and a preset library on disk, a controller
 * that carries out loads itself, and a builder that makes the toolbar from XML text. A test
 * usually makes a preset current, builds the bar, clicks or calls it, then compares the shown
 * name, the manager's current preset and the recorded load requests. Steps through the list only
 * wait at first, so tests call LoadNavigationTarget to load them, and work in the background is
 * awaited by pumping messages. Some tests construct the bar directly, without a view, where its
 * menus or signals are enough.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserToolbarPreset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/NoFileGrowth.h"
#include "basictools/testing/SmallDisk.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/core/Preset/fixtures/PresetMenuRig.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/LoadingHost.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/PresetBrowser/PresetLoader.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/Preset/PresetLoaderComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetSavePopup.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/BrowserViewFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/ProgressBarPopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBar.h"
#include "jucebrenviklib/src/toolkit/graphics/BaseLookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"
#include "ziptool/src/ZipFile.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;
using PresetMenuTesting::MenuRows;

// The five children that the main bar insists on, as adjacent literals that join into one string.
// Tests edit this text by searching it: for a quoted title, for the start of an arrow's element,
// or for the first "<smartcomponent" to cut the loader off. So the preset loader has to stay
// first, and each title has to occur once in quotes.
constexpr const char* kAllChildren =
    R"(<presetloader title="Toolbar_Preset_Preset" x="0" y="0" w="200" h="24" current-preset="1"/>)"
    R"(<smartcomponent title="Toolbar_Preset_Previous" x="200" y="0" w="20" h="24"/>)"
    R"(<smartcomponent title="Toolbar_Preset_Next" x="220" y="0" w="20" h="24"/>)"
    R"(<button title="Toolbar_Preset_Favorite" x="240" y="0" w="20" h="24"/>)"
    R"(<button title="Toolbar_Settings_Button" x="260" y="0" w="20" h="24" monostable="1"/>)";

// The message popup the bar tells its outcomes in.
constexpr const char* kMessagePopup = R"(
        <message-popup title="MessagePopup" x="0" y="0" w="300" h="160" check-bounds="0" hide="1">
          <smartcomponent title="MessagePopup Title" x="10" y="8" w="280" h="24"/>
          <smartcomponent title="MessagePopup Message" x="10" y="44" w="280" h="60"/>
          <smartcomponent title="MessagePopup Buttons 1" x="110" y="120" w="100" h="28"/>
        </message-popup>)";
// Both popups start hidden, so a test that finds one visible knows that the bar opened it. This
// one goes into the views whose imports run in the background and show their progress.
constexpr const char* kProgressPopup = R"(
        <progressbar-popup title="ProgressBarPopup" x="0" y="0" w="300" h="120" check-bounds="0" hide="1">
          <smartcomponent title="ProgressBarPopup Title" x="10" y="8" w="280" h="24"/>
          <smartcomponent title="ProgressBarPopup Message" x="10" y="34" w="280" h="20"/>
          <progressbar title="ProgressBarPopup ProgressBar" x="10" y="60" w="280" h="12"/>
          <smartcomponent title="ProgressBarPopup Buttons 1" x="110" y="84" w="100" h="28"/>
        </progressbar-popup>)";

// The menu's rows without the ids that JUCE gives action entries.
std::vector<std::string> MenuRowTexts(const juce::PopupMenu& menu)
{
    // MenuRows writes an entry as its text, "=" and its id, and a sub-menu as "text>{...}". Taking
    // the digits out turns "Export Bank>{Mine=12;}" into "Export Bank>{Mine=;}", so expected rows
    // hold whatever ids were dealt out. A negative id is matched too.
    std::vector<std::string> rows = MenuRows(menu);
    for (std::string& row : rows)
        row = std::regex_replace(row, std::regex("=-?[0-9]+"), "=");
    return rows;
}

// The id of the item reached through the sub-menus of path; 0 when none.
int32_t ItemIdAt(const juce::PopupMenu& menu, std::vector<std::string> path)
{
    // Descends one name of path per call, so path must hold at least one name, as front() is read
    // at once. For {"Dark", "Bass", "Delta"} it finds the sub-menu "Dark", then "Bass" inside it,
    // then the entry "Delta", and returns that entry's id.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.text.toStdString() != path.front())
            continue;
        // At the last name a sub-menu does not count as a choice and gives 0, the same answer as
        // for a name that is not there. Callers therefore check that the id is above 0 before they
        // use it.
        if (path.size() == 1)
            return item.subMenu == nullptr ? item.itemID : 0;
        // The first sub-menu with the right name decides: its answer is returned even when it is
        // 0, and later entries of the same name are not tried. An entry without a sub-menu is
        // passed over while names remain.
        if (item.subMenu != nullptr)
            return ItemIdAt(*item.subMenu, {path.begin() + 1, path.end()});
    }
    return 0;
}

// Saves take the preset as it is: there are no parameters.
struct PlainParamWrapper : IPresetParamWrapper
{
    // This fixed version is what the instrument reports in these tests. A preset marked "9.2.0" is
    // therefore newer than the instrument, which the test on imported versions relies on.
    std::string GetInstrumentVersion(int32_t /*instrumentId*/) const override { return "1.0.0"; }
};

// Loads as the plug-in would, without one: the file becomes the manager's
// current preset, and the list hears of it.
class ToolbarLoadingController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    // Every request that came through Submit, in order, whether it was loaded, put off or failed.
    // A load that is put off is entered when it is submitted and not again when it finishes, so
    // the size counts requests and not landings.
    std::vector<PresetLoadRequest> loads;
    // Asynchronous loads wait for FinishDeferredLoads, as a loader's do.
    bool deferAsynchronous = false;
    // Requests accepted but not yet carried out, in the order they came.
    std::vector<PresetLoadRequest> deferred;
    // Lets the loads that were put off land, in order. The flag goes off first, so requests made
    // from here on load at once again. The list is emptied by the exchange before the first load
    // runs, so a request that a listener puts in meanwhile cannot disturb the loop.
    void FinishDeferredLoads()
    {
        deferAsynchronous = false;
        for (const PresetLoadRequest& request : std::exchange(deferred, {}))
            Load(request);
    }

    // The fixture routes the controller's load requests here. Only asynchronous requests can be
    // put off; one of another origin loads at once even while the flag is on.
    bool Submit(const PresetLoadRequest& request)
    {
        loads.push_back(request);
        if (deferAsynchronous && request.origin == PresetLoadOrigin::kAsynchronous)
        {
            // The answer is true although nothing has been read yet: the caller learns that the
            // load was accepted, as it would from a loader working in the background. A file that
            // cannot be read would show only later, in FinishDeferredLoads, which ignores the
            // result.
            deferred.push_back(request);
            return true;
        }
        return Load(request);
    }

private:
    // A file that cannot be read returns before anything changes, so the current preset stays.
    // Otherwise the manager gets the new preset first and the notice follows, since those who hear
    // the notice read the manager's current preset.
    bool Load(const PresetLoadRequest& request)
    {
        PresetData preset;
        if (!PresetData::ReadPresetFile(request.path, preset, PresetData::kReadForManager))
            return false;
        GetPresetManager()->SetCurrentPreset(preset, request.path, 0);
        NotifyPresetLoaded(false);
        return true;
    }
};

// Counts the loads the preset manager reports.
struct LoadCounter : IPresetManager::IListener
{
    // Counts from the moment the listener is added, so presets made current earlier are not in it.
    int loads = 0;
    void OnPresetListChanged() override {}
    void OnPresetLoaded() override { ++loads; }
};

// Gives each test its own library, manager, controller, root component and builder, so nothing
// carries over between tests. Within one test the library and the controller live on across
// several calls of Build, so a test that loops over cases has to reset the filters, selections or
// flags that a case changed.
class BrowserToolbarPresetTest : public ::testing::Test
{
protected:
    // Sets up in the order the parts need each other: the manager gets its parameter wrapper, the
    // controller is made on the manager and its loads are routed, then it is initialized and its
    // list filled. Only then is it handed over to the manager.
    BrowserToolbarPresetTest()
    {
        root.setBounds(0, 0, 400, 100);
        rig.manager.SetPresetParamWrapper(std::make_unique<PlainParamWrapper>());
        auto controller = std::make_unique<ToolbarLoadingController>(rig.root + "/db.db3", &rig.manager,
                                                                     std::vector<std::string>{"Morv V"},
                                                                     Brenvik::testing::SystemSqliteLibrary());
        // The lambda keeps a plain pointer to the controller, which would be null if it were taken
        // after the move below. Moving a unique_ptr passes on the ownership but leaves the object
        // where it is, so this pointer, loading and rig.browser all stay good while the manager
        // keeps the controller.
        Brenvik::testing::LoadThrough(*controller,
                                      [browser = controller.get()](const PresetLoadRequest& request)
                                      { return browser->Submit(request); });
        controller->Initialize(true, false, false);
        controller->FilterPresetList();
        loading = controller.get();
        rig.browser = controller.get();
        rig.manager.SetBrowserController(std::move(controller));
    }
    // The body runs before the members are destroyed, so the root lets go of its recorded children
    // while the builder that made them still exists. The image manager is a single shared instance
    // and is destroyed here so that the next test starts with a new one.
    ~BrowserToolbarPresetTest() override
    {
        root.ClearRecordedChildren();
        BrenvikImageManager::DestroyInstance();
    }

    // The builder's error, empty when the toolbar "bar" was built.
    std::string Build(const std::string& children, const std::string& attributes = {},
                      const std::string& savePopup = testing::kSavePopup)
    {
        // The former view goes before the new one is built: the root forgets its children, then
        // the component list is emptied, which ends the old bar and its registration with the
        // controller. A pointer or reference to a component from an earlier Build, such as a
        // button or the bar's menu, must therefore be fetched again afterwards.
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        // attributes land inside the bar's own tag, children inside the bar, and savePopup beside
        // it among the components. A test can thus pass more XML than a popup through savePopup,
        // or an empty string to leave the popup out.
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><components><browser_toolbar_preset title=\"bar\" "
                        "x=\"0\" y=\"0\" w=\"300\" h=\"24\" " +
                            attributes + ">" + children + "</browser_toolbar_preset>" + savePopup +
                            "</components></rootnode>");
        // BuildUI's failure is read from the builder's last error. Callers compare the result with
        // an empty string, which stands for success.
        builder.BuildUI(main);
        return builder.GetLastError();
    }
    // Null when the build failed or "bar" is of another type, so tests assert on Build's result
    // before they use the pointer. The component is looked up on each call, which makes the result
    // right after a rebuild too.
    BrowserToolbarPreset* Bar() { return dynamic_cast<BrowserToolbarPreset*>(builder.FindComponent("bar")); }
    // The bar with every child and the message popup it tells its outcomes
    // in, on the screen as a popup needs; the popup, null when the build failed.
    MessagePopup* BuildOnScreenWithMessagePopup()
    {
        // The message popup is put among the bar's children here, not beside the bar. An X11 error
        // handler is installed before the root gets its window, and the popup is fetched last,
        // when the view is complete.
        if (!Build(std::string(kAllChildren) + kMessagePopup).empty())
            return nullptr;
        WrapperLib::InstallX11ErrorHandler();
        root.addToDesktop(0);
        root.setVisible(true);
        return dynamic_cast<MessagePopup*>(builder.FindComponent("MessagePopup"));
    }
    // Reads the name button's text, which can differ from the manager's current preset: during a
    // step it is the preset aimed at, and for an edited preset it carries the changed mark.
    std::string Shown() { return builder.FindComponent("Toolbar_Preset_Preset")->GetText(); }
    // Calls the bar's click handler directly with a made-up mouse event, so neither a window nor a
    // message loop is needed. A name that is not found ends only this helper; the calling test
    // goes on with its failure recorded.
    void Click(const char* name)
    {
        SmartComponent* target = builder.FindComponent(name);
        ASSERT_NE(target, nullptr) << name;
        Bar()->onSmartComponentClicked(target, target->MakeSyntheticMouseEvent());
    }
    // Makes a preset of the library current without a load request, so loading->loads stays as it
    // was and counts just what the bar asks for. Only the id is filled in. The notice afterwards
    // makes the controller and the bar take the preset up.
    void MakeCurrent(const std::string& name)
    {
        PresetData preset;
        preset.id = rig.Find(name);
        rig.manager.SetCurrentPreset(preset, rig.browser->FindPresetFilePath(preset.id), 0);
        rig.browser->NotifyPresetLoaded(false);
    }
    // Every text the bar tells by "ChangeCurrentPresetName" goes to names.
    void RecordNames(std::vector<std::string>& names)
    {
        SignalInfo info;
        ASSERT_TRUE(Bar()->GetSignal("ChangeCurrentPresetName", info));
        // The signal's address comes in a boost::any, so the type named here must match exactly;
        // any other signature throws bad_any_cast. The connection is not kept, and names is held
        // by reference, so the vector has to live as long as texts are told.
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.object)
            ->connect([&names](const std::string& text) { names.push_back(text); });
    }
    // The row names of the browser's list after from, wrapping round.
    std::string RowAfter(const std::string& from, int steps)
    {
        // Gives tests the name to expect from a step without fixing the list's order in them. The
        // list must not be empty, because its size is the divisor. A name that is not listed
        // counts as standing just past the last row, so one step from it gives the first row.
        const std::vector<PresetListEntry>& rows = rig.browser->GetRows();
        size_t at = 0;
        while (at < rows.size() && rows[at].id.name != from)
            ++at;
        const auto count = static_cast<int>(rows.size());
        // The remainder of a negative number is negative in C++, so count is added and the
        // remainder taken once more. With 4 rows, from row 0, a step of -1 gives (-1 + 4) % 4 = 3,
        // the last row, and 5 steps give row 1.
        return rows[static_cast<size_t>(((static_cast<int>(at) + steps) % count + count) % count)].id.name;
    }

    // A preset manager whose product description a test may set.
    struct DescribedPresets : WrapperLib::PresetManager
    {
        using WrapperLib::PresetManager::PresetManager;
        // Answers for whatever instrument is asked about. It is empty until a test sets it, which
        // is how the Help entries meet a product without addresses.
        std::string GetProductDescription(int32_t) override { return description; }
        bool IsSoundDesignMode() override { return soundDesign; }
        std::string description;
        bool soundDesign = false;
    };
    // The order of these members matters: they are destroyed from the last to the first, so the
    // builder goes before the root and the rig it points to. Declaring the rig or the root below
    // the builder would leave it with pointers to destroyed objects.
    PresetMenuTesting::PresetMenuRigOf<DescribedPresets> rig;
    // Points to the same controller as rig.browser, but by its test type, which gives access to
    // the recorded and the put-off loads. The manager owns it.
    ToolbarLoadingController* loading = nullptr;
    DeclarativeUI::testing::ViewFolder folder;
    SmartComponent root{"root"};
    DeclarativeUI::UIBuilder builder{&rig.manager, nullptr, &root, 0};
};

// Covers the bar's life: a complete view registers its bar with the controller, taking the view
// away ends that registration, and a view that lacks a needed part fails to build with a message
// that names the trouble.
TEST_F(BrowserToolbarPresetTest, TheMainBarNeedsItsFiveButtonsAndRegistersUntilItGoes)
{
    ASSERT_EQ(Build(kAllChildren), "");
    EXPECT_EQ(rig.browser->Toolbar().Get(), Bar());
    // A closed editor's bar is no longer called.
    root.ClearRecordedChildren();
    // Emptying the component list destroys the bar. The controller's link must then read as null,
    // since the controller outlives the views and would otherwise call a bar that no longer
    // exists.
    builder.GetShared().mComponents.clear();
    EXPECT_EQ(rig.browser->Toolbar().Get(), nullptr);
    // Any one of the five missing ends the build; the library button may.
    for (const char* missing : {"Toolbar_Preset_Preset", "Toolbar_Preset_Previous", "Toolbar_Preset_Next",
                                "Toolbar_Preset_Favorite", "Toolbar_Settings_Button"})
    {
        std::string children = kAllChildren;
        // The title is sought with its quotes, so only the whole title matches. The replacement
        // starts at at + 1, behind the opening quote, and leaves the closing one: the component is
        // still built, only under the title "Other".
        const size_t at = children.find(std::string("\"") + missing + "\"");
        children.replace(at + 1, std::string(missing).size(), "Other");
        EXPECT_NE(Build(children).find("Missing at least one mandatory button"), std::string::npos)
            << missing;
    }
    // Saving as needs the view's save popup.
    EXPECT_NE(Build(kAllChildren, {}, "")
                  .find("[(in BrowserToolbarPreset)] Mandatory component PresetSavePopup not found."),
              std::string::npos);
    // Here a component has the right title but is a plain one, so the lookup succeeds and the type
    // check is what fails. That gives its own message, apart from the one for a popup that is not
    // there.
    EXPECT_NE(Build(kAllChildren, {}, R"(<smartcomponent title="PresetSavePopup" x="0" y="0" w="9" h="9"/>)")
                  .find("[(in BrowserToolbarPreset)] Mandatory component PresetSavePopup has wrong type."),
              std::string::npos);
}

// The main bar's menu icons are glyphs of its look's icon font, centred.
TEST_F(BrowserToolbarPresetTest, TheMainBarLaysItsMenuIconsOutInTheIconFont)
{
    // The root is given a pointer to this local object, so it has to be taken back before the test
    // returns. That is why the checks below are expectations and the loop tests bar for null
    // itself: an assertion would return early and leave the root with a look that is gone.
    struct IconLook : BaseLookAndFeel
    {
        IconLook() : BaseLookAndFeel("icons") {}
        juce::Font GetIconFont() override { return juce::Font("Menu Icons", 13.0f, juce::Font::plain); }
    } look;
    root.setLookAndFeel(&look);
    const std::string built = Build(kAllChildren);
    BrowserToolbarPreset* bar = Bar();
    // The glyphs in the order of the bar's icons, with repeats where two entries share one. The
    // loop runs over the bar's own icon count, so an icon added to the bar needs its glyph added
    // here as well.
    const juce::juce_wchar glyphs[] = {0xEA1C, 0xEA1C, 0xEA1A, 0xEA1B, 0xEA1B, 0xEB2B,
                                       0xE90E, 0xE914, 0xE90F, 0xE982, 0xEA12, 0xE9F5};
    for (size_t i = 0; bar != nullptr && i < bar->GetMenuIcons().size(); ++i)
    {
        const auto& icons = bar->GetMenuIcons();
        SCOPED_TRACE(i);
        EXPECT_EQ(icons[i].getText(), juce::String::charToString(glyphs[i]));
        EXPECT_EQ(icons[i].getFont().getTypefaceName(), "Menu Icons");
        EXPECT_EQ(icons[i].getJustification().getFlags(), 36);
    }
    root.setLookAndFeel(nullptr);
    EXPECT_EQ(built, "");
    EXPECT_NE(bar, nullptr);
}

// An arrow may have left its toggle on when a save as opened the popup.
TEST_F(BrowserToolbarPresetTest, TheSavePopupHoldsTheStepsAndItsClosingShowsTheArrowsOff)
{
    MakeCurrent("Alpha");
    std::string children = kAllChildren;
    // The plain arrows of the usual view have no toggle state. Replacing the start of each element
    // makes them toggle buttons and keeps the rest of the element, its place and size, unchanged.
    for (const std::string arrow : {"Previous", "Next"})
    {
        const std::string old = R"(<smartcomponent title="Toolbar_Preset_)" + arrow;
        children.replace(children.find(old), old.size(),
                         R"(<button toggle="1" title="Toolbar_Preset_)" + arrow);
    }
    ASSERT_EQ(Build(children), "");
    std::vector<ButtonBase*> arrows;
    for (const char* name : {"Toolbar_Preset_Previous", "Toolbar_Preset_Next"})
    {
        arrows.push_back(dynamic_cast<ButtonBase*>(builder.FindComponent(name)));
        ASSERT_NE(arrows.back(), nullptr) << name;
        // Put on by hand to stand for an arrow that was still lit when the popup opened. The
        // popup's opening leaves it lit, and only the closing below puts it out.
        arrows.back()->SetToggleState(true);
    }
    SignalInfo slot;
    ASSERT_TRUE(Bar()->GetSlot("SaveAs", slot));
    boost::any_cast<std::function<void()>>(slot.object)();
    auto* popup = dynamic_cast<PresetSavePopup*>(builder.FindComponent("PresetSavePopup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(arrows[0]->GetToggleState());
    // While it shows, the bar steps to no other preset, and the browser
    // says a pop-up shows (the keyboards' browsing waits too).
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(rig.browser->IsPopupShowing());
    ASSERT_TRUE(Bar()->GetSlot("LoadPreviousOrNextPreset", slot));
    // The slot takes 1 for the next preset and 0 for the previous one. Both ways of stepping, the
    // slot and the button's click, are tried while the popup shows, and neither may leave a load
    // pending or change the name.
    boost::any_cast<std::function<void(int)>>(slot.object)(1);
    Click("Toolbar_Preset_Next");
    EXPECT_FALSE(Bar()->IsLoadPending());
    EXPECT_EQ(Shown(), "Alpha");
    popup->CloseComponent();
    EXPECT_FALSE(rig.browser->IsPopupShowing());
    for (const ButtonBase* arrow : arrows)
        EXPECT_FALSE(arrow->GetToggleState());
}

// Five clicks move the shown name five rows on, yet no request is made until the wait ends, and
// then just one, for the last row. Without that, every preset passed on the way would be loaded.
TEST_F(BrowserToolbarPresetTest, QuickStepsShowAtOnceAndLoadOnlyTheLastTargetOnce)
{
    MakeCurrent("Alpha");
    ASSERT_EQ(Build(kAllChildren, R"(preset-load-delay="50")"), "");
    BrowserToolbarPreset* bar = Bar();
    LoadCounter counter;
    // Added after Alpha was made current, so the count starts at 0. The counter is a local object
    // and is removed at the end, before it goes out of scope while the manager lives on.
    rig.manager.AddListener(&counter);
    for (int step = 1; step <= 5; ++step)
    {
        Click("Toolbar_Preset_Next");
        EXPECT_EQ(Shown(), RowAfter("Alpha", step)) << step;
        EXPECT_TRUE(bar->IsLoadPending());
    }
    // Three views of the same fact: the manager reported no load, the controller got no request,
    // and the preset that plays is still Alpha, though the bar has been showing others.
    EXPECT_EQ(counter.loads, 0);
    EXPECT_TRUE(loading->loads.empty());
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Alpha");
    // Does at once what the end of the delay would do, so the test neither sleeps nor depends on
    // the timer.
    bar->LoadNavigationTarget();
    EXPECT_FALSE(bar->IsLoadPending());
    ASSERT_EQ(loading->loads.size(), 1u);
    EXPECT_EQ(loading->loads[0].origin, PresetLoadOrigin::kAsynchronous);
    EXPECT_EQ(loading->loads[0].part, 0);
    const std::string target = RowAfter("Alpha", 5);
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, target);
    // The slot steps back the same way, wrapping round the list's start.
    SignalInfo slot;
    ASSERT_TRUE(bar->GetSlot("LoadPreviousOrNextPreset", slot));
    // The argument 0 asks for the preset before. The step counts from the preset just loaded, so
    // it lands one row before the fifth step's target.
    boost::any_cast<std::function<void(int)>>(slot.object)(0);
    EXPECT_EQ(Shown(), RowAfter(target, -1));
    bar->LoadNavigationTarget();
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, RowAfter(target, -1));
    rig.manager.RemoveListener(&counter);
}

// Steps 100 ms apart on a busy machine: a step's load lands while the next
// step waits for its delay, and the step after goes on from the waiting one.
TEST_F(BrowserToolbarPresetTest, AStepTakenWhileTheOneBeforeWaitsGoesOnFromIt)
{
    MakeCurrent("Alpha");
    ASSERT_EQ(Build(kAllChildren, R"(preset-load-delay="50")"), "");
    BrowserToolbarPreset* bar = Bar();
    // From here the trace is: the first step's load is accepted but held back, the second step
    // aims at row 2 after Alpha and waits, then the first load lands and row 1 becomes current.
    loading->deferAsynchronous = true;
    Click("Toolbar_Preset_Next");
    bar->LoadNavigationTarget();
    Click("Toolbar_Preset_Next");
    ASSERT_TRUE(bar->IsLoadPending());
    loading->FinishDeferredLoads();
    ASSERT_EQ(rig.manager.GetCurrentPreset().id.name, RowAfter("Alpha", 1));
    // The landing of row 1 must not pull the name back from row 2, which still waits. The next
    // click then goes on from row 2 to row 3. Counting from the loaded preset instead would give
    // row 2 again, and a quick user would seem to lose a step.
    EXPECT_EQ(Shown(), RowAfter("Alpha", 2));
    Click("Toolbar_Preset_Next");
    EXPECT_EQ(Shown(), RowAfter("Alpha", 3));
    bar->LoadNavigationTarget();
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, RowAfter("Alpha", 3));
    // Once the last choice has landed the steps go from the loaded preset.
    MakeCurrent("Alpha");
    Click("Toolbar_Preset_Previous");
    EXPECT_EQ(Shown(), RowAfter("Alpha", -1));
    // Loads the step that still waits, so none is pending when the test ends.
    bar->LoadNavigationTarget();
}

// With no listed preset playing (none loaded yet, or the list filtered away
// from it) either arrow starts at the list's first preset.
TEST_F(BrowserToolbarPresetTest, WithNothingListedPlayingEitherArrowStartsAtTheFirstPreset)
{
    struct Case
    {
        const char* what;
        const char* arrow;
        bool filteredAway;
    };
    for (const Case& c : {Case{"nothing loaded", "Toolbar_Preset_Next", false},
                          Case{"nothing loaded", "Toolbar_Preset_Previous", false},
                          Case{"filtered away", "Toolbar_Preset_Next", true},
                          Case{"filtered away", "Toolbar_Preset_Previous", true}})
    {
        SCOPED_TRACE(std::string(c.what) + " " + c.arrow);
        ASSERT_EQ(Build(kAllChildren, R"(preset-load-delay="50")"), "");
        // The cases run on one library, so each begins by wiping what the one before left: no
        // current preset and no row remembered as the place to browse from.
        rig.browser->ClearCurrentPreset();
        rig.browser->GetModel()->browseIndex = -1;
        if (c.filteredAway)
        {
            // Delta plays; the list shows the keys, Alpha and Gamma.
            MakeCurrent("Delta");
            // The selection is set without notice, so the list does not change yet; the
            // FilterPresetList call that follows applies it. The check for 2 rows makes sure that
            // Delta really is out of the list before the arrow is tried.
            rig.browser->FilterLists().Types().SetSelectedItems({"Keys"}, /*notify=*/false);
            rig.browser->FilterPresetList({.refilter = true, .revealCurrent = true});
            ASSERT_EQ(rig.browser->GetRows().size(), 2u);
        }
        Click(c.arrow);
        EXPECT_EQ(Shown(), rig.browser->GetRows().front().id.name);
        Bar()->LoadNavigationTarget();
        EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, rig.browser->GetRows().front().id.name);
        // Takes the type filter off again, also for the cases that set none, so that the next one
        // starts with the full list.
        rig.browser->FilterLists().Types().SetSelectedItems({}, /*notify=*/false);
        rig.browser->FilterPresetList({.refilter = true, .revealCurrent = true});
    }
}

// With the live playlist on, the arrows load its neighbouring presets, not
// the list's, drop a list step still waiting and stop at the playlist's ends.
TEST_F(BrowserToolbarPresetTest, WithTheLivePlaylistOnTheArrowsLoadItsNeighbours)
{
    MakeCurrent("Alpha");
    ASSERT_EQ(Build(kAllChildren, R"(preset-load-delay="50")"), "");
    BrowserToolbarPreset* bar = Bar();
    // Leaves a step in the list waiting, aimed at the row just after Alpha. The playlist below
    // holds the second and third rows after Alpha, so this step's landing could not be mistaken
    // for one of the playlist's presets.
    Click("Toolbar_Preset_Next");
    ASSERT_TRUE(bar->IsLoadPending());
    auto& playlists = dynamic_cast<PlaylistController&>(*rig.browser->GetPlaylistController());
    const std::string first = RowAfter("Alpha", 2);
    const std::string second = RowAfter("Alpha", 3);
    std::string name = "Gig";
    std::string error;
    ASSERT_TRUE(playlists.CreatePlaylist(name, error, false,
                                         {rig.browser->FindPresetFilePath(rig.Find(first)),
                                          rig.browser->FindPresetFilePath(rig.Find(second))}))
        << error;
    playlists.SetPlaylist("Gig");
    playlists.SetPlaylistViewOpen(true);
    ASSERT_TRUE(rig.browser->IsPlaylistActive());
    // Alpha is not in the playlist, so the first "next" starts at its first preset. The third
    // "next" finds no further one and stays on the second, and the last "previous" stays on the
    // first in the same way.
    const struct
    {
        const char* button;
        std::string current;
    } steps[] = {
        {"Toolbar_Preset_Next", first},     {"Toolbar_Preset_Next", second},
        {"Toolbar_Preset_Next", second},    {"Toolbar_Preset_Previous", first},
        {"Toolbar_Preset_Previous", first},
    };
    for (const auto& step : steps)
    {
        Click(step.button);
        EXPECT_FALSE(bar->IsLoadPending()) << step.button;
        EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, step.current) << step.button;
    }
    // Three loads, the playlist's: the waiting list step never lands.
    EXPECT_EQ(loading->loads.size(), 3u);
    // Closes the playlist's view again, so that the playlist no longer steers the arrows.
    playlists.SetPlaylistViewOpen(false);
}

// Views react to these signals one after the other, so their order is part of what is checked: a
// load is stopped and announced before the new name and the preview state are told.
TEST_F(BrowserToolbarPresetTest, LoadsAndChangesAreToldInOrderWithTheChangedMark)
{
    ASSERT_EQ(Build(kAllChildren), "");
    BrowserToolbarPreset* bar = Bar();
    std::vector<std::string> told;
    for (const char* name : {"StopLoadPreset", "LoadPreset", "LoadPresetMulti", "LoadAnyPreset"})
    {
        SignalInfo info;
        ASSERT_TRUE(bar->GetSignal(name, info)) << name;
        // All four signals write into one vector, which is what makes their order visible.
        // LoadPresetMulti is recorded too, although a single preset must not cause it; its absence
        // from the expected list is the check.
        boost::any_cast<boost::signals2::signal<void()>*>(info.object)
            ->connect([&told, name] { told.push_back(name); });
    }
    SignalInfo info;
    ASSERT_TRUE(bar->GetSignal("ChangeCurrentPresetName", info));
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.object)
        ->connect([&](const std::string& text) { told.push_back("name " + text); });
    ASSERT_TRUE(bar->GetSignal("IsPreviewMode", info));
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&](int previewing) { told.push_back("preview " + std::to_string(previewing)); });
    MakeCurrent("Gamma");
    EXPECT_EQ(told, (std::vector<std::string>{"StopLoadPreset", "LoadPreset", "LoadAnyPreset", "name Gamma",
                                              "preview 0"}));
    // A preset the store plays is shown as its preview.
    told.clear();
    // The flag is on only while the preset is made current, because the bar reads it when it hears
    // of the load. Left on, it would mark the later presets of this test as previews too.
    rig.manager.SetStorePreview(true);
    MakeCurrent("Gamma");
    rig.manager.SetStorePreview(false);
    EXPECT_EQ(told.back(), "preview 1");
    told.clear();
    // Setting the flag and giving the notice are two steps, and the bar shows the mark upon the
    // notice. An edit tells the name only, with "*" after it, and none of the load signals.
    rig.manager.SetCurrentPresetModified(true);
    rig.manager.NotifyPresetModified(0);
    EXPECT_EQ(told, std::vector<std::string>{"name Gamma*"});
    EXPECT_EQ(Shown(), "Gamma*");

    // The keys step and mark as the buttons do.
    EXPECT_TRUE(bar->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(Shown(), RowAfter("Gamma", 1));
    EXPECT_TRUE(bar->IsLoadPending());
    // At this point the step made by the down key is still waiting. The shortcut loads that preset
    // first and marks it, so the favourite goes to the preset whose name is on the bar and not to
    // Gamma. A key the bar does not know, as below, is answered with false so that others can have
    // it.
    EXPECT_TRUE(bar->keyPressed(juce::KeyPress('l', juce::ModifierKeys::commandModifier, 0)));
    // It marks the preset the bar shows, loaded first.
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, RowAfter("Gamma", 1));
    EXPECT_TRUE(rig.manager.GetCurrentPreset().id.isFavorite);
    EXPECT_FALSE(bar->keyPressed(juce::KeyPress('x')));
}

// Cutting must touch only what the button displays. The signal still carries the whole name with
// its mark, as other views may have more room. Both kinds of name component are tried, as each may
// take its text in its own way.
TEST_F(BrowserToolbarPresetTest, TheNameButtonShowsTheNameCutToFitWithItsChangedMark)
{
    // The product's preset loader and a name button of the view's own, both
    // too narrow for the names.
    const std::string others =
        std::string(kAllChildren).substr(std::string(kAllChildren).find("<smartcomponent"));
    for (const char* button :
         {R"(<presetloader title="Toolbar_Preset_Preset" x="0" y="0" w="30" h="24" current-preset="1"/>)",
          R"(<smartcomponent title="Toolbar_Preset_Preset" x="0" y="0" w="30" h="24"/>)"})
    {
        SCOPED_TRACE(button);
        // The second turn starts with the mark that the first one set, so it is cleared before the
        // new view is built.
        rig.manager.SetCurrentPresetModified(false);
        ASSERT_EQ(Build(button + others), "");
        std::vector<std::string> names;
        RecordNames(names);
        MakeCurrent("Gamma");
        EXPECT_EQ(Shown(), "Gamma");
        names.clear();
        rig.manager.SetCurrentPresetModified(true);
        rig.manager.NotifyPresetModified(0);
        const std::string cut = Shown();
        // Asserted because the next line subtracts 4 from the size: for a shorter text the
        // unsigned result would wrap round, and substr would throw instead of reporting a failed
        // check.
        ASSERT_GE(cut.size(), 4u);
        EXPECT_EQ(cut.substr(cut.size() - 4), "...*");
        // How many letters fit depends on the font, so only the form is checked. A text such as
        // "Ga...*" has "...*" as its last 4 characters, and the "Ga" before them must be a start
        // of "Gamma"; rfind from position 0 tests just that.
        EXPECT_EQ(std::string("Gamma").rfind(cut.substr(0, cut.size() - 4), 0), 0u) << cut;
        EXPECT_EQ(names, std::vector<std::string>{"Gamma*"});
        // The same text again tells nothing.
        names.clear();
        // The same name with the same mark would be told again on each further edit if the bar did
        // not compare it with what it told last.
        rig.manager.NotifyPresetModified(0);
        EXPECT_TRUE(names.empty());
        // A one-character name that does not fit shows bare, without its mark.
        builder.FindComponent("Toolbar_Preset_Preset")->setSize(1, 24);
        PresetData single;
        single.id.name = "X";
        rig.manager.SetCurrentPreset(single, "", 0);
        EXPECT_EQ(Shown(), "X");
        rig.manager.NotifyPresetModified(0);
        EXPECT_EQ(Shown(), "X");
    }
}

// While a preset is being prepared, its parameters change the manager's state before it becomes
// the shown preset. Showing the mark then would put "*" on the old name. The second half makes
// sure that this holding back ends when a load fails.
TEST_F(BrowserToolbarPresetTest, NameChangesWaitForAPreparedLoadButNotForAFailedOne)
{
    ASSERT_EQ(Build(kAllChildren), "");
    std::vector<std::string> names;
    RecordNames(names);
    MakeCurrent("Gamma");
    names.clear();
    PresetLoader& loader = rig.manager.GetLoader();

    // While a load is prepared its changes are not the shown preset's.
    PresetToLoad next;
    next.path = rig.browser->FindPresetFilePath(rig.Find("Beta"));
    PresetData prepared;
    // Stops half-way through a load: the loader has prepared the preset, but it has not become
    // current. The answer kPrepared is asserted, since the silence checked below would prove
    // nothing otherwise.
    ASSERT_EQ(loader.InitPresetToLoad(next, prepared, /*undo=*/false), PresetLoader::kPrepared);
    rig.manager.SetCurrentPresetModified(true);
    rig.manager.NotifyPresetModified(0);
    EXPECT_EQ(Shown(), "Gamma");
    EXPECT_TRUE(names.empty());
    // Drops the prepared load, so the loader is idle again. The flag is cleared as well, to give
    // the second half a fresh edit to show.
    loader.Reset();
    rig.manager.SetCurrentPresetModified(false);

    // A load that failed leaves nothing prepared: the next edit is shown.
    PresetToLoad missing;
    missing.path = rig.root + "/Missing.preset";
    EXPECT_FALSE(rig.manager.RequestPresetLoad(missing));
    rig.manager.SetCurrentPresetModified(true);
    rig.manager.NotifyPresetModified(0);
    EXPECT_EQ(Shown(), "Gamma*");
    EXPECT_EQ(names, std::vector<std::string>{"Gamma*"});
}

// Saves, imports and deletions change the list: the banner names the
// product and the bar shows and tells the current preset anew.
TEST_F(BrowserToolbarPresetTest, AListChangeShowsTheProductAndTheCurrentPresetAgain)
{
    ASSERT_EQ(Build(std::string(kAllChildren) +
                    R"(<smartcomponent title="Toolbar_banner" x="280" y="0" w="20" h="24" text="x"/>)"),
              "");
    SmartComponent* banner = builder.FindComponent("Toolbar_banner");
    ASSERT_NE(banner, nullptr);
    // The view gave the banner the text "x", so finding the product's name here shows that
    // building the bar already set it.
    EXPECT_EQ(banner->GetText(), "Morv V");
    MakeCurrent("Gamma");
    int loads = 0;
    SignalInfo info;
    ASSERT_TRUE(Bar()->GetSignal("LoadAnyPreset", info));
    // Kept as a scoped connection, declared after the counter: it is cut before the counter goes,
    // so no signal can reach a variable that no longer exists.
    const boost::signals2::scoped_connection link =
        boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([&loads] { ++loads; });
    // Emptied so that the text found after the message must have been written anew, and is not the
    // one left from the build.
    banner->SetText("");
    rig.manager.SendMessage(IPresetManager::kPresetListChangedMessage);
    EXPECT_EQ(banner->GetText(), "Morv V");
    EXPECT_EQ(loads, 1);
}

// Each click turns the mark round, on the manager's current preset and on the button together. The
// button's toggle state is checked apart from the preset, as the bar has to set it itself.
TEST_F(BrowserToolbarPresetTest, TheFavouriteButtonMarksTheCurrentPreset)
{
    MakeCurrent("Gamma");
    ASSERT_EQ(Build(kAllChildren), "");
    auto* heart = dynamic_cast<ButtonBase*>(builder.FindComponent("Toolbar_Preset_Favorite"));
    ASSERT_NE(heart, nullptr);
    EXPECT_FALSE(heart->GetToggleState());
    Click("Toolbar_Preset_Favorite");
    EXPECT_TRUE(rig.manager.GetCurrentPreset().id.isFavorite);
    EXPECT_TRUE(heart->GetToggleState());
    Click("Toolbar_Preset_Favorite");
    EXPECT_FALSE(rig.manager.GetCurrentPreset().id.isFavorite);
    EXPECT_FALSE(heart->GetToggleState());
}

// A click that stores nothing (the disk full) leaves the heart as it was and
// says why.
TEST_F(BrowserToolbarPresetTest, AFavouriteThatCannotBeStoredSaysWhy)
{
    MakeCurrent("Gamma");
    MessagePopup* popup = BuildOnScreenWithMessagePopup();
    ASSERT_NE(popup, nullptr);
    auto* heart = dynamic_cast<ButtonBase*>(builder.FindComponent("Toolbar_Preset_Favorite"));
    ASSERT_NE(heart, nullptr);
    {
        // The limit holds only inside these braces. It is lifted before the checks, so that they
        // run under ordinary conditions and only the click meets a store that cannot be written.
        const Brenvik::testing::NoFileGrowth full;
        ASSERT_TRUE(full.IsLimited());
        Click("Toolbar_Preset_Favorite");
    }
    EXPECT_FALSE(rig.manager.GetCurrentPreset().id.isFavorite);
    EXPECT_FALSE(heart->GetToggleState());
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitleComponent()->GetText(), "Not liked");
    // EFBIG is the error the system gives for a write past a file size limit, and its text must
    // reach the user. It is taken from strerror rather than written out, so the check follows the
    // system's own wording.
    EXPECT_NE(popup->GetMessageComponent()->GetText().find(std::strerror(EFBIG)), std::string::npos)
        << popup->GetMessageComponent()->GetText();
}

// The bar's "popup-*" attributes shape the preset menu its name opens;
// without them the menu lists types, in their order.
TEST_F(BrowserToolbarPresetTest, ThePopupAttributesShapeTheNamesMenu)
{
    ASSERT_EQ(Build(kAllChildren, R"(popup-show-subtype="1" popup-preserve-type-order="0" )"
                                  R"(popup-shown-characs="Warm+Soft[Dark[Bright" )"
                                  R"(popup-show-subtype-for-types="Bass,Keys")"),
              "");
    const PresetPopupMenu& menu = Bar()->GetPresetMenu();
    EXPECT_TRUE(menu.IsShowSubtypes());
    EXPECT_FALSE(menu.IsPreserveTypeOrder());
    // The brackets separate the parts: the first is the menu's name and the others are its values,
    // so "Warm+Soft[Dark[Bright" gives one menu "Warm+Soft" with "Dark" and "Bright". The plus
    // sign stays part of the name. The types for subtypes are split at commas.
    ASSERT_EQ(menu.GetCharacteristicMenus().size(), 1u);
    EXPECT_EQ(menu.GetCharacteristicMenus()[0].name, "Warm+Soft");
    EXPECT_EQ(menu.GetCharacteristicMenus()[0].values, (std::vector<std::string>{"Dark", "Bright"}));
    EXPECT_EQ(menu.mSubtypeTypes, (std::vector<std::string>{"Bass", "Keys"}));
    EXPECT_EQ(menu.mAttachComponent, builder.FindComponent("Toolbar_Preset_Preset"));

    ASSERT_EQ(Build(kAllChildren), "");
    // Fetched again because the second Build destroyed the bar that the earlier reference belonged
    // to.
    const PresetPopupMenu& plain = Bar()->GetPresetMenu();
    EXPECT_FALSE(plain.IsShowSubtypes());
    EXPECT_TRUE(plain.IsPreserveTypeOrder());
    EXPECT_TRUE(plain.GetCharacteristicMenus().empty());
    EXPECT_TRUE(plain.mSubtypeTypes.empty());
}

// A choice in the name's menu: the browser shows the chosen preset (its
// search and filters cleared, and the type, with its subtype where the view
// asks for subtypes, selected when it was picked under one), the bar shows
// it at once and loads it after the delay.
TEST_F(BrowserToolbarPresetTest, AChoiceInTheNamesMenuShowsThePresetInTheBrowserAndLoadsIt)
{
    // Each row names the sub-menus by which Delta is reached and the filters expected afterwards.
    // Going through "All Presets" selects no type, and going through a type or subtype selects it.
    // The subtypes stay empty unless the view asked for them.
    const struct
    {
        const char* attributes;
        const char* bank;
        const char* section;
        std::set<std::string> types;
        std::set<std::string> subtypes;
    } cases[] = {
        {"", "All Packs", "All Presets", {}, {}},
        {"", "All Packs", "Bass", {"Bass"}, {}},
        {"", "Dark", "All Presets", {}, {}},
        {"", "Dark", "Bass", {"Bass"}, {}},
        {R"(popup-show-subtype-for-types="Keys,Bass")", "All Packs", "Sub Bass", {"Bass"}, {"Sub Bass"}},
        {R"(popup-show-subtype="1")", "Dark", "Sub Bass", {"Bass"}, {"Sub Bass"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.attributes) + " " + c.bank + "/" + c.section);
        MakeCurrent("Alpha");
        ASSERT_EQ(Build(kAllChildren, std::string(R"(preset-load-delay="50" )") + c.attributes), "");
        BrowserToolbarPreset* bar = Bar();
        int selected = 0;
        SignalInfo info;
        ASSERT_TRUE(bar->GetSignal("PresetSelectedInToolbar", info));
        boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([&] { ++selected; });
        // The browser narrowed to the bank Bright, which Delta is not in.
        PresetFilterLists& lists = rig.browser->FilterLists();
        // Narrows the list, with notice, so that the chosen preset is not in it. The choice then
        // has to clear this bank filter, or the browser could not show Delta.
        lists.Banks().SetSelectedItems({"Bright"}, /*notify=*/true);
        ASSERT_EQ(rig.browser->GetRows().size(), 2u);

        // Delta in the bank's sub-menu, under the section.
        PresetPopupMenu& menu = bar->GetPresetMenu();
        menu.BuildPopupMenu(PresetPopupMenu::kPackLayout);
        const int32_t id = ItemIdAt(menu.GetMenu(), {c.bank, c.section, "Delta"});
        ASSERT_GT(id, 0) << ::testing::PrintToString(MenuRows(menu.GetMenu()));
        // Applying the result gives the id back when it belongs to a preset entry, and only such
        // an id is passed on to the bar. The menu is never opened, so the test hands over the id
        // that a user's click would have produced.
        ASSERT_EQ(menu.ApplyMenuResult(id), id);
        bar->ApplyPresetListChoice(id);

        EXPECT_EQ(selected, 1);
        EXPECT_TRUE(lists.Banks().GetSelection().empty());
        EXPECT_EQ(lists.Types().GetSelection(), c.types);
        EXPECT_EQ(lists.Subtypes().GetSelection(), c.subtypes);
        EXPECT_EQ(Shown(), "Delta");
        EXPECT_TRUE(bar->IsLoadPending());
        // The browser and the bar already show Delta while Alpha still plays: a choice in the menu
        // goes through the same delay as a step of the arrows.
        EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Alpha");
        bar->LoadNavigationTarget();
        EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Delta");
        // Clears the filters and the bank selection that the choice made, because the next case
        // narrows the list again and counts its rows.
        rig.browser->ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
    }
}

// The bar hands a bank to the browser only while the browser has banks
// chosen; the panel shows when asked.
TEST_F(BrowserToolbarPresetTest, ShowingAPresetsBankInTheResultsNeedsBanksChosen)
{
    ASSERT_EQ(Build(kAllChildren, "",
                    testing::kSavePopup + kMessagePopup +
                        R"(<presetbrowser title="Preset Browser" x="0" y="30" w="300" h="70">
                             <smartfilledcomponent title="List Packs Filter" x="0" y="0" w="200" h="20" item-h="20"/>
                             <smartfilledcomponent title="Grid Types Filter" x="0" y="20" w="200" h="20" item-h="20"/>
                             <smartfilledcomponent title="Browser Sound Banks Filter" x="0" y="40" w="200" h="20"
                               item-h="20"/>
                             <presetbrowserresultlist title="PRL Body" x="0" y="0" w="300" h="70" )" +
                        testing::kResultListStyle + "/></presetbrowser>"),
              "");
    // Collects what the browser view is told about its bank panel, 1 to show it and 0 to hide it.
    std::vector<int> panel;
    SignalInfo info;
    ASSERT_TRUE(builder.FindComponent("Preset Browser")->GetSignal("ShowHideBanksPanel", info));
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&panel](int shown) { panel.push_back(shown); });
    PresetFilterLists& lists = rig.browser->FilterLists();

    // No bank is chosen, so the list already covers all of them. Both the selection and the panel
    // have to stay untouched, even though the panel was asked for.
    Bar()->ShowPresetInResults("Dark", /*showPanel=*/true);
    EXPECT_TRUE(lists.Banks().GetSelection().empty());
    EXPECT_TRUE(panel.empty());

    lists.Banks().SetSelectedItems({"Bright"}, /*notify=*/true);
    Bar()->ShowPresetInResults("Dark", /*showPanel=*/true);
    EXPECT_EQ(lists.Banks().GetSelection(), std::set<std::string>{"Dark"});
    ASSERT_FALSE(panel.empty());
    EXPECT_EQ(panel.back(), 1);
    panel.clear();
    Bar()->ShowPresetInResults("Bright", /*showPanel=*/false);
    EXPECT_EQ(lists.Banks().GetSelection(), std::set<std::string>{"Bright"});
    // The signal may come more than once, so every value told is compared with 0. An empty vector
    // would pass this comparison as well, which is why the next check asks for at least one value.
    EXPECT_EQ(panel, std::vector<int>(panel.size(), 0));
    EXPECT_FALSE(panel.empty());
}

// A view's "extension" and "backup-extension" give the file dialogs their
// patterns (every file shows without them: the archives and preset files
// here have no extension), and a backup file is refused with its reason
// rather than told imported with nothing in it.
TEST_F(BrowserToolbarPresetTest, AViewsExtensionsGiveTheFileDialogsTheirPatterns)
{
    const struct
    {
        const char* attributes;
        const char* imports;
        const char* exports;
    } cases[] = {
        {"", "*", "*"},
        {R"(extension="mvbank")", "*.bplst;*.mvbank", "*.mvbank"},
        {R"(extension="mvbank" backup-extension="mvbak")", "*.bplst;*.mvbank;*.mvbak", "*.mvbank;*.mvbak"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // The extensions are kept by the controller, which outlives the bar. Without this reset a
        // case that names none would still find those of the case before.
        rig.browser->FileExtensions().SetPresetFileExtensions("", "");
        ASSERT_EQ(Build(kAllChildren, c.attributes), "");
        EXPECT_EQ(Bar()->GetImportPatterns(), c.imports);
        EXPECT_EQ(Bar()->GetExportPatterns(), c.exports);
    }
    // The last case left "mvbak" as the backup extension, and this file spells it in capitals. The
    // refusal comes back as the text ImportFrom returns, and the unchanged number of rows shows
    // that nothing was taken in.
    const std::string backup = rig.folder / "Old.MVBAK";
    std::ofstream(backup, std::ios::binary) << std::string("PK\x03\x04", 4) << "old";
    const size_t before = rig.browser->GetRows().size();
    EXPECT_EQ(Bar()->ImportFrom(backup), "Old.MVBAK is a backup file, which cannot be imported.");
    EXPECT_EQ(rig.browser->GetRows().size(), before);
}

// A heart elsewhere (the list's, on the playing preset's row, which need not
// be the list's current row) shows on the bar at once, and the bar's next
// click undoes it.
TEST_F(BrowserToolbarPresetTest, TheBarsHeartFollowsALikeGivenElsewhere)
{
    MakeCurrent("Gamma");
    ASSERT_EQ(Build(kAllChildren), "");
    auto* heart = dynamic_cast<ButtonBase*>(builder.FindComponent("Toolbar_Preset_Favorite"));
    ASSERT_NE(heart, nullptr);
    const std::string path = rig.browser->FindPresetFilePath(rig.Find("Gamma"));
    const int64_t key = rig.browser->GetModel()->GetPresetKeyIdFromPath(path);
    // Reads the mark anew from the library by the file's path, so it shows what was stored and not
    // what the bar or the manager remembers.
    const auto liked = [&] { return rig.browser->GetPresetInfoByPath(path).id.isFavorite; };

    // Marks the preset as the list's heart would, by its key and without notice to the views. The
    // bar must show it all the same, as its next click turns round the state it shows: with a
    // stale heart, that click would like the preset again instead of undoing it.
    ASSERT_TRUE(rig.browser->SetFavorite(key, true, /*notifyViews=*/false, -1, true));
    EXPECT_TRUE(liked());
    EXPECT_TRUE(rig.manager.GetCurrentPreset().id.isFavorite);
    EXPECT_TRUE(heart->GetToggleState());
    Click("Toolbar_Preset_Favorite");
    EXPECT_FALSE(liked());
    EXPECT_FALSE(heart->GetToggleState());
}

// The heart marks the preset the bar shows: a step's preset that waits to
// load is loaded first; one whose load is under way has its file marked,
// and the loaded preset keeps the mark.
TEST_F(BrowserToolbarPresetTest, TheHeartMarksThePresetTheBarShows)
{
    MakeCurrent("Alpha");
    ASSERT_EQ(Build(kAllChildren, R"(preset-load-delay="50")"), "");
    BrowserToolbarPreset* bar = Bar();
    auto* heart = dynamic_cast<ButtonBase*>(builder.FindComponent("Toolbar_Preset_Favorite"));
    ASSERT_NE(heart, nullptr);
    const auto liked = [&](const std::string& name) {
        return rig.browser->GetPresetInfoByPath(rig.browser->FindPresetFilePath(rig.Find(name)))
            .id.isFavorite;
    };

    Click("Toolbar_Preset_Next");
    const std::string first = RowAfter("Alpha", 1);
    ASSERT_TRUE(bar->IsLoadPending());
    // The preset still waits here, so the click loads it first. Had the mark gone to the current
    // preset, Alpha would be liked now, which the check on Alpha rules out.
    Click("Toolbar_Preset_Favorite");
    EXPECT_FALSE(bar->IsLoadPending());
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, first);
    EXPECT_TRUE(rig.manager.GetCurrentPreset().id.isFavorite);
    EXPECT_TRUE(liked(first));
    EXPECT_FALSE(liked("Alpha"));
    EXPECT_TRUE(heart->GetToggleState());

    // The next step shows its own preset's mark at once.
    Click("Toolbar_Preset_Next");
    const std::string second = RowAfter(first, 1);
    EXPECT_EQ(Shown(), second);
    EXPECT_FALSE(heart->GetToggleState());

    // Holds the load back, so that the bar shows the second preset while the manager still has the
    // first as its current one. The click now has to mark by file, since there is no loaded preset
    // to mark.
    loading->deferAsynchronous = true;
    bar->LoadNavigationTarget();
    ASSERT_EQ(rig.manager.GetCurrentPreset().id.name, first);
    Click("Toolbar_Preset_Favorite");
    EXPECT_TRUE(liked(second));
    EXPECT_TRUE(liked(first));
    EXPECT_TRUE(heart->GetToggleState());
    // Load reads the file that was marked meanwhile, so the preset arrives with the mark already
    // set and the heart stays on.
    loading->FinishDeferredLoads();
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, second);
    EXPECT_TRUE(rig.manager.GetCurrentPreset().id.isFavorite);
    EXPECT_TRUE(heart->GetToggleState());
}

// Builds the bars directly, as the menus depend only on the constructor's values, the manager and
// the browser's state, not on a view.
TEST_F(BrowserToolbarPresetTest, TheSettingsMenuFollowsSavingTheHostAndTheTemplate)
{
    MakeCurrent("Gamma");
    struct Case
    {
        bool enableSave;
        int32_t host;
        std::vector<std::string> rows;
    };
    // Without saving, the whole upper part is left out, with its separator, so the menu begins
    // with the window's size. For host 1 the zoom entries also name their keys. "Export Bank"
    // lists only the user's bank here, as factory banks are not offered.
    const std::vector<Case> cases{
        {true,
         0,
         {"Save Preset=", "Save Preset As...=", "Delete Preset=", "Save as Opening Preset=", "Import...=",
          "Export>{Export Preset...=;Export Bank>{Mine=;};}", "-", "Resize Window>{Zoom Out=;Zoom In=;}", "-",
          "Tutorials=", "Help>{User Manual=;FAQ=;}", "About="}},
        {false,
         1,
         {"Resize Window>{Zoom Out (Cmd -)=;Zoom In (Cmd +)=;}", "-",
          "Tutorials=", "Help>{User Manual=;FAQ=;}", "About="}},
    };
    for (const Case& c : cases)
    {
        BrowserToolbarPreset bar("bar", &rig.manager, false, c.host, 0);
        bar.SetEnableSave(c.enableSave);
        EXPECT_EQ(MenuRowTexts(bar.BuildSettingsMenu()), c.rows) << c.host;
    }
    // With the template on disk, "New Preset" leads.
    const std::string path = rig.browser->GetDefaultPresetPath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The content does not matter for the menu: that the file exists at the template's path is
    // enough to bring up "New Preset".
    std::ofstream(path) << "x";
    BrowserToolbarPreset bar("bar", &rig.manager, false, 0, 0);
    EXPECT_EQ(MenuRowTexts(bar.BuildSettingsMenu()).front(), "New Preset=");
    // A factory preset cannot be saved over: the entry is disabled.
    MakeCurrent("Alpha");
    const juce::PopupMenu presetMenu = bar.BuildPresetMenu();
    for (juce::PopupMenu::MenuItemIterator it(presetMenu); it.next();)
    {
        if (it.getItem().text == "Save Preset")
        {
            EXPECT_FALSE(it.getItem().isEnabled);
        }
        // Nor deleted.
        EXPECT_NE(it.getItem().text, "Delete Preset");
    }
    // Two selected presets cannot be saved as one, nor open new instances.
    rig.browser->ListState().SetSelectedRows({0, 1});
    const juce::PopupMenu settings = bar.BuildSettingsMenu();
    for (juce::PopupMenu::MenuItemIterator it(settings); it.next();)
        if (it.getItem().text == "Save Preset As..." || it.getItem().text == "Save as Opening Preset")
        {
            EXPECT_FALSE(it.getItem().isEnabled) << it.getItem().text;
        }
    // The stand-alone shell keeps no opening preset.
    BrowserToolbarPreset standalone("bar", &rig.manager, true, 0, 0);
    // The search is for a part of the text, so it would catch both a plain and a renamed opening
    // entry. The other rows of the stand-alone menu are left open here.
    for (const std::string& row : MenuRowTexts(standalone.BuildSettingsMenu()))
        EXPECT_EQ(row.find("Opening"), std::string::npos) << row;
}

// The bar built from a view takes the builder's host and shell, the view's
// playlists switch and its load delay as an expression.
TEST_F(BrowserToolbarPresetTest, TheViewsBarTakesTheHostTheShellAndThePlaylistsSwitch)
{
    MakeCurrent("Gamma");
    IPlaylistController& playlists = *rig.browser->GetPlaylistController();
    std::string gig = "Gig";
    std::string error;
    ASSERT_TRUE(playlists.CreatePlaylist(gig, error, false, {})) << error;
    const auto has = [](const juce::PopupMenu& menu, const std::string& start)
    {
        const std::vector<std::string> rows = MenuRowTexts(menu);
        return std::any_of(rows.begin(), rows.end(),
                           [&](const std::string& row) { return row.rfind(start, 0) == 0; });
    };
    // Each case gives the builder's values and the entries to expect. The opening preset needs
    // both a plug-in and a suitable host: host 7 lacks it, and so does the stand-alone shell with
    // host 0. Without a constant in the view, playlists are on.
    struct Case
    {
        bool standalone;
        int32_t host;
        const char* playlists; // the view's IS_USING_PLAYLISTS, or none
        bool opening;
        bool playlistMenu;
    };
    for (const Case& c : {Case{false, 0, nullptr, true, true}, Case{false, 7, "1", false, true},
                          Case{true, 0, "0", false, false}})
    {
        builder.GetShared().mStandalone = c.standalone;
        builder.GetShared().mHostFamily = c.host;
        // Build empties only the components, so constants from the case before would remain. The
        // erase makes the first case truly one without a setting, and the values have to be in
        // place before Build, as the bar takes them then.
        builder.GetShared().mNumericConstants.erase("IS_USING_PLAYLISTS");
        if (c.playlists != nullptr)
            builder.GetShared().mNumericConstants["IS_USING_PLAYLISTS"] = std::stod(c.playlists);
        ASSERT_EQ(Build(kAllChildren, R"(preset-load-delay="2 * 15")"), "");
        const std::string name = std::to_string(c.standalone) + "/" + std::to_string(c.host);
        EXPECT_EQ(has(Bar()->BuildSettingsMenu(), "Save as Opening Preset"), c.opening) << name;
        EXPECT_EQ(has(Bar()->BuildPresetMenu(), "Add To Playlist"), c.playlistMenu) << name;
        EXPECT_EQ(has(Bar()->BuildPresetMenu(), rig.browser->GetModel()->GetTags(true).front().displayName),
                  !c.standalone)
            << name;
        // The attribute was given as "2 * 15", so 30 shows that it was worked out as an
        // expression; a reader that stops at the first number would give 2.
        EXPECT_EQ(Bar()->GetPresetLoadDelay(), 30) << name;
    }
}

// The Help entries open the product's addresses with the system's opener;
// when there is no address, or the system cannot open one, the message
// popup says so instead of nothing happening.
TEST_F(BrowserToolbarPresetTest, TheHelpEntriesOpenTheirAddressOrSayWhyNot)
{
    MessagePopup* popup = BuildOnScreenWithMessagePopup();
    ASSERT_NE(popup, nullptr);
    const auto choose = [&](const std::string& entry)
    {
        // Hidden before each choice, so a popup seen afterwards belongs to this entry. The
        // iterator goes into sub-menus, where the Help entries are, and the menu is kept in a
        // variable so that it lives while its action runs.
        popup->Hide();
        const juce::PopupMenu menu = Bar()->BuildSettingsMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().text == juce::String(entry) && it.getItem().action)
                it.getItem().action();
    };
    // An opener that notes the address it was given.
    const std::string opened = folder / "opened.txt";
    folder.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
    std::filesystem::permissions(folder / "bin/xdg-open", std::filesystem::perms::owner_all);
    Brenvik::testing::ScopedEnvironment path("PATH", (folder / "bin").c_str());

    choose("User Manual");
    ASSERT_TRUE(popup->isVisible()) << "no address";
    EXPECT_EQ(popup->GetMessageComponent()->GetText(),
              "This installation names no address for the user manual.");

    // The manual and the FAQ have an address each, under their own keys. The choice below is the
    // FAQ, so an opener given the other one would be noticed.
    rig.manager.description =
        R"({"ResourcesUrl": "https://example.org/manual", "FAQUrl": "https://example.org/faq"})";
    choose("FAQ");
    EXPECT_FALSE(popup->isVisible());
    // The opener is a process of its own and may finish after the choice returns. The file exists
    // for a moment before it is filled, so both its existence and its whole content are waited
    // for.
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&]
        {
            return std::filesystem::exists(opened) &&
                   Brenvik::testing::ReadWhole(opened) == "https://example.org/faq";
        }))
        << "the opener was not given the address";

    // No opener on the system.
    Brenvik::testing::ScopedEnvironment empty("PATH", (folder / "none").c_str());
    choose("User Manual");
    ASSERT_TRUE(popup->isVisible()) << "no opener";
    EXPECT_EQ(
        popup->GetMessageComponent()->GetText(),
        "The user manual could not be opened in a web browser.\nIts address is https://example.org/manual.");
}

// A preset that failed its signature check cannot be saved over, imported
// over or exported.
TEST(BrowserToolbarPresetLocked, ALockedPresetDisablesSavingImportAndExport)
{
    struct LockedPresets : WrapperLib::PresetManager
    {
        using WrapperLib::PresetManager::PresetManager;
        // Reports the current preset as locked whatever it is, so no damaged or unsigned file is
        // needed.
        bool IsCurrentPresetLocked() override { return true; }
    };
    PresetMenuTesting::PresetMenuRigOf<LockedPresets> rig;
    BrowserToolbarPreset bar("bar", &rig.manager, false, 0, 0);
    bar.SetEnableSave(true);
    std::vector<std::string> disabled;
    // Notes an entry before it goes into its sub-menu, so the list follows the menu from top to
    // bottom. A std::function is used because the lambda calls itself. "Export Bank" is disabled
    // as a whole, while "Export" above it stays open and does not appear in the list.
    const std::function<void(const juce::PopupMenu&)> walk = [&](const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            if (!it.getItem().isEnabled)
                disabled.push_back(it.getItem().text.toStdString());
            if (it.getItem().subMenu != nullptr)
                walk(*it.getItem().subMenu);
        }
    };
    walk(bar.BuildSettingsMenu());
    EXPECT_EQ(disabled,
              (std::vector<std::string>{"Save Preset", "Save Preset As...", "Save as Opening Preset",
                                        "Import...", "Export Preset...", "Export Bank"}));
}

// Saving over a user's preset needs no question: the file is written and SaveDone is sent once.
// The counter then stays at 1 for a factory preset and for a bar that is gone.
TEST_F(BrowserToolbarPresetTest, APlainSaveWritesTheFileAndTellsSaveDone)
{
    MakeCurrent("Gamma");
    ASSERT_EQ(Build(kAllChildren), "");
    BrowserToolbarPreset* bar = Bar();
    int done = 0;
    SignalInfo info;
    ASSERT_TRUE(bar->GetSignal("SaveDone", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([&] { ++done; });
    const std::string path = rig.browser->FindPresetFilePath(rig.Find("Gamma"));
    // Set back by an hour because file times can be coarse: a save right after the file was made
    // might otherwise carry the same time and look as if nothing had been written.
    std::filesystem::last_write_time(path,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const auto before = std::filesystem::last_write_time(path);
    // The controller's save shortcut reaches the bar.
    rig.browser->RequestToolbarSave(false);
    EXPECT_EQ(done, 1);
    EXPECT_GT(std::filesystem::last_write_time(path), before);
    // A factory preset is not saved over: that asks for the save popup,
    // which this view lacks.
    MakeCurrent("Alpha");
    bar->SaveCurrentPreset(false);
    EXPECT_EQ(done, 1);
    // A bar that is gone no longer answers.
    root.ClearRecordedChildren();
    builder.GetShared().mComponents.clear();
    // Gamma can be saved over, as shown above, so a count that stays at 1 can only come from the
    // bar being gone.
    MakeCurrent("Gamma");
    rig.browser->RequestToolbarSave(false);
    EXPECT_EQ(done, 1);
}

// A save that cannot be made says why, once, in the bar's message popup:
// here a file stands where the bank's folder would be made.
TEST_F(BrowserToolbarPresetTest, ASaveThatCannotBeMadeSaysWhy)
{
    MessagePopup* popup = BuildOnScreenWithMessagePopup();
    ASSERT_NE(popup, nullptr);
    MakeCurrent("Gamma");
    PresetDataId id = rig.Find("Gamma");
    // Only the bank is changed, so the save has to make a folder of that name. The plain file
    // written below already has the name, and the folder cannot be made.
    id.pack = "Blocked";
    const std::string blocked = rig.root + "/Morv V/User/Blocked";
    std::ofstream(blocked) << "not a folder";
    EXPECT_FALSE(Bar()->PopupSaveOk(id));
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetMessageComponent()->GetText(), "The preset cannot be saved: the folder " + blocked +
                                                           " cannot be written (" + blocked +
                                                           " is not a folder)");
}

// A save into a bank on a disk full to its last byte says the system's
// reason in the message popup, from the browser bar's Save As and from the
// preset bar's save popup alike.
TEST_F(BrowserToolbarPresetTest, ASaveOntoAFullDiskSaysWhy)
{
    const std::string bank = rig.root + "/Morv V/User/Full";
    Brenvik::testing::SmallDisk disk(bank, Brenvik::testing::SmallDisk::Kind::kTmpfs, 64);
    // Mounting a disk may not be allowed where the test runs. It is then skipped with the reason,
    // as a full disk cannot be had otherwise.
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.WhyNot();
    MessagePopup* popup = BuildOnScreenWithMessagePopup();
    ASSERT_NE(popup, nullptr);
    MakeCurrent("Gamma");
    // Filled only after the view is up and the preset is current, so that just the save meets the
    // full disk. FillTo answers with what is left free, and 0 is asserted so that a small file
    // cannot slip through.
    ASSERT_EQ(disk.FillTo(0), 0u);
    PresetDataId id = rig.Find("Gamma");
    id.pack = "Full";
    // Kept as functions so that both ways of saving go through the same checks. The bar's way
    // answers false on failure; the loader's is judged by the popup alone.
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"the browser bar's Save As", [&] { EXPECT_FALSE(Bar()->PopupSaveOk(id)); }},
        {"the preset bar's save popup",
         [&]
         {
             auto* loader =
                 dynamic_cast<PresetLoaderComponent*>(builder.FindComponent("Toolbar_Preset_Preset"));
             ASSERT_NE(loader, nullptr);
             loader->OnSaveRequested(id, /*confirmed=*/false);
         }},
    };
    for (const auto& [road, save] : roads)
    {
        SCOPED_TRACE(road);
        popup->setVisible(false);
        save();
        ASSERT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->GetMessageComponent()->GetText(),
                  "The preset cannot be saved: the file " + bank +
                      "/Gamma could not be written: No space left on "
                      "device");
        // The failed save must not leave an empty or half-written file, which the library could
        // later list as a preset.
        EXPECT_FALSE(std::filesystem::exists(bank + "/Gamma"));
    }
}

// The preset menu's "Add To Playlist" onto a disk full to its last byte
// says why in the message popup and adds nothing.
TEST_F(BrowserToolbarPresetTest, ThePresetMenusAddToPlaylistOnAFullDiskSaysWhy)
{
    Brenvik::testing::SmallDisk disk(rig.root + "/Morv V/Playlists",
                                     Brenvik::testing::SmallDisk::Kind::kTmpfs, 256);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.WhyNot();
    MessagePopup* popup = BuildOnScreenWithMessagePopup();
    ASSERT_NE(popup, nullptr);
    IPlaylistController& playlists = *rig.browser->GetPlaylistController();
    std::string name = "Gig";
    std::string error;
    // The playlist is made while there is still room, since making it writes a file. The disk is
    // filled only afterwards, so what fails is adding the preset.
    ASSERT_TRUE(playlists.CreatePlaylist(name, error, false, {})) << error;
    MakeCurrent("Gamma");
    ASSERT_EQ(disk.FillTo(0), 0u);

    const juce::PopupMenu menu = Bar()->BuildPresetMenu();
    // Tells whether the entry was found at all. Without it a missing "Gig" would show up only as a
    // popup that did not open.
    bool ran = false;
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().text == "Gig" && it.getItem().action)
        {
            it.getItem().action();
            ran = true;
            break;
        }
    ASSERT_TRUE(ran);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitleLabelText(), "Add To Playlist");
    EXPECT_EQ(popup->GetMessageComponent()->GetText(),
              "Gamma could not be added to the playlist Gig: No space left on device");
    std::vector<PlaylistSong> songs;
    ASSERT_TRUE(playlists.LoadSongs("Gig", songs));
    EXPECT_TRUE(songs.empty());
    // Counts the entries of the playlist's folder; a default-made directory iterator marks the
    // end. One entry means that the failed copy of the preset left nothing behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rig.root + "/Morv V/Playlists/Gig"),
                            std::filesystem::directory_iterator()),
              1)
        << "the playlist's file alone";
}

// While the chooser of a preset's export is open the shared popup says that
// an export waits; its end closes the popup, a failure shows why in it.
TEST_F(BrowserToolbarPresetTest, APresetsExportWaitsInThePopupUntilItEnds)
{
    MessagePopup* popup = BuildOnScreenWithMessagePopup();
    ASSERT_NE(popup, nullptr);
    MakeCurrent("Gamma");
    const std::string out = rig.folder / "out";
    std::filesystem::create_directories(out);
    struct Case
    {
        std::string chosen;
        bool staysOpen;
    };
    // An empty choice is a cancelled chooser, the second is a file that can be written, and the
    // third lies in a folder that does not exist. Only the last fails, and only then does the
    // popup stay.
    for (const Case& c : std::vector<Case>{{"", false}, {out + "/gamma", false}, {out + "/none/x", true}})
    {
        bool waited = false;
        // The hook takes the place of the file chooser and is called while the popup should say
        // "wait". It looks at the popup before it calls done, as done ends the export and with it
        // the waiting text.
        Bar()->chooseSaveFile =
            [&](const std::string& title, const std::string&, BrowserToolbarPreset::FileChoice done)
        {
            EXPECT_EQ(title, "Export Preset Gamma");
            waited = popup->isVisible() && popup->GetTitleLabelText() == "Export Preset" &&
                     popup->GetMessageComponent()->GetText() == "Exporting , please wait . . ." &&
                     popup->GetButtonComponent(0)->GetText() == "Please wait" &&
                     popup->GetButtonComponent(0)->isVisible();
            done(c.chosen);
        };
        Bar()->onExportPreset();
        EXPECT_TRUE(waited) << c.chosen;
        EXPECT_EQ(popup->isVisible(), c.staysOpen) << c.chosen;
        if (c.staysOpen)
        {
            EXPECT_EQ(popup->GetType(), IMessagePopup::kTypeError);
            EXPECT_NE(popup->GetMessageComponent()->GetText(), "Exporting , please wait . . .");
            popup->CloseComponent();
        }
    }
    EXPECT_GT(std::filesystem::file_size(out + "/gamma"), 0u);
}

// Follows files out of the bar and back in: the names offered, a preset and a bank exported, then
// both imported again, a playlist too, and files that cannot be read. The steps build on one
// another, as later ones import what earlier ones wrote.
TEST_F(BrowserToolbarPresetTest, ExportNamesAndFiles)
{
    // Years count from 1900 and months from 0, so this is 31 January 2024, 14:05 in local time.
    // The -1 leaves it to mktime to find out about summer time, and the expected names end in
    // "20240131_14h05" in whatever zone the test runs.
    std::tm local{};
    local.tm_year = 124;
    local.tm_mon = 0;
    local.tm_mday = 31;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    PresetData preset;
    preset.id.name = "Pad";
    struct Case
    {
        int32_t product;
        int32_t part1;
        size_t children; // of product 14
        std::string instrument;
    };
    // The name starts with the preset's own instrument for 51, with that of its first part for 60
    // with part 12, and with that of its children for 60 with two children of product 14. With a
    // single child, or for 105, no instrument is named and the file name begins with "_Preset".
    for (const Case& c : std::vector<Case>{{51, 0, 0, GetInstrumentName(51, /*withVersion=*/false)},
                                           {60, 12, 0, GetInstrumentName(12, /*withVersion=*/false)},
                                           {60, 0, 2, GetInstrumentName(14, /*withVersion=*/false)},
                                           {60, 0, 1, ""},
                                           {105, 0, 0, ""}})
    {
        preset.id.instrumentId = c.product;
        preset.id.instrumentPart1 = c.part1;
        preset.children.assign(c.children, PresetDataId());
        for (PresetDataId& child : preset.children)
            child.instrumentId = 14;
        EXPECT_EQ(BrowserToolbarPreset::ExportFileName(preset, when),
                  c.instrument + "_Preset_Pad_20240131_14h05")
            << c.product << "/" << c.children;
    }
    EXPECT_EQ(GetInstrumentName(51, false), "Morv V");
    EXPECT_EQ(BrowserToolbarPreset::ExportPackFileName("Pads", when),
              GetInstrumentName(51, true) + "_Bank_Pads_20240131_14h05");

    MakeCurrent("Gamma");
    ASSERT_EQ(Build(std::string(kAllChildren) + kMessagePopup), "");
    BrowserToolbarPreset* bar = Bar();
    SignalInfo info;
    // The import's outcome told, its "Ok" pressed.
    const auto pressOk = [this]
    {
        SmartComponent* ok = builder.FindComponent("MessagePopup Buttons 1");
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->GetText(), "Ok");
        const juce::MouseEvent press = ok->MakeSyntheticMouseEvent();
        ok->mouseDown(press);
        ok->mouseUp(press);
    };
    const std::string out = rig.folder / "out";
    std::string offered;
    bar->chooseSaveFile =
        [&](const std::string&, const std::string& start, BrowserToolbarPreset::FileChoice done)
    {
        offered = start;
        done(out + "/gamma");
    };
    std::filesystem::create_directories(out);
    bar->onExportPreset();
    EXPECT_NE(offered.find("Morv V_Preset_Gamma_"), std::string::npos) << offered;
    EXPECT_GT(std::filesystem::file_size(out + "/gamma"), 0u);
    EXPECT_EQ(bar->GetExportFolder().getFullPathName().toStdString(), out);
    // A user bank's presets go into one file; a folder that is not there
    // fails. A factory bank is exported in sound-design mode only.
    EXPECT_EQ(bar->ExportPackTo("Bright", out + "/bright"), "");
    // IsImportRunning covers a bank's export as well. ExportPackTo returns an empty text for this
    // factory bank too, so that answer alone does not mean that a file was made; the check on the
    // file does.
    ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil([bar] { return !bar->IsImportRunning(); }));
    EXPECT_FALSE(std::filesystem::exists(out + "/bright"));
    EXPECT_EQ(bar->ExportPackTo("Mine", out + "/mine"), "");
    ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil([bar] { return !bar->IsImportRunning(); }));
    EXPECT_GT(std::filesystem::file_size(out + "/mine"), 0u);
    // The usage statistics tell which bank went out.
    const std::vector<WrapperLib::UsageStatistics::Event>& events = rig.manager.GetStatistics().GetEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().mCategory + "/" + events.back().mName + "/" + events.back().mContent,
              "Preset/Export Bank/Mine");
    EXPECT_NE(bar->ExportPresetTo(rig.folder / "none/x"), "");

    // The bank comes back as user presets beside the ones it came from.
    int imported = 0;
    ASSERT_TRUE(bar->GetSignal("ImportSuccessful", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([&] { ++imported; });
    // Taken before the import, so that one more row afterwards shows that the bank's preset was
    // added beside the original and not written over it.
    const size_t before = rig.browser->GetRows().size();
    bar->chooseOpenFiles = [&](const std::string&, bool, BrowserToolbarPreset::FilesChoice done)
    { done({out + "/mine"}); };
    bar->onImport();
    ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil([bar] { return !bar->IsImportRunning(); }));
    EXPECT_EQ(imported, 0);
    pressOk();
    EXPECT_EQ(imported, 1);
    // The browser shows the bank they went into.
    ASSERT_EQ(rig.browser->FilterLists().Banks().GetSelection().size(), 1u);
    // Copied into a string of its own because the filters are cleared soon after, and the
    // selection it is read from goes with them. The name differs from "Mine", as that bank already
    // exists.
    const std::string copy = *rig.browser->FilterLists().Banks().GetSelection().begin();
    EXPECT_NE(copy, "Mine");
    EXPECT_EQ(rig.browser->GetRows().size(), 1u);
    rig.browser->ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
    EXPECT_EQ(rig.browser->GetRows().size(), before + 1);
    // The title tells whose bank it is.
    std::string title;
    bar->chooseSaveFile = [&](const std::string& asked, const std::string&, BrowserToolbarPreset::FileChoice)
    { title = asked; };
    bar->onExportPack("Mine");
    EXPECT_EQ(title, "Export Bank User/Mine");
    // The bank's own kind, whatever preset plays.
    MakeCurrent("Gamma");
    bar->onExportPack("Bright");
    EXPECT_EQ(title, "Export Bank Factory/Bright");
    MakeCurrent("Alpha");
    bar->onExportPack("Mine");
    EXPECT_EQ(title, "Export Bank User/Mine");
    // One preset of this instrument imported is played at once.
    bar->chooseOpenFiles = [&](const std::string&, bool, BrowserToolbarPreset::FilesChoice done)
    { done({out + "/gamma"}); };
    MakeCurrent("Alpha");
    bar->onImport();
    ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil([bar] { return !bar->IsImportRunning(); }));
    pressOk();
    EXPECT_EQ(imported, 2);
    // Set to a known value, so the check after the unreadable file shows that a failed import
    // sends no success.
    imported = 1;
    const std::string played = rig.browser->GetModel()->currentPresetPath;
    // Only the start of the file's name is compared, since the copy may get an addition to keep it
    // apart from the Gamma already there. The next line makes sure that the original in "Mine" is
    // not what plays.
    EXPECT_EQ(std::filesystem::path(played).filename().string().rfind("Gamma", 0), 0u) << played;
    EXPECT_EQ(played.find("/Mine/"), std::string::npos) << played;
    std::ofstream(out + "/junk") << "junk";
    EXPECT_NE(bar->ImportFrom(out + "/junk"), "");
    EXPECT_EQ(imported, 1);
    // A keyboard's bank needs a reader of its format: none here.
    std::ofstream(out + "/Bank.SYX") << "\xF0\x00\xF7";
    const size_t listed = rig.browser->GetRows().size();
    EXPECT_EQ(bar->ImportFrom(out + "/Bank.SYX"), "The Sysex file could not be converted.");
    EXPECT_EQ(rig.browser->GetRows().size(), listed);

    // A playlist file comes back as a playlist, whatever the extension's case.
    auto& playlists = dynamic_cast<PlaylistController&>(*rig.browser->GetPlaylistController());
    std::string name = "Gig";
    std::string error;
    ASSERT_TRUE(playlists.CreatePlaylist(name, error, false, {})) << error;
    ASSERT_TRUE(playlists.Export("Gig", out + "/Gig.BPLST", "Gig"));
    // Deleted after its export, so that finding "Gig" again can only be the work of the import.
    // The file's extension is in capitals, to show that case does not matter.
    ASSERT_TRUE(playlists.DeletePlaylist("Gig"));
    ASSERT_FALSE(playlists.PlaylistExists("Gig"));
    EXPECT_EQ(bar->ImportFrom(out + "/Gig.BPLST"), "");
    EXPECT_TRUE(playlists.PlaylistExists("Gig"));
    std::ofstream(out + "/bad.bplst") << "junk";
    EXPECT_EQ(bar->ImportFrom(out + "/bad.bplst"), "An error occured while importing " + out + "/bad.bplst");
}

// A bank's export that fails is told in the error popup: the reason the
// archive gives, else the bank's own failure text; a bar that cannot
// start one says the same.
TEST_F(BrowserToolbarPresetTest, AFailedBankExportIsToldAsAnError)
{
    MessagePopup* popup = BuildOnScreenWithMessagePopup();
    ASSERT_NE(popup, nullptr);
    BrowserToolbarPreset* bar = Bar();
    bar->chooseSaveFile =
        [this](const std::string&, const std::string&, BrowserToolbarPreset::FileChoice done)
    { done(rig.folder / "no such folder/mine"); };
    bar->onExportPack("Mine");
    ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil([bar] { return !bar->IsImportRunning(); }));
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitleLabelText(), "Error");
    // Only the start of the message is fixed. What follows is the path and the reason the archive
    // gives, which depend on the place and the system.
    EXPECT_EQ(popup->GetMessageComponent()->GetText().rfind("Cannot export preset archive ", 0), 0u)
        << popup->GetMessageComponent()->GetText();
    root.removeFromDesktop();

    // A bar without a manager has no bank to read, so the export cannot begin. The reason is then
    // returned at once as text, and no popup or message pumping is needed.
    BrowserToolbarPreset alone("alone", nullptr, /*standalone=*/false, 0, 0);
    EXPECT_EQ(alone.ExportPackTo("Mine", rig.folder / "mine"), "An error occured while exporting the bank.");
}

// A bank of thousands of presets took the message thread for many seconds:
// it is read and saved on a task's thread while the progress popup follows
// it, and the outcome is told once it ends.
TEST_F(BrowserToolbarPresetTest, ALongImportRunsOffTheMessageThreadWithItsProgressShown)
{
    ASSERT_EQ(Build(std::string(kAllChildren) + kMessagePopup + kProgressPopup), "");
    auto* popup = dynamic_cast<MessagePopup*>(builder.FindComponent("MessagePopup"));
    auto* progress = dynamic_cast<ProgressBarPopup*>(builder.FindComponent("ProgressBarPopup"));
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(progress, nullptr);
    BrowserToolbarPreset* bar = Bar();
    // Sixty presets of one bank, each with its own name, so that all can be told apart and the
    // number of rows must grow by exactly 60.
    std::vector<PresetData> presets(60);
    for (size_t k = 0; k < presets.size(); ++k)
    {
        presets[k].id.name = "Many " + std::to_string(k);
        presets[k].id.pack = "Many";
        presets[k].id.instrumentId = 51;
        presets[k].id.type = "Keys";
    }
    const std::string archive = rig.folder / "many.bpack";
    ASSERT_TRUE(PresetData::Export(archive, presets, {}).success);
    const size_t before = rig.browser->GetRows().size();
    // Popups show on screen only.
    WrapperLib::InstallX11ErrorHandler();
    root.addToDesktop(0);
    root.setVisible(true);

    // Returns while the archive is still being read, so the running state and the visible progress
    // are checked at once, before messages are pumped. The pumping afterwards lets the bar take in
    // the result, hide the progress and tell the outcome.
    bar->ImportAndTell(archive);
    EXPECT_TRUE(bar->IsImportRunning());
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(progress->GetProgressBar()->IsInProgress());
    EXPECT_EQ(progress->GetTitleLabelText(), "Import");
    ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil([bar] { return !bar->IsImportRunning(); }));
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(popup->GetMessageComponent()->GetText(), "Presets imported successfully.");
    // After an import the browser shows only the bank it went into. The filters are cleared so
    // that the count covers the whole library, as before did.
    rig.browser->ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
    EXPECT_EQ(rig.browser->GetRows().size(), before + 60);

    // What is no archive is refused at once.
    std::ofstream(rig.folder / "junk") << "junk";
    bar->ImportAndTell(rig.folder / "junk");
    // No messages are pumped here: a file that is no archive is refused within the call, and no
    // task is started for it.
    EXPECT_FALSE(bar->IsImportRunning());
    EXPECT_EQ(popup->GetMessageComponent()->GetText(), "junk is not a preset file.");
    root.removeFromDesktop();
}

// An archive of which a member is damaged: the others are imported and the
// error names each preset left out with why, a line each in the popup's
// details under its message, or after it in a view without details.
TEST_F(BrowserToolbarPresetTest, AnImportNamesThePresetsItLeftOutAndWhy)
{
    const std::string member = "Morv V/User/Imp/";
    std::string bytes;
    {
        // Written by hand, as the exporter would not make a damaged member. The writer passes its
        // output on piece by piece, and the lambda's true tells it to go on. The braces end the
        // writer before its bytes are saved to the file.
        ZipWriter archive(
            [&bytes](std::string_view piece)
            {
                bytes.append(piece);
                return true;
            });
        PresetData good;
        good.id.name = "Good";
        good.id.pack = "Imp";
        good.id.instrumentId = 51;
        std::ostringstream content;
        WritePresetDataToStream(content, good);
        ASSERT_TRUE(archive.Add(member + "Good", content.str()));
        // Opens like a preset's text and then breaks off. The archive itself is sound and only
        // this member cannot be turned into a preset, so the import can go on with the others.
        ASSERT_TRUE(archive.Add(member + "Broken One", "22 serialization::archive 10 nothing more"));
        ASSERT_TRUE(archive.Finish());
    }
    const std::string path = rig.folder / "damaged.bpack";
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string details =
        R"(<text-box title="MessagePopup_Message_Details" x="10" y="110" w="280" h="80" hide="1" check-bounds="0"/>)";
    const std::string message = "An error occured while importing " + path + ". List of preset in error :";
    for (const bool withDetails : {true, false})
    {
        std::string popupXml = kMessagePopup;
        // Put in before the popup's closing tag, so the details box becomes its child. In the
        // second turn the popup has none, and the same text has to follow the message.
        if (withDetails)
            popupXml.insert(popupXml.find("</message-popup>"), details);
        ASSERT_EQ(Build(std::string(kAllChildren) + popupXml + kProgressPopup), "");
        auto* popup = dynamic_cast<MessagePopup*>(builder.FindComponent("MessagePopup"));
        ASSERT_NE(popup, nullptr);
        // The popup's own height, noted before it shows anything. It has to grow for the details
        // and come back to this value with the next message.
        const int height = popup->getHeight();
        WrapperLib::InstallX11ErrorHandler();
        root.addToDesktop(0);
        root.setVisible(true);
        Bar()->ImportAndTell(path);
        ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil([this] { return !Bar()->IsImportRunning(); }));
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->GetTitleLabelText(), "Error");
        const std::string why = "'" + member + "Broken One' could not be read: ";
        if (withDetails)
        {
            EXPECT_EQ(popup->GetMessageComponent()->GetText(), message);
            ASSERT_TRUE(popup->GetDetails()->isVisible());
            const std::string listed = popup->GetDetails()->GetText();
            EXPECT_EQ(listed.rfind(why, 0), 0u) << listed;
            // One line for the one damaged preset. The good one must not be named among the
            // errors.
            EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1) << listed;
            EXPECT_GE(popup->GetDetails()->getY(), popup->GetMessageComponent()->getBottom());
            EXPECT_GT(popup->getHeight(), height);
            // The next message shows without them, at its own height.
            popup->Reset(IMessagePopup::kTypeInfo);
            EXPECT_FALSE(popup->GetDetails()->isVisible());
            EXPECT_EQ(popup->getHeight(), height);
        }
        else
        {
            EXPECT_EQ(popup->GetMessageComponent()->GetText().rfind(message + "\n" + why, 0), 0u);
        }
        rig.browser->ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
        const std::vector<PresetListEntry>& rows = rig.browser->GetRows();
        // Both turns import the same archive into one library, so "Good" is there once after the
        // first turn and twice after the second. The order of the two turns is thus part of the
        // expected numbers. Names are compared by their start, as the second copy may be renamed.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [](const PresetListEntry& row) { return row.id.name.rfind("Good", 0) == 0; }),
                  withDetails ? 1 : 2);
        root.removeFromDesktop();
    }
}

// In sound-design mode several files are chosen and imported in turn, an
// archive read in the background before the next file starts; success is
// told only when every file succeeded, else each failure with its file.
TEST_F(BrowserToolbarPresetTest, SeveralFilesAreImportedInTurnAndEachFailureIsNamed)
{
    ASSERT_EQ(Build(std::string(kAllChildren) + kMessagePopup + kProgressPopup), "");
    auto* popup = dynamic_cast<MessagePopup*>(builder.FindComponent("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    BrowserToolbarPreset* bar = Bar();
    const auto archive = [this](const std::string& bank, size_t count)
    {
        std::vector<PresetData> presets(count);
        for (size_t k = 0; k < count; ++k)
        {
            presets[k].id.name = bank + " " + std::to_string(k);
            presets[k].id.pack = bank;
            presets[k].id.instrumentId = 51;
        }
        const std::string path = rig.folder / (bank + ".bpack");
        EXPECT_TRUE(PresetData::Export(path, presets, {}).success);
        return path;
    };
    // Clears the filters first, since an import leaves the browser on the bank it filled. Banks
    // are compared by their start, so a second import counts too when it went into a bank with an
    // addition to its name.
    const auto countIn = [this](const std::string& bank)
    {
        rig.browser->ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
        const std::vector<PresetListEntry>& rows = rig.browser->GetRows();
        return std::count_if(rows.begin(), rows.end(),
                             [&](const PresetListEntry& row) { return row.id.pack.rfind(bank, 0) == 0; });
    };
    const std::string first = archive("Batch A", 3);
    const std::string second = archive("Batch B", 2);
    std::ofstream(rig.folder / "junk") << "junk";
    WrapperLib::InstallX11ErrorHandler();
    root.addToDesktop(0);
    root.setVisible(true);

    std::vector<bool> asked;
    std::vector<std::string> chosen;
    bar->chooseOpenFiles = [&](const std::string&, bool several, BrowserToolbarPreset::FilesChoice done)
    {
        asked.push_back(several);
        done(chosen);
    };
    rig.manager.soundDesign = true;
    // The unreadable file stands between two good ones. "Batch B" having its 2 presets afterwards
    // shows that a failure does not stop the files behind it.
    chosen = {first, rig.folder / "junk", second};
    bar->onImport();
    EXPECT_TRUE(bar->IsImportRunning());
    ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil([bar] { return !bar->IsImportRunning(); }));
    EXPECT_EQ(countIn("Batch A"), 3);
    EXPECT_EQ(countIn("Batch B"), 2);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitleLabelText(), "Error");
    EXPECT_EQ(popup->GetMessageComponent()->GetText(),
              "Not every file could be imported:\njunk is not a preset file.\n");

    // Every file in: success, once.
    chosen = {first, second};
    bar->onImport();
    ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil([bar] { return !bar->IsImportRunning(); }));
    // The same archives come in a second time and add to the first: 3 becomes 6 and 2 becomes 4.
    EXPECT_EQ(countIn("Batch A"), 6);
    EXPECT_EQ(countIn("Batch B"), 4);
    EXPECT_EQ(popup->GetMessageComponent()->GetText(), "Presets imported successfully.");

    // Outside sound-design mode the chooser asks for one file.
    rig.manager.soundDesign = false;
    // Nothing is chosen, as if the chooser had been cancelled. What counts is the question
    // recorded in asked: several files for the two imports before, one file now.
    chosen = {};
    bar->onImport();
    EXPECT_EQ(asked, (std::vector<bool>{true, true, false}));
    root.removeFromDesktop();
}

// While the chooser is open the popup says that an import or a bank's
// export waits; a cancelled chooser closes it. A failed file is told in its
// own look: a keyboard's bank and a read that threw under "Error", a
// playlist in the error look.
TEST_F(BrowserToolbarPresetTest, TheChoosersWaitInThePopupAndFailuresTakeTheirLooks)
{
    MessagePopup* popup = BuildOnScreenWithMessagePopup();
    ASSERT_NE(popup, nullptr);
    BrowserToolbarPreset* bar = Bar();
    struct Shown
    {
        bool visible = false;
        int32_t type = -1;
        std::string title;
        std::string message;
    };
    // Takes the popup's state at one moment as plain values, so that it can be compared later,
    // when the popup has already closed or changed.
    const auto look = [&]
    {
        return Shown{popup->isVisible(), popup->GetType(), popup->GetTitleLabelText(),
                     popup->GetMessageComponent()->GetText()};
    };
    Shown waiting;
    bar->chooseOpenFiles = [&](const std::string&, bool, BrowserToolbarPreset::FilesChoice done)
    {
        // Looked at before done is called, because an empty choice closes the popup within that
        // call.
        waiting = look();
        done({});
    };
    bar->onImport();
    EXPECT_TRUE(waiting.visible);
    EXPECT_EQ(waiting.type, 3);
    EXPECT_EQ(waiting.message, "Importing, please wait . . .");
    EXPECT_FALSE(popup->isVisible());
    bar->chooseSaveFile = [&](const std::string&, const std::string&, BrowserToolbarPreset::FileChoice done)
    {
        waiting = look();
        done("");
    };
    bar->onExportPack("Mine");
    EXPECT_TRUE(waiting.visible);
    EXPECT_EQ(waiting.type, IMessagePopup::kTypeInfo);
    EXPECT_EQ(waiting.title, "Export Bank");
    EXPECT_EQ(waiting.message, "Exporting, please wait . . .");
    EXPECT_FALSE(popup->isVisible());

    const std::string out = rig.folder / "out";
    std::filesystem::create_directories(out);
    std::ofstream(out + "/Bank.syx") << "\xF0\x00\xF7";
    std::ofstream(out + "/bad.bplst") << "junk";
    struct Case
    {
        std::string file;
        int32_t type;
        std::string title;
    };
    for (const Case& c : {Case{"Bank.syx", IMessagePopup::kTypeInfo, "Error"},
                          Case{"bad.bplst", IMessagePopup::kTypeError, "Error"}})
    {
        bar->chooseOpenFiles = [&](const std::string&, bool, BrowserToolbarPreset::FilesChoice done)
        { done({out + "/" + c.file}); };
        bar->onImport();
        ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil([bar] { return !bar->IsImportRunning(); }));
        EXPECT_TRUE(popup->isVisible()) << c.file;
        EXPECT_EQ(popup->GetType(), c.type) << c.file;
        EXPECT_EQ(popup->GetTitleLabelText(), c.title) << c.file;
    }
    root.removeFromDesktop();
}

// A preset saved by a newer version of the instrument keeps that version
// when it is imported, from a bank archive (in the background or at once)
// or as a file of its own, so its load is still refused as newer.
TEST_F(BrowserToolbarPresetTest, AnImportedPresetKeepsTheVersionItWasSavedWith)
{
    ASSERT_EQ(Build(std::string(kAllChildren) + kMessagePopup + kProgressPopup), "");
    // Makes presets that differ only in name and carry the version "9.2.0". The instrument of
    // these tests reports "1.0.0", so a version taken from the instrument on import would be
    // noticed.
    const auto newer = [](const std::string& name)
    {
        PresetData preset;
        preset.id.name = name;
        preset.id.pack = "Later";
        preset.id.instrumentId = 51;
        preset.id.instrumentVersion = "9.2.0";
        return preset;
    };
    const std::string background = rig.folder / "later.bpack";
    const std::string atOnce = rig.folder / "sooner.bpack";
    const std::string single = rig.folder / "elsewhere/Single Later";
    std::vector<PresetData> archived{newer("Archived Later")};
    std::vector<PresetData> direct{newer("Direct Later")};
    ASSERT_TRUE(PresetData::Export(background, archived, {}).success);
    ASSERT_TRUE(PresetData::Export(atOnce, direct, {}).success);
    std::filesystem::create_directories(rig.folder / "elsewhere");
    ASSERT_TRUE(PresetData::WritePresetFile(single, newer("Single Later")));
    // The file lies outside the folders the browser works in, so the import has to make a copy in
    // the library and cannot simply use the file where it is.
    ASSERT_FALSE(rig.browser->IsPathAllowed(single));
    WrapperLib::InstallX11ErrorHandler();
    root.addToDesktop(0);
    root.setVisible(true);

    struct Road
    {
        std::string path;
        std::string preset;
        bool direct;
    };
    // Three ways in: an archive read in the background, an archive read within the call, and a
    // preset's own file. The wait after each returns at once where nothing runs.
    for (const Road& road : {Road{background, "Archived Later", false}, Road{atOnce, "Direct Later", true},
                             Road{single, "Single Later", false}})
    {
        if (road.direct)
            EXPECT_EQ(Bar()->ImportFrom(road.path), "");
        else
            Bar()->ImportAndTell(road.path);
        ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil([this] { return !Bar()->IsImportRunning(); }));
        rig.browser->ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
        const std::vector<PresetListEntry>& rows = rig.browser->GetRows();
        const auto row =
            std::find_if(rows.begin(), rows.end(),
                         [&](const PresetListEntry& entry) { return entry.id.name == road.preset; });
        ASSERT_NE(row, rows.end()) << road.preset;
        PresetData saved;
        // Read back from the library's file, not from the list, so the version checked is the one
        // that was really written. The support check then refuses this preset as it would before a
        // load.
        ASSERT_TRUE(PresetData::ReadPresetFile(rig.browser->FindPresetFilePath(row->id), saved, 0));
        EXPECT_EQ(saved.id.instrumentVersion, "9.2.0") << road.preset;
        EXPECT_FALSE(IsPresetVersionSupported(rig.manager, saved, 51)) << road.preset;
    }
    root.removeFromDesktop();
}

// The variant depends on the preset's name but has to be the same each time, or the picture would
// change whenever the preset is shown again. With 3 variants for "Keys" the number runs from 1 to
// 3; a type with 0 variants or one that is not listed gets the default.
TEST_F(BrowserToolbarPresetTest, BackgroundsKeepOneVariantPerPreset)
{
    const std::unordered_map<std::string, int32_t> counts{{"Keys", 3}, {"Bass", 0}};
    for (const char* name : {"Alpha", "Beta", "Gamma"})
    {
        const std::string piece = BrowserToolbarPreset::BackgroundPiece(counts, "Keys", name);
        EXPECT_EQ(piece, BrowserToolbarPreset::BackgroundPiece(counts, "Keys", name));
        EXPECT_TRUE(piece == "Keys/1/" || piece == "Keys/2/" || piece == "Keys/3/") << piece;
    }
    EXPECT_EQ(BrowserToolbarPreset::BackgroundPiece(counts, "Bass", "Alpha"), "Default/");
    EXPECT_EQ(BrowserToolbarPreset::BackgroundPiece(counts, "Pad", "Alpha"), "Default/");
}

// On a display of its own: another test's window may take the keyboard.
class BrowserToolbarPresetFocusTest : public BrowserToolbarPresetTest
{
};

// The opening preset is replaced only on "Overwrite"; "FocusToolbar"
// hands the keys to the view's focus target.
TEST_F(BrowserToolbarPresetFocusTest, TheOpeningPresetIsAskedForWithOverwriteAndTheFocusGoesToItsTarget)
{
    ASSERT_EQ(Build(std::string(kAllChildren) + kMessagePopup +
                    R"(<smartcomponent title="Toolbar_Preset_Lib" x="280" y="0" w="20" h="24"/>)"),
              "");
    auto* popup = dynamic_cast<MessagePopup*>(builder.FindComponent("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    WrapperLib::InstallX11ErrorHandler();
    root.addToDesktop(0);
    root.setVisible(true);
    Bar()->ConfirmSaveAsOpeningPreset();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitleLabelText(), "Default Preset");
    EXPECT_EQ(popup->GetMessageComponent()->GetText(), "Are you sure you want to change the opening preset?");
    EXPECT_EQ(builder.FindComponent("MessagePopup Buttons 1")->GetText(), "Overwrite");
    // Closed without an answer, so the opening preset is not replaced, and the popup is out of the
    // way before the focus is tried.
    popup->Hide();

    // The bar passes the focus to its first child that takes it: the target
    // comes after the name.
    SmartComponent* target = builder.FindComponent("Toolbar_Preset_Lib");
    target->setWantsKeyboardFocus(true);
    // The name takes the focus as well and comes first among the children. The focus arriving at
    // the target therefore shows that the slot goes to the target itself.
    builder.FindComponent("Toolbar_Preset_Preset")->setWantsKeyboardFocus(true);
    SignalInfo slot;
    ASSERT_TRUE(Bar()->GetSlot("FocusToolbar", slot));
    boost::any_cast<std::function<void()>>(slot.object)();
    EXPECT_TRUE(target->hasKeyboardFocus(false));
    root.removeFromDesktop();
}

// A bar for a part passes the load on with its own part number, so the preset goes into that part
// and not over the whole sound. The main bar, with part 0, sends the same request for everything.
TEST_F(BrowserToolbarPresetTest, ASlotBarHandsItsPresetsToItsSlot)
{
    BrowserToolbarPreset slotBar("slot bar", &rig.manager, false, 0, 2);
    SignalInfo slot;
    ASSERT_TRUE(slotBar.GetSlot("NewPresetToLoad", slot));
    const auto load = boost::any_cast<std::function<void(const std::string&, int)>>(slot.object);
    {
        // The capture lives only in this block and sees the slot bar's loads alone. Exactly one
        // line is expected for two calls, as the empty path is dropped without a word and without
        // a request.
        const Brenvik::testing::LogCapture log({"preset"}, kLogNotice);
        load("", 0);
        EXPECT_TRUE(loading->loads.empty());
        load(rig.browser->FindPresetFilePath(rig.Find("Delta")), 0);
        const std::vector<std::string>& lines = log.Lines();
        EXPECT_EQ(std::count_if(
                      lines.begin(), lines.end(),
                      [](const std::string& line)
                      {
                          return line.find(
                                     "Loading preset on a slot toolbar (sarvel or velk), transfert to the "
                                     "main browser") != std::string::npos;
                      }),
                  1);
    }
    ASSERT_EQ(loading->loads.size(), 1u);
    // The call gave 0 as its second argument, yet the request carries 2: the part comes from the
    // bar's constructor.
    EXPECT_EQ(loading->loads[0].part, 2);
    BrowserToolbarPreset mainBar("main bar", &rig.manager, false, 0, 0);
    ASSERT_TRUE(mainBar.GetSlot("NewPresetToLoad", slot));
    boost::any_cast<std::function<void(const std::string&, int)>>(slot.object)(
        rig.browser->FindPresetFilePath(rig.Find("Delta")), 0);
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Delta");
    EXPECT_EQ(loading->loads.back().part, 0);
}

// A bar for part 2 shows children[1], as parts count from 1. It tells the part as a single preset
// by its own signals and, when the preset has no such part, the whole preset by the "Multi" ones.
TEST_F(BrowserToolbarPresetTest, ASlotBarTellsThePartItShows)
{
    BrowserToolbarPreset slotBar("slot bar", &rig.manager, /*standalone=*/false, 0, 2);
    std::vector<std::string> told;
    SignalInfo info;
    for (const char* name : {"ChangeCurrentPresetName", "ChangeCurrentPresetMultiName"})
    {
        ASSERT_TRUE(slotBar.GetSignal(name, info)) << name;
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.object)
            ->connect([&told, name](const std::string& text)
                      { told.push_back(std::string(name) + " " + text); });
    }
    for (const char* name : {"LoadPreset", "LoadPresetMulti"})
    {
        ASSERT_TRUE(slotBar.GetSignal(name, info)) << name;
        boost::any_cast<boost::signals2::signal<void()>*>(info.object)
            ->connect([&told, name] { told.emplace_back(name); });
    }
    ASSERT_TRUE(slotBar.GetSignal("IsPlaylistPreset", info));
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&told](int playlist) { told.push_back("playlist " + std::to_string(playlist)); });
    // A multi preset whose second part is a single playlist preset.
    PresetData multi;
    multi.id.name = "Stack";
    multi.id.mode = 1;
    multi.children.resize(2);
    multi.children[0].name = "Low";
    multi.children[1].name = "High";
    multi.children[1].playlistPreset = 1;
    // Setting the current preset tells its listeners.
    rig.manager.SetCurrentPreset(multi, "", 0);
    EXPECT_EQ(told, (std::vector<std::string>{"LoadPreset", "ChangeCurrentPresetName High", "playlist 1"}));
    // Without such a part it shows the whole preset.
    told.clear();
    // With one child left there is no second part. The name told is then "Stack", and the playlist
    // state falls back to 0.
    multi.children.resize(1);
    rig.manager.SetCurrentPreset(multi, "", 0);
    EXPECT_EQ(told, (std::vector<std::string>{"LoadPresetMulti", "ChangeCurrentPresetMultiName Stack",
                                              "playlist 0"}));
}

// Which presets go into the playlist depends on the list's selection, and the menu is built anew
// for each look so that it follows the selection, the current preset and the playlists of the
// moment.
TEST_F(BrowserToolbarPresetTest, ThePresetMenuAddsTheTargetPresetsToAPlaylist)
{
    BrowserToolbarPreset bar("bar", &rig.manager, false, 0, 0);
    IPlaylistController& playlists = *rig.browser->GetPlaylistController();
    std::string name = "Gig";
    std::string error;
    ASSERT_TRUE(playlists.CreatePlaylist(name, error, false, {})) << error;
    MakeCurrent("Gamma");
    const auto playlistRow = [&]
    {
        for (const std::string& row : MenuRowTexts(bar.BuildPresetMenu()))
            if (row.rfind("Add To Playlist", 0) == 0)
                return row;
        return std::string();
    };
    EXPECT_EQ(playlistRow(), "Add To Playlist>{Gig=;-;+ New Playlist=;}");
    // Looks through the sub-menus too and runs the first entry with this text. An entry that is
    // not there is reported as a failure, so a misspelt name cannot pass as a choice without
    // effect.
    const auto run = [&](const std::string& entry)
    {
        const juce::PopupMenu menu = bar.BuildPresetMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().text.toStdString() == entry && it.getItem().action)
                return it.getItem().action();
        ADD_FAILURE() << entry;
    };
    const auto songPresets = [&]
    {
        std::vector<PlaylistSong> songs;
        EXPECT_TRUE(playlists.LoadSongs("Gig", songs));
        std::vector<std::string> names;
        for (const PlaylistSong& song : songs)
            for (const PlaylistPresetRecord& preset : song.presets)
                names.push_back(preset.name);
        return names;
    };
    // One selected row or none: the current preset; two or more: the selection.
    rig.browser->ListState().SetSelectedRows({0});
    run("Gig");
    EXPECT_EQ(songPresets(), std::vector<std::string>{"Gamma"});
    rig.browser->ListState().SetSelectedRows({0, 1});
    run("Gig");
    // The presets are added behind those already there: Gamma from the first run, then the two
    // selected rows in their order, three in all.
    EXPECT_EQ(songPresets(), (std::vector<std::string>{"Gamma", rig.browser->GetRows()[0].id.name,
                                                       rig.browser->GetRows()[1].id.name}));

    // A playlist's own preset, or playlists off, offers none.
    rig.manager.GetCurrentPreset().id.playlistPreset = 1;
    EXPECT_EQ(playlistRow(), "");
    rig.manager.GetCurrentPreset().id.playlistPreset = 0;
    bar.SetPlaylistsInMenu(false);
    EXPECT_EQ(playlistRow(), "");
}

TEST_F(BrowserToolbarPresetTest, ThePresetMenuTicksTheTargetPresetsTagsAndTogglesThem)
{
    BrowserToolbarPreset bar("bar", &rig.manager, false, 0, 0);
    MakeCurrent("Gamma");
    PresetBrowserModel& model = *rig.browser->GetModel();
    const std::vector<TagRow> tags = model.GetTags(true);
    ASSERT_FALSE(tags.empty());
    const TagRow& tag = tags.front();
    // Returns the entry by value, with its tick, image and action, so it stays usable after the
    // menu it was found in is gone. It is fetched again after each change, because a copy keeps
    // the tick it was made with.
    const auto entry = [&]() -> juce::PopupMenu::Item
    {
        const juce::PopupMenu menu = bar.BuildPresetMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().text.toStdString() == tag.displayName)
                return it.getItem();
        ADD_FAILURE() << tag.displayName;
        return juce::PopupMenu::Item();
    };
    const std::string gamma = rig.browser->FindPresetFilePath(rig.Find("Gamma"));
    // Asks the model about the file, so it shows that the choice was stored and not only that the
    // menu's tick changed.
    const auto carried = [&] { return model.GetTagsOfPresets({gamma}).count(tag.name) > 0; };
    juce::PopupMenu::Item item = entry();
    EXPECT_FALSE(item.isTicked);
    EXPECT_NE(item.image, nullptr);
    ASSERT_TRUE(item.action);
    item.action();
    EXPECT_TRUE(carried());
    item = entry();
    EXPECT_TRUE(item.isTicked);
    item.action();
    EXPECT_FALSE(carried());
    // A playlist's own preset offers no tags.
    rig.manager.GetCurrentPreset().id.playlistPreset = 1;
    const juce::PopupMenu menu = bar.BuildPresetMenu();
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        EXPECT_NE(it.getItem().text.toStdString(), tag.displayName);
}

// The status decides what happens: 0 is a load that worked and sends StartLoadPreset, 1 says that
// the file is not there, and 2 that the preset needs a newer version. The failures open the popup,
// but only for a bar on screen, so that a closed editor does not put up messages.
TEST_F(BrowserToolbarPresetTest, AFailedLoadIsShownOnlyWhileTheBarIsOnScreen)
{
    ASSERT_EQ(Build(std::string(kAllChildren) + kMessagePopup), "");
    auto* popup = dynamic_cast<MessagePopup*>(builder.FindComponent("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    int started = 0;
    SignalInfo info;
    ASSERT_TRUE(Bar()->GetSignal("StartLoadPreset", info));
    const boost::signals2::scoped_connection link =
        boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([&started] { ++started; });
    // Through the controller, as the preset manager's loader reports.
    rig.browser->Toolbar().NotifyLoadFinished(1);
    EXPECT_FALSE(popup->isVisible()) << "a bar off screen tells nothing";
    WrapperLib::InstallX11ErrorHandler();
    root.addToDesktop(0);
    root.setVisible(true);
    const struct
    {
        int32_t status;
        std::string message;
    } cases[] = {
        {1, "The preset can't be found."},
        {2, "This preset can't be opened in this version of Morv V.\nPlease update to the latest version."}};
    for (const auto& c : cases)
    {
        // Hidden before each status, so a visible popup comes from this one and not from the case
        // before.
        popup->Hide();
        rig.browser->Toolbar().NotifyLoadFinished(c.status);
        ASSERT_TRUE(popup->isVisible()) << c.status;
        EXPECT_EQ(popup->GetTitleLabelText(), "Error");
        EXPECT_EQ(popup->GetMessageComponent()->GetText(), c.message);
    }
    popup->Hide();
    rig.browser->Toolbar().NotifyLoadFinished(0);
    // One in total over the whole test: neither the failures nor the one reported off screen may
    // announce a load as started.
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(popup->isVisible());
    root.removeFromDesktop();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
