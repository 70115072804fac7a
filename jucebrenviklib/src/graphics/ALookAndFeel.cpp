#include "ALookAndFeel.h"

namespace Brenvik::JuceBrenvikLib
{

ALookAndFeel::ALookAndFeel() : BaseLookAndFeel(juce::String()) {}

ALookAndFeel::~ALookAndFeel() = default;

} // namespace Brenvik::JuceBrenvikLib
