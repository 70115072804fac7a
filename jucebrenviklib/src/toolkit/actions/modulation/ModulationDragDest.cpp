/*
 * Turns hovering and dragging over a widget into calls on a shared source editor. The constructor
 * reads just the editor's name; InitSourceEditorRef must run later to resolve it, and until then
 * the callbacks find no editor and do little or nothing. Entering a drag makes a routing and
 * stores it in the editor as pending, leaving removes the pending one, and dropping forgets the
 * mark so that the routing stays. The component class at the end adds an outline and a hover
 * signal to this behaviour.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragDest.h"

#include <exception>
#include <limits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/IDragSource.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/SourceEditorBase.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithModulationDisplay.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Called in the initialiser list, so that a null owner throws before it is dereferenced for the
// MouseEnterGroup base.
juce::Component* RequireOwner(juce::Component* owner)
{
    if (owner == nullptr)
        throw CException("[ModulationDragDest] The owner is not allowed to be null", "ModulationDragDest",
                         13);
    return owner;
}

} // namespace

ModulationDragDest::ModulationDragDest(juce::Component* owner, const XmlNode* node,
                                       DeclarativeUI::SShared& shared)
    : MouseEnterGroup(*RequireOwner(owner)), mOwner(owner)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // Without the attribute the index is 0. The whole uint32_t range is accepted, and numeric
    // constants may be used for the value.
    mDestIndex = XMLUtils::GetOptionalAttributeWithMax<uint32_t>(
        "dest-index", node, style, 0, shared.GetNumericConstants(), std::numeric_limits<uint32_t>::max());
    // The name may come from the element or its style, but one of them must have it. The check
    // comes first because the read below would accept a missing name.
    const XmlAttribute* editorName = XMLUtils::GetAttribute("source-editor-name", node, style);
    XMLUtils::RequireAttribute(editorName, __FILE__, __LINE__, "source-editor-name", {});
    mSourceEditorName =
        XMLUtils::GetAttributeWithConstants(shared, "source-editor-name", "", node, style, "");
}

// The editor is told to forget this target before the target goes. If the editor was destroyed
// first, GetSourceEditor gives null and there is nothing to undo.
ModulationDragDest::~ModulationDragDest()
{
    if (SourceEditorBase* editor = GetSourceEditor())
        editor->UnregisterDropTarget(*this);
}

// The safe pointer holds a plain juce::Component, so the type is recovered on each call. Null
// means that no editor was resolved or that it has since been destroyed; callers must check.
SourceEditorBase* ModulationDragDest::GetSourceEditor() const
{
    return dynamic_cast<SourceEditorBase*>(mSourceEditor.getComponent());
}

// An unknown name is logged and leaves no editor, while a component of another type gives null
// without a message. In both cases the displays are still collected and given the destination
// index.
void ModulationDragDest::InitSourceEditorRef(DeclarativeUI::SShared& shared)
{
    const auto found = shared.mComponents.find(mSourceEditorName);
    if (found == shared.mComponents.end())
    {
        BRENVIK_LOG_AT("gui", kLogWarning,
                       "[ModulationDragDest] Source Editor Component not found in the map");
        mSourceEditor = nullptr;
    }
    else
        mSourceEditor = dynamic_cast<SourceEditorBase*>(found->second);

    // Cleared first, so that a second run does not list the same displays twice.
    mDisplays.clear();
    if (auto* owner = dynamic_cast<DeclarativeUI::SmartComponent*>(mOwner))
        DeclarativeUI::CollectRecordedDescendants<WithModulationDisplay>(*owner, mDisplays);
    // A target with no displays below its owner is not registered with the editor, though it keeps
    // its reference and still answers hovers and drags.
    if (mDisplays.empty())
        return;
    for (WithModulationDisplay* display : mDisplays)
        display->SetDestIndex(mDestIndex);
    if (SourceEditorBase* editor = GetSourceEditor())
        editor->RegisterDropTarget(mDestIndex, *this);
}

// The result is in the coordinates of the editor's parent, so that the editor can be placed beside
// the owner. An owner at (10, 10) in a panel at (100, 50) of that parent gives (110, 60). Without
// an editor or a parent for it, the bounds are relative to the owner's own parent.
juce::Rectangle<int> ModulationDragDest::GetBounds()
{
    const SourceEditorBase* editor = GetSourceEditor();
    juce::Component* editorParent = editor != nullptr ? editor->getParentComponent() : nullptr;
    if (editorParent == nullptr)
        return mOwner->getBounds();
    return editorParent->getLocalArea(mOwner, mOwner->getLocalBounds());
}

void ModulationDragDest::ResetDisplays()
{
    for (WithModulationDisplay* display : mDisplays)
        display->SetModulationShown(false);
}

// A result other than null also proves that the source component exists and is an IDragSource, so
// the drag callbacks can repeat that cast without a check.
SourceEditorBase* ModulationDragDest::EditorForDrag(const SourceDetails& details) const
{
    if (dynamic_cast<IDragSource*>(details.sourceComponent.get()) == nullptr)
        return nullptr;
    return GetSourceEditor();
}

// The kind of the source alone decides. A target without an editor therefore still accepts the
// drag, and its callbacks then return early.
bool ModulationDragDest::isInterestedInDragSource(const SourceDetails& details)
{
    return dynamic_cast<IDragSource*>(details.sourceComponent.get()) != nullptr;
}

void ModulationDragDest::itemDragEnter(const SourceDetails& details)
{
    DeclarativeUI::GuardCallback("ModulationDragDest::itemDragEnter",
                                 [&]
                                 {
                                     SourceEditorBase* editor = EditorForDrag(details);
                                     if (editor == nullptr)
                                         return;
                                     auto* source = dynamic_cast<IDragSource*>(details.sourceComponent.get());
                                     // Sources are handled as 8-bit numbers from here on, so an
                                     // index has to lie within 0 to 255.
                                     const auto src = static_cast<uint8_t>(source->GetSourceIndex());
                                     // The editor is switched to this destination and told of the
                                     // drag before its records are rebuilt and the source is
                                     // looked up.
                                     editor->SetOwner(this);
                                     editor->SetDragInProgress(true);
                                     editor->SetDraggedSrc(src);
                                     editor->RebuildKnobRecords();
                                     // A routing is made for a free source alone. It is kept as
                                     // pending so that itemDragExit knows what to take back; if
                                     // none was made and the lists do not agree, the editor is not
                                     // refreshed.
                                     if (editor->IsSrcFree(src))
                                     {
                                         editor->SetPendingAssignment(editor->AssignSrc(src, mDestIndex));
                                         if (!editor->GetPendingAssignment() && !editor->ListsConsistent())
                                             return;
                                     }
                                     editor->UpdateEditor();
                                 });
}

void ModulationDragDest::itemDragExit(const SourceDetails& details)
{
    DeclarativeUI::GuardCallback(
        "ModulationDragDest::itemDragExit",
        [&]
        {
            SourceEditorBase* editor = EditorForDrag(details);
            if (editor == nullptr)
                return;
            auto* source = dynamic_cast<IDragSource*>(details.sourceComponent.get());
            // Asked before the routing is removed, so the answer describes the editor as the drag
            // left it. The position is looked at just when the lists are consistent.
            const bool overEditor = editor->ListsConsistent() && source->IsDraggedOver(editor);
            if (const std::optional<int32_t> pending = editor->GetPendingAssignment())
            {
                editor->RemoveModulation(*pending);
                // Cleared after the removal, so that a later exit does not remove the same routing
                // again.
                editor->SetPendingAssignment(std::nullopt);
            }
            editor->SetDragOverEditor(overEditor);
            editor->UpdateEditor();
            // A drag that moved from the target onto the editor keeps it open; going elsewhere
            // resets the owner's display and closes it.
            if (!overEditor)
            {
                editor->ResetOwnerDisplay();
                editor->CloseComponent();
            }
        });
}

void ModulationDragDest::itemDropped(const SourceDetails& details)
{
    DeclarativeUI::GuardCallback("ModulationDragDest::itemDropped",
                                 [&]
                                 {
                                     SourceEditorBase* editor = EditorForDrag(details);
                                     if (editor == nullptr)
                                         return;
                                     editor->SetDragInProgress(false);
                                     editor->SetDragOverEditor(false);
                                     // Forgetting the mark without calling RemoveModulation is
                                     // what keeps the routing: a later exit has nothing left to
                                     // undo.
                                     editor->SetPendingAssignment(std::nullopt);
                                     editor->UpdateEditor();
                                     editor->ResetOwnerDisplay();
                                 });
}

void ModulationDragDest::OnMouseEnterGroup(const juce::MouseEvent&)
{
    if (SourceEditorBase* editor = GetSourceEditor())
        editor->TakeForOwnerOnHover(*this);
    // Set after the editor's call, so IsMouseOverGroup still gives the earlier state during it.
    // The flag is kept even when there is no editor.
    mGroupHovered = true;
}

void ModulationDragDest::OnMouseExitGroup(const juce::MouseEvent&)
{
    if (SourceEditorBase* editor = GetSourceEditor())
    {
        // The open timer is stopped before the close is armed, so that a short pass over the
        // widget does not open the editor after the pointer has left.
        editor->stopTimer(IModulationEditor::kOpenTimer);
        editor->ArmClose();
    }
    mGroupHovered = false;
}

// ---- ModulationDragDestComponent ----

ModulationDragDestComponent::ModulationDragDestComponent(const std::string& name, const XmlNode* node,
                                                         DeclarativeUI::SShared& shared)
    : SmartComponent(name), ModulationDragDest(this, node, shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // Without the attribute on the element or its style, the member's initial colour stays.
    mDropHighlightColour = AColour::GetOptionalColourAttribute("drop-highlight-color", node, style, shared)
                               .value_or(mDropHighlightColour);
}

// An unchanged state returns early and saves the repaint.
void ModulationDragDestComponent::SetDropHighlight(bool on)
{
    if (on == mDropHighlight)
        return;
    mDropHighlight = on;
    repaint();
}

// Drawn after the children so that they cannot cover the outline. The 1.5 wide line lies centred
// on its path, 0.75 to each side, so the inset of 1 leaves it 0.25 inside the bounds.
void ModulationDragDestComponent::paintOverChildren(juce::Graphics& g)
{
    SmartComponent::paintOverChildren(g);
    if (!mDropHighlight)
        return;
    g.setColour(mDropHighlightColour);
    g.drawRoundedRectangle(getLocalBounds().toFloat().reduced(1.0f), 6.0f, 1.5f);
}

// Bases are destroyed in reverse order, so the drop target leaves its editor while the
// SmartComponent part still exists.
ModulationDragDestComponent::~ModulationDragDestComponent() = default;

// The caller takes ownership of the new component.
ModulationDragDestComponent* ModulationDragDestComponent::Create(const XmlNode* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared)
{
    return new ModulationDragDestComponent(name, node, shared);
}

// The editor may be declared after this component, so its name is looked up once the view is
// complete.
void ModulationDragDestComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    InitSourceEditorRef(shared);
}

// The hover signal is made at the first request, and later requests register the same object
// again. While nobody has asked for it the pointer is null and the hover callbacks skip it. Other
// names go to SmartComponent.
bool ModulationDragDestComponent::RegisterSignalImpl(const std::string& name)
{
    if (name == "MouseIsOverGroup")
    {
        if (mMouseIsOverGroupSignal == nullptr)
            return EnsureSignal(mMouseIsOverGroupSignal, name, e_void_int);
        RegisterSignal(name, e_void_int, mMouseIsOverGroupSignal.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(name);
}

// The base runs first, so a slot that receives the 1 already finds IsMouseOverGroup true.
void ModulationDragDestComponent::OnMouseEnterGroup(const juce::MouseEvent& e)
{
    ModulationDragDest::OnMouseEnterGroup(e);
    if (mMouseIsOverGroupSignal != nullptr)
        DeclarativeUI::GuardCallback("ModulationDragDestComponent::OnMouseEnterGroup",
                                     [&] { (*mMouseIsOverGroupSignal)(1); });
}

// In the same order as on entry: the close is armed and the flag cleared before the 0 goes out.
void ModulationDragDestComponent::OnMouseExitGroup(const juce::MouseEvent& e)
{
    ModulationDragDest::OnMouseExitGroup(e);
    if (mMouseIsOverGroupSignal != nullptr)
        DeclarativeUI::GuardCallback("ModulationDragDestComponent::OnMouseExitGroup",
                                     [&] { (*mMouseIsOverGroupSignal)(0); });
}

} // namespace Brenvik::JuceBrenvikLib
