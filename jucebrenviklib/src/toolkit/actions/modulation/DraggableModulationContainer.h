#pragma once

#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The area in which modulation sources are dragged: the drag sources below
// it start their drags in it and emit its "FocusedSrc"(source) through it.
// Element "draggable_modulation_container". Message thread only.
class DraggableModulationContainer : public DeclarativeUI::SmartComponent, public juce::DragAndDropContainer
{
public:
    // A drag source that the container hands itself to.
    class Member
    {
    public:
        virtual void SetContainer(DraggableModulationContainer* container) = 0;

    protected:
        ~Member() = default;
    };

    explicit DraggableModulationContainer(const std::string& name);
    ~DraggableModulationContainer() override;

    // Hands the container to every drag source recorded below it.
    void UpdateAfterChildrenLoading() override;
    // The drag sources recorded below root, depth first.
    static std::vector<Member*> CollectMembers(const DeclarativeUI::SmartComponent& root);

    void EmitFocusedSrc(int source);

    // The toolkit's calls at the start and end of every drag in the container.
    // While a modulation source is dragged, every drop target below the
    // container shows that it takes it.
    void dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& details) override;
    // Tells the dragged source that its drag ended.
    void dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details) override;

private:
    void HighlightDropTargets(bool on);

    boost::signals2::signal<void(int)> mFocusedSrcSignal;
};

} // namespace Brenvik::JuceBrenvikLib
