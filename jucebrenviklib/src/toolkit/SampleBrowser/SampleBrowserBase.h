#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/signals2/signal.hpp>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/model/Samples/SampleFiles.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBankList.h"

namespace Brenvik::JuceBrenvikLib
{

class Signals;
class WidgetAttributeReader;

namespace DeclarativeUI
{
class ISmartComponentListener;
class SmartComponent;
class SShared;
} // namespace DeclarativeUI

// What both sample browsers share: the samples root and the element's
// texts, the category and bank loaded and on screen, the close and import
// buttons, the editor's message popup, the signals both emit, and the
// file work of importing and deleting. A deletion rebuilds the lists once
// the list callback that asked for it has returned. Message thread only.
class SampleBrowserBase : public juce::MessageListener, public SampleBankList::Owner
{
public:
    // What the record of a sample parameter holds.
    static constexpr size_t kMaxPathLength = 255;

    struct Attributes
    {
        std::string defaultBank;
        std::string defaultSample;
        std::string defaultUserBank;
        std::string bankSubfolder;
        // The old browser's slots each have an on/off parameter beside their
        // path.
        bool additionalParameters = false;
    };

    // "bank/sample" of two plain names in the shown category: the bank
    // shown and the sample loaded (the default sample's name empties the
    // path); any other text does nothing.
    void LoadInSampleRoot(const std::string& text);
    // The files of a ';' separated list copied into the bank on screen; a
    // single one is loaded.
    void AddSamples(const std::string& paths);
    // Dropped folders become user banks and dropped sample files go to the
    // bank on screen, the last one loaded.
    void AddMultipleSamples(const std::string& paths);
    // Does nothing without the popup; an empty reason ends the message with
    // a full stop.
    void ShowLoadingFailed(const std::string& reason);
    void SetSoundDesignMode(bool on) { mSoundDesignMode = on; }
    void handleMessage(const juce::Message& message) override;

    const std::string& GetRootFolder() const { return mRootFolder; }
    const std::string& GetLoadedCategory() const { return mLoadedCategory; }
    const std::string& GetLoadedBank() const { return mLoadedBank; }
    const std::string& GetShownCategory() const { return mShownCategory; }
    const std::string& GetShownBank() const { return mShownBank; }

protected:
    using TextSignal = boost::signals2::signal<void(const std::string&)>;

    // Which lists a posted rebuild asks for.
    enum class Rebuild
    {
        Banks = 0,
        Samples = 1,
    };

    SampleBrowserBase(const Attributes& attributes, const std::string& rootFolder);
    ~SampleBrowserBase() override;

    virtual bool AcceptsSample(const std::string& path) const = 0;
    // path into the current sample parameter, or nothing when clear.
    virtual void LoadSamplePath(const std::string& path, bool clear) = 0;
    virtual void ShowBankList(bool factory, const std::string& bank) = 0;
    virtual void ImportFile(const std::string& file, bool rebuild, bool load) = 0;
    virtual void ImportFolder(const std::string& folder, bool rebuild) = 0;
    // Which lists a refresh fills again from their folders rather than
    // keeps while their folders stay the same.
    struct ListRebuild
    {
        bool banks = false;
        bool samples = false;
    };
    virtual void RebuildLists(ListRebuild lists) = 0;
    virtual void RebuildAfterRemoval(Rebuild lists) = 0;

    // "default-bank", "default-sample", "default-user-bank" (all three
    // required: throws CException) and "bank-subfolder" of the element.
    static Attributes ReadAttributes(const WidgetAttributeReader& read, DeclarativeUI::SShared& shared);
    // The samples manager's root folder; empty without a manager.
    static std::string SamplesRoot(const DeclarativeUI::SShared& shared);

    // "Factory" or "User", with "/" and the subfolder when there is one.
    std::string Category(const char* name) const;
    // bank shown, and "SwitchedToFactoryBankList" told; a connection from it
    // back to the browser is ignored meanwhile.
    void SetShownBank(bool factory, const std::string& bank);
    // A longer path would be cut by the record: logged and shown as a failed
    // load.
    bool FitsRecord(const std::string& path);
    static void TakeKeyboardFocus(juce::Component& component);
    // The sound-design mode edits the factory content too.
    bool InSoundDesignMode() const;
    // Whether file lies in a bank folder of the user's, or of the factory in
    // the sound-design mode.
    bool InEditableBank(const std::filesystem::path& file) const;

    // The folder's accepted files as a new user bank, shown.
    void ImportBank(const std::string& folder, bool rebuild);
    // Into the bank on screen, the default user bank instead of a factory
    // bank outside the sound-design mode. The copy's path; empty when
    // nothing was copied.
    std::filesystem::path CopyIntoShownBank(const std::string& file);
    // The user bank's folder with its trailing "/"; empty when nothing was
    // removed.
    std::string RemoveUserBank(const std::string& bank);
    // After a bank's folder or entry went: a loaded sample of it is
    // forgotten, the bank list rebuilt and "RemovedFolder" told.
    void FinishBankRemoval(const std::string& bank, const std::string& folder, std::string& loadedSample);
    // The sample file removed when allowed takes it; the sample list rebuilt
    // and "RemovedSample" told.
    void RemoveSampleFile(const std::string& path,
                          const std::function<bool(const std::filesystem::path&)>& allowed,
                          const char* refusal,
                          SampleFiles::SampleRemoval removal = SampleFiles::SampleRemoval::kFilesOnly);

    // Where a missing button's build error says it comes from: log readers
    // match this location, which does not follow the source files.
    struct ButtonErrors
    {
        const char* location;
        int closeLine;
        int importFolderLine;
        int importSampleLine;
    };
    // The children name + "_Close", "_ImportFolder" and "_ImportSample",
    // listened to by listener; throws CException on a missing close button,
    // or a missing import button when they are required.
    void FindButtons(DeclarativeUI::SmartComponent& browser, DeclarativeUI::ISmartComponentListener* listener,
                     bool importRequired, const ButtonErrors& errors);
    void StopListeningToButtons(DeclarativeUI::ISmartComponentListener* listener);
    void ForgetButton(DeclarativeUI::SmartComponent* component);
    // An import button's click asks for its navigator; false for any other
    // component.
    bool OpenNavigatorOf(DeclarativeUI::SmartComponent* component);
    // Throws std::runtime_error without the editor's "MessagePopup".
    void FindMessagePopup(DeclarativeUI::SShared& shared);
    // The signals both browsers emit; false for any other name.
    bool RegisterSharedSignal(Signals& signals, const std::string& name);

    Attributes mAttributes;
    std::string mRootFolder;
    std::string mLoadedCategory;
    std::string mLoadedBank;
    std::string mShownCategory;
    std::string mShownBank;
    bool mInSwitchSignal = false;
    bool mSoundDesignMode = false;
    DeclarativeUI::SmartComponent* mCloseButton = nullptr;
    DeclarativeUI::SmartComponent* mImportFolderButton = nullptr;
    DeclarativeUI::SmartComponent* mImportSampleButton = nullptr;
    juce::Component::SafePointer<juce::Component> mMessagePopup;

    std::unique_ptr<TextSignal> mFileNameChanged;
    // Spelled out: the toolkit's component, which each browser also is,
    // names aliases of its own for these.
    std::unique_ptr<boost::signals2::signal<void()>> mOpenFolderNavigator;
    std::unique_ptr<boost::signals2::signal<void()>> mOpenFileNavigator;
    std::unique_ptr<boost::signals2::signal<void(int)>> mSwitchedToFactoryBankList;
    std::unique_ptr<TextSignal> mRemovedSample;
    std::unique_ptr<TextSignal> mRemovedFolder;

private:
    struct RebuildMessage;
};

} // namespace Brenvik::JuceBrenvikLib
