#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/SDLookAndFeel.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

// The pack box: refilled with the database's packs, then the result-list
// choices, every time it is pressed.
class ComboBoxSoundDesigner : public juce::ComboBox
{
public:
    static constexpr const char* kFromSelection = "From Selection";

    explicit ComboBoxSoundDesigner(SoundDesignerModeController& controller);

    // Throws std::runtime_error without a preset browser controller.
    void FillPackList();
    // Fills the list and opens the popup; a failure becomes the status.
    void mouseDown(const juce::MouseEvent& event) override;

private:
    SoundDesignerModeController& mController;
};

// The window's top bar: what the tools work on, and the validate button.
class ToolbarSoundDesigner : public juce::Component,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener
{
public:
    explicit ToolbarSoundDesigner(SoundDesignerModeController& controller);
    ~ToolbarSoundDesigner() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void buttonClicked(juce::Button* button) override;

    ComboBoxSoundDesigner& GetComboBox() { return mComboBox; }
    juce::TextButton& GetValidateButton() { return mValidateButton; }

private:
    // Validation runs from the Validation page only.
    void StartValidation();

    SDLookAndFeel mLookAndFeel;
    SoundDesignerModeController& mController;
    ComboBoxSoundDesigner mComboBox;
    juce::TextButton mValidateButton;
};

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
