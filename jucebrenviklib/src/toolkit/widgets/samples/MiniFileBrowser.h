#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxView.h"

namespace Brenvik::JuceBrenvikLib
{

class MessagePopup;
class TextInputPopup;

// A combo box naming the current file (element "mini_file_browser"): its
// menu lists the files of the declared folders, with optional save, save
// as, delete and open entries. It reads and writes no file contents: the
// choice and the file to save go out through signals. Message thread only.
class MiniFileBrowser : public ComboboxView
{
public:
    enum EntryType : int32_t
    {
        kFolder = 0,
        kSeparator,
        kSave,
        kSaveAs,
        kDelete,
        kOpen,
    };
    enum EntryFlags : int32_t
    {
        kReadOnly = 1,
        kCreateFolder = 2,
        kHidden = 4,
    };
    struct Entry
    {
        int32_t type = kFolder;
        // The menu text, or the folder's full path.
        std::string text;
        std::string extension;
        int32_t flags = 0;
    };
    static constexpr int kSaveAsNameLimit = 32;

    // Throws CException for a bad child or folder.
    static MiniFileBrowser* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);
    explicit MiniFileBrowser(const std::string& name);
    ~MiniFileBrowser() override;

    void SetEntries(std::vector<Entry> entries, std::vector<std::string> extensions);
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void DrawOverlay(juce::Graphics&) override {}

    // The menu as the files are now; its items act when chosen.
    juce::PopupMenu BuildMenu();
    void RefreshFileList();
    // "prev", "next" or a name to find in the folders.
    void SetFile(const std::string& text);
    virtual void SelectFile(const std::string& path);
    // Current file, signals and shown name, without a parameter write.
    void SelectFileItself(const std::string& path);
    virtual void ShowName(const std::string& name);
    void EmitSaveFile() { mSaveFile(mCurrentFile); }
    void onSaveAsSelected(const std::string& extension);
    // Adds to another widget's menu an item that runs this browser's save as
    // with extension; the item does nothing once the browser is gone.
    void AddSaveAsMenuItem(juce::PopupMenu& menu, const std::string& text, const std::string& extension);
    // The confirmation of a typed name: false keeps the popup open.
    bool ConfirmSaveAs(const std::string& name, const std::string& extension);
    void onDeleteSelected();
    void onOpenSelected();

    // How "Open..." asks for a file: title, patterns, callback with the
    // chosen path (empty: cancelled). Tests replace it.
    std::function<void(const std::string& title, const std::string& patterns,
                       std::function<void(const std::string&)>)>
        chooseFile;

    const std::string& GetCurrentFile() const { return mCurrentFile; }
    const std::set<std::string>& GetKnownFiles() const { return mKnownFiles; }
    const std::vector<Entry>& GetEntries() const { return mEntries; }

protected:
    std::string mEmptySelectionText;

private:
    // The files of folder as listed: "Default" first, then by full path.
    std::vector<std::string> ListFolder(const std::string& folder) const;
    bool IsWritableFolder(const std::string& folder) const;
    std::string WritableTarget() const;
    void Emit(const std::string& path);

    std::vector<Entry> mEntries;
    std::vector<std::string> mExtensions;
    std::set<std::string> mKnownFiles;
    std::string mCurrentFile;
    TextInputPopup* mTextInputPopup = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    std::unique_ptr<juce::FileChooser> mChooser;
    boost::signals2::signal<void(const std::string&)> mSaveFile;
    boost::signals2::signal<void(const std::string&)> mFilePathChanged;
    boost::signals2::signal<void(const std::string&)> mFileNameWithExtensionChanged;
    boost::signals2::signal<void(const std::string&)> mFileNameChanged;
};

// The browser with data parameters: "file-path" takes the chosen path (its
// change does the selection), "file-name" the shown name.
class MiniFileBrowserControlled : public MiniFileBrowser, public IViewControlled
{
public:
    // Throws CException when a bound parameter holds no data.
    MiniFileBrowserControlled(const std::string& name,
                              DeclarativeUI::IParameterControllerGenerator* generator,
                              const std::vector<uint32_t>& paramIds, int32_t pathId, int32_t nameId);
    ~MiniFileBrowserControlled() override;

    void SelectFile(const std::string& path) override;
    void ShowName(const std::string& name) override;
    void ParamChanged(uint32_t paramId) override;

private:
    int32_t mPathId;
    int32_t mNameId;
};

} // namespace Brenvik::JuceBrenvikLib
