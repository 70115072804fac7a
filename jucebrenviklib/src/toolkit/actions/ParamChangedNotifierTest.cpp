/*
 * Checks that ParamChangedNotifier emits once per burst of parameter changes and reads its
 * interval correctly. Views are built from XML, changes go in through the model, and emissions are
 * counted by a slot on the notifier's signal. The tests call timerCallback themselves to end a
 * quiet period, so none of them waits for real time.
 */
#include "jucebrenviklib/src/toolkit/actions/ParamChangedNotifier.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class ParamChangedNotifierTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    // Counts the emissions of notifier n.
    int& CountEmissions()
    {
        // The signal comes back type-erased; the any_cast must name exactly the pointer type that
        // was registered, or it throws.
        SignalInfo info;
        EXPECT_TRUE(Get<ParamChangedNotifier>("n").GetSignal("oneParamChanged", info));
        // Each call adds another connection, so calling it twice on one notifier would count every
        // emission double.
        boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([this] { ++emitted; });
        return emitted;
    }

    int emitted = 0;
};

TEST_F(ParamChangedNotifierTest, OneEmissionPerBurstOfChanges)
{
    ASSERT_EQ(Build(R"(<label title="a" x="0" y="0" w="10" h="10"/>)",
                    R"(<param_changed_notifier title="n" param="Cutoff"><multiple_params param="Mode"/>
                       </param_changed_notifier>
                       <connect src="n" signal="oneParamChanged" dest="a" slot="OpenOrCloseVoid"/>)"),
              "");
    ParamChangedNotifier& notifier = Get<ParamChangedNotifier>("n");
    EXPECT_EQ(notifier.GetIntervalMs(), 1500);
    const int& count = CountEmissions();

    // The first change emits at once (the view's connection toggles a), the
    // rest of the burst, on either parameter, stays silent.
    for (int i = 0; i < 10; ++i)
        model.Set(i % 2 == 0 ? 1u : 2u, 0.1f * static_cast<float>(i));
    EXPECT_EQ(count, 1);
    // Each emission toggles a, so hidden means an odd number of them.
    EXPECT_FALSE(Widget("a").isVisible());
    EXPECT_TRUE(notifier.IsQuiet());

    // Once the parameters were still for the interval, the next change emits.
    notifier.timerCallback();
    EXPECT_FALSE(notifier.IsQuiet());
    model.Set(2, 0.0f);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(Widget("a").isVisible());
    // A parameter the notifier does not watch changes nothing.
    notifier.timerCallback();
    // The quiet period was ended just before; otherwise silence would prove nothing.
    model.Set(3, 0.3f);
    EXPECT_EQ(count, 2);
}

TEST_F(ParamChangedNotifierTest, IntervalIsReadAsWholeMillisecondsOfAtLeastOne)
{
    struct Case
    {
        const char* attribute;
        int32_t interval;
    };
    // Fractions are cut off, not rounded, and products are evaluated. The last case gives 10^12,
    // beyond an int, and is held at the largest one.
    const Case cases[] = {
        {"", 1500},
        {R"(timer-interval="250.9")", 250},
        {R"(timer-interval="0")", 1},
        {R"(timer-interval="-40")", 1},
        {R"(timer-interval="2*100")", 200},
        {R"(timer-interval="1000000*1000000")", std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(Build("", std::string(R"(<param_changed_notifier title="n" param="Cutoff" )") +
                                c.attribute + "/>"),
                  "")
            << c.attribute;
        EXPECT_EQ(Get<ParamChangedNotifier>("n").GetIntervalMs(), c.interval) << c.attribute;
    }
    // A word that is no number fails the build instead of falling back to the default.
    EXPECT_NE(Build("", R"(<param_changed_notifier title="n" param="Cutoff" timer-interval="soon"/>)"), "");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
