#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"

namespace Brenvik::WrapperLib
{
namespace
{

TEST(ProcessorDescriptorsTest, EntriesAreNumberedByPositionAndLookedUp)
{
    ProcessorDescriptors descriptors;
    Brenvik::testing::LogCapture capture({"description"});
    EXPECT_TRUE(descriptors.AddDescriptor("a/b/libsynth.so", "Synth", true));
    EXPECT_FALSE(descriptors.AddDescriptor("", "Empty", false));
    EXPECT_FALSE(descriptors.AddDescriptor("a/b/libfx.so", "", false));
    EXPECT_EQ(capture.Matching("empty id or type of descriptor").size(), 2u);
    EXPECT_TRUE(descriptors.AddDescriptor("a/b/libfx.so", "Fx", false));

    ASSERT_EQ(descriptors.GetDescriptors().size(), 2u);
    EXPECT_EQ(descriptors.GetDescriptor(1).processorId, 1);
    EXPECT_EQ(descriptors.GetDescriptor(1).libraryPath, "a/b/libfx.so");
    EXPECT_TRUE(descriptors.GetDescriptor(0).isMain);

    EXPECT_EQ(descriptors.FindByInstanceName("Fx").processorId, 1);
    EXPECT_EQ(&descriptors.FindByInstanceName("fx"), &descriptors.GetFallback());
    EXPECT_EQ(descriptors.FindLibPath("libfx").processorId, 1);
    EXPECT_EQ(descriptors.FindLibPath("").processorId, 0);

    capture.Clear();
    const ProcessorDescriptor& missing = descriptors.FindLibPath("libnone");
    EXPECT_EQ(missing.processorId, -1);
    EXPECT_TRUE(missing.instanceName.empty());
    EXPECT_FALSE(missing.isMain);
    EXPECT_EQ(
        capture.Matching("The processor fullname has not been found in any libpath xml tags for libnone")
            .size(),
        1u);
    EXPECT_EQ(&descriptors.GetDescriptor(2), &descriptors.GetFallback());
    EXPECT_EQ(&descriptors.GetDescriptor(-1), &descriptors.GetFallback());
    EXPECT_EQ(capture.Matching("parameter not found").size(), 2u);
}

TEST(ProcessorDescriptorsTest, AnEmptyListOnlyHasTheFallback)
{
    const ProcessorDescriptors descriptors;
    EXPECT_EQ(&descriptors.FindLibPath(""), &descriptors.GetFallback());
    EXPECT_EQ(&descriptors.GetDescriptor(0), &descriptors.GetFallback());
}

} // namespace
} // namespace Brenvik::WrapperLib
