/*
 * Writes a build's collected times to the timing log, one line for each element and then the sums.
 * Times are kept in microseconds and divided only when printed.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/BuildTimes.h"

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

void BuildTimes::Report(size_t componentCount) const
{
    // Wider than the 32-bit entries, so that adding many of them does not overflow.
    int64_t total = 0;
    for (const auto* times : {&mComponents, &mActions})
    {
        for (const auto& [name, microseconds] : *times)
        {
            // Whole milliseconds: 600 microseconds print as 0. Two such elements still add 1200 to
            // the total, which prints as 1.
            BRENVIK_LOG("timing", kLogDebug, "[", name, "] BuildUI Loading time : ", microseconds / 1000,
                        " ms.");
            total += microseconds;
        }
    }
    BRENVIK_LOG("timing", kLogInfo, "[CONSTANTS] BuildUI Loading time : ", mConstants / 1000, " ms.");
    BRENVIK_LOG("timing", kLogInfo, "[COMPONENTS+ACTIONS] BuildUI Loading time : ", total / 1000, " ms.");
    // Without an image manager the time is reported as 0. Image and constant times stay out of the
    // components and actions total.
    const int32_t imageTime =
        BrenvikImageManager::IsCreated() ? BrenvikImageManager::GetInstance()->GetLoadingTime() : 0;
    BRENVIK_LOG("timing", kLogInfo, "[IMAGES] BuildUI Loading time : ", imageTime / 1000, " ms.");
    BRENVIK_LOG("timing", kLogInfo, "[XML] Parse file OK. (", componentCount, " Components)");
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
