/*
 * Switches between pages of widgets, where a page is an optional button plus a list of components.
 * Connections are added in order, and that order gives each page its index. Clicks, mouse entry
 * and named slots then lead to SetActive, which turns the other pages off, turns the chosen one on
 * and emits the signals. A group of one page branches off to SetSinglePageState, where the index
 * just means off or on. The group keeps plain pointers and listens to the widgets behind them, so
 * it must unregister before it dies, and it empties itself when one of them is deleted.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroup.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Compares addresses, so the same widget listed on two pages counts as shared.
bool Contains(const std::vector<SmartComponent*>& components, const SmartComponent* component)
{
    return std::find(components.begin(), components.end(), component) != components.end();
}

} // namespace

int32_t TabbedGroup::ReadIndex(std::string_view text)
{
    // A string_view need not end in a null character, while strtoll reads on until it meets
    // something that is no digit, so it gets a terminated copy.
    const std::string copy(text);
    const long long value = std::strtoll(copy.c_str(), nullptr, 10);
    // On overflow strtoll already stops at the long long limits, so the clamp covers longer texts
    // too: "3000000000" gives 2147483647, and "12px" gives 12.
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// The slots look up SetActive when they run, not here, so a derived group's override decides what
// SetActive, SetPrevious and ResetActive do.
TabbedGroup::TabbedGroup(const std::string& name) : ISmartComponentListener(name)
{
    RegisterSignal<void(int)>("SwitchVisible", e_void_int, &mSwitchVisibleSignal);
    RegisterSignal<void(int)>("SwitchVisibleByClick", e_void_int, &mSwitchVisibleByClickSignal);
    RegisterSignal<void()>("ChangeFinished", e_void_void, &mChangeFinishedSignal);
    RegisterSignal<void(int)>("ChangeFinishedForComponent", e_void_int, &mChangeFinishedForComponentSignal);

    // Leaves the toggles, the previous index and the off component alone. With
    // close-instead-of-open it hides everything, because ShowComponent inverts the flag.
    RegisterGuardedSlot("AllVisible",
                        [this]
                        {
                            for (const Page& page : mPages)
                            {
                                if (page.button != nullptr)
                                    ShowComponent(*page.button, true);
                                for (SmartComponent* component : page.components)
                                    ShowComponent(*component, true);
                            }
                        });
    RegisterGuardedSlot("SetActive",
                        std::function<void(int)>([this](int index) { SetActive(index, false); }));
    RegisterGuardedSlot("HidePage", std::function<void(int)>([this](int index) { HidePage(index); }));
    RegisterGuardedSlot("ShowPage", std::function<void(int)>([this](int index) { ShowPage(index); }));
    RegisterGuardedSlot("SetPrevious",
                        [this]
                        {
                            if (mPreviousIndex == -1)
                                return;
                            SetActive(mPreviousIndex, false);
                            // Cleared after the call, since SetActive stores the page it has just
                            // left there. Going back is therefore a single step: after a switch
                            // from page 0 to 2, the first call returns to 0 and the next one does
                            // nothing.
                            mPreviousIndex = -1;
                        });
    RegisterGuardedSlot("ResetActive", [this] { SetActive(0, false); });
}

TabbedGroup::~TabbedGroup()
{
    StopListening();
}

// Undoes the AddListener calls of AddConnection. It finds the widgets through mPages and
// mOffComponent, so it has to run before either is cleared.
void TabbedGroup::StopListening()
{
    for (const Page& page : mPages)
    {
        if (page.button != nullptr)
            page.button->RemoveListener(this);
        for (SmartComponent* component : page.components)
            component->RemoveListener(this);
    }
    if (mOffComponent != nullptr)
        mOffComponent->RemoveListener(this);
}

TabbedGroup* TabbedGroup::Create(const void* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const auto* element = static_cast<const XmlNode*>(node);
    // Held by a unique_ptr until the attributes are read, so that an exception from a bad
    // attribute frees the group.
    auto group = std::make_unique<TabbedGroup>(name);
    group->ReadAttributes(element, name, shared);
    return group.release();
}

void TabbedGroup::ReadAttributes(const XmlNode* element, const std::string&, DeclarativeUI::SShared& shared)
{
    const std::string_view elementName = NameOf(element);
    // An absent attribute leaves the member at its default. The second reader below works the same
    // way but is also given the shared numeric constants.
    const auto strict = [&](std::string_view attribute, bool& value)
    {
        if (const XmlAttribute* found = XMLUtils::GetAttribute(attribute, element, nullptr))
            value = ParseBoolAttributeValue(ValueOf(found), attribute, elementName);
    };
    const auto withConstants = [&](std::string_view attribute, bool& value)
    {
        if (const XmlAttribute* found = XMLUtils::GetAttribute(attribute, element, nullptr))
            value = XMLUtils::StringToBoolWithConstants(ValueOf(found), attribute, elementName,
                                                        shared.mNumericConstants);
    };
    strict("select-on-mouse-entry", mSelectOnMouseEntry);
    strict("set-active-on-show", mSetActiveOnShow);
    if (const XmlAttribute* found = XMLUtils::GetAttribute("all-off-idx", element, nullptr))
        mAllOffIndex = ReadIndex(ValueOf(found));
    withConstants("bring-to-front", mBringToFront);
    withConstants("bring-controls-to-front", mBringControlsToFront);
    withConstants("close-instead-of-open", mCloseInsteadOfOpen);
    // Checked once both flags are known. Bringing to front changes the stacking and leaves the
    // components' visibility alone, whereas closing works by inverting visibility, so the two
    // cannot be combined.
    if (mCloseInsteadOfOpen && mBringToFront)
        BRENVIK_THROW("Attributes bring-to-front and close-instead-of-open are exclusives");
}

void TabbedGroup::AddConnection(ButtonBase* button, std::vector<SmartComponent*> components,
                                SmartComponent* offComponent)
{
    mPages.push_back({button, std::move(components)});
    // Captured by value, so the slots stay bound to this position: the third page added gets
    // HidePage_2 and SetActivePage_2.
    const auto index = static_cast<int32_t>(mPages.size() - 1);
    const std::string suffix = std::to_string(index);
    RegisterGuardedSlot("HidePage_" + suffix, [this, index] { HidePage(index); });
    RegisterGuardedSlot("SetActivePage_" + suffix, [this, index] { SetActive(index, false); });

    if (button != nullptr)
    {
        RegisterGuardedSlot("SetActivePage_" + button->getName().toStdString(),
                            [this, index] { SetActive(index, false); });
        button->AddListener(this);
        // The first page starts as the active one; each later page is added switched off.
        button->SetToggleState(index == 0);
    }
    // Copied: a listener or a toggle above may not touch the list, but the
    // page record must not be read through a reference while it can grow.
    const std::vector<SmartComponent*> pageComponents = mPages.back().components;
    for (SmartComponent* component : pageComponents)
    {
        component->AddListener(this);
        // With bring-to-front the later pages keep their visibility and only the first is raised.
        // Otherwise they are hidden here, or shown if close-instead-of-open inverts the flag. The
        // false passed to toFront keeps the keyboard focus where it is.
        if (!mBringToFront)
            ShowComponent(*component, index == 0);
        else if (index == 0)
            component->toFront(false);
    }

    if (mOffComponent != nullptr)
        BRENVIK_THROW("Cannot add another connection when using a tabbed group controlled by one toggle for "
                      "component " +
                      GetName());
    if (offComponent == nullptr)
        return;
    mOffComponent = offComponent;
    offComponent->AddListener(this);
    RegisterGuardedSlot("HidePage_1", [this] { HidePage(1); });
    // There is no second page, but a switch has two states: index 1 turns the page on, and
    // SetActivePage_0, registered above, turns it off and brings the off component back.
    RegisterGuardedSlot("SetActivePage_1", [this] { SetActive(1, false); });
}

void TabbedGroup::ShowComponent(SmartComponent& component, bool show) const
{
    // With close-instead-of-open, activating a page closes its components and leaving it opens
    // them again.
    component.setVisible(mCloseInsteadOfOpen ? !show : show);
}

void TabbedGroup::SetActive(int32_t index, bool byClick)
{
    // Comes before the range check because index 1 is valid here although there is one page. The
    // byClick flag is dropped on this path.
    if (IsSinglePage())
    {
        SetSinglePageState(index > 0);
        return;
    }
    if (index < 0 || static_cast<size_t>(index) >= mPages.size())
        BRENVIK_THROW("Idx " + std::to_string(index) + " not valid for tabbed button group " + GetName());

    // Copied: a toggle or visibility listener may empty the group.
    const std::vector<Page> pages = mPages;
    const Page& active = pages[static_cast<size_t>(index)];
    bool anyButtonWasOn = false;
    for (size_t j = 0; j < pages.size(); ++j)
    {
        // Skipped so that activating the page that is already on does not record it as its own
        // predecessor.
        if (static_cast<int32_t>(j) == index)
            continue;
        const Page& page = pages[j];
        if (page.button != nullptr)
        {
            // Has to be read before the toggle is cleared below. Should several buttons be on, the
            // highest index is the one remembered.
            if (page.button->GetToggleState())
            {
                mPreviousIndex = static_cast<int32_t>(j);
                anyButtonWasOn = true;
            }
            page.button->SetToggleState(false);
        }
        if (!mBringToFront)
        {
            // A component shared with the new page stays.
            for (SmartComponent* component : page.components)
                if (!Contains(active.components, component))
                    ShowComponent(*component, false);
        }
    }
    // No other page was on, so going back means going to the all-off page. Without one, the
    // earlier value is kept.
    if (!anyButtonWasOn && mAllOffIndex != -1)
        mPreviousIndex = mAllOffIndex;

    // The chosen page comes after the others are off, so its toggle and its components have the
    // last word over anything the loop changed.
    if (active.button != nullptr)
    {
        active.button->SetToggleState(true);
        if (mBringControlsToFront)
            active.button->toFront(false);
    }
    for (SmartComponent* component : active.components)
    {
        if (mBringToFront)
            component->toFront(false);
        else
            ShowComponent(*component, true);
    }

    // The click signal goes first, then the general one, and ChangeFinished closes the sequence.
    // By then the toggles and components are already in their new state.
    if (byClick)
        mSwitchVisibleByClickSignal(index);
    mSwitchVisibleSignal(index);
    mChangeFinishedForComponentSignal(index);
    mChangeFinishedSignal();
}

// Emits ChangeFinished alone; the signals that carry an index stay silent for a switch.
void TabbedGroup::SetSinglePageState(bool on)
{
    // This method can be called directly, and front() on an empty page list would be undefined.
    if (!IsSinglePage())
        return;
    // The toggle follows on, the widgets follow visible. With close-instead-of-open, switching on
    // hides the page and shows the off component.
    const bool visible = mCloseInsteadOfOpen ? !on : on;
    if (mOffComponent != nullptr)
        mOffComponent->setVisible(!visible);
    // Copied for the same reason as in SetActive: the toggle below may lead to the pages being
    // cleared.
    const Page page = mPages.front();
    if (page.button != nullptr)
    {
        page.button->SetToggleState(on);
        if (mBringControlsToFront && on)
            page.button->toFront(false);
    }
    for (SmartComponent* component : page.components)
    {
        if (!mBringToFront)
            component->setVisible(visible);
        else if (visible)
            component->toFront(false);
    }
    mChangeFinishedSignal();
}

void TabbedGroup::OnButtonClicked(SmartComponent* component)
{
    // Listeners are also set on plain components and on the off component; those that are no
    // buttons end here.
    auto* button = dynamic_cast<ButtonBase*>(component);
    if (button == nullptr)
        return;
    if (IsSinglePage())
    {
        // The click has already changed the toggle, so the new state is read from the button, not
        // inverted here.
        SetSinglePageState(button->GetToggleState());
        return;
    }
    // Indexes only: the pages may change under the activation.
    for (size_t j = 0; j < mPages.size(); ++j)
    {
        if (mPages[j].button != button)
            continue;
        int32_t target = static_cast<int32_t>(j);
        // With an all-off page, clicking the active button off leads to that page. Without one the
        // same click selects the button's own page again, which turns it back on.
        const bool turnedOff = mAllOffIndex != -1 && !button->GetToggleState();
        if (turnedOff)
            target = mAllOffIndex;
        // Named with its class to bypass an override. The parameter-driven group ignores the index
        // it is given, so a virtual call would show the parameter's old page instead of the
        // clicked one.
        TabbedGroup::SetActive(target, true);
        // The button turned itself off before the group heard of it, so the
        // activation saw no page on: the page it closed is the one to go
        // back to.
        if (turnedOff)
            mPreviousIndex = static_cast<int32_t>(j);
    }
}

// The group hears clicks from page contents as well, so the component is compared with the page
// buttons first; a button placed inside a page must not switch pages.
void TabbedGroup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (mSelectOnMouseEntry)
        return;
    const bool isPageButton = std::any_of(mPages.begin(), mPages.end(),
                                          [component](const Page& page)
                                          { return page.button != nullptr && page.button == component; });
    if (isPageButton)
        OnButtonClicked(component);
}

void TabbedGroup::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (mSelectOnMouseEntry)
        OnButtonClicked(component);
}

void TabbedGroup::onSmartComponentDeleted(SmartComponent*)
{
    // The pages no longer mean what the view said; the deleted component has
    // dropped its own link already.
    StopListening();
    // From here on an index fits no page: ShowPage and HidePage log it, and SetActive throws,
    // which the guarded slots turn into a log line.
    mPages.clear();
    mOffComponent = nullptr;
}

void TabbedGroup::ShowPage(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= mPages.size())
    {
        BRENVIK_LOG_AT("gui", kLogError, "Invalid index for TabbedGroup::ShowPage \n[LOG] ## inIdx = ", index,
                       "\n[LOG] ## mName = ", GetName());
        return;
    }
    // A copy, because a visibility callback may clear mPages during the loop.
    const Page page = mPages[static_cast<size_t>(index)];
    if (page.button != nullptr)
        ShowComponent(*page.button, true);
    for (SmartComponent* component : page.components)
    {
        if (mBringToFront)
            component->toFront(false);
        else
            ShowComponent(*component, true);
    }
}

void TabbedGroup::HidePage(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= mPages.size())
    {
        BRENVIK_LOG_AT("gui", kLogError, "Inavlid index for TabbedGroup::HidePage \n[LOG] ## inIdx = ", index,
                       "\n[LOG] ## mName = ", GetName());
        return;
    }
    const Page page = mPages[static_cast<size_t>(index)];
    if (page.button != nullptr)
        ShowComponent(*page.button, false);
    // In this mode pages cover one another, so hiding one takes away its button and leaves its
    // components in the stack.
    if (mBringToFront)
        return;
    for (SmartComponent* component : page.components)
        ShowComponent(*component, false);
}

// The name is captured by value because the log line may be written long after the caller's string
// is gone.
void TabbedGroup::RegisterGuardedSlot(const std::string& name, std::function<void()> slot)
{
    RegisterSlot<void()>(name, e_void_void,
                         std::function<void()>(
                             [this, name, slot = std::move(slot)]
                             {
                                 try
                                 {
                                     slot();
                                 }
                                 catch (const std::exception& error)
                                 {
                                     BRENVIK_LOG("gui", kLogError, "[TabbedGroup] ", GetName(), ": slot ",
                                                 name, " refused: ", error.what());
                                 }
                             }));
}

// Same guard for slots with an argument; the value is logged too, which tells a bad index from a
// bad slot.
void TabbedGroup::RegisterGuardedSlot(const std::string& name, std::function<void(int)> slot)
{
    RegisterSlot<void(int)>(name, e_void_int,
                            std::function<void(int)>(
                                [this, name, slot = std::move(slot)](int value)
                                {
                                    try
                                    {
                                        slot(value);
                                    }
                                    catch (const std::exception& error)
                                    {
                                        BRENVIK_LOG("gui", kLogError, "[TabbedGroup] ", GetName(), ": slot ",
                                                    name, "(", value, ") refused: ", error.what());
                                    }
                                }));
}

} // namespace Brenvik::JuceBrenvikLib
