#pragma once

#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

class ISlider;
class Slider;

// Sets a group of buttons or sliders in one gesture: a press on one child
// and a drag across the others. Buttons passed over take the pressed one's
// state; sliders passed over are pressed in turn at the pointer, so that a
// row of them can be drawn like a curve. Message thread only.
class ClickAndDragSelector : public DeclarativeUI::ISmartComponentListener
{
public:
    ClickAndDragSelector(const std::string& name, DeclarativeUI::SmartComponent* parent);
    ~ClickAndDragSelector() override = default;

    // Builds one from its "click_and_drag_selector" element (a const
    // XmlNode*); throws CException on any fault. The caller owns the result.
    static ClickAndDragSelector* Create(const void* node, const std::string& name,
                                        DeclarativeUI::SShared& shared);

    // Finds componentName below the parent, checks that it clicks on press
    // and listens to it. Throws CException.
    void AddChild(const std::string& componentName);

    const std::vector<DeclarativeUI::SmartComponent*>& GetChildren() const { return mChildren; }
    float GetDragValue() const { return mDragValue; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    // The button or slider at a point of the parent, looking up from the
    // deepest component there.
    template <typename Kind> Kind* FindAt(juce::Point<int> point) const;
    void DragButtons(DeclarativeUI::SmartComponent& pressed, juce::Point<int> point);
    // The slider the drag acts on now (pressed, one under the pointer, one
    // in the pressed row or column, or the last one) is pressed at the
    // pointer. current and visited are the bookkeeping of that kind.
    template <typename Kind>
    void DragSliders(Kind& pressed, const juce::MouseEvent& e, juce::Point<int> point, Kind*& current,
                     std::vector<Kind*>& visited);
    // Where a slider of the pressed one's row (or column) lies when the
    // pointer strays off it: the pointer across, the press along.
    juce::Point<int> ProbePoint(const Slider& pressed, const juce::MouseEvent& e) const;
    juce::Point<int> ProbePoint(const ISlider& pressed, const juce::MouseEvent& e) const;

    DeclarativeUI::SmartComponent* mParent = nullptr;
    std::vector<DeclarativeUI::SmartComponent*> mChildren;
    bool mSwitched = false;
    float mDragValue = -1.0f;
    bool mInMouseUp = false;
    // Set while the selector presses a slider itself: that press is not a
    // new gesture.
    bool mPressing = false;
    Slider* mCurrentSlider = nullptr;
    std::vector<Slider*> mVisitedSliders;
    ISlider* mCurrentISlider = nullptr;
    std::vector<ISlider*> mVisitedISliders;
};

} // namespace Brenvik::JuceBrenvikLib
