/*
 * Turns XML attributes into the look of a knob and offers the same attribute names as fields that
 * can be read and written later. SetSpecificAttributes fills the style record from the node and
 * its predefined style in a fixed order, because many values fall back on ones read before them.
 * It throws a CException on words or combinations it can't use and ends with a repaint.
 * GetAttributesMap builds one static table that ties names to members of that record, each with a
 * fallback. Both use the same two parse functions for shadow positions, so a word means the same
 * in either path.
 */
#include <cmath>
#include <limits>
#include <string>

#include "basictools/CException.h"
#include "jucebrenviklib/src/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/graphics/AColour.h"
#include "jucebrenviklib/src/graphics/FontFileNames.h"
#include "jucebrenviklib/src/widgets/sliders/views/SoftKnob.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr float kSoftKnobAttributesMaxFloat = std::numeric_limits<float>::max();
constexpr int32_t kSoftKnobAttributesMaxInt = std::numeric_limits<int32_t>::max();
// Used only when neither ring nor centre is given, which then makes the centre 0.94 - 0.4 = 0.54.
constexpr float kSoftKnobAttributesDefaultRing = 0.4f;
// Ring and disc fill this much of the radius together when one is not given.
constexpr float kSoftKnobAttributesRingAndCentre = 0.94f;

// A size that is not a number counts as none.
bool SoftKnobAttributesIsZero(float value)
{
    // The NaN test is needed because NaN compares unequal to 0 and would pass for a given size.
    // Negative sizes count as given.
    return std::isnan(value) || value == 0.0f;
}

// Ring thickness and centre size complete each other when one is missing.
void SoftKnobAttributesCompleteSizes(float& ring, float& centre)
{
    // If both sizes are given, neither branch runs and they stay as they are, even when their sum
    // is not 0.94.
    if (SoftKnobAttributesIsZero(centre))
    {
        // The ring has to be settled first, since the centre is what it leaves over. A ring of 0.3
        // gives a centre of 0.64.
        if (SoftKnobAttributesIsZero(ring))
            ring = kSoftKnobAttributesDefaultRing;
        centre = kSoftKnobAttributesRingAndCentre - ring;
    }
    else if (SoftKnobAttributesIsZero(ring))
    {
        // A centre of 0.5 with no ring gives a ring of 0.44.
        ring = kSoftKnobAttributesRingAndCentre - centre;
    }
}

} // namespace

// Compares the word exactly, so case and spaces count, and throws on anything else, an empty text
// included. The context goes in front of the message; callers here pass the element name. Serves
// both center-shadow-position and center-position.
CenterShadowPosition SoftKnob::ParseCenterShadowPosition(const std::string& text, const std::string& context)
{
    if (text == "under-everything")
        return CenterShadowPosition::UnderEverything;
    if (text == "over-outlines")
        return CenterShadowPosition::OverOutlines;
    if (text == "over-outlines-ring")
        return CenterShadowPosition::OverOutlinesRing;
    throw CException(context + ": unknown " + "center-shadow-position" + " : '" + text + "'", "SoftKnob",
                     __LINE__);
}

// Works like the centre parser, with the words shared by the ring's inner shadow and its drop
// shadow.
RingShadowPosition SoftKnob::ParseRingShadowPosition(const std::string& text, const std::string& context)
{
    if (text == "all")
        return RingShadowPosition::All;
    if (text == "foreground")
        return RingShadowPosition::Foreground;
    if (text == "background")
        return RingShadowPosition::Background;
    throw CException(context + ": unknown ring shadow position : '" + text + "'", "SoftKnob", __LINE__);
}

// Reads the attributes straight into the knob's style. There are two kinds of fallback: the read
// helpers keep the value already in the field when an attribute is missing, while the Or helpers
// replace it with the fallback they are given. Choosing the wrong one changes what a second call
// on the same knob does, so check which one a field uses before moving or copying a line.
void SoftKnob::SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    // Looked up on the node alone, with no style to fall back on, because this attribute is what
    // names the style.
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    const std::string nodeName(NameOf(node));
    // A reference to the live record, so if a later check throws, the fields read up to then keep
    // their new values.
    SoftKnobStyle& s = Style();

    // Passes the field's present value as the default, so a missing attribute leaves it unchanged.
    const auto readFloat = [&](const char* name, float& field)
    {
        field = XMLUtils::GetOptionalAttributeWithMax<float>(name, node, style, field, constants,
                                                             kSoftKnobAttributesMaxFloat);
    };
    // For values that follow another field or start again from a constant on each call, whatever
    // the record held before.
    const auto floatOr = [&](const char* name, float absent)
    {
        return XMLUtils::GetOptionalAttributeWithMax<float>(name, node, style, absent, constants,
                                                            kSoftKnobAttributesMaxFloat);
    };
    const auto boolOr = [&](const char* name, bool absent)
    { return XMLUtils::GetAttributeBool(name, node, style, absent, constants); };
    const auto readBool = [&](const char* name, bool& field) { field = boolOr(name, field); };
    // The reader returns an optional, so a missing colour is distinct from a colour that was
    // given, and only the missing one takes the fallback.
    const auto colourOr = [&](const char* name, juce::Colour absent)
    { return AColour::GetOptionalColourAttribute(name, node, style, shared).value_or(absent); };
    const auto readColour = [&](const char* name, juce::Colour& field) { field = colourOr(name, field); };
    // Takes the shared state as well, unlike the number readers, which get just its numeric
    // constants.
    const auto textOr = [&](const char* name, const std::string& absent)
    { return XMLUtils::GetAttributeWithConstants(shared, name, "", node, style, absent); };
    // The line number passed on is the one of this lambda, the same for each failure, so the
    // message has to say what went wrong.
    const auto fail = [&](const std::string& message)
    { throw CException(nodeName + message, "SoftKnob", __LINE__); };

    // Geometry and ring.
    readFloat("angle", s.angle);
    // Must follow the read of angle. With angle 2.0 and no left-angle, both sides become 2.0.
    s.leftAngle = floatOr("left-angle", s.angle);
    readFloat("radius", s.radius);
    // Follows radius in the same way, so a knob without hover-radius keeps its size under the
    // mouse.
    s.hoverRadius = floatOr("hover-radius", s.radius);
    readFloat("ring-thickness", s.ringThickness);
    Gradient::InitFromXML(s.ringGradient, node, style, shared, nodeName, "ring-");
    readBool("ring-gradient-fit", s.ringGradientFit);
    s.ringRoundedCorners = boolOr("ring-rounded-corners", false);
    s.ringDiscrete = boolOr("ring-discrete", false);
    s.ringDiscreteNbValues = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "ring-discrete-nb-values", node, style, s.ringDiscreteNbValues, constants, kSoftKnobAttributesMaxInt);
    readFloat("ring-discrete-values-radius", s.ringDiscreteValuesRadius);
    readFloat("ring-outline-thickness", s.ringOutlineThickness);
    s.ringOutline3D = boolOr("ring-outline-3D", false);
    readColour("ring-outline-color", s.ringOutlineColour);
    readColour("ring-hover-color", s.ringHoverColour);
    // Takes the ring thickness as read, before the sizes are completed further down. The hover
    // pair is then completed by itself.
    s.hoverRingThickness = floatOr("hover-ring-thickness", s.ringThickness);
    readFloat("inner-ring-thickness", s.innerRingThickness);
    s.bipolar = boolOr("bipolar", false);
    readBool("reverse-ring-drawing", s.reverseRingDrawing);
    // Can be tested only after both flags are read. A missing bipolar means false, while a missing
    // reverse-ring-drawing keeps the flag the record already had.
    if (s.bipolar && s.reverseRingDrawing)
        fail(std::string(": ") + "bipolar" + " and " + "reverse-ring-drawing" +
             " can't be used at the same time.");

    // Spans and markers.
    s.showSpanOutline = boolOr("show-span-outline", false);
    s.spanGlow = floatOr("span-glow", 0.0f);
    // The hover glow equals the normal glow unless given, so hovering changes nothing by default.
    s.spanHoverGlow = floatOr("span-hover-glow", s.spanGlow);
    readFloat("value-marker-width", s.valueMarkerWidth);
    readBool("value-marker-rounded", s.valueMarkerRounded);
    readFloat("background-value-span-min", s.backgroundValueSpanMin);
    const float spanMin = s.backgroundValueSpanMin;
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. 0 passes and 1 does not.
    if (!(spanMin >= 0.0f && spanMin < 1.0f))
        fail(std::string(": value of ") + "background-value-span-min" + " should be in [0;1[");
    readFloat("background-value-span-max", s.backgroundValueSpanMax);
    const float spanMax = s.backgroundValueSpanMax;
    // The mirror image of the range above: 1 passes and 0 does not, and NaN is refused here as
    // well.
    if (!(spanMax > 0.0f && spanMax <= 1.0f))
        fail(std::string(": value of ") + "background-value-span-max" + " should be in ]0;1]");
    // Each bound may be valid alone and the pair still be wrong: 0.6 and 0.4 both pass the range
    // tests but leave no span. Equal bounds, such as 0.5 and 0.5, are refused for the same reason.
    if (spanMax <= spanMin)
        fail(std::string(": value of ") + "background-value-span-min" +
             " should be strictly less than value of " + "background-value-span-max");
    // The lit outline's gradient is laid out for the whole travel.
    if (s.ringOutline3D && (spanMin != 0.0f || spanMax != 1.0f))
        fail(": ring-outline-3D needs the whole travel (background-value-span-min 0 and "
             "background-value-span-max 1)");

    // Centre disc and pointer.
    readColour("center-color", s.centerColour);
    s.centerGradient = boolOr("center-gradient", false);
    Gradient::InitFromXML(s.centerFill, node, style, shared, nodeName, "center-");
    readColour("center-hover-color", s.centerHoverColour);
    // readColour has kept whatever the field held, so the centre colour steps in only when the
    // field is still unset after the read. It needs center-color to be read first.
    if (!IsSet(s.centerHoverColour))
        s.centerHoverColour = s.centerColour;
    readColour("center-value-color", s.centerValueColour);
    // With center-value-color alone, both ends get that colour and the pointer does not change
    // colour between them.
    s.centerValueMinColour = colourOr("center-value-min-color", s.centerValueColour);
    s.centerValueMaxColour = colourOr("center-value-max-color", s.centerValueColour);
    readFloat("center-value-thickness", s.centerValueThickness);
    readFloat("center-value-width", s.centerValueWidth);
    readFloat("center-value-start", s.centerValueStart);

    // Centre text.
    readBool("center-text-display", s.centerTextDisplay);
    readBool("center-text-display-value", s.centerTextDisplayValue);
    readBool("center-text-value-unit-display", s.centerTextValueUnitDisplay);
    readBool("center-text-value-display-mapping", s.centerTextValueDisplayMapping);
    readBool("center-text-auto-rotate", s.centerTextAutoRotate);
    readFloat("center-text-size", s.centerTextSize);
    readColour("center-text-color", s.centerTextColour);
    s.centerTextFontName = textOr("center-text-font", std::string(FontFileNames::BrandFontFile));
    s.centerText = textOr("center-text", "");

    // Value icon.
    s.centerValueDisplayAsIcon = boolOr("center-value-display-as-icon", false);
    readColour("center-value-icon-color", s.centerValueIconColour);
    // There is no attribute for the icon's font; it is set to this constant on each call, unlike
    // the centre text's font above.
    s.iconFontName = std::string(FontFileNames::BrandFontFile);
    s.centerValueIconText = textOr("center-value-icon-text", "\xee\xa4\x93");
    readFloat("center-value-icon-size", s.centerValueIconSize);
    readFloat("center-value-icon-position", s.centerValueIconPosition);
    readFloat("hittest-radius", s.hitTestRadius);
    readBool("rounded-center-value", s.roundedCenterValue);
    // Zero stands for not given, which is what the completion below looks for. readFloat would
    // bring back a size completed by an earlier call.
    s.centerSize = floatOr("center-size", 0.0f);
    // Copies the centre size while it may still be zero, so a missing pair of centre sizes stays
    // missing in both places.
    s.hoverCenterSize = floatOr("hover-center-size", s.centerSize);
    // Runs only after the hover sizes have taken their fallbacks. With ring 0.3, hover ring 0.5
    // and no centre sizes, the centres become 0.64 and 0.44. Completing this pair before the hover
    // centre is read would hand 0.64 to the hover centre, and ring and disc would then fill 1.14
    // instead of 0.94.
    SoftKnobAttributesCompleteSizes(s.ringThickness, s.centerSize);
    SoftKnobAttributesCompleteSizes(s.hoverRingThickness, s.hoverCenterSize);

    // The three outlines of the disc.
    const auto readOutline = [&](const std::string& prefix, CenterOutline& outline)
    {
        // Returns a temporary string that lives until the end of the calling statement, long
        // enough for the c_str() pointers below.
        const auto name = [&](const char* suffix) { return prefix + suffix; };
        // The bare prefix is itself an attribute, the outline's thickness. The gradient and
        // follow-value flags are not read in this helper; its callers set them.
        readFloat(prefix.c_str(), outline.thickness);
        readFloat(name("-contrast").c_str(), outline.contrast);
        readColour(name("-color").c_str(), outline.colour);
        readColour(name("-hover-color").c_str(), outline.hoverColour);
        readFloat(name("-gradient-size").c_str(), outline.gradientSize);
        readFloat(name("-gradient-angle").c_str(), outline.gradientAngle);
        readColour(name("-gradient-start-color").c_str(), outline.startColour);
        readColour(name("-gradient-end-color").c_str(), outline.endColour);
    };
    // Read by hand instead of through readOutline because its hover colour falls back on its own
    // colour, where the helper would keep the field's old value.
    readFloat("center-outline", s.centerOutline.thickness);
    readFloat("center-outline-contrast", s.centerOutline.contrast);
    // On by default for this outline, off for the other two.
    s.centerOutline.gradient = boolOr("center-outline-gradient", true);
    s.centerOutline.followValue = boolOr("center-outline-gradient-follow-value", false);
    readFloat("center-outline-gradient-size", s.centerOutline.gradientSize);
    readFloat("center-outline-gradient-angle", s.centerOutline.gradientAngle);
    readColour("center-outline-gradient-start-color", s.centerOutline.startColour);
    readColour("center-outline-gradient-end-color", s.centerOutline.endColour);
    readColour("center-outline-color", s.centerOutline.colour);
    // Needs the outline's colour from the line before.
    s.centerOutline.hoverColour = colourOr("center-outline-hover-color", s.centerOutline.colour);

    // Both flags go back to false when missing, while the values that readOutline reads next keep
    // what the record had.
    s.centerOuterOutline.gradient = boolOr("center-outer-outline-gradient", false);
    s.centerOuterOutline.followValue = boolOr("center-outer-outline-gradient-follow-value", false);
    readOutline("center-outer-outline", s.centerOuterOutline);
    s.centerExtraOutline.gradient = boolOr("center-extra-outline-gradient", false);
    s.centerExtraOutline.followValue = boolOr("center-extra-outline-gradient-follow-value", false);
    // Without its own, the extra outline starts from the outer one's colour.
    const juce::Colour extraStart = s.centerOuterOutline.startColour;
    // Also reads the start colour, but with the field's old value as its default, so the next line
    // sets it again. If the attribute is given, both reads agree; if not, the outer outline's
    // start colour replaces the kept one.
    readOutline("center-extra-outline", s.centerExtraOutline);
    s.centerExtraOutline.startColour = colourOr("center-extra-outline-gradient-start-color", extraStart);

    // Disc shadow and the ring's hover looks.
    s.centerShadow = boolOr("center-shadow", false);
    // A knob with a shadow keeps it under the mouse unless this attribute says otherwise.
    s.centerHoverShadow = boolOr("center-hover-shadow", s.centerShadow);
    // The default is a word too and takes the same path through the parser, so it has to be one of
    // the accepted words.
    s.centerShadowPosition =
        ParseCenterShadowPosition(textOr("center-shadow-position", "under-everything"), nodeName);
    // Where the disc itself is drawn, in the vocabulary of its shadow. By default the shadow lies
    // under everything and the disc over outlines and ring.
    s.centerPosition = ParseCenterShadowPosition(textOr("center-position", "over-outlines-ring"), nodeName);
    readColour("shadow-color", s.shadowColour);
    readFloat("shadow-offset-x-factor", s.shadowOffsetXFactor);
    readFloat("shadow-offset-y-factor", s.shadowOffsetYFactor);
    readFloat("center-shadow-size", s.centerShadowSize);
    // Must follow the read of shadow-color, which it copies when missing.
    s.shadowHoverColour = colourOr("shadow-hover-color", s.shadowColour);
    readColour("border-hover-color", s.borderHoverColour);
    readBool("hover-color-on-ring", s.hoverColourOnRing);
    readColour("max-angle-color", s.maxAngleColour);
    readFloat("bipolar-side-opacity", s.bipolarSideOpacity);

    // The noise fields are touched only when the flag is on; otherwise centerNoise and its alpha
    // keep their values.
    if (boolOr("center-noise", false))
    {
        s.centerNoise = true;
        // The attribute itself is fetched and handed to RequireAttribute before its text is read,
        // since textOr would turn a missing texture into an empty path.
        const XmlAttribute* texture = XMLUtils::GetAttribute("center-noise-texture", node, style);
        XMLUtils::RequireAttribute(texture, __FILE__, __LINE__, "center-noise-texture", nodeName);
        SetImagePath("center-noise-texture", textOr("center-noise-texture", ""), false);
        s.centerNoiseAlpha = floatOr("center-noise-alpha", 1.0f);
    }
    s.featuresInterceptCenter = boolOr("features-intercept-center", false);

    // Shadows of the ring and of the pointer.
    s.ringInnerShadowPosition =
        ParseRingShadowPosition(textOr("ring-inner-shadow-position", "all"), nodeName);
    s.ringDropShadowPosition = ParseRingShadowPosition(textOr("ring-drop-shadow-position", "all"), nodeName);
    // One reader serves three shadows, told apart by prefix alone. A prefix that changes here
    // changes the attribute names that views must use.
    ShadowEffect::InitFromXML(s.ringInnerShadow, node, style, shared, "ring-inner-");
    ShadowEffect::InitFromXML(s.ringDropShadow, node, style, shared, "ring-drop-");
    ShadowEffect::InitFromXML(s.centerValueDropShadow, node, style, shared, "center-value-drop-");
    // The fields were written directly, which does not redraw anything, so one repaint at the end
    // covers them all.
    repaint();
}

// Returns the table shared by all knobs. Its entries therefore hold members, constants and
// functions that are given the knob when called, and must not keep anything that belongs to the
// knob that built the table.
const DeclarativeUI::AttributesMap& SoftKnob::GetAttributesMap() const
{
    using DeclarativeUI::AttributesHolder;
    using DeclarativeUI::AttributesMap;
    // A local static, filled once by the first call and, by the language's rules, safe against two
    // threads arriving together. Capturing this serves only the call to the base class's method
    // during that first run.
    static const AttributesMap map = [this]
    {
        // The qualified call skips virtual dispatch. A plain GetAttributesMap() would come back
        // here while the static is still being initialised.
        AttributesMap m("softknob", ISlider::GetAttributesMap());
        // The look's fields seen as members of the knob, so that a write
        // repaints it.
        const auto def =
            [&m]<typename Member>(std::string_view name, Member SoftKnobStyle::*member, const auto& fallback)
        { m.DefReadWrite(name, static_cast<Member SoftKnob::*>(member), fallback); };
        // Gives an int because the fallbacks of these entries are ints as well. The words and the
        // exception are those of the XML path.
        const auto parseCentre = [](const std::string& text, const std::string& context)
        { return static_cast<int>(SoftKnob::ParseCenterShadowPosition(text, context)); };
        const auto parseRing = [](const std::string& text, const std::string& context)
        { return static_cast<int>(SoftKnob::ParseRingShadowPosition(text, context)); };
        const juce::Colour unset(SoftKnobStyle::kUnset);
        // Black with alpha 0x90, that is 144 of 255 or about 56 percent opaque.
        const juce::Colour shadow(0x90000000u);

        // The cast inside def turns a member pointer of the style into one of the knob, which
        // works because the style is a base class of the knob. The fallbacks from here on are
        // fixed values, while the XML reader may derive its own from other fields: a missing
        // center-hover-color reads as the centre colour but is listed as unset. A changed default
        // may have to be changed in both places.
        def("angle", &SoftKnobStyle::angle, 2.670354f);
        def("radius", &SoftKnobStyle::radius, 1.0f);
        def("ring-thickness", &SoftKnobStyle::ringThickness, 0.4f);
        def("ring-rounded-corners", &SoftKnobStyle::ringRoundedCorners, false);
        def("ring-discrete", &SoftKnobStyle::ringDiscrete, false);
        def("ring-discrete-nb-values", &SoftKnobStyle::ringDiscreteNbValues, 0);
        def("ring-discrete-values-radius", &SoftKnobStyle::ringDiscreteValuesRadius, 10.0f);
        def("ring-outline-thickness", &SoftKnobStyle::ringOutlineThickness, 0.0f);
        def("ring-outline-3D", &SoftKnobStyle::ringOutline3D, false);
        def("ring-outline-color", &SoftKnobStyle::ringOutlineColour, juce::Colour(0xff808080u));
        def("inner-ring-thickness", &SoftKnobStyle::innerRingThickness, 0.133f);
        def("show-span-outline", &SoftKnobStyle::showSpanOutline, false);
        def("span-glow", &SoftKnobStyle::spanGlow, 0.0f);
        def("span-hover-glow", &SoftKnobStyle::spanHoverGlow, 0.0f);
        def("value-marker-width", &SoftKnobStyle::valueMarkerWidth, 0.03f);
        def("value-marker-rounded", &SoftKnobStyle::valueMarkerRounded, false);
        def("bipolar", &SoftKnobStyle::bipolar, false);
        // Listed as 0, although a loaded knob holds the completed size, such as 0.54 beside a ring
        // of 0.4.
        def("center-size", &SoftKnobStyle::centerSize, 0.0f);
        def("center-color", &SoftKnobStyle::centerColour, unset);
        def("center-hover-color", &SoftKnobStyle::centerHoverColour, unset);
        def("center-value-color", &SoftKnobStyle::centerValueColour, unset);
        def("center-value-min-color", &SoftKnobStyle::centerValueMinColour, unset);
        def("center-gradient", &SoftKnobStyle::centerGradient, false);
        def("center-value-max-color", &SoftKnobStyle::centerValueMaxColour, unset);
        def("center-value-thickness", &SoftKnobStyle::centerValueThickness, 0.2f);
        def("center-value-width", &SoftKnobStyle::centerValueWidth, 0.6f);
        def("center-value-start", &SoftKnobStyle::centerValueStart, 0.0f);
        def("center-value-display-as-icon", &SoftKnobStyle::centerValueDisplayAsIcon, false);
        def("center-value-icon-text", &SoftKnobStyle::centerValueIconText, std::string());
        def("center-value-icon-color", &SoftKnobStyle::centerValueIconColour, unset);
        def("center-value-icon-position", &SoftKnobStyle::centerValueIconPosition, 1.0f);
        def("center-text-display", &SoftKnobStyle::centerTextDisplay, false);
        def("center-text-display-value", &SoftKnobStyle::centerTextDisplayValue, false);
        def("center-text-value-unit-display", &SoftKnobStyle::centerTextValueUnitDisplay, false);
        def("center-text-value-display-mapping", &SoftKnobStyle::centerTextValueDisplayMapping, true);
        def("center-text-auto-rotate", &SoftKnobStyle::centerTextAutoRotate, false);
        def("center-text", &SoftKnobStyle::centerText, std::string());
        def("center-text-size", &SoftKnobStyle::centerTextSize, 20.0f);
        def("center-text-color", &SoftKnobStyle::centerTextColour, juce::Colour(0xffffffffu));
        def("rounded-center-value", &SoftKnobStyle::roundedCenterValue, false);
        def("center-shadow", &SoftKnobStyle::centerShadow, false);
        def("center-hover-shadow", &SoftKnobStyle::centerHoverShadow, false);
        // Enum fields bypass def because they need a parser as a further argument and an int as
        // fallback.
        m.DefReadWrite("center-shadow-position",
                       static_cast<CenterShadowPosition SoftKnob::*>(&SoftKnobStyle::centerShadowPosition),
                       static_cast<int>(CenterShadowPosition::UnderEverything), parseCentre);
        m.DefReadWrite("center-position",
                       static_cast<CenterShadowPosition SoftKnob::*>(&SoftKnobStyle::centerPosition),
                       static_cast<int>(CenterShadowPosition::OverOutlinesRing), parseCentre);

        // The three outlines share their vocabulary under their prefixes.
        const auto defOutline =
            [&](const std::string& prefix, CenterOutline SoftKnobStyle::*record, bool gradient)
        {
            // Adds one name for a field inside an outline. A single member pointer can't reach a
            // member of a member, so the entry uses a getter and a setter that go through the
            // record first and then the field.
            const auto entry = [&]<typename Field>(const std::string& suffix, Field CenterOutline::*field,
                                                   const auto& fallback)
            {
                // Both lambdas copy record and field, because the static table calls them long
                // after these locals are gone.
                m.DefAccessors(prefix + suffix,
                               DeclarativeUI::WrapGetter([record, field](const SoftKnob& knob) -> Field
                                                         { return knob.GetStyle().*record.*field; },
                                                         DeclarativeUI::classic_function_tag()),
                               DeclarativeUI::WrapSetter(
                                   [record, field](SoftKnob& knob, Field value)
                                   {
                                       Field& stored = knob.Style().*record.*field;
                                       // Writing the value already there ends here and causes no
                                       // redraw.
                                       if (stored == value)
                                           return;
                                       stored = value;
                                       // Needed here because the write goes through Style(), which
                                       // stores the value without a redraw.
                                       knob.repaint();
                                   },
                                   DeclarativeUI::classic_function_tag()),
                               fallback);
            };
            // The empty suffix makes the prefix the whole name, so center-outline alone is the
            // thickness, as in the XML reader.
            entry("", &CenterOutline::thickness, 0.0f);
            entry("-contrast", &CenterOutline::contrast, 0.1f);
            // The one fallback that differs between the outlines, passed in by defOutline's
            // callers.
            entry("-gradient", &CenterOutline::gradient, gradient);
            entry("-gradient-follow-value", &CenterOutline::followValue, false);
            entry("-gradient-size", &CenterOutline::gradientSize, 1.0f);
            entry("-gradient-angle", &CenterOutline::gradientAngle, 0.0f);
            entry("-gradient-start-color", &CenterOutline::startColour, unset);
            entry("-gradient-end-color", &CenterOutline::endColour, unset);
            entry("-color", &CenterOutline::colour, unset);
            entry("-hover-color", &CenterOutline::hoverColour, unset);
        };
        // These flags have to match the defaults that SetSpecificAttributes gives boolOr for the
        // three gradient attributes: true, false, false.
        defOutline("center-outline", &SoftKnobStyle::centerOutline, true);
        defOutline("center-outer-outline", &SoftKnobStyle::centerOuterOutline, false);
        defOutline("center-extra-outline", &SoftKnobStyle::centerExtraOutline, false);

        def("border-hover-color", &SoftKnobStyle::borderHoverColour, unset);
        def("hover-color-on-ring", &SoftKnobStyle::hoverColourOnRing, true);
        def("max-angle-color", &SoftKnobStyle::maxAngleColour, unset);
        def("bipolar-side-opacity", &SoftKnobStyle::bipolarSideOpacity, 1.0f);
        def("shadow-color", &SoftKnobStyle::shadowColour, shadow);
        def("shadow-offset-x-factor", &SoftKnobStyle::shadowOffsetXFactor, 4.0f);
        def("shadow-offset-y-factor", &SoftKnobStyle::shadowOffsetYFactor, 4.0f);
        def("shadow-hover-color", &SoftKnobStyle::shadowHoverColour, shadow);
        // Both ring entries use the ring's words; the centre parser would refuse all and
        // foreground.
        m.DefReadWrite("ring-inner-shadow-position",
                       static_cast<RingShadowPosition SoftKnob::*>(&SoftKnobStyle::ringInnerShadowPosition),
                       static_cast<int>(RingShadowPosition::All), parseRing);
        m.DefReadWrite("ring-drop-shadow-position",
                       static_cast<RingShadowPosition SoftKnob::*>(&SoftKnobStyle::ringDropShadowPosition),
                       static_cast<int>(RingShadowPosition::All), parseRing);
        // The gradient adds its own entries and knows nothing of knobs, so it gets two functions
        // that find it from a holder, one to write and one to read. The prefix is the one used
        // when the gradient is loaded from XML.
        Gradient::AddAttributesToMap(
            m,
            [](AttributesHolder& holder) -> Gradient&
            { return DeclarativeUI::detail::HolderAs<SoftKnob>(holder).Style().ringGradient; },
            [](const AttributesHolder& holder) -> const Gradient&
            { return DeclarativeUI::detail::HolderAs<SoftKnob>(holder).Style().ringGradient; },
            "ring-");
        return m;
    }();
    // The reference stays valid after the knob that was asked is gone, since the table is static.
    return map;
}

} // namespace Brenvik::JuceBrenvikLib
