#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::WrapperLib
{

// The usage-statistics document one plug-in instance keeps in memory: an
// "Events" record per reported event (the time spent on each preset among
// them) and a "session_data" record. Nothing here stores or sends it.
// Message thread only.
class UsageStatistics
{
public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    // The clocks are the system's unless a test sets its own.
    UsageStatistics();
    void SetClocks(SteadyClock steady, WallClock wall);

    // Appends a record: an object content's members (any other content
    // under "content"), then "ts", "rev", "Event" and "Category". A record
    // that cannot be appended is logged and dropped.
    void AddEvent(const std::string& category, const std::string& event, nlohmann::json content, int32_t rev);
    void AddEvent(const std::string& category, const std::string& event, int32_t rev)
    {
        AddEvent(category, event, nullptr, rev);
    }
    // One event of this session, as it was reported.
    struct Event
    {
        std::string mCategory;
        std::string mName;
        int32_t mCount = 0;
        std::string mContent;
    };
    // Appends the event's record (count its revision; an empty content
    // writes none) and keeps the event in the session's list.
    void Record(const std::string& category, const std::string& name, int32_t count,
                const std::string& content = {});
    const std::vector<Event>& GetEvents() const { return mEvents; }

    // Charges the time since the last call to current ("Preset"/"Loaded")
    // and starts the next interval; the first call only starts it. A preset
    // of no instrument is not recorded.
    void AddPresetUsage(const JuceBrenvikLib::PresetDataId& current);
    // RFC 7386: null members remove keys, objects merge, anything else
    // replaces.
    void Merge(const nlohmann::json& patch);
    // "session_data": date, duration, system, processor and memory.
    void WriteSession();

    const nlohmann::json& GetDocument() const { return mDocument; }

private:
    nlohmann::json mDocument;
    std::vector<Event> mEvents;
    SteadyClock mSteadyClock;
    WallClock mWallClock;
    std::chrono::steady_clock::time_point mSessionStart;
    bool mHasLastPresetStart = false;
    std::chrono::steady_clock::time_point mLastPresetStart;
};

} // namespace Brenvik::WrapperLib
