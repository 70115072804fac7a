/*
 * Constructs modulation managers directly from widget pointers and parameter ids and checks
 * selection, hover, restrictions, menus and signals. Attributes() gathers the grid's widgets into
 * tables, a test may adjust them, and Make() builds the manager and connects the recorders. Tests
 * then change parameters as the host would or call mouse, timer and menu methods by hand, so none
 * of them has to wait for a delay. Routes lie in blocks of six ids addressed as first + source + 3
 * * destination, and an amount of 0.5 means that there is no route.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationManagerTestSupport.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::kCurDest;
using testing::kCurSrc;
using testing::kFirstActivated;
using testing::kFirstAmount;
using testing::kFirstScAmount;
using testing::kFirstSidechain;

// Flattens a menu into strings so that order, item ids and disabled state are compared at once: a
// separator becomes "-", a header "[Modulators]", a disabled item "1 (off) No modulation
// assigned". The ids matter because ApplyRemoveMenuChoice takes them as its choice.
std::vector<std::string> MenuItems(const juce::PopupMenu& menu)
{
    std::vector<std::string> items;
    // The iterator starts before the first item, so next() has to run before getItem().
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator)
            items.push_back("-");
        else if (item.isSectionHeader)
            items.push_back("[" + item.text.toStdString() + "]");
        else
            items.push_back(std::to_string(item.itemID) + (item.isEnabled ? " " : " (off) ") +
                            item.text.toStdString());
    }
    return items;
}

// The hover tests use this event too, with no modifiers, for entering and leaving a widget.
juce::MouseEvent ClickOn(juce::Component& component, juce::ModifierKeys mods)
{
    return SliderTesting::SliderTestEvent(component, 5, 5, mods, 1);
}

// A manager made in code over the grid's widgets, as its configuration
// would make it.
class ModulationManagerActionTest : public ::testing::Test, public testing::ModulationGridFixture
{
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so the bodies can rely on
    // the widgets being there.
    void SetUp() override { ASSERT_EQ(Build(GridComponents()), ""); }

    // The tables hold plain pointers into the grid built by SetUp, which stays the owner of the
    // widgets.
    ModulationManagerAttributes Attributes()
    {
        ModulationManagerAttributes a;
        // The counts are set by hand and have to agree with the two loops below.
        a.srcCount = 3;
        a.destCount = 2;
        for (uint64_t s = 0; s < 3; ++s)
        {
            const std::string i = std::to_string(s);
            a.srcTitles.push_back(
                {s, &Button("s" + i), 0, &Widget("s" + i), Button("s" + i).GetTextColour()});
            a.srcAmounts.push_back({s, &Widget("k" + i), &View("k" + i)});
        }
        for (uint64_t d = 0; d < 2; ++d)
        {
            const std::string i = std::to_string(d);
            auto& title = Widget("t" + i);
            // One widget is entered in three roles: as a component, as a view with parameters and
            // as a modulation destination. Its group is its index plus one, so t0 is in group 1
            // and t1 in group 2, which the group filter test relies on.
            a.titles.push_back({d,
                                &title,
                                &View("t" + i),
                                &dynamic_cast<ModulationManagerDest&>(title),
                                false,
                                {static_cast<int32_t>(d + 1), 0, 0}});
            a.selects.push_back({d, &Widget("sel" + i)});
        }
        return a;
    }

    void Make(ModulationManagerAttributes attributes, bool sidechains = false)
    {
        // The vector is indexed by the manager's parameter positions, so it needs the full size.
        // Positions left at kNoParamId count as not declared, which is the case for both sidechain
        // blocks unless they are asked for.
        std::vector<uint32_t> ids(ModulationManager::kParamPositionCount, IViewControlled::kNoParamId);
        ids[ModulationManager::kFirstAmount] = kFirstAmount;
        ids[ModulationManager::kCurrentModSrc] = kCurSrc;
        ids[ModulationManager::kCurrentModDest] = kCurDest;
        ids[ModulationManager::kFirstActivated] = kFirstActivated;
        if (sidechains)
        {
            ids[ModulationManager::kFirstSidechain] = kFirstSidechain;
            ids[ModulationManager::kFirstSidechainAmount] = kFirstScAmount;
        }
        manager = std::make_unique<ModulationManager>("mm", builder.get(), ids, std::move(attributes));
        // The recorders can be connected only once the manager exists, so whatever it emits while
        // being constructed is not recorded.
        Record("FocusedSrc", focused);
        Record("HoveredDest", hovered);
    }
    // The lambda keeps a reference to the vector, so callers pass members of the fixture and not
    // locals. A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
    void Record(const std::string& name, std::vector<int>& into)
    {
        SignalInfo info;
        ASSERT_TRUE(manager->GetSignal(name, info));
        boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
            ->connect([&into](int v) { into.push_back(v); });
    }
    // Both signals write into one list, which lets a test check their order relative to each
    // other. The text turns the arguments round: a call with on = 1 and s = 2 is stored as "2:1".
    void RecordAssigned()
    {
        SignalInfo info;
        ASSERT_TRUE(manager->GetSignal("SrcAssignedToCurrentDst", info));
        boost::any_cast<boost::signals2::signal<void(int, int)>*>(info.object)
            ->connect([this](int on, int s)
                      { assigned.push_back(std::to_string(s) + ":" + std::to_string(on)); });
        ASSERT_TRUE(manager->GetSignal("AtLeastOneSrcAssignedToCurrentDst", info));
        boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
            ->connect([this](int on) { assigned.push_back("any:" + std::to_string(on)); });
    }
    // A change of the host, told to every binding of the parameter.
    void Host(uint32_t id, float value) { model.ChangeFromHost(id, value); }
    // On a destination, entry 1 is the amount and entry 2 the activation; on an amount knob, entry
    // 0 is the amount.
    int32_t BoundAt(const std::string& widget, size_t index) { return View(widget).GetParamIdFromIdx(index); }

    // Held by pointer so that a test can destroy the manager while its menu is still open.
    std::unique_ptr<ModulationManager> manager;
    // Both recorders receive an index plus one: source 1 arrives as 2, and a hovered destination
    // of 0 means none.
    std::vector<int> focused;
    std::vector<int> hovered;
    std::vector<std::string> assigned;
};

TEST_F(ModulationManagerActionTest, ChoosingASourceOrADestinationClearsTheOther)
{
    Make(Attributes());
    // The source buttons pick their source, the selects their destination.
    EXPECT_FLOAT_EQ(Button("s1").onValue, SrcValue(1));
    // A button's onValue is the parameter value that selects its entry, so it has to equal what
    // the host would send for the same choice.
    EXPECT_FLOAT_EQ(Button("sel1").onValue, DestValue(1));

    Host(kCurDest, DestValue(1));
    EXPECT_EQ(manager->GetCurrentDest(), 1);
    // Each amount knob edits its source on the current destination.
    EXPECT_EQ(BoundAt("k2", 0), static_cast<int32_t>(kFirstAmount + 2 + 3));

    Host(kCurSrc, SrcValue(1));
    EXPECT_EQ(manager->GetCurrentSrc(), 1);
    // The manager itself writes 0, the value for none, to the other selection parameter, so the
    // host sees the change as well.
    EXPECT_EQ(model.params[kCurDest].value, 0.0f);
    EXPECT_EQ(manager->GetCurrentDest(), -1);
    EXPECT_EQ(focused.back(), 2);
    // Every destination shows the focused source's route.
    EXPECT_EQ(BoundAt("t0", 1), static_cast<int32_t>(kFirstAmount + 1));
    // Source 1 on destination 1 is offset 1 + 3 * 1 = 4 in the amount block, and the same offset
    // in the activation block.
    EXPECT_EQ(BoundAt("t1", 1), static_cast<int32_t>(kFirstAmount + 1 + 3));
    EXPECT_EQ(BoundAt("t1", 2), static_cast<int32_t>(kFirstActivated + 1 + 3));
    EXPECT_TRUE(Display("t1").IsInAssignMode());

    Host(kCurDest, DestValue(0));
    EXPECT_EQ(manager->GetCurrentDest(), 0);
    EXPECT_EQ(model.params[kCurSrc].value, 0.0f);
    EXPECT_EQ(manager->GetCurrentSrc(), -1);
    EXPECT_FALSE(Display("t1").IsInAssignMode());
}

TEST_F(ModulationManagerActionTest, HoverPreviewsASourceOnlyAfterTheDelay)
{
    ModulationManagerAttributes attributes = Attributes();
    attributes.hoverOnSrc = true;
    Make(std::move(attributes));
    // Source 0 is the one a cancelled preview must fall back to. Clearing the record afterwards
    // leaves only what hovering causes.
    Host(kCurSrc, SrcValue(0));
    focused.clear();

    // In and out within the delay: one tick, which shows the current source.
    manager->onSmartComponentMouseEnter(&Widget("s2"), ClickOn(Widget("s2"), {}));
    EXPECT_TRUE(manager->isTimerRunning(ModulationManager::kSrcTimer));
    manager->onSmartComponentMouseExit(&Widget("s2"), ClickOn(Widget("s2"), {}));
    // The tick is called by hand in place of the delay. As the mouse has already left, it reports
    // the current source, 0 + 1 = 1, and stops the timer.
    manager->timerCallback(ModulationManager::kSrcTimer);
    EXPECT_FALSE(manager->isTimerRunning(ModulationManager::kSrcTimer));
    EXPECT_EQ(focused.back(), 1);
    EXPECT_EQ(BoundAt("t0", 1), static_cast<int32_t>(kFirstAmount));

    // Staying: the hovered source is focused and shown.
    manager->onSmartComponentMouseEnter(&Widget("s2"), ClickOn(Widget("s2"), {}));
    manager->timerCallback(ModulationManager::kSrcTimer);
    EXPECT_EQ(focused.back(), 3);
    // The preview binds the destinations to source 2, offset 2 + 3 * 0, although source 0 is the
    // one that was chosen.
    EXPECT_EQ(BoundAt("t0", 1), static_cast<int32_t>(kFirstAmount + 2));

    // Hovering a destination while none is current announces it.
    manager->onSmartComponentMouseEnter(&Widget("sel1"), ClickOn(Widget("sel1"), {}));
    // Destinations have a timer of their own, so this tick does not touch the source preview.
    manager->timerCallback(ModulationManager::kDestTimer);
    EXPECT_EQ(hovered.back(), 2);
    manager->onSmartComponentMouseExit(&Widget("sel1"), ClickOn(Widget("sel1"), {}));
    manager->timerCallback(ModulationManager::kDestTimer);
    // Leaving is announced with 0 once the next tick has run.
    EXPECT_EQ(hovered.back(), 0);
}

TEST_F(ModulationManagerActionTest, GroupFiltersAndLocksRestrictNewRoutesOnly)
{
    // LFO may only go to group 1 (t0); Reso (t1) is in group 2.
    ModulationManagerAttributes attributes = Attributes();
    // Source 0 may go to group 1 only. The other sources have no entry and stay unrestricted.
    attributes.srcGroupFilters.push_back({0, {1}});
    Make(std::move(attributes));
    EXPECT_TRUE(manager->AreRestrictionsActive());
    Host(kCurSrc, SrcValue(0));
    EXPECT_TRUE(Display("t0").IsInAssignMode());
    EXPECT_FALSE(Display("t1").IsInAssignMode());

    // A route that exists stays editable.
    model.params[kFirstAmount + 3].value = 0.7f;
    Host(kCurSrc, SrcValue(0));
    EXPECT_TRUE(Display("t1").IsInAssignMode());

    // Locking the current source refreshes the destinations at once.
    testing::CallSlot(*manager, "LockSrc", 0, 1);
    // t0 has no route from source 0, so the lock closes it. t1 stays open because of the 0.7 set
    // above.
    EXPECT_FALSE(Display("t0").IsInAssignMode());
    EXPECT_TRUE(Display("t1").IsInAssignMode());
    testing::CallSlot(*manager, "LockSrc", 0, 0);
    EXPECT_TRUE(Display("t0").IsInAssignMode());
    // No such source: ignored.
    testing::CallSlot(*manager, "LockSrc", 3, 1);
    testing::CallSlot(*manager, "LockSrc", -1, 1);

    // The amount knobs of sources that may not be assigned are disabled.
    model.params[kFirstAmount + 3].value = 0.5f;
    Host(kCurDest, DestValue(1));
    EXPECT_FALSE(Widget("k0").isEnabled());
    EXPECT_TRUE(Widget("k1").isEnabled());
}

TEST_F(ModulationManagerActionTest, SelectMenuListsRemovesAndMutesAssignedSources)
{
    Make(Attributes());
    EXPECT_EQ(MenuItems(manager->BuildRemoveMenu(1)),
              (std::vector<std::string>{"1 (off) No modulation assigned"}));

    // Offset 1 + 3 is source 1, Env, on destination 1, the destination whose menu is built.
    model.params[kFirstAmount + 1 + 3].value = 0.8f;
    EXPECT_EQ(MenuItems(manager->BuildRemoveMenu(1)),
              (std::vector<std::string>{"[Modulators]", "1 Remove Env", "-", "2 Mute All", "3 Unmute All"}));
    // An amount below 0.5 is a route as much as one above it. Item ids count on from the assigned
    // sources: with two of them, muting becomes 3, unmuting 4, and 5 removes all, which is not
    // offered for a single source.
    model.params[kFirstAmount + 2 + 3].value = 0.2f;
    EXPECT_EQ(MenuItems(manager->BuildRemoveMenu(1)),
              (std::vector<std::string>{"[Modulators]", "1 Remove Env", "2 Remove Velo", "-", "3 Mute All",
                                        "4 Unmute All", "5 Remove All"}));

    // Mute touches the activations only.
    manager->ApplyRemoveMenuChoice(1, 3);
    EXPECT_EQ(model.params[kFirstActivated + 1 + 3].value, 0.0f);
    EXPECT_EQ(model.params[kFirstActivated + 2 + 3].value, 0.0f);
    // Source 0 has no route to this destination, so muting passes over it.
    EXPECT_EQ(model.params[kFirstActivated + 0 + 3].value, 1.0f);
    EXPECT_FLOAT_EQ(Amount(1, 1), 0.8f);

    // Removing one source resets its amount and its activation.
    manager->ApplyRemoveMenuChoice(1, 2);
    EXPECT_FLOAT_EQ(Amount(2, 1), 0.5f);
    EXPECT_EQ(model.params[kFirstActivated + 2 + 3].value, 1.0f);
    EXPECT_FLOAT_EQ(Amount(1, 1), 0.8f);
    // Env was muted above and stays muted: removing Velo resets only Velo's own pair.
    EXPECT_EQ(model.params[kFirstActivated + 1 + 3].value, 0.0f);

    // A dismissed menu changes nothing; destination 0 was never touched.
    manager->ApplyRemoveMenuChoice(1, 0);
    EXPECT_FLOAT_EQ(Amount(1, 1), 0.8f);
    EXPECT_FLOAT_EQ(Amount(1, 0), 0.5f);
}

TEST_F(ModulationManagerActionTest, OnlyAPopupClickOnASelectOpensTheMenu)
{
    ModulationManagerAttributes attributes = Attributes();
    attributes.allowRmPopup = true;
    Make(std::move(attributes));
    // Opening a menu creates a real window, so without a display the test ends here as skipped.
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "menus open in a window on an X display";
    WrapperLib::InstallX11ErrorHandler();
    root.setVisible(true);
    root.addToDesktop(0);
    // Closes menus left over from elsewhere, because the return values below are used to tell
    // whether a click opened one.
    juce::PopupMenu::dismissAllActiveMenus();

    manager->onSmartComponentClicked(&Widget("sel0"), ClickOn(Widget("sel0"), {}));
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
    // JUCE treats a click with ctrl held as a popup click, like one with the right button.
    manager->onSmartComponentClicked(&Widget("sel0"),
                                     ClickOn(Widget("sel0"), juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    manager->onSmartComponentClicked(&Widget("sel0"),
                                     ClickOn(Widget("sel0"), juce::ModifierKeys::rightButtonModifier));
    // The manager goes while its menu is open: the late answer is dropped.
    manager.reset();
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    root.removeFromDesktop();
}

TEST_F(ModulationManagerActionTest, OnlyOneSrcTitleClickKeepsTheFocusedSourceAlone)
{
    ModulationManagerAttributes attributes = Attributes();
    // The flag belongs to a single destination title, so only clicks on t0 have this effect.
    attributes.titles[0].onlyOneSrc = true;
    Make(std::move(attributes));
    // Three routes are set up: sources 0 and 2 on destination 0, and source 0 on destination 1.
    // With source 2 focused, the click may reset only the first of them.
    model.params[kFirstAmount + 0].value = 0.9f;
    model.params[kFirstAmount + 2].value = 0.1f;
    model.params[kFirstAmount + 0 + 3].value = 0.9f;
    Host(kCurSrc, SrcValue(2));

    manager->onSmartComponentClicked(&Widget("t0"), ClickOn(Widget("t0"), {}));
    EXPECT_FLOAT_EQ(Amount(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(Amount(2, 0), 0.1f);
    // Destination 1 keeps its route although it comes from the source just removed from
    // destination 0.
    EXPECT_FLOAT_EQ(Amount(0, 1), 0.9f);
}

TEST_F(ModulationManagerActionTest, AssignedSignalsCountSidechainSources)
{
    ModulationManagerAttributes attributes = Attributes();
    attributes.signalAssignedToDst = true;
    // The second argument declares the sidechain blocks; without it there would be no sidechain
    // source to count.
    Make(std::move(attributes), true);
    RecordAssigned();

    // LFO on Reso carries Velo as its sidechain, at a non-zero amount.
    model.params[kFirstAmount + 0 + 3].value = 0.7f;
    model.params[kFirstSidechain + 0 + 3].value = 0.8f;
    model.params[kFirstScAmount + 0 + 3].value = 0.4f;
    Host(kCurDest, DestValue(1));
    // The summary comes first, then each source in index order. Velo, source 2, has a neutral
    // amount of its own and is reported as assigned only because it is the sidechain of source 0's
    // route.
    EXPECT_EQ(assigned, (std::vector<std::string>{"any:1", "0:1", "1:0", "2:1"}));

    // Without a sidechain amount the sidechain source is not assigned.
    assigned.clear();
    // The model is changed before the slot is called, so both agree on the amount. LFO's own route
    // remains, which keeps the summary at 1.
    model.params[kFirstScAmount + 0 + 3].value = 0.0f;
    testing::CallSlot(*manager, "SrcSCAmountChanged", static_cast<int>(kFirstScAmount + 3), 0.0f);
    EXPECT_EQ(assigned, (std::vector<std::string>{"any:1", "0:1", "1:0", "2:0"}));

    // Ids outside the blocks, or on another destination, are ignored.
    assigned.clear();
    // Offset 0 lies within the block but belongs to destination 0, which is not current. Offset 6
    // is one past the last pair, and the id one below the first amount lies before its block.
    testing::CallSlot(*manager, "SrcSCChanged", static_cast<int>(kFirstSidechain + 0), 0.0f);
    testing::CallSlot(*manager, "SrcSCChanged", static_cast<int>(kFirstSidechain + 6), 0.0f);
    testing::CallSlot(*manager, "SrcAmountChanged", static_cast<int>(kFirstAmount - 1), 0.7f);
    EXPECT_TRUE(assigned.empty());

    // No destination: every source is reported unassigned.
    Host(kCurDest, 0.0f);
    // Only the single sources are reported here; the summary signal stays silent.
    EXPECT_EQ(assigned, (std::vector<std::string>{"0:0", "1:0", "2:0"}));
}

TEST_F(ModulationManagerActionTest, PairsOutsideTheGridHaveNoParameter)
{
    Make(Attributes());
    // Must exist before the calls below, as it has to catch the messages they log.
    Brenvik::testing::LogCapture log({"param"});
    EXPECT_EQ(manager->GetPairParamId(static_cast<int32_t>(kFirstAmount), 2, 1),
              static_cast<int32_t>(kFirstAmount + 5));
    // A first id of -1 stands for a block that was not declared. That is an ordinary case and is
    // not logged, unlike an index outside the grid.
    EXPECT_EQ(manager->GetPairParamId(-1, 0, 0), -1);
    EXPECT_EQ(manager->GetPairParamId(static_cast<int32_t>(kFirstAmount), 3, 0), -1);
    EXPECT_EQ(manager->GetPairParamId(static_cast<int32_t>(kFirstAmount), 0, 2), -1);
    // Exactly one match is expected: source 3 is one past the last and is reported once, and
    // destination 2 likewise on the next line.
    EXPECT_EQ(log.Matching("ModulationManager: out of range src index.").size(), 1u);
    EXPECT_EQ(log.Matching("ModulationManager: out of range dest index.").size(), 1u);
}

TEST_F(ModulationManagerActionTest, ADeletedControlIsForgotten)
{
    Make(Attributes());
    Host(kCurSrc, SrcValue(0));
    // Deletes the widgets while the manager still refers to them. Their places in the destination
    // table stay and become null, so the indices of the table do not shift.
    root.ClearRecordedChildren();
    EXPECT_EQ(manager->GetDestByIndex()[0], nullptr);
    EXPECT_EQ(manager->GetDestByIndex()[1], nullptr);
    // Nothing is left to show: the manager only follows its parameters.
    Host(kCurSrc, SrcValue(1));
    Host(kCurDest, DestValue(1));
    EXPECT_EQ(manager->GetCurrentDest(), 1);
    // The menu is built from the parameters and not from the widgets, so it still works: with no
    // route on destination 1 it holds the single item saying so.
    EXPECT_EQ(MenuItems(manager->BuildRemoveMenu(1)).size(), 1u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
