/*
 * Tells which declarative view names stand for sliders, and binds a slider's text attributes to
 * the members that hold them. The table extends SmartComponent's own attributes and pairs each
 * added name with a member and a default. It is built once and shared by later callers, so an
 * entry has to hold for every slider, not just for the one that asked first.
 */
#include <string_view>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"

namespace Brenvik::JuceBrenvikLib
{

bool ISlider::IsSliderViewName(std::string_view name)
{
    // The match is exact and case-sensitive: "softknob" is accepted, "SoftKnob" is not. A new
    // slider view must be added here to be recognised.
    return name == "softknob" || name == "slidingknob" || name == "softimageknob" || name == "textslider" ||
           name == "imageslider" || name == "imagetextslider" || name == "curveslopeslider";
}

const DeclarativeUI::AttributesMap& ISlider::GetAttributesMap() const
{
    using DeclarativeUI::AttributesMap;
    // Member pointers of the record seen as members of the slider, so that
    // a write repaints it.
    static const AttributesMap map = [this]
    {
        // Runs a single time, for the first slider that asks, because the map is static. Nothing
        // built here may depend on that slider's current values, or the others would inherit them.
        AttributesMap result("slider", SmartComponent::GetAttributesMap());
        result.DefReadWrite("horizontal", static_cast<DragDirection ISlider::*>(&ISlider::mDirection),
                            static_cast<int>(DragDirection::Vertical));
        result.DefReadWrite("reverse", static_cast<bool ISlider::*>(&ISlider::mReverse), false);
        result.DefReadWrite("mapping-precision-finetune",
                            static_cast<int32_t ISlider::*>(&ISlider::mMappingPrecisionFineTune), -1);
        result.DefReadWrite("fine-tune", static_cast<bool ISlider::*>(&ISlider::mFineTune), true);
        result.DefReadWrite("show-standard-tooltip",
                            static_cast<std::string ISlider::*>(&ISlider::mTooltipTemplate), std::string());
        result.DefReadWrite("follow-mouse", static_cast<bool ISlider::*>(&ISlider::mFollowMouse), false);
        result.DefReadWrite("unbounded-drag", static_cast<bool ISlider::*>(&ISlider::mUnboundedDrag), true);
        // This entry brings its own parser: the text goes through ParseDragReleasePos together
        // with its context and comes back as an int, the same form as the default before it.
        result.DefReadWrite("drag-release-pos",
                            static_cast<DragReleasePos ISlider::*>(&ISlider::mDragReleasePos),
                            static_cast<int>(DragReleasePos::Click),
                            [](const std::string& text, const std::string& context)
                            { return static_cast<int>(ISlider::ParseDragReleasePos(text, context)); });
        result.DefReadWrite("value-wrap", static_cast<bool ISlider::*>(&ISlider::mValueWrap), false);
        result.DefReadWrite("discrete-value-offset",
                            static_cast<int32_t ISlider::*>(&ISlider::mDiscreteValueOffset), 0);
        result.DefReadWrite("use-wheel", static_cast<bool ISlider::*>(&ISlider::mUseWheel), false);
        result.DefReadWrite("context-menu", static_cast<bool ISlider::*>(&ISlider::mContextMenu), false);
        result.DefReadWrite("wheel-nb-items-offset",
                            static_cast<int32_t ISlider::*>(&ISlider::mWheelNbItemsOffset), 1);
        result.DefReadWrite("discrete-wheel", static_cast<bool ISlider::*>(&ISlider::mDiscreteWheel), false);
        result.DefReadWrite("discrete-wheel-step-mapped",
                            static_cast<float ISlider::*>(&ISlider::mDiscreteWheelStepMapped), 0.1f);
        result.DefReadWrite("slider-tooltip", static_cast<bool ISlider::*>(&ISlider::mSliderTooltip), true);
        return result;
    }();
    return map;
}

} // namespace Brenvik::JuceBrenvikLib
