#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace Brenvik::vst3host
{

// An X display for the editor's tests and benchmarks: $DISPLAY when it is
// set, else an Xvfb of its own on a free display (screen 1920x1200, 24 bits,
// GLX) for the object's lifetime, with DISPLAY pointing at it. Create it
// before anything starts JUCE. Throws CException when Xvfb cannot start.
class ScopedXServer
{
public:
    ScopedXServer();
    ~ScopedXServer();
    ScopedXServer(const ScopedXServer&) = delete;
    ScopedXServer& operator=(const ScopedXServer&) = delete;

    const std::string& Display() const { return mDisplay; }

private:
    pid_t mServer = -1;
    std::string mDisplay;
};

} // namespace Brenvik::vst3host
