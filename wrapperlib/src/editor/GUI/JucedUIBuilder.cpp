/*
 * Ties the widgets of one slot editor to the plug-in's parameters. A name is looked up in the
 * instrument the slot holds at that moment and becomes an id carrying slot and index; such ids
 * select the parameter that a controller is made for or later moved to. The parameter dump builds
 * its ids the same way. Parameter work goes through one accessor that throws without a controller,
 * whereas a missing preset manager or mapping manager is tolerated.
 */
#include "wrapperlib/src/editor/GUI/JucedUIBuilder.h"

#include <fstream>
#include <iomanip>

#include "basictools/CException.h"
#include "basictools/files/SystemFolders.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/editor/GUI/JucedGuiParamController.h"
#include "wrapperlib/src/editor/Macros/MacroContentPanel.h"
#include "wrapperlib/src/editor/Macros/ParamSelector.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

// Null pointers are stored unchecked. A missing controller shows up at the first call that needs
// it, and a missing mapping manager leads to placeholder widgets.
JucedUIBuilder::JucedUIBuilder(PresetManager* presetManager,
                               JuceBrenvikLib::IMidiAssignmentManager* midiAssignmentManager,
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
    return std::make_unique<JucedGuiParamController>(&controller.GetParameters(), paramId, widget, binding,
                                                     &controller.GetParamDescriptorById(paramId),
                                                     mParamMappingMgr);
}

void JucedUIBuilder::RebindParameterController(JuceBrenvikLib::IParameterController& controller,
                                               uint32_t paramId)
{
    // Retarget is called on the concrete class. Any other implementation of the interface casts to
    // null and is refused before anything has changed.
    auto* juced = dynamic_cast<JucedGuiParamController*>(&controller);
    if (juced == nullptr)
        BRENVIK_THROW("Parameter controller " + std::to_string(controller.GetInterfaceParamId()) +
                      " was not made by this UI builder");
    juced->Retarget(paramId, &Controller().GetParamDescriptorById(paramId));
}

uint32_t JucedUIBuilder::ResolveParameterId(const std::string& componentName,
                                            const std::string& parameterName, bool& internal) const
{
    const int32_t instrument = Controller().GetParameters().GetSlotInstrumentId(mSlot);
    // A negative id means that the slot holds no instrument. Cast to unsigned it would become a
    // huge number, so the search is skipped and the name counts as unknown.
    const std::optional<uint32_t> index =
        instrument >= 0
            ? ParameterDescriptors::FindParamIdByName(static_cast<uint32_t>(instrument), parameterName)
            : std::nullopt;
    // Only a name that was found writes internal. For an unknown one the caller's value stays, and
    // the exception below uses it to choose between "Internal" and "Vst".
    if (index)
    {
        internal = (*index & kInternalParamFlag) != 0;
        // Index 2 in slot 2 becomes 2 * 1000000 + 2 = 2000002. An internal index keeps its flag
        // bit: internal index 0 there gives 2147483648 + 2000000 = 2149483648.
        return MakeParamId(mSlot, *index);
    }
    if ((GetBuildFlags() & kStrictParameterNames) != 0)
        BRENVIK_THROW(std::string(internal ? "Internal" : "Vst") + " Parameter (name:" + parameterName +
                      ",idx:-1) not defined for component " + componentName);
    return kInvalidParamId;
}

namespace
{

constexpr const char* kParamInfosHelperMark = "MIDI CC helper ";

// One line of the parameter dump, then the items of a list parameter.
void WriteParamInfosLine(std::ofstream& out, const ParamDescriptor& descriptor, uint32_t id,
                         BaseController& controller)
{
    // Stays 0 when the parameter is missing or its value is not a float; the line is written all
    // the same.
    float value = 0.0f;
    if (const BaseParameter* parameter = controller.GetParameters().GetParameter(id))
    {
        if (parameter->GetValue().IsFloat())
            value = parameter->GetValue().GetFloat();
        else
            BRENVIK_LOG("internal", kLogError, "GetFloat called on a ParamValue containing data.");
    }
    // setw holds for the next item only, hence one per column. Widths are minimums: the seven
    // digits of 2000000 exceed the 6 and shift the rest of the line.
    out << std::left << "Param: " << std::setw(20) << descriptor.mName << " - Id:" << std::setw(6) << id
        << " - Val: " << std::setw(6) << value << std::endl;
    if (descriptor.mItemList != nullptr)
    {
        for (const std::string& item : descriptor.mItemList->mNames)
            out << " ---- " << item << "\n";
    }
}

} // namespace

std::string JucedUIBuilder::GetParameterInfosPath()
{
    std::string desktop;
    GetSystemFolder(kSystemFolderDesktop, desktop);
    return desktop + "/param.txt";
}

void JucedUIBuilder::WriteParameterInfos(int32_t includeMidiCcHelpers)
{
    // Fetched before the file is opened, so that a missing controller throws while an earlier dump
    // is still intact.
    BaseController& controller = Controller();
    // A file that cannot be opened drops every write.
    std::ofstream out(GetParameterInfosPath(), std::ios::out | std::ios::trunc);
    BRENVIK_LOG("gui", kLogNotice, "Parameters Infos");
    const int32_t instrument = controller.GetParameters().GetSlotInstrumentId(mSlot);
    // With no descriptors the file ends up empty, since opening it has already cut off the old
    // content.
    const ParameterDescriptors* descriptors =
        instrument > 0 ? ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument)) : nullptr;
    if (descriptors != nullptr)
    {
        // The ids carry the slot, so that each line shows this slot's value.
        const std::vector<ParamDescriptor>& vst = descriptors->GetVstParamDescriptors();
        for (uint32_t i = 0; i < vst.size(); ++i)
        {
            // The mark may stand anywhere in the name and ends in a space: "MIDI CC helper 7" is
            // skipped, "Last MIDI CC helper" is kept. Skipping does not renumber, as i still
            // counts the entry left out.
            if (includeMidiCcHelpers == 0 && vst[i].mName.find(kParamInfosHelperMark) != std::string::npos)
                continue;
            WriteParamInfosLine(out, vst[i], MakeParamId(mSlot, i), controller);
        }
        const std::vector<ParamDescriptor>& internal = descriptors->GetInternalParamDescriptors();
        // Internal parameters count from 0 again; the flag keeps their ids apart from the VST
        // ones. The helper filter does not apply to them.
        for (uint32_t j = 0; j < internal.size(); ++j)
            WriteParamInfosLine(out, internal[j], MakeParamId(mSlot, j | kInternalParamFlag), controller);
    }
    BRENVIK_LOG("gui", kLogNotice, "Parameters Infos Done");
}

JuceBrenvikLib::DeclarativeUI::SmartComponent*
JucedUIBuilder::CreateWrapperComponent(const XmlNode* node, const std::string& name,
                                       ParamMappingMgr* mappingMgr,
                                       JuceBrenvikLib::DeclarativeUI::SShared& shared)
{
    const std::string_view tag = node != nullptr ? NameOf(node) : std::string_view();
    // Tested before the manager, so that a foreign tag, or the empty one of a null node, gives
    // null and no placeholder even when there is no mapping manager.
    if (tag != "param-selector" && tag != "macro-content-panel")
        return nullptr;
    // A builder without a controller has no mapping: the view still builds,
    // with a plain component in the widget's place.
    if (mappingMgr == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "No mapping manager for the ", std::string(tag), " ", name);
        return new JuceBrenvikLib::DeclarativeUI::SmartComponent(name);
    }
    if (tag == "param-selector")
        return ParamSelector::Create(node, name, *mappingMgr, shared);
    return new MacroContentPanel(name, *mappingMgr);
}

JuceBrenvikLib::DeclarativeUI::SmartComponent* JucedUIBuilder::CreateProductComponent(const void* node,
                                                                                      const std::string& name)
{
    return CreateWrapperComponent(static_cast<const XmlNode*>(node), name, mParamMappingMgr, GetShared());
}

bool JucedUIBuilder::IsSoundDesignMode() const
{
    PresetManager* presetManager = GetPresetManager();
    return presetManager != nullptr && presetManager->IsSoundDesignMode();
}

// Without a preset manager value is left untouched, so read it only after a true result. The slot
// argument counts here, not mSlot.
bool JucedUIBuilder::GetSlotPreference(const std::string& key, std::string& value, int32_t slot) const
{
    PresetManager* presetManager = GetPresetManager();
    return presetManager != nullptr && presetManager->GetSlotPreferenceText(key, value, slot);
}

void JucedUIBuilder::SetSlotPreference(const std::string& key, const std::string& value, bool flag,
                                       int32_t slot)
{
    if (PresetManager* presetManager = GetPresetManager())
        presetManager->SetSlotPreferenceText(key, value, flag, slot);
}

} // namespace Brenvik::WrapperLib
