#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

class RealFft;

// log2 and log10 of positive x by a cubic over the mantissa, as the
// spectrum's axes place their lines.
float FastLog2(float x);
float FastLog10(float x);

// The analysis of the spectrum views: per bound stream, windowed forward
// FFTs of the pulled samples mapped onto one display point per pixel
// column, smoothed over time and in dB; and the layout of the frequency
// grid. Everything is sized by SetNumberOfPoints and SetSampleRate;
// PushSamples allocates nothing. Message thread.
class SpectrumAnalysis
{
public:
    // Bounds of the analysis window, in samples.
    static constexpr size_t kMinWindowSize = 4;
    static constexpr size_t kMaxWindowSize = size_t{1} << 17;

    explicit SpectrumAnalysis(size_t streamCount);
    ~SpectrumAnalysis();

    void SetStreamCount(size_t count);
    void SetNumberOfPoints(size_t count);
    // Does nothing for a rate that is not above 0.
    void SetSampleRate(float rate);
    // Analyses count samples of stream, each full window as it fills; true
    // when one was.
    bool PushSamples(size_t stream, const float* samples, size_t count);
    // A stream shown again restarts from silence.
    void Show(size_t stream, bool show);

    // The range the points cover, after the last SetSampleRate.
    float LowFrequency() const { return minFrequency; }
    float HighFrequency() const;

    // Settings, taking effect at the next SetSampleRate.
    float minFrequency = 1.0f;
    float maxFrequency = 22050.0f;
    bool logFrequencyAxis = true;
    size_t configuredWindowSize = 16384;
    bool windowFollowsSampleRate = false;
    float overlapFactor = -1.0f;
    float hopSizeMs = -1.0f;
    float timeAvgMs = 70.0f;
    float tiltAmount = 0.0f;
    float tiltCentreFrequency = 1000.0f;

    // Set-up.
    float sampleRate = 0.0f;
    size_t windowSize = 16384;
    size_t hop = 16384;
    float windowGain = 1.0f;
    float smoothingCoefficient = 0.0f;
    size_t binCount = 0;
    float binWidth = 0.0f;
    size_t pointCount = 0;
    std::vector<float> window;
    std::vector<float> magnitudes;
    std::vector<float> pointFrequencies;
    std::vector<float> pointBoundaries;
    std::vector<float> tiltGains;

    // Per stream.
    std::vector<std::vector<float>> inputBuffers;
    std::vector<size_t> fillCounts;
    std::vector<std::vector<float>> overlapBuffers;
    std::vector<std::vector<float>> smoothedLevels;
    std::vector<std::vector<float>> levelsDb;
    std::vector<bool> hasData;
    std::vector<bool> shown;

    // Frequency grid: x of each line, in points.
    std::vector<float> thinLineX;
    std::vector<float> thinLineShortened;
    std::vector<float> boldLineX;
    std::vector<std::string> frequencyLabels;

private:
    void AnalyseWindow(size_t stream);
    void LayOutGrid(float lo, float hi);
    void SetLevel(size_t stream, size_t point, float level);

    std::unique_ptr<RealFft> mFft;
    std::vector<float> mFftInput;
    std::vector<float> mFftOutput;
};

} // namespace Brenvik::JuceBrenvikLib
