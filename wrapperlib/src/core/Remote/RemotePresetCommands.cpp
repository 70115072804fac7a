#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "basictools/files/RegularFile.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetNameLookups.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/Preset/BankArchiveTasks.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/basics/FactoryBankNames.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/Remote/RemoteController.h"
#include "wrapperlib/src/core/Remote/RemotePaths.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/AsyncPresetLoader.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/actions/EngineCache.h"
#include "ziptool/src/ZipFile.h"

namespace Brenvik::WrapperLib
{
using JuceBrenvikLib::PresetLoadFlags;
using JuceBrenvikLib::PresetLoadOrigin;

using JuceBrenvikLib::PresetBrowserController;
using JuceBrenvikLib::PresetData;
using JuceBrenvikLib::PresetDataId;

namespace
{

constexpr int32_t kExportedInstrument = 51;
constexpr int32_t kPresetPlayerInstrument = 60;
constexpr int32_t kLastInstrument = 104;

PresetManager& ManagerOf(BaseController& controller)
{
    PresetManager* manager = controller.GetPresetManager();
    if (manager == nullptr)
        throw std::runtime_error(RemoteController::kNoBrowserController);
    return *manager;
}

int32_t ExactInstrumentId(const std::string& text)
{
    for (int32_t id = 1; id <= kLastInstrument; ++id)
    {
        if (JuceBrenvikLib::GetInstrumentName(id, true) == text)
            return id;
    }
    return 0;
}

int32_t InstrumentIdOf(const std::string& text)
{
    const int32_t exact = ExactInstrumentId(text);
    return exact != 0 ? exact : JuceBrenvikLib::GetInstrumentIdFromName(text);
}

// A load's refusal with the reason the file gives, when it is the file's:
// it does not read, or a newer version of its instrument saved it.
std::string LoadFailure(const PresetManager& manager, const std::string& path)
{
    PresetData probe;
    std::string why;
    if (PresetData::ReadPresetFile(path, probe, PresetData::kReadApplyCompatibility, &why))
    {
        why = JuceBrenvikLib::NewerVersionError(manager, probe, kExportedInstrument);
        if (!why.empty())
            why = "'" + probe.id.name + "' " + why;
    }
    if (why.empty())
        return "Error: failed to load preset";
    return "Error: failed to load preset: " + why;
}

// A save's refusal with its reason, as the preset manager told it.
std::string SaveFailure(const PresetManager& manager)
{
    const std::string& why = manager.GetLastSaveFailure();
    return why.empty() ? "Error: failed to save preset" : "Error: failed to save preset: " + why;
}

// What a file to import holds, by its first bytes: an archive of presets
// (what export writes), a preset file of its own (what saveto and the
// preset folders hold), or neither.
enum class ImportedFileKind
{
    kArchive,
    kPresetFile,
    kOther,
};

ImportedFileKind KindOfImportedFile(const std::string& path)
{
    char head[64] = {};
    RegularFileStream(path).read(head, sizeof(head));
    const std::string text(head, sizeof(head));
    if (text.compare(0, 4, std::string("PK\x03\x04", 4)) == 0)
        return ImportedFileKind::kArchive;
    if (text.find("serialization::archive") != std::string::npos)
        return ImportedFileKind::kPresetFile;
    return ImportedFileKind::kOther;
}

// Why an archive does not read whole, where the user can act on it (too
// many members, a member that would land outside its folder, a compressed
// member); empty otherwise.
std::string ArchiveRefusal(const std::string& path)
{
    RegularFileStream input(path);
    std::vector<DirectoryEntry> entries;
    try
    {
        for (const ZipFile::Member& member : ZipFile::ReadIndex(input, entries))
        {
            if (member.entry->method != 0)
                return "the archive's member \"" + member.entry->name + "\" is compressed (method " +
                       std::to_string(member.entry->method) +
                       "); preset archives hold their members stored, without compression";
        }
    }
    catch (const ZipFile::Refusal& refusal)
    {
        return refusal.UserText();
    }
    catch (const std::exception&)
    {
    }
    return {};
}

// An imported preset a newer version of its instrument saved: kept so.
std::string NewerVersionNote(const std::string& name, const std::string& why)
{
    return "'" + name + "' " + why + ": kept as it is, it loads once that version is installed";
}

// "head (first, second, ...); third; ...; tail", the items that fit in room
// bytes (the first in parentheses, the rest after semicolons); those left
// over are counted instead, and all of them go to the log.
std::string JoinWithinRoom(const std::string& head, const std::vector<std::string>& inParentheses,
                           const std::vector<std::string>& rest, const std::string& tail, size_t room,
                           const std::string& path)
{
    std::string text = head;
    if (!inParentheses.empty())
        text += " (" + stlutils::join(inParentheses.begin(), inParentheses.end(), ", ") + ")";
    for (const std::string& item : rest)
        text += "; " + item;
    if (text.size() + tail.size() <= room)
        return text + tail;
    BRENVIK_LOG("preset", kLogWarning, "Import of ", path, ": ", text, tail);
    // Counts first: what went in and how much was left out always fit.
    text = head;
    constexpr size_t kCountRoom = 96;
    const size_t budget = room > tail.size() + kCountRoom ? room - tail.size() - kCountRoom : 0;
    size_t told = 0;
    std::vector<std::string> items = inParentheses;
    items.insert(items.end(), rest.begin(), rest.end());
    for (const std::string& item : items)
    {
        if (text.size() + item.size() + 2 > budget)
            break;
        text += "; " + item;
        ++told;
    }
    return text + "; and " + std::to_string(items.size() - told) +
           " more left out, each named in the log (the whole answer is longer than one reply holds)" + tail;
}

// What a bank's import tells once it has ended: empty when every preset
// went in as it was; which were left out and why, what went in, and which
// keep a version newer than the installed one. An answer longer than room
// names as many as fit and counts the others.
std::string ImportAnswer(const JuceBrenvikLib::BankImportTask& task, const PresetManager* manager,
                         const std::string& failure, const std::string& path, size_t room)
{
    const auto& imported = task.GetImported();
    const auto& refused = task.GetRefused();
    const auto& skipped = task.GetSkipped();
    const size_t total = imported.size() + refused.size() + skipped.size();
    if (!task.ArchiveRead() && imported.empty() && refused.empty())
    {
        const std::string refusal = ArchiveRefusal(path);
        if (!refusal.empty() || skipped.empty())
            return failure + ": " +
                   (refusal.empty() ? std::string("the archive could not be read") : refusal);
    }
    if (total == 0)
        return failure + ": no preset in it";
    // A folder that cannot take them refuses them all, once, with why.
    if (imported.empty() && !task.GetSaveFailure().empty())
        return failure + ": " + task.GetSaveFailure();
    std::vector<std::string> notes;
    // Every preset in, but a preset's extra files were not all read.
    if (!task.ArchiveRead() && skipped.empty())
        notes.emplace_back("the extra files of a preset could not be read (see the log)");
    for (const JuceBrenvikLib::BankImportTask::Imported& saved : imported)
    {
        PresetData head;
        head.id = saved.id;
        if (const std::string why =
                manager != nullptr ? JuceBrenvikLib::NewerVersionError(*manager, head, kExportedInstrument)
                                   : std::string();
            !why.empty())
            notes.push_back(NewerVersionNote(saved.id.name, why));
    }
    const std::string into = imported.empty() ? std::string() : " into bank " + imported.front().id.pack;
    if (refused.empty() && skipped.empty())
    {
        if (notes.empty())
            return {};
        const std::string head = "Imported " + std::to_string(imported.size()) + " presets" + into;
        const std::string text = head + ": " + stlutils::join(notes.begin(), notes.end(), "; ");
        return text.size() <= room ? text : JoinWithinRoom(head, {}, notes, {}, room, path);
    }
    std::string tail;
    if (!imported.empty())
        tail += "; " + std::to_string(imported.size()) + " imported" + into;
    for (const std::string& note : notes)
        tail += "; " + note;
    // Notes past the room are dropped before the counts.
    if (tail.size() > room / 2)
        tail = imported.empty() ? std::string() : "; " + std::to_string(imported.size()) + " imported" + into;
    // Why saves failed, each reason once with its count, before the names:
    // it stays when the names do not fit.
    std::string head = failure + ": " + std::to_string(refused.size() + skipped.size()) + " of " +
                       std::to_string(total) + " presets not imported";
    for (const JuceBrenvikLib::BankImportTask::Unsaved& unsaved : task.GetUnsaved())
        head += "; " + std::to_string(unsaved.count) + " could not be saved: " + unsaved.reason;
    return JoinWithinRoom(head, refused, skipped, tail, room, path);
}

// The preset a preset file of its own holds; the reply's reason of failure
// otherwise. Archives are read by a bank import task.
std::string ReadPresetsToImport(const std::string& path, std::vector<PresetData>& presets)
{
    switch (KindOfImportedFile(path))
    {
    case ImportedFileKind::kPresetFile:
    {
        if (const std::string tooLarge = PresetData::PresetFileSizeError(path); !tooLarge.empty())
            return tooLarge;
        PresetData single;
        if (!PresetData::ReadPresetFile(path, single, PresetData::kReadApplyCompatibility))
            return "the preset could not be read";
        // A copy of a factory preset goes to a bank of the user's.
        if (single.id.isFactory ||
            JuceBrenvikLib::IsFactoryBankOfProduct(kExportedInstrument, single.id.pack))
            single.id.pack = "Imported";
        presets.push_back(std::move(single));
        return {};
    }
    case ImportedFileKind::kArchive:
    case ImportedFileKind::kOther:
        break;
    }
    return "neither a preset nor an archive of presets";
}

// Why a user preset file of that name (in bank, or in any bank when it is
// empty) is on disk but not listed: too large, no regular file, it did not
// read, the database could not record it, the session has none, or the
// library is still being read; empty when there is no such reason.
std::string WhyUnlisted(PresetManager& manager, const std::string& name, const std::string& bank)
{
    PresetBrowserController& browser = manager.GetPresetBrowserController();
    if (!JuceBrenvikLib::IsSafePathComponent(name) ||
        (!bank.empty() && !JuceBrenvikLib::IsSafePathComponent(bank)))
        return {};
    const std::filesystem::path user =
        std::filesystem::path(JuceBrenvikLib::JoinPresetPath(
            manager.GetUserPresetsFolder(),
            JuceBrenvikLib::GetInstrumentName(kExportedInstrument, /*withVersion=*/true))) /
        std::string(JuceBrenvikLib::UserFolderName);
    std::error_code error;
    std::vector<std::filesystem::path> banks;
    if (!bank.empty())
        banks.push_back(user / bank);
    else
        for (std::filesystem::directory_iterator entry(user, error), end; !error && entry != end;
             entry.increment(error))
            banks.push_back(entry->path());
    for (const std::filesystem::path& folder : banks)
    {
        const std::filesystem::path file = folder / name;
        if (const std::string kind = DescribeIfNotRegularFile(file.string()); !kind.empty())
            return "the file " + file.string() + " is " + kind + ", not a regular file";
        if (!std::filesystem::is_regular_file(file, error))
            continue;
        if (const std::string tooLarge = PresetData::PresetFileSizeError(file.string()); !tooLarge.empty())
            return tooLarge;
        // One that reads is listed once the browser has taken it in.
        PresetData probe;
        // The reader's reason names the file already.
        if (std::string why; !PresetData::ReadPresetFile(file.string(), probe, 0, &why))
            return why.empty() ? "the file " + file.string() + " does not read as a preset (see the log)"
                               : why;
        const int32_t failure = browser.Population().GetWriteFailure();
        const JuceBrenvikLib::PresetBrowserModel* model = browser.GetModel();
        if (model != nullptr && model->GetDatabase() == nullptr)
            if (const std::string why = model->WhyNoDatabase(); !why.empty())
                return "the file " + file.string() + " is not listed: " + why;
        if (failure != 0 && model != nullptr && model->GetDatabase() != nullptr)
            return "the file " + file.string() +
                   " is not listed yet: the preset database could not record what this start found (" +
                   model->GetDatabase()->DescribeResult(failure) + "); a start with room lists it";
        // The first scan of a large library takes a while: it is listed
        // once the scan has read it.
        const JuceBrenvikLib::PresetPopulationFollower& population = browser.Population();
        if (const auto progress = population.IsRunning() ? population.GetProgress() : std::nullopt)
            return "the file " + file.string() + " is not listed yet: the library is still being read (" +
                   std::to_string(progress->done) + " of the " + std::to_string(progress->found) +
                   " preset files found so far are read); ask again once it is";
        if (population.IsOtherInstancePopulating())
            return "the file " + file.string() +
                   " is not listed yet: another instance is still reading the library; ask again once it "
                   "has";
    }
    return {};
}

// Names enough to recognise them by; a reply holds a few.
constexpr size_t kPresetsNamedInAnswer = 10;

// What a bank's deletion that went through tells: deleted, unless presets
// it left alone (another instrument's, files outside the presets folder)
// keep the bank listed. The bank made again by presets saved into it after
// the deletion read it (another instance's saves) is deleted all the same:
// the answer says what made it again, as the bank holds it now.
std::string BankDeletionAnswer(PresetBrowserController& browser, const JuceBrenvikLib::BankDeleteTask& task,
                               const std::string& deleted, const std::string& refused)
{
    const std::vector<std::string>& leftAlone = task.GetLeftAlone();
    std::vector<std::string> stayed;
    std::vector<std::string> since;
    for (const auto& [name, file] : browser.GetBankContents(task.GetBank()))
        (std::find(leftAlone.begin(), leftAlone.end(), file) != leftAlone.end() ? stayed : since)
            .push_back(name);
    const auto named = [](std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        const size_t shown = std::min(names.size(), kPresetsNamedInAnswer);
        return stlutils::join(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(shown), ", ") +
               (names.size() > shown ? ", ..." : "");
    };
    if (!stayed.empty())
        return refused + " whole: its " + std::to_string(task.GetDeletedCount()) + " presets of " +
               JuceBrenvikLib::GetInstrumentName(kExportedInstrument, /*withVersion=*/true) +
               " are deleted, but " + std::to_string(stayed.size()) +
               " presets of other instruments or outside the presets folder stay in it (" + named(stayed) +
               ")";
    if (since.empty())
        return deleted;
    return deleted + "; " + std::to_string(since.size()) +
           " presets saved into it since the deletion read it make it again (" + named(since) + ")";
}

constexpr const char* kBadListPart = "Error: a part is a number from 1, as in 'list part 2'";

// A trailing "part N" of a list command, taken off the tokens: N, 0 when
// there is none, nothing when N is no number from 1.
std::optional<uint32_t> TakeListPart(RemoteController::Tokens& tokens)
{
    if (tokens.size() < 3 || tokens[tokens.size() - 2] != "part")
        return 0;
    const std::string& number = tokens.back();
    uint32_t part = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), part);
    if (error != std::errc() || end != number.data() + number.size() || part == 0)
        return std::nullopt;
    tokens.resize(tokens.size() - 2);
    return part;
}

} // namespace

std::string RemoteController::NextPrev(const Tokens& tokens)
{
    PresetBrowserController& browser = ManagerOf(*controller).GetPresetBrowserController();
    browser.Population().CatchUp(true);
    const int32_t direction = tokens[0] == "next" ? 1 : -1;
    const auto count = static_cast<int32_t>(browser.GetRows().size());
    // An empty list has no row to step to.
    if (count == 0)
        return "Error: failed to load preset";
    const int32_t current = browser.Host().FindLoadedPresetRow(browser.GetModel());
    const int32_t row = ((current + direction) % count + count) % count;
    // Loaded before the answer: the script's next command sees it.
    if (!browser.LoadPresetAtIndexFrom(row, PresetLoadOrigin::kImmediate))
        return "Error: failed to load preset";
    return "Loaded preset: " + browser.GetCurrentPresetName();
}

std::string RemoteController::Load(const Tokens& tokens)
{
    const std::string& name = tokens[0];
    if (tokens.size() < 2 || tokens.size() > 4)
        return "Error: incorrect number of arguments in command '" + name + "'.\nusage: " + name +
               " preset [bank] [instrument]";
    const int32_t part = name == "load1" ? 1 : name == "load2" ? 2 : 0;
    PresetBrowserController& browser = ManagerOf(*controller).GetPresetBrowserController();
    int32_t instrument = 0;
    if (tokens.size() > 3 && !tokens[3].empty())
    {
        instrument = InstrumentIdOf(tokens[3]);
        if (instrument == 0)
            return "Error: unknown instrument " + tokens[3];
    }
    const std::string bank = tokens.size() > 2 ? tokens[2] : std::string();
    // A bank the list does not hold may still be on disk, its presets
    // unlisted for a reason the answer gives.
    if (!bank.empty() && !browser.HasPackNamed(bank))
    {
        const std::string unlisted = WhyUnlisted(ManagerOf(*controller), tokens[1], bank);
        return unlisted.empty() ? "Error: unknown bank " + bank : "Error: preset not found: " + unlisted;
    }
    if (part != 0 && tokens[1].empty() && bank.empty() && instrument == 0)
    {
        browser.LoadPresetFromPath(PresetLoadOrigin::kImmediate, part, "", PresetLoadFlags::kNone);
        return {};
    }
    const auto files = FindPresetFiles(browser, tokens[1], bank, instrument);
    if (files.empty())
    {
        const std::string unlisted = WhyUnlisted(ManagerOf(*controller), tokens[1], bank);
        return unlisted.empty() ? "Error: preset not found." : "Error: preset not found: " + unlisted;
    }
    if (files.size() > 1)
    {
        std::string text = "Error: ambiguous preset. Could be:\n";
        for (size_t k = 0; k < files.size(); ++k)
            text += (k == 0 ? "" : "\n") + files[k].path;
        return text;
    }
    if (part != 0 && files[0].instrumentKey == kPresetPlayerInstrument)
        return "Error: can't load an Halvec preset in a part.";
    return browser.LoadPresetFromPath(PresetLoadOrigin::kImmediate, part, files[0].path,
                                      PresetLoadFlags::kNone)
               ? std::string()
               : LoadFailure(ManagerOf(*controller), files[0].path);
}

std::string RemoteController::CompleteLoad(const Tokens& tokens, uint64_t index)
{
    if (index < 1 || index > 3)
        return {};
    PresetBrowserController& browser = ManagerOf(*controller).GetPresetBrowserController();
    const auto word = [&](size_t k) { return k < tokens.size() ? tokens[k] : std::string(); };
    const std::string prefix = word(index);
    const std::string preset = word(1);
    const std::string bankText = word(2);
    const int32_t instrument = index == 3 || word(3).empty() ? 0 : InstrumentIdOf(word(3));
    const std::string bank =
        index != 2 && !bankText.empty() && browser.HasPackNamed(bankText) ? bankText : "";
    const std::string name = index != 1 && !preset.empty() && browser.HasPresetNamed(preset) ? preset : "";
    std::vector<std::string> names;
    if (index == 1)
        names = GetPresetNamesStartingWith(browser, prefix, bank, instrument);
    else if (index == 2)
        names = GetBankNamesStartingWith(browser, prefix, name, instrument);
    else
        names = GetInstrumentNamesStartingWith(browser, prefix, name, bank);
    return stlutils::join(names.begin(), names.end(), "\n");
}

std::string RemoteController::IsLoadingPreset(const Tokens&)
{
    PresetManager* manager = controller->GetPresetManager();
    if (manager == nullptr)
        return "Error: no access to preset manager.";
    // Queued, read on the loader's worker or waiting for its second step on
    // the message thread. The engine loads no preset data of its own after
    // that, so the load then is over.
    const AsyncPresetLoader* loader = manager->GetPresetLoader();
    const bool busy = (loader != nullptr && !loader->IsIdle()) || manager->IsSecondStepPending();
    return busy || manager->IsPresetLoading() ? "true" : "false";
}

std::string RemoteController::SmoothPresetTransition(const Tokens& tokens)
{
    const std::string word = tokens.size() > 1 ? tokens[1] : std::string();
    if (word != "on" && word != "off")
        return "Error: invalid parameter, please use 'on' or 'off'";
    const bool on = word == "on";
    if (PlugInsManager* host = controller->GetPlugInsManager())
    {
        const EngineCache* settings = controller->GetParameters().GetSlot(0, false).mEngineCache.get();
        int32_t mode = 0;
        bool wait = false;
        if (on)
        {
            mode = settings != nullptr && settings->GetTransitionKind() != 0 ? settings->GetTransitionKind()
                                                                             : EngineCache::kAutoTransition;
            wait = settings != nullptr && settings->GetWaitForAsyncLoad();
        }
        host->SetTransitionSettings(mode, wait);
    }
    return on ? "Successfully enabled smooth preset transition"
              : "Successfully disabled smooth preset transition";
}

std::string RemoteController::ListPresets(int32_t origin, const std::string& bank, int32_t instrument,
                                          uint32_t part)
{
    PresetBrowserController& browser = ManagerOf(*controller).GetPresetBrowserController();
    std::vector<int32_t> ids;
    for (const std::string& entry : browser.GetInstrumentNames())
    {
        const int32_t id = JuceBrenvikLib::GetInstrumentIdFromName(entry);
        if (instrument == 0 || id == instrument)
            ids.push_back(id);
    }
    const JuceBrenvikLib::PresetListing& listing = browser.GetPresetListing(bank, origin, ids);
    if (lastListing.revision == 0 || lastListing.revision != listing.GetRevision())
        lastListing = {listing.GetRevision(), ListingText(listing)};
    const std::string& text = lastListing.text;
    if (part == 0 && text.size() <= replyRoom)
        return text;
    // Parts of whole lines, each as large as one reply holds: cut from the
    // start, so that a part's lines stay the same while the library does.
    std::vector<std::pair<size_t, size_t>> parts;
    for (size_t begin = 0; begin < text.size();)
    {
        size_t end = text.size();
        if (end - begin > replyRoom)
        {
            end = text.rfind('\n', begin + replyRoom - 1);
            // A line longer than a reply cannot be: names are bounded.
            end = end == std::string::npos || end < begin ? begin + replyRoom : end + 1;
        }
        parts.emplace_back(begin, end);
        begin = end;
    }
    if (part == 0)
        return "Error: the list of " + std::to_string(std::count(text.begin(), text.end(), '\n')) +
               " presets takes " + std::to_string(text.size()) + " bytes, more than the " +
               std::to_string(replyRoom) + " one reply may hold: list it by bank (list_presets all BANK) " +
               "or in " + std::to_string(parts.size()) +
               " parts (the same command followed by part 1 to part " + std::to_string(parts.size()) + ")";
    if (part > parts.size())
        return "Error: no part " + std::to_string(part) + ": the list has " + std::to_string(parts.size()) +
               (parts.size() == 1 ? " part" : " parts");
    return text.substr(parts[part - 1].first, parts[part - 1].second - parts[part - 1].first);
}

std::string RemoteController::ListingText(const JuceBrenvikLib::PresetListing& listing)
{
    std::string text;
    for (const JuceBrenvikLib::PresetListing::Part& part : listing.GetParts())
    {
        const std::string display =
            JuceBrenvikLib::GetInstrumentName(part.instrumentId, /*withVersion=*/true);
        // Each line splits back into its three words as a command line does.
        const std::string instrument = Quote(display);
        for (const JuceBrenvikLib::PresetListingRow& row : part.rows)
            text.append(Quote(row.name))
                .append(" ")
                .append(Quote(row.bank))
                .append(" ")
                .append(instrument)
                .append("\n");
    }
    return text;
}

std::string RemoteController::List(const Tokens& given)
{
    Tokens tokens = given;
    const std::optional<uint32_t> part = TakeListPart(tokens);
    if (!part)
        return kBadListPart;
    return ListPresets(tokens.size() > 1 && tokens[1] == "factory_only" ? 0 : 2, "", 0, *part);
}

std::string RemoteController::ListPresetsCommand(const Tokens& given)
{
    Tokens tokens = given;
    const std::optional<uint32_t> part = TakeListPart(tokens);
    if (!part)
        return kBadListPart;
    const std::string kind = tokens.size() > 1 ? tokens[1] : std::string();
    const int32_t origin = kind == "user" ? 1 : kind == "factory" ? 0 : 2;
    int32_t instrument = 0;
    if (tokens.size() > 3 && !tokens[3].empty())
    {
        instrument = ExactInstrumentId(tokens[3]);
        if (instrument == 0)
            return "Could not find instrument " + tokens[3];
    }
    return ListPresets(origin, tokens.size() > 2 ? tokens[2] : std::string(), instrument, *part);
}

std::string RemoteController::GetPreset(const Tokens& tokens)
{
    if (tokens.size() >= 2)
        return "Error: You don't need to provide arguments to this command.\n";
    const PresetData& current = ManagerOf(*controller).GetCurrentPreset();
    const size_t part = tokens[0] == "get_preset1" ? 1 : tokens[0] == "get_preset2" ? 2 : 0;
    // Escaped as the list's words: a name with a line feed stays one line.
    if (part == 0)
        return Escape(current.id.name) + "\n" + Escape(current.id.pack);
    if (current.children.size() < part)
        return {};
    return Escape(current.children[part - 1].name) + "\n" + Escape(current.children[part - 1].pack);
}

std::string RemoteController::Import(const Tokens& tokens)
{
    if (tokens.size() != 2)
        return "Error: incorrect number of arguments in command 'import'.\nusage:\n" + UsageOf("import");
    const std::string& path = tokens[1];
    // Exports and saved presets have no extension: the contents tell.
    const size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    PresetManager* manager = controller->GetPresetManager();
    if (manager == nullptr)
        return "Error: no preset manager";
    // Only absolute paths to regular files are read.
    const std::string unreadable = WhyNotAFileToRead(path);
    const bool readable = unreadable.empty();
    const std::string because = readable ? std::string() : ": " + unreadable;
    PresetBrowserController& browser = manager->GetPresetBrowserController();
    // A playlist archive renamed without its extension is known by its content.
    auto* playlists = dynamic_cast<JuceBrenvikLib::PlaylistController*>(browser.GetPlaylistController());
    if (playlists != nullptr && (extension == ".bplst" || (readable && playlists->IsPlaylistArchive(path))))
        return readable && playlists->Import(path) ? std::string()
                                                   : "Error: Couldn't import playlist" + because;
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == ".syx")
    {
        manager->GetStatistics().Record("Preset", "Import Sysex", 1);
        std::vector<PresetData> presets;
        if (!readable)
            return "Error: The Sysex file could not be converted" + because;
        if (!manager->ImportHardwareBank(path, presets, "User") || presets.empty())
            return "Error: The Sysex file could not be converted.";
        return {};
    }
    manager->GetStatistics().Record("Preset", "Import Files", 1);
    const std::string failure = "Error: An error occured while importing " + path;
    if (!readable)
        return failure + because;
    if (KindOfImportedFile(path) == ImportedFileKind::kArchive)
    {
        // A bank of any size is read on a task's thread; the reply waits for
        // it, the message thread does not.
        // An import keeps each preset's instrument version: one saved by a
        // newer version is not passed off as this one's.
        std::shared_ptr<JuceBrenvikLib::BankImportTask> task =
            manager->StartBankImport(path, /*keepInstrumentVersion=*/true);
        DeferReply({task, [this, task, failure, path]
                    {
                        PresetManager* owner = controller->GetPresetManager();
                        if (owner != nullptr)
                            owner->FinishBankImport();
                        return ImportAnswer(*task, owner, failure, path, replyRoom);
                    }});
        return {};
    }
    try
    {
        std::vector<PresetData> presets;
        if (const std::string why = ReadPresetsToImport(path, presets); !why.empty())
            return failure + ": " + why;
        const size_t total = presets.size();
        // A name or bank that is no file name would leave the bank's folder.
        std::vector<std::string> refused;
        std::erase_if(presets,
                      [&refused](const PresetData& preset)
                      {
                          if (JuceBrenvikLib::HasSafePresetPath(preset.id) &&
                              JuceBrenvikLib::PresetNameLengthError(preset.id).empty())
                              return false;
                          refused.push_back(preset.id.name);
                          return true;
                      });
        // A folder that cannot take them refuses them all, once, with why.
        if (!presets.empty())
        {
            if (const std::string why = manager->WhySaveFails(presets.front().id); !why.empty())
                return failure + ": " + why;
        }
        // Kept at its instrument's version, as a bank's import keeps it.
        manager->AddPresetsToDataBase(presets, /*keepInstrumentVersion=*/true);
        // A save that failed is only logged: the database tells which went in.
        std::vector<std::string> newer;
        bool unsaved = false;
        for (const PresetData& preset : presets)
        {
            if (browser.GetModel() != nullptr &&
                manager->BrowserHooks().FindPresetFilePath(preset.id).empty())
            {
                refused.push_back(preset.id.name);
                unsaved = true;
            }
            else if (const std::string why =
                         JuceBrenvikLib::NewerVersionError(*manager, preset, kExportedInstrument);
                     !why.empty())
                newer.push_back(NewerVersionNote(preset.id.name, why));
        }
        // The save's own reason (a full disk, say), when it gave one.
        const std::string& why = manager->GetLastSaveFailure();
        if (!refused.empty())
            return failure + ": " + std::to_string(refused.size()) + " of " + std::to_string(total) +
                   " presets not imported (" + stlutils::join(refused.begin(), refused.end(), ", ") + ")" +
                   (unsaved && !why.empty() ? ": " + why : std::string());
        if (!newer.empty())
            return "Imported " + std::to_string(presets.size()) + " presets into bank " +
                   presets.front().id.pack + ": " + stlutils::join(newer.begin(), newer.end(), "; ");
    }
    catch (const std::exception& importError)
    {
        BRENVIK_LOG("preset", kLogError, "Import of ", path, " failed: ", importError.what());
        return failure;
    }
    return {};
}

std::string RemoteController::Export(const Tokens& tokens)
{
    if (tokens.size() != 3)
        return "Error: incorrect number of arguments in command 'export'.\nusage:\n" + UsageOf("export");
    PresetManager* manager = controller->GetPresetManager();
    if (manager == nullptr)
        return "Error: no preset manager";
    const std::string& bank = tokens[1];
    const std::string& path = tokens[2];
    if (const std::string why = WhyNotWritableTarget(path); !why.empty())
        return "Error : Something went wrong during the export of bank " + bank + " : bad path " + path +
               ": " + why;
    PresetBrowserController& browser = manager->GetPresetBrowserController();
    std::vector<std::string> files =
        browser.GetPresetFilesByTypesAndPacks(JuceBrenvikLib::PresetModeFilter::kBoth, bank, 2, "",
                                              kExportedInstrument, "", {}, /*multiInstrument=*/false);
    BRENVIK_LOG("preset", kLogInfo, "Exporting bank ", bank, " with ", files.size(), " presets to -> ", path);
    // Written on a task's thread, preset by preset; the reply waits for it,
    // the message thread does not.
    const size_t total = files.size();
    std::shared_ptr<JuceBrenvikLib::BankExportTask> task = manager->StartBankExport(path, std::move(files));
    DeferReply({task, [task, bank, total]
                {
                    const std::vector<std::string>& leftOut = task->GetLeftOut();
                    std::string why = stlutils::join(leftOut.begin(), leftOut.end(), "; ");
                    if (task->Failed())
                        return "Error : Something went wrong during the export of bank " + bank + " : " +
                               (task->GetError().empty() ? "the archive could not be written"
                                                         : task->GetError()) +
                               (why.empty() ? "" : " (" + why + ")");
                    if (leftOut.empty())
                        return std::string("Export ok !");
                    // Written, but not whole: the reply names what is missing.
                    return "Exported " + std::to_string(task->GetExportedCount()) + " of " +
                           std::to_string(total) + " presets: " + why;
                }});
    return {};
}

std::string RemoteController::Save(const Tokens&)
{
    PresetManager& manager = ManagerOf(*controller);
    // Another instance may have just renamed the preset's bank: the save
    // goes where the preset is now.
    manager.GetPresetBrowserController().Population().CatchUp(/*readsRows=*/true);
    const PresetDataId& current = manager.GetCurrentPreset().id;
    // Saving in place writes the current preset's own file: a factory preset
    // (outside sound-design mode) has none the user may change.
    if (current.isFactory && !manager.IsSoundDesignMode() && current.playlistPreset == 0)
        return "Error: \"" + current.name +
               "\" is a factory preset and cannot be saved in place; use "
               "'saveas bank name'";
    if (current.name.empty() || current.pack.empty())
        return "Error: the current sound has no preset to save in place; use 'saveas bank name'";
    if (const std::string why = manager.WhySaveFails(current); !why.empty())
        return "Error: the preset cannot be saved: " + why;
    return manager.SavePreset(manager.GetCurrentPreset(), 0, /*viewFlag=*/false) ? std::string()
                                                                                 : SaveFailure(manager);
}

std::string RemoteController::SaveAs(const Tokens& tokens)
{
    if (tokens.size() < 3)
        return "Error: incorrect number of arguments in command 'saveas'.\nusage: saveas bank instrument";
    PresetManager& manager = ManagerOf(*controller);
    for (const auto& [kind, name] : {std::pair<const char*, const std::string*>{"bank", &tokens[1]},
                                     std::pair<const char*, const std::string*>{"preset", &tokens[2]}})
    {
        if (const std::string why = JuceBrenvikLib::PathComponentError(kind, *name); !why.empty())
            return "Error: failed to save preset: " + why;
    }
    PresetData copy = manager.GetCurrentPreset();
    if (manager.IsSoundDesignMode())
    {
        copy.id.pack = tokens[1];
        copy.id.name = tokens[2];
    }
    else
        copy.id = JuceBrenvikLib::MakeUserPresetId(copy.id, tokens[1], tokens[2], false);
    // The checks of the save popup: a factory bank's name is reserved.
    const JuceBrenvikLib::ReservedNameCheck check = JuceBrenvikLib::CheckReservedBankName(manager, copy.id);
    if (!check.accepted)
        return "Error: " + check.title + ": " + check.message;
    if (const std::string why = manager.WhySaveFails(copy.id); !why.empty())
        return "Error: the preset cannot be saved: " + why;
    return manager.SavePreset(copy, 0, /*viewFlag=*/false) ? "saved" : SaveFailure(manager);
}

std::string RemoteController::SaveTo(const Tokens& tokens)
{
    if (tokens.size() < 2 || tokens[1].empty())
        return "Error: missing argument for command 'saveto'.\nusage: saveto filepath";
    if (const std::string why = WhyNotWritableTarget(tokens[1]); !why.empty())
        return "Error: can't write " + tokens[1] + ": " + why;
    PresetManager& manager = ManagerOf(*controller);
    std::string why;
    if (PresetData::WritePresetFile(tokens[1], manager.GetCurrentPresetData(0), &why))
        return {};
    return "Error: can't write " + tokens[1] + (why.empty() ? std::string() : ": " + why);
}

std::string RemoteController::DeleteBank(const Tokens& tokens)
{
    if (tokens.size() != 2)
        return "Error: incorrect number of arguments in command 'deletebank'.\n";
    PresetBrowserController& browser = ManagerOf(*controller).GetPresetBrowserController();
    const std::string& bank = tokens[1];
    const std::string refused = "Error: could not delete bank " + bank;
    if (const std::string why = browser.WhyBankCannotBeDeleted(bank); !why.empty())
        return refused + ": " + why;
    // Refused after all: another instance deleted the bank just now, say.
    if (!browser.DeleteBank(bank))
    {
        const std::string why = browser.WhyBankCannotBeDeleted(bank);
        return refused + ": " + (why.empty() ? std::string("see the log") : why);
    }
    // Its presets go on a task's thread; the reply waits for it, the
    // message thread does not. A task that has ended already (it could not
    // write the database, say) answers the same way.
    const std::shared_ptr<JuceBrenvikLib::BankArchiveTask> task = browser.GetBankDeletion();
    if (task == nullptr)
        return refused;
    browser.FollowBankDeletion();
    DeferReply({task, [this, task, bank, refused]
                {
                    PresetManager* owner = controller->GetPresetManager();
                    if (owner != nullptr)
                        owner->GetPresetBrowserController().FollowBankDeletion();
                    if (!task->GetError().empty())
                        return refused + ": " + task->GetError();
                    const std::string deleted = "Deleted bank " + bank;
                    const auto deletion = std::dynamic_pointer_cast<JuceBrenvikLib::BankDeleteTask>(task);
                    if (owner == nullptr || deletion == nullptr)
                        return deleted;
                    return BankDeletionAnswer(owner->GetPresetBrowserController(), *deletion, deleted,
                                              refused);
                }});
    return {};
}

} // namespace Brenvik::WrapperLib
