/*
 * Turns a popup menu into a one-name filter on the browser's preset list. Opening the menu stores
 * the bank and type names it shows; the id that comes back is decoded against those stored names,
 * becomes a selection in the controller's bank or type list, and the list is refiltered. A menu
 * must therefore have been built before a bank or type id can be applied. The filter mode
 * remembers which kind of choice was last made here and decides the ticks of the next menu.
 * Deleting takes a separate path through the message popup and changes neither the mode nor the
 * selections.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/SimpleBrowserToolbarPreset.h"

#include <memory>
#include <set>
#include <stdexcept>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/dialogs/IMessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr int32_t kSimpleBarInstrument = 51;
constexpr int32_t kSimpleBarAnyPackKind = 2;
constexpr PresetModeFilter kSimpleBarAnyMode = PresetModeFilter::kBoth;

// A std::set is ordered, so of several selected names the one that sorts first is returned:
// {"Dark", "Bright"} gives "Bright".
std::string FirstSelected(const std::set<std::string>& names)
{
    return names.empty() ? std::string() : *names.begin();
}

} // namespace

SimpleBrowserToolbarPreset* SimpleBrowserToolbarPreset::Create(const XmlNode* node, const std::string& name,
                                                               DeclarativeUI::SShared& shared,
                                                               IPresetManager* presetManager,
                                                               DeclarativeUI::UIBuilder* builder)
{
    // Without a builder the bar is created for slot 0.
    const uint32_t slot = builder != nullptr ? static_cast<uint32_t>(builder->GetSlotIndex()) : 0;
    auto toolbar = std::make_unique<SimpleBrowserToolbarPreset>(name, presetManager, shared.mStandalone,
                                                                shared.mHostFamily, slot);
    // The unique_ptr still owns the bar here, so an exception while reading attributes frees it.
    // After release() the caller owns it.
    toolbar->ReadAttributes(node, shared, builder);
    toolbar->mFilterMode = kAllPresets;
    return toolbar.release();
}

// Throws rather than returning null, so once it has returned, the preset manager is known to be
// non-null as well. ConfirmDeleteCurrent relies on that.
PresetBrowserController& SimpleBrowserToolbarPreset::RequireController() const
{
    IPresetManager* manager = GetPresetManager();
    if (manager == nullptr || !manager->BrowserHooks().HasPresetBrowser())
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return manager->GetPresetBrowserController();
}

juce::PopupMenu SimpleBrowserToolbarPreset::BuildFilterMenu()
{
    PresetBrowserController& controller = RequireController();
    // Kept in members because the choice arrives after this method has returned, and
    // ApplyFilterChoice indexes these same lists.
    mMenuBanks = controller.GetPackNames(kSimpleBarAnyPackKind, kSimpleBarAnyMode, kSimpleBarInstrument);
    mMenuTypes = controller.GetTypeNames(kSimpleBarAnyMode, {}, kSimpleBarAnyPackKind, kSimpleBarInstrument);
    const std::string bank = FirstSelected(controller.FilterLists().Banks().GetSelection());
    const std::string type = FirstSelected(controller.FilterLists().Types().GetSelection());

    juce::PopupMenu menu;
    // Also ticked when there are no names at all, since no other entry could then carry the tick.
    menu.addItem(kAllItem, "ALL", true,
                 mFilterMode == kAllPresets || (mMenuBanks.empty() && mMenuTypes.empty()));
    menu.addSeparator();
    // One counter runs through both submenus. With banks Bright, Dark, Mine and types Bass, Keys,
    // Pad, the banks get 2 to 4 and the types 5 to 7. ApplyFilterChoice undoes this arithmetic, so
    // the order and the starting id must change in both places.
    int id = kAllItem + 1;
    juce::PopupMenu banks;
    // The mode is tested along with the name, so a bank selected elsewhere in the browser gets no
    // tick here.
    for (const std::string& name : mMenuBanks)
        banks.addItem(id++, name, true, mFilterMode == kOneBank && name == bank);
    menu.addSubMenu("Banks", banks);
    juce::PopupMenu types;
    for (const std::string& name : mMenuTypes)
        types.addItem(id++, name, true, mFilterMode == kOneType && name == type);
    menu.addSubMenu("Types", types);
    if (HasInlineDelete())
    {
        // The id is negative, so it cannot collide with the rising ids of the names, however many
        // there are.
        menu.addItem(kDeleteItem, "Delete current");
        menu.addSeparator();
    }
    return menu;
}

void SimpleBrowserToolbarPreset::OpenPresetList()
{
    // Built before the button is switched on: if there is no controller this throws, and the
    // button is not left lit.
    juce::PopupMenu menu = BuildFilterMenu();
    auto* button = dynamic_cast<ButtonBase*>(GetChild(kPresetButton, true));
    juce::PopupMenu::Options options = juce::PopupMenu::Options().withMaximumNumColumns(5);
    if (button != nullptr)
    {
        // The button stays on while the menu is open; the menu's callback switches it off.
        button->SetToggleState(true);
        options = options.withTargetComponent(button).withMinimumWidth(button->getWidth());
    }
    // Shown without blocking: the name goes off and the choice applies
    // when the menu closes.
    const juce::Component::SafePointer<SimpleBrowserToolbarPreset> self(this);
    // The view may be torn down while the menu is open, so the button and the bar are each tracked
    // by a SafePointer, which turns null when its component is deleted.
    const juce::Component::SafePointer<juce::Component> name(button);
    menu.showMenuAsync(options,
                       [self, name](int result)
                       {
                           // Done before looking at the result, so a dismissed menu switches the
                           // button off too.
                           if (auto* nameButton = dynamic_cast<ButtonBase*>(name.getComponent()))
                               nameButton->SetToggleState(false);
                           if (self != nullptr)
                               DeclarativeUI::GuardCallback("SimpleBrowserToolbarPreset::OpenPresetList",
                                                            [&] { self->ApplyFilterChoice(result); });
                       });
}

void SimpleBrowserToolbarPreset::ApplyFilterChoice(int result)
{
    if (result == 0)
        return;
    // Every negative result is taken as the delete entry, not just kDeleteItem.
    if (result < 0)
    {
        ConfirmDeleteCurrent();
        return;
    }
    PresetBrowserController& controller = RequireController();
    SmartFilledController& banks = controller.FilterLists().Banks();
    SmartFilledController& types = controller.FilterLists().Types();
    const auto bankCount = static_cast<int>(mMenuBanks.size());
    const auto typeCount = static_cast<int>(mMenuTypes.size());
    if (result == kAllItem)
    {
        // Both lists are set without notification, and the single FilterPresetList call at the end
        // picks up the two changes together.
        banks.SetSelectedItems({}, false);
        types.SetSelectedItems({}, false);
        mFilterMode = kAllPresets;
    }
    else if (result - 2 < bankCount)
    {
        // The result is at least 2 here, and 2 is the first bank's id. With three banks, 3 gives
        // index 1, the second bank. The types are cleared so that one name alone is selected
        // across the two lists.
        banks.SetSelectedItems({mMenuBanks[static_cast<size_t>(result - 2)]}, false);
        types.SetSelectedItems({}, false);
        mFilterMode = kOneBank;
    }
    else if (result - 2 - bankCount < typeCount)
    {
        // The types follow the banks: with three banks, 6 gives 6 - 2 - 3 = 1, the second type.
        banks.SetSelectedItems({}, false);
        types.SetSelectedItems({mMenuTypes[static_cast<size_t>(result - 2 - bankCount)]}, false);
        mFilterMode = kOneType;
    }
    else
        return;
    // Reached only after a choice was applied; an id past both lists has returned above with the
    // selections and mode untouched.
    controller.FilterPresetList({.refilter = true, .revealCurrent = true});
}

void SimpleBrowserToolbarPreset::ConfirmDeleteCurrent()
{
    PresetBrowserController& controller = RequireController();
    IPresetManager& manager = *GetPresetManager();
    const PresetDataId id = GetShownId();
    // Factory presets can be deleted in sound design mode only. Otherwise the refusal is shown if
    // there is a popup, and the method ends either way.
    if (id.isFactory && !manager.IsSoundDesignMode())
    {
        if (IMessagePopup* popup = GetMessagePopup())
        {
            popup->Reset(IMessagePopup::kTypeDelete);
            popup->SetMessage("You are not allowed to delete the selected preset");
            popup->SetButton(0, "Ok", [] { return true; }, {.visible = true, .closeOnClick = true});
            popup->Show();
        }
        return;
    }
    // The path as it was when asked: a load meanwhile deletes nothing else.
    const std::string path = controller.FindPresetFilePath(id);
    const juce::Component::SafePointer<SimpleBrowserToolbarPreset> self(this);
    // The answer comes after this method has returned, so the callback holds its own copy of the
    // path and a SafePointer to the bar instead of references to locals.
    AskThen(IMessagePopup::kTypeDelete, "Delete Preset",
            "Are you sure you want to delete preset " + id.name + "?",
            [self, path]
            {
                if (self == nullptr)
                    return;
                PresetBrowserController& browser = self->RequireController();
                PresetBrowserModel* model = browser.GetModel();
                // The list is refiltered only when DeletePreset reports success. A missing model
                // or an empty path ends the request before anything is deleted.
                if (model != nullptr && !path.empty() &&
                    browser.DeletePreset(model->GetPresetKeyIdFromPath(path), path))
                    browser.FilterPresetList({.refilter = true, .revealCurrent = true});
            });
}

void SimpleBrowserToolbarPreset::onSmartComponentClicked(DeclarativeUI::SmartComponent* clicked,
                                                         const juce::MouseEvent& e)
{
    // The null test comes first because GetChild may find no name button, and a null click would
    // then compare equal to it.
    if (clicked != nullptr && clicked == GetChild(kPresetButton, true))
    {
        DeclarativeUI::GuardCallback("SimpleBrowserToolbarPreset::onSmartComponentClicked",
                                     [&] { OpenPresetList(); });
        return;
    }
    BrowserToolbarPreset::onSmartComponentClicked(clicked, e);
}

} // namespace Brenvik::JuceBrenvikLib
