/*
 * Turns the buttons of the export page into work for the controller. buttonClicked finds the
 * button and either starts a task at once through Start or first asks for a file, folder or bank;
 * the folder button just changes the export folder. Tasks run through Start take no arguments, so
 * the answers go into controller fields beforehand, while ExportSelected hands its path to the
 * task directly. Dialogs and menus answer later, when the page may be gone, so their callbacks
 * check a SafePointer first.
 */
#include "jucebrenviklib/src/toolkit/SoundDesign/TabExport.h"

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

namespace
{
constexpr int kOpenFiles = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
constexpr int kOpenFolders =
    juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
// Unlike the two open modes, this one has the dialog ask before an existing file is replaced.
constexpr int kSaveFile = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                          juce::FileBrowserComponent::warnAboutOverwriting;
} // namespace

TabExport::TabExport(SoundDesignerModeController& owner) : controller(owner)
{
    actionsLabel.setText("Actions on presets selected in the result list:", juce::dontSendNotification);
    // Comes before the folder label is filled, which reads exportFolder.
    controller.LoadExportFolder();
    folderLabel.setText("Export Folder: " + controller.exportFolder, juce::dontSendNotification);
    folderLabel.setJustificationType(juce::Justification::centred);
    for (juce::TextButton* button :
         {&exportCommentsButton, &exportArtistsButton, &exportCsvButton, &exportYamlButton,
          &exportInAppButton, &spellIssuesButton, &importDefaultButton, &importFactoryButton,
          &importCommentsButton, &selectFolderButton, &exportParamsButton, &exportDiffButton})
    {
        // This makes each button visible, so the two that stay hidden have to be hidden after the
        // loop.
        addAndMakeVisible(*button);
        button->addListener(this);
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF47464D));
        button->setColour(juce::TextButton::textColourOffId, juce::Colour(0xFFFFFFFF));
        button->setLookAndFeel(&lookAndFeel);
    }
    // Their tasks are started from code only.
    exportInAppButton.setVisible(false);
    exportYamlButton.setVisible(false);
    addAndMakeVisible(actionsLabel);
    actionsLabel.setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(folderLabel);
    folderLabel.setLookAndFeel(&lookAndFeel);
}

TabExport::~TabExport()
{
    // Goes first, so that a dialog still open cannot answer a page that is being taken down.
    fileChooser.reset();
    // lookAndFeel is declared after the buttons and labels and is therefore destroyed before them,
    // so they must drop their pointers to it here. The hidden buttons are children too and are
    // covered.
    for (juce::Component* child : getChildren())
        child->setLookAndFeel(nullptr);
}

void TabExport::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
}

// A grid of six columns and sixteen rows below a thin folder strip. At 960 by 640 a cell is 160 by
// 40: exports sit at y 40, imports at y 120, the actions on selected presets at y 200. The hidden
// buttons keep the first two cells of the export row.
void TabExport::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int row = height / 16;
    const int column = width / 6;
    folderLabel.setBounds(0, 0, width / 2, height / 32);
    selectFolderButton.setBounds(width / 2, 0, width / 2, height / 32);
    exportYamlButton.setBounds(0, row, column, row);
    exportInAppButton.setBounds(column, row, column, row);
    exportCsvButton.setBounds(2 * column, row, column, row);
    exportCommentsButton.setBounds(3 * column, row, column, row);
    exportArtistsButton.setBounds(4 * column, row, column, row);
    spellIssuesButton.setBounds(5 * column, row, column, row);
    importDefaultButton.setBounds(0, 3 * row, column, row);
    importFactoryButton.setBounds(column, 3 * row, column, row);
    importCommentsButton.setBounds(3 * column, 3 * row, column, row);
    // Three quarters of a row above the buttons it describes: with rows of 40, y is 200 - 30 =
    // 170, and its height of 20 ends it at 190.
    actionsLabel.setBounds(0, 5 * row - (3 * row / 4), width / 2, height / 32);
    exportParamsButton.setBounds(0, 5 * row, column, row);
    exportDiffButton.setBounds(column, 5 * row, column, row);
}

std::vector<std::string> TabExport::FactoryBankNames(int32_t productId)
{
    // The range is tested before the table is indexed; a product id outside the table gets the
    // list for instruments that are not effects.
    const bool effect = productId >= 0 && productId < kInstrumentCount &&
                        kInstrumentTable[static_cast<size_t>(productId)].category == kEffectsCategory;
    if (effect)
        return {"Factory", "Mono", "Stereo", "MonoToStereo"};
    return {"Factory", "Vintage Factory"};
}

void TabExport::Start(Task task)
{
    // The task captures the controller and not the page, so it can still run after the page is
    // deleted; the controller has to outlive it.
    SoundDesignerModeController* owner = &controller;
    controller.RunTask([owner, task]() { (owner->*task)(); }, true);
}

void TabExport::Choose(const FileRequest& request, std::function<void(const juce::File&)> done)
{
    const juce::Component::SafePointer<TabExport> self(this);
    auto answer = [self, done](const juce::File& file)
    {
        // An empty File means the dialog was cancelled. The null test also covers the done
        // callbacks, which hold a plain pointer to the page and rely on being called from here.
        if (self == nullptr || file == juce::File())
            return;
        // Nothing may leave into the toolkit's callback.
        try
        {
            done(file);
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("sounddesign", kLogError, "the export page's action failed: ", error.what());
        }
    };
    if (chooseFile)
    {
        chooseFile(request, answer);
        return;
    }
    // The dialog runs without a modal loop; its answer comes later.
    fileChooser =
        std::make_unique<juce::FileChooser>(request.title, request.initialFile, request.pattern, true);
    // launchAsync returns at once, so the chooser lives in a member until the answer comes.
    // Another request replaces it.
    fileChooser->launchAsync(request.flags,
                             [answer](const juce::FileChooser& chooser) { answer(chooser.getResult()); });
}

void TabExport::ExportSelected(bool difference)
{
    // Reads the folder again, so that the suggested file follows its present setting; the user may
    // still pick another place.
    controller.LoadExportFolder();
    FileRequest request{
        "Export params to...",
        juce::File(controller.exportFolder).getChildFile(difference ? "presets_diff.csv" : "presets.csv"),
        "*.csv", kSaveFile};
    Choose(request,
           [this, difference](const juce::File& file)
           {
               const std::string path = file.getFullPathName().toStdString();
               SoundDesignerModeController* owner = &controller;
               controller.RunTask([owner, path, difference]()
                                  { owner->ExportSelectedPresetsToCsv(path, difference); },
                                  true);
           });
}

void TabExport::buttonClicked(juce::Button* button)
{
    if (button == &exportYamlButton)
        Start(&SoundDesignerModeController::ExportPackInfo);
    else if (button == &exportInAppButton)
        Start(&SoundDesignerModeController::ExportPackToInAppFormat);
    else if (button == &exportCsvButton)
        Start(&SoundDesignerModeController::ExportPresetsToCsv);
    else if (button == &exportCommentsButton)
        Start(&SoundDesignerModeController::ExportComments);
    else if (button == &exportArtistsButton)
        Start(&SoundDesignerModeController::ExportArtists);
    else if (button == &spellIssuesButton)
        Start(&SoundDesignerModeController::ExportSpellIssues);
    else if (button == &importDefaultButton)
    {
        Choose({"Choose a exported file...", {}, "*", kOpenFiles},
               [this](const juce::File& file)
               {
                   // Has to be set before Start, since the import task takes no argument and gets
                   // its file through this field.
                   controller.importFilePath = file.getFullPathName().toStdString();
                   Start(&SoundDesignerModeController::ImportAsDefaultBank);
               });
    }
    else if (button == &importCommentsButton)
    {
        Choose({"Choose the comments file...", {}, "*", kOpenFiles},
               [this](const juce::File& file)
               {
                   controller.importFilePath = file.getFullPathName().toStdString();
                   Start(&SoundDesignerModeController::ImportComments);
               });
    }
    else if (button == &importFactoryButton)
    {
        const std::vector<std::string> banks = FactoryBankNames(controller.GetProductId());
        juce::PopupMenu menu;
        // Item ids are the index plus one, because a result of 0 means the menu was dismissed.
        // "Vintage Factory" at index 1 gets id 2, and picked takes one off again.
        for (size_t k = 0; k < banks.size(); ++k)
            menu.addItem(static_cast<int>(k) + 1, banks[k]);
        const juce::Component::SafePointer<TabExport> self(this);
        // The names are copied into the callback, as the menu may answer after buttonClicked has
        // returned and its local list is gone.
        auto picked = [self, banks](int result)
        {
            if (self == nullptr || result < 1 || static_cast<size_t>(result) > banks.size())
                return;
            const std::string bank = banks[static_cast<size_t>(result - 1)];
            // The page pointer is plain here, but Choose checks that the page still exists before
            // it calls this function.
            self->Choose({"Choose an exported file...", {}, "*", kOpenFiles},
                         [page = self.getComponent(), bank](const juce::File& file)
                         {
                             page->controller.importFilePath = file.getFullPathName().toStdString();
                             page->controller.importName = bank;
                             page->Start(&SoundDesignerModeController::ImportAsFactoryBank);
                         });
        };
        if (showMenu)
            showMenu(menu, picked);
        else
            menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&importFactoryButton), picked);
    }
    else if (button == &selectFolderButton)
    {
        Choose({"Choose a directory...", {}, "*", kOpenFolders},
               [this](const juce::File& folder)
               {
                   const std::string path = folder.getFullPathName().toStdString();
                   folderLabel.setText("Export path: " + path, juce::dontSendNotification);
                   // ExportSelected does not use this path directly; it asks the controller to
                   // load the folder again.
                   controller.SetExportFolder(path);
               });
    }
    else if (button == &exportParamsButton)
        ExportSelected(false);
    else if (button == &exportDiffButton)
        ExportSelected(true);
}

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
