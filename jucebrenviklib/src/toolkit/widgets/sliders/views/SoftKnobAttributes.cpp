/*
 * Fills a knob's style record from an XML element backed by a predefined style, and publishes many
 * of the same fields by name in an attribute map. SetSpecificAttributes builds one reader and
 * passes it through the ReadSoftKnob helpers, which write into the same SoftKnobStyle. Their order
 * carries data: the span checks use a flag read with the ring, and the size completion needs the
 * thicknesses read there. Settings that contradict each other or leave their range end in a
 * CException. GetAttributesMap is the second way in, built once and shared by the knobs, and it
 * uses the same enum parsers as the XML path.
 */
#include <cmath>
#include <limits>
#include <string>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The maxima handed to the numeric readers are the largest values of their types, so no finite
// value is above them.
constexpr float kSoftKnobAttributesMaxFloat = std::numeric_limits<float>::max();
constexpr int32_t kSoftKnobAttributesMaxInt = std::numeric_limits<int32_t>::max();
// Same number as the fallback of "ring-thickness" in the attribute map. With neither size given,
// the ring gets 0.4 and the centre 0.94 - 0.4 = 0.54.
constexpr float kSoftKnobAttributesDefaultRing = 0.4f;
// Ring and disc fill this much of the radius together when one is not given.
constexpr float kSoftKnobAttributesRingAndCentre = 0.94f;

// A size that is not a number counts as none.
bool SoftKnobAttributesIsZero(float value)
{
    // NaN compares unequal to everything, zero included, so it needs its own test. Without it a
    // NaN centre would pass for a given size and the ring would never be balanced against it.
    return std::isnan(value) || value == 0.0f;
}

// Ring thickness and centre size complete each other when one is missing.
void SoftKnobAttributesCompleteSizes(float& ring, float& centre)
{
    // The centre is tested first because its absence covers two cases, ring given or not. When
    // both sizes are given neither branch runs, and they are kept as they are even if their sum is
    // not 0.94.
    if (SoftKnobAttributesIsZero(centre))
    {
        // The ring must be settled before the subtraction: a ring left at 0 would give the centre
        // the full 0.94.
        if (SoftKnobAttributesIsZero(ring))
            ring = kSoftKnobAttributesDefaultRing;
        // A ring of 0.3 without a centre gives a centre of 0.64.
        centre = kSoftKnobAttributesRingAndCentre - ring;
    }
    else if (SoftKnobAttributesIsZero(ring))
    {
        // A centre of 0.6 without a ring gives a ring of 0.34.
        ring = kSoftKnobAttributesRingAndCentre - centre;
    }
}

// The readers of a knob's element, else of its predefined style.
struct SoftKnobXml
{
    // Neither pointer is owned, and the two references below are borrowed as well, so a reader
    // must not outlive the call that built it. SetSpecificAttributes fills these members by
    // position, so their order matters there.
    const XmlNode* node;
    const XmlNode* style;
    DeclarativeUI::SShared& shared;
    const NumericConstants& constants;
    std::string nodeName;

    // Two families of readers follow. Those ending in Or return the attribute or the fallback
    // passed in; those without it use the field's present value as the fallback, so an absent
    // attribute leaves the field as it was.
    float FloatOr(const char* name, float absent) const
    {
        return XMLUtils::GetOptionalAttributeWithMax<float>(name, node, style, absent, constants,
                                                            kSoftKnobAttributesMaxFloat);
    }
    void Float(const char* name, float& field) const { field = FloatOr(name, field); }
    bool BoolOr(const char* name, bool absent) const
    {
        return XMLUtils::GetAttributeBool(name, node, style, absent, constants);
    }
    void Bool(const char* name, bool& field) const { field = BoolOr(name, field); }
    juce::Colour ColourOr(const char* name, juce::Colour absent) const
    {
        // An empty optional stands for a colour that was not found, and turns into the caller's
        // fallback here.
        return AColour::GetOptionalColourAttribute(name, node, style, shared).value_or(absent);
    }
    void Colour(const char* name, juce::Colour& field) const { field = ColourOr(name, field); }
    std::string TextOr(const char* name, const std::string& absent) const
    {
        return XMLUtils::GetAttributeWithConstants(shared, name, "", node, style, absent);
    }
    // The message is appended straight to the element's name, which is why callers start theirs
    // with a colon. The line recorded is the one below for every caller, so the message itself has
    // to name the attribute at issue.
    [[noreturn]] void Fail(const std::string& message) const
    {
        throw CException(nodeName + message, "SoftKnob", __LINE__);
    }
};

// Geometry and ring.
void ReadSoftKnobRing(const SoftKnobXml& read, SoftKnobStyle& s)
{
    read.Float("angle", s.angle);
    // Falls back on the angle read just above, so a lone "angle" sets both sides alike. The hover
    // radius and hover ring thickness below lean on their plain counterparts in the same way, and
    // each must be read after them.
    s.leftAngle = read.FloatOr("left-angle", s.angle);
    read.Float("radius", s.radius);
    s.hoverRadius = read.FloatOr("hover-radius", s.radius);
    read.Float("ring-thickness", s.ringThickness);
    // The prefix sets this gradient's attributes apart from those of the centre fill, which is
    // read from the same element with "center-".
    Gradient::InitFromXML(s.ringGradient, read.node, read.style, read.shared, read.nodeName, "ring-");
    read.Bool("ring-gradient-fit", s.ringGradientFit);
    // Goes back to false when the attribute is absent, whatever the field held, unlike the
    // "ring-gradient-fit" read above, which keeps the present value.
    s.ringRoundedCorners = read.BoolOr("ring-rounded-corners", false);
    s.ringDiscrete = read.BoolOr("ring-discrete", false);
    s.ringDiscreteNbValues = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "ring-discrete-nb-values", read.node, read.style, s.ringDiscreteNbValues, read.constants,
        kSoftKnobAttributesMaxInt);
    read.Float("ring-discrete-values-radius", s.ringDiscreteValuesRadius);
    read.Float("ring-outline-thickness", s.ringOutlineThickness);
    s.ringOutline3D = read.BoolOr("ring-outline-3D", false);
    read.Colour("ring-outline-color", s.ringOutlineColour);
    read.Colour("ring-hover-color", s.ringHoverColour);
    // Taken before the sizes are completed. If the ring is 0 here, the hover ring inherits that 0
    // and is completed on its own later, in ReadSoftKnobValueIcon.
    s.hoverRingThickness = read.FloatOr("hover-ring-thickness", s.ringThickness);
    read.Float("inner-ring-thickness", s.innerRingThickness);
    s.bipolar = read.BoolOr("bipolar", false);
    read.Bool("reverse-ring-drawing", s.reverseRingDrawing);
    // Tests the resulting fields and not the attributes, so a flag that comes from the predefined
    // style, or was already set in the record, counts too.
    if (s.bipolar && s.reverseRingDrawing)
        read.Fail(std::string(": ") + "bipolar" + " and " + "reverse-ring-drawing" +
                  " can't be used at the same time.");
}

// Spans and markers.
void ReadSoftKnobSpans(const SoftKnobXml& read, SoftKnobStyle& s)
{
    s.showSpanOutline = read.BoolOr("show-span-outline", false);
    s.spanGlow = read.FloatOr("span-glow", 0.0f);
    // Follows the normal glow unless given: a "span-glow" of 0.5 alone also yields 0.5 on hover.
    s.spanHoverGlow = read.FloatOr("span-hover-glow", s.spanGlow);
    read.Float("value-marker-width", s.valueMarkerWidth);
    read.Bool("value-marker-rounded", s.valueMarkerRounded);
    read.Float("background-value-span-min", s.backgroundValueSpanMin);
    const float spanMin = s.backgroundValueSpanMin;
    // Accepts 0 but not 1, since a span starting at the very end would have no length. Writing the
    // range as a negated "inside" test also rejects NaN, for which both comparisons are false.
    if (!(spanMin >= 0.0f && spanMin < 1.0f))
        read.Fail(std::string(": value of ") + "background-value-span-min" + " should be in [0;1[");
    read.Float("background-value-span-max", s.backgroundValueSpanMax);
    const float spanMax = s.backgroundValueSpanMax;
    // Mirror image of the test above: 1 is allowed and 0 is not, and NaN is rejected again.
    if (!(spanMax > 0.0f && spanMax <= 1.0f))
        read.Fail(std::string(": value of ") + "background-value-span-max" + " should be in ]0;1]");
    // Each bound can be valid alone and still leave nothing between them. 0.25 with 0.75 passes,
    // while 0.5 with 0.5 or 0.75 with 0.25 fails. NaN is already excluded here, so a plain
    // comparison is enough.
    if (spanMax <= spanMin)
        read.Fail(std::string(": value of ") + "background-value-span-min" +
                  " should be strictly less than value of " + "background-value-span-max");
    // The lit outline's gradient is laid out for the whole travel.
    if (s.ringOutline3D && (spanMin != 0.0f || spanMax != 1.0f))
        read.Fail(": ring-outline-3D needs the whole travel (background-value-span-min 0 and "
                  "background-value-span-max 1)");
}

// Centre disc and pointer.
void ReadSoftKnobCentre(const SoftKnobXml& read, SoftKnobStyle& s)
{
    read.Colour("center-color", s.centerColour);
    s.centerGradient = read.BoolOr("center-gradient", false);
    Gradient::InitFromXML(s.centerFill, read.node, read.style, read.shared, read.nodeName, "center-");
    read.Colour("center-hover-color", s.centerHoverColour);
    // The hover colour takes the centre colour if it is still unset after the read. A hover colour
    // the field already held is therefore kept, which passing the centre colour to ColourOr would
    // not do.
    if (!SoftKnobStyle::IsSet(s.centerHoverColour))
        s.centerHoverColour = s.centerColour;
    read.Colour("center-value-color", s.centerValueColour);
    // Both ends of the value range start from the single value colour, so giving just
    // "center-value-color" yields the same colour at minimum and maximum.
    s.centerValueMinColour = read.ColourOr("center-value-min-color", s.centerValueColour);
    s.centerValueMaxColour = read.ColourOr("center-value-max-color", s.centerValueColour);
    read.Float("center-value-thickness", s.centerValueThickness);
    read.Float("center-value-width", s.centerValueWidth);
    read.Float("center-value-start", s.centerValueStart);
}

// Centre text.
void ReadSoftKnobCentreText(const SoftKnobXml& read, SoftKnobStyle& s)
{
    read.Bool("center-text-display", s.centerTextDisplay);
    read.Bool("center-text-display-value", s.centerTextDisplayValue);
    read.Bool("center-text-value-unit-display", s.centerTextValueUnitDisplay);
    read.Bool("center-text-value-display-mapping", s.centerTextValueDisplayMapping);
    read.Bool("center-text-auto-rotate", s.centerTextAutoRotate);
    read.Float("center-text-size", s.centerTextSize);
    read.Colour("center-text-color", s.centerTextColour);
    // The font and the text go back to their defaults when absent, while the flags, size and
    // colour above keep what the record held.
    s.centerTextFontName = read.TextOr("center-text-font", std::string(FontFileNames::BrandFontFile));
    s.centerText = read.TextOr("center-text", "");
}

// Value icon.
void ReadSoftKnobValueIcon(const SoftKnobXml& read, SoftKnobStyle& s)
{
    s.centerValueDisplayAsIcon = read.BoolOr("center-value-display-as-icon", false);
    read.Colour("center-value-icon-color", s.centerValueIconColour);
    // The icon font is fixed and has no attribute of its own, unlike the centre text font.
    s.iconFontName = std::string(FontFileNames::BrandFontFile);
    s.centerValueIconText = read.TextOr("center-value-icon-text", "\xee\xa4\x93");
    read.Float("center-value-icon-size", s.centerValueIconSize);
    read.Float("center-value-icon-position", s.centerValueIconPosition);
    read.Float("hittest-radius", s.hitTestRadius);
    read.Bool("rounded-center-value", s.roundedCenterValue);
    // Zero stands for "not given" and is what lets the completion below derive the centre from the
    // ring.
    s.centerSize = read.FloatOr("center-size", 0.0f);
    // Must be read before the centre size is completed. With a ring of 0.4, a hover ring of 0.5
    // and no centre sizes, this stays 0 and becomes 0.94 - 0.5 = 0.44. Read after the completion,
    // it would inherit 0.54 and no longer shrink as the ring grows.
    s.hoverCenterSize = read.FloatOr("hover-center-size", s.centerSize);
    // Normal and hover sizes are completed as separate pairs, using the ring thicknesses left by
    // ReadSoftKnobRing.
    SoftKnobAttributesCompleteSizes(s.ringThickness, s.centerSize);
    SoftKnobAttributesCompleteSizes(s.hoverRingThickness, s.hoverCenterSize);
}

// The three outlines of the disc.
void ReadSoftKnobOutlines(const SoftKnobXml& read, SoftKnobStyle& s)
{
    // Reads the eight fields that the outer and extra outlines treat alike. The gradient and
    // follow-value flags are not among them, so the caller sets both for each outline.
    const auto readOutline = [&](const std::string& prefix, SoftKnobStyle::CenterOutline& outline)
    {
        const auto name = [&](const char* suffix) { return prefix + suffix; };
        // The bare prefix is itself an attribute, the thickness. For the suffixed names below, the
        // temporary string lives until the end of its statement, so its c_str() stays valid during
        // the call.
        read.Float(prefix.c_str(), outline.thickness);
        read.Float(name("-contrast").c_str(), outline.contrast);
        read.Colour(name("-color").c_str(), outline.colour);
        read.Colour(name("-hover-color").c_str(), outline.hoverColour);
        read.Float(name("-gradient-size").c_str(), outline.gradientSize);
        read.Float(name("-gradient-angle").c_str(), outline.gradientAngle);
        read.Colour(name("-gradient-start-color").c_str(), outline.startColour);
        read.Colour(name("-gradient-end-color").c_str(), outline.endColour);
    };
    // Spelled out instead of going through readOutline because two defaults differ: the gradient
    // is on when not given, and the hover colour falls back on the outline's own colour.
    read.Float("center-outline", s.centerOutline.thickness);
    read.Float("center-outline-contrast", s.centerOutline.contrast);
    s.centerOutline.gradient = read.BoolOr("center-outline-gradient", true);
    s.centerOutline.followValue = read.BoolOr("center-outline-gradient-follow-value", false);
    read.Float("center-outline-gradient-size", s.centerOutline.gradientSize);
    read.Float("center-outline-gradient-angle", s.centerOutline.gradientAngle);
    read.Colour("center-outline-gradient-start-color", s.centerOutline.startColour);
    read.Colour("center-outline-gradient-end-color", s.centerOutline.endColour);
    read.Colour("center-outline-color", s.centerOutline.colour);
    s.centerOutline.hoverColour = read.ColourOr("center-outline-hover-color", s.centerOutline.colour);

    s.centerOuterOutline.gradient = read.BoolOr("center-outer-outline-gradient", false);
    s.centerOuterOutline.followValue = read.BoolOr("center-outer-outline-gradient-follow-value", false);
    readOutline("center-outer-outline", s.centerOuterOutline);
    s.centerExtraOutline.gradient = read.BoolOr("center-extra-outline-gradient", false);
    s.centerExtraOutline.followValue = read.BoolOr("center-extra-outline-gradient-follow-value", false);
    // Without its own, the extra outline starts from the outer one's colour.
    const juce::Colour extraStart = s.centerOuterOutline.startColour;
    // Leaves the start colour at its former value when the attribute is absent; the next line then
    // settles it from the extra outline's own attribute or else the outer one's. The outer outline
    // must already have been read for that. The end colour has no such link.
    readOutline("center-extra-outline", s.centerExtraOutline);
    s.centerExtraOutline.startColour = read.ColourOr("center-extra-outline-gradient-start-color", extraStart);
}

// Disc shadow and the ring's hover looks.
void ReadSoftKnobShadingAndHover(const SoftKnobXml& read, SoftKnobStyle& s)
{
    s.centerShadow = read.BoolOr("center-shadow", false);
    // An enabled shadow also shows on hover unless the hover attribute turns it off, and the hover
    // shadow can be enabled alone.
    s.centerHoverShadow = read.BoolOr("center-hover-shadow", s.centerShadow);
    // The default goes through the parser as text, so it must stay one of the words the parser
    // knows. "center-position" below shares that vocabulary but has another default.
    s.centerShadowPosition = SoftKnob::ParseCenterShadowPosition(
        read.TextOr("center-shadow-position", "under-everything"), read.nodeName);
    s.centerPosition = SoftKnob::ParseCenterShadowPosition(
        read.TextOr("center-position", "over-outlines-ring"), read.nodeName);
    read.Colour("shadow-color", s.shadowColour);
    read.Float("shadow-offset-x-factor", s.shadowOffsetXFactor);
    read.Float("shadow-offset-y-factor", s.shadowOffsetYFactor);
    read.Float("center-shadow-size", s.centerShadowSize);
    // Needs the shadow colour read above, which it repeats when no hover colour is given.
    s.shadowHoverColour = read.ColourOr("shadow-hover-color", s.shadowColour);
    read.Colour("border-hover-color", s.borderHoverColour);
    read.Bool("hover-color-on-ring", s.hoverColourOnRing);
    read.Colour("max-angle-color", s.maxAngleColour);
    read.Float("bipolar-side-opacity", s.bipolarSideOpacity);
}

} // namespace

// Turns an attribute's text into the enum by exact match: case and spaces count, and an empty or
// unknown text throws. The context is put in front of the message, so callers pass something that
// identifies the element. A new position needs its word added here to be usable from XML and from
// the map entries.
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

// Same contract as the centre parser, with words of its own: "all", "foreground" and "background".
// It serves the inner shadow and the drop shadow of the ring.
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

// Applies the element's attributes to the knob's style in one pass. Values already in the record
// serve as fallbacks for many fields, so the result can depend on what the style held before the
// call.
void SoftKnob::SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    // The style's name is looked up on the element alone, with a null style, because the style
    // node is what this lookup is about to find.
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const SoftKnobXml read{node, style, shared, shared.GetNumericConstants(), std::string(NameOf(node))};
    const std::string& nodeName = read.nodeName;
    SoftKnobStyle& s = Style();

    // The ring step comes first: ReadSoftKnobSpans checks its 3D flag and ReadSoftKnobValueIcon
    // completes its thicknesses. Moving either one ahead of it would make them work on stale
    // values.
    ReadSoftKnobRing(read, s);
    ReadSoftKnobSpans(read, s);
    ReadSoftKnobCentre(read, s);
    ReadSoftKnobCentreText(read, s);
    ReadSoftKnobValueIcon(read, s);
    ReadSoftKnobOutlines(read, s);
    ReadSoftKnobShadingAndHover(read, s);

    // The texture and its alpha are read just when the noise is on, so an element without noise
    // may leave out the texture.
    if (read.BoolOr("center-noise", false))
    {
        s.centerNoise = true;
        // This pointer serves the presence check alone. The path itself is read again through
        // TextOr, like the other texts.
        const XmlAttribute* texture = XMLUtils::GetAttribute("center-noise-texture", node, style);
        XMLUtils::RequireAttribute(texture, __FILE__, __LINE__, "center-noise-texture", nodeName);
        SetImagePath("center-noise-texture", read.TextOr("center-noise-texture", ""), false);
        s.centerNoiseAlpha = read.FloatOr("center-noise-alpha", 1.0f);
    }
    s.featuresInterceptCenter = read.BoolOr("features-intercept-center", false);

    // Shadows of the ring and of the pointer.
    s.ringInnerShadowPosition =
        ParseRingShadowPosition(read.TextOr("ring-inner-shadow-position", "all"), nodeName);
    s.ringDropShadowPosition =
        ParseRingShadowPosition(read.TextOr("ring-drop-shadow-position", "all"), nodeName);
    // Three shadows share one vocabulary and differ by prefix, so each prefix must stay distinct.
    ShadowEffect::InitFromXML(s.ringInnerShadow, node, style, shared, "ring-inner-");
    ShadowEffect::InitFromXML(s.ringDropShadow, node, style, shared, "ring-drop-");
    ShadowEffect::InitFromXML(s.centerValueDropShadow, node, style, shared, "center-value-drop-");
    // The readers write the fields directly, without the repainting setters of the attribute map,
    // so one repaint at the end covers the whole batch.
    repaint();
}

// Describes the knob's attributes by name, each with its field and a fallback. The reference
// returned stays valid for the rest of the program, since the map is a static local.
const DeclarativeUI::AttributesMap& SoftKnob::GetAttributesMap() const
{
    using DeclarativeUI::AttributesHolder;
    using DeclarativeUI::AttributesMap;
    // Runs on the first call only, with whichever knob made it. That knob serves just to reach the
    // base map; entries must get their knob from the argument they are given, because a captured
    // "this" would tie every knob to the first one.
    static const AttributesMap map = [this]
    {
        // Starts from the slider's own map, so the entries below add to the inherited ones.
        AttributesMap m("softknob", ISlider::GetAttributesMap());
        // The look's fields seen as members of the knob, so that a write
        // repaints it.
        const auto def =
            [&m]<typename Member>(std::string_view name, Member SoftKnobStyle::*member, const auto& fallback)
        { m.DefReadWrite(name, static_cast<Member SoftKnob::*>(member), fallback); };
        // The enum entries give their fallback as an int, so these wrappers convert the parsed
        // value to an int as well. Unknown words still throw from the parser.
        const auto parseCentre = [](const std::string& text, const std::string& context)
        { return static_cast<int>(SoftKnob::ParseCenterShadowPosition(text, context)); };
        const auto parseRing = [](const std::string& text, const std::string& context)
        { return static_cast<int>(SoftKnob::ParseRingShadowPosition(text, context)); };
        // Marker for "no colour given", used as the fallback wherever the look has no fixed colour
        // of its own.
        const juce::Colour unset(SoftKnobStyle::kUnset);
        // JUCE colours are packed as ARGB, so this is black with alpha 0x90, or 144 of 255, about
        // 56 % opaque.
        const juce::Colour shadow(0x90000000u);

        // Names and types have to agree with those read in SetSpecificAttributes. The two lists
        // are kept by hand and are not equal: "left-angle", for example, is read from XML but gets
        // no entry here.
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
        // The fallback 0 is the value that SoftKnobAttributesCompleteSizes takes as a missing
        // centre.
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
        // Registered directly because def has no room for a parser, which an enum needs to be set
        // from text.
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
            // A C++ member pointer cannot reach into a nested member, so an outline's field takes
            // two of them, one for the outline and one for the field. That rules out DefReadWrite
            // and calls for a getter and a setter.
            const auto entry = [&]<typename Field>(const std::string& suffix, Field CenterOutline::*field,
                                                   const auto& fallback)
            {
                // The lambdas copy both member pointers because they are kept in the map after
                // this helper has returned; references to its parameters would dangle.
                m.DefAccessors(prefix + suffix,
                               DeclarativeUI::WrapGetter([record, field](const SoftKnob& knob) -> Field
                                                         { return knob.GetStyle().*record.*field; },
                                                         DeclarativeUI::classic_function_tag()),
                               DeclarativeUI::WrapSetter(
                                   [record, field](SoftKnob& knob, Field value)
                                   {
                                       Field& stored = knob.Style().*record.*field;
                                       // Writing the value already held changes nothing and asks
                                       // for no repaint.
                                       if (stored == value)
                                           return;
                                       stored = value;
                                       // The setter writes through Style(), so it has to request
                                       // the repaint itself.
                                       knob.repaint();
                                   },
                                   DeclarativeUI::classic_function_tag()),
                               fallback);
            };
            // The empty suffix makes the prefix itself the name of the thickness, as in the XML:
            // "center-outline" is a number, "center-outline-color" a colour.
            entry("", &CenterOutline::thickness, 0.0f);
            entry("-contrast", &CenterOutline::contrast, 0.1f);
            entry("-gradient", &CenterOutline::gradient, gradient);
            entry("-gradient-follow-value", &CenterOutline::followValue, false);
            entry("-gradient-size", &CenterOutline::gradientSize, 1.0f);
            entry("-gradient-angle", &CenterOutline::gradientAngle, 0.0f);
            entry("-gradient-start-color", &CenterOutline::startColour, unset);
            entry("-gradient-end-color", &CenterOutline::endColour, unset);
            entry("-color", &CenterOutline::colour, unset);
            entry("-hover-color", &CenterOutline::hoverColour, unset);
        };
        // The last argument is the gradient's fallback, on for this outline and off for the other
        // two, matching the defaults in ReadSoftKnobOutlines.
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
        m.DefReadWrite("ring-inner-shadow-position",
                       static_cast<RingShadowPosition SoftKnob::*>(&SoftKnobStyle::ringInnerShadowPosition),
                       static_cast<int>(RingShadowPosition::All), parseRing);
        m.DefReadWrite("ring-drop-shadow-position",
                       static_cast<RingShadowPosition SoftKnob::*>(&SoftKnobStyle::ringDropShadowPosition),
                       static_cast<int>(RingShadowPosition::All), parseRing);
        // The gradient registers its own entries and reaches its data through these two functions,
        // one for writing and one for reading. Both start from the holder passed in, so the shared
        // map finds the ring gradient of the right knob.
        Gradient::AddAttributesToMap(
            m,
            [](AttributesHolder& holder) -> Gradient&
            { return DeclarativeUI::detail::HolderAs<SoftKnob>(holder).Style().ringGradient; },
            [](const AttributesHolder& holder) -> const Gradient&
            { return DeclarativeUI::detail::HolderAs<SoftKnob>(holder).Style().ringGradient; },
            "ring-");
        return m;
    }();
    return map;
}

} // namespace Brenvik::JuceBrenvikLib
