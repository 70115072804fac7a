#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/SDLookAndFeel.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

// The sound-design window's bottom bar: the controller's status message on a
// background that flashes in the colour of its kind and fades to black,
// and while a task runs a progress bar and a "CANCEL" button. Message
// thread; the controller outlives it.
class BottomInfoBar : public juce::Component,
                      public juce::Button::Listener,
                      public juce::Timer,
                      public ISoundDesignInfoBar
{
public:
    static constexpr juce::uint32 kProgressColour = 0xFF03BCFA;
    static constexpr int kTimerMilliseconds = 3;

    explicit BottomInfoBar(SoundDesignerModeController& controller);
    ~BottomInfoBar() override;

    // Kinds 0 to 4 set the text and the flash colour; others change nothing.
    void SetMessage(int32_t kind, const std::string& text);
    // A result group's help text over the message, until RestoreMessage.
    void ShowHelpText(const std::string& text) override;
    void RestoreMessage() override;

    // The controller starts a task: cancel button shown, fade restarted.
    void ShowTaskStarted() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void buttonClicked(juce::Button* button) override;

    // The flash colour of a message kind; black for unknown kinds.
    static juce::Colour FlashColourOf(int32_t kind);
    // Width of the progress bar in a bar of width for progress.
    static int ProgressWidth(int width, double progress);

    const juce::Label& GetLabel() const { return mLabel; }
    juce::TextButton& GetCancelButton() { return mCancelButton; }
    juce::Colour GetFlashColour() const { return mFlashColour; }
    float GetFade() const { return mFade; }

private:
    juce::Colour mSavedFlashColour{0xFF000000};
    juce::String mSavedText;
    bool mHelp = false;
    SDLookAndFeel mLookAndFeel;
    float mFade = 0.0f;
    juce::Label mLabel;
    SoundDesignerModeController& mController;
    juce::Colour mFlashColour{0xFF000000};
    juce::TextButton mCancelButton;
};

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
