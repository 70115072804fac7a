#pragma once

namespace Brenvik::JuceBrenvikLib
{

// The system's fonts, which the toolkit scans once per start at their first
// use, opening every font file: tens of milliseconds here, far more on a
// machine with many fonts, and the editor's first frame needs them. Start
// begins the scan on a thread of its own; Finish waits for it, and nothing
// may use fonts in between. A scan already done is not repeated. Message
// thread.
class FontScan
{
public:
    static void Start();
    static void Finish();
};

} // namespace Brenvik::JuceBrenvikLib
