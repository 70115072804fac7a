#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "basictools/math/mapping/PotardMapping.h"
#include "basictools/xml/XMLTypes.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

// The settings every slider element of the view shares, read from the XML
// before the slider is built and then writable by name through the slider's
// attributes map. A plain record: no virtual operations. The slider derives
// from it, so its readers are the slider's too (ISlider::GetSliderAttribute).
struct ISliderAttribute
{
    enum class DragDirection : int32_t
    {
        Vertical = 0,
        Horizontal = 1,
    };

    // Where the cursor lands when an unbounded drag ends.
    enum class DragReleasePos : int32_t
    {
        Click = 0,
        Middle = 1,
        Value = 2,
        ClipToBounds = 3,
    };

    // Which bound parameters a set value is rounded to the display precision for.
    enum class SnapToPrecision : int32_t
    {
        All = 0,
        None = 1,
        Main = 2,
        Features = 3,
    };

    // The value rounded at the mapping's fine-tune precision minus the value
    // rounded at its normal precision: what a fine-tuned value keeps beyond
    // the normal display.
    static float GetPrecisionDelta(const MappingTools::PotardMapping& mapping, float value);

    // Reads node (and its predefined style) into attributes, which already
    // holds the record defaults. Throws CException.
    static void GetSliderAttribute(const XmlNode* node, DeclarativeUI::SShared& shared,
                                   ISliderAttribute& attributes);
    // "shift+ctrl+right" as the toolkit's modifier bits; "any" clears what
    // came before it. Throws CException for an unknown piece.
    static int ParseMouseModifiers(const std::string& text);
    static DragReleasePos ParseDragReleasePos(const std::string& text, const std::string& context);

    DragDirection mDirection = DragDirection::Vertical;
    MappingTools::PotardMapping mMapping;
    int32_t mMappingPrecision = -1;
    int32_t mMappingPrecisionFineTune = -1;
    int32_t mAutomaticResetMs = -1;
    int32_t mDiscreteValueOffset = 0;
    bool mHoverAnimation = false;
    bool mCustomMapping = false;
    bool mPrecisionsGiven = false;
    bool mFineTune = true;
    // Slider value per pixel.
    float mSensitivity = 0.004f;
    float mFineSensitivity = 0.00025f;
    bool mDiscreteAutoSensitivity = true;
    bool mFollowMouse = false;
    bool mReverse = false;
    bool mValueWrap = false;
    bool mUseWheel = false;
    // A right click opens the slider's menu: its value and a reset.
    bool mContextMenu = false;
    int32_t mWheelNbItemsOffset = 1;
    bool mDiscreteWheel = false;
    // In display units.
    float mDiscreteWheelStepMapped = 0.1f;
    bool mUnboundedDrag = true;
    bool mMoveInParent = false;
    bool mSliderTooltip = true;
    // A slider value.
    std::optional<float> mCustomResetValue;
    std::string mTooltipTemplate;
    DragReleasePos mDragReleasePos = DragReleasePos::Click;
    SnapToPrecision mSnapToPrecision = SnapToPrecision::All;
};

} // namespace Brenvik::JuceBrenvikLib
