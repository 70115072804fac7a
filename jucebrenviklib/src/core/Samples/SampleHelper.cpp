/*
 * Repairs the sample paths that a preset stores in its text parameters. GetSampleHelper turns an
 * instrument's samplesmanager node into a list of entries, and CheckAndFixPresetSamples walks that
 * list, reading and rewriting the serialized records in paramTexts. Preview slots are emptied
 * first; after that a path already present in the development tree is left alone, a factory path
 * is filled in by copying its file, and a user path is matched by file name and rewritten.
 * Problems are gathered in the returned text, so one bad entry does not stop the others. The
 * preset changes in memory, and saving it is left to the caller.
 */
#include "jucebrenviklib/src/core/Samples/SampleHelper.h"

#include <filesystem>

#include "basictools/CSingleton.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"
#include "wrapperlib/src/core/actions/SamplesManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace SampleHelperDetail
{

namespace fs = std::filesystem;

// A missing attribute and an empty one both come back as an empty string, so a caller that must
// tell them apart tests the node itself. The size is passed along because rapidxml values need not
// end in a zero.
std::string Attribute(const XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    return attribute != nullptr ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// std::stoi takes the leading number and ignores what follows, so "1x" gives 1. Text without a
// number, or a number too large for int, throws and ends as 0, the same as a missing attribute.
int32_t IntAttribute(const XmlNode* node, const char* name)
{
    try
    {
        const std::string text = Attribute(node, name);
        return text.empty() ? 0 : std::stoi(text);
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

// An id outside the table gives an empty string instead of a read past the table's end; TableName
// follows the same rule.
std::string ComponentFolder(int32_t id)
{
    if (id < 0 || id >= kInstrumentCount)
        return {};
    return std::string(kInstrumentTable[static_cast<size_t>(id)].productId);
}

std::string TableName(int32_t id)
{
    if (id < 0 || id >= kInstrumentCount)
        return {};
    return std::string(kInstrumentTable[static_cast<size_t>(id)].name);
}

// With the error_code overload a failing lookup reads as "not there" instead of throwing.
bool Exists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

} // namespace SampleHelperDetail

namespace fs = std::filesystem;

SampleHelperFolders SampleHelperFolders::FromBinary()
{
    SampleHelperFolders folders;
    folders.devTree = GetParentFolder(GetCurrentBinaryFolder());
    folders.installed = GetParentFolder(CSingleton<Resources>::GetInstance()->GetResourcesFolder());
    return folders;
}

// Compares the part before the first slash, with exact case: "Factory/Kick.wav" gives "Factory"
// and matches, "FactoryOld/Kick.wav" does not. Without a slash, find returns npos and the whole
// path is compared. A leading slash leaves an empty first part, which does not match.
bool IsFactorySamplePath(const std::string& path)
{
    const std::string first = path.substr(0, path.find('/'));
    return first == "Factory" || first == "Brenvik" || first == "VornelTides";
}

std::optional<SampleHelper> GetSampleHelper(int32_t instrumentId, const SampleHelperFolders& folders)
{
    const std::string file = folders.devTree + "/jucebrenviklib/data/resources/samples/SamplesParameters.xml";
    if (!SampleHelperDetail::Exists(file))
    {
        BRENVIK_LOG_AT("sample", kLogError, "SamplesParameters.xml file not existing.");
        return std::nullopt;
    }
    XmlDocument document;
    // rapidxml nodes point into the parsed buffer, so the text has to stay alive and unchanged for
    // as long as the nodes are read.
    std::string text;
    LoadXmlFile(file, document, text);
    const XmlNode* root = document.first_node("rootnode");
    CheckRequiredNode(root, __FILE__, __LINE__, "rootnode", file);
    const std::string name = SampleHelperDetail::TableName(instrumentId);
    bool matched = false;
    for (const XmlNode* manager = root->first_node(); manager != nullptr; manager = manager->next_sibling())
    {
        // The attribute's presence is tested apart from its value: an id outside the table has an
        // empty name, which would otherwise equal the empty text of a missing attribute.
        if (std::string(manager->name(), manager->name_size()) != "samplesmanager" ||
            manager->first_attribute("value") == nullptr ||
            SampleHelperDetail::Attribute(manager, "value") != name)
            continue;
        // Set before the entries are looked at, so a node that exists but lists no samples does
        // not lead to the "no samplesmanager node" message below.
        matched = true;
        SampleHelper helper;
        helper.folderName = SampleHelperDetail::ComponentFolder(instrumentId);
        helper.exportAll = SampleHelperDetail::IntAttribute(manager, "export-all") > 0;
        // Comments and text between the tags are nodes too, so the search runs on to the first
        // real element. Its name then steers the walk: next_sibling(childName) passes over
        // siblings of another name.
        const XmlNode* first = manager->first_node();
        while (first != nullptr && first->type() != rapidxml::node_element)
            first = first->next_sibling();
        const std::string childName = first != nullptr ? std::string(first->name(), first->name_size()) : "";
        for (const XmlNode* sample = first; sample != nullptr;
             sample = sample->next_sibling(childName.c_str()))
        {
            if (childName != "sample")
                break;
            // entries and exportSubfolders grow together, so index k in one belongs to index k in
            // the other.
            helper.entries.push_back({SampleHelperDetail::Attribute(sample, "param"),
                                      SampleHelperDetail::IntAttribute(sample, "preview")});
            helper.exportSubfolders.push_back(SampleHelperDetail::Attribute(sample, "export-subfolder"));
        }
        if (!helper.entries.empty())
            return helper;
    }
    if (!matched && WrapperLib::UsesSamples(instrumentId))
        BRENVIK_LOG_AT("sample", kLogError, "The instrument ", GetInstrumentName(instrumentId, true),
                       " has samples but no samplesmanager node defined in SamplesParameters.xml");
    return std::nullopt;
}

std::string CheckAndFixPresetSamples(PresetData& preset, bool& changed, const SampleHelperFolders& folders)
{
    // Reset before the early returns, so a caller never sees a value left over from a previous
    // preset.
    changed = false;
    std::string report;
    const int32_t instrument = preset.id.instrumentId;
    const std::optional<SampleHelper> helper = GetSampleHelper(instrument, folders);
    if (!helper)
        return report;
    const std::string& name = preset.id.name;
    const std::string component = SampleHelperDetail::ComponentFolder(instrument);
    const std::string display = GetInstrumentName(instrument, true);
    const std::string componentRoot = folders.devTree + "/" + component;
    const std::string factory = componentRoot + "/data/sample/" + display + "/";
    const std::string installed = folders.installed + "/sample/" + display + "/";
    // Without the component's folder and its sample folder in the development tree there is
    // nothing to compare with, and the preset passes unchanged with an empty report.
    if (!SampleHelperDetail::Exists(componentRoot) || !SampleHelperDetail::Exists(factory))
        return report;
    for (const SampleEntry& entry : helper->entries)
    {
        const auto value = preset.paramTexts.find(entry.paramName);
        if (value == preset.paramTexts.end())
            continue;
        WrapperLib::ISamplesManager::AudioSample sample = WrapperLib::DeserializeAudioSample(value->second);
        const std::string path = sample.GetPath();
        if (path.empty())
            continue;
        if (entry.preview == 1)
        {
            BRENVIK_LOG("sample", kLogWarning, "Preview slot not empty for preset ", name, " : removing ",
                        path, " from slot.");
            // The record is replaced by one with an empty path, root index -1 and the old state,
            // so the parameter itself stays in the preset.
            value->second = WrapperLib::SerializeAudioSample(
                WrapperLib::ISamplesManager::AudioSample(std::string(), sample.state, -1));
            changed = true;
            continue;
        }
        // A path from the preset stays below the folders it is joined to.
        if (!IsSafeRelativePath(fs::path(path)))
        {
            report += "Unsafe sample path : " + path + " for preset " + name + "\n";
            continue;
        }
        if (SampleHelperDetail::Exists(factory + path))
            continue;
        if (IsFactorySamplePath(path))
        {
            if (!SampleHelperDetail::Exists(installed + path))
            {
                report += "Missing Factory Sample : " + installed + path + " not existing for preset " +
                          name + "\n";
                continue;
            }
            try
            {
                // copy_file does not create folders, so the parents come first. copy_options::none
                // makes an existing target an error instead of overwriting it.
                fs::create_directories(fs::path(factory + path).parent_path());
                fs::copy_file(installed + path, factory + path, fs::copy_options::none);
            }
            catch (const std::exception& error)
            {
                BRENVIK_LOG("sample", kLogError, "Error when trying to copy sample : ", installed + path,
                            " in ", factory + path, " \nError: ", error.what());
            }
            BRENVIK_LOG("sample", kLogNotice, "Copy Factory Sample : ", path, " from preset ", name,
                        " in component ", component, " samples folder : ", factory + path);
            continue;
        }
        // A user sample may lie in another subfolder of the factory tree, so just its file name is
        // looked for: "Mine/Kick.wav" can be found as "Drums/Kick.wav". The first hit in directory
        // order ends the search.
        const std::string fileName = fs::path(path).filename().string();
        std::string found;
        std::error_code error;
        for (fs::recursive_directory_iterator it(factory, error), end; !error && it != end;
             it.increment(error))
        {
            if (it->path().filename() == fileName)
            {
                found = it->path().string();
                break;
            }
        }
        if (found.empty())
        {
            report += "User Sample in preset : " + name + " not found in Factory : " + path + "\n";
            continue;
        }
        // Cuts the factory folder off the hit, since presets store paths relative to it: a hit at
        // factory + "Drums/Kick.wav" leaves "Drums/Kick.wav".
        std::string below = found;
        const size_t at = below.find(factory);
        if (at != std::string::npos)
            below.erase(at, factory.size());
        if (!SampleHelperDetail::Exists(installed + path))
        {
            report += "Fail to find non Factory sample : " + installed + path + " for preset " + name + "\n";
        }
        else
        {
            std::error_code sizeError;
            const auto installedSize = fs::file_size(installed + path, sizeError);
            // The second call resets sizeError, yet a failure of the first still counts: file_size
            // then returned the largest uintmax_t, which differs from the size of a real file.
            const auto factorySize = fs::file_size(factory + below, sizeError);
            if (sizeError || installedSize != factorySize)
            {
                report += "Sample " + path +
                          " found but file not corresponding to the one in Factory for preset " + name + "\n";
                continue;
            }
        }
        BRENVIK_LOG("sample", kLogNotice, "Found User sample in Factory for preset ", name,
                    ", changing path : ", path, " to ", below);
        value->second = WrapperLib::SerializeAudioSample(
            WrapperLib::ISamplesManager::AudioSample(below, sample.state, 0));
        changed = true;
    }
    if (!report.empty())
        BRENVIK_LOG("sample", kLogError, report);
    return report;
}

} // namespace Brenvik::JuceBrenvikLib
