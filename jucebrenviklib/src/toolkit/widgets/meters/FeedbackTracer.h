#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The recent history of an engine feedback value as a scrolling curve:
// each change of its data parameter brings a block of samples (32-bit
// floats, or bytes read as 0 to 1) that join a history of fixed length,
// nearly straight runs compressed into single points. The grid, borders,
// graduations and centre line are painted in software, the curve by a
// segment shader in the editor's OpenGL pass, from the history the message
// thread keeps under a lock. Element "feedbacktracer".
class FeedbackTracer : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    struct Point
    {
        float run = 0.0f;
        float value = 0.0f;
    };
    static constexpr size_t kMaxVertices = 1024;

    FeedbackTracer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   uint32_t paramId);

    // Throws CException for an unknown "feedback-data-type" and bad values.
    static FeedbackTracer* Create(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void RenderOpenGLContent() override;
    void ParamChanged(uint32_t paramId) override;
    void OnParamIdSetAtIdx(size_t index, int32_t paramId) override;

    // Appends samples to the history, trimming it to its size.
    void Append(const std::vector<float>& samples);
    void SetFeedbackColour(const std::string& text);
    void SetBipolar(bool bipolar);
    void ShowFeedback(bool shown);

    std::vector<Point> GetPoints();
    uint64_t GetTotalSamples() const { return mTotalSamples; }
    uint64_t GetHistorySize() const { return mHistorySize; }
    uint32_t GetFeedbackColour() const { return mFeedbackColour; }
    bool IsBipolar() const { return mBipolar; }
    bool IsShown() const { return mShown; }
    uint64_t GetRepaintRequests() const { return mRepaintRequests; }
    // The alpha factor of vertical grid line i of n.
    static float GridLineAlpha(uint64_t n, uint64_t i);

private:
    void RequestRepaint();
    float PixelThickness() const;

    uint32_t mFeedbackColour = 0xFFFF0000u;
    uint32_t mCentreColour = 0x00FFFFFFu;
    uint32_t mGridColour = 0x00FFFFFFu;
    uint32_t mGraduationColour = 0x00FFFFFFu;
    float mLineThickness = 1.0f;
    bool mThicknessRelative = true;
    std::chrono::steady_clock::time_point mLastRenderTime = std::chrono::steady_clock::now();
    float mTimeSeconds = 0.0f;
    float mTimePhase = 0.0f;
    bool mByteData = false;
    uint64_t mTotalSamples = 0;
    std::deque<Point> mPoints;
    std::vector<float> mVertices;
    uint64_t mHistorySize = 0;
    float mLastFlatValue = -1.0f;
    bool mPretty = true;
    bool mPrettyDoubleGradient = false;
    bool mBipolar = false;
    bool mShown = true;
    bool mWithAlpha = false;
    bool mWithAlphaDoubleGradient = false;
    bool mGraduationGradient = false;
    float mGlowSize = 0.0f;
    bool mPulse = false;
    uint64_t mHorizontalGrid = 1;
    uint64_t mVerticalGrid = 1;
    uint64_t mRepaintRequests = 0;
    std::mutex mHistoryMutex;
};

} // namespace Brenvik::JuceBrenvikLib
