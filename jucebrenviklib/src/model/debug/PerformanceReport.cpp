// The performance manager's report: a test-results JSON document.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <locale>
#include <sstream>
#include <type_traits>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/debug/PerformanceManager.h"

namespace Brenvik::JuceBrenvikLib::Performance
{
namespace
{

// Names come from the remote socket: quotes, backslashes and control
// characters are escaped so that the document stays valid JSON.
void WriteEscaped(std::ostringstream& out, const std::string& text)
{
    for (const char c : text)
    {
        // Without the cast, where char is signed, a UTF-8 byte such as 0xC3 would be negative,
        // compare below 0x20 and be escaped as a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out << '\\' << c;
        else if (byte < 0x20)
        {
            static const char* const kHex = "0123456789abcdef";
            out << "\\u00" << kHex[byte >> 4] << kHex[byte & 0xF];
        }
        else
            out << c;
    }
}

// JSON has no NaN or infinity.
void WriteValue(std::ostringstream& out, float value)
{
    // The stream keeps its default precision of six significant digits: 1234.5678 is written as
    // 1234.57.
    if (std::isfinite(value))
        out << value;
    else
        out << "null";
}

// Writes the elements of one JSON array. The running count decides where a comma goes, so one
// writer must serve the whole array, and the stream it refers to must outlive it.
class DataPointWriter
{
public:
    explicit DataPointWriter(std::ostringstream& out) : mOut(out) {}

    template <typename Values>
    void Write(const std::string& name, const std::string& unit, const Values& values)
    {
        if (mCount++ > 0)
            mOut << ',';
        mOut << "            {\n              \"name\": \"";
        WriteEscaped(mOut, name);
        mOut << "\",\n              \"unit\": \"";
        WriteEscaped(mOut, unit);
        mOut << "\",\n              \"values\":[";
        bool first = true;
        for (const auto value : values)
        {
            if (!first)
                mOut << ',';
            first = false;
            // Integers are widened to unsigned so that even a byte-sized type would print as a
            // number and not as a character.
            if constexpr (std::is_floating_point_v<decltype(value)>)
                WriteValue(mOut, value);
            else
                mOut << static_cast<unsigned>(value);
        }
        mOut << "]\n            }\n";
    }

private:
    std::ostringstream& mOut;
    size_t mCount = 0;
};

// Picks one field out of each record through a member pointer. Order and length are kept, so index
// i means the same record in each column taken from one list.
template <typename Record, typename Field>
std::vector<Field> Column(const std::vector<Record>& records, Field Record::*field)
{
    std::vector<Field> values;
    values.reserve(records.size());
    for (const Record& record : records)
        values.push_back(record.*field);
    return values;
}

std::string LocalDateNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would share a static one between
    // threads.
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace

// The date goes into the document unescaped, so it must hold no quotes, backslashes or control
// characters; the digits and hyphen of LocalDateNow meet that.
std::string PerformanceManagerImpl::BuildReport(const DumpOptions& options, const std::string& date)
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    const std::string testName = mLastRecordingName.empty() ? std::string("Unnamed") : mLastRecordingName;
    // One non-empty recording decides for both lists: with audio recorded but no frames, the
    // render columns come out empty and are not filled from the history.
    const bool fromRecording =
        !options.historyOnly && (!mAudioRecording.empty() || !mRenderRecording.empty());
    const std::vector<AudioStatistics> audio =
        fromRecording ? mAudioRecording
                      : std::vector<AudioStatistics>(mAudioHistory.begin(), mAudioHistory.end());
    const std::vector<FrameStatistics> frames =
        fromRecording ? mRenderRecording
                      : std::vector<FrameStatistics>(mRenderHistory.begin(), mRenderHistory.end());

    std::ostringstream out;
    // Must come before any number is written. A locale with a decimal comma would turn 1.5 into
    // 1,5, which a JSON array reads as two values.
    out.imbue(std::locale::classic());
    out << "{\n  \"testSuites\": [\n    {\n      \"name\": \"";
    WriteEscaped(out, mSuiteName);
    out << "\",\n      \"date\": \"" << date << "\",\n      \"tests\": [\n        {\n          \"name\": \"";
    WriteEscaped(out, testName);
    out << "\",\n          \"dataPoints\": [\n";

    DataPointWriter points(out);
    if (options.includeNamedDataPoints)
    {
        // A single value is wrapped in a one-element list, so that named points have the same
        // shape as the series.
        for (const auto& [name, point] : mNamedDataPoints)
            points.Write(name, point.unit, std::vector<float>{point.value});
    }
    // The emptiness check also protects the sample counts below: on an empty list all_of holds,
    // and resize(1) would then invent a 0.
    if (options.includeAudio && !audio.empty())
    {
        points.Write("AudioProcessing:total time", "ms", Column(audio, &AudioStatistics::totalMs));
        std::vector<uint16_t> samples = Column(audio, &AudioStatistics::numSamples);
        // A constant block size is written once: 480, 480, 480 becomes [480], while 480, 256 stays
        // complete. A single entry beside longer columns therefore applies to all records.
        if (std::all_of(samples.begin(), samples.end(), [&](uint16_t n) { return n == samples.front(); }))
            samples.resize(1);
        points.Write("AudioProcessing:NumSamples", "count", samples);
        points.Write("AudioProcessing:MainSlot", "us/sample",
                     Column(audio, &AudioStatistics::mainSlotUsPerSample));
        points.Write("AudioProcessing:SlotA", "us/sample", Column(audio, &AudioStatistics::slotAUsPerSample));
        points.Write("AudioProcessing:SlotB", "us/sample", Column(audio, &AudioStatistics::slotBUsPerSample));
    }
    // These points are written even when there are no frames, each with an empty values list.
    if (options.includeRender)
    {
        points.Write("RenderFrame", "ms", Column(frames, &FrameStatistics::renderFrame));
        points.Write("RenderFrame::MessageManagerLock", "ms",
                     Column(frames, &FrameStatistics::messageManagerLock));
        points.Write("RenderFrame::Repaint", "ms", Column(frames, &FrameStatistics::repaint));
        points.Write("RenderFrame::RenderOpenGL", "ms", Column(frames, &FrameStatistics::renderOpenGL));
        points.Write("RenderFrame::SwapBuffers", "ms", Column(frames, &FrameStatistics::swapBuffers));
        points.Write("GPU", "ms", Column(frames, &FrameStatistics::gpu));
    }
    out << "          ]\n        }\n      ]\n    }\n  ]\n}\n";
    return out.str();
}

// Returns false only when a requested file could not be written; a dump that goes to the log, or
// nowhere, counts as success.
bool PerformanceManagerImpl::DumpStats(const std::optional<std::string>& path, const DumpOptions& options)
{
    // Held from the build to the clearing, so that no other holder of mMutex can add a record in
    // between that would be cleared without being reported.
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    bool written = true;
    const bool toFile = path.has_value() && !path->empty();
    // The document is built only if a file or the log will take it. An empty path counts as no
    // path.
    if (toFile || Logger().ShouldLog(kLogCategoryPerformance, kLogNotice))
    {
        const std::string document = BuildReport(options, LocalDateNow());
        if (toFile)
        {
            written = WriteFileAtomically(*path, document);
            if (!written)
                BRENVIK_LOG(kLogCategoryPerformance, kLogError, "Failed to open file for write:", *path);
        }
        else
            BRENVIK_LOG(kLogCategoryPerformance, kLogNotice, "Stats dump:\n", document);
    }
    // The histories and the named data points stay. Until something is recorded again, reports
    // draw on the history and carry the name Unnamed.
    if (options.clearAfterDump)
    {
        mAudioRecording.clear();
        mRenderRecording.clear();
        mLastRecordingName.clear();
    }
    return written;
}

} // namespace Brenvik::JuceBrenvikLib::Performance
