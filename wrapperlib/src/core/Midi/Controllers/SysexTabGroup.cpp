/*
 * Makes a row of buttons behave as tabs: choosing one switches the previous button off and swaps
 * the visible components. SetAttributes gives the controller children their indices in file order
 * and ties each button's toggle signals to the group. Slots, a button switched on and the end of
 * the build all lead to SetState, which moves mCurrent. The components must exist before the
 * attributes are read, and OnBuildComplete then selects the default tab. The group points to
 * buttons and components but does not own them.
 */
#include "wrapperlib/src/core/Midi/Controllers/SysexTabGroup.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexComponent.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexScreen.h"

namespace Brenvik::WrapperLib
{

using JuceBrenvikLib::e_void_int;
using JuceBrenvikLib::e_void_void;

namespace
{

// Null leaves the error to the callers, whose messages tell a missing button from a missing tab
// member.
SysexComponent* FindComponent(const SysexShared& shared, const std::string& componentName)
{
    const auto found = shared.components.find(componentName);
    return found != shared.components.end() ? found->second : nullptr;
}

} // namespace

SysexTabGroup::SysexTabGroup(std::string_view groupName) : name(groupName)
{
    RegisterSignal("StateChanged", e_void_int, &stateChanged);
    RegisterSlot<void()>("Prev", e_void_void,
                         [this]
                         {
                             // Prev stops at the first tab and Next at the last, without wrapping
                             // round: with three tabs, Next at index 2 tests 3 < 3 and does
                             // nothing.
                             if (mCurrent != 0)
                                 SetState(mCurrent - 1, {.notify = true});
                         });
    RegisterSlot<void()>("Next", e_void_void,
                         [this]
                         {
                             if (mCurrent + 1 < mButtons.size())
                                 SetState(mCurrent + 1, {.notify = true});
                         });
    // A negative index selects no tab: -1 is widened to 18446744073709551615, far beyond the range
    // SetState accepts.
    RegisterSlot<void(int)>(
        "SetActive", e_void_int,
        [this](int index)
        { SetState(static_cast<uint64_t>(static_cast<int64_t>(index)), {.notify = true}); });
    RegisterSlot<void()>("Reset", e_void_void,
                         [this] { SetState(static_cast<uint64_t>(mDefaultIndex), {.notify = true}); });
}

SysexTabGroup::~SysexTabGroup()
{
    // The buttons may outlive the group's reactions to them.
    mConnections.clear();
}

void SysexTabGroup::SetAttributes(const XmlNode& node, SysexShared& shared)
{
    // The present value is passed as the default, so a group without the attribute keeps the
    // mAllOffIndex it had.
    mAllOffIndex = XMLUtils::GetOptionalAttributeWithMax<uint64_t>(
        "all-off-idx", &node, nullptr, mAllOffIndex, shared.mNumericConstants, UINT64_MAX);
    // The default element may stand before or after the controller children, because its index is
    // used only later, by OnBuildComplete and the Reset slot.
    for (const XmlNode* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view tag = NameOf(child);
        if (tag == "default")
            mDefaultIndex = XMLUtils::GetAttributeWithMax<int>("index", child, nullptr,
                                                               shared.mNumericConstants, INT_MAX, {});
        else if (tag == "controller")
            ParseControllerChild(*child, shared);
        else
            BRENVIK_LOG_AT("controllers", kLogError, ": Unknown tag ", tag, " in tab_group ", name);
    }
}

void SysexTabGroup::ParseControllerChild(const XmlNode& child, SysexShared& shared)
{
    // Taken before the button is appended below, so it equals the button's later position in
    // mButtons: the third controller child gets 2.
    const uint64_t index = mButtons.size();
    XMLUtils::RequireAttribute(XMLUtils::GetAttribute("control", &child, nullptr), __FILE__, __LINE__,
                               "control");
    const std::string control = XMLUtils::GetAttributeWithConstants(shared, "control", "", &child, nullptr);
    std::string slotName = control;
    // Only the slot name gets underscores: a control called Tab One gives SetActive_Tab_One, while
    // the component lookup still uses Tab One. A title goes into its slot name as written.
    std::replace(slotName.begin(), slotName.end(), ' ', '_');
    const auto activate = [this, index] { SetState(index, {.notify = true}); };
    RegisterSlot<void()>("SetActive_" + slotName, e_void_void, activate);
    if (XMLUtils::GetAttribute("title", &child, nullptr) != nullptr)
        RegisterSlot<void()>("SetActive_" +
                                 XMLUtils::GetAttributeWithConstants(shared, "title", "", &child, nullptr),
                             e_void_void, activate);

    SysexComponent* component = control.empty() ? nullptr : FindComponent(shared, control);
    if (component == nullptr)
        BRENVIK_THROW("[SYXML] Cannot find reference to component named " + control + " in XML");
    // Other components can be members of a tab but cannot select it: the group needs SetToggle and
    // the toggle signals of a button.
    auto* button = dynamic_cast<SysexButton*>(component);
    if (button == nullptr)
        BRENVIK_THROW("[SYXML] Cannot point non-button component '" + control + "' to tab group '" + name +
                      "'");
    // Done before the connections are made: other listeners hear of the change, but the group's
    // own toggleOff reaction does not run while the tab is unfinished.
    button->SetToggle(false, true);
    // When SetState itself switches the button on, this handler calls it again with index equal to
    // mCurrent, and that call returns at once. This ends the recursion.
    mConnections.emplace_back(button->toggleOn.connect(
        [this, index]
        {
            BRENVIK_LOG_AT("controllers", kLogNotice, name, ": controller button pressed => index=", index);
            SetState(index, {.notify = true});
        }));
    mConnections.emplace_back(button->toggleOff.connect(
        [this, index, button]
        {
            // When SetState switches a button off, mCurrent already names another tab, so the
            // handler stops here. Only the active button being switched off from elsewhere gets
            // past this test.
            if (index != mCurrent)
                return;
            // With an all-off index of 2, switching off active button 0 selects tab 2. Without
            // one, the button is put back on with notify false, so its toggleOn does not fire and
            // the tab stays as it is.
            if (mAllOffIndex != kNone)
                SetState(mAllOffIndex, {.notify = true});
            else
                button->SetToggle(true, false);
        }));
    mButtons.push_back(button);

    Tab tab;
    for (const XmlNode* member = child.first_node("component"); member != nullptr;
         member = member->next_sibling("component"))
    {
        XMLUtils::RequireAttribute(XMLUtils::GetAttribute("name", member, nullptr), __FILE__, __LINE__,
                                   "name");
        const std::string memberName =
            XMLUtils::GetAttributeWithConstants(shared, "name", "", member, nullptr);
        SysexComponent* found = memberName.empty() ? nullptr : FindComponent(shared, memberName);
        if (found == nullptr)
            BRENVIK_THROW("[SYXML] Cannot find component named " + memberName + " in tab_group " + name);
        tab.components.insert(found);
    }
    // Held by pointer so that the signal keeps its address when tab is moved into mTabs;
    // RegisterSignal is given that address below.
    tab.activated = std::make_unique<boost::signals2::signal<void(int)>>();
    const auto inserted = mTabs.emplace(button, std::move(tab)).first;
    RegisterSignal("Activated_" + std::to_string(index), e_void_int, inserted->second.activated.get());
}

void SysexTabGroup::SetState(uint64_t index, StateChange change)
{
    if (index == mCurrent)
        return;
    // Nothing has been changed at this point, so a refused index leaves the current tab as it was.
    // A group without buttons refuses them all.
    if (index >= mButtons.size())
    {
        BRENVIK_LOG("controllers", kLogError, name, " - Trying to set a state that doesn't exists : ", index);
        return;
    }
    const uint64_t old = mCurrent;
    // Set first: the buttons' own reactions below then see no change.
    mCurrent = index;
    BRENVIK_LOG_AT("controllers", kLogDebug, name, ": Set state [", old, " => ", index, "]");
    Tab& next = mTabs.at(mButtons[index]);
    // Filled only on a switch from one tab to another. After a refresh, or when no tab was
    // current, the chosen tab's components keep the visibility they have.
    std::vector<SysexComponent*> toActivate;
    if (change.refreshAll)
    {
        // Does not rely on which tab was open before: the other tabs are all closed, and each
        // sends its Activated signal with 0 even if it was never open.
        for (uint64_t other = 0; other < mButtons.size(); ++other)
        {
            if (other == index)
                continue;
            mButtons[other]->SetToggle(false, true);
            Tab& tab = mTabs.at(mButtons[other]);
            // A component the active tab shares stays shown.
            for (SysexComponent* component : tab.components)
            {
                if (component->visible && next.components.count(component) == 0)
                    component->SetVisible(false);
            }
            (*tab.activated)(0);
        }
    }
    else if (old != kNone)
    {
        Tab& previous = mTabs.at(mButtons[old]);
        std::vector<SysexComponent*> toDeactivate;
        // Components in both tabs are left alone: going from {A, B} to {B, C} hides A and shows C.
        // set_difference needs both ranges sorted in the same order, so Tab::components must
        // remain an ordered container.
        std::set_difference(previous.components.begin(), previous.components.end(), next.components.begin(),
                            next.components.end(), std::back_inserter(toDeactivate));
        std::set_difference(next.components.begin(), next.components.end(), previous.components.begin(),
                            previous.components.end(), std::back_inserter(toActivate));
        mButtons[old]->SetToggle(false, true);
        for (SysexComponent* component : toDeactivate)
        {
            BRENVIK_LOG_AT("controllers", kLogNotice, name, ": Deactivating ", component->name);
            if (component->visible)
                component->SetVisible(false);
        }
        (*previous.activated)(0);
    }
    // The old tab is closed before the new one opens, so its listeners get 0 before those of the
    // new tab get 1. If a press has already switched this button on, the call changes nothing.
    mButtons[index]->SetToggle(true, change.notify);
    for (SysexComponent* component : toActivate)
    {
        BRENVIK_LOG_AT("controllers", kLogNotice, name, ": Activating ", component->name);
        if (!component->visible)
            component->SetVisible(true);
    }
    (*next.activated)(1);
    // Sends mCurrent and not index: if a listener called above has moved the group on to another
    // tab, that tab is the one reported.
    stateChanged(static_cast<int>(mCurrent));
}

void SysexTabGroup::OnBuildComplete(SysexShared&)
{
    // Buttons and components were built independently of each other, so refreshAll brings them
    // into line with the default tab. A default index beyond the last controller child is logged
    // by SetState and selects nothing.
    SetState(static_cast<uint64_t>(mDefaultIndex), {.refreshAll = true});
}

} // namespace Brenvik::WrapperLib
