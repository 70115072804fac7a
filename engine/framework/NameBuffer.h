#pragma once

#include <cstdint>
#include <string_view>

namespace Brenvik::dsp
{

// The caller's character buffer that GetParameterName appends to. Texts are
// truncated to fit, always terminated, and `required` keeps counting what
// would have been written (plus one for the terminator) so the caller can
// tell that the name was cut.
struct NameBuffer
{
    uint64_t capacity = 0;
    char* data = nullptr;
    uint64_t length = 0;
    uint64_t required = 1;

    void Append(std::string_view text);
};

} // namespace Brenvik::dsp
