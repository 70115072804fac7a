/*
 * Bends a slider's drag travel so that chosen values hold the pointer for a while. The travel is a
 * sorted list of zones, each laying a stretch of positions over a range of values or over one
 * value. SetAttributes builds the list from zone elements or generates it from magnet values, and
 * refuses lists the later arithmetic could not handle. During a drag, AdjustValue turns the value
 * into a position, adds the movement and looks the new value up. It relies on flags that
 * OnMouseEvent keeps about whether the drag has left the value it was pressed at. The wheel and
 * the tooltip look up their zone by the displayed value in the same way.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithMagnetism.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Serves both as the bound for converting doubles and as the upper limit handed to the attribute
// readers, where it amounts to no practical limit.
constexpr float kMagnetismMaxFloat = std::numeric_limits<float>::max();

// Doubles beyond the float range are held at its ends rather than converted
// with an undefined result.
float MagnetismToFloat(double value)
{
    constexpr auto limit = static_cast<double>(kMagnetismMaxFloat);
    return static_cast<float>(std::clamp(value, -limit, limit));
}

// Never returning is part of its contract: the callers' checks have no return after them, and
// ReadZone goes on as if the checked condition held.
[[noreturn]] void ThrowMagnetismError(const std::string& name, const std::string& message)
{
    BRENVIK_THROW("(" + name + ") WithMagnetism: " + message);
}

// The zone a value belongs to: the first that holds it, else the nearest by
// value (a tie keeps the lower one). zones is not empty.
const MagnetZone& MagnetismZoneOfValue(const std::vector<MagnetZone>& zones, float value)
{
    // A zone owns its lower value but not its upper one, and a zone with a single value matches by
    // equality alone. With a ramp from 0 to 0.5, a hold at 0.5 and a ramp from 0.5 to 1, the value
    // 0.5 is refused by the first ramp and found in the hold, because the hold comes before the
    // second ramp.
    for (const MagnetZone& zone : zones)
        if (value == zone.valFrom || (zone.valFrom < value && value < zone.valTo))
            return zone;
    // Reached for values between zones and for the upper end of the last ramp, which no zone owns.
    // With single values 0.2 and 0.6, 0.5 goes to 0.6, as 0.1 is less than 0.3. A value above all
    // zones ends up with the last one.
    const MagnetZone* previous = nullptr;
    for (const MagnetZone& zone : zones)
    {
        if (zone.valFrom < value)
            previous = &zone;
        else if (previous == nullptr || std::fabs(zone.valFrom - value) < std::fabs(value - previous->valTo))
            return zone;
    }
    return previous != nullptr ? *previous : zones.front();
}

// The child elements called name that the builder's walk hands over,
// control elements expanded.
size_t CountMagnetismChildren(const XmlNode* parent, DeclarativeUI::SShared& shared, std::string_view name)
{
    // Uses the same walk that later reads the elements, so both agree on what counts as a child.
    // It passes no flags, whereas reading the zones asks for numeric constants to be published.
    size_t count = 0;
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        parent, shared, name, [&count](const XmlNode*) { ++count; }, 0);
    return count;
}

// The decimals after ":" in a tooltip placeholder, held to what FormatFloat
// shows (negative: chosen by magnitude); none when the text is no decimal
// integer.
std::optional<int32_t> MagnetismPlaceholderPrecision(std::string_view text)
{
    // "2" gives 2, "12" is cut to 9 and "-3" becomes -1. "-0" is plain 0, while an empty text or a
    // lone minus sign gives none.
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    int32_t precision = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Capping after each digit keeps the sum at 109 or less before the cut, so a long row of
        // digits cannot overflow.
        precision = std::min(precision * 10 + (c - '0'), 10);
    }
    if (negative && precision > 0)
        return -1;
    return std::min(precision, 9);
}

// The tooltip with every "{expression[:decimals]}" replaced by its value.
// Throws on an expression or a precision it cannot read.
std::string ExpandMagnetismTooltip(const std::string& tooltip, const VariableMap& variables)
{
    // Works from left to right and replaces in place. A brace that is never closed ends the
    // search, and the text from there on stays as written.
    std::string text = tooltip;
    size_t searchFrom = 0;
    for (;;)
    {
        const size_t open = text.find('{', searchFrom);
        if (open == std::string::npos)
            break;
        const size_t close = text.find('}', open);
        if (close == std::string::npos)
            break;
        // The search for the colon does not stop at the closing brace, so in "{nval} a:b" it finds
        // the one in the plain text. Comparing it with close keeps that from being taken as a
        // precision.
        const size_t colon = text.find(':', open);
        const bool hasPrecision = colon != std::string::npos && colon < close;
        const size_t expressionEnd = hasPrecision ? colon : close;
        int32_t precision = -1;
        if (hasPrecision)
        {
            const std::optional<int32_t> given =
                MagnetismPlaceholderPrecision(std::string_view(text).substr(colon + 1, close - colon - 1));
            if (!given)
                BRENVIK_THROW("bad precision in " + text.substr(open, close - open + 1));
            precision = *given;
        }
        const std::string expression = text.substr(open + 1, expressionEnd - open - 1);
        const double value = ArithmeticExpression::Evaluate(expression, variables);
        const std::string formatted = MappingTools::FormatFloat(precision, MagnetismToFloat(value));
        text.replace(open, close - open + 1, formatted);
        // Continues behind the inserted number, so replaced text is not scanned again.
        searchFrom = open + formatted.size();
    }
    return text;
}

} // namespace

int32_t WithMagnetism::CurrentIndex() const
{
    // The zones are the current parameter's, also while the view paints
    // another entry (a second parameter being edited).
    const int32_t index = GetSlider().GetCurrentIdx();
    // With no current entry, the first one in the list stands in.
    return index == -1 ? 0 : index;
}

// A paramId of -1 means there is nothing to work with, and the callers test for it before they use
// the value. This is the one place that applies the reversed direction: a parameter at 0.2 is
// displayed as 0.8, and the zones describe displayed values.
WithMagnetism::Displayed WithMagnetism::GetDisplayed() const
{
    const ISlider& slider = GetSlider();
    const int32_t index = CurrentIndex();
    Displayed displayed;
    // Logs an index outside the list.
    displayed.paramId = slider.GetParamIdFromIdx(index);
    if (displayed.paramId == -1)
        return displayed;
    const IParameterController* controller = slider.GetEntries()[static_cast<size_t>(index)].controller.get();
    if (controller == nullptr)
    {
        // The id is known here but the value is not, so the result is marked as empty as well.
        displayed.paramId = -1;
        return displayed;
    }
    float value = controller->GetValue();
    // A NaN or an infinity would spread through the interpolation, so it is replaced by 0 before
    // the direction is applied.
    if (!std::isfinite(value))
        value = 0.0f;
    displayed.value = slider.IsValueReversed() ? 1.0f - value : value;
    return displayed;
}

// Converts a value in the parameter's own unit with the mapping of the current entry. The zones
// keep the normalised result, so the current entry must be the right one when the attributes are
// read.
float WithMagnetism::NormalisedFromMapped(float mapped)
{
    ISlider& slider = GetComponent();
    // Throws when the displayed entry has no parameter.
    const IParameterController& controller =
        slider.GetParameterControllerAt(static_cast<size_t>(std::max(0, CurrentIndex())));
    return controller.GetMapping().ToNormalized(mapped);
}

MagnetZone WithMagnetism::ReadZone(const XmlNode* zoneNode, const std::string& name,
                                   DeclarativeUI::SShared& shared, float& position, float& value)
{
    const NumericConstants& constants = shared.GetNumericConstants();
    const auto read = [&](const char* attribute) {
        return XMLUtils::GetAttributeWithMax<float>(attribute, zoneNode, nullptr, constants,
                                                    kMagnetismMaxFloat);
    };
    const auto mapped = [&](const char* attribute) -> std::optional<float>
    {
        const std::optional<float> display = read(attribute);
        return display ? std::optional<float>(NormalisedFromMapped(*display)) : std::nullopt;
    };

    MagnetZone zone;
    // The first attribute present decides, in the order val, mapped-val, val-to, mapped-val-to. A
    // start value is read only together with its matching end value, and without one the previous
    // zone's value continues.
    if (const std::optional<float> single = read("val"))
    {
        zone.valFrom = zone.valTo = *single;
    }
    else if (const std::optional<float> mappedSingle = mapped("mapped-val"))
    {
        zone.valFrom = zone.valTo = *mappedSingle;
    }
    else if (const std::optional<float> valTo = read("val-to"))
    {
        zone.valTo = *valTo;
        zone.valFrom = read("val-from").value_or(value);
    }
    else if (const std::optional<float> mappedTo = mapped("mapped-val-to"))
    {
        zone.valTo = *mappedTo;
        zone.valFrom = mapped("mapped-val-from").value_or(value);
    }
    else
    {
        // No value attribute at all makes a hold at the value reached so far.
        zone.valFrom = zone.valTo = value;
    }

    // The placement follows the same pattern: size comes first, and from is read only when to
    // decides.
    if (const std::optional<float> size = read("size"))
    {
        zone.from = position;
        zone.to = position + *size;
    }
    else if (const std::optional<float> to = read("to"))
    {
        zone.to = *to;
        zone.from = read("from").value_or(position);
    }
    else if (zone.valFrom == zone.valTo)
    {
        // A hold has no difference in value from which a length could be derived.
        ThrowMagnetismError(name, "zones with val or mapped-val must have a size or from/to attributes");
    }
    else
    {
        // Without any placement the travel is as long as the change in value, so this stretch
        // feels like a plain slider.
        zone.from = position;
        zone.to = position + (zone.valTo - zone.valFrom);
    }

    if (const XmlAttribute* skip = XMLUtils::GetAttribute("skip-at-drag-start", zoneNode, nullptr))
        zone.skipAtDragStart = XMLUtils::StringToBoolWithConstants(ValueOf(skip), "skip-at-drag-start",
                                                                   NameOf(zoneNode), constants);

    // Such a zone would have to pass through many values at one position, and the interpolation in
    // AdjustValue would divide by its length of 0.
    if (zone.from == zone.to && zone.valFrom != zone.valTo)
        ThrowMagnetismError(name, "punctual zone can't have a val-from and a val-to");
    // Catches a negative size too, and an end value below the previous one when no placement is
    // given: from 0.6 to 0.4 the derived length is -0.2.
    if (zone.from > zone.to)
        ThrowMagnetismError(name, "zone attribute 'to' must be greater than attribute 'from'.");
    if (zone.valFrom != zone.valTo && zone.skipAtDragStart)
        ThrowMagnetismError(name,
                            std::string("skip-at-drag-start") + " is only for zones with a single 'val'.");

    zone.tooltip = XMLUtils::GetAttributeWithConstants(shared, "tooltip", "", zoneNode, nullptr);
    // Also holds after explicit from and to attributes, so a following zone without them continues
    // from the place this one chose.
    position = zone.to;
    value = zone.valTo;
    return zone;
}

// Collects the values of all lists, sorts them, then lays out a ramp and a hold for each and a
// last ramp up to 1. A single 0.5 with a dead zone of 0.1 gives a ramp over 0 to 0.5, a hold over
// 0.5 to 0.6 and a ramp over 0.6 to 1.1. The dead zones thus lengthen the travel beyond 1.
std::vector<MagnetZone> WithMagnetism::GenerateMagnetValues(const std::string& name, const XmlNode* node,
                                                            DeclarativeUI::SShared& shared)
{
    // Each value keeps the settings of the list it came from, because sorting mixes the lists.
    struct MagnetValue
    {
        float value = 0.0f;
        float deadZoneSize = 0.0f;
        std::string tooltip;
        bool useTooltipAfter = false;
    };
    std::vector<MagnetValue> values;
    const auto fail = [&name](const std::string& message)
    { BRENVIK_THROW("(" + name + ") magnet-values: " + message); };

    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, "magnet-values",
        [&](const XmlNode* list)
        {
            const float deadZone = XMLUtils::GetOptionalAttributeWithMax<float>(
                "dead-zone-size", list, nullptr, 0.1f, kMagnetismMaxFloat);
            // A negative dead zone would run the travel backwards.
            if (deadZone < 0.0f)
                fail("dead-zone-size can't be negative.");
            const std::string tooltip =
                XMLUtils::GetAttributeWithConstants(shared, "tooltip", "", list, nullptr);
            const XmlAttribute* after = XMLUtils::GetAttribute("use-tooltip-after", list, nullptr);
            const bool useTooltipAfter = after != nullptr && GetBoolAttribute(after, NameOf(list));
            const XmlAttribute* normalised = XMLUtils::GetAttribute("norm-values", list, nullptr);
            const XmlAttribute* mapped = XMLUtils::GetAttribute("mapped-values", list, nullptr);
            // Both sides are equal when neither or both of the attributes are given, and both
            // situations are refused.
            if ((normalised == nullptr) == (mapped == nullptr))
                fail("needs either norm-values or mapped-values attribute.");
            const std::string_view text = ValueOf(normalised != nullptr ? normalised : mapped);
            // An empty list is allowed and adds nothing. If no list has values, the result is one
            // ramp from 0 to 1.
            if (text.empty())
                return;
            size_t start = 0;
            for (;;)
            {
                const size_t comma = text.find(',', start);
                const std::string_view item = text.substr(
                    start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
                // Each item is an expression that may use the numeric constants. The list is split
                // at every comma first, so an expression cannot contain one.
                const double evaluated = ArithmeticExpression::Evaluate(item, shared.GetNumericConstants());
                float value = 0.0f;
                if (mapped != nullptr)
                    value = NormalisedFromMapped(MagnetismToFloat(evaluated));
                // Values outside the slider's range would run the travel backwards.
                else if (evaluated >= 0.0 && evaluated <= 1.0)
                    value = static_cast<float>(evaluated);
                else
                    fail("norm-values must be between 0 and 1.");
                // A normalised item that evaluated to NaN does not get here, since both
                // comparisons of the range test fail for it.
                values.push_back({value, deadZone, tooltip, useTooltipAfter});
                if (comma == std::string_view::npos)
                    break;
                start = comma + 1;
            }
        },
        0);

    // Equal values keep their document order, so the first one listed supplies the hold and the
    // later ones are skipped below.
    std::stable_sort(values.begin(), values.end(),
                     [](const MagnetValue& a, const MagnetValue& b) { return a.value < b.value; });
    // Nothing follows the largest value, so its tooltip has to serve the ramp behind it as well.
    if (!values.empty())
        values.back().useTooltipAfter = true;

    std::vector<MagnetZone> zones;
    float previous = 0.0f;
    float position = 0.0f;
    bool carry = false;
    std::string carried;
    for (const MagnetValue& magnet : values)
    {
        // No magnet at either end, and one per value.
        if (magnet.value == previous || magnet.value == 1.0f)
            continue;
        // Ramps have a slope of 1: the distance between two magnets is the difference of their
        // values.
        const float rampEnd = position + (magnet.value - previous);
        // The way towards a magnet shows that magnet's tooltip, unless the previous magnet asked
        // to keep its own.
        zones.push_back({position, rampEnd, previous, magnet.value, false, carry ? carried : magnet.tooltip});
        // The hold is marked to be skipped at the start of a drag, so a slider resting on a magnet
        // moves at once.
        zones.push_back(
            {rampEnd, rampEnd + magnet.deadZoneSize, magnet.value, magnet.value, true, magnet.tooltip});
        previous = magnet.value;
        position = rampEnd + magnet.deadZoneSize;
        carry = magnet.useTooltipAfter;
        carried = carry ? magnet.tooltip : std::string();
    }
    // Closes the travel at 1. When the last value was skipped, for instance because it is 1,
    // nothing may have been carried, and the ramp leading up to it shows that value's tooltip.
    if (previous < 1.0f)
        zones.push_back({position, position + (1.0f - previous), previous, 1.0f, false,
                         carry || values.empty() ? carried : values.back().tooltip});
    return zones;
}

// The element's magnet values come first, then those of the style if the element has no zones of
// its own. Otherwise the zones of both are used together. The new list replaces mZones after all
// checks have passed, so a throw leaves the previous zones in place.
void WithMagnetism::SetAttributes(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared, const ParametersAttributes& /*parameters*/)
{
    namespace Utils = DeclarativeUI::UIBuilderUtils;
    const XmlNode* style =
        Utils::GetStyleNode(shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const auto exclusive = [&name]
    { ThrowMagnetismError(name, "<zone> and <magnet-values> are exclusive."); };

    std::vector<MagnetZone> zones;
    float position = 0.0f;
    float value = 0.0f;
    // Position and value live outside this function on purpose: the style's zones continue where
    // the element's zones ended.
    const auto readZones = [&](const XmlNode* parent)
    {
        Utils::ForEachChildNode(
            parent, shared, "zone",
            [&](const XmlNode* zoneNode)
            { zones.push_back(ReadZone(zoneNode, name, shared, position, value)); },
            Utils::PublishNumericConstants);
    };

    const size_t elementZones = CountMagnetismChildren(node, shared, "zone");
    if (CountMagnetismChildren(node, shared, "magnet-values") > 0)
    {
        if (elementZones > 0)
            exclusive();
        zones = GenerateMagnetValues(name, node, shared);
    }
    else if (style != nullptr && elementZones == 0 &&
             CountMagnetismChildren(style, shared, "magnet-values") > 0)
    {
        if (CountMagnetismChildren(style, shared, "zone") > 0)
            exclusive();
        zones = GenerateMagnetValues(name, style, shared);
    }
    else
    {
        readZones(node);
        if (style != nullptr)
            readZones(style);
    }

    // At equal starts the shorter zone goes first. A zone without length would otherwise be hidden
    // by the ramp starting at the same position, because the lookups take the first match.
    std::stable_sort(zones.begin(), zones.end(),
                     [](const MagnetZone& a, const MagnetZone& b)
                     { return a.from < b.from || (a.from == b.from && a.to < b.to); });
    if (zones.empty())
        ThrowMagnetismError(name, "need at least one <zone>.");

    // Both scale or wrap by the end of the travel: a travel that does not
    // end after 0 would send NaN to the parameter.
    const float travel = zones.back().to;
    // 0 leaves the travel as it is. With a travel of 1.1 and a setting of 1 the factor is about
    // 0.909, so a hold over 0.5 to 0.6 moves to about 0.455 to 0.545.
    const float normalizeDrag =
        XMLUtils::GetOptionalAttributeWithMax<float>("normalize-drag", node, style, 0.0f, kMagnetismMaxFloat);
    if (normalizeDrag != 0.0f)
    {
        const float factor = normalizeDrag / travel;
        // Written as a negated condition so that NaN is refused too. The test of the factor
        // catches a travel so short that the division overflows.
        if (!(normalizeDrag > 0.0f && travel > 0.0f && std::isfinite(factor)))
            ThrowMagnetismError(name, "normalize-drag needs a value above 0 and zones that end after 0.");
        for (MagnetZone& zone : zones)
        {
            // The positions alone are scaled. The values stay, so the same values are reached with
            // more or less movement.
            zone.from *= factor;
            zone.to *= factor;
        }
    }
    if (GetSlider().IsValueWrapped() && !(zones.back().to > 0.0f))
        ThrowMagnetismError(name, "value-wrap needs zones that end after 0.");

    mZones = std::move(zones);
    // With any zone tooltip, the zone's line is the whole tooltip.
    GetComponent().mSliderTooltip = std::all_of(mZones.begin(), mZones.end(),
                                                [](const MagnetZone& zone) { return zone.tooltip.empty(); });
}

// Watches the gesture without taking it, hence the result is false on every path.
bool WithMagnetism::OnMouseEvent(int32_t kind, const juce::MouseEvent& /*event*/, int32_t& paramId)
{
    const Displayed displayed = GetDisplayed();
    if (displayed.paramId == -1 || paramId != displayed.paramId)
    {
        // Another parameter is being moved. -1 lies outside the normalised range, so no later drag
        // event can pass as still resting at the press value.
        mValueAtPress = -1.0f;
        return false;
    }
    if (kind == ISlider::kPointerPress)
    {
        mValueAtPress = displayed.value;
        mAtDragStart = true;
        mJustLeftStart = false;
    }
    else if (kind == ISlider::kPointerDrag)
    {
        // mJustLeftStart is true for one drag event, the first whose displayed value differs from
        // the one at the press. On the next event was is already false, and coming back to the
        // press value does not restore the start.
        const bool was = mAtDragStart;
        mAtDragStart = was && displayed.value == mValueAtPress;
        mJustLeftStart = was && !mAtDragStart;
    }
    return false;
}

// Takes the wheel just where an ordinary step could not bridge the gap between two zones. True
// means the step was dealt with here, false leaves it to the usual handling.
bool WithMagnetism::OnMouseWheel(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel,
                                 int32_t& /*paramId*/)
{
    if (wheel.isInertial || mZones.empty())
        return false;
    // Shift with the wheel is delivered as sideways movement on some platforms, so with shift as
    // the sole modifier deltaX is read.
    float delta = event.mods.withoutMouseButtons() == juce::ModifierKeys(juce::ModifierKeys::shiftModifier)
                      ? wheel.deltaX
                      : wheel.deltaY;
    if (delta == 0.0f || std::isnan(delta))
        return false;
    if (wheel.isReversed)
        delta = -delta;
    const Displayed displayed = GetDisplayed();
    if (displayed.paramId == -1)
        return false;
    const float x = displayed.value;
    const MagnetZone& zone = MagnetismZoneOfValue(mZones, x);
    const bool up = delta > 0.0f;
    // Inside a ramp the usual step works. A jump is considered at the end of a ramp the wheel is
    // pushing against, or from a hold that has a length.
    if (zone.IsPunctual())
        return false;
    if (zone.IsRamp() && !((x == zone.valFrom && !up) || (x == zone.valTo && up)))
        return false;

    // Finds the closest zone that lies wholly beyond this one in the wheel's direction, measured
    // along the travel and not by value. At equal distance the first in the list is kept.
    const MagnetZone* neighbour = nullptr;
    float nearest = 0.0f;
    for (const MagnetZone& other : mZones)
    {
        if (&other == &zone)
            continue;
        if (up ? other.from < zone.to : other.to > zone.from)
            continue;
        const float gap = up ? other.from - zone.to : zone.from - other.to;
        if (neighbour == nullptr || gap < nearest)
        {
            neighbour = &other;
            nearest = gap;
        }
    }
    // At the end of the travel the step goes nowhere.
    if (neighbour == nullptr)
        return true;
    // Enters the neighbour at its near side. From a hold at 0.2 next to a hold at 0.6, a step up
    // targets 0.6.
    const float target = up ? neighbour->valFrom : neighbour->valTo;
    // The neighbour joins on at the same value, as the ramp after a generated hold does, so there
    // is nothing to jump over.
    if (up ? x >= target : x <= target)
        return false;
    // What is handed over is the value to reach, not a difference from the current one.
    GetComponent().ApplyWheelDelta(target);
    return true;
}

// Gives the new value and whether this is the event on which a drag left a skipped hold. An empty
// result means that the zones have no say, because there are none or another parameter is being
// moved.
std::optional<std::pair<float, bool>> WithMagnetism::AdjustValue(int32_t paramId, float value,
                                                                 float delta) const
{
    if (mZones.empty())
        return std::nullopt;
    const Displayed displayed = GetDisplayed();
    if (displayed.paramId == -1 || paramId != displayed.paramId)
        return std::nullopt;

    const MagnetZone& zone = MagnetismZoneOfValue(mZones, value);
    float position = 0.0f;
    // A ramp yields the exact position of the value, but a hold has many positions for one value
    // and uses its middle. With a hold at 0.5 over 0.5 to 0.6, a movement of 0.02 reaches 0.57 and
    // stays at 0.5. At the start of a drag a skipped hold begins at the edge being moved to: 0.6
    // plus 0.02 lands on the next ramp and gives 0.52.
    if (zone.IsPunctual())
        position = zone.from;
    else if (zone.IsRamp())
        position = zone.from + (zone.to - zone.from) * (value - zone.valFrom) / (zone.valTo - zone.valFrom);
    else if (zone.skipAtDragStart && (mAtDragStart || mJustLeftStart))
        position = delta > 0.0f ? zone.to : zone.from;
    else
        position = (zone.from + zone.to) * 0.5f;
    position += delta;

    // Building refuses value-wrap on a travel that ends at 0 or before; the
    // setting can still be switched on later by name.
    const float travel = mZones.back().to;
    if (GetSlider().IsValueWrapped() && travel > 0.0f)
    {
        // fmod keeps the sign of its first argument, so going below 0 needs the correction. With a
        // travel of 1.1, -0.1 becomes 1.0, which is the value 0.9 on a last ramp from 0.5 to 1
        // over 0.6 to 1.1.
        position = std::fmod(position, travel);
        if (position < 0.0f)
            position += travel;
    }

    // A position that no zone holds is returned as it is, without being limited to 0 to 1 here.
    // This includes the end of the travel, since zones do not own their upper position.
    float result = position;
    for (const MagnetZone& candidate : mZones)
    {
        // The same half-open rule as for values, and the equality test also lets a zone without
        // length match.
        if (position == candidate.from || (candidate.from < position && position < candidate.to))
        {
            result = candidate.IsRamp() ? candidate.valFrom + (candidate.valTo - candidate.valFrom) *
                                                                  (position - candidate.from) /
                                                                  (candidate.to - candidate.from)
                                        : candidate.valFrom;
            break;
        }
    }
    // Zones at the edge of the float range can overflow into NaN: the value
    // then stays where it was.
    if (std::isnan(result))
        return std::make_pair(value, false);
    return std::make_pair(result, zone.skipAtDragStart && mJustLeftStart);
}

// Adds one line made from the zone's tooltip, or falls back to the slider's own lines when the
// zone has none. With nothing displayed, no line is added.
void WithMagnetism::GetTooltipLines(std::vector<TooltipLine>& lines)
{
    const Displayed displayed = GetDisplayed();
    if (displayed.paramId == -1)
        return;
    ISlider& slider = GetComponent();
    const MagnetZone* zone = mZones.empty() ? nullptr : &MagnetismZoneOfValue(mZones, displayed.value);
    if (zone == nullptr || zone->tooltip.empty())
    {
        // The slider's own lines, without those of the features before this one.
        slider.ISlider::GetTooltipLines(lines);
        return;
    }

    const float nval = displayed.value;
    // These are the names a tooltip may use. zval is the progress within a ramp, so 0.75 on a ramp
    // from 0.5 to 1 gives 0.5, and a hold counts as complete with 1.
    const VariableMap variables{
        {"nval", static_cast<double>(nval)},
        {"zval",
         zone->IsRamp() ? static_cast<double>((nval - zone->valFrom) / (zone->valTo - zone->valFrom)) : 1.0},
        {"mval", static_cast<double>(slider.GetDisplayValue(displayed.paramId))},
    };
    std::string text;
    try
    {
        text = ExpandMagnetismTooltip(zone->tooltip, variables);
    }
    catch (...)
    {
        // A bad placeholder costs the zone's line, never the tooltip.
        BRENVIK_LOG("gui", kLogError, slider.getName().toStdString(), "Failed to evaluate expression ",
                    zone->tooltip);
        return;
    }
    // The line is added after the text has been expanded, so a failure above leaves the list
    // without a half-filled entry.
    TooltipLine& line = lines.emplace_back();
    line.paramId = displayed.paramId;
    line.title = slider.GetTooltipName(-1);
    line.text = text;
    line.colour = slider.GetTooltipColour();
}

} // namespace Brenvik::JuceBrenvikLib
