/*
 * Turns a parameter change into the controller's side effects: the changed id is compared with a
 * set of helper parameters, found once by name, and the matching branch acts on the value. The
 * order of the tests matters, because some branches return at once while others go on to the
 * hardware controls and the common tail. The origin separates the editor's changes from other
 * sources, and several reactions depend on it. A new MIDI controller takes a longer path, through
 * the name parameter, the preset browser, the MIDI-learn configuration and the ports.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

#include "jucebrenviklib/src/Midi/MidiConfigManager.h"
#include "jucebrenviklib/src/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

template <size_t N> int32_t IndexOf(const std::array<std::string_view, N>& names, std::string_view name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    // The end position would pass as an index one beyond the table, so an unknown name throws
    // instead.
    if (found == names.end())
        throw std::logic_error("Unknown helper parameter " + std::string(name));
    return static_cast<int32_t>(found - names.begin());
}

// Table indexes of the helpers reacted to, looked up once by name.
struct ReactionIndexes
{
    // The two name tables are numbered separately. An index from the internal names fits only
    // GetInternalParamId, one from the reserved names only GetReservedInternalParamId.
    ReactionIndexes()
    {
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
    // These have no initialisers, so a new field needs its own IndexOf line in the constructor.
    int32_t keyboardNote1, guiSize, antiAliasing, frameLimiter, multiCore, latencyUpdated,
        urlAudioStreamerPlay;
    int32_t midiAssign, midiChannel, globalInputMidiChannel, midiController, midiControllerName,
        enableAccessibility, takeOverMode;
};

const ReactionIndexes& Indexes()
{
    // Built on the first call, which C++ guards against concurrent callers. If a lookup throws,
    // the next call tries again.
    static const ReactionIndexes indexes;
    return indexes;
}

bool Is(const std::optional<uint32_t>& special, uint32_t id)
{
    // A helper without an id matches nothing, so its reaction is skipped.
    return special && *special == id;
}

} // namespace

void BaseController::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource origin)
{
    if (origin == ParamSource::kDisplayOnly)
        return;
    const ReactionIndexes& indexes = Indexes();
    auto internal = [this](int32_t index) { return GetInternalParamId(index, 0); };
    auto reserved = [this](int32_t index) { return GetReservedInternalParamId(index, 0); };

    // The learn switch is tested before the learn mode, so it can be turned off while learning. It
    // does not return here and still reaches the tail. During learning, other changes except the
    // choice of MIDI controller stop at the next test.
    if (Is(reserved(indexes.midiAssign), id))
        mMidiLearnMode.store(value.GetFloat() >= 0.5f ? 1 : 0, std::memory_order_release);
    else if (IsMidiLearnModeOn() && !Is(reserved(indexes.midiController), id))
        return;

    if (const std::optional<uint32_t> first = internal(indexes.keyboardNote1);
        first && mParameters.IsInNoteRange(*first, id, "KeyboardNote"))
    {
        // The note is the distance from the first keyboard parameter: with a first id of 1000, id
        // 1060 gives note 60. The range test above must come first, or the narrowing cast could
        // wrap.
        const auto note = static_cast<uint8_t>(id - *first);
        mNKSNotifier.SendOp19(note, value.GetFloat() > 0.0f ? 1 : 0);
        return;
    }
    if (Is(reserved(indexes.midiChannel), id))
    {
        // Only a different channel makes the host ask for its MIDI controller assignments again;
        // setting the same one twice restarts nothing.
        const int32_t index = mParameters.GetItemIndex(id, value.GetFloat());
        if (index != mMidiChannelIndex)
        {
            mMidiChannelIndex = index;
            RestartComponent(Steinberg::Vst::kMidiCCAssignmentChanged);
        }
        return;
    }
    if (Is(reserved(indexes.globalInputMidiChannel), id))
    {
        // The stand-alone shell filters its MIDI input by the same channel.
        mStandaloneHostNotifier.NotifyByte14(static_cast<uint8_t>(mHostEdits.GetGlobalInputMidiChannel()));
    }
    else if (Is(reserved(indexes.midiController), id))
        OnMidiControllerChanged(mParameters.GetItemName(id, value.GetFloat()), origin);
    else if (Is(reserved(indexes.enableAccessibility), id))
    {
        // A change from the controller's own source ends here without writing the file; other
        // sources write it and go on to the hardware controls.
        if (origin == ParamSource::kController)
            return;
        WriteFlagFile(value.GetFloat() > 0.5f);
    }
    else if (Is(internal(indexes.guiSize), id))
    {
        // Only the editor's own choice resizes it, never automation: the
        // controller's editor source or one of the editor's widgets, which
        // change it under their registration codes (the SIZE menu).
        if (origin == ParamSource::kController || origin >= ParamSource::kFirstRegistered)
            ApplyGuiSize(mParameters.GetItemName(id, value.GetFloat()));
        return;
    }
    else if (Is(internal(indexes.antiAliasing), id))
    {
        // Narrower than the GUI size test: a registered widget's change does not count. The return
        // below lies outside the test, so a change from another source ends there without effect.
        if (origin == ParamSource::kController)
            ApplyAntiAliasing(value.GetFloat() >= 0.5f);
        return;
    }
    else if (Is(internal(indexes.frameLimiter), id))
    {
        // The item index itself is the argument, raised to at least 1: index 0 gives 1, index 2
        // gives 2.
        if (origin == ParamSource::kController)
            ApplyFrameLimit(std::max(1, mParameters.GetItemIndex(id, value.GetFloat())));
        return;
    }
    else if (Is(reserved(indexes.takeOverMode), id))
    {
        const ParamDescriptor& descriptor = GetParamDescriptorById(id);
        // Without items there is no index to take, so mode 0 is set. With items, an index of 3 or
        // more leaves the takeover mode as it was.
        if (descriptor.mItemList == nullptr || descriptor.mItemList->mNames.empty())
            mMidiLearn.GetMidiConfigManager().SetGlobalTakeover(0);
        else if (const int32_t index = mParameters.GetItemIndex(id, value.GetFloat()); index <= 2)
            mMidiLearn.GetMidiConfigManager().SetGlobalTakeover(index);
    }

    // Reached by ids that matched nothing above and by branches that did not return. A true result
    // means the change is dealt with and the tail is skipped.
    if (mHardwareControls.HandleHardwareControl(id, value, origin))
        return;

    // The common tail.
    if (CacheInternalSettingFromParam(id))
    {
        RestartComponent(Steinberg::Vst::kMidiCCAssignmentChanged);
        return;
    }
    if (Is(internal(indexes.multiCore), id))
    {
        mMultiCore.exchange(value.GetFloat() > 0.5f ? 1 : 0, std::memory_order_acq_rel);
        return;
    }
    if (Is(internal(indexes.latencyUpdated), id))
    {
        // Reads the parameter's stored value, not the one passed in; a missing parameter counts as
        // off.
        const BaseParameter* parameter = GetParameter(id);
        const bool on = parameter != nullptr && parameter->GetValue().GetFloat() > 0.5f;
        // Only the step from off to on restarts: off, on, on, off, on gives two restarts. The
        // remembered state must therefore be updated after this test.
        if (!mLatencyUpdated && on)
            RestartComponent(Steinberg::Vst::kLatencyChanged);
        mLatencyUpdated = on;
        return;
    }
    // Without a player the id is not consumed here and goes on to the last call.
    if (GetUrlAudioPlayer() != nullptr && Is(internal(indexes.urlAudioStreamerPlay), id))
    {
        const BaseParameter* parameter = GetParameter(id);
        const bool isFloat = parameter != nullptr && parameter->GetValue().IsFloat();
        OnUrlAudioStreamerPlay(isFloat ? parameter->GetValue().GetFloat() : 0.0f);
        return;
    }
    mHardwareControls.OnInternalParamChanged(id);
}

void BaseController::OnMidiControllerChanged(const std::string& name, ParamSource origin)
{
    const std::optional<uint32_t> nameId = GetReservedInternalParamId(Indexes().midiControllerName, 0);
    // A float default has no byte size to fit the text to, so the name is then not stored.
    if (nameId && !GetParamDescriptorById(*nameId).mDefaultValue.IsFloat())
    {
        // The name parameter keeps its declared size.
        std::string bytes = name;
        // Pads with zeros or cuts: with a size of 8, a name of 5 characters gets 3 zeros and one
        // of 10 loses its last 2.
        bytes.resize(static_cast<size_t>(GetParamDescriptorById(*nameId).mDefaultValue.GetDataSize()), '\0');
        ParamValue text(bytes);
        SetParamValueFromSource(origin, *nameId, text);
    }
    if (mPresetManager != nullptr)
    {
        JuceBrenvikLib::PresetBrowserController* browser = mPresetManager->GetBrowserController();
        // By now the name parameter is written, but the throw leaves configuration and ports
        // untouched.
        if (browser == nullptr)
            throw std::runtime_error(kNoBrowser);
        browser->SetCurrentControllerName(name);
    }
    // The user's pick, from the editor, brings its configuration and its
    // port; the start-up's own choice is made by the MIDI-learn load.
    if (mInitialised && (origin == ParamSource::kController || origin >= ParamSource::kFirstRegistered))
    {
        // The configuration is selected even when no port follows. The port is tried only if the
        // output manager finds a controller of exactly this name.
        mMidiLearn.SelectConfigForController(name);
        // A port that will not open offers the user a retry.
        if (mHardwareControls.FindOutputMidiManager() != nullptr && !name.empty() &&
            mHardwareControls.FindOutputMidiManager()->FindController(name).name == name)
            TryOpenMidiPort(name);
    }
    // The stand-alone shell opens the new controller's ports.
    if (origin != ParamSource::kHost && mHardwareControls.FindOutputMidiManager() != nullptr)
        if (const std::string primary = GetPrimaryPortName(); !primary.empty())
        {
            // The primary port is announced first; the secondary follows only if it exists and
            // differs, so one port is not announced twice.
            mStandaloneHostNotifier.NotifyText1(primary);
            if (const std::string secondary = GetSecondaryPortName();
                !secondary.empty() && secondary != primary)
                mStandaloneHostNotifier.NotifyText1(secondary);
        }
    mHardwareControls.PassControllerCapabilitiesToBrowser();
}

} // namespace Brenvik::WrapperLib
