/*
 * Holds a parameter value as a float or as bytes, with mKind telling which member of the payload
 * union may be read. Storing anything over a heap block goes through ReleaseHeap first, since
 * writing to the union would lose the pointer. Copies pass through SetData and own their bytes,
 * while moves hand the block on through TakeFrom.
 */
#include "wrapperlib/src/model/Params/ParamValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "basictools/log/CLog.h"

namespace Brenvik::WrapperLib
{

ParamValue::ParamValue() noexcept
{
    mPayload.number = 0.0f;
}

ParamValue::ParamValue(float value) noexcept
{
    mPayload.number = value;
}

ParamValue::ParamValue(const std::string& text)
{
    mPayload.number = 0.0f;
    SetData(text.data(), text.size());
}

ParamValue::ParamValue(const ParamValue& other)
{
    // The value must be a valid float before SetData runs, as SetData looks at mKind to decide
    // whether there is an old block to free.
    mPayload.number = 0.0f;
    if (other.IsFloat())
        mPayload.number = other.mPayload.number;
    else
        SetData(other.GetData(), other.mSize);
}

ParamValue::ParamValue(ParamValue&& other) noexcept
{
    TakeFrom(other);
}

ParamValue& ParamValue::operator=(const ParamValue& other)
{
    if (this == &other)
        return *this;
    if (other.IsFloat())
        SetFloat(other.mPayload.number);
    else
        SetData(other.GetData(), other.mSize);
    return *this;
}

ParamValue& ParamValue::operator=(ParamValue&& other) noexcept
{
    if (this != &other)
    {
        // TakeFrom overwrites the payload without freeing it, so an own block has to go first.
        // Without the self check this would free the very bytes about to be taken.
        ReleaseHeap();
        TakeFrom(other);
    }
    return *this;
}

ParamValue::~ParamValue()
{
    ReleaseHeap();
}

void ParamValue::TakeFrom(ParamValue& other) noexcept
{
    mKind = other.mKind;
    mPayload = other.mPayload;
    mSize = other.mSize;
    other.mKind = Kind::kFloat;
    other.mPayload.number = 0.0f;
    other.mSize = sizeof(float);
}

void ParamValue::ReleaseHeap() noexcept
{
    if (mKind == Kind::kHeapData)
    {
        delete[] mPayload.heap.bytes;
        mKind = Kind::kFloat;
        mPayload.number = 0.0f;
        mSize = sizeof(float);
    }
}

void ParamValue::SetFloat(float value) noexcept
{
    ReleaseHeap();
    mKind = Kind::kFloat;
    mPayload.number = value;
    mSize = sizeof(float);
}

float ParamValue::GetFloat() const
{
    if (IsFloat())
        return mPayload.number;
    BRENVIK_LOG("internal", kLogError, "GetFloat called on a ParamValue containing data.");
    return 0.0f;
}

void ParamValue::SetData(const void* data, uint64_t length)
{
    if (length > kInlineCapacity)
    {
        const uint64_t capacity = mKind == Kind::kHeapData ? mPayload.heap.capacity : 0;
        // A block of capacity 40 is kept for lengths 20 to 40; 41 needs more room, and 17 to 19
        // would leave over half of it idle.
        if (mKind != Kind::kHeapData || capacity < length || capacity > 2 * length)
        {
            // The new buffer is filled before the old one goes, so a failed
            // allocation keeps the previous content and data may alias it.
            std::unique_ptr<uint8_t[]> buffer(new uint8_t[length]);
            if (data != nullptr)
                std::memcpy(buffer.get(), data, length);
            else
                std::memset(buffer.get(), 0, length);
            ReleaseHeap();
            mKind = Kind::kHeapData;
            mPayload.heap = HeapBuffer{buffer.release(), length};
        }
        else if (data != nullptr)
        {
            // The source may overlap the block being written, which memcpy does not allow.
            std::memmove(mPayload.heap.bytes, data, length);
        }
        else
        {
            std::memset(mPayload.heap.bytes, 0, length);
        }
        mSize = length;
        return;
    }

    // The bytes are gathered in a local array because data may point into the heap block freed
    // below or into the inline bytes being overwritten.
    uint8_t bytes[kInlineCapacity] = {};
    if (data != nullptr && length > 0)
        std::memcpy(bytes, data, length);
    ReleaseHeap();
    mKind = Kind::kInlineData;
    std::memcpy(mPayload.inlineBytes, bytes, kInlineCapacity);
    mSize = length;
}

const uint8_t* ParamValue::GetData() const noexcept
{
    switch (mKind)
    {
    case Kind::kHeapData:
        return mPayload.heap.bytes;
    case Kind::kInlineData:
        return mPayload.inlineBytes;
    case Kind::kFloat:
        break;
    }
    return reinterpret_cast<const uint8_t*>(&mPayload.number);
}

bool ParamValue::operator==(const ParamValue& other) const noexcept
{
    if (IsFloat() != other.IsFloat())
        return false;
    if (IsFloat())
        return mPayload.number == other.mPayload.number;
    // Sizes are compared first, so memcmp never reads past the shorter value; two empty data
    // values are equal.
    return mSize == other.mSize && std::memcmp(GetData(), other.GetData(), mSize) == 0;
}

float KeepNormalised(float value, float fallback) noexcept
{
    // Infinities take the fallback too instead of being clamped: 1.7 gives 1.0, but +infinity
    // gives fallback, which is returned unclamped.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : fallback;
}

} // namespace Brenvik::WrapperLib
