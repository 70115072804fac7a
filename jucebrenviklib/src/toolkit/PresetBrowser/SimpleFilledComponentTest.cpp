/*
 * Checks a list component that shows comma-separated names as buttons, mostly built from XML
 * through the fixture and driven by its slots and by clicks. A typical test fills a list, then
 * reads back button bounds, visibility, selection and the signals it recorded. A log holds what
 * the list sends from the moment it is attached, so tests attach or clear it after the setup they
 * do not want to see. Some tests construct the list directly from a style, with a subclass that
 * decides availability. The two tests that need a real window put the fixture's root on the
 * desktop and take it off at their end.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/SimpleFilledComponent.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ButtonTesting::ButtonSignal;
using ButtonTesting::ButtonSlot;
using Names = std::vector<std::string>;

// Records the list's signals as text lines, in order.
struct ListSignalLog
{
    // Declared before the connections, so on destruction those are cut first and no handler can
    // append to lines that are already gone.
    std::vector<std::string> lines;
    // Cut when the log goes, whatever becomes of the list.
    std::vector<boost::signals2::scoped_connection> connections;

    // The handlers are grouped by signature, since a signal is fetched by its name and exact type.
    // Each captures this, so the log must stay at one address while connected; name is copied as a
    // pointer to a literal, which lives for the whole run. Lines stand in the order the list
    // emits, not in the order of connecting here.
    void Watch(SimpleFilledComponent& list)
    {
        for (const char* name : {"ElementClicked", "LastAdditionalElementClicked", "Reorganized"})
            connections.emplace_back(
                ButtonSignal<void()>(list, name).connect([this, name] { lines.push_back(name); }));
        // A text signal is written as its name, a space and the value. An empty text therefore
        // leaves a trailing space, as in the expected "SelectedNames " further down.
        for (const char* name : {"SelectedNames", "ElementClickedString", "UpdateListenersColor"})
            connections.emplace_back(ButtonSignal<void(const std::string&)>(list, name)
                                         .connect([this, name](const std::string& text)
                                                  { lines.push_back(std::string(name) + " " + text); }));
        for (const char* name : {"IsEmpty", "DisablePrevious", "DisableNext"})
            connections.emplace_back(
                ButtonSignal<void(int)>(list, name)
                    .connect([this, name](int value)
                             { lines.push_back(std::string(name) + " " + std::to_string(value)); }));
        // The number after the name is 1 when the name joined the selection and 0 when it left it.
        connections.emplace_back(
            ButtonSignal<void(const std::string&, int)>(list, "AddOrRemoveNames")
                .connect([this](const std::string& name, int state)
                         { lines.push_back("AddOrRemoveNames " + name + " " + std::to_string(state)); }));
    }
    // The lines that begin with prefix, taken out.
    std::vector<std::string> Take(const std::string& prefix)
    {
        // Lines that do not match are dropped as well, so two prefixes cannot be taken one after
        // the other from the same run of signals. An empty prefix returns everything, and
        // "Disable" returns both DisablePrevious and DisableNext lines.
        std::vector<std::string> taken;
        // rfind with position 0 can match only at the start of the line, so the prefix appearing
        // later in a line does not count.
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0)
                taken.push_back(line);
        lines.clear();
        return taken;
    }
};

// gtest makes a new fixture object for each test, so mBuilt starts at 0 again and the first list
// of a test is titled list1.
class SimpleFilledComponentTest : public ButtonTesting::ButtonFixture
{
protected:
    // Each list of a test has a name of its own.
    SimpleFilledComponent& BuildList(const std::string& attributes, int width = 300)
    {
        const std::string title = "list" + std::to_string(++mBuilt);
        // The XML height is one row of 20. Lists with more rows grow beyond it when filled, which
        // the height checks below depend on.
        const std::string error =
            Build("<simplefilledcomponent title=\"" + title + "\" x=\"0\" y=\"0\" w=\"" +
                  std::to_string(width) + "\" h=\"20\" " + attributes + "/>");
        EXPECT_EQ(error, "");
        auto* list = Find<SimpleFilledComponent>(title);
        EXPECT_NE(list, nullptr);
        return *list;
    }
    // Names are separated by commas and may contain spaces, as in "Electric Piano". An empty text
    // gives a list without named items.
    static void Fill(SimpleFilledComponent& list, const std::string& names)
    {
        ButtonSlot<void(const std::string&)>(list, "FillWithNames")(names);
    }
    // The indexes count every button the list holds, including hidden ones from other pages or
    // longer earlier fills. isVisible reads the button's own flag, so this also works for a list
    // that is on no screen.
    static std::vector<size_t> VisibleIndexes(const SimpleFilledComponent& list)
    {
        std::vector<size_t> shown;
        for (size_t i = 0; i < list.GetItemButtons().size(); ++i)
            if (list.GetItemButtons()[i]->isVisible())
                shown.push_back(i);
        return shown;
    }
    // at throws for an index past the buttons, so a wrong index fails the test instead of reading
    // beyond the vector.
    static EditableButton& Item(const SimpleFilledComponent& list, size_t i)
    {
        return *list.GetItemButtons().at(i);
    }

    int mBuilt = 0;
};

TEST_F(SimpleFilledComponentTest, AGridSharesTheWidthAndEndsTheLastColumnAtTheEdge)
{
    // Two gaps of 2 leave 296 of the 300 pixels, and a third of that, 98.67, is cut to 98. The
    // columns start at 0, 101 and 202, so the lost fractions widen the gaps to 3 and the last
    // column ends at 202 + 98 = 300.
    SimpleFilledComponent& list = BuildList(R"(item-h="20" elem-by-row="3" padding="2")");
    Fill(list, "a,b,c,d");
    ASSERT_EQ(list.GetCount(), 4u);
    const juce::Rectangle<int> expected[] = {
        {0, 0, 98, 20}, {101, 0, 98, 20}, {202, 0, 98, 20}, {0, 23, 98, 20}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Item(list, i).getBounds(), expected[i]) << i;
    EXPECT_EQ(list.GetRowCount(), 2);
    // Two rows of 21 and a padding above, between and below them.
    EXPECT_EQ(list.getHeight(), 48);
}

TEST_F(SimpleFilledComponentTest, ALineSeparatesEachRowFromTheOneAbove)
{
    // Five items in two columns make three rows, and so two lines. Line k belongs to the row that
    // begins with item (k + 1) * 2, that is items 2 and 4.
    SimpleFilledComponent& list =
        BuildList(R"(item-h="20" elem-by-row="2" padding="2" separator="1" separator-color="ff112233")");
    Fill(list, "a,b,c,d,e");
    // Taken by reference, so the same name shows what the later fills do to the lines.
    const auto& lines = list.GetRowSeparators();
    ASSERT_EQ(lines.size(), 2u);
    for (size_t k = 0; k < lines.size(); ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_TRUE(lines[k]->isVisible());
        // The line fills the padding between two rows: it starts 2 pixels above the row's first
        // item, is 2 high and spans the full width of the list, not just its columns.
        EXPECT_EQ(lines[k]->getBounds(), juce::Rectangle<int>(0, Item(list, (k + 1) * 2).getY() - 2, 300, 2));
        EXPECT_EQ(lines[k]->GetBackground().GetColour(), juce::Colour(0xFF112233u));
        EXPECT_EQ(lines[k]->getParentComponent(), &list);
    }
    // One row: no line; more rows again reuse them.
    Fill(list, "a,b");
    // Surplus lines are hidden and stay in the vector. After the refill to two rows the first is
    // shown again and the size is still 2.
    EXPECT_FALSE(lines[0]->isVisible());
    EXPECT_FALSE(lines[1]->isVisible());
    Fill(list, "a,b,c");
    EXPECT_TRUE(lines[0]->isVisible());
    EXPECT_EQ(lines.size(), 2u);
    // Without the attribute there are none.
    SimpleFilledComponent& plain = BuildList(R"(item-h="20" elem-by-row="2")");
    Fill(plain, "a,b,c,d,e");
    EXPECT_TRUE(plain.GetRowSeparators().empty());
}

TEST_F(SimpleFilledComponentTest, TheListsOwnDrawablesDecorateEveryItem)
{
    ASSERT_EQ(Build(R"(<simplefilledcomponent title="decorated" x="0" y="0" w="300" h="20" item-h="20" )"
                    R"(elem-by-row="2"><graphics><drawable title="dot" x="2" y="2" w="6" h="6" )"
                    R"(bg-color="#FFFF00"/></graphics></simplefilledcomponent>)"),
              "");
    auto* list = Find<SimpleFilledComponent>("decorated");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->GetExtraDrawables().empty()) << "the list itself no longer paints it";
    // The drawable is declared once, in the list's own graphics, and each button made by the fill
    // carries it under the same name.
    Fill(*list, "a,b,c");
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const auto& drawables = Item(*list, i).GetExtraDrawables();
        ASSERT_EQ(drawables.size(), 1u);
        EXPECT_EQ(drawables[0]->GetName(), "dot");
    }
}

// A refilled list inside a scroll container on screen goes back to the
// container's default scroll; one not on screen keeps its place.
TEST_F(SimpleFilledComponentTest, ARefilledListScrollsItsShownContainerBackToItsDefault)
{
    // attached_comp names the list by its title. The container is 40 high and eight rows of 20
    // need far more, so there is something to scroll.
    ASSERT_EQ(
        Build("<zoomablecomponent title='Zoom' x='0' y='0' w='300' h='40' attached_comp='Grid' "
              "show-scrollbar='0' default-scroll-y='10'><simplefilledcomponent title='Grid' x='0' y='0' "
              "w='300' h='20' item-h='20' elem-by-row='1' padding='2'/></zoomablecomponent>"),
        "");
    auto* zoomable = Find<ZoomableComponent>("Zoom");
    auto* list = Find<SimpleFilledComponent>("Grid");
    ASSERT_TRUE(zoomable != nullptr && list != nullptr);
    Fill(*list, "a,b,c,d,e,f,g,h");
    const juce::Point<int> start(0, 10);
    // The pass without a window comes first, because the second one puts root on the desktop for
    // the rest of the test.
    for (const bool shown : {false, true})
    {
        SCOPED_TRACE(shown);
        if (shown)
        {
            // The hidden case has already been checked when the test skips here; only the one that
            // needs a window is left out.
            if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
                GTEST_SKIP() << "a list on screen needs an X display";
            WrapperLib::InstallX11ErrorHandler();
            root.addToDesktop(0);
            root.setVisible(true);
        }
        zoomable->ScrollToProportion(0.0, 1.0);
        const juce::Point<int> scrolled = zoomable->GetViewport().getViewPosition();
        // Without this the check below could pass for the wrong reason: if the bottom were no
        // lower than the default, keeping the place and going back would look the same.
        ASSERT_GT(scrolled.y, start.y);
        // The last name differs between the passes, so the second fill really changes the list
        // rather than repeating the names it already shows.
        Fill(*list, shown ? "a,b,c,d,e,f,g,h,i" : "a,b,c,d,e,f,g,h,j");
        EXPECT_EQ(zoomable->GetViewport().getViewPosition(), shown ? start : scrolled);
    }
    root.removeFromDesktop();
}

TEST_F(SimpleFilledComponentTest, AFlowWrapsItemsAsWideAsTheirText)
{
    // With no elem-by-row the items flow. The first takes 0 to 40 and the padding puts the next at
    // 44. The last would need another 4 + 40 after the long label, more than the 160 allow, so it
    // starts a new row at y = 20 + 4.
    SimpleFilledComponent& list = BuildList(R"(item-h="20" padding="4")", 160);
    Fill(list, "a,Electric Piano,b");
    const EditableButton& a = Item(list, 0);
    const EditableButton& piano = Item(list, 1);
    // Short labels are at least twice as wide as high.
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(0, 0, 40, 20));
    EXPECT_EQ(piano.getY(), 0);
    EXPECT_EQ(piano.getX(), 44);
    EXPECT_GT(piano.getWidth(), 40);
    // No room after the long one: the last wraps.
    EXPECT_EQ(Item(list, 2).getBounds(), juce::Rectangle<int>(0, 24, 40, 20));
    EXPECT_EQ(list.GetRowCount(), 2);

    // With adapt-to-children-width the list widens instead of wrapping: three items of 40 stand at
    // 0, 44 and 88. The width of 132 counts a padding after the last one too, 3 * 44, although the
    // XML asked for only 50.
    SimpleFilledComponent& wide = BuildList(R"(item-h="20" padding="4" adapt-to-children-width="1")", 50);
    Fill(wide, "a,b,c");
    EXPECT_EQ(Item(wide, 2).getBounds(), juce::Rectangle<int>(88, 0, 40, 20));
    EXPECT_EQ(wide.getWidth(), 132);
    EXPECT_EQ(wide.getHeight(), 20);
    // The parent's next layout keeps the sizes the items gave the lists.
    const juce::Rectangle<int> flowed = list.getBounds();
    const juce::Rectangle<int> widened = wide.getBounds();
    // The list must have outgrown its XML height of 20 by now, or the check that a new layout
    // keeps its size would prove nothing.
    ASSERT_NE(flowed.getHeight(), 20);
    auto* parent = dynamic_cast<DeclarativeUI::SmartComponent*>(list.getParentComponent());
    ASSERT_NE(parent, nullptr);
    parent->UpdateChildrenBounds();
    EXPECT_EQ(list.getBounds(), flowed);
    EXPECT_EQ(wide.getBounds(), widened);
}

TEST_F(SimpleFilledComponentTest, PagingMovesTheWindowByOneLessThanARow)
{
    // max-rows turns paging on. One row of four makes a page of four and a step of three, so the
    // last item of a page is the first of the next.
    SimpleFilledComponent& list = BuildList(R"(item-h="20" elem-by-row="4" max-rows="1")");
    ListSignalLog log;
    log.Watch(list);
    Fill(list, "0,1,2,3,4,5,6,7,8,9");
    EXPECT_EQ(VisibleIndexes(list), (std::vector<size_t>{0, 1, 2, 3}));

    ButtonSlot<void()>(list, "ScrollNext")();
    EXPECT_EQ(list.GetFirstVisible(), 3);
    EXPECT_EQ(VisibleIndexes(list), (std::vector<size_t>{3, 4, 5, 6}));
    // The page is laid out from the left edge again, rather than keeping the place item 3 had in
    // the full list.
    EXPECT_EQ(Item(list, 3).getX(), 0);
    // Drops what the fill and the step forward sent, so that only the signals of the step back are
    // compared.
    log.lines.clear();
    ButtonSlot<void()>(list, "ScrollPrevious")();
    EXPECT_EQ(list.GetFirstVisible(), 0);
    EXPECT_EQ(log.Take("Disable"), (Names{"DisablePrevious 1", "DisableNext 0"}));
    // From 0 the window goes to 3 and 6. There 6 to 9 are shown, the end of ten items, so the
    // remaining three calls change nothing and the last DisableNext says 1.
    for (int i = 0; i < 5; ++i)
        ButtonSlot<void()>(list, "ScrollNext")();
    EXPECT_EQ(list.GetFirstVisible(), 6);
    EXPECT_EQ(log.Take("DisableNext").back(), "DisableNext 1");

    const auto showAll = ButtonSlot<void(int)>(list, "ShowAll");
    // Ten items in four columns need three rows once all are shown.
    showAll(1);
    EXPECT_EQ(VisibleIndexes(list).size(), 10u);
    EXPECT_EQ(list.GetRowCount(), 3);
    // ShowAll sets the state it is given and does not toggle it, so a repeated 1 leaves everything
    // shown and a 0 brings back the page of four.
    showAll(1);
    EXPECT_TRUE(list.IsShowingAll());
    showAll(0);
    EXPECT_EQ(VisibleIndexes(list).size(), 4u);

    // A title beside its item leaves the page with it.
    SimpleFilledComponent& titled = BuildList(
        R"(item-h="40" elem-by-row="2" max-rows="1" display-title-out-of-element="1" title-bounds="4,2,100,16")");
    Fill(titled, "a,b,c,d");
    // A title is a component apart from its button, so it has a visible flag of its own. An item
    // without a title counts as not shown.
    const auto titleShown = [&titled](size_t i)
    {
        const juce::Component* title = titled.GetItemTitle(&Item(titled, i));
        return title != nullptr && title->isVisible();
    };
    EXPECT_TRUE(titleShown(0));
    EXPECT_FALSE(titleShown(2));
    // Two columns give a step of one, so the page moves from items 0 and 1 to items 1 and 2.
    ButtonSlot<void()>(titled, "ScrollNext")();
    EXPECT_EQ(VisibleIndexes(titled), (std::vector<size_t>{1, 2}));
    EXPECT_FALSE(titleShown(0));
    EXPECT_TRUE(titleShown(2));
    // Refreshed items keep to the page: clearing the selection shows no
    // item, nor title, of another page.
    ButtonSlot<void()>(titled, "ClearSelection")();
    EXPECT_EQ(VisibleIndexes(titled), (std::vector<size_t>{1, 2}));
    EXPECT_FALSE(titleShown(0));
    EXPECT_FALSE(titleShown(3));

    // One column gives a step of 1 - 1 = 0, so a single-item page stays where it is.
    SimpleFilledComponent& single = BuildList(R"(item-h="20" elem-by-row="1" max-rows="1")");
    Fill(single, "a,b,c");
    ButtonSlot<void()>(single, "ScrollNext")();
    EXPECT_EQ(single.GetFirstVisible(), 0);

    // Without max-rows there is no page to move: ShowAll and ScrollNext leave all five items
    // visible.
    SimpleFilledComponent& unpaged = BuildList(R"(item-h="20" elem-by-row="4")");
    Fill(unpaged, "a,b,c,d,e");
    ButtonSlot<void(int)>(unpaged, "ShowAll")(1);
    ButtonSlot<void()>(unpaged, "ScrollNext")();
    EXPECT_EQ(VisibleIndexes(unpaged).size(), 5u);
}

// Buttons are pooled. A shorter fill hides the surplus ones and gives the others new names, so
// pointers to buttons stay good across fills.
TEST_F(SimpleFilledComponentTest, AShorterListHidesAndReusesItsButtons)
{
    struct Case
    {
        const char* attributes;
        const char* names;
        size_t visible;
        const char* isEmpty;
    };
    // The add item counts as content: with no names it is still one visible button, and IsEmpty
    // stays 0, while the same fill without it reports 1.
    const Case cases[] = {
        {R"(item-h="20" elem-by-row="5")", "a,b", 2, "IsEmpty 0"},
        {R"(item-h="20" elem-by-row="5")", "", 0, "IsEmpty 1"},
        {R"(item-h="20" elem-by-row="5" last-element="1" last-element-name=" + ")", "", 1, "IsEmpty 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes + std::string(" / ") + c.names);
        SimpleFilledComponent& list = BuildList(c.attributes);
        Fill(list, "a,b,c,d,e");
        const EditableButton* first = &Item(list, 0);
        ListSignalLog log;
        log.Watch(list);
        Fill(list, c.names);
        EXPECT_EQ(VisibleIndexes(list).size(), c.visible);
        // Comparing with a single line also shows that a fill reports IsEmpty exactly once.
        EXPECT_EQ(log.Take("IsEmpty"), (Names{c.isEmpty}));
        EXPECT_EQ(&Item(list, 0), first);
        // At least five, not exactly, because the list with the add item holds one button more.
        EXPECT_GE(list.GetItemButtons().size(), 5u);
    }
}

// An item's label starts after the list's icon however often the list is
// filled again.
TEST_F(SimpleFilledComponentTest, ARefilledItemKeepsItsLabelBesideTheIcon)
{
    SimpleFilledComponent& list =
        BuildList(R"(item-h="20" elem-by-row="2" icon-text="A" icon-fontsize="10")");
    Fill(list, "a,b");
    // The first fill gives the reference. An icon offset added again on each fill would move the
    // second label further right.
    const float start = Item(list, 0).GetTextPart().GetBounds().getX();
    EXPECT_GT(start, 0.0f);
    Fill(list, "c,d");
    EXPECT_EQ(Item(list, 0).GetTextPart().GetBounds().getX(), start);
}

TEST_F(SimpleFilledComponentTest, ClicksAndSlotsSelectAndTellTheSelection)
{
    // The fourth column holds the add item, so the three names have indexes 0 to 2 and Item(list,
    // 3) is " + ".
    SimpleFilledComponent& list =
        BuildList(R"(item-h="20" elem-by-row="4" last-element="1" last-element-name=" + ")");
    Fill(list, "c,a,b");
    // Filling selects the names given.
    EXPECT_EQ(list.GetSelectedItems(), (Names{"a", "b", "c"}));
    // The fill selected everything, so it is cleared first; otherwise the click on a would take
    // the name out. The log is attached only afterwards and starts empty.
    list.ClearSelection(false);
    ListSignalLog log;
    log.Watch(list);

    Click(Item(list, 1));
    // The order matters to receivers: the change of the one name comes first, then the whole
    // selection, then the two click signals.
    EXPECT_EQ(log.Take(""),
              (Names{"AddOrRemoveNames a 1", "SelectedNames a", "ElementClicked", "ElementClickedString a"}));
    Click(Item(list, 1));
    EXPECT_EQ(log.Take("AddOrRemoveNames"), (Names{"AddOrRemoveNames a 0"}));
    // The add item only asks for a name.
    Click(Item(list, 3));
    EXPECT_EQ(log.Take(""), (Names{"LastAdditionalElementClicked"}));

    // Setting the selection through the slot changes it without sending the signal of the same
    // name, so two lists connected both ways do not answer each other for ever.
    ButtonSlot<void(const std::string&)>(list, "SelectedNames")("b,a");
    EXPECT_EQ(list.GetSelectedItems(), (Names{"a", "b"}));
    EXPECT_TRUE(log.Take("SelectedNames").empty());
    // With true the selection is sent. The add item is filtered out of it, although it was in the
    // names passed.
    list.SetSelectedItems({"c", " + "}, true);
    EXPECT_EQ(log.Take("SelectedNames"), (Names{"SelectedNames c"}));
    ButtonSlot<void()>(list, "ClearSelection")();
    EXPECT_TRUE(list.GetSelectedItems().empty());
}

// Pressed and released in a window on the X display, as the toolkit
// delivers the pointer.
TEST_F(SimpleFilledComponentTest, AClickOnATitleButtonSelectsItsItem)
{
    SimpleFilledComponent& list =
        BuildList(R"(item-h="60" elem-by-row="2" display-title-out-of-element="1" title-bounds="4,2,100,16" )"
                  R"(is-title-button="1" text-color="FFD0D0D0" text-color-active="FFFF9900")");
    Fill(list, "Bass,Keys");
    list.ClearSelection(false);
    auto* title = dynamic_cast<Button*>(list.GetItemTitle(&Item(list, 1)));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getName(), list.getName() + " title Keys");
    // A title button is as wide as its text, rounded up to whole pixels, plus 20; the 100 in
    // title-bounds does not set it.
    EXPECT_EQ(title->getWidth(),
              static_cast<int>(std::ceil(title->GetTextPart().GetFont().getStringWidthFloat("Keys"))) + 20);
    ListSignalLog log;
    log.Watch(list);

    WrapperLib::InstallX11ErrorHandler();
    root.addToDesktop(0);
    root.setVisible(true);
    juce::ComponentPeer* peer = root.getPeer();
    ASSERT_NE(peer, nullptr);
    juce::int64 ms = 1000;
    // One click is three events: the pointer arrives without a button, the left button goes down,
    // and it comes up again. The time grows by 50 for each, so the first click uses 1050, 1100 and
    // 1150 and the next goes on from there.
    const auto click = [&]
    {
        const juce::Point<float> at =
            root.getLocalPoint(title, title->getLocalBounds().getCentre()).toFloat();
        for (const bool down : {false, true, false})
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                                   down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                   juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation, ms += 50);
    };
    click();
    EXPECT_TRUE(title->GetToggleState());
    EXPECT_TRUE(Item(list, 1).GetToggleState());
    EXPECT_EQ(list.GetSelectedItems(), Names{"Keys"});
    EXPECT_EQ(log.Take(""), (Names{"AddOrRemoveNames Keys 1", "SelectedNames Keys", "ElementClicked",
                                   "ElementClickedString Keys"}));
    // The second click takes the name out again. An empty selection is sent too, as an empty text
    // after the signal's name.
    click();
    EXPECT_FALSE(Item(list, 1).GetToggleState());
    EXPECT_EQ(log.Take("SelectedNames"), (Names{"SelectedNames "}));
    // A click on the item keeps its title in step.
    Click(Item(list, 0));
    EXPECT_TRUE(dynamic_cast<Button*>(list.GetItemTitle(&Item(list, 0)))->GetToggleState());
    root.removeFromDesktop();
}

TEST_F(SimpleFilledComponentTest, ATypedNameIsAddedOnceAndADuplicateRestoresTheAddItem)
{
    // Built directly, with the add item passed as an ordinary last name. Unlike a fill through the
    // slot, SetItems leaves the names unselected, as the selection checked below shows.
    SimpleFilledComponent list("tags");
    list.setBounds(0, 0, 300, 20);
    list.SetItems({"Warm", " + "}, {.clear = true});
    ASSERT_TRUE(Item(list, 1).IsEditable());
    // Stands for typing into the add item. AddItem then turns that button into the normal item
    // "Bright", selects it and puts a new editable add item behind it.
    Item(list, 1).SetText("Bright");
    list.AddItem("Bright");
    EXPECT_EQ(list.GetItemNames(), (Names{"Warm", "Bright", " + "}));
    EXPECT_EQ(list.GetSelectedItems(), (Names{"Bright"}));
    EXPECT_FALSE(Item(list, 1).IsEditable());
    EXPECT_TRUE(Item(list, 2).IsEditable());

    // The typed text already exists, so nothing is added, and the button that now reads "Warm"
    // gets its " + " back.
    Item(list, 2).SetText("Warm");
    list.AddItem("Warm");
    EXPECT_EQ(list.GetItemNames(), (Names{"Warm", "Bright", " + "}));
}

// A list whose availability the test decides, as the filter controllers do.
class AvailabilityList : public SimpleFilledComponent
{
public:
    AvailabilityList(const std::string& name, const SmartFilledComponentStyle& style)
        : SimpleFilledComponent(name, style)
    {
    }
    // A name absent from the set is available. The tests call UpdateItem after changing the set,
    // so that the buttons take over the new answer.
    bool IsItemAvailable(const std::string& name) const override { return unavailable.count(name) == 0; }
    std::set<std::string> unavailable;
};

TEST_F(SimpleFilledComponentTest, ItemsThatMatchNoFilterAreObscuredHiddenOrShown)
{
    struct Case
    {
        NotMatchingMode mode;
        bool onlySelected;
        // For items x (unavailable), y (unavailable, selected), z (selected).
        bool visible[3];
        bool enabled[3];
        bool toggled[3];
    };
    // Being selected protects y from obscuring but not from hiding, where it also loses its
    // toggle. Showing only selected items removes x when others are obscured, yet changes nothing
    // in Show mode.
    const Case cases[] = {
        {NotMatchingMode::Obscure, false, {true, true, true}, {false, true, true}, {false, true, true}},
        {NotMatchingMode::Hide, false, {false, false, true}, {true, true, true}, {false, false, true}},
        {NotMatchingMode::Show, false, {true, true, true}, {true, true, true}, {false, true, true}},
        {NotMatchingMode::Obscure, true, {false, true, true}, {false, true, true}, {false, true, true}},
        {NotMatchingMode::Show, true, {true, true, true}, {true, true, true}, {false, true, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + (c.onlySelected ? 1 : 0));
        SmartFilledComponentStyle style;
        style.itemHeight = 20;
        style.elemByRow = 3;
        style.notMatching = c.mode;
        AvailabilityList list("list", style);
        list.setBounds(0, 0, 300, 20);
        list.SetTextColour(juce::Colour(0xFFE0E0E0u));
        list.SetItems({"x", "y", "z"}, {.clear = true});
        // y is selected while it still counts as available and made unavailable afterwards, which
        // gives the unavailable but selected case.
        list.SetSelectedItems({"y", "z"}, false);
        list.unavailable = {"x", "y"};
        list.SetOnlySelectedItems(c.onlySelected);
        for (size_t i = 0; i < 3; ++i)
            list.UpdateItem(i);
        for (size_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(Item(list, i).isVisible(), c.visible[i]);
            EXPECT_EQ(Item(list, i).isEnabled(), c.enabled[i]);
            EXPECT_EQ(Item(list, i).GetToggleState(), c.toggled[i]);
        }
        if (c.mode == NotMatchingMode::Obscure)
        {
            // Obscured text keeps its colour at alpha 0x66, which is 102 of 255, or 40 percent.
            EXPECT_EQ(Item(list, 0).GetTextColour(), juce::Colour(0x66E0E0E0u));
        }
    }
}

TEST_F(SimpleFilledComponentTest, ArrowKeysStepOverHiddenAndDisabledItems)
{
    SmartFilledComponentStyle style;
    style.itemHeight = 20;
    style.elemByRow = 5;
    AvailabilityList list("list", style);
    list.setBounds(0, 0, 300, 20);
    list.SetItems({"a", "b", "c", "d", "e"}, {.clear = true});
    list.unavailable = {"c"};
    list.UpdateItem(2);
    // Two different reasons to skip an item, side by side: b is hidden and c is disabled.
    Item(list, 1).setVisible(false);
    ASSERT_FALSE(Item(list, 2).isEnabled());

    // Called directly because the list is on no desktop, where JUCE would not give an item the
    // keyboard focus.
    list.onSmartComponentFocusGained(&Item(list, 4));
    EXPECT_EQ(list.GetFocusedIndex(), 4u);
    const juce::KeyPress up(juce::KeyPress::upKey);
    const juce::KeyPress down(juce::KeyPress::downKey);
    EXPECT_TRUE(list.keyPressed(up));
    EXPECT_EQ(list.GetFocusedIndex(), 3u);
    // From d at 3 one key press passes both c and b and lands on 0. At the top another press stays
    // at 0 but is still reported as used.
    EXPECT_TRUE(list.keyPressed(up));
    EXPECT_EQ(list.GetFocusedIndex(), 0u);
    EXPECT_TRUE(list.keyPressed(up));
    EXPECT_EQ(list.GetFocusedIndex(), 0u);
    EXPECT_TRUE(list.keyPressed(down));
    EXPECT_EQ(list.GetFocusedIndex(), 3u);
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::endKey)));
    EXPECT_EQ(list.GetFocusedIndex(), 4u);
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::homeKey)));
    EXPECT_EQ(list.GetFocusedIndex(), 0u);
    // Tab from an item goes back to the list and is used up, unless told.
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    list.SetConsumeTab(false);
    EXPECT_FALSE(list.keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
}

TEST_F(SimpleFilledComponentTest, TheActiveTextColourReachesItemsAndTheTitleColour)
{
    SimpleFilledComponent& list = BuildList(R"(item-h="20" elem-by-row="3" text-color="FFC0C0C0")");
    Fill(list, "a,b");
    list.ClearSelection(false);
    ListSignalLog log;
    log.Watch(list);
    const auto setColour = ButtonSlot<void(const std::string&)>(list, "SetTextColorActive");
    // Nothing is selected, so the colour sent is the normal text colour and not the new active
    // one.
    setColour("FF00FF00");
    EXPECT_EQ(log.Take("UpdateListenersColor"), (Names{"UpdateListenersColor FFC0C0C0"}));
    Click(Item(list, 0));
    EXPECT_EQ(Item(list, 0).GetTextColour(), juce::Colour(0xFF00FF00u));
    list.UpdateTitleColour();
    EXPECT_EQ(log.Take("UpdateListenersColor"), (Names{"UpdateListenersColor FF00FF00"}));
    // Read as an unsigned hexadecimal number; unreadable text gives
    // transparent white.
    const std::pair<const char*, const char*> texts[] = {
        {"green", "00FFFFFF"},
        {"  0xff0000ff", "FF0000FF"},
        {"ff00ff00 and more", "FF00FF00"},
        {"1ff00ff00", "FF00FF00"},
        {"", "00FFFFFF"},
        {"ffffffffffffffffff", "00FFFFFF"},
    };
    for (const auto& [text, shown] : texts)
    {
        setColour(text);
        list.UpdateTitleColour();
        // Only the last line matters: it comes from UpdateTitleColour, after whatever the slot
        // itself sent.
        EXPECT_EQ(log.Take("UpdateListenersColor").back(), std::string("UpdateListenersColor ") + shown)
            << text;
    }
}

// In a list that draws a border, a hovered item's text takes the active
// border colour, or the chosen text colour, at the list's highlight alpha;
// a list without a border keeps its style's hover colour.
TEST_F(SimpleFilledComponentTest, ABorderedListsHoveredItemsTakeTheActiveColourAtItsHighlightAlpha)
{
    const struct
    {
        const char* attributes;
        juce::uint32 built;
        juce::uint32 afterSlot;
    } cases[] = {
        {R"(border="1" border-thickness="1" highlight-alpha="0.5" text-color-active="ff00ff00")", 0x8000ff00u,
         0x800000ffu},
        {R"(border="1" border-thickness="1" highlight-alpha="2" text-color-active="ff00ff00" )"
         R"(border-color-active="ffff0000")",
         0xffff0000u, 0xffff0000u},
        {R"(border="1" border-thickness="1" text-color-active="ff00ff00" border-color-active="ffff0000" )"
         R"(text-color-hover="ff123456")",
         0xff123456u, 0x99ff0000u},
        {R"(text-color-active="ff00ff00" text-color-hover="ff123456")", 0xff123456u, 0xff123456u},
    };
    for (const auto& c : cases)
    {
        SimpleFilledComponent& list =
            BuildList(std::string(R"(item-h="20" elem-by-row="3" )") + c.attributes);
        Fill(list, "a,b");
        EXPECT_EQ(Item(list, 1).GetHoverColour(), juce::Colour(c.built)) << c.attributes;
        ButtonSlot<void(const std::string&)>(list, "SetTextColorActive")("ff0000ff");
        EXPECT_EQ(Item(list, 1).GetHoverColour(), juce::Colour(c.afterSlot)) << c.attributes;
    }
}

TEST_F(SimpleFilledComponentTest, ItemImagesComeFromTheImageFolderOrItsDefault)
{
    const auto png = [this](const std::string& name) {
        WritePicture(name, 4, 4,
                     [](juce::Image& image) { image.clear(image.getBounds(), juce::Colours::red); });
    };
    std::filesystem::create_directories(std::filesystem::path(folder.Path()) / "types");
    png("types/Piano.png");
    SimpleFilledComponent& list = BuildList(R"(item-h="20" image-path="types/")");
    // The name gets .png appended and is looked up below image-path; the result is relative to the
    // image folder.
    EXPECT_EQ(list.GetImagePath("Piano", false, true), "types/Piano.png");
    EXPECT_EQ(list.GetImagePath("Organ", false, true), "");
    EXPECT_EQ(list.GetImagePath("../Piano", false, false), "");
    // With a default.png in the folder, a name without its own picture gets that one instead of an
    // empty path.
    png("types/default.png");
    // A miss is looked up again.
    EXPECT_EQ(list.GetImagePath("Organ", false, true), "types/default.png");
    EXPECT_EQ(list.GetImagePath("Organ", false, false), "types/default.png");
}

TEST_F(SimpleFilledComponentTest, ResizedElementsShowTheirPictureInARoundFrameOfTheList)
{
    std::filesystem::create_directories(std::filesystem::path(folder.Path()) / "types");
    WritePicture("types/Piano.png", 4, 4,
                 [](juce::Image& image) { image.clear(image.getBounds(), juce::Colours::red); });
    SimpleFilledComponent& list =
        BuildList(R"(item-h="60" elem-by-row="2" element-resize="1" element-bounds="2,3,50,40" )"
                  R"(image-path="types/" border="1" border-thickness="2" border-offset="3")");
    Fill(list, "Piano,Organ");
    const float scale = list.GetScale();
    EditableButton& piano = Item(list, 0);
    // Only the end of the path is compared, so the test does not depend on where the fixture's
    // folder lies.
    EXPECT_TRUE(juce::String(piano.GetImagePath()).endsWith("types/Piano.png")) << piano.GetImagePath();
    // No file and no default: no picture at all.
    EXPECT_FALSE(juce::String(Item(list, 1).GetImagePath()).contains("types/"));
    EXPECT_FALSE(piano.GetTextDisplay());
    // A corner of 200 is far more than half of a 50 by 40 button, so the frame comes out fully
    // rounded.
    EXPECT_FLOAT_EQ(piano.GetCornerSize(), 200.0f * scale);
    EXPECT_FLOAT_EQ(piano.GetEffectiveBorderThickness(), list.GetEffectiveBorderThickness());
    EXPECT_FLOAT_EQ(piano.GetBorderOffset(), list.GetBorderOffset());
    EXPECT_GT(piano.GetBorderOffset(), 0.0f);
    const juce::Rectangle<int> placed = piano.getBounds();
    // The element-bounds are multiplied by the list's scale and cut to whole pixels.
    EXPECT_EQ(placed.getWidth(), static_cast<int>(50 * scale));
    EXPECT_EQ(placed.getHeight(), static_cast<int>(40 * scale));
    // Refreshing an item keeps it where the layout put it.
    list.UpdateItem(0);
    EXPECT_EQ(piano.getBounds(), placed);
}

TEST_F(SimpleFilledComponentTest, AGridOfItemsWithASelection)
{
    // The raw string runs over a line break, which XML reads as a space between attributes.
    SimpleFilledComponent& list = BuildList(
        R"(item-h="24" elem-by-row="3" padding="4" text-color="FFD8DEE6" font-size="13" item-bg-color="FF2A323C"
           item-active-color="FF3C8CDC" text-color-active="FFFFFFFF" item-rounded-corners-size="4")",
        240);
    Fill(list, "Bass,Brass,Keys,Lead,Pad,Strings,Synth Pluck");
    // Replaces the selection of all names that the fill made; the items are then updated so that
    // each button shows its new state.
    list.SetSelectedItems({"Keys", "Pad"}, false);
    for (size_t i = 0; i < list.GetCount(); ++i)
        list.UpdateItem(i);
    // A software image keeps the drawing independent of the platform's native image type. It
    // starts transparent and gets a dark ground first, so see-through parts of the list blend with
    // a known colour.
    juce::Image image(juce::Image::ARGB, list.getWidth(), list.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF161A20u));
        list.paintEntireComponent(g, true);
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "grid"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
