/*
 * Draws and edits a modulation amount on top of a slider that otherwise shows its engine feedback.
 * SetAttributes resolves the titled parameters to entry indices, registers the signal and slots,
 * and sets the first assign mode, so it has to run before the rest. The assign mode flag then
 * steers nearly everything: OnMouseEvent redirects a click to the amount, GetDragSensitivity and
 * AdjustValue shape the resulting drag, and ParamChanged repaints and reports the new state.
 * Outside that mode, Draw shows the feedback and the combined range of the routes, whose parameter
 * ids SetDestIndex moves to the current destination.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithModulationDisplay.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr uint32_t kModulationNoOverlay = 0x00FFFFFFu;
// The routes' range under the knob's own arc, dimmer than an edited amount.
constexpr float kRoutesRangeAlpha = 0.75f;
// A route that pushes the value past an end with less than this left to
// show (a knob at its end) is shown as a stretch of this length at that end.
constexpr float kShownRangeMinimum = 0.04f;

// The stretch of the knob's travel shown for routes that move value by down
// and up: what they cover inside [0, 1], however short, except where the
// end cuts it shorter than kShownRangeMinimum.
std::pair<float, float> ShownRange(float value, float down, float up)
{
    const float from = std::clamp(value + down, 0.0f, 1.0f);
    const float to = std::clamp(value + up, 0.0f, 1.0f);
    const bool pastTop = value + up > 1.0f;
    // A short range is widened only if it was pushed past an end. A value of 0.5 with up 0.01
    // stays 0.5 to 0.51, while a value of 1 with up 0.5 would clamp to an empty range and becomes
    // 0.96 to 1. Likewise a value of 0 with down -0.3 becomes 0 to 0.04.
    if (to - from >= kShownRangeMinimum || (!pastTop && value + down >= 0.0f))
        return {from, to};
    return pastTop ? std::pair<float, float>{1.0f - kShownRangeMinimum, 1.0f}
                   : std::pair<float, float>{0.0f, kShownRangeMinimum};
}
// Ctrl or the right button: the slider's own fine step.
constexpr int kModulationFineModifiers =
    juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier;

// "25 %" shown as "-25 %" and back; zero and texts without a number stay.
std::string NegateModulationValueText(const std::string& text)
{
    if (!text.empty() && text.front() == '-')
        return text.substr(1);
    // strtod reads only the leading number and ignores a unit after it. It gives 0 for a text that
    // does not start with a number, so such a text comes back unchanged.
    return std::strtod(text.c_str(), nullptr) > 0.0 ? "-" + text : text;
}

} // namespace

void WithModulationDisplay::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    WithFeedback::AddAttributesToMap(map);
    // These defaults repeat the initial values of the members in the header. SetAttributes falls
    // back on the members, so a default has to be changed in both places.
    map.DefReadWrite("mod-color", &WithModulationDisplay::mModColour, juce::Colour(0xFFE88723u))
        .DefReadWrite("mod-inactive-color", &WithModulationDisplay::mModInactiveColour,
                      juce::Colour(0xFFA0A0A0u))
        .DefReadWrite("mod-no-amount-color", &WithModulationDisplay::mModNoAmountColour,
                      juce::Colour(0xFFA0A0A0u))
        .DefReadWrite("mod-hover-color", &WithModulationDisplay::mModHoverColour, juce::Colour(0x00FFFFFFu))
        .DefReadWrite("mod-amount-click", &WithModulationDisplay::mModAmountClick, 0,
                      &ISlider::ParseMouseModifiers)
        .DefReadWrite("mod-base-click", &WithModulationDisplay::mModBaseClick,
                      static_cast<int>(juce::ModifierKeys::shiftModifier), &ISlider::ParseMouseModifiers)
        .DefReadWrite("mod-reverse", &WithModulationDisplay::mModReverse, false)
        .DefReadWrite("mod-range-multiplier", &WithModulationDisplay::mModRangeMultiplier, 1.0f)
        .DefReadWrite("mod-dead-zone", &WithModulationDisplay::mModDeadZone, 0.075f)
        .DefReadWrite("show-empty-amount", &WithModulationDisplay::mShowEmptyAmount, false)
        .DefReadWrite("use-dest-index-as-feedback-offset", &WithModulationDisplay::mDestIndexAsFeedbackOffset,
                      false)
        .DefReadWrite("mod-assign-always-on", &WithModulationDisplay::mAssignAlwaysOn, false);
}

void WithModulationDisplay::SetAttributes(const XmlNode* node, const std::string& name,
                                          DeclarativeUI::SShared& shared,
                                          const ParametersAttributes& parameters)
{
    WithFeedback::SetAttributes(node, name, shared, parameters);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    // The readers below use the field both as fallback and as target, so an absent attribute
    // leaves the member's initial value in place.
    const auto readBool = [&](const char* attribute, bool& field)
    { field = XMLUtils::GetAttributeBool(attribute, node, style, field, constants); };
    const auto readColour = [&](const char* attribute, juce::Colour& field)
    {
        if (const std::optional<juce::Colour> colour =
                AColour::GetOptionalColourAttribute(attribute, node, style, shared))
            field = *colour;
    };
    const auto readModifiers = [&](const char* attribute, int& field)
    {
        const std::string text = XMLUtils::GetAttributeWithConstants(shared, attribute, {}, node, style);
        // An empty text counts as absent, so it cannot clear the shift default of the base click.
        if (!text.empty())
            field = ISlider::ParseMouseModifiers(text);
    };
    const auto readFloat = [&](const char* attribute, float& field)
    {
        field = XMLUtils::GetOptionalAttributeWithMax<float>(attribute, node, style, field, constants,
                                                             std::numeric_limits<float>::max());
    };

    readColour("mod-color", mModColour);
    readColour("mod-inactive-color", mModInactiveColour);
    readColour("mod-no-amount-color", mModNoAmountColour);
    readColour("mod-hover-color", mModHoverColour);
    readModifiers("mod-amount-click", mModAmountClick);
    readModifiers("mod-base-click", mModBaseClick);

    mAmountEntry = FindParamTitle(parameters, "mod-amount");
    if (mAmountEntry < 0)
        BRENVIK_THROW("(" + name +
                      ") : WithModulationDisplay requires a multiple-param with title \"mod-amount\" ");
    mActivationEntry = FindParamTitle(parameters, "mod-activated");
    // Numbering starts at 1 and ends at the first gap: with titles for 1, 2 and 4, only two routes
    // are found.
    for (int k = 1;; ++k)
    {
        const int32_t amount = FindParamTitle(parameters, "route-amount-" + std::to_string(k));
        if (amount < 0)
            break;
        mRouteAmountEntries.push_back(amount);
        // Pushed even when it is -1, because both vectors are read with the same index. A route
        // without an activation entry counts as on.
        mRouteActivationEntries.push_back(FindParamTitle(parameters, "route-on-" + std::to_string(k)));
    }
    if (!mRouteAmountEntries.empty())
    {
        // The ids as first built are kept because SetDestIndex overwrites those in the entries.
        // Counting from these fixed bases keeps repeated calls from adding up.
        mFirstRouteAmountId =
            static_cast<int32_t>(parameters.ids[static_cast<size_t>(mRouteAmountEntries.front())]);
        // The base comes from the first route alone. If that route has no activation entry it
        // stays -1, and SetDestIndex then moves no activation entries at all.
        if (mRouteActivationEntries.front() >= 0)
            mFirstRouteActivationId =
                static_cast<int32_t>(parameters.ids[static_cast<size_t>(mRouteActivationEntries.front())]);
    }

    readBool("mod-reverse", mModReverse);
    readFloat("mod-range-multiplier", mModRangeMultiplier);
    readFloat("mod-dead-zone", mModDeadZone);
    readBool("show-empty-amount", mShowEmptyAmount);
    readBool("use-dest-index-as-feedback-offset", mDestIndexAsFeedbackOffset);
    readBool("mod-assign-always-on", mAssignAlwaysOn);
    if (mHideSliderIfNotAssigned)
        readBool("show-slider-when-assigning", mShowSliderWhenAssigning);

    GetComponent().RegisterSignal("HasModulation", e_void_int, &mHasModulationSignal);
    const auto colourSlot = [this](juce::Colour WithModulationDisplay::*member, const char* slotName)
    {
        // The slot keeps slotName as a bare pointer, so it must be a string that outlives the
        // slot, such as the literals passed below.
        return std::function<void(const std::string&)>(
            [this, member, slotName](const std::string& text)
            {
                const std::optional<juce::Colour> colour =
                    DeclarativeUI::SmartComponent::ParseColourText(text);
                if (!colour)
                {
                    BRENVIK_LOG("gui", kLogWarning, slotName, ": no colour in '", text, "', colour kept");
                    return;
                }
                if (*colour == this->*member)
                    return;
                this->*member = *colour;
                RepaintShownAmount();
            });
    };
    const auto setBipolar = [this](bool bipolar)
    {
        if (bipolar == mAmountBipolar)
            return;
        mAmountBipolar = bipolar;
        RepaintShownAmount();
    };
    RegisterFeatureSlot("SetModColor", colourSlot(&WithModulationDisplay::mModColour, "SetModColor"));
    RegisterFeatureSlot("SetModHoverColor",
                        colourSlot(&WithModulationDisplay::mModHoverColour, "SetModHoverColor"));
    RegisterFeatureSlot("SetAmountUnipolar", std::function<void()>([setBipolar] { setBipolar(false); }));
    RegisterFeatureSlot("SetAmountBipolar", std::function<void()>([setBipolar] { setBipolar(true); }));
    RegisterFeatureSlot("SetAmountPolarity",
                        std::function<void(int)>([setBipolar](int polarity) { setBipolar(polarity != 0); }));
    RegisterFeatureSlot("ShowHideModulation",
                        std::function<void(int)>([this](int shown) { SetAssignMode(shown != 0); }));

    // Comes last because switching the mode on reads the amount entry and fires the signal set up
    // above. With "mod-assign-always-on" false this call returns at once, since the mode is
    // already off.
    SetAssignMode(mAssignAlwaysOn);
}

float WithModulationDisplay::BipolarAmount() const
{
    // Maps the stored 0 to 1 onto -1 to 1: a stored 0.75 is an amount of 0.5, or -0.5 when
    // reversed.
    const float amount = 2.0f * AmountValue() - 1.0f;
    return mModReverse ? -amount : amount;
}

bool WithModulationDisplay::ActivationIsOn() const
{
    // A slider without an activation parameter counts as on. A value of exactly 0.5 is off, and
    // DrawRoutesRange uses the same limit for its routes.
    return mActivationEntry < 0 || SliderValueAt(mActivationEntry) > 0.5f;
}

float WithModulationDisplay::GetMainValue() const
{
    return SliderValueAt(GetSlider().GetCurrentIdx());
}

void WithModulationDisplay::RepaintShownAmount()
{
    if (mAssignMode && AmountValue() != kNeutralModulationAmount)
        GetComponent().RepaintPaintBounds();
}

bool WithModulationDisplay::IsRouteParam(int32_t paramId) const
{
    for (const std::vector<int32_t>* entries : {&mRouteAmountEntries, &mRouteActivationEntries})
        for (const int32_t entry : *entries)
            if (entry >= 0 && ParamIdAt(entry) == paramId)
                return true;
    return false;
}

void WithModulationDisplay::DrawRoutesRange(juce::Graphics& g)
{
    // Positive and negative amounts are summed apart, so opposite routes widen the range instead
    // of cancelling out. Stored amounts of 0.75 and 0.35 give up 0.5 and down -0.3, which at a
    // value of 0.5 covers 0.2 to 1. The sums may pass the ends of the travel; ShownRange does the
    // clamping.
    float up = 0.0f;
    float down = 0.0f;
    bool routed = false;
    for (size_t k = 0; k < mRouteAmountEntries.size(); ++k)
    {
        const int32_t on = mRouteActivationEntries[k];
        if (on >= 0 && SliderValueAt(on) <= 0.5f)
            continue;
        float amount = 2.0f * SliderValueAt(mRouteAmountEntries[k]) - 1.0f;
        if (mModReverse)
            amount = -amount;
        if (amount == 0.0f)
            continue;
        routed = true;
        (amount > 0.0f ? up : down) += amount * mModRangeMultiplier;
    }
    if (!routed)
        return;
    ISlider& slider = GetComponent();
    const float value = GetMainValue();
    // A route that cannot move the value further (a knob at its end) still
    // shows, on the range's own ring where the knob's arc does not hide it.
    const auto [from, to] = ShownRange(value, down, up);
    slider.DrawRange(g, mModColour.withMultipliedAlpha(kRoutesRangeAlpha), juce::Colour(kModulationNoOverlay),
                     {true, false}, from, to);
}

void WithModulationDisplay::Draw(juce::Graphics& g)
{
    if (!mAssignMode)
    {
        WithFeedback::Draw(g);
        DrawRoutesRange(g);
        return;
    }
    const float amount = BipolarAmount();
    // With "show-empty-amount" set, a zero amount goes on to be drawn in its own colour.
    if (amount == 0.0f && !mShowEmptyAmount)
        return;
    const bool active = ActivationIsOn();
    ISlider& slider = GetComponent();
    // MIDI learn's "no overlay" is transparent black, which would darken
    // the span by a step; the views take transparent white as none.
    juce::Colour overlay = slider.GetMidiAssignable(ParamIdAt(mAmountEntry)).GetOverlayColour();
    if (overlay.getAlpha() == 0)
        overlay = juce::Colour(kModulationNoOverlay);
    juce::Colour colour = mModColour;
    // The order sets the priority: an inactive route keeps its colour under the mouse, and
    // hovering wins over the colour for an empty amount. A hover colour with zero alpha, which is
    // the default, turns the hover effect off.
    if (!active)
        colour = mModInactiveColour;
    else if (mModHoverColour.getAlpha() != 0 && slider.IsMouseOverSlider())
        colour = mModHoverColour;
    else if (amount == 0.0f)
        colour = mModNoAmountColour;
    const float value = GetMainValue();
    // The multiplier scales only what is drawn: an amount of 0.5 with a multiplier of 0.5 shows a
    // span of 0.25, and the stored parameter is untouched.
    const float length = MapAmountLength(amount * mModRangeMultiplier);
    slider.DrawSpan(g, colour, overlay, mAmountBipolar, value, length);
    if (mFeedbackOverModulation)
        WithFeedback::Draw(g);
}

bool WithModulationDisplay::OnMouseEvent(int32_t /*kind*/, const juce::MouseEvent& event, int32_t& paramId)
{
    // The result is false on every path. The method works only through paramId, which it may
    // replace with the amount's id.
    if (!mAssignMode)
        return false;
    const int mods = event.mods.getRawFlags();
    // All modifiers of the set must be held, while extra ones are allowed. The default set of 0
    // therefore matches any click, and the base click check below has to pick out shift.
    if ((mods & mModAmountClick) != mModAmountClick)
        return false;
    // The set with more modifiers wins; at equal counts the base click does.
    if ((mods & mModBaseClick) == mModBaseClick && std::popcount(static_cast<unsigned>(mModBaseClick)) >=
                                                       std::popcount(static_cast<unsigned>(mModAmountClick)))
        return false;
    if (const int32_t amountId = ParamIdAt(mAmountEntry); amountId != -1)
        paramId = amountId;
    return false;
}

float WithModulationDisplay::GetDragSensitivity(const juce::MouseEvent& event, int32_t paramId) const
{
    const int32_t amountId = ParamIdAt(mAmountEntry);
    if (!mAssignMode || amountId == -1 || paramId != amountId)
        return ISlider::kNoSensitivityOverride;
    // With "mod-reverse" the stored amount runs against the drag. BipolarAmount negates it once
    // more, so the drawn span still follows the mouse.
    const float sign = mModReverse ? -1.0f : 1.0f;
    if ((event.mods.getRawFlags() & kModulationFineModifiers) != 0)
        return sign * ISlider::kNoSensitivityOverride;
    return sign * kModulationDragStep;
}

std::optional<std::pair<float, bool>> WithModulationDisplay::AdjustValue(int32_t paramId, float value,
                                                                         float delta) const
{
    const int32_t amountId = ParamIdAt(mAmountEntry);
    // A dead zone of 0 switches off all the sticking below, at the neutral amount as well as at
    // the range ends.
    if (amountId == -1 || paramId != amountId || mModDeadZone == 0.0f)
        return std::nullopt;
    const float start = value;
    const float dz = mModDeadZone;
    float n = start + delta;
    bool reanchor = false;
    // Zero amount sticks for dz of travel.
    if (start > 0.5f && n <= 0.5f)
    {
        // From 0.55 with a delta of -0.1, n is 0.45, and adding 0.075 passes the centre, so it is
        // held at 0.5. With a delta of -0.2, n is 0.35 and becomes 0.425: the amount has broken
        // through, less the dead zone, and reanchor is set.
        n = std::min(n + dz, 0.5f);
        reanchor = n < 0.49f;
    }
    else if (start < 0.5f && n >= 0.5f)
    {
        n = std::max(n - dz, 0.5f);
        reanchor = n > 0.51f;
    }
    else if (start == 0.5f)
    {
        // Leaving the centre adds no dead zone; only a delta above 0.01 sets the flag.
        reanchor = std::abs(delta) > 0.01f;
    }

    const float m = GetMainValue();
    // Near the ends of the travel the second sticking point falls on the first: at m = 0 the range
    // end reaches 0 at n = 0.5, and at m = 1 it reaches 1 there too. The neutral amount has
    // already been handled, so the rest is skipped.
    if (m < 0.02f || m > 0.98f)
        return std::make_pair(n, reanchor);

    // The end of the modulated range, m + 2a - 1, sticks at 0 and at 1.
    const float e0 = m + 2.0f * start - 1.0f;
    const float e1 = m + 2.0f * n - 1.0f;
    bool below = e1 < 0.0f;
    bool above = e1 > 1.0f;
    if (e1 < 0.0f && e0 >= 0.0f)
    {
        // The limit is the amount at which the range end is exactly 0. For m = 0.5 that is 0.25:
        // from 0.3 with a delta of -0.1, n is 0.2, then 0.275 with the dead zone, and is held at
        // 0.25.
        n = std::min(n + dz, 0.5f - m / 2.0f);
        // Using 0.98 instead of 1 leaves a margin of 0.02, so an amount held at the limit still
        // counts as inside despite rounding. The branches that come back into the range shift the
        // margin the other way, so there a held amount still counts as outside.
        below = m + 2.0f * n - 0.98f < 0.0f;
    }
    else if (e1 >= 0.0f && e0 < 0.0f)
    {
        n = std::max(n - dz, 0.5f - m / 2.0f);
        below = m + 2.0f * n - 1.02f < 0.0f;
    }
    else if (e1 > 1.0f && e0 <= 1.0f)
    {
        n = std::max(n - dz, 1.0f - m / 2.0f);
        above = m + 2.0f * n - 1.02f > 1.0f;
    }
    else if (e1 <= 1.0f && e0 > 1.0f)
    {
        n = std::min(n + dz, 1.0f - m / 2.0f);
        above = m + 2.0f * n - 0.98f > 1.0f;
    }
    // Set when the neutral amount was left or crossed, or when the range end now lies on another
    // side of 0 or 1 than at the start. An amount held at a limit counts as on its starting side
    // and does not set it.
    reanchor = reanchor || below != (e0 < 0.0f) || above != (e0 > 1.0f);
    return std::make_pair(n, reanchor);
}

void WithModulationDisplay::ParamChanged(int32_t paramId)
{
    WithFeedback::ParamChanged(paramId);
    ISlider& slider = GetComponent();
    if (mAssignedEntry >= 0)
    {
        if (mAssignMode)
        {
            slider.SetHiddenMode(2);
            if (mShowSliderWhenAssigning && !mFeedbackActive)
                slider.setVisible(true);
        }
        else
        {
            slider.SetHiddenMode(FeedbackHiddenMode());
        }
    }
    // Route entries matter only to DrawRoutesRange, which Draw calls outside assign mode alone.
    if (!mAssignMode && paramId != -1 && IsRouteParam(paramId))
        slider.RepaintPaintBounds();
    if (!mAssignMode || paramId == -1)
        return;

    const int32_t amountId = ParamIdAt(mAmountEntry);
    const int32_t activationId = ParamIdAt(mActivationEntry);
    const bool isAmount = amountId != -1 && paramId == amountId;
    const bool isActivation = activationId != -1 && paramId == activationId;
    if (!isAmount && !isActivation)
        return;
    const float amount = AmountValue();
    const bool activation = ActivationIsOn();
    // The last values keep a repeated notification from repainting. A changed activation counts
    // only when it is the parameter being reported.
    if (amount != mLastAmount || (isActivation && activation != mLastActivation))
        slider.RepaintPaintBounds();
    mLastAmount = amount;
    mLastActivation = activation;
    // Sent for each notification of the amount or the activation, even an unchanged one. Unlike
    // the signal in SetAssignMode, this one takes the activation into account.
    mHasModulationSignal(activation && amount != kNeutralModulationAmount ? 1 : 0);
}

void WithModulationDisplay::SetModColour(juce::Colour colour)
{
    if (colour == mModColour)
        return;
    mModColour = colour;
    RepaintShownAmount();
}

void WithModulationDisplay::SetAmountBipolar(bool bipolar)
{
    if (bipolar == mAmountBipolar)
        return;
    mAmountBipolar = bipolar;
    RepaintShownAmount();
}

void WithModulationDisplay::SetModulationShown(bool shown)
{
    SetAssignMode(shown);
    // Repaints in any case, since SetAssignMode returns early when the mode stays the same and
    // skips the repaint at a neutral amount with the value at its origin.
    GetComponent().RepaintPaintBounds();
}

void WithModulationDisplay::SetAssignMode(bool on)
{
    // With "mod-assign-always-on" the first switch to on still gets through, because the mode is
    // off until then. From there on every request is ignored.
    if ((mAssignAlwaysOn && mAssignMode) || on == mAssignMode)
        return;
    mAssignMode = on;
    ISlider& slider = GetComponent();
    if (mShowSliderWhenAssigning)
    {
        if (on && !slider.isVisible())
            slider.setVisible(true);
        else if (!on && slider.isVisible() && !mFeedbackActive)
            slider.setVisible(false);
    }
    const float amount = AmountValue();
    const float value = GetMainValue();
    // The activation is not read here: the next change of either parameter
    // corrects the signal.
    mHasModulationSignal(on && amount != kNeutralModulationAmount ? 1 : 0);
    slider.SetHiddenMode(on ? 2 : FeedbackHiddenMode());
    // A bipolar slider rests at its centre and others at 0. With the value there and a neutral
    // amount, the mode change causes no repaint.
    const float origin = slider.IsBipolar() ? 0.5f : 0.0f;
    if (amount != kNeutralModulationAmount || value != origin)
        slider.RepaintPaintBounds();
}

void WithModulationDisplay::SetDestIndex(uint64_t index)
{
    mDestinationIndex = index;
    // The routes' entries follow their destination's cells.
    const auto sources = static_cast<int64_t>(mRouteAmountEntries.size());
    for (int64_t k = 0; k < sources; ++k)
    {
        // The ids are laid out destination by destination, with one cell per source. With 3
        // sources, a first id of 100 and index 2, the offsets are 6, 7 and 8, giving ids 106, 107
        // and 108.
        const int64_t offset = k + sources * static_cast<int64_t>(index);
        const size_t at = static_cast<size_t>(k);
        // Computed in 64 bits so the sum can be compared with the largest id. An entry whose id
        // would not fit keeps the one it had.
        if (mFirstRouteAmountId >= 0 && offset + mFirstRouteAmountId <= std::numeric_limits<int32_t>::max())
            GetComponent().SetParamIdAtIdx(static_cast<size_t>(mRouteAmountEntries[at]),
                                           static_cast<int32_t>(mFirstRouteAmountId + offset), false);
        if (mFirstRouteActivationId >= 0 && mRouteActivationEntries[at] >= 0 &&
            offset + mFirstRouteActivationId <= std::numeric_limits<int32_t>::max())
            GetComponent().SetParamIdAtIdx(static_cast<size_t>(mRouteActivationEntries[at]),
                                           static_cast<int32_t>(mFirstRouteActivationId + offset), false);
    }
    if (!mRouteAmountEntries.empty())
        GetComponent().RepaintPaintBounds();
    if (!mDestIndexAsFeedbackOffset)
        return;
    // A slice beyond the data saturates, and the window then falls back
    // to the whole block.
    uint64_t offset = 0;
    // The slice starts at index x size + base: index 3 with a size of 512 and a base of 64 gives
    // 1600. Both steps are checked, since a wrapped result would point at another slice.
    if (__builtin_mul_overflow(index, mFeedbackDataSize, &offset) ||
        __builtin_add_overflow(offset, mFeedbackBaseDataOffset, &offset))
        offset = std::numeric_limits<uint64_t>::max();
    mFeedbackDataOffset = offset;
    ClearFeedbackHistory();
    if (mFeedbackActive)
        GetComponent().RepaintPaintBounds();
}

void WithModulationDisplay::GetTooltipLines(std::vector<TooltipLine>& lines)
{
    if (!mAssignMode)
        return;
    const IParameterController* amount = EntryController(mAmountEntry);
    // The line is added before any controller is looked up, so in assign mode there is one even if
    // it stays without a title and text.
    TooltipLine& line = lines.emplace_back();
    // Taken before the fallback below, so the id remains -1 even when the name and text come from
    // the slider's current parameter.
    line.paramId = amount != nullptr ? static_cast<int32_t>(amount->GetInterfaceParamId()) : -1;
    // Id -1 reads the slider's current parameter, as the binding does.
    if (amount == nullptr)
        amount = CurrentEntryController();
    if (amount == nullptr)
        return;
    line.title = amount->GetName();
    line.text = mModReverse ? NegateModulationValueText(amount->GetValueText()) : amount->GetValueText();
    line.colour = mModColour.getARGB();
}

} // namespace Brenvik::JuceBrenvikLib
