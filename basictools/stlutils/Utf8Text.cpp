#include "basictools/stlutils/Utf8Text.h"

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

} // namespace Brenvik
