#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/Tutorials/TELookAndFeel.h"

namespace Brenvik::JuceBrenvikLib
{
class BrenvikDialog;
}

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

class ContentWindow;
class RoziDeviviController;
struct ImportRequest;
struct ImportResult;

// The strip across the top of the tutorial editor: its menu creates,
// duplicates, loads, deletes, exports and runs tutorials; "Save" saves the
// open one. The name entry and the delete confirmation replace the strip
// while they are shown. Message thread only.
class RoziDeviviToolbar : public juce::Component, public juce::Button::Listener
{
public:
    enum ToolbarMode
    {
        Normal = 0,
        NameEntry = 1,
        ConfirmDelete = 2,
    };
    enum MenuId
    {
        New = 1,
        Duplicate = 2,
        Delete = 3,
        Export = 4,
        ExportAll = 5,
        RunTuto = 6,
        ParseGoogleDocs = 7,
        FirstLoad = 8,
    };
    static constexpr const char* kWrongName = "Wrong character in tutorial name !";
    static constexpr const char* kNameExists = "Name already exists, save under another name.";
    static constexpr const char* kNotWritten = "The tutorial file could not be written.";
    // The smallest tutorial: one empty step.
    static constexpr const char* kTemplate =
        "<rootnode>\n\t<screen cond=\"next\" title=\"Empty Title\">\n\t</screen>\n</rootnode>";

    RoziDeviviToolbar(RoziDeviviController* controller, ContentWindow* contentWindow);
    ~RoziDeviviToolbar() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void SetMode(int mode);

    juce::PopupMenu BuildMenu(const std::vector<std::string>& names) const;
    // What a choice of the menu does; names is the list the menu was built
    // from.
    void MenuChosen(int id, const std::vector<std::string>& names);
    // The name entry's "Save": writes the new tutorial and opens it.
    void CreateTutorial();
    void DeleteCurrentTutorial();
    // The import dialog asks for the document's identifier; "Parse" runs
    // the import off the message thread.
    void OpenImportDialog();
    // The dialog's "Parse": a refused request shows why in the dialog, which
    // stays open; otherwise starts the import. Always false: the dialog
    // closes once the import has succeeded.
    bool ParseTutorialsFromGoogleDocs(BrenvikDialog* dialog);
    // Back on the message thread: the outcome goes into the dialog's
    // description; a success replaces the tutorials and closes the dialog.
    void FinishImport(const ImportRequest& request, ImportResult& result);
    // Export (id 4) or Export All (id 5) into the folder chosen.
    void ExportInto(int id, const std::string& folder);

    TELookAndFeel mLookAndFeel;
    RoziDeviviController* mController = nullptr;
    ContentWindow* mContentWindow = nullptr;
    juce::TextButton mMenuButton;
    juce::TextButton mMigrationButton;
    juce::Label mTitleLabel;
    juce::TextButton mSaveButton;
    juce::Label mNameLabel;
    juce::TextEditor mNameEditor;
    juce::TextButton mNameSaveButton;
    juce::TextButton mNameCancelButton;
    juce::Label mNameExistsLabel;
    juce::TextButton mDeleteYesButton;
    juce::TextButton mDeleteNoButton;
    juce::Label mDeleteLabel;
    juce::Colour mBackground{0xFF27272Du};
    bool mDuplicate = false;
    std::unique_ptr<juce::FileChooser> mChooser;
    std::unique_ptr<BrenvikDialog> mDialog;
    // The last import's outcome, as its dialog told it.
    std::string mImportMessage;
    bool mImportRunning = false;
};

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
