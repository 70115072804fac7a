// "log.conf" as the first plug-in instance reads it from its bundle: the
// logger's settings and the performance logger's "PERF_" lines. Every
// line is read or reported and skipped; the levels read are levels, and a
// log file is only the one it may write.
// The output file is always the target's own: a fuzzed path could name any
// file of the machine.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/log/CLog.h"
#include "basictools/perf/PerfLoggerConf.h"
#include "tools/fuzz/FuzzTarget.h"

MORV_FUZZ_TARGET(fuzz_log_conf)
{
    namespace fs = std::filesystem;
    static const Brenvik::testing::TempFolder folder;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = folder.Write("log.conf", text);
    // What the reader prints goes nowhere.
    std::ostringstream printed;
    std::streambuf* const standard = std::cout.rdbuf(printed.rdbuf());
    {
        // A logger of its own, so that no setting outlives the input.
        Brenvik::CLog logger;
        std::lock_guard<std::mutex> lock(logger.SettingsMutex());
        logger.ParseConfFile(path, folder / "logs/out.log", false, true);
        for (const auto& [category, level] : logger.GetConfig().categories)
        {
            if (category.empty() || level < Brenvik::kLogDebug || level > Brenvik::kLogAssert)
                std::abort();
        }
        if (logger.GetConfig().fileOutputActive &&
            logger.GetConfig().outputFilePath.rfind(folder / "logs/out", 0) != 0)
            std::abort();
    }
    std::cout.rdbuf(standard);

    std::istringstream lines(text);
    const auto perfLines = Brenvik::PerfLoggerConf::ReadConfLines(lines);
    Brenvik::PerfLoggerConf settings;
    std::ostringstream errors;
    settings.Read(
        [&perfLines](const std::string& key) -> std::optional<std::string>
        {
            const auto found = perfLines.find(key);
            return found == perfLines.end() ? std::nullopt : std::optional<std::string>(found->second);
        },
        errors);
    std::error_code ignored;
    fs::remove_all(folder / "logs", ignored);
    return 0;
}
