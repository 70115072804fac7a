#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The engine's parameters as the product's processor contents must declare
// them: read from a processor built in this process, in engine id order.
namespace Brenvik::ContentsGen
{

struct EngineParameter
{
    enum class Kind
    {
        kPlain,   // the normalized value itself, 0 to 1
        kStepped, // stepCount values from first, step apart
        kMapped,  // a knob mapping over a range
        kText,    // a text the engine hands out
    };

    uint32_t id = 0;
    std::string name;
    Kind kind = Kind::kPlain;
    // Stepped: the values and where they start.
    uint32_t stepCount = 0;
    float first = 0.0f;
    float step = 1.0f;
    // Mapped: the mapping type code, range, curve arguments and direction.
    int32_t mappingType = 0;
    float min = 0.0f;
    float max = 1.0f;
    float shape1 = 0.0f;
    float shape2 = 0.0f;
    bool flipped = false;
    // Text: its buffer size.
    uint64_t textSize = 0;
    // The normalized value right after construction; for the dispersion
    // condition's amounts, the default condition's.
    float defaultNormalized = 0.0f;
};

// Every parameter of a freshly built product processor, ids 0 up. Throws
// std::runtime_error when the engine cannot describe one.
std::vector<EngineParameter> ReadEngineParameters();

// The engine's parameters with the defaults of the sound a fresh instance
// starts on: the factory bank's base lines and its default preset (the file
// marked "@Default=1") over the engine's own, so that what a host reads as
// the defaults is what plays. Throws CException on a bad factory file.
std::vector<EngineParameter> ReadProductParameters(const std::string& factoryFolder);

} // namespace Brenvik::ContentsGen
