#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/graphics/StateColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/MultiSampleMemory.h"

namespace Brenvik::JuceBrenvikLib
{

// One display column of a sample: its smallest and largest value.
struct SamplePoint
{
    float x = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
};

using SamplePoints = std::array<std::vector<SamplePoint>, 2>;

// Reduces the window [zoomStart, zoomEnd] of sample (null or empty: no
// points) to one point per column: min and max of the column's frames when
// frames outnumber columns, else a smooth interpolation through them. A
// column that receives no frame takes its neighbour's values, so every
// point is finite.
SamplePoints ReduceSampleToColumns(const SampleBuffer* sample, double zoomStart, double zoomEnd,
                                   int32_t columns);

// The "slot" of "listen-slot": a number, or "all" (-1). Throws CException
// when the attribute is missing.
int64_t ReadListenSlot(const XmlNode* node, DeclarativeUI::SShared& shared);

// The base of the widgets that show the sample of one slot of a sample
// memory. It follows the slot, keeps the visible window ("NewZoom", as
// fractions of the length), reduces it to one point per column and announces
// new samples through "ZoomChanged", "LengthChanged", "SampleLength" and
// "SampleLengthAndSR". The geometry is built on the message thread and handed
// to the OpenGL pass as an immutable copy, so the render thread never reads
// a sample the memory may be replacing. Without an OpenGL context it paints
// the same shapes in software.
class ISampleViewer : public DeclarativeUI::SmartComponent, public MultiSampleMemory::Listener
{
public:
    // What both renderers draw: polygons (x, y pairs, y up from the bottom)
    // filled by inversion, in colour.
    struct Geometry
    {
        std::vector<std::vector<float>> polygons;
        // Independent triangles, three vertices each.
        std::vector<float> triangles;
        juce::Colour colour;
    };

    ISampleViewer(const std::string& name, MultiSampleMemory* memory, int64_t slot);
    ~ISampleViewer() override;

    bool IsRenderedWithOpenGL() const override { return true; }
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    void RenderOpenGLContent() override;
    // The curve colour follows the hover and enabled states at once.
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void enablementChanged() override;

    void OnSampleChanged(int64_t slot) override;
    // Shows nothing from then on.
    void OnMemoryDeleted() override;

    void SetZoom(double width, double start);
    void SetCurveColour(juce::Colour colour);
    // "curve-color" and its hover and disabled variants.
    void SetCurveColours(const JuceBrenvikLib::StateColour& colours);
    void ListenSlot(int64_t slot);

    const SamplePoints& GetPoints() const { return mPoints; }
    // The drawn geometry, rebuilt first when something changed.
    std::shared_ptr<const Geometry> GetGeometry();
    double GetZoomStart() const { return mZoomStart; }
    double GetZoomEnd() const { return mZoomEnd; }
    float GetDrawWidth() const { return mDrawWidth; }
    float GetDrawHeight() const { return mDrawHeight; }
    // The curve colour for the component's state.
    juce::Colour GetResolvedCurveColour() const;

protected:
    virtual void GetMargins(float& marginX, float& marginY, float width, float height);
    // Turns the points into the shapes of geometry.
    virtual void UpdateGeometry(const SamplePoints& points, Geometry& geometry) = 0;
    void MarkDirty();

    float mMarginX = 0.0f;
    float mMarginY = 0.0f;
    float mDrawWidth = 0.0f;
    float mDrawHeight = 0.0f;

private:
    void Rebuild();
    // Gives the drawn geometry the colour of the current state.
    void UpdateDrawnColour(bool hovered);

    SamplePoints mPoints;
    JuceBrenvikLib::StateColour mCurveColours{juce::Colour(0xFFFFFFFFu), std::nullopt, std::nullopt};
    bool mDirty = false;
    double mZoomStart = 0.0;
    double mZoomEnd = 1.0;
    // Written on the message thread, copied by the render thread.
    std::mutex mGeometryLock;
    std::shared_ptr<const Geometry> mGeometry;

    boost::signals2::signal<void(double, double)> mZoomChanged;
    boost::signals2::signal<void(double)> mLengthChanged;
    boost::signals2::signal<void(int)> mSampleLength;
    boost::signals2::signal<void(double, double)> mSampleLengthAndRate;
};

// Element "sampleviewer": the waveform as a filled band between each
// column's minimum and maximum.
class SampleViewer : public ISampleViewer
{
public:
    using ISampleViewer::ISampleViewer;
    static SampleViewer* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    // The outline of one channel: along the maxima left to right, back
    // along the minima, never thinner than 4 scaled pixels.
    static std::vector<float> MakeOutline(const std::vector<SamplePoint>& points, float marginX,
                                          float drawHeight, float height, float scale);

protected:
    void GetMargins(float& marginX, float& marginY, float width, float height) override;
    void UpdateGeometry(const SamplePoints& points, Geometry& geometry) override;
};

// Element "discretesampleviewer": the waveform as a row of bars with
// rounded ends, each over several columns.
class DiscreteSampleViewer : public ISampleViewer
{
public:
    DiscreteSampleViewer(const std::string& name, MultiSampleMemory* memory, int64_t slot, float barWidth,
                         float barPadding);
    // Throws CException for a negative bar width or a bar pitch (width and
    // padding) below 1.
    static DiscreteSampleViewer* Create(const XmlNode* node, const std::string& name,
                                        DeclarativeUI::SShared& shared);

    void UpdateChildrenBounds() override;

    // The outline of a bar of zero height, width w, corner radius r.
    static std::vector<float> MakeBarTemplate(float w, float r);
    const std::vector<float>& GetTemplate() const { return mTemplate; }

protected:
    void UpdateGeometry(const SamplePoints& points, Geometry& geometry) override;

private:
    std::vector<float> mTemplate;
    float mBarWidth;
    float mBarPadding;
};

} // namespace Brenvik::JuceBrenvikLib
