#pragma once

#include <memory>
#include <string>

#include <juce_audio_formats/juce_audio_formats.h>

namespace Brenvik::vst3host
{

// Writes 32-bit float WAV block by block into a temporary file beside path;
// Finish puts it in place, so an interrupted render leaves no partial file.
class WavFileWriter
{
public:
    WavFileWriter(const std::string& path, double sampleRate, int channels);
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // The first channels of block, numSamples long.
    void Write(const juce::AudioBuffer<float>& block, int numSamples);
    void Finish();

private:
    std::string mPath;
    int mChannels;
    std::unique_ptr<juce::TemporaryFile> mTemporary;
    std::unique_ptr<juce::AudioFormatWriter> mWriter;
};

struct WavContent
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
};

// Reads a whole WAV file; throws CException when it is not one.
WavContent ReadWavFile(const std::string& path);

} // namespace Brenvik::vst3host
