/*
 * Computes one value per pixel column of a single oscillator period and draws it as a stroked,
 * filled curve over its axes. Create reads the titles, colours and centring from an XML element,
 * and ParamChanged later turns controller values into the stored shape index and phase and asks
 * for a repaint. DrawBackground rebuilds the curve from that state on each paint, so nothing is
 * cached between paints. UpdateAfterChildrenLoading must run once the built size is set, because
 * stroke and glow scale against the height it records.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/WaveformDisplay.h"

#include <algorithm>
#include <cmath>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"

namespace Brenvik::JuceBrenvikLib
{

WaveformDisplay* WaveformDisplay::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    if (parameters.ids.size() != parameters.names.size())
        BRENVIK_THROW("The lists of param id and param name must have the same size");
    // The unique_ptr owns the display while the attributes are read, so an exception there frees
    // it; release hands ownership to the caller.
    auto display =
        std::make_unique<WaveformDisplay>(name, shared.mGenerator, parameters.ids, parameters.names);
    // Read from the element itself.
    if (const auto colour = AColour::GetOptionalColourAttribute("wave-color", node, nullptr, shared))
        display->mWaveColour = *colour;
    if (const auto colour = AColour::GetOptionalColourAttribute("axis-color", node, nullptr, shared))
        display->mAxisColour = *colour;
    display->mCentered =
        XMLUtils::GetAttributeBool("centered", node, nullptr, true, shared.GetNumericConstants());
    return display.release();
}

WaveformDisplay::WaveformDisplay(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds,
                                 const std::vector<std::string>& paramTitles)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
    // Titles pair with ids by position. An id left without a title is ignored by ParamChanged, and
    // a repeated id keeps its last title.
    for (size_t i = 0; i < paramIds.size() && i < paramTitles.size(); ++i)
        mParamTitles[paramIds[i]] = paramTitles[i];
}

WaveformDisplay::~WaveformDisplay() = default;

std::vector<float> WaveformDisplay::ComputeValues(int32_t shape, int32_t columns, float phase, bool centered)
{
    std::vector<float> values;
    // This check also keeps the offsets lookup below inside its five entries.
    if (columns <= 0 || shape < kSine || shape > kSquare)
        return values;
    values.resize(static_cast<size_t>(columns));
    const float step = 1.0f / static_cast<float>(columns);
    // The shifts that start each shape where the sine starts.
    const float offsets[] = {0.0f, centered ? 0.0f : 0.5f, centered ? 0.5f : 0.0f, centered ? 0.5f : 0.0f,
                             centered ? 0.0f : 0.5f};
    const float offset = offsets[shape];
    for (int32_t i = 0; i < columns; ++i)
    {
        const float t = static_cast<float>(i) * step + phase;
        // The offset moves every shape but the sine, which uses t directly and flips its sign
        // instead. For a centred rising saw over 4 columns at phase 0, e runs 0.5, 0.75, 0, 0.25,
        // giving 0, 0.5, -1, -0.5.
        const float e = std::fmod(t + offset, 1.0f);
        float v = 0.0f;
        switch (shape)
        {
        case kSine:
            v = std::sin((centered ? 6.2831855f : -6.2831855f) * t);
            break;
        case kTriangle:
            v = e < 0.5f ? 4.0f * e - 1.0f : 3.0f - 4.0f * e;
            break;
        case kRisingSaw:
            v = 2.0f * e - 1.0f;
            break;
        case kFallingSaw:
            v = 1.0f - 2.0f * e;
            break;
        default:
            v = e < 0.5f ? 1.0f : -1.0f;
            break;
        }
        values[static_cast<size_t>(i)] = v;
    }
    return values;
}

void WaveformDisplay::UpdateAfterChildrenLoading()
{
    // Calling this again after a resize would make the new height the reference and bring the
    // scale back to 1.
    mReferenceHeight = getHeight();
    SmartComponent::UpdateAfterChildrenLoading();
}

float WaveformDisplay::Scale() const
{
    // Before the build, and for a view built at no height, the drawing is
    // at its written size.
    return mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight)
                                : 1.0f;
}

void WaveformDisplay::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback(
        "WaveformDisplay::ParamChanged",
        [&]
        {
            const auto title = mParamTitles.find(paramId);
            IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
            if (title == mParamTitles.end() || controller == nullptr)
                return;
            const float value = controller->GetValue();
            // Five shapes share the range 0 to 1 in steps of a quarter, with the fraction cut off:
            // 0.74 gives 2.96, so index 2, and the square needs the full 1. Clamping first keeps
            // the integer conversion in range, and a non-finite value becomes -1, which draws no
            // wave.
            if (title->second == "WaveForm")
                mWaveformIndex =
                    std::isfinite(value) ? static_cast<int32_t>(std::clamp(value, -1.0f, 2.0f) * 4.0f) : -1;
            else if (title->second == "Phase")
                mPhase = std::isfinite(value) ? value : 0.0f;
            repaint();
        });
}

void WaveformDisplay::DrawBackground(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    SmartComponent::DrawBackground(g);
    g.setColour(mAxisColour);
    if (width > 0)
        g.fillRect(0, height / 2, width, 1);
    if (mCentered && height > 0)
        g.fillRect(width / 2, 0, 1, height);

    const std::vector<float> values = ComputeValues(mWaveformIndex, width, mPhase, mCentered);
    // With an unknown shape or no width, the background and axes painted so far are the whole
    // picture.
    if (values.empty())
        return;
    // Starting at 1 leaves curves within -1 to 1 at their own scale; larger values shrink the
    // curve to fit.
    float peak = 1.0f;
    for (const float v : values)
        peak = std::max(peak, std::abs(v));
    // Five pixels stay free above and below. At height 60 half is 25, so -1 lands on row 5, 0 on
    // row 30 and 1 on row 55: positive values go down.
    const float half = static_cast<float>(height - 10) * 0.5f;
    const auto yOf = [&](float v) { return std::trunc(v * half / peak + half) + 5.0f; };

    juce::Path path;
    // The path begins well left of the component so that the rising edge from the bottom corner is
    // stroked out of view.
    path.startNewSubPath(-100.0f, static_cast<float>(height));
    path.lineTo(-50.0f, yOf(values.front()));
    for (size_t i = 0; i < values.size(); ++i)
        path.lineTo(static_cast<float>(i), yOf(values[i]));
    auto* look = dynamic_cast<BaseLookAndFeel*>(&getLookAndFeel());
    if (look == nullptr)
        look = ALookAndFeel::GetInstance();
    // Stroke before adding the bottom right corner, or the closing edge at the right side would be
    // stroked as well.
    look->StrokeGlowingPath(g, path, mWaveColour, GetStrokeThickness(), GetGlowSize());
    path.lineTo(static_cast<float>(width), static_cast<float>(height));
    g.setColour(mWaveColour.withAlpha(static_cast<juce::uint8>(0x26)));
    g.fillPath(path);
}

} // namespace Brenvik::JuceBrenvikLib
