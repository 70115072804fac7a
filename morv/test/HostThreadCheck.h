#pragma once

#include <string>

#include <gtest/gtest.h>

#include "HostCallCounts.h"

namespace Brenvik::Morv::testing
{

// Every test of a program that includes this fails when the plug-in calls
// the test host's component handler off the host's UI thread. Internal: each
// program's copy is made before its main runs.
[[maybe_unused]] static const bool kHostThreadCheckInstalled = []
{
    vst3host::SetOffUiThreadCallReporter(
        [](const std::string& call)
        { ADD_FAILURE() << "the plug-in called the host's " << call << " off the host's UI thread"; });
    return true;
}();

} // namespace Brenvik::Morv::testing
