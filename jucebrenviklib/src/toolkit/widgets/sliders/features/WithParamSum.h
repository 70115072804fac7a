#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// Keeps result = base + offset over three entries of the slider's list
// ("sum-base", "sum-offset" and "sum-result", the first entry when that one
// is missing): a change of the offset moves the result, a change of the
// base or the result moves the offset. The sum is taken on values as the
// slider reads them, the offset signed by "sum-offset-type", or on display
// values with "sum-mapped-values".
class WithParamSum : public SliderFeature
{
public:
    enum class OffsetType : uint8_t
    {
        Positive = 0,
        Negative = 1,
        Bipolar = 2,
    };

    // Throws CException without a base or an offset entry, or for an
    // unknown offset type.
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);
    void ParamChanged(int32_t paramId);

    int32_t GetBaseIndex() const { return mBaseIndex; }
    int32_t GetOffsetIndex() const { return mOffsetIndex; }
    int32_t GetResultIndex() const { return mResultIndex; }
    OffsetType GetOffsetType() const { return mOffsetType; }
    bool UsesMappedValues() const { return mMappedValues; }

protected:
    WithParamSum() = default;
    ~WithParamSum() = default;

private:
    float GetBaseValue(int32_t baseId);
    float GetOffsetValue(int32_t offsetId);
    float GetResultValue(int32_t resultId);
    void SetResultValue(int32_t resultId, float value);
    void SetOffsetValue(int32_t offsetId, float value);
    // The value as the slider reads it, or its display value.
    float ReadSumValue(int32_t paramId);
    // Writes a value as the slider reads it unless the parameter has it.
    void WriteSumValue(int32_t paramId, float sliderValue, bool& guard);

    int32_t mBaseIndex = -1;
    int32_t mOffsetIndex = -1;
    int32_t mResultIndex = 0;
    OffsetType mOffsetType = OffsetType::Bipolar;
    bool mMappedValues = false;
    bool mWritingResult = false;
    bool mWritingOffset = false;
};

} // namespace Brenvik::JuceBrenvikLib
