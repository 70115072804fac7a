/*
 * Implements an equaliser editor: each band turns its parameters into a magnitude per pixel
 * column, and the editor multiplies these into one curve and places a draggable point for each
 * band. Create reads the XML, builds bands and points in step, and then pulls in the current
 * parameter values. UpdateChildrenBounds assigns a frequency to each column and must run before
 * there is a curve to draw or a point to drag. After that, a mouse edit goes through the band to
 * its parameters, and band changes come back through OnBandChanged, which recomputes the curve,
 * moves the point and repaints.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/MultiBandEQ.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr int32_t kBandPointReferenceSize = 26;
// Multiplied by the widget scale at layout to give the side of a point's square bounds.
constexpr float kBandPointSide = 64.0f;
// The frequency axis in powers of ten: it starts at 10^1 = 10 Hz and spans log10(3000), ending at
// 30000 Hz. Both must agree with kFreqMin and kFreqMax, or points and columns drift apart.
constexpr float kLogFreqMin = 1.0f;
constexpr float kLogFreqSpan = 3.4771214f;
// A drag of 600 pixels covers the whole normalised Q range.
constexpr float kQDragPerPixel = 1.0f / 600.0f;
constexpr size_t kMaxBandParams = 5;

// Works on its own copy, so the caller's mapping keeps its range.
MappingTools::PotardMapping Ranged(MappingTools::PotardMapping mapping, float min, float max)
{
    mapping.min = min;
    mapping.max = max;
    return mapping;
}

MappingTools::PotardMapping FixedFreqMapping()
{
    return Ranged(MappingTools::PotardMapping(MappingTools::ExponentialPotardMapping(6.0f, 0.0024849116f)),
                  20.0f, 20000.0f);
}

// The low 32 bits of a hexadecimal number at the start of text (blanks and
// 0x allowed); false when none starts it.
bool ParseHexColour(const std::string& text, juce::Colour& colour)
{
    // strtoull accepts a sign and would negate the number, so blanks are skipped here first to let
    // the check below see the sign.
    const char* start = text.c_str();
    while (*start == ' ' || *start == '\t')
        ++start;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(start, &end, 16);
    // An unmoved end means no digit was read. Text after the number is ignored.
    if (end == start || *start == '-' || *start == '+')
        return false;
    // Longer numbers lose their upper digits: 1FF112233 gives FF112233.
    colour = juce::Colour(static_cast<juce::uint32>(value & 0xFFFFFFFFull));
    return true;
}

} // namespace

// ---- Band ----

Band::Band(DeclarativeUI::IParameterControllerGenerator* generator, const ParametersAttributes& parameters,
           Owner* owner, int32_t type, int32_t index)
    : IViewControlled(generator, parameters.ids, nullptr), mOwner(owner), mType(type), mIndex(index)
{
    // The order must follow the Role enum, since the position in this table is the role. Titles
    // match exactly; an unknown title gets no role, and the last of two equal titles wins.
    static constexpr const char* kTitles[kRoleCount] = {"Freq", "Gain", "Q", "Active", "FreqControl"};
    for (size_t i = 0; i < parameters.names.size() && i < parameters.ids.size(); ++i)
        for (size_t role = 0; role < kRoleCount; ++role)
            if (parameters.names[i] == kTitles[role])
                mRoleIds[role] = static_cast<int32_t>(parameters.ids[i]);
}

// Has to run before parameter values are converted, because ParamChanged and the edits go through
// the mappings chosen here. Freq and Gain are mandatory; FreqControl and Q are optional.
void Band::SetUpMappings(bool fixedFreq, bool fixedGain, bool fixedQ)
{
    if (mRoleIds[kFreq] < 0)
        BRENVIK_THROW("[MultiBandEQ] Unable to find mandatory parameter(s) : Freq.");
    // Without a separate control parameter, edits of the point are written to Freq itself.
    if (mRoleIds[kFreqControl] < 0)
        mRoleIds[kFreqControl] = mRoleIds[kFreq];
    // This one mapping converts both ways: values read from Freq into hertz, and edited hertz into
    // values for FreqControl.
    mFreqMapping = fixedFreq ? FixedFreqMapping() : RoleController(kFreqControl)->GetMapping();
    mFreqLimits = {mFreqMapping.min, mFreqMapping.max};
    if (mRoleIds[kGain] < 0)
        BRENVIK_THROW("[MultiBandEQ] Unable to find mandatory parameter(s) : Gain.");
    mGainMapping = fixedGain ? Ranged(MappingTools::PotardMapping(), -15.0f, 15.0f)
                             : RoleController(kGain)->GetMapping();
    mGainLimits = {mGainMapping.min, mGainMapping.max};
    // Without a Q parameter mQ keeps its initial 0.7 and ChangeQ does nothing.
    if (mRoleIds[kQ] >= 0)
        mQMapping =
            fixedQ ? Ranged(MappingTools::PotardMapping(), 0.1f, 2.0f) : RoleController(kQ)->GetMapping();
}

// Null for a role that isn't bound, which lets the edits skip that parameter.
IParameterController* Band::RoleController(Role role) const
{
    return mRoleIds[role] < 0 ? nullptr : FindBoundController(mRoleIds[role]);
}

float Band::NormalisedOf(uint32_t paramId) const
{
    const IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
    const float value = controller == nullptr ? 0.0f : controller->GetValue();
    // A value that is no number would reach integer casts of the layout.
    return std::isfinite(value) ? value : 0.0f;
}

void Band::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback("Band::ParamChanged",
                                 [&]
                                 {
                                     const auto id = static_cast<int32_t>(paramId);
                                     // Unbound roles hold -1, so a negative id would match one of
                                     // them below.
                                     if (id < 0)
                                         return;
                                     const float n = NormalisedOf(paramId);
                                     // An unchanged value ends here and spares the owner a new
                                     // curve and a repaint.
                                     const auto update = [this](float& field, float value)
                                     {
                                         if (value == field)
                                             return;
                                         field = value;
                                         UpdateResponse(true);
                                     };
                                     // FreqControl has no branch of its own: a change to it leaves
                                     // mFreq alone unless it is the same parameter as Freq.
                                     if (id == mRoleIds[kFreq])
                                         update(mFreq, mFreqMapping.ToPlain(n));
                                     else if (id == mRoleIds[kGain])
                                         update(mGain, mGainMapping.ToPlain(n));
                                     else if (id == mRoleIds[kQ])
                                         update(mQ, mQMapping.ToPlain(n));
                                     else if (id == mRoleIds[kActive] && (n > 0.5f) != mActive)
                                     {
                                         // Exactly 0.5 counts as off.
                                         mActive = n > 0.5f;
                                         UpdateResponse(true);
                                     }
                                 });
}

// The result is a linear factor, and 0 dB gives 1 for every type and ratio. A peak of 12 dB has a
// = 10^0.3, about 2, and at ratio 1 yields a * a, about 3.98, which is 12 dB again. q is a divisor
// and must not be 0.
float Band::Magnitude(int32_t type, float ratio, float dB, float q)
{
    // The factor is ln(10) / 40, so a is 10^(dB/40), the square root of the band's full linear
    // gain.
    const float a = std::exp(dB * 0.057564627f);
    const float k = 1.0f / (q * q);
    const float w2 = ratio * ratio;
    switch (type)
    {
    case kLowShelf:
        // Far below the band's frequency the root tends to a, giving the full gain a * a; far
        // above it tends to 1 / a, giving 1. At ratio 1 the root is 1, so the shelf passes through
        // half its gain in dB.
        return a * std::sqrt(((a - w2) * (a - w2) + a * w2 * k) /
                             ((1.0f - a * w2) * (1.0f - a * w2) + a * w2 * k));
    case kHiShelf:
        // The low shelf's fraction turned upside down, so the full gain lies above the band's
        // frequency.
        return a * std::sqrt(((1.0f - a * w2) * (1.0f - a * w2) + a * w2 * k) /
                             ((a - w2) * (a - w2) + a * w2 * k));
    // Peak, and any type value not listed above.
    default:
    {
        const float b = a * a;
        return std::sqrt(((1.0f - w2) * (1.0f - w2) + b * w2 * k) / ((1.0f - w2) * (1.0f - w2) + w2 * k / b));
    }
    }
}

// Fills one magnitude per column. Before the first layout there are no columns, so the response is
// empty, yet the owner is still told when asked.
void Band::UpdateResponse(bool notifyOwner)
{
    mResponse.resize(mFrequencies.size());
    for (size_t i = 0; i < mFrequencies.size(); ++i)
        mResponse[i] = Magnitude(mType, mFrequencies[i] / mFreq, mGain, mQ);
    if (notifyOwner && mOwner != nullptr)
        mOwner->OnBandChanged(*this, mIndex);
}

// Edits go to the fields first, so a ParamChanged arriving while a parameter is being written
// already finds the new values.
void Band::SetFreqAndGain(float hz, float dB)
{
    // A mapping may run downwards with min above max, and std::clamp needs its bounds in order.
    mFreq =
        std::clamp(hz, std::min(mFreqLimits[0], mFreqLimits[1]), std::max(mFreqLimits[0], mFreqLimits[1]));
    mGain =
        std::clamp(dB, std::min(mGainLimits[0], mGainLimits[1]), std::max(mGainLimits[0], mGainLimits[1]));
    if (IParameterController* control = RoleController(kFreqControl))
        control->SetValue(false, mFreqMapping.ToNormalized(mFreq));
    if (IParameterController* gain = RoleController(kGain))
        gain->SetValue(false, mGainMapping.ToNormalized(mGain));
    UpdateResponse(true);
}

void Band::ChangeQ(float delta)
{
    IParameterController* q = RoleController(kQ);
    if (q == nullptr)
        return;
    // Stepping in normalised units and not in Q itself keeps a drag within the mapping's range:
    // 0.95 plus 0.1 stops at 1.
    const float m = std::clamp(mQMapping.ToNormalized(mQ) + delta, 0.0f, 1.0f);
    mQ = mQMapping.ToPlain(m);
    q->SetValue(false, m);
    UpdateResponse(true);
}

// ---- Editor ----

MultiBandEQ::MultiBandEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlledWithParamList(generator, paramIds, this)
{
    // The slots can outlive the editor; the safe pointer turns null when the component is deleted,
    // and the call then does nothing.
    const juce::Component::SafePointer<MultiBandEQ> self(this);
    const auto guarded = [self](const char* where, void (MultiBandEQ::*set)(const std::string&))
    {
        return std::function<void(const std::string&)>(
            [self, where, set](const std::string& text)
            {
                DeclarativeUI::GuardCallback(where,
                                             [&]
                                             {
                                                 if (self != nullptr)
                                                     (self.getComponent()->*set)(text);
                                             });
            });
    };
    RegisterSlot("SetPointsColor", e_void_string, guarded("SetPointsColor", &MultiBandEQ::SetPointsColour));
    RegisterSlot("SetAlphaColor", e_void_string, guarded("SetAlphaColor", &MultiBandEQ::SetAlphaColour));
}

MultiBandEQ::~MultiBandEQ()
{
    // Bands and points hold a plain pointer to this editor as their owner, so they are destroyed
    // while the editor is still whole.
    mBands.clear();
    for (const auto& point : mPoints)
        removeChildComponent(point.get());
    mPoints.clear();
}

// The unique_ptr frees the half-built editor when any step throws; on success the caller takes
// ownership of the raw pointer.
MultiBandEQ* MultiBandEQ::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    for (const std::string& title : parameters.names)
        if (title != "EditedBand" && title != "Scale")
            BRENVIK_THROW(name + " : unsupported parameter " + title);
    // The titles must stand in the order of Role, because lookups such as FindControllerAt(kScale)
    // use the role as a position.
    const std::vector<uint32_t> ids =
        GetParamIdsFromNames(nullptr, kRoleCount, {"EditedBand", "Scale"}, parameters.ids, parameters.names);
    auto editor = std::make_unique<MultiBandEQ>(name, shared.mGenerator, ids);
    MultiBandEQ& e = *editor;

    const WidgetAttributeReader read(node, shared);
    e.mGridColour =
        AColour::GetOptionalColourAttribute("grid-color", node, nullptr, shared).value_or(e.mGridColour);
    e.mLineThickness = read.Number("line-thickness", e.mLineThickness);
    e.mFillAlphaAmount = read.Number("pretty-alpha-amount", e.mFillAlphaAmount);
    e.mFillColour = read.Colour("alpha-color", e.mFillColour);
    DraggablePoint::GetPointAttribute(e, node, shared);

    // One index serves a band and its point. Both vectors grow together, so the index a point
    // reports in a mouse callback finds its band.
    int32_t index = 0;
    for (const XmlNode* child = node->first_node("band"); child != nullptr;
         child = child->next_sibling("band"))
    {
        const ParametersAttributes bandParameters = GetParametersAttributes(child, name, shared, "param");
        const WidgetAttributeReader band(child, shared);
        XMLUtils::RequireAttribute(band.Find("type"), __FILE__, __LINE__, "type", "[MultiBandEQ]");
        const std::string typeText = band.Text("type", "");
        int32_t type = Band::kLowShelf;
        // Names are case-sensitive; "peak" throws.
        if (typeText == "HiShelf")
            type = Band::kHiShelf;
        else if (typeText == "Peak")
            type = Band::kPeak;
        else if (typeText != "LowShelf")
            BRENVIK_THROW("[MultiBandEQ] Unknown band type : " + typeText + ".");
        const bool fixedFreq = band.Flag("default-freq-mapping", false);
        const bool fixedGain = band.Flag("default-gain-mapping", false);
        const bool fixedQ = band.Flag("default-q-mapping", false);
        // One parameter for each of the five roles at most.
        if (bandParameters.ids.size() > kMaxBandParams)
            BRENVIK_THROW("[MultiBandEQ] Too many parameters for a band.");
        if (bandParameters.ids.empty())
            BRENVIK_THROW("[MultiBandEQ] Unable to find mandatory parameter(s) : Freq.");
        auto created = std::make_unique<Band>(shared.mGenerator, bandParameters, &e, type, index);
        created->SetUpMappings(fixedFreq, fixedGain, fixedQ);
        e.mBands.push_back(std::move(created));
        auto point = std::make_unique<DraggablePoint>(name + std::to_string(index), &e, index,
                                                      juce::Point<int>(), kBandPointReferenceSize);
        // Added without being made visible; PositionPoint shows it once the band is known to be
        // active.
        e.addChildComponent(*point);
        e.mPoints.push_back(std::move(point));
        ++index;
    }
    // Item i of EditedBand stands for band i, so a differing count would leave bands that can't be
    // selected or items without a band.
    if (const IParameterController* edited = e.FindControllerAt(kEditedBand))
        if (edited->GetItemCount() != static_cast<int32_t>(e.mBands.size()))
            BRENVIK_THROW("multibandeq " + name + ": the number of bands (" +
                          std::to_string(e.mBands.size()) +
                          ") must match the number of values in the EditedBand param (" +
                          std::to_string(edited->GetItemCount()) + ").");
    e.IViewControlled::InitFromXML(node, name, shared, parameters, false);
    // The editor opens on the values the bands hold now, not only on the
    // next change.
    for (const auto& band : e.mBands)
        band->RefreshAllParameters();
    // Marks the band that is selected at opening, after all points exist.
    e.RefreshSelection();
    return editor.release();
}

void MultiBandEQ::SetPointsColour(const std::string& text)
{
    juce::Colour colour;
    if (!ParseHexColour(text, colour))
    {
        BRENVIK_LOG("gui", kLogWarning, getName().toStdString(),
                    ": SetPointsColor needs a hexadecimal colour, not \"", text, "\"");
        return;
    }
    // Updates the shared attributes as well as the points that already exist.
    GetPointAttributes().colour = colour;
    for (const auto& point : mPoints)
        point->SetColour(colour);
}

void MultiBandEQ::SetAlphaColour(const std::string& text)
{
    juce::Colour colour;
    if (!ParseHexColour(text, colour))
    {
        BRENVIK_LOG("gui", kLogWarning, getName().toStdString(),
                    ": SetAlphaColor needs a hexadecimal colour, not \"", text, "\"");
        return;
    }
    // Setting 00FFFFFF brings back the default, since DrawBackground takes that value to mean the
    // line colour.
    mFillColour = colour;
    repaint();
}

void MultiBandEQ::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback("MultiBandEQ::ParamChanged",
                                 [&]
                                 {
                                     const auto id = static_cast<int32_t>(paramId);
                                     if (id < 0)
                                         return;
                                     if (id == GetParamIdFromIdx(kEditedBand))
                                         RefreshSelection();
                                     else if (id == GetParamIdFromIdx(kScale))
                                         repaint();
                                 });
}

// Follows the parameter and not the mouse, so a change from elsewhere moves the mark too. An index
// without a point deselects them all.
void MultiBandEQ::RefreshSelection()
{
    const IParameterController* edited = FindControllerAt(kEditedBand);
    if (edited == nullptr)
        return;
    const int32_t k = edited->GetDiscreteIndex();
    for (size_t j = 0; j < mPoints.size(); ++j)
        mPoints[j]->SetSelected(static_cast<int32_t>(j) == k);
}

// The order matters: columns get their frequencies, bands copy them and compute, the curve
// combines the responses, and points are placed last. The line lists are rebuilt because they hold
// column numbers of the old width.
void MultiBandEQ::UpdateChildrenBounds()
{
    const int32_t w = getWidth();
    mFrequencies.assign(static_cast<size_t>(std::max(0, w)), 0.0f);
    mCurve.assign(mFrequencies.size(), 0.0f);
    mMinorLines.clear();
    mMajorLines.clear();
    const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    // Only the size is set here; PositionPoint needs it to centre the point.
    const int side = static_cast<int>(kBandPointSide * scale);
    for (const auto& point : mPoints)
        point->setBounds(point->getX(), point->getY(), side, side);

    int32_t decade = 1;
    // The factor is log2(10), so this is 10^decade, the spacing of the grid lines within the
    // current decade.
    float d = std::pow(2.0f, static_cast<float>(decade) * 3.321928f);
    // Equal to the frequency of column 0, so that column gets no line.
    float previous = 10.0f;
    for (int32_t i = 0; i < w; ++i)
    {
        // A width of one column would divide by zero, so it takes the lowest frequency.
        const float t =
            w > 1 ? std::clamp(static_cast<float>(i) / static_cast<float>(w - 1), 0.0f, 1.0f) : 0.0f;
        // Equal steps in pixels are equal ratios in hertz: halfway across is about 548 Hz, the
        // geometric mean of 10 and 30000.
        const float f =
            std::clamp(std::pow(2.0f, (t * kLogFreqSpan + kLogFreqMin) * 3.321928f), kFreqMin, kFreqMax);
        mFrequencies[static_cast<size_t>(i)] = f;
        // A line falls on the first column past a multiple of d. From 95 to 105 Hz with d = 10 the
        // quotient goes from 9 to 10, which also makes the line major and raises d to 100.
        if (std::floor(f / d) != std::floor(previous / d))
        {
            mMinorLines.push_back(i);
            if (f / d >= 10.0f)
            {
                // A major column is in both lists; DrawBackground counts on that.
                mMajorLines.push_back(i);
                ++decade;
                d = std::pow(2.0f, static_cast<float>(decade) * 3.321928f);
            }
        }
        previous = f;
    }
    for (const auto& band : mBands)
    {
        band->SetFrequencies(mFrequencies);
        // No notice to the owner here: the curve is computed once below, after all bands are up to
        // date.
        band->UpdateResponse(false);
    }
    ComputeCurve();
    for (size_t i = 0; i < mPoints.size(); ++i)
        PositionPoint(i);
}

void MultiBandEQ::ComputeCurve()
{
    // Starts at a factor of 1, so with no active band the curve is flat at 0 dB. Multiplying
    // linear magnitudes adds their decibels.
    std::fill(mCurve.begin(), mCurve.end(), 1.0f);
    for (const auto& band : mBands)
    {
        if (!band->IsActive())
            continue;
        const std::vector<float>& response = band->GetResponse();
        for (size_t i = 0; i < mCurve.size() && i < response.size(); ++i)
            mCurve[i] *= response[i];
    }
    const auto h = static_cast<float>(getHeight());
    for (float& y : mCurve)
    {
        // The floor of 1e-6, or -120 dB, keeps the logarithm finite.
        const float dB = 20.0f * std::log10(std::max(y, 1e-6f));
        // Maps +15 dB to row 0 and -15 dB to the last row; with h = 101, 0 dB lands on 50. Larger
        // gains are not clamped and leave the widget's area.
        y = ((kGainMin - dB) / (kGainMax - kGainMin) + 1.0f) * (h - 1.0f);
    }
}

void MultiBandEQ::PositionPoint(size_t index)
{
    if (index >= mBands.size() || index >= mPoints.size())
        return;
    const Band& band = *mBands[index];
    DraggablePoint& point = *mPoints[index];
    // Visibility is settled before the size check, so it is right even when there is no layout
    // yet.
    point.setVisible(band.IsActive());
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    if (!band.IsActive() || w <= 0 || h <= 0)
        return;
    // The inverse of the column formula in UpdateChildrenBounds: 1000 Hz gives 2 / 3.477, about
    // 0.575 of the width.
    const float fx =
        std::clamp((std::log10(std::clamp(band.GetFreq(), kFreqMin, kFreqMax)) - kLogFreqMin) / kLogFreqSpan,
                   0.0f, 1.0f);
    // Uses the band's own gain, so where bands overlap, or Scale isn't 1, the point need not lie
    // on the drawn curve.
    const float gy = (kGainMin - band.GetGain()) / (kGainMax - kGainMin) + 1.0f;
    const float x = static_cast<float>(w - 1) * fx;
    const float y = static_cast<float>(h - 1) * gy;
    point.SetRelativePosition({x / static_cast<float>(w), y / static_cast<float>(h)});
    const float s = static_cast<float>(point.getWidth());
    // Bounds start at the top left corner, so half the side is taken off to centre the point.
    point.setBounds(static_cast<int>(x - s / 2.0f), static_cast<int>(y - s / 2.0f), point.getWidth(),
                    point.getHeight());
}

// The curve depends on every band and is rebuilt whole, but only this band's point has to move.
void MultiBandEQ::OnBandChanged(Band&, int32_t index)
{
    ComputeCurve();
    PositionPoint(static_cast<size_t>(index));
    repaint();
}

void MultiBandEQ::DrawBackground(juce::Graphics& g)
{
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    // Stretches the curve about the middle row when it is drawn: 0 flattens it, 1 leaves it as
    // computed. mCurve stays unscaled, so a change of Scale needs only a repaint.
    float s = 1.0f;
    if (const IParameterController* scale = FindControllerAt(kScale))
        s = scale->GetValue();
    const float mid = 0.5f * static_cast<float>(h);
    g.setColour(GetBackgroundFillColour());
    g.fillRect(0, 0, w, h);
    g.setColour(mGridColour);
    g.fillRect(0.0f, mid - 1.0f, static_cast<float>(w), 2.0f);
    // Without columns there is no first point to start the path from.
    if (mCurve.empty())
        return;

    const juce::Colour minor = mGridColour.withAlpha(static_cast<juce::uint8>(
        std::min(255.0f, std::nearbyint(static_cast<float>(mGridColour.getAlpha()) * 0.5f))));
    juce::Path curve;
    curve.startNewSubPath(0.0f, mid + (mCurve[0] - mid) * s);
    size_t major = 0;
    size_t minorAt = 0;
    for (int32_t j = 1; j < static_cast<int32_t>(mCurve.size()); ++j)
    {
        if (major < mMajorLines.size() && mMajorLines[major] == j)
        {
            g.setColour(mGridColour);
            g.fillRect(j, 0, 1, h);
            ++major;
            // Steps past the same column in the minor list. Otherwise minorAt would stay on a
            // column already passed and no later minor line would be drawn.
            ++minorAt;
        }
        else if (minorAt < mMinorLines.size() && mMinorLines[minorAt] == j)
        {
            g.setColour(minor);
            g.fillRect(j, 0, 1, h);
            ++minorAt;
        }
        curve.lineTo(static_cast<float>(j), mid + (mCurve[static_cast<size_t>(j)] - mid) * s);
    }

    const juce::Colour line = GetForeground().GetColour();
    // Transparent white is the marker for no fill colour of its own.
    const juce::Colour fill = mFillColour == juce::Colour(0x00FFFFFFu) ? line : mFillColour;
    const auto alpha = static_cast<juce::uint8>(
        mFillAlphaAmount <= 0.0f ? 0
                                 : (mFillAlphaAmount >= 1.0f ? 255 : std::lround(mFillAlphaAmount * 255.0f)));
    // Closes the curve along the middle line, so boosts fill downwards to it and cuts fill
    // upwards.
    juce::Path area(curve);
    area.lineTo(static_cast<float>(w), mid);
    area.lineTo(0.0f, mid);
    area.closeSubPath();
    juce::ColourGradient gradient(fill.withAlpha(alpha), 0.0f, 0.0f, fill.withAlpha(alpha), 0.0f,
                                  static_cast<float>(h), false);
    // The fill is strongest at the top and bottom edges and fades to nothing at 0 dB.
    gradient.addColour(0.5, fill.withAlpha(static_cast<juce::uint8>(0)));
    g.setGradientFill(gradient);
    g.fillPath(area);
    g.setColour(line);
    g.strokePath(curve, juce::PathStrokeType(mLineThickness, juce::PathStrokeType::mitered,
                                             juce::PathStrokeType::butt));
}

// ---- Points ----

void MultiBandEQ::PointPressed(DraggablePoint&, int32_t index, juce::Point<int>, const juce::MouseEvent& e)
{
    // The start of a Q drag; without it the first move would be measured from an earlier drag's
    // end.
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        mLastDragY = static_cast<float>(e.getPosition().y);
    if (index < 0 || static_cast<size_t>(index) >= mBands.size())
        return;
    if (IParameterController* edited = FindControllerAt(kEditedBand))
    {
        // Item i of n as the parameter layer stores it.
        const int32_t n = edited->GetItemCount();
        // With five bands, index 2 is stored as 2 / 4 = 0.5. A single item would divide by zero
        // and is stored as 0.
        edited->SetValue(false, n <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(n - 1));
        RefreshSelection();
    }
}

void MultiBandEQ::PointDragged(DraggablePoint&, int32_t index, juce::Point<int> centre,
                               const juce::MouseEvent& e)
{
    // No columns means no layout, and the clamps below need a width of at least 1.
    if (index < 0 || static_cast<size_t>(index) >= mBands.size() || mFrequencies.empty())
        return;
    Band& band = *mBands[static_cast<size_t>(index)];
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    if (e.mods.isLeftButtonDown())
    {
        const int32_t x = std::clamp(centre.x, 0, w - 1);
        const int32_t y = std::clamp(centre.y, 0, h - 1);
        // Row 0 is the top and means the highest gain: with h = 301, row 75 gives 0.75, which
        // becomes +7.5 dB.
        const float n =
            h > 1 ? std::clamp(1.0f - static_cast<float>(y) / static_cast<float>(h - 1), 0.0f, 1.0f) : 0.5f;
        band.SetFreqAndGain(mFrequencies[static_cast<size_t>(x)], kGainMin + (kGainMax - kGainMin) * n);
    }
    else if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
    {
        const auto y = static_cast<float>(e.getPosition().y);
        // Only the movement since the last event counts; 60 pixels down add 0.1 to the normalised
        // Q.
        float d = (y - mLastDragY) * kQDragPerPixel;
        mLastDragY = y;
        // A cut band reverses the direction of the drag.
        if (band.GetGain() < 0.0f)
            d = -d;
        band.ChangeQ(d);
    }
}

void MultiBandEQ::PointDoubleClicked(DraggablePoint&, int32_t index, const juce::MouseEvent&)
{
    if (index < 0 || static_cast<size_t>(index) >= mBands.size())
        return;
    Band& band = *mBands[static_cast<size_t>(index)];
    // Resets the gain through the same clamp as a drag, so a gain range without 0 ends at its
    // nearest limit.
    band.SetFreqAndGain(band.GetFreq(), 0.0f);
}

void MultiBandEQ::PointWheelMoved(DraggablePoint&, int32_t index, const juce::MouseEvent&,
                                  const juce::MouseWheelDetails& wheel)
{
    if (index < 0 || static_cast<size_t>(index) >= mBands.size())
        return;
    Band& band = *mBands[static_cast<size_t>(index)];
    float d = wheel.deltaY;
    // A reversed wheel and a cut band each flip the direction, so when both hold they cancel out.
    if (wheel.isReversed != (band.GetGain() < 0.0f))
        d = -d;
    band.ChangeQ(d);
}

} // namespace Brenvik::JuceBrenvikLib
