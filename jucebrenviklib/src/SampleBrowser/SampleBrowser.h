#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/SampleBrowser/SampleBankList.h"
#include "jucebrenviklib/src/SampleBrowser/SampleList.h"
#include "jucebrenviklib/src/dialogs/ATopLevelComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class MessagePopup;

// Asks the browser to rebuild a list once the list callback that deleted a
// file has returned: code 0 the bank lists, code 1 the sample list.
struct SampleBrowserMessage : juce::Message
{
    explicit SampleBrowserMessage(int messageCode) : code(messageCode) {}
    int code;
};

// The old sample browser ("samplebrowser"): a panel choosing, for one slot or
// for the current one of several, a sample file from the banks below the
// samples root (root/"Factory"|"User"[/subfolder]/bank/file). The chosen path
// is stored in the slot's data parameter; every change of those parameters is
// followed so that the panel shows the loaded sample's bank and reports its
// name. Message thread only.
class SampleBrowser : public ATopLevelComponent,
                      public IViewControlled,
                      public SampleBankList::Owner,
                      public SampleList::Owner,
                      public juce::MessageListener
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
        bool additionalParameters = false;
    };

    SampleBrowser(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& paramIds, const Attributes& attributes,
                  const std::string& rootFolder);
    ~SampleBrowser() override;

    // Throws CException on a missing attribute or a parameter list that does
    // not fit the slots.
    static SampleBrowser* Create(const XmlNode* element, const std::string& name,
                                 DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;

    void OnBankSelected(const std::string& bank, bool isFactoryBank) override;
    void DeleteBank(const std::string& bank) override;
    void FocusSampleList(const juce::KeyPress& key) override;
    void FocusBankList(const juce::KeyPress& key) override;
    void OnSampleSelected(const std::string& path, bool isAdditionalElement) override;
    void DeleteSample(const std::string& path) override;
    void OnSampleConfirmed(const std::string& path) override;
    void handleMessage(const juce::Message& message) override;

    // The factory or the user bank list on screen, both lists rebuilt;
    // ignored while "SwitchedToFactoryBankList" is being emitted.
    void ViewFactoryBankList(bool factory);
    // The previous (-1) or next (+1) sample, across banks, loaded.
    void StepSample(int step);
    // "bank/sample" in the shown category; any other text does nothing.
    void LoadInSampleRoot(const std::string& text);
    // A folder's accepted files as a new user bank.
    void ImportFolder(const std::string& folder, bool refresh);
    // A file into the bank on screen (the default user bank instead of a
    // factory bank outside the sound-design mode).
    void ImportFile(const std::string& file, bool refresh, bool load);
    void AddFolder(const std::string& folder) { ImportFolder(folder, true); }
    void AddSample(const std::string& file) { ImportFile(file, true, true); }
    void AddSamples(const std::string& paths);
    void AddMultipleSamples(const std::string& paths);
    // Up and down step through the samples; other keys are not handled.
    bool keyPressed(const juce::KeyPress& key) override;
    void SetSoundDesignMode(bool on) { mSoundDesignMode = on; }

    // Finds and wires the lists and buttons; throws CException when a
    // required one is missing or the user-bank children are incomplete.
    void UpdateAfterChildrenLoading() override;
    // Shows the stored sample and finds the editor's "MessagePopup"; throws
    // std::runtime_error without one.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    // Shows the loaded bank (when none is shown yet) with the lists rebuilt,
    // and gives the bank list the focus.
    void OpenComponent() override;
    void CloseComponent() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    // Does nothing without the popup; an empty reason ends the message with
    // a full stop.
    void ShowLoadingFailed(const std::string& reason);

    int32_t GetSampleCount() const { return mSampleCount; }
    bool IsSingleSample() const { return mSingleSample; }
    const std::string& GetRootFolder() const { return mRootFolder; }
    const std::string& GetLoadedCategory() const { return mLoadedCategory; }
    const std::string& GetLoadedBank() const { return mLoadedBank; }
    const std::string& GetLoadedSample() const { return mLoadedSample; }
    const std::string& GetShownCategory() const { return mShownCategory; }
    const std::string& GetShownBank() const { return mShownBank; }
    bool IsFactoryListShown() const { return mFactoryListShown; }
    SampleBankList* GetCurrentBankList() const { return mCurrentBankList; }
    SampleList* GetSampleList() const { return mSampleList; }
    // The current slot: 0 with a single sample.
    int32_t GetCurrentSlot();

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    using TextSignal = boost::signals2::signal<void(const std::string&)>;
    using TextIntSignal = boost::signals2::signal<void(const std::string&, int)>;
    using IntSignal = boost::signals2::signal<void(int)>;
    using VoidSignal = boost::signals2::signal<void()>;

    // "Factory" or "User", with "/" and the subfolder when there is one.
    std::string Category(const char* name) const;
    int32_t CurrentPathPosition();
    int32_t CurrentAdditionalPosition();
    IParameterController* ControllerAtPosition(int32_t position);
    void FollowSlotChange();
    void FollowPathChange(uint32_t paramId);
    // Category, bank and name of a stored path.
    void ReadLoadedSample(const std::string& path);
    void ShowBankList(bool factory, const std::string& bank);
    void ShowCurrentBankListOnly();
    void ShowLoadedBank();
    void ShowLoadedBank(const std::string& category, const std::string& bank);
    void RefreshLists(bool forceBanks, bool forceSamples);
    // Fills list again from folder when folder exists and is another one, or
    // when forced.
    void SetListFolder(SampleBrowserList& list, const std::string& folder, bool force, bool readOnly,
                       bool withAdditionalElement);
    // The bank list one bank back or forward; false when it has none.
    bool MoveBank(int step, bool wrapFromFirst);
    void SelectSample(size_t index);
    void SetCurrentAdditionalParameter(bool on);

    int32_t mSampleCount = 1;
    bool mSingleSample = true;
    std::string mRootFolder;
    std::string mLoadedCategory;
    std::string mLoadedBank;
    std::string mLoadedSample;
    std::string mShownCategory;
    std::string mShownBank;
    bool mFactoryListShown = true;
    Attributes mAttributes;
    SampleBankList* mCurrentBankList = nullptr;
    SampleBankList* mFactoryBankList = nullptr;
    SampleBankList* mUserBankList = nullptr;
    SampleList* mSampleList = nullptr;
    DeclarativeUI::SmartComponent* mCloseButton = nullptr;
    DeclarativeUI::SmartComponent* mImportFolderButton = nullptr;
    DeclarativeUI::SmartComponent* mImportSampleButton = nullptr;
    juce::Component::SafePointer<juce::Component> mMessagePopup;
    bool mInSlotChange = false;
    bool mInSwitchSignal = false;
    bool mSoundDesignMode = false;

    std::unique_ptr<TextSignal> mFileNameChanged;
    std::unique_ptr<TextIntSignal> mFileNameChangedOnIdx;
    std::unique_ptr<VoidSignal> mOpenFolderNavigator;
    std::unique_ptr<VoidSignal> mOpenFileNavigator;
    std::unique_ptr<IntSignal> mSwitchedToFactoryBankList;
    std::unique_ptr<IntSignal> mAdditionalDisplaySelected;
    std::unique_ptr<TextSignal> mRemovedSample;
    std::unique_ptr<TextSignal> mRemovedFolder;
};

} // namespace Brenvik::JuceBrenvikLib
