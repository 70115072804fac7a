/*
 * Tells a VST 3 host which VST 2 plug-in this one replaces. The old class id is computed from the
 * product name and the VST 2 unique id, printed in hexadecimal beside the current id, and written
 * to the host's stream as one JSON5 record. PluginCompatibility is the reference-counted object
 * through which the host asks for that text.
 */
#include "wrapperlib/src/core/GUI/PluginCompatibility.h"

#include <cstdio>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "wrapperlib/src/core/GUI/ControllerConstants.h"

namespace Steinberg
{
// Defines the iid that the header only declares; it must appear once in the program.
DEF_CLASS_IID(IPluginCompatibility)
} // namespace Steinberg

namespace Brenvik::WrapperLib
{

using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;

std::string FuidToHex(const Steinberg::FUID& uid)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    Steinberg::TUID bytes;
    uid.toTUID(bytes);
    std::string text;
    text.reserve(32);
    for (const char byte : bytes)
    {
        // char may be signed: without the cast a byte such as 0xAB would be negative and index
        // outside kDigits.
        const auto value = static_cast<unsigned char>(byte);
        text += kDigits[value >> 4];
        text += kDigits[value & 0x0F];
    }
    return text;
}

Steinberg::FUID Vst2CompatibleClassId(const std::string& productName)
{
    // The class id must not depend on the host's locale.
    const std::string lowered = ToLowerAscii(productName);

    // 32 digits and the NUL. "VST" takes 6 digits and the unique id 8, so the name's nine bytes
    // start at digit 14.
    char digits[33] = {};
    const unsigned vst = ('V' << 16) | ('S' << 8) | 'T';
    std::snprintf(digits, sizeof(digits), "%06X%08X", vst, static_cast<unsigned>(Vst2UniqueId));
    for (size_t i = 0; i < 9; ++i)
    {
        // Short names are padded with zero bytes and long ones cut, so the id has 16 bytes for any
        // name.
        const unsigned byte = i < lowered.size() ? static_cast<unsigned char>(lowered[i]) : 0u;
        // Size 3 leaves room for two digits and a NUL, which the next round overwrites; the last
        // NUL lands at index 32.
        std::snprintf(digits + 14 + 2 * i, 3, "%02X", byte);
    }
    Steinberg::FUID uid;
    uid.fromString(digits);
    return uid;
}

tresult WriteCompatibilityJson(Steinberg::IBStream* stream, const std::string& productName)
{
    // The trailing commas are valid in JSON5 but not in strict JSON.
    const std::string text = std::string("[") + "{" + "\"New\": \"" + FuidToHex(AudioModuleClassId) + "\"," +
                             "\"Old\": [\"" + FuidToHex(Vst2CompatibleClassId(productName)) + "\"]," + "}," +
                             "]";
    if (stream == nullptr)
    {
        BRENVIK_LOG("parameters", kLogError, "[VST2 -> VST3] Failed to open the stream");
        return kResultFalse;
    }
    // The length is the text's own, so no NUL is written.
    const tresult result =
        stream->write(const_cast<char*>(text.data()), static_cast<Steinberg::int32>(text.size()), nullptr);
    if (result != kResultOk)
        BRENVIK_LOG("parameters", kLogError, "[VST2 -> VST3] Failed to write into the stream");
    return result;
}

Steinberg::FUnknown* PluginCompatibility::CreateInstance(void*)
{
    // The cast picks one of the two bases that derive from FUnknown; a direct conversion would be
    // ambiguous.
    return static_cast<Steinberg::IPluginCompatibility*>(new PluginCompatibility);
}

tresult PLUGIN_API PluginCompatibility::queryInterface(const Steinberg::TUID iid, void** object)
{
    if (object == nullptr)
        return Steinberg::kInvalidArgument;
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::IPluginCompatibility::iid))
    {
        // The caller gets a reference of its own and must release it.
        addRef();
        *object = static_cast<Steinberg::IPluginCompatibility*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return Steinberg::kNoInterface;
}

Steinberg::uint32 PLUGIN_API PluginCompatibility::addRef()
{
    return mReferences.fetch_add(1, std::memory_order_relaxed) + 1;
}

Steinberg::uint32 PLUGIN_API PluginCompatibility::release()
{
    // acq_rel makes the other threads' last uses of the object visible before the delete. The
    // count is kept in a local because the member is gone by the return.
    const Steinberg::uint32 left = mReferences.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

tresult PLUGIN_API PluginCompatibility::getCompatibilityJSON(Steinberg::IBStream* stream)
{
    return WriteCompatibilityJson(stream, kProductName);
}

} // namespace Brenvik::WrapperLib
