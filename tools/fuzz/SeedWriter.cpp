// Writes the starting corpus of each fuzz target with the project's own
// writers and from the product's own files: fuzz_seeds <folder> makes
// <folder>/<target>/seed-N.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLStringSource.h"
#include "ipc/SocketFrame.h"
#include "jucebrenviklib/src/core/Json/PlaylistFile.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "tools/presetgen/FactoryPresets.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"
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

// What tells apart how a reader takes an element: its name, the names of
// its attributes, the values of those that choose a kind (not names, not
// numbers) and the forms of its children.
std::string FormOf(const Brenvik::XmlNode* node)
{
    std::string form = std::string(node->name(), node->name_size()) + "(";
    for (const Brenvik::XmlAttribute* attribute = node->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string name(attribute->name(), attribute->name_size());
        const std::string value(attribute->value(), attribute->value_size());
        char* end = nullptr;
        std::strtod(value.c_str(), &end);
        const bool number = !value.empty() && *end == '\0';
        form += name;
        if (!number && name.find("name") == std::string::npos && name != "text")
            form += "=" + value;
        form += " ";
    }
    std::string last;
    for (const Brenvik::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        std::string childForm = FormOf(child);
        if (childForm != last)
            form += childForm;
        last = std::move(childForm);
    }
    return form + ")";
}

// A long list of like elements (the engine's parameters) read whole for
// every input of a target would set its pace: its root keeps one element of
// each form, which reaches what all of them reach.
std::string OneOfEachForm(const std::string& text)
{
    Brenvik::XMLStringSource source(text, /*fullFlags=*/true);
    Brenvik::XmlNode* root = source.GetRoot();
    std::set<std::string> forms;
    for (Brenvik::XmlNode* child = root->first_node(); child != nullptr;)
    {
        Brenvik::XmlNode* next = child->next_sibling();
        if (child->type() == rapidxml::node_element && !forms.insert(FormOf(child)).second)
            root->remove_node(child);
        child = next;
    }
    return Brenvik::PrintXmlToString(&source.GetDocument());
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
    // Each holds a value of every parameter, some thousand, which the
    // readers take alike: a few of them reach as far and keep each input of
    // the preset targets small.
    constexpr size_t kValuesKept = 200;
    for (size_t k = 0; k < paths.size() && k < 4; ++k)
    {
        std::istringstream archive(FileContent(paths[k]));
        PresetData preset;
        Brenvik::JuceBrenvikLib::LoadPresetDataFromStream(preset, archive);
        while (preset.paramValues.size() > kValuesKept)
            preset.paramValues.erase(std::prev(preset.paramValues.end()));
        std::ostringstream out;
        Brenvik::JuceBrenvikLib::WritePresetDataToStream(out, preset);
        seeds.presets.push_back(out.str());
    }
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

// MIDI-learn files as the configuration manager saves them: the user's file
// and the text a host state carries.
std::vector<std::string> MidiConfigSeeds(const std::filesystem::path& scratch)
{
    using Brenvik::JuceBrenvikLib::MidiAssignmentConfig;
    using Brenvik::JuceBrenvikLib::MidiConfigManager;
    MidiConfigManager manager;
    MidiAssignmentConfig config;
    config.SetName("Mine");
    config.SetCCAssignment(74, 0, 7, {});
    config.SetCCAssignment(1, 2, 3, {.ignore = true});
    manager.AddMidiConfig({"Mine", false}, config, false);
    manager.SetCurrentMidiConfigName({"Mine", false});
    std::filesystem::create_directories(scratch);
    const std::string file = (scratch / "user.prefmidi.xml").string();
    manager.SaveMIDIConfigs(file, false);
    std::vector<std::string> seeds = {FileContent(file), manager.GetCurrentMIDIConfigXml()};
    std::filesystem::remove_all(scratch);
    return seeds;
}

// A tag and a playlist as the browser writes them.
std::vector<std::string> JsonFileSeeds()
{
    namespace JsonData = Brenvik::JuceBrenvikLib::JsonData;
    JsonData::Tag tag = Brenvik::JuceBrenvikLib::TagFile::BuiltInTags().front();
    tag.presets = {{"Bass 1", "/Morv V/User/My Bank/Bass 1", 1700000000}};
    JsonData::Playlist playlist;
    playlist.version = 2;
    playlist.name = "Live";
    playlist.instrument = "Morv V";
    playlist.songs = {
        {"Opener", 0, {{"Bass 1", "0b6f2c5e-1d2a-4c3b-9e8f-7a6b5c4d3e2f", "/Morv V/User/B/Bass 1", 0}}}};
    return {JsonData::DumpJsonData(tag), JsonData::DumpJsonData(playlist)};
}

// A database as the browser makes it, with a bank and a preset in it.
std::string DatabaseSeed(const std::filesystem::path& scratch)
{
    std::filesystem::create_directories(scratch);
    const std::string path = (scratch / "db.db3").string();
    {
        Brenvik::JuceBrenvikLib::PresetBrowserModel model(path, Brenvik::testing::SystemSqliteLibrary());
        Brenvik::JuceBrenvikLib::PresetDataId id("Bass 1", "User", "Bass", "", 51);
        model.AddOrUpdatePreset(id, (scratch / "Morv V/User/User/Bass 1").string(), 0);
        // Small pages in one file: a seed the fuzzer can afford to change.
        model.GetDatabase()->execute("PRAGMA journal_mode=DELETE");
        model.GetDatabase()->execute("PRAGMA page_size=512");
        model.GetDatabase()->execute("VACUUM");
    }
    std::string seed = FileContent(path);
    std::filesystem::remove_all(scratch);
    return seed;
}

// A ZIP archive of the toolkit's own writer, as packs and playlist exports
// are made.
std::string ToolkitZipSeed(const std::vector<std::pair<std::string, std::string>>& members)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : members)
        builder.addEntry(new juce::MemoryInputStream(text.data(), text.size(), true), 9, name, juce::Time());
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.toString().isEmpty() ? std::string()
                                    : std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

// The exchange archive the browser exports of presets.
std::string ExportSeed(const std::filesystem::path& scratch, std::vector<PresetData> presets)
{
    std::filesystem::create_directories(scratch);
    const std::string path = (scratch / "export.bpack").string();
    PresetData::Export(path, presets, {});
    std::string seed = FileContent(path);
    std::filesystem::remove_all(scratch);
    return seed;
}

std::string VelocityCurveSeed()
{
    Brenvik::XmlDocument document;
    Brenvik::XmlNode* root = Brenvik::CreateXmlDocument(&document);
    for (const auto& [x, y] :
         {std::pair{"0.000000", "1.000000"}, {"0.500000", "0.400000"}, {"1.000000", "0.000000"}})
    {
        Brenvik::XmlNode* point = document.allocate_node(rapidxml::node_element, "velocity-curve-point");
        point->append_attribute(document.allocate_attribute("x", x));
        point->append_attribute(document.allocate_attribute("y", y));
        root->append_node(point);
    }
    return Brenvik::PrintXmlToString(&document);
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
    std::vector<std::string> contents = ResourceSeeds({"Morv V.xml"}, {"params"});
    for (std::string& seed : contents)
        seed = OneOfEachForm(seed);
    WriteSeeds(root / "fuzz_contents", contents);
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
    WriteSeeds(root / "fuzz_midi_configs",
               Joined(MidiConfigSeeds(root / "midi-scratch"), ResourceSeeds({"plugin.prefmidi.xml"})));
    WriteSeeds(root / "fuzz_tags_playlists", JsonFileSeeds());
    // Edits of the target's own database (tools/fuzz/PresetDatabaseFuzz.cpp):
    // rows of texts, numbers and blobs; a value changed; a table dropped; a
    // newer schema version; damaged bytes of a page.
    using namespace std::string_literals;
    WriteSeeds(root / "fuzz_preset_database",
               {DatabaseSeed(root / "database-scratch"), "\x0b\x04\x03Pad\x04\x00\x01\x07\x05\x02\xff\xfe"s,
                "\x8b\x01\x04\x08\xe2\x80\xae\x00 x\x00\x01"s, "\xc3"s, "\xff\x00\x00\x03\xe7"s,
                "\xfe\x00\x04\x10\x04\xff\xff\xff\xff"s});
    WriteSeeds(root / "fuzz_tutorials", ResourceSeeds({}, {"gui_xml/tutorials"}));
    WriteSeeds(
        root / "fuzz_store_catalogue",
        {R"({"packs": [{"product_id": 12, "name": "Pack", "price": "$9", "base_price": "$19",)"
         R"( "is_free": false, "discount": "-50%", "preset_count": 40, "icons_folder": "pack12",)"
         R"( "issued_on": "2026-05-01", "owned": false, "parents": [{"product_id": 3, "name": "B"}],)"
         R"( "genres": {"Ambient": ["Drone"]}, "presets": ["Lead"], "preview_presets": ["Lead"],)"
         R"( "demo_songs": [{"title": "t", "file": "f", "description": "d", "url": "http://x/a.mp3"}]}]})",
         R"({"url": "pack-12.zip", "size": 1234, "md5": "900150983cd24fb0d6963f7d28e17f72"})"});
    WriteSeeds(root / "fuzz_store_packs",
               {ToolkitZipSeed({{"Presets/Morv V/Factory/Pack/Lead.preset", presets[0]},
                                {"Presets/Pack.json", "{\"version\":\"1.2\",\"is_preview\":false}"},
                                {"Samples/Morv V/Pack/kick.wav", "RIFF"}}),
                ToolkitZipSeed({{"Live/Live.json", JsonFileSeeds()[1]}})});
    WriteSeeds(root / "fuzz_device_maps", ResourceSeeds({"plugin.prefmidi.xml"}));
    WriteSeeds(root / "fuzz_sysex_screens", ResourceSeeds({"controllers/browser/Dorvel mk3-generated.xml"}));
    WriteSeeds(root / "fuzz_velocity_curves", {VelocityCurveSeed()});
    WriteSeeds(root / "fuzz_midi_files", {MidiSeed()});
    WriteSeeds(root / "fuzz_remote_commands",
               {"help", "help set", "get Filter_Freq", "set Filter_Freq 0.4n", "set \"Filter Freq\" 0.5",
                "list", "list_presets", "get_preset", "load \"Init\"", "next", "is_loading_preset",
                "show_macro 1", "set Filter_Freq 0.4n --complete 1", "noteplayed 60"});
    std::vector<PresetData> exported;
    for (const std::string& bytes : presets)
    {
        std::istringstream text(bytes);
        Brenvik::JuceBrenvikLib::LoadPresetDataFromStream(exported.emplace_back(), text);
    }
    WriteSeeds(root / "fuzz_preset_import",
               {ExportSeed(root / "export-scratch", exported),
                ToolkitZipSeed({{"Bank/Lead.mvp", presets[0]}, {"Bank.png", "PNG"}})});
    const std::string concert =
        R"(<rootnode><playlist name="Set" notes="n"><preset path="Warm"/>)"
        R"(<preset path="Warm" name="Mine"/></playlist><playlist name="Empty"/></rootnode>)";
    WriteSeeds(root / "fuzz_legacy_playlists", {concert});
    WriteSeeds(root / "fuzz_legacy_projects",
               {ToolkitZipSeed({{"Gig.bplst/Playlist/plugin.concert.xml", concert},
                                {"Gig.bplst/Playlist/Set/Warm", presets[0]}}),
                ToolkitZipSeed({{"Old.quenzconcert/Playlist/plugin.concert.xml", concert}})});
    WriteSeeds(root / "fuzz_log_conf",
               {"# the plug-in's log\nOutputFile morv.log\nLogRotate 3\nCsvFormat 1\ngui debug\n"
                "DebugAllFlag 1\nmidi info\n",
                "LogInRelease 1\r\nLogOutputColors 0\r\nExtendedFilename 1\r\npreset warning\r\n"
                "PERF_LOGGER 1\r\nPERF_HISTO \"cpu time\"\r\nPERF_HISTO_MIN 10us\r\nPERF_HISTO_MAX 2ms\r\n"
                "PERF_HISTO_NB_BARS 12\r\nPERF_HISTO_CHARSET Shaded\r\n"});
    WriteSeeds(root / "fuzz_sysex_banks", {std::string("\xF0\x00\x20\x6B\x7F\x42\x01\x00\xF7"), ""});
    using Brenvik::WrapperLib::ISamplesManager;
    WriteSeeds(
        root / "fuzz_audio_sample",
        {Brenvik::WrapperLib::SerializeAudioSample(ISamplesManager::AudioSample("Kits/kick.wav", 0, 1)),
         Brenvik::WrapperLib::SerializeAudioSample(ISamplesManager::AudioSample("/tmp/snare.wav", 0, -1))});
    return 0;
}
