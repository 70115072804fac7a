/*
 * Turns the actions and flags of one controller node in a device map into its
 * ControllerDescription, and tells which message types exist in which protocol version.
 * ParseActions hands the node to a short-lived reader, which settles an action's type, sub-command
 * and version first, then picks the list or map it belongs to, and last fills in its values, items
 * and strings. One rules table, indexed by message type, decides both what a node may carry and
 * what HasActionHandler answers. A broken rule throws at once and can leave an action half filled,
 * so the description is complete only once the whole read has returned.
 */
#include <array>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The flags are checked while nodes are read and the version bits also answer HasActionHandler, so
// changing a row changes which device maps load.
struct ActionTypeRules
{
    std::string_view name;
    // Bit v - 1 set: an encoding exists in protocol version v.
    uint8_t versions;
    // Allows "onvalue" or a true "senddiscreteval", but not the two together.
    bool onValue;
    // True makes an "itemid" attribute or a list of items mandatory, not merely allowed; false
    // refuses them.
    bool items;
    // False refuses the type for init actions only; close actions are not tested against it.
    bool atInit;
    // False leaves the action at version 1, with any "version" attribute unread and the version
    // bits untested.
    bool versioned;
};

// A row's position is its OutputMessageType value: ReadHeader casts the index of the matching name
// to the type, and later lookups cast it back. Moving or inserting a row without the same change
// in the enumeration gives actions the wrong type. In the version bits, 0b110 means versions 2 and
// 3 but not 1. The 0b000 of send_current_values does not stop it from loading, because an
// unversioned type skips that test.
constexpr std::array<ActionTypeRules, kMessageTypeCount> kActionTypeRules{{
    {"set_value", 0b011, true, true, true, true},
    {"set_led", 0b011, true, true, true, true},
    {"set_led_color", 0b010, true, true, true, true},
    {"lcd", 0b110, false, false, false, true},
    {"send_current_values", 0b000, false, false, true, false},
    {"rpn", 0b111, true, true, true, false},
    {"nrpn", 0b111, true, true, true, false},
    {"set_value_wide", 0b010, true, true, true, true},
    {"set_led_color_string", 0b110, false, true, true, true},
    {"connect", 0b010, true, true, true, true},
    {"set_property", 0b010, true, true, true, true},
    {"soft_connect", 0b010, false, false, false, true},
}};

// There is no range check, so the type must come from a matched row, as the one in a Header does.
const ActionTypeRules& ActionRulesOf(OutputMessageType type)
{
    return kActionTypeRules[static_cast<size_t>(type)];
}

std::string ActionText(const XmlNode* node, const char* name)
{
    return std::string(ValueOf(node->first_attribute(name)));
}

// Presence alone counts, whatever the text: init="0" still marks an init action.
bool ActionHas(const XmlNode* node, const char* name)
{
    return node->first_attribute(name) != nullptr;
}

// A missing attribute reads as false, so leaving it out and writing a false value mean the same,
// unlike with ActionHas.
bool ActionIsTrue(const XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    return attribute != nullptr && ParseBoolAttributeValue(ValueOf(attribute), name, NameOf(node));
}

// Without the attribute the target keeps its value, so whatever the caller stored there beforehand
// acts as the default.
void ActionReadFlag(const XmlNode* node, const char* name, bool& target)
{
    if (const XmlAttribute* attribute = node->first_attribute(name))
        target = ParseBoolAttributeValue(ValueOf(attribute), name, NameOf(node));
}

// The standard unsigned conversion: leading blanks and a sign, then the
// leading decimal digits; "2abc" reads 2 and "-1" wraps to the largest value.
bool ActionToUnsigned(const std::string& text, uint64_t& value)
{
    try
    {
        // A text without digits and a number beyond 64 bits both throw here and end as false.
        // Narrower limits are up to the caller.
        value = std::stoull(text);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// An integer's conversion, in automatic base unless one is given: false
// when the text does not convert or the number does not fit 32 bits.
bool ActionToInt(const std::string& text, int64_t& value, int base = 0)
{
    try
    {
        // Base 0 goes by the prefix: "0x40" gives 64 and "010" gives 8, while base 10 reads "010"
        // as 10. Text after the number is ignored.
        value = std::stoll(text, nullptr, base);
        return value >= INT32_MIN && value <= INT32_MAX;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// The control number: an arithmetic expression, truncated; a text the
// evaluator refuses is still read as an integer in automatic base, as maps
// written with "0x40" expect.
bool ActionToControl(const XmlNode* node, int64_t& value)
{
    try
    {
        // A missing result becomes NaN, which fails both comparisons below and so returns false.
        // Truncation goes towards zero: 7.9 becomes 7.
        const double number =
            std::trunc(XMLUtils::GetAttributeDouble("control", node, nullptr).value_or(NAN));
        // The range is tested on the double, because converting a double that does not fit the
        // integer type is undefined.
        if (number >= static_cast<double>(INT32_MIN) && number <= static_cast<double>(INT32_MAX))
        {
            value = static_cast<int64_t>(number);
            return true;
        }
        return false;
    }
    catch (const std::exception&)
    {
        return ActionToInt(ActionText(node, "control"), value);
    }
}

// The position in this list is the bit number in the description's flags: "display_values" is bit
// 0 (mask 1), "lock_in_category" is bit 3 (mask 8). Append new names at the end, or the existing
// bits change their meaning.
constexpr std::array<const char*, 10> kControllerFlagNames{
    "display_values",
    "can_select_filtering_mode",
    "fix_browsing_params",
    "lock_in_category",
    "add_back_button_in_category",
    "select_first_preset_on_category_change",
    "dont_display_like_animation",
    "include_all_type_subtype",
    "include_all_type_subtype_only_on_controller",
    "singleinstance_link",
};

// Reads the actions of one controller node; every error names the
// controller.
class DeviceMapActionReader
{
public:
    // All three arguments are kept as references, so they must outlive the reader.
    DeviceMapActionReader(ControllerDescription& description, const ParamIdLookup& lookup,
                          const std::function<int32_t(uint32_t)>& itemCount)
        : mDescription(description), mLookup(lookup), mItemCount(itemCount)
    {
    }

    // Goes by kind of node, not by document order: every "action" comes before any "actions"
    // group. Init and close actions of single nodes therefore stand ahead of those from groups,
    // even when the group is written first.
    void Read(const XmlNode* controller)
    {
        for (const XmlNode* node = controller->first_node("action"); node != nullptr;
             node = node->next_sibling("action"))
            ReadSingle(node);
        for (const XmlNode* node = controller->first_node("actions"); node != nullptr;
             node = node->next_sibling("actions"))
            ReadGroup(node);
        for (const XmlNode* node = controller->first_node("flags"); node != nullptr;
             node = node->next_sibling("flags"))
        {
            for (size_t bit = 0; bit < kControllerFlagNames.size(); ++bit)
            {
                const XmlAttribute* attribute = node->first_attribute(kControllerFlagNames[bit]);
                if (attribute == nullptr)
                    continue;
                const uint64_t mask = uint64_t{1} << bit;
                // An attribute that is present sets or clears its bit, and an absent one leaves it
                // alone. With several "flags" nodes the last one to name a flag wins.
                mDescription.flags = GetBoolAttribute(attribute, "flags") ? (mDescription.flags | mask)
                                                                          : (mDescription.flags & ~mask);
            }
        }
    }

private:
    struct Header
    {
        OutputMessageType type;
        int32_t subCommand;
        uint64_t version;
    };

    // Callers rely on this not returning: the code after a failed check uses the value without an
    // else branch.
    [[noreturn]] void Fail(const std::string& text) const { BRENVIK_THROW(mDescription.name + ": " + text); }

    Header ReadHeader(const XmlNode* node) const
    {
        const XmlAttribute* typeAttribute = node->first_attribute("type");
        XMLUtils::RequireAttribute(typeAttribute, __FILE__, __LINE__, "type");
        const std::string typeText(ValueOf(typeAttribute));
        size_t index = 0;
        // The name must match exactly, case included. An index that reaches the table's size means
        // that no row matched.
        while (index < kActionTypeRules.size() && kActionTypeRules[index].name != typeText)
            ++index;
        if (index == kActionTypeRules.size())
            Fail("Unknown midi message type '" + typeText + "'");
        // -1 stands for no sub-command, and version 1 is what unversioned types keep.
        Header header{static_cast<OutputMessageType>(index), -1, 1};
        if (ActionHas(node, "subcommandid"))
        {
            int64_t value = 0;
            if (!ActionToInt(ActionText(node, "subcommandid"), value))
                Fail("Bad subcommandid: " + ActionText(node, "subcommandid"));
            header.subCommand = static_cast<int32_t>(value);
        }
        const ActionTypeRules& rules = kActionTypeRules[index];
        if (!rules.versioned)
            return header;
        const XmlAttribute* versionAttribute = node->first_attribute("version");
        XMLUtils::RequireAttribute(versionAttribute, __FILE__, __LINE__, "version");
        const std::string versionText(ValueOf(versionAttribute));
        if (!ActionToUnsigned(versionText, header.version))
            Fail("Bad version for action node: '" + versionText + "'");
        // A "-1" is caught here too: it wraps to the largest unsigned value and so exceeds the
        // maximum. Testing the range before the handler gives a number outside it the message that
        // names the maximum.
        if (header.version < 1 || header.version > kMaxProtocolVersion)
            Fail("Bad version for action node: '" + versionText + "'. Max version is " +
                 std::to_string(kMaxProtocolVersion));
        if (!HasActionHandler(header.type, header.version))
            Fail("Action '" + typeText + "' not supported by protocol version " +
                 std::to_string(header.version));
        return header;
    }

    uint32_t ReadParamId(const XmlNode* node) const
    {
        const XmlAttribute* param = node->first_attribute("param");
        XMLUtils::RequireAttribute(param, __FILE__, __LINE__, "param");
        const std::string name(ValueOf(param));
        // Without a lookup function every name counts as unknown and fails below.
        const int64_t id = mLookup ? mLookup(name) : -1;
        if (id < 0 || id > static_cast<int64_t>(UINT32_MAX))
            Fail("bad parameter name: " + name);
        return static_cast<uint32_t>(id);
    }

    int32_t ItemCountOf(uint32_t paramId) const
    {
        // 0 stands for no parameter, no counter installed or a parameter without items; the list
        // length checks are skipped for it.
        return paramId != OutputAction::kNoParam && mItemCount ? mItemCount(paramId) : 0;
    }

    void ReadSingle(const XmlNode* node)
    {
        const Header header = ReadHeader(node);
        // The first attribute found decides: a node with both "init" and "param" becomes an init
        // action and takes no place in paramActions.
        if (ActionHas(node, "init"))
        {
            if (!ActionRulesOf(header.type).atInit)
                Fail("lcd or soft_connect action can't be done at init.");
            // The action is appended before it is filled, so a failure inside Fill leaves it in
            // the list.
            Fill(node, mDescription.initActions.emplace_back(), header);
        }
        else if (ActionHas(node, "on_close"))
            Fill(node, mDescription.closeActions.emplace_back(), header);
        else if (ActionHas(node, "param"))
        {
            const uint32_t id = ReadParamId(node);
            // Single nodes and groups share this map, so a parameter can have one action per
            // controller, however the map spells it.
            auto [entry, added] = mDescription.paramActions.try_emplace(id);
            if (!added)
                Fail("param " + ActionText(node, "param") + " has been assigned twice.");
            // The id must be stored before Fill, which uses it to look up the parameter's item
            // count.
            entry->second.mParamId = id;
            Fill(node, entry->second, header);
        }
        else
            BRENVIK_THROW(
                "  " + mDescription.name +
                ": single action node requires \"init\" \"on_close\" or \"param\" attribute.\n  Did you "
                "mean \"actions\" instead of \"action\" ?\n");
    }

    void ReadGroup(const XmlNode* node)
    {
        const Header header = ReadHeader(node);
        uint8_t index = 255;
        if (ActionHas(node, "index"))
        {
            uint64_t value = 0;
            if (!ActionToUnsigned(ActionText(node, "index"), value))
                Fail("Bad index: " + ActionText(node, "index"));
            // Only the low 8 bits are kept: 258 becomes 2. Without the attribute the index stays
            // 255. It is given to the param and control children, not to init or on_close.
            index = static_cast<uint8_t>(value);
        }
        if (ActionHas(node, "init") || ActionHas(node, "param") || ActionHas(node, "on_close"))
            BRENVIK_THROW(
                "  " + mDescription.name +
                ": actions node can't have \"init\" \"on_close\" or \"param\" attribute (must be child "
                "nodes).\n  Did you mean \"action\" instead of \"actions\" ?\n");
        for (const XmlNode* child = node->first_node("param"); child != nullptr;
             child = child->next_sibling("param"))
        {
            const uint32_t id = ReadParamId(child);
            auto [entry, added] = mDescription.paramActions.try_emplace(id);
            if (!added)
                Fail("paramid " + std::to_string(id) + " have been assigned two times.");
            // Set ahead of Fill, so that a set_property child with an "index" of its own overrides
            // the group's.
            entry->second.mIndex = index;
            entry->second.mParamId = id;
            Fill(child, entry->second, header);
        }
        for (const XmlNode* child = node->first_node("control"); child != nullptr;
             child = child->next_sibling("control"))
        {
            const XmlAttribute* control = child->first_attribute("control");
            XMLUtils::RequireAttribute(control, __FILE__, __LINE__, "control");
            int64_t cc = 0;
            if (!ActionToControl(child, cc))
                Fail("Bad control: " + std::string(ValueOf(control)));
            // The key is the truncated number, so controls "7" and "7.2" collide and the second
            // one fails.
            auto [entry, added] = mDescription.ccActions.try_emplace(static_cast<int32_t>(cc));
            if (!added)
                Fail("cc " + std::to_string(cc) + " has been assigned twice.");
            OutputAction& action = entry->second;
            action.mIndex = index;
            // A control starts without a parameter. Its item count is therefore 0 in Fill, so an
            // item list of any length passes, while "senddiscreteval" is refused.
            action.mParamId = OutputAction::kNoParam;
            action.mCc = static_cast<int32_t>(cc);
            // Controls send only changes by default. This has to come before Fill, where an
            // "onlyifchanged" attribute may still turn it off.
            action.mOnlyIfChanged = true;
            Fill(child, action, header);
        }
        // The type belongs to the whole group, so one test covers all its init children before any
        // of them is added.
        if (node->first_node("init") != nullptr && !ActionRulesOf(header.type).atInit)
            Fail("lcd, display_value or soft_connect action can't be done at init.");
        for (const XmlNode* child = node->first_node("init"); child != nullptr;
             child = child->next_sibling("init"))
            Fill(child, mDescription.initActions.emplace_back(), header);
        for (const XmlNode* child = node->first_node("on_close"); child != nullptr;
             child = child->next_sibling("on_close"))
            Fill(child, mDescription.closeActions.emplace_back(), header);
    }

    // Completes an action whose parameter id and defaults the caller has already set. The order
    // matters: "onvalue" is settled before "senddiscreteval" is checked against it, and the
    // group's index is in place before a child's own is read.
    void Fill(const XmlNode* node, OutputAction& action, const Header& header)
    {
        const ActionTypeRules& rules = ActionRulesOf(header.type);
        const std::string typeText = ActionText(node, "type");
        const std::string paramText = ActionText(node, "param");
        action.mType = header.type;
        action.mSubCommandId = header.subCommand;
        action.mVersion = header.version;

        if (ActionHas(node, "onvalue"))
        {
            if (!rules.onValue)
                Fail(typeText + ": can't have 'onvalue' attribute.");
            int64_t value = 0;
            if (!ActionToInt(ActionText(node, "onvalue"), value))
                Fail("Bad onvalue: " + ActionText(node, "onvalue"));
            // The limits are those of a MIDI data byte; "0x7F" is accepted as 127, while 128
            // fails.
            if (value < 0 || value > 127)
                Fail("onvalue must be between 0 and 127.");
            action.mOnValue = static_cast<int32_t>(value);
        }
        else
            action.mOnValue = -1;

        if (ActionIsTrue(node, "senddiscreteval"))
        {
            if (!rules.onValue)
                Fail(typeText + ": can't have 'senddiscreteval' attribute.");
            // Relies on mOnValue being -1 when no "onvalue" was given, since 0 is a valid on
            // value.
            if (action.mOnValue >= 0)
                Fail("can't have both 'onvalue' and 'senddiscreteval'.");
            if (action.mParamId == OutputAction::kNoParam)
                Fail("'senddiscreteval' needs a param.");
            action.mDiscreteValueCount = ItemCountOf(action.mParamId);
            if (action.mDiscreteValueCount == 0)
                Fail("'senddiscreteval': param " + paramText + " is discrete.");
        }

        if (ActionIsTrue(node, "onlyfromcc"))
        {
            // The mere presence of a transmit attribute conflicts, even one set to false. With
            // onlyfromcc="0" this branch is not taken and the three flags are read one by one.
            if (ActionHas(node, "transmitfromcc") || ActionHas(node, "transmitfromrpn") ||
                ActionHas(node, "transmitfromother"))
                Fail("onlyfromcc can't be used with transmitfromcc, transmitfromrpn or transmitfromother.");
            action.mTransmitFromCc = true;
            action.mTransmitFromRpn = false;
            action.mTransmitFromOther = false;
        }
        else
        {
            ActionReadFlag(node, "transmitfromcc", action.mTransmitFromCc);
            ActionReadFlag(node, "transmitfromrpn", action.mTransmitFromRpn);
            ActionReadFlag(node, "transmitfromother", action.mTransmitFromOther);
        }
        ActionReadFlag(node, "onlyifchanged", action.mOnlyIfChanged);
        ActionReadFlag(node, "async", action.mAsync);

        ReadItems(node, action, rules, typeText, paramText);

        if (ActionHas(node, "index"))
        {
            if (header.type != OutputMessageType::kSetProperty)
                Fail("action " + typeText + " does not support 'index' attribute");
            // Decimal: a leading zero is no octal mark here.
            int64_t value = 0;
            if (!ActionToInt(ActionText(node, "index"), value, 10))
                Fail("Bad index: " + ActionText(node, "index"));
            // Keeps the low 8 bits, so 257 is stored as 1 and -1 as 255.
            action.mIndex = static_cast<uint8_t>(value & 0xFF);
        }

        ReadValues(node, action, header, typeText);
    }

    // An action of a type with items gets them from one source: the "itemid" attribute, a list of
    // "item" nodes or a list of "multiple_item" nodes. Finding none of them is an error.
    void ReadItems(const XmlNode* node, OutputAction& action, const ActionTypeRules& rules,
                   const std::string& typeText, const std::string& paramText)
    {
        const bool hasItemId = ActionHas(node, "itemid");
        const bool hasItems = node->first_node("item") != nullptr;
        const bool hasMultiple = node->first_node("multiple_item") != nullptr;
        const bool isParamNode = NameOf(node) == "param";
        const std::string where =
            isParamNode ? "action on param " + paramText : std::string("action on init ");
        if (!rules.items)
        {
            if (hasItemId || hasItems || hasMultiple)
                Fail(typeText + " action can't have an itemid attribute or a list of items.'");
            return;
        }
        if (hasItemId)
        {
            if (hasItems || hasMultiple)
                Fail(where + ": can't have an itemid attribute and a list of items'");
            uint64_t value = 0;
            if (!ActionToUnsigned(ActionText(node, "itemid"), value))
                Fail("Bad itemid: " + ActionText(node, "itemid"));
            // The low 32 bits are kept and reinterpreted as signed, so 4294967295 is stored as -1.
            action.mItemId = static_cast<int32_t>(static_cast<uint32_t>(value));
        }
        else if (hasItems)
        {
            for (const XmlNode* item = node->first_node("item"); item != nullptr;
                 item = item->next_sibling("item"))
                ReadItem(item, action);
            // A list must have one entry per item of the parameter: three "item" nodes for a
            // parameter with four items fail. A count of 0 means there is nothing to compare with.
            const int32_t count = ItemCountOf(action.mParamId);
            if (count != 0 && static_cast<int32_t>(action.mItems.size()) != count)
                Fail("nb items (" + std::to_string(action.mItems.size()) +
                     ") MUST BE EQUAL to param nb items (" + std::to_string(count) + ")");
        }
        else if (hasMultiple)
        {
            // The flag tells this list apart from a plain one, as both kinds end up in mItems. Its
            // length is not compared with the parameter's item count.
            action.mUseMultipleItems = true;
            for (const XmlNode* item = node->first_node("multiple_item"); item != nullptr;
                 item = item->next_sibling("multiple_item"))
                ReadItem(item, action);
        }
        else
            Fail(where + ": must have either an itemid attribute or a list of items'");
    }

    void ReadItem(const XmlNode* item, OutputAction& action)
    {
        const std::string either =
            "must have EITHER an itemid=Item HW or all_items_off='1' (all others items are off)";
        if (ActionHas(item, "all_items_off"))
        {
            if (ActionHas(item, "itemid"))
                Fail(either);
            if (ActionText(item, "all_items_off") != "1")
                Fail("noitem=1 is the only syntax enabled with attribute all_items_off");
            // 0 is the stored mark for all items off, which is why an explicit itemid of 0 is
            // refused below.
            action.mItems.push_back(0);
            return;
        }
        if (!ActionHas(item, "itemid"))
            Fail(either);
        uint64_t value = 0;
        if (!ActionToUnsigned(ActionText(item, "itemid"), value))
            Fail("Bad itemid: " + ActionText(item, "itemid"));
        // Tests the 32 bits that will be stored, so 4294967296, whose low half is 0, is refused as
        // well.
        if (static_cast<uint32_t>(value) == 0)
            Fail("cannot have itemid=0. You must use all_items_off='1' (all others items are off)");
        action.mItems.push_back(static_cast<int32_t>(static_cast<uint32_t>(value)));
    }

    void ReadValues(const XmlNode* node, OutputAction& action, const Header& header,
                    const std::string& typeText)
    {
        // Values are optional, so the type and parameter rules below apply only to a node that has
        // at least one.
        if (node->first_node("value") == nullptr)
            return;
        if (!ActionHas(node, "param"))
            Fail("action " + typeText + " on param - missing parameter attribute.");
        if (header.type != OutputMessageType::kSetLedColorString)
            Fail("action " + typeText + " don't support group values.");
        for (const XmlNode* value = node->first_node("value"); value != nullptr;
             value = value->next_sibling("value"))
        {
            if (!ActionHas(value, "string"))
                Fail("action " + typeText + "value node only support string values for now.'");
            const std::string text = ActionText(value, "string");
            // Only a lower-case "0x" marks hex; other strings are stored as written. The prefix is
            // cut off first, so "0x4142" passes "4142" on to be converted.
            if (text.rfind("0x", 0) == 0)
            {
                const std::vector<uint8_t> bytes = HexToBytes(std::string_view(text).substr(2));
                // Building the string from the byte range keeps its length, so a zero byte inside
                // does not cut it short.
                action.mValues.emplace_back(bytes.begin(), bytes.end());
            }
            else
                action.mValues.push_back(text);
        }
        // As with items, a parameter with a known item count needs one value for each item.
        const int32_t count = ItemCountOf(action.mParamId);
        if (count != 0 && static_cast<int32_t>(action.mValues.size()) != count)
            Fail("Param values nb items (" + std::to_string(action.mValues.size()) +
                 ") MUST BE EQUAL to param (id=" + std::to_string(action.mParamId) +
                 ", itemid=" + std::to_string(action.mItemId) + ") nb items (" + std::to_string(count) + ")");
    }

    ControllerDescription& mDescription;
    const ParamIdLookup& mLookup;
    const std::function<int32_t(uint32_t)>& mItemCount;
};

} // namespace

// The version range is tested before the shift, as version 0 would wrap to a huge shift count. For
// lcd (0b110), version 1 tests bit 0 and gives false, while version 2 tests bit 1 and gives true.
bool HasActionHandler(OutputMessageType type, uint64_t version)
{
    const size_t index = static_cast<size_t>(type);
    return index < kActionTypeRules.size() && version >= 1 && version <= kMaxProtocolVersion &&
           ((kActionTypeRules[index].versions >> (version - 1)) & 1u) != 0;
}

// Returns the name that device maps use for the type, or an empty string for a value outside the
// table.
std::string GetMessageTypeName(OutputMessageType type)
{
    const size_t index = static_cast<size_t>(type);
    return index < kActionTypeRules.size() ? std::string(kActionTypeRules[index].name) : std::string();
}

void OutputMidiManager::ParseActions(ControllerDescription& description, const XmlNode* controller,
                                     const ParamIdLookup& lookup)
{
    // The item counter is consulted during this call, so one installed after loading has no effect
    // on the maps already read.
    DeviceMapActionReader(description, lookup, mParamItemCount).Read(controller);
}

} // namespace Brenvik::WrapperLib
