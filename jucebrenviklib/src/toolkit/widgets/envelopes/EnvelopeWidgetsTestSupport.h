#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/math/mapping/PotardMapping.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

// Mouse events and paintings for the tests of the curve and envelope
// widgets.
namespace Brenvik::JuceBrenvikLib::EnvelopeTesting
{

// A press at down and the mouse now at (x, y), both in target's coordinates.
inline juce::MouseEvent MouseAt(juce::Component& target, float x, float y, juce::ModifierKeys mods = {},
                                juce::Point<float> down = {}, int clicks = 1)
{
    const juce::Time now(1000);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y},
                            mods.withFlags(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &target, &target, now, down, now, clicks, down != juce::Point<float>(x, y));
}

// The component's whole painting, children included, over transparent black.
inline juce::Image Paint(DeclarativeUI::SmartComponent& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.PaintEntireComponent(g);
    return image;
}

// How many pixels of image have an alpha above threshold.
inline int CountOpaque(const juce::Image& image, juce::Rectangle<int> area, int threshold = 0)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > threshold)
                ++count;
    return count;
}

inline DeclarativeUI::testing::FakeParam EnvelopeParam(const std::string& name, float value,
                                                       std::vector<std::string> items = {})
{
    DeclarativeUI::testing::FakeParam param;
    param.name = name;
    param.items = std::move(items);
    param.value = value;
    return param;
}

class EnvelopeTestModel;

// Discrete parameters answer their item index as the plug-in does; edits
// are recorded ("begin 5", "end 5") and a parameter may have its own knob
// mapping.
class EnvelopeTestController : public DeclarativeUI::testing::FakeController
{
public:
    EnvelopeTestController(EnvelopeTestModel& model, uint32_t id, IViewControlled* binding);
    int32_t GetDiscreteIndex() const override
    {
        const int32_t n = GetItemCount();
        return n <= 0 ? 0 : std::clamp(static_cast<int32_t>(GetValue() * static_cast<float>(n)), 0, n - 1);
    }
    const MappingTools::PotardMapping& GetMapping() const override;
    bool BeginEdit() override;
    bool EndEdit() override;

private:
    EnvelopeTestModel& mModel;
    uint32_t mId;
};

class EnvelopeTestModel : public DeclarativeUI::testing::FakeControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t id, void*,
                                                                    IViewControlled* binding) override
    {
        return std::make_unique<EnvelopeTestController>(*this, id, binding);
    }
    // The calls after the build that write or open and close edits.
    std::vector<std::string> Edits() const
    {
        std::vector<std::string> edits;
        for (const std::string& call : calls)
            if (call.rfind("set ", 0) == 0 || call.rfind("begin ", 0) == 0 || call.rfind("end ", 0) == 0)
                edits.push_back(call);
        return edits;
    }
    std::map<uint32_t, MappingTools::PotardMapping> mappings;
    MappingTools::PotardMapping linear;
    // The writes after the build, in order ("set 5=0.5").
    std::vector<std::string> Writes() const
    {
        std::vector<std::string> writes;
        for (const std::string& call : calls)
            if (call.rfind("set ", 0) == 0)
                writes.push_back(call);
        return writes;
    }
};

inline EnvelopeTestController::EnvelopeTestController(EnvelopeTestModel& model, uint32_t id,
                                                      IViewControlled* binding)
    : FakeController(model, id, binding), mModel(model), mId(id)
{
}

inline const MappingTools::PotardMapping& EnvelopeTestController::GetMapping() const
{
    const auto found = mModel.mappings.find(mId);
    return found != mModel.mappings.end() ? found->second : mModel.linear;
}

inline bool EnvelopeTestController::BeginEdit()
{
    mModel.calls.push_back("begin " + std::to_string(mId));
    return true;
}

inline bool EnvelopeTestController::EndEdit()
{
    mModel.calls.push_back("end " + std::to_string(mId));
    return true;
}

class EnvelopeTestBuilder : public DeclarativeUI::UIBuilder
{
public:
    EnvelopeTestBuilder(DeclarativeUI::SmartComponent& root, EnvelopeTestModel& model)
        : UIBuilder(nullptr, nullptr, &root, 0), mModel(model)
    {
    }
    uint32_t ResolveParameterId(const std::string&, const std::string& name, bool&) const override
    {
        for (const auto& [id, param] : mModel.params)
            if (param.name == name)
                return id;
        return IViewControlled::kNoParamId;
    }
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t id, void* widget,
                                                                    IViewControlled* binding) override
    {
        return mModel.CreateParameterController(id, widget, binding);
    }

private:
    EnvelopeTestModel& mModel;
};

// What an envelope editor's test builds the editor in: the toolkit, a view
// folder, the parameters, the root and the builder.
template <typename Editor> struct EnvelopeEditorRig
{
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::ViewFolder folder;
    EnvelopeTestModel model;
    DeclarativeUI::SmartComponent root{"root"};
    std::unique_ptr<EnvelopeTestBuilder> builder;
    Editor* editor = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib::EnvelopeTesting
