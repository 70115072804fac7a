/*
 * Test doubles that stand in for the plug-in's parameter model, view builder, editor owner and
 * drag source. The model makes the controllers and logs each creation, and the builder passes
 * rebinding on to that model. Owner and drag source do no work of their own: they answer from
 * public fields, which a test sets before it exercises an editor.
 */
#pragma once

#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/actions/IDragSource.h"
#include "jucebrenviklib/src/actions/IModulationEditor.h"
#include "jucebrenviklib/src/widgets/sliders/ISliderTestSupport.h"
#include "wrapperlib/src/GUI/JucedGuiParamController.h"

// Fixtures shared by the tests of the modulation editors.
namespace Brenvik::JuceBrenvikLib::ModulationEditorTesting
{

using SliderTesting::GestureController;
using SliderTesting::GestureControllerGenerator;

// Controllers that read discrete indexes as the plug-in's do.
class EditorTestModel : public GestureControllerGenerator
{
public:
    // Defined further down, because it constructs an EditorTestController, which must be a
    // complete type by then.
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t paramId, void*,
                                                                    IViewControlled* binding) override;
};

class EditorTestController : public GestureController
{
public:
    using GestureController::GestureController;
    // Worked out from the item count and the current value on each call, so no index is stored
    // that could fall out of step with the value.
    int32_t GetDiscreteIndex() const override { return WrapperLib::GetDiscreteIndexOf(GetItemCount(), GetValue()); }
};

inline std::unique_ptr<IParameterController> EditorTestModel::CreateParameterController(uint32_t paramId, void*,
                                                                                 IViewControlled* binding)
{
    // Creating parameter 7 logs "create 7", before the controller itself is constructed.
    calls.push_back("create " + std::to_string(paramId));
    return std::make_unique<EditorTestController>(*this, paramId, binding);
}

// The editors re-point their knobs, which the plug-in's builder allows.
class EditorViewBuilder : public SliderTesting::ModelViewBuilder
{
public:
    using ModelViewBuilder::ModelViewBuilder;
    // The controller object stays the same and is only handed to the model with a new paramId, so
    // no "create" entry is logged here.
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
    // The pointer is to a member, so it is valid only as long as this owner lives.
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
    // The null test comes first because over starts as null: without it, asking about a null
    // component would answer true before a test sets over.
    bool IsDraggedOver(juce::Component* component) override { return component != nullptr && component == over; }

    int32_t source;
    juce::Component* over = nullptr;
};

inline juce::DragAndDropTarget::SourceDetails EditorTestDragOf(juce::Component& source)
{
    // Description and position stay empty, so code under test can only recognise the drag by its
    // source component, which must outlive the use of the result.
    return juce::DragAndDropTarget::SourceDetails({}, &source, {});
}

} // namespace Brenvik::JuceBrenvikLib::ModulationEditorTesting
