#pragma once

#include <cstdint>
#include <string>

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A plain widget of the view that emits "IsDraggedOverByASource" once a
// modulation source has been held over it for the delay, so that the view
// can, say, switch to the page that holds the wanted destination during the
// drag. W is its widget kind: Button, SmartComponentMouseGroup or
// SmartComponent. Element "modulation-drag-target". Message thread only.
template <typename W>
class ModulationDragTargetT : public W, public juce::DragAndDropTarget, public juce::Timer
{
public:
    static constexpr int kDefaultDelayMs = 300;

    template <typename... Args> explicit ModulationDragTargetT(int32_t timerDelayMs, Args&&... widgetArgs);
    ~ModulationDragTargetT() override;

    void timerCallback() override;
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails& details) override;
    void itemDragEnter(const juce::DragAndDropTarget::SourceDetails& details) override;
    void itemDragExit(const juce::DragAndDropTarget::SourceDetails& details) override;
    void itemDropped(const juce::DragAndDropTarget::SourceDetails&) override {}

    int32_t GetTimerDelay() const { return mTimerDelayMs; }

private:
    void Emit();

    boost::signals2::signal<void()> mIsDraggedOverSignal;
    int32_t mTimerDelayMs = kDefaultDelayMs;
};

// Creates the drag target that "view" names. Throws CException on another
// "view" or a bad "timer-delay".
DeclarativeUI::SmartComponent* CreateModulationDragTarget(const XmlNode* node, const std::string& name,
                                                          DeclarativeUI::SShared& shared);

} // namespace Brenvik::JuceBrenvikLib
