#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// How long a build spent on each kind of element and on its constants, in
// microseconds, and the log lines that report it. Message thread only.
class BuildTimes
{
public:
    // By element name.
    std::map<std::string, int32_t>& Components() { return mComponents; }
    std::map<std::string, int32_t>& Actions() { return mActions; }
    void AddConstants(int64_t microseconds) { mConstants += microseconds; }
    // Each element's time, then the totals, the images' loading time and how
    // many components were built.
    void Report(size_t componentCount) const;

private:
    std::map<std::string, int32_t> mComponents;
    std::map<std::string, int32_t> mActions;
    int64_t mConstants = 0;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
