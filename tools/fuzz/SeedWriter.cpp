// Writes the starting corpus of each fuzz target with the project's own
// writers: fuzz_seeds <folder> makes <folder>/<target>/seed-N.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/Preset/PresetData.h"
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
    const unsigned char bytes[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                   'M', 'T', 'r', 'k', 0, 0, 0, 13, 0, 0x90, 60, 100, 96, 0x80,
                                   60, 0, 0, 0xFF, 0x2F, 0};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

std::string FileContent(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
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
    WriteSeeds(root / "fuzz_xml", {XmlSeed(false), XmlSeed(true)});
    WriteSeeds(root / "fuzz_expression",
               {"1 + x * 2", "(x ge 1) and W != 3", "count(a,b) ^ 2 M 4", "${x} + PX{1}", "${A${B}} text ${AB}"});
    WriteSeeds(root / "fuzz_zip", {ZipSeed()});
    WriteSeeds(root / "fuzz_preset_archive", {PresetSeed(false), PresetSeed(true)});
    WriteSeeds(root / "fuzz_render_files",
               {MidiSeed(), FileContent(std::filesystem::path(MORV_SOURCE_ROOT) / "resources/demo/DemoPatch.txt")});
    return 0;
}
