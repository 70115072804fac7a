#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationManagerDest.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFeedback.h"

namespace Brenvik::JuceBrenvikLib
{

// Makes the slider a destination of the editor's modulation manager. While
// the manager has a source selected for assignment (assign mode) the slider
// shows the route's amount (the parameter titled "mod-amount", 0.5 meaning
// none) as a span from its own value, a plain click or drag edits that
// amount, and "HasModulation" tells whether the route carries one. Outside
// assign mode it shows the engine feedback of its base. Message thread only.
class WithModulationDisplay : public WithFeedback, public ModulationManagerDest
{
public:
    static constexpr float kNeutralModulationAmount = 0.5f;
    // Per pixel: about 1/375 of the range.
    static constexpr float kModulationDragStep = 0.0026666669f;

    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    // Throws CException when no parameter is titled "mod-amount".
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);
    void ParamChanged(int32_t paramId);
    void Draw(juce::Graphics& g);
    void GetTooltipLines(std::vector<TooltipLine>& lines);
    // Points a click or drag in assign mode at the amount; never takes it.
    bool OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId);
    float GetDragSensitivity(const juce::MouseEvent& event, int32_t paramId) const;
    // The amount sticks at zero and where the modulated range meets 0 or 1.
    std::optional<std::pair<float, bool>> AdjustValue(int32_t paramId, float value, float delta) const;

    // ---- The modulation manager's interface ----
    int32_t GetAmountParamIndex() const override { return mAmountEntry; }
    int32_t GetActivatedParamIndex() const override { return mActivationEntry; }
    int32_t GetDestAssignedParamIndex() const override { return mAssignedEntry; }
    // With "use-dest-index-as-feedback-offset" the feedback window moves to
    // this destination's slice of the data.
    void SetDestIndex(uint64_t index) override;
    float GetNeutralAmount(float /*defaultAmount*/) const override { return kNeutralModulationAmount; }
    // Assign mode follows what the manager allows.
    void SetModulationAllowed(bool allowed, float /*neutralAmount*/) override { SetAssignMode(allowed); }

    void SetAssignMode(bool on);
    bool IsInAssignMode() const { return mAssignMode; }
    // The slider value of its current parameter.
    float GetMainValue() const;
    // The drawn span length of a scaled amount.
    float MapAmountLength(float amount) const { return amount; }
    juce::Colour GetModColour() const { return mModColour; }
    juce::Colour GetModHoverColour() const { return mModHoverColour; }
    bool IsAmountBipolar() const { return mAmountBipolar; }
    // What a pop-up modulation editor puts on the slider: a routing's
    // colour and polarity, and whether its amount shows at all.
    void SetModColour(juce::Colour colour);
    void SetAmountBipolar(bool bipolar);
    void SetModulationShown(bool shown);

protected:
    WithModulationDisplay() = default;
    ~WithModulationDisplay() = default;

private:
    float AmountValue() const { return SliderValueAt(mAmountEntry); }
    // 2a - 1, negated with "mod-reverse".
    float BipolarAmount() const;
    bool ActivationIsOn() const;
    // The slots' repaint: only while a non-zero amount shows.
    void RepaintShownAmount();
    // Outside assign mode: the range every active route of this
    // destination moves the value over, when entries titled "route-amount-1"
    // on (with "route-on-1" on) follow the destination's routes.
    void DrawRoutesRange(juce::Graphics& g);
    // Whether paramId is one of the routes' entries.
    bool IsRouteParam(int32_t paramId) const;

    juce::Colour mModColour{0xFFE88723u};
    juce::Colour mModInactiveColour{0xFFA0A0A0u};
    juce::Colour mModNoAmountColour{0xFFA0A0A0u};
    juce::Colour mModHoverColour{0x00FFFFFFu};
    int mModAmountClick = 0;
    int mModBaseClick = juce::ModifierKeys::shiftModifier;
    bool mModReverse = false;
    bool mShowEmptyAmount = false;
    bool mDestIndexAsFeedbackOffset = false;
    float mModRangeMultiplier = 1.0f;
    float mModDeadZone = 0.075f;
    int32_t mAmountEntry = -1;
    int32_t mActivationEntry = -1;
    // One entry per source of the destination, in source order; their ids
    // follow the destination index (first source's cell + source + sources
    // x destination).
    std::vector<int32_t> mRouteAmountEntries;
    std::vector<int32_t> mRouteActivationEntries;
    int32_t mFirstRouteAmountId = -1;
    int32_t mFirstRouteActivationId = -1;
    bool mAssignMode = false;
    bool mAmountBipolar = false;
    bool mAssignAlwaysOn = false;
    boost::signals2::signal<void(int)> mHasModulationSignal;
    float mLastAmount = kNeutralModulationAmount;
    bool mLastActivation = false;
    bool mShowSliderWhenAssigning = false;
};

} // namespace Brenvik::JuceBrenvikLib
