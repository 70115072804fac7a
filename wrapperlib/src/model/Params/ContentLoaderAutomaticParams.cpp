#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/HostApplication.h"
#include "wrapperlib/src/model/Params/ParametersParsingHelper.h"

namespace Brenvik::WrapperLib
{
namespace
{

constexpr uint32_t kMappingSlotCount = 20;
constexpr int32_t kPolyLimiterMaximum = 512;
constexpr int32_t kPolyBudgetMaximum = 1000;

// Builds the loader's own internal parameters on fresh descriptors: internal,
// not MIDI assignable, not sent to the engine unless said otherwise.
class AutomaticParamBuilder
{
public:
    AutomaticParamBuilder(ContentLoader::ParametersParsingHelper& helper, const ProcessorDescriptor& main)
        : mHelper(helper), mDescriptors(*helper.GetDescriptors()), mMain(main)
    {
    }

    ParamDescriptor Fresh(const std::string& name, uint64_t storedFlags, uint64_t extraFlags) const
    {
        ParamDescriptor descriptor;
        descriptor.mName = name;
        descriptor.mTransmission = kNotTransmitted;
        descriptor.mStorageFlags = storedFlags | extraFlags;
        return descriptor;
    }

    ParamDescriptor Float(const std::string& name, float defaultValue, uint64_t storedFlags,
                          uint64_t extraFlags) const
    {
        ParamDescriptor descriptor = Fresh(name, storedFlags, extraFlags);
        descriptor.mDefaultValue.SetFloat(defaultValue);
        return descriptor;
    }

    ParamDescriptor Data(const std::string& name, uint64_t size, uint64_t storedFlags,
                         uint64_t extraFlags) const
    {
        ParamDescriptor descriptor = Fresh(name, storedFlags, extraFlags);
        descriptor.mDefaultValue.SetData(nullptr, size);
        return descriptor;
    }

    void SetItems(ParamDescriptor& descriptor, const std::vector<std::string>& names) const
    {
        ItemList* list = mDescriptors.AddItemList();
        list->mNames = names;
        list->mValues.reserve(names.size());
        for (size_t index = 0; index < names.size(); ++index)
            list->mValues.push_back(static_cast<int32_t>(index));
        descriptor.mItemList = list;
        descriptor.mIsDiscrete = true;
    }

    // "None", then the numbers 1 to maximum, each worth its own number.
    void SetCountItems(ParamDescriptor& descriptor, int32_t maximum) const
    {
        std::vector<std::string> names;
        names.reserve(static_cast<size_t>(maximum) + 1);
        names.emplace_back("None");
        for (int32_t number = 1; number <= maximum; ++number)
            names.push_back(std::to_string(number));
        SetItems(descriptor, names);
    }

    void SendToMain(ParamDescriptor& descriptor) const
    {
        descriptor.mTransmission = kToProcessor;
        descriptor.mProcessorIndex = mMain.processorId;
        descriptor.mProcessorParamName = descriptor.mName;
    }

    void Insert(ParamDescriptor descriptor)
    {
        mHelper.InsertDescriptor(std::move(descriptor));
        ++mInserted;
    }

    // Rows the contents file may have declared itself; its declaration wins.
    bool IsDeclared(const std::string& name) const
    {
        if (!mDescriptors.FindParamIndex(name))
            return false;
        BRENVIK_LOG(
            "description", kLogWarning, "Internal parameter ", name,
            " is automatically added on the ContentLoader - please remove it from the param xml file");
        return true;
    }

    uint32_t Inserted() const { return mInserted; }

private:
    ContentLoader::ParametersParsingHelper& mHelper;
    ParameterDescriptors& mDescriptors;
    const ProcessorDescriptor& mMain;
    uint32_t mInserted = 0;
};

std::vector<std::string> MidiChannelNames()
{
    std::vector<std::string> names{"All"};
    for (int channel = 1; channel <= 16; ++channel)
        names.push_back(std::to_string(channel));
    return names;
}

const std::vector<std::string> kOffOn{"Off", "On"};

constexpr uint64_t kNotStored = 0;
constexpr uint64_t kNoExtra = 0;
constexpr uint64_t kNsm = kDoesNotSetModified;
constexpr uint64_t kNsmIol = kDoesNotSetModified | kIgnoredOnLoad;

void AddMidiAndLearnParams(AutomaticParamBuilder& builder)
{
    if (!builder.IsDeclared("CPU"))
        builder.Insert(builder.Float("CPU", 0.0f, kNotStored, kNsm));
    if (!builder.IsDeclared("MIDI Channel"))
    {
        ParamDescriptor channel =
            builder.Float("MIDI Channel", 0.0f, kSavedInState | kSavedInPreferences, kNsm);
        builder.SetItems(channel, MidiChannelNames());
        channel.mDescription = "Defines the instrument input MIDI channel";
        builder.Insert(std::move(channel));
    }
    if (!builder.IsDeclared("MIDI Assign"))
    {
        ParamDescriptor assign = builder.Float("MIDI Assign", 0.0f, kNotStored, kNsmIol);
        builder.SetItems(assign, kOffOn);
        assign.mDescription = "Enables the MIDI learn mode";
        builder.Insert(std::move(assign));
    }
    if (!builder.IsDeclared("ParamIdMidiAssignmentChanged"))
        builder.Insert(builder.Data("ParamIdMidiAssignmentChanged", 24, kNotStored, kNsmIol));
    if (!builder.IsDeclared("CurrentParamIdSelectedForMidiCCAssignment"))
        builder.Insert(
            builder.Float("CurrentParamIdSelectedForMidiCCAssignment", -1.0f, kNotStored, kNsmIol));
}

void AddMacroMappingParams(AutomaticParamBuilder& builder)
{
    ParamDescriptor mapping = builder.Fresh("", kSavedInState | kSavedInPreset, kNoExtra);
    // No macro is mapped yet: slot -1.
    const int32_t unmapped = -1;
    mapping.mDefaultValue.SetData(&unmapped, sizeof(unmapped));
    mapping.SetMappingRole(MappingRole::kMappingParam);
    for (const std::string_view stem : {"__Mapped__", "__HW_Mapped__"})
    {
        for (uint32_t slot = 0; slot < kMappingSlotCount; ++slot)
        {
            mapping.mName = std::string(stem) + std::to_string(slot);
            mapping.mDisplayName = mapping.mName;
            builder.Insert(mapping);
        }
    }
}

void AddHardwareAndHostParams(AutomaticParamBuilder& builder, const std::vector<std::string>& controllerNames)
{
    ParamDescriptor controller = builder.Fresh("MIDI Controller", kNotStored, kIgnoredOnLoad);
    builder.SetItems(controller, controllerNames.empty()
                                     ? std::vector<std::string>{std::string(kNoMidiControllerItem)}
                                     : controllerNames);
    controller.mVstFlags = kVstReadOnly;
    controller.mDescription = "Sets the MIDI Controller type for the MIDI mapping";
    builder.Insert(std::move(controller));

    ParamDescriptor controllerName = builder.Data("MidiControllerName", 32, kSavedInState, kNsm);
    controllerName.mVstFlags = kVstReadOnly;
    builder.Insert(std::move(controllerName));

    builder.Insert(builder.Data("Hardware Display", 1024, kNotStored, kNsm));
    builder.Insert(builder.Float("Preview Mode", 0.0f, kNotStored, kNsm));

    ParamDescriptor filterDisplay =
        builder.Float("Hardware DorvelMk2 Filter Display", 0.0f, kNotStored, kNsm);
    builder.SetItems(filterDisplay,
                     {"Off", "Btn1", "Btn2", "Btn3", "Btn4", "Btn5", "Btn6", "Btn7", "Btn8", "Btn9"});
    builder.Insert(std::move(filterDisplay));

    ParamDescriptor filterMode = builder.Float("Hardware DorvelMk2 Filter Mode", 0.0f, kNotStored, kNsm);
    builder.SetItems(filterMode, {"Category", "Preset"});
    builder.Insert(std::move(filterMode));

    ParamDescriptor takeOver = builder.Float("MIDITakeOverMode", 1.0f, kSavedInPreferences, kNsm);
    builder.SetItems(takeOver, {"None", "Hook", "Scale"});
    takeOver.mDisplayName = "Fader Pick-Up Mode";
    builder.Insert(std::move(takeOver));

    ParamDescriptor guiVisible = builder.Float("GUI Visible", 0.0f, kNotStored, kNsm);
    builder.SetItems(guiVisible, kOffOn);
    builder.SendToMain(guiVisible);
    builder.Insert(std::move(guiVisible));

    ParamDescriptor hostType = builder.Float("PluginHostType", 0.0f, kNotStored, kNsm);
    builder.SetItems(hostType,
                     std::vector<std::string>(HostApplicationNames.begin(), HostApplicationNames.end()));
    hostType.mProcessorParamName = "PluginHostType";
    builder.Insert(std::move(hostType));
}

void AddPolyphonyAndAccessibilityParams(AutomaticParamBuilder& builder)
{
    ParamDescriptor limiter = builder.Float("PolyLimiter", 0.0f, kNotStored, kNsm);
    builder.SetCountItems(limiter, kPolyLimiterMaximum);
    builder.SendToMain(limiter);
    builder.Insert(std::move(limiter));

    ParamDescriptor budget = builder.Float("PolyBudget", 0.0f, kNotStored, kNsm);
    builder.SetCountItems(budget, kPolyBudgetMaximum);
    builder.SendToMain(budget);
    builder.Insert(std::move(budget));

    ParamDescriptor maxCpu = builder.Float("PolyMaxAllowedCPU", 0.0f, kNotStored, kNsm);
    maxCpu.mIsDiscrete = false;
    builder.SendToMain(maxCpu);
    builder.Insert(std::move(maxCpu));

    ParamDescriptor mappingChanged = builder.Float("HardwareMappingChanged", 0.0f, kSavedInPreset, kNoExtra);
    builder.SetItems(mappingChanged, kOffOn);
    builder.Insert(std::move(mappingChanged));

    ParamDescriptor accessibility = builder.Float("EnableAccessibility", 1.0f, kNotStored, kNsmIol);
    builder.SetItems(accessibility, kOffOn);
    accessibility.mProcessorParamName = "EnableAccessibility";
    builder.Insert(std::move(accessibility));

    for (const auto& [name, displayName] :
         {std::pair{"HardwareReceiveSoftConnect", "Hardware Receive Soft Connect"},
          std::pair{"HardwareSendSoftConnect", "Hardware Send Soft Connect"}})
    {
        ParamDescriptor softConnect = builder.Float(name, 1.0f, kNotStored, kNsmIol);
        builder.SetItems(softConnect, kOffOn);
        softConnect.mVstFlags = kVstReadOnly;
        softConnect.mDisplayName = displayName;
        builder.Insert(std::move(softConnect));
    }

    builder.Insert(builder.Float("WarnSafetyClip", 0.0f, kNotStored, kNsm));

    ParamDescriptor globalChannel =
        builder.Float("GlobalInputMidiChannel", 0.0f, kSavedInState | kSavedInPreferences, kNsm);
    builder.SetItems(globalChannel, MidiChannelNames());
    globalChannel.mDescription = "Defines the global input MIDI channel";
    builder.Insert(std::move(globalChannel));
}

} // namespace

void ContentLoader::AddAutomaticInternalParams(ParametersParsingHelper& helper)
{
    const std::string& mainName = helper.GetDefaultProcessorInstance();
    const ProcessorDescriptor& mainProcessor =
        ProcessorDescriptors::GetInstance()->FindByInstanceName(mainName);
    if (mainProcessor.instanceName.empty())
    {
        BRENVIK_LOG("description", kLogError, "ProcessorDescriptors: processor not found: ", mainName);
        BRENVIK_THROW("No main processor !");
    }

    AutomaticParamBuilder builder(helper, mainProcessor);
    AddMidiAndLearnParams(builder);
    if (mHalvecParams)
        AddMacroMappingParams(builder);
    AddHardwareAndHostParams(builder, mControllerNames);
    AddPolyphonyAndAccessibilityParams(builder);

    // Lookups tell these parameters from the file's by their count.
    helper.GetDescriptors()->SetLoaderParamCounts(builder.Inserted(),
                                                  ParameterDescriptors::kDefaultLoaderVstParamCount);
}

} // namespace Brenvik::WrapperLib
