// Writes the starting corpus of each fuzz target with the project's own
// writers and from the product's own files: fuzz_seeds <folder> makes
// <folder>/<target>/seed-N.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "basictools/xml/XMLFile.h"
#include "ipc/SocketFrame.h"
#include "jucebrenviklib/src/Preset/PresetData.h"
#include "tools/presetgen/FactoryPresets.h"
#include "wrapperlib/src/actions/ISamplesManager.h"
#include "ziptool/src/ZipFile.h"

namespace
{

using Brenvik::JuceBrenvikLib::PresetData;
using Brenvik::JuceBrenvikLib::PresetDataId;

void WriteSeeds(const std::filesystem::path& folder, const std::vector<std::string>& seeds)
{
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        std::ofstream file(folder / ("seed-" + std::to_string(i)), std::ios::binary);
        file << seeds[i];
    }
}

// A document as the preferences and contents writers make them.
std::string XmlSeed(bool withVersion)
{
    Brenvik::XmlDocument document;
    Brenvik::XmlNode* root = Brenvik::CreateXmlDocument(&document);
    if (withVersion)
        root->append_attribute(document.allocate_attribute("version", "1.2.3"));
    const char* const entries[][3] = {
        {"param", "Volume", "0.750000"},
        {"gui", "Zoom", "3.000000"},
        {"guiStr", "Skin", "Dark <blue> & \"caf\xC3\xA9\"\nline"},
    };
    for (const auto& entry : entries)
    {
        Brenvik::XmlNode* node = document.allocate_node(rapidxml::node_element, entry[0]);
        node->append_attribute(document.allocate_attribute("name", entry[1]));
        node->append_attribute(document.allocate_attribute("value", entry[2]));
        root->append_node(node);
    }
    Brenvik::XmlNode* parent = document.allocate_node(rapidxml::node_element, "group", "text");
    parent->append_node(document.allocate_node(rapidxml::node_element, "child"));
    root->append_node(parent);
    return Brenvik::PrintXmlToString(&document);
}

std::string ZipSeed()
{
    Brenvik::ZipFile archive;
    std::istringstream a("hello");
    std::istringstream preset(std::string(40, 'p'));
    archive.AddFile("a", a);
    archive.AddFile("Bank/My preset.mvp", preset);
    std::ostringstream out;
    Brenvik::ZipFile::Write(out, archive);
    return out.str();
}

std::string PresetSeed(bool multi)
{
    PresetData preset;
    preset.id.name = "Bass 1";
    preset.id.pack = "User";
    preset.id.instrumentId = 1;
    preset.id.timeLastSave = 1700000000;
    preset.id.instrumentVersion = "1.0";
    preset.id.type = "Bass";
    preset.id.characteristics = {{"Mood", {"Dark", "Warm"}}};
    preset.id.variationList = {1, 2};
    preset.paramValues = {{"Cutoff", 0.5f}, {"Volume", 0.25f}};
    preset.paramTexts = {{"Osc1Wave", "Saw"}};
    if (multi)
    {
        preset.id.mode = 1;
        preset.id.instrumentPart1 = 3;
        preset.children = {PresetDataId("one", "User", "Pad", "", 0), PresetDataId()};
        preset.childrenParts = {{PresetDataId("part", "", "", "", 0)}, {}};
    }
    std::ostringstream out;
    Brenvik::JuceBrenvikLib::WritePresetDataToStream(out, preset);
    return out.str();
}

// No writer of MIDI files exists here: one note in a format 0 file.
std::string MidiSeed()
{
    const unsigned char bytes[] = {'M', 'T', 'h', 'd',  0,   0,   0, 6,    0,    0,  0, 1,
                                   0,   96,  'M', 'T',  'r', 'k', 0, 0,    0,    13, 0, 0x90,
                                   60,  100, 96,  0x80, 60,  0,   0, 0xFF, 0x2F, 0};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

std::string FileContent(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The product's own files below resources/: the named ones, then every
// ".xml" (or, with a suffix, every file ending so) of the named folders.
std::vector<std::string> ResourceSeeds(const std::vector<std::string>& files,
                                       const std::vector<std::string>& folders = {},
                                       const std::string& suffix = ".xml")
{
    const std::filesystem::path resources = std::filesystem::path(MORV_SOURCE_ROOT) / "resources";
    std::vector<std::string> seeds;
    for (const std::string& file : files)
        seeds.push_back(FileContent(resources / file));
    for (const std::string& folder : folders)
    {
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::directory_iterator(resources / folder))
        {
            if (entry.path().string().ends_with(suffix))
                paths.push_back(entry.path());
        }
        std::sort(paths.begin(), paths.end());
        for (const std::filesystem::path& path : paths)
            seeds.push_back(FileContent(path));
    }
    return seeds;
}

// The factory bank as the bundle's build writes it: its preset files (a
// state is the same archive) and its featured list.
struct FactorySeeds
{
    std::vector<std::string> presets;
    std::string featured;
};

FactorySeeds WriteFactorySeeds(const std::filesystem::path& scratch)
{
    const auto bank = Brenvik::PresetGen::ReadFactoryBank(
        (std::filesystem::path(MORV_SOURCE_ROOT) / "resources/factory").string(),
        Brenvik::PresetGen::ReadPresetParameterDefaults());
    Brenvik::PresetGen::WriteFactoryBank(bank, scratch.string());
    FactorySeeds seeds;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch / "Morv V/Factory"))
    {
        if (entry.is_regular_file())
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    // A few are enough to start from: they differ in values, not in form.
    for (size_t k = 0; k < paths.size() && k < 4; ++k)
        seeds.presets.push_back(FileContent(paths[k]));
    seeds.featured = FileContent(scratch / "Morv V/presets.featured.xml");
    std::filesystem::remove_all(scratch);
    return seeds;
}

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<std::string> FrameSeeds()
{
    using namespace Brenvik::IPC::SocketFrame;
    const std::string request = BuildFrame("Remote", '1', kMessageKind, "help");
    const std::string notification = BuildFrame("Remote", 0, kNotificationKind, "preset\nchanged");
    return {request, notification, request + notification + BuildFrame("Other", '0', kMessageKind, "")};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: fuzz_seeds <corpus folder>\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const FactorySeeds factory = WriteFactorySeeds(root / "factory-scratch");
    const std::vector<std::string> presets = {PresetSeed(false), PresetSeed(true)};
    WriteSeeds(root / "fuzz_xml", Joined({XmlSeed(false), XmlSeed(true)}, ResourceSeeds({"Morv V_gui.xml"})));
    WriteSeeds(root / "fuzz_expression", {"1 + x * 2", "(x ge 1) and W != 3", "count(a,b) ^ 2 M 4",
                                          "${x} + PX{1}", "${A${B}} text ${AB}"});
    WriteSeeds(root / "fuzz_zip", {ZipSeed()});
    WriteSeeds(root / "fuzz_preset_archive", Joined(presets, factory.presets));
    WriteSeeds(root / "fuzz_render_files", {MidiSeed(), FileContent(std::filesystem::path(MORV_SOURCE_ROOT) /
                                                                    "resources/demo/DemoPatch.txt")});
    WriteSeeds(root / "fuzz_socket_frames", FrameSeeds());
    WriteSeeds(root / "fuzz_contents", ResourceSeeds({"Morv V.xml"}, {"params"}));
    WriteSeeds(root / "fuzz_preferences", {XmlSeed(false), XmlSeed(true)});
    WriteSeeds(root / "fuzz_view", ResourceSeeds({"Morv V_gui.xml"}, {"gui_xml"}));
    WriteSeeds(root / "fuzz_local_presets",
               {"<?xml version=\"1.0\" encoding=\"utf-8\"?><rootnode><protection flag=\"User\"/>"
                "<size nb-params=\"2\"/><param id=\"0\" value=\"0.5\"/><param id=\"1\" value=\"AQID\"/>"
                "</rootnode>"});
    WriteSeeds(root / "fuzz_factory_bank",
               Joined(Joined(ResourceSeeds({}, {"factory"}, ".txt"), {factory.featured}), factory.presets));
    WriteSeeds(root / "fuzz_host_state", Joined(presets, factory.presets));
    WriteSeeds(root / "fuzz_actions", ResourceSeeds({"Morv V_actions.xml"}));
    WriteSeeds(root / "fuzz_mapping", ResourceSeeds({"mapping.pref.xml"}));
    using Brenvik::WrapperLib::ISamplesManager;
    WriteSeeds(
        root / "fuzz_audio_sample",
        {Brenvik::WrapperLib::SerializeAudioSample(ISamplesManager::AudioSample("Kits/kick.wav", 0, 1)),
         Brenvik::WrapperLib::SerializeAudioSample(ISamplesManager::AudioSample("/tmp/snare.wav", 0, -1))});
    return 0;
}
