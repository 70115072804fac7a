// Sample references from presets and host states: a damaged one gives a
// record within its field, and every record read writes back into bytes
// that read back equal.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/fuzz/FuzzTarget.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"

using Brenvik::WrapperLib::ISamplesManager;

MORV_FUZZ_TARGET(fuzz_audio_sample)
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
