#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Brenvik::WrapperLib
{

struct ParamDescriptor;

// One completed Registered or Non-Registered Parameter Number message.
struct RpnMessage
{
    uint16_t mNumber = 0;
    uint16_t mValue = 0;
    bool mIsNrpn = false;
    int32_t mChannel = -1;
};

// Collects the four controller messages of an RPN or NRPN (number MSB and
// LSB, data entry MSB and LSB) that the host hands over one at a time, and
// answers once number and value are known. Single-threaded.
class MidiRPN
{
public:
    // How the owner reads the 14-bit value: 1 unsigned over 0 to 16383, 0
    // signed around 8192.
    enum Format : int32_t
    {
        kSigned = 0,
        kUnsigned = 1,
    };

    // The audio thread's decoder logs nothing.
    explicit MidiRPN(bool logs = true) : mLogs(logs) {}
    virtual ~MidiRPN() = default;

    // Takes one controller message (value 0 to 127); controllers other than
    // 6, 38, 98, 99, 100 and 101 only count for the channel.
    std::optional<RpnMessage> Feed(int32_t controller, uint8_t value, int32_t channel);
    std::optional<RpnMessage> TryComplete();

private:
    static constexpr uint8_t kNotReceived = 0xFF;

    uint8_t mParamMsb = 0;
    uint8_t mParamLsb = 0;
    uint8_t mDataMsb = 0;
    uint8_t mDataLsb = 0;
    int32_t mChannel = -1;
    bool mIsNrpn = false;
    bool mLogs = true;
};

// True for the controllers that carry RPN and NRPN messages.
constexpr bool IsRpnController(int32_t controller)
{
    return controller == 6 || controller == 38 || (controller >= 98 && controller <= 101);
}

// A completed message's value as the parameter's normalised value, read in
// the controller's format: format 1 over 0 to 16383, format 0 signed around
// 8192 through the parameter's range and mapping. None for another format or
// a signed value outside the parameter's range. Allocates nothing.
std::optional<float> RpnValueToNormalized(const ParamDescriptor& descriptor, uint16_t value, int32_t format);

// The other way: a normalised value as the 14-bit value of the controller's
// format. Format 1 spreads 0 to 1 over 0 to 16383; format 0 sends the
// parameter's plain value times its RPN scale over 8192, negative ones as
// 14-bit two's complement (none when that leaves 0 to 16383); another
// format sends 0. Allocates nothing.
std::optional<uint16_t> NormalizedToRpnValue(const ParamDescriptor& descriptor, float value, int32_t format);

// A byte's low seven bits as binary digits, the most significant first.
std::string SevenBitText(uint8_t byte);

} // namespace Brenvik::WrapperLib
