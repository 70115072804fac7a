/*
 * Checks the statistics document on clocks under the test's control. Each test builds a
 * StatisticsRig, calls the statistics and compares the JSON that GetDocument returns; where time
 * matters, it moves the rig's steady time point by hand between calls. The wall clock stands
 * still, so timestamps are fixed, and elapsed time is exactly what the test added.
 */
#include "wrapperlib/src/core/VST3/UsageStatistics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using namespace std::chrono_literals;

// Statistics on clocks the test moves: the wall clock stands at 1000.5 s.
struct StatisticsRig
{
    StatisticsRig()
    {
        // The lambda reads steady through this, so the rig must stay where it was built. SetClocks
        // calls it at once, which puts the session start at the clock's epoch.
        statistics.SetClocks([this] { return steady; },
                             [] { return std::chrono::system_clock::time_point(1000500ms); });
    }
    std::chrono::steady_clock::time_point steady{};
    UsageStatistics statistics;
};

TEST(UsageStatisticsTest, EventRecordsTakeTheContentAndTheFourKeys)
{
    StatisticsRig rig;
    struct Case
    {
        nlohmann::json content;
        nlohmann::json expected;
    };
    // "ts" is 1000 because the wall clock's 1000.5 s are cut to whole seconds.
    const nlohmann::json keys = {{"ts", 1000}, {"rev", 3}, {"Event", "Opened"}, {"Category", "Editor"}};
    nlohmann::json withContent = keys;
    withContent["content"] = "text";
    nlohmann::json withMembers = keys;
    withMembers["size"] = 2;
    // Null adds nothing, a text goes under "content", and an object's members join the four keys
    // directly.
    const std::vector<Case> cases{
        {nullptr, keys},
        {"text", withContent},
        {{{"size", 2}}, withMembers},
    };
    for (const Case& c : cases)
        rig.statistics.AddEvent("Editor", "Opened", c.content, 3);
    const nlohmann::json& events = rig.statistics.GetDocument().at("Events");
    ASSERT_EQ(events.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(events[i], cases[i].expected) << i;

    // "Events" that is no list: logged, the document as it was.
    rig.statistics.Merge({{"Events", 5}});
    Brenvik::testing::LogCapture log({"stats"});
    // Appending to the number 5 throws inside AddEvent. The content is dumped without escaping, so
    // "é" appears unchanged in the log line.
    rig.statistics.AddEvent("Install", "marker", {{"é", 1}}, 1);
    EXPECT_EQ(rig.statistics.GetDocument().at("Events"), 5);
    EXPECT_EQ(log.Matching("Error while adding stats {\"é\":1} : ").size(), 1u);
    EXPECT_EQ(log.Matching("cannot use push_back() with number").size(), 1u);
}

TEST(UsageStatisticsTest, EachPresetIsChargedTheWholeSecondsItWasCurrent)
{
    StatisticsRig rig;
    const auto preset = [](const std::string& name, const std::string& type, int32_t instrument)
    {
        JuceBrenvikLib::PresetDataId id;
        id.name = name;
        id.type = type;
        id.instrumentId = instrument;
        return id;
    };
    const JuceBrenvikLib::PresetDataId first = preset("Warm Pad", "Pad", 51);
    const JuceBrenvikLib::PresetDataId none = preset("Nothing", "Pad", 0);
    // 105 is the first id past the named range, so its record carries an empty name.
    const JuceBrenvikLib::PresetDataId unknown = preset("Far", "Keys", 105);

    // The first call starts the clock only.
    rig.statistics.AddPresetUsage(first);
    EXPECT_TRUE(rig.statistics.GetDocument().is_null());
    rig.steady += 59900ms;
    // 59.9 s since the first call; the fraction is dropped, not rounded up.
    rig.statistics.AddPresetUsage(first);
    rig.steady += 3s;
    // These 3 s are dropped and the interval restarts, so the next record shows 1 s instead of 4.
    rig.statistics.AddPresetUsage(none);
    rig.steady += 1s;
    rig.statistics.AddPresetUsage(unknown);

    const nlohmann::json& events = rig.statistics.GetDocument().at("Events");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (nlohmann::json{{"instrument_name", "Morv V"},
                                         {"preset_name", "Warm Pad"},
                                         {"type_name", "Pad"},
                                         {"time_used_s", "59.000000"},
                                         {"ts", 1000},
                                         {"rev", 2},
                                         {"Event", "Loaded"},
                                         {"Category", "Preset"}}));
    // The preset of no instrument ended its interval without a record.
    EXPECT_EQ(events[1].at("time_used_s"), "1.000000");
    EXPECT_EQ(events[1].at("instrument_name"), "");
}

TEST(UsageStatisticsTest, MergesFollowTheMergePatchAndTheSessionJoinsThem)
{
    StatisticsRig rig;
    rig.statistics.Merge({{"a", 1}, {"b", {{"c", 1}}}});
    // Null removes "a", while "b" is an object on both sides and gains "d" beside "c".
    rig.statistics.Merge({{"a", nullptr}, {"b", {{"d", 2}}}});
    EXPECT_EQ(rig.statistics.GetDocument(), (nlohmann::json{{"b", {{"c", 1}, {"d", 2}}}}));

    // Put there first to show that WriteSession merges into the existing object instead of
    // replacing it.
    rig.statistics.Merge({{"session_data", {{"AppName", "Morv V"}}}});
    rig.steady += 90s;
    rig.statistics.WriteSession();
    const nlohmann::json& session = rig.statistics.GetDocument().at("session_data");
    EXPECT_EQ(session.at("AppName"), "Morv V");
    EXPECT_EQ(session.at("duration_s"), 90);
    EXPECT_EQ(session.at("rev"), 2);
    EXPECT_EQ(session.at("is_64"), true);
    // These depend on the machine, so the test only asks for a non-empty text and positive
    // numbers.
    EXPECT_FALSE(session.at("os").get<std::string>().empty());
    EXPECT_GT(session.at("cpu_logical_nb").get<int>(), 0);
    EXPECT_GT(session.at("ram_mb").get<int>(), 0);
    const std::string date = session.at("Date");
    EXPECT_EQ(date.find('\n'), std::string::npos);
    EXPECT_EQ(date.substr(date.size() - 4), "1970");
}

} // namespace
} // namespace Brenvik::WrapperLib
