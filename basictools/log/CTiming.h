#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Brenvik
{

// A named stopwatch: started at construction, it logs its name and the time
// elapsed when it goes out of scope, whichever way the scope is left.
class CTiming
{
public:
    // fine logs microseconds instead of milliseconds.
    CTiming(std::string category, int32_t level, std::string name, bool fine = false);
    ~CTiming();
    CTiming(const CTiming&) = delete;
    CTiming& operator=(const CTiming&) = delete;

private:
    std::string mName;
    std::string mCategory;
    int32_t mLevel;
    bool mFine;
    std::chrono::steady_clock::time_point mStart;
    std::chrono::steady_clock::time_point mStop;
};

} // namespace Brenvik
