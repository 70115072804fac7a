/*
 * Routes tooltip text to a description label and a floating box, and signals 1 or 0 as text goes
 * up or is cleared. Setup runs in stages: construction registers the signal and slots, attributes
 * are read, the look is copied to the box once the parent is known, and the container and label
 * are looked up when the components exist. A running notice timer blocks plain texts and clearing.
 * The controlled variant adds a request loop: a timer tick writes the displayed parameter's id,
 * ParamChanged stores the reply in mDisplayedValue, and that string then decides which texts and
 * popups get through.
 */
#include "jucebrenviklib/src/toolkit/dialogs/MessageManager.h"

#include <limits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/Midi/AutoScrollLabel.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Log readers match the location the build error gives, which does not
// follow this file.
constexpr const char* kMessageManagerErrorLocation = "src/widgets/MessageManager";
// Becomes part of the exception text, "(src/widgets/MessageManager:66)", which a test compares as
// a whole. It stays 66 when code here moves.
constexpr int kMessageManagerNoParentLine = 66;

bool EndsWithAt(const std::string& text)
{
    // The empty check comes first because back() on an empty string is undefined.
    return !text.empty() && text.back() == '@';
}

} // namespace

MessageManager::MessageManager(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name), mTooltipBox(name + "_Popup", 1)
{
    // Clicks pass through the manager itself, while its children can still receive them.
    setInterceptsMouseClicks(false, true);
    mTooltipBox.setVisible(false);
    RegisterSignal<void(int)>("is-showing-tooltip", e_void_int, &mIsShowingTooltipSignal);
    // Accepts the text and does nothing with it, so a view can connect to this slot without
    // effect.
    RegisterSlot<void(const std::string&)>("show-msg-window", e_void_string, [](const std::string&) {});
    // The call is virtual when the slot fires, so a controlled manager runs its own
    // ShowTooltipMessage here.
    RegisterSlot<void(const std::string&)>("show-msg-notif", e_void_string,
                                           [this](const std::string& text) { ShowTooltipMessage(text); });
    RegisterSlot<void(int)>("ShowDescription", e_void_int, [this](int mode) { mShowDescription = mode; });
}

MessageManager::~MessageManager()
{
    stopTimer(kRefreshTimer);
    stopTimer(kNoticeTimer);
    mDescriptionLabel = nullptr;
    // The box is a member but may sit in the child list of mBoxContainer, which this manager does
    // not own, so it is taken out before the members are destroyed.
    if (juce::Component* parent = mTooltipBox.getParentComponent())
        parent->removeChildComponent(&mTooltipBox);
}

std::unique_ptr<MessageManager> MessageManager::Create(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // Either form selects the controlled manager: an attribute on the node or its predefined
    // style, or a child element of that name. The style is not searched for the child element.
    const bool controlled = XMLUtils::GetAttribute("multiple_params", node, style) != nullptr ||
                            node->first_node("multiple_params") != nullptr;
    if (!controlled)
        return std::make_unique<MessageManager>(kDefaultName);
    auto manager = std::make_unique<MessageManagerControlled>(kDefaultName, shared.mGenerator);
    const ParametersAttributes parameters = GetParametersAttributes(node, kDefaultName, shared, "param");
    manager->IViewControlled::InitFromXML(node, kDefaultName, shared, parameters, true);
    return manager;
}

void MessageManager::ReadMessageManagerAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    // Must run before UpdateAfterChildrenLoading, which copies the colours read here to the box,
    // and before InitAfterAllGUILoaded, which resolves the tooltip root. Here the root is kept as
    // a name, since the component it refers to may not exist yet.
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // It draws nothing and has no place of its own: only its look, which
    // the box copies, is read.
    InitDrawablesFromXML(node, style, shared, false, false);
    mShowDescription = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "show-description", node, style, 0, shared.mNumericConstants, std::numeric_limits<int32_t>::max());
    mPopupActive = XMLUtils::GetAttributeBool("popup-active", node, style, true, shared.mNumericConstants);
    mTextPopupActive =
        XMLUtils::GetAttributeBool("text-popup-active", node, style, false, shared.mNumericConstants);
    mPopupBgColour = AColour::GetOptionalColourAttribute("popup-bg-color", node, style, shared)
                         .value_or(juce::Colour(0xFF000000u));
    // Without the attribute the manager's own text colour stands in, so the look has to be read
    // first. The flag remembers that this was a fallback, and UpdateAfterChildrenLoading then
    // takes the text colour again in case it has changed since.
    const std::optional<juce::Colour> text =
        AColour::GetOptionalColourAttribute("popup-text-color", node, style, shared);
    mPopupTextColourSet = text.has_value();
    mPopupTextColour = text.value_or(GetTextColour());
    mTooltipRoot = XMLUtils::GetAttributeWithConstants(shared, "tooltip-root", {}, node, style);
}

void MessageManager::parentHierarchyChanged()
{
    // Runs on changes anywhere up the hierarchy, so the cached parent is looked up again each
    // time. Without a parent, or under one that is not a SmartComponent, the cast gives null, and
    // plain texts and popups are then dropped.
    SmartComponent::parentHierarchyChanged();
    mParentComponent = dynamic_cast<SmartComponent*>(getParentComponent());
}

void MessageManager::UpdateAfterChildrenLoading()
{
    mParentComponent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (mParentComponent == nullptr)
        throw CException("The parent component of toplevel " + getName().toStdString() +
                             " should be a smartcomponent",
                         kMessageManagerErrorLocation, kMessageManagerNoParentLine);
    mTooltipBox.setInterceptsMouseClicks(false, true);
    // The box joins no parent until first shown: it scales by the manager's
    // context from the start.
    mTooltipBox.SetRenderContext(GetRenderContext());
    if (!mPopupTextColourSet)
        mPopupTextColour = GetTextColour();
    // The look is copied once, not shared: a colour or font changed on the manager after this
    // point does not reach the box.
    mTooltipBox.SetBubbleColour(mPopupBgColour);
    mTooltipBox.SetDefaultTextColour(mPopupTextColour);
    mTooltipBox.GetTextPart().SetJustification(GetTextPart().GetJustification());
    mTooltipBox.GetTextPart().SetFont(GetTextPart().GetFont());
    mTooltipBox.GetBorder().SetColour(GetBorder().GetColour());
    mTooltipBox.GetForeground().SetColour(GetForeground().GetColour());
}

void MessageManager::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    // Without a "tooltip-root" the box goes into the root component. A name is looked up among the
    // built components, which is why this waits until the whole view is loaded.
    if (mTooltipRoot.empty())
        mBoxContainer = shared.mRootComponent;
    else
        mBoxContainer =
            DeclarativeUI::UIBuilderUtils::GetRequiredComponent(shared, mTooltipRoot, "messagemanager", "");
    // The label is optional. If none is registered under the name, or it is another kind of
    // component, the pointer stays null: label updates are skipped, but the signal is still
    // emitted.
    const auto found = shared.mComponents.find(kDescriptionLabelName);
    mDescriptionLabel =
        found != shared.mComponents.end() ? dynamic_cast<AutoScrollLabel*>(found->second) : nullptr;
}

void MessageManager::RenderOpenGL(juce::Point<int> offset)
{
    // OpenGLContextCreated sets the ready flag, so the catch-up happens on the first pass and
    // later passes skip it. With OpenGL off the box is never told from here.
    if (mOpenGLEnabled && !mOpenGLContextReady)
        OpenGLContextCreated();
    SmartComponent::RenderOpenGL(offset);
}

void MessageManager::OpenGLContextCreated()
{
    // A box without a parent is outside the component tree, so the manager has to pass the context
    // on itself. Once the box has joined its container this is skipped, which keeps the manager
    // from announcing it a second time.
    if (mTooltipBox.getParentComponent() == nullptr)
        mTooltipBox.OpenGLContextCreated();
    mOpenGLContextReady = true;
    SmartComponent::OpenGLContextCreated();
}

void MessageManager::OpenGLContextClosing()
{
    if (mTooltipBox.getParentComponent() == nullptr)
        mTooltipBox.OpenGLContextClosing();
    SmartComponent::OpenGLContextClosing();
}

void MessageManager::EmitShowingTooltip(int showing)
{
    // No last state is kept, so listeners can get the same number twice in a row, for instance 0
    // again when a label that is already empty is cleared.
    mIsShowingTooltipSignal(showing);
}

void MessageManager::ShowTooltipMessage(const std::string& text)
{
    // The signal goes out even if the label already shows this text or there is no label. While a
    // notice runs the text is dropped, not queued.
    if (mParentComponent == nullptr || isTimerRunning(kNoticeTimer))
        return;
    SetDescriptionText(text);
    EmitShowingTooltip(1);
}

void MessageManager::ShowTimedMessage(const std::string& text, int durationMs)
{
    // The order matters. The old notice timer is stopped first, or ShowTooltipMessage would refuse
    // the new text; the timer starts last, so that the new text is then held. A second notice
    // therefore replaces the first and gets its full duration.
    stopTimer(kNoticeTimer);
    ShowTooltipMessage(text);
    startTimer(kNoticeTimer, durationMs);
}

void MessageManager::SetDescriptionText(const std::string& text)
{
    // Setting the same text again returns early, so repeated updates do not send a scrolling label
    // back to its start.
    if (mDescriptionLabel == nullptr || mDescriptionLabel->GetText() == text)
        return;
    mDescriptionLabel->SetText(text);
    mDescriptionLabel->ResetScrolling();
    mDescriptionLabel->StartScrolling();
    mDescriptionLabel->repaint();
}

void MessageManager::ClearDescriptionLabel()
{
    if (mDescriptionLabel == nullptr)
        return;
    mDescriptionLabel->SetText("");
    mDescriptionLabel->ResetScrolling();
    mDescriptionLabel->repaint();
}

void MessageManager::ClearTooltip()
{
    if (isTimerRunning(kNoticeTimer))
        return;
    EmitShowingTooltip(0);
    ClearDescriptionLabel();
    // The delay is stopped as well as the box hidden, so that a box still waiting to be revealed
    // does not appear after the tooltip was cleared.
    mTooltipBox.StopDelay();
    mTooltipBox.setVisible(false);
    if (mTooltipBox.isOnDesktop())
        mTooltipBox.removeFromDesktop();
}

void MessageManager::ShowTooltipPopup(const std::vector<TooltipLine>& lines, SmartComponent* container)
{
    // The caller has to mark the popup as pending beforehand with SetPopupPending; the flag is
    // read here but not reset. At least one of the two popup switches must be on, and an empty
    // list leaves the box as it is.
    if (mParentComponent == nullptr || !(mPopupActive || mTextPopupActive) || !mPopupPending || lines.empty())
        return;
    if (container == nullptr)
    {
        // Without a container the box is one and a half times the font size high, cut to a whole
        // number: size 13 gives 19.5, so 19. A given container brings its own content, so the
        // bounds are left alone.
        const float textHeight = mTooltipBox.GetTextPart().GetFontSize();
        mTooltipBox.setBounds(mTooltipBox.getX(), mTooltipBox.getY(), mTooltipBox.getWidth(),
                              static_cast<int>(1.5f * textHeight));
    }
    // A box that is visible or whose timer is running has already been set up, so only its lines
    // are replaced below. Otherwise it joins the container first, because InheritRenderContext
    // needs the parent, and is then raised without taking keyboard focus.
    if (!mTooltipBox.isTimerRunning() && !mTooltipBox.isVisible())
    {
        mTooltipBox.setVisible(true);
        if (mBoxContainer != nullptr)
        {
            mBoxContainer->addAndMakeVisible(mTooltipBox);
            mTooltipBox.InheritRenderContext();
        }
        mTooltipBox.SetContentComponent(container);
        mTooltipBox.setAlwaysOnTop(true);
        mTooltipBox.toFront(false);
    }
    mTooltipBox.ShowLines(lines);
}

void MessageManager::AnchorTooltipPopup(SmartComponent* target)
{
    mTooltipBox.AttachToTarget(target);
}

void MessageManager::timerCallback(int timerId)
{
    if (timerId != kNoticeTimer)
        return;
    // JUCE timers repeat until stopped, so this makes the notice run once. The linked manager's
    // notice is ended as well, even if its own time is not up; the test against this keeps a
    // manager linked to itself from recursing without end.
    stopTimer(kNoticeTimer);
    EmitShowingTooltip(0);
    ClearDescriptionLabel();
    if (mLinkedMessageManager != nullptr && mLinkedMessageManager != this)
        mLinkedMessageManager->timerCallback(kNoticeTimer);
}

// ---- MessageManagerControlled ----

MessageManagerControlled::MessageManagerControlled(const std::string& name,
                                                   DeclarativeUI::IParameterControllerGenerator* generator)
    : MessageManager(name), IViewControlled(generator, {}, this)
{
}

void MessageManagerControlled::SetDisplayedParameter(IViewControlled* view)
{
    if (view != nullptr)
    {
        // The queries run before the displayed view, id and value are replaced, so if one throws,
        // those three still describe the earlier widget. Another widget with the same id returns
        // early, which keeps the first view and the answer already received.
        int32_t id = -1;
        try
        {
            IParameterController& controller = view->GetParameterController(-1);
            id = static_cast<int32_t>(controller.GetInterfaceParamId());
            if (id == mDisplayedParamId)
                return;
            mDisplayedName = view->GetTooltipName(-1);
            mDisplayedValueText = view->GetParamValueString(-1);
            mDisplayedNumber = std::to_string(controller.GetValue());
        }
        catch (const std::exception& exception)
        {
            BRENVIK_LOG_AT("gui", kLogError, "Message manager: no parameter to display: ", exception.what());
            return;
        }
        mDisplayedView = view;
        mDisplayedComponent = view->GetComponent();
        mDisplayedParamId = id;
        // The placeholder is not empty, so until the engine answers, ShowTooltipMessage refuses
        // plain texts in modes 0 and 2 and the label keeps what it showed.
        mDisplayedValue = kWaitingForEngine;
        startTimer(kRefreshTimer, 20);
        return;
    }
    // The state is cleared before any text is sent, because ShowTooltipMessage reads it: with id
    // -1 and an empty value the empty text takes the plain path to the label instead of being
    // refused.
    mDisplayedView = nullptr;
    mDisplayedComponent = nullptr;
    mDisplayedParamId = -1;
    mDisplayedValue.clear();
    mDisplayedNumber.clear();
    mDisplayedValueText.clear();
    if (!mPopupActive && !mTextPopupActive)
        ShowTooltipMessage("");
    if ((mDescriptionLabel != nullptr && mDescriptionLabel->isVisible()) || mTooltipBox.isVisible())
        ClearTooltip();
    stopTimer(kRefreshTimer);
}

void MessageManagerControlled::timerCallback(int timerId)
{
    if (timerId != kRefreshTimer)
    {
        MessageManager::timerCallback(timerId);
        return;
    }
    // mDisplayedView is a raw pointer and may dangle here. The SafePointer turns null when the
    // component is deleted, so it is tested before the view is used.
    if (mDisplayedView != nullptr && mDisplayedComponent == nullptr)
    {
        // The displayed widget is gone.
        SetDisplayedParameter(nullptr);
        return;
    }
    try
    {
        mDisplayedNumber = mDisplayedView != nullptr
                               ? std::to_string(mDisplayedView->GetParameterController(-1).GetValue())
                               : std::string();
        int32_t id = mDisplayedParamId;
        // From 2^24 = 16777216 on, a float no longer holds each whole number: 16777217 would
        // become 16777216 and ask about a different parameter. Such ids are sent as -1 instead.
        if (id >= kLargestExactFloatId)
        {
            BRENVIK_LOG_AT("gui", kLogError, "Parameter id ", id, " cannot be asked for its description");
            id = -1;
        }
        // An index without a bound parameter gives -1, and then nothing is sent.
        const int32_t target = GetParamIdFromIdx(0);
        if (target != -1)
            SetParamValue(target, false, static_cast<float>(id));
    }
    catch (const std::exception& exception)
    {
        BRENVIK_LOG_AT("gui", kLogError, "Message manager refresh: ", exception.what());
    }
}

void MessageManagerControlled::ShowTooltipMessage(const std::string& text)
{
    std::string& value = mDisplayedValue;
    // Mode 2 joins name, answer and tooltip: "Cutoff", "12 ms" and "tip" give "Cutoff: 12 ms
    // [tip]", and an empty tooltip leaves the brackets out. The placeholder does not count as an
    // answer.
    if (mShowDescription == 2 && !value.empty() && value != kWaitingForEngine)
    {
        std::string composed = mDisplayedName + ": " + value;
        if (!text.empty())
            composed += " [" + text + "]";
        if (mParentComponent != nullptr)
        {
            SetDescriptionText(composed);
            EmitShowingTooltip(1);
        }
        return;
    }
    if (mShowDescription == 0 && EndsWithAt(value))
    {
        // The mark is overwritten in the stored value: "12 ms@" with "tip" becomes "12 ms, tip".
        // With the "@" gone, the next text no longer reaches this branch, and a later popup finds
        // no mark either.
        value.back() = text.empty() ? ' ' : ',';
        value += " " + text;
        if (mParentComponent != nullptr && !isTimerRunning(kNoticeTimer))
        {
            SetDescriptionText(value);
            EmitShowingTooltip(1);
        }
        return;
    }
    // In modes other than 1, a displayed parameter keeps the label against plain texts.
    if (mDisplayedParamId != -1 && !value.empty() && mShowDescription != 1)
        return;
    MessageManager::ShowTooltipMessage(text);
}

void MessageManagerControlled::ParamChanged(uint32_t paramId)
{
    if (mDisplayedParamId == -1 || static_cast<int32_t>(paramId) != GetParamIdFromIdx(1))
        return;
    try
    {
        IParameterController& answer = GetParameterControllerAt(1);
        mDisplayedValue = answer.IsDataParam() ? answer.GetDataAsText() : answer.GetValueText();
    }
    catch (const std::exception& exception)
    {
        BRENVIK_LOG_AT("gui", kLogError, "Message manager answer: ", exception.what());
        return;
    }
    // An answer ending in "@" is only stored here. It waits for ShowTooltipMessage or
    // ShowTooltipPopup to supply the rest.
    if (mDisplayedValue.empty() || EndsWithAt(mDisplayedValue))
        return;
    if (!mPopupActive && !mTextPopupActive)
    {
        if (mShowDescription == 0 && mParentComponent != nullptr)
        {
            SetDescriptionText(mDisplayedName + ": " + mDisplayedValue);
            EmitShowingTooltip(1);
        }
        return;
    }
    TooltipLine line;
    line.paramId = mDisplayedParamId;
    line.title = mDisplayedName;
    line.text = mDisplayedValue;
    line.colour = kDefaultTooltipColour;
    line.value = mDisplayedNumber;
    line.name = mDisplayedValueText;
    SmartComponent* widget = mDisplayedComponent.getComponent();
    // Calls the base version by name: the override returns early while a parameter with a
    // non-empty value is displayed, which is the case here, and the answer would never reach the
    // box.
    MessageManager::ShowTooltipPopup({line}, widget != nullptr ? widget->GetTooltipContainer() : nullptr);
    if (mShowDescription == 0 && mParentComponent != nullptr)
    {
        SetDescriptionText(mDisplayedName);
        EmitShowingTooltip(1);
    }
}

void MessageManagerControlled::ShowTooltipPopup(const std::vector<TooltipLine>& lines,
                                                SmartComponent* container)
{
    // The answer without its "@" becomes the first line and the caller's lines follow. The stored
    // value keeps the mark, so a later message can still complete it.
    if (EndsWithAt(mDisplayedValue))
    {
        std::vector<TooltipLine> withAnswer;
        withAnswer.reserve(lines.size() + 1);
        TooltipLine& first = withAnswer.emplace_back();
        first.paramId = mDisplayedParamId;
        first.title = mDisplayedName;
        first.text = mDisplayedValue.substr(0, mDisplayedValue.size() - 1);
        first.colour = kDefaultTooltipColour;
        withAnswer.insert(withAnswer.end(), lines.begin(), lines.end());
        MessageManager::ShowTooltipPopup(withAnswer, container);
        return;
    }
    // ParamChanged fills the box for a displayed parameter, so the caller's lines are dropped,
    // also while the answer is still awaited.
    if (mDisplayedParamId != -1 && !mDisplayedValue.empty())
        return;
    MessageManager::ShowTooltipPopup(lines, container);
}

} // namespace Brenvik::JuceBrenvikLib
