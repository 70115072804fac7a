/*
 * Lays out a popup grid of knobs for the modulations that reach one owner, and drives it during
 * hover and drag. UpdateEditor is the centre: it rebuilds mKnobRecords from the current routings,
 * then places record n on amount knob n, with the sidechain knob, captions and drop zone of the
 * same index. The drag flags choose between a full layout and KeepGeometry, which leaves the cells
 * where they are. UpdateAfterChildrenLoading has to fill the knob lists before a layout can show
 * them. Hovering a knob emits signals at once and, after a delay, shows its modulation on the
 * owner.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/SourceEditorBase.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/IDragSource.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragDest.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/SidechainDropZone.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithModulationDisplay.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Sources, knobs and counts are 8-bit throughout the editor.
constexpr uint32_t kMaxSources = 255;
// A source without a colour of its own.
constexpr juce::uint32 kUnknownSourceColour = 0xFF808080u;

// Evaluates the text as a number, so constants may be used, and cuts off a fraction: 2.7 gives
// source 2. The negated comparison also refuses NaN. With 8 sources, 7 passes and 8 throws. The
// cast fits because the caller has already limited nbSrc to 255.
uint8_t ReadSourceIndex(const DeclarativeUI::SShared& shared, const std::string& text, uint32_t nbSrc)
{
    const double value = XMLUtils::EvaluateWithConstants(shared, text);
    if (!(value >= 0.0) || value >= static_cast<double>(nbSrc))
        throw CException("[SourceEditorBase] source index " + text + " out of range",
                         "SourceEditorAttributes", 38);
    return static_cast<uint8_t>(value);
}

} // namespace

// ---- SourceEditorAttributes ----

SourceEditorAttributes::SourceEditorAttributes(const XmlNode* node, DeclarativeUI::SShared& shared,
                                               uint32_t nbSrc)
{
    using DeclarativeUI::UIBuilderUtils::GetAttributeColourList;
    using DeclarativeUI::UIBuilderUtils::GetAttributeList;
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    const auto readInt = [&](const char* name, int32_t absent)
    {
        return XMLUtils::GetOptionalAttributeWithMax<int32_t>(name, node, style, absent, constants,
                                                              std::numeric_limits<int32_t>::max());
    };
    // Checked before the source lists are read, because ReadSourceIndex and the default display
    // list below both cast to uint8_t.
    if (nbSrc > kMaxSources)
        BRENVIK_THROW("[SourceEditorBase] nb-src above " + std::to_string(kMaxSources) + " is not supported");
    // These sizes are stored unscaled. ScaledSizes applies the current scale at each layout, so a
    // change of scale needs no new parsing.
    mKnobSize = readInt("knob-size", 60);
    mSidechainKnobSize = readInt("sidechain-knob-size", 30);
    mSpaceBetweenKnobs = readInt("space-between-knobs", 0);
    mMaxKnobPerRow =
        XMLUtils::GetOptionalAttributeWithMax<uint8_t>("max-knob-per-row", node, style, 4, constants, 255);
    // The grid divides by it.
    if (mMaxKnobPerRow == 0)
        BRENVIK_THROW("[SourceEditorBase] max-knob-per-row must be at least 1");
    mBgMargin = readInt("bg-margin", 15);
    mMargin = readInt("margin", 10);
    mCaptionHeight = readInt("caption-height", 0);
    mSidechainZoneBgColor =
        AColour::GetOptionalColourAttribute("sidechain-zone-bg-color", node, style, shared)
            .value_or(juce::Colour(0xFF2B2B2Bu));

    // The count must match exactly, since the list is indexed by source number.
    mSrcColors = GetAttributeColourList(shared, "src-colors", node, style, ",");
    if (mSrcColors.size() != nbSrc)
        throw CException("[SourceEditorBase] must define a color for each source through the attribute "
                         "src-colors",
                         "SourceEditorAttributes", 21);
    // An empty list is allowed and turns tooltips off: PlaceItem then leaves the knobs' templates
    // alone.
    mSrcTooltips = GetAttributeList(shared, "src-tooltips", node, style, ",");
    if (!mSrcTooltips.empty() && mSrcTooltips.size() != nbSrc)
        throw CException(
            "[SourceEditorBase] if defined, src-tooltips must declare a tooltip text for each source",
            "SourceEditorAttributes", 25);
    // Entries keep their written order and duplicates are not removed. If none is given, all
    // sources are listed: with nbSrc 3 the list becomes 0, 1, 2.
    for (const std::string& entry : GetAttributeList(shared, "src-displayed", node, style, ","))
        mSrcDisplayed.push_back(ReadSourceIndex(shared, entry, nbSrc));
    if (mSrcDisplayed.empty())
        for (uint32_t s = 0; s < nbSrc; ++s)
            mSrcDisplayed.push_back(static_cast<uint8_t>(s));
    // Sized to nbSrc first, so that an index accepted by ReadSourceIndex is also a valid position
    // here.
    mSrcBipolar.assign(nbSrc, false);
    for (const std::string& entry : GetAttributeList(shared, "src-bipolar", node, style, ","))
        mSrcBipolar[ReadSourceIndex(shared, entry, nbSrc)] = true;
}

// ---- SourceEditorBase ----

SourceEditorBase::SourceEditorBase(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared)
    : IModulationEditor(node, name, shared), SourceEditorAttributes(node, shared, GetNbSrc()),
      ISmartComponentListener(name + "_Listener"), mShared(&shared)
{
    // The limit bounds the number of knobs as well, and the index of the hovered knob is stored in
    // a uint8_t.
    if (GetSrcLimit() > kMaxSources)
        BRENVIK_THROW("[SourceEditorBase] src-limit above " + std::to_string(kMaxSources) +
                      " is not supported");
    RegisterSignal("SrcAssignedToCurrentDst", e_void_int_int, &mSrcAssignedToCurrentDstSignal);
    RegisterSignal("OneAmountIsHovered", e_void_int, &mOneAmountIsHoveredSignal);
    RegisterSignal("SrcIsEdited", e_void_int_int, &mSrcIsEditedSignal);
    RegisterSignal("EditedModAmountId", e_void_int_int, &mEditedModAmountIdSignal);
    RegisterSignal("EditedModAmountDestId", e_void_int_int, &mEditedModAmountDestIdSignal);
    RegisterSignal("EditedModAmountSrc", e_void_int, &mEditedModAmountSrcSignal);

    // Changes the stored flag only and redraws nothing. A source outside the list is ignored, and
    // a non-zero second argument means bipolar.
    RegisterSlot<void(int, int)>("SetSrcIsBipolar", e_void_int_int,
                                 [this](int source, int bipolar)
                                 {
                                     if (source >= 0 && static_cast<size_t>(source) < mSrcBipolar.size())
                                         mSrcBipolar[static_cast<size_t>(source)] = bipolar != 0;
                                 });
    // If no src-tooltips were declared the list is empty, so the bounds check drops the text for
    // every source.
    RegisterSlot<void(const std::string&, int)>("SetSrcTooltip", e_void_string_int,
                                                [this](const std::string& text, int source)
                                                {
                                                    if (source >= 0 &&
                                                        static_cast<size_t>(source) < mSrcTooltips.size())
                                                        mSrcTooltips[static_cast<size_t>(source)] = text;
                                                });
    // The element is replaced in place, so the drop zones, which hold a reference to this list,
    // see the new colour. If the text cannot be converted the exception is logged and the old
    // colour stays, because the assignment happens only after the conversion succeeds.
    RegisterSlot<void(const std::string&, int)>(
        "SetSrcColor", e_void_string_int,
        [this](const std::string& text, int source)
        {
            if (source < 0 || static_cast<size_t>(source) >= mSrcColors.size())
                return;
            // A colour text as the view writes it: names, mixes, constants.
            try
            {
                mSrcColors[static_cast<size_t>(source)] = AColour::GetColourFromString(*mShared, text);
            }
            catch (const std::exception& error)
            {
                BRENVIK_LOG("gui", kLogError, getName().toStdString(), " [SetSrcColor] bad colour: ", text,
                            " : ", error.what());
            }
        });
}

SourceEditorBase::~SourceEditorBase()
{
    // Stops the timers this class starts for hovering, while its members still exist. The open and
    // close timers are not touched here, as timerCallback passes them on to IModulationEditor.
    for (int id : {kEnterTimer, kLeaveTimer, kKnobHoverTimer})
        stopTimer(id);
}

// Tells listeners which sources have a knob here before the visibility itself changes. With
// records for sources 2 and 5, showing sends 1 for those two and 0 for the others; hiding sends 0
// for all of them. The result depends on mKnobRecords, so the records must be rebuilt before the
// editor is shown, as UpdateEditor does.
void SourceEditorBase::setVisible(bool shouldBeVisible)
{
    DeclarativeUI::GuardCallback("SourceEditorBase::setVisible",
                                 [&]
                                 {
                                     for (uint32_t k = 0; k < GetNbSrc(); ++k)
                                     {
                                         int edited = 0;
                                         if (shouldBeVisible)
                                             edited =
                                                 std::any_of(mKnobRecords.begin(), mKnobRecords.end(),
                                                             [k](const KnobRecord& r) { return r.src == k; })
                                                     ? 1
                                                     : 0;
                                         mSrcIsEditedSignal(edited, static_cast<int>(k));
                                     }
                                 });
    IModulationEditor::setVisible(shouldBeVisible);
}

// Collects the child widgets by name, with numbers starting at 1. A missing number is skipped and
// leaves no hole: if Amount 1 and Amount 3 exist, they become entries 0 and 1. List positions
// therefore follow the order of discovery, not the number in the name.
void SourceEditorBase::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    mBackground = GetChild(name + " Background", true);
    if (mBackground != nullptr)
    {
        // A visible border is made at least 0.1 thick, while 0 stays 0 and means no border.
        // Thickness and radius are remembered unscaled, because UpdateEditor writes scaled values
        // into the background, and reading those back would apply the scale again at each layout.
        float thickness = mBackground->GetBorder().GetThickness();
        if (thickness > 0.0f && thickness < 0.1f)
            thickness = 0.1f;
        mBackgroundBorderThickness = thickness;
        mBackgroundCornerRadius = mBackground->GetCornerSize();
    }
    else
        mBgMargin = 0;

    // Used only for the first bounds of the drop zones; PlaceDropZone sets them again at layout.
    const float s = GetScale();
    for (uint32_t i = 1; i <= GetSrcLimit(); ++i)
    {
        const std::string number = std::to_string(i);
        if (auto* knob = dynamic_cast<SoftKnob*>(GetChild(name + " Amount " + number, true)))
        {
            mAmountKnobs.push_back(knob);
            knob->AddListener(this);
        }
        // Each sidechain knob gets its own drop zone in the same step, which keeps those two lists
        // equally long.
        if (auto* knob = dynamic_cast<SoftKnob*>(GetChild(name + " Sidechain " + number, true)))
        {
            mSidechainKnobs.push_back(knob);
            knob->AddListener(this);
            auto zone = std::make_unique<SidechainDropZone>(
                name + "Drop Amount " + number, this, mSidechainKnobSize, mSidechainZoneBgColor, mSrcColors);
            zone->setBounds(0, 0, static_cast<int>(s * static_cast<float>(mKnobSize)),
                            static_cast<int>(s * static_cast<float>(mKnobSize + mSidechainKnobSize)));
            zone->setVisible(false);
            // PlaceItem gives a zone and its knob the same coordinates, measured from the
            // background's corner. Without a background, mBgMargin is 0 and the editor's own
            // corner takes that role.
            SmartComponent& parent = mBackground != nullptr ? *mBackground : *this;
            // The zone is added hidden. RegisterChild takes over the released pointer, and
            // mDropZones keeps a plain pointer that owns nothing.
            parent.addChildComponent(zone.get());
            mDropZones.push_back(zone.get());
            parent.RegisterChild(zone.release());
        }
        if (SmartComponent* placeholder = GetChild(name + " Fixed Modulation Placeholder " + number, true))
            mPlaceholders.push_back(placeholder);
        // The captions go with the knobs, one each, in their order.
        if (mSourceNames.size() < mAmountKnobs.size())
            if (SmartComponent* caption = GetChild(name + " Source " + number, /*recursive=*/true))
            {
                // The label ignores the mouse, so it neither takes clicks nor hides what lies
                // beneath it from the pointer.
                caption->setInterceptsMouseClicks(false, false);
                mSourceNames.push_back(caption);
            }
        if (mSourceValues.size() < mAmountKnobs.size())
            if (SmartComponent* caption = GetChild(name + " Value " + number, /*recursive=*/true))
            {
                caption->setInterceptsMouseClicks(false, false);
                mSourceValues.push_back(caption);
            }
    }
    // No drag is running yet, so the empty parts of the editor start out transparent to the mouse.
    LetPointerThrough(true);
    IModulationEditor::UpdateAfterChildrenLoading();
}

// Tells whether one index may be used for amount knobs, sidechain knobs and drop zones alike. With
// 8 amount knobs and 7 sidechain knobs it is false, and the drop zones are then left out of the
// layout. Three empty lists count as consistent.
bool SourceEditorBase::ListsConsistent() const
{
    return mSidechainKnobs.size() == mAmountKnobs.size() && mAmountKnobs.size() == mDropZones.size();
}

// Takes a fresh snapshot of the routings to the owner, in the order GetModulationsForDest returns
// them. That order decides which knob shows which routing. References into mKnobRecords become
// invalid here, so callers must not hold one across this call.
void SourceEditorBase::RebuildKnobRecords()
{
    mKnobRecords.clear();
    // A routing may name a source that has no entry in the colour list, so the caller supplies the
    // colour to fall back on.
    const auto colourOf = [this](uint8_t src, juce::Colour absent)
    { return src < mSrcColors.size() ? mSrcColors[src] : absent; };
    for (const ModulationInfo& info : GetModulationsForDest(static_cast<uint32_t>(GetOwnerIndex())))
    {
        KnobRecord record;
        record.amountParamId = info.amountParamId;
        record.activatedParamId = info.activatedParamId;
        record.src = info.src;
        record.srcColour = colourOf(info.src, juce::Colour(kUnknownSourceColour));
        record.sidechainColour = juce::Colour(kNoSidechainColour);
        if (info.sidechain)
        {
            record.hasSidechain = true;
            record.sidechainSrc = info.sidechain->src;
            record.sidechainAmountParamId = info.sidechain->amountParamId;
            record.sidechainColour = colourOf(info.sidechain->src, juce::Colour(kNoSidechainColour));
        }
        record.extraParamId = info.extraParamId;
        mKnobRecords.push_back(record);
    }
    // Zone n receives the extra id of record n, which it compares when a source is dragged onto
    // it.
    if (ListsConsistent())
        for (size_t n = 0; n < mKnobRecords.size() && n < mDropZones.size(); ++n)
            mDropZones[n]->SetExtraParamId(mKnobRecords[n].extraParamId);
}

// Each size is scaled and cut to whole pixels on its own: at scale 1.5 a margin of 15 becomes 22,
// not 22.5. Layout sums are built from these whole numbers, so the cells and the outer size agree.
// The values are listed in the field order of Scaled.
SourceEditorBase::Scaled SourceEditorBase::ScaledSizes() const
{
    const float s = GetScale();
    const auto scale = [s](int32_t v) { return static_cast<int>(s * static_cast<float>(v)); };
    return {scale(mKnobSize), scale(mSidechainKnobSize), scale(mSpaceBetweenKnobs),
            scale(mMargin),   scale(mBgMargin),          scale(mCaptionHeight)};
}

// Writes only what differs, so repeated layouts cause no needless repaint. A matching colour that
// is not the knob's own is still written.
void SourceEditorBase::SetKnobColour(SoftKnob& knob, juce::Colour colour)
{
    bool changed = false;
    if (!knob.GetBackground().GetOwnColour() || knob.GetBackground().GetColour() != colour)
    {
        knob.GetBackground().SetColour(colour);
        changed = true;
    }
    if (!knob.GetBorder().GetOwnColour() || knob.GetBorder().GetColour() != colour)
    {
        knob.GetBorder().SetColour(colour);
        changed = true;
    }
    if (changed)
        knob.repaint();
}

// Rebuilds the records and lays out the whole editor, or hides it if there is nothing to show. It
// is called again whenever the drag state or the routings call for a new picture, so it must reach
// the same result from any earlier state: widgets not used this time are hidden explicitly.
void SourceEditorBase::UpdateEditor()
{
    if (mSuspended)
        return;
    // Only placeholders that are visible now claim a cell. They follow the routings in the grid.
    std::vector<SmartComponent*> placeholders;
    for (SmartComponent* placeholder : mPlaceholders)
        if (placeholder->isVisible())
            placeholders.push_back(placeholder);
    if (mAmountKnobs.empty() && placeholders.empty())
        return;
    RebuildKnobRecords();
    // Routings without a knob are left out of the grid.
    const size_t n = std::min({mKnobRecords.size(), mAmountKnobs.size(), static_cast<size_t>(kMaxSources)});
    const int N = static_cast<int>(n);
    if (N == 0 && placeholders.empty())
    {
        // With neither routing nor placeholder there is no grid to compute. Returning here also
        // guarantees that T is at least 1 below.
        if (isVisible())
            CloseComponent();
        return;
    }
    const Scaled sz = ScaledSizes();
    // T is the number of cells in use and R the row length. With T 6 and R 4 there are 4 columns
    // and (6 - 1) / 4 + 1 = 2 rows; with T 4 the same formula gives 1 row.
    const int T = N + static_cast<int>(placeholders.size());
    const int R = mMaxKnobPerRow;
    const int cols = std::min(R, T);
    const int rows = (T - 1) / R + 1;
    // Left edge of column c inside the background. With knobs of 60, a gap of 10 and a margin of
    // 10, column 0 starts at 20 and column 1 at 90.
    const auto columnX = [&](int c) { return c * (sz.knobW + sz.gap) + sz.gap + sz.margin; };

    // True if the only routing coincides with a pending assignment, or if there is no routing and
    // nothing pending. In both cases a full layout is made even while the drag is over the editor.
    const bool e = (N == 1 && mPendingAssignment) || (N == 0 && !mPendingAssignment);
    const bool consistent = ListsConsistent();
    // While the source is held over the editor the knobs must not shift under the pointer, so only
    // their contents are updated. KeepGeometry indexes knobs and zones together and therefore
    // needs consistent lists.
    if (mDragOverEditor && consistent && !e)
    {
        KeepGeometry(sz);
        return;
    }

    // A band is the strip under a row that holds its sidechain knobs. Dividing by cols gives the
    // same row as dividing by R: once there is more than one row the two are equal, and with a
    // single row i is below cols.
    std::vector<bool> rowHasBand(static_cast<size_t>(rows), false);
    if (consistent)
        for (int i = 0; i < N; ++i)
            if (mKnobRecords[static_cast<size_t>(i)].hasSidechain && i / cols < rows)
                rowHasBand[static_cast<size_t>(i / cols)] = true;
    // During a drag each row gets a band, since any routing without a sidechain may show its drop
    // mark there.
    const bool everyRowBand = mDragInProgress && consistent;
    // Counts the bands that push row r down. If only the middle one of three rows has a sidechain,
    // the counts are 0, 0, 1 and one band is added to the height. During a drag they are 0, 1, 2.
    std::vector<int> bandsAbove(static_cast<size_t>(rows), 0);
    int bandRows = 0;
    for (int r = 0; r < rows; ++r)
    {
        bandsAbove[static_cast<size_t>(r)] = everyRowBand ? r : bandRows;
        if (rowHasBand[static_cast<size_t>(r)])
            ++bandRows;
    }
    // The height must then include all the bands that bandsAbove has reserved.
    if (everyRowBand && !e)
        bandRows = rows;

    // There is one more gap than there are columns or rows, as the grid has a gap on each side. At
    // scale 1 with the default sizes, 4 columns, 2 rows and one band give 20 + 240 = 260 wide and
    // 20 + 120 + 30 = 170 high. The background margin of 15 on each side makes the editor 290 by
    // 200.
    const int innerW = (cols + 1) * sz.gap + 2 * sz.margin + cols * sz.knobW;
    const int innerH =
        2 * sz.margin + sz.gap * (rows + 1) + rows * (sz.knobW + sz.captionH) + bandRows * sz.scW;
    const int outerW = innerW + 2 * sz.bgM;
    const int outerH = innerH + 2 * sz.bgM;

    const juce::Rectangle<int> owner = GetOwnerBounds();
    const juce::Component* parent = getParentComponent();
    // Centres the background on the owner. For an owner at x 300 with width 60, and the 260 wide
    // background above, x is 300 - 15 - 100 = 185, so both centres lie at 330. The result is then
    // kept inside the parent; if the editor is wider than the parent, the left edge wins.
    int x = owner.getX() - sz.bgM - (innerW - owner.getWidth()) / 2;
    if (x < 0)
        x = 0;
    else if (parent != nullptr)
        x = std::max(0, std::min(x, parent->getWidth() - outerW));
    // Placed below the owner, with the background overlapping it by one pixel so that no gap
    // separates them. If the editor would pass the parent's bottom it goes above instead, where
    // its outer edge overlaps the owner's top by one pixel.
    int y = owner.getBottom() - sz.bgM - 1;
    if (parent != nullptr && owner.getBottom() - sz.bgM + outerH > parent->getHeight())
        y = owner.getY() - outerH + 1;
    setBounds(x, y, outerW, outerH);
    if (mBackground != nullptr)
    {
        mBackground->setBounds(sz.bgM, sz.bgM, innerW, innerH);
        // Computed from the remembered unscaled values, so repeated layouts do not multiply the
        // scale.
        const float s = GetScale();
        const float thickness = s * mBackgroundBorderThickness;
        const float radius = s * mBackgroundCornerRadius;
        if (mBackground->GetBorder().GetThickness() != thickness)
            mBackground->GetBorder().SetThickness(thickness);
        if (mBackground->GetCornerSize() != radius)
            mBackground->SetCornerSize(radius);
    }

    // L is the number of items in an incomplete last row. It is centred only if a full row stands
    // above it; a single short row already defines the width through cols.
    const int L = T % R;
    const bool centreLastRow = T >= R && L != 0;
    for (int item = 0; item < T; ++item)
    {
        const int r = item / R;
        int ix = columnX(item % R);
        if (centreLastRow && item >= T - L)
        {
            // Starts at a whole column, then moves back half a step if the free space is odd. With
            // R 4 and L 2, items go to columns 1 and 2. With L 3 they are computed for columns 1,
            // 2, 3 and moved half a step left, which leaves half a column free on each side.
            const int k = item - (T - L);
            ix = columnX(k + (R - L + 1) / 2);
            if ((R + L) % 2 != 0)
                ix -= (sz.knobW + sz.gap) / 2;
        }
        // Rows are one knob, caption and gap apart, plus the bands above. At the default sizes,
        // row 1 under a row with a band starts at 10 + 60 + 30 = 100.
        const int iy = sz.margin + sz.gap + r * (sz.knobW + sz.captionH + sz.gap) +
                       sz.scW * bandsAbove[static_cast<size_t>(r)];
        if (item >= N)
            placeholders[static_cast<size_t>(item - N)]->setBounds(ix, iy, sz.knobW, sz.knobW);
        else
            PlaceItem(static_cast<size_t>(item), ix, iy, sz);
    }

    // Knobs beyond the last record may still show a routing from an earlier layout. Zones share
    // the index k only when the lists are consistent.
    for (size_t k = n; k < mAmountKnobs.size(); ++k)
    {
        mAmountKnobs[k]->setVisible(false);
        if (consistent)
            mDropZones[k]->setVisible(false);
    }
    for (size_t k = n; k < mSidechainKnobs.size(); ++k)
        mSidechainKnobs[k]->setVisible(false);
    for (auto* captions : {&mSourceNames, &mSourceValues})
        for (size_t k = n; k < captions->size(); ++k)
            (*captions)[k]->setVisible(false);
    // During a drag the editor must catch the pointer in its empty areas too, or it would not be
    // found as the drop target there.
    LetPointerThrough(!mDragInProgress);
    OpenComponent();
}

// Affects the editor and its background only. The second argument stays true, so knobs and other
// children receive the mouse in either state.
void SourceEditorBase::LetPointerThrough(bool through)
{
    setInterceptsMouseClicks(!through, true);
    if (mBackground != nullptr)
        mBackground->setInterceptsMouseClicks(!through, true);
}

// Puts the name in the upper half of the caption strip and the value in the lower half. If the
// height is odd the value gets the extra pixel: 25 splits into 12 and 13. Each label is optional,
// so a missing one is skipped.
void SourceEditorBase::PlaceCaption(size_t n, const KnobRecord& record, int x, int y, const Scaled& sz)
{
    // As wide as a knob and its gap; a longer name fits its label.
    const juce::Rectangle<int> area(x - sz.gap / 2, y + sz.knobW, sz.knobW + sz.gap, sz.captionH);
    if (n < mSourceNames.size())
    {
        SmartComponent& label = *mSourceNames[n];
        label.setBounds(area.withHeight(sz.captionH / 2));
        label.SetText(
            GetSrcTooltip(record.src, static_cast<uint32_t>(GetOwnerIndex()), record.amountParamId));
        label.setVisible(true);
    }
    if (n < mSourceValues.size())
    {
        SmartComponent& label = *mSourceValues[n];
        label.setBounds(area.withTrimmedTop(sz.captionH / 2));
        // Binds the label to the same parameter as the knob, if the widget can show a parameter at
        // all.
        if (auto* value = dynamic_cast<IViewControlled*>(&label))
            value->SetParamIdAtIdx(0, record.amountParamId, /*notify=*/true);
        label.setVisible(true);
    }
}

// Binds knob n and its companions to record n at the given position. The parameter id set here is
// also what KeepGeometry later reads back to find out which routing a knob was showing.
void SourceEditorBase::PlaceItem(size_t n, int x, int y, const Scaled& sz)
{
    const KnobRecord& record = mKnobRecords[n];
    // An empty pending assignment differs from any id, so all records pass when nothing is
    // pending. The routing being created by the drag gets no zone of its own here. While the drag
    // is over the editor, KeepGeometry places the zones itself, since zone and record indices may
    // then differ.
    if (ListsConsistent() && !mDragOverEditor && mPendingAssignment != record.amountParamId)
        PlaceDropZone(record, *mDropZones[n], x, y, sz);
    SoftKnob& knob = *mAmountKnobs[n];
    knob.setBounds(x, y, sz.knobW, sz.knobW);
    knob.SetParamIdAtIdx(0, record.amountParamId, true);
    knob.setVisible(true);
    PlaceCaption(n, record, x, y, sz);
    const uint32_t dest = static_cast<uint32_t>(GetOwnerIndex());
    if (!mSrcTooltips.empty())
        knob.mTooltipTemplate = GetSrcTooltip(record.src, dest, record.amountParamId) + ": @";
    // While an assignment is pending the other routings are dimmed, which makes the new one stand
    // out. Otherwise the full colour means that the amount is activated. The flag stays false in
    // the pending case, so the sidechain knob of a dimmed amount is dimmed too.
    bool fullByActivation = false;
    if (mPendingAssignment && *mPendingAssignment != record.amountParamId)
        SetKnobColour(knob, Dimmed(record.srcColour));
    else
    {
        fullByActivation = IsAmountActivated(record.src, dest);
        SetKnobColour(knob, fullByActivation ? record.srcColour : Dimmed(record.srcColour));
    }
    // There may be fewer sidechain knobs than amount knobs, in which case the item ends here.
    if (n >= mSidechainKnobs.size())
        return;
    SoftKnob& sidechain = *mSidechainKnobs[n];
    if (!record.hasSidechain)
    {
        sidechain.setVisible(false);
        return;
    }
    // Centred under the knob and below its caption: a 30 pixel sidechain knob under a 60 pixel
    // knob starts 15 pixels further right.
    sidechain.setBounds(x + (sz.knobW - sz.scW) / 2, y + sz.knobW + sz.captionH, sz.scW, sz.scW);
    sidechain.SetParamIdAtIdx(0, record.sidechainAmountParamId, true);
    sidechain.setVisible(true);
    // A sidechain acts on its amount, so it has the full colour only if both are activated.
    const bool full = fullByActivation && IsSidechainActivated(record.src, dest);
    SetKnobColour(sidechain, full ? record.sidechainColour : Dimmed(record.sidechainColour));
    if (!mSrcTooltips.empty())
        sidechain.mTooltipTemplate =
            GetSrcTooltip(record.sidechainSrc, dest, record.sidechainAmountParamId) + " SC: @";
}

// Makes the zone cover the knob plus the sidechain height, and shows it only during a drag over a
// routing that has no sidechain yet. For a record that has one, the call still updates place and
// source but hides the zone.
void SourceEditorBase::PlaceDropZone(const KnobRecord& record, SidechainDropZone& zone, int x, int y,
                                     const Scaled& sz)
{
    zone.setBounds(x, y, sz.knobW, sz.knobW + sz.scW);
    zone.SetSrc(record.src);
    const bool shown = !record.hasSidechain && mDragInProgress;
    // Showing the zone styles its mark: the dragged source's colour comes after.
    zone.setVisible(shown);
    zone.GetInner().setVisible(shown);
    if (!mSrcColors.empty() && mDraggedSrc < mSrcColors.size())
    {
        // Outlines the mark in the dragged source's colour, replacing the background colour that
        // setVisible put on the border.
        StrokeDrawable& border = zone.GetInner().GetBorder();
        if (!border.GetOwnColour() || border.GetColour() != mSrcColors[mDraggedSrc])
            border.SetColour(mSrcColors[mDraggedSrc]);
    }
    zone.repaint();
}

// Updates the knobs while a drag is over the editor without moving the cells, so the pointer stays
// over the same routing. The knobs still carry the ids of the previous layout. If one routing has
// gone since, the records after it close up in the list but keep their old places on screen.
void SourceEditorBase::KeepGeometry(const Scaled& sz)
{
    const size_t n = std::min(mKnobRecords.size(), mAmountKnobs.size());
    size_t removed = 0;
    // Finds the first knob whose id no longer matches. With knobs on 11, 12, 13 and records 11,
    // 13, it stops at 1; if all match, it ends at n and nothing counts as removed.
    while (removed < n && mKnobRecords[removed].amountParamId == mAmountKnobs[removed]->GetParamIdFromIdx(0))
        ++removed;
    if (removed < n)
    {
        mAmountKnobs[removed]->setVisible(false);
        mDropZones[removed]->setVisible(false);
    }
    // The records now need one knob fewer, so the one after the last record is hidden. In the
    // example above that is knob 2; knob 1, hidden just before, is shown again by PlaceItem.
    if (mDropZones.size() > n && n < mAmountKnobs.size())
    {
        mAmountKnobs[n]->setVisible(false);
        mDropZones[n]->setVisible(false);
    }
    // Read before any knob moves: record i goes where knob m stood.
    std::vector<juce::Point<int>> positions;
    for (size_t k = 0; k < mAmountKnobs.size(); ++k)
        positions.push_back(mAmountKnobs[k]->getPosition());
    for (size_t i = 0; i < n; ++i)
    {
        // Position of record i before the removal. In the example record 0 stays at position 0,
        // while record 1 uses knob 1 at position 2, together with zone 2.
        const size_t m = i < removed ? i : i + 1;
        if (m >= positions.size())
            continue;
        const KnobRecord& record = mKnobRecords[i];
        PlaceItem(i, positions[m].x, positions[m].y, sz);
        SoftKnob& knob = *mAmountKnobs[i];
        // Overrides the colours PlaceItem has just set: routings that can still take a sidechain
        // stand out in full colour, and those that already have one are dimmed.
        if (!record.hasSidechain)
        {
            PlaceDropZone(record, *mDropZones[m], positions[m].x, positions[m].y, sz);
            SetKnobColour(knob, record.srcColour);
        }
        else
        {
            SetKnobColour(knob, Dimmed(record.srcColour));
            // This is the sidechain made by the current drag. Its zone is kept on the same cell
            // and source, though the record now having a sidechain hides it.
            if (mPendingSidechain && *mPendingSidechain == record.sidechainAmountParamId)
                PlaceDropZone(record, *mDropZones[m], positions[m].x, positions[m].y, sz);
        }
        if (i < mSidechainKnobs.size())
            SetKnobColour(*mSidechainKnobs[i],
                          record.hasSidechain ? Dimmed(record.sidechainColour) : record.sidechainColour);
    }
    OpenComponent();
}

// Ends the drag display and gives the knobs their full colours back, whatever their activation.
// The flag is cleared even if the lists differ in length; the rest needs one common index and is
// skipped then.
void SourceEditorBase::HideDropZones()
{
    mDragOverEditor = false;
    if (!ListsConsistent())
        return;
    for (size_t n = 0; n < mKnobRecords.size() && n < mDropZones.size(); ++n)
    {
        mDropZones[n]->setVisible(false);
        SetKnobColour(*mAmountKnobs[n], mKnobRecords[n].srcColour);
        SetKnobColour(*mSidechainKnobs[n], mKnobRecords[n].sidechainColour);
    }
}

// Looks at modulating sources only: a source used just as a sidechain still counts as free.
// Without records, all sources are free.
bool SourceEditorBase::IsSrcFree(uint8_t src) const
{
    return std::none_of(mKnobRecords.begin(), mKnobRecords.end(),
                        [src](const KnobRecord& r) { return r.src == src; });
}

// The destination and the parameter id do not influence the text. A source without an entry gives
// an empty string.
std::string SourceEditorBase::GetSrcTooltip(uint8_t src, uint32_t, int32_t) const
{
    return src < mSrcTooltips.size() ? mSrcTooltips[src] : std::string();
}

// Works on a copy, so the loop stays valid even if a clean-up leads to mKnobRecords being rebuilt.
void SourceEditorBase::CleanUpSidechains()
{
    const uint32_t dest = static_cast<uint32_t>(GetOwnerIndex());
    const std::vector<KnobRecord> records = mKnobRecords;
    for (const KnobRecord& record : records)
        if (record.hasSidechain)
            CleanUpSidechain(record.src, dest, record.extraParamId);
}

// Resets the drag flags so that the next opening starts with a normal layout. The clean-up needs
// an owner, because the destination index comes from it.
void SourceEditorBase::CloseComponent()
{
    IModulationEditor::CloseComponent();
    mDragInProgress = false;
    mDragOverEditor = false;
    if (!mSidechainKnobs.empty() && GetOwner() != nullptr)
        CleanUpSidechains();
}

// Sends a value for each source up to the limit, so listeners also learn which ones are off. If
// the hovered knob has source 3 and sidechain source 5, these two get 1 and the rest 0.
void SourceEditorBase::EmitSrcAssigned()
{
    for (uint32_t s = 0; s < GetSrcLimit(); ++s)
    {
        const bool assigned = s == mHoveredSrc || (mHoveredHasSidechain && s == mHoveredSidechainSrc);
        mSrcAssignedToCurrentDstSignal(assigned ? 1 : 0, static_cast<int>(s));
    }
}

void SourceEditorBase::timerCallback(int timerId)
{
    if (timerId == kOpenTimer || timerId == kCloseTimer)
    {
        IModulationEditor::timerCallback(timerId);
        return;
    }
    // The hover timers fire once: without this stop they would repeat at each interval.
    stopTimer(timerId);
    DeclarativeUI::GuardCallback("SourceEditorBase::timerCallback",
                                 [&]
                                 {
                                     if (timerId == kEnterTimer)
                                     {
                                         EmitSrcAssigned();
                                         mOneAmountIsHoveredSignal(1);
                                     }
                                     else if (timerId == kLeaveTimer)
                                         mOneAmountIsHoveredSignal(0);
                                     else if (timerId == kKnobHoverTimer)
                                     {
                                         // The records may have been rebuilt since the pointer
                                         // entered the knob, so the stored index is checked
                                         // against the current lists before use.
                                         const size_t n = std::min(mKnobRecords.size(), mAmountKnobs.size());
                                         if (mHoverPending && mHoveredKnob < n)
                                             ShowOnOwner(mKnobRecords[mHoveredKnob]);
                                     }
                                 });
}

// Opens at once but delays the hover signals, so merely crossing the editor does not send them.
void SourceEditorBase::OnMouseEnterGroup(const juce::MouseEvent&)
{
    mGroupHovered = true;
    OpenComponent();
    startTimer(kEnterTimer, kHoverDelayMs);
}

// Cancels an enter signal that has not fired yet and announces the exit after the same delay.
// Sidechains are cleaned up straight away.
void SourceEditorBase::OnMouseExitGroup(const juce::MouseEvent& e)
{
    IModulationEditor::OnMouseExitGroup(e);
    stopTimer(kEnterTimer);
    startTimer(kLeaveTimer, kHoverDelayMs);
    DeclarativeUI::GuardCallback("SourceEditorBase::OnMouseExitGroup", [&] { CleanUpSidechains(); });
}

// An amount knob and its sidechain knob share one index, so hovering either selects the same
// record. An index equal to n means the component is neither, and the event is ignored.
void SourceEditorBase::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                                  const juce::MouseEvent&)
{
    const size_t n = std::min(mKnobRecords.size(), mAmountKnobs.size());
    if (GetOwner() == nullptr || n == 0)
        return;
    size_t index = n;
    for (size_t k = 0; k < n; ++k)
        if (mAmountKnobs[k] == component || (k < mSidechainKnobs.size() && mSidechainKnobs[k] == component))
        {
            index = k;
            break;
        }
    if (index == n)
        return;
    const KnobRecord& record = mKnobRecords[index];
    // The owner's display changes only after the delay, whereas the signals below go out
    // immediately.
    startTimer(kKnobHoverTimer, kHoverDelayMs);
    mHoveredKnob = static_cast<uint8_t>(index);
    mHoverPending = true;
    mHoveredSrc = record.src;
    mHoveredHasSidechain = !mSidechainKnobs.empty() && record.hasSidechain;
    if (mHoveredHasSidechain)
        mHoveredSidechainSrc = record.sidechainSrc;
    // Copied before the first signal, because a listener could cause the records to be rebuilt and
    // leave the reference dangling.
    const int dest = GetOwnerIndex();
    const int amountId = record.amountParamId;
    const int src = record.src;
    EmitSrcAssigned();
    mOneAmountIsHoveredSignal(1);
    mEditedModAmountIdSignal(amountId, dest);
    mEditedModAmountDestIdSignal(1, dest);
    mEditedModAmountSrcSignal(src);
}

// Undoes the hover in the owner's display and prevents a delayed one: with the timer stopped and
// mHoverPending cleared, ShowOnOwner is not reached. The last source is kept, but its sidechain no
// longer counts in EmitSrcAssigned.
void SourceEditorBase::onSmartComponentMouseExit(DeclarativeUI::SmartComponent*, const juce::MouseEvent&)
{
    mEditedModAmountDestIdSignal(0, GetOwnerIndex());
    ResetOwnerDisplay();
    stopTimer(kKnobHoverTimer);
    mHoverPending = false;
    mHoveredHasSidechain = false;
}

// Does nothing for an owner that is not a ModulationDragDest, since only those have displays to
// update.
void SourceEditorBase::ShowOnOwner(const KnobRecord& record)
{
    auto* target = dynamic_cast<ModulationDragDest*>(GetOwner());
    if (target == nullptr)
        return;
    UpdateDropTargetList(target->GetDisplays(), record.amountParamId, record.activatedParamId,
                         record.srcColour, IsSrcBipolar(record.src));
}

void SourceEditorBase::ResetOwnerDisplay()
{
    if (auto* target = dynamic_cast<ModulationDragDest*>(GetOwner()))
        target->ResetDisplays();
}

// Passes the same id as amount and as activation, so a display that has both parameters is bound
// to it twice. A source outside the colour list is shown in grey.
void SourceEditorBase::UpdateDropTargets(uint32_t dest, uint8_t src, int32_t paramId)
{
    const juce::Colour colour =
        src < mSrcColors.size() ? mSrcColors[src] : juce::Colour(kUnknownSourceColour);
    for (ModulationDragDest* target : GetDropTargets(dest))
        UpdateDropTargetList(target->GetDisplays(), paramId, paramId, colour, IsSrcBipolar(src));
}

// Points each slider at the given modulation. A negative index means the display has no such
// parameter, and the activation is also skipped if no id is given. Colour and polarity are set
// before the modulation is shown.
void SourceEditorBase::UpdateDropTargetList(const std::vector<WithModulationDisplay*>& displays,
                                            int32_t amountParamId, std::optional<int32_t> activatedParamId,
                                            juce::Colour colour, bool bipolar)
{
    for (WithModulationDisplay* display : displays)
    {
        ISlider& slider = display->GetComponent();
        if (const int32_t amount = display->GetAmountParamIndex(); amount >= 0)
            slider.SetParamIdAtIdx(static_cast<size_t>(amount), amountParamId, true);
        if (const int32_t activation = display->GetActivatedParamIndex(); activation >= 0 && activatedParamId)
            slider.SetParamIdAtIdx(static_cast<size_t>(activation), *activatedParamId, true);
        display->SetModColour(colour);
        display->SetAmountBipolar(bipolar);
        display->SetModulationShown(true);
    }
}

void SourceEditorBase::RegisterDropTarget(uint32_t dest, ModulationDragDest& target)
{
    mDropTargetRegistry[dest].push_back(&target);
}

// A target may be registered under several destinations, so all lists are searched. References to
// targets that no longer exist are removed in the same pass, and a list that becomes empty stays
// in the map.
void SourceEditorBase::UnregisterDropTarget(ModulationDragDest& target)
{
    for (auto& [dest, targets] : mDropTargetRegistry)
        targets.erase(std::remove_if(targets.begin(), targets.end(),
                                     [&target](const juce::WeakReference<ModulationDragDest>& t)
                                     { return t == nullptr || t.get() == &target; }),
                      targets.end());
}

// An unknown destination gives an empty list, and targets that have been deleted are skipped. The
// plain pointers are meant for immediate use, as they do not notice a later deletion.
std::vector<ModulationDragDest*> SourceEditorBase::GetDropTargets(uint32_t dest) const
{
    std::vector<ModulationDragDest*> result;
    const auto found = mDropTargetRegistry.find(dest);
    if (found == mDropTargetRegistry.end())
        return result;
    for (const juce::WeakReference<ModulationDragDest>& target : found->second)
        if (target != nullptr)
            result.push_back(target.get());
    return result;
}

bool SourceEditorBase::isInterestedInDragSource(const SourceDetails& details)
{
    return dynamic_cast<IDragSource*>(details.sourceComponent.get()) != nullptr;
}

// Leaving the editor has three outcomes. Over the owner alone, the normal layout returns; over
// neither, the editor closes; and if the pointer is still over the editor, for instance on one of
// its children, nothing changes.
void SourceEditorBase::itemDragExit(const SourceDetails& details)
{
    DeclarativeUI::GuardCallback("SourceEditorBase::itemDragExit",
                                 [&]
                                 {
                                     auto* source = dynamic_cast<IDragSource*>(details.sourceComponent.get());
                                     if (source == nullptr)
                                         return;
                                     OwnerComp* owner = GetOwner();
                                     const bool overOwner =
                                         owner != nullptr && source->IsDraggedOver(owner->GetComponent());
                                     const bool overEditor = source->IsDraggedOver(this);
                                     if (overOwner && !overEditor)
                                     {
                                         // Cleared before UpdateEditor, which would otherwise take
                                         // the KeepGeometry path and keep the old cells.
                                         mDragOverEditor = false;
                                         UpdateEditor();
                                     }
                                     else if (!overOwner && !overEditor)
                                         CloseComponent();
                                 });
}

// Handles a drop on the editor itself rather than on a zone: the marks disappear and the drag
// ends, without a new layout.
void SourceEditorBase::itemDropped(const SourceDetails&)
{
    DeclarativeUI::GuardCallback("SourceEditorBase::itemDropped",
                                 [&]
                                 {
                                     HideDropZones();
                                     mDragInProgress = false;
                                 });
}

} // namespace Brenvik::JuceBrenvikLib
