#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"
#include "jucebrenviklib/src/toolkit/graphics/Gradient.h"
#include "jucebrenviklib/src/toolkit/graphics/ShadowEffect.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"

namespace Brenvik::JuceBrenvikLib
{

// Where a ring shadow is cast: on every ring piece, only on pieces in the
// foreground fill colour, or only on the others.
enum class RingShadowPosition : int32_t
{
    All = 0,
    Foreground = 1,
    Background = 2,
};

// Where the centre disc and its shadow sit in the knob's drawing order.
enum class CenterShadowPosition : int32_t
{
    UnderEverything = 0,
    OverOutlines = 1,
    OverOutlinesRing = 2,
};

// The look of a soft knob. Lengths are fractions of the knob radius, angles
// radians from twelve o'clock; 0x00FFFFFF means a colour is not given.
struct SoftKnobStyle
{
    static constexpr juce::uint32 kUnset = 0x00ffffffu;

    // Geometry: the travel runs from -leftAngle to +angle.
    float angle = 2.670354f;
    float leftAngle = 2.670354f;
    float radius = 1.0f;
    float hoverRadius = 1.0f;
    // 0: the whole rectangle takes the pointer.
    float hitTestRadius = 0.0f;

    // Ring.
    float ringThickness = 0.4f;
    float hoverRingThickness = 0.4f;
    Gradient ringGradient;
    bool ringGradientFit = true;
    bool ringRoundedCorners = false;
    bool ringDiscrete = false;
    // 0: the displayed parameter's number of values.
    int32_t ringDiscreteNbValues = 0;
    float ringDiscreteValuesRadius = 10.0f;
    float ringOutlineThickness = 0.0f;
    bool ringOutline3D = false;
    juce::Colour ringOutlineColour{0xff808080u};
    juce::Colour ringHoverColour{kUnset};
    juce::Colour maxAngleColour{kUnset};
    juce::Colour borderHoverColour{kUnset};
    bool hoverColourOnRing = true;
    bool reverseRingDrawing = false;
    bool bipolar = false;
    float backgroundValueSpanMin = 0.0f;
    float backgroundValueSpanMax = 1.0f;

    // Span and marker.
    bool showSpanOutline = false;
    float spanGlow = 0.0f;
    float spanHoverGlow = 0.0f;
    float innerRingThickness = 0.133f;
    float bipolarSideOpacity = 1.0f;
    float valueMarkerWidth = 0.03f;
    bool valueMarkerRounded = false;

    // Ring shadows.
    ShadowEffect ringInnerShadow{true, juce::Colour(0xff000000u), 0.0f, 0, 0, true};
    ShadowEffect ringDropShadow;
    RingShadowPosition ringInnerShadowPosition = RingShadowPosition::All;
    RingShadowPosition ringDropShadowPosition = RingShadowPosition::All;

    // Centre disc: sizes, then colours (an unset colour without a visible
    // gradient shows no disc).
    float centerSize = 0.0f;
    float hoverCenterSize = 0.0f;
    juce::Colour centerColour{kUnset};
    juce::Colour centerHoverColour{kUnset};
    bool centerGradient = false;
    Gradient centerFill;
    // A texture laid over the disc, once the view file asked for one.
    bool centerNoise = false;
    float centerNoiseAlpha = 1.0f;

    // One of the three circles around the disc. Without its own gradient
    // colours the gradient runs from a lighter to a darker disc colour.
    struct CenterOutline
    {
        float thickness = 0.0f;
        juce::Colour colour{kUnset};
        juce::Colour hoverColour{kUnset};
        float contrast = 0.1f;
        bool gradient = false;
        // The light side turns with the main value.
        bool followValue = false;
        float gradientSize = 1.0f;
        // In half-turns.
        float gradientAngle = 0.0f;
        juce::Colour startColour{kUnset};
        juce::Colour endColour{kUnset};
    };
    CenterOutline centerOutline{0.0f, juce::Colour(kUnset), juce::Colour(kUnset), 0.1f, true};
    CenterOutline centerOuterOutline;
    CenterOutline centerExtraOutline;

    // Disc shadow; offsets are scaled by the UI scale, a size of 0 derives
    // the blur from them.
    bool centerShadow = false;
    bool centerHoverShadow = false;
    juce::Colour shadowColour{0x90000000u};
    juce::Colour shadowHoverColour{0x90000000u};
    float shadowOffsetXFactor = 4.0f;
    float shadowOffsetYFactor = 4.0f;
    float centerShadowSize = 0.0f;
    CenterShadowPosition centerShadowPosition = CenterShadowPosition::UnderEverything;
    CenterShadowPosition centerPosition = CenterShadowPosition::OverOutlinesRing;

    // Value pointer: a radial line, or an icon, on the value's angle.
    juce::Colour centerValueColour{kUnset};
    juce::Colour centerValueMinColour{kUnset};
    juce::Colour centerValueMaxColour{kUnset};
    float centerValueThickness = 0.2f;
    float centerValueWidth = 0.6f;
    float centerValueStart = 0.0f;
    bool roundedCenterValue = false;
    ShadowEffect centerValueDropShadow;
    bool centerValueDisplayAsIcon = false;
    std::string centerValueIconText = "\xee\xa4\x93";
    juce::Colour centerValueIconColour{kUnset};
    float centerValueIconSize = 20.0f;
    float centerValueIconPosition = 1.0f;
    std::string iconFontName = std::string(FontFileNames::BrandFontFile);

    // Centre text: a fixed text or the value. The unit setting is kept for
    // the attributes map; the drawing never adds a unit.
    bool centerTextDisplay = false;
    bool centerTextDisplayValue = false;
    bool centerTextValueUnitDisplay = false;
    bool centerTextValueDisplayMapping = true;
    bool centerTextAutoRotate = false;
    std::string centerText;
    float centerTextSize = 20.0f;
    juce::Colour centerTextColour{0xffffffffu};
    std::string centerTextFontName = std::string(FontFileNames::BrandFontFile);

    // The features may take the pointer over the centre too.
    bool featuresInterceptCenter = false;

    // A knob with a centre colour splits into a centre and a ring zone.
    bool HasCenterColours() const;
    // Any colour with some alpha counts as given.
    static bool IsSet(juce::Colour colour) { return colour.getAlpha() != 0; }
};

// The vector-drawn rotary knob: a ring between two end angles, the value
// span over it (from the start, from the middle when bipolar, or from the
// end), end-of-travel marks, a ring outline, a centre disc with its
// outlines, shadow, value pointer and text, and the hover looks; it also
// draws the spans, ranges and markers its slider's features ask for. It only
// draws and splits itself into pointer zones: its slider base owns the
// value, dragging and the hover fade, and the view reads them through
// ISliderViewState. The look is a SoftKnobStyle base, so that the attributes
// map reaches its fields. Message thread only.
class SoftKnob : public ISlider, protected SoftKnobStyle
{
public:
    // Which part of the knob the pointer is over.
    enum HoverZone : int32_t
    {
        kZoneCenter = 0,
        kZoneRing = 1,
        kZoneWhole = 2,
    };

    // Throws the binding's errors, as the slider base does.
    SoftKnob(const std::string& name, const ISliderAttribute& attributes,
             DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);
    ~SoftKnob() override;

    const SoftKnobStyle& GetStyle() const { return *this; }
    // Repaints when the look changed.
    void SetStyle(const SoftKnobStyle& style);

    // ---- Attributes ----
    // Reads the knob's attributes of node (and its predefined style) and
    // checks them. Throws CException; what was read before stays.
    void SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    // context prefixes the error of an unknown text.
    static CenterShadowPosition ParseCenterShadowPosition(const std::string& text,
                                                          const std::string& context);
    static RingShadowPosition ParseRingShadowPosition(const std::string& text, const std::string& context);

    int32_t GetHoverZone() const { return mHoverZone; }
    bool IsBipolar() override { return bipolar; }
    // The square of side size on value's angle, at 0.8 of the knob radius;
    // features place their handles and dots there.
    juce::Rectangle<float> GetValueArea(float value, float size) override;
    // Not handled; over the centre of a split knob the pointer acts on the
    // main parameter.
    bool OnPointerEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId) override;
    bool FeaturesTakeMouse() override;
    std::string_view GetViewName() const override { return "softknob"; }
    // The pointer is over the ring of a knob that reacts to it: the ring zone
    // of a split knob, anywhere over a knob that does not split.
    bool IsPointerOverRing() const;
    bool IsMouseOverSlider() const override { return IsPointerOverRing(); }

    // ---- What the features draw ----
    // An inner band along the middle of the ring; two-sided spans run both
    // ways from start, leaving a gap around it.
    void DrawSpan(juce::Graphics& g, juce::Colour colour, juce::Colour second, bool twoSided, float start,
                  float length) override;
    // A band between ring and disc from from to to, with an optional halo
    // and end ticks.
    void DrawRange(juce::Graphics& g, juce::Colour colour, juce::Colour second, RangeFlags flags, float from,
                   float to) override;
    // A short piece of ring centred on value.
    void DrawValueMarker(juce::Graphics& g, juce::Colour colour, juce::Colour second, int32_t paramId,
                         float value) override;
    void DrawValueMarkerWithTrail(juce::Graphics& g, const ValueMarker& marker, juce::Colour first,
                                  juce::Colour second, int32_t paramId) override;
    // Only the areas of the old and the new marker or range are repainted.
    void RepaintValueMarker(float oldValue, float newValue) override;
    void RepaintValueRange(ValueRange oldRange, ValueRange newRange) override;
    // What those repaint, within the knob; empty when nothing shows.
    juce::Rectangle<int> GetValueMarkerArea(float value) const;
    juce::Rectangle<int> GetValueRangeArea(ValueRange range) const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    // End marks, glows and ring shadows may reach past the bounds.
    juce::Rectangle<int> GetPaintBounds() const override;
    void DrawBackground(juce::Graphics& g) override;

    // Drawing steps that derived knobs replace.
    virtual void DrawBackgroundImage(juce::Graphics& g);
    // The disc, its noise and base outline, then the text and the pointer.
    virtual void DrawCenter(juce::Graphics& g, bool hovered, bool enabled);
    virtual void DrawCenterText(juce::Graphics& g);
    virtual void DrawCenterOuterOutlines(juce::Graphics& g, bool hovered, juce::Colour centre);
    virtual void DrawCenterShadow(juce::Graphics& g, bool hovered, juce::Colour centre);
    // Adds the annular sector from inner * w / 2 to w / 2 around the centre
    // of (x, y, w, h), between two angles.
    virtual void AddRingSegment(juce::Path& path, float x, float y, float w, float h, float from, float to,
                                float inner);
    virtual void DrawBackgroundSpan(juce::Graphics& g);

    // The angle of normalised value v; value 0 sits at -leftAngle.
    float ValueToAngle(float v) const;
    // The disc radius in pixels, hover pairs resolved.
    float GetCenterRadius() const;

protected:
    bool RegisterSlotImpl(const std::string& name) override;

    SoftKnobStyle& Style() { return *this; }
    const SoftKnobStyle& Style() const { return *this; }

    // One piece of ring: from value start over length (negative runs back),
    // at scale times the knob radius, thickness a fraction of the radius.
    struct ArcPiece
    {
        juce::Colour colour;
        bool fill = true;
        bool clamp = true;
        float start = 0.0f;
        float length = 0.0f;
        float scale = 1.0f;
        float thickness = 0.0f;
        float lineWidth = 1.0f;
        float glow = 0.0f;
        // Null: the plain colour.
        const Gradient* gradient = nullptr;
        bool fit = false;
        // The part past an end of a wrapping value is drawn from the other.
        bool wrap = true;
    };
    // The single painter of every ring piece.
    void DrawArc(juce::Graphics& g, const ArcPiece& piece);
    // The steps of DrawArc.
    std::optional<GradientFill> ArcGradient(const ArcPiece& piece, float from, float to, float radius);
    std::optional<juce::Path> ArcDots(float end, float radius);
    void DrawWrappedArc(juce::Graphics& g, const ArcPiece& piece, float a, float length);

    // Hover pairs, resolved by the hover fade, or by hover and drag.
    float ResolveHoverPair(float normal, float hover) const;
    // The displayed value, reversed when asked, within 0 to 1.
    float GetDisplayedValue();
    // The main parameter's value, reversed when asked, within 0 to 1.
    float GetMainValue();
    juce::Point<float> GetCentre() const;
    // The half size: each side halved as an integer first.
    float GetHalfSize() const;
    float GetRadius() const;
    float GetResolvedRingThickness() const;
    // The point at angle and distance from the centre.
    juce::Point<float> PointAt(float angle, float distance) const;
    // Mouse over the component or a drag in progress.
    bool IsHoveredOrDragged() const;
    bool ReactsToPointer() const;
    // Glow radii are given relative to the reference drag distance.
    float GlowRadius(float glow) const;
    // The MIDI-learn overlay; unset while disabled without reacting.
    juce::Colour GetStateOverlayColour();
    // second over first, then the disabled veil when disabled.
    juce::Colour CombineFeatureColours(juce::Colour first, juce::Colour second) const;
    juce::Colour WithDisabledOverlay(juce::Colour colour) const;
    // Casts one shadow effect for a stroked or filled shape.
    void PaintShadowEffect(juce::Graphics& g, const juce::Path& shape, const ShadowEffect& shadow);
    // The value pointer or icon of the centre, blended with the learn overlay.
    void DrawCenterValue(juce::Graphics& g, juce::Colour learnOverlay);

    int32_t mHoverZone = kZoneWhole;

private:
    void UpdateHoverZone(const juce::MouseEvent& e);

    void PaintRingShadows(juce::Graphics& g, const juce::Path& stroked, juce::Colour colour);
    void SetCursorForZone();
    // Stores a colour or text of a slot and repaints.
    template <typename Apply> bool RegisterKnobSlot(const std::string& name, Apply apply);

    void DrawCenterOutline(juce::Graphics& g, const CenterOutline& outline, float thickness,
                           juce::Colour disc, bool hovered);
    void DrawSpanOutline(juce::Graphics& g, juce::Colour colour, float from, float to, float glow);
    // The arc along the middle of the ring band between two values.
    juce::Path MiddleBandArc(float from, float to) const;
    // A font of the registry, or the toolkit's sans serif when it has none.
    juce::Font ResolveKnobFont(const std::string& name, float height) const;

    // The fonts of the centre text and the icon, by name, once resolved.
    mutable std::map<std::string, juce::Font> mKnobFonts;
};

} // namespace Brenvik::JuceBrenvikLib
