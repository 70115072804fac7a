#pragma once

#include <string_view>

namespace Brenvik
{

// Whether text from outside (a file, an archive, a peer) may become a
// toolkit string: well-formed UTF-8 (every sequence whole and shortest, no
// surrogate, nothing above U+10FFFF) without a zero byte. The toolkit steps
// over a damaged sequence without looking for its end, so such a text reads
// past its own; and a zero byte would end the toolkit's copy early, so that
// a check of the whole text and the use of its copy would see two texts.
bool IsUtf8Text(std::string_view text);

// The same check of a buffer that may hold zero bytes (an XML document the
// parser has cut up in place): each sequence whole and shortest.
bool IsWellFormedUtf8(std::string_view bytes);

} // namespace Brenvik
