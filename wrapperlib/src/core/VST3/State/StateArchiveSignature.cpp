#include "wrapperlib/src/core/VST3/State/StateArchiveSignature.h"

#include "jucebrenviklib/src/model/Preset/TextArchive.h"

namespace Brenvik::WrapperLib
{

static_assert(kStateArchiveSignature.substr(0, 3) == "22 " &&
                  JuceBrenvikLib::kArchiveSignature.size() == 22 &&
                  kStateArchiveSignature.substr(3) == JuceBrenvikLib::kArchiveSignature,
              "the state signature is the text archives' own header");

bool BytesBeginWithStateArchive(std::string_view bytes)
{
    // One byte past the signature: bytes that end with it hold no state.
    return bytes.size() > kStateArchiveSignature.size() &&
           bytes.substr(0, kStateArchiveSignature.size()) == kStateArchiveSignature;
}

} // namespace Brenvik::WrapperLib
