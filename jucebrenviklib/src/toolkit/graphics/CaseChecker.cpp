/*
 * Compares a path with the directory entries on disk, component by component from the root, and
 * logs and throws at the first one spelled in another case. Check adds the switch and the memory
 * of paths that passed around the static walk. ValidateName is independent of both and judges
 * typed names by length and characters.
 */
#include "CaseChecker.h"

#include <cctype>
#include <filesystem>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr std::string_view kAllowedNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // toupper is undefined for negative values, which a plain char can hold for bytes above
        // 127, hence the casts.
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

void CaseChecker::Check(const std::string& path)
{
    if (!mEnabled || mCheckedNames.count(path) != 0)
        return;
    CheckPathCase(path);
    // Reached only when the walk did not throw, so a failed path never enters the set.
    mCheckedNames.insert(path);
}

void CaseChecker::CheckPathCase(const std::string& path)
{
    namespace fs = std::filesystem;
    // Weakly: on a case-sensitive file system a wrongly cased name does not
    // exist, and the walk is what names the component at fault.
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path), error);
    if (error)
        BRENVIK_THROW("Internal error: path doesn't exist: " + path);

    fs::path accumulated = canonical.root_path();
    const fs::path components = canonical.relative_path();
    for (const fs::path& component : components)
    {
        const std::string wanted = component.string();
        if (wanted.empty())
            continue;
        // An exact entry wins over one that differs in case only.
        std::string found;
        bool exact = false;
        // A folder that cannot be opened sets error and gives an empty loop, so the component is
        // then reported as not existing.
        for (const fs::directory_entry& entry : fs::directory_iterator(accumulated, error))
        {
            const std::string name = entry.path().filename().string();
            if (name == wanted)
            {
                exact = true;
                break;
            }
            if (found.empty() && EqualIgnoringCase(name, wanted))
                found = name;
        }
        // Appended as requested, not as found: for images/Knob.png beside a folder Images, the
        // message names ".../images" and expects "Images".
        accumulated /= wanted;
        if (exact)
            continue;
        if (found.empty())
            BRENVIK_THROW("Internal error: path doesn't exist: " + accumulated.string());
        const std::string message =
            "Path " + accumulated.string() + " doesn't have the right case: expected " + found;
        BRENVIK_LOG("gui", kLogError, message);
        BRENVIK_THROW(message);
    }
}

bool ValidateName(const std::string& name, size_t maxLength, std::string& message)
{
    if (name.size() > maxLength)
    {
        message = "The name's length cannot exceed " + std::to_string(maxLength) + " characters";
        return false;
    }
    if (name.empty())
    {
        message = "Please enter a name for this config";
        return false;
    }
    // Works on bytes, so an accented letter in UTF-8 is refused.
    if (name.find_first_not_of(kAllowedNameCharacters) != std::string::npos)
    {
        message = "Please use alphanumeric characters or any of ' _-.&(){}[]'";
        return false;
    }
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
