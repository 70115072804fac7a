/*
 * Shows the controller's status text over a colour that flashes and darkens, or over a progress
 * bar with a cancel button while a task runs. ShowTaskStarted resets the fade and starts the
 * timer. Each tick copies the status into the label and looks at the task state, and paint turns
 * state, progress and fade into pixels. Once the task is completed or cancelled, the ticks raise
 * the fade until the timer stops itself. The constructor registers the bar with the controller and
 * the destructor takes it back.
 */
#include "jucebrenviklib/src/toolkit/SoundDesign/BottomInfoBar.h"

#include <cmath>

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{
namespace
{

// To the nearest integer, halves to the even neighbour.
int RoundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which by default sends 0.5 to 0 and 1.5 to 2.
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

BottomInfoBar::BottomInfoBar(SoundDesignerModeController& controller) : mController(controller)
{
    mLabel.setText("Please select a Pack and press Validate", juce::dontSendNotification);
    mLabel.setJustificationType(juce::Justification::centred);
    mLabel.setFont(juce::Font(20.0f, juce::Font::plain));
    addAndMakeVisible(mLabel);
    // Added without being shown; ShowTaskStarted makes it visible.
    addChildComponent(mCancelButton);
    mCancelButton.setButtonText("CANCEL");
    mCancelButton.setColour(juce::TextButton::buttonColourId, juce::Colour(kProgressColour));
    mCancelButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(kProgressColour));
    mCancelButton.setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    mCancelButton.setLookAndFeel(&mLookAndFeel);
    mCancelButton.addListener(this);
    // Registered last, when label and button are ready for the controller's calls.
    mController.SetInfoBar(this);
}

BottomInfoBar::~BottomInfoBar()
{
    // Ticks end first, then the controller forgets the bar, so neither can reach it while it is
    // taken apart. The button lets go of its look because JUCE expects no component to use a look
    // that is being destroyed.
    stopTimer();
    mController.SetInfoBar(nullptr);
    mCancelButton.setLookAndFeel(nullptr);
}

juce::Colour BottomInfoBar::FlashColourOf(int32_t kind)
{
    switch (kind)
    {
    case 0:
        return juce::Colour(0xFFFF0000);
    case 1:
        return juce::Colour(0xFF008000);
    case 2:
        return juce::Colour(0xFFFF8C00);
    case 3:
        return juce::Colour(0xFF0000FF);
    case 4:
        return juce::Colour(0xFFDAA520);
    default:
        return juce::Colour(0xFF000000);
    }
}

// Full progress fills three quarters of the width, and the rest is left to the cancel button. At
// width 400, progress 0.5 gives 150, anything above 1 stays at 300 and a negative value gives 0.
int BottomInfoBar::ProgressWidth(int width, double progress)
{
    const int wanted = RoundHalfEven(0.75 * width * progress);
    if (wanted < 0)
        return 0;
    return std::min(wanted, RoundHalfEven(0.75 * width));
}

void BottomInfoBar::SetMessage(int32_t kind, const std::string& text)
{
    // Leaves before anything changes, so text and colour always belong to the same message.
    if (kind < 0 || kind > 4)
        return;
    mLabel.setText(juce::String::fromUTF8(text.c_str()), juce::dontSendNotification);
    mFlashColour = FlashColourOf(kind);
}

void BottomInfoBar::ShowHelpText(const std::string& text)
{
    // Saved before SetMessage overwrites both. There is one saved pair, so each call is matched by
    // a RestoreMessage before the next.
    mSavedFlashColour = mFlashColour;
    mSavedText = mLabel.getText();
    SetMessage(static_cast<int32_t>(MessageKind::Help), text);
    // After a full fade paint shows only the base colour; this flag makes that gold instead of
    // black, so the help stands out on a bar at rest.
    mHelp = true;
    repaint();
}

void BottomInfoBar::RestoreMessage()
{
    mHelp = false;
    mLabel.setText(mSavedText, juce::dontSendNotification);
    mFlashColour = mSavedFlashColour;
    repaint();
}

void BottomInfoBar::ShowTaskStarted()
{
    mCancelButton.setVisible(true);
    const int width = getWidth();
    // The button starts exactly where the label ends: a width of 400 splits into 300 and 100.
    const int labelWidth = static_cast<int>(0.75 * width);
    mLabel.setBounds(0, 0, labelWidth, getHeight());
    mCancelButton.setBounds(labelWidth, 0, static_cast<int>(0.25 * width), getHeight());
    // Zero shows the pure flash colour once the task is over. It stays at zero while the task
    // runs, since timerCallback raises it only in other states.
    mFade = 0.0f;
    startTimer(kTimerMilliseconds);
}

void BottomInfoBar::paint(juce::Graphics& g)
{
    if (mController.GetTaskState() == TaskState::Running)
    {
        g.fillAll(juce::Colour(0xFF000000));
        g.setColour(juce::Colour(kProgressColour));
        g.fillRect(0, 0, ProgressWidth(getWidth(), mController.GetProgress()), getHeight());
        return;
    }
    const juce::Colour base = mHelp ? juce::Colour(0xFFDAA520) : juce::Colour(0xFF000000);
    // The ends are handled apart so that the cast never sees a value beyond 255. In between, a
    // fade of 0.5 gives 127.5, rounded to 128.
    const juce::uint8 alpha = mFade <= 0.0f   ? 0
                              : mFade >= 1.0f ? 255
                                              : static_cast<juce::uint8>(RoundHalfEven(mFade * 255.0));
    g.fillAll(alpha == 0 ? mFlashColour : mFlashColour.overlaidWith(base.withAlpha(alpha)));
}

void BottomInfoBar::resized()
{
    const int width = getWidth();
    // Repeats the split of ShowTaskStarted for a size change during a task. Otherwise the label
    // takes the full width, and the button is placed anew at the next start.
    if (mController.GetTaskState() == TaskState::Running)
    {
        const int labelWidth = static_cast<int>(0.75 * width);
        mLabel.setBounds(0, 0, labelWidth, getHeight());
        mCancelButton.setBounds(labelWidth, 0, static_cast<int>(0.25 * width), getHeight());
    }
    else
    {
        mLabel.setBounds(0, 0, width, getHeight());
    }
}

void BottomInfoBar::timerCallback()
{
    // Read before the state is handled, so the last message of a finished task still reaches the
    // label.
    const SoundDesignerModeController::Status status = mController.GetStatus();
    SetMessage(static_cast<int32_t>(status.kind), status.text);
    const TaskState state = mController.GetTaskState();
    if (state == TaskState::Finished)
    {
        // The fade does not advance in this tick; it begins with the next one, when the state is
        // no longer Finished.
        mController.CompleteFinishedTask();
    }
    else if (state != TaskState::Running)
    {
        // Also reached after a cancel request, so the button disappears while the task may still
        // be on its way out.
        mCancelButton.setVisible(false);
        mLabel.setBounds(0, 0, getWidth(), getHeight());
        mFade += 0.0075f;
        // 100 steps of 0.0075 reach 0.75 up to rounding.
        if (mFade >= 0.75f - 1e-4f)
        {
            // Jumps from 0.75 to the end, leaving only the base colour. At 3 milliseconds a tick,
            // the whole fade takes about 0.3 seconds at best.
            mFade = 1.0f;
            stopTimer();
        }
    }
    repaint();
}

void BottomInfoBar::buttonClicked(juce::Button* button)
{
    // Only asks for the stop; the next tick sees the changed state and hides the button.
    if (button == &mCancelButton)
        mController.RequestCancel();
}

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
