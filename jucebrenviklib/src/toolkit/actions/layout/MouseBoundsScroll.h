#pragma once

#include <string>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}
class IMouseBoundsScrollComp;
class TimeRuler;

// Scrolls a zoomed time ruler while a point of an envelope editor that
// shares the ruler's horizontal coordinates is dragged towards or past an
// edge of the visible window: every 33 ms the ruler moves by the distance by
// which the point lies outside the window, and the point's drag origin moves
// with it so that the point stays under the mouse. Element
// "mouseboundsscroll". Message thread only.
class MouseBoundsScroll : public DeclarativeUI::ISmartComponentListener, public juce::Timer
{
public:
    static constexpr int kStepIntervalMs = 33;

    MouseBoundsScroll(const std::string& name, DeclarativeUI::SmartComponent& draggedWidget,
                      IMouseBoundsScrollComp& dragged, TimeRuler& ruler);
    ~MouseBoundsScroll() override;

    // Throws CException when a widget is missing or of another kind.
    static MouseBoundsScroll* Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    // One scroll step.
    void timerCallback() override;

    // Pixels the ruler should move now, positive to the right, held so that
    // the ruler never leaves the window.
    int ComputeScrollAmount() const;
    int GetScrollAmount() const { return mScrollAmount; }

private:
    // The dragged editor, null once it is gone.
    IMouseBoundsScrollComp* Dragged() const;
    void Step();

    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mListened;
    IMouseBoundsScrollComp* mDragged = nullptr;
    juce::Component::SafePointer<TimeRuler> mRuler;
    int mScrollAmount = 0;
    bool mInStep = false;
};

} // namespace Brenvik::JuceBrenvikLib
