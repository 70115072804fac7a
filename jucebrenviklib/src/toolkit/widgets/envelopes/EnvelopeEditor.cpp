/*
 * Implements two mouse-driven editors over bound parameters: an envelope of five points and a
 * mixer whose five points are joined by a path. The parameters hold the truth: ParamChanged reads
 * them into cached coordinates and repaints. A press picks the nearest point, opens an edit on its
 * parameters and notes where point and pointer were; a drag writes new values and rereads them; a
 * release closes the edits. The selection set by the press must last until the release, since it
 * decides which parameters are written and closed.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeEditor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr float kEnvXMin = -0.05f;
constexpr float kEnvXSpan = 4.29f;
constexpr float kEnvYMax = 1.03f;
constexpr float kEnvYSpan = 1.06f;
// Compared with a squared distance, so the reach is 0.1 in value units; the mixer's 0.013 likewise
// means about 0.114.
constexpr float kEnvPickDistance = 0.01f;
constexpr float kMixMin = -0.08f;
constexpr float kMixSpan = 1.16f;
constexpr float kMixPickDistance = 0.013f;
// The mixer draws its unit square turned by an eighth of a circle and shrunk until its corners
// touch the sides of the unit square. The pointer pair holds the opposite angle and the inverse
// scale, so ToPoint undoes this turn; change one pair only together with the other.
constexpr float kMixDrawAngle = -0.785379f;
constexpr float kMixDrawScale = 0.70710677f;
constexpr float kMixPointerAngle = 0.785379f;
constexpr float kMixPointerScale = 1.4142135f;
constexpr const char* kMixCoordinateNames[] = {"X0", "Y0", "X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4"};

// A lone id is used only when the list is empty. A negative one means there is none, and the empty
// result then fails the callers' checks.
std::vector<uint32_t> EnvelopeIdsOf(const ParametersAttributes& parameters)
{
    std::vector<uint32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id >= 0)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    return ids;
}

// A precision of 0 would divide by zero: it follows the pointer instead.
int32_t EnvelopePrecision(int32_t precision)
{
    return precision == 0 ? -1 : precision;
}

// Looked at on the press only, so pressing or letting go of Ctrl during a drag does not change its
// precision.
bool EnvelopeFineTune(const juce::MouseEvent& e)
{
    return e.mods.isCtrlDown() || e.mods.isRightButtonDown();
}

// One disabled ancestor is enough to make the component count as disabled.
bool EnvelopeShowsEnabled(const juce::Component& component)
{
    for (const juce::Component* c = &component; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return false;
    return true;
}

// A normalised value read from entry index; 0 when unbound or not a number.
float EnvelopeRead(const IViewControlled& binding, size_t index)
{
    // The finite test is needed besides the clamp, because std::clamp hands a NaN back unchanged.
    const IParameterController* controller = binding.FindControllerAt(index);
    const float v = controller != nullptr ? controller->GetValue() : 0.0f;
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// Written without read-back, inside the press's gesture.
void EnvelopeWrite(const IViewControlled& binding, size_t index, float value)
{
    // An unbound entry is skipped silently.
    if (IParameterController* controller = binding.FindControllerAt(index))
        controller->SetValue(false, std::clamp(value, 0.0f, 1.0f));
}

bool EnvelopeMouseRefused(const DeclarativeUI::SmartComponent& component)
{
    return !EnvelopeShowsEnabled(component) && !component.GetReactToMouseWhenDisabled();
}

// Turns p about the middle (0.5, 0.5) and scales its distance from there, so the middle itself
// stays put.
juce::Point<float> EnvelopeRotate(juce::Point<float> p, float angle, float scale)
{
    const float dx = p.x - 0.5f;
    const float dy = p.y - 0.5f;
    return {0.5f + scale * (std::cos(angle) * dx - std::sin(angle) * dy),
            0.5f + scale * (std::sin(angle) * dx + std::cos(angle) * dy)};
}

} // namespace

// ---- Envelope editor ----

EnvelopeEditor::EnvelopeEditor(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<uint32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
    SetClickOnMouseDown(true);
}

EnvelopeEditor* EnvelopeEditor::Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const std::vector<uint32_t> ids = EnvelopeIdsOf(parameters);
    // The size is tested first: with fewer ids, begin() + kParamCount would lie beyond the end of
    // the list.
    if (ids.size() < kParamCount ||
        std::any_of(ids.begin(), ids.begin() + kParamCount,
                    [](uint32_t id) { return id == IViewControlled::kNoParamId; }))
        BRENVIK_THROW("EnvelopeEditor::Create : " + name + " needs " + std::to_string(kParamCount) +
                      " parameters");
    const WidgetAttributeReader read(node, shared);
    // The unique_ptr frees the editor if a later step throws; release() hands it to the caller.
    auto editor = std::make_unique<EnvelopeEditor>(name, shared.mGenerator, ids);
    editor->mFifthLevelLocked = read.Flag("y5-locked", false);
    editor->mLineColour = read.Colour("line-color", editor->mLineColour);
    editor->mPrecision =
        EnvelopePrecision(read.Integer("mouse-precision", -1, std::numeric_limits<int32_t>::max()));
    editor->mFineTunePrecision =
        EnvelopePrecision(read.Integer("mouse-precision-finetune", -5, std::numeric_limits<int32_t>::max()));
    // Fills the cached points from the parameters' present values; the id passed is ignored.
    editor->ParamChanged(IViewControlled::kNoParamId);
    editor->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    ParamTooltipManager::AddComponent(editor.get(), *editor, shared.mParamTooltipManager, parameters);
    return editor.release();
}

float EnvelopeEditor::Read(size_t index) const
{
    return EnvelopeRead(*this, index);
}

void EnvelopeEditor::Write(size_t index, float value)
{
    EnvelopeWrite(*this, index, value);
}

// Rereads everything whichever parameter changed, because each x is a running sum and one time
// moves the points after it. Levels sit at the even indices 0 to 8, the first three times at 1, 3
// and 5.
void EnvelopeEditor::ParamChanged(uint32_t)
{
    for (size_t i = 0; i < 5; ++i)
        mLevels[i] = Read(2 * i);
    mTimes[0] = Read(1);
    mTimes[1] = Read(3);
    mTimes[2] = Read(5);
    const IParameterController* selector = FindControllerAt(10);
    // Read without the clamp of Read and cut to a whole number, so a value of 0.9 still counts as
    // 0.
    mSelector = selector != nullptr ? static_cast<int32_t>(selector->GetValue()) : 0;
    // A selector other than 0 makes parameter 9 the last time instead of parameter 7.
    mTimes[3] = Read(mSelector != 0 ? 9 : 7);
    // Times 0.2, 0.3 and 0.1 put the first four points at 0, 0.2, 0.5 and 0.6. The fifth follows
    // after a fixed gap plus its own time.
    mX[0] = 0.0f;
    mX[1] = mTimes[0];
    mX[2] = mX[1] + mTimes[1];
    mX[3] = mX[2] + mTimes[2];
    mX[4] = mX[3] + kSustainGap + mTimes[3];
    repaint();
}

juce::Point<int> EnvelopeEditor::ToPixel(juce::Point<float> value) const
{
    // One less than the size, so that the far end of the window falls on the last pixel. Adding
    // 0.5 before the cast rounds. With a height of 107, level 1 lands on row 3 and level 0 on row
    // 103, as y grows downwards.
    const auto w = static_cast<float>(getWidth() - 1);
    const auto h = static_cast<float>(getHeight() - 1);
    return {static_cast<int>((value.x - kEnvXMin) * w / kEnvXSpan + 0.5f),
            static_cast<int>((kEnvYMax - value.y) * h / kEnvYSpan + 0.5f)};
}

juce::Point<float> EnvelopeEditor::ToValue(juce::Point<float> pixel) const
{
    // At least 1, so that a component without a size does not divide by zero.
    const auto w = static_cast<float>(std::max(1, getWidth()));
    const auto h = static_cast<float>(std::max(1, getHeight()));
    return {kEnvXMin + std::trunc(pixel.x) * kEnvXSpan / w, kEnvYMax - std::trunc(pixel.y) * kEnvYSpan / h};
}

bool EnvelopeEditor::MouseRefused() const
{
    return EnvelopeMouseRefused(*this);
}

std::vector<size_t> EnvelopeEditor::HeldParams() const
{
    // mSelected counts from 1. The first point has no time of its own, only level 0; point 3 gives
    // {3, 4}. The time comes before the level, and mouseDrag relies on that order.
    if (mSelected == 1)
        return {0};
    if (mSelected >= 2 && mSelected <= 5)
        return {static_cast<size_t>(2 * mSelected - 3), static_cast<size_t>(2 * mSelected - 2)};
    return {};
}

void EnvelopeEditor::mouseDown(const juce::MouseEvent& e)
{
    if (MouseRefused())
        return;
    DeclarativeUI::GuardCallback("EnvelopeEditor::mouseDown",
                                 [&]
                                 {
                                     const juce::Point<float> pointer = ToValue(e.position);
                                     float best = std::numeric_limits<float>::max();
                                     int32_t nearest = -1;
                                     // The strict comparison lets the earlier point win when two
                                     // lie equally near, for instance when a time is 0 and the
                                     // levels match.
                                     for (size_t i = 0; i < 5; ++i)
                                     {
                                         const float d = pointer.getDistanceSquaredFrom(GetPoint(i));
                                         if (d < best)
                                         {
                                             best = d;
                                             nearest = static_cast<int32_t>(i) + 1;
                                         }
                                     }
                                     // A press too far from the points selects nothing, and the
                                     // drag and release that follow then leave the parameters
                                     // alone.
                                     mSelected = best > kEnvPickDistance ? -1 : nearest;
                                     if (mSelected < 0)
                                         return;
                                     // Opens the edits that mouseUp closes; both take their list
                                     // from HeldParams, so they match as long as mSelected is
                                     // unchanged.
                                     for (const size_t index : HeldParams())
                                         if (IParameterController* controller = FindControllerAt(index))
                                             controller->BeginEdit();
                                     const size_t i = static_cast<size_t>(mSelected) - 1;
                                     // Keeps the point's own time rather than its summed x,
                                     // because the time is what the drag writes.
                                     mPressPoint = {i == 0 ? 0.0f : mTimes[i - 1], mLevels[i]};
                                     // HeldParams gives parameter 7 for the fifth point whatever
                                     // the selector says, while mTimes[3] may hold parameter 9.
                                     // The starting value has to come from the parameter that is
                                     // written.
                                     if (i == 4)
                                         mPressPoint.x = Read(7);
                                     // Drags are measured from where the pointer went down, so a
                                     // point grabbed off its middle does not jump.
                                     mPressPointer = pointer;
                                     mDragPrecision = EnvelopeFineTune(e) ? mFineTunePrecision : mPrecision;
                                     repaint();
                                 });
    // Reached after a miss as well, since the return above leaves only the lambda.
    SmartComponent::mouseDown(e);
}

void EnvelopeEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (MouseRefused())
        return;
    DeclarativeUI::GuardCallback(
        "EnvelopeEditor::mouseDrag",
        [&]
        {
            if (mSelected < 1)
                return;
            const juce::Point<float> pointer = ToValue(e.position);
            const auto p = static_cast<float>(mDragPrecision);
            // A negative precision follows the pointer and a larger one slows it. From a time of
            // 0.4, moving 0.2 to the right gives 0.6 with -1 and 0.44 with -5. A positive
            // precision moves against the pointer.
            const float time = std::clamp(mPressPoint.x + (mPressPointer.x - pointer.x) / p, 0.0f, 1.0f);
            float level = std::clamp(mPressPoint.y + (mPressPointer.y - pointer.y) / p, 0.0f, 1.0f);
            // The lock holds the level at its pressed value; the time can still be dragged.
            if (mSelected == 5 && mFifthLevelLocked)
                level = mPressPoint.y;
            if (mSelected == 1)
            {
                Write(0, level);
            }
            else
            {
                const std::vector<size_t> held = HeldParams();
                Write(held[0], time);
                Write(held[1], level);
            }
            // Rereads the values just written, so the later points shift along with a changed time
            // at once.
            ParamChanged(IViewControlled::kNoParamId);
        });
    SmartComponent::mouseDrag(e);
}

void EnvelopeEditor::mouseUp(const juce::MouseEvent& e)
{
    if (MouseRefused())
        return;
    DeclarativeUI::GuardCallback("EnvelopeEditor::mouseUp",
                                 [&]
                                 {
                                     mPressPointer = {};
                                     // The edits must be closed before mSelected is reset, because
                                     // HeldParams returns an empty list without a selection.
                                     for (const size_t index : HeldParams())
                                         if (IParameterController* controller = FindControllerAt(index))
                                             controller->EndEdit();
                                     mSelected = -1;
                                 });
    SmartComponent::mouseUp(e);
}

void EnvelopeEditor::UpdateChildrenBounds()
{
    // A twentieth of the height, cut to whole pixels: a height of 210 gives 10.
    mDiameter = static_cast<int32_t>(0.05f * static_cast<float>(getHeight()));
    ParamChanged(IViewControlled::kNoParamId);
}

void EnvelopeEditor::DrawBackground(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    std::array<juce::Point<float>, 5> p{};
    for (size_t i = 0; i < 5; ++i)
        p[i] = ToPixel(GetPoint(i)).toFloat();
    // The control point lies 30 % along and 92 % of the way to the last level, so the curve leaves
    // the fourth point steeply and flattens out towards the fifth.
    const juce::Point<float> control(p[3].x + 0.3f * std::abs(p[4].x - p[3].x),
                                     p[3].y + 0.92f * (p[4].y - p[3].y));
    juce::Path outline;
    outline.startNewSubPath(p[0]);
    for (size_t i = 1; i <= 3; ++i)
        outline.lineTo(p[i]);
    outline.quadraticTo(control, p[4]);
    juce::Path fill;
    // The filled area reaches beyond the curve: it runs level from the left edge to the first
    // point and from the last point to the right edge, then closes along the bottom.
    fill.startNewSubPath(0.0f, h);
    fill.lineTo(0.0f, p[0].y);
    for (size_t i = 0; i <= 3; ++i)
        fill.lineTo(p[i]);
    fill.quadraticTo(control, p[4]);
    fill.lineTo(w, p[4].y);
    fill.lineTo(w, h);
    fill.closeSubPath();
    ALookAndFeel::GetInstance()->StrokeGlowingPath(g, outline, mLineColour, 0.007f * h, 0.03f * h);
    // Fades from a faint tint at the top to nothing at the bottom edge.
    g.setGradientFill(juce::ColourGradient(mLineColour.withAlpha(juce::uint8(0x21)), 0.0f, 0.0f,
                                           mLineColour.withAlpha(juce::uint8(0)), 0.0f, h, false));
    g.fillPath(fill);
    const int d = mDiameter;
    for (size_t i = 0; i < 5; ++i)
    {
        const juce::Point<int> c = ToPixel(GetPoint(i));
        g.setColour(mLineColour);
        g.drawEllipse(static_cast<float>(c.x - d / 2), static_cast<float>(c.y - d / 2), static_cast<float>(d),
                      static_cast<float>(d), 0.005f * h);
        g.setColour(mLineColour.withAlpha(juce::uint8(0x80)));
        // One pixel in from the outline on each side: a diameter of 10 gives a disc of 8.
        g.fillEllipse(static_cast<float>(c.x - d / 2 + 1), static_cast<float>(c.y - d / 2 + 1),
                      static_cast<float>(d - 2), static_cast<float>(d - 2));
    }
}

// ---- Envelope mixer ----

EnvelopeMixer::EnvelopeMixer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
    SetClickOnMouseDown(true);
}

EnvelopeMixer* EnvelopeMixer::Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const std::vector<uint32_t> ids = EnvelopeIdsOf(parameters);
    // Coordinates come in pairs, x at 2k and y at 2k + 1. The error names the first one missing,
    // for instance Y2 for index 5.
    for (size_t i = 0; i < 10; ++i)
        if (i >= ids.size() || ids[i] == IViewControlled::kNoParamId)
            BRENVIK_THROW(std::string("EnvelopeMixer::Create : unable to find parameter attached to ") +
                          kMixCoordinateNames[i]);
    const WidgetAttributeReader read(node, shared);
    const bool weights = read.Flag("compute-coeff", false);
    // Entries 10 to 13 are needed only when the weights are to be written. The size test again
    // protects the iterator range.
    if (weights &&
        (ids.size() < 14 || std::any_of(ids.begin() + 10, ids.begin() + 14,
                                        [](uint32_t id) { return id == IViewControlled::kNoParamId; })))
        BRENVIK_THROW("EnvelopeMixer::Create : " + name + " needs four weight parameters with compute-coeff");
    auto mixer = std::make_unique<EnvelopeMixer>(name, shared.mGenerator, ids);
    mixer->mComputeWeights = weights;
    const std::string prefix = read.Text("img-path", "");
    if (!prefix.empty())
        for (int i = 0; i < 5; ++i)
        {
            mixer->mImagePaths.push_back(prefix + std::to_string(i) + "Off.png");
            mixer->mImagePaths.push_back(prefix + std::to_string(i) + "On.png");
        }
    mixer->mPrecision =
        EnvelopePrecision(read.Integer("mouse-precision", -1, std::numeric_limits<int32_t>::max()));
    mixer->mFineTunePrecision =
        EnvelopePrecision(read.Integer("mouse-precision-finetune", -5, std::numeric_limits<int32_t>::max()));
    mixer->mLineColour = read.Colour("line-color", mixer->mLineColour);
    mixer->mHighlightColour = read.Colour("hl-line-color", mixer->mHighlightColour);
    for (size_t s = 0; s < 4; ++s)
    {
        // The slots capture a plain pointer, because the unique_ptr gives the mixer up at the end
        // of Create. Slot names count from 1 and segments from 0, so "segment-1-hl" lights segment
        // 0.
        EnvelopeMixer* m = mixer.get();
        m->RegisterSlot("segment-" + std::to_string(s + 1) + "-hl", e_void_void,
                        std::function<void()>([m, s] { m->SetSegmentHighlighted(s, true); }));
        m->RegisterSlot("segment-" + std::to_string(s + 1) + "-no-hl", e_void_void,
                        std::function<void()>([m, s] { m->SetSegmentHighlighted(s, false); }));
    }
    mixer->ParamChanged(IViewControlled::kNoParamId);
    // A picture that cannot be loaded fails the whole creation, and the unique_ptr then frees the
    // mixer.
    for (size_t i = 0; i < mixer->mImagePaths.size(); ++i)
        if (!mixer->SetImagePath("img-path" + std::to_string(i), mixer->mImagePaths[i], false))
            BRENVIK_THROW("Can't find image " + mixer->mImagePaths[i] + " for envelopemixer " + name);
    mixer->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    ParamTooltipManager::AddComponent(mixer.get(), *mixer, shared.mParamTooltipManager, parameters);
    return mixer.release();
}

std::array<float, 4> EnvelopeMixer::Weights(float x, float y)
{
    // Bilinear weights for the corners (0, 0), (1, 0), (1, 1) and (0, 1), in that order. They add
    // up to 1: x = 0.25 and y = 0.5 give 0.375, 0.125, 0.125 and 0.375.
    return {(1.0f - x) * (1.0f - y), x * (1.0f - y), x * y, (1.0f - x) * y};
}

float EnvelopeMixer::Read(size_t index) const
{
    return EnvelopeRead(*this, index);
}

void EnvelopeMixer::Write(size_t index, float value)
{
    EnvelopeWrite(*this, index, value);
}

// Only the ten coordinates are read back; the weights are output and do not affect the drawing.
void EnvelopeMixer::ParamChanged(uint32_t)
{
    for (size_t k = 0; k < kPointCount; ++k)
    {
        mX[k] = Read(2 * k);
        mY[k] = Read(2 * k + 1);
    }
    repaint();
}

juce::Point<int> EnvelopeMixer::ToPixel(juce::Point<float> point) const
{
    // Point (0, 0) turns into the left corner (0, 0.5) and (1, 0) into the top corner (0.5, 0). In
    // a component of 117 x 117 they land on pixels (8, 58) and (58, 8).
    const juce::Point<float> uv = EnvelopeRotate(point, kMixDrawAngle, kMixDrawScale);
    return {static_cast<int>((uv.x - kMixMin) * static_cast<float>(getWidth() - 1) / kMixSpan + 0.5f),
            static_cast<int>((uv.y - kMixMin) * static_cast<float>(getHeight() - 1) / kMixSpan + 0.5f)};
}

juce::Point<float> EnvelopeMixer::ToPoint(juce::Point<float> pixel) const
{
    const auto w = static_cast<float>(std::max(1, getWidth()));
    const auto h = static_cast<float>(std::max(1, getHeight()));
    // Back from whole pixels to the turned square first; the rotation then leads to parameter
    // coordinates.
    const juce::Point<float> uv(kMixMin + std::trunc(pixel.x) * kMixSpan / w,
                                kMixMin + std::trunc(pixel.y) * kMixSpan / h);
    return EnvelopeRotate(uv, kMixPointerAngle, kMixPointerScale);
}

void EnvelopeMixer::SetSegmentHighlighted(size_t segment, bool highlighted)
{
    // A segment out of range changes nothing.
    if (segment < mHighlighted.size())
        mHighlighted[segment] = highlighted;
    repaint();
}

int32_t EnvelopeMixer::GetHighlightedSegment() const
{
    // Several flags may be set at once, but only the lowest counts. Clearing it brings the next
    // one forward.
    for (size_t s = 0; s < mHighlighted.size(); ++s)
        if (mHighlighted[s])
            return static_cast<int32_t>(s);
    return -1;
}

bool EnvelopeMixer::MouseRefused() const
{
    return EnvelopeMouseRefused(*this);
}

void EnvelopeMixer::mouseDown(const juce::MouseEvent& e)
{
    if (MouseRefused())
        return;
    DeclarativeUI::GuardCallback("EnvelopeMixer::mouseDown",
                                 [&]
                                 {
                                     // Distances are taken in parameter coordinates, after the
                                     // turn is undone, so they compare directly with the stored
                                     // points.
                                     const juce::Point<float> pointer = ToPoint(e.position);
                                     float best = std::numeric_limits<float>::max();
                                     int32_t nearest = -1;
                                     for (size_t k = 0; k < kPointCount; ++k)
                                     {
                                         const float d = pointer.getDistanceSquaredFrom(GetPoint(k));
                                         if (d < best)
                                         {
                                             best = d;
                                             nearest = static_cast<int32_t>(k) + 1;
                                         }
                                     }
                                     mSelected = best > kMixPickDistance ? -1 : nearest;
                                     if (mSelected < 0)
                                         return;
                                     const auto k = static_cast<size_t>(mSelected - 1);
                                     // The same pair is closed in mouseUp, which works it out
                                     // again from mSelected.
                                     for (const size_t index : {2 * k, 2 * k + 1})
                                         if (IParameterController* controller = FindControllerAt(index))
                                             controller->BeginEdit();
                                     mPressPoint = GetPoint(k);
                                     mPressPointer = pointer;
                                     mDragPrecision = EnvelopeFineTune(e) ? mFineTunePrecision : mPrecision;
                                     repaint();
                                 });
    SmartComponent::mouseDown(e);
}

void EnvelopeMixer::mouseDrag(const juce::MouseEvent& e)
{
    if (MouseRefused())
        return;
    DeclarativeUI::GuardCallback(
        "EnvelopeMixer::mouseDrag",
        [&]
        {
            if (mSelected < 1)
                return;
            const auto k = static_cast<size_t>(mSelected - 1);
            const juce::Point<float> pointer = ToPoint(e.position);
            const auto p = static_cast<float>(mDragPrecision);
            // Because the square is drawn turned, moving the mouse straight to the right raises x
            // and y by equal amounts, and moving it down lowers x while raising y.
            const float x = std::clamp(mPressPoint.x + (mPressPointer.x - pointer.x) / p, 0.0f, 1.0f);
            const float y = std::clamp(mPressPoint.y + (mPressPointer.y - pointer.y) / p, 0.0f, 1.0f);
            Write(2 * k, x);
            Write(2 * k + 1, y);
            if (mComputeWeights)
            {
                // Computed from the clamped position, which keeps each weight between 0 and 1. The
                // held point sets them, whichever of the five it is.
                const std::array<float, 4> weights = Weights(x, y);
                for (size_t i = 0; i < weights.size(); ++i)
                    Write(10 + i, weights[i]);
            }
            ParamChanged(IViewControlled::kNoParamId);
        });
    SmartComponent::mouseDrag(e);
}

void EnvelopeMixer::mouseUp(const juce::MouseEvent& e)
{
    if (MouseRefused())
        return;
    DeclarativeUI::GuardCallback("EnvelopeMixer::mouseUp",
                                 [&]
                                 {
                                     mPressPointer = {};
                                     // Without a selection the subtraction below would go negative
                                     // and turn into a huge index.
                                     if (mSelected >= 1)
                                     {
                                         const auto k = static_cast<size_t>(mSelected - 1);
                                         for (const size_t index : {2 * k, 2 * k + 1})
                                             if (IParameterController* controller = FindControllerAt(index))
                                                 controller->EndEdit();
                                         mSelected = -1;
                                         // The picture drawn for a point depends on the selection,
                                         // so letting go has to redraw it.
                                         repaint();
                                     }
                                 });
    SmartComponent::mouseUp(e);
}

void EnvelopeMixer::UpdateAfterChildrenLoading()
{
    // The first picture sets the size for all five points. It is kept as a share of the component:
    // 40 pixels in a width of 400 give 0.1, and a later width of 800 draws it 80 wide. Without a
    // picture or a size the ratio is 0.
    const juce::Image& image = GetImage("img-path0");
    mImageWidthRatio = image.isValid() && getWidth() > 0
                           ? static_cast<float>(image.getWidth()) / static_cast<float>(getWidth())
                           : 0.0f;
    mImageHeightRatio = image.isValid() && getHeight() > 0
                            ? static_cast<float>(image.getHeight()) / static_cast<float>(getHeight())
                            : 0.0f;
}

void EnvelopeMixer::DrawBackground(juce::Graphics& g)
{
    const auto h = static_cast<float>(getHeight());
    const int32_t highlighted = GetHighlightedSegment();
    // Five points make four segments, hence the s + 1 in the condition.
    for (size_t s = 0; s + 1 < kPointCount; ++s)
    {
        g.setColour(static_cast<int32_t>(s) == highlighted ? mHighlightColour : mLineColour);
        g.drawLine(juce::Line<float>(ToPixel(GetPoint(s)).toFloat(), ToPixel(GetPoint(s + 1)).toFloat()),
                   0.007f * h);
    }
    const int iw = static_cast<int>(static_cast<float>(getWidth()) * mImageWidthRatio);
    const int ih = static_cast<int>(h * mImageHeightRatio);
    // Drawn after the lines, so that the pictures cover the segment ends.
    for (size_t k = 0; k < kPointCount; ++k)
    {
        const size_t key = static_cast<int32_t>(k) + 1 == mSelected ? 2 * k : 2 * k + 1;
        const juce::Image& image = GetImage("img-path" + std::to_string(key));
        if (!image.isValid())
            continue;
        const juce::Point<int> c = ToPixel(GetPoint(k));
        g.drawImage(image,
                    juce::Rectangle<float>(static_cast<float>(c.x - iw / 2), static_cast<float>(c.y - ih / 2),
                                           static_cast<float>(iw), static_cast<float>(ih)));
    }
}

} // namespace Brenvik::JuceBrenvikLib
