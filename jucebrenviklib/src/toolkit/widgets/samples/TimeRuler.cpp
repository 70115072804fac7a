/*
 * Draws a horizontal time axis that zooms and pans by changing the component's own bounds: the
 * width is the visible width times mZoom, and a negative x is the scroll. Input, slots and window
 * resizes change mZoom or the anchor, which is a fraction of the axis paired with a parent x;
 * ApplyZoom turns these into bounds, while PanBy shifts x alone. EmitZoomChanged then reports the
 * view, but FollowZoom, SetMaxTime and window resizes stay silent. UpdateAfterChildrenLoading has
 * to run before zooming, because it records the visible width that the clamps use. DrawBackground
 * derives its ticks from the resulting width.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/TimeRuler.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Truncates toward zero; NaN gives 0 and values beyond int are held at its
// ends, so that no conversion is undefined.
int TruncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// Whether time lies on a multiple of interval. Times are sums of float
// intervals, so a remainder within a millionth of the interval counts.
bool IsMultipleOf(double time, double interval)
{
    if (!(interval > 0.0))
        return false;
    const double remainder = std::fmod(time, interval);
    const double tolerance = interval * 1e-6;
    // The remainder is close to the full interval when a time falls just short of a multiple, so
    // both ends are tested: 2.9999999 leaves 0.9999999 against an interval of 1, and 1 minus that
    // is 1e-7, within the tolerance of 1e-6.
    return remainder <= tolerance || interval - remainder <= tolerance;
}

// max(1, trunc(maxTime / interval)) within int; the quotient is a float, so
// that 10 / 0.1 gives 100.
int MaxZoomForInterval(float maxTime, float interval)
{
    // Dividing in double would use 0.1f at its exact value, slightly above 0.1, and truncate 10 /
    // 0.1 to 99.
    const double zoom = std::trunc(static_cast<double>(maxTime / interval));
    if (!(zoom >= 1.0))
        return 1;
    return zoom >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(zoom);
}

// "1", "2.5", ... separated by commas, each comma optionally followed by
// blanks; nothing else.
bool IsListOfDecimals(const std::string& text)
{
    size_t i = 0;
    const size_t n = text.size();
    const auto digits = [&]
    {
        const size_t start = i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i])) != 0)
            ++i;
        return i > start;
    };
    while (true)
    {
        // Digits are required on both sides of a point, so "1.", ".5", signs and exponents are
        // refused. A trailing comma fails because the loop comes back here for another number.
        if (!digits())
            return false;
        if (i < n && text[i] == '.')
        {
            ++i;
            if (!digits())
                return false;
        }
        if (i == n)
            return true;
        if (text[i] != ',')
            return false;
        ++i;
        while (i < n && std::isspace(static_cast<unsigned char>(text[i])) != 0)
            ++i;
    }
}

// The leading decimal number of "max_time", as std::stof reads it, with
// text that holds none, or no finite positive or zero time, refused.
float ParseMaxTime(std::string_view text)
{
    const std::string value(text);
    // strtof sets errno on a range error but does not clear it on success, so an old value would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const float parsed = std::strtof(value.c_str(), &end);
    // Text after the number is ignored, so "10s" reads as 10, whereas "ten" leaves end at the
    // start. strtof also accepts "inf" and "nan", which the finite test refuses.
    if (end == value.c_str() || errno == ERANGE || !std::isfinite(parsed) || parsed < 0.0f)
        BRENVIK_THROW("Time Ruler - invalid max time value: " + value);
    return parsed;
}

bool ReadBool(const XmlNode* node, const XmlNode* style, const char* name, bool defaultValue)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, style);
    if (attribute == nullptr)
        return defaultValue;
    return ParseBoolAttributeValue(ValueOf(attribute), name, NameOf(node));
}

} // namespace

TimeRuler::TimeRuler(const std::string& name, int rulerHeight, float maxTime, float defaultZoom)
    : SmartComponent(name), mMaxTime(maxTime), mRulerHeight(rulerHeight),
      mDefaultZoom(std::max(defaultZoom, 1.0f)), mGraduationSteps(DefaultGraduationSteps())
{
    RegisterSignal<void(double, double)>("ZoomChanged", e_void_double_double, &mZoomChangedSignal);
    RegisterSignal<void()>("AutoZoomReset", e_void_void, &mAutoZoomResetSignal);

    // The argument is the fraction of the axis to show, widened by 5 %: 0.5 asks for 0.525 of the
    // axis, a zoom of about 1.905. Zero has no reciprocal and stands for the default zoom.
    RegisterSlot<void(double)>("AutoZoom", e_void_double,
                               [this](double f)
                               {
                                   // The product is taken with the single-precision 1.05 of
                                   // the views that ask.
                                   if (f != 0.0)
                                       SetZoom(1.0f / static_cast<float>(f * static_cast<double>(1.05f)));
                                   else
                                       SetZoom(0.0f);
                               });
    RegisterSlot<void()>("ResetZoom", e_void_void, [this] { SetZoom(0.0f); });
    RegisterSlot<void(double, double)>("NewZoom", e_void_double_double,
                                       [this](double visible, double start) { FollowZoom(visible, start); });
    RegisterSlot<void(double)>("SetMaxValue", e_void_double, [this](double value) { SetMaxTime(value); });
    RegisterSlot<void(int)>("SetMaxValueInt", e_void_int,
                            [this](int value) { SetMaxTime(static_cast<double>(value)); });

    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

TimeRuler::~TimeRuler() = default;

std::vector<float> TimeRuler::DefaultGraduationSteps()
{
    // Ascending order matters to ChooseGraduation, which takes the first interval that is wide
    // enough and labels at the one after it.
    return {0.125f, 0.25f, 0.5f, 1.0f, 5.0f, 10.0f, 20.0f, 100.0f, 500.0f, 1000.0f};
}

std::vector<float> TimeRuler::ParseGraduationSteps(const std::string& text)
{
    std::vector<float> steps;
    if (!IsListOfDecimals(text))
        return steps;
    // IsListOfDecimals has left only digits, points, commas and blanks after commas, so each
    // strtof consumes a number and stops at a comma or the terminator. Without that check a stray
    // character could keep the cursor in place and the loop would not finish.
    const char* cursor = text.c_str();
    while (*cursor != '\0')
    {
        char* end = nullptr;
        const float step = std::strtof(cursor, &end);
        // A zero interval would never advance the ticks.
        if (std::isfinite(step) && step > 0.0f)
            steps.push_back(step);
        cursor = *end == ',' ? end + 1 : end;
    }
    return steps;
}

TimeRuler::Graduation TimeRuler::ChooseGraduation(const std::vector<float>& steps, double pixelsPerUnit,
                                                  double labelWidth)
{
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const double step = steps[i];
        // Ticks need room for half a label. At 40 pixels per unit and a label of 60, the interval
        // 0.5 gives 40 and fails, 1 gives 80 and passes, so ticks come every 1 and labels every 5.
        if (2.0 * pixelsPerUnit * step > labelWidth)
            return {step, i + 1 < steps.size() ? static_cast<double>(steps[i + 1]) : step};
    }
    // With an empty list, or no interval wide enough, both intervals are 1. The tick count test in
    // DrawBackground then keeps a long axis from being drawn tick by tick.
    return {};
}

std::string TimeRuler::FormatTickLabel(double time)
{
    char text[16];
    // Whole numbers are tested first because they are multiples of 0.25 too and would otherwise
    // read "3.00".
    const char* format = IsMultipleOf(time, 1.0) ? "%.f" : IsMultipleOf(time, 0.25) ? "%.2f" : "%.3f";
    std::snprintf(text, sizeof(text), format, time);
    return text;
}

TimeRuler* TimeRuler::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        BRENVIK_THROW("timeruler " + name + ": no element");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const auto& constants = shared.mNumericConstants;

    const XmlAttribute* maxTimeAttribute = XMLUtils::GetAttribute("max_time", node, style);
    if (maxTimeAttribute == nullptr)
        BRENVIK_THROW("Time Ruler - undefined max time value");
    if (XMLUtils::GetAttribute("ruler_height", node, style) == nullptr)
        BRENVIK_THROW("Time Ruler - undefined ruler height");
    const float maxTime = ParseMaxTime(ValueOf(maxTimeAttribute));
    const int rulerHeight =
        XMLUtils::GetOptionalAttributeWithMax<int>("ruler_height", node, style, 0, constants, INT_MAX);
    if (rulerHeight < 0)
        BRENVIK_THROW("Time Ruler - negative ruler height");
    const float defaultZoom =
        XMLUtils::GetOptionalAttributeWithMax<float>("default_zoom", node, style, 1.0f, constants, FLT_MAX);
    // Held by a unique_ptr until the end, because attribute errors below throw and the
    // half-configured ruler has to be freed then. The release at the end hands it to the caller.
    auto ruler = std::make_unique<TimeRuler>(name, rulerHeight, maxTime, defaultZoom);

    if (XMLUtils::GetAttribute("zoom_reset", node, style) != nullptr)
        ruler->SetZoomReset(ReadBool(node, style, "zoom_reset", false),
                            ReadBool(node, style, "auto_zoom_reset", false));

    const XmlAttribute* maxZoom = XMLUtils::GetAttribute("max-zoom-factor", node, style);
    const XmlAttribute* minInterval = XMLUtils::GetAttribute("min-time-interval", node, style);
    // Both attributes set mMaxZoom, so accepting the pair would let the later setter silently win.
    if (maxZoom != nullptr && minInterval != nullptr)
        BRENVIK_THROW("TimeRuler '" + name +
                      "': max-zoom-factor and min-time-interval are mutually exclusive.");
    if (maxZoom != nullptr)
        ruler->SetMaxZoom(XMLUtils::GetOptionalAttributeWithMax<int>("max-zoom-factor", node, style,
                                                                     kDefaultMaxZoom, constants, INT_MAX));
    if (minInterval != nullptr)
        ruler->SetMinTimeInterval(XMLUtils::GetOptionalAttributeWithMax<float>(
            "min-time-interval", node, style, -1.0f, constants, FLT_MAX));

    ruler->SetDisplayMouse(ReadBool(node, style, "display-mouse", true));
    ruler->SetTrackpad(ReadBool(node, style, "trackpad-scroll", false),
                       ReadBool(node, style, "trackpad-zoom", false));

    const std::string levels =
        XMLUtils::GetAttributeWithConstants(shared, "specific-zoom-levels", {}, node, style);
    // A missing or malformed list parses to nothing and leaves the constructor's default intervals
    // in place.
    if (std::vector<float> steps = ParseGraduationSteps(levels); !steps.empty())
        ruler->SetGraduationSteps(std::move(steps));
    return ruler.release();
}

void TimeRuler::PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared)
{
    const juce::Colour foreground = GetForeground().GetColour();
    mMarkerTextColour =
        AColour::GetOptionalColourAttribute("marker-text-color", node, style, shared).value_or(foreground);
    mMarkerLineColour =
        AColour::GetOptionalColourAttribute("marker-line-color", node, style, shared).value_or(foreground);
}

void TimeRuler::SetMaxZoom(int maxZoom)
{
    // Below 1 the clamp would give zooms that show less than the whole axis.
    mMaxZoom = std::max(maxZoom, 1);
    // Dropping the interval stops SetMaxTime from replacing this limit with a computed one.
    mMinTimeInterval = -1.0f;
}

void TimeRuler::SetMinTimeInterval(float interval)
{
    mMinTimeInterval = interval;
    if (interval > 0.0f)
        mMaxZoom = MaxZoomForInterval(mMaxTime, interval);
}

int TimeRuler::StripHeight() const
{
    // The ratio taken at loading scales the strip with the component: a strip of 20 in a height of
    // 40 gives 0.5, hence 25 when the height becomes 50.
    return TruncToInt(std::floor(static_cast<double>(getHeight()) * static_cast<double>(mHeightRatio)));
}

void TimeRuler::ApplyZoom()
{
    // Integer division keeps the zoomed width within kMaxRulerWidth: 1073741824 / 400 is 2684354,
    // and 400 times that is 1073741600. The max avoids a division by zero before the visible width
    // is known.
    const float widthLimit = static_cast<float>(kMaxRulerWidth / std::max(mVisibleWidth, 1));
    const float limit = std::min(static_cast<float>(mMaxZoom), widthLimit);
    // NaN, from a view that asked for nothing sensible, shows the whole axis.
    if (!(mZoom >= 1.0f))
        mZoom = 1.0f;
    if (mZoom > limit)
        mZoom = limit;
    const int width = TruncToInt(std::floor(static_cast<double>(mVisibleWidth) * static_cast<double>(mZoom)));
    // The anchor point lies at width * fraction inside the ruler and should appear at mAnchorX in
    // the parent, so the difference is the scroll. With a visible width of 400, zoom 2, fraction
    // 0.25 and anchor 100, that is 800 * 0.25 - 100 = 100, and x becomes -100.
    const float kept = static_cast<float>(width) * mAnchorFraction - static_cast<float>(mAnchorX);
    const int x = std::max(mVisibleWidth - width, std::min(0, -TruncToInt(kept)));
    // setBounds leads back into UpdateChildrenBounds. Unmarked, the zoomed width would pass for a
    // window resize, become the visible width and be multiplied by the zoom again.
    const juce::ScopedValueSetter<bool> resizing(mResizingItself, true);
    setBounds(x, getY(), width, getHeight());
}

void TimeRuler::PanBy(int dx)
{
    const int x = std::max(mVisibleWidth - getWidth(), std::min(0, getX() + dx));
    setTopLeftPosition(x, getY());
    // The anchor moves by the full dx even where an end has held the ruler back, so in a drag it
    // follows the pointer rather than the ruler.
    mAnchorX += dx;
}

void TimeRuler::EmitZoomChanged()
{
    // A listener may change the zoom through a slot. That change is made, but announcing it from
    // within the announcement could call the same listener without end.
    if (mEmittingZoom)
        return;
    const juce::ScopedValueSetter<bool> emitting(mEmittingZoom, true);
    const double width = getWidth();
    // x is 0 or negative, so the sign is turned: a width of 800 at x -50 gives a start of 0.0625.
    const double start = width > 0.0 ? -static_cast<double>(getX()) / width : 0.0;
    mZoomChangedSignal(1.0 / static_cast<double>(mZoom), start);
}

void TimeRuler::SetZoom(float z)
{
    if (!(z > 0.0f))
        z = mDefaultZoom;
    mZoom = z;
    ApplyZoom();
    // ApplyZoom has placed the ruler around the old anchor. This line and the cleared anchor put
    // the start of the axis at the window's left edge, where later window resizes hold it too.
    setTopLeftPosition(0, getY());
    mAnchorFraction = 0.0f;
    mAnchorX = 0;
    EmitZoomChanged();
}

void TimeRuler::FollowZoom(double visibleFraction, double startFraction)
{
    // Odd fractions are left to ApplyZoom: 0 gives infinity and so the highest zoom, while a
    // negative one or NaN gives the whole axis.
    mZoom = 1.0f / static_cast<float>(visibleFraction);
    ApplyZoom();
    setTopLeftPosition(0, getY());
    mAnchorFraction = 0.0f;
    mAnchorX = 0;
    // This needs the width that ApplyZoom has just set. At a width of 1600 a start of 0.9 gives
    // -1440, which the clamp holds at -1200 in a window of 400.
    const int d = TruncToInt(static_cast<double>(getWidth()) * -startFraction);
    const int x = std::max(mVisibleWidth - getWidth(), std::min(0, d));
    setTopLeftPosition(x, getY());
    // With a fraction of 0 the anchor stands for the ruler's left edge, so the next ApplyZoom
    // finds the scroll again. The value before clamping is stored.
    mAnchorX = d;
    repaint();
}

void TimeRuler::SetMaxTime(double maxTime)
{
    if (!std::isfinite(maxTime) || maxTime < 0.0 || maxTime > static_cast<double>(FLT_MAX))
    {
        BRENVIK_LOG("gui", kLogWarning, "TimeRuler ", getName().toStdString(), ": max time ", maxTime,
                    " ignored");
        return;
    }
    mMaxTime = static_cast<float>(maxTime);
    // Only a limit derived from an interval depends on the time. With an interval of 0.1, going
    // from 20 to 5 lowers the limit from 200 to 50, and a higher zoom comes down with it.
    if (mMinTimeInterval > 0.0f)
    {
        mMaxZoom = MaxZoomForInterval(mMaxTime, mMinTimeInterval);
        if (static_cast<float>(mMaxZoom) < mZoom)
        {
            mZoom = static_cast<float>(mMaxZoom);
            ApplyZoom();
        }
    }
    repaint();
}

void TimeRuler::UpdateAfterChildrenLoading()
{
    const int height = getHeight();
    mHeightRatio = height > 0 ? static_cast<float>(mRulerHeight) / static_cast<float>(height) : 1.0f;
    // The laid-out size is the window at zoom 1, so it has to be recorded before SetZoom, which
    // computes its width and clamps from it.
    mVisibleWidth = mLastWidth = getWidth();
    mLastHeight = height;
    SetZoom(0.0f);
}

void TimeRuler::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    // Views connected after the announcement made at loading would not know the current view, so
    // it is repeated here.
    EmitZoomChanged();
}

void TimeRuler::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    const int width = getWidth();
    const int height = getHeight();
    // Passes that change nothing and the ruler's own resizes end here. The width is still noted,
    // so that a later pass at the zoomed width is not taken for a window resize.
    if (height == mLastHeight && (mResizingItself || width == mLastWidth))
    {
        mLastWidth = width;
        return;
    }
    // The window itself was resized: the zoom is kept around the same point.
    mAnchorX =
        mVisibleWidth > 0 ? static_cast<int>(static_cast<int64_t>(mAnchorX) * width / mVisibleWidth) : 0;
    // Stored before ApplyZoom, whose setBounds comes back into this method and has to find an
    // unchanged height to leave at the test above.
    mLastHeight = height;
    mLastWidth = mVisibleWidth = width;
    ApplyZoom();
}

juce::Point<int> TimeRuler::DragPosition(const juce::MouseEvent& e) const
{
    // x is measured on the screen because the ruler moves under the pointer during a pan, which
    // would distort a local x.
    const juce::Point<int> screen = e.getScreenPosition();
    if (mDisplayMouse)
        return {screen.x, juce::roundToInt(e.position.y)};
    // The hidden pointer moves without bound; the display's width holds it.
    const int x =
        std::clamp(screen.x - mPressDisplayArea.getX(), 0, std::max(mPressDisplayArea.getWidth(), 0));
    return {x, screen.y};
}

void TimeRuler::mouseDown(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("TimeRuler::mouseDown",
                                 [&]
                                 {
                                     if (juce::roundToInt(e.position.y) >= StripHeight() || getWidth() <= 0)
                                         return;
                                     mMouseIsDown = true;
                                     const int p = juce::roundToInt(e.position.x);
                                     // Both parts of the anchor name the pressed point: x 100 on a
                                     // ruler 400 wide at x 0 gives 0.25 and 100. The zooms in
                                     // OnDrag keep that point in place.
                                     mAnchorFraction = static_cast<float>(p) / static_cast<float>(getWidth());
                                     mAnchorX = p + getX();
                                     const juce::Displays::Display* display =
                                         juce::Desktop::getInstance().getDisplays().getDisplayForPoint(
                                             e.getScreenPosition());
                                     mPressOnDisplay = display != nullptr;
                                     if (display == nullptr)
                                         return;
                                     mPressDisplayArea = display->totalArea;
                                     const juce::Point<int> position = DragPosition(e);
                                     mDragX = position.x;
                                     mDragY = position.y;
                                     if (!mDisplayMouse)
                                         e.source.enableUnboundedMouseMovement(true, false);
                                 });
}

void TimeRuler::mouseDrag(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("TimeRuler::mouseDrag", [&] { OnDrag(e); });
}

void TimeRuler::OnDrag(const juce::MouseEvent& e)
{
    if (!mMouseIsDown || !mPressOnDisplay)
        return;
    const juce::Point<int> current = DragPosition(e);
    // dx counts from the last event, dy from the last event that used it, which lets slow vertical
    // movement add up.
    const int dx = current.x - mDragX;
    const int dy = current.y - mDragY;
    mDragX = current.x;
    // A mostly horizontal step pans and also engages the drag, after which vertical steps zoom
    // without a threshold.
    if (std::abs(dx) > std::abs(dy))
    {
        PanBy(dx);
        mDragY = current.y;
        mDragEngaged = true;
    }
    else if (mDragEngaged)
    {
        // Down zooms in, up zooms out, 1 % per pixel.
        mZoom *= 1.0f + 0.01f * static_cast<float>(dy);
        // Upward steps of 100 pixels or more make the factor zero or negative; the clamp turns
        // that into a zoom of 1.
        ApplyZoom();
        mDragY = current.y;
    }
    else if (std::abs(dy) >= StripHeight() / 2)
    {
        // Small vertical movements add up until they reach half the strip.
        ApplyZoom();
        // Counting starts afresh here, so the pixels spent on reaching the threshold do not zoom.
        mDragY = current.y;
        mDragEngaged = true;
    }
    EmitZoomChanged();
}

void TimeRuler::mouseUp(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("TimeRuler::mouseUp",
                                 [&]
                                 {
                                     // Read before it is cleared: unbounded movement was switched
                                     // on only for a press accepted in the strip and on a display,
                                     // so it is ended under the same conditions.
                                     const bool wasDown = mMouseIsDown;
                                     mMouseIsDown = false;
                                     mDragEngaged = false;
                                     if (!mDisplayMouse && wasDown && mPressOnDisplay)
                                         EndUnboundedMouseDrag(e, {}, false);
                                 });
}

void TimeRuler::mouseDoubleClick(const juce::MouseEvent&)
{
    DeclarativeUI::GuardCallback("TimeRuler::mouseDoubleClick",
                                 [&]
                                 {
                                     if (!mZoomReset)
                                         return;
                                     // A listener may answer with "AutoZoom" meanwhile.
                                     if (mAutoZoomReset)
                                         mAutoZoomResetSignal();
                                     else
                                         SetZoom(0.0f);
                                     // The view goes out even when no listener answers the
                                     // request. After SetZoom, which has announced it already,
                                     // this is a second emission.
                                     EmitZoomChanged();
                                 });
}

void TimeRuler::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    DeclarativeUI::GuardCallback("TimeRuler::mouseWheelMove",
                                 [&]
                                 {
                                     if (mTrackpadScroll)
                                     {
                                         PanBy(TruncToInt(static_cast<double>(wheel.deltaX) * 300.0));
                                         EmitZoomChanged();
                                     }
                                     // The parent gets the event whether or not the ruler has
                                     // panned, so it can still scroll itself.
                                     if (juce::Component* parent = getParentComponent())
                                         parent->mouseWheelMove(e.getEventRelativeTo(parent), wheel);
                                 });
}

void TimeRuler::mouseMagnify(const juce::MouseEvent& e, float scale)
{
    DeclarativeUI::GuardCallback("TimeRuler::mouseMagnify",
                                 [&]
                                 {
                                     if (mTrackpadZoom && getWidth() > 0)
                                     {
                                         // The anchor is moved to the pointer before zooming, so
                                         // that the time under it stays in place.
                                         mAnchorFraction =
                                             static_cast<float>(e.x) / static_cast<float>(getWidth());
                                         mAnchorX = e.x + getX();
                                         mZoom *= scale;
                                         ApplyZoom();
                                         EmitZoomChanged();
                                     }
                                     if (juce::Component* parent = getParentComponent())
                                         parent->mouseMagnify(e.getEventRelativeTo(parent), scale);
                                 });
}

void TimeRuler::DrawBackground(juce::Graphics& g)
{
    const int strip = StripHeight();
    g.setColour(GetBackgroundFillColour());
    g.fillRect(0, 0, getWidth(), strip);
    if (!(mMaxTime > 0.0f))
        return;

    const juce::Font font = GetTextFont();
    g.setFont(font);
    const double ppu = static_cast<double>(getWidth()) / static_cast<double>(mMaxTime);
    // One sample text as wide as the widest label.
    char sample[64];
    // For a maximum of 10 this gives "10.250000". The largest float takes 46 characters in this
    // form, within the buffer.
    std::snprintf(sample, sizeof(sample), "%f", static_cast<double>(mMaxTime) + 0.25);
    const int labelWidth = TruncToInt(std::ceil(font.getStringWidthFloat(sample)));
    const Graduation graduation = ChooseGraduation(mGraduationSteps, ppu, labelWidth);
    const double tick = graduation.tick;
    const double label = graduation.label;

    // Only the ticks under the clip, widened by a label on each side.
    const juce::Rectangle<int> clip = g.getClipBounds();
    const double t0 = (clip.getX() - labelWidth) / ppu;
    const double t1 = (clip.getX() - labelWidth + std::max(0, clip.getWidth() + 2 * labelWidth)) / ppu;
    // Stepping back to a multiple of the label interval keeps the ticks on the same times however
    // the clip falls: from 7.3 with labels every 5, drawing starts at 5. tEnd is rounded up in the
    // same way and held to the axis.
    const double tStart = std::max(0.0, t0 - std::fmod(t0, label));
    const double tEnd = std::min(static_cast<double>(mMaxTime), t1 + label - std::fmod(t1, label));
    if (!(tStart <= tEnd))
        return;
    // Ticks closer than a pixel (a very long axis on a narrow ruler) would
    // only fill the strip, at a cost that follows the axis, not the view.
    const double count = std::floor((tEnd - tStart) / tick) + 1.0;
    // Passing this test also bounds count by the clip's width, so the loop can convert it to int.
    if (count > static_cast<double>(clip.getWidth()) + 2.0 * labelWidth + 2.0)
        return;

    // With a strip of 20, long ticks take 5 pixels, short ones 3, and labels at most the 15 below
    // the long ticks.
    const int quarter = strip / 4;
    const int longTick = quarter;
    const int shortTick = TruncToInt(0.6 * quarter);
    const int labelHeight =
        std::min(strip - quarter, TruncToInt(1.5 * static_cast<double>(font.getHeight())));
    // ChooseGraduation guarantees only half a label between ticks. Where a whole one does not fit,
    // 40 pixels for a label of 60 for example, labels go to multiples of the coarser interval
    // alone.
    const bool labelAll = tick * ppu >= labelWidth;
    // A counter, not a running sum: a float sum stops growing on long axes.
    for (int i = 0; i < static_cast<int>(count); ++i)
    {
        const double t = tStart + static_cast<double>(i) * tick;
        if (t > tEnd)
            break;
        const int x = TruncToInt(t * ppu);
        const bool labelled = labelAll || IsMultipleOf(t, label);
        if (labelled)
        {
            // Centred on its tick, cut by the ruler's ends like the axis.
            g.setColour(mMarkerTextColour);
            g.drawFittedText(FormatTickLabel(t), x - labelWidth / 2, quarter, labelWidth, labelHeight,
                             juce::Justification::centred, 1);
        }
        const int length = labelled ? longTick : shortTick;
        if (length > 0)
        {
            g.setColour(mMarkerLineColour);
            g.fillRect(x, 0, 1, length);
        }
    }
}

} // namespace Brenvik::JuceBrenvikLib
