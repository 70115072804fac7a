/*
 * Turns the mapping elements of an XML file into pages of destinations, together with the links,
 * names, displays and bipolar lists that present them. LoadInstrumentPages picks an instrument by
 * name and has LoadDefaultParams fill its page and data; LoadMacros does the same for each macro.
 * Below them, a destination gathers conditions, and each condition carries an envelope. Bad input
 * ends in an exception, a false result or a log line, depending on the level, and what was stored
 * before it stays. Repeated children are counted against a budget for the file.
 */
#include "wrapperlib/src/core/Macros/ParamMappingInstrumentData.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/ExpansionBudget.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::WrapperLib
{
namespace
{

// A "for" of the mapping files repeats its children once per index: a range
// this long is a typing error, not a mapping.
constexpr int64_t kMaxForIterations = 4096;
// Shared by two levels that react differently: inside a destination it is thrown, at page level it
// is only logged.
constexpr const char* kForBadlyFormed = "[XML] Mapping : For Node bad formed (from and to are mandatory)";

// The length goes along with the pointer, so the name need not end in a zero. Null means that the
// element has no such attribute.
const XmlAttribute* MapAttr(const XmlNode* node, std::string_view name)
{
    return node->first_attribute(name.data(), name.size());
}

std::string MapAttrText(const XmlNode* node, std::string_view name)
{
    return std::string(ValueOf(MapAttr(node, name)));
}

// Child elements called name, in document order; each visit counts against
// the file's budget, for loops repeat them.
template <typename Visit> void ForEachMapChild(const XmlNode* node, std::string_view name, Visit&& visit)
{
    for (const XmlNode* child = node->first_node(name.data(), name.size()); child != nullptr;
         child = child->next_sibling(name.data(), name.size()))
    {
        // The name filter alone does not tell elements from other kinds of node, so the type is
        // checked before the visit.
        if (child->type() == rapidxml::node_element)
        {
            ExpansionBudget::TakeElements(1);
            visit(child);
        }
    }
}

// The float at the start of text, as the standard conversion reads it but in
// the C locale whatever the process locale is.
float ParseMapFloat(std::string_view text)
{
    // std::from_chars skips no blanks and takes neither a leading "+" nor a "0x" prefix, so these
    // are handled by hand. For example, " -0x1.8p1" loses its blank, sign and prefix, reads as 3
    // and returns -3. Text after the number is ignored: "0.5abc" gives 0.5.
    const char* first = text.data();
    const char* const last = text.data() + text.size();
    while (first != last && (*first == ' ' || (*first >= '\t' && *first <= '\r')))
        ++first;
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-'))
    {
        negative = *first == '-';
        ++first;
    }
    auto format = std::chars_format::general;
    // At least one character must follow the prefix; a bare "0x" is read as the decimal 0 with
    // text after it.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X'))
    {
        first += 2;
        format = std::chars_format::hex;
    }
    float value = 0.0f;
    const auto [end, error] = std::from_chars(first, last, value, format);
    (void)end;
    // A number that does not fit a float, such as 1e50, ends here. Only the first 64 characters
    // are quoted, which keeps the message short whatever the file holds.
    if (error == std::errc::result_out_of_range)
        throw std::out_of_range("stof: out of range: " + std::string(text.substr(0, 64)));
    // Reached by empty text and by text that does not start with a number.
    if (error != std::errc())
        throw std::invalid_argument("stof: no conversion: " + std::string(text.substr(0, 64)));
    return negative ? -value : value;
}

int32_t ParseMapInt(std::string_view text, std::string_view what)
{
    return ParseLeadingInt32(text, what);
}

// A missing attribute leaves the field at the value it had, so the defaults of the structure stand
// for "not given".
void ReadMapFloat(const XmlNode* node, std::string_view name, float& field)
{
    if (const XmlAttribute* attribute = MapAttr(node, name))
        field = ParseMapFloat(ValueOf(attribute));
}

// An index of -1 means that there is none, and its mark stays in the text. With 3 and 7,
// "A_IDX_IDX2" becomes "A_3_7"; replacing "IDX" first would turn the second mark into "32".
std::string SubstituteIndexes(std::string text, int32_t index, int32_t index2)
{
    // "IDX2" first, so that it is never read as "IDX" and a "2".
    if (index2 != -1)
        ReplaceAllInPlace(text, "IDX2", std::to_string(index2));
    if (index != -1)
        ReplaceAllInPlace(text, "IDX", std::to_string(index));
    return text;
}

// The inclusive index range of a "for"; false when it has no "from" or "to".
bool ReadForRange(const XmlNode* forNode, int64_t& from, int64_t& to)
{
    const XmlAttribute* fromAttribute = MapAttr(forNode, "from");
    const XmlAttribute* toAttribute = MapAttr(forNode, "to");
    if (fromAttribute == nullptr || toAttribute == nullptr)
        return false;
    from = ParseMapInt(ValueOf(fromAttribute), "from");
    to = ParseMapInt(ValueOf(toAttribute), "to");
    // The range 0 to 4095 has 4096 indexes and passes; 0 to 4096 throws. Both bounds come from
    // 32-bit values, so the 64-bit difference cannot overflow. A "to" below "from" is accepted and
    // makes the callers' loops run zero times.
    if (to >= from && to - from >= kMaxForIterations)
        BRENVIK_THROW("[XML] Mapping : For Node range too long (at most " +
                      std::to_string(kMaxForIterations) + " indexes): " + std::to_string(from) + " to " +
                      std::to_string(to));
    return true;
}

// The expression sees the running index as IDX, so "IDX+1" gives 4 at index 3. Fractions are cut
// towards zero: 3.5 becomes 3 and -3.5 becomes -3.
int32_t EvaluateSecondIndex(std::string_view expression, int64_t index)
{
    const VariableMap variables{{"IDX", static_cast<double>(index)}};
    const double value = std::trunc(ArithmeticExpression::Evaluate(expression, variables));
    // A cast of a value beyond int is undefined.
    if (!(value >= -2147483648.0 && value <= 2147483647.0))
        BRENVIK_THROW("[XML] Mapping : idx2 out of range: " + std::string(expression));
    return static_cast<int32_t>(value);
}

// A condition inside a destination starts from the envelope of that destination and replaces only
// the texts it gives itself.
MappingCondition InitialCondition(const MacroEnvelopeDef& envelope)
{
    MappingCondition condition;
    condition.envelope = envelope;
    return condition;
}

// The empty condition and the -1 mark an entry that depends on no other parameter. An entry is
// made only when both the parameter and its name are known.
void AddDerivedDisplay(std::vector<DisplayNameDef>& displays, const std::string& param,
                       const std::string& name)
{
    if (!param.empty() && !name.empty())
        displays.push_back({param, name, {}, -1});
}

MappingDestination ReadMappingDestination(const XmlNode* destNode)
{
    MappingDestination destination;
    const XmlAttribute* name = MapAttr(destNode, "name");
    XMLUtils::RequireAttribute(name, __FILE__, __LINE__, "name");
    destination.name = std::string(ValueOf(name));
    destination.displayName = MapAttrText(destNode, "display_name");
    destination.displayParamName = MapAttrText(destNode, "display_param_name");
    if (const XmlAttribute* selectable = MapAttr(destNode, "selectable"))
        destination.selectable = ParseBoolAttributeValue(ValueOf(selectable), "selectable", NameOf(destNode));
    // Must come before the children are read, because InitialCondition copies this envelope into
    // each of their conditions.
    ParamMappingInstrumentData::ReadEnvelope(destNode, destination.envelope);

    // Starts from an empty envelope, since ParseCondition reads the envelope from this same
    // element. Starting from destination.envelope would add its steps a second time: 20 steps
    // would become 40 and exceed the limit.
    MappingCondition own;
    if (ParamMappingInstrumentData::ParseCondition(destNode, own, -1, -1))
        destination.conditions.push_back(std::move(own));

    // One walk over all the children keeps plain conditions and those expanded from a "for" in
    // document order, after the destination's own condition.
    for (const XmlNode* child = destNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view kind = NameOf(child);
        if (kind == "condition")
        {
            MappingCondition condition = InitialCondition(destination.envelope);
            if (ParamMappingInstrumentData::ParseCondition(child, condition, -1, -1))
                destination.conditions.push_back(std::move(condition));
        }
        else if (kind == "for")
        {
            int64_t from = 0;
            int64_t to = 0;
            if (!ReadForRange(child, from, to))
                BRENVIK_THROW(kForBadlyFormed);
            const XmlAttribute* idx2 = MapAttr(child, "idx2");
            // 64-bit, so that a "to" at the top of int ends the loop.
            for (int64_t index = from; index <= to; ++index)
            {
                // Counted for each index, so a "for" uses up budget even where it holds no
                // condition.
                ExpansionBudget::TakeElements(1);
                // With from 1, to 2 and idx2 "IDX+1", a condition on "A_IDX" with param "B_IDX2"
                // yields A_1 with B_2, then A_2 with B_3.
                const int32_t second = idx2 != nullptr ? EvaluateSecondIndex(ValueOf(idx2), index) : -1;
                ForEachMapChild(child, "condition",
                                [&](const XmlNode* conditionNode)
                                {
                                    MappingCondition condition = InitialCondition(destination.envelope);
                                    if (ParamMappingInstrumentData::ParseCondition(
                                            conditionNode, condition, static_cast<int32_t>(index), second))
                                        destination.conditions.push_back(std::move(condition));
                                });
            }
        }
    }

    // Unlike an incomplete condition, which is dropped, a layout without a name or a param throws.
    ForEachMapChild(destNode, "layout",
                    [&](const XmlNode* layoutNode)
                    {
                        const XmlAttribute* layoutName = MapAttr(layoutNode, "name");
                        XMLUtils::RequireAttribute(layoutName, __FILE__, __LINE__, "name");
                        const XmlAttribute* layoutParam = MapAttr(layoutNode, "param");
                        XMLUtils::RequireAttribute(layoutParam, __FILE__, __LINE__, "param");
                        destination.layouts.push_back(
                            {std::string(ValueOf(layoutName)), std::string(ValueOf(layoutParam))});
                    });
    return destination;
}

} // namespace

// Texts the element does not give keep their value, so an inherited envelope is overridden field
// by field. Steps are appended to those already present, and both the limit and the returned count
// cover the whole list.
uint64_t ParamMappingInstrumentData::ReadEnvelope(const XmlNode* element, MacroEnvelopeDef& envelope)
{
    const std::pair<std::string_view, std::string*> texts[] = {
        {"min", &envelope.min},          {"max", &envelope.max},          {"env_ymin", &envelope.envYMin},
        {"env_xmid", &envelope.envXMid}, {"env_ymid", &envelope.envYMid}, {"env_ymax", &envelope.envYMax},
    };
    for (const auto& [name, field] : texts)
    {
        if (const XmlAttribute* attribute = MapAttr(element, name))
            *field = std::string(ValueOf(attribute));
    }
    // Steps are numbered from 1 and reading stops at the first gap: with env_step1 and env_step3,
    // only the first is read.
    for (uint64_t n = 1;; ++n)
    {
        const std::string name = "env_step" + std::to_string(n);
        const XmlAttribute* step = MapAttr(element, name);
        if (step == nullptr)
            break;
        envelope.steps.emplace_back(ValueOf(step));
        // Checked as they come, so that a long list stops early.
        if (envelope.steps.size() > kMaxEnvelopeSteps)
            break;
    }
    if (envelope.steps.size() > kMaxEnvelopeSteps)
        BRENVIK_THROW(
            "Does not support more than 31 steps (e.g 32 points) on envelopes - you must modify both "
            "gui-macro.xml and macro-internal-params.xml");
    return envelope.steps.size();
}

// False means that the element holds no usable condition. The condition may already be partly
// written by then, so callers store it only on true.
bool ParamMappingInstrumentData::ParseCondition(const XmlNode* element, MappingCondition& condition,
                                                int32_t index, int32_t index2)
{
    const XmlAttribute* ifAttribute = MapAttr(element, "if");
    const XmlAttribute* paramAttribute = MapAttr(element, "param");
    if (ifAttribute == nullptr || paramAttribute == nullptr)
        return false;
    condition.ifParam = SubstituteIndexes(std::string(ValueOf(ifAttribute)), index, index2);
    condition.param = SubstituteIndexes(std::string(ValueOf(paramAttribute)), index, index2);

    // Only the first test given counts.
    const std::pair<std::string_view, float*> firstTests[] = {
        {"discrete_value", &condition.discreteValue},
        {"not_discrete_value", &condition.notDiscreteValue},
        {"value", &condition.value},
        {"greater_than", &condition.greaterThan},
        {"less_than", &condition.lessThan},
    };
    bool tested = false;
    for (const auto& [name, field] : firstTests)
    {
        // The order of the table decides: an element with both "discrete_value" and "value" sets
        // only the discrete one.
        if (const XmlAttribute* attribute = MapAttr(element, name))
        {
            *field = ParseMapFloat(ValueOf(attribute));
            tested = true;
            break;
        }
    }
    // The presence of the attribute counts here, not its text, and only when none of the tests
    // above was given.
    if (!tested && MapAttr(element, "sample_active") != nullptr)
    {
        condition.sampleActive = true;
        tested = true;
    }
    // An "if" of "1" needs no test; any other parameter without one makes the condition unusable.
    if (!tested && condition.ifParam != "1")
        return false;

    condition.displayName = MapAttrText(element, "display_name");
    // The "and2" part is read only inside an "and_if". Unlike the first tests, several of these
    // values may be set at once.
    if (const XmlAttribute* andIf = MapAttr(element, "and_if"))
    {
        condition.andIf = SubstituteIndexes(std::string(ValueOf(andIf)), index, index2);
        ReadMapFloat(element, "and_discrete_value", condition.andDiscreteValue);
        ReadMapFloat(element, "and_not_discrete_value", condition.andNotDiscreteValue);
        ReadMapFloat(element, "and_value", condition.andValue);
        ReadMapFloat(element, "and_not_value", condition.andNotValue);
        ReadMapFloat(element, "and_greater_than", condition.andGreaterThan);
        ReadMapFloat(element, "and_less_than", condition.andLessThan);
        if (const XmlAttribute* and2If = MapAttr(element, "and2_if"))
        {
            condition.and2If = SubstituteIndexes(std::string(ValueOf(and2If)), index, index2);
            ReadMapFloat(element, "and2_value", condition.and2Value);
            ReadMapFloat(element, "and2_not_value", condition.and2NotValue);
            ReadMapFloat(element, "and2_discrete_value", condition.and2DiscreteValue);
            ReadMapFloat(element, "and2_not_discrete_value", condition.and2NotDiscreteValue);
        }
    }
    if (const XmlAttribute* elseParam = MapAttr(element, "else_param"))
        condition.elseParam = SubstituteIndexes(std::string(ValueOf(elseParam)), index, index2);
    else
        condition.elseParam.clear();
    // An else name given in the file wins, even an empty one. Otherwise the display name serves
    // both branches when there is an else parameter: display_name "Rate" with an else_param shows
    // "Rate" for either. Without an else parameter the name is emptied.
    if (const XmlAttribute* elseName = MapAttr(element, "else_display_name"))
        condition.elseDisplayName = std::string(ValueOf(elseName));
    else if (!condition.displayName.empty() && !condition.elseParam.empty())
        condition.elseDisplayName = condition.displayName;
    else
        condition.elseDisplayName.clear();
    ReadEnvelope(element, condition.envelope);
    return true;
}

// Replaces the contents of both page and data, so earlier lists do not survive a second call with
// the same object. The result says whether any destination was read; links, names, displays and
// bipolar lists are filled even when it is false.
bool ParamMappingInstrumentData::LoadDefaultParams(const XmlNode* element, MappingPage& page,
                                                   ParamMappingInstrumentData& data)
{
    page.clear();
    ForEachMapChild(element, "dest",
                    [&](const XmlNode* destNode) { page.push_back(ReadMappingDestination(destNode)); });

    // The slot loader numbers discrete destinations first.
    bool continuousSeen = false;
    for (const MappingDestination& destination : page)
    {
        // For example, discrete A, continuous B, discrete C throws at C. A continuous destination
        // without a name does not count, so discrete ones may still follow it.
        if (destination.IsDiscrete())
        {
            if (continuousSeen)
                BRENVIK_THROW(
                    "[Mapping] Cannot define a discrete parameter after a continuous parameter on mapping");
        }
        else if (!destination.name.empty())
        {
            continuousSeen = true;
        }
    }

    data.links.clear();
    ForEachMapChild(element, "link",
                    [&](const XmlNode* node)
                    {
                        const XmlAttribute* name = MapAttr(node, "name");
                        const XmlAttribute* linked = MapAttr(node, "linked_param");
                        const XmlAttribute* value = MapAttr(node, "linked_value");
                        // An incomplete link is passed over without an error, and the rest of the
                        // page is still read.
                        if (name == nullptr || linked == nullptr || value == nullptr)
                            return;
                        MappingLink link;
                        link.name = std::string(ValueOf(name));
                        link.linkedParam = std::string(ValueOf(linked));
                        link.linkedValue = ParseMapFloat(ValueOf(value));
                        ReadMapFloat(node, "linked_if_value", link.linkedIfValue);
                        const XmlAttribute* linked2 = MapAttr(node, "linked_param2");
                        const XmlAttribute* value2 = MapAttr(node, "linked_value2");
                        // The second parameter counts only together with its value; otherwise the
                        // link keeps its first pair alone.
                        if (linked2 != nullptr && value2 != nullptr)
                        {
                            link.linkedParam2 = std::string(ValueOf(linked2));
                            link.linkedValue2 = ParseMapFloat(ValueOf(value2));
                            ReadMapFloat(node, "linked_if_value2", link.linkedIfValue2);
                        }
                        data.links.push_back(std::move(link));
                    });

    data.paramNames.clear();
    ForEachMapChild(
        element, "names",
        [&](const XmlNode* node)
        {
            const XmlAttribute* name = MapAttr(node, "name");
            const XmlAttribute* display = MapAttr(node, "display_param_name");
            if (name != nullptr && display != nullptr)
                data.paramNames.push_back({std::string(ValueOf(name)), std::string(ValueOf(display))});
        });

    data.displays.clear();
    ForEachMapChild(
        element, "display",
        [&](const XmlNode* node)
        {
            const XmlAttribute* param = MapAttr(node, "param");
            const XmlAttribute* name = MapAttr(node, "display_name");
            if (param == nullptr || name == nullptr)
                return;
            const XmlAttribute* condValue = MapAttr(node, "cond_discrete_value");
            // A display without a condition value gets 0 here, whereas the entries made by
            // AddDerivedDisplay carry -1.
            data.displays.push_back(
                {std::string(ValueOf(param)), std::string(ValueOf(name)), MapAttrText(node, "cond_param"),
                 condValue != nullptr ? ParseMapInt(ValueOf(condValue), "cond_discrete_value") : 0});
        });

    // A "for" at this level expands its "display" children, then (below) its
    // "bipolar" ones; a badly formed one is only reported, once per pass.
    const auto expand = [&](std::string_view childName, auto&& add)
    {
        // The elements are walked and their ranges read anew on each call, so the children of one
        // kind are all expanded before those of the next.
        ForEachMapChild(element, "for",
                        [&](const XmlNode* forNode)
                        {
                            int64_t from = 0;
                            int64_t to = 0;
                            if (!ReadForRange(forNode, from, to))
                            {
                                BRENVIK_LOG_AT("parameters", kLogError, kForBadlyFormed);
                                return;
                            }
                            for (int64_t index = from; index <= to; ++index)
                            {
                                ExpansionBudget::TakeElements(1);
                                ForEachMapChild(forNode, childName,
                                                [&](const XmlNode* node)
                                                { add(node, static_cast<int32_t>(index)); });
                            }
                        });
    };
    expand("display",
           [&](const XmlNode* node, int32_t index)
           {
               const XmlAttribute* param = MapAttr(node, "param");
               const XmlAttribute* name = MapAttr(node, "display_name");
               const XmlAttribute* condParam = MapAttr(node, "cond_param");
               const XmlAttribute* condValue = MapAttr(node, "cond_discrete_value");
               // All four attributes are required here, while a display outside a "for" needs only
               // its parameter and name.
               if (param == nullptr || name == nullptr || condParam == nullptr || condValue == nullptr)
                   return;
               // Indexes are filled into the two parameter names but not into the display name.
               // From 1 to 2, "Osc_IDX" gives entries for Osc_1 and Osc_2 that show the same text.
               data.displays.push_back({SubstituteIndexes(std::string(ValueOf(param)), index, -1),
                                        std::string(ValueOf(name)),
                                        SubstituteIndexes(std::string(ValueOf(condParam)), index, -1),
                                        ParseMapInt(ValueOf(condValue), "cond_discrete_value")});
           });

    // Runs once the page and the explicit displays are complete, so derived entries always stand
    // after those the file lists itself.
    for (const MappingDestination& destination : page)
    {
        for (const MappingCondition& condition : destination.conditions)
        {
            AddDerivedDisplay(data.displays, condition.param, condition.displayName);
            AddDerivedDisplay(data.displays, condition.elseParam, condition.elseDisplayName);
        }
        // The parameter name is added only along with a display name; a destination that gives
        // "display_param_name" alone adds nothing here.
        if (!destination.displayName.empty() && !destination.name.empty())
        {
            AddDerivedDisplay(data.displays, destination.name, destination.displayName);
            if (!destination.displayParamName.empty())
                data.paramNames.push_back({destination.name, destination.displayParamName});
        }
    }

    data.bipolarParams.clear();
    ForEachMapChild(element, "bipolar",
                    [&](const XmlNode* node)
                    {
                        if (const XmlAttribute* name = MapAttr(node, "name"))
                            data.bipolarParams.emplace_back(ValueOf(name));
                    });
    // The second pass over the "for" elements; its names follow those listed directly.
    expand("bipolar",
           [&](const XmlNode* node, int32_t index)
           {
               if (const XmlAttribute* name = MapAttr(node, "name"))
                   data.bipolarParams.push_back(SubstituteIndexes(std::string(ValueOf(name)), index, -1));
           });
    return !page.empty();
}

// The macros of the instrument are replaced, and a null element just empties them. All macros
// share one data object that LoadDefaultParams clears each time, so it ends up with the lists of
// the last macro.
void ParamMappingInstrumentData::LoadMacros(const XmlNode* element, InstrumentMacroDefs& macroDefs,
                                            InstrumentDataArray& dataArray, int32_t instrumentId)
{
    // A negative id becomes a very large index, which at() refuses with an exception before
    // anything is cleared.
    const auto id = static_cast<uint32_t>(instrumentId);
    std::vector<MacroDef>& macros = macroDefs.at(id);
    ParamMappingInstrumentData& data = dataArray.at(id);
    macros.clear();
    if (element == nullptr)
        return;
    ForEachMapChild(element, "macro",
                    [&](const XmlNode* macroNode)
                    {
                        // The reference stays valid through the visit, since the next macro is
                        // added only after this one has been read.
                        MacroDef& macro = macros.emplace_back();
                        macro.name = MapAttrText(macroNode, "name");
                        macro.displayParamName = MapAttrText(macroNode, "display_param_name");
                        // A macro without destinations is kept.
                        LoadDefaultParams(macroNode, macro.dests, data);
                    });
}

// False ends the reading at the first bad element; the pages of the instruments before it stay
// filled.
bool ParamMappingInstrumentData::LoadInstrumentPages(const XmlNode* paramElement,
                                                     std::vector<MappingPage>& pages,
                                                     InstrumentMacroDefs& macroDefs,
                                                     InstrumentDataArray& dataArray)
{
    // Pages are indexed by instrument id, so instruments that the element does not name have a
    // page too.
    pages.resize(kMappingInstrumentCount);
    const auto& table = JuceBrenvikLib::GetInstrumentTable();
    for (const XmlNode* node = paramElement->first_node("instrument"); node != nullptr;
         node = node->next_sibling("instrument"))
    {
        if (node->type() != rapidxml::node_element)
            continue;
        const XmlAttribute* nameAttribute = MapAttr(node, "name");
        XMLUtils::RequireAttribute(nameAttribute, __FILE__, __LINE__, "name");
        const std::string_view name = ValueOf(nameAttribute);
        // Zero stands for "not found": a match at position 0 of the table looks the same and goes
        // on to the lookup by name below.
        int32_t id = 0;
        for (size_t k = 0; k < table.size(); ++k)
        {
            if (table[k].name == name)
            {
                id = static_cast<int32_t>(k);
                break;
            }
        }
        if (id == 0)
            id = JuceBrenvikLib::GetInstrumentIdFromName(name);
        // Guards the indexing of pages, dataArray and table that follows; usable ids run from 1 to
        // kMappingInstrumentCount - 1.
        if (id < 1 || id >= static_cast<int32_t>(kMappingInstrumentCount))
        {
            BRENVIK_LOG_AT("parameters", kLogError, "[XML] Mapping : bad instrument name found : ", name);
            return false;
        }
        const auto at = static_cast<size_t>(id);
        // When two elements name the same instrument, the later one replaces the page and data of
        // the earlier.
        if (LoadDefaultParams(node, pages[at], dataArray[at]))
        {
            // Only the first such element is read. Macros are looked for only when the instrument
            // has destinations of its own.
            const XmlNode* macros = node->first_node("defaultmappingmacro");
            if (macros != nullptr)
            {
                // Macros declared here leave the instrument's presentation data
                // as its own element made it.
                auto scratch = std::make_unique<InstrumentDataArray>();
                LoadMacros(macros, macroDefs, *scratch, id);
            }
            continue;
        }
        // The instruments after an empty multi-instrument element are not read.
        if (id == 60)
            return true;
        // Reached when the element names a known instrument but holds no destination.
        BRENVIK_LOG_AT("parameters", kLogError, "[XML] Mapping : instrument ", table[at].name, " not found.");
        return false;
    }
    // An element without instrument children also ends here, with its pages sized but empty.
    return true;
}

} // namespace Brenvik::WrapperLib
