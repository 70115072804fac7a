#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationManagerDest.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonControlled.h"

namespace Brenvik::JuceBrenvikLib
{

// An on/off button that is also a modulation destination. It binds, in this
// order: its on/off parameter; the modulation parameter, which it switches
// while the modulation manager has it in modulation mode; optionally a
// feedback parameter of four items (Off, Not Assigned Off, Not Assigned On,
// On). While an assign source holds the state (feedback 1 or 2) outside
// modulation mode, the button is disabled and shows the assigned images.
// Element "modbutton", its parameters given as "multiple_params" children.
// Message thread only.
class ModulableButton : public ButtonControlled, public ModulationManagerDest
{
public:
    // The feedback parameter's items.
    enum Feedback : int32_t
    {
        kFeedbackOff = 0,
        kFeedbackNotAssignedOff = 1,
        kFeedbackNotAssignedOn = 2,
        kFeedbackOn = 3,
    };
    static constexpr uint32_t kDefaultModColour = 0xFFE88723u;
    // The list entry of the modulation parameter.
    static constexpr int32_t kModulationParamIndex = 1;

    // Throws CException with fewer than two parameters, or with a third
    // parameter that is not of four items while the second has two.
    ModulableButton(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& paramIds);
    ~ModulableButton() override;

    // Throws CException on bad attributes or parameters.
    static ModulableButton* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void ParamChanged(uint32_t paramId) override;
    void GetTooltipLines(std::vector<TooltipLine>& lines) override;

    // The modulation parameter is the amount the manager re-binds; the
    // button has no activation or assigned entry of its own.
    int32_t GetAmountParamIndex() const override { return kModulationParamIndex; }
    int32_t GetActivatedParamIndex() const override { return -1; }
    int32_t GetDestAssignedParamIndex() const override { return -1; }
    void SetDestIndex(uint64_t) override {}
    float GetNeutralAmount(float) const override { return 0.0f; }
    // Modulation mode is on while the manager allows the focused source.
    void SetModulationAllowed(bool allowed, float neutralAmount) override;

    bool IsInModulationMode() const { return mModulationMode; }
    bool HasFeedback() const { return mHasFeedback; }
    int32_t GetFeedbackValue() const { return mFeedbackValue; }
    juce::Colour GetModColour() const { return mModColour; }
    void SetModColour(juce::Colour colour) { mModColour = colour; }

private:
    // Flips the modulation parameter between 0 and 1 in one edit gesture.
    void ToggleModulationParam();
    bool ModulationParamIsOn();
    bool IsModulationParam(uint32_t paramId) const;
    bool IsFeedbackParam(uint32_t paramId) const;
    void UpdateEnabledState();

    bool mModulationMode = false;
    bool mHasFeedback = false;
    int32_t mFeedbackValue = kFeedbackOff;
    juce::Colour mModColour{kDefaultModColour};
    boost::signals2::signal<void(int)> mHasModulationSignal;
};

} // namespace Brenvik::JuceBrenvikLib
