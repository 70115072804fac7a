/*
 * Shows the items of a discrete parameter as a drop-down list and writes the chosen item back as a
 * normalised value from 0 to 1. Two tables translate between an item's index in the parameter and
 * its position in the list, which differ once items are reordered, left out or moved into
 * submenus. Parameter changes come in through UpdateViewFromModel, which sets mDisplayValue and
 * the text; the stepping methods set mDisplayValue first and then call ApplyDisplayValue to write
 * it. The tables must be set up before submenus are added, as these take the positions after the
 * main list. Signals and parameter writes can run foreign code that deletes the box, so several
 * methods hold a SafePointer across them.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Alpha is 0, so painting with it leaves the background unchanged; it serves as the value for an
// absent bg-active-color.
const juce::Colour kComboboxNoColour(0x00ffffffu);

// The parts of text between separators, empty ones kept.
std::vector<std::string> ComboboxSplit(const std::string& text, char separator)
{
    // Empty text gives one empty part, and a separator at the end adds an empty last part: "a,b,"
    // gives "a", "b" and "".
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// The leading decimal integer of token; the conversion's errors become
// CException so that the builder reports them like every XML fault.
int32_t ComboboxReadIndex(const std::string& token, const std::string& text, const std::string& name)
{
    try
    {
        // An empty token or one without leading digits throws std::invalid_argument, one beyond
        // the range of int std::out_of_range; the handler below catches both.
        return static_cast<int32_t>(std::stoi(token));
    }
    catch (const std::exception& error)
    {
        BRENVIK_THROW("display-order " + text + " attribute on component " + name + ": '" + token +
                      "' is not a number (" + error.what() + ")");
    }
}

// Indexes in messages are printed as unsigned 32-bit numbers.
std::string ComboboxUnsigned(int32_t value)
{
    // A negative index therefore shows up large: -1 is printed as 4294967295.
    return std::to_string(static_cast<uint32_t>(value));
}

class ComboboxAH : public DeclarativeUI::SmartComponent::SmartComponentAH
{
public:
    explicit ComboboxAH(Combobox& combobox) : SmartComponentAH(combobox, juce::AccessibilityRole::comboBox) {}
};

} // namespace

Combobox::Combobox(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds)
    : ComboboxView(name), IViewControlled(generator, paramIds, this)
{
    if (!paramIds.empty())
        CheckParameterIsDiscrete(static_cast<int32_t>(paramIds.front()));
    InitFromParameter();
}

Combobox::~Combobox() = default;

// Sizes the disabled flags and the tables to the item count before the first update, which indexes
// them by item. With no valid controller the count is 0 and they stay empty. The text is set by a
// separate call as well, because UpdateViewFromModel leaves it alone when mUpdateSelectedText is
// off.
void Combobox::InitFromParameter()
{
    SetClickOnMouseDown(true);
    mDisabled.assign(
        IsControllerValid() ? static_cast<size_t>(std::max(MainController().GetItemCount(), 0)) : 0, false);
    ResetDisplayTables();
    mDisplayValue = 0;
    UpdateViewFromModel(-1);
    UpdateTextValue();
    SetTooltipPopup(false);
}

Combobox* Combobox::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const auto titled = [&](const std::string& title) -> int32_t
    {
        for (size_t i = 0; i < parameters.names.size() && i < parameters.ids.size(); ++i)
            if (parameters.names[i] == title)
                return static_cast<int32_t>(parameters.ids[i]);
        // Serves as the mark for a title that is not present; callers test for >= 0.
        return -1;
    };
    const int32_t main = titled("main-param");
    std::vector<uint32_t> ids;
    if (main >= 0)
    {
        ids.push_back(static_cast<uint32_t>(main));
        if (const int32_t additional = titled("additional-param"); additional >= 0)
            ids.push_back(static_cast<uint32_t>(additional));
    }
    else
    {
        // Without a main-param a single id is bound, and additional-param is not looked up.
        ids.push_back(RequireFirstParamId(parameters, "combobox " + name));
    }
    // Held by a unique_ptr because the calls below can throw; release hands the finished box to
    // the caller, who then owns it.
    auto combobox = std::make_unique<Combobox>(name, shared.mGenerator, ids);
    combobox->SetComboboxAttributes(node, name, shared, parameters, main >= 0);
    // The second parameter has to pass the check for two values before mHasAdditional is set.
    if (ids.size() > 1)
    {
        combobox->CheckDiscreteValuesCount(static_cast<int32_t>(ids[1]), 2);
        combobox->mHasAdditional = true;
    }
    return combobox.release();
}

// The order of the steps counts. display-order or exclude-elements rebuilds the tables, so
// submenus, which append to them, are read afterwards. Disabled flags and renamings go by item,
// not by position, and do not depend on the chosen order.
void Combobox::SetComboboxAttributes(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared, const ParametersAttributes& parameters,
                                     bool mainParamUsed)
{
    using XMLUtils::GetAttribute;
    IViewControlled::InitFromXML(node, name, shared, parameters, !mainParamUsed);
    SetUpDropDown(node, shared);

    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyleNode(shared, GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    const auto readBool = [&](const char* attribute, bool absent)
    { return XMLUtils::GetAttributeBool(attribute, node, style, absent, constants); };
    const auto readText = [&](const char* attribute)
    { return XMLUtils::GetAttributeWithConstants(shared, attribute, "", node, style); };

    if (GetAttribute("item-height", node, style) != nullptr)
    {
        const double height = XMLUtils::EvaluateWithConstants(shared, readText("item-height"));
        mItemHeight = XMLUtils::detail::CheckedConvert<int32_t>(height, std::numeric_limits<int32_t>::max(),
                                                                "item-height", name);
    }
    mHeader = readBool("header", true);
    mUsesIcon = readBool("uses-icon", false);
    // The attribute is read only when uses-icon is on; otherwise the member keeps its earlier
    // value.
    if (mUsesIcon)
        mActiveBackgroundColour = AColour::GetOptionalColourAttribute("bg-active-color", node, style, shared)
                                      .value_or(kComboboxNoColour);
    if (const std::string header = readText("header-name"); !header.empty())
        mHeaderName = header;

    const std::vector<std::string>& items = MainController().GetItems().mNames;
    const auto requireItem = [&](const std::string& text, const char* attribute)
    {
        if (std::find(items.begin(), items.end(), text) == items.end())
            BRENVIK_THROW(name + ": " + attribute + ": '" + text + "' not found in text array.");
    };
    const bool hasOrder = GetAttribute("display-order", node, style) != nullptr;
    const bool hasExclude = GetAttribute("exclude-elements", node, style) != nullptr;
    // Each of the two rewrites the whole order, so the second would undo the first.
    if (hasOrder && hasExclude)
        BRENVIK_THROW(name + ": display-order and exclude-elements are not compatible");
    if (hasOrder)
        SetDisplayOrder(ParseDisplayOrder(readText("display-order"), false));
    if (hasExclude)
    {
        // An empty attribute still gives one empty part, which requireItem refuses unless an item
        // has an empty name.
        const std::vector<std::string> excluded = ComboboxSplit(readText("exclude-elements"), ',');
        for (const std::string& text : excluded)
            requireItem(text, "exclude-elements");
        // Keeps the parameter's order for what remains: with items A, B, C, D and B excluded the
        // order is 0, 2, 3, so position 1 shows item 2. Items that share an excluded name all drop
        // out.
        std::vector<int32_t> order;
        for (size_t i = 0; i < items.size(); ++i)
            if (std::find(excluded.begin(), excluded.end(), items[i]) == excluded.end())
                order.push_back(static_cast<int32_t>(i));
        SetDisplayOrder(order);
    }
    if (GetAttribute("disable-elements", node, style) != nullptr)
    {
        for (const std::string& text : ComboboxSplit(readText("disable-elements"), ','))
        {
            requireItem(text, "disable-elements");
            // No break after a hit: names may repeat, and each item with this text is to be
            // disabled.
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i] == text)
                    SetItemDisabled(static_cast<int32_t>(i), true);
        }
    }
    if (GetAttribute("renamed-elements", node, style) != nullptr)
    {
        std::unordered_map<std::string, std::string> pairs;
        for (const std::string& part : ComboboxSplit(readText("renamed-elements"), ';'))
        {
            // A part needs exactly one comma. A semicolon at the end leaves an empty part, which
            // has one field and so is an error.
            const std::vector<std::string> pair = ComboboxSplit(part, ',');
            if (pair.size() != 2)
                BRENVIK_THROW(name + ": renamed-elements badly formatted");
            // A name given twice keeps its last replacement: "A,B;A,C" shows A as C.
            pairs[pair[0]] = pair[1];
        }
        // The names are checked before the map is stored, so a bad one leaves the earlier
        // replacements in place. Storing replaces the whole map, whereas AddRenamedElements adds
        // to it.
        for (const auto& [old, replacement] : pairs)
            requireItem(old, "renamed-elements");
        mMainViewReplacements = std::move(pairs);
    }
    // Submenus take positions in document order, starting after the main list. Without
    // display-order or exclude-elements the main list already fills the table, and the first
    // submenu entry throws; the main list has to leave room.
    for (const XmlNode* child = node->first_node("submenu"); child != nullptr;
         child = child->next_sibling("submenu"))
    {
        const std::string title = XMLUtils::GetAttributeWithConstants(shared, "title", "", child, nullptr);
        const XmlAttribute* order = GetAttribute("display-order", child, nullptr);
        if (title.empty() || order == nullptr || order->value_size() == 0)
            continue;
        AddSubMenu(title, XMLUtils::GetAttributeWithConstants(shared, "display-order", "", child, nullptr));
    }

    mShowPopup = readBool("show-popup", true);
    mUpdateSelectedText = readBool("update-selected-text", true);
    mForceNotify = readBool("force-notify-param", false);
    mAlignPopupRight = readBool("align-popup-right", false);
    ParamTooltipManager::AddComponent(this, *this, shared.mParamTooltipManager, parameters);
    // Brings up the renamed text, which was stored after the last refresh. It comes after
    // update-selected-text is read so that this setting already applies.
    UpdateViewFromModel(-1);
}

// ---- Display tables ----

const ParamControllerEntry* Combobox::MainEntry() const
{
    // Null comes back only when there are no controllers at all. An mCurrentIdx outside the list
    // falls back to the first entry, but the entry's controller pointer may still be null, which
    // IsControllerValid tests.
    if (mControllers.empty())
        return nullptr;
    if (mCurrentIdx >= 0 && static_cast<size_t>(mCurrentIdx) < mControllers.size())
        return &mControllers[static_cast<size_t>(mCurrentIdx)];
    return &mControllers.front();
}

bool Combobox::IsControllerValid() const
{
    const ParamControllerEntry* entry = MainEntry();
    return entry != nullptr && entry->controller != nullptr;
}

std::vector<std::string> Combobox::GetItemNames()
{
    return IsControllerValid() ? MainController().GetItems().mNames : std::vector<std::string>();
}

// Throws when there is no controller, so code that must tolerate an unbound box asks
// IsControllerValid first.
IParameterController& Combobox::MainController()
{
    const ParamControllerEntry* entry = MainEntry();
    if (entry == nullptr || entry->controller == nullptr)
        BRENVIK_THROW("Combobox " + getName().toStdString() + ": no parameter controller");
    return *entry->controller;
}

int32_t Combobox::MainParamId()
{
    return static_cast<int32_t>(MainController().GetInterfaceParamId());
}

// Puts each item at its own index, so three items give 0, 1, 2 in both tables. The whole list
// counts as the main part until SetDisplayOrder narrows it.
void Combobox::ResetDisplayTables()
{
    const int32_t count = IsControllerValid() ? std::max(MainController().GetItemCount(), 0) : 0;
    mParamToDisplay.resize(static_cast<size_t>(count));
    mDisplayToParam.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        mParamToDisplay[static_cast<size_t>(i)] = i;
        mDisplayToParam[static_cast<size_t>(i)] = i;
    }
    mDisplayCount = count;
    mMainCount = static_cast<size_t>(count);
}

// Reads indexes and ranges joined by underscores: "0_3-5" gives 0, 3, 4, 5. The result never holds
// more entries than the parameter has items. Whether an index names an existing item is left to
// the callers, which know the tables.
std::vector<int32_t> Combobox::ParseDisplayOrder(const std::string& text, bool nonNegativeRanges)
{
    const std::string name = getName().toStdString();
    // Kept in 64 bits, as are the sums compared with it: the range 0-2147483647 has 2147483648
    // entries, one more than int32_t can hold.
    const int64_t count = IsControllerValid() ? MainController().GetItemCount() : 0;
    const auto tooMany = [&]
    {
        BRENVIK_THROW("display-order " + text + " attribute on component " + name +
                      " not well formed (idxVstX_idxVstY_...)");
    };
    std::vector<int32_t> order;
    for (const std::string& token : ComboboxSplit(text, '_'))
    {
        // The search starts at the second character so that a leading minus is taken as a sign:
        // "-1" is a single index, while "-2-3" splits into -2 and 3.
        const size_t dash = token.find('-', 1);
        if (token.empty() || dash == std::string::npos)
        {
            // An empty token, as in "1__2", also comes here and is refused by the number reader. A
            // negative index passes and is refused by the caller.
            order.push_back(ComboboxReadIndex(token, text, name));
            if (static_cast<int64_t>(order.size()) > count)
                tooMany();
            continue;
        }
        const int32_t first = ComboboxReadIndex(token.substr(0, dash), text, name);
        const int32_t last = ComboboxReadIndex(token.substr(dash + 1), text, name);
        // Printing the numbers back catches what the reader lets through: "1-2x" reads as 1 and 2,
        // but "1-2" is not the token. Leading zeros and spaces fail in the same way.
        if (std::to_string(first) + "-" + std::to_string(last) != token ||
            (nonNegativeRanges && (first < 0 || last < 0)))
            BRENVIK_THROW("display-order " + text + " attribute on component " + name + " not well formed");
        // A reversed range such as "5-3" adds nothing and is no error. For the others the size is
        // tested first: with 8 items and two indexes already read, "3-9" would make 9 entries and
        // throws.
        if (first > last)
            continue;
        // Bounded before it is expanded: a wide range must not fill memory.
        if (static_cast<int64_t>(order.size()) + (static_cast<int64_t>(last) - first + 1) > count)
            tooMany();
        for (int32_t index = first; index <= last; ++index)
            order.push_back(index);
    }
    return order;
}

// Takes the item for each position and fills both tables. With three items and the order 2, 0,
// mDisplayToParam becomes 2, 0, -1 and mParamToDisplay becomes 1, -1, 0; -1 marks an unused
// position or a hidden item. The tables keep their full size, and mDisplayCount tells how many
// positions are in use.
void Combobox::SetDisplayOrder(const std::vector<int32_t>& order)
{
    const std::string name = getName().toStdString();
    const size_t count = mParamToDisplay.size();
    std::fill(mParamToDisplay.begin(), mParamToDisplay.end(), -1);
    std::fill(mDisplayToParam.begin(), mDisplayToParam.end(), -1);
    mDisplayCount = 0;
    for (size_t i = 0; i < order.size(); ++i)
    {
        // As an unsigned number a negative index is larger than any count, so the one comparison
        // below refuses both negative and too large items.
        const auto item = static_cast<uint32_t>(order[i]);
        if (item >= count)
            BRENVIK_THROW("display-order attribute on component " + name + " out of order for indexParam " +
                          std::to_string(item));
        if (i >= count)
            BRENVIK_THROW("display-order attribute on component " + name + " out of order for indexDisplay " +
                          std::to_string(count));
        // An item listed twice can be chosen at both positions, but its value is shown at the
        // later one.
        mParamToDisplay[item] = static_cast<int32_t>(i);
        mDisplayToParam[i] = static_cast<int32_t>(item);
        ++mDisplayCount;
    }
    // Fixes where the main list ends. AddSubMenu raises mDisplayCount but not mMainCount, so
    // positions from mMainCount on belong to submenus.
    mMainCount = static_cast<size_t>(mDisplayCount);
    UpdateViewFromModel(-1);
}

// Appends the submenu's items behind the positions already in use. With five items, a main order
// of "0_1" and a submenu "3-4", items 3 and 4 get positions 2 and 3, and mDisplayCount grows from
// 2 to 4.
void Combobox::AddSubMenu(const std::string& title, const std::string& order)
{
    const std::string name = getName().toStdString();
    SubMenu subMenu{title, {}, true};
    for (const int32_t item : ParseDisplayOrder(order, true))
    {
        // An entry must name an existing item, as the main list's must.
        if (item < 0 || static_cast<size_t>(item) >= mParamToDisplay.size())
            BRENVIK_THROW("display-order attribute on component " + name + " out of order for indexParam " +
                          ComboboxUnsigned(item));
        const int32_t position = mDisplayCount;
        if (static_cast<size_t>(position) >= mDisplayToParam.size())
            BRENVIK_THROW("display-order " + order + " attribute on component " + name +
                          " out of order for indexDisplay " + std::to_string(position));
        // An item that is also in the main list is from now on reported at its submenu position.
        mParamToDisplay[static_cast<size_t>(item)] = position;
        mDisplayToParam[static_cast<size_t>(position)] = item;
        ++mDisplayCount;
        subMenu.entries.push_back(position);
    }
    // Stored only once its entries have been accepted, so a refused order adds no submenu.
    mSubMenus.push_back(std::move(subMenu));
}

// An index outside the list counts as enabled.
bool Combobox::IsItemDisabled(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < mDisabled.size() &&
           mDisabled[static_cast<size_t>(index)];
}

// Takes the item's index in the parameter, not its position in the list. An index outside the list
// is ignored, so a connected signal may send one without harm.
void Combobox::SetItemDisabled(int32_t index, bool disabled)
{
    if (index >= 0 && static_cast<size_t>(index) < mDisabled.size())
        mDisabled[static_cast<size_t>(index)] = disabled;
}

void Combobox::SetAllItemDisabled(bool disabled)
{
    std::fill(mDisabled.begin(), mDisabled.end(), disabled);
}

// The index is not checked; a text for an item that does not exist is simply not used. A
// replacement by name takes precedence over this text, so an item that has one keeps showing it.
void Combobox::SetItemText(const std::string& text, int32_t index)
{
    mItemTexts[index] = text;
    UpdateTextValue();
}

// Unlike the renamed-elements attribute, a bad part or unknown name is logged and skipped, and the
// good pairs still apply. New pairs join the existing replacements.
void Combobox::AddRenamedElements(const std::string& text)
{
    const std::string name = getName().toStdString();
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& part : ComboboxSplit(text, ';'))
    {
        const std::vector<std::string> pair = ComboboxSplit(part, ',');
        if (pair.size() != 2)
        {
            BRENVIK_LOG_AT("gui", kLogError, "Combobox ", name,
                           " received a badly formatted replacement text: ", part);
            continue;
        }
        // Repeated names are merged here, keeping the last replacement, so each name causes one
        // lookup and one text update.
        const auto same =
            std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == pair[0]; });
        if (same != pairs.end())
            same->second = pair[1];
        else
            pairs.emplace_back(pair[0], pair[1]);
    }
    if (!IsControllerValid())
        return;
    for (const auto& [old, replacement] : pairs)
    {
        const std::vector<std::string>& items = MainController().GetItems().mNames;
        if (std::find(items.begin(), items.end(), old) == items.end())
        {
            BRENVIK_LOG_AT("gui", kLogError, "Combobox ", name,
                           " received a non valid replacement text: ", old);
            continue;
        }
        mMainViewReplacements[old] = replacement;
        UpdateTextValue();
    }
}

// ---- Parameter side ----

int32_t Combobox::GetParamIdxDisplayed()
{
    // A position of -1 means the current item is hidden from the list. With an empty table the
    // answer is item 0, the same item ApplyDisplayValue would write.
    if (mDisplayValue == -1)
        return -1;
    if (mDisplayToParam.empty())
        return 0;
    if (mDisplayValue >= 0 && static_cast<size_t>(mDisplayValue) < mDisplayToParam.size())
        return mDisplayToParam[static_cast<size_t>(mDisplayValue)];
    BRENVIK_LOG_AT("parameters", kLogError, "Combobox::UpdateTextValue failed - invalid mDisplayValue",
                   "\n[LOG] ## mDisplayValue = ", mDisplayValue,
                   "\n[LOG] ## mDisplayToParam.size() = ", mDisplayToParam.size());
    return -1;
}

// The id does not matter for the refresh: UpdateViewFromModel ignores its argument and reads the
// main controller.
void Combobox::ParamChanged(uint32_t paramId)
{
    UpdateViewFromModel(static_cast<int32_t>(paramId));
    repaint();
}

// Turns the parameter's value into an item and the item into a position. With 4 items 0.5 gives
// 0.5 * 4 = item 2, while 1.0 gives 4 and is clamped to item 3.
void Combobox::UpdateViewFromModel(int32_t)
{
    if (!IsControllerValid())
        return;
    IParameterController& controller = MainController();
    const int32_t count = std::max(controller.GetItemCount(), 0);
    if (mParamToDisplay.size() != static_cast<size_t>(count))
    {
        // The item list changed: the view options no longer fit it.
        ResetDisplayTables();
        mDisabled.assign(static_cast<size_t>(count), false);
    }
    float value = controller.GetValue();
    // Written as a negation so that NaN, for which each comparison is false, is caught too and
    // becomes 0.
    if (!(value >= 0.0f))
    {
        BRENVIK_LOG_AT("gui", kLogError, "Combobox updated to a negative value",
                       "\n[LOG] ## getName() = ", getName().toStdString(), "\n[LOG] ## value = ", value);
        value = 0.0f;
    }
    else if (value > 1.0f)
    {
        BRENVIK_LOG_AT("gui", kLogError, "Combobox updated to a > 1 value",
                       "\n[LOG] ## getName() = ", getName().toStdString(), "\n[LOG] ## value = ", value);
        value = 1.0f;
    }
    int32_t item = 0;
    if (count >= 1)
        item = std::clamp(static_cast<int32_t>(value * static_cast<float>(count)), 0, count - 1);
    // Becomes -1 when the order hides the item. An empty table means there are no items, and the
    // position is then 0.
    mDisplayValue = mParamToDisplay.empty() ? 0 : mParamToDisplay[static_cast<size_t>(item)];
    // Setting the text emits SwitchIdx, whose listeners may delete this box; the pointer then
    // turns null and no member may be read.
    const juce::Component::SafePointer<Combobox> self(this);
    if (mUpdateSelectedText)
        UpdateTextValue();
    // Listeners get the item's index in the parameter, not its position.
    if (self != nullptr && mDiscreteParameterValueChangedSignal != nullptr)
        (*mDiscreteParameterValueChangedSignal)(item);
}

// Picks the text for the current item: a replacement for its name first, then a text set for its
// index, then the name itself. The item comes from the controller and not from mDisplayValue, so
// an item hidden from the list still shows its text.
void Combobox::UpdateTextValue()
{
    if (!IsControllerValid())
        return;
    IParameterController& controller = MainController();
    const int32_t item = controller.GetDiscreteIndex();
    if (item == -1)
        return;
    const std::vector<std::string>& items = controller.GetItems().mNames;
    if (item < 0 || static_cast<size_t>(item) >= items.size())
    {
        BRENVIK_LOG_AT("parameters", kLogError, "Combobox::UpdateTextValue failed",
                       "\n[LOG] ## item_index = ", item, "\n[LOG] ## getName() = ", getName().toStdString(),
                       "\n[LOG] ## GetParameterController().GetTextArray().size() = ", items.size());
        return;
    }
    const std::string& itemText = items[static_cast<size_t>(item)];
    std::string text = itemText;
    if (const auto replaced = mMainViewReplacements.find(itemText); replaced != mMainViewReplacements.end())
        text = replaced->second;
    else if (const auto overridden = mItemTexts.find(item); overridden != mItemTexts.end())
        text = overridden->second;
    const juce::Component::SafePointer<Combobox> self(this);
    SetDisplayedText(text);
    if (self != nullptr && mSwitchIdxSignal != nullptr)
        (*mSwitchIdxSignal)(item);
}

// The id is looked up only when someone has registered the signal, and that lookup throws without
// a controller; callers therefore check IsControllerValid first.
void Combobox::EmitValueChanged(float value)
{
    if (mParameterValueChangedWithParamIdSignal != nullptr)
        (*mParameterValueChangedWithParamIdSignal)(MainParamId(), value);
}

// Writes the item at mDisplayValue to the parameter, wrapped in BeginEdit and EndEdit. A position
// that is out of range or has no item ends the edit without a write or a signal.
void Combobox::ApplyDisplayValue()
{
    if (!IsControllerValid())
        return;
    IParameterController& controller = MainController();
    controller.BeginEdit();
    int32_t item = 0;
    if (!mDisplayToParam.empty())
    {
        if (mDisplayValue < 0 || static_cast<size_t>(mDisplayValue) >= mDisplayToParam.size() ||
            mDisplayToParam[static_cast<size_t>(mDisplayValue)] == -1)
        {
            controller.EndEdit();
            return;
        }
        item = mDisplayToParam[static_cast<size_t>(mDisplayValue)];
    }
    const int32_t count = controller.GetItemCount();
    // Spreads the items over 0 to 1 with both ends used: item 2 of 5 is 2 / 4 = 0.5, which
    // UpdateViewFromModel reads back as 0.5 * 5 = 2.5, item 2. One item or none gives 0 and avoids
    // a division by zero.
    const float value = count <= 1 ? 0.0f : static_cast<float>(item) / static_cast<float>(count - 1);
    const juce::Component::SafePointer<Combobox> self(this);
    // An equal value is not written again unless mForceNotify asks for it. EmitValueChanged below
    // runs in either case.
    if (mForceNotify || controller.GetValue() != value)
        controller.SetValue(true, value);
    if (self == nullptr)
        return;
    // The write may have rebound the list; the current controller ends it.
    if (IsControllerValid())
        MainController().EndEdit();
    // Checked again because EndEdit may run listeners too.
    if (self != nullptr && IsControllerValid())
        EmitValueChanged(value);
}

// ---- Stepping ----

void Combobox::SetNextItem()
{
    // Guards the remainder below against a count of 0.
    if (mDisplayCount <= 0)
        return;
    // Steps through submenu positions as well, since mDisplayCount includes them. After the last
    // position it returns to 0, and a hidden item (-1) also leads to 0.
    mDisplayValue = mDisplayValue < 0 ? 0 : (mDisplayValue + 1) % mDisplayCount;
    ApplyDisplayValue();
}

void Combobox::SetPreviousItem()
{
    if (mDisplayCount <= 0)
        return;
    // In C++ the remainder of a negative number is negative, so the count is added before a second
    // remainder: from position 0 of 3, -1 becomes 2, the last one.
    mDisplayValue = ((mDisplayValue - 1) % mDisplayCount + mDisplayCount) % mDisplayCount;
    ApplyDisplayValue();
}

// Takes an item index of the parameter, so it can select an item that the list hides. The index is
// clamped: 7 with 4 items selects item 3 and writes 1.0. Unlike ApplyDisplayValue, it writes an
// equal value again and opens no edit.
void Combobox::SwitchToIdx(int32_t index)
{
    if (!IsControllerValid())
        return;
    const int32_t count = MainController().GetItemCount();
    const int32_t item = std::clamp(index, 0, std::max(count - 1, 0));
    const float value = count <= 1 ? 0.0f : static_cast<float>(item) / static_cast<float>(count - 1);
    const juce::Component::SafePointer<Combobox> self(this);
    MainController().SetValue(true, value);
    if (self != nullptr && IsControllerValid())
        EmitValueChanged(value);
}

// ---- Toolkit and builder hooks ----

void Combobox::mouseDown(const juce::MouseEvent& e)
{
    // The assignment click is offered to the controller before the disabled state is looked at, so
    // a disabled box can still take part in it. The popup needs an enabled box, or one that reacts
    // while disabled, a press not yet taken and at least one item.
    const bool popupClick = e.mods.isRightButtonDown() || e.mods.isCtrlDown();
    const bool valid = IsControllerValid() && MainController().HasName();
    const juce::Component::SafePointer<Combobox> self(this);
    // MIDI learn and the parameter's own click modes take the press.
    const bool taken = valid && MainController().OnAssignClick(popupClick, false);
    if (self == nullptr)
        return;
    const bool disabled = !isEnabled() && !GetReactToMouseWhenDisabled();
    if (!disabled && !taken && valid && !MainController().GetItems().mNames.empty())
    {
        SmartComponent::mouseDown(e);
        // The base class's handling of the press may delete the box, so it is tested again before
        // the popup opens.
        if (self != nullptr && mShowPopup)
            ShowPopupMenu();
        return;
    }
    // Only a missing or nameless controller is logged; a press that was taken, or one on a
    // disabled or empty box, ends quietly.
    if (!valid)
    {
        const int32_t id = mControllers.empty() ? -1 : mControllers.front().paramId;
        BRENVIK_LOG_AT("parameters", kLogError, "invalid controller for param ", id);
    }
}

std::unique_ptr<juce::AccessibilityHandler> Combobox::createAccessibilityHandler()
{
    return std::make_unique<ComboboxAH>(*this);
}

void Combobox::UpdateAfterChildrenLoading()
{
    // Keeps the item height as a share of the box: 20 in a box 40 high gives 0.5. Without an item
    // height, or while the box has no height, the ratio is left alone, which also avoids a
    // division by zero.
    if (mItemHeight > 0 && getHeight() > 0)
        mItemHeightRatio = static_cast<float>(mItemHeight) / static_cast<float>(getHeight());
    ComboboxView::UpdateAfterChildrenLoading();
    UpdateViewFromModel(-1);
}

const DeclarativeUI::AttributesMap& Combobox::GetAttributesMap() const
{
    // Built once, by the first combobox asked, and shared by the later ones. That works because
    // the entries are member pointers, not addresses inside this object.
    static const DeclarativeUI::AttributesMap map = [this]
    {
        DeclarativeUI::AttributesMap result("combobox", SmartComponent::GetAttributesMap());
        result.DefReadWrite("header", &Combobox::mHeader, true)
            .DefReadWrite("header-name", &Combobox::mHeaderName, std::string())
            .DefReadWrite("show-popup", &Combobox::mShowPopup, true)
            .DefReadWrite("uses-icon", &Combobox::mUsesIcon, false)
            .DefReadWrite("bg-active-color", &Combobox::mActiveBackgroundColour, kComboboxNoColour)
            .DefReadWrite("default-text", &Combobox::mDefaultText, std::string())
            .DefReadWrite("item-height", &Combobox::mItemHeight, -1);
        return result;
    }();
    return map;
}

void Combobox::DrawOverlay(juce::Graphics& g)
{
    if (mControllers.empty() || !isEnabled())
        return;
    // The result decides whether anything is drawn. Without an overlay image the box is filled
    // with the colour that g holds at this point.
    if (!GetMidiAssignable(-1).PaintOverlay(g))
        return;
    if (const juce::Image& image = GetImage(kOverlayImageKey); image.isValid())
        g.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    else
        g.fillRect(getLocalBounds());
}

// ---- Signals and slots ----

bool Combobox::RegisterSignalImpl(const std::string& name)
{
    // Signals are made only on registration, so the places that emit them test for null.
    // Registering a name again makes a new signal and drops the old one with its connections.
    if (name == "SwitchIdx" || name == "ClickOnItem")
    {
        auto& signal = name == "SwitchIdx" ? mSwitchIdxSignal : mClickOnItemSignal;
        signal = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal(name, e_void_int, signal.get());
        return true;
    }
    if (name == "ClickOnItemString")
    {
        mClickOnItemStringSignal = std::make_unique<boost::signals2::signal<void(const std::string&)>>();
        RegisterSignal(name, e_void_string, mClickOnItemStringSignal.get());
        return true;
    }
    return ComboboxView::RegisterSignalImpl(name);
}

// Binds a slot name to a call on this box and hands unknown names to the base class. The handlers
// hold a SafePointer instead of this, because the signal they are connected to may outlive the
// box.
bool Combobox::RegisterSlotImpl(const std::string& name)
{
    const juce::Component::SafePointer<Combobox> self(this);
    // Slots run from other widgets' signals: nothing may escape into them.
    const auto guarded = [self](const char* slot, auto&& call)
    {
        if (self == nullptr)
            return;
        try
        {
            call(*self);
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("gui", kLogError, "Combobox ", self->getName().toStdString(), " [", slot, "] ",
                        error.what());
        }
    };
    const auto voidSlot = [&](auto call)
    {
        // The handler is used after this method has returned, so it keeps its own copies of
        // guarded, call and name.
        RegisterSlot(name, e_void_void,
                     std::function<void()>([guarded, call, name] { guarded(name.c_str(), call); }));
    };
    const auto colourSlot = [&](auto call)
    {
        RegisterSlot(name, e_void_string,
                     std::function<void(const std::string&)>(
                         [guarded, call, name](const std::string& text) {
                             // The text is converted inside the guarded call, so an exception from
                             // a bad colour is logged like the others.
                             guarded(name.c_str(), [&](Combobox& box) { call(box, ColourFromText(text)); });
                         }));
    };
    if (name == "SetNextItem")
        voidSlot([](Combobox& box) { box.SetNextItem(); });
    else if (name == "SetPreviousItem")
        voidSlot([](Combobox& box) { box.SetPreviousItem(); });
    else if (name == "OpenDropDown")
        voidSlot([](Combobox& box) { box.ShowPopupMenu(); });
    else if (name == "SwitchToIdx")
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>(
                         [guarded, name](int index)
                         { guarded(name.c_str(), [&](Combobox& box) { box.SwitchToIdx(index); }); }));
    else if (name == "SetItemDisabled")
        RegisterSlot(name, e_void_int_int,
                     std::function<void(int, int)>(
                         [guarded, name](int index, int disabled) {
                             // The signal carries integers only, so any value other than 0 stands
                             // for true.
                             guarded(name.c_str(),
                                     [&](Combobox& box) { box.SetItemDisabled(index, disabled != 0); });
                         }));
    else if (name == "SetAllItemDisabled")
        RegisterSlot(
            name, e_void_int,
            std::function<void(int)>(
                [guarded, name](int disabled)
                { guarded(name.c_str(), [&](Combobox& box) { box.SetAllItemDisabled(disabled != 0); }); }));
    else if (name == "SetItemText")
        RegisterSlot(name, e_void_string_int,
                     std::function<void(const std::string&, int)>(
                         [guarded, name](const std::string& text, int index)
                         { guarded(name.c_str(), [&](Combobox& box) { box.SetItemText(text, index); }); }));
    else if (name == "AddRenamedElements")
        RegisterSlot(name, e_void_string,
                     std::function<void(const std::string&)>(
                         [guarded, name](const std::string& text)
                         { guarded(name.c_str(), [&](Combobox& box) { box.AddRenamedElements(text); }); }));
    else if (name == "SetTextColorHover")
        colourSlot([](Combobox& box, juce::Colour colour) { box.GetHoverDrawable().SetTextColour(colour); });
    else if (name == "SetDropDownColor")
        colourSlot([](Combobox& box, juce::Colour colour) { box.mDropDownColour = colour; });
    else if (name == "SetDropDownColorHover")
        colourSlot(
            [](Combobox& box, juce::Colour colour)
            {
                box.mDropDownHoverColour = colour;
                box.repaint();
            });
    else
        return ComboboxView::RegisterSlotImpl(name);
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
