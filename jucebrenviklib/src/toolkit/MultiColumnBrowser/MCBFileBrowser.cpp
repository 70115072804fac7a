/*
 * Builds a browser tree from folders on disk and carries out saving, deleting and the upkeep of a
 * list of user folders. The constructor settles the base folder, the root folders and the accepted
 * extensions; CreateDataTree then reads the disk one level at a time through AddFolderContent, and
 * FinalizeTree sorts the result. GetDefaultItem maps the bound parameters to a node, and
 * ParamChanged turns that node into the selection and the outgoing signals. Saving only announces
 * a path through the SaveFile signal, so a connected receiver has to write the file. IsEditable
 * and DeleteItem share the folders from EditableAreas as the limit of what may be changed.
 */
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBFileBrowser.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBFileOperations.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeNode.h"
#include "jucebrenviklib/src/model/Preset/SoundDesignMode.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace fs = std::filesystem;
namespace
{

constexpr const char* kFactoryName = "Factory";
constexpr const char* kUserName = "User";

std::string Lower(std::string text)
{
    // The characters go through unsigned char because std::tolower is undefined for negative
    // values, which plain char can give for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The part of a file name from its last "." on; empty without one.
std::string ExtensionOf(const std::string& fileName)
{
    // The dot stays in the result: "Pad.old.wav" gives ".wav", so wanted extensions must carry
    // their dot too.
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

// Every field between the separators, empty ones included.
std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    // "a;;b" gives "a", "" and "b", and an empty text gives one empty field, so callers drop the
    // empty ones themselves.
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start))
    {
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    fields.push_back(text.substr(start));
    return fields;
}

std::string Quoted(const std::string& path)
{
    // An ampersand goes before each quote or ampersand inside the text: a&b becomes "a&&b". The
    // result is used for log lines only, never as a path.
    std::string quoted = "\"";
    for (const char c : path)
    {
        if (c == '"' || c == '&')
            quoted += '&';
        quoted += c;
    }
    return quoted + "\"";
}

std::string Joined(const std::string& a, const std::string& b)
{
    // An empty first part adds no slash, so a relative path does not turn into an absolute one. An
    // empty second part leaves a trailing slash: "/data" and "" give "/data/".
    if (a.empty())
        return b;
    return a.back() == '/' ? a + b : a + "/" + b;
}

bool SamePath(const std::string& a, const std::string& b)
{
    // The comparison works on the text alone and never touches the disk: "a/x/../b" equals "a/b",
    // but links are not resolved, and "a/b/" differs from "a/b" by its trailing slash.
    return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// "Factory" first, "User" last, then categories before leaves, then
// natural order.
bool ComesBefore(const std::unique_ptr<MCBTreeNode>& a, const std::unique_ptr<MCBTreeNode>& b)
{
    const std::string_view an = a->GetDisplayName();
    const std::string_view bn = b->GetDisplayName();
    if (an == kUserName)
        return false;
    if (an == kFactoryName)
        return true;
    if (bn == kUserName)
        return true;
    if (bn == kFactoryName)
        return false;
    if (a->IsLeaf() != b->IsLeaf())
        return !a->IsLeaf();
    return NaturalLess(an, bn);
}

void SortTree(MCBTreeNode& node)
{
    // The same order applies at every depth, so a folder named "User" goes last among its siblings
    // wherever it sits.
    std::stable_sort(node.children.begin(), node.children.end(), ComesBefore);
    for (size_t i = 0; i < node.children.size(); ++i)
    {
        // Sorting moves the children, so each one's stored index is renewed to match its new
        // position.
        node.children[i]->index = i;
        SortTree(*node.children[i]);
    }
}

MCBTreeNode* FirstLeaf(MCBTreeNode* node)
{
    if (node == nullptr)
        return nullptr;
    // A leaf passed in is its own answer. Otherwise the search goes depth first and skips folders
    // that hold no leaf, so the result is null when the whole branch has none.
    if (node->IsLeaf())
        return node;
    for (auto& child : node->children)
        if (MCBTreeNode* leaf = FirstLeaf(child.get()))
            return leaf;
    return nullptr;
}

MCBTreeNode* FindBelow(MCBTreeNode& node, const std::function<bool(const MCBTreeNode&)>& wanted)
{
    // The starting node itself is never tested. A child is tested before its own children, so a
    // folder wins over a matching entry inside it.
    for (auto& child : node.children)
    {
        if (wanted(*child))
            return child.get();
        if (MCBTreeNode* found = FindBelow(*child, wanted))
            return found;
    }
    return nullptr;
}

} // namespace

MCBFileBrowser::MCBFileBrowser(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
    : IMCBBrowser(node, name, shared, {})
{
    // A folder without children fails this filter; leaves always pass.
    mNodeFilter = [](const MCBTreeNode& n) { return n.IsLeaf() || n.HasChildren(); };
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    const auto text = [&](std::string_view attribute)
    { return XMLUtils::GetAttributeWithConstants(shared, attribute, "", node, style, std::string()); };
    const auto has = [&](const char* attribute)
    { return XMLUtils::GetAttribute(attribute, node, style) != nullptr; };

    mUsesSampleFolder = XMLUtils::GetAttributeBool("uses-sample-folder", node, style, false, constants);
    mUserFoldersFile = text("user-folders-file");
    // An editor without a sample manager, or one without a sample folder,
    // keeps the resources folder: an empty text would name the disk's root.
    const std::string sampleFolder =
        mUsesSampleFolder && shared.mSamplesManager != nullptr ? shared.mSamplesManager->GetRootFolder() : "";
    // Joining with an empty text gives the folder its trailing slash.
    mBaseFolder = Joined(sampleFolder.empty() ? mShared.mResourcesFolder : sampleFolder, "");
    if (mBaseFolder.empty() || mBaseFolder.back() != '/')
        mBaseFolder += "/";

    XMLUtils::RequireAttribute(XMLUtils::GetAttribute("root-folder", node, style), __FILE__, __LINE__,
                               "root-folder");
    const std::string rootFolder = text("root-folder");
    // The order matters: index 0 is the factory root and index 1 the user root, and UserAreas and
    // EditableAreas pick them by index. For a root folder "Kits" the entries are "Factory/Kits"
    // and "User/Kits" with the sample folder, and "Kits/Factory" and "Kits/User" otherwise.
    if (GetSettings().usesFactoryUserPath)
    {
        for (const char* category : {kFactoryName, kUserName})
            mRootFolders.push_back(mUsesSampleFolder ? std::string(category) + "/" + rootFolder
                                                     : rootFolder + "/" + category);
    }
    else
        mRootFolders.push_back(rootFolder);

    if (has("wildcards") && has("extensions"))
        BRENVIK_THROW(std::string("[MCBFileBrowser] cannot use both attributes '") + "wildcards" + "' and '" +
                      "extensions" + "' together, prefer using attribute " + "extensions");
    const std::string extensions = text("extensions");
    if (!extensions.empty())
    {
        // Empty fields are dropped, so ".wav;;.aif" or a closing semicolon adds no empty
        // extension, which would match files that have none.
        for (const std::string& field : SplitAt(extensions, ';'))
            if (!field.empty())
                mExtensions.push_back(field);
    }
    else
    {
        BRENVIK_LOG(
            "gui", kLogWarning, name,
            " MCBFileBrowser uses legacy attribute \"wildcards\", should be ported to \"extensions\" and "
            "format should be adapted.");
        // Only fields that begin with a star count, and the star is cut off: "*.wav" becomes
        // ".wav". With neither attribute given the list stays empty, and Accepts then takes every
        // entry.
        if (has("wildcards"))
            for (const std::string& field : SplitAt(text("wildcards"), ';'))
                if (!field.empty() && field.front() == '*')
                    mExtensions.push_back(field.substr(1));
    }
    mIgnoredFolders =
        DeclarativeUI::UIBuilderUtils::GetAttributeList(shared, "ignore-folder", node, style, ";");
    // The word "all" has this effect only as the first entry of the list.
    mIgnoreAllSubfolders = !mIgnoredFolders.empty() && mIgnoredFolders.front() == "all";

    if (XMLUtils::GetAttributeBool("create-user-directory", node, style, false, constants) &&
        GetSettings().usesFactoryUserPath)
    {
        // The directory is a further "User" folder inside the user root. With the root folder
        // "Kits" it is User/Kits/User below the base folder when samples are used, and
        // Kits/User/User otherwise.
        mUserDirectory = mUsesSampleFolder
                             ? Joined(Joined(mBaseFolder, kUserName), rootFolder + "/" + kUserName)
                             : Joined(Joined(mBaseFolder, mRootFolders[1]), kUserName);
        std::error_code error;
        // A false result without an error means the directory was already there, so only a real
        // error stops construction.
        if (!fs::create_directories(mUserDirectory, error))
        {
            if (error)
                BRENVIK_THROW("Could not create folder " + mUserDirectory + ": " + error.message());
            BRENVIK_LOG("init", kLogDebug, "Could not create folder. Path is : ", Quoted(mUserDirectory));
        }
    }
}

MCBFileBrowser::~MCBFileBrowser() = default;

MCBFileBrowser* MCBFileBrowser::Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    return new MCBFileBrowser(node, name, shared);
}

void MCBFileBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    // The popup is another component of the interface, so it can be looked up only once everything
    // is loaded. A component of that name with another type ends loading with an exception.
    IMCBBrowser::InitAfterAllGUILoaded(shared);
    DeclarativeUI::SmartComponent* popup = DeclarativeUI::UIBuilderUtils::GetRequiredComponent(
        shared, "TextInputPopup", getName().toStdString(), "");
    mTextInputPopup = dynamic_cast<TextInputPopup*>(popup);
    if (mTextInputPopup == nullptr)
        BRENVIK_THROW(std::string("Mandatory component ") + "TextInputPopup" + " has wrong type.");
}

std::string MCBFileBrowser::UserFoldersPath() const
{
    // An empty result stands for a browser without a user folder file. The file lies under the
    // resources folder even when the browser shows the sample folder.
    if (mUserFoldersFile.empty())
        return {};
    return Joined(mShared.mResourcesFolder, mUserFoldersFile);
}

std::vector<std::string> MCBFileBrowser::UserAreas() const
{
    // Lists the folders that count as the user's own: the user root, or the single root when there
    // is no factory and user split, then the created user directory and the added user folders.
    std::vector<std::string> areas;
    if (GetSettings().usesFactoryUserPath)
        areas.push_back(Joined(mBaseFolder, mRootFolders[1]));
    else
        areas.push_back(Joined(mBaseFolder, mRootFolders[0]));
    if (!mUserDirectory.empty())
        areas.push_back(mUserDirectory);
    areas.insert(areas.end(), mUserFolders.begin(), mUserFolders.end());
    return areas;
}

std::vector<std::string> MCBFileBrowser::EditableAreas() const
{
    std::vector<std::string> areas = UserAreas();
    // The factory root joins the list only in sound design mode, and only where factory and user
    // roots are separate.
    if (GetSettings().usesFactoryUserPath && GetSoundDesignMode().soundDesignMode)
        areas.push_back(Joined(mBaseFolder, mRootFolders[0]));
    return areas;
}

bool MCBFileBrowser::IsEditable(const MCBTreeNode& node) const
{
    // Both tests have to pass: the factory flag alone says nothing about where a path lies, and
    // the path must also be inside one of the editable folders.
    const bool factoryEditable = GetSoundDesignMode().soundDesignMode;
    return (!node.isFactory || factoryEditable) && IsInsideAnyFolder(EditableAreas(), node.GetPath());
}

// ---- Tree ----

bool MCBFileBrowser::Accepts(const std::string& fileName, bool isFolder,
                             const MCBFileBrowserTreeNode& parent) const
{
    // With "all" ignored, only folders directly under the tree's root pass, so the first column
    // keeps its folders while deeper ones vanish. Reading the first character needs a name that is
    // not empty, which AddFolderContent ensures.
    const bool acceptedFolder =
        isFolder &&
        std::find(mIgnoredFolders.begin(), mIgnoredFolders.end(), fileName) == mIgnoredFolders.end() &&
        fileName.front() != '.' && (!mIgnoreAllSubfolders || parent.parent == nullptr);
    // Case does not matter: "Kick.WAV" matches a wanted ".wav". An empty extension list accepts
    // every entry.
    const std::string extension = Lower(ExtensionOf(fileName));
    const bool matches = std::any_of(mExtensions.begin(), mExtensions.end(),
                                     [&](const std::string& wanted) { return Lower(wanted) == extension; });
    return matches || mExtensions.empty() || acceptedFolder;
}

std::vector<MCBFileBrowserTreeNode*>
MCBFileBrowser::AddFolderContent(MCBFileBrowserTreeNode& parent, const std::string& folder, bool firstLevel)
{
    std::vector<MCBFileBrowserTreeNode*> folders;
    // The folder is named explicitly only for the first column, where the parent is the root and
    // its own path is the base folder, not the folder to read.
    const std::string path = folder.empty() ? parent.GetPath() : folder;
    std::error_code error;
    fs::directory_iterator entries(path, error);
    const auto unreadable = [&]
    {
        BRENVIK_LOG("filesystem", kLogError, "Folder ", Quoted(path),
                    " couldn't be read from the disk. Cannot create data tree", "operator()", __LINE__);
    };
    // An unreadable folder is logged and gives no children; the rest of the tree is still built.
    if (error)
    {
        unreadable();
        return folders;
    }
    for (; entries != fs::directory_iterator(); entries.increment(error))
    {
        if (error)
        {
            unreadable();
            break;
        }
        const fs::directory_entry& entry = *entries;
        const std::string fileName = entry.path().filename().string();
        if (fileName.empty())
            continue;
        // Status errors get their own variable, so one entry that cannot be examined does not look
        // like a failed walk. Such an entry counts as a file.
        std::error_code statusError;
        const bool isFolder = fs::is_directory(entry.path(), statusError);
        // is_directory follows links, so links are turned away separately. Otherwise the walk
        // could follow a link back to a parent folder and never end.
        if (entry.is_symlink(statusError) || !Accepts(fileName, isFolder, parent))
            continue;
        // First-column nodes carry the full path as their name and are marked as path roots;
        // deeper nodes carry only the file name.
        auto node = std::make_unique<MCBFileBrowserTreeNode>(
            fileName, firstLevel ? entry.path().string() : fileName, !isFolder);
        node->depth = parent.depth + 1;
        node->isPathRoot = firstLevel;
        // Both flags pass down from the parent, so they must be right on a folder before its
        // content is read.
        node->isUserFolder = parent.isUserFolder;
        node->isFactory = parent.isFactory;
        MCBFileBrowserTreeNode* added = node.get();
        // The tree owns the node from here on. The plain pointer is handed to the caller only if
        // AddChild accepted the node, and only for folders, since these are what the next level
        // reads.
        if (parent.AddChild(std::move(node)) != MCBTreeNode::kNone && isFolder)
            folders.push_back(added);
    }
    // A failed step leaves the iterator at its end, which stops the loop, so the error is reported
    // here. The entries found before it stay in the tree.
    if (error)
        unreadable();
    return folders;
}

std::unique_ptr<MCBTreeNode> MCBFileBrowser::CreateDataTree()
{
    // The list is read from its file at each build and replaces the one in memory, so a change
    // that was not saved first is lost here.
    mUserFolders = ReadUserFolderList(UserFoldersPath());
    std::error_code error;
    // Only a missing base folder together with an empty user folder list gives no tree. The link
    // status is used, so a link counts as present even if its target is gone.
    if (!fs::exists(fs::symlink_status(mBaseFolder, error)) && mUserFolders.empty())
    {
        BRENVIK_LOG("filesystem", kLogError, "Root folder ", Quoted(mBaseFolder),
                    "not found on disk. Cannot create data tree", "CreateDataTree", __LINE__);
        return nullptr;
    }
    auto root = std::make_unique<MCBFileBrowserTreeNode>(mBaseFolder, mBaseFolder, false);
    // Depth -1 for the root makes the first column depth 0, the depth that the user folder checks
    // in DeleteItem and DeleteItemWithConfirmation look for.
    root->depth = -1;
    root->isPathRoot = true;
    std::vector<MCBFileBrowserTreeNode*> level;
    for (const std::string& rootFolder : mRootFolders)
    {
        const std::string path = Joined(mBaseFolder, rootFolder);
        if (fs::is_directory(path, error))
        {
            // Marks where this root folder's entries begin, so that the loop below leaves those of
            // earlier root folders alone.
            const size_t first = root->ChildCount();
            std::vector<MCBFileBrowserTreeNode*> made = AddFolderContent(*root, path, true);
            level.insert(level.end(), made.begin(), made.end());
            // Files of the first column are factory content only under a
            // factory root, as folders are.
            for (size_t i = first; i < root->ChildCount(); ++i)
                if (root->children[i]->IsLeaf())
                    root->children[i]->isFactory =
                        root->children[i]->GetPath().find(std::string("/") + kFactoryName + "/") !=
                        std::string::npos;
        }
        else
            BRENVIK_LOG("filesystem", kLogError, "Folder ", path,
                        " not found on disk. Cannot create data tree", "CreateDataTree", __LINE__);
    }
    for (const std::string& userFolder : mUserFolders)
    {
        // A folder that is missing, such as one on an unplugged drive, is left out of the tree but
        // stays in the list, so it can return at a later build.
        if (!fs::is_directory(userFolder, error))
        {
            BRENVIK_LOG("filesystem", kLogWarning, "Folder ", Quoted(userFolder),
                        " not found on disk. Did not add it to the data-tree.", "CreateDataTree", __LINE__);
            continue;
        }
        auto node = std::make_unique<MCBFileBrowserTreeNode>(userFolder, userFolder, false);
        node->depth = 0;
        node->isPathRoot = true;
        node->isUserFolder = true;
        MCBFileBrowserTreeNode* added = node.get();
        if (root->AddChild(std::move(node)) != MCBTreeNode::kNone)
            level.push_back(added);
    }
    // At this point the list holds just the folders of the first column. "/data/Factory/Kits/Bass"
    // is marked and "/data/User/Kits/Bass" is not. This has to happen before the loop below,
    // because AddFolderContent copies the flag to everything underneath.
    for (MCBFileBrowserTreeNode* node : level)
        node->isFactory = node->GetPath().find(std::string("/") + kFactoryName + "/") != std::string::npos;
    // Each round reads the folders of one depth and gathers those of the next; it ends when a
    // depth has no more folders.
    while (!level.empty())
    {
        std::vector<MCBFileBrowserTreeNode*> next;
        for (MCBFileBrowserTreeNode* node : level)
        {
            std::vector<MCBFileBrowserTreeNode*> made = AddFolderContent(*node, {}, false);
            next.insert(next.end(), made.begin(), made.end());
        }
        level.swap(next);
    }
    return root;
}

void MCBFileBrowser::FinalizeTree(MCBTreeNode& root)
{
    SortTree(root);
}

bool MCBFileBrowser::IsBound(size_t position) const
{
    return FindControllerAt(position) != nullptr;
}

std::string MCBFileBrowser::ParameterText(size_t position) const
{
    const IParameterController* controller = FindControllerAt(position);
    return controller != nullptr ? controller->GetDataAsText() : std::string();
}

MCBTreeNode* MCBFileBrowser::GetDefaultItem()
{
    // The bound path parameter decides first, then the bound name parameter, then the configured
    // default item. The result can be null, for example when there is no tree or no leaf in it.
    MCBTreeNode* root = GetRoot();
    const auto fallback = [&]
    {
        mDefaultItemMissing = true;
        return FirstLeaf(root);
    };
    if (IsBound(kMCBSelectedItem))
    {
        std::string wanted = ParameterText(kMCBSelectedItem);
        if (wanted.empty())
        {
            // With an empty parameter a configured dummy item comes before the default item, and
            // is not counted as missing.
            if (!GetSettings().dummyItem.empty() && root != nullptr)
            {
                mDefaultItemMissing = false;
                return FindBelow(*root, [](const MCBTreeNode& n) { return n.isDummy; });
            }
            if (GetSettings().defaultItem.empty())
                return fallback();
            // The default item is given relative to the base folder, while nodes are compared by
            // their full path.
            wanted = Joined(mBaseFolder, GetSettings().defaultItem);
        }
        if (root != nullptr)
            if (MCBTreeNode* found =
                    FindBelow(*root, [&](const MCBTreeNode& n) { return SamePath(n.GetPath(), wanted); }))
            {
                mDefaultItemMissing = false;
                return found;
            }
        return fallback();
    }
    if (IsBound(kMCBSelectedItemName))
    {
        mDefaultItemMissing = false;
        const std::string wanted = ParameterText(kMCBSelectedItemName);
        if (root == nullptr)
            return nullptr;
        // Names are matched on leaves only, and the first match in tree order wins when several
        // folders hold the same name. An unknown name gives the first leaf without marking the
        // item as missing.
        if (MCBTreeNode* found = FindBelow(*root, [&](const MCBTreeNode& n)
                                           { return n.IsLeaf() && n.GetDisplayName() == wanted; }))
            return found;
        return FirstLeaf(root);
    }
    if (GetSettings().defaultItem.empty())
        return fallback();
    mDefaultItemMissing = false;
    return root;
}

void MCBFileBrowser::ParamChanged(uint32_t paramId)
{
    // An early return here also skips the base class.
    if (mWritingParameters || paramId == IViewControlled::kNoParamId || GetRoot() == nullptr)
        return;
    const std::vector<uint32_t>& ids = GetParamIds();
    if (ids.size() > kMCBSelectedItem && ids[kMCBSelectedItem] == paramId)
    {
        MCBBrowserTree& tree = GetTree();
        tree.selectedNode = GetDefaultItem();
        // The earlier pre-selected node is replaced along with the selection, so both refer to the
        // same item.
        if (GetSettings().preSelection)
            tree.preSelectedNode = tree.selectedNode;
        MCBTreeNode* node = tree.selectedNode;
        // The root has no parent and is no item, so no signals go out for it.
        if (node != nullptr && node->parent != nullptr)
        {
            if (mDefaultItemMissing)
            {
                EmitItemSignal(MCBItemPathChanged, "");
                EmitItemSignal(MCBItemNameChanged,
                               IsLegacyActivated()
                                   ? std::string()
                                   : fs::path(ParameterText(kMCBSelectedItem)).stem().string());
                EmitItemSignal(MCBParentItemNameChanged, "");
                EmitItemSignal(MCBFirstColumnItemNameChanged, "");
            }
            else
            {
                const MCBTreeNode* first = node;
                // Climbs until the parent is the root. For root, Bass, Deep, Sub.wav it stops at
                // Bass, the entry in the first column; a node already in that column is its own
                // result.
                while (first->parent != nullptr && first->parent->parent != nullptr)
                    first = first->parent;
                EmitItemSignal(MCBItemPathChanged, std::string(node->GetName()));
                EmitItemSignal(MCBItemNameChanged, std::string(node->GetDisplayName()));
                EmitItemSignal(MCBParentItemNameChanged, std::string(node->parent->GetDisplayName()));
                EmitItemSignal(MCBFirstColumnItemNameChanged, std::string(first->GetDisplayName()));
            }
        }
        // The columns are refreshed after the selection has been replaced, so that they are drawn
        // from the new one.
        GetNavigator().RefreshColumns();
        SyncColumns();
    }
    IMCBBrowser::ParamChanged(paramId);
}

ItemInfo MCBFileBrowser::GetItemInfo(uint64_t column, uint64_t index)
{
    ItemInfo info = IMCBBrowser::GetItemInfo(column, index);
    const auto* node = dynamic_cast<const MCBFileBrowserTreeNode*>(GetNodeAt(column, index));
    if (node == nullptr)
        return info;
    // Factory content only while the sound-design mode edits it, and never
    // outside the browser's own folders.
    if (node->isUserFolder)
        info.isDeletable = column == 0;
    else
        info.isDeletable = IsEditable(*node);
    return info;
}

// ---- User folders and file operations ----

void MCBFileBrowser::SaveUserFolderList()
{
    // A failed write is only logged. The list in memory keeps the change until the next
    // CreateDataTree reads the file again.
    if (!WriteUserFolderList(UserFoldersPath(), mUserFolders))
        BRENVIK_LOG("gui", kLogError, "Could not open user folder list JSON file ", mUserFoldersFile,
                    " for saving");
}

void MCBFileBrowser::AddUserPath(const std::string& path)
{
    // No value means the folder cannot be used. The user is told through the popup if there is
    // one, and the list stays as it was.
    const std::optional<std::string> canonical = CanonicalUserFolder(path);
    if (!canonical.has_value())
    {
        BRENVIK_LOG("filesystem", kLogError,
                    "Tried to add unsupported user path to MCB : ", getName().toStdString(),
                    ". Error path is : ", path);
        if (MessagePopup* popup = GetMessagePopup())
        {
            popup->SetType(IMessagePopup::kTypeSave);
            popup->SetTitleLabelText("User Folder Error");
            popup->SetMessage(
                "Hard drives cannot be added as a user folder.\nOnly folders containing audio files "
                "can be added.");
            popup->SetButton(0, "Ok", [] { return true; }, {.visible = true, .closeOnClick = true});
            popup->Show();
        }
        return;
    }
    // A folder already on the list is ignored without a message, and nothing is saved or rebuilt.
    for (const std::string& known : mUserFolders)
        if (SamePath(known, *canonical))
            return;
    mUserFolders.push_back(*canonical);
    // Saving comes before the refresh because CreateDataTree takes the list from the file; the
    // other way round the new folder would be missing from the tree.
    SaveUserFolderList();
    RefreshData();
}

void MCBFileBrowser::RemoveUserPath(const std::string& path, bool refresh)
{
    const std::optional<std::string> canonical = CanonicalUserFolder(path);
    if (!canonical.has_value())
    {
        BRENVIK_LOG("filesystem", kLogError,
                    "Tried to delete unsupported user path to MCB : ", getName().toStdString(),
                    ". Error path is : ", path);
        return;
    }
    const auto found = std::find_if(mUserFolders.begin(), mUserFolders.end(),
                                    [&](const std::string& known) { return SamePath(known, *canonical); });
    // The list is compared in canonical form, and a path that is not on it leaves it unchanged,
    // though it is still saved.
    if (found != mUserFolders.end())
        mUserFolders.erase(found);
    SaveUserFolderList();
    // DeleteItem passes false, so the tree is not rebuilt from here while it still holds a
    // reference to one of its nodes.
    if (refresh)
        RefreshData();
}

void MCBFileBrowser::OnItemAction()
{
    const MCBTreeNode* selected = GetSelectedNode();
    if (selected == nullptr)
        return;
    // Saving over factory content (unless the sound-design mode edits it),
    // or anywhere outside the browser's folders, is refused.
    if (!selected->IsLeaf() || !IsEditable(*selected))
    {
        BRENVIK_LOG("MCBFileBrowser", kLogError,
                    "Refused to save outside the user folders: ", selected->GetPath());
        return;
    }
    // The selected file is handed over for overwriting without a question; only SaveAs asks first.
    SaveImpl(selected->GetPath());
}

void MCBFileBrowser::SaveAs()
{
    // The popup still opens without a user directory; its callback then turns every name down.
    if (mUserDirectory.empty())
        BRENVIK_LOG("init", kLogDebug, "User folder is none. Can't save file.");
    if (mTextInputPopup == nullptr)
        return;
    const MCBTreeNode* selected = GetSelectedNode();
    // The popup keeps the callback and may run it after this browser is gone, so the callback
    // tests the pointer first. The selected node is used only during this call and is not
    // captured, since a rebuild would leave it dangling.
    const juce::Component::SafePointer<MCBFileBrowser> self(this);
    mTextInputPopup->Show(
        [self](const std::string& name)
        {
            if (self == nullptr || name.empty())
                return false;
            MCBFileBrowser& browser = *self.getComponent();
            // Without a user directory there is nowhere safe to write.
            if (browser.mUserDirectory.empty())
                return false;
            // The first accepted extension is the one used for new files.
            const std::string extension =
                browser.mExtensions.empty() ? std::string() : browser.mExtensions.front();
            const std::optional<std::string> target = SaveAsTarget(browser.mUserDirectory, name, extension);
            if (!target.has_value())
                return false;
            std::error_code error;
            // The link status is read without following the link, so even a link with a missing
            // target counts as an existing file and leads to the question.
            if (fs::exists(fs::symlink_status(*target, error)))
            {
                MessagePopup* popup = browser.GetMessagePopup();
                // Without a popup to ask with, nothing is overwritten.
                if (popup == nullptr)
                    return false;
                popup->SetType(IMessagePopup::kTypeSave);
                popup->SetMessage("File '" + name + "' already exists. Do you want to replace it?");
                // The button runs later, when the callback's own variables are gone, so it holds
                // its own copy of the path.
                const std::string path = *target;
                popup->SetButton(0, "Ok",
                                 [self, path]
                                 {
                                     if (self != nullptr)
                                         self->SaveImpl(path);
                                     return true;
                                 },
                                 {.visible = true, .closeOnClick = true});
                popup->SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
                popup->Show();
                return true;
            }
            browser.SaveImpl(*target);
            // Receivers of the save signal can destroy the browser, so it is tested again before
            // it is used.
            if (self != nullptr)
                self->EmitItemSignal(MCBItemNameChanged, name);
            return true;
        },
        "", "Save As", "", 32);
    mTextInputPopup->SetText(selected != nullptr ? std::string(selected->GetDisplayName()) : std::string());
    mTextInputPopup->OpenComponent();
}

void MCBFileBrowser::SaveImpl(const std::string& path)
{
    const juce::Component::SafePointer<MCBFileBrowser> self(this);
    // Where only the name is bound, it is written before the refresh, because GetDefaultItem finds
    // the item through it. "User/Warm Pad.wav" is stored as "Warm Pad".
    if (!IsBound(kMCBSelectedItem) && IsBound(kMCBSelectedItemName))
        WriteParameter(kMCBSelectedItemName, fs::path(path).stem().string());
    // Receivers write the file during this call, so it is on disk when the refresh below reads the
    // folders.
    if (mSaveFileSignal != nullptr)
        (*mSaveFileSignal)(path);
    if (self == nullptr)
        return;
    // By now the save has been announced, so a failing refresh is logged and not passed on to the
    // caller.
    try
    {
        RefreshData();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("filesystem", kLogError, "Folder ", error.what(), "SaveImpl", __LINE__);
    }
}

void MCBFileBrowser::DeleteItemWithConfirmation(MCBTreeNode* node)
{
    if (node == nullptr)
        return;
    const auto* fileNode = dynamic_cast<const MCBFileBrowserTreeNode*>(node);
    // Everything outside the user folders takes the base class's way of confirming; what follows
    // only takes a folder off the list.
    if (fileNode == nullptr || !fileNode->isUserFolder)
    {
        IMCBBrowser::DeleteItemWithConfirmation(node);
        return;
    }
    // Content of a user folder is ignored here, in line with GetItemInfo, which marks only the
    // folder itself as deletable.
    if (node->depth != 0)
        return;
    // The path is copied because the node may be gone by the time the user answers.
    const std::string path = node->GetPath();
    if (std::none_of(mUserFolders.begin(), mUserFolders.end(),
                     [&](const std::string& known) { return SamePath(known, path); }))
        return;
    MessagePopup* popup = GetMessagePopup();
    if (popup == nullptr)
        return;
    popup->SetType(IMessagePopup::kTypeDelete);
    popup->SetTitleLabelText("Remove Folder");
    popup->SetMessage("Are you sure you want to remove this folder (it will not be deleted from the disk) ?");
    const juce::Component::SafePointer<MCBFileBrowser> self(this);
    popup->SetButton(0, "Ok",
                     [self, path]
                     {
                         if (self == nullptr)
                             return true;
                         self->RemoveUserPath(path, true);
                         return true;
                     },
                     {.visible = true, .closeOnClick = true});
    popup->SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    popup->Show();
}

bool MCBFileBrowser::DeleteItem(MCBTreeNode& node)
{
    const std::string path = node.GetPath();
    // A first-column folder that is on the user list is only struck off it; nothing on disk is
    // touched. This test must come before the file removal below, which would work on the disk.
    if (node.depth == 0 && !node.IsLeaf())
        for (const std::string& known : mUserFolders)
            if (SamePath(known, path))
            {
                RemoveUserPath(path, false);
                return true;
            }
    // Factory content is turned down before RemoveUserFile is called, whatever folder it lies in,
    // unless sound design mode is on.
    if (node.isFactory && !GetSoundDesignMode().soundDesignMode)
    {
        BRENVIK_LOG("MCBFileBrowser", kLogError, "Failed to remove file", path,
                    "Error code:", "factory content is never removed");
        return false;
    }
    std::string errorText;
    switch (RemoveUserFile(path, EditableAreas(), errorText))
    {
    case MCBRemoveResult::Removed:
        return true;
    case MCBRemoveResult::Missing:
        // A file that is already missing counts as not removed, but is not logged as an error.
        return false;
    case MCBRemoveResult::Refused:
        errorText = "outside the user folders";
        break;
    case MCBRemoveResult::Failed:
        break;
    }
    BRENVIK_LOG("MCBFileBrowser", kLogError, "Failed to remove file", path, "Error code:", errorText);
    return false;
}

bool MCBFileBrowser::RegisterSignalImpl(const std::string& name)
{
    if (name == "SaveFile")
    {
        // A second request keeps the signal: a new one would cut off the
        // receivers already connected, and the file would go unwritten.
        if (mSaveFileSignal == nullptr)
            mSaveFileSignal = std::make_unique<TextSignal>();
        RegisterSignal(name, e_void_string, mSaveFileSignal.get());
        return true;
    }
    return IMCBBrowser::RegisterSignalImpl(name);
}

bool MCBFileBrowser::RegisterSlotImpl(const std::string& name)
{
    const juce::Component::SafePointer<MCBFileBrowser> self(this);
    // The action runs at once inside the guard, so the slots below may pass their arguments by
    // reference. The name and the safe pointer are copied, because the slots outlive this call.
    const auto guarded = [self, name](auto&& action)
    {
        if (self != nullptr)
            DeclarativeUI::GuardCallback(name.c_str(), [&] { action(*self.getComponent()); });
    };
    if (name == "Save")
    {
        RegisterSlot<void()>(name, e_void_void,
                             [guarded] { guarded([](MCBFileBrowser& b) { b.OnItemAction(); }); });
        return true;
    }
    if (name == "SaveAs")
    {
        RegisterSlot<void()>(name, e_void_void,
                             [guarded] { guarded([](MCBFileBrowser& b) { b.SaveAs(); }); });
        return true;
    }
    if (name == "AddUserFolder")
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string,
                                               [guarded](const std::string& path)
                                               { guarded([&](MCBFileBrowser& b) { b.AddUserPath(path); }); });
        return true;
    }
    if (name == "RemoveUserFolder")
    {
        RegisterSlot<void(const std::string&)>(
            name, e_void_string,
            [guarded](const std::string& path)
            { guarded([&](MCBFileBrowser& b) { b.RemoveUserPath(path, true); }); });
        return true;
    }
    if (name == "DeletePreSelected")
    {
        RegisterSlot<void()>(name, e_void_void, [] {});
        return true;
    }
    // Names not handled above are left to the base class, whose result is returned.
    return IMCBBrowser::RegisterSlotImpl(name);
}

} // namespace Brenvik::JuceBrenvikLib
