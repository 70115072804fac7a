#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Brenvik::WrapperLib
{

// The value of one parameter: a normalised float, or a block of bytes (texts,
// sample paths, serialized records). Short blocks live inside the value so
// that small data never allocates; longer ones own a heap buffer that is
// reused while new data keeps a similar length.
class ParamValue
{
public:
    static constexpr uint64_t kInlineCapacity = 16;

    // Float 0.0, size 4.
    ParamValue() noexcept;
    explicit ParamValue(float value) noexcept;
    // A data value holding a copy of the text's bytes.
    explicit ParamValue(const std::string& text);
    ParamValue(const ParamValue& other);
    // Takes the other value's payload and leaves it as float 0.0.
    ParamValue(ParamValue&& other) noexcept;
    ParamValue& operator=(const ParamValue& other);
    ParamValue& operator=(ParamValue&& other) noexcept;
    ~ParamValue();

    void SetFloat(float value) noexcept;
    // The float; a data value logs an error and reads as 0.0.
    float GetFloat() const;
    bool IsFloat() const noexcept { return mKind == Kind::kFloat; }

    // Copies length bytes from data, or stores length zero bytes when data is
    // null. data may point into this value's own bytes.
    void SetData(const void* data, uint64_t length);
    // The bytes of the value; a float reads as its own 4 bytes.
    const uint8_t* GetData() const noexcept;
    uint64_t GetDataSize() const noexcept { return mSize; }

    bool operator==(const ParamValue& other) const noexcept;
    bool operator!=(const ParamValue& other) const noexcept { return !(*this == other); }
    bool EqualsFloat(float value) const noexcept { return IsFloat() && mPayload.number == value; }
    bool DiffersFromFloat(float value) const noexcept { return !IsFloat() || mPayload.number != value; }

private:
    enum class Kind : uint8_t
    {
        kFloat,
        kInlineData,
        kHeapData,
    };

    struct HeapBuffer
    {
        uint8_t* bytes;
        uint64_t capacity;
    };

    union Payload
    {
        float number;
        uint8_t inlineBytes[kInlineCapacity];
        HeapBuffer heap;
    };

    void ReleaseHeap() noexcept;
    void TakeFrom(ParamValue& other) noexcept;

    Kind mKind = Kind::kFloat;
    Payload mPayload{};
    uint64_t mSize = sizeof(float);
};

// A normalised value read from outside (a preset, a host's state), as the
// host's normalised values require: brought within 0..1, and fallback (the
// parameter's default) when it is no number.
float KeepNormalised(float value, float fallback) noexcept;

} // namespace Brenvik::WrapperLib
