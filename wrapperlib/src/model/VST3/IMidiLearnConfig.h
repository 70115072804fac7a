#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::JuceBrenvikLib
{
class MidiConfigManager;
}

namespace Brenvik::WrapperLib
{

// The MIDI-learn configurations as a state and a slot's preferences carry
// them: the configuration manager, the learn files read at start-up, a
// state's configuration made current, and the MIDI channel the learned
// controllers listen on. Message thread.
class IMidiLearnConfig
{
public:
    virtual ~IMidiLearnConfig() = default;

    virtual JuceBrenvikLib::MidiConfigManager& GetMidiConfigManager() = 0;
    // Loads the factory, user and controller MIDI-learn files and selects
    // the configuration of the controller; instrument is slot 0's and
    // fallbackPath the product's own MIDI preferences (may be empty).
    virtual void LoadMidiLearnFiles(const std::string& controllerName, int32_t instrument,
                                    const std::string& fallbackPath) = 0;
    // Bad text is logged and leaves the current configuration.
    virtual void RestoreStateMidiConfig(const std::string& text) = 0;
    virtual void SetMidiChannelIndex(int32_t index) = 0;
};

} // namespace Brenvik::WrapperLib
