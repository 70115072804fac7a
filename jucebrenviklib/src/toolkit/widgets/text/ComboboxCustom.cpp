/*
 * Presents a discrete parameter's items as the buttons of a separate panel component instead of a
 * popup menu. Create finds the panel by name among the components already built and registers this
 * object as its listener; RebuildItems then looks up one button per item by name. UpdateItems
 * copies the current choice, greyed-out items and visibility onto those buttons, and clicks on
 * them come back through the listener callbacks, which set the parameter. mOpen gates those
 * clicks, so the panel's buttons act on this combo box only while it counts as open. Panel and
 * buttons are held as plain pointers that this code never deletes.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxCustom.h"

#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"

namespace Brenvik::JuceBrenvikLib
{

ComboboxCustom::ComboboxCustom(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : Combobox(name, generator, {paramId}), ISmartComponentListener(name + "_Listener")
{
    // By default the panel is placed relative to the combo box itself, registered under its own
    // name.
    mReferencePosition.references[name] = this;
    mReferencePosition.referenceName = name;
}

ComboboxCustom::~ComboboxCustom()
{
    // The panel and its buttons can outlive the combo box, so they must not keep a listener
    // pointer to it.
    StopListening();
}

void ComboboxCustom::StopListening()
{
    // mItems holds null for an item without a button, hence the test. The pointers themselves are
    // left in place; a caller that needs them dropped does so afterwards.
    for (ButtonBase* item : mItems)
        if (item != nullptr)
            item->RemoveListener(this);
    if (mCustomComponent != nullptr)
        mCustomComponent->RemoveListener(this);
    if (mCloseButton != nullptr)
        mCloseButton->RemoveListener(this);
}

// The panel has to be in shared.mComponents before this runs. The new object sits in a unique_ptr
// until the end, so an exception while reading attributes destroys it, and its destructor takes it
// off the panel's listeners again. The caller receives ownership of the raw pointer.
ComboboxCustom* ComboboxCustom::Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const XmlAttribute* custom = XMLUtils::GetAttribute("custom-comp", node, style);
    XMLUtils::RequireAttribute(custom, __FILE__, __LINE__, "custom-comp");
    const std::string customName =
        XMLUtils::GetAttributeWithConstants(shared, "custom-comp", "", node, style);

    // The cast yields null both for a missing root and for one of another type, so those cases and
    // a root without recorded children share one error.
    const auto* root = dynamic_cast<const DeclarativeUI::SmartComponent*>(shared.mRootComponent);
    if (root == nullptr || root->GetRecordedChildren().empty())
        BRENVIK_THROW(
            "The RootComponent has not yet loaded its children so the custom component " + customName +
            " cannot be found. \nPlease move the custom component definition outside of this component");
    const auto found = shared.mComponents.find(customName);
    if (found == shared.mComponents.end())
        BRENVIK_THROW("The custom component " + customName + " has not been found.");

    auto combobox = std::make_unique<ComboboxCustom>(
        name, shared.mGenerator, RequireFirstParamId(parameters, "combobox-custom " + name));
    // A name can be in the map with a null component, which is a different error from a name that
    // is not there.
    DeclarativeUI::SmartComponent* panel = found->second;
    if (panel == nullptr)
        BRENVIK_THROW("The window associated to ComboboxCustom " + name +
                      " has not been found. It needs to be defined in the root XML");
    auto* handler = dynamic_cast<DeclarativeUI::ReferencePositionHandler*>(panel);
    if (handler == nullptr)
        BRENVIK_THROW("The window associated to ComboboxCustom " + name +
                      " needs to be a ReferencePositionHandler.");
    // Both pointers refer to the same panel: one serves to open, close and search it, the other to
    // hand it the reference position.
    combobox->mCustomComponent = panel;
    combobox->mCustomHandler = handler;
    panel->AddListener(combobox.get());
    // The close button is optional and found by name: a panel "Picker" is searched for
    // "Picker_Close".
    if (auto* close = dynamic_cast<ButtonBase*>(panel->GetChild(customName + "_Close", true)))
    {
        combobox->mCloseButton = close;
        close->AddListener(combobox.get());
    }

    combobox->SetComboboxAttributes(node, name, shared, parameters, false);
    combobox->ReadCustomAttributes(node, shared);
    return combobox.release();
}

void ComboboxCustom::ReadCustomAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const std::string name = getName().toStdString();
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    DeclarativeUI::ReferencePosition& position = mReferencePosition;
    const std::vector<std::string> containers =
        DeclarativeUI::UIBuilderUtils::GetAttributeList(shared, "rf-container-ref", node, style, ";");
    if (!containers.empty())
    {
        // Listed containers replace the constructor's default, the combo box itself; with an empty
        // list that default stays.
        position.references.clear();
        position.referenceNames = containers;
        for (const std::string& container : containers)
            if (const auto found = shared.mComponents.find(container); found != shared.mComponents.end())
                position.references[name] = found->second;
    }
    position.InitFromXML(node, style, name, shared);

    // Reads a flag given as a numeric expression. The result is cut to an integer before the test,
    // so 1 is true while 0.5, 0 and -1 are false. The absent value applies only when neither the
    // element nor its style has the attribute.
    const auto expression = [&](const char* attribute, bool absent)
    {
        if (XMLUtils::GetAttribute(attribute, node, style) == nullptr)
            return absent;
        const std::string text = XMLUtils::GetAttributeWithConstants(shared, attribute, "", node, style);
        return static_cast<int64_t>(XMLUtils::EvaluateWithConstants(shared, text)) > 0;
    };
    const NumericConstants& constants = shared.GetNumericConstants();
    mCloseOnClick = expression("close-on-click", true);
    mSetItemText = XMLUtils::GetAttributeBool("set-item-text", node, style, false, constants);
    mCustomCompText = XMLUtils::GetAttributeWithConstants(shared, "custom-comp-text", "", node, style);
    mCloseOnDoubleClick = expression("close-on-double-click", false);
    mItemUseTextArray = XMLUtils::GetAttributeBool("item-use-text-array", node, style, false, constants);
}

bool ComboboxCustom::RegisterSlotImpl(const std::string& name)
{
    // Slots can be called after the combo box is deleted; the SafePointer then reads as null and
    // the call does nothing.
    const juce::Component::SafePointer<ComboboxCustom> self(this);
    if (name == "OpenCustomComp")
        RegisterSlot(name, e_void_string,
                     std::function<void(const std::string&)>(
                         [self](const std::string&)
                         {
                             if (self != nullptr)
                                 self->OpenCustomComp();
                         }));
    else if (name == "OpenCustomCompVoid")
        RegisterSlot(name, e_void_void,
                     std::function<void()>(
                         [self]
                         {
                             if (self != nullptr)
                                 self->OpenCustomComp();
                         }));
    else if (name == "CloseCustomComp")
        RegisterSlot(name, e_void_void,
                     std::function<void()>(
                         [self]
                         {
                             // mOpen is not touched here; onSmartComponentVisibilityChanging
                             // clears it when the panel reports that it is being hidden.
                             if (self != nullptr && self->mCustomComponent != nullptr)
                                 self->mCustomComponent->CloseComponent();
                         }));
    else
        return Combobox::RegisterSlotImpl(name);
    return true;
}

void ComboboxCustom::RebuildItems()
{
    // Buttons of the previous list are released first, since one that is no longer found would
    // otherwise keep calling this object.
    for (ButtonBase* item : mItems)
        if (item != nullptr)
            item->RemoveListener(this);
    mItems.clear();
    if (mCustomComponent == nullptr || !IsControllerValid())
        return;
    IParameterController& controller = MainController();
    const int32_t count = std::max(controller.GetItemCount(), 0);
    const std::vector<std::string>& texts = controller.GetItems().mNames;
    const std::string panel = mCustomComponent->getName().toStdString();
    mItems.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        // Button names count from 1: item 0 of panel "Picker" is "Picker_Item1". With
        // mItemUseTextArray the item's text is used instead, so "Saw" gives "Picker_Saw".
        std::string childName = panel + "_Item" + std::to_string(i + 1);
        if (mItemUseTextArray)
            childName =
                panel + "_" + (static_cast<size_t>(i) < texts.size() ? texts[static_cast<size_t>(i)] : "");
        auto* item = dynamic_cast<ButtonBase*>(mCustomComponent->GetChild(childName, true));
        if (item != nullptr)
            item->AddListener(this);
        // A null is stored when no button is found, so that a position in mItems stays equal to
        // the item index.
        mItems.push_back(item);
    }
}

void ComboboxCustom::UpdateItems()
{
    if (mCustomComponent == nullptr)
        return;
    // An empty text leaves the panel's own text as it is.
    if (!mCustomCompText.empty())
        mCustomComponent->SetText(mCustomCompText);
    // This is -1 when no item is current; no index matches it, so every button is switched off.
    const int32_t displayed = GetParamIdxDisplayed();
    const std::vector<std::string>* texts =
        IsControllerValid() ? &MainController().GetItems().mNames : nullptr;
    // A button's own listeners may change the list: walk a copy.
    const std::vector<ButtonBase*> items = mItems;
    for (size_t i = 0; i < items.size(); ++i)
    {
        ButtonBase* item = items[i];
        if (item == nullptr)
            continue;
        const auto index = static_cast<int32_t>(i);
        item->SetToggleState(index == displayed);
        item->setEnabled(!IsItemDisabled(index));
        // An item without a display position, marked -1 in mParamToDisplay, has its button hidden.
        item->setVisible(i < mParamToDisplay.size() && mParamToDisplay[i] != -1);
        if (mSetItemText && texts != nullptr && i < texts->size())
            item->SetText((*texts)[i]);
    }
    // Runs after the loop so that the current item's button ends up on, whatever the listeners of
    // later buttons did. It reads mItems rather than the copy, so the range and null tests are
    // needed again; -1 is excluded before the cast to an unsigned type.
    if (displayed != -1 && static_cast<size_t>(displayed) < mItems.size() &&
        mItems[static_cast<size_t>(displayed)] != nullptr)
        mItems[static_cast<size_t>(displayed)]->SetToggleState(true);
}

void ComboboxCustom::OpenCustomComp()
{
    mOpen = true;
    // The item count can differ from the buttons held, for example 6 items against 4 buttons; they
    // are then looked up again before being updated.
    if (IsControllerValid() &&
        static_cast<size_t>(std::max(MainController().GetItemCount(), 0)) != mItems.size())
        RebuildItems();
    UpdateItems();
    if (mCustomComponent == nullptr || mCustomHandler == nullptr)
        return;
    // The position is handed over at every opening, so a panel used by several combo boxes follows
    // the one that opened it last.
    mCustomHandler->GetReferencePosition() = mReferencePosition;
    mCustomComponent->OpenComponent();
}

void ComboboxCustom::CloseCustomComp()
{
    if (mCustomComponent != nullptr)
        mCustomComponent->CloseComponent();
    mOpen = false;
}

void ComboboxCustom::mouseDown(const juce::MouseEvent& e)
{
    // A press with Ctrl held counts as a right click.
    const bool popupClick = e.mods.isRightButtonDown() || e.mods.isCtrlDown();
    // A parameter the controller does not know opens nothing, as in a plain
    // combo box.
    const bool valid = IsControllerValid() && MainController().HasName();
    const juce::Component::SafePointer<ComboboxCustom> self(this);
    // The controller gets the press first; when it takes it, the panel stays closed. The call may
    // also delete this object, so self is tested before any member is used.
    const bool taken = valid && MainController().OnAssignClick(popupClick, false);
    if (self == nullptr || taken)
        return;
    const bool mouseEnabled = isEnabled() || GetReactToMouseWhenDisabled();
    if (mouseEnabled && valid && !MainController().GetItems().mNames.empty())
    {
        // The SmartComponent handler is called directly, bypassing Combobox's, because the panel
        // is opened here in place of the menu.
        SmartComponent::mouseDown(e);
        if (self != nullptr)
            OpenCustomComp();
        return;
    }
    // An empty item list also ends here, in which case both values may be logged as 1.
    BRENVIK_LOG_AT("parameters", kLogError, "\n[LOG] ## isMouseEnabled() = ", mouseEnabled ? 1 : 0,
                   "\n[LOG] ## GetParameterController().IsValid() = ", valid ? 1 : 0);
}

void ComboboxCustom::ChooseItem(int32_t index)
{
    const int32_t count = IsControllerValid() ? MainController().GetItemCount() : 0;
    // Maps the index to the range 0 to 1: with 5 items, index 2 gives 2 / 4 = 0.5 and index 4
    // gives 1. One item or none gives 0, which avoids dividing by zero.
    const float value = count <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
    const juce::Component::SafePointer<ComboboxCustom> self(this);
    SetParamValue(-1, true, value);
    if (self != nullptr && mParameterValueChangedWithParamIdSignal != nullptr && IsControllerValid())
        (*mParameterValueChangedWithParamIdSignal)(MainParamId(), value);
}

void ComboboxCustom::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                             const juce::MouseEvent&)
{
    if (!mOpen)
        return;
    // The null test keeps a null component from matching an absent close button.
    if ((mCloseOnClick && component == mCustomComponent) ||
        (component != nullptr && component == mCloseButton))
    {
        CloseCustomComp();
        return;
    }
    // With close-on-double-click, a single click chooses the item and leaves the panel open; the
    // double click closes it.
    ChooseClickedItem(component, mCloseOnDoubleClick);
}

void ComboboxCustom::onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                                   const juce::MouseEvent&)
{
    if (!mOpen || !mCloseOnDoubleClick)
        return;
    ChooseClickedItem(component, false);
}

// The item that component is becomes the choice; the panel then closes, or
// refreshes its buttons when it stays open; listeners may delete the widget.
void ComboboxCustom::ChooseClickedItem(DeclarativeUI::SmartComponent* component, bool stayOpen)
{
    const juce::Component::SafePointer<ComboboxCustom> self(this);
    // Both conditions are tested on every pass because listeners run in the body may delete the
    // widget or change the list.
    for (size_t i = 0; self != nullptr && i < mItems.size(); ++i)
    {
        if (mItems[i] == nullptr || mItems[i] != component)
            continue;
        const auto index = static_cast<int32_t>(i);
        ChooseItem(index);
        if (self == nullptr)
            return;
        if (stayOpen)
            UpdateItems();
        else
            CloseCustomComp();
        // Emitted last, once the panel has been refreshed or closed; self is tested again because
        // that step can run listeners too.
        if (self != nullptr && mClickOnItemSignal != nullptr)
            (*mClickOnItemSignal)(index);
    }
}

bool ComboboxCustom::onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent* component,
                                                        bool visible)
{
    // Catches a panel hidden by other means than CloseCustomComp. The component is compared
    // because the buttons report to this listener as well.
    if (mOpen && component == mCustomComponent && !visible)
        mOpen = false;
    return true;
}

void ComboboxCustom::onSmartComponentDeleted(DeclarativeUI::SmartComponent*)
{
    // Deletion of any watched component, even a single button, detaches from all of them. This
    // must precede the clearing below, which drops the pointers it needs.
    StopListening();
    mCustomComponent = nullptr;
    mCustomHandler = nullptr;
    mCloseButton = nullptr;
    mItems.clear();
}

void ComboboxCustom::UpdateAfterChildrenLoading()
{
    // The buttons are looked up first, so a view update during the base step already finds them.
    RebuildItems();
    Combobox::UpdateAfterChildrenLoading();
    if (mCustomComponent != nullptr)
        mReferencePosition.InitRefPosition(*mCustomComponent);
}

void ComboboxCustom::UpdateChildrenBounds()
{
    // The panel is no child of the combo box: no drop-down layout here.
    SmartComponent::UpdateChildrenBounds();
    if (!mOpen || !mReferencePosition.changeComponentPosition || mCustomComponent == nullptr)
        return;
    const juce::Component* parent = mCustomComponent->getParentComponent();
    if (parent == nullptr)
        return;
    // x and y are fractions of the parent's size: in a parent 800 wide, x = 0.25 puts the left
    // edge at 200.
    mCustomComponent->setTopLeftPosition(
        static_cast<int>(static_cast<float>(parent->getWidth()) * mReferencePosition.x),
        static_cast<int>(static_cast<float>(parent->getHeight()) * mReferencePosition.y));
}

void ComboboxCustom::UpdateViewFromModel(int32_t paramId)
{
    Combobox::UpdateViewFromModel(paramId);
    // The base call comes first because it updates the display position that UpdateItems reads. A
    // hidden panel is skipped, as OpenCustomComp refreshes the buttons before showing it.
    if (!mItems.empty() && mCustomComponent != nullptr && mCustomComponent->isVisible())
        UpdateItems();
}

} // namespace Brenvik::JuceBrenvikLib
