/*
 * Finds the preset a bank starts with and reads it into a PresetData. FindInitPresetPath tries its
 * places in turn, each answering with an empty string when it has nothing, and the first answer
 * that is not empty wins. The list and folder searches give paths relative to the root they
 * searched, while the user's file and bundled presets come back ready to open. InitDefaultPreset
 * therefore tries a path as it stands before it puts the presets root in front.
 * GetFactoryPresetsRootFolder stands apart: it only picks a root folder, and callers pass a root
 * in through DefaultPresetSources.
 */
#include "ParamModifierDefaultPreset.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "basictools/CSingleton.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace fs = std::filesystem;

// The featured list names the product's instrument 60 as the one whose
// items all qualify, whatever the bank.
constexpr int32_t kFeaturedAnyBankInstrument = 60;

// Keeps empty parts: "a//b" gives "a", "" and "b", and an empty path gives one empty part. The
// result therefore has at least one element.
std::vector<std::string> SplitPath(std::string_view path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true)
    {
        const size_t slash = path.find('/', start);
        parts.emplace_back(
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            return parts;
        start = slash + 1;
    }
}

// Gives the item's path as the list writes it, relative to presetsRoot. Whether that preset exists
// is not checked here; InitDefaultPreset finds out when it opens it.
std::string FromFeaturedList(const std::string& bank, const DefaultPresetSources& sources)
{
    std::error_code error;
    // weakly_canonical also accepts a path whose last parts do not exist, so a missing list is
    // caught by the separate exists check.
    const fs::path file = fs::weakly_canonical(
        fs::path(sources.presetsRoot + "/" + sources.productName + "/presets.featured.xml"), error);
    if (error || !fs::exists(file, error))
        return {};
    XmlDocument document;
    std::string text;
    try
    {
        if (!LoadXmlFile(file.string(), document, text))
            return {};
    }
    catch (const std::exception& parseError)
    {
        BRENVIK_LOG("state", kLogWarning, "Featured presets list unreadable: ", parseError.what());
        return {};
    }
    // The root element's name is not looked at, only its "item" children.
    const XmlNode* root = document.first_node();
    if (root == nullptr)
        return {};
    // When this holds, the first item is taken unseen, even if its path names another product or
    // bank.
    const bool anyItem =
        sources.productName == JuceBrenvikLib::GetInstrumentName(kFeaturedAnyBankInstrument, true);
    for (const XmlNode* item = root->first_node("item", 4); item != nullptr;
         item = item->next_sibling("item", 4))
    {
        const std::string path(ValueOf(item->first_attribute("path", 4)));
        const std::vector<std::string> parts = SplitPath(path);
        // "Morv V/Factory/Pads/Glass" has the product in part 0 and the bank in part 2, so it
        // answers bank "Pads" and also an empty bank. The size checks come before the indexing
        // they protect.
        const bool taken = anyItem || (parts.size() >= 2 && parts[0] == sources.productName &&
                                       (bank.empty() || (parts.size() >= 3 && parts[2] == bank)));
        if (taken)
            return path;
    }
    return {};
}

std::string FromFactoryFolder(const std::string& bank, const DefaultPresetSources& sources)
{
    const std::string bankName = bank.empty() ? "Factory" : bank;
    const fs::path folder = sources.presetsRoot + "/" + sources.productName + "/Factory/" + bankName + "/";
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return {};
    // The iterator promises no order, so with several files the file system decides which one is
    // returned. The error_code forms end the search on a failure instead of throwing.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        // Dot files such as .DS_Store and subfolders are passed over.
        if (!name.empty() && name[0] != '.' && entry->is_regular_file(error))
            return sources.productName + "/Factory/" + bankName + "/" + name;
    }
    return {};
}

bool CanRead(const std::string& path)
{
    return RegularFileStream(path).is_open();
}

} // namespace

std::string GetFactoryPresetsRootFolder()
{
    Resources& resources = *CSingleton<Resources>::GetInstance();
    const std::string resourcesFolder = resources.GetResourcesFolder();
    // Without a resources folder this stays empty, which the check below counts as absent.
    // Otherwise ".../Contents/Resources/" leads to ".../Contents/preset".
    const std::string beside =
        resourcesFolder.empty() ? std::string() : GetParentFolder(resourcesFolder) + "/preset";
    const std::string shared = resources.GetProgramDataFolder() + "/Brenvik/Presets";
    // symlink_status does not follow links, so a link counts as present even when its target is
    // gone.
    const auto exists = [](const std::string& path)
    {
        std::error_code error;
        return !path.empty() && fs::exists(fs::symlink_status(path, error));
    };
    std::string root = exists(beside) ? beside : shared;
    if (!exists(beside) && !exists(shared))
    {
        // Nothing is written beside the resources (the bundle may be
        // read-only): that folder is the settings' own. Whoever writes into
        // it makes it.
        const std::string settings = Preferences::GetUserFolder(resources.GetProductName());
        // The name is appended without a slash, so the settings folder's path has to end with one.
        root = settings.empty() ? beside : settings + "preset";
    }
    BRENVIK_LOG("description", kLogInfo, "[CONF] Presets located on ", root);
    return root;
}

std::string FindInitPresetPath(const std::string& bank, const DefaultPresetSources& sources)
{
    std::string initPresetPath;
    std::error_code error;
    // A file that is named but no longer there does not end the search; the later places are still
    // tried.
    if (!sources.defaultPresetFile.empty() && fs::exists(sources.defaultPresetFile, error))
        initPresetPath = sources.defaultPresetFile;
    if (initPresetPath.empty())
        initPresetPath = FromFeaturedList(bank, sources);
    if (initPresetPath.empty())
        initPresetPath = FromFactoryFolder(bank, sources);
    if (initPresetPath.empty() && !sources.bundledPresetsRoot.empty())
    {
        // Only the root changes in the copy, so both searches run by the same rules on the bundled
        // bank.
        DefaultPresetSources bundled = sources;
        bundled.presetsRoot = sources.bundledPresetsRoot;
        std::string found = FromFeaturedList(bank, bundled);
        if (found.empty())
            found = FromFactoryFolder(bank, bundled);
        // The full path is needed: a relative one would be looked for below presetsRoot, where
        // this preset is not.
        if (!found.empty())
            initPresetPath = sources.bundledPresetsRoot + "/" + found;
    }
    BRENVIK_LOG("state", kLogInfo, "[InitDefaultPreset] Bank:", bank, " Preset:", initPresetPath);
    return initPresetPath;
}

bool InitDefaultPreset(const std::string& bank, const DefaultPresetSources& sources,
                       JuceBrenvikLib::PresetData& preset)
{
    const std::string initPresetPath = FindInitPresetPath(bank, sources);
    if (initPresetPath.empty())
    {
        BRENVIK_LOG("init", kLogError, "Load default preset failed - init preset path empty");
        return false;
    }
    // A user's file or a bundled preset opens as it stands. "Morv V/Factory/Lead/Brass" normally
    // does not and gets the presets root in front, unless that root is empty, when the path is
    // left alone.
    const std::string path = CanRead(initPresetPath) || sources.presetsRoot.empty()
                                 ? initPresetPath
                                 : sources.presetsRoot + "/" + initPresetPath;
    if (!CanRead(path))
    {
        BRENVIK_LOG("init", kLogError, "Load preset failed [File not found] ",
                    TracedVariable<std::string>{"initPresetPath", initPresetPath},
                    TracedVariable<std::string>{"path", path},
                    TracedVariable<std::string>{"presetDBFolder", sources.presetsRoot});
        return false;
    }
    try
    {
        // The file is opened again after CanRead and may have gone in between. Throwing here sends
        // that case through the same log line and result as an archive that cannot be read.
        RegularFileStream stream(path);
        if (!stream.is_open())
            throw std::runtime_error(stream.Why());
        LoadPresetDataFromStream(preset, stream);
        // Runs inside the try as well, so an exception from the updates also gives false.
        preset.ApplyCompatibilityUpdates();
        return true;
    }
    catch (const std::exception& readError)
    {
        LogReadPresetFailed(readError.what(), initPresetPath, path);
        return false;
    }
}

} // namespace Brenvik::WrapperLib
