#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::JuceBrenvikLib
{

// A text caret that blinks only while its text box holds the keyboard
// focus. The toolkit's own starts its blink timer the first time it is
// placed and keeps it ticking in every text box ever laid out, shown or not,
// focused or not: an editor at rest would wake for each of them.
class FocusedCaret : public juce::CaretComponent
{
public:
    explicit FocusedCaret(juce::Component* keyFocusOwner);

    void setCaretPosition(const juce::Rectangle<int>& characterArea) override;
    bool IsBlinking() const;

private:
    juce::Component* mOwner;
};

} // namespace Brenvik::JuceBrenvikLib
