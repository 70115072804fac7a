/*
 * Turns a comma-separated text into sorted voice counts, picks the step that fits a voice limit
 * and maps a step index to a normalised value. StepAtOrBelow stops at the first larger count, so
 * it needs the ascending order ParsePolyphonySteps leaves.
 */
#include "wrapperlib/src/core/actions/PolyphonySteps.h"

#include <algorithm>
#include <cstdlib>

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"

namespace Brenvik::WrapperLib
{

int32_t ParseVoiceCount(const std::string& text, std::string_view context, std::string_view what)
{
    const long value = std::atol(text.c_str());
    // atol yields 0 for text that starts with no number, so this check rejects it too.
    if (value < 1 || value > 65536)
        BRENVIK_THROW(std::string(context) + " " + std::string(what) + " is not a voice count: '" + text +
                      "'");
    return static_cast<int32_t>(value);
}

std::vector<int32_t> ParsePolyphonySteps(std::string_view text, std::string_view context)
{
    std::vector<std::string> texts;
    SplitString(text, texts, ",", true);
    std::vector<int32_t> steps;
    for (const std::string& item : texts)
        steps.push_back(ParseVoiceCount(item, context, "poly-voices"));
    if (steps.empty())
        BRENVIK_THROW(std::string(context) + " poly-voices is empty");
    std::sort(steps.begin(), steps.end());
    return steps;
}

size_t StepAtOrBelow(const std::vector<int32_t>& steps, int32_t voices, size_t count)
{
    const size_t listed = std::min(count, steps.size());
    size_t step = 0;
    // Steps 1, 2, 4, 8 with 5 voices end at index 2.
    for (size_t k = 0; k < listed && steps[k] <= voices; ++k)
        step = k;
    return step;
}

float ValueOfStep(size_t step, size_t steps)
{
    // The guard keeps a single step from dividing by zero.
    return steps <= 1 ? 0.0f : static_cast<float>(step) / static_cast<float>(steps - 1);
}

} // namespace Brenvik::WrapperLib
