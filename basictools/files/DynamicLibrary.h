#pragma once

#include <string>

namespace Brenvik
{

// One shared library loaded at run time, released with the object. Function
// addresses taken from it must not be used after its destruction.
class DynamicLibrary
{
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Opens the library at path (lazy binding). Bundles cannot be opened on
    // this platform: isBundle true fails with a message in the last error.
    bool Load(const char* path, bool isBundle = false);

    // The address of the named function, or null (the loader's message is
    // then kept in the last error).
    void* GetFunction(const char* name, bool callBundleEntry = true);

    // Closes the library; nothing taken from it may be used afterwards.
    void Close();

    bool IsLoaded() const { return mHandle != nullptr; }
    bool IsBundle() const { return mIsBundle; }
    const std::string& GetLastError() const { return mLastError; }

private:
    void* mHandle = nullptr;
    bool mIsBundle = false;
    std::string mLastError;
};

} // namespace Brenvik
