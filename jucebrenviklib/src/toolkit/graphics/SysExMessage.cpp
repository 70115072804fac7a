/*
 * Builds SysEx messages in a caller's byte vector: data bytes are appended with the top bit masked
 * off, then the vector is framed and copied into a JUCE message.
 */
#include "jucebrenviklib/src/toolkit/graphics/SysExMessage.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{
constexpr unsigned char kSysExMessageStart = 0xF0;
constexpr unsigned char kSysExMessageEnd = 0xF7;
} // namespace

void AppendSysExDataByte(std::vector<unsigned char>& bytes, int value)
{
    bytes.push_back(static_cast<unsigned char>(value & 0x7F));
}

juce::MidiMessage MakeSysExMessage(std::vector<unsigned char>& bytes)
{
    if (bytes.empty() || bytes.front() != kSysExMessageStart)
        bytes.insert(bytes.begin(), kSysExMessageStart);
    // Added on each call, so frame a list once and leave out its own 0xF7.
    bytes.push_back(kSysExMessageEnd);
    return juce::MidiMessage(bytes.data(), static_cast<int>(bytes.size()), 0.0);
}

} // namespace Brenvik::JuceBrenvikLib
