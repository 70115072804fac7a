#pragma once

#include <string>

#include <gtest/gtest.h>

#include "HostCallCounts.h"

namespace Brenvik::Morv::testing
{

// Every test of a program that includes this fails when the plug-in calls
// the test host's component handler off the host's UI thread, or from inside
// one of the host's calls into it. Internal: each program's copy is made
// before its main runs.
[[maybe_unused]] static const bool kHostThreadCheckInstalled = []
{
    vst3host::SetHostCallFaultReporter([](const std::string& fault)
                                       { ADD_FAILURE() << "the plug-in called the host's " << fault; });
    return true;
}();

} // namespace Brenvik::Morv::testing
