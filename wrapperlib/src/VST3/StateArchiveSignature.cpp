/*
 * Peeks at a stream to tell whether a saved state starts at its current position, then puts the
 * position back.
 */
#include "wrapperlib/src/VST3/StateArchiveSignature.h"

#include <string>

#include "jucebrenviklib/src/Preset/TextArchive.h"

namespace Brenvik::WrapperLib
{

// "22 " takes 3 characters and the signature 22, so 25 are compared and 26 read.
static_assert(kStateArchiveSignature.substr(0, 3) == "22 " &&
                  JuceBrenvikLib::kArchiveSignature.size() == 22 &&
                  kStateArchiveSignature.substr(3) == JuceBrenvikLib::kArchiveSignature,
              "the state signature is the text archives' own header");

bool StreamBeginsWithStateArchive(Steinberg::IBStream* stream)
{
    if (stream == nullptr)
        return false;
    Steinberg::int64 position = 0;
    stream->tell(&position);
    // One byte past the signature: a stream that ends with it holds no state.
    std::string head(kStateArchiveSignature.size() + 1, '\0');
    // Starts at 0, so a read that sets no count fails the length check.
    Steinberg::int32 read = 0;
    stream->read(head.data(), static_cast<Steinberg::int32>(head.size()), &read);
    // Done before the result is judged, so short reads restore the position too.
    stream->seek(position, Steinberg::IBStream::kIBSeekSet, nullptr);
    return read == static_cast<Steinberg::int32>(head.size()) &&
           std::string_view(head).substr(0, kStateArchiveSignature.size()) == kStateArchiveSignature;
}

} // namespace Brenvik::WrapperLib
