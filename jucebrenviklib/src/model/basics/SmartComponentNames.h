#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Names of the editor components' common attributes, image keys, layout
// variables and signals that more than the smart component's own code reads.
namespace Brenvik::JuceBrenvikLib::SmartComponentNames
{

// Attributes that other readers (layout positioner, search bar, slider
// composers) look up by the same names.
inline constexpr std::string_view kOffsetX = "offset-x";
inline constexpr std::string_view kOffsetY = "offset-y";
inline constexpr std::string_view kCenterX = "center-x";
inline constexpr std::string_view kCenterY = "center-y";
inline constexpr std::string_view kHide = "hide";
inline constexpr std::string_view kFlexMarginRight = "flex-margin-right";
inline constexpr std::string_view kMinWidth = "min-width";
inline constexpr std::string_view kMaxHeight = "max-height";
inline constexpr std::string_view kAlignSelf = "align-self";

// Attributes that are also the keys of a component's image table: painting
// and the derived widgets fetch the images by them.
inline constexpr std::string_view kBgImage = "bg-image";
inline constexpr std::string_view kBgImageHover = "bg-image-hover";
inline constexpr std::string_view kDisableBgImage = "disable-bg-image";

// Noise stems; the component's own attributes carry the "bg-" prefix, the
// slider composers add theirs.
inline constexpr std::string_view kNoise = "noise";
inline constexpr std::string_view kNoiseTexture = "noise-texture";
inline constexpr std::string_view kNoiseAlpha = "noise-alpha";
inline constexpr std::string_view kBgNoise = "bg-noise";
inline constexpr std::string_view kBgNoiseTexture = "bg-noise-texture";
inline constexpr std::string_view kBgNoiseAlpha = "bg-noise-alpha";

// The whole value of w or h that takes the size from the image's ratio.
inline constexpr std::string_view kScaleKeyword = "scale";

// The component's own size, defined once its bounds are set.
inline constexpr std::string_view kThisWidthVar = "THIS_W";
inline constexpr std::string_view kThisHeightVar = "THIS_H";

// Multi-parameter widgets: a text constant set to each index in turn, and
// the two numeric variables of the index range.
inline constexpr std::string_view kParamIdx = "PARAM_IDX";
inline constexpr std::string_view kParamMin = "PARAM_MIN";
inline constexpr std::string_view kParamMax = "PARAM_MAX";

struct AlignSelfName
{
    std::string_view name;
    // The self-alignment of a flex item: auto, flex-start, flex-end,
    // centre, stretch.
    int32_t value;
};

inline constexpr std::array<AlignSelfName, 5> AlignSelfNames{{
    {"auto-align", 0},
    {"flex-start", 1},
    {"flex-end", 2},
    {"center", 3},
    {"stretch", 4},
}};

// Signals and slots that other units emit or connect by name.
inline constexpr std::string_view kComponentChanged = "ComponentChanged";
inline constexpr std::string_view kUpdateOnColorChanged = "UpdateOnColorChanged";
inline constexpr std::string_view kParameterValueChangedWithParamId = "ParameterValueChangedWithParamId";
inline constexpr std::string_view kParameterNotifyIdx = "Parameter_NotifyIdx";

} // namespace Brenvik::JuceBrenvikLib::SmartComponentNames
