#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define MORV_FUZZ_LEAK_CHECK 1
#endif
#endif

namespace Brenvik::Fuzz
{

namespace detail
{

inline std::vector<std::string>& FoldersToRemove()
{
    static std::vector<std::string>* folders = new std::vector<std::string>();
    return *folders;
}

inline void EndWithoutTeardown()
{
#ifdef MORV_FUZZ_LEAK_CHECK
    // What the inputs leaked is still reported; the fixtures are reachable.
    __lsan_do_leak_check();
#endif
    for (const std::string& folder : FoldersToRemove())
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::fflush(nullptr);
    _exit(0);
}

} // namespace detail

// The fixture's temporary folders, which its destructor would remove.
inline void RemoveAtExit(const std::string& folder)
{
    detail::FoldersToRemove().push_back(folder);
}

// A target's fixture (the UI toolkit, a controller and its message thread)
// lives as long as the process, as a plug-in does in a host that never
// unloads it: a normal exit ends the process without destroying it, since
// the toolkit's own objects would otherwise go first in an order of their
// own and the fixture's teardown would find them gone. Call after each
// input: the exit is taken once the first input has made what the toolkit
// makes on first use, so that it comes before their destruction.
inline void EndWithoutTeardownOnExit()
{
    static const bool registered = std::atexit(detail::EndWithoutTeardown) == 0;
    (void)registered;
}

} // namespace Brenvik::Fuzz
