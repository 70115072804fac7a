#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Brenvik::WrapperLib
{

class BaseController;
struct ParamDescriptor;

// The parameter metadata handed to NKS hosts: one performance page, the
// parameter groups with their sections, and value descriptions by id.
struct NksMetadata
{
    using Entries = std::vector<std::pair<uint32_t, std::string>>;
    struct Page
    {
        std::string name;
        Entries parameters;
    };
    struct Section
    {
        std::string name;
        Entries parameters;
    };
    struct Group
    {
        std::string name;
        std::vector<Section> sections;
    };
    // Byte 0 kind (1 bipolar, 2 switch, 3 icons), byte 1 sub-kind, bytes 4
    // to 7 a count; then one text per value.
    struct Attributes
    {
        std::array<uint8_t, 8> header{};
        std::vector<std::string> texts;
    };

    std::vector<Page> pages;
    std::vector<Group> groups;
    std::unordered_map<uint32_t, Attributes> details;
};

// name without its "on/off" and what follows, when something is left.
std::string RemoveOnOffSuffix(const std::string& name);
// The value description of a parameter, when it has one.
std::optional<NksMetadata::Attributes> DescribeNksParameter(const ParamDescriptor& descriptor);
// The metadata of the controller's slot 0 parameters, built afresh.
NksMetadata BuildNksMetadata(BaseController& controller);
// The metadata as a message-pack map; false when it cannot be encoded.
bool EncodeNksMetadata(const NksMetadata& metadata, std::string& bytes);

} // namespace Brenvik::WrapperLib
