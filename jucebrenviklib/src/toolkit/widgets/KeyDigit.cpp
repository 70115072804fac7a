/*
 * Range checks turn a key press into a digit or an upper-case letter; both functions keep no state
 * and answer 0 when nothing matches.
 */
#include "jucebrenviklib/src/toolkit/widgets/KeyDigit.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr int kDeleteCharacter = 0x7F;

} // namespace

int32_t KeyPressDigit(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code >= '1' && code <= '9')
        return code - '0';
    if (code >= juce::KeyPress::numberPad1 && code <= juce::KeyPress::numberPad9)
        return code - juce::KeyPress::numberPad0;
    if (code == kDeleteCharacter && key.getModifiers().isCtrlDown())
        return 8;
    return 0;
}

char KeyPressLetter(const juce::KeyPress& key)
{
    // The code goes first, the text is the fallback: a control character such as 0x0C lies outside
    // both ranges.
    for (const int code : {key.getKeyCode(), static_cast<int>(key.getTextCharacter())})
    {
        if (code >= 'a' && code <= 'z')
            return static_cast<char>(code - 'a' + 'A');
        if (code >= 'A' && code <= 'Z')
            return static_cast<char>(code);
    }
    return 0;
}

} // namespace Brenvik::JuceBrenvikLib
