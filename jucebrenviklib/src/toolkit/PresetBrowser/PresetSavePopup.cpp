/*
 * Proposes a preset's identity in text boxes, selectors and characteristic lists, then turns the
 * edited fields back into an identity that a listener is asked to save. InitAfterAllGUILoaded has
 * to bind the fields first, OpenForPreset then fills them, and Open shows the popup. Ok or Return
 * builds the identity through the helper base class and either hands it to the listener or leaves
 * the popup. When an overwrite needs consent, the popup closes, the message popup asks, and the
 * answer either saves from the same fields or opens the popup again. The fields keep the text
 * between these steps, and sourceId keeps the identity the popup was opened for, to compare
 * against.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetSavePopup.h"

#include <algorithm>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetNameLookups.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserCombobox.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SimpleFilledComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Plus, comma, semicolon, colon, !, ?, =, <, >, #, /, \ and the double quote.
const std::string kExtraCharacters = "+,;:!?=<>#/\\\"";
const std::string kNameCharacters = TextInputPopup::kAllowedNameCharacters;
constexpr int32_t kCharacteristicNameLength = 16;

} // namespace

PresetSavePopup::PresetSavePopup(const std::string& name, IPresetManager* presetManager)
    : ATopLevelComponent(name, 27), PresetSaveAsHelper(presetManager)
{
}

// Slots of Children() can be null here: the artist box is optional, and initialisation can return
// before it binds any field.
PresetSavePopup::~PresetSavePopup()
{
    stopTimer();
    for (DeclarativeUI::SmartComponent* component : Children())
        if (component != nullptr)
            component->RemoveListener(this);
}

// The order matters: the fields come first and the two buttons last, because timerCallback looks
// only at the first kFieldCount entries.
std::array<DeclarativeUI::SmartComponent*, 8> PresetSavePopup::Children() const
{
    return {mNameBox,         mAuthorBox,  mArtistBox,    mBankSelector,
            mSubtypeSelector, mCommentBox, mCancelButton, mOkButton};
}

PresetSavePopup* PresetSavePopup::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared, IPresetManager* presetManager)
{
    // Held by a unique_ptr until the end, so an exception while the XML is read frees the popup.
    // The caller receives a raw pointer and with it the ownership.
    auto popup = std::make_unique<PresetSavePopup>(name, presetManager);
    popup->InitFromXML(node, name, shared);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    popup->mEditableCharacteristics =
        XMLUtils::GetAttributeBool("editable-characteristics", node, style, true, shared.mNumericConstants);
    return popup.release();
}

void PresetSavePopup::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    ATopLevelComponent::InitAfterAllGUILoaded(shared);
    PopupsHelper::Init(shared);
    // In these two cases no field is bound and no listener is added, which is why the other
    // methods test IsBound() or the pointers before using them.
    if (shared.mHosted || mPresetManager == nullptr)
        return;
    const std::string name = getName().toStdString();
    // Children are looked up by the popup's own name followed by a fixed suffix, so the names in
    // the view description must match these strings exactly.
    const auto child = [&](const char* suffix) { return GetChild(name + suffix, true); };
    mNameBox = dynamic_cast<TextBox*>(child(" Save Preset Name Editor"));
    mAuthorBox = dynamic_cast<TextBox*>(child(" Save Author Name Editor"));
    mArtistBox = dynamic_cast<TextBox*>(child(" Save Artist Name Editor"));
    mBankSelector = dynamic_cast<BrowserCombobox*>(child(" Save Pack Selector"));
    mSubtypeSelector = dynamic_cast<BrowserCombobox*>(child(" Save Type Selector"));
    mCommentBox = dynamic_cast<TextBox*>(child(" Save Comment Name Editor"));
    mCancelButton = dynamic_cast<ButtonBase*>(child(" Save Buttons Cancel"));
    mOkButton = dynamic_cast<ButtonBase*>(child(" Save Buttons Ok"));
    mTitle = child(" Toolbar_Save Title");
    // A list the view lacks is skipped rather than treated as an error. Its category then never
    // enters mCharacteristicViewers, and BuildSaveId leaves that category of the preset alone.
    for (const char* category : {"Styles", "Genres", "Characteristics"})
    {
        auto* viewer = dynamic_cast<SimpleFilledComponent*>(
            child((std::string(" Save Viewer Characteristics ") + category).c_str()));
        if (viewer == nullptr)
            continue;
        mCharacteristicViewers.emplace_back(category, viewer);
        // A characteristic typed into the list is named as the presets are.
        viewer->SetMaxEditLength(kCharacteristicNameLength);
        viewer->SetAllowedCharacters(kNameCharacters);
        // Items that already exist get the same limits one by one, in addition to those set on the
        // list itself.
        for (const std::unique_ptr<EditableButton>& item : viewer->GetItemButtons())
        {
            item->SetMaxEditLength(kCharacteristicNameLength);
            item->SetAllowedCharacters(kNameCharacters);
        }
    }
    // The artist box and the characteristic lists are missing from this test because the view may
    // do without them.
    if (mNameBox == nullptr || mAuthorBox == nullptr || mBankSelector == nullptr ||
        mSubtypeSelector == nullptr || mCommentBox == nullptr || mCancelButton == nullptr ||
        mOkButton == nullptr || mTitle == nullptr)
    {
        // StartNameEditing tests this pointer, so it does nothing after a failed binding even
        // though other fields were found.
        mNameBox = nullptr;
        BRENVIK_THROW("Missing mandatory components in PresetSavePopup");
    }
    mSubtypeSelector->MakeReadOnly();
    // The sound's own texts are proposed whole, letters the boxes do not
    // take included: a save of the sound as it is keeps its name and bank.
    for (TextBox* box : {mNameBox, mAuthorBox, mArtistBox, mCommentBox, &mBankSelector->GetTextBox(),
                         &mSubtypeSelector->GetTextBox()})
        if (box != nullptr)
            box->SetFilterTypingOnly(true);
    // The name and bank boxes get their restrictions in OpenForPreset instead, since the one for
    // the name depends on the instrument.
    mAuthorBox->SetInputRestriction(21, kNameCharacters);
    mSubtypeSelector->GetTextBox().SetInputRestriction(20, kNameCharacters + kExtraCharacters);
    mCommentBox->SetInputRestriction(250, kNameCharacters + kExtraCharacters);
    if (mArtistBox != nullptr)
        mArtistBox->SetInputRestriction(21, kNameCharacters);
    // Registered last, after the check for mandatory components, so a binding that throws leaves
    // no listener behind.
    for (DeclarativeUI::SmartComponent* component : Children())
        if (component != nullptr)
            component->AddListener(this);
}

std::vector<std::string> PresetSavePopup::GetBankNames()
{
    return mPresetManager->GetPresetBrowserController().GetBankNames(mPresetManager->IsSoundDesignMode() ? 2
                                                                                                         : 1);
}

std::map<std::string, std::vector<std::string>> PresetSavePopup::GetCharacteristics()
{
    std::map<std::string, std::vector<std::string>> characteristics;
    GetCharacteristicsByCategory(mPresetManager->GetPresetBrowserController(), characteristics);
    return characteristics;
}

// Fills the fields but does not show the popup; Open does that. Calling it again replaces the
// texts of the previous preset.
void PresetSavePopup::OpenForPreset(const PresetDataId& id, SavePopupListener* listener, int childIndex)
{
    if (!IsBound())
        return;
    mListener = listener;
    // The baseline BuildSaveId compares with to decide whether the result is still the same
    // preset. The playlist mark is cleared on this copy only, not on the caller's identity.
    sourceId = id;
    sourceId.playlistPreset = 0;
    // Instrument 66 takes a shorter name, 13 instead of 32. The restriction is set before the name
    // is filled in below.
    mNameBox->SetInputRestriction(id.instrumentId == 66 ? 13 : 32, kNameCharacters);
    mBankSelector->GetTextBox().SetInputRestriction(24, kNameCharacters);
    mAuthorBox->SetTextBoxText(id.soundDesigner);
    if (mArtistBox != nullptr)
        mArtistBox->SetTextBoxText(id.artist);

    const std::vector<std::string> banks = GetBankNames();
    // The preset's own bank is proposed only if it is in the list and is not "Factory". A listed
    // "Jazz" stays "Jazz", an unlisted one becomes "User", and "Factory" becomes "User" outside
    // sound design mode.
    const bool listed = std::find(banks.begin(), banks.end(), id.pack) != banks.end();
    if (id.pack == "Factory" && mPresetManager->IsSoundDesignMode())
        mBankSelector->SetText("Factory");
    else if (listed && id.pack != "Factory")
        mBankSelector->SetText(id.pack);
    else
        mBankSelector->SetText("User");

    std::string title = "Save As";
    // Index 0 stands for the whole preset and children count from 1, while the lookup counts from
    // 0: childIndex 1 asks for child 0.
    if (childIndex != 0)
        title = "Save As (" +
                GetPresetChildKeyAndName(static_cast<uint32_t>(childIndex - 1), id.instrumentId).second + ")";
    else if (id.instrumentId == 60 && id.mode != 0)
        title = "Save As " + GetInstrumentName(60, false) + " Preset";
    mTitle->SetText(title);

    if (!id.subtype.empty())
        mSubtypeSelector->SetText(id.subtype);
    else
    {
        mSubtypeSelector->mPreviousType = "Template";
        mSubtypeSelector->SetText("Default");
    }
    mSubtypeSelector->mCustomEntry = false;
    // Cleared after the text is set, so that BuildSaveId works the type out from the subtype's
    // text unless the selector has been given a type in the meantime.
    mSubtypeSelector->mCurrentType.clear();
    mCommentBox->SetTextBoxText(id.comment);
    mNameBox->SetTextBoxText(id.name);

    // The lists offer the words presets carry; the preset's are selected.
    const std::map<std::string, std::vector<std::string>> characteristics = GetCharacteristics();
    // The names of all categories go into one flat list, and every viewer receives the whole of it
    // to select from.
    std::vector<std::string> selected;
    for (const auto& [category, names] : id.characteristics)
        selected.insert(selected.end(), names.begin(), names.end());
    for (const auto& [category, viewer] : mCharacteristicViewers)
    {
        const auto found = characteristics.find(category);
        if (found == characteristics.end())
            continue;
        std::vector<std::string> items = found->second;
        // Appended after the real names, so the entry for typing a new characteristic is the last
        // one.
        if (mEditableCharacteristics)
            items.push_back(viewer->GetAddItemLabel());
        viewer->SetItems(items, {.clear = true});
        viewer->SetSelectedItems(selected, true);
    }
    mNameBox->SetEditMode(true);
}

void PresetSavePopup::Open()
{
    // Arms the closing notification again: each opening leads to at most one OnSavePopupClosed.
    mClosing = false;
    OpenComponent();
    startTimer(500);
}

void PresetSavePopup::Close()
{
    CloseComponent();
}

// Every way of closing passes through here. A repeated call still closes the base component but
// does not notify the listener a second time.
void PresetSavePopup::CloseComponent()
{
    // Escape and the close slot end here as well.
    stopTimer();
    ATopLevelComponent::CloseComponent();
    if (mClosing)
        return;
    // Set before the listener is called, so a listener that closes the popup in response does not
    // get notified again from within its own call.
    mClosing = true;
    if (mListener != nullptr)
        mListener->OnSavePopupClosed();
    if (mSubtypeSelector != nullptr)
        mSubtypeSelector->MakeReadOnly();
}

// Fires once per opening: the timer is stopped first, then the name box takes the keys unless a
// field already has them. Focus on a button does not count, and focus on a child inside a field
// does.
void PresetSavePopup::timerCallback()
{
    stopTimer();
    // A click into a field got there first: the keys, the caret and the
    // selection are the user's, who may be typing already.
    const auto children = Children();
    if (std::any_of(children.begin(), children.begin() + kFieldCount,
                    [](const juce::Component* field)
                    { return field != nullptr && field->hasKeyboardFocus(true); }))
        return;
    StartNameEditing();
}

void PresetSavePopup::StartNameEditing()
{
    // Also reached without the timer; stopping it here keeps a pending tick from starting the edit
    // a second time.
    stopTimer();
    if (mNameBox == nullptr)
        return;
    mNameBox->SetEditMode(true);
    mNameBox->StartEditing();
}

void PresetSavePopup::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                              const juce::MouseEvent& e)
{
    // The null tests matter while the buttons are unbound, when a null component would otherwise
    // compare equal to a null button.
    if (component != nullptr && component == mCancelButton)
        Close();
    else if (component != nullptr && component == mOkButton)
        OnOkClicked();
    else
        ATopLevelComponent::onSmartComponentClicked(component, e);
}

void PresetSavePopup::onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent* component)
{
    // Return in any of the fields counts as a click on Ok.
    OnOkClicked();
    // Happens whether or not the save went through.
    if (component != nullptr && component == mSubtypeSelector)
        mSubtypeSelector->MakeReadOnly();
}

void PresetSavePopup::onSmartComponentEditFinished(DeclarativeUI::SmartComponent* component, bool accepted)
{
    // A cancelled edit leaves the text as it is. An accepted one is trimmed on screen at once, so
    // "  Warm Pad " shows as "Warm Pad".
    if (!accepted || component == nullptr)
        return;
    if (component == mBankSelector)
        mBankSelector->SetText(TrimCharacters(mBankSelector->GetTextBox().GetText(), kWhiteSpaceCharacters));
    else if (component == mNameBox || component == mAuthorBox ||
             (mArtistBox != nullptr && component == mArtistBox))
    {
        // The cast holds because the component was just matched against members that are text
        // boxes.
        auto* box = static_cast<TextBox*>(component);
        box->SetTextBoxText(TrimCharacters(box->GetText(), kWhiteSpaceCharacters));
    }
}

// Reads the fields as they are now, over the identity the base class provides, so whatever has no
// field here keeps the base's value. Unbound, it returns that identity unchanged.
PresetDataId PresetSavePopup::BuildSaveId()
{
    PresetDataId id = PresetSaveAsHelper::BuildSaveId();
    if (!IsBound())
        return id;
    id.name = TrimCharacters(mNameBox->GetText(), kWhiteSpaceCharacters);
    id.soundDesigner = TrimCharacters(mAuthorBox->GetText(), kWhiteSpaceCharacters);
    if (mArtistBox != nullptr)
        id.artist = TrimCharacters(mArtistBox->GetText(), kWhiteSpaceCharacters);
    id.pack = TrimCharacters(mBankSelector->GetTextBox().GetText(), kWhiteSpaceCharacters);
    id.subtype = TrimCharacters(mSubtypeSelector->GetTextBox().GetText(), kWhiteSpaceCharacters);
    id.type = mSubtypeSelector->mCurrentType;
    // Without a type from the selector, the subtype is looked up in the instrument's taxonomy. A
    // known subtype gives its type, which the selector then remembers; an unknown one gives
    // "Custom", which is not stored, so the next call looks it up again.
    if (id.type.empty())
    {
        const std::string* type = TypeOfSubtype(TaxonomyForInstrument(id.instrumentId), id.subtype);
        id.type = type != nullptr ? *type : "Custom";
        if (type != nullptr)
        {
            mSubtypeSelector->mCurrentType = *type;
            mSubtypeSelector->mPreviousType = *type;
        }
    }
    // Unlike the other texts, the comment is kept with its surrounding white space.
    id.comment = mCommentBox->GetText();
    // The lists the view offers replace their categories; the categories it
    // offers none for keep the sound's characteristics.
    for (const auto& [category, viewer] : mCharacteristicViewers)
        id.characteristics[category] = viewer->GetSelectedItems();
    // Another name or bank makes a new preset, which nobody has liked yet.
    if (id.name != sourceId.name || id.pack != sourceId.pack || id.isFactory != sourceId.isFactory)
        id.isFavorite = false;
    return id;
}

void PresetSavePopup::OnOkClicked()
{
    if (!IsBound())
        return;
    // An empty result means the save must not go on now, either because it was refused or because
    // a question is open.
    const std::optional<PresetDataId> id = GetCheckedSaveId();
    if (!id)
        return;
    // On this path the listener hears of the save before the closing. After an overwrite question
    // the order is reversed, because AskOverwrite closes the popup first.
    if (mListener != nullptr)
        mListener->OnSaveRequested(*id, true);
    Close();
}

// Returns true when the name is refused and the message is shown, and false when the save may go
// on.
bool PresetSavePopup::CheckBankName(const PresetDataId& id)
{
    const ReservedNameCheck check = CheckReservedBankName(*mPresetManager, id);
    if (check.accepted)
        return false;
    OpenMessagePopup(check.title, check.message, false);
    return true;
}

bool PresetSavePopup::CheckCaseOverwrite(const PresetDataId& id)
{
    // The file is there but the browser knows no preset of exactly this identity, as when "warm
    // pad" is typed and the disk, ignoring case, finds "Warm Pad". A preset known under the exact
    // identity passes here and is left to the overwrite question.
    if (!PresetFileExists(*mPresetManager, id) || PresetExists(id))
        return false;
    OpenMessagePopup("Overwriting (Case-Sensitive)",
                     "You are trying to update to an existing preset.\nOperation not permitted.", false);
    return true;
}

// Does not wait for the answer: the caller gets control back while the question is open, and the
// save continues in OnOverwriteConfirmed or the popup returns in OnOverwriteCanceled.
void PresetSavePopup::AskOverwrite(const std::string& message)
{
    Close();
    if (mMessagePopup == nullptr)
        return;
    // Becomes null if the popup is deleted while the question is open; the buttons then return
    // true without touching it.
    const juce::Component::SafePointer<PresetSavePopup> self(this);
    mMessagePopup->Reset(MessagePopup::kTypeSave);
    mMessagePopup->SetTitleLabelText("Save");
    mMessagePopup->SetMessage(message);
    mMessagePopup->SetButton(0, "Ok", [self] { return self == nullptr || self->OnOverwriteConfirmed(); },
                             {.visible = true, .closeOnClick = true});
    mMessagePopup->SetButton(1, "Cancel", [self] { return self == nullptr || self->OnOverwriteCanceled(); },
                             {.visible = true, .closeOnClick = true});
    mMessagePopup->Show();
}

bool PresetSavePopup::CheckFactoryOverwrite(const PresetDataId& id)
{
    // PresetExists comes last, so the browser is asked only when the cheaper conditions hold.
    if (mPresetManager == nullptr || !mPresetManager->IsSoundDesignMode() || sourceId.isFactory ||
        !PresetExists(id))
        return false;
    AskOverwrite(kFactoryOverwriteMessage);
    return true;
}

bool PresetSavePopup::ConfirmOverwrite(const PresetDataId& id)
{
    if (!PresetExists(id))
        return false;
    // Only sound design mode names the kind of bank, giving for example "already exists (USER)."
    const std::string suffix = mPresetManager->IsSoundDesignMode()
                                   ? std::string(" (") + (id.isFactory ? "FACTORY" : "USER") + ")"
                                   : "";
    AskOverwrite("The preset you chose already exists" + suffix +
                 ". Are you sure you want to overwrite it ? This operation cannot be reverted.");
    return true;
}

bool PresetSavePopup::OnOverwriteConfirmed()
{
    // Built again from the fields, which kept their text when the popup closed. The checks are not
    // repeated, as they would ask the same question once more.
    const PresetDataId id = BuildSaveId();
    if (mListener != nullptr)
        mListener->OnSaveRequested(id, true);
    return true;
}

bool PresetSavePopup::OnOverwriteCanceled()
{
    // Open rather than OpenForPreset, so the user finds the typed texts again and can change the
    // name. The identity built next serves only the log.
    Open();
    const PresetDataId id = BuildSaveId();
    BRENVIK_LOG("preset", kLogInfo, "save action canceled by the user to not overwrite another preset ",
                PresetDataId::ToString(id));
    return true;
}

bool PresetSavePopup::PresetExists(const PresetDataId& id)
{
    if (mPresetManager == nullptr)
        return false;
    // A std::runtime_error, such as from a manager without a browser controller, counts as not
    // existing. ConfirmOverwrite then asks nothing, while CheckCaseOverwrite still refuses if the
    // file is on disk.
    try
    {
        return mPresetManager->GetPresetBrowserController().PresetExists(id, true);
    }
    catch (const std::runtime_error&)
    {
        return false;
    }
}

} // namespace Brenvik::JuceBrenvikLib
