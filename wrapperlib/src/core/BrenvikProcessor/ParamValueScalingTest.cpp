/*
 * Checks the step arithmetic alone, then both directions of the conversion over a table of cases,
 * then the values that cannot be converted. Descriptors are built by hand and only point to their
 * item list, so a test keeps the list in a variable for as long as the descriptor is used.
 * Failures are checked through the result, the output and mostly the captured log, whose text is
 * matched literally; rewording a message in the conversion code means changing it here too.
 */
#include "wrapperlib/src/core/BrenvikProcessor/ParamValueScaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "basictools/testing/LogCapture.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Keeps the address of items. A temporary list would bind to the parameter as well, but would be
// gone by the time the descriptor is read.
ParamDescriptor Discrete(const ItemList& items)
{
    ParamDescriptor descriptor;
    descriptor.mName = "Osc Wave";
    descriptor.mIsDiscrete = true;
    descriptor.mItemList = &items;
    return descriptor;
}

ItemList Items(size_t count, std::vector<int32_t> processorValues = {})
{
    ItemList items;
    for (size_t i = 0; i < count; ++i)
        items.mNames.push_back("item" + std::to_string(i));
    // Has to come before the move below, which takes the contents away. An empty table selects
    // automatic values, where an item's index is its processor step.
    items.mAutomaticValues = processorValues.empty();
    items.mValues = std::move(processorValues);
    return items;
}

TEST(ParamValueScalingTest, StepIndexIsTruncatedAndHeldInRange)
{
    // 3 x 0.5 = 1.5 is cut to 1; nothing is rounded up, so 3 x 0.33 = 0.99 stays at step 0.
    EXPECT_EQ(ValueIndex(3, 0.5f), 1u);
    EXPECT_EQ(ValueIndex(3, 1.0f), 2u);
    EXPECT_EQ(ValueIndex(3, 0.33f), 0u);
    EXPECT_EQ(ValueIndex(3, -2.0f), 0u);
    EXPECT_EQ(ValueIndex(3, 7.0f), 2u);
    // A count below 1 gives 0 before the value is looked at.
    EXPECT_EQ(ValueIndex(0, 0.9f), 0u);
    EXPECT_EQ(ValueIndex(-4, 0.9f), 0u);
    EXPECT_EQ(ValueIndex(5, std::numeric_limits<float>::quiet_NaN()), 0u);
}

TEST(ParamValueScalingTest, ContinuousValuesPassUnchanged)
{
    // Not discrete by default, so the count of 7 plays no part and the comparison can be exact.
    ParamDescriptor continuous;
    float out = -1.0f;
    EXPECT_TRUE(ScaleParamValueToIProcessor(continuous, 7, out, 0.37f));
    EXPECT_EQ(out, 0.37f);
    EXPECT_EQ(ScaleIProcessorValueToParam(continuous, 7, 0.37f), 0.37f);
}

// The two pairs of a row are separate checks: backFrom need not be the value the first conversion
// produced.
struct Case
{
    const char* what;
    size_t items;
    std::vector<int32_t> processorValues;
    int32_t processorCount;
    float pluginValue;
    float processorValue; // expected to the processor
    float backFrom;       // a processor value
    float backTo;         // expected plug-in value
};

TEST(ParamValueScalingTest, DiscreteValuesConvertBothWays)
{
    // With 3 items and 5 processor values, 1.0 is item 2 and gives 2 / 4 = 0.5; back, trunc(5 x
    // 0.5) is step 2, which is the last item, so 1.0. With {4, 0, 2}, 0.1 is item 0 and maps to
    // step 4, giving 1.0, while 0.5 back is step 2, found at item 2, so 1.0 again.
    const Case cases[] = {
        {"3 items, 3 processor values, middle", 3, {}, 3, 0.5f, 0.5f, 0.5f, 0.5f},
        {"3 items, 3 processor values, top", 3, {}, 3, 1.0f, 1.0f, 1.0f, 1.0f},
        {"3 items, count from the items", 3, {}, 0, 0.5f, 0.5f, 0.0f, 0.0f},
        {"3 items, 5 processor values", 3, {}, 5, 1.0f, 0.5f, 0.5f, 1.0f},
        {"items with processor values {4, 0, 2}", 3, {4, 0, 2}, 5, 0.1f, 1.0f, 0.5f, 1.0f},
        {"items with processor values {4, 0, 2}, item 1", 3, {4, 0, 2}, 5, 0.5f, 0.0f, 0.0f, 0.5f},
        {"a single item", 1, {}, 0, 0.8f, 0.0f, 0.8f, 0.0f},
        {"a single item, one processor value", 1, {}, 1, 0.3f, 0.0f, 0.3f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const ItemList items = Items(c.items, c.processorValues);
        const ParamDescriptor descriptor = Discrete(items);
        // No row expects -1, so an output left unwritten would show.
        float out = -1.0f;
        EXPECT_TRUE(ScaleParamValueToIProcessor(descriptor, c.processorCount, out, c.pluginValue)) << c.what;
        EXPECT_FLOAT_EQ(out, c.processorValue) << c.what;
        EXPECT_FLOAT_EQ(ScaleIProcessorValueToParam(descriptor, c.processorCount, c.backFrom), c.backTo)
            << c.what;
    }
}

TEST(ParamValueScalingTest, ValuesThatMapNowhereAreLoggedAndPassUnconverted)
{
    Brenvik::testing::LogCapture capture({"parameters"});
    // The table covers only two of the three items.
    const ItemList shortTable = Items(3, {0, 1});
    float out = -1.0f;
    // Item 2 fails at the table lookup, before the processor's count of 3 is considered.
    EXPECT_FALSE(ScaleParamValueToIProcessor(Discrete(shortTable), 3, out, 1.0f));
    // The input value has replaced the -1: failure still writes the output.
    EXPECT_EQ(out, 1.0f);
    EXPECT_EQ(
        capture
            .Matching(
                "wrong value to map\n[LOG] ## desc_value_mapped = 2\n[LOG] ## processor_values_size = 2")
            .size(),
        1u);

    // An item's processor value beyond the processor's count.
    capture.Clear();
    // A value of 1 selects item 1, whose entry 9 is within the table but not below the 4 steps.
    const ItemList beyond = Items(2, {0, 9});
    EXPECT_FALSE(ScaleParamValueToIProcessor(Discrete(beyond), 4, out, 1.0f));
    EXPECT_EQ(out, 1.0f);
    // The 344 here and the 404 below are literals in the log calls, so they do not move when the
    // source is edited.
    EXPECT_EQ(capture
                  .Matching("PlugInHandler:344 [ScaleParamValueToIProcessor] wrong value to map\n"
                            "[LOG] ## desc.mName = Osc Wave\n[LOG] ## desc_value_mapped = 9\n"
                            "[LOG] ## inProcessorValueNb = 4")
                  .size(),
              1u);

    // A processor value that no item maps to comes back as 0.
    capture.Clear();
    const ItemList table = Items(3, {4, 0, 2});
    // trunc(5 x 0.3) is step 1, and the table has entries for steps 4, 0 and 2 alone.
    EXPECT_EQ(ScaleIProcessorValueToParam(Discrete(table), 5, 0.3f), 0.0f);
    EXPECT_EQ(capture
                  .Matching("PlugInHandler:404 [ScaleIProcessorValueToParam] wrong value to map\n"
                            "[LOG] ## inDesc.mName = Osc Wave\n[LOG] ## processor_values_size = 3\n"
                            "[LOG] ## processor_int = 1\n[LOG] ## inProcessorValueNb = 5")
                  .size(),
              1u);
    // Without a table: a step beyond the items.
    const ItemList plain = Items(2);
    // The top of 4 steps is step 3, while the two items cover steps 0 and 1.
    EXPECT_EQ(ScaleIProcessorValueToParam(Discrete(plain), 4, 1.0f), 0.0f);
}

} // namespace
} // namespace Brenvik::WrapperLib
