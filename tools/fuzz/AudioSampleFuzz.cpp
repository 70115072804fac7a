// Sample references from presets and host states: a damaged one gives a
// record within its field, and every record read writes back into bytes
// that read back equal.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "wrapperlib/src/actions/ISamplesManager.h"

using Brenvik::WrapperLib::ISamplesManager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ISamplesManager::AudioSample sample =
        Brenvik::WrapperLib::DeserializeAudioSample(std::string(reinterpret_cast<const char*>(data), size));
    if (sample.pathLength > ISamplesManager::AudioSample::kMaxPathLength ||
        sample.GetPath().size() > ISamplesManager::AudioSample::kMaxPathLength)
        std::abort();
    const ISamplesManager::AudioSample again =
        Brenvik::WrapperLib::DeserializeAudioSample(Brenvik::WrapperLib::SerializeAudioSample(sample));
    if (!(again == sample))
        std::abort();
    return 0;
}
