#pragma once

#include <array>
#include <mutex>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/meters/Oscilloscope.h"

namespace Brenvik::JuceBrenvikLib
{

// The oscilloscope drawn in the editor's OpenGL pass as a glowing teal
// line: a bright core, a soft glow and a faint haze over the trace's local
// extremes. It fetches, triggers and resamples as the oscilloscope does; the
// render thread draws from its own copy of the trace, taken under a lock.
// Element "opengl_oscilloscope".
class OpenGLOscilloscope : public Oscilloscope
{
public:
    // The eight point lines of one frame, y growing upwards.
    struct GlowLines
    {
        using Line = std::vector<juce::Point<float>>;
        Line trace, glowTop, glowBottom, coreTop, coreBottom, hazeTop, hazeBottom, hazeCentre;
    };

    OpenGLOscilloscope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       uint32_t streamParamId, uint32_t frequenciesParamId);

    static OpenGLOscilloscope* Create(const XmlNode* node, const std::string& name,
                                      DeclarativeUI::SShared& shared);

    // Only the background: no text and no software trace.
    void DrawBackground(juce::Graphics& g) override;
    void RenderOpenGLContent() override;

    // The lines for a trace of values on a width x height widget at a UI
    // scale; a width under 15 samples the haze once per column.
    static GlowLines BuildGlowLines(const std::vector<float>& values, float zoom, int width, int height,
                                    float scale);

private:
    void DisplayValuesChanged() override;

    std::mutex mTraceMutex;
    std::vector<float> mTrace;
};

} // namespace Brenvik::JuceBrenvikLib
