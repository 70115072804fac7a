#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"

namespace Brenvik::JuceBrenvikLib
{

// The MIDI configurations with what only the plug-in controller can answer:
// the learn mode, the parameter being learned and the ids of the internal
// parameters the editor exchanges learn state through. Message thread.
class IMidiAssignmentManager : public MidiConfigManager
{
public:
    virtual bool IsAfterTouch(int32_t cc) const = 0;
    virtual bool IsPitchBend(int32_t cc) const = 0;
    virtual bool IsAssignmentLayoutLinked(int32_t nbChannels, int32_t nbControllersPerChannel) const = 0;
    virtual bool IsMidiLearnActive() const = 0;
    virtual void SetMidiLearnActive(bool on) = 0;
    // -1 when no parameter is being learned.
    virtual int32_t GetMidiLearnParamId() = 0;
    // Stores the parameter (-1 for none), then tells every listener.
    virtual void SetMidiLearnParamId(int32_t paramId, bool fallback) = 0;
    // -1 when the parameter is absent.
    virtual int32_t GetMidiLearnActiveParamId() = 0;
    virtual int32_t GetMidiAssignmentChangedParamId() = 0;
    virtual std::string GetParamName(int32_t paramId) = 0;

    // Every listener still registered when its turn comes hears of the
    // selection.
    void NotifyMidiLearnParamSelected(int32_t paramId, bool fallback)
    {
        const std::vector<IListener*> copy(listeners.begin(), listeners.end());
        for (IListener* listener : copy)
            if (listeners.count(listener) != 0)
                listener->OnMidiLearnParamSelected(paramId, fallback);
    }
};

// Answers for a build without a plug-in controller: nothing is learned.
class BasicMidiAssignmentManager : public IMidiAssignmentManager
{
public:
    bool IsAfterTouch(int32_t) const override { return false; }
    bool IsPitchBend(int32_t) const override { return false; }
    bool IsAssignmentLayoutLinked(int32_t, int32_t) const override { return true; }
    bool IsMidiLearnActive() const override { return false; }
    void SetMidiLearnActive(bool) override {}
    int32_t GetMidiLearnParamId() override { return -1; }
    void SetMidiLearnParamId(int32_t, bool) override {}
    int32_t GetMidiLearnActiveParamId() override { return -1; }
    int32_t GetMidiAssignmentChangedParamId() override { return -1; }
    std::string GetParamName(int32_t) override { return {}; }
};

} // namespace Brenvik::JuceBrenvikLib
