/*
 * Turns a browser's requests into file copies and removals below the samples root, and keeps the
 * loaded and shown bank in step with them. An import copies through SampleFiles and then calls
 * back into the derived browser, whose virtual methods show the bank, load the path or refill the
 * lists. A removal deletes first, then posts a message for the later rebuild and emits the
 * matching signal. FindButtons has to run before clicks can be told apart, and FindMessagePopup
 * before a failed load can be shown.
 */
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserBase.h"

#include <stdexcept>
#include <vector>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Preset/SoundDesignMode.h"
#include "jucebrenviklib/src/model/Samples/SampleFiles.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserList.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

// Names the one list to refill, so that a removal can leave the rebuild to the message queue.
struct SampleBrowserBase::RebuildMessage : juce::Message
{
    explicit RebuildMessage(Rebuild rebuilt) : lists(rebuilt) {}
    Rebuild lists;
};

SampleBrowserBase::SampleBrowserBase(const Attributes& attributes, const std::string& rootFolder)
    : mAttributes(attributes), mRootFolder(rootFolder)
{
}

SampleBrowserBase::~SampleBrowserBase() = default;

SampleBrowserBase::Attributes SampleBrowserBase::ReadAttributes(const WidgetAttributeReader& read,
                                                                DeclarativeUI::SShared& shared)
{
    const auto required = [&](const char* name)
    {
        // Presence is checked before the read, because the read falls back to an empty text and
        // would hide a missing attribute.
        XMLUtils::RequireAttribute(read.Find(name), __FILE__, __LINE__, name);
        return XMLUtils::GetAttributeWithConstants(shared, name, "", read.Node(), read.Style());
    };
    Attributes attributes;
    attributes.defaultBank = required("default-bank");
    attributes.defaultSample = required("default-sample");
    attributes.defaultUserBank = required("default-user-bank");
    attributes.bankSubfolder = read.Text("bank-subfolder", "");
    return attributes;
}

std::string SampleBrowserBase::SamplesRoot(const DeclarativeUI::SShared& shared)
{
    return shared.mSamplesManager != nullptr ? shared.mSamplesManager->GetRootFolder() : "";
}

std::string SampleBrowserBase::Category(const char* name) const
{
    // With the subfolder "Drums", "User" becomes "User/Drums". The same text serves as a path
    // below the root and as the value compared with the shown category, so both uses have to come
    // through here.
    return mAttributes.bankSubfolder.empty() ? std::string(name)
                                             : std::string(name) + "/" + mAttributes.bankSubfolder;
}

void SampleBrowserBase::SetShownBank(bool factory, const std::string& bank)
{
    // Stored before the signal goes out, so that a receiver asking for the shown bank gets the new
    // one. The slots run inside the call, which is why the flag around it covers them. The shown
    // category is left as it is.
    mShownBank = bank;
    mInSwitchSignal = true;
    if (mSwitchedToFactoryBankList != nullptr)
        (*mSwitchedToFactoryBankList)(factory ? 1 : 0);
    mInSwitchSignal = false;
}

bool SampleBrowserBase::FitsRecord(const std::string& path)
{
    // The size counts bytes, not characters: 255 still fits, 256 is refused.
    if (path.size() <= kMaxPathLength)
        return true;
    BRENVIK_LOG("sample", kLogError, "The selected sample path is too long to be loaded. (", path, ").");
    ShowLoadingFailed("Sample path is too long.");
    return false;
}

void SampleBrowserBase::LoadInSampleRoot(const std::string& text)
{
    std::vector<std::string> parts;
    SplitString(text, parts, "/");
    // "Kits/kick.wav" gives two parts and passes; "kick.wav" or "a/b/c" gives another number of
    // parts and is dropped before any state changes.
    if (parts.size() != 2 || !SampleFiles::IsPlainName(parts[0]) || !SampleFiles::IsPlainName(parts[1]))
        return;
    // The bank is selected first, as the path below is built from the category shown once this
    // call has returned.
    OnBankSelected(parts[0], true);
    // The stored path is the full one: the record is read back as a path.
    LoadSamplePath(mRootFolder + "/" + mShownCategory + "/" + parts[0] + "/" + parts[1],
                   parts[1] == mAttributes.defaultSample);
}

void SampleBrowserBase::TakeKeyboardFocus(juce::Component& component)
{
    if (component.hasKeyboardFocus(false))
        return;
    component.setWantsKeyboardFocus(true);
    // A component that is not on screen cannot take the focus, so it is left with the wish for it
    // alone.
    if (component.isShowing())
        component.grabKeyboardFocus();
}

void SampleBrowserBase::ShowLoadingFailed(const std::string& reason)
{
    // The safe pointer turns null when the popup is deleted, and the cast passes that null on to
    // the callee, which then does nothing.
    SampleBrowserLists::ShowLoadingFailed(dynamic_cast<MessagePopup*>(mMessagePopup.getComponent()), reason);
}

void SampleBrowserBase::ImportBank(const std::string& folder, bool rebuild)
{
    const std::string bank =
        SampleFiles::ImportFolder(folder, fs::path(mRootFolder) / Category("User"),
                                  [this](const std::string& path) { return AcceptsSample(path); });
    // An empty name means that no bank was made: the bank on screen stays and the lists are not
    // refilled.
    if (bank.empty())
        return;
    // Shown before the rebuild, so that the lists are refilled with the new bank already chosen. A
    // caller with several folders passes false for rebuild and refills once at the end.
    ShowBankList(false, bank);
    if (rebuild)
        RebuildLists({.banks = true, .samples = true});
}

bool SampleBrowserBase::InSoundDesignMode() const
{
    // Either this browser's own flag or the global mode is enough.
    return mSoundDesignMode || GetSoundDesignMode().soundDesignMode;
}

bool SampleBrowserBase::InEditableBank(const fs::path& file) const
{
    const fs::path root(mRootFolder);
    // The file's folder is tested rather than the file: for root/User/Kits/kick.wav it is
    // root/User/Kits that must lie below root/User.
    return SampleFiles::IsBelow(file.parent_path(), root / Category("User")) ||
           (InSoundDesignMode() && SampleFiles::IsBelow(file.parent_path(), root / Category("Factory")));
}

fs::path SampleBrowserBase::CopyIntoShownBank(const std::string& file)
{
    // Has to come before the copy, whose target is read from the shown category and bank.
    if (!InSoundDesignMode() && mShownCategory == Category("Factory"))
        ShowBankList(false, mAttributes.defaultUserBank);
    return SampleFiles::ImportFile(file, fs::path(mRootFolder) / mShownCategory, mShownBank);
}

void SampleBrowserBase::AddSamples(const std::string& paths)
{
    std::vector<std::string> parts;
    SplitString(paths, parts, ";");
    // "a.wav" is imported, refreshed and loaded at once. With "a.wav;b.wav" both flags are false
    // for both files, so neither is loaded and the refresh after the loop shows them.
    const bool single = parts.size() == 1;
    for (const std::string& part : parts)
        ImportFile(part, single, single);
    RebuildLists({.samples = true});
}

void SampleBrowserBase::AddMultipleSamples(const std::string& paths)
{
    SampleFiles::ForEachDropped(
        paths, [this](const std::string& folder) { ImportFolder(folder, false); },
        [this](const std::string& file, bool last)
        {
            if (AcceptsSample(file))
                ImportFile(file, false, last);
        });
    // Imports above ask for no refresh of their own, so a drop of many files and folders refills
    // the lists once.
    RebuildLists({.banks = true, .samples = true});
}

std::string SampleBrowserBase::RemoveUserBank(const std::string& bank)
{
    const fs::path category = fs::path(mRootFolder) / Category("User");
    // The trailing "/" keeps the folder of "Kits" from also being a prefix of the folder of "Kits
    // 2".
    const std::string folder = (category / bank).string() + "/";
    return SampleFiles::RemoveBank(category, bank) ? folder : std::string();
}

void SampleBrowserBase::FinishBankRemoval(const std::string& bank, const std::string& folder,
                                          std::string& loadedSample)
{
    // Falls back to the default factory bank, so that the loaded bank does not name a folder that
    // is gone. The derived browser's sample text comes in by reference and is emptied with it.
    if (bank == mLoadedBank)
    {
        mLoadedCategory = Category("Factory");
        mLoadedBank = mAttributes.defaultBank;
        loadedSample.clear();
    }
    // JUCE owns the message once it is posted. It is handled on a later turn of the message loop,
    // so the signal's receivers below run before the lists are rebuilt.
    postMessage(new RebuildMessage(Rebuild::Banks));
    if (mRemovedFolder != nullptr)
        (*mRemovedFolder)(folder);
}

void SampleBrowserBase::RemoveSampleFile(const std::string& path,
                                         const std::function<bool(const fs::path&)>& allowed,
                                         const char* refusal, SampleFiles::SampleRemoval removal)
{
    // When the removal is refused or fails, neither the rebuild nor the signal follows.
    if (!SampleFiles::RemoveSample(path, allowed, refusal, removal))
        return;
    postMessage(new RebuildMessage(Rebuild::Samples));
    if (mRemovedSample != nullptr)
        (*mRemovedSample)(path);
}

void SampleBrowserBase::handleMessage(const juce::Message& message)
{
    if (const auto* rebuild = dynamic_cast<const RebuildMessage*>(&message))
        RebuildAfterRemoval(rebuild->lists);
}

void SampleBrowserBase::FindButtons(SmartComponent& browser, DeclarativeUI::ISmartComponentListener* listener,
                                    bool importRequired, const ButtonErrors& errors)
{
    // The children are looked up by the browser's own name: "Browser" needs "Browser_Close".
    const std::string name = browser.getName().toStdString();
    mCloseButton = browser.GetChild(name + "_Close", true);
    if (mCloseButton == nullptr)
        throw CException("SampleBrowser : couldn't find close button.", errors.location, errors.closeLine);
    mImportFolderButton = browser.GetChild(name + "_ImportFolder", true);
    if (mImportFolderButton == nullptr && importRequired)
        throw CException("SampleBrowser : couldn't find import folder button.", errors.location,
                         errors.importFolderLine);
    mImportSampleButton = browser.GetChild(name + "_ImportSample", true);
    if (mImportSampleButton == nullptr && importRequired)
        throw CException("SampleBrowser : couldn't find import sample button.", errors.location,
                         errors.importSampleLine);
    // Listening starts after the checks, so a throw above leaves the listener attached to none of
    // them. Optional import buttons may still be null here.
    for (SmartComponent* button : {mCloseButton, mImportFolderButton, mImportSampleButton})
        if (button != nullptr)
            button->AddListener(listener);
}

void SampleBrowserBase::StopListeningToButtons(DeclarativeUI::ISmartComponentListener* listener)
{
    for (SmartComponent* button : {mCloseButton, mImportFolderButton, mImportSampleButton})
        if (button != nullptr)
            button->RemoveListener(listener);
}

void SampleBrowserBase::ForgetButton(SmartComponent* component)
{
    // Works on the addresses of the members, so that a deleted button is cleared in place and
    // StopListeningToButtons skips it later.
    for (SmartComponent** button : {&mCloseButton, &mImportFolderButton, &mImportSampleButton})
        if (*button == component)
            *button = nullptr;
}

bool SampleBrowserBase::OpenNavigatorOf(SmartComponent* component)
{
    // An absent import button is null too, so without this test a null component would match it
    // and count as a click.
    if (component == nullptr)
        return false;
    if (component == mImportFolderButton)
    {
        if (mOpenFolderNavigator != nullptr)
            (*mOpenFolderNavigator)();
        // The click counts as handled even when no signal is registered to answer it.
        return true;
    }
    if (component == mImportSampleButton)
    {
        if (mOpenFileNavigator != nullptr)
            (*mOpenFileNavigator)();
        return true;
    }
    return false;
}

void SampleBrowserBase::FindMessagePopup(DeclarativeUI::SShared& shared)
{
    const auto found = shared.mComponents.find("MessagePopup");
    // A component registered under this name but of another type is treated like a missing one.
    auto* popup = found != shared.mComponents.end() ? dynamic_cast<MessagePopup*>(found->second) : nullptr;
    if (popup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + "MessagePopup" + " not found");
    mMessagePopup = popup;
}

bool SampleBrowserBase::RegisterSharedSignal(Signals& signals, const std::string& name)
{
    // An unregistered signal's pointer is null, which is why the emitting methods test it first.
    if (name == "FileNameChanged")
        return signals.EnsureSignal(mFileNameChanged, name, e_void_string);
    if (name == "OpenFolderNavigator")
        return signals.EnsureSignal(mOpenFolderNavigator, name, e_void_void);
    if (name == "OpenFileNavigator")
        return signals.EnsureSignal(mOpenFileNavigator, name, e_void_void);
    if (name == "SwitchedToFactoryBankList")
        return signals.EnsureSignal(mSwitchedToFactoryBankList, name, e_void_int);
    if (name == "RemovedSample")
        return signals.EnsureSignal(mRemovedSample, name, e_void_string);
    if (name == "RemovedFolder")
        return signals.EnsureSignal(mRemovedFolder, name, e_void_string);
    return false;
}

} // namespace Brenvik::JuceBrenvikLib
