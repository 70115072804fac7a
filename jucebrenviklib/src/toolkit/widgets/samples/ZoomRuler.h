#pragma once

#include <string>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A graduated strip that shows and edits a zoom window over the range 0 to
// 1, labelled from 0 to a maximum value (seconds, frames). Dragging sideways
// pans the window, dragging down zooms in around the pressed point, up zooms
// out, a double-click shows everything; each change goes out as
// "ZoomChanged" (width, start), which the sample views follow through their
// "NewZoom". Its own "NewZoom" follows another view without echoing.
// Element "zoomruler". Message thread only.
class ZoomRuler : public DeclarativeUI::SmartComponent
{
public:
    // More ticks than this would only fill the strip.
    static constexpr int kMaxTicks = 4096;

    ZoomRuler(const std::string& name, float maxValue, double minWidth, bool displayMouse);
    // Throws CException for a value above the largest double.
    static ZoomRuler* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;

    // Tick step and label modulus for pixels per unit and a label width.
    struct Graduation
    {
        float step = 1.0f;
        float modulus = 1.0f;
    };
    static Graduation ChooseGraduation(float pixelsPerUnit, float labelWidth);

    double GetZoomStart() const { return mZoomStart; }
    double GetZoomEnd() const { return mZoomEnd; }
    float GetMaxValue() const { return mMaxValue; }

private:
    void SetWindow(double start, double end, bool emit);
    void EmitZoom();

    double mZoomStart = 0.0;
    double mZoomEnd = 1.0;
    double mAnchor = 0.0;
    juce::Point<int> mLastMouse;
    float mMaxValue = 10.0f;
    double mMinWidth = 1.0 / 512.0;
    bool mDisplayMouse = false;
    boost::signals2::signal<void(double, double)> mZoomChanged;
};

} // namespace Brenvik::JuceBrenvikLib
