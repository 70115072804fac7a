/*
 * Tests the controller-bound filter views against the filter lists of a browser controller. A test
 * builds its views from markup under the fixture's root, attaches them to a list with
 * AddComponent, which fills them, and then acts through clicks, keys, the view's methods or the
 * controller. It checks the controller's state as well as the views, since the selection belongs
 * to the list and the views only mirror it. The views refer to the controllers, so they have to be
 * destroyed first.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledComponent.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "jucebrenviklib/src/core/PresetBrowser/FilterControllers.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/FilterListFixture.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using SmartNames = std::vector<std::string>;

// Controller-bound views built from view XML over the catalogue's lists.
class SmartFilledViewTest : public testing::FilterCatalogueFixture
{
protected:
    // The views go before the browser controller, as in the editor.
    ~SmartFilledViewTest() override { root.ClearRecordedChildren(); }

    // Wraps the attributes in an element of the given kind, builds it under root and returns the
    // view found by its title. The width is a parameter because it decides how many pixels each
    // item of a row gets.
    template <typename View = SmartFilledComponent>
    View& BuildView(const std::string& element, const std::string& attributes, int width = 300)
    {
        // The counter gives each view of a test its own title; with a repeated title Find could
        // return a view built earlier.
        const std::string title = "smart" + std::to_string(++mBuilt);
        EXPECT_EQ(Build("<" + element + " title=\"" + title + "\" x=\"0\" y=\"0\" w=\"" +
                        std::to_string(width) + "\" h=\"40\" " + attributes + "/>"),
                  "");
        auto* view = Find<View>(title);
        EXPECT_NE(view, nullptr);
        return *view;
    }
    // Only the first GetCount() buttons are searched, because a view may keep more buttons than it
    // has items. The full text is compared, so an item whose label is shortened is found as well.
    // Null when no item in use has the name.
    static EditableButton* ItemNamed(const SimpleFilledComponent& view, const std::string& name)
    {
        for (size_t i = 0; i < view.GetCount(); ++i)
            if (view.GetItemButtons()[i]->GetFullText() == name)
                return view.GetItemButtons()[i].get();
        return nullptr;
    }
    // The labels of the items in use.
    static SmartNames Labels(const SimpleFilledComponent& view)
    {
        SmartNames names;
        for (size_t i = 0; i < view.GetCount(); ++i)
            names.push_back(view.GetItemButtons()[i]->GetFullText());
        return names;
    }
    int mBuilt = 0;
};

// Two views with different layouts hang on one controller. What is done through one of them must
// show in the controller and in the other.
TEST_F(SmartFilledViewTest, ViewsOfOneListShareItsItemsAndSelection)
{
    auto& list = BuildView("smartfilledcomponent", R"(item-h="20")");
    auto& grid = BuildView("smartfilledcomponent", R"(item-h="20" elem-by-row="3")");
    FilterTypesController& types = browser->FilterLists().Types();
    types.AddComponent(&list);
    types.AddComponent(&grid);
    // Attaching works in both directions: the view learns its controller, and the list's items
    // appear in the view without a separate fill.
    EXPECT_EQ(list.GetController(), &types);
    EXPECT_EQ(Shown(grid), types.GetItems());

    ASSERT_NE(ItemNamed(list, "Keys"), nullptr);
    Click(*ItemNamed(list, "Keys"));
    EXPECT_EQ(types.GetSelection(), (std::set<std::string>{"Keys"}));
    EXPECT_EQ(grid.GetSelectedItems(), SmartNames{"Keys"});
    EXPECT_TRUE(ItemNamed(grid, "Keys")->GetToggleState());
    // The selection also filters the presets: these two are the ones left with Keys chosen.
    EXPECT_EQ(Listed(), (SmartNames{"bells", "keys"}));

    // Names that are no item change nothing, in the view or in the list.
    for (const std::string name : {" + ", ""})
    {
        list.SelectItem(1, name, false, true);
        EXPECT_EQ(types.GetSelection(), (std::set<std::string>{"Keys"})) << '"' << name << '"';
    }
    // A new selection starts over unless it extends the old one.
    list.SelectItems({"Bass"}, false, true);
    // Keys is gone because extend was false.
    EXPECT_EQ(types.GetSelection(), (std::set<std::string>{"Bass"}));
    // Cleared through the grid, although Bass was selected through the list. With refiltering
    // asked for, all 8 presets are listed again.
    grid.ClearSelection(true);
    EXPECT_TRUE(types.GetSelection().empty());
    EXPECT_FALSE(ItemNamed(list, "Bass")->GetToggleState());
    EXPECT_EQ(Listed().size(), 8u);
}

TEST_F(SmartFilledViewTest, AnAddedNameIsListedSelectedAndShownByEveryView)
{
    auto& list = BuildView("smartfilledcomponent", R"(item-h="20")");
    auto& home = BuildView("smartfilledcomponent", R"(item-h="20")");
    FilterDesignersController& designers = browser->FilterLists().Designers();
    designers.AddComponent(&list);
    // The home view is registered through its own setter, so it checks a second way of attaching
    // besides AddComponent.
    designers.SetHomeComponent(&home);
    list.AddItem("X");
    // A new name has to enter the items, the selection and the available names. With one of them
    // left out, it would be missing from the views, not chosen, or shown as not matching the other
    // filters.
    EXPECT_NE(std::find(designers.GetItems().begin(), designers.GetItems().end(), "X"),
              designers.GetItems().end());
    EXPECT_EQ(designers.GetSelection().count("X"), 1u);
    EXPECT_EQ(designers.GetAvailable().count("X"), 1u);
    for (const SimpleFilledComponent* view : {&list, &home})
    {
        ASSERT_NE(ItemNamed(*view, "X"), nullptr);
        EXPECT_TRUE(ItemNamed(*view, "X")->GetToggleState());
    }
}

// The first part checks the colour of the highlighted item, with and without a hover colour in the
// style; the second checks which mouse events the highlight sends to the items.
TEST_F(SmartFilledViewTest, TheHighlightedItemTakesTheHoverColourOrAPaleWhite)
{
    const struct
    {
        const char* attributes;
        juce::uint32 expected;
    } cases[] = {
        {R"(item-h="20" item-hover-color="ff112233")", 0xFF112233u},
        {R"(item-h="20")", 0x66FFFFFFu},
    };
    for (const auto& c : cases)
    {
        auto& view = BuildView("smartfilledcomponent", c.attributes);
        // Before the highlight the colour must differ from the expected one, or finding it
        // afterwards would prove nothing.
        EXPECT_NE(view.GetItemBackgroundColour(1, false).getARGB(), c.expected);
        browser->FilterLists().Types().AddComponent(&view);
        // Set on the controller, not on the view, so this also covers the way from the list to its
        // views. Item 0 is checked below to show that only the highlighted item changes.
        browser->FilterLists().Types().SetHighlightedIndex(1);
        EXPECT_EQ(view.GetItemBackgroundColour(1, false).getARGB(), c.expected) << c.attributes;
        EXPECT_NE(view.GetItemBackgroundColour(0, false).getARGB(), c.expected) << c.attributes;
    }
    // The keys' highlight tells the item the mouse came in, as a hover
    // does, and the item it leaves that the mouse went.
    struct HoverLog : DeclarativeUI::ISmartComponentListener
    {
        void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* c, const juce::MouseEvent&) override
        {
            told.push_back("enter " + c->GetText());
        }
        void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* c, const juce::MouseEvent&) override
        {
            told.push_back("exit " + c->GetText());
        }
        std::vector<std::string> told;
    } log;
    auto& view = BuildView("smartfilledcomponent", R"(item-h="20")");
    FilterTypesController& types = browser->FilterLists().Types();
    types.AddComponent(&view);
    // Only items 1 and 2 are listened to, so events of other items would not be recorded.
    for (size_t i : {1u, 2u})
        view.GetItemButtons()[i]->AddListener(&log);
    types.SetHighlightedIndex(1);
    types.SetHighlightedIndex(2);
    // An index of -1 highlights nothing, so the last item gets its exit.
    types.SetHighlightedIndex(-1);
    // The log is a local object, while the buttons live until the fixture's destructor; left
    // registered, they would hold a dangling pointer.
    for (size_t i : {1u, 2u})
        view.GetItemButtons()[i]->RemoveListener(&log);
    const std::string first = view.GetItemButtons()[1]->GetText();
    const std::string second = view.GetItemButtons()[2]->GetText();
    // The order is part of the check: on the step from 1 to 2, the new item is entered before the
    // old one is left.
    EXPECT_EQ(log.told, (std::vector<std::string>{"enter " + first, "enter " + second, "exit " + first,
                                                  "exit " + second}));
}

// With four items to a row, items 0 to 3 fill the first row and item 4 opens the second. The cases
// take a first, a middle and a last item and then the one after the break.
TEST_F(SmartFilledViewTest, ItemInformationKnowsWhereTheItemSitsInItsRow)
{
    auto& view = BuildView("smartfilledcomponent", R"(item-h="20" elem-by-row="4" preview-panel="1")", 400);
    FilterTypesController& types = browser->FilterLists().Types();
    types.AddComponent(&view);
    // The last case reads item 4, so there must be at least five.
    ASSERT_GE(view.GetCount(), 5u);
    const struct
    {
        size_t item;
        bool startsRow;
        bool endsRow;
    } cases[] = {{0, true, false}, {2, false, false}, {3, false, true}, {4, true, false}};
    for (const auto& c : cases)
    {
        const auto place = view.ShowItemInfo(view.GetItemButtons()[c.item].get());
        EXPECT_EQ(place.index, static_cast<int32_t>(c.item));
        EXPECT_EQ(place.startsRow, c.startsRow) << c.item;
        EXPECT_EQ(place.endsRow, c.endsRow) << c.item;
    }
    // A shortened label is no item's name: it starts no row and ends one.
    auto& shortened =
        BuildView("smartfilledcomponent", R"(item-h="20" elem-by-row="4" nb-char-before-ellipsize="8")", 400);
    types.AddComponent(&shortened);
    // Found by its full text, although the view shows at most a shortened form of it.
    EditableButton* longName = ItemNamed(shortened, "Electric Piano");
    ASSERT_NE(longName, nullptr);
    // Makes sure that the label really is shortened; otherwise the checks below would test an
    // ordinary item.
    ASSERT_NE(longName->GetDisplayedText(), longName->GetFullText());
    const auto place = shortened.ShowItemInfo(longName);
    EXPECT_EQ(place.index, -1);
    EXPECT_FALSE(place.startsRow);
    EXPECT_TRUE(place.endsRow);

    // A preview list's click shows the information and keeps the selection.
    Click(*ItemNamed(view, "Keys"));
    EXPECT_TRUE(types.GetSelection().empty());
}

// The toggle state drives the edit: switching it on starts typing and widens the item, switching
// it off ends typing. The loop leaves the text unchanged, the part after it types a name.
TEST_F(SmartFilledViewTest, TheAddItemWidensWhileTypedIntoAndAddsTheName)
{
    // Without edit-width the item widens to 100. In the second case " 140px" is read as 140 in
    // spite of the leading space and the unit.
    const struct
    {
        const char* attributes;
        int editWidth;
    } cases[] = {{R"(item-h="20" last-element="1" last-element-name=" + ")", 100},
                 {R"(item-h="20" last-element="1" last-element-name=" + " edit-width=" 140px")", 140}};
    for (const auto& c : cases)
    {
        auto& view = BuildView<EditableSmartFilledComponent>("editablesmartfilledcomponent", c.attributes);
        browser->FilterLists().Designers().AddComponent(&view);
        ASSERT_GE(view.GetCount(), 1u);
        // The add item is the last one in use, behind the list's own names.
        EditableButton& add = *view.GetItemButtons()[view.GetCount() - 1];
        ASSERT_EQ(add.GetFullText(), " + ");
        const int resting = add.getWidth();
        // The resting width must be smaller than the edit width, or the widening could not be
        // seen.
        ASSERT_LT(resting, c.editWidth);
        add.SetToggleState(true);
        EXPECT_EQ(add.getWidth(), c.editWidth) << c.attributes;
        // Left unchanged it shrinks back to the layout's smallest item.
        add.SetToggleState(false);
        EXPECT_EQ(add.getWidth(), resting) << c.attributes;
        EXPECT_EQ(add.GetFullText(), " + ");
    }
    auto& view = BuildView<EditableSmartFilledComponent>("editablesmartfilledcomponent", cases[0].attributes);
    FilterDesignersController& designers = browser->FilterLists().Designers();
    designers.AddComponent(&view);
    EditableButton& add = *view.GetItemButtons()[view.GetCount() - 1];
    // The order matters: the text has to change between on and off, because it is the switch to
    // off that takes it as a new name. With the label left as " + ", the same switch above only
    // shrank the item.
    add.SetToggleState(true);
    add.SetText("Zed");
    add.SetToggleState(false);
    EXPECT_EQ(designers.GetSelection().count("Zed"), 1u);
    ASSERT_NE(ItemNamed(view, "Zed"), nullptr);
    // The add item is back with its label after the new name.
    EXPECT_EQ(view.GetItemButtons()[view.GetCount() - 1]->GetFullText(), " + ");
}

// The picture is 200 by 100, a ratio of 2, so at the item height of 30 the item must be 60 wide.
TEST_F(SmartFilledViewTest, AnIconItemTakesItsImagesAspectRatio)
{
    WritePicture("wide.png", 200, 100,
                 [](juce::Image& image) { image.clear(image.getBounds(), juce::Colours::red); });
    const std::string path = folder.Path() + "/wide.png";
    auto& view = BuildView<SmartFilledIcon>("smartfilledicon", R"(item-h="30")");
    // One string carries both names, separated by a comma. The second names a file that does not
    // exist.
    ButtonTesting::ButtonSlot<void(const std::string&)>(view, "FillWithNames")(path + "," + folder.Path() +
                                                                               "/missing.png");
    ASSERT_EQ(view.GetCount(), 2u);
    EditableButton& icon = *view.GetItemButtons()[0];
    EXPECT_EQ(icon.GetImagePath(), path);
    EXPECT_EQ(icon.getWidth(), 60);
    EXPECT_EQ(icon.getHeight(), 30);
    // The missing file still gets its item, as the count of 2 shows, but the item takes no image
    // path from it.
    EXPECT_EQ(view.GetItemButtons()[1]->GetImagePath().find("missing"), std::string::npos);
}

TEST_F(SmartFilledViewTest, ATileShowsItsItemsImageInsideItsPaddings)
{
    // The folder has to exist before the pictures are written into it.
    std::filesystem::create_directories(std::filesystem::path(folder.Path()) / "types");
    // Only these two types get a picture, which leaves Organ for the check of a tile without one.
    for (const char* name : {"types/Bass.png", "types/Keys.png"})
        WritePicture(name, 40, 40,
                     [](juce::Image& image) { image.clear(image.getBounds(), juce::Colours::teal); });
    auto& tiles = BuildView<SmartFilledWithImage>(
        "smartfilledwithimage",
        R"(item-h="130" elem-by-row="3" image-path="types/" text-color="ffffffff" item-bg-color="ff30343c" padding="6")",
        330);
    // The view starts without buttons; they appear when the list is attached.
    EXPECT_EQ(tiles.GetItemButtons().size(), 0u);
    FilterTypesController& types = browser->FilterLists().Types();
    types.AddComponent(&tiles);
    EditableButton* bass = ItemNamed(tiles, "Bass");
    ASSERT_NE(bass, nullptr);
    DeclarativeUI::SmartComponent* image = tiles.GetItemImage(bass);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getName(), tiles.getName() + " image Bass");
    // The markup sets no image paddings, so the default of 15 applies on the left, on the right
    // and on top. The height is taken from the tile's width as well, which makes the image square.
    EXPECT_EQ(image->getBounds(), juce::Rectangle<int>(bass->getX() + 15, bass->getY() + 15,
                                                       bass->getWidth() - 30, bass->getWidth() - 30));
    // A click on the image is a click on the tile.
    EXPECT_NE(tiles.getComponentAt(image->getBounds().getCentre()), image);
    // The label lies below the image.
    EXPECT_GE(bass->GetTextPart().GetBounds().getY(), static_cast<float>(image->getBottom()));
    // Without an image file the tile shows none.
    EXPECT_EQ(tiles.GetItemImage(ItemNamed(tiles, "Organ")), nullptr);

    // Taken while the view is enabled; the pixel check below uses this picture as its starting
    // point.
    juce::Image snapshot = tiles.createComponentSnapshot(tiles.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(snapshot, "tiles"));

    // Disabled, the image takes the colour of its tile's disabled label.
    const juce::Point<int> centre = image->getBounds().getCentre();
    // The blend expected below starts from teal, so the centre of the image must show exactly that
    // first.
    ASSERT_EQ(snapshot.getPixelAt(centre.x, centre.y), juce::Colours::teal);
    const juce::Colour overlay = bass->GetDisableDrawable().GetTextColour();
    // A fully transparent overlay would leave teal unchanged, and the check could not tell
    // disabled from enabled.
    ASSERT_GT(overlay.getAlpha(), 0);
    tiles.setEnabled(false);
    const juce::Image disabled = tiles.createComponentSnapshot(tiles.getLocalBounds(), true, 1.0f);
    const juce::Colour expected = juce::Colours::teal.overlaidWith(overlay);
    const juce::Colour shown = disabled.getPixelAt(centre.x, centre.y);
    // The tolerance of 2 for each channel leaves room for rounding when the colours are blended.
    EXPECT_NEAR(shown.getRed(), expected.getRed(), 2);
    EXPECT_NEAR(shown.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR(shown.getBlue(), expected.getBlue(), 2);
}

// Follows one types view through layout, selection, keys, reuse of its buttons and availability.
// The steps build on each other: the current type and the names the buttons show carry over from
// one to the next.
TEST_F(SmartFilledViewTest, ATypeTileListsItsSubtypesUnderItsTitleAndTheKeysMoveBetweenThem)
{
    auto& view = BuildView<SmartFilledTypes>(
        "smartfilledtypes",
        R"(item-h="80" elem-by-row="1" padding="4" display-title-out-of-element="1" title-bounds="6,4,200,20" )"
        R"(element-resize="1" text-fontsize="14" text-color="ffd0d0d0" text-color-active="ffff9900" )"
        R"(item-bg-color="ff30343c")",
        320);
    FilterTypesController& types = browser->FilterLists().Types();
    FilterSubtypesController& subtypes = browser->FilterLists().Subtypes();
    types.AddComponent(&view);
    EditableButton* bass = ItemNamed(view, "Bass");
    ASSERT_NE(bass, nullptr);
    // The button draws no label; its title does, at its title bounds.
    EXPECT_FALSE(bass->GetTextDisplay());
    DeclarativeUI::SmartComponent* title = view.GetItemTitle(bass);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getName(), view.getName() + " title Bass");
    EXPECT_EQ(title->GetText(), "Bass");
    // The title bounds 6,4,200,20 are relative to the tile, so the tile's position is added.
    EXPECT_EQ(title->getBounds(), juce::Rectangle<int>(bass->getX() + 6, bass->getY() + 4, 200, 20));

    // Under it, its own subtypes in a scrolling panel, bound to the
    // subtypes list.
    SmartFilledComponent* list = view.GetSubtypeList(bass);
    ZoomableComponent* panel = view.GetSubtypePanel(bass);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(list->getName(), view.getName() + " subtypes filter Bass");
    EXPECT_EQ(panel->getName(), view.getName() + " subtypes filter zoomable Bass");
    // With an item height of 80, the panel starts 40 below the top of the tile and is 40 high, so
    // it fills the lower half. It begins at the title's left edge and runs to the view's right
    // edge at 320.
    EXPECT_EQ(panel->getBounds(),
              juce::Rectangle<int>(title->getX(), bass->getY() + 40, 320 - title->getX(), 40));
    EXPECT_EQ(Labels(*list), (SmartNames{"Soft Bass", "Sub Bass"}));
    EXPECT_EQ(list->GetController(), &subtypes);
    EXPECT_EQ(subtypes.GetTypeGroupView("Bass"), list);
    ASSERT_NE(ItemNamed(view, "Organ"), nullptr);
    // Organ has a subtype list too, one without entries.
    EXPECT_TRUE(Labels(*view.GetSubtypeList(ItemNamed(view, "Organ"))).empty());

    // A chip filters by its subtype; its type's title shows the choice.
    Click(*ItemNamed(*list, "Sub Bass"));
    // The click goes to a chip inside the Bass tile, yet the selection lands in the subtypes
    // controller, because the inner list is bound to that one.
    EXPECT_EQ(subtypes.GetSelection(), (std::set<std::string>{"Sub Bass"}));
    EXPECT_EQ(Listed(), SmartNames{"sub"});
    Click(*bass);
    EXPECT_EQ(title->GetTextColour(), juce::Colour(0xffff9900u));

    // Tab and Shift+Tab step through the types, never past the ends; the
    // arrows go into the current type's subtypes.
    EXPECT_TRUE(
        view.keyPressed(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));
    // Shift+Tab on the first type is still reported as handled, but the index stays at 0.
    EXPECT_EQ(view.GetCurrentTypeIndex(), 0);
    const int32_t last = static_cast<int32_t>(view.GetCount()) - 1;
    // Two presses more than are needed to reach the last type, to show that the index stops there.
    for (int32_t i = 0; i < last + 2; ++i)
        view.keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
    EXPECT_EQ(view.GetCurrentTypeIndex(), last);
    // Exactly as many steps back as there are from the last type to the first, so the arrow keys
    // below act on the subtypes of Bass.
    for (int32_t i = 0; i < last; ++i)
        view.keyPressed(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    ASSERT_EQ(view.GetItemButtons()[0].get(), bass);
    EXPECT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    // Bass has two chips: up lands on the second, and down from there wraps round to the first.
    EXPECT_EQ(list->GetFocusedIndex(), 1u);
    EXPECT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(list->GetFocusedIndex(), 0u);

    // A button that shows another type drops the former type's panel; a
    // type has one panel, so the button that showed Keys before loses its.
    view.SetItems({"Keys"}, {.clear = true});
    // The panel of Bass is gone and its list with it, so the pointers fetched earlier are not used
    // from here on. The variable bass still points to the first button, which now shows Keys.
    EXPECT_EQ(subtypes.GetTypeGroupView("Bass"), nullptr);
    ASSERT_NE(view.GetSubtypeList(bass), nullptr);
    EXPECT_EQ(Labels(*view.GetSubtypeList(bass)), SmartNames{"Bells"});
    // The second button is no longer in use, but it still exists and can be asked for its panel.
    EXPECT_EQ(view.GetSubtypePanel(view.GetItemButtons()[1].get()), nullptr);
    // Both types again (as after a filter that listed Keys alone): each
    // panel holds its type's chips.
    view.SetItems({"Bass", "Keys"}, {.clear = true});
    for (size_t index = 0; index < view.GetCount(); ++index)
    {
        const EditableButton* item = view.GetItemButtons()[index].get();
        const SmartFilledComponent* chips = view.GetSubtypeList(item);
        ASSERT_NE(chips, nullptr);
        // Checks the pairing for each tile: the chips must sit in the panel of the same button,
        // not in one left from another type.
        EXPECT_TRUE(view.GetSubtypePanel(item)->isParentOf(chips)) << item->GetFullText();
    }
    // A type that leads nowhere under the other filters keeps its tile,
    // without its title; an available one's title is in the list's colour,
    // or the chosen colour while it is chosen.
    types.SetSelectedItems({"Keys"}, /*notify=*/false);
    // Makes Bass unavailable while Keys is both chosen and available, so one call shows both kinds
    // of title.
    types.SetAvailableItems({"Keys"});
    const EditableButton* keys = ItemNamed(view, "Keys");
    // Looked up again, because the buttons have shown other names in between.
    bass = ItemNamed(view, "Bass");
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(bass, nullptr);
    EXPECT_TRUE(bass->isVisible());
    EXPECT_FALSE(view.GetItemTitle(bass)->isVisible());
    ASSERT_TRUE(view.GetItemTitle(keys)->isVisible());
    EXPECT_EQ(view.GetItemTitle(keys)->GetTextColour(), juce::Colour(0xffff9900u));
    // Now both types are available and none is chosen, so the title of Bass returns and that of
    // Keys goes back to the list's text colour.
    types.SetSelectedItems({}, /*notify=*/false);
    types.SetAvailableItems({"Bass", "Keys"});
    EXPECT_TRUE(view.GetItemTitle(bass)->isVisible());
    EXPECT_EQ(view.GetItemTitle(keys)->GetTextColour(), juce::Colour(0xffd0d0d0u));
}

// A browser view that records what the filter lists tell it.
struct SelectionRecordingBrowser : juce::Component, IPresetBrowser
{
    PresetBrowserController* GetController() const override { return nullptr; }
    void Refresh() override {}
    void ResetFilterPanels() override { calls.emplace_back("reset"); }
    void OnMultipleSelection(bool multiple) override { calls.emplace_back(multiple ? "multiple" : "single"); }
    // Kept in the order of the calls, so a test can check the sequence as well as the kind.
    std::vector<std::string> calls;
};

// A click tells the browser view whether the selection is now single or multiple, and a list that
// closes on click first asks it to reset its panels. The cases cover a plain click, a click with
// the command key and a list with close-on-click off.
TEST_F(SmartFilledViewTest, AClickTellsTheBrowserWhetherItExtendsTheSelection)
{
    ASSERT_EQ(
        Build(R"(<smartfilledcomponent title="List Packs Filter" x="0" y="0" w="300" h="20" item-h="20"/>
        <smartfilledcomponent title="Grid Types Filter" x="0" y="30" w="400" h="20" item-h="20"/>
        <smartfilledcomponent title="Kept Types" x="0" y="90" w="400" h="20" item-h="20" close-on-click="0"/>)"),
        "");
    auto& types = *Find<SmartFilledComponent>("Grid Types Filter");
    auto& kept = *Find<SmartFilledComponent>("Kept Types");

    // Without a browser view nobody is told, and the click still selects.
    browser->FilterLists().Types().AddComponent(&types);
    // Done before a browser view is set, so the click has to manage without one.
    Click(*ItemNamed(types, "Keys"));
    EXPECT_EQ(browser->FilterLists().Types().GetSelection(), (std::set<std::string>{"Keys"}));
    // Drops the choice of Keys, so that the first case below clicks it from an empty selection.
    browser->ClearFilters(/*refilter=*/false, /*soundBanks=*/false);

    SelectionRecordingBrowser view;
    view.addAndMakeVisible(root);
    browser->setBrowserComponent(&view);
    browser->FilterLists().Types().AddComponent(&kept);
    // A plain click on the closing list gives "reset" and then "single". With the command key the
    // selection is extended, so the panels stay and only "multiple" comes. With close-on-click
    // off, a plain click gives "single" without a reset.
    const struct
    {
        SmartFilledComponent* list;
        const char* item;
        bool command;
        SmartNames calls;
    } cases[] = {
        {&types, "Keys", false, {"reset", "single"}},
        {&types, "Bass", true, {"multiple"}},
        {&kept, "Piano", false, {"single"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        view.calls.clear();
        // The modifier keys are global state in JUCE, so each case sets them, also to none.
        juce::ModifierKeys::currentModifiers =
            c.command ? juce::ModifierKeys(juce::ModifierKeys::commandModifier) : juce::ModifierKeys();
        EditableButton* item = ItemNamed(*c.list, c.item);
        ASSERT_NE(item, nullptr);
        Click(*item);
        EXPECT_EQ(view.calls, c.calls);
    }
    // Put back to none, because the state would otherwise carry over into later tests.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    // Characteristics always add up.
    view.calls.clear();
    browser->FilterLists().Characteristics().UpdateMultipleSelection(true);
    EXPECT_EQ(view.calls, SmartNames{"multiple"});
    // The fixture's root outlives the local view, so it is taken out before the view is destroyed.
    view.removeChildComponent(&root);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
