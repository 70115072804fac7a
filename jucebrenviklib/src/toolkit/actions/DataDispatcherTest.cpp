/*
 * Drives a DataDispatcher built from small XML snippets against a fake parameter model and checks
 * the exact list of writes it makes. DataDispatcherTest owns the model, hands out DataController
 * objects through DataGenerator, and plays the host by setting values and calling ParamChanged.
 * Each controller write lands in the model, is journalled, then calls back into its binding, so
 * loops between main and destination parameters would show up as extra journal entries. Values
 * placed straight into the model leave no journal entry and no callback.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/DataDispatcher.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherTestShared.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::FakeParameterController;
using DeclarativeUI::testing::Fragment;
using Writes = std::vector<std::string>;

// The parameters M (the main one, id 1), A (2), B (3) and T (4): a value,
// bytes and a number of discrete values (0: continuous) each. Every write is
// journalled as "name=value" or "name<bytes" and echoed to the binding, as
// the plug-in's controllers do.
struct DataModel
{
    struct Parameter
    {
        std::string name;
        float value = 0.0f;
        std::vector<uint8_t> data;
        int32_t items = 0;
    };
    std::map<uint32_t, Parameter> parameters{
        {1, {"M", 0.0f, {}, 0}}, {2, {"A", 0.0f, {}, 0}}, {3, {"B", 0.0f, {}, 0}}, {4, {"T", 0.0f, {}, 0}}};
    Writes writes;
};

// Keeps no value of its own: reads and writes go to the shared DataModel under the controller's
// id. Controllers made for different dispatchers therefore see the same values, while each echoes
// only to the binding it was created with.
class DataController : public FakeParameterController
{
public:
    DataController(uint32_t id, DataModel& model, IViewControlled* binding)
        : FakeParameterController(id, "", {}, 0, ""), mModel(model), mBinding(binding)
    {
    }
    float GetValue() const override { return Get().value; }
    // Empty data is reported as a null pointer with size 0, so a reader has to look at the size
    // before touching the bytes.
    std::pair<const uint8_t*, uint64_t> GetData() const override
    {
        return {Get().data.empty() ? nullptr : Get().data.data(), Get().data.size()};
    }
    bool IsDiscrete() const override { return Get().items > 0; }
    int32_t GetItemCount() const override { return Get().items; }
    int32_t GetDiscreteIndex() const override
    {
        // The min keeps the top value in range: with 5 items, 0.2 gives index 1, while 1.0 would
        // give 5 and is held at 4. A continuous parameter, with 0 items, reports index 0.
        const int32_t n = Get().items;
        return n <= 0 ? 0 : std::min(n - 1, static_cast<int32_t>(Get().value * static_cast<float>(n)));
    }
    void SetValue(bool notify, float value) override
    {
        // The value is stored before the echo, because the binding may read it back from inside
        // ParamChanged. The "!" in the journal marks a write that asked for notification.
        Get().value = value;
        mModel.writes.push_back(Get().name + "=" + std::to_string(value) + (notify ? "!" : ""));
        mBinding->ParamChanged(mInterfaceParamId);
    }
    // The notify flag is not journalled here, so byte writes never carry a "!".
    void SetData(const void* data, uint32_t size, bool) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        Get().data.assign(bytes, bytes + size);
        std::string text = Get().name + "<";
        // Bytes are joined by commas with none after the last, so 7, 8, 9 written to T reads
        // "T<7,8,9".
        for (uint32_t i = 0; i < size; ++i)
            text += std::to_string(bytes[i]) + (i + 1 < size ? "," : "");
        mModel.writes.push_back(text);
        mBinding->ParamChanged(mInterfaceParamId);
    }

private:
    // Can return a mutable parameter from a const method because mModel is a reference. An id
    // outside 1 to 4 makes at() throw.
    DataModel::Parameter& Get() const { return mModel.parameters.at(mInterfaceParamId); }
    DataModel& mModel;
    IViewControlled* mBinding;
};

class DataGenerator : public DeclarativeUI::IParameterControllerGenerator
{
public:
    explicit DataGenerator(DataModel& model) : mModel(model) {}
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t id, void*,
                                                                    IViewControlled* binding) override
    {
        return std::make_unique<DataController>(id, mModel, binding);
    }
    void RebindParameterController(IParameterController&, uint32_t) override {}

private:
    DataModel& mModel;
};

class DataDispatcherTest : public ::testing::Test
{
protected:
    DataDispatcherTest()
    {
        shared.mGenerator = &generator;
        // The position in "MABT" plus one is the id, so "B" at position 2 becomes 3. This has to
        // agree with the keys of DataModel::parameters, and Param uses the same rule.
        shared.mResolveParameterId = [](const std::string&, const std::string& name, bool&)
        { return static_cast<uint32_t>(std::string("MABT").find(name) + 1); };
    }

    std::unique_ptr<DataDispatcher> Create(const std::string& xml)
    {
        // The fragment is destroyed when this helper returns, so the dispatcher under test has to
        // work without its XML node from then on.
        const Fragment fragment(xml);
        return std::unique_ptr<DataDispatcher>(
            DataDispatcher::Create(fragment.Node("data_dispatcher"), "DD", shared));
    }
    // Lays out the floats as raw 4-byte values in the machine's own byte order, followed by the
    // tail bytes as they are.
    static std::vector<uint8_t> Bytes(std::initializer_list<float> floats,
                                      std::initializer_list<uint8_t> tail = {})
    {
        std::vector<uint8_t> bytes;
        for (const float f : floats)
        {
            uint8_t raw[4];
            std::memcpy(raw, &f, 4);
            bytes.insert(bytes.end(), raw, raw + 4);
        }
        bytes.insert(bytes.end(), tail);
        return bytes;
    }
    DataModel::Parameter& Param(const char* name)
    {
        return model.parameters.at(static_cast<uint32_t>(std::string("MABT").find(name) + 1));
    }

    // The generator refers to the model and shared points to the generator, so this declaration
    // order lets each outlive its user.
    DataModel model;
    DataGenerator generator{model};
    testing::ActionsShared shared;
    // Without a block_size the tests expect a block to be a 4-byte float, so this layout covers 9
    // bytes: A at 0 to 3, the gap at 4, B at 5 to 8.
    const std::string kSplit = R"(<data_dispatcher param="M" build_data_when_children_changed="1">
        <data_block forward_to="A"/><data_block skip="1"/><data_block forward_to="B"/></data_dispatcher>)";
};

TEST_F(DataDispatcherTest, BlocksSplitTheMainDataAroundGaps)
{
    Brenvik::testing::LogCapture log({"parameters"});
    auto dispatcher = Create(kSplit);
    // A | 1 skipped byte | B, at byte 5 and unaligned.
    std::vector<uint8_t> data = Bytes({0.25f});
    data.push_back(9);
    const std::vector<uint8_t> b = Bytes({0.75f});
    data.insert(data.end(), b.begin(), b.end());
    Param("M").data = data;
    dispatcher->ParamChanged(1);
    // Rebuilding is switched on here, so the echoes of A and B could write M again; the exact list
    // shows that they don't.
    EXPECT_EQ(model.writes, (Writes{"A=0.250000", "B=0.750000"}));
    EXPECT_TRUE(log.Lines().empty());

    // One byte short: A only, and one line.
    model.writes.clear();
    // A is moved away from 0.25 first, since a destination that already holds its value is not
    // written again, as the next test shows.
    Param("A").value = 0.0f;
    Param("M").data.pop_back();
    dispatcher->ParamChanged(1);
    EXPECT_EQ(model.writes, (Writes{"A=0.250000"}));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(
        log.Lines()[0].find(
            "[UpdateViewFromModel] Data Dispatcher : there is more target blocks than available data !"),
        std::string::npos);
}

TEST_F(DataDispatcherTest, CheckValuesAndByteAndDataBlocks)
{
    auto checked = Create(R"(<data_dispatcher param="M"><data_block forward_to="A"/>
        <data_block forward_to="B" check_value="0"/></data_dispatcher>)");
    // A already equals its block and is left alone. B is equal too, yet its check_value of 0 gets
    // it written.
    Param("A").value = 0.5f;
    Param("B").value = 0.5f;
    Param("M").data = Bytes({0.5f, 0.5f});
    checked->ParamChanged(1);
    EXPECT_EQ(model.writes, (Writes{"B=0.500000"}));

    model.writes.clear();
    auto bytes = Create(R"(<data_dispatcher param="M"><data_block forward_to="A" block_size="1"/>
        <data_block forward_to="B" block_size="1"/><data_block forward_to="T" block_size="3"/></data_dispatcher>)");
    // One-byte blocks arrive as notified values, 255 as 1.0 and 0 as 0.0, while the three-byte
    // block reaches T as raw data.
    Param("M").data = {255, 0, 7, 8, 9};
    bytes->ParamChanged(1);
    EXPECT_EQ(model.writes, (Writes{"A=1.000000!", "B=0.000000!", "T<7,8,9"}));
}

TEST_F(DataDispatcherTest, DestinationsRebuildTheMainDataOnlyWhenAsked)
{
    auto dispatcher = Create(kSplit);
    // Ten bytes for a nine-byte layout: the 9 in the gap and the final 0xEE belong to no
    // destination and must survive the rebuild.
    Param("M").data = Bytes({0.0f}, {9, 1, 2, 3, 4, 0xEE});
    Param("A").value = 0.25f;
    Param("B").value = 0.75f;
    dispatcher->ParamChanged(3);
    // The rebuild writes M alone (its echo dispatches nothing), B lands at
    // byte 5 and the gap and the tail keep their bytes.
    ASSERT_EQ(model.writes.size(), 1u);
    std::vector<uint8_t> expected = Bytes({0.25f}, {9});
    const std::vector<uint8_t> b = Bytes({0.75f}, {0xEE});
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(Param("M").data, expected);

    model.writes.clear();
    auto oneWay = Create(R"(<data_dispatcher param="M"><data_block forward_to="A"/></data_dispatcher>)");
    // Without build_data_when_children_changed, a change of A must leave M alone.
    oneWay->ParamChanged(2);
    EXPECT_TRUE(model.writes.empty());
}

TEST_F(DataDispatcherTest, ForwardCopiesOneWayWithOffsetAndCondition)
{
    struct Case
    {
        const char* attributes;
        int32_t items;
        float main;
        float dest;
        Writes expected;
    };
    // With 5 items an index is written as index / 4, so 3 becomes 0.75, and the offset 2.9 counts
    // as 2. The condition compares with the destination's index, here 0.4 * 5 = 2, or with its
    // plain value when continuous. With a single item, 0.9 on both sides is index 0 and counts as
    // equal, whereas an offset of 1 makes the indices differ and still writes 0.
    const Case cases[] = {
        // Index 1 + 2 = 3 of 5 values.
        {R"(dest_offset="2.9")", 5, 0.2f, 0.0f, {"T=0.750000"}},
        {R"(dest_offset="2" if_dest_equals="0")", 5, 0.2f, 0.4f, {}},
        {R"(dest_offset="2" if_dest_equals="2")", 5, 0.2f, 0.4f, {"T=0.750000"}},
        {"", 5, 0.2f, 0.2f, {}},
        {"", 1, 0.9f, 0.9f, {}},
        {R"(dest_offset="1")", 1, 0.0f, 0.0f, {"T=0.000000"}},
        {"", 0, 0.3f, 0.1f, {"T=0.300000"}},
        {R"(if_dest_equals="0.5")", 0, 0.3f, 0.1f, {}},
    };
    for (const Case& c : cases)
    {
        model.writes.clear();
        Param("T").items = c.items;
        Param("M").items = c.items;
        Param("M").value = c.main;
        Param("T").value = c.dest;
        auto dispatcher =
            Create(std::string(R"(<data_dispatcher param="M" forward_to="T" )") + c.attributes + "/>");
        dispatcher->ParamChanged(1);
        // A change of the destination itself must add nothing, as forwarding runs one way.
        dispatcher->ParamChanged(4);
        EXPECT_EQ(model.writes, c.expected) << c.attributes << " items " << c.items;
    }
}

TEST_F(DataDispatcherTest, FaultyDescriptionsAreRefused)
{
    struct Case
    {
        const char* xml;
        const char* message;
    };
    // Messages are matched as fragments, so the wording around them may change. The value 256 is
    // one more than a byte holds, and "0-3" is an expression that comes out negative.
    const Case cases[] = {
        {R"(<data_dispatcher param="M"/>)", "No parameter attribute for node data_dispatcher"},
        {R"(<data_dispatcher forward_to="A"/>)", "No parameter attribute for node data_dispatcher"},
        {R"(<data_dispatcher param="M"><block/></data_dispatcher>)", "[DATA DISPATCHER] Unknown node block"},
        {R"(<data_dispatcher param="M"><data_block/></data_dispatcher>)",
         "No parameter attribute for node data_block"},
        {R"(<data_dispatcher param="M"><data_block forward_to="A" check_value="256"/></data_dispatcher>)",
         "too big"},
        {R"(<data_dispatcher param="M"><data_block skip="0-3"/></data_dispatcher>)", "negative skip"},
        {R"(<data_dispatcher param="M"><data_block forward_to="A" block_size="0"/></data_dispatcher>)",
         "block_size must be at least 1"},
        {R"(<data_dispatcher param="M" forward_to="A" if_dest_equals="x"/>)", "x"},
    };
    for (const Case& c : cases)
    {
        const std::string error = ErrorOf([&] { Create(c.xml); });
        EXPECT_NE(error.find(c.message), std::string::npos) << c.xml << " -> " << error;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
