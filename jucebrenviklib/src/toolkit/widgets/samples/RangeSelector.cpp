/*
 * Shows a start and a stop marker over a child component and turns mouse drags into parameter
 * edits. CreateFromXML resolves the parameter ids, builds the selector and checks its current
 * values; UpdateAfterChildrenLoading then attaches the child, and InitAfterAllGUILoaded fixes the
 * width that the grab tolerance is measured against. A press goes through Grab, moves through
 * Drag, and every write through WriteInGesture. Marker positions are not stored: painting and hit
 * testing both compute them from the parameter values through GetMarkerPosition, so a repaint is
 * enough to show a change.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/RangeSelector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/IDrawableComponent.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Positions in the list of bound parameters. CreateFromXML puts start and stop first, and ValueAt,
// IdAt and the marker pictures all count on that order.
constexpr size_t kRangeStartIndex = 0;
constexpr size_t kRangeStopIndex = 1;
// Dark grey, half transparent, over what lies outside the range.
constexpr juce::uint32 kRangeShadeColour = 0x80555555u;
constexpr float kRangeTriangleHalfWidth = 7.0f;
constexpr float kRangeTriangleHeight = 10.0f;

bool RangeValueIsNormalised(float value)
{
    // Written so that NaN fails.
    return value >= 0.0f && value <= 1.0f;
}

// A picture that an earlier part of the build loaded under path; the null
// image when none did. No file is read.
juce::Image RangeMarkerImage(const std::string& path)
{
    BrenvikImageManager& images = *BrenvikImageManager::GetInstance();
    const auto [width, height] = images.GetCachedImageSize(path);
    // The size is asked for first so that GetImage is reached only for a path that already has a
    // cached picture.
    if (width <= 0 || height <= 0)
        return {};
    return images.GetImage(path);
}

// A toolkit callback body: nothing thrown may reach the toolkit.
template <typename F> void RangeGuarded(const char* where, F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& error)
    {
        DeclarativeUI::LogCallbackException(where, error.what());
    }
}

} // namespace

// The split ids come twice: inside paramIds, so that they get controllers, and on their own, so
// that ParamChanged can tell them from the two ends.
RangeSelector::RangeSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& paramIds, std::vector<juce::Image> markerImages,
                             std::optional<uint32_t> splitStopId, std::optional<uint32_t> splitStartId)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mSplitStopId(splitStopId),
      mSplitStartId(splitStartId), mMarkerImages(std::move(markerImages))
{
}

// Takes back the listener registered in UpdateAfterChildrenLoading. mChild must still point to a
// living component here; it is null when that phase never ran or found no child.
RangeSelector::~RangeSelector()
{
    if (mChild != nullptr)
        mChild->removeMouseListener(this);
}

// The value checks come after construction because the values are read through the selector's own
// controllers. Until the final release the unique_ptr owns the selector, so a failed check
// destroys it; afterwards the caller holds the raw pointer.
RangeSelector* RangeSelector::CreateFromXML(const XmlNode* node, const std::string& name,
                                            DeclarativeUI::SShared& shared)
{
    const XmlAttribute* internalAttribute = XMLUtils::GetAttribute("internal", node, nullptr);
    // The attribute is read as a decimal number: "1" sets the flag, while "0", a negative number
    // or text without leading digits leaves it off.
    const bool internalGiven = internalAttribute != nullptr &&
                               std::strtol(std::string(ValueOf(internalAttribute)).c_str(), nullptr, 10) > 0;
    const auto resolve = [&](const XmlAttribute* attribute)
    {
        // Each lookup gets its own copy of the flag, so that nothing a lookup does to it carries
        // over to the next parameter.
        bool internal = internalGiven;
        const std::string text = shared.ReplaceConstants(ValueOf(attribute));
        const int32_t id = GetParameterId(name, shared, text, internal);
        if (id < 0)
            BRENVIK_THROW("rangeselector " + name + ": parameter " + text + " not found");
        return static_cast<uint32_t>(id);
    };

    const XmlAttribute* start = XMLUtils::GetAttribute("param-id-start", node, nullptr);
    XMLUtils::RequireAttribute(start, __FILE__, __LINE__, "param-id-start");
    const XmlAttribute* stop = XMLUtils::GetAttribute("param-id-stop", node, nullptr);
    XMLUtils::RequireAttribute(stop, __FILE__, __LINE__, "param-id-stop");
    // Braces evaluate from left to right, so an unknown start parameter is reported before an
    // unknown stop.
    std::vector<uint32_t> ids{resolve(start), resolve(stop)};

    // An absent attribute takes no slot, so a lone selector-img-path2 lands at index 0 and marks
    // the start. A path without a loaded picture does take its slot, with a null image.
    std::vector<juce::Image> markers;
    for (const char* attribute : {"selector-img-path1", "selector-img-path2"})
        if (const XmlAttribute* path = XMLUtils::GetAttribute(attribute, node, nullptr))
            markers.push_back(RangeMarkerImage(shared.ReplaceConstants(ValueOf(path))));

    // The split stop is appended before the split start. ParamChanged derives their indices from
    // this order: the stop is at 2, the start at 3, or at 2 when there is no split stop.
    std::optional<uint32_t> splitStop;
    std::optional<uint32_t> splitStart;
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("split-param-stop", node, nullptr))
        ids.push_back(*(splitStop = resolve(attribute)));
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("split-param-start", node, nullptr))
        ids.push_back(*(splitStart = resolve(attribute)));

    auto selector = std::make_unique<RangeSelector>(name, shared.mGenerator, ids, std::move(markers),
                                                    splitStop, splitStart);
    // The order of the checks decides which error is reported: 0.6 and 1.5 pass the first two and
    // fail as an unnormalised stop. A NaN stop passes the ordering test, since the comparison is
    // false, and is caught by the last one.
    const float startValue = selector->ValueAt(kRangeStartIndex);
    const float stopValue = selector->ValueAt(kRangeStopIndex);
    if (!RangeValueIsNormalised(startValue))
        BRENVIK_THROW("Param Value should be normalized " + std::to_string(startValue));
    if (stopValue < startValue)
        BRENVIK_THROW("Value param " + std::to_string(ids[kRangeStopIndex]) + " is lower than value param " +
                      std::to_string(ids[kRangeStartIndex]));
    if (!RangeValueIsNormalised(stopValue))
        BRENVIK_THROW("Param Value should be normalized " + std::to_string(stopValue));

    // Without this attribute the colour keeps its zero alpha, and the triangles and lines are
    // drawn but cannot be seen.
    if (const XmlAttribute* colour = XMLUtils::GetAttribute("selector-color", node, nullptr))
        selector->mSelectorColour = AColour::GetColourFromAttribute(colour, shared);
    return selector.release();
}

// ---- Values and geometry ----

float RangeSelector::ValueAt(size_t index)
{
    return GetParameterControllerAt(index).GetValue();
}

uint32_t RangeSelector::IdAt(size_t index) const
{
    return static_cast<uint32_t>(GetEntries()[index].paramId);
}

float RangeSelector::ChildX() const
{
    return mChild != nullptr ? static_cast<float>(mChild->getX()) : 0.0f;
}

// One less than the width, so that value 1 falls on the child's last column: a child 101 wide has
// a span of 100, and 0.25 lies 25 pixels from its left edge. The lower bound keeps an empty child
// from giving -1.
float RangeSelector::ChildSpan() const
{
    return mChild != nullptr ? static_cast<float>(std::max(mChild->getWidth() - 1, 0)) : 0.0f;
}

float RangeSelector::GetMarkerPosition(float value) const
{
    return ChildX() + value * ChildSpan();
}

// Once BeginEdit has returned, EndEdit follows on both paths, so a throwing SetValue leaves no
// gesture open. The exception still travels on to the caller.
void RangeSelector::WriteInGesture(size_t index, float value)
{
    IParameterController& controller = GetParameterControllerAt(index);
    controller.BeginEdit();
    try
    {
        controller.SetValue(false, value);
    }
    catch (...)
    {
        controller.EndEdit();
        throw;
    }
    controller.EndEdit();
}

// Does nothing when there is no child or when the child is not an IDrawableComponent, as the cast
// then yields null.
void RangeSelector::SetChildDrawing(bool allowed)
{
    if (auto* drawable = dynamic_cast<IDrawableComponent*>(mChild))
        drawable->SetDrawingAllowed(allowed);
}

// ---- Build phases ----

void RangeSelector::UpdateAfterChildrenLoading()
{
    const std::string childName = getName().toStdString() + "_Child";
    mChild = GetChild(childName, false);
    if (mChild == nullptr)
        BRENVIK_THROW("Midi Zone should have a keyboard child name " + childName);
    // The second argument includes nested descendants, so a press on a part of the child is heard
    // as well.
    mChild->addMouseListener(this, true);
}

// The width at the end of the build becomes the reference for later resizes.
void RangeSelector::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    // An empty widget would scale the tolerance by a division by zero.
    if (getWidth() > 0)
        mReferenceWidth = getWidth();
    // The layouts made while building measured against no reference.
    UpdateGrabTolerance();
}

void RangeSelector::UpdateGrabTolerance()
{
    // With a reference of 600, a width of 1200 gives a reach of 20 pixels. The reference starts at
    // 1 and is replaced only by a positive width, so the divisor is never zero.
    mGrabTolerance = static_cast<float>(getWidth()) * 10.0f / static_cast<float>(mReferenceWidth);
}

void RangeSelector::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    UpdateGrabTolerance();
}

// ---- Mouse ----
// The events of the child and its descendants arrive here too; positions
// are taken in the widget's own coordinates, where the markers lie.

void RangeSelector::mouseDown(const juce::MouseEvent& e)
{
    RangeGuarded("RangeSelector::mouseDown", [&] { Grab(e); });
}

void RangeSelector::Grab(const juce::MouseEvent& e)
{
    // A press that misses both markers must not leave an earlier drag active.
    mDragging = false;
    const juce::Point<float> at = e.getEventRelativeTo(this).position;
    if (at.y > static_cast<float>(kGrabRows))
        return;
    // The comparison is strict: with a marker at 25 and a reach of 10, x = 34 grabs and x = 35
    // does not. The start is tested first and so wins when both markers are within reach.
    if (std::fabs(at.x - GetMarkerPosition(ValueAt(kRangeStartIndex))) < mGrabTolerance)
        mDraggedParamId = IdAt(kRangeStartIndex);
    else if (std::fabs(at.x - GetMarkerPosition(ValueAt(kRangeStopIndex))) < mGrabTolerance)
        mDraggedParamId = IdAt(kRangeStopIndex);
    else
        return;
    mDragging = true;
    // The child's drawing stays off until mouseUp gives it back.
    SetChildDrawing(false);
}

void RangeSelector::mouseDrag(const juce::MouseEvent& e)
{
    RangeGuarded("RangeSelector::mouseDrag", [&] { Drag(e); });
}

void RangeSelector::Drag(const juce::MouseEvent& e)
{
    if (mDragging)
    {
        const juce::Point<float> at = e.getEventRelativeTo(this).position;
        // A child one pixel wide (or none) has no span: every value is 0.
        const double span = std::max(static_cast<double>(ChildSpan()), 1.0);
        // The inverse of GetMarkerPosition: x = 40 over a child at 0 with a span of 100 gives 0.4.
        // Positions beyond the child are clamped to 0 or 1.
        auto value = static_cast<float>((static_cast<double>(at.x) - ChildX()) / span);
        value = std::clamp(value, 0.0f, 1.0f);
        // The pointer carries the other end once it passes it, so that the
        // start never passes the stop.
        if (mDraggedParamId == IdAt(kRangeStartIndex) && value > ValueAt(kRangeStopIndex))
            mDraggedParamId = IdAt(kRangeStopIndex);
        else if (mDraggedParamId == IdAt(kRangeStopIndex) && value < ValueAt(kRangeStartIndex))
            mDraggedParamId = IdAt(kRangeStartIndex);
        BRENVIK_LOG("gui", kLogNotice, "Drag (", getName().toStdString(), ": val = ", value, " for param ",
                    mDraggedParamId);
        // One event writes one end. After a handover the other end keeps the value it was last
        // given.
        WriteInGesture(mDraggedParamId == IdAt(kRangeStartIndex) ? kRangeStartIndex : kRangeStopIndex, value);
    }
    repaint();
}

void RangeSelector::mouseUp(const juce::MouseEvent&)
{
    mDragging = false;
    SetChildDrawing(true);
}

// ---- Parameters ----

void RangeSelector::ParamChanged(uint32_t paramId)
{
    // target is the end that receives the copy, source the index of the split parameter it is read
    // from. A change of the start or stop itself sets neither and just repaints.
    std::optional<size_t> target;
    size_t source = 0;
    if (mSplitStopId && paramId == *mSplitStopId)
    {
        target = kRangeStopIndex;
        source = 2;
    }
    else if (mSplitStartId && paramId == *mSplitStartId)
    {
        target = kRangeStartIndex;
        source = mSplitStopId ? 3 : 2;
    }
    if (target)
    {
        float value = ValueAt(source);
        // A stop below the start would be refused by the next build of the
        // editor: the copy is held inside the range the other end leaves.
        const float low = *target == kRangeStopIndex ? ValueAt(kRangeStartIndex) : 0.0f;
        const float high = *target == kRangeStopIndex ? 1.0f : ValueAt(kRangeStopIndex);
        // Negated so that NaN enters the branch too, where it is held at low. With the start at
        // 0.5, a split stop of 0.3 becomes 0.5.
        if (!(value >= low && value <= high))
        {
            const float held = value > high ? high : low;
            BRENVIK_LOG("gui", kLogWarning, "RangeSelector ", getName().toStdString(), ": split value ",
                        value, " of param ", paramId, " held at ", held);
            value = held;
        }
        mDraggedParamId = IdAt(*target);
        WriteInGesture(*target, value);
    }
    repaint();
}

// ---- Painting ----

void RangeSelector::PaintBorderHighlight(juce::Graphics& g)
{
    SmartComponent::PaintBorderHighlight(g);
    if (mChild == nullptr)
        return;
    // Positions are cut down to whole pixels. The left shade ends just before xs, while the right
    // one includes column xe, which a visible stop line then covers.
    const auto xs = static_cast<int>(GetMarkerPosition(ValueAt(kRangeStartIndex)));
    const auto xe = static_cast<int>(GetMarkerPosition(ValueAt(kRangeStopIndex)));
    g.setColour(juce::Colour(kRangeShadeColour));
    g.fillRect(0, 0, xs, getHeight());
    g.fillRect(xe, 0, getWidth() - xe, getHeight());
    // The markers come after the shade so that they lie on top of it.
    PaintMarker(g, kRangeStartIndex, xs, false);
    PaintMarker(g, kRangeStopIndex, xe, true);
}

void RangeSelector::PaintMarker(juce::Graphics& g, size_t index, int position, bool rightEdge)
{
    if (index < mMarkerImages.size())
    {
        const juce::Image& image = mMarkerImages[index];
        // A null picture leaves its end without a marker; there is no fallback to the triangle.
        if (!image.isValid())
            return;
        const int pw = image.getWidth();
        // The stop picture ends just before its position: 6 pixels wide at 75, it fills columns 69
        // to 74. The next line shifts a picture that would stick out of the widget back inside.
        // The height is stretched to the widget, the width is kept.
        const int left = rightEdge ? position - pw : position;
        const int x = left < 0 ? 0 : std::min(left, getWidth() - pw);
        // The shade's alpha would otherwise fade the picture.
        g.setOpacity(1.0f);
        g.drawImage(image, x, 0, pw, getHeight(), 0, 0, pw, image.getHeight(), false);
        return;
    }
    const auto p = static_cast<float>(position);
    juce::Path triangle;
    triangle.addTriangle(p - kRangeTriangleHalfWidth, 0.0f, p + kRangeTriangleHalfWidth, 0.0f, p,
                         kRangeTriangleHeight);
    g.setColour(mSelectorColour);
    g.fillPath(triangle);
    if (getHeight() > 0)
        g.fillRect(juce::Rectangle<float>(p, 0.0f, 1.0f, static_cast<float>(getHeight())));
}

} // namespace Brenvik::JuceBrenvikLib
