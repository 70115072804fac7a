/*
 * Checks spelling and suggests words through the Hunspell library, which is loaded at the first
 * need. Open tests the two files, fetches the process-wide function table and creates one library
 * handle, which the returned object owns until its destructor. The other methods call through that
 * table and take the object's mutex around each use of the handle, so threads may share one
 * checker.
 */
#include "jucebrenviklib/src/Utils/SpellChecker.h"

#include <dlfcn.h>

#include <filesystem>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

// The library's C interface, resolved at run time: the build needs no
// development files and a machine without the library loses only spelling.
struct SpellChecker::Library
{
    using Create = void* (*)(const char*, const char*);
    using Destroy = void (*)(void*);
    using AddDic = int (*)(void*, const char*);
    using Spell = int (*)(void*, const char*);
    using Suggest = int (*)(void*, char***, const char*);
    using FreeList = void (*)(void*, char***, int);

    Create create = nullptr;
    Destroy destroy = nullptr;
    AddDic addDic = nullptr;
    Spell spell = nullptr;
    Suggest suggest = nullptr;
    FreeList freeList = nullptr;

    // A function that was not found leaves its pointer null; this test lets the other methods call
    // without checking.
    bool IsComplete() const
    {
        return create != nullptr && destroy != nullptr && addDic != nullptr && spell != nullptr &&
               suggest != nullptr && freeList != nullptr;
    }

    // Opened once per process and kept: instances may outlive each other.
    static const Library* Get()
    {
        // The static's initialisation runs once even when threads race to it. A null result is
        // kept too, so a failed load is neither tried nor logged again.
        static const Library* library = Load();
        return library;
    }

private:
    static const Library* Load()
    {
        void* handle = nullptr;
        // The first name that opens wins. If that library lacks a function, the second name is not
        // tried.
        for (const char* name : {"libhunspell-1.7.so.0", "libhunspell.so"})
        {
            // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL
            // keeps the library's symbols from serving libraries loaded afterwards.
            handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (handle != nullptr)
                break;
        }
        if (handle == nullptr)
        {
            BRENVIK_LOG("sounddesign", kLogWarning,
                        "the Hunspell library cannot be opened: no spell checking");
            return nullptr;
        }
        // Not deleted on success, because each SpellChecker keeps a reference to it.
        auto* library = new Library;
        // dlsym returns an untyped address, so the compiler cannot check these casts: the aliases
        // above must match the library's C signatures.
        library->create = reinterpret_cast<Create>(dlsym(handle, "Hunspell_create"));
        library->destroy = reinterpret_cast<Destroy>(dlsym(handle, "Hunspell_destroy"));
        library->addDic = reinterpret_cast<AddDic>(dlsym(handle, "Hunspell_add_dic"));
        library->spell = reinterpret_cast<Spell>(dlsym(handle, "Hunspell_spell"));
        library->suggest = reinterpret_cast<Suggest>(dlsym(handle, "Hunspell_suggest"));
        library->freeList = reinterpret_cast<FreeList>(dlsym(handle, "Hunspell_free_list"));
        if (!library->IsComplete())
        {
            BRENVIK_LOG("sounddesign", kLogWarning,
                        "the Hunspell library lacks a function: no spell checking");
            delete library;
            return nullptr;
        }
        return library;
    }
};

// Returns null when a file is missing, the library is unavailable or no handle is created. The
// files are tested first, so a missing one does not load the library.
std::unique_ptr<SpellChecker> SpellChecker::Open(const std::string& affixPath,
                                                 const std::string& dictionaryPath)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(affixPath, error) ||
        !std::filesystem::is_regular_file(dictionaryPath, error))
        return nullptr;
    const Library* library = Library::Get();
    if (library == nullptr)
        return nullptr;
    void* handle = library->create(affixPath.c_str(), dictionaryPath.c_str());
    if (handle == nullptr)
        return nullptr;
    return std::unique_ptr<SpellChecker>(new SpellChecker(*library, handle));
}

SpellChecker::SpellChecker(const Library& library, void* handle) : mLibrary(library), mHandle(handle)
{
}

// Takes no lock, so no other call on this object may still be running.
SpellChecker::~SpellChecker()
{
    mLibrary.destroy(mHandle);
}

// Adds the file's words to the same handle, so later checks and suggestions draw on both
// dictionaries. The library reports success as 0.
bool SpellChecker::AddDictionary(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    return mLibrary.addDic(mHandle, path.c_str()) == 0;
}

bool SpellChecker::IsCorrect(const std::string& word) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLibrary.spell(mHandle, word.c_str()) != 0;
}

// The library allocates the list and its strings. They are copied before freeList releases them,
// with the count that suggest returned; a count of 0 gives an empty vector.
std::vector<std::string> SpellChecker::Suggestions(const std::string& word) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    char** list = nullptr;
    const int count = mLibrary.suggest(mHandle, &list, word.c_str());
    std::vector<std::string> suggestions;
    for (int k = 0; k < count; ++k)
        suggestions.emplace_back(list[k]);
    if (list != nullptr)
        mLibrary.freeList(mHandle, &list, count);
    return suggestions;
}

} // namespace Brenvik::JuceBrenvikLib
