/*
 * Checks ParamSelector against a mapping manager: selectors are built from XML text through the
 * fixture, then clicked, drawn or handed menu results, and the effects are read back from the
 * manager, the parameter values, the label and the pixels. Make builds a whole new view, so a
 * selector pointer is good only until the next Make or Build. Clicks and menu results run through
 * OnMessageThread. Where a test clicks, a presenter catches the menu and Rows turns it into
 * strings, so no window opens and nothing waits for a user.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "wrapperlib/src/editor/Macros/MacroContentPanel.h"
#include "wrapperlib/src/editor/Macros/ParamSelector.h"
#include "wrapperlib/src/editor/Macros/fixtures/WidgetRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Widget = fixture::Widget;
using Selectable = ParamMappingMgr::SelectableParam;

// "text=id" with " v" when ticked, "text>{...}" for a sub-menu.
std::vector<std::string> Rows(const juce::PopupMenu& menu)
{
    std::vector<std::string> rows;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        // The iterator stays on one level, so sub-menus are walked by recursion. A sub-menu's own
        // id is left out: Main with a ticked first item gives "Main>{Cutoff=1 v;}".
        if (item.subMenu != nullptr)
        {
            std::string row = item.text.toStdString() + ">{";
            for (const std::string& inner : Rows(*item.subMenu))
                row += inner + ";";
            rows.push_back(row + "}");
            continue;
        }
        rows.push_back(item.text.toStdString() + "=" + std::to_string(item.itemID) +
                       (item.isTicked ? " v" : ""));
    }
    return rows;
}

class ParamSelectorTest : public fixture::WidgetRigTest
{
protected:
    // A selector "sel" of 100 x 24 with the given attributes.
    ParamSelector* Make(const std::string& attributes, const std::string& head = "")
    {
        // The new view replaces the one before, which deletes its selectors. EXPECT is used
        // because ASSERT cannot return from a function with a result, so callers test the pointer
        // for null themselves.
        const std::string error = Build(
            R"(<param-selector title="sel" x="10" y="10" w="100" h="24" bg-color="FF202020" text-color="FFE0E0E0" )" +
                attributes + "/>",
            head);
        EXPECT_EQ(error, "") << attributes;
        return Find<ParamSelector>("sel");
    }
    // Counts the menus the selector opens instead of opening them.
    void CatchMenus(ParamSelector& selector)
    {
        // The presenter belongs to one selector, so a selector from a later Make needs its own
        // call.
        selector.SetMenuPresenter(
            [this](juce::PopupMenu& menu, std::function<void(int)> onResult)
            {
                shownMenus.push_back(Rows(menu));
                pending = std::move(onResult);
            });
    }
    void Click(ParamSelector& selector)
    {
        // Calls mouseDown directly, past JUCE's own dispatch, so a disabled selector is stopped by
        // its own isEnabled test.
        OnMessageThread([&] { selector.mouseDown(Event(selector, juce::ModifierKeys::leftButtonModifier)); });
    }
    std::vector<IParamSelectorView*>& Recorded(uint32_t id)
    {
        // at() throws for an id with no entry. An entry outlives its selectors, so after they go
        // the list is still there and empty.
        return manager->GetSlotState(0).paramSelectors.at(static_cast<int32_t>(id));
    }

    std::vector<std::vector<std::string>> shownMenus;
    std::function<void(int)> pending;
};

TEST_F(ParamSelectorTest, ReadsItsAttributesFromTheElementAndItsStyle)
{
    struct Case
    {
        std::string attributes;
        // Filled in member order: popup, mapping index, indirection, prefix, arrow colour, root.
        // The root stays null here and is compared with the fixture's own view instead.
        ParamSelector::SAttributes expected;
    };
    const std::string style =
        R"(<predefined-styles><predefined-style title="sel-style" mapping-index="3" show-prefix="1"/></predefined-styles>)";
    // The second case holds an expression, and 1 + 1 reads as 2; the third holds 2^32 + 1 and
    // keeps 1. In the last, the element's 0 wins over the style's 3, so 0 must not count as unset.
    const Case cases[] = {
        {R"(param="Macro1")", {true, -1, 0, false, juce::Colour(0x00ffffffu), nullptr}},
        {R"(param="Macro1" show-popup="false" mapping-index="1 + 1" indirection="2" show-prefix="true" arrow-color="FF00FF00")",
         {false, 2, 2, true, juce::Colour(0xff00ff00u), nullptr}},
        // Beyond 32 bits the low bits are the count.
        {R"(param="Macro1" indirection="4294967297")",
         {true, -1, 1, false, juce::Colour(0x00ffffffu), nullptr}},
        {R"(param="Macro1" predefined-style="sel-style")",
         {true, 3, 0, true, juce::Colour(0x00ffffffu), nullptr}},
        {R"(param="Macro1" predefined-style="sel-style" mapping-index="0")",
         {true, 0, 0, true, juce::Colour(0x00ffffffu), nullptr}},
    };
    for (const Case& c : cases)
    {
        ParamSelector* selector = Make(c.attributes, style);
        ASSERT_NE(selector, nullptr) << c.attributes;
        const ParamSelector::SAttributes& read = selector->mAttributes;
        EXPECT_EQ(read.showPopup, c.expected.showPopup) << c.attributes;
        EXPECT_EQ(read.mappingIndex, c.expected.mappingIndex) << c.attributes;
        EXPECT_EQ(read.indirection, c.expected.indirection) << c.attributes;
        EXPECT_EQ(read.showPrefix, c.expected.showPrefix) << c.attributes;
        EXPECT_EQ(read.arrowColour, c.expected.arrowColour) << c.attributes;
        EXPECT_EQ(read.rootComponent, root.get());
        EXPECT_EQ(selector->mParamName, "Macro1");
    }
}

TEST_F(ParamSelectorTest, RecordsItselfUnderItsParameterWhileItLives)
{
    ParamSelector* selector = Make(R"(param="Macro2" mapping-index="0")");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(Recorded(Widget::kMacro2), std::vector<IParamSelectorView*>{selector});
    // A plain parameter has no mapping role: built, not recorded.
    ASSERT_NE(Make(R"(param="Cutoff")"), nullptr);
    // Uses count and not Recorded, because at() would throw for an id that has no entry.
    EXPECT_EQ(manager->GetSlotState(0).paramSelectors.count(Widget::kCutoff), 0u);
    EXPECT_TRUE(Recorded(Widget::kMacro2).empty());
    // An unknown name builds an unrecorded selector that assigns nothing.
    ParamSelector* unknown = Make(R"(param="Nowhere" mapping-index="0")");
    ASSERT_NE(unknown, nullptr);
    CatchMenus(*unknown);
    // StartAssignMode writes the pair before it looks for the id and returns before the mode is
    // turned on, hence (-1, 0) with the mode at 0.
    OnMessageThread([&] { unknown->OnMenuResult(ParamSelector::kAssignItem, "", {}); });
    EXPECT_EQ(Value(Widget::kAssignMode), 0.0f);
    EXPECT_EQ(AssignedChanged(), std::make_pair(-1, 0));
    Build("");
    for (const auto& [id, list] : manager->GetSlotState(0).paramSelectors)
        EXPECT_TRUE(list.empty()) << id;
}

TEST_F(ParamSelectorTest, BadElementsLeaveTheSelectorUnbuilt)
{
    EXPECT_NE(Build(R"(<param-selector title="s" param="Macro1" show-popup="maybe"/>)").find("show-popup"),
              std::string::npos);
    EXPECT_NE(Build(R"(<param-selector title="s" param="Macro1" predefined-style="none"/>)"), "");
    EXPECT_EQ(Find<ParamSelector>("s"), nullptr);

    // Only the editor's own root hosts selectors.
    std::string error;
    OnMessageThread(
        [&]
        {
            // A plain SmartComponent as root makes the dynamic_cast in Create fail. It is declared
            // before the builder and so outlives it.
            JuceBrenvikLib::DeclarativeUI::SmartComponent plain("plain");
            JucedUIBuilder other(presets, nullptr, &plain, 0, &controller,
                                 InstrumentParamDescArray::GetInstance(), manager.get());
            other.BuildUI(folder.Write("plain.xml", R"(<rootnode syntax_version="2"><components>
                <param-selector title="s" param="Macro1"/></components></rootnode>)"));
            error = other.GetLastError();
        });
    EXPECT_NE(error.find("[ParamSelector] RootComponent should be a JucedViewComp"), std::string::npos)
        << error;
}

TEST_F(ParamSelectorTest, ShowsTheArrowWhileItHasADestination)
{
    ParamSelector* selector = Make(R"(param="Macro1" mapping-index="0" arrow-color="FFFFFFFF")");
    ASSERT_NE(selector, nullptr);
    const juce::Rectangle<float> arrow = selector->GetArrowPath().getBounds();
    // For 100 x 24 the half width is 4 and the margin 1: x runs from 100 - 8 - 1 = 91 to 99, and y
    // from 12 - 2 = 10 to 10 + 24 / 6 = 14.
    EXPECT_EQ(arrow, juce::Rectangle<float>(91.0f, 10.0f, 8.0f, 4.0f));
    juce::Image shown;
    juce::Image undefined;
    juce::Image unclickable;
    OnMessageThread(
        [&]
        {
            selector->SetText("Cutoff");
            shown = selector->CreateSnapshot();
            // Each later snapshot turns off one condition alone; mDefined goes back to true so
            // that the last one depends only on the mouse clicks.
            selector->mDefined = false;
            undefined = selector->CreateSnapshot();
            selector->mDefined = true;
            selector->setInterceptsMouseClicks(false, false);
            unclickable = selector->CreateSnapshot();
        });
    EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(shown, "selector"));
    ASSERT_TRUE(shown.isValid());
    // The tip is at (95, 14), so (95, 11) lies inside the arrow, (95, 18) below it and (85, 11)
    // left of its edge at 91, where the background shows.
    EXPECT_EQ(shown.getPixelAt(95, 11), juce::Colours::white);
    EXPECT_EQ(shown.getPixelAt(95, 18), juce::Colour(0xff202020u));
    EXPECT_EQ(shown.getPixelAt(85, 11), juce::Colour(0xff202020u));
    EXPECT_EQ(undefined.getPixelAt(95, 11), juce::Colour(0xff202020u));
    EXPECT_EQ(unclickable.getPixelAt(95, 11), juce::Colour(0xff202020u));

    // Without a colour there is no arrow.
    ParamSelector* plain = Make(R"(param="Macro1" mapping-index="0")");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->GetArrowPath().isEmpty());
}

TEST_F(ParamSelectorTest, MenuOffersTheSlotsOfTheCurrentSlotAndAssign)
{
    ParamSelector* selector = Make(R"(param="Macro1" mapping-index="0")");
    ASSERT_NE(selector, nullptr);
    // Ids are positions plus one, so Cutoff is 1, Level 2 and Drive 3 in whichever slot they are
    // shown. Bad names slot 3, which the selector rejects, and must appear in no row.
    const std::vector<Selectable> listed = {
        {0, "Cutoff", "Cutoff"}, {1, "P1Level", "Level"}, {2, "P2Drive", "Drive"}, {3, "Bad", "Bad"}};
    struct Case
    {
        uint32_t slot;
        std::string text;
        std::vector<Selectable> listed;
        std::vector<std::string> rows;
    };
    // With the text "-" the clear item is ticked. In slots 1 and 2 Assign depends on that part's
    // own menu: slot 1 with just Cutoff has an empty Part 1 and no Assign, and slot 2 with just
    // Level drops Level together with the Part 1 menu.
    const Case cases[] = {
        {0,
         "Cutoff",
         listed,
         {"Main>{Cutoff=1 v;}", "Part 1>{Level=2;}", "Part 2>{Drive=3;}", "-=-1", "Assign=-2"}},
        {0, "-", {}, {"Main>{}", "Part 1>{}", "Part 2>{}", "-=-1 v", "Assign=-2"}},
        {1, "", listed, {"Main>{Cutoff=1;}", "Part 1>{Level=2;}", "-=-1", "Assign=-2"}},
        {1, "", {listed[0]}, {"Main>{Cutoff=1;}", "Part 1>{}", "-=-1"}},
        {2, "Drive", listed, {"Main>{Cutoff=1;}", "Part 2>{Drive=3 v;}", "-=-1", "Assign=-2"}},
        {2, "", {listed[1]}, {"Main>{}", "Part 2>{}", "-=-1"}},
    };
    for (const Case& c : cases)
    {
        manager->SetCurrentSlot(c.slot);
        std::vector<std::string> rows;
        OnMessageThread([&] { rows = Rows(selector->MakeMenu(c.text, c.listed)); });
        EXPECT_EQ(rows, c.rows) << c.slot << " " << c.text;
    }
}

TEST_F(ParamSelectorTest, ClickOnAMacroSelectorOpensTheMacroPanel)
{
    // No mapping-index means -1, and with a macro's name that makes it the macro's own selector.
    ParamSelector* selector = Make(R"(param="Macro2")");
    ASSERT_NE(selector, nullptr);
    CatchMenus(*selector);
    std::vector<std::string> signals;
    std::unique_ptr<MacroContentPanel> panel;
    OnMessageThread(
        [&]
        {
            panel = std::make_unique<MacroContentPanel>("panel", *manager);
            panel->mOpenEditViewPanel.connect([&](int slot)
                                              { signals.push_back("edit " + std::to_string(slot)); });
            panel->mOpenMacroPanel.connect([&] { signals.push_back("open"); });
            // Assign mode starts on, so that the 0 below shows that the click ended it.
            controller.SetParamValueFromSource(ParamSource::kController, Widget::kAssignMode,
                                               ParamValue(1.0f));
        });
    Click(*selector);
    // The edit view comes first, then the macro panel. Macro2 has number 2, so the edited index is
    // 1.
    EXPECT_EQ(signals, (std::vector<std::string>{"edit 0", "open"}));
    EXPECT_EQ(Value(Widget::kMacroEdited), 1.0f);
    EXPECT_EQ(Value(Widget::kAssignMode), 0.0f);
    EXPECT_TRUE(shownMenus.empty());
    OnMessageThread([&] { panel.reset(); });
}

TEST_F(ParamSelectorTest, ClicksThatOpenNoMenu)
{
    ParamSelector* selector = Make(R"(param="Macro1" mapping-index="0")");
    ASSERT_NE(selector, nullptr);
    CatchMenus(*selector);
    // Disabled: nothing at all.
    OnMessageThread([&] { selector->setEnabled(false); });
    // The mode must survive the click, because the isEnabled test comes before LeaveAssignMode.
    Set(Widget::kAssignMode, 1.0f);
    Click(*selector);
    EXPECT_EQ(Value(Widget::kAssignMode), 1.0f);
    OnMessageThread([&] { selector->setEnabled(true); });

    // Assign mode on a plain target: the click only ends it.
    OnMessageThread([&]
                    { manager->AssignMode().SetAssignTargetParamId(static_cast<int32_t>(Widget::kCutoff)); });
    // Cutoff has fewer than two mappings and leads to no macro, so LeaveAssignMode returns true
    // and no menu follows.
    Click(*selector);
    EXPECT_EQ(Value(Widget::kAssignMode), 0.0f);
    EXPECT_TRUE(shownMenus.empty());

    // Assign mode for a macro: the panel closes, the mode ends and the menu opens.
    int closed = 0;
    std::unique_ptr<MacroContentPanel> panel;
    OnMessageThread(
        [&]
        {
            panel = std::make_unique<MacroContentPanel>("panel", *manager);
            panel->mCloseMacroPanel.connect([&] { ++closed; });
            // Macro2 does not pass the test for plain targets, so LeaveAssignMode takes its other
            // path, closes the panel and returns false.
            manager->AssignMode().SetAssignTargetParamId(static_cast<int32_t>(Widget::kMacro2));
        });
    Set(Widget::kAssignMode, 1.0f);
    Click(*selector);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Value(Widget::kAssignMode), 0.0f);
    EXPECT_EQ(shownMenus.size(), 1u);
    OnMessageThread([&] { panel.reset(); });

    ParamSelector* quiet = Make(R"(param="Macro1" mapping-index="0" show-popup="0")");
    ASSERT_NE(quiet, nullptr);
    // The menu caught in the step before is still in the list, and the new selector needs its own
    // presenter.
    shownMenus.clear();
    CatchMenus(*quiet);
    Click(*quiet);
    EXPECT_TRUE(shownMenus.empty());
}

TEST_F(ParamSelectorTest, MenuChoicesMapClearOrStartAssigning)
{
    ParamSelector* selector = Make(R"(param="Macro1" mapping-index="0")");
    ASSERT_NE(selector, nullptr);
    CatchMenus(*selector);
    Click(*selector);
    ASSERT_EQ(shownMenus.size(), 1u);
    // A destination the manager refuses clears the selector.
    OnMessageThread([&] { selector->OnMenuResult(1, "", {{0, "Nowhere", "Nowhere"}}); });
    EXPECT_EQ(selector->GetText(), "-");
    OnMessageThread(
        [&]
        {
            selector->SetText("Cutoff");
            selector->OnMenuResult(0, "Cutoff", {});
        });
    EXPECT_EQ(selector->GetText(), "Cutoff");
    OnMessageThread([&] { selector->OnMenuResult(ParamSelector::kClearItem, "Cutoff", {}); });
    EXPECT_EQ(selector->GetText(), "-");

    // Assign from an empty selector of the main slot: its mapping is emptied
    // and assign mode goes on; a macro of several mappings is no assign
    // target of its own, so none is published, for MIDI learn neither.
    MapTo(Widget::kMacro1, 0, Widget::kCutoff);
    OnMessageThread(
        [&]
        {
            // A part other than 0, so that the 0 read below must have been written by the assign
            // step.
            presets->SetSelectedPart(2);
            selector->SetText("");
            // The length 8 is needed because the bytes include zeros, at which a plain C string
            // would end. The value differs from the pair expected afterwards, so the check proves
            // a write.
            controller.SetParamValueFromSource(ParamSource::kController, Widget::kAssignedChanged,
                                               ParamValue(std::string("\x05\0\0\0\x01\0\0\0", 8)));
            selector->OnMenuResult(ParamSelector::kAssignItem, "", {});
        });
    EXPECT_EQ(selector->GetText(), "");
    EXPECT_EQ(presets->GetSelectedPart(), 0);
    EXPECT_EQ(AssignedChanged(), std::make_pair(-1, 0));
    EXPECT_EQ(Value(Widget::kAssignMode), 1.0f);
    EXPECT_EQ(Holder(Widget::kIds.Holder(0)), -1);
    EXPECT_EQ(manager->AssignMode().GetAssignTargetParamId(), -1);
    EXPECT_EQ(Value(Widget::kAssignTarget), -1.0f);
    EXPECT_EQ(Value(Widget::kMidiCcTarget), -1.0f);
}

TEST_F(ParamSelectorTest, ManagerWritesTheLabelsOfTheSourcesMappings)
{
    ParamSelector* first = Make(R"(param="Macro1" mapping-index="0")");
    ASSERT_NE(first, nullptr);
    // Selectors of one source side by side.
    const std::string both =
        R"(<param-selector title="m0" x="0" y="0" w="100" h="24" param="Macro1" mapping-index="0"/>
        <param-selector title="m1" x="0" y="30" w="100" h="24" param="Macro1" mapping-index="1"/>
        <param-selector title="own" x="0" y="60" w="100" h="24" param="Macro1"/>)";
    // This replaces the view, so first is no longer valid from here on.
    ASSERT_EQ(Build(both), "");
    ParamSelector* m0 = Find<ParamSelector>("m0");
    ParamSelector* m1 = Find<ParamSelector>("m1");
    ParamSelector* own = Find<ParamSelector>("own");
    ASSERT_TRUE(m0 != nullptr && m1 != nullptr && own != nullptr);
    std::vector<int> defined;
    std::vector<int> macroDefined;
    OnMessageThread(
        [&]
        {
            // Marks the label, so that a refresh of mapping 0 that also reached mapping 1 would
            // show.
            m1->SetText("untouched");
            m0->mSetParamDefined.connect([&](int value) { defined.push_back(value); });
            // own has index -1 and stands for the macro itself, so the macro signal is watched
            // there and the parameter signal on m0.
            own->mSetAssociatedMacroDefined.connect([&](int value) { macroDefined.push_back(value); });
        });
    MapTo(Widget::kMacro1, 0, Widget::kCutoff);
    EXPECT_EQ(m0->GetText(), "Cutoff Title");
    EXPECT_TRUE(m0->mDefined);
    EXPECT_EQ(m1->GetText(), "untouched");
    EXPECT_EQ(defined, std::vector<int>{1});
    OnMessageThread([&] { manager->RefreshMappedParamLabels(Widget::kMacro1, -1, -1); });
    EXPECT_EQ(macroDefined, std::vector<int>{1});

    MapTo(Widget::kMacro1, 0, kInvalidParamId);
    // Unmapping through the manager leaves an empty label; "-" comes from the selector's own
    // Reset.
    EXPECT_EQ(m0->GetText(), "");
    EXPECT_FALSE(m0->mDefined);
    EXPECT_EQ(defined, (std::vector<int>{1, 0}));
    // Unmapped, the macro itself is told at once that it has no destination.
    ASSERT_EQ(macroDefined.size(), 2u);
    EXPECT_EQ(macroDefined.back(), 0);
    OnMessageThread([&] { manager->RefreshMappedParamLabels(Widget::kMacro1, -1, -1); });
    EXPECT_EQ(macroDefined.back(), 0);

    // A slot's mappings going away empties its selectors.
    OnMessageThread(
        [&]
        {
            m1->SetText("x");
            manager->ClearSlotMappings(0, false);
        });
    EXPECT_EQ(m1->GetText(), "");
    EXPECT_EQ(own->GetText(), "");
}

} // namespace
} // namespace Brenvik::WrapperLib
