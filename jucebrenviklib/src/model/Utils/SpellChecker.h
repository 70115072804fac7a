#pragma once

#include <memory>
#include <string>
#include <vector>

class Hunspell;

namespace Brenvik::JuceBrenvikLib
{

// One Hunspell instance over an affix file and a dictionary, with extra word
// lists added to it. Not thread-safe: one owner, one thread.
class SpellChecker
{
public:
    // Null when either file is missing.
    static std::unique_ptr<SpellChecker> Create(const std::string& affixPath,
                                                const std::string& dictionaryPath);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // False when the word list cannot be read.
    bool AddDictionary(const std::string& path);
    bool IsCorrect(const std::string& word) const;
    std::vector<std::string> Suggest(const std::string& word) const;

private:
    explicit SpellChecker(std::unique_ptr<Hunspell> hunspell);

    std::unique_ptr<Hunspell> mHunspell;
};

} // namespace Brenvik::JuceBrenvikLib
