#pragma once

#include "jucebrenviklib/src/toolkit/graphics/BaseLookAndFeel.h"

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

// The buttons of the tutorial editor: flat, outlined, with rounded corners
// only where a button stands on its own in a connected row. Each editor
// widget owns one.
class TELookAndFeel : public BaseLookAndFeel
{
public:
    TELookAndFeel() : BaseLookAndFeel(juce::String()) {}
    ~TELookAndFeel() override = default;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool highlighted, bool down) override;
};

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
