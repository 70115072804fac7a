#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/core/SoundStore/PackRecord.h"

namespace Brenvik::JuceBrenvikLib
{

class Database;

// The store's tables of the preset database as the catalogue fills them: an
// instrument's pack records merged in by product id and hash, and a stored
// pack read back. Message thread only.
class StoreCatalogueTables
{
public:
    StoreCatalogueTables(Database& database, int32_t instrumentId);

    // Merges the instrument's whole catalogue, in one transaction: packs no
    // longer listed go, packs whose hash changed are rewritten, new ones are
    // added, with their genres, previews, presets and demo songs.
    void Merge(const std::vector<PackRecord>& records);
    // Reads the stored pack into pack; false when no row has it.
    bool ReadPack(int32_t productId, PackRecord& pack) const;

    // The key_id of the row whose column equals value, inserted from columns
    // when there is none; empty when no row is found in the end.
    static std::string GetOrInsertKeyId(Database& database, const std::string& table,
                                        const std::string& keyColumn, const std::string& keyValue,
                                        const std::vector<std::pair<std::string, std::string>>& columns);

private:
    Database& mDatabase;
    int64_t mInstrument;
};

} // namespace Brenvik::JuceBrenvikLib
