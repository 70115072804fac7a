/*
 * The tests here drive the list base through a small concrete subclass whose rows come from fixed
 * paths, so no folder on disk is needed. A rig builds the message popup, puts the list into a
 * scrolling container and only then links it, since linking looks for both. Tests then read a
 * style from XML, fill the rows, select by full path and click remove buttons, checking the rows'
 * colours, glyphs and texts. Removal travels from a row through the list to the popup, and reaches
 * the subclass only after the confirming button. One test works on bare rows without a list, and
 * the last compares a painted list with an approved picture.
 */
#include "jucebrenviklib/src/toolkit/SampleBrowser/NewSampleBrowserList.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserTestSupport.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;

// A new list over fixed paths: rows 28 high, the last one a folder.
class NewPathsList : public NewSampleBrowserList
{
public:
    NewPathsList(std::vector<std::string> paths, DeclarativeUI::SShared& shared)
        : NewSampleBrowserList("Paths", shared), mPaths(std::move(paths))
    {
        mItemKind = "sample";
    }

    // Rows are stacked from the top at the full list width, and the sum of their heights is
    // returned as the height the list needs: three rows give 28 + 28 + 28 = 84, which fits the
    // rig's 90.
    int32_t LayoutItems() override
    {
        int y = 0;
        for (auto& item : mItems)
        {
            item->setBounds(0, y, getWidth(), 28);
            // The style goes on after the bounds, because a row expects its size to be set when it
            // is applied.
            item->ApplyStyle(mStyle);
            y += 28;
        }
        return y;
    }
    void Populate(bool readOnly, bool) override
    {
        // Emptying first keeps a second fill from appending to the rows of the first; references
        // to the old rows end here.
        ClearItems();
        for (size_t i = 0; i < mPaths.size(); ++i)
        {
            // The last index counts as the folder, so a list made with a single path holds just a
            // folder row.
            const bool folder = i + 1 == mPaths.size();
            // The folder flag is passed both as the folder and as the tree form argument. The last
            // row therefore has no remove button, while the rows before it have one unless
            // readOnly locks them.
            AddItem(std::make_unique<NewSampleBrowserItem>(mPaths[i], readOnly, false, mStyle, false, folder,
                                                           folder),
                    true);
        }
        LayoutItems();
    }
    // Only the name is recorded: the row stays in the list and nothing on disk is touched, so a
    // test can go on using a row after its removal was confirmed.
    void RemoveItem(const std::string& name) override { removed.push_back(name); }
    void SelectItem(NewSampleBrowserItem* item, bool) override
    {
        SelectItemByName(item->getName().toStdString(), false);
    }
    std::string GetRemovalQuestion(const std::string& name) override { return "Remove " + name + "?"; }

    // Calls a text slot as a connected signal would.
    void CallTextSlot(const std::string& name, const std::string& text)
    {
        // The cast needs exactly the stored function type and throws on another. A missing slot
        // ends only this helper, not the test that called it, because the assertion returns from
        // the function it stands in.
        SignalInfo info;
        ASSERT_TRUE(GetSlot(name, info)) << name;
        boost::any_cast<std::function<void(const std::string&)>>(info.object)(text);
    }

    std::vector<std::string> removed;

private:
    std::vector<std::string> mPaths;
};

// Members are destroyed in reverse order, so the list goes before the container that shows it, and
// the JUCE initialiser, being first, outlives every component.
struct NewListRig
{
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::ViewFolder folder;
    SmartComponent root{"root"};
    DeclarativeUI::UIBuilder builder{nullptr, nullptr, &root, 0};
    ZoomableComponent zoom{"Zoom", "Paths", false, false, false, false};
    std::unique_ptr<NewPathsList> list;

    NewListRig()
    {
        // The popup has to be there before the list is linked further down, or
        // InitAfterAllGUILoaded throws.
        testing::BuildSampleBrowserPopup(builder, folder, root);
        list = std::make_unique<NewPathsList>(
            std::vector<std::string>{"/s/Kits/kick.wav", "/s/Kits/snare.wav", "/s/Loops"},
            builder.GetShared());
        zoom.setBounds(0, 0, 240, 90);
        // The list looks for a scrolling container when it is linked, so it must be a child of one
        // by then.
        zoom.addAndMakeVisible(*list);
        // These two colours are what unselected rows fall back to; the selection test expects
        // exactly them on rows that are not, or no longer, selected.
        list->SetTextColour(juce::Colour(0xFFC8CCD0));
        list->GetBackground().SetColour(juce::Colour(0xFF242A30));
        list->UpdateAfterChildrenLoading();
        list->InitAfterAllGUILoaded(builder.GetShared());
        list->setBounds(0, 0, 240, 90);
    }
    // The text is taken by value because the parser works inside the buffer it is given and its
    // nodes point into it. Both the string and the document live until the attributes are read.
    void ReadStyle(std::string xml)
    {
        XmlDocument document;
        document.parse<0>(xml.data());
        list->ReadItemStyleAttributes(document.first_node(), builder.GetShared());
    }
};

TEST(NewSampleBrowserListTest, RowAttributesAreReadWithTheirDefaults)
{
    NewListRig rig;
    auto& style = rig.list->GetStyle();
    // A value other than the default is set first, so that finding 14 afterwards shows the read
    // resets an absent attribute and does not just leave it alone.
    style.fontSize = 20.0f;
    rig.ReadStyle(R"(<newsamplebanklist text-color-selected="#FFFFB040" bg-color-selected="#FF3A4550")"
                  R"( item-height="26" item-padding-y="4" display-icon="false"/>)");
    EXPECT_EQ(style.selectedTextColour, juce::Colour(0xFFFFB040));
    EXPECT_EQ(style.selectedBackgroundColour, juce::Colour(0xFF3A4550));
    EXPECT_EQ(style.selectedBorderColour, juce::Colours::transparentWhite);
    EXPECT_EQ(style.itemHeight, 26.0f);
    EXPECT_EQ(style.itemPaddingX, -1.0f);
    EXPECT_EQ(style.itemPaddingY, 4.0f);
    EXPECT_FALSE(style.displayIcon);
    EXPECT_EQ(style.fontSize, 14.0f); // absent: 14 again
    // A height that is not a number makes the read throw and does not fall back to the default.
    EXPECT_ANY_THROW(rig.ReadStyle(R"(<newsamplebanklist item-height="tall"/>)"));
}

// The two forms of a row: plain rows have a remove button unless locked
// and one logo (sample, locked or unlocked bank, or folder glyph); tree
// rows have none but a file or folder glyph, shifted right on folders, and
// the folder's closed glyph.
TEST(NewSampleBrowserListTest, RowsShowTheGlyphsOfTheirForm)
{
    juce::ScopedJuceInitialiser_GUI juce;
    NewSampleBrowserItemStyle style;
    // Without extensions only the last one is cut, so "a.b.wav" is shown as "a.b".
    style.keepExtensions = false;
    const juce::Font font = SampleBrowserLists::IconFont();
    // The expected glyphs are asked of IconText with the icon font and a fallback character, so
    // the table holds whatever text that helper picks and no fixed code.
    const auto glyph = [&](const char* code, const char* fallback)
    { return SampleBrowserLists::IconText(code, font, fallback); };
    const std::string sample = glyph(style.sampleIcon.c_str(), "\xe2\x99\xaa");
    const std::string folder = glyph(style.folderIcon.c_str(), "\xe2\x96\xa0");
    const std::string lockedBank = glyph("\xee\xa4\x80", "\xe2\x97\x86");
    const std::string openBank = glyph("\xee\xaa\x82", "\xe2\x97\x87");
    const std::string closed = glyph("\xee\xa9\x88", "\xe2\x96\xb8");
    // In the three glyph columns "-" means the row has no such component, while an empty string
    // means the component exists but shows nothing, as the folder glyph of a tree file does.
    struct Case
    {
        const char* what;
        bool locked;
        bool bankGlyphs;
        bool isFolder;
        bool tree;
        bool remove;
        std::string logo;
        std::string explorer;
        std::string folderGlyph;
        int explorerX;
        int explorerWidth;
    };
    const Case cases[] = {
        {"sample", false, false, false, false, true, sample, "-", "-", 0, 0},
        {"locked sample", true, false, false, false, false, sample, "-", "-", 0, 0},
        {"factory bank", true, true, true, false, false, lockedBank, "-", "-", 0, 0},
        {"user bank", false, true, true, false, true, openBank, "-", "-", 0, 0},
        {"added folder", false, false, true, false, true, folder, "-", "-", 0, 0},
        {"tree file", false, false, false, true, false, "-", sample, "", 0, 15},
        {"tree folder", false, false, true, true, false, "-", folder, closed, 15, 15},
    };
    const auto text = [](const SmartComponent* child) { return child != nullptr ? child->GetText() : "-"; };
    for (const Case& c : cases)
    {
        // Each case uses the same path, even the folders, so the form of a row can come only from
        // the flags and not from the name's ending.
        NewSampleBrowserItem row("/s/Kits/a.b.wav", c.locked, c.bankGlyphs, style, false, c.isFolder, c.tree);
        row.setBounds(0, 0, 200, 30);
        EXPECT_EQ(row.GetRemoveButton() != nullptr, c.remove) << c.what;
        EXPECT_EQ(text(row.GetLogo()), c.logo) << c.what;
        EXPECT_EQ(text(row.GetExplorerIcon()), c.explorer) << c.what;
        EXPECT_EQ(text(row.GetFolderIcon()), c.folderGlyph) << c.what;
        if (row.GetExplorerIcon() != nullptr)
        {
            EXPECT_EQ(row.GetExplorerIcon()->getBounds(),
                      juce::Rectangle<int>(c.explorerX, 0, c.explorerWidth, 30))
                << c.what;
            // The open or closed glyph has the first 15 pixels in both tree cases. On a file it is
            // empty and shares them with the file glyph; on a folder the folder glyph moves on to
            // 15.
            EXPECT_EQ(row.GetFolderIcon()->getBounds(), juce::Rectangle<int>(0, 0, 15, 30)) << c.what;
        }
        if (row.GetRemoveButton() != nullptr)
        {
            // The button is a square as high as the row at its right edge: 200 - 30 = 170. It
            // exists from the start but stays hidden until the pointer enters.
            EXPECT_EQ(row.GetRemoveButton()->getBounds(), juce::Rectangle<int>(170, 0, 30, 30)) << c.what;
            EXPECT_FALSE(row.GetRemoveButton()->isVisible()) << c.what;
        }
        EXPECT_EQ(row.GetText(), "a.b") << c.what;
        // A selection's colour: the glyphs follow, the remove glyph dimmed
        // until hovered, the open or closed folder glyph not at all.
        const juce::Colour red(0xFFFF0000u);
        row.SetItemTextColour(red);
        EXPECT_EQ(row.GetTextColour(), red) << c.what;
        // A plain row has only the logo and a tree row only the explorer glyph, so one of the two
        // is null in each case.
        for (const SmartComponent* icon : {static_cast<const SmartComponent*>(row.GetLogo()),
                                           static_cast<const SmartComponent*>(row.GetExplorerIcon())})
        {
            if (icon != nullptr)
            {
                EXPECT_EQ(icon->GetTextColour(), red) << c.what;
            }
        }
        if (row.GetFolderIcon() != nullptr)
        {
            EXPECT_NE(row.GetFolderIcon()->GetTextColour(), red) << c.what;
        }
        if (row.GetRemoveButton() != nullptr)
        {
            // The state that is not hovered keeps the colour but takes alpha 0xB2, which is 178 of
            // 255 or about 70 percent.
            EXPECT_EQ(row.GetRemoveButton()->GetStateTextColour(false), red.withAlpha(juce::uint8{0xB2}))
                << c.what;
        }
    }
    // Turning icons off leaves out all three glyph components, even though this row asks for the
    // bank glyphs, the folder and the tree form at once.
    style.displayIcon = false;
    style.keepExtensions = true;
    NewSampleBrowserItem bare("/s/Kits/a.b.wav", false, true, style, true, true, true);
    EXPECT_EQ(bare.GetLogo(), nullptr);
    EXPECT_EQ(bare.GetExplorerIcon(), nullptr);
    EXPECT_EQ(bare.GetFolderIcon(), nullptr);
    EXPECT_TRUE(bare.ClearsSample());
    EXPECT_EQ(bare.GetText(), "a.b.wav");
}

TEST(NewSampleBrowserListTest, SelectionGoesByTheFullNameAndTheSlotsOnlyStoreColours)
{
    NewListRig rig;
    auto& style = rig.list->GetStyle();
    style.selectedTextColour = juce::Colour(0xFFFFB040);
    style.selectedBackgroundColour = juce::Colour(0xFF3A4550);
    rig.list->Populate(false, false);
    const auto& items = rig.list->GetItems();
    EXPECT_NE(items[0]->GetLogo(), nullptr);
    EXPECT_NE(items[0]->GetRemoveButton(), nullptr);
    EXPECT_NE(items[2]->GetFolderIcon(), nullptr);
    EXPECT_EQ(items[2]->GetRemoveButton(), nullptr);

    // A bare file name matches no row, because rows are compared by their full path; the index
    // stays at -1.
    rig.list->SelectItemByName("snare.wav", false);
    EXPECT_EQ(rig.list->GetSelectedIndex(true), -1);
    rig.list->SelectItemByName("/s/Kits/snare.wav", false);
    EXPECT_EQ(rig.list->GetSelectedIndex(true), 1);
    EXPECT_EQ(items[1]->GetTextColour(), juce::Colour(0xFFFFB040));
    EXPECT_EQ(items[1]->GetBackground().GetColour(), juce::Colour(0xFF3A4550));
    // The hover fill of the selected row equals its selected fill, so passing the pointer over it
    // does not change how it looks.
    EXPECT_EQ(items[1]->GetRowHoverColour(), juce::Colour(0xFF3A4550));
    EXPECT_EQ(items[0]->GetBackground().GetColour(), juce::Colour(0xFF242A30));

    // A new selected colour waits for the next selection.
    rig.list->CallTextSlot("SetBgColorSelected", "red");
    EXPECT_EQ(style.selectedBackgroundColour, juce::Colours::red);
    EXPECT_EQ(items[1]->GetBackground().GetColour(), juce::Colour(0xFF3A4550));
    rig.list->CallTextSlot("SetBgColorSelected", "not a colour"); // logged, not thrown
    EXPECT_EQ(style.selectedBackgroundColour, juce::Colours::red);

    rig.list->SelectItemByName("", false);
    EXPECT_EQ(rig.list->GetSelectedIndex(true), -1);
    EXPECT_EQ(rig.list->GetSelectedName(), "");
    EXPECT_EQ(items[1]->GetTextColour(), juce::Colour(0xFFC8CCD0));
}

TEST(NewSampleBrowserListTest, LinkingAndRemovalNeedTheMessagePopup)
{
    NewListRig rig;
    DeclarativeUI::SShared empty;
    NewPathsList orphan({"/a.wav"}, empty);
    // The orphan gets a scrolling container as well, so the missing popup is the only reason left
    // for linking to fail.
    rig.zoom.addAndMakeVisible(orphan);
    try
    {
        orphan.InitAfterAllGUILoaded(empty);
        FAIL() << "linked without a popup";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Mandatory component MessagePopup not found");
    }

    rig.list->Populate(false, false);
    NewSampleBrowserItem& kick = *rig.list->GetItems()[0];
    // The click is handed to the row as if its button had sent it. The row tells the list, which
    // asks its question in the popup and waits for the answer.
    kick.onSmartComponentClicked(kick.GetRemoveButton(), kick.MakeSyntheticMouseEvent());
    MessagePopup& popup = *rig.list->GetMessagePopup();
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetMessageComponent()->GetText(), "Remove /s/Kits/kick.wav?");
    // Button 1 declines and button 0 confirms. After declining, the same row can ask again, and
    // one entry in removed at the end shows that only the confirmed request went through.
    popup.OnButtonClicked(popup.GetButtonComponent(1));
    EXPECT_TRUE(rig.list->removed.empty());
    kick.onSmartComponentClicked(kick.GetRemoveButton(), kick.MakeSyntheticMouseEvent());
    popup.OnButtonClicked(popup.GetButtonComponent(0));
    EXPECT_EQ(rig.list->removed, (std::vector<std::string>{"/s/Kits/kick.wav"}));
}

TEST(NewSampleBrowserListTest, RowsShowTheirIconsAndTheSelectedFill)
{
    NewListRig rig;
    auto& style = rig.list->GetStyle();
    style.selectedTextColour = juce::Colour(0xFFFFB040);
    style.selectedBackgroundColour = juce::Colour(0xFF3A4550);
    style.keepExtensions = false;
    rig.list->Populate(false, false);
    rig.list->SelectItemByName("/s/Kits/snare.wav", false);
    // The image is as large as the list, 240 by 90, and is filled with an opaque colour first
    // because the list paints no background of its own.
    juce::Image image(juce::Image::ARGB, 240, 90, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF1C2026));
        rig.list->paintEntireComponent(g, false);
    }
    // The comparison waits until the graphics context has gone out of scope, so that the drawing
    // is complete in the image.
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "new-sample-browser-list"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
