/*
 * Builds the whole text once, so that what() just returns a pointer and cannot fail.
 */
#include "basictools/CException.h"

namespace Brenvik
{

CException::CException(const std::string& message, const char* location, int line)
{
    mText.reserve(message.size() + 16);
    mText += message;
    mText += '(';
    // A null location reads as empty: "X(:7)".
    mText += location ? location : "";
    mText += ':';
    mText += std::to_string(line);
    mText += ')';
}

} // namespace Brenvik
