#pragma once

#include <string_view>

#include <pluginterfaces/base/ibstream.h>

namespace Brenvik::WrapperLib
{

// The text that opens every archive of a saved host state: the length of the
// archive library's signature, one blank and the signature.
inline constexpr std::string_view kStateArchiveSignature = "22 serialization::archive";

// Whether the stream holds an archive from its current position: the
// signature followed by at least one more byte. The position is restored.
bool StreamBeginsWithStateArchive(Steinberg::IBStream* stream);

} // namespace Brenvik::WrapperLib
