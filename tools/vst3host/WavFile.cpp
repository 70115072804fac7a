/*
 * Writes rendered audio to a WAV file and reads one back whole. The writer fills a temporary file
 * that replaces the target only in Finish, so the order is construct, Write repeatedly, then
 * Finish once. Failures surface as CException.
 */
#include "WavFile.h"

#include "basictools/CException.h"

namespace Brenvik::vst3host
{
namespace
{

juce::File FileAt(const std::string& path)
{
    // An absolute path is returned as it is; a relative one is resolved against the working
    // directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(path));
}

} // namespace

WavFileWriter::WavFileWriter(const std::string& path, double sampleRate, int channels)
    : mPath(path), mChannels(channels)
{
    if (channels < 1)
        BRENVIK_THROW("nothing to write: the plug-in has no audio outputs");
    const juce::File target = FileAt(path);
    if (!target.getParentDirectory().isDirectory())
        BRENVIK_THROW("no folder for the output file " + path);
    mTemporary = std::make_unique<juce::TemporaryFile>(target);
    auto stream = mTemporary->getFile().createOutputStream();
    if (stream == nullptr)
        BRENVIK_THROW("cannot write beside " + path);
    juce::WavAudioFormat format;
    // JUCE takes over the stream only on success, so the unique_ptr keeps it until the null check
    // has passed.
    mWriter.reset(
        format.createWriterFor(stream.get(), sampleRate, static_cast<unsigned int>(channels), 32, {}, 0));
    if (mWriter == nullptr)
        BRENVIK_THROW("cannot write a WAV file with " + std::to_string(channels) + " channels at " +
                      std::to_string(sampleRate) + " Hz");
    stream.release(); // the writer owns it now
}

// Without Finish, the writer closes first, being declared last, and then the temporary file is
// deleted.
WavFileWriter::~WavFileWriter() = default;

void WavFileWriter::Write(const juce::AudioBuffer<float>& block, int numSamples)
{
    if (mWriter == nullptr)
        BRENVIK_THROW("the WAV file " + mPath + " is already finished");
    if (!mWriter->writeFromFloatArrays(block.getArrayOfReadPointers(), mChannels, numSamples))
        BRENVIK_THROW("cannot write to the WAV file " + mPath);
}

void WavFileWriter::Finish()
{
    // A second call does nothing.
    if (mWriter == nullptr)
        return;
    const bool flushed = mWriter->flush();
    // The file must be complete and closed before it is moved over the target.
    mWriter.reset(); // writes the header's final sizes
    if (!flushed || !mTemporary->overwriteTargetFileWithTemporary())
        BRENVIK_THROW("cannot write the WAV file " + mPath);
}

WavContent ReadWavFile(const std::string& path)
{
    std::unique_ptr<juce::FileInputStream> stream = FileAt(path).createInputStream();
    if (stream == nullptr)
        BRENVIK_THROW("cannot open the WAV file " + path);
    juce::WavAudioFormat format;
    // The reader takes the stream when it accepts it.
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(stream.get(), false));
    if (reader != nullptr)
        stream.release();
    if (reader == nullptr)
        BRENVIK_THROW("not a readable WAV file: " + path);
    // Checked before allocating; 2^28 samples also fit the int casts below.
    if (reader->lengthInSamples > (1LL << 28) || reader->numChannels > 64)
        BRENVIK_THROW("WAV file too large to read: " + path);
    WavContent content;
    content.sampleRate = reader->sampleRate;
    content.bitsPerSample = reader->bitsPerSample;
    content.audio.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    if (!reader->read(&content.audio, 0, content.audio.getNumSamples(), 0, true, true))
        BRENVIK_THROW("cannot read the WAV file " + path);
    return content;
}

} // namespace Brenvik::vst3host
