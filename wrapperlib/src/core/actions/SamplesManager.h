#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wrapperlib/src/core/actions/ISamplesManager.h"
#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

// The ordered sample folders of a samples manager: at most 16, each keeping
// its index until it is cleared; cleared entries are reused first.
class FilePathIndexer
{
public:
    static constexpr int32_t kCapacity = 16;

    virtual ~FilePathIndexer() = default;

    // False, index -1, for a path too long or a full list (even when the
    // folder is in it already).
    bool AddFolder(const std::string& path, int32_t& index);
    bool SetFolder(int32_t index, const std::string& path);
    // Status PathNotFoundInIndexer for an index out of range or unused.
    unsigned int GetFolder(int32_t index, std::string& path) const;
    int32_t GetCount() const { return mCount; }

private:
    int32_t mCount = 0;
    std::array<std::string, kCapacity> mFolders;
};

// The path with "." dropped and each ".." cancelling the element before it;
// ".." left over stays in front of a relative path. No file system access.
std::string LexicalNormalForm(const std::string& path);
// The existing part of path made canonical, the rest appended in lexical
// normal form; a relative path is taken from the current folder.
std::string WeaklyCanonicalForm(const std::string& path);

// Whether an instrument plays sample files, and so may own a samples manager.
bool UsesSamples(int32_t instrumentId);

// "samplesmanager": keeps each sample parameter (the portable reference
// presets keep) and its processor path parameter (the absolute path the
// engine loads) consistent, and tells its listeners which samples are
// missing.
class SamplesManager : public ISamplesManager, public IParamAction
{
public:
    static std::unique_ptr<IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                const ParamNameToId& nameToId, BaseController* controller,
                                                ActionsContext& context);

    bool AddFolder(const std::string& path, int32_t& index);
    bool SetFolder(int32_t index, const std::string& path);
    unsigned int ReconstructPath(const AudioSample& sample, std::string& path) const;
    unsigned int LoadSample(const AudioSample& sample, uint32_t id, bool store, std::string& path);
    unsigned int SetSample(const std::string& path, uint32_t id, bool writeProcessor);
    unsigned int SetProcessorPath(const std::string& path, uint32_t id);
    AudioSample GetSample(uint32_t id) const;

    // ISamplesManager.
    std::string GetRootFolder() const override { return mSamplesRootFolder; }
    std::vector<int32_t> GetSampleParamIds() const override;
    std::vector<std::string> GetAcceptedExtensions() const override { return mExtensions; }
    // flags other than 0 also write the processor path.
    unsigned int SetSamplePath(const std::string& path, int32_t id, int32_t flags) override
    {
        return SetSample(path, static_cast<uint32_t>(id), flags != 0);
    }
    AudioSample GetSampleRecord(int32_t id) const override
    {
        return id < 0 ? AudioSample() : GetSample(static_cast<uint32_t>(id));
    }
    unsigned int ResolveSamplePath(const AudioSample& record, std::string& path) const override
    {
        return ReconstructPath(record, path);
    }

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source) override;

    // After a preset load: finds every sample and tells the listeners.
    void CheckAllSamples();
    // Tells the listeners the status of every sample; writes nothing.
    void NotifyAllSamples();

    int32_t GetStoreFolderIndex() const { return mStoreFolderIndex; }
    // The instrument of the slot whose actions declared the manager.
    int32_t GetInstrumentId() const { return mInstrumentId; }
    // Registers or moves the sound store's sample folder.
    void SetStoreFolder(const std::string& path);

    const std::vector<uint32_t>& GetSampleIds() const { return mSampleIds; }
    const std::vector<uint32_t>& GetProcessorPathIds() const { return mProcessorPathIds; }
    const std::vector<std::string>& GetExportSubfolders() const { return mExportSubfolders; }
    const std::vector<std::string>& GetIgnoredExportExtensions() const { return mIgnoredExportExtensions; }
    const std::vector<std::string>& GetIgnoredExportFolders() const { return mIgnoredExportFolders; }
    bool IsFullInAppExport() const { return mFullInAppExport; }
    ParamSource GetBehaviourId() const { return mActionId; }
    BaseController* GetController() const { return mController; }

private:
    explicit SamplesManager(BaseController* controller) : mController(controller) {}
    // The index of a sample parameter, or -1.
    int32_t SampleIndex(uint32_t id) const;
    void WriteData(uint32_t id, const std::string& bytes, ParamSource source);
    void CheckSample(size_t index);

    BaseController* mController;
    ParamSource mActionId{};
    std::unique_ptr<FilePathIndexer> mIndexer;
    std::vector<uint32_t> mSampleIds;
    std::vector<uint32_t> mProcessorPathIds;
    std::vector<std::string> mExtensions;
    std::vector<std::string> mExportSubfolders;
    std::vector<std::string> mIgnoredExportExtensions;
    std::vector<std::string> mIgnoredExportFolders;
    bool mFullInAppExport = false;
    std::string mSamplesRootFolder;
    int32_t mStoreFolderIndex = -1;
    int32_t mInstrumentId = 0;
    bool mBusy = false;
};

} // namespace Brenvik::WrapperLib
