/*
 * Walks the children of an element in document order and turns each "param" into a descriptor that
 * goes to the parsing helper. Blocks, conditions and included files recurse into
 * ReadAndInsertParamsTags, so they can nest in one another. Prefixes, group defaults and joiners
 * travel down in a BlockContext built anew for each block instance, so siblings do not affect each
 * other. Constants, item lists and descriptors are shared through the info and the helper. Errors
 * are thrown, and what was inserted before them stays.
 */
#include <string>
#include <utility>
#include <vector>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ContentLoaderHelpers.h"
#include "wrapperlib/src/model/Params/ParametersParsingHelper.h"

namespace Brenvik::WrapperLib
{
namespace
{

using BlockContext = ContentLoader::BlockContext;
using SPredefinedInfo = ContentLoader::SPredefinedInfo;

// The item names of the list a block takes its instance names from.
std::vector<std::string> GetBlockNameList(const std::string& listName, const std::string& blockName,
                                          int32_t instanceCount, const SPredefinedInfo& info)
{
    const auto found = info.mItemLists.find(listName);
    if (found == info.mItemLists.end() || found->second == nullptr)
        BRENVIK_THROW("can't find item_list " + listName + " for block " + blockName);
    const std::vector<std::string>& names = found->second->mNames;
    // An exact match lets MakeInstanceContext index the list by instance without a further check.
    if (names.size() != static_cast<size_t>(instanceCount))
        BRENVIK_THROW("item_list " + listName + " has " + std::to_string(names.size()) +
                      " values but block " + blockName + " expects " + std::to_string(instanceCount));
    return names;
}

// The attribute is an arithmetic expression truncated toward zero, so "2.9" gives 2 and "-0.5"
// gives 0. The default applies only when the attribute is absent.
int32_t EvaluateBlockNumber(const XmlNode* block, std::string_view attributeName, int32_t defaultValue,
                            const std::string& blockName, const SPredefinedInfo& info)
{
    const XmlAttribute* attribute = ContentXml::FindAttribute(block, attributeName);
    if (attribute == nullptr)
        return defaultValue;
    const double value = ContentXml::Evaluate(ValueOf(attribute), info);
    int32_t result = 0;
    if (!ContentXml::TruncateToInt32(value, result))
        BRENVIK_THROW("Bad " + std::string(attributeName) + " in block " + blockName + ": " +
                      ContentXml::FormatNumber(value));
    return result;
}

bool ReadBlockBool(const XmlNode* block, std::string_view attributeName, bool defaultValue,
                   const std::string& blockName)
{
    const XmlAttribute* attribute = ContentXml::FindAttribute(block, attributeName);
    return attribute != nullptr ? GetBoolAttribute(attribute, blockName) : defaultValue;
}

// The attributes of a block element, read once for all its instances.
struct BlockAttributes
{
    explicit BlockAttributes(const XmlNode* block, const SPredefinedInfo& info)
    {
        // Read first because the error messages below quote it. It must be present but may be
        // empty. The instance count must likewise be known before the name lists are checked
        // against it.
        name = ContentXml::RequiredAttribute(block, "name", __FILE__, __LINE__);
        instanceCount = EvaluateBlockNumber(block, "nbblock", 1, name, info);
        // The parameter limit bounds the instances too: a block may hold
        // nothing, and an absurd count would then only spin.
        if (instanceCount < 0 || static_cast<uint64_t>(instanceCount) > ContentLoader::kMaxParamCount)
            BRENVIK_THROW("Bad nbblock in block " + name + ": " + std::to_string(instanceCount));
        firstBlock = EvaluateBlockNumber(block, "firstblock", 1, name, info);
        underscore = ReadBlockBool(block, "underscore", true, name);
        noProcessorPrefix = ReadBlockBool(block, "block_procname_no_prefix", false, name);
        processorName = std::string(ValueOf(ContentXml::FindAttribute(block, "block_procname")));
        displayName = ContentXml::FindAttribute(block, "display_name");
        groupName = ContentXml::FindAttribute(block, "group_name");
        parentGroupName = ContentXml::FindAttribute(block, "parent_group_name");

        // A nameless single block that only names a group must not add a
        // second joiner to the names inside it.
        if (name.empty() && instanceCount == 1 && (groupName != nullptr || parentGroupName != nullptr))
            underscore = false;

        if (const XmlAttribute* list = ContentXml::FindAttribute(block, "name_list"))
            names = GetBlockNameList(std::string(ValueOf(list)), name, instanceCount, info);
        if (const XmlAttribute* list = ContentXml::FindAttribute(block, "display_name_list"))
            displayNames = GetBlockNameList(std::string(ValueOf(list)), name, instanceCount, info);
    }

    std::string name;
    int32_t instanceCount = 1;
    int32_t firstBlock = 1;
    bool underscore = true;
    bool noProcessorPrefix = false;
    std::string processorName;
    // These stay attribute pointers so that an absent attribute (null) differs from an empty one:
    // without display_name the instance name is shown, while an empty display_name adds nothing to
    // the display prefix. They point into the XML document, which must outlive this object.
    const XmlAttribute* displayName = nullptr;
    const XmlAttribute* groupName = nullptr;
    const XmlAttribute* parentGroupName = nullptr;
    std::vector<std::string> names;
    std::vector<std::string> displayNames;
};

// Fills block indexes in a label from the full name prefix: with prefix "Mod2", "Slot IDX_Mod"
// becomes "Slot 2".
std::string WithBlockIndexes(const XmlAttribute* attribute, const std::string& instanceName)
{
    return ContentLoader::ReplaceBlockIndexes(std::string(ValueOf(attribute)), instanceName, 0);
}

// The context the children of one block instance are read in.
BlockContext MakeInstanceContext(const XmlNode* block, const BlockAttributes& attributes, int32_t instance,
                                 const BlockContext& outer)
{
    // The outer block decides how this instance is attached to its prefix; this block's own
    // underscore setting takes effect one level further in.
    const bool joiner = outer.mUnderscore;
    // Counts from 1 whatever firstblock says. With firstblock="0", block2_name names the instance
    // that would otherwise carry index 1.
    const std::string number = std::to_string(instance + 1);
    // A single instance gets no index, even if firstblock is set. The sum is taken in 64 bits
    // because a firstblock of 2147483647 plus an instance of 1 would overflow 32 bits.
    const std::string indexText =
        attributes.instanceCount == 1
            ? std::string()
            : std::to_string(static_cast<int64_t>(attributes.firstBlock) + instance);

    std::string instanceName;
    if (const XmlAttribute* own = ContentXml::FindAttribute(block, "block" + number + "_name"))
        instanceName = std::string(ValueOf(own));
    else if (!attributes.names.empty())
        instanceName = attributes.names[static_cast<size_t>(instance)];
    else
        instanceName = attributes.name + indexText;

    BlockContext context;
    // An empty instance name still brings the joiner: "Osc1" plus a nameless block gives "Osc1_".
    // That is why BlockAttributes turns off the joiner of nameless group blocks, so that "Wave"
    // inside becomes "Osc1_Wave".
    context.mNamePrefix =
        outer.mNamePrefix.empty() ? instanceName : outer.mNamePrefix + (joiner ? "_" : "") + instanceName;

    std::string displayName;
    if (const XmlAttribute* own = ContentXml::FindAttribute(block, "block" + number + "_displayname"))
    {
        displayName = WithBlockIndexes(own, context.mNamePrefix);
    }
    else if (!attributes.displayNames.empty())
    {
        displayName = attributes.displayNames[static_cast<size_t>(instance)];
    }
    else if (attributes.displayName != nullptr)
    {
        // The index follows the text directly, so "Lfo " yields "Lfo 1" and "Lfo 2". An empty text
        // gets no index, or it would no longer count as empty below.
        displayName = WithBlockIndexes(attributes.displayName, context.mNamePrefix);
        if (!displayName.empty())
            displayName += indexText;
    }
    else
    {
        displayName = instanceName;
    }

    if (displayName.empty())
        context.mDisplayPrefix = outer.mDisplayPrefix;
    else if (outer.mDisplayPrefix.empty())
        context.mDisplayPrefix = displayName;
    else
        context.mDisplayPrefix = outer.mDisplayPrefix + (joiner ? " " : "") + displayName;

    // The processor prefix grows separately from the name prefix: "Vca" around "E" gives "Vca_E".
    // It uses the index text, not a name from a list or a blockN_name attribute.
    if (!outer.mProcessorNamePrefix.empty())
        context.mProcessorNamePrefix = outer.mProcessorNamePrefix + (joiner ? "_" : "");
    if (!attributes.processorName.empty())
        context.mProcessorNamePrefix += attributes.processorName + indexText;

    // A first level of blocks names the parent group, a second the group.
    const std::string label = displayName.empty() ? instanceName : displayName;
    // Without group_name the group is called after the display name, or after the instance name
    // when that is empty.
    const std::string groupName =
        attributes.groupName != nullptr ? WithBlockIndexes(attributes.groupName, context.mNamePrefix) : label;
    if (attributes.parentGroupName != nullptr)
    {
        context.mParentGroupDefault = std::string(ValueOf(attributes.parentGroupName));
        context.mGroupDefault = groupName;
        // An empty parent_group_name folds the group into the parent: "Fx" holding "Delay", both
        // with an empty attribute, gives the parent "Fx" and then "Fx Delay", with no group left.
        if (context.mParentGroupDefault.empty())
        {
            context.mParentGroupDefault = outer.mParentGroupDefault.empty()
                                              ? context.mGroupDefault
                                              : outer.mParentGroupDefault + " " + context.mGroupDefault;
            context.mGroupDefault.clear();
        }
    }
    else if (outer.mParentGroupDefault.empty())
    {
        // No parent group yet, so this block supplies it, even when the name comes from
        // group_name.
        context.mParentGroupDefault = groupName;
        context.mGroupDefault = outer.mGroupDefault;
    }
    else
    {
        // The parent is settled further out. Only an explicit group_name replaces a group already
        // chosen: in Osc > Env > Inner without group names, the group stays "Env".
        context.mParentGroupDefault = outer.mParentGroupDefault;
        if (attributes.groupName != nullptr)
            context.mGroupDefault = groupName;
        else
            context.mGroupDefault = outer.mGroupDefault.empty() ? label : outer.mGroupDefault;
    }

    context.mUnderscore = attributes.underscore;
    // Not inherited: a nested block without the attribute goes back to false.
    context.mNoProcessorPrefix = attributes.noProcessorPrefix;
    return context;
}

void ExpandBlock(const XmlNode* block, SPredefinedInfo& info, ContentLoader::ParametersParsingHelper& helper,
                 const BlockContext& outer)
{
    // Attributes are checked even when the count is 0, so a bad one throws although no child is
    // read.
    const BlockAttributes attributes(block, info);
    for (int32_t instance = 0; instance < attributes.instanceCount; ++instance)
        ReadAndInsertParamsTags(block, info, helper, MakeInstanceContext(block, attributes, instance, outer));
}

void ReadParam(const XmlNode* element, SPredefinedInfo& info, ContentLoader::ParametersParsingHelper& helper,
               const BlockContext& context)
{
    ParamDescriptor descriptor = ContentLoader::ReadParamDescriptor(
        element, info, helper.IsVst(), context, helper.GetDefaultProcessorInstance(),
        helper.GetAllowAssignableInternal(), helper.GetMidiAssignableByDefault());
    if (descriptor.mName == "PluginEnabled")
        BRENVIK_LOG("description", kLogWarning,
                    "Deprecated mandatory parameter PluginEnabled found in xml parameters file, consider "
                    "removing it.");
    // The hook comes first because the insertion moves the descriptor away; it takes a non-const
    // reference, so an override can still alter what is inserted.
    helper.OnParamRead(descriptor, element);
    helper.InsertDescriptor(std::move(descriptor));
}

void ReadIncludedParameters(const XmlNode* element, SPredefinedInfo& info,
                            ContentLoader::ParametersParsingHelper& helper, const BlockContext& context)
{
    std::string path;
    const XmlDocument* document = ContentLoader::IncludeXmlFile(element, info, path);
    // Opened after IncludeXmlFile, which resolves the name against the including file. While the
    // scope lives, nested includes resolve against the included file; leaving it, also by
    // exception, restores the previous one.
    ContentLoader::IncludedFileScope scope(info, path);
    const XmlNode* root = ContentLoader::GetIncludedRoot(*document);
    // Lists and tables come before the walk, which skips those elements, so a param can use a list
    // declared after it. The parsed document is cached but this step is not: including a file
    // twice declares its lists twice, which throws.
    ContentLoader::ReadItemLists(root, info, false);
    ContentLoader::ReadMappingTables(root, info);
    ReadAndInsertParamsTags(root, info, helper, context);
}

} // namespace

void ReadAndInsertParamsTags(const XmlNode* element, ContentLoader::SPredefinedInfo& info,
                             ContentLoader::ParametersParsingHelper& helper,
                             const ContentLoader::BlockContext& context)
{
    BRENVIK_LOG("description", kLogInfo, "ReadAndInsertParamsTags ", NameOf(element),
                ", inBlockNodeName:", context.mNamePrefix);
    for (const XmlNode* child = ContentXml::FirstChildElement(element); child != nullptr;
         child = ContentXml::NextSiblingElement(child))
    {
        const std::string_view name = NameOf(child);
        if (name == "param")
        {
            ReadParam(child, info, helper, context);
        }
        else if (name == "block")
        {
            ExpandBlock(child, info, helper, context);
        }
        else if (name == "if")
        {
            // A false condition skips the whole subtree, so unknown elements or missing include
            // files inside it raise no error. A true one passes the context on unchanged, adding
            // no prefix.
            if (ContentXml::EvaluateIfConstant(child, info))
                ReadAndInsertParamsTags(child, info, helper, context);
        }
        else if (name == "xmlfile_parameters")
        {
            ReadIncludedParameters(child, info, helper, context);
        }
        else if (name != "constants" && name != "item_list" && name != "mapping-table")
        {
            // The three names excluded above are passed over silently at any depth.
            BRENVIK_THROW("Node not enabled " + std::string(name) + " under parent " +
                          std::string(NameOf(element)));
        }
    }
}

} // namespace Brenvik::WrapperLib
