#include "basictools/files/ModulePaths.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "basictools/stlutils/utils.h"

namespace Brenvik
{

std::string GetDyLibFullPath()
{
    Dl_info info{};
    link_map* image = nullptr;
    if (dladdr1(reinterpret_cast<const void*>(&GetDyLibFullPath), &info, reinterpret_cast<void**>(&image),
                RTLD_DL_LINKMAP) == 0 ||
        info.dli_fname == nullptr)
    {
        std::fputs("dladdr failed\n", stderr);
        return {};
    }
    // Linked into the program itself, the loader only knows argv[0], which
    // may be relative to a working folder that has changed since.
    if (image != nullptr && image->l_name != nullptr && image->l_name[0] == '\0')
    {
        const std::string program = GetHostFullPath();
        if (!program.empty())
            return program;
    }
    std::string path = info.dli_fname;
    if (path.empty() || path.front() != '/')
    {
        char resolved[PATH_MAX];
        if (realpath(info.dli_fname, resolved) != nullptr)
            path = resolved;
    }
    return ReplaceAll(path, "/./", "/");
}

bool KeepThisModuleToTheProcessEnd()
{
    const std::string path = GetDyLibFullPath();
    // Loaded already: only the flag that it never unloads is added.
    if (path.empty() || dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) == nullptr)
    {
        std::fputs("the module cannot be kept loaded\n", stderr);
        return false;
    }
    return true;
}

std::string GetHostFullPath()
{
    constexpr size_t kBufferSize = 8192;
    char buffer[kBufferSize];
    const ssize_t length = readlink("/proc/self/exe", buffer, kBufferSize);
    // A full buffer may hold a cut path: refuse it rather than guess.
    if (length <= 0 || static_cast<size_t>(length) >= kBufferSize)
    {
        std::fputs("GetHostFullPath failed\n", stderr);
        return {};
    }
    return std::string(buffer, static_cast<size_t>(length));
}

} // namespace Brenvik
