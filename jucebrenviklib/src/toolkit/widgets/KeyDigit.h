#pragma once

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::JuceBrenvikLib
{

// The digit 1 to 9 a key press names, from the main row or the number pad;
// 0 for any other key. X gives the main row's 8 with Ctrl held as the
// delete character (as a terminal's Ctrl+8), which the toolkit hands on as
// the key's code: with Ctrl it is read back as the 8.
int32_t KeyPressDigit(const juce::KeyPress& key);

// The letter 'A' to 'Z' a key press names, in upper case; 0 for any other
// key. With Ctrl held X gives the control character as the key's text and
// the unshifted symbol as its code ('l' for Ctrl+L, 'L' with Shift too).
char KeyPressLetter(const juce::KeyPress& key);

} // namespace Brenvik::JuceBrenvikLib
