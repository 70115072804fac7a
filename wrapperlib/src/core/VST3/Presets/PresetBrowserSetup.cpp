/*
 * Decides where the preset database lives and which instruments the browser shows, then builds the
 * browser controller and hands it to the preset manager. ConfigurePresetDatabase reads the GUI
 * file, settles the folder, carries an older database over and calls CreateBrowserController,
 * which picks the store's or the plain controller, sets its folders and starts it. The order
 * matters: the database file must be in place before the controller opens it, and the controller
 * must be set up before Start. Download reports arriving later find the store's controller through
 * the manager.
 */
#include "wrapperlib/src/core/VST3/Presets/PresetBrowserSetup.h"

#include <filesystem>
#include <stdexcept>

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetDatabaseMigration.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/ResourcePaths.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr const char* kDatabaseFileName = "db.db3";

// Takes a name from the instrument table or one that GetInstrumentIdFromName resolves; id 0 from
// there means unknown.
bool IsKnownInstrumentName(const std::string& name)
{
    // The empty name is entry 0's, which names no instrument.
    if (name.empty())
        return false;
    for (int32_t id = 1; id < JuceBrenvikLib::kInstrumentCount; ++id)
    {
        if (JuceBrenvikLib::GetInstrumentName(id, false) == name)
            return true;
    }
    return JuceBrenvikLib::GetInstrumentIdFromName(name) != 0;
}

// The store's address among the first slot's preferences; empty, the
// default, keeps the store off. Only plain web addresses are taken.
std::string SoundStoreBaseUrl(const Preferences& preferences)
{
    std::string url;
    if (!preferences.GetGuiString(JuceBrenvikLib::SoundStoreController::kBaseUrlPreference, url))
        return {};
    url = TrimCharacters(url, kWhiteSpaceCharacters);
    if (url.empty())
        return {};
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
    {
        BRENVIK_LOG("init", kLogError, "The store address ", url,
                    " is not an http or https address: the store is off");
        return {};
    }
    return url;
}

// The error_code overload keeps status from throwing. A path that cannot be queried counts as
// absent, and so does an empty one.
bool ExistsOnDisk(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    return !error && status.type() != std::filesystem::file_type::not_found;
}

} // namespace

void PresetBrowserSetup::ConfigurePresetDatabase(const std::string& guiXmlPath, bool urlAudioPlayer)
{
    std::string text;
    XmlDocument document;
    // Points into document, which therefore has to stay in scope until the instrument names are
    // read.
    const XmlNode* root = nullptr;
    std::string unreadable;
    try
    {
        if (!guiXmlPath.empty() && LoadXmlFile(guiXmlPath, document, text))
            root = document.first_node("rootnode");
    }
    catch (const std::exception& error)
    {
        // Kept for the log line below; root is still null, so a file that throws and one that is
        // not found go on the same way.
        unreadable = error.what();
    }
    // The sound never depends on the view: a view file that does not read
    // leaves the browser its defaults (without a browser no preset could
    // load), and the editor reports it.
    if (root == nullptr)
        BRENVIK_LOG("init", kLogError, "GUI XML file not found for database initialization ", guiXmlPath,
                    unreadable.empty() ? "" : "\n", unreadable);

    // The machine-wide presets root is read-only for users: the database
    // lives in the user's data folder, and the root is walked beside it.
    const std::string presetsRoot = mManager != nullptr ? mManager->GetPresetsRootFolder() : "";
    std::string databaseFolder = PresetManager::GetDefaultUserPresetsFolder();
    std::error_code folderError;
    // An existing folder is no error for create_directories, so folderError is set only when the
    // folder cannot be had.
    if (!databaseFolder.empty())
        std::filesystem::create_directories(databaseFolder, folderError);
    if (databaseFolder.empty() || folderError)
    {
        BRENVIK_LOG("init", kLogError, "No user folder for the preset database",
                    folderError ? " (" + folderError.message() + ")" : std::string(),
                    ", the presets root is used");
        // Both folders are now the same, which also switches off the carry-over further down.
        databaseFolder = presetsRoot;
    }
    std::string databasePath = (std::filesystem::path(databaseFolder) / kDatabaseFileName).string();
    const bool store = urlAudioPlayer || !SoundStoreBaseUrl(mPreferences).empty();
    std::vector<std::string> names;

    // Without a root the search is skipped, and the view is treated like one that has no database
    // node.
    if (const XMLUtils::FoundNode database =
            root != nullptr ? XMLUtils::FindChildNode(root, "database") : XMLUtils::FoundNode{})
    {
        if (const XMLUtils::FoundAttribute instruments =
                XMLUtils::FindAttribute(database.node, "instruments"))
        {
            // Every "," splits, empty pieces included.
            std::vector<std::string> pieces(1);
            // "A, B" gives "A" and " B", trimmed below. A trailing comma or an empty attribute
            // leaves an empty piece, which is no known name and throws.
            for (const char c : ValueOf(instruments.attribute))
            {
                if (c == ',')
                    pieces.emplace_back();
                else
                    pieces.back() += c;
            }
            for (const std::string& piece : pieces)
            {
                const std::string name = TrimCharacters(piece, kWhiteSpaceCharacters);
                if (!IsKnownInstrumentName(name))
                    throw CException("Error: Unknown instrument name '" + name + "' in gui xml. ",
                                     BaseController::kSourceName, 1263);
                names.push_back(name);
            }
        }
        else
        {
            // A database node without an instruments attribute means the product's own instrument.
            // If that has no name, the list stays empty but the database path is kept.
            const std::string name = JuceBrenvikLib::GetInstrumentName(
                static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId), false);
            if (!name.empty())
            {
                if (!IsKnownInstrumentName(name))
                    throw CException("Error: Unknown default instrument name '" + name +
                                         "' for browser config. ",
                                     BaseController::kSourceName, 1269);
                names.push_back(name);
            }
        }
    }
    else
    {
        // With no database node the product's name is taken without a check. A product without a
        // name gets an empty path, which also skips the carry-over.
        const std::string name = JuceBrenvikLib::GetInstrumentName(
            static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId), true);
        if (!name.empty())
            names.push_back(name);
        else
            databasePath.clear();
    }

    // Earlier versions kept the database in the presets root: the user's
    // favourites, tags and presets there move with it the first time.
    if (!databasePath.empty() && !presetsRoot.empty() && databaseFolder != presetsRoot)
        JuceBrenvikLib::CarryOverDatabaseFile(
            (std::filesystem::path(presetsRoot) / kDatabaseFileName).string(), databasePath);
    // Asked after the carry-over, so that a moved database counts as existing, and before the
    // controller is made, so that a file it creates does not.
    const bool existed = ExistsOnDisk(databasePath);
    CreateBrowserController(databasePath, names, store);
    // CreateBrowserController returns quietly without a manager, so a null manager ends here.
    if (mManager == nullptr || mManager->GetBrowserController() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    mManager->GetBrowserController()->Population().SetDatabaseExisted(existed);
}

void PresetBrowserSetup::CreateBrowserController(const std::string& databasePath,
                                                 const std::vector<std::string>& names, bool store)
{
    if (mManager == nullptr)
        return;
    std::unique_ptr<JuceBrenvikLib::PresetBrowserController> controller;
    if (store)
        controller = std::make_unique<JuceBrenvikLib::SoundStoreController>(
            databasePath, mManager, names, std::string(), JuceBrenvikLib::DefaultWorkingFolderParent());
    else
        controller = std::make_unique<JuceBrenvikLib::PresetBrowserController>(databasePath, mManager, names);
    // The factory bank ships with the bundle: the browser lists it from there
    // unless a machine-wide presets root holds the product's presets.
    std::string factoryRoot = mManager->GetPresetsRootFolder();
    const std::string product = JuceBrenvikLib::GetInstrumentName(
        static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId), true);
    const std::string bundled = ResourcePaths::GetBundledPresetsFolder();
    // The machine-wide root wins as soon as it has the product's folder. The bundle is taken only
    // if that folder is missing and the bundle's presets exist on disk.
    if (!ExistsOnDisk((std::filesystem::path(factoryRoot) / product).string()) && !bundled.empty() &&
        ExistsOnDisk(bundled))
        factoryRoot = bundled;
    controller->Folders().SetFactoryPresetsRoot(factoryRoot);
    // The bundle may be read-only: what the user marks on its factory
    // presets (their likes) is kept with the user's settings.
    const std::string settings =
        Preferences::GetUserFolder(CSingleton<Resources>::GetInstance()->GetProductName());
    // An empty first argument stands for factory presets that do not come from the bundle, or for
    // a missing settings folder.
    JuceBrenvikLib::PresetData::SetFactorySideFilesFolder(
        factoryRoot == bundled && !settings.empty() ? bundled : std::string(), settings + "Presets");
    // A bundle without the product's folder lost its factory presets.
    controller->Folders().SetPresetFoldersIntact(
        factoryRoot != bundled || ExistsOnDisk((std::filesystem::path(bundled) / product).string()));
    if (auto* soundStore = dynamic_cast<JuceBrenvikLib::SoundStoreController*>(controller.get()))
    {
        // The writer holds a reference to the preferences, so they must outlive the controller,
        // which the manager keeps after this method returns.
        soundStore->SetPreferenceWriter([&preferences = mPreferences](const std::string& name, float value)
                                        { preferences.SetGuiValue(name, value); });
        // The store's controller can be here for the audio preview alone; without an address it
        // gets no download service.
        if (const std::string url = SoundStoreBaseUrl(mPreferences); !url.empty())
            soundStore->UseDownloadService(url);
    }
    // The local pointer is empty after the move, so Start goes through the manager, which already
    // knows its browser by then.
    mManager->SetBrowserController(std::move(controller));
    // Test runs of the wrapper or the UI library pass false here.
    mManager->GetBrowserController()->Start(
        1, !Resources::IsWrapperTestRun() && !Resources::IsUiLibraryTestRun(), 0);
}

void PresetBrowserSetup::NotifyPackDownloadProgress(int32_t productId, float progress)
{
    // The cast yields null for a missing browser as well as for a plain one, so one test below
    // covers both and a report without a store is dropped.
    auto* store = mManager != nullptr
                      ? dynamic_cast<JuceBrenvikLib::SoundStoreController*>(mManager->GetBrowserController())
                      : nullptr;
    if (store != nullptr)
        store->NotifyPackProgress(productId, progress);
}

void PresetBrowserSetup::NotifyPackDownloadCompleted(int32_t productId, bool success, const std::string& part)
{
    if (productId == 0)
        return;
    auto* store = mManager != nullptr
                      ? dynamic_cast<JuceBrenvikLib::SoundStoreController*>(mManager->GetBrowserController())
                      : nullptr;
    // Failed downloads are passed on too, with success false, so the store hears of both outcomes.
    if (store != nullptr)
        store->DownloadPackContent(productId, success, part);
}

} // namespace Brenvik::WrapperLib
