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

} // namespace Brenvik::JuceBrenvikLib
