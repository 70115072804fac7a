#pragma once

#include <pluginterfaces/base/funknown.h>

namespace Brenvik::WrapperLib
{

// How the maker's stand-alone shell (or the project's test host standing in
// for it) sends the controller its numbered notifications; number 2 asks
// for remote control. data holds size bytes in the form the number fixes,
// or is null. Called on the host's thread; the work runs on the message
// thread and is done when the call returns.
class IStandaloneHostListener : public Steinberg::FUnknown
{
public:
    virtual Steinberg::tresult PLUGIN_API notifyFromStandaloneHost(Steinberg::int32 number, const void* data,
                                                                   Steinberg::uint64 size) = 0;
};

inline constexpr Steinberg::TUID kStandaloneHostListenerIid =
    INLINE_UID(0x6D6F7256, 0x53746E64, 0x486F7374, 0x4C736E72);

} // namespace Brenvik::WrapperLib
