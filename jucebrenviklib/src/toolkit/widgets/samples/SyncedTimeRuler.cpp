/*
 * Draws a ruler whose unit is one sequence step, thinning ticks and labels to what the zoomed
 * width can hold. StepLevel ranks a step from bar down to finest subdivision, two level arrays
 * record which ranks are shown, and DrawSynced reads both without recomputing them. Those arrays
 * depend on width, maximum time and resolution, so a change to one of these has to be followed by
 * UpdateLabelLevels and UpdateTickLevels. Create chooses between a fixed resolution, a sync switch
 * and a parameter-driven resolution; the two bound kinds then react through ParamChanged.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/SyncedTimeRuler.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "basictools/CException.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The default covers only an attribute absent from both element and style. A value that is present
// goes to the parser with its names, so zoom_reset="yes" ends in an error that mentions zoom_reset
// instead of falling back.
bool ReadSyncedBool(const XmlNode* node, const XmlNode* style, const char* name, bool defaultValue)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, style);
    if (attribute == nullptr)
        return defaultValue;
    return ParseBoolAttributeValue(ValueOf(attribute), name, NameOf(node));
}

bool IsSixOrEight(int r)
{
    return r == 6 || r == 8;
}

// A level-3 mark spans two steps here, so the odd steps between drop to level 4, a rank the other
// supported resolutions never reach.
bool IsFineResolution(int r)
{
    return r == 24 || r == 32;
}

// Steps that carry a level-3 mark: every step at 12 and 16, every other one
// at 24 and 32.
int SubStepCount(int r, int steps)
{
    if (r == 12 || r == 16)
        return steps;
    if (IsFineResolution(r))
        return steps / 2;
    return 0;
}

// Alpha bytes of the grid lines below the strip, by level.
constexpr uint8_t kGridAlpha[SyncedTimeRuler::kLevelCount] = {0x80, 0x66, 0x4c, 0x40, 0x33};

} // namespace

// A negative length counts as 0 on the time axis, while mLength keeps the value as passed. The
// level arrays stay all false until the first update.
SyncedTimeRuler::SyncedTimeRuler(const std::string& name, int rulerHeight, int length, float defaultZoom,
                                 int resolution)
    : TimeRuler(name, rulerHeight, static_cast<float>(std::max(length, 0)), defaultZoom),
      mResolution(resolution), mLength(length)
{
    // With the cap equal to the step count, one step at full zoom is as wide as the whole unzoomed
    // ruler: 64 steps over 200 pixels become 12800 pixels, 200 a step. An empty ruler still gets a
    // cap of 1.
    SetMaxZoom(std::max(length, 1));
}

// The arithmetic in this class leans on this set: r / 4 must be at least 1 and the sub-beat split
// must come out whole. StepLevel does not test it, so its callers have to.
bool SyncedTimeRuler::IsSupportedResolution(int r)
{
    return r == 4 || r == 6 || r == 8 || r == 12 || r == 16 || r == 24 || r == 32;
}

// Works on the position k within the bar, with b steps to a beat. At 24, step 26 gives k = 2, b =
// 6, c = 2 and ranks 3, while step 27 gives k = 3 and ranks 4. At 6, b truncates to 1, so each
// step inside the bar ranks as a beat.
int SyncedTimeRuler::StepLevel(int r, int s)
{
    const int k = s % r;
    const int b = r / 4;
    if (k == 0)
        return 0;
    if (k % b == 0)
        return 1;
    // Has to come before the split below: at 8, b is 2 and d would be 4, so c would be 0 and the
    // remainder by c a division by zero.
    if (IsSixOrEight(r))
        return 2;
    const int d = r % 3 == 0 ? 3 : 4;
    const int c = b / d;
    return (k % b) % c == 0 ? 3 : 4;
}

// Divides the step down from bar to beat to sub-beat, adding 1 to each part. At 32, step 36 is bar
// 2 with k = 4; eight steps to a beat leave beat 1 and g = 4, and g / 2 + 1 makes "2.1.3".
std::string SyncedTimeRuler::GetStepLabel(int r, int s)
{
    if (!IsSupportedResolution(r) || s < 0)
        return {};
    const std::string bar = std::to_string(s / r + 1);
    const int k = s % r;
    if (k == 0)
        return bar;
    switch (r)
    {
    case 4:
        return bar + "." + std::to_string(k + 1);
    case 6:
        return {};
    case 8:
        return k % 2 != 0 ? std::string() : bar + "." + std::to_string(k / 2 + 1);
    default:
        break;
    }
    const int perBeat = r / 4;
    const std::string beat = bar + "." + std::to_string(k / perBeat + 1);
    const int g = k % perBeat;
    if (r == 12 || r == 16)
        return g == 0 ? beat : beat + "." + std::to_string(g + 1);
    if (g == 0)
        return beat;
    return g % 2 != 0 ? std::string() : beat + "." + std::to_string(g / 2 + 1);
}

void SyncedTimeRuler::UpdateLabelLevels()
{
    // Cleared first because the tests below run from coarse to fine and return at the first level
    // that does not fit, leaving the finer ones off.
    mLabelLevels = {};
    if (!IsSupportedResolution(mResolution))
        return;
    const juce::Font font = GetTextFont();
    const float w1 = std::ceil(font.getStringWidthFloat("XX.X"));
    const float w2 = std::ceil(font.getStringWidthFloat("X.X.X"));
    const auto W = static_cast<float>(getWidth());
    const float maxTime = GetMaxTime();
    const int S = static_cast<int>(maxTime);
    const int r = mResolution;
    // Whole bars, then whole beats including those of an unfinished last bar: 70 steps at 16 give
    // B = 4, and the 6 left over add one beat, so Q = 17.
    const int B = S / r;
    const int Q =
        static_cast<int>(std::floor(static_cast<float>(S % r) / (static_cast<float>(r) * 0.25f))) + 4 * B;
    // Bar labels may fill 85 percent of the width, the finer levels 30 percent each. Failing here
    // does not remove all bar labels, since DrawSynced keeps every fourth one.
    if (static_cast<float>(B) * w1 > 0.85f * W)
        return;
    mLabelLevels[0] = true;
    if (static_cast<float>(Q) * w1 > 0.3f * W)
        return;
    mLabelLevels[1] = true;
    if (IsSixOrEight(r))
    {
        mLabelLevels[2] = maxTime * w1 <= 0.3f * W;
        return;
    }
    if (static_cast<float>(SubStepCount(r, S)) * w2 > 0.3f * W)
        return;
    mLabelLevels[3] = true;
    if (IsFineResolution(r) && maxTime * w2 <= 0.3f * W)
        mLabelLevels[4] = true;
}

void SyncedTimeRuler::UpdateTickLevels()
{
    mTickLevels = {};
    // Bar ticks are on whatever the width; only the finer levels have to earn their room.
    mTickLevels[0] = true;
    if (!IsSupportedResolution(mResolution))
        return;
    const auto W = static_cast<float>(getWidth());
    const int S = static_cast<int>(GetMaxTime());
    const int r = mResolution;
    const int Q = static_cast<int>(std::floor(static_cast<float>(S % r) / (static_cast<float>(r) * 0.25f))) +
                  4 * (S / r);
    // Allows 30 pixels a tick within 70 percent of the width. 64 steps at 16 hold 16 beats needing
    // 480 pixels, so beat ticks appear from about 686 pixels and the 64 sub-beat ticks from about
    // 2743.
    const float room = 0.7f * W;
    if (30.0f * static_cast<float>(Q) > room)
        return;
    mTickLevels[1] = true;
    if (IsSixOrEight(r))
    {
        mTickLevels[2] = 30.0f * static_cast<float>(S) <= room;
        return;
    }
    if (30.0f * static_cast<float>(SubStepCount(r, S)) > room)
        return;
    mTickLevels[3] = true;
    if (IsFineResolution(r) && 30.0f * static_cast<float>(S) <= room)
        mTickLevels[4] = true;
}

void SyncedTimeRuler::UpdateChildrenBounds()
{
    // The levels are measured against the current width, so they are refreshed whenever the layout
    // is.
    TimeRuler::UpdateChildrenBounds();
    UpdateLabelLevels();
    UpdateTickLevels();
}

void SyncedTimeRuler::DrawBackground(juce::Graphics& g)
{
    DrawSynced(g);
}

void SyncedTimeRuler::DrawSynced(juce::Graphics& g)
{
    const int strip = StripHeight();
    const int width = getWidth();
    const int height = getHeight();
    g.setColour(GetBackgroundFillColour());
    g.fillRect(0, 0, width, strip);
    const juce::Font font = GetTextFont();
    g.setFont(font);
    const float maxTime = GetMaxTime();
    // The strip is already filled at this point, so an empty ruler still shows its background.
    // Written as a negated comparison, the test also stops a NaN maximum time before it becomes a
    // divisor.
    if (!(maxTime > 0.0f) || width <= 0 || !IsSupportedResolution(mResolution))
        return;
    const double ppu = static_cast<double>(width) / static_cast<double>(maxTime);
    const int labelWidth = static_cast<int>(
        std::max(std::ceil(font.getStringWidthFloat("XX.X")), std::ceil(font.getStringWidthFloat("X.X.X"))));
    const double scale = static_cast<double>(GetScale());
    const int r = mResolution;

    // Only the steps under the clip, widened by a label: the zoomed axis may
    // be far wider than the window.
    const juce::Rectangle<int> clip = g.getClipBounds();
    // A label starts to the right of its step and may reach into the clip from a step left of it,
    // so the range begins one label width plus the indent earlier.
    const double firstStep = std::floor((clip.getX() - labelWidth - 10.0 * scale) / ppu);
    const double lastStep = std::ceil((clip.getRight() + 1.0) / ppu);
    const int from = static_cast<int>(std::max(0.0, firstStep));
    const int to = static_cast<int>(std::min(static_cast<double>(std::ceil(maxTime)), lastStep + 1.0));

    const juce::Colour line = GetMarkerLineColour();
    for (int s = from; s < to && static_cast<float>(s) < maxTime; ++s)
    {
        const int level = StepLevel(r, s);
        if (!mTickLevels[static_cast<size_t>(level)])
            continue;
        // Each position comes from the step number, not from adding up a spacing, so truncation
        // never accumulates: 400 pixels over 64 steps is 6.25 a step, and step 16 lands on 100.
        const int x = static_cast<int>(static_cast<double>(s) * ppu);
        // The full line stops at the strip: laid under the dimmed grid line
        // it would hide the level's alpha.
        if (strip > 0)
        {
            g.setColour(line);
            g.fillRect(x, 0, 1, std::min(strip, height));
        }
        if (strip < height)
        {
            // The level's alpha replaces the one in the marker colour, so a translucent marker
            // colour does not dim the grid further.
            g.setColour(line.withAlpha(kGridAlpha[level]));
            g.fillRect(x, strip, 1, height - strip);
        }
    }

    // Labels take a second pass so that no later tick is drawn across a text already in place.
    g.setColour(GetMarkerTextColour());
    for (int s = from; s < to && static_cast<float>(s) < maxTime; ++s)
    {
        const int level = StepLevel(r, s);
        // The fallback keeps steps divisible by 4 * r: at 16 these are 0, 64 and 128, labelled 1,
        // 5 and 9.
        const bool labelled = mLabelLevels[static_cast<size_t>(level)] || (level == 0 && s % (4 * r) == 0);
        if (!labelled)
            continue;
        const std::string text = GetStepLabel(r, s);
        if (text.empty())
            continue;
        const int x = static_cast<int>(10.0 * scale + static_cast<double>(s) * ppu);
        g.drawFittedText(text, x, 0, labelWidth, strip / 2, juce::Justification::centredLeft, 1);
    }
}

SyncableTimeRuler::SyncableTimeRuler(const std::string& name, int rulerHeight, int length, float defaultZoom,
                                     int resolution, DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& ids)
    : SyncedTimeRuler(name, rulerHeight, length, defaultZoom, resolution),
      IViewControlled(generator, ids, this), mSyncParams(ids)
{
}

void SyncableTimeRuler::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback("SyncableTimeRuler::ParamChanged",
                                 [&]
                                 {
                                     // Only the first id is the switch; changes to the other bound
                                     // parameters leave the graduation alone.
                                     if (mSyncParams.empty() || paramId != mSyncParams.front())
                                         return;
                                     IParameterController* controller =
                                         FindBoundController(static_cast<int32_t>(paramId));
                                     if (controller == nullptr)
                                         return;
                                     mSynced = controller->GetDiscreteIndex() != 0;
                                     repaint();
                                 });
}

void SyncableTimeRuler::DrawBackground(juce::Graphics& g)
{
    // Chosen at each paint. The levels are kept up to date in the free state too, so flipping the
    // switch needs just a repaint.
    if (mSynced)
        DrawSynced(g);
    else
        TimeRuler::DrawBackground(g);
}

const std::array<int, 7>& SyncedTimeRulerControlled::ResolutionChoices()
{
    // The order is the parameter's item order, since the discrete index is used directly as the
    // position in this array.
    static const std::array<int, 7> choices{32, 24, 16, 12, 8, 6, 4};
    return choices;
}

SyncedTimeRulerControlled::SyncedTimeRulerControlled(const std::string& name, int rulerHeight, int length,
                                                     float defaultZoom,
                                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                                     uint32_t paramId)
    : SyncedTimeRuler(name, rulerHeight, length, defaultZoom, 32), IViewControlled(generator, {paramId}, this)
{
    SetMaxZoom(32);
    // Picks up the parameter's present value at once. If no controller is found, the ruler stays
    // at 32 with its length as maximum time.
    ParamChanged(paramId);
}

void SyncedTimeRulerControlled::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback(
        "SyncedTimeRulerControlled::ParamChanged",
        [&]
        {
            IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
            if (controller == nullptr)
                return;
            const int index = std::clamp(controller->GetDiscreteIndex(), 0,
                                         static_cast<int>(ResolutionChoices().size()) - 1);
            mResolution = ResolutionChoices()[static_cast<size_t>(index)];
            SetMaxZoom(32);
            // Converts 32nd notes to steps: length 32 at resolution 12 gives 12 * 32 / 32 = 12.
            // The product is taken in 64 bits so a long length cannot overflow, and the division
            // drops a partial step.
            SetMaxTime(static_cast<double>(static_cast<int64_t>(mResolution) * std::max(mLength, 0) / 32));
            // Must follow the new resolution and maximum time, because both updates read them.
            UpdateLabelLevels();
            UpdateTickLevels();
            repaint();
        });
}

TimeRuler* SyncedTimeRuler::Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        BRENVIK_THROW("syncedtimeruler " + name + ": no element");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const auto& constants = shared.mNumericConstants;

    if (XMLUtils::GetAttribute("ruler_height", node, style) == nullptr)
        BRENVIK_THROW("Time Ruler - undefined ruler height");
    const int rulerHeight =
        XMLUtils::GetOptionalAttributeWithMax<int>("ruler_height", node, style, 0, constants, INT_MAX);
    if (rulerHeight < 0)
        BRENVIK_THROW("Time Ruler - negative ruler height");
    if (XMLUtils::GetAttribute("length", node, style) == nullptr)
        BRENVIK_THROW("Synced Time Ruler - undefined length");
    const int length =
        XMLUtils::GetOptionalAttributeWithMax<int>("length", node, style, 0, constants, INT_MAX);
    if (length < 0)
        BRENVIK_THROW("Synced Time Ruler - negative length");
    const bool hasList = node->first_node("multiple_params") != nullptr;
    // A binding counts only on the element itself; unlike the other attributes, it is not looked
    // up in the style.
    const bool bound = XMLUtils::GetAttribute("param", node, nullptr) != nullptr || hasList;
    const float defaultZoom =
        XMLUtils::GetOptionalAttributeWithMax<float>("default_zoom", node, style, 1.0f, constants, FLT_MAX);
    const bool hasResolution = XMLUtils::GetAttribute("resolution", node, style) != nullptr;
    if (!bound && !hasResolution)
        BRENVIK_THROW("Synced Time Ruler - undefined resolution");
    const int resolution =
        XMLUtils::GetOptionalAttributeWithMax<int>("resolution", node, style, 0, constants, INT_MAX);
    // Other resolutions have no bar of four beats.
    if (hasResolution && !IsSupportedResolution(resolution))
        BRENVIK_THROW("Synced Time Ruler - unsupported resolution " + std::to_string(resolution) +
                      " (4, 6, 8, 12, 16, 24 or 32)");

    // Held by a smart pointer until the end, so an exception from one of the later attribute reads
    // still destroys the ruler.
    std::unique_ptr<SyncedTimeRuler> ruler;
    if (!bound)
        ruler = std::make_unique<SyncedTimeRuler>(name, rulerHeight, length, defaultZoom, resolution);
    else
    {
        const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
        // A list with at least one id makes its first parameter the sync switch, and the
        // resolution must then be written out. Otherwise the first id drives the resolution
        // itself.
        if (hasList && !parameters.ids.empty())
        {
            if (!hasResolution)
                BRENVIK_THROW("Synced Time Ruler - undefined resolution");
            ruler = std::make_unique<SyncableTimeRuler>(name, rulerHeight, length, defaultZoom, resolution,
                                                        shared.mGenerator, parameters.ids);
        }
        else
        {
            ruler = std::make_unique<SyncedTimeRulerControlled>(
                name, rulerHeight, length, defaultZoom, shared.mGenerator,
                RequireFirstParamId(parameters, "Synced Time Ruler " + name));
        }
    }

    // auto_zoom_reset is read only when zoom_reset is present; alone it has no effect.
    if (XMLUtils::GetAttribute("zoom_reset", node, style) != nullptr)
        ruler->SetZoomReset(ReadSyncedBool(node, style, "zoom_reset", false),
                            ReadSyncedBool(node, style, "auto_zoom_reset", false));
    // Comes after construction so that it replaces the cap set by the constructors.
    if (const XmlAttribute* maxZoom = XMLUtils::GetAttribute("max-synced-zoom", node, style))
        ruler->SetMaxZoom(std::atoi(std::string(ValueOf(maxZoom)).c_str()));
    ruler->SetTrackpad(ReadSyncedBool(node, style, "trackpad-scroll", false),
                       ReadSyncedBool(node, style, "trackpad-zoom", false));
    // Ownership passes to the caller.
    return ruler.release();
}

} // namespace Brenvik::JuceBrenvikLib
