/*
 * Runs the preset toolbar: stepping through the list, its menus, saving, favourites, and the
 * export and import of presets and banks. A step or menu choice becomes the navigation target, is
 * shown at once and loads when timer 0 fires; OnPresetLoaded then brings name, heart, list row and
 * background in line with what was loaded. Bank archives run on a task that timer 1 polls, one at
 * a time, and imported files wait in a queue until the one before has ended. Callbacks that can
 * outlive the bar hold a SafePointer to it. The bar with slot index 0 owns the buttons and answers
 * the controller; the others show one part of a multi preset.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserToolbarPreset.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <tuple>
#include <utility>

#include "basictools/CException.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/files/WebAddressOpener.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/core/PresetBrowser/LivePlaylistSteps.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/Preset/BankArchiveTasks.h"
#include "jucebrenviklib/src/model/Preset/ResourceUrl.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/FactoryBankNames.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetLoaderKeys.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/Preset/PresetLoaderComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowser.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/SoundDesignerWindow.h"
#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviWindow.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoZoneSelection.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialAction.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/ProgressBarPopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBar.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/KeyDigit.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The instrument this bar belongs to. It gives the name used in labels and messages, limits which
// banks are offered for export, and decides whether a single imported preset is played at once.
constexpr int32_t kProductId = 51;
// The load of a navigation target: from the toolbar, the whole preset.
constexpr PresetLoadOrigin kToolbarLoadOrigin = PresetLoadOrigin::kAsynchronous;
// Passed with each load the bar asks for, whether delayed by the timer or immediate.
constexpr PresetLoadFlags kToolbarLoadFlags = PresetLoadFlags::kEditor;
// Told when there is nothing to export with, or when a failed export gives no reason of its own.
constexpr const char* kExportFailed = "An error occured while exporting the preset(s).";
constexpr const char* kBankExportFailed = "An error occured while exporting the bank.";
// Code points of the icon font, in the order of the bar's menu icons.
constexpr std::array<juce::juce_wchar, BrowserToolbarPreset::kMenuIconCount> kMenuIconGlyphs = {
    0xEA1C, 0xEA1C, 0xEA1A, 0xEA1B, 0xEA1B, 0xEB2B, 0xE90E, 0xE914, 0xE90F, 0xE982, 0xEA12, 0xE9F5};

// In the order the bar registers them; the last is the product's own.
constexpr std::pair<const char*, SignalType> kSignals[] = {
    {"CustomItemClicked", e_void_int},
    {"LoadAnyPreset", e_void_void},
    {"LoadPreset", e_void_void},
    {"LoadPresetMulti", e_void_void},
    {"IsPlaylistPreset", e_void_int},
    {"ChangeCurrentPresetName", e_void_string},
    {"ChangeCurrentPresetMultiName", e_void_string},
    {"StartLoadPresetMulti", e_void_void},
    {"StopLoadPresetMulti", e_void_void},
    {"StartLoadPreset", e_void_void},
    {"StopLoadPreset", e_void_void},
    {"OpenAudioSettings", e_void_void},
    {"OpenAbout", e_void_void},
    {"IsPreviewMode", e_void_int},
    {"ImportSuccessful", e_void_void},
    {"Save", e_void_int},
    {"SaveDone", e_void_void},
    {"TutoClicked", e_void_void},
    {"ZoomIn", e_void_void},
    {"ZoomOut", e_void_void},
    {"PresetLoadedAllDone", e_void_void},
    {"DeletePreset", e_void_void},
    {"DeletePlaylistPreset", e_void_void},
    {"IsStandalone", e_void_int},
    {"CreateNewPlaylist", e_void_void},
    {"PresetSelectedInToolbar", e_void_void},
    {"DiscoverSimilarPresets", e_void_void},
    {"SoundStoreClicked", e_void_void},
};

// A null component, or one that is not a button, counts as off.
bool IsOn(const DeclarativeUI::SmartComponent* component)
{
    const auto* button = dynamic_cast<const ButtonBase*>(component);
    return button != nullptr && button->GetToggleState();
}

// Does nothing for a null component or one that is not a button, so callers can pass buttons that
// the view may lack.
void SetToggle(DeclarativeUI::SmartComponent* component, bool on)
{
    if (auto* button = dynamic_cast<ButtonBase*>(component))
        button->SetToggleState(on);
}

} // namespace

// The caller takes over the returned object. Until then a unique_ptr holds it, so an exception
// while the attributes are read does not leak the bar. Without a builder the bar gets slot 0 and
// acts as the main one.
BrowserToolbarPreset* BrowserToolbarPreset::Create(const XmlNode* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared,
                                                   IPresetManager* presetManager,
                                                   DeclarativeUI::UIBuilder* builder)
{
    const uint32_t slot = builder != nullptr ? static_cast<uint32_t>(builder->GetSlotIndex()) : 0;
    auto toolbar = std::make_unique<BrowserToolbarPreset>(name, presetManager, shared.mStandalone,
                                                          shared.mHostFamily, slot);
    toolbar->ReadAttributes(node, shared, builder);
    return toolbar.release();
}

// Most settings are looked up on the node with its predefined style beside it; the load delay is
// read from the node alone. It runs before the children exist, so it stores values and touches no
// button.
void BrowserToolbarPreset::ReadAttributes(const XmlNode* node, DeclarativeUI::SShared& shared,
                                          DeclarativeUI::UIBuilder* builder)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    mBuilder = builder;
    mEnableSave = XMLUtils::GetAttributeBool("enable-save", node, style, true, constants);
    mInlineDelete = XMLUtils::GetAttributeBool("inline-delete", node, style, false, constants);
    // A negative delay is raised to 0 here, and ApplyNavigationSelection waits at least 1 ms: -5
    // becomes 0 and then a 1 ms timer.
    mPresetLoadDelay = std::max(0, XMLUtils::GetOptionalAttributeWithMax<int32_t>(
                                       "preset-load-delay", node, nullptr, 10, constants, INT32_MAX));
    // Playlists are on when the view does not define the constant; once it is defined, the value 1
    // alone keeps them in the menu.
    const auto playlists = constants.find("IS_USING_PLAYLISTS");
    mPlaylistsInMenu = playlists == constants.end() || playlists->second == 1.0;
    // Kept as a name, because the button may belong to another part of the view;
    // InitAfterAllGUILoaded looks it up once the components exist.
    mBrowserButtonName = XMLUtils::GetAttributeString("browser-button", node, style);
    mMenuShowsSubtypes =
        XMLUtils::GetAttributeBool("popup-show-subtype", node, style, /*defaultValue=*/false, constants);
    mPresetMenu.BuildMenu(mMenuShowsSubtypes,
                          XMLUtils::GetAttributeWithConstants(shared, "popup-shown-characs", "", node, style),
                          XMLUtils::GetAttributeBool("popup-preserve-type-order", node, style,
                                                     /*defaultValue=*/true, constants));
    // Emptied before the comma-separated types are split into it, so types from an earlier read do
    // not stay. ApplyPresetListChoice uses the list to decide whether a choice also narrows the
    // browser to a subtype.
    mPresetMenu.mSubtypeTypes.clear();
    SplitString(XMLUtils::GetAttributeWithConstants(shared, "popup-show-subtype-for-types", "", node, style),
                mPresetMenu.mSubtypeTypes, ",");
    if (XMLUtils::GetAttribute("instruments-img-path", node, style) != nullptr)
        SetInstrumentsImagePath(
            XMLUtils::GetAttributeWithConstants(shared, "instruments-img-path", "", node, style));
    // The file dialogs' patterns: the import's, and the bank export's, which
    // adds a single extension to a name typed without it.
    if (XMLUtils::GetAttribute("extension", node, style) != nullptr ||
        XMLUtils::GetAttribute("backup-extension", node, style) != nullptr)
    {
        // One of the two attributes is enough to set both extensions. They belong to the
        // controller, so the file patterns and the backup check read them from there later.
        if (PresetBrowserController* controller = Controller())
            controller->FileExtensions().SetPresetFileExtensions(
                XMLUtils::GetAttributeWithConstants(shared, "extension", "", node, style),
                XMLUtils::GetAttributeWithConstants(shared, "backup-extension", "", node, style));
    }
}

// A bank's archive written or read on a task's thread while the editor
// answers: the progress popup follows it, its Cancel stops it.
struct BrowserToolbarPreset::ArchiveWork
{
    // Export and import are followed through this one pointer: progress, cancel, failure and end.
    std::shared_ptr<BankArchiveTask> task;
    // Set for an import alone, where it shares the object that task points to. FollowArchive takes
    // null to mean that the work was an export.
    std::shared_ptr<BankImportTask> import;
    // The archive being written or read; messages name it, and an import later takes its folder as
    // the next dialog's start.
    std::string path;
    std::string bank;
    // What the progress bar follows, from the task's count.
    std::atomic<double> progress{0.0};
};

namespace
{

// How often the editor looks how far the task is.
constexpr int kArchiveTimer = 1;
// Twenty looks a second: often enough for a moving bar, while the work itself stays on the task's
// thread.
constexpr int kArchivePollMs = 50;

} // namespace

// Registers the signals and slots the view connects by name, then starts listening to the manager.
// The buttons are not known yet; UpdateAfterChildrenLoading finds them.
BrowserToolbarPreset::BrowserToolbarPreset(const std::string& name, IPresetManager* presetManager,
                                           bool standalone, int32_t hostKind, uint32_t slotIndex)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"),
      mPresetMenu(presetManager, PresetPopupMenu::kAllMode, /*displayMultiChild=*/true),
      mPresetManager(presetManager), mSlotIndex(slotIndex), mStandalone(standalone), mHostKind(hostKind),
      mExportFolder(juce::File::getSpecialLocation(juce::File::userDocumentsDirectory))
{
    // The three maps own the signal objects, and RegisterSignal gets a plain pointer to each.
    // Holding them by unique_ptr keeps those addresses fixed while the maps grow.
    for (const auto& [signal, type] : kSignals)
    {
        // A signal lands in the map of its own signature, so it has to be sent with the matching
        // Emit, EmitInt or EmitText; the wrong one finds no entry and sends nothing.
        if (type == e_void_int)
            RegisterSignal(
                signal, type,
                (mIntSignals[signal] = std::make_unique<boost::signals2::signal<void(int)>>()).get());
        else if (type == e_void_string)
            RegisterSignal(
                signal, type,
                (mTextSignals[signal] = std::make_unique<boost::signals2::signal<void(const std::string&)>>())
                    .get());
        else
            RegisterSignal(
                signal, type,
                (mVoidSignals[signal] = std::make_unique<boost::signals2::signal<void()>>()).get());
    }

    // Slots and menu entries can be called after the bar is gone. The SafePointer turns null at
    // that moment, and each body tests it before touching the bar.
    const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    // Wraps a body that takes the bar into a call without arguments: it does nothing once the bar
    // is gone, and otherwise runs the body inside GuardCallback under the given name.
    const auto slot = [self](const char* where, std::function<void(BrowserToolbarPreset&)> body)
    {
        return [self, where, body]
        {
            if (self != nullptr)
                DeclarativeUI::GuardCallback(where, [&] { body(*self); });
        };
    };
    // A positive value shows the audio settings entry; 0 or a negative value leaves it out the
    // next time the settings menu is built.
    RegisterSlot("SetAudioSettingsEnabled", e_void_int,
                 std::function<void(int)>(
                     [self](int value)
                     {
                         if (self != nullptr)
                             self->mAudioSettingsEnabled = value > 0;
                     }));
    // Has an empty body: a change of the result list by itself alters nothing in the bar.
    RegisterSlot("ResultListChanged", e_void_void, std::function<void()>([] {}));
    // The number is the part to load into. On a part's bar a 0 is replaced by that bar's own part,
    // in NewPresetToLoad.
    RegisterSlot("NewPresetToLoad", e_void_string_int,
                 std::function<void(const std::string&, int)>(
                     [self](const std::string& path, int target)
                     {
                         if (self != nullptr)
                             DeclarativeUI::GuardCallback("BrowserToolbarPreset::NewPresetToLoad",
                                                          [&] { self->NewPresetToLoad(path, target); });
                     }));
    // Both go through the controller's save shortcut, which lands in
    // SaveCurrentPreset of the bar that bound it.
    for (const bool saveAs : {false, true})
        RegisterSlot(saveAs ? "SaveAs" : "Save", e_void_void,
                     std::function<void()>(slot("BrowserToolbarPreset::Save",
                                                [saveAs](BrowserToolbarPreset& bar)
                                                {
                                                    if (PresetBrowserController* controller =
                                                            bar.Controller())
                                                        controller->RequestToolbarSave(saveAs);
                                                })));
    RegisterSlot("OpenSettingsMenu", e_void_void,
                 std::function<void()>(slot("BrowserToolbarPreset::OpenSettingsMenu",
                                            [](BrowserToolbarPreset& bar) { bar.OpenSettingsMenu(); })));
    // This slot and the next run the same conversion and differ in the flag alone, true here and
    // false there.
    RegisterSlot("ConvertSingleToMulti", e_void_void,
                 std::function<void()>(
                     slot("BrowserToolbarPreset::ConvertSingleToMulti",
                          [](BrowserToolbarPreset& bar)
                          {
                              if (bar.mPresetManager != nullptr)
                                  bar.mPresetManager->ConvertCurrentEditedPresetFromSingleToMulti(true);
                          })));
    RegisterSlot("ConvertSingleToMultiWithoutDuplicatingChild", e_void_void,
                 std::function<void()>(
                     slot("BrowserToolbarPreset::ConvertSingleToMulti",
                          [](BrowserToolbarPreset& bar)
                          {
                              if (bar.mPresetManager != nullptr)
                                  bar.mPresetManager->ConvertCurrentEditedPresetFromSingleToMulti(false);
                          })));
    RegisterSlot(
        "ConvertMultiToSingle", e_void_void,
        std::function<void()>(slot("BrowserToolbarPreset::ConvertMultiToSingle",
                                   [](BrowserToolbarPreset& bar)
                                   {
                                       if (bar.mPresetManager != nullptr)
                                           bar.mPresetManager->ConvertCurrentEditedPresetFromMultiToSingle();
                                   })));
    RegisterSlot("PresetInfoMenuClicked", e_void_void,
                 std::function<void()>(slot("BrowserToolbarPreset::OpenPresetMenu",
                                            [](BrowserToolbarPreset& bar) { bar.OpenPresetMenu(); })));
    // A value other than 0 steps forward and 0 steps back, through the same two methods as the
    // arrow buttons and keys.
    RegisterSlot("LoadPreviousOrNextPreset", e_void_int,
                 std::function<void(int)>(
                     [self](int next)
                     {
                         if (self != nullptr)
                             DeclarativeUI::GuardCallback("BrowserToolbarPreset::LoadPreviousOrNextPreset",
                                                          [&]
                                                          {
                                                              if (next != 0)
                                                                  self->LoadNextPreset();
                                                              else
                                                                  self->LoadPreviousPreset();
                                                          });
                     }));
    RegisterSlot("FocusToolbar", e_void_void,
                 std::function<void()>(slot("BrowserToolbarPreset::FocusToolbar",
                                            [](BrowserToolbarPreset& bar) { bar.GrabToolbarFocus(); })));
    // The product's own: the bar's deletion and a file dropped on the editor.
    RegisterSlot(
        "DeleteCurrentPreset", e_void_void,
        std::function<void()>(slot("BrowserToolbarPreset::DeleteCurrentPreset",
                                   [](BrowserToolbarPreset& bar) { bar.ConfirmDeleteCurrentPreset(); })));
    // An empty path is ignored. Any other path takes the route of the Import menu entry, so its
    // outcome is told in the same popups.
    RegisterSlot("ImportFile", e_void_string,
                 std::function<void(const std::string&)>(
                     [self](const std::string& path)
                     {
                         if (self != nullptr && !path.empty())
                             self->ImportAndTell(path);
                     }));
    // Undone in the destructor. The manager may be null, and the methods that use it check for
    // that.
    if (mPresetManager != nullptr)
        mPresetManager->AddListener(this);
}

// Taken apart in order: timers, running archive, window, button listeners, then the manager's
// references to the bar, so nothing calls into a bar that is half gone.
BrowserToolbarPreset::~BrowserToolbarPreset()
{
    stopTimer(0);
    stopTimer(kArchiveTimer);
    // A bank still being written or read stops: its task uses the browser.
    if (mArchive != nullptr)
        mArchive->task->Stop();
    mRoziDeviviWindow.reset();
    // A part's bar returns before it looks these buttons up, so each one is tested before its
    // listener is removed.
    for (DeclarativeUI::SmartComponent* button :
         {mPresetButton, mSettingsButton, mNextButton, mPreviousButton, mFavoriteButton})
        if (button != nullptr)
            button->RemoveListener(this);
    if (mPresetManager != nullptr)
    {
        mPresetManager->RemoveListener(this);
        // The bar leaves the controller's toolbar hooks just when it had joined them, and asks
        // first whether a browser still exists to leave.
        if (mRegistered && mPresetManager->BrowserHooks().HasPresetBrowser())
            mPresetManager->GetPresetBrowserController().Toolbar().Release(this);
    }
}

// This setting is read here and not with the others in ReadAttributes. AfterImport uses it to
// decide whether the browser jumps to the banks that were imported.
void BrowserToolbarPreset::PostInitFromXML(const XmlNode* node, const XmlNode* style,
                                           DeclarativeUI::SShared& shared)
{
    SmartComponent::PostInitFromXML(node, style, shared);
    mUpdateFiltersAfterImport = XMLUtils::GetAttributeBool("update-filters-after-import", node, style, true,
                                                           shared.mNumericConstants);
}

// Returns null and logs when there is no browser, so callers have to test the result. A pointer
// that is not null also means that mPresetManager is set, which several callers rely on without a
// test of their own.
PresetBrowserController* BrowserToolbarPreset::Controller() const
{
    if (mPresetManager == nullptr || !mPresetManager->BrowserHooks().HasPresetBrowser())
    {
        // What the error would say at the callback it left; the bar stays.
        BRENVIK_LOG("gui", kLogError,
                    "[BrowserToolbarPreset] The preset Browser Controller hasn't been created yet");
        return nullptr;
    }
    return &mPresetManager->GetPresetBrowserController();
}

DeclarativeUI::SmartComponent* BrowserToolbarPreset::FindChild(const std::string& name)
{
    return GetChild(name, true);
}

// Finds the bar's parts once the view has built them. A part's bar needs no more than the product
// banner and returns early; the main bar must have five buttons and throws when one is missing.
void BrowserToolbarPreset::UpdateAfterChildrenLoading()
{
    mImageFolder = "images/tarn8_images/bmp/";
    // The folder is written with a size placeholder. ScanBackgrounds has the image manager turn it
    // into a real folder, while UpdateTypeImage passes it on as it stands.
    mBackgroundFolder = mImageFolder + "__SIZE__/preset_bg/";
    mProductBanner = FindChild(kProductBanner);
    UpdateProductLabel();
    if (mSlotIndex != 0)
        return;
    mPresetButton = FindChild(kPresetButton);
    mSettingsButton = FindChild(kSettingsButton);
    mNextButton = FindChild(kNextButton);
    mPreviousButton = FindChild(kPreviousButton);
    mFavoriteButton = dynamic_cast<ButtonBase*>(FindChild(kFavoriteButton));
    // Optional, unlike the five above: GrabToolbarFocus falls back to the bar itself when the view
    // has no such child.
    mLibraryButton = FindChild(kLibraryButton);
    // Checked before any listener is added, so a view without one of them fails here with no
    // button half connected.
    if (mPresetButton == nullptr || mSettingsButton == nullptr || mNextButton == nullptr ||
        mPreviousButton == nullptr || mFavoriteButton == nullptr)
    {
        BRENVIK_LOG("internal", kLogError, "BrowserToolbarPreset:187 [IsMandatoryButtonsDefined] Missing ",
                    "mandatory button in toolbar. BrowserToolbarPreset:187 [IsMandatoryButtonsDefined] ");
        BRENVIK_THROW("Missing at least one mandatory button");
    }
    // From here on, clicks reach onSmartComponentClicked, which tells the buttons apart by
    // comparing pointers.
    for (DeclarativeUI::SmartComponent* button :
         {mPresetButton, mSettingsButton, mNextButton, mPreviousButton, mFavoriteButton})
        button->AddListener(this);
    LayOutMenuIcons();
    mPresetMenu.mAttachComponent = mPresetButton;
    // The name button can be a plain component or a preset loader that draws the preset itself.
    // The loader is told to leave its menu and its name changes to the bar; otherwise both would
    // act on the same click or change.
    if (auto* loader = dynamic_cast<PresetLoaderComponent*>(mPresetButton))
    {
        // The bar opens the list on the name's click, not the name itself.
        loader->SetOpensOwnMenu(false);
        // The bar fits the name's changes to the button and tells them once.
        loader->SetChangesShownByOwner(true);
        // While a step waits for its delay the loader can ask which preset was chosen. The pointer
        // it gets leads into the bar and is null when nothing waits.
        loader->SetPendingChoice([self = juce::Component::SafePointer<BrowserToolbarPreset>(this)]
                                 { return self != nullptr ? self->PendingChoice() : nullptr; });
    }
    if (mPresetManager != nullptr && mPresetManager->BrowserHooks().HasPresetBrowser())
    {
        mPresetManager->GetPresetBrowserController().Toolbar().Attach(this);
        // Remembered because the destructor must release just what was attached here, and because
        // OnPresetLoaded moves the list's row for the attached bar alone.
        mRegistered = true;
    }
    UpdateFavoriteButton();
}

// Prepares the menu icons as text drawables in the icon font. The font comes from the bar's own
// look-and-feel when that has one, and from the shared look-and-feel otherwise.
void BrowserToolbarPreset::LayOutMenuIcons()
{
    auto* look = dynamic_cast<BaseLookAndFeel*>(&getLookAndFeel());
    const juce::Font font =
        look != nullptr ? look->GetIconFont() : CSingleton<ALookAndFeel>::GetInstance()->GetIconFont();
    // Icon i takes glyph i, so the glyph table and the icon array have to keep the same length and
    // order.
    for (size_t i = 0; i < mMenuIcons.size(); ++i)
    {
        juce::DrawableText& icon = mMenuIcons[i];
        icon.setFont(font, true);
        icon.setJustification(juce::Justification::centred);
        icon.setBoundingBox(juce::Parallelogram<float>(icon.getLocalBounds().toFloat()));
        icon.setText(juce::String::charToString(kMenuIconGlyphs[i]));
    }
}

// Runs when the complete view exists, so parts outside the bar can be found by name or type. A
// missing background, list or browser leaves a null pointer, and the feature behind it then does
// nothing.
void BrowserToolbarPreset::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    SmartComponent::InitAfterAllGUILoaded(shared);
    const auto found = shared.mComponents.find(kBackgroundView);
    mBackgroundView = found != shared.mComponents.end() ? found->second : nullptr;
    const auto alternate = shared.mComponents.find(kAlternatePresetList);
    mAlternatePresetList = alternate != shared.mComponents.end() ? alternate->second : nullptr;
    // Cleared before the search, so a view without a browser does not keep a pointer from before.
    // The first component of the type is taken, whatever its name.
    mPresetBrowser = nullptr;
    for (const auto& [name, component] : shared.mComponents)
        if (auto* browser = dynamic_cast<PresetBrowser*>(component))
        {
            mPresetBrowser = browser;
            break;
        }
    // Without a background view no image is ever set, so the folders are not read.
    if (mBackgroundView != nullptr)
        ScanBackgrounds();
    // The main bar cannot save as without the popup; a part's bar uses it
    // when the view has one.
    if (mSlotIndex == 0)
    {
        PopupsHelper::Init(shared);
        mSavePopup = DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<PresetSavePopup>(
            shared, "PresetSavePopup", "(in BrowserToolbarPreset)", "");
    }
    else if (const auto popup = shared.mComponents.find("PresetSavePopup"); popup != shared.mComponents.end())
        mSavePopup = dynamic_cast<PresetSavePopup*>(popup->second);
    else
        mSavePopup = nullptr;
    // The main bar answers the controller's save shortcut; a bar that is
    // gone leaves it answering nothing.
    if (mSlotIndex == 0 && mPresetManager != nullptr && mPresetManager->BrowserHooks().HasPresetBrowser())
    {
        const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
        // Saves asked for through the controller arrive here with their request: the shortcut, the
        // two save slots and the Save As menu entry all end in SaveCurrentPreset.
        mPresetManager->GetPresetBrowserController().Toolbar().SetSave(
            [self](PresetBrowserController::SaveRequest request)
            {
                if (self != nullptr)
                    DeclarativeUI::GuardCallback("BrowserToolbarPreset::SaveCurrentPreset", [&]
                                                 { self->SaveCurrentPreset(request.saveAs, request.kind); });
            });
        const auto button = shared.mComponents.find(mBrowserButtonName);
        // Null when the view has no component of that name, which replaces any button set before.
        mPresetManager->GetPresetBrowserController().Toolbar().SetBrowserButton(
            button != shared.mComponents.end() ? button->second : nullptr);
        mPresetManager->GetPresetBrowserController().Toolbar().SetLikeChanged(
            [self]
            {
                if (self != nullptr)
                    self->UpdateFavoriteButton();
            });
        // Sends the current name to the view again, with the star of a modified preset.
        mPresetManager->GetPresetBrowserController().Toolbar().SetRefresh(
            [self]
            {
                if (self != nullptr)
                    self->UpdatePresetNameSignals();
            });
        // A bar that is gone answers false, as if no dialog were open.
        mPresetManager->GetPresetBrowserController().Toolbar().SetPopupShowing(
            [self] { return self != nullptr && self->IsSavePopupShown(); });
        // Brings the result of a load to OnPresetLoadFinished, which turns the status number into
        // a signal or a message.
        mPresetManager->GetPresetBrowserController().Toolbar().SetLoadFinished(
            [self](int32_t status)
            {
                if (self != nullptr)
                    DeclarativeUI::GuardCallback("BrowserToolbarPreset::OnPresetLoadFinished",
                                                 [&] { self->OnPresetLoadFinished(status); });
            });
    }
    // A visible main bar alone asks about the preset folders, so several part bars in one editor
    // do not repeat the same error.
    if (mSlotIndex == 0 && isVisible() && mMessagePopup != nullptr && mPresetManager != nullptr &&
        mPresetManager->BrowserHooks().HasPresetBrowser() &&
        !mPresetManager->GetPresetBrowserController().Folders().ArePresetFoldersIntact())
    {
        mMessagePopup->Reset(IMessagePopup::kTypeError);
        mMessagePopup->SetMessage(kCorruptedFilesMessage);
        mMessagePopup->Show();
    }
    // Sent at the end of the set-up, when the view's connections to the bar can be in place.
    EmitInt("IsStandalone", mStandalone ? 1 : 0);
}

// Status 0 releases the two step buttons and announces the start of a load. Status 1 says that the
// preset was not found, and any other value that this version cannot open it; both are told just
// by a bar that is showing.
void BrowserToolbarPreset::OnPresetLoadFinished(int32_t status)
{
    if (status == 0)
    {
        SetToggle(mNextButton, false);
        SetToggle(mPreviousButton, false);
        Emit("StartLoadPreset");
        return;
    }
    // A hidden bar tells nothing.
    if (!isShowing() || mMessagePopup == nullptr)
        return;
    const std::string message = status == 1 ? std::string(kPresetNotFoundMessage) : GetVersionMessage();
    if (message.empty())
        return;
    mMessagePopup->Reset(IMessagePopup::kTypeError);
    mMessagePopup->SetMessage(message);
    mMessagePopup->Show();
}

std::string BrowserToolbarPreset::GetVersionMessage() const
{
    return "This preset can't be opened in this version of " + GetInstrumentName(kProductId, false) +
           ".\nPlease update to the latest version.";
}

// Counts the picture variants per preset type: a folder Bass that holds three subfolders is stored
// as Bass with 3. BackgroundPiece later picks one of those numbers.
void BrowserToolbarPreset::ScanBackgrounds()
{
    namespace fs = std::filesystem;
    // The overloads with an error code are used so that a missing or unreadable folder ends the
    // walk without an exception; types without a count get the default picture.
    std::error_code error;
    const fs::path folder = BrenvikImageManager::GetInstance()->GetFullPath(mBackgroundFolder);
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        // Files beside the type folders are skipped.
        if (!it->is_directory(error))
            continue;
        int32_t variants = 0;
        for (fs::directory_iterator inner(it->path(), error), innerEnd; !error && inner != innerEnd;
             inner.increment(error))
            variants += inner->is_directory(error) ? 1 : 0;
        mBackgroundCounts.emplace(it->path().filename().string(), variants);
        // The outer loop stops on a set error, so a failure inside one type's folder is wiped
        // before the next folder is visited.
        error.clear();
    }
}

// Gives a preset a picture that stays the same while the program runs, by hashing its name. With
// key Bass, 4 variants and a hash of 10, 10 % 4 + 1 is 3, so the result is "Bass/3/". Variant
// folders are therefore numbered from 1.
std::string BrowserToolbarPreset::BackgroundPiece(const std::unordered_map<std::string, int32_t>& counts,
                                                  const std::string& key, const std::string& name)
{
    const auto found = counts.find(key);
    // An unknown type takes the default folder, and so does a count of 0, which would otherwise be
    // a division by zero below.
    if (found == counts.end() || found->second <= 0)
        return "Default/";
    const uint64_t hash = std::hash<std::string>()(name);
    return key + "/" + std::to_string(hash % static_cast<uint64_t>(found->second) + 1) + "/";
}

void BrowserToolbarPreset::UpdateTypeImage(const PresetDataId& id)
{
    if (mBackgroundView == nullptr)
        return;
    const std::string path =
        mBackgroundFolder + BackgroundPiece(mBackgroundCounts, id.type, id.name) + "PRESET-INFO.png";
    // The hover picture is changed only after the normal one was accepted, so the two do not come
    // from different presets.
    if (mBackgroundView->SetImagePath("bg-image", path, /*tryNumbered=*/false))
        mBackgroundView->SetImagePath("bg-image-hover", path, /*tryNumbered=*/false);
    mBackgroundView->repaint();
}

// ---- Buttons and notifications ----

void BrowserToolbarPreset::onSmartComponentClicked(DeclarativeUI::SmartComponent* clicked,
                                                   const juce::MouseEvent& /*e*/)
{
    // The settings branch also asks that the button is on: a click that switches it off opens
    // nothing. A click on any other component falls through without effect.
    DeclarativeUI::GuardCallback("BrowserToolbarPreset::onSmartComponentClicked",
                                 [&]
                                 {
                                     if (clicked == mNextButton)
                                         LoadNextPreset();
                                     else if (clicked == mPreviousButton)
                                         LoadPreviousPreset();
                                     else if (clicked == mFavoriteButton)
                                         ToggleFavorite();
                                     else if (clicked == mSettingsButton && IsOn(mSettingsButton))
                                         OpenSettingsMenu();
                                     else if (clicked == mPresetButton && mPresetButton != nullptr)
                                         OpenPresetList();
                                 });
}

// Opens the view's own list when it has one, and the popup menu otherwise. The name button stays
// down while the menu is open.
void BrowserToolbarPreset::OpenPresetList()
{
    if (mPresetButton == nullptr)
        return;
    if (mAlternatePresetList != nullptr)
    {
        mAlternatePresetList->OpenComponent();
        return;
    }
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return;
    // The menu ticks the browser's current preset; the one playing while
    // the browser has none.
    const PresetBrowserModel* model = controller->GetModel();
    // A model whose current id has no name has no preset chosen, so the one that is playing is
    // ticked. Controller() was not null, so the manager can be used here.
    mPresetMenu.mSelectedPreset = model != nullptr && !model->currentPresetId.name.empty()
                                      ? model->currentPresetId
                                      : mPresetManager->GetCurrentPreset().id;
    mPresetMenu.mSelectedChildIndex = 0;
    // Pressed before the menu opens and released on each way out: by the result callback, or below
    // when the menu was not shown or threw.
    SetToggle(mPresetButton, /*on=*/true);
    const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    bool shown = false;
    // An exception leaves shown false, so it ends like a menu that did not open: logged, with the
    // button released.
    try
    {
        shown = mPresetMenu.ShowPopupMenu(PresetPopupMenu::kPackLayout,
                                          [self](int32_t result)
                                          {
                                              if (self == nullptr)
                                                  return;
                                              SetToggle(self->mPresetButton, /*on=*/false);
                                              DeclarativeUI::GuardCallback(
                                                  "BrowserToolbarPreset::ApplyPresetListChoice",
                                                  [&] { self->ApplyPresetListChoice(result); });
                                          });
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "[BrowserToolbarPreset] the preset menu cannot open: ", error.what());
    }
    if (!shown)
        SetToggle(mPresetButton, /*on=*/false);
}

// Closes the view's own list alone; a popup menu opened by OpenPresetList is left as it is.
void BrowserToolbarPreset::ClosePresetList()
{
    if (mAlternatePresetList != nullptr)
        mAlternatePresetList->CloseComponent();
}

// Turns a menu result into a pending load. The chosen preset is read from the menu object, and the
// result number itself just tells a dismissal, 0 or less, and whether the entry was picked under a
// type.
void BrowserToolbarPreset::ApplyPresetListChoice(int32_t result)
{
    PresetBrowserController* controller = Controller();
    if (result <= 0 || controller == nullptr)
        return;
    const PresetDataId id = mPresetMenu.mSelectedPreset;
    const std::string path = controller->FindPresetFilePath(id);
    // A preset without a file cannot be loaded, so this stops before the browser's filters are
    // touched.
    if (path.empty())
    {
        BRENVIK_LOG("preset", kLogError, "[BrowserToolbarPreset] the chosen preset has no file: ", id.name,
                    " (", id.pack, ")");
        return;
    }
    const std::vector<PresetListEntry>& rows = controller->GetRows();
    // Rows are compared by file path, which tells apart two presets that share a name.
    const bool listed = std::any_of(rows.begin(), rows.end(),
                                    [&](const PresetListEntry& row) { return row.filePath == path; });
    if (controller->mBrowsingMode == 0 || !listed)
    {
        // The browser shows the chosen preset: its list is no longer narrowed,
        // or narrowed to the type it was picked under.
        controller->ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
        Emit("PresetSelectedInToolbar");
        if (mPresetMenu.IsTypedEntry(result))
        {
            PresetFilterLists& lists = controller->FilterLists();
            // Type and subtype are set without notification; the two calls after them then bring
            // the search filters and the list up to date once for both.
            lists.Types().SetSelectedItems({id.type}, /*notify=*/false);
            const auto& subtypeTypes = mPresetMenu.mSubtypeTypes;
            // The subtype narrows the list when the menu showed subtypes, either for the whole
            // menu or for this type. Otherwise the musician picked by type and sees the complete
            // type.
            if (mMenuShowsSubtypes ||
                std::find(subtypeTypes.begin(), subtypeTypes.end(), id.type) != subtypeTypes.end())
                lists.Subtypes().SetSelectedItems({id.subtype}, /*notify=*/false);
            controller->GetSearchFilters().UpdateFromControllers();
            controller->FilterPresetList({.refilter = true, .revealCurrent = true});
        }
    }
    if (PresetBrowserModel* model = controller->GetModel())
        model->SetCurrentPresetId(id, path, -1);
    // From here the choice behaves like a step: the name shows at once and the load waits for the
    // delay.
    ApplyNavigationSelection(id, path);
}

void BrowserToolbarPreset::GrabToolbarFocus()
{
    // The view's focus target when it names one, else the bar, whose keys
    // step through the list.
    if (mLibraryButton != nullptr)
        mLibraryButton->grabKeyboardFocus();
    else
        grabKeyboardFocus();
}

// Handled like a finished load, so that name, heart, row and signals are brought up to date
// together.
void BrowserToolbarPreset::OnPresetListChanged()
{
    UpdateProductLabel();
    OnPresetLoaded();
}

void BrowserToolbarPreset::UpdateProductLabel()
{
    if (mProductBanner != nullptr)
        mProductBanner->SetText(GetInstrumentName(kProductId, /*withVersion=*/false));
}

// Brings the bar in line with the preset that is now loaded. The order counts: a waiting favourite
// mark is applied while the navigation target is still known, then the target is dropped, and
// after that the display is refreshed and the signals are sent.
void BrowserToolbarPreset::OnPresetLoaded()
{
    if (mPresetManager == nullptr)
        return;
    const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    // The heart may have been clicked while this preset was still loading; its file has the mark
    // by then, and the loaded copy gets it here. If another preset landed, the mark is not applied
    // to it.
    if (mTargetFavourite && mPresetManager->GetCurrentPresetPath() == mNavigationTarget)
        mPresetManager->SetCurrentPresetFavorite(*mTargetFavourite);
    // Dropped in either case, so it cannot reach a later load.
    mTargetFavourite.reset();
    // Once a load lands, whoever asked for it, the bar shows the loaded
    // preset and the heart acts on it; only a step still waiting for its
    // delay keeps the preset it chose, shown and marked.
    if (!IsLoadPending())
        mNavigationTarget.clear();
    // PlainNameButton is null for a preset loader, which shows its own name. While a newer step
    // waits, its name stays on the button.
    if (PlainNameButton() != nullptr && !IsLoadPending())
    {
        const std::string name = GetShownId().name;
        // The delayed choice told its name already.
        ShowName(name + (mPresetManager->IsCurrentPresetModified() ? "*" : ""), name, !mNameAnnounced);
        // Spent on this load: a later one that was not chosen in the bar is announced to screen
        // readers again.
        mNameAnnounced = false;
    }
    const PresetDataId id = mPresetManager->GetCurrentPreset().id;
    // A bar that was not attached to the controller leaves the shared list's current row alone.
    if (mRegistered && mPresetManager->BrowserHooks().HasPresetBrowser())
        FollowCurrentRow(mPresetManager->GetPresetBrowserController(), id);
    const PresetDataId shown = GetShownId();
    Emit("StopLoadPreset");
    // Mode 1 is told as a multi preset and any other mode as a single one. The id is that of the
    // part the bar shows, so two bars can tell different things about one load.
    Emit(shown.mode == 1 ? "LoadPresetMulti" : "LoadPreset");
    Emit("LoadAnyPreset");
    UpdatePresetNameSignals();
    EmitInt("IsPlaylistPreset", shown.playlistPreset != 0 ? 1 : 0);
    // A listener of the signals above may rebuild the view and destroy this bar, so it is tested
    // before the members are used again. The same holds after the next signal.
    if (self == nullptr)
        return;
    // A sound the store plays as a preview is not the user's yet.
    const auto* plugin = dynamic_cast<const WrapperLib::PresetManager*>(mPresetManager);
    // Any other kind of manager has no store preview, so the answer is then 0.
    EmitInt("IsPreviewMode", plugin != nullptr && plugin->IsStorePreview() ? 1 : 0);
    if (self == nullptr)
        return;
    for (DeclarativeUI::SmartComponent* button : {mNextButton, mPreviousButton})
        if (button != nullptr)
            button->setEnabled(true);
    setEnabled(true);
    UpdateFavoriteButton();
    // The picture follows the complete preset, while the name and the signals follow the part this
    // bar shows.
    UpdateTypeImage(id);
    // Last on purpose of order: a listener finds the name, row, buttons and picture already
    // settled.
    Emit("PresetLoadedAllDone");
}

// Makes the loaded preset's row the current one when the list contains it. Name, bank and factory
// flag have to agree, and the first such row wins; without a match the current preset stays as it
// was.
void BrowserToolbarPreset::FollowCurrentRow(PresetBrowserController& controller, const PresetDataId& id)
{
    PresetBrowserModel* model = controller.GetModel();
    if (model == nullptr)
        return;
    // The list's current row is the loaded preset's, so the arrows step
    // from it, whoever loaded it.
    const std::vector<PresetListEntry>& rows = model->rows;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id.name == id.name && rows[i].id.pack == id.pack && rows[i].id.isFactory == id.isFactory)
        {
            model->SetCurrentPresetId(rows[i].id, rows[i].filePath, static_cast<int32_t>(i));
            break;
        }
    // Ends any browsing position, so the next step counts from the current row. Step puts it back
    // through BrowseFrom while a choice is still on its way.
    model->browseIndex = -1;
}

// Puts the browsing position on the row of a file. If the filtered list no longer holds that file,
// the position is left alone.
void BrowserToolbarPreset::BrowseFrom(PresetBrowserController& controller, const std::string& path)
{
    PresetBrowserModel* model = controller.GetModel();
    if (model == nullptr)
        return;
    const std::vector<PresetListEntry>& rows = model->rows;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].filePath == path)
        {
            model->browseIndex = static_cast<int32_t>(i);
            return;
        }
}

// Keeps the name's star and the heart current while the preset is edited. It can be called very
// often, so an unchanged text is neither drawn nor told again.
void BrowserToolbarPreset::OnPresetModified(const PresetDataId& id, int32_t child, int32_t subChild)
{
    // Changes made while a load is prepared are the load's: its landing
    // shows the preset.
    if (mPresetManager == nullptr || mPresetManager->GetLoader().IsReady())
        return;
    // Stays true for a bar without a name button: with no text to compare, the name is told each
    // time.
    bool changed = true;
    if (mPresetButton != nullptr)
    {
        // A step still waiting for its delay keeps the preset it chose shown.
        const PresetDataId* pending = PendingChoice();
        // The waiting choice comes first. Next, child 0 with sub-child -1 stands for the complete
        // preset, whose own id gives the name; for any other child the name is that of the part
        // the bar shows.
        const std::string& name = pending != nullptr             ? pending->name
                                  : child == 0 && subChild == -1 ? id.name
                                                                 : GetShownId().name;
        // The fitted text is compared, not the bare name, because the button shows the fitted one
        // with the mark of a modified preset.
        const std::string text =
            FitPresetNameToWidth(name, mPresetManager->IsCurrentPresetModified(),
                                 mPresetButton->GetTextPart().GetFont(), mPresetButton->getWidth());
        // An unchanged name is neither shown nor told again.
        changed = text != mPresetButton->GetText();
        if (changed)
            ShowName(text, text);
    }
    if (changed)
        UpdatePresetNameSignals();
    // Runs even when the name is unchanged, since the favourite mark can change without it.
    UpdateFavoriteButton();
}

// Null has two meanings here: no name button, or a loader that shows the preset itself. In both
// cases the caller has no text to set.
DeclarativeUI::SmartComponent* BrowserToolbarPreset::PlainNameButton() const
{
    // A preset loader shows the loaded preset itself.
    return mPresetButton != nullptr && dynamic_cast<PresetLoaderComponent*>(mPresetButton) == nullptr
               ? mPresetButton
               : nullptr;
}

// Needs a name button; the callers test for one. The visible text may carry a star, while the
// title is what accessibility clients read.
void BrowserToolbarPreset::ShowName(const std::string& text, const std::string& title, bool announce)
{
    mPresetButton->SetText(text);
    mPresetButton->setTitle(juce::String::fromUTF8(title.c_str()));
    // A caller that has announced the name already passes false, so a screen reader does not speak
    // it twice for one choice.
    if (auto* handler = mPresetButton->getAccessibilityHandler(); handler != nullptr && announce)
        handler->notifyAccessibilityEvent(juce::AccessibilityEvent::titleChanged);
    mPresetButton->repaint();
}

// Needs a manager, which the callers test first.
PresetDataId BrowserToolbarPreset::GetShownId() const
{
    // A slot bar shows its part of the current multi preset, when it has one.
    const PresetData& current = mPresetManager->GetCurrentPreset();
    // Slots count from 1 and the children from 0, so slot 2 shows children[1]. With two children,
    // slot 3 falls back to the complete preset.
    if (mSlotIndex >= 1 && mSlotIndex <= current.children.size())
        return current.children[mSlotIndex - 1];
    return current.id;
}

// The mode chooses the signal: 0 sends the single name and anything else the multi name. A
// modified preset called Pad is told as "Pad*".
void BrowserToolbarPreset::UpdatePresetNameSignals()
{
    if (mPresetManager == nullptr)
        return;
    const PresetDataId id = GetShownId();
    const std::string text = id.name + (mPresetManager->IsCurrentPresetModified() ? "*" : "");
    EmitText(id.mode != 0 ? "ChangeCurrentPresetMultiName" : "ChangeCurrentPresetName", text);
}

// Command+L toggles the heart, the up and down keys step, and Command with a digit above 0 goes to
// the browser's result list. Other keys are left to the base class.
bool BrowserToolbarPreset::keyPressed(const juce::KeyPress& key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    // Alt is ruled out, so that characters typed with Ctrl and Alt together on some keyboards do
    // not trigger a shortcut.
    const bool command = mods.isCommandDown() && !mods.isAltDown();
    // Starts as true and is cleared just for a key the bar does not know. A digit shortcut without
    // a result list is thus still taken, with no effect.
    bool handled = true;
    DeclarativeUI::GuardCallback("BrowserToolbarPreset::keyPressed",
                                 [&]
                                 {
                                     if (command && KeyPressLetter(key) == 'L')
                                         ToggleFavorite();
                                     else if (key.getKeyCode() == juce::KeyPress::upKey)
                                         LoadPreviousPreset();
                                     else if (key.getKeyCode() == juce::KeyPress::downKey)
                                         LoadNextPreset();
                                     else if (command && KeyPressDigit(key) > 0)
                                     {
                                         // The tag shortcuts act on the browser's selection.
                                         if (mPresetBrowser != nullptr &&
                                             mPresetBrowser->GetResultList() != nullptr)
                                             mPresetBrowser->GetResultList()->keyPressed(key);
                                     }
                                     else
                                         handled = false;
                                 });
    return handled || SmartComponent::keyPressed(key);
}

// A name that was not registered with this signature is ignored without a message.
void BrowserToolbarPreset::Emit(const std::string& name)
{
    const auto found = mVoidSignals.find(name);
    if (found != mVoidSignals.end())
        (*found->second)();
}

void BrowserToolbarPreset::EmitInt(const std::string& name, int value)
{
    const auto found = mIntSignals.find(name);
    if (found != mIntSignals.end())
        (*found->second)(value);
}

void BrowserToolbarPreset::EmitText(const std::string& name, const std::string& text)
{
    const auto found = mTextSignals.find(name);
    if (found != mTextSignals.end())
        (*found->second)(text);
}

// ---- Navigation ----

void BrowserToolbarPreset::LoadNextPreset()
{
    if (IsSavePopupShown())
        return;
    BRENVIK_LOG("preset", kLogNotice, "Load Next Preset - val:1");
    Step(1);
}

void BrowserToolbarPreset::LoadPreviousPreset()
{
    if (IsSavePopupShown())
        return;
    BRENVIK_LOG("preset", kLogNotice, "Load Previous Preset - val:1");
    Step(-1);
}

// Asked before each step and also by the controller, through the callback set in
// InitAfterAllGUILoaded.
bool BrowserToolbarPreset::IsSavePopupShown() const
{
    // A step would change the preset the dialog is saving.
    return mSavePopup != nullptr && mSavePopup->isVisible();
}

// Moves the choice one preset on and leaves the load to the timer. An active playlist takes the
// step over, because its order and place differ from the browser's list.
void BrowserToolbarPreset::Step(int32_t direction)
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return;
    // The live playlist's neighbour loads through the playlist, which keeps
    // its place; a list step still waiting would land over it.
    if (controller->IsPlaylistActive())
    {
        // The waiting list step is cancelled in both its parts, timer and target, before the
        // playlist loads its own neighbour.
        stopTimer(0);
        mNavigationTarget.clear();
        LivePlaylistSteps::StepAndLoad(*controller->GetPlaylistController(), direction);
        return;
    }
    // Until the bar's last choice lands, the next step goes on from it: a
    // load landing in between moves the list's current row back.
    if (!mNavigationTarget.empty())
        BrowseFrom(*controller, mNavigationTarget);
    // The step wraps round at both ends. A negative result means that nothing was selected, so the
    // shown preset stays.
    if (controller->SelectListedPreset(direction > 0 ? 1 : -1, /*wrap=*/true) < 0)
        return;
    const PresetDataId id = controller->GetBrowsedPresetId();
    ApplyNavigationSelection(id, controller->FindPresetFilePath(id));
}

// Shows a choice at once and starts the wait for its load. Steps and the preset menu both come
// through here.
void BrowserToolbarPreset::ApplyNavigationSelection(const PresetDataId& id, const std::string& path)
{
    // A preset without a file leaves an earlier choice and its timer untouched.
    if (path.empty())
        return;
    // Path and id are set together: the path is what gets loaded, and the id is what PendingChoice
    // shows until then.
    mNavigationTarget = path;
    mNavigationTargetId = id;
    // A mark kept for the previous target must not reach this one.
    mTargetFavourite.reset();
    BRENVIK_LOG("preset", kLogNotice, "PreviousNextReloadTimer Selected : ", id.name, ",", id.pack);
    // The heart shows the mark of the preset the bar shows.
    SetToggle(mFavoriteButton, id.isFavorite);
    if (auto* loader = dynamic_cast<PresetLoaderComponent*>(mPresetButton))
        loader->SetPresetId(id, false);
    else if (mPresetButton != nullptr)
        mPresetButton->SetText(id.name);
    if (mPresetButton != nullptr)
    {
        if (auto* handler = mPresetButton->getAccessibilityHandler())
        {
            // A focused name reports a changed value; without the focus the name is sent as an
            // announcement, because a screen reader would not speak a component it is not on.
            if (handler->hasFocus(false))
                handler->notifyAccessibilityEvent(juce::AccessibilityEvent::valueChanged);
            else // told only to an active accessibility client
                juce::AccessibilityHandler::postAnnouncement(
                    juce::String::fromUTF8(id.name.c_str()),
                    juce::AccessibilityHandler::AnnouncementPriority::medium);
            // OnPresetLoaded reads this and does not tell the same name again when the load lands.
            mNameAnnounced = true;
        }
        mPresetButton->repaint();
    }
    // Quick steps only restart the wait: the preset stopped on loads once.
    stopTimer(0);
    // Each step restarts the wait, so four quick steps load the fourth preset alone. The interval
    // is at least 1 ms even when the delay is 0.
    startTimer(0, std::max(1, mPresetLoadDelay));
}

// Two timers share the callback: 0 is the delay before a load and kArchiveTimer is the look at a
// running archive.
void BrowserToolbarPreset::timerCallback(int timerID)
{
    if (timerID == kArchiveTimer)
        FollowArchive();
    if (timerID != 0)
        return;
    DeclarativeUI::GuardCallback("BrowserToolbarPreset::timerCallback", [&] { LoadNavigationTarget(); });
}

// JUCE timers repeat until they are stopped, so the timer is stopped first to load the target
// once. The target itself stays set until OnPresetLoaded, because later steps and the heart still
// need to know what is on its way.
void BrowserToolbarPreset::LoadNavigationTarget()
{
    stopTimer(0);
    PresetBrowserController* controller = Controller();
    if (controller == nullptr || mNavigationTarget.empty())
        return;
    if (!controller->LoadPresetFromPath(kToolbarLoadOrigin, 0, mNavigationTarget, kToolbarLoadFlags))
        BRENVIK_LOG("preset", kLogError, "[BrowserToolbarPreset] could not load ", mNavigationTarget);
}

// Loads a preset that another part of the view asks for. On the bar of part 2 a request for target
// 0 becomes a load into part 2, while a target that is already set is kept.
void BrowserToolbarPreset::NewPresetToLoad(const std::string& path, int32_t slot)
{
    if (slot == 0 && mSlotIndex != 0)
    {
        // An empty path is dropped on this redirected route; on the other route it goes to the
        // controller as given.
        if (path.empty())
            return;
        BRENVIK_LOG("preset", kLogNotice,
                    "Loading preset on a slot toolbar (sarvel or velk), transfert to the main browser");
        slot = static_cast<int32_t>(mSlotIndex);
    }
    if (PresetBrowserController* controller = Controller())
        controller->LoadPresetFromPath(kToolbarLoadOrigin, slot, path, kToolbarLoadFlags);
}

// ---- Saving, favourites and export ----

void BrowserToolbarPreset::EmitSaveRequest()
{
    EmitInt("Save", 1);
}

// Saves over the preset or opens the save dialog. The kind is kept in a member because the dialog
// answers later, through OnSaveRequested, without passing it back.
void BrowserToolbarPreset::SaveCurrentPreset(bool saveAs, int32_t kind)
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return;
    // A preset shown but still waiting for its delay is loaded now, so the one that is saved is
    // the one whose name the musician sees.
    CompletePendingStep();
    PresetBrowserController::SaveRequest request{saveAs, kind};
    PresetData data = controller->PrepareSave(request);
    // A negative kind is stored as 0, since the member is unsigned.
    mSaveKind = static_cast<uint32_t>(std::max(0, request.kind));
    if (request.saveAs)
    {
        // Without a dialog the save stops here with a log line; saving straight away would
        // overwrite a preset that was meant to be kept.
        if (mSavePopup == nullptr)
        {
            BRENVIK_LOG("preset", kLogWarning, "[BrowserToolbarPreset] no save popup for a save as of ",
                        data.id.name);
            return;
        }
        // The bar is handed over as the receiver of the answer. Save dialog and direct save then
        // meet in PopupSaveOk.
        mSavePopup->OpenForPreset(data.id, this, request.kind);
        mSavePopup->Open();
        return;
    }
    // Stamped on the direct route alone, at the moment of saving, in seconds since the epoch.
    data.id.timeLastSave = static_cast<uint64_t>(std::time(nullptr));
    PopupSaveOk(data.id);
}

// Writes the preset and answers whether it worked. A failure is told here, so callers need not
// show anything.
bool BrowserToolbarPreset::PopupSaveOk(const PresetDataId& id)
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return false;
    // What stands in the way is said before anything is tried.
    std::string why = mPresetManager != nullptr && mSaveKind == 0 ? mPresetManager->WhySaveFails(id) : "";
    if (why.empty() && controller->SavePreset(id, mSaveKind))
    {
        Emit("SaveDone");
        return true;
    }
    // Else the reason the save itself met (a full disk, say).
    if (why.empty() && mPresetManager != nullptr)
        why = mPresetManager->GetLastSaveFailure();
    BRENVIK_LOG("preset", kLogError, "BrowserToolbarPreset:498 [PopupSaveOk] could not save preset ... ",
                id.name);
    OpenSaveFailedPopup(why);
    return false;
}

// The save dialog's answer. The second argument is not used: whatever it says, the preset is saved
// under the given id.
void BrowserToolbarPreset::OnSaveRequested(const PresetDataId& id, bool /*confirmed*/)
{
    PopupSaveOk(id);
}

// Whichever way the dialog closed, the step buttons go up, since steps were refused while it was
// open.
void BrowserToolbarPreset::OnSavePopupClosed()
{
    SetToggle(mNextButton, /*on=*/false);
    SetToggle(mPreviousButton, /*on=*/false);
}

// Puts a question with an accept and a Cancel button and runs the action when the first one is
// clicked. It returns at once, so nothing after the call may count on the answer.
void BrowserToolbarPreset::AskThen(int32_t type, const std::string& title, const std::string& message,
                                   std::function<void()> action, const std::string& accept)
{
    // With no popup to ask in, the action does not run; nothing is deleted or overwritten without
    // a question.
    if (mMessagePopup == nullptr)
    {
        BRENVIK_LOG("preset", kLogWarning, "[BrowserToolbarPreset] nothing to ask with: ", title);
        return;
    }
    // The popup is shared by the whole bar, so texts and buttons of an earlier use are reset
    // before this question is set up.
    mMessagePopup->Reset(type);
    mMessagePopup->SetType(type);
    mMessagePopup->SetTitleLabelText(title);
    mMessagePopup->SetMessage(message);
    const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    // The action runs while the bar exists and inside a guard. The button reports true and closes
    // the popup in either case.
    mMessagePopup->SetButton(0, accept,
                             [self, action]
                             {
                                 if (self != nullptr)
                                     DeclarativeUI::GuardCallback("BrowserToolbarPreset::AskThen", action);
                                 return true;
                             },
                             {.visible = true, .closeOnClick = true});
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    mMessagePopup->Show();
}

void BrowserToolbarPreset::ConfirmDeleteCurrentPreset()
{
    PresetBrowserController* controller = Controller();
    // The button, slot and key that lead here do not check for themselves, so a preset that may
    // not be changed is refused here.
    if (controller == nullptr || !controller->CanModifyCurrentPreset())
        return;
    // The preset as it was when asked: a load meanwhile deletes nothing else.
    const PresetDataId id = mPresetManager->GetCurrentPreset().id;
    // The path is looked up before the question and captured, which ties the answer to this file.
    const std::string path = controller->FindPresetFilePath(id);
    if (path.empty())
    {
        BRENVIK_LOG("preset", kLogWarning,
                    "[BrowserToolbarPreset] the current preset has no file: ", id.name);
        return;
    }
    const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    AskThen(IMessagePopup::kTypeDelete, "Delete Preset", "Are you sure you want to delete 1 preset?",
            [self, path]
            {
                // The controller is fetched again on the click, because it may have gone while the
                // question was open.
                PresetBrowserController* browser = self != nullptr ? self->Controller() : nullptr;
                if (browser != nullptr)
                    browser->DeletePresetsAndLoadNext({path});
            });
}

void BrowserToolbarPreset::ConfirmSaveAsOpeningPreset()
{
    const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    AskThen(
        IMessagePopup::kTypeSave, "Default Preset", "Are you sure you want to change the opening preset?",
        [self]
        {
            if (self != nullptr && self->mPresetManager != nullptr &&
                !self->mPresetManager->SaveCurrentPresetAsOpening())
                self->OpenMessagePopup("Default Preset", "The opening preset could not be saved.",
                                       /*wait=*/false);
        },
        "Overwrite");
}

// The heart shows the waiting choice's mark while a step waits and the loaded preset's mark
// otherwise, the same rule as for the name.
void BrowserToolbarPreset::UpdateFavoriteButton()
{
    if (mPresetManager == nullptr)
        return;
    const PresetDataId* pending = PendingChoice();
    SetToggle(mFavoriteButton,
              (pending != nullptr ? *pending : mPresetManager->GetCurrentPreset().id).isFavorite);
    // A keyboard that shows the preset shows its mark too.
    if (mPresetManager->BrowserHooks().HasPresetBrowser())
        mPresetManager->GetPresetBrowserController().Host().UpdateHardwareDisplay();
}

// Jumps to a bank in the browser, but just when its bank filter is in use; without a selected bank
// the list is not narrowed and stays as it is.
void BrowserToolbarPreset::ShowPresetInResults(const std::string& bank, bool showPanel)
{
    if (mPresetBrowser == nullptr)
        return;
    PresetBrowserController* controller = Controller();
    if (controller == nullptr || controller->FilterLists().Banks().GetSelection().empty())
        return;
    mPresetBrowser->SelectPackInBrowser(bank, showPanel);
}

// Points into the bar, so the result holds until the next choice overwrites it. Null once the
// delay is over, even while the load itself is still running.
const PresetDataId* BrowserToolbarPreset::PendingChoice() const
{
    return IsLoadPending() && !mNavigationTarget.empty() ? &mNavigationTargetId : nullptr;
}

// Likes or unlikes the preset the bar shows. Its two routes exist because a load takes time: the
// shown preset may not be the loaded one yet.
void BrowserToolbarPreset::ToggleFavorite()
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return;
    CompletePendingStep();
    PresetBrowserModel* model = controller->GetModel();
    // After the pending step was started, a target that differs from the loaded path is still
    // being loaded.
    if (!mNavigationTarget.empty() && mNavigationTarget != mPresetManager->GetCurrentPresetPath() &&
        model != nullptr)
    {
        // The step's preset is still loading: its file takes the mark.
        const bool liked = !controller->GetPresetInfoByPath(mNavigationTarget).id.isFavorite;
        if (controller->SetFavorite(model->GetPresetKeyIdFromPath(mNavigationTarget), liked, false, -1, true))
        {
            // Kept for OnPresetLoaded. The loading copy may have been read before the file got its
            // mark, so it is set again when the preset lands.
            mTargetFavourite = liked;
            SetToggle(mFavoriteButton, liked);
        }
        else
            ShowFavoriteFailure(*controller, liked);
        return;
    }
    // Read before the change, because the new state is needed below to word a failure.
    const bool liked = !mPresetManager->GetCurrentPreset().id.isFavorite;
    controller->SetCurrentPresetFavorite(liked);
    UpdateFavoriteButton();
    if (!controller->GetFavoriteFailure().empty())
        ShowFavoriteFailure(*controller, liked);
}

// Puts the heart back to the state before the click and says which one remains: a failed like
// reads "Not liked", a failed unlike "Still liked".
void BrowserToolbarPreset::ShowFavoriteFailure(const PresetBrowserController& controller, bool liked)
{
    SetToggle(mFavoriteButton, !liked);
    OpenMessagePopup(liked ? "Not liked" : "Still liked", controller.GetFavoriteFailure(), /*wait=*/false);
}

// Loads the waiting choice now, with the immediate origin, and does nothing when no step waits.
// Saving, the heart and both menus call it first, since they act on the loaded preset.
void BrowserToolbarPreset::CompletePendingStep()
{
    if (!IsLoadPending())
        return;
    // Stopped before the load, so that the timer does not load the same preset a second time.
    stopTimer(0);
    PresetBrowserController* controller = Controller();
    if (controller != nullptr && !controller->LoadPresetFromPath(PresetLoadOrigin::kImmediate, 0,
                                                                 mNavigationTarget, kToolbarLoadFlags))
        BRENVIK_LOG("preset", kLogError, "[BrowserToolbarPreset] could not load ", mNavigationTarget);
}

// Builds the suggested file name: instrument, preset name and local time. The instrument can
// differ from the preset's own id, because three ids are looked up through the preset's parts.
std::string BrowserToolbarPreset::ExportFileName(const PresetData& preset, std::time_t when)
{
    const PresetDataId& id = preset.id;
    int32_t product = id.instrumentId;
    // Id 50 with first part 7 becomes 7. Id 60 with mode 0, no first part and second part 12
    // becomes 12. Id 1 with mode 1 and both parts set stays 1. With no part set, the first of at
    // least two children decides, and otherwise the result is 0.
    if (product == 1 || product == 50 || product == 60)
    {
        const bool bothParts = id.instrumentPart1 != 0 && id.instrumentPart2 != 0;
        // The first part that names its product; else the first of several
        // children.
        if (!(id.mode == 1 && (product == 1 || product == 60) && bothParts))
            product = id.instrumentPart1 != 0       ? id.instrumentPart1
                      : id.instrumentPart2 != 0     ? id.instrumentPart2
                      : preset.children.size() >= 2 ? preset.children.front().instrumentId
                                                    : 0;
    }
    const std::string instrument =
        product > 0 && product <= 104 ? GetInstrumentName(product, false) : std::string();
    char stamp[32] = {};
    std::tm local{};
    localtime_r(&when, &local);
    // Gives eight digits for the day, an underscore and the time as in 14h07: 14 characters, well
    // inside the 32 of the buffer. No colon is used, which some file systems refuse.
    std::strftime(stamp, sizeof(stamp), "%Y%m%d_%Hh%M", &local);
    return instrument + "_Preset_" + id.name + "_" + stamp;
}

// Uses the instrument's name with its version, unlike the name of a single preset's file. The bank
// name goes in unchanged; the caller makes the result legal as a file name.
std::string BrowserToolbarPreset::ExportPackFileName(const std::string& bankName, std::time_t when)
{
    char stamp[32] = {};
    std::tm local{};
    localtime_r(&when, &local);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d_%Hh%M", &local);
    return GetInstrumentName(kProductId, true) + "_Bank_" + bankName + "_" + stamp;
}

// Shows that something is under way while a file dialog is open. An empty title leaves the popup's
// own title from the reset.
void BrowserToolbarPreset::OpenWaitingPopup(int32_t kind, const std::string& title,
                                            const std::string& message)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset(kind);
    if (!title.empty())
        mMessagePopup->SetTitleLabelText(title);
    mMessagePopup->SetMessage(message);
    mMessagePopup->SetButton(0, "Please wait", [] { return true; }, {.closeOnClick = true});
    mMessagePopup->OpenComponent();
}

// Asks for a file and passes it to exportTo, which returns an error text or an empty string for
// success. It returns before the dialog is answered.
void BrowserToolbarPreset::ChooseAndExport(const std::string& title, const std::string& start,
                                           std::function<std::string(const std::string&)> exportTo,
                                           const std::string& patterns)
{
    const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    const FileChoice done = [self, exportTo](const std::string& path)
    {
        if (self == nullptr)
            return;
        // An empty path means the dialog was cancelled; the waiting popup is then all there is to
        // take down.
        if (path.empty())
        {
            self->CloseMessagePopup();
            return;
        }
        DeclarativeUI::GuardCallback("BrowserToolbarPreset::Export",
                                     [&]
                                     {
                                         // Remembered before the export runs, so the next dialog
                                         // starts in this folder even if the export fails.
                                         self->mExportFolder = juce::File(path).getParentDirectory();
                                         const std::string error = exportTo(path);
                                         if (!error.empty())
                                             self->OpenMessagePopup("Export Preset", error, false);
                                     });
    };
    OpenSaveChooser(title, start, patterns, done);
}

// Opens the dialog and calls done with the chosen path, or with an empty one after a cancel.
void BrowserToolbarPreset::OpenSaveChooser(const std::string& title, const std::string& start,
                                           const std::string& patterns, const FileChoice& done)
{
    // When this function is set it takes the place of the dialog, and the patterns are not passed
    // to it.
    if (chooseSaveFile)
    {
        chooseSaveFile(title, start, done);
        return;
    }
    // Kept in a member because the dialog answers later: a local chooser would be destroyed on
    // return. A cancelled dialog gives a default juce::File, whose path is empty.
    mChooser = std::make_unique<EditorFileChooser>(
        this, title, juce::File(start), juce::String(patterns),
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
            juce::FileBrowserComponent::warnAboutOverwriting,
        [done](const juce::File& chosen) { done(chosen.getFullPathName().toStdString()); });
}

// Exports the current preset to a file the musician picks. The preset is read again when the
// dialog is answered, while title and suggested name come from the moment of asking.
void BrowserToolbarPreset::onExportPreset()
{
    // A locked preset may not leave the plug-in, and the menu entry is greyed for the same reason.
    if (mPresetManager == nullptr || IsCurrentPresetLocked())
        return;
    const PresetDataId id = mPresetManager->GetCurrentPreset().id;
    const std::string start =
        mExportFolder.getChildFile(ExportFileName(mPresetManager->GetCurrentPreset(), std::time(nullptr)))
            .getFullPathName()
            .toStdString();
    // The shared popup tells that an export waits while the chooser is open;
    // the export's end closes it, or shows why it failed.
    if (mMessagePopup != nullptr)
    {
        mMessagePopup->Reset(IMessagePopup::kTypeInfo);
        mMessagePopup->SetTitleLabelText("Export Preset");
        mMessagePopup->SetMessage("Exporting , please wait . . .");
        // This button returns false and does not ask to close on a click, so the popup stays until
        // the export's end takes it down.
        mMessagePopup->SetButton(0, "Please wait", [] { return false; }, {.visible = true});
        mMessagePopup->OpenComponent();
    }
    const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    const FileChoice done = [self](const std::string& path)
    {
        if (self == nullptr)
            return;
        DeclarativeUI::GuardCallback("BrowserToolbarPreset::onExportPreset",
                                     [&]
                                     {
                                         if (path.empty())
                                         {
                                             self->CloseMessagePopup();
                                             return;
                                         }
                                         self->mExportFolder = juce::File(path).getParentDirectory();
                                         const std::string error = self->ExportPresetTo(path);
                                         // Success closes the waiting popup; a failure reuses it
                                         // for the error and its reason.
                                         if (error.empty())
                                             self->CloseMessagePopup();
                                         else
                                             self->OpenErrorPopup(error, "Export Preset");
                                     });
    };
    OpenSaveChooser("Export Preset " + id.name, start, GetExportPatterns(), done);
}

// Exports a bank in three stages: a waiting popup with the file dialog, then the archive task
// started by ExportPackTo, then FollowArchive, which tells the end.
void BrowserToolbarPreset::onExportPack(const std::string& bankName)
{
    // A bank name can hold characters that a file name cannot, such as a slash, so the suggestion
    // is cleaned before use.
    const std::string start =
        mExportFolder
            .getChildFile(juce::File::createLegalFileName(ExportPackFileName(bankName, std::time(nullptr))))
            .getFullPathName()
            .toStdString();
    // The bank's own kind: the sound that plays may come from another bank.
    PresetBrowserController* controller = Controller();
    // Decides just the word User or Factory in the dialog's title.
    const bool user = controller != nullptr && controller->HasBank(bankName);
    const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    // The shared popup tells that an export waits while the chooser is open.
    OpenWaitingPopup(IMessagePopup::kTypeInfo, "Export Bank", "Exporting, please wait . . .");
    ChooseAndExport(
        std::string("Export Bank ") + (user ? "User" : "Factory") + "/" + bankName, start,
        [self, bankName](const std::string& path)
        {
            // A refusal to start is told as the failure of the export.
            if (self != nullptr)
            {
                // Closed before the export starts, because the progress popup takes over from
                // here.
                self->CloseMessagePopup();
                if (const std::string refused = self->ExportPackTo(bankName, path); !refused.empty())
                    self->OpenErrorPopup(refused);
            }
            // An empty string tells ChooseAndExport that there is no error left to show; the
            // refusal has been told above.
            return std::string();
        },
        GetExportPatterns());
}

// Returns an empty text for success and a reason otherwise. The list is taken by value so that it
// can be moved on to the manager.
std::string BrowserToolbarPreset::ExportPresets(std::vector<PresetData> presets, const std::string& path)
{
    if (mPresetManager == nullptr || presets.empty())
        return kExportFailed;
    const ExportResult result = mPresetManager->Export(path, std::move(presets));
    if (result.success)
        return {};
    BRENVIK_LOG("preset", kLogError, "[BrowserToolbarPreset] export to ", path, " failed: ", result.message);
    return result.message.empty() ? std::string(kExportFailed) : result.message;
}

std::string BrowserToolbarPreset::ExportPresetTo(const std::string& path)
{
    if (mPresetManager == nullptr)
        return kExportFailed;
    return ExportPresets({mPresetManager->GetCurrentPreset()}, path);
}

// Starts the export and returns before it is done: an empty result means that it began. A failure
// during the writing is told later by FollowArchive.
std::string BrowserToolbarPreset::ExportPackTo(const std::string& bankName, const std::string& path)
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr || mPresetManager == nullptr)
        return kBankExportFailed;
    // One archive runs at a time, since mArchive, the timer and the progress popup serve a single
    // task.
    if (mArchive != nullptr)
        return "A bank is being exported or imported: wait for it to end.";
    // A user bank; any bank in sound-design mode.
    const int32_t banks = mPresetManager->IsSoundDesignMode() ? 2 : 1;
    // The file list is gathered here, on the calling thread, and moved into the task, so later
    // changes in the browser do not alter it.
    std::vector<std::string> files = controller->GetPresetFilesByTypesAndPacks(
        PresetModeFilter::kBoth, bankName, banks, {}, kProductId, {}, {}, /*multiInstrument=*/true);
    mPresetManager->AddUsageEvent("Preset", "Export Bank", bankName, 1);
    auto work = std::make_unique<ArchiveWork>();
    work->task = mPresetManager->StartBankExport(path, std::move(files));
    work->path = path;
    work->bank = bankName;
    StartArchiveWork(std::move(work), "Export Bank", "Exporting, please wait . . .");
    return {};
}

// Takes the work over, shows its progress and starts the timer that watches it. Exports and
// imports both start here.
void BrowserToolbarPreset::StartArchiveWork(std::unique_ptr<ArchiveWork> work, const std::string& title,
                                            const std::string& message)
{
    mArchive = std::move(work);
    if (mProgressBarPopup != nullptr)
    {
        mProgressBarPopup->SetTitleLabelText(title);
        mProgressBarPopup->SetMessage(message);
        // Cleared because the popup is reused and may still be marked as cancelled from an earlier
        // run.
        mProgressBarPopup->SetCancelled(false);
        const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
        // Cancel is a request to the task and closes nothing; the timer sees the task end and
        // tidies up in the usual way.
        mProgressBarPopup->SetCancelCallback(
            [self]
            {
                if (self != nullptr && self->mArchive != nullptr)
                    self->mArchive->task->Cancel();
            });
        mProgressBarPopup->OpenComponent();
        if (IStatusBar* bar = mProgressBarPopup->GetProgressBar())
            bar->StartProgress(&mArchive->progress, /*showPercentage=*/true, "");
    }
    else
        OpenMessagePopup(title, message, /*wait=*/true);
    startTimer(kArchiveTimer, kArchivePollMs);
}

// Runs on each tick of the archive timer: it copies the progress for the bar and, once the task
// has ended, takes the popup down and tells the outcome.
void BrowserToolbarPreset::FollowArchive()
{
    DeclarativeUI::GuardCallback(
        "BrowserToolbarPreset::FollowArchive",
        [&]
        {
            if (mArchive == nullptr)
            {
                stopTimer(kArchiveTimer);
                return;
            }
            const BankArchiveTask::Progress progress = mArchive->task->GetProgress();
            // The share done, from 0 to 1: 3 of 12 gives 0.25. A count above the total is capped
            // at 1, and a total that is still 0 gives 0 and no division.
            mArchive->progress = progress.total > 0
                                     ? static_cast<double>(std::min(progress.done, progress.total)) /
                                           static_cast<double>(progress.total)
                                     : 0.0;
            if (!mArchive->task->HasEnded())
                return;
            stopTimer(kArchiveTimer);
            // Moved out before anything else happens, because ImportFinished at the end may start
            // the next archive and store it in mArchive. The local copy lives until this function
            // ends, past EndProgress.
            const std::unique_ptr<ArchiveWork> work = std::move(mArchive);
            if (mProgressBarPopup != nullptr)
            {
                if (IStatusBar* bar = mProgressBarPopup->GetProgressBar())
                    bar->EndProgress();
                mProgressBarPopup->SetCancelCallback({});
                mProgressBarPopup->CloseComponent();
            }
            // No import task, so this was an export. One that was cancelled or went well is not
            // announced; a failure shows the task's reason or the general text.
            if (work->import == nullptr)
            {
                const std::string& error = work->task->GetError();
                if (work->task->IsCancelled() || !work->task->Failed())
                {
                    CloseMessagePopup();
                    return;
                }
                BRENVIK_LOG("preset", kLogError, "[BrowserToolbarPreset] export to ", work->path,
                            " failed: ", error);
                OpenErrorPopup(error.empty() ? std::string(kBankExportFailed) : error);
                return;
            }
            // Called for each import that ended, cancelled or not, before its results are read.
            mPresetManager->FinishBankImport();
            ImportOutcome outcome;
            outcome.path = work->path;
            // A stopped import stops the files after it too.
            if (work->task->IsCancelled())
                mImportQueue.clear();
            // AfterImport needs just the ids, to find the banks and, for a single preset, its
            // file.
            std::vector<PresetDataId> imported;
            for (const BankImportTask::Imported& preset : work->import->GetImported())
                imported.push_back(preset.id);
            outcome.leftOut = work->import->GetLeftOut();
            // Every preset in, but a preset's extra files were not all read.
            if (!work->import->ArchiveRead() && outcome.leftOut.empty() && !imported.empty())
                outcome.leftOut.emplace_back("the extra files of a preset could not be read (see the log)");
            // A folder that cannot take them says why, once.
            const std::string& why = work->import->GetSaveFailure();
            // Nothing came in, and either no preset was named as left out or there is one reason
            // for them all. Presets left out without such a reason take the other branch and are
            // listed one by one.
            if (imported.empty() && (outcome.leftOut.empty() || !why.empty()))
            {
                BRENVIK_LOG("preset", kLogError, "[BrowserToolbarPreset] nothing imported from ", work->path,
                            why.empty() ? "" : ": ", why);
                outcome.error = "No preset could be imported from " +
                                juce::File(work->path).getFileName().toStdString() +
                                (why.empty() ? "." : ": " + why + ".");
                // The single reason replaces the list, which would repeat it for each preset.
                outcome.leftOut.clear();
            }
            else
                outcome.error = AfterImport(work->path, imported);
            // Goes on with the next file in the queue, or tells the outcomes when this was the
            // last.
            ImportFinished(std::move(outcome));
        });
}

// Lists the presets that did not come in. Closing it counts as the end of the import for the view,
// as the success message does.
void BrowserToolbarPreset::ShowLeftOut(const std::string& path, const std::vector<std::string>& leftOut)
{
    const std::string message = "An error occured while importing " + path + ". List of preset in error :";
    BRENVIK_LOG("preset", kLogWarning, "[BrowserToolbarPreset] ", message, " ",
                stlutils::join(leftOut.begin(), leftOut.end(), "; "));
    ShowErrorLines(message, leftOut, ImportTold());
}

// Shows a message with one line per problem, in the popup's details box when it has one. Without
// onOk the button does no more than close.
void BrowserToolbarPreset::ShowErrorLines(const std::string& message, const std::vector<std::string>& lines,
                                          std::function<bool()> onOk)
{
    if (mMessagePopup == nullptr)
        return;
    std::string details;
    for (const std::string& line : lines)
        details += line + "\n";
    mMessagePopup->Reset(IMessagePopup::kTypeError);
    mMessagePopup->SetMessage(message);
    // Without a details box the lines follow the message.
    if (!mMessagePopup->ShowDetails(details))
        mMessagePopup->SetMessage(message + "\n" + details);
    // The popup was reset above, so the button has to be set again. An empty function would have
    // nothing to call, so a lambda that returns true takes its place.
    mMessagePopup->SetButton(0, "Ok", onOk ? std::move(onOk) : [] { return true; },
                             {.visible = true, .closeOnClick = true});
    mMessagePopup->OpenComponent();
}

// Shows an error with a single Ok button in the shared popup, which replaces a waiting message
// that is still up.
void BrowserToolbarPreset::OpenErrorPopup(const std::string& message, const std::string& title)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset(IMessagePopup::kTypeError);
    if (!title.empty())
        mMessagePopup->SetTitleLabelText(title);
    mMessagePopup->SetMessage(message);
    mMessagePopup->SetButton(0, "Ok", [] { return true; }, {.visible = true, .closeOnClick = true});
    mMessagePopup->OpenComponent();
}

void BrowserToolbarPreset::CloseMessagePopup()
{
    // Tested first, so a popup that is already closed is not closed a second time.
    if (mMessagePopup != nullptr && mMessagePopup->isVisible())
        mMessagePopup->CloseComponent();
}

std::string BrowserToolbarPreset::GetExportPatterns()
{
    PresetBrowserController* controller = Controller();
    const std::string patterns =
        controller != nullptr ? controller->FileExtensions().GetPresetFilePatterns() : std::string();
    // An empty pattern would show no file in the dialog, so everything is shown.
    return patterns.empty() ? "*" : patterns;
}

std::string BrowserToolbarPreset::GetImportPatterns()
{
    PresetBrowserController* controller = Controller();
    // Without a view's extensions every file shows: the archives and preset
    // files here have none.
    if (controller == nullptr || controller->FileExtensions().GetPresetFilePatterns().empty())
        return "*";
    const IPlaylistController* playlists = controller->GetPlaylistController();
    // With a playlist extension of .abc and preset patterns of *.xyz this gives "*.abc;*.xyz".
    // Without playlists the preset patterns stand alone.
    return (playlists != nullptr ? "*" + playlists->GetPlaylistFileExtension() + ";" : std::string()) +
           controller->FileExtensions().GetPresetFilePatterns();
}

// Compares the end of the name with the view's backup extension, whatever its case. If no such
// extension is set, no file is a backup.
bool BrowserToolbarPreset::IsBackupFile(const std::string& path)
{
    PresetBrowserController* controller = Controller();
    return controller != nullptr && !controller->FileExtensions().GetBackupExtension().empty() &&
           juce::String(path).endsWithIgnoreCase(
               juce::String("." + controller->FileExtensions().GetBackupExtension()));
}

// Lets the musician choose files and imports them one after the other. Several at once can be
// chosen in sound-design mode alone.
void BrowserToolbarPreset::onImport()
{
    const bool several = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    const FilesChoice done = [self](const std::vector<std::string>& paths)
    {
        if (self == nullptr)
            return;
        // Comes first, so the waiting popup goes away on a cancel too and is free for the import's
        // own messages.
        self->CloseMessagePopup();
        if (!paths.empty())
            self->ImportAllAndTell(paths);
    };
    // The shared popup tells that an import waits while the chooser is open.
    OpenWaitingPopup(kImportWaitingKind, "", "Importing, please wait . . .");
    if (chooseOpenFiles)
    {
        chooseOpenFiles("Import", several, done);
        return;
    }
    mChooser = std::make_unique<EditorFileChooser>(
        this, "Import", mExportFolder, juce::String(GetImportPatterns()),
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
            (several ? juce::FileBrowserComponent::canSelectMultipleItems : 0),
        [self, done](const juce::File& chosen)
        {
            // The paths are read from the chooser, because its callback passes a single file. A
            // default file means a cancel and leaves the list empty.
            std::vector<std::string> paths;
            if (chosen != juce::File() && self != nullptr && self->mChooser != nullptr)
                for (const juce::File& file : self->mChooser->GetChosenFiles())
                    paths.push_back(file.getFullPathName().toStdString());
            done(paths);
        });
}

void BrowserToolbarPreset::ImportAndTell(const std::string& path)
{
    ImportAllAndTell({path});
}

// Starts a run over the files. A second request during a run is dropped, since the queue and the
// outcomes belong to one run.
void BrowserToolbarPreset::ImportAllAndTell(const std::vector<std::string>& paths)
{
    if (mArchive != nullptr || !mImportQueue.empty() || paths.empty())
        return;
    // Stored in reverse because ImportNext takes from the back: a, b, c is kept as c, b, a and
    // imported in the order it was given.
    mImportQueue.assign(paths.rbegin(), paths.rend());
    mImportOutcomes.clear();
    ImportNext();
}

// Takes one file from the queue. A bank archive returns early and goes on through FollowArchive
// when its task ends; any other file is finished here and leads straight to the next through
// ImportFinished.
void BrowserToolbarPreset::ImportNext()
{
    DeclarativeUI::GuardCallback(
        "BrowserToolbarPreset::Import",
        [&]
        {
            if (mImportQueue.empty())
            {
                TellImportOutcomes();
                return;
            }
            const std::string path = mImportQueue.back();
            mImportQueue.pop_back();
            ImportOutcome outcome;
            outcome.path = path;
            // An exception becomes this file's outcome, so the files after it are still imported.
            try
            {
                if (IsPresetArchiveToImport(path))
                {
                    // The archive is read on a task's thread; the next file
                    // waits for its end.
                    mPresetManager->AddUsageEvent("Preset", "Import Files", 1);
                    auto work = std::make_unique<ArchiveWork>();
                    work->import = mPresetManager->StartBankImport(path, /*keepInstrumentVersion=*/true);
                    // Both pointers share one task: the general one is used to follow it and the
                    // import one to read its results.
                    work->task = work->import;
                    work->path = path;
                    StartArchiveWork(std::move(work), "Import", "Importing, please wait . . .");
                    // No outcome is recorded yet, and the rest of the queue waits. FollowArchive
                    // calls ImportFinished in place of this function.
                    return;
                }
                // Playlists, single preset files and refusals: at once.
                outcome.error = ImportFrom(path, &outcome);
            }
            catch (const std::exception& error)
            {
                BRENVIK_LOG("preset", kLogError, "An error occured while importing ", path, " : ",
                            error.what());
                outcome.error = "An error occured while importing " + path;
                outcome.title = "Error";
            }
            ImportFinished(std::move(outcome));
        });
}

// The one place where a file's outcome is stored, reached by archives and by other files. Together
// with ImportNext it forms the loop over the queue.
void BrowserToolbarPreset::ImportFinished(ImportOutcome outcome)
{
    mImportOutcomes.push_back(std::move(outcome));
    ImportNext();
}

// Tells a complete run in one popup. A single file gets its own message, and several are summed up
// in a list of what went wrong.
void BrowserToolbarPreset::TellImportOutcomes()
{
    // The member is emptied before anything is shown, so the next run starts with no outcomes from
    // this one.
    const std::vector<ImportOutcome> outcomes = std::exchange(mImportOutcomes, {});
    const auto failed = [](const ImportOutcome& outcome)
    { return !outcome.error.empty() || !outcome.leftOut.empty(); };
    if (outcomes.size() == 1)
    {
        const ImportOutcome& outcome = outcomes.front();
        // An error comes before a list of left-out presets, and that before success. A preset that
        // was just played from its folder is not announced, since nothing was imported.
        if (!outcome.error.empty() && outcome.errorLook)
            OpenErrorPopup(outcome.error);
        else if (!outcome.error.empty())
            OpenMessagePopup(outcome.title, outcome.error, /*wait=*/false);
        else if (!outcome.leftOut.empty())
            ShowLeftOut(outcome.path, outcome.leftOut);
        else if (!outcome.playedOnly)
            ShowImportSucceeded();
        return;
    }
    std::vector<std::string> lines;
    for (const ImportOutcome& outcome : outcomes)
    {
        if (!failed(outcome))
            continue;
        const std::string name = juce::File(outcome.path).getFileName().toStdString();
        const std::string& why = outcome.error.empty() ? "some of its presets were left out" : outcome.error;
        // The path is put in front when the reason does not name the file: "bank1 is not a preset
        // file." stays as it is, while "some of its presets were left out" gets the path first.
        lines.push_back(why.find(name) == std::string::npos ? outcome.path + ": " + why : why);
        for (const std::string& left : outcome.leftOut)
            lines.push_back("    " + left);
    }
    if (!lines.empty())
    {
        BRENVIK_LOG("preset", kLogWarning, "[BrowserToolbarPreset] not every file was imported: ",
                    stlutils::join(lines.begin(), lines.end(), "; "));
        ShowErrorLines("Not every file could be imported:", lines);
    }
    else if (!std::all_of(outcomes.begin(), outcomes.end(),
                          [](const ImportOutcome& o) { return o.playedOnly; }))
        ShowImportSucceeded();
}

// Shares the kind of the waiting popup, so the same window changes from waiting to done. The end
// of the import is signalled when Ok is clicked.
void BrowserToolbarPreset::ShowImportSucceeded()
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset(kImportWaitingKind);
    mMessagePopup->SetTitleLabelText("Import");
    mMessagePopup->SetMessage("Presets imported successfully.");
    mMessagePopup->SetButton(0, "Ok", ImportTold(), {.visible = true, .closeOnClick = true});
    mMessagePopup->OpenComponent();
}

// Gives the Ok button's action. The SafePointer is needed because the popup can stay open longer
// than the bar exists.
std::function<bool()> BrowserToolbarPreset::ImportTold()
{
    // The user closing the outcome is the import's end for the view.
    const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    return [self]
    {
        if (self != nullptr)
            self->Emit("ImportSuccessful");
        return true;
    };
}

// Picks out the files that the archive task reads. Playlist archives and backups are ruled out
// first by their own tests, and ImportFrom deals with them.
bool BrowserToolbarPreset::IsPresetArchiveToImport(const std::string& path)
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return false;
    auto* playlists = dynamic_cast<PlaylistController*>(controller->GetPlaylistController());
    if ((playlists != nullptr && playlists->IsPlaylistArchive(path)) || IsBackupFile(path))
        return false;
    // Zeroed beforehand, so a file shorter than four bytes cannot match by chance. The length is
    // given with the literal to compare exactly the four bytes that begin a zip file.
    char magic[4] = {};
    RegularFileStream(path).read(magic, sizeof(magic));
    return std::string(magic, sizeof(magic)) == std::string("PK\x03\x04", 4);
}

// Imports one file that needs no task and returns an error text, empty for success. The kind is
// tested in order: keyboard bank, backup, playlist archive, zip archive or single preset. How the
// outcome is to be shown goes into the optional second argument.
std::string BrowserToolbarPreset::ImportFrom(const std::string& path, ImportOutcome* outcome)
{
    bool* playedOnly = outcome != nullptr ? &outcome->playedOnly : nullptr;
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return "There is no preset browser to import into.";
    if (juce::String(path).endsWithIgnoreCase(".syx"))
    {
        // A keyboard's bank: only a reader of its format converts it.
        mExportFolder = juce::File(path).getParentDirectory();
        // Stays empty when the file does not exist or the reader could not convert it, and both
        // are told as the same failure.
        std::vector<PresetData> bank;
        if (juce::File(path).existsAsFile())
        {
            mPresetManager->AddUsageEvent("Preset", "Import Sysex", 1);
            mPresetManager->ImportHardwareBank(path, bank, "User");
        }
        if (outcome != nullptr)
            outcome->title = "Error";
        return bank.empty() ? "The Sysex file could not be converted." : std::string();
    }
    if (IsBackupFile(path))
    {
        // Nothing here reads a backup: saying so beats a success with nothing in it.
        mExportFolder = juce::File(path).getParentDirectory();
        BRENVIK_LOG("preset", kLogError, "[BrowserToolbarPreset] a backup is not imported: ", path);
        return juce::File(path).getFileName().toStdString() + " is a backup file, which cannot be imported.";
    }
    auto* playlists = dynamic_cast<PlaylistController*>(controller->GetPlaylistController());
    if (playlists != nullptr && playlists->IsPlaylistArchive(path))
    {
        mExportFolder = juce::File(path).getParentDirectory();
        // A playlist import ends here: it adds no preset rows, so the browser's filters are not
        // changed.
        if (playlists->Import(path))
            return {};
        BRENVIK_LOG("playlist", kLogError, "An error occured while importing ", path);
        if (outcome != nullptr)
            outcome->errorLook = true;
        return "An error occured while importing " + path;
    }
    std::vector<PresetData> presets;
    std::vector<PresetDataId> failed;
    // Exchange files are zip archives; a preset file of its own (one of the
    // preset folders, or one saved elsewhere) is played as it is, or first
    // taken into the user's presets. Anything else (a dropped sample, say)
    // is refused before it is read whole.
    char magic[32] = {};
    RegularFileStream(path).read(magic, sizeof(magic));
    const std::string head(magic, sizeof(magic));
    if (head.compare(0, 4, std::string("PK\x03\x04", 4)) != 0)
    {
        // Read as it was saved: it is stored with its own version, and
        // brought up to date when it is loaded, as an archive's are.
        PresetData single;
        // The marker is looked for first, so a file without it is refused before ReadPresetFile
        // opens it.
        if (head.find("serialization::archive") == std::string::npos ||
            !PresetData::ReadPresetFile(path, single, 0))
        {
            BRENVIK_LOG("preset", kLogError, "[BrowserToolbarPreset] not a preset file: ", path);
            return juce::File(path).getFileName().toStdString() + " is not a preset file.";
        }
        // A file from one of the preset folders is in the browser already, so it is played and not
        // copied. The caller learns this through playedOnly and shows no success message.
        if (controller->IsPathAllowed(path))
        {
            if (playedOnly != nullptr)
                *playedOnly = true;
            return controller->LoadPresetFromPath(PresetLoadOrigin::kImmediate, 0, path, kToolbarLoadFlags)
                       ? std::string()
                       : "The preset " + single.id.name + " could not be loaded.";
        }
        // A copy of a factory preset goes to a bank of the user's.
        if (single.id.isFactory || IsFactoryBankOfProduct(kProductId, single.id.pack))
            single.id.pack = "Imported";
        // Done before the preset is stored, so that the database gets the updated type.
        single.id.ApplyTypeUpdates();
        presets.push_back(std::move(single));
    }
    else if (!mPresetManager->Import(path, presets, failed) || presets.empty())
    {
        BRENVIK_LOG("preset", kLogError, "[BrowserToolbarPreset] nothing imported from ", path);
        return "No preset could be imported from " + juce::File(path).getFileName().toStdString() + ".";
    }
    // Each keeps the version of the instrument that saved it.
    mPresetManager->AddPresetsToDataBase(presets, /*keepInstrumentVersion=*/true);
    std::vector<PresetDataId> imported;
    for (const PresetData& preset : presets)
        imported.push_back(preset.id);
    // An error after the import comes first; without one, presets that failed are listed below
    // although the others are in.
    if (std::string error = AfterImport(path, imported); !error.empty() || failed.empty())
        return error;
    std::string text = "An error occured while importing " + path + ". List of preset in error :";
    for (const PresetDataId& id : failed)
        text += "\n'" + id.name + "' was not imported: its extra files could not be written";
    return text;
}

// Brings the browser up to date after an import and plays the preset when there was just one.
// Archives, zip files and single presets all end here.
std::string BrowserToolbarPreset::AfterImport(const std::string& path,
                                              const std::vector<PresetDataId>& presets)
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return "There is no preset browser to import into.";
    // The next file dialog starts in the folder this file came from.
    mExportFolder = juce::File(path).getParentDirectory();
    if (mUpdateFiltersAfterImport)
    {
        // A new bank is an item of the list only once the list is read again.
        controller->UpdateSmartFilledControllers(false);
        // The browser shows the banks the presets went into.
        std::vector<std::string> banks;
        // One name per preset, so a bank is repeated when several presets went into it.
        for (const PresetDataId& id : presets)
            banks.push_back(id.pack);
        controller->FilterLists().Banks().SetSelectedItems(banks, /*notify=*/true);
    }
    // Runs in either case: without the jump to the new banks, the list still has to show new
    // presets that pass the current filters.
    controller->GetSearchFilters().UpdateFromControllers();
    controller->FilterPresetList({.refilter = true, .revealCurrent = true});
    // One preset of this instrument is played at once.
    if (presets.size() == 1 && presets.front().instrumentId == kProductId)
    {
        std::string file = controller->FindPresetFilePath(presets.front());
        // If the database search finds no file, the path where such a preset is stored is used.
        if (file.empty())
            file = controller->GetPresetDestinationPath(presets.front());
        controller->LoadPresetFromPath(PresetLoadOrigin::kImmediate, 0, file, kToolbarLoadFlags);
    }
    return {};
}

// ---- Menus ----

namespace
{

// An entry's action: runs on the bar while it still exists, never throws.
std::function<void()> OnBar(BrowserToolbarPreset* bar, std::function<void(BrowserToolbarPreset&)> body)
{
    // The menu is shown asynchronously, so its entries can be clicked after the bar is gone; the
    // entry then does nothing.
    const juce::Component::SafePointer<BrowserToolbarPreset> self(bar);
    return [self, body]
    {
        if (self != nullptr)
            DeclarativeUI::GuardCallback("BrowserToolbarPreset menu", [&] { body(*self); });
    };
}

} // namespace

// Offers a new preset when the default preset's file exists. The result tells the caller whether
// an entry was added, and with it whether a separator is needed.
bool BrowserToolbarPreset::BuildSettingsMenuNewPreset(juce::PopupMenu& menu)
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return false;
    const std::string path = controller->GetDefaultPresetPath();
    std::error_code error;
    // The form with an error code does not throw; a folder that cannot be read counts as no file.
    if (path.empty() || !std::filesystem::exists(path, error))
        return false;
    menu.addItem("New Preset", OnBar(this,
                                     [path](BrowserToolbarPreset& bar)
                                     {
                                         if (PresetBrowserController* browser = bar.Controller())
                                             if (browser->LoadPresetFromPath(PresetLoadOrigin::kImmediate, 0,
                                                                             path, kToolbarLoadFlags))
                                                 browser->SetCurrentPresetFavorite(false);
                                     }));
    return true;
}

bool BrowserToolbarPreset::IsCurrentPresetLocked() const
{
    return mPresetManager != nullptr && mPresetManager->IsCurrentPresetLocked();
}

// Adds the two save entries, greyed when they do not apply. Saving is announced with a signal,
// while Save As goes through the controller to the dialog.
void BrowserToolbarPreset::BuildSettingsMenuSave(juce::PopupMenu& menu)
{
    PresetBrowserController* controller = Controller();
    // The state at the moment the menu is built. The entries test this captured value again, so a
    // click follows what the menu showed.
    const bool locked = IsCurrentPresetLocked();
    const bool maySave = !locked && controller != nullptr && controller->CanSavePreset();
    const bool designer = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    menu.addItem(designer ? "Save (SD)" : "Save Preset", maySave, false,
                 OnBar(this,
                       [locked](BrowserToolbarPreset& bar)
                       {
                           if (!locked)
                               bar.EmitSaveRequest();
                       }));
    const bool single = controller != nullptr && controller->IsSingleSelection();
    // A new name can be given to one preset at a time, so the entry is greyed while several are
    // selected.
    menu.addItem("Save Preset As...", !locked && single, false,
                 OnBar(this,
                       [locked](BrowserToolbarPreset& bar)
                       {
                           PresetBrowserController* browser = bar.Controller();
                           if (!locked && browser != nullptr)
                               browser->RequestToolbarSave(true);
                       }));
}

// The entry is absent, not greyed, for a preset that may not be changed. It deletes nothing itself
// but sends a signal, and a preset in a playlist gets a different one, because it is removed from
// the playlist.
void BrowserToolbarPreset::BuildSettingsMenuDeletePreset(juce::PopupMenu& menu)
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr || !controller->CanModifyCurrentPreset() || mPresetManager == nullptr)
        return;
    const bool playlist = mPresetManager->GetCurrentPreset().id.playlistPreset != 0;
    menu.addItem("Delete Preset", OnBar(this, [playlist](BrowserToolbarPreset& bar)
                                        { bar.Emit(playlist ? "DeletePlaylistPreset" : "DeletePreset"); }));
}

void BrowserToolbarPreset::BuildSettingsMenuSaveAsOpeningPreset(juce::PopupMenu& menu)
{
    // An opening preset is of use where a host creates new instances, so the stand-alone program
    // and one kind of host do not get the entry.
    if (mStandalone || mHostKind == kNoOpeningPresetHost)
        return;
    PresetBrowserController* controller = Controller();
    menu.addItem("Save as Opening Preset",
                 !IsCurrentPresetLocked() && controller != nullptr && controller->IsSingleSelection(), false,
                 OnBar(this, [](BrowserToolbarPreset& bar) { bar.ConfirmSaveAsOpeningPreset(); }));
}

// Adds the import entry and an Export submenu with one entry per bank. All of it is greyed while
// the current preset is locked.
void BrowserToolbarPreset::BuildSettingsMenuImportExport(juce::PopupMenu& menu)
{
    PresetBrowserController* controller = Controller();
    const bool unlocked = !IsCurrentPresetLocked();
    menu.addItem("Import...", unlocked, false,
                 OnBar(this,
                       [unlocked](BrowserToolbarPreset& bar)
                       {
                           if (unlocked)
                               bar.onImport();
                       }));
    juce::PopupMenu exportMenu;
    exportMenu.addItem("Export Preset...", unlocked, false,
                       OnBar(this, [](BrowserToolbarPreset& bar) { bar.onExportPreset(); }));
    juce::PopupMenu banks;
    if (controller != nullptr)
        for (const std::string& bank : controller->GetPackNames(
                 1 + (mPresetManager->IsSoundDesignMode() ? 1 : 0), PresetModeFilter::kBoth, kProductId))
            banks.addItem(bank, OnBar(this, [bank](BrowserToolbarPreset& bar) { bar.onExportPack(bank); }));
    // Greyed when there is no bank, so an empty submenu does not open.
    exportMenu.addSubMenu("Export Bank", banks, unlocked && banks.getNumItems() > 0);
    menu.addSubMenu("Export", exportMenu);
}

void BrowserToolbarPreset::BuildSettingsMenuResolution(juce::PopupMenu& menu)
{
    // The shortcut is written behind the entry where it works: in the stand-alone program and in
    // one kind of host. Elsewhere the host keeps those keys.
    const bool shortcuts = mStandalone || mHostKind == kShortcutHost;
    juce::PopupMenu sizes;
    sizes.addItem(std::string("Zoom Out") + (shortcuts ? " (Cmd -)" : ""),
                  OnBar(this,
                        [](BrowserToolbarPreset& bar)
                        {
                            // The view is told first and the size changes after that. Both zoom
                            // entries work in this order.
                            bar.Emit("ZoomOut");
                            if (bar.mBuilder != nullptr)
                                bar.mBuilder->Resolutions().SelectPreviousResolution();
                        }));
    sizes.addItem(std::string("Zoom In") + (shortcuts ? " (Cmd +)" : ""),
                  OnBar(this,
                        [](BrowserToolbarPreset& bar)
                        {
                            bar.Emit("ZoomIn");
                            if (bar.mBuilder != nullptr)
                                bar.mBuilder->Resolutions().SelectNextResolution();
                        }));
    if (mBuilder != nullptr)
        for (const DeclarativeUI::ResolutionEntry& size : mBuilder->Resolutions().GetResolutions())
        {
            // Copied, because the entry's action runs after this loop and its reference have
            // ended.
            const std::string name = size.name;
            sizes.addItem(name, true, name == mBuilder->Resolutions().GetCurrentResolution(),
                          OnBar(this,
                                [name](BrowserToolbarPreset& bar)
                                {
                                    if (bar.mBuilder != nullptr)
                                        bar.mBuilder->SetResolution(name);
                                }));
        }
    menu.addSubMenu("Resize Window", sizes);
}

void BrowserToolbarPreset::BuildSettingsMenuSkins(juce::PopupMenu& menu)
{
    // With fewer than two skins there is nothing to choose, so the submenu is left out.
    if (mBuilder == nullptr || mBuilder->GetShared().mSkins.size() < 2)
        return;
    juce::PopupMenu skins;
    for (const DeclarativeUI::SkinEntry& skin : mBuilder->GetShared().mSkins)
    {
        const std::string name = skin.name;
        skins.addItem(skin.displayName, true, name == mBuilder->GetShared().mSkin,
                      OnBar(this,
                            [name](BrowserToolbarPreset& bar)
                            {
                                // The builder is tested again on the click, since the bar may have
                                // lost it by then.
                                if (bar.mBuilder != nullptr)
                                    bar.mBuilder->ChangeSkin(name, true);
                            }));
    }
    menu.addSubMenu("Theme", skins);
}

// Puts the settings menu together anew each time it opens, so its entries follow the current
// preset, lock and mode. Groups that add nothing take their separator with them.
juce::PopupMenu BrowserToolbarPreset::BuildSettingsMenu()
{
    juce::PopupMenu menu;
    if (BuildSettingsMenuNewPreset(menu))
        menu.addSeparator();
    // A view can switch off saving, and deleting, the opening preset, import and export go with
    // it.
    if (mEnableSave)
    {
        BuildSettingsMenuSave(menu);
        // The product's editor opens no preset menu: deleting stays here.
        BuildSettingsMenuDeletePreset(menu);
        BuildSettingsMenuSaveAsOpeningPreset(menu);
        BuildSettingsMenuImportExport(menu);
        menu.addSeparator();
    }
    BuildSettingsMenuResolution(menu);
    BuildSettingsMenuSkins(menu);
    BuildSettingsMenuMIDI(menu);
    menu.addSeparator();
    BuildSettingsMenuTutos(menu);
    BuildSettingsMenuHelp(menu);
    BuildSettingsMenuAbout(menu);
    // Built on its own first, so that the separator appears just when there is a mode to show. The
    // items are then copied over with their actions.
    juce::PopupMenu modes;
    BuildSettingsMenuModes(modes);
    // Only a plug-in whose store is on offers it.
    if (dynamic_cast<SoundStoreController*>(Controller()) != nullptr)
        modes.addItem("Sound Store",
                      OnBar(this, [](BrowserToolbarPreset& bar) { bar.Emit("SoundStoreClicked"); }));
    if (modes.getNumItems() > 0)
    {
        menu.addSeparator();
        for (juce::PopupMenu::MenuItemIterator it(modes); it.next();)
            menu.addItem(it.getItem());
    }
    return menu;
}

void BrowserToolbarPreset::BuildSettingsMenuMIDI(juce::PopupMenu& menu)
{
    // Left out until the SetAudioSettingsEnabled slot has switched it on.
    if (mAudioSettingsEnabled)
        menu.addItem("Audio Midi Settings",
                     OnBar(this, [](BrowserToolbarPreset& bar) { bar.Emit("OpenAudioSettings"); }));
}

void BrowserToolbarPreset::BuildSettingsMenuTutos(juce::PopupMenu& menu)
{
    menu.addItem("Tutorials", OnBar(this, [](BrowserToolbarPreset& bar) { bar.Emit("TutoClicked"); }));
}

void BrowserToolbarPreset::BuildSettingsMenuHelp(juce::PopupMenu& menu)
{
    juce::PopupMenu help;
    // Text, wording for messages and address key of each entry. The lambda copies wording and key
    // into strings of its own, since it runs after the loop is over.
    for (const auto& [text, what, key] : {std::tuple<const char*, const char*, std::string_view>{
                                              "User Manual", "user manual", HelpLinkKeys::kResourcesUrl},
                                          {"FAQ", "FAQ", HelpLinkKeys::kFaqUrl}})
        help.addItem(text, OnBar(this, [what = std::string(what), key = std::string(key)](
                                           BrowserToolbarPreset& bar) { bar.OpenHelpAddress(what, key); }));
    menu.addSubMenu("Help", help);
}

// Opens a help page in the web browser. When there is no address, or it cannot be opened, the
// musician gets the reason, with the address to copy when one is known.
void BrowserToolbarPreset::OpenHelpAddress(const std::string& what, const std::string& key)
{
    const std::optional<std::string> url =
        mPresetManager != nullptr ? GetResourceUrl(*mPresetManager, kProductId, key) : std::nullopt;
    // An address that opened ends it here, so the message below covers two cases: no address, and
    // one that no browser took.
    if (url && OpenWebAddress(*url))
        return;
    // Nothing opens: the musician is told why, and where to go instead.
    const std::string message =
        url ? "The " + what + " could not be opened in a web browser.\nIts address is " + *url + "."
            : "This installation names no address for the " + what + ".";
    BRENVIK_LOG("preset", kLogWarning, "[BrowserToolbarPreset] ", message);
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset(IMessagePopup::kTypeInfo);
    mMessagePopup->SetMessage(message);
    mMessagePopup->Show();
}

void BrowserToolbarPreset::BuildSettingsMenuAbout(juce::PopupMenu& menu)
{
    menu.addItem("About", OnBar(this, [](BrowserToolbarPreset& bar) { bar.Emit("OpenAbout"); }));
}

void BrowserToolbarPreset::BuildSettingsMenuRecommendation(juce::PopupMenu& menu)
{
    menu.addItem("Discover Similar Presets",
                 OnBar(this, [](BrowserToolbarPreset& bar) { bar.Emit("DiscoverSimilarPresets"); }));
}

// Opens the tutorial editor in a window of its own. One exists at a time, and without a screen,
// manager or builder nothing happens.
void BrowserToolbarPreset::OpenRoziDeviviWindow()
{
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr || mRoziDeviviWindow != nullptr || mPresetManager == nullptr ||
        mBuilder == nullptr)
        return;
    DeclarativeUI::SShared& shared = mBuilder->GetShared();
    mRoziDeviviWindow = std::make_unique<RoziDevivi::RoziDeviviWindow>(
        *mPresetManager, mBuilder->GetKeptObjects().tutorialAction,
        mBuilder->GetKeptObjects().zoneSelection.getComponent(), shared, true,
        DeclarativeUI::ReadModeFile("debug"));
    const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    // Deleting the window from its own close button: once the click is over.
    mRoziDeviviWindow->mCloseCallback = [self]
    {
        juce::MessageManager::callAsync(
            [self]
            {
                if (self != nullptr)
                    self->CloseRoziDeviviWindow();
            });
    };
    mRoziDeviviWindow->setBounds(RoziDevivi::RoziDeviviWindow::BoundsOn(display->userArea));
    mRoziDeviviWindow->setUsingNativeTitleBar(true);
    mRoziDeviviWindow->setVisible(true);
    // The controller joins the view last, when the window has its place and is visible.
    mRoziDeviviWindow->mController.AttachToView(shared);
}

void BrowserToolbarPreset::CloseRoziDeviviWindow()
{
    mRoziDeviviWindow.reset();
}

// Finds the files that a menu entry acts on: the selected rows when several are selected,
// otherwise the file of the given preset. An empty list means there is nothing to act on.
std::vector<std::string> BrowserToolbarPreset::GetTargetPresetPaths(const PresetDataId& id)
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return {};
    std::vector<std::string> paths;
    if (!controller->IsSingleSelection())
    {
        // The selection can be older than the list, so rows beyond its end are skipped. Here the
        // given preset plays no part.
        for (const int32_t row : controller->ListState().GetSelectedRows())
            if (row >= 0 && static_cast<size_t>(row) < controller->GetRows().size())
                paths.push_back(controller->GetRows()[static_cast<size_t>(row)].filePath);
        return paths;
    }
    if (std::string path = controller->FindPresetFilePath(id); !path.empty())
        paths.push_back(std::move(path));
    return paths;
}

void BrowserToolbarPreset::BuildSettingsMenuTags(juce::PopupMenu& menu, const PresetDataId& id)
{
    // The stand-alone shell (the host table's kind 9) offers no tags here.
    if (mStandalone || id.playlistPreset != 0)
        return;
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return;
    // Looked up before the separator is added, so a preset without a file leaves no empty group in
    // the menu.
    const std::vector<std::string> paths = GetTargetPresetPaths(id);
    if (paths.empty())
        return;
    menu.addSeparator();
    controller->GetTagsController().BuildTagMenu(menu, paths);
}

// Adds a submenu with one entry per playlist and one for a new playlist. A preset that is itself
// part of a playlist gets none.
void BrowserToolbarPreset::BuildSettingsMenuPlaylists(juce::PopupMenu& menu, const PresetDataId& id)
{
    PresetBrowserController* controller = Controller();
    if (!mPlaylistsInMenu || id.playlistPreset != 0 || controller == nullptr ||
        controller->GetModel() == nullptr)
        return;
    menu.addSeparator();
    juce::PopupMenu playlists;
    for (const std::string& name :
         controller->GetModel()->GetPlaylistNames(std::to_string(IPlaylistController::kInstrumentKey)))
        playlists.addItem(juce::String::fromUTF8(name.c_str()),
                          OnBar(this,
                                [name, id](BrowserToolbarPreset& bar)
                                {
                                    PresetBrowserController* browser = bar.Controller();
                                    auto* model = dynamic_cast<PlaylistController*>(
                                        browser != nullptr ? browser->GetPlaylistController() : nullptr);
                                    if (model == nullptr)
                                        return;
                                    // The files are looked up on the click, so the selection at
                                    // that moment counts. An empty answer means success and is not
                                    // announced.
                                    if (const std::string why =
                                            model->AddPresetsToLastSong(bar.GetTargetPresetPaths(id), name);
                                        !why.empty())
                                        bar.OpenMessagePopup("Add To Playlist", why, /*wait=*/false);
                                }));
    playlists.addSeparator();
    playlists.addItem("+ New Playlist",
                      OnBar(this, [](BrowserToolbarPreset& bar) { bar.Emit("CreateNewPlaylist"); }));
    menu.addSubMenu("Add To Playlist", playlists);
}

// The menu for the preset itself: save, delete, similar presets, tags, playlists and what the
// controller adds. Like the settings menu it is built anew for each opening.
juce::PopupMenu BrowserToolbarPreset::BuildPresetMenu()
{
    juce::PopupMenu menu;
    BuildSettingsMenuSave(menu);
    BuildSettingsMenuDeletePreset(menu);
    if (mPresetManager != nullptr && mPresetManager->HasRecommendations())
        BuildSettingsMenuRecommendation(menu);
    if (mPresetManager != nullptr)
    {
        // One copy of the id serves both groups, so tags and playlists speak of the same preset.
        const PresetDataId id = mPresetManager->GetCurrentPreset().id;
        BuildSettingsMenuTags(menu, id);
        BuildSettingsMenuPlaylists(menu, id);
    }
    if (PresetBrowserController* controller = Controller())
    {
        SubMenuSet extra = controller->GetContextSubMenus();
        if (extra.menu.getNumItems() > 0)
        {
            menu.addSeparator();
            menu.addSubMenu(extra.title, extra.menu);
        }
    }
    return menu;
}

// Opens the menu below its button and keeps the button down until the menu is closed.
void BrowserToolbarPreset::OpenSettingsMenu()
{
    // Comes before the menu is built, so that save, delete and lock are judged for the preset the
    // bar shows.
    CompletePendingStep();
    juce::PopupMenu menu = BuildSettingsMenu();
    SetToggle(mSettingsButton, true);
    const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    juce::PopupMenu::Options options;
    if (mSettingsButton != nullptr)
        options = options.withTargetComponent(mSettingsButton);
    // The result number is not needed, because each entry carries its own action; the callback
    // just releases the button, after a choice or a dismissal.
    menu.showMenuAsync(options,
                       [self](int)
                       {
                           if (self != nullptr)
                               SetToggle(self->mSettingsButton, false);
                       });
}

void BrowserToolbarPreset::OpenPresetMenu()
{
    CompletePendingStep();
    BuildPresetMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition());
}

// Adds the entries for sound designers and developers. Most depend on a mode file, and the
// plug-in's user sees none of them without one.
void BrowserToolbarPreset::BuildSettingsMenuModes(juce::PopupMenu& menu)
{
    const bool designer = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    if (mPresetManager != nullptr && mPresetManager->IsDesignerModeA())
        menu.addItem("Sound Designer Mode ", true, designer,
                     OnBar(this,
                           [](BrowserToolbarPreset& bar)
                           {
                               if (bar.mPresetManager == nullptr)
                                   return;
                               // Flips the mode as it is at the click, not as it was when the menu
                               // was built.
                               bar.mPresetManager->SetSoundDesignMode(
                                   !bar.mPresetManager->IsSoundDesignMode());
                               // The editor shows the other mode's panels once rebuilt.
                               if (bar.mBuilder != nullptr)
                                   bar.mBuilder->RequestRebuild();
                           }));
    // Offered in sound-design mode and also when the second designer setting is on by itself.
    if (designer || (mPresetManager != nullptr && mPresetManager->IsDesignerModeB()))
        menu.addItem("Open Sound Design Window ",
                     OnBar(this, [](BrowserToolbarPreset& bar) { bar.OpenSoundDesignWindow(); }));
    if (mBuilder == nullptr)
        return;
    if (DeclarativeUI::ReadModeFile("rozidevivi"))
        menu.addItem("Open Tuto Editor Window ",
                     OnBar(this, [](BrowserToolbarPreset& bar) { bar.OpenRoziDeviviWindow(); }));
    if (DeclarativeUI::ReadModeFile("nks2"))
        menu.addItem("NKS2 Viewer ", OnBar(this,
                                           [](BrowserToolbarPreset& bar)
                                           {
                                               if (bar.mPresetManager != nullptr)
                                                   bar.mPresetManager->ExportNksFiles();
                                           }));
    if (DeclarativeUI::ReadModeFile("debug"))
        menu.addItem("Open Debug Window ",
                     OnBar(this, [](BrowserToolbarPreset& bar) { bar.mBuilder->OpenDebugWindow(false); }));
}

// Opens the sound design window at a size taken from the main screen's usable area. A window that
// is already open is replaced by the new one.
void BrowserToolbarPreset::OpenSoundDesignWindow()
{
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr || mPresetManager == nullptr)
        return;
    const juce::Rectangle<int> area = display->userArea;
    // Built in a local pointer first: if the constructor throws, the window that was open before
    // stays.
    auto window = std::make_unique<DozidOrurezOreravu::SoundDesignerWindow>(
        *mPresetManager, mStandalone, static_cast<float>(area.getWidth()),
        static_cast<float>(area.getHeight()));
    mSoundDesignWindow = std::move(window);
    mSoundDesignWindow->Init();
    // Closed from its own title bar: destroyed once that click has ended.
    const juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    mSoundDesignWindow->onClose = [self]()
    {
        // The window calls this from its own code, so destroying it here would pull it away under
        // that call. The message queue runs the reset afterwards, if the bar still exists.
        juce::MessageManager::callAsync(
            [self]()
            {
                if (self != nullptr)
                    self->mSoundDesignWindow.reset();
            });
    };
    mSoundDesignWindow->setBounds(DozidOrurezOreravu::SoundDesignerWindow::BoundsOn(area));
    mSoundDesignWindow->setUsingNativeTitleBar(true);
    mSoundDesignWindow->setVisible(true);
}

} // namespace Brenvik::JuceBrenvikLib
