/*
 * Provides a leaf module and a container that append a line of text to a shared log when the
 * framework calls their hooks, so that a test can compare the order of calls with an expected
 * list. The log is held by raw pointer: null turns recording off, and otherwise it must outlive
 * the modules, since the leaf still writes to it while being destroyed. The leaf takes its log at
 * construction, whereas the container's is assigned afterwards.
 */
#pragma once

// Small modules that record what the framework calls on them; used by the
// framework's tests only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/ModuleContainer.h"
#include "engine/framework/UnitModule.h"

namespace Brenvik::dsp::testing
{

using CallLog = std::vector<std::string>;

// "verb who [details]", built by appending (GCC 12 misreports "literal + string").
inline std::string CallText(const char* verb, const std::string& who, const std::string& details = "")
{
    std::string text(verb);
    text += ' ';
    text += who;
    if (!details.empty())
    {
        text += ' ';
        text += details;
    }
    return text;
}

inline std::string RateDetails(float rate, uint32_t block)
{
    // The cast drops any fraction of the rate, so expected lines hold whole numbers, as in "rate
    // Osc 48000 64".
    std::string text = std::to_string(static_cast<int>(rate));
    text += ' ';
    text += std::to_string(block);
    return text;
}

// A leaf of Count plain parameters named "P0", "P1", ...
template <uint32_t Count> class RecordingUnit : public UnitModule
{
public:
    static constexpr uint32_t kParameterCount = Count;

    RecordingUnit(std::string moduleName, CallLog* calls = nullptr, uint32_t inputs = 2, uint32_t outputs = 2)
        : UnitModule(moduleName, inputs, outputs, Names()), log(calls)
    {
        // By now the base has set the name and the log pointer is initialized, and Record needs
        // both.
        Record(CallText("build", name));
    }
    ~RecordingUnit() override { Record(CallText("destroy", name)); }

    void ResetState() override { Record(CallText("resetState", name)); }
    void OnSampleRateChanged(float rate, uint32_t block) override
    {
        Record(CallText("rate", name, RateDetails(rate, block)));
    }
    void OnReset(bool hard) override { Record(CallText(hard ? "hardReset" : "softReset", name)); }
    bool PrepareProcess(const ProcessContext&) override
    {
        Record(CallText("prepare", name));
        return prepareResult;
    }
    bool Process(const ProcessContext&) override
    {
        Record(CallText("process", name));
        return true;
    }

    // A test can clear this to have the module refuse preparation; the "prepare" line is recorded
    // either way.
    bool prepareResult = true;

private:
    // Static because the constructor calls it to build the base's arguments, before this class's
    // own members exist.
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < Count; ++i)
        {
            std::string paramName("P");
            paramName += std::to_string(i);
            names.push_back(paramName);
        }
        return names;
    }
    void Record(const std::string& call)
    {
        if (log != nullptr)
            log->push_back(call);
    }

    CallLog* log;
};

// A container that leaves the rendering hooks empty and records its own.
template <typename... Children> class RecordingContainer : public ModuleContainer<Children...>
{
public:
    using Base = ModuleContainer<Children...>;
    using Base::Base;

    void OnSampleRateChanged(float rate, uint32_t block) override
    {
        Record(CallText("rate", this->name, RateDetails(rate, block)));
    }
    void OnReset(bool hard) override { Record(CallText(hard ? "hardReset" : "softReset", this->name)); }
    bool PrepareProcess(const ProcessContext&) override { return true; }
    bool Process(const ProcessContext&) override { return true; }
    // The verb differs from the leaf's "resetState", so the two stay distinct in one log.
    void OnResetState() override { Record(CallText("ownResetState", this->name)); }

    // Hooks that run before a test assigns this leave no trace.
    CallLog* log = nullptr;

private:
    void Record(const std::string& call)
    {
        if (log != nullptr)
            log->push_back(call);
    }
};

} // namespace Brenvik::dsp::testing
