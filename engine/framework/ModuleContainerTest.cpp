/*
 * Exercises a container that joins child modules and its own parameters into one index space,
 * using recording modules whose log and flags show what reached them. Some tests write and read by
 * container index and check child values, links and composed names. Others compare the call log
 * with the exact order in which construction, resets, rate changes and destruction reach the
 * children. The pair used in most tests has indexes 0..17 in its first child, 18..35 in its second
 * and 36..38 for its own parameters.
 */
#include "engine/framework/ModuleContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "basictools/testing/LogCapture.h"
#include "engine/framework/FrameworkTestModules.h"
#include "engine/testing/ParameterName.h"

namespace Brenvik::dsp
{
namespace
{

using testing::CallLog;
using testing::RecordingContainer;
using testing::RecordingUnit;

using Envelope = RecordingUnit<18>;

// The shape of the envelope pair: two children of 18, then three own
// parameters, the last driving parameter 17 of each child.
class EnvelopePair : public RecordingContainer<Envelope, Envelope>
{
public:
    static constexpr uint32_t kParameterCount = 39;

    explicit EnvelopePair(std::string moduleName = "", CallLog* calls = nullptr)
        : RecordingContainer(std::move(moduleName), 10, 3, OwnParams(), std::make_tuple("Env1", calls),
                             std::make_tuple("Env2", calls))
    {
        // The base constructor takes no log for the container itself, so it is set here, after the
        // children were built with theirs.
        log = calls;
        // The first argument counts own parameters from 0, the second is a container index: 35 is
        // 18 + 17, parameter 17 of the second child.
        AddParameterLink(2, 17);
        AddParameterLink(2, 35);
    }

private:
    static std::vector<ModuleParam> OwnParams()
    {
        std::vector<ModuleParam> params;
        params.emplace_back("Env1_Volume");
        params.emplace_back("Env2_Volume", 1, false, -60.0f, 0.0f, 1.0f, 0.5f);
        params.emplace_back("Env_DispersionAmount");
        return params;
    }
};

using Brenvik::dsp::testing::ParameterName;

TEST(ModuleContainerTest, IndexesAreContiguousInChildOrder)
{
    EnvelopePair pair;
    EXPECT_EQ(pair.GetParameterCount(), 39u);
    // The four writes hit both ends of the first child, the start of the second and the first own
    // parameter, where an offset error would show.
    pair.SetParameter(0, 0.1f);
    pair.SetParameter(17, 0.2f);
    pair.SetParameter(18, 0.3f);
    pair.SetParameter(36, 0.4f);
    EXPECT_FLOAT_EQ(pair.Child<0>().GetParameter(0), 0.1f);
    EXPECT_FLOAT_EQ(pair.Child<0>().GetParameter(17), 0.2f);
    EXPECT_FLOAT_EQ(pair.Child<1>().GetParameter(0), 0.3f);
    EXPECT_FLOAT_EQ(pair.GetParameter(36), 0.4f);
    EXPECT_FLOAT_EQ(pair.GetParameter(18), 0.3f);

    // Beyond the container: ignored, and reads 0.
    EXPECT_TRUE(pair.SetParameter(39, 0.9f));
    EXPECT_TRUE(pair.SetParameterValue(40, 0.9f));
    EXPECT_EQ(pair.GetParameter(39), 0.0f);
}

TEST(ModuleContainerTest, LinkedOwnParameterDrivesItsTargets)
{
    EnvelopePair pair;
    pair.SetParameter(38, 0.7f);
    EXPECT_FLOAT_EQ(pair.GetParameter(38), 0.7f);
    EXPECT_FLOAT_EQ(pair.GetParameter(17), 0.7f);
    EXPECT_FLOAT_EQ(pair.GetParameter(35), 0.7f);
    // Changed flags are indexed by own parameter, so container index 38 is flag 2.
    EXPECT_EQ(pair.paramChanged[2], 1);
    EXPECT_TRUE(pair.anyParamChanged);

    // A mapped own parameter forwards its normalized value to its links.
    pair.AddParameterLink(1, 0);
    // -15 lies 45 of the 60 units above -60, hence 0.75.
    pair.SetParameterValue(37, -15.0f);
    EXPECT_FLOAT_EQ(pair.GetParameter(37), 0.75f);
    EXPECT_FLOAT_EQ(pair.GetParameter(0), 0.75f);
}

TEST(ModuleContainerTest, NamesComposeNonEmptyModuleNames)
{
    EnvelopePair unnamed;
    EXPECT_EQ(ParameterName(unnamed, 0), "Env1_P0");
    EXPECT_EQ(ParameterName(unnamed, 35), "Env2_P17");
    EXPECT_EQ(ParameterName(unnamed, 38), "Env_DispersionAmount");

    EnvelopePair named("A");
    EXPECT_EQ(ParameterName(named, 18), "A_Env2_P0");
    EXPECT_EQ(ParameterName(named, 36), "A_Env1_Volume");

    // Containers nest: each level adds its prefix.
    RecordingContainer<EnvelopePair, RecordingUnit<2>> outer("Top", 0, 2, {}, std::make_tuple("Pair"),
                                                             "Unit");
    // The pair fills 0..38 of the outer container, so 39 and 40 are the unit's two parameters.
    EXPECT_EQ(ParameterName(outer, 38), "Top_Pair_Env_DispersionAmount");
    EXPECT_EQ(ParameterName(outer, 40), "Top_Unit_P1");
}

TEST(ModuleContainerTest, NameBeyondTheOwnParametersIsLoggedAndLeftEmpty)
{
    Brenvik::testing::LogCapture capture;
    EnvelopePair pair;
    // The x shows that the failed lookup writes nothing, not even a terminator.
    char text[256] = "x";
    NameBuffer buffer{sizeof(text), text, 0, 1};
    // 39 is own index 3, one past the last, which the message counts as a fourth parameter.
    pair.GetParameterName(39, buffer);
    EXPECT_STREQ(text, "x");
    EXPECT_EQ(buffer.length, 0u);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(
        capture.Lines()[0].find("ModuleContainer::GetParameterName: paramId 39 out of bounds. Accessing 4 "
                                "additional parameters but only 3 ModuleParam are initialized"),
        std::string::npos)
        << capture.Lines()[0];
}

TEST(ModuleContainerTest, HooksTravelDownThroughEveryChildInOrder)
{
    // Declared outside the block so that it outlives the pair and can still be read after the
    // destructors have logged.
    CallLog log;
    {
        EnvelopePair pair("Pair", &log);
        EXPECT_EQ(log, (CallLog{"build Env2", "build Env1"})) << "built from the last child to the first";

        log.clear();
        pair.ResetState();
        EXPECT_EQ(log, (CallLog{"resetState Env1", "resetState Env2", "ownResetState Pair"}));

        log.clear();
        // Clearing the flags first makes the later check prove that the rate change set them.
        pair.MarkParametersChanged(false);
        pair.SetSampleRate(44100.0f, 44);
        EXPECT_EQ(log, (CallLog{"rate Env1 44100 44", "hardReset Env1", "rate Env2 44100 44",
                                "hardReset Env2", "rate Pair 44100 44", "hardReset Pair"}));
        EXPECT_EQ(pair.paramChanged, (std::vector<uint8_t>{1, 1, 1}));
        EXPECT_EQ(pair.Child<1>().paramChanged[5], 1);

        log.clear();
        pair.MarkParametersChanged(false);
        // A soft reset leaves the cleared flags alone, unlike the rate change above with its hard
        // resets.
        pair.Reset(false);
        EXPECT_EQ(log, (CallLog{"softReset Env1", "softReset Env2", "softReset Pair"}));
        EXPECT_EQ(pair.paramChanged, (std::vector<uint8_t>{0, 0, 0}));
        log.clear();
    }
    EXPECT_EQ(log, (CallLog{"destroy Env1", "destroy Env2"}));
}

class HalfRateContainer : public RecordingContainer<RecordingUnit<1>>
{
public:
    using RecordingContainer::RecordingContainer;
    std::pair<float, uint32_t> GetChildRates(float rate, uint32_t block) override
    {
        return {rate / 2, block / 2};
    }
};

TEST(ModuleContainerTest, ChildrenGetTheRatesTheContainerHandsThem)
{
    CallLog log;
    HalfRateContainer container("Half", 0, 0, {}, std::make_tuple("Child", &log));
    container.log = &log;
    log.clear();
    container.SetSampleRate(96000.0f, 96);
    // The child sees half of both, 96000 / 2 and 96 / 2, while the container itself keeps the full
    // rate.
    EXPECT_EQ(log,
              (CallLog{"rate Child 48000 48", "hardReset Child", "rate Half 96000 96", "hardReset Half"}));
}

} // namespace
} // namespace Brenvik::dsp
