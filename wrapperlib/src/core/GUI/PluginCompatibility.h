#pragma once

#include <atomic>
#include <string>

#include <base/source/fobject.h>
#include <pluginterfaces/base/ibstream.h>

namespace Steinberg
{

// The SDK's plug-in compatibility interface, which the SDK subset here lacks:
// a host asks it which older plug-in identifiers a class replaces.
class IPluginCompatibility : public FUnknown
{
public:
    // Writes a JSON5 array of {"New": id, "Old": [ids]} records.
    virtual tresult PLUGIN_API getCompatibilityJSON(IBStream* stream) = 0;

    static const FUID iid;
};
DECLARE_CLASS_IID(IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)

} // namespace Steinberg

namespace Brenvik::WrapperLib
{

// 32 upper-case hexadecimal digits of the 16 bytes, in byte order.
std::string FuidToHex(const Steinberg::FUID& uid);

// The class identifier under which the VST 2 version of productName was
// saved: "VST", the VST 2 unique id and the first nine bytes of the
// lower-cased name.
Steinberg::FUID Vst2CompatibleClassId(const std::string& productName);

// Writes the record naming the audio-module class the successor of the VST 2
// plug-in. A null stream gives kResultFalse; the stream's result otherwise.
Steinberg::tresult WriteCompatibilityJson(Steinberg::IBStream* stream, const std::string& productName);

// The object of the "Plugin Compatibility Class". It keeps its own reference
// count; the FObject part's count is never used.
class PluginCompatibility : public Steinberg::FObject, public Steinberg::IPluginCompatibility
{
public:
    // The new object's IPluginCompatibility with one reference.
    static Steinberg::FUnknown* CreateInstance(void* context);

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;
    Steinberg::tresult PLUGIN_API getCompatibilityJSON(Steinberg::IBStream* stream) override;

protected:
    PluginCompatibility() = default;
    ~PluginCompatibility() override = default;

private:
    std::atomic<Steinberg::uint32> mReferences{1};
};

} // namespace Brenvik::WrapperLib
