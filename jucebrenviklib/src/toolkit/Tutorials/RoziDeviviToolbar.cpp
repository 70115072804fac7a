#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviToolbar.h"

#include <filesystem>
#include <system_error>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviController.h"
#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviWindow.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoCompObserver.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoZoneSelection.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialAction.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialExport.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialImport.h"
#include "jucebrenviklib/src/toolkit/dialogs/BrenvikDialog.h"

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

namespace fs = std::filesystem;

namespace
{
void SetUpButton(juce::TextButton& button, const char* text, juce::LookAndFeel* look, juce::uint32 colour)
{
    button.setButtonText(text);
    if (look != nullptr)
        button.setLookAndFeel(look);
    if (colour != 0)
        button.setColour(juce::TextButton::buttonColourId, juce::Colour(colour));
}
} // namespace

RoziDeviviToolbar::RoziDeviviToolbar(RoziDeviviController* controller, ContentWindow* contentWindow)
    : mController(controller), mContentWindow(contentWindow)
{
    for (juce::Button* button : std::initializer_list<juce::Button*>{
             &mSaveButton, &mNameSaveButton, &mNameCancelButton, &mMenuButton, &mDeleteYesButton,
             &mDeleteNoButton, &mMigrationButton})
        button->addListener(this);
    SetUpButton(mMenuButton, "Menu", &mLookAndFeel, 0xFF00008Bu);
    SetUpButton(mMigrationButton, "Migration", &mLookAndFeel, 0xFF008B8Bu);
    SetUpButton(mSaveButton, "Save", &mLookAndFeel, 0xFF008000u);
    SetUpButton(mNameSaveButton, "Save", nullptr, 0);
    SetUpButton(mNameCancelButton, "Cancel", nullptr, 0);
    SetUpButton(mDeleteYesButton, "Yes", nullptr, 0);
    SetUpButton(mDeleteNoButton, "No", nullptr, 0);
    mMigrationButton.setVisible(controller != nullptr && controller->mDebugMode);
    mTitleLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(mMenuButton);
    addAndMakeVisible(mTitleLabel);
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &mMigrationButton, &mSaveButton, &mNameLabel, &mNameEditor, &mNameSaveButton, &mNameCancelButton,
             &mNameExistsLabel, &mDeleteYesButton, &mDeleteNoButton, &mDeleteLabel})
        addChildComponent(child);
    mNameLabel.setText("Define the tutorial title:", juce::dontSendNotification);
    mNameExistsLabel.setText(kNameExists, juce::dontSendNotification);
    mDeleteLabel.setText("Delete the current tutorial ?", juce::dontSendNotification);
    for (juce::Label* label : {&mTitleLabel, &mNameLabel, &mNameExistsLabel, &mDeleteLabel})
        label->setColour(juce::Label::textColourId, juce::Colours::white);
}

RoziDeviviToolbar::~RoziDeviviToolbar()
{
    for (juce::TextButton* button : {&mMenuButton, &mMigrationButton, &mSaveButton})
        button->setLookAndFeel(nullptr);
}

void RoziDeviviToolbar::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
}

void RoziDeviviToolbar::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int b = W / 5;
    mMenuButton.setBounds(0, 0, b, H);
    mMigrationButton.setBounds(b + 5, 0, b, H);
    mTitleLabel.setBounds(b, 0, W - 2 * b, H);
    mSaveButton.setBounds(W - b, 0, b, H);
    mNameLabel.setBounds(10, 0, 200, H);
    mNameEditor.setBounds(200, 0, 200, H);
    mNameSaveButton.setBounds(400, 0, b, H);
    mNameCancelButton.setBounds(b + 400, 0, b, H);
    mNameExistsLabel.setBounds(10, 0, 200, H);
    mDeleteLabel.setBounds(10, 0, 200, H);
    mDeleteYesButton.setBounds(200, 0, b, H);
    mDeleteNoButton.setBounds(b + 200, 0, b, H);
}

void RoziDeviviToolbar::SetMode(int mode)
{
    const bool normal = mode == Normal;
    const bool name = mode == NameEntry;
    const bool confirm = !normal && !name;
    for (juce::Component* child :
         std::initializer_list<juce::Component*>{&mMenuButton, &mTitleLabel, &mSaveButton})
        child->setVisible(normal);
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &mNameLabel, &mNameEditor, &mNameSaveButton, &mNameCancelButton})
        child->setVisible(name);
    for (juce::Component* child :
         std::initializer_list<juce::Component*>{&mDeleteNoButton, &mDeleteYesButton, &mDeleteLabel})
        child->setVisible(confirm);
    if (mContentWindow != nullptr)
    {
        // An empty step editor has nothing to show without a tutorial.
        mContentWindow->mStepEditor.setVisible(normal && mController->mIsLoaded);
        mContentWindow->mStepViewport.setVisible(normal);
        mContentWindow->mStepList.setVisible(normal);
    }
}

juce::PopupMenu RoziDeviviToolbar::BuildMenu(const std::vector<std::string>& names) const
{
    juce::PopupMenu menu;
    menu.addItem(New, "New");
    menu.addItem(Duplicate, "Duplicate");
    juce::PopupMenu load;
    for (size_t i = 0; i < names.size(); ++i)
        load.addItem(FirstLoad + static_cast<int>(i), juce::String::fromUTF8(names[i].c_str()));
    menu.addSubMenu("Load", load);
    menu.addSeparator();
    menu.addItem(ParseGoogleDocs, "Parse Google Docs");
    menu.addSeparator();
    menu.addItem(Delete, "Delete");
    menu.addItem(Export, "Export");
    menu.addItem(ExportAll, "Export All");
    menu.addSeparator();
    menu.addItem(RunTuto, "Run Tuto");
    return menu;
}

void RoziDeviviToolbar::buttonClicked(juce::Button* button)
{
    if (mController == nullptr)
        return;
    if (button == &mMenuButton)
    {
        const std::vector<std::string> names = mController->mTutoAction != nullptr
                                                   ? mController->mTutoAction->GetTutoNames()
                                                   : std::vector<std::string>{};
        juce::Component::SafePointer<RoziDeviviToolbar> self(this);
        BuildMenu(names).showMenuAsync(juce::PopupMenu::Options()
                                           .withTargetComponent(&mMenuButton)
                                           .withMinimumWidth(mMenuButton.getWidth()),
                                       [self, names](int id)
                                       {
                                           if (self != nullptr)
                                               self->MenuChosen(id, names);
                                       });
    }
    else if (button == &mSaveButton)
    {
        mController->SaveTuto();
    }
    else if (button == &mNameSaveButton)
    {
        CreateTutorial();
    }
    else if (button == &mNameCancelButton)
    {
        mDuplicate = false;
        SetMode(Normal);
        mNameExistsLabel.setVisible(false);
    }
    else if (button == &mDeleteYesButton)
    {
        DeleteCurrentTutorial();
    }
    else if (button == &mDeleteNoButton)
    {
        SetMode(Normal);
    }
    else if (button == &mMigrationButton)
    {
        if (mController->mTutoAction == nullptr)
            return;
        MigrateAllTutorials(*mController);
        mMigrationButton.setVisible(false);
    }
}

void RoziDeviviToolbar::OpenImportDialog()
{
    if (mImportRunning)
        return;
    mDialog = std::make_unique<BrenvikDialog>("TEST", 500, 150, this, true);
    mDialog->SetTitle("Parse Tutorials from Google Docs");
    mDialog->SetDescription("WARNING ! Parsing tutorials from Google Docs will erase the current ones, hence "
                            "deleting zones and linked presets. A backup will be created in the tutorial "
                            "root folder.",
                            -1);
    mDialog->AddTextField(
        "tuto_id", "Tuto ID", "Tuto ID", 75, 150, [](BrenvikDialog*) { return true; },
        /*skipValidation=*/false);
    mDialog->AddButton("Parse",
                       [this](BrenvikDialog* dialog) { return ParseTutorialsFromGoogleDocs(dialog); });
    mDialog->ShowModal();
}

bool RoziDeviviToolbar::ParseTutorialsFromGoogleDocs(BrenvikDialog* dialog)
{
    if (mImportRunning || dialog == nullptr)
        return false;
    dialog->StoreValues();
    const std::string id = juce::String(dialog->GetAttributeValue("tuto_id")).trim().toStdString();
    TutorialAction* action = mController != nullptr ? mController->mTutoAction : nullptr;
    if (action == nullptr)
    {
        BRENVIK_LOG("RoziDevivi", kLogError, "Import: no tutorial player to reload");
        dialog->SetDescription(kImportEmptyId, -1);
        return false;
    }
    const ImportRequest request = MakeImportRequest(id, action->mTutorialsFolder);
    if (const std::string refused = RefuseImportRequest(request); !refused.empty())
    {
        mImportMessage = refused;
        dialog->SetDescription(juce::String::fromUTF8(refused.c_str()), -1);
        return false;
    }
    mImportRunning = true;
    juce::Component::SafePointer<RoziDeviviToolbar> self(this);
    // The download and the parser run off the message thread; the files are
    // swapped in back on it.
    juce::Thread::launch(
        [self, request]
        {
            ImportResult result = RunImport(request);
            juce::MessageManager::callAsync(
                [self, request, result]() mutable
                {
                    if (self != nullptr)
                        self->FinishImport(request, result);
                });
        });
    return false;
}

void RoziDeviviToolbar::FinishImport(const ImportRequest& request, ImportResult& result)
{
    mImportRunning = false;
    if (result.ok)
        ApplyImport(*mController, request, result);
    mImportMessage = result.message;
    if (mDialog == nullptr)
        return;
    mDialog->SetDescription(juce::String::fromUTF8(result.message.c_str()), -1);
    if (result.ok)
        mDialog->Hide();
}

void RoziDeviviToolbar::ExportInto(int id, const std::string& folder)
{
    if (folder.empty())
        return;
    if (id == Export)
        ExportTutorial(*mController, folder);
    else if (id == ExportAll)
        ExportAllTutorials(*mController, folder);
}

void RoziDeviviToolbar::MenuChosen(int id, const std::vector<std::string>& names)
{
    if (id == New || id == Duplicate)
    {
        mMigrationButton.setVisible(false);
        SetMode(NameEntry);
        mDuplicate = id == Duplicate;
    }
    else if (id == Delete)
    {
        SetMode(ConfirmDelete);
    }
    else if (id == Export || id == ExportAll)
    {
        mChooser = std::make_unique<juce::FileChooser>(
            id == Export ? "Export current tutorial into: " : "Export all tutorials into: ",
            juce::File::getCurrentWorkingDirectory(), "*", true, false, nullptr);
        juce::Component::SafePointer<RoziDeviviToolbar> self(this);
        mChooser->launchAsync(
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
            [self, id](const juce::FileChooser& chooser)
            {
                if (self != nullptr)
                    self->ExportInto(id, chooser.getResult().getFullPathName().toStdString());
            });
    }
    else if (id == ParseGoogleDocs)
    {
        OpenImportDialog();
    }
    else if (id == RunTuto)
    {
        mController->SaveAndRestartTuto();
    }
    else if (id >= FirstLoad)
    {
        const auto k = static_cast<size_t>(id - FirstLoad);
        if (k >= names.size())
        {
            BRENVIK_LOG("RoziDevivi", kLogError, "[ButtonClicked] id ", k, " not found");
            return;
        }
        try
        {
            mController->LoadTutoFromName(names[k]);
        }
        catch (const std::exception& exception)
        {
            BRENVIK_LOG("RoziDevivi", kLogError, "Couldn't load the tutorial ", names[k], ": ",
                        exception.what());
            return;
        }
        mTitleLabel.setText(juce::String::fromUTF8(names[k].c_str()), juce::dontSendNotification);
        mSaveButton.setVisible(true);
        mMigrationButton.setVisible(false);
    }
}

void RoziDeviviToolbar::CreateTutorial()
{
    const std::string name = mNameEditor.getText().toStdString();
    if (name.find_first_not_of(AllowedNameCharacters) != std::string::npos)
    {
        mNameEditor.setText(kWrongName, false);
        return;
    }
    TutorialAction* action = mController->mTutoAction;
    if (action == nullptr)
    {
        BRENVIK_LOG("RoziDevivi", kLogError, "No tutorial player: a tutorial can't be created");
        return;
    }
    const std::string folder = action->mTutorialsFolder;
    const std::string path = folder + "/" + name + ".xml";
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error)))
    {
        mNameExistsLabel.setText(kNameExists, juce::dontSendNotification);
        mNameExistsLabel.setVisible(true);
        return;
    }
    std::string content = kTemplate;
    if (mDuplicate && mController->mIsLoaded)
    {
        mController->SaveTuto();
        bool whole = false;
        content = ReadFileContent(mController->mTutoPath, &whole);
        // A copy of part of the file would pass for the whole.
        if (!whole)
            content.clear();
    }
    // The tutorials folder is where the player reads from: made when
    // missing. A file that could not be written keeps the name entry open.
    fs::create_directories(folder, error);
    if (content.empty() || !WriteFileAtomically(path, content))
    {
        BRENVIK_LOG("RoziDevivi", kLogError, "Couldn't write the tutorial ", path);
        mNameExistsLabel.setText(kNotWritten, juce::dontSendNotification);
        mNameExistsLabel.setVisible(true);
        return;
    }
    mController->SaveTuto();
    action->ReloadTutos(mController->mShared);
    try
    {
        mController->LoadTutoFromPath(path);
    }
    catch (const std::exception& exception)
    {
        BRENVIK_LOG("RoziDevivi", kLogError, "Couldn't open the new tutorial ", path, ": ", exception.what());
    }
    mTitleLabel.setText(juce::String::fromUTF8(name.c_str()), juce::dontSendNotification);
    mDuplicate = false;
    SetMode(Normal);
    mNameExistsLabel.setVisible(false);
}

void RoziDeviviToolbar::DeleteCurrentTutorial()
{
    RoziDeviviController& controller = *mController;
    std::error_code error;
    if (!controller.mTutoPath.empty() && !fs::remove(controller.mTutoPath, error) && error)
    {
        // The tutorial stays open when its file stays.
        BRENVIK_LOG("RoziDevivi", kLogError, "Couldn't delete the tutorial ", controller.mTutoPath, ": ",
                    error.message());
        SetMode(Normal);
        return;
    }
    controller.mSteps.clear();
    controller.mCurrentStep = controller.mSteps.end();
    // Nothing is left to pick for or to draw zones in: the mode ends, its
    // picks go dark and the zone overlay, which would cover the live editor
    // with the deleted zones while the zones button is hidden, goes.
    controller.mEditMode = RoziDeviviController::None;
    controller.mEditedSignalSlot = 0;
    controller.UpdateHighlights();
    if (controller.mZoneSelection != nullptr)
    {
        controller.mZoneSelection->zones.clear();
        controller.mZoneSelection->repaint();
    }
    if (mContentWindow != nullptr)
        mContentWindow->mStepEditor.EndSelectionModes();
    controller.mSelectedComponents.clear();
    controller.mSignalSlots.clear();
    controller.mTutoPath.clear();
    controller.mTutoIndex = 0;
    controller.mTutoDocument = std::make_unique<XmlDocumentHolder>();
    controller.mRootNode = nullptr;
    controller.mIsLoaded = false;
    // The player forgets the deleted tutorial at once.
    if (controller.mTutoAction != nullptr)
        controller.mTutoAction->ReloadTutos(controller.mShared);
    controller.NotifyObservers();
    mTitleLabel.setText({}, juce::dontSendNotification);
    SetMode(Normal);
}

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
