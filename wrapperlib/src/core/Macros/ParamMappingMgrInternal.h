#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParamValue.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

// Helpers shared by the mapping manager's source files.
namespace Brenvik::WrapperLib::MappingDetail
{

inline constexpr const char* kDefaultFamily = "__Mapped__";
inline constexpr const char* kHardwareFamily = "__HW_Mapped__";

// Every parameter of an instrument with its in-slot index, host-visible ones
// first, as the contents file declares them. Throws std::out_of_range for an
// instrument without tables.
template <typename Visit> void ForEachInstrumentParam(int32_t instrumentId, Visit&& visit)
{
    const ParameterDescriptors& tables =
        InstrumentParamDescArray::GetInstance()->At(static_cast<uint32_t>(instrumentId));
    const std::vector<ParamDescriptor>& vst = tables.GetVstParamDescriptors();
    for (size_t k = 0; k < vst.size(); ++k)
        visit(static_cast<uint32_t>(k), vst[k]);
    const std::vector<ParamDescriptor>& internal = tables.GetInternalParamDescriptors();
    for (size_t k = 0; k < internal.size(); ++k)
        visit(kInternalParamFlag | static_cast<uint32_t>(k), internal[k]);
}

inline int32_t SlotParamId(uint32_t slot, uint32_t inSlotIndex)
{
    return static_cast<int32_t>(MakeParamId(slot, inSlotIndex));
}

// A holder's value: the 4 data bytes of a destination id, -1 for none.
inline ParamValue HolderValue(int32_t destination)
{
    ParamValue value;
    value.SetData(&destination, sizeof(destination));
    return value;
}

// The item of a normalised value over count items, at least 0.
inline int32_t ItemIndex(float value, int32_t count)
{
    const auto index = static_cast<int32_t>(value * static_cast<float>(count));
    return std::max(0, std::min(count - 1, index));
}

// A text parameter's value: its bytes up to the first zero byte, within its
// size (preset bytes need not end in one); a float gives its raw bytes.
inline std::string ReadTextValue(const ParamValue& value)
{
    if (value.IsFloat())
    {
        char bytes[sizeof(float)];
        const float number = value.GetFloat();
        std::memcpy(bytes, &number, sizeof(bytes));
        return std::string(bytes, strnlen(bytes, sizeof(bytes)));
    }
    if (value.GetData() == nullptr)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(value.GetData());
    return std::string(bytes, strnlen(bytes, static_cast<size_t>(value.GetDataSize())));
}

// A segment's rise per unit of position, and its level at x: the walk below
// and the audio side's lookup, which keeps the slope, share this arithmetic
// so that both give the same float.
inline float SegmentSlope(float x0, float x1, float y0, float y1)
{
    return (y1 - y0) / (x1 - x0);
}
inline float SegmentLevel(float x, float x0, float y0, float slope)
{
    return (x - x0) * slope + y0;
}

// The response at x of the first active segments of a curve: linear (or
// the start level for a two-state target); a later matching segment wins,
// and x itself where none matches.
template <typename Position, typename Level>
float SegmentResponse(int32_t active, float x, bool twoState, Position&& position, Level&& level)
{
    float y = x;
    for (int32_t i = 0; i < active; ++i)
    {
        const float x0 = position(i);
        const float x1 = position(i + 1);
        const float y0 = level(i);
        const float y1 = level(i + 1);
        if (x0 == x1)
            continue;
        if (x0 <= x && x < x1)
            y = twoState ? y0 : SegmentLevel(x, x0, y0, SegmentSlope(x0, x1, y0, y1));
        else if (x == 1.0f && x1 == 1.0f)
            y = y1;
    }
    return y;
}

// The segments of a mapping's envelope that its steps value makes active.
template <typename Envelope, typename Read> int32_t ActiveSegments(const Envelope& envelope, Read&& read)
{
    const auto n = static_cast<int32_t>(envelope.positionParamIds.count & 0xFFFFFFFFu);
    if (n <= 0)
        return 0;
    const int32_t k = ItemIndex(read(envelope.stepsParamId), n);
    const auto levels = static_cast<int32_t>(envelope.levelParamIds.count);
    return std::max(0, std::min({k, n - 1, levels - 1}));
}

// The response of a mapping's curve at x; read gives a parameter's value.
template <typename Envelope, typename Read>
float CurveResponse(const Envelope& envelope, float x, bool twoState, Read&& read)
{
    return SegmentResponse(
        ActiveSegments(envelope, read), x, twoState,
        [&](int32_t i) { return read(envelope.positionParamIds.items[static_cast<size_t>(i)]); },
        [&](int32_t i) { return read(envelope.levelParamIds.items[static_cast<size_t>(i)]); });
}

inline uint64_t ItemCount(const ParamDescriptor& descriptor)
{
    return descriptor.mItemList != nullptr ? descriptor.mItemList->mNames.size() : 0;
}

// A holder's destination as stored: a signed 32-bit id, -1 for none.
inline int32_t ReadHolderValue(const ParamValue& value)
{
    if (value.IsFloat())
    {
        const float number = value.GetFloat();
        // A cast of a value beyond int is undefined.
        if (!(number >= -2147483648.0f && number < 2147483648.0f))
            return -1;
        return static_cast<int32_t>(number);
    }
    // Preset bytes: shorter data holds no id.
    int32_t id = -1;
    if (value.GetDataSize() >= sizeof(id) && value.GetData() != nullptr)
        std::memcpy(&id, value.GetData(), sizeof(id));
    return id;
}

// The mapping of an entry's position, as the lookups give it.
void FillTargetMapping(const ParamMappingMgr::MappingEntry& entry, size_t position,
                       ParamMappingMgr::TargetMapping& mapping);
// The source of a slot state with that name, or -1.
int32_t FindSourceByName(const ParamMappingMgr::SlotMappingState& state, const std::string& name,
                         uint32_t slot);

} // namespace Brenvik::WrapperLib::MappingDetail
