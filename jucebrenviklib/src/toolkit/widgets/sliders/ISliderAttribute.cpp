/*
 * Fills a slider settings record from one XML element and the predefined style it may name, and
 * parses the text vocabularies some of those settings use. Lookups receive the element and the
 * style together, and a value on the element wins over the style's. Most fields fall back to what
 * the record already holds, so the caller's starting values matter. Fields are written as they are
 * read, so an exception part way leaves the record partly filled.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderAttribute.h"

#include <cstdlib>
#include <limits>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "wrapperlib/src/model/Params/MappingTags.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Display precisions above this are refused by the value formatter anyway;
// the bound keeps "%.*f" from being asked for absurd widths.
constexpr int32_t kSliderAttributesMaxPrecision = 9;

// A result of -1 can mean an absent attribute or an explicit -1, so a caller that needs to tell
// them apart must test for presence itself.
int32_t SliderAttributesPlainInt(const char* name, const XmlNode* node, const XmlNode* style)
{
    const std::optional<double> value = XMLUtils::GetAttributeDouble(name, node, style);
    if (!value)
        return -1;
    // Written as a negated range test so that NaN, which fails both comparisons, also lands here
    // and becomes -1. The test must precede the cast below, because converting an out-of-range
    // double to an integer is undefined. For example 2147483647 gives 9 and -5 gives -1.
    if (!(*value >= -1.0 && *value <= kSliderAttributesMaxPrecision))
    {
        BRENVIK_LOG("gui", kLogWarning, "Slider ", NameOf(node), ": ", name, " ", *value, " kept within -1..",
                    kSliderAttributesMaxPrecision);
        return *value > kSliderAttributesMaxPrecision ? kSliderAttributesMaxPrecision : -1;
    }
    // The cast drops the fraction, so 2.7 gives 2.
    return static_cast<int32_t>(*value);
}

} // namespace

// Both roundings go through the formatted text, so they match what a value text shows. With
// precision 1 and fine precision 3, 0.1234 gives 0.123 - 0.1 = 0.023. The result is negative when
// the coarse rounding goes up: at precisions 1 and 2, 0.16 gives 0.16 - 0.2 = -0.04.
float ISliderAttribute::GetPrecisionDelta(const MappingTools::PotardMapping& mapping, float value)
{
    const float fine =
        std::strtof(MappingTools::FormatFloat(mapping.precisionFineTune, value).c_str(), nullptr);
    const float normal = std::strtof(MappingTools::FormatFloat(mapping.precision, value).c_str(), nullptr);
    return fine - normal;
}

// Matching is exact and case-sensitive, so "Middle" throws. The context only prefixes the error
// message, to show which element was wrong.
ISliderAttribute::DragReleasePos ISliderAttribute::ParseDragReleasePos(const std::string& text,
                                                                       const std::string& context)
{
    if (text == "click")
        return DragReleasePos::Click;
    if (text == "middle")
        return DragReleasePos::Middle;
    if (text == "value")
        return DragReleasePos::Value;
    if (text == "clip-to-bounds")
        return DragReleasePos::ClipToBounds;
    throw CException(context + ": unknown drag-release-pos : '" + text + "'", "ISlider", __LINE__);
}

int ISliderAttribute::ParseMouseModifiers(const std::string& text)
{
    std::vector<std::string> pieces;
    SplitString(text, pieces, "+");
    // Pieces are combined from left to right, so repeats are harmless and order matters only
    // around "any": "shift+any+left" ends as left alone. Empty text gives 0.
    int mask = 0;
    for (const std::string& piece : pieces)
    {
        if (piece == "shift")
            mask |= juce::ModifierKeys::shiftModifier;
        else if (piece == "ctrl")
            mask |= juce::ModifierKeys::ctrlModifier;
        else if (piece == "alt")
            mask |= juce::ModifierKeys::altModifier;
        else if (piece == "cmd")
            mask |= juce::ModifierKeys::commandModifier;
        else if (piece == "left")
            mask |= juce::ModifierKeys::leftButtonModifier;
        else if (piece == "right")
            mask |= juce::ModifierKeys::rightButtonModifier;
        else if (piece == "middle")
            mask |= juce::ModifierKeys::middleButtonModifier;
        else if (piece == "any")
            mask = 0;
        else
            throw CException("unknown mouse modifier '" + piece + "'", "ISlider", __LINE__);
    }
    return mask;
}

void ISliderAttribute::GetSliderAttribute(const XmlNode* node, DeclarativeUI::SShared& shared,
                                          ISliderAttribute& attributes)
{
    using XMLUtils::GetAttribute;
    // The style name is looked up on the element alone, since no style is known yet at this point.
    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyleNode(shared, GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    // The field's current value is passed as the default, so an absent attribute leaves the field
    // unchanged.
    const auto readBool = [&](const char* name, bool& field)
    { field = XMLUtils::GetAttributeBool(name, node, style, field, constants); };
    constexpr float kMaxFloat = std::numeric_limits<float>::max();
    constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
    const std::string nodeName(NameOf(node));

    // Unlike the fields read through readBool, the direction does not keep the record's value:
    // without the attribute it becomes Vertical.
    attributes.mDirection =
        XMLUtils::GetAttributeBool("horizontal", node, style, /*defaultValue=*/false, constants)
            ? DragDirection::Horizontal
            : DragDirection::Vertical;
    readBool("reverse", attributes.mReverse);
    readBool("fine-tune", attributes.mFineTune);
    readBool("follow-mouse", attributes.mFollowMouse);
    attributes.mSensitivity = XMLUtils::GetOptionalAttributeWithMax<float>("sensitivity", node, style, 0.004f,
                                                                           constants, kMaxFloat);
    // Must follow the read of the sensitivity, because the default is a sixteenth of the value
    // just stored: 0.01 gives 0.000625.
    attributes.mFineSensitivity = XMLUtils::GetOptionalAttributeWithMax<float>(
        "fine-sensitivity", node, style, attributes.mSensitivity * 0.0625f, constants, kMaxFloat);
    readBool("discrete-auto-sensitivity", attributes.mDiscreteAutoSensitivity);
    readBool("value-wrap", attributes.mValueWrap);
    attributes.mWheelNbItemsOffset = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "wheel-nb-items-offset", node, style, attributes.mWheelNbItemsOffset, kMaxInt);
    readBool("use-wheel", attributes.mUseWheel);
    readBool("context-menu", attributes.mContextMenu);
    readBool("discrete-wheel", attributes.mDiscreteWheel);
    attributes.mTooltipTemplate = XMLUtils::GetAttributeWithConstants(
        shared, "show-standard-tooltip", "", node, style, attributes.mTooltipTemplate);
    readBool("unbounded-drag", attributes.mUnboundedDrag);
    // An absent attribute is parsed as "click", so it resets the field to Click whatever the
    // record held.
    attributes.mDragReleasePos = ParseDragReleasePos(
        XMLUtils::GetAttributeWithConstants(shared, "drag-release-pos", "", node, style, "click"), nodeName);
    readBool("move-in-parent", attributes.mMoveInParent);
    attributes.mDiscreteWheelStepMapped = static_cast<float>(XMLUtils::GetOptionalAttributeWithMax<double>(
        "discrete-wheel-step-mapped", node, style, attributes.mDiscreteWheelStepMapped, constants,
        std::numeric_limits<double>::max()));

    const XmlAttribute* mappingKind = GetAttribute("mapping", node, style);
    const XmlAttribute* mappingMin = GetAttribute("mapping-min", node, style);
    const XmlAttribute* mappingMax = GetAttribute("mapping-max", node, style);
    // Any one of the three attributes asks for a custom mapping, and then both bounds become
    // mandatory while the kind may be left out and means linear.
    if (mappingKind != nullptr || mappingMin != nullptr || mappingMax != nullptr)
    {
        // These checks throw for a missing bound and must stay ahead of the reads below, which
        // dereference the optional results without testing them.
        XMLUtils::RequireAttribute(mappingMin, __FILE__, __LINE__, "mapping-min", nodeName);
        XMLUtils::RequireAttribute(mappingMax, __FILE__, __LINE__, "mapping-max", nodeName);
        const std::string kind = mappingKind != nullptr ? std::string(ValueOf(mappingKind)) : "linear";
        const float min = static_cast<float>(*XMLUtils::GetAttributeDouble("mapping-min", node, style));
        const float max = static_cast<float>(*XMLUtils::GetAttributeDouble("mapping-max", node, style));
        attributes.mCustomMapping = true;
        attributes.mMapping = WrapperLib::ParsePotardMappingTag(kind, -1, min, max);
        // The mapping itself carries no precision; the ones given in the XML are kept in separate
        // fields of the record.
        attributes.mMapping.precision = -1;
        attributes.mMapping.precisionFineTune = -1;
    }

    // Presence is recorded apart from the values because -1 alone cannot show whether an attribute
    // was written.
    const bool precisionGiven = GetAttribute("mapping-precision", node, style) != nullptr;
    const bool fineGiven = GetAttribute("mapping-precision-finetune", node, style) != nullptr;
    attributes.mMappingPrecision = SliderAttributesPlainInt("mapping-precision", node, style);
    attributes.mMappingPrecisionFineTune =
        SliderAttributesPlainInt("mapping-precision-finetune", node, style);
    // One of the two is enough to set the flag, so a reader of it may still find -1 in the other
    // precision.
    attributes.mPrecisionsGiven = precisionGiven || fineGiven;

    // An absent attribute reads as "1" and so selects All, replacing the record's value. The
    // numeric and word spellings are equivalent, and case matters: "All" throws.
    const std::string snap =
        XMLUtils::GetAttributeWithConstants(shared, "snap-to-precision", "", node, style, "1");
    if (snap == "1" || snap == "all")
        attributes.mSnapToPrecision = SnapToPrecision::All;
    else if (snap == "0" || snap == "none")
        attributes.mSnapToPrecision = SnapToPrecision::None;
    else if (snap == "main")
        attributes.mSnapToPrecision = SnapToPrecision::Main;
    else if (snap == "features")
        attributes.mSnapToPrecision = SnapToPrecision::Features;
    else
        throw CException("Unknown value for snap-to-precision: " + snap, "ISlider", __LINE__);

    attributes.mAutomaticResetMs = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "automatic-reset-ms", node, style, attributes.mAutomaticResetMs, constants, kMaxInt);
    if (const XmlAttribute* hover = GetAttribute("hover-animation", node, style))
    {
        const std::string_view text = ValueOf(hover);
        // The text is evaluated as an expression and any nonzero result turns the animation on, so
        // "3-2" does. An empty text turns it off without being evaluated.
        attributes.mHoverAnimation = !text.empty() && XMLUtils::EvaluateWithConstants(shared, text) != 0.0;
    }
    attributes.mDiscreteValueOffset = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "discrete-value-offset", node, style, attributes.mDiscreteValueOffset, constants, kMaxInt);
    readBool("slider-tooltip", attributes.mSliderTooltip);
    // Assigned only when the attribute exists, so that a reset value of 0 stays distinct from none
    // given.
    if (GetAttribute("custom-reset-value", node, style) != nullptr)
        attributes.mCustomResetValue = XMLUtils::GetOptionalAttributeWithMax<float>(
            "custom-reset-value", node, style, 0.0f, constants, kMaxFloat);
}

} // namespace Brenvik::JuceBrenvikLib
