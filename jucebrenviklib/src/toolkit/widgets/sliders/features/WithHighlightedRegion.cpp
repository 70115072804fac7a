/*
 * Draws and edits a highlighted range, stored as two floats in a data parameter separate from the
 * slider's own value. Optional switch parameters decide whether the range is shown, editable or
 * hovered. Pointer edits and the RemoveHighlight slot end in WriteRegion, which updates the cached
 * copy, the parameter and the picture. Changes made elsewhere arrive through ParamChanged, which
 * refreshes the same cache and signals whether a highlight is available. Draw works from the cache
 * alone, so the cache has to follow the parameter.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithHighlightedRegion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The parameter holds the low end followed by the high end, with nothing else.
constexpr uint32_t kHighlightRegionBytes = 2 * sizeof(float);
// Shift, ctrl or the right button move the low end.
constexpr int kHighlightLowerEndModifiers = juce::ModifierKeys::shiftModifier |
                                            juce::ModifierKeys::ctrlModifier |
                                            juce::ModifierKeys::rightButtonModifier;
// The region a double click or the container marks spans this much.
constexpr float kHighlightDefaultWidth = 0.25f;
// Low end used when the high end is pinned at 1, so that the region keeps some width at the top of
// the travel.
constexpr float kHighlightTopStart = 0.95f;

} // namespace

void WithHighlightedRegion::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("highlight-color", &WithHighlightedRegion::mHighlightColour, juce::Colour(0xFFFFFF00u))
        .DefReadWrite("highlight-edit-range", &WithHighlightedRegion::mEditRange, true)
        .DefReadWrite("highlight-display-extremities", &WithHighlightedRegion::mShowEnds, true);
}

void WithHighlightedRegion::SetAttributes(const XmlNode* node, const std::string& name,
                                          DeclarativeUI::SShared& shared,
                                          const ParametersAttributes& parameters)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    if (const std::optional<juce::Colour> colour =
            AColour::GetOptionalColourAttribute("highlight-color", node, style, shared))
        mHighlightColour = *colour;
    const NumericConstants& constants = shared.GetNumericConstants();
    mEditRange = XMLUtils::GetAttributeBool("highlight-edit-range", node, style, true, constants);
    mShowEnds = XMLUtils::GetAttributeBool("highlight-display-extremities", node, style, true, constants);

    // The region's index has to be found first, because GetHighlightParamId and ReadRegion below
    // depend on it.
    mRegionIndex = FindParamTitle(parameters, "highlighted-region");
    if (mRegionIndex < 0)
        BRENVIK_THROW("WithHighlightedRegion: Can't find highlighted-region parameter for component " + name);
    // Checked while the slider is being built, so a view bound to the wrong kind of parameter
    // fails at once with the component's name.
    const IParameterController* region = GetSlider().FindBoundController(GetHighlightParamId());
    if (region == nullptr || !region->IsDataParam() || region->GetData().second != kHighlightRegionBytes)
        BRENVIK_THROW("WithHighlightedRegion: highlighted-region parameter must be a data of size 8. (min "
                      "value & max value)" +
                      name);
    // These three are optional. A negative index means that the view binds no such switch, and
    // later code tests for it.
    mOnIndex = FindParamTitle(parameters, "highlight-on");
    mEditIndex = FindParamTitle(parameters, "highlight-edit");
    mHoverIndex = FindParamTitle(parameters, "highlight-hover");
    // A region stored before the editor opened shows at once, not at its
    // next change.
    mCachedRegion = ReadRegion().value_or(kNoRegion);

    ISlider& slider = GetComponent();
    // The signal is registered by address and the slot captures this, so both registrations refer
    // to this very object.
    slider.RegisterSignal("HasHighlight", e_void_int, &mHasHighlightSignal);
    slider.RegisterSlot("RemoveHighlight", e_void_void, std::function<void()>([this] { RemoveHighlight(); }));
}

int32_t WithHighlightedRegion::GetHighlightParamId() const
{
    return GetSlider().GetParamIdFromIdx(mRegionIndex);
}

// A switch that is unbound, unresolved or NaN reads as 0, so callers can compare the result
// without further checks.
float WithHighlightedRegion::SwitchValueAt(int32_t listIndex) const
{
    if (listIndex < 0)
        return 0.0f;
    const int32_t id = GetSlider().GetParamIdFromIdx(listIndex);
    const IParameterController* controller = GetSlider().FindBoundController(id);
    if (controller == nullptr)
        return 0.0f;
    // Switches are not positions of the travel: a reversed slider reads them
    // as the highlight container does.
    const float value = controller->GetValue();
    return std::isnan(value) ? 0.0f : value;
}

// Returns nothing when the parameter is unresolved, has the wrong size or holds a value that is
// not finite. A stored kNoRegion is a valid result, so callers have to test for it separately. The
// order of the two ends is not checked here.
std::optional<WithHighlightedRegion::Region> WithHighlightedRegion::ReadRegion() const
{
    const IParameterController* controller = GetSlider().FindBoundController(GetHighlightParamId());
    if (controller == nullptr)
        return std::nullopt;
    const auto [bytes, size] = controller->GetData();
    // The parameter may have been rewritten with another size since the
    // slider was built: never read past what it holds.
    Region region = kNoRegion;
    const bool sized = bytes != nullptr && size == kHighlightRegionBytes;
    if (sized)
    {
        // Copied rather than cast, since a byte buffer need not be aligned for floats.
        std::memcpy(&region.first, bytes, sizeof(float));
        std::memcpy(&region.second, bytes + sizeof(float), sizeof(float));
    }
    if (sized && std::isfinite(region.first) && std::isfinite(region.second))
    {
        // A good value rearms the log, so the next bad one is reported again.
        mBadRegionLogged = false;
        return region;
    }
    // Logged once per bad value: the pointer reads it at every move.
    if (!mBadRegionLogged)
        BRENVIK_LOG("gui", kLogError, GetSlider().getName().toStdString(), ": highlighted-region data of ",
                    size, " bytes ignored (two finite floats expected)");
    mBadRegionLogged = true;
    return std::nullopt;
}

// Needs the edit switch on and the region showing: either no on switch is bound, or the on or
// hover switch is above 0.5. Without an edit switch the region is read-only.
bool WithHighlightedRegion::IsEditable() const
{
    if (mEditIndex < 0 || !(SwitchValueAt(mEditIndex) > 0.5f))
        return false;
    return mOnIndex < 0 || SwitchValueAt(mOnIndex) > 0.5f ||
           (mHoverIndex >= 0 && SwitchValueAt(mHoverIndex) > 0.5f);
}

bool WithHighlightedRegion::IsRegionHovered() const
{
    // Any nonzero value counts as hovered here, whereas IsEditable and Draw ask for more than 0.5.
    return mHoverIndex >= 0 && SwitchValueAt(mHoverIndex) != 0.0f;
}

// Reacts only to the region and its switches. First it repaints if needed, then it works out
// whether a highlight is available and signals that only when the answer differs from the last one
// sent.
void WithHighlightedRegion::ParamChanged(int32_t paramId)
{
    if (paramId == -1)
        return;
    const auto isAt = [this, paramId](int32_t index)
    { return index >= 0 && GetSlider().GetParamIdFromIdx(index) == paramId; };
    if (isAt(mRegionIndex))
    {
        const Region region = ReadRegion().value_or(kNoRegion);
        // WriteRegion fills the cache before it writes, so a notification caused by the slider's
        // own write finds no difference here and does not repaint again.
        if (region != mCachedRegion)
        {
            mCachedRegion = region;
            GetComponent().RepaintPaintBounds();
        }
    }
    else if (isAt(mOnIndex) || isAt(mHoverIndex) || isAt(mEditIndex))
    {
        GetComponent().RepaintPaintBounds();
    }
    else
    {
        return;
    }

    // An unreadable region counts as none, and so does a region that is neither editable nor
    // hovered, even if it is stored.
    bool has = false;
    if (IsEditable() || IsRegionHovered())
    {
        const std::optional<Region> region = ReadRegion();
        has = region.has_value() && *region != kNoRegion;
    }
    if (has == mLastHasHighlight)
        return;
    mLastHasHighlight = has;
    mHasHighlightSignal(has ? 1 : 0);
}

void WithHighlightedRegion::Draw(juce::Graphics& g)
{
    // A bound on switch that is off hides the region unless the hover switch reveals it. With no
    // on switch the region is always eligible.
    if (mOnIndex >= 0 && !(SwitchValueAt(mOnIndex) > 0.5f) &&
        !(mHoverIndex >= 0 && SwitchValueAt(mHoverIndex) > 0.5f))
        return;
    if (mCachedRegion == kNoRegion)
        return;
    // The end marks appear only when the ends can actually be dragged.
    const ISlider::RangeFlags flags{mShowEnds && IsEditable(), IsRegionHovered()};
    GetComponent().DrawRange(g, mHighlightColour, juce::Colour(0x00FFFFFFu), flags, mCachedRegion.first,
                             mCachedRegion.second);
}

// Returns true when the event was used for the region. Otherwise false comes back, with paramId
// changed only in the default case.
bool WithHighlightedRegion::OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId)
{
    ISlider& slider = GetComponent();
    if (!mEditRange || !IsEditable() || paramId != slider.GetParamIdFromIdx(slider.GetParamIdxToPaint()))
        return false;
    // Read from the parameter and not from the cache, so each edit starts from what is stored now.
    // Without a region there is nothing to drag.
    const std::optional<Region> stored = ReadRegion();
    if (!stored || *stored == kNoRegion)
        return false;
    // Taken from every event, not just the press, which is how a modifier change in mid-drag is
    // noticed.
    const bool lower = event.mods.testFlags(kHighlightLowerEndModifiers);
    const int32_t regionId = GetHighlightParamId();
    auto [low, high] = *stored;

    switch (kind)
    {
    case ISlider::kPointerPress:
        // The drag starts from the stored position of the chosen end, not from the slider's value.
        slider.StartDrag(event, regionId, lower ? low : high);
        mDraggingLowerEnd = lower;
        return true;
    case ISlider::kPointerDrag:
    case ISlider::kPointerWheelDrag:
    {
        // A modifier pressed or released mid-drag restarts it from the
        // other end at the pointer.
        const float v = slider.MouseDrag(event, regionId, false, mDraggingLowerEnd != lower,
                                         lower ? low : high, kRegionDragStep);
        if (lower)
        {
            low = v;
            if (v > high - kMinRegionWidth)
            {
                // The low end pushes the high end ahead of it, so the ends cannot cross. Once the
                // high end reaches 1 it can go no further, and the low end is held at 0.95.
                high = std::min(v + kMinRegionWidth, 1.0f);
                if (high == 1.0f)
                    low = kHighlightTopStart;
            }
        }
        else
        {
            high = v;
            if (low > v - kMinRegionWidth)
            {
                // The mirror case: the high end pushes the low end down, and when that reaches 0
                // the high end is held at the minimum width.
                low = std::max(v - kMinRegionWidth, 0.0f);
                if (low == 0.0f)
                    high = kMinRegionWidth;
            }
        }
        SetRegion(low, high);
        // Updated after MouseDrag has compared it, so that a switch of ends restarts the drag once
        // and not on each later move.
        mDraggingLowerEnd = lower;
        return true;
    }
    case ISlider::kPointerDoubleClick:
    {
        // The new region starts from the slider's current value: 0.5 gives 0.5 to 0.75.
        const float v = slider.GetSliderValue(-1);
        high = std::min(v + kHighlightDefaultWidth, 1.0f);
        low = high == 1.0f ? kHighlightTopStart : v;
        SetRegion(low, high);
        return true;
    }
    default:
        // Other kinds of event are left to the caller, which gets the region's id back in place of
        // the slider's.
        paramId = regionId;
        return false;
    }
}

void WithHighlightedRegion::SetRegion(float low, float high)
{
    const Region region{low, high};
    // A drag that does not move the region writes nothing to the parameter.
    if (region == mCachedRegion)
        return;
    WriteRegion(region);
}

void WithHighlightedRegion::WriteRegion(Region region)
{
    // Written to the region's own controller: the binding's write by id
    // would go to the slider's current parameter instead.
    IParameterController* controller = GetComponent().FindBoundController(GetHighlightParamId());
    if (controller == nullptr)
        return;
    // Set before SetData so that ParamChanged, if the write triggers it, already sees the new
    // region.
    mCachedRegion = region;
    const float values[2] = {region.first, region.second};
    controller->SetData(values, kHighlightRegionBytes, true);
    GetComponent().RepaintPaintBounds();
}

// Adds a region at the current value, but leaves an existing or unreadable one alone.
void WithHighlightedRegion::CreateDefaultHighlight()
{
    const std::optional<Region> stored = ReadRegion();
    if (!stored || *stored != kNoRegion)
        return;
    const float v = GetComponent().GetSliderValue(-1);
    const float high = std::min(v + kHighlightDefaultWidth, 1.0f);
    // Value 0.3 gives 0.3 to 0.55 and 0.9 gives 0.9 to 1. At 0.97 the low end drops back to 0.95,
    // so the region does not shrink to a sliver.
    const float low = v > kHighlightTopStart && high == 1.0f ? kHighlightTopStart : v;
    SetRegion(low, high);
}

void WithHighlightedRegion::RemoveHighlight()
{
    // Removing twice is harmless: the second call finds no cached region and writes nothing.
    if (mCachedRegion == kNoRegion)
        return;
    WriteRegion(kNoRegion);
}

} // namespace Brenvik::JuceBrenvikLib
