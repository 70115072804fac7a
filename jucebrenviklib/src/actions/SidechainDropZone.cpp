/*
 * Shows a square mark at the bottom centre of the zone and accepts drags whose source component is
 * an IDragSource. The constructor creates the mark as a child. Styling and placing it wait until
 * setVisible(true), since they depend on the current scale and size, so a later change of either
 * takes effect at the next such call.
 */
#include "jucebrenviklib/src/actions/SidechainDropZone.h"

#include "jucebrenviklib/src/actions/IDragSource.h"

namespace Brenvik::JuceBrenvikLib
{

SidechainDropZone::SidechainDropZone(const std::string& name, SourceEditorBase* editor, int32_t markSize,
                                     juce::Colour backgroundColour, const std::vector<juce::Colour>& srcColours)
    : SmartComponent(name), mEditor(editor), mMarkSize(markSize), mBackgroundColour(backgroundColour),
      mSrcColours(srcColours)
{
    auto inner = std::make_unique<SmartComponent>(name + " Zone");
    // The plain pointer is kept before release gives up ownership to RegisterChild; this class
    // does not delete mInner itself.
    mInner = inner.get();
    mInner->setVisible(true);
    addAndMakeVisible(mInner);
    RegisterChild(inner.release());
}

SidechainDropZone::~SidechainDropZone() = default;

void SidechainDropZone::setVisible(bool shouldBeVisible)
{
    SmartComponent::setVisible(shouldBeVisible);
    if (!shouldBeVisible || mInner == nullptr)
        return;
    // The mark's side after scaling: a mark size of 40 at scale 1.5 gives s = 60, hence a corner
    // size of 30, half the side, and a border 3 thick.
    const float s = static_cast<float>(mMarkSize) * GetScale();
    ADrawable& drawable = *mInner;
    const float innerScale = 1.0f;
    bool changed = false;
    // A background without a colour of its own is set even if the colour it reports already
    // matches, so that it holds this one itself.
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
    // Showing the zone again with the same style and scale causes no repaint from here.
    if (changed)
        mInner->repaint();
    // Outside the change check, because the zone may have been resized while its style stayed the
    // same. In a 200 by 100 zone with s = 60 the mark lands at x 70, y 40.
    mInner->setBounds(static_cast<int>((static_cast<float>(getWidth()) - s) * 0.5f),
                      static_cast<int>(static_cast<float>(getHeight()) - s), static_cast<int>(s),
                      static_cast<int>(s));
}

bool SidechainDropZone::isInterestedInDragSource(const SourceDetails& details)
{
    return dynamic_cast<IDragSource*>(details.sourceComponent.get()) != nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
