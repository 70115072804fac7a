#include "wrapperlib/src/model/Params/GuiParamController.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/VST3/IParamManager.h"

namespace Brenvik::WrapperLib
{
namespace
{

class FakeParamManager : public IParamManager
{
public:
    ParamSource RegisterController(uint32_t, GuiParamController*) override
    {
        return SourceOfCode(nextOrigin++);
    }
    void UnregisterController(uint32_t id, GuiParamController* controller) override
    {
        unregistered.emplace_back(id, controller);
    }
    void ChangeRegisteredController(GuiParamController*, uint32_t, uint32_t) override {}

    // The rest of the interface is not reached by a GUI parameter controller.
    void SetParamTitle(uint32_t, const std::string&) override {}
    void SetParamDefaultValue(uint32_t, float) override {}
    void SetParamMapping(uint32_t, const MappingTools::PotardMapping&) override {}
    void SetParamUnit(uint32_t, const std::string&) override {}
    const ParamInterface& GetConstParamInterface(uint32_t) override { throw std::logic_error("unused"); }
    ParamInterface& GetParamInterface(uint32_t) override { throw std::logic_error("unused"); }
    ParamInterface& RegisterParamListener(uint32_t, IParamListener*) override
    {
        throw std::logic_error("unused");
    }
    bool AddReservedInternalListener(int32_t, int32_t, IParamListener*) override { return false; }
    bool RemoveReservedInternalListener(int32_t, int32_t, IParamListener*) override { return false; }
    bool AddInternalListener(int32_t, int32_t, IParamListener*) override { return false; }
    bool RemoveInternalListener(int32_t, int32_t, IParamListener*) override { return false; }
    const ParamInterface* GetConstInternalParamInterface(int32_t, int32_t) override { return nullptr; }
    ParamInterface* GetInternalParamInterface(int32_t, int32_t) override { return nullptr; }
    const ParamInterface& GetConstReservedInternalParamInterface(int32_t, int32_t) override
    {
        throw std::logic_error("unused");
    }
    const ParamInterface& GetConstReservedVstParamInterface(int32_t, int32_t) override
    {
        throw std::logic_error("unused");
    }
    ParamInterface& GetReservedInternalParamInterface(int32_t, int32_t) override
    {
        throw std::logic_error("unused");
    }
    ParamInterface& GetReservedVstParamInterface(int32_t, int32_t) override
    {
        throw std::logic_error("unused");
    }
    std::optional<uint32_t> GetInternalParamId(int32_t, int32_t) override { return std::nullopt; }
    std::optional<uint32_t> GetReservedVstParamId(int32_t, int32_t) override { return std::nullopt; }
    std::optional<uint32_t> GetReservedInternalParamId(int32_t, int32_t) override { return std::nullopt; }
    bool HasReservedInternalParam(int32_t, int32_t) override { return false; }
    bool HasReservedVstParam(int32_t, int32_t) override { return false; }
    const ParamDescriptor& GetParamDescriptorById(uint32_t) override { return descriptor; }
    bool IsBusy() override { return false; }
    int32_t GetSelectedPart() override { return 0; }

    ParamDescriptor descriptor;
    int32_t nextOrigin = 13;
    std::vector<std::pair<uint32_t, GuiParamController*>> unregistered;
};

class RecordingController : public GuiParamController
{
public:
    RecordingController(IParamManager* manager, uint32_t id) : GuiParamController(manager, id)
    {
        mOriginTag = manager->RegisterController(id, this);
    }
    void OnValueChanged(const ParamValue& value) override { changed.push_back(value.GetFloat()); }
    void OnValueChangedFromOrigin6(const ParamValue& value) override { shown.push_back(value.GetFloat()); }

    std::vector<float> changed;
    std::vector<float> shown;
};

TEST(GuiParamControllerTest, HearsOnlyOthersChangesOfItsParameter)
{
    FakeParamManager manager;
    RecordingController controller(&manager, 42);
    ASSERT_EQ(controller.GetOriginTag(), ParamSource::kFirstRegistered);

    struct Case
    {
        uint32_t id;
        int32_t origin;
        size_t changed;
        size_t shown;
    };
    const Case cases[] = {
        {42, 5, 1, 0},  // the host
        {42, 13, 1, 0}, // its own change
        {43, 5, 1, 0},  // another parameter
        {42, 6, 1, 1},  // shown, not stored
        {42, 2, 2, 1},
    };
    for (const Case& c : cases)
    {
        controller.OnParamChanged(c.id, ParamValue(0.5f), SourceOfCode(c.origin));
        EXPECT_EQ(controller.changed.size(), c.changed) << c.id << " from " << c.origin;
        EXPECT_EQ(controller.shown.size(), c.shown) << c.id << " from " << c.origin;
    }
}

TEST(GuiParamControllerTest, LeavesTheManagerAndTheRegistryWhenDestroyed)
{
    FakeParamManager manager;
    ParamListenerRegistry registry;
    GuiParamController* address = nullptr;
    {
        RecordingController controller(&manager, 42);
        address = &controller;
        registry.AddListener(42, &controller);
        registry.NotifyListeners(42, ParamValue(0.75f), ParamSource::kMidiLearned);
        EXPECT_EQ(controller.changed, std::vector<float>{0.75f});
    }
    ASSERT_EQ(manager.unregistered.size(), 1u);
    EXPECT_EQ(manager.unregistered[0].first, 42u);
    EXPECT_EQ(manager.unregistered[0].second, address);
    EXPECT_FALSE(registry.HasListener(42, address));
}

} // namespace
} // namespace Brenvik::WrapperLib
