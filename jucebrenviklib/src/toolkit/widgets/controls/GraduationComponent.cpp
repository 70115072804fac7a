/*
 * Draws a scale of ticks and number labels along one axis of a component, following a parameter's
 * mapping or one set in the XML. PostInitFromXML reads the settings, UpdateAfterChildrenLoading
 * settles the tick colour, ComputeGraduations fills the lists of main and sub ticks, and
 * DrawBackground paints them. The lists hold pixel positions, so they are computed again in
 * UpdateChildrenBounds. ValueAt and FractionOf convert between values and places on the axis; they
 * have to stay inverse to each other for a tick to stand where its label says.
 */
#include "jucebrenviklib/src/toolkit/widgets/controls/GraduationComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "basictools/CException.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "wrapperlib/src/model/Params/MappingTags.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr float kGraduationFloatMax = std::numeric_limits<float>::max();
constexpr int32_t kGraduationIntMax = std::numeric_limits<int32_t>::max();
// A step far below the range would otherwise loop for minutes.
constexpr int kGraduationMaxRounds = 100000;

} // namespace

// This mapping stays in force when the XML gives neither a parameter nor mapping attributes, or
// when no controller can be had for the parameter.
GraduationComponent::GraduationComponent(const std::string& name)
    : SmartComponent(name), mMapping(MappingTools::CreatePotardMapping(1, -1, 0.0f, 1.0f, 0.0f, 0.0f))
{
}

// Returns a newly allocated component, which the caller has to own.
GraduationComponent* GraduationComponent::Create(const XmlNode*, const std::string& name,
                                                 DeclarativeUI::SShared&)
{
    return new GraduationComponent(name);
}

// Reads the mapping first, then steps, distances, style and drawing options, since some later
// settings change or depend on earlier ones. Bad combinations and values throw with the
// component's name in the message.
void GraduationComponent::PostInitFromXML(const XmlNode* node, const XmlNode* style,
                                          DeclarativeUI::SShared& shared)
{
    const auto& constants = shared.mNumericConstants;
    const std::string name = getName().toStdString();
    const std::string prefix = "Graduation component " + name + ": ";
    mAxisPadding = XMLUtils::GetOptionalAttributeWithMax<int32_t>("padding", node, style, 0, constants,
                                                                  kGraduationIntMax);

    const XmlAttribute* param = XMLUtils::GetAttribute("param", node, style);
    if (param != nullptr)
    {
        bool internal = XMLUtils::GetAttributeBool("internal", node, style, false, constants);
        // Without a resolver the id falls back to 0.
        const uint32_t id = shared.mResolveParameterId
                                ? shared.mResolveParameterId(name, std::string(ValueOf(param)), internal)
                                : 0u;
        // The controller lives just long enough for its mapping to be read, and gets no binding.
        if (shared.mGenerator != nullptr)
            if (const std::unique_ptr<IParameterController> controller =
                    shared.mGenerator->CreateParameterController(id, this, nullptr))
                mMapping = controller->GetMapping();
    }

    const XmlAttribute* type = XMLUtils::GetAttribute("mapping-type", node, style);
    const std::optional<float> min =
        XMLUtils::GetAttributeWithMax<float>("mapping-min", node, style, constants, kGraduationFloatMax);
    const std::optional<float> max =
        XMLUtils::GetAttributeWithMax<float>("mapping-max", node, style, constants, kGraduationFloatMax);
    // One of the three attributes is enough to replace the mapping; the others default to linear,
    // 0 and 1. Next to param they would overwrite the mapping just taken from it, so that mix is
    // refused.
    if (type != nullptr || min || max)
    {
        if (param != nullptr)
            BRENVIK_THROW(prefix +
                          "can't define mapping-type, mapping-min or mapping-max if param is defined.");
        const std::string tag =
            type != nullptr ? shared.ReplaceConstants(ValueOf(type)) : std::string("linear");
        mMapping = WrapperLib::ParsePotardMappingTag(tag, -1, min.value_or(0.0f), max.value_or(1.0f));
    }
    // Applies to a mapping from either source, so it has to follow both. LabelOf formats its
    // numbers with this precision.
    if (const std::optional<int32_t> precision = XMLUtils::GetAttributeWithMax<int32_t>(
            "mapping-precision", node, style, constants, kGraduationIntMax))
    {
        mMapping.precision = *precision;
        mMapping.precisionFineTune = *precision;
    }

    // Steps are in units of the mapped value: a linear scale from 0 to 10 with a step of 2.5 has
    // inner ticks at 2.5, 5 and 7.5, if there is room for them.
    mGraduationStep = XMLUtils::GetOptionalAttributeWithMax<float>("graduation-step", node, style, 0.1f,
                                                                   constants, kGraduationFloatMax);
    // Not above zero the loops below would never end.
    if (!(mGraduationStep > 0.0f))
        BRENVIK_THROW(prefix + "graduation-step must be above 0.");
    const std::optional<float> sub = XMLUtils::GetAttributeWithMax<float>("sub-graduation-step", node, style,
                                                                          constants, kGraduationFloatMax);
    // The attribute's presence turns sub ticks on, so an explicit 0 is an error and not a way to
    // turn them off.
    mHasSubGraduations = sub.has_value();
    mSubGraduationStep = sub.value_or(0.0f);
    if (mHasSubGraduations && !(mSubGraduationStep > 0.0f))
        BRENVIK_THROW(prefix + "sub-graduation-step must be above 0.");
    // Changes the printed number and not the tick's place: with a factor of 100, the tick for 0.5
    // is labelled as 50.
    mLabelFactor = XMLUtils::GetOptionalAttributeWithMax<float>("factor", node, style, 1.0f, constants,
                                                                kGraduationFloatMax);
    mMinDistance = XMLUtils::GetOptionalAttributeWithMax<int32_t>("min-distance", node, style, 15, constants,
                                                                  kGraduationIntMax);
    mSubGraduationMinDistance = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "sub-graduation-min-distance", node, style, 5, constants, kGraduationIntMax);

    const std::string styleText =
        shared.ReplaceConstants(XMLUtils::GetAttributeString("style", node, style, "bottom-to-top"));
    // The index in this list is cast to GraduationStyle, so the names must stay in the order of
    // the enum.
    const char* const names[] = {"bottom-to-top", "top-to-bottom", "left-to-right", "right-to-left"};
    const auto found = std::find(std::begin(names), std::end(names), styleText);
    if (found == std::end(names))
        BRENVIK_THROW(prefix + "unknown style '" + styleText + "'.");
    mScaleStyle = static_cast<GraduationStyle>(found - std::begin(names));

    mDrawText = XMLUtils::GetAttributeBool("draw-text", node, style, true, constants);
    mGraduationLineWidth = XMLUtils::GetOptionalAttributeWithMax<float>("graduation-line-width", node, style,
                                                                        8.0f, constants, kGraduationFloatMax);
    mSubGraduationLineWidth = XMLUtils::GetOptionalAttributeWithMax<float>(
        "sub-graduation-line-width", node, style, 6.0f, constants, kGraduationFloatMax);
    // The default is half the main line width, which therefore has to be read first: 8 gives 4.
    mGraduationLineDistance = XMLUtils::GetOptionalAttributeWithMax<float>(
        "graduation-line-distance", node, style, mGraduationLineWidth * 0.5f, constants, kGraduationFloatMax);
    const XmlAttribute* colour = XMLUtils::GetAttribute("graduation-color", node, style);
    mHasGraduationColour = colour != nullptr;
    if (colour != nullptr)
        mGraduationColour = AColour::GetColourFromAttribute(colour, shared).getARGB();
}

void GraduationComponent::UpdateAfterChildrenLoading()
{
    // Without graduation-color the ticks take the text colour. Setting the flag fixes that choice,
    // so a later call does not pick the colour again.
    if (!mHasGraduationColour)
    {
        mGraduationColour = GetTextColour().getARGB();
        mHasGraduationColour = true;
    }
    ComputeGraduations();
}

void GraduationComponent::UpdateChildrenBounds()
{
    ComputeGraduations();
}

// An absolute mapping yields the value itself. Otherwise Map yields a share of the range, which is
// spread from min to max: a share of 0.25 between -10 and 10 is -10 + 20 * 0.25 = -5.
float GraduationComponent::ValueAt(float normalised) const
{
    if (mMapping.IsAbsolute())
        return mMapping.Map(normalised);
    return mMapping.min + (mMapping.max - mMapping.min) * mMapping.Map(normalised);
}

// The way back from a value to its place on the axis, from 0 at the origin to 1 at the far end.
float GraduationComponent::FractionOf(float value) const
{
    float u = value;
    if (!mMapping.IsAbsolute())
    {
        // min may lie above max, and std::clamp needs its bounds in order. Equal ends would divide
        // by zero, so they give 0. For 5 between -10 and 10 the share is 15 / 20 = 0.75.
        const float lo = std::min(mMapping.min, mMapping.max);
        const float hi = std::max(mMapping.min, mMapping.max);
        u = mMapping.max == mMapping.min
                ? 0.0f
                : (std::clamp(value, lo, hi) - mMapping.min) / (mMapping.max - mMapping.min);
    }
    float f = mMapping.Unmap(u);
    // Mirrors the place for a flipped mapping, 0.25 becoming 0.75; ComputeGraduations exchanges
    // its start and end values to match.
    if (mMapping.flipped)
        f = 1.0f - f;
    // NaN from a degenerate mapping sits at the origin.
    return f > 0.0f ? std::min(f, 1.0f) : 0.0f;
}

// Walks over values, not pixels: a tick for the start, then multiples of the step as long as they
// stand far enough apart, then a tick for the end. Both lists are rebuilt from nothing, so calling
// it again is harmless.
void GraduationComponent::ComputeGraduations()
{
    mGraduations.clear();
    mSubGraduations.clear();
    // Padding and minimum distances come from the XML and are multiplied by the scale, to be
    // compared with the component's size in pixels.
    const float k = GetScale();
    const bool vertical = mScaleStyle == BottomToTop || mScaleStyle == TopToBottom;
    const auto length = static_cast<float>(vertical ? getHeight() : getWidth());
    const float padding = static_cast<float>(mAxisPadding) * k;
    const float usable = length - 2.0f * padding;
    const bool forward = mScaleStyle == TopToBottom || mScaleStyle == LeftToRight;
    // Pixels count from the top or left, so the other two styles start at the far edge and run
    // backwards: bottom-to-top in a height of 100 with a padding of 10 puts fraction 0 at 90 and
    // fraction 1 at 90 - 80 = 10.
    const float origin = forward ? padding : length - padding;
    const float direction = forward ? 1.0f : -1.0f;
    const auto positionOf = [&](float v) { return origin + direction * FractionOf(v) * usable; };

    // Exchanging the ends of a flipped mapping undoes the mirroring in FractionOf, so start falls
    // on the origin in both cases.
    const bool reversed = mMapping.flipped;
    const float start = ValueAt(reversed ? 1.0f : 0.0f);
    const float end = ValueAt(reversed ? 0.0f : 1.0f);
    // The values may fall along the axis. The steps are stored positive and take their sign here,
    // and before compares in the direction of the walk.
    const bool descending = end < start;
    const float step = descending ? -mGraduationStep : mGraduationStep;
    const float sub = descending ? -mSubGraduationStep : mSubGraduationStep;
    const float lower = std::min(start, end);
    const float upper = std::max(start, end);
    const auto before = [descending](float a, float b) { return descending ? a > b : a < b; };
    const float subDistance = static_cast<float>(mSubGraduationMinDistance) * k;
    const float mainDistance = static_cast<float>(mMinDistance) * k;

    // Adds the sub ticks between one main step and the next, leaving out both ends: a step of 1
    // with a sub step of 0.25 gives offsets 0.25, 0.5 and 0.75. One that is not farther than the
    // minimum distance from the last sub tick kept is dropped.
    const auto addSubs = [&](float from)
    {
        int rounds = 0;
        for (float s = sub; before(s, step) && rounds < kGraduationMaxRounds; s += sub, ++rounds)
        {
            const float pos = positionOf(from + s);
            if (mSubGraduations.empty() || std::abs(pos - mSubGraduations.back()) > subDistance)
                mSubGraduations.push_back(pos);
        }
    };

    // Comes before the walk, which reads the last entry of the list to measure distances.
    mGraduations.push_back({origin, mLabelFactor * start});
    if (mHasSubGraduations)
        addSubs(start);

    // Takes the multiple of the step nearest to start and moves on by one if it is not past the
    // origin. From 0.3 with a step of 1 it rounds to 0, which lies before the scale, and so begins
    // at 1; from 0.7 it rounds to 1 and stays.
    float first = std::round(start / step) * step;
    if (!(FractionOf(first) > 0.0f))
        first += step;
    float v = first;
    // Both limits are strict because start already has its tick and end gets one after the loop.
    // With a negative step v leaves the range at the lower limit instead.
    for (int rounds = 0; lower < v && v < upper && rounds < kGraduationMaxRounds; v += step, ++rounds)
    {
        const float pos = positionOf(v);
        // The distance is taken from the last main tick kept, in pixels, which thins out ticks
        // where a mapping crowds them. One that stands too close loses its label and becomes a sub
        // tick, if those are on.
        if (std::abs(pos - mGraduations.back().position) > mainDistance)
        {
            mGraduations.push_back({pos, mLabelFactor * v});
            if (mHasSubGraduations)
                addSubs(v);
        }
        else if (mHasSubGraduations)
            mSubGraduations.push_back(pos);
    }

    // v has normally reached or passed the end by now, and FractionOf holds it to the far end of
    // the axis.
    const float endPos = positionOf(v);
    // The end tick wins over the last regular one: at scale 1 and a minimum distance of 15, a tick
    // 10 pixels before the end is removed. The size test protects the start tick.
    if (mGraduations.size() >= 2 && std::abs(mGraduations.back().position - endPos) < mainDistance)
        mGraduations.pop_back();
    mGraduations.push_back({endPos, mLabelFactor * end});
}

std::string GraduationComponent::LabelOf(float value) const
{
    return MappingTools::FormatFloat(mMapping.precision, value);
}

void GraduationComponent::DrawBackground(juce::Graphics& g)
{
    // The base class paints first, so ticks and labels lie on top of its background.
    SmartComponent::DrawBackground(g);
    const TextDrawable& text = GetTextPart();
    const juce::Colour textColour = GetTextColour();
    const int32_t justification = text.GetJustification();
    const juce::Font font = GetTextFont();
    g.setFont(font);
    const float k = GetScale();
    const juce::Colour tickColour(mGraduationColour);
    const float fontHeight = font.getHeight();

    // The two horizontal styles use ticks of 1 x 2 pixels at the top edge and ignore the line
    // widths, the line distance and the scale for them.
    if (mScaleStyle == LeftToRight || mScaleStyle == RightToLeft)
    {
        for (const Graduation& graduation : mGraduations)
        {
            // Set anew in each round, because drawing a label leaves the text colour behind.
            g.setColour(tickColour);
            g.fillRect(graduation.position, 0.0f, 1.0f, 2.0f);
            if (!mDrawText)
                continue;
            const std::string label = LabelOf(graduation.value);
            // Rounded up so that the box is not narrower than the text. Half of it centres the
            // label: 21 pixels at position 100 start at 100 - 10 = 90.
            const auto width = static_cast<int>(std::ceil(font.getStringWidthFloat(label)));
            g.setColour(textColour);
            g.drawText(label, static_cast<int>(graduation.position - static_cast<float>(width / 2)), 0, width,
                       getHeight(), juce::Justification(justification), false);
        }
        g.setColour(tickColour);
        for (const float pos : mSubGraduations)
            g.fillRect(pos, 0.0f, 1.0f, 2.0f);
        return;
    }

    // Horizontal measures stay in XML units and are multiplied by the scale when drawn, whereas
    // tick positions are already pixels and are used as they are.
    const auto xmlWidth = static_cast<float>(GetXmlBounds().getWidth());
    // Draws one tick on the side named by the text's justification and returns the start and width
    // left for the label. For a width of 40, left justified, with a line of 8 and a distance of 4,
    // that is 12 and 28.
    const auto drawTick = [&](float pos, bool main)
    {
        // Cut to whole units before scaling: 8.7 is drawn as 8 * k.
        const auto lw =
            static_cast<float>(static_cast<int>(main ? mGraduationLineWidth : mSubGraduationLineWidth));
        // Centres a sub tick against the main ones: widths of 8 and 6 set it in by (8 - 6) * 0.5 =
        // 1.
        const float indent = main ? 0.0f
                                  : static_cast<float>(static_cast<int>(
                                        (mGraduationLineWidth - mSubGraduationLineWidth) * 0.5f));
        const auto dist = static_cast<float>(static_cast<int>(mGraduationLineDistance));
        float boxX = 0.0f;
        float boxWidth = xmlWidth;
        g.setColour(tickColour);
        if ((justification & juce::Justification::left) != 0)
        {
            g.fillRect(indent * k, pos, lw * k, 2.0f * k);
            boxX = lw + dist;
            boxWidth = xmlWidth - (lw + dist);
        }
        else if ((justification & juce::Justification::right) != 0)
        {
            // The mirror image of the left side: in a width of 40 a main line of 8 starts at 32,
            // and the label box runs from 0 to 32 - 4 = 28.
            const float x = xmlWidth - lw - indent;
            g.fillRect(x * k, pos, lw * k, 2.0f * k);
            boxWidth = x - dist;
        }
        else
        {
            // With neither side named, a tick goes at both edges and the label keeps the full
            // width.
            g.fillRect(0.0f, pos, lw * k, 2.0f * k);
            g.fillRect((xmlWidth - lw) * k, pos, lw * k, 2.0f * k);
        }
        return std::pair{boxX, boxWidth};
    };
    for (const Graduation& graduation : mGraduations)
    {
        const auto [boxX, boxWidth] = drawTick(graduation.position, true);
        if (!mDrawText)
            continue;
        g.setColour(textColour);
        // The box is as high as the font and starts half that height above the tick's position,
        // which centres the label there.
        g.drawText(LabelOf(graduation.value), static_cast<int>(boxX * k),
                   static_cast<int>(graduation.position - fontHeight / 2.0f), static_cast<int>(boxWidth * k),
                   static_cast<int>(fontHeight), juce::Justification(justification), false);
    }
    // Sub ticks carry no label, so the returned box is dropped.
    for (const float pos : mSubGraduations)
        drawTick(pos, false);
}

} // namespace Brenvik::JuceBrenvikLib
