/*
 * Shows one attached child inside a viewport that scrolls and zooms it, with optional headers
 * pinned to an edge of the view. Zooming is done by resizing and moving the content itself; the
 * viewport reports the new visible area, from which the scroll proportions are refreshed so that a
 * later layout can restore the same relative position. UpdateAfterChildrenLoading has to move the
 * content into the viewport before scrolling or zooming has any effect, and headers join
 * afterwards through AddHeader. Two timers share timerCallback: one detects the end of scrolling,
 * the other repeats steps while a child is dragged near the top or bottom edge.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

#include <climits>
#include <cmath>
#include <stdexcept>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

constexpr DeclarativeUI::classic_function_tag kZoomableOwn;
constexpr uint32_t kZoomableScrollBarColour = 0xff6b6b6fu;
constexpr uint32_t kZoomableScrollBarBgColour = 0x00ffffffu;

int ZoomableNearest(float value)
{
    // Rounds to the nearest integer; in the default rounding mode halves go to the even neighbour,
    // so 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

int ZoomableNearest(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

// position / (content - view); 0 when the content does not exceed the view.
float ZoomableProportion(int position, int content, int view)
{
    // Content scrolled away from its start has a negative position, so the result runs from 0 down
    // to -1: position -150 with content 800 and view 500 gives -0.5. Code that turns it back into
    // a view position has to negate it.
    const int range = content - view;
    if (range <= 0)
        return 0.0f;
    return static_cast<float>(position) / static_cast<float>(range);
}

} // namespace

ZoomableComponent::ZoomableComponent(const std::string& name, const std::string& attachedName, bool zooming,
                                     bool stretchWidth, bool buttonCombos, bool useKeyboard)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mAttachedName(attachedName),
      mZooming(zooming), mStretchWidth(stretchWidth), mButtonCombos(buttonCombos), mUseKeyboard(useKeyboard),
      mViewport(std::make_unique<BrenvikViewport>(name + "Viewport"))
{
    // Visible-area reports from the viewport arrive in OnVisibleAreaChanged. The destructor undoes
    // this registration.
    mViewport->AddListener(this);
    mViewport->setWantsKeyboardFocus(useKeyboard);
    // Clicks beside the content reach this widget, which scrolls and zooms.
    mViewport->setInterceptsMouseClicks(false, true);

    RegisterSignal("IsScrolling", e_void_int, &mScrollingSignal);
    // The slots hold a SafePointer instead of a bare this, so a call that arrives after the widget
    // is deleted does nothing.
    const juce::Component::SafePointer<ZoomableComponent> self(this);
    const auto guarded = [self](const char* where, auto&& action)
    {
        if (self != nullptr)
            DeclarativeUI::GuardCallback(where, [&] { action(*self.getComponent()); });
    };
    RegisterSlot("ChildDraggedY", e_void_int,
                 std::function<void(int)>(
                     [guarded](int y)
                     { guarded("ChildDraggedY", [y](ZoomableComponent& z) { z.ChildDraggedY(y); }); }));
    RegisterSlot("ScrollToTopLeft", e_void_void,
                 std::function<void()>(
                     [guarded]
                     { guarded("ScrollToTopLeft", [](ZoomableComponent& z) { z.ScrollToTopLeft(); }); }));
    RegisterSlot(
        "ScrollToBottomRight", e_void_void,
        std::function<void()>(
            [guarded]
            { guarded("ScrollToBottomRight", [](ZoomableComponent& z) { z.ScrollToBottomRight(); }); }));
    RegisterSlot("ScrollToProportion", e_void_double_double,
                 std::function<void(double, double)>(
                     [guarded](double px, double py) {
                         guarded("ScrollToProportion",
                                 [px, py](ZoomableComponent& z) { z.ScrollToProportion(px, py); });
                     }));
}

ZoomableComponent::~ZoomableComponent()
{
    // The timers stop and the listener goes before the content is detached, because detaching
    // changes the visible area and a report of that must not reach a widget being destroyed.
    stopTimer(kScrollingTimer);
    stopTimer(kAutoScrollTimer);
    mViewport->RemoveListener(this);
    // The content is a recorded child: the base deletes it, not the viewport.
    mViewport->setViewedComponent(nullptr, false);
}

ZoomableComponent* ZoomableComponent::Create(const XmlNode* element, const std::string& name,
                                             DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(element, shared);
    // The name of the content is mandatory here, but whether such a child exists can only be
    // checked in UpdateAfterChildrenLoading, once the children are there.
    XMLUtils::RequireAttribute(read.Find("attached_comp"), __FILE__, __LINE__, "attached_comp");
    const std::string attached = read.Text("attached_comp", "");
    if (!read.Text("controller_comp", "").empty())
        BRENVIK_THROW("Zoomable " + name + " uses deprecated attribute controller_comp");
    // AdaptToChildren sets one dimension per call and prefers the height, so asking for both is
    // refused when the widget is created.
    if (read.Flag("adapt-to-children-height", false) && read.Flag("adapt-to-children-width", false))
        BRENVIK_THROW(name + " : A zoomable comp can't adapt to children both width and height.");
    return new ZoomableComponent(name, attached, read.Flag("zooming", true),
                                 read.Flag("stretch-width", false), read.Flag("button-combos", true),
                                 read.Flag("use-keyboard", true));
}

void ZoomableComponent::PostInitFromXML(const XmlNode* element, const XmlNode*,
                                        DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(element, shared);
    // Read before the scroll bar setup below, which uses the result to decide on horizontal
    // scrolling without a bar.
    mScrollXOnDrag = read.Flag("scroll-x-on-drag", mScrollXOnDrag);

    bool showVertical = true;
    bool showHorizontal = true;
    // Four cases: "vertical" and "horizontal" leave just that bar, an absent or empty value keeps
    // both, and any other text is read as a flag that applies to both.
    const std::string shown = read.Text("show-scrollbar", "");
    if (shown == "vertical")
        showHorizontal = false;
    else if (shown == "horizontal")
        showVertical = false;
    else if (!shown.empty())
        showVertical = showHorizontal = read.Flag("show-scrollbar", true);
    const bool withoutBar = read.Flag("scroll-without-bar", true);
    mViewport->SetScrollBarsShown(showVertical, showHorizontal, withoutBar, withoutBar && mScrollXOnDrag);
    mViewport->getVerticalScrollBar().setAutoHide(read.Flag("v-scrollbar-autohide", true));
    mViewport->getHorizontalScrollBar().setAutoHide(read.Flag("h-scrollbar-autohide", true));

    const int width = read.Integer("scrollbar-width", 0, INT_MAX);
    mViewport->setScrollBarThickness(width);
    // Kept without the scale so that layouts can apply the current one: a width of 12 read at
    // scale 1.5 is stored as 8 and becomes 16 at scale 2.
    mUnscaledScrollBarWidth = width / static_cast<double>(GetScale());

    mAdaptHeight = read.Flag("adapt-to-children-height", false);
    mMaxHeight = read.Integer("max-height", 0, INT_MAX);
    mAdaptWidth = read.Flag("adapt-to-children-width", false);
    mMaxWidth = read.Integer("max-width", 0, INT_MAX);
    SetScrollBarColour(read.Colour("scrollbar-color", juce::Colour(kZoomableScrollBarColour)));
    SetScrollBarBackgroundColour(read.Colour("scrollbar-bg-color", juce::Colour(kZoomableScrollBarBgColour)));
    mDefaultScrollX = read.Integer("default-scroll-x", 0, INT_MAX);
    mDefaultScrollY = read.Integer("default-scroll-y", 0, INT_MAX);
    // The member's present value serves as the default, so leaving the attribute out keeps what
    // the class started with.
    mForceScrollToEnd = read.Flag("force-scroll-to-end", mForceScrollToEnd);
    mResizeOnlyOnScaleChange =
        read.Flag("resize-comp-only-on-scale-factor-changed", mResizeOnlyOnScaleChange);
}

void ZoomableComponent::UpdateAfterChildrenLoading()
{
    SmartComponent* content = GetChild(mAttachedName, false);
    if (content == nullptr)
        BRENVIK_THROW("ZoomableComponent " + getName().toStdString() + " : undefined attached_comp " +
                      mAttachedName);
    // The index is taken before the removal, so the viewport can enter at the same depth and the
    // siblings keep their order in front of and behind the content.
    const int index = getIndexOfChildComponent(content);
    removeChildComponent(content);
    mContent = content;
    // The false means the viewport does not own the content and will not delete it.
    mViewport->setViewedComponent(content, false);
    mViewport->setVisible(true);
    mViewport->setBounds(getLocalBounds());
    addChildComponent(mViewport.get(), index);

    const auto findButton = [this](const char* name) -> Button*
    {
        // A child that is missing or is not a Button gives null, and zooming then works without
        // it. A button that is found is raised above the viewport, which would otherwise cover it,
        // and its clicks come back through onSmartComponentClicked.
        auto* button = dynamic_cast<Button*>(GetChild(name, false));
        if (button != nullptr)
        {
            button->toFront(false);
            button->AddListener(this);
        }
        return button;
    };
    mZoomInButton = findButton("h_zoom_in");
    mZoomOutButton = findButton("h_zoom_out");
}

void ZoomableComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    // Runs after loading, when the content is already in the viewport, so the default scroll
    // position has something to act on.
    ScrollToReference();
}

void ZoomableComponent::UpdateChildrenBounds()
{
    const float scale = GetScale();
    SmartComponent* content = GetContent();
    // With mResizeOnlyOnScaleChange set, a layout at an unchanged scale leaves the children alone
    // and refreshes just the drawables.
    if (!(mResizeOnlyOnScaleChange && scale == mLastScale))
    {
        // The content lives in the viewport: zoom and scroll place it, not
        // the record it kept from the view description.
        const juce::Rectangle<int> contentBounds =
            content != nullptr ? content->getBounds() : juce::Rectangle<int>();
        SmartComponent::UpdateChildrenBounds();
        if (content != nullptr)
            content->setBounds(contentBounds);
    }
    else
        UpdateDrawableBounds();
    mLastScale = scale;

    // The viewport's own resize reports a new visible area, which would
    // recompute the proportions from the old position.
    const float proportionX = mProportionX;
    // Saved in locals because setBounds below can call OnVisibleAreaChanged, which overwrites both
    // members.
    const float proportionY = mProportionY;
    mViewport->setBounds(getLocalBounds());
    mViewport->setScrollBarThickness(static_cast<int>(scale * mUnscaledScrollBarWidth));
    mProportionX = proportionX;
    mProportionY = proportionY;
    // Restores the relative position, not the pixel offset: a proportion of -0.5 with content 1000
    // and a visible width of 600 gives 400 * 0.5 = 200. Content smaller than the view gives 0.
    if (content != nullptr)
    {
        if (mForceScrollToEnd)
            ScrollToEnd();
        else
            mViewport->setViewPosition(
                juce::jmax(0, ZoomableNearest(static_cast<float>(content->getWidth() -
                                                                 mViewport->getMaximumVisibleWidth()) *
                                              -proportionX)),
                juce::jmax(0, ZoomableNearest(static_cast<float>(content->getHeight() -
                                                                 mViewport->getMaximumVisibleHeight()) *
                                              -proportionY)));
    }

    // Each header takes its strip out of the band along its axis. A top header 20 high in a
    // viewport of 200 gives {20, 180}, a bottom one {0, 180}.
    for (const auto& header : mHeaders)
    {
        // The entry of a header that no longer exists reads as null and is passed over.
        if (header == nullptr)
            continue;
        const juce::Point<int> size = header->GetScaledSize();
        const int height = mViewport->getHeight();
        const int width = mViewport->getWidth();
        switch (header->GetEdge())
        {
        case ZoomableHeader::kEdgeTop:
            mViewport->SetVerticalBand(BrenvikViewport::Band{size.y, height - size.y});
            break;
        case ZoomableHeader::kEdgeBottom:
            mViewport->SetVerticalBand(BrenvikViewport::Band{0, height - size.y});
            break;
        case ZoomableHeader::kEdgeLeft:
            mViewport->SetHorizontalBand(BrenvikViewport::Band{size.x, width - size.x});
            break;
        case ZoomableHeader::kEdgeRight:
            mViewport->SetHorizontalBand(BrenvikViewport::Band{0, width - size.x});
            break;
        default:
            break;
        }
    }

    if (!(mStretchWidth || mAdaptHeight) || content == nullptr)
        return;
    // Zero height is excluded because the aspect divides by it.
    if (mStretchWidth && content->getHeight() > 0)
    {
        const double aspect = content->getWidth() / static_cast<double>(content->getHeight());
        // An aspect that differs from the one the last pass left behind was set from elsewhere and
        // becomes the new reference; -1.0 marks the first pass. Otherwise the reference stays, so
        // integer rounding does not add up: reference 2.0 with 301 pixels gives a height of 150,
        // an actual aspect of about 2.007, yet the next pass still divides by 2.0.
        if (mLastAspect == -1.0 || mLastAspect != aspect)
            mReferenceAspect = mLastAspect = aspect;
        const bool bothBars =
            mViewport->isVerticalScrollBarShown() && mViewport->isHorizontalScrollBarShown();
        // Room for a bar is kept free only if both bars are shown.
        const int available = getWidth() - (bothBars ? mViewport->getScrollBarThickness() : 0);
        int newHeight = mReferenceAspect > 0.0 ? static_cast<int>(available / mReferenceAspect) : getHeight();
        // A difference of up to two pixels is treated as rounding: 298 in a widget 300 high
        // becomes 300, so the content fills the height exactly.
        if (std::abs(newHeight - getHeight()) <= 2)
            newHeight = getHeight();
        content->setSize(available, newHeight);
        if (mForceScrollToEnd)
            ScrollToEnd();
        // Remembers the aspect after rounding, which is what the next pass will measure if nobody
        // else resizes the content.
        if (content->getHeight() > 0)
            mLastAspect = content->getWidth() / static_cast<double>(content->getHeight());
    }
    AdaptToChildren();
}

// Sets the widget's own height or width to that of the content, capped by the scaled maximum:
// content 800 high with a maximum of 300 at scale 1.5 gives 450. The return on an unchanged size
// matters because UpdateChildrenBounds itself ends here, so a resize that leads to a new layout
// comes to rest. Without content or without either flag nothing happens.
void ZoomableComponent::AdaptToChildren()
{
    SmartComponent* content = GetContent();
    if (content == nullptr || !(mAdaptHeight || mAdaptWidth))
        return;
    const float scale = GetScale();
    const bool height = mAdaptHeight;
    const int size = height ? juce::jmin(content->getHeight(), static_cast<int>(scale * mMaxHeight))
                            : juce::jmin(content->getWidth(), static_cast<int>(scale * mMaxWidth));
    if (size == (height ? getHeight() : getWidth()))
        return;
    // The ancestor keeps the adapted size on its next relayout.
    if (findParentComponentOfClass<SmartComponent>() != nullptr)
        SaveBoundsToParentRecord(height ? getBounds().withHeight(size) : getBounds().withWidth(size));
    // Follows the update of the parent's record, so a layout set off by this resize already finds
    // the new size there.
    if (height)
        SetHeight(size);
    else
        SetWidth(size);
}

void ZoomableComponent::setVisible(bool shouldBeVisible)
{
    SmartComponent::setVisible(shouldBeVisible);
    AdaptToChildren();
}

void ZoomableComponent::ShowingChanged(bool showing)
{
    // The base call may run code that deletes this widget, so the pointer is checked before any
    // member is touched.
    const juce::Component::SafePointer<ZoomableComponent> self(this);
    SmartComponent::ShowingChanged(showing);
    if (self != nullptr && showing)
        AdaptToChildren();
}

// The content's parent is the viewport, not this widget, so the context events are passed on to it
// by hand here and in OpenGLContextClosing.
void ZoomableComponent::OpenGLContextCreated()
{
    SmartComponent::OpenGLContextCreated();
    if (SmartComponent* content = GetContent())
        content->OpenGLContextCreated();
}

void ZoomableComponent::OpenGLContextClosing()
{
    SmartComponent::OpenGLContextClosing();
    if (SmartComponent* content = GetContent())
        content->OpenGLContextClosing();
}

std::vector<SmartComponent::OpenGLChild> ZoomableComponent::GetOpenGLChildren() const
{
    // The content lives in the viewport, which is no SmartComponent.
    std::vector<OpenGLChild> children;
    // The content is listed first, ahead of the base's children, with its area converted to this
    // widget's coordinates. It is left out while it or the viewport is hidden.
    SmartComponent* content = GetContent();
    if (content != nullptr && content->isVisible() && mViewport->isVisible())
        children.emplace_back(content, getLocalArea(content, content->getLocalBounds()));
    for (const OpenGLChild& child : SmartComponent::GetOpenGLChildren())
        children.push_back(child);
    return children;
}

const DeclarativeUI::AttributesMap& ZoomableComponent::GetAttributesMap() const
{
    using DeclarativeUI::AttributesMap;
    using DeclarativeUI::WrapGetter;
    using DeclarativeUI::WrapSetter;
    // Built once, on the first call, and shared by all instances. The captured this serves only to
    // reach the base's map; the accessors take the widget they work on as an argument, so none is
    // tied to the instance that came first.
    static const AttributesMap map = [this]
    {
        AttributesMap result("zoomablecomponent", SmartComponent::GetAttributesMap());
        result
            .DefAccessors(
                "scrollbar-width",
                WrapGetter([](const ZoomableComponent& z) { return z.GetScrollBarWidth(); }, kZoomableOwn),
                WrapSetter([](ZoomableComponent& z, int width) { z.SetScrollBarWidth(width); }, kZoomableOwn),
                5)
            .DefAccessors(
                "scrollbar-color",
                WrapGetter([](const ZoomableComponent& z) { return z.GetScrollBarColour(); }, kZoomableOwn),
                WrapSetter([](ZoomableComponent& z, juce::Colour c) { z.SetScrollBarColour(c); },
                           kZoomableOwn),
                juce::Colour(kZoomableScrollBarColour))
            .DefAccessors(
                "scrollbar-bg-color",
                WrapGetter([](const ZoomableComponent& z) { return z.GetScrollBarBackgroundColour(); },
                           kZoomableOwn),
                WrapSetter([](ZoomableComponent& z, juce::Colour c) { z.SetScrollBarBackgroundColour(c); },
                           kZoomableOwn),
                juce::Colour(kZoomableScrollBarBgColour))
            .DefReadWrite("zooming", &ZoomableComponent::mZooming, true)
            .DefReadWrite("stretch-width", &ZoomableComponent::mStretchWidth, false)
            .DefReadWrite("adapt-to-children-height", &ZoomableComponent::mAdaptHeight, false)
            .DefReadWrite("adapt-to-children-width", &ZoomableComponent::mAdaptWidth, false)
            .DefReadWrite("scroll-x-on-drag", &ZoomableComponent::mScrollXOnDrag, true);
        return result;
    }();
    return map;
}

int ZoomableComponent::GetScrollBarWidth() const
{
    // Computed from the unscaled width, so the result follows the current scale.
    return static_cast<int>(GetScale() * mUnscaledScrollBarWidth);
}

void ZoomableComponent::SetScrollBarWidth(int width)
{
    // Sets the thickness at once and also stores the unscaled width; without the second step the
    // next layout would bring back the old one.
    mViewport->setScrollBarThickness(width);
    mUnscaledScrollBarWidth = width / static_cast<double>(GetScale());
}

juce::Colour ZoomableComponent::GetScrollBarColour() const
{
    // The vertical bar answers for both, since the setter gives them the same colour.
    return mViewport->getVerticalScrollBar().findColour(juce::ScrollBar::thumbColourId);
}

void ZoomableComponent::SetScrollBarColour(juce::Colour colour)
{
    mViewport->getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId, colour);
    mViewport->getHorizontalScrollBar().setColour(juce::ScrollBar::thumbColourId, colour);
}

juce::Colour ZoomableComponent::GetScrollBarBackgroundColour() const
{
    return mViewport->getVerticalScrollBar().findColour(juce::ScrollBar::backgroundColourId);
}

void ZoomableComponent::SetScrollBarBackgroundColour(juce::Colour colour)
{
    mViewport->getVerticalScrollBar().setColour(juce::ScrollBar::backgroundColourId, colour);
    mViewport->getHorizontalScrollBar().setColour(juce::ScrollBar::backgroundColourId, colour);
}

// ---- Mouse ----

void ZoomableComponent::mouseDown(const juce::MouseEvent& e)
{
    // Kept for the whole drag, so mouseUp can put the pointer back where the press happened.
    mDragStartScreen = e.source.getScreenPosition();
    mLastMouse = e.getScreenPosition();
    // A press starts a zoom drag if zooming is on and, with mButtonCombos, the command key is
    // held. Other presses can still scroll through mouseDrag, which is why the positions are
    // stored before this return.
    if (!mZooming || (mButtonCombos && !e.mods.isCommandDown()))
        return;
    // Without unbounded movement a zoom drag would end at the edge of the screen.
    e.source.enableUnboundedMouseMovement(true);
    mZoomDragActive = true;
}

void ZoomableComponent::mouseDrag(const juce::MouseEvent& e)
{
    // Screen coordinates are used for the steps because the content moves and changes size under
    // the pointer during the drag.
    const juce::Point<int> current = e.getScreenPosition();
    SmartComponent* content = GetContent();
    if (mZoomDragActive && content != nullptr)
    {
        const int dy = current.y - mLastMouse.y;
        if (mButtonCombos && e.mods.isShiftDown())
        {
            if (content->getHeight() > 0)
            {
                // Vertical zoom measures the step against the content's height, horizontal zoom
                // against the widget's height. Both are driven by vertical movement; Shift selects
                // the vertical one, and only with mButtonCombos.
                const float ratio = static_cast<float>(dy) / static_cast<float>(content->getHeight());
                // The pressed point in content coordinates. Moving the content back by ratio times
                // this distance keeps that point under the press while the height grows.
                const int anchor = ZoomableNearest(e.getMouseDownPosition().toFloat().y) - content->getY();
                content->setBounds(
                    content->getX(), content->getY() - static_cast<int>(ratio * anchor), content->getWidth(),
                    juce::jmax(static_cast<int>((1.0f + ratio) * content->getHeight()), getHeight()));
            }
        }
        else if (getHeight() > 0)
        {
            const float ratio = static_cast<float>(dy) / static_cast<float>(getHeight());
            ZoomHorizontally(ratio, ZoomableNearest(e.getMouseDownPosition().toFloat().x) - content->getX());
        }
    }
    // Horizontal scrolling is held back by Shift and, with mButtonCombos, by a zoom drag. Without
    // mButtonCombos one drag can do both: up and down zooms, sideways scrolls.
    if (mScrollXOnDrag && !e.mods.isShiftDown() && !(mButtonCombos && mZoomDragActive))
    {
        const juce::Point<int> view = mViewport->getViewPosition();
        // The view moves against the pointer, so the content follows it; the vertical position
        // stays as it is.
        mViewport->setViewPosition(view.x + mLastMouse.x - current.x, view.y);
    }
    mLastMouse = current;
}

void ZoomableComponent::ZoomHorizontally(float ratio, int anchor)
{
    SmartComponent* content = GetContent();
    if (content == nullptr)
        return;
    // With content at x -100 and 1000 wide, a press at 300 gives anchor 400. A ratio of 0.1 moves
    // the content to -140 and widens it to 1100, so the old point 400, now at 440, is still at
    // 300. The width does not go below the widget's own.
    content->setBounds(content->getX() - static_cast<int>(ratio * anchor), content->getY(),
                       juce::jmax(static_cast<int>((1.0f + ratio) * content->getWidth()), getWidth()),
                       content->getHeight());
}

void ZoomableComponent::mouseUp(const juce::MouseEvent& e)
{
    if (mZoomDragActive)
    {
        // Copied because the event is const and setScreenPosition changes the source. Unbounded
        // movement ends first, so that the pointer's last move is the one back to the press point.
        juce::MouseInputSource source = e.source;
        source.enableUnboundedMouseMovement(false);
        source.setScreenPosition(mDragStartScreen);
        mZoomDragActive = false;
    }
    // A release also ends automatic scrolling, whether or not a zoom drag was active. Clearing the
    // step lets ChildDraggedY start again.
    stopTimer(kAutoScrollTimer);
    mAutoScrollStep = 0;
}

void ZoomableComponent::mouseDoubleClick(const juce::MouseEvent& e)
{
    // The command key is required here even without mButtonCombos. The content then fits the
    // widget exactly, with no scrolling left.
    if (!e.mods.isCommandDown() || !mZooming)
        return;
    if (SmartComponent* content = GetContent())
        content->setBounds(0, 0, getWidth(), getHeight());
}

void ZoomableComponent::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // What the viewport does not use comes back here on its way up.
    if (mForwardingWheel)
    {
        SmartComponent::mouseWheelMove(e, wheel);
        return;
    }
    // The flag goes back to its old value on every way out of the function. While it is set, an
    // event that returns from the viewport goes to the base class instead of being sent down
    // again, which would recurse without end.
    const juce::ScopedValueSetter<bool> forwarding(mForwardingWheel, true);
    mViewport->mouseWheelMove(e.getEventRelativeTo(mViewport.get()), wheel);
}

void ZoomableComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& e)
{
    // Both buttons resize the content's width alone, by 1.1 or 0.9: 1000 becomes 1100 on zooming
    // in. The shift has the sign of the change, so the content moves left for a positive anchor
    // when it grows and right when it shrinks. Clicks from other components are ignored.
    float factor = 0.0f;
    // The single-precision difference of 1.1 and 1.0.
    const float shift = 1.1f - 1.0f;
    float signedShift = 0.0f;
    if (component != nullptr && component == mZoomInButton.getComponent())
    {
        factor = 1.1f;
        signedShift = shift;
    }
    else if (component != nullptr && component == mZoomOutButton.getComponent())
    {
        factor = 0.9f;
        signedShift = -shift;
    }
    else
        return;
    SmartComponent* content = GetContent();
    if (content == nullptr)
        return;
    const int anchor = ZoomableNearest(e.getMouseDownPosition().toFloat().x) - content->getX();
    content->setBounds(content->getX() - static_cast<int>(anchor * signedShift), content->getY(),
                       juce::jmax(static_cast<int>(content->getWidth() * factor), getWidth()),
                       content->getHeight());
}

void ZoomableComponent::onSmartComponentResized(SmartComponent*)
{
    // A resize reported by a component this widget listens to can change the size it should adapt
    // to.
    AdaptToChildren();
}

// ---- Scrolling ----

void ZoomableComponent::OnVisibleAreaChanged(const juce::Rectangle<int>& newVisibleArea)
{
    // A visible area exactly as large as the widget ends here, leaving the proportions, the timer
    // and the signal untouched.
    if (newVisibleArea.getWidth() == getWidth() && newVisibleArea.getHeight() == getHeight())
        return;
    if (GetContent() == nullptr)
        return;
    UpdateProportions();
    // Restarted by each report, so it runs out only after kScrollingStopMs without one. Listeners
    // get 1 for each change and a single 0 at the end.
    startTimer(kScrollingTimer, kScrollingStopMs);
    mIsScrolling = true;
    mScrollingSignal(1);
}

void ZoomableComponent::UpdateProportions()
{
    const SmartComponent* content = GetContent();
    if (content == nullptr)
        return;
    // Measured against the largest visible size, the same one UpdateChildrenBounds multiplies by,
    // so the two calculations undo each other apart from rounding.
    mProportionX =
        ZoomableProportion(content->getX(), content->getWidth(), mViewport->getMaximumVisibleWidth());
    mProportionY =
        ZoomableProportion(content->getY(), content->getHeight(), mViewport->getMaximumVisibleHeight());
}

void ZoomableComponent::timerCallback(int timerId)
{
    if (timerId == kScrollingTimer)
    {
        // The timer would repeat by itself; stopping it makes the end of scrolling a single event.
        stopTimer(kScrollingTimer);
        if (!mIsScrolling)
            return;
        mIsScrolling = false;
        mScrollingSignal(0);
        return;
    }
    if (timerId != kAutoScrollTimer)
        return;
    // Each tick makes one step and starts the timer again only if the view really moved, so
    // scrolling ends by itself at the top or bottom. The first step waits kAutoScrollStartMs,
    // later ones kAutoScrollStepMs.
    stopTimer(kAutoScrollTimer);
    const juce::Point<int> before = mViewport->getViewPosition();
    mViewport->setViewPosition(before.x, before.y + mAutoScrollStep);
    if (mViewport->getViewPosition() != before)
        startTimer(kAutoScrollTimer, kAutoScrollStepMs);
}

void ZoomableComponent::ChildDraggedY(int y)
{
    if (GetContent() == nullptr)
        return;
    // kAutoScrollStep is both the height of the edge zones and the distance of a step. A y above
    // it counts as near the top and scrolls up, hence the negative sign; the zone at the bottom is
    // measured from the widget's height.
    if (y <= kAutoScrollStep - 1 && mAutoScrollStep == 0)
    {
        mAutoScrollStep = -kAutoScrollStep;
        startTimer(kAutoScrollTimer, kAutoScrollStartMs);
    }
    else if (y > getHeight() - kAutoScrollStep && mAutoScrollStep == 0)
    {
        mAutoScrollStep = kAutoScrollStep;
        startTimer(kAutoScrollTimer, kAutoScrollStartMs);
    }
    else if (mAutoScrollStep != 0)
    {
        mAutoScrollStep = 0;
        stopTimer(kAutoScrollTimer);
    }
}

void ZoomableComponent::ScrollContentBy(int axis, int delta)
{
    SmartComponent* content = GetContent();
    if (content == nullptr)
        return;
    // Axis 1 is horizontal, 0 vertical; other values move nothing. The position stays between view
    // minus content and 0: a width of 300, content 1000 at -650 and a delta of -100 give -700, not
    // -750. Content smaller than the widget ends up at 0.
    if (axis == 1)
        content->setTopLeftPosition(
            juce::jmin(0, juce::jmax(getWidth() - content->getWidth(), content->getX() + delta)),
            content->getY());
    else if (axis == 0)
        content->setTopLeftPosition(
            content->getX(),
            juce::jmin(0, juce::jmax(getHeight() - content->getHeight(), content->getY() + delta)));
    // The content was moved directly, so the proportions are refreshed here without relying on a
    // report from the viewport.
    UpdateProportions();
}

void ZoomableComponent::AutoScroll(int x, int y, int borderThickness, int maximumSpeed)
{
    // Takes x and y relative to the content, while the viewport expects them relative to itself,
    // so the current view position is subtracted.
    const juce::Point<int> view = mViewport->getViewPosition();
    mViewport->autoScroll(x - view.x, y - view.y, borderThickness, maximumSpeed);
}

void ZoomableComponent::ScrollToEnd()
{
    const SmartComponent* content = GetContent();
    if (content == nullptr)
        return;
    // Goes to the far end on both axes; an axis on which the content fits stays at 0.
    mViewport->setViewPosition(juce::jmax(0, content->getWidth() - mViewport->getMaximumVisibleWidth()),
                               juce::jmax(0, content->getHeight() - mViewport->getMaximumVisibleHeight()));
}

void ZoomableComponent::ScrollToTopLeft()
{
    if (GetContent() != nullptr)
        mViewport->setViewPosition(0, 0);
}

void ZoomableComponent::ScrollToBottomRight()
{
    ScrollToEnd();
}

void ZoomableComponent::ScrollToProportion(double px, double py)
{
    // Unlike the stored members, the arguments are positive, 0 for the start and 1 for the end:
    // 0.5 with content 1000 and a visible width of 600 scrolls to 200. Values outside that range
    // are limited to it.
    const SmartComponent* content = GetContent();
    if (content == nullptr)
        return;
    // NaN reads as 0.
    px = px >= 0.0 ? juce::jmin(px, 1.0) : 0.0;
    py = py >= 0.0 ? juce::jmin(py, 1.0) : 0.0;
    mViewport->setViewPosition(
        juce::jmax(0, ZoomableNearest((content->getWidth() - mViewport->getMaximumVisibleWidth()) * px)),
        juce::jmax(0, ZoomableNearest((content->getHeight() - mViewport->getMaximumVisibleHeight()) * py)));
}

void ZoomableComponent::ScrollToReference()
{
    // The defaults are pixel positions and are used as they are, without the scale.
    if (GetContent() != nullptr)
        mViewport->setViewPosition(mDefaultScrollX, mDefaultScrollY);
}

void ZoomableComponent::AddHeader(ZoomableHeader* header)
{
    mHeaders.emplace_back(header);
    // Lays out at once, so the new header's band applies without waiting for the next resize.
    UpdateChildrenBounds();
}

// ---- Header ----

ZoomableHeader::ZoomableHeader(const std::string& name, int edge) : SmartComponent(name), mEdge(edge)
{
}

ZoomableHeader::~ZoomableHeader()
{
    // A header that never joined a zoomable, or has outlived it, has no viewport to sign off from.
    if (ZoomableComponent* zoomable = GetZoomable())
        zoomable->GetViewport().RemoveListener(this);
}

ZoomableHeader* ZoomableHeader::Create(const XmlNode* element, const std::string& name,
                                       DeclarativeUI::SShared&)
{
    const XmlAttribute* edge = XMLUtils::GetAttribute("fixed-edge", element, nullptr);
    if (edge == nullptr)
        BRENVIK_THROW(name + " : A zoomable header must have fixed-edge attribute.");
    const std::string_view text = ValueOf(edge);
    const std::pair<std::string_view, int> edges[] = {
        {"top", kEdgeTop}, {"bottom", kEdgeBottom}, {"left", kEdgeLeft}, {"right", kEdgeRight}};
    // The match is exact, including case, so "Top" falls through to the error below.
    for (const auto& [known, code] : edges)
        if (text == known)
            return new ZoomableHeader(name, code);
    BRENVIK_THROW(name + " : zoomable header fixed-edge attribute should be one of \"top\", \"bottom\", "
                         "\"left\", \"right\".");
}

void ZoomableHeader::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    // Moving into the viewport below changes the parent, so a second run would fail the cast and
    // throw. This return makes a repeated call harmless.
    if (GetZoomable() != nullptr)
        return;
    auto* zoomable = dynamic_cast<ZoomableComponent*>(getParentComponent());
    if (zoomable == nullptr)
        throw std::runtime_error("Parent of ZoomableHeader should be a ZoomableComponent");
    // Set before AddHeader and the placement at the end, since OnVisibleAreaChanged does nothing
    // without it.
    mZoomable = zoomable;
    mDesignPosition = GetXmlBounds().getPosition();
    setVisible(true);
    // Becomes a child of the viewport itself, not of the scrolled content, so it does not scroll
    // along; OnVisibleAreaChanged moves it along the one axis it should follow.
    zoomable->GetViewport().addAndMakeVisible(this);
    zoomable->GetViewport().AddListener(this);
    zoomable->AddHeader(this);
    // The first placement is made by hand, because the viewport reports only changes.
    OnVisibleAreaChanged(zoomable->GetViewport().getViewArea());
}

juce::Point<int> ZoomableHeader::GetScaledSize() const
{
    // Works from the size in the view description, not the current bounds, so repeated scaling
    // does not build up rounding. Fractions are cut off: 25 at scale 1.5 gives 37.
    const float scale = GetScale();
    const juce::Rectangle<int> design = GetXmlBounds();
    return {static_cast<int>(design.getWidth() * scale), static_cast<int>(design.getHeight() * scale)};
}

void ZoomableHeader::OnVisibleAreaChanged(const juce::Rectangle<int>&)
{
    ZoomableComponent* zoomable = GetZoomable();
    if (zoomable == nullptr)
        return;
    BrenvikViewport& viewport = zoomable->GetViewport();
    const float scale = GetScale();
    const int sx = static_cast<int>(mDesignPosition.x * scale);
    const int sy = static_cast<int>(mDesignPosition.y * scale);
    // The starts of the scroll bars' ranges are the scroll offsets in pixels, used below to shift
    // the header.
    const int vx = static_cast<int>(viewport.getHorizontalScrollBar().getCurrentRangeStart());
    const int vy = static_cast<int>(viewport.getVerticalScrollBar().getCurrentRangeStart());
    const int t = viewport.getScrollBarThickness();
    const bool hBar = viewport.isHorizontalScrollBarShown();
    const bool vBar = viewport.isVerticalScrollBarShown();
    int x = sx;
    int y = sy;
    // Top and bottom headers follow the horizontal scroll and keep their height in the view; left
    // and right ones do the reverse. A bar on the header's own edge pushes it inwards.
    switch (mEdge)
    {
    case kEdgeTop:
        x = sx - vx;
        // With the bar above, the header starts right below it, and the bar's thickness replaces
        // the design position instead of being added to it.
        y = hBar && !viewport.isHorizontalScrollbarAtBottom() ? t : sy;
        break;
    case kEdgeBottom:
        x = sx - vx;
        // The bar's thickness is taken off the scaled position: design y 180 at scale 1.5 is 270,
        // and a bar of 10 at the bottom makes it 260.
        y = hBar && viewport.isHorizontalScrollbarAtBottom() ? sy - t : sy;
        break;
    case kEdgeLeft:
        x = vBar && !viewport.isVerticalScrollbarOnTheRight() ? t : sx;
        y = sy - vy;
        break;
    case kEdgeRight:
        x = vBar && viewport.isVerticalScrollbarOnTheRight() ? sx - t : sx;
        y = sy - vy;
        break;
    default:
        break;
    }
    const juce::Point<int> size = GetScaledSize();
    setBounds(x, y, size.x, size.y);
}

} // namespace Brenvik::JuceBrenvikLib
