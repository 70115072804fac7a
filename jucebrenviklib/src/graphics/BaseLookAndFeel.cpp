/*
 * Keeps the given name beside a toolkit look it leaves unchanged.
 */
#include "BaseLookAndFeel.h"

namespace Brenvik::JuceBrenvikLib
{

BaseLookAndFeel::BaseLookAndFeel(const juce::String& name) : mName(name) {}

} // namespace Brenvik::JuceBrenvikLib
