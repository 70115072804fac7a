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
    // The performEdit calls made while the host was inside setState.
    int performEditsInSetState = 0;
    // The restart flags, in the order asked.
    std::vector<int32_t> restarts;
    // The handler's calls that came on another thread than the host's UI
    // thread, by name: a VST 3 host takes them there only.
    std::vector<std::string> offUiThread;
};

// Told of every handler call that arrives off the host's UI thread (on the
// thread it came on), besides its record in HostCallCounts: tests make it a
// failure of the test that runs.
void SetOffUiThreadCallReporter(std::function<void(const std::string& call)> reporter);
// Records nothing: the name to the reporter, if any. Any thread.
void ReportOffUiThreadCall(const std::string& call);

} // namespace Brenvik::vst3host
