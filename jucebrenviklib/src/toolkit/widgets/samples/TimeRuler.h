#pragma once

#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A horizontal time axis from 0 to a maximum time, with ticks and numeric
// labels, that the user zooms and scrolls with the mouse, the wheel and the
// trackpad. It zooms by resizing itself inside its parent, which clips it:
// its width is the visible width times the zoom, and its x (between the
// visible width minus its width, and 0) is the scroll position. "ZoomChanged"
// publishes the view and "NewZoom" follows another one, so that a waveform
// view connected in view XML stays aligned. Element "timeruler". Message
// thread only.
class TimeRuler : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kDefaultMaxZoom = 256;
    // Wider rulers would overflow the toolkit's integer coordinates.
    static constexpr int kMaxRulerWidth = 1 << 30;

    TimeRuler(const std::string& name, int rulerHeight, float maxTime, float defaultZoom);
    ~TimeRuler() override;

    // Throws CException on a missing or malformed attribute.
    static TimeRuler* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    // The regular list of candidate graduation intervals.
    static std::vector<float> DefaultGraduationSteps();
    // The intervals of a "specific-zoom-levels" text; empty when the text
    // does not list positive numbers separated by commas.
    static std::vector<float> ParseGraduationSteps(const std::string& text);

    // Tick interval and label interval for pixels per time unit and a label
    // width in pixels.
    struct Graduation
    {
        double tick = 1.0;
        double label = 1.0;
    };
    static Graduation ChooseGraduation(const std::vector<float>& steps, double pixelsPerUnit,
                                       double labelWidth);
    // "3", "2.50" or "2.125".
    static std::string FormatTickLabel(double time);

    // Sets the zoom (the default zoom when z is not positive), shows the
    // ruler from its start and emits "ZoomChanged".
    void SetZoom(float z);
    // Follows another view: emits nothing.
    void FollowZoom(double visibleFraction, double startFraction);
    void SetMaxTime(double maxTime);

    void SetZoomReset(bool reset, bool autoReset)
    {
        mZoomReset = reset;
        mAutoZoomReset = autoReset;
    }
    void SetMaxZoom(int maxZoom);
    // A positive interval derives the maximum zoom from the maximum time.
    void SetMinTimeInterval(float interval);
    void SetDisplayMouse(bool display) { mDisplayMouse = display; }
    void SetTrackpad(bool scroll, bool zoom)
    {
        mTrackpadScroll = scroll;
        mTrackpadZoom = zoom;
    }
    void SetMarkerColours(juce::Colour text, juce::Colour line)
    {
        mMarkerTextColour = text;
        mMarkerLineColour = line;
    }
    void SetGraduationSteps(std::vector<float> steps) { mGraduationSteps = std::move(steps); }

    float GetZoom() const { return mZoom; }
    int GetMaxZoom() const { return mMaxZoom; }
    float GetMaxTime() const { return mMaxTime; }
    int GetVisibleWidth() const { return mVisibleWidth; }
    const std::vector<float>& GetGraduationSteps() const { return mGraduationSteps; }
    juce::Colour GetMarkerTextColour() const { return mMarkerTextColour; }
    juce::Colour GetMarkerLineColour() const { return mMarkerLineColour; }
    // What scrolling from outside has added to the position a zoom keeps in
    // place, in the parent's pixels.
    int GetScrollOffset() const { return mAnchorX; }
    void AddScrollOffset(int amount) { mAnchorX += amount; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMagnify(const juce::MouseEvent& e, float scale) override;

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

protected:
    void PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared) override;

    // Height of the graduated strip at the current height.
    int StripHeight() const;
    // Clamps the zoom and resizes and places the ruler so that the point at
    // the anchor fraction stays at the anchor x.
    void ApplyZoom();
    // Moves the ruler by dx, within the visible window.
    void PanBy(int dx);
    void EmitZoomChanged();

private:
    // The pointer position that drags measure.
    juce::Point<int> DragPosition(const juce::MouseEvent& e) const;
    void OnDrag(const juce::MouseEvent& e);

    float mMaxTime = 0.0f;
    int mRulerHeight = 0;
    float mHeightRatio = 1.0f;
    int mVisibleWidth = 0;
    float mZoom = 1.0f;
    float mDefaultZoom = 1.0f;
    int mMaxZoom = kDefaultMaxZoom;
    float mMinTimeInterval = -1.0f;
    float mAnchorFraction = 0.0f;
    int mAnchorX = 0;
    int mDragX = 0;
    int mDragY = 0;
    bool mDragEngaged = false;
    bool mMouseIsDown = false;
    // The display that holds the press point; none when the press found none.
    bool mPressOnDisplay = false;
    juce::Rectangle<int> mPressDisplayArea;
    int mLastWidth = 0;
    int mLastHeight = 0;
    bool mZoomReset = false;
    bool mAutoZoomReset = false;
    bool mDisplayMouse = true;
    bool mTrackpadScroll = false;
    bool mTrackpadZoom = false;
    juce::Colour mMarkerTextColour{0xffffffffu};
    juce::Colour mMarkerLineColour{0xffffffffu};
    std::vector<float> mGraduationSteps;
    bool mResizingItself = false;
    bool mEmittingZoom = false;

    boost::signals2::signal<void(double, double)> mZoomChangedSignal;
    boost::signals2::signal<void()> mAutoZoomResetSignal;
};

} // namespace Brenvik::JuceBrenvikLib
