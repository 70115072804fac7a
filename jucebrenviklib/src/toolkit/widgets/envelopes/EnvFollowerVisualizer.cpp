/*
 * Adds a threshold line to the picture that StreamFeedbackTracer draws. ParamChanged turns the
 * threshold parameter from dB into a linear gain and stores it, and RenderOverlay later reads the
 * stored gain to place the line. The gain and the shown flag are atomics, so drawing can read them
 * without a lock; other parameters go to the base class.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvFollowerVisualizer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <juce_opengl/juce_opengl.h>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

using namespace juce::gl;

EnvFollowerVisualizer::EnvFollowerVisualizer(const std::string& name,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             const std::vector<uint32_t>& paramIds)
    : StreamFeedbackTracer(name, generator, paramIds, kSecondsShown, 1, 1),
      mThresholdId(paramIds.size() > 2 ? paramIds[2] : IViewControlled::kNoParamId)
{
    RegisterSlot("DisplayEnvFollowerThreshold", e_void_int,
                 std::function<void(int)>(
                     [this](int shown)
                     {
                         mThresholdShown = shown > 0;
                         RequestRepaint();
                     }));
}

EnvFollowerVisualizer* EnvFollowerVisualizer::Create(const XmlNode* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const std::vector<std::string> names = {"audio-in", "env-follower-out", "threshold"};
    // The ids come back in the order of names, and the constructor relies on that order: entry 2
    // is the threshold.
    const std::vector<uint32_t> ids =
        GetParamIdsFromNames(nullptr, names.size(), names, parameters.ids, parameters.names);
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == IViewControlled::kNoParamId)
            BRENVIK_THROW(name + ": no parameter for " + names[i]);
    // Held by a unique_ptr so that an exception from ReadAttributes frees it; the caller owns the
    // released pointer.
    auto visualizer = std::make_unique<EnvFollowerVisualizer>(name, shared.mGenerator, ids);
    visualizer->ReadAttributes(node, shared);
    return visualizer.release();
}

void EnvFollowerVisualizer::ReadAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    StreamFeedbackTracer::ReadAttributes(node, shared);
    const WidgetAttributeReader read(node, shared);
    mThresholdColour = read.Colour("threshold-color", juce::Colour(mThresholdColour)).getARGB();
    mThresholdShown = read.Flag("DisplayEnvFollowerThreshold", mThresholdShown);
}

void EnvFollowerVisualizer::ParamChanged(uint32_t paramId)
{
    // The second test matters when no threshold is bound: mThresholdId is then kNoParamId itself,
    // and a call with that id must still reach the base class.
    if (paramId != mThresholdId || paramId == IViewControlled::kNoParamId)
    {
        StreamFeedbackTracer::ParamChanged(paramId);
        return;
    }
    IParameterController* threshold = FindControllerAt(2);
    if (threshold == nullptr)
        return;
    // The displayed value is the threshold in dB, through the parameter's
    // own mapping (reversal included).
    const float dB = threshold->GetDisplayValue();
    // -6 dB gives about 0.5 and 0 dB gives 1; a reading of minus infinity becomes gain 0.
    const float gain = std::isfinite(dB) ? std::pow(10.0f, dB / 20.0f) : 0.0f;
    if (gain != mThresholdGain.load() && mThresholdShown)
        RequestRepaint();
    // Stored even while the line is hidden, so that the line is in the right place once shown.
    mThresholdGain = gain;
}

void EnvFollowerVisualizer::RequestRepaint()
{
    ++mRepaintRequests;
    TriggerOpenGLRepaint();
}

void EnvFollowerVisualizer::RenderOverlay(float width, float height)
{
    if (!mThresholdShown)
        return;
    const float s = GetScale();
    const juce::Colour c(mThresholdColour);
    glColor4f(c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha());
    // With a height of 102 and a scale of 1, a gain of 0.5 puts the line from 50 to 52. The clamp
    // keeps gains above 1 within the height.
    const float y = (height - 2.0f * s) * std::clamp(mThresholdGain.load(), 0.0f, 1.0f);
    glRectf(0.0f, y, width, y + 2.0f * s);
}

} // namespace Brenvik::JuceBrenvikLib
