#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLRenderedSmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class Button;
class ZoomableHeader;

// A container ("zoomablecomponent") that shows one of its children, the
// content, through a viewport: plain drags scroll it horizontally,
// Command-drags zoom it around the pointer (Shift: vertically), two
// optional buttons "h_zoom_in" and "h_zoom_out" zoom by a tenth, and a
// Command double-click fits it back. It keeps the view at its proportion of
// the scrollable range on resize, can adapt its own height (or width) to the
// content, can stretch the content to its width at a fixed aspect, scrolls
// while a dragged child rests near its top or bottom edge, and emits
// "IsScrolling" 1 when the view moves and 0 once it stood still for 500 ms.
// The content stays a recorded child, so lookups by name still find it.
// Message thread only.
class ZoomableComponent : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public juce::MultiTimer,
                          public BrenvikViewport::IListener
{
public:
    static constexpr int kScrollingTimer = 0;
    static constexpr int kAutoScrollTimer = 1;
    static constexpr int kScrollingStopMs = 500;
    static constexpr int kAutoScrollStartMs = 500;
    static constexpr int kAutoScrollStepMs = 20;
    static constexpr int kAutoScrollStep = 10;

    ZoomableComponent(const std::string& name, const std::string& attachedName, bool zooming,
                      bool stretchWidth, bool buttonCombos, bool useKeyboard);
    ~ZoomableComponent() override;

    // Throws CException for a missing "attached_comp", the deprecated
    // "controller_comp", both adapt attributes or a value that does not read.
    static ZoomableComponent* Create(const XmlNode* element, const std::string& name,
                                     DeclarativeUI::SShared& shared);
    void PostInitFromXML(const XmlNode* element, const XmlNode* style,
                         DeclarativeUI::SShared& shared) override;

    // Moves the content into the viewport; throws when it is not a child.
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;
    void setVisible(bool shouldBeVisible) override;
    void ShowingChanged(bool showing) override;
    void OpenGLContextCreated() override;
    void OpenGLContextClosing() override;
    // The content first, at its place in the view, then the children.
    std::vector<OpenGLChild> GetOpenGLChildren() const override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    // The viewport lets clicks beside the content through to this widget;
    // their wheel goes to the viewport.
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    void OnVisibleAreaChanged(const juce::Rectangle<int>& newVisibleArea) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void timerCallback(int timerId) override;

    // axis 1 moves the content along x, 0 along y, within the scroll range.
    virtual void ScrollContentBy(int axis, int delta);
    // Brings (x, y) of the content into view, as the toolkit's auto-scroll.
    virtual void AutoScroll(int x, int y, int borderThickness, int maximumSpeed);
    // Fits the widget's height (or width) to the content, within its maximum.
    void AdaptToChildren();
    // The edge auto-scroll for a child dragged at y of this widget.
    void ChildDraggedY(int y);
    void ScrollToTopLeft();
    void ScrollToBottomRight();
    void ScrollToProportion(double px, double py);
    // Back to the position the built view showed its content at (the
    // default scroll); nothing while the content is not found.
    void ScrollToReference();

    void AddHeader(ZoomableHeader* header);
    BrenvikViewport& GetViewport() { return *mViewport; }
    DeclarativeUI::SmartComponent* GetContent() const { return mContent.getComponent(); }
    const std::string& GetAttachedName() const { return mAttachedName; }
    float GetProportionX() const { return mProportionX; }
    float GetProportionY() const { return mProportionY; }
    bool IsScrolling() const { return mIsScrolling; }
    bool IsZoomDragActive() const { return mZoomDragActive; }
    int GetAutoScrollStep() const { return mAutoScrollStep; }
    int GetScrollBarWidth() const;
    void SetScrollBarWidth(int width);
    juce::Colour GetScrollBarColour() const;
    void SetScrollBarColour(juce::Colour colour);
    juce::Colour GetScrollBarBackgroundColour() const;
    void SetScrollBarBackgroundColour(juce::Colour colour);

protected:
    // The view position that puts the far end of both axes in view.
    void ScrollToEnd();
    void UpdateProportions();
    void ZoomHorizontally(float ratio, int anchor);

    std::string mAttachedName;
    bool mZooming;
    bool mStretchWidth;
    bool mButtonCombos;
    bool mUseKeyboard;
    bool mScrollXOnDrag = true;
    bool mForceScrollToEnd = false;
    bool mResizeOnlyOnScaleChange = false;
    bool mAdaptHeight = false;
    bool mAdaptWidth = false;
    int mMaxHeight = 0;
    int mMaxWidth = 0;
    int mDefaultScrollX = 0;
    int mDefaultScrollY = 0;
    double mUnscaledScrollBarWidth = 5.0;
    float mProportionX = 0.0f;
    float mProportionY = 0.0f;
    float mLastScale = 0.0f;
    double mReferenceAspect = -1.0;
    double mLastAspect = -1.0;
    bool mZoomDragActive = false;
    juce::Point<float> mDragStartScreen;
    juce::Point<int> mLastMouse{-1, -1};
    int mAutoScrollStep = 0;
    bool mIsScrolling = false;
    bool mForwardingWheel = false;
    juce::Component::SafePointer<Button> mZoomInButton;
    juce::Component::SafePointer<Button> mZoomOutButton;
    std::vector<juce::Component::SafePointer<ZoomableHeader>> mHeaders;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mContent;
    std::unique_ptr<BrenvikViewport> mViewport;
    boost::signals2::signal<void(int)> mScrollingSignal;
};

// A band inside a zoomable component ("zoomableheader") that stays on one
// edge of its view while following the scroll along the other axis, like a
// table's column header; the viewport keeps its scroll bar clear of it.
class ZoomableHeader : public DeclarativeUI::SmartComponent, public BrenvikViewport::IListener
{
public:
    enum Edge : int
    {
        kEdgeNone = 0,
        kEdgeTop = 1,
        kEdgeBottom = 2,
        kEdgeLeft = 4,
        kEdgeRight = 8,
    };

    ZoomableHeader(const std::string& name, int edge);
    ~ZoomableHeader() override;

    // Throws CException for a missing or unknown "fixed-edge".
    static ZoomableHeader* Create(const XmlNode* element, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    // Throws std::runtime_error when the parent is no zoomable component.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void OnVisibleAreaChanged(const juce::Rectangle<int>& newVisibleArea) override;

    int GetEdge() const { return mEdge; }
    ZoomableComponent* GetZoomable() const { return mZoomable.getComponent(); }
    // The header's own size, scaled.
    juce::Point<int> GetScaledSize() const;

private:
    int mEdge;
    juce::Component::SafePointer<ZoomableComponent> mZoomable;
    juce::Point<int> mDesignPosition;
};

} // namespace Brenvik::JuceBrenvikLib
