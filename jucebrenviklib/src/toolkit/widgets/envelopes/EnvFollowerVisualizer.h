#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/meters/StreamFeedbackTracer.h"

namespace Brenvik::JuceBrenvikLib
{

// What an envelope follower does, over four seconds: its audio input as a
// band ("audio-in"), its output as a curve ("env-follower-out") and its
// threshold ("threshold", in dB) as a horizontal line. Element
// "env-follower-visualizer".
class EnvFollowerVisualizer : public StreamFeedbackTracer
{
public:
    static constexpr float kSecondsShown = 4.0f;

    EnvFollowerVisualizer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<uint32_t>& paramIds);

    // Throws CException without the three parameters.
    static EnvFollowerVisualizer* Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared);
    void ReadAttributes(const XmlNode* node, DeclarativeUI::SShared& shared) override;
    void ParamChanged(uint32_t paramId) override;

    float GetThresholdGain() const { return mThresholdGain.load(); }
    bool IsThresholdShown() const { return mThresholdShown.load(); }
    uint32_t GetThresholdColour() const { return mThresholdColour; }
    // Asked-for OpenGL frames, for tests.
    uint64_t GetRepaintRequests() const { return mRepaintRequests; }

protected:
    // The threshold line: its height less its own thickness, scaled by the gain.
    void RenderOverlay(float width, float height) override;

private:
    void RequestRepaint();

    uint32_t mThresholdId;
    std::atomic<float> mThresholdGain{0.0f};
    std::atomic<bool> mThresholdShown{true};
    uint32_t mThresholdColour = 0xFFFFFFFFu;
    uint64_t mRepaintRequests = 0;
};

} // namespace Brenvik::JuceBrenvikLib
