#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class MessageManager;
class MessageManagerControlled;
struct ParametersAttributes;
class Tooltip;

// Decides when, where and with which text the tooltips of the widgets it
// watches are shown, through a display it does not own: the message
// manager (bottom bar and tooltip box) or the tooltip bubble. While a
// tooltip shows it is refreshed every 50 ms, so values that change under a
// resting mouse show up. Message thread only.
template <typename T> class TooltipManager : public juce::Timer, public DeclarativeUI::ISmartComponentListener
{
public:
    using Registrations = std::map<DeclarativeUI::SmartComponent*, T*>;
    static constexpr int kRefreshMs = 50;
    static constexpr int kHideDelayMs = 50;

    explicit TooltipManager(juce::Component* display);
    ~TooltipManager() override;

    void timerCallback() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    virtual void ShowTooltip(T* registered) = 0;

    // Stops the refresh and hides what shows: the message manager clears
    // its tooltip, the bubble fades out after delayMs.
    void HideTooltip(int delayMs = kHideDelayMs);

    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    const Registrations& GetRegistrations() const { return mRegistrations; }
    DeclarativeUI::SmartComponent* GetCurrentComponent() const { return mCurrentComponent; }
    juce::Component* GetDisplay() const { return mDisplay; }
    // The message manager tooltips show through (the linked one when the
    // display has one); null when the display is the bubble.
    MessageManager* GetDisplayTarget() const;

protected:
    // Shows at once, with the refresh following.
    void ShowNow(DeclarativeUI::SmartComponent* component);
    // Marks the target's box pending as pending says and, when it is,
    // anchors the box at component and restarts its reveal delay.
    void PrepareTooltipBox(MessageManager& target, DeclarativeUI::SmartComponent* component, bool pending);

    bool mEnabled = true;
    Registrations mRegistrations;
    DeclarativeUI::SmartComponent* mCurrentComponent = nullptr;
    juce::Component* mDisplay = nullptr;
};

// The free texts of the widgets' "tooltip" attributes.
class TextTooltipManager : public TooltipManager<DeclarativeUI::SmartComponent>
{
public:
    explicit TextTooltipManager(juce::Component* display) : TooltipManager(display) {}

    // Watches a widget with a tooltip text; once.
    void AddComponent(DeclarativeUI::SmartComponent* component);

    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void ShowTooltip(DeclarativeUI::SmartComponent* component) override;
};

// The names and values of the parameters behind parameter-bound widgets, in
// the bottom bar and the message manager's box.
class ParamTooltipManager : public TooltipManager<IViewControlled>
{
public:
    explicit ParamTooltipManager(juce::Component* display = nullptr) : TooltipManager(display) {}

    // Applies the widget's tooltip settings to its binding and watches the
    // component; nothing without a manager or with "param-tooltip" off. A
    // component keeps its first binding.
    static void AddComponent(DeclarativeUI::SmartComponent* component, IViewControlled& binding,
                             ParamTooltipManager* manager, const ParametersAttributes& attributes);

    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void ShowTooltip(IViewControlled* view) override;
    void onSmartComponentMouseMove(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;

    // The widget's binding shown in the bar and, with a controlled manager,
    // described by the engine.
    void ShowParameterTooltip(DeclarativeUI::SmartComponent* component);

private:
    IViewControlled* FindView(DeclarativeUI::SmartComponent* component) const;

    std::vector<TooltipLine> mPopupLines;
    std::vector<TooltipLine> mDescriptionLines;
};

// The floating bubble of the text tooltips: a desktop window of its own that
// points at the hovered widget and fades out by itself after a scheduled
// hide (checked every 77 ms).
class Tooltip : public juce::BubbleComponent, public juce::Timer
{
public:
    static constexpr int kCheckPeriodMs = 77;
    static constexpr int kFadeMs = 150;
    static constexpr float kMaxTextWidth = 256.0f;

    Tooltip();
    ~Tooltip() override;

    // Lays the text out (wrapping at 256 pixels) and shows the bubble beside
    // target; a scheduled hide stays scheduled.
    void ShowText(const std::string& text, juce::Component* target);
    // Hides at now + delayMs; a delay of 0 or less schedules nothing.
    void ScheduleHide(int delayMs);

    void mouseDown(const juce::MouseEvent& e) override;
    void getContentSize(int& width, int& height) override;
    void paintContent(juce::Graphics& g, int width, int height) override;
    void timerCallback() override;

    bool IsHideScheduled() const { return mHideScheduled; }
    // The millisecond counter the hide is measured on; tests drive it.
    void SetClock(std::function<juce::uint32()> clock) { mClock = std::move(clock); }

private:
    juce::TextLayout mLayout;
    juce::uint32 mHideTime = 0;
    bool mHideScheduled = false;
    std::function<juce::uint32()> mClock;
};

// A widget ("paramtext") that shows the value text of one parameter and
// follows its changes: a text held as data verbatim, a number formatted with
// its unit.
class ParamTextDisplay : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    ParamTextDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     uint32_t paramId);

    // Throws CException when the element names no parameter.
    static ParamTextDisplay* Create(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);

    // Shows the value again once the view XML has been read: reading the
    // text attributes clears the text shown at creation.
    void UpdateAfterChildrenLoading() override;
    void ParamChanged(uint32_t paramId) override;
};

} // namespace Brenvik::JuceBrenvikLib
