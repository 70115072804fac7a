#pragma once

namespace Brenvik::render
{

// The system's monotonic clock, in seconds. A reading costs tens of
// nanoseconds with no system call, so a bracket of two around a block
// weighs next to nothing in it, and nothing is taken off.
double MonotonicSeconds();

// CPU time of the calling thread, in seconds. Each reading is a system call,
// about a microsecond in a virtual machine: too dear to bracket a block
// that costs one, so it only brackets whole renders.
double ThreadCpuSeconds();

// Times a render's blocks on the monotonic clock and the whole render on the
// thread's CPU clock too: what the thread spent waiting while another process
// ran on its processor fell into some block's bracket, and the render says
// how much there was.
class RenderClock
{
public:
    RenderClock();

    // Seconds since the clock started that the thread did not run.
    double NotRunningSeconds() const;

private:
    double startWall;
    double startCpu;
};

} // namespace Brenvik::render
