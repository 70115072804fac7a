#pragma once

#include <string_view>

namespace Brenvik::WrapperLib
{

// The text that opens every archive of a saved host state: the length of the
// archive library's signature, one blank and the signature.
inline constexpr std::string_view kStateArchiveSignature = "22 serialization::archive";

// Whether bytes hold an archive from their start: the signature followed by
// at least one more byte.
bool BytesBeginWithStateArchive(std::string_view bytes);

} // namespace Brenvik::WrapperLib
