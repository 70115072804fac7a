/*
 * Declares a button that takes part at both ends of a drag: it starts one for its own source and
 * notices others held over it. Display, container and editor are reached through pointers that
 * this class does not delete. GetDisplay gives null until UpdateAfterChildrenLoading has adopted a
 * display, and GetDestinationEditor gives null until InitAfterAllGUILoaded has found an editor.
 * The drag state then moves through the mouse handlers, the two timers and DragEnded.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/DraggableModulationContainer.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/IDragSource.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/IModulationEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

class DestinationEditorBase;
class ModulationDragSourceDisplay;

// A button that stands for one modulation source: resting the mouse on it
// opens its destination editor; pressing and moving it for 150 ms drags the
// source inside the enclosing container; another source held over it for
// 300 ms emits "IsDraggedOverByASource". Element "modulation_drag_source".
// Message thread only.
class ModulationDragSource : public Button,
                             public IDragSource,
                             public IModulationEditor::OwnerComp,
                             public MouseEnterGroup,
                             public juce::MultiTimer,
                             public juce::DragAndDropTarget,
                             public DraggableModulationContainer::Member
{
public:
    // Both timers share timerCallback, which tells them apart by id. The first runs on the source
    // being pressed, the second on a source that another one is held over.
    enum TimerId : int
    {
        kStartDragTimer = 0,
        kDraggedOverTimer = 1,
    };
    static constexpr int kStartDragDelayMs = 150;
    static constexpr int kDraggedOverDelayMs = 300;

    // Throws CException on a missing or too big "source-index".
    ModulationDragSource(const std::string& name, const XmlNode* node, DeclarativeUI::SShared& shared);
    ~ModulationDragSource() override;
    static ModulationDragSource* Create(const XmlNode* node, const std::string& name,
                                        DeclarativeUI::SShared& shared);

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // Adopts the one display laid out inside; throws CException for several.
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;

    int32_t GetSourceIndex() override { return mSourceIndex; }
    // Can be called without a mouseUp; it resets the drag state but emits neither IsDragging nor
    // StopDragging.
    void DragEnded() override;
    bool IsDraggedOver(juce::Component* component) override;
    void OnMouseEnterGroup(const juce::MouseEvent& e) override;
    void OnMouseExitGroup(const juce::MouseEvent& e) override;
    void timerCallback(int timerId) override;
    juce::Rectangle<int> GetBounds() override;
    // True between OnMouseEnterGroup and OnMouseExitGroup; mouseEnter and mouseExit do not touch
    // it.
    bool IsMouseOverGroup() override { return mGroupHovered; }
    int32_t GetIndex() override { return mSourceIndex; }
    juce::Component* GetComponent() override { return this; }
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails&) override {}
    void SetContainer(DraggableModulationContainer* container) override { mContainer = container; }

    DraggableModulationContainer* GetContainer() const { return mContainer; }
    ModulationDragSourceDisplay* GetDisplay() const { return mDisplay; }
    DestinationEditorBase* GetDestinationEditor() const;
    bool IsDragging() const { return mDragging; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;

private:
    void StartDrag();
    void EmitInt(const std::unique_ptr<boost::signals2::signal<void(int)>>& signal, int value);
    void EmitVoid(const std::unique_ptr<boost::signals2::signal<void()>>& signal);

    // Holds 0 to 255 and widens to int32_t in the getters, so a source can't report the -1 that
    // means no focus.
    uint8_t mSourceIndex = 0;
    std::string mDestinationEditorName;
    bool mShowDisplayOnHover = false;
    ModulationDragSourceDisplay* mDisplay = nullptr;
    // Null until SetContainer gives one; focus signals and the JUCE drag are skipped while it is
    // null.
    DraggableModulationContainer* mContainer = nullptr;
    // Held as a plain component because DestinationEditorBase is merely forward-declared here;
    // GetDestinationEditor casts it back. It turns null when the editor is deleted.
    juce::Component::SafePointer<juce::Component> mDestinationEditor;
    bool mGroupHovered = false;
    bool mDragging = false;
    // Local to this component and updated while mDragging is true; IsDraggedOver ignores it
    // outside a drag.
    juce::Point<int> mLastDragPosition;
    // This signal and the three below stay null until RegisterSignalImpl is asked for their names.
    std::unique_ptr<boost::signals2::signal<void(int)>> mIsDraggingSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mStartDraggingSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mStopDraggingSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mIsDraggedOverSignal;
};

} // namespace Brenvik::JuceBrenvikLib
