/*
 * Builds the parameters that are reserved for the host, the keyboards, MPE and MIDI controllers,
 * and adds them to an instrument's tables. Constant tables list names and settings, small factory
 * functions turn each row into a ParamDescriptor, and AddReservedVstParams inserts the results
 * through the helper. The insertion order matters because a parameter's position counts: program
 * changes come first, then hardware controls, MPE parameters and, for the main instance, the MIDI
 * CC helpers. The MPE parameters are tied to the main processor, so that processor has to be
 * registered before the call.
 */
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "basictools/CException.h"
#include "basictools/files/PathUtils.h"
#include "basictools/log/CLog.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ParametersParsingHelper.h"

namespace Brenvik::WrapperLib
{
namespace
{

constexpr int32_t kMidiChannels = 16;
// The controller number MIDI assigns to brightness, shared by the per-channel series and the
// global parameter.
constexpr int32_t kBrightnessController = 74;

struct ControllerBinding
{
    const char* name;
    // A control change number from 0 to 127, or a ParameterDescriptors constant for pitch bend and
    // channel aftertouch, which MIDI sends as messages of their own.
    int32_t controller;
};

// The host's MIDI controllers that drive parameters the contents file
// declares under these names.
constexpr ControllerBinding kControllerBindings[] = {
    {"VST3_PitchBend", ParameterDescriptors::kPitchBendController},
    {"VST3_AfterTouch", ParameterDescriptors::kChannelAftertouchController},
    {"VST3_CtrlSustainOnOff", 64},
    {"VST3_CtrlSustenutoOnOff", 66},
    {"VST3_CtrlSoftPedalOnOff", 67},
    {"VST3_CtrlExpression", 11},
    {"VST3_CtrlModWheel", 1},
    {"VST3_CtrlBreath", 2},
    {"VST3_CtrlAllNotesOff", 123},
    {"VST3_CtrlAllSoundsOff", 120},
    {"VST3_CtrlOmniModeOff", 124},
    {"VST3_CtrlOmniModeOn", 125},
    {"VST3_CtrlPolyModeOnOff", 126},
    {"VST3_CtrlPolyModeOn", 127},
};

// One row per parameter. The row's position in the table sets the order of insertion, so a new row
// in the middle shifts the parameters after it.
struct HardwareControl
{
    const char* name;
    const char* displayName; // null: the name
    // False removes kMidiAssignable from the descriptor; true leaves the descriptor's default flag
    // alone.
    bool midiAssignable;
    float defaultValue;
};

// The parameters through which the maker's keyboards browse presets and
// drive their display.
constexpr HardwareControl kHardwareControls[] = {
    {"Select Preset Timeout", nullptr, false, 0.5f},
    {"Browse Preset", "Navigate through presets", true, 0.5f},
    {"Validate Preset", "Select Preset", true, 0.5f},
    {"Browse Filter", "Navigate through filters", true, 0.5f},
    {"Validate Filter", "Add/Remove selected filter", true, 0.5f},
    {"Select Multi Filter", nullptr, false, 0.5f},
    {"Clear Filters", nullptr, false, 0.5f},
    {"Active Filter Preset", nullptr, false, 0.5f},
    {"Active Filter Category", nullptr, false, 0.5f},
    {"Browse Back", nullptr, false, 0.5f},
    {"SendValuesToMIDIController", nullptr, false, 0.5f},
    {"Previous Preset", nullptr, true, 0.0f},
    {"Next Preset", nullptr, true, 0.0f},
    {"HW Controller Shift", nullptr, false, 0.0f},
    {"Select DorvelMk2 Filter", nullptr, false, 0.0f},
    {"Oct Minus", nullptr, false, 0.0f},
    {"Oct Plus", nullptr, false, 0.0f},
    {"HardwareSaveControl", "Saves the current preset", true, 0.0f},
    {"HardwareUndoControl", "Undo the last action", true, 0.0f},
    {"HardwareRedoControl", "Redo the last action", true, 0.0f},
    {"HardwareDisplayControl1", nullptr, false, 0.0f},
    {"HardwareDisplayControl2", nullptr, false, 0.0f},
    {"HardwareDisplayControl3", nullptr, false, 0.0f},
    {"HardwareDisplayControl4", nullptr, false, 0.0f},
    {"HardwareDisplayControl5", nullptr, false, 0.0f},
    {"HardwareDisplayControl6", nullptr, false, 0.0f},
    {"HardwareDisplayControl7", nullptr, false, 0.0f},
    {"HardwareDisplayControl8", nullptr, false, 0.0f},
    {"HardwareBackControl", nullptr, false, 0.0f},
};

// The instrument whose keyboard has no previous and next preset buttons.
constexpr const char* kInstrumentWithoutPresetButtons = "Keldra V";
// Zero-based positions in kHardwareControls: ten rows and "SendValuesToMIDIController" at 10 come
// before "Previous Preset" at 11. Both constants must follow when a row is added or removed above
// them.
constexpr size_t kPreviousPresetRow = 11;
constexpr size_t kNextPresetRow = 12;

struct MpeSeries
{
    // The channel number is appended, giving names from "MPE_PitchBend_0" to "MPE_PitchBend_15".
    const char* stem;
    // Lower end of the range; the upper end is 1 for the whole table. Pitch bend goes both ways
    // from its centre and so starts at -1.
    float min;
    int32_t controller;
};

constexpr MpeSeries kMpeSeries[] = {
    {"MPE_PitchBend_", -1.0f, ParameterDescriptors::kPitchBendController},
    {"MPE_Aftertouch_", 0.0f, ParameterDescriptors::kChannelAftertouchController},
    {"MPE_Brightness_", 0.0f, kBrightnessController},
};

// Commands and live values, never part of a saved sound.
void MakeUnstored(ParamDescriptor& descriptor)
{
    // Clears just the two saving flags, so flags set earlier on the descriptor survive.
    descriptor.mStorageFlags &= ~std::bitset<64>(kSavedInState | kSavedInPreset);
}

// The channel counts from 0 here, so the names run from "VST_ProgramChange_0" to
// "VST_ProgramChange_15".
ParamDescriptor MakeProgramChangeParam(int32_t channel, const ItemList* programs)
{
    ParamDescriptor descriptor;
    descriptor.mName = "VST_ProgramChange_" + std::to_string(channel);
    descriptor.mDisplayName = descriptor.mName;
    descriptor.mDefaultValue.SetFloat(0.0f);
    descriptor.mVstFlags = kVstProgramChange;
    descriptor.mTransmission = kNotTransmitted;
    MakeUnstored(descriptor);
    descriptor.mStorageFlags |= kIgnoredOnLoad;
    descriptor.mStorageFlags &= ~std::bitset<64>(kMidiAssignable);
    // The pointer is stored as given: the 16 channel parameters refer to one list, which has to
    // outlive them.
    descriptor.mItemList = programs;
    descriptor.mIsDiscrete = true;
    return descriptor;
}

ParamDescriptor MakeHardwareControlParam(const HardwareControl& control)
{
    ParamDescriptor descriptor;
    descriptor.mName = control.name;
    descriptor.mDisplayName = control.displayName != nullptr ? control.displayName : control.name;
    descriptor.mDefaultValue.SetFloat(control.defaultValue);
    descriptor.mVstFlags = kVstReadOnly;
    descriptor.mTransmission = kNotTransmitted;
    MakeUnstored(descriptor);
    descriptor.mStorageFlags |= kIgnoredOnLoad;
    // The flag is cleared here but not set anywhere in this function, so an assignable control
    // depends on ParamDescriptor having it by default.
    if (!control.midiAssignable)
        descriptor.mStorageFlags &= ~std::bitset<64>(kMidiAssignable);
    return descriptor;
}

// Unlike the other factories, this one sends its value to the processor, which is why it needs the
// processor's id and the parameter name used there.
ParamDescriptor MakeMpeParam(const std::string& name, float min, const ProcessorDescriptor& mainProcessor)
{
    ParamDescriptor descriptor;
    descriptor.mName = name;
    descriptor.mDisplayName = name;
    descriptor.mProcessorParamName = name;
    descriptor.mProcessorIndex = mainProcessor.processorId;
    descriptor.mTransmission = kToProcessor;
    descriptor.mVstFlags = kVstMidiCCHelper;
    descriptor.mMapping = MappingTools::CreatePotardMapping(1, -1, min, 1.0f, 0.0f, 0.0f);
    MakeUnstored(descriptor);
    descriptor.mStorageFlags |= kIgnoredOnLoad;
    descriptor.mStorageFlags &= ~std::bitset<64>(kMidiAssignable);
    return descriptor;
}

// The channel counts from 1 here, unlike in the program change and MPE names: controller 74 on the
// first channel is "MIDI CC helper 74 [1]".
ParamDescriptor MakeMidiCCHelperParam(int32_t channel, uint32_t controller)
{
    ParamDescriptor descriptor;
    descriptor.mName = "MIDI CC helper " + std::to_string(controller) + " [" + std::to_string(channel) + "]";
    descriptor.mDisplayName = descriptor.mName;
    // No controller value has been received yet.
    descriptor.mDefaultValue.SetFloat(-1.0f);
    // A controller value is not negative, so a reset to -1 cannot be mistaken for a received 0.
    descriptor.mResetValue = -1.0f;
    descriptor.mVstFlags = kVstMidiCCHelper;
    descriptor.mTransmission = kNotTransmitted;
    MakeUnstored(descriptor);
    return descriptor;
}

} // namespace

// Compares the whole name, case included, and ignores display names. The placeholders "Unused" and
// "Unused2" are not in the table and give false.
bool IsHardwareControlParam(const std::string& name)
{
    return std::any_of(std::begin(kHardwareControls), std::end(kHardwareControls),
                       [&](const HardwareControl& control) { return name == control.name; });
}

// Throws when the main processor is unknown. By then the program changes and hardware controls
// have been inserted, so a failed call leaves them in the tables.
void ContentLoader::AddReservedVstParams(ParametersParsingHelper& helper)
{
    ParameterDescriptors& descriptors = *helper.GetDescriptors();
    for (const ControllerBinding& binding : kControllerBindings)
        descriptors.AddMidiChannelParams(binding.name, binding.controller);

    BRENVIK_LOG("description", kLogInfo, "[XML] Init Vst Reserved parameters.");

    // The descriptors hand out the list, and it is filled before any parameter refers to it.
    ItemList* programs = descriptors.AddItemList();
    for (int32_t program = 0; program < 128; ++program)
    {
        programs->mNames.push_back(std::to_string(program));
        programs->mValues.push_back(program);
    }
    for (int32_t channel = 0; channel < kMidiChannels; ++channel)
        helper.InsertDescriptor(MakeProgramChangeParam(channel, programs));

    // Compares the bare file name, so a path ending in "/Keldra V.xml" matches, whatever its
    // folder.
    const bool withoutPresetButtons =
        RemoveExtension(GetFileName(GetPath())) == kInstrumentWithoutPresetButtons;
    for (size_t row = 0; row < std::size(kHardwareControls); ++row)
    {
        if (withoutPresetButtons && (row == kPreviousPresetRow || row == kNextPresetRow))
        {
            // Placeholders keep the identifiers of the parameters after them.
            const HardwareControl& sendValues = kHardwareControls[kPreviousPresetRow - 1];
            // The placeholder borrows the name of row 10 as its display name and that row's
            // assignable flag, which is false. Two different names keep the placeholders distinct.
            const HardwareControl unused{row == kPreviousPresetRow ? "Unused" : "Unused2", sendValues.name,
                                         sendValues.midiAssignable, 0.0f};
            helper.InsertDescriptor(MakeHardwareControlParam(unused));
            continue;
        }
        helper.InsertDescriptor(MakeHardwareControlParam(kHardwareControls[row]));
    }

    const std::string& mainName = helper.GetDefaultProcessorInstance();
    const ProcessorDescriptor& mainProcessor =
        ProcessorDescriptors::GetInstance()->FindByInstanceName(mainName);
    // An empty instance name is how the lookup reports that nothing was found.
    if (mainProcessor.instanceName.empty())
    {
        BRENVIK_LOG("description", kLogError, "ProcessorDescriptors: processor not found: ", mainName);
        BRENVIK_THROW("No main processor !");
    }

    for (const MpeSeries& series : kMpeSeries)
    {
        for (int32_t channel = 0; channel < kMidiChannels; ++channel)
        {
            const std::string name = series.stem + std::to_string(channel);
            helper.InsertDescriptor(MakeMpeParam(name, series.min, mainProcessor));
            // The channel in the name and the one registered agree: "MPE_Brightness_15" is channel
            // 15 with controller 74.
            descriptors.AddMpeParam(name, channel, series.controller);
        }
    }
    helper.InsertDescriptor(MakeMpeParam("MPE_GlobalBrightness", 0.0f, mainProcessor));
    // -1 takes the place of a channel for parameters that do not belong to a single one.
    descriptors.AddMpeParam("MPE_GlobalBrightness", -1, kBrightnessController);
    // These two are registered by name without being inserted here, since the contents file
    // declares them.
    descriptors.AddMpeParam("VST3_PitchBend", -1, ParameterDescriptors::kPitchBendController);
    descriptors.AddMpeParam("VST3_AfterTouch", -1, ParameterDescriptors::kChannelAftertouchController);

    if (helper.IsMainInstance())
    {
        // Must be read before the loop: the current size is the index the first helper will get.
        // With 100 parameters present, controller 0 of channel 1 lands at 100 and the rest follow
        // controller by controller, then channel by channel.
        descriptors.SetFirstMIDIHelper(static_cast<uint32_t>(descriptors.GetVstParamDescriptors().size()));
        for (int32_t channel = 1; channel <= kMidiChannels; ++channel)
        {
            for (uint32_t controller = 0; controller < ParameterDescriptors::kMidiHelperControllersPerChannel;
                 ++controller)
                helper.InsertDescriptor(MakeMidiCCHelperParam(channel, controller));
        }
    }

    BRENVIK_LOG("description", kLogInfo, "[XML] Init Vst Reserved parameters done.");
}

} // namespace Brenvik::WrapperLib
