#pragma once

#include <string_view>

// The font files of the product that the font registry loads by name.
namespace Brenvik::JuceBrenvikLib::FontFileNames
{

// Icons of the look and feel and of the buttons.
inline constexpr std::string_view IconFontFile = "fontawesome-webfont.ttf";
// The menus' text; its height is the "popupmenu-item-height" style value.
inline constexpr std::string_view MenuFontFile = "Inter-Regular.ttf";
// The maker's typeface.
inline constexpr std::string_view BrandFontFile = "Brenvik.ttf";

} // namespace Brenvik::JuceBrenvikLib::FontFileNames
