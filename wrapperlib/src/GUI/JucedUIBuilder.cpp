/*
 * Ties declared widgets to the parameters of one slot: names become parameter ids, and ids become
 * controllers bound to the plug-in's controller. A builder first resolves a name, then creates a
 * parameter controller for the id, and can later point that same controller at another id. Each of
 * these steps reaches the plug-in's controller through Controller(), so a builder made without one
 * fails with an exception that names the slot.
 */
#include "wrapperlib/src/GUI/JucedUIBuilder.h"

#include "basictools/CException.h"
#include "wrapperlib/src/GUI/JucedGuiParamController.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

JucedUIBuilder::JucedUIBuilder(PresetManager* presetManager,
                               JuceBrenvikLib::MidiConfigManager* midiAssignmentManager,
                               juce::Component* rootComponent, uint32_t slot, BaseController* controller,
                               InstrumentParamDescArray* paramDescriptors, ParamMappingMgr* paramMappingMgr)
    : UIBuilder(presetManager, midiAssignmentManager, rootComponent, static_cast<int32_t>(slot)),
      mController(controller), mParamDescriptors(paramDescriptors), mParamMappingMgr(paramMappingMgr),
      mSlot(slot)
{
}

JucedUIBuilder::~JucedUIBuilder() = default;

BaseController& JucedUIBuilder::Controller() const
{
    if (mController == nullptr)
        BRENVIK_THROW("UI builder of slot " + std::to_string(mSlot) + " has no controller");
    return *mController;
}

std::unique_ptr<JuceBrenvikLib::IParameterController>
JucedUIBuilder::CreateParameterController(uint32_t paramId, void* widget,
                                          JuceBrenvikLib::IViewControlled* binding)
{
    BaseController& controller = Controller();
    return std::make_unique<JucedGuiParamController>(
        &controller, paramId, widget, binding, &controller.GetParamDescriptorById(paramId), mParamMappingMgr);
}

void JucedUIBuilder::RebindParameterController(JuceBrenvikLib::IParameterController& controller,
                                               uint32_t paramId)
{
    // Retarget belongs to the concrete class, so a controller of another kind is refused with an
    // exception before anything is changed.
    auto* juced = dynamic_cast<JucedGuiParamController*>(&controller);
    if (juced == nullptr)
        BRENVIK_THROW("Parameter controller " + std::to_string(controller.GetInterfaceParamId()) +
                      " was not made by this UI builder");
    // Id and descriptor are handed over together, so that the name and range shown belong to the
    // new parameter.
    juced->Retarget(paramId, &Controller().GetParamDescriptorById(paramId));
}

// On success internal is an output, set from the flag in the found index. On failure it keeps the
// caller's value, which then picks the first word of the error, as in "Vst Parameter
// (name:Nope,idx:-1) not defined for component knob".
uint32_t JucedUIBuilder::ResolveParameterId(const std::string& componentName,
                                            const std::string& parameterName, bool& internal) const
{
    const int32_t instrument = Controller().GetSlotInstrumentId(mSlot);
    // A negative id means that the slot has no instrument to search. It is tested before the cast,
    // which would turn -1 into a huge unsigned id.
    const std::optional<uint32_t> index =
        instrument >= 0
            ? ParameterDescriptors::FindParamIdByName(static_cast<uint32_t>(instrument), parameterName)
            : std::nullopt;
    if (index)
    {
        internal = (*index & kInternalParamFlag) != 0;
        // The index holds for the instrument alone; the slot is added here, so equal names in two
        // slots give different ids.
        return MakeParamId(mSlot, *index);
    }
    if ((GetBuildFlags() & kStrictParameterNames) != 0)
        BRENVIK_THROW(std::string(internal ? "Internal" : "Vst") + " Parameter (name:" + parameterName +
                      ",idx:-1) not defined for component " + componentName);
    return kInvalidParamId;
}

} // namespace Brenvik::WrapperLib
