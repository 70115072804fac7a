#pragma once

#include <cstddef>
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

// The length of the well-formed UTF-8 sequence that starts at byte at of
// text, with its code point; 0 when the bytes there are no such sequence
// (a stray continuation byte, a cut or overlong sequence, a surrogate).
size_t Utf8SequenceAt(std::string_view text, size_t at, char32_t& codePoint);

} // namespace Brenvik
