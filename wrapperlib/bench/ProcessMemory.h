#pragma once

#include <fstream>
#include <string>

namespace Brenvik::Bench
{

// A field of /proc/self/status (VmRSS, VmHWM, ...) in megabytes.
inline double StatusMegabytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
    {
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return 0.0;
}

} // namespace Brenvik::Bench
