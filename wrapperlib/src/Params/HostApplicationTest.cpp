#include "wrapperlib/src/Params/HostApplication.h"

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
        {"/opt/Ableton Live 7.0/Live", 2},
        {"/opt/ableton/live", 4},
        {"/usr/bin/reaper", 21},
        {"/usr/bin/REAPER", 21},
        {"/opt/PreSonus/Studio One 6/Studio One", kHostStudioOne},
        {"/opt/Studio One 6/bin/host", kHostStudioOne}, // found in the install folder
        {"/opt/Tracktion 3/bin/Tracktion", 39},
        {"/opt/fl/FL64", kHostFruityLoops},
        {"/opt/Bitwig Studio/bitwig-studio", 10},
        {"/opt/Morv V/Morv V", 9},
        {"/opt/Cubase/Live/Cubase 7", 26}, // the folder does not count for name rules
        {"/usr/bin/ardour8", kHostUnknown},
        {"", kHostUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectHostApplication(c.path), c.kind) << c.path;
}

TEST(HostApplicationTest, NamesIndexedByKind)
{
    EXPECT_EQ(HostApplicationNames[0], "Unknown Host");
    EXPECT_EQ(HostApplicationNames[kHostStudioOne], "Studio One");
    EXPECT_EQ(HostApplicationNames[kHostFruityLoops], "FruityLoops");
    EXPECT_EQ(HostApplicationNames[47], "Waveform");
    // The test program itself is no known host.
    EXPECT_EQ(DetectHostApplication(), kHostUnknown);
}

} // namespace
} // namespace Brenvik::WrapperLib
