/*
 * Checks the DSSI host against libraries it must refuse and against one real synth, if that is
 * installed. Each renderer is built inside a temporary home and a guard for leak checking, both
 * declared before it, so it is destroyed while they are still in force. The refusals look for part
 * of the message, while the playing test checks lengths, voice time and that something audible
 * came out.
 */
#include "tools/morv-render/DssiRenderer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "basictools/CException.h"
#include "engine/testing/EngineDriver.h"

// The peer's own allocations (it keeps some for the process's life) are not
// this project's to check for leaks.
#if defined(__SANITIZE_ADDRESS__)
#define DSSI_RENDER_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DSSI_RENDER_TEST_LSAN 1
#endif
#endif
#ifdef DSSI_RENDER_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace Brenvik::render
{
namespace
{

#ifdef DSSI_RENDER_TEST_LSAN
using PeerAllocations = __lsan::ScopedDisabler;
#else
// An empty type under the same name lets the tests declare the guard in every build.
struct PeerAllocations
{
};
#endif

constexpr char kPeer[] = "/usr/lib/dssi/amsynth_dssi.so";

// The synth keeps files under the user's folders: here a temporary home of
// the test's own, for as long as the test runs.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from an empty one, so that the
            // destructor can unset it again instead of setting it to an empty text.
            saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        // mkdtemp replaces the six X in place, so it needs a writable string, and the finished
        // path is read from that string.
        std::string pattern = ::testing::TempDir() + "dssi_render_home_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary home");
        folder = pattern;
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    }
    ~TemporaryHome()
    {
        for (const auto& [name, value] : saved)
        {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::filesystem::remove_all(folder);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    std::string folder;
};

TEST(DssiRendererTest, RefusesWhatIsNoDssiSynthWithAClearMessage)
{
    struct Case
    {
        std::string library;
        std::string label;
        std::string message;
    };
    // The cases follow the order of the constructor's checks: a file that cannot be opened, a
    // library without the entry point, then a DSSI library without the wanted label.
    const Case cases[] = {
        {"/nonexistent/synth.so", "", "cannot open the DSSI library"},
        {engine::testing::EngineDriver::DefaultLibraryPath(), "", "has no dssi_descriptor"},
        {kPeer, "no such label", "has no synth labelled \"no such label\""},
    };
    for (const Case& c : cases)
    {
        // Only the case that needs the installed synth is skipped; the other two run everywhere.
        if (c.library == kPeer && access(kPeer, R_OK) != 0)
            continue;
        try
        {
            const TemporaryHome home;
            [[maybe_unused]] const PeerAllocations unchecked;
            DssiRenderer renderer(c.library, c.label, 48000, 48);
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << c.library << " was taken";
        }
        catch (const CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// The peer of the speed comparison, as Debian installs it: its default
// patch plays the chord's note on both sides, in whole blocks, and each
// block's time is counted.
TEST(DssiRendererTest, PlaysTheWorkloadThroughAnInstalledSynth)
{
    if (access(kPeer, R_OK) != 0)
        GTEST_SKIP() << kPeer << " is not installed (Debian's amsynth)";
    const TemporaryHome home;
    [[maybe_unused]] const PeerAllocations unchecked;
    DssiRenderer renderer(kPeer, "", 48000, 48);
    Workload workload = ChordWorkload(0.5, 1);
    const RenderResult result = renderer.Render(workload);
    // Half a second at 48000 Hz is 24000 samples, which makes exactly 500 blocks of 48.
    ASSERT_EQ(result.left.size(), 500u * 48u);
    ASSERT_EQ(result.blockCpuSeconds.size(), 500u);
    // One note held through 500 blocks of 0.001 s each; the tolerance absorbs the rounding of the
    // repeated sum.
    EXPECT_NEAR(result.voiceSeconds, 0.5, 1e-9);
    float peak = 0.0f;
    for (size_t i = 0; i < result.left.size(); ++i)
    {
        // This comes before the peak because std::max(peak, NaN) returns peak and would hide a
        // NaN.
        ASSERT_TRUE(std::isfinite(result.left[i]) && std::isfinite(result.right[i]));
        peak = std::max(peak, std::abs(result.left[i]));
    }
    EXPECT_GT(peak, 0.01f);
    EXPECT_GT(result.cpuSeconds, 0.0);
}

} // namespace
} // namespace Brenvik::render
