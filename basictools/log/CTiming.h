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

protected:
    // Where the time is read; tests give their own.
    using Clock = std::chrono::steady_clock::time_point (*)();
    CTiming(std::string category, int32_t level, std::string name, bool fine, Clock now);
    // Ends the measure (once) and gives its length; the line written at
    // the end of the scope gives the same time.
    std::chrono::steady_clock::duration Stop();

private:
    std::string mName;
    std::string mCategory;
    int32_t mLevel;
    bool mFine;
    Clock mNow;
    bool mStopped = false;
    std::chrono::steady_clock::time_point mStart;
    std::chrono::steady_clock::time_point mStop;
};

} // namespace Brenvik
