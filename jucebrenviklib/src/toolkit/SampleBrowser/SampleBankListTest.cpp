/*
 * Checks both bank lists against real folders in a temporary samples root, from view XML to rows,
 * bounds and reports to the owner. BankListRig makes the folders and builds the lists, BankOwner
 * records each callback as text, and the tests compare those strings with what they expect. Each
 * test sets path and options before calling Populate, since the rows are made from them. The cases
 * cover ordering, the default user bank, arrow keys, folder mode, failures that are logged, and
 * the painted look.
 */
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBankList.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

// Writes every callback into one vector, so a single comparison checks the calls, their arguments
// and their order.
struct BankOwner : SampleBankList::Owner
{
    void OnBankSelected(const std::string& bank, bool factory) override
    {
        heard.push_back(bank + (factory ? ":factory" : ":user"));
    }
    void DeleteBank(const std::string& bank) override { heard.push_back("delete " + bank); }
    void FocusSampleList(const juce::KeyPress&) override { heard.push_back("focus samples"); }
    std::vector<std::string> heard;
};

// Bank lists built from view XML inside their scrolling containers, over a
// samples root of real folders.
struct BankListRig : testing::SampleListViewRig
{
    fs::path samples;
    BankOwner owner;

    explicit BankListRig(const std::string& lists)
    {
        samples = fs::path(folder.Path()) / "Samples";
        // "Zeta" and "alpha" tell byte order from an order that ignores case, which would put
        // "alpha" first.
        for (const char* bank : {"Factory/Zeta", "Factory/alpha", "Factory/Hidden", "User/Mine"})
            fs::create_directories(samples / bank);
        // A plain file among the banks, which must not become a row. The temporary stream closes
        // at the end of the statement, so the file is complete before any listing.
        std::ofstream(samples / "Factory/readme.txt") << "not a bank";
        BuildComponents("lists.xml", lists);
    }
    template <typename List> List& Find(const std::string& name)
    {
        // The cast gives null both for an unknown title and for a component of another type, so
        // either one ends the test with the exception below.
        auto* list = dynamic_cast<List*>(root.GetChild(name, true));
        if (list == nullptr)
            throw std::runtime_error("no list " + name);
        return *list;
    }
    // Turns the rows into one string: "(x)" marks a remove button and a space follows each row, so
    // an empty list gives "".
    template <typename List> static std::string Rows(const List& list)
    {
        std::string text;
        for (const auto& item : list.GetItems())
            text += item->getName().toStdString() + (item->GetRemoveButton() != nullptr ? "(x)" : "") + " ";
        return text;
    }
};

TEST(SampleBankListTest, CategoriesAreListedSortedWithTheDefaultUserBankCreatedAndFirst)
{
    BankListRig rig(
        R"(<zoomablecomponent title="FScroll" attached_comp="Factory Banks" zooming="0" x="0" y="0" w="200" h="200">
          <samplebanklist title="Factory Banks" x="0" y="0" w="200" h="200" ignore-banks=",Hidden,,"
              additional-element-name="Default" sample-type="loop" text-color-selected="#FFFFB040"/>
        </zoomablecomponent>
        <zoomablecomponent title="UScroll" attached_comp="User Banks" zooming="0" x="0" y="0" w="200" h="200">
          <samplebanklist title="User Banks" x="0" y="0" w="200" h="200"/>
        </zoomablecomponent>)");
    auto& factory = rig.Find<SampleBankList>("Factory Banks");
    auto& user = rig.Find<SampleBankList>("User Banks");
    // The stray commas in the attribute must not leave empty names behind.
    EXPECT_EQ(factory.GetIgnoredBanks(), (std::vector<std::string>{"Hidden"}));
    for (SampleBankList* list : {&factory, &user})
    {
        list->SetOwner(&rig.owner);
        list->SetFolderPath(rig.samples.string());
        list->SetDefaultUserBank("My Samples");
    }
    // Each list shows one category, as two separate panes would.
    factory.SetCategories(true, false);
    user.SetCategories(false, true);
    factory.Populate(false, false);
    user.Populate(false, false);
    // "Default" has no folder and still comes first; "Hidden" and the text file are left out.
    EXPECT_EQ(BankListRig::Rows(factory), "Default Zeta alpha ");
    EXPECT_TRUE(fs::is_directory(rig.samples / "User/My Samples"));
    // Sorted by bytes "Mine" would precede "My Samples", so this order shows that the default bank
    // is moved to the front. Only the other bank can be removed.
    EXPECT_EQ(BankListRig::Rows(user), "My Samples Mine(x) ");

    // Width 200: rows 34 high, 40 apart, 183 wide.
    EXPECT_EQ(factory.LayoutItems(), 4 * 40);
    // The second row starts one step down: 34 high plus a gap of 6 gives y = 40.
    EXPECT_EQ(factory.GetItems()[1]->getBounds(), juce::Rectangle<int>(0, 40, 183, 34));

    factory.SelectItem(factory.GetItems()[0].get());
    user.SelectItem(user.GetItems()[0].get());
    user.SelectItem(user.GetItems()[1].get());
    // "My Samples" is reported as a user bank although its row has no remove button.
    EXPECT_EQ(rig.owner.heard, (std::vector<std::string>{"Default:factory", "My Samples:user", "Mine:user"}));
    EXPECT_EQ(user.GetSelectedName(), "Mine");
    EXPECT_EQ(
        factory.GetRemovalQuestion("Zeta"),
        "Are you sure you want to delete bank Zeta ? All presets using loops coming from this bank will be "
        "affected.\nIf any loops of this bank were used in the current preset, they will be removed from "
        "their slots.");

    // A default user bank that cannot be made: logged, and the user banks
    // that are there still listed.
    fs::remove_all(rig.samples / "User/My Samples");
    // A file now holds the default bank's name, so creating the folder fails, and the listing
    // skips the entry because it is no folder.
    std::ofstream(rig.samples / "User/My Samples") << "not a folder";
    ::Brenvik::testing::LogCapture log({"sample"});
    user.Rebuild(/*readOnly=*/false, /*withAdditionalElement=*/false);
    EXPECT_EQ(BankListRig::Rows(user), "Mine(x) ");
    // One entry only: the creation failed, but the listing after it went through.
    EXPECT_EQ(log.Matching("Failed to create sample default user bank directory: ").size(), 1u);
}

TEST(SampleBankListTest, ArrowKeysWrapDownStopUpAndHandTheFocusOn)
{
    BankListRig rig(
        R"(<zoomablecomponent title="FScroll" attached_comp="Factory Banks" zooming="0" x="0" y="0" w="200" h="200">
          <samplebanklist title="Factory Banks" x="0" y="0" w="200" h="200"/>
        </zoomablecomponent>)");
    auto& list = rig.Find<SampleBankList>("Factory Banks");
    list.SetOwner(&rig.owner);
    list.SetFolderPath(rig.samples.string());
    list.SetCategories(true, false);
    list.Populate(false, false);
    // No ignored names are set here, so "Hidden" is listed and there are three rows to step
    // through.
    ASSERT_EQ(BankListRig::Rows(list), "Hidden Zeta alpha ");
    const auto press = [&](int key) { return list.keyPressed(juce::KeyPress(key)); };
    std::vector<int64_t> indexes;
    for (int key : {juce::KeyPress::downKey, juce::KeyPress::upKey, juce::KeyPress::downKey,
                    juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::downKey})
    {
        EXPECT_TRUE(press(key));
        indexes.push_back(list.GetSelectedIndex());
    }
    // The first down picks row 0 from no selection, up stays there, two downs reach row 2, and the
    // next wraps to 0 before moving on to 1.
    EXPECT_EQ(indexes, (std::vector<int64_t>{0, 0, 1, 2, 0, 1}));
    EXPECT_TRUE(press(juce::KeyPress::rightKey));
    // A key the list does not use has to return false so that others can handle it.
    EXPECT_FALSE(press('a'));
    EXPECT_EQ(rig.owner.heard.back(), "focus samples");
}

TEST(SampleBankListTest, NewListShowsBothCategoriesOrTheRecordedFolders)
{
    BankListRig rig(
        R"(<zoomablecomponent title="NScroll" attached_comp="New Banks" zooming="0" x="0" y="0" w="200" h="200">
          <newsamplebanklist title="New Banks" x="0" y="0" w="200" h="200" ignore-banks="Hidden"/>
        </zoomablecomponent>
        <zoomablecomponent title="DScroll" attached_comp="Folders" zooming="0" x="0" y="0" w="200" h="200">
          <newsamplebanklist title="Folders" x="0" y="0" w="200" h="200" item-height="20" item-padding-x="10"/>
        </zoomablecomponent>)");
    auto& banks = rig.Find<NewSampleBankList>("New Banks");
    banks.SetOwner(&rig.owner);
    banks.SetFolderPath(rig.samples.string());
    banks.SetDefaultUserBank("My Samples");
    banks.Populate(false, false);
    // All four rows are in one list, and unlike in the old list the default bank has a remove
    // button.
    EXPECT_EQ(BankListRig::Rows(banks), "Zeta alpha My Samples(x) Mine(x) ");
    // Four rows and one spare step of 40 give 200.
    EXPECT_EQ(banks.LayoutItems(), 5 * 40);
    banks.SelectItem(banks.GetItems()[2].get(), false);
    EXPECT_EQ(rig.owner.heard, (std::vector<std::string>{"My Samples:user"}));
    EXPECT_EQ(banks.GetCurrentItem(), banks.GetItems()[2].get());
    // Forgetting the current row must clear the pointer; the row itself is still in the list.
    banks.ForgetItem(banks.GetItems()[2].get());
    EXPECT_EQ(banks.GetCurrentItem(), nullptr);
    // The first 60 characters reach past the question mark, which shows that the new list puts no
    // blank before it.
    EXPECT_EQ(banks.GetRemovalQuestion("Mine").substr(0, 60),
              "Are you sure you want to delete bank Mine? All presets using");

    auto& folders = rig.Find<NewSampleBankList>("Folders");
    folders.SetFolderPath(rig.samples.string());
    folders.SetStandardBanks(false);
    folders.Populate(false, false);
    // The folder list file does not exist yet, which gives an empty list and not an error.
    EXPECT_EQ(BankListRig::Rows(folders), "");
    // The text between the entries is a node of its own and must not add a fourth row.
    std::ofstream(rig.samples / NewSampleBankList::kFolderListFile)
        << R"(<rootnode><folderpath path="/music/one"/>stray text<folderpath path="/music/two"/>)"
           R"(<folderpath path="/music/three"/></rootnode>)";
    // The first call added nothing, so filling the same list again makes no duplicates.
    folders.Populate(false, false);
    EXPECT_EQ(BankListRig::Rows(folders), "/music/one(x) /music/two(x) /music/three(x) ");
    // Height 20 and a gap of int(0.2 * 20) = 4 make a step of 24, counted once more than the three
    // rows.
    EXPECT_EQ(folders.LayoutItems(), 4 * 24);
    EXPECT_EQ(folders.GetItems()[0]->getWidth(), 190);

    // Replaces the file with XML that breaks off inside a tag, so that parsing throws and the
    // error is logged.
    std::ofstream(rig.samples / NewSampleBankList::kFolderListFile) << "<rootnode><folderpath";
    ::Brenvik::testing::LogCapture log({"internal"});
    // A new list has no rows from the earlier fill, so an empty result can only come from the
    // failed load.
    NewSampleBankList fresh("Fresh", rig.builder.GetShared());
    fresh.SetFolderPath(rig.samples.string());
    fresh.SetStandardBanks(false);
    fresh.Populate(false, false);
    EXPECT_TRUE(fresh.GetItems().empty());
    EXPECT_EQ(log.Matching("Cannot parse folder_explorer_path.xml file. File is corupted.").size(), 1u);
}

TEST(SampleBankListTest, TheBankListsLookAsTheBrowserShowsThem)
{
    BankListRig rig(
        R"(<zoomablecomponent title="FScroll" attached_comp="Factory Banks" zooming="0" x="0" y="0" w="200" h="200">
          <samplebanklist title="Factory Banks" x="0" y="0" w="200" h="200" text-color="#FFC8CCD0"
              border-color="#FF3A4048" border-thickness="1" rounded-corners-size="4"
              text-color-selected="#FFFFB040" border-color-selected="#FFFFB040" text-justify="l" text-x="8"/>
        </zoomablecomponent>)");
    auto& list = rig.Find<SampleBankList>("Factory Banks");
    list.SetOwner(&rig.owner);
    list.SetFolderPath(rig.samples.string());
    list.SetDefaultUserBank("My Samples");
    // Both categories are on by default, giving five rows: three factory banks, then "My Samples"
    // and "Mine".
    list.Populate(false, false);
    // Has to run before painting, as it sets the bounds and style of the rows. The fifth row ends
    // at 4 * 40 + 34 = 194, inside the picture's 200.
    list.LayoutItems();
    // Selects the third row, so the picture covers the selected colours next to the normal ones.
    list.SelectItemByName("alpha");
    juce::Image image(juce::Image::ARGB, 200, 200, true);
    {
        // The inner scope ends the Graphics object, and with it any pending drawing, before the
        // image is compared.
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF1C2026));
        list.paintEntireComponent(g, false);
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "sample-bank-list"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
