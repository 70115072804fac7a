/*
 * Turns one OutputAction and its parameter value into MIDI messages and sends them to the open
 * port. ExecuteAction refuses what cannot be encoded, takes the port lock and builds a
 * MessageEncoder for that single action. Encode picks the method by message type, and the protocol
 * version picks the byte layout where there are several. SysEx bodies all pass through Send, which
 * adds the manufacturer id and masks the bytes; RPN and NRPN go out as a block of controller
 * events instead. A value that gets past the first checks is remembered in mLastSentValues,
 * whether or not a message was sent.
 */
#include <array>
#include <cmath>
#include <juce_audio_basics/juce_audio_basics.h>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/Midi/MidiOutputPorts.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParamValue.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The step of v among count equal steps: 1.0 is the last one; NaN and
// values below 0 the first.
int32_t StepOf(float value, int32_t count)
{
    if (count <= 0)
        return 0;
    const float scaled = value * static_cast<float>(count);
    // Written as a negation because every comparison with NaN is false; NaN ends here and does not
    // reach the integer cast.
    if (!(scaled > 0.0f))
        return 0;
    // Catches 1.0, larger values and infinity. With 3 steps, 1.0 scales to 3.0, which would be one
    // past the last index, and gives 2.
    if (scaled >= static_cast<float>(count))
        return count - 1;
    // Cuts off the fraction: 0.5 among 3 steps is 1.5 and gives step 1, 0.5 among 128 gives 64.
    return static_cast<int32_t>(scaled);
}

// Used for log lines. The cast prints a negative id as a large number, -1 as 4294967295.
std::string JoinItems(const std::vector<int32_t>& items)
{
    std::string text;
    for (size_t index = 0; index < items.size(); ++index)
        text += (index > 0 ? "," : "") + std::to_string(static_cast<uint32_t>(items[index]));
    return text;
}

// One action's messages. Every byte inside a SysEx message is cut to seven
// bits: a larger one would end the message or be read as a status byte.
class MessageEncoder
{
public:
    // Keeps references to its arguments, so they must outlive the encoder.
    MessageEncoder(IMidiOutputPort& port, const OutputAction& action, const ParamValue& value,
                   const ParamDescriptor& descriptor, uint8_t patchSetValues, uint8_t patchGlobal)
        : mPort(port), mAction(action), mValue(value), mDescriptor(descriptor), mP1(patchSetValues),
          mP2(patchGlobal)
    {
    }

    void Encode(bool rpnMuted, MidiRPN::Format format)
    {
        const uint64_t version = mAction.mVersion;
        switch (mAction.mType)
        {
        case OutputMessageType::kSetValue:
            return SetValue(version);
        case OutputMessageType::kSetLed:
            return SetLed(version);
        case OutputMessageType::kSetLedColor:
            return SetLedColor();
        case OutputMessageType::kLcd:
            // Version 2 has its own layout; any other version that gets this far takes the one of
            // version 3.
            return version == 2 ? DisplayStringV2() : DisplayStringV3();
        case OutputMessageType::kRpn:
        case OutputMessageType::kNrpn:
            // Muting drops RPN and NRPN without a log line; the SysEx types are not affected.
            if (!rpnMuted)
                SendRpn(mAction.mType == OutputMessageType::kNrpn, format);
            return;
        case OutputMessageType::kSetValueWide:
            return SetValueWide();
        case OutputMessageType::kSetLedColorString:
            return SetLedColorString(version);
        case OutputMessageType::kConnect:
            // The value plays no part here; the ids alone make the message.
            return Send({0x7F, 0x42, 0x00, mP2, SubRaw(), Item()});
        case OutputMessageType::kSetProperty:
            return SetProperty();
        case OutputMessageType::kSoftConnect:
            return SoftConnect();
        // ExecuteAction handles this type before it builds an encoder; the case completes the
        // switch.
        case OutputMessageType::kSendCurrentValues:
            return;
        }
    }

private:
    float Float() const { return mValue.GetFloat(); }
    // Keeps the low eight bits, of which Send leaves seven: id 200 goes out as 72.
    uint8_t Item() const { return static_cast<uint8_t>(mAction.mItemId); }
    // A negative sub-command becomes 0 here. SubRaw passes it on, so -1 becomes 0xFF and leaves
    // Send as 0x7F. The two are not interchangeable.
    uint8_t Sub() const { return static_cast<uint8_t>(std::max(mAction.mSubCommandId, 0)); }
    uint8_t SubRaw() const { return static_cast<uint8_t>(mAction.mSubCommandId); }
    // A negative on-value means that none is set; 0 is a value of its own and is kept.
    int32_t On() const { return mAction.mOnValue >= 0 ? mAction.mOnValue : 127; }
    bool HasItemId() const { return mAction.mItemId >= 0; }

    // The body is given without the id and without the 0xF0 and 0xF7 that frame a SysEx message;
    // JUCE adds those two. The id bytes are copied unmasked.
    void Send(std::vector<uint8_t> body)
    {
        std::vector<uint8_t> bytes(kSysexManufacturerId.begin(), kSysexManufacturerId.end());
        for (const uint8_t byte : body)
            bytes.push_back(byte & 0x7Fu);
        const juce::MidiMessage message =
            juce::MidiMessage::createSysExMessage(bytes.data(), static_cast<int>(bytes.size()));
        OutputMidiManager::SendMessageToPort(mPort, message);
    }

    // item, value: protocol 1's layout or protocol 2's.
    void SendValue(uint64_t version, uint8_t item, int32_t value)
    {
        if (version == 1)
            Send({0x02, 0x02, 0x03, item, static_cast<uint8_t>(value)});
        else
            Send({0x7F, 0x42, 0x02, mP1, Sub(), item, static_cast<uint8_t>(value)});
    }
    void SendLed(uint64_t version, uint8_t item, int32_t value)
    {
        if (version == 1)
            Send({0x02, 0x08, 0x03, item, static_cast<uint8_t>(value)});
        else
            Send({0x7F, 0x42, 0x02, mP2, 0x10, item, static_cast<uint8_t>(value)});
    }
    void SendWide(uint8_t item, int32_t value)
    {
        // Two seven-bit halves, the high one first: 300 is sent as 2 and 44, since 2 * 128 + 44 =
        // 300. Bits above the fourteenth are lost.
        Send({0x7F, 0x42, 0x0A, mP1, Sub(), item, static_cast<uint8_t>((value >> 7) & 0x7F),
              static_cast<uint8_t>(value & 0x7F)});
    }

    // The list is one choice among exclusive items: all off, then the chosen
    // one on; item 0 stands for none.
    // what names the items' kind in the plural for the reset, one the
    // chosen item's.
    template <typename SendItem>
    void ChooseAmongItems(SendItem sendItem, const char* name, const char* what, const char* one)
    {
        // The list must not be empty, as one element is read below in any case; the callers return
        // before that.
        const std::vector<int32_t>& items = mAction.mItems;
        BRENVIK_LOG("midi", kLogDebug, name, ": set itemids [", JoinItems(items), "] ", what, " to 0.");
        // With items 5, 6, 0 and value 0.5, 5 and 6 are set to 0 and then 6 to the on-value. With
        // 1.0 the choice falls on item 0 and both stay off. The reset comes first, since it also
        // covers the chosen item.
        for (const int32_t item : items)
        {
            if (item != 0)
                sendItem(static_cast<uint8_t>(item), 0);
        }
        const int32_t chosen =
            items[static_cast<size_t>(StepOf(Float(), static_cast<int32_t>(items.size())))];
        if (chosen != 0)
        {
            BRENVIK_LOG("midi", kLogDebug, name, ": set itemid ", static_cast<uint32_t>(chosen), " ", one,
                        " to ", On());
            sendItem(static_cast<uint8_t>(chosen), On());
        }
    }

    void SetValue(uint64_t version)
    {
        if (HasItemId())
        {
            // Without a count of discrete values the step is one of 128 and fills the data byte, 0
            // to 127. A set on-value replaces the step whatever the parameter's value is.
            const int32_t steps = mAction.mDiscreteValueCount > 0 ? mAction.mDiscreteValueCount : 128;
            const int32_t value = mAction.mOnValue >= 0 ? mAction.mOnValue : StepOf(Float(), steps);
            BRENVIK_LOG("midi", kLogDebug, "SetValue: itemid ", static_cast<uint32_t>(mAction.mItemId),
                        ", value ", value, " (float val: ", Float(), ")");
            return SendValue(version, Item(), value);
        }
        if (mAction.mItems.empty())
            return;
        if (mAction.mUseMultipleItems)
        {
            // An action marked for several items sends nothing; just the error is logged.
            BRENVIK_LOG_AT("midi", kLogError, "SetValue: mUseMultipleItems support not implemented.");
            return;
        }
        ChooseAmongItems([this, version](uint8_t item, int32_t value) { SendValue(version, item, value); },
                         "SetValue", "values", "value");
    }

    void SetLed(uint64_t version)
    {
        if (HasItemId())
        {
            // Exactly 0.5 is still off, and so are NaN and a value that is not a float.
            const int32_t value = mValue.IsFloat() && Float() > 0.5f ? On() : 0;
            BRENVIK_LOG("midi", kLogDebug, "SetLed: itemid ", static_cast<uint32_t>(mAction.mItemId),
                        ", LED value ", value, " (float val: ", Float(), ")");
            return SendLed(version, Item(), value);
        }
        if (mAction.mItems.empty())
            return;
        ChooseAmongItems([this, version](uint8_t item, int32_t value) { SendLed(version, item, value); },
                         "SetLed", "LEDs", "LED");
    }

    void SetLedColor()
    {
        if (HasItemId())
        {
            const int32_t colour = Float() > 0.5f ? On() : 0;
            BRENVIK_LOG("midi", kLogDebug, "SetLedColor: itemid ", static_cast<uint32_t>(mAction.mItemId),
                        ", LED color", colour, " (float val: ", Float(), ")");
            return Send({0x7F, 0x42, 0x02, mP2, 0x11, Item(), static_cast<uint8_t>(colour)});
        }
        if (mAction.mItems.empty())
            return;
        BRENVIK_LOG("midi", kLogDebug, "SetLed: set itemids [", JoinItems(mAction.mItems), "] LEDs color to ",
                    On());
        // For a list the parameter's value is not looked at: every item but 0 gets the on-value as
        // its colour.
        for (const int32_t item : mAction.mItems)
        {
            if (item != 0)
                Send({0x7F, 0x42, 0x02, mP2, 0x11, static_cast<uint8_t>(item), static_cast<uint8_t>(On())});
        }
    }

    void SetValueWide()
    {
        if (HasItemId())
        {
            // 16384 is 2 to the 14th, the range of the two halves in SendWide: 0.5 gives 8192,
            // sent as 64 and 0, and 1.0 gives 16383, sent as 127 and 127.
            const int32_t steps = mAction.mDiscreteValueCount > 0 ? mAction.mDiscreteValueCount : 16384;
            const int32_t value = mAction.mOnValue >= 0 ? mAction.mOnValue : StepOf(Float(), steps);
            BRENVIK_LOG("midi", kLogDebug, "SetValueWide: itemid ", static_cast<uint32_t>(mAction.mItemId),
                        ", value ", value, " (float val: ", Float(), ")");
            return SendWide(Item(), value);
        }
        if (mAction.mItems.empty())
            return;
        if (mAction.mUseMultipleItems)
        {
            BRENVIK_LOG_AT("midi", kLogError, "SetValueWide: mUseMultipleItems support not implemented.");
            return;
        }
        ChooseAmongItems([this](uint8_t item, int32_t value) { SendWide(item, value); }, "SetValueWide",
                         "values", "value");
    }

    void SetProperty()
    {
        // The on-value has no part in this message; the step comes from the parameter's value
        // alone.
        const int32_t steps = mAction.mDiscreteValueCount > 0 ? mAction.mDiscreteValueCount : 128;
        const auto value = static_cast<uint8_t>(StepOf(Float(), steps));
        if (HasItemId())
            return Send({0x7F, 0x42, 0x00, mP1, SubRaw(), Item(), mAction.mIndex, value, 0x00});
        if (mAction.mItems.empty())
            return;
        // The reverse of SetValue: here a list is sent when the action is marked for several
        // items, and refused with an error otherwise.
        if (!mAction.mUseMultipleItems)
        {
            BRENVIK_LOG_AT("midi", kLogError, "SetProperty: Group ids classic behavior not implemented.");
            return;
        }
        // All items get the same value. Item 0 is not left out as it is in ChooseAmongItems.
        for (const int32_t item : mAction.mItems)
            Send({0x7F, 0x42, 0x00, mP1, SubRaw(), static_cast<uint8_t>(item), mAction.mIndex, value, 0x00});
    }

    void SoftConnect()
    {
        const float value = Float();
        // Converting a float that does not fit the integer type is undefined, hence the finite
        // check and the clamp. The fraction is cut off, so 0.9 gives 0 and 1.0 gives 1; NaN and
        // infinity give 0.
        const auto state = static_cast<uint8_t>(
            std::isfinite(value) ? static_cast<int64_t>(std::clamp(value, -1e9f, 1e9f)) : 0);
        Send({0x7F, 0x42, 0x00, mP2, SubRaw(), state});
    }

    void DisplayStringV2()
    {
        const std::string text(reinterpret_cast<const char*>(mValue.GetData()), mValue.GetDataSize());
        BRENVIK_LOG("midi", kLogDebug, "DisplayString: value ", text);
        if (mValue.IsFloat() || text.empty())
            return;
        // A text that starts with two zero bytes, or is a single one, counts as empty. The size is
        // tested first, so that text[1] is there when it is read.
        if (text[0] == '\0' && (text.size() == 1 || text[1] == '\0'))
            return;
        BRENVIK_LOG("midi", kLogInfo, "[DisplayString] ", text);
        std::vector<uint8_t> body{0x7F, 0x42, 0x04, mP2, 0x60};
        // At most 99 bytes of text go out; from a text of 120 the last 21 are dropped. Send masks
        // each byte, so characters outside ASCII arrive changed.
        body.insert(body.end(), text.begin(),
                    text.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(text.size(), 99)));
        Send(std::move(body));
    }

    void DisplayStringV3()
    {
        std::vector<uint8_t> body{0x7F, 0x42, 0x00, mP2, SubRaw()};
        // Unlike version 2, the data goes in whole and unchecked: an empty value still sends the
        // header.
        body.insert(body.end(), mValue.GetData(), mValue.GetData() + mValue.GetDataSize());
        Send(std::move(body));
    }

    void SetLedColorString(uint64_t version)
    {
        // This type works on a single item; a list of items alone sends nothing.
        if (!HasItemId() || mAction.mValues.empty())
            return;
        // The value chooses among the strings as among items: with four of them 0.5 gives index 2
        // and 1.0 index 3.
        const std::string& chosen =
            mAction
                .mValues[static_cast<size_t>(StepOf(Float(), static_cast<int32_t>(mAction.mValues.size())))];
        BRENVIK_LOG("midi", kLogDebug, "SetLedColorString: itemid ", static_cast<uint32_t>(mAction.mItemId),
                    ", LED color", chosen);
        if (version == 2)
        {
            // Version 2 sends the string itself, cut to 98 bytes; the other versions parse it
            // below as hexadecimal digits, with an optional decimal number after a comma.
            std::vector<uint8_t> body{0x7F, 0x42, 0x04, mP2, 0x16, Item()};
            body.insert(body.end(), chosen.begin(),
                        chosen.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(chosen.size(), 98)));
            return Send(std::move(body));
        }
        const size_t comma = chosen.find(',');
        uint32_t colour = 0;
        // Without a comma the whole string is read. Characters that are no hex digits are skipped,
        // so "#FF8000" and "FF8000" both give 0xFF8000. Of more than six digits the last six
        // count.
        for (const char character : chosen.substr(0, comma))
        {
            // The cast matters because isxdigit is undefined for negative values, which a plain
            // char may hold.
            const int digit =
                std::isxdigit(static_cast<unsigned char>(character)) != 0
                    ? (character <= '9' ? character - '0' : (std::tolower(character) - 'a' + 10))
                    : -1;
            if (digit >= 0)
                colour = (colour << 4) | static_cast<uint32_t>(digit);
        }
        uint8_t extra = 0;
        if (comma != std::string::npos)
        {
            try
            {
                // stoi throws when there is no number after the comma or it does not fit an int.
                // The whole message is then dropped, not just this byte.
                extra = static_cast<uint8_t>(std::stoi(chosen.substr(comma + 1)));
            }
            catch (const std::exception&)
            {
                BRENVIK_LOG_AT("midi", kLogError, "Bad LED colour, not sent: ", chosen);
                return;
            }
        }
        // Maps 0..255 to 1..127, so a colour byte is never 0 and fits seven bits: 0xFF8000 becomes
        // 127, 64 and 1.
        auto component = [colour](int shift)
        { return static_cast<uint8_t>(static_cast<float>((colour >> shift) & 0xFFu) * 0.49411768f + 1.0f); };
        Send({0x7F, 0x42, 0x00, mP2, 0x03, Item(), component(16), component(8), component(0), extra});
    }

    void SendRpn(bool nrpn, MidiRPN::Format format)
    {
        const float value = Float();
        // The negation also refuses NaN. The other formats skip this check and leave such values
        // to NormalizedToRpnValue, which may return nothing.
        if (format == MidiRPN::kSigned && !(value >= 0.0f && value <= 1.0f))
        {
            BRENVIK_LOG("parameters", kLogWarning,
                        "Converting param to RPN or NRPN failed due to out of mapping range. Value : ", value,
                        " / Mapping Min : ", mDescriptor.mMapping.min,
                        " / Mapping Max : ", mDescriptor.mMapping.max);
            return;
        }
        const std::optional<uint16_t> data = NormalizedToRpnValue(mDescriptor, value, format);
        if (!data)
            return;
        // The 14-bit value is split into seven-bit halves: 1000 gives 7 and 104.
        const auto msb = static_cast<uint8_t>((*data >> 7) & 0x7F);
        const auto lsb = static_cast<uint8_t>(*data & 0x7F);
        BRENVIK_LOG("midi", kLogNotice, "==> MSB : ", SevenBitText(msb), " LSB : ", SevenBitText(lsb),
                    " / Param : ", mAction.mItemId, " / ValueNorm : ", value, " / Data Sent : ", *data);
        const int number = mAction.mItemId;
        juce::MidiBuffer buffer;
        // The parameter number must come first, because the data bytes apply to the parameter
        // selected last. Controllers 98 and 99 select an NRPN, 100 and 101 an RPN, low half first:
        // number 300 is sent as 44 and 2.
        buffer.addEvent(juce::MidiMessage::controllerEvent(1, nrpn ? 98 : 100, number & 0x7F), 0);
        buffer.addEvent(juce::MidiMessage::controllerEvent(1, nrpn ? 99 : 101, (number >> 7) & 0x7F), 0);
        // The low half goes before the high one, so a receiver that acts on controller 6 already
        // has it. Events at the same position stay in the order they were added.
        buffer.addEvent(juce::MidiMessage::controllerEvent(1, 38, lsb), 0);
        buffer.addEvent(juce::MidiMessage::controllerEvent(1, 6, msb), 0);
        mPort.SendBlockOfMessagesNow(buffer);
    }

    IMidiOutputPort& mPort;
    const OutputAction& mAction;
    const ParamValue& mValue;
    const ParamDescriptor& mDescriptor;
    // mP1 goes into the value and property messages, mP2 into the LED, display and connect ones.
    const uint8_t mP1;
    const uint8_t mP2;
};

} // namespace

void OutputMidiManager::ExecuteAction(const OutputAction& action, const ParamValue& value)
{
    // Without a port nothing is remembered either, as with the two refusals below.
    if (mOutputPort == nullptr)
        return;
    if (action.mVersion < 1 || action.mVersion > kMaxProtocolVersion)
    {
        BRENVIK_LOG_AT("midi", kLogError, "OutputMidiManager: Unknown protocol version '", action.mVersion,
                       "'");
        return;
    }
    // The type may hold a number outside the enumeration; it is checked before it is used to look
    // up a handler or a name.
    if (static_cast<size_t>(action.mType) >= kMessageTypeCount)
    {
        BRENVIK_LOG_AT("midi", kLogError, "OutputMidiManager: Unknown action");
        return;
    }
    // Handled outside the port lock, which is taken in the other branch alone.
    if (action.mType == OutputMessageType::kSendCurrentValues)
        SendCurrentValues();
    else
    {
        if (!HasActionHandler(action.mType, action.mVersion))
            BRENVIK_LOG_AT("midi", kLogError, "OutputMidiManager: No action ",
                           GetMessageTypeName(action.mType), " for protocol version ", action.mVersion);
        else
        {
            // Held until the whole action is encoded, so that the several messages of a list are
            // not mixed with those of other holders of this lock.
            PortLockGuard lock(mPortLock);
            try
            {
                // An action without parameter reads the default descriptor.
                static const ParamDescriptor kNoDescriptor;
                // Without a controller the default descriptor serves as well.
                const ParamDescriptor& descriptor =
                    mController != nullptr && action.mParamId != OutputAction::kNoParam
                        ? mController->GetParamDescriptorById(action.mParamId)
                        : kNoDescriptor;
                // The encoder lives for this one statement, so the references it keeps stay valid.
                MessageEncoder(*mOutputPort, action, value, descriptor,
                               static_cast<uint8_t>(mPatchIdSetValues), static_cast<uint8_t>(mPatchIdGlobal))
                    .Encode(mRpnNrpnOutputMuted, mRpnFormat);
            }
            catch (const std::exception& error)
            {
                // An exception costs the rest of this action and does not reach the caller;
                // messages sent before it stay sent.
                BRENVIK_LOG_AT("midi", kLogError, "Action not sent: ", error.what());
            }
        }
    }
    // Also reached when the handler is missing, the output is muted or the encoder threw. A newer
    // value replaces the older one of the same parameter, and actions without a parameter share
    // the entry for kNoParam.
    mLastSentValues.insert_or_assign(action.mParamId, value);
}

} // namespace Brenvik::WrapperLib
