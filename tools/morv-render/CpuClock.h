#pragma once

namespace Brenvik::render
{

// CPU time of the calling thread, in seconds.
double ThreadCpuSeconds();

// What a bracket of two clock readings around nothing measures, the median of
// many: each reading is a system call, about a microsecond in a virtual
// machine, part of which falls inside the bracket. Renderers take it off
// every bracket they time, so that two renderers' figures compare.
double EmptyBracketSeconds();

} // namespace Brenvik::render
