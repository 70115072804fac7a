/*
 * Turns the float blocks of bound parameters into juce paths and a gradient, then strokes them.
 * The constructor maps role names to parameter positions. UpdateAfterChildrenLoading has to
 * follow, since it fixes the point count and record length that the later methods index and divide
 * by. From then on ParamChanged, whichever parameter moved, takes the step count, copies the curve
 * into mCurve and rebuilds the curve path, the trails and the ages in that order. DrawBackground
 * reads no parameter values and paints what those steps left behind.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/CurveSmallView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/math/mapping/PotardMapping.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Must stay in the order of Role: the constructor uses a name's place in this array as the role
// number.
constexpr std::array<const char*, CurveSmallView::kRoleCount> kCurveViewRoleNames = {
    "Curve", "Tracking", "Remanence", "Quantization", "Active"};
// Covers discrete indices 1 to 7; index 0 has no entry because it means no quantization.
constexpr std::array<int32_t, 7> kCurveViewSteps = {16, 12, 8, 6, 4, 3, 2};

// Loses a hundredth per age: age 0 gives 255, age 20 gives 204, and age 100, where kMaxAge stops
// the count, gives 0.
juce::uint8 CurveViewAgeAlpha(int32_t age)
{
    const float alpha = std::clamp(1.0f - static_cast<float>(age) * 0.01f, 0.0f, 1.0f);
    return static_cast<juce::uint8>(std::lround(alpha * 255.0f));
}

} // namespace

CurveSmallView::CurveSmallView(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<uint32_t>& paramIds, const std::vector<std::string>& names,
                               juce::Colour colour)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mColour(colour),
      mRoleIds(kRoleCount, -1)
{
    // Moves a channel towards white by shrinking its distance from 255 to five sevenths: 64
    // becomes 255 - 191 * 0.714 = 118, while 255 stays 255.
    const auto light = [](juce::uint8 c)
    { return static_cast<juce::uint8>(std::trunc(255.0f - (255.0f - static_cast<float>(c)) * 0.7142857f)); };
    mLightColour = juce::Colour(light(colour.getRed()), light(colour.getGreen()), light(colour.getBlue()),
                                colour.getAlpha());
    for (size_t i = 0; i < paramIds.size(); ++i)
    {
        std::string role = i < names.size() ? names[i] : std::string();
        // Without a name from the caller, the parameter's own descriptor name decides the role.
        if (role.empty())
            if (const IParameterController* controller = FindControllerAt(i))
                role = controller->GetDescriptorName();
        const auto found = std::find(kCurveViewRoleNames.begin(), kCurveViewRoleNames.end(), role);
        if (found == kCurveViewRoleNames.end())
        {
            BRENVIK_LOG_AT("parameters", kLogError, "Invalid param name for curve view");
            continue;
        }
        // Keeps the position within paramIds, not the parameter id, and -1 marks an unbound role.
        // When two parameters carry the same role name, the later one wins.
        mRoleIds[static_cast<size_t>(found - kCurveViewRoleNames.begin())] = static_cast<int32_t>(i);
    }
}

CurveSmallView::~CurveSmallView() = default;

// Returns a raw pointer that the caller owns. Throws when the element names no parameter at all;
// whether one of them is the curve is checked in UpdateAfterChildrenLoading.
CurveSmallView* CurveSmallView::Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id >= 0)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    if (ids.empty())
        BRENVIK_THROW("Not curve param id for curve-small-view " + name);
    const WidgetAttributeReader read(node, shared);
    const juce::Colour colour = read.Colour("color", juce::Colour(0xFFFFFFFFu));
    // Held by a unique_ptr so that the view is freed if InitFromXML throws.
    auto view = std::make_unique<CurveSmallView>(name, shared.mGenerator, ids, parameters.names, colour);
    view->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    return view.release();
}

// Gives null for an unbound role as well as for a role number out of range, so callers test just
// the pointer.
IParameterController* CurveSmallView::RoleController(size_t role) const
{
    const int32_t position = role < mRoleIds.size() ? mRoleIds[role] : -1;
    return position < 0 ? nullptr : FindControllerAt(static_cast<size_t>(position));
}

void CurveSmallView::BindRoleIfAbsent(size_t role, size_t position)
{
    if (role < mRoleIds.size() && mRoleIds[role] < 0 && FindControllerAt(position) != nullptr)
        mRoleIds[role] = static_cast<int32_t>(position);
}

void CurveSmallView::TakeQuantizationSteps()
{
    if (const IParameterController* quantization = RoleController(kQuantization))
    {
        const int32_t index = quantization->GetDiscreteIndex();
        // Index 0 and anything past the table switch quantization off: QuantizedIndex treats 0 as
        // one step per point.
        mSteps = index >= 1 && index <= 7 ? kCurveViewSteps[static_cast<size_t>(index - 1)] : 0;
    }
}

bool CurveSmallView::ReadCurve()
{
    if (!IsCurveParamDataValid())
    {
        mCurve.clear();
        return false;
    }
    // The dereference relies on the check above, which fails when no curve parameter is bound.
    mCurve = ReadFloats(*RoleController(kCurve));
    return true;
}

// Ratio of the present height to the height at loading, so markers grow with the view; 1 until a
// reference height is known.
float CurveSmallView::ReferenceScale() const
{
    return mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight)
                                : 1.0f;
}

// Copies the block, so the result outlives the controller's buffer. Null data gives an empty
// vector, and bytes beyond the last whole float are dropped.
std::vector<float> CurveSmallView::ReadFloats(IParameterController& controller) const
{
    const auto [data, size] = controller.GetData();
    std::vector<float> values(data != nullptr ? static_cast<size_t>(size) / sizeof(float) : 0u);
    if (!values.empty())
        std::memcpy(values.data(), data, values.size() * sizeof(float));
    return values;
}

void CurveSmallView::UpdateAfterChildrenLoading()
{
    IParameterController* curve = RoleController(kCurve);
    if (curve == nullptr)
        BRENVIK_THROW("Not curve param id for curve-small-view " + getName().toStdString());
    // The point count is fixed here, and a later block of another size is refused. 36 bytes give
    // nine points and a half span of 4, which maps -1 to 1 onto indices 0 to 8.
    mPointCount = static_cast<size_t>(curve->GetDataSize() / sizeof(float));
    mHalfSpan = mPointCount > 0 ? static_cast<float>(mPointCount - 1) * 0.5f : 0.0f;
    // The block is split evenly over the 32 records: 512 bytes give four positions each.
    if (IParameterController* remanence = RoleController(kRemanence))
        mRecordLength = static_cast<size_t>(remanence->GetDataSize() / (kRemanenceRecords * sizeof(float)));
    // Ages exist just for a tracked curve; UpdateTracking does nothing while their number differs
    // from the point count.
    if (RoleController(kTracking) != nullptr)
    {
        mAges.assign(mPointCount, 0);
        mLastTrackingIndex = 0;
    }
    mReferenceHeight = getHeight();
    // The first build of the paths, which needs the counts and the ages set above.
    ParamChanged(IViewControlled::kNoParamId);
}

bool CurveSmallView::IsCurveParamDataValid()
{
    IParameterController* curve = RoleController(kCurve);
    if (curve == nullptr)
        return false;
    const auto [data, size] = curve->GetData();
    if (data == nullptr)
    {
        BRENVIK_LOG("parameters", kLogError, "Data not found for parameter");
        return false;
    }
    // The first test also refuses an empty block when the point count is 0, so a valid curve has
    // at least one point and ParamChanged can read mCurve[0] and divide by the count.
    if (size < sizeof(float) || size / sizeof(float) != mPointCount)
    {
        BRENVIK_LOG("parameters", kLogError, "Data number incorrect ", curve->GetDescriptorName());
        return false;
    }
    return true;
}

float CurveSmallView::PixelY(float v) const
{
    const auto h = static_cast<float>(getHeight());
    // Maps 1 to the top and -1 to the full height, cut to whole pixels; a value that is not finite
    // lands in the middle. At height 100, 0.99 gives 0.5 and so 0, while -3 gives 200 and is held
    // at 100 below.
    float y = std::trunc((0.5f - (std::isfinite(v) ? v : 0.0f) * 0.5f) * h);
    if (y < 1.0f)
        y = 0.0f;
    return std::min(y, h);
}

size_t CurveSmallView::QuantizedIndex(size_t i) const
{
    // Run length in points. 16 steps give runs of 3, so index 4 becomes 4 / 3 * 3 = 3 by integer
    // division. Without steps the run is 1 and the index is unchanged.
    const float q = mSteps > 0 ? 48.0f / static_cast<float>(mSteps) : 1.0f;
    const auto qi = std::max<size_t>(1, static_cast<size_t>(q));
    const auto index = static_cast<size_t>(static_cast<float>(i / qi) * q);
    return mPointCount > 0 ? std::min(index, mPointCount - 1) : 0;
}

void CurveSmallView::ParamChanged(uint32_t)
{
    // Comes first because the curve path and the trails both look up points through
    // QuantizedIndex.
    TakeQuantizationSteps();
    mCurvePath.clear();
    // On a refused block the curve path stays empty, while trails and ages keep their last state.
    if (!ReadCurve())
    {
        repaint();
        return;
    }
    mCurvePath.startNewSubPath(0.0f, PixelY(mCurve[0]));
    // Starts at 0 again, so the path has one lineTo per point besides its starting point.
    for (size_t i = 0; i < mPointCount; ++i)
        mCurvePath.lineTo(static_cast<float>(i), PixelY(mCurve[QuantizedIndex(i)]));
    // Points were laid at x = index; this stretches them to pixels. With nine points on 90 pixels
    // the last one, index 8, lies at 80.
    mCurvePath.applyTransform(
        juce::AffineTransform::scale(static_cast<float>(getWidth()) / static_cast<float>(mPointCount), 1.0f));
    UpdateRemanence();
    UpdateTracking();
    repaint();
}

void CurveSmallView::UpdateRemanence()
{
    IParameterController* remanence = RoleController(kRemanence);
    if (remanence == nullptr)
        return;
    for (juce::Path& trail : mTrails)
        trail.clear();
    mMarkerPath.clear();
    // This method is public, so it checks for itself that ReadCurve left a whole curve before
    // indexing it.
    if (mRecordLength == 0 || mCurve.size() != mPointCount || mPointCount == 0)
        return;
    const std::vector<float> block = ReadFloats(*remanence);
    if (block.empty())
    {
        BRENVIK_LOG("parameters", kLogError, "Data not found for parameter");
        return;
    }
    mTrails.resize(mRecordLength);
    const auto m = mRecordLength;
    // Highest valid index; the lambda below clamps to it before mCurve is indexed.
    const float last = static_cast<float>(mPointCount - 1);
    // Positions come from the engine: held inside the curve.
    const auto position = [last](float v)
    { return std::isfinite(v) ? std::clamp(std::trunc(v), -1.0f, last) : 0.0f; };
    const auto yAt = [this](float index)
    { return PixelY(mCurve[QuantizedIndex(static_cast<size_t>(index))]); };
    const float w = static_cast<float>(getWidth());
    const float scale = ReferenceScale();
    // Each record is m floats: the position of the marker first, then older ones. The size tests
    // here and in the inner loop keep a short block from being read past its end.
    for (size_t r = 0; r < kRemanenceRecords && m * r < block.size(); ++r)
    {
        float n = position(block[m * r]);
        // 0 and -1 mark a source with nothing to show. Values that are not finite also arrive as 0
        // and are skipped.
        if (n == 0.0f || n == -1.0f)
            continue;
        const float cx = n * w / static_cast<float>(mPointCount);
        const float cy = yAt(n);
        const float radius = 8.0f * scale;
        // 4.4 to 8 is 0.55, the usual handle length for drawing a quarter circle with one cubic
        // curve.
        const float handle = 4.4f * scale;
        mMarkerPath.startNewSubPath(cx, cy - radius);
        mMarkerPath.cubicTo(cx + handle, cy - radius, cx + radius, cy - handle, cx + radius, cy);
        mMarkerPath.cubicTo(cx + radius, cy + handle, cx + handle, cy + radius, cx, cy + radius);
        mMarkerPath.cubicTo(cx - handle, cy + radius, cx - radius, cy + handle, cx - radius, cy);
        mMarkerPath.cubicTo(cx - radius, cy - handle, cx - handle, cy - radius, cx, cy - radius);
        mMarkerPath.closeSubPath();
        // Trail l joins entries l - 1 and l of every shown record, so one path holds the same age
        // for all sources, and trail 0 stays empty.
        for (size_t l = 1; l < m && m * r + l < block.size(); ++l)
        {
            const float o = std::max(0.0f, position(block[m * r + l]));
            n = std::max(0.0f, n);
            juce::Path& trail = mTrails[l];
            // A newer position below the older one means a jump back, so no line is drawn across
            // the view.
            if (n < o)
            {
                trail.startNewSubPath(o, yAt(o));
            }
            else
            {
                trail.startNewSubPath(n, yAt(n));
                // Both ends are whole numbers, so stepping by 1 reaches o exactly and the trail
                // follows the curve point by point.
                for (float k = n; k >= o; k -= 1.0f)
                    trail.lineTo(k, yAt(k));
            }
            n = o;
        }
    }
    // Only the trails need stretching: the markers were built in pixels, and scaling would move
    // them and squash their circles.
    const auto stretch = juce::AffineTransform::scale(w / static_cast<float>(mPointCount), 1.0f);
    for (juce::Path& trail : mTrails)
        trail.applyTransform(stretch);
}

void CurveSmallView::UpdateTracking()
{
    IParameterController* tracking = RoleController(kTracking);
    if (tracking == nullptr || mAges.size() != mPointCount || mPointCount == 0)
        return;
    if (const IParameterController* active = RoleController(kActive))
    {
        mGradientShown = active->GetValue() > 0.0f;
        // Leaves before the ageing, so ages and last index stand still until the role is active
        // again.
        if (!mGradientShown)
            return;
    }
    // Ages count calls, not time: each change of a parameter that gets this far adds one.
    for (int32_t& age : mAges)
        age = std::min(age + 1, kMaxAge);
    const float t = tracking->GetMapping().ToPlain(tracking->GetValue());
    float p = t;
    mDirection = 0;
    // Above 50 the position runs forwards and is centred on 100, below -50 backwards and centred
    // on -100. 99.5 gives p = -0.5, and with nine points index 0.5 * 4 = 2.
    if (t > 50.0f)
    {
        mDirection = 1;
        p = t - 100.0f;
    }
    else if (t < -50.0f)
    {
        mDirection = -1;
        p = t + 100.0f;
    }
    const long rounded = std::isfinite(p) ? std::lround((p + 1.0f) * mHalfSpan) : 0;
    const size_t last = mPointCount - 1;
    // Holds positions beyond the ends on the curve: t = 149 gives p = 49, which would be index
    // 200.
    const auto f = static_cast<size_t>(std::clamp<long>(rounded, 0, static_cast<long>(last)));
    const size_t a = std::min(mLastTrackingIndex, last);
    const auto reset = [this](size_t from, size_t to)
    {
        for (size_t i = from; i <= to && i < mAges.size(); ++i)
            mAges[i] = 0;
    };
    // Without a direction the whole curve is shown fresh.
    if (mDirection == 0)
        reset(0, last);
    else if (a == f)
        reset(a, a);
    else if (a < f)
    {
        if (mDirection > 0)
            reset(a, f);
        else
        {
            // The move went backwards over the start: everything below the old index and from the
            // new one up was passed. The test keeps the unsigned a - 1 from wrapping.
            if (a > 0)
                reset(0, a - 1);
            reset(f, last);
        }
    }
    else
    {
        if (mDirection < 0)
            reset(f, a);
        else
        {
            // The same wrap forwards: from index 8 to 1 this freshens 8 and then 0, but not the
            // new index itself.
            reset(a, last);
            if (f > 0)
                reset(0, f - 1);
        }
    }
    mLastTrackingIndex = f;
    RebuildGradient();
}

void CurveSmallView::RebuildGradient()
{
    const auto w = static_cast<float>(getWidth());
    // Full opacity first, so that age alone decides the alpha.
    const juce::Colour base = mColour.withAlpha(juce::uint8(255));
    const auto n = static_cast<double>(mPointCount);
    if (mDirection == 0)
    {
        mGradient = juce::ColourGradient(base, 0.0f, 0.0f, base, w, 0.0f, false);
        return;
    }
    const auto at = [&](size_t i) { return base.withAlpha(CurveViewAgeAlpha(mAges[i])); };
    mGradient = juce::ColourGradient(at(0), 0.0f, 0.0f, at(mPointCount - 1), w, 0.0f, false);
    int32_t run = 0;
    bool falling = false;
    // Called in the direction of movement, it adds colour stops just where ages change. Ages 1 1 0
    // 0 0 0 0 1 1 forwards give a stop at 1/9 where freshness begins, then 6/9 and 7/9 for the
    // sharp edge ahead of the position.
    const auto step = [&](size_t j, size_t next, double pj, double pnext)
    {
        if (mAges[next] < mAges[j])
        {
            if (!falling)
            {
                mGradient.addColour(pj, at(j));
                run = 0;
            }
            else if (run >= 11)
            {
                mGradient.addColour(pj, at(next));
                run = 0;
            }
            falling = true;
        }
        else if (mAges[j] < mAges[next])
        {
            mGradient.addColour(pj, at(j));
            mGradient.addColour(pnext, at(next));
            run = 0;
            falling = false;
        }
        ++run;
    };
    if (mDirection > 0)
        for (size_t j = 0; j + 1 < mPointCount; ++j)
            step(j, j + 1, static_cast<double>(j) / n, static_cast<double>(j + 1) / n);
    else
        for (size_t k = mPointCount - 1; k >= 1; --k)
            step(k, k - 1, static_cast<double>(k) / n, static_cast<double>(k - 1) / n);
}

void CurveSmallView::DrawBackground(juce::Graphics& g)
{
    if (RoleController(kRemanence) != nullptr)
    {
        // Each trail has 0.8 of the alpha before it: 255 for the empty trail 0, then 204, 163,
        // 130. Drawn first, they lie beneath the curve.
        juce::uint8 alpha = 255;
        for (const juce::Path& trail : mTrails)
        {
            g.setColour(mLightColour.withAlpha(alpha));
            g.strokePath(
                trail, juce::PathStrokeType(1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            alpha = static_cast<juce::uint8>(std::min(255L, std::lround(static_cast<float>(alpha) * 0.8f)));
        }
    }
    const juce::PathStrokeType line(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    if (RoleController(kTracking) == nullptr)
    {
        g.setColour(mColour);
        g.strokePath(mCurvePath, line);
    }
    else if (mGradientShown)
    {
        g.setGradientFill(mGradient);
        g.strokePath(mCurvePath, line);
    }
}

} // namespace Brenvik::JuceBrenvikLib
