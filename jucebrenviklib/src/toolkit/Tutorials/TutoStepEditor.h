#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/Tutorials/TELookAndFeel.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoCompObserver.h"

namespace Brenvik::JuceBrenvikLib
{
class SpellChecker;
}

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

class RoziDeviviController;

// The panel that edits the current step: its title, preloaded preset, text
// blocks, six signal rows, zones and focused components (through the
// controller's selection modes), and a spell check of its texts. It holds
// no step data: it rebuilds itself from the controller on every change.
class TutoStepEditor : public juce::Component,
                       public juce::Button::Listener,
                       public juce::TextEditor::Listener,
                       public juce::ComboBox::Listener,
                       public TutoCompObserver
{
public:
    static constexpr int kSignalRows = 6;
    static constexpr const char* kWrongTitle = "Wrong character in step name !";

    explicit TutoStepEditor(RoziDeviviController& controller);
    ~TutoStepEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void Update() override;

    // "word -> suggestion suggestion " for each misspelled word of texts;
    // one trailing mark is not part of the word. None without a checker.
    static std::vector<std::string> SpellWarnings(SpellChecker* checker,
                                                  const std::vector<std::string>& texts);
    void CheckSpell();
    // Saves the current sound as the step's preloaded preset; false, logged,
    // when a file operation fails (the step then keeps its preset).
    bool SavePreloadPreset();
    void RefreshSignalRows();
    void StoreZones();
    // Every mode button off, as the controller's mode None shows it.
    void EndSelectionModes();

    TELookAndFeel mLookAndFeel;
    RoziDeviviController& mController;
    juce::Label mTitleLabel;
    juce::TextEditor mTitleEditor;
    juce::Label mPresetLabel;
    juce::TextButton mSavePresetButton;
    juce::Component mSubstepList;
    juce::Viewport mSubstepViewport;
    juce::TextButton mAddTextButton;
    juce::Component mWarningList;
    juce::Viewport mWarningViewport;
    juce::Label mWarningTitle;
    juce::TextButton mComponentSelectionButton;
    juce::TextButton mZonesButton;
    juce::TextButton mCheckSpellButton;
    std::map<int, std::unique_ptr<juce::TextButton>> mSignalButtons;
    std::map<int, std::unique_ptr<juce::ComboBox>> mSignalSwitches;
    int mButtonWidth = 50;
    juce::Colour mBackground{0xFF27272Du};
    int mBottomRowHeight = 30;
    int mFieldWidth = 250;
    int mRowHeight = 30;
    int mWarningRowHeight = 16;
    int mSubstepRowHeight = 60;
    int mSubstepRowGap = 5;
    int mMargin = 10;

private:
    int CurrentPosition() const;
};

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
