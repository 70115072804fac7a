#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/Tutorials/TELookAndFeel.h"

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

class RoziDeviviController;
class StepController;

// One row of the tutorial editor's step list: its position, its title and a
// "Remove" button; a click on the row makes its step current. The list is
// rebuilt on every change, so a row never changes after it is built.
class TutoStepItem : public juce::ToggleButton, public juce::Button::Listener
{
public:
    static constexpr int kTitleLength = 50;

    TutoStepItem(RoziDeviviController& controller, const StepController& step, int position, bool selected);
    ~TutoStepItem() override;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void resized() override;
    // The controller's answer rebuilds the list, this row included: it runs
    // once the click is over.
    void buttonClicked(juce::Button* button) override;

    TELookAndFeel mLookAndFeel;
    RoziDeviviController& mController;
    juce::Label mNumberLabel;
    juce::Label mTitleLabel;
    juce::TextButton mRemoveButton;
    int mStepIndex = 0;
    juce::Colour mBackground{0xFF27272Du};
    juce::Colour mFrameColour{0xFF007491u};
    juce::Colour mHoverColour{0xFF47474Du};
    bool mHovered = false;
    bool mSelected = false;
};

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
