#include "wrapperlib/src/model/Params/HostApplication.h"

#include <gtest/gtest.h>

namespace Brenvik::WrapperLib
{
namespace
{

TEST(HostApplicationTest, HostsAreKnownByTheirExecutable)
{
    struct Case
    {
        const char* path;
        HostApplicationKind kind;
    };
    const Case cases[] = {
        {"/opt/Ableton Live 7.0/Live", HostApplicationKind::kAbletonLive7},
        {"/opt/ableton/live", HostApplicationKind::kAbletonLive},
        {"/usr/bin/reaper", HostApplicationKind::kReaper},
        {"/usr/bin/REAPER", HostApplicationKind::kReaper},
        {"/opt/PreSonus/Studio One 6/Studio One", HostApplicationKind::kStudioOne},
        {"/opt/Studio One 6/bin/host", HostApplicationKind::kStudioOne}, // found in the install folder
        {"/opt/Tracktion 3/bin/Tracktion", HostApplicationKind::kTracktion3},
        {"/opt/fl/FL64", HostApplicationKind::kFruityLoops},
        {"/opt/Bitwig Studio/bitwig-studio", HostApplicationKind::kBitwigStudio},
        {"/opt/Morv V/Morv V", HostApplicationKind::kStandalone},
        {"/opt/Cubase/Live/Cubase 7",
         HostApplicationKind::kCubase7}, // the folder does not count for name rules
        {"/usr/bin/ardour8", HostApplicationKind::kUnknownHost},
        {"", HostApplicationKind::kUnknownHost},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectHostApplication(c.path), c.kind) << c.path;
}

TEST(HostApplicationTest, NamesIndexedByKind)
{
    EXPECT_EQ(HostApplicationNames[0], "Unknown Host");
    EXPECT_EQ(HostApplicationNames[ToCode(HostApplicationKind::kStudioOne)], "Studio One");
    EXPECT_EQ(HostApplicationNames[ToCode(HostApplicationKind::kFruityLoops)], "FruityLoops");
    EXPECT_EQ(HostApplicationNames[47], "Waveform");
    // The test program itself is no known host.
    EXPECT_EQ(DetectHostApplication(), HostApplicationKind::kUnknownHost);
}

} // namespace
} // namespace Brenvik::WrapperLib
