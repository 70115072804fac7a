#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Brenvik::WrapperLib
{

// What an action sends to the controller; the names in the device maps are
// those of kActionTypeRules (OutputMidiManagerActions.cpp), in this order.
enum class OutputMessageType : uint64_t
{
    kSetValue = 0,
    kSetLed = 1,
    kSetLedColor = 2,
    kLcd = 3,
    kSendCurrentValues = 4,
    kRpn = 5,
    kNrpn = 6,
    kSetValueWide = 7,
    kSetLedColorString = 8,
    kConnect = 9,
    kSetProperty = 10,
    kSoftConnect = 11,
};
constexpr size_t kMessageTypeCount = 12;
constexpr uint64_t kMaxProtocolVersion = 3;

// Whether a message type has an encoding in a protocol version (1 to 3).
bool HasActionHandler(OutputMessageType type, uint64_t version);
// The type's name in the device maps.
std::string GetMessageTypeName(OutputMessageType type);

// Bits of ControllerDescription::flags, named as the "flags" attributes.
enum ControllerFlags : uint32_t
{
    kDisplayValues = 0,
    kCanSelectFilteringMode = 1,
    kFixBrowsingParams = 2,
    kLockInCategory = 3,
    kAddBackButtonInCategory = 4,
    kSelectFirstPresetOnCategoryChange = 5,
    kDontDisplayLikeAnimation = 6,
    kIncludeAllTypeSubtype = 7,
    kIncludeAllTypeSubtypeOnlyOnController = 8,
    kSingleInstanceLink = 9,
};

// One message a device map binds to a parameter, a controller number, or
// the controller's start or end.
struct OutputAction
{
    static constexpr uint32_t kNoParam = 0xFFFFFFFFu;

    OutputMessageType mType = OutputMessageType::kSetValue;
    uint64_t mVersion = 0;
    uint32_t mParamId = kNoParam;
    int32_t mCc = -1;
    int32_t mSubCommandId = -1;
    int32_t mItemId = -1;
    // 0 stands for all items off.
    std::vector<int32_t> mItems;
    std::vector<std::string> mValues;
    int32_t mOnValue = -1;
    int32_t mDiscreteValueCount = 0;
    bool mTransmitFromCc = false;
    bool mTransmitFromRpn = false;
    bool mTransmitFromOther = true;
    std::chrono::steady_clock::time_point mLastSendTime{};
    bool mOnlyIfChanged = false;
    bool mAsync = false;
    uint8_t mIndex = 0;
    bool mUseMultipleItems = false;
};

// One hardware controller of a device map: its port pairs, options and
// actions.
struct ControllerDescription
{
    std::string name;
    std::vector<std::string> outputNames;
    // As many as outputNames, in the same order.
    std::vector<std::string> inputNames;
    std::unordered_map<uint32_t, OutputAction> paramActions;
    std::unordered_map<int32_t, OutputAction> ccActions;
    std::vector<OutputAction> initActions;
    std::vector<OutputAction> closeActions;
    bool openOutput = true;
    bool synth = false;
    // 0 none, 1 all, 2 parts.
    int32_t midiForward = 0;
    // Port names match any port whose name contains them.
    bool substr = false;
    int32_t patchIdSetValues = 0;
    int32_t patchIdGlobal = 0;
    uint64_t flags = 0;
    bool sleepBetweenMessages = true;

    bool HasFlag(ControllerFlags flag) const { return ((flags >> flag) & 1u) != 0; }
};

// The stand-alone application's MIDI port choices.
struct StandaloneOptions
{
    bool openAllInputs = false;
    bool openAllOutputs = false;
    bool enableMidiOutput = false;
    std::vector<std::string> midiInputs;
    std::vector<std::string> midiOutputs;
    std::vector<std::string> excludedMidiInputs;
    std::vector<std::string> excludedMidiOutputs;
};

// A parameter's id from its name; -1 for none.
using ParamIdLookup = std::function<int64_t(const std::string& name)>;

} // namespace Brenvik::WrapperLib
