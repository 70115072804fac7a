/*
 * Shows a preset's name and lets the user change it through a menu, by stepping, or by saving
 * under a new id. The menu's answer and a step both end in TakeChoice, which stores and announces
 * the selection and, when the loader is bound to the current preset, asks the manager to load it.
 * The manager reports back through the listener calls, which refresh the text and its changed
 * mark. The selection is kept in the popup menu object, not in a second copy. Signals and text
 * changes can run code that deletes the loader, so methods check a SafePointer before they touch
 * members again.
 */
#include "jucebrenviklib/src/toolkit/Preset/PresetLoaderComponent.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/PresetLoaderKeys.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kCurrentPresetAttribute = "current-preset";

} // namespace

// An attribute is looked for on the node and in its predefined style, with the default given here
// if neither has it. The caller takes ownership of the returned pointer; until release the
// unique_ptr frees the loader if a step throws.
PresetLoaderComponent* PresetLoaderComponent::Create(const XmlNode* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared,
                                                     IPresetManager* presetManager)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    const auto mode = static_cast<int32_t>(ReadLoaderMode(node, style));
    const bool displayMultiChild =
        XMLUtils::GetAttributeBool(LoaderAttributes::kDisplayMultiChild, node, style, true, constants);
    const bool displayPresetName =
        XMLUtils::GetAttributeBool(LoaderAttributes::kDisplayPresetName, node, style, true, constants);
    const bool current = XMLUtils::GetAttributeBool(kCurrentPresetAttribute, node, style, false, constants);
    auto loader = std::make_unique<PresetLoaderComponent>(name, presetManager, mode, displayMultiChild);
    // Must precede the binding, which shows the current preset's name at once if this flag allows
    // it.
    loader->mDisplayPresetName = displayPresetName;
    if (current)
        loader->BindToCurrentPreset();
    return loader.release();
}

PresetLoaderComponent::PresetLoaderComponent(const std::string& name, IPresetManager* presetManager,
                                             int32_t mode, bool displayMultiChild)
    : SmartComponent(name), mPopupMenu(presetManager, mode, displayMultiChild), mPresetManager(presetManager),
      mOpenPopupSignal(std::make_unique<boost::signals2::signal<void(const std::string&)>>()),
      mNameHoveredSignal(std::make_unique<boost::signals2::signal<void(const std::string&)>>())
{
    RegisterSignal(LoaderSignals::kOpenPopup, e_void_string, mOpenPopupSignal.get());
    RegisterSignal(LoaderSignals::kCurrentPresetNameHovered, e_void_string, mNameHoveredSignal.get());
    // Listeners hear of the click before the menu opens.
    SetClickOnMouseDown(true);
}

PresetLoaderComponent::~PresetLoaderComponent()
{
    // Mirrors BindToCurrentPreset: only a bound loader with a manager was added as listener.
    if (mBoundToCurrentPreset && mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
}

void PresetLoaderComponent::BindToCurrentPreset()
{
    // Set first, because OnPresetLoaded returns at once while the flag is off. Without a manager
    // the loader counts as bound but has nothing to show or load.
    mBoundToCurrentPreset = true;
    if (mPresetManager == nullptr)
        return;
    mPresetManager->AddListener(this);
    OnPresetLoaded();
}

// id may refer to the menu's own selection, as it does when ChoiceMade is the origin. The first
// assignment is then a self-assignment, and id must not be read once the loader has been deleted.
void PresetLoaderComponent::SetPresetId(const PresetDataId& id, bool notify)
{
    mPopupMenu.mSelectedPreset = id;
    const juce::Component::SafePointer<PresetLoaderComponent> self(this);
    if (mDisplayPresetName)
        SetText(id.name);
    // Changing the text can lead to the loader's deletion; nothing below may run then.
    if (self == nullptr)
        return;
    repaint();
    // Kept last, since a handler may delete the loader and no member is touched afterwards.
    if (notify && mComponentChangedSignal != nullptr)
        (*mComponentChangedSignal)(getName().toStdString());
}

// Works from the text now shown rather than from the stored name, so a text set by someone else is
// kept. Only an empty text is rebuilt from the selection. Without a manager the preset counts as
// unmodified.
void PresetLoaderComponent::RefreshModifiedMarker()
{
    if (mDisplayPresetName)
    {
        const bool modified = mPresetManager != nullptr && mPresetManager->IsCurrentPresetModified();
        const std::string current = GetDrawableText();
        if (current.empty())
            SetText(mPopupMenu.mSelectedPreset.name + (modified ? std::string(ModifiedPresetMarker) : ""));
        else
            SetText(WithModifiedPresetMarker(current, modified));
    }
    repaint();
}

void PresetLoaderComponent::PostInitFromXML(const XmlNode* node, const XmlNode* style,
                                            DeclarativeUI::SShared& shared)
{
    SmartComponent::PostInitFromXML(node, style, shared);
    // For an unbound loader this returns at once and the text from the XML stays.
    OnPresetLoaded();
}

void PresetLoaderComponent::OnPresetLoaded()
{
    if (!mBoundToCurrentPreset || mPresetManager == nullptr)
        return;
    // The function is tested before the call, as calling an empty std::function throws.
    if (const PresetDataId* pending = mPendingChoice ? mPendingChoice() : nullptr)
    {
        // No changed mark here: the manager's modified state belongs to the loaded preset, not to
        // the one still pending.
        SetPresetId(*pending, /*notify=*/false);
        return;
    }
    // Writes the plain name first; the refresh then adds the mark to that text. In the other order
    // the name would overwrite the mark.
    SetPresetId(mPresetManager->GetCurrentPreset().id, false);
    RefreshModifiedMarker();
}

void PresetLoaderComponent::OnPresetModified(const PresetDataId& /*id*/, int32_t /*child*/,
                                             int32_t /*subChild*/)
{
    // The arguments are not needed, because the refresh asks the manager for the current state.
    if (mBoundToCurrentPreset && !mChangesShownByOwner)
        RefreshModifiedMarker();
}

bool PresetLoaderComponent::OpenPresetMenu()
{
    // The answer arrives after this method has returned, possibly when the loader is gone, so the
    // callback holds a SafePointer instead of this.
    const juce::Component::SafePointer<PresetLoaderComponent> self(this);
    try
    {
        return mPopupMenu.ShowPopupMenu(PresetPopupMenu::kPackLayout,
                                        [self](int32_t chosen)
                                        {
                                            if (self != nullptr)
                                                DeclarativeUI::GuardCallback(
                                                    "PresetLoaderComponent::ChoiceMade",
                                                    [&] { self->ChoiceMade(chosen); });
                                        });
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "[", getName().toStdString(),
                    "] the preset menu cannot open: ", error.what());
        return false;
    }
}

void PresetLoaderComponent::ChoiceMade(int32_t chosen)
{
    // The menu has already stored the selection by now. Zero or a negative result means nothing
    // was picked and leaves the loader as it is.
    if (chosen >= 1)
        TakeChoice(mPopupMenu.mSelectedPreset, mPopupMenu.mSelectedChildIndex);
}

void PresetLoaderComponent::TakeChoice(const PresetDataId& id, int32_t child)
{
    const juce::Component::SafePointer<PresetLoaderComponent> self(this);
    // Announced before it is loaded, so listeners know the choice when the load reports back. A
    // handler may delete the loader, hence the check that follows.
    SetPresetId(id, true);
    if (self == nullptr || !mBoundToCurrentPreset || mPresetManager == nullptr)
        return;
    // A failed load is only logged here; the selection made above is not taken back.
    if (!mPresetManager->LoadChosenPreset(id, child))
        BRENVIK_LOG("preset", kLogError, "The chosen preset could not be loaded: ", id.name, " (", id.pack,
                    ")");
}

// Fetches the shown preset's bank, drops what cannot be stepped to, finds the shown preset in it
// and takes its neighbour. Direction 0 or a selection without a name gives false.
bool PresetLoaderComponent::StepPreset(int32_t direction)
{
    const PresetDataId shown = mPopupMenu.mSelectedPreset;
    if (mPresetManager == nullptr || direction == 0 || shown.name.empty())
        return false;
    std::vector<PresetDataId> bank;
    try
    {
        PresetBrowserController& browser = mPresetManager->GetPresetBrowserController();
        // An id of 0 in the selection means no particular instrument and widens the query to any.
        const int32_t instrument =
            shown.instrumentId == 0 ? PresetPopupMenu::kAnyInstrument : shown.instrumentId;
        bank = browser.GetPresetsByTypesAndPacks(
            instrument == 26 ? PresetModeFilter::kMulti : PresetModeFilter::kBoth, shown.pack,
            shown.isFactory ? 0 : 1, {}, instrument, {}, {}, true);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "[", getName().toStdString(),
                    "] no bank to step through: ", error.what());
        return false;
    }
    // What the menu would list as a plain preset.
    const int32_t mode = mPopupMenu.mMode;
    // Playlist presets and records without a name are dropped, and in single mode also those whose
    // mode is 1.
    bank.erase(std::remove_if(bank.begin(), bank.end(),
                              [mode](const PresetDataId& record)
                              {
                                  return record.playlistPreset != 0 || record.name.empty() ||
                                         (mode == PresetPopupMenu::kSingleMode && record.mode == 1);
                              }),
               bank.end());
    // Also keeps the remainder below from dividing by zero.
    if (bank.empty())
        return false;
    const auto count = static_cast<int32_t>(bank.size());
    // Name and type together identify the preset, since the query already fixed the pack.
    const auto found = std::find_if(bank.begin(), bank.end(),
                                    [&](const PresetDataId& record)
                                    { return record.name == shown.name && record.type == shown.type; });
    // From outside the bank a step lands on its first or last preset.
    int32_t position = direction > 0 ? -1 : count;
    if (found != bank.end())
        position = static_cast<int32_t>(found - bank.begin());
    // The remainder in C++ can be negative, so count is added before the second one. With 5
    // presets, a step back from 0 gives -1, then 4; a step on from 4 gives 0. From outside, -1 + 1
    // gives 0 and 5 - 1 gives 4.
    const int32_t next = ((position + direction) % count + count) % count;
    // The old child index belonged to the previous preset. It is reset before TakeChoice, whose
    // signal may delete the loader.
    mPopupMenu.mSelectedChildIndex = 0;
    TakeChoice(bank[static_cast<size_t>(next)], 0);
    return true;
}

void PresetLoaderComponent::mouseEnter(const juce::MouseEvent& /*e*/)
{
    DeclarativeUI::GuardCallback(
        "PresetLoaderComponent::mouseEnter",
        [&]
        {
            const PresetDataId& selected = mPopupMenu.mSelectedPreset;
            std::string text = selected.name;
            // For mode 1 the selected child's name follows the preset's. A negative index is
            // raised to 0 first, because the cast to unsigned would turn -1 into a huge number.
            if (selected.mode == 1)
                text += " " + GetPresetChildKeyAndName(
                                  static_cast<uint32_t>(std::max(0, mPopupMenu.mSelectedChildIndex)),
                                  selected.instrumentId)
                                  .second;
            (*mNameHoveredSignal)(text);
        });
}

void PresetLoaderComponent::mouseExit(const juce::MouseEvent& /*e*/)
{
    // The empty text tells listeners that the hover has ended.
    DeclarativeUI::GuardCallback("PresetLoaderComponent::mouseExit",
                                 [&] { (*mNameHoveredSignal)(std::string()); });
}

void PresetLoaderComponent::enablementChanged()
{
    // Stored in the drawable painted while disabled, so the enabled text
    // keeps its own colour.
    const juce::Colour colour = isEnabled() ? juce::Colour(0x00FFFFFFu) : mDisabledOverlayColour;
    TextDrawable& text = GetDisableDrawable().GetTextPart();
    // Sets the colour only if none is stored or it differs, which spares needless updates. The
    // value used while enabled has alpha 0.
    if (!text.GetOwnColour().has_value() || *text.GetOwnColour() != colour)
        text.SetColour(colour);
    SmartComponent::enablementChanged();
}

// The order is fixed: the signal first, then the base class's click handling, then the loader's
// own menu. The loader may be deleted in either of the first two steps, so it is checked after
// each.
void PresetLoaderComponent::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled() && !GetReactToMouseWhenDisabled())
        return;
    const juce::Component::SafePointer<PresetLoaderComponent> self(this);
    DeclarativeUI::GuardCallback("PresetLoaderComponent::mouseDown",
                                 [&] { (*mOpenPopupSignal)(getName().toStdString()); });
    if (self == nullptr)
        return;
    SmartComponent::mouseDown(e);
    if (self != nullptr && mOpensOwnMenu)
        OpenPresetMenu();
}

void PresetLoaderComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    SmartComponent::InitAfterAllGUILoaded(shared);
    // Looked up only after the whole view is loaded, as the popup may be declared after the
    // loader. If it is absent or of another type the pointer stays null or becomes null, and
    // OpenSavePopup returns false.
    const auto found = shared.mComponents.find("PresetSavePopup");
    if (found != shared.mComponents.end())
        mSavePopup = dynamic_cast<PresetSavePopup*>(found->second);
}

bool PresetLoaderComponent::OpenSavePopup()
{
    if (mSavePopup == nullptr || mPresetManager == nullptr)
        return false;
    // Passes this loader as the listener, so the popup's answer comes to OnSaveRequested. Done
    // before Open so that the popup appears already filled.
    mSavePopup->OpenForPreset(mPresetManager->GetCurrentPreset().id, this, 0);
    mSavePopup->Open();
    return true;
}

void PresetLoaderComponent::OnSaveRequested(const PresetDataId& id, bool /*confirmed*/)
{
    if (mPresetManager == nullptr)
        return;
    // Works on a copy: the new id goes into the saved preset, and the manager's current preset is
    // not touched here.
    PresetData preset = mPresetManager->GetCurrentPreset();
    preset.id = id;
    // What stands in the way is said, once, before anything is tried.
    std::string why = mPresetManager->WhySaveFails(id);
    bool saved = false;
    try
    {
        // An empty reason means nothing stands in the way. With a reason the save is not
        // attempted, and that reason goes to the log and the popup.
        saved = why.empty() && mPresetManager->SavePreset(preset, 0, /*viewFlag=*/true);
        // Else the reason the save itself met (a full disk, say).
        if (!saved && why.empty())
            why = mPresetManager->GetLastSaveFailure();
        if (!saved)
            BRENVIK_LOG("preset", kLogError, "The preset ", id.name, " could not be saved: ", why);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "The preset ", id.name, " could not be saved: ", error.what());
    }
    // Reached after an exception too, since saved is still false then.
    if (!saved && mSavePopup != nullptr)
        mSavePopup->OpenSaveFailedPopup(why);
}

bool PresetLoaderComponent::RegisterSlotImpl(const std::string& name)
{
    // The slot holds a SafePointer, so a call that comes after the loader's deletion does nothing.
    if (name == "SavePreset")
    {
        const juce::Component::SafePointer<PresetLoaderComponent> self(this);
        RegisterSlot(name, e_void_void,
                     std::function<void()>(
                         [self]
                         {
                             if (self != nullptr)
                                 DeclarativeUI::GuardCallback("PresetLoaderComponent::OpenSavePopup",
                                                              [&] { self->OpenSavePopup(); });
                         }));
        return true;
    }
    // Both step slots share one registration and differ in the captured direction, -1 or 1. Any
    // other name is left to the base class.
    int32_t direction = 0;
    if (name == "PreviousPreset")
        direction = -1;
    else if (name == "NextPreset")
        direction = 1;
    else
        return SmartComponent::RegisterSlotImpl(name);
    const juce::Component::SafePointer<PresetLoaderComponent> self(this);
    RegisterSlot(name, e_void_void,
                 std::function<void()>(
                     [self, direction]
                     {
                         if (self != nullptr)
                             DeclarativeUI::GuardCallback("PresetLoaderComponent::StepPreset",
                                                          [&] { self->StepPreset(direction); });
                     }));
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
