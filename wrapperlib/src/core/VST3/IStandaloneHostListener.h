#pragma once

#include <pluginterfaces/base/funknown.h>

namespace Brenvik::WrapperLib
{

// Where an instance's remote control listens, as it tells the host that
// asked for it.
struct RemoteControlEndpoint
{
    enum State : Steinberg::int32
    {
        // It serves the socket at text's path.
        kServing = 0,
        // Another server holds the socket at text's path; this one serves it
        // once that one lets go.
        kTaken = 1,
        // It cannot serve; text says why.
        kCannotServe = 2,
    };
    Steinberg::int32 state = kCannotServe;
    // Zero-ended, cut to fit.
    char text[1024] = {};
};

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
    // Where the remote control asked for listens, so that the host never
    // tells its user of a socket nobody serves; kResultFalse when none was
    // asked for.
    virtual Steinberg::tresult PLUGIN_API getRemoteControlEndpoint(RemoteControlEndpoint* endpoint) = 0;
};

inline constexpr Steinberg::TUID kStandaloneHostListenerIid =
    INLINE_UID(0x6D6F7256, 0x53746E64, 0x486F7374, 0x4C736E32);

} // namespace Brenvik::WrapperLib
