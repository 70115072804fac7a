/*
 * Turns one XML param element into a ParamDescriptor. ReadParamDescriptor indexes the element's
 * attributes once into an Attributes table, then passes a Reading, which ties element, table,
 * predefined info and descriptor together, through a fixed series of steps that fill the same
 * descriptor. The order matters: the prefixed name comes first because later steps use it,
 * transmission is settled before data and items check it, and items are read before mappings
 * because reading items clears the versioned entries. Contradictory or malformed input throws, so
 * the caller gets a complete descriptor or none.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/ReplaceVariables.h"
#include "basictools/stlutils/Version.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ContentLoaderHelpers.h"
#include "wrapperlib/src/model/Params/MappingTags.h"
#include "wrapperlib/src/model/Params/ParamElementAttributes.h"
#include "wrapperlib/src/model/Params/ParseBoolOrConstant.h"

namespace Brenvik::WrapperLib
{
namespace ParamElement
{
namespace
{

// The position of a name is its Attribute value: AttributeIndexes casts the position to the enum
// and GetAttributeName indexes the other way. A name inserted or moved here without the same
// change in the enum would make lookups answer for a different attribute. The array is sized by
// kAttributeCount, so a surplus name fails to compile, while a shortfall leaves empty names at the
// end.
constexpr std::string_view kAttributeNames[kAttributeCount] = {
    "name",
    "display_name",
    "short_display_name",
    "group_name",
    "parent_group_name",
    "text_desc",
    "processor_instance",
    "processor_paramname",
    "unit",
    "resetable",
    "resetvalnorm",
    "defaultvalnorm",
    "defaultvalnormeval",
    "defaultvalmapped",
    "default_item",
    "midiassignable",
    "midiprefixname",
    "mappable",
    "mapping_param",
    "nb_mapping",
    "mapped_slot",
    "map_assignable",
    "is_mapping_param",
    "is_mapping_amount_param",
    "is_mapping_amount_env_param",
    "is_mapping_basevalue_param",
    "is_mapping_totalvalue_param",
    "is_mapping_minvalue_param",
    "is_mapping_maxvalue_param",
    "mappable_param",
    "mapping_index",
    "is_macro_name_param",
    "ignoreonload",
    "resetonload",
    "notsetmodified",
    "sendatendloading",
    "singleid",
    "enginelistener",
    "can-lose-message-from-processor",
    "stream",
    "optimizesave",
    "optimizeload",
    "optimizesaveload",
    "hide-on-mono",
    "datasize",
    "variablesize",
    "datainitval",
    "datainittype",
    "vstnoflag",
    "bypass",
    "automatable",
    "midicc",
    "ismetervalue",
    "isprogramchange",
    "savedinstate",
    "savedinpreset",
    "savedinpreffile",
    "savedinpresetifuserchangemacro",
    "transmittedtoprocessor",
    "updatepresetchangefromengine",
    "historyignorefromUI",
    "historyignorefromprocessor",
    "is_file_indexer",
    "indexer_max_paths_count",
    "is_audio_sample_object",
    "default_sample_path",
    "is_audio_sample_path",
    "rpnscalefactor",
    "realtimemidi",
    "mapping",
    "mapping-min",
    "mapping-max",
    "mapping-precision",
    "mapping-precision-finetune",
    "mapping-flipped",
    "mapping-table",
    "param-transfer-target",
    "preprocessor",
    "shared_by_pre_and_processor",
    "send_to_prepro_during_transition",
    "trigger_transition",
};

// Built once per process (thread-safe static initialisation), only read
// afterwards: one hash lookup per attribute of every param element.
const std::unordered_map<std::string_view, Attribute>& AttributeIndexes()
{
    // The keys are views onto the string literals in kAttributeNames, which live as long as the
    // program, so the map needs no copies of the text.
    static const std::unordered_map<std::string_view, Attribute> sIndexes = []
    {
        std::unordered_map<std::string_view, Attribute> indexes;
        // Reserving up front avoids rehashing while the table fills.
        indexes.reserve(kAttributeCount);
        for (size_t index = 0; index < kAttributeCount; ++index)
            indexes.emplace(kAttributeNames[index], static_cast<Attribute>(index));
        return indexes;
    }();
    return sIndexes;
}

} // namespace

// Reverse of the lookup in AttributeIndexes, used for error messages and name comparison. There is
// no bounds check: the argument has to be a real attribute, below kAttributeCount.
std::string_view GetAttributeName(Attribute attribute)
{
    return kAttributeNames[attribute];
}

// Walks the element once and stores a pointer per recognised attribute, so later reads are array
// accesses instead of searches. Names that are not in the table are skipped without an error. When
// an attribute is repeated, the later one overwrites the slot. The slots point into the XML
// document, which must therefore outlive this object.
Attributes::Attributes(const XmlNode* element)
{
    const auto& indexes = AttributeIndexes();
    for (const XmlAttribute* attribute = element->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const auto found = indexes.find(NameOf(attribute));
        if (found != indexes.end())
            mAttributes[found->second] = attribute;
    }
}

// The attribute and parameter names are passed along so that a bad value such as "yes" can be
// reported with both. Callers here test Has first, because a missing attribute means something
// different for each flag.
bool Reading::Bool(Attribute attribute) const
{
    return ParseBoolAttributeValue(ValueOf(attributes[attribute]), GetAttributeName(attribute), Name());
}

// Like Bool, but the arithmetic constants are also handed to the parser. Mind the argument order:
// this helper takes the parameter name before the attribute name, the one in Bool takes them the
// other way round.
bool Reading::BoolOrConstant(Attribute attribute) const
{
    return ParseBoolOrConstant(ValueOf(attributes[attribute]), Name(), GetAttributeName(attribute),
                               info.mArithmeticConstants);
}

// Evaluates the value as an arithmetic expression over the predefined constants: with HALF defined
// as 0.5, "HALF / 2" gives 0.25.
double Reading::Expression(Attribute attribute) const
{
    return ContentXml::Evaluate(ValueOf(attributes[attribute]), info);
}

// Replaces block index markers in the text by the number found in the parameter's own name, plus
// the offset. In a block named Osc2, "Wave IDX_Osc" with offset 0 becomes "Wave 2"; in Voice3,
// "IDX_Voice" with offset -1 becomes "2". The descriptor's name has to be set before this is
// called.
std::string Reading::Indexed(Attribute attribute, int32_t offset) const
{
    return ContentLoader::ReplaceBlockIndexes(attributes.Text(attribute), Name(), offset);
}

} // namespace ParamElement

namespace
{

using namespace ParamElement;

// Adds the separator only between two non-empty parts, so neither a leading nor a trailing
// underscore can arise: "Osc" and "Wave" give "Osc_Wave", "Osc" and "" give "Osc".
std::string Joined(const std::string& prefix, bool underscore, const std::string& text)
{
    if (prefix.empty())
        return text;
    if (text.empty())
        return prefix;
    return prefix + (underscore ? "_" : "") + text;
}

// The version may be written as the name of a string constant, so constants are replaced before
// parsing: with NEXT defined as "1.2.0", version="NEXT" reads as 1.2.0. A missing attribute
// throws, with the context put in front of the message.
Version ReadVersion(const XmlNode* element, const ContentLoader::SPredefinedInfo& info,
                    std::string_view context)
{
    const std::string text = ContentXml::RequiredAttribute(element, "version", __FILE__, __LINE__, context);
    return ParseVersion(stlutils::ReplaceConstantNames(text, info.mStringConstants));
}

// The comparison is strict, so a version equal to the last one is accepted. After 1.2.0, version
// 1.1.9 counts as lower and 1.2.0 does not. Without entries there is nothing to be lower than.
bool IsLowerThanLastVariant(const ParamDescriptor& descriptor, const Version& version)
{
    if (descriptor.mVersionedEntries.empty())
        return false;
    const VersionedParamEntry& last = descriptor.mVersionedEntries.back();
    return version < Version{last.mMajor, last.mMinor, last.mBugfix};
}

// Does not check the order itself; both callers test IsLowerThanLastVariant first, which keeps the
// entries ascending and lets the last one stand for the newest. The item list is stored as a
// pointer, not copied, and is null for a variant that carries only a mapping.
void AppendVariant(ParamDescriptor& descriptor, const Version& version, const ItemList* list,
                   const MappingTools::PotardMapping& mapping)
{
    VersionedParamEntry entry;
    entry.mMajor = version.major;
    entry.mMinor = version.minor;
    entry.mBugfix = version.patch;
    entry.mItemList = list;
    entry.mMapping = mapping;
    descriptor.mVersionedEntries.push_back(std::move(entry));
}

// Steps 5 and 6: the processor the parameter belongs to and what reaches it.
void ReadProcessorAndTransmission(const Reading& reading, const ContentLoader::BlockContext& context,
                                  const std::string& defaultProcessorInstance)
{
    const Attributes& attributes = reading.attributes;
    ParamDescriptor& descriptor = reading.descriptor;
    const std::string& name = reading.Name();

    // The attribute is mandatory only when the caller supplies no default processor to fall back
    // on.
    if (defaultProcessorInstance.empty())
        XMLUtils::RequireAttribute(attributes[kAttrProcessorInstance], __FILE__, __LINE__,
                                   "processor_instance");
    const std::string instance = attributes.Has(kAttrProcessorInstance)
                                     ? attributes.Text(kAttrProcessorInstance)
                                     : defaultProcessorInstance;
    const ProcessorDescriptor& processor = ProcessorDescriptors::GetInstance()->FindByInstanceName(instance);
    // An empty instance name on the returned descriptor is how the lookup reports an unknown
    // processor.
    if (processor.instanceName.empty())
    {
        BRENVIK_LOG("description", kLogError, "ProcessorDescriptors: processor not found: ", instance);
        BRENVIK_THROW("Processor name not defined " + instance);
    }
    descriptor.mProcessorIndex = processor.processorId;

    // Without the attribute the constructed transmission stays. When it is switched off, the
    // processor parameter name and the preset update flag are not read at all, even if the element
    // has them.
    if (attributes.Has(kAttrTransmittedToProcessor) && !reading.Bool(kAttrTransmittedToProcessor))
    {
        descriptor.mTransmission = kNotTransmitted;
    }
    else
    {
        if (!attributes.Has(kAttrProcessorParamName))
        {
            // With no explicit processor name the full prefixed name is used, whatever the context
            // says about processor prefixes.
            descriptor.mProcessorParamName = name;
        }
        else
        {
            // The processor prefix wins over the name prefix, and mNoProcessorPrefix counts only
            // when there is no processor prefix. For "Shape" with processor prefix Oscillator1 the
            // result is Oscillator1_Shape; without it, name prefix Osc1 gives Osc1_Shape, or plain
            // Shape when mNoProcessorPrefix is set.
            const std::string text = attributes.Text(kAttrProcessorParamName);
            if (!context.mProcessorNamePrefix.empty())
                descriptor.mProcessorParamName =
                    Joined(context.mProcessorNamePrefix, context.mUnderscore, text);
            else if (!context.mNoProcessorPrefix)
                descriptor.mProcessorParamName = Joined(context.mNamePrefix, context.mUnderscore, text);
            else
                descriptor.mProcessorParamName = text;
        }
        if (attributes.Has(kAttrUpdatePresetChangeFromEngine))
            descriptor.mUpdatePresetChangeFromEngine = reading.Bool(kAttrUpdatePresetChangeFromEngine);
    }

    // From here on the checks build on mTransmission as left by the previous block, so the blocks
    // cannot be reordered. The mere presence of this attribute on an untransmitted parameter
    // throws, even with the value "0".
    if (attributes.Has(kAttrPreprocessor))
    {
        if (descriptor.mTransmission == kNotTransmitted)
            BRENVIK_THROW(name + ": `preprocessor` param MUST have transmittedtoprocessor=\"1\"");
        if (reading.Bool(kAttrPreprocessor))
            descriptor.mTransmission = kToPreProcessor;
    }
    if (attributes.Has(kAttrSharedByPreAndProcessor))
    {
        if (descriptor.mTransmission == kNotTransmitted)
            BRENVIK_THROW(name +
                          ": `shared_by_pre_and_processor` param MUST have transmittedtoprocessor=\"1\"");
        if (reading.Bool(kAttrSharedByPreAndProcessor))
        {
            // This test relies on `preprocessor` having been read just before; it is what sets
            // kToPreProcessor.
            if (descriptor.mTransmission == kToPreProcessor)
                BRENVIK_THROW(name +
                              ": `shared_by_pre_and_processor=\"1\"` and `processor=\"1\"` are exclusive");
            descriptor.mTransmission = kToPreProcessorAndProcessor;
        }
    }
    // Needs both preprocessor flags to have been applied already. Presence of the attribute is
    // what counts here; its value is not read.
    if (attributes.Has(kAttrSendToPreproDuringTransition))
    {
        if (descriptor.mTransmission != kToPreProcessor &&
            descriptor.mTransmission != kToPreProcessorAndProcessor)
            BRENVIK_THROW(name +
                          ": `send_to_prepro_during_transition=\"1\"` requires to have `preprocessor=\"1\"` "
                          "or `shared_by_pre_and_processor=\"1\"`");
        descriptor.mSendToPreProcessorDuringTransition = true;
    }
    // Also decided by presence, so an empty value sets the flag. Any destination will do,
    // processor or preprocessor.
    if (attributes.Has(kAttrTriggerTransition))
    {
        if (descriptor.mTransmission == kNotTransmitted)
            BRENVIK_THROW(name +
                          ": `trigger_transition=\"1\"` requires to be sent to processor or preprocessor");
        descriptor.mTriggersTransition = true;
    }
}

// Parses a decimal byte, throwing the caller's message when it is out of range. The check is made
// on the int before narrowing, so 256 is refused instead of wrapping round to 0.
uint8_t ReadByteValue(const std::string& text, const std::string& message)
{
    const int value = std::atoi(text.c_str());
    if (value < 0 || value > 255)
        BRENVIK_THROW(message);
    return static_cast<uint8_t>(value);
}

// The initial content of a data parameter of the given size.
std::vector<uint8_t> ReadDataInitValue(const Reading& reading, const std::string& type, size_t size)
{
    const std::string& name = reading.Name();
    const std::string initValue = reading.attributes.Text(kAttrDataInitVal);
    // The size of the buffer is fixed here. Each branch below either fills it completely or
    // throws.
    std::vector<uint8_t> buffer(size, 0);
    if (type == "byte")
    {
        const uint8_t value =
            ReadByteValue(initValue, name + ": byte datainitval must be between 0 and 255.");
        std::fill(buffer.begin(), buffer.end(), value);
    }
    else if (type == "float")
    {
        // The value is repeated as whole floats, so a size of 6 is refused while 8 holds two of
        // them, at offsets 0 and 4.
        if (size % sizeof(float) != 0)
            BRENVIK_THROW(name + ": When using datainitval, the datasize should be a multiple of " +
                          std::to_string(sizeof(float)));
        const auto value = static_cast<float>(std::atof(initValue.c_str()));
        // Copying bytes avoids writing floats through a uint8_t pointer, which would break the
        // aliasing rules. The floats end up in the byte order of the machine.
        for (size_t offset = 0; offset < size; offset += sizeof(float))
            std::memcpy(buffer.data() + offset, &value, sizeof(float));
    }
    else if (type == "bytes")
    {
        std::vector<std::string> pieces;
        SplitString(initValue, pieces, ",");
        // Values are neither padded nor repeated: "1,2,255" fits a size of 3 only.
        if (pieces.size() != size)
            BRENVIK_THROW(name +
                          ": you need to provide as many values as there are bytes in the data. Expected `" +
                          std::to_string(size) + "` but found `" + std::to_string(pieces.size()) + "`");
        for (size_t index = 0; index < size; ++index)
            buffer[index] =
                ReadByteValue(pieces[index], name + ": bytes datainitval must be between 0 and 255.");
    }
    else
    {
        BRENVIK_THROW(name + ": unknown value `" + type + "` for attribute `datainittype`");
    }
    return buffer;
}

// "default_item" is looked up on the element itself: its first occurrence.
const XmlAttribute* FindDefaultItem(const XmlNode* element)
{
    // The attribute table can't be used for this, since it keeps the last occurrence of a repeated
    // attribute.
    for (const XmlAttribute* attribute = element->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        if (NameOf(attribute) == GetAttributeName(kAttrDefaultItem))
            return attribute;
    }
    return nullptr;
}

// Converts an item index to the normalized default, spreading the items evenly over 0 to 1: index
// 1 of four items gives 1/3, index 3 gives 1. Expects mItemList to be final, as both the range
// check and the scale come from its size.
void ReadDefaultItem(const Reading& reading)
{
    ParamDescriptor& descriptor = reading.descriptor;
    const XmlAttribute* defaultItem = FindDefaultItem(reading.element);
    const size_t count = descriptor.mItemList != nullptr ? descriptor.mItemList->mNames.size() : 0;
    if (defaultItem == nullptr || count == 0)
    {
        // With no default or no items the first position is taken. The reset value is left as it
        // was.
        descriptor.mDefaultValue.SetFloat(0.0f);
        return;
    }
    // The index may be an expression. Its fraction is dropped before the range check, so 2.9
    // selects item 2.
    const double value = std::trunc(ContentXml::Evaluate(ValueOf(defaultItem), reading.info));
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(value >= 0.0 && value < static_cast<double>(count)))
        BRENVIK_THROW(reading.Name() + ": default_item " + ContentXml::FormatNumber(value) +
                      " invalid. Parameter has " + std::to_string(count) + " discrete values.");
    // A single item would make the divisor zero, so it is given 0 directly.
    const float normalized = count == 1 ? 0.0f : static_cast<float>(value / static_cast<double>(count - 1));
    descriptor.mDefaultValue.SetFloat(normalized);
    descriptor.mResetValue = normalized;
}

// Reads the items of a discrete parameter in two passes: the first decides whether the children
// are versioned lists or plain items, the second reads them in that form. The default item comes
// last because it depends on the list chosen.
void ReadItems(const Reading& reading)
{
    ParamDescriptor& descriptor = reading.descriptor;
    const std::string& name = reading.Name();
    descriptor.mIsDiscrete = true;
    descriptor.mItemList = nullptr;
    // The versioned mappings are appended to this same vector later, so clearing it after that
    // step would lose them.
    descriptor.mVersionedEntries.clear();

    bool versioned = false;
    bool plain = false;
    for (const XmlNode* child = ContentXml::FirstChildElement(reading.element); child != nullptr;
         child = ContentXml::NextSiblingElement(child))
    {
        // Versioned value mappings sit beside the items; they are read later.
        if (NameOf(child) == "mapping")
            continue;
        // An item_list without a version is a plain reference and counts as a normal item, as does
        // any other child element except a mapping.
        if (NameOf(child) == "item_list" && ContentXml::FindAttribute(child, "version") != nullptr)
            versioned = true;
        else
            plain = true;
    }
    if (versioned && plain)
        BRENVIK_THROW(name + ": can't have versionned item_list and normal items in the same param.");

    if (!versioned)
    {
        // The helper is also told whether the parameter reaches a processor, which is why the
        // transmission has to be known by now.
        descriptor.mItemList = ContentLoader::ReadUnversionnedItemList(
            reading.element, reading.info, name, descriptor.mTransmission != kNotTransmitted);
    }
    else
    {
        for (const XmlNode* child = ContentXml::FirstChildElement(reading.element, "item_list");
             child != nullptr; child = ContentXml::NextSiblingElement(child, "item_list"))
        {
            const std::string listName = ContentXml::RequiredAttribute(child, "name", __FILE__, __LINE__);
            // Uses find rather than the subscript operator, which would insert an empty entry for
            // an unknown name. A name registered with a null list is refused in the same way.
            const auto found = reading.info.mItemLists.find(listName);
            if (found == reading.info.mItemLists.end() || found->second == nullptr)
                BRENVIK_THROW("Item List " + listName + " not existing");
            const Version version = ReadVersion(child, reading.info, {});
            if (IsLowerThanLastVariant(descriptor, version))
                BRENVIK_THROW("Versionned item lists must be ordered by version number");
            AppendVariant(descriptor, version, found->second, MappingTools::PotardMapping());
            // Overwritten on each round, so the list of the last and therefore highest version
            // ends up as the current one. The default item is checked against that list.
            descriptor.mItemList = found->second;
        }
    }
    ReadDefaultItem(reading);
}

// Step 7: a data value, items, or the float default as constructed.
void ReadDataOrItems(const Reading& reading)
{
    const Attributes& attributes = reading.attributes;
    ParamDescriptor& descriptor = reading.descriptor;
    const std::string& name = reading.Name();
    // Only explicit types need the attribute: datasize="8" datainitval="0.25" is read as two
    // floats.
    const std::string type = attributes.Has(kAttrDataInitType) ? attributes.Text(kAttrDataInitType) : "float";

    bool data = false;
    // A string takes its size from the text, without a terminating zero, and any datasize is
    // ignored: "abc" gives three bytes.
    if (type == "string")
    {
        if (reading.isVst)
            BRENVIK_THROW("Param Data not allowed in vst params " + name);
        const std::string text = attributes.Text(kAttrDataInitVal);
        descriptor.mDefaultValue.SetData(text.data(), text.size());
        data = true;
    }
    else if (attributes.Has(kAttrDataSize))
    {
        if (reading.isVst)
            BRENVIK_THROW("Param Data not allowed in vst params " + name);
        const size_t size =
            ContentLoader::EvaluateDataSize(ValueOf(attributes[kAttrDataSize]), reading.info, name);
        // Without an initial value only the size is set and the type is not looked at. The rule
        // about multiples of four therefore does not apply, and a float block of 6 bytes is
        // accepted.
        if (!attributes.Has(kAttrDataInitVal))
        {
            descriptor.mDefaultValue.SetData(nullptr, size);
        }
        else
        {
            const std::vector<uint8_t> buffer = ReadDataInitValue(reading, type, size);
            descriptor.mDefaultValue.SetData(buffer.data(), buffer.size());
        }
        data = true;
    }

    // Data and items exclude each other: this branch returns before the children are looked at, so
    // items under a data parameter are not read.
    if (data)
    {
        if (attributes.Has(kAttrVariableSize) && reading.Bool(kAttrVariableSize))
        {
            // A block of variable size may not be sent to a processor, so the element has to
            // switch transmission off explicitly.
            if (descriptor.mTransmission != kNotTransmitted)
                BRENVIK_THROW(name + ": variablesize param MUST have transmittedtoprocessor=\"0\"");
            descriptor.mStorageFlags |= kVariableSizeData;
        }
        return;
    }
    // With neither kind of child the descriptor keeps its constructed default.
    if (ContentXml::FirstChildElement(reading.element, "item") != nullptr ||
        ContentXml::FirstChildElement(reading.element, "item_list") != nullptr)
        ReadItems(reading);
}

// Step 11: the value mapping, from attributes or versioned children, and the
// default value it may express.
void ReadMappingAndDefault(const Reading& reading)
{
    const Attributes& attributes = reading.attributes;
    ParamDescriptor& descriptor = reading.descriptor;
    const std::string& name = reading.Name();

    // Collects the slots already found, so the mapping is built without searching the element
    // again.
    MappingAttributes mappingAttributes;
    mappingAttributes.mMapping = attributes[kAttrMapping];
    mappingAttributes.mMin = attributes[kAttrMappingMin];
    mappingAttributes.mMax = attributes[kAttrMappingMax];
    mappingAttributes.mPrecision = attributes[kAttrMappingPrecision];
    mappingAttributes.mPrecisionFineTune = attributes[kAttrMappingPrecisionFineTune];
    mappingAttributes.mFlipped = attributes[kAttrMappingFlipped];
    mappingAttributes.mTable = attributes[kAttrMappingTable];
    const XmlNode* firstMappingChild = ContentXml::FirstChildElement(reading.element, "mapping");
    // An empty result means that the element itself has no mapping attributes. Only then may
    // <mapping> children supply one; having both throws.
    if (std::optional<MappingTools::PotardMapping> mapping =
            BuildAttributeMapping(mappingAttributes, name, name, reading.info))
    {
        descriptor.mMapping = *mapping;
        if (firstMappingChild != nullptr)
            BRENVIK_THROW(name +
                          ": can't have <mapping> child node if the param already has mapping attributes");
    }
    else if (firstMappingChild != nullptr)
    {
        for (const XmlNode* child = firstMappingChild; child != nullptr;
             child = ContentXml::NextSiblingElement(child, "mapping"))
        {
            const Version version = ReadVersion(child, reading.info, name);
            std::optional<MappingTools::PotardMapping> mapping =
                ReadMappingAttributes(child, name, reading.info);
            if (!mapping)
                BRENVIK_THROW(name + ": missing mapping info in <mapping> child node.");
            // The last entry may come from a versioned item list, since both kinds share the
            // vector, so a mapping's version is also measured against that.
            if (IsLowerThanLastVariant(descriptor, version))
                BRENVIK_THROW("Versionned mappings must be ordered by version number");
            AppendVariant(descriptor, version, nullptr, *mapping);
        }
        // The newest mapping is the current one. The vector can't be empty here, as the loop has
        // run at least once for the first child.
        descriptor.mMapping = descriptor.mVersionedEntries.back().mMapping;
    }

    const bool normalized = attributes.Has(kAttrDefaultValNorm);
    const bool evaluated = attributes.Has(kAttrDefaultValNormEval);
    const bool mapped = attributes.Has(kAttrDefaultValMapped);
    // At most one of the three ways to state a default is allowed, so none of them silently wins
    // over another.
    if (normalized && evaluated)
        BRENVIK_THROW("Param " + name + ": can't have both defaultvalnorm and defaultvalnormeval.");
    if ((normalized || evaluated) && mapped)
        BRENVIK_THROW("Param " + name + ": can't have both defaultvalnorm and defaultvalmapped.");
    // A mapped default is given in the parameter's own units and can be converted only once
    // mMapping is set: 25 in a linear mapping from 0 to 100 becomes 0.25.
    std::optional<float> defaultValue;
    if (normalized)
        defaultValue = static_cast<float>(std::atof(attributes.Text(kAttrDefaultValNorm).c_str()));
    else if (evaluated)
        defaultValue = static_cast<float>(reading.Expression(kAttrDefaultValNormEval));
    else if (mapped)
        defaultValue = descriptor.mMapping.ToNormalized(
            static_cast<float>(std::atof(attributes.Text(kAttrDefaultValMapped).c_str())));
    // A default given this way replaces the one derived from default_item. Without it, the value
    // from the earlier steps is kept.
    if (defaultValue)
    {
        descriptor.mDefaultValue.SetFloat(*defaultValue);
        descriptor.mResetValue = *defaultValue;
    }
}

} // namespace

// Runs the reading steps in order and returns the finished descriptor by value. The element has to
// carry a name; most other attributes fall back to the block context or to what the descriptor was
// constructed with. An exception from a step leaves the caller without a descriptor.
ParamDescriptor ContentLoader::ReadParamDescriptor(const XmlNode* element, SPredefinedInfo& info, bool isVst,
                                                   const BlockContext& context,
                                                   const std::string& defaultProcessorInstance,
                                                   bool allowAssignableInternal, bool midiAssignableByDefault)
{
    const Attributes attributes(element);
    ParamDescriptor descriptor;
    // Holds the descriptor by reference, so what the steps write lands in the local variable
    // returned at the end.
    const Reading reading{element, attributes, info, descriptor, isVst};

    // Only presence is required. An empty name is accepted and yields the block's prefix alone.
    XMLUtils::RequireAttribute(attributes[kAttrName], __FILE__, __LINE__, "name");
    const std::string rawName = attributes.Text(kAttrName);
    // Set before the first use of the Reading helpers, which need the name for index replacement
    // and messages.
    descriptor.mName = Joined(context.mNamePrefix, context.mUnderscore, rawName);

    // The fallback is the name without its prefix. An attribute that is present but empty counts
    // as given and yields an empty display name.
    descriptor.mDisplayName =
        attributes.Has(kAttrDisplayName) ? reading.Indexed(kAttrDisplayName, 0) : rawName;
    // The blank is added only in front of actual text, so an empty display name leaves just the
    // prefix.
    if (!context.mDisplayPrefix.empty())
        descriptor.mDisplayName = descriptor.mDisplayName.empty()
                                      ? context.mDisplayPrefix
                                      : context.mDisplayPrefix + " " + descriptor.mDisplayName;
    if (attributes.Has(kAttrShortDisplayName))
        descriptor.mShortDisplayName = reading.Indexed(kAttrShortDisplayName, 0);

    // Unlike the display name, an empty group attribute is treated as missing and takes the
    // block's default, both here and for mGroupName.
    descriptor.mParentGroupName = attributes.Text(kAttrParentGroupName);
    if (descriptor.mParentGroupName.empty())
        descriptor.mParentGroupName = context.mParentGroupDefault;
    descriptor.mGroupName = attributes.Text(kAttrGroupName);
    if (descriptor.mGroupName.empty())
        descriptor.mGroupName = context.mGroupDefault;
    descriptor.mDescription = attributes.Text(kAttrTextDesc);

    ReadProcessorAndTransmission(reading, context, defaultProcessorInstance);
    ReadDataOrItems(reading);
    // The offset of -1 turns block numbers that count from one into ids that count from zero:
    // "IDX_Voice" in Voice3 gives 2. Text that is not an integer throws.
    if (attributes.Has(kAttrSingleId))
        descriptor.mSingleId = ParseLeadingInt32(reading.Indexed(kAttrSingleId, -1),
                                                 "Parameter " + descriptor.mName + " singleid");
    ReadMidiAttributes(reading, allowAssignableInternal, midiAssignableByDefault);
    ReadMappingAndMacroAttributes(reading);
    ReadMappingAndDefault(reading);
    ReadFlagAttributes(reading);
    return descriptor;
}

HostApplicationKind ContentLoader::GetHostKind() const
{
    return DetectHostApplication();
}

// Uses only the parameter name; the other arguments play no part because the call ends in an
// exception.
std::string ContentLoader::SerializeAudioSample(const std::string& paramName, const std::string&, int32_t,
                                                int32_t) const
{
    return SerializeAudioSampleUnavailable(paramName);
}

// Throws on every call, so the string in the signature is not delivered. Being separate, it gives
// the message without needing the sample's data.
std::string ContentLoader::SerializeAudioSampleUnavailable(const std::string& paramName)
{
    BRENVIK_THROW("Parameter " + paramName +
                  ": audio sample objects need the sample browser's record format, which is not available.");
}

} // namespace Brenvik::WrapperLib
