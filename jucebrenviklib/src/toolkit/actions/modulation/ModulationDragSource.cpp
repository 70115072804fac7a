/*
 * Turns mouse input on a modulation source into hover states, a delayed drag and signals for the
 * view. The constructor reads the attributes, UpdateAfterChildrenLoading adopts the display and
 * InitAfterAllGUILoaded looks up the destination editor by name. During use mouseDrag arms a
 * timer, timerCallback leads to StartDrag, and mouseUp goes through DragEnded to the closing
 * signals. mDragging and mGroupHovered carry the state between these calls. Display, editor and
 * container may be absent, so the handlers test them for null.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragSource.h"

#include <exception>
#include <vector>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/DestinationEditorBase.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/ModulationDragSourceDisplay.h"

namespace Brenvik::JuceBrenvikLib
{

ModulationDragSource::ModulationDragSource(const std::string& name, const XmlNode* node,
                                           DeclarativeUI::SShared& shared)
    : Button(name, false), MouseEnterGroup(static_cast<juce::Component&>(*this))
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    // The limit is the largest uint8_t, so an index of 256 is refused with an error instead of
    // wrapping to 0.
    mSourceIndex = XMLUtils::GetAttributeWithMax<uint8_t>("source-index", node, style, constants, 255, {});
    mDestinationEditorName =
        XMLUtils::GetAttributeWithConstants(shared, "destination-editor-name", "", node, style, "");
    mShowDisplayOnHover =
        XMLUtils::GetAttributeBool("show-display-comp-on-hover", node, style, false, constants);
}

ModulationDragSource::~ModulationDragSource()
{
    stopTimer(kStartDragTimer);
    stopTimer(kDraggedOverTimer);
    // The display refers back to this source, so the link is cut before the source goes away.
    if (mDisplay != nullptr)
        mDisplay->SetOwner(nullptr);
}

ModulationDragSource* ModulationDragSource::Create(const XmlNode* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    return new ModulationDragSource(name, node, shared);
}

// A signal is made when its name is first asked for and stays null until then, which is why
// EmitInt and EmitVoid check. Other names fall through to Button.
bool ModulationDragSource::RegisterSignalImpl(const std::string& name)
{
    if (name == "IsDragging")
        return EnsureSignal(mIsDraggingSignal, name, e_void_int);
    if (name == "StartDragging")
        return EnsureSignal(mStartDraggingSignal, name, e_void_void);
    if (name == "StopDragging")
        return EnsureSignal(mStopDraggingSignal, name, e_void_void);
    if (name == "IsDraggedOverByASource")
        return EnsureSignal(mIsDraggedOverSignal, name, e_void_void);
    return Button::RegisterSignalImpl(name);
}

void ModulationDragSource::EmitInt(const std::unique_ptr<boost::signals2::signal<void(int)>>& signal,
                                   int value)
{
    if (signal != nullptr)
        (*signal)(value);
}

void ModulationDragSource::EmitVoid(const std::unique_ptr<boost::signals2::signal<void()>>& signal)
{
    if (signal != nullptr)
        (*signal)();
}

void ModulationDragSource::UpdateAfterChildrenLoading()
{
    std::vector<ModulationDragSourceDisplay*> displays;
    // The search also reaches displays nested in other child components, so two at different
    // depths count as several.
    DeclarativeUI::CollectRecordedDescendants<ModulationDragSourceDisplay>(*this, displays);
    if (displays.size() > 1)
        throw CException(
            "[ModulationDragSource] Several ModulationDragSourceDisplay have been defined inside the "
            "dragsource. There must be only one",
            "UpdateAfterChildrenLoading", 80);
    if (displays.empty())
        return;
    mDisplay = displays.front();
    mDisplay->SetOwner(this);
    mDisplay->setVisible(false);
}

// Needs shared.mComponents to be filled, as the editor may be built after this source. An unknown
// name or a component of another type leaves the source without an editor and raises no error.
void ModulationDragSource::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    const auto found = shared.mComponents.find(mDestinationEditorName);
    if (found == shared.mComponents.end())
        return;
    if (auto* editor = dynamic_cast<DestinationEditorBase*>(found->second))
        mDestinationEditor = editor;
}

// The safe pointer turns null once the editor is deleted, and casting null gives null, so callers
// test the result each time.
DestinationEditorBase* ModulationDragSource::GetDestinationEditor() const
{
    return dynamic_cast<DestinationEditorBase*>(mDestinationEditor.getComponent());
}

// Gives the bounds in the coordinates of the editor's parent. A 40x40 source at (10, 10) in a
// group at (10, 10) of that parent yields (20, 20, 40, 40), where getBounds() would say (10, 10,
// 40, 40). Without an editor or a parent for it, the source's own parent is the reference.
juce::Rectangle<int> ModulationDragSource::GetBounds()
{
    DestinationEditorBase* editor = GetDestinationEditor();
    juce::Component* editorParent = editor != nullptr ? editor->getParentComponent() : nullptr;
    if (editorParent == nullptr)
        return getBounds();
    return editorParent->getLocalArea(this, getLocalBounds());
}

void ModulationDragSource::mouseEnter(const juce::MouseEvent& e)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    Button::mouseEnter(e);
    DeclarativeUI::GuardCallback("ModulationDragSource::mouseEnter",
                                 [&]
                                 {
                                     if (DestinationEditorBase* editor = GetDestinationEditor())
                                         editor->TakeForOwnerOnHover(*this);
                                     if (mShowDisplayOnHover && mDisplay != nullptr)
                                         mDisplay->setVisible(true);
                                 });
}

void ModulationDragSource::mouseExit(const juce::MouseEvent& e)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    Button::mouseExit(e);
    if (DestinationEditorBase* editor = GetDestinationEditor())
    {
        // Cancels an opening that is still pending before arming the close, or the editor could
        // open after the pointer has left.
        editor->stopTimer(IModulationEditor::kOpenTimer);
        editor->ArmClose();
    }
    if (mShowDisplayOnHover && mDisplay != nullptr)
        mDisplay->setVisible(false);
}

void ModulationDragSource::OnMouseEnterGroup(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    mGroupHovered = true;
    if (mContainer != nullptr)
        DeclarativeUI::GuardCallback("ModulationDragSource::OnMouseEnterGroup",
                                     [&] { mContainer->EmitFocusedSrc(mSourceIndex); });
}

void ModulationDragSource::OnMouseExitGroup(const juce::MouseEvent&)
{
    // -1 stands for no focused source; it can't clash with an index, as those run from 0 to 255.
    if (mContainer != nullptr)
        DeclarativeUI::GuardCallback("ModulationDragSource::OnMouseExitGroup",
                                     [&] { mContainer->EmitFocusedSrc(-1); });
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mGroupHovered = false;
}

void ModulationDragSource::mouseDrag(const juce::MouseEvent& e)
{
    // Further moves must not restart a running timer, or a steadily moving pointer would keep
    // putting off the drag.
    if (!mDragging && !isTimerRunning(kStartDragTimer))
        startTimer(kStartDragTimer, kStartDragDelayMs);
    if (mDragging)
        mLastDragPosition = e.getPosition();
    Button::mouseDrag(e);
}

void ModulationDragSource::StartDrag()
{
    juce::Component* dragged = this;
    if (mDisplay != nullptr)
    {
        if (mShowDisplayOnHover)
            mDisplay->setVisible(false);
        // The container then drags the display in place of the button. The empty image passed
        // below makes JUCE take a snapshot of the dragged component.
        dragged = mDisplay;
    }
    if (mContainer != nullptr)
        mContainer->startDragging("", dragged, juce::ScaledImage(), true);
    // Set before the signals, so that a slot asking IsDragging() already gets true.
    mDragging = true;
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    EmitInt(mIsDraggingSignal, 1);
    EmitVoid(mStartDraggingSignal);
    if (DestinationEditorBase* editor = GetDestinationEditor())
        editor->CloseComponent();
}

void ModulationDragSource::timerCallback(int timerId)
{
    // JUCE timers repeat until stopped; stopping first makes each run a one-shot, even if a slot
    // throws.
    stopTimer(timerId);
    DeclarativeUI::GuardCallback("ModulationDragSource::timerCallback",
                                 [&]
                                 {
                                     if (timerId == kStartDragTimer)
                                         StartDrag();
                                     else if (timerId == kDraggedOverTimer)
                                         EmitVoid(mIsDraggedOverSignal);
                                 });
}

// Also runs for a plain click, where it cancels the pending start. mDragging is cleared after the
// focus signal, so slots of that signal still see its old value.
void ModulationDragSource::DragEnded()
{
    stopTimer(kStartDragTimer);
    if (!IsHovered() && mContainer != nullptr)
    {
        setMouseCursor(juce::MouseCursor::NormalCursor);
        DeclarativeUI::GuardCallback("ModulationDragSource::DragEnded",
                                     [&] { mContainer->EmitFocusedSrc(-1); });
    }
    mDragging = false;
}

void ModulationDragSource::mouseUp(const juce::MouseEvent& e)
{
    DragEnded();
    DeclarativeUI::GuardCallback("ModulationDragSource::mouseUp",
                                 [&]
                                 {
                                     // These go out after a plain click too, so a listener can get
                                     // IsDragging 0 and StopDragging with no StartDragging before
                                     // them. DragEnded has already made IsDragging() false.
                                     EmitInt(mIsDraggingSignal, 0);
                                     EmitVoid(mStopDraggingSignal);
                                 });
    Button::mouseUp(e);
    // StartDrag hid the display, so it is shown again if the pointer is still in the hover group.
    if (mGroupHovered && mDisplay != nullptr && mShowDisplayOnHover)
        mDisplay->setVisible(true);
}

bool ModulationDragSource::IsDraggedOver(juce::Component* component)
{
    return mDragging && component != nullptr && IsPositionOver(*this, mLastDragPosition, *component);
}

bool ModulationDragSource::isInterestedInDragSource(const SourceDetails& details)
{
    // A source component deleted during the drag gives null here, which counts as not interested.
    return dynamic_cast<IDragSource*>(details.sourceComponent.get()) != nullptr;
}

void ModulationDragSource::itemDragEnter(const SourceDetails&)
{
    startTimer(kDraggedOverTimer, kDraggedOverDelayMs);
}

void ModulationDragSource::itemDragExit(const SourceDetails&)
{
    stopTimer(kDraggedOverTimer);
}

} // namespace Brenvik::JuceBrenvikLib
