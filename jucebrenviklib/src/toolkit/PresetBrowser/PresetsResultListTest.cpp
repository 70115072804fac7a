/*
 * Drives the preset result list and its header through real elements built from XML over a preset
 * database, then checks what a user or the browser would notice. Most tests follow one path: build
 * a view, look the component up by title, fill it with the browser's rows, send mouse or key
 * events and read the result from the list, from a recording listener or from the database and
 * files. Event times are passed in by hand, so double clicks do not depend on the speed of the
 * machine. Positions are computed from the row height and the column layout. The later tests run
 * context menu entries by their text and follow them into playlists, banks and popups.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetsResultList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "basictools/testing/SmallDisk.h"
#include "jucebrenviklib/src/core/Preset/fixtures/PresetMenuRig.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"
#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/DropPresetComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetsResultListHeader.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/DragHost.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/UserListsFixture.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A full set of style attributes shared by the views here. The row height of 24 is what the tests'
// pixel positions count on. It starts without a leading space, so whoever puts it into an element
// adds one.
constexpr const char* kListStyle =
    R"(title-color="ffffffff" header-color="ff808080" bar-color="ff404040" font="Inter"
    fontsize-title="14" fontsize="12" scrollbar-width="6" row-height="24" bg-hover-color="ff202020"
    bg-active-color="ff3060a0" text-hover-color="ffeeeeee" text-active-color="ffffffff"
    text-color-grey="ff909090")";

// Likes and selections as the browser hears of them.
struct ListWatcher : PresetsResultList::IListener
{
    // Each report is kept in order, so a test looks at back() for the latest one and at the size
    // for how many came. The map holds the changed rows by index.
    void OnLikedChanged(const std::unordered_map<int, SBrowserRow>& rows) override { liked.push_back(rows); }
    void OnSelectionChanged(const std::vector<int>& selection) override { selections.push_back(selection); }
    // Stored as row, then kind. The tests below see kind 1 for a single click or Return and kind 0
    // for a double click.
    void OnRowClicked(int row, int kind) override { clicks.emplace_back(row, kind); }
    std::vector<std::unordered_map<int, SBrowserRow>> liked;
    std::vector<std::vector<int>> selections;
    std::vector<std::pair<int, int>> clicks;
};

// Reports become short texts that are easy to compare: option 1 of column 2 with the flag off is
// "2,1,0", and a favourites toggle is "fav " followed by the state digit and the click digit.
struct HeaderWatcher : PresetsResultListHeader::IListener
{
    void OnOptionChosen(int column, int option, bool flag) override
    {
        options.push_back(std::to_string(column) + "," + std::to_string(option) + "," + (flag ? "1" : "0"));
    }
    void OnFavoritesToggled(bool state, bool flag) override
    {
        toggles.push_back(std::string("fav ") + (state ? "1" : "0") + (flag ? "1" : "0"));
    }
    void OnFeaturedToggled(bool state, bool flag) override
    {
        toggles.push_back(std::string("feat ") + (state ? "1" : "0") + (flag ? "1" : "0"));
    }
    std::vector<std::string> options;
    std::vector<std::string> toggles;
};

// The result list and header elements over a real preset database.
class PresetsResultListTest : public ::testing::Test
{
protected:
    // The root gets its size before a view is built into it; the elements below are up to 1000
    // pixels wide.
    PresetsResultListTest() { root.setBounds(0, 0, 1000, 600); }
    // The image manager is a singleton, so it is torn down after each test to keep its state from
    // reaching the next one.
    ~PresetsResultListTest() override { BrenvikImageManager::DestroyInstance(); }

    // Builds a whole view from component and style XML and returns the builder's error text, empty
    // on success. It can run several times in one test: the root's recorded children, the
    // component map and the last error are cleared first, so FindComponent and the returned text
    // belong to the latest build.
    std::string Build(const std::string& components, const std::string& styles = "")
    {
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        // Each build reads a file of its own name.
        builder.SetLastError({});
        builder.BuildUI(folder.Write("main" + std::to_string(++mBuilds) + ".xml",
                                     "<rootnode syntax_version=\"2\"><predefined-styles>" + styles +
                                         "</predefined-styles><components>" + components +
                                         "</components></rootnode>"));
        return builder.GetLastError();
    }
    // At 240 pixels high and 24 per row the list shows ten whole rows. Extra attributes go at the
    // end of the element.
    std::string BuildList(const std::string& attributes = "")
    {
        return Build("<presetbrowserresultlist title=\"PRL Body\" x=\"0\" y=\"30\" w=\"1000\" h=\"240\" " +
                     std::string(kListStyle) + " " + attributes + "/>");
    }
    PresetBrowserResultList* List()
    {
        // Looked up on each call, so it follows the latest build. Null when that build made no
        // such list, which is why tests check the build's error first.
        return dynamic_cast<PresetBrowserResultList*>(builder.FindComponent("PRL Body"));
    }
    // The rows of the browser's filtered presets, as the panel makes them.
    void FillFromBrowser(PresetsResultList& list)
    {
        std::vector<SBrowserRow> rows;
        // Keeps the browser's order, because the list takes row i for entry i of the filtered
        // presets. The like and featured marks are copied from the entry, so a test starts from
        // what the database says.
        for (const PresetListEntry& entry : rig.browser->GetRows())
            rows.emplace_back(entry.id.name, entry.id.type, entry.id.pack, false, entry.id.isFavorite, false,
                              entry.featured, true);
        list.SetRows(std::move(rows));
        list.OnRowsChanged();
    }
    // Makes an event at x, y in the target's own coordinates, with ms as its time.
    static juce::MouseEvent At(juce::Component& target, float x, float y, juce::ModifierKeys mods, int64_t ms)
    {
        return SliderTesting::SliderTestEvent(target, x, y, mods, ms, {x, y});
    }
    // Press and release share one position and one time. The button flag is set on the press
    // alone, as the button is up again at the release, while modifiers such as Shift stay on both.
    // Tests space their ms values about 2000 apart where clicks must not pair up into a double
    // click.
    static void Click(juce::Component& target, float x, float y, int64_t ms, juce::ModifierKeys mods = {})
    {
        target.mouseDown(At(target, x, y, mods.withFlags(juce::ModifierKeys::leftButtonModifier), ms));
        target.mouseUp(At(target, x, y, mods, ms));
    }

    int mBuilds = 0;
    // The order of these members matters: the builder takes pointers to the rig's manager and to
    // the root, so it is declared last and destroyed first.
    PresetMenuTesting::PresetMenuRig rig;
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::SmartComponent root{"root"};
    DeclarativeUI::UIBuilder builder{&rig.manager, nullptr, &root, 0};
};

// Covers three things: a missing required attribute is named in the error, optional ones fall back
// to a default, and a value on the element wins over the same one in its predefined style.
TEST_F(PresetsResultListTest, StyleAttributesAreRequiredOrDefaultedAsTheElementAndItsStyleSay)
{
    // The full style builds; each required attribute left out fails.
    for (const char* left : {"", "title-color", "font", "row-height", "text-color-grey"})
    {
        std::string style = kListStyle;
        if (*left != '\0')
        {
            // The leading space makes the match begin at the start of an attribute's name.
            // title-color opens the string and has no space before it, so the search is repeated
            // without one.
            const size_t at = style.find(std::string(" ") + left + "=");
            const size_t at2 = at == std::string::npos ? style.find(std::string(left) + "=") : at;
            ASSERT_NE(at2, std::string::npos) << left;
            // Cuts from the name through the closing quote: the inner find gives the opening
            // quote, the outer one the closing quote. For font that removes the 13 characters of a
            // space and font="Inter".
            style.erase(at2, style.find('"', style.find('"', at2) + 1) + 1 - at2);
        }
        const std::string error =
            Build("<presetbrowserresultlist title=\"PRL Body\" x=\"0\" y=\"0\" w=\"500\" h=\"100\" " + style +
                  "/>");
        if (*left == '\0')
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(std::string("PRL Body: Attribute (") + left + ") required not defined"),
                      std::string::npos)
                << error;
    }
    // padding-x and font-title default; display-title counts only on the element.
    ASSERT_EQ(Build("<presetbrowserresultlist title=\"PRL Body\" predefined-style=\"L\" x=\"0\" y=\"0\" "
                    "w=\"500\" h=\"100\"/>",
                    "<predefined-style title=\"L\" display-title=\"0\" display-only-two-columns=\"1\" " +
                        std::string(kListStyle) + "/>"),
              "");
    // From here the style is read directly, without building a component, so the list of the build
    // above stays the one that List() finds.
    const XmlFixtures::Fragment style("<s " + std::string(kListStyle) + " display-title=\"0\"/>");
    const XmlFixtures::Fragment element(R"(<presetbrowserresultlist predefined-style="L"/>)");
    DeclarativeUI::SShared& shared = builder.GetShared();
    shared.mPredefinedStyles["L"] = style.Node("s");
    const SResultListInfos infos = ResultListStyle::InitFromXML(element.Node(), "PRL Body", shared);
    EXPECT_EQ(infos.paddingX, 0.0f);
    // No font-title is given, so the title takes the value of font.
    EXPECT_EQ(infos.titleFont, "Inter");
    EXPECT_EQ(infos.rowHeight, 24.0f);
    // The style says 0, yet the title is shown: this attribute is taken from the element and
    // defaults to on.
    EXPECT_TRUE(infos.displayTitle);
    const XmlFixtures::Fragment own(R"(<presetbrowserresultlist predefined-style="L" display-title="false"
        padding-x="0.05" font-title="Title"/>)");
    const SResultListInfos overridden = ResultListStyle::InitFromXML(own.Node(), "PRL Body", shared);
    EXPECT_FALSE(overridden.displayTitle);
    EXPECT_EQ(overridden.paddingX, 0.05f);
    EXPECT_EQ(overridden.titleFont, "Title");
    // A boolean has to be spelled in a form the reader knows; "yes" is an error and does not fall
    // back to the default.
    const XmlFixtures::Fragment bad(R"(<presetbrowserresultlist predefined-style="L" display-title="yes"/>)");
    EXPECT_NE(XmlFixtures::ErrorOf([&] { ResultListStyle::InitFromXML(bad.Node(), "PRL Body", shared); }),
              "");
    // The entry was put in for the direct reads above and refers to a fragment local to this test,
    // so it is taken out before the next build.
    shared.mPredefinedStyles.erase("L");
    // Still the list of the earlier build, whose style asked for two columns.
    EXPECT_EQ(List()->GetColumnsToDisplay(), PresetsResultList::TwoColumns);
    // With both attributes set, the name-only layout wins over the two-column one.
    ASSERT_EQ(BuildList(R"(display-only-preset-name="1" display-only-two-columns="1")"), "");
    EXPECT_EQ(List()->GetColumnsToDisplay(), PresetsResultList::OnlyPresetName);
    EXPECT_EQ(List()->GetCurrentPresetRow(), -1);
}

// A product whose manager offers recommendations.
struct RecommendingManager : WrapperLib::PresetManager
{
    using WrapperLib::PresetManager::PresetManager;
    bool HasRecommendations() override { return true; }
};

// Builds its own rig in place of the fixture's, because the manager's type has to be the one that
// offers recommendations. The view and builder are set up as the fixture does it.
TEST(PresetBrowserResultListRecommendationsTest, TheListOffersThemWhenTheManagerDoesAndFindsTheCurrentRow)
{
    PresetMenuTesting::PresetMenuRigOf<RecommendingManager> rig;
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::SmartComponent root{"root"};
    root.setBounds(0, 0, 1000, 600);
    DeclarativeUI::UIBuilder builder{&rig.manager, nullptr, &root, 0};
    builder.BuildUI(folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>"
                                             "<presetbrowserresultlist title=\"PRL Body\" x=\"0\" y=\"0\" "
                                             "w=\"1000\" h=\"240\" " +
                                                 std::string(kListStyle) + "/></components></rootnode>"));
    ASSERT_EQ(builder.GetLastError(), "");
    auto* list = dynamic_cast<PresetBrowserResultList*>(builder.FindComponent("PRL Body"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->GetRecommendationsEnabled());
    const std::vector<PresetListEntry>& rows = rig.browser->GetRows();
    ASSERT_GE(rows.size(), 2u);
    // The second entry becomes the current preset. The list has been given no rows yet, so the row
    // found next comes from the browser's entries and not from what the list shows.
    PresetData current;
    current.id = rows[1].id;
    rig.manager.SetCurrentPreset(current, rows[1].filePath, 0);
    EXPECT_EQ(list->GetCurrentPresetRow(), 1);

    // A click at the row's right end chooses the row; on the chosen row it
    // asks for the recommendation.
    std::vector<SBrowserRow> shown;
    for (const PresetListEntry& entry : rows)
        shown.emplace_back(entry.id.name, entry.id.type, entry.id.pack, false, false, false, false, true);
    list->SetRows(std::move(shown));
    list->OnRowsChanged();
    int asked = 0;
    // Connected before the clicks, so that asked counts each request from the start.
    ButtonTesting::ButtonSignal<void()>(*list, "OpenRecommendation").connect([&asked] { ++asked; });
    const int h = list->GetRowHeight();
    // Two pixels inside the right edge, at 998 of 1000, which lies in the recommendation zone; a
    // point in the name text does not.
    const float end = static_cast<float>(list->getWidth() - 2);
    ASSERT_TRUE(list->IsInRecommendationZone(end));
    EXPECT_FALSE(list->IsInRecommendationZone(static_cast<float>(list->GetColumns()[0].textX + 10)));
    const auto click = [&](float y, int64_t ms)
    {
        list->mouseDown(SliderTesting::SliderTestEvent(*list, end, y, juce::ModifierKeys::leftButtonModifier,
                                                       ms, {end, y}));
        list->mouseUp(SliderTesting::SliderTestEvent(*list, end, y, {}, ms, {end, y}));
    };
    // 2.5 * 24 = 60 is the middle of row 2. The row is not selected yet, so this click selects it
    // and asks for nothing.
    click(2.5f * static_cast<float>(h), 1000);
    EXPECT_EQ(list->GetSelection(), std::vector<int>{2});
    EXPECT_EQ(asked, 0);
    // The same spot two seconds later, far enough apart not to count as a double click. The row is
    // already chosen, so now the request goes out.
    click(2.5f * static_cast<float>(h), 3000);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(list->GetSelection(), std::vector<int>{2});
    // There is no fixture here whose destructor would do this.
    BrenvikImageManager::DestroyInstance();
}

// The one-column list draws and toggles its hearts as the others do.
TEST_F(PresetsResultListTest, TheNameOnlyListTogglesItsHearts)
{
    ASSERT_EQ(BuildList(R"(display-only-preset-name="1")"), "");
    PresetBrowserResultList& list = *List();
    FillFromBrowser(list);
    ListWatcher watcher;
    list.AddListener(&watcher);
    const float heart = static_cast<float>(list.GetHeartCentre());
    ASSERT_TRUE(list.IsInHeartZone(heart));
    // 1.5 * 24 = 36 is the middle of row 1, which starts without a like. A click on a heart
    // outside the selection likes the row and selects nothing.
    Click(list, heart, 1.5f * static_cast<float>(list.GetRowHeight()), 1000);
    ASSERT_EQ(watcher.liked.size(), 1u);
    EXPECT_TRUE(list.GetRow(1)->mFavourite);
    EXPECT_TRUE(list.GetSelection().empty());
    list.RemoveListener(&watcher);
}

// Goes through one continuous session: each step starts from the selection and the likes that the
// step before left behind.
TEST_F(PresetsResultListTest, ClicksSelectHeartsLikeAndCtrlLFollowsTheFirstSelectedRow)
{
    ASSERT_EQ(BuildList(), "");
    PresetBrowserResultList& list = *List();
    ASSERT_EQ(list.getHeight(), 240);
    FillFromBrowser(list);
    ASSERT_EQ(list.SRows::GetRowCount(), 4);
    // The list draws its rows itself and makes no child component for them.
    EXPECT_EQ(list.getNumChildComponents(), 0);
    ListWatcher watcher;
    list.AddListener(&watcher);
    const int h = list.GetRowHeight();
    ASSERT_EQ(h, 24);
    const float heart = static_cast<float>(list.GetHeartCentre());
    const float name = static_cast<float>(list.GetColumns()[0].textX + 10);

    // The middle of row 1, on the name text: a plain selection, reported as row 1 with kind 1.
    Click(list, name, 1.5f * h, 1000);
    EXPECT_EQ(list.GetSelection(), std::vector<int>{1});
    ASSERT_FALSE(watcher.clicks.empty());
    EXPECT_EQ(watcher.clicks.back(), std::make_pair(1, 1));

    // A heart outside the selection: that row alone, the selection stays.
    Click(list, heart, 2.5f * h, 3000);
    EXPECT_EQ(list.GetSelection(), std::vector<int>{1});
    ASSERT_EQ(watcher.liked.size(), 1u);
    ASSERT_EQ(watcher.liked.back().size(), 1u);
    EXPECT_TRUE(watcher.liked.back().at(2).mFavourite);

    // Shift extends; a heart inside the selection sets all of it.
    Click(list, name, 3.5f * h, 5000, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{1, 2, 3}));
    // Row 1 has no like yet, so its click turns likes on for the whole selection. Row 2 is liked
    // already and stays so, but it is still among the three rows reported.
    Click(list, heart, 1.5f * h, 7000);
    ASSERT_EQ(watcher.liked.back().size(), 3u);
    for (int row : {1, 2, 3})
        EXPECT_TRUE(list.GetRow(row)->mFavourite) << row;

    // Ctrl+L: the opposite of the first selected row, for every selected row;
    // as X gives it (the unshifted symbol and the control character), with
    // Shift, and as other toolkits do.
    const juce::KeyPress likes[] = {
        juce::KeyPress('l', juce::ModifierKeys::ctrlModifier, 0x0C),
        juce::KeyPress('L', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0x0C),
        juce::KeyPress('l', juce::ModifierKeys::commandModifier, 'l'),
    };
    // The three rows are liked at this point and each key flips them together, so the expected
    // values run false, true, false.
    bool liked = true;
    for (const juce::KeyPress& key : likes)
    {
        SCOPED_TRACE(key.getTextDescription().toStdString());
        liked = !liked;
        EXPECT_TRUE(list.keyPressed(key));
        ASSERT_EQ(watcher.liked.back().size(), 3u);
        for (int row : {1, 2, 3})
            EXPECT_EQ(list.GetRow(row)->mFavourite, liked) << row;
    }
    list.RemoveListener(&watcher);
}

// Works on the rig's preset files and tag data. Each step builds on the tags that the previous one
// left.
TEST_F(PresetsResultListTest, CommandDigitsAndDeleteToggleTagsOnTheSelection)
{
    ASSERT_EQ(BuildList(), "");
    PresetBrowserResultList& list = *List();
    FillFromBrowser(list);
    const std::vector<PresetListEntry>& rows = rig.browser->GetRows();
    ASSERT_GE(rows.size(), 3u);
    PresetBrowserModel& model = *rig.browser->GetModel();
    // Joins the tags of a row's preset, each followed by a semicolon, read from the model by file
    // path. An untagged preset gives an empty text, so one comparison shows that nothing else is
    // attached.
    const auto tagsOf = [&](size_t row)
    {
        std::string names;
        for (const std::string& tag : model.GetPresetTags(rows[row].filePath))
            names += tag + ";";
        return names;
    };
    list.SetSelection({0, 2}, false);
    // The third tag in order is Yellow; once one preset carries it, the
    // next toggle takes it from both.
    EXPECT_TRUE(list.keyPressed(juce::KeyPress('3', juce::ModifierKeys::commandModifier, '3')));
    EXPECT_EQ(tagsOf(0), "Yellow;");
    EXPECT_EQ(tagsOf(2), "Yellow;");
    EXPECT_EQ(tagsOf(1), "");
    // Row 2 carries Yellow and row 1 does not. One carrier is enough for a removal, so both end
    // without it, while row 0 keeps its tag because it is not selected. The number pad's 3 acts as
    // the digit does.
    list.SetSelection({1, 2}, false);
    EXPECT_TRUE(
        list.keyPressed(juce::KeyPress(juce::KeyPress::numberPad3, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(tagsOf(1) + tagsOf(2), "");
    EXPECT_EQ(tagsOf(0), "Yellow;");
    // No tenth tag, and Alt is no command.
    EXPECT_TRUE(list.keyPressed(juce::KeyPress('9', juce::ModifierKeys::commandModifier, '9')));
    list.keyPressed(
        juce::KeyPress('2', juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier, '2'));
    EXPECT_EQ(tagsOf(1) + tagsOf(2), "");

    // While a tag's presets show, Delete takes the selection out of it and
    // deletes no file.
    rig.browser->GetTagsController().SetCurrentTag("Yellow", false);
    // Row 0 still has Yellow from the first toggle.
    list.SetSelection({0}, false);
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(tagsOf(0), "");
    EXPECT_TRUE(std::filesystem::exists(rows[0].filePath));
    // "Liked" has no tag file: its presets lose their like instead.
    list.SetRowsLiked({0}, true);
    rig.browser->GetTagsController().SetCurrentTag("Liked", false);
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_FALSE(list.GetRow(0)->mFavourite);

    // What the list says when it tags.
    PresetSelectionInfo info = list.BuildPresetSelectionInfo({0, 1, 99});
    ASSERT_EQ(info.paths.size(), 2u);
    std::string said;
    // Neither preset has Red, so both get it and the announcement lists their file names separated
    // by a comma.
    EXPECT_TRUE(list.ToggleTagOnPresets("Red", info, &said));
    EXPECT_EQ(said, "Preset " + std::filesystem::path(rows[0].filePath).filename().string() + ", " +
                        std::filesystem::path(rows[1].filePath).filename().string() + " added to tag Red");
    // Row 0 now carries Red, so the same call removes it, and it still returns true. False is the
    // answer for an empty set of presets.
    info = list.BuildPresetSelectionInfo({0});
    EXPECT_TRUE(list.ToggleTagOnPresets("Red", info, &said));
    EXPECT_NE(said.find("removed from tag Red"), std::string::npos);
    EXPECT_FALSE(list.ToggleTagOnPresets("Red", PresetSelectionInfo{}));
}

// Real pointer movement goes through a drag host, since the list starts a drag only inside a drag
// container. It checks which rows are carried, which signals fire and what a drop target makes of
// them.
TEST_F(PresetsResultListTest, DraggedRowsReachADropTargetAsTheirPresets)
{
    ASSERT_EQ(BuildList(), "");
    PresetBrowserResultList& list = *List();
    FillFromBrowser(list);
    const std::vector<PresetListEntry>& rows = rig.browser->GetRows();
    ASSERT_GE(rows.size(), 3u);
    testing::DragHost host(root);
    const auto send = [&host](juce::Point<float> at, bool down) { host.Send(at, down); };
    const float h = static_cast<float>(list.GetRowHeight());
    const float x = static_cast<float>(list.GetColumns()[0].textX + 20);
    // Presses a row and moves by dy with the button held; the button stays down.
    const auto drag = [&](float row, float dy)
    {
        // Starts in the middle of the row and moves down one pixel at a time, so the list sees the
        // distance grow as it would under a hand. Returns the last point, where the caller
        // releases the button to end the drag.
        const juce::Point<float> from = host.getLocalPoint(&list, juce::Point<float>(x, (row + 0.5f) * h));
        send(from, true);
        for (float step = 1.0f; step <= dy; step += 1.0f)
            send(from.translated(0.0f, step), true);
        return from.translated(0.0f, dy);
    };

    // Within 6 pixels it is still a click.
    send(drag(1.0f, 5.0f), false);
    EXPECT_TRUE(list.GetDraggedRows().empty());
    std::vector<std::string> started;
    // Declared after started, so the connections are cut before the vector their lambdas write to
    // is destroyed.
    std::vector<boost::signals2::scoped_connection> links;
    for (const char* name : {"StartDraggingPreset", "StartDraggingPresetRestricted"})
    {
        SignalInfo found;
        ASSERT_TRUE(list.GetSignal(name, found)) << name;
        // The signal comes back as a pointer inside a boost::any, and the cast has to name its
        // exact type. The count signal below takes an int and so needs a cast of its own.
        links.emplace_back(boost::any_cast<boost::signals2::signal<void()>*>(found.object)
                               ->connect([&started, name] { started.emplace_back(name); }));
    }
    SignalInfo countSignal;
    ASSERT_TRUE(list.GetSignal("StartDraggingPresetList", countSignal));
    links.emplace_back(boost::any_cast<boost::signals2::signal<void(int)>*>(countSignal.object)
                           ->connect([&started](int count) { started.push_back(std::to_string(count)); }));
    // A selected row carries the selection, in row order.
    list.SetSelection({2, 0}, false);
    // The pointer goes from 60 to 80 pixels and ends over row 3, but the rows dragged are the
    // selection that the pressed row 2 belongs to. They come out ascending although they were
    // selected as 2, 0, and the single path is that of the first one.
    juce::Point<float> at = drag(2.0f, 20.0f);
    ASSERT_TRUE(host.isDragAndDropActive());
    EXPECT_EQ(started, std::vector<std::string>{"2"}) << "two rows: only their count";
    EXPECT_EQ(list.GetDraggedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(list.GetDraggedPresetPath(), rows[0].filePath);
    std::vector<DraggedPreset> presets = list.GetDraggedPresets();
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[1].path, rows[2].filePath);
    EXPECT_EQ(presets[1].preset.id.name, rows[2].id.name);
    // A drop target takes one preset at a time.
    DropPresetComponent target("drop", 2, false, juce::Colours::red);
    // Names the list as the drag's source. The target asks that source for the presets being
    // dragged, so the same details serve for the second drag as well.
    const juce::DragAndDropTarget::SourceDetails details(PresetsResultList::kDragDescription, &list, {});
    EXPECT_FALSE(target.isInterestedInDragSource(details));
    send(at, false);

    // One row: the target loads it into its slot.
    list.SetSelection({1}, false);
    started.clear();
    at = drag(1.0f, 20.0f);
    ASSERT_EQ(list.GetDraggedRows(), std::vector<int>{1});
    EXPECT_EQ(started,
              (std::vector<std::string>{"1", "StartDraggingPreset", "StartDraggingPresetRestricted"}));
    std::vector<std::pair<std::string, int>> loads;
    SignalInfo info;
    ASSERT_TRUE(target.GetSignal("SlotToLoad", info));
    boost::any_cast<boost::signals2::signal<void(const std::string&, int)>*>(info.object)
        ->connect([&](const std::string& path, int slot) { loads.emplace_back(path, slot); });
    // Asked while the button is still held, because the answer depends on the rows being dragged.
    // The drop is then called directly, and the 2 it reports is the slot given to the target's
    // constructor.
    ASSERT_TRUE(target.isInterestedInDragSource(details));
    target.itemDropped(details);
    EXPECT_EQ(loads, (std::vector<std::pair<std::string, int>>{{rows[1].filePath, 2}}));
    // An unreadable file is left out.
    std::filesystem::resize_file(rows[1].filePath, 3);
    EXPECT_TRUE(list.GetDraggedPresets().empty());
    send(at, false);
}

TEST_F(PresetsResultListTest, DoubleClickActivatesAndAnEmptyRowIsInert)
{
    ASSERT_EQ(BuildList(), "");
    PresetBrowserResultList& list = *List();
    ListWatcher watcher;
    list.AddListener(&watcher);
    // The new list's one row is empty: clicks do nothing.
    Click(list, 300.0f, 5.0f, 1000);
    EXPECT_TRUE(list.GetSelection().empty());
    FillFromBrowser(list);
    // Two clicks 399 ms apart make a double click, reported as kind 0.
    Click(list, 300.0f, 5.0f, 3000);
    Click(list, 300.0f, 5.0f, 3399);
    ASSERT_GE(watcher.clicks.size(), 2u);
    EXPECT_EQ(watcher.clicks.back(), std::make_pair(0, 0));
    // At 400 ms the second click no longer pairs with the first and is reported as a single click,
    // kind 1. The pair at 5000 is also far enough from the click at 3399.
    Click(list, 300.0f, 5.0f, 5000);
    Click(list, 300.0f, 5.0f, 5400);
    EXPECT_EQ(watcher.clicks.back(), std::make_pair(0, 1));
    list.RemoveListener(&watcher);
}

// Takes the texts the list produces for 0, 1 and 2 rows, then the rule for which rows may be
// deleted.
TEST_F(PresetsResultListTest, CountTextsAccessibleTitlesAndDeleteRules)
{
    ASSERT_EQ(BuildList(), "");
    PresetBrowserResultList& list = *List();
    std::string count;
    SignalInfo info;
    ASSERT_TRUE(list.GetSignal("NbPresetsChanged", info));
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.object)
        ->connect([&count](const std::string& text) { count = text; });
    // The two texts follow different rules: the count uses the plural from two on, while the
    // accessible title says "presets" for each of these counts.
    for (const auto& [rows, text, title] :
         std::vector<std::tuple<int, std::string, std::string>>{{0, "0 preset", "0 presets found"},
                                                                {1, "1 preset", "1 presets found"},
                                                                {2, "2 presets", "2 presets found"}})
    {
        list.SetRows(std::vector<SBrowserRow>(static_cast<size_t>(rows),
                                              SBrowserRow("a", "b", "c", false, false, false, false, true)));
        // SetRows alone leaves the count text as it was; the signal is fired by OnRowsChanged, so
        // the connection above had to be made before.
        list.OnRowsChanged();
        EXPECT_EQ(count, text);
        list.UpdateAccessibleTitle({}, true);
        EXPECT_EQ(list.getTitle().toStdString(), title);
    }
    list.UpdateAccessibleTitle("Blue", true);
    EXPECT_EQ(list.getTitle().toStdString(), "Blue presets, 2 presets found");
    // Focused while a tag's presets show, the list names the tag first.
    rig.browser->GetTagsController().UpdateTags();
    rig.browser->GetTagsController().SetCurrentTag("Red", /*focus=*/false);
    // No prefix is passed here: on focus the list takes it from the current tag. The two rows of
    // the loop's last pass are still in place.
    list.focusGained(juce::Component::focusChangedDirectly);
    EXPECT_EQ(list.getTitle().toStdString(), "Red presets, 2 presets found");
    rig.browser->GetTagsController().SetCurrentTag("", /*focus=*/false);
    EXPECT_EQ(PresetsResultList::DeleteTitle(3), "Delete Presets");
    EXPECT_EQ(PresetsResultList::DeleteMessage(3), "Are you sure you want to delete 3 presets?");
    EXPECT_EQ(PresetsResultList::DeleteMessage(1), "Are you sure you want to delete 1 preset?");

    FillFromBrowser(list);
    std::vector<int> factory, user;
    for (int row = 0; row < list.SRows::GetRowCount(); ++row)
        (list.GetPresetDataId(row).isFactory ? factory : user).push_back(row);
    ASSERT_FALSE(factory.empty());
    ASSERT_FALSE(user.empty());
    EXPECT_TRUE(list.CanDeleteRows(user));
    // One factory preset among the user's own is enough to withdraw the delete entry for the whole
    // selection.
    std::vector<int> mixed = user;
    mixed.push_back(factory.front());
    EXPECT_FALSE(list.CanDeleteRows(mixed));
}

// The visible range is half open: for the last row the end has to be above 9999. Its size depends
// on the list's height and not on the number of rows.
TEST_F(PresetsResultListTest, TenThousandRowsDrawOnlyTheRowsInViewAndArrowsScrollToTheSelection)
{
    ASSERT_EQ(BuildList(), "");
    PresetBrowserResultList& list = *List();
    std::vector<SBrowserRow> rows;
    // Likes on every third row and stars on every fifth mix the marks in the rows drawn below; row
    // 0 has both.
    for (int i = 0; i < 10000; ++i)
        rows.emplace_back("Preset " + std::to_string(i), "Bass", "Ann", false, i % 3 == 0, false, i % 5 == 0,
                          true);
    list.SetRows(std::move(rows));
    list.OnRowsChanged();
    EXPECT_EQ(list.getNumChildComponents(), 0);
    const auto [first, last] = list.GetVisibleRows();
    EXPECT_EQ(first, 0);
    // Ten rows fit into 240 pixels, and the 2 allows for rows partly in view.
    EXPECT_LE(last - first, 240 / 24 + 2);
    // Up from nothing selects row 0, up again wraps to the last row, which
    // the list scrolls into view.
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(list.GetSelection(), std::vector<int>{0});
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(list.GetSelection(), std::vector<int>{9999});
    const auto [top, bottom] = list.GetVisibleRows();
    EXPECT_GT(bottom, 9999);
    EXPECT_GT(top, 9980);
    // Return acts on the row the keys chose, as a click on it does, far
    // from the top row.
    ListWatcher watcher;
    // Added after the arrow keys, so the single click it records comes from Return.
    list.AddListener(&watcher);
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(watcher.clicks, (std::vector<std::pair<int, int>>{{9999, 1}}));
    EXPECT_EQ(list.GetSelection(), std::vector<int>{9999});
    list.RemoveListener(&watcher);
    juce::Image image(juce::Image::ARGB, 1000, 240, true);
    juce::Graphics g(image);
    // Draws once into an image of the list's size. Nothing is compared; the test passes when
    // drawing at the end of the long list completes.
    list.DrawBackground(g);
}

// The header element with its buttons.
std::string HeaderXml(const std::string& children, const std::string& attributes = "")
{
    return "<presetbrowserresultlistheader title=\"PRL Header\" x=\"0\" y=\"0\" w=\"1000\" h=\"30\" "
           "padding-x=\"0.05\" " +
           std::string(kListStyle) + " " + attributes + ">" + children + "</presetbrowserresultlistheader>";
}

// The titles have to begin with the header's own title, as the header finds its buttons that way.
// Each is 20 pixels wide, hence the 10 added to getX() below to get a centre.
const std::string kHeaderButtons =
    R"(<button title="PRL Header Favorites Button" x="0" y="4" w="20" h="20" toggle="1"/>
       <button title="PRL Header Featured Button" x="0" y="4" w="20" h="20" toggle="1"/>)";

TEST_F(PresetsResultListTest, HeaderFindsItsButtonsAndLaysOutColumnsAndCounts)
{
    // The favourites button is checked first, so leaving out the featured one alone shows the
    // second message.
    EXPECT_EQ(Build(HeaderXml(R"(<button title="PRL Header Favorites Button" x="0" y="4" w="20" h="20"/>)"))
                      .find("PRL component is missing : PRL Header Featured Button") != std::string::npos,
              true);
    ASSERT_EQ(Build(HeaderXml(kHeaderButtons)), "");
    auto* header = dynamic_cast<PresetBrowserResultListHeader*>(builder.FindComponent("PRL Header"));
    ASSERT_NE(header, nullptr);
    // The view has no random button, and the header loads without it.
    EXPECT_EQ(header->GetRandomButton(), nullptr);
    ASSERT_EQ(header->GetColumns().size(), 3u);
    header->UpdateChildrenBounds();
    const SResultListColumn& name = header->GetColumns()[0];
    // With 1000 pixels and a padding of 0.05 the columns start at 50 and share 900. The name
    // column takes 0.36 * 900 = 324 and ends at 374; its text starts 0.067 * 900 = 60 pixels in,
    // at 110.
    EXPECT_EQ(name.x, 50);
    EXPECT_EQ(name.x + name.width, 374);
    EXPECT_EQ(name.textX, 110);
    EXPECT_EQ(header->GetColumns()[2].options, (std::vector<std::string>{"DESIGNER", "BANK"}));
    // The Featured button centres 40 pixels left of the name column's end.
    EXPECT_EQ(header->GetFeaturedButton()->getX() + 10, 374 - 40);
    // Half way between the column's start at 50 and its text at 110.
    EXPECT_EQ(header->GetFavoritesButton()->getX() + 10, 50 + 30);

    const struct
    {
        int selected, total;
        const char* text;
    } counts[] = {
        {0, 1, "1 preset"}, {0, 2, "2 presets"}, {3, 10, "10 presets ( 3 selected )"}, {1, 5, "5 presets"}};
    for (const auto& c : counts)
    {
        header->SetPresetCounts(c.selected, c.total);
        EXPECT_EQ(header->GetCountText(), c.text);
    }

    HeaderWatcher watcher;
    header->AddListener(&watcher);
    header->SetColumns(true);
    // With two columns there is no third title, but the listener still hears column 2, option 1,
    // with the flag off.
    header->ResetColumns(1);
    EXPECT_EQ(watcher.options, std::vector<std::string>{"2,1,0"});
    Button& favourites = *header->GetFavoritesButton();
    favourites.mouseDown(At(favourites, 5, 5, juce::ModifierKeys::leftButtonModifier, 1));
    favourites.mouseUp(At(favourites, 5, 5, {}, 1));
    // Just the button's name and the last digit are compared, the one that says the toggle came
    // from a click; the state digit between them is left open.
    ASSERT_EQ(watcher.toggles.size(), 1u);
    EXPECT_EQ(watcher.toggles[0].substr(0, 4), "fav ");
    EXPECT_EQ(watcher.toggles[0].back(), '1');
    // The header outlives the watcher, which is local to this test, so it must not keep a pointer
    // to it.
    header->RemoveListener(&watcher);
}

// The menu's entries as text, and the action of the entry at a path.
std::vector<std::string> MenuTexts(const juce::PopupMenu& menu)
{
    // One text per entry, with "-" for a separator. A sub-menu follows its entry in braces, built
    // by the same function, so a menu with two inner entries reads "Name { a b }".
    std::vector<std::string> rows;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        std::string row = item.isSeparator ? "-" : item.text.toStdString();
        if (item.subMenu != nullptr)
        {
            row += " {";
            for (const std::string& inner : MenuTexts(*item.subMenu))
                row += " " + inner;
            row += " }";
        }
        rows.push_back(row);
    }
    return rows;
}

void RunEntry(const juce::PopupMenu& menu, const std::string& subMenu, const std::string& entry)
{
    // Runs the first entry that matches and has an action, then leaves the function, so the
    // failure at the end is reached when there was nothing to run.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text.toStdString() == subMenu && it.getItem().subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator inner(*it.getItem().subMenu); inner.next();)
                if (inner.getItem().text.toStdString() == entry && inner.getItem().action)
                    return inner.getItem().action();
    ADD_FAILURE() << "no entry " << subMenu << " > " << entry;
}

// Needs the popups' XML next to the list, since "+ New Bank" opens the text input popup and a
// refused name opens the message popup.
TEST_F(PresetsResultListTest, TheMenuAddsToPlaylistsAndCopiesToBanks)
{
    ASSERT_EQ(Build("<presetbrowserresultlist title=\"PRL Body\" x=\"0\" y=\"30\" w=\"1000\" h=\"240\" " +
                    std::string(kListStyle) + "/>" + testing::kUserListPopups),
              "");
    PresetBrowserResultList& list = *List();
    FillFromBrowser(list);
    const std::vector<PresetListEntry>& rows = rig.browser->GetRows();
    ASSERT_GE(rows.size(), 3u);
    const PresetSelectionInfo info = list.BuildPresetSelectionInfo({0, 2});
    // Drops everything before the playlist entry so that the expected texts do not depend on the
    // tags. Without such an entry the result is empty, which the check at the end of the test
    // uses.
    const auto tail = [](std::vector<std::string> texts)
    {
        // After the tags.
        while (!texts.empty() && texts.front().rfind("Add To Playlist", 0) != 0)
            texts.erase(texts.begin());
        return texts;
    };
    EXPECT_EQ(tail(MenuTexts(list.BuildContextMenu({0, 2}, info))),
              (std::vector<std::string>{"Add To Playlist { + New Playlist }", "-",
                                        "Copy To Bank { Mine + New Bank }"}));

    IPlaylistController& playlists = *rig.browser->GetPlaylistController();
    for (std::string name : {"Gig", "Tour"})
    {
        std::string error;
        ASSERT_TRUE(playlists.CreatePlaylist(name, error, false, {})) << error;
    }
    // Built again because the first menu was made before these playlists existed. The separator
    // appears once there are playlists to divide from "+ New Playlist".
    const juce::PopupMenu menu = list.BuildContextMenu({0, 2}, info);
    EXPECT_EQ(tail(MenuTexts(menu)).front(), "Add To Playlist { Gig Tour - + New Playlist }");
    // The playlist added to is stamped, current or not.
    PresetBrowserModel& model = *rig.browser->GetModel();
    const std::string tour = model.GetPlaylistKeyId("Tour", "51");
    // Sets the change stamps to a small known value, so a new stamp shows as anything above 5
    // without reading the clock.
    ASSERT_EQ(model.GetDatabase()->execute("UPDATE Playlists_V2 SET last_change = 5"), 0);
    RunEntry(menu, "Add To Playlist", "Tour");
    EXPECT_GT(std::stoll(model.GetPlaylistLastChange(tour)), 5);
    std::vector<PlaylistSong> songs;
    // The playlist was created without songs, so adding makes one song, and both presets go into
    // it in row order.
    ASSERT_TRUE(playlists.LoadSongs("Tour", songs));
    ASSERT_EQ(songs.size(), 1u);
    ASSERT_EQ(songs[0].presets.size(), 2u);
    EXPECT_EQ(songs[0].presets[0].name, rows[0].id.name);
    EXPECT_EQ(songs[0].presets[1].name, rows[2].id.name);

    int created = 0;
    SignalInfo found;
    ASSERT_TRUE(list.GetSignal("CreateNewPlaylist", found));
    const boost::signals2::scoped_connection link =
        boost::any_cast<boost::signals2::signal<void()>*>(found.object)->connect([&created] { ++created; });
    RunEntry(menu, "Add To Playlist", "+ New Playlist");
    EXPECT_EQ(created, 1);

    // "+ New Bank" asks for the name; a refused one keeps the popup open.
    auto* namePopup = dynamic_cast<TextInputPopup*>(builder.FindComponent("TextInputPopup"));
    auto* messagePopup = dynamic_cast<MessagePopup*>(builder.FindComponent("MessagePopup"));
    ASSERT_NE(namePopup, nullptr);
    ASSERT_NE(messagePopup, nullptr);
    // Types the text and presses the popup's first button with a synthetic press and release, the
    // way a user confirms.
    const auto validate = [&](const std::string& text)
    {
        namePopup->GetTextBox()->SetText(text);
        DeclarativeUI::SmartComponent& ok = *namePopup->GetButtonComponent(0);
        ok.mouseDown(ok.MakeSyntheticMouseEvent());
        ok.mouseUp(ok.MakeSyntheticMouseEvent());
    };
    RunEntry(menu, "Copy To Bank", "+ New Bank");
    ASSERT_TRUE(namePopup->isVisible());
    EXPECT_EQ(namePopup->GetTitleLabelText(), "New bank");
    // The bank name is refused: the message popup explains it and the name popup stays open, so
    // the next name goes into the same dialog.
    validate("Bad.");
    EXPECT_TRUE(namePopup->isVisible());
    EXPECT_TRUE(messagePopup->isVisible());
    EXPECT_EQ(messagePopup->GetTitleLabelText(), "Cannot create bank");
    validate("Fresh");
    EXPECT_FALSE(namePopup->isVisible());
    EXPECT_TRUE(rig.browser->HasBank("Fresh"));

    list.SetPlaylistsInMenu(false);
    EXPECT_EQ(tail(MenuTexts(list.BuildContextMenu({0, 2}, info))), std::vector<std::string>{});
}

// "Add To Playlist" onto a disk full to its last byte says why in the
// message popup, and the playlist lists nothing that its file lacks.
TEST_F(PresetsResultListTest, AddingToAPlaylistOnAFullDiskSaysWhy)
{
    // Puts a small file system of its own at the playlists' folder, so it can be filled without
    // touching the machine's disk. Where mounting is not possible the test is skipped with the
    // reason.
    Brenvik::testing::SmallDisk disk(rig.root + "/Morv V/Playlists",
                                     Brenvik::testing::SmallDisk::Kind::kTmpfs, 256);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.WhyNot();
    ASSERT_EQ(Build("<presetbrowserresultlist title=\"PRL Body\" x=\"0\" y=\"30\" w=\"1000\" h=\"240\" " +
                    std::string(kListStyle) + "/>" + testing::kUserListPopups),
              "");
    PresetBrowserResultList& list = *List();
    FillFromBrowser(list);
    IPlaylistController& playlists = *rig.browser->GetPlaylistController();
    std::string name = "Gig";
    std::string error;
    // The playlist has to exist before the disk is filled, so that adding the preset is the step
    // that fails.
    ASSERT_TRUE(playlists.CreatePlaylist(name, error, false, {})) << error;
    ASSERT_EQ(disk.FillTo(0), 0u);

    const PresetSelectionInfo info = list.BuildPresetSelectionInfo({0});
    RunEntry(list.BuildContextMenu({0}, info), "Add To Playlist", "Gig");
    auto* popup = dynamic_cast<MessagePopup*>(builder.FindComponent("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitleLabelText(), "Add To Playlist");
    // The message names the preset and the playlist and ends with the system's text for a full
    // disk.
    EXPECT_EQ(popup->GetMessageComponent()->GetText(),
              rig.browser->GetRows()[0].id.name +
                  " could not be added to the playlist Gig: No space left on device");
    std::vector<PlaylistSong> songs;
    // The playlist still loads and has no songs, so the failed addition left no entry behind.
    ASSERT_TRUE(playlists.LoadSongs("Gig", songs));
    EXPECT_TRUE(songs.empty());
    // Counts the entries of the playlist's folder; a second one would be a leftover of the failed
    // write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rig.root + "/Morv V/Playlists/Gig"),
                            std::filesystem::directory_iterator()),
              1)
        << "the playlist's file alone";
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
