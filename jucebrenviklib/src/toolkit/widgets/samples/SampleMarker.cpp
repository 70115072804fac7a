/*
 * Draws and moves the start and end markers of a sample and its loop, laid over a sample display,
 * with extra lines for the tune and feedback positions. Positions are fractions of the sample in
 * mValues; PixelOf and ValueOf convert them for the current zoom. Changes come from the mouse,
 * from slots or from ParamChanged, are held to the marker order and the minimum gap, and are
 * written to the bound parameters. A changed value has to be stored first, then its handle
 * rebuilt, then Changed called, which publishes a new picture. The OpenGL code draws that
 * published picture, while DrawBackground builds its own when there is no OpenGL context.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/SampleMarker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <juce_opengl/juce_opengl.h>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Indexed by role, so the order must match the role numbers. The first four are the draggable
// markers, which loops elsewhere address as 0 to 3, sample markers before loop markers.
constexpr const char* kRoleTitles[SampleMarker::kRoleCount] = {
    "Sample Start", "Sample End", "Loop Start", "Loop End", "Loop Active", "Tune Position", "Feedback",
};

float ClampToUnit(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// Writes the point as t[0] + u * v0 + v * v1; it lies inside when u and v are not negative and add
// up to at most 1. For (0,0), (10,0), (0,10) the point (2,3) gives u 0.3 and v 0.2, inside, while
// (8,5) gives 0.5 and 0.8, outside. Points on an edge count as inside.
bool Contains(const std::array<juce::Point<float>, 3>& t, float px, float py)
{
    const juce::Point<float> v0 = t[2] - t[0];
    const juce::Point<float> v1 = t[1] - t[0];
    const juce::Point<float> v2 = juce::Point<float>(px, py) - t[0];
    const float d00 = v0.x * v0.x + v0.y * v0.y;
    const float d01 = v0.x * v1.x + v0.y * v1.y;
    const float d02 = v0.x * v2.x + v0.y * v2.y;
    const float d11 = v1.x * v1.x + v1.y * v1.y;
    const float d12 = v1.x * v2.x + v1.y * v2.y;
    const float denominator = d00 * d11 - d01 * d01;
    // A triangle without area, as with a component of zero height, contains nothing; this also
    // avoids dividing by zero.
    if (denominator == 0.0f)
        return false;
    const float u = (d11 * d02 - d01 * d12) / denominator;
    const float v = (d00 * d12 - d01 * d02) / denominator;
    return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
}

SampleMarker::Shape Rectangle(float x0, float y0, float x1, float y1, juce::Colour colour)
{
    // The corners go round the outline in order, which both the path and the triangle fan need to
    // fill the shape.
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, colour};
}

} // namespace

SampleMarker::SampleMarker(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds, const std::vector<std::string>& titles,
                           Settings settings)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mSettings(settings),
      mPicture(std::make_shared<std::vector<Shape>>())
{
    // A role holds the index of its parameter in the list, not the parameter id, and -1 when
    // unbound. If a title occurs twice, the later entry wins.
    mRoles.fill(-1);
    for (size_t i = 0; i < titles.size(); ++i)
        for (int role = 0; role < kRoleCount; ++role)
            if (titles[i] == kRoleTitles[role])
                mRoles[static_cast<size_t>(role)] = static_cast<int32_t>(i);

    RegisterSignal<void(double, double)>("OptimalZoom", e_void_double_double, &mOptimalZoom);
    // While constraints are off, ApplyMarkerValue returns at once, but ParamChanged still takes
    // over the parameters' values.
    RegisterSlot<void()>("DeactivateConstraints", e_void_void, [this] { mConstraintsOff = true; });
    RegisterSlot<void()>("ActivateConstraints", e_void_void, [this] { mConstraintsOff = false; });
    RegisterSlot<void(int, float)>("MarkerChanged", e_void_int_float,
                                   [this](int id, float value)
                                   {
                                       ApplyMarkerValue(id, false, value);
                                       Changed();
                                   });
    // The position in this array is the marker number stored in mHovered, with "NoHover" last for
    // kNoMarker. Hovering through a slot also selects the marker that mouseDrag and
    // mouseDoubleClick act on.
    const char* hoverSlots[] = {"TrimStartHover", "TrimEndHover", "LoopStartHover", "LoopEndHover",
                                "NoHover"};
    for (int marker = 0; marker <= kNoMarker; ++marker)
        RegisterSlot<void()>(hoverSlots[marker], e_void_void,
                             [this, marker]
                             {
                                 mHovered = marker;
                                 Changed();
                             });
    // With the lock on, ParamChanged takes over new values without correcting them.
    RegisterSlot<void(int)>("LockUpdate", e_void_int, [this](int lock) { mUpdateLock = lock != 0; });
    // The gap is kept as a fraction of the sample: 441 frames of 44100 give 0.01. It is capped at
    // 1, and an empty sample gives 0 instead of a division by zero. Markers already placed closer
    // together stay where they are until the next change.
    RegisterSlot<void(int)>("SampleLength", e_void_int,
                            [this](int frames)
                            {
                                mMinimumGap = frames < 1
                                                  ? 0.0f
                                                  : std::min(static_cast<float>(mSettings.minLoopFrames) /
                                                                 static_cast<float>(frames),
                                                             1.0f);
                            });
    // The same gap from a time: 10 ms at 44100 Hz are 441 frames, so 0.01 of a sample of 44100
    // frames. Both length slots write the same field, so the later call counts.
    RegisterSlot<void(double, double)>(
        "SampleLengthAndSR", e_void_double_double,
        [this](double frames, double rate)
        {
            mMinimumGap =
                frames < 1.0 ? 0.0f
                             : static_cast<float>(std::min(rate * 0.001 * mSettings.minLoopMs / frames, 1.0));
        });
    // Sends width first and start second, the order in which "NewZoom" takes them.
    RegisterSlot<void()>("SendOptimalZoom", e_void_void,
                         [this] { mOptimalZoom(mValues[1] - mValues[0], mValues[0]); });
    RegisterSlot<void(double, double)>("NewZoom", e_void_double_double,
                                       [this](double width, double start)
                                       {
                                           // Written as a negated comparison so that NaN is
                                           // refused too. PixelOf divides by the width, so zero
                                           // must not get through.
                                           if (!(width > 0.0) || !std::isfinite(start))
                                               return;
                                           mZoomStart = static_cast<float>(start);
                                           mZoomWidth = static_cast<float>(width);
                                           // Handles are stored in pixels and become stale when
                                           // the zoom changes.
                                           RebuildHandles();
                                       });
}

SampleMarker::~SampleMarker() = default;

SampleMarker* SampleMarker::Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    if (parameters.ids.empty())
        BRENVIK_THROW("Missing parameters for component '" + name + "' ");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const auto& constants = shared.GetNumericConstants();
    constexpr double kMax = std::numeric_limits<double>::max();
    // Both attributes describe the same minimum gap, one in frames and one in milliseconds.
    // Looking at element and style together also catches one being set in each.
    if (XMLUtils::GetAttribute("min-loop-w", node, style) != nullptr &&
        XMLUtils::GetAttribute("min-loop-w-in-ms", node, style) != nullptr)
        BRENVIK_THROW(
            "[SampleMarker] Attributesmin-loop-w and min-loop-w-in-ms are exclusive for component " + name);
    Settings settings;
    const auto number = [&](const char* attribute, double absent) {
        return XMLUtils::GetOptionalAttributeWithMax<double>(attribute, node, style, absent, constants, kMax);
    };
    const auto colour = [&](const char* attribute, juce::Colour absent)
    { return AColour::GetOptionalColourAttribute(attribute, node, style, shared).value_or(absent); };
    const auto flag = [&](const char* attribute, bool absent)
    { return XMLUtils::GetAttributeBool(attribute, node, style, absent, constants); };
    // Clamped before the cast, because converting a double outside the range of int32_t is
    // undefined behaviour.
    settings.minLoopFrames = static_cast<int32_t>(std::clamp(number("min-loop-w", 0.0), 0.0, 2147483647.0));
    settings.minLoopMs = static_cast<float>(number("min-loop-w-in-ms", 1.0));
    settings.handleRatio = static_cast<float>(number("marker-height-ratio", 0.15));
    // An absent colour keeps the default that Settings already holds.
    settings.sampleColour = colour("sample-marker-color", settings.sampleColour);
    settings.loopColour = colour("loop-marker-color", settings.loopColour);
    settings.fillOutside = flag("fill-outside-markers", true);
    settings.hideInactiveLoop = flag("hide-loop-markers-when-unactive", false);
    settings.hoverColour = colour("marker-hover-color", settings.hoverColour);
    settings.preserveLoopSize = flag("preserve-loop-size", false);
    settings.bottomLine = flag("with-bottom-line", false);
    settings.loopFillColour = colour("loop-fill-color", settings.loopFillColour);
    settings.fullLoopHandles =
        XMLUtils::GetAttributeWithConstants(shared, "loop-markers-shape", "", node, style, "half") == "full";
    return new SampleMarker(name, shared.mGenerator, parameters.ids, parameters.names, settings);
}

// With a width of 200 pixels and a zoom from 0.25 over 0.5, the value 0.5 lands on pixel 100.
// Values outside the zoomed range give pixels below 0 or beyond the width; callers rely on that to
// place shapes out of view.
float SampleMarker::PixelOf(float value) const
{
    return (value - mZoomStart) * static_cast<float>(getWidth()) / mZoomWidth;
}

// The inverse of PixelOf, clamped to the sample: pixel 100 in the same view gives 0.5 again. A
// component without width yields 0 instead of a division by zero.
float SampleMarker::ValueOf(float pixel) const
{
    const auto width = static_cast<float>(getWidth());
    return width > 0.0f ? ClampToUnit(pixel * mZoomWidth / width + mZoomStart) : 0.0f;
}

float SampleMarker::ReadRole(int role) const
{
    // The binding is tested first, because an unbound role's -1 would turn into a huge index when
    // cast to size_t.
    const IParameterController* controller =
        IsBound(role) ? FindControllerAt(static_cast<size_t>(mRoles[static_cast<size_t>(role)])) : nullptr;
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

void SampleMarker::WriteRole(int role, float value, bool notify)
{
    if (!IsBound(role))
        return;
    const int32_t id = GetParamIdFromIdx(mRoles[static_cast<size_t>(role)]);
    if (id >= 0)
        SetParamValue(id, notify, value);
}

// Sample handles sit at the top edge and loop handles at the bottom; start handles point right and
// end handles left. The size follows the height: 100 pixels at a ratio of 0.15 give f = 15. A full
// loop handle has its tip at 92.5, halfway up, and a half one at 100, on the bottom edge. Reads
// mValues, so the value must be stored before the call.
void SampleMarker::BuildHandle(int marker)
{
    const float x = PixelOf(mValues[static_cast<size_t>(marker)]);
    const auto h = static_cast<float>(getHeight());
    const float f = h * mSettings.handleRatio;
    const float y3 = mSettings.fullLoopHandles ? h - f / 2.0f : h;
    auto& t = mHandles[static_cast<size_t>(marker)];
    switch (marker)
    {
    case kSampleStart:
        t = {{{x, f}, {x + f, f / 2.0f}, {x, 0.0f}}};
        break;
    case kSampleEnd:
        t = {{{x, f}, {x - f, f / 2.0f}, {x, 0.0f}}};
        break;
    case kLoopStart:
        t = {{{x, h - f}, {x, h}, {x + f, y3}}};
        break;
    default:
        t = {{{x, h - f}, {x, h}, {x - f, y3}}};
        break;
    }
}

void SampleMarker::RebuildHandles()
{
    for (int marker = 0; marker < 4; ++marker)
        BuildHandle(marker);
    Changed();
}

void SampleMarker::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    RebuildHandles();
}

// The handles are tried first. If none is hit, a marker's line can be grabbed from less than one
// handle size away: the upper half of the component then picks sample markers and the lower half
// loop markers, or sample markers everywhere while the loop is hidden.
int SampleMarker::FindMarkerAt(float px, float py) const
{
    const bool loopHidden = LoopHidden();
    const auto h = static_cast<float>(getHeight());
    int found = kNoMarker;
    for (int marker = 0; marker < 4 && found == kNoMarker; ++marker)
        if ((marker < 2 || !loopHidden) && Contains(mHandles[static_cast<size_t>(marker)], px, py))
            found = marker;
    if (found == kNoMarker)
    {
        const int first = loopHidden || py <= h / 2.0f ? kSampleStart : kLoopStart;
        for (int marker = first; marker < first + 2 && found == kNoMarker; ++marker)
            if (std::abs(PixelOf(mValues[static_cast<size_t>(marker)]) - px) < h * mSettings.handleRatio)
                found = marker;
    }
    // Stacked markers: the one that can move away is taken.
    const float xs = PixelOf(mValues[0]);
    // A start marker at the left edge with the end on top of it cannot move left and has no room
    // to the right, so the end marker is handed out.
    if (found == kSampleStart && xs == 0.0f && PixelOf(mValues[1]) <= xs + 1.5f)
        found = kSampleEnd;
    // Loop start is kept only if more than 1.5 pixels separate it from the loop end, or from the
    // sample start on its left. With the sample start at 0, loop start at 1 and loop end at 2 it
    // is boxed in, and loop end is taken.
    if (found == kLoopStart &&
        !(PixelOf(mValues[2]) + 1.5f < PixelOf(mValues[3]) || xs + 1.5f < PixelOf(mValues[2])))
        found = kLoopEnd;
    return found;
}

bool SampleMarker::hitTest(int x, int y)
{
    bool allowsSelf = false;
    bool allowsChildren = false;
    getInterceptsMouseClicks(allowsSelf, allowsChildren);
    if (!allowsSelf)
        return SmartComponent::hitTest(x, y);
    // Points away from the markers are refused, so the mouse events there go to whatever lies
    // behind this overlay.
    return FindMarkerAt(static_cast<float>(x), static_cast<float>(y)) != kNoMarker;
}

void SampleMarker::mouseMove(const juce::MouseEvent& e)
{
    // JUCE sends no mouseMove while a button is held, so the marker found here stays the one being
    // dragged, even when the pointer crosses another.
    mHovered = FindMarkerAt(e.position.x, e.position.y);
    setMouseCursor(mHovered != kNoMarker ? juce::MouseCursor::LeftRightResizeCursor
                                         : juce::MouseCursor::NormalCursor);
    Changed();
}

void SampleMarker::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mHovered = kNoMarker;
    Changed();
}

void SampleMarker::mouseDrag(const juce::MouseEvent& e)
{
    if (mHovered == kNoMarker)
        return;
    float v = ValueOf(e.position.x);
    const float g = mMinimumGap;
    float& s = mValues[0];
    float& end = mValues[1];
    float& ls = mValues[2];
    float& le = mValues[3];
    // The sample markers push the loop markers in front of them.
    const auto pushLoop = [&](int role, float& value, float target)
    {
        if (!IsBound(role) || target == value)
            return;
        WriteRole(role, target);
        value = target;
        BuildHandle(role);
        mLoopMovedWhileInactive = !mLoopActive;
    };
    switch (mHovered)
    {
    case kSampleStart:
        // With a gap of 0.1, a loop from 0.2 to 0.4 and the start dragged to 0.5, loop start
        // becomes 0.5 and loop end 0.6. If the loop size of 0.2 is to be preserved, the next step
        // makes loop end 0.7, limited by the sample end. It uses ls, so loop start has to be
        // pushed first.
        v = std::min({v, end - g, 1.0f});
        pushLoop(kLoopStart, ls, std::max(v, ls));
        pushLoop(kLoopEnd, le, std::max(v + g, le));
        if (mSettings.preserveLoopSize && IsBound(kLoopEnd))
        {
            le = std::min(ls + mLoopSize, end);
            WriteRole(kLoopEnd, le);
            BuildHandle(kLoopEnd);
        }
        break;
    case kSampleEnd:
        // Dragged to 0.4 with a gap of 0.1 and a loop from 0.5 to 0.7, the end pulls the loop back
        // to 0.3 and 0.4.
        v = v < s + g ? std::max(s + g, 0.0f) : std::min(v, 1.0f);
        pushLoop(kLoopStart, ls, std::min(ls, v - g));
        pushLoop(kLoopEnd, le, std::min(le, v));
        break;
    case kLoopStart:
        v = std::max(v, s);
        // The loop end travels along and is moved before v is limited against it. For a loop size
        // of 0.2, a sample end of 1 and a gap of 0.1, a drag to 0.95 puts loop end at 1 and loop
        // start at 0.9.
        if (mSettings.preserveLoopSize && IsBound(kLoopEnd))
        {
            le = std::min(v + mLoopSize, end);
            WriteRole(kLoopEnd, le);
            BuildHandle(kLoopEnd);
        }
        v = std::min(v, std::max(le - g, 0.0f));
        break;
    default:
        v = std::min(v, end);
        // Comes after the limit at the sample end, so the distance to loop start wins if both
        // cannot be met.
        v = std::max(v, std::min(ls + g, 1.0f));
        break;
    }
    mValues[static_cast<size_t>(mHovered)] = v;
    BuildHandle(mHovered);
    // A marker without a parameter moves on screen only; the lookup logs it.
    const int32_t id = GetParamIdFromIdx(mRoles[static_cast<size_t>(mHovered)]);
    if (id >= 0)
        SetParamValue(id, /*notify=*/false, v);
    // le and ls refer into mValues and already hold the new positions here. A loop squeezed
    // against the sample end therefore keeps its smaller size in later drags.
    mLoopSize = std::max(le - ls, g);
    Changed();
}

void SampleMarker::mouseDoubleClick(const juce::MouseEvent& e)
{
    SmartComponent::mouseDoubleClick(e);
    if (mHovered == kNoMarker || !IsBound(mHovered))
        return;
    const int32_t id = GetParamIdFromIdx(mRoles[static_cast<size_t>(mHovered)]);
    const IParameterController* controller =
        FindControllerAt(static_cast<size_t>(mRoles[static_cast<size_t>(mHovered)]));
    // Forced, because ApplyMarkerValue would otherwise not write a default that needs no
    // correction, and the parameter would keep its old value.
    if (id >= 0 && controller != nullptr)
        ApplyMarkerValue(id, true, controller->GetDefaultValue());
}

// Applies a value that did not come from a drag: finds the marker bound to paramId, limits the
// value against its neighbours and pushes loop markers out of the way. Unknown parameters, roles
// other than the four markers, and values that are not finite are ignored.
void SampleMarker::ApplyMarkerValue(int32_t paramId, bool forced, float value)
{
    const int32_t index = GetParamIdxFromId(paramId);
    if (index < 0 || mConstraintsOff || !std::isfinite(value))
        return;
    int role = -1;
    for (int r = 0; r < 4; ++r)
        if (mRoles[static_cast<size_t>(r)] == index)
            role = r;
    if (role < 0)
        return;
    const float g = mMinimumGap;
    float& s = mValues[0];
    float& e = mValues[1];
    float& ls = mValues[2];
    float& le = mValues[3];
    const auto push = [&](int pushed, float& current, float target)
    {
        if (!IsBound(pushed) || target == current)
            return;
        WriteRole(pushed, target);
        current = target;
        BuildHandle(pushed);
    };
    float w = value;
    switch (role)
    {
    case kSampleStart:
        // The upper bound is kept at 0 or more, since std::clamp requires it not to lie below the
        // lower one. With the end at 0.8 and a gap of 0.1, a value of 0.9 becomes 0.7.
        w = std::clamp(value, 0.0f, std::max(e - g, 0.0f));
        push(kLoopStart, ls, std::max(w, ls));
        push(kLoopEnd, le, std::max(w, le));
        s = w;
        break;
    case kSampleEnd:
        // Likewise the lower bound is capped at 1 for std::clamp, when start plus gap would pass
        // the end of the sample.
        w = std::clamp(value, std::min(s + g, 1.0f), 1.0f);
        push(kLoopEnd, le, std::min(w, le));
        push(kLoopStart, ls, std::min(w, ls));
        e = w;
        break;
    case kLoopStart:
        w = std::max(std::min(le - g, value), s);
        ls = w;
        break;
    default:
        w = std::min(std::max(ls + g, value), e);
        le = w;
        break;
    }
    BuildHandle(role);
    // A value accepted as it came is not written back; a corrected one is, so that the parameter
    // agrees with the marker on screen.
    if (forced || w != value)
        SetParamValue(paramId, false, w);
    Changed();
}

void SampleMarker::ParamChanged(uint32_t paramId)
{
    const int32_t index = GetParamIdxFromId(static_cast<int32_t>(paramId));
    if (index < 0)
        return;
    // An unbound role holds -1 and cannot equal index, which is 0 or more from here on.
    if (index == mRoles[kLoopActive])
    {
        const bool wasActive = mLoopActive;
        mLoopActive = ReadRole(kLoopActive) > 0.0f;
        // A loop pushed while hidden starts over on the trimmed part.
        if (mSettings.hideInactiveLoop && !wasActive && mLoopMovedWhileInactive && mLoopActive)
        {
            // The flag is cleared after this reset, so switching the loop off and on again leaves
            // it alone unless it was pushed in between.
            WriteRole(kLoopStart, mValues[0], true);
            WriteRole(kLoopEnd, mValues[1], true);
            mLoopMovedWhileInactive = false;
        }
        Changed();
        return;
    }
    // These two positions are only drawn; they take no part in the limits between markers.
    if (index == mRoles[kFeedback] || index == mRoles[kTunePosition])
    {
        (index == mRoles[kFeedback] ? mFeedbackPosition : mTunePosition) =
            ReadRole(index == mRoles[kFeedback] ? kFeedback : kTunePosition);
        Changed();
        return;
    }
    // Reads the other markers again too, so that the limits below are checked against current
    // neighbours. Unbound markers keep their value, where ReadRole would have reset them to 0.
    for (int marker = 0; marker < 4; ++marker)
    {
        if (!IsBound(marker))
            continue;
        mValues[static_cast<size_t>(marker)] = ReadRole(marker);
        BuildHandle(marker);
    }
    if (mUpdateLock)
        return;
    // If writing a corrected parameter leads back into this method, the nested call stops after
    // reading the values, and the outer one finishes the correction and the redraw.
    mUpdateLock = true;
    const IParameterController* controller = FindControllerAt(static_cast<size_t>(index));
    ApplyMarkerValue(static_cast<int32_t>(paramId), false,
                     controller != nullptr ? controller->GetValue() : 0.0f);
    mUpdateLock = false;
    // Lets a loop set from outside define the size that later drags preserve.
    mLoopSize = std::max(mValues[3] - mValues[2], mMinimumGap);
    Changed();
}

// Lists the shapes from back to front: shading of the trimmed parts, loop fill, markers with their
// handles, bottom line, then the tune and feedback lines. Without a positive size the list is
// empty.
std::vector<SampleMarker::Shape> SampleMarker::MakePicture() const
{
    std::vector<Shape> shapes;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    if (!(w > 0.0f) || !(h > 0.0f))
        return shapes;
    // At least one physical pixel of the OpenGL target.
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    // At a scale of 0.2 the line would be 0.4 units wide; with a pixelScale of 2 it is widened to
    // 0.5, one physical pixel.
    float markerWidth = 2.0f * GetScale();
    if (context != nullptr && context->pixelScale > 0.0f)
        markerWidth = std::max(markerWidth, 1.0f / context->pixelScale);
    const float half = markerWidth / 2.0f;
    const float xs = PixelOf(mValues[0]);
    const float xe = PixelOf(mValues[1]);
    if (mSettings.fillOutside)
    {
        juce::Colour outside = GetCurrentDrawable().GetForeground().GetColour();
        // This fully transparent white is treated as "no colour set", and likewise for the loop
        // fill and hover colours below.
        if (outside.getARGB() == 0x00FFFFFFu)
            outside = juce::Colour(0x33D3D3D3u);
        // When the view is zoomed past a marker, xs is negative or xe exceeds w, and the rectangle
        // falls outside the component.
        shapes.push_back(Rectangle(0.0f, 0.0f, xs, h, outside));
        shapes.push_back(Rectangle(xe, 0.0f, w, h, outside));
    }
    const bool loopHidden = LoopHidden();
    if (!loopHidden && mSettings.loopFillColour.getARGB() != 0x00FFFFFFu)
    {
        const float ls = PixelOf(mValues[2]);
        const float le = PixelOf(mValues[3]);
        if (le >= 0.0f && ls <= w)
            shapes.push_back(Rectangle(ls, 0.0f, le, h, mSettings.loopFillColour));
    }
    for (int marker = 0; marker < 4; ++marker)
    {
        if (marker >= 2 && loopHidden)
            continue;
        juce::Colour colour = marker < 2 ? mSettings.sampleColour : mSettings.loopColour;
        if (mHovered == marker)
            colour = mSettings.hoverColour.getARGB() != 0x00FFFFFFu
                         ? mSettings.hoverColour
                         : colour.interpolatedWith(juce::Colours::white, 0.5f);
        // Applied after the hover colour, so an inactive loop marker stays translucent, at 0x66 of
        // 0xFF or 40 percent, under the mouse as well.
        if (marker >= 2 && !mLoopActive)
            colour = colour.withAlpha(static_cast<juce::uint8>(0x66));
        const float x = PixelOf(mValues[static_cast<size_t>(marker)]);
        shapes.push_back(Rectangle(x - half, 0.0f, x + half, h, colour));
        const auto& t = mHandles[static_cast<size_t>(marker)];
        shapes.push_back({{t[0], t[1], t[2]}, colour});
    }
    if (mSettings.bottomLine && xe >= 0.0f && xs <= w)
        shapes.push_back(Rectangle(xs, h - markerWidth, xe, h, mSettings.sampleColour));
    if (IsBound(kTunePosition))
    {
        const float x = PixelOf(mTunePosition);
        shapes.push_back(Rectangle(x - half, 0.0f, x + half, h, juce::Colours::white.withAlpha(0.4f)));
    }
    // A feedback position at either end of the sample is not drawn.
    if (mFeedbackPosition != 0.0f && mFeedbackPosition != 1.0f)
    {
        const float x = PixelOf(mFeedbackPosition);
        shapes.push_back(Rectangle(x - half, 0.0f, x + half, h, mSettings.sampleColour.withAlpha(0.8f)));
    }
    return shapes;
}

const DeclarativeUI::AttributesMap& SampleMarker::GetAttributesMap() const
{
    using DeclarativeUI::AttributesMap;
    using DeclarativeUI::WrapGetter;
    using DeclarativeUI::WrapSetter;
    constexpr DeclarativeUI::classic_function_tag own;
    // The sample colour governs both sample markers, the loop colour both
    // loop markers; the picture is rebuilt when a colour changes.
    const auto colourEntry = [own](juce::Colour Settings::*member)
    {
        // Getter and setter copy the member pointer and receive the marker as an argument. They
        // hold no reference to this object, which matters because the map below is static and
        // shared by the instances of the class.
        return std::pair{WrapGetter([member](const SampleMarker& m) { return m.mSettings.*member; }, own),
                         WrapSetter(
                             [member](SampleMarker& m, juce::Colour colour)
                             {
                                 // Setting the same colour again skips the rebuild of the picture
                                 // and the repaint.
                                 if (m.mSettings.*member == colour)
                                     return;
                                 m.mSettings.*member = colour;
                                 m.Changed();
                             },
                             own)};
    };
    static const AttributesMap map = [&]
    {
        AttributesMap result("samplemarker", SmartComponent::GetAttributesMap());
        const std::pair<const char*, juce::Colour Settings::*> colours[] = {
            {"sample-marker-color", &Settings::sampleColour},
            {"loop-marker-color", &Settings::loopColour},
            {"marker-hover-color", &Settings::hoverColour},
            {"loop-fill-color", &Settings::loopFillColour},
        };
        const Settings defaults;
        for (const auto& [name, member] : colours)
        {
            auto [getter, setter] = colourEntry(member);
            result.DefAccessors(name, std::move(getter), std::move(setter), defaults.*member);
        }
        return result;
    }();
    return map;
}

void SampleMarker::Changed()
{
    // Built before the lock is taken, so the render thread waits only for the exchange of a
    // pointer. It needs values and handles that are up to date, hence its place as the last step
    // of a change.
    auto picture = std::make_shared<std::vector<Shape>>(MakePicture());
    {
        const std::lock_guard<std::mutex> lock(mPictureLock);
        mPicture = std::move(picture);
    }
    repaint();
    TriggerOpenGLRepaint();
}

void SampleMarker::DrawBackground(juce::Graphics& g)
{
    // An overlay: its drawable's colours only shade the trimmed parts. With an OpenGL context the render
    // thread draws the markers.
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    if (context != nullptr && context->openGL != nullptr)
        return;
    for (const Shape& shape : MakePicture())
    {
        juce::Path path;
        // The first point opens the outline and the others extend it, so rectangles and triangles
        // go through the same loop.
        for (size_t i = 0; i < shape.points.size(); ++i)
            i == 0 ? path.startNewSubPath(shape.points[i]) : path.lineTo(shape.points[i]);
        path.closeSubPath();
        g.setColour(shape.colour);
        g.fillPath(path);
    }
}

void SampleMarker::RenderOpenGLContent()
{
    using namespace juce::gl;
    std::shared_ptr<const std::vector<Shape>> picture;
    {
        // The lock covers just the copy of the pointer. Changed puts a new vector in place and
        // leaves the published one unmodified, so drawing can go on without the lock, and the copy
        // keeps the vector alive meanwhile.
        const std::lock_guard<std::mutex> lock(mPictureLock);
        picture = mPicture;
    }
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // Maps component coordinates with y growing downwards, as the shapes use them. It multiplies
    // the matrix saved by the push above, which the pop after drawing restores.
    glOrtho(0.0, getWidth(), getHeight(), 0.0, -1.0, 1.0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const Shape& shape : *picture)
    {
        glColor4f(shape.colour.getFloatRed(), shape.colour.getFloatGreen(), shape.colour.getFloatBlue(),
                  shape.colour.getFloatAlpha());
        // A fan fills convex outlines only, which holds for the rectangles and triangles that
        // MakePicture produces.
        glBegin(GL_TRIANGLE_FAN);
        for (const juce::Point<float>& point : shape.points)
            glVertex2f(point.x, point.y);
        glEnd();
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace Brenvik::JuceBrenvikLib
