#include "jucebrenviklib/src/model/Utils/XMLArrayNodes.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml/ExpansionBudget.h"
#include "jucebrenviklib/src/model/Utils/ForLoop.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"

namespace Brenvik::XMLUtils
{

namespace
{

constexpr int64_t kLastLetter = 25;

struct ExtraAlias
{
    int64_t offset = 0;
    bool letter = false;
    bool upper = false;
};

bool IsLetter(const XmlAttribute* attribute)
{
    const std::string_view text = ValueOf(attribute);
    return text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0])) != 0;
}

int64_t LetterIndex(const XmlAttribute* attribute)
{
    return std::tolower(static_cast<unsigned char>(ValueOf(attribute)[0])) - 'a';
}

bool IsUpper(const XmlAttribute* attribute)
{
    return std::isupper(static_cast<unsigned char>(ValueOf(attribute)[0])) != 0;
}

int64_t ReadBound(const XmlAttribute* attribute, const JuceBrenvikLib::BasicShared& shared)
{
    if (attribute == nullptr)
        return 0;
    return detail::CheckedConvert<int32_t>(
        ArithmeticExpression::Evaluate(ValueOf(attribute), shared.mNumericConstants), INT32_MAX,
        NameOf(attribute), "<replace>");
}

std::string TextOf(int64_t value, bool letter, bool upper)
{
    if (!letter)
        return std::to_string(value);
    return std::string(1, static_cast<char>((upper ? 'A' : 'a') + value));
}

std::vector<const XmlNode*> ChildrenNamed(const XmlNode* parent, std::string_view name)
{
    std::vector<const XmlNode*> children;
    for (const XmlNode* child = parent->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (IsElement(child) && NameOf(child) == name)
            children.push_back(child);
    }
    return children;
}

// Sets the aliases of one item: "src" to "dest", "src2" to "dest2" and so on,
// each destination substituted with the step's aliases.
void ApplyItem(const XmlNode* item, std::map<std::string, std::string>& aliases, bool bracketMode)
{
    for (uint32_t number = 1;; ++number)
    {
        const std::string suffix = number == 1 ? std::string() : std::to_string(number);
        const XmlAttribute* source = GetAttribute("src" + suffix, item, nullptr);
        if (number == 1)
            RequireAttribute(source, __FILE__, __LINE__, "src");
        else if (source == nullptr)
            return;
        const XmlAttribute* destination = GetAttribute("dest" + suffix, item, nullptr);
        RequireAttribute(destination, __FILE__, __LINE__, "dest" + suffix);
        std::string text = JuceBrenvikLib::ReplaceConstantsInMode(ValueOf(destination), aliases, bracketMode);
        aliases.insert_or_assign(std::string(ValueOf(source)), std::move(text));
    }
}

void AppendReplaceRecords(const XmlNode* replace, const XmlNode* block,
                          const JuceBrenvikLib::BasicShared& shared, std::vector<SAliasMap>& records)
{
    const std::string mainName = GetAttributeString("src", replace, nullptr);
    const XmlAttribute* from = GetAttribute("from", replace, nullptr);
    const XmlAttribute* to = GetAttribute("to", replace, nullptr);
    const bool letters = from != nullptr && to != nullptr && IsLetter(from) && IsLetter(to);
    const bool upper = letters && IsUpper(from);
    const int64_t first = letters ? LetterIndex(from) : ReadBound(from, shared);
    const int64_t last = letters ? LetterIndex(to) : ReadBound(to, shared);
    const int64_t span = last - first;

    std::map<std::string, ExtraAlias> extras;
    for (uint32_t number = 2;; ++number)
    {
        const XmlAttribute* source = GetAttribute("src" + std::to_string(number), replace, nullptr);
        if (source == nullptr)
            break;
        const XmlAttribute* start = GetAttribute("from" + std::to_string(number), replace, nullptr);
        ExtraAlias extra;
        extra.letter = start != nullptr && IsLetter(start);
        extra.upper = extra.letter && IsUpper(start);
        const int64_t startIndex = extra.letter ? LetterIndex(start) : ReadBound(start, shared);
        if (extra.letter && startIndex + span > kLastLetter)
            BRENVIK_THROW("Can't use letters in array node because it would go after Z.");
        // A descending range moves a letter alias below its start.
        if (extra.letter && startIndex + std::min<int64_t>(span, 0) < 0)
            BRENVIK_THROW("Can't use letters in array node because it would go before A.");
        extra.offset = startIndex - first;
        extras.insert_or_assign(std::string(ValueOf(source)), extra);
    }

    const std::vector<const XmlNode*> items = ChildrenNamed(replace, "item");
    const uint64_t steps = static_cast<uint64_t>(span < 0 ? -span : span) + 1;
    const uint64_t perStep = std::max<uint64_t>(items.size(), 1);
    if (steps * perStep > kMaxRepetitions - std::min<uint64_t>(records.size(), kMaxRepetitions))
        BRENVIK_THROW("<replace>: src " + mainName + " makes " + std::to_string(steps * perStep) +
                      " repetitions, more than the " + std::to_string(kMaxRepetitions) +
                      " an array may have.");
    ExpansionBudget::TakeElements(steps * perStep);

    for (int64_t i = std::min(first, last); i <= std::max(first, last); ++i)
    {
        std::map<std::string, std::string> aliases;
        if (!mainName.empty())
            aliases[mainName] = TextOf(last >= first ? i : first + last - i, letters, upper);
        for (const auto& [name, extra] : extras)
            aliases.insert_or_assign(name, TextOf(i + extra.offset, extra.letter, extra.upper));

        if (items.empty())
        {
            BRENVIK_LOG("gui", kLogNotice,
                        "[XML] Array - Duplicate node - No item - Add one duplicate. Src = ", mainName,
                        " Dest = ", i);
            records.push_back({aliases, block});
            continue;
        }
        for (const XmlNode* item : items)
        {
            ApplyItem(item, aliases, shared.mBracketMode);
            BRENVIK_LOG("gui", kLogNotice, "[XML] Array - Duplicate node - Item - Add one duplicate. Src = ",
                        GetAttributeString("src", item, nullptr),
                        " Dest = ", GetAttributeString("dest", item, nullptr));
            records.push_back({aliases, block});
        }
    }
}

} // namespace

std::vector<SAliasMap> ReplaceNodeGetListOfAliasMap(const XmlNode* container,
                                                    const JuceBrenvikLib::BasicShared& shared)
{
    std::vector<const XmlNode*> blocks{container};
    for (const XmlNode* child = container->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!IsElement(child))
            continue;
        if (NameOf(child) == "group")
            blocks.push_back(child);
        else if (blocks.size() > 1)
            throw CException(
                "Group failed in " + std::string(NameOf(container)) +
                    ": as soon as there is a group, we cant have different children - move it to "
                    "a group wihtout replace",
                "ReplaceNodeGetListOfAliasMap", __LINE__);
    }

    std::vector<SAliasMap> records;
    for (const XmlNode* block : blocks)
    {
        const std::vector<const XmlNode*> replaces = ChildrenNamed(block, "replace");
        if (replaces.empty())
            records.push_back({{}, block});
        for (const XmlNode* replace : replaces)
            AppendReplaceRecords(replace, block, shared, records);
    }
    BRENVIK_LOG("gui", kLogNotice, "[XML] Array - Duplicate node ", records.size(), " times.");
    return records;
}

void ForEachReplacedChildNode(const XmlNode* container, JuceBrenvikLib::BasicShared& shared,
                              std::string_view name, const NodeCallback& callback, bool publishNumeric)
{
    const std::vector<SAliasMap> records = ReplaceNodeGetListOfAliasMap(container, shared);
    for (const SAliasMap& record : records)
    {
        OverrideStringConstants(record.aliases, shared.mStringConstants, shared.mBracketMode);
        if (publishNumeric)
        {
            for (const auto& [alias, text] : record.aliases)
            {
                double value = 0.0;
                if (ReadWholeNumber(text, value))
                    shared.mNumericConstants.insert_or_assign(alias, value);
            }
        }
        for (const XmlNode* child = record.node->first_node(); child != nullptr;
             child = child->next_sibling())
        {
            const std::string_view childName = NameOf(child);
            if (IsElement(child) && childName != "replace" && (name.empty() || childName == name))
            {
                ExpansionBudget::TakeElements(1);
                callback(child);
            }
        }
    }
}

} // namespace Brenvik::XMLUtils
