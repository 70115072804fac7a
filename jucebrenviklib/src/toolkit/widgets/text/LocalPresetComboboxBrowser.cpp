/*
 * Runs a preset chooser whose menu is rebuilt from a fresh scan at each opening, shown without
 * blocking, and answered by a number that leads to a load, a save, a delete question or a signal.
 * Preset entries are numbered by list position plus one, factory presets first and user presets
 * after them, and the manager is addressed by the same position counted from zero. Browser and
 * entries share one record per opening, through which a click on a delete glyph turns the answer
 * from a load into a delete question. The selection is kept as a name and a position; the name
 * leads, and the next menu drops a position that no longer matches it. The manager has to be
 * linked before the final initialisation step, which also finds the two popups. A variant lets a
 * discrete parameter pick the target, and the entry class at the end paints one row.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/LocalPresetComboboxBrowser.h"
#include "jucebrenviklib/src/model/basics/ViewLayoutNames.h"
#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxIconItem.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// U+EA1C and U+E905 of the icon font: the save and the delete glyphs.
constexpr const char* kSaveAsIcon = "\xEE\xA8\x9C";
constexpr const char* kDeleteIcon = "\xEE\xA4\x85";
// Drawn in the text font when the icon font could not be loaded.
constexpr const char* kDeleteFallback = "\xC3\x97";
// Handed on as a C string, so BrandFontFile has to be null-terminated.
constexpr const char* kIconFont = FontFileNames::BrandFontFile.data();
// Compared with the whole preset name, so a preset of this name inside a folder does not count.
constexpr const char* kGlobalPreset = "Global";
constexpr int kSaveAsMaxLength = 256;
// Marks a menu colour attribute that is absent. Fully transparent black given as an attribute is
// therefore treated as absent too.
const juce::Colour kNotGiven(0x00000000u);
// Differs from kNotGiven in its colour channels, as juce::Colour compares all four. A hover colour
// equal to this one leaves an entry without any hover effect.
const juce::Colour kUnsetColour(0x00ffffffu);

// Looks a popup up by name and checks its type, so a layout that uses the name for another kind of
// component fails while loading and not at the first click. The pointer is not owned.
template <typename Popup> Popup* FindPopup(const DeclarativeUI::SShared& shared, const std::string& name)
{
    auto* popup = dynamic_cast<Popup*>(
        DeclarativeUI::UIBuilderUtils::GetRequiredComponent(shared, name, "localpresetcombobrowser", ""));
    if (popup == nullptr)
        BRENVIK_THROW("[localpresetcombobrowser] Mandatory component " + name + " has wrong type.");
    return popup;
}

} // namespace

LocalPresetComboboxBrowser::LocalPresetComboboxBrowser(const std::string& name) : ComboboxView(name)
{
}

LocalPresetComboboxBrowser::~LocalPresetComboboxBrowser() = default;

// The unique_ptr frees the browser if reading an attribute throws; release then hands ownership to
// the caller.
LocalPresetComboboxBrowser* LocalPresetComboboxBrowser::Create(const XmlNode* node, const std::string& name,
                                                               DeclarativeUI::SShared& shared)
{
    auto browser = std::make_unique<LocalPresetComboboxBrowser>(name);
    browser->ReadBrowserAttributes(node, shared);
    return browser.release();
}

void LocalPresetComboboxBrowser::ReadBrowserAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    // The view's own set-up comes before the browser's attributes.
    SetUpDropDown(node, shared);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    const auto readBool = [&](const char* attribute)
    { return XMLUtils::GetAttributeBool(attribute, node, style, false, constants); };
    // The last argument is the text used when the attribute is absent, which is how none-text
    // becomes "None" while the header and the custom entry stay empty and are left out of the
    // menu.
    const auto readText = [&](const char* attribute, const char* absent)
    { return XMLUtils::GetAttributeWithConstants(shared, attribute, "", node, style, absent); };

    mMenuTextColour =
        AColour::GetOptionalColourAttribute("browser-text-color", node, style, shared).value_or(kNotGiven);
    mMenuHoverColour =
        AColour::GetOptionalColourAttribute("browser-hover-color", node, style, shared).value_or(kNotGiven);
    mHeader = readText("browser-header", "");
    mNoneText = readText("none-text", "None");
    mShowPresetName = readBool("show-preset-name");
    mShowSave = readBool("show-save");
    mCustomItem = readText("custom-item", "");
    // A negative value becomes 0, so the cast to unsigned cannot wrap. The maximum passed along
    // also fits the 32 bits to which Target() narrows the value.
    mTarget = static_cast<uint64_t>(std::max<int64_t>(
        0, XMLUtils::GetOptionalAttributeWithMax<int64_t>("target-id", node, style, 0, constants,
                                                          std::numeric_limits<int32_t>::max())));
    mUseGlobal = readBool("use-global");
}

// ---- Drop-down ----

LocalPresetComboboxBrowser::BrowserMenu LocalPresetComboboxBrowser::BuildBrowserMenu()
{
    BrowserMenu content;
    // Made anew for each opening, so a delete request cannot carry over from an earlier menu.
    content.record = std::make_shared<MenuRecord>();
    MenuRecord& style = *content.record;
    juce::LookAndFeel& lookAndFeel = getLookAndFeel();
    style.font = lookAndFeel.getPopupMenuFont();
    style.text = lookAndFeel.findColour(juce::PopupMenu::textColourId);
    // An attribute wins over the look and feel; the same holds for the hover colour below.
    style.highlightedText = mMenuTextColour != kNotGiven
                                ? mMenuTextColour
                                : lookAndFeel.findColour(juce::PopupMenu::highlightedTextColourId);
    style.hover = mMenuHoverColour != kNotGiven
                      ? mMenuHoverColour
                      : lookAndFeel.findColour(juce::PopupMenu::highlightedBackgroundColourId);
    // Row height is 1.4 times the font height, scaled by the typeface's points factor and rounded:
    // a height of 20 with a factor of 0.75 gives 21.
    style.itemHeight = static_cast<int>(
        std::lround(style.font.getHeight() * 1.4f * style.font.getTypefacePtr()->getHeightToPointsFactor()));

    // Needs a linked manager, which ShowBrowserMenu checks. The rescan comes before the lists and
    // the current position are read, so that numbers and names below belong to the same state.
    mManager->RefreshPresetList();
    juce::PopupMenu& menu = content.menu;
    if (!mHeader.empty())
        menu.addSectionHeader(mHeader);
    // The rescan, a deletion or a change of target may have left the position on another preset.
    // If its name is no longer mCurrentName, no entry is marked and "Save" is disabled.
    if (mCurrentIndex != -1 &&
        mManager->GetPresetNameFromIdx(static_cast<uint32_t>(mCurrentIndex)) != mCurrentName)
        mCurrentIndex = -1;

    // Starts at 1 because the menu answers 0 when dismissed. With 3 factory and 2 user presets the
    // entries get 1 to 5, "Save" 6, "Save As" 7 and the custom entry 8, or 6 when saving is not
    // shown. The counter has to run on across both lists, since an answer minus one is used as the
    // manager's position.
    int counter = 1;
    std::string lastFolder;
    for (const std::string& name : mManager->GetFactoryPresets())
        AddPresetEntry(content, counter++, name, false, lastFolder);
    menu.addSeparator();
    // Forgets the last factory folder, so a user folder of the same name still gets its own
    // header.
    lastFolder.clear();
    for (const std::string& name : mManager->GetUserPresets())
        AddPresetEntry(content, counter++, name, true, lastFolder);

    if (mShowSave)
    {
        menu.addSeparator();
        content.saveId = counter++;
        content.saveAsId = counter++;
        const auto factoryCount = static_cast<int32_t>(mManager->GetFactoryPresetCount());
        // Only a user preset can be overwritten in place: with 3 factory presets "Save" is active
        // from position 3 on. With no selection the position is -1, which disables it even when
        // there are no factory presets.
        menu.addItem(content.saveId, "Save", mCurrentIndex >= factoryCount, false);
        menu.addItem(content.saveAsId, "Save As", true, false);
    }
    if (!mCustomItem.empty())
    {
        menu.addSeparator();
        content.customId = counter++;
        menu.addItem(content.customId, mCustomItem, true, false);
    }
    menu.setLookAndFeel(&lookAndFeel);
    return content;
}

// Adds one preset under a header for its folder. lastFolder carries the folder from one call to
// the next, so the header appears once for a run of neighbours and the list should keep the
// presets of a folder together.
void LocalPresetComboboxBrowser::AddPresetEntry(BrowserMenu& menu, int counter, const std::string& name,
                                                bool inUserList, std::string& lastFolder)
{
    std::string shown = name;
    bool deletable = inUserList;
    // Splits at the first slash only: "Pads/Warm" shows "Warm" under the header "Pads", and
    // "Pads/Soft/Air" shows "Soft/Air" under the same header.
    if (const size_t slash = name.find('/'); slash != std::string::npos)
    {
        const std::string folder = name.substr(0, slash);
        shown = name.substr(slash + 1);
        if (folder != lastFolder)
        {
            menu.menu.addSectionHeader(folder);
            lastFolder = folder;
        }
    }
    else if (mUseGlobal && inUserList && name == kGlobalPreset)
    {
        // The global preset is the product's own: it can be overwritten,
        // never removed.
        deletable = false;
    }
    // The counter is one above the position, so entry 4 is marked when mCurrentIndex is 3.
    const bool current = mCurrentIndex == counter - 1;
    auto item = std::make_unique<LocalPresetPopupItem>(shown, deletable, current, menu.record);
    // The extra 50 scaled pixels leave room for the left margin and the delete glyph: a text 80.3
    // wide at scale 1 gives 81 + 50 = 131.
    const int width = static_cast<int>(std::ceil(menu.record->font.getStringWidthFloat(shown))) +
                      static_cast<int>(50.0f * GetScale());
    menu.menu.addCustomItem(counter,
                            std::make_unique<PopupItemHolder<LocalPresetPopupItem>>(std::move(item), width,
                                                                                    menu.record->itemHeight),
                            nullptr, shown);
}

bool LocalPresetComboboxBrowser::ShowBrowserMenu()
{
    if (mManager == nullptr)
        return false;
    // Shared with the callback, which needs the command numbers and the record after this method
    // has returned.
    auto content = std::make_shared<BrowserMenu>(BuildBrowserMenu());
    // Asynchronous: the host's loop keeps running while the menu is open;
    // a browser that went meanwhile takes no answer.
    const juce::Component::SafePointer<LocalPresetComboboxBrowser> self(this);
    juce::PopupMenu menu = content->menu;
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                       [self, content](int result)
                       {
                           if (self == nullptr)
                               return;
                           DeclarativeUI::GuardCallback("LocalPresetComboboxBrowser::ApplyMenuResult",
                                                        [&] { self->ApplyMenuResult(result, *content); });
                       });
    return true;
}

// Turns the menu's number into an action. Numbers of commands that were not added stay at
// kNoItemId, which no counted entry reaches, so the comparisons below need no extra flag.
void LocalPresetComboboxBrowser::ApplyMenuResult(int result, const BrowserMenu& menu)
{
    // The request is read and cleared before any return, so that one answer uses it up, even a
    // dismissed one.
    const bool deleteRequested = menu.record != nullptr && menu.record->deleteRequested;
    if (menu.record != nullptr)
        menu.record->deleteRequested = false;
    if (result <= 0 || mManager == nullptr)
        return;
    // The commands are tested before any position is computed: their numbers lie above the last
    // preset and would otherwise be taken for positions outside the list.
    if (result == menu.saveId)
    {
        // Overwrites without asking, as the entry is active only while a user preset is current.
        SavePresetAs(mCurrentName, false);
        return;
    }
    if (result == menu.saveAsId)
    {
        OpenSaveAs();
        return;
    }
    if (result == menu.customId)
    {
        // The signal exists only if it was registered; otherwise the entry does nothing.
        if (mCustomItemSignal != nullptr)
            (*mCustomItemSignal)();
        return;
    }
    if (deleteRequested)
    {
        AskDelete(result - 1);
        return;
    }
    // On failure the position and the name shown stay those of the preset chosen before.
    if (!mManager->LoadPreset(static_cast<uint32_t>(result - 1), Target()))
    {
        ShowError();
        return;
    }
    mCurrentIndex = result - 1;
    // Taken before the name is updated, so that the check below notices if the widget went during
    // that call, before its members are read.
    const juce::Component::SafePointer<LocalPresetComboboxBrowser> self(this);
    UpdateDisplayedName(false);
    // Sends 1 when the target now carries the global preset and 0 for any other, whether or not
    // use-global is set.
    if (self != nullptr && mGlobalPresetSignal != nullptr && mManager != nullptr)
        (*mGlobalPresetSignal)(mManager->GetTargetPresetName(Target()) == kGlobalPreset ? 1 : 0);
}

void LocalPresetComboboxBrowser::OpenSaveAs()
{
    if (mTextInputPopup == nullptr)
        return;
    // The popup answers later, when the browser may be gone; the callback then does nothing and
    // still returns true. A typed name must not replace an existing preset, hence the refusal
    // flag, unlike "Save".
    const juce::Component::SafePointer<LocalPresetComboboxBrowser> self(this);
    mTextInputPopup->Show(
        [self](const std::string& text)
        {
            if (self != nullptr)
                self->SavePresetAs(text, true);
            return true;
        },
        mCurrentName, "Save As", kSaveAsIcon, kSaveAsMaxLength);
    // The qualified call picks the base's Show without arguments, next to the overload used above.
    mTextInputPopup->IMessagePopup::Show();
}

// Stores what is to be deleted and asks; the deletion itself happens in DeletePendingPreset when
// "Ok" is clicked.
void LocalPresetComboboxBrowser::AskDelete(int32_t position)
{
    if (mMessagePopup == nullptr)
        return;
    const auto factoryCount = static_cast<int32_t>(mManager->GetFactoryPresetCount());
    const std::vector<std::string>& users = mManager->GetUserPresets();
    mPendingDeleteIndex = position;
    // Keeps a copy of the name, because the position may mean another preset by the time of the
    // answer. With 3 factory presets, position 4 is user entry 1. A position outside the user list
    // leaves the name empty, which DeletePendingPreset refuses.
    mPendingDeleteName =
        position >= factoryCount && position - factoryCount < static_cast<int32_t>(users.size())
            ? users[static_cast<size_t>(position - factoryCount)]
            : std::string();
    mMessagePopup->Reset(IMessagePopup::kTypeDelete);
    mMessagePopup->SetMessage("Are you sure you want to remove this preset ?");
    const juce::Component::SafePointer<LocalPresetComboboxBrowser> self(this);
    mMessagePopup->SetButton(0, "Ok", [self] { return self != nullptr && self->DeletePendingPreset(); },
                             {.visible = true, .closeOnClick = true});
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    mMessagePopup->Show();
}

bool LocalPresetComboboxBrowser::DeletePendingPreset()
{
    // The stored position only tells that a question was asked; the name decides what is deleted.
    if (mPendingDeleteIndex < 0 || mManager == nullptr)
        return false;
    // The question is answered later: the folder may have changed since.
    mManager->RefreshPresetList();
    const int32_t user = UserPosition(mPendingDeleteName);
    if (mPendingDeleteName.empty() || user < 0)
    {
        ShowError(LocalPresetManager::kFileNotFound);
        return false;
    }
    // Back from a place in the user list to the manager's numbering: 3 factory presets and user
    // entry 1 give 4.
    const auto position =
        static_cast<uint32_t>(mManager->GetFactoryPresetCount()) + static_cast<uint32_t>(user);
    if (mManager->DeletePreset(position))
        return true;
    ShowError();
    return false;
}

// The code is the index into the table, so the order of the messages has to follow the manager's
// error codes: 6 gives the message about an existing preset. Codes outside 0 to 10 give an empty
// text.
std::string LocalPresetComboboxBrowser::ErrorMessage(int32_t code)
{
    static const char* const kMessages[] = {"No error.",
                                            "Could not load/save parameters.",
                                            "File not found.",
                                            "Could not open file.",
                                            "Corrupted file.",
                                            "Could not read file.",
                                            "Preset already existing. Please choose another name.",
                                            "Could not create file.",
                                            "Invalid file name.",
                                            "Could not write in file.",
                                            "Removing factory presets is not allowed."};
    return code >= 0 && code <= 10 ? kMessages[code] : std::string();
}

void LocalPresetComboboxBrowser::ShowError(int32_t code)
{
    if (mMessagePopup == nullptr)
        return;
    // A negative code asks for the manager's last error, so the call has to follow the failed
    // operation before another one can replace that error.
    if (code < 0)
        code = mManager != nullptr ? mManager->GetLastError() : LocalPresetManager::kNoError;
    mMessagePopup->Reset(IMessagePopup::kTypeError);
    mMessagePopup->SetMessage(ErrorMessage(code));
    mMessagePopup->SetButton(0, "Ok", [] { return true; }, {.visible = true, .closeOnClick = true});
    mMessagePopup->Show();
}

// ---- Names ----

int32_t LocalPresetComboboxBrowser::UserPosition(const std::string& name) const
{
    const std::vector<std::string>& users = mManager->GetUserPresets();
    const auto found = std::find(users.begin(), users.end(), name);
    return found == users.end() ? -1 : static_cast<int32_t>(found - users.begin());
}

// Takes the name the manager holds for the target and stores it even when it is empty.
void LocalPresetComboboxBrowser::UpdateDisplayedName(bool targetChanged)
{
    if (mManager == nullptr)
        return;
    std::string name = mManager->GetTargetPresetName(Target());
    // The selected position stands in for a missing name only while the target is the same. After
    // a change of target it belongs to the former one, so the name stays empty and the none text
    // shows.
    if (!targetChanged && name.empty() && mCurrentIndex != -1)
        name = mManager->GetPresetNameFromIdx(static_cast<uint32_t>(mCurrentIndex));
    mCurrentName = name;
    DisplayName(name);
}

void LocalPresetComboboxBrowser::DisplayName(const std::string& name)
{
    if (!mShowPresetName)
        return;
    std::string text = name.empty() ? mNoneText : name;
    SetDisplayedText(text);
}

// The manager's notice that a target has another preset. Notices for other targets are ignored,
// and the position is derived again from the name.
void LocalPresetComboboxBrowser::OnPresetNameChanged(uint32_t target, const std::string& name)
{
    if (target != mTarget || mManager == nullptr)
        return;
    mCurrentName = name;
    const std::vector<std::string>& factory = mManager->GetFactoryPresets();
    // Factory presets are searched first, so a name found in both lists marks the factory entry. A
    // name in neither list is still shown, with no position.
    if (const auto found = std::find(factory.begin(), factory.end(), name); found != factory.end())
        mCurrentIndex = static_cast<int32_t>(found - factory.begin());
    else if (const int32_t user = UserPosition(name); user >= 0)
        mCurrentIndex = static_cast<int32_t>(factory.size()) + user;
    else
        mCurrentIndex = -1;
    DisplayName(name);
}

void LocalPresetComboboxBrowser::SavePresetAs(const std::string& name, bool refuseExisting)
{
    if (mManager == nullptr)
        return;
    // The manager refuses names that would leave the user folder.
    if (!mManager->SavePreset(name, Target(), refuseExisting))
    {
        ShowError();
        return;
    }
    // The saved preset becomes the current one if the user list holds it; otherwise the old
    // position is kept.
    if (const int32_t user = UserPosition(name); user >= 0)
        mCurrentIndex = static_cast<int32_t>(mManager->GetFactoryPresetCount()) + user;
    UpdateDisplayedName(false);
}

// ---- Slots ----

bool LocalPresetComboboxBrowser::LoadPosition(int32_t position)
{
    // Failure is reported by the return value alone: unlike a choice in the menu, this opens no
    // popup.
    return mManager != nullptr && position >= 0 &&
           mManager->LoadPreset(static_cast<uint32_t>(position), Target());
}

void LocalPresetComboboxBrowser::Step(int32_t direction)
{
    if (mManager == nullptr)
        return;
    const auto count = static_cast<int32_t>(mManager->GetPresetCount());
    if (count <= 0)
        return;
    // Wraps at both ends: with 5 presets, next goes from 4 to 0 and previous from 0 to 4. From no
    // selection (-1), next starts at 0. Adding count keeps the operand of % from going negative at
    // position 0.
    mCurrentIndex = direction > 0 ? (mCurrentIndex + 1) % count : (count + mCurrentIndex - 1) % count;
    LoadPosition(mCurrentIndex);
    UpdateDisplayedName(false);
}

void LocalPresetComboboxBrowser::SaveGlobal()
{
    if (!mUseGlobal || mManager == nullptr)
        return;
    // An existing global preset is overwritten.
    SavePresetAs(kGlobalPreset, UserPosition(kGlobalPreset) < 0);
}

void LocalPresetComboboxBrowser::LoadGlobal()
{
    if (!mUseGlobal || mManager == nullptr)
        return;
    // Searches the user list only, so a factory preset named "Global" is not loaded. Without a
    // global preset nothing happens.
    if (const int32_t user = UserPosition(kGlobalPreset); user >= 0)
        LoadPosition(static_cast<int32_t>(mManager->GetFactoryPresetCount()) + user);
}

void LocalPresetComboboxBrowser::Unselect()
{
    // Cleared before the name is updated, as UpdateDisplayedName would otherwise fall back to the
    // name at the old position.
    mCurrentIndex = -1;
    if (mManager != nullptr)
        mManager->SetTargetPresetName(Target(), "");
    UpdateDisplayedName(false);
}

bool LocalPresetComboboxBrowser::RegisterSlotImpl(const std::string& name)
{
    using Call = void (*)(LocalPresetComboboxBrowser&);
    // Lambdas without captures convert to plain function pointers, so the table can be static and
    // shared by all browsers; the instance comes in as the argument.
    static const std::pair<const char*, Call> kSlots[] = {
        {"UnselectPreset", [](LocalPresetComboboxBrowser& b) { b.Unselect(); }},
        {"CloseSavePopup",
         [](LocalPresetComboboxBrowser& b)
         {
             if (b.mTextInputPopup != nullptr)
                 b.mTextInputPopup->Hide();
         }},
        {"ReloadCurrentPreset",
         [](LocalPresetComboboxBrowser& b)
         {
             if (b.mCurrentIndex != -1)
                 b.LoadPosition(b.mCurrentIndex);
         }},
        {"SaveGlobal", [](LocalPresetComboboxBrowser& b) { b.SaveGlobal(); }},
        {"LoadGlobal", [](LocalPresetComboboxBrowser& b) { b.LoadGlobal(); }},
        {"SetNextItem", [](LocalPresetComboboxBrowser& b) { b.Step(1); }},
        {"SetPreviousItem", [](LocalPresetComboboxBrowser& b) { b.Step(-1); }},
    };
    for (const auto& [slot, call] : kSlots)
    {
        if (name != slot)
            continue;
        const juce::Component::SafePointer<LocalPresetComboboxBrowser> self(this);
        const std::string where = "LocalPresetComboboxBrowser::" + name;
        // The slot may be called after the browser is gone, hence the weak pointer. The function
        // pointer and the label are copied into the callback, as the locals end with this call.
        RegisterSlot(name, e_void_void,
                     std::function<void()>(
                         [self, call = call, where]
                         {
                             if (self != nullptr)
                                 DeclarativeUI::GuardCallback(where.c_str(), [&] { call(*self); });
                         }));
        return true;
    }
    // Names not in the table are left to the combo box.
    return ComboboxView::RegisterSlotImpl(name);
}

bool LocalPresetComboboxBrowser::RegisterSignalImpl(const std::string& name)
{
    if (name == "CustomItemClicked")
    {
        // Created on registration only, which is why the senders test for null. The browser keeps
        // ownership and registers a plain pointer.
        mCustomItemSignal = std::make_unique<boost::signals2::signal<void()>>();
        RegisterSignal(name, e_void_void, mCustomItemSignal.get());
        return true;
    }
    if (name == "GlobalPresetClicked")
    {
        mGlobalPresetSignal = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal(name, e_void_int, mGlobalPresetSignal.get());
        return true;
    }
    return ComboboxView::RegisterSignalImpl(name);
}

// ---- Toolkit and builder hooks ----

void LocalPresetComboboxBrowser::mouseDown(const juce::MouseEvent& e)
{
    // The component's own mouse-down signal is not sent: the press opens
    // the drop-down only.
    if (!isEnabled() && !GetReactToMouseWhenDisabled())
        return;
    ShowBrowserMenu();
    // Showing the menu returns at once, so this runs while it is open and not after the choice.
    mouseExit(e);
}

void LocalPresetComboboxBrowser::UpdateAfterChildrenLoading()
{
    // The selection is cleared before the base class does its part, so that it starts with none.
    mCurrentName.clear();
    mCurrentIndex = -1;
    ComboboxView::UpdateAfterChildrenLoading();
}

void LocalPresetComboboxBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    // The manager has to link itself before this step; a layout without one is refused here.
    if (mManager == nullptr)
        BRENVIK_THROW("Local Preset Combo Browser : no manager linked.");
    // Until these lookups have run both pointers are null, and the save, delete and error dialogs
    // do nothing.
    mTextInputPopup = FindPopup<TextInputPopup>(shared, std::string(PopupNames::TextInputPopupTitle));
    mMessagePopup = FindPopup<MessagePopup>(shared, "MessagePopup");
    UpdateDisplayedName(false);
}

// ---- Controlled variant ----

LocalPresetComboboxBrowserControlled::LocalPresetComboboxBrowserControlled(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : LocalPresetComboboxBrowser(name), IViewControlled(generator, {paramId}, this)
{
}

LocalPresetComboboxBrowserControlled::~LocalPresetComboboxBrowserControlled() = default;

LocalPresetComboboxBrowserControlled*
LocalPresetComboboxBrowserControlled::Create(const XmlNode* node, const std::string& name,
                                             DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    auto browser = std::make_unique<LocalPresetComboboxBrowserControlled>(
        name, shared.mGenerator,
        RequireFirstParamId(parameters, "localpresetcombobrowser_controlled " + name));
    // HasController is tested first, as the second test needs a controller to ask. A throw here
    // still frees the browser.
    if (!browser->HasController() || !browser->GetParameterControllerAt(0).IsDiscrete())
        BRENVIK_THROW("Local Preset Combo Browser Controlled: parameter must be discrete.");
    browser->ReadBrowserAttributes(node, shared);
    if (const XmlAttribute* offset = XMLUtils::GetAttribute("target-id-offset", node, nullptr))
    {
        const std::string text(ValueOf(offset));
        try
        {
            // std::stoi throws both for text without a leading number and for a value beyond int;
            // either way the error names the widget and the text.
            browser->mTargetOffset = static_cast<int32_t>(std::stoi(text));
        }
        catch (const std::exception&)
        {
            BRENVIK_THROW("localpresetcombobrowser_controlled " + name + ": target-id-offset '" + text +
                          "' is not a number");
        }
    }
    // The target the parameter selects already; its name shows once the
    // manager has linked itself.
    browser->UpdateViewFromModel(-1);
    return browser.release();
}

void LocalPresetComboboxBrowserControlled::UpdateViewFromModel(int32_t)
{
    if (!HasController())
        return;
    // With an offset of 2, item 5 selects target 3, while items 2, 1 and 0 all select target 0.
    // The argument is not used: any change reads the one parameter again.
    const int32_t index = GetParameterControllerAt(0).GetDiscreteIndex() - mTargetOffset;
    const uint64_t target = index < 1 ? 0 : static_cast<uint64_t>(index);
    // Compared before SetTarget overwrites the old value. The result keeps the former target's
    // preset name from being shown for the new target.
    const bool changed = target != GetTarget();
    SetTarget(target);
    UpdateDisplayedName(changed);
}

// ---- Menu entry ----

LocalPresetPopupItem::LocalPresetPopupItem(const std::string& text, bool deletable, bool current,
                                           std::shared_ptr<LocalPresetComboboxBrowser::MenuRecord> record)
    : SmartComponent(text), mDeletable(deletable), mIsCurrent(current), mRecord(std::move(record))
{
    // A missing icon font must not keep the menu from opening: the error is logged and the entry
    // draws the fallback sign.
    try
    {
        mIconFont = CSingleton<AFont>::GetInstance()->GetFont(kIconFont);
        mHasIconFont = true;
    }
    catch (const CException& error)
    {
        BRENVIK_LOG("gui", kLogError, "LocalPresetPopupItem ", text, ": ", error.what());
    }
    // The record is read without a test, so it must not be null.
    GetTextPart().SetFont(mRecord->font);
    SetTextColour(mRecord->text);
    mHighlightedTextColour = mRecord->highlightedText;
    // Without a hover colour mHoverColour stays fully transparent, so the highlight fill paints
    // nothing and no repaint on mouse activity is needed.
    if (mRecord->hover != kUnsetColour)
    {
        mHoverColour = mRecord->hover;
        SetRepaintsOnMouseActivity(true);
    }
    if (current)
    {
        // A sixth of the way from the hover colour to white.
        const auto lighten = [](juce::uint8 c)
        { return static_cast<juce::uint8>(255.0 - (255.0 - static_cast<double>(c)) * 0.8333333); };
        // Each channel moves towards white while the alpha is kept: 135 becomes 155 and 255 stays
        // 255. A transparent hover colour thus gives a transparent background.
        const juce::Colour hover = mRecord->hover;
        mBackgroundColour = juce::Colour(lighten(hover.getRed()), lighten(hover.getGreen()),
                                         lighten(hover.getBlue()), hover.getAlpha());
    }
}

LocalPresetPopupItem::~LocalPresetPopupItem() = default;

// Asks the menu's holder around this entry. With any other parent, or none, the answer is false.
bool LocalPresetPopupItem::IsHighlighted() const
{
    const auto* holder = dynamic_cast<const juce::PopupMenu::CustomComponent*>(getParentComponent());
    return holder != nullptr && holder->isItemHighlighted();
}

// The zone starts beyond 85 percent of the width: in an entry 210 wide the limit is 178.5, so x
// counts from 179 on. It is computed apart from the glyph's box in DrawBackground, so the two
// should be changed together.
void LocalPresetPopupItem::mouseDown(const juce::MouseEvent& e)
{
    // The right-hand glyph asks for deletion; the menu still answers with
    // the entry, and the browser asks for a confirmation instead of loading.
    if (mDeletable && mRecord != nullptr &&
        static_cast<float>(juce::roundToInt(e.position.x)) > 0.85f * getWidth())
        mRecord->deleteRequested = true;
}

// Paints the whole entry, text and glyph included. The highlight wins over the mark of the current
// entry, and both use the highlighted text colour.
void LocalPresetPopupItem::DrawBackground(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const bool highlighted = IsHighlighted();
    if (highlighted)
    {
        g.setColour(mHoverColour);
        g.fillRect(getLocalBounds());
    }
    else if (mIsCurrent)
    {
        g.setColour(mBackgroundColour);
        g.fillRect(getLocalBounds());
    }

    // A one pixel border is left on each side. For 210 by 24 the inner size is 208 by 22, the left
    // margin 5 * 22 / 4 = 27 and the right part 3 + 25 = 28, which leaves 153 for the text. The
    // limits keep every width from going negative in a very small entry.
    const int innerW = std::max(w - 2, 0);
    const int innerH = std::max(h - 2, 0);
    const int left = std::min(innerW, 5 * innerH / 4);
    const int right = std::min(innerW - left, mDeletable ? 3 + static_cast<int>(0.12 * w) : 3);
    g.setFont(GetTextPart().GetFont());
    g.setColour(highlighted || mIsCurrent ? mHighlightedTextColour : GetCurrentTextColour());
    // The component's name is the preset's text, without its folder. It is fitted into a single
    // line.
    g.drawFittedText(getName(), left + 1, 1, innerW - left - right, innerH, juce::Justification::centredLeft,
                     1);
    if (mDeletable)
    {
        // Without the icon font a multiplication sign stands for the glyph,
        // never an empty box.
        const juce::Font font = mHasIconFont ? mIconFont : GetTextPart().GetFont();
        g.setFont(font.withHeight(0.75f * static_cast<float>(h)));
        // The box starts where the text ends: for a width of 210 it runs from 208 - 28 + 1 = 181
        // over 28 pixels.
        g.drawText(juce::String::fromUTF8(mHasIconFont ? kDeleteIcon : kDeleteFallback), innerW - right + 1,
                   1, right, innerH, juce::Justification::centred, false);
    }
}

} // namespace Brenvik::JuceBrenvikLib
