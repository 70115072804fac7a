#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The voice counts of a polyphony parameter's steps, shared by the rules that
// keep polyphony and unison within the voice budget (the controller's and
// the editor's).
namespace Brenvik::WrapperLib
{

// A comma-separated list of voice counts (C atoi), sorted ascending. Throws
// CException headed by context for an empty list or a count that is not 1
// to 65536.
std::vector<int32_t> ParsePolyphonySteps(std::string_view text, std::string_view context);
// One voice count as ParsePolyphonySteps reads it; what names the count.
int32_t ParseVoiceCount(const std::string& text, std::string_view context, std::string_view what);

// The last of the first count steps whose voices are at most voices; 0 when
// none is (a limit never raises polyphony).
size_t StepAtOrBelow(const std::vector<int32_t>& steps, int32_t voices, size_t count);
// The normalised value of step among steps (0 with one step or none).
float ValueOfStep(size_t step, size_t steps);

} // namespace Brenvik::WrapperLib
