#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "basictools/math/mapping/PotardMapping.h"
#include "wrapperlib/src/model/Params/ParamValue.h"

namespace Brenvik::WrapperLib
{

// Bits of ParamDescriptor::mStorageFlags.
enum StorageFlag : uint64_t
{
    kSavedInState = 0x1,
    kSavedInPreset = 0x2,
    kSavedInPreferences = 0x4,
    kDoesNotSetModified = 0x8,
    kIgnoredOnLoad = 0x10,
    kAudioSampleObject = 0x40,
    kAudioSamplePath = 0x80,
    kResetOnPresetLoad = 0x100,
    kVariableSizeData = 0x200,
    kOptimizedSave = 0x400,
    kOptimizedLoad = 0x800,
    kHiddenWhenMono = 0x1000,
    kNoUndoFromEditor = 0x2000,
    kNoUndoFromProcessor = 0x4000,
    kSavedInPresetOnMacroChange = 0x8000,
    kMidiAssignable = 0x10000,
    kRealTimeMidi = 0x20000,
    kParamTransferTarget = 0x40000,
};

inline constexpr uint64_t kDefaultStorageFlags = kSavedInState | kSavedInPreset | kMidiAssignable;

// Values of ParamDescriptor::mVstFlags given to the host.
enum VstParamFlags : int32_t
{
    kVstNoFlags = 0,
    kVstCanAutomate = 1,
    kVstReadOnly = 2,
    kVstMeterValue = 0x802,
    kVstMidiCCHelper = 0x400,
    kVstProgramChange = 0x8000,
    kVstBypass = 0x10001,
};

// Values of ParamDescriptor::mTransmission.
enum Transmission : int32_t
{
    kToProcessor = 0,
    kToPreProcessor = 1,
    kToPreProcessorAndProcessor = 2,
    kNotTransmitted = 3,
};

// Item names of a discrete parameter and the engine value of each.
struct ItemList
{
    std::vector<std::string> mNames;
    std::vector<int32_t> mValues;
    // True while every item's engine value is its own index.
    bool mAutomaticValues = true;
};

// The list given to parameters that have none.
const ItemList& GetEmptyItemList();

// The item index of value among count items (0 without items).
int32_t GetDiscreteIndexOf(int32_t count, float value);
// The value of item index among count items, the index held in range: the
// first item at 0, the last at 1 (0 with fewer than two items).
float GetDiscreteValueOf(int32_t count, int32_t index);

// An item list and mapping that applied to older contents versions.
struct VersionedParamEntry
{
    int32_t mMajor = 0;
    int32_t mMinor = 0;
    int32_t mBugfix = 0;
    const ItemList* mItemList = nullptr; // owned by the descriptor set's pool
    MappingTools::PotardMapping mMapping;
};

// An identifier that the message thread may set while the audio thread
// reads it; copies take the value it holds.
class SharedParamLink
{
public:
    SharedParamLink(int32_t value = -1) noexcept : mValue(value) {}
    SharedParamLink(const SharedParamLink& other) noexcept : mValue(other.Get()) {}
    SharedParamLink& operator=(const SharedParamLink& other) noexcept
    {
        Set(other.Get());
        return *this;
    }
    SharedParamLink& operator=(int32_t value) noexcept
    {
        Set(value);
        return *this;
    }
    operator int32_t() const noexcept { return Get(); }

    int32_t Get() const noexcept { return mValue.load(std::memory_order_acquire); }
    void Set(int32_t value) noexcept { mValue.store(value, std::memory_order_release); }

private:
    std::atomic<int32_t> mValue;
};

// Macro-mapping roles of a parameter: the bits of
// ParamDescriptor::mMappingFlags, read from the parameter's XML attributes.
enum class MappingRole : size_t
{
    kMappable = 0,
    kMapAssignable = 1,
    kMappingParam = 2,
    kAmount = 3,
    kEnvelopeAmount = 4,
    kBaseValue = 5,
    kTotalValue = 6,
    kMinimum = 7,
    kMaximum = 8,
    kMacroName = 9,
};

// Everything the plug-in knows about one parameter.
struct ParamDescriptor
{
    static constexpr size_t kMappingFlagCount = 10;

    ParamDescriptor();

    std::string mMidiPrefixName;
    // Macro-mapping roles: 0 mappable, 1 assignable to a macro, 2 mapping
    // parameter, 3 amount, 4 envelope amount, 5 base value, 6 total value,
    // 7 minimum, 8 maximum, 9 macro name.
    std::bitset<64> mMappingFlags;
    std::string mMappingParamName;
    uint64_t mMappingCount = 1;
    int32_t mMappedSlot = -1;
    std::string mMappableParamName;
    int32_t mMappingIndex = -1;
    bool mIsDiscrete = false;
    bool mIsMidiChannelParam = false;
    float mRpnScaleFactor = 1.0f;
    const ItemList* mItemList = nullptr; // owned by the descriptor set's pool
    std::vector<VersionedParamEntry> mVersionedEntries;
    ParamValue mDefaultValue;
    bool mIsResetable = false;
    float mResetValue = 0.5f;
    int32_t mVstFlags = kVstCanAutomate;
    std::string mName;
    std::string mDisplayName;
    std::string mShortDisplayName;
    std::string mUnit;
    std::string mDescription;
    std::string mParentGroupName;
    std::string mGroupName;
    MappingTools::PotardMapping mMapping;
    int32_t mSingleId = -1;
    std::bitset<64> mStorageFlags;
    bool mIsEngineListener = false;
    bool mCanLoseMessageFromProcessor = false;
    bool mIsStream = false;
    int32_t mStreamIndex = -1;
    int32_t mProcessorIndex = -1;
    std::string mProcessorParamName;
    int32_t mEngineParamIndex = -1;
    std::optional<uint32_t> mPreProcessorParamIndex;
    int32_t mTransmission = kToProcessor;
    bool mSendToPreProcessorDuringTransition = false;
    bool mTriggersTransition = false;
    bool mUpdatePresetChangeFromEngine = false;
    // A parameter that is not sent passes 1 - value on to this one (-1 none).
    SharedParamLink mInvertedLink = -1;
    // The end of a chain of parameters that are not sent is shown to the editor.
    bool mReportsChainEnd = false;
    // Not routed to the engine from slots other than 0.
    bool mNoRouting = false;
    // The engine's values of this parameter go to the keyboard controller too.
    bool mControllerFeedback = false;
    // What the engine's tooltip request is given to describe this parameter
    // on the keyboard controller (-1: its own value text).
    int32_t mTooltipIndex = -1;
    // A parameter of slot 0 shows on the keyboard controller's display.
    bool mShownOnHardware = true;

    bool HasStorageFlag(uint64_t mask) const { return (mStorageFlags.to_ullong() & mask) != 0; }
    bool HasAnyMappingRole() const { return (mMappingFlags.to_ullong() & 0x3FFu) != 0; }
    bool HasMappingRole(MappingRole role) const { return mMappingFlags.test(static_cast<size_t>(role)); }
    void SetMappingRole(MappingRole role, bool on = true)
    {
        mMappingFlags.set(static_cast<size_t>(role), on);
    }
};

} // namespace Brenvik::WrapperLib
