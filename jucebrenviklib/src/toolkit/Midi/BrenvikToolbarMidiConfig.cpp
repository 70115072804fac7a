/*
 * Runs the toolbar's MIDI configuration menu, its save popup and the controller selector, and
 * publishes the current configuration's assignments as records through a parameter controller.
 * Clicks enter at onSmartComponentClicked, a menu answer goes on to RunMenuItem, and steps that
 * would drop unsaved edits pass through AskBeforeLeaving. Switching clears the published records,
 * changes the manager's current configuration and publishes again, in that order. Widgets are raw
 * pointers that the toolbar does not own; onSmartComponentDeleted nulls them. Menu, file and popup
 * answers can come late, so their callbacks hold a SafePointer.
 */
#include "jucebrenviklib/src/toolkit/Midi/BrenvikToolbarMidiConfig.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The bounds of the scan in ForEachAssignment: controllers 0 to 129 on channels 0 to 15.
constexpr int32_t kToolbarControllers = 130;
constexpr int32_t kToolbarChannels = 16;
// Indexed by the result of MidiConfigManager::GetDefaultConfigKind, so the order must match its
// kinds and that result must stay within 0 to 2.
const char* const kToolbarDefaultNames[] = {"Generic", "Sabrel 3", "Dorvel"};
// Timer ids. timerCallback stops the timer that fired, so each of them acts once per start.
constexpr int kNameEditorTimer = 0;
constexpr int kMenuButtonTimer = 1;
constexpr int kNameRefreshTimer = 2;
constexpr int kMenuButtonResetMs = 200;
constexpr size_t kMaxConfigNameBytes = 127;
constexpr char kControllerSelectorName[] = "Midi_Settings_Select_MidiController";
// The families of the controllers the selector lists first, in its order.
constexpr std::array<int32_t, 10> kListedControllerFamilies{0, 5, 6, 7, 8, 9, 10, 11, 12, 13};

// At most kMaxConfigNameBytes bytes, never ending inside a UTF-8 sequence.
std::string CutConfigName(std::string name)
{
    if (name.size() <= kMaxConfigNameBytes)
        return name;
    size_t end = kMaxConfigNameBytes;
    // If a two-byte character sits at bytes 126 and 127, name[127] is a continuation byte, end
    // steps back to 126, and the resize drops the whole character. If name[127] starts a
    // character, the first 127 bytes are already complete.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    name.resize(end);
    return name;
}

// Menu answers arrive after the menu closed; the toolbar may be gone.
template <typename F> void GuardToolbarCall(const char* where, F f)
{
    // An exception ends the action where it was thrown and is logged under the caller's label; the
    // steps already done stay done.
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        BRENVIK_LOG("gui", kLogError, where, ": ", e.what());
    }
}

} // namespace

BrenvikToolbarMidiConfig::BrenvikToolbarMidiConfig(const std::string& name, IMidiAssignmentManager* manager,
                                                   std::unique_ptr<IParameterController> changedParam,
                                                   std::string extension)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mManager(manager),
      mChangedParam(std::move(changedParam)), mExtension(std::move(extension)),
      mLastExportFolder(juce::File::getSpecialLocation(juce::File::userHomeDirectory))
{
    RegisterSignal<void(int)>("ShowHideFader", e_void_int, &mShowHideFaderSignal);
    RegisterSignal<void(int)>("ShowHideMidiAssign", e_void_int, &mShowHideMidiAssignSignal);
    // The manager is not owned and keeps a raw pointer to the toolbar, which the destructor takes
    // out again.
    if (mManager != nullptr)
        mManager->listeners.insert(this);
}

BrenvikToolbarMidiConfig::~BrenvikToolbarMidiConfig()
{
    // The timers stop first, so that none fires into a toolbar that is being taken apart.
    stopTimer(kNameEditorTimer);
    stopTimer(kMenuButtonTimer);
    stopTimer(kNameRefreshTimer);
    if (mManager != nullptr)
        mManager->listeners.erase(this);
    // These are the widgets the toolbar added itself to as a listener; those removed earlier are
    // null by now. The casts give the braced list one element type, without which it would not
    // compile.
    for (DeclarativeUI::SmartComponent* component :
         {mMenuButton, mOkButton, mCancelButton, mDiscardButton,
          static_cast<DeclarativeUI::SmartComponent*>(mNameEditor), mSavePopup,
          static_cast<DeclarativeUI::SmartComponent*>(mMessagePopup),
          static_cast<DeclarativeUI::SmartComponent*>(mControllerSelector)})
    {
        if (component != nullptr)
            component->RemoveListener(this);
    }
}

// Builds the toolbar even without a manager or a parameter controller. That is only logged here;
// the methods that need one of them return early.
BrenvikToolbarMidiConfig* BrenvikToolbarMidiConfig::Create(const XmlNode* node, const std::string& name,
                                                           DeclarativeUI::SShared& shared)
{
    std::string extension;
    if (XMLUtils::GetAttribute("extension", node, nullptr) != nullptr)
        extension = XMLUtils::GetAttributeWithConstants(shared, "extension", {}, node, nullptr);
    std::unique_ptr<IParameterController> changed;
    if (shared.mGenerator != nullptr && shared.mResolveParameterId)
    {
        bool internal = true;
        const uint32_t id = shared.mResolveParameterId(name, "ParamIdMidiAssignmentChanged", internal);
        if (id != IViewControlled::kNoParamId)
            changed = shared.mGenerator->CreateParameterController(id, nullptr, nullptr);
    }
    if (shared.mMidiAssignmentManager == nullptr || changed == nullptr)
        BRENVIK_LOG("gui", kLogWarning, name, ": no MIDI configurations to show");
    return new BrenvikToolbarMidiConfig(name, shared.mMidiAssignmentManager, std::move(changed),
                                        std::move(extension));
}

// Looks up the toolbar's own children. The popups and the controller selector come from the shared
// components and wait for InitAfterAllGUILoaded.
void BrenvikToolbarMidiConfig::UpdateAfterChildrenLoading()
{
    mMenuButton = GetChild("Toolbar_MidiConfig_MidiMenu", true);
    if (mMenuButton != nullptr)
        mMenuButton->AddListener(this);
    mConfigName = GetChild("Toolbar_MidiConfig_ConfigName", true);
}

// Connects the toolbar to widgets outside it, so it has to run after the whole view is built. The
// save popup and the message popup are used without a null check and must exist; the selector and
// the parts of the save popup may be missing.
void BrenvikToolbarMidiConfig::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    const std::string where = "BrenvikToolbarMidiConfig::InitAfterAllGUILoaded";
    mSavePopup = DeclarativeUI::UIBuilderUtils::GetRequiredComponent(shared, "MidiSavePopup", where, "");
    mSavePopup->AddListener(this);
    // Null when the child is missing or is no TextBox; OpenSavePopup then does nothing.
    mNameEditor = dynamic_cast<TextBox*>(mSavePopup->GetChild("Save MidiConfig Name Editor", true));
    if (mNameEditor != nullptr)
        mNameEditor->AddListener(this);
    const auto button = [this](const char* name)
    {
        DeclarativeUI::SmartComponent* found = mSavePopup->GetChild(name, true);
        if (found != nullptr)
            found->AddListener(this);
        return found;
    };
    mOkButton = button("MidiConfig Save Buttons Ok");
    mCancelButton = button("MidiConfig Save Buttons Cancel");
    mDiscardButton = button("MidiConfig Save Buttons Discard");
    mNameLabel = mSavePopup->GetChild("Save MidiConfig Name Label", true);
    if (mNameLabel != nullptr)
    {
        // The view's own text is kept because SaveCurrentConfig_Ok replaces it with a request for
        // a name; RestoreMidiSavePopupDefaultState puts it back.
        mDefaultNameLabelText = mNameLabel->GetText();
        mNameLabel->setVisible(!mDefaultNameLabelText.empty());
    }
    mSaveTitle = mSavePopup->GetChild("MidiConfig_Save Title", false);
    if (mSaveTitle != nullptr)
        mDefaultSaveTitle = mSaveTitle->GetText();

    const auto selector = shared.mComponents.find(std::string(kControllerSelectorName));
    if (selector != shared.mComponents.end())
    {
        if (auto* combobox = dynamic_cast<Combobox*>(selector->second))
        {
            mControllerSelector = combobox;
            combobox->AddListener(this);
            // The toolbar opens its menu, after asking about unsaved edits.
            combobox->SetShowPopup(false);
            // ControllerDisplayOrder throws when a listed controller is missing, so a selector
            // with no item or a single one is not ordered.
            const std::vector<std::string> items = combobox->GetItemNames();
            if (items.size() > 1)
                combobox->SetDisplayOrder(ControllerDisplayOrder(items));
        }
    }

    mMessagePopup = DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<MessagePopup>(
        shared, "MessagePopup", where, "MessagePopup");
    mMessagePopup->AddListener(this);
    RefreshConfigName();
    PublishCurrentAssignments();
    // Called by hand once, so that the fader signal goes out without waiting for the manager's
    // next notification.
    OnFallbackConfigLoaded();
}

void BrenvikToolbarMidiConfig::OnFallbackConfigLoaded()
{
    if (mManager == nullptr)
        return;
    const std::string name = mManager->GetCurrentFallbackMidiConfigName();
    BRENVIK_LOG("midi", kLogNotice, "FallbackConfigLoaded ", name);
    // These two controllers have no faders to show.
    mShowHideFaderSignal(name == "Sabrel mkII" || name == "Sabrel" ? 0 : 1);
}

// Returns, for each place in the menu, the index of the item shown there. The ten listed families
// come first, found by name, and a missing one throws. The rest is added by position: with 12
// items the last two entries are 10 and 11. The result holds each index once only if the listed
// names fill the first ten places of items.
std::vector<int32_t> BrenvikToolbarMidiConfig::ControllerDisplayOrder(const std::vector<std::string>& items)
{
    std::vector<int32_t> order;
    for (const int32_t family : kListedControllerFamilies)
    {
        const std::string name = MidiConfigManager::ControllerFamilyName(family);
        const auto found = std::find(items.begin(), items.end(), name);
        if (found == items.end())
            BRENVIK_THROW("The MIDI Controller expected name " + name +
                          " defined in MidiAssignmentManager has not been found on controllers.pref.xml");
        order.push_back(static_cast<int32_t>(found - items.begin()));
    }
    // The further items as they come, after the known ones.
    for (auto k = static_cast<int32_t>(order.size()); k < static_cast<int32_t>(items.size()); ++k)
        order.push_back(k);
    return order;
}

void BrenvikToolbarMidiConfig::OnControllerSelectorClicked()
{
    juce::Component::SafePointer<BrenvikToolbarMidiConfig> self(this);
    AskBeforeLeaving(
        [self]
        {
            // This runs at once when nothing is modified, but otherwise after the user's answer,
            // by when the toolbar or the selector may have gone.
            if (self == nullptr || self->mControllerSelector == nullptr)
                return;
            Combobox& selector = *self->mControllerSelector;
            Combobox::PopupMenuContent content = selector.BuildPopupMenu();
            // Copied out because content no longer exists when the menu answers.
            const int additional = content.additionalId;
            content.menu.showMenuAsync(selector.GetPopupMenuOptions(),
                                       [self, additional](int result)
                                       {
                                           if (self != nullptr)
                                               GuardToolbarCall(
                                                   "MIDI controller selector",
                                                   [&] { self->ApplyControllerPick(result, additional); });
                                       });
        });
}

void BrenvikToolbarMidiConfig::ApplyControllerPick(int result, int additionalId)
{
    // A result of 0 means that the menu was closed without a pick.
    if (result == 0 || mControllerSelector == nullptr || mManager == nullptr)
        return;
    mControllerSelector->ApplyMenuResult(result, additionalId);
    // Checked again because applying the pick may run code that removes the selector, and
    // onSmartComponentDeleted then nulls the member.
    if (mControllerSelector == nullptr)
        return;
    // The picked item's own name: the view may rename what it shows.
    const std::vector<std::string> items = mControllerSelector->GetItemNames();
    const int32_t index = mControllerSelector->GetParamIdxDisplayed();
    if (index >= 0 && index < static_cast<int32_t>(items.size()))
        mManager->SelectConfigForController(items[static_cast<size_t>(index)]);
}

// Shows the current name with a star while there are unsaved edits: "Generic" becomes "Generic*"
// after an edit and loses the star once saved.
void BrenvikToolbarMidiConfig::RefreshConfigName()
{
    if (mConfigName == nullptr || mManager == nullptr)
        return;
    std::string text = mManager->GetCurrentMidiConfigName();
    if (mManager->GetCurrentMidiConfig(false).IsModified())
        text += "*";
    mConfigName->SetText(text);
    mConfigName->repaint();
}

// Refreshes at once and again from a timer a millisecond later, so that a change the caller makes
// after this call shows as well.
void BrenvikToolbarMidiConfig::RefreshAfterEdit()
{
    RefreshConfigName();
    startTimer(kNameRefreshTimer, 1);
}

// Sends one assignment as raw bytes, so the receiver must use the same record layout. A cc and
// channel of -1 say that the parameter has no assignment, and a paramId of -1 names no parameter.
// Minimum and maximum are fractions from 0 to 1.
void BrenvikToolbarMidiConfig::WriteRecord(int32_t paramId, int32_t cc, int32_t channel, float min, float max,
                                           bool relative)
{
    if (mChangedParam == nullptr)
        return;
    MidiAssignmentChangedRecord record;
    record.mParameter = paramId;
    record.mController = cc;
    record.mChannel = channel;
    record.mMinimum = min;
    record.mMaximum = max;
    record.mRelative = relative ? 1 : 0;
    mChangedParam->SetData(&record, sizeof(record), true);
}

// Calls f for each assigned slot, by controller and then by channel, and skips slots that are
// absent or hold a paramId of -1. It does not check the manager, so callers must. f runs while the
// loop still reads the configuration and must not change it.
template <typename F> void BrenvikToolbarMidiConfig::ForEachAssignment(F f) const
{
    const MidiAssignmentConfig& config = mManager->GetCurrentMidiConfig(false);
    for (int32_t cc = 0; cc < kToolbarControllers; ++cc)
    {
        for (int32_t channel = 0; channel < kToolbarChannels; ++channel)
        {
            const MidiCCAssignment* entry = config.FindCCAssignment(cc, channel);
            if (entry != nullptr && entry->paramId != -1)
                f(cc, channel, *entry);
        }
    }
}

void BrenvikToolbarMidiConfig::PublishCurrentAssignments()
{
    if (mManager == nullptr)
        return;
    ForEachAssignment(
        [this](int32_t cc, int32_t channel, const MidiCCAssignment& entry)
        {
            // Scales the stored 0 to 127 to 0 to 1: 127 becomes 1 and 64 about 0.504.
            WriteRecord(entry.paramId, cc, channel, static_cast<float>(entry.min) * (1.0f / 127.0f),
                        static_cast<float>(entry.max) * (1.0f / 127.0f), entry.isRelative != 0);
        });
    // Sent after the last record, so that listeners find the whole set published.
    mManager->NotifyMidiConfigChanged();
}

// Marks the parameters of the current configuration as unassigned. It finds them by walking that
// configuration, so it must run before another one becomes current; otherwise the old parameters
// would keep their published assignments.
void BrenvikToolbarMidiConfig::ClearPublishedAssignments()
{
    if (mManager == nullptr)
        return;
    ForEachAssignment([this](int32_t, int32_t, const MidiCCAssignment& entry)
                      { WriteRecord(entry.paramId, -1, -1, 0.0f, 1.0f, false); });
    // Ends the clearing with a record that names no parameter.
    WriteRecord(-1, -1, -1, 0.0f, 1.0f, false);
}

// Makes a configuration current and brings the name and the published records in line with it.
// Unsaved edits are not asked about here; menu picks and imports do that earlier, through
// AskBeforeLeaving.
void BrenvikToolbarMidiConfig::SelectMidiConfig(const MidiConfigId& id)
{
    if (mManager == nullptr)
        return;
    ClearPublishedAssignments();
    // An empty name stands for the configuration of the current fallback's controller.
    // DeleteCurrentConfig uses this, having no name left to select.
    if (!id.name.empty())
        mManager->SetCurrentMidiConfigName(id);
    else
        mManager->SelectConfigForController(mManager->GetCurrentFallbackMidiConfigName());
    RefreshConfigName();
    PublishCurrentAssignments();
}

// The remembered default is kept per controller family, not per configuration. This and the two
// methods below use the manager unchecked, so callers must have one.
int32_t BrenvikToolbarMidiConfig::Family() const
{
    return MidiConfigManager::GetMidiControllerFamily(mManager->GetCurrentFallbackMidiConfigName());
}

std::string BrenvikToolbarMidiConfig::RememberedName() const
{
    return mManager->GetRememberedMidiConfigName(Family());
}

std::string BrenvikToolbarMidiConfig::KindDefaultName() const
{
    return kToolbarDefaultNames[MidiConfigManager::GetDefaultConfigKind(
        mManager->GetCurrentFallbackMidiConfigName())];
}

// Lists what the menu offers, factory entries first and the user's after them. BuildMenu derives
// item ids from the positions and RunMenuItem builds the list again to resolve an id, so both must
// get the same order.
std::vector<BrenvikToolbarMidiConfig::ConfigItem> BrenvikToolbarMidiConfig::ListedConfigs() const
{
    std::vector<ConfigItem> items;
    const std::string kindName = KindDefaultName();
    for (const bool factory : {true, false})
    {
        for (const std::string& name : mManager->GetMidiConfigNames(factory))
        {
            // Of the factory's, only the controller kind's default and the
            // two plain ones are offered.
            if (factory && name != kindName && name != "Generic" && name != "Empty")
                continue;
            items.push_back({name, factory});
        }
    }
    return items;
}

juce::PopupMenu BrenvikToolbarMidiConfig::BuildMenu() const
{
    juce::PopupMenu menu;
    if (mManager == nullptr)
        return menu;
    const MidiAssignmentConfig& current = mManager->GetCurrentMidiConfig(false);
    // A factory configuration, or one the user's set does not hold under its name, cannot be saved
    // in place, deleted or made the default; saving it under a name still works.
    const bool locked = current.IsFactory() || !mManager->HasMidiConfig({current.GetName(), false});
    const std::string remembered = RememberedName();
    const std::string kindName = KindDefaultName();

    menu.addSectionHeader("MIDI Controller Configs");
    menu.addItem(kSaveAsItem, "Save Current Config As... ");
    menu.addItem(kSaveItem, "Save Current Config", current.IsModified() && !locked);
    menu.addItem(kDeleteItem, "Delete Current Config", mManager->GetMidiConfigCount() > 0 && !locked);
    menu.addSeparator();
    menu.addItem(kSetDefaultItem, "Set User Config As Default", !locked && remembered != current.GetName());
    menu.addItem(kResetDefaultItem, "Reset Factory Default Config", !remembered.empty());
    menu.addSeparator();
    menu.addItem(kImportItem, "Import Config");
    menu.addItem(kExportItem, "Export Current Config", mManager->GetMidiConfigCount() > 0);
    menu.addSeparator();

    const std::vector<ConfigItem> items = ListedConfigs();
    // Two passes over the same list, one per section. The header is added with the first matching
    // item, so an empty section gets none.
    for (const bool factory : {true, false})
    {
        bool header = false;
        for (size_t k = 0; k < items.size(); ++k)
        {
            const ConfigItem& item = items[k];
            if (item.factory != factory)
                continue;
            if (!header)
                menu.addSectionHeader(factory ? "Factory" : "User");
            header = true;
            // The factory entry counts as the default only while nothing is remembered. With
            // "Dorvel" as the kind's name, "Dorvel" is marked until the user sets "My Rig" as
            // default; then the mark moves there.
            const bool isDefault =
                factory ? remembered.empty() && item.name == kindName : item.name == remembered;
            // The id uses k, the position in the whole list and not in the section. The tick
            // compares the factory flag too, because a user's configuration may carry the name of
            // a factory one.
            menu.addItem(kFirstConfigItem + static_cast<int>(k), item.name + (isDefault ? " (default)" : ""),
                         true, item.name == current.GetName() && current.IsFactory() == factory);
        }
    }
    return menu;
}

void BrenvikToolbarMidiConfig::RunMenuItem(int item)
{
    // 0 is the answer of a menu closed without a choice.
    if (mManager == nullptr || item <= 0)
        return;
    switch (item)
    {
    case kSaveAsItem:
        OpenSavePopup();
        break;
    case kSaveItem:
    {
        // Stores a copy, so the manager is not handed its own current object.
        MidiAssignmentConfig copy = mManager->GetCurrentMidiConfig(false);
        mManager->StoreMidiConfig(copy, /*factoryFile=*/false);
        RefreshConfigName();
        break;
    }
    case kDeleteItem:
        OpenDeleteQuestion();
        break;
    case kSetDefaultItem:
        // The reload comes before the change and the save after it: saving first would write the
        // file without what another instance had put there.
        mManager->ReloadUserFileKeepingCurrent();
        mManager->SetRememberedMidiConfigName(Family(), mManager->GetCurrentMidiConfig(false).GetName());
        mManager->SaveAllMIDIConfigs();
        break;
    case kResetDefaultItem:
        mManager->ReloadUserFileKeepingCurrent();
        // An empty name removes the remembered default, so the controller kind's factory entry
        // counts as the default again.
        mManager->SetRememberedMidiConfigName(Family(), {});
        mManager->SaveAllMIDIConfigs();
        break;
    case kImportItem:
        AskBeforeLeaving([this] { StartImport(); });
        break;
    case kExportItem:
    {
        const juce::File proposed = mLastExportFolder.getChildFile(
            juce::String(mManager->GetCurrentMidiConfig(false).GetName()) + "." + mExtension);
        juce::Component::SafePointer<BrenvikToolbarMidiConfig> self(this);
        // The chooser answers later, so it is kept in a member; a new one replaces the previous
        // one.
        mChooser = std::make_unique<EditorFileChooser>(
            this, "Export MIDI Configuration", proposed, mExtension.empty() ? "*" : "*." + mExtension,
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                juce::FileBrowserComponent::warnAboutOverwriting,
            [self](const juce::File& chosen)
            {
                // An empty File means that the dialog was cancelled.
                if (self != nullptr && chosen != juce::File())
                    GuardToolbarCall("Export Current Config", [&] { self->ExportTo(chosen); });
            });
        break;
    }
    default:
    {
        const std::vector<ConfigItem> items = ListedConfigs();
        const auto index = static_cast<size_t>(item - kFirstConfigItem);
        // For an item below the first id the difference is negative and its cast gives a huge
        // index, so the item itself is tested as well.
        if (item < kFirstConfigItem || index >= items.size())
            return;
        // Copied by value, because the switch may wait for the user's answer while the list ends
        // with this call.
        const MidiConfigId id{items[index].name, items[index].factory};
        // Capturing this is enough here: the action runs either at once or behind the SafePointer
        // check of the Discard button.
        AskBeforeLeaving([this, id] { SelectMidiConfig(id); });
        break;
    }
    }
}

void BrenvikToolbarMidiConfig::StartImport()
{
    mManager->LoadAllMIDIConfigs(false);
    juce::Component::SafePointer<BrenvikToolbarMidiConfig> self(this);
    mChooser = std::make_unique<EditorFileChooser>(
        this, "Import MIDI Configuration File ", juce::File(), mExtension.empty() ? "*" : "*." + mExtension,
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [self](const juce::File& chosen)
        {
            if (self != nullptr && chosen != juce::File())
                GuardToolbarCall("Import Config", [&] { self->ImportFrom(chosen); });
        });
}

void BrenvikToolbarMidiConfig::ImportFrom(const juce::File& file)
{
    std::string imported;
    mManager->ImportMIDIConfigFromFile(file.getFullPathName().toStdString(), imported);
    // The name stays empty when nothing was imported, and the current configuration then stays
    // selected.
    if (!imported.empty())
        SelectMidiConfig({imported, false});
}

// The exported configuration takes its name from the chosen file, without the extension:
// "Live.ext" is written as "Live".
void BrenvikToolbarMidiConfig::ExportTo(const juce::File& file)
{
    // The manager replaces the file only once the new one is written.
    mManager->ExportCurrentMIDIConfigOnFile(file.getFullPathName().toStdString(),
                                            file.getFileNameWithoutExtension().toStdString());
    // Reached only when the export did not throw, so a failed one leaves the next proposal in the
    // old folder.
    mLastExportFolder = file.getParentDirectory();
}

void BrenvikToolbarMidiConfig::LogCurrentAssignments() const
{
    ForEachAssignment(
        [this](int32_t cc, int32_t channel, const MidiCCAssignment& entry)
        {
            BRENVIK_LOG("midi", kLogNotice, "[Current midi config] CC", cc, "-Ch", channel, ":",
                        mManager->GetParamName(entry.paramId));
        });
}

void BrenvikToolbarMidiConfig::OpenMenu()
{
    LogCurrentAssignments();
    juce::Component::SafePointer<BrenvikToolbarMidiConfig> self(this);
    BuildMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(mMenuButton),
                              [self](int item)
                              {
                                  // Checked here and again after the item has run, since its
                                  // action may take the toolbar down.
                                  if (self == nullptr)
                                      return;
                                  GuardToolbarCall("MIDI configuration menu",
                                                   [&] { self->RunMenuItem(item); });
                                  // The button keeps its pressed look until told the mouse left.
                                  if (self != nullptr)
                                      self->startTimer(kMenuButtonTimer, kMenuButtonResetMs);
                              });
}

// Handles the clicks of all widgets the toolbar listens to, told apart by address. A widget that
// was not found is null and cannot match, because a null component has already returned.
void BrenvikToolbarMidiConfig::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                       const juce::MouseEvent&)
{
    if (component == nullptr || mManager == nullptr)
        return;
    GuardToolbarCall("MIDI configuration toolbar",
                     [&]
                     {
                         if (component == mMenuButton)
                             OpenMenu();
                         else if (component == mControllerSelector)
                             OnControllerSelectorClicked();
                         else if (component == mOkButton)
                         {
                             // Without this the pending timer could put the name editor into edit
                             // mode after the popup has closed.
                             stopTimer(kNameEditorTimer);
                             SaveCurrentConfig_Ok();
                         }
                         else if (component == mCancelButton)
                         {
                             stopTimer(kNameEditorTimer);
                             if (mNameEditor != nullptr)
                                 mNameEditor->SetTextBoxText("");
                             HideSavePopup();
                         }
                         else if (component == mDiscardButton)
                         {
                             // Discard closes the popup without saving and still runs the action
                             // that was to follow a save; Cancel drops both.
                             stopTimer(kNameEditorTimer);
                             HideSavePopup();
                             RunAfterSaveAction();
                         }
                         // The popups are listened to for their removal only.
                         else if (component != mSavePopup && component != mMessagePopup)
                             BRENVIK_LOG("gui", kLogError, "Condition failed  => false\nin file : ", __FILE__,
                                         ":", __LINE__, " (onSmartComponentClicked)\n",
                                         "No widgets contains the event");
                     });
}

// Return in the name editor saves through the same method as the Ok button, so the empty-name and
// overwrite checks apply here too.
void BrenvikToolbarMidiConfig::onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent* component)
{
    if (component != nullptr && component == mNameEditor && mManager != nullptr)
        GuardToolbarCall("MIDI configuration name", [&] { SaveCurrentConfig_Ok(); });
}

bool BrenvikToolbarMidiConfig::onSmartComponentEscapeKeyPressed(DeclarativeUI::SmartComponent* component)
{
    // False leaves the key to others; true reports it as handled once the popup has been told to
    // close.
    if (component == nullptr || component != mNameEditor)
        return false;
    GuardToolbarCall("MIDI configuration name",
                     [&]
                     {
                         mNameEditor->SetTextBoxText("");
                         HideSavePopup();
                     });
    return true;
}

// Drops the pointers into the save popup when the popup goes. The timer stops too, since its work
// is to switch the name editor into edit mode.
void BrenvikToolbarMidiConfig::ForgetSavePopupChildren()
{
    stopTimer(kNameEditorTimer);
    mNameEditor = nullptr;
    mOkButton = nullptr;
    mCancelButton = nullptr;
    mDiscardButton = nullptr;
    mNameLabel = nullptr;
    mSaveTitle = nullptr;
}

void BrenvikToolbarMidiConfig::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    // Component is compared by address and not called, as it is being removed.
    if (component == mMenuButton)
        mMenuButton = nullptr;
    if (component == mConfigName)
        mConfigName = nullptr;
    if (component == mMessagePopup)
        mMessagePopup = nullptr;
    if (component == mControllerSelector)
        mControllerSelector = nullptr;
    if (component == mSavePopup)
    {
        // Its children go with it.
        mSavePopup = nullptr;
        ForgetSavePopupChildren();
    }
    if (component == mNameEditor)
    {
        stopTimer(kNameEditorTimer);
        mNameEditor = nullptr;
    }
    // Takes the addresses of the members, so that the loop can null the one that matches.
    for (DeclarativeUI::SmartComponent** button : {&mOkButton, &mCancelButton, &mDiscardButton})
    {
        if (component == *button)
            *button = nullptr;
    }
}

void BrenvikToolbarMidiConfig::timerCallback(int timerId)
{
    // JUCE timers repeat until stopped. Stopping before the work leaves the action free to start
    // the same timer again.
    stopTimer(timerId);
    if (timerId == kNameRefreshTimer)
        GuardToolbarCall("MIDI configuration name", [&] { RefreshConfigName(); });
    if (timerId == kNameEditorTimer && mNameEditor != nullptr)
        GuardToolbarCall("MIDI configuration name", [&] { mNameEditor->SetEditMode(true); });
    if (timerId == kMenuButtonTimer && mMenuButton != nullptr)
    {
        const juce::Time now = juce::Time::getCurrentTime();
        // A made-up mouse event at position zero, with the button as its source, stands in for the
        // exit the button did not get while the menu was open.
        mMenuButton->mouseExit(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                                0.0f, 0.0f, 0.0f, 0.0f, 0.0f, mMenuButton, mMenuButton, now,
                                                {}, now, 0, false));
    }
}

// Puts the save popup back to the view's own texts, with an empty name and no Discard button, so
// that nothing from the last opening shows.
void BrenvikToolbarMidiConfig::RestoreMidiSavePopupDefaultState()
{
    if (mSaveTitle != nullptr)
        mSaveTitle->SetText(mDefaultSaveTitle);
    if (mNameLabel != nullptr)
    {
        mNameLabel->setVisible(!mDefaultNameLabelText.empty());
        mNameLabel->SetText(mDefaultNameLabelText);
    }
    if (mNameEditor != nullptr)
        mNameEditor->SetTextBoxText("");
    if (mDiscardButton != nullptr)
        mDiscardButton->setVisible(false);
    // Replaced by an empty function, so an action left from an earlier opening cannot run after
    // this save.
    mAfterSaveAction = [] {};
}

void BrenvikToolbarMidiConfig::OpenSavePopup()
{
    if (mSavePopup == nullptr || mNameEditor == nullptr || mManager == nullptr)
        return;
    // The reset must come first because it empties the name box, which is filled with the current
    // name below.
    RestoreMidiSavePopupDefaultState();
    mSavePopup->OpenComponent();
    mNameEditor->SetTextBoxText(mManager->GetCurrentMidiConfigName());
    // The editor enters edit mode half a second after the popup was opened, through timerCallback.
    startTimer(kNameEditorTimer, 500);
}

void BrenvikToolbarMidiConfig::HideSavePopup()
{
    if (mSavePopup != nullptr)
        mSavePopup->CloseComponent();
}

void BrenvikToolbarMidiConfig::RunAfterSaveAction()
{
    if (mAfterSaveAction)
        mAfterSaveAction();
}

// Reads the name from the open editor while the user is typing and from the text box otherwise.
// Return and Ok can both arrive during editing, when the box still holds the older text.
std::string BrenvikToolbarMidiConfig::TypedName() const
{
    if (mNameEditor == nullptr)
        return {};
    // Text still being typed has not reached the box yet.
    if (mNameEditor->IsInEditMode())
        return mNameEditor->GetEditor().getText().toStdString();
    return mNameEditor->GetText();
}

void BrenvikToolbarMidiConfig::SaveCurrentConfig_Ok()
{
    if (mManager == nullptr)
        return;
    // Cut before the lookup, so that the check for an existing name uses the same name that
    // SaveCurrentConfig stores.
    const std::string name = CutConfigName(TypedName());
    if (mNameLabel != nullptr && name.empty())
    {
        mNameLabel->setVisible(true);
        mNameLabel->SetText("Please enter a name for this config");
        mNameLabel->repaint();
        if (mNameEditor != nullptr)
            mNameEditor->grabKeyboardFocus();
        // Puts the editor back into edit mode shortly after, so the user can go on typing; the
        // popup stays open.
        startTimer(kNameEditorTimer, 200);
        return;
    }
    // Asks about the user's configurations only, so a factory name can be taken without a
    // question.
    if (mManager->HasMidiConfig({name, false}))
    {
        if (mMessagePopup == nullptr)
            return;
        const juce::Component::SafePointer<BrenvikToolbarMidiConfig> self(this);
        mMessagePopup->Reset(IMessagePopup::kTypeSave);
        mMessagePopup->SetTitleLabelText("Save Current Config As... ");
        mMessagePopup->SetMessage("This config name is already in use. Overwrite ?");
        mMessagePopup->SetButton(0, "Overwrite",
                                 [self]
                                 {
                                     if (self != nullptr)
                                         GuardToolbarCall("Overwrite MIDI config",
                                                          [&]
                                                          {
                                                              // The popup closes only after the user confirmed,
                                                              // and nothing is stored before that.
                                                              self->HideSavePopup();
                                                              self->RunAfterSaveAction();
                                                              self->SaveCurrentConfig();
                                                          });
                                     return true;
                                 },
                                 {.visible = true, .closeOnClick = true});
        mMessagePopup->SetButton(1, "Cancel",
                                 [self]
                                 {
                                     // Cancel leaves the save popup open and returns to the name,
                                     // so that another one can be typed.
                                     if (self != nullptr && self->mNameEditor != nullptr)
                                     {
                                         self->mNameEditor->grabKeyboardFocus();
                                         self->startTimer(kNameEditorTimer, 200);
                                     }
                                     return true;
                                 },
                                 {.visible = true, .closeOnClick = true});
        mMessagePopup->Show();
        return;
    }
    // SaveCurrentConfig reads the typed name again, so closing the popup and the action after it
    // must leave the text box filled.
    HideSavePopup();
    RunAfterSaveAction();
    SaveCurrentConfig();
}

// Stores the current configuration, edits included, under the typed name as one of the user's and
// makes it current. An existing one of that name is replaced, so the question must have been asked
// before.
void BrenvikToolbarMidiConfig::SaveCurrentConfig()
{
    if (mManager == nullptr)
        return;
    // Noted before the switch and set again after it, so that choosing the new name does not
    // change which controller the toolbar works for.
    const std::string fallback = mManager->GetCurrentFallbackMidiConfigName();
    MidiAssignmentConfig copy = mManager->GetCurrentMidiConfig(false);
    mManager->ReloadUserFileKeepingCurrent();
    // The id is built from the stored name, so that saving again under the
    // same long name replaces the configuration instead of adding a copy.
    const std::string name = CutConfigName(TypedName());
    copy.SetName(name);
    // A copy of a factory configuration becomes the user's own, and BuildMenu then offers saving
    // and deleting it.
    copy.SetFactory(false);
    mManager->AddMidiConfig({name, false}, copy, false);
    mManager->SetCurrentMidiConfigName({name, false});
    mManager->SetCurrentFallbackMidiConfigName(fallback.data(), fallback.size());
    // A failed save is only logged; the configuration stays current in memory under its new name.
    if (!mManager->SaveAllMIDIConfigs())
        BRENVIK_LOG("gui", kLogError, "Cannot save MIDI configs");
    RefreshConfigName();
}

// Runs pending at once when there is nothing to lose and otherwise leaves it to the question.
// Callers must not count on it having run when this returns. It needs a manager.
void BrenvikToolbarMidiConfig::AskBeforeLeaving(std::function<void()> pending)
{
    if (mManager->GetCurrentMidiConfig(false).IsModified())
        OpenWarningMidiConfigNotSaved(std::move(pending));
    else
        pending();
}

// Only Discard runs pending. Cancel drops it, and Save As opens the save popup without it, so the
// user has to pick again after saving.
void BrenvikToolbarMidiConfig::OpenWarningMidiConfigNotSaved(std::function<void()> pending)
{
    if (mMessagePopup == nullptr)
    {
        // With no popup to ask in, pending is dropped and the edits are kept.
        BRENVIK_LOG("gui", kLogWarning, "MIDI configuration toolbar: nothing to ask unsaved changes with");
        return;
    }
    const juce::Component::SafePointer<BrenvikToolbarMidiConfig> self(this);
    mMessagePopup->Reset(IMessagePopup::kTypeWarning);
    mMessagePopup->SetMessage(std::string("Unsaved changes on the current MIDI config will be lost.") + " " +
                              "Would you like to save your current MIDI config?");
    mMessagePopup->SetButton(2, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    mMessagePopup->SetButton(1, "Discard",
                             [self, pending = std::move(pending)]
                             {
                                 // The popup's buttons can outlive the toolbar, so both are
                                 // checked before use.
                                 if (self == nullptr || self->mMessagePopup == nullptr)
                                     return true;
                                 self->mMessagePopup->Hide();
                                 // Runs once the popup has closed.
                                 juce::MessageManager::callAsync(
                                     [self, pending]
                                     {
                                         // This check also covers pending, which may hold a plain
                                         // pointer to the toolbar.
                                         if (self != nullptr)
                                             GuardToolbarCall("Discard MIDI config changes", pending);
                                     });
                                 return true;
                             },
                             {.visible = true, .closeOnClick = true});
    mMessagePopup->SetButton(0, "Save As",
                             [self]
                             {
                                 if (self != nullptr && self->mMessagePopup != nullptr)
                                 {
                                     self->mMessagePopup->Hide();
                                     GuardToolbarCall("Save MIDI config as", [&] { self->OpenSavePopup(); });
                                 }
                                 return true;
                             },
                             {.visible = true, .closeOnClick = true});
    mMessagePopup->Show();
}

// Asks before deleting. Ok deletes the configuration that is current when it is pressed, as the
// question does not keep a name.
void BrenvikToolbarMidiConfig::OpenDeleteQuestion()
{
    if (mMessagePopup == nullptr)
    {
        BRENVIK_LOG("gui", kLogWarning, "MIDI configuration toolbar: nothing to ask the deletion with");
        return;
    }
    const juce::Component::SafePointer<BrenvikToolbarMidiConfig> self(this);
    mMessagePopup->Reset(IMessagePopup::kTypeDelete);
    mMessagePopup->SetTitleLabelText("Delete Current Config");
    mMessagePopup->SetMessage("Are you sure you want to delete this config?");
    mMessagePopup->SetButton(0, "Ok",
                             [self]
                             {
                                 if (self != nullptr)
                                     GuardToolbarCall("Delete MIDI config",
                                                      [&] { self->DeleteCurrentConfig(); });
                                 return true;
                             },
                             {.visible = true, .closeOnClick = true});
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    mMessagePopup->Show();
}

// Deletes the current configuration from the user's set and goes back to the one of the current
// controller. It returns true in every case, also without a manager.
bool BrenvikToolbarMidiConfig::DeleteCurrentConfig()
{
    if (mManager == nullptr)
        return true;
    // The records are cleared while the configuration still exists, because its assignments tell
    // which parameters to clear.
    ClearPublishedAssignments();
    const std::string name = mManager->GetCurrentMidiConfigName();
    // What another instance stored in the user file meanwhile stays in it.
    mManager->ReloadUserFileKeepingCurrent();
    mManager->DeleteMidiConfig({name, false});
    mManager->SaveAllMIDIConfigs();
    SelectMidiConfig({std::string(), false});
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
