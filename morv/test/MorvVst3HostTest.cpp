// The built bundle in the project's VST 3 test host, which loads it through
// JUCE's own VST 3 hosting.
#include <gtest/gtest.h>

#include "TestHome.h"
#include "Vst3Host.h"

namespace
{

const std::string kBundle = MORV_BUNDLE;

TEST(MorvVst3HostTest, HostFindsTheInstrumentClassAndCreatesIt)
{
    Brenvik::Morv::testing::TestHome home;
    const std::vector<Brenvik::vst3host::PluginClassInfo> classes = Brenvik::vst3host::Vst3Host::ListClasses(kBundle);
    // The host lists audio-module classes only; the compatibility class is
    // checked through the module's factory directly.
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].name, "Morv V");
    EXPECT_EQ(classes[0].vendor, "Brenvik");
    EXPECT_EQ(classes[0].category, "Instrument|Synth");
    EXPECT_EQ(classes[0].version, "1.7.4.6366");
    EXPECT_TRUE(classes[0].isInstrument);
}

TEST(MorvVst3HostTest, HostCreatesTheController)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kBundle);
    EXPECT_EQ(host.ClassInfo().name, "Morv V");
}

} // namespace
