// How a modulation manager is read from its view XML element and wired to
// the groups of its controls.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <optional>

#include <boost/any.hpp>

#include "basictools/CException.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcher.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationManager.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationManagerDest.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

using DeclarativeUI::SmartComponent;
namespace UIBuilderUtils = DeclarativeUI::UIBuilderUtils;

// Reads a "modulationmanager" element into a ModulationManagerAttributes and builds the manager
// from it. The element's own children are read first, then those of its predefined style, with
// destCount and srcCount handing out the indices as they go. Controls are looked up by name in the
// view and stored in flat lists, where each entry carries the index of its source or destination.
// Only when the manager holds these lists are the "slot" and "signal" children handled, because
// they search the lists by group number. Each of those gets a SignalDispatcher that the manager
// keeps. Faults of the declaration are thrown with BRENVIK_THROW.
constexpr juce::uint32 kUnsetColour = ModulationManagerAttributes::kUnsetColour;
// Must not exceed the size of the groups array in DestTitle, which is 3.
constexpr size_t kMaxDestGroups = 3;

// Every occurrence of attribute on node, constants replaced, in document
// order: the lists of a "src" or "dest" may be spread over several.
std::vector<std::string> RepeatedAttributeTexts(const DeclarativeUI::SShared& shared, const XmlNode* node,
                                                const char* attribute)
{
    std::vector<std::string> texts;
    for (const XmlAttribute* a = node->first_attribute(attribute); a != nullptr;
         a = a->next_attribute(attribute))
        texts.push_back(shared.BasicShared::ReplaceConstants(ValueOf(a)));
    return texts;
}

// Drops empty pieces and does not trim spaces: "a,,b" gives "a" and "b", while "a, b" gives "a"
// and " b". Empty text gives an empty list.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size())
    {
        // The clamp turns npos into the text size, so the last piece needs no special case. For
        // "ab,c" the ends are 2 and 4; start then becomes 5, which is past the size of 4, and the
        // loop stops.
        const size_t end = std::min(text.find(separator, start), text.size());
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Every name of every occurrence of attribute.
std::vector<std::string> NameLists(const DeclarativeUI::SShared& shared, const XmlNode* node,
                                   const char* attribute, bool semicolonLists = false)
{
    std::vector<std::string> names;
    for (const std::string& text : RepeatedAttributeTexts(shared, node, attribute))
    {
        // The separator is chosen anew for each occurrence of the attribute. Once a semicolon is
        // present, commas belong to the names: "a,b;c" gives "a,b" and "c", whereas "a,b" alone
        // gives "a" and "b".
        const char separator = semicolonLists && text.find(';') != std::string::npos ? ';' : ',';
        for (std::string& name : Split(text, separator))
            names.push_back(std::move(name));
    }
    return names;
}

// Plain decimal numbers: "x" reads as 0, as the lists were always read.
std::vector<int32_t> DecimalList(const std::string& text)
{
    std::vector<int32_t> values;
    // strtol stops at the first character that is not part of a number, so "12x" reads as 12 and
    // no error is raised. Expressions are not evaluated here, unlike in GroupList.
    for (const std::string& piece : Split(text, ','))
        values.push_back(static_cast<int32_t>(std::strtol(piece.c_str(), nullptr, 10)));
    return values;
}

std::string RequiredText(const DeclarativeUI::SShared& shared, const XmlNode* node, const char* attribute,
                         const std::string& context)
{
    // The check looks at the element alone, with no style passed, so a predefined style cannot
    // supply a required attribute. It comes before the read with constants replaced.
    XMLUtils::RequireAttribute(XMLUtils::GetAttribute(attribute, node, nullptr), __FILE__, __LINE__,
                               attribute, context);
    return XMLUtils::GetAttributeWithConstants(shared, attribute, {}, node, nullptr);
}

// Group numbers are expressions over the view's constants.
std::vector<int32_t> GroupList(const DeclarativeUI::SShared& shared, const XmlNode* node,
                               const char* attribute, const std::string& context)
{
    std::vector<int32_t> groups;
    // The text is cut at commas before each piece is evaluated, so an expression cannot itself
    // contain a comma. Each result has to pass the checked conversion to int32_t.
    for (const std::string& piece : Split(RequiredText(shared, node, attribute, context), ','))
        groups.push_back(XMLUtils::detail::CheckedConvert<int32_t>(
            XMLUtils::EvaluateWithConstants(shared, piece), INT32_MAX, attribute, context));
    return groups;
}

// Keeps a component from serving two destination roles. Callers append to the lists right after
// each check, so a name repeated within one attribute is caught as well as one repeated across
// elements.
bool UsedAsDestControl(const ModulationManagerAttributes& attributes, const SmartComponent* component)
{
    return std::any_of(attributes.titles.begin(), attributes.titles.end(),
                       [component](const auto& title) { return title.component == component; }) ||
           std::any_of(attributes.selects.begin(), attributes.selects.end(),
                       [component](const auto& select) { return select.component == component; });
}

// Adds everything one "src" element declares, all tagged with the same source index. The lists
// have no fixed relation to each other in length: a source may have several titles and no amount,
// for example.
void ReadSrcNode(const XmlNode* node, ModulationManagerAttributes& attributes, const std::string& name,
                 DeclarativeUI::SShared& shared)
{
    // The index is the number of "src" elements read before this one, so document order decides
    // which amount parameter a source gets.
    const uint64_t src = attributes.srcCount;
    // One value for the whole element: each control in its "sc-amount" lists gets this index, and
    // 0 is used when the attribute is absent.
    const auto scIndex = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "sc-amount-param-index", node, nullptr, 0, shared.mNumericConstants, INT32_MAX);
    const auto group = XMLUtils::GetOptionalAttributeWithMax<int32_t>("group", node, nullptr, 0,
                                                                      shared.mNumericConstants, INT32_MAX);
    for (const std::string& title : NameLists(shared, node, "title"))
    {
        auto* button = UIBuilderUtils::GetRequiredComponentAs<ButtonControlled>(
            shared, title, name, "Must be a ButtonControlled.");
        // The text colour is taken now, while the manager does not exist yet, so it cannot be a
        // colour that this manager has set.
        attributes.srcTitles.push_back({src, button, group, button, button->GetTextColour()});
    }
    for (const std::string& amount : NameLists(shared, node, "amount"))
    {
        SmartComponent* component = UIBuilderUtils::GetRequiredComponent(shared, amount, name, "");
        // The view pointer is a second, raw pointer to the same object. It is usable only as long
        // as the safe pointer stored beside it is not null.
        auto* view = dynamic_cast<IViewControlled*>(component);
        if (view == nullptr)
            BRENVIK_THROW(name + ": Amount Component " + amount + " doesn't control a parameter.");
        attributes.srcAmounts.push_back({src, component, view});
    }
    // Shared by the three attributes whose controls must be IViewControlled. The callback decides
    // which list the control joins, and GetComponent supplies the component for the safe pointer.
    const auto controlsOf = [&](const char* attribute, const std::function<void(IViewControlled*)>& add)
    {
        for (const std::string& control : NameLists(shared, node, attribute))
            add(UIBuilderUtils::GetRequiredComponentAs<IViewControlled>(shared, control, name,
                                                                        "Must be a IViewControlled."));
    };
    controlsOf("sc-amount",
               [&](IViewControlled* view) {
                   attributes.srcScAmounts.push_back({src, view, scIndex, view->GetComponent()});
               });
    controlsOf("sidechain",
               [&](IViewControlled* view) {
                   attributes.srcSidechains.push_back({src, view, view->GetComponent()});
               });
    controlsOf("activated",
               [&](IViewControlled* view) {
                   attributes.srcActivateds.push_back({src, view, view->GetComponent()});
               });
    const std::string onlyGroups =
        XMLUtils::GetAttributeWithConstants(shared, "only-assign-to-groups", {}, node, nullptr);
    // No entry is added when the attribute is absent or empty, so a source without a filter
    // differs from one whose filter lists no groups. "1,3" records the groups 1 and 3.
    if (!onlyGroups.empty())
        attributes.srcGroupFilters.push_back({src, DecimalList(onlyGroups)});
    // Advanced once per element, even if it names no controls, so a bare "src" still takes up an
    // index and later sources keep their place in the parameter block.
    ++attributes.srcCount;
}

// Lists components that are neither source nor destination controls but should still be reachable
// by group number from "slot" and "signal" elements.
void ReadMiscNode(const XmlNode* node, ModulationManagerAttributes& attributes,
                  DeclarativeUI::SShared& shared)
{
    const std::string titles = RequiredText(shared, node, "title", "misc");
    for (const std::string& title : Split(titles, ','))
    {
        SmartComponent* component = UIBuilderUtils::GetRequiredComponent(shared, title, "", "");
        // No default is passed here, in contrast to the group of a "src", where a missing one
        // reads as 0.
        const auto group = XMLUtils::GetAttributeWithMax<int32_t>(
            "group", node, nullptr, shared.mNumericConstants, INT32_MAX, "misc");
        attributes.miscComponents.push_back({group, component});
    }
}

std::optional<juce::Colour> ReadSrcColour(const XmlNode* node, const XmlNode* style,
                                          DeclarativeUI::SShared& shared, const char* attribute)
{
    // The optional keeps "not given" apart from a real colour until Create replaces an empty one
    // with the marker value.
    const std::optional<juce::Colour> colour =
        AColour::GetOptionalColourAttribute(attribute, node, style, shared);
    // Transparent white marks a colour as not given: it cannot be asked for.
    if (colour && colour->getARGB() == kUnsetColour)
        BRENVIK_THROW(std::string("Cannot use transparentwhite colour for attribute ") + attribute +
                      " on component " + std::string(NameOf(node)) + "as it is the default value");
    return colour;
}

} // namespace

// An element takes one of two forms: attributes that name controls, or nested "dest" elements.
// Nesting lets controls of one destination differ in "only-one-src" and "group". It may go deeper
// than one level, and the same index is passed all the way down.
void ModulationManager::ReadDestNode(const XmlNode* node, ModulationManagerAttributes& attributes,
                                     const std::string& name, DeclarativeUI::SShared& shared, uint64_t index)
{
    const bool hasAttributes = node->first_attribute() != nullptr;
    bool hasChildren = false;
    // Only element nodes count as children, so text or comments inside a "dest" with attributes do
    // not trigger the error below.
    for (const XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
        hasChildren = hasChildren || child->type() == rapidxml::node_element;
    if (hasAttributes && hasChildren)
        BRENVIK_THROW("[ModulationManager]" + name +
                      ": <dest/> nodes should either have attibutes or child nodes, but not both.");
    if (!hasAttributes)
    {
        // Nested destinations share their parent's index.
        UIBuilderUtils::ForEachChildNode(
            node, shared, "dest",
            [&](const XmlNode* child) { ReadDestNode(child, attributes, name, shared, index); },
            UIBuilderUtils::PublishNumericConstants);
        return;
    }
    // Stored with each title of this element, not with the destination as a whole; nested elements
    // with the same index may differ. Selects do not carry it.
    const bool onlyOneSrc =
        XMLUtils::GetAttributeBool("only-one-src", node, nullptr, false, shared.mNumericConstants);
    const std::vector<std::string> groupTexts =
        UIBuilderUtils::GetAttributeList(shared, "group", node, nullptr, ",");
    // Has to come before the copy loop, which writes into an array of three without a check of its
    // own.
    if (groupTexts.size() > kMaxDestGroups)
        BRENVIK_THROW(name + ": dests are currently limited to " + std::to_string(kMaxDestGroups) +
                      " groups maximum.");
    // Unused places stay 0, and GroupMembers compares them like any other. A destination with the
    // single group 4 is stored as {4, 0, 0} and is therefore also found under group 0.
    std::array<int32_t, 3> groups{0, 0, 0};
    for (size_t i = 0; i < groupTexts.size(); ++i)
        groups[i] = static_cast<int32_t>(std::atoi(groupTexts[i].c_str()));

    // Only titles accept semicolon lists; selects are split at commas alone.
    for (const std::string& title : NameLists(shared, node, "title", true))
    {
        SmartComponent* component = UIBuilderUtils::GetRequiredComponent(shared, title, name, "");
        if (UsedAsDestControl(attributes, component))
            BRENVIK_THROW(name + ": title Component " + title +
                          " already used in another select or in another title");
        // A title has to be both a parameter view and a ModulationManagerDest, since both pointers
        // are stored for it. A select only has to be an existing component.
        auto* view = dynamic_cast<IViewControlled*>(component);
        if (view == nullptr)
            BRENVIK_THROW(name + ": Component " + title + " doesn't control a parameter.");
        auto* dest = dynamic_cast<ModulationManagerDest*>(component);
        if (dest == nullptr)
            BRENVIK_THROW(name + ": Component " + title + " doesn't have a parameter for modulation amount.");
        // This changes the component in the view while the XML is still being read, before the
        // manager is constructed.
        dest->SetDestIndex(index);
        attributes.titles.push_back({index, component, view, dest, onlyOneSrc, groups});
    }
    for (const std::string& select : NameLists(shared, node, "select"))
    {
        SmartComponent* component = UIBuilderUtils::GetRequiredComponent(shared, select, name, "");
        if (UsedAsDestControl(attributes, component))
            BRENVIK_THROW(name + ": Component " + select + " already used in another select or in a title");
        attributes.selects.push_back({index, component});
    }
}

// Handles one child and keeps the destination and source counters separate. Other tags pass
// without effect, which is how "slot" and "signal" elements get through this pass; Create reads
// them later.
void ModulationManager::AddAllSrcAndDst(const XmlNode* child, ModulationManagerAttributes& attributes,
                                        const std::string& name, DeclarativeUI::SShared& shared)
{
    const std::string_view tag = NameOf(child);
    if (tag == "dest")
    {
        // The count rises once per outer element, however many are nested in it. A "dest" with two
        // nested ones followed by a plain "dest" gives the indices 0, 0 and 1.
        ReadDestNode(child, attributes, name, shared, attributes.destCount);
        ++attributes.destCount;
    }
    else if (tag == "src")
    {
        ReadSrcNode(child, attributes, name, shared);
    }
    else if (tag == "misc")
    {
        ReadMiscNode(child, attributes, shared);
    }
}

// The caller receives ownership of the returned manager. The steps follow a fixed order: flags and
// colours, children of the element, children of the style, parameter ids, construction, then slots
// and signals.
ModulationManager* ModulationManager::Create(const XmlNode* node, const std::string& name,
                                             DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    ModulationManagerAttributes attributes;
    const XmlNode* style =
        UIBuilderUtils::GetStyleNode(shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const std::optional<juce::Colour> assigned = ReadSrcColour(node, style, shared, "src-color-assigned");
    const std::optional<juce::Colour> unassigned = ReadSrcColour(node, style, shared, "src-color-default");
    // ReadSrcColour rejects the marker as a given colour, so finding it in the attributes means
    // that the view declared none.
    attributes.colourAssigned = assigned.value_or(juce::Colour(kUnsetColour));
    attributes.colourDefault = unassigned.value_or(juce::Colour(kUnsetColour));
    // One declared colour is enough to set this, so the other one may still hold the marker.
    attributes.coloursUsed = assigned.has_value() || unassigned.has_value();
    // Tests only how many parameters there are. Which id belongs to which position is settled
    // below by GetParamIdsFromNames.
    if (parameters.ids.size() < 2)
        BRENVIK_THROW(
            name +
            ": ModulationManager requires at least 2 parameters: first mod amount and current mod src");
    // The style is passed along with the element, so these flags can come from either; a flag
    // found in neither is false.
    const auto flag = [&](const char* attribute)
    { return XMLUtils::GetAttributeBool(attribute, node, style, false, shared.mNumericConstants); };
    attributes.hoverOnSrc = flag("hover-on-src");
    attributes.signalAssignedToDst = flag("signal-assigned-to-dst");
    attributes.allowRmPopup = flag("allow-rm-popup");

    // Both calls add to the same attributes, so indices carry on from the element into the style
    // instead of starting again at 0.
    const auto readChildren = [&](const XmlNode* parent)
    {
        UIBuilderUtils::ForEachChildNode(
            parent, shared, {},
            [&](const XmlNode* child) { AddAllSrcAndDst(child, attributes, name, shared); },
            UIBuilderUtils::PublishNumericConstants);
    };
    readChildren(node);
    // The counts are noted before the style is read, because afterwards the two origins can no
    // longer be told apart.
    const uint64_t ownDests = attributes.destCount;
    const uint64_t ownSrcs = attributes.srcCount;
    if (style != nullptr)
        readChildren(style);
    // With 2 destinations in the element and 1 in the style the count goes from 2 to 3, and this
    // throws. Destinations and sources are judged separately, so the element may declare the
    // sources while the style declares the destinations. "misc" entries from both places are
    // simply joined.
    if (ownDests > 0 && attributes.destCount > ownDests)
        BRENVIK_THROW(name + ": can't have dest nodes in the predefined-style if there are dests in the "
                             "modulationmanager node. (the order would be ambiguous)");
    if (ownSrcs > 0 && attributes.srcCount > ownSrcs)
        BRENVIK_THROW(name + ": can't have src nodes in the predefined-style if there are srcs in the "
                             "modulationmanager node. (the order would be ambiguous)");

    std::vector<uint32_t> ids = GetParamIdsFromNames(nullptr, kParamPositionCount, GetExpectedParamNames(),
                                                     parameters.ids, parameters.names);
    // All children have been read by now, so a "slot" or "signal" may stand before the controls it
    // refers to. The unique_ptr destroys the manager if one of the steps below throws. The local
    // attributes are moved from here on and must not be read again.
    auto manager =
        std::make_unique<ModulationManager>(name, shared.mGenerator, std::move(ids), std::move(attributes));

    // Only the element's own "slot" children are read, not those of the style. The same holds for
    // "signal" below.
    UIBuilderUtils::ForEachChildNode(
        node, shared, "slot",
        [&](const XmlNode* child)
        {
            const std::string title = RequiredText(shared, child, "title", name);
            const std::vector<int32_t> groups = GroupList(shared, child, "transfer-to-group", title);
            const std::string slot = RequiredText(shared, child, "slot", name);
            const std::string type = RequiredText(shared, child, "type", name);
            // Void is the starting value, so "void" needs no branch of its own except to be kept
            // out of the error.
            SlotType slotType = SlotType::Void;
            if (type == "int")
                slotType = SlotType::Int;
            else if (type == "string")
                slotType = SlotType::String;
            else if (type != "void")
                BRENVIK_THROW(name + ": slot \"type\" must be \"string\", \"int\" or \"void\".");
            manager->AddSlotToTransfer(title, groups, slot, slotType);
        },
        UIBuilderUtils::PublishNumericConstants);
    UIBuilderUtils::ForEachChildNode(
        node, shared, "signal",
        [&](const XmlNode* child)
        {
            const std::string title = RequiredText(shared, child, "title", name);
            const std::vector<int32_t> groups = GroupList(shared, child, "from-group", title);
            const std::string signal = RequiredText(shared, child, "signal", name);
            const std::string type = RequiredText(shared, child, "type", name);
            const std::string combine = RequiredText(shared, child, "combine", name);
            if (type != "int")
                BRENVIK_THROW(name + ": signal \"type\" only supports \"int\".");
            manager->AddSignalToTransfer(title, groups, signal, SlotType::Int, combine);
        },
        UIBuilderUtils::PublishNumericConstants);
    // Released last, when nothing more can throw.
    return manager.release();
}

// The order is source titles, destination titles, then misc, each in reading order. An entry that
// matches several of the groups is added once: a destination with groups {5, 2, 0} appears once
// for {2, 5}. A component held by two entries can appear twice. Deleted components are left out,
// and selects and amount controls are not searched.
std::vector<SmartComponent*> ModulationManager::GroupMembers(const std::vector<int32_t>& groups) const
{
    const auto in = [&groups](int32_t group)
    { return std::find(groups.begin(), groups.end(), group) != groups.end(); };
    std::vector<SmartComponent*> members;
    for (const SrcTitle& title : srcTitles)
        if (in(title.group) && title.component != nullptr)
            members.push_back(title.component);
    for (const DestTitle& title : titles)
        if (title.component != nullptr && std::any_of(title.groups.begin(), title.groups.end(), in))
            members.push_back(title.component);
    for (const MiscComponent& misc : miscComponents)
        if (in(misc.group) && misc.component != nullptr)
            members.push_back(misc.component);
    return members;
}

// The members are looked up during this call, so the new slot keeps the targets found now. Calls
// flow from the slot named title into the dispatcher and from there to slotName on each member.
void ModulationManager::AddSlotToTransfer(const std::string& title, const std::vector<int32_t>& groups,
                                          const std::string& slotName, SlotType type)
{
    // The mode serves twice: it configures the dispatcher and is also the name of the slot fetched
    // from it below.
    const char* mode = type == SlotType::Int      ? "SignalAllInt"
                       : type == SlotType::String ? "SignalAllString"
                                                  : "SignalAllVoid";
    auto dispatcher = std::make_unique<SignalDispatcher>(GetListenerName() + "_internal_dispatcher", mode, 0u,
                                                         std::vector<std::string>{});
    for (SmartComponent* member : GroupMembers(groups))
        dispatcher->AddDispatchTarget(member, member->getName().toStdString(), slotName);
    // Comes after the loop, so that all targets are known to the dispatcher when it records their
    // slots.
    dispatcher->CheckAndRecordSlots();
    SignalInfo info;
    if (!dispatcher->GetSlot(mode, info))
        BRENVIK_THROW(GetListenerName() + ": slot " + title + " has no dispatcher");
    // The manager keeps the dispatcher because the slot registered below leads into it. Moving the
    // unique_ptr does not move the dispatcher, so the function already held in info still refers
    // to the same object.
    mDispatchers.push_back(std::move(dispatcher));
    // The dispatcher's own slot reaches every recorded target in turn.
    if (type == SlotType::Int)
        RegisterSlot<void(int)>(title, e_void_int, boost::any_cast<std::function<void(int)>>(info.object));
    else if (type == SlotType::String)
        RegisterSlot<void(const std::string&)>(
            title, e_void_string, boost::any_cast<std::function<void(const std::string&)>>(info.object));
    else
        RegisterSlot<void()>(title, e_void_void, boost::any_cast<std::function<void()>>(info.object));
}

// A member's signal enters its own input of the dispatcher, the combined value goes to the
// manager's slot named title, and that slot emits the manager's signal of the same name. The slot
// exists because a dispatcher delivers to slots, not to signals.
void ModulationManager::AddSignalToTransfer(const std::string& title, const std::vector<int32_t>& groups,
                                            const std::string& signalName, SlotType type,
                                            const std::string& combine)
{
    const std::string& name = GetListenerName();
    // Repeated from Create because this method is public and can be called without going through
    // the XML.
    if (type != SlotType::Int)
        BRENVIK_THROW(name + ": signal \"type\" only supports \"int\".");
    if (combine != "Or" && combine != "And")
        BRENVIK_THROW(name + ": signal \"combine\" method must be \"Or\" or \"And\".");
    const std::vector<SmartComponent*> members = GroupMembers(groups);

    // Two elements of one title feed the same signal.
    std::unique_ptr<boost::signals2::signal<void(int)>>& signal = mTransferredSignals[title];
    // The map access above creates an empty entry for a new title, so null means first use. Signal
    // and slot are registered only then; a second element with this title adds another dispatcher
    // to the same slot, and the two results are not combined with each other.
    if (signal == nullptr)
    {
        signal = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal(title, e_void_int, signal.get());
        // The title is captured by copy, since the parameter is a reference that may be gone when
        // the slot is called.
        RegisterSlot<void(int)>(title, e_void_int,
                                [this, title](int value) { (*mTransferredSignals.at(title))(value); });
    }

    // The input count has to equal the number of members, as the loop below connects one input to
    // each.
    auto dispatcher = std::make_unique<SignalDispatcher>(name + "_internal_dispatcher", combine,
                                                         static_cast<unsigned int>(members.size()),
                                                         std::vector<std::string>{});
    // The manager itself is the target, addressed by slot name, so the slot must already be
    // registered at this point.
    dispatcher->AddDispatchTarget(this, name, title);
    dispatcher->CheckAndRecordSlots();
    // Inputs are named after the combination and the member's position: two members under "Or" are
    // connected to "Or_0" and "Or_1".
    for (size_t i = 0; i < members.size(); ++i)
        DeclarativeUI::SignalConnector(*members[i], *dispatcher)
            .Connect(signalName, combine + "_" + std::to_string(i));
    // Kept for the manager's lifetime, since the members' signals are now connected to this
    // dispatcher.
    mDispatchers.push_back(std::move(dispatcher));
}

} // namespace Brenvik::JuceBrenvikLib
