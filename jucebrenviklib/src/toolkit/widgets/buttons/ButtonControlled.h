#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

struct ParametersAttributes;

// The parameter values of a bound button's two states.
struct ButtonControlledAttributes
{
    bool invert = false;
    // Normalised values of the on and off states.
    float onValue = 1.0f;
    float offValue = 0.0f;
    // Reports the state value without writing the parameter.
    bool midiOnly = false;
};

// Keeps a bound button lit while it fades out after its parameter went off,
// for about half of durationMs, then switches it off.
class ButtonTimerReset : public juce::Timer
{
public:
    explicit ButtonTimerReset(Button* target) : button(target) {}
    void timerCallback() override;

    Button* button = nullptr;
    int32_t durationMs = 0;
    int32_t remainingTicks = 0;
    float fadeFactor = 0.0f;
};

// The on/off button bound to one parameter: a press writes the state's
// value, and a change of the parameter from anywhere switches the button.
// Elements "buttoncontrolled" and "icon-buttoncontrolled". Message thread
// only.
class ButtonControlled : public Button, public IViewControlled, public ButtonControlledAttributes
{
public:
    // Throws the binding's errors.
    ButtonControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     uint32_t paramId);
    ~ButtonControlled() override;

    // Throws CException on bad attributes or without a parameter.
    static ButtonControlled* Create(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);
    void InitFromXML(const XmlNode* node, const ToggleAttribute& toggle,
                     const ParametersAttributes& parameters, DeclarativeUI::SShared& shared);
    void SetButtonControlledAttributes(const XmlNode* node, const XmlNode* style, const std::string& name,
                                       DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    // The Button's switch, then the state's value to the parameter.
    void SetToggleState(bool on) override;
    void ParamChanged(uint32_t paramId) override;
    virtual void SendValue();

    // The value the current state stands for (inverted when asked).
    float GetStateValue() const;
    ButtonTimerReset& GetResetTimer() { return mResetTimer; }
    bool IsHandledAtMouseDown() const { return mHandledAtMouseDown; }

    // Shared with the circular button.
    // The bound parameter's value within 0 to 1.
    static float GetClampedParamValue(IViewControlled& binding);
    // Whether the parameter controller's mouse-down hook takes the press.
    static bool MouseDownHookTakes(IViewControlled& binding, const juce::MouseEvent& e);
    // Paints button's state image, then its MIDI-learn overlay shaped like
    // the image, over the whole button without one.
    static void PaintWithLearnOverlay(juce::Graphics& g, Button& button, IViewControlled& binding);
    // The MIDI-learn overlay alone, shaped like image when it has pixels.
    static void PaintLearnOverlay(juce::Graphics& g, Button& button, IViewControlled& binding,
                                  const juce::Image& image);
    // Writes value in one edit gesture.
    static void WriteParamValue(IViewControlled& binding, float value);
    // Runs f, logging what it throws: toolkit callbacks must not throw.
    template <typename F> static void GuardButtonCall(const juce::Component& button, const char* where, F&& f)
    {
        try
        {
            f();
        }
        catch (const std::exception& error)
        {
            LogButtonError(button, where, error.what());
        }
    }
    static void LogButtonError(const juce::Component& button, const char* where, const char* what);

protected:
    ButtonTimerReset mResetTimer{this};
    bool mHandledAtMouseDown = false;
};

} // namespace Brenvik::JuceBrenvikLib
