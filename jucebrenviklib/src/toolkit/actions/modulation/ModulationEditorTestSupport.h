#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

#include "jucebrenviklib/src/toolkit/actions/modulation/IDragSource.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/IModulationEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

// Fixtures shared by the tests of the modulation editors.
namespace Brenvik::JuceBrenvikLib::ModulationEditorTesting
{

using SliderTesting::GestureController;
using SliderTesting::GestureControllerGenerator;

// Controllers that read discrete indexes as the plug-in's do.
class EditorTestModel : public GestureControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t paramId, void*,
                                                                    IViewControlled* binding) override;
};

class EditorTestController : public GestureController
{
public:
    using GestureController::GestureController;
    int32_t GetDiscreteIndex() const override
    {
        return WrapperLib::GetDiscreteIndexOf(GetItemCount(), GetValue());
    }
};

inline std::unique_ptr<IParameterController>
EditorTestModel::CreateParameterController(uint32_t paramId, void*, IViewControlled* binding)
{
    calls.push_back("create " + std::to_string(paramId));
    return std::make_unique<EditorTestController>(*this, paramId, binding);
}

// The editors re-point their knobs, which the plug-in's builder allows.
class EditorViewBuilder : public SliderTesting::ModelViewBuilder
{
public:
    using ModelViewBuilder::ModelViewBuilder;
    void RebindParameterController(IParameterController& controller, uint32_t paramId) override
    {
        model.RebindParameterController(controller, paramId);
    }
};

// An owner standing still at fixed bounds.
class EditorTestOwner : public IModulationEditor::OwnerComp
{
public:
    explicit EditorTestOwner(juce::Rectangle<int> bounds, int32_t index = 0) : bounds(bounds), index(index) {}
    bool IsMouseOverGroup() override { return hovered; }
    int32_t GetIndex() override { return index; }
    juce::Rectangle<int> GetBounds() override { return bounds; }
    juce::Component* GetComponent() override { return &component; }

    juce::Rectangle<int> bounds;
    int32_t index;
    bool hovered = false;
    juce::Component component;
};

// A dragged modulation source that says where the drag is.
class EditorTestDragSource : public juce::Component, public IDragSource
{
public:
    explicit EditorTestDragSource(int32_t source) : source(source) {}
    void DragEnded() override {}
    int32_t GetSourceIndex() override { return source; }
    bool IsDraggedOver(juce::Component* component) override
    {
        return component != nullptr && component == over;
    }

    int32_t source;
    juce::Component* over = nullptr;
};

// A view of modulation editors over a model of parameters, in a 400 x 300
// root.
class ModulationEditorRig : public ::testing::Test
{
protected:
    ModulationEditorRig() { root.setBounds(0, 0, 400, 300); }

    // "None" then "Src1" ... one item per source.
    static std::vector<std::string> SourceSelector(int sources)
    {
        std::vector<std::string> items{"None"};
        for (int s = 1; s <= sources; ++s)
            items.push_back("Src" + std::to_string(s));
        return items;
    }

    // Slot j of destination d: amount "A<id>" at 100 + 10d + j, at no
    // modulation, and source selector "S<id>" at 200 + 10d + j, on none.
    void AddSlotParams(uint32_t dests, uint32_t slots, int sources)
    {
        const std::vector<std::string> selector = SourceSelector(sources);
        for (uint32_t d = 0; d < dests; ++d)
            for (uint32_t j = 0; j < slots; ++j)
            {
                model.params[100 + 10 * d + j] = {
                    "A" + std::to_string(100 + 10 * d + j), {}, 0.5f, 0.5f, 0, {}};
                model.params[200 + 10 * d + j] = {
                    "S" + std::to_string(200 + 10 * d + j), selector, 0.0f, 0.0f, 0, {}};
            }
    }

    // Builds components as the view's only content; the builder's error.
    std::string Build(const std::string& components)
    {
        const std::string main = folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" +
                                                              components + "</components></rootnode>");
        root.ClearRecordedChildren();
        builder = std::make_unique<EditorViewBuilder>(root, model);
        builder->BuildUI(main);
        return builder->GetLastError();
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    EditorTestModel model;
    DeclarativeUI::SmartComponent root{"root"};
    std::unique_ptr<EditorViewBuilder> builder;
};

inline juce::DragAndDropTarget::SourceDetails EditorTestDragOf(juce::Component& source)
{
    return juce::DragAndDropTarget::SourceDetails({}, &source, {});
}

} // namespace Brenvik::JuceBrenvikLib::ModulationEditorTesting
