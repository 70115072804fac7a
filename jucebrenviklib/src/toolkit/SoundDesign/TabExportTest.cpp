/*
 * Drives the export page by passing its buttons straight to buttonClicked and answering its
 * dialogs from a script. ScriptedUser replaces the page's two dialog functions and calls their
 * callbacks before it returns, so the effect of an answer can be checked right after the click.
 * Tasks that such a click starts end later, through the message thread, so Finish pumps messages
 * and then completes the task. The layout test needs neither and compares bounds, texts and a
 * picture.
 */
#include <gtest/gtest.h>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/TabExport.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/fixtures/SoundDesignViewRig.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::ExportTabTest
{
namespace
{

using Brenvik::testing::SoundDesignViewRig;

// Answers the page's dialogs as a user would, and records what they asked.
struct ScriptedUser
{
    std::vector<TabExport::FileRequest> requests;
    // A default-constructed file stands for a cancelled dialog, as it does in JUCE's own chooser.
    juce::File answer;
    // JUCE menus report 0 when dismissed. Otherwise the number counts from 1, so 2 picks the
    // second bank.
    int menuAnswer = 0;
    // Grows with each menu shown and is not cleared between clicks, so a test compares it after
    // the first menu.
    std::vector<std::string> menuItems;

    // Both functions capture this object, so it must still exist at each click that opens a dialog
    // or a menu.
    void Attach(TabExport& page)
    {
        page.chooseFile =
            [this](const TabExport::FileRequest& request, std::function<void(const juce::File&)> done)
        {
            requests.push_back(request);
            done(answer);
        };
        page.showMenu = [this](const juce::PopupMenu& menu, std::function<void(int)> done)
        {
            for (juce::PopupMenu::MenuItemIterator items(menu); items.next();)
                menuItems.push_back(items.getItem().text.toStdString());
            done(menuAnswer);
        };
    }
};

// The imports wait for the message thread: it goes on dispatching.
void Finish(SoundDesignerModeController& controller)
{
    // A timeout ends this helper before the task is completed, but the calling test goes on,
    // because a fatal gtest assertion leaves just the function it stands in.
    ASSERT_TRUE(Brenvik::testing::PumpMessagesUntil(
        [&controller]() { return controller.GetTaskState() == TaskState::Finished; }));
    controller.CompleteFinishedTask();
}

TEST(TabExportTest, ThePageLaysOutTenButtonsAndTwoLabels)
{
    SoundDesignViewRig rig;
    SoundDesignerModeController controller(rig.manager, 51, {});
    // A folder of the same name everywhere: the picture shows it.
    const std::string folder = "/home/designer/Exports";
    controller.SetExportFolder(folder);
    TabExport page(controller);
    page.setSize(1200, 800);
    int visibleButtons = 0;
    for (juce::Component* child : page.getChildren())
    {
        // Hidden buttons do not count: exportYamlButton and exportInAppButton exist but must not
        // be shown.
        if (dynamic_cast<juce::TextButton*>(child) != nullptr && child->isVisible())
            ++visibleButtons;
    }
    EXPECT_EQ(visibleButtons, 10);
    EXPECT_FALSE(page.exportYamlButton.isVisible());
    EXPECT_FALSE(page.exportInAppButton.isVisible());
    // At a width of 1200 the checked buttons stand on columns of 200: exportDiffButton starts at 1
    // * 200, importCommentsButton at 3 * 200 and spellIssuesButton at 5 * 200, which ends at the
    // right edge.
    EXPECT_EQ(page.actionsLabel.getBounds(), juce::Rectangle<int>(0, 213, 600, 25));
    EXPECT_EQ(page.exportParamsButton.getBounds(), juce::Rectangle<int>(0, 250, 200, 50));
    EXPECT_EQ(page.exportDiffButton.getBounds(), juce::Rectangle<int>(200, 250, 200, 50));
    EXPECT_EQ(page.spellIssuesButton.getBounds(), juce::Rectangle<int>(1000, 50, 200, 50));
    EXPECT_EQ(page.importCommentsButton.getBounds(), juce::Rectangle<int>(600, 150, 200, 50));
    EXPECT_EQ(page.selectFolderButton.getBounds(), juce::Rectangle<int>(600, 0, 600, 25));
    EXPECT_EQ(page.folderLabel.getText().toStdString(), "Export Folder: " + folder);
    // The bank list depends on the instrument id. The controller of these tests has 51, so its
    // import menu offers the first, shorter list.
    EXPECT_EQ(TabExport::FactoryBankNames(51), (std::vector<std::string>{"Factory", "Vintage Factory"}));
    EXPECT_EQ(TabExport::FactoryBankNames(24),
              (std::vector<std::string>{"Factory", "Mono", "Stereo", "MonoToStereo"}));

    // The new size lays the page out again, so the bounds above no longer hold from here on.
    page.setSize(900, 640);
    const juce::Image picture = page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(picture, "page"));
}

TEST(TabExportTest, DialogsDecideWhetherATaskStarts)
{
    SoundDesignViewRig rig;
    rig.Start();
    SoundDesignerModeController controller(rig.manager, 51, {});
    TabExport page(controller);
    ScriptedUser user;
    user.Attach(page);

    // A chosen folder becomes the export folder.
    user.answer = juce::File(rig.root);
    page.buttonClicked(&page.selectFolderButton);
    ASSERT_EQ(user.requests.size(), 1u);
    EXPECT_EQ(user.requests[0].title, "Choose a directory...");
    EXPECT_EQ(page.folderLabel.getText().toStdString(), "Export path: " + rig.root);
    // Emptying the field first proves that the folder was stored outside it and can be read back.
    controller.exportFolder.clear();
    controller.LoadExportFolder();
    EXPECT_EQ(controller.exportFolder, rig.root);

    // A dismissed bank menu opens no dialog.
    controller.importName = "before";
    page.buttonClicked(&page.importFactoryButton);
    EXPECT_EQ(user.menuItems, (std::vector<std::string>{"Factory", "Vintage Factory"}));
    EXPECT_EQ(user.requests.size(), 1u);
    EXPECT_EQ(controller.importName, "before");

    // A cancelled save dialog starts nothing, though it offered the file.
    user.answer = juce::File();
    page.buttonClicked(&page.exportDiffButton);
    ASSERT_EQ(user.requests.size(), 2u);
    EXPECT_EQ(user.requests[1].title, "Export params to...");
    EXPECT_EQ(user.requests[1].initialFile.getFileName(), "presets_diff.csv");
    EXPECT_EQ(user.requests[1].pattern, "*.csv");
    EXPECT_EQ(controller.GetTaskState(), TaskState::Idle);

    // "Import As Default" keeps the bank name; its task reports the file.
    user.answer = juce::File(rig.root).getChildFile("not a bank");
    page.buttonClicked(&page.importDefaultButton);
    EXPECT_EQ(controller.importFilePath, user.answer.getFullPathName().toStdString());
    EXPECT_EQ(controller.importName, "before");
    Finish(controller);
    EXPECT_EQ(controller.GetStatus().text, "Error when trying to open file");

    // The bank picked in the menu goes with the file to the factory import.
    user.menuAnswer = 2;
    page.buttonClicked(&page.importFactoryButton);
    EXPECT_EQ(user.requests.back().title, "Choose an exported file...");
    EXPECT_EQ(controller.importName, "Vintage Factory");
    Finish(controller);
    EXPECT_EQ(controller.GetStatus().text, "Error when trying to open file");

    // The buttons without dialogs start their task at once.
    controller.selectedPack = "Night Pack";
    controller.SetExportFolder(rig.root);
    page.buttonClicked(&page.spellIssuesButton);
    Finish(controller);
    EXPECT_EQ(controller.GetStatus().text, "Successfully exported spell issues to text");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::ExportTabTest
