/*
 * Drives a preset loader component from outside, through view XML, signals, slots, mouse events
 * and the text it shows. The fixture writes a small view holding one loader called "l", builds it
 * against the rig's preset manager and finds the loader again by name. The tests then click,
 * hover, step or choose, and compare the shown text, the menu's selection and the manager's
 * current preset. Menus work asynchronously, so a test that opens one dismisses it, and the
 * fixture pumps the remaining messages before its members are destroyed.
 */
#include "jucebrenviklib/src/toolkit/Preset/PresetLoaderComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/Preset/fixtures/PresetMenuRig.h"
#include "jucebrenviklib/src/model/basics/PresetLoaderKeys.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace juce
{
// Declared by hand so that PumpMessages can call it. With true it returns false on an empty queue
// instead of waiting for the next message, which is what ends the pumping loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;

// The named signal of table, made on request.
template <typename Sig> boost::signals2::signal<Sig>& SignalOf(Signals& table, const std::string& name)
{
    // The table hands the signal out as a pointer inside a boost::any. The cast matches the exact
    // type, so a Sig that differs from the registered signature throws bad_any_cast instead of
    // giving a wrong signal.
    SignalInfo info;
    EXPECT_TRUE(table.GetSignal(name, info)) << name;
    return *boost::any_cast<boost::signals2::signal<Sig>*>(info.object);
}

// The order of the members matters: the builder is given pointers to the rig's manager and to the
// root, so it is declared last and destroyed first.
class PresetLoaderComponentTest : public ::testing::Test
{
protected:
    PresetLoaderComponentTest()
    {
        // Menus open real windows; a bare X server refuses JUCE's atoms.
        WrapperLib::InstallX11ErrorHandler();
        root.setBounds(0, 0, 400, 200);
    }
    ~PresetLoaderComponentTest() override
    {
        // The body of a destructor runs before the members go. Dismissing first and pumping next
        // lets a menu's pending callbacks run while the loader's surroundings still exist.
        juce::PopupMenu::dismissAllActiveMenus();
        PumpMessages();
        BrenvikImageManager::DestroyInstance();
    }

    static void PumpMessages()
    {
        // Stops at the first empty queue. The bound of 1000 keeps a message that posts itself
        // again from hanging the test.
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
        {
        }
    }

    // The builder's error, empty when the loader "l" was built.
    std::string Build(const std::string& attributes)
    {
        // Tests build more than once with the same loader name, so the root's record of children
        // and the builder's name table are emptied first. After a second Build the loader has to
        // be fetched again with Loader().
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><components><presetloader title=\"l\" x=\"10\" "
                        "y=\"10\" w=\"200\" h=\"24\" " +
                            attributes + "/></components></rootnode>");
        builder.BuildUI(main);
        return builder.GetLastError();
    }
    PresetLoaderComponent* Loader()
    {
        // Null when nothing is called "l" or when it is of another type. Text() dereferences the
        // result unchecked, so it needs a successful Build before it.
        return dynamic_cast<PresetLoaderComponent*>(builder.FindComponent("l"));
    }
    std::string Text() { return Loader()->GetText(); }

    PresetMenuTesting::PresetMenuRig rig;
    DeclarativeUI::testing::ViewFolder folder;
    SmartComponent root{"root"};
    DeclarativeUI::UIBuilder builder{&rig.manager, nullptr, &root, 0};
};

TEST_F(PresetLoaderComponentTest, AttributesSetTheMenuAndBadBooleansAreRefused)
{
    struct Case
    {
        std::string attributes;
        int32_t mode;
        bool displayChildren;
        bool displayName;
    };
    // The mode words are matched by case: "single" gives 0 and "multi" gives 1, while "Single"
    // falls back to 2, the same value as no attribute or "all". A wrong mode is therefore no build
    // error, unlike a wrong boolean below.
    const std::vector<Case> cases{
        {"", 2, true, true},
        {R"(mode="single")", 0, true, true},
        {R"(mode="multi" display-multi-child="0")", 1, false, true},
        {R"(mode="Single" display-preset-name="false")", 2, true, false},
        {R"(mode="all" display-multi-child="true")", 2, true, true},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(Build(c.attributes), "") << c.attributes;
        PresetLoaderComponent* loader = Loader();
        ASSERT_NE(loader, nullptr) << c.attributes;
        EXPECT_EQ(loader->mPopupMenu.mMode, c.mode) << c.attributes;
        EXPECT_EQ(loader->mPopupMenu.mDisplayMultiChild, c.displayChildren) << c.attributes;
        EXPECT_EQ(loader->GetDisplayPresetName(), c.displayName) << c.attributes;
        EXPECT_FALSE(loader->IsBoundToCurrentPreset());
        EXPECT_TRUE(loader->GetClickOnMouseDown());
    }
    // Neither a word such as "yes" nor a number other than 0 or 1 passes as a boolean; the build
    // has to report an error for each of the three attributes.
    for (const char* bad :
         {R"(display-multi-child="maybe")", R"(display-preset-name="yes")", R"(current-preset="2")"})
        EXPECT_NE(Build(bad), "") << bad;
}

// What the click told, in order, and whether a menu was open then.
struct ClickRecord : DeclarativeUI::ISmartComponentListener
{
    ClickRecord() : ISmartComponentListener("click record") {}
    std::vector<std::string> events;
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override
    {
        // The count of modal components is taken inside the callback, so "clicked 0" proves that
        // the menu was not yet open when the listener was told.
        events.push_back("clicked " +
                         std::to_string(juce::ModalComponentManager::getInstance()->getNumModalComponents()));
    }
};

TEST_F(PresetLoaderComponentTest, AClickTellsFirstThenOpensTheMenuAndAChoiceIsShownAndAnnounced)
{
    ASSERT_EQ(Build(""), "");
    PresetLoaderComponent* loader = Loader();
    ClickRecord record;
    loader->AddListener(&record);
    std::vector<std::string>& events = record.events;
    const auto modalCount = []
    { return std::to_string(juce::ModalComponentManager::getInstance()->getNumModalComponents()); };
    SignalOf<void(const std::string&)>(*loader, std::string(LoaderSignals::kOpenPopup))
        .connect([&](const std::string& name) { events.push_back("open " + name + " " + modalCount()); });
    std::vector<std::string> changed;
    SignalOf<void(const std::string&)>(*loader, "ComponentChanged")
        .connect([&](const std::string& name) { changed.push_back(name); });
    loader->mouseDown(loader->MakeSyntheticMouseEvent());
    // The signal comes before the listener, and both see a count of 0, so a handler can still
    // prepare something before the menu appears.
    EXPECT_EQ(events, (std::vector<std::string>{"open l 0", "clicked 0"}));
    // The return value is true when there was a menu to dismiss, which makes this line the proof
    // that the click did open one. Its result arrives by message, hence the pumping that follows.
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    PumpMessages();
    // Dismissed: nothing chosen, nothing shown.
    EXPECT_EQ(Text(), "");

    // Applies a menu result directly instead of clicking an item. In the rig's menu, result 10
    // stands for "Alpha" in the pack "Bright", and the change is announced once, with the loader's
    // name.
    loader->ChoiceMade(loader->mPopupMenu.ApplyMenuResult(10));
    EXPECT_EQ(Text(), "Alpha");
    EXPECT_EQ(loader->mPopupMenu.mSelectedPreset.pack, "Bright");
    EXPECT_EQ(changed, (std::vector<std::string>{"l"}));
    // Not bound to the current preset, the choice loads nothing.
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "");
    // The record is a local of this test and must not stay registered. From here on a click can
    // add just the signal's entry, which is why a single "open l 0" is expected at the end.
    loader->RemoveListener(&record);

    // Disabled, a click does nothing unless the loader reacts anyway.
    events.clear();
    loader->setEnabled(false);
    loader->mouseDown(loader->MakeSyntheticMouseEvent());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
    loader->SetReactToMouseWhenDisabled(true);
    loader->mouseDown(loader->MakeSyntheticMouseEvent());
    EXPECT_EQ(events, (std::vector<std::string>{"open l 0"}));
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F(PresetLoaderComponentTest, TheChangedMarkFollowsTheCurrentPresetOnce)
{
    // Unbound, the marker starts from the selection: "*" alone without one.
    ASSERT_EQ(Build(""), "");
    // The loader has no preset selected, so its name is empty and the marker stands alone. The
    // second Build below starts again from a loader without text.
    rig.manager.SetCurrentPresetModified(true);
    Loader()->RefreshModifiedMarker();
    EXPECT_EQ(Text(), "*");
    rig.manager.SetCurrentPresetModified(false);
    ASSERT_EQ(Build(""), "");
    Loader()->RefreshModifiedMarker();
    EXPECT_EQ(Text(), "");

    // Bound, the loader shows the current preset and hears of its changes.
    rig.manager.GetCurrentPreset().id = rig.Find("Beta");
    // The current preset is set before the build, because the bound loader is expected to show
    // "Beta" straight after it, without a refresh call.
    ASSERT_EQ(Build(R"(current-preset="1")"), "");
    PresetLoaderComponent* loader = Loader();
    EXPECT_TRUE(loader->IsBoundToCurrentPreset());
    EXPECT_EQ(Text(), "Beta");
    // The same text is expected twice: a second notification must not turn "Beta*" into "Beta**".
    for (const char* expected : {"Beta*", "Beta*"})
    {
        rig.manager.NotifyPresetModified(0);
        EXPECT_EQ(Text(), expected);
    }
    // A preset made current drops the mark.
    PresetData next;
    next.id = rig.Find("Delta");
    rig.manager.SetCurrentPreset(next, "", 0);
    EXPECT_EQ(Text(), "Delta");
    EXPECT_EQ(loader->mPopupMenu.mSelectedPreset.pack, "Dark");

    // Without the name shown, a choice changes no text but is announced.
    ASSERT_EQ(Build(R"(display-preset-name="0")"), "");
    loader = Loader();
    std::vector<std::string> changed;
    SignalOf<void(const std::string&)>(*loader, "ComponentChanged")
        .connect([&](const std::string& name) { changed.push_back(name); });
    // No click has opened the menu of this newly built loader, so its entries are built by hand
    // before a result can be applied to them.
    loader->mPopupMenu.BuildPopupMenu(PresetPopupMenu::kPackLayout);
    loader->ChoiceMade(loader->mPopupMenu.ApplyMenuResult(1));
    rig.manager.SetCurrentPresetModified(true);
    loader->RefreshModifiedMarker();
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(changed, (std::vector<std::string>{"l"}));
}

TEST_F(PresetLoaderComponentTest, HoveringTellsTheNameAndTheChild)
{
    ASSERT_EQ(Build(""), "");
    PresetLoaderComponent* loader = Loader();
    std::vector<std::string> hovered;
    SignalOf<void(const std::string&)>(*loader, std::string(LoaderSignals::kCurrentPresetNameHovered))
        .connect([&](const std::string& text) { hovered.push_back(text); });
    PresetDataId multi;
    multi.name = "Layers";
    multi.mode = 1;
    multi.instrumentId = 26;
    PresetDataId single;
    single.name = "Solo";
    single.instrumentId = 51;
    loader->SetPresetId(multi, false);
    // The index counts from 0 and the hover text from 1, so index 2 of "Layers" is told as "Layers
    // Voice 3". "Solo" is not a multi and is told by its name alone, and leaving the component
    // sends an empty text.
    loader->mPopupMenu.mSelectedChildIndex = 2;
    loader->mouseEnter(loader->MakeSyntheticMouseEvent());
    loader->SetPresetId(single, false);
    loader->mouseEnter(loader->MakeSyntheticMouseEvent());
    loader->mouseExit(loader->MakeSyntheticMouseEvent());
    EXPECT_EQ(hovered, (std::vector<std::string>{"Layers Voice 3", "Solo", ""}));
}

TEST_F(PresetLoaderComponentTest, TheArrowsStepThroughTheShownPresetsBankAndLoadItWhenBound)
{
    rig.manager.GetCurrentPreset().id = rig.Find("Alpha");
    ASSERT_EQ(Build(R"(current-preset="1")"), "");
    PresetLoaderComponent* loader = Loader();
    // This manager has no plug-in to apply a preset to: the step shows the
    // preset, which becomes the current one.
    Brenvik::testing::LogCapture log({"preset"});
    // The bank steps from Alpha to Beta and then round to Alpha again, so one step back from Alpha
    // lands on Beta. The step must also reach the manager, since the loader is bound.
    EXPECT_TRUE(loader->StepPreset(1));
    EXPECT_EQ(loader->mPopupMenu.mSelectedPreset.name, "Beta");
    EXPECT_EQ(rig.manager.GetCurrentPreset().id.name, "Beta");
    EXPECT_TRUE(log.Matching("The chosen preset could not be loaded").empty());
    // Round the end of the bank, and back.
    EXPECT_TRUE(loader->StepPreset(1));
    EXPECT_EQ(loader->mPopupMenu.mSelectedPreset.name, "Alpha");
    EXPECT_TRUE(loader->StepPreset(-1));
    EXPECT_EQ(loader->mPopupMenu.mSelectedPreset.name, "Beta");
    // Through the slots the view XML connects the arrows to.
    SignalInfo info;
    ASSERT_TRUE(loader->GetSlot("PreviousPreset", info));
    // The slot is held by value as a std::function without arguments; a cast to another signature
    // would throw. The selection stands on Beta here, so the previous one is Alpha.
    boost::any_cast<std::function<void()>>(info.object)();
    EXPECT_EQ(loader->mPopupMenu.mSelectedPreset.name, "Alpha");

    // A preset of no bank, or no preset, does not step.
    PresetDataId lost;
    lost.name = "Lost";
    lost.pack = "Nowhere";
    loader->SetPresetId(lost, false);
    EXPECT_FALSE(loader->StepPreset(1));
    loader->SetPresetId({}, false);
    EXPECT_FALSE(loader->StepPreset(-1));
}

TEST_F(PresetLoaderComponentTest, WithoutABrowserTheClickIsLoggedAndNothingOpens)
{
    // This loader is made without the builder and on a manager without the rig's setup. The click
    // has to end in exactly one log entry, and stepping has to return false rather than fail.
    IPresetManager bare;
    PresetLoaderComponent loader("alone", &bare, PresetPopupMenu::kAllMode, true);
    Brenvik::testing::LogCapture log({"gui"});
    loader.mouseDown(loader.MakeSyntheticMouseEvent());
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ(log.Matching("The preset Browser Controller hasn't been created yet").size(), 1u);
    EXPECT_FALSE(loader.StepPreset(1));
}

TEST_F(PresetLoaderComponentTest, DisabledTheTextTakesTheDisableColourAndEnabledItsOwn)
{
    ASSERT_EQ(Build(R"(text-color="FF00FF00" disable-color="FF123456")"), "");
    PresetLoaderComponent& loader = *Loader();
    // Reads the drawable anew at each call, since the current drawable may differ between the
    // enabled and the disabled state.
    const auto shownTextColour = [&] { return loader.GetCurrentDrawable().GetTextColour().getARGB(); };
    EXPECT_EQ(shownTextColour(), 0xFF00FF00u);
    loader.setEnabled(false);
    EXPECT_EQ(shownTextColour(), 0xFF123456u);
    loader.setEnabled(true);
    EXPECT_EQ(shownTextColour(), 0xFF00FF00u);
    // The drawable for the disabled state keeps its own colour, with an alpha of 0. The disable
    // colour seen above therefore does not come from that drawable's text colour.
    EXPECT_EQ(loader.GetDisableDrawable().GetTextColour().getARGB(), 0x00FFFFFFu);
    // An ancestor's state counts.
    root.setEnabled(false);
    EXPECT_EQ(shownTextColour(), 0xFF123456u);
    root.setEnabled(true);
    EXPECT_EQ(shownTextColour(), 0xFF00FF00u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
