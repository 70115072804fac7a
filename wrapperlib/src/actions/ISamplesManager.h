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

    virtual ~ISamplesManager() = default;

    // The sample parameter ids it handles.
    virtual std::vector<int32_t> GetSampleParamIds() const = 0;
    // Accepted sample-file extensions, each with its dot (".wav").
    virtual std::vector<std::string> GetAcceptedExtensions() const = 0;
    // Uses path for the sample of id; returns the resulting status and may
    // report it to the listeners during the call.
    virtual unsigned int SetSamplePath(const std::string& path, int32_t id, int32_t flags) = 0;

    std::set<IListener*>& GetListeners() { return mListeners; }

    // Statuses 0, 7 and 9 mean the sample can be played; every other one that
    // it is missing.
    static bool IsUsableSampleStatus(unsigned int status) { return status == 0 || status == 7 || status == 9; }

protected:
    std::set<IListener*> mListeners;
};

} // namespace Brenvik::WrapperLib
