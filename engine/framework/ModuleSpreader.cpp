/*
 * Validates one index list of a spreader and throws, naming that list, when its length or an entry
 * is wrong.
 */
#include "engine/framework/ModuleSpreader.h"

#include "basictools/CException.h"

namespace Brenvik::dsp
{

void CheckSpreadLayout(const std::vector<uint32_t>& positions, uint32_t copyCount, uint32_t spreaderCount,
                       uint32_t maxCount, const char* what)
{
    // A later fault replaces an earlier one, so the message gives the last found.
    std::string problem;
    if (positions.size() != copyCount || copyCount > maxCount)
        problem = "wrong count";
    for (uint32_t position : positions)
    {
        if (position >= spreaderCount)
            problem = "position out of range";
    }
    if (!problem.empty())
        BRENVIK_THROW(std::string("ModuleSpreader layout of ") + what + ": " + problem);
}

} // namespace Brenvik::dsp
