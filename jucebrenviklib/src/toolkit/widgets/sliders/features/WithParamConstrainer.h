#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// Keeps a dragged value between two other parameters of the slider's list,
// titled "constrain-upper" and "constrain-lower", each less its margin.
// Only drags are held (wheel steps replayed as drags included); the bound
// parameters themselves drag freely.
class WithParamConstrainer : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    // Throws CException when neither title is in the list. Takes the
    // bounds from the bound parameters' current values.
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);

    void ParamChanged(int32_t paramId);
    std::optional<std::pair<float, bool>> AdjustValue(int32_t paramId, float value, float delta) const;

    float GetUpperBound() const { return mUpperBound; }
    float GetLowerBound() const { return mLowerBound; }

protected:
    WithParamConstrainer() = default;
    ~WithParamConstrainer() = default;

private:
    // -1 for no entry; an index that no longer resolves logs and gives -1.
    int32_t BoundParamId(int32_t index) const;

    float mUpperMargin = 0.0f;
    float mLowerMargin = 0.0f;
    int32_t mUpperIndex = -1;
    int32_t mLowerIndex = -1;
    float mUpperBound = 1.0f;
    float mLowerBound = 0.0f;
};

} // namespace Brenvik::JuceBrenvikLib
