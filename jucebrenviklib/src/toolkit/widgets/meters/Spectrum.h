#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/SpectrumAnalysis.h"

namespace Brenvik::JuceBrenvikLib
{

class AudioHistoryBuffer;

// The live magnitude spectrum of one or more audio streams that the engine
// publishes through stream-data parameters, whose values are handles of
// AudioHistoryStreams (never addresses): pulled on a timer, analysed by
// SpectrumAnalysis and drawn over a frequency and dB grid in one of five
// modes. Element "spectrum". The grid and the curves are drawn in the
// editor's OpenGL pass (render thread), the labels in its painting; in
// software painting all of it is painted. The message thread owns the
// analysis and writes it under the render lock, which the drawing holds.
class Spectrum : public DeclarativeUI::SmartComponent, public IViewControlled, public juce::Timer
{
public:
    enum DisplayMode : int32_t
    {
        kCurve = 0,
        kGradient,
        kPlainCurve,
        kCurveGradient,
        kPlainCurveOutlined,
    };
    // Transparent white, the colour of a text that does not parse.
    static constexpr uint32_t kNoColour = 0x00FFFFFFu;

    // Throws CException when a bound parameter is not a stream.
    Spectrum(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             std::vector<uint32_t> ids, float alphaMappingOrder);
    ~Spectrum() override;

    // Throws CException for a missing parameter or a bad attribute.
    static Spectrum* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
    virtual void ReadAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                                size_t streamCount);

    void mouseDown(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void ParamChanged(uint32_t paramId) override;
    void timerCallback() override;
    void RenderOpenGLContent() override { RenderOpenGLWithinParentContext(); }
    // The grid and the curves in the current OpenGL context, x from 0 to the
    // width and y up from the bottom. Render thread; derived views draw
    // theirs after it.
    virtual void RenderOpenGLWithinParentContext();

    // Drains the streams; true when a window was analysed.
    bool UpdateSpectrum();
    SpectrumAnalysis& Analysis() { return mAnalysis; }
    // The stream bound to stream s, none while unbound or once its owner
    // dropped it.
    std::shared_ptr<AudioHistoryBuffer> GetStream(size_t s) const;
    const std::vector<uint32_t>& GetColours() const { return mColours; }
    const std::vector<uint32_t>& GetOutlineColours() const { return mOutlineColours; }
    int32_t GetDisplayMode() const { return mDisplayMode; }
    float GetMinDb() const { return mMinDb; }
    float GetMaxDb() const { return mMaxDb; }
    // The x of the lines and the dB of the rows that the grid draws.
    std::vector<int> GetDbLineValues() const;
    // A colour slot's text: hexadecimal AARRGGBB, an optional "0x" first.
    static uint32_t ParseColourText(const std::string& text);
    // What a timer tick that analysed a window repaints: under OpenGL the
    // amplitude labels' strip only (any repaint brings an OpenGL frame, so
    // the curves follow), or none when no label changes (gradient mode, no
    // amplitude labels), which asks for an OpenGL frame alone; in software
    // painting, where the curves are painted, the whole component.
    std::optional<juce::Rectangle<int>> AreaToRepaintAfterUpdate() const;

protected:
    // One stream's curve as the last drawing built it: a point per column
    // (x, height, or with the gradients x and alpha in rawPoints), the
    // outline as a triangle strip and the filled area closed along y = 0.
    struct StreamGeometry
    {
        std::vector<juce::Point<float>> points;
        std::vector<juce::Point<float>> rawPoints;
        std::vector<float> stripVertices;
        std::vector<float> fillPolygon;
    };

    // A grid line or band, y up from the bottom.
    struct GridRectangle
    {
        juce::Rectangle<float> area;
        uint32_t colour = 0;
    };
    // The dB lines, then the thin and the labelled frequency lines.
    std::vector<GridRectangle> GridRectangles() const;
    // Calls draw (stream, geometry) for each stream drawn, in order: with
    // data, shown, not transparent but in the outlined mode; its geometry
    // rebuilt. Render lock held.
    template <typename Draw> void ForEachDrawnStream(Draw&& draw);
    // The projection x from 0 to width and y up from the bottom (from the
    // top with fromTop), pushed and popped. Render thread.
    static void PushProjection(float width, float height, bool fromTop);
    static void PopProjection();
    // Rebuilds the stream's geometry from its dB curve, growing an automatic
    // dB range; false when there is no range to draw in. Holds the render
    // lock's data: called with it held.
    bool UpdateCurveGeometry(size_t stream);
    // (e^(order t) - 1) / (e^order - 1), or t without the exponential mapping.
    float AlphaMapping(float t) const;
    // The editor paints through OpenGL: the grid and the curves are drawn
    // there.
    bool IsDrawnWithOpenGL() const;
    std::unique_lock<std::mutex> LockForRender() const { return std::unique_lock<std::mutex>(mRenderLock); }
    // A change of what the drawing shows: both paintings are asked again.
    void Redraw();
    // The dB range of the grid and the labels.
    std::pair<float, float> GridDbRange() const;
    float LabelHeight() const;
    void DrawGrid(juce::Graphics& g) const;
    void DrawCurves(juce::Graphics& g);
    void DrawLabels(juce::Graphics& g) const;

    mutable std::mutex mRenderLock;
    std::vector<StreamGeometry> mGeometry;
    SpectrumAnalysis mAnalysis;
    std::vector<uint32_t> mStreamIds;
    std::vector<std::weak_ptr<AudioHistoryBuffer>> mStreams;
    // What one pull takes from a stream at a time; its room is made once.
    std::vector<float> mPulled;
    std::vector<uint32_t> mColours;
    std::vector<uint32_t> mOutlineColours;
    float mAlphaMappingOrder = 4.0f;

    float mPaddingRatio = 0.0f;
    int32_t mDisplayMode = kCurve;
    int32_t mDbLinesInterval = 12;
    float mMinDb = -160.0f;
    float mMaxDb = 0.0f;
    bool mDbAutoScale = false;
    bool mShowFrequencyLabels = true;
    bool mShowVerticalLines = true;
    bool mShowAmplitudeLabels = true;
    bool mFrequencyLabelsOnTop = true;
    bool mFlipCurve = false;
    bool mFillPrettyAlpha = false;
    bool mWantExpAlphaMapping = false;
    bool mClipCurveInBounds = true;
    int32_t mPullPeriodMs = 10;
    float mCurveThickness = 4.0f;
    uint32_t mGridColour = 0xFF4F4F4Fu;
    uint32_t mGridHighlightColour = 0xFF717171u;
    uint32_t mBoldLinesColour = 0xFF717171u;
    uint32_t mAmplitudeLabelsColour = 0xFF717171u;
};

} // namespace Brenvik::JuceBrenvikLib
