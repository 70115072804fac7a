#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"

// A whole view built from a main view file over a small parameter model, for
// the actions that follow parameters and drive widgets.
namespace Brenvik::JuceBrenvikLib::testing
{

// The parameters Cutoff (1: continuous, plain range 100 to 300), Mode (2:
// Poly, Mono, Unison) and Sample (3: data). A change is told to every
// binding of that parameter, as the plug-in's controllers do.
struct ViewParameterModel
{
    struct Parameter
    {
        std::string name;
        float value = 0.0f;
        std::vector<std::string> items;
        std::string data;
        bool isData = false;
        float defaultValue = 0.0f;
        // Data parameters: the size of their bytes; file paths.
        uint64_t dataSize = 0;
        bool isPath = false;
        bool resettable = false;
        // Held by an edit of its own: its controllers answer busy.
        bool busy = false;
    };

    void Set(uint32_t id, float value)
    {
        parameters.at(id).value = value;
        Notify(id);
    }
    void SetData(uint32_t id, std::string data)
    {
        parameters.at(id).data = std::move(data);
        Notify(id);
    }
    void Notify(uint32_t id)
    {
        for (const auto& [bound, binding] : bindings)
            if (bound == id)
                binding->ParamChanged(id);
    }

    std::map<uint32_t, Parameter> parameters{{1, {"Cutoff", 0.5f, {}, {}, false}},
                                             {2, {"Mode", 0.5f, {"Poly", "Mono", "Unison"}, {}, false}},
                                             {3, {"Sample", 0.0f, {}, "kick.wav", true}}};
    std::vector<std::pair<uint32_t, IViewControlled*>> bindings;
    // With writable, the controllers' writes reach the model (and every
    // binding of the parameter); otherwise they are dropped.
    bool writable = false;
};

class ViewParameterController : public DeclarativeUI::testing::FakeParameterController
{
public:
    ViewParameterController(uint32_t id, ViewParameterModel& model, const IViewControlled* binding = nullptr)
        : FakeParameterController(id, model.parameters.at(id).name, model.parameters.at(id).items, 0, ""),
          mModel(model), mBinding(binding)
    {
        mMapping.min = 100.0f;
        mMapping.max = 300.0f;
    }
    float GetValue() const override { return Get().value; }
    std::string GetDataAsText() const override { return Get().data; }
    bool IsDataParam() const override { return Get().isData; }
    int32_t GetDiscreteIndex() const override
    {
        const auto count = static_cast<int32_t>(Get().items.size());
        return count <= 1 ? 0 : static_cast<int32_t>(Get().value * static_cast<float>(count - 1) + 0.5f);
    }
    std::string GetValueText() const override
    {
        return Get().items.empty() ? std::to_string(Get().value)
                                   : Get().items.at(static_cast<size_t>(GetDiscreteIndex()));
    }
    const MappingTools::PotardMapping& GetMapping() const override { return mMapping; }
    float GetDefaultValue() const override { return Get().defaultValue; }
    std::pair<const uint8_t*, uint64_t> GetData() const override
    {
        const std::string& data = Get().data;
        return {reinterpret_cast<const uint8_t*>(data.data()), data.size()};
    }
    uint64_t GetDataSize() const override { return Get().dataSize; }
    bool IsAudioSamplePath() const override { return Get().isPath; }
    bool IsResetable() const override { return Get().resettable; }
    bool MarksPresetModified() const override { return true; }
    bool IsBusy() const override { return Get().busy; }
    void SetValue(bool, float value) override
    {
        if (mModel.writable)
            mModel.Set(mInterfaceParamId, value);
    }
    void SetData(const void* data, uint32_t size, bool) override
    {
        if (mModel.writable)
            mModel.SetData(mInterfaceParamId, std::string(static_cast<const char*>(data), size));
    }

    const IViewControlled* GetBinding() const { return mBinding; }

private:
    const ViewParameterModel::Parameter& Get() const { return mModel.parameters.at(mInterfaceParamId); }
    ViewParameterModel& mModel;
    const IViewControlled* mBinding = nullptr;
    MappingTools::PotardMapping mMapping;
};

// Parameters are named as in the model; other names are unresolved.
class ViewActionBuilder : public DeclarativeUI::UIBuilder
{
public:
    ViewActionBuilder(DeclarativeUI::SmartComponent& root, ViewParameterModel& model)
        : UIBuilder(nullptr, nullptr, &root, 0), mModel(model)
    {
    }
    uint32_t ResolveParameterId(const std::string&, const std::string& name, bool&) const override
    {
        for (const auto& [id, parameter] : mModel.parameters)
            if (parameter.name == name)
                return id;
        return IViewControlled::kNoParamId;
    }
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t id, void*,
                                                                    IViewControlled* binding) override
    {
        if (mModel.parameters.count(id) == 0)
            return nullptr;
        if (binding != nullptr)
            mModel.bindings.emplace_back(id, binding);
        return std::make_unique<ViewParameterController>(id, mModel, binding);
    }
    // The binding is told of its new parameter from now on.
    void RebindParameterController(IParameterController& controller, uint32_t id) override
    {
        const uint32_t old = controller.GetInterfaceParamId();
        controller.SetInterfaceParamId(id);
        const IViewControlled* binding = static_cast<ViewParameterController&>(controller).GetBinding();
        for (auto& [bound, bindingOf] : mModel.bindings)
            if (bound == old && bindingOf == binding)
            {
                bound = id;
                break;
            }
    }

private:
    ViewParameterModel& mModel;
};

// Builds main.xml holding "<components>" + components + "</components>" and
// "<actions>" + actions + "</actions>" (bracket references); the components
// are labels and panels of the base widget.
class ViewActionFixture
{
public:
    ViewActionFixture() { root.setBounds(0, 0, 400, 300); }

    // The build's error text, empty when it built.
    std::string Build(const std::string& components, const std::string& actions)
    {
        model.bindings.clear();
        builder = std::make_unique<ViewActionBuilder>(root, model);
        builder->GetShared().mSamplesManager = samplesManager;
        const std::string main =
            folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" + components +
                                         "</components><actions>" + actions + "</actions></rootnode>");
        builder->BuildUI(main);
        return builder->GetLastError();
    }

    DeclarativeUI::SmartComponent& Widget(const std::string& name)
    {
        DeclarativeUI::SmartComponent* component = builder->FindComponent(name);
        if (component == nullptr)
            throw std::runtime_error("no widget " + name);
        return *component;
    }
    template <typename Action> Action& Get(const std::string& title)
    {
        return dynamic_cast<Action&>(*builder->GetShared().mActions.at(title));
    }

    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::ViewFolder folder;
    ViewParameterModel model;
    DeclarativeUI::SmartComponent root{"root"};
    std::unique_ptr<ViewActionBuilder> builder;
    // The build's samples manager, none by default.
    WrapperLib::ISamplesManager* samplesManager = nullptr;
};

// A preset manager whose loading the test decides.
class LoadingPresetManager : public IPresetManager
{
public:
    bool IsLoadingPreset() const override { return loading; }
    bool loading = false;
};

// The real history, with its transaction bounds recorded.
class RecordingUndoSystem : public WrapperLib::UndoSystem
{
public:
    void BeginTransaction(const std::string& name, bool undoInReverse) override
    {
        calls.push_back("begin " + name);
        UndoSystem::BeginTransaction(name, undoInReverse);
    }
    void EndTransaction(bool allowMergeWithNext) override
    {
        calls.push_back("end");
        UndoSystem::EndTransaction(allowMergeWithNext);
    }
    std::vector<std::string> calls;
};

// A preset manager with that history.
class RecordingUndoPresetManager : public IPresetManager
{
public:
    IUndoSystem* GetUndoSystem() override { return &undo; }
    RecordingUndoSystem undo;
};

// Text slots take their argument by reference.
template <typename T> struct SlotArgument
{
    using Type = T;
};
template <> struct SlotArgument<std::string>
{
    using Type = const std::string&;
};

// Calls the slot name of slots with args.
template <typename... Args> void CallSlot(Slots& slots, const std::string& name, Args... args)
{
    SignalInfo info;
    if (!slots.GetSlot(name, info))
        throw std::runtime_error("no slot " + name);
    boost::any_cast<std::function<void(typename SlotArgument<Args>::Type...)>>(info.object)(args...);
}

// Connects handler to the signal name of signals, of signature Sig.
template <typename Sig, typename Handler>
boost::signals2::connection ConnectSignal(Signals& signals, const std::string& name, Handler handler)
{
    SignalInfo info;
    if (!signals.GetSignal(name, info))
        throw std::runtime_error("no signal " + name);
    return boost::any_cast<boost::signals2::signal<Sig>*>(info.object)->connect(handler);
}

} // namespace Brenvik::JuceBrenvikLib::testing
