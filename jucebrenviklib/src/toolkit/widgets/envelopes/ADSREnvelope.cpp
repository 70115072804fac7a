/*
 * Edits an envelope as five draggable points and up to three bendable segments, each tied to
 * parameters by role. A parameter change enters through ParamChanged, UpdateCachedValue turns it
 * into pixels in mCached, and PlaceAll adds these up into mCentres and moves the children. A drag
 * runs the other way: PointDragged turns pixels into fractions and WriteRole hands them to the
 * controllers, between BeginGesture and EndGesture. The cached pixels depend on the editor's size,
 * the point size and mSustainWidth, so UpdateChildrenBounds has to settle those before it fills
 * the cache.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/ADSREnvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/math/mapping/PotardMapping.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr int32_t kAdsrPointReferenceSize = 26;
constexpr float kAdsrDefaultMaxCurvature = 0.95f;
// Curvatures smaller than this are cached as exactly 0, a straight line.
constexpr float kAdsrStraight = 0.00001f;
// Marks a cache entry as not yet filled. It differs from any computed pixel value, so the first
// update of a role counts as a change.
constexpr float kAdsrNotComputed = std::numeric_limits<float>::max();
constexpr int kAdsrSegmentSide = 50;

// The level role of each point, and the time role that ends at it.
constexpr ADSREnvelope::Role kAdsrLevelOfPoint[ADSREnvelope::kPointCount] = {
    ADSREnvelope::kAmplitudeStart, ADSREnvelope::kInitialPeak, ADSREnvelope::kPeak, ADSREnvelope::kSustain,
    ADSREnvelope::kReleaseLevel};
// Point 0 has no time, hence -1. RoleController answers null for it and BeginGesture skips it, so
// the entry can be passed on without a check.
constexpr int32_t kAdsrTimeOfPoint[ADSREnvelope::kPointCount] = {
    -1, ADSREnvelope::kDelay, ADSREnvelope::kAttack, ADSREnvelope::kDecay, ADSREnvelope::kRelease};

// Roles cached as a height in pixels above the bottom edge. kFeedbackValue is among them, so it
// shares the scale of the points, while kFeedbackPosition is not and stays a fraction from 0 to 1.
bool AdsrIsLevel(int32_t role)
{
    return role == ADSREnvelope::kSustain || role == ADSREnvelope::kPeak ||
           role == ADSREnvelope::kInitialPeak || role == ADSREnvelope::kReleaseLevel ||
           role == ADSREnvelope::kAmplitudeStart || role == ADSREnvelope::kFeedbackValue;
}

bool AdsrIsTime(int32_t role)
{
    return role == ADSREnvelope::kAttack || role == ADSREnvelope::kDecay || role == ADSREnvelope::kRelease ||
           role == ADSREnvelope::kDelay;
}

bool AdsrIsCurve(int32_t role)
{
    return role == ADSREnvelope::kAttackCurve || role == ADSREnvelope::kDecayCurve ||
           role == ADSREnvelope::kReleaseCurve;
}

// A division by an empty span gives an infinity or NaN, and both still end within 0 to 1 here;
// std::clamp would let NaN through.
float AdsrClamp01(float v)
{
    // NaN reads as 0.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

bool AdsrFineDrag(const juce::MouseEvent& e)
{
    return e.mods.isPopupMenu() || e.mods.isCtrlDown();
}

// The upper end of a parameter's real range.
float AdsrRangeTop(const MappingTools::PotardMapping& mapping)
{
    // Both ends are compared because a flipped mapping has its larger plain value at normalized 0.
    return std::max(mapping.ToPlain(0.0f), mapping.ToPlain(1.0f));
}

float AdsrRangeBottom(const MappingTools::PotardMapping& mapping)
{
    return std::min(mapping.ToPlain(0.0f), mapping.ToPlain(1.0f));
}

} // namespace

// The position of a name is its role number: Create matches the parameters against this list, and
// the ids that come back are indexed by role. A new or moved name therefore needs the same change
// in the Role enum. The three curve names must stay together and in this order, since segment i
// uses the role kAttackCurve + i.
const std::vector<std::string>& ADSREnvelope::RoleNames()
{
    static const std::vector<std::string> names{"attack",
                                                "decay",
                                                "sustain",
                                                "release",
                                                "delay",
                                                "att_curve",
                                                "dec_curve",
                                                "rel_curve",
                                                "peak",
                                                "initialPeak",
                                                "releaseLevel",
                                                "feedback_current_phase",
                                                "feedback_phase_position",
                                                "edited_point",
                                                "amplitudeStart",
                                                "feedback_value"};
    return names;
}

ADSREnvelope::ADSREnvelope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlledWithParamList(generator, paramIds, this)
{
    mCached.fill(kAdsrNotComputed);
    mHasDelay = IsBound(kDelay);
    // The start level can be edited only when a delay is bound as well; an amplitudeStart
    // parameter alone still sets the height of point 0 but gives it no handle.
    mStartLevelEditable = mHasDelay && IsBound(kAmplitudeStart);
    for (size_t i = 0; i < kPointCount; ++i)
    {
        // The index given here comes back in PointPressed, PointDragged and PointReleased, where
        // it selects the time and level roles. Ownership stays with mPoints; the component tree
        // holds a plain pointer.
        auto point =
            std::make_unique<DraggablePoint>("Point " + std::to_string(i), this, static_cast<int32_t>(i),
                                             juce::Point<int>(), kAdsrPointReferenceSize);
        addAndMakeVisible(*point);
        mPoints.push_back(std::move(point));
    }
}

ADSREnvelope::~ADSREnvelope()
{
    // An editor destroyed in the middle of a drag still owes its controllers an EndEdit, and this
    // has to happen while the members are alive.
    DeclarativeUI::GuardCallback("ADSREnvelope::~ADSREnvelope", [this] { EndGesture(); });
    // Runs backwards so that a removal does not shift the indexes still to come. Removing only
    // detaches the children; the unique_ptr members delete them afterwards.
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent(i);
    mSendLastPtPositionSignal.disconnect_all_slots();
}

// Builds an editor from its XML node. The parameter ids are resolved first, as the constructor
// needs them, and the unique_ptr frees the half-built editor if a check below throws. On success
// the caller receives the raw pointer and with it the ownership.
ADSREnvelope* ADSREnvelope::Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(node, shared);
    const int32_t index = read.Integer("index", -1, std::numeric_limits<int32_t>::max());
    const std::string sustainStyle = read.Text("sustain-style", "none");
    SustainStyle style = SustainStyle::None;
    float sustainSize = 1.0f;
    // Any other text leaves the style at None without an error, unlike feedback-type below, which
    // throws on an unknown word. A sustain-size has an effect only with the line style.
    if (sustainStyle == "img")
    {
        style = SustainStyle::Image;
    }
    else if (sustainStyle == "line")
    {
        style = SustainStyle::Line;
        sustainSize = read.Number("sustain-size", 1.0f);
    }
    const bool usingRates = read.Flag("using-rates", false);
    const bool linearTime = read.Flag("linear-time", true);
    const bool shiftDrag = read.Flag("shift-drag-enable", false);
    const bool drawGlow = read.Flag("draw-glow", true);
    const bool fillBelow = read.Flag("fill-below", true);
    const bool prettyAlpha = read.Flag("pretty-alpha", false);
    const bool bipolar = read.Flag("bipolar", false);
    const float lineThickness = read.Number("line-thickness", 4.0f);
    const float prettyAlphaAmount = read.Number("pretty-alpha-amount", 0.3f);

    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const std::vector<uint32_t> ids =
        GetParamIdsFromNames(nullptr, kRoleCount, RoleNames(), parameters.ids, parameters.names);
    auto editor = std::make_unique<ADSREnvelope>(name, shared.mGenerator, ids);
    // These four roles are the ones a node has to bind. The others may be absent, which is why the
    // code asks IsBound or tests RoleController for null.
    for (const int32_t role : {kAttack, kDecay, kSustain, kRelease})
        editor->CheckRequiredParam(name, static_cast<size_t>(role));
    // UpdateCachedValue reads the phase with GetDiscreteIndex, so a continuous parameter is turned
    // away here.
    if (const IParameterController* phase = editor->RoleController(kFeedbackPhase);
        phase != nullptr && !phase->IsDiscrete())
        BRENVIK_THROW("[ADSR] Feedback Current Phase must be discrete");
    if (editor->IsBound(kFeedbackValue) && editor->IsBound(kFeedbackPosition))
        BRENVIK_THROW("(" + name + ") can't use both feedback_value and feedback_phase_position");

    ADSREnvelope& e = *editor;
    e.mIndex = index;
    e.mSustainStyle = style;
    e.mSustainSize = sustainSize;
    e.mUsingRates = usingRates;
    e.mLinearTime = linearTime;
    e.mShiftDragEnable = shiftDrag;
    e.mDrawGlow = drawGlow;
    e.mFillBelow = fillBelow;
    e.mPrettyAlpha = prettyAlpha;
    e.mBipolar = bipolar;
    e.mLineThickness = lineThickness;
    e.mPrettyAlphaAmount = prettyAlphaAmount;

    // The lambdas capture e, which refers to the editor itself and not to the unique_ptr, so they
    // stay valid after release() for as long as the editor lives.
    e.RegisterSlot("adsrenvelope_status", e_void_int_int,
                   std::function<void(int, int)>(
                       [&e](int editorNumber, int state)
                       {
                           // The message counts editors from 0 and the index attribute from 1:
                           // number 0 addresses the editor with index 1, and the others ignore it.
                           if (e.mIndex == editorNumber + 1)
                               e.SetDisplayState(state);
                       }));
    e.RegisterSignal("SendLastPtPosition", e_void_double, &e.mSendLastPtPositionSignal);
    e.RegisterSlot("LastPtPositionAsked", e_void_void,
                   std::function<void()>([&e] { e.SendLastPointPosition(); }));
    e.RegisterSlot("SetPointInnerDotColor", e_void_string,
                   std::function<void(const std::string&)>([&e](const std::string& text)
                                                           { e.SetPointInnerDotColour(text); }));

    // The look has to be read into the editor before ApplyPointLook copies it to the points, which
    // the constructor has already made.
    DraggablePoint::GetPointAttribute(e, node, shared);
    e.ApplyPointLook();
    e.mDefaultColour = read.Colour("default-color", e.mDefaultColour);
    e.mHighlightColour = read.Colour("hl-color", e.mHighlightColour);
    if (read.Find("fake-decay-release-curve") != nullptr)
        e.mFakeDecayReleaseCurve = read.Number("fake-decay-release-curve", 0.0f);
    e.mFakeReleaseCurve = read.Number("fake-release-curve", 0.0f);
    e.mCurveScale = read.Number("curve-scale", 1.0f);
    e.mWidgetsScale = read.Number("widgets-scale", 1.0f);
    e.mAllowCurveEdition = read.Flag("allow-curve-edition", false);
    e.mGridColour = read.Colour("grid-color", e.mGridColour);
    constexpr int32_t kMaxGrid = 4096;
    // The lower limit is applied before the cast, because a negative count would turn into a huge
    // unsigned one: -1 would become 4294967295.
    e.mHorizontalGrid = static_cast<uint32_t>(std::max(1, read.Integer("horizontal-grid", 1, kMaxGrid)));
    e.mVerticalGrid = static_cast<uint32_t>(std::max(1, read.Integer("vertical-grid", 1, kMaxGrid)));
    e.mSegmentPointColour = read.Colour("seg-pt-color", e.mSegmentPointColour);
    e.mFeedbackColour = read.Colour("feedback-color", e.mFeedbackColour);
    e.mFeedbackWidth = read.Number("feedback-width", -1.0f);
    // This default and the next depend on mWidgetsScale, so widgets-scale must have been read by
    // now. A scale of 0.5 gives a feedback point of 12.8 and a point size of 32.
    e.mFeedbackPointSize = read.Number("feedback-point-size", e.mWidgetsScale * 25.6f);
    e.mPointSize = read.Number("point-size", e.mWidgetsScale * 64.0f);
    const std::string feedback = read.Text("feedback-type", "");
    if (feedback == "smooth-scanner")
        e.mFeedbackType = kSmoothScanner;
    else if (feedback == "hard-scanner")
        e.mFeedbackType = kHardScanner;
    else if (feedback == "vertical-bar")
        e.mFeedbackType = kVerticalBar;
    else if (feedback.empty())
        e.mFeedbackType = kNoFeedback;
    else
        BRENVIK_THROW("[ADSR] Unknown feedback type " + feedback);

    e.IViewControlled::InitFromXML(node, name, shared, parameters, false);
    // With "param-tooltip-popup", a dragged point's readout shows beside it.
    ParamTooltipManager::AddComponent(&e, e, shared.mParamTooltipManager, parameters);
    return editor.release();
}

const DeclarativeUI::AttributesMap& ADSREnvelope::GetAttributesMap() const
{
    using DeclarativeUI::AttributesMap;
    // Built once, by the first editor that asks, and then shared by all of them. That works
    // because the entries are member pointers and not addresses inside one editor.
    static const AttributesMap map = [this]
    {
        AttributesMap result("adsrenvelope", SmartComponent::GetAttributesMap());
        result.DefReadWrite("index", &ADSREnvelope::mIndex, -1)
            .DefReadWrite("sustain-style", &ADSREnvelope::mSustainStyle, 0)
            .DefReadWrite("sustain-size", &ADSREnvelope::mSustainSize, 1.0f)
            .DefReadWrite("using-rates", &ADSREnvelope::mUsingRates, false)
            .DefReadWrite("linear-time", &ADSREnvelope::mLinearTime, true)
            .DefReadWrite("default-color", &ADSREnvelope::mDefaultColour, juce::Colour(0x4C6551D0u))
            .DefReadWrite("hl-color", &ADSREnvelope::mHighlightColour, juce::Colour(0x0000A8FFu))
            .DefReadWrite("draw-glow", &ADSREnvelope::mDrawGlow, true)
            .DefReadWrite("shift-drag-enable", &ADSREnvelope::mShiftDragEnable, false);
        return result;
    }();
    return map;
}

// Registers this slot on demand, when it is asked for by name; other names go on to the base
// class.
bool ADSREnvelope::RegisterSlotImpl(const std::string& name)
{
    if (name == "SetSegmentPointColor")
    {
        RegisterSlot("SetSegmentPointColor", e_void_string,
                     std::function<void(const std::string&)>(
                         [this](const std::string& text)
                         {
                             // The digits are read as alpha, red, green, blue, so "FF00FF00" is
                             // opaque green and six digits leave the alpha at 0. Text that is
                             // empty or not hexadecimal becomes 0x00FFFFFF, which
                             // SetSegmentPointColour takes as a request for the points' colour.
                             const juce::String hex(text);
                             SetSegmentPointColour(
                                 hex.containsOnly("0123456789abcdefABCDEF") && hex.isNotEmpty()
                                     ? juce::Colour(static_cast<juce::uint32>(hex.getHexValue64()))
                                     : juce::Colour(0x00FFFFFFu));
                         }));
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

// ---- Loading and layout ----

void ADSREnvelope::UpdateAfterChildrenLoading()
{
    // The setup runs once; a repeated call must not put the display state back to 3.
    if (mChildrenLoaded)
        return;
    mChildrenLoaded = true;
    ApplyPointLook();
    // Only the sustain point shows the image. This comes after ApplyPointLook, which gives all
    // points the shared look and would remove the flag again.
    if (mSustainStyle == SustainStyle::Image)
    {
        DraggablePoint::PointAttributes look = GetPointAttributes();
        look.displayImage = true;
        mPoints[3]->SetAttributes(look);
    }
    if (mAllowCurveEdition)
        CreateSegments();
    mHeightAtLoad = getHeight();
    // The engine's position is shown in the OpenGL pass.
    mRenderedWithOpenGL = mFeedbackType != kNoFeedback;
    UpdateRenderContextFlag();
    SetDisplayState(3);
    UpdateChildrenBounds();
}

void ADSREnvelope::ApplyPointLook()
{
    for (const auto& point : mPoints)
        point->SetAttributes(GetPointAttributes());
}

// Adds a handle for each bound curve role and leaves out segments that already exist, so a second
// call does not replace a handle. The index i maps to attack, decay and release in turn.
void ADSREnvelope::CreateSegments()
{
    juce::Colour colour = mSegmentPointColour;
    if (colour == juce::Colour(0x00FFFFFFu))
        colour = GetPointAttributes().colour;
    for (size_t i = 0; i < kSegmentCount; ++i)
    {
        if (!IsBound(kAttackCurve + static_cast<int32_t>(i)) || mSegments[i] != nullptr)
            continue;
        auto segment = std::make_unique<BendableSegment>(
            getName().toStdString() + " Segments " + std::to_string(i), this, static_cast<int32_t>(i));
        segment->setSize(kAdsrSegmentSide, kAdsrSegmentSide);
        segment->SetColour(colour);
        segment->SetArrowsOnHoverOnly(true);
        addAndMakeVisible(*segment);
        mSegments[i] = std::move(segment);
    }
}

float ADSREnvelope::PointSide() const
{
    return mPointSize * GetScale();
}

// Answers null for a negative role, a role past the id list and a role with no parameter. Callers
// lean on this and pass optional roles without asking first.
IParameterController* ADSREnvelope::RoleController(int32_t role) const
{
    if (role < 0 || static_cast<size_t>(role) >= GetParamIds().size() ||
        GetParamIds()[static_cast<size_t>(role)] == IViewControlled::kNoParamId)
        return nullptr;
    return FindControllerAt(static_cast<size_t>(role));
}

// Height of level 0 above the bottom edge. With 20 pixel points it is 10 for a bipolar editor,
// which keeps the whole point inside, and otherwise 0, where the lower half of the point hangs
// over the edge.
float ADSREnvelope::LevelOffset() const
{
    const float ph = mPoints.empty() ? 0.0f : static_cast<float>(mPoints[0]->getHeight());
    return mBipolar ? ph / 2.0f : 0.0f;
}

// Pixels between level 0 and level 1. For a height of 200 and points of 20 it is 190, so level 1
// has its centre at y = 10 and the point touches the top. Bipolar it is 180, and centres range
// from y = 190 to y = 10.
float ADSREnvelope::LevelSpan() const
{
    const float ph = mPoints.empty() ? 0.0f : static_cast<float>(mPoints[0]->getHeight());
    return static_cast<float>(getHeight()) - (mBipolar ? ph : ph / 2.0f);
}

float ADSREnvelope::RealTimeMaximum(const IParameterController& controller) const
{
    const MappingTools::PotardMapping& mapping = controller.GetMapping();
    return mapping.ToPlain(mapping.flipped ? 0.0f : 1.0f);
}

// Recomputes one cache entry and tells whether it changed. An unbound role returns false and keeps
// its entry. It reads the size, the points' height and mSustainWidth, so those must be current.
bool ADSREnvelope::UpdateCachedValue(int32_t role)
{
    const IParameterController* controller = RoleController(role);
    if (controller == nullptr)
        return false;
    float value = 0.0f;
    const float n = controller->GetValue();
    const auto k = static_cast<float>(TimeSlots());
    if (AdsrIsLevel(role))
    {
        value = LevelSpan() * AdsrClamp01(n) + LevelOffset();
    }
    else if (AdsrIsTime(role))
    {
        float f = 0.0f;
        float divisor = k;
        if (mLinearTime)
        {
            const MappingTools::PotardMapping& mapping = controller->GetMapping();
            const float top = RealTimeMaximum(*controller);
            const float real = mapping.ToPlain(n);
            f = mUsingRates ? top - real : real;
            // A time fills at most one slot of the width. With TimeSlots() at 4, a span of 400 and
            // a top of 10, a real time of 5 gives 400 * 5 / 40 = 50 pixels, half a slot. With
            // rates the value is turned round first, so that a high rate gives a short stretch.
            divisor = k * top;
        }
        else
        {
            f = mUsingRates ? 1.0f - n : n;
        }
        const float span = static_cast<float>(getWidth()) - mSustainWidth;
        // A range whose top is 0 or a mapping that yields no finite number gives a stretch of 0,
        // so NaN does not reach the x positions, which are sums of these values.
        value = divisor != 0.0f && std::isfinite(f) ? std::max(0.0f, span * f / divisor) : 0.0f;
    }
    else if (AdsrIsCurve(role))
    {
        // Curves are cached as plain values, not pixels, and without mCurveScale, which
        // RefreshSegment applies.
        value = controller->GetMapping().ToPlain(n);
        if (!std::isfinite(value) || std::abs(value) < kAdsrStraight)
            value = 0.0f;
    }
    else if (role == kFeedbackPhase)
    {
        int32_t phase = controller->GetDiscreteIndex();
        // Without a delay the phases after 0 move up by one, so 1 becomes 2 and the number for the
        // delay stage stays unused; 0 remains 0.
        if (phase != 0 && !mHasDelay)
            ++phase;
        value = static_cast<float>(phase);
    }
    else
    {
        value = AdsrClamp01(n);
    }
    const bool changed = value != mCached[static_cast<size_t>(role)];
    mCached[static_cast<size_t>(role)] = value;
    return changed;
}

// Brings everything in line with the current size. The sustain width and the point size come first
// because the conversions to pixels read them, and the placing comes last because it reads the
// cache.
void ADSREnvelope::UpdateChildrenBounds()
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // The line style sets aside sustain-size slots of level line between decay and release: a
    // width of 500, 5 slots and a size of 1 give 100 pixels. The times share what is left.
    mSustainWidth =
        mSustainStyle == SustainStyle::Line ? w * mSustainSize / static_cast<float>(TimeSlots()) : 0.0f;
    const auto side = static_cast<int>(std::max(1.0f, std::round(PointSide())));
    for (const auto& point : mPoints)
        point->setSize(side, side);
    for (int32_t role = 0; role < kRoleCount; ++role)
    {
        // An unbound peak is cached so that it stands at full level: with a height of 200 and a
        // side of 20 it is 190, a centre at y = 10. Other unbound levels rest on the bottom edge,
        // or at half height in a bipolar editor.
        if (IsBound(role))
            UpdateCachedValue(role);
        else if (role == kPeak)
            mCached[kPeak] = h - static_cast<float>(side) * 0.5f;
        else
            mCached[static_cast<size_t>(role)] = mBipolar ? h / 2.0f : 0.0f;
    }
    PlaceAll();
    Redraw();
}

juce::Rectangle<int> ADSREnvelope::GetPaintBounds() const
{
    const int side = mPoints.empty() ? 0 : std::max(mPoints[0]->getWidth(), mPoints[0]->getHeight());
    // A centre may lie on the very edge, so half a point can stick out and has to be painted too.
    // The half is rounded up: a side of 25 adds 13 pixels.
    return SmartComponent::GetPaintBounds().expanded((side + 1) / 2);
}

// Lays the points out from left to right. Each x is the sum of the times before it, so a change of
// one time shifts all the points after it.
void ADSREnvelope::PlaceAll()
{
    const auto h = static_cast<float>(getHeight());
    const auto cached = [this](int32_t role) { return mCached[static_cast<size_t>(role)]; };
    float x = 0.0f;
    for (size_t i = 0; i < kPointCount; ++i)
    {
        if (i > 0)
        {
            x += cached(kAdsrTimeOfPoint[i]);
            // The level sustain stretch belongs to no time parameter, so it is added by hand
            // between the sustain point and the release point.
            if (i == 4)
                x += mSustainWidth;
        }
        int32_t level = kAdsrLevelOfPoint[i];
        // With no start level of its own, the envelope begins at the height where it ends.
        if (i == 0 && !IsBound(kAmplitudeStart))
            level = kReleaseLevel;
        MovePoint(i, {x, h - cached(level)});
    }
    // The handles are placed after the points, since each one is computed from the centres at both
    // ends of its segment.
    for (int32_t s = 0; s < static_cast<int32_t>(kSegmentCount); ++s)
        RefreshSegment(s);
}

// Keeps the exact centre in mCentres and gives the component a rounded one. Later sums and drags
// use mCentres, so rounding errors do not pile up.
void ADSREnvelope::MovePoint(size_t i, juce::Point<float> centre)
{
    mCentres[i] = centre;
    DraggablePoint& point = *mPoints[i];
    const int side = point.getWidth();
    point.setTopLeftPosition(static_cast<int>(std::lround(centre.x)) - side / 2,
                             static_cast<int>(std::lround(centre.y)) - side / 2);
    // Before the first layout the size may be 0, and the division would then produce infinities or
    // NaN.
    if (getWidth() > 0 && getHeight() > 0)
        point.SetRelativePosition(
            {centre.x / static_cast<float>(getWidth()), centre.y / static_cast<float>(getHeight())});
}

void ADSREnvelope::ParamChanged(uint32_t paramId)
{
    bool moved = false;
    // The loop does not stop at the first match, because the same parameter id may be bound to
    // more than one role. The id is compared first, so roles of other parameters are not
    // recomputed.
    for (int32_t role = 0; role < kRoleCount; ++role)
        if (GetParamIds()[static_cast<size_t>(role)] == paramId && UpdateCachedValue(role))
            moved = true;
    if (moved)
        PlaceAll();
    Redraw();
}

// ---- Display state ----

void ADSREnvelope::SetDisplayState(int32_t state)
{
    // State 0 sends the editor behind its siblings, 1 to 3 bring it forward without taking the
    // keyboard focus, and other numbers leave the order alone. Only state 3 shows the handles and
    // accepts the mouse, while 2 and 3 both report the end position.
    mDisplayState = state;
    if (state == 0)
        toBack();
    else if (state >= 1 && state <= 3)
        toFront(false);
    ShowPoints();
    if (state == 3 && isVisible())
        SendLastPointPosition();
    Redraw();
}

void ADSREnvelope::ShowPoints()
{
    for (size_t i = 0; i < kPointCount; ++i)
    {
        bool shown = mDisplayState == 3;
        // A hidden point still takes part in the layout; it only loses its handle, as there is
        // nothing for a drag to write or the start may not be edited.
        if (i == 0 && !mStartLevelEditable)
            shown = false;
        if (i == 1 && !mHasDelay)
            shown = false;
        mPoints[i]->setVisible(shown);
        mPoints[i]->setEnabled(shown);
    }
    for (const auto& segment : mSegments)
        if (segment != nullptr)
        {
            segment->setVisible(mDisplayState == 3);
            segment->setEnabled(mDisplayState == 3);
        }
}

// Returns the right edge of the last point as a fraction of the parent's width: a point at x = 170
// with a width of 20 in a parent of 400 gives 190 / 400 = 0.475. A result of 0 means there is no
// position to report.
float ADSREnvelope::GetEndPosition()
{
    const juce::Component* parent = getParentComponent();
    if ((mDisplayState != 2 && mDisplayState != 3) || !isVisible() || parent == nullptr ||
        parent->getWidth() <= 0)
        return 0.0f;
    const DraggablePoint& last = *mPoints[4];
    if (last.getX() <= 0)
        return 0.0f;
    return static_cast<float>(last.getX() + last.getWidth()) / static_cast<float>(parent->getWidth());
}

void ADSREnvelope::SendLastPointPosition()
{
    // The state is tested here as well, because the 0 from GetEndPosition would otherwise be sent
    // as the fallback 0.3. A hidden or inactive editor sends nothing.
    if ((mDisplayState != 2 && mDisplayState != 3) || !isVisible())
        return;
    const float end = GetEndPosition();
    mSendLastPtPositionSignal(end > 0.0f ? static_cast<double>(end) : 0.3);
}

void ADSREnvelope::SetPointInnerDotColour(const std::string& text)
{
    const juce::String hex(text);
    const bool valid = hex.isNotEmpty() && hex.length() <= 8 && hex.containsOnly("0123456789abcdefABCDEF");
    const juce::Colour colour =
        valid ? juce::Colour(static_cast<juce::uint32>(hex.getHexValue64())) : juce::Colour(0x00FFFFFFu);
    // A reference on purpose: the colour goes into the shared look, so a later ApplyPointLook
    // keeps it. The shared look has no image flag, hence the sustain point gets its flag back in
    // the loop.
    DraggablePoint::PointAttributes& look = GetPointAttributes();
    look.dotColour = colour;
    for (const auto& point : mPoints)
    {
        DraggablePoint::PointAttributes pointLook = look;
        if (point.get() == mPoints[3].get() && mSustainStyle == SustainStyle::Image)
            pointLook.displayImage = true;
        point->SetAttributes(pointLook);
    }
}

void ADSREnvelope::SetSegmentPointColour(juce::Colour colour)
{
    // The request is stored as it came, before the placeholder 0x00FFFFFF is replaced, so that
    // segments made later by CreateSegments work out the points' colour for themselves.
    mSegmentPointColour = colour;
    if (colour == juce::Colour(0x00FFFFFFu))
        colour = GetPointAttributes().colour;
    for (const auto& segment : mSegments)
        if (segment != nullptr)
            segment->SetColour(colour);
}

// Claims the mouse for the visible handles alone. Everywhere else the click falls through to
// whatever lies behind, which lets editors be stacked on one another.
bool ADSREnvelope::hitTest(int x, int y)
{
    if (mDisplayState != 3)
        return false;
    for (const auto& point : mPoints)
        if (point->isVisible() && point->getBounds().contains(x, y))
            return true;
    if (mAllowCurveEdition)
        for (const auto& segment : mSegments)
            if (segment != nullptr && segment->isVisible() && segment->getBounds().contains(x, y))
                return true;
    return false;
}

// ---- Writes and gestures ----

void ADSREnvelope::WriteRole(int32_t role, float value, bool notify)
{
    IParameterController* controller = RoleController(role);
    if (controller == nullptr)
        return;
    // Clamped once, so the controller and the views that listen to the signal receive the same
    // number.
    const float written = AdsrClamp01(value);
    controller->SetValue(notify, written);
    // Views beside the editor follow the drag through the value signal.
    if (mParameterValueChangedWithParamIdSignal != nullptr)
        (*mParameterValueChangedWithParamIdSignal)(static_cast<int>(GetParamIds()[static_cast<size_t>(role)]),
                                                   written);
}

float ADSREnvelope::TimeValueOf(int32_t role, float fraction) const
{
    const IParameterController* controller = RoleController(role);
    if (controller == nullptr)
        return 0.0f;
    if (mUsingRates)
        fraction = 1.0f - fraction;
    if (!mLinearTime)
        return AdsrClamp01(fraction);
    return controller->GetMapping().ToNormalized(RealTimeMaximum(*controller) * fraction);
}

// Opens an edit on each role that has a controller and remembers it for EndGesture. A gesture
// still open is closed first, and -1 and repeated roles are passed over, so every BeginEdit is
// matched by one EndEdit.
void ADSREnvelope::BeginGesture(std::initializer_list<int32_t> roles)
{
    EndGesture();
    for (const int32_t role : roles)
    {
        if (role < 0 || std::find(mGestureRoles.begin(), mGestureRoles.end(), role) != mGestureRoles.end())
            continue;
        if (IParameterController* controller = RoleController(role))
        {
            controller->BeginEdit();
            mGestureRoles.push_back(role);
        }
    }
}

void ADSREnvelope::EndGesture()
{
    // The list is emptied before the first EndEdit, so a call that comes back in here finds
    // nothing left to close. For the same reason a second EndGesture in a row has no effect.
    const std::vector<int32_t> roles = std::exchange(mGestureRoles, {});
    for (const int32_t role : roles)
        if (IParameterController* controller = RoleController(role))
            controller->EndEdit();
}

// ---- Points ----

void ADSREnvelope::PointPressed(DraggablePoint&, int32_t index, juce::Point<int>, const juce::MouseEvent& e)
{
    if (index < 0 || index >= static_cast<int32_t>(kPointCount))
        return;
    if (index == 0 && !mStartLevelEditable)
        return;
    mDraggedPoint = index;
    if (IParameterController* edited = RoleController(kEditedPoint))
    {
        // Numbers the points for the outside: point 2 is sent as 1, or as 2 when the start level
        // can be edited and takes number 0. This e hides the mouse event inside the block.
        const int32_t e = (mStartLevelEditable ? 1 : 0) + index - 1;
        edited->SetValue(false, AdsrClamp01(static_cast<float>(e) / static_cast<float>(TimeSlots())));
        if (mDiscreteParameterValueChangedSignal != nullptr)
            (*mDiscreteParameterValueChangedSignal)(e);
    }
    // Fixed at the press and used as the left limit for the whole drag, so a point cannot be
    // pulled past the one before it.
    if (index > 0)
        mPreviousCentreX = mCentres[static_cast<size_t>(index) - 1].x;
    const int32_t time = kAdsrTimeOfPoint[static_cast<size_t>(index)];
    // The time after the point is opened already at the press, even with Shift up, because the key
    // may go down in the middle of the drag and PointDragged then writes that time too.
    const int32_t complement =
        mShiftDragEnable && index >= 1 && index <= 3 ? kAdsrTimeOfPoint[static_cast<size_t>(index) + 1] : -1;
    const int32_t level =
        index == 0 ? static_cast<int32_t>(kAmplitudeStart) : kAdsrLevelOfPoint[static_cast<size_t>(index)];
    BeginGesture({time, complement, level});
    TellListeners(e, PointEvent::kPress);
}

// Turns the pointer into a time and a level and writes both. A plain drag changes the point's own
// time, and the later points move along with it. With Shift the following time takes up the
// difference, so the next point stays put.
void ADSREnvelope::PointDragged(DraggablePoint&, int32_t index, juce::Point<int> centre,
                                const juce::MouseEvent& e)
{
    if (index < 0 || index >= static_cast<int32_t>(kPointCount))
        return;
    if (index == 0 && !mStartLevelEditable)
        return;
    const auto i = static_cast<size_t>(index);
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto k = static_cast<float>(TimeSlots());
    const float span = w - mSustainWidth;
    const float slot = span / k;
    const bool shift = mShiftDragEnable && e.mods.isShiftDown();
    float f = 0.0f;
    if (index >= 1 && span > 0.0f)
    {
        auto x = static_cast<float>(centre.x);
        float upper = w;
        if (shift && index <= 3)
            upper = mCentres[i + 1].x;
        // std::clamp needs its lower limit not to exceed the upper one, so the upper limit is
        // raised to the previous centre if it lies to the left of it.
        x = std::clamp(x, mPreviousCentreX, std::max(mPreviousCentreX, upper));
        if (shift)
        {
            // Neither of the two times may exceed one slot, or its value would be cut off and the
            // next point would move after all. With neighbours at 100 and 250 and a slot of 100, x
            // is held between 150 and 200.
            x = std::min(x, mCentres[i - 1].x + slot);
            if (index <= 3)
                x = std::max(x, mCentres[i + 1].x - slot);
        }
        const float fixed = index == 4 ? mSustainWidth : 0.0f;
        f = AdsrClamp01((x - (mPreviousCentreX + fixed)) * k / span);
        const int32_t time = kAdsrTimeOfPoint[i];
        if (shift && index <= 3)
        {
            const float nextFixed = index == 3 ? mSustainWidth : 0.0f;
            // The remainder for the following time. With neighbours at 100 and 250, a slot of 100
            // and x at 170, f is 0.7 and g is 0.8, and the two stretches still add up to 150
            // pixels.
            const float g = AdsrClamp01(((mCentres[i + 1].x - x) - nextFixed) * k / span);
            const int32_t next = kAdsrTimeOfPoint[i + 1];
            // Without read-back: the point after the next keeps its place.
            WriteRole(next, TimeValueOf(next, g), false);
            WriteRole(time, TimeValueOf(time, f), false);
            // The silent writes leave the cache behind, so both entries are refreshed here. Then
            // only the dragged point moves; PlaceAll would add the sums up afresh and could shift
            // the next point by a rounding error.
            UpdateCachedValue(next);
            UpdateCachedValue(time);
            const float left = index == 1 ? 0.0f : mCentres[i - 1].x;
            MovePoint(i, {left + mCached[static_cast<size_t>(time)], mCentres[i].y});
            for (int32_t s = 0; s < static_cast<int32_t>(kSegmentCount); ++s)
                RefreshSegment(s);
            Redraw();
        }
        else
        {
            WriteRole(time, TimeValueOf(time, f), true);
        }
    }
    // The inverse of the level branch in UpdateCachedValue: with a height of 200, an offset of 0
    // and a span of 190, a centre at y = 105 gives 95 / 190 = 0.5.
    const float n = AdsrClamp01((h - static_cast<float>(centre.y) - LevelOffset()) / LevelSpan());
    WriteRole(index == 0 ? static_cast<int32_t>(kAmplitudeStart) : kAdsrLevelOfPoint[i], n, true);

    const float previousX = index == 0 ? 0.0f : mCentres[i - 1].x;
    RecordDrag(static_cast<int32_t>(previousX + w / 4.0f * f), index, e);
    TellListeners(e, PointEvent::kDrag);
}

void ADSREnvelope::PointReleased(DraggablePoint&, int32_t index, juce::Point<int>, const juce::MouseEvent& e)
{
    // The edits are closed before the listeners are told, as one of them may close the editor.
    EndGesture();
    mDraggedPoint = -1;
    if (index < 1)
        return;
    TellListeners(e, PointEvent::kRelease);
}

// Passes a point's events on as if they came from the whole editor: a press arrives as a mouse
// enter, a release as a mouse up followed by a mouse exit.
void ADSREnvelope::TellListeners(const juce::MouseEvent& e, PointEvent event)
{
    // A listener may leave, or close the editor, from its callback.
    const juce::Component::SafePointer<ADSREnvelope> self(this);
    // Walks over a copy, because a callback may change the listener set and invalidate its
    // iterators. The copy may then hold listeners that have left, so each is looked up again
    // before it is called.
    for (DeclarativeUI::ISmartComponentListener* listener :
         std::vector<DeclarativeUI::ISmartComponentListener*>(GetListeners().begin(), GetListeners().end()))
    {
        if (self == nullptr)
            return;
        if (GetListeners().count(listener) == 0)
            continue;
        switch (event)
        {
        case PointEvent::kPress:
            listener->onSmartComponentMouseEnter(this, e);
            break;
        case PointEvent::kDrag:
            listener->onSmartComponentMouseDrag(this, e);
            break;
        case PointEvent::kRelease:
            listener->onSmartComponentMouseUp(this, e);
            // The mouse up callback may have removed this listener or deleted the editor, so both
            // are checked again before the second call.
            if (self != nullptr && GetListeners().count(listener) != 0)
                listener->onSmartComponentMouseExit(this, e);
            break;
        }
    }
}

// Fills in one line for the point being dragged and none when there is no drag. The time supplies
// title and value, and the level follows after a comma with its own name; if only one of the two
// is bound, it stands alone.
void ADSREnvelope::GetTooltipLines(std::vector<TooltipLine>& lines)
{
    lines.clear();
    if (mDraggedPoint < 0 || mDraggedPoint >= static_cast<int32_t>(kPointCount))
        return;
    const auto i = static_cast<size_t>(mDraggedPoint);
    const IParameterController* time = RoleController(kAdsrTimeOfPoint[i]);
    const IParameterController* level =
        RoleController(mDraggedPoint == 0 ? static_cast<int32_t>(kAmplitudeStart) : kAdsrLevelOfPoint[i]);
    if (time == nullptr && level == nullptr)
        return;
    TooltipLine& line = lines.emplace_back();
    const IParameterController& first = time != nullptr ? *time : *level;
    line.paramId = static_cast<int32_t>(first.GetInterfaceParamId());
    line.title = first.GetName();
    line.text = first.GetValueText();
    if (time != nullptr && level != nullptr)
        line.text += ", " + level->GetName() + " " + level->GetValueText();
    line.flag = true;
}

juce::Point<int> ADSREnvelope::GetPopupPosition() const
{
    if (mDraggedPoint < 0 || mDraggedPoint >= static_cast<int32_t>(kPointCount))
        return SmartComponent::GetPopupPosition();
    // Right of the point, its middle level with the point's centre; in the
    // layout's units, as the box scales them.
    const juce::Point<float> centre = mCentres[static_cast<size_t>(mDraggedPoint)];
    // A scale of 0 or less counts as 1 to keep the division valid. At a scale of 2, a centre of
    // (200, 100) and a side of 20 give (110, 46).
    const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    const float side = mPoints.empty() ? 0.0f : static_cast<float>(mPoints[0]->getWidth());
    return {static_cast<int>((centre.x + side) / scale), static_cast<int>((centre.y - 8.0f) / scale)};
}

DraggablePoint* ADSREnvelope::GetDraggedComponent(int32_t index)
{
    return index >= 1 && index <= 4 ? mPoints[static_cast<size_t>(index)].get() : nullptr;
}

// ---- Segments ----

int32_t ADSREnvelope::GetPointPixelY(int32_t pointIndex)
{
    // The index counts from the point after the start, so 0 to 2 mean points 1 to 3. Any other
    // index answers with the bottom edge.
    if (pointIndex >= 0 && pointIndex < 3)
        return static_cast<int32_t>(std::lround(mCentres[static_cast<size_t>(pointIndex) + 1].y));
    return getHeight();
}

// The first bound curve sets the limit for all three segments. A range that ends at 2 with a
// curve-scale of 0.5 allows 1 on screen.
float ADSREnvelope::GetMaxCurvature()
{
    for (const int32_t role : {kAttackCurve, kDecayCurve, kReleaseCurve})
        if (const IParameterController* controller = RoleController(role))
            return AdsrRangeTop(controller->GetMapping()) * mCurveScale;
    return kAdsrDefaultMaxCurvature;
}

void ADSREnvelope::WriteCurvature(int32_t segmentIndex, float curvature)
{
    IParameterController* controller = RoleController(kAttackCurve + segmentIndex);
    if (controller == nullptr)
        return;
    const MappingTools::PotardMapping& mapping = controller->GetMapping();
    const float scale = mCurveScale != 0.0f ? mCurveScale : 1.0f;
    // Undoes the display scale before the value meets the parameter's range: a drawn curvature of
    // 0.4 at a curve-scale of 0.5 is stored as 0.8. A scale of 0 counts as 1.
    const float real = std::clamp(curvature / scale, AdsrRangeBottom(mapping), AdsrRangeTop(mapping));
    controller->SetValue(true, mapping.ToNormalized(real));
}

// Takes the curvature from the handle itself, so the handle must have been bent before this call.
// It opens no edit of its own; during a drag SegmentPressed has already done that.
void ADSREnvelope::CurvatureChanged(int32_t segmentIndex)
{
    if (segmentIndex >= 0 && segmentIndex < static_cast<int32_t>(kSegmentCount) &&
        mSegments[static_cast<size_t>(segmentIndex)])
        WriteCurvature(segmentIndex, mSegments[static_cast<size_t>(segmentIndex)]->GetCurvature());
}

void ADSREnvelope::CurvatureReset(int32_t segmentIndex, float curvature)
{
    if (segmentIndex < 0 || segmentIndex >= static_cast<int32_t>(kSegmentCount))
        return;
    // A double click is a gesture of its own.
    IParameterController* controller = RoleController(kAttackCurve + segmentIndex);
    if (controller == nullptr)
        return;
    controller->BeginEdit();
    WriteCurvature(segmentIndex, curvature);
    controller->EndEdit();
}

void ADSREnvelope::RefreshSegment(int32_t segmentIndex)
{
    if (segmentIndex < 0 || segmentIndex >= static_cast<int32_t>(kSegmentCount))
        return;
    BendableSegment* segment = mSegments[static_cast<size_t>(segmentIndex)].get();
    if (segment == nullptr)
        return;
    // The absolute value keeps the limits below in order, since a negative curve-scale would swap
    // them and std::clamp does not allow that.
    const float maximum = std::abs(GetMaxCurvature());
    const float c = std::clamp(mCached[static_cast<size_t>(kAttackCurve + segmentIndex)] * mCurveScale,
                               -maximum, maximum);
    segment->SetCurvature(c);
    const auto s = static_cast<size_t>(segmentIndex);
    juce::Point<float> a = mCentres[s + 1];
    const juce::Point<float> b = mCentres[s + 2];
    // The release starts where the sustain stretch ends, not at the sustain point itself.
    if (segmentIndex == 2)
        a.x += mSustainWidth;
    const float x = a.x + static_cast<float>(static_cast<int>((b.x - a.x) / 2.0f));
    // The height is taken from the curve as it is drawn, so the handle sits on the line and not on
    // the straight connection between the points.
    const float y = SegmentY(a.x, a.y, b.x, b.y, GetDrawnCurvature(s + 1), x);
    segment->setCentrePosition(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

void ADSREnvelope::SegmentPressed(BendableSegment& segment, int32_t segmentIndex, juce::Point<int>,
                                  const juce::MouseEvent& e)
{
    // The handle's own press reset its drag start; the gesture starts here.
    juce::ignoreUnused(segment, e);
    BeginGesture({kAttackCurve + segmentIndex});
}

void ADSREnvelope::SegmentDragged(BendableSegment& segment, int32_t segmentIndex, juce::Point<int>,
                                  const juce::MouseEvent& e)
{
    // Bends by the vertical distance since the press, in whole pixels. The popup button or Ctrl
    // selects the fine mode. The handle is bent first because CurvatureChanged reads the new value
    // from it.
    BendableSegment::BendFromDrag(segment, std::round(e.position.y - e.mouseDownPosition.y), AdsrFineDrag(e));
    CurvatureChanged(segmentIndex);
}

void ADSREnvelope::SegmentReleased(BendableSegment&, int32_t, juce::Point<int>, const juce::MouseEvent&)
{
    EndGesture();
}

// May come in addition to SegmentReleased; whichever is second finds no open roles and does
// nothing.
void ADSREnvelope::SegmentEditFinished(int32_t, bool)
{
    EndGesture();
}

} // namespace Brenvik::JuceBrenvikLib
