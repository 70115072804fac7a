#pragma once

#include <functional>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::JuceBrenvikLib
{

// A file dialog inside the editor: laid over the editor that holds the
// component it is opened from, so that it never hangs off the editor's
// window, and a path typed into its file field answers it with one Return,
// as a typed name does; a typed folder (its path, or its name in the folder
// shown) is entered with the name kept. Its buttons and list never keep
// the keys: after a click typing goes to the file name, selected (a clicked
// file's name), and Return answers with the folder and the name shown. New Folder asks for the folder's name
// inside the dialog and enters the folder made. Escape cancels from every field. Modal, without a modal loop;
// the answer (empty when cancelled) goes to the callback on the message thread. Destroying the chooser closes
// an open dialog without an answer.
class EditorFileChooser
{
public:
    using Answer = std::function<void(const juce::File& chosen)>;

    // flags are juce::FileBrowserComponent's. Without a component to open
    // from, the dialog is a window of its own.
    EditorFileChooser(juce::Component* openedFrom, const std::string& title, const juce::File& start,
                      const juce::String& patterns, int flags, Answer answer);
    ~EditorFileChooser();
    EditorFileChooser(const EditorFileChooser&) = delete;
    EditorFileChooser& operator=(const EditorFileChooser&) = delete;

    // Every file an opening dialog's answer chose, in the dialog's order:
    // several where it selects several, none when cancelled.
    const juce::Array<juce::File>& GetChosenFiles() const { return mChosen; }

    // The dialog's parts, for the tests that answer it as a person does.
    juce::FileBrowserComponent& GetBrowser() { return mBrowser; }
    juce::FileChooserDialogBox& GetDialog() { return *mDialog; }

    // The folder a dialog opens on: folder, else its nearest folder that is
    // there, else the home folder.
    static juce::File ExistingFolder(const juce::File& folder);

    // The extension a saved file gets when its name lacks it: that of a
    // single "*.ext" pattern, else none.
    static juce::String SavedExtension(const juce::String& patterns);

private:
    class KeysToName;
    class NewFolderQuestion;

    void Finish(int result);

    juce::WildcardFileFilter mFilter;
    juce::FileBrowserComponent mBrowser;
    std::unique_ptr<juce::FileChooserDialogBox> mDialog;
    Answer mAnswer;
    juce::Array<juce::File> mChosen;
    juce::String mExtension;
    bool mAskOverwrite;
    std::unique_ptr<KeysToName> mKeysToName;
    std::unique_ptr<NewFolderQuestion> mNewFolder;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Brenvik::JuceBrenvikLib
