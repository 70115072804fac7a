#include "wrapperlib/src/GUI/JucedUIBuilder.h"

namespace Brenvik::WrapperLib
{

JucedUIBuilder::JucedUIBuilder(PresetManager* presetManager,
                               JuceBrenvikLib::MidiConfigManager* midiAssignmentManager,
                               juce::Component* rootComponent, uint32_t slot, BaseController* controller,
                               InstrumentParamDescArray* paramDescriptors, ParamMappingMgr* paramMappingMgr)
    : UIBuilder(presetManager, midiAssignmentManager, rootComponent, static_cast<int32_t>(slot)),
      mController(controller), mParamDescriptors(paramDescriptors), mParamMappingMgr(paramMappingMgr), mSlot(slot)
{
}

JucedUIBuilder::~JucedUIBuilder() = default;

} // namespace Brenvik::WrapperLib
