#include "wrapperlib/src/core/VST3/State/HostState.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <public.sdk/source/common/memorystream.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Brenvik::testing::ReadWhole;

// setState's dump of the raw stream: the bytes from the stream's position
// on, in the user's settings folder, only while "state" logs at debug
// level; the position stays, so the state is read whole afterwards.
TEST(HostStateTest, TheStreamDumpHoldsTheBytesAheadAndLeavesThePosition)
{
    const Brenvik::testing::TempFolder folder;
    const Brenvik::testing::ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());
    const std::string dumps = HostState::GetStateDumpFolder();
    ASSERT_EQ(dumps.rfind(folder.Path(), 0), 0u) << dumps;
    std::filesystem::create_directories(dumps);
    const std::string file = dumps + "/debug_setStateControllerIBStream7.bin";

    Steinberg::MemoryStream stream;
    char bytes[] = "headSTATE";
    stream.write(bytes, 9, nullptr);
    stream.seek(4, Steinberg::IBStream::kIBSeekSet, nullptr);
    {
        const Brenvik::testing::LogCapture info({"state"}, kLogInfo);
        HostState::DumpStreamToDebugFile(&stream, 7);
        EXPECT_FALSE(std::filesystem::exists(file));
    }

    const Brenvik::testing::LogCapture debug({"state"});
    HostState::DumpStreamToDebugFile(&stream, 7);
    EXPECT_EQ(ReadWhole(file), "STATE");
    Steinberg::int64 position = 0;
    stream.tell(&position);
    EXPECT_EQ(position, 4);

    Steinberg::MemoryStream empty;
    HostState::DumpStreamToDebugFile(&empty, 8);
    EXPECT_FALSE(std::filesystem::exists(dumps + "/debug_setStateControllerIBStream8.bin"));
    EXPECT_EQ(debug.Matching("Error when writing file to stream").size(), 1u);
}

} // namespace
} // namespace Brenvik::WrapperLib
