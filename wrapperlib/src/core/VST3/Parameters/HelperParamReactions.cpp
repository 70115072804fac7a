/*
 * Turns a changed helper parameter into its effect elsewhere in the controller: a keyboard
 * message, a host restart, an editor call, a MIDI port or a cached engine setting. OnParamChanged
 * matches the id against table indexes resolved by name, and the order of its checks matters,
 * since some branches return while others run on into the hardware controls and the common tail. A
 * controller pick continues in OnMidiControllerChanged, an MPE setting in
 * CacheInternalSettingFromParam. The new value must be stored in its parameter before the call,
 * because parts of the tail read it back from there.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "wrapperlib/src/core/GUI/NksHostNotifier.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/AudioPreview.h"
#include "wrapperlib/src/core/VST3/ControllerAccessibility.h"
#include "wrapperlib/src/core/VST3/EditorLink.h"
#include "wrapperlib/src/core/VST3/Hardware/HardwareControls.h"
#include "wrapperlib/src/core/VST3/Host/HostParamEdits.h"
#include "wrapperlib/src/core/VST3/Host/IHostCalls.h"
#include "wrapperlib/src/core/VST3/IControllerStatus.h"
#include "wrapperlib/src/core/VST3/IControllerSubsystems.h"
#include "wrapperlib/src/core/VST3/MidiLearn/MidiLearn.h"
#include "wrapperlib/src/core/VST3/Parameters/HelperParamReactions.h"
#include "wrapperlib/src/core/VST3/Parameters/IHelperReactionTargets.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotParameters.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/StandaloneShellLink.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The position in the table is the index that the parameter model's id lookups expect. A name that
// is not in the table throws instead of yielding an index that would match the wrong helper.
template <size_t N> int32_t IndexOf(const std::array<std::string_view, N>& names, std::string_view name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        throw std::logic_error("Unknown helper parameter " + std::string(name));
    return static_cast<int32_t>(found - names.begin());
}

// Table indexes of the helpers reacted to, looked up once by name.
struct ReactionIndexes
{
    ReactionIndexes()
    {
        // The two tables are numbered separately, so an index found in one must go to the lookup
        // for that same table: GetInternalParamId for the first, GetReservedInternalParamId for
        // the second.
        const auto& internal = InternalParamIds::GetInternalNames();
        const auto& reserved = InternalParamIds::GetReservedInternalNames();
        keyboardNote1 = IndexOf(internal, "KeyboardNote1");
        guiSize = IndexOf(internal, "GUI Size");
        antiAliasing = IndexOf(internal, "Anti-aliasing");
        frameLimiter = IndexOf(internal, "FrameLimiter");
        multiCore = IndexOf(internal, "MultiCore");
        latencyUpdated = IndexOf(internal, "LatencyUpdated");
        urlAudioStreamerPlay = IndexOf(internal, "UrlAudioStreamerPlay");
        midiAssign = IndexOf(reserved, "MIDI Assign");
        midiChannel = IndexOf(reserved, "MIDI Channel");
        globalInputMidiChannel = IndexOf(reserved, "GlobalInputMidiChannel");
        midiController = IndexOf(reserved, "MIDI Controller");
        midiControllerName = IndexOf(reserved, "MidiControllerName");
        enableAccessibility = IndexOf(reserved, "EnableAccessibility");
        takeOverMode = IndexOf(reserved, "MIDITakeOverMode");
    }
    int32_t keyboardNote1, guiSize, antiAliasing, frameLimiter, multiCore, latencyUpdated,
        urlAudioStreamerPlay;
    int32_t midiAssign, midiChannel, globalInputMidiChannel, midiController, midiControllerName,
        enableAccessibility, takeOverMode;
};

// The static is built on the first call, and C++ guards that step against concurrent callers. If a
// name is missing, the exception leaves through this call and the next call tries again.
const ReactionIndexes& Indexes()
{
    static const ReactionIndexes indexes;
    return indexes;
}

// A helper without an id gives an empty optional, which matches nothing, so its reaction is simply
// skipped.
bool Is(const std::optional<uint32_t>& special, uint32_t id)
{
    return special && *special == id;
}

} // namespace

void HelperParamReactions::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource origin)
{
    if (origin == ParamSource::kDisplayOnly)
        return;
    const ReactionIndexes& indexes = Indexes();
    // The indexes are fixed, but the ids are asked of the parameter model on every change, so
    // nothing here holds an id that could go stale.
    auto internal = [this](int32_t index) { return mParameters.GetInternalParamId(index, 0); };
    auto reserved = [this](int32_t index) { return mParameters.GetReservedInternalParamId(index, 0); };

    // Tested before the learn-mode check so that the same parameter can switch learning off again.
    // This branch does not return: the change still goes on to the hardware controls and the tail.
    if (Is(reserved(indexes.midiAssign), id))
        mLinks.mTargets.GetMidiLearn().SetMidiLearnModeFlag(value.GetFloat() >= 0.5f);
    // While learning, changes act on nothing but the controller choice and
    // the editor's size, which stays the musician's to choose.
    else if (mLinks.mTargets.GetMidiLearn().IsMidiLearnModeOn() &&
             !Is(reserved(indexes.midiController), id) && !Is(internal(indexes.guiSize), id))
        return;

    if (const std::optional<uint32_t> first = internal(indexes.keyboardNote1);
        first && mParameters.IsInNoteRange(*first, id, "KeyboardNote"))
    {
        // The key number is the distance from the first key's id, so the ids must be consecutive:
        // first + 63 gives note 63. The range check above keeps the unsigned subtraction from
        // wrapping.
        const auto note = static_cast<uint8_t>(id - *first);
        // Every value above zero counts as pressed; the strength is not passed on.
        mLinks.mNksNotifier.SendOp19(note, value.GetFloat() > 0.0f ? 1 : 0);
        return;
    }
    if (Is(reserved(indexes.midiChannel), id))
    {
        const int32_t index = mParameters.GetItemIndex(id, value.GetFloat());
        // Comparing item indexes rather than raw values spares the host a restart when the same
        // channel arrives again, or when a slightly different value falls on the same item.
        if (index != mLinks.mTargets.GetMidiLearn().GetMidiChannelIndex())
        {
            mLinks.mTargets.GetMidiLearn().SetMidiChannelIndex(index);
            mLinks.mHost.RestartHost(Steinberg::Vst::kMidiCCAssignmentChanged);
        }
        return;
    }
    if (Is(reserved(indexes.globalInputMidiChannel), id))
    {
        // The stand-alone shell filters its MIDI input by the same channel.
        mLinks.mTargets.GetShellLink().GetStandaloneHostNotifier().NotifyByte14(
            static_cast<uint8_t>(mLinks.mHostEdits.GetGlobalInputMidiChannel()));
    }
    else if (Is(reserved(indexes.midiController), id))
    {
        // The placeholder item is no controller: states saved with it name none.
        const std::string item = mParameters.GetItemName(id, value.GetFloat());
        // The branch does not return, so the hardware controls see the controller change as well,
        // after the name has been passed on.
        OnMidiControllerChanged(item == kNoMidiControllerItem ? std::string() : item, origin);
    }
    else if (Is(reserved(indexes.enableAccessibility), id))
    {
        // A change from the controller's own source writes no flag file, and it also skips the
        // hardware controls and the tail. For other sources the test is strict: exactly 0.5 writes
        // false.
        if (origin == ParamSource::kController)
            return;
        mLinks.mAccessibility.WriteFlagFile(value.GetFloat() > 0.5f);
    }
    else if (Is(internal(indexes.guiSize), id))
    {
        // Only the editor's own choice resizes it, never automation: the
        // controller's editor source or one of the editor's widgets, which
        // change it under their registration codes (the SIZE menu).
        if (origin == ParamSource::kController || origin >= ParamSource::kFirstRegistered)
            mLinks.mTargets.GetEditorLink().ApplyGuiSize(mParameters.GetItemName(id, value.GetFloat()));
        // Returns even when the origin was refused, so a size change does not reach the hardware
        // controls or the tail.
        return;
    }
    else if (Is(internal(indexes.antiAliasing), id))
    {
        // Narrower than the size rule above: an editor widget's registration code does not pass
        // here, only the controller source.
        if (origin == ParamSource::kController)
            mLinks.mTargets.GetEditorLink().ApplyAntiAliasing(value.GetFloat() >= 0.5f);
        return;
    }
    else if (Is(internal(indexes.frameLimiter), id))
    {
        // The item index serves as the limit itself, with a floor of one: index 0 gives 1, index 3
        // gives 3.
        if (origin == ParamSource::kController)
            mLinks.mTargets.GetEditorLink().ApplyFrameLimit(
                std::max(1, mParameters.GetItemIndex(id, value.GetFloat())));
        return;
    }
    else if (Is(reserved(indexes.takeOverMode), id))
    {
        const ParamDescriptor& descriptor = mParameters.GetParamDescriptorById(id);
        // Without any items there is no index to read, so the mode falls back to 0. With items, an
        // index above 2 leaves the current mode as it is: in a list of four, the last item changes
        // nothing.
        if (descriptor.mItemList == nullptr || descriptor.mItemList->mNames.empty())
            mLinks.mTargets.GetMidiLearn().GetMidiConfigManager().SetGlobalTakeover(0);
        else if (const int32_t index = mParameters.GetItemIndex(id, value.GetFloat()); index <= 2)
            mLinks.mTargets.GetMidiLearn().GetMidiConfigManager().SetGlobalTakeover(index);
    }

    // The hardware controls get every change that has not returned above, and a true result ends
    // the handling before the settings below are looked at.
    if (mLinks.mTargets.GetHardware().HandleHardwareControl(id, value, origin))
        return;

    // The common tail.
    if (CacheInternalSettingFromParam(id))
    {
        // Reached only when a cached MPE setting really changed. An MPE id with an unchanged
        // setting carries on through the checks below and ends at the hardware controls.
        mLinks.mHost.RestartHost(Steinberg::Vst::kMidiCCAssignmentChanged);
        return;
    }
    if (Is(internal(indexes.multiCore), id))
    {
        mLinks.mMultiCore.exchange(value.GetFloat() > 0.5f ? 1 : 0, std::memory_order_acq_rel);
        return;
    }
    if (Is(internal(indexes.latencyUpdated), id))
    {
        // Reads the stored value, not the argument. A missing parameter counts as off.
        const BaseParameter* parameter = mParameters.GetParameter(id);
        const bool on = parameter != nullptr && parameter->GetValue().GetFloat() > 0.5f;
        // Only the step from off to on restarts the host. The values 0, 1, 1, 0, 1 give two
        // restarts, at the second and the last; the 0 between them rearms the check.
        if (!mLatencyUpdated && on)
            mLinks.mHost.RestartHost(Steinberg::Vst::kLatencyChanged);
        mLatencyUpdated = on;
        return;
    }
    // Without a player the id is not consumed here and falls through to the hardware controls.
    if (mLinks.mTargets.GetAudioPreview().GetUrlAudioPlayer() != nullptr &&
        Is(internal(indexes.urlAudioStreamerPlay), id))
    {
        const BaseParameter* parameter = mParameters.GetParameter(id);
        // A missing parameter or a data value is passed on as 0.0, so the preview still hears of
        // the change.
        const bool isFloat = parameter != nullptr && parameter->GetValue().IsFloat();
        mLinks.mTargets.GetAudioPreview().OnUrlAudioStreamerPlay(isFloat ? parameter->GetValue().GetFloat()
                                                                         : 0.0f);
        return;
    }
    mLinks.mTargets.GetHardware().OnInternalParamChanged(id);
}

void HelperParamReactions::OnMidiControllerChanged(const std::string& name, ParamSource origin)
{
    const std::optional<uint32_t> nameId =
        mParameters.GetReservedInternalParamId(Indexes().midiControllerName, 0);
    // Only a data parameter can hold the text; if the default is a float, the name is not stored
    // and the rest still runs.
    if (nameId && !mParameters.GetParamDescriptorById(*nameId).mDefaultValue.IsFloat())
    {
        // The name parameter keeps its declared size.
        std::string bytes = name;
        // Shorter names are padded with zero bytes and longer ones cut: an 11-character name in a
        // 16-byte parameter gets five zeros.
        bytes.resize(
            static_cast<size_t>(mParameters.GetParamDescriptorById(*nameId).mDefaultValue.GetDataSize()),
            '\0');
        ParamValue text(bytes);
        mParameters.SetParamValueFromSource(origin, *nameId, text);
    }
    if (mLinks.mSubsystems.GetPresetManager() != nullptr)
    {
        JuceBrenvikLib::PresetBrowserController* browser =
            mLinks.mSubsystems.GetPresetManager()->GetBrowserController();
        // No preset manager yet is an accepted state, but a manager without its browser is an
        // error. By then the name parameter has already been written.
        if (browser == nullptr)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        browser->SetHardwareControllerName(name);
    }
    // The user's pick, from the editor, brings its configuration and its
    // port; the start-up's own choice is made by the MIDI-learn load.
    if (mLinks.mStatus.IsInitialised() &&
        (origin == ParamSource::kController || origin >= ParamSource::kFirstRegistered))
    {
        // Called for an empty name too, whereas the port below is opened only for a name that the
        // output MIDI manager returns exactly as asked.
        mLinks.mTargets.GetMidiLearn().SelectConfigForController(name);
        // A port that will not open offers the user a retry.
        if (mLinks.mTargets.GetHardware().FindOutputMidiManager() != nullptr && !name.empty() &&
            mLinks.mTargets.GetHardware().FindOutputMidiManager()->FindController(name).name == name)
            mLinks.mTargets.GetHardware().GetPortLock().TryOpenMidiPort(name);
    }
    // The stand-alone shell opens the new controller's ports.
    if (origin != ParamSource::kHost && mLinks.mTargets.GetHardware().FindOutputMidiManager() != nullptr)
        if (const std::string primary = mLinks.mTargets.GetShellLink().GetPrimaryPortName(); !primary.empty())
        {
            mLinks.mTargets.GetShellLink().GetStandaloneHostNotifier().NotifyText1(primary);
            // The secondary port is asked for only when there is a primary one, and is left out
            // when both have the same name, so the shell is not told of one port twice.
            if (const std::string secondary = mLinks.mTargets.GetShellLink().GetSecondaryPortName();
                !secondary.empty() && secondary != primary)
                mLinks.mTargets.GetShellLink().GetStandaloneHostNotifier().NotifyText1(secondary);
        }
    mLinks.mTargets.GetHardware().PassControllerCapabilitiesToBrowser();
}

// The result means "changed", not "recognised": an id that is no MPE setting and one whose setting
// stays the same both return false.
bool HelperParamReactions::CacheInternalSettingFromParam(uint32_t id)
{
    const auto matches = [this, id](uint32_t index)
    {
        const std::optional<uint32_t> helper = mParameters.GetInternalParamId(static_cast<int32_t>(index), 0);
        return helper && *helper == id;
    };
    // A data value logs and reads as 0.0.
    const auto readFloat = [this, id]()
    {
        const BaseParameter* parameter = mParameters.GetParameter(id);
        return parameter != nullptr ? parameter->GetValue().GetFloat() : 0.0f;
    };

    int32_t* target = nullptr;
    int32_t setting = 0;
    if (matches(InternalParamIds::kMpeEnabled))
    {
        // The on/off setting is a bool, so it is compared and stored here; the int32_t settings
        // below share one comparison through target.
        const bool enabled = readFloat() >= 0.5f;
        if (enabled == mLinks.mMpeSettings.mEnabled)
            return false;
        mLinks.mMpeSettings.mEnabled = enabled;
        return true;
    }
    if (matches(InternalParamIds::kMpeGlobalChannel))
    {
        target = &mLinks.mMpeSettings.mGlobalChannel;
        // Only the two ends are possible: values up to and including 0.5 give 0, anything above
        // gives 15.
        setting = readFloat() <= 0.5f ? 0 : 15;
    }
    else if (matches(InternalParamIds::kMpeSlideCC))
    {
        // Truncated and held to 0 to 119: 0.5 gives 60, while 1.0 gives 120 and is lowered to 119.
        const auto n = static_cast<int32_t>(std::trunc(mParameters.GetParamFloatValue(id) * 120.0f));
        target = &mLinks.mMpeSettings.mSlideCC;
        setting = n < 1 ? 0 : n < 119 ? n : 119;
    }
    else if (matches(InternalParamIds::kMpeNoteChannelsNb))
    {
        // Maps 0..1 onto 1 to 15 channels, so the count cannot become zero: 0.0 gives 1, 0.5 gives
        // 7 and so 8 channels, 1.0 gives 15.
        const auto m = static_cast<int32_t>(std::trunc(readFloat() * 15.0f));
        target = &mLinks.mMpeSettings.mNoteChannelCount;
        setting = m < 1 ? 1 : m < 14 ? m + 1 : 15;
    }
    // A null target means that no setting matched the id. Leaving here on an equal setting is what
    // saves the host a needless restart.
    if (target == nullptr || *target == setting)
        return false;
    *target = setting;
    return true;
}

} // namespace Brenvik::WrapperLib
