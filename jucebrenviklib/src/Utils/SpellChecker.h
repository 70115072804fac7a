#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

// Hunspell over one affix file and its dictionaries. The library is the
// system's runtime one, opened on first use; without it, or without the two
// files, there is no checker. One instance serves several threads.
class SpellChecker
{
public:
    // Null when either file is missing or the library cannot be opened.
    static std::unique_ptr<SpellChecker> Open(const std::string& affixPath,
                                              const std::string& dictionaryPath);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // Adds the words of a further dictionary; false when it cannot be read.
    bool AddDictionary(const std::string& path);
    bool IsCorrect(const std::string& word) const;
    std::vector<std::string> Suggestions(const std::string& word) const;

    // The folder Debian's dictionaries are installed in.
    static constexpr const char* kSystemDictionaryFolder = "/usr/share/hunspell/";

private:
    struct Library;
    SpellChecker(const Library& library, void* handle);
    const Library& mLibrary;
    void* mHandle;
    mutable std::mutex mMutex;
};

} // namespace Brenvik::JuceBrenvikLib
