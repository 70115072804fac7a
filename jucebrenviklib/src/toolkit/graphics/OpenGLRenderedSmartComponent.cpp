/*
 * Renders a layer's two OpenGL hooks, forwards the context notice to child components, and scrolls
 * content with listeners, wheel handling and banded scroll bars. The viewport holds the bands, and
 * its bars read them through a reference each time they move or resize. Wheel input becomes whole
 * pixels, moves the view on the axes that can scroll, and leaves the unused part to the parent
 * component.
 */
#include "jucebrenviklib/src/toolkit/graphics/OpenGLRenderedSmartComponent.h"

#include <cmath>
#include <limits>

namespace Brenvik::JuceBrenvikLib
{

using namespace juce::gl;

namespace
{

int SaturatedPixels(double value)
{
    // The negated comparison also catches NaN, which compares false with everything. The range
    // checks must precede the cast, because converting a double outside the range of int is
    // undefined.
    if (!(value < static_cast<double>(std::numeric_limits<int>::max())))
        return std::isnan(value) ? 0 : std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

// ---- OpenGLRenderedSmartComponent ----

OpenGLRenderedSmartComponent::OpenGLRenderedSmartComponent(const std::string& name) : SmartComponent(name)
{
    mRenderedWithOpenGL = true;
}

OpenGLRenderedSmartComponent::~OpenGLRenderedSmartComponent() = default;

void OpenGLRenderedSmartComponent::RenderOpenGLContent()
{
    const auto projectionHook = [](auto&& hook)
    {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        hook();
        // A hook may leave another matrix mode selected, and glPopMatrix pops the stack of the
        // current mode, so the projection is selected again first.
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
    };
    projectionHook([this] { RenderOpenGLBackground(); });
    projectionHook([this] { RenderOpenGLForeground(); });
}

// ---- BaseViewOpenGLAdapter ----

void BaseViewOpenGLAdapter::RenderOpenGLContent()
{
    if (!mContextNotified)
        OpenGLContextCreated();
}

void BaseViewOpenGLAdapter::OpenGLContextCreated()
{
    // Set here rather than in RenderOpenGLContent, so a direct call also counts and the next frame
    // does not notify the children again. Only direct children that are SmartComponents are told.
    mContextNotified = true;
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<DeclarativeUI::SmartComponent*>(child))
            smart->OpenGLContextCreated();
}

// ---- BrenvikViewport ----

// The viewport places its bars on every layout; a bar with a band puts
// itself back into it each time it is moved or resized.
class BrenvikViewport::BandedScrollBar : public juce::ScrollBar
{
public:
    BandedScrollBar(const BrenvikViewport& owner, bool vertical) : juce::ScrollBar(vertical), mOwner(owner) {}

    void resized() override
    {
        juce::ScrollBar::resized();
        KeepInBand();
    }
    void moved() override { KeepInBand(); }

    void KeepInBand()
    {
        const bool vertical = isVertical();
        const std::optional<Band> band = vertical ? mOwner.mVerticalBand : mOwner.mHorizontalBand;
        if (!band)
            return;
        const int length = std::max(0, band->length);
        // Only the axis along the bar is replaced; the other keeps what the viewport's layout
        // chose. A vertical bar at x 90, 10 wide, with band {20, 60} gets (90, 20, 10, 60).
        const juce::Rectangle<int> banded =
            vertical ? juce::Rectangle<int>(getX(), band->start, getWidth(), length)
                     : juce::Rectangle<int>(band->start, getY(), length, getHeight());
        // setBounds calls moved and resized, which come back here. The comparison ends that
        // recursion once the bar is in its band.
        if (getBounds() != banded)
            setBounds(banded);
    }

private:
    const BrenvikViewport& mOwner;
};

BrenvikViewport::BrenvikViewport(const juce::String& name) : juce::Viewport(name)
{
    // The base constructor made plain bars.
    recreateScrollbars();
}

juce::ScrollBar* BrenvikViewport::createScrollBarComponent(bool isVertical)
{
    // The base viewport takes ownership of the returned bar.
    return new BandedScrollBar(*this, isVertical);
}

void BrenvikViewport::SetVerticalBand(std::optional<Band> band)
{
    mVerticalBand = band;
    if (auto* bar = dynamic_cast<BandedScrollBar*>(&getVerticalScrollBar()))
        bar->KeepInBand();
}

void BrenvikViewport::SetHorizontalBand(std::optional<Band> band)
{
    mHorizontalBand = band;
    if (auto* bar = dynamic_cast<BandedScrollBar*>(&getHorizontalScrollBar()))
        bar->KeepInBand();
}

void BrenvikViewport::SetScrollBarsShown(bool vertical, bool horizontal, bool verticalWithoutBar,
                                         bool horizontalWithoutBar)
{
    mScrollVerticallyWithoutBar = verticalWithoutBar;
    mScrollHorizontallyWithoutBar = horizontalWithoutBar;
    setScrollBarsShown(vertical, horizontal, verticalWithoutBar, horizontalWithoutBar);
}

void BrenvikViewport::visibleAreaChanged(const juce::Rectangle<int>& area)
{
    // A listener may leave from its callback.
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    // The loop runs over a copy, and the lookup in the live set skips a listener that an earlier
    // callback removed. One added during the loop is first told at the next change.
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnVisibleAreaChanged(area);
}

int BrenvikViewport::WheelDeltaToPixels(float delta, int singleStep)
{
    // Zero needs its own exit, since the push to a whole pixel below would turn it into 1.
    if (delta == 0.0f || std::isnan(delta))
        return 0;
    float pixels = delta * 14.0f * static_cast<float>(singleStep);
    if (pixels < 0.0f)
        pixels = std::min(pixels, -1.0f);
    else
        pixels = std::max(pixels, 1.0f);
    return SaturatedPixels(pixels);
}

void BrenvikViewport::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Starts as the full movement; each branch below clears the deltas it uses, and what is left
    // goes to the parent.
    juce::MouseWheelDetails rest = wheel;
    const juce::ModifierKeys mods = e.mods;
    if (!mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown())
    {
        // A bar shows only while its content is longer than the view: a view
        // that fits leaves the wheel to the pane around it.
        const bool vertical = mScrollVerticallyWithoutBar || getVerticalScrollBar().isVisible();
        const bool horizontal = mScrollHorizontallyWithoutBar || getHorizontalScrollBar().isVisible();
        if (vertical || horizontal)
        {
            const int dx = WheelDeltaToPixels(wheel.deltaX,
                                              static_cast<int>(getHorizontalScrollBar().getSingleStepSize()));
            const int dy = WheelDeltaToPixels(wheel.deltaY,
                                              static_cast<int>(getVerticalScrollBar().getSingleStepSize()));
            juce::Point<int> position = getViewPosition();
            const juce::Point<int> before = position;
            // Diagonal movement is tested first, so it wins over Shift when both axes can scroll.
            if (vertical && horizontal && dx != 0 && dy != 0)
            {
                position -= juce::Point<int>(dx, dy);
                rest.deltaX = 0.0f;
                rest.deltaY = 0.0f;
            }
            else if (horizontal && (dx != 0 || mods.isShiftDown()))
            {
                if (mods.isShiftDown())
                {
                    position.x -= dy;
                    rest.deltaX = 0.0f;
                    rest.deltaY = 0.0f;
                }
                else
                {
                    position.x -= dx;
                    rest.deltaX = 0.0f;
                }
            }
            else if (vertical && dy != 0)
            {
                position.y -= dy;
                rest.deltaY = 0.0f;
            }
            // The used deltas are already cleared, so a wheel turn at the end of the content is
            // not passed on, even though the view stays put.
            if (position != before && getViewedComponent() != nullptr)
                setViewPosition(position);
        }
    }
    // Calls Component's handler, not Viewport's, which would scroll a second time by its own
    // rules.
    if (rest.deltaX != 0.0f || rest.deltaY != 0.0f)
        juce::Component::mouseWheelMove(e, rest);
}

} // namespace Brenvik::JuceBrenvikLib
