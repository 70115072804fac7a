#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The vocabulary of the in-app tutorials: the kinds of a step's texts, the
// switch states of its conditions, and the names the tutorial files and the
// tutorial components use.
namespace Brenvik::JuceBrenvikLib
{

// The kinds of text of a tutorial step, in kind order; a kind is its index.
inline constexpr std::array<std::string_view, 11> TutorialTextKindNames{
    "title", "header", "body",  "header2",   "body2",        "header3",
    "body3", "tips",   "image", "maintitle", "above-header",
};

// Exact, case-sensitive lookups; none when the name or kind is unknown.
std::optional<int32_t> TutorialTextKindByName(std::string_view name);
std::optional<std::string_view> TutorialTextKindName(int32_t kind);
// The kind an item of the step editor's kind list stands for: the identity
// on 0 to 10.
std::optional<int32_t> TutorialTextKindByPosition(int32_t identifier);

// The names a tutorial writer stores; an unknown kind or state is logged
// and has no name, so nothing is written for it.
std::optional<std::string_view> TutorialTextKindNameToWrite(int32_t kind);
std::optional<std::string_view> SwitchStateNameToWrite(int32_t state);

inline constexpr int32_t kSwitchOn = 1;
inline constexpr int32_t kSwitchOff = 2;
std::optional<int32_t> SwitchStateByName(std::string_view name);
std::optional<std::string_view> SwitchStateName(int32_t state);

// A step's condition text: "next" gives 0, the empty text 1.
std::optional<int32_t> TutorialCondKind(std::string_view condition);

namespace TutorialFileKeys
{
inline constexpr std::string_view kSkip = "skip";
inline constexpr std::string_view kSet = "set";
inline constexpr std::string_view kCategory = "category";
inline constexpr std::string_view kScreen = "screen";
inline constexpr std::string_view kTitle = "title";
inline constexpr std::string_view kCond = "cond";
inline constexpr std::string_view kSignal = "signal";
inline constexpr std::string_view kDest = "dest";
inline constexpr std::string_view kSlot = "slot";
inline constexpr std::string_view kValue = "value";
inline constexpr std::string_view kPreset = "preset";
inline constexpr std::string_view kPath = "path";
inline constexpr std::string_view kText = "text";
inline constexpr std::string_view kComponents = "components";
inline constexpr std::string_view kScreenHide = "hide";
inline constexpr std::string_view kZoneHide = "hide";
inline constexpr std::string_view kBody = "body";
inline constexpr std::string_view kStyle = "style";
inline constexpr std::string_view kImage = "image";
inline constexpr std::string_view kZone = "zone";
inline constexpr std::string_view kX = "x";
inline constexpr std::string_view kY = "y";
inline constexpr std::string_view kW = "w";
inline constexpr std::string_view kH = "h";
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kParent = "parent";
inline constexpr std::string_view kOffsetY = "offset-y";
inline constexpr std::string_view kTooltip = "tooltip";
} // namespace TutorialFileKeys

namespace TutorialActionNames
{
// Carries an integer.
inline constexpr std::string_view kTutoLaunched = "TutoLaunched";
inline constexpr std::string_view kTutoLaunchedVoid = "TutoLaunchedVoid";
inline constexpr std::string_view kTutoHelpLaunched = "TutoHelpLaunched";
inline constexpr std::string_view kTutoClosedVoid = "TutoClosedVoid";
inline constexpr std::string_view kLoadTutoHelp = "LoadTutoHelp";
inline constexpr std::string_view kCloseTutoHelp = "CloseTutoHelp";
inline constexpr std::string_view kCloseTuto = "CloseTuto";
inline constexpr std::string_view kLaunchFirstTime = "launch-first-time";
// Preference keys of the first-start and update prompts.
inline constexpr std::string_view kStartTutoOnLaunch = "StartTutoOnLaunch";
inline constexpr std::string_view kStartNewsTuto = "StartNewsTuto";
inline constexpr std::string_view kInternalPreAction = "__Internal_PreAction";
inline constexpr std::string_view kParam = "param";
} // namespace TutorialActionNames

namespace TutorialComponentNames
{
inline constexpr std::string_view kViewportScrolled = "ViewportScrolled";
inline constexpr std::string_view kViewport = "viewport";
inline constexpr std::string_view kFocusColor = "focus-color";
inline constexpr std::string_view kRoutingHelp = "Routing Help";
inline constexpr std::string_view kUnknownHost = "Unknown Host";
} // namespace TutorialComponentNames

} // namespace Brenvik::JuceBrenvikLib
