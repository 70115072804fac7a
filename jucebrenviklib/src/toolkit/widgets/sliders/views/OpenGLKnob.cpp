/*
 * Draws a rotary knob as a list of coloured arc bands, from OpenGL or, with no context, through
 * juce::Graphics. A value first becomes a travel fraction, and travel, width and colours then
 * become the band list, in two free functions that need no widget. The widget stores travel,
 * overlay and learn frame in atomics whenever a parameter changes or a paint is due, and both
 * drawing paths build their picture from these through the same getter. State must therefore be
 * stored before a repaint is requested, or the next frame shows the old value. Bands are painted
 * in list order, so later ones cover earlier ones.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/OpenGLKnob.h"

#include <algorithm>
#include <cmath>

#include <juce_opengl/juce_opengl.h>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr float kOpenGLKnobPi = 3.14159265358979f;
// Start is 120 degrees and the span 300, so the travel ends at 420, which is 60 degrees. The 60
// degrees left over are centred on 90, straight down because y grows downwards.
constexpr float kOpenGLKnobStart = 2.0f * kOpenGLKnobPi / 3.0f;
constexpr float kOpenGLKnobSpan = 5.0f * kOpenGLKnobPi / 3.0f;
// The pointer wedge: 7.2 degrees.
constexpr float kOpenGLKnobWedge = 0.12566371f;
const juce::Colour kOpenGLKnobBody(0xff252525u);
const juce::Colour kOpenGLKnobGap(0xff373737u);

// The points of a band outline: the inner arc, then the outer arc back; a
// dot is its inner circle.
juce::Path OpenGLKnobBandPath(const OpenGLKnobBand& band)
{
    OpenGLGraphicalUtility::Polyline inner;
    OpenGLGraphicalUtility::Polyline outer;
    OpenGLGraphicalUtility::MakeArcPoints(inner, band.segments, band.centre, band.innerRadius,
                                          band.startAngle, band.endAngle);
    OpenGLGraphicalUtility::MakeArcPoints(outer, band.segments, band.centre, band.outerRadius,
                                          band.startAngle, band.endAngle);
    juce::Path path;
    // With fewer than two points there is no outline, and front() on an empty list would be
    // undefined.
    if (inner.size() < 2)
        return path;
    path.startNewSubPath(inner.front());
    for (size_t i = 1; i < inner.size(); ++i)
        path.lineTo(inner[i]);
    // The outer arc is walked backwards so that the outline runs round the band; walked forwards,
    // the two joining edges would cross it.
    for (auto point = outer.rbegin(); point != outer.rend(); ++point)
        path.lineTo(*point);
    path.closeSubPath();
    return path;
}

} // namespace

float OpenGLKnobTravel(float normalised, int32_t steps, int32_t items, bool reversed)
{
    // NaN must go before the integer cast below, where it would be undefined, and before it can
    // reach the angles.
    float value = std::isnan(normalised) ? 0.0f : normalised;
    if (steps > 0)
    {
        // A stepped knob with no items rests at 0, or at 1 once reversed.
        if (items < 1)
        {
            value = 0.0f;
        }
        else
        {
            // Each item owns an equal share of the range: with 3 items, 0.5 gives 1.5 and so index
            // 1. A value of 1.0 gives 3, which the cap brings back to the last index, 2. The
            // product is taken in double and 64 bits to leave room for large item counts.
            const auto index =
                std::min<int64_t>(items - 1, static_cast<int64_t>(static_cast<double>(value) * items));
            // Negative values end at 0 here.
            value = index >= 1 ? static_cast<float>(index) : 0.0f;
        }
        // The first step lies at 0 and the last at 1, so index 1 of 3 steps is 1 / 2 = 0.5. A
        // single step would divide by zero and stays at the start.
        value = steps == 1 ? 0.0f : value / static_cast<float>(steps - 1);
    }
    return reversed ? 1.0f - value : value;
}

// Every position and radius is a fraction of the width, so the drawing scales with it and the
// height plays no part. The order of the add calls is the painting order.
OpenGLKnobPicture MakeOpenGLKnobPicture(float width, float travel, const SOpenGLSliderAttribute& look,
                                        juce::Colour overlay, bool frame)
{
    juce::Colour body = kOpenGLKnobBody;
    juce::Colour gap = kOpenGLKnobGap;
    juce::Colour disc = look.discColour;
    if (overlay.getAlpha() != 0)
    {
        // The overlay's alpha only switches the tint on; its strength is half whatever that alpha
        // is.
        const juce::Colour opaque = overlay.withAlpha(1.0f);
        body = body.interpolatedWith(opaque, 0.5f);
        gap = gap.interpolatedWith(opaque, 0.5f);
        disc = disc.interpolatedWith(opaque, 0.5f);
    }
    // Mixed after the tint, so this blend of 30 percent accent and 70 percent body follows the
    // overlay too.
    const juce::Colour mixed = disc.interpolatedWith(body, 0.7f);
    const float w = width;
    const juce::Point<float> centre(0.5f * w, 0.53515625f * w);
    // Travel 0.5 gives 120 + 150 = 270 degrees, the top of the knob.
    const float angle = kOpenGLKnobStart + travel * kOpenGLKnobSpan;
    const float twoPi = 2.0f * kOpenGLKnobPi;

    OpenGLKnobPicture picture;
    picture.frame = frame;
    auto& bands = picture.bands;
    const auto add = [&bands](int segments, juce::Colour inner, juce::Colour outer, juce::Point<float> at,
                              float innerRadius, float outerRadius, float start, float end)
    {
        // An empty arc draws nothing.
        if (start < end)
            bands.push_back({segments, inner, outer, at, innerRadius, outerRadius, start, end});
    };
    add(40, body, body, centre, 0.1953125f * w, 0.3671875f * w, 0.0f, twoPi);
    // Painted over the full body ring just added, from 60 to 120 degrees, the part that the travel
    // leaves out.
    add(40, gap, gap, centre, 0.1953125f * w, 0.3671875f * w, kOpenGLKnobPi / 3.0f, kOpenGLKnobStart);
    add(15, disc, disc, {0.24609375f * w, 0.91796875f * w}, 0.03125f * w, 0.0f, 0.0f, twoPi);
    add(15, disc, disc, {0.75390625f * w, 0.91796875f * w}, 0.03125f * w, 0.0f, 0.0f, twoPi);
    // Two touching rings make the value band: an inner one fading from body to the mixed colour,
    // and an outer one in plain accent. When from is not below to, neither is added, which is why
    // a normal knob at travel 0 has no value band.
    const auto valueBands = [&](float from, float to)
    {
        add(40, body, mixed, centre, 0.29296875f * w, 0.3203125f * w, from, to);
        add(40, disc, disc, centre, 0.3203125f * w, 0.3671875f * w, from, to);
    };
    if (!look.bipolar)
    {
        valueBands(kOpenGLKnobStart, angle);
    }
    else
    {
        // The same angle as travel 0.5. The smaller angle has to come first, because add drops a
        // band whose start is not below its end: travel 0.25 gives a band from 195 to 270 degrees.
        const float top = 1.5f * kOpenGLKnobPi;
        if (travel > 0.5f)
            valueBands(top, angle);
        else if (travel < 0.5f)
            valueBands(angle, top);
        add(15, disc, disc, {0.5f * w, 0.0390625f * w}, 0.03125f * w, 0.0f, 0.0f, twoPi);
    }
    // The wedge slides across the value angle as the travel grows: wholly after it at 0, centred
    // on it at 0.5, wholly before it at 1. That keeps it out of the gap at both ends. It comes
    // last so that it lies on top of the value band.
    add(2, disc, disc, centre, 0.25390625f * w, 0.3671875f * w, angle - kOpenGLKnobWedge * travel,
        angle + kOpenGLKnobWedge * (1.0f - travel));
    return picture;
}

OpenGLSlider::OpenGLSlider(const std::string& name, const ISliderAttribute& attributes,
                           DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds)
    : ISlider(name, attributes, generator, paramIds)
{
}

void OpenGLSlider::SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    // The style name is looked up on the node alone, as the style itself is what is being found.
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    discColour = AColour::GetOptionalColourAttribute("disc_color", node, style, shared)
                     .value_or(juce::Colour(0x00000000u));
    // Without the attribute the flag keeps its value. The text is a constant expression, and any
    // result other than zero means true, so "1-1" is false.
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("bipolar", node, style))
    {
        const std::string_view text(attribute->value(), attribute->value_size());
        bipolar = XMLUtils::EvaluateWithConstants(shared, text) != 0.0;
    }
    mSteps = XMLUtils::GetOptionalAttributeWithMax<int32_t>("steps", node, style, 0, shared.mNumericConstants,
                                                            1 << 20);
    // Stored again only now, since the travel depends on the steps just read.
    StoreDrawnState();
}

void OpenGLSlider::StoreDrawnState()
{
    // With no controller bound, the atomics keep their last values, at first travel 0, no overlay
    // and no frame.
    if (GetEntries().empty() || GetEntries().front().controller == nullptr)
        return;
    IParameterController& controller = *GetEntries().front().controller;
    // A continuous parameter counts as 0 items, so with steps set the travel is 0 before reversal.
    const int32_t items = controller.IsDiscrete() ? controller.GetItemCount() : 0;
    mTravel.store(OpenGLKnobTravel(controller.GetValue(), mSteps, items, IsValueReversed()));
    const MidiAssignable& learn = *GetEntries().front().midiAssignable;
    // Kept as packed 32-bit ARGB so that the colour fits in an atomic.
    mOverlay.store(learn.GetOverlayColour().getARGB());
    const bool learning = learn.IsLearnModeOn() || learn.IsSelectedForCC() || learn.IsMapAssignSourceMode() ||
                          learn.IsMapAssignTargetMode() || learn.IsTransferMode();
    // Any one of the five learn states asks for the frame, but a disabled knob never gets it.
    mFrame.store(learning && isEnabled());
}

void OpenGLSlider::ParamChanged(uint32_t paramId)
{
    // The base class handles the change first, then the state is stored, and only then are both
    // kinds of repaint requested, so that neither can draw the previous travel.
    ISlider::ParamChanged(paramId);
    StoreDrawnState();
    repaint();
    TriggerOpenGLRepaint();
}

void OpenGLSlider::UpdateBeforePaint()
{
    ISlider::UpdateBeforePaint();
    // Learn mode and the enabled state can change without a parameter change; this picks them up
    // before painting.
    StoreDrawnState();
}

OpenGLKnobPicture OpenGLSlider::GetPicture() const
{
    return MakeOpenGLKnobPicture(static_cast<float>(getWidth()), mTravel.load(), *this,
                                 juce::Colour(mOverlay.load()), mFrame.load());
}

void OpenGLSlider::DrawBackground(juce::Graphics& g)
{
    // With an OpenGL context the render thread draws the knob.
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    if (context != nullptr && context->openGL != nullptr)
        return;
    StoreDrawnState();
    const OpenGLKnobPicture picture = GetPicture();
    for (const OpenGLKnobBand& band : picture.bands)
    {
        const juce::Path path = OpenGLKnobBandPath(band);
        // Dots have an outer radius of 0, so they take the plain fill and never reach the division
        // by outerRadius below.
        if (band.innerColour == band.outerColour || band.outerRadius <= band.innerRadius)
        {
            g.setColour(band.innerColour);
        }
        else
        {
            juce::ColourGradient gradient(band.innerColour, band.centre, band.outerColour,
                                          band.centre.translated(band.outerRadius, 0.0f), true);
            // The gradient starts at the centre of the knob, not at the band's inner edge. This
            // stop holds the inner colour up to that edge, at 0.29296875 / 0.3203125 = 0.915 for
            // the value band, so the whole fade falls inside the band.
            gradient.addColour(band.innerRadius / band.outerRadius, band.innerColour);
            g.setGradientFill(gradient);
        }
        g.fillPath(path);
    }
    if (picture.frame)
    {
        g.setColour(juce::Colours::black);
        g.drawRect(getLocalBounds(), 2);
    }
}

void OpenGLSlider::RenderOpenGLContent()
{
    using namespace juce::gl;
    // Standard exceptions are logged here instead of passing into the code that runs the render
    // pass.
    try
    {
        const OpenGLKnobPicture picture = GetPicture();
        const auto width = static_cast<double>(getWidth());
        const auto height = static_cast<double>(getHeight());
        glMatrixMode(GL_PROJECTION);
        // glOrtho multiplies the current projection instead of replacing it; the push lets the pop
        // below give the caller its own matrix back.
        glPushMatrix();
        // y down, as the software drawing: the gap is at the bottom.
        glOrtho(0.0, width, height, 0.0, -10.0, 10.0);
        for (const OpenGLKnobBand& band : picture.bands)
            OpenGLGraphicalUtility::DrawArcBand(band.segments, band.innerColour.getARGB(),
                                                band.outerColour.getARGB(), band.centre, band.innerRadius,
                                                band.outerRadius, band.startAngle, band.endAngle);
        if (picture.frame)
        {
            // A line is centred on its vertices, which lie on the widget's edge, so about half of
            // the 4 pixels falls inside, close to the 2-pixel software frame.
            glLineWidth(4.0f);
            glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
            glBegin(GL_LINE_LOOP);
            glVertex2d(0.0, 0.0);
            glVertex2d(0.0, height);
            glVertex2d(width, height);
            glVertex2d(width, 0.0);
            glEnd();
            // Line width is state of the whole context and would carry over to whatever is drawn
            // next.
            glLineWidth(1.0f);
        }
        // glPopMatrix acts on the selected stack, so the projection is selected again in case the
        // band drawing changed the mode. Modelview is left selected for the code that follows.
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, getName().toStdString(), " [RenderOpenGLContent] ", error.what());
    }
}

} // namespace Brenvik::JuceBrenvikLib
