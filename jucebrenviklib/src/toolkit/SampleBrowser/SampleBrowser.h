#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBankList.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserBase.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleList.h"
#include "jucebrenviklib/src/toolkit/dialogs/ATopLevelComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The old sample browser ("samplebrowser"): a panel choosing, for one slot or
// for the current one of several, a sample file from the banks below the
// samples root (root/"Factory"|"User"[/subfolder]/bank/file). The chosen path
// is stored in the slot's data parameter; every change of those parameters is
// followed so that the panel shows the loaded sample's bank and reports its
// name. Message thread only.
class SampleBrowser : public ATopLevelComponent,
                      public IViewControlled,
                      public SampleBrowserBase,
                      public SampleList::Owner
{
public:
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

    // The factory or the user bank list on screen, both lists rebuilt;
    // ignored while "SwitchedToFactoryBankList" is being emitted.
    void ViewFactoryBankList(bool factory);
    // The previous (-1) or next (+1) sample, across banks, loaded.
    void StepSample(int step);
    // A folder's accepted files as a new user bank.
    void ImportFolder(const std::string& folder, bool refresh) override;
    // A file into the bank on screen (the default user bank instead of a
    // factory bank outside the sound-design mode).
    void ImportFile(const std::string& file, bool refresh, bool load) override;
    void AddFolder(const std::string& folder) { ImportFolder(folder, true); }
    void AddSample(const std::string& file) { ImportFile(file, true, true); }
    // Up and down step through the samples; other keys are not handled.
    bool keyPressed(const juce::KeyPress& key) override;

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

    int32_t GetSampleCount() const { return mSampleCount; }
    bool IsSingleSample() const { return mSingleSample; }
    const std::string& GetLoadedSample() const { return mLoadedSample; }
    bool IsFactoryListShown() const { return mFactoryListShown; }
    SampleBankList* GetCurrentBankList() const { return mCurrentBankList; }
    SampleList* GetSampleList() const { return mSampleList; }
    // The current slot: 0 with a single sample.
    int32_t GetCurrentSlot();

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    using TextIntSignal = boost::signals2::signal<void(const std::string&, int)>;

    bool AcceptsSample(const std::string& path) const override;
    void LoadSamplePath(const std::string& path, bool clear) override;
    void RebuildLists(ListRebuild lists) override { RefreshLists(lists); }
    void RebuildAfterRemoval(Rebuild lists) override;
    int32_t CurrentPathPosition();
    int32_t CurrentAdditionalPosition();
    IParameterController* ControllerAtPosition(int32_t position);
    void FollowSlotChange();
    void FollowPathChange(uint32_t paramId);
    // Category, bank and name of a stored path.
    void ReadLoadedSample(const std::string& path);
    void ShowBankList(bool factory, const std::string& bank) override;
    void ShowCurrentBankListOnly();
    void ShowLoadedBank();
    void ShowLoadedBank(const std::string& category, const std::string& bank);
    void RefreshLists(ListRebuild lists);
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
    std::string mLoadedSample;
    bool mFactoryListShown = true;
    SampleBankList* mCurrentBankList = nullptr;
    SampleBankList* mFactoryBankList = nullptr;
    SampleBankList* mUserBankList = nullptr;
    SampleList* mSampleList = nullptr;
    bool mInSlotChange = false;

    std::unique_ptr<TextIntSignal> mFileNameChangedOnIdx;
    std::unique_ptr<IntSignal> mAdditionalDisplaySelected;
};

} // namespace Brenvik::JuceBrenvikLib
