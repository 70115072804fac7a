#pragma once

#include <optional>
#include <string>
#include <string_view>

// The view description in which the widget editor previews one widget.
namespace Brenvik::JuceBrenvikLib
{

namespace PreviewXmlSnippets
{
inline constexpr std::string_view kOpening = R"(<components title="GUI" x="0" y="0" w="PW" h="PH">)";
inline constexpr std::string_view kClosing =
    R"(<smartcomponent title="Toolbar_bottom_BG" x="0" y="0" w="PW" h="PH" hide="1" /> </components>)";
// Left open for its text attribute.
inline constexpr std::string_view kMessageElement =
    R"(<smartcomponent title="message" center-x="PW/2" center-y="PH/2" w="FILL" h="20" text-color="BABABA" font-size="20" )";
inline constexpr std::string_view kElementEnd = "/>";
inline constexpr std::string_view kMessageText = R"(text="No widget to show")";
} // namespace PreviewXmlSnippets

inline constexpr std::string_view NoWidgetText = "No widget to show";

// The widget's own XML between the opening and the closing, or the centred
// message when there is no widget.
std::string BuildWidgetPreviewXml(const std::optional<std::string>& widgetXml);

} // namespace Brenvik::JuceBrenvikLib
