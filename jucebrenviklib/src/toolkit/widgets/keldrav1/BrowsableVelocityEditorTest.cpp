/*
 * Drives the curve browser without a window: each test writes small curve files into a temporary
 * folder, lets the browser list them, then calls its load, save and menu methods directly. The
 * fixture points both curve folders at that temporary tree, so files have to be written before the
 * list is read. Results are read back as pixel positions of the editor's points, as menu entries,
 * as captured log lines and as files on disk. Menu answers are passed in as plain numbers, with a
 * press on a row simulated beforehand where a deletion is wanted.
 */
#include "jucebrenviklib/src/toolkit/widgets/keldrav1/BrowsableVelocityEditor.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/OkCancelDialog.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/keldrav1/DeprecatedVelocityCurveEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/keldrav1/fixtures/VelocityEditorRig.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxIconItem.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;

// The hover colour 0xff3060a0 brightened by 0.2: 255 - (255 - c) / 1.2.
const juce::Colour kSelectedFill(0xff527aafu);

// Coordinates are taken as text, not numbers, so that a test can also write values a number could
// not hold, such as "one" or " 0.5xyz". Nothing is escaped, so a value must not contain quotes or
// markup.
std::string VelCurveFile(const std::vector<std::pair<std::string, std::string>>& points)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n";
    for (const auto& [x, y] : points)
        text += "  <velocity-curve-point x=\"" + x + "\" y=\"" + y + "\"/>\n";
    return text + "</rootnode>\n";
}

// Creates the missing folders above the file, so tests need not prepare them, and replaces an
// existing file of that name.
void WriteVelFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    // Binary mode keeps the line ends as given. The stream is a temporary that closes at the end
    // of this statement, so the file is complete when the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

// The rig's editors, their factory curves under
// <temp>/resources/vel_profiles/Factory and their user curves in the
// per-user folder under <temp>/config.
class BrowsableVelocityEditorTest : public ::testing::Test, public testing::VelocityEditorRig
{
protected:
    // Members are built in the order of their declaration: mFolder must come before mConfig, which
    // uses its path, and mSavedResources must read the old resources folder before the body
    // replaces it.
    BrowsableVelocityEditorTest()
        : mConfig("XDG_CONFIG_HOME", (mFolder / "config").c_str()),
          mSavedResources(Resources::GetInstance()->GetResourcesFolder())
    {
        Resources::GetInstance()->SetResourcesFolder(mFolder / "resources");
        // Both paths are asked for only now because they follow the resources folder and
        // XDG_CONFIG_HOME; taken earlier they would lie outside the temporary tree.
        factory = BrowsableVelocityEditor::FactoryFolder();
        user = BrowsableVelocityEditor::UserFolder();
    }
    ~BrowsableVelocityEditorTest() override
    {
        // The browser belongs to the rig, a base class, and would otherwise be destroyed after all
        // members here, the JUCE initialiser included. It goes first, while the message system,
        // the fonts and the temporary folders still exist.
        browser.reset();
        // The rows' icon font registry holds toolkit objects.
        AFont::DestroyInstance();
        Resources::GetInstance()->SetResourcesFolder(mSavedResources);
    }

    // Kept apart from the constructor because this call reads the curve folders: a test writes its
    // files first and then calls it.
    void SetUpBrowser() { browser->UpdateAfterChildrenLoading(); }
    // The position is the point component's top left corner in pixels, with y growing downwards.
    // The expected values in the tests span 160 by 60, so the curve value (0, 0) sits at (0, 60)
    // and (1, 1) at (160, 0).
    juce::Point<int> TopLeft(size_t i) const { return curveEditor->GetPoint(i).getPosition(); }
    std::vector<juce::Point<int>> Points() const
    {
        std::vector<juce::Point<int>> points;
        for (size_t i = 0; i < curveEditor->GetPointCount(); ++i)
            points.push_back(TopLeft(i));
        return points;
    }
    // Searches the browser's current list, not the disk, so a file written since the last refresh
    // is not found. The -1 for a missing name is an index LoadProfile refuses, which makes a
    // mistaken name show up as a failed load.
    int32_t IndexOf(const std::string& name) const
    {
        const auto& names = browser->GetCurveNames();
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<int32_t>(found - names.begin());
    }
    // The menu's entries as "id:text", custom rows by their row's name.
    static std::vector<std::string> Entries(const juce::PopupMenu& menu)
    {
        std::vector<std::string> entries;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            // Separators and headings are not choices, so they are shown as "-" and "#text"
            // without an id. They must be tested before the last branch, which would print them as
            // ordinary entries.
            if (item.isSeparator)
                entries.push_back("-");
            else if (item.isSectionHeader)
                entries.push_back("#" + item.text.toStdString());
            else
                entries.push_back(std::to_string(item.itemID) + ":" + item.text.toStdString());
        }
        return entries;
    }
    // Gives the row component inside the entry's holder, or null when no entry with that id has
    // one. The menu keeps the row alive, so the pointer must be fetched again once the menu has
    // been refilled or released.
    static VelocityCurvePopupItem* Row(const juce::PopupMenu& menu, int id)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().itemID == id)
                if (auto* holder = dynamic_cast<PopupItemHolder<VelocityCurvePopupItem>*>(
                        it.getItem().customComponent.get()))
                    return &holder->GetItem();
        return nullptr;
    }
    static juce::MouseEvent PressAt(juce::Component& c, float x)
    {
        return SliderTesting::SliderTestEvent(c, x, 10.0f,
                                              juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1,
                                              juce::Point<float>(x, 10.0f));
    }

    // Declared first among the members and therefore destroyed last of them, so JUCE stays
    // initialised while the others go.
    juce::ScopedJuceInitialiser_GUI mJuce;
    Brenvik::testing::TempFolder mFolder;
    Brenvik::testing::ScopedEnvironment mConfig;
    std::string mSavedResources;
    std::string factory;
    std::string user;
};

TEST_F(BrowsableVelocityEditorTest, ChildrenAreRequiredByNameAndKind)
{
    // A null error marks the case that has to succeed; otherwise the text must occur in the
    // exception's message. With buttonIsPlain, a bare component carries the right name, so only
    // its type can be the reason for refusal.
    struct Case
    {
        const char* editorName;
        const char* buttonName;
        bool buttonIsPlain;
        const char* error;
    };
    const Case cases[] = {
        {"vel Editor", "vel List Button", false, nullptr},
        {"other Editor", "vel List Button", false, "needs a velocity curve editor named 'vel Editor'"},
        {"vel Editor", "vel Button", false, "needs a button named 'vel List Button'"},
        {"vel Editor", "vel List Button", true, "needs a button named 'vel List Button'"},
    };
    for (const Case& c : cases)
    {
        curveEditor->setName(c.editorName);
        listButton->setName(c.buttonName);
        juce::Component plain(c.buttonName);
        if (c.buttonIsPlain)
        {
            // The real button is taken out while the plain one is in, so that the browser cannot
            // find it instead. The swap is undone below, after the try block, so it happens
            // whether or not an exception came.
            browser->removeChildComponent(listButton.get());
            browser->addAndMakeVisible(plain);
        }
        try
        {
            SetUpBrowser();
            // Reached only when nothing was thrown, so a case that names an error fails here.
            EXPECT_EQ(c.error, nullptr) << c.editorName << " / " << c.buttonName;
            EXPECT_EQ(browser->GetCurveEditor(), curveEditor.get());
            EXPECT_EQ(listButton->GetListeners().count(browser.get()), 1u);
        }
        catch (const CException& error)
        {
            ASSERT_NE(c.error, nullptr) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
        if (c.buttonIsPlain)
        {
            browser->removeChildComponent(&plain);
            browser->addAndMakeVisible(*listButton);
        }
    }
}

TEST_F(BrowsableVelocityEditorTest, ListsFactoryThenUserCurvesAndBuildsTheMenu)
{
    const std::string vel = VelCurveFile({{"0", "0"}, {"1", "1"}});
    WriteVelFile(factory + "/Soft.vel", vel);
    WriteVelFile(factory + "/notes.txt", vel);
    // A folder whose name ends in the curve extension must not be listed as a curve, just as the
    // text file above must not. Each real folder gets one valid curve only, so the expected order
    // does not depend on how the file system lists entries.
    fs::create_directories(factory + "/Folder.vel");
    WriteVelFile(user + "/Mine.vel", vel);
    // Where the bundle's own user folder would be: never listed.
    WriteVelFile(mFolder / "resources/vel_profiles/User/Stale.vel", vel);
    SetUpBrowser();
    EXPECT_EQ(browser->GetCurveNames(), (std::vector<std::string>{"Soft", "Mine"}));
    EXPECT_EQ(browser->GetCurveIsUser(), (std::vector<bool>{false, true}));
    EXPECT_EQ(user, (mFolder / "config") + "/Brenvik/" + Resources::GetInstance()->GetProductName() +
                        "/vel_profiles/User");

    // Ids start at 1 because JUCE uses 0 for a dismissed menu. Row i has id i + 1 and the save
    // entry follows the last row: with two rows, SaveId() is 2 + 1 = 3.
    const auto menu = browser->BuildCurveMenu();
    EXPECT_EQ(Entries(menu->menu),
              (std::vector<std::string>{"#Velocity Curve Presets", "1:Soft", "2:Mine", "-", "3:Save As"}));
    EXPECT_EQ(menu->rowHeight, 52);
    ASSERT_NE(Row(menu->menu, 2), nullptr);
    EXPECT_TRUE(Row(menu->menu, 2)->IsUser());
    EXPECT_FALSE(Row(menu->menu, 1)->IsUser());

    // Without factory curves the user's own stay listed.
    fs::remove_all(factory);
    // No refresh is called between removing the folder and this line, so the check also shows that
    // building a menu reads the folders anew. With one row left, the save entry moves from id 3 to
    // 2.
    EXPECT_EQ(Entries(browser->BuildCurveMenu()->menu),
              (std::vector<std::string>{"#Velocity Curve Presets", "1:Mine", "-", "2:Save As"}));
    fs::remove_all(user);
    EXPECT_EQ(Entries(browser->BuildCurveMenu()->menu),
              (std::vector<std::string>{"#Velocity Curve Presets", "-", "1:Save As"}));
}

TEST_F(BrowsableVelocityEditorTest, LoadsCurveFilesOrRefusesThemWithoutTouchingTheEditor)
{
    // Here points matters only for a file that loads, and a null log means that nothing may be
    // logged. keepsCurrent tells two kinds of refusal apart: the current curve's name and index
    // either stay those of "Good" or become empty and -1.
    struct Case
    {
        const char* name;
        std::string text;
        bool loads;
        std::vector<juce::Point<int>> points;
        const char* log;
        bool keepsCurrent;
    };
    // The nine points have x from 0 to 1 in steps of 0.125 and are each valid alone, so only their
    // number can be the cause of refusal.
    std::vector<std::pair<std::string, std::string>> nine;
    for (int i = 0; i < 9; ++i)
        nine.emplace_back(std::to_string(i / 8.0), "0.5");
    // In "Clamped" each coordinate is limited to 0..1 and text after a number is ignored: (-2,
    // 1.5) becomes (0, 1), at pixel (0, 0); " 0.5xyz" reads as 0.5, giving (80, 30); (1.5, -2)
    // becomes (1, 0), at (160, 60).
    const Case cases[] = {
        {"Clamped",
         VelCurveFile({{"-2", "1.5"}, {" 0.5xyz", "0.5"}, {"1.5", "-2"}}),
         true,
         {{0, 0}, {80, 30}, {160, 60}},
         nullptr,
         false},
        {"TooMany",
         VelCurveFile(nine),
         false,
         {},
         "Velocity curve editor - Trying to load too many points",
         false},
        {"OnePoint", VelCurveFile({{"0", "0"}}), false, {}, "at least two points", false},
        {"NotANumber", VelCurveFile({{"0", "0"}, {"one", "1"}}), false, {}, "Not a number: one", false},
        {"NotFinite", VelCurveFile({{"0", "0"}, {"nan", "1"}}), false, {}, "Not a number: nan", false},
        {"Broken",
         "<rootnode><velocity-curve-point x=\"0\"",
         false,
         {},
         "[XML] Error on parse midi config file ",
         false},
        {"NoRoot", "<other/>", false, {}, " Error on opening XML file : filename_plug_prefmidi = ", true},
        {"Empty", "", false, {}, " Error on opening XML file : filename_plug_prefmidi = ", true},
        {"MissingY",
         "<rootnode><velocity-curve-point x=\"0\" y=\"0\"/><velocity-curve-point x=\"1\"/></rootnode>",
         false,
         {},
         nullptr,
         true},
    };
    WriteVelFile(factory + "/Good.vel", VelCurveFile({{"0", "0"}, {"0.5", "0.25"}, {"1", "1"}}));
    for (const Case& c : cases)
        WriteVelFile(user + "/" + c.name + ".vel", c.text);
    SetUpBrowser();
    for (const Case& c : cases)
    {
        // Each case starts from the same loaded curve, so a refusal that left the editor half
        // changed would show as a difference from these points.
        ASSERT_TRUE(browser->LoadProfile(IndexOf("Good")));
        const std::vector<juce::Point<int>> good = Points();
        ASSERT_EQ(good, (std::vector<juce::Point<int>>{{0, 60}, {80, 45}, {160, 0}}));
        // The edited mark and the zeroed parameter have to be set after "Good" is loaded, since a
        // load clears the one and writes the other. A load must then change both, and a refusal
        // must leave both alone.
        curveEditor->isModified = true;
        model.params[128].value = 0.0f;

        Brenvik::testing::LogCapture log({"midi", "description"}, kLogError);
        EXPECT_EQ(browser->LoadProfile(IndexOf(c.name)), c.loads) << c.name;
        EXPECT_EQ(Points(), c.loads ? c.points : good) << c.name;
        EXPECT_EQ(curveEditor->isModified, !c.loads) << c.name;
        // A load writes the curve to the parameters at once.
        EXPECT_FLOAT_EQ(model.params[128].value, c.loads ? 3.0f / 8.0f : 0.0f) << c.name;
        // Three outcomes: the new name after a load, "Good" when the refusal leaves the current
        // curve in place, and an empty name otherwise.
        EXPECT_EQ(browser->GetCurrentCurveName(), c.loads ? c.name : c.keepsCurrent ? "Good" : "") << c.name;
        EXPECT_EQ(browser->GetCurrentCurveIndex(), c.loads          ? IndexOf(c.name)
                                                   : c.keepsCurrent ? IndexOf("Good")
                                                                    : -1)
            << c.name;
        const std::vector<std::string>& lines = log.Lines();
        if (c.log == nullptr)
        {
            EXPECT_TRUE(lines.empty()) << c.name << ": " << (lines.empty() ? "" : lines[0]);
        }
        else
        {
            // Exactly one line is expected, and it has to carry the reason, the full path of the
            // file and the word LoadProfile.
            ASSERT_EQ(lines.size(), 1u) << c.name;
            EXPECT_NE(lines[0].find(c.log), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(user + "/" + c.name + ".vel"), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find("LoadProfile"), std::string::npos) << lines[0];
        }
    }
    // A listed curve whose file went meanwhile loads nothing, silently.
    fs::remove(factory + "/Good.vel");
    // The list was not refreshed after the removal, so "Good" still has a valid index and the load
    // gets as far as the missing file. The next two calls are refused for an index outside the
    // list.
    EXPECT_FALSE(browser->LoadProfile(IndexOf("Good")));
    EXPECT_FALSE(browser->LoadProfile(-1));
    EXPECT_FALSE(browser->LoadProfile(99));
}

TEST_F(BrowsableVelocityEditorTest, SavesTheCurveAtomicallyAndLoadsItBack)
{
    SetUpBrowser();
    curveEditor->DeleteAllPoints();
    // AddPoint counts y from the top, while the saved file counts it from the bottom: (0, 1) here
    // is written as y 0.000000 and (1, 0) as y 1.000000. The values fall on whole pixels, 0.25 *
    // 160 = 40 and 0.5 * 60 = 30, so the text compared below is exact.
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{0.0f, 1.0f}, {0.25f, 0.5f}, {1.0f, 0.0f}})
        curveEditor->AddPoint(x, y);
    curveEditor->PlaceAllPoints();
    const std::vector<juce::Point<int>> saved = Points();
    ASSERT_EQ(saved.size(), 3u);

    struct Case
    {
        std::string name;
        bool saves;
    };
    // Only the first name may be saved. The others are empty, contain a path separator or a
    // control character, are one longer than kMaxNameLength (33 against 32), or name the parent
    // folder.
    const Case cases[] = {
        {"My Curve (2)", true},        {"", false},   {"../Escape", false}, {"a/b", false},
        {std::string(33, 'a'), false}, {"..", false}, {"Tab\tName", false},
    };
    for (const Case& c : cases)
    {
        // The dialog is never shown; it only carries the "velcurve" field from which the save
        // takes the name.
        OkCancelDialog dialog(
            "save", "", [](BrenvikDialog*) { return true; }, "", "", false, {}, "");
        dialog.AddTextField("velcurve", "", c.name);
        EXPECT_EQ(browser->SaveVelocityCurveFile(&dialog), c.saves) << c.name;
        EXPECT_EQ(fs::exists(user + "/" + c.name + ".vel"), c.saves) << c.name;
    }
    // The loop looked for this name through the user folder's path; here the place where
    // "../Escape" would have landed is checked directly.
    EXPECT_FALSE(fs::exists(fs::path(user).parent_path() / "Escape.vel"));
    EXPECT_EQ(Brenvik::testing::ReadWhole(user + "/My Curve (2).vel"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
              "\t<velocity-curve-point x=\"0.000000\" y=\"0.000000\"/>\n"
              "\t<velocity-curve-point x=\"0.250000\" y=\"0.500000\"/>\n"
              "\t<velocity-curve-point x=\"1.000000\" y=\"1.000000\"/>\n</rootnode>\n");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1);

    // The same name again overwrites without a question.
    curveEditor->ResetPoints();
    // The reset curve has two points and the file already there has three, so loading two points
    // back proves that the old content was replaced.
    OkCancelDialog again(
        "save", "", [](BrenvikDialog*) { return true; }, "", "", false, {}, "");
    again.AddTextField("velcurve", "", "My Curve (2)");
    ASSERT_TRUE(browser->SaveVelocityCurveFile(&again));
    // IndexOf looks only at the list in memory, so the list is read again before the saved name is
    // searched.
    browser->RefreshCurveList();
    ASSERT_TRUE(browser->LoadProfile(IndexOf("My Curve (2)")));
    EXPECT_EQ(Points(), (std::vector<juce::Point<int>>{{0, 60}, {160, 0}}));

    // Positions go through text and back within a pixel.
    OkCancelDialog first(
        "save", "", [](BrenvikDialog*) { return true; }, "", "", false, {}, "");
    // 0.37 * 160 = 59.2 and 0.71 * 60 = 42.6 are not whole pixels, so rounding takes place on the
    // way to the file and back; hence the tolerance of one pixel below.
    curveEditor->DeleteAllPoints();
    for (const auto& [x, y] :
         std::vector<std::pair<float, float>>{{0.0f, 1.0f}, {0.37f, 0.71f}, {1.0f, 0.0f}})
        curveEditor->AddPoint(x, y);
    curveEditor->PlaceAllPoints();
    const std::vector<juce::Point<int>> before = Points();
    first.AddTextField("velcurve", "", "RoundTrip");
    ASSERT_TRUE(browser->SaveVelocityCurveFile(&first));
    curveEditor->ResetPoints();
    browser->RefreshCurveList();
    ASSERT_TRUE(browser->LoadProfile(IndexOf("RoundTrip")));
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(Points().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_LE(std::abs(Points()[i].x - before[i].x), 1) << i;
        EXPECT_LE(std::abs(Points()[i].y - before[i].y), 1) << i;
    }
}

TEST_F(BrowsableVelocityEditorTest, MenuAnswersLoadDeleteOrSave)
{
    const std::string vel = VelCurveFile({{"0", "0"}, {"0.5", "0.75"}, {"1", "1"}});
    WriteVelFile(factory + "/Factory One.vel", vel);
    WriteVelFile(user + "/A.vel", vel);
    SetUpBrowser();
    ASSERT_EQ(browser->GetCurveNames().size(), 2u);

    // A press at the right end of a factory row only loads.
    auto menu = browser->BuildCurveMenu();
    VelocityCurvePopupItem* factoryRow = Row(menu->menu, 1);
    ASSERT_NE(factoryRow, nullptr);
    // A row that was never shown has no size, and the delete zone is a share of its width, so the
    // size must be set before the press. At 199 of 200 the press is inside the zone, which a
    // factory row does not have.
    factoryRow->setSize(200, 52);
    factoryRow->mouseDown(PressAt(*factoryRow, 199.0f));
    EXPECT_FALSE(menu->deleteRequested);
    browser->ApplyMenuResult(menu, 1);
    EXPECT_EQ(browser->GetCurrentCurveName(), "Factory One");
    EXPECT_EQ(Points()[1], juce::Point<int>(80, 15));

    // The loaded curve's row is drawn selected until the user edits.
    menu = browser->BuildCurveMenu();
    ASSERT_TRUE(Row(menu->menu, 1)->IsSelected());
    // Red as an example: 0x30 is 48, and 255 - 207 / 1.2 = 82.5, cut to 82, which is 0x52.
    EXPECT_EQ(Row(menu->menu, 1)->GetNormalFill(), kSelectedFill);
    EXPECT_FALSE(Row(menu->menu, 2)->IsSelected());
    curveEditor->isModified = true;
    // The menu built here lives until the end of the full expression, long enough for its row to
    // be asked.
    EXPECT_FALSE(Row(browser->BuildCurveMenu()->menu, 1)->IsSelected());

    // A press right of 93 % of a user row deletes its file and lists the
    // menu again without it; left of it the row loads.
    WriteVelFile(user + "/B.vel", vel);
    menu = browser->BuildCurveMenu();
    // Six entries: the heading, three rows, the separator and the save entry.
    ASSERT_EQ(Entries(menu->menu).size(), 6u);
    VelocityCurvePopupItem* rowA = Row(menu->menu, 2);
    rowA->setSize(200, 52);
    // 93 % of 200 is 186, so 185 lies just left of the delete zone and 187 just inside it.
    rowA->mouseDown(PressAt(*rowA, 185.0f));
    EXPECT_FALSE(menu->deleteRequested);
    rowA->mouseDown(PressAt(*rowA, 187.0f));
    ASSERT_TRUE(menu->deleteRequested);
    // The order of A and B depends on the folder listing, so the name is read from the record: id
    // 2 is rows[1]. It is copied because the answer below rebuilds the rows.
    const std::string firstUser = menu->rows[1].name;
    browser->ApplyMenuResult(menu, 2);
    // The flag must be down again before the refilled menu is used, or the next plain choice of a
    // user curve would delete it.
    EXPECT_FALSE(menu->deleteRequested);
    EXPECT_FALSE(fs::exists(user + "/" + firstUser + ".vel"));
    const std::string otherUser = firstUser == "A" ? "B" : "A";
    EXPECT_EQ(Entries(menu->menu), (std::vector<std::string>{"#Velocity Curve Presets", "1:Factory One",
                                                             "2:" + otherUser, "-", "3:Save As"}));

    // A row whose file already went stays; deleting the last user curve and
    // dismissing loads nothing.
    fs::remove(user + "/" + otherUser + ".vel");
    // Setting the flag by hand has the same effect as a press on the mark. The file is already
    // gone, so nothing can be deleted, and all five entries remain.
    menu->deleteRequested = true;
    browser->ApplyMenuResult(menu, 2);
    EXPECT_EQ(Entries(menu->menu).size(), 5u);
    WriteVelFile(user + "/" + otherUser + ".vel", vel);
    menu->deleteRequested = true;
    browser->ApplyMenuResult(menu, 2);
    EXPECT_EQ(Entries(menu->menu),
              (std::vector<std::string>{"#Velocity Curve Presets", "1:Factory One", "-", "2:Save As"}));
    curveEditor->ResetPoints();
    // 0 is what JUCE reports for a menu closed without a choice; the reset curve must stay as it
    // is.
    browser->ApplyMenuResult(menu, 0);
    EXPECT_EQ(Points(), (std::vector<juce::Point<int>>{{0, 60}, {160, 0}}));
    EXPECT_TRUE(fs::exists(factory + "/Factory One.vel"));

    // A factory row flagged for deletion is never removed.
    menu->deleteRequested = true;
    // The flag alone is not enough for a deletion: the chosen row must also be a user curve, so
    // the file and all four entries remain.
    browser->ApplyMenuResult(menu, 1);
    EXPECT_TRUE(fs::exists(factory + "/Factory One.vel"));
    EXPECT_EQ(Entries(menu->menu).size(), 4u);

    // The save entry opens the naming dialog with the last loaded name.
    ASSERT_TRUE(testing::DialogDisplayAvailable());
    // One row is left, so SaveId() is 2. The suggested name is still "Factory One", as resetting
    // the points does not clear the current curve's name.
    browser->ApplyMenuResult(menu, menu->SaveId());
    ASSERT_NE(browser->GetSaveDialog(), nullptr);
    ASSERT_NE(browser->GetSaveDialog()->GetTextField(0), nullptr);
    EXPECT_EQ(browser->GetSaveDialog()->GetTextField(0)->getText(), "Factory One");
    EXPECT_EQ(browser->GetSaveDialog()->GetTitle(), "Save current velocity curve");
    browser->GetSaveDialog()->GetTextField(0)->setText("Saved");
    OkCancelDialog& shown = *browser->GetSaveDialog();
    // The answer is only complete once the waiting messages have run. After that the browser has
    // released the dialog, so the reference shown must not be used again.
    shown.buttonClicked(&shown.GetOkButton());
    testing::PumpDialogMessages();
    EXPECT_TRUE(fs::exists(user + "/Saved.vel"));
    EXPECT_EQ(browser->GetSaveDialog(), nullptr);
}

TEST_F(BrowsableVelocityEditorTest, RowsDrawTheirNameAndTheDeleteMark)
{
    WriteVelFile(factory + "/Factory Curve.vel", VelCurveFile({{"0", "0"}, {"1", "1"}}));
    WriteVelFile(user + "/User Curve.vel", VelCurveFile({{"0", "0"}, {"1", "1"}}));
    SetUpBrowser();
    // Factory curves come first, so index 0 is the factory curve and its row is the selected one.
    ASSERT_TRUE(browser->LoadProfile(0));
    const auto menu = browser->BuildCurveMenu();
    menu->font = juce::Font(20.0f);
    menu->textColour = juce::Colour(0xffc0c0c0u);
    // Rows take their look from the record when they are made, so the changed font and colour need
    // a refill. The rows to be painted are fetched only after it.
    browser->FillMenu(*menu);
    // Two rows of 52 pixels make the height of 104. The inner block ends the graphics context
    // before any pixel is read.
    juce::Image image(juce::Image::ARGB, 240, 104, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xff202024u));
        for (int id = 1; id <= 2; ++id)
        {
            VelocityCurvePopupItem* row = Row(menu->menu, id);
            ASSERT_NE(row, nullptr);
            row->setSize(240, 52);
            // setOrigin is relative to the current origin, so the state is restored after each
            // row: row 1 is painted at y 0 and row 2 at y 52.
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(0, (id - 1) * 52);
            row->paintEntireComponent(g, false);
        }
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "rows"));
    // The selected factory row is filled with the brightened hover colour;
    // only the user row shows a mark at its right end.
    EXPECT_EQ(image.getPixelAt(2, 2), kSelectedFill);
    // Counts the pixels in a half-open rectangle that differ from the background, so softened
    // glyph edges count too. The background differs per row: the selected row has its own fill,
    // while the other has a transparent one and shows the image's base colour.
    const auto inkIn = [&](int x0, int x1, int y0, int y1, juce::Colour background)
    {
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                ink += image.getPixelAt(x, y) != background ? 1 : 0;
        return ink;
    };
    EXPECT_GT(inkIn(22, 200, 0, 52, kSelectedFill), 20);
    // The strip from 216 to 240 takes in the delete zone, which starts at 93 % of 240, about 223.
    // It must be empty on the factory row, while the same strip of the user row must hold the
    // mark.
    EXPECT_EQ(inkIn(216, 240, 0, 52, kSelectedFill), 0);
    EXPECT_GT(inkIn(22, 200, 52, 104, juce::Colour(0xff202024u)), 20);
    EXPECT_GT(inkIn(216, 240, 52, 104, juce::Colour(0xff202024u)), 5);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
