#pragma once

#include <cstddef>

namespace Brenvik
{

// Names the calling thread with the UTF-8 text of the given bytes, as shown by
// debuggers and /proc. Linux keeps at most 15 bytes; longer names are cut at a
// character boundary.
void SetCurrentThreadName(const char* name, size_t length);

} // namespace Brenvik
