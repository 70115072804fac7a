/*
 * Turns a button into a popup menu over three parameters and mirrors pointer activity on a second
 * component into one of them. Create reads the XML and the parameter ids, and
 * InitAfterAllGUILoaded later resolves the watched component and the message popup, once the
 * components exist. A press goes through ShowMenu, and the choice comes back in OnMenuResult,
 * which writes parameters or asks for confirmation before the RemoveAll signal fires. Menu and
 * popup callbacks hold a SafePointer because they can run after the button is gone, while the raw
 * watched pointer is cleared by the deletion callback.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightMenu.h"

#include <exception>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/RequiredComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightContainer.h"

namespace Brenvik::JuceBrenvikLib
{

const std::vector<std::string>& HighlightMenu::GetParamNames()
{
    // The order is tied to kMenuOnIdx, kMenuEditIdx and kMenuHoverIdx: Create resolves the ids
    // from this list and the indices then pick the controllers by position. Swapping two names
    // here would make "Show Tips" write another parameter.
    static const std::vector<std::string> names{"highlight-on", "highlight-edit", "highlight-hover"};
    return names;
}

template <typename F> void HighlightMenu::GuardMenu(const char* where, F&& f)
{
    // Logs a std::exception with the button's name and the step it came from, so that a failing
    // parameter access does not escape into JUCE's event dispatch. Other exception types pass
    // through.
    try
    {
        f();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, getName().toStdString(), " [", where, "] ", error.what());
    }
}

HighlightMenu::HighlightMenu(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& ids, std::string watchedName)
    : Button(name, false), IViewControlledWithParamList(generator, ids, this),
      mWatchedName(std::move(watchedName))
{
    // Registered by address: whoever looks up "RemoveAll" connects to this very member.
    RegisterSignal("RemoveAll", e_void_void, &mRemoveAllSignal);
}

HighlightMenu::~HighlightMenu()
{
    // OnWatchedDeleted nulls the pointer when the component goes first, so a non-null value here
    // is a component that still has this button as its listener.
    if (mWatched != nullptr)
        mWatched->RemoveListener(this);
}

HighlightMenu* HighlightMenu::Create(const XmlNode* element, const std::string& name,
                                     DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", element, nullptr));
    const ToggleAttribute toggle = Button::GetToggleAttribute(element, style, shared);
    const ParametersAttributes parameters = GetParametersAttributes(element, name, shared, "param");
    const XmlAttribute* watched = XMLUtils::GetAttribute("button", element, style);
    XMLUtils::RequireAttribute(watched, __FILE__, __LINE__, "button", name);
    const std::vector<std::string>& titles = GetParamNames();
    const std::vector<uint32_t> ids =
        GetParamIdsFromNames(nullptr, titles.size(), titles, parameters.ids, parameters.names);
    // The check runs before construction, so a missing parameter ends in an exception and no
    // half-bound button exists.
    HighlightContainer::CheckRequiredHighlightParams(name, ids, titles);
    // The unique_ptr frees the button if SetToggleAttributes throws; after release the caller
    // holds a raw pointer.
    auto menu = std::make_unique<HighlightMenu>(name, shared.mGenerator, ids,
                                                shared.ReplaceConstants(ValueOf(watched)));
    menu->SetToggleAttributes(toggle);
    return menu.release();
}

void HighlightMenu::mouseDown(const juce::MouseEvent& e)
{
    // The base class's press handling may lead to this button's deletion, so the pointer is taken
    // before the call and tested before any member is touched.
    const juce::Component::SafePointer<HighlightMenu> self(this);
    Button::mouseDown(e);
    if (self != nullptr)
        GuardMenu("ShowMenu", [this] { ShowMenu(); });
}

void HighlightMenu::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    Button::InitAfterAllGUILoaded(shared);
    const auto found = shared.mComponents.find(mWatchedName);
    // Skipping a component that is already watched keeps a second call from adding this listener
    // twice. A different component replaces the old one, which is left first; a name that is not
    // found leaves the current state as it is.
    if (found != shared.mComponents.end() && found->second != nullptr && found->second != mWatched)
    {
        if (mWatched != nullptr)
            mWatched->RemoveListener(this);
        mWatched = found->second;
        mWatched->AddListener(this);
    }
    mPopup = DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<MessagePopup>(shared, "MessagePopup");
}

MessagePopup* HighlightMenu::GetMessagePopup() const
{
    // The SafePointer turns null when the popup is deleted, and the cast passes that null on, so
    // callers have to test the result.
    return dynamic_cast<MessagePopup*>(mPopup.getComponent());
}

float HighlightMenu::MenuParamValue(size_t index)
{
    return GetParameterControllerAt(index).GetValue();
}

void HighlightMenu::SetMenuParam(size_t index, float value)
{
    IParameterController& controller = GetParameterControllerAt(index);
    controller.BeginEdit();
    controller.SetValue(true, value);
    controller.EndEdit();
}

juce::PopupMenu HighlightMenu::BuildMenu() const
{
    // Only values are read through the cast; it lets a const caller build the menu although the
    // controller access is non-const.
    auto& self = const_cast<HighlightMenu&>(*this);
    const float on = self.MenuParamValue(kMenuOnIdx);
    const float edit = self.MenuParamValue(kMenuEditIdx);
    juce::PopupMenu menu;
    menu.addSectionHeader("Sound Design Tips");
    // A tick needs a value strictly above one half: 0.5 shows no tick, 0.51 does. OnMenuResult
    // uses the same threshold, so a choice flips what the tick showed.
    menu.addItem(kShowTipsItem, "Show Tips", true, on > 0.5f);
    menu.addItem(kEditTipsItem, "(Advanced) Edit Tips", true, edit > 0.5f);
    menu.addSeparator();
    menu.addItem(kRemoveAllItem, "Remove All", true, false);
    return menu;
}

void HighlightMenu::ShowMenu()
{
    // Asynchronous: the host's loop keeps running while the menu is open; a
    // menu whose button went meanwhile chooses nothing.
    const juce::Component::SafePointer<HighlightMenu> self(this);
    BuildMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                              [self](int result)
                              {
                                  // Capturing result by reference is fine here because GuardMenu
                                  // runs the inner lambda before it returns.
                                  if (self != nullptr)
                                      self->GuardMenu("OnMenuResult", [&] { self->OnMenuResult(result); });
                              });
}

void HighlightMenu::OnMenuResult(int result)
{
    switch (result)
    {
    case kShowTipsItem:
        // The value is read again when the choice arrives, not remembered from the opening, so a
        // change made while the menu was open counts. A value of 0.75 becomes 0, and 0.25 becomes
        // 1.
        SetMenuParam(kMenuOnIdx, MenuParamValue(kMenuOnIdx) > 0.5f ? 0.0f : 1.0f);
        break;
    case kEditTipsItem:
        if (MenuParamValue(kMenuEditIdx) > 0.5f)
        {
            // Leaving edit mode does not touch the "on" parameter, so the tips stay as they are.
            SetMenuParam(kMenuEditIdx, 0.0f);
        }
        else
        {
            // Editing tips shows them.
            SetMenuParam(kMenuEditIdx, 1.0f);
            SetMenuParam(kMenuOnIdx, 1.0f);
        }
        break;
    case kRemoveAllItem:
        AskRemoveAll();
        break;
    default:
        break;
    }
}

void HighlightMenu::AskRemoveAll()
{
    MessagePopup* popup = GetMessagePopup();
    // Without a popup there is no way to confirm, so nothing is removed.
    if (popup == nullptr)
        return;
    popup->Reset(IMessagePopup::kTypeDelete);
    popup->SetMessage("Are you sure you want to remove all Sound Design Tips from this preset?");
    // The popup is a separate component that keeps the callback, so it can outlive this button;
    // "Ok" then emits nothing.
    const juce::Component::SafePointer<HighlightMenu> self(this);
    popup->SetButton(0, "Ok",
                     [self]
                     {
                         if (self != nullptr)
                             self->mRemoveAllSignal();
                         return true;
                     },
                     {.visible = true, .closeOnClick = true});
    popup->SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    popup->Show();
}

void HighlightMenu::OnWatchedClicked(DeclarativeUI::SmartComponent* component)
{
    // Events count only when they come from the component currently watched; null is refused
    // first, since it would otherwise match an empty mWatched.
    if (component == nullptr || component != mWatched)
        return;
    // After a click the hover value follows the "on" value unrounded: 0.75 gives 0.75, and 0 ends
    // the hover although the pointer is still over the component.
    SetMenuParam(kMenuHoverIdx, MenuParamValue(kMenuOnIdx));
}

void HighlightMenu::OnWatchedMouseEnter(DeclarativeUI::SmartComponent* component)
{
    if (component == nullptr || component != mWatched)
        return;
    SetMenuParam(kMenuHoverIdx, 1.0f);
    // Listeners are told 1 on entering and 0 on leaving, after the parameter is written, so they
    // already see the new hover value.
    if (mDiscreteParameterValueChangedSignal != nullptr)
        (*mDiscreteParameterValueChangedSignal)(1);
}

void HighlightMenu::OnWatchedMouseExit(DeclarativeUI::SmartComponent* component)
{
    if (component == nullptr || component != mWatched)
        return;
    SetMenuParam(kMenuHoverIdx, 0.0f);
    if (mDiscreteParameterValueChangedSignal != nullptr)
        (*mDiscreteParameterValueChangedSignal)(0);
}

void HighlightMenu::OnWatchedDeleted(DeclarativeUI::SmartComponent* component)
{
    // Only the pointer is dropped. There is no RemoveListener call, as the component is on its way
    // out, and the destructor then skips it too.
    if (component != nullptr && component == mWatched)
        mWatched = nullptr;
}

void HighlightMenu::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    GuardMenu("OnWatchedClicked", [&] { OnWatchedClicked(component); });
}

void HighlightMenu::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                               const juce::MouseEvent&)
{
    GuardMenu("OnWatchedMouseEnter", [&] { OnWatchedMouseEnter(component); });
}

void HighlightMenu::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                              const juce::MouseEvent&)
{
    GuardMenu("OnWatchedMouseExit", [&] { OnWatchedMouseExit(component); });
}

void HighlightMenu::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    // Runs without GuardMenu because it only compares and clears a pointer.
    OnWatchedDeleted(component);
}

} // namespace Brenvik::JuceBrenvikLib
