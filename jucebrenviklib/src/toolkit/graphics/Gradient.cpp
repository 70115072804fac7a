/*
 * Turns gradient settings, from XML or from the attribute map, into a fill the toolkit can paint
 * with. Directions and stop positions are kept relative to the shape, so nothing depends on a size
 * until ToColourGradient maps them onto a box and supplies the colours that missing stops leave
 * open. The resulting GradientFill hands linear and radial gradients to the toolkit and renders
 * angular ones pixel by pixel through PositionAt. XML reading and the map's setters share the same
 * parsers, which throw on malformed text.
 */
#include "Gradient.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableXml.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
// Entries of the colour table an angular gradient is painted from.
constexpr int kAngularTableSize = 1024;

// Without a context only hex colours can be read, which is the case for text set through the
// attribute map.
juce::Colour ReadStopColour(std::string_view text, const ISharedConstants* context)
{
    return context != nullptr ? AColour::GetColourFromString(*context, text)
                              : AColour::GetColourFromHex(text);
}

std::string ToHex(juce::Colour colour)
{
    return colour.toDisplayString(true).toStdString();
}

// 0 straight up, growing clockwise on a screen whose y axis points down.
float ScreenAngle(juce::Point<float> centre, juce::Point<float> point)
{
    // The usual atan2 arguments are swapped and y is negated to get this orientation: a point
    // directly right of the centre gives atan2(1, 0), a quarter turn.
    return std::atan2(point.x - centre.x, centre.y - point.y);
}

// The toolkit warns about positions outside [0, 1] and clamps them anyway.
void AddStop(juce::ColourGradient& gradient, double position, juce::Colour colour)
{
    gradient.addColour(std::clamp(position, 0.0, 1.0), colour);
}

} // namespace

// Looks only for presence. Values are not parsed, so an attribute with a malformed value still
// counts.
bool Gradient::HasAttributes(const XmlNode* node, const XmlNode* styleNode, std::string_view prefix)
{
    for (const char* word : {"gradient-color", "gradient-direction", "gradient-size", "gradient-type",
                             "mirror-gradient", "radial-gradient"})
    {
        if (XMLUtils::GetPrefixedAttribute(word, prefix, node, styleNode) != nullptr)
            return true;
    }
    return false;
}

// Every field is assigned, with a default where the attribute is absent, so nothing of an earlier
// read remains. The fields are set one after another: when a direction is rejected, stops, size
// and mirror already hold their new values.
void Gradient::InitFromXML(Gradient& gradient, const XmlNode* node, const XmlNode* styleNode,
                           const ISharedConstants& context, std::string_view componentName,
                           std::string_view prefix)
{
    const std::string colours =
        DrawableXml::GetText("gradient-color", prefix, node, styleNode, context).value_or(std::string());
    gradient.stops = ParseColours(colours, &context);

    gradient.size = XMLUtils::GetOptionalAttributeWithMax<float>(
        std::string(prefix) + "gradient-size", node, styleNode, 1.0f, context.GetNumericConstants(), FLT_MAX);
    gradient.mirror =
        DrawableXml::GetBool("mirror-gradient", prefix, node, styleNode, context).value_or(false);

    const std::string direction =
        DrawableXml::GetText("gradient-direction", prefix, node, styleNode, context).value_or("down");
    std::tie(gradient.start, gradient.end) = ParseDirection(direction, componentName);

    const std::string type =
        DrawableXml::GetText("gradient-type", prefix, node, styleNode, context).value_or(std::string());
    // A gradient-type that is given wins: with "linear", a radial-gradient attribute is not even
    // read.
    if (type == "linear")
        gradient.kind = Kind::Linear;
    else if (type == "radial")
        gradient.kind = Kind::Radial;
    else if (type == "angular")
        gradient.kind = Kind::Angular;
    else if (type.empty())
    {
        // The older switch, from before the angular kind.
        const std::optional<bool> radial =
            DrawableXml::GetBool("radial-gradient", prefix, node, styleNode, context);
        gradient.kind = radial.value_or(false) ? Kind::Radial : Kind::Linear;
    }
    else
        BRENVIK_THROW("Unknown gradient-type value. Authorized values are: linear, radial & angular.");
}

// Returns start and end as fractions of the painted box, y pointing down. Besides the four words
// it takes "x0,y0,x1,y1": "0,0,1,1" runs from the top left corner to the bottom right one. Values
// outside 0 to 1 are accepted and place the ends outside the box.
std::pair<juce::Point<float>, juce::Point<float>> Gradient::ParseDirection(std::string_view text,
                                                                           std::string_view componentName)
{
    if (text == "up")
        return {{0.0f, 1.0f}, {0.0f, 0.0f}};
    if (text == "down")
        return {{0.0f, 0.0f}, {0.0f, 1.0f}};
    if (text == "left")
        return {{1.0f, 0.0f}, {0.0f, 0.0f}};
    if (text == "right")
        return {{0.0f, 0.0f}, {1.0f, 0.0f}};

    std::vector<std::string_view> parts;
    SplitStringView(text, parts, ",");
    if (parts.size() != 4)
        BRENVIK_THROW(
            "[Gradient] GradientDirection must explicit x0, y0, x1 & y1 coordinates for component " +
            std::string(componentName));
    // The context's numeric constants are not available here, unlike for the stop positions of an
    // XML gradient-color.
    const auto& none = XMLUtils::detail::EmptyConstants();
    float values[4];
    for (size_t i = 0; i < 4; ++i)
        values[i] = static_cast<float>(ArithmeticExpression::Evaluate(parts[i], none));
    return {{values[0], values[1]}, {values[2], values[3]}};
}

std::vector<GradientStop> Gradient::ParseColours(std::string_view text, const ISharedConstants* context)
{
    std::vector<GradientStop> stops;
    if (text.empty())
        return stops;
    // Text without a semicolon is taken whole as one colour, the gradient's end. ToColourGradient
    // puts the base colour at the start.
    if (text.find(';') == std::string_view::npos)
    {
        stops.push_back({1.0f, ReadStopColour(text, context)});
        return stops;
    }

    const auto& constants =
        context != nullptr ? context->GetNumericConstants() : XMLUtils::detail::EmptyConstants();
    std::vector<std::string_view> parts;
    SplitStringView(text, parts, ";", true);
    for (const std::string_view part : parts)
    {
        // Cut at the first comma, so any further comma belongs to the colour text.
        const size_t comma = part.find(',');
        if (part.empty() || comma == std::string_view::npos)
            BRENVIK_THROW(
                "Bad syntax for gradient-color attribute. Expected \"rel_pos,color;rel_pos,color;...\"");
        const float position =
            static_cast<float>(ArithmeticExpression::Evaluate(part.substr(0, comma), constants));
        stops.push_back({position, ReadStopColour(part.substr(comma + 1), context)});
    }
    // Only the two ends are checked; the positions between them are taken as they come. The
    // comparison is exact, so a last position of 0.999 throws.
    if (stops.size() < 2 || stops.front().position != 0.0f || stops.back().position != 1.0f)
        BRENVIK_THROW(
            "gradient-color attribute malformed. You must define at least 2 positions & colors. First "
            "position must be 0.0 and last one must be 1.0.");
    return stops;
}

// The lambdas hold their own copies of edit and read, so the map may outlive the arguments.
// Getters go through read and setters through edit, which lets the caller decide which gradient a
// holder shows and which one it changes.
void Gradient::AddAttributesToMap(DeclarativeUI::AttributesMap& map, const Editor& edit, const Reader& read,
                                  std::string_view prefix)
{
    using DeclarativeUI::AttributesHolder;
    using DeclarativeUI::AttributeType;
    using DeclarativeUI::AttributeValue;
    const std::string p(prefix);
    map.DefAccessors(
           p + "gradient-size",
           {AttributeType::Float, [read](const AttributesHolder& h) { return AttributeValue(read(h).size); }},
           [edit](AttributesHolder& h, const AttributeValue& v) { edit(h).size = v.operator float(); }, 1.0f)
        .DefAccessors(
            p + "gradient-type",
            {AttributeType::Int, [read](const AttributesHolder& h)
             { return AttributeValue(static_cast<int32_t>(read(h).kind)); }},
            // Not checked: painting treats an unknown kind as linear.
            [edit](AttributesHolder& h, const AttributeValue& v)
            { edit(h).kind = static_cast<Kind>(v.operator int()); },
            0)
        .DefAccessors(
            p + "mirror-gradient",
            {AttributeType::Bool,
             [read](const AttributesHolder& h) { return AttributeValue(read(h).mirror); }},
            [edit](AttributesHolder& h, const AttributeValue& v) { edit(h).mirror = v.operator bool(); },
            false)
        .DefAccessors(
            p + "gradient-color",
            {AttributeType::String,
             [read](const AttributesHolder& h) { return AttributeValue(ColoursToString(read(h).stops)); }},
            [edit](AttributesHolder& h, const AttributeValue& v)
            {
                // Parsed before edit is called, so malformed text throws while the holder is still
                // untouched.
                std::vector<GradientStop> stops = ParseColours(v.operator std::string_view(), nullptr);
                edit(h).stops = std::move(stops);
            },
            "")
        .DefAccessors(
            p + "gradient-direction",
            {AttributeType::String,
             [read](const AttributesHolder& h)
             {
                 const Gradient& g = read(h);
                 return AttributeValue(std::to_string(g.start.x) + "," + std::to_string(g.start.y) + "," +
                                       std::to_string(g.end.x) + "," + std::to_string(g.end.y));
             }},
            [edit](AttributesHolder& h, const AttributeValue& v)
            {
                // Both ends are parsed before either is stored.
                const auto [start, end] = ParseDirection(v.operator std::string_view(), "");
                Gradient& g = edit(h);
                g.start = start;
                g.end = end;
            },
            "down");
}

// Writes the form ParseColours reads: nothing for no stops, a bare colour for one, and for red to
// blue "0.000000,FFFF0000;1.000000,FF0000FF". Positions are rounded to six decimals; the end
// positions 0 and 1 survive exactly, as the parser demands.
std::string Gradient::ColoursToString(const std::vector<GradientStop>& stops)
{
    if (stops.empty())
        return {};
    if (stops.size() == 1)
        return ToHex(stops.front().colour);
    std::string text;
    for (const GradientStop& stop : stops)
    {
        if (!text.empty())
            text += ';';
        // std::to_string would follow the host's locale.
        char position[64];
        // The largest float needs 39 digits, a point and six decimals, 46 characters, so the
        // buffer holds any finite value and its sign.
        std::snprintf(position, sizeof(position), "%f", static_cast<double>(stop.position));
        // Under a locale with a decimal comma, 0.5 prints as "0,500000", and the parser would cut
        // it at that comma.
        std::replace(position, position + sizeof(position), ',', '.');
        text += position;
        text += ',';
        text += ToHex(stop.colour);
    }
    return text;
}

bool Gradient::operator!=(const Gradient& other) const
{
    if (start != other.start || end != other.end || size != other.size || mirror != other.mirror ||
        kind != other.kind)
        return true;
    // Has to come before the loop, which indexes both lists by the length of this one.
    if (stops.size() != other.stops.size())
        return true;
    // A single stop's position is never used.
    if (stops.size() == 1)
        return stops.front().colour != other.stops.front().colour;
    for (size_t i = 0; i < stops.size(); ++i)
    {
        if (stops[i].position != other.stops[i].position || stops[i].colour != other.stops[i].colour)
            return true;
    }
    return false;
}

// Maps the relative gradient onto the box x, y, w, h. The base colour fills in for missing stops:
// it is shaded when there are none, is the start colour when there is one, and is ignored when
// there are more.
GradientFill Gradient::ToColourGradient(const Gradient& gradient, float x, float y, float w, float h,
                                        juce::Colour base)
{
    std::vector<GradientStop> stops;
    if (gradient.stops.empty())
    {
        const float brightness = base.getBrightness();
        const auto shade = [&](float factor)
        {
            // The cap matters for bright colours: 0.95 * 1.1 would be 1.045.
            return juce::Colour::fromHSV(base.getHue(), base.getSaturation(),
                                         std::min(1.0f, brightness * factor), base.getFloatAlpha());
        };
        stops = {{0.0f, shade(0.9f)}, {1.0f, shade(1.1f)}};
    }
    else if (gradient.stops.size() == 1)
        stops = {{0.0f, base}, {1.0f, gradient.stops.front().colour}};
    else
        stops = gradient.stops;

    const juce::Point<float> s(x + gradient.start.x * w, y + gradient.start.y * h);
    const juce::Point<float> e(x + gradient.end.x * w, y + gradient.end.y * h);

    GradientFill fill;
    fill.kind = gradient.kind;
    fill.colours.isRadial = gradient.kind == Kind::Radial;
    fill.colours.point2 = e;
    if (!gradient.mirror)
    {
        // The end stays put and size moves the start along the line. From 0 to 100, a size of 0.5
        // starts the ramp at 50, with the first colour flat before it; a size of 2 starts it at
        // -100, so the box shows only the second half.
        fill.colours.point1 = e + (s - e) * gradient.size;
        for (const GradientStop& stop : stops)
            AddStop(fill.colours, stop.position, stop.colour);
    }
    else
    {
        // Reflects the end through the start, which puts the start at position 0.5 of the doubled
        // line.
        fill.colours.point1 = s * 2.0f - e;
        const double half = gradient.size / 2.0;
        for (auto stop = stops.rbegin(); stop != stops.rend(); ++stop)
        {
            // r is a stop's distance from the middle. With size 1, stop 0 lands on 0.5 and stop 1
            // on both 0 and 1. With size 0.5, half is 0.25 and stop 0 lands on 0.25 and 0.75, so
            // the first colour fills the space between them.
            const double r = stop->position * half + (0.5 - half);
            // Running through the stops backwards adds the outer ends 0 and 1 first and nests the
            // others inside them.
            AddStop(fill.colours, 0.5 - r, stop->colour);
            AddStop(fill.colours, 0.5 + r, stop->colour);
        }
    }
    return fill;
}

// Gives the place of a point along the gradient, from 0 at the first colour to 1 at the last. When
// point1 and point2 coincide, linear and radial return 1, the last colour, instead of dividing by
// zero.
float GradientFill::PositionAt(juce::Point<float> point) const
{
    const juce::Point<float> p1 = colours.point1;
    const juce::Point<float> p2 = colours.point2;
    float position = 0.0f;
    switch (kind)
    {
    case Gradient::Kind::Linear:
    {
        const juce::Point<float> axis = p2 - p1;
        const float length = axis.getDistanceSquaredFromOrigin();
        // Projects the point onto the axis; length is already squared, so no root is needed. From
        // (0, 0) to (0, 100), the point (30, 25) gives 2500 / 10000 = 0.25.
        position = length > 0.0f ? (point - p1).getDotProduct(axis) / length : 1.0f;
        break;
    }
    case Gradient::Kind::Radial:
    {
        const float radius = p1.getDistanceFrom(p2);
        position = radius > 0.0f ? p1.getDistanceFrom(point) / radius : 1.0f;
        break;
    }
    case Gradient::Kind::Angular:
    {
        float turn = ScreenAngle(p1, point) - ScreenAngle(p1, p2);
        // fmod keeps the sign, so a negative turn is lifted by a full one. With point2 straight
        // below the centre and the point to its right, the turn is a quarter back, which becomes
        // 0.75.
        turn = std::fmod(turn, kTwoPi);
        if (turn < 0.0f)
            turn += kTwoPi;
        position = turn / kTwoPi;
        break;
    }
    }
    return std::clamp(position, 0.0f, 1.0f);
}

// area and pixelScale matter only to the angular kind; the others are returned as toolkit
// gradients in the same coordinates.
juce::FillType GradientFill::ToFillType(juce::Rectangle<float> area, float pixelScale) const
{
    if (kind != Gradient::Kind::Angular)
        return juce::FillType(colours);

    // The toolkit has no angular gradient: paint its colours into an image
    // covering area at device resolution and fill with that image.
    const juce::Rectangle<int> cover = area.getSmallestIntegerContainer();
    const float scale = pixelScale > 0.0f ? pixelScale : 1.0f;
    // At least one pixel each way, since an empty area, as clipping can leave, would otherwise ask
    // for an image without size. A width of 100 at scale 1.5 gives 150 pixels.
    const int width = std::max(1, juce::roundToInt(static_cast<float>(cover.getWidth()) * scale));
    const int height = std::max(1, juce::roundToInt(static_cast<float>(cover.getHeight()) * scale));
    // Not cleared on creation, because the loop below writes every pixel.
    juce::Image image(juce::Image::ARGB, width, height, false);

    juce::HeapBlock<juce::PixelARGB> table(kAngularTableSize);
    colours.createLookupTable(table, kAngularTableSize);
    {
        // The enclosing braces end the write access before the image is handed to the fill.
        juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        for (int row = 0; row < height; ++row)
        {
            for (int column = 0; column < width; ++column)
            {
                // Samples at the pixel's centre, converted back to drawing coordinates: at scale
                // 2, column 0 lies 0.25 right of the cover's edge.
                const juce::Point<float> point(static_cast<float>(cover.getX()) + (column + 0.5f) / scale,
                                               static_cast<float>(cover.getY()) + (row + 0.5f) / scale);
                // Position 1 would give index 1024, one past the table, so it is held at 1023.
                const int index =
                    std::min(kAngularTableSize - 1, static_cast<int>(PositionAt(point) * kAngularTableSize));
                *reinterpret_cast<juce::PixelARGB*>(pixels.getPixelPointer(column, row)) = table[index];
            }
        }
    }
    // Undoes the sampling: scale first, then move. With the cover at x 10 and scale 2, image
    // column 40 returns to 20 + 10 = 30. Moving first would scale the offset too.
    const auto transform =
        juce::AffineTransform::scale(1.0f / scale)
            .translated(static_cast<float>(cover.getX()), static_cast<float>(cover.getY()));
    return juce::FillType(image, transform);
}

void GradientFill::Apply(juce::Graphics& g, juce::Rectangle<float> area) const
{
    // Only what can show is rendered, however large the shape.
    if (kind == Gradient::Kind::Angular)
        area = area.getIntersection(g.getClipBounds().toFloat());
    // Clipping the area does not shift the colours, because angles are measured from point1 and
    // not from the image. This only sets the fill; the caller draws the shape and restores the
    // state.
    g.setFillType(ToFillType(area, g.getInternalContext().getPhysicalPixelScaleFactor()));
}

} // namespace Brenvik::JuceBrenvikLib
