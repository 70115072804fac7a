#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// Scrolling histories of engine streams over a fixed time span: the newest
// values enter at the right. Audio streams show as a band between each
// pixel column's extremes, value streams as a curve. A timer pulls whole
// columns of values from the engine host's audio-history streams; the grid
// is painted in software, the streams in the editor's OpenGL pass. The
// message thread's update and the render share one lock. Element
// "streamfeedbacktracer".
class StreamFeedbackTracer : public DeclarativeUI::SmartComponent,
                             public IViewControlledWithParamList,
                             private juce::Timer
{
public:
    static constexpr int kFedTickMs = 20;
    static constexpr int kIdleTickMs = 100;
    // Per stream: the kind, the look, the history and its column geometry.
    struct Stream;

    // paramIds holds one id per expected name; the first audioCount +
    // valueCount are the streams, in that order. Throws CException for a
    // stream parameter that holds no data.
    StreamFeedbackTracer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& paramIds, float secondsShown, size_t audioCount,
                         size_t valueCount);
    ~StreamFeedbackTracer() override;

    static StreamFeedbackTracer* Create(const XmlNode* node, const std::string& name,
                                        DeclarativeUI::SShared& shared);
    // The look of the streams, the polarity, padding and grid; throws
    // CException for a value it refuses.
    virtual void ReadAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void RenderOpenGLContent() override;
    void UpdateChildrenBounds() override;
    void ShowingChanged(bool showing) override;
    void ParamChanged(uint32_t paramId) override;

    // The timer's work, and the render's without drawing (the columns to
    // redraw are done afterwards). The render holds the lock around it.
    void UpdateFromStreams();
    void UpdateVertices();
    void ResetHistories(float rate);
    void ClearDisplayBuffers();
    void ShowStream(int index, int shown);

    size_t GetStreamCount() const;
    float GetRate() const { return mRate; }
    size_t GetColumnsToRedraw() const { return mColumnsToRedraw; }
    bool IsBipolar() const { return mBipolar; }
    // Copies, taken under the lock.
    std::vector<float> GetHistory(size_t stream);
    std::vector<juce::Point<float>> GetColumnPoints(size_t stream);
    bool IsStreamShown(size_t stream) const;

protected:
    void timerCallback() override;
    // Drawn over the streams, in the render's projection (y upwards).
    virtual void RenderOverlay(float /*width*/, float /*height*/) {}

    float mSecondsShown;
    size_t mAudioCount;
    size_t mValueCount;

private:
    void DrawStream(const Stream& stream, float width, float height) const;

    std::vector<std::unique_ptr<Stream>> mStreams;
    std::mutex mMutex;
    size_t mColumnsToRedraw = 0;
    float mRate = 0.0f;
    bool mBipolar = false;
    bool mDiscardPending = false;
    float mRelativePadding = 0.05f;
    float mPadding = 0.0f;
    float mUsableHeight = 0.0f;
    std::vector<float> mXGridLines;
    std::vector<float> mYGridLines;
    float mGridLineThickness = 1.0f;
    uint32_t mGridLineColour = 0xFFFFE4C4u;
    std::vector<float> mScratch;
};

} // namespace Brenvik::JuceBrenvikLib
