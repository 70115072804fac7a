#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include <pluginterfaces/base/funknown.h>

#include "wrapperlib/src/core/VST3/Presets/MidiPresetBrowsing.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

class HostState;
class IControllerSubsystems;
class IHostEditTargets;
class IParamEditing;
class IValueEntry;
class MidiRPN;
class ParamValue;
class ParamValueSetter;
class SlotParameters;
class VstParam;

// The host's writes of the controller's parameters on the message thread:
// its own edits' echoes told apart, the MIDI-CC proxies (learned
// controllers, RPN and NRPN, bank selects), program changes and the host's
// take-over of learned parameters.
class HostParamEdits
{
public:
    // What the host's writes reach of the controller beyond its parameter
    // model.
    struct Links
    {
        ParamValueSetter& mValueSetter;
        MidiRPN& mMidiRpn;
        // No host event is taken while a preset loads.
        const HostState& mHostState;
        // The controller's entry of the values the host writes.
        IValueEntry& mEntry;
        // The preset manager, null before it exists.
        IControllerSubsystems& mSubsystems;
        // The gestures under way.
        IParamEditing& mEditing;
        IHostEditTargets& mTargets;
    };
    HostParamEdits(SlotParameters& parameters, Links links)
        : mParameters(parameters), mLinks(std::move(links))
    {
    }
    HostParamEdits(const HostParamEdits&) = delete;
    HostParamEdits& operator=(const HostParamEdits&) = delete;

    // What a learned controller's proxy holds once the host wrote the
    // controller's parameter itself: the host's stored controller value no
    // longer drives it.
    static constexpr float kTakenOverMark = -1.0f;

    // getParamNormalized: the value of the host parameter object, held in
    // [0, 1]; 0.0 for none.
    double GetParamNormalized(uint32_t id);
    // setParamNormalized once on the message thread.
    Steinberg::tresult SetParamNormalizedOnMessageThread(uint32_t id, double value);
    // A write of the MIDI-CC proxy at index (channel x 130 + controller).
    Steinberg::tresult SetMidiControllerProxy(uint32_t id, uint32_t index, double value);
    // The host parameter object of any slot; null for none.
    VstParam* GetVstParamObject(uint32_t id);
    struct ParamInfo
    {
        const void* mData = nullptr;
        uint64_t mSize = 0;
        bool mFound = false;
    };
    // The data of a data parameter; not found for a float or a missing one.
    ParamInfo GetParamInfo(uint32_t id);
    // A program-change parameter's write selects a preset; true when handled.
    bool HandleProgramChange(uint32_t id, int32_t globalChannel, float value);
    // The global input MIDI channel: 0 all, 1 to 16 that channel.
    int32_t GetGlobalInputMidiChannel();
    // How bank selects and program changes browse the presets.
    void SetMidiBrowsing(std::unique_ptr<MidiPresetBrowsing> browsing) { mBrowsing = std::move(browsing); }

private:
    SlotParameters& mParameters;
    Links mLinks;
    std::unique_ptr<MidiPresetBrowsing> mBrowsing = std::make_unique<MidiPresetBrowsing>();
};

} // namespace Brenvik::WrapperLib
