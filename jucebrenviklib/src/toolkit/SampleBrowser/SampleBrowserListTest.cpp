/*
 * Drives a sample browser list without a screen or a real mouse: a small concrete list over fixed
 * names records what the base class asks of it, and the tests compare those records with the
 * expected calls. A rig links that list to a message popup and a scrolling container, which
 * linking requires. Clicks, hovers and popup answers go straight to the handlers, so each step
 * finishes before the next check. The cases cover selection, read-only rows, confirmed removal,
 * failed linking, border scaling and the painted picture.
 */
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserList.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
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

// A list over fixed names: rows 30 high, selection by the shown key.
class NamesList : public SampleBrowserList
{
public:
    explicit NamesList(std::vector<std::string> names) : SampleBrowserList("Names"), mNames(std::move(names))
    {
        mAdditionalElementName = "Default";
        mItemKind = "sample";
        // The signal passes 1 for the additional row and 0 for an ordinary one; the values are
        // kept in click order.
        mAdditionalElementSignal.connect([this](int value) { emitted.push_back(value); });
    }

    // Stacks the rows from the top; four rows give a content height of 4 * 30 = 120.
    int32_t LayoutItems() override
    {
        int y = 0;
        for (auto& item : mItems)
        {
            // The bounds come before the style, because ApplyStyle sizes icons and text from the
            // row's height.
            item->setBounds(0, y, getWidth(), 30);
            item->ApplyStyle(mStyle);
            y += 30;
        }
        return y;
    }
    // Replaces the rows rather than adding to them, so it can be called repeatedly. The additional
    // row comes first and shifts the others: Drums is row 1 with it and row 0 without.
    void Populate(bool readOnly, bool withAdditionalElement) override
    {
        ClearItems();
        if (withAdditionalElement)
            AddItem(std::make_unique<SampleBrowserItem>(mAdditionalElementName, true, false, mStyle, true),
                    /*container=*/false);
        // One flag decides three things: a read-only row shows the logo, has no remove button and
        // gets no container, so no removal from it reaches the list.
        for (const std::string& name : mNames)
            AddItem(std::make_unique<SampleBrowserItem>(name, readOnly, readOnly, mStyle, false), !readOnly);
        LayoutItems();
    }
    // Only records the request; the row stays, so a test can tell the confirmed call from its
    // effects.
    void RemoveItem(const std::string& name) override { removed.push_back(name); }
    // Selection works by the shown key, not the row's full name, so the name is converted first:
    // Kits/kick.wav becomes kick.wav, or kick without extensions.
    void SelectItem(SampleBrowserItem* item) override
    {
        selected.push_back(item->getName().toStdString());
        SelectItemByName(
            SampleBrowserItem::DisplayName(item->getName().toStdString(), mStyle.keepExtensions));
    }
    // The empty question for Quiet lets a test see the popup without a message text.
    std::string GetRemovalQuestion(const std::string& name) override
    {
        return name == "Quiet" ? "" : "Delete the " + mItemKind + " " + name + "?";
    }

    void Click(size_t row) { onSmartComponentClicked(mItems.at(row).get(), MakeSyntheticMouseEvent()); }

    std::vector<int> emitted;
    std::vector<std::string> selected;
    std::vector<std::string> removed;

private:
    std::vector<std::string> mNames;
};

// The editor's message popup, built from view XML as the editor builds it.
struct SampleListRig
{
    // Declared first so that JUCE is running before any component is built and shuts down after
    // the last one is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::ViewFolder folder;
    SmartComponent root{"root"};
    DeclarativeUI::UIBuilder builder{nullptr, nullptr, &root, 0};
    ZoomableComponent zoom{"Zoom", "Names", false, false, false, false};
    NamesList list{{"Drums", "Keys", "Quiet"}};

    // The order matters: the popup must exist and the list must sit in the scrolling container
    // before InitAfterAllGUILoaded, which throws otherwise. The text and border colours are set
    // before UpdateAfterChildrenLoading, which reads the list's look into the row style.
    SampleListRig()
    {
        testing::BuildSampleBrowserPopup(builder, folder, root);
        zoom.setBounds(0, 0, 240, 120);
        zoom.addAndMakeVisible(list);
        list.SetTextColour(juce::Colour(0xFFC8CCD0));
        list.GetBorder().SetColour(juce::Colour(0xFF30363C));
        list.UpdateAfterChildrenLoading();
        list.GetStyle().selectedTextColour = juce::Colour(0xFFFFB040);
        list.GetStyle().selectedBorderColour = juce::Colour(0xFFFFB040);
        list.InitAfterAllGUILoaded(builder.GetShared());
        list.setBounds(0, 0, 240, 120);
    }
    // Valid only once the list is linked, since the pointer is null before that.
    MessagePopup& Popup() { return *list.GetMessagePopup(); }
    // Writes each row as its text plus a mark for each part that exists, visible or not, and a
    // trailing space: "Drums(x) " has a remove button, "Drums(logo) " a logo.
    std::string Names() const
    {
        std::string text;
        for (const auto& item : list.GetItems())
            text += item->GetText() + (item->GetRemoveButton() != nullptr ? "(x)" : "") +
                    (item->GetLogo() != nullptr ? "(logo)" : "") + " ";
        return text;
    }
};

TEST(SampleBrowserListTest, ClicksSelectOnceAndTellWhetherTheAdditionalElementWasChosen)
{
    SampleListRig rig;
    rig.list.Populate(false, true);
    EXPECT_EQ(rig.Names(), "Default Drums(x) Keys(x) Quiet(x) ");
    EXPECT_EQ(rig.list.GetZoomableParent(), &rig.zoom);

    rig.list.Click(1);
    rig.list.Click(1); // the selected row again: nothing
    rig.list.Click(0);
    EXPECT_EQ(rig.list.emitted, (std::vector<int>{0, 1}));
    EXPECT_EQ(rig.list.selected, (std::vector<std::string>{"Drums", "Default"}));
    EXPECT_EQ(rig.list.GetSelectedIndex(), 0);
    // The selected colour moves with the selection: Default has it now, and Drums is back to the
    // normal one.
    EXPECT_EQ(rig.list.GetItems()[0]->GetTextColour(), juce::Colour(0xFFFFB040));
    EXPECT_EQ(rig.list.GetItems()[1]->GetTextColour(), juce::Colour(0xFFC8CCD0));
    rig.list.SelectItemByName("");
    EXPECT_EQ(rig.list.GetSelectedIndex(), -1);
    EXPECT_EQ(rig.list.GetSelectedName(), "");
    EXPECT_EQ(rig.list.GetItems()[0]->GetTextColour(), juce::Colour(0xFFC8CCD0));
}

TEST(SampleBrowserListTest, RowsOfFilesAreSelectedByTheirShownKey)
{
    SampleListRig rig;
    NamesList files({"Kits/kick.wav", "Kits/snare.wav"});
    rig.zoom.addAndMakeVisible(files);
    files.Populate(false, false);
    files.SelectItemByName("kick.wav");
    EXPECT_EQ(files.GetSelectedIndex(), 0);
    // Without extensions kick selects kick.wav; a name no row has clears.
    files.GetStyle().keepExtensions = false;
    // The rows are not rebuilt after the style change; the key follows the current style, so
    // kick.wav no longer matches the key kick.
    files.SelectItemByName("kick.wav");
    EXPECT_EQ(files.GetSelectedIndex(), -1);
    EXPECT_EQ(files.GetSelectedName(), "");
    files.SelectItemByName("snare");
    EXPECT_EQ(files.GetSelectedIndex(), 1);
    EXPECT_EQ(files.GetSelectedName(), "snare");
}

TEST(SampleBrowserListTest, ReadOnlyRowsShowTheLogoAndNoRemoveButton)
{
    SampleListRig rig;
    rig.list.Populate(true, false);
    EXPECT_EQ(rig.Names(), "Drums(logo) Keys(logo) Quiet(logo) ");
    // The text starts after the logo, 0.9 of the row height wide.
    EXPECT_EQ(static_cast<int>(rig.list.GetItems()[0]->GetTextPart().GetBounds().getX()), 27);
}

TEST(SampleBrowserListTest, RemovalWaitsForTheUsersAnswer)
{
    SampleListRig rig;
    rig.list.Populate(false, false);
    SampleBrowserItem& keys = *rig.list.GetItems()[1];
    // Only a click on the remove button asks.
    keys.onSmartComponentClicked(&keys, keys.MakeSyntheticMouseEvent());
    EXPECT_FALSE(rig.Popup().isVisible());
    // The question appears at once, but RemoveItem runs only from the Ok answer.
    keys.onSmartComponentClicked(keys.GetRemoveButton(), keys.MakeSyntheticMouseEvent());
    ASSERT_TRUE(rig.Popup().isVisible());
    EXPECT_EQ(rig.Popup().GetMessageComponent()->GetText(), "Delete the sample Keys?");
    EXPECT_TRUE(rig.list.removed.empty());
    rig.Popup().OnButtonClicked(rig.Popup().GetButtonComponent(1)); // Cancel
    EXPECT_TRUE(rig.list.removed.empty());

    SampleBrowserItem& quiet = *rig.list.GetItems()[2];
    quiet.onSmartComponentClicked(quiet.GetRemoveButton(), quiet.MakeSyntheticMouseEvent());
    // An empty question hides the message text, yet Ok still removes the row.
    EXPECT_FALSE(rig.Popup().GetMessageComponent()->isVisible());
    rig.Popup().OnButtonClicked(rig.Popup().GetButtonComponent(0)); // Ok
    EXPECT_EQ(rig.list.removed, (std::vector<std::string>{"Quiet"}));
}

TEST(SampleBrowserListTest, LinkingNeedsTheMessagePopupAndAScrollingParent)
{
    SampleListRig rig;
    SmartComponent plain("Plain");
    NamesList orphan({"a.wav"});
    plain.addAndMakeVisible(orphan);
    // Caught by hand because the message is checked too, including the list's name in it.
    try
    {
        orphan.InitAfterAllGUILoaded(rig.builder.GetShared());
        FAIL() << "linked without a scrolling parent";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Parent of SampleBrowserList \"Names\" should be a zoomablecomponent");
    }
    // This list does have a scrolling parent, so the missing popup alone makes linking fail.
    DeclarativeUI::SShared empty;
    EXPECT_ANY_THROW(rig.list.InitAfterAllGUILoaded(empty));
}

TEST(SampleBrowserListTest, RowsTakeTheListsBorderScaledOnceByTheEditorScale)
{
    SampleListRig rig;
    DeclarativeUI::RenderContext context;
    rig.list.SetRenderContext(&context);
    rig.list.SetBorderEnabled(true);
    struct Case
    {
        float thickness;
        float scale;
        float expected;
    };
    // The thinnest border is 0.1; none stays none.
    for (const Case c : {Case{2.0f, 1.5f, 3.0f}, Case{0.05f, 1.0f, 0.1f}, Case{0.0f, 1.5f, 0.0f}})
    {
        // The view's value, in unscaled units; then the editor is zoomed.
        context.uiScale = 1.0f;
        rig.list.GetBorder().SetThickness(c.thickness);
        context.uiScale = c.scale;
        // Reads the border again at the new scale: 2.0 * 1.5 gives 3.0, 0.05 * 1.0 is raised to
        // 0.1, and 0 stays 0 instead of being raised.
        rig.list.UpdateAfterChildrenLoading();
        EXPECT_FLOAT_EQ(rig.list.GetStyle().borderThickness, c.expected) << c.thickness << " at " << c.scale;
        rig.list.Populate(/*readOnly=*/false, /*withAdditionalElement=*/false);
        const SampleBrowserItem& row = *rig.list.GetItems()[0];
        EXPECT_EQ(row.GetBorderEnabled(), c.expected > 0.0f) << c.thickness;
        if (c.expected > 0.0f)
            EXPECT_FLOAT_EQ(row.GetBorder().GetThickness(), c.expected) << c.thickness << " at " << c.scale;
    }

    // A row at the editor's scale keeps the list's pixels: frame and icons.
    SampleBrowserItem row("Keys", /*readOnly=*/false, /*showLogo=*/false, rig.list.GetStyle(),
                          /*isAdditionalElement=*/false);
    // The scale is still 1.5 from the last case. The style already holds pixels, so 3.0 must stay
    // 3.0; scaling it again would give 4.5. Likewise the icon's font is 0.6 * 30 = 18.
    row.SetRenderContext(&context);
    row.GetRemoveButton()->SetRenderContext(&context);
    row.setBounds(0, 0, 200, 30);
    SampleBrowserItem::ItemStyle style = rig.list.GetStyle();
    style.borderThickness = 3.0f;
    style.cornerRadius = 6.0f;
    row.ApplyStyle(style);
    EXPECT_FLOAT_EQ(row.GetBorder().GetThickness(), 3.0f);
    EXPECT_FLOAT_EQ(row.GetCornerSize(), 6.0f);
    EXPECT_FLOAT_EQ(row.GetRemoveButton()->GetTextPart().GetFontSize(), 18.0f);
}

TEST(SampleBrowserListTest, RowsShowTheSelectionTheLogoAndTheHoveredRemoveButton)
{
    SampleListRig rig;
    // Set before Populate, because the rows take their border from the style while they are laid
    // out.
    rig.list.GetStyle().borderThickness = 1.0f;
    rig.list.Populate(false, true);
    rig.list.SelectItemByName("Keys");
    SampleBrowserItem& quiet = *rig.list.GetItems()[3];
    quiet.OnMouseEnterGroup(quiet.MakeSyntheticMouseEvent());
    EXPECT_TRUE(quiet.GetRemoveButton()->isVisible());
    EXPECT_TRUE(quiet.IsHovered());

    juce::Image image(juce::Image::ARGB, 240, 120, true);
    {
        juce::Graphics g(image);
        // The list paints no background of its own, so the picture needs one.
        g.fillAll(juce::Colour(0xFF1C2026));
        rig.list.paintEntireComponent(g, false);
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "sample-browser-list"));
    // Leaving comes after the picture, which must show the hovered row with its remove button.
    quiet.OnMouseExitGroup(quiet.MakeSyntheticMouseEvent());
    EXPECT_FALSE(quiet.GetRemoveButton()->isVisible());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
