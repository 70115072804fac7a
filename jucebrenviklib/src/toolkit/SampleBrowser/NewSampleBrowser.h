#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/NewSampleList.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBankList.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserBase.h"

namespace Brenvik::JuceBrenvikLib
{

// The new sample browser ("newsamplebrowser"): a widget inside a view that
// chooses a sample file for the current sample-path parameter from the
// banks below the samples root (root/"Factory"|"User"[/subfolder]/bank) or
// from folders the user added (listed in "folder_explorer_path.xml"), cues
// one into the cue parameter, imports folders and files, and deletes user
// banks, folder entries and user samples. Message thread only.
class NewSampleBrowser : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener,
                         public IViewControlled,
                         public SampleBrowserBase,
                         public NewSampleList::Owner
{
public:
    // The bound ids by their parameters' names.
    struct Parameters
    {
        std::vector<uint32_t> all;
        std::vector<uint32_t> samplePaths;
        int32_t current = -1;
        int32_t cue = -1;
    };

    NewSampleBrowser(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const Parameters& parameters, const Attributes& attributes,
                     const std::string& rootFolder);
    ~NewSampleBrowser() override;

    // Throws CException on a missing attribute or parameters that do not
    // fit.
    static NewSampleBrowser* Create(const XmlNode* element, const std::string& name,
                                    DeclarativeUI::SShared& shared);
    // Names beginning "sample-path" are sample paths (sorted by id),
    // "cue-sample-path" the cue, "current-sample" the slot.
    static Parameters ClassifyParameters(const std::vector<uint32_t>& ids,
                                         const std::vector<std::string>& names);

    void ParamChanged(uint32_t paramId) override;

    // Bank lists.
    void OnBankSelected(const std::string& bank, bool isFactoryBank) override;
    void DeleteBank(const std::string& bank) override;
    void FocusSampleList(const juce::KeyPress& key) override;
    // Sample list.
    void FocusBankList() override;
    void SelectSample(const std::string& path, bool clear, uint64_t depth) override;
    void CueSample(const std::string& path, uint64_t depth) override;
    void DeleteSampleFile(const std::string& path) override;
    void OnSampleDoubleClicked(const std::string& path) override;

    // A refresh of the lists: what it rebuilds, whether the sample list
    // reads its folder again, and whether the cued sample is selected
    // rather than the loaded one.
    struct ListRefresh
    {
        bool rebuildBanks = false;
        bool rebuildSamples = false;
        bool reloadSamples = false;
        bool cue = false;
    };
    void RefreshLists(ListRefresh refresh);
    void ShowBankList(bool factory, const std::string& bank) override;
    void ViewFactoryBankList(int value);
    // By offset within the bank on screen and across banks, loading or
    // cueing.
    void StepSample(int32_t offset, bool load);
    void ClearSelection();
    void ImportFolder(const std::string& folder, bool rebuild) override;
    void ImportFile(const std::string& file, bool rebuild, bool load) override;

    bool keyPressed(const juce::KeyPress& key) override;
    void OpenComponent() override;
    void CloseComponent() override;
    // Finds and wires the lists and buttons; throws CException when one is
    // missing.
    void UpdateAfterChildrenLoading() override;
    // Shows the stored sample and finds the editor's "MessagePopup"; throws
    // std::runtime_error without one.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    const Parameters& GetParameters() const { return mParameters; }
    // The id of the sample-path parameter the browser edits.
    int32_t GetCurrentSamplePathId();
    const std::string& GetLoadedSamplePath() const { return mLoadedSamplePath; }
    const std::string& GetCuedSamplePath() const { return mCuedSamplePath; }
    bool IsUserBankListShown() const { return mUserBankListShown; }
    NewSampleBankList* GetCurrentBankList() const { return mCurrentBankList; }
    NewSampleList* GetSampleList() const { return mSampleList; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    bool AcceptsSample(const std::string& path) const override;
    void LoadSamplePath(const std::string& path, bool clear) override;
    void RebuildLists(ListRebuild lists) override
    {
        RefreshLists({.rebuildBanks = lists.banks, .rebuildSamples = lists.samples, .reloadSamples = true});
    }
    void RebuildAfterRemoval(Rebuild lists) override;
    void ShowCurrentBankListOnly();
    void SetListFolder(NewSampleBrowserList& list, const std::string& folder, bool force, bool readOnly,
                       bool withAdditionalElement);
    // Selects entry index of list with load, as a click or key would.
    void SelectEntry(NewSampleBrowserList& list, int64_t index, bool load);
    // Writes path into parameter id after the record's length check.
    bool WritePath(int32_t id, const std::string& path);
    void RemoveFolderEntry(const std::string& folder);
    void AddFolderEntry(const std::string& folder);

    Parameters mParameters;
    bool mSingleSample = true;
    bool mHasCueParam = false;
    std::string mLoadedSamplePath;
    std::string mCuedSamplePath;
    bool mShownBankReadOnly = false;
    bool mUserBankListShown = false;
    uint64_t mFolderDepth = 0;
    NewSampleBankList* mCurrentBankList = nullptr;
    NewSampleBankList* mFactoryBankList = nullptr;
    NewSampleBankList* mUserBankList = nullptr;
    NewSampleList* mSampleList = nullptr;

    std::unique_ptr<TextSignal> mSamplePathChanged;
    std::unique_ptr<VoidSignal> mSampleDoubleClicked;
};

} // namespace Brenvik::JuceBrenvikLib
