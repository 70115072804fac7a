/*
 * Collects RPN and NRPN controller bytes into one number and value, and converts that 14-bit value
 * to and from a parameter's normalised value. Feed stores one byte per call and passes on to
 * TryComplete at data entry, which answers once the four bytes are held and then clears them. The
 * two conversion functions keep no state; the format given to them decides whether the value is
 * read as unsigned or signed.
 */
#include "wrapperlib/src/core/Midi/MidiRPN.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

namespace Brenvik::WrapperLib
{

namespace
{

bool IsReceived(uint8_t byte)
{
    return (byte & 0x80) == 0;
}

} // namespace

std::string SevenBitText(uint8_t byte)
{
    std::string bits;
    for (int32_t bit = 6; bit >= 0; --bit)
        bits += ((byte >> bit) & 1) != 0 ? '1' : '0';
    return bits;
}

std::optional<RpnMessage> MidiRPN::Feed(int32_t controller, uint8_t value, int32_t channel)
{
    if (channel != mChannel)
    {
        // Data entry of another channel never completes this one's number.
        mDataMsb = kNotReceived;
        mDataLsb = kNotReceived;
        mChannel = channel;
    }
    switch (controller)
    {
    // A new number byte drops the data bytes already held, so data entry counts after the number.
    // The two number bytes may come in either order, and so may the two data bytes.
    case 99:
    case 101:
        mParamMsb = value;
        mIsNrpn = controller == 99;
        mDataMsb = kNotReceived;
        mDataLsb = kNotReceived;
        return std::nullopt;
    case 98:
    case 100:
        mParamLsb = value;
        mIsNrpn = controller == 98;
        mDataMsb = kNotReceived;
        mDataLsb = kNotReceived;
        return std::nullopt;
    case 6:
        mDataMsb = value;
        return TryComplete();
    case 38:
        mDataLsb = value;
        return TryComplete();
    default:
        return std::nullopt;
    }
}

std::optional<RpnMessage> MidiRPN::TryComplete()
{
    if (!IsReceived(mParamMsb) || !IsReceived(mParamLsb) || !IsReceived(mDataMsb) || !IsReceived(mDataLsb))
        return std::nullopt;
    RpnMessage message;
    message.mNumber = static_cast<uint16_t>(mParamMsb * 128 + mParamLsb);
    message.mValue = static_cast<uint16_t>(mDataMsb * 128 + mDataLsb);
    message.mIsNrpn = mIsNrpn;
    message.mChannel = mChannel;
    if (mLogs)
    {
        const char* kind = mIsNrpn ? "NPRN" : "RPN";
        BRENVIK_LOG("midi", kLogDebug, "<== ", kind, " Param MSB : ", SevenBitText(mParamMsb),
                    " LSB : ", SevenBitText(mParamLsb), " => ", message.mNumber);
        BRENVIK_LOG("midi", kLogDebug, "<== ", kind, " Data  MSB : ", SevenBitText(mDataMsb),
                    " LSB : ", SevenBitText(mDataLsb), " => ", message.mValue);
    }
    // Data entry repeated without a new number gives no second message: the four bytes have to
    // come again.
    mParamMsb = kNotReceived;
    mParamLsb = kNotReceived;
    mDataMsb = kNotReceived;
    mDataLsb = kNotReceived;
    mIsNrpn = false;
    return message;
}

std::optional<float> RpnValueToNormalized(const ParamDescriptor& descriptor, uint16_t value, int32_t format)
{
    if (format == MidiRPN::kUnsigned)
        return std::min(static_cast<float>(value) / 16383.0f, 1.0f);
    if (format != MidiRPN::kSigned || value > 16383)
        return std::nullopt;
    // Two's complement over 14 bits: 4096 gives 0.5, while 12288 gives 1.5 and, less 2, -0.5. The
    // scale is divided out before the range check because the mapping's limits are in plain units.
    float s = static_cast<float>(value) / 8192.0f;
    if (value >= 8192)
        s -= 2.0f;
    s /= descriptor.mRpnScaleFactor;
    const MappingTools::PotardMapping& mapping = descriptor.mMapping;
    if (s < mapping.min || s > mapping.max)
        return std::nullopt;
    return std::clamp(mapping.ToNormalized(s), 0.0f, 1.0f);
}

std::optional<uint16_t> NormalizedToRpnValue(const ParamDescriptor& descriptor, float value, int32_t format)
{
    if (format == MidiRPN::kUnsigned)
    {
        const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
        return static_cast<uint16_t>(clamped * 16383.0f);
    }
    if (format != MidiRPN::kSigned)
        return 0;
    const float plain = descriptor.mMapping.ToPlain(std::isnan(value) ? 0.0f : value);
    const float magnitude = descriptor.mRpnScaleFactor * 8192.0f * std::fabs(plain);
    // Written as a negated comparison so that a NaN magnitude is refused too, before the integer
    // cast, which would be undefined for it.
    if (!(magnitude <= 16384.0f))
        return std::nullopt;
    // A plain value of -0.5 with scale 1 gives r = 4096 and data = 16384 - 4096 = 12288, which
    // RpnValueToNormalized reads back as -0.5.
    const auto r = static_cast<int32_t>(magnitude);
    int32_t data = r;
    if (plain >= 0.0f)
    {
        // The top of each half stays inside it.
        if (data == 4096)
            data = 4095;
        else if (data == 8192)
            data = 8191;
    }
    else
        data = 16384 - r;
    // A negative value smaller than one step has r = 0 and so data = 16384, one past 14 bits; it
    // is sent as 16383, the smallest negative step.
    if (data == 16384)
        data = 16383;
    if (data < 0 || data > 16383)
        return std::nullopt;
    return static_cast<uint16_t>(data);
}

} // namespace Brenvik::WrapperLib
