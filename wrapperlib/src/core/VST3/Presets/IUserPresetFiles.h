#pragma once

#include <pluginterfaces/base/funknown.h>

namespace Brenvik::WrapperLib
{

// What the plug-in offers hosts and tools of its own besides VST 3: the
// current sound saved as a user preset, and a user preset loaded, through
// the controller's preset manager. Texts are UTF-8; message receives the
// file written or read, or why nothing was (always terminated when
// messageSize is above 0). Called on the host's thread, as setState is.
class IUserPresetFiles : public Steinberg::FUnknown
{
public:
    virtual Steinberg::tresult PLUGIN_API saveUserPreset(const char* bank, const char* name, char* message,
                                                         Steinberg::int32 messageSize) = 0;
    virtual Steinberg::tresult PLUGIN_API loadUserPreset(const char* bank, const char* name, char* message,
                                                         Steinberg::int32 messageSize) = 0;
};

inline constexpr Steinberg::TUID kUserPresetFilesIid =
    INLINE_UID(0x6D6F7256, 0x55736572, 0x50726573, 0x65747331);

} // namespace Brenvik::WrapperLib
