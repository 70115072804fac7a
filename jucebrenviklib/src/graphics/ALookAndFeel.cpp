#include "ALookAndFeel.h"

#include "jucebrenviklib/src/graphics/AColour.h"
#include "jucebrenviklib/src/graphics/AFont.h"

namespace Brenvik::JuceBrenvikLib
{

ALookAndFeel::ALookAndFeel() : BaseLookAndFeel(juce::String()) {}

// The fonts and colours go with the look and feel that draws with them (it
// overrides the built-in colours), so a plug-in instance created later
// starts from fresh registries.
ALookAndFeel::~ALookAndFeel()
{
    AColour::DestroyInstance();
    AFont::DestroyInstance();
}

} // namespace Brenvik::JuceBrenvikLib
