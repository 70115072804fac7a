#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderFeature.h"

namespace Brenvik::JuceBrenvikLib
{

// Drags move the slider in steps: each drag position snaps to one of
// "steps" equally spaced display values, optionally only while given
// modifiers are held. Draws nothing and takes no mouse event.
class WithDiscretization : public SliderFeature
{
public:
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);
    std::optional<std::pair<float, bool>> AdjustValue(int32_t paramId, float value, float delta);

    int32_t GetSteps() const { return mSteps; }

protected:
    WithDiscretization() = default;
    ~WithDiscretization() = default;

private:
    // Fewer than two: no snapping.
    int32_t mSteps = -1;
    // juce::ModifierKeys flags; 0 snaps whatever is held.
    int mOnlyOn = 0;
};

} // namespace Brenvik::JuceBrenvikLib
