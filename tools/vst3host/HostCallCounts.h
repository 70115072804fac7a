#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Brenvik::vst3host
{

// What a plug-in asked of its host's component handler.
struct HostCallCounts
{
    int beginEdits = 0;
    int performEdits = 0;
    int endEdits = 0;
    // The restart flags, in the order asked.
    std::vector<int32_t> restarts;
    // The handler's calls that came on another thread than the host's UI
    // thread, by name: a VST 3 host takes them there only.
    std::vector<std::string> offUiThread;
    // The handler's calls made while one of the host's own calls into the
    // plug-in was still running, as "call inside what the host did": a host
    // may hold locks there that the handler waits for.
    std::vector<std::string> insideHostCalls;
};

// Told of every such call (off the UI thread, or inside a host call), as
// "restartComponent off the host's UI thread", on the thread it came on,
// besides its record in HostCallCounts: tests make it a failure of the test
// that runs.
void SetHostCallFaultReporter(std::function<void(const std::string& fault)> reporter);
// Records nothing: the fault to the reporter, if any. Any thread.
void ReportHostCallFault(const std::string& fault);

// What the host's call into the plug-in running on this thread does ("setting
// a parameter"), or null outside every host call: the host's message thread
// marks its calls.
const char* CurrentHostCall();

} // namespace Brenvik::vst3host
