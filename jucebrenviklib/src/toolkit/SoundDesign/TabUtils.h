#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/SDLookAndFeel.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/TypeaheadEditor.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

// The Utilities page: rows of controls that change or select all the
// presets to process at once. The tasks read the values taken at the click.
class TabUtils : public juce::Component,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener,
                 public ObserverSoundDesigner
{
public:
    static constexpr int kMacroButtons = 5;

    explicit TabUtils(SoundDesignerModeController* controller);
    ~TabUtils() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void Notify() override;
    void OnTaskEnded(const int32_t& tab) override;

    // Whether the presets to process share one instrument (Check).
    void CheckSameInstrument();

private:
    // First: the buttons that use it go before it.
    SDLookAndFeel lookAndFeel;
    SoundDesignerModeController* controller;

public:
    juce::Label affixLabel;
    juce::TextEditor affixEditor;
    juce::ComboBox affixPositionBox;
    juce::ComboBox affixActionBox;
    juce::TextButton affixOkButton;
    juce::Label formatNameLabel;
    juce::TextButton formatNameButton;
    juce::TextButton checkButton;
    juce::Label getSetLabel;
    TypeaheadEditor parameterEditor;
    juce::ComboBox operatorBox;
    juce::TextEditor valueEditor;
    juce::TextButton getSetButton;
    juce::TextButton resetResultListButton;
    juce::Label instrumentLabel;
    juce::ComboBox instrumentBox;
    juce::TextButton instrumentSetButton;
    juce::TextButton convertToMultiButton;
    juce::Label resetMacrosLabel;
    std::array<juce::TextButton, kMacroButtons> resetMacroButtons;
    juce::Label renameMacrosLabel;
    std::array<juce::TextButton, kMacroButtons> renameMacroButtons;
    juce::TextButton reformatAllButton;
    juce::Label duplicateFxLabel;
    juce::ComboBox duplicateFxBox;
    juce::TextButton duplicateFxButton;
    juce::Label variationLabel;
    juce::ComboBox variationBox;
    juce::TextButton convertVariationButton;
    juce::Label designersLabel;
    juce::ComboBox designersBox;

private:
    void SetupMacroButton(juce::TextButton& button, int position);
    void StartTask(std::function<void(SoundDesignerModeController&)> task, bool onWorker = true);
    void GetOrSetParameter();
    void ApplyOperatorMode();
    // The macro button's index (0 for "All") and whether it is one macro.
    static std::pair<uint32_t, bool> MacroOf(int position);

    juce::Colour pageBackground;
    int frameThickness = 2;
};

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
