/*
 * Writes the controller's NKS metadata to a host stream and passes NKS vendor queries on to
 * mNKSNotifier.
 */
#include <string>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/NksMetadata.h"

namespace Brenvik::WrapperLib
{

Steinberg::tresult PLUGIN_API BaseController::writeNksMetadata(Steinberg::IBStream* stream)
{
    if (stream == nullptr)
        return Steinberg::kResultFalse;
    std::string bytes;
    // Encoding fills a local buffer first, so a failed encoding leaves the stream untouched and is
    // answered with kResultFalse.
    if (!EncodeNksMetadata(BuildNksMetadata(*this), bytes))
    {
        BRENVIK_LOG("parameters", kLogError, "[NKS] Failed to write");
        return Steinberg::kResultFalse;
    }
    // The null last argument means that the number of bytes written is not asked for.
    stream->write(bytes.data(), static_cast<Steinberg::int32>(bytes.size()), nullptr);
    return Steinberg::kResultOk;
}

intptr_t PLUGIN_API BaseController::nksVendorQuery(Steinberg::int32 code, intptr_t value, void* data)
{
    return mNKSNotifier.HandleVendorSpecific(code, value, data);
}

} // namespace Brenvik::WrapperLib
