#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wrapperlib/src/model/Params/ContentLoader.h"

namespace Brenvik::WrapperLib
{

// The contents loader the controller reads its instruments with: the
// model's, whose audio-sample parameters default to the sample browser's
// record of their default path.
class PlugInContentLoader final : public ContentLoader
{
public:
    PlugInContentLoader(uint32_t instrument, bool mainInstance, std::vector<std::string> controllerNames);

    std::string SerializeAudioSample(const std::string& paramName, const std::string& path, int32_t state,
                                     int32_t rootIndex) const override;
};

} // namespace Brenvik::WrapperLib
