/*
 * Works out which sample files travel with a preset and where they belong, on export and on
 * import. The settings come from an actions file or from a running SamplesManager, in the same
 * form. The two Collect functions list source and destination for the files a preset's parameters
 * name and rewrite references that move; PlaceEmbeddedSampleFiles goes the other way and turns
 * embedded files into paths to write, dropping those already present. Nothing here writes a sample
 * file: the callers get the lists and the changed preset. Subfolders belong to sample parameters
 * by position in their lists.
 */
#include "wrapperlib/src/core/actions/SampleExportHelper.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/core/SoundStore/ContentDigest.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/actions/ActionFileParsingHelper.h"
#include "wrapperlib/src/core/actions/SamplesManager.h"

namespace Brenvik::WrapperLib::SampleExportHelper
{

namespace fs = std::filesystem;
using AudioSample = ISamplesManager::AudioSample;

namespace
{

// Sample files whose existing copy is kept under its name rather than
// imported beside it.
constexpr const char* kKeptSampleExtensions[] = {".wav", ".brka", ".brkx", ".sfz"};
// Free "_n" names tried for one imported file.
constexpr int32_t kMaxSuffix = 1000;

// "Factory/Pack/a.wav" gives "Factory"; an absolute path gives its root, so it does not count as a
// factory path.
std::string FirstElement(const std::string& path)
{
    const fs::path p(path);
    return p.empty() ? std::string() : p.begin()->string();
}

std::string FileName(const std::string& path)
{
    return fs::path(path).filename().string();
}

bool IsIgnoredExtension(const std::string& path, const SampleExportSettings& settings)
{
    // The extension keeps its dot, so an entry has to read ".wav", not "wav".
    const fs::path extension = fs::path(path).extension();
    return std::any_of(settings.ignoredExportExtensions.begin(), settings.ignoredExportExtensions.end(),
                       [&](const std::string& ignored) { return extension == fs::path(ignored); });
}

// "User" or "Factory" / subfolder (when one) / pack / file name.
std::string PackDestination(const std::string& area, const std::string& subfolder, const std::string& pack,
                            const std::string& path)
{
    fs::path destination(area);
    if (!subfolder.empty())
        destination /= subfolder;
    return (destination / pack / FileName(path)).string();
}

// A path that, joined below the samples root folder, stays inside it.
bool StaysInside(const std::string& relative)
{
    const fs::path path(relative);
    // On Windows a path such as "D:a.wav" has a root name without being absolute, and joining it
    // to a folder on another drive would replace that folder.
    if (relative.empty() || path.is_absolute() || path.has_root_name())
        return false;
    // Whole elements are compared: "a..b.wav" passes, while "a/../b.wav" is refused although it
    // would end up inside.
    return std::none_of(path.begin(), path.end(), [](const fs::path& element) { return element == ".."; });
}

// Builds the reference anew from the path with zeros beside it, so nothing else from the old text
// is carried over.
void Rewrite(JuceBrenvikLib::PresetData& preset, const std::string& name, const std::string& path)
{
    preset.paramTexts[name] = SerializeAudioSample(AudioSample(path, 0, 0));
}

// By size, then digest: a file of another size is never read.
bool IsSameFileContent(const std::string& path, const std::string& content)
{
    std::istringstream stream(content);
    try
    {
        return JuceBrenvikLib::FileEqualsStream(path, stream, content.size());
    }
    catch (const fs::filesystem_error&)
    {
        // A filesystem error counts as different content, so the import moves on to another name
        // instead of failing.
        return false;
    }
}

bool IsRegularFile(const std::string& path)
{
    // The error_code overload makes a failed query answer false instead of throwing.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool Exists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

// "User/P/a.wav" with 2 becomes "User/P/a_2.wav".
std::string WithSuffix(const std::string& path, int32_t n)
{
    const fs::path p(path);
    const std::string stem = (p.parent_path() / p.stem()).string();
    return stem + "_" + std::to_string(n) + p.extension().string();
}

// Recursive over included files. An include is followed only while nothing has been found, but a
// samplesmanager element replaces what was found before it, so the last one in a file wins over
// earlier ones and over includes. Empty when there is none.
std::optional<SampleExportSettings> ReadSettings(const std::string& path, const XmlNode& root,
                                                 ActionsContext& context, const std::string& instrumentName)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    // The reader below works on this context, so the file's constants have to be in it first.
    ActionFileParsingHelper::ParseActionConstants(&root, context, folder);

    std::optional<SampleExportSettings> result;
    ActionReader reader(context, ParamNameToId());
    reader.ForEachChild(
        root, "", true,
        [&](const XmlNode& child)
        {
            const std::string_view tag = NameOf(&child);
            if (tag == "xmlfile_actions" && !result)
            {
                const std::string name = ActionReader::Required(child, "filename");
                std::string included;
                if (!CSingleton<Resources>::GetInstance()->FindFile(name, included,
                                                                    Resources::LookupLog::kMissAsWarning))
                {
                    // A missing include is logged and skipped; the elements after it are still
                    // read.
                    BRENVIK_LOG("description", kLogError, "[XML] Could not get file: ", name);
                    return;
                }
                const OpenActionsFileScope open(context, included, name);
                std::string text;
                // includedRoot points into the document, which must stay alive until the recursive
                // call returns.
                XmlDocument document;
                const XmlNode* includedRoot = nullptr;
                if (LoadXmlFile(included, document, text))
                    includedRoot = document.first_node("rootnode");
                CheckRequiredNode(includedRoot, __FILE__, __LINE__, "rootnode");
                if (auto found = ReadSettings(included, *includedRoot, context, instrumentName))
                    result = std::move(found);
            }
            else if (tag == "samplesmanager")
            {
                // Parameters stay names here instead of becoming ids, so the settings can be read
                // with no controller.
                const std::function<std::string(const std::string&)> same = [](const std::string& name)
                { return name; };
                SamplesNodeContent<std::string> content;
                GetAllParametersAndExtensions(child, reader, same, instrumentName, content);
                SampleExportSettings settings;
                settings.sampleParamNames = std::move(content.sampleParams);
                settings.processorParamNames = std::move(content.processorParams);
                settings.ignoredExportExtensions = std::move(content.ignoredExportExtensions);
                settings.ignoredExportFolders = std::move(content.ignoredExportFolders);
                settings.exportSubfolders = std::move(content.exportSubfolders);
                settings.samplesRootFolder = std::move(content.samplesRootFolder);
                settings.fullInAppExport = content.fullInAppExport;
                result = std::move(settings);
            }
        });
    return result;
}

} // namespace

std::optional<SampleExportSettings> GetSampleExportHelperFromXML(const std::string& actionsFilePath,
                                                                 const XmlNode& root, ActionsContext& context,
                                                                 int32_t instrumentId)
{
    std::error_code error;
    context.mOpenFiles.push_back(fs::weakly_canonical(actionsFilePath, error).string());
    // The context outlives this call, so the entry comes off again on return and on a throw alike.
    struct Pop
    {
        std::vector<std::string>& files;
        ~Pop() { files.pop_back(); }
    } pop{context.mOpenFiles};
    return ReadSettings(actionsFilePath, root, context,
                        JuceBrenvikLib::GetInstrumentName(instrumentId, true));
}

// Maps the manager's ids back to names, because preset texts are keyed by parameter name. Without
// a controller both name lists stay empty and the other settings are still filled.
SampleExportSettings GetExportSettings(const SamplesManager& manager)
{
    SampleExportSettings settings;
    if (BaseController* controller = manager.GetController())
    {
        for (const uint32_t id : manager.GetSampleIds())
            settings.sampleParamNames.push_back(controller->GetParamDescriptorById(id).mName);
        for (const uint32_t id : manager.GetProcessorPathIds())
            settings.processorParamNames.push_back(controller->GetParamDescriptorById(id).mName);
    }
    settings.ignoredExportExtensions = manager.GetIgnoredExportExtensions();
    settings.ignoredExportFolders = manager.GetIgnoredExportFolders();
    settings.exportSubfolders = manager.GetExportSubfolders();
    settings.samplesRootFolder = manager.GetRootFolder();
    settings.fullInAppExport = manager.IsFullInAppExport();
    return settings;
}

// A parameter that is missing, empty or filtered out adds no file and keeps its reference
// unchanged. For the others the source comes from the old path, before the reference is rewritten
// to the destination.
void CollectPresetSampleFiles(JuceBrenvikLib::PresetData& preset, std::vector<SampleFile>& files,
                              const SampleExportSettings& settings, const std::string& prefix, bool inApp)
{
    const std::string& pack = preset.id.pack;
    for (size_t i = 0; i < settings.sampleParamNames.size(); ++i)
    {
        const std::string name = prefix + settings.sampleParamNames[i];
        const auto found = preset.paramTexts.find(name);
        if (found == preset.paramTexts.end())
            continue;
        const std::string path = DeserializeAudioSample(found->second).GetPath();
        if (path.empty())
            continue;
        const bool factoryOfPack = path.find("Factory/" + pack) != std::string::npos;
        // Inside the product, the pack's factory files or everything travel.
        const bool keptAnyway = inApp && (factoryOfPack || settings.fullInAppExport);
        if (IsIgnoredExtension(path, settings) && !keptAnyway)
            continue;

        SampleFile file;
        // An absolute path is its own source and skips the test for ignored folders, which applies
        // only to paths below the samples root folder.
        if (fs::path(path).is_absolute())
        {
            file.source = path;
        }
        else
        {
            // A folder matches anywhere in the path, not just at its start.
            const bool inIgnoredFolder = std::any_of(
                settings.ignoredExportFolders.begin(), settings.ignoredExportFolders.end(),
                [&](const std::string& folder) { return path.find(folder) != std::string::npos; });
            if (inIgnoredFolder && !keptAnyway)
                continue;
            file.source = (fs::path(settings.samplesRootFolder) / path).string();
            file.rootFolder = settings.samplesRootFolder;
        }
        // The subfolder list may be shorter than the parameter list; the remaining parameters get
        // none.
        const std::string subfolder =
            i < settings.exportSubfolders.size() ? settings.exportSubfolders[i] : "";
        // With pack "New" and subfolder "Drums", "User/Old/kick.wav" goes to
        // "User/Drums/New/kick.wav", while a factory path stays as it is.
        file.destination =
            FirstElement(path) == "Factory" ? path : PackDestination("User", subfolder, pack, path);
        Rewrite(preset, name, file.destination);
        files.push_back(std::move(file));
    }
}

// For each parameter, the embedded file it names is kept at its own path, moved to the pack's
// folder, given a suffix, or dropped in favour of a file on disk. The reference is rewritten when
// the file ends up under another name. A placed entry gets its full path below the samples root
// folder.
void PlaceEmbeddedSampleFiles(JuceBrenvikLib::PresetData& preset, std::vector<EmbeddedFile>& files,
                              const SampleExportSettings& settings, const std::string& prefix)
{
    const fs::path root(settings.samplesRootFolder);
    for (size_t i = 0; i < settings.sampleParamNames.size(); ++i)
    {
        const std::string name = prefix + settings.sampleParamNames[i];
        const auto text = preset.paramTexts.find(name);
        if (text == preset.paramTexts.end())
            continue;
        // Both sides are normalised, so "User/./a.wav" finds "User/a.wav".
        const std::string reference = LexicalNormalForm(DeserializeAudioSample(text->second).GetPath());
        if (reference.empty())
            continue;
        const auto file = std::find_if(files.begin(), files.end(),
                                       [&](const EmbeddedFile& embedded)
                                       { return LexicalNormalForm(embedded.path) == reference; });
        if (file == files.end())
            continue;

        // The preset and its files come from outside: nothing lands
        // outside the samples root folder.
        const std::string subfolder =
            i < settings.exportSubfolders.size() ? settings.exportSubfolders[i] : "";
        const std::string target =
            PackDestination(preset.id.isFactory ? "Factory" : "User", subfolder, preset.id.pack, file->path);
        // The pack name is part of the target, so the target needs a check of its own: a pack
        // holding ".." elements could lead out of the folder even when the embedded path is fine.
        if (!StaysInside(file->path) || !StaysInside(target))
        {
            BRENVIK_LOG("preset", kLogError,
                        "[SampleExport] Refused sample file outside the samples folder: ", file->path);
            files.erase(file);
            continue;
        }

        std::string destination = (root / file->path).string();
        // A free path of its own is used only for factory files or when it equals the target;
        // other files move to the pack's folder. If the target is taken, the checks below go on
        // with it.
        if (!Exists(destination))
        {
            if (FirstElement(file->path) == "Factory" || target == file->path)
            {
                file->path = destination;
                continue;
            }
            Rewrite(preset, name, target);
            destination = (root / target).string();
            if (!Exists(destination))
            {
                file->path = destination;
                continue;
            }
            file->path = target;
        }

        // The name is taken: kept extensions reuse the file on disk even if its content differs,
        // others only if it is identical. A directory of that name goes straight to the suffixes.
        if (IsRegularFile(destination))
        {
            const std::string extension = fs::path(destination).extension().string();
            const bool kept = std::find(std::begin(kKeptSampleExtensions), std::end(kKeptSampleExtensions),
                                        extension) != std::end(kKeptSampleExtensions);
            if (kept || IsSameFileContent(destination, file->content))
            {
                files.erase(file);
                continue;
            }
        }
        // Stops at the first name that is free or holds the same content. With a.txt, a_1.txt on
        // disk and both different, n ends at 2; when no name fits, it ends at kMaxSuffix + 1.
        int32_t n = 1;
        for (; n <= kMaxSuffix; ++n)
        {
            const std::string candidate = WithSuffix(destination, n);
            if (!Exists(candidate))
                break;
            if (IsRegularFile(candidate) && IsSameFileContent(candidate, file->content))
                break;
        }
        if (n > kMaxSuffix)
        {
            BRENVIK_LOG("preset", kLogError, "[SampleExport] No free name for sample file ", file->path);
            files.erase(file);
            continue;
        }
        const std::string renamed = WithSuffix(file->path, n);
        Rewrite(preset, name, renamed);
        // A candidate that exists was chosen for its equal content, so there is nothing to write.
        if (Exists(WithSuffix(destination, n)))
            files.erase(file);
        else
            file->path = (root / renamed).string();
    }
    // A file no sample refers to has no place: written as it stands it would
    // land relative to the working folder.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const EmbeddedFile& file)
                               {
                                   // Placing joined the path to the samples root folder, which has
                                   // to be absolute for this test to keep the entry; a path still
                                   // relative was matched by no parameter.
                                   if (fs::path(file.path).is_absolute())
                                       return false;
                                   BRENVIK_LOG("preset", kLogError, "[SampleExport] No sample refers to ",
                                               file.path);
                                   return true;
                               }),
                files.end());
}

void CollectHardwareSampleFiles(JuceBrenvikLib::PresetData& preset, std::vector<SampleFile>& files,
                                const SampleExportSettings& settings, const std::string& prefix)
{
    // canonical throws when the samples root folder does not exist, so this fails before the
    // preset is touched.
    const std::string root = fs::canonical(fs::absolute(settings.samplesRootFolder)).string();
    for (const std::string& sampleName : settings.sampleParamNames)
    {
        const std::string name = prefix + sampleName;
        const auto found = preset.paramTexts.find(name);
        if (found == preset.paramTexts.end())
            continue;
        const std::string path = DeserializeAudioSample(found->second).GetPath();
        // Ignored folders, subfolders and fullInAppExport play no part here; only the extension
        // filters.
        if (path.empty() || IsIgnoredExtension(path, settings))
            continue;
        SampleFile file;
        file.rootFolder = root;
        if (fs::path(path).is_absolute())
        {
            file.source = path;
            file.destination = PackDestination("User", "", preset.id.pack, path);
            Rewrite(preset, name, file.destination);
        }
        else
        {
            // A relative path keeps its place below the root, so its reference needs no rewrite.
            file.source = (fs::path(root) / path).string();
            file.destination = path;
        }
        // Parameters sharing one sample add one entry, also when files already holds it from an
        // earlier call.
        if (std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(std::move(file));
    }
}

} // namespace Brenvik::WrapperLib::SampleExportHelper
