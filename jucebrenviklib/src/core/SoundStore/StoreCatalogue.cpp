/*
 * Turns the text of a store catalogue into pack records, with faults handled at three levels. A
 * document that is too large, unreadable or without a pack list is refused as a whole; an entry
 * without a usable id and name, or one that repeats a pack, is skipped; a bad optional field is
 * logged and left at its default. ParseStoreCatalogue walks the entries, ReadRest fills in the
 * optional fields and EntryHash marks the content. Callers must tell no value from an empty list,
 * because merging an empty list deletes the stored packs.
 */
#include "jucebrenviklib/src/core/SoundStore/StoreCatalogue.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/SoundStore/ContentDigest.h"
#include "jucebrenviklib/src/core/SoundStore/StoreFolders.h"
#include "jucebrenviklib/src/model/Json/BoundedJson.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Json = nlohmann::json;

void LogBadField(const std::string& pack, const char* field, const char* expected)
{
    BRENVIK_LOG("soundstore", kLogWarning, "Store catalogue: the field '", field, "' of the pack ", pack,
                " is not ", expected, "; left out");
}

// Each reader leaves target alone when entry lacks the field or holds it in
// another form (logged).
void ReadText(const Json& entry, const std::string& pack, const char* field, std::string& target)
{
    const auto found = entry.find(field);
    if (found == entry.end())
        return;
    if (found->is_string())
        target = found->get<std::string>();
    else
        LogBadField(pack, field, "a text");
}

void ReadFlag(const Json& entry, const std::string& pack, const char* field, bool& target)
{
    const auto found = entry.find(field);
    if (found == entry.end())
        return;
    if (found->is_boolean())
        target = found->get<bool>();
    else
        LogBadField(pack, field, "true or false");
}

// Accepts 1 to 2147483647, so callers can narrow the value to 32 bits without loss. A number too
// large for a signed 64-bit integer turns negative in the conversion and fails the lower bound. A
// number with a fraction is no integer and fails at once.
bool IsId(const Json& value)
{
    return value.is_number_integer() && value.get<int64_t>() >= 1 &&
           value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
}

void ReadTexts(const Json& entry, const std::string& pack, const char* field,
               std::vector<std::string>& target)
{
    const auto found = entry.find(field);
    if (found == entry.end())
        return;
    // Checked as a whole before anything is copied: one entry that is no text leaves out the
    // entire list, so the target never holds half of it.
    if (!found->is_array() ||
        !std::all_of(found->begin(), found->end(), [](const Json& v) { return v.is_string(); }))
    {
        LogBadField(pack, field, "a list of texts");
        return;
    }
    for (const Json& value : *found)
        target.push_back(value.get<std::string>());
}

// The name must already be set in the record, because the log lines take it from there. Nothing
// read here can drop the pack: a field in the wrong form costs just that field.
void ReadRest(const Json& entry, PackRecord& record)
{
    const std::string& pack = record.name;
    ReadText(entry, pack, "price", record.price);
    ReadText(entry, pack, "base_price", record.basePrice);
    ReadFlag(entry, pack, "is_free", record.isFree);
    ReadFlag(entry, pack, "is_currently_free", record.isCurrentlyFree);
    ReadText(entry, pack, "discount", record.discount);
    if (const auto count = entry.find("preset_count"); count != entry.end())
    {
        // Unlike an id, a count may be 0. The upper bound keeps the narrowing to 32 bits exact.
        if (count->is_number_integer() && count->get<int64_t>() >= 0 &&
            count->get<int64_t>() <= std::numeric_limits<int32_t>::max())
            record.presetCount = static_cast<int32_t>(count->get<int64_t>());
        else
            LogBadField(pack, "preset_count", "a count");
    }
    ReadText(entry, pack, "icons_folder", record.iconsFolder);
    ReadText(entry, pack, "baseline", record.baseline);
    ReadText(entry, pack, "sound_designer", record.soundDesigner);
    ReadText(entry, pack, "description", record.description);
    ReadFlag(entry, pack, "owned", record.owned);
    if (const auto issued = entry.find("issued_on"); issued != entry.end())
    {
        // A value that is no text and a text that is no date end up the same way, without a date,
        // and are logged alike.
        const std::optional<PackDate> date =
            issued->is_string() ? PackDateFromText(issued->get<std::string>()) : std::nullopt;
        if (date)
            record.issuedOn = *date;
        else
            LogBadField(pack, "issued_on", "a date");
    }
    if (const auto parents = entry.find("parents"); parents != entry.end())
    {
        // The order of the tests matters: indexing a constant JSON object by a key it lacks is
        // undefined, so contains comes before the index. A missing name reads as null, which is no
        // string, and so fails too.
        const bool valid = parents->is_array() && std::all_of(parents->begin(), parents->end(),
                                                              [](const Json& p)
                                                              {
                                                                  return p.is_object() &&
                                                                         p.contains("product_id") &&
                                                                         IsId(p["product_id"]) &&
                                                                         p.value("name", Json()).is_string();
                                                              });
        if (valid)
            for (const Json& parent : *parents)
                record.parents.push_back({static_cast<int32_t>(parent["product_id"].get<int64_t>()),
                                          parent["name"].get<std::string>()});
        else
            LogBadField(pack, "parents", "a list of packs");
    }
    if (const auto genres = entry.find("genres"); genres != entry.end())
    {
        // Iterating over a JSON object visits its values, so each step sees one genre's list. An
        // empty list is valid.
        const bool valid = genres->is_object() &&
                           std::all_of(genres->begin(), genres->end(),
                                       [](const Json& subgenres)
                                       {
                                           return subgenres.is_array() &&
                                                  std::all_of(subgenres.begin(), subgenres.end(),
                                                              [](const Json& v) { return v.is_string(); });
                                       });
        if (valid)
            for (const auto& [genre, subgenres] : genres->items())
                for (const Json& subgenre : subgenres)
                    record.genres[genre].insert(subgenre.get<std::string>());
        else
            LogBadField(pack, "genres", "a map of genres to lists of sub-genres");
    }
    ReadTexts(entry, pack, "presets", record.presets);
    ReadTexts(entry, pack, "preview_presets", record.previewPresets);
    if (const auto songs = entry.find("demo_songs"); songs != entry.end())
    {
        // An address is required. The title, file and description may be missing and then become
        // empty texts, but in another form than text they make the song invalid, and with it the
        // whole list.
        const auto isSong = [](const Json& song)
        {
            if (!song.is_object() || !song.value("url", Json()).is_string())
                return false;
            for (const char* field : {"title", "file", "description"})
                if (song.contains(field) && !song[field].is_string())
                    return false;
            return true;
        };
        if (songs->is_array() && std::all_of(songs->begin(), songs->end(), isSong))
            for (const Json& song : *songs)
                record.demoSongs.push_back(
                    {song.value("title", std::string()), song.value("file", std::string()),
                     song.value("description", std::string()), song["url"].get<std::string>()});
        else
            LogBadField(pack, "demo_songs", "a list of songs with addresses");
    }
}

// The first 64 bits of the entry's digest: a changed entry rewrites its pack.
int64_t EntryHash(const Json& entry)
{
    // The JSON library keeps object keys sorted, so dump gives the same text whatever the order of
    // the keys or the spacing in the document. A changed order within a list does change the hash.
    const std::string digest = GetBytesMD5Hex(entry.dump());
    // Sixteen hex digits fill all 64 bits, so they are read as unsigned and then cast:
    // ffffffffffffffff becomes -1. The hash may therefore be negative.
    return static_cast<int64_t>(std::stoull(digest.substr(0, 16), nullptr, 16));
}

} // namespace

std::optional<std::vector<PackRecord>> ParseStoreCatalogue(const std::string& text)
{
    // Tested before parsing, so an oversized text costs no memory for a document tree.
    if (static_cast<int64_t>(text.size()) > kMaximumCatalogueBytes)
    {
        BRENVIK_LOG("soundstore", kLogError, "Store catalogue: the document is larger than ",
                    kMaximumCatalogueBytes, " bytes");
        return std::nullopt;
    }
    Json document;
    try
    {
        document = ParseBoundedJson(text, {static_cast<size_t>(kMaximumCatalogueBytes)});
    }
    catch (const Json::exception& error)
    {
        BRENVIK_LOG("soundstore", kLogError, "Store catalogue: not a JSON document: ", error.what());
        return std::nullopt;
    }
    catch (const std::runtime_error& error)
    {
        BRENVIK_LOG("soundstore", kLogError, "Store catalogue: refused: ", error.what());
        return std::nullopt;
    }
    if (!document.is_object() || !document.contains("packs") || !document["packs"].is_array())
    {
        BRENVIK_LOG("soundstore", kLogError, "Store catalogue: the document has no list of packs");
        return std::nullopt;
    }
    const Json& packs = document["packs"];
    // Checked before the loop, so a list that is too long gives no records at all and not a
    // shortened catalogue.
    if (packs.size() > kMaximumCataloguePacks)
    {
        BRENVIK_LOG("soundstore", kLogError, "Store catalogue: the document lists ", packs.size(),
                    " packs, more than ", kMaximumCataloguePacks);
        return std::nullopt;
    }
    std::vector<PackRecord> records;
    // Ids and names must both be unique, since packs are looked up by either. The first entry
    // wins: after pack 5 "A", both another 5 and another "A" are left out.
    std::set<int64_t> ids;
    std::set<std::string> names;
    for (size_t index = 0; index < packs.size(); ++index)
    {
        const Json& entry = packs[index];
        // The type tests come before the reads they protect: get would throw on a value of another
        // type, and nothing here would catch it.
        const bool usable = entry.is_object() && entry.contains("product_id") && IsId(entry["product_id"]) &&
                            entry.contains("name") && entry["name"].is_string() &&
                            IsSafePackName(entry["name"].get<std::string>());
        if (!usable)
        {
            BRENVIK_LOG("soundstore", kLogWarning, "Store catalogue: entry ", index,
                        " has no usable product id or name; left out");
            continue;
        }
        PackRecord record;
        record.productId = static_cast<int32_t>(entry["product_id"].get<int64_t>());
        record.name = entry["name"].get<std::string>();
        if (!ids.insert(record.productId).second || !names.insert(record.name).second)
        {
            BRENVIK_LOG("soundstore", kLogWarning, "Store catalogue: entry ", index, " repeats the pack ",
                        record.productId, " ", record.name, "; left out");
            continue;
        }
        // Comes after the id and name are set and the duplicates are sorted out, so a repeated
        // pack logs nothing about its fields.
        ReadRest(entry, record);
        // Taken from the entry as received, so a change in a field that was left out or is not
        // read also counts as a change of the pack.
        record.hash = EntryHash(entry);
        record.hashComputed = true;
        records.push_back(std::move(record));
    }
    // An empty list in the document passes through as an empty result. A list whose entries all
    // failed is refused, since handing on no packs would read as a store that has none.
    if (records.empty() && !packs.empty())
    {
        BRENVIK_LOG("soundstore", kLogError, "Store catalogue: none of its ", packs.size(),
                    " packs can be used");
        return std::nullopt;
    }
    return records;
}

} // namespace Brenvik::JuceBrenvikLib
