#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Brenvik::WrapperLib
{

// What the editor asks of a processor slot's samples manager: the sample
// parameters it handles, the sample files it accepts, and new paths for
// them; listeners hear which samples are usable or missing. Message thread
// only.
class ISamplesManager
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnSampleStatusChanged(int32_t id, unsigned int status, const std::string& path) = 0;
        virtual void OnSamplesManagerRemoved(ISamplesManager* manager) = 0;
        virtual void OnSamplesManagerReplaced(ISamplesManager* oldManager, ISamplesManager* newManager) = 0;
    };

    // The portable reference to a sample file that presets keep: a path
    // relative to the manager's folder rootIndex, or absolute with -1.
    struct AudioSample
    {
        static constexpr size_t kPathBytes = 256;
        static constexpr uint64_t kMaxPathLength = kPathBytes - 1;

        // The empty record.
        AudioSample() : AudioSample(std::string(), -1, -1) {}
        // Paths longer than kMaxPathLength are cut.
        AudioSample(const std::string& text, int32_t stateValue, int32_t root);

        // The path in use; never more than the field holds.
        std::string GetPath() const;
        bool operator==(const AudioSample& other) const;

        char path[kPathBytes];
        uint64_t pathLength;
        int32_t state;
        int32_t rootIndex;
    };

    enum Error : unsigned int
    {
        Success = 0,
        InternalError = 1,
        IndexerNotFound = 2,
        PathNotFoundInIndexer = 3,
        PathDoesNotExist = 4,
        InvalidFolderPath = 5,
        FileNotFound = 6,
        InvalidFilename = 7,
        InvalidNodeDependency = 8,
        EmptySample = 9,
        PathTooLong = 10,
    };
    // The text of a status; empty for an unknown one.
    static std::string GetErrorText(unsigned int status);

    // Tells the listeners still registered that it is gone.
    virtual ~ISamplesManager();

    // The sample parameter ids it handles.
    virtual std::vector<int32_t> GetSampleParamIds() const = 0;
    // Accepted sample-file extensions, each with its dot (".wav").
    virtual std::vector<std::string> GetAcceptedExtensions() const = 0;
    // Uses path for the sample of id; returns the resulting status and may
    // report it to the listeners during the call.
    virtual unsigned int SetSamplePath(const std::string& path, int32_t id, int32_t flags) = 0;
    // The samples root folder; empty when the manager has none.
    virtual std::string GetRootFolder() const { return {}; }
    // The record the sample parameter id holds; the empty record for one it
    // does not handle.
    virtual AudioSample GetSampleRecord(int32_t id) const;
    // The full path of record into path, and its status (EmptySample for an
    // empty record).
    virtual unsigned int ResolveSamplePath(const AudioSample& record, std::string& path) const;

    std::set<IListener*>& GetListeners() { return mListeners; }

    // Statuses 0, 7 and 9 mean the sample can be played; every other one that
    // it is missing.
    static bool IsUsableSampleStatus(unsigned int status)
    {
        return status == 0 || status == 7 || status == 9;
    }

protected:
    std::set<IListener*> mListeners;
};

// The byte form a sample parameter holds (a portable binary archive of the
// record); reading bad bytes logs and gives the empty record.
std::string SerializeAudioSample(const ISamplesManager::AudioSample& sample);
ISamplesManager::AudioSample DeserializeAudioSample(const std::string& bytes);
ISamplesManager::AudioSample DeserializeAudioSampleFromBuffer(const void* data, uint32_t length);

// Where the samples of an instrument (its versioned name) are installed:
// the maker's shared samples folder, else the data folder beside the
// binary; the first when neither exists.
std::string GetSamplesRootFolder(const std::string& instrumentName);

} // namespace Brenvik::WrapperLib
