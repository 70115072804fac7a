/*
 * Binds an on/off button to one parameter in both directions. A press ends in SendValue, which
 * compares the value of the button's state with the parameter and writes it in one edit gesture
 * when they differ. A change from elsewhere arrives in ParamChanged, which switches through the
 * base Button::SetToggleState, so ParamChanged itself writes nothing back. With a reset time set,
 * ParamChanged leaves switching off to ButtonTimerReset, which lowers the alpha tick by tick
 * first. The XML attributes have to be read before UpdateAfterChildrenLoading, which derives the
 * starting state from them and the parameter.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonControlled.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The item index of a normalised value among count items; 0 without items.
int32_t ButtonControlledItemIndex(float value, int32_t count)
{
    // std::clamp needs an upper bound that is not below the lower one; without items it would be
    // -1.
    if (count < 1)
        return 0;
    // The range 0 to 1 is cut into count equal slices. With 4 items 0.74 gives 2.96 and so item 2,
    // 0.75 gives item 3, and 1.0 gives 4, which the clamp brings back to 3.
    const auto index = static_cast<int64_t>(static_cast<double>(value) * count);
    return static_cast<int32_t>(std::clamp<int64_t>(index, 0, count - 1));
}

// Copies by length, so the text needs no terminating zero. The attribute must not be null.
std::string ButtonControlledAttributeText(const XmlAttribute* attribute)
{
    return std::string(attribute->value(), attribute->value_size());
}

} // namespace

void ButtonTimerReset::timerCallback()
{
    if (button == nullptr)
        return;
    // Makes every callback a single shot: the timer runs on only if it is started again below.
    stopTimer();
    const double ticks = std::ceil(durationMs * 0.1);
    const float fade = ticks > 0.0 ? static_cast<float>((remainingTicks - 1) * fadeFactor / ticks) : 0.0f;
    button->setAlpha(std::max(fade, 0.0f));
    // With one tick left fade is already 0, so the branch below ends the fade and no restart is
    // needed.
    if (remainingTicks >= 2)
    {
        // On the first step of a 500 ms fade this is 500 - 10 * 50 = 0, which JUCE raises to 1 ms;
        // later steps use 10 ms.
        startTimer(std::min(durationMs - 10 * remainingTicks, 10));
        --remainingTicks;
    }
    if (fade < 0.5f)
    {
        // Stopped first: the button may go on again from a listener.
        stopTimer();
        // The qualified call bypasses ButtonControlled::SetToggleState, so the end of a fade does
        // not send a value to the parameter. The guard keeps a throwing listener from skipping the
        // alpha reset that follows.
        ButtonControlled::GuardButtonCall(*button, "ButtonTimerReset",
                                          [this] { button->Button::SetToggleState(false); });
        button->setAlpha(1.0f);
    }
}

ButtonControlled::ButtonControlled(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : Button(name, false), IViewControlled(generator, {paramId}, this)
{
}

// Detaches the timer while the button is still whole; a callback that finds a null button returns
// at once.
ButtonControlled::~ButtonControlled()
{
    mResetTimer.stopTimer();
    mResetTimer.button = nullptr;
}

void ButtonControlled::LogButtonError(const juce::Component& button, const char* where, const char* what)
{
    BRENVIK_LOG("gui", kLogError, button.getName().toStdString(), " [", where, "] ", what);
}

// The caller owns the returned button. Until release() the unique_ptr holds it, so a bad attribute
// that throws in InitFromXML does not leak it. Only the first parameter id is bound, though the
// whole set goes on to InitFromXML.
ButtonControlled* ButtonControlled::Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const ToggleAttribute toggle = Button::GetToggleAttribute(node, style, shared);
    const uint32_t id = RequireFirstParamId(parameters, "buttoncontrolled " + name);
    auto button = std::make_unique<ButtonControlled>(name, shared.mGenerator, id);
    button->InitFromXML(node, toggle, parameters, shared);
    return button.release();
}

void ButtonControlled::InitFromXML(const XmlNode* node, const ToggleAttribute& toggle,
                                   const ParametersAttributes& parameters, DeclarativeUI::SShared& shared)
{
    SetToggleAttributes(toggle);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    SetIconAndSwitchFromXML(node, style, shared, "icon-buttoncontrolled");
    const std::string name = getName().toStdString();
    SetButtonControlledAttributes(node, style, name, shared);
    IViewControlled::InitFromXML(node, name, shared, parameters, true);
    ParamTooltipManager::AddComponent(this, *this, shared.mParamTooltipManager, parameters);
}

// Attributes that are absent leave their fields as they were, so a new button keeps 1 for on and 0
// for off. Needs the parameter binding from the constructor, because discrete values are checked
// against the bound parameter.
void ButtonControlled::SetButtonControlledAttributes(const XmlNode* node, const XmlNode* style,
                                                     const std::string& name, DeclarativeUI::SShared& shared)
{
    const std::string_view element(node->name(), node->name_size());
    const auto boolean = [&](std::string_view attributeName, bool& target)
    {
        if (const XmlAttribute* attribute = XMLUtils::GetAttribute(attributeName, node, style))
            target = XMLUtils::StringToBoolWithConstants(ButtonControlledAttributeText(attribute),
                                                         attributeName, element, shared.mNumericConstants);
    };
    // The presence of the attribute counts here, not its value. On a new button this refresh still
    // works with the default onValue and no reset time; UpdateAfterChildrenLoading repeats it once
    // the remaining attributes are known.
    if (XMLUtils::GetAttribute("invert", node, style) != nullptr)
    {
        boolean("invert", invert);
        ParamChanged(GetParameterController(-1).GetInterfaceParamId());
    }
    if (const XmlAttribute* reset = XMLUtils::GetAttribute("automatic-reset-ms", node, style))
    {
        const std::string text = ButtonControlledAttributeText(reset);
        int32_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text has to be consumed: "500ms" stops early, while empty text and numbers
        // beyond 32 bits set the error. A negative number passes, and ParamChanged treats it like
        // 0, as no fade.
        if (error != std::errc() || end != text.data() + text.size())
            throw CException("buttoncontrolled " + name + ": automatic-reset-ms=\"" + text +
                                 "\" is not a decimal integer.",
                             "SetButtonControlledAttributes", __LINE__);
        mResetTimer.durationMs = value;
        if (shared.mRecord)
            shared.mUsedComponents.insert(std::string(element) + "_automatic-reset-ms");
    }
    // Reads one state's value from either of two attributes: the plain one gives the normalised
    // value itself, the discrete one an item number that is converted to it.
    const auto stateValue = [&](const char* plain, const char* discrete, float& target)
    {
        const XmlAttribute* plainAttribute = XMLUtils::GetAttribute(plain, node, style);
        const XmlAttribute* discreteAttribute = XMLUtils::GetAttribute(discrete, node, style);
        if (plainAttribute != nullptr && discreteAttribute != nullptr)
            throw CException("buttoncontrolled " + name + ": " + plain + " and " + discrete +
                                 " are exclusive.",
                             "SetButtonControlledAttributes", __LINE__);
        if (plainAttribute != nullptr)
            target = static_cast<float>(
                XMLUtils::EvaluateWithConstants(shared, ButtonControlledAttributeText(plainAttribute)));
        if (discreteAttribute == nullptr)
            return;
        if (!IsParamDiscrete(-1))
            throw CException("buttoncontrolled " + name + ": can't use " + discrete +
                                 (plain == std::string_view("state-on-value")
                                      ? " with non-discrete parameter."
                                      : " with non-discrete parameter ") +
                                 GetParamName(-1),
                             "SetButtonControlledAttributes", __LINE__);
        const double evaluated =
            XMLUtils::EvaluateWithConstants(shared, ButtonControlledAttributeText(discreteAttribute));
        const int32_t count = GetParamNbDiscreteValues(-1);
        // Negative items do not exist either.
        if (!(evaluated < static_cast<double>(count)) || evaluated <= -1.0)
            throw CException("buttoncontrolled " + name + ": using " + discrete + "=\"" +
                                 XMLUtils::TruncatedText(evaluated) + "\" but param has " +
                                 std::to_string(count) + " discrete values.",
                             "SetButtonControlledAttributes", __LINE__);
        // Truncates towards zero, so 2.7 means item 2. Items are spread from 0 to 1 with both ends
        // included: item 2 of 4 becomes 2 / 3, which ButtonControlledItemIndex maps back to 2. A
        // single item would divide by zero and is set to 0.
        const auto item = static_cast<int32_t>(evaluated);
        target = count == 1 ? 0.0f : static_cast<float>(item) / static_cast<float>(count - 1);
    };
    stateValue("state-on-value", "state-on-discrete-value", onValue);
    stateValue("state-off-value", "state-off-discrete-value", offValue);
    boolean("midi-only", midiOnly);
}

// With invert the two values swap roles: a lit button stands for offValue, an unlit one for
// onValue.
float ButtonControlled::GetStateValue() const
{
    const bool on = GetToggleState() != invert;
    return on ? onValue : offValue;
}

float ButtonControlled::GetClampedParamValue(IViewControlled& binding)
{
    const float value = binding.GetParameterController(-1).GetValue();
    // std::clamp would let NaN through, and converting that to an item index is undefined.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

bool ButtonControlled::MouseDownHookTakes(IViewControlled& binding, const juce::MouseEvent& e)
{
    return binding.GetParameterController(-1).OnAssignClick(Button::IsPopupClick(e), false);
}

void ButtonControlled::WriteParamValue(IViewControlled& binding, float value)
{
    IParameterController& controller = binding.GetParameterController(-1);
    controller.BeginEdit();
    controller.SetValue(true, value);
    controller.EndEdit();
}

// Reads the toggle state, so the switch has to come first. The mouse handlers call this again
// after a toggle that may already have sent the value; the comparison turns such a repeat into
// nothing once the parameter holds the value. With midiOnly the parameter is not written here, so
// a repeated call can report again.
void ButtonControlled::SendValue()
{
    const float state = GetStateValue();
    if (state == GetClampedParamValue(*this))
        return;
    if (!midiOnly)
        WriteParamValue(*this, state);
    if (mParameterValueChangedWithParamIdSignal != nullptr &&
        !mParameterValueChangedWithParamIdSignal->empty())
    {
        const auto id = static_cast<int>(GetParameterController(-1).GetInterfaceParamId());
        (*mParameterValueChangedWithParamIdSignal)(id, GetToggleState() ? onValue : offValue);
    }
}

void ButtonControlled::SetToggleState(bool on)
{
    Button::SetToggleState(on);
    SendValue();
}

// Derives the button's state from the parameter's current value. The id is ignored, since the
// button is bound to one parameter.
void ButtonControlled::ParamChanged(uint32_t)
{
    GuardButtonCall(
        *this, "ParamChanged",
        [this]
        {
            const float value = GetClampedParamValue(*this);
            // A continuous parameter is on anywhere above 0, whatever onValue says. A discrete one
            // is on only within the item of onValue.
            bool atOn = value > 0.0f;
            if (IsParamDiscrete(-1))
            {
                const int32_t count = GetParamNbDiscreteValues(-1);
                atOn = ButtonControlledItemIndex(onValue, count) == ButtonControlledItemIndex(value, count);
            }
            // Sent before the switch, so a listener that asks the button still sees the old state.
            if (atOn != GetToggleState() && mParameterValueChangedSignal != nullptr)
                (*mParameterValueChangedSignal)(value);
            // With invert a parameter at 0 lights the button. Lighting ends a running fade but
            // leaves the alpha where the fade had brought it.
            if (atOn != invert)
            {
                Button::SetToggleState(true);
                mResetTimer.stopTimer();
                return;
            }
            // A further change to off during a fade starts it over, with all its ticks and full
            // alpha.
            mResetTimer.stopTimer();
            mResetTimer.remainingTicks = static_cast<int32_t>(std::ceil(mResetTimer.durationMs * 0.1));
            // The toggle state stays true until the fade ends. A button that is already off gets
            // factor 0, so its first tick computes an alpha of 0 and finishes at once.
            mResetTimer.fadeFactor = GetToggleState() ? 1.0f : 0.0f;
            if (mResetTimer.durationMs <= 0)
            {
                Button::SetToggleState(false);
                return;
            }
            setAlpha(1.0f);
            mResetTimer.startTimer(std::min(mResetTimer.durationMs, 10));
        });
}

// Brings the button in line with the parameter after loading, when invert, onValue and the reset
// time have their final values.
void ButtonControlled::UpdateAfterChildrenLoading()
{
    Button::UpdateAfterChildrenLoading();
    ParamChanged(GetParameterController(-1).GetInterfaceParamId());
}

void ButtonControlled::mouseDown(const juce::MouseEvent& e)
{
    GuardButtonCall(*this, "mouseDown",
                    [&]
                    {
                        if (IgnoresMouse())
                            return;
                        // Remembered for mouseUp, so that the release of a press the controller
                        // took neither toggles nor sends.
                        mHandledAtMouseDown = MouseDownHookTakes(*this, e);
                        if (mHandledAtMouseDown)
                            return;
                        // Toggling runs listeners and writes the parameter, and either may delete
                        // the button. Each later use of a member therefore follows a check of this
                        // pointer.
                        const juce::Component::SafePointer<ButtonControlled> self(this);
                        if (IsTriggerOnMouseDown() && ClickQualifies(e))
                            SetToggleState(!GetToggleState());
                        if (self == nullptr)
                            return;
                        SmartComponent::mouseDown(e);
                        if (self != nullptr && IsTriggerOnMouseDown())
                            SendValue();
                    });
}

void ButtonControlled::mouseUp(const juce::MouseEvent& e)
{
    GuardButtonCall(*this, "mouseUp",
                    [&]
                    {
                        if (IgnoresMouse() || mHandledAtMouseDown)
                            return;
                        const juce::Component::SafePointer<ButtonControlled> self(this);
                        Button::mouseUp(e);
                        // A button triggered on mouse down has sent its value at the press
                        // already. A monostable one goes on to send after the release as well.
                        if (self == nullptr || (IsTriggerOnMouseDown() && !IsMonostable()))
                            return;
                        SendValue();
                    });
}

void ButtonControlled::PaintWithLearnOverlay(juce::Graphics& g, Button& button, IViewControlled& binding)
{
    const juce::Image& image = button.GetImageForState(button.GetToggleState());
    button.PaintButton(g, image);
    PaintLearnOverlay(g, button, binding, image);
}

// PaintOverlay both decides whether an overlay is due and leaves its colour in g, since the
// drawing below sets none itself.
void ButtonControlled::PaintLearnOverlay(juce::Graphics& g, Button& button, IViewControlled& binding,
                                         const juce::Image& image)
{
    // A disabled button that still takes the mouse can still be learned.
    if (!button.isEnabled() && !button.GetReactToMouseWhenDisabled())
        return;
    if (!binding.GetMidiAssignable(-1).PaintOverlay(g))
        return;
    // Looks for the first pixel that is not fully transparent. An image without one would give an
    // invisible overlay, so the whole area is filled instead.
    bool shaped = false;
    if (image.isValid())
    {
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < image.getHeight() && !shaped; ++y)
            for (int x = 0; x < image.getWidth() && !shaped; ++x)
                shaped = pixels.getPixelColour(x, y).getAlpha() != 0;
    }
    // The last argument makes JUCE use the image's alpha as a mask for the current colour, which
    // keeps the image's own colours out.
    if (shaped)
        g.drawImage(image, button.getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, true);
    else
        g.fillRect(button.getLocalBounds());
}

void ButtonControlled::DrawBackground(juce::Graphics& g)
{
    GuardButtonCall(*this, "Draw", [&] { PaintWithLearnOverlay(g, *this, *this); });
}

} // namespace Brenvik::JuceBrenvikLib
