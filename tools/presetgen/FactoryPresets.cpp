#include "tools/presetgen/FactoryPresets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "basictools/CException.h"
#include "basictools/files/AtomicFileWrite.h"
#include "basictools/stlutils/Utf8Text.h"
#include "tools/contentsgen/ContentsWriter.h"
#include "tools/contentsgen/EngineParameters.h"
#include "tools/morv-render/ParameterFile.h"

namespace Brenvik::PresetGen
{
namespace
{

constexpr const char* kFactoryProductName = "Morv V";
constexpr int32_t kFactoryInstrumentId = 51;
constexpr const char* kFactoryInstrumentVersion = "1.7.4.6366";
constexpr const char* kFactoryBaseFile = "_Base.txt";
constexpr const char* kFactoryDefaultBank = "Factory";
constexpr std::size_t kFactoryMaxNameLength = 32;

std::string ReadFactorySource(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        BRENVIK_THROW("cannot read " + path.string());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Names become file and folder names: letters, digits and a few marks, no
// leading or trailing blank or dot.
bool IsFactoryFileName(const std::string& name)
{
    if (name.empty() || name.size() > kFactoryMaxNameLength || name.front() == ' ' || name.back() == ' ' ||
        name.front() == '.' || name.back() == '.')
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c)
                       {
                           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                  (c >= '0' && c <= '9') ||
                                  std::string_view("._- ()&'").find(c) != std::string_view::npos;
                       });
}

// Splits "@Key=text" lines off; the parameter lines stay in place (the
// metadata lines become blank) so that line numbers still match.
std::map<std::string, std::string> TakeFactoryMetadata(std::string& text, const std::string& source)
{
    static const std::set<std::string> kKeys = {
        "Name", "Bank", "Type", "Subtype", "Characteristics", "SoundDesigner", "Comment", "Default"};
    std::map<std::string, std::string> metadata;
    std::istringstream lines(text);
    std::string rest;
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        if (!line.empty() && line.front() == '@')
        {
            const auto equals = line.find('=');
            const std::string key =
                line.substr(1, equals == std::string::npos ? std::string::npos : equals - 1);
            if (equals == std::string::npos || kKeys.count(key) == 0)
                BRENVIK_THROW(source + ":" + std::to_string(number) + ": unknown metadata line \"" + line +
                              "\"");
            // A preset file's reader takes only UTF-8 texts in its identity.
            std::string value = line.substr(equals + 1);
            if (!IsUtf8Text(value))
                BRENVIK_THROW(source + ":" + std::to_string(number) + ": the text of @" + key +
                              " is not UTF-8");
            metadata[key] = std::move(value);
            line.clear();
        }
        rest += line + "\n";
    }
    text = rest;
    return metadata;
}

std::vector<render::ParameterSetting> ReadFactoryValues(const std::string& text, const std::string& source,
                                                        const std::map<std::string, float>& defaults)
{
    std::vector<render::ParameterSetting> settings = render::ParseParameterText(text, source);
    for (const render::ParameterSetting& setting : settings)
    {
        if (defaults.count(setting.key) == 0)
            BRENVIK_THROW(source + ":" + std::to_string(setting.line) + ": \"" + setting.key +
                          "\" is no parameter a preset keeps");
    }
    return settings;
}

} // namespace

std::map<std::string, float> ReadPresetParameterDefaults()
{
    std::map<std::string, float> defaults;
    for (const ContentsGen::EngineParameter& parameter : ContentsGen::ReadEngineParameters())
    {
        const ContentsGen::Role role = ContentsGen::ClassifyParameter(parameter);
        if ((role == ContentsGen::Role::kHostVisible || role == ContentsGen::Role::kSetting) &&
            parameter.kind != ContentsGen::EngineParameter::Kind::kText)
            defaults[parameter.name] = parameter.defaultNormalized;
    }
    return defaults;
}

JuceBrenvikLib::PresetData BuildFactoryPreset(const std::string& text, const std::string& source,
                                              const std::string& baseText,
                                              const std::map<std::string, float>& defaults)
{
    std::string own = text;
    const std::map<std::string, std::string> metadata = TakeFactoryMetadata(own, source);
    const auto field = [&](const std::string& key, const std::string& fallback = {})
    {
        const auto found = metadata.find(key);
        return found != metadata.end() ? found->second : fallback;
    };

    JuceBrenvikLib::PresetData preset;
    JuceBrenvikLib::PresetDataId& id = preset.id;
    id.name = field("Name");
    id.pack = field("Bank", kFactoryDefaultBank);
    if (!IsFactoryFileName(id.name) || !IsFactoryFileName(id.pack))
        BRENVIK_THROW(source + ": the preset's name and bank must be file names: \"" + id.name + "\", \"" +
                      id.pack + "\"");
    id.type = field("Type");
    id.subtype = field("Subtype");
    id.soundDesigner = field("SoundDesigner");
    if (id.type.empty() || id.soundDesigner.empty())
        BRENVIK_THROW(source + ": @Type and @SoundDesigner are required");
    id.comment = field("Comment");
    JuceBrenvikLib::DecodeCharacteristics(field("Characteristics"), id.characteristics);
    id.instrumentId = kFactoryInstrumentId;
    id.instrumentVersion = kFactoryInstrumentVersion;
    id.isFactory = true;
    id.variationIndex = 0;
    if (field("Default") == "1")
        id.isInitPreset = 1;

    // Both texts are checked before the defaults are copied: a refused source
    // costs no copy of every parameter.
    const std::vector<render::ParameterSetting> base =
        ReadFactoryValues(baseText, kFactoryBaseFile, defaults);
    const std::vector<render::ParameterSetting> values = ReadFactoryValues(own, source, defaults);
    preset.paramValues = defaults;
    for (const std::vector<render::ParameterSetting>* settings : {&base, &values})
        for (const render::ParameterSetting& setting : *settings)
            preset.paramValues[setting.key] = setting.value;
    return preset;
}

FactoryBank ReadFactoryBank(const std::string& folder, const std::map<std::string, float>& defaults)
{
    const std::filesystem::path root(folder);
    const std::string baseText = ReadFactorySource(root / kFactoryBaseFile);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".txt" &&
            entry.path().filename() != kFactoryBaseFile)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    FactoryBank bank;
    std::set<std::pair<std::string, std::string>> names;
    for (const std::filesystem::path& file : files)
    {
        JuceBrenvikLib::PresetData preset =
            BuildFactoryPreset(ReadFactorySource(file), file.filename().string(), baseText, defaults);
        if (!names.emplace(preset.id.pack, preset.id.name).second)
            BRENVIK_THROW(file.filename().string() + ": a second preset \"" + preset.id.name +
                          "\" in bank \"" + preset.id.pack + "\"");
        if (preset.id.isInitPreset == 1)
            bank.featured.push_back(std::string(kFactoryProductName) + "/Factory/" + preset.id.pack + "/" +
                                    preset.id.name);
        bank.presets.push_back(std::move(preset));
    }
    return bank;
}

void WriteFactoryBank(const FactoryBank& bank, const std::string& presetsRoot)
{
    const std::filesystem::path product = std::filesystem::path(presetsRoot) / kFactoryProductName;
    for (const JuceBrenvikLib::PresetData& preset : bank.presets)
    {
        const std::filesystem::path file = product / "Factory" / preset.id.pack / preset.id.name;
        if (!JuceBrenvikLib::PresetData::WritePresetFile(file.string(), preset))
            BRENVIK_THROW("cannot write the preset " + file.string());
    }
    std::string featured = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n";
    for (const std::string& path : bank.featured)
        featured += "\t<item path=\"" + path + "\"/>\n";
    featured += "</rootnode>\n";
    if (!WriteFileAtomically((product / "presets.featured.xml").string(), featured))
        BRENVIK_THROW("cannot write " + (product / "presets.featured.xml").string());
}

} // namespace Brenvik::PresetGen
