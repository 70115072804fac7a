/*
 * Draws one cycle of an oscillator shape and lets the mouse edit it. Parameter changes are
 * compared with cached members and mark the curve dirty, and the next paint rebuilds it once from
 * waveform tables sampled at one value per pixel whenever the bounds change. The rebuild morphs
 * between two neighbouring waveforms, applies symmetry, phase and smoothing, and writes vertices
 * whose heights run upward from the bottom. With an OpenGL context, painting publishes a locked
 * snapshot of the picture that the render callback copies and draws; without one, the same
 * vertices are drawn through juce::Graphics. Drags write to separate edit parameters, so the
 * picture follows the shape and symmetry parameters and not the drag itself.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/LfoShapeScreen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include <juce_opengl/juce_opengl.h>

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"
#include "jucebrenviklib/src/toolkit/graphics/RenderContextResources.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The position of a name here is the role number that indexes mRoleIds and selects the case in
// HandleParamChange, so the order must match the role constants. Smooth, KeyTrack and Fade must
// stay next to each other, because mEffective is indexed by the distance from kSmooth.
constexpr std::array<const char*, LfoShapeScreen::kRoleCount> kLfoRoleNames{
    "Shape",   "Symmetry", "ShapeEdit", "SymmetryEdit", "Unipolar",      "Phase",
    "Setting", "Smooth",   "KeyTrack",  "Fade",         "PhaseFeedback", "ValueFeedback"};

// The position of a name is the waveform number stored in mWaveforms, which also selects the table
// in mTables and the case in WaveformValue.
constexpr std::array<const char*, LfoShapeScreen::kWaveformCount> kLfoWaveformNames{
    "Sine", "Triangle", "Square", "SampleAndHold", "Saw", "Ramp", "SmoothRandom"};

// The levels the random shapes are pictured with, one per cycle, and how
// fast the smooth one glides: e^-4 of the way left at each cycle's end.
constexpr std::array<float, 4> kLfoRandomLevels{0.55f, -0.7f, 0.9f, -0.25f};
constexpr float kLfoGlidePerCycle = 4.0f;

// Both random shapes fit four levels into the displayed cycle. For p = 0.3 the position is 1.2, so
// step is 1: the held shape returns -0.7, while the smooth one is 0.2 of the way through its glide
// from about 0.54 to -0.7 and returns about -0.14.
float LfoRandomValue(bool smooth, float p)
{
    const auto count = static_cast<float>(kLfoRandomLevels.size());
    const float position = std::clamp(p, 0.0f, 1.0f) * count;
    // At p = 1 the position is 4, one past the last level; the limit keeps step at 3, and the
    // glide then ends at its full length of 1.
    const auto step = std::min(static_cast<size_t>(position), kLfoRandomLevels.size() - 1);
    if (!smooth)
        return kLfoRandomLevels[step];
    // The glide starts each cycle where the last one ended; the picture
    // loops, so the first cycle starts where the fourth ends.
    const auto glide = [](float from, float to, float t)
    { return to + (from - to) * std::exp(-kLfoGlidePerCycle * t); };
    float y = kLfoRandomLevels.back();
    // The first pass only settles the starting level: four glides shrink the error of the initial
    // guess by e^-16. The second pass repeats them and stops inside the wanted step, so the end of
    // the picture meets its start.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = 0; k < kLfoRandomLevels.size(); ++k)
        {
            if (pass == 1 && k == step)
                return glide(y, kLfoRandomLevels[k], position - static_cast<float>(k));
            y = glide(y, kLfoRandomLevels[k], 1.0f);
        }
    return y;
}

// Tells the shapes whose real output can't be read from the drawn curve; their feedback point is
// placed from the reported value instead.
bool LfoRandom(int32_t waveform)
{
    return waveform == LfoShapeScreen::kSampleAndHold || waveform == LfoShapeScreen::kSmoothRandom;
}

// The position of a name becomes mFeedbackType, so the order must match the constants that the
// drawing code compares it with.
constexpr std::array<const char*, 4> kLfoFeedbackNames{"smooth-scanner", "hard-scanner", "vertical-bar",
                                                       "point"};

// Sine and triangle start at their trough; the others at a zero crossing
// or an edge.
bool LfoCentred(int32_t waveform)
{
    return waveform == LfoShapeScreen::kSine || waveform == LfoShapeScreen::kTriangle;
}

} // namespace

// The ids are copied to the base and not moved, because the body still reads them to fill the role
// table.
LfoShapeScreen::LfoShapeScreen(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               std::vector<uint32_t> paramIds, const std::vector<std::string>& paramNames)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
    mRenderedWithOpenGL = true;
    if (paramIds.size() > kRoleCount)
        BRENVIK_THROW("[LfoShapeScreen] Too many parameters.");
    // -1 marks a role without a parameter. RoleController answers null for any negative id, so ids
    // have to fit the positive range of int32_t.
    mRoleIds.fill(-1);
    // Names and ids are paired by position, and the surplus of the longer list is ignored. A name
    // that is no role is skipped, and when a role is named twice the later id wins.
    for (size_t i = 0; i < paramNames.size() && i < paramIds.size(); ++i)
    {
        const auto found = std::find(kLfoRoleNames.begin(), kLfoRoleNames.end(), paramNames[i]);
        if (found != kLfoRoleNames.end())
            mRoleIds[static_cast<size_t>(found - kLfoRoleNames.begin())] = static_cast<int32_t>(paramIds[i]);
    }
    mEffective.fill(0.0f);
}

LfoShapeScreen::~LfoShapeScreen() = default;

// Ownership of the new component passes to the caller.
LfoShapeScreen* LfoShapeScreen::Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    return new LfoShapeScreen(name, shared.mGenerator, parameters.ids, parameters.names);
}

// Expects p in 0..1 and returns a level in -1..1, or 0 for an unknown waveform. Sine and triangle
// begin at -1 and peak at p = 0.5, which is why the rebuild shifts them when they meet the other
// shapes.
float LfoShapeScreen::WaveformValue(int32_t waveform, float p)
{
    switch (waveform)
    {
    case kSine:
        return std::sin(p * 6.2831855f - 1.5707964f);
    case kTriangle:
        return p <= 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
    case kSquare:
        return p <= 0.5f ? 1.0f : -1.0f;
    case kSampleAndHold:
    case kSmoothRandom:
        return LfoRandomValue(waveform == kSmoothRandom, p);
    case kSaw:
        return 1.0f - 2.0f * p;
    case kRamp:
        return 2.0f * p - 1.0f;
    default:
        return 0.0f;
    }
}

// Names must match exactly, and empty pieces are skipped: "Sine,,Saw" gives 0 and 4. Order and
// repeats are kept, since the list is the path the shape parameter morphs along. The result holds
// at least one entry, which the rebuild needs to index it.
std::vector<int32_t> LfoShapeScreen::ParseWaveforms(const std::string& componentName, std::string_view text)
{
    std::vector<std::string> pieces;
    SplitString(text, pieces, ",");
    std::vector<int32_t> waveforms;
    for (const std::string& piece : pieces)
    {
        if (piece.empty())
            continue;
        const auto found = std::find(kLfoWaveformNames.begin(), kLfoWaveformNames.end(), piece);
        if (found == kLfoWaveformNames.end())
            BRENVIK_THROW(componentName + ": waveforms: '" + piece + "' not found.");
        waveforms.push_back(static_cast<int32_t>(found - kLfoWaveformNames.begin()));
    }
    // The morph needs something to morph through.
    if (waveforms.empty())
        BRENVIK_THROW(componentName + ": waveforms: no waveform given.");
    return waveforms;
}

int32_t LfoShapeScreen::ParseFeedbackType(std::string_view text)
{
    const auto found = std::find(kLfoFeedbackNames.begin(), kLfoFeedbackNames.end(), text);
    if (found == kLfoFeedbackNames.end())
        BRENVIK_THROW("[LfoShapeScreen] Unknown feedback type " + std::string(text));
    return static_cast<int32_t>(found - kLfoFeedbackNames.begin());
}

void LfoShapeScreen::PostInitFromXML(const XmlNode* node, const XmlNode* style,
                                     DeclarativeUI::SShared& shared)
{
    (void)style;
    const WidgetAttributeReader read(node, shared);
    mUnipolar = read.Flag("unipolar", false);
    // Without the attribute the member keeps its default list; an attribute that is present but
    // names no waveform throws.
    if (read.Find("waveforms") != nullptr)
        mWaveforms = ParseWaveforms(GetName(), read.Text("waveforms", ""));
    mDrawGlow = read.Flag("draw-glow", true);
    mFadeColour = read.Colour("fade-color", juce::Colour(0xFFFFFFFFu));
    mDrawSampleAndHold = read.Flag("draw-snh", true);
    mLineThickness = read.Number("line-thickness", 1.0f);
    mFeedbackColour = read.Colour("feedback-color", GetCurrentDrawable().GetForeground().GetColour());
    // The default is half the width at load time. A negative width is kept and read as a quarter
    // of the current width when drawing.
    mFeedbackWidth = read.Number("feedback-width", static_cast<float>(getWidth()) * 0.5f);
    const float height = static_cast<float>(getHeight());
    // The attribute is a diameter in pixels, stored as a radius relative to the height so that the
    // dot grows with the component. At height 100 the default of 8 pixels gives a factor of 0.04.
    // With no height yet, the factor keeps its default.
    const float pointSize = read.Number("feedback-point-size", 0.08f * height);
    if (height > 0.0f)
        mPointRadiusFactor = pointSize * 0.5f / height;
    if (const std::string type = read.Text("feedback-type", ""); !type.empty())
        mFeedbackType = ParseFeedbackType(type);
    mCurveDirty = true;
}

bool LfoShapeScreen::RegisterSlotImpl(const std::string& name)
{
    if (name != "DisplayFadeCurve" && name != "HideFadeCurve")
        return SmartComponent::RegisterSlotImpl(name);
    // The registered function can be called after the component is gone, so it holds a SafePointer
    // that turns null and not a bare this.
    const juce::Component::SafePointer<LfoShapeScreen> self(this);
    const bool shown = name == "DisplayFadeCurve";
    RegisterSlot(name, e_void_void,
                 std::function<void()>(
                     [self, shown]
                     {
                         if (self != nullptr)
                             self->SetFadeCurveShown(shown);
                     }));
    return true;
}

void LfoShapeScreen::SetFadeCurveShown(bool shown)
{
    // The fade is an overlay drawn over the finished curve, so a repaint is enough and the curve
    // stays valid.
    mFadeShown = shown;
    repaint();
}

void LfoShapeScreen::UpdateAfterChildrenLoading()
{
    // Cancels the scale that drawing multiplies in again, so the attribute is a thickness in final
    // pixels: at scale 2 a thickness of 1 becomes 0.5 here and is drawn as 1. This must run once
    // for each reading of the attribute, as a second pass would divide again.
    mLineThickness /= RenderScale();
}

float LfoShapeScreen::RenderScale() const
{
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    // A missing context or a scale that isn't positive counts as 1, so callers may divide by the
    // result.
    return context != nullptr && context->uiScale > 0.0f ? context->uiScale : 1.0f;
}

// Tables and curve are resized together, which keeps their lengths equal to the width in pixels;
// the rebuild checks this before it reads them. A zero width leaves them all empty.
void LfoShapeScreen::UpdateChildrenBounds()
{
    const int width = std::max(0, getWidth());
    const auto n = static_cast<size_t>(width);
    const float step = width > 0 ? 1.0f / static_cast<float>(width) : 0.0f;
    for (size_t w = 0; w < mTables.size(); ++w)
    {
        std::vector<float>& table = mTables[w];
        table.resize(n);
        float p = 0.0f;
        for (size_t j = 0; j < n; ++j)
        {
            table[j] = WaveformValue(static_cast<int32_t>(w), p);
            // The samples cover the cycle without its end, which is the start of the next one: a
            // width of 4 takes p = 0, 0.25, 0.5 and 0.75. The limit stops accumulated rounding
            // from passing 1.
            p = std::min(p + step, 1.0f);
        }
    }
    mCurve.assign(n, 0.0f);
    // A tenth of the height stays free below and above the curve. At height 100, level -1 lies at
    // 10 and level 1 at 90.
    mVerticalOffset = 0.1f * static_cast<float>(getHeight());
    mVerticalSpan = 0.8f * static_cast<float>(getHeight());
    mCurveDirty = true;
    repaint();
}

// Null means that the role has no parameter, so callers have to test the result.
IParameterController* LfoShapeScreen::RoleController(size_t role) const
{
    return mRoleIds[role] < 0 ? nullptr : FindBoundController(mRoleIds[role]);
}

void LfoShapeScreen::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback("LfoShapeScreen::ParamChanged", [&] { HandleParamChange(paramId); });
}

void LfoShapeScreen::HandleParamChange(uint32_t paramId)
{
    // An id that belongs to no role leaves controller null and changes nothing. If one id serves
    // two roles, only the first is found.
    const auto found = std::find(mRoleIds.begin(), mRoleIds.end(), static_cast<int32_t>(paramId));
    IParameterController* controller =
        found == mRoleIds.end() ? nullptr : RoleController(static_cast<size_t>(found - mRoleIds.begin()));
    if (controller != nullptr)
    {
        const auto role = static_cast<size_t>(found - mRoleIds.begin());
        const float v = controller->GetValue();
        const auto store = [&](float& member)
        {
            if (v != member)
            {
                member = v;
                mCurveDirty = true;
            }
        };
        switch (role)
        {
        case kShape:
        {
            // Spreads the parameter over the gaps between waveforms: with three of them, 0.75
            // gives 1.5, halfway between the second and the third.
            const float x = v * static_cast<float>(mWaveforms.size() - 1);
            if (x != mShapePosition)
            {
                mShapePosition = x;
                mCurveDirty = true;
            }
            break;
        }
        case kSymmetry:
            store(mSymmetry);
            break;
        case kPhase:
            store(mPhase);
            break;
        case kShapeEdit:
        case kSymmetryEdit:
        case kKeyTrack:
            // The drags' own echoes and the key tracking change no picture.
            return;
        case kUnipolar:
            if ((v > 0.0f) != mUnipolar)
            {
                mUnipolar = v > 0.0f;
                mCurveDirty = true;
            }
            break;
        case kSetting:
        {
            const int32_t k = controller->GetDiscreteIndex();
            if (k != mSetting)
            {
                mSetting = k;
                // Setting picks which one of the three effects is live. The chosen one takes its
                // parameter's value and the others fall back to their defaults, so with k = 0
                // smoothing is live while key tracking and fade rest. A role without a controller
                // keeps its old value.
                for (size_t i = 0; i < mEffective.size(); ++i)
                {
                    IParameterController* effect = RoleController(kSmooth + i);
                    if (effect == nullptr)
                        continue;
                    mEffective[i] =
                        static_cast<int32_t>(i) == k ? effect->GetValue() : effect->GetDefaultValue();
                }
                mCurveDirty = true;
            }
            break;
        }
        case kSmooth:
        case kFade:
        {
            const size_t index = role - kSmooth;
            // Changes to an effect that isn't chosen are dropped here; its current value is
            // fetched when the setting selects it.
            if (mSetting == static_cast<int32_t>(index) && v != mEffective[index])
            {
                mEffective[index] = v;
                // Smoothing reshapes the curve and needs a rebuild, while the fade only moves the
                // overlay and matters just when that is shown.
                if (role == kSmooth)
                    mCurveDirty = true;
                else if (mFadeShown)
                    repaint();
            }
            break;
        }
        case kPhaseFeedback:
            if (v != mPhaseFeedback)
            {
                // The playing position is drawn over the curve, so it never makes the curve dirty.
                // This keeps its frequent updates cheap.
                mPhaseFeedback = v;
                repaint();
            }
            break;
        case kValueFeedback:
            if (v != mValueFeedback)
            {
                mValueFeedback = v;
                // The value places the dot only while a random waveform takes part in the morph.
                // The weight tested here comes from the last rebuild.
                if (mSampleAndHoldWeight > 0.0f)
                    repaint();
                return;
            }
            break;
        default:
            break;
        }
    }
    // The flag stays set until a paint rebuilds the curve, so several changes before that paint
    // cost one rebuild.
    if (mCurveDirty)
        repaint();
}

// Has to run before mVertices, mPointCount or mSampleAndHoldWeight are used for drawing, as both
// paint paths do.
void LfoShapeScreen::RebuildCurveIfDirty()
{
    if (!mCurveDirty)
        return;
    const size_t n = mCurve.size();
    const auto L = static_cast<float>(n);
    const auto last = static_cast<int32_t>(mWaveforms.size()) - 1;
    const float position = std::clamp(mShapePosition, 0.0f, static_cast<float>(last));
    // Position 1.5 gives i = 1 and f = 0.5. At the last waveform there is no right neighbour, so
    // both sides use the same table and f is 0.
    const int32_t i = std::min(static_cast<int32_t>(std::floor(position)), last);
    const int32_t w0 = mWaveforms[static_cast<size_t>(i)];
    const int32_t w1 = mWaveforms[static_cast<size_t>(std::min(i + 1, last))];
    const float f = std::fmod(position - static_cast<float>(i), 1.0f);
    const std::vector<float>& A = mTables[static_cast<size_t>(w0)];
    const std::vector<float>& B = mTables[static_cast<size_t>(w1)];

    // Lines the centred waveforms' zero crossings up with the others'.
    float m = 0.0f;
    // m is the table position at which the cycle starts, L / 4 being the rising zero crossing of
    // sine and triangle. Between a centred and another shape it slides with the morph: from a
    // centred one it is L / 4 at f = 0, L / 6 at 0.25 and 0 from 0.5 on.
    if (LfoCentred(w0) && LfoCentred(w1))
        m = L / 4.0f;
    else if (LfoCentred(w0))
        m = f < 0.5f ? (L / 4.0f) * (1.0f - 2.0f * f) / (1.0f - f) : 0.0f;
    else if (LfoCentred(w1))
        m = f < 0.5f ? L * f / 2.0f : L / 4.0f;

    // The sizes differ if the tables weren't built for this width; the curve then keeps its
    // previous values.
    if (n > 0 && A.size() == n && B.size() == n)
    {
        const float O = mSymmetry * L;
        const float H = L / 2.0f;
        for (size_t j = 0; j < n; ++j)
        {
            // The shift is scaled by twice the symmetry because the warp below stretches the first
            // half by the same factor, so at phase 0 the first pixel reads table position m at any
            // symmetry above 0.
            float u = std::fmod(2.0f * mSymmetry * m + static_cast<float>(j) + mPhase * L, L);
            if (u < 0.0f)
                u += L;
            // Symmetry moves the middle of the cycle to O and stretches both halves to fit. With L
            // = 100 and symmetry 0.25, O is 25: u = 10 reads position 20 and u = 40 reads 60. At
            // symmetry 0 the second branch is taken, which avoids dividing by O.
            const float k = u < O ? u * H / O : H + (u - O) * H / (L - O);
            const float floorK = std::floor(k);
            const auto base = static_cast<int64_t>(floorK);
            const auto size = static_cast<int64_t>(n);
            // The neighbour of the last sample is the first one, since the cycle repeats. Adding
            // size before the second modulo keeps the index positive.
            const auto i0 = static_cast<size_t>(((base % size) + size) % size);
            const auto i1 = static_cast<size_t>((((base + 1) % size) + size) % size);
            const float t = k - floorK;
            const float a = A[i0] * (1.0f - t) + A[i1] * t;
            const float b = B[i0] * (1.0f - t) + B[i1] * t;
            mCurve[j] = a + (b - a) * f;
        }
    }

    if (IParameterController* smooth = RoleController(kSmooth);
        smooth != nullptr && mEffective[0] > 0.0f && n > 0)
    {
        const MappingTools::PotardMapping& mapping = smooth->GetMapping();
        // Undoes a flipped control before the value is mapped, and keeps it in the range 0..1.
        const float x = std::clamp(mapping.flipped ? 1.0f - mEffective[0] : mEffective[0], 0.0f, 1.0f);
        float R = mapping.Map(x);
        // For kind 16 the result of Map is used as it is; for other kinds it is treated as a
        // fraction and spread over min..max.
        if (mapping.GetKind() != 16)
            R = mapping.min + (mapping.max - mapping.min) * R;
        // A one-pole low-pass whose time constant is half of R, measured in cycles. With L = 100
        // and R = 0.2, tau is 10 pixels and c about 0.095. The lower limit keeps the division
        // finite when R is 0.
        const float tau = std::max(0.5f * R, 0.000001f) * L;
        const float c = 1.0f - std::exp(-1.0f / tau);
        // The filter runs once from silence, so the left edge of the picture shows it rising or
        // falling from 0.
        float y = 0.0f;
        for (float& value : mCurve)
        {
            y += (value - y) * c;
            value = y;
        }
    }

    mVertices.clear();
    mVertices.reserve(2 * n + 128);
    for (size_t j = 0; j < n; ++j)
    {
        mVertices.push_back(static_cast<float>(j));
        // Maps the level from -1..1 to 0..1 and then into the span between the margins; y runs
        // upward.
        mVertices.push_back((mCurve[j] * 0.5f + 0.5f) * mVerticalSpan + mVerticalOffset);
    }
    mPointCount = static_cast<int32_t>(n);
    // These are 64 extra x and y pairs behind the real points. mPointCount leaves them out, so
    // loops have to use it and not the size of mVertices.
    mVertices.insert(mVertices.end(), 128, 0.0f);

    // A random waveform on the left counts fully at any f, one only on the right counts by its
    // share of the morph. Above zero, the dot follows the reported value and not the curve.
    mSampleAndHoldWeight = LfoRandom(w0) ? 1.0f : (LfoRandom(w1) ? f : 0.0f);
    mCurveDirty = false;
}

float LfoShapeScreen::GetFeedbackX() const
{
    // Exactly 0 stands for no reported position, and the drawing code hides the feedback for it.
    if (mPhaseFeedback == 0.0f)
        return 0.0f;
    // The curve is drawn shifted by the phase, so the position is shifted back and wrapped.
    // Feedback 0.1 at phase 0.3 gives -0.2, then 0.8, which is x = 160 at width 200.
    float d = mPhaseFeedback - mPhase;
    if (d < 0.0f)
        d += 1.0f;
    return d * static_cast<float>(getWidth());
}

// Returns a height measured upward from the bottom and relies on the curve having been rebuilt
// first.
float LfoShapeScreen::GetFeedbackPointY() const
{
    const float x = GetFeedbackX();
    if (mSampleAndHoldWeight == 0.0f && !mCurve.empty())
    {
        const size_t n = mCurve.size();
        const auto i0 = static_cast<size_t>(std::max(0.0f, std::floor(x))) % n;
        const size_t i1 = i0 + 1 < n ? i0 + 1 : 0;
        const float v = mCurve[i0] + (mCurve[i1] - mCurve[i0]) * (x - static_cast<float>(i0));
        return (v * 0.5f + 0.5f) * mVerticalSpan + mVerticalOffset;
    }
    // With height 100 and a span of 80, bipolar values 0 and 1 land at 10 and 90. In unipolar mode
    // 0.5 lands at 10 and 1 at 90, so the upper half of the range covers the screen.
    const float v = 2.0f * mValueFeedback - 1.0f;
    return mUnipolar ? v * mVerticalSpan + mVerticalOffset
                     : (v * mVerticalSpan + static_cast<float>(getHeight())) * 0.5f;
}

juce::Colour LfoShapeScreen::CurveColour() const
{
    // Disabled here or above: the widget's disable colour, unless it is
    // transparent.
    if (!isEnabled() && mDisabledOverlayColour.getAlpha() != 0)
        return mDisabledOverlayColour;
    return static_cast<const ADrawable&>(*this).GetForeground().GetColour();
}

bool LfoShapeScreen::DrawsWithOpenGL() const
{
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    return context != nullptr && context->openGL != nullptr;
}

// The frame is filled completely before the lock is taken, so the lock is held only for the move
// and a reader can't see a half-written picture.
void LfoShapeScreen::PublishFrame()
{
    RebuildCurveIfDirty();
    const auto W = static_cast<float>(getWidth());
    const auto Hc = static_cast<float>(getHeight());
    const float s = RenderScale();
    LfoScreenFrame frame;
    frame.vertices = mVertices;
    frame.pointCount = mPointCount;
    frame.size = {W, Hc};
    const juce::Colour stroke = static_cast<const ADrawable&>(*this).GetBorder().GetColour();
    frame.axisColour = stroke.withAlpha(
        static_cast<juce::uint8>(std::min(255.0f, std::round(static_cast<float>(stroke.getAlpha()) * 0.8f))));
    frame.axisHalfThickness = mLineThickness * 0.5f * s;
    // In unipolar mode the line lies three scaled pixels under the curve's lowest level, otherwise
    // at mid-height.
    frame.axisY = mUnipolar ? mVerticalOffset - 3.0f * s : Hc / 2.0f;
    frame.curveColour = CurveColour();
    frame.drawsCurve = DrawsCurve() && mPointCount > 0;
    const float feedbackX = GetFeedbackX();
    // No scanner while the LFO reports no position.
    const bool scanner = mFeedbackType != kPoint && mPhaseFeedback != 0.0f;
    FunctionCurveUniforms& u = frame.uniforms;
    u.looped = 1;
    u.thickness = 3.0f * s;
    u.glowSize = mDrawGlow ? 6.0f * s : 0.0f;
    u.bipolar = mUnipolar ? 0 : 1;
    u.colour = FunctionTracerColour(frame.curveColour);
    u.feedback = scanner ? 1 : 0;
    u.feedbackWidth = mFeedbackWidth >= 0.0f ? mFeedbackWidth * s : 0.25f * W;
    u.feedbackX0 = feedbackX;
    u.feedbackX1 = feedbackX;
    u.feedbackColour = FunctionTracerColour(mFeedbackColour);
    u.feedbackType = mFeedbackType == kPoint ? 0 : mFeedbackType;
    u.stereo = 0;
    u.marginBottom = (Hc - mVerticalSpan) * 0.5f;
    // Takes the larger reach of line and glow, rounded up to whole pixels: at scale 1 that is 6
    // with glow and 3 without.
    frame.overlap = static_cast<int>(std::ceil(std::max(u.thickness, u.glowSize)));
    frame.showsDot = mPhaseFeedback != 0.0f && mFeedbackType == kPoint && mPointCount > 0;
    if (frame.showsDot)
    {
        frame.dot = {feedbackX, GetFeedbackPointY()};
        frame.dotRadius = mPointRadiusFactor * Hc;
    }
    frame.showsFade = mFadeShown;
    frame.fadeX = mEffective[2] * W;
    frame.fadeColour = mFadeColour;
    const std::lock_guard<std::mutex> lock(mFrameLock);
    mFrame = std::move(frame);
}

// Copies the frame and leaves it in place, so the same picture can be rendered again without a new
// paint.
LfoScreenFrame LfoShapeScreen::TakeFrame()
{
    const std::lock_guard<std::mutex> lock(mFrameLock);
    return mFrame;
}

void LfoShapeScreen::RenderOpenGLContent()
{
    using namespace juce::gl;
    DeclarativeUI::RenderContext* context = GetRenderContext();
    if (context == nullptr || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    const LfoScreenFrame frame = TakeFrame();
    const float W = frame.size.x;
    const float Hc = frame.size.y;
    // Written as negated comparisons so that a size that isn't a number is turned away too.
    if (!(W > 0.0f) || !(Hc > 0.0f))
        return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel with the origin at the bottom left, which matches the vertices, so no
    // flip is needed here as it is in DrawBackground.
    glOrtho(0.0, W, 0.0, Hc, -10.0, 10.0);
    OpenGLGraphicalUtility::FillRectangle(
        {0.0f, frame.axisY - frame.axisHalfThickness, W, 2.0f * frame.axisHalfThickness},
        frame.axisColour.getARGB());
    if (frame.drawsCurve)
    {
        // Time advances with each rendered frame and not with each published one, so it is set on
        // a local copy of the uniforms.
        FunctionCurveUniforms uniforms = frame.uniforms;
        uniforms.time = mCurveClock.Advance(std::chrono::steady_clock::now());
        DeclarativeUI::UseShaderProgram(*context, "common/FunctionTracer");
        // A program that did not build leaves the curve out; the rest is drawn.
        if (juce::OpenGLShaderProgram* program = DeclarativeUI::GetCurrentShaderProgram(*context))
            DrawFunctionTracerCurve(*program, frame.vertices, frame.pointCount, frame.overlap, frame.size,
                                    uniforms);
        // The dot and the fade below are not meant for the curve's shader, so the default program
        // is selected again first.
        DeclarativeUI::UseShaderProgram(*context, "common/Default");
    }
    if (frame.showsDot)
        OpenGLGraphicalUtility::FillEllipse(frame.curveColour.getARGB(), frame.dot, frame.dotRadius,
                                            frame.dotRadius);
    if (frame.showsFade)
    {
        OpenGLGraphicalUtility::SetColour(frame.fadeColour.getARGB());
        glBegin(GL_QUADS);
        glVertex2f(0.0f, 0.0f);
        glVertex2f(frame.fadeX, Hc);
        glVertex2f(W, Hc);
        glVertex2f(W, 0.0f);
        glEnd();
    }
    // The pop must act on the projection stack that was pushed above, so that mode is selected
    // again before it. The mode is then left at modelview.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void LfoShapeScreen::DrawBackground(juce::Graphics& g)
{
    // The background drawable is not painted: the screen is its picture.
    if (DrawsWithOpenGL())
    {
        PublishFrame();
        return;
    }
    RebuildCurveIfDirty();
    const auto W = static_cast<float>(getWidth());
    const auto Hc = static_cast<float>(getHeight());
    const float s = RenderScale();
    // Heights below run upward from the bottom, as the vertices do.
    const auto screenY = [Hc](float y) { return Hc - y; };
    const juce::Colour colour = CurveColour();

    const juce::Colour stroke = static_cast<const ADrawable&>(*this).GetBorder().GetColour();
    const auto axisAlpha =
        static_cast<juce::uint8>(std::min(255.0f, std::round(static_cast<float>(stroke.getAlpha()) * 0.8f)));
    const float h = mLineThickness * 0.5f * s;
    const float y0 = mUnipolar ? mVerticalOffset - 3.0f : Hc / 2.0f;
    g.setColour(stroke.withAlpha(axisAlpha));
    // The rectangle's top is the line's upper edge after the flip: at height 100 with y0 = 50 and
    // h = 0.5 it starts at 49.5 and is 1 high.
    g.fillRect(juce::Rectangle<float>(0.0f, screenY(y0 + h), W, 2.0f * h));

    if (DrawsCurve() && mPointCount > 0)
    {
        juce::Path curve;
        juce::Path fill;
        const float base = screenY(mUnipolar ? mVerticalOffset : Hc / 2.0f);
        // The fill starts and ends on the zero line, so a bipolar curve is filled towards the
        // middle and a unipolar one towards its bottom.
        fill.startNewSubPath(0.0f, base);
        for (int32_t j = 0; j < mPointCount; ++j)
        {
            const auto index = static_cast<size_t>(2 * j);
            // Moves each point to the centre of its pixel column.
            const float x = mVertices[index] + 0.5f;
            const float y = screenY(mVertices[index + 1]);
            if (j == 0)
                curve.startNewSubPath(x, y);
            else
                curve.lineTo(x, y);
            fill.lineTo(x, y);
        }
        fill.lineTo(static_cast<float>(mPointCount), base);
        fill.closeSubPath();
        g.setColour(colour.withMultipliedAlpha(0.22f));
        g.fillPath(fill);
        // The glow is two wide, faint strokes laid under the sharp one; where they overlap the
        // colour gets denser towards the line.
        if (mDrawGlow)
            for (const float width : {12.0f, 7.0f})
            {
                g.setColour(colour.withMultipliedAlpha(0.12f));
                g.strokePath(curve, juce::PathStrokeType(width, juce::PathStrokeType::curved,
                                                         juce::PathStrokeType::rounded));
            }
        g.setColour(colour);
        g.strokePath(curve,
                     juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (mPhaseFeedback != 0.0f && mPointCount > 0)
    {
        const float x = GetFeedbackX();
        const float width = mFeedbackWidth >= 0.0f ? mFeedbackWidth : 0.25f * W;
        if (mFeedbackType == kPoint)
        {
            const float radius = mPointRadiusFactor * Hc;
            g.setColour(colour);
            g.fillEllipse(x - radius, screenY(GetFeedbackPointY()) - radius, 2.0f * radius, 2.0f * radius);
        }
        else if (mFeedbackType == kVerticalBar)
        {
            g.setColour(mFeedbackColour);
            g.fillRect(juce::Rectangle<float>(x - width * 0.5f, 0.0f, width, Hc));
        }
        else
        {
            // The scanners trail behind the playing position.
            const juce::Colour head = mFeedbackColour;
            // The gradient runs from transparent at the tail to the full colour at x, while the
            // hard scanner fills the same rectangle evenly.
            if (mFeedbackType == kSmoothScanner)
                g.setGradientFill(juce::ColourGradient(head.withAlpha(juce::uint8(0)), x - width, 0.0f, head,
                                                       x, 0.0f, false));
            else
                g.setColour(head);
            g.fillRect(juce::Rectangle<float>(x - width, 0.0f, width, Hc));
        }
    }

    if (mFadeShown)
    {
        juce::Path fade;
        fade.startNewSubPath(0.0f, Hc);
        // The ramp reaches the top at the fade's share of the width: 0.25 at width 200 gives x =
        // 50, and the area stays full from there on.
        fade.lineTo(mEffective[2] * W, 0.0f);
        fade.lineTo(W, 0.0f);
        fade.lineTo(W, Hc);
        fade.closeSubPath();
        g.setColour(mFadeColour);
        g.fillPath(fade);
    }
}

void LfoShapeScreen::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled() && !GetReactToMouseWhenDisabled())
        return;
    mDragReference = e.getPosition();
    // A preview without edit parameters keeps the cursor: a drag changes nothing.
    if (mRoleIds[kShapeEdit] >= 0 || mRoleIds[kSymmetryEdit] >= 0)
        e.source.enableUnboundedMouseMovement(true, false);
}

void LfoShapeScreen::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled() && !GetReactToMouseWhenDisabled())
        return;
    DeclarativeUI::GuardCallback("LfoShapeScreen::mouseDrag",
                                 [&]
                                 {
                                     const juce::Point<int> p = e.getPosition();
                                     // Until the pointer has moved kAxisThreshold pixels along one
                                     // axis, nothing is changed. The reference is then moved to
                                     // the pointer, so the distance used to pick the axis isn't
                                     // added to the value.
                                     if (!mDragHorizontal && !mDragVertical)
                                     {
                                         if (std::abs(p.x - mDragReference.x) >= kAxisThreshold)
                                             mDragHorizontal = true;
                                         else if (std::abs(p.y - mDragReference.y) >= kAxisThreshold)
                                             mDragVertical = true;
                                         else
                                             return;
                                         mDragReference = p;
                                     }
                                     const int dx = p.x - mDragReference.x;
                                     // Screen y grows downward, so the difference is reversed to
                                     // make an upward drag raise the value.
                                     const int dy = mDragReference.y - p.y;
                                     // The axis in use is kept unless the other clearly wins.
                                     const int bias = mDragHorizontal ? -1 : 2;
                                     // With dx = 4 and dy = 5 a horizontal drag stays horizontal,
                                     // as 4 >= 4. A vertical drag turns horizontal only when dx
                                     // leads by at least 2, so with dy = 5 it takes dx = 7.
                                     const bool horizontal = std::abs(dx) >= std::abs(dy) + bias;
                                     mDragHorizontal = horizontal;
                                     mDragVertical = !horizontal;
                                     const size_t role = horizontal ? kSymmetryEdit : kShapeEdit;
                                     // Each event adds only the movement since the last one. The
                                     // reference moves on even when the axis has no parameter, so
                                     // a later change of axis doesn't jump.
                                     mDragReference = p;
                                     IParameterController* controller = RoleController(role);
                                     if (controller == nullptr)
                                         return;
                                     const float delta = static_cast<float>(horizontal ? dx : dy) * kDragStep;
                                     // Clamping at each step means that overshoot past 0 or 1 is
                                     // forgotten, and turning back takes effect at once.
                                     controller->SetValue(
                                         true, std::clamp(controller->GetValue() + delta, 0.0f, 1.0f));
                                 });
}

void LfoShapeScreen::mouseUp(const juce::MouseEvent& e)
{
    if (!isEnabled() && !GetReactToMouseWhenDisabled())
        return;
    // Clearing both flags makes the next drag choose its axis afresh.
    mDragHorizontal = false;
    mDragVertical = false;
    // The same condition as in mouseDown, so unbounded movement is ended only for a widget that
    // can have started it.
    if (mRoleIds[kShapeEdit] >= 0 || mRoleIds[kSymmetryEdit] >= 0)
        EndUnboundedMouseDrag(e, {}, false);
}

} // namespace Brenvik::JuceBrenvikLib
