// Lookups over the descriptor tables: engine binding, MIDI controller
// tables, names, value texts and the parameter-names file.
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/log/CLog.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/math/mapping/ValueText.h"
#include "basictools/xml/XMLTypes.h"
#include "basictools/xml/XMLWriter.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr uint32_t kMidiChannelCount = 16;
constexpr std::string_view kSlotPrefix = "_Slot";

// One "param" element per line, values escaped by the XML printer.
void AppendParamNameLines(std::string& out, const std::vector<ParamDescriptor>& descriptors,
                          bool skipMidiHelpers)
{
    XmlDocument document;
    XmlNode* element = document.allocate_node(rapidxml::node_element, "param");
    XmlAttribute* name = document.allocate_attribute("name", "");
    XmlAttribute* displayName = document.allocate_attribute("display_name", "");
    element->append_attribute(name);
    element->append_attribute(displayName);
    for (const ParamDescriptor& descriptor : descriptors)
    {
        if (skipMidiHelpers && descriptor.mVstFlags == kVstMidiCCHelper)
            continue;
        name->value(descriptor.mName.data(), descriptor.mName.size());
        displayName->value(descriptor.mDisplayName.data(), descriptor.mDisplayName.size());
        PrintNode(out, element, kXmlPrintNoIndenting);
        out += '\n';
    }
}

} // namespace

bool ParameterDescriptors::SetDescriptorPlugInsBinding(uint32_t inSlotIndex, int32_t engineIndex,
                                                       std::optional<uint32_t> preProcessorIndex)
{
    ParamDescriptor* descriptor = FindMutableDescriptor(inSlotIndex);
    if (descriptor == nullptr)
    {
        BRENVIK_LOG("parameters", kLogError,
                    IsInternalParamId(inSlotIndex) ? "out of range internal param index "
                                                   : "out of range vst param index ",
                    GetTableIndex(inSlotIndex));
        return false;
    }
    descriptor->mEngineParamIndex = engineIndex;
    if (preProcessorIndex)
        descriptor->mPreProcessorParamIndex = preProcessorIndex;
    mEngineMap[engineIndex] = inSlotIndex;
    if (preProcessorIndex)
        mEngineMap[static_cast<int32_t>(*preProcessorIndex)] = inSlotIndex;
    return true;
}

bool ParameterDescriptors::SetShouldBeSentToEngine(uint32_t inSlotIndex, bool send)
{
    ParamDescriptor* descriptor = FindMutableDescriptor(inSlotIndex);
    if (descriptor == nullptr)
    {
        BRENVIK_LOG("parameters", kLogError,
                    IsInternalParamId(inSlotIndex) ? "out of range internal param index "
                                                   : "out of range vst param index ",
                    GetTableIndex(inSlotIndex));
        return false;
    }
    descriptor->mTransmission = send ? kToProcessor : kNotTransmitted;
    return true;
}

void ParameterDescriptors::MarkMidiChannelParam(uint32_t inSlotIndex)
{
    if (IsInternalParamId(inSlotIndex))
        return;
    ParamDescriptor* descriptor = FindMutableDescriptor(inSlotIndex);
    if (descriptor == nullptr)
        return;
    descriptor->mVstFlags = kVstNoFlags;
    descriptor->mStorageFlags.reset(16);
    descriptor->mIsMidiChannelParam = true;
}

void ParameterDescriptors::AddMidiChannelParams(const std::string& baseName, int32_t controller)
{
    const std::optional<uint32_t> base = FindParamIndex(baseName);
    if (!base)
        return;
    std::vector<std::optional<uint32_t>>& entries = mMidiChannelParams[controller];
    entries.reserve(kMidiChannelCount + 1);
    entries.emplace_back(*base);
    for (uint32_t channel = 1; channel <= kMidiChannelCount; ++channel)
    {
        const std::string name = "Channel" + std::to_string(channel) + "_" + baseName;
        const std::optional<uint32_t> index = FindParamIndex(name);
        if (!index)
        {
            // No channel parameters, or one for channel 1 only, are complete sets.
            if (channel > 2)
                BRENVIK_LOG("parameters", kLogError, "A MIDI channel VST3 param is missing: ", name);
            break;
        }
        entries.emplace_back(*index);
        MarkMidiChannelParam(*index);
    }
    MarkMidiChannelParam(*base);
}

void ParameterDescriptors::AddMpeParam(const std::string& name, int32_t channel, int32_t controller)
{
    const std::optional<uint32_t> index = FindParamIndex(name);
    if (index)
        mMpeParams[{channel, controller}] = static_cast<int32_t>(*index);
}

bool ParameterDescriptors::IsAutomaticParam(uint32_t inSlotIndex) const
{
    const uint64_t index = GetTableIndex(inSlotIndex);
    if (IsInternalParamId(inSlotIndex))
        return index + mLoaderInternalParamCount >= mInternalParamDescriptors.size();
    const uint64_t end =
        mFirstMIDIHelper != kUnsetMidiHelper ? mFirstMIDIHelper : mVstParamDescriptors.size();
    return index + mLoaderVstParamCount >= end;
}

bool ParameterDescriptors::GetParamIdFromEngineIndex(uint32_t instrument, uint32_t slot, int32_t engineIndex,
                                                     uint32_t& outId)
{
    outId = kInvalidParamId;
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance()->Find(instrument);
    if (descriptors == nullptr)
        return false;
    const auto found = descriptors->mEngineMap.find(engineIndex);
    if (found == descriptors->mEngineMap.end())
        return false;
    const uint32_t inSlotIndex = found->second;
    const Table table = IsInternalParamId(inSlotIndex) ? Table::kInternal : Table::kVst;
    if (InstrumentParamDescProxy::IsIndexOutOfRange(instrument, GetTableIndex(inSlotIndex), table))
        return false;
    outId = MakeParamId(slot, inSlotIndex);
    return true;
}

std::optional<uint32_t> ParameterDescriptors::FindMidiControllerParam(uint32_t instrument, int32_t controller,
                                                                      uint32_t channel)
{
    // An instrument without tables has nothing to assign: answering with its
    // first parameter would bind the controller to an unrelated one.
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance()->Find(instrument);
    if (descriptors == nullptr)
        return std::nullopt;
    const auto found = descriptors->mMidiChannelParams.find(controller);
    if (found == descriptors->mMidiChannelParams.end() || found->second.empty())
        return std::nullopt;
    const std::vector<std::optional<uint32_t>>& entries = found->second;
    if (channel != kMidiChannelCount + 1 && entries.size() > channel + 1)
        return entries[channel + 1];
    return entries[0];
}

uint32_t ParameterDescriptors::GetFirstMIDICCHelperVstIndex(uint32_t instrument)
{
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance()->Find(instrument);
    if (descriptors == nullptr)
        return kUnsetMidiHelper;
    const uint32_t mFirstMIDIHelper = descriptors->mFirstMIDIHelper;
    if (mFirstMIDIHelper == kUnsetMidiHelper)
    {
        BRENVIK_LOG("internal", kLogError, "Condition failed  => ", "mFirstMIDIHelper != kUnsetMidiHelper",
                    '\n', "in file : ", GetFileNameFromPath(__FILE__, "/", 1), ':',
                    static_cast<int>(__LINE__), '\n', "First midi helper index is not initialized ");
    }
    return mFirstMIDIHelper;
}

std::optional<uint32_t> ParameterDescriptors::FindParamIdByName(uint32_t instrument, std::string_view name)
{
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance()->Find(instrument);
    if (descriptors == nullptr)
        return std::nullopt;
    return descriptors->FindParamIndex(name);
}

std::optional<uint32_t> ParameterDescriptors::FindParamIdByPrefixedName(uint32_t instrument,
                                                                        std::string_view name)
{
    uint32_t slot = 0;
    std::string_view lookedUp = name;
    if (name.substr(0, kSlotPrefix.size()) == kSlotPrefix)
    {
        const char* first = name.data() + kSlotPrefix.size();
        const char* last = name.data() + name.size();
        uint32_t number = 0;
        const auto [end, error] = std::from_chars(first, last, number);
        if (error == std::errc() && end != first && end != last && *end == '_')
        {
            slot = number;
            lookedUp = std::string_view(end + 1, static_cast<size_t>(last - end - 1));
        }
    }
    const std::optional<uint32_t> index = FindParamIdByName(instrument, lookedUp);
    if (!index)
        return std::nullopt;
    return MakeParamId(slot, *index);
}

std::string ParameterDescriptors::MakeSlotParamName(uint32_t slot, std::string_view name)
{
    if (slot == 0)
        return std::string(name);
    std::string text(kSlotPrefix);
    text += std::to_string(slot);
    text += '_';
    text += name;
    return text;
}

bool ParameterDescriptors::GetSlotIdFromParamId(uint32_t slotCount, uint32_t id, uint32_t& outSlotId)
{
    outSlotId = GetSlotOfParamId(id);
    if (outSlotId < slotCount)
        return true;
    const uint32_t mSlotNb = slotCount;
    BRENVIK_LOG_AT("internal", kLogError, "out of range slot id ", "\n[LOG] ## ", "outSlotId", " = ",
                   outSlotId, "\n[LOG] ## ", "mSlotNb", " = ", mSlotNb);
    return false;
}

std::string ParameterDescriptors::GetParamValueText(const ParamDescriptor& descriptor,
                                                    const ParamValue& value, bool withUnit)
{
    std::string text;
    if (descriptor.mItemList != nullptr && !descriptor.mItemList->mNames.empty())
    {
        const std::vector<std::string>& names = descriptor.mItemList->mNames;
        const auto count = static_cast<int64_t>(names.size());
        const double scaled = std::trunc(static_cast<double>(value.GetFloat()) * static_cast<double>(count));
        // A position outside 0 to 1 (or not a number) stays on the first or last item.
        const int64_t index = scaled >= static_cast<double>(count) ? count - 1
                              : scaled > 0.0                       ? static_cast<int64_t>(scaled)
                                                                   : 0;
        text = names[static_cast<size_t>(index)];
    }
    else
    {
        const float plain = descriptor.mMapping.ToPlain(value.GetFloat());
        // With its unit the number takes the unit's scale and form ("50 %",
        // "1.20 kHz"): a unit code such as "Hz-kHz" is no text to show.
        if (withUnit && !descriptor.mUnit.empty())
            return MappingTools::FormatValueText(descriptor.mUnit, plain);
        text = MappingTools::FormatFloat(descriptor.mMapping.precision, plain);
    }
    if (withUnit && !descriptor.mUnit.empty())
        text += " " + descriptor.mUnit;
    return text;
}

bool ParameterDescriptors::WriteParamNamesFile(const std::string& path, uint32_t instrument)
{
    static const std::vector<ParamDescriptor> kNoDescriptors;
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance()->Find(instrument);
    std::string content = "<rootnode>\n<vst>\n";
    try
    {
        AppendParamNameLines(
            content, descriptors != nullptr ? descriptors->mVstParamDescriptors : kNoDescriptors, true);
        content += "</vst>\n<internal>\n";
        AppendParamNameLines(
            content, descriptors != nullptr ? descriptors->mInternalParamDescriptors : kNoDescriptors, false);
    }
    catch (const std::exception& error)
    {
        // Names that are not UTF-8 cannot be written as XML text.
        BRENVIK_LOG("parameters", kLogError, "Parameter names not written to ", path, ": ", error.what());
        return false;
    }
    content += "</internal>\n</rootnode>\n\n";
    return WriteFileAtomically(path, content);
}

} // namespace Brenvik::WrapperLib
