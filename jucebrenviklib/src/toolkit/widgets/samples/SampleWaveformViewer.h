#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/sndfile_wrapper.h"

namespace Brenvik::JuceBrenvikLib
{

// Shows the waveform of the sample file whose path a data parameter holds:
// it reads the file itself (one channel, the second of a stereo file) on a
// timer after the parameter changes, draws it as a line with a glow inside
// the zoom window that "NewZoom" sets, and reveals a new file with a short
// spring. Element "samplewaveformviewer". The display data is built on the
// message thread and handed to the OpenGL pass as an immutable copy; without
// a context it paints the same in software.
class SampleWaveformViewer : public DeclarativeUI::SmartComponent,
                             public IViewControlled,
                             public juce::MultiTimer
{
public:
    // What one frame draws, in pixels with y down.
    struct Display
    {
        // Points mode: the polyline (x, value) with value -1 at the top.
        bool points = false;
        std::vector<juce::Point<float>> polyline;
        // Columns mode: per column the negated minimum and maximum.
        std::vector<float> lower;
        std::vector<float> upper;
    };

    SampleWaveformViewer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         uint32_t paramId);
    ~SampleWaveformViewer() override;

    static SampleWaveformViewer* Create(const XmlNode* node, const std::string& name,
                                        DeclarativeUI::SShared& shared);

    bool IsRenderedWithOpenGL() const override { return true; }
    void ParamChanged(uint32_t paramId) override;
    void timerCallback(int timerId) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    void RenderOpenGLContent() override;

    // Reads path; false (and no samples) when it cannot be shown.
    bool LoadFile(const std::string& path);
    // The display data of samples for width pixels over the window.
    static Display ComputeDisplay(const std::vector<float>& samples, double zoomStart, double zoomEnd,
                                  int width);

    void SetColours(juce::Colour curve, juce::Colour glow)
    {
        mCurveColour = curve;
        mGlowColour = glow;
    }
    const std::vector<float>& GetSamples() const { return mSamples; }
    std::shared_ptr<const Display> GetDisplay();
    float GetAmplitude() const { return mAmplitude; }
    // The waveform's line width in the OpenGL pass, in frame-buffer pixels.
    float GetOpenGLLineWidth() const;

private:
    void Rebuild();
    void Changed();

    SoundFile mSoundFile;
    std::string mPath;
    std::string mLoadedPath;
    std::vector<float> mSamples;
    double mZoomStart = 0.0;
    double mZoomEnd = 1.0;
    double mFrameCount = 0.0;
    double mSampleRate = 0.0;
    float mProgress = 1.0f;
    float mAmplitude = 1.0f;
    bool mZoomPending = true;
    bool mDirty = true;
    juce::Colour mCurveColour{0x00000000u};
    juce::Colour mGlowColour{0x00000000u};
    std::mutex mDisplayLock;
    std::shared_ptr<const Display> mDisplay;

    boost::signals2::signal<void(double, double)> mZoomChanged;
    boost::signals2::signal<void(double)> mLengthChanged;
    boost::signals2::signal<void(int)> mSampleLength;
    boost::signals2::signal<void(double, double)> mSampleLengthAndRate;
    boost::signals2::signal<void(int)> mEmptySample;
    boost::signals2::signal<void()> mClickOnEmpty;
};

} // namespace Brenvik::JuceBrenvikLib
