/*
 * Runs the bank tile's commands against real files in temporary folders and checks the results on
 * disk, in the tile's image table and in what its collaborators received. The first fixture
 * surrounds the tile with recording doubles, so writing, removal and confirmed deletion show up as
 * counts and names. The second puts the same recording tile over a real browser controller for
 * menu, import, rename and export. The last builds both bank views from XML and clicks their
 * items. File choosers are replaced by callbacks that answer at once, so an import is finished
 * when its command returns, while the export has to be waited for by pumping messages.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/core/Preset/fixtures/PresetMenuRig.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserToolbarPreset.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledBank.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/FilterListFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/IMessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::ErrorOf;

// Records the deletion instead of carrying it out and reports success, so no bank has to exist on
// disk.
class BankDeletingController : public PresetBrowserController
{
public:
    BankDeletingController() : PresetBrowserController("", nullptr, {}) {}
    bool DeleteBank(const std::string& bankName) override
    {
        deleted.push_back(bankName);
        return true;
    }
    // Kept in call order and compared whole, so a repeated or unexpected deletion fails a test
    // too.
    std::vector<std::string> deleted;
};

// The controller starts null and can be set in the middle of a test, which shows that the tile
// looks it up when it acts and not when the browser is set.
class BankTileBrowser : public IPresetBrowser
{
public:
    PresetBrowserController* GetController() const override { return controller; }
    void Refresh() override { ++refreshes; }
    PresetBrowserController* controller = nullptr;
    // Tells the two paths of ReplaceBankImage apart: a removed picture refreshes the browser, a
    // written one goes to ShowBankImage.
    int refreshes = 0;
};

// Overrides just the pure virtual ShowBankImage. Removal and the controller lookup keep the base
// behaviour, which goes through the browser given to SetBrowser.
class RecordedBankTile : public ISmartFilledBank
{
public:
    std::vector<std::string> shown;

protected:
    void ShowBankImage(const std::string& path) override { shown.push_back(path); }
};

// Keeps the buttons' actions instead of components.
class BankDeletionPopup : public IMessagePopup
{
public:
    void SetMessage(const std::string& text, bool) override { message = text; }
    // The index is used directly as the slot, so it must be 0 to 2. The deletion question puts Ok
    // in slot 0 and Cancel in slot 1.
    void SetButton(int32_t index, const std::string& text, ButtonCallback callback, ButtonOptions) override
    {
        texts[static_cast<size_t>(index)] = text;
        actions[static_cast<size_t>(index)] = std::move(callback);
    }
    void Show() override { ++shows; }
    std::string message;
    std::array<std::string, 3> texts;
    // Actions stay here after being run, so a test can press the same button twice or after the
    // tile is gone. A new question overwrites the slots it sets.
    std::array<ButtonCallback, 3> actions;
    int shows = 0;
};

// Opaque red survives the lossless PNG round trip exactly, so pixels can be compared for equality.
juce::Image RedBankImage(int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), juce::Colours::red);
    return image;
}

class SmartFilledBankTest : public ::testing::Test
{
protected:
    SmartFilledBankTest() { tile.SetBrowser(&browser); }

    // Declared first, so JUCE is running before the other members are built and shuts down after
    // they are destroyed.
    juce::ScopedJuceInitialiser_GUI juceInit;
    Brenvik::testing::TempFolder folder;
    BankDeletingController controller;
    BankTileBrowser browser;
    // Declared after the browser because it holds a plain pointer to it: members are destroyed in
    // reverse order, so the tile goes first.
    RecordedBankTile tile;
    const std::string path = folder / "Bank.png";
};

TEST_F(SmartFilledBankTest, AnImageIsWrittenAsPngAndShownEvenWithoutATableEntry)
{
    tile.ReplaceBankImage("Bank", path, RedBankImage(8, 5));
    const juce::Image read = juce::ImageFileFormat::loadFrom(juce::File(path));
    ASSERT_TRUE(read.isValid());
    // The 8 by 5 picture keeps its shape: ReplaceBankImage stores what it is given, and the square
    // crop belongs to ImportBankImage.
    EXPECT_EQ(read.getWidth(), 8);
    EXPECT_EQ(read.getPixelAt(3, 3), juce::Colours::red);
    EXPECT_EQ(tile.shown, std::vector<std::string>{path});
    EXPECT_EQ(browser.refreshes, 0);
    // The new image is written under this name first; the rename over the real path must leave
    // nothing behind.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    // A second image replaces the first.
    tile.GetBankImages()["Bank"] = path;
    tile.ReplaceBankImage("Bank", path, RedBankImage(4, 4));
    EXPECT_EQ(juce::ImageFileFormat::loadFrom(juce::File(path)).getWidth(), 4);
    // Replacing the file drops the bank's entry, so the table does not go on naming a picture that
    // has changed.
    EXPECT_TRUE(tile.GetBankImages().empty());
}

TEST_F(SmartFilledBankTest, ANullImageRemovesFileAndEntryAndRefreshesTheBrowser)
{
    tile.ReplaceBankImage("Bank", path, RedBankImage(2, 2));
    tile.GetBankImages()["Bank"] = path;
    // A default-constructed image is null, which selects removal.
    tile.ReplaceBankImage("Bank", path, juce::Image());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(tile.GetBankImages().empty());
    EXPECT_EQ(browser.refreshes, 1);
    EXPECT_EQ(tile.shown.size(), 1u) << "nothing new shown";
    // Nothing there to remove is no error.
    tile.ReplaceBankImage("Bank", path, juce::Image());
    // The second removal finds no file and still refreshes, so the count goes from 1 to 2.
    EXPECT_EQ(browser.refreshes, 2);
}

TEST_F(SmartFilledBankTest, BadPathsAndFailedWritesAreRefusedAndKeepTheOldImage)
{
    tile.ReplaceBankImage("Bank", path, RedBankImage(6, 6));
    tile.GetBankImages()["Bank"] = path;
    // The temporary file cannot be created: the old image stays.
    std::filesystem::create_directory(path + ".part");
    // A folder already occupies the temporary file's name, so opening it for writing fails before
    // the rename could touch the old picture.
    EXPECT_NE(ErrorOf([&] { tile.ReplaceBankImage("Bank", path, RedBankImage(3, 3)); })
                  .find("Can not write the image of bank Bank to " + path),
              std::string::npos);
    EXPECT_EQ(juce::ImageFileFormat::loadFrom(juce::File(path)).getWidth(), 6);
    // The entry goes only with a successful replacement; after a failure it must still match the
    // file that was kept.
    EXPECT_EQ(tile.GetBankImages().count("Bank"), 1u);

    for (const std::string& bad : {std::string(), folder.Path()})
        EXPECT_NE(
            ErrorOf([&] { tile.ReplaceBankImage("Bank", bad, RedBankImage(3, 3)); }).find("is no file path"),
            std::string::npos)
            << bad;
    // The folder must be refused before any step that removes or renames the target.
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path()));
}

TEST_F(SmartFilledBankTest, DeletionWaitsForOkAndNeedsABrowserWithAController)
{
    BankDeletionPopup popup;
    tile.AskDeleteBank("Mine", popup);
    EXPECT_EQ(popup.shows, 1);
    EXPECT_NE(popup.message.find("Mine"), std::string::npos);
    EXPECT_EQ(popup.texts[0], "Ok");
    EXPECT_EQ(popup.texts[1], "Cancel");
    EXPECT_TRUE(popup.actions[1]());
    EXPECT_TRUE(popup.actions[0]()) << "no controller yet: nothing";
    EXPECT_TRUE(controller.deleted.empty());

    browser.controller = &controller;
    // This is the action that did nothing a moment ago. The bank name outlived that click, and the
    // controller is looked up again at each one.
    EXPECT_TRUE(popup.actions[0]());
    EXPECT_EQ(controller.deleted, std::vector<std::string>{"Mine"});

    tile.SetBrowser(nullptr);
    tile.ConfirmDeleteBank();
    EXPECT_EQ(controller.deleted.size(), 1u);

    // A click after the tile went does nothing.
    auto gone = std::make_unique<RecordedBankTile>();
    // The browser has a controller by now, so without the tile's destruction this Ok would delete
    // "Late". That makes the unchanged count below meaningful.
    gone->SetBrowser(&browser);
    gone->AskDeleteBank("Late", popup);
    // The popup still holds the callback of the destroyed tile; the callback has to notice this
    // through the shared alive marker and not touch the tile.
    gone.reset();
    EXPECT_TRUE(popup.actions[0]());
    EXPECT_EQ(controller.deleted.size(), 1u);
}

// The bank menu over a real browser controller: factory banks "Bright" and
// "Dark", the user bank "Mine".
class BankMenuTest : public ::testing::Test
{
protected:
    BankMenuTest()
    {
        rig.browser->Folders().SetPackImagesFolder(images);
        std::filesystem::create_directories(images);
        browser.controller = rig.browser;
        tile.SetBrowser(&browser);
    }
    // The image manager keeps the pictures it read past the toolkit otherwise.
    ~BankMenuTest() override { BrenvikImageManager::DestroyInstance(); }
    std::vector<std::string> Rows(const std::string& bank)
    {
        // Each row reads as the item's text, an equals sign and its command number, as in "Import
        // image=4".
        return PresetMenuTesting::MenuRows(tile.BuildBankMenu(bank));
    }
    // A picture whose columns tell where they came from.
    std::string WritePicture(int width, int height)
    {
        juce::Image image(juce::Image::RGB, width, height, true);
        // Red holds the column number modulo 256, so column 50 reads 50 while column 300 reads 44.
        // The first columns expected by the import test are all below 256.
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                image.setPixelAt(x, y, juce::Colour(static_cast<juce::uint8>(x), 0, 0));
        const std::string path = rig.folder / "picture.png";
        // The same file name is used for each picture, and a FileOutputStream on an existing file
        // appends. Without the deletion a reader would find the first picture again.
        juce::File(path).deleteFile();
        // Braces keep this from being parsed as a function declaration. The stream closes on
        // return, so the caller reads a complete file.
        juce::FileOutputStream out{juce::File(path)};
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
        return path;
    }

    PresetMenuTesting::PresetMenuRig rig;
    const std::string images = rig.folder / "packs";
    BankTileBrowser browser;
    RecordedBankTile tile;
};

TEST_F(BankMenuTest, TheMenuOffersWhatTheBankAllows)
{
    EXPECT_TRUE(Rows("Factory").empty());
    EXPECT_TRUE(Rows("Vintage Factory").empty());
    EXPECT_TRUE(Rows("Halvec Factory").empty());
    // "Bright" comes with the rig's factory banks but has none of the names refused above, so it
    // can be deleted. The other commands need a user bank.
    EXPECT_EQ(Rows("Bright"), std::vector<std::string>{"Delete bank Bright=1"});
    const std::vector<std::string> user{"Delete bank Mine=1", "Rename bank Mine=2", "Export bank Mine=3",
                                        "Import image=4"};
    EXPECT_EQ(Rows("Mine"), user);
    // The file's existence at the bank's image path is what adds the removal row when the menu is
    // next built.
    tile.ReplaceBankImage("Mine", images + "/Mine.png", RedBankImage(4, 4));
    std::vector<std::string> withPicture = user;
    withPicture.push_back("Delete image=5");
    EXPECT_EQ(Rows("Mine"), withPicture);
    // Without a controller only the deletion is offered.
    browser.controller = nullptr;
    // The picture is still on disk, but without a controller the tile has no image path for it.
    EXPECT_EQ(Rows("Mine"), std::vector<std::string>{"Delete bank Mine=1"});
}

TEST_F(BankMenuTest, AnImportedPictureIsItsCentredSquare)
{
    // The side is the smaller dimension, and firstColumn is half the surplus width, rounded down:
    // 301 by 200 gives side 200 and (301 - 200) / 2 = 50. A tall picture loses rows instead, so
    // its first column is 0. At 1200 by 900 the square is 900 wide from column 150 and is stored
    // unscaled.
    struct Case
    {
        int width;
        int height;
        int side;
        int firstColumn;
    };
    for (const Case& c : std::vector<Case>{
             {300, 200, 200, 50}, {301, 200, 200, 50}, {200, 250, 200, 0}, {1200, 900, 900, 150}})
    {
        const std::string source = WritePicture(c.width, c.height);
        tile.chooseImageFile = [&](std::function<void(const std::string&)> done) { done(source); };
        tile.RunBankCommand(ISmartFilledBank::kImportImageCommand, "Mine");
        const juce::Image stored = juce::ImageFileFormat::loadFrom(juce::File(images + "/Mine.png"));
        ASSERT_TRUE(stored.isValid()) << c.width;
        EXPECT_EQ(stored.getWidth(), c.side) << c.width;
        EXPECT_EQ(stored.getHeight(), c.side) << c.width;
        if (c.firstColumn >= 0)
        {
            EXPECT_EQ(stored.getPixelAt(0, 0).getRed(), c.firstColumn) << c.width;
        }
    }
    // Not a picture, or cancelled: the picture stays.
    const std::string text = rig.folder / "notes.png";
    std::ofstream(text) << "no picture";
    // The name ends in .png but the content cannot be decoded; the content decides.
    EXPECT_FALSE(tile.ImportBankImage("Mine", text));
    tile.chooseImageFile = [](std::function<void(const std::string&)> done) { done(""); };
    tile.RunBankCommand(ISmartFilledBank::kImportImageCommand, "Mine");
    // 900 is the side left by the last case above, so neither the bad file nor the cancelled
    // choice wrote anything.
    EXPECT_EQ(juce::ImageFileFormat::loadFrom(juce::File(images + "/Mine.png")).getWidth(), 900);
    // A name that leaves the folder gets no picture path at all.
    for (const char* bad : {"../Mine", "a/b", "..", ""})
        EXPECT_FALSE(tile.ImportBankImage(bad, WritePicture(10, 10))) << bad;

    tile.RunBankCommand(ISmartFilledBank::kDeleteImageCommand, "Mine");
    EXPECT_FALSE(std::filesystem::exists(images + "/Mine.png"));
    // The imports before this did not refresh the browser; the single refresh comes from the
    // removal.
    EXPECT_EQ(browser.refreshes, 1);
}

// The new name is typed freely up to the bank limit; the browser's checks
// then decide.
TEST_F(BankMenuTest, TheRenameDialogTakesAnyCharacterUpToTheBankLimit)
{
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::SmartComponent root{"root"};
    root.setBounds(0, 0, 400, 200);
    DeclarativeUI::UIBuilder builder{&rig.manager, nullptr, &root, 0};
    builder.BuildUI(folder.Write("main.xml", R"(<rootnode syntax_version="2"><components>
        <text-input-popup title="TextInputPopup" x="0" y="0" w="300" h="150">
          <smartcomponent title="TextInputPopup Title" x="0" y="0" w="300" h="20"/>
          <smartcomponent title="TextInputPopup Title Icon" x="0" y="0" w="20" h="20"/>
          <smartcomponent title="TextInputPopup Message" x="0" y="20" w="300" h="10"/>
          <textbox title="TextInputPopup Text Entry" x="10" y="40" w="280" h="20" editable="1"/>
          <smartcomponent title="TextInputPopup Buttons 1" x="10" y="100" w="80" h="20"/>
          <smartcomponent title="TextInputPopup Buttons 2" x="200" y="100" w="80" h="20"/>
        </text-input-popup></components></rootnode>)"));
    ASSERT_EQ(builder.GetLastError(), "");
    auto* input = dynamic_cast<TextInputPopup*>(builder.FindComponent("TextInputPopup"));
    ASSERT_NE(input, nullptr);
    tile.SetPopups(nullptr, input);
    // Renaming needs just the text input, which is why the message popup could be left null.
    tile.RunBankCommand(ISmartFilledBank::kRenameBankCommand, "Mine");
    juce::TextEditor& editor = input->GetTextBox()->GetEditor();
    EXPECT_EQ(editor.getText(), "Mine");
    editor.selectAll();
    // The whole old name is selected, so this text replaces it and has the full limit to itself.
    editor.insertTextAtCaret(juce::String::fromUTF8("Rock+Roll \xC3\xA9t\xC3\xA9 #1 and then some"));
    // The cut falls after 24 characters, kBankNameMaxLength, turning "then" into "the". The limit
    // counts characters and not bytes: each accented letter takes two bytes in UTF-8, so the kept
    // text is 26 bytes long.
    EXPECT_EQ(editor.getText(), juce::String::fromUTF8("Rock+Roll \xC3\xA9t\xC3\xA9 #1 and the"));
}

TEST_F(BankMenuTest, RenamingIsCheckedAndExportGoesThroughTheToolbar)
{
    // A refusal comes back as text for the dialog to show, and the bank keeps its old name. An
    // empty answer means the rename took place.
    EXPECT_EQ(tile.RenameBankTo("Mine", "a/../../b"), "This bank name is not allowed.");
    EXPECT_TRUE(rig.browser->HasBank("Mine"));
    EXPECT_EQ(tile.RenameBankTo("Mine", "Ours"), "");
    EXPECT_TRUE(rig.browser->HasBank("Ours"));
    EXPECT_FALSE(rig.browser->HasBank("Mine"));

    // Without a toolbar the export does nothing; with one it asks where.
    tile.RunBankCommand(ISmartFilledBank::kExportBankCommand, "Ours");
    BrowserToolbarPreset toolbar("bar", &rig.manager, false, 0, 0);
    rig.browser->Toolbar().Attach(&toolbar);
    const std::string out = rig.folder / "ours.bank";
    toolbar.chooseSaveFile = [&](const std::string&, const std::string&,
                                 BrowserToolbarPreset::FileChoice done) { done(out); };
    tile.RunBankCommand(ISmartFilledBank::kExportBankCommand, "Ours");
    // Written on a task's thread, followed by the toolbar's timer.
    ASSERT_TRUE(::Brenvik::testing::PumpMessagesUntil([&toolbar] { return !toolbar.IsImportRunning(); }));
    // file_size throws for a missing file, so this also checks that the export created one.
    EXPECT_GT(std::filesystem::file_size(out), 0u);
    // The browser holds a plain pointer to this local toolbar, so it has to be released before the
    // toolbar goes out of scope.
    rig.browser->Toolbar().Release(&toolbar);
    EXPECT_EQ(rig.browser->Toolbar().Get(), nullptr);
}

// The two bank views built from view XML over the browser's bank list.
class BankViewTest : public testing::FilterCatalogueFixture
{
protected:
    // Menus open real windows; a bare X server refuses JUCE's atoms.
    BankViewTest() { WrapperLib::InstallX11ErrorHandler(); }
    // Closes a menu that a failed assertion left open, before the fixture's views go away.
    ~BankViewTest() override { juce::PopupMenu::dismissAllActiveMenus(); }
};

TEST_F(BankViewTest, ARightClickOffersTheBankMenuAndALeftClickSelects)
{
    for (const std::string element : {"smartfilledbanklist", "smartfilledbankimage"})
    {
        const std::string title = element + " view";
        ASSERT_EQ(Build("<" + element + " title=\"" + title +
                        "\" x=\"0\" y=\"0\" w=\"300\" h=\"40\" "
                        "item-h=\"20\"/>"),
                  "");
        auto* view = Find<SmartFilledComponent>(title);
        // A cast across to the other base: SmartFilledBankView derives from the list component as
        // well as from ISmartFilledBank.
        ASSERT_NE(dynamic_cast<ISmartFilledBank*>(view), nullptr) << element;
        PacksController& banks = browser->FilterLists().Banks();
        banks.AddComponent(view);
        EditableButton* user = nullptr;
        for (const auto& item : view->GetItemButtons())
            if (item->GetFullText() == "User")
                user = item.get();
        ASSERT_NE(user, nullptr) << element;
        // A screen reader hears a tile as a bank and how to move on; the
        // grid itself says nothing.
        if (element == "smartfilledbankimage")
        {
            EXPECT_EQ(user->getTitle().toStdString(),
                      std::string("User") + SmartFilledBankImage::kBankTileDescription);
            const std::unique_ptr<juce::AccessibilityHandler> handler = view->createAccessibilityHandler();
            ASSERT_NE(handler, nullptr);
            EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::ignored);
        }
        view->OnItemClicked(user, Event(*user, juce::ModifierKeys::rightButtonModifier));
        // Returns true only when a menu was open, so this proves the right click opened one and
        // also closes it before the left click.
        EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << element;
        // The right click was used up by the menu and did not reach the list's own selection.
        EXPECT_TRUE(banks.GetSelection().empty()) << element;
        Click(*user);
        EXPECT_EQ(banks.GetSelection(), (std::set<std::string>{"User"})) << element;
        // Both rounds share this list controller. Clearing the selection and detaching the view
        // lets the second element start from the same state as the first.
        banks.ClearSelection(false);
        banks.DetachComponents();
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
