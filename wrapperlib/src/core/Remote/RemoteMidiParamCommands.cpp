#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "basictools/MidiNoteNames.h"
#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/Remote/RemoteController.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr const char* kStandaloneOnly = "Error: midi commands only available in standalone.";

std::vector<std::string> NumberTexts(int count)
{
    std::vector<std::string> texts;
    for (int k = 0; k < count; ++k)
        texts.push_back(std::to_string(k));
    return texts;
}

// The displayed value of a float parameter from its normalised value n.
float DisplayedValue(const ParamDescriptor& descriptor, float n)
{
    if (descriptor.mItemList != nullptr)
    {
        const auto count = static_cast<int64_t>(descriptor.mItemList->mNames.size());
        const int64_t index =
            std::min<int64_t>(count - 1, static_cast<int64_t>(n * static_cast<float>(count)));
        return index < 0 || count == 0 ? 0.0f : static_cast<float>(index);
    }
    // The knob position clamped, then mapped: a mapping that yields the
    // plain value itself (a cutoff in Hz) gives that value.
    return descriptor.mMapping.ToPlain(n);
}

// The displayed values a continuous parameter takes: its range, or for a
// mapping that yields the plain value itself, the values at both ends.
std::pair<float, float> DisplayedRange(const ParamDescriptor& descriptor)
{
    const auto& mapping = descriptor.mMapping;
    if (!mapping.IsAbsolute())
        return {mapping.min, mapping.max};
    const float low = mapping.ToPlain(0.0f);
    const float high = mapping.ToPlain(1.0f);
    return {std::min(low, high), std::max(low, high)};
}

} // namespace

// MIDI.

std::string RemoteController::Cc(const Tokens& tokens)
{
    if (controller->GetShellLink().GetStandaloneHostNotifier().GetListener() == nullptr)
        return kStandaloneOnly;
    if (tokens.size() < 4 || tokens.size() % 2 != 0)
        return "Error: incorrect number of arguments in command 'cc'.\nusage:\n" + UsageOf("cc");
    uint8_t channel = 0;
    try
    {
        channel = ParseMidiNumber(tokens[1], 15);
    }
    catch (const std::logic_error& error)
    {
        return std::string("Error: bad channel: ") + error.what();
    }
    std::vector<uint8_t> bytes;
    for (size_t k = 2; k + 1 < tokens.size(); k += 2)
    {
        try
        {
            const uint8_t number = ParseMidiNumber(tokens[k], 127);
            const uint8_t value = ParseMidiNumber(tokens[k + 1], 127);
            bytes.insert(bytes.end(), {static_cast<uint8_t>(0xB0 + channel), number, value});
        }
        catch (const std::logic_error& error)
        {
            return std::string("Error: bad cc/value: ") + error.what();
        }
    }
    return SendMidiBytes(bytes);
}

std::string RemoteController::CompleteCc(const Tokens& tokens, uint64_t index)
{
    if (index != 1)
        return {};
    return CompleteFromList(tokens.size() > 1 ? tokens[1] : std::string(), NumberTexts(16), true);
}

std::string RemoteController::Note(const Tokens& tokens)
{
    if (controller->GetShellLink().GetStandaloneHostNotifier().GetListener() == nullptr)
        return kStandaloneOnly;
    const std::string usage =
        "Error: incorrect number of arguments in command 'note'.\nusage:\n" + UsageOf("note");
    if (tokens.size() < 4)
        return usage;
    if (tokens[1] != "on" && tokens[1] != "off")
        return "Error: expected 'on' or 'off' after 'note'";
    const bool on = tokens[1] == "on";
    uint8_t channel = 0;
    try
    {
        channel = ParseMidiNumber(tokens[2], 15);
    }
    catch (const std::logic_error& error)
    {
        return std::string("Error: bad channel: ") + error.what();
    }
    if (tokens[3] == "all")
    {
        if (on)
            return "Error: can't use 'all' for note on. Only note off.";
        if (tokens.size() != 4)
            return usage;
        return SendMidiBytes({static_cast<uint8_t>(0xB0 + channel), 0x7B, 0x00});
    }
    if (tokens.size() < 5 || tokens.size() % 2 == 0)
        return usage;
    if (noteNumbers.empty())
    {
        for (int note = 0; note < 128; ++note)
            noteNumbers[MidiNoteName(note)] = note;
    }
    const auto status = static_cast<uint8_t>((on ? 0x90 : 0x80) + channel);
    std::vector<uint8_t> bytes;
    for (size_t k = 3; k + 1 < tokens.size(); k += 2)
    {
        try
        {
            const auto named = noteNumbers.find(tokens[k]);
            const uint8_t note = named != noteNumbers.end() ? static_cast<uint8_t>(named->second)
                                                            : ParseMidiNumber(tokens[k], 127);
            const uint8_t velocity = ParseMidiNumber(tokens[k + 1], 127);
            bytes.insert(bytes.end(), {status, note, velocity});
        }
        catch (const std::logic_error& error)
        {
            return std::string("Error: bad note/velo : ") + error.what();
        }
    }
    return SendMidiBytes(bytes);
}

std::string RemoteController::CompleteNote(const Tokens& tokens, uint64_t index)
{
    const std::string word = index < tokens.size() ? tokens[index] : std::string();
    if (index == 1)
        return CompleteFromList(word, {"on", "off"}, true);
    if (index == 2)
        return CompleteFromList(word, NumberTexts(16), true);
    return {};
}

std::string RemoteController::Midi(const Tokens& tokens)
{
    std::string text;
    for (size_t k = 1; k < tokens.size(); ++k)
        text += tokens[k];
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (controller->GetShellLink().GetStandaloneHostNotifier().GetListener() == nullptr)
        return kStandaloneOnly;
    if (text.empty())
        return "Error: empty midi message.";
    if (text.find_first_not_of("0123456789abcdef") != std::string::npos)
        return "Error: bad midi message: " + text;
    if (text.size() % 2 != 0)
        return "Error: bad midi message size (should be even): " + text;
    std::vector<uint8_t> bytes;
    for (size_t k = 0; k < text.size(); k += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(k, 2), nullptr, 16)));
    return SendMidiBytes(bytes);
}

std::string RemoteController::NotePlayed(const Tokens& tokens)
{
    if (tokens.size() >= 2)
        return "Error: incorrect number of arguments in command 'note played'\n";
    std::string text = "[";
    for (size_t note = 0; note < notesPlayed.size(); ++note)
    {
        if (!notesPlayed.test(note))
            continue;
        if (text.size() > 1)
            text += ",";
        text += std::to_string(note);
    }
    return text + "]";
}

// Parameters.

std::optional<uint32_t> RemoteController::ResolveParam(uint32_t slot, const std::string& name) const
{
    const auto instrument = static_cast<uint32_t>(controller->GetParameters().GetSlotInstrumentId(slot));
    std::optional<uint32_t> id;
    if (slot == 0)
        id = ParameterDescriptors::FindParamIdByPrefixedName(instrument, name);
    else if (const auto local = ParameterDescriptors::FindParamIdByName(instrument, name))
        id = *local + slot * kParamIdsPerSlot;
    // A part's name ("_Slot1_...") names nothing where that part holds no
    // instrument, as on a product of one part.
    if (id && controller->GetParameters().GetParameter(*id) == nullptr)
        return std::nullopt;
    return id;
}

std::optional<uint32_t> RemoteController::ResolveOrReport(uint32_t slot, const std::string& name,
                                                          bool emptyValue, std::string& reply) const
{
    if (name.empty() || emptyValue)
    {
        reply += "Error: empty argument.\n";
        return std::nullopt;
    }
    const auto id = ResolveParam(slot, name);
    if (!id)
        reply += "Error: invalid parameter name: " + name + "\n";
    return id;
}

namespace
{

const ParamDescriptor& DescriptorOf(BaseController& controller, uint32_t id)
{
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= InternalParamIds::kSlotCount)
    {
        BRENVIK_LOG("internal", kLogError, "out of range param id ", id, ". Deduced slot id :", slot);
    }
    return controller.GetParamDescriptorById(id);
}

} // namespace

std::string RemoteController::Set(const Tokens& tokens)
{
    const std::string& name = tokens[0];
    if (tokens.size() < 3 || tokens.size() % 2 == 0)
        return "Error: incorrect number of arguments in command '" + name + "'.\nusage: " + UsageOf(name);
    const uint32_t slot = SlotOfCommand(name);
    std::string reply;
    for (size_t k = 1; k + 1 < tokens.size(); k += 2)
    {
        const std::string& param = tokens[k];
        const std::string& text = tokens[k + 1];
        const auto id = ResolveOrReport(slot, param, text.empty(), reply);
        if (!id)
            continue;
        const ParamDescriptor& descriptor = DescriptorOf(*controller, *id);
        if (!descriptor.mDefaultValue.IsFloat())
        {
            std::string bytes = text;
            const auto expected = static_cast<size_t>(descriptor.mDefaultValue.GetDataSize());
            if (!descriptor.HasStorageFlag(kVariableSizeData))
            {
                if (bytes.size() > expected)
                {
                    reply += "Error: data is too big for this parameter. Expected Data Size: " +
                             std::to_string(expected) + "\n";
                    continue;
                }
                bytes.resize(expected, '\0');
            }
            ParamValue value;
            value.SetData(bytes.data(), bytes.size());
            controller->GetParameters().SetParamValueFromSource(ParamSource::kController, *id, value);
            reply += "\"" + param + "\" -> \"" + text + "\"\n";
            continue;
        }
        float number = 0.0f;
        try
        {
            number = std::stof(text);
        }
        catch (const std::exception&)
        {
            reply += "Error: incorrect value for param " + param + ": " + text + "\n";
            continue;
        }
        const bool normalisedForm = text.back() == 'n';
        float normalised = 0.0f;
        if (normalisedForm)
        {
            if (!(number >= 0.0f && number <= 1.0f))
            {
                reply += "Error: bad normalized value for param " + param + ": " + text + "\n";
                continue;
            }
            normalised = number;
        }
        else if (descriptor.mItemList != nullptr)
        {
            const auto count = static_cast<int64_t>(descriptor.mItemList->mNames.size());
            const double truncated = static_cast<double>(number);
            if (!(truncated > -1.0 && truncated < static_cast<double>(count)))
            {
                reply += "Error: bad discrete value for param " + param + ": " + text + ".\nParam has " +
                         std::to_string(count) + " values.\n";
                continue;
            }
            const auto index = static_cast<int64_t>(number);
            normalised = count <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
        }
        else
        {
            const auto& mapping = descriptor.mMapping;
            const auto [lo, hi] = DisplayedRange(descriptor);
            // A float's rounding of the range's ends is no error.
            const float slack = 1e-5f * std::max(std::abs(lo), std::abs(hi));
            if (!(number >= lo - slack && number <= hi + slack))
            {
                reply += "Error: bad mapped value for param " + param + ": " + text +
                         ".\nShould be between " + std::to_string(lo) + " and " + std::to_string(hi) + ".\n";
                continue;
            }
            normalised = mapping.ToNormalized(std::clamp(number, lo, hi));
        }
        controller->SetParamValueFromSource(ParamSource::kController, *id, ParamValue(normalised));
        if (normalisedForm)
            reply += "\"" + param + "\" -> " + std::to_string(normalised) + "n\n";
        else
            reply +=
                "\"" + param + "\" -> " + std::to_string(number) + " (" + std::to_string(normalised) + "n)\n";
    }
    return reply;
}

std::string RemoteController::Get(const Tokens& tokens)
{
    const std::string& name = tokens[0];
    if (tokens.size() < 2)
        return "Error: incorrect number of arguments in command '" + name + "'.\nusage: " + UsageOf(name);
    const uint32_t slot = SlotOfCommand(name);
    std::string reply;
    for (size_t k = 1; k < tokens.size(); ++k)
    {
        const std::string& param = tokens[k];
        const auto id = ResolveOrReport(slot, param, false, reply);
        if (!id)
            continue;
        const ParamDescriptor& descriptor = DescriptorOf(*controller, *id);
        if (descriptor.mDefaultValue.IsFloat())
        {
            const float n = controller->GetParameters().GetParamFloatValue(*id);
            reply += param + ": " + std::to_string(DisplayedValue(descriptor, n)) + "(" + std::to_string(n) +
                     ")\n";
        }
        else
        {
            const ParamValue& value = controller->GetParameters().GetParamInterface(*id).GetValue();
            std::string bytes;
            if (value.IsFloat())
            {
                const float number = value.GetFloat();
                bytes.assign(reinterpret_cast<const char*>(&number), sizeof(number));
            }
            else
            {
                bytes.assign(reinterpret_cast<const char*>(value.GetData()), value.GetDataSize());
            }
            reply += param + ": " + bytes + "\n";
        }
    }
    return reply;
}

std::string RemoteController::CompleteSet(const Tokens& tokens, uint64_t index)
{
    if (index > tokens.size())
        return "Error: internal autocompletion error";
    const uint32_t slot = SlotOfCommand(tokens.empty() ? std::string() : tokens[0]);
    if (index % 2 == 1)
        return CompleteParamName(slot, index < tokens.size() ? tokens[index] : std::string());
    if (index == 0)
        return {};
    const auto id = ResolveParam(slot, tokens[index - 1]);
    if (!id)
        return {};
    const ParamDescriptor& descriptor = DescriptorOf(*controller, *id);
    if (!descriptor.mDefaultValue.IsFloat())
        return {};
    const float current = DisplayedValue(descriptor, controller->GetParameters().GetParamFloatValue(*id));
    if (descriptor.mItemList != nullptr)
    {
        const auto count = static_cast<int64_t>(descriptor.mItemList->mNames.size());
        return "Range:0..." + std::to_string(count - 1) +
               "\nCurrent:" + std::to_string(static_cast<int64_t>(current));
    }
    const auto [lo, hi] = DisplayedRange(descriptor);
    return "Range:" + std::to_string(lo) + "..." + std::to_string(hi) +
           "\nCurrent:" + std::to_string(current);
}

std::string RemoteController::CompleteGet(const Tokens& tokens, uint64_t index)
{
    if (index == 0)
        return {};
    const uint32_t slot = SlotOfCommand(tokens.empty() ? std::string() : tokens[0]);
    return CompleteParamName(slot, index < tokens.size() ? tokens[index] : std::string());
}

} // namespace Brenvik::WrapperLib
