#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "wrapperlib/src/core/actions/ActionReader.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"

namespace Brenvik::WrapperLib
{

class SamplesManager;

// What a "samplesmanager" element declares, with its parameters as T
// (ids for a live manager, names for the export settings).
template <typename T> struct SamplesNodeContent
{
    std::vector<T> sampleParams;
    std::vector<T> processorParams;
    std::vector<std::string> extensions;
    std::string samplesRootFolder;
    std::vector<std::string> ignoredExportExtensions;
    std::vector<std::string> ignoredExportFolders;
    std::vector<std::string> exportSubfolders;
    bool fullInAppExport = false;
};

// How the samples of one instrument travel with its presets.
struct SampleExportSettings
{
    std::vector<std::string> sampleParamNames;
    std::vector<std::string> processorParamNames;
    std::vector<std::string> ignoredExportExtensions;
    std::vector<std::string> ignoredExportFolders;
    std::vector<std::string> exportSubfolders;
    std::string samplesRootFolder;
    bool fullInAppExport = false;
};

namespace SampleExportHelper
{

// A file that leaves with a preset: where it is, the path it travels
// under (and the preset now names), and the folder it was found against.
struct SampleFile
{
    std::string source;
    std::string destination;
    std::string rootFolder;
    bool operator==(const SampleFile& other) const
    {
        return source == other.source && destination == other.destination && rootFolder == other.rootFolder;
    }
};

// A file that arrives with a preset.
struct EmbeddedFile
{
    std::string path;
    std::string content;
};

// Reads a "samplesmanager" element: its attributes in document order, and
// one "sample" child per sample slot.
template <typename T>
void GetAllParametersAndExtensions(const XmlNode& node, ActionReader& reader,
                                   const std::function<T(const std::string&)>& convert,
                                   const std::string& instrumentName, SamplesNodeContent<T>& out)
{
    out.samplesRootFolder = GetSamplesRootFolder(instrumentName);
    for (const XmlAttribute* attribute = node.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string_view name = NameOf(attribute);
        const std::string_view value = ValueOf(attribute);
        if (name == "ignore-export-ext")
            SplitString(value, out.ignoredExportExtensions, ";", true);
        else if (name == "ignore-export-folders")
            SplitString(value, out.ignoredExportFolders, ";", true);
        else if (name == "full-inapp-export")
            out.fullInAppExport = std::trunc(reader.Evaluate(value)) > 0.0;
        else if (name == "extension")
        {
            std::vector<std::string> items;
            SplitString(value, items, ";", true);
            for (const std::string& item : items)
                out.extensions.push_back(reader.Expand(item));
        }
    }
    reader.ForEachChild(
        node, "", true,
        [&](const XmlNode& child)
        {
            const std::string tag(NameOf(&child));
            if (tag != "sample")
                BRENVIK_THROW("[SAMPLES MANAGER] unknown tag name " + tag);
            const XmlAttribute* param = ActionReader::Find(child, "param");
            const XmlAttribute* processor = ActionReader::Find(child, "processor_param");
            if (param == nullptr || processor == nullptr)
                BRENVIK_THROW("[SAMPLES MANAGER] missing param id for sample and/or processor path " + tag);
            out.sampleParams.push_back(convert(reader.Expand(ValueOf(param))));
            out.processorParams.push_back(convert(reader.Expand(ValueOf(processor))));
            const XmlAttribute* subfolder = ActionReader::Find(child, "export-subfolder");
            out.exportSubfolders.push_back(subfolder != nullptr ? reader.Expand(ValueOf(subfolder))
                                                                : std::string());
        });
}

// The settings of the instrument whose actions file this is (root its
// "rootnode"), following "xmlfile_actions" inclusions until one declares
// a "samplesmanager"; none when no file does.
std::optional<SampleExportSettings> GetSampleExportHelperFromXML(const std::string& actionsFilePath,
                                                                 const XmlNode& root, ActionsContext& context,
                                                                 int32_t instrumentId);
SampleExportSettings GetExportSettings(const SamplesManager& manager);

// Export: the files the preset's samples travel with; the preset then
// names them by their destinations.
void CollectPresetSampleFiles(JuceBrenvikLib::PresetData& preset, std::vector<SampleFile>& files,
                              const SampleExportSettings& settings, const std::string& prefix, bool inApp);
// Import: on return every file left carries the absolute path to write its
// content to; files that are there already, or that would land outside the
// samples root folder, are taken out, and the preset names what is used.
void PlaceEmbeddedSampleFiles(JuceBrenvikLib::PresetData& preset, std::vector<EmbeddedFile>& files,
                              const SampleExportSettings& settings, const std::string& prefix);
// Sending to a hardware instrument: each file once. Throws
// std::filesystem::filesystem_error when the samples root folder is missing.
void CollectHardwareSampleFiles(JuceBrenvikLib::PresetData& preset, std::vector<SampleFile>& files,
                                const SampleExportSettings& settings, const std::string& prefix);

} // namespace SampleExportHelper

} // namespace Brenvik::WrapperLib
