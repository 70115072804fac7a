#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"

namespace Brenvik::WrapperLib
{

class BaseController;
class InstrumentParamDescArray;
class ParamMappingMgr;

// The plug-in's UI builder of one slot editor: the builder that knows the
// controller, its parameter descriptors and its mapping manager, and binds
// widgets to the parameters of its slot.
class JucedUIBuilder : public JuceBrenvikLib::DeclarativeUI::UIBuilder
{
public:
    // Build flag: a parameter name that the slot does not know is an error.
    static constexpr uint32_t kStrictParameterNames = 2;

    // None of the pointers is owned.
    JucedUIBuilder(PresetManager* presetManager,
                   JuceBrenvikLib::IMidiAssignmentManager* midiAssignmentManager,
                   juce::Component* rootComponent, uint32_t slot, BaseController* controller,
                   InstrumentParamDescArray* paramDescriptors, ParamMappingMgr* paramMappingMgr);
    ~JucedUIBuilder() override;

    BaseController* GetController() const { return mController; }
    InstrumentParamDescArray* GetParamDescriptors() const { return mParamDescriptors; }
    ParamMappingMgr* GetParamMappingMgr() const { return mParamMappingMgr; }
    uint32_t GetSlot() const { return mSlot; }

    std::unique_ptr<JuceBrenvikLib::IParameterController>
    CreateParameterController(uint32_t paramId, void* widget,
                              JuceBrenvikLib::IViewControlled* binding) override;
    // Moves a controller of this builder, with its listener registration.
    void RebindParameterController(JuceBrenvikLib::IParameterController& controller,
                                   uint32_t paramId) override;
    // The identifier of the named parameter of this slot; internal tells
    // (out) whether it is an internal one. An unknown name gives
    // kInvalidParamId, or throws under kStrictParameterNames.
    uint32_t ResolveParameterId(const std::string& componentName, const std::string& parameterName,
                                bool& internal) const override;

    // Writes the slot's parameters (name, id, value and items) to
    // "param.txt" on the desktop; with includeMidiCcHelpers 0 the MIDI CC
    // helpers are left out. A file that cannot be written gives nothing.
    void WriteParameterInfos(int32_t includeMidiCcHelpers) override;
    // The path WriteParameterInfos writes to.
    static std::string GetParameterInfosPath();

    // The wrapper's own widgets ("param-selector", "macro-content-panel");
    // null for any other tag. Product builders call it before their own.
    JuceBrenvikLib::DeclarativeUI::SmartComponent*
    CreateWrapperComponent(const XmlNode* node, const std::string& name, ParamMappingMgr* mappingMgr,
                           JuceBrenvikLib::DeclarativeUI::SShared& shared);
    JuceBrenvikLib::DeclarativeUI::SmartComponent* CreateProductComponent(const void* node,
                                                                          const std::string& name) override;

    // The view files' sound-design constant and the stored skin choice come
    // from the preset manager.
    bool IsSoundDesignMode() const override;
    bool GetSlotPreference(const std::string& key, std::string& value, int32_t slot) const override;
    void SetSlotPreference(const std::string& key, const std::string& value, bool flag,
                           int32_t slot) override;

private:
    BaseController& Controller() const;

    BaseController* mController;
    InstrumentParamDescArray* mParamDescriptors;
    ParamMappingMgr* mParamMappingMgr;
    uint32_t mSlot;
};

} // namespace Brenvik::WrapperLib
