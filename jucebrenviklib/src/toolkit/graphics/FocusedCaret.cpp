#include "jucebrenviklib/src/toolkit/graphics/FocusedCaret.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The blink timer is a private base of the toolkit's caret: only an
// explicit conversion reaches it.
juce::Timer& BlinkTimer(juce::CaretComponent& caret)
{
    return *(juce::Timer*)&caret; // NOLINT(cppcoreguidelines-pro-type-cstyle-cast)
}

} // namespace

FocusedCaret::FocusedCaret(juce::Component* keyFocusOwner)
    : juce::CaretComponent(keyFocusOwner), mOwner(keyFocusOwner)
{
}

void FocusedCaret::setCaretPosition(const juce::Rectangle<int>& characterArea)
{
    // The text box places its caret as it gains and loses the focus.
    if (mOwner == nullptr || mOwner->hasKeyboardFocus(false))
    {
        juce::CaretComponent::setCaretPosition(characterArea);
        return;
    }
    BlinkTimer(*this).stopTimer();
    setVisible(false);
    setBounds(characterArea.withWidth(2));
}

bool FocusedCaret::IsBlinking() const
{
    return BlinkTimer(const_cast<FocusedCaret&>(*this)).isTimerRunning();
}

} // namespace Brenvik::JuceBrenvikLib
