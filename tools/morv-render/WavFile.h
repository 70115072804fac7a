#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Brenvik::render
{

enum class WavFormat
{
    Float32,
    Pcm16,
};

// Writes a stereo WAV file into a temporary file beside path and renames it
// into place, so a failed write leaves no partial file. 16-bit samples are
// clipped to full scale. Throws CException when the file cannot be written.
void WriteWavFile(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                  uint32_t sampleRate, WavFormat format);

struct WavContent
{
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    // Samples of each channel, scaled to -1..1.
    std::vector<std::vector<float>> channelSamples;
};

// Reads a PCM 16-bit or float 32-bit WAV file as written above. Throws
// CException when it is not one.
WavContent ReadWavFile(const std::string& path);

} // namespace Brenvik::render
