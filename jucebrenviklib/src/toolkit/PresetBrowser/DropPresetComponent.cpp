/*
 * Takes preset drags from other views, reports them as named signals and paints a highlight over
 * its own shape. JUCE's drag callbacks pass through Accepts, and those that get past it stop a
 * running fade, emit signals and set mShownColour, which PaintBorderHighlight draws. A separate
 * path starts with the StartDraggingPreset slot: it arms the timer, and AdvanceFade then lowers
 * the opacity of the same mShownColour step by step. Signals exist only once they have been
 * registered by name, so each emission checks its pointer first. In drag-only mode the element
 * reports drags but neither highlights, flashes nor loads.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/DropPresetComponent.h"

#include <cmath>
#include <functional>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/IPresetDragSource.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Fully transparent white means "nothing to paint". It must stay equal to the initial mShownColour
// in the class, because PaintBorderHighlight compares against it to skip the fill.
constexpr uint32_t kRestingArgb = 0x00FFFFFFu;

// Yields null when the source component has been deleted, or when it is a component that does not
// implement IPresetDragSource; callers treat both as a foreign drag.
IPresetDragSource* PresetSourceOf(const juce::DragAndDropTarget::SourceDetails& details)
{
    return dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
}

} // namespace

DropPresetComponent* DropPresetComponent::Create(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const int32_t slot = XMLUtils::GetOptionalAttributeWithMax<int32_t>("slot", node, style, 0,
                                                                        shared.mNumericConstants, 1024);
    // Presence alone counts here: the attribute's value is not read, so drag_only="0" also selects
    // drag-only mode.
    const bool dragOnly = XMLUtils::GetAttribute("drag_only", node, style) != nullptr;
    // Without fg_drag_color the drag colour equals the resting colour. An enter then sets a colour
    // that PaintBorderHighlight skips, so the element still signals but shows no highlight.
    const juce::Colour dragColour = AColour::GetOptionalColourAttribute("fg_drag_color", node, style, shared)
                                        .value_or(juce::Colour(kRestingArgb));
    return new DropPresetComponent(name, slot, dragOnly, dragColour);
}

DropPresetComponent::DropPresetComponent(const std::string& name, int32_t slot, bool dragOnly,
                                         juce::Colour dragColour)
    : SmartComponent(name), mSlot(slot), mDragOnly(dragOnly), mDragColour(dragColour)
{
}

// Ends a pending fade before the colours and step it works on are destroyed.
DropPresetComponent::~DropPresetComponent()
{
    stopTimer();
}

// Creates a signal when its name is first asked for; until then the member stays null. The e_ tag
// has to describe the member's signature, as e_void_string_int does for void(const std::string&,
// int), since users cast the signal back to that type.
bool DropPresetComponent::RegisterSignalImpl(const std::string& name)
{
    if (name == "SlotToLoad")
        return EnsureSignal(mSlotToLoadSignal, name, e_void_string_int);
    if (name == "DragEnteredOnDragOnly")
        return EnsureSignal(mDragEnteredOnDragOnlySignal, name, e_void_int);
    if (name == "DragEnter")
        return EnsureSignal(mDragEnterSignal, name, e_void_void);
    if (name == "DragExit")
        return EnsureSignal(mDragExitSignal, name, e_void_void);
    if (name == "DragIsOver")
        return EnsureSignal(mDragIsOverSignal, name, e_void_int);
    return SmartComponent::RegisterSignalImpl(name);
}

bool DropPresetComponent::RegisterSlotImpl(const std::string& name)
{
    // The registered functions can outlive the component. A SafePointer reads null once the
    // component is deleted, which turns a late call into nothing, where a captured this would
    // dangle.
    const juce::Component::SafePointer<DropPresetComponent> self(this);
    if (name == "StartDraggingPreset")
    {
        RegisterSlot(name, e_void_void,
                     std::function<void()>(
                         [self]
                         {
                             if (self != nullptr)
                                 self->StartDraggingPreset();
                         }));
        return true;
    }
    if (name == "DisableDropPreset")
    {
        // A positive value turns drops off; zero or a negative value turns them on again.
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>(
                         [self](int value)
                         {
                             if (self != nullptr)
                                 self->DisableDropPreset(value);
                         }));
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

// A slot loads a single preset, so a normal element wants exactly one in the drag; a drag-only one
// takes any number. mDropEnabled plays no part here: a disabled element still reports interest,
// and Accepts is what turns its callbacks away.
bool DropPresetComponent::isInterestedInDragSource(const SourceDetails& details)
{
    IPresetDragSource* source = PresetSourceOf(details);
    if (source == nullptr)
        return false;
    return mDragOnly || source->CountDraggedPresets() == 1;
}

bool DropPresetComponent::Accepts(const SourceDetails& details)
{
    return mDropEnabled && isInterestedInDragSource(details);
}

// Walks the whole parent chain without stopping at the first group, so nested groups are all told
// about the drag.
void DropPresetComponent::MarkMouseGroups(const SourceDetails& details, bool entering)
{
    // The groups keep their own mark: an enter marks an unmarked one, an
    // exit at (0, 0) releases it.
    for (juce::Component* parent = getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
    {
        if (auto* group = dynamic_cast<DeclarativeUI::DropComponentMouseGroup*>(parent))
        {
            if (entering)
                group->itemDragEnter(details);
            else
                group->itemDragExit(details);
        }
    }
}

void DropPresetComponent::itemDragEnter(const SourceDetails& details)
{
    if (!Accepts(details))
        return;
    // A fade still running would overwrite the full drag colour at its next tick.
    stopTimer();
    DeclarativeUI::GuardCallback("itemDragEnter",
                                 [&]
                                 {
                                     if (mDragEnterSignal != nullptr)
                                         (*mDragEnterSignal)();
                                     if (mDragIsOverSignal != nullptr)
                                         (*mDragIsOverSignal)(1);
                                     // Sent after the two general signals, and only in drag-only
                                     // mode. An exit has no counterpart to it; listeners learn of
                                     // the end through DragExit or DragIsOver(0).
                                     if (mDragOnly && mDragEnteredOnDragOnlySignal != nullptr)
                                         (*mDragEnteredOnDragOnlySignal)(1);
                                 });
    if (!mDragOnly)
    {
        mShownColour = mDragColour;
        repaint();
    }
    MarkMouseGroups(details, true);
}

void DropPresetComponent::itemDragExit(const SourceDetails& details)
{
    if (!Accepts(details))
        return;
    stopTimer();
    DeclarativeUI::GuardCallback("itemDragExit",
                                 [&]
                                 {
                                     if (mDragExitSignal != nullptr)
                                         (*mDragExitSignal)();
                                     if (mDragIsOverSignal != nullptr)
                                         (*mDragIsOverSignal)(0);
                                 });
    if (!mDragOnly)
    {
        // Goes back to the background fill read in UpdateAfterChildrenLoading, not to the colour
        // shown before the enter, which may have been a half-faded one.
        mShownColour = mBaseColour;
        repaint();
    }
    MarkMouseGroups(details, false);
}

// Resets the highlight itself and emits neither DragExit nor DragIsOver(0), so SlotToLoad is the
// one signal a drop produces.
void DropPresetComponent::itemDropped(const SourceDetails& details)
{
    if (!Accepts(details) || mDragOnly)
        return;
    stopTimer();
    mShownColour = mBaseColour;
    repaint();
    // Cannot be null here: Accepts has just made the same cast and refused a null result.
    IPresetDragSource* source = PresetSourceOf(details);
    const std::string path = source->GetDraggedPresetPath();
    // Logged ahead of the next check, so a drop that yields no path or has no listener signal
    // still leaves a trace.
    BRENVIK_LOG("gui", kLogNotice, "drop on slot ", mSlot, " preset ", path);
    if (path.empty() || mSlotToLoadSignal == nullptr)
        return;
    DeclarativeUI::GuardCallback("itemDropped", [&] { (*mSlotToLoadSignal)(path, mSlot); });
}

void DropPresetComponent::StartDraggingPreset()
{
    if (!mDropEnabled || mDragOnly)
        return;
    // Restarting from the top step means a second drag start during a fade flashes at full
    // strength again. The first tick comes after 10 ms; AdvanceFade then continues at 100 ms.
    mFadeStep = kFadeSteps;
    startTimer(10);
}

void DropPresetComponent::timerCallback()
{
    AdvanceFade();
}

// Works as a one-shot: the timer is stopped on entry and restarted only if another step follows.
// Steps 10 down to 0 are drawn, eleven in all. Decrementing the unsigned step at 0 wraps it to a
// huge value, so the next call finds it above kFadeSteps and leaves the timer stopped. Disabling
// the element mid-fade ends it at the same check.
void DropPresetComponent::AdvanceFade()
{
    stopTimer();
    if (!mDropEnabled || mDragOnly || mFadeStep > kFadeSteps)
        return;
    // The step's tenth of the drag colour's opacity.
    const double x = mFadeStep * (0.1 / 255.0) * mDragColour.getAlpha();
    // With a drag colour of alpha 128, step 7 gives 7 * 0.1 * 128 = 89.6, which rounds to 90. The
    // two bounds keep the cast to eight bits in range.
    const juce::uint8 alpha =
        x <= 0.0 ? juce::uint8(0)
                 : (x >= 1.0 ? juce::uint8(0xFF) : static_cast<juce::uint8>(std::lround(x * 255.0)));
    mShownColour = mDragColour.withAlpha(alpha);
    repaint();
    --mFadeStep;
    startTimer(100);
}

// The fill is read only now, when the children are loaded. A drag-only element skips it because it
// never changes its shown colour.
void DropPresetComponent::UpdateAfterChildrenLoading()
{
    if (mDragOnly)
        return;
    mBaseColour = GetBackgroundFillColour();
}

void DropPresetComponent::PaintBorderHighlight(juce::Graphics& g)
{
    // The base paints first so that the highlight lies on top of it.
    SmartComponent::PaintBorderHighlight(g);
    // Disabling does not reset mShownColour, so the flag is tested here as well to keep an old
    // highlight from being drawn.
    if (!mDropEnabled || mShownColour == juce::Colour(kRestingArgb))
        return;
    g.setColour(mShownColour);
    g.fillPath(GetShapePath());
}

} // namespace Brenvik::JuceBrenvikLib
