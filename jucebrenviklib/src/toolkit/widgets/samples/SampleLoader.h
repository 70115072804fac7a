#pragma once

#include <cstdint>
#include <string>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/sndfile_wrapper.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"

namespace Brenvik::JuceBrenvikLib
{

// A button through which the editor puts a sample file into a sample
// parameter: file paths reach it through its slots, it checks that the file
// opens and that its length lies within its limits, asks the samples manager
// to load it, publishes the file's name and writes a short name. It also
// empties a sample parameter whose file lies at, or in, a given path.
// Element "sampleloader". Message thread only.
class SampleLoader : public Button, public IViewControlled, public WrapperLib::ISamplesManager::IListener
{
public:
    SampleLoader(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds, int32_t sampleObjectId, int32_t shortNameId,
                 WrapperLib::ISamplesManager* manager);
    ~SampleLoader() override;

    // Throws CException without a samples manager or a sample parameter.
    static SampleLoader* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateAfterChildrenLoading() override;
    void ParamChanged(uint32_t) override {}

    // Checks path, then loads it; false, with the reason shown, when the
    // file cannot be opened or is too long or too short.
    bool LoadSample(const std::string& path);
    // Loads path into the sample parameter without checks.
    void LoadSampleImpl(const std::string& path);
    // Empties the parameter when its file is path, or lies in it (folder
    // mode: its folder). Paths are compared by whole components.
    void ClearIfMatch(const std::string& path, bool folderMode, int32_t paramId);
    static bool PathsMatch(const std::string& path, const std::string& current);

    void SetLimits(uint64_t minDurationMs, uint64_t maxDurationMs)
    {
        mMinDurationMs = minDurationMs;
        mMaxDurationMs = maxDurationMs;
    }
    void SetShowMessagePopup(bool show) { mShowMessagePopup = show; }
    const std::string& GetErrorText() const { return mErrorText; }
    // The last message shown or that would have been shown.
    const std::string& GetLastMessage() const { return mLastMessage; }

    // ISamplesManager::IListener.
    void OnSampleStatusChanged(int32_t id, unsigned int status, const std::string& path) override;
    void OnSamplesManagerRemoved(WrapperLib::ISamplesManager* manager) override;
    void OnSamplesManagerReplaced(WrapperLib::ISamplesManager* oldManager,
                                  WrapperLib::ISamplesManager* newManager) override;

private:
    void LoadIntoParam(const std::string& path, int32_t paramId);
    void OnSampleLoaded(unsigned int status);
    void SetShortName(const std::string& path);
    void ShowError(const std::string& message);

    SoundFile mSoundFile;
    uint64_t mMaxDurationMs = UINT64_MAX;
    uint64_t mMinDurationMs = 0;
    bool mShowMessagePopup = true;
    juce::Component::SafePointer<juce::Component> mPopup;
    WrapperLib::ISamplesManager* mSamplesManager;
    int32_t mSampleObjectId;
    int32_t mShortNameId;
    std::string mErrorText;
    std::string mLastMessage;
    boost::signals2::signal<void()> mSampleLoaded;
    boost::signals2::signal<void(const std::string&)> mSampleNameLoaded;
    boost::signals2::signal<void(const std::string&)> mSampleNameLoadedNoExt;
};

} // namespace Brenvik::JuceBrenvikLib
