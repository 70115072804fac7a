/*
 * Creates the widget builder for one slot and wires it to the controller's presets, MIDI
 * assignments and parameter mapping.
 */
#include "morv/src/controller/MorvControllerEditor.h"

#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "morv/src/controller/MorvUIBuilder.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/MissingPresetManager.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::Morv
{

WrapperLib::UIBuilderPtr MorvControllerEditor::MakeUIBuilder(int32_t slot, const std::string&,
                                                             juce::Component* root)
{
    WrapperLib::BaseController& controller = GetController();
    WrapperLib::PresetManager* presetManager = controller.GetPresetManager();
    // Checked before anything is allocated, so a failure leaves no half-made builder behind.
    if (presetManager == nullptr)
        throw WrapperLib::MissingPresetManager();
    // The dynamic_cast gives null if the config manager lacks the assignment interface, and that
    // null is passed on; only a missing preset manager throws here. Each call makes a new builder,
    // owned by the returned pointer.
    return WrapperLib::UIBuilderPtr(new MorvUIBuilder(presetManager,
                                                      dynamic_cast<JuceBrenvikLib::IMidiAssignmentManager*>(
                                                          &controller.GetMidiLearn().GetMidiConfigManager()),
                                                      root, static_cast<uint32_t>(slot), &controller,
                                                      WrapperLib::InstrumentParamDescArray::GetInstance(),
                                                      &controller.GetParamMappingMgr()));
}

} // namespace Brenvik::Morv
