/*
 * Turns the action elements of a view's XML into listeners, kept by title in mShared.mActions, and
 * into signal-to-slot connections. BuildAction sends each element down one of three paths: a
 * connection, an accessibility layer handed to its manager, or an action that is created and then
 * registered. Connections look up their ends when their element is read, so an element has to come
 * after the components and actions it names. Faults in the view leave as exceptions, while actions
 * that have no creator are logged and skipped. Once the whole view is built,
 * InitActionsAfterAllGUILoaded gives every registered action its start call.
 */
#include <algorithm>
#include <chrono>
#include <climits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnectorXML.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ActionVocabulary.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialAction.h"
#include "jucebrenviklib/src/toolkit/actions/layout/AccessibilityLayersManager.h"
#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroup.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

constexpr std::string_view kMainViewOnlyComponents[] = {"Tutorial", "ProjectSavePopup", "Toolbar_Preset_Lib",
                                                        "Smart_preset_browser",
                                                        "Toolbar_MidiConfig_AssignOn"};

// This instrument's views were written before sliding groups existed in
// processor slots.
constexpr std::string_view kPlainTabbedGroupInstrument = "Keldra V";

// A required attribute of an action element, string constants replaced.
std::string RequiredActionText(const SShared& shared, const XmlNode* element, std::string_view name)
{
    // The plain attribute is checked first, so that a missing one is reported by its name; only
    // then is it read again with its constants replaced.
    XMLUtils::RequireAttribute(XMLUtils::GetAttribute(name, element, nullptr), __FILE__, __LINE__, name);
    return XMLUtils::GetAttributeWithConstants(shared, name, {}, element, nullptr);
}

// The default stands in only for an absent attribute. One that is present is always parsed,
// numeric constants included.
bool ActionFlag(const SShared& shared, const XmlNode* element, std::string_view name, bool defaultValue)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, element, nullptr);
    if (attribute == nullptr)
        return defaultValue;
    return XMLUtils::StringToBoolWithConstants(ValueOf(attribute), name, NameOf(element),
                                               shared.mNumericConstants);
}

// Build times only inform; they saturate rather than wrap.
void AddActionBuildTime(int32_t& total, std::chrono::steady_clock::time_point start)
{
    const int64_t elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count();
    // The sum is made in 64 bits and clamped before it is narrowed. With total at 2147483000 and
    // 1000 microseconds elapsed, the sum 2147484000 is stored as 2147483647 instead of turning
    // negative.
    total = static_cast<int32_t>(std::clamp<int64_t>(int64_t{total} + elapsed, INT32_MIN, INT32_MAX));
}

} // namespace

// The match is exact and case-sensitive, over the whole name. Both kinds of connection use it to
// drop sources that a processor slot's view does not have.
bool IsMainViewOnlyComponent(std::string_view name)
{
    return std::find(std::begin(kMainViewOnlyComponents), std::end(kMainViewOnlyComponents), name) !=
           std::end(kMainViewOnlyComponents);
}

// The result is true on every path, even for a null element, which still empties mLayouts.
// Failures are told by exceptions, not by the return value.
bool UIBuilder::BuildActionsNode(const XmlNode* element)
{
    mLayouts.clear();
    if (element != nullptr)
        UIBuilderUtils::ForEachChildNode(
            element, mShared, {}, [this](const XmlNode* child) { BuildAction(child); },
            UIBuilderUtils::PublishNumericConstants);
    return true;
}

// Handles one element from start to finish. An exception from any step passes through to the
// caller, and in that case no build time is added for the element.
void UIBuilder::BuildAction(const XmlNode* element)
{
    const std::string_view written = NameOf(element);
    // A nested "actions" element is only a wrapper: its children are built in place, and the
    // wrapper itself is neither recorded nor timed.
    if (written == "actions")
    {
        BuildActionsNode(element);
        return;
    }
    // The name is recorded as written, before the replacement below, so a "sliding_tabbed_group"
    // stays listed under that name even where a "tabbed_group" is built for it.
    if (mShared.mRecord)
        mShared.mUsedComponents.emplace(written);
    const auto start = std::chrono::steady_clock::now();

    std::string name(written);
    // Only processor slots (a slot index other than 0) of this one instrument are affected. The
    // replaced name then serves for the vocabulary lookup, the log and the build time.
    if (mShared.mSlotIndex != 0 && mInstrumentName == kPlainTabbedGroupInstrument &&
        name == "sliding_tabbed_group")
        name = "tabbed_group";

    if (name == "multi_connect")
    {
        BuildMultiConnect(element);
    }
    else if (name == "connect")
    {
        BuildConnect(element);
    }
    else
    {
        // The title is required before the name is looked up, so even an action that ends up
        // skipped must have one. Connections need none.
        const std::string title = RequiredActionText(mShared, element, "title");
        BRENVIK_LOG("gui", kLogNotice, "[XML] Add actions ", name, " (", title, ")");
        const ActionVocabularyEntry* entry = FindActionEntry(name);
        if (entry != nullptr && entry->handling == ActionHandling::AccessibilityLayer)
        {
            // The manager keeps the declaration and makes the layers once
            // the whole editor is built; a layer is neither registered nor
            // timed.
            mAccessibilityLayersManager->LoadAttributes(element, title, mShared, {}, 0);
            return;
        }
        // A null result is not an error here: it means an entry without a creator, or a tutorial
        // creator that made nothing. Other failures to create have already thrown inside
        // CreateAction.
        std::unique_ptr<ISmartComponentListener> action = CreateAction(element, name, title);
        // The tutorial's action, none included, before it is registered.
        if (entry != nullptr && entry->handling == ActionHandling::Tutorial)
            mKept.tutorialAction = dynamic_cast<TutorialAction*>(action.get());
        if (action != nullptr)
        {
            const bool layout = entry != nullptr && entry->handling == ActionHandling::Layout;
            // The raw pointer has to be taken before the move below, which leaves action null.
            // Ownership goes to mShared.mActions; mLayouts only refers to the object.
            if (layout)
                mLayouts.push_back(action.get());
            try
            {
                RegisterAction(std::move(action), title);
            }
            catch (...)
            {
                // The refused action is destroyed: nothing may keep it.
                if (layout)
                    mLayouts.pop_back();
                if (entry != nullptr && entry->handling == ActionHandling::Tutorial)
                    mKept.tutorialAction = nullptr;
                throw;
            }
        }
    }
    // Times add up per name, so ten "connect" elements share one total. A connection that was
    // dropped early still counts, as does an action that was skipped.
    AddActionBuildTime(mTimes.Actions()[name], start);
}

std::unique_ptr<ISmartComponentListener>
UIBuilder::CreateAction(const XmlNode* element, std::string_view name, const std::string& title)
{
    const ActionVocabularyEntry* entry = FindActionEntry(name);
    std::unique_ptr<ISmartComponentListener> action;
    if (entry == nullptr)
    {
        // Names outside the vocabulary are offered to the product, and the pointer it returns is
        // owned from here on. Null means that the product does not know the action either, which
        // throws below.
        action.reset(CreateProductAction(element, title));
    }
    else
    {
        // Only entries that drive a component have their "component" attribute resolved; the
        // others hand null to the creator. The lookup runs before the creator test, so it also
        // happens for an entry that is then skipped.
        SmartComponent* component =
            entry->handling == ActionHandling::DrivesComponent
                ? GetComponentFromAttribute(XMLUtils::GetAttribute("component", element, nullptr),
                                            "component", name, true)
                : nullptr;
        if (entry->creator == nullptr)
        {
            // A view may name actions whose classes later work adds; the
            // rest of the view still builds without them.
            BRENVIK_LOG("gui", kLogWarning, "Actions - Node not existing ", name, " title = ", title,
                        ": skipped");
            return nullptr;
        }
        action = entry->creator(ActionCreation{
            .element = element, .title = title, .shared = mShared, .builder = *this, .component = component});
        // A tutorial is allowed to come back null, so it leaves before the check that makes null
        // an error for the other actions.
        if (entry->handling == ActionHandling::Tutorial)
            return action;
    }
    if (action == nullptr)
        BRENVIK_THROW("Actions - Node not existing " + std::string(name) + " title = " + title);
    return action;
}

// Components and actions share one set of names, because connections find either kind by name
// alone. The title must therefore be free in both tables.
void UIBuilder::RegisterAction(std::unique_ptr<ISmartComponentListener> action, const std::string& title)
{
    // On either refusal the new action goes with the exception; the table
    // keeps the first one.
    if (mShared.mComponents.find(title) != mShared.mComponents.end())
        BRENVIK_THROW("Name already used for component " + title + ".");
    if (mShared.mActions.find(title) != mShared.mActions.end())
        BRENVIK_THROW("ComponentListener " + title + " already found.");
    mShared.mActions.emplace(title, std::move(action));
}

void UIBuilder::BuildConnect(const XmlNode* element)
{
    // This test comes before the source is looked up, so a slot's view may mention a source that
    // exists only in the main view. The "src" text is compared as written, without replacing
    // constants.
    if (mShared.mSlotIndex != 0)
    {
        const XmlAttribute* source = XMLUtils::FindAttribute(element, "src").attribute;
        if (source != nullptr && IsMainViewOnlyComponent(ValueOf(source)))
            return;
    }
    std::string signal;
    std::string sourceName;
    // Fills in signal and sourceName as well as returning the source. The null test waits until
    // the slot and destination are read, so that the error can name all four parts; a missing
    // "slot" or "dest" is thus reported first.
    Signals* source = XMLUtils::GetSignalFromNode(mShared, element, signal, sourceName);
    const std::string slot = RequiredActionText(mShared, element, "slot");
    const std::string destination = RequiredActionText(mShared, element, "dest");
    const bool subname = ActionFlag(mShared, element, "subname", false);
    const DeclaredConnection connection{sourceName, signal, destination, slot};
    // Without "signal" and "src" there is nothing to connect from.
    if (source == nullptr)
        ThrowCannotConnect(connection);
    // A "*" broadcasts even without the subname flag. Any other destination is taken as one exact
    // name unless the flag is set.
    if (subname || destination == "*")
        BuildBroadcastConnect(source, signal, sourceName, slot, destination);
    else
        ConnectDeclared(*source, *mShared.GetSlots(destination), connection);
}

void UIBuilder::BuildBroadcastConnect(Signals* source, const std::string& signal,
                                      const std::string& sourceName, const std::string& slot,
                                      const std::string& destination)
{
    // Apart from "*" and the empty text, which match everything, the destination may appear
    // anywhere in the name: "Knob" matches both "Knob_1" and "BigKnob". The source itself is not
    // left out of the candidates.
    const auto matches = [&destination](const std::string& name)
    { return destination == "*" || destination.empty() || name.find(destination) != std::string::npos; };
    for (const auto& [name, component] : mShared.mComponents)
    {
        if (component != nullptr && matches(name))
            ConnectDeclared(*source, *component, {sourceName, signal, name, slot});
    }
    // Actions are reached only when they have that very slot; a component
    // that cannot take it is a fault of the view.
    for (const auto& [title, action] : mShared.mActions)
    {
        auto* slots = dynamic_cast<Slots*>(action.get());
        if (slots != nullptr && slots->mSlots.find(slot) != slots->mSlots.end() && matches(title))
            SignalConnector(*source, *slots).Connect(signal, slot);
    }
}

// Connects one signal to one slot for every pair of source and destination. With sources A and B
// and destinations B and C that makes four connections, or three when self_connection is false,
// since B to B is skipped. Names listed twice are not merged.
void UIBuilder::BuildMultiConnect(const XmlNode* element)
{
    const std::string signal = RequiredActionText(mShared, element, "signal");
    const std::string slot = RequiredActionText(mShared, element, "slot");
    const bool selfConnection = ActionFlag(mShared, element, "self_connection", true);

    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    for (const XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Text and XML comments between the children are passed over; any element other than a
        // named "src" or "dest" is an error.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view kind = NameOf(child);
        const XmlAttribute* name = XMLUtils::FindAttribute(child, "name").attribute;
        if (name == nullptr || (kind != "src" && kind != "dest"))
            BRENVIK_THROW("[multi_connect] Unknown node " + std::string(kind) +
                          ", or missing name attribute");
        (kind == "src" ? sources : destinations)
            .push_back(mShared.BasicShared::ReplaceConstants(ValueOf(name)));
    }
    if (sources.empty() || destinations.empty())
        BRENVIK_THROW("[multi_connect] Missing sources or destinations");

    for (const std::string& sourceName : sources)
    {
        for (const std::string& destination : destinations)
        {
            if (!selfConnection && sourceName == destination)
                continue;
            Signals* source = nullptr;
            // Components are searched before actions. An action that is found but is not a Signals
            // object gives null, and is then reported like a name that does not exist.
            if (SmartComponent* component = FindComponent(sourceName))
                source = component;
            else if (const auto action = mShared.mActions.find(sourceName); action != mShared.mActions.end())
                source = dynamic_cast<Signals*>(action->second.get());
            // What follows a main-editor-only source in a slot's view is
            // dropped with it.
            if (mShared.mSlotIndex != 0 && IsMainViewOnlyComponent(sourceName))
                return;
            // This comes after the main-view test on purpose: in a slot's view a main-view source
            // that is not found ends the element quietly instead of throwing.
            if (source == nullptr)
                BRENVIK_THROW("[multi_connect] Connector src (" + sourceName +
                              ") not found on component or listener");
            if (!SignalConnector(*source, *mShared.GetSlots(destination)).Connect(signal, slot))
                BRENVIK_THROW("[multi_connect] Cannot connect signal " + signal + " from component  (" +
                              sourceName + ") to slot " + slot + " for component (" + destination + ")");
        }
    }
}

// Fills a tabbed group from its "controller" children, then applies the "default" element, which
// reads the pages of the group and so has to come after them. An action of another type is left
// untouched.
void UIBuilder::BuildTabbedGroupActions(ISmartComponentListener* action, const XmlNode* element,
                                        const std::string& name)
{
    auto* group = dynamic_cast<TabbedGroup*>(action);
    if (group == nullptr)
        return;
    UIBuilderUtils::ForEachChildNode(
        element, mShared, "controller",
        [&](const XmlNode* controller)
        {
            // A controller may go without "control"; the button then stays null and is passed on
            // as such. A control that exists but is not a button is an error.
            ButtonBase* button = nullptr;
            if (SmartComponent* control = GetComponentFromAttribute(
                    XMLUtils::GetAttribute("control", controller, nullptr), "control", name, false))
            {
                button = dynamic_cast<ButtonBase*>(control);
                if (button == nullptr)
                    BRENVIK_THROW("Controller (" + control->getName().toStdString() + ") on group " + name +
                                  " should be a ButtonBase object (button, ibutton)");
            }
            // "component" may be written several times; every value counts,
            // cut at each comma with its empty pieces (none from an empty value).
            std::vector<SmartComponent*> components;
            for (XMLUtils::FoundAttribute found = XMLUtils::FindAttribute(controller, "component"); found;
                 XMLUtils::Advance(found))
            {
                // Constants are replaced before the cut, so a single constant may expand to
                // several comma-separated names.
                const std::string value = mShared.ReplaceConstants(ValueOf(found.attribute));
                // For "A,,B" the pieces start at 0, 2 and 3, giving "A", an empty name and "B";
                // begin then becomes 5, past the size of 4, and the loop ends. The <= lets a
                // trailing comma give a last empty piece, and the empty() test keeps an empty
                // value from giving one.
                for (size_t begin = 0; !value.empty() && begin <= value.size();)
                {
                    const size_t comma = std::min(value.find(',', begin), value.size());
                    components.push_back(UIBuilderUtils::GetRequiredComponent(
                        mShared, value.substr(begin, comma - begin), name, {}));
                    begin = comma + 1;
                }
            }
            SmartComponent* off = GetComponentFromAttribute(
                XMLUtils::GetAttribute("component_off", controller, nullptr), "component_off", name, false);
            group->AddConnection(button, std::move(components), off);
        },
        // Loop variables stay text here: a controller reads no number, and a
        // variable named like a numeric constant must not collide with it.
        0);

    if (const XMLUtils::FoundNode found = XMLUtils::FindChildNode(element, "default"))
    {
        // A "component" on the default element takes precedence; "idx" is read only when it is
        // absent.
        if (const XmlAttribute* shown = XMLUtils::GetAttribute("component", found.node, nullptr))
        {
            SmartComponent* component = GetComponentFromAttribute(shown, "component", name, true);
            const std::vector<TabbedGroup::Page> pages = group->GetPages();
            if (pages.size() == 1)
            {
                // With a single page the choice is between on and off: the page is on unless the
                // default names the group's off component. This applies whatever IsSetActiveOnShow
                // says.
                group->SetSinglePageState(component != group->GetOffComponent());
            }
            else if (group->IsSetActiveOnShow())
            {
                for (size_t j = 0; j < pages.size(); ++j)
                {
                    const auto& list = pages[j].components;
                    // There is no early exit, so a component listed on several pages activates
                    // each of them in ascending order. The qualified call runs TabbedGroup's own
                    // SetActive, even if a derived class overrides it.
                    if (std::find(list.begin(), list.end(), component) != list.end())
                        group->TabbedGroup::SetActive(static_cast<int32_t>(j), false);
                }
            }
        }
        else if (group->IsSetActiveOnShow())
        {
            const XmlAttribute* index = XMLUtils::GetAttribute("idx", found.node, nullptr);
            // With neither "component" nor "idx", the index passed is -1.
            group->SetActive(index != nullptr ? TabbedGroup::ReadIndex(ValueOf(index)) : -1, false);
        }
    }
    // The strict build flag, as set when this build runs.
    if ((mBuildFlags & 2u) != 0)
        group->CheckConnections();
}

void UIBuilder::InitActionsAfterAllGUILoaded()
{
    // Collected first: an action that starts may reach the table itself.
    std::vector<ISmartComponentListener*> actions;
    // The list is a snapshot of plain pointers: actions registered while others start are not
    // called here, and no action may be destroyed before its turn has come.
    actions.reserve(mShared.mActions.size());
    for (const auto& [title, action] : mShared.mActions)
        actions.push_back(action.get());
    for (ISmartComponentListener* action : actions)
        action->onAllGUILoaded();
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
