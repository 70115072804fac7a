/*
 * Cuts a name to 15 bytes at a character boundary and gives it to the calling thread.
 */
#include "basictools/perf/ThreadName.h"

#include <pthread.h>

#include <string>

namespace Brenvik
{

void SetCurrentThreadName(const char* name, size_t length)
{
    if (name == nullptr)
        return;
    constexpr size_t kMaxNameBytes = 15;
    std::string text(name, length);
    if (text.size() > kMaxNameBytes)
    {
        // With a two-byte character at bytes 14 and 15, cut moves from 15 to 14.
        size_t cut = kMaxNameBytes;
        // Never leave half of a multi-byte character behind.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    pthread_setname_np(pthread_self(), text.c_str());
}

} // namespace Brenvik
