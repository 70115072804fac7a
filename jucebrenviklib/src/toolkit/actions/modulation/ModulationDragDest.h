#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/IModulationEditor.h"

namespace Brenvik::JuceBrenvikLib
{

class SourceEditorBase;
class WithModulationDisplay;

// The drop-target part of a widget that stands for one modulation
// destination: hovering it opens its source editor; a source dragged onto
// it is routed at once through that editor, undone when the drag leaves
// and kept when it is dropped. It knows the modulation displays below its
// owner so that the editors can show a routing there. Message thread only.
class ModulationDragDest : public juce::DragAndDropTarget,
                           public MouseEnterGroup,
                           public IModulationEditor::OwnerComp
{
public:
    // Throws CException on a null owner, a missing "source-editor-name" or a
    // bad "dest-index".
    ModulationDragDest(juce::Component* owner, const XmlNode* node, DeclarativeUI::SShared& shared);
    ~ModulationDragDest() override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    void OnMouseEnterGroup(const juce::MouseEvent& e) override;
    void OnMouseExitGroup(const juce::MouseEvent& e) override;

    int32_t GetIndex() override { return static_cast<int32_t>(mDestIndex); }
    bool IsMouseOverGroup() override { return mGroupHovered; }
    juce::Rectangle<int> GetBounds() override;
    virtual void ResetDisplays();
    // While a source is dragged every drop target shows that it takes one.
    virtual void SetDropHighlight(bool /*on*/) {}

    // Resolves the source editor, collects the displays below the owner and
    // registers with the editor; run once the whole view exists.
    void InitSourceEditorRef(DeclarativeUI::SShared& shared);

    const std::string& GetSourceEditorName() const { return mSourceEditorName; }
    SourceEditorBase* GetSourceEditor() const;
    uint32_t GetDestIndex() const { return mDestIndex; }
    const std::vector<WithModulationDisplay*>& GetDisplays() const { return mDisplays; }

private:
    // The editor when the drag's source is a modulation source; else null.
    SourceEditorBase* EditorForDrag(const SourceDetails& details) const;

    std::string mSourceEditorName;
    juce::Component::SafePointer<juce::Component> mSourceEditor;
    juce::Component* mOwner = nullptr;
    uint32_t mDestIndex = 0;
    bool mGroupHovered = false;
    std::vector<WithModulationDisplay*> mDisplays;

    JUCE_DECLARE_WEAK_REFERENCEABLE(ModulationDragDest)
};

// A plain component that carries a drop target; the widgets of the
// destination are laid out inside it. Element "modulation_drag_dest".
class ModulationDragDestComponent : public DeclarativeUI::SmartComponent, public ModulationDragDest
{
public:
    ModulationDragDestComponent(const std::string& name, const XmlNode* node, DeclarativeUI::SShared& shared);
    ~ModulationDragDestComponent() override;

    static ModulationDragDestComponent* Create(const XmlNode* node, const std::string& name,
                                               DeclarativeUI::SShared& shared);

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void OnMouseEnterGroup(const juce::MouseEvent& e) override;
    void OnMouseExitGroup(const juce::MouseEvent& e) override;
    juce::Component* GetComponent() override { return this; }
    // An outline in "drop-highlight-color" (the accent by default) around
    // the destination while a source is dragged.
    void SetDropHighlight(bool on) override;
    bool IsDropHighlighted() const { return mDropHighlight; }
    void paintOverChildren(juce::Graphics& g) override;

protected:
    bool RegisterSignalImpl(const std::string& name) override;

private:
    std::unique_ptr<boost::signals2::signal<void(int)>> mMouseIsOverGroupSignal;
    juce::Colour mDropHighlightColour{0xC0F29B38u};
    bool mDropHighlight = false;
};

} // namespace Brenvik::JuceBrenvikLib
