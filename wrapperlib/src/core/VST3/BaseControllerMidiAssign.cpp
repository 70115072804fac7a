/*
 * Answers the host's question which parameter a MIDI controller drives. A query first passes the
 * channel and MPE zone filters, then on bus 0 tries the instrument's MPE table and fixed
 * assignments, and otherwise gets a proxy parameter numbered by channel and controller. For a few
 * instruments the learned assignments can still withdraw that proxy. Controllers heard live go to
 * the same MIDI learn object, and queryInterface makes both entry points visible to the host.
 */
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "wrapperlib/src/core/GUI/ControllerConstants.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/MidiLearn/MidiLearn.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The MPE tables list slide under this key, whichever controller the settings name for it.
constexpr int32_t kMpeSlideKey = 74;

// Instruments whose own MIDI learn keeps learned controllers from the host.
bool KeepsLearnedControllers(int32_t instrument)
{
    return instrument == 1 || instrument == 50 || instrument == 60;
}

} // namespace

// The controller's own interfaces are tried before the base class. A match hands out a counted
// reference, which the caller has to release.
Steinberg::tresult PLUGIN_API BaseController::queryInterface(const Steinberg::TUID iid, void** obj)
{
    // Without this answer a host never asks for controller assignments.
    QUERY_INTERFACE(iid, obj, Steinberg::Vst::IMidiMapping::iid, Steinberg::Vst::IMidiMapping)
    QUERY_INTERFACE(iid, obj, Steinberg::Vst::IMidiLearn::iid, Steinberg::Vst::IMidiLearn)
    QUERY_INTERFACE(iid, obj, kUserPresetFilesIid, IUserPresetFiles)
    QUERY_INTERFACE(iid, obj, NKS1PluginInterfaceId.toTUID(), INKS1Plugin)
    QUERY_INTERFACE(iid, obj, NKSMetadataPluginInterfaceId.toTUID(), INKSMetadataPlugin)
    QUERY_INTERFACE(iid, obj, kStandaloneHostListenerIid, IStandaloneHostListener)
    return SingleComponentEffect::queryInterface(iid, obj);
}

Steinberg::tresult PLUGIN_API BaseController::getMidiControllerAssignment(
    Steinberg::int32 busIndex, Steinberg::int16 channel, Steinberg::Vst::CtrlNumber controller,
    Steinberg::Vst::ParamID& id)
{
    const MpeSettings& mpe = mMpeSettings;
    const int32_t globalChannel = mHostEdits.GetGlobalInputMidiChannel();
    if (channel < 0 || channel > 15)
        return Steinberg::kResultFalse;
    // The global channel counts from 1 and channel from 0, so a setting of 3 lets only channel 2
    // through. Values outside 1 to 16 filter nothing, and MPE switches this filter off.
    if (!mpe.mEnabled && globalChannel >= 1 && globalChannel <= 16 && channel != globalChannel - 1)
        return Steinberg::kResultFalse;

    // Slot 0 alone decides, whatever the other slots hold.
    const auto instrument = static_cast<uint32_t>(mSlots[0].mInstrumentId);
    if (busIndex == 0)
    {
        const ParameterDescriptors* descriptors = ParameterDescriptors::FindDescriptors(instrument);
        if (mpe.mEnabled)
        {
            const int32_t master = mpe.mGlobalChannel;
            const int32_t notes = mpe.mNoteChannelCount;
            // With master 15 and 7 note channels, channels 8 to 15 pass; with master 0 and 7,
            // channels 0 to 7 do.
            if ((master == 15 && channel < 15 - notes) || (master == 0 && channel > notes))
                return Steinberg::kResultFalse;
            if (descriptors != nullptr &&
                (controller == 128 || controller == 129 || controller == mpe.mSlideCC))
            {
                // Entries for the master channel are keyed -1, so they fit either zone. With slide
                // on controller 11, a query for it on note channel 3 looks up {3, 74}.
                const int32_t keyChannel = channel == master ? -1 : channel;
                const int32_t keyController = controller == mpe.mSlideCC ? kMpeSlideKey : controller;
                const auto& table = descriptors->GetMpeParams();
                const auto found = table.find({keyChannel, keyController});
                if (found != table.end())
                {
                    id = static_cast<Steinberg::Vst::ParamID>(found->second);
                    return Steinberg::kResultOk;
                }
            }
        }
        // Fixed assignments are tried ahead of the range check and the proxies, so they win over
        // both.
        if (const std::optional<uint32_t> fixed = ParameterDescriptors::FindMidiControllerParam(
                instrument, controller, static_cast<uint32_t>(channel)))
        {
            id = *fixed;
            return Steinberg::kResultOk;
        }
    }
    // VST 3 numbers channel pressure 128 and pitch bend 129, right after the plain controllers.
    if (controller < 0 || controller > 129)
        return Steinberg::kResultFalse;
    const uint32_t first = ParameterDescriptors::GetFirstMIDICCHelperVstIndex(instrument);
    // Without proxy parameters there is nothing to map the controller to.
    if (first == ParameterDescriptors::kUnsetMidiHelper)
        return Steinberg::kResultFalse;
    // Each channel has its own block of proxies: at 130 per channel, channel 2 and controller 7
    // give first + 267.
    id = first + static_cast<uint32_t>(channel) * kControllersPerChannel + static_cast<uint32_t>(controller);
    BRENVIK_LOG_AT("midi", kLogDebug, "get midi assignment : cc ", controller, ", chan ", channel, ", tag ",
                   id);

    // A learned controller stays with the plug-in if its target in slot 0 is saved in presets but
    // not mappable. While learn mode is on the proxy is still answered, so a move can arrive and
    // be learned. On this refusal id is already written, so callers go by the result alone.
    if (KeepsLearnedControllers(mSlots[0].mInstrumentId) && mPresetManager != nullptr &&
        !mMidiLearn.IsMidiLearnModeOn())
    {
        const JuceBrenvikLib::MidiAssignmentInfo assignment =
            mMidiLearn.GetMidiConfigManager().GetAssignment(controller, channel, true);
        const auto target = static_cast<uint32_t>(assignment.paramId);
        if (assignment.found && assignment.paramId != -1 && GetSlotOfParamId(target) == 0)
        {
            const ParamDescriptor& descriptor = GetParamDescriptorById(target);
            if (!descriptor.HasMappingRole(MappingRole::kMappable) &&
                descriptor.HasStorageFlag(kSavedInPreset))
                return Steinberg::kResultFalse;
        }
    }
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BaseController::onLiveMIDIControllerInput(Steinberg::int32 busIndex,
                                                                        Steinberg::int16 channel,
                                                                        Steinberg::Vst::CtrlNumber midiCC)
{
    // The answer tells only whether the controller was noted. The assignment itself is made later,
    // on the message thread.
    return mMidiLearn.NoteLiveController(busIndex, channel, midiCC) ? Steinberg::kResultTrue
                                                                    : Steinberg::kResultFalse;
}

} // namespace Brenvik::WrapperLib
