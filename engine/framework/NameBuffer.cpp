/*
 * Appends text to a fixed buffer, cutting what does not fit, while required keeps counting the
 * full length.
 */
#include "engine/framework/NameBuffer.h"

#include <algorithm>
#include <cstring>

namespace Brenvik::dsp
{

void NameBuffer::Append(std::string_view text)
{
    required += text.size();
    if (data == nullptr || capacity <= length)
        return;
    // One byte stays free for the terminator: capacity 8 and length 5 leave room for 2.
    const uint64_t room = capacity - length - 1;
    const uint64_t copied = std::min<uint64_t>(room, text.size());
    std::memcpy(data + length, text.data(), copied);
    length += copied;
    data[length] = '\0';
}

} // namespace Brenvik::dsp
