// Reading of "log.conf": the file that switches the logger on, chooses where
// its lines go and sets the threshold of each category; and the count of the
// logger's users, the first of which reads it. The engine's copy of the
// logger has none of this and stays silent.
#include "basictools/files/RegularFileStream.h"
#include "basictools/log/CLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>

#include "basictools/files/Resources.h"
#include "basictools/files/SystemFolders.h"
#include "basictools/stlutils/utils.h"

namespace Brenvik
{

namespace
{

// Lines are at most 255 characters; a longer one is reported and skipped.
constexpr size_t kMaxConfLineLength = 255;

// Leading decimal number, anything else 0 (as the C library reads it).
int32_t LeadingInteger(const std::string& value)
{
    return static_cast<int32_t>(std::atoi(value.c_str()));
}

// A whole base-10 number; no number or out of range counts as 0.
int32_t StrictInteger(const std::string& value)
{
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
        return 0;
    return static_cast<int32_t>(parsed);
}

bool IsBlankLine(const std::string& line)
{
    return line.find_first_not_of(" \t") == std::string::npos;
}

std::string DesktopFolder()
{
    std::string folder;
    GetSystemFolder(kSystemFolderDesktop, folder);
    return folder;
}

std::mutex gUsersMutex;
int32_t gUserCount = 0;

// The first line of every log file the logger writes.
constexpr std::string_view kRedirectedLine = "#### Stdout redirected to file ";

// Whether a log may start over at path: nothing is there, or a regular file
// (not a link) that is empty or an earlier log of ours. Anything else is
// never truncated, whatever "log.conf" asks.
bool MayStartLogFile(const std::string& path, std::string& refusal)
{
    struct stat status
    {
    };
    if (::lstat(path.c_str(), &status) != 0)
        return errno == ENOENT;
    if (!S_ISREG(status.st_mode))
    {
        refusal = "it is not a regular file";
        return false;
    }
    if (status.st_size == 0)
        return true;
    RegularFileStream file(path);
    std::string head(kRedirectedLine.size(), '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (file.gcount() == static_cast<std::streamsize>(head.size()) && head == kRedirectedLine)
        return true;
    refusal = "it holds something else than a log";
    return false;
}

// The log files this process has started. The logger goes with its last
// user and a host may drop an instance before it makes the next: the next
// start goes on at the end of such a file instead of wiping what the
// instances before it wrote.
bool StartedBefore(const std::string& path)
{
    static std::mutex mutex;
    static std::set<std::string> started;
    const std::lock_guard<std::mutex> lock(mutex);
    return !started.insert(path).second;
}

// The log file this process writes at path: path itself unless another
// process writes there (two instances started in the same second, or with
// the same fixed name), whose log it must neither truncate nor share; then
// path with "_2", "_3" ... after it. The lock on the file is held as long
// as the logger that writes it lives. No path when none may be written.
struct LogFileClaim
{
    std::string path;
    std::shared_ptr<void> lock;
};

LogFileClaim ClaimLogFile(const std::string& path, std::string& refusal)
{
    constexpr int kNames = 64;
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<void>> held;
    const std::lock_guard<std::mutex> guard(mutex);
    std::erase_if(held, [](const auto& entry) { return entry.second.expired(); });
    for (int number = 1; number <= kNames; ++number)
    {
        const std::string candidate = number == 1 ? path : path + "_" + std::to_string(number);
        if (const auto found = held.find(candidate); found != held.end())
            return {candidate, found->second.lock()};
        if (!MayStartLogFile(candidate, refusal))
        {
            if (number == 1)
                return {};
            continue;
        }
        const int descriptor =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
        // The write's own failure is told when the file is opened.
        if (descriptor < 0)
            return {candidate, nullptr};
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
        {
            std::shared_ptr<void> lock(nullptr, [descriptor](void*) { ::close(descriptor); });
            held.emplace(candidate, lock);
            return {candidate, std::move(lock)};
        }
        ::close(descriptor);
    }
    refusal = "it and the names after it are written by other processes";
    return {};
}

} // namespace

void CLog::Acquire()
{
    std::lock_guard<std::mutex> lock(gUsersMutex);
    if (gUserCount == 0)
        ReadConfigurationOfFirstUser();
    ++gUserCount;
}

bool CLog::Release()
{
    std::lock_guard<std::mutex> lock(gUsersMutex);
    const int32_t before = gUserCount--;
    // Not destroyed: the message thread or a worker may be logging now.
    if (before <= 1 && IsCreated())
        Logger().StartAfresh();
    if (gUserCount < 0)
        gUserCount = 0;
    return before < 2;
}

void CLog::ReadConfigurationOfFirstUser()
{
    std::string path;
    if (CSingleton<Resources>::GetInstance()->FindFile("log.conf", path,
                                                       Resources::LookupLog::kMissAsWarning))
        CSingleton<CLog>::GetInstance()->ReadConfFile(path, false, true);
}

void CLog::ReadConfFile(const std::string& path, bool verbose, bool reportMissing)
{
    std::lock_guard<std::mutex> lock(mSettingsMutex);
    ParseConfFile(path, std::string(), verbose, reportMissing);
}

void CLog::ParseConfFile(const std::string& path, const std::string& outputOverride, bool verbose,
                         bool reportMissing)
{
    // Starts as the settings in force; a file that parses replaces them.
    auto next = std::make_unique<Config>(GetConfig());
    bool parsed = false;

    if (path.empty())
    {
        PrintLine("#### Log conf file empty.");
    }
    else
    {
        AlignStdoutLeft(); // stays in force for all later output
        if (verbose)
            PrintLine("## Config File : " + path);
        RegularFileStream probe(path);
        const bool readable = probe.is_open();
        probe.close();
        if (!readable)
        {
            if (reportMissing)
                PrintLine("Conf file " + path + " not found.");
        }
        else
        {
            if (verbose)
            {
                PrintLine("###################### ");
                PrintLine("## Log Conf parsing ## ");
                PrintLine("###################### ");
            }
            next = std::make_unique<Config>();
            parsed = true;
            RegularFileStream file(path);
            ReadConfSettings(file, *next, verbose);
            if (verbose)
                PrintLine("###################### ");
        }
    }

    if (parsed)
    {
        // The old log file closes with the old settings.
        const Config& old = GetConfig();
        if (old.outputFile)
            CloseLogFile(*old.outputFile);
    }
    if (!outputOverride.empty())
        next->outputFilePath = outputOverride;
    next->outputFilePath = NameOutputFile(next->outputFilePath, next->rotationCount, next->extendedFilename);
    if (verbose)
        PrintLine("## Final Output File : " + next->outputFilePath);

    if (!next->outputFile || !next->outputFile->is_open())
    {
        next->outputFile.reset();
        std::string refusal;
        LogFileClaim claimed;
        if (!next->outputFilePath.empty())
            claimed = ClaimLogFile(next->outputFilePath, refusal);
        if (!next->outputFilePath.empty() && claimed.path.empty())
            PrintLine("#### Output file " + next->outputFilePath + " not used: " + refusal);
        else if (!next->outputFilePath.empty())
        {
            if (claimed.path != next->outputFilePath)
                PrintLine("#### Output file " + next->outputFilePath +
                          " is another process's log: this one is " + claimed.path);
            next->outputFilePath = claimed.path;
            next->outputLock = std::move(claimed.lock);
            const bool again = StartedBefore(next->outputFilePath);
            auto file = std::make_shared<std::ofstream>(next->outputFilePath,
                                                        again ? std::ios::out | std::ios::app
                                                              : std::ios::out | std::ios::trunc);
            if (file->is_open())
                next->outputFile = std::move(file);
        }
    }
    if (next->outputFile)
    {
        next->fileOutputActive = true;
        PrintLine("#### Redirect stdout to file " + next->outputFilePath);
        RedirectStdout(next->outputFile.get());
        PrintLine(std::string(kRedirectedLine) + next->outputFilePath);
    }
    else
    {
        next->fileOutputActive = false;
        if (verbose)
            PrintLine("#### Output file not open (" + next->outputFilePath + ")");
    }
    InstallConfig(std::move(next));
}

void CLog::ReadConfSettings(std::istream& file, Config& next, bool verbose)
{
    int32_t debugAll = 0;
    std::string line;
    while (std::getline(file, line))
    {
        std::erase(line, '\n');
        std::erase(line, '\r');
        if (IsBlankLine(line))
            continue;
        if (line[0] == '#' || line.rfind("//", 0) == 0)
            continue;
        std::vector<std::string> tokens;
        SplitString(line, tokens, "\t ");
        if (!tokens.empty() && tokens[0].rfind("PERF_", 0) == 0)
            continue;
        if (tokens.size() != 2 || line.size() > kMaxConfLineLength)
        {
            PrintLine("## WARNING : this line is ignored as not well-formed " + line);
            continue;
        }
        const std::string& key = tokens[0];
        const std::string& value = tokens[1];
        if (key == "OutputFile")
        {
            next.outputFilePath = value;
            PrintLine("## OutputFile : " + value);
        }
        else if (key == "LogRotate")
        {
            next.rotationCount = LeadingInteger(value);
            if (next.rotationCount >= 1)
                next.extendedFilename = false;
            PrintLine("## LogRotate : " + value);
        }
        else if (key == "ExtendedFilename")
        {
            if (next.rotationCount == 0)
                next.extendedFilename = LeadingInteger(value) >= 1;
            PrintLine("## ExtendedFilename : " + value);
        }
        else if (key == "CsvFormat")
        {
            next.csvFormat = LeadingInteger(value) >= 1;
            PrintLine("## CsvFormat : " + value);
        }
        else if (key == "LogInRelease")
        {
            next.logInRelease = LeadingInteger(value) >= 1;
            PrintLine("## LogInRelease : " + value);
        }
        else if (key == "LogOutputColors")
        {
            next.outputColors = LeadingInteger(value) >= 1;
            PrintLine("## LogOutputColors : " + value);
        }
        else if (key == "DebugAllFlag")
        {
            debugAll = StrictInteger(value);
            PrintLine("## DebugAllFlag : " + value);
        }
        else
        {
            if (verbose)
            {
                std::ostringstream text;
                text << std::left << "## Category : " << std::setw(12) << key << " level : " << value;
                PrintLine(text.str());
            }
            int32_t level = LevelFromName(value);
            if (debugAll > 0)
                level = kLogDebug;
            next.categories.emplace(key, level); // a repeated category keeps its first level
        }
    }
}

std::string CLog::NameOutputFile(const std::string& path, int32_t rotationCount, bool extendedFilename) const
{
    if (path.empty())
        return path;
    std::string result = path;
    if (result.find_first_of("/\\") == std::string::npos)
        result = DesktopFolder() + "/" + result;

    if (rotationCount >= 1)
    {
        const size_t dot = result.rfind('.');
        const size_t insertAt =
            (dot != std::string::npos && result.find_first_of("/\\", dot) == std::string::npos)
                ? dot
                : result.size();
        std::string counterPath = result;
        counterPath.insert(insertAt, "_N");
        int32_t index = 0;
        // The counter is ours when absent or holding a number alone.
        bool counterIsOurs = true;
        {
            RegularFileStream counter(counterPath);
            int32_t last = 0;
            if (counter.is_open())
            {
                counterIsOurs = static_cast<bool>(counter >> last) && (counter >> std::ws).eof();
                if (counterIsOurs)
                    index = ((last + 1) % rotationCount + rotationCount) % rotationCount;
            }
        }
        struct stat status
        {
        };
        counterIsOurs =
            counterIsOurs && (::lstat(counterPath.c_str(), &status) != 0 || S_ISREG(status.st_mode));
        if (counterIsOurs)
        {
            std::ofstream counter(counterPath, std::ios::out | std::ios::trunc);
            if (counter.is_open())
                counter << index;
        }
        result.insert(insertAt, "_" + std::to_string(index));
    }
    else if (extendedFilename)
    {
        const std::time_t start = std::chrono::system_clock::to_time_t(StartTime());
        std::tm local{};
        localtime_r(&start, &local);
        char buffer[32] = {};
        std::strftime(buffer, sizeof(buffer), "%a %b %e %H:%M:%S %Y", &local); // ctime's form
        std::string stamp = buffer;
        for (char& c : stamp)
        {
            if (c == ' ')
                c = '_';
            else if (c == ':')
                c = '-';
        }
        const size_t lastUnderscore = stamp.rfind('_');
        const std::string year = stamp.substr(lastUnderscore + 1);
        const std::string withoutYear = stamp.substr(0, stamp.size() - 5);
        const size_t firstUnderscore = withoutYear.find('_');
        result += "_" + year + withoutYear.substr(firstUnderscore);
    }
    return result;
}

} // namespace Brenvik
