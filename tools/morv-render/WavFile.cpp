#include "tools/morv-render/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "basictools/CException.h"
#include "basictools/files/AtomicFileWrite.h"

namespace Brenvik::render
{
namespace
{

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
// Largest data chunk read back: about 20 minutes of stereo float at 48 kHz.
constexpr uint32_t kMaxDataBytes = 512u << 20;

void Put16(std::string& out, uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint16_t Get16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

void WriteWavFile(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                  uint32_t sampleRate, WavFormat format)
{
    if (left.size() != right.size())
        BRENVIK_THROW("the two channels of " + path + " differ in length");
    const bool isFloat = format == WavFormat::Float32;
    const uint16_t channels = 2;
    const uint16_t bytesPerSample = isFloat ? 4 : 2;
    const uint64_t dataBytes = static_cast<uint64_t>(left.size()) * channels * bytesPerSample;
    if (dataBytes > 0xFFFFFF00u - 64)
        BRENVIK_THROW("too much audio for one WAV file: " + path);

    std::string out;
    out.reserve(static_cast<size_t>(dataBytes) + 64);
    const uint32_t fmtBytes = isFloat ? 18 : 16;
    const uint32_t factBytes = isFloat ? 12 : 0;
    out += "RIFF";
    Put32(out, static_cast<uint32_t>(4 + 8 + fmtBytes + factBytes + 8 + dataBytes));
    out += "WAVEfmt ";
    Put32(out, fmtBytes);
    Put16(out, isFloat ? kFormatFloat : kFormatPcm);
    Put16(out, channels);
    Put32(out, sampleRate);
    Put32(out, sampleRate * channels * bytesPerSample);
    Put16(out, static_cast<uint16_t>(channels * bytesPerSample));
    Put16(out, static_cast<uint16_t>(bytesPerSample * 8));
    if (isFloat)
    {
        Put16(out, 0); // no extension
        out += "fact";
        Put32(out, 4);
        Put32(out, static_cast<uint32_t>(left.size()));
    }
    out += "data";
    Put32(out, static_cast<uint32_t>(dataBytes));
    for (size_t i = 0; i < left.size(); ++i)
    {
        for (float sample : {left[i], right[i]})
        {
            if (isFloat)
            {
                uint32_t bits = 0;
                std::memcpy(&bits, &sample, sizeof(bits));
                Put32(out, bits);
            }
            else
            {
                const float clipped = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
                Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clipped * 32767.0f))));
            }
        }
    }

    if (!WriteFileAtomically(path, out))
        BRENVIK_THROW("cannot write the WAV file " + path);
}

WavContent ReadWavFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        BRENVIK_THROW("cannot open the WAV file " + path);
    unsigned char header[12];
    if (!file.read(reinterpret_cast<char*>(header), sizeof(header)) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        BRENVIK_THROW("not a WAV file: " + path);

    WavContent content;
    uint16_t formatTag = 0;
    bool haveFormat = false;
    unsigned char chunk[8];
    while (file.read(reinterpret_cast<char*>(chunk), sizeof(chunk)))
    {
        const uint32_t size = Get32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            unsigned char fmt[16];
            if (size < 16 || !file.read(reinterpret_cast<char*>(fmt), sizeof(fmt)))
                BRENVIK_THROW("bad format chunk in " + path);
            formatTag = Get16(fmt);
            content.channels = Get16(fmt + 2);
            content.sampleRate = Get32(fmt + 4);
            content.bitsPerSample = Get16(fmt + 14);
            haveFormat = true;
            file.seekg(size - 16 + (size & 1), std::ios::cur);
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            const bool isFloat = formatTag == kFormatFloat && content.bitsPerSample == 32;
            const bool isPcm16 = formatTag == kFormatPcm && content.bitsPerSample == 16;
            if (!haveFormat || (!isFloat && !isPcm16) || content.channels == 0 || content.channels > 64)
                BRENVIK_THROW("unsupported WAV format in " + path);
            if (size > kMaxDataBytes)
                BRENVIK_THROW("WAV file too large to read: " + path);
            std::vector<unsigned char> data(size);
            if (!file.read(reinterpret_cast<char*>(data.data()), size))
                BRENVIK_THROW("WAV file truncated: " + path);
            const size_t frameBytes = static_cast<size_t>(content.channels) * (content.bitsPerSample / 8);
            const size_t frames = size / frameBytes;
            content.channelSamples.assign(content.channels, std::vector<float>(frames));
            for (size_t frame = 0; frame < frames; ++frame)
            {
                for (uint16_t channel = 0; channel < content.channels; ++channel)
                {
                    const unsigned char* p =
                        data.data() + frame * frameBytes + channel * (content.bitsPerSample / 8);
                    float sample = 0.0f;
                    if (isFloat)
                    {
                        const uint32_t bits = Get32(p);
                        std::memcpy(&sample, &bits, sizeof(sample));
                    }
                    else
                    {
                        sample = static_cast<int16_t>(Get16(p)) / 32768.0f;
                    }
                    content.channelSamples[channel][frame] = sample;
                }
            }
            return content;
        }
        else
        {
            file.seekg(size + (size & 1), std::ios::cur);
        }
    }
    BRENVIK_THROW("WAV file has no data chunk: " + path);
}

} // namespace Brenvik::render
