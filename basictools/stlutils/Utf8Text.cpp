#include "basictools/stlutils/Utf8Text.h"

#include <cstdint>

#include <utf8cpp/utf8.h>

namespace Brenvik
{

bool IsUtf8Text(std::string_view text)
{
    return text.find('\0') == std::string_view::npos && IsWellFormedUtf8(text);
}

bool IsWellFormedUtf8(std::string_view bytes)
{
    return utf8::is_valid(bytes.begin(), bytes.end());
}

size_t Utf8SequenceAt(std::string_view text, size_t at, char32_t& codePoint)
{
    if (at >= text.size())
        return 0;
    auto it = text.begin() + static_cast<std::ptrdiff_t>(at);
    uint32_t decoded = 0;
    if (utf8::internal::validate_next(it, text.end(), decoded) != utf8::internal::UTF8_OK)
        return 0;
    codePoint = static_cast<char32_t>(decoded);
    return static_cast<size_t>(it - (text.begin() + static_cast<std::ptrdiff_t>(at)));
}

} // namespace Brenvik
