#include "wrapperlib/src/core/VST3/Parameters/ParamValueSetter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wrapperlib/src/core/Macros/IValueMapping.h"
#include "wrapperlib/src/core/VST3/Parameters/IEnginePush.h"
#include "wrapperlib/src/core/VST3/Parameters/IParameterStore.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/core/VST3/fixtures/FakeHostCalls.h"
#include "wrapperlib/src/core/VST3/fixtures/RolesRig.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The one parameter the host was not offered to automate.
constexpr uint32_t kUnlisted = 7;

// The parameter model: a few float parameters of slot 0 and one of slot 1,
// and what a stored value set off in it, in order.
class FakeStore final : public IParameterStore
{
public:
    FakeStore()
    {
        for (const uint32_t id : {kCutoff, kLinked, kUnlisted, kMacro, kOtherSlot})
        {
            ParamDescriptor& descriptor = descriptors[id];
            descriptor.mName = "P" + std::to_string(id);
            descriptor.mDefaultValue = ParamValue(0.0f);
            descriptor.mStorageFlags = kDefaultStorageFlags;
            parameters.emplace(id, InternalParam(id, descriptor.mName, false, nullptr, "", 0.0f, nullptr));
        }
        descriptors[kMacro].SetMappingRole(MappingRole::kMappable);
        descriptors[kMacro].mMappingCount = 4;
    }

    const ParamDescriptor& GetParamDescriptorById(uint32_t id) override { return descriptors.at(id); }
    BaseParameter* GetParameter(uint32_t id) override
    {
        const auto found = parameters.find(id);
        return found != parameters.end() ? &found->second : nullptr;
    }
    ParamInterface& GetParamInterface(uint32_t id) override { return parameters.at(id); }
    float GetParamFloatValue(uint32_t id) override { return parameters.at(id).GetValue().GetFloat(); }
    int32_t GetSlotInstrument(uint32_t /*slot*/) const override { return 0; }
    std::optional<uint32_t> GetInternalParamId(int32_t, int32_t) override { return std::nullopt; }
    std::optional<uint32_t> GetReservedInternalParamId(int32_t, int32_t) override { return std::nullopt; }
    const InternalParamIds& GetNormalInternalIds() const override { return internalIds; }
    size_t GetInternalParamCount(uint32_t /*slot*/) const override { return 0; }
    bool IsBuildingSlotEditor() const override { return false; }
    bool SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value) override
    {
        events.push_back("set " + std::to_string(ToCode(source)) + " " + std::to_string(id));
        ParamValue held = value;
        parameters.at(id).SetParamValue(held, source, 0);
        return true;
    }
    void RecordParameterUndoableChange(ParamSource, uint32_t id, const ParamValue& value, bool) override
    {
        // Offered before it is stored: the parameter still holds the old value.
        events.push_back("undo " + std::to_string(id) +
                         (parameters.at(id).GetValue() == value ? " same" : ""));
    }
    void MarkPresetModified(uint32_t id) override { events.push_back("modified " + std::to_string(id)); }
    void CollectLinkedChanges(int32_t, uint32_t id, std::vector<std::pair<uint32_t, float>>& out,
                              float value) override
    {
        if (id == kCutoff)
            out.emplace_back(kLinked, value / 2.0f);
    }
    std::optional<float> FindLimitedValue(uint32_t id) const override
    {
        return id == kOtherSlot ? std::optional<float>(0.125f) : std::nullopt;
    }
    void SavePreferenceParam(uint32_t, uint32_t) override {}
    void NoteRemoteValue(uint32_t, const ParamValue&) override {}
    void SelectProgram(uint32_t, int32_t, float) override {}
    void ShowHardwareText(const std::string& text) override { events.push_back("hardware " + text); }

    static constexpr uint32_t kCutoff = 3;
    static constexpr uint32_t kLinked = 4;
    static constexpr uint32_t kMacro = 5;
    static constexpr uint32_t kOtherSlot = kParamIdsPerSlot + 2;
    std::map<uint32_t, ParamDescriptor> descriptors;
    std::map<uint32_t, InternalParam> parameters;
    InternalParamIds internalIds{InternalParamIds::kNormalMode};
    std::vector<std::string> events;
};

// The engines: the values they were handed, as "slot:id=value".
class FakeEngine final : public IEnginePush
{
public:
    void PushToSlotEngine(uint32_t slot, uint32_t id, const ParamValue& value) override
    {
        pushed.push_back(std::to_string(slot) + ":" + std::to_string(id) + "=" +
                         std::to_string(value.GetFloat()));
    }
    void PushParamDataToProcessor(uint32_t id, const ParamValue& value) override
    {
        PushToSlotEngine(9, id, value);
    }
    void NoteSlotChange(uint32_t slot, uint32_t id) override { changed.emplace_back(slot, id); }
    void NoteLearnedEcho(uint32_t id, float) override { echoes.push_back(id); }

    std::vector<std::string> pushed;
    std::vector<std::pair<uint32_t, uint32_t>> changed;
    std::vector<uint32_t> echoes;
};

// The mapping: what it was told, and a part transfer that can be switched on.
class FakeMapping final : public IValueMapping
{
public:
    bool IsPartTransferOn(uint32_t part) const override { return part == transferPart; }
    bool IsExcludedFromTransfer(uint32_t) const override { return false; }
    bool ToggleSlotTransfer(uint32_t part, const ParamDescriptor&, uint32_t id, float& newValue) override
    {
        told.push_back("transfer " + std::to_string(part) + " " + std::to_string(id));
        newValue = 1.0f;
        return true;
    }
    void OnMappedParamChanged(ParamSource, uint32_t id, const ParamValue&) override { Tell("mapped", id); }
    void OnMacroValueChanged(ParamSource, uint32_t id, const ParamValue&) override { Tell("macro", id); }
    void OnMappingParamChanged(ParamSource, uint32_t id, const ParamValue&) override { Tell("mapping", id); }
    void OnMacroNameChanged(uint32_t id) override { Tell("name", id); }
    void PropagateMappedValue(ParamSource, uint32_t id, const ParamValue&) override { Tell("propagate", id); }
    int32_t FindMappedParamByName(const std::string&, uint32_t, int32_t) const override { return -1; }
    bool HasMappingFromSource(uint32_t) const override { return false; }

    void Tell(const std::string& what, uint32_t id) { told.push_back(what + " " + std::to_string(id)); }
    std::vector<std::string> told;
    uint32_t transferPart = 99;
};

// The last step of a value change with the controller's collaborators
// replaced by fakes of the interfaces it takes.
struct PipelineRig
{
    PipelineRig()
    {
        host.unlisted.insert(kUnlisted);
        status.initialised = true;
    }

    bool Apply(ParamSource source, uint32_t id, float value)
    {
        ParamValue held(value);
        return setter.ApplyParamValue(source, id, held, store.GetParameter(id), GetSlotOfParamId(id));
    }
    float Value(uint32_t id) { return store.GetParamFloatValue(id); }

    fixture::FakeHostCalls host;
    FakeStore store;
    FakeEngine engine;
    FakeMapping mapping;
    fixture::FakeStatus status;
    ParamValueSetter setter{{host, store, engine, mapping, status}};
};

// A complete edit is one host gesture around its performEdit, all through
// the host calls; a preset begun before the host's thread makes the calls
// drops the performEdit but not the gesture; before initialisation only the
// gesture reaches the host; a display-only change stores nothing.
TEST(ParamValueSetterTest, CompleteEditsReachTheHostThroughItsCallsUnlessAPresetCameFirst)
{
    PipelineRig rig;
    constexpr uint32_t cutoff = FakeStore::kCutoff;

    EXPECT_TRUE(rig.Apply(ParamSource::kCompleteEdit, cutoff, 0.25f));
    EXPECT_FLOAT_EQ(rig.Value(cutoff), 0.25f);
    EXPECT_EQ(rig.host.Made(), "bpe");
    EXPECT_FLOAT_EQ(rig.setter.GetEditRecord().mSentEdits.at(cutoff), 0.25f);

    EXPECT_TRUE(rig.Apply(ParamSource::kCompleteEdit, cutoff, 0.5f));
    ++rig.setter.GetEditRecord().mPresetsApplied;
    EXPECT_EQ(rig.host.Made(), "be");

    rig.status.initialised = false;
    EXPECT_TRUE(rig.Apply(ParamSource::kCompleteEdit, cutoff, 0.75f));
    EXPECT_EQ(rig.host.Made(), "be");
    EXPECT_FLOAT_EQ(rig.Value(cutoff), 0.75f);

    EXPECT_FALSE(rig.Apply(ParamSource::kDisplayOnly, cutoff, 0.1f));
    EXPECT_FLOAT_EQ(rig.Value(cutoff), 0.75f);
    EXPECT_EQ(rig.host.Made(), "");
}

// Where a stored value goes, by its source, its slot and the controller's
// state: the host hears edits of what it lists and can be reached; the
// engine takes what the host will not send it (a state's or a preset's
// values, an unlisted parameter, an unreachable host, another slot, at its
// voice cap); the host's own writes and engine re-sends go nowhere.
TEST(ParamValueSetterTest, AStoredValueGoesToTheHostOrTheEngineByItsSourceAndState)
{
    const ParamSource editor = ParamSource::kFirstRegistered;
    const struct Case
    {
        const char* name;
        ParamSource source;
        uint32_t id;
        bool applyingState;
        bool reachable;
        const char* host;
        std::vector<std::string> pushed;
    } cases[] = {
        {"an editor edit", editor, FakeStore::kCutoff, false, true, "p", {}},
        {"the host's write", ParamSource::kHost, FakeStore::kCutoff, false, true, "", {}},
        {"an engine re-send", ParamSource::kEngine, FakeStore::kCutoff, false, true, "", {}},
        {"a learned move", ParamSource::kMidiLearned, FakeStore::kCutoff, false, true, "bpe", {}},
        {"an unlisted one", editor, kUnlisted, false, true, "p", {"0:7=0.500000"}},
        {"inside a state", editor, FakeStore::kCutoff, true, true, "", {"0:3=0.500000"}},
        {"an unreachable host", editor, FakeStore::kCutoff, false, false, "", {"0:3=0.500000"}},
        {"another slot", editor, FakeStore::kOtherSlot, false, true, "", {"1:1000002=0.125000"}},
    };
    for (const Case& test : cases)
    {
        PipelineRig rig;
        rig.host.reachable = test.reachable;
        if (test.applyingState)
            rig.status.applyingState = true;
        ASSERT_TRUE(rig.Apply(test.source, test.id, 0.5f)) << test.name;
        EXPECT_FLOAT_EQ(rig.Value(test.id), 0.5f) << test.name;
        EXPECT_EQ(rig.host.Made(), test.host) << test.name;
        EXPECT_EQ(rig.engine.pushed, test.pushed) << test.name;
        const bool learned = test.source == ParamSource::kMidiLearned;
        EXPECT_EQ(rig.engine.echoes, learned ? std::vector<uint32_t>{test.id} : std::vector<uint32_t>{})
            << test.name;
        const bool noted = test.source != ParamSource::kEngine;
        using Changes = std::vector<std::pair<uint32_t, uint32_t>>;
        const Changes expected = noted ? Changes{{GetSlotOfParamId(test.id), test.id}} : Changes{};
        EXPECT_EQ(rig.engine.changed, expected) << test.name;
    }
}

// What a stored value sets off in the model and the mapping: the undo
// history sees the old value, the preset is marked modified, the linked
// parameters follow (as complete edits of their own when the host wrote
// the value), a macro reaches the mapping; a held part button toggles the
// part's transfer in place of the links.
TEST(ParamValueSetterTest, AStoredValueSetsOffUndoThePresetMarkTheLinksAndTheMapping)
{
    {
        PipelineRig rig;
        ASSERT_TRUE(rig.Apply(ParamSource::kHost, FakeStore::kCutoff, 0.5f));
        const std::vector<std::string> events = {"undo 3", "modified 3", "set 10 4"};
        EXPECT_EQ(rig.store.events, events);
        EXPECT_FLOAT_EQ(rig.Value(FakeStore::kLinked), 0.25f);
    }
    {
        PipelineRig rig;
        ASSERT_TRUE(rig.Apply(ParamSource::kFirstRegistered, FakeStore::kCutoff, 0.5f));
        EXPECT_EQ(rig.store.events.back(), "set 13 4") << "an editor's links keep its source";
    }
    {
        PipelineRig rig;
        ASSERT_TRUE(rig.Apply(ParamSource::kFirstRegistered, FakeStore::kMacro, 0.5f));
        EXPECT_EQ(rig.mapping.told, std::vector<std::string>{"macro 5"});
    }
    {
        PipelineRig rig;
        rig.mapping.transferPart = 1;
        rig.store.descriptors[FakeStore::kCutoff].mDisplayName = "Cutoff";
        ASSERT_TRUE(rig.Apply(ParamSource::kFirstRegistered, FakeStore::kCutoff, 0.5f));
        EXPECT_EQ(rig.mapping.told, std::vector<std::string>{"transfer 1 3"});
        // The keyboard shows which part the edit was handed to.
        EXPECT_EQ(rig.store.events,
                  (std::vector<std::string>{"undo 3", "modified 3", "hardware Cutoff:\nPart 1 On"}));
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
