/*
 * Builds a JSON document of usage events in memory, timed by two replaceable clocks. Record and
 * AddPresetUsage both end in AddEvent, which appends to the "Events" list, while WriteSession goes
 * through Merge to fill "session_data". The wall clock supplies timestamps and dates and the
 * steady clock durations, so setting the system time does not distort an interval. Preset time
 * depends on call order: a call closes the interval the previous one opened and opens the next.
 */
#include "wrapperlib/src/core/VST3/UsageStatistics.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kPresetUsageRevision = 2;
constexpr int32_t kSessionRevision = 2;
// Ids from 0 to 104 are looked up by name; 105 and above, like negative ids, are recorded with an
// empty instrument name.
constexpr int32_t kInstrumentsWithoutEntry = 105;

// The distribution's own name ("Debian GNU/Linux 12 (bookworm)"), else the
// toolkit's name of the system.
std::string OperatingSystemName()
{
    std::ifstream release("/etc/os-release");
    std::string line;
    const std::string key = "PRETTY_NAME=";
    while (std::getline(release, line))
    {
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (!value.empty())
            return value;
    }
    return juce::SystemStats::getOperatingSystemName().toStdString();
}

std::string LocalTimeText(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64] = {};
    // Same layout as ctime but without its trailing newline; in UTC, second 1000 gives "Thu Jan  1
    // 00:16:40 1970".
    std::strftime(text, sizeof(text), "%a %b %e %H:%M:%S %Y", &local);
    return text;
}

} // namespace

// The session start reads mSteadyClock, which works because the class declares that member before
// mSessionStart.
UsageStatistics::UsageStatistics()
    : mSteadyClock([] { return std::chrono::steady_clock::now(); }),
      mWallClock([] { return std::chrono::system_clock::now(); }), mSessionStart(mSteadyClock())
{
}

// Restarts the session on the new clock but leaves an open preset interval on the old one's
// reading, so call it before AddPresetUsage.
void UsageStatistics::SetClocks(SteadyClock steady, WallClock wall)
{
    mSteadyClock = std::move(steady);
    mWallClock = std::move(wall);
    mSessionStart = mSteadyClock();
}

void UsageStatistics::AddEvent(const std::string& category, const std::string& event, nlohmann::json content,
                               int32_t rev)
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::microseconds>(mWallClock().time_since_epoch()).count() /
        1000000;
    // Taken for the log line before content is moved from; the replace handler keeps invalid UTF-8
    // from throwing here, outside the try.
    const std::string described = content.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    try
    {
        nlohmann::json record;
        if (content.is_object())
            record = std::move(content);
        else if (!content.is_null())
            record["content"] = std::move(content);
        // Written after the content, so these four keys win over members of the same name.
        record["ts"] = static_cast<int64_t>(seconds);
        record["rev"] = rev;
        record["Event"] = event;
        record["Category"] = category;
        nlohmann::json& events = mDocument["Events"];
        if (events.is_null())
            events = nlohmann::json::array();
        events.push_back(std::move(record));
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("stats", kLogError, "Error while adding stats ", described, " : ", error.what());
    }
}

void UsageStatistics::AddPresetUsage(const JuceBrenvikLib::PresetDataId& current)
{
    const std::chrono::steady_clock::time_point now = mSteadyClock();
    // Instrument 0 gets no record, yet its interval still ends because the start is reset below in
    // either case.
    if (mHasLastPresetStart && current.instrumentId != 0)
    {
        // Truncates to whole seconds: 59.9 s becomes 59 and is written as "59.000000".
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - mLastPresetStart).count();
        char used[32] = {};
        std::snprintf(used, sizeof(used), "%.6f", static_cast<double>(seconds));
        nlohmann::json content = {
            {"instrument_name", current.instrumentId >= 0 && current.instrumentId < kInstrumentsWithoutEntry
                                    ? JuceBrenvikLib::GetInstrumentName(current.instrumentId, false)
                                    : std::string()},
            {"preset_name", current.name},
            {"type_name", current.type},
            {"time_used_s", std::string(used)},
        };
        AddEvent("Preset", "Loaded", std::move(content), kPresetUsageRevision);
    }
    mHasLastPresetStart = true;
    mLastPresetStart = now;
}

void UsageStatistics::Record(const std::string& category, const std::string& name, int32_t count,
                             const std::string& content)
{
    // Listed before the record is tried, so the event stays in the list even if AddEvent drops the
    // record.
    mEvents.push_back({category, name, count, content});
    if (content.empty())
        AddEvent(category, name, count);
    else
        AddEvent(category, name, content, count);
}

void UsageStatistics::Merge(const nlohmann::json& patch)
{
    mDocument.merge_patch(patch);
}

void UsageStatistics::WriteSession()
{
    const auto duration =
        std::chrono::duration_cast<std::chrono::seconds>(mSteadyClock() - mSessionStart).count();
    const nlohmann::json session = {
        {"Date", LocalTimeText(mWallClock())},
        {"duration_s", static_cast<int32_t>(duration)},
        {"rev", kSessionRevision},
        {"os", OperatingSystemName()},
        {"is_64", true},
        {"cpu_name", juce::SystemStats::getCpuModel().toStdString()},
        {"cpu_speed_mhz", juce::SystemStats::getCpuSpeedInMegahertz()},
        {"cpu_logical_nb", juce::SystemStats::getNumCpus()},
        {"cpu_physical_nb", juce::SystemStats::getNumPhysicalCpus()},
        {"ram_mb", juce::SystemStats::getMemorySizeInMegabytes()},
    };
    // Merged rather than assigned, so other members already under "session_data" survive and a
    // repeated call refreshes only its own keys.
    Merge({{"session_data", session}});
}

} // namespace Brenvik::WrapperLib
