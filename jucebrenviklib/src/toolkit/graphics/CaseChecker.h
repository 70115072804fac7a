#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>

namespace Brenvik::JuceBrenvikLib
{

// Finds resource references whose letter case differs from the files on
// disk: case-insensitive file systems hide such faults until the product is
// installed where case matters. The registries that resolve image and font
// paths derive from it. Message thread only.
class CaseChecker
{
public:
    CaseChecker() { mCheckedNames.max_load_factor(1.0f); }
    virtual ~CaseChecker() = default;

    // Switching off forgets the paths checked so far.
    void SetEnabled(bool enabled)
    {
        mEnabled = enabled;
        if (!enabled)
            mCheckedNames.clear();
    }
    bool IsEnabled() const { return mEnabled; }

    // Walks path once while checking is on (CheckPathCase); a path that
    // failed is walked again next time.
    void Check(const std::string& path);
    // Throws CException at the first component of path whose case differs
    // from the directory entry, or which no entry matches.
    static void CheckPathCase(const std::string& path);

    const std::unordered_set<std::string>& GetCheckedNames() const { return mCheckedNames; }

    virtual void Clear() { mCheckedNames.clear(); }

private:
    bool mEnabled = false;
    std::unordered_set<std::string> mCheckedNames;
};

// Whether a name the user typed (a configuration name) is acceptable: at most
// maxLength bytes, not empty, only letters, digits and " ._-(){}[]&'". On
// refusal message gets the reason to show; it is left alone otherwise.
bool ValidateName(const std::string& name, size_t maxLength, std::string& message);

} // namespace Brenvik::JuceBrenvikLib
