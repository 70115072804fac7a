/*
 * Builds side-by-side tables of the selected presets and writes them as comma-separated text.
 * ExportSelectedPresetsToCsv reads the preset files, AddPresetToComparisonTable adds one column
 * for each table a preset takes part in, PruneComparisonTable drops rows that agree when
 * differences are wanted, and WriteComparisonTable appends a table to the output. The selection
 * position k ties it together: it picks the entry in each row, so pruning must wait until every
 * preset has been added. Calls that need the message thread go through RunWithMessageLock, and one
 * refusal ends the export without a file.
 */
#include "jucebrenviklib/src/core/SoundDesign/SoundDesignComparison.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/stlutils/Version.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/basics/InstrumentDisplayNames.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{
namespace ComparisonDetail
{

constexpr const char* kDashes = "\n----------------\n";

// compare clamps the length to the text, so a text shorter than the prefix simply does not match.
// An empty prefix matches everything, which is why SelectParameter tests its prefixes for
// emptiness first.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Growing the row fills the skipped positions with absent values. Setting k = 2 in a new row gives
// {absent, absent, value}. Nothing is added behind k, so a row can stay shorter than the number of
// presets, and the pruning code has to allow for that.
void SetEntry(ComparisonTable::Entries& entries, size_t k, std::string value)
{
    if (entries.size() < k + 1)
        entries.resize(k + 1);
    entries[k] = std::move(value);
}

bool IsMultiInstrument(int32_t id)
{
    return id == 1 || id == kPresetPlayerInstrument;
}

// Whether name belongs to the part's table, and the name there.
bool SelectParameter(const std::string& name, int32_t part, bool multiWhole, std::string& shown)
{
    // The parts' parameters sit in the same maps as the preset's own and are told apart by a
    // prefix on the name.
    const std::string prefix1 = GetPresetChildKeyAndName(1, kPresetPlayerInstrument).first;
    const std::string prefix2 = GetPresetChildKeyAndName(2, kPresetPlayerInstrument).first;
    shown = name;
    // Part 0 takes the whole preset. In a multi preset that means what belongs to neither part,
    // since those parameters go to the tables of part 1 and part 2; for other presets no name is
    // refused.
    if (part == 0)
        return !(multiWhole && ((!prefix1.empty() && StartsWith(name, prefix1)) ||
                                (!prefix2.empty() && StartsWith(name, prefix2))));
    const std::string& prefix = part == 1 ? prefix1 : prefix2;
    if (prefix.empty() || !StartsWith(name, prefix))
        return false;
    // The part's own instrument is asked about the name without the prefix. If the prefix were
    // "P1_", "P1_Cutoff" would be shown and formatted as "Cutoff".
    shown = name.substr(prefix.size());
    return true;
}

// Removes rows without a value and rows on which the n presets fully agree. With n = 3, {a, a, a}
// goes, while {a, a} and {a, absent, a} stay, because a preset that lacks the value counts as a
// difference. The size test is needed because a short row can have its few entries present and
// equal.
template <typename Map> void PruneRows(Map& rows, size_t n)
{
    for (auto row = rows.begin(); row != rows.end();)
    {
        const ComparisonTable::Entries& entries = row->second;
        const bool anyPresent =
            std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.has_value(); });
        const bool allPresent =
            std::all_of(entries.begin(), entries.end(), [](const auto& e) { return e.has_value(); });
        const bool allEqual = std::all_of(entries.begin(), entries.end(),
                                          [&entries](const auto& e) { return e == entries.front(); });
        if (!anyPresent || (allPresent && allEqual && entries.size() == n))
            row = rows.erase(row);
        else
            ++row;
    }
}

// Takes out the rows in which one of the n presets has no value, whether the entry is absent or
// the row ends too early. With n = 2, both {a} and {absent, b} move, and {a, b} stays. The row is
// copied to its new map before it is erased here.
void MoveIncompleteRows(std::map<ComparisonTable::Key, ComparisonTable::Entries>& from,
                        std::map<ComparisonTable::Key, ComparisonTable::Entries>& to, size_t n)
{
    for (auto row = from.begin(); row != from.end();)
    {
        const ComparisonTable::Entries& entries = row->second;
        const bool incomplete = entries.size() < n ||
                                std::any_of(entries.begin(), entries.end(), [](const auto& e) { return !e; });
        if (incomplete)
        {
            to.emplace(row->first, row->second);
            row = from.erase(row);
        }
        else
        {
            ++row;
        }
    }
}

std::string JoinQuoted(const ComparisonTable::Entries& entries)
{
    std::string line;
    for (size_t k = 0; k < entries.size(); ++k)
    {
        if (k > 0)
            line += ",";
        line += QuoteComparisonField(entries[k]);
    }
    return line;
}

// nameOf turns a row's key into its label, so the same code serves maps keyed by plain text and by
// Key. The title is written even when the section has no rows.
template <typename Map, typename Name>
void WriteSection(std::string& out, const std::string& title, const Map& rows, const Name& nameOf)
{
    out += "\n" + title + "\n";
    for (const auto& [key, entries] : rows)
        out += nameOf(key) + "," + JoinQuoted(entries) + "\n";
}

} // namespace ComparisonDetail

// An absent value gives nothing between the commas, while a present but empty one gives "", so the
// two stay distinguishable in the output. The text a"b becomes "a""b".
std::string QuoteComparisonField(const std::optional<std::string>& value)
{
    if (!value)
        return {};
    std::string quoted = "\"";
    for (char c : *value)
    {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

// The tests run from the most specific form to the most general: mapped reference, sample record,
// readable text, hex dump. The name decides the first two and the bytes decide the rest, so the
// name must come without a part's prefix.
std::string FormatDataParameterValue(const std::string& name, const std::string& data,
                                     const MappedParameterName& mappedName)
{
    using ComparisonDetail::StartsWith;
    const bool mapped = StartsWith(name, "__Mapped") || StartsWith(name, "__HW_Mapped") ||
                        (StartsWith(name, "Macro") && name.find("Mapped") != std::string::npos);
    // A reference too short to hold its index is shown as bytes.
    if (mapped && data.size() >= 4)
    {
        int32_t index = 0;
        // Copies the first four bytes in the machine's own byte order. memcpy is used because a
        // string's bytes need not be aligned for an int32_t; bytes after the fourth are ignored.
        std::memcpy(&index, data.data(), sizeof(index));
        if (index == -1)
            return "None";
        // Without a lookup function, or when it knows no name, the bare index is shown. The prefix
        // flag is set for names starting with "__Mapped" and not for the other two forms.
        const std::string named =
            mappedName ? mappedName(index, StartsWith(name, "__Mapped")) : std::string();
        return named.empty() ? std::to_string(index) : named;
    }
    if (!mapped && name.find("SampleObject") != std::string::npos)
    {
        const WrapperLib::ISamplesManager::AudioSample sample = WrapperLib::DeserializeAudioSample(data);
        const std::string path = sample.GetPath();
        if (path.empty())
            return "AudioSample()";
        return "AudioSample(\"" + path + "\", " + std::to_string(sample.state) + ", " +
               std::to_string(sample.rootIndex) + ")";
    }
    // Zero bytes count as printable here because they are cleaned out below. The cast to unsigned
    // char matters: isprint and isspace are undefined for negative values, which a plain char
    // above 127 can have. Empty data passes and gives an empty string.
    const bool printable = std::all_of(data.begin(), data.end(),
                                       [](char c)
                                       {
                                           const auto byte = static_cast<unsigned char>(c);
                                           return byte == 0 || std::isprint(byte) || std::isspace(byte);
                                       });
    if (printable)
    {
        // Zeros at the end are dropped and a run of zeros inside becomes one space: "ab", two
        // zeros, "cd" and a final zero gives "ab cd".
        std::string text = data;
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        std::string joined;
        bool inZeros = false;
        for (char c : text)
        {
            if (c == '\0')
            {
                if (!inZeros)
                    joined += ' ';
                inZeros = true;
            }
            else
            {
                joined += c;
                inZeros = false;
            }
        }
        return joined;
    }
    static const char* const digits = "0123456789abcdef";
    std::string hex = "(hexdump) ";
    for (char c : data)
    {
        // High half first, two digits a byte: the bytes 1 and 255 give "01ff". Without the
        // unsigned cast, a negative char would produce an index outside the digits.
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

void AddPresetToComparisonTable(ComparisonTable& table, IPresetManager& manager, const PresetDataId& identity,
                                const PresetData& preset, size_t k, int32_t part,
                                const MappedParameterName& mappedName)
{
    using ComparisonDetail::SetEntry;
    table.columnNames.push_back(identity.name);
    const int32_t instrument = identity.instrumentId;
    std::string variation;
    if (const VariationInfo* variations = FindInstrumentVariations(instrument))
    {
        const int32_t index = identity.variationIndex;
        // An index outside the variation names leaves the text empty, as does an instrument
        // without variations.
        if (index >= 0 && static_cast<size_t>(index) < variations->variationNames.size())
            variation = variations->variationNames[static_cast<size_t>(index)];
    }
    // identity may be a part's own record, so these rows describe the part while the values
    // further down still come from the whole preset.
    SetEntry(table.info["Bank"], k, identity.pack);
    SetEntry(table.info["Instrument"], k, DisplayNameOfInstrument(instrument));
    SetEntry(table.info["Version"], k, identity.instrumentVersion);
    SetEntry(table.info["Variation"], k, variation);
    SetEntry(table.info["Sound Designer"], k, identity.soundDesigner);
    SetEntry(table.info["Factory"], k, identity.isFactory ? "Yes" : "No");
    SetEntry(table.info["Favorite"], k, identity.isFavorite ? "Yes" : "No");
    SetEntry(table.info["Mode"], k, identity.mode == 0 ? "Single" : "Multi");
    SetEntry(table.info["Comment"], k, identity.comment);
    SetEntry(table.info["Timestamp"], k, std::to_string(identity.timeLastSave));
    // The records keep no store product ids.
    SetEntry(table.info["Store Product Id"], k, std::string());

    for (const auto& [key, value] : identity.metadata)
    {
        if (key != "Characteristics")
        {
            SetEntry(table.metadata[key], k, value);
            continue;
        }
        // Characteristics pack several keys into one value, separated by semicolons, and each gets
        // its own row. "Warm;Type,Bass" gives Warm with an empty value and Type with "Bass". The
        // cut is made at the first comma, so "A,b,c" gives A with "b,c".
        std::istringstream items(value);
        std::string item;
        while (std::getline(items, item, ';'))
        {
            if (item.empty())
                continue;
            const size_t comma = item.find(',');
            if (comma == std::string::npos)
                SetEntry(table.metadata[item], k, std::string());
            else
                SetEntry(table.metadata[item.substr(0, comma)], k, item.substr(comma + 1));
        }
    }

    // Tested on the preset's own id, not on identity, which for a part names the part's
    // instrument.
    const bool multiWhole = part == 0 && ComparisonDetail::IsMultiInstrument(preset.id.instrumentId);
    // Values show as the version the preset was saved with showed them.
    const Version version = ParseVersion(identity.instrumentVersion);
    for (const auto& [name, value] : preset.paramValues)
    {
        std::string shown;
        if (!ComparisonDetail::SelectParameter(name, part, multiWhole, shown))
            continue;
        auto [displayName, displayValue] = manager.FormatParameterValue(instrument, shown, value, version);
        // The display name comes first in the key, so rows sort by what the reader sees. The
        // parameter's name behind it keeps two parameters with the same display name in separate
        // rows.
        SetEntry(table.parameters[{std::move(displayName), shown}], k, std::move(displayValue));
    }
    for (const auto& [name, data] : preset.paramTexts)
    {
        std::string shown;
        if (!ComparisonDetail::SelectParameter(name, part, multiWhole, shown))
            continue;
        // The value is formatted under the shown name, because the tests on how a name begins
        // would miss one that still carries its part's prefix.
        SetEntry(table.dataParameters[{manager.FormatParameterName(instrument, shown), name}], k,
                 FormatDataParameterValue(shown, data, mappedName));
    }
}

// After pruning, a full row left in the parameter maps has differing values. With two presets,
// moving out the incomplete rows therefore leaves exactly the modified ones, and the moved ones
// are those that one side has alone. Info and metadata rows are not split this way.
void PruneComparisonTable(ComparisonTable& table, size_t n, bool twoPresets)
{
    ComparisonDetail::PruneRows(table.info, n);
    ComparisonDetail::PruneRows(table.metadata, n);
    ComparisonDetail::PruneRows(table.parameters, n);
    ComparisonDetail::PruneRows(table.dataParameters, n);
    if (twoPresets)
    {
        ComparisonDetail::MoveIncompleteRows(table.parameters, table.addedParameters, n);
        ComparisonDetail::MoveIncompleteRows(table.dataParameters, table.addedDataParameters, n);
    }
}

void WriteComparisonTable(std::string& out, const ComparisonTable& table, const std::string& title,
                          bool twoPresets)
{
    out += title + ",";
    for (size_t k = 0; k < table.columnNames.size(); ++k)
    {
        if (k > 0)
            out += ",";
        out += QuoteComparisonField(table.columnNames[k]);
    }
    out += "\n";
    const auto plain = [](const std::string& name) { return name; };
    // Two parameters that share a display name give two lines with the same label.
    const auto display = [](const ComparisonTable::Key& key) { return key.first; };
    ComparisonDetail::WriteSection(out, "Info", table.info, plain);
    ComparisonDetail::WriteSection(out, "Metadata", table.metadata, plain);
    ComparisonDetail::WriteSection(out, twoPresets ? "Modified Parameters" : "Parameters", table.parameters,
                                   display);
    if (twoPresets)
        ComparisonDetail::WriteSection(out, "Added Parameters", table.addedParameters, display);
    ComparisonDetail::WriteSection(out, twoPresets ? "Modified Data Parameters" : "Data Parameters",
                                   table.dataParameters, display);
    if (twoPresets)
        ComparisonDetail::WriteSection(out, "Added Data Parameters", table.addedDataParameters, display);
}

void SoundDesignerModeController::ExportSelectedPresetsToCsv(const std::string& path, bool difference)
{
    SetStatus("Exporting to CSV...", MessageKind::Working);
    if (!presetManager.BrowserHooks().HasPresetBrowser())
        throw std::runtime_error(kNoBrowserController);
    PresetBrowserController& browser = presetManager.GetPresetBrowserController();
    // The paths are copied out before the files are read, so the loop below does not depend on the
    // browser's rows. Selected positions outside the list are skipped, which is why paths can be
    // empty although something is selected.
    std::vector<std::string> paths;
    {
        const std::vector<PresetListEntry>& rows = browser.GetRows();
        for (int32_t row : browser.ListState().GetSelectedRows())
        {
            if (row >= 0 && static_cast<size_t>(row) < rows.size())
                paths.push_back(rows[static_cast<size_t>(row)].filePath);
        }
    }
    if (browser.ListState().GetSelectedRows().empty())
    {
        SetStatus("Unable to get presets from the result list selection", MessageKind::Error);
        return;
    }
    if (difference && paths.size() < 2)
    {
        SetStatus("Need to select at least 2 presets in the result list.", MessageKind::Error);
        return;
    }
    if (paths.empty())
    {
        SetStatus("Need to select at least 1 preset in the result list.", MessageKind::Error);
        return;
    }
    std::vector<std::string> names;
    std::vector<std::string> unread;
    ComparisonTable player;
    ComparisonTable part1;
    ComparisonTable part2;
    bool multi = false;
    // The mapping belongs to the message thread. A lock refused (the task
    // cancelled) ends the export before its file: a table of bare ids is no
    // comparison.
    bool locked = true;
    const MappedParameterName mappedName = [this, &locked](int32_t id, bool withPrefix)
    {
        std::string name;
        // The lock call stands left of && on purpose: it runs even after an earlier refusal, and
        // the old flag on the right keeps one refusal from being covered by a later success. The
        // lambda holds a reference to locked, so it must not outlive this method.
        locked = RunWithMessageLock([&] { name = presetManager.GetMappedParameterName(id, withPrefix); }) &&
                 locked;
        return name;
    };
    // k counts paths and names counts presets that could be read. An unreadable file ends the
    // export further down, so by the time the tables are pruned both have the same length.
    for (size_t k = 0; k < paths.size(); ++k)
    {
        PresetData preset;
        if (!PresetData::ReadPresetFile(paths[k], preset, PresetData::kReadApplyCompatibility))
        {
            unread.push_back(paths[k]);
            continue;
        }
        names.push_back(preset.id.name);
        if (ComparisonDetail::IsMultiInstrument(preset.id.instrumentId))
        {
            multi = true;
            // Each layer's values show through its own instrument's descriptions.
            for (const PresetDataId& child : preset.children)
            {
                if (child.instrumentId != 0)
                    locked = RunWithMessageLock(
                                 [&] { presetManager.LoadInstrumentParameterFile(child.instrumentId); }) &&
                             locked;
            }
            // A multi preset feeds up to three tables from the same values: its own, and one for
            // each of its first two children with a nonzero instrument id.
            AddPresetToComparisonTable(player, presetManager, preset.id, preset, k, 0, mappedName);
            if (!preset.children.empty() && preset.children[0].instrumentId != 0)
                AddPresetToComparisonTable(part1, presetManager, preset.children[0], preset, k, 1,
                                           mappedName);
            if (preset.children.size() >= 2 && preset.children[1].instrumentId != 0)
                AddPresetToComparisonTable(part2, presetManager, preset.children[1], preset, k, 2,
                                           mappedName);
        }
        else
        {
            // A preset of one instrument goes whole into the part 1 table, under part 0 so that no
            // prefix is looked for. When the selection has no multi preset, that table is the only
            // one written.
            AddPresetToComparisonTable(part1, presetManager, preset.id, preset, k, 0, mappedName);
        }
    }
    if (!locked)
        return;
    if (!unread.empty())
    {
        std::string list;
        for (size_t k = 0; k < unread.size(); ++k)
            list += (k > 0 ? ", " : "") + unread[k];
        SetStatus("Failed to read " + list, MessageKind::Error);
        return;
    }
    // Added and modified rows are told apart just for a difference of exactly two presets; with
    // three or more, incomplete rows stay among the others.
    const bool twoPresets = difference && names.size() == 2;
    if (difference)
    {
        if (multi)
            PruneComparisonTable(player, names.size(), twoPresets);
        PruneComparisonTable(part1, names.size(), twoPresets);
        if (multi)
            PruneComparisonTable(part2, names.size(), twoPresets);
    }
    std::string out;
    if (multi)
    {
        out += "Preset,";
        for (size_t k = 0; k < names.size(); ++k)
            out += (k > 0 ? "," : "") + QuoteComparisonField(names[k]);
        out += "\n";
        out += ComparisonDetail::kDashes;
        WriteComparisonTable(out, player, "Halvec Preset", twoPresets);
        // A part that no preset filled has no column names, so any_of is false and its block is
        // left out.
        const auto named = [](const ComparisonTable& table)
        {
            return std::any_of(table.columnNames.begin(), table.columnNames.end(),
                               [](const std::string& name) { return !name.empty(); });
        };
        if (named(part1))
        {
            out += ComparisonDetail::kDashes;
            WriteComparisonTable(out, part1, "Part 1 Preset", twoPresets);
        }
        if (named(part2))
        {
            out += ComparisonDetail::kDashes;
            WriteComparisonTable(out, part2, "Part 2 Preset", twoPresets);
        }
    }
    else
    {
        WriteComparisonTable(out, part1, "Preset", twoPresets);
    }
    // A file that cannot be written is told, not reported as done.
    if (!WriteFileAtomically(path, out))
    {
        SetStatus("Error when trying to open file", MessageKind::Error);
        return;
    }
    SetStatus("Export done", MessageKind::Success);
}

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
