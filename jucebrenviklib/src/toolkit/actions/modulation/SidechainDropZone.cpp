/*
 * Shows a round mark under a modulation knob and turns a drag over it into a sidechain routing.
 * The zone keeps no routing itself: entering asks the editor to assign one and stores the returned
 * id in the editor as pending, leaving removes that pending id, and dropping forgets it so that
 * the routing stays. The editor decides where the zone sits and which source it stands for, and
 * the zone derives the mark's size and style each time it is shown.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/SidechainDropZone.h"

#include <algorithm>

#include "jucebrenviklib/src/toolkit/actions/modulation/IDragSource.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/SourceEditorBase.h"

namespace Brenvik::JuceBrenvikLib
{

SidechainDropZone::SidechainDropZone(const std::string& name, SourceEditorBase* editor, int32_t markSize,
                                     juce::Colour backgroundColour,
                                     const std::vector<juce::Colour>& srcColours)
    : SmartComponent(name), mEditor(editor), mMarkSize(markSize), mBackgroundColour(backgroundColour),
      mSrcColours(srcColours)
{
    // The raw pointer is kept for styling, while release() hands the object to RegisterChild, so
    // mInner must not be deleted here.
    auto inner = std::make_unique<SmartComponent>(name + " Zone");
    mInner = inner.get();
    mInner->setVisible(true);
    addAndMakeVisible(mInner);
    RegisterChild(inner.release());
}

SidechainDropZone::~SidechainDropZone() = default;

// Hiding stops after the base call. Showing restores the plain background colour on fill and
// border, which wipes a tint left by an earlier drag.
void SidechainDropZone::setVisible(bool shouldBeVisible)
{
    SmartComponent::setVisible(shouldBeVisible);
    if (!shouldBeVisible || mInner == nullptr)
        return;
    // The mark's diameter in pixels. With a mark size of 30 and scale 1, the corner radius is 15,
    // which makes a circle, and the border is 1.5 thick.
    const float s = static_cast<float>(mMarkSize) * GetScale();
    ADrawable& drawable = *mInner;
    const float innerScale = 1.0f;
    bool changed = false;
    if (!drawable.GetBackground().GetOwnColour() || drawable.GetBackground().GetColour() != mBackgroundColour)
    {
        drawable.GetBackground().SetColour(mBackgroundColour);
        changed = true;
    }
    if (drawable.GetCorners() != ADrawable::kAllSides)
    {
        drawable.SetCorners(ADrawable::kAllSides);
        changed = true;
    }
    if (drawable.GetCornerSize() != 0.5f * s / innerScale)
    {
        drawable.SetCornerSize(0.5f * s / innerScale);
        changed = true;
    }
    if (drawable.GetBorder().GetThickness() != 0.05f * s / innerScale)
    {
        drawable.GetBorder().SetThickness(0.05f * s / innerScale);
        changed = true;
    }
    if (!drawable.GetBorder().GetOwnColour() || drawable.GetBorder().GetColour() != mBackgroundColour)
    {
        drawable.GetBorder().SetColour(mBackgroundColour);
        changed = true;
    }
    if (!drawable.GetBorderEnabled())
    {
        drawable.SetBorderEnabled(true);
        changed = true;
    }
    if (changed)
        mInner->repaint();
    // Centred across the zone and resting on its bottom edge: in a zone of 60 by 90 with a 30
    // pixel mark, it sits at x 15, y 60.
    mInner->setBounds(static_cast<int>((static_cast<float>(getWidth()) - s) * 0.5f),
                      static_cast<int>(static_cast<float>(getHeight()) - s), static_cast<int>(s),
                      static_cast<int>(s));
}

// A source component that has already gone gives a null cast, so the drag is refused.
bool SidechainDropZone::isInterestedInDragSource(const SourceDetails& details)
{
    return dynamic_cast<IDragSource*>(details.sourceComponent.get()) != nullptr;
}

void SidechainDropZone::SetFill(juce::Colour colour)
{
    FilledDrawable& fill = mInner->GetBackground();
    if (fill.GetOwnColour() && fill.GetColour() == colour)
        return;
    fill.SetColour(colour);
    mInner->repaint();
}

void SidechainDropZone::itemDragEnter(const SourceDetails& details)
{
    DeclarativeUI::GuardCallback(
        "SidechainDropZone::itemDragEnter",
        [&]
        {
            auto* source = dynamic_cast<IDragSource*>(details.sourceComponent.get());
            if (source == nullptr || mEditor == nullptr)
                return;
            const int32_t dragged = source->GetSourceIndex();
            const std::vector<SourceEditorBase::KnobRecord>& records = mEditor->GetKnobRecords();
            // Looks for a sidechain already on this source. If the zone has an extra parameter id,
            // the record must carry the same one; without an id, a match on the source is enough.
            const bool hasSidechain = std::any_of(
                records.begin(), records.end(),
                [this](const SourceEditorBase::KnobRecord& r)
                {
                    return r.src == mSrc && r.hasSidechain &&
                           (!mExtraParamId || (r.extraParamId && *r.extraParamId == *mExtraParamId));
                });
            // The index must fit in uint8_t. The returned id is kept as pending so that
            // itemDragExit can remove this very routing.
            if (!hasSidechain && dragged >= 0 && dragged <= 255)
                mEditor->SetPendingSidechain(
                    mEditor->AssignSidechain(mSrc, static_cast<uint32_t>(mEditor->GetOwnerIndex()),
                                             static_cast<uint8_t>(dragged), mExtraParamId));
            // The tint follows the assignment, because showing the zone again would reset the
            // fill.
            if (dragged >= 0 && static_cast<size_t>(dragged) < mSrcColours.size())
                SetFill(mSrcColours[static_cast<size_t>(dragged)].withAlpha(kTintAlpha));
        });
}

void SidechainDropZone::itemDragExit(const SourceDetails&)
{
    DeclarativeUI::GuardCallback("SidechainDropZone::itemDragExit",
                                 [&]
                                 {
                                     if (mEditor == nullptr)
                                         return;
                                     // Without a pending id nothing is removed, so a sidechain
                                     // that was there before the drag survives. Clearing the id
                                     // prevents a second removal.
                                     if (const std::optional<int32_t> pending =
                                             mEditor->GetPendingSidechain())
                                     {
                                         mEditor->RemoveSidechain(*pending);
                                         mEditor->SetPendingSidechain(std::nullopt);
                                     }
                                     SetFill(mBackgroundColour);
                                 });
}

void SidechainDropZone::itemDropped(const SourceDetails&)
{
    DeclarativeUI::GuardCallback("SidechainDropZone::itemDropped",
                                 [&]
                                 {
                                     if (mEditor == nullptr)
                                         return;
                                     // The layout runs while the drag flag and the pending id are
                                     // still set. Only then are the zones hidden and the id
                                     // dropped, without removing the routing it names.
                                     mEditor->UpdateEditor();
                                     mEditor->SetDragInProgress(false);
                                     mEditor->HideDropZones();
                                     mEditor->SetPendingSidechain(std::nullopt);
                                 });
}

} // namespace Brenvik::JuceBrenvikLib
