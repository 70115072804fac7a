#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The attributes that the styles titled name (the part of their title before
// ":") give, each followed by those of its parent (the part after ":"), in
// the order of styleTexts. A style already being expanded on the way there
// adds nothing again, so an inheritance cycle ends.
std::string ComposeStyleAttributes(const std::string& name, const std::vector<std::string>& styleTexts);

// The element text made ready for the preview: check-bounds="0" ends its
// start tag, and every predefined-style attribute naming one of the styles
// gives way to that style's attributes. A text without an end of tag keeps
// its shape (the preview then fails to build).
std::string ExpandPreviewElement(const std::string& elementText, const std::vector<std::string>& styleTexts);

} // namespace Brenvik::JuceBrenvikLib
