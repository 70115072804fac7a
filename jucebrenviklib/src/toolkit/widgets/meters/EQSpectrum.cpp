/*
 * Builds the equaliser spectrum from its XML node, keeps its curves, colours and fades in step
 * with parameters and slot calls, and supplies its tooltip lines. Create picks the curve mode,
 * hands the parameter ids to their roles, sizes the per-filter vectors and then reads the
 * attributes into them. In the feedback mode ParamChanged copies each curve from the parameter's
 * data; in the others it sets mNeedsUpdate, and timerCallback does the work on a later tick.
 * Whatever the OpenGL pass reads is changed under the render lock, and RefreshBandMarks takes that
 * lock itself, so it must be called with the lock released.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/EQSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/actions/layout/Easing.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kBisque = 0xFFFFE4C4u;
// Marks a role, stream or band with no parameter. ParamChanged drops this id at its start, so an
// empty slot never matches a real change.
constexpr uint32_t kNone = IViewControlled::kNoParamId;

// The order is that of ForceEqRole, because a name's index here becomes the index into
// mForceEqParamIds. Moving a name means moving its enumerator too.
const char* const kForceEqNames[] = {"Low Shelf Frequency",  "Low Shelf Gain",  "Low Shelf Curve",
                                     "Bell Frequency",       "Bell Gain",       "Bell Q",
                                     "High Shelf Frequency", "High Shelf Gain", "High Shelf Curve"};
// Same order as the first four FilterRole values, which are copied to mFilterParamIds from slot 0.
const char* const kFilterNames[] = {"Low Pass Frequency", "Low Pass Resonance", "High Pass Frequency",
                                    "High Pass Resonance"};
// High pass comes first here, unlike in kFilterNames, to match kSimpleHighPassFrequency and
// kSimpleLowPassFrequency, the last two slots of mFilterParamIds.
const char* const kSimpleNames[] = {"High Pass Frequency", "Low Pass Frequency"};

// Gives the invisible end of a fade: 0xFFFFE4C4 becomes 0x00FFE4C4. The red, green and blue stay
// as they are.
uint32_t WithoutAlpha(uint32_t colour)
{
    return colour & 0x00FFFFFFu;
}

// "a,b" as two 1-based numbers; false for anything else.
bool ParsePair(const std::string& text, size_t count, std::pair<size_t, size_t>& pair)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    const char* first = text.c_str();
    const char* second = first + comma + 1;
    char* end = nullptr;
    const long a = std::strtol(first, &end, 10);
    // The first number must end exactly at the comma, so "1x,2" and "1 ,2" fail. With nothing
    // before the comma this test passes, but a is then 0 and the range check below rejects it.
    if (end != first + comma)
        return false;
    const long b = std::strtol(second, &end, 10);
    if (end == second || *end != '\0' || a < 1 || b < 1 || static_cast<size_t>(a) > count ||
        static_cast<size_t>(b) > count)
        return false;
    pair = {static_cast<size_t>(a - 1), static_cast<size_t>(b - 1)};
    return true;
}

// The ids of a computed mode, placed by their names; streams by their
// "Spectrum Stream N" numbers.
struct NamedIds
{
    std::vector<uint32_t> roles;
    std::vector<uint32_t> streams;
    uint32_t editedBand = kNone;
};

// Matches each title against the role names first, then "Edited_Band", then the numbered streams,
// and throws for anything else. The caller must have checked that names and ids are equally long,
// as both are read with one index. On return every role and stream has an id; only editedBand may
// still be kNone. If a title occurs twice, the later id wins.
NamedIds PlaceByName(const std::string& name, const ParametersAttributes& parameters, size_t streamCount,
                     const char* const* roleNames, size_t roleCount, const std::string& mode)
{
    NamedIds placed{std::vector<uint32_t>(roleCount, kNone), std::vector<uint32_t>(streamCount, kNone),
                    kNone};
    const std::string unknown = name + ": unknown parameter for " + mode + " mode.";
    for (size_t i = 0; i < parameters.ids.size(); ++i)
    {
        const std::string& title = parameters.names[i];
        const auto role = std::find_if(roleNames, roleNames + roleCount,
                                       [&](const char* roleName) { return title == roleName; });
        if (role != roleNames + roleCount)
            placed.roles[static_cast<size_t>(role - roleNames)] = parameters.ids[i];
        else if (title == "Edited_Band")
            placed.editedBand = parameters.ids[i];
        else if (title.rfind("Spectrum Stream", 0) == 0 && title.size() > 16)
        {
            // "Spectrum Stream" has 15 characters and one separator follows, so the digits start
            // at index 16. "Spectrum Stream 3" fills streams[2]; a number below 1, above
            // streamCount or followed by other text throws.
            const char* digits = title.c_str() + 16;
            char* end = nullptr;
            const long number = std::strtol(digits, &end, 10);
            if (end == digits || *end != '\0' || number < 1 || static_cast<size_t>(number) > streamCount)
                BRENVIK_THROW(unknown);
            placed.streams[static_cast<size_t>(number - 1)] = parameters.ids[i];
        }
        else
            BRENVIK_THROW(unknown);
    }
    // Enough parameters in number doesn't mean the right ones, since a repeated name can hide a
    // missing one. These two loops find the gap and name it in the message.
    for (size_t r = 0; r < roleCount; ++r)
        if (placed.roles[r] == kNone)
            BRENVIK_THROW(name + ": parameter " + roleNames[r] + " is missing for " + mode + " mode.");
    for (size_t s = 0; s < streamCount; ++s)
        if (placed.streams[s] == kNone)
            BRENVIK_THROW(name + ": parameter Spectrum Stream " + std::to_string(s + 1) + " is missing.");
    return placed;
}

} // namespace

// The counter runs from 0 to frameCount inclusive, so a fade takes frameCount + 1 calls. With
// frameCount 4, t before easing is 0, 0.25, 0.5, 0.75 and 1. A counter of -1 means idle.
void EQSpectrum::ColourFade::Advance()
{
    if (counter < 0)
        return;
    const float t =
        Easing::GetEasedValue(static_cast<Easing::EasingType>(easing),
                              std::min(1.0f, static_cast<float>(counter) / static_cast<float>(frameCount)));
    current = juce::Colour(start).interpolatedWith(juce::Colour(target), t).getARGB();
    // Ends on the exact target instead of the interpolated colour. Setting start as well lets the
    // next FadeTo leave from this colour, since an idle fade doesn't copy current into start.
    if (counter >= frameCount)
    {
        counter = -1;
        start = target;
        current = target;
        return;
    }
    ++counter;
}

void EQSpectrum::ColourFade::FadeTo(uint32_t colour)
{
    // A fade caught halfway goes on from the colour it has reached, so a new target causes no
    // jump.
    if (counter >= 0)
        start = current;
    if (colour != target)
    {
        target = colour;
        counter = 0;
    }
}

// Jumps to the colour and stops a running fade. All three colours become equal, so a later FadeTo
// with another colour starts from this one.
void EQSpectrum::ColourFade::Set(uint32_t colour)
{
    start = current = target = colour;
    counter = -1;
}

EQSpectrum::EQSpectrum(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       std::vector<uint32_t> streamIds)
    : Spectrum(name, generator, std::move(streamIds), 4.0f)
{
    // The header gives these arrays no initial values. Without the fill, slots that the chosen
    // mode doesn't use would hold indeterminate ids.
    mForceEqParamIds.fill(kNone);
    mFilterParamIds.fill(kNone);
}

EQSpectrum::~EQSpectrum() = default;

// The caller owns the returned widget. Until release() a unique_ptr holds it, so an exception on
// the way frees it.
EQSpectrum* EQSpectrum::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const WidgetAttributeReader read(node, shared);
    const auto streams =
        static_cast<size_t>(read.RequiredInteger("nb-spectrum-streams", std::numeric_limits<int32_t>::max()));
    const bool edited = read.Flag("edited-band-param", false);
    // A missing attribute is dealt with here, apart from an unknown value, for which Create
    // returns null further down.
    XMLUtils::RequireAttribute(read.Find("filter-curve-type"), __FILE__, __LINE__, "filter-curve-type");
    const std::string type = read.Text("filter-curve-type", "");
    const size_t count = parameters.ids.size();
    const size_t e = edited ? 1 : 0;
    std::unique_ptr<EQSpectrum> widget;
    uint32_t editedBand = kNone;

    if (type == "feedback")
    {
        // In this mode parameters are told apart by position, not by name: streams, then filter
        // curves, then the width. With 2 streams and 3 filters, ids 0 and 1 are streams, 2 to 4
        // are curves and 5 is the width, so at least 6 are needed.
        const auto filters = static_cast<size_t>(
            read.RequiredInteger("nb-filter-feedbacks", std::numeric_limits<int32_t>::max()));
        if (count < streams + filters + 1)
            BRENVIK_THROW(name + ": not enough stream/feedback parameters provided. nb-spectrum-streams = " +
                          std::to_string(streams) + " . nb-filter-feedbacks = " + std::to_string(filters));
        const auto at = [&](size_t i) { return parameters.ids.begin() + static_cast<std::ptrdiff_t>(i); };
        widget =
            std::make_unique<EQSpectrum>(name, shared.mGenerator, std::vector<uint32_t>(at(0), at(streams)));
        widget->mFilterFeedbackIds.assign(at(streams), at(streams + filters));
        widget->mWidthParamId = parameters.ids[streams + filters];
        if (!widget->mFilterFeedbackIds.empty())
            widget->Init(widget->mFilterFeedbackIds);
        widget->Init({widget->mWidthParamId});
        // The count and the vectors must be set before ReadAttributes, which loops to mFilterCount
        // and writes the filter vectors by index.
        widget->mFilterCount = filters;
        widget->ResizeFilters(filters);
        widget->RegisterSlots();
        widget->mCurveType = Feedback;
        widget->ReadAttributes(node, name, shared, count);
        return widget.release();
    }

    // The computed modes: their parameter names, and the message for a
    // list too short to hold them.
    struct ComputedMode
    {
        const char* type;
        const char* const* roleNames;
        size_t roleCount;
        FilterCurveType curveType;
        // The slot of mFilterParamIds that takes the first role. The simple mode uses slots 4 and
        // 5, so its ids never mix with the four of "force-filter".
        size_t firstRole;
        // Is 1 when "edited-band-param" is set, so that the length check also demands room for
        // that parameter.
        size_t extra;
        const char* shortage;
    };
    const ComputedMode modes[] = {
        {"force-eq", kForceEqNames, 9, ForceEq, 0, e, "force EQ"},
        {"force-filter", kFilterNames, 4, ForceFilter, 0, e, "force Filter"},
        {"simple-hp-lp", kSimpleNames, 2, SimpleHpLp, kSimpleHighPassFrequency, 0, "Hp Lp"},
    };
    const auto found = std::find_if(std::begin(modes), std::end(modes),
                                    [&](const ComputedMode& m) { return type == m.type; });
    if (found == std::end(modes))
        return nullptr;
    const ComputedMode& mode = *found;
    if (count < mode.extra + streams + mode.roleCount)
        BRENVIK_THROW(name + ": not enough spectrum stream + " + mode.shortage + " parameters provided.");
    // PlaceByName reads names[i] for each id, so the two lists must be equally long before it is
    // called.
    if (parameters.names.size() != count)
        BRENVIK_THROW(name + ": Each parameter must be named.");
    const FilterCurveType curveType = mode.curveType;
    const NamedIds placed = PlaceByName(name, parameters, streams, mode.roleNames, mode.roleCount, mode.type);
    widget = std::make_unique<EQSpectrum>(name, shared.mGenerator, placed.streams);
    if (curveType == ForceEq)
        std::copy(placed.roles.begin(), placed.roles.end(), widget->mForceEqParamIds.begin());
    else
        std::copy(placed.roles.begin(), placed.roles.end(),
                  widget->mFilterParamIds.begin() + static_cast<std::ptrdiff_t>(mode.firstRole));
    // These modes have a single curve and no feedback parameter, so one empty id stands in.
    // mFilterCount keeps its default of 1, which matches ResizeFilters(1) below.
    widget->mFilterFeedbackIds.assign(1, kNone);
    widget->Init(placed.roles);
    widget->ResizeFilters(1);
    widget->RegisterSlots();
    widget->mCurveType = curveType;
    widget->ReadAttributes(node, name, shared, streams);
    // In the simple mode editedBand stays kNone, so there "edited-band-param" selects band 0 and
    // binds no parameter.
    if (curveType == SimpleHpLp)
    {
        widget->SetTooltipPopup(true);
        ParamTooltipManager::AddComponent(widget.get(), *widget, shared.mParamTooltipManager, parameters);
    }
    else
        editedBand = placed.editedBand;
    // The first band starts selected; without an "Edited_Band" parameter
    // there is nothing to bind.
    if (edited)
    {
        widget->mSelectedBand = 0;
        if (editedBand != kNone)
        {
            widget->mEditedBandParamId = editedBand;
            widget->Init({editedBand});
        }
    }
    return widget.release();
}

// Keeps the per-filter vectors at one length, so a filter index below mFilterCount is valid in
// each of them. New filters start shown and valid; their colours and thicknesses wait for
// ReadAttributes.
void EQSpectrum::ResizeFilters(size_t count)
{
    mFilterCurves.resize(count);
    mFilterColours.resize(count, 0);
    mFilterThicknesses.resize(count, 0.0f);
    mFilterShown.resize(count, true);
    mFilterValid.resize(count, true);
    mFilterFades.resize(count);
}

void EQSpectrum::ReadAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                                size_t streamCount)
{
    Spectrum::ReadAttributes(node, name, shared, streamCount);
    const WidgetAttributeReader read(node, shared);
    const juce::Colour bisque(kBisque);
    const float thickness = read.Number("filter-curve-thickness", 4.0f);
    for (size_t f = 0; f < mFilterCount; ++f)
    {
        // A single filter uses the plain attribute names. With several, filter 2 reads
        // "filter-color-2" and "filter-curve-thickness-2". A missing thickness falls back to the
        // common one, but a missing colour falls back to bisque, not to "filter-color".
        if (mFilterCount == 1)
        {
            mFilterColours[f] = read.Colour("filter-color", bisque).getARGB();
            mFilterThicknesses[f] = thickness;
            continue;
        }
        const std::string suffix = "-" + std::to_string(f + 1);
        mFilterColours[f] = read.Colour(("filter-color" + suffix).c_str(), bisque).getARGB();
        const XmlAttribute* own =
            XMLUtils::GetAttribute(("filter-curve-thickness" + suffix).c_str(), node, nullptr);
        mFilterThicknesses[f] = own != nullptr ? std::strtof(own->value(), nullptr) : thickness;
    }
    mRightClickControl = read.Flag("enable-right-click-control", false);
    mFilterMinDb = read.Number("filter-min-db", -30.0f);
    mFilterMaxDb = read.Number("filter-max-db", 20.0f);
    mLegendColour = read.Colour("filter-legend-color", bisque).getARGB();
    mFillColour = read.Colour("fill-between-filters-color", bisque).getARGB();
    mControlPointsColour = read.Colour("filter-control-points-color", juce::Colour(0xFFFFFFFFu)).getARGB();
    mSelectedPointFillColour =
        read.Colour("filter-control-selected-point-fill-color", juce::Colour(0xFF555555u)).getARGB();
    mSelectedPointBorderColour =
        read.Colour("filter-control-selected-point-border-color", juce::Colour(0xFF555555u)).getARGB();
    const float fadeMs = read.Number("fill-between-filters-fadein", 0.0f);
    // Turns milliseconds into timer periods: 500 ms at a period of 20 ms gives 25 frames. The
    // period is raised to at least 1 to avoid dividing by zero. The lower bound of 1 frame keeps
    // Advance from dividing by zero, and the upper bound keeps the cast within int32_t.
    const auto frames = static_cast<int32_t>(
        std::min(std::max(fadeMs / static_cast<float>(std::max(mPullPeriodMs, 1)), 1.0f), 100000.0f));
    // The attribute holds one pair; further pairs come through the "FillBetweenFilters" slot. Bad
    // text is logged and skipped, and the widget is still created.
    if (const XmlAttribute* fill = XMLUtils::GetAttribute("fill-between-filters", node, nullptr))
    {
        std::pair<size_t, size_t> pair;
        if (ParsePair(fill->value(), mFilterCount, pair))
            mFillPairs.push_back(pair);
        else
            juce::Logger::writeToLog(juce::String(name) + ": fill-between-filters needs two filter numbers");
    }
    mSimpleCirclePoints = read.Text("point-style", "double-circle") == "simple-circle";
    mResetFrequency = read.Flag("reset-frequency", true);
    // The curves start at their full colour, so nothing fades in on loading.
    for (size_t f = 0; f < mFilterCount; ++f)
    {
        mFilterFades[f] = ColourFade{};
        mFilterFades[f].frameCount = frames;
        mFilterFades[f].easing = 1;
        mFilterFades[f].Set(mFilterColours[f]);
    }
    mFillFade.frameCount = frames;
    mFillFade.easing = 1;
    // With no pair yet the fill starts transparent, so the first pair added through the slot has
    // something to fade in from.
    mFillFade.Set(mFillPairs.empty() ? WithoutAlpha(mFillColour) : mFillColour);
}

// Each handler holds the render lock while it changes state, because the OpenGL pass reads the
// same fields. Filter numbers and pairs that don't fit are ignored without a message.
void EQSpectrum::RegisterSlots()
{
    // Slot callers count filters from 1. Filter 1 becomes index 0; 0, negative numbers and numbers
    // above mFilterCount give SIZE_MAX, which the handlers test before indexing.
    const auto filterAt = [this](int filter) -> size_t
    {
        return filter >= 1 && static_cast<size_t>(filter) <= mFilterCount ? static_cast<size_t>(filter - 1)
                                                                          : SIZE_MAX;
    };
    RegisterSlot("DisplayFilter", e_void_int_int,
                 std::function<void(int, int)>(
                     [this, filterAt](int filter, int show)
                     {
                         const std::unique_lock<std::mutex> lock = LockForRender();
                         const size_t f = filterAt(filter);
                         if (f == SIZE_MAX)
                             return;
                         mFilterShown[f] = show >= 1;
                         // Hiding is immediate and showing is gradual. Set leaves the transparent
                         // colour as the start, from which the later FadeTo climbs back.
                         if (show < 1)
                             mFilterFades[f].Set(WithoutAlpha(mFilterColours[f]));
                         else
                             mFilterFades[f].FadeTo(mFilterColours[f]);
                         Redraw();
                     }));
    RegisterSlot("SetFilterMindB", e_void_int,
                 std::function<void(int)>(
                     [this](int dB)
                     {
                         const std::unique_lock<std::mutex> lock = LockForRender();
                         mFilterMinDb = static_cast<float>(dB);
                         Redraw();
                     }));
    RegisterSlot("SetFilterMaxdB", e_void_int,
                 std::function<void(int)>(
                     [this](int dB)
                     {
                         const std::unique_lock<std::mutex> lock = LockForRender();
                         mFilterMaxDb = static_cast<float>(dB);
                         Redraw();
                     }));
    RegisterSlot("FillBetweenFilters", e_void_string_int,
                 std::function<void(const std::string&, int)>(
                     [this](const std::string& text, int on)
                     {
                         const std::unique_lock<std::mutex> lock = LockForRender();
                         std::pair<size_t, size_t> pair;
                         if (!ParsePair(text, mFilterCount, pair))
                             return;
                         // A pair has no direction, so "2,1" finds a stored "1,2". Adding a pair
                         // that is already there, or removing one that isn't, changes nothing.
                         const auto found = std::find_if(
                             mFillPairs.begin(), mFillPairs.end(),
                             [&](const std::pair<size_t, size_t>& p)
                             { return p == pair || (p.first == pair.second && p.second == pair.first); });
                         if (on != 0 && found == mFillPairs.end())
                         {
                             mFillPairs.push_back(pair);
                             // One fade serves all pairs. If the fill already rests at
                             // mFillColour, FadeTo finds the same target and starts no new fade
                             // for an added pair.
                             mFillFade.FadeTo(mFillColour);
                         }
                         else if (on == 0 && found != mFillPairs.end())
                         {
                             mFillPairs.erase(found);
                             mFillFade.Set(WithoutAlpha(mFillColour));
                         }
                         Redraw();
                     }));
    RegisterSlot("SetFillBetweenFiltersColor", e_void_string,
                 std::function<void(const std::string&)>(
                     [this](const std::string& text)
                     {
                         const std::unique_lock<std::mutex> lock = LockForRender();
                         mFillColour = ParseColourText(text);
                         mFillFade.FadeTo(mFillColour);
                         Redraw();
                     }));
    RegisterSlot("SetFilterColor", e_void_string_int,
                 std::function<void(const std::string&, int)>(
                     [this, filterAt](const std::string& text, int filter)
                     {
                         const std::unique_lock<std::mutex> lock = LockForRender();
                         const size_t f = filterAt(filter);
                         if (f == SIZE_MAX)
                             return;
                         mFilterColours[f] = ParseColourText(text);
                         mFilterFades[f].FadeTo(mFilterColours[f]);
                         Redraw();
                     }));
    RegisterSlot("SetControlPointsColor", e_void_string,
                 std::function<void(const std::string&)>(
                     [this](const std::string& text)
                     {
                         const std::unique_lock<std::mutex> lock = LockForRender();
                         mControlPointsColour = ParseColourText(text);
                         Redraw();
                     }));
    RegisterSlot("SetFilterControlSelectedPointBorderColor", e_void_string,
                 std::function<void(const std::string&)>(
                     [this](const std::string& text)
                     {
                         const std::unique_lock<std::mutex> lock = LockForRender();
                         mSelectedPointBorderColour = ParseColourText(text);
                         Redraw();
                     }));
}

void EQSpectrum::UpdateChildrenBounds()
{
    Spectrum::UpdateChildrenBounds();
    UpdateFilterBounds();
    RefreshBandMarks();
}

// Passes the width on in the feedback mode and otherwise resizes the widget's own curve. A colour
// fade that is running when the size changes ends at once.
void EQSpectrum::UpdateFilterBounds()
{
    const int w = getWidth();
    // The width parameter takes the component's width in pixels, turned into a normalised value
    // first. This happens before the render lock is taken, so the controller call doesn't hold up
    // the OpenGL pass.
    if (mCurveType == Feedback && mWidthParamId != kNone)
        if (IParameterController* controller = FindBoundController(static_cast<int32_t>(mWidthParamId)))
            controller->SetValue(false, NormalisedOf(mWidthParamId, static_cast<float>(w)));
    const std::unique_lock<std::mutex> lock = LockForRender();
    if (mCurveType != Feedback)
    {
        // One value per pixel column, flat at 0 dB until timerCallback computes the real curve. A
        // negative width would become a huge size_t, hence the max.
        mFilterCurves[0].assign(static_cast<size_t>(std::max(w, 0)), 0.0f);
        mNeedsUpdate = true;
    }
    for (size_t f = 0; f < mFilterCount; ++f)
        mFilterFades[f].Set(mFilterColours[f]);
    mFillFade.Set(mFillPairs.empty() ? WithoutAlpha(mFillColour) : mFillColour);
}

// Tries the ids in turn: feedback curve, computed-mode parameter, edited band, and what is left
// goes to Spectrum. The returns leave only the lambda, so each case ends there and the base class
// doesn't see the ids handled here.
void EQSpectrum::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback(
        "EQSpectrum::ParamChanged",
        [&]
        {
            if (paramId == kNone)
                return;
            if (mCurveType == Feedback)
            {
                const auto found = std::find(mFilterFeedbackIds.begin(), mFilterFeedbackIds.end(), paramId);
                if (found != mFilterFeedbackIds.end())
                {
                    const auto f = static_cast<size_t>(found - mFilterFeedbackIds.begin());
                    const IParameterController* controller =
                        FindBoundController(static_cast<int32_t>(paramId));
                    const auto [bytes, size] =
                        controller != nullptr ? controller->GetData() : std::pair<const uint8_t*, uint64_t>{};
                    // The size is in bytes, and an incomplete float at the end is dropped: 18
                    // bytes give 4 values. With no data the count is 0, the last curve stays and
                    // is only checked again.
                    const size_t count = bytes != nullptr ? static_cast<size_t>(size / sizeof(float)) : 0;
                    const std::unique_lock<std::mutex> lock = LockForRender();
                    if (count > 0)
                    {
                        mFilterCurves[f].resize(count);
                        // Copying bytes works whatever the alignment of the source, which reading
                        // through a float pointer would not. The copy also leaves the render
                        // thread independent of the controller's buffer.
                        std::memcpy(mFilterCurves[f].data(), bytes, count * sizeof(float));
                    }
                    // A curve that is empty, not finite or whose mean is 60 dB
                    // or more is the engine's "nothing to show".
                    double sum = 0.0;
                    // One NaN or infinity in any column makes the sum non-finite, so a single test
                    // covers the whole curve. Comparing with 60 times the size avoids a division:
                    // three columns at 70 dB sum to 210, which is not below 180, so the curve is
                    // invalid.
                    for (const float v : mFilterCurves[f])
                        sum += v;
                    mFilterValid[f] = !mFilterCurves[f].empty() && std::isfinite(sum) &&
                                      sum < 60.0 * static_cast<double>(mFilterCurves[f].size());
                    // A hidden curve is still stored and checked, so it is up to date when shown
                    // again; only the redraw is saved.
                    if (mFilterShown[f])
                        Redraw();
                    return;
                }
            }
            // The search stops after four ids because slots 4 and 5 of mFilterParamIds belong to
            // the simple mode.
            const bool computed =
                (mCurveType == ForceEq && std::find(mForceEqParamIds.begin(), mForceEqParamIds.end(),
                                                    paramId) != mForceEqParamIds.end()) ||
                (mCurveType == ForceFilter && std::find(mFilterParamIds.begin(), mFilterParamIds.begin() + 4,
                                                        paramId) != mFilterParamIds.begin() + 4) ||
                (mCurveType == SimpleHpLp && (paramId == mFilterParamIds[kSimpleHighPassFrequency] ||
                                              paramId == mFilterParamIds[kSimpleLowPassFrequency]));
            if (computed)
            {
                // Only notes that the curve is out of date. Several changes between two ticks then
                // cost one computation, while the points move at once through RefreshBandMarks.
                mNeedsUpdate = true;
                RefreshBandMarks();
                Redraw();
                return;
            }
            if (paramId == mEditedBandParamId)
            {
                // Without a controller the previous selection stays.
                if (const IParameterController* controller =
                        FindBoundController(static_cast<int32_t>(paramId)))
                    mSelectedBand = controller->GetDiscreteIndex();
                RefreshBandMarks();
                Redraw();
                return;
            }
            Spectrum::ParamChanged(paramId);
            // A new sample rate moves the points with the frequency axis.
            RefreshBandMarks();
        });
}

// Fills in one line at most, and none outside the simple mode or with no band selected. The list
// is cleared first, so lines from an earlier call never remain.
void EQSpectrum::GetTooltipLines(std::vector<TooltipLine>& lines)
{
    lines.clear();
    if (mCurveType != SimpleHpLp || mSelectedBand < 0)
        return;
    // Band 0 is the high pass; a selection above 0 means the low pass.
    const uint32_t id =
        mFilterParamIds[mSelectedBand == 0 ? kSimpleHighPassFrequency : kSimpleLowPassFrequency];
    const IParameterController* controller = FindBoundController(static_cast<int32_t>(id));
    if (controller == nullptr)
        return;
    // The frequency is rounded to a whole number, so 1234.6 with the unit "Hz" reads "1235 Hz".
    // snprintf cuts a longer text to 29 characters and the terminator.
    char text[30];
    std::snprintf(text, sizeof(text), "%.0f %s", static_cast<double>(DisplayValue(id)),
                  controller->GetUnit().c_str());
    TooltipLine& line = lines.emplace_back();
    line.paramId = static_cast<int32_t>(id);
    line.title = GetParamDisplayName(static_cast<int32_t>(id));
    line.text = text;
    line.colour = kDefaultTooltipColour;
}

// Chooses the band as GetTooltipLines does, but takes the text from GetParamValueString, so it
// needs no controller of its own.
void EQSpectrum::GetDescriptionTooltipLines(std::vector<TooltipLine>& lines)
{
    lines.clear();
    if (mCurveType != SimpleHpLp || mSelectedBand < 0)
        return;
    const uint32_t id =
        mFilterParamIds[mSelectedBand == 0 ? kSimpleHighPassFrequency : kSimpleLowPassFrequency];
    TooltipLine& line = lines.emplace_back();
    line.paramId = static_cast<int32_t>(id);
    line.title = GetParamDisplayName(static_cast<int32_t>(id));
    line.text = GetParamValueString(static_cast<int32_t>(id));
    line.colour = kDefaultTooltipColour;
}

void EQSpectrum::timerCallback()
{
    Spectrum::timerCallback();
    DeclarativeUI::GuardCallback("EQSpectrum::timerCallback",
                                 [&]
                                 {
                                     // While the widget isn't showing, the flag stays set, so the
                                     // work waits for the first tick on which it is visible.
                                     if (!mNeedsUpdate || !isShowing())
                                         return;
                                     {
                                         // The inner block ends the lock before RefreshBandMarks,
                                         // which takes it again; a std::mutex can't be locked
                                         // twice by one thread. The simple mode has no curve to
                                         // compute here, and gets its new shape from
                                         // RefreshBandMarks.
                                         const std::unique_lock<std::mutex> lock = LockForRender();
                                         if (mCurveType == ForceEq)
                                             ComputeForceEqCurve();
                                         else if (mCurveType == ForceFilter)
                                             ComputeForceFilterCurve();
                                         mNeedsUpdate = false;
                                     }
                                     RefreshBandMarks();
                                     Redraw();
                                 });
}

} // namespace Brenvik::JuceBrenvikLib
