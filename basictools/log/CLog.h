#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "basictools/CSingleton.h"
#include "basictools/log/LogSourcePosition.h"

namespace Brenvik
{

enum LogLevel : int32_t
{
    kLogDebug = 0,
    kLogInfo = 1,
    kLogNotice = 2,
    kLogWarning = 3,
    kLogError = 4,
    kLogExcept = 5,
    kLogAssert = 6,
};

// The process-wide logger. Silent until a configuration switches it on; each
// category then passes levels from its threshold up (3 when not configured).
// Logging runs on the caller's thread without a lock; the settings are an
// immutable record swapped whole, so a reload never changes a map under a
// reader's feet. Replaced records stay alive with the logger, since a reader
// on another thread may still hold one; settings change only on rare user
// actions (configuration reads, the level setter), so they stay few.
class CLog : public CSingleton<CLog>
{
public:
    struct Config
    {
        std::map<std::string, int32_t, std::less<>> categories;
        std::string outputFilePath;
        int32_t rotationCount = 0;
        bool extendedFilename = true;
        bool logInRelease = false;
        bool outputColors = true;
        bool fileOutputActive = false;
        bool csvFormat = false;
        // Shared so that a reload that keeps the open file can carry it over.
        std::shared_ptr<std::ofstream> outputFile;
        // The lock that keeps other processes from writing the same file.
        std::shared_ptr<void> outputLock;
    };

    // Receives every emitted line (newline included, never colour codes).
    class Output
    {
    public:
        virtual void OnLogLine(const std::string& line) = 0;
        virtual ~Output() = default;
    };

    static constexpr uint8_t kCategoryColumnWidth = 11;
    static constexpr int32_t kDefaultThreshold = kLogWarning;

    CLog();
    ~CLog();

    // The cheap gate in front of every logging call: two flag tests while
    // logging is off, a lookup without allocation otherwise.
    bool ShouldLog(std::string_view category, int32_t level) const;

    // Where and when a line was logged: a line queued on one thread and
    // written from another keeps its own.
    struct LineOrigin
    {
        std::chrono::system_clock::time_point time;
        uint64_t threadId = 0;
    };
    // The calling thread, now.
    static LineOrigin Here();

    // Formats and emits one line; call only after ShouldLog passed.
    void Write(std::string_view category, int32_t level, const std::ostringstream& message);
    // The same for a text logged at origin.
    void WriteText(std::string_view category, int32_t level, const std::string& text,
                   const LineOrigin& origin);

    // After a failed check: throws std::logic_error(text) when the category
    // passes "except", else tells whether it passes "assert".
    bool CheckExcept(std::string_view category, const std::string& text) const;

    void SetCategoryLevel(const std::string& category, int32_t level);
    static int32_t LevelFromName(std::string_view name);
    // Whether name is one of the levels' names.
    static bool IsLevelName(std::string_view name);
    static const char* LevelName(int32_t level);

    void SetOutput(Output* listener) { mListener.store(listener, std::memory_order_release); }

    // Replaces the settings whole.
    void InstallConfig(std::unique_ptr<Config> config);
    const Config& GetConfig() const { return *mConfig.load(std::memory_order_acquire); }

    // Guards settings changes (configuration reads, level setter).
    std::mutex& SettingsMutex() { return mSettingsMutex; }

    std::string FormatLine(std::string_view category, int32_t level, const std::string& text,
                           const LineOrigin& origin) const;
    std::string FormatCsvLine(std::string_view category, int32_t level, const std::string& text,
                              const LineOrigin& origin) const;

    std::chrono::system_clock::time_point StartTime() const
    {
        return mStartTime.load(std::memory_order_acquire);
    }

    // Reads a "log.conf" file under the settings mutex.
    void ReadConfFile(const std::string& path, bool verbose, bool reportMissing);
    // The read itself; the caller holds SettingsMutex(). A non-empty
    // outputOverride takes the place of the file's "OutputFile".
    void ParseConfFile(const std::string& path, const std::string& outputOverride, bool verbose,
                       bool reportMissing);
    // Completes an output path: a bare name goes to the desktop folder, then
    // the rotation index or the start-time stamp is added.
    std::string NameOutputFile(const std::string& path, int32_t rotationCount, bool extendedFilename) const;

    // Counts the logger's users (plug-in controllers). The first one reads
    // "log.conf" from the resource folders; the last release starts the
    // logger afresh, and the next user reads the file again.
    static void Acquire();
    static bool Release();
    // Back to the state of a logger just made: silent, without listener,
    // its log file closed and its clock started again. The object itself
    // stays: threads of the library (the message thread, workers) may log
    // after the last user has gone.
    void StartAfresh();

    // Variadic logging call: nothing is converted unless the gate passes.
    template <typename... Parts> void Log(std::string_view category, int32_t level, const Parts&... parts)
    {
        if (!ShouldLog(category, level))
            return;
        std::ostringstream stream;
        (InsertPart(stream, parts), ...);
        Write(category, level, stream);
    }

    void LogText(std::string_view category, int32_t level, const std::string& message)
    {
        Log(category, level, message);
    }

    static void LogInfo(const std::string& category, const std::string& message);
    static void LogWarning(const std::string& category, const std::string& message);
    static void LogError(const std::string& category, const std::string& message);

private:
    template <typename T> static void InsertPart(std::ostringstream& stream, const T& part)
    {
        stream << part;
    }
    static void InsertPart(std::ostringstream& stream, const std::error_code& code)
    {
        stream << code.category().name() << ':' << code.value();
    }

    static void ReadConfigurationOfFirstUser();
    // The settings of a "log.conf" file's lines into next; a line not well
    // formed is reported and skipped.
    static void ReadConfSettings(std::istream& file, Config& next, bool verbose);
    void EmitLine(int32_t level, const std::string& line, const Config& config);

    std::atomic<Output*> mListener{nullptr};
    const uint8_t mCategoryColumnWidth = kCategoryColumnWidth;
    std::atomic<const Config*> mConfig{nullptr};
    std::vector<std::unique_ptr<const Config>> mConfigs; // every record installed, current last
    // Mirrors (logInRelease || fileOutputActive) of the installed record so the
    // gate does not touch the shared pointer while logging is off.
    std::atomic<bool> mEnabled{false};
    std::atomic<std::chrono::system_clock::time_point> mStartTime;
    std::mutex mSettingsMutex;
    std::mutex mConfigsMutex;
    // Standard output's own buffer, kept while it is redirected into a log
    // file so that it can be pointed back before that file goes away.
    std::streambuf* mSavedStdoutBuffer = nullptr;
    void RedirectStdout(std::ofstream* file);
    // Points standard output back to its own buffer if it writes into file,
    // then closes file, with no line being written meanwhile.
    void CloseLogFile(std::ofstream& file);
    // Writes one line of the logger's own reports to standard output.
    static void PrintLine(const std::string& text, bool flush = true);
    static void AlignStdoutLeft();
};

// Returns the text just after the last of the separator characters, or the
// whole text when there is none. Allocates nothing.
const char* GetFileNameFromPath(const char* text, const char* separators, size_t separatorCount);

inline CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// The place a helper was called from, as a defaulted argument takes it.
struct LogSite
{
    const char* file = __builtin_FILE();
    int line = __builtin_LINE();
    const char* function = __builtin_FUNCTION();
};

} // namespace Brenvik

// Logs the parts when the category passes the level; the arguments are not
// evaluated otherwise. In the folders whose lines carry their source position
// (LogSourcePosition.h) the parts follow the prefix "file:line [function] ".
#define BRENVIK_LOG(category, level, ...)                                                                    \
    do                                                                                                       \
    {                                                                                                        \
        if constexpr (::Brenvik::LogsSourcePosition(__FILE__))                                               \
            BRENVIK_LOG_BARE((category), (level), BRENVIK_LOG_POSITION_, __VA_ARGS__);                       \
        else                                                                                                 \
            BRENVIK_LOG_BARE((category), (level), __VA_ARGS__);                                              \
    } while (0)

// The same with the source-position prefix in any folder.
#define BRENVIK_LOG_AT(category, level, ...)                                                                 \
    BRENVIK_LOG_BARE((category), (level), BRENVIK_LOG_POSITION_, __VA_ARGS__)

// The parts alone, in any folder: for the lines that name a position of
// their own (condition and assertion reports, scope traces, positions that
// log readers know the line by).
#define BRENVIK_LOG_BARE(category, level, ...)                                                               \
    do                                                                                                       \
    {                                                                                                        \
        ::Brenvik::CLog& brenvikLog_ = ::Brenvik::Logger();                                                  \
        if (brenvikLog_.ShouldLog((category), (level)))                                                      \
            brenvikLog_.Log((category), (level), __VA_ARGS__);                                               \
    } while (0)

// For a helper that logs on its caller's behalf: the prefix names site, the
// caller's place (a LogSite argument defaulted at the call).
#define BRENVIK_LOG_FROM(site, category, level, ...)                                                         \
    BRENVIK_LOG_BARE((category), (level), ::Brenvik::GetFileNameFromPath((site).file, "/", 1), ':',          \
                     (site).line, " [", ::Brenvik::GetFileNameFromPath((site).function, ":", 1), "] ",       \
                     __VA_ARGS__)

// The prefix's parts.
#define BRENVIK_LOG_POSITION_                                                                                \
    ::Brenvik::GetFileNameFromPath(__FILE__, "/", 1), ':', static_cast<int>(__LINE__), " [",                 \
        ::Brenvik::GetFileNameFromPath(__func__, ":", 1), "] "

// Assertion convention: when cond is false, log the failure with its
// explanation at "error", then let CheckExcept throw when the category
// passes "except".
#define BRENVIK_CHECK(category, cond, explanation)                                                           \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
        {                                                                                                    \
            ::Brenvik::CLog& brenvikLog_ = ::Brenvik::Logger();                                              \
            if (brenvikLog_.ShouldLog((category), ::Brenvik::kLogError))                                     \
                brenvikLog_.Log((category), ::Brenvik::kLogError, "assert fail  => ", #cond, '\n',           \
                                "at file : ", ::Brenvik::GetFileNameFromPath(__FILE__, "/", 1), ':',         \
                                static_cast<int>(__LINE__), '\n', (explanation));                            \
            brenvikLog_.CheckExcept((category), #cond);                                                      \
        }                                                                                                    \
    } while (0)
