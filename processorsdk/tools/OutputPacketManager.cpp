#include "processorsdk/tools/OutputPacketManager.h"

#include "basictools/log/CLog.h"

namespace Brenvik::Processor
{

void ReportDroppedOutputRecords(uint64_t dropped)
{
    // The queue's source and the line of its overflow test, as the host's
    // log readers know this line.
    static constexpr const char* kText =
        "OutputPacketManager buffer full : processorsdk/tools/OutputPacketManager45";
    if (dropped == 1)
        BRENVIK_LOG("audio_engine", kLogError, kText);
    else
        BRENVIK_LOG("audio_engine", kLogError, kText, " (", dropped, " records dropped)");
}

} // namespace Brenvik::Processor
