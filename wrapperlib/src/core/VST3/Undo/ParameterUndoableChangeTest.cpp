/*
 * Runs recorded parameter changes against a fake controller that answers descriptor lookups and
 * logs each edit call as a line of text. The first tests use a change alone and check its
 * description, its undo and redo calls, and its merging. The drag fixture then feeds changes
 * through a real undo system, between the begin and end of a parameter edit, with a clock that the
 * test moves by hand. Expected call lists are compared whole, so an extra, absent or reordered
 * call fails the test.
 */
#include "wrapperlib/src/core/VST3/Undo/ParameterUndoableChange.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"
#include "wrapperlib/src/model/Params/VstParam.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The fake keeps the small ids as host parameters and the ids with the top bit set as internal
// ones. The two kinds take different paths when a value is written as text.
constexpr uint32_t kLevel = 7;
constexpr uint32_t kWave = 8;
constexpr uint32_t kAmount = 0x80000005u;
constexpr uint32_t kMode = 0x80000006u;
constexpr uint32_t kBare = 0x80000007u;
constexpr uint32_t kBlob = 0x80000009u;

std::string Number(float value)
{
    // %g drops trailing zeros, so 0.25f is logged as "0.25" and 0.5f as "0.5", which is how the
    // expected call lists spell them.
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// A controller with a few parameters of each kind that records the calls a
// change makes.
class FakeUndoController : public IParameterUndoController
{
public:
    FakeUndoController()
    {
        // The names come first because the item lists are shared by pointer with the descriptors
        // below.
        waves.mNames = {"Saw", "Square", "Triangle", "Noise"};
        modes.mNames = {"Off", "On"};

        Describe(kLevel, "Level", nullptr);
        // With this mapping the descriptions are expected to read 250 for 0.25 and 500 for 0.5.
        // Mapping and unit are set before the host parameter is built from the descriptor.
        descriptors[kLevel].mMapping = MappingTools::CreatePotardMapping(1, -1, 0.0f, 1000.0f, 0.0f, 0.0f);
        descriptors[kLevel].mUnit = "ms-s";
        Describe(kWave, "Wave", &waves);
        descriptors[kWave].mIsDiscrete = true;
        Describe(kMode, "Mode", &modes);
        Describe(kBare, "Bare", &noItems);
        // The false tells the smart pointer to take over the reference that the new object already
        // holds. Adding another one would leak the parameter.
        hosts.emplace(kLevel,
                      Steinberg::IPtr<VstParam>(new VstParam(descriptors[kLevel], kLevel, &registry), false));
        hosts.emplace(kWave,
                      Steinberg::IPtr<VstParam>(new VstParam(descriptors[kWave], kWave, &registry), false));
        for (auto& [id, name] : std::map<uint32_t, std::string>{
                 {kAmount, "Amount"}, {kMode, "Mode"}, {kBare, "Bare"}, {kBlob, "Blob"}})
            internals.emplace(id,
                              std::make_unique<InternalParam>(id, name, false, nullptr, "", 0.0f, &registry));
    }

    ParamInterface& GetParamInterface(uint32_t id) override
    {
        if (auto host = hosts.find(id); host != hosts.end())
            return *host->second;
        if (auto internal = internals.find(id); internal != internals.end())
            return *internal->second;
        // Keeps the contract of the interface: an id in neither map, such as 99, throws
        // std::out_of_range.
        throw std::out_of_range("ParamInterface " + std::to_string(id) + " not found");
    }
    const ParamDescriptor& GetParamDescriptorById(uint32_t id) override
    {
        // kAmount and kBlob have no descriptor of their own and get the fallback, so an unknown id
        // does not throw here, only in GetParamInterface.
        const auto found = descriptors.find(id);
        return found != descriptors.end() ? found->second : fallback;
    }
    void BeginEdit(ParamSource source, uint32_t id) override
    {
        calls.push_back("begin " + std::to_string(ToCode(source)) + " " + std::to_string(id));
    }
    bool SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value) override
    {
        calls.push_back("set " + std::to_string(ToCode(source)) + " " + std::to_string(id) + " " +
                        Number(value.GetFloat()));
        return true;
    }
    void EndEdit(ParamSource source, uint32_t id) override
    {
        calls.push_back("end " + std::to_string(ToCode(source)) + " " + std::to_string(id));
    }
    void MarkCurrentPresetModified() override { calls.push_back("modified"); }

    // Descriptors point into these lists and parameters are given the registry's address, so the
    // members are declared ahead of their users and destroyed after them.
    ItemList waves;
    ItemList modes;
    ItemList noItems;
    ParamDescriptor fallback;
    std::map<uint32_t, ParamDescriptor> descriptors;
    ParamListenerRegistry registry;
    std::map<uint32_t, Steinberg::IPtr<VstParam>> hosts;
    std::map<uint32_t, std::unique_ptr<InternalParam>> internals;
    std::vector<std::string> calls;

private:
    void Describe(uint32_t id, const std::string& name, const ItemList* items)
    {
        // The index operator creates the entry on first use. Map entries do not move when others
        // are added, so the reference stays valid.
        ParamDescriptor& descriptor = descriptors[id];
        descriptor.mName = name;
        descriptor.mDisplayName = name;
        descriptor.mItemList = items;
    }
};

TEST(ParameterUndoableChangeTest, DescriptionShowsBothValuesAsTheParameterWritesThem)
{
    FakeUndoController controller;
    struct Case
    {
        uint32_t id;
        float oldValue;
        float newValue;
        std::string description;
    };
    for (const Case& c : {
             // Item texts come from the value times the item count, cut to a whole number: 0.6 * 4
             // = 2.4 gives item 2, Triangle. -0.5 gives -2, raised to item 0, and 1.0 gives 4,
             // lowered to item 3. For the two modes, 0.2 * 2 = 0.4 gives Off and 0.7 * 2 = 1.4
             // gives On.
             Case{kLevel, 0.25f, 0.5f, "Level : 250 ms > 500 ms"},
             Case{kWave, 0.0f, 0.6f, "Wave : Saw > Triangle"},
             Case{kWave, -0.5f, 1.0f, "Wave : Saw > Noise"}, // clamped to the items
             Case{kMode, 0.2f, 0.7f, "Mode : Off > On"},
             Case{kAmount, 0.5f, 0.125f, "Amount : 0.500 > 0.125"},
             Case{kBare, 0.5f, 1.0f, "Bare : 0.500 > 1.000"}, // an item list without names
         })
    {
        const ParameterUndoableChange change(c.id, ParamValue(c.oldValue), ParamValue(c.newValue),
                                             controller);
        EXPECT_EQ(change.GetDescription(), c.description);
    }
}

TEST(ParameterUndoableChangeTest, DataValuesAreDescribedAsModified)
{
    FakeUndoController controller;
    const ParameterUndoableChange data(kBlob, ParamValue(std::string("old")), ParamValue(std::string("new")),
                                       controller);
    EXPECT_EQ(data.GetDescription(), "Blob modified");

    Brenvik::testing::LogCapture log({"internal"});
    // Only the old value decides between the "modified" text and the two-value text. A float
    // followed by data therefore takes the second path, where reading the data as a float logs
    // once and yields 0.
    const ParameterUndoableChange mixed(kAmount, ParamValue(0.5f), ParamValue(std::string("abc")),
                                        controller);
    EXPECT_EQ(mixed.GetDescription(), "Amount : 0.500 > 0.000");
    EXPECT_EQ(log.Matching("GetFloat called on a ParamValue containing data.").size(), 1u);

    // The constructor builds the description at once, so an id without parameter fails there and
    // not at the first undo.
    EXPECT_THROW(ParameterUndoableChange(99, ParamValue(0.0f), ParamValue(1.0f), controller),
                 std::out_of_range);
}

TEST(ParameterUndoableChangeTest, StepsSetTheValueAsAnEditorEditAndMarkThePresetModified)
{
    FakeUndoController controller;
    ParameterUndoableChange change(kLevel, ParamValue(0.25f), ParamValue(0.5f), controller);
    EXPECT_TRUE(change.Undo());
    EXPECT_TRUE(change.Redo());
    // The first 2 in each entry is the code of the controller source and the 7 is the id of
    // kLevel. The value has to be set between begin and end, and the preset is marked only after
    // the edit is closed.
    EXPECT_EQ(controller.calls,
              (std::vector<std::string>{"begin 2 7", "set 2 7 0.25", "end 2 7", "modified", "begin 2 7",
                                        "set 2 7 0.5", "end 2 7", "modified"}));
}

TEST(ParameterUndoableChangeTest, MergesOnlyNewerChangesOfTheSameParameter)
{
    FakeUndoController controller;
    ParameterUndoableChange change(kLevel, ParamValue(0.25f), ParamValue(0.5f), controller);
    const ParameterUndoableChange later(kLevel, ParamValue(0.5f), ParamValue(0.75f), controller);
    const ParameterUndoableChange other(kWave, ParamValue(0.0f), ParamValue(0.5f), controller);
    const LambdaUndoableChange lambda([] { return true; }, [] { return true; }, "x");

    // A refused merge must leave the change as it was. The description checked below still starts
    // from 250 ms.
    EXPECT_FALSE(change.TryMerge(other));
    EXPECT_FALSE(change.TryMerge(lambda));
    ASSERT_TRUE(change.TryMerge(later));
    EXPECT_EQ(change.GetDescription(), "Level : 250 ms > 750 ms");
    EXPECT_FALSE(change.IsNoOp());
    // Merging keeps the first old value and takes the latest new one: 0.25 > 0.5 becomes 0.25 >
    // 0.75 and then 0.25 > 0.25, which is a no-op.
    EXPECT_TRUE(
        change.TryMerge(ParameterUndoableChange(kLevel, ParamValue(0.75f), ParamValue(0.25f), controller)));
    EXPECT_TRUE(change.IsNoOp());
}

// The way the controller feeds a knob drag to the history.
class ParameterDragTest : public ::testing::Test
{
protected:
    // The clock counts nanoseconds, so this is one millisecond.
    static constexpr int64_t kMs = 1000000;

    // The poster refuses each task. That has no effect here, because parameter changes report
    // success at once and need no retry.
    ParameterDragTest() : undo([this] { return now; }, [](std::function<void()>) { return false; }) {}

    void Drag(const std::vector<float>& values)
    {
        undo.BeginParameterEdit(kLevel);
        for (size_t k = 1; k < values.size(); ++k)
        {
            // One second between moves is too long for the quick-succession rule, so only the open
            // edit can join the moves into one transaction.
            now += 1000 * kMs;
            undo.AddChange(std::make_unique<ParameterUndoableChange>(kLevel, ParamValue(values[k - 1]),
                                                                     ParamValue(values[k]), controller));
        }
        undo.EndParameterEdit(kLevel);
        now += 1000 * kMs;
    }

    int64_t now = 100000 * kMs;
    // Recorded changes keep a pointer to the controller, so it is declared before the history and
    // outlives it.
    FakeUndoController controller;
    UndoSystem undo;
};

TEST_F(ParameterDragTest, ADragUndoesToItsStartInOneStep)
{
    Drag({0.25f, 0.3f, 0.4f, 0.5f});
    ASSERT_EQ(undo.GetNumberOfTransactions(), 1);
    // Three changes were fed in, 0.25 > 0.3, 0.3 > 0.4 and 0.4 > 0.5, and merged into one that
    // spans the drag.
    EXPECT_EQ(undo.GetTransactionName(1), "Level : 250 ms > 500 ms");

    undo.Undo();
    undo.Redo();
    EXPECT_EQ(controller.calls,
              (std::vector<std::string>{"begin 2 7", "set 2 7 0.25", "end 2 7", "modified", "begin 2 7",
                                        "set 2 7 0.5", "end 2 7", "modified"}));
}

TEST_F(ParameterDragTest, ADragBackToItsStartRecordsNothing)
{
    Drag({0.25f, 0.6f, 0.9f, 0.25f});
    // The last move turns the merged change into 0.25 > 0.25, which is erased. The empty
    // transaction stays while the edit is open, and EndParameterEdit removes it.
    EXPECT_EQ(undo.GetNumberOfTransactions(), 0);
    EXPECT_FALSE(undo.CanUndo());
}

} // namespace
} // namespace Brenvik::WrapperLib
