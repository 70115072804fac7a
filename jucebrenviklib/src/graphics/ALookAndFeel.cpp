#include "ALookAndFeel.h"

#include "jucebrenviklib/src/graphics/AFont.h"

namespace Brenvik::JuceBrenvikLib
{

ALookAndFeel::ALookAndFeel() : BaseLookAndFeel(juce::String()) {}

// The fonts go with the look and feel that draws with them, so a plug-in
// instance created later starts from fresh registries.
ALookAndFeel::~ALookAndFeel()
{
    AFont::DestroyInstance();
}

} // namespace Brenvik::JuceBrenvikLib
