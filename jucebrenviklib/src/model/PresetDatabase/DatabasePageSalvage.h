#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/PresetDatabase/Database.h"

namespace Brenvik::JuceBrenvikLib
{

// The rows a damaged SQLite file still holds, read straight from its pages
// without SQLite: whatever made the file unreadable to SQLite (a header
// byte, a page of its schema, a page of the table's tree), every row that
// lies on a page that is whole is found. Each page that is a leaf of a
// table's tree is read on its own; the pages of the free list, which may
// hold rows deleted long ago, are left out. A row is read as SQLite stores
// it: the INTEGER PRIMARY KEY column as NULL, numbers as numbers, texts and
// blobs as their bytes.
struct SalvagedRow
{
    int64_t rowid = 0;
    SqlValues values;
};

// The rows of the file at path that accept takes, in the order of their
// pages; nothing when the file is no SQLite file whose texts are UTF-8.
// A file of more than maxBytes is not read.
std::vector<SalvagedRow> SalvageTableRows(const std::string& path,
                                          const std::function<bool(const SalvagedRow&)>& accept,
                                          uint64_t maxBytes);

} // namespace Brenvik::JuceBrenvikLib
