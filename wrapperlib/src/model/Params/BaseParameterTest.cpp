#include "wrapperlib/src/model/Params/BaseParameter.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"

namespace Brenvik::WrapperLib
{
namespace
{

class CountingListener : public IParamListener
{
public:
    void OnParamChanged(uint32_t, const ParamValue& value, ParamSource origin) override
    {
        values.push_back(value);
        origins.push_back(ToCode(origin));
    }
    std::vector<ParamValue> values;
    std::vector<int32_t> origins;
};

// Records what reaches the derived state.
class SyncRecordingParam : public BaseParameter
{
public:
    using BaseParameter::BaseParameter;
    void SyncValue(const ParamValue& value, ParamSource origin) override
    {
        synced.push_back(value);
        syncOrigins.push_back(ToCode(origin));
    }
    std::vector<ParamValue> synced;
    std::vector<int32_t> syncOrigins;
};

class BaseParameterTest : public ::testing::Test
{
protected:
    BaseParameterTest() : param(kId, "Cutoff", false, nullptr, "Hz", 0.5f, &registry)
    {
        registry.AddListener(kId, &listener);
    }

    void Set(float value, int32_t origin, int32_t mode)
    {
        ParamValue newValue(value);
        param.SetParamValue(newValue, SourceOfCode(origin), mode);
    }

    static constexpr uint32_t kId = 12;
    ParamListenerRegistry registry;
    CountingListener listener;
    SyncRecordingParam param;
};

TEST_F(BaseParameterTest, StartsAtFloatZeroWithTheDescriptorsFields)
{
    EXPECT_EQ(param.GetValue(), ParamValue(0.0f));
    EXPECT_EQ(param.GetName(), "Cutoff");
    EXPECT_EQ(param.GetUnit(), "Hz");
    EXPECT_EQ(param.GetId(), kId);
    EXPECT_EQ(param.GetDefaultValue(), 0.5f);
    EXPECT_FALSE(param.IsDiscrete());
    EXPECT_EQ(param.GetItemCount(), 0u);
    param.SetName("Frequency");
    param.SetDefaultValue(0.25f);
    EXPECT_EQ(param.GetName(), "Frequency");
    EXPECT_EQ(param.GetDefaultValue(), 0.25f);
}

TEST_F(BaseParameterTest, NotifyModes)
{
    struct Step
    {
        float value;
        int32_t mode;
        bool notified;
    };
    // A change held back by mode 0 is told by the next mode-2 call, even with
    // the same value; mode 1 tells even an unchanged value.
    const Step steps[] = {
        {0.3f, 0, false}, {0.3f, 2, true},  {0.3f, 2, false}, {0.4f, 2, true},
        {0.4f, 1, true},  {0.5f, 7, false}, {0.5f, 1, true},  {0.5f, 2, false},
    };
    size_t expected = 0;
    int32_t origin = 10;
    for (const Step& step : steps)
    {
        Set(step.value, origin, step.mode);
        expected += step.notified ? 1 : 0;
        ASSERT_EQ(listener.values.size(), expected) << step.value << " mode " << step.mode;
        if (step.notified)
        {
            EXPECT_EQ(listener.values.back(), ParamValue(step.value));
            EXPECT_EQ(listener.origins.back(), origin);
        }
        EXPECT_EQ(param.GetValue(), ParamValue(step.value));
        EXPECT_EQ(param.syncOrigins.back(), origin);
        ++origin;
    }
    EXPECT_EQ(param.synced.size(), std::size(steps));
}

TEST_F(BaseParameterTest, DataAlwaysCountsAsAChange)
{
    ParamValue data;
    data.SetData("sample.wav", 10);
    ParamValue same(data);
    param.SetParamValue(data, ParamSource::kEngine, BaseParameter::kNotifyIfChanged);
    param.SetParamValue(same, ParamSource::kEngine, BaseParameter::kNotifyIfChanged);
    EXPECT_EQ(listener.values.size(), 2u);
}

TEST_F(BaseParameterTest, TheNewValueIsMovedIn)
{
    std::vector<uint8_t> bytes(100, 7);
    ParamValue data;
    data.SetData(bytes.data(), bytes.size());
    const uint8_t* buffer = data.GetData();
    param.SetParamValue(data, ParamSource::kHost, 0);
    EXPECT_EQ(param.GetValue().GetData(), buffer);
    EXPECT_TRUE(data.IsFloat());
    EXPECT_EQ(data.GetDataSize(), 4u);
    EXPECT_EQ(data.GetFloat(), 0.0f);

    // Setting the current value object itself keeps it.
    ParamValue& current = const_cast<ParamValue&>(param.GetValue());
    param.SetParamValue(current, ParamSource::kHost, BaseParameter::kNotifyAlways);
    EXPECT_EQ(param.GetValue().GetData(), buffer);
    ASSERT_EQ(listener.values.size(), 1u);
    EXPECT_EQ(listener.values[0].GetDataSize(), 100u);
}

// What the audio thread reads of a value follows every store, of any kind,
// and goes with a copy.
TEST_F(BaseParameterTest, TheValueReadFromOtherThreadsFollowsEveryStore)
{
    EXPECT_EQ(param.GetPublishedFloat(), 0.0f);
    ParamValue data;
    data.SetData("sample.wav", 10);
    const struct
    {
        ParamValue value;
        std::optional<float> published;
    } stores[] = {{ParamValue(0.75f), 0.75f}, {data, std::nullopt}, {ParamValue(-1.0f), -1.0f}};
    for (const auto& store : stores)
    {
        ParamValue value(store.value);
        param.SetParamValue(value, ParamSource::kHost, 0);
        EXPECT_EQ(param.GetPublishedFloat(), store.published) << store.value.GetDataSize();
    }
    const SyncRecordingParam copy(param);
    EXPECT_EQ(copy.GetPublishedFloat(), -1.0f);
}

TEST(InternalParamTest, CopiesKeepTheirFieldsAndValue)
{
    ItemList items;
    items.mNames = {"Off", "On"};
    InternalParam param(0x80000003u, "Mono", true, &items, "", 1.0f, nullptr);
    ParamValue value;
    value.SetData("0123456789abcdefXYZ", 19);
    param.SetParamValue(value, ParamSource::kController,
                        BaseParameter::kNotifyAlways); // no registry: nobody to tell

    const InternalParam copy(param);
    EXPECT_EQ(copy.GetId(), 0x80000003u);
    EXPECT_EQ(copy.GetItemCount(), 2u);
    EXPECT_TRUE(copy.IsDiscrete());
    EXPECT_EQ(copy.GetValue(), param.GetValue());
    EXPECT_NE(copy.GetValue().GetData(), param.GetValue().GetData());
}

} // namespace
} // namespace Brenvik::WrapperLib
