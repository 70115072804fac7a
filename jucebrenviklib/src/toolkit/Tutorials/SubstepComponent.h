#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/Tutorials/TELookAndFeel.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoCompObserver.h"

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

class RoziDeviviController;
struct BodyItem;

// The row of one text block of the current step: its text, its style and
// its removal. Every edit goes straight into the step; the step editor
// rebuilds the rows on every change.
class SubstepComponent : public juce::Component,
                         public juce::Button::Listener,
                         public juce::TextEditor::Listener,
                         public juce::ComboBox::Listener,
                         public TutoCompObserver
{
public:
    SubstepComponent(RoziDeviviController& controller, int itemIndex);
    ~SubstepComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // "Remove" rebuilds the rows, this one included: it runs once the click
    // is over.
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void Update() override {}

    TELookAndFeel mLookAndFeel;
    int mItemIndex = 0;
    juce::TextEditor mTextEditor;
    juce::ComboBox mStyleBox;
    juce::TextButton mRemoveButton;
    RoziDeviviController& mController;
    juce::Colour mBackground{0xFF27272Du};

private:
    BodyItem* Item();
};

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
