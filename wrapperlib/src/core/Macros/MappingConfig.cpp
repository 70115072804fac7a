/*
 * Reads the mapping files into definitions that the rest of the mapping code works from. Load
 * empties the old state, reads the instruments' own files if the instrument hosts others, then
 * walks the main file recursively, adds generated macro families for the other instruments, and
 * finally checks the layout names against the known MIDI controllers. Page and macro contents are
 * parsed by ParamMappingInstrumentData into the containers kept here. Failures arrive as
 * exceptions or as a false result, and Load turns both into a log entry and false.
 */
#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/ExpansionBudget.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/Macros/MappingConfig.h"

namespace Brenvik::WrapperLib
{
namespace
{

constexpr const char* kMappingFileName = "/mapping.pref.xml";

// The instruments that host other instruments read every instrument's own
// mapping file.
bool HostsInstruments(int32_t instrumentId)
{
    return instrumentId == 1 || instrumentId == 50 || instrumentId == 60;
}

// Opening the file is the test, so a file that exists but cannot be read counts as absent too.
bool CanReadMappingFile(const std::string& path)
{
    return std::ifstream(path).is_open();
}

// Null when the element has no such attribute; whether that is an error is up to the caller.
const XmlAttribute* ConfigAttr(const XmlNode* node, const std::string& name)
{
    return node->first_attribute(name.data(), name.size());
}

// Gives the first child of that name or null, so it serves both to start a walk and to ask whether
// such a child exists.
const XmlNode* ConfigChild(const XmlNode* node, const std::string& name)
{
    return node->first_node(name.data(), name.size());
}

// A non-negative decimal count below limit; the mapping file is outside input.
int32_t ReadMappingCount(const XmlAttribute* attribute, const std::string& name, int32_t limit)
{
    // The limit itself is excluded. Callers with an inclusive maximum pass one more: for block
    // repetitions the limit is 1025, so 1024 is accepted and 1025 throws with the range "0 to
    // 1024".
    const int32_t value = ParseLeadingInt32(ValueOf(attribute), name);
    if (value < 0 || value >= limit)
        BRENVIK_THROW("[XML] Mapping : " + name + " out of range (0 to " + std::to_string(limit - 1) +
                      "): " + std::string(ValueOf(attribute)));
    return value;
}

} // namespace

void MappingConfig::Clear()
{
    // Ends the life of every definition, so pointers taken from GetMappedParamDefs must be dropped
    // before this runs.
    mMappedParamDefs.clear();
    for (std::vector<MacroDef>& macros : mInstrumentMacroDefs)
        macros.clear();
    mInstrumentDefaultParams = InstrumentDataArray{};
}

bool MappingConfig::Load(int32_t instrumentId, size_t macroCount)
{
    // Comes before the file is looked for, so that a missing main file leaves an empty
    // configuration and not the previous instrument's.
    Clear();
    const std::string resources = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
    const std::string mainPath = resources + kMappingFileName;
    // Without the main file nothing else is read either: no instrument's own file, and no
    // generated macro families.
    if (!CanReadMappingFile(mainPath))
    {
        BRENVIK_LOG_AT("parameters", kLogInfo, " No param mapping file : ", mainPath);
        return true;
    }
    try
    {
        const bool hosts = HostsInstruments(instrumentId);
        if (hosts)
        {
            // The loop index is both the key for the folder name and the instrument the macros are
            // filed under. An instrument without a file is passed over, but one whose file fails
            // to load ends the whole read.
            for (int32_t i = 0; i < static_cast<int32_t>(kMappingInstrumentCount); ++i)
            {
                // The folder name is followed by "/resources/" and the file
                // name's own slash.
                const std::string path = resources + "/" +
                                         JuceBrenvikLib::GetInstrumentName(i, /*withVersion=*/true) +
                                         "/resources/" + kMappingFileName;
                if (!CanReadMappingFile(path))
                    continue;
                // rapidxml nodes belong to the document and point into the parsed text, so both
                // have to outlive root.
                XmlDocument document;
                std::string text;
                const XmlNode* root = LoadXmlRoot(path, document, text);
                if (root == nullptr)
                    BRENVIK_THROW("Error on opening mapping XML file : " + path);
                // A new budget for each file, so the elements of one do not use up the allowance
                // of the next.
                ExpansionBudget budget("mapping file " + path);
                const ExpansionBudget::Scope scope(budget);
                ParamMappingInstrumentData::LoadMacros(ConfigChild(root, mKeyDefaultMappingMacro),
                                                       mInstrumentMacroDefs, mInstrumentDefaultParams, i);
            }
        }

        // The main file comes after the instruments' own files and adds to the same macro and
        // default parameter containers.
        XmlDocument document;
        std::string text;
        const XmlNode* root = LoadXmlRoot(mainPath, document, text);
        if (root == nullptr)
            BRENVIK_THROW("Error on opening mapping XML file : " + mainPath);
        ExpansionBudget budget("mapping file");
        const ExpansionBudget::Scope scope(budget);
        if (!LoadMappedParams(root, std::string(), 0, instrumentId))
            BRENVIK_THROW("Load mapped parameter failed on file : " + mainPath);

        // Appended after the definitions from the file. With macroCount 2 this adds
        // "Macro1_Mapped" with index 0 and "Macro2_Mapped" with index 1: names count from one,
        // indexes from zero. Each gets a single page, left empty here.
        if (!hosts)
        {
            for (size_t k = 0; k < macroCount; ++k)
            {
                MappedParamDef& generated = mMappedParamDefs.emplace_back(
                    "Macro" + std::to_string(k + 1) + "_Mapped", MappingKind::Dest, kAnySlot, false,
                    std::array<std::string, 3>{});
                generated.index = static_cast<int32_t>(k);
                generated.pages.resize(1);
            }
        }

        // A set, so each name is looked up once however many destinations use it; being sorted, it
        // makes the first unknown name in string order the one reported.
        std::set<std::string> layoutNames;
        const auto collect = [&layoutNames](const std::vector<MappingDestination>& destinations)
        {
            for (const MappingDestination& destination : destinations)
            {
                for (const DestLayout& layout : destination.layouts)
                    layoutNames.insert(layout.name);
            }
        };
        for (const std::vector<MacroDef>& macros : mInstrumentMacroDefs)
        {
            for (const MacroDef& macro : macros)
                collect(macro.dests);
        }
        for (const MappedParamDef& definition : mMappedParamDefs)
        {
            for (const MappingPage& page : definition.pages)
                collect(page);
        }
        for (const std::string& name : layoutNames)
        {
            // midiControllerNames has to be filled before Load. While it is empty, the first
            // layout name found here already fails the read.
            if (std::find(midiControllerNames.begin(), midiControllerNames.end(), name) ==
                midiControllerNames.end())
                BRENVIK_THROW("Midi Controller name " + name +
                              " used in mapping.pref.xml not existing in controllers.pref.xml");
        }
        return true;
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_AT("parameters", kLogError, "[XML] Error on parse mapping file ", mainPath, " : ",
                       error.what());
    }
    catch (...)
    {
        // Catches whatever does not derive from std::exception, which has no text to log, so that
        // no exception leaves Load.
        BRENVIK_LOG_AT("parameters", kLogError, "[XML] Error on parse mapping file ", mainPath);
    }
    // What was read before the failure stays: the controller refuses to
    // start without the file anyway.
    return false;
}

// Calls itself for each repetition of a block and builds names from the outside in. A block "Part"
// repeated twice around a param "Vol" gives "Part1_Vol" with index 0 and "Part2_Vol" with index 1,
// if the param has "dest" children. A false result is passed up through all levels, and Load turns
// it into an exception.
bool MappingConfig::LoadMappedParams(const XmlNode* element, const std::string& prefix, int32_t index,
                                     int32_t instrumentId, uint32_t depth)
{
    // The root is read at depth 0 and the children of the sixteenth nested block at depth 16,
    // which still passes; a seventeenth level throws.
    if (depth > kMaxBlockDepth)
        BRENVIK_THROW("[XML] Mapping : blocks nested deeper than " + std::to_string(kMaxBlockDepth));
    for (const XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        // Blocks repeat their children: every one read counts.
        ExpansionBudget::TakeElements(1);
        // Asked of every element before its kind is looked at, so even one that is ignored below
        // needs a name attribute.
        const XmlAttribute* nameAttribute = ConfigAttr(child, mKeyName);
        XMLUtils::RequireAttribute(nameAttribute, __FILE__, __LINE__, mKeyName);
        const std::string ownName(ValueOf(nameAttribute));
        // An empty own name adds nothing, not even the underscore: under the prefix "Part" it
        // gives "Part".
        const std::string fullName = prefix.empty()    ? ownName
                                     : ownName.empty() ? prefix
                                                       : prefix + "_" + ownName;
        const std::string_view kind = NameOf(child);

        if (kind == mKeyBlock)
        {
            const XmlAttribute* countAttribute = ConfigAttr(child, mKeyNbBlock);
            XMLUtils::RequireAttribute(countAttribute, __FILE__, __LINE__, mKeyNbBlock);
            // Zero is allowed and leaves out the block's children altogether.
            const int32_t count = ReadMappingCount(countAttribute, mKeyNbBlock, kMaxBlockRepeat + 1);
            for (int32_t i = 0; i < count; ++i)
            {
                // Each repetition counts, also of a block with nothing in it:
                // empty blocks nested a few deep would repeat for ever.
                ExpansionBudget::TakeElements(1);
                // A block that occurs once gets no number, so "Part" stays "Part" and does not
                // become "Part1". The index passed down is that of the innermost block; an outer
                // block's index survives only in the name.
                const std::string blockPrefix = count == 1 ? fullName : fullName + std::to_string(i + 1);
                if (!LoadMappedParams(child, blockPrefix, i, instrumentId, depth + 1))
                    return false;
            }
        }
        else if (kind == mKeyParam)
        {
            const bool hasInstrument = ConfigChild(child, mKeyInstrument) != nullptr;
            const bool hasSlot = ConfigChild(child, mKeySlot) != nullptr;
            const bool hasDest = ConfigChild(child, mKeyDest) != nullptr;
            // The three flags must add up to one: a param with none of these children is refused
            // just like one that mixes two kinds. The kind found decides how the pages are laid
            // out below.
            if (static_cast<int>(hasInstrument) + static_cast<int>(hasSlot) + static_cast<int>(hasDest) != 1)
            {
                BRENVIK_LOG_AT("parameters", kLogError, "param ", fullName,
                               " needs exactly one kind of children among instrument, slot and dest");
                return false;
            }
            bool defaultMapping = true;
            if (const XmlAttribute* attribute = ConfigAttr(child, mKeyDefaultMapping))
                defaultMapping = ParseBoolAttributeValue(ValueOf(attribute), mKeyDefaultMapping, fullName);
            const XmlAttribute* destSlotAttribute = ConfigAttr(child, mKeyDestSlot);
            XMLUtils::RequireAttribute(destSlotAttribute, __FILE__, __LINE__, mKeyDestSlot);
            const std::string_view destSlotText = ValueOf(destSlotAttribute);
            // The two keywords become negative values, -1 for current and -2 for any; other text
            // is parsed as a number.
            const int32_t destSlot = destSlotText == mKeyCurrent ? -1
                                     : destSlotText == mKeyAny
                                         ? kAnySlot
                                         : ParseLeadingInt32(destSlotText, mKeyDestSlot);
            std::array<std::string, 3> prefixes;
            // Reads prefix_slot0, prefix_slot1 and prefix_slot2, which unlike dest_slot are not
            // required.
            for (size_t k = 0; k < prefixes.size(); ++k)
                prefixes[k] = std::string(ValueOf(ConfigAttr(child, mKeyPrefixSlot + std::to_string(k))));

            const int32_t definitionKind = hasInstrument ? MappingKind::Instrument
                                           : hasSlot     ? MappingKind::Slot
                                                         : MappingKind::Dest;
            // The definition stays listed whatever its pages give.
            MappedParamDef& definition =
                mMappedParamDefs.emplace_back(fullName, definitionKind, destSlot, defaultMapping, prefixes);
            bool loaded = true;
            if (hasInstrument)
            {
                loaded = ParamMappingInstrumentData::LoadInstrumentPages(
                    child, definition.pages, mInstrumentMacroDefs, mInstrumentDefaultParams);
            }
            else if (hasSlot)
            {
                // The id becomes a page index, so it is held to 0 to 255 before anything is sized
                // by it.
                const auto readId = [this](const XmlNode* slotNode)
                {
                    const XmlAttribute* idAttribute = ConfigAttr(slotNode, mKeyId);
                    XMLUtils::RequireAttribute(idAttribute, __FILE__, __LINE__, mKeyId);
                    return static_cast<size_t>(ReadMappingCount(idAttribute, mKeyId, kMaxSlotPages));
                };
                // A first pass finds the highest id, so the pages can be sized once and the ids
                // may come in any order. Ids 3 and 0 give four pages, of which 1 and 2 stay empty.
                size_t pageCount = 0;
                for (const XmlNode* slotNode = ConfigChild(child, mKeySlot); slotNode != nullptr;
                     slotNode = slotNode->next_sibling(mKeySlot.data(), mKeySlot.size()))
                    pageCount = std::max(pageCount, readId(slotNode) + 1);
                definition.pages.resize(pageCount);
                for (const XmlNode* slotNode = ConfigChild(child, mKeySlot); slotNode != nullptr && loaded;
                     slotNode = slotNode->next_sibling(mKeySlot.data(), mKeySlot.size()))
                {
                    loaded = ParamMappingInstrumentData::LoadDefaultParams(
                        slotNode, definition.pages.at(readId(slotNode)), mInstrumentDefaultParams[0]);
                }
            }
            else
            {
                // Only this kind records which repetition of the block it came from; the other two
                // keep -1.
                definition.index = index;
                definition.pages.resize(1);
                loaded = ParamMappingInstrumentData::LoadDefaultParams(child, definition.pages[0],
                                                                       mInstrumentDefaultParams[0]);
            }
            // The definition added above remains in the list even when its pages failed to load.
            if (!loaded)
                return false;
        }
        else if (kind == mKeyDefaultMappingMacro)
        {
            // Macros met in the main file are filed under the instrument being loaded, at whatever
            // block depth they stand.
            ParamMappingInstrumentData::LoadMacros(child, mInstrumentMacroDefs, mInstrumentDefaultParams,
                                                   instrumentId);
        }
    }
    return true;
}

} // namespace Brenvik::WrapperLib
