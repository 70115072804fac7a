/*
 * Decides whether a log line may pass, formats it as padded columns or CSV, and writes it to the
 * open log file or to standard output, then to the listener. A line passes ShouldLog, gets its
 * time and thread in Write, its form in WriteText and its destination in EmitLine. Settings are
 * read through atomics without a lock, and a change installs a new record. Where several locks are
 * held at once, mSettingsMutex is taken first, then gStdoutMutex or mConfigsMutex.
 */
#include "basictools/log/CLog.h"

#include <cstring>
#include <iomanip>
#include <iostream>
#include <stdexcept>

#include <unistd.h>

namespace Brenvik
{

namespace
{

// Indexed by LogLevel value, so the order must follow that enum: kLogError is 4 and gives "error".
constexpr const char* kLevelNames[] = {"debug", "info", "notice", "warning", "error", "except", "assert"};
constexpr int32_t kLevelCount = 7;

// Serialises the logger's writes to standard output: lines from several
// threads must not interleave inside the stream buffer.
std::mutex gStdoutMutex;
// Where the logger's own lines go: its open log file, else standard output.
// The process's standard output stays the host's own.
std::ostream* gLogStream = &std::cout;

// The level named name, -1 for none.
int32_t LevelIndex(std::string_view name)
{
    for (int32_t level = 0; level < kLevelCount; ++level)
        if (name == kLevelNames[level])
            return level;
    return -1;
}

uint64_t CurrentThreadId()
{
    return static_cast<uint64_t>(::gettid());
}

std::chrono::system_clock::time_point Now()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

} // namespace

CLog::CLog() : mStartTime(Now())
{
    // The null argument installs a default record, so GetConfig has something to dereference from
    // the start. It also becomes mConfigs.front(), to which StartAfresh returns.
    InstallConfig(nullptr);
    std::cout.clear();
}

void CLog::StartAfresh()
{
    // Held to the end, so that no configuration read or level change falls between closing the
    // file and restoring the first record.
    const std::lock_guard<std::mutex> lock(mSettingsMutex);
    RedirectStdout(nullptr);
    if (const std::shared_ptr<std::ofstream>& file = GetConfig().outputFile)
        CloseLogFile(*file);
    // The record a logger starts with, which nothing changed.
    {
        const std::lock_guard<std::mutex> configsLock(mConfigsMutex);
        mConfig.store(mConfigs.front().get(), std::memory_order_release);
        // Matches the first record, in which logInRelease and fileOutputActive are both false.
        mEnabled.store(false, std::memory_order_release);
    }
    mListener.store(nullptr, std::memory_order_release);
    mStartTime.store(Now(), std::memory_order_release);
    const std::lock_guard<std::mutex> stdoutLock(gStdoutMutex);
    std::cout.clear();
}

CLog::~CLog()
{
    // The log file closes with the settings: standard output must not be left
    // writing into it.
    RedirectStdout(nullptr);
}

void CLog::PrintLine(const std::string& text, bool flush)
{
    std::lock_guard<std::mutex> lock(gStdoutMutex);
    *gLogStream << text << "\n";
    if (flush)
        gLogStream->flush();
}

void CLog::AlignStdoutLeft()
{
    std::lock_guard<std::mutex> lock(gStdoutMutex);
    std::cout << std::left;
}

void CLog::CloseLogFile(std::ofstream& file)
{
    std::lock_guard<std::mutex> lock(gStdoutMutex);
    // Must come before the close under the same lock, or PrintLine could write to a closed stream.
    if (gLogStream == &file)
        gLogStream = &std::cout;
    file.close();
}

void CLog::RedirectStdout(std::ofstream* file)
{
    // Only the logger's lines move into the file: a plug-in must not take
    // the host's standard output.
    std::lock_guard<std::mutex> lock(gStdoutMutex);
    if (gLogStream != &std::cout)
        gLogStream->flush();
    // The pointer does not own the stream: file must stay alive until the next redirect or
    // CloseLogFile.
    gLogStream = file != nullptr ? static_cast<std::ostream*>(file) : &std::cout;
}

bool CLog::ShouldLog(std::string_view category, int32_t level) const
{
    // Pairs with the release store in InstallConfig, which publishes the record first: a thread
    // that sees true here also sees that record or a later one.
    if (!mEnabled.load(std::memory_order_acquire))
        return false;
    const Config& config = GetConfig();
    // An unknown category is not inserted here: it simply counts as the
    // default threshold, so no thread ever writes the map.
    const auto found = config.categories.find(category);
    // With the default threshold 3, a warning (3) passes and a notice (2) does not.
    const int32_t threshold = found != config.categories.end() ? found->second : kDefaultThreshold;
    return level >= threshold;
}

const char* CLog::LevelName(int32_t level)
{
    // Keeps the table access in range; any other number gives an empty level column.
    if (level < 0 || level >= kLevelCount)
        return "";
    return kLevelNames[level];
}

bool CLog::IsLevelName(std::string_view name)
{
    return LevelIndex(name) >= 0;
}

int32_t CLog::LevelFromName(std::string_view name)
{
    if (const int32_t level = LevelIndex(name); level >= 0)
        return level;
    // Takes gStdoutMutex, so the caller must not hold it.
    PrintLine("Log level " + std::string(name) + " not existing.", false);
    return kLogError;
}

CLog::LineOrigin CLog::Here()
{
    return {std::chrono::system_clock::now(), CurrentThreadId()};
}

std::string CLog::FormatLine(std::string_view category, int32_t level, const std::string& text,
                             const LineOrigin& origin) const
{
    // Whole milliseconds since the logger's start: 1234567 microseconds become 1234. The widths
    // below pad but never cut, so a longer value pushes the later columns right.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(origin.time - StartTime()).count() / 1000;
    std::ostringstream line;
    line << std::left << "| " << std::setw(9) << elapsed << " | T" << std::setw(5) << origin.threadId << " | "
         << std::setw(mCategoryColumnWidth) << category << " | " << std::setw(7) << LevelName(level) << " | "
         << text << "\n";
    return line.str();
}

std::string CLog::FormatCsvLine(std::string_view category, int32_t level, const std::string& text,
                                const LineOrigin& origin) const
{
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(origin.time - StartTime()).count() / 1000;
    std::string line;
    // Only a size hint; the string still grows when quotes are doubled.
    line.reserve(text.size() + category.size() + 48);
    line += std::to_string(elapsed);
    line += ',';
    line += std::to_string(origin.threadId);
    line += ',';
    line += category;
    line += ',';
    line += LevelName(level);
    line += ",\"";
    for (char c : text)
    {
        // A quote inside the quoted field is doubled, so say "hi" is written as "say ""hi""".
        if (c == '"')
            line += '"';
        line += c;
    }
    line += "\"\n";
    return line;
}

void CLog::Write(std::string_view category, int32_t level, const std::ostringstream& message)
{
    WriteText(category, level, message.str(), Here());
}

void CLog::WriteText(std::string_view category, int32_t level, const std::string& text,
                     const LineOrigin& origin)
{
    // One reference serves both formatting and output, so a record swapped in meanwhile cannot mix
    // two configurations in one line.
    const Config& config = GetConfig();
    const std::string line = config.csvFormat ? FormatCsvLine(category, level, text, origin)
                                              : FormatLine(category, level, text, origin);
    EmitLine(level, line, config);
}

void CLog::EmitLine(int32_t level, const std::string& line, const Config& config)
{
    // Held until the listener returns. The mutex is not recursive, so OnLogLine must not emit a
    // log line itself.
    std::lock_guard<std::mutex> lock(gStdoutMutex);
    // A thread may still hold a replaced record whose file CloseLogFile has closed. Checking under
    // the lock catches this, and the line then goes to standard output if logInRelease is set.
    if (config.outputFile && config.outputFile->is_open())
    {
        *config.outputFile << line;
        config.outputFile->flush();
    }
    else if (config.logInRelease)
    {
        // Colour codes go straight to the stream and never into line, which the listener receives
        // unchanged.
        if (config.outputColors)
        {
            if (level == kLogError)
                std::cout << "\x1b[1;31m";
            else if (level == kLogWarning)
                std::cout << "\x1b[1;33m";
        }
        std::cout << line;
        if (config.outputColors)
            std::cout << "\x1b[0m";
        std::cout.flush();
    }
    if (Output* listener = mListener.load(std::memory_order_acquire))
        listener->OnLogLine(line);
}

bool CLog::CheckExcept(std::string_view category, const std::string& text) const
{
    // A threshold of 3 throws, since 5 >= 3; a threshold of 6 does not throw and returns true.
    // While logging is off the result is false.
    if (ShouldLog(category, kLogExcept))
        throw std::logic_error(text);
    return ShouldLog(category, kLogAssert);
}

void CLog::SetCategoryLevel(const std::string& category, int32_t level)
{
    // Covers copy, change and install together; otherwise two callers could copy the same record
    // and one change would be lost.
    std::lock_guard<std::mutex> lock(mSettingsMutex);
    PrintLine("[LOG] Setting category " + category + " to level " + LevelName(level), false);
    // The installed record is read without a lock, so only a copy may be changed. The copy shares
    // the open log file, which therefore stays in use.
    auto next = std::make_unique<Config>(GetConfig());
    next->categories[category] = level;
    InstallConfig(std::move(next));
}

void CLog::InstallConfig(std::unique_ptr<Config> config)
{
    if (!config)
        config = std::make_unique<Config>();
    const bool enabled = config->logInRelease || config->fileOutputActive;
    // Taken before the move below empties config.
    const Config* current = config.get();
    std::lock_guard<std::mutex> lock(mConfigsMutex);
    // Ownership is stored before the pointer is published. When the vector grows it moves the
    // owning pointers, not the records, so references from GetConfig stay valid.
    mConfigs.push_back(std::move(config));
    mConfig.store(current, std::memory_order_release);
    mEnabled.store(enabled, std::memory_order_release);
}

void CLog::LogInfo(const std::string& category, const std::string& message)
{
    // Passed as a C string, so the logged text ends at the first null character in message.
    Logger().Log(category, kLogInfo, message.c_str());
}

void CLog::LogWarning(const std::string& category, const std::string& message)
{
    Logger().Log(category, kLogWarning, message.c_str());
}

void CLog::LogError(const std::string& category, const std::string& message)
{
    Logger().Log(category, kLogError, message.c_str());
}

const char* GetFileNameFromPath(const char* text, const char* separators, size_t separatorCount)
{
    if (!text || !separators || separatorCount == 0)
        return text;
    const char* result = text;
    // For "src/a.cpp" and "/", result moves to "a.cpp"; a text ending in a separator gives an
    // empty string. The result points into text and lives only as long as it does.
    for (const char* p = text; *p; ++p)
        if (std::memchr(separators, *p, separatorCount))
            result = p + 1;
    return result;
}

} // namespace Brenvik
