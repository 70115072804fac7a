#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Brenvik::WrapperLib
{

// A group of a parameter section: its parameters with their short names.
struct ParamGroup
{
    std::string mName;
    std::vector<std::pair<int32_t, std::string>> mEntries;
};

// The host-visible parameters of slot 0 as the host's unit tree and the NKS
// exports arrange them.
struct ParamSection
{
    std::string mName;
    std::vector<ParamGroup> mGroups;
};

} // namespace Brenvik::WrapperLib
