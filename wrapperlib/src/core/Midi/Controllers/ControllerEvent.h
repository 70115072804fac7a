#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::WrapperLib
{

// One controller input or display request offered to a screen tree. The
// kind says which of the fields carry something.
struct ControllerEvent
{
    enum Kind : int32_t
    {
        // number: the button; pressed.
        kButton = 1,
        // number: whole steps; fraction.
        kEncoderTurn = 2,
        // pressed.
        kEncoderClick = 3,
        // pressed.
        kBackButton = 4,
        // pressed: not a knob; name, text: the value text; number: value x 127.
        kParameterShown = 5,
        // number: key index in the low byte, the setting above it.
        kSplitPoint = 6,
        // number: the part; text; flag: transpose; amount.
        kPartValueShown = 7,
        kSoftConnect = 8,
    };

    int32_t kind = 0;
    int32_t number = 0;
    float fraction = 0.0f;
    bool pressed = false;
    std::string name;
    std::string text;
    int32_t flag = 0;
    int32_t amount = 0;
};

} // namespace Brenvik::WrapperLib
