#pragma once

// The plug-in's own record inside a host's saved state: JUCE's hosting
// keeps the component's state as base64 text in an XML record.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

namespace Brenvik::Morv::testing
{

// The component's archive (the preset archive's text) in state; empty when
// the state holds none.
inline std::string ComponentArchive(const std::vector<uint8_t>& state)
{
    const std::unique_ptr<juce::XmlElement> record =
        juce::AudioProcessor::getXmlFromBinary(state.data(), static_cast<int>(state.size()));
    const juce::XmlElement* component = record != nullptr ? record->getChildByName("IComponent") : nullptr;
    juce::MemoryBlock bytes;
    if (component == nullptr || !bytes.fromBase64Encoding(component->getAllSubText()))
        return {};
    return std::string(static_cast<const char*>(bytes.getData()), bytes.getSize());
}

} // namespace Brenvik::Morv::testing
