/*
 * Wraps a Hunspell instance that Create builds only after both files are found, and passes
 * spelling checks and suggestions straight to it.
 */
#include "jucebrenviklib/src/model/Utils/SpellChecker.h"

#include <filesystem>
#include <system_error>

#include <hunspell/hunspell.hxx>

namespace Brenvik::JuceBrenvikLib
{

namespace
{
bool IsFile(const std::string& path)
{
    // The error_code overload answers false on a failed lookup instead of throwing.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}
} // namespace

std::unique_ptr<SpellChecker> SpellChecker::Create(const std::string& affixPath,
                                                   const std::string& dictionaryPath)
{
    if (!IsFile(affixPath) || !IsFile(dictionaryPath))
        return nullptr;
    // std::make_unique cannot reach the private constructor.
    return std::unique_ptr<SpellChecker>(
        new SpellChecker(std::make_unique<Hunspell>(affixPath.c_str(), dictionaryPath.c_str())));
}

SpellChecker::SpellChecker(std::unique_ptr<Hunspell> hunspell) : mHunspell(std::move(hunspell))
{
}

// Defined here because deleting the Hunspell needs its full type, which the header only declares.
SpellChecker::~SpellChecker() = default;

bool SpellChecker::AddDictionary(const std::string& path)
{
    // Hunspell reads a missing file as an empty list without saying so.
    return IsFile(path) && mHunspell->add_dic(path.c_str()) == 0;
}

bool SpellChecker::IsCorrect(const std::string& word) const
{
    return mHunspell->spell(word);
}

std::vector<std::string> SpellChecker::Suggest(const std::string& word) const
{
    return mHunspell->suggest(word);
}

} // namespace Brenvik::JuceBrenvikLib
