#pragma once

#include <cstdint>

#include "jucebrenviklib/src/DeclarativeUI/UIBuilder.h"

namespace Brenvik::WrapperLib
{

class BaseController;
class InstrumentParamDescArray;
class ParamMappingMgr;

// The plug-in's UI builder of one slot editor: the builder that knows the
// controller, its parameter descriptors and its mapping manager.
class JucedUIBuilder : public JuceBrenvikLib::DeclarativeUI::UIBuilder
{
public:
    // None of the pointers is owned.
    JucedUIBuilder(PresetManager* presetManager, JuceBrenvikLib::MidiConfigManager* midiAssignmentManager,
                   juce::Component* rootComponent, uint32_t slot, BaseController* controller,
                   InstrumentParamDescArray* paramDescriptors, ParamMappingMgr* paramMappingMgr);
    ~JucedUIBuilder() override;

    BaseController* GetController() const { return mController; }
    InstrumentParamDescArray* GetParamDescriptors() const { return mParamDescriptors; }
    ParamMappingMgr* GetParamMappingMgr() const { return mParamMappingMgr; }
    uint32_t GetSlot() const { return mSlot; }

private:
    BaseController* mController;
    InstrumentParamDescArray* mParamDescriptors;
    ParamMappingMgr* mParamMappingMgr;
    uint32_t mSlot;
};

} // namespace Brenvik::WrapperLib
