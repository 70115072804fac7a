/*
 * Opens a dialog for a file, several files or a folder when a slot is called or a named child is
 * clicked, and reports the choice through signals. OpenBrowser picks the start folder and passes
 * on a callback; the result comes back through it to AcceptChoice, which checks the choice, stores
 * its folder in the bound parameter and emits. ParamChanged goes the other way and takes the start
 * folder from that parameter. As the dialog is asynchronous, its callback and the slots hold a
 * SafePointer and do nothing once the navigator is gone.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/FileNavigator.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "basictools/files/SystemFolders.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// A path from a view file, a preset or the plug-in state: only an absolute
// one names a file (the toolkit's File takes no relative path).
juce::File CheckedFile(const std::string& path)
{
    // An empty File stands for "no usable path", and the callers test for it. "samples/kick.wav"
    // gives that empty value.
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

// A missing attribute gives empty text; a present one has its constants replaced.
std::string ElementText(const XmlNode* node, const char* name, DeclarativeUI::SShared& shared)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    return attribute == nullptr ? std::string() : shared.ReplaceConstants(ValueOf(attribute));
}

} // namespace

FileNavigator* FileNavigator::Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared)
{
    // Stays empty without a "param" attribute, and StoreFolderOf then has nowhere to write.
    std::vector<uint32_t> ids;
    if (node->first_attribute("param") != nullptr)
    {
        const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
        // Only the first parameter stores the folder.
        if (!parameters.ids.empty())
            ids.push_back(parameters.ids.front());
    }
    const XmlAttribute* wildcard = node->first_attribute("wildcard");
    // Held by a unique_ptr so that an exception while the remaining attributes are read frees the
    // navigator; release() passes it to the caller at the end.
    auto navigator = std::make_unique<FileNavigator>(
        name, wildcard != nullptr ? std::string(ValueOf(wildcard)) : std::string("*"), shared.mGenerator,
        ids);

    std::string programData;
    GetSystemFolder(kSystemFolderProgramData, programData);
    // Must be set before the loop, as a default-path may contain this constant. It remains in the
    // shared table afterwards.
    shared.mStringConstants["__PROGRAM_DATA__"] = programData;
    // The attribute may be repeated, and the first absolute path that exists wins. Given "lib",
    // "/none" and "/data" with only "/data" on disk, the first is dropped as relative and the
    // second as missing. If none fits, the home folder set by the constructor remains.
    for (const XmlAttribute* path = node->first_attribute("default-path"); path != nullptr;
         path = path->next_attribute("default-path"))
    {
        const juce::File location = CheckedFile(shared.ReplaceConstants(ValueOf(path)));
        if (location != juce::File() && location.exists())
        {
            navigator->mDefaultLocation = location;
            break;
        }
    }
    // A title is replaced only if its attribute is present, so an absent one keeps the member's
    // initial value while an empty one clears it.
    for (const auto& [attribute, title] :
         {std::pair{"file-navigator-title", &navigator->mFileTitle},
          std::pair{"multifile-navigator-title", &navigator->mMultiFileTitle},
          std::pair{"folder-navigator-title", &navigator->mFolderTitle}})
        if (node->first_attribute(attribute) != nullptr)
            *title = ElementText(node, attribute, shared);
    navigator->mSelectorName = ElementText(node, "selector-name", shared);
    return navigator.release();
}

// Both locations start at the user's home folder; Create may then change the default one and
// ParamChanged the current one.
FileNavigator::FileNavigator(const std::string& name, const std::string& wildcard,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this),
      ISmartComponentListener(name + "_Listener"),
      mDefaultLocation(juce::File::getSpecialLocation(juce::File::userHomeDirectory)),
      mCurrentLocation(mDefaultLocation), mWildcard(wildcard)
{
    // The slots capture this pointer instead of a bare one, because it turns null when the
    // component is deleted.
    const juce::Component::SafePointer<FileNavigator> self(this);
    const auto opener = [self](Kind kind)
    {
        return std::function<void()>(
            [self, kind]
            {
                if (self != nullptr)
                    DeclarativeUI::GuardCallback("FileNavigator::Open",
                                                 [&] { self->OpenBrowser(kind, true); });
            });
    };
    RegisterSlot("OpenFileBrowser", e_void_void, opener(Kind::kFile));
    RegisterSlot("OpenMultiFileBrowser", e_void_void, opener(Kind::kMultipleFiles));
    RegisterSlot("OpenFolderBrowser", e_void_void, opener(Kind::kFolder));
    // Zero and negative values switch the default path off; any positive value switches it on.
    RegisterSlot("UseDefaultPath", e_void_int,
                 std::function<void(int)>(
                     [self](int use)
                     {
                         if (self != nullptr)
                             self->mUseDefaultPath = use > 0;
                     }));
    RegisterSignal("FileChanged", e_void_string, &mFileChanged);
    RegisterSignal("MultiFileChanged", e_void_string, &mMultiFileChanged);
    RegisterSignal("FolderChanged", e_void_string, &mFolderChanged);
    RegisterSignal("FileChangedVoid", e_void_void, &mFileChangedVoid);
}

// The selector holds this object as a listener, so it is removed before the memory goes away and a
// later click cannot reach it.
FileNavigator::~FileNavigator()
{
    if (mSelector != nullptr)
        mSelector->RemoveListener(this);
}

const std::string& FileNavigator::GetTitle(Kind kind) const
{
    switch (kind)
    {
    case Kind::kFile:
        return mFileTitle;
    case Kind::kMultipleFiles:
        return mMultiFileTitle;
    default:
        return mFolderTitle;
    }
}

void FileNavigator::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // Once a selector is found, further calls stop here and the listener is not added twice. If
    // the child was not found, the next call looks again.
    if (mSelectorName.empty() || mSelector != nullptr)
        return;
    mSelector = GetChild(mSelectorName, false);
    if (mSelector != nullptr)
        mSelector->AddListener(this);
}

void FileNavigator::onSmartComponentClicked(DeclarativeUI::SmartComponent* clicked, const juce::MouseEvent&)
{
    // Clicks from any component other than the selector are ignored. The null test comes first,
    // since mSelector may be null too.
    if (clicked != nullptr && clicked == mSelector)
        DeclarativeUI::GuardCallback("FileNavigator::onSmartComponentClicked",
                                     [&] { OpenBrowser(Kind::kFile, true); });
}

// Ignores parameters that are not bound here or hold no data. Text that is empty or not an
// absolute path leaves the previous location in place.
void FileNavigator::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback("FileNavigator::ParamChanged",
                                 [&]
                                 {
                                     IParameterController* controller =
                                         FindBoundController(static_cast<int32_t>(paramId));
                                     if (controller == nullptr || !controller->IsDataParam())
                                         return;
                                     const juce::File stored = CheckedFile(controller->GetDataAsText());
                                     if (stored != juce::File())
                                         mCurrentLocation = stored;
                                 });
}

// Builds the dialog flags from the kind: folders and files exclude each other, and the multiple
// kind is the file kind with one more flag. The notify argument travels with the callback and
// decides there whether signals are emitted.
void FileNavigator::OpenBrowser(Kind kind, bool notify)
{
    int flags = juce::FileBrowserComponent::openMode;
    if (kind == Kind::kFolder)
        flags |= juce::FileBrowserComponent::canSelectDirectories;
    else
        flags |= juce::FileBrowserComponent::canSelectFiles;
    if (kind == Kind::kMultipleFiles)
        flags |= juce::FileBrowserComponent::canSelectMultipleItems;
    const juce::File start = mUseDefaultPath ? mDefaultLocation : mCurrentLocation;
    const juce::Component::SafePointer<FileNavigator> self(this);
    // Captures the kind by value, so the result is judged by the request that opened this dialog
    // even if another is made meanwhile.
    Choice done = [self, kind, notify](const juce::Array<juce::File>& chosen)
    {
        if (self != nullptr)
            DeclarativeUI::GuardCallback("FileNavigator::Choice",
                                         [&] { self->AcceptChoice(kind, chosen, notify); });
    };
    // When chooseFiles is set it takes the place of the dialog, with the same start folder, flags
    // and callback.
    if (chooseFiles)
    {
        chooseFiles(GetTitle(kind), start, mWildcard, flags, std::move(done));
        return;
    }
    // The toolkit's own dialog: a native one may need helper programs.
    mChooser = std::make_unique<juce::FileChooser>(GetTitle(kind), start, mWildcard, false, false, nullptr);
    // launchAsync returns while the dialog is still open, which is why the chooser lives in a
    // member and not in a local. A cancelled dialog yields an empty list, which AcceptChoice
    // refuses.
    mChooser->launchAsync(flags, [done](const juce::FileChooser& chooser) { done(chooser.getResults()); });
}

// Writes the parent folder of the choice to the first bound parameter, so "/a/b/c.wav" stores
// "/a/b". Without a bound parameter it does nothing.
void FileNavigator::StoreFolderOf(const juce::File& chosen)
{
    if (GetEntries().empty())
        return;
    const int32_t id = GetParamIdFromIdx(0);
    if (id < 0)
        return;
    const std::string folder =
        std::filesystem::path(chosen.getFullPathName().toStdString()).parent_path().string();
    // The block has the same size on every write and is filled with zeros first, so nothing of a
    // longer earlier folder stays behind a shorter one. The copy is limited to the block, which
    // cuts off a longer path.
    std::vector<char> data(kFolderDataSize, '\0');
    std::copy_n(folder.begin(), std::min(folder.size(), data.size()), data.begin());
    SetParamData(id, data.data(), static_cast<uint32_t>(data.size()), true);
}

// Returns true only for a choice that passed its checks, whether or not signals were wanted.
bool FileNavigator::AcceptChoice(Kind kind, const juce::Array<juce::File>& chosen, bool notify)
{
    if (chosen.isEmpty() || chosen.getFirst() == juce::File())
        return false;
    // Comes before the checks on kind, so the folder is stored even if the choice is then refused.
    StoreFolderOf(chosen.getFirst());
    if (kind == Kind::kMultipleFiles)
    {
        std::string paths;
        for (const juce::File& file : chosen)
        {
            // One folder in the list refuses the whole choice, and as the signals wait until after
            // the loop, no partial list goes out.
            if (file.isDirectory())
                return false;
            // Every path is followed by a separator, the last one too: "/a/x;/a/y;".
            paths += file.getFullPathName().toStdString() + ";";
        }
        if (notify)
        {
            mMultiFileChanged(paths);
            mFileChangedVoid();
        }
        return true;
    }
    const juce::File& file = chosen.getFirst();
    // A folder must exist as a folder and a file as a file, so a typed name with nothing behind it
    // is refused.
    const bool accepted = kind == Kind::kFolder ? file.isDirectory() : file.existsAsFile();
    if (!accepted)
        return false;
    // Only the single kinds reach this line; a multiple choice leaves mLastPath as it was.
    mLastPath = file.getFullPathName().toStdString();
    if (notify)
    {
        (kind == Kind::kFolder ? mFolderChanged : mFileChanged)(mLastPath);
        // Follows the specific signal for folders as well as files, so one receiver can react to
        // every notified choice.
        mFileChangedVoid();
    }
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
