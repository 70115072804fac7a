#include "basictools/files/DynamicLibrary.h"

#include <dlfcn.h>

namespace Brenvik
{

namespace
{

std::string TakeLoaderError()
{
    const char* error = dlerror();
    return error != nullptr ? std::string(error) : std::string();
}

} // namespace

DynamicLibrary::~DynamicLibrary()
{
    Close();
}

void DynamicLibrary::Close()
{
    if (mHandle != nullptr)
        dlclose(mHandle);
    mHandle = nullptr;
}

bool DynamicLibrary::Load(const char* path, bool isBundle)
{
    mIsBundle = isBundle;
    if (isBundle)
    {
        mLastError = "bundles cannot be loaded on this platform";
        return false;
    }
    // An empty path would hand back the main program rather than a library.
    if (path == nullptr || path[0] == '\0')
    {
        mLastError = "no library path";
        return false;
    }
    if (mHandle != nullptr)
        dlclose(mHandle);
    mHandle = dlopen(path, RTLD_LAZY);
    if (mHandle == nullptr)
        mLastError = TakeLoaderError();
    return mHandle != nullptr;
}

void* DynamicLibrary::GetFunction(const char* name, bool /*callBundleEntry*/)
{
    if (mHandle == nullptr || name == nullptr)
        return nullptr;
    // Clear a stale message so that the one read below belongs to this lookup.
    dlerror();
    void* function = dlsym(mHandle, name);
    if (function == nullptr)
        mLastError = TakeLoaderError();
    return function;
}

} // namespace Brenvik
