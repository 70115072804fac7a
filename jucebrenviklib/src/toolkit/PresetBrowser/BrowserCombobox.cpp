/*
 * Turns clicks, the Down key and finished edits into the text of one preset field. BuildMenu
 * numbers the entries and keeps the lists behind them; ApplyMenuChoice later maps the chosen
 * number back through those lists, so the two must share one numbering. The object listens to its
 * text box and its button and passes their events on as its own. With kTypes the text rests
 * read-only and typing opens just for a new subtype, while the other item types become editable
 * when enabled. Menus and listeners may outlive or delete the object, hence the SafePointer checks
 * around them.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserCombobox.h"

#include <algorithm>
#include <functional>
#include <set>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Used for the type list and for both ways of finding subtypes, which must name the same
// instrument for types and subtypes to fit together.
constexpr int32_t kProductInstrument = 51;

// A function because the text box is built in the constructor's initializer list, where the
// attributes are needed as one finished value.
STextBoxAttribute EditableTextBox()
{
    STextBoxAttribute attributes;
    attributes.editable = true;
    return attributes;
}

bool Contains(const std::string& text, const char* part)
{
    // Matches anywhere in the text and minds case: "my_textbox" contains "text", "TextBox"
    // doesn't.
    return text.find(part) != std::string::npos;
}

} // namespace

BrowserCombobox::BrowserCombobox(const std::string& name, IPresetManager* presetManager,
                                 bool fixedButtonWidth)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mPresetManager(presetManager),
      mTextBox(name + " TextBox", EditableTextBox()), mFixedButtonWidth(fixedButtonWidth)
{
    // Without a manager mController stays null, and the listing methods check for that.
    if (mPresetManager != nullptr)
        mController = &mPresetManager->GetPresetBrowserController();
    addAndMakeVisible(mTextBox);
    mTextBox.InheritRenderContext();
    // Built here rather than by the view builder, which would finish it so.
    mTextBox.UpdateAfterChildrenLoading();
    mTextBox.AddListener(this);
    // Created up front, so that the first MakeReadOnly, which runs while the view loads, already
    // has a signal to raise.
    EnsureSignal(mTextIsEditableSignal, "TextIsEditable", e_void_int);
}

BrowserCombobox::~BrowserCombobox()
{
    // The parts hold this object as a plain pointer. mTextBox is a member and is destroyed after
    // this body, so it must not be left with a listener that is already gone.
    mTextBox.RemoveListener(this);
    if (mTextBoxChild != nullptr)
        mTextBoxChild->RemoveListener(this);
    if (mButton != nullptr)
        mButton->RemoveListener(this);
}

BrowserCombobox* BrowserCombobox::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared, IPresetManager* presetManager)
{
    const bool fixed =
        XMLUtils::GetAttributeBool("fixed-button-w", node, nullptr, false, shared.mNumericConstants);
    // Held by a unique_ptr so that an exception from reading the attributes frees it; on success
    // release() hands ownership to the caller.
    auto combobox = std::make_unique<BrowserCombobox>(name, presetManager, fixed);
    const XmlAttribute* itemType = XMLUtils::GetAttribute("item-type", node, nullptr);
    XMLUtils::RequireAttribute(itemType, __FILE__, __LINE__, "item-type", "BrowserCombobox");
    // A template gives its parameter, as "${items}".
    const std::string type = XMLUtils::GetAttributeWithConstants(shared, "item-type", "", node, nullptr);
    // The comparison is exact: any other value, "types" included, gives kNoItems and so an empty
    // menu.
    combobox->SetItemType(type == "Types" ? kTypes : (type == "Packs" ? kPacks : kNoItems));
    return combobox.release();
}

bool BrowserCombobox::RegisterSignalImpl(const std::string& name)
{
    if (name == "TextIsEditable")
        return EnsureSignal(mTextIsEditableSignal, name, e_void_int);
    return SmartComponent::RegisterSignalImpl(name);
}

bool BrowserCombobox::RegisterSlotImpl(const std::string& name)
{
    if (name == "SetEllipsis" || name == "SetNoEllipsis")
    {
        // The slot may be called after the combo box has gone; the pointer is then null and the
        // call does nothing.
        const juce::Component::SafePointer<BrowserCombobox> self(this);
        const bool on = name == "SetEllipsis";
        RegisterSlot(name, e_void_void,
                     std::function<void()>(
                         [self, on]
                         {
                             if (self != nullptr)
                                 DeclarativeUI::GuardCallback("SetEllipsis", [&] { self->SetEllipsis(on); });
                         }));
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

void BrowserCombobox::UpdateAfterChildrenLoading()
{
    for (const RecordedChild& record : GetRecordedChildren())
    {
        DeclarativeUI::SmartComponent* component = record.child.get();
        const std::string& name = record.name;
        // "text" is tested before "button", so a child whose name contains both is taken as the
        // text box and must be one. A view without a "text" child keeps the built-in box.
        if (Contains(name, "text"))
        {
            auto* box = dynamic_cast<TextBox*>(component);
            if (box == nullptr)
                BRENVIK_THROW("[BrowserCombobox] Missing mandatory component <textbox> in BrowserCombobox");
            mTextBoxChild = box;
            // What is typed here becomes a name, so input is held to the characters allowed in
            // one.
            box->SetInputRestriction(0, TextInputPopup::kAllowedNameCharacters);
            box->SetEditOnFocusGain(false);
            // Edit mode alone, as when the combo box is enabled, leaves the
            // keys where they are.
            box->SetTakeFocusOnEdit(false);
            box->setEnabled(true);
            box->AddListener(this);
            // A click on the box can open the menu, so Return, which ends an edit, must not count
            // as a click.
            box->SetClickOnReturnKey(false);
            // The view's box replaces the built-in one.
            mTextBox.setVisible(false);
        }
        else if (Contains(name, "button"))
        {
            if (dynamic_cast<ButtonBase*>(component) == nullptr)
                BRENVIK_THROW("[BrowserCombobox] Missing mandatory component <button> or <ibutton> in "
                              "BrowserCombobox");
            mButton = component;
            mButton->AddListener(this);
        }
    }
    SetClickOnReturnKey(false);
    mTextBox.SetClickOnReturnKey(false);
    // Runs after the loop, because MakeReadOnly acts on GetTextBox(), which is the view's box once
    // the loop has found it.
    if (mItemType == kTypes)
        MakeReadOnly();
}

void BrowserCombobox::resized()
{
    SmartComponent::resized();
    // A box from the view keeps the bounds the view gave it; the built-in one fills the whole
    // field.
    if (mTextBoxChild == nullptr)
        mTextBox.setBounds(getLocalBounds());
}

void BrowserCombobox::RefreshItems()
{
    if (mItemType == kTypes)
    {
        // The product's types in the table's own (key) order.
        std::vector<std::string> types;
        for (const auto& entry : TaxonomyForInstrument(kProductInstrument))
            types.push_back(entry.first);
        mItems = std::move(types);
        return;
    }
    // With kNoItems, or without a controller, the list stays as it was. Past this point
    // mPresetManager can't be null, since mController is set from it alone.
    if (mItemType != kPacks || mController == nullptr)
        return;
    std::vector<std::string> banks;
    if (mPresetManager->IsSoundDesignMode())
    {
        // Every bank, factory or user, that holds presets of this product.
        banks = mController->GetPackNames(2, PresetModeFilter::kBoth,
                                          PresetBrowserController::kProductInstrumentKey);
        // Ignores case, so "alpha" comes before "Beta"; a plain byte order would put capitals
        // first.
        std::sort(banks.begin(), banks.end(),
                  [](const std::string& a, const std::string& b)
                  { return juce::String(a).compareIgnoreCase(juce::String(b)) < 0; });
    }
    else
        banks = mController->GetBankNames(1);
    mItems = std::move(banks);
}

juce::PopupMenu BrowserCombobox::BuildMenu()
{
    // Lists are read afresh for each menu, so mItems matches the ids given out below until the
    // next refresh.
    RefreshItems();
    juce::PopupMenu menu;
    // The editor's look places the list inside the editor.
    menu.setLookAndFeel(&getLookAndFeel());
    const std::string current = GetTextBox().GetText();
    if (mItemType != kTypes)
    {
        // Ids start at 1 because JUCE reports 0 for a dismissed menu; item i has the id i + 1.
        for (size_t i = 0; i < mItems.size(); ++i)
            menu.addItem(static_cast<int>(i) + 1, juce::String::fromUTF8(mItems[i].c_str()), true,
                         mItems[i] == current);
        return menu;
    }
    // Subtypes are numbered on through all types, then one " + New" per type. With 2 subtypes in
    // the first type and 3 in the second, the ids are 1-2 and 3-5, mSubtypeEnds is {2, 5},
    // mFirstNewId is 6, and the " + New" entries get 6 and 7.
    mSubItems.clear();
    mSubtypeEnds.clear();
    std::vector<juce::PopupMenu> submenus(mItems.size());
    int id = 1;
    for (size_t t = 0; t < mItems.size(); ++t)
    {
        for (const std::string& subtype : SubtypesOf(mItems[t]))
        {
            // The tick goes by text alone, so a subtype name found under two types is ticked in
            // both.
            submenus[t].addItem(id++, juce::String::fromUTF8(subtype.c_str()), true, subtype == current);
            mSubItems.push_back(subtype);
        }
        mSubtypeEnds.push_back(mSubItems.size());
    }
    mFirstNewId = id;
    // A second pass, because the " + New" ids may start only when every subtype has its id. Each
    // submenu must be complete before addSubMenu, which takes it by value.
    for (size_t t = 0; t < mItems.size(); ++t)
    {
        submenus[t].addItem(id++, kNewSubtypeEntry);
        menu.addSubMenu(juce::String::fromUTF8(mItems[t].c_str()), submenus[t]);
    }
    return menu;
}

std::vector<std::string> BrowserCombobox::SubtypesOf(const std::string& type) const
{
    // The model is null when there is no controller or when the controller has no model; both
    // cases fall through to the table.
    if (PresetBrowserModel* model = mController != nullptr ? mController->GetModel() : nullptr)
        return model->GetSubtypeNamesOfType(type, kProductInstrument);
    // Without a database, the table's subtypes in the database's order.
    std::vector<std::string> names = TaxonomyEntries(TaxonomyForInstrument(kProductInstrument), type);
    // Stable, so names that differ only in case keep the table's order.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b)
                     { return juce::String(a).compareIgnoreCase(juce::String(b)) < 0; });
    return names;
}

void BrowserCombobox::ChooseText(const std::string& text)
{
    TextBox& box = GetTextBox();
    // The text is set first, so that whoever hears the validation reads the new value.
    box.SetTextBoxText(text);
    box.NotifyTextValidated(true);
}

void BrowserCombobox::ApplyMenuChoice(int id)
{
    // 0 means the menu was dismissed: nothing changes, not even the type.
    if (id <= 0)
        return;
    if (mItemType != kTypes)
    {
        if (static_cast<size_t>(id) > mItems.size())
            return;
        // Zero-based, and set before ChooseText so that a listener told of the text finds the
        // matching index.
        mChosenIndex = id - 1;
        ChooseText(mItems[static_cast<size_t>(id - 1)]);
        return;
    }
    if (static_cast<size_t>(id) <= mSubItems.size())
    {
        // The type of the menu as it was built: the database may have
        // changed while the menu was open.
        for (size_t t = 0; t < mSubtypeEnds.size() && t < mItems.size(); ++t)
            if (static_cast<size_t>(id) <= mSubtypeEnds[t])
            {
                mCurrentType = mItems[t];
                break;
            }
        mCustomEntry = false;
        ChooseText(mSubItems[static_cast<size_t>(id - 1)]);
        return;
    }
    // Continuing the example with mFirstNewId 6, id 7 gives index 1, the second type. The range
    // check drops ids that fit no type.
    const int typeIndex = id - mFirstNewId;
    if (typeIndex < 0 || static_cast<size_t>(typeIndex) >= mItems.size())
        return;
    // Kept so that onSmartComponentEditFinished can go back to it when nothing is typed.
    mPreviousType = mCurrentType;
    mCurrentType = mItems[static_cast<size_t>(typeIndex)];
    GetTextBox().SetTextBoxText("");
    EnableTyping();
    // From here a click on the text box resumes typing instead of opening the menu, until a listed
    // subtype is chosen or the owner resets the flag.
    mCustomEntry = true;
}

void BrowserCombobox::OpenMenu()
{
    // The answer comes after this method has returned, when the combo box may already be gone.
    const juce::Component::SafePointer<BrowserCombobox> self(this);
    BuildMenu().showMenuAsync(
        juce::PopupMenu::Options().withTargetComponent(this).withMinimumWidth(getWidth()),
        [self](int id)
        {
            if (self != nullptr)
                DeclarativeUI::GuardCallback("BrowserCombobox menu", [&] { self->ApplyMenuChoice(id); });
        });
}

void BrowserCombobox::EmitTextIsEditable(int editable)
{
    if (mTextIsEditableSignal != nullptr)
        (*mTextIsEditableSignal)(editable);
}

void BrowserCombobox::EnableTyping()
{
    TextBox& box = GetTextBox();
    box.setEnabled(true);
    box.SetEditable(true);
    EmitTextIsEditable(1);
    // A subtype is typed right after " + New", so editing starts at once; the other item types
    // wait until the box gets the focus.
    if (mItemType == kTypes)
    {
        box.SetEditMode(true);
        box.StartEditing();
    }
}

void BrowserCombobox::MakeReadOnly()
{
    TextBox& box = GetTextBox();
    // Commits first, while the box is still in edit mode, so that typed text is taken over before
    // typing is shut off.
    box.CommitEditorText();
    box.SetEditMode(false);
    box.SetEditable(false);
    EmitTextIsEditable(0);
}

void BrowserCombobox::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                              const juce::MouseEvent& e)
{
    if (component == nullptr || (component != mButton && component != &GetTextBox()))
        return;
    // A click on a part is the combo box's click too.
    const juce::Component::SafePointer<BrowserCombobox> self(this);
    // Tells the combo box's own listeners, with the position converted to its coordinates. One of
    // them may delete the combo box, so nothing of it is touched before the check that follows.
    SmartComponent::mouseUp(e.getEventRelativeTo(this));
    if (self == nullptr)
        return;
    // A box that takes no typing leaves the keys to the combo box after a
    // click, so that Down opens the list again.
    if (!GetTextBox().IsEditable() && !hasKeyboardFocus(true))
    {
        setWantsKeyboardFocus(true);
        grabKeyboardFocus();
    }
    if (component == mButton)
    {
        OpenMenu();
        return;
    }
    // For banks the text box is for typing, and the button alone opens the list.
    if (mItemType != kTypes)
        return;
    if (mCustomEntry)
        EnableTyping();
    else
        OpenMenu();
}

void BrowserCombobox::onSmartComponentEditFinished(DeclarativeUI::SmartComponent* component, bool accepted)
{
    if (component != &GetTextBox())
        return;
    // A new subtype left empty undoes the change of type: with "Bass" current, " + New" under
    // "Keys" and no text, mCurrentType returns to "Bass". With no previous type the new one stays.
    if (mItemType == kTypes && GetTextBox().GetText().empty() && !mPreviousType.empty())
        mCurrentType = mPreviousType;
    const juce::Component::SafePointer<BrowserCombobox> self(this);
    // A copy: a listener may leave while it is told.
    const std::set<DeclarativeUI::ISmartComponentListener*> listeners = GetListeners();
    for (DeclarativeUI::ISmartComponentListener* listener : listeners)
    {
        if (self == nullptr)
            return;
        // Looks the listener up in the live set, because one called earlier in this loop may have
        // removed it.
        if (GetListeners().count(listener) != 0)
            listener->onSmartComponentEditFinished(this, accepted);
    }
    // Read-only comes after the listeners have been told, and only if none of them deleted the
    // combo box.
    if (self != nullptr && mItemType == kTypes)
        MakeReadOnly();
}

void BrowserCombobox::onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                                    const juce::MouseEvent& e)
{
    if (component != nullptr && (component == mButton || component == &GetTextBox()))
        SmartComponent::mouseDoubleClick(e.getEventRelativeTo(this));
}

bool BrowserCombobox::onSmartComponentUpDownKeyPressed(DeclarativeUI::SmartComponent* component, bool up)
{
    // Up is left unhandled for others to use. Down counts as handled even in a view without a
    // button, where PressButton does nothing.
    if (up || component == nullptr || (component != mButton && component != &GetTextBox()))
        return false;
    PressButton();
    return true;
}

bool BrowserCombobox::keyPressed(const juce::KeyPress& key)
{
    // Down with a modifier such as Shift goes to the base class instead.
    if (key.getKeyCode() == juce::KeyPress::downKey && key.getModifiers() == juce::ModifierKeys())
    {
        PressButton();
        return true;
    }
    return SmartComponent::keyPressed(key);
}

void BrowserCombobox::PressButton()
{
    // Down is a click on the arrow: its own signals and listeners hear it,
    // and the click opens the list.
    if (mButton == nullptr)
        return;
    // Listeners of the press may delete the button, so the release is sent only if it still
    // exists. That release comes back through onSmartComponentClicked, which opens the menu.
    const juce::Component::SafePointer<DeclarativeUI::SmartComponent> button(mButton);
    const juce::MouseEvent event = mButton->MakeSyntheticMouseEvent();
    button->mouseDown(event);
    if (button != nullptr)
        button->mouseUp(event);
}

void BrowserCombobox::focusGained(FocusChangeType cause)
{
    DeclarativeUI::GuardCallback("BrowserCombobox::focusGained",
                                 [&]
                                 {
                                     TextBox& box = GetTextBox();
                                     // A read-only box, as with kTypes at rest, is not put into
                                     // editing by focus alone.
                                     if (box.IsEditable() && box.isEnabled())
                                         box.StartEditing();
                                 });
    SmartComponent::focusGained(cause);
}

void BrowserCombobox::focusLost(FocusChangeType cause)
{
    DeclarativeUI::GuardCallback("BrowserCombobox::focusLost",
                                 [&]
                                 {
                                     // Starting to edit hands the focus to the box's own editor:
                                     // that keeps the editing going.
                                     TextBox& box = GetTextBox();
                                     juce::Component* now = juce::Component::getCurrentlyFocusedComponent();
                                     // Leaves just the lambda: the two steps after it run in
                                     // either case.
                                     if (now != nullptr && (now == &box || box.isParentOf(now)))
                                         return;
                                     // Moving the caret without selecting drops the selection and
                                     // keeps the text.
                                     if (!box.IsResting())
                                         box.GetEditor().moveCaretToEnd(false);
                                 });
    // Only a click gives the combo box itself the keys.
    setWantsKeyboardFocus(false);
    SmartComponent::focusLost(cause);
}

void BrowserCombobox::enablementChanged()
{
    TextBox& box = GetTextBox();
    // A disabled combo box that still reacts to the mouse takes the other branch and keeps its
    // button and its text box in use.
    if (!isEnabled() && !GetReactToMouseWhenDisabled())
    {
        box.setEnabled(false);
        box.SetEditMode(false);
        if (mButton != nullptr)
        {
            mButton->setEnabled(false);
            mButton->setVisible(false);
        }
        GiveTextBoxTheButtonRoom(true);
    }
    else
    {
        if (mItemType == kTypes)
            box.CommitEditorText();
        // Types come back read-only, as their text is picked from the menu; the other item types
        // come back ready for typing, and the signal reports which.
        box.SetEditable(mItemType != kTypes);
        EmitTextIsEditable(mItemType != kTypes ? 1 : 0);
        box.setEnabled(true);
        box.SetEditMode(mItemType != kTypes);
        if (mButton != nullptr)
        {
            mButton->setEnabled(true);
            mButton->setVisible(true);
        }
        GiveTextBoxTheButtonRoom(false);
    }
    SmartComponent::enablementChanged();
}

void BrowserCombobox::GiveTextBoxTheButtonRoom(bool give)
{
    // An ancestor's enablement tells the combo box again: size only on a change.
    if (mTextBoxChild == nullptr || give == mHasButtonRoom || !mTextBoxChild->GetTextPart().GetEllipsize())
        return;
    mHasButtonRoom = give;
    // The button is taken to be as wide as the field is high: at height 24 a text box of 100 grows
    // to 124 while disabled and returns to 100 after.
    mTextBoxChild->SetWidth(mTextBoxChild->getWidth() + (give ? getHeight() : -getHeight()));
    if (!mFixedButtonWidth && mButton != nullptr)
        mButton->SetWidth(getHeight());
}

void BrowserCombobox::SetText(std::string_view text)
{
    GetTextBox().SetText(text);
    // Called by hand because new text doesn't change the size, so JUCE wouldn't call it.
    GetTextBox().resized();
}

void BrowserCombobox::SetEllipsis(bool on)
{
    // Only a box that shortens its text gives the arrow room.
    if (mTextBoxChild == nullptr || on == mEllipsisOn || !mTextBoxChild->GetTextPart().GetEllipsize())
        return;
    mEllipsisOn = on;
    // The opposite direction to GiveTextBoxTheButtonRoom: at height 24 a box of 100 shrinks to 76
    // when on. Each method has its own flag, so the changes add up: on and disabled together give
    // 100 again.
    mTextBoxChild->SetWidth(mTextBoxChild->getWidth() + (on ? -getHeight() : getHeight()));
    if (!mFixedButtonWidth && mButton != nullptr)
        mButton->SetWidth(getHeight());
}

} // namespace Brenvik::JuceBrenvikLib
