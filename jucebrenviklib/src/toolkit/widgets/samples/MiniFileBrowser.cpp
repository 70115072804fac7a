#include "jucebrenviklib/src/toolkit/widgets/samples/MiniFileBrowser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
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

// The extension with its dot, lower case; empty without one.
std::string LowerExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string()
                                    : juce::String(name.substr(dot)).toLowerCase().toStdString();
}

bool SameFolder(const std::string& a, const std::string& b)
{
    std::error_code error;
    return fs::equivalent(a, b, error);
}

std::string ReadText(const XmlNode* node, const char* name, DeclarativeUI::SShared& shared,
                     const char* absent)
{
    return XMLUtils::GetAttributeWithConstants(shared, name, "", node, nullptr, absent);
}

} // namespace

MiniFileBrowser* MiniFileBrowser::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    std::vector<std::string> extensions;
    for (const juce::String& item :
         juce::StringArray::fromTokens(juce::String(ReadText(node, "extension", shared, "")), ";", ""))
        if (item.trim().isNotEmpty())
            extensions.push_back(LowerExtension(item.trim().toStdString()));

    std::vector<Entry> entries;
    const auto flag = [&](const XmlNode* child, const char* attribute)
    { return XMLUtils::GetAttributeBool(attribute, child, nullptr, false, shared.GetNumericConstants()); };
    for (const XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag(NameOf(child));
        Entry entry;
        if (tag == "folder")
        {
            XMLUtils::RequireAttribute(XMLUtils::GetAttribute("path", child, nullptr), __FILE__, __LINE__,
                                       "path");
            const std::string written = ReadText(child, "path", shared, "");
            // Relative to the view's resources, or to the samples' root; an
            // absolute path stays.
            const std::string root =
                flag(child, "is-sample-path")
                    ? (shared.mSamplesManager != nullptr ? shared.mSamplesManager->GetRootFolder()
                                                         : std::string())
                    : shared.mResourcesFolder;
            const fs::path path = fs::path(root) / written;
            entry.type = kFolder;
            entry.text = path.lexically_normal().string();
            entry.flags = (flag(child, "is-read-only") ? kReadOnly : 0) |
                          (flag(child, "create-if-doesnt-exist") ? kCreateFolder : 0) |
                          (flag(child, "dont-show-in-list") ? kHidden : 0);
            std::error_code error;
            if (fs::exists(entry.text, error) && !fs::is_directory(entry.text, error))
                BRENVIK_THROW("MiniFileBrowser : folder path " + entry.text + " is not a directory.");
            if (!fs::exists(entry.text, error) && (entry.flags & kCreateFolder) == 0)
                BRENVIK_THROW(
                    "MiniFileBrowser : folder path " + entry.text +
                    " doesn't exist. Add create-if-doesnt-exist=\"1\" to this node to force creating "
                    "the folder at runtime.");
        }
        else if (tag == "separator")
            entry.type = kSeparator;
        else if (tag == "save")
            entry = {kSave, ReadText(child, "text", shared, "Save"), {}, 0};
        else if (tag == "save_as")
        {
            entry = {kSaveAs, ReadText(child, "text", shared, "Save as..."), {}, 0};
            if (extensions.size() == 1)
                entry.extension = extensions.front();
            else
            {
                XMLUtils::RequireAttribute(XMLUtils::GetAttribute("extension", child, nullptr), __FILE__,
                                           __LINE__, "extension");
                entry.extension = LowerExtension(ReadText(child, "extension", shared, ""));
            }
        }
        else if (tag == "delete")
            entry = {kDelete, ReadText(child, "text", shared, "Delete"), {}, 0};
        else if (tag == "open")
            entry = {kOpen, ReadText(child, "text", shared, "Open..."), {}, 0};
        else if (tag == "multiple_params")
            continue;
        else
            BRENVIK_THROW("MiniFileBrowser : invalid sub-node " + tag);
        entries.push_back(std::move(entry));
    }

    // The titled parameters take their roles; the element's own "param"
    // is the file path when no title names one.
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> roles = IViewControlledWithParamList::GetParamIdsFromNames(
        nullptr, 2, {"file-path", "file-name"}, parameters.ids, parameters.names);
    if (roles[0] == IViewControlled::kNoParamId && XMLUtils::GetAttribute("param", node, nullptr) != nullptr)
        roles[0] = static_cast<uint32_t>(parameters.id);
    std::vector<uint32_t> bound;
    for (const uint32_t id : roles)
        if (id != IViewControlled::kNoParamId)
            bound.push_back(id);
    std::unique_ptr<MiniFileBrowser> browser;
    if (bound.empty())
        browser = std::make_unique<MiniFileBrowser>(name);
    else
        browser = std::make_unique<MiniFileBrowserControlled>(
            name, shared.mGenerator, bound, static_cast<int32_t>(roles[0]), static_cast<int32_t>(roles[1]));
    browser->mEmptySelectionText = ReadText(node, "empty-selection-text", shared, "");
    browser->SetUpDropDown(node, shared);
    browser->SetEntries(std::move(entries), std::move(extensions));
    return browser.release();
}

MiniFileBrowser::MiniFileBrowser(const std::string& name) : ComboboxView(name)
{
    RegisterSignal("SaveFile", e_void_string, &mSaveFile);
    RegisterSignal("FilePathChanged", e_void_string, &mFilePathChanged);
    RegisterSignal("FileNameWithExtensionChanged", e_void_string, &mFileNameWithExtensionChanged);
    RegisterSignal("FileNameChanged", e_void_string, &mFileNameChanged);
    const juce::Component::SafePointer<MiniFileBrowser> self(this);
    RegisterSlot("SetFile", e_void_string,
                 std::function<void(const std::string&)>(
                     [self](const std::string& text)
                     {
                         if (self != nullptr)
                             DeclarativeUI::GuardCallback("MiniFileBrowser::SetFile",
                                                          [&] { self->SetFile(text); });
                     }));
    RegisterSlot("SetFilePath", e_void_string,
                 std::function<void(const std::string&)>(
                     [self](const std::string& path)
                     {
                         std::error_code error;
                         if (self != nullptr && fs::exists(path, error))
                             DeclarativeUI::GuardCallback("MiniFileBrowser::SetFilePath",
                                                          [&] { self->SelectFileItself(path); });
                     }));
    RegisterSlot("ResetFileName", e_void_void,
                 std::function<void()>(
                     [self]
                     {
                         if (self == nullptr)
                             return;
                         self->mFileNameWithExtensionChanged("");
                         self->mFileNameChanged("");
                         self->ShowName("");
                     }));
}

MiniFileBrowser::~MiniFileBrowser() = default;

void MiniFileBrowser::SetEntries(std::vector<Entry> entries, std::vector<std::string> extensions)
{
    mEntries = std::move(entries);
    mExtensions = std::move(extensions);
}

void MiniFileBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    ComboboxView::InitAfterAllGUILoaded(shared);
    const auto has = [&](int32_t type) {
        return std::any_of(mEntries.begin(), mEntries.end(),
                           [type](const Entry& e) { return e.type == type; });
    };
    if (has(kSaveAs))
    {
        mTextInputPopup = dynamic_cast<TextInputPopup*>(DeclarativeUI::UIBuilderUtils::GetRequiredComponent(
            shared, "TextInputPopup", "MiniFileBrowser", ""));
        if (!std::any_of(mEntries.begin(), mEntries.end(),
                         [](const Entry& e) { return e.type == kFolder && (e.flags & kReadOnly) == 0; }))
            BRENVIK_THROW("[MiniFileBrowser] You're adding a SaveAs option but all folders are read only.");
    }
    const auto popup = shared.mComponents.find("MessagePopup");
    if (popup != shared.mComponents.end())
        mMessagePopup = dynamic_cast<MessagePopup*>(popup->second);
    else if (has(kDelete))
        BRENVIK_THROW("Mandatory component MessagePopup not found");
    RefreshFileList();
    ShowName(fs::path(mCurrentFile).stem().string());
}

std::vector<std::string> MiniFileBrowser::ListFolder(const std::string& folder) const
{
    std::vector<std::string> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        if (!it->is_regular_file(error))
            continue;
        const std::string name = it->path().filename().string();
        if (name == ".DS_Store")
            continue;
        if (!mExtensions.empty() &&
            std::find(mExtensions.begin(), mExtensions.end(), LowerExtension(name)) == mExtensions.end())
            continue;
        files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end(),
              [](const std::string& a, const std::string& b)
              {
                  const bool aDefault = fs::path(a).stem() == "Default";
                  const bool bDefault = fs::path(b).stem() == "Default";
                  return aDefault != bDefault ? aDefault : a < b;
              });
    return files;
}

void MiniFileBrowser::RefreshFileList()
{
    mKnownFiles.clear();
    for (const Entry& entry : mEntries)
        if (entry.type == kFolder)
            for (const std::string& file : ListFolder(entry.text))
                mKnownFiles.insert(file);
}

bool MiniFileBrowser::IsWritableFolder(const std::string& folder) const
{
    return std::any_of(mEntries.begin(), mEntries.end(),
                       [&](const Entry& e) {
                           return e.type == kFolder && (e.flags & kReadOnly) == 0 &&
                                  SameFolder(e.text, folder);
                       });
}

std::string MiniFileBrowser::WritableTarget() const
{
    for (auto it = mEntries.rbegin(); it != mEntries.rend(); ++it)
        if (it->type == kFolder && (it->flags & kReadOnly) == 0)
            return it->text;
    return {};
}

juce::PopupMenu MiniFileBrowser::BuildMenu()
{
    juce::PopupMenu menu;
    mKnownFiles.clear();
    const juce::Component::SafePointer<MiniFileBrowser> self(this);
    const auto act = [self](const char* where, std::function<void(MiniFileBrowser&)> body)
    {
        return [self, where, body]
        {
            if (self != nullptr)
                DeclarativeUI::GuardCallback(where, [&] { body(*self); });
        };
    };
    for (const Entry& entry : mEntries)
    {
        switch (entry.type)
        {
        case kFolder:
        {
            std::error_code error;
            if (!fs::is_directory(entry.text, error) && (entry.flags & kCreateFolder) != 0 &&
                !fs::exists(entry.text, error))
                fs::create_directories(entry.text, error);
            if (!fs::is_directory(entry.text, error))
            {
                BRENVIK_LOG("gui", kLogError, "[MiniFileBroswer] Trying to read in an invalid path ",
                            entry.text);
                break;
            }
            for (const std::string& file : ListFolder(entry.text))
            {
                mKnownFiles.insert(file);
                if ((entry.flags & kHidden) == 0)
                    menu.addItem(
                        fs::path(file).stem().string(), true, file == mCurrentFile,
                        act("MiniFileBrowser::Select", [file](MiniFileBrowser& b) { b.SelectFile(file); }));
            }
            break;
        }
        case kSeparator:
            menu.addSeparator();
            break;
        case kSave:
            if (!mCurrentFile.empty())
                menu.addItem(entry.text,
                             act("MiniFileBrowser::Save", [](MiniFileBrowser& b) { b.EmitSaveFile(); }));
            break;
        case kSaveAs:
        {
            const std::string extension = entry.extension;
            menu.addItem(entry.text, act("MiniFileBrowser::SaveAs",
                                         [extension](MiniFileBrowser& b) { b.onSaveAsSelected(extension); }));
            break;
        }
        case kDelete:
            if (!mCurrentFile.empty() && IsWritableFolder(fs::path(mCurrentFile).parent_path().string()))
                menu.addItem(entry.text, act("MiniFileBrowser::Delete",
                                             [](MiniFileBrowser& b) { b.onDeleteSelected(); }));
            break;
        default:
            menu.addItem(entry.text,
                         act("MiniFileBrowser::Open", [](MiniFileBrowser& b) { b.onOpenSelected(); }));
            break;
        }
    }
    return menu;
}

void MiniFileBrowser::mouseDown(const juce::MouseEvent&)
{
    DeclarativeUI::GuardCallback("MiniFileBrowser::mouseDown",
                                 [&]
                                 {
                                     const juce::Component::SafePointer<MiniFileBrowser> self(this);
                                     juce::PopupMenu menu = BuildMenu();
                                     // Drawn as the browser is, not with the default look.
                                     menu.setLookAndFeel(&getLookAndFeel());
                                     menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                                                        [self](int)
                                                        {
                                                            if (self != nullptr)
                                                                self->mouseExit(
                                                                    self->MakeSyntheticMouseEvent());
                                                        });
                                 });
}

void MiniFileBrowser::SetFile(const std::string& text)
{
    if (text == "prev" || text == "next")
    {
        RefreshFileList();
        if (mKnownFiles.size() < 2)
            return;
        auto current = mKnownFiles.find(mCurrentFile);
        if (text == "next")
            SelectFile(current == mKnownFiles.end() || std::next(current) == mKnownFiles.end()
                           ? *mKnownFiles.begin()
                           : *std::next(current));
        else
            SelectFile(current == mKnownFiles.end() || current == mKnownFiles.begin() ? *mKnownFiles.rbegin()
                                                                                      : *std::prev(current));
        return;
    }
    // A name, never a way out of the folders.
    if (!IsSafePathComponent(text))
        return;
    for (const Entry& entry : mEntries)
    {
        std::error_code error;
        const std::string path = (fs::path(entry.text) / text).string();
        if (entry.type == kFolder && fs::exists(path, error))
        {
            SelectFile(path);
            return;
        }
    }
}

void MiniFileBrowser::SelectFile(const std::string& path)
{
    SelectFileItself(path);
}

void MiniFileBrowser::Emit(const std::string& path)
{
    mFilePathChanged(path);
    mFileNameWithExtensionChanged(path.empty() ? std::string() : fs::path(path).filename().string());
    mFileNameChanged(path.empty() ? std::string() : fs::path(path).stem().string());
}

void MiniFileBrowser::SelectFileItself(const std::string& path)
{
    mCurrentFile = path;
    Emit(path);
    ShowName(path.empty() ? std::string() : fs::path(path).stem().string());
}

void MiniFileBrowser::ShowName(const std::string& name)
{
    std::string shown = name.empty() ? mEmptySelectionText : name;
    SetDisplayedText(shown);
}

void MiniFileBrowser::AddSaveAsMenuItem(juce::PopupMenu& menu, const std::string& text,
                                        const std::string& extension)
{
    const juce::Component::SafePointer<MiniFileBrowser> self(this);
    menu.addItem(juce::String::fromUTF8(text.c_str()),
                 [self, extension]
                 {
                     if (self != nullptr)
                         DeclarativeUI::GuardCallback("MiniFileBrowser::SaveAs",
                                                      [&] { self->onSaveAsSelected(extension); });
                 });
}

void MiniFileBrowser::onSaveAsSelected(const std::string& extension)
{
    if (mTextInputPopup == nullptr)
        return;
    const juce::Component::SafePointer<MiniFileBrowser> self(this);
    mTextInputPopup->Show(
        [self, extension](const std::string& name)
        {
            bool accepted = false;
            if (self != nullptr)
                DeclarativeUI::GuardCallback("MiniFileBrowser::SaveAs",
                                             [&] { accepted = self->ConfirmSaveAs(name, extension); });
            return accepted;
        },
        fs::path(mCurrentFile).stem().string(), "Save As", "", kSaveAsNameLimit);
    mTextInputPopup->IMessagePopup::Show();
}

bool MiniFileBrowser::ConfirmSaveAs(const std::string& name, const std::string& extension)
{
    // Separators and control characters are refused too: the name stays
    // one file of the target folder.
    if (name.empty() || CheckNameValidity(name) != kNameValid || !IsSafePathComponent(name + extension))
        return false;
    const std::string folder = WritableTarget();
    if (folder.empty())
        return false;
    const fs::path path = fs::path(folder) / (name + extension);
    if (!SameFolder(path.parent_path().string(), folder))
        return false;
    const std::string target = path.string();
    std::error_code error;
    if (fs::exists(target, error) && mMessagePopup != nullptr)
    {
        mMessagePopup->Reset(IMessagePopup::kTypeSave);
        mMessagePopup->SetTitleLabelText("Save As");
        mMessagePopup->SetMessage("File '" + name + "' already exists. Do you want to replace it?");
        const juce::Component::SafePointer<MiniFileBrowser> self(this);
        mMessagePopup->SetButton(0, "Ok",
                                 [self, target]
                                 {
                                     if (self != nullptr)
                                     {
                                         self->mSaveFile(target);
                                         self->SelectFile(target);
                                     }
                                     return true;
                                 },
                                 {.visible = true, .closeOnClick = true});
        mMessagePopup->SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
        mMessagePopup->Show();
        return true;
    }
    mSaveFile(target);
    SelectFile(target);
    return true;
}

void MiniFileBrowser::onDeleteSelected()
{
    if (mMessagePopup == nullptr || mCurrentFile.empty())
        return;
    // The file asked about, whatever is current when the answer comes.
    const std::string target = mCurrentFile;
    mMessagePopup->Reset(IMessagePopup::kTypeDelete);
    mMessagePopup->SetTitleLabelText("Delete");
    mMessagePopup->SetMessage("Are you sure you want to remove this file?");
    const juce::Component::SafePointer<MiniFileBrowser> self(this);
    mMessagePopup->SetButton(
        0, "Ok",
        [self, target]
        {
            if (self == nullptr)
                return true;
            std::error_code error;
            if (!self->IsWritableFolder(fs::path(target).parent_path().string()) ||
                !fs::is_regular_file(target, error) || !fs::remove(target, error))
                BRENVIK_LOG("MiniFileBrowser", kLogError, "Failed to remove file", target, "Error code:",
                            error ? error.message() : std::string("not a file of a writable folder"));
            self->SelectFileItself("");
            return true;
        },
        {.visible = true, .closeOnClick = true});
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    mMessagePopup->Show();
}

void MiniFileBrowser::onOpenSelected()
{
    std::string patterns;
    if (!mExtensions.empty())
    {
        patterns = "*";
        for (const std::string& extension : mExtensions)
            patterns += ";*" + extension;
    }
    const juce::Component::SafePointer<MiniFileBrowser> self(this);
    const auto done = [self](const std::string& path)
    {
        if (self != nullptr && !path.empty())
            DeclarativeUI::GuardCallback("MiniFileBrowser::Open", [&] { self->SelectFile(path); });
    };
    if (chooseFile)
    {
        chooseFile("Find a file", patterns, done);
        return;
    }
    mChooser = std::make_unique<juce::FileChooser>("Find a file", juce::File(), patterns, false);
    mChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [done](const juce::FileChooser& chooser)
                          { done(chooser.getResult().getFullPathName().toStdString()); });
}

// ---- Controlled ----

MiniFileBrowserControlled::MiniFileBrowserControlled(const std::string& name,
                                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                                     const std::vector<uint32_t>& paramIds, int32_t pathId,
                                                     int32_t nameId)
    : MiniFileBrowser(name), IViewControlled(generator, paramIds, this), mPathId(pathId), mNameId(nameId)
{
    if (IParameterController* path = FindBoundController(mPathId); path != nullptr && !path->IsDataParam())
        BRENVIK_THROW("MiniFileBrowser : file path param must be a data.");
    if (IParameterController* shown = FindBoundController(mNameId); shown != nullptr && !shown->IsDataParam())
        BRENVIK_THROW("MiniFileBrowser : file name param must be a data.");
}

MiniFileBrowserControlled::~MiniFileBrowserControlled() = default;

void MiniFileBrowserControlled::SelectFile(const std::string& path)
{
    if (FindBoundController(mPathId) == nullptr)
    {
        MiniFileBrowser::SelectFile(path);
        return;
    }
    // The echo does the selection.
    SetParamData(mPathId, path.data(), static_cast<uint32_t>(path.size()), true);
}

void MiniFileBrowserControlled::ShowName(const std::string& name)
{
    if (FindBoundController(mNameId) == nullptr)
    {
        MiniFileBrowser::ShowName(name);
        return;
    }
    SetParamString(mNameId, name, true);
}

void MiniFileBrowserControlled::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback("MiniFileBrowserControlled::ParamChanged",
                                 [&]
                                 {
                                     IParameterController* controller =
                                         FindBoundController(static_cast<int32_t>(paramId));
                                     if (controller == nullptr)
                                         return;
                                     const std::string text = controller->GetDataAsText();
                                     if (static_cast<int32_t>(paramId) == mPathId)
                                         SelectFileItself(text);
                                     else if (static_cast<int32_t>(paramId) == mNameId)
                                         MiniFileBrowser::ShowName(text);
                                 });
}

} // namespace Brenvik::JuceBrenvikLib
