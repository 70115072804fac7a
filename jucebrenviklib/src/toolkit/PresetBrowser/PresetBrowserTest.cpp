/*
 * Builds a preset browser panel from XML over a rig with a real preset database, then works it
 * through mouse events, key presses and named slots as an editor would. The checks read the rows
 * shown, the preset last asked for, stored files, popups and log lines. Build has to succeed
 * before the panel or its list is used, and a second Build in one test first needs the recorded
 * children and the shared component map cleared. The rig, the root component and the builder are
 * shared by the helpers of the fixture, so the row order and the click times within a test depend
 * on the steps before them.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/SmallDisk.h"
#include "jucebrenviklib/src/core/Preset/fixtures/PresetMenuRig.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserHost.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/Preset/BankArchiveTasks.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetInfoData.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserCombobox.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetInfoViewer.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SimpleFilledComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBar.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/BrowserViewFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"
#include "wrapperlib/src/core/VST3/ControllerAccessibility.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;

// The host wrapper's manager, telling which MIDI controller it was handed.
class MidiControllerRecordingManager : public WrapperLib::PresetManager
{
public:
    using PresetManager::PresetManager;
    // The text is only recorded and not passed to the base class, so a test sees what the browser
    // sent and nothing else happens.
    void SetListParameterFromText(const std::string& text) override { listTexts.push_back(text); }
    using PresetManager::AddUsageEvent;
    // The using line above keeps the base class's other overloads visible, which this override
    // would hide otherwise. The four values are joined with bars, giving entries such as
    // "Preset|Clicked|{...}|1", so a test can check the start of the text and look for a preset's
    // name in the rest.
    void AddUsageEvent(const std::string& category, const std::string& action, const std::string& content,
                       int32_t count) override
    {
        usage.push_back(category + "|" + action + "|" + content + "|" + std::to_string(count));
    }
    // Records each value sent. The tests expect 1.0 when the browser puts a keyboard back into
    // filtering.
    void SetControlParameterA(float value) override { filterModes.push_back(value); }
    std::vector<std::string> listTexts;
    std::vector<std::string> usage;
    std::vector<float> filterModes;
};

// The browser panel with its list, header, search bar and the bank and type
// lists the controller needs, over a real preset database.
class PresetBrowserTest : public ::testing::Test
{
protected:
    // The panel in Build's XML covers this whole area of 1000 by 600. Components named in extra
    // share the space with it.
    PresetBrowserTest() { root.setBounds(0, 0, 1000, 600); }
    // The image manager belongs to the process and keeps images by path, so it goes before the
    // next test. A destructor's body runs ahead of the members' destruction, so the components
    // still exist at this point.
    ~PresetBrowserTest() override { BrenvikImageManager::DestroyInstance(); }

    // Returns the builder's error, which is empty on success. The text in extra is placed inside
    // the browser element, actions comes after the components, and withList set to false leaves
    // out the result list to provoke a failure.
    std::string Build(const std::string& extra = "", bool withList = true, const std::string& actions = "")
    {
        const std::string list =
            withList ? "<presetbrowserresultlist title=\"PRL Body\" x=\"200\" y=\"80\" w=\"800\" h=\"480\" " +
                           testing::kResultListStyle + "/>"
                     : "";
        // The builder keeps its last error, so it is cleared first. Otherwise a good build
        // following a failed one in the same test would still return the old text.
        builder.SetLastError({});
        builder.BuildUI(
            folder.Write("main.xml",
                         R"(<rootnode syntax_version="2"><components>
            <presetbrowser title="Preset Browser" x="0" y="0" w="1000" h="600">
              <smartsearchbar title="searchbar" x="200" y="0" w="400" h="24"/>
              <smartfilledcomponent title="List Packs Filter" x="0" y="0" w="200" h="200" item-h="20"/>
              <smartfilledcomponent title="Grid Types Filter" x="0" y="220" w="200" h="200" item-h="20"/>
              <presetbrowserresultlistheader title="PRL Header" x="200" y="40" w="800" h="30" )" +
                             testing::kResultListStyle + R"(>
                <button title="PRL Header Favorites Button" x="0" y="4" w="20" h="20" toggle="1"/>
                <button title="PRL Header Featured Button" x="0" y="4" w="20" h="20" toggle="1"/>
              </presetbrowserresultlistheader>)" +
                             list + extra + "</presetbrowser>" +
                             (withMessagePopup && extra.find(R"(title="MessagePopup")") == std::string::npos
                                  ? testing::kMessagePopup
                                  : "") +
                             "</components>" + actions + "</rootnode>"));
        return builder.GetLastError();
    }
    // Build adds the editor's message popup unless extra has one.
    bool withMessagePopup = true;
    // The cast is dereferenced without a check, so this is for use after a Build that returned no
    // error. Each call looks the panel up again, which makes it valid after a rebuild, while a
    // reference kept from before the rebuild is not.
    PresetBrowser& Browser()
    {
        return *dynamic_cast<PresetBrowser*>(builder.FindComponent("Preset Browser"));
    }
    PresetBrowserResultList& List() { return *Browser().GetResultList(); }
    std::vector<std::string> Shown()
    {
        // Column 0 holds the preset names. The result has the order of the rows, so comparing it
        // checks sorting as well as filtering.
        std::vector<std::string> names;
        for (int row = 0; row < List().SRows::GetRowCount(); ++row)
            names.push_back(List().GetCellText(row, 0));
        return names;
    }
    // The point lies 20 pixels into the name text, clear of the heart, and in the middle of the
    // row: row 1 is hit at 1.5 row heights. The time is passed in because two clicks on a row
    // close together count as a double click, so tests keep separate clicks some seconds apart.
    void ClickRow(int row, int64_t ms, juce::ModifierKeys mods = {})
    {
        const float x = static_cast<float>(List().GetColumns()[0].textX + 20);
        const float y = (static_cast<float>(row) + 0.5f) * static_cast<float>(List().GetRowHeight());
        List().mouseDown(SliderTesting::SliderTestEvent(
            List(), x, y, mods.withFlags(juce::ModifierKeys::leftButtonModifier), ms, {x, y}));
        List().mouseUp(SliderTesting::SliderTestEvent(List(), x, y, mods, ms, {x, y}));
    }
    // The file name of the preset the browser last loaded.
    std::string Current() const
    {
        // Read from the controller's model and not from the list, so it tells what was loaded and
        // not what is selected. An emptied path gives an empty name.
        return std::filesystem::path(rig.browser->GetModel()->currentPresetPath).filename().string();
    }
    void Slot(const std::string& name)
    {
        // The slot comes as a boost::any, and the cast needs the exact signature: a slot that
        // takes an argument would throw here, and IntSlot and TextSlot exist for those. A failed
        // ASSERT leaves only this helper, and the calling test goes on.
        SignalInfo info;
        ASSERT_TRUE(Browser().GetSlot(name, info)) << name;
        boost::any_cast<std::function<void()>>(info.object)();
    }

    // False means that no window could be shown. Tests that need focus or real visibility then
    // skip or fail before relying on it.
    bool ShowWindow() { return testing::ShowInWindow(root); }
    void IntSlot(const std::string& name, int value)
    {
        SignalInfo info;
        ASSERT_TRUE(Browser().GetSlot(name, info)) << name;
        boost::any_cast<std::function<void(int)>>(info.object)(value);
    }
    void TextSlot(const std::string& name, const std::string& text)
    {
        SignalInfo info;
        ASSERT_TRUE(Browser().GetSlot(name, info)) << name;
        boost::any_cast<std::function<void(const std::string&)>>(info.object)(text);
    }
    // A user preset in the database but not yet in the list.
    void AddBehindTheList(const std::string& name)
    {
        // The file is written first and then entered into the database under the same path.
        // Nothing is refiltered, so the rows stay as they were until the code under test asks for
        // them, and that is how tests notice a refilter.
        PresetData preset;
        preset.id.instrumentId = 51;
        preset.id.name = name;
        preset.id.pack = "Mine";
        preset.id.type = "Keys";
        preset.id.soundDesigner = "Ann";
        const std::string path = rig.root + "/Morv V/User/Mine/" + name;
        ASSERT_TRUE(PresetData::WritePresetFile(path, preset));
        rig.browser->AddOrUpdatePreset(preset.id, path);
    }

    // The order of these members matters. The builder is given the addresses of the rig's manager
    // and of root, so it is made last and destroyed first.
    PresetMenuTesting::PresetMenuRigOf<MidiControllerRecordingManager> rig;
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::SmartComponent root{"root"};
    DeclarativeUI::UIBuilder builder{&rig.manager, nullptr, &root, 0};
};

TEST_F(PresetBrowserTest, ListsTheDatabasesPresetsAndLoadsTheClickedOne)
{
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(rig.browser->GetBrowserComponent(), &Browser());
    // Many tests below count on these rows and their order. Alpha and Beta are in the bank Bright,
    // Delta is in Dark, and Gamma at row 3 is in the user bank Mine.
    ASSERT_EQ(Shown(), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));
    EXPECT_EQ(List().GetCellText(1, 1), "Choir");
    EXPECT_EQ(List().GetCellText(1, 2), "Ann");
    EXPECT_EQ(Browser().GetResultHeader()->GetCountText(), "4 presets");

    // The rig's manager has no plug-in to apply sounds to: the browser's
    // current preset tells what was asked for.
    ClickRow(1, 1000);
    EXPECT_EQ(Current(), "Beta");
    EXPECT_EQ(List().GetSelection(), std::vector<int>{1});
    // The click is counted with the preset it loaded.
    ASSERT_EQ(rig.manager.usage.size(), 1u);
    // A search with rfind limited to position 0 succeeds only when the text begins with the
    // prefix, so this is a "starts with" check.
    EXPECT_EQ(rig.manager.usage.front().rfind("Preset|Clicked|{", 0), 0u) << rig.manager.usage.front();
    EXPECT_NE(rig.manager.usage.front().find("Beta"), std::string::npos) << rig.manager.usage.front();
    // A double click loads nothing more; a click on another row does.
    rig.browser->GetModel()->currentPresetPath.clear();
    // Emptying the path makes a second load of the same preset visible. The click at 1200 comes
    // 200 ms after the one at 1000 and counts as its double click, so the path stays empty; the
    // one at 3000 on row 2 is a new click.
    ClickRow(1, 1200);
    EXPECT_EQ(Current(), "");
    ClickRow(2, 3000);
    EXPECT_EQ(Current(), "Delta");
}

// A like, from any heart, is counted with the preset it marks and spoken
// while accessibility is on.
TEST_F(PresetBrowserTest, ALikeIsCountedWithItsPresetAndAnnounced)
{
    ASSERT_EQ(Build(), "");
    // The key is taken once, before the marks change. The call in the loop passes -1 where other
    // tests pass a row number, standing for a like that did not come from a row of the list.
    const int64_t beta = rig.browser->GetRows()[1].key;
    WrapperLib::ControllerAccessibility::SetAccessibilityEnabled(true);
    const Brenvik::testing::LogCapture log({"gui"}, kLogDebug);
    for (const bool liked : {true, false})
    {
        ASSERT_TRUE(rig.browser->SetFavorite(beta, liked, false, -1, true));
        const std::string mark = liked ? "Liked" : "Unliked";
        ASSERT_FALSE(rig.manager.usage.empty());
        // Only the last entry is looked at, since both passes add to the same record. The prefix
        // includes the action, so "Unliked" cannot pass for "Liked".
        EXPECT_EQ(rig.manager.usage.back().rfind("Preset|" + mark + "|{", 0), 0u) << rig.manager.usage.back();
        EXPECT_NE(rig.manager.usage.back().find("Beta"), std::string::npos) << rig.manager.usage.back();
        EXPECT_EQ(log.Matching("[Accessibility] announced: Beta : " + mark).size(), 1u) << mark;
    }
    // The switch holds for the whole process and would otherwise stay on for later tests.
    WrapperLib::ControllerAccessibility::SetAccessibilityEnabled(false);
}

// While the preset folders are scanned, or a bank is deleted, the browser
// tells how far it is, where the count of the list stands otherwise.
TEST_F(PresetBrowserTest, TheStatusTakesTheCountsPlaceWhileAScanOrABanksDeletionRuns)
{
    ASSERT_EQ(Build(R"(<label title="Browser Count" x="600" y="0" w="200" h="24"/>)"
                    R"(<label title="Browser Scan Status" x="600" y="0" w="200" h="24" hide="1"/>)"),
              "");
    SmartComponent* count = builder.FindComponent("Browser Count");
    SmartComponent* status = builder.FindComponent("Browser Scan Status");
    ASSERT_NE(count, nullptr);
    ASSERT_NE(status, nullptr);
    IPresetBrowser& browser = Browser();
    // The total comes first and the number done second: 5000 and 1200 read as "1200 of 5000". The
    // two labels trade places, so exactly one of them is visible before, during and after the
    // scan.
    browser.ShowScanProgress(5000, 1200, true);
    EXPECT_EQ(status->GetText(), "Scanning presets: 1200 of 5000");
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(count->isVisible());
    browser.ShowScanProgress(0, 0, false);
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(count->isVisible());

    // The deletion waits for the database another program holds.
    Brenvik::testing::SqliteShellSession other(rig.root + "/db.db3");
    // The exclusive transaction of a second session holds up the deletion, which keeps it pending
    // long enough for its status to be read. Without it the bank could be gone before the first
    // check.
    other.Run("BEGIN EXCLUSIVE;");
    ASSERT_TRUE(rig.browser->DeleteBank("Mine"));
    EXPECT_EQ(status->GetText(), "Deleting bank Mine");
    EXPECT_TRUE(status->isVisible());
    // Here the number done precedes the total, the other way round from ShowScanProgress: 3 and
    // 5000 read as "3 of 5000".
    browser.ShowBankDeletion("Mine", 3, 5000);
    EXPECT_EQ(status->GetText(), "Deleting bank Mine: 3 of 5000");
    // The rollback has to come before the wait, as the task cannot finish while the other session
    // holds the database. The loop then follows the deletion until no task is returned, with a
    // limit of one minute for each wait.
    other.Run("ROLLBACK;");
    while (const std::shared_ptr<BankArchiveTask> task = rig.browser->FollowBankDeletion())
        ASSERT_TRUE(task->WaitFor(std::chrono::minutes(1)));
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(count->isVisible());
    // Gamma was the one preset in Mine, so it leaves the list along with its bank.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "Beta", "Delta"}));
}

// A bank deleted and made again under the same name shows its new picture,
// not the one the image cache kept of the old bank.
TEST_F(PresetBrowserTest, ADeletedBanksPictureLeavesTheImageCache)
{
    ASSERT_EQ(Build(), "");
    const std::filesystem::path images = std::filesystem::path(rig.root) / "images";
    std::filesystem::create_directories(images);
    rig.browser->Folders().SetPackImagesFolder(images.string());
    // The picture's path depends on the bank's name and not on an identity of the bank. A bank
    // made again under that name therefore gets the same path, and an old cache entry would answer
    // for it.
    const std::string picture = rig.browser->Folders().GetBankImagePath("Mine");
    const auto write = [&picture](int size)
    {
        juce::FileOutputStream out{juce::File(picture)};
        // JUCE opens an existing file for appending, so the position is set back to the start and
        // the rest cut off. The stream closes at the end of the lambda, which puts the whole
        // picture on disk before it is read.
        out.setPosition(0);
        out.truncate();
        ASSERT_TRUE(
            juce::PNGImageFormat().writeImageToStream(juce::Image(juce::Image::ARGB, size, size, true), out));
    };
    write(4);
    // This read brings the picture into the cache. Without it the later check would pass even if
    // deleting the bank left the cache alone.
    ASSERT_EQ(BrenvikImageManager::GetInstance()->GetImage(picture).getWidth(), 4);

    ASSERT_TRUE(rig.browser->DeleteBank("Mine"));
    while (const std::shared_ptr<BankArchiveTask> task = rig.browser->FollowBankDeletion())
        ASSERT_TRUE(task->WaitFor(std::chrono::minutes(1)));
    EXPECT_FALSE(std::filesystem::exists(picture));
    // The new picture has another size at the same path, so the width tells old from new: 4 would
    // mean the cached image survived and 8 means the file was read again.
    write(8);
    EXPECT_EQ(BrenvikImageManager::GetInstance()->GetImage(picture).getWidth(), 8);
}

TEST_F(PresetBrowserTest, SearchTextAndFavouritesFilterAndTheSelectionFollowsTheCurrentPreset)
{
    ASSERT_EQ(Build(), "");
    ClickRow(3, 1000);
    ASSERT_EQ(Current(), "Gamma");
    auto* search = dynamic_cast<SmartSearchBar*>(builder.FindComponent("searchbar"));
    ASSERT_NE(search, nullptr);
    // "a" occurs in each of the four names and keeps them all, while "mm" occurs only in Gamma.
    // Setting the text does not filter by itself here; the slot does that.
    search->SetText("a");
    Slot("UpdateSearchBar");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));
    search->SetText("mm");
    Slot("UpdateSearchBar");
    ASSERT_EQ(Shown(), std::vector<std::string>{"Gamma"});
    // The loaded preset stays selected across the refilter.
    EXPECT_EQ(List().GetSelection(), std::vector<int>{0});
    search->SetText("");
    Slot("UpdateSearchBar");
    ASSERT_EQ(Shown().size(), 4u);
    // The selection belongs to the loaded preset and not to a row number: Gamma goes from row 3 to
    // row 0 under the search and back to row 3 when the text is emptied.
    EXPECT_EQ(List().GetSelection(), std::vector<int>{3});

    // A heart click marks Delta liked in the database; the favourites
    // button then lists it alone.
    const float heart = static_cast<float>(List().GetHeartCentre());
    // Two and a half row heights is the middle of row 2, which is Delta. The x of the heart's
    // centre makes this a like and not a load.
    const float y = 2.5f * static_cast<float>(List().GetRowHeight());
    List().mouseDown(SliderTesting::SliderTestEvent(List(), heart, y, juce::ModifierKeys::leftButtonModifier,
                                                    5000, {heart, y}));
    List().mouseUp(SliderTesting::SliderTestEvent(List(), heart, y, {}, 5000, {heart, y}));
    Button& favourites = *Browser().GetResultHeader()->GetFavoritesButton();
    favourites.mouseDown(SliderTesting::SliderTestEvent(
        favourites, 5, 5, juce::ModifierKeys::leftButtonModifier, 6000, {5, 5}));
    favourites.mouseUp(SliderTesting::SliderTestEvent(favourites, 5, 5, {}, 6000, {5, 5}));
    EXPECT_EQ(Shown(), std::vector<std::string>{"Delta"});
    EXPECT_TRUE(List().GetRow(0)->mFavourite);
}

// Several rows chosen in the list stay chosen, by their presets, when the
// list is read again (a like in the favourites, a scan's commit), instead of
// the playing preset's row alone.
TEST_F(PresetBrowserTest, SeveralChosenRowsStayChosenWhenTheListIsReadAgain)
{
    ASSERT_EQ(Build(), "");
    ClickRow(1, 1000);
    // Shift extends the choice from row 1 to row 3, so Beta, Delta and Gamma are chosen.
    ClickRow(3, 3000, juce::ModifierKeys::shiftModifier);
    ASSERT_EQ(List().GetSelection().size(), 3u);
    // The new name sorts first and pushes each row down by one. The chosen presets move from rows
    // 1 to 3 to rows 2 to 4, which shows that they are remembered by preset and not by position.
    AddBehindTheList("Aardvark");
    rig.browser->FilterPresetList({.refilter = true, .revealCurrent = true});
    ASSERT_EQ(Shown().front(), "Aardvark");
    std::vector<int> chosen = List().GetSelection();
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, (std::vector<int>{2, 3, 4}));
    // The controller's list state has to agree with the component, since other parts of the
    // browser read the selected rows from there.
    EXPECT_EQ(rig.browser->ListState().GetSelectedRows().size(), 3u);
    // One row chosen is the playing preset's, wherever it moved.
    ClickRow(2, 6000);
    rig.browser->FilterPresetList({.refilter = true, .revealCurrent = true});
    EXPECT_EQ(List().GetSelection(), std::vector<int>{2});
}

// A heart clicked in the list whose preset file cannot take the mark (its
// disk full to the last byte) leaves the row as it is stored and says why
// in the editor's message popup, for a like as for an unlike.
TEST_F(PresetBrowserTest, AHeartThatCannotStoreItsMarkSaysWhy)
{
    ASSERT_EQ(Build(), "");
    ASSERT_EQ(Shown().back(), "Gamma");
    const int row = static_cast<int>(Shown().size()) - 1;
    // Gamma's bank lies on a small disk of its own.
    const std::string gamma = rig.root + "/Morv V/User/Mine/Gamma";
    // The bytes are read before the small disk is mounted over the bank's folder, because the
    // mount hides the files that lie there. They are then written again under the same path, so
    // the database entry still leads to a file.
    const std::string bytes = Brenvik::testing::ReadWhole(gamma);
    Brenvik::testing::SmallDisk disk(rig.root + "/Morv V/User/Mine",
                                     Brenvik::testing::SmallDisk::Kind::kTmpfs, 256);
    // Mounting depends on what the machine allows, so the test is skipped with the reason when it
    // cannot be done.
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.WhyNot();
    std::ofstream(gamma, std::ios::binary) << bytes;
    ASSERT_EQ(Brenvik::testing::ReadWhole(gamma), bytes);
    auto* popup = dynamic_cast<MessagePopup*>(builder.FindComponent("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    const float heart = static_cast<float>(List().GetHeartCentre());
    const float y = (static_cast<float>(row) + 0.5f) * static_cast<float>(List().GetRowHeight());
    // The value is the state the row starts in, and the click tries to reverse it. The first pass
    // therefore attempts a like and expects "Not liked", the second attempts an unlike and expects
    // "Still liked".
    for (const bool liked : {false, true})
    {
        SCOPED_TRACE(liked ? "unlike" : "like");
        const int64_t key = rig.browser->GetRows()[static_cast<size_t>(row)].key;
        // The starting mark is stored while the disk still has room. The file's bytes are then
        // kept for comparison, and only after that is the disk filled until no byte is left.
        ASSERT_TRUE(rig.browser->SetFavorite(key, liked, false, row, true));
        ASSERT_EQ(List().GetRow(row)->mFavourite, liked);
        const std::string stored = Brenvik::testing::ReadWhole(gamma);
        ASSERT_EQ(disk.FillTo(0), 0u);
        List().mouseDown(SliderTesting::SliderTestEvent(
            List(), heart, y, juce::ModifierKeys::leftButtonModifier, 5000 + (liked ? 1000 : 0), {heart, y}));
        List().mouseUp(
            SliderTesting::SliderTestEvent(List(), heart, y, {}, 5000 + (liked ? 1000 : 0), {heart, y}));
        // The mark has to be unchanged in four places: the row shown, the controller's rows, the
        // database and the file itself. A difference between them would show a like that is lost
        // at the next reading.
        EXPECT_EQ(List().GetRow(row)->mFavourite, liked);
        EXPECT_EQ(rig.browser->GetRows()[static_cast<size_t>(row)].id.isFavorite, liked);
        EXPECT_EQ(rig.browser->GetPresetInfoByPath(gamma).id.isFavorite, liked);
        EXPECT_EQ(Brenvik::testing::ReadWhole(gamma), stored);
        ASSERT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->GetTitleComponent()->GetText(), liked ? "Still liked" : "Not liked");
        EXPECT_EQ(popup->GetMessageComponent()->GetText(),
                  "Gamma: the file " + gamma + " could not be written: " + std::strerror(ENOSPC));
        popup->CloseComponent();
        // Space is needed again for the next pass, which begins by storing a mark. The popup is
        // closed for the same reason: it has to be seen opening anew.
        disk.Unfill();
    }
}

// The tag shortcuts typed while the preset bar has the keys act on the
// browser's selection, as typed on the list; without a selection they do
// nothing, and are taken all the same.
TEST_F(PresetBrowserTest, TheBarsTagShortcutsActOnTheBrowsersSelection)
{
    ASSERT_EQ(Build(R"(<browser_toolbar_preset title="bar" x="0" y="570" w="300" h="24">
        <presetloader title="Toolbar_Preset_Preset" x="0" y="0" w="200" h="24" current-preset="1"/>
        <smartcomponent title="Toolbar_Preset_Previous" x="200" y="0" w="20" h="24"/>
        <smartcomponent title="Toolbar_Preset_Next" x="220" y="0" w="20" h="24"/>
        <button title="Toolbar_Preset_Favorite" x="240" y="0" w="20" h="24"/>
        <button title="Toolbar_Settings_Button" x="260" y="0" w="20" h="24" monostable="1"/>
      </browser_toolbar_preset>)" +
                    testing::kSavePopup),
              "");
    auto* bar = dynamic_cast<SmartComponent*>(builder.FindComponent("bar"));
    ASSERT_NE(bar, nullptr);
    // The tags are read from the model by file path, so the check does not depend on what the list
    // shows.
    const std::string beta = rig.browser->GetRows()[1].filePath;
    const auto tags = [&] { return rig.browser->GetModel()->GetPresetTags(beta); };
    // With nothing selected the shortcut still reports the key as handled while no tag is stored.
    List().SetSelection({}, /*scrollTo=*/false);
    EXPECT_TRUE(bar->keyPressed(juce::KeyPress('1', juce::ModifierKeys::commandModifier, '1')));
    EXPECT_TRUE(tags().empty());
    // Row 1 is Beta. Command and 1 gives it the tag "Red", read back from the model.
    List().SetSelection({1}, /*scrollTo=*/false);
    EXPECT_TRUE(bar->keyPressed(juce::KeyPress('1', juce::ModifierKeys::commandModifier, '1')));
    EXPECT_EQ(tags(), std::vector<std::string>{"Red"});
}

// The sound banks' tiles, where a bank chosen for the browser is shown.
const std::string kSoundBankTiles =
    R"(<smartfilledcomponent title="Browser Sound Banks Filter" x="0" y="440" w="200" h="20" item-h="20"/>)";

TEST_F(PresetBrowserTest, SlotsShowABankTheLikedPresetsAndTheCurrentTagsTitle)
{
    ASSERT_EQ(Build(kSoundBankTiles +
                    R"(<label title="Browse Panel Title Current Tag" x="0" y="560" w="200" h="20"/>)"),
              "");
    const auto textSlot = [&](const std::string& name, const std::string& text)
    {
        SignalInfo info;
        ASSERT_TRUE(Browser().GetSlot(name, info)) << name;
        boost::any_cast<std::function<void(const std::string&)>>(info.object)(text);
    };
    textSlot("SelectPackInBrowser", "Dark");
    // Dark holds only Delta. Choosing Bright next replaces that choice instead of adding to it,
    // and an empty name lifts the bank filter so that the four presets return.
    EXPECT_EQ(Shown(), std::vector<std::string>{"Delta"});
    std::string bank;
    SignalInfo info;
    ASSERT_TRUE(Browser().GetSignal("SetBankName", info));
    // Signals are handed out as a pointer to the boost signal with its exact signature, whereas
    // slots are handed out as a function object by value. Connecting before the next slot call is
    // what lets this listener hear "Bright".
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.object)
        ->connect([&bank](const std::string& text) { bank = text; });
    textSlot("SelectPackInBrowser", "Bright");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(bank, "Bright");
    textSlot("SelectPackInBrowser", "");
    ASSERT_EQ(Shown().size(), 4u);

    // Gamma at row 3 becomes the only liked preset, so the liked mode has one row to list and the
    // explore mode shows the difference by bringing back four.
    rig.browser->SetFavorite(rig.browser->GetRows()[3].key, true, false, 3, true);
    Slot("SetLikedMode");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Gamma"});
    Slot("SetExploreMode");
    EXPECT_EQ(Shown().size(), 4u);

    // A keyboard browsing the tags is shown each new one.
    struct DisplayCountingHost : PresetBrowserHost
    {
        // The controller takes ownership of the host through a unique_ptr. The counter is held by
        // a shared_ptr so that the test can read it without keeping a pointer to the host.
        DisplayCountingHost(const PresetFolders& folders, std::shared_ptr<int> count)
            : PresetBrowserHost(folders, nullptr), refreshes(std::move(count))
        {
        }
        void UpdateHardwareDisplay() override { ++*refreshes; }
        std::shared_ptr<int> refreshes;
    };
    const auto refreshes = std::make_shared<int>(0);
    rig.browser->SetHost(std::make_unique<DisplayCountingHost>(rig.browser->Folders(), refreshes));
    SmartComponent* title = builder.FindComponent("Browse Panel Title Current Tag");
    ASSERT_NE(title, nullptr);
    // Only the exact word "Liked" gets the longer title. "liked" in lower case is shown as it
    // stands, like any other tag name.
    for (const auto& [tag, shown] : std::vector<std::pair<std::string, std::string>>{
             {"Liked", "Liked Presets"}, {"liked", "liked"}, {"Blue", "Blue"}})
    {
        textSlot("SetCurrentTag", tag);
        EXPECT_EQ(title->GetText(), shown);
    }
    // One refresh for each of the three tags set above.
    EXPECT_EQ(*refreshes, 3);
}

// The slots that pick presets by the filters take over from a keyboard's
// browsing: its filter mode, the editor's explore page, and all but
// ClearAllFilters close the filter panels.
TEST_F(PresetBrowserTest, TheFilterSlotsEndAKeyboardsBrowsing)
{
    ASSERT_EQ(Build(), "");
    int explored = 0;
    int closed = 0;
    SignalInfo info;
    ASSERT_TRUE(Browser().GetSignal("OpenGuiPageExplore", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([&explored] { ++explored; });
    ASSERT_TRUE(Browser().GetSignal("CloseFilterPanels", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([&closed] { ++closed; });
    ASSERT_TRUE(Browser().GetSlot("SetSelectedPreset", info));
    const auto setSelected = boost::any_cast<std::function<void(const std::string&, int)>>(info.object);
    // The number is how often CloseFilterPanels has to fire. ClearAllFilters has 0 because the
    // panels stay open for the next choice, while the three others pick a preset or go to the list
    // and close them.
    const std::pair<const char*, int> slots[] = {{"SwitchToFilterModePreset", 1},
                                                 {"SelectFirstPreset", 1},
                                                 {"SetSelectedPreset", 1},
                                                 {"ClearAllFilters", 0}};
    for (const auto& [slot, closes] : slots)
    {
        // Counters and recorded values are reset for each slot, so the checks below concern a
        // single call.
        explored = closed = 0;
        rig.manager.filterModes.clear();
        // This slot takes a text and a row, so it needs its own cast and call and cannot go
        // through the helper for slots without arguments.
        if (std::string(slot) == "SetSelectedPreset")
            setSelected("", 1);
        else
            Slot(slot);
        EXPECT_EQ(explored, 1) << slot;
        EXPECT_EQ(closed, closes) << slot;
        EXPECT_EQ(rig.manager.filterModes, std::vector<float>{1.0f}) << slot;
    }
}

// The slots that pick a row list what the database holds first: a preset
// added behind the list is the row they load.
TEST_F(PresetBrowserTest, TheSlotsThatPickARowFilterTheListFirst)
{
    ASSERT_EQ(Build(), "");
    // Each name sorts before the one added before it.
    AddBehindTheList("Aaron");
    // The database has five presets now and the list still shows four, which proves that the slot
    // called next is the one that reads again.
    ASSERT_EQ(Shown().size(), 4u);
    Slot("SwitchToFilterModePreset");
    EXPECT_EQ(Shown().front(), "Aaron");

    // Aardvark sorts before Aaron, so it takes row 0 after a refilter. Had the slot used the old
    // rows, it would have loaded Aaron.
    AddBehindTheList("Aardvark");
    Slot("SelectFirstPreset");
    EXPECT_EQ(Current(), "Aardvark");

    AddBehindTheList("Aalto");
    SignalInfo info;
    ASSERT_TRUE(Browser().GetSlot("SetSelectedPreset", info));
    // The text is not used: the row counts.
    boost::any_cast<std::function<void(const std::string&, int)>>(info.object)("Gamma", 0);
    EXPECT_EQ(Current(), "Aalto");
}

TEST_F(PresetBrowserTest, ABanksSelectionShowsItsPanelWithItsNameAndImage)
{
    ASSERT_EQ(Build(kSoundBankTiles), "");
    std::vector<std::string> events;
    SignalInfo info;
    for (const char* name : {"SetBankName", "SetBankImage"})
    {
        ASSERT_TRUE(Browser().GetSignal(name, info));
        // Each entry begins with the signal's name, so one vector records the order between the
        // three signals and not only their values.
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.object)
            ->connect([&events, name](const std::string& text) { events.push_back(name + (" " + text)); });
    }
    ASSERT_TRUE(Browser().GetSignal("ShowHideBanksPanel", info));
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&events](int shown) { events.push_back("Panel " + std::to_string(shown)); });
    TextSlot("SelectPackInBrowser", "Bright");
    const std::string image = rig.browser->FilterLists().Banks().GetItemImagePath("Bright");
    // Clearing the filters and closing their panels hide it first.
    ASSERT_GE(events.size(), 3u);
    // The panel has to show before its name and picture are set. Only the last three events are
    // compared, since the hiding that comes first may be signalled more than once.
    EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
              (std::vector<std::string>{"Panel 1", "SetBankName Bright", "SetBankImage " + image}));
    events.clear();
    TextSlot("SelectPackInBrowser", "");
    // An empty name means no bank: the panel ends hidden and was never shown on the way.
    EXPECT_EQ(events.back(), "Panel 0");
    EXPECT_EQ(std::count(events.begin(), events.end(), "Panel 1"), 0);

    // Without the tiles a bank is not shown: the filters give way to no
    // keyboard browsing, and stay.
    root.ClearRecordedChildren();
    // Both steps are needed before building again in the same test: the old components are
    // destroyed, and the shared map from names to components forgets them. Build then starts from
    // an empty root.
    builder.GetShared().mComponents.clear();
    ASSERT_EQ(Build(), "");
    int explored = 0;
    ASSERT_TRUE(Browser().GetSignal("OpenGuiPageExplore", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([&explored] { ++explored; });
    // A filter set beforehand shows that the refused choice of a bank leaves the others alone. The
    // list stays at the presets of type Keys, Alpha and Gamma, and no bank becomes selected.
    rig.browser->FilterLists().Types().SetSelectedItems({"Keys"}, /*notify=*/true);
    TextSlot("SelectPackInBrowser", "Bright");
    EXPECT_EQ(explored, 1);
    EXPECT_TRUE(rig.browser->FilterLists().Banks().GetSelection().empty());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "Gamma"}));
}

// A home page: its panel and the toggle that opens it.
const std::string kHomePage = R"(<smartcomponent title="Home Panel" x="0" y="420" w="60" h="20"/>)"
                              R"(<button title="Home Page Button" x="60" y="420" w="60" h="20" toggle="1"/>)";

// A home page whose button is on keeps the list when explored; from the
// sound banks (their button on) the filters go too.
TEST_F(PresetBrowserTest, ExploringLeavesAShownHomePageAloneAndClearsFiltersFromTheSoundBanks)
{
    ASSERT_EQ(Build(kHomePage + R"(<button title="Browser Sound Banks Button" x="120" y="420" w="60" h="20" )"
                                R"(toggle="1"/>)"),
              "");
    auto& home = *dynamic_cast<Button*>(builder.FindComponent("Home Page Button"));
    auto& banks = *dynamic_cast<Button*>(builder.FindComponent("Browser Sound Banks Button"));
    rig.browser->SetFavorite(rig.browser->GetRows()[3].key, /*favourite=*/true, /*notifyViews=*/false, 3,
                             /*updateDatabase=*/true);
    // Gamma is the only liked preset, so a list of just Gamma means that liked mode still holds.
    // That is what the check after SetExploreMode looks for while the home button is on.
    Slot("SetLikedMode");
    ASSERT_EQ(Shown(), std::vector<std::string>{"Gamma"});
    home.SetToggleState(true);
    banks.SetToggleState(true);
    Slot("SetExploreMode");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Gamma"});

    struct Case
    {
        bool banksOn;
        std::vector<std::string> listed;
    };
    home.SetToggleState(false);
    // Both cases begin with liked mode and the bank Bright. Exploring ends liked mode in each;
    // with the banks button off the bank filter stays and leaves Alpha and Beta, with it on the
    // filter goes too and the four presets return.
    for (const Case& c : {Case{false, {"Alpha", "Beta"}}, Case{true, {"Alpha", "Beta", "Delta", "Gamma"}}})
    {
        Slot("SetLikedMode");
        rig.browser->FilterLists().Banks().SetSelectedItems({"Bright"}, /*notify=*/true);
        banks.SetToggleState(c.banksOn);
        Slot("SetExploreMode");
        EXPECT_EQ(Shown(), c.listed) << c.banksOn;
    }
}

// A keyboard's step through the list leaves a shown home page for the list
// of every preset, through the all-sounds button, and tells the editor; a
// home page that does not show keeps the list as it is.
TEST_F(PresetBrowserTest, AStepFromTheHomePageShowsEveryPreset)
{
    // The actions wire the button to close the home panel and to call SetHomeMode. The browser
    // presses the button, and these connections do the rest, so a view without them would not
    // change its list.
    ASSERT_EQ(Build(kHomePage + R"(<button title="All Sounds Button" x="120" y="420" w="60" h="20"/>)", true,
                    R"(<actions>
                         <connect src="All Sounds Button" signal="ToggleOn" dest="Home Panel" slot="CloseComponentVoid"/>
                         <connect src="All Sounds Button" signal="ToggleOn" dest="Preset Browser" slot="SetHomeMode"/>
                       </actions>)"),
              "");
    if (!ShowWindow())
        GTEST_SKIP() << "the home page shows only on an X display";
    auto& home = *dynamic_cast<Button*>(builder.FindComponent("Home Page Button"));
    SmartComponent& panel = *builder.FindComponent("Home Panel");
    int explored = 0;
    SignalInfo info;
    ASSERT_TRUE(Browser().GetSignal("OpenGuiPageExplore", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([&explored] { ++explored; });
    rig.browser->SetFavorite(rig.browser->GetRows()[3].key, /*favourite=*/true, /*notifyViews=*/false, 3,
                             /*updateDatabase=*/true);
    struct Case
    {
        bool homeOn;
        bool panelShown;
        std::vector<std::string> listed;
    };
    const std::vector<std::string> every = {"Alpha", "Beta", "Delta", "Gamma"};
    // The home page counts as shown only when its button is on and its panel is visible. The first
    // case has both and leaves for the full list; each of the others lacks one and keeps Gamma
    // alone.
    for (const Case& c :
         {Case{true, true, every}, Case{false, true, {"Gamma"}}, Case{true, false, {"Gamma"}}})
    {
        SCOPED_TRACE(::testing::Message() << "home " << c.homeOn << " panel " << c.panelShown);
        Slot("SetLikedMode");
        ASSERT_EQ(Shown(), std::vector<std::string>{"Gamma"});
        home.SetToggleState(c.homeOn);
        panel.setVisible(c.panelShown);
        // The listener stays connected and keeps counting over the cases, so each case compares
        // with the count from before its own step.
        const int before = explored;
        rig.browser->BrowsePreset({1, 0.0f});
        EXPECT_EQ(Shown(), c.listed);
        // True in each case for a different reason: in the first the step has closed the panel, in
        // the others one of the two conditions was absent from the start.
        EXPECT_FALSE(Browser().IsHomePageShown());
        EXPECT_EQ(explored - before, c.listed == every ? 1 : 0);
    }
}

TEST_F(PresetBrowserTest, TheSearchShortcutFocusesTheSearchBarUnlessTheHomePageShows)
{
    ASSERT_EQ(Build(kHomePage), "");
    if (!ShowWindow())
        GTEST_SKIP() << "the keyboard needs a window on an X display";
    auto& search = *dynamic_cast<SmartSearchBar*>(builder.FindComponent("searchbar"));
    SmartComponent& panel = *builder.FindComponent("Home Panel");
    auto& button = *dynamic_cast<Button*>(builder.FindComponent("Home Page Button"));
    // The home page's button on: the search stays where it is.
    button.SetToggleState(true);
    // The keys are given to the list first, so that focus on the search bar afterwards can only
    // come from the slot.
    List().ShowAndFocus();
    IntSlot("FocusSearchBar", 1);
    EXPECT_FALSE(search.hasKeyboardFocus(true));

    // 1 starts typing in the bar, 0 gives it the keys without typing.
    button.SetToggleState(false);
    IntSlot("FocusSearchBar", 1);
    EXPECT_TRUE(search.GetEditor().hasKeyboardFocus(true));
    // The bar was left in typing mode by the call with 1. It is ended here, because the call with
    // 0 has to show that focus alone does not start it again.
    search.SetEditMode(false);
    List().ShowAndFocus();
    IntSlot("FocusSearchBar", 0);
    EXPECT_TRUE(search.hasKeyboardFocus(true));
    EXPECT_FALSE(search.IsInEditMode());

    // The home page was shown when the editor last looked: the next
    // shortcut only forgets it.
    int explored = 0;
    SignalInfo info;
    ASSERT_TRUE(Browser().GetSignal("OpenGuiPageExplore", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([&explored] { ++explored; });
    List().ShowAndFocus();
    panel.setVisible(true);
    button.SetToggleState(true);
    // With the panel visible and the button on, the browser notes that the home page is shown and
    // signals the explore page once. The note outlasts the button being switched off, so the first
    // shortcut below uses it up and only the second moves the focus.
    Browser().UpdateOpenState();
    EXPECT_EQ(explored, 1);
    button.SetToggleState(false);
    IntSlot("FocusSearchBar", 1);
    EXPECT_FALSE(search.hasKeyboardFocus(true));
    IntSlot("FocusSearchBar", 1);
    EXPECT_TRUE(search.hasKeyboardFocus(true));
}

// The view's optional children: the liked button's spoken texts, the filter
// button that filters again, Escape in a filter panel and the product's
// picture in the information panel.
TEST_F(PresetBrowserTest, TheOptionalChildrenAreBoundAndAnswered)
{
    // Captured from before the build at warning level, because the picture paths are checked
    // through the lines that building the view logs about them.
    const Brenvik::testing::LogCapture log({"gui"}, kLogWarning);
    ASSERT_EQ(Build(R"(<button title="Liked Sounds Button" x="0" y="420" w="60" h="20" toggle="1"/>)"
                    R"(<button title="filter_button" x="60" y="420" w="60" h="20"/>)"
                    R"(<button title="sort_button" x="120" y="420" w="60" h="20"/>)"
                    R"(<button title="PRL Message" x="180" y="420" w="60" h="20"/>)"
                    R"(<button title="Types Filter Button" x="0" y="440" w="60" h="20" toggle="1"/>)"
                    R"(<button title="Packs Filter Button" x="60" y="440" w="60" h="20" toggle="1"/>)"
                    R"(<smartcomponent title="Grid Filter Panel" x="0" y="460" w="200" h="100"/>)"
                    R"(<smartcomponent title="Info Beauty Shot" x="200" y="460" w="200" h="100"/>)"),
              "");
    SmartComponent& liked = *builder.FindComponent("Liked Sounds Button");
    EXPECT_EQ(liked.getTitle().toStdString(), "Liked presets");
    EXPECT_EQ(liked.getDescription().toStdString(), "Opens the liked presets tab");
    EXPECT_EQ(log.Matching("images/tarn8_images/bmp/").size(), 1u);
    EXPECT_EQ(log.Matching("/instruments/Morv V.png").size(), 1u);
    // Once the editor is built, the keyboard's filter encoder filters.
    EXPECT_EQ(rig.manager.filterModes, std::vector<float>{1.0f});

    // A preset added behind the list shows once the filter button is clicked.
    AddBehindTheList("Omega");
    // Still four rows: adding Omega did not refresh the list, so the fifth row after the click
    // comes from the filter button.
    ASSERT_EQ(Shown().size(), 4u);
    SmartComponent& filter = *builder.FindComponent("filter_button");
    filter.mouseDown(
        SliderTesting::SliderTestEvent(filter, 5, 5, juce::ModifierKeys::leftButtonModifier, 1000, {5, 5}));
    filter.mouseUp(SliderTesting::SliderTestEvent(filter, 5, 5, {}, 1000, {5, 5}));
    EXPECT_EQ(Shown().size(), 5u);

    ASSERT_TRUE(ShowWindow());
    int closed = 0;
    SignalInfo info;
    ASSERT_TRUE(Browser().GetSignal("CloseFilterPanels", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([&closed] { ++closed; });
    auto& packs = *dynamic_cast<Button*>(builder.FindComponent("Packs Filter Button"));
    // The packs button is on and the types button is off. After Escape the focus goes to the
    // button that is on, which is how the browser finds the one whose panel was open.
    packs.SetToggleState(true);
    // As in a view whose filter buttons take part in tabbing.
    packs.setWantsKeyboardFocus(true);
    SmartComponent& grid = *builder.FindComponent("Grid Filter Panel");
    EXPECT_TRUE(grid.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(packs.hasKeyboardFocus(false));
    // Escape elsewhere is not the browser's.
    EXPECT_FALSE(Browser().onSmartComponentEscapeKeyPressed(&liked));
    EXPECT_EQ(closed, 1);
}

TEST_F(PresetBrowserTest, AMidiControllerChosenInTheBrowserGoesToThePresetManager)
{
    ASSERT_EQ(Build(), "");
    // The recording manager keeps what arrives through SetListParameterFromText, which is the call
    // this slot ends in.
    TextSlot("SelectMidiController", "Keystep 61");
    EXPECT_EQ(rig.manager.listTexts, std::vector<std::string>{"Keystep 61"});
}

// The column choice and the favourites and featured filters outlive the
// editor in the preset manager's preferences; with nothing stored the list
// starts in featured order, and stores nothing until the user chooses.
TEST_F(PresetBrowserTest, TheResultListsChoicesAreStoredAndRestoredWithTheNextEditor)
{
    ASSERT_EQ(Build(), "");
    PresetBrowserResultListHeader& header = *Browser().GetResultHeader();
    EXPECT_TRUE(header.GetFeaturedButton()->GetToggleState());
    EXPECT_TRUE(rig.browser->ListState().GetListOptions().featuredOrder);
    // The defaults are in force but are not written. An empty map at this point is how a later
    // editor can tell "never chosen" from a stored choice.
    EXPECT_EQ(rig.manager.GetSlotPreferenceValues(0), (std::map<std::string, float>{}));

    int64_t ms = 1000;
    const auto click = [&ms](Button& button)
    {
        // Two seconds are added for each click so that successive clicks do not count as a double
        // click.
        ms += 2000;
        button.mouseDown(
            SliderTesting::SliderTestEvent(button, 5, 5, juce::ModifierKeys::leftButtonModifier, ms, {5, 5}));
        button.mouseUp(SliderTesting::SliderTestEvent(button, 5, 5, {}, ms, {5, 5}));
    };
    // Option 1 of the third column is the bank, and it is stored as 1.0 under that column's key.
    // Preferences are floats, so the toggles are stored as 1.0 and 0.0 as well.
    header.ChooseOption(2, 1);
    rig.browser->SetFavorite(rig.browser->GetRows()[2].key, /*favourite=*/true, /*notifyViews=*/false, 2,
                             /*updateDatabase=*/true);
    click(*header.GetFavoritesButton());
    header.GetFeaturedButton()->SetToggleState(false);
    // Changing the button's state does not run the browser's reaction, so a user's click is made
    // of two parts here: the new state and the call that acts on it.
    Browser().OnFeaturedToggled(/*on=*/false, /*refilter=*/true);
    ASSERT_EQ(Shown(), std::vector<std::string>{"Delta"});
    const std::map<std::string, float> stored = rig.manager.GetSlotPreferenceValues(0);
    EXPECT_EQ(stored.at("Pref_presetbrowserresultlist_column2_type"), 1.0f);
    EXPECT_EQ(stored.at("Pref_presetbrowserresultlist_favorites"), 1.0f);
    EXPECT_EQ(stored.at("Pref_presetbrowserresultlist_featured"), 0.0f);

    // The next editor starts from what was chosen, whatever the list did since.
    root.ClearRecordedChildren();
    builder.GetShared().mComponents.clear();
    // The live state is deliberately set to the opposite of what was stored. If the next editor
    // took over the controller's state instead of the preferences, the checks below would find
    // four rows in featured order.
    rig.browser->ListState().SetFavoritesToggle(false);
    rig.browser->ListState().GetListOptions().listMode = kListAllPresets;
    rig.browser->ListState().GetListOptions().featuredOrder = true;
    ASSERT_EQ(Build(), "");
    PresetBrowserResultListHeader& next = *Browser().GetResultHeader();
    EXPECT_EQ(next.GetColumns()[2].label, "BANK");
    // The only row is Delta, the liked preset, and its third column now shows its bank.
    EXPECT_EQ(List().GetCellText(0, 2), "Dark");
    EXPECT_TRUE(next.GetFavoritesButton()->GetToggleState());
    EXPECT_FALSE(next.GetFeaturedButton()->GetToggleState());
    EXPECT_FALSE(rig.browser->ListState().GetListOptions().featuredOrder);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Delta"});

    // Sorting by a column ends featured mode for good.
    next.GetFeaturedButton()->SetToggleState(true);
    Browser().OnFeaturedToggled(/*on=*/true, /*refilter=*/true);
    ASSERT_TRUE(rig.browser->ListState().GetListOptions().featuredOrder);
    next.ChooseOption(2, 0);
    // Sorting switches the featured button off and stores 0.0, so a further editor would not
    // return to featured order.
    Browser().OnSortChanged(0, 0, /*ascending=*/true);
    EXPECT_FALSE(next.GetFeaturedButton()->GetToggleState());
    EXPECT_EQ(rig.manager.GetSlotPreferenceValues(0).at("Pref_presetbrowserresultlist_featured"), 0.0f);
}

// Clearing every filter lists every preset again, and says so to a screen
// reader only in accessibility mode.
TEST_F(PresetBrowserTest, ClearingAllFiltersListsEveryPresetAndIsAnnouncedInAccessibilityMode)
{
    ASSERT_EQ(Build(), "");
    // The switch is the process's: the next tests find it off.
    const struct Off
    {
        ~Off() { WrapperLib::ControllerAccessibility::SetAccessibilityEnabled(false); }
    } off;
    for (const bool accessible : {false, true})
    {
        WrapperLib::ControllerAccessibility::SetAccessibilityEnabled(accessible);
        // A bank filter is set in each pass so that there is something to clear: one row before
        // and four after.
        rig.browser->FilterLists().Banks().SetSelectedItems({"Dark"}, /*notify=*/true);
        ASSERT_EQ(Shown(), std::vector<std::string>{"Delta"});
        // Made anew for each pass and only after the filter was set, so it holds the lines of the
        // clearing alone.
        const Brenvik::testing::LogCapture log({"gui"});
        Slot("ClearAllFilters");
        EXPECT_EQ(Shown().size(), 4u);
        EXPECT_EQ(log.Matching("announced: Clear all filter").size(), accessible ? 1u : 0u) << accessible;
    }
}

TEST_F(PresetBrowserTest, TabSwitchesShowOrHideTheBrowsingControls)
{
    const std::string filter = R"(<button title="Types Filter Button" x="0" y="420" w="60" h="20"/>)";
    const std::string banks = R"(<button title="Browser Sound Banks Button" x="60" y="420" w="60" h="20"/>)";
    const std::string home = R"(<button title="Home Page Button" x="120" y="420" w="60" h="20"/>)";
    struct Case
    {
        bool withHome;
        bool withBanks;
        int tab;
        bool listShown;
        bool searchShown;
    };
    // Tab 0 of a home page keeps only the search bar; the sound banks' tab
    // (1, or 2 after a home page's tab 0) hides browsing.
    const Case cases[] = {
        {false, false, 1, true, true}, {false, true, 1, false, false}, {false, true, 0, true, true},
        {false, true, 2, true, true},  {true, true, 1, true, true},    {true, true, 2, false, false},
        {true, true, 0, false, true},  {true, false, 0, false, true},  {true, false, 2, true, true}};
    // The meaning of a tab number shifts with the buttons present. With both, tab 0 is the home
    // page, 1 the browsing list and 2 the sound banks; without a home page the banks are tab 1.
    // Without the banks button there is no such tab, so 2 shows the list.
    for (const Case& c : cases)
    {
        // Each case needs a view with other buttons, so the previous one is removed completely
        // first. Otherwise a button of an earlier case could still be found by name.
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        ASSERT_EQ(Build(filter + (c.withBanks ? banks : "") + (c.withHome ? home : "")), "");
        IntSlot("HandleTabSwitch", c.tab);
        // Labels a failure with the two flags and the tab: "11/2" is a view with both buttons
        // switched to tab 2.
        const std::string name =
            std::to_string(c.withHome) + std::to_string(c.withBanks) + "/" + std::to_string(c.tab);
        EXPECT_EQ(List().isVisible(), c.listShown) << name;
        // One filter button stands for the browsing controls and has to follow the list. The
        // search bar is checked apart because on the home page's tab it stays while the list goes.
        EXPECT_EQ(builder.FindComponent("Types Filter Button")->isVisible(), c.listShown) << name;
        EXPECT_EQ(builder.FindComponent("searchbar")->isVisible(), c.searchShown) << name;
    }
}

// The editor's shared message popup with two buttons.
std::string TwoButtonPopupXml()
{
    std::string popup =
        R"(<message-popup title="MessagePopup" x="0" y="0" w="360" h="160" bg-color="0xFF30343C">
      <smartcomponent title="MessagePopup Title" x="40" y="8" w="300" h="24"/>
      <smartcomponent title="MessagePopup Message" x="10" y="44" w="340" h="60"/>)";
    // The popup finds its buttons by the number in their titles. They are laid side by side, with
    // button 1 at x 140 and button 2 at x 260.
    for (int b : {1, 2})
        popup += "<smartcomponent title=\"MessagePopup Buttons " + std::to_string(b) + "\" x=\"" +
                 std::to_string(20 + 120 * b) + "\" y=\"120\" w=\"100\" h=\"28\"/>";
    return popup + "</message-popup>";
}

TEST_F(PresetBrowserTest, DeleteAsksFirstAndRemovesOnlyUserPresets)
{
    ASSERT_EQ(Build(TwoButtonPopupXml()), "");
    auto* messages = dynamic_cast<MessagePopup*>(builder.FindComponent("MessagePopup"));
    ASSERT_NE(messages, nullptr);
    // The path is kept before the deletion, as the row that holds it will be gone by the time the
    // file is checked.
    const std::string gamma = rig.browser->GetRows()[3].filePath;
    ASSERT_TRUE(std::filesystem::exists(gamma));

    // A factory preset: Delete asks nothing.
    ClickRow(0, 1000);
    // The key is reported as handled although the preset may not be deleted. That nothing was
    // asked is seen from the popup staying hidden.
    EXPECT_TRUE(List().keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_FALSE(messages->isVisible());

    ClickRow(3, 3000);
    EXPECT_TRUE(List().keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    ASSERT_TRUE(messages->isVisible());
    EXPECT_EQ(messages->GetTitleLabelText(), "Delete Preset");
    SmartComponent* ok = builder.FindComponent("MessagePopup Buttons 1");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetText(), "Ok");
    // Until this click the file and the row still exist. The deletion hangs on the Ok button and
    // then removes both, which the next two checks look at separately.
    ok->mouseDown(
        SliderTesting::SliderTestEvent(*ok, 5, 5, juce::ModifierKeys::leftButtonModifier, 5000, {5, 5}));
    ok->mouseUp(SliderTesting::SliderTestEvent(*ok, 5, 5, {}, 5000, {5, 5}));
    EXPECT_FALSE(std::filesystem::exists(gamma));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "Beta", "Delta"}));
}

// Missing files are told in the shared popup, whose Reinstall closes it
// (the rig's product names no resources page to open).
TEST_F(PresetBrowserTest, MissingFilesAreToldInTheSharedPopupWithReinstallAndOk)
{
    ASSERT_EQ(Build(TwoButtonPopupXml()), "");
    auto* messages = dynamic_cast<MessagePopup*>(builder.FindComponent("MessagePopup"));
    ASSERT_NE(messages, nullptr);
    EXPECT_FALSE(messages->isVisible());
    // Called directly, without any file being absent: the test is about the popup's texts and
    // buttons and not about how missing files are detected.
    Browser().DisplayMissingFilePopup();
    ASSERT_TRUE(messages->isVisible());
    EXPECT_EQ(messages->GetTitleLabelText(), "Error");
    EXPECT_EQ(builder.FindComponent("MessagePopup Message")->GetText(),
              "Some files are missing\nSoftware can be used but you might miss some content.");
    EXPECT_EQ(builder.FindComponent("MessagePopup Buttons 1")->GetText(), "Ok");
    SmartComponent& reinstall = *builder.FindComponent("MessagePopup Buttons 2");
    EXPECT_EQ(reinstall.GetText(), "Reinstall");
    EXPECT_TRUE(reinstall.isVisible());
    // The second button has an action of its own but has to close the popup as well, as the Ok
    // button does.
    reinstall.mouseDown(SliderTesting::SliderTestEvent(reinstall, 5, 5,
                                                       juce::ModifierKeys::leftButtonModifier, 1000, {5, 5}));
    reinstall.mouseUp(SliderTesting::SliderTestEvent(reinstall, 5, 5, {}, 1000, {5, 5}));
    EXPECT_FALSE(messages->isVisible());
}

TEST_F(PresetBrowserTest, SortingByAColumnEndsFeaturedModeAndTheThirdColumnShowsTheBank)
{
    ASSERT_EQ(Build(), "");
    PresetBrowserResultListHeader& header = *Browser().GetResultHeader();
    // The second argument is the direction: false lists from Gamma down to Alpha. The header
    // passes the change on to the list by itself.
    header.SetSortOrder(0, false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Gamma", "Delta", "Beta", "Alpha"}));
    header.SetSortOrder(0, true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));

    // The featured order marks no column; off, the name column sorts again.
    Button& featured = *header.GetFeaturedButton();
    featured.SetToggleState(true);
    Browser().OnFeaturedToggled(/*on=*/true, /*refilter=*/true);
    EXPECT_TRUE(rig.browser->ListState().GetListOptions().featuredOrder);
    // No column is active while the featured order holds, and -1 says so. Switching it off makes
    // column 0 active again.
    EXPECT_EQ(header.GetActiveColumn(), -1);
    featured.SetToggleState(false);
    Browser().OnFeaturedToggled(/*on=*/false, /*refilter=*/true);
    EXPECT_EQ(header.GetActiveColumn(), 0);
    featured.SetToggleState(true);
    Browser().OnFeaturedToggled(/*on=*/true, /*refilter=*/true);
    // Sorting by column 1 while featured is on has to undo both halves of that mode: the option in
    // the list state and the button's toggle.
    header.SetSortOrder(1, true);
    EXPECT_FALSE(rig.browser->ListState().GetListOptions().featuredOrder);
    EXPECT_FALSE(featured.GetToggleState());
    EXPECT_EQ(header.GetActiveColumn(), 1);

    EXPECT_EQ(List().GetCellText(0, 2), "Ann");
    header.ChooseOption(2, 1);
    EXPECT_EQ(header.GetColumns()[2].label, "BANK");
    EXPECT_EQ(List().GetCellText(0, 2), "Bright");
    // A column kind set back without refiltering (stored preferences) shows
    // at once too.
    header.ResetColumns(0);
    EXPECT_EQ(List().GetCellText(0, 2), "Ann");
    header.ResetColumns(1);
    EXPECT_EQ(header.GetColumns()[2].label, "BANK");
    EXPECT_EQ(List().GetCellText(0, 2), "Bright");
}

// The header's columns sit over the list's, inside a container whose
// scroll bar narrows the list when it shows.
TEST_F(PresetBrowserTest, HeaderColumnsLineUpWithTheListsWhetherTheScrollBarShowsOrNot)
{
    ASSERT_EQ(Build(R"(<zoomablecomponent title="PRL Scroll" attached_comp="PRL Body" zooming="0"
        show-scrollbar="vertical" scrollbar-width="6" x="200" y="70" w="800" h="60">
        <presetbrowserresultlist title="PRL Body" check-bounds="0" x="0" y="0" w="800" h="480" )" +
                        testing::kResultListStyle + "/></zoomablecomponent>",
                    false),
              "");
    PresetBrowserResultListHeader& header = *Browser().GetResultHeader();
    SmartComponent& scroll = *builder.FindComponent("PRL Scroll");
    // The list is 480 high. In a container of 60 the bar shows and takes its 6 pixels, leaving 794
    // of 800; at 480 everything fits and the bar goes. The return to 60 checks that the columns
    // follow in both directions.
    for (const int height : {60, 480, 60})
    {
        scroll.setSize(800, height);
        const bool barShown = height == 60;
        SCOPED_TRACE(barShown ? "bar shown" : "bar hidden");
        EXPECT_EQ(List().getWidth(), barShown ? 794 : 800);
        // The header and the list have different parents, so their x values are not comparable as
        // they are. This is the list's left edge in the header's coordinates, and adding it
        // converts each column's position.
        const int dx = header.getLocalPoint(&List(), juce::Point<int>()).x;
        ASSERT_EQ(header.GetColumns().size(), List().GetColumns().size());
        for (size_t c = 0; c < header.GetColumns().size(); ++c)
        {
            const SResultListColumn& head = header.GetColumns()[c];
            const SResultListColumn& body = List().GetColumns()[c];
            EXPECT_EQ(head.x, body.x + dx) << c;
            // The right edges are compared as well as the left ones, since a column could start at
            // the right place and still have the wrong width once the bar has narrowed the list.
            EXPECT_EQ(head.x + head.width, body.x + body.width + dx) << c;
        }
        // The favourites button stays over the hearts' zone.
        const SResultListColumn& first = List().GetColumns().front();
        const int centre = header.GetFavoritesButton()->getBounds().getCentreX();
        // The hearts lie between the left edge of the first column and the start of its text, so
        // the button's centre has to fall within that stretch.
        EXPECT_GT(centre, first.x + dx);
        EXPECT_LT(centre, first.textX + dx);
    }
    // The picture is for a person to look at. Nothing is compared with it.
    testing::WriteSnapshotPng(Browser().createComponentSnapshot({200, 40, 800, 90}),
                              (testing::detail::BuildFolder() / "BrowserHeaderColumns.png").string(), 2);
}

// The information panel beside the list, with the shared message popup.
std::string ViewerXml()
{
    // The popup is put last on purpose, so that a test can cut it off by erasing from its tag to
    // the end. Because this text has a popup of its own, Build does not add another.
    std::string xml = R"(<preset-viewer title="Preset Viewer" x="0" y="420" w="200" h="180">
      <textbox title="Preset Name Editor" x="0" y="0" w="200" h="20" editable="1"/>
      <textbox title="Preset Sound Designer Editor" x="0" y="30" w="200" h="20" editable="1"/>
      <textbox title="Preset Comments Editor" x="0" y="60" w="200" h="20" editable="1"/>
      <browsercombobox title="Preset Type Selector" item-type="Types" x="0" y="90" w="200" h="20"/>
      <browsercombobox title="Preset Pack Selector" item-type="Packs" x="0" y="120" w="200" h="20"/>
      <smartfilledcomponent title="preset_viewer_characteristics" x="0" y="150" w="200" h="30" item-h="20"/>
    </preset-viewer>
    <editablesmartfilledcomponent title="Characteristics Set Styles" x="200" y="0" w="800" h="100" item-h="20"/>
    <editablesmartfilledcomponent title="Characteristics Set Genres" x="200" y="100" w="800" h="100" item-h="20"/>
    <editablesmartfilledcomponent title="Characteristics Set Characteristics" x="200" y="200" w="800" h="100"
      item-h="20"/>
    <message-popup title="MessagePopup" x="0" y="0" w="360" h="160">
      <smartcomponent title="MessagePopup Title" x="40" y="8" w="300" h="24"/>
      <smartcomponent title="MessagePopup Message" x="10" y="44" w="340" h="60"/>)";
    for (int b : {1, 2})
        xml += "<smartcomponent title=\"MessagePopup Buttons " + std::to_string(b) + "\" x=\"" +
               std::to_string(20 + 120 * b) + "\" y=\"120\" w=\"100\" h=\"28\"/>";
    return xml + "</message-popup>";
}

TEST_F(PresetBrowserTest, TheInformationPanelNeedsTheSharedMessagePopup)
{
    std::string xml = ViewerXml();
    // Without a length, erase removes everything from the popup's tag onwards. Build's own popup
    // is switched off too, since it would otherwise step in for the one taken out.
    xml.erase(xml.find("<message-popup"));
    withMessagePopup = false;
    // The browser asks for the same popup before its information panel does.
    EXPECT_NE(Build(xml).find("Mandatory component MessagePopup not found."), std::string::npos);
}

TEST_F(PresetBrowserTest, TheInformationPanelShowsEditsAndSavesTheSelectedPresets)
{
    ASSERT_EQ(Build(ViewerXml()), "");
    auto& viewer = *dynamic_cast<PresetInfoViewer*>(builder.FindComponent("Preset Viewer"));
    const auto text = [&](const char* name) { return builder.FindComponent(name)->GetText(); };
    auto& name = *dynamic_cast<TextBox*>(builder.FindComponent("Preset Name Editor"));
    auto& pack = dynamic_cast<BrowserCombobox*>(builder.FindComponent("Preset Pack Selector"))->GetTextBox();

    ClickRow(3, 1000);
    viewer.UpdateInfo();
    EXPECT_EQ(name.GetText(), "Gamma");
    EXPECT_EQ(pack.GetText(), "Mine");
    EXPECT_EQ(
        dynamic_cast<BrowserCombobox*>(builder.FindComponent("Preset Type Selector"))->GetTextBox().GetText(),
        "Piano");
    EXPECT_EQ(text("Preset Sound Designer Editor"), "Ann");

    // A new name renames the file and the row.
    const std::string old = rig.browser->GetRows()[3].filePath;
    // The path is kept first because saving under a new name moves the file. Afterwards the old
    // path has to be gone and the row's new path has to exist, so a copy would not pass.
    name.SetText("Gamma Two");
    ASSERT_TRUE(viewer.SaveChanges());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma Two"}));
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(rig.browser->GetRows()[3].filePath));

    // A refused bank name tells why and shows the stored values again.
    ClickRow(3, 3000);
    viewer.UpdateInfo();
    // The refusal leaves nothing half done: SaveChanges returns false, the popup gives the reason,
    // and the box goes back from "Factory" to the stored "Mine".
    pack.SetText("Factory");
    EXPECT_FALSE(viewer.SaveChanges());
    auto* messages = dynamic_cast<MessagePopup*>(builder.FindComponent("MessagePopup"));
    ASSERT_NE(messages, nullptr);
    EXPECT_TRUE(messages->isVisible());
    EXPECT_EQ(messages->GetTitleLabelText(), "Operation canceled");
    EXPECT_EQ(pack.GetText(), "Mine");

    // Two presets: one panel for both, the name cannot be shared.
    ClickRow(0, 5000);
    // Shift adds Beta to Alpha, so the panel shows two keys. Values that agree are displayed, as
    // the bank Bright is, while the name is left empty and locked because one name cannot serve
    // two presets.
    ClickRow(1, 7000, juce::ModifierKeys::shiftModifier);
    viewer.UpdateInfo();
    EXPECT_EQ(viewer.GetShown().keys.size(), 2u);
    EXPECT_EQ(name.GetText(), "");
    EXPECT_FALSE(name.IsEditable());
    EXPECT_EQ(pack.GetText(), "Bright");
    // Empty boxes say that the presets differ there, in the box's faded text.
    const auto placeholder = [&](const char* box)
    {
        auto* textBox = dynamic_cast<TextBox*>(builder.FindComponent(box));
        return textBox->GetEditor().getTextToShowWhenEmpty().toStdString();
    };
    // Only the name box states the number of presets. The other boxes carry the general text, and
    // after going back to one preset the placeholders are empty again.
    EXPECT_EQ(placeholder("Preset Name Editor"), "Multiple Selection (2)");
    EXPECT_EQ(placeholder("Preset Sound Designer Editor"), "Multiple Selection");
    EXPECT_EQ(placeholder("Preset Comments Editor"), "Multiple Selection");
    EXPECT_EQ(pack.GetEditor().getTextToShowWhenEmpty(), "Multiple Selection");

    // Factory presets stay; a user preset goes after the confirmation.
    viewer.DeletePreset();
    EXPECT_EQ(builder.FindComponent("MessagePopup Message")->GetText(),
              "You are not allowed to delete the selected presets");
    // Asking to delete drops what was typed and ends the editing.
    ClickRow(3, 9000);
    viewer.UpdateInfo();
    EXPECT_EQ(placeholder("Preset Name Editor"), "");
    EXPECT_EQ(pack.GetEditor().getTextToShowWhenEmpty(), "");
    viewer.EnableEditing(true);
    ASSERT_TRUE(name.IsEditable());
    // Typed but not saved, so that the return of "Gamma Two" shows the text being dropped as soon
    // as the deletion is asked for, before it is confirmed.
    name.SetText("Unsaved");
    viewer.DeletePreset();
    EXPECT_EQ(name.GetText(), "Gamma Two");
    EXPECT_FALSE(name.IsEditable());
    EXPECT_EQ(builder.FindComponent("MessagePopup Message")->GetText(),
              "Are you sure you want to delete 1 preset?");
    SmartComponent& ok = *builder.FindComponent("MessagePopup Buttons 1");
    ok.mouseDown(
        SliderTesting::SliderTestEvent(ok, 5, 5, juce::ModifierKeys::leftButtonModifier, 11000, {5, 5}));
    ok.mouseUp(SliderTesting::SliderTestEvent(ok, 5, 5, {}, 11000, {5, 5}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "Beta", "Delta"}));
}

// With no row lit the panel shows the preset that plays, from its identity,
// though the database holds no row of it: a playlist's copy is titled with
// its song and keeps its bank.
TEST_F(PresetBrowserTest, TheInformationPanelShowsThePlayingPlaylistPresetWithoutARow)
{
    std::string xml = ViewerXml();
    // A replacement of length 0 is an insertion: the label goes inside the viewer element, just
    // before its closing tag.
    xml.replace(xml.find("</preset-viewer>"), 0,
                R"(<label title="Preset Playlist Title" x="0" y="160" w="20" h="20"/>)");
    ASSERT_EQ(Build(xml), "");
    auto& viewer = *dynamic_cast<PresetInfoViewer*>(builder.FindComponent("Preset Viewer"));
    auto& packSelector = *dynamic_cast<BrowserCombobox*>(builder.FindComponent("Preset Pack Selector"));

    // The identity of the current preset is edited in place, through a reference. No row of the
    // database matches it, so the panel cannot get these values from there.
    PresetDataId& id = rig.manager.GetCurrentPreset().id;
    id.name = "Stage Pad";
    id.pack = "Live";
    id.type = "Pad";
    id.soundDesigner = "Eve";
    id.playlistPreset = 1;
    auto& playlists = *dynamic_cast<PlaylistController*>(rig.browser->GetPlaylistController());
    PlaylistElement song;
    song.isSong = true;
    song.song.name = "Opening";
    song.song.index = 0;
    PlaylistElement preset;
    preset.preset.presetIndex = 0;
    preset.preset.songIndex = 0;
    preset.preset.songName = "Opening";
    preset.preset.name = "Stage Pad";
    preset.preset.filePath = rig.root + "/Morv V/Playlists/Stage Pad";
    // The preset has to be added to the song before the song is pushed, because push_back stores a
    // copy and a later change to song would not reach it.
    song.song.presets.push_back(preset.preset);
    playlists.GetSongs().push_back(song.song);
    // The flat list has the song at index 0 and its preset at index 1, so the call below makes the
    // preset the current element. It is told not to load, since no file was written at that path.
    playlists.GetElements() = {song, preset};
    ASSERT_TRUE(playlists.SetCurrentElement(1, /*withoutLoading=*/true));
    // With rows selected the panel would show those. Emptying the selection makes it turn to the
    // preset that plays.
    rig.browser->ListState().SetSelectedRows({});

    viewer.UpdateInfo();
    EXPECT_EQ(builder.FindComponent("Preset Name Editor")->GetText(), "Stage Pad");
    EXPECT_EQ(packSelector.GetTextBox().GetText(), "Live");
    EXPECT_EQ(builder.FindComponent("Preset Sound Designer Editor")->GetText(), "Eve");
    EXPECT_EQ(viewer.GetShown().filePath, preset.preset.filePath);
    EXPECT_EQ(builder.FindComponent("Preset Playlist Title")->GetText(), "Opening: Stage Pad");
    // A playlist's copy keeps its bank, so the selector is disabled and its text box cannot be
    // edited either.
    EXPECT_FALSE(packSelector.isEnabled());
    EXPECT_FALSE(packSelector.GetTextBox().IsEditable());

    // Another preset plays: no title, and its bank may change.
    id.name = "Other";
    // The zero marks the identity as an ordinary preset. The playlist element is still the current
    // one, yet its title disappears, so the title depends on this mark.
    id.playlistPreset = 0;
    viewer.UpdateInfo();
    EXPECT_EQ(builder.FindComponent("Preset Playlist Title")->GetText(), "");
    EXPECT_EQ(builder.FindComponent("Preset Name Editor")->GetText(), "Other");
}

// The information of a playlist's copy that plays, edited in the panel: the
// sound shows as edited, a database preset's edit does not.
TEST_F(PresetBrowserTest, AnEditedPlaylistCopyShowsThePlayingSoundAsEdited)
{
    ASSERT_EQ(Build(ViewerXml()), "");
    auto& viewer = *dynamic_cast<PresetInfoViewer*>(builder.FindComponent("Preset Viewer"));
    auto& comments = *dynamic_cast<TextBox*>(builder.FindComponent("Preset Comments Editor"));
    PresetData copy;
    copy.id.instrumentId = 51;
    copy.id.name = "Stage Pad";
    copy.id.pack = "Live";
    copy.id.type = "Pad";
    copy.id.soundDesigner = "Eve";
    copy.id.playlistPreset = 1;
    const std::string path = rig.root + "/Morv V/Playlists/Live/Song 1/1/Stage Pad";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(PresetData::WritePresetFile(path, copy));
    // Unlike the playlist test above, the copy is entered into the database here, so the panel has
    // a key to save under.
    rig.browser->AddOrUpdatePreset(copy.id, path);

    for (const bool playlist : {false, true})
    {
        SCOPED_TRACE(playlist ? "playlist copy" : "database preset");
        if (playlist)
            rig.manager.SetCurrentPreset(copy, path, 0);
        else
        {
            ClickRow(3, 1000);
            rig.manager.GetCurrentPreset().id = rig.Find("Gamma");
        }
        // Emptied after the click, which had selected a row. In both passes the panel therefore
        // reaches the preset by way of what plays.
        rig.browser->ListState().SetSelectedRows({});
        viewer.UpdateInfo();
        ASSERT_EQ(viewer.GetShown().keys.size(), 1u);
        viewer.EnableEditing(true);
        // Loading or changing the current preset may set the flag, so it is cleared just before
        // the edit and can then only be set by saving it.
        rig.manager.SetCurrentPresetModified(false);
        comments.SetText("Edited");
        ASSERT_TRUE(viewer.SaveChanges());
        // The expected value is the loop variable itself: saving marks the sound as edited for the
        // playlist copy and leaves the flag clear for Gamma.
        EXPECT_EQ(rig.manager.IsCurrentPresetModified(), playlist);
    }
}

TEST_F(PresetBrowserTest, AnEditKeepsTheArtistAndTheSaveSlotsSaveThroughTheBar)
{
    ASSERT_EQ(Build(ViewerXml()), "");
    auto& viewer = *dynamic_cast<PresetInfoViewer*>(builder.FindComponent("Preset Viewer"));
    ClickRow(3, 1000);
    viewer.UpdateInfo();
    const std::string key = std::to_string(rig.browser->GetRows()[3].key);
    PresetInfoData artist = viewer.GetShown();
    artist.artist = "Kim";
    // The artist is stored directly through the controller because this view has no box for it.
    // The panel then has to read it again, so that its later save carries "Kim" along.
    ASSERT_TRUE(rig.browser->UpdatePresetInfo(artist, key, false));
    viewer.UpdateInfo();
    // A view without an artist box edits no artist: a new comment keeps it.
    dynamic_cast<TextBox*>(builder.FindComponent("Preset Comments Editor"))->SetText("warm");
    ASSERT_TRUE(viewer.SaveChanges());
    // Read from the preset file and not from the database, so the check covers what was written to
    // disk.
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(rig.browser->GetRows()[3].filePath, read, 0));
    EXPECT_EQ(read.id.comment, "warm");
    EXPECT_EQ(read.id.artist, "Kim");

    // The save that follows an accepted edit leaves the list alone: the
    // edit has refreshed it.
    std::vector<bool> skipped;
    // A reference to the live flag and not a copy. The listener below reads it at the moment the
    // Save signal fires, and the last check sees what is left of it afterwards.
    bool& skipRefresh = rig.manager.GetHolds().skipListRefreshOnSave;
    SignalInfo info;
    ASSERT_TRUE(viewer.GetSignal("Save", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.object)
        ->connect([&] { skipped.push_back(skipRefresh); });
    ASSERT_TRUE(viewer.GetSlot("SavePreset", info));
    const auto savePreset = boost::any_cast<std::function<void(int)>>(info.object);
    // The argument 0 does not save, so no listener is called.
    savePreset(0);
    EXPECT_TRUE(skipped.empty());
    viewer.EnableEditing(false);
    // Set to true beforehand to show that the slot sets the flag itself: with editing off the save
    // runs with false. With editing on it runs with true, and the flag is false again once the
    // save is over.
    skipRefresh = true;
    savePreset(1);
    EXPECT_EQ(skipped, (std::vector<bool>{false}));
    viewer.EnableEditing(true);
    savePreset(1);
    EXPECT_EQ(skipped, (std::vector<bool>{false, true}));
    EXPECT_FALSE(skipRefresh);
    // The sound designers' keys do nothing for everyone else.
    EXPECT_FALSE(viewer.keyPressed(juce::KeyPress('d', {}, 'd')));
}

// The name box follows the playing preset's name when the sound changes,
// but never over another preset's name; Escape in a box hands the keys
// back to the list.
TEST_F(PresetBrowserTest, TheNameBoxFollowsThePlayingPresetAndEscapeGoesBackToTheList)
{
    ASSERT_EQ(Build(ViewerXml()), "");
    auto& viewer = *dynamic_cast<PresetInfoViewer*>(builder.FindComponent("Preset Viewer"));
    auto& name = *dynamic_cast<TextBox*>(builder.FindComponent("Preset Name Editor"));
    ClickRow(3, 1000);
    viewer.UpdateInfo();
    ASSERT_EQ(Current(), "Gamma");
    name.SetText("Stale");
    // Stands for a change of sound. The panel shows the preset that plays, so the stale text in
    // the box gives way to its name.
    rig.manager.NotifyPresetModified(0);
    EXPECT_EQ(name.GetText(), "Gamma");
    // A trailing "*" typed into the box is not part of the saved name.
    name.SetText("Gamma*");
    ASSERT_TRUE(viewer.SaveChanges());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));
    EXPECT_EQ(name.GetText(), "Gamma");

    // Beta is shown while Gamma still plays. The notification concerns Gamma, so the text typed
    // over Beta's name has to survive it.
    rig.browser->ListState().SetSelectedRows({1});
    viewer.UpdateInfo();
    name.SetText("Beta Edited");
    rig.manager.NotifyPresetModified(0);
    EXPECT_EQ(name.GetText(), "Beta Edited");
    ClickRow(0, 3000);
    ClickRow(1, 5000, juce::ModifierKeys::shiftModifier);
    viewer.UpdateInfo();
    rig.manager.NotifyPresetModified(0);
    // With two presets shown the name is empty, and a change of the playing sound must not fill it
    // in.
    EXPECT_EQ(name.GetText(), "");

    if (!ShowWindow())
        GTEST_SKIP() << "the keyboard needs a window on an X display";
    ClickRow(3, 7000);
    viewer.UpdateInfo();
    auto& comments = *dynamic_cast<TextBox*>(builder.FindComponent("Preset Comments Editor"));
    ASSERT_TRUE(comments.IsEditable());
    comments.SetEditMode(true);
    comments.GetEditor().grabKeyboardFocus();
    ASSERT_TRUE(viewer.hasKeyboardFocus(true));
    // The handler is called directly, as the editor would call it on Escape. The check before it
    // makes sure that the keys were inside the panel, so their arrival at the list is a real move.
    comments.textEditorEscapeKeyPressed(comments.GetEditor());
    EXPECT_TRUE(List().hasKeyboardFocus(true));
}

// A click in a set lists the name in the panel's view, a click there takes
// it out of the sets again; both save at once.
std::string CharacteristicActions()
{
    // The connections run in both directions: each of the three sets reports a switched name to
    // the panel's view, and the view reports a name taken out back to the sets. Without them a
    // click would change only the component clicked.
    std::string xml = "<actions>";
    for (const char* set : {"Styles", "Genres", "Characteristics"})
        xml +=
            std::string("<connect src=\"Characteristics Set ") + set +
            "\" signal=\"AddOrRemoveNames\" dest=\"Preset Viewer\" slot=\"AddOrRemoveCharacteristicsView\"/>";
    return xml + "<connect src=\"preset_viewer_characteristics\" signal=\"AddOrRemoveNames\" dest=\"Preset "
                 "Viewer\" "
                 "slot=\"AddOrRemoveCharacteristicsSet\"/></actions>";
}

TEST_F(PresetBrowserTest, TheCharacteristicSetsEditOnePresetOrWhatWasSwitchedOverSeveral)
{
    // A second user preset, so that two can be edited together.
    PresetData omega;
    omega.id.instrumentId = 51;
    omega.id.name = "Omega";
    omega.id.pack = "Mine";
    omega.id.type = "Keys";
    omega.id.soundDesigner = "Ann";
    omega.id.characteristics = {{"Styles", {"Dark"}}};
    const std::string omegaPath = rig.root + "/Morv V/User/Mine/Omega";
    ASSERT_TRUE(PresetData::WritePresetFile(omegaPath, omega));
    rig.browser->AddOrUpdatePreset(omega.id, omegaPath);
    // Omega is entered into the database without a refilter, so the rows are read again here,
    // before the view is built.
    rig.browser->FilterPresetList();
    ASSERT_EQ(Build(ViewerXml(), true, CharacteristicActions()), "");
    auto& viewer = *dynamic_cast<PresetInfoViewer*>(builder.FindComponent("Preset Viewer"));
    const auto set = [&](const char* category) -> SimpleFilledComponent&
    {
        return *dynamic_cast<SimpleFilledComponent*>(
            builder.FindComponent(std::string("Characteristics Set ") + category));
    };
    auto& view =
        *dynamic_cast<SimpleFilledComponent*>(builder.FindComponent("preset_viewer_characteristics"));
    // The item is found by its full name, so the position and any shortened label do not matter. A
    // name that is not offered is reported as a failure, since otherwise the click would silently
    // do nothing.
    const auto click = [](SimpleFilledComponent& list, const std::string& name, int64_t ms)
    {
        for (size_t i = 0; i < list.GetCount(); ++i)
        {
            EditableButton& item = *list.GetItemButtons()[i];
            if (item.GetFullText() != name)
                continue;
            item.mouseDown(SliderTesting::SliderTestEvent(item, 4, 4, juce::ModifierKeys::leftButtonModifier,
                                                          ms, {4, 4}));
            item.mouseUp(SliderTesting::SliderTestEvent(item, 4, 4, {}, ms + 20, {4, 4}));
            return;
        }
        ADD_FAILURE() << "no item " << name;
    };
    // Reads the file each time, so the checks prove that a click is saved at once without
    // SaveChanges being called.
    const auto stored = [&](const std::string& path)
    {
        PresetData read;
        EXPECT_TRUE(PresetData::ReadPresetFile(path, read, 0));
        return read.id.characteristics;
    };
    using Names = std::map<std::string, std::vector<std::string>>;
    // The catalogue offers the built-in names with the database's, and the
    // add item last.
    const auto& catalogue = viewer.GetCatalogue();
    ASSERT_EQ(catalogue.count("Styles"), 1u);
    EXPECT_NE(std::find(catalogue.at("Styles").begin(), catalogue.at("Styles").end(), "Warm"),
              catalogue.at("Styles").end());
    EXPECT_EQ(catalogue.at("Styles").back(), " + ");

    ASSERT_EQ(Shown(), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma", "Omega"}));
    const std::string gamma = rig.browser->GetRows()[3].filePath;
    ClickRow(3, 1000);
    viewer.UpdateInfo();
    EXPECT_EQ(view.GetCount(), 0u);
    click(set("Styles"), "Warm", 2000);
    click(set("Characteristics"), "Analog", 3000);
    click(set("Genres"), "Ambient", 4000);
    // The names come back in alphabetical order over all categories and not in the order of the
    // clicks, which was Warm, Analog, Ambient.
    EXPECT_EQ(view.GetSelectedItems(), (std::vector<std::string>{"Ambient", "Analog", "Warm"}));
    EXPECT_EQ(stored(gamma),
              (Names{{"Characteristics", {"Analog"}}, {"Genres", {"Ambient"}}, {"Styles", {"Warm"}}}));
    // Taken out in the view, it leaves the set and the file.
    click(view, "Ambient", 5000);
    EXPECT_FALSE(set("Genres").IsItemSelected("Ambient"));
    EXPECT_EQ(stored(gamma), (Names{{"Characteristics", {"Analog"}}, {"Styles", {"Warm"}}}));

    // Over two presets the sets show what either has; only switched names
    // change, on both.
    ClickRow(3, 7000);
    ClickRow(4, 9000, juce::ModifierKeys::shiftModifier);
    viewer.UpdateInfo();
    // Gamma has Analog and Warm and Omega has Dark, so the panel shows the union of the two.
    // Analog is in the view although Omega lacks it.
    EXPECT_EQ(view.GetSelectedItems(), (std::vector<std::string>{"Analog", "Dark", "Warm"}));
    click(set("Styles"), "Warm", 11000);
    click(set("Styles"), "Bright", 12000);
    // Warm was shown as on, so its click removes it, and Bright is added. Gamma keeps Analog and
    // Omega keeps Dark: names that were not clicked are not spread from one preset to the other.
    EXPECT_EQ(stored(gamma), (Names{{"Characteristics", {"Analog"}}, {"Styles", {"Bright"}}}));
    EXPECT_EQ(stored(omegaPath), (Names{{"Styles", {"Bright", "Dark"}}}));
    // The same question is put to the database for Gamma alone, which has to agree with its file.
    std::vector<int64_t> keys{rig.browser->GetRows()[3].key};
    EXPECT_EQ(GetPresetCharacteristics(keys, *rig.browser->GetModel()),
              (Names{{"Characteristics", {"Analog"}}, {"Styles", {"Bright"}}}));
}

TEST_F(PresetBrowserTest, AFilterListNarrowsWhileItShowsAndItsPanelTogglesRefreshItAlone)
{
    ASSERT_EQ(Build(), "");
    PresetBrowserController& controller = *rig.browser;
    SmartFilledController& banks = controller.FilterLists().Banks();
    SmartFilledController& types = controller.FilterLists().Types();
    // The bank and type views show outside any panel: those lists narrow;
    // the lists behind panels wait for theirs to open.
    EXPECT_TRUE(banks.updateAvailability);
    EXPECT_TRUE(types.updateAvailability);
    for (SmartFilledController* list :
         {static_cast<SmartFilledController*>(&controller.FilterLists().Characteristics()),
          static_cast<SmartFilledController*>(&controller.FilterLists().Variations()),
          static_cast<SmartFilledController*>(&controller.FilterLists().Designers()),
          &controller.FilterLists().Artists()})
        EXPECT_FALSE(list->updateAvailability) << list->GetDisplayName();

    const auto toggle = [&](const std::string& name, int value)
    {
        SignalInfo info;
        ASSERT_TRUE(Browser().GetSlot(name, info)) << name;
        boost::any_cast<std::function<void(int)>>(info.object)(value);
    };
    // Views hidden, the lists follow their panels alone.
    builder.FindComponent("List Packs Filter")->setVisible(false);
    builder.FindComponent("Grid Types Filter")->setVisible(false);
    {
        Brenvik::testing::LogCapture log({"timing"}, kLogDebug);
        toggle("SetTypesFilterVisible", 1);
        // The first count makes sure that exactly one list was updated and the second says which.
        // The capture is limited to this block so that later updates are not counted.
        EXPECT_EQ(log.Matching("Update ").size(), 1u);
        EXPECT_EQ(log.Matching("Update Types & Subtypes.").size(), 1u);
    }
    EXPECT_TRUE(types.updateAvailability);
    EXPECT_FALSE(banks.updateAvailability);
    // Taken before a bank is chosen. The bank list is not being updated now, so it still offers
    // the same banks after Dark is selected.
    const std::set<std::string> allBanks = banks.GetAvailable();
    banks.SelectItem("Dark", {.notify = true, .refreshFilters = true});
    EXPECT_EQ(types.GetAvailable(), std::set<std::string>{"Bass"});
    EXPECT_EQ(banks.GetAvailable(), allBanks);

    // A closed panel's list keeps what it last matched.
    toggle("SetTypesFilterVisible", 0);
    EXPECT_FALSE(types.updateAvailability);
    // Bright replaces Dark while the types panel is closed, so Types still holds Bass, its result
    // for Dark. Matching it again would be work for a list that nobody sees.
    banks.SelectItem("Bright", {.notify = true, .refreshFilters = true});
    EXPECT_EQ(types.GetAvailable(), std::set<std::string>{"Bass"});
    // Opening another panel closes the first and refreshes only its list.
    types.SelectItem("Pad", {.notify = true, .refreshFilters = true});
    {
        Brenvik::testing::LogCapture log({"timing"}, kLogDebug);
        toggle("SetPacksFilterVisible", 1);
        EXPECT_EQ(log.Matching("Update ").size(), 1u);
        EXPECT_EQ(log.Matching("Update Packs.").size(), 1u);
    }
    // The bank list catches up when its panel opens: it now offers the one bank that has a Pad.
    // The choice of Pad was made while the list was not being updated.
    EXPECT_EQ(banks.GetAvailable(), std::set<std::string>{"Bright"});
    EXPECT_FALSE(types.updateAvailability);
    toggle("SetDesignersFilterVisible", 1);
    EXPECT_TRUE(controller.FilterLists().Designers().updateAvailability);
    // Opening one panel ends the updates of the one before, without a call that closes it.
    EXPECT_FALSE(banks.updateAvailability);
    EXPECT_EQ(controller.FilterLists().Designers().GetAvailable(), std::set<std::string>{"Ann"});
}

TEST_F(PresetBrowserTest, TheEditorsMessagePopupIsRequired)
{
    withMessagePopup = false;
    // The two cases differ in the error: no component of that name, and one that exists but is not
    // a popup.
    const struct
    {
        const char* name;
        std::string extra;
        const char* error;
    } cases[] = {
        {"no popup", "", "Mandatory component MessagePopup not found."},
        {"a popup of another kind", R"(<label title="MessagePopup" x="0" y="0" w="10" h="10"/>)",
         "Mandatory component MessagePopup has wrong type."},
    };
    for (const auto& c : cases)
    {
        // The error is searched for inside the returned text and not compared whole, so the
        // builder may add its own words around it.
        const std::string error = Build(c.extra);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        // Clears away what the failed build left, so that the next case does not find it by name.
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
    }
}

TEST_F(PresetBrowserTest, AViewWithoutTheResultListFailsAndAClosedBrowserLetsGoOfTheController)
{
    EXPECT_NE(Build("", false).find("Failed to load mandatory component PRL Body"), std::string::npos);
    // A build that fails has to leave the controller without a browser, as a pointer kept here
    // would lead to components that are cleared next.
    EXPECT_EQ(rig.browser->GetBrowserComponent(), nullptr);
    root.ClearRecordedChildren();
    builder.GetShared().mComponents.clear();
    // A closed editor leaves nothing bound, and the next one binds again.
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(rig.browser->GetBrowserComponent(), &Browser());
    // Destroying the components is what closes the editor in this test, and the panel unbinds
    // itself from the controller on the way. The controller belongs to the rig and lives on.
    root.ClearRecordedChildren();
    builder.GetShared().mComponents.clear();
    EXPECT_EQ(rig.browser->GetBrowserComponent(), nullptr);
    // Filtering with no browser bound has to work, since the controller outlives the editor. The
    // next build then finds the four presets listed.
    rig.browser->FilterPresetList({.refilter = true, .revealCurrent = true});
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(Shown().size(), 4u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
