/*
 * Supplies the one override that writes an audio-sample parameter as an
 * ISamplesManager::AudioSample record; the rest is ContentLoader's.
 */
#include "wrapperlib/src/core/VST3/Parameters/PlugInContentLoader.h"

#include <utility>

#include "wrapperlib/src/core/actions/ISamplesManager.h"

namespace Brenvik::WrapperLib
{

PlugInContentLoader::PlugInContentLoader(uint32_t instrument, bool mainInstance,
                                         std::vector<std::string> controllerNames)
    : ContentLoader(instrument, mainInstance, std::move(controllerNames))
{
}

std::string PlugInContentLoader::SerializeAudioSample(const std::string&, const std::string& path,
                                                      int32_t state, int32_t rootIndex) const
{
    // The qualified name reaches the free function, which the member of the same name hides here.
    return WrapperLib::SerializeAudioSample(ISamplesManager::AudioSample(path, state, rootIndex));
}

} // namespace Brenvik::WrapperLib
