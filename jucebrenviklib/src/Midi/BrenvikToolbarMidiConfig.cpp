/*
 * Shows the name of the current MIDI configuration in a toolbar, offers a menu to switch, import,
 * export or set the default one, and publishes the current assignments as records through a
 * parameter controller. A click on the menu button leads through OpenMenu and BuildMenu to
 * RunMenuItem, which acts at once or opens a file chooser whose answer goes to ImportFrom or
 * ExportTo. A menu choice and an import both switch through SelectMidiConfig.
 * UpdateAfterChildrenLoading has to run before InitAfterAllGUILoaded, since it finds the label
 * that the latter fills. The manager is a plain pointer and may be null.
 */
#include "jucebrenviklib/src/Midi/BrenvikToolbarMidiConfig.h"

#include <cstring>
#include <exception>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Bounds of the scan in ForEachAssignment: 130 controllers on each of 16 channels, so 2080 lookups
// a pass.
constexpr int32_t kToolbarControllers = 130;
constexpr int32_t kToolbarChannels = 16;
// Indexed by the result of GetDefaultConfigKind, so the order of the names has to follow the
// numbering of the kinds.
const char* const kToolbarDefaultNames[] = {"Generic", "Sabrel 3", "Dorvel"};

// Menu answers arrive after the menu closed; the toolbar may be gone.
template <typename F> void GuardToolbarCall(const char* where, F f)
{
    // An exception derived from std::exception ends here as a log entry, so a failed menu action
    // does not unwind into the JUCE callback that started it.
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

BrenvikToolbarMidiConfig::BrenvikToolbarMidiConfig(const std::string& name, MidiConfigManager* manager,
                                                   std::unique_ptr<IParameterController> changedParam,
                                                   std::string extension)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mManager(manager),
      mChangedParam(std::move(changedParam)), mExtension(std::move(extension)),
      mLastExportFolder(juce::File::getSpecialLocation(juce::File::userHomeDirectory))
{
    // Paired with the erase in the destructor: the manager holds the bare address of this object,
    // which must be gone from its listeners before the object is.
    if (mManager != nullptr)
        mManager->listeners.insert(this);
}

BrenvikToolbarMidiConfig::~BrenvikToolbarMidiConfig()
{
    if (mManager != nullptr)
        mManager->listeners.erase(this);
    // The button can be deleted first; onSmartComponentDeleted then sets the pointer to null, and
    // this step is skipped.
    if (mMenuButton != nullptr)
        mMenuButton->RemoveListener(this);
}

// Builds the component even when the manager or the parameter is missing. It then logs a warning,
// and the methods that need the missing part return early.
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
        // With kNoParamId no controller is created, and WriteRecord later drops its records
        // silently.
        if (id != IViewControlled::kNoParamId)
            changed = shared.mGenerator->CreateParameterController(id, nullptr, nullptr);
    }
    if (shared.mMidiAssignmentManager == nullptr || changed == nullptr)
        BRENVIK_LOG("gui", kLogWarning, name, ": no MIDI configurations to show");
    return new BrenvikToolbarMidiConfig(name, shared.mMidiAssignmentManager, std::move(changed),
                                        std::move(extension));
}

void BrenvikToolbarMidiConfig::UpdateAfterChildrenLoading()
{
    // Either child may be absent from the view. Without the button no menu opens, without the
    // label RefreshConfigName does nothing, and the assignments are published all the same.
    mMenuButton = GetChild("Toolbar_MidiConfig_MidiMenu", true);
    if (mMenuButton != nullptr)
        mMenuButton->AddListener(this);
    mConfigName = GetChild("Toolbar_MidiConfig_ConfigName", true);
}

void BrenvikToolbarMidiConfig::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    RefreshConfigName();
    PublishCurrentAssignments();
}

void BrenvikToolbarMidiConfig::RefreshConfigName()
{
    if (mConfigName == nullptr || mManager == nullptr)
        return;
    // Unsaved edits show as a star after the name, so an edited "Mine" reads "Mine*".
    std::string text = mManager->GetCurrentMidiConfigName();
    if (mManager->GetCurrentMidiConfig(false).IsModified())
        text += "*";
    mConfigName->SetText(text);
    mConfigName->repaint();
}

// Sends one assignment as a raw block of bytes. A controller and channel of -1 tell that the
// parameter has no assignment, and a parameter of -1 marks the end of a clearing pass.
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

// Calls f for each cell of the current configuration that holds a parameter, channel by channel
// within a controller. It reads mManager unchecked, so callers test it for null first.
template <typename F> void BrenvikToolbarMidiConfig::ForEachAssignment(F f) const
{
    const MidiAssignmentConfig& config = mManager->GetCurrentMidiConfig(false);
    for (int32_t cc = 0; cc < kToolbarControllers; ++cc)
    {
        for (int32_t channel = 0; channel < kToolbarChannels; ++channel)
        {
            const MidiCCAssignment* entry = config.FindCCAssignment(cc, channel);
            // An entry can exist and still carry no parameter; -1 marks that case and is passed
            // over.
            if (entry != nullptr && entry->paramId != -1)
                f(cc, channel, *entry);
        }
    }
}

void BrenvikToolbarMidiConfig::PublishCurrentAssignments()
{
    if (mManager == nullptr)
        return;
    // Stored limits are whole MIDI values and go out scaled by 1/127: a minimum of 0 becomes 0.0
    // and a maximum of 127 becomes 1.0.
    ForEachAssignment(
        [this](int32_t cc, int32_t channel, const MidiCCAssignment& entry)
        {
            WriteRecord(entry.paramId, cc, channel, static_cast<float>(entry.min) * (1.0f / 127.0f),
                        static_cast<float>(entry.max) * (1.0f / 127.0f), entry.isRelative != 0);
        });
    // Comes after the records, so that whoever is notified finds the assignments already sent.
    mManager->NotifyMidiConfigChanged();
}

// Withdraws what PublishCurrentAssignments sent by walking the same configuration again. It
// therefore has to run while the old configuration is still the current one.
void BrenvikToolbarMidiConfig::ClearPublishedAssignments()
{
    if (mManager == nullptr)
        return;
    ForEachAssignment([this](int32_t, int32_t, const MidiCCAssignment& entry)
                      { WriteRecord(entry.paramId, -1, -1, 0.0f, 1.0f, false); });
    WriteRecord(-1, -1, -1, 0.0f, 1.0f, false);
}

// Stores and saves the current configuration when it has unsaved edits, and does nothing
// otherwise. The caller makes sure that mManager is not null.
void BrenvikToolbarMidiConfig::KeepEdits()
{
    if (!mManager->GetCurrentMidiConfig(false).IsModified())
        return;
    mManager->StoreCurrentConfig(false);
    mManager->SaveAllMIDIConfigs();
}

void BrenvikToolbarMidiConfig::SelectMidiConfig(const MidiConfigId& id)
{
    if (mManager == nullptr)
        return;
    // The order matters: the clearing pass reads the old configuration, the switch replaces it,
    // and only then are the new name shown and the new assignments sent. Clearing after the switch
    // would leave parameters used only by the old configuration still assigned.
    ClearPublishedAssignments();
    // An empty name asks for no particular configuration and lets the manager select one for the
    // current controller.
    if (!id.name.empty())
        mManager->SetCurrentMidiConfigName(id);
    else
        mManager->SelectConfigForController(mManager->GetCurrentFallbackMidiConfigName());
    RefreshConfigName();
    PublishCurrentAssignments();
}

// The key under which the user's default is remembered, derived from the name of the fallback
// configuration. Configurations of one controller family thus share one default.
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
    // The kind indexes the array directly and so must lie in 0 to 2.
    return kToolbarDefaultNames[MidiConfigManager::GetDefaultConfigKind(
        mManager->GetCurrentFallbackMidiConfigName())];
}

// Lists the factory's configurations first, then the user's. A position in this list is what a
// menu item's number encodes, so BuildMenu and RunMenuItem both depend on its order staying the
// same.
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
    // Only a user configuration known to the manager can become the default; a factory one, or one
    // not stored under its name, leaves the item disabled.
    const bool locked = current.IsFactory() || !mManager->HasMidiConfig({current.GetName(), false});
    const std::string remembered = RememberedName();
    const std::string kindName = KindDefaultName();

    menu.addSectionHeader("MIDI Controller Configs");
    menu.addItem(kSetDefaultItem, "Set User Config As Default", !locked && remembered != current.GetName());
    menu.addItem(kResetDefaultItem, "Reset Factory Default Config", !remembered.empty());
    menu.addSeparator();
    menu.addItem(kImportItem, "Import Config");
    menu.addItem(kExportItem, "Export Current Config", mManager->GetMidiConfigCount() > 0);
    menu.addSeparator();

    const std::vector<ConfigItem> items = ListedConfigs();
    for (const bool factory : {true, false})
    {
        bool header = false;
        // The heading is added with the first item of its group, so a group without items gets
        // none.
        for (size_t k = 0; k < items.size(); ++k)
        {
            const ConfigItem& item = items[k];
            if (item.factory != factory)
                continue;
            if (!header)
                menu.addSectionHeader(factory ? "Factory" : "User");
            header = true;
            // While no name is remembered, the factory configuration of the controller kind is the
            // default. Once one is, the mark moves to the user configuration of that name.
            const bool isDefault =
                factory ? remembered.empty() && item.name == kindName : item.name == remembered;
            // The number keeps the position in the whole list, not within the group: with one
            // factory item before it, the first user item is kFirstConfigItem + 1.
            menu.addItem(kFirstConfigItem + static_cast<int>(k), item.name + (isDefault ? " (default)" : ""),
                         true, item.name == current.GetName() && current.IsFactory() == factory);
        }
    }
    return menu;
}

void BrenvikToolbarMidiConfig::RunMenuItem(int item)
{
    // JUCE answers 0 when the menu is dismissed without a choice.
    if (mManager == nullptr || item <= 0)
        return;
    switch (item)
    {
    case kSetDefaultItem:
        mManager->SetRememberedMidiConfigName(Family(), mManager->GetCurrentMidiConfig(false).GetName());
        mManager->SaveAllMIDIConfigs();
        break;
    case kResetDefaultItem:
        // An empty name forgets the user's default, which brings the factory's back into force.
        mManager->SetRememberedMidiConfigName(Family(), {});
        mManager->SaveAllMIDIConfigs();
        break;
    case kImportItem:
    {
        // Edits are stored and saved before the configurations are loaded from their files.
        KeepEdits();
        mManager->LoadAllMIDIConfigs(false);
        // The chooser is a member because it has to outlive this call: launchAsync returns at once
        // and the answer comes later.
        mChooser = std::make_unique<juce::FileChooser>("Import MIDI Configuration File ", juce::File(),
                                                       mExtension.empty() ? "*" : "*." + mExtension);
        // The safe pointer turns null when the component is deleted, so an answer that comes too
        // late is ignored.
        juce::Component::SafePointer<BrenvikToolbarMidiConfig> self(this);
        mChooser->launchAsync(
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            [self](const juce::FileChooser& chooser)
            {
                if (self != nullptr && chooser.getResult() != juce::File())
                    GuardToolbarCall("Import Config", [&] { self->ImportFrom(chooser.getResult()); });
            });
        break;
    }
    case kExportItem:
    {
        // Proposes the current name in the folder last exported to, for instance "Mine.midiconfig"
        // when the extension is "midiconfig".
        const juce::File proposed = mLastExportFolder.getChildFile(
            juce::String(mManager->GetCurrentMidiConfig(false).GetName()) + "." + mExtension);
        mChooser = std::make_unique<juce::FileChooser>("Export MIDI Configuration", proposed,
                                                       mExtension.empty() ? "*" : "*." + mExtension);
        juce::Component::SafePointer<BrenvikToolbarMidiConfig> self(this);
        mChooser->launchAsync(
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                juce::FileBrowserComponent::warnAboutOverwriting,
            [self](const juce::FileChooser& chooser)
            {
                // An empty file is the answer of a cancelled dialog.
                if (self != nullptr && chooser.getResult() != juce::File())
                    GuardToolbarCall("Export Current Config", [&] { self->ExportTo(chooser.getResult()); });
            });
        break;
    }
    default:
    {
        const std::vector<ConfigItem> items = ListedConfigs();
        const auto index = static_cast<size_t>(item - kFirstConfigItem);
        // A number below kFirstConfigItem would wrap to a huge index; it is rejected here together
        // with positions past the end of the list.
        if (item < kFirstConfigItem || index >= items.size())
            return;
        // Edits belong to the configuration being left, so they are stored before the switch.
        KeepEdits();
        SelectMidiConfig({items[index].name, items[index].factory});
        break;
    }
    }
}

void BrenvikToolbarMidiConfig::ImportFrom(const juce::File& file)
{
    std::string imported;
    mManager->ImportMIDIConfigFromFile(file.getFullPathName().toStdString(), imported);
    // The manager reports the name it gave the import, which can differ from the file's. An empty
    // name means that nothing was imported, and the current configuration stays.
    if (!imported.empty())
        SelectMidiConfig({imported, false});
}

void BrenvikToolbarMidiConfig::ExportTo(const juce::File& file)
{
    // The manager replaces the file only once the new one is written.
    mManager->ExportCurrentMIDIConfigOnFile(file.getFullPathName().toStdString(),
                                            file.getFileNameWithoutExtension().toStdString());
    mLastExportFolder = file.getParentDirectory();
}

void BrenvikToolbarMidiConfig::OpenMenu()
{
    juce::Component::SafePointer<BrenvikToolbarMidiConfig> self(this);
    // The menu is built anew at each opening, so its ticks and default marks reflect the manager's
    // present state.
    BuildMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(mMenuButton),
                              [self](int item)
                              {
                                  if (self != nullptr)
                                      GuardToolbarCall("MIDI configuration menu",
                                                       [&] { self->RunMenuItem(item); });
                              });
}

void BrenvikToolbarMidiConfig::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                       const juce::MouseEvent&)
{
    // The test for null comes first because mMenuButton may itself be null, and two null pointers
    // would compare equal.
    if (component != nullptr && component == mMenuButton && mManager != nullptr)
        GuardToolbarCall("MIDI configuration menu", [&] { OpenMenu(); });
}

void BrenvikToolbarMidiConfig::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    if (component == mMenuButton)
        mMenuButton = nullptr;
    if (component == mConfigName)
        mConfigName = nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
