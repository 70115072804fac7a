/*
 * Turns mouse events on widgets into tooltips. The managers listen to registered components,
 * remember the one under the mouse in mCurrentComponent and show its text at once, then again on a
 * timer so that a changing value stays current. Output goes to a message manager when the display
 * resolves to one, as a message and a popup box, while plain texts can otherwise use a
 * free-standing bubble that hides itself after a delay. With a MessageManagerControlled display,
 * parameter tooltips are driven by the mouse events themselves instead of the timer. A small text
 * component showing a parameter's value completes the code.
 */
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/WindowRepaintRest.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Tooltip work runs inside toolkit callbacks: nothing may escape.
template <typename Call> void GuardTooltipCall(const char* where, Call&& call)
{
    try
    {
        call();
    }
    catch (const std::exception& exception)
    {
        BRENVIK_LOG("gui", kLogError, where, ": ", exception.what());
    }
}

// Separators go between entries only: "A" and "B" give "A, B", and an empty list gives an empty
// string.
std::string JoinTooltipTexts(const std::vector<std::string>& texts)
{
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i)
        joined += (i == 0 ? "" : ", ") + texts[i];
    return joined;
}

} // namespace

// ---- TooltipManager ----

template <typename T>
TooltipManager<T>::TooltipManager(juce::Component* display)
    : ISmartComponentListener("Tooltip_Listener"), mDisplay(display)
{
}

template <typename T> TooltipManager<T>::~TooltipManager()
{
    HideTooltip(kHideDelayMs);
    // The loop runs over a copy, so a listener call that comes back and erases a registration
    // cannot break the iteration.
    const Registrations registrations = mRegistrations;
    mRegistrations.clear();
    for (const auto& [component, registered] : registrations)
        component->RemoveListener(this);
}

// Null means that the display is no message manager or that it names no target. Callers take this
// as the sign to use the bubble or to do nothing.
template <typename T> MessageManager* TooltipManager<T>::GetDisplayTarget() const
{
    auto* manager = dynamic_cast<MessageManager*>(mDisplay);
    return manager != nullptr ? manager->GetDisplayTarget() : nullptr;
}

// Also called directly by ShowNow, not just by the timer. It restarts the timer on every normal
// path, so the refresh goes on until HideTooltip stops it, and a failed show is logged and tried
// again at the next tick.
template <typename T> void TooltipManager<T>::timerCallback()
{
    if (mCurrentComponent != nullptr)
    {
        const auto found = mRegistrations.find(mCurrentComponent);
        if (found != mRegistrations.end())
            GuardTooltipCall("TooltipManager::timerCallback", [&] { ShowTooltip(found->second); });
        else
            BRENVIK_LOG_AT("gui", kLogError, "Component ", mCurrentComponent->getName().toStdString(),
                           " not found in map, should never happen");
    }
    startTimer(kRefreshMs);
}

template <typename T> void TooltipManager<T>::ShowNow(SmartComponent* component)
{
    mCurrentComponent = component;
    timerCallback();
}

template <typename T>
void TooltipManager<T>::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != nullptr && component->HidesTooltipOnClick())
    {
        // The tooltip never covers an opened list.
        HideTooltip(kHideDelayMs);
        // HideTooltip gives a bubble a delay before it disappears. Here the display has to be gone
        // immediately, so it is made invisible as well.
        if (mDisplay != nullptr)
            mDisplay->setVisible(false);
        mCurrentComponent = nullptr;
        return;
    }
    ShowNow(component);
}

template <typename T>
void TooltipManager<T>::onSmartComponentDoubleClicked(SmartComponent* component, const juce::MouseEvent&)
{
    ShowNow(component);
}

template <typename T>
void TooltipManager<T>::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent&)
{
    // Drags arrive in quick succession. While the timer runs its ticks do the updating, and
    // restarting it on each event would keep pushing the next tick away. The first drag only
    // starts the timer, so the text follows one period later.
    if (isTimerRunning())
        return;
    mCurrentComponent = component;
    startTimer(kRefreshMs);
}

template <typename T>
void TooltipManager<T>::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    ShowNow(component);
}

template <typename T>
void TooltipManager<T>::onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&)
{
    HideTooltip(kHideDelayMs);
}

// The component is on its way out, so the pointer serves only as a key and no listener is removed
// from it. The tooltip is hidden whichever registered component goes.
template <typename T> void TooltipManager<T>::onSmartComponentDeleted(SmartComponent* component)
{
    HideTooltip(kHideDelayMs);
    mRegistrations.erase(component);
}

template <typename T> void TooltipManager<T>::HideTooltip(int delayMs)
{
    // Stopped before the early return, so the refresh ends even when no component is current.
    stopTimer();
    if (mCurrentComponent == nullptr)
        return;
    // The delay counts only for the bubble; a message manager is cleared right away. The current
    // component is reset last, because it tells this method that there is something to hide.
    if (MessageManager* target = GetDisplayTarget())
        target->ClearTooltip();
    else if (auto* bubble = dynamic_cast<Tooltip*>(mDisplay))
        bubble->ScheduleHide(delayMs);
    mCurrentComponent = nullptr;
}

// Without a pending popup the box keeps its position and timer. With one, the box is anchored to
// the component and its timer starts over, so moving to a new widget waits that widget's full
// delay.
template <typename T>
void TooltipManager<T>::PrepareTooltipBox(MessageManager& target, SmartComponent* component, bool pending)
{
    target.SetPopupPending(pending);
    if (!pending)
        return;
    target.AnchorTooltipPopup(component);
    TooltipComponent& box = target.GetTooltipBox();
    box.stopTimer();
    box.startTimer(component->GetTooltipDelayMs());
}

// The template's members are defined in this source file, so other sources can link only against
// the types instantiated here. A manager for a further type needs its own line.
template class TooltipManager<SmartComponent>;
template class TooltipManager<IViewControlled>;

// ---- TextTooltipManager ----

void TextTooltipManager::AddComponent(SmartComponent* component)
{
    // The order of the tests matters: the component is registered only after it proved non-null
    // and to have a text. A second registration fails in emplace, so the listener is not added
    // twice. A text set later does not register the component by itself.
    if (component == nullptr || component->GetTooltipText().empty() ||
        !mRegistrations.emplace(component, component).second)
        return;
    component->AddListener(this);
}

void TextTooltipManager::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent& e)
{
    if (MessageManager* target = GetDisplayTarget(); target != nullptr && target->IsTextPopupActive())
    {
        // An unregistered component passes false, which withdraws the pending state instead of
        // leaving the previous widget's popup waiting.
        const bool registered = mRegistrations.count(component) != 0;
        PrepareTooltipBox(*target, component, registered);
    }
    TooltipManager::onSmartComponentMouseEnter(component, e);
}

void TextTooltipManager::onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&)
{
    HideTooltip(kHideDelayMs);
}

void TextTooltipManager::ShowTooltip(SmartComponent* component)
{
    if (!mEnabled || component == nullptr)
        return;
    // Read anew at every refresh, so a text changed while the mouse rests on the widget shows up
    // at the next tick.
    const std::string& text = component->GetTooltipText();
    if (MessageManager* target = GetDisplayTarget())
    {
        target->ShowTooltipMessage(text);
        // The message goes out in any case; only the popup depends on the target's text popup
        // setting.
        if (!target->IsTextPopupActive())
            return;
        TooltipLine line;
        line.text = text;
        line.colour = target->GetPopupTextColour().getARGB();
        target->ShowTooltipPopup({line}, component->GetTooltipContainer());
    }
    else if (auto* bubble = dynamic_cast<Tooltip*>(mDisplay))
    {
        bubble->ShowText(text, component);
    }
}

// ---- ParamTooltipManager ----

void ParamTooltipManager::AddComponent(SmartComponent* component, IViewControlled& binding,
                                       ParamTooltipManager* manager, const ParametersAttributes& attributes)
{
    if (manager == nullptr || !attributes.paramTooltip)
        return;
    // The value 2 leaves the binding's own popup setting alone, 1 switches it on and any other
    // value switches it off.
    if (attributes.paramTooltipPopup != 2)
        binding.SetTooltipPopup(attributes.paramTooltipPopup == 1);
    binding.SetTooltipDesc(attributes.paramTooltipDesc);
    // The binding has its settings by now, so a null component or a repeated one still updates
    // them and only skips the listener.
    if (component == nullptr || !manager->mRegistrations.emplace(component, &binding).second)
        return;
    component->AddListener(manager);
}

// A component that is itself a view wins over the map; the map serves plain widgets that were
// registered with a separate binding.
IViewControlled* ParamTooltipManager::FindView(SmartComponent* component) const
{
    if (auto* view = dynamic_cast<IViewControlled*>(component))
        return view;
    const auto found = mRegistrations.find(component);
    return found != mRegistrations.end() ? found->second : nullptr;
}

void ParamTooltipManager::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent& e)
{
    MessageManager* target = GetDisplayTarget();
    if (target == nullptr)
        return;
    // The box is prepared before anything is shown, so its pending state and anchor already belong
    // to this component when ShowTooltip hands over the lines.
    if (target->IsPopupActive())
    {
        const auto found = mRegistrations.find(component);
        PrepareTooltipBox(*target, component,
                          found != mRegistrations.end() && found->second->IsTooltipPopup());
    }
    if (dynamic_cast<MessageManagerControlled*>(target) != nullptr)
        ShowParameterTooltip(component);
    else
        TooltipManager::onSmartComponentMouseEnter(component, e);
}

void ParamTooltipManager::ShowParameterTooltip(SmartComponent* component)
{
    IViewControlled* view = FindView(component);
    if (view == nullptr || !view->IsTooltipEnabled())
        return;
    // Set before the call because ShowTooltip falls back to it when the view has no component of
    // its own. A disabled view returns earlier and leaves the former component current.
    mCurrentComponent = component;
    GuardTooltipCall("ParamTooltipManager::ShowParameterTooltip",
                     [&]
                     {
                         ShowTooltip(view);
                         if (auto* controlled = dynamic_cast<MessageManagerControlled*>(GetDisplayTarget()))
                             controlled->SetDisplayedParameter(view);
                     });
}

// Moves count only while a component is current, so a move after the exit does not bring the text
// back.
void ParamTooltipManager::onSmartComponentMouseMove(SmartComponent* component, const juce::MouseEvent&)
{
    if (dynamic_cast<MessageManagerControlled*>(GetDisplayTarget()) != nullptr &&
        mCurrentComponent != nullptr)
        ShowParameterTooltip(component);
}

void ParamTooltipManager::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& e)
{
    MessageManager* target = GetDisplayTarget();
    if (target == nullptr)
        return;
    // Dragging cancels a box that is not revealed yet.
    target->GetTooltipBox().StopDelay();
    if (dynamic_cast<MessageManagerControlled*>(target) != nullptr)
        ShowParameterTooltip(component);
    else
        TooltipManager::onSmartComponentMouseDrag(component, e);
}

void ParamTooltipManager::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent&)
{
    auto* controlled = dynamic_cast<MessageManagerControlled*>(GetDisplayTarget());
    if (controlled == nullptr)
    {
        HideTooltip(kHideDelayMs);
        return;
    }
    // The exit of an old widget can arrive after the enter of the next. If B is current when A
    // reports its exit, the call is ignored and B's text stays.
    if (component != mCurrentComponent)
        return;
    IViewControlled* view = FindView(component);
    if (view == nullptr || !view->IsTooltipEnabled())
        return;
    mCurrentComponent = nullptr;
    GuardTooltipCall("ParamTooltipManager::onSmartComponentMouseExit",
                     [&]
                     {
                         // A null view makes ShowTooltip clear the target. The displayed parameter
                         // is reset separately, since with tooltips disabled ShowTooltip returns
                         // without clearing.
                         ShowTooltip(nullptr);
                         controlled->SetDisplayedParameter(nullptr);
                     });
}

// Clearing comes before the popup check, so a null or disabled view empties the target even while
// its popups are inactive. Message and popup are independent: a view may ask for one, both or
// neither.
void ParamTooltipManager::ShowTooltip(IViewControlled* view)
{
    MessageManager* target = GetDisplayTarget();
    if (!mEnabled || target == nullptr)
        return;
    if (view == nullptr || !view->IsTooltipEnabled())
    {
        target->ClearTooltip();
        return;
    }
    if (!target->IsPopupActive())
        return;
    const int32_t mode = target->GetShowDescription();
    SmartComponent* widget = view->GetComponent() != nullptr ? view->GetComponent() : mCurrentComponent;
    if (view->IsTooltipDesc())
    {
        if (mode == 1)
            view->GetDescriptionTooltipLines(mDescriptionLines);
        else
            view->GetTooltipLines(mDescriptionLines);
        const bool namesOnly = widget != nullptr && widget->GetTooltipDisplayOnlyParamName();
        // For the title "Cutoff" and the text "1250 Hz", mode 0 gives "Cutoff" and the other modes
        // "Cutoff: 1250 Hz". An empty text drops the colon too, and a widget that wants only the
        // name gets the mode 0 form.
        std::vector<std::string> rendered;
        for (const TooltipLine& line : mDescriptionLines)
            rendered.push_back(line.text.empty() || mode == 0 || namesOnly ? line.title
                                                                           : line.title + ": " + line.text);
        std::string text = JoinTooltipTexts(rendered);
        if (mode == 2)
        {
            // The buffer can be filled again because text already holds its own copy. With the
            // description "Low pass", "Cutoff: 1250 Hz" becomes "Cutoff: 1250 Hz [Low pass]",
            // while a MessageManagerControlled target gets "Low pass" alone. An empty description
            // leaves the text as it was.
            view->GetDescriptionTooltipLines(mDescriptionLines);
            std::vector<std::string> values;
            for (const TooltipLine& line : mDescriptionLines)
                values.push_back(line.text);
            const std::string extra = JoinTooltipTexts(values);
            if (!extra.empty())
                text = dynamic_cast<MessageManagerControlled*>(target) != nullptr ? extra
                                                                                  : text + " [" + extra + "]";
        }
        target->ShowTooltipMessage(text);
    }
    if (view->IsTooltipPopup())
    {
        view->GetTooltipLines(mPopupLines);
        target->ShowTooltipPopup(mPopupLines, widget != nullptr ? widget->GetTooltipContainer() : nullptr);
    }
}

// ---- Tooltip ----

Tooltip::Tooltip() : mClock([] { return juce::Time::getMillisecondCounter(); })
{
    setAlwaysOnTop(true);
    setComponentEffect(nullptr);
    setVisible(false);
}

Tooltip::~Tooltip()
{
    stopTimer();
}

void Tooltip::ShowText(const std::string& text, juce::Component* target)
{
    juce::AttributedString attributed;
    attributed.append(juce::String::fromUTF8(text.c_str()), juce::Font(14.0f));
    attributed.setLineSpacing(0.0f);
    attributed.setWordWrap(juce::AttributedString::byWord);
    attributed.setJustification(juce::Justification::centred);
    // The layout must exist before setPosition, which asks getContentSize for the bubble's size.
    // The height limit is so large that only the width makes the text wrap.
    mLayout.createLayout(attributed, kMaxTextWidth, 10000000.0f);
    setPosition(target, 15, 10);
    toFront(false);
    WindowRepaintRest::Wake();
    // As a temporary window that ignores key presses, and raised without taking focus, the bubble
    // leaves the keyboard with the window the user is working in.
    addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    setVisible(true);
    repaint();
}

// A delay of zero or less cancels a pending hide, and the bubble stays. A new positive delay
// replaces the old deadline; a running timer needs no restart, since each tick compares the clock
// with the deadline.
void Tooltip::ScheduleHide(int delayMs)
{
    mHideScheduled = delayMs > 0;
    mHideTime = mHideScheduled ? mClock() + static_cast<juce::uint32>(delayMs) : 0;
    if (!isTimerRunning())
        startTimer(kCheckPeriodMs);
}

// A click on the bubble drops the pending hide, so it stays open until another hide is scheduled.
void Tooltip::mouseDown(const juce::MouseEvent&)
{
    mHideScheduled = false;
    mHideTime = 0;
    if (!isTimerRunning())
        startTimer(kCheckPeriodMs);
}

void Tooltip::getContentSize(int& width, int& height)
{
    // The 16 extra pixels give about 8 on each side, because the layout is drawn centred in the
    // full area. They also cover the cut fraction: a layout 100.6 wide gives 116.
    width = static_cast<int>(mLayout.getWidth()) + 16;
    height = static_cast<int>(mLayout.getHeight()) + 16;
}

void Tooltip::paintContent(juce::Graphics& g, int width, int height)
{
    g.setColour(findColour(juce::TooltipWindow::textColourId));
    mLayout.draw(g,
                 juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}

void Tooltip::timerCallback()
{
    if (!mHideScheduled)
        return;
    // Wrap-safe: the counter turns over after 49 days.
    if (static_cast<juce::int32>(mClock() - mHideTime) <= 0)
        return;
    stopTimer();
    mHideScheduled = false;
    if (isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut(this, kFadeMs);
    setVisible(false);
}

// ---- ParamTextDisplay ----

ParamTextDisplay::ParamTextDisplay(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
}

ParamTextDisplay* ParamTextDisplay::Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    int32_t id = parameters.id;
    // A single id comes first, then the first entry of the list: id -1 with the list 7, 8 gives 7.
    // If both are missing the id stays negative and the cast below would turn it into a huge
    // number, hence the exception.
    if (id < 0 && !parameters.ids.empty())
        id = static_cast<int32_t>(parameters.ids.front());
    if (id < 0)
        throw CException(name + ": a paramtext needs a parameter (param)", "ParamTextDisplay", __LINE__);
    // Held by a unique_ptr until the end, so an exception on the way frees it. After release the
    // caller has the raw pointer and must take care of it.
    auto display = std::make_unique<ParamTextDisplay>(name, shared.mGenerator, static_cast<uint32_t>(id));
    display->ParamChanged(static_cast<uint32_t>(id));
    return display.release();
}

void ParamTextDisplay::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The text was already set in Create; it is read again here so that it matches the parameter's
    // state once loading is done.
    ParamChanged(static_cast<uint32_t>(GetParamIdFromIdx(0)));
}

// The id passed in is ignored and the text comes from the view's own controller. If reading it
// throws a standard exception, the error is logged and the old text stays.
void ParamTextDisplay::ParamChanged(uint32_t)
{
    GuardTooltipCall("ParamTextDisplay::ParamChanged",
                     [&]
                     {
                         IParameterController& controller = GetParameterController(-1);
                         SetText(controller.IsDataParam() ? controller.GetDataAsText()
                                                          : controller.GetValueText());
                         repaint();
                     });
}

} // namespace Brenvik::JuceBrenvikLib
