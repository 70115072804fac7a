/*
 * Turns clicks on a step row or on its remove button into calls on the controller. The constructor
 * copies the index and title out of the step, so the row keeps no reference to it, and registers
 * the row as listener to itself and to the button. Both clicks therefore reach one handler, which
 * posts the request to the message loop.
 */
#include "jucebrenviklib/src/toolkit/Tutorials/TutoStepItem.h"

#include <algorithm>

#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviController.h"

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

TutoStepItem::TutoStepItem(RoziDeviviController& controller, const StepController& step, int position,
                           bool selected)
    : juce::ToggleButton("Step " + juce::String(position)), mController(controller), mStepIndex(step.mIndex),
      mSelected(selected)
{
    mNumberLabel.setText("Step " + juce::String(position) + ": ", juce::dontSendNotification);
    // The cut counts characters, not UTF-8 bytes: a 60-character title shows its first 50.
    const juce::String title =
        juce::String::fromUTF8(step.mTitle.c_str()).removeCharacters("\n").substring(0, kTitleLength);
    mTitleLabel.setText(title, juce::dontSendNotification);
    for (juce::Label* label : {&mNumberLabel, &mTitleLabel})
    {
        // Clicks and hovering pass through the labels to the row beneath them.
        label->setInterceptsMouseClicks(false, false);
        label->setColour(juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible(*label);
    }
    mRemoveButton.setButtonText("Remove");
    mRemoveButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF8B0000u));
    mRemoveButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF8B0000u));
    mRemoveButton.setLookAndFeel(&mLookAndFeel);
    mRemoveButton.addListener(this);
    addAndMakeVisible(mRemoveButton);
    addListener(this);
}

TutoStepItem::~TutoStepItem()
{
    // The button must let go of mLookAndFeel before that member is destroyed.
    mRemoveButton.setLookAndFeel(nullptr);
}

void TutoStepItem::mouseEnter(const juce::MouseEvent& e)
{
    juce::ToggleButton::mouseEnter(e);
    mHovered = true;
    repaint();
}

void TutoStepItem::mouseExit(const juce::MouseEvent& e)
{
    juce::ToggleButton::mouseExit(e);
    mHovered = false;
    repaint();
}

void TutoStepItem::paintButton(juce::Graphics& g, bool, bool)
{
    g.fillAll(mBackground);
    if (mHovered)
        g.fillAll(mHoverColour);
    if (mSelected)
    {
        g.setColour(mFrameColour);
        g.drawRect(getLocalBounds(), 2);
    }
    g.setColour(juce::Colours::white);
}

void TutoStepItem::resized()
{
    // In a 600 by 30 row, y is 5, the title spans 90 to 390 and the button 530 to 580.
    const int y = (getHeight() - 20) / 2;
    mNumberLabel.setBounds(20, y, 50, 20);
    mTitleLabel.setBounds(90, y, std::min(getWidth() / 2, 400), 20);
    mRemoveButton.setBounds(getWidth() - 70, y, 50, 20);
}

void TutoStepItem::buttonClicked(juce::Button* button)
{
    const bool remove = button == &mRemoveButton;
    if (button != this && !remove)
        return;
    RoziDeviviController* controller = &mController;
    // The controller gets the step's own index; the position serves only for display.
    const int index = mStepIndex;
    juce::Component::SafePointer<TutoStepItem> self(this);
    juce::MessageManager::callAsync(
        [self, controller, index, remove]
        {
            // A row deleted meanwhile went with its window and controller.
            if (self == nullptr)
                return;
            if (remove)
                controller->DeleteStep(index);
            else
                controller->SelectStep(index);
        });
}

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
