#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::JuceBrenvikLib
{

// The UI library's look and feel over the toolkit's classic look. The name
// identifies an instance (empty for the process-wide one); no drawing
// reads it.
class BaseLookAndFeel : public juce::LookAndFeel_V3
{
public:
    explicit BaseLookAndFeel(const juce::String& name);
    ~BaseLookAndFeel() override = default;

    const juce::String& GetName() const { return mName; }

private:
    juce::String mName;
};

} // namespace Brenvik::JuceBrenvikLib
