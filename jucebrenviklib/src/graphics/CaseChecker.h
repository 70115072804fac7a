#pragma once

#include <string>
#include <unordered_set>

namespace Brenvik::JuceBrenvikLib
{

// Records the resource names a registry was asked for, so that a check can
// report names whose letter case differs from the files on disk (case-
// insensitive file systems hide such faults until the product ships).
class CaseChecker
{
public:
    CaseChecker() { mCheckedNames.max_load_factor(1.0f); }
    virtual ~CaseChecker() = default;

    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }

    // Notes a name when checking is on.
    void Record(const std::string& name)
    {
        if (mEnabled)
            mCheckedNames.insert(name);
    }
    const std::unordered_set<std::string>& GetCheckedNames() const { return mCheckedNames; }

    void Clear() { mCheckedNames.clear(); }

private:
    bool mEnabled = false;
    std::unordered_set<std::string> mCheckedNames;
};

} // namespace Brenvik::JuceBrenvikLib
