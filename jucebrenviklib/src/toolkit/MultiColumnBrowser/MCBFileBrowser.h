#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/IMCBBrowser.h"

namespace Brenvik::JuceBrenvikLib
{

class MCBFileBrowserTreeNode;
class TextInputPopup;

// The multi-column browser over folders on disk ("MCBFileBrowser"): the
// first column shows the "Factory" and "User" variants of its root folder
// (or the root folder alone) and the folders the user added; each further
// column the folder chosen to its left. Files are filtered by extension,
// hidden and ignored folders skipped, empty folders dropped, and every
// column reads "Factory", folders, files (natural order), "User". Saving
// announces the target through "SaveFile"; deleting and saving act only
// inside the user's own folders, never on factory content. Message thread
// only.
class MCBFileBrowser : public IMCBBrowser
{
public:
    // Throws CException for a missing "root-folder" or for "wildcards"
    // together with "extensions".
    MCBFileBrowser(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
    ~MCBFileBrowser() override;

    static MCBFileBrowser* Create(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    // Throws CException without a "MessagePopup" or "TextInputPopup".
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void ParamChanged(uint32_t paramId) override;
    ItemInfo GetItemInfo(uint64_t column, uint64_t index) override;
    void DeleteItemWithConfirmation(MCBTreeNode* node) override;
    bool DeleteItem(MCBTreeNode& node) override;
    // Saves to the selected entry.
    void OnItemAction() override;
    void FinalizeTree(MCBTreeNode& root) override;
    MCBTreeNode* GetDefaultItem() override;
    std::unique_ptr<MCBTreeNode> CreateDataTree() override;

    void SaveAs();
    void SaveImpl(const std::string& path);
    void AddUserPath(const std::string& path);
    void RemoveUserPath(const std::string& path, bool refresh);

    const std::string& GetBaseFolder() const { return mBaseFolder; }
    const std::vector<std::string>& GetRootFolders() const { return mRootFolders; }
    const std::vector<std::string>& GetExtensions() const { return mExtensions; }
    const std::vector<std::string>& GetUserFolders() const { return mUserFolders; }
    const std::string& GetUserDirectory() const { return mUserDirectory; }
    bool IsDefaultItemMissing() const { return mDefaultItemMissing; }
    // The folders whose content the user may change: the "User" root, the
    // single root folder when the browser does not separate factory content,
    // and the user folders.
    std::vector<std::string> UserAreas() const;
    // The user areas, and in the sound-design mode the "Factory" root too.
    std::vector<std::string> EditableAreas() const;

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    std::string UserFoldersPath() const;
    void SaveUserFolderList();
    // Reads one folder into parent; answers the folder nodes it made.
    std::vector<MCBFileBrowserTreeNode*> AddFolderContent(MCBFileBrowserTreeNode& parent,
                                                          const std::string& folder, bool firstLevel);
    bool Accepts(const std::string& fileName, bool isFolder, const MCBFileBrowserTreeNode& parent) const;
    std::string ParameterText(size_t position) const;
    bool IsBound(size_t position) const;
    // Whether node lies in an editable area and is the user's own content,
    // or factory content while the sound-design mode edits the factory.
    bool IsEditable(const MCBTreeNode& node) const;

    using TextSignal = boost::signals2::signal<void(const std::string&)>;

    std::string mBaseFolder;
    std::string mUserDirectory;
    std::vector<std::string> mExtensions;
    std::vector<std::string> mIgnoredFolders;
    bool mIgnoreAllSubfolders = false;
    bool mUsesSampleFolder = false;
    std::string mUserFoldersFile;
    TextInputPopup* mTextInputPopup = nullptr;
    std::vector<std::string> mRootFolders;
    std::vector<std::string> mUserFolders;
    std::unique_ptr<TextSignal> mSaveFileSignal;
};

} // namespace Brenvik::JuceBrenvikLib
