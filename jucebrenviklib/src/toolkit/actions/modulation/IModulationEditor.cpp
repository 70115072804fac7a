/*
 * Runs the hover life cycle of a pop-up editor with two timers. An owner's hover arms the open
 * timer, whose tick asks the derived class to build and show the editor; leaving the editor arms
 * the close timer, whose tick closes it, drops the close or polls again, depending on where the
 * pointer is. Both paths share the weakly held owner, its recorded bounds and the group hover
 * flag.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/IModulationEditor.h"

#include <limits>

#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

ModulationEditorAttributes::ModulationEditorAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
    // Read before "src-limit", which receives this value as its default: with "nb-src" 8 and no
    // limit given, the limit is 8.
    mNbSrc = XMLUtils::GetAttributeWithMax<uint32_t>("nb-src", node, style, constants, kMax, {});
    mSrcLimit =
        XMLUtils::GetOptionalAttributeWithMax<uint32_t>("src-limit", node, style, mNbSrc, constants, kMax);
    mNbDest = XMLUtils::GetAttributeWithMax<uint32_t>("nb-dest", node, style, constants, kMax, {});
}

IModulationEditor::IModulationEditor(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared)
    : ModulationEditorAttributes(node, shared), OpenGLRenderedSmartComponent(name),
      MouseEnterGroup(static_cast<juce::Component&>(*this))
{
}

IModulationEditor::~IModulationEditor()
{
    stopTimer(kOpenTimer);
    stopTimer(kCloseTimer);
}

bool IModulationEditor::RegisterSignalImpl(const std::string& name)
{
    // The signal exists only once this name has been requested, hence the null check before it is
    // emitted.
    if (name == "OwnerChanged")
        return EnsureSignal(mOwnerChangedSignal, name, e_void_void);
    return SmartComponent::RegisterSignalImpl(name);
}

void IModulationEditor::SetOwner(OwnerComp* owner)
{
    // Bounds and index are copies taken now: they do not follow an owner that moves later, and a
    // null owner leaves the previous ones in place.
    mOwner = owner;
    if (owner == nullptr)
        return;
    mOwnerBounds = owner->GetBounds();
    mOwnerIndex = owner->GetIndex();
}

void IModulationEditor::TakeForOwnerOnHover(OwnerComp& owner)
{
    stopTimer(kCloseTimer);
    OwnerComp* previous = mOwner.get();
    if (previous != nullptr && previous != &owner)
    {
        // Closes and signals before the new owner is recorded, so listeners calling GetOwner()
        // still get the previous one. Hovering the same owner again skips this and only restarts
        // the open delay.
        CloseComponent();
        if (mOwnerChangedSignal != nullptr)
            (*mOwnerChangedSignal)();
    }
    SetOwner(&owner);
    startTimer(kOpenTimer, kOpenDelayMs);
}

void IModulationEditor::timerCallback(int timerId)
{
    // MultiTimer repeats, so each tick is made one-shot here. This must come before the body,
    // which may start the close timer again; stopping afterwards would cancel that.
    stopTimer(timerId);
    DeclarativeUI::GuardCallback(
        "IModulationEditor::timerCallback",
        [&]
        {
            OwnerComp* owner = mOwner.get();
            if (timerId == kOpenTimer)
            {
                if (owner != nullptr && (owner->IsMouseOverGroup() || mGroupHovered))
                    UpdateEditor();
            }
            else if (timerId == kCloseTimer)
            {
                if ((owner != nullptr && owner->IsMouseOverGroup()) || mGroupHovered || !isVisible())
                    return;
                // Outside a drag the pointer passes through all but the
                // knobs, so the hover group misses the rest of the editor:
                // resting anywhere over it keeps it, and leaving it starts
                // the travel afresh.
                if (IsPointerOverEditor())
                {
                    ArmClose();
                    return;
                }
                // Polls again without renewing mCloseArmedAt, so the 1500 ms count from the last
                // ArmClose(). The unsigned difference survives a counter wrap: armed at 4294967290
                // and read at 10, it gives 16 ms.
                if (IsPointerOnTheWay() && juce::Time::getMillisecondCounter() - mCloseArmedAt < kTravelMs)
                    startTimer(kCloseTimer, kCloseDelayMs);
                else
                    CloseComponent();
            }
        });
}

void IModulationEditor::OnMouseEnterGroup(const juce::MouseEvent&)
{
    // A close timer still running needs no stop: its tick sees this flag and returns.
    mGroupHovered = true;
    OpenComponent();
}

void IModulationEditor::OnMouseExitGroup(const juce::MouseEvent& e)
{
    mGroupHovered = false;
    juce::Point<int> position = e.getPosition();
    // mOwnerBounds is in the parent's space, so the position is converted first. With the editor
    // at (40, 0), an exit at (-25, 10) becomes (15, 10), which lies in an owner covering (0, 0) to
    // (20, 20), and no close is armed.
    if (juce::Component* parent = getParentComponent(); parent != nullptr)
        position = parent->getLocalPoint(this, position);
    else
        position += getPosition();
    // Back onto the owner: it keeps the editor open.
    if (mOwnerBounds.contains(position))
        return;
    if (isTimerRunning(kOpenTimer))
        stopTimer(kOpenTimer);
    ArmClose();
}

void IModulationEditor::ArmClose()
{
    mCloseArmedAt = juce::Time::getMillisecondCounter();
    startTimer(kCloseTimer, kCloseDelayMs);
}

bool IModulationEditor::IsPointerOverEditor() const
{
    const juce::Component* parent = getParentComponent();
    return parent != nullptr && getBounds().contains(parent->getMouseXYRelative());
}

bool IModulationEditor::IsPointerOnTheWay() const
{
    // The recorded bounds outlive the owner, so a vanished owner is ruled out before they are
    // used.
    const juce::Component* parent = getParentComponent();
    if (parent == nullptr || mOwner.get() == nullptr)
        return false;
    return getBounds().getUnion(mOwnerBounds).contains(parent->getMouseXYRelative());
}

} // namespace Brenvik::JuceBrenvikLib
