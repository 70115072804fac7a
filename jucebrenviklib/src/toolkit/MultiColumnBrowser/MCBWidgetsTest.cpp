/*
 * Builds small XML views and checks the separators and rows of the multi-column browser, and the
 * table that maps row names to image and icon names. The usual path is: Build reads the XML and
 * returns an error text, empty on success; Find hands out the declared widget, which then serves
 * as a template; Clone and SetupFromTemplate make and place a copy; AttachDecorations adds its
 * icons; a state change follows, and getters or rendered pixels are compared. SetPlace comes
 * before AttachDecorations because the factory flag it passes helps decide which icons a row gets.
 */
#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBBrowserItem.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBSeparator.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using MCBWidgetsTest = ButtonTesting::ButtonFixture;

TEST_F(MCBWidgetsTest, SeparatorReadsItsListsAndOrientation)
{
    ::Brenvik::testing::LogCapture log({"GUI"}, kLogDebug);
    // The two elements cover both readings: the first splits "Left;Right" at the semicolon and
    // stays horizontal because is-vertical is absent, the second turns vertical and leaves
    // list-names out.
    ASSERT_EQ(Build(R"(<MCBItemseparator title="line" x="3" y="1" w="90" h="2" list-names="Left;Right"/>
                       <MCBItemseparator title="bar" x="0" y="0" w="2" h="20" is-vertical="1"/>)"),
              "");
    const MCBSeparator* line = Find<MCBSeparator>("line");
    const MCBSeparator* bar = Find<MCBSeparator>("bar");
    ASSERT_NE(line, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(line->GetListNames(), (std::vector<std::string>{"Left", "Right"}));
    EXPECT_FALSE(line->IsVertical());
    EXPECT_TRUE(bar->IsVertical());
    EXPECT_TRUE(bar->GetListNames().empty());
    // A missing mandatory attribute does not fail the build: Build returned an empty text above,
    // and the gap is reported through the log. The capture has to be open before Build, since the
    // message is written while the view is read.
    EXPECT_EQ(log.Matching("Mandatory attribute list-names not found or is empty for component : bar").size(),
              1u);
}

// A copy follows its row: below it in one column, on the line's grid in
// several.
TEST_F(MCBWidgetsTest, SeparatorCopiesSitAfterTheirRow)
{
    ASSERT_EQ(Build(R"(<MCBItemseparator title="line" x="3" y="0" w="90" h="2" list-names="Left"/>
                       <MCBItemseparator title="bar" x="4" y="0" w="2" h="20" is-vertical="1" list-names="Left"/>)"),
              "");
    const MCBSeparator& line = *Find<MCBSeparator>("line");
    const MCBSeparator& bar = *Find<MCBSeparator>("bar");

    struct Case
    {
        const MCBSeparator& templ;
        int64_t index;
        int64_t columns;
        std::string name;
        juce::Rectangle<int> bounds;
    };
    // In one column the copy's offset includes its own height times the index. In several columns
    // that part drops out: index 4 of three columns lands at y 20, not 28. The horizontal line
    // keeps the template's x of 3 there, while the bar moves sideways by one column.
    const Case cases[] = {
        {line, 2, 1, "line_2", {3, 64, 90, 2}}, // 3 x 20 + 2 x 2
        {line, -1, 0, "line", {3, 0, 90, 2}},   // the template's own place
        {line, 4, 3, "line_4", {3, 20, 90, 2}}, // row 5 starts line 1
        {bar, 3, 3, "bar_3", {54, 0, 2, 20}},   // row 4: place 1 of line 1
    };
    for (const Case& c : cases)
    {
        // The copy starts under a name that appears in no expected result, so the names compared
        // below can only come from SetupFromTemplate.
        MCBSeparator copy("tmp", nullptr);
        // SetIndex takes an unsigned value, so -1 is replaced by 0 here; cast directly it would
        // wrap to a huge index. The signed index still reaches SetupFromTemplate, where -1 stands
        // for the template's own place and name, without a number appended.
        copy.SetIndex(c.index < 0 ? 0 : static_cast<uint64_t>(c.index));
        // The 20 is the row height behind the vertical steps and the 50 the column width behind
        // the horizontal one: the bar at x 4 in place 1 ends up at 4 + 1 x 50 = 54.
        copy.SetupFromTemplate(c.templ, c.index, c.columns, 20, 50);
        EXPECT_EQ(copy.getName().toStdString(), c.name);
        EXPECT_EQ(copy.getBounds(), c.bounds) << c.name;
        EXPECT_EQ(copy.IsVertical(), c.templ.IsVertical()) << c.name;
    }
}

// Shared by several tests, so changing a value here moves expected bounds and colours in all of
// them. It sets a pre-selected background but no pre-selected text colour, and its y of 9 differs
// from every expected y in the placement cases, which would expose a clone that kept it.
constexpr const char* kMCBRowElement =
    R"(<MCBBrowsertextitem title="row" x="4" y="9" w="120" h="20" list-names="List #0"
         text="Row" text-color="#FFC0C0C0" bg-color="#FF202020" text-color-active="#FF101010"
         bg-active-color="#FFE0A030" bg-color-pre-selected="#FF3060A0"/>)";

// Rows of a grid step across the line, then down: y = (i x (h + dy) - c x h)
// / cols, truncated; the template's y never counts.
TEST_F(MCBWidgetsTest, ItemClonesAreNamedAndPlacedByIndex)
{
    ASSERT_EQ(Build(kMCBRowElement), "");
    const MCBBrowserItem* declared = Find<MCBBrowserItem>("row");
    ASSERT_NE(declared, nullptr);
    // The declared row carries this fixed display name, whereas a clone carries the name handed to
    // Clone. That tells the template apart from the rows made of it.
    EXPECT_EQ(declared->GetDisplayName(), "Declared_Template");
    EXPECT_EQ(declared->GetListNames(), (std::vector<std::string>{"List #0"}));
    EXPECT_TRUE(declared->HasPreSelectedColours());

    struct Case
    {
        uint64_t index;
        uint64_t columns;
        juce::Point<int> spacing;
        std::string name;
        juce::Rectangle<int> bounds;
    };
    // With c as the place within the line, index 5 of three columns has c = 2: x = 4 + 2 x 120 =
    // 244 and y = (5 x 23 - 2 x 20) / 3 = 25. Index 4 has c = 1 and gives (80 - 20) / 3 = 20.
    // kNoIndex counts as -1, which puts the row one height above the list at y -20 and leaves its
    // name without a number.
    const Case cases[] = {
        {0, 1, {0, 0}, "row_0", {4, 0, 120, 20}},
        {3, 1, {0, 2}, "row_3", {4, 66, 120, 20}},
        {3, 3, {0, 0}, "row_3", {4, 20, 120, 20}},
        {4, 3, {0, 0}, "row_4", {124, 20, 120, 20}},
        {5, 3, {0, 3}, "row_5", {244, 25, 120, 20}},
        {IMCBBrowserItem::kNoIndex, 1, {0, 0}, "row", {4, -20, 120, 20}},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IMCBBrowserItem> row = declared->Clone("Bass");
        // The column count comes last here, after the spacing; the calls in the later tests leave
        // it out and rely on its default.
        row->SetupFromTemplate(*declared, c.index, c.spacing, c.columns);
        EXPECT_EQ(row->getName().toStdString(), c.name);
        EXPECT_EQ(row->getBounds(), c.bounds) << c.name;
        EXPECT_EQ(row->GetDisplayName(), "Bass");
    }
}

// Names are paths with "/" between the parts, and the row shows the part after the last one. A
// name that ends in the separator has an empty last part and shows "." instead of a blank row.
TEST_F(MCBWidgetsTest, ItemLabelIsTheLastPartOfTheName)
{
    ASSERT_EQ(Build(kMCBRowElement), "");
    const std::pair<std::string, std::string> cases[] = {
        {"Pads/Warm", "Warm"}, {"Pads/", "."}, {"Bass", "Bass"}, {"a/b/c", "c"}};
    for (const auto& [name, label] : cases)
    {
        std::unique_ptr<IMCBBrowserItem> row = Find<MCBBrowserItem>("row")->Clone(name);
        // The whole name goes in and the shortening happens behind SetLabel and GetText, so
        // callers need not cut the path themselves: "a/b/c" gives "c", not "b/c".
        row->SetLabel(name);
        EXPECT_EQ(row->GetText(), label) << name;
    }
}

// Pre-selected rows take the pre-selected colours where set and the
// template's on colours elsewhere; a later selection shows the on colours.
TEST_F(MCBWidgetsTest, ItemDisplayStatesColourTheRow)
{
    // The second row declares normal and active backgrounds but no pre-selected colour, which
    // makes it the counterpart for the fallback checked at the end of this test.
    ASSERT_EQ(Build(kMCBRowElement + std::string(R"(
        <MCBBrowsertextitem title="plain" x="0" y="0" w="120" h="20" list-names="List #0"
             text="Row" bg-color="#FF202020" bg-active-color="#FFE0A030"/>)")),
              "");
    const MCBBrowserItem& templ = *Find<MCBBrowserItem>("row");
    const MCBBrowserItem& plain = *Find<MCBBrowserItem>("plain");
    // Despite its name the lambda reads pixel (2, 2), close to the top left corner, where the
    // row's background fill shows.
    const auto centre = [](IMCBBrowserItem& row)
    {
        const juce::Image image = row.createComponentSnapshot(row.getLocalBounds(), true, 1.0f);
        return image.getPixelAt(2, 2).getARGB();
    };
    // Makes a finished row in the order the states rely on: copy, then name and place from the
    // template, then the label. The caller owns the result.
    const auto row = [&](const MCBBrowserItem& from, uint64_t index)
    {
        std::unique_ptr<IMCBBrowserItem> made = from.Clone("Bass");
        made->SetupFromTemplate(from, index, {0, 0});
        made->SetLabel("Bass");
        return made;
    };

    std::unique_ptr<IMCBBrowserItem> normal = row(templ, 0);
    normal->SetDisplayState(templ, ItemDisplayState::Normal);
    EXPECT_EQ(centre(*normal), 0xFF202020u);
    EXPECT_FALSE(normal->IsSelected());

    // The clone took the pre-selected colours with the other attributes.
    const auto preSelectedBackground = [](const IMCBBrowserItem& item)
    {
        // The map's entry is shared by the items of this kind; its getter takes the item to read
        // from, so the same entry serves the clone and the other template.
        const juce::Colour colour = item.GetAttributesMap().GetEntry("bg-color-pre-selected").getter(item);
        return colour.getARGB();
    };
    EXPECT_EQ(preSelectedBackground(*normal), 0xFF3060A0u);
    // An attribute left out of the XML reads back as this marker value, not as a colour taken from
    // another state.
    EXPECT_EQ(preSelectedBackground(plain), kButtonUnsetArgb);

    std::unique_ptr<IMCBBrowserItem> moved = row(templ, 1);
    moved->SetDisplayState(templ, ItemDisplayState::PreSelected);
    EXPECT_EQ(centre(*moved), 0xFF3060A0u);
    EXPECT_FALSE(moved->IsSelected());
    // Toggle state and selection are separate. A pre-selected row is toggled on to show its
    // colours while IsSelected stays false, so code that wants the chosen row has to ask
    // IsSelected.
    EXPECT_TRUE(moved->GetToggleState());
    // Going straight from PreSelected to Selected must replace the pre-selected fill: the same row
    // turns from 0xFF3060A0 to 0xFFE0A030 without passing through Normal.
    moved->SetDisplayState(templ, ItemDisplayState::Selected);
    EXPECT_EQ(centre(*moved), 0xFFE0A030u);
    EXPECT_TRUE(moved->IsSelected());

    // Without pre-selected colours the pre-selection leaves the look alone.
    std::unique_ptr<IMCBBrowserItem> bare = row(plain, 2);
    bare->SetDisplayState(plain, ItemDisplayState::PreSelected);
    EXPECT_EQ(centre(*bare), 0xFF202020u);
    // Here the pre-selection leaves even the toggle off, so the active background 0xFFE0A030,
    // which this template does declare, stays hidden. The toggle state therefore does not tell
    // whether a row is pre-selected.
    EXPECT_FALSE(bare->GetToggleState());

    // The four states side by side, for the eye.
    juce::Image strip(juce::Image::ARGB, 120, 80, true, juce::SoftwareImageType());
    {
        // The inner block ends the Graphics before the strip is compared, so no drawing can still
        // be pending on the image.
        juce::Graphics g(strip);
        const ItemDisplayState states[] = {ItemDisplayState::Normal, ItemDisplayState::PreSelected,
                                           ItemDisplayState::Selected, ItemDisplayState::SelectedPreSelected};
        for (int i = 0; i < 4; ++i)
        {
            // A new row is made for each state, so nothing carries over from the state before.
            // Four rows of height 20 fill the strip's 80 pixels, at y 0, 20, 40 and 60.
            std::unique_ptr<IMCBBrowserItem> shown = row(templ, 0);
            shown->SetDisplayState(templ, states[i]);
            g.drawImageAt(shown->createComponentSnapshot(shown->getLocalBounds(), true, 1.0f), 0, 20 * i);
        }
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(strip, "mcb_item_states"));
}

// Categories get the sub-menu icon, deletable user rows the delete icon; a
// factory row keeps none while sound design is off.
TEST_F(MCBWidgetsTest, ItemDecorationsFollowTheRowsKind)
{
    ASSERT_EQ(Build(R"(<MCBBrowsertextitem title="row" x="0" y="0" w="120" h="20" list-names="L" text="Row">
                         <smartcomponent title="row_SubMenuIcon" x="100" y="2" w="16" h="16"/>
                         <smartcomponent title="row_DeleteIcon" x="80" y="2" w="16" h="16"/>
                       </MCBBrowsertextitem>)"),
              "");
    const MCBBrowserItem& templ = *Find<MCBBrowserItem>("row");
    struct Case
    {
        bool isFactory;
        bool isLeaf;
        bool isDeletable;
        bool subMenu;
        bool deleteIcon;
    };
    // The first case is a user category and gets both icons. The second loses the sub-menu icon as
    // a leaf, the third also the delete icon as it is not deletable. The last is deletable as
    // well, yet gets no delete icon because it is a factory row.
    const Case cases[] = {
        {false, false, true, true, true},
        {false, true, true, false, true},
        {false, true, false, false, false},
        {true, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IMCBBrowserItem> row = templ.Clone("Bass");
        // The factory flag has to be set before AttachDecorations, which picks the icons by it.
        row->SetPlace(nullptr, 3, c.isFactory);
        row->SetupFromTemplate(templ, 3, {0, 0});
        row->AttachDecorations(templ, c.isLeaf, c.isDeletable);
        // Spells the three flags as digits, so a failure marked "011" points to the user leaf that
        // is deletable.
        const std::string what =
            std::to_string(c.isFactory) + std::to_string(c.isLeaf) + std::to_string(c.isDeletable);
        ASSERT_EQ(row->GetSubMenuIcon() != nullptr, c.subMenu) << what;
        ASSERT_EQ(row->GetDeleteIcon() != nullptr, c.deleteIcon) << what;
        if (c.subMenu)
        {
            // The icon is declared as "row_SubMenuIcon" in the template; the copy's name carries
            // the row's index as well, which keeps the icons of different rows apart.
            EXPECT_EQ(row->GetSubMenuIcon()->getName(), "row_3_SubMenuIcon");
            EXPECT_FALSE(row->GetSubMenuIcon()->isVisible());
            // Shown only on the row that is selected and carries the
            // pre-selection.
            row->SetDisplayState(templ, ItemDisplayState::SelectedPreSelected);
            EXPECT_TRUE(row->GetSubMenuIcon()->isVisible());
            row->SetDisplayState(templ, ItemDisplayState::Selected);
            EXPECT_FALSE(row->GetSubMenuIcon()->isVisible());
        }
        if (c.deleteIcon)
        {
            // Attaching the delete icon does not show it: it starts hidden, like the sub-menu
            // icon.
            EXPECT_FALSE(row->GetDeleteIcon()->isVisible());
        }
    }
}

// Rows take their icon (and state images) by the conversion file's names:
// a factory row without an entry gets the default icon, a user row its own
// key; a selected row shows the selected icon instead of the item icon.
TEST_F(MCBWidgetsTest, ItemIconsAndImagesFollowTheConversionFile)
{
    // The second line's key is in mixed case. It is stored as written, so it counts as an entry,
    // but a lookup by the lower-case display name misses it.
    folder.Write("conversion.txt", "analog bass;bass_img;bass_icon\nAnalog Lead;x;y\n");
    // The picture file is empty, which is enough here because names and visibility are compared,
    // not pixels.
    folder.Write("images/bass_img_off.png", "");
    ASSERT_EQ(Build(R"(<MCBBrowsertextitem title="row" x="0" y="0" w="120" h="20" list-names="L" text="Row"
                         icon-folder="icons" image-folder="images" image-extension=".png"
                         item-conversion-file="conversion.txt">
                         <smartcomponent title="row_ItemIcon" x="2" y="2" w="16" h="16"/>
                         <smartcomponent title="row_SelectedIcon" x="2" y="2" w="16" h="16"/>
                       </MCBBrowsertextitem>)"),
              "");
    const MCBBrowserItem& templ = *Find<MCBBrowserItem>("row");
    EXPECT_EQ(templ.GetConversion().iconNames.size(), 2u);
    struct Case
    {
        std::string name;
        bool isFactory;
        std::string icon;
        std::string image;
    };
    // "Analog Bass" is looked up as "analog bass" and finds the first line. The factory row
    // without a match falls back to the default icon, but its image name falls back to its own
    // key: the default covers icons alone.
    const Case cases[] = {
        {"Analog Bass", false, "bass_icon", "bass_img"},
        {"Analog Lead", true, "brenvik", "analog lead"}, // the key is lower case: no entry
        {"Pads", false, "pads", "pads"},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IMCBBrowserItem> made = templ.Clone(c.name);
        auto& row = dynamic_cast<MCBBrowserItem&>(*made);
        row.SetPlace(nullptr, 0, c.isFactory);
        row.SetupFromTemplate(templ, 0, {0, 0});
        row.AttachDecorations(templ, true, true);
        EXPECT_EQ(row.IconName(), c.icon) << c.name;
        EXPECT_EQ(row.ImageName(), c.image) << c.name;
        ASSERT_NE(row.GetItemIcon(), nullptr);
        ASSERT_NE(row.GetSelectedIcon(), nullptr);
        EXPECT_TRUE(row.GetItemIcon()->isVisible());
        EXPECT_FALSE(row.GetSelectedIcon()->isVisible());
        // Both icons are declared at the same spot, x 2 and y 2, so they have to swap: showing the
        // two together would draw one over the other.
        row.SetSelected(true);
        EXPECT_FALSE(row.GetItemIcon()->isVisible()) << c.name;
        EXPECT_TRUE(row.GetSelectedIcon()->isVisible()) << c.name;
        // Deselecting has to bring the item icon back, since rows can change state more than once.
        row.SetSelected(false);
        EXPECT_TRUE(row.GetItemIcon()->isVisible());
    }
}

// The six image and icon attributes sit in the item's map: settable by
// name, defaulted like a bare element, and carried into clones.
TEST_F(MCBWidgetsTest, ItemImageAttributesAreInTheAttributeMap)
{
    ASSERT_EQ(Build(R"(<MCBBrowsertextitem title="row" x="0" y="0" w="120" h="20" list-names="L" text="Row"
                         image-folder="images" image-extension=".png" image-is-background="1"
                         icon-folder="icons" use-default-factory-icon="0"/>)"),
              "");
    MCBBrowserItem& templ = *Find<MCBBrowserItem>("row");
    const DeclarativeUI::AttributesMap& map = templ.GetAttributesMap();
    EXPECT_EQ(map.GetTag(), "MCBBrowsertextitem");
    ASSERT_NE(map.FindEntry("bg-color-pre-selected"), nullptr) << "the item's own entries stay";
    struct Case
    {
        const char* name;
        DeclarativeUI::AttributeValue read;
        DeclarativeUI::AttributeValue defaultValue;
    };
    // The third column is what a bare element would hold. item-conversion-file is left out of the
    // XML above, so its read value equals its default; the other five differ from theirs.
    const Case cases[] = {
        {"image-folder", std::string("images"), std::string()},
        {"image-extension", std::string(".png"), std::string()},
        {"image-is-background", true, false},
        {"icon-folder", std::string("icons"), std::string()},
        {"item-conversion-file", std::string(), std::string()},
        {"use-default-factory-icon", false, true},
    };
    for (const Case& c : cases)
    {
        const DeclarativeUI::AttributesMap::Entry* entry = map.FindEntry(c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->getter(templ), c.read) << c.name;
        EXPECT_EQ(entry->defaultValue, c.defaultValue) << c.name;
    }
    // The value is changed on the template before the clone is made. The clone then reports
    // "other" and not the "icons" of the XML, so cloning copies the current values and does not go
    // back to the element.
    map.GetEntry("icon-folder").setter(templ, std::string("other"));
    std::unique_ptr<IMCBBrowserItem> made = templ.Clone("Bass");
    auto& row = dynamic_cast<MCBBrowserItem&>(*made);
    EXPECT_EQ(static_cast<const std::string&>(map.GetEntry("icon-folder").getter(row)), "other");
    EXPECT_EQ(static_cast<const std::string&>(map.GetEntry("image-extension").getter(row)), ".png");
    EXPECT_FALSE(static_cast<bool>(map.GetEntry("use-default-factory-icon").getter(row)));
    row.SetPlace(nullptr, 0, true);
    // With the default switched off, a factory row without a conversion entry uses its lower-case
    // name, as a user row does.
    EXPECT_EQ(row.IconName(), "bass") << "no default icon once switched off";
}

// The item icon takes the template icon's colours by state (its disabled
// colour at rest, its normal colour when selected), shows its hover look
// with the row's, and a pre-selected row shows its pre-selected image (a
// pre-selected fill would lie over it, as a button's fill does).
TEST_F(MCBWidgetsTest, ItemIconColoursHoverAndPreSelectedImageFollowTheRow)
{
    // Returns a painter that fills a picture with one colour, so a single pixel tells which
    // picture the row shows: red for off, green for on, blue for pre-selected.
    const auto plain = [](juce::Colour colour)
    { return [colour](juce::Image& image) { image.clear(image.getBounds(), colour); }; };
    WritePicture("images/pads_off.png", 12, 12, plain(juce::Colour(0xFFFF0000u)));
    WritePicture("images/pads_on.png", 12, 12, plain(juce::Colour(0xFF00FF00u)));
    WritePicture("images/pads_pre_selected.png", 12, 12, plain(juce::Colour(0xFF0000FFu)));
    ASSERT_EQ(
        Build(R"(<MCBBrowsertextitem title="row" x="0" y="0" w="120" h="20" list-names="L" text="Row"
                         image-folder=")" +
              folder.Path() +
              R"(/images" image-extension=".png" image-is-background="1" text-color-pre-selected="#FF3060A0">
                         <smartcomponent title="row_ItemIcon" x="2" y="2" w="16" h="16" text-color="#FF111111"
                           hover-text-color="#FF222222" disable-text-color="#FF333333"/>
                       </MCBBrowsertextitem>)"),
        "");
    const MCBBrowserItem& templ = *Find<MCBBrowserItem>("row");
    std::unique_ptr<IMCBBrowserItem> made = templ.Clone("Pads");
    auto& row = dynamic_cast<MCBBrowserItem&>(*made);
    row.SetPlace(nullptr, 0, false);
    row.SetupFromTemplate(templ, 0, {0, 0});
    row.AttachDecorations(templ, true, false);
    DeclarativeUI::SmartComponent* icon = row.GetItemIcon();
    ASSERT_NE(icon, nullptr);
    // The row has not been given a display state yet, so the resting colour must already be set
    // when the icon is attached. Otherwise it would show the template's normal colour, 0xFF111111,
    // until the first state change.
    EXPECT_EQ(icon->GetTextColour().getARGB(), 0xFF333333u) << "the disabled colour from the start";

    struct Case
    {
        ItemDisplayState state;
        uint32_t normal;
        uint32_t hover;
        uint32_t background;
    };
    // Only the resting row has a hover colour of its own; in the other three states hover and
    // normal colour are equal, so hovering does not change the icon's colour. When a row is both
    // selected and pre-selected, the selection wins and the green picture shows.
    const Case cases[] = {
        {ItemDisplayState::Normal, 0xFF333333u, 0xFF222222u, 0xFFFF0000u},
        {ItemDisplayState::PreSelected, 0xFF333333u, 0xFF333333u, 0xFF0000FFu},
        {ItemDisplayState::Selected, 0xFF111111u, 0xFF111111u, 0xFF00FF00u},
        {ItemDisplayState::SelectedPreSelected, 0xFF111111u, 0xFF111111u, 0xFF00FF00u},
    };
    for (const Case& c : cases)
    {
        row.SetDisplayState(templ, c.state);
        // The number is for the failure messages, where it identifies the state that went wrong.
        const auto state = static_cast<int>(c.state);
        EXPECT_EQ(icon->GetTextColour().getARGB(), c.normal) << state;
        EXPECT_EQ(icon->GetHoverDrawable().GetTextColour().getARGB(), c.hover) << state;
        const juce::Image image = row.createComponentSnapshot(row.getLocalBounds(), false, 1.0f);
        // Pixel (110, 3) lies far to the right of the icon, which covers x 2 to 17, so the colour
        // read belongs to the background picture.
        EXPECT_EQ(image.getPixelAt(110, 3).getARGB(), c.background) << state;
    }

    row.SetDisplayState(templ, ItemDisplayState::Normal);
    EXPECT_FALSE(icon->IsHovered());
    // The events go to the row, not to the icon: the row passes its hover on, so the icon lights
    // up wherever the mouse is on the row.
    row.mouseEnter(Event(row));
    EXPECT_TRUE(icon->IsHovered());
    row.mouseExit(Event(row));
    EXPECT_FALSE(icon->IsHovered());
}

// The conversion file may name the shared folder; a missing shared folder
// reads nothing (logged), an unknown reference is a view error, and names
// that would leave the icon folder give no icon.
TEST_F(MCBWidgetsTest, ConversionFileMayLieInTheSharedFolder)
{
    Brenvik::testing::TempFolder data;
    // The second entry's icon name climbs out of the folder with "..", which is the case the row
    // "Bad" exercises below.
    data.Write("Brenvik/Shared/tarn8_images/conversion.txt", "pads;pad_img;pad_icon\nbad;x;../../up\n");
    data.Write(
        "Brenvik/Shared/icons/pad_icon.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8"/></svg>)");
    const auto row = [](const std::string& title, const std::string& file, const std::string& icons = "icons")
    {
        return R"(<MCBBrowsertextitem title=")" + title +
               R"(" x="0" y="0" w="120" h="20" list-names="L" text="Row" icon-folder=")" + icons +
               R"(" item-conversion-file=")" + file + R"("><smartcomponent title=")" + title +
               R"(_ItemIcon" x="2" y="2" w="16" h="16"/></MCBBrowsertextitem>)";
    };
    {
        // Points the search for shared data at the temporary folder until the block ends.
        Brenvik::testing::ScopedEnvironment dirs("XDG_DATA_DIRS", data.Path().c_str());
        ::Brenvik::testing::LogCapture log({"GUI"}, kLogWarning);
        // Both rows name the same file in two spellings. The second reference is followed directly
        // by the file name, so its value has to end with a separator. Only the first row takes its
        // icons from the shared folder as well.
        ASSERT_EQ(Build(row("a", "${__SHARED__}/tarn8_images/conversion.txt", "${__SHARED__}/icons") +
                        row("b", "${IMG_SHARED_PATH_TARN8}conversion.txt")),
                  "");
        for (const char* title : {"a", "b"})
        {
            EXPECT_EQ(Find<MCBBrowserItem>(title)->GetConversion().iconNames.size(), 2u) << title;
        }
        // The icon folder may lie there too.
        const MCBBrowserItem& shared = *Find<MCBBrowserItem>("a");
        std::unique_ptr<IMCBBrowserItem> pads = shared.Clone("Pads");
        pads->SetPlace(nullptr, 0, false);
        pads->AttachDecorations(shared, true, false);
        DeclarativeUI::SmartComponent* padIcon = dynamic_cast<MCBBrowserItem&>(*pads).GetItemIcon();
        ASSERT_NE(padIcon, nullptr);
        // The lookup runs through both files: "Pads" becomes the key "pads", the conversion file
        // gives "pad_icon", and the shared icon folder holds that name as an .svg.
        EXPECT_EQ(padIcon->GetImagePath("bg-image"), data.Path() + "/Brenvik/Shared/icons/pad_icon.svg");
        const MCBBrowserItem& templ = *Find<MCBBrowserItem>("b");
        std::unique_ptr<IMCBBrowserItem> made = templ.Clone("Bad");
        auto& bad = dynamic_cast<MCBBrowserItem&>(*made);
        bad.SetPlace(nullptr, 0, false);
        bad.AttachDecorations(templ, true, false);
        ASSERT_NE(bad.GetItemIcon(), nullptr);
        // The icon component is still attached, but without a picture, and one warning is logged.
        // Callers therefore cannot take a non-null icon as proof that an image was found.
        EXPECT_EQ(bad.GetItemIcon()->GetImagePath("bg-image"), "");
        EXPECT_EQ(log.Matching("leaves the icon folder").size(), 1u);
    }
    Brenvik::testing::TempFolder empty;
    // The first override ended with its block, so this one alone applies from here to the end of
    // the test. The folder has no Brenvik/Shared in it, which makes the shared folder impossible
    // to find.
    Brenvik::testing::ScopedEnvironment dirs("XDG_DATA_DIRS", empty.Path().c_str());
    {
        ::Brenvik::testing::LogCapture log({"GUI"}, kLogError);
        // A missing shared folder still builds the view, because it depends on the machine; the
        // row merely gets an empty table. The unknown reference below is a mistake in the view
        // itself and makes Build return an error.
        ASSERT_EQ(Build(row("c", "${__SHARED__}/tarn8_images/conversion.txt")), "");
        EXPECT_TRUE(Find<MCBBrowserItem>("c")->GetConversion().iconNames.empty());
        EXPECT_EQ(log.Matching("names the shared folder, which cannot be found").size(), 1u);
    }
    EXPECT_NE(Build(row("d", "${OTHER}/conversion.txt")), "") << "an unknown reference is a view error";
}

// Feeds the reader one text with a case per line: a normal entry, too few fields, an empty key, an
// empty image name with a surplus field, a repeated key, a trailing separator, a Windows line end
// and a blank line.
TEST(MCBItemConversionTest, LinesMapKeysToImageAndIconNames)
{
    const MCBItemConversion conversion = ReadItemConversion("analog bass;bass_img;bass_icon\n"
                                                            "two;fields\n"
                                                            ";no;key\n"
                                                            "pads;;pad_icon;extra\n"
                                                            "analog bass;later;later\n"
                                                            "lead;lead_img;\n"
                                                            "keys;k;k\r\n"
                                                            "\n");
    struct Case
    {
        std::string key;
        const char* image;
        const char* icon;
    };
    const Case cases[] = {
        {"analog bass", "bass_img", "bass_icon"}, // the first line of a key wins
        {"two", nullptr, nullptr},                // two fields: ignored entirely
        {"pads", "pads", "pad_icon"},             // an empty name is the key
        {"lead", nullptr, nullptr},               // the trailing separator adds no field
        {"keys", "k", "k\r"},                     // a carriage return stays
    };
    for (const Case& c : cases)
    {
        const auto image = conversion.imageNames.find(c.key);
        const auto icon = conversion.iconNames.find(c.key);
        if (c.image == nullptr)
        {
            // A rejected line must be absent from both tables; an entry in just one of them would
            // give a row an image name without its icon name.
            EXPECT_EQ(image, conversion.imageNames.end()) << c.key;
            EXPECT_EQ(icon, conversion.iconNames.end()) << c.key;
            continue;
        }
        ASSERT_NE(image, conversion.imageNames.end()) << c.key;
        EXPECT_EQ(image->second, c.image) << c.key;
        EXPECT_EQ(icon->second, c.icon) << c.key;
    }
    // Three keys survive: "analog bass", "pads" and "keys". The count also covers the line with an
    // empty key, which is dropped and has no case of its own above.
    EXPECT_EQ(conversion.imageNames.size(), 3u);
    // Keys are compared with the lower-case display name.
    EXPECT_EQ(ItemConversionKey("Analog Bass"), "analog bass");
    // The lookup is case-sensitive, so callers have to pass names through ItemConversionKey first.
    EXPECT_EQ(conversion.imageNames.count("Analog Bass"), 0u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
