// Preset database files as the browser finds them in the user's folder:
// used, or (damaged, of a newer or an unknown schema) set aside with a logged
// error and rebuilt; either way the browser's lists then read.
//
// Most inputs are edits of a database of the current schema that the browser
// made once per process: hostile rows and values, dropped tables, schema
// versions and damaged bytes, applied to a copy in memory and written as the
// user's file. Random bytes as a whole file are almost never a database and
// would only ever test the rebuild; an input that starts as a database file
// ("SQLite format 3") is still taken as the whole file.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/SqliteHeap.h"

namespace
{

using Brenvik::JuceBrenvikLib::PresetBrowserModel;

constexpr char kFileHeader[] = "SQLite format 3";
constexpr int32_t kInstrument = 51;
constexpr int32_t kMostEdits = 16;
constexpr size_t kVersionEdit = 63;
constexpr size_t kBytesEdit = 62;

// SQLite's own entry points, from the library the browser loads.
struct Sqlite
{
    explicit Sqlite(void* library)
    {
        Bind(library, "sqlite3_open", open);
        Bind(library, "sqlite3_close", close);
        Bind(library, "sqlite3_exec", exec);
        Bind(library, "sqlite3_prepare_v2", prepare);
        Bind(library, "sqlite3_step", step);
        Bind(library, "sqlite3_finalize", finalize);
        Bind(library, "sqlite3_column_count", columnCount);
        Bind(library, "sqlite3_column_text", columnText);
        Bind(library, "sqlite3_bind_null", bindNull);
        Bind(library, "sqlite3_bind_int64", bindInteger);
        Bind(library, "sqlite3_bind_double", bindDouble);
        Bind(library, "sqlite3_bind_text", bindText);
        Bind(library, "sqlite3_bind_blob", bindBlob);
        Bind(library, "sqlite3_malloc64", allocate);
        Bind(library, "sqlite3_free", free);
        Bind(library, "sqlite3_deserialize", deserialize);
        Bind(library, "sqlite3_serialize", serialize);
    }

    template <typename Function> static void Bind(void* library, const char* name, Function*& function)
    {
        function = reinterpret_cast<Function*>(dlsym(library, name));
        if (function == nullptr)
            std::abort();
    }

    int (*open)(const char*, void**);
    int (*close)(void*);
    int (*exec)(void*, const char*, void*, void*, char**);
    int (*prepare)(void*, const char*, int, void**, const char**);
    int (*step)(void*);
    int (*finalize)(void*);
    int (*columnCount)(void*);
    const unsigned char* (*columnText)(void*, int);
    int (*bindNull)(void*, int);
    int (*bindInteger)(void*, int, long long);
    int (*bindDouble)(void*, int, double);
    int (*bindText)(void*, int, const char*, int, void (*)(void*));
    int (*bindBlob)(void*, int, const void*, int, void (*)(void*));
    void* (*allocate)(uint64_t);
    void (*free)(void*);
    int (*deserialize)(void*, const char*, unsigned char*, long long, long long, unsigned);
    unsigned char* (*serialize)(void*, const char*, long long*, unsigned);
};

// SQLITE_TRANSIENT, SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE
// and SQLITE_ROW.
void (*const kTransient)(void*) = reinterpret_cast<void (*)(void*)>(-1);
constexpr unsigned kOwnedAndResizeable = 1 | 2;
constexpr int kRow = 100;

struct Table
{
    std::string name;
    std::vector<std::string> columns;
};

// The input, read a byte at a time; zeros past its end.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool AtEnd() const { return mOffset >= mSize; }
    uint8_t Byte() { return AtEnd() ? 0 : mData[mOffset++]; }
    uint64_t Bytes(int count)
    {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | Byte();
        return value;
    }
    std::string Text()
    {
        const size_t length = std::min<size_t>(Byte(), mSize - std::min(mOffset, mSize));
        std::string text(reinterpret_cast<const char*>(mData + mOffset), length);
        mOffset += length;
        return text;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mOffset = 0;
};

class Template
{
public:
    Template(const std::string& folder, const std::string& library)
        : mSqlite(dlopen(library.c_str(), RTLD_LAZY))
    {
        const std::string path = folder + "/template.db3";
        {
            PresetBrowserModel model(path, library, 10);
            Brenvik::JuceBrenvikLib::PresetDataId user("Bass 1", "User", "Bass", "Ann", 0);
            user.instrumentId = kInstrument;
            model.AddOrUpdatePreset(user, folder + "/Morv V/User/User/Bass 1", 1);
            Brenvik::JuceBrenvikLib::PresetDataId factory("Init", "Factory", "Lead", "", 0);
            factory.isFactory = true;
            factory.instrumentId = kInstrument;
            model.AddOrUpdatePreset(factory, folder + "/Morv V/Factory/Factory/Init", 2, {0, {12}});
            Brenvik::JuceBrenvikLib::PresetDataId multi("Split", "User", "Keys", "Bo", 1);
            multi.instrumentId = kInstrument;
            model.AddOrUpdatePreset(multi, folder + "/Morv V/User/User/Split", 3);
            // Small pages in one file, no write-ahead log: an image in memory
            // that damaged bytes can reach everywhere.
            model.GetDatabase()->execute("PRAGMA journal_mode=DELETE");
            model.GetDatabase()->execute("PRAGMA page_size=512");
            model.GetDatabase()->execute("VACUUM");
        }
        mImage = FileContent(path);
        std::filesystem::remove(path);
        void* database = OpenImage();
        void* statement = nullptr;
        mSqlite.prepare(database, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                        &statement, nullptr);
        while (mSqlite.step(statement) == kRow)
            mTables.push_back({reinterpret_cast<const char*>(mSqlite.columnText(statement, 0)), {}});
        mSqlite.finalize(statement);
        for (Table& table : mTables)
        {
            mSqlite.prepare(database, ("SELECT name FROM pragma_table_info('" + table.name + "')").c_str(),
                            -1, &statement, nullptr);
            while (mSqlite.step(statement) == kRow)
                table.columns.emplace_back(reinterpret_cast<const char*>(mSqlite.columnText(statement, 0)));
            mSqlite.finalize(statement);
        }
        mSqlite.close(database);
        if (mTables.empty() || mTables.size() > 48)
            std::abort();
    }

    // The template with the input's edits: each begins with a byte whose top
    // two bits say what it does and whose others choose a table.
    std::string Edited(Reader& input) const
    {
        void* database = OpenImage();
        std::vector<std::pair<uint64_t, std::string>> patches;
        // A few edits reach any row; thousands of them would only make each
        // input slow.
        for (int32_t count = 0; count < kMostEdits && !input.AtEnd(); ++count)
        {
            const uint8_t edit = input.Byte();
            const size_t choice = edit & 63U;
            const Table& table = mTables[choice % mTables.size()];
            switch (edit >> 6U)
            {
            case 0:
            case 1:
            {
                // A row of any values in every column, in place of one with
                // the same key.
                std::string sql = "INSERT OR REPLACE INTO `" + table.name + "` VALUES (";
                for (size_t i = 0; i < table.columns.size(); ++i)
                    sql += i == 0 ? "?" : ",?";
                Run(database, sql + ")", input, table.columns.size(), false);
                break;
            }
            case 2:
            {
                // One value of a row that is there.
                const std::string& column = table.columns[input.Byte() % table.columns.size()];
                Run(database, "UPDATE `" + table.name + "` SET `" + column + "` = ? WHERE rowid = ?", input,
                    1, true);
                break;
            }
            default:
                // Few inputs change the version or damage the file: either
                // only ever leads to the rebuild.
                if (choice < mTables.size())
                    mSqlite.exec(database, ("DROP TABLE `" + table.name + "`").c_str(), nullptr, nullptr,
                                 nullptr);
                else if (choice == kVersionEdit)
                    mSqlite.exec(
                        database,
                        ("PRAGMA user_version = " + std::to_string(static_cast<int32_t>(input.Bytes(4))))
                            .c_str(),
                        nullptr, nullptr, nullptr);
                else if (choice == kBytesEdit)
                {
                    // Bytes of the file itself: its header, a page, a cell.
                    const uint64_t offset = input.Bytes(3);
                    patches.emplace_back(offset, input.Text());
                }
                else
                    Run(database,
                        "DELETE FROM `" + mTables[input.Byte() % mTables.size()].name + "` WHERE rowid = ?",
                        input, 0, true);
            }
        }
        long long size = 0;
        unsigned char* bytes = mSqlite.serialize(database, "main", &size, 0);
        std::string image(reinterpret_cast<const char*>(bytes),
                          bytes == nullptr ? 0 : static_cast<size_t>(size));
        mSqlite.free(bytes);
        mSqlite.close(database);
        // As the browser leaves its files: in write-ahead-log mode.
        if (image.size() > 19)
            image[18] = image[19] = 2;
        for (const auto& [offset, patch] : patches)
            if (!image.empty())
                for (size_t i = 0; i < patch.size(); ++i)
                    image[(offset + i) % image.size()] = patch[i];
        return image;
    }

private:
    static std::string FileContent(const std::string& path)
    {
        std::string content;
        if (FILE* file = std::fopen(path.c_str(), "rb"))
        {
            char buffer[4096];
            size_t count = 0;
            while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                content.append(buffer, count);
            std::fclose(file);
        }
        return content;
    }

    void* OpenImage() const
    {
        void* database = nullptr;
        if (mSqlite.open(":memory:", &database) != 0)
            std::abort();
        auto* copy = static_cast<unsigned char*>(mSqlite.allocate(mImage.size()));
        std::memcpy(copy, mImage.data(), mImage.size());
        if (mSqlite.deserialize(database, "main", copy, static_cast<long long>(mImage.size()),
                                static_cast<long long>(mImage.size()), kOwnedAndResizeable) != 0)
            std::abort();
        return database;
    }

    // Runs sql with its first count "?" bound to the input's values (a tag
    // byte, then the value), then a row id when keyed.
    void Run(void* database, const std::string& sql, Reader& input, size_t count, bool keyed) const
    {
        void* statement = nullptr;
        if (mSqlite.prepare(database, sql.c_str(), -1, &statement, nullptr) != 0)
            return;
        int index = 1;
        for (size_t i = 0; i < count; ++i, ++index)
        {
            switch (input.Byte() % 6)
            {
            case 0:
                mSqlite.bindNull(statement, index);
                break;
            case 1:
                mSqlite.bindInteger(statement, index, static_cast<int8_t>(input.Byte()));
                break;
            case 2:
                mSqlite.bindInteger(statement, index, static_cast<long long>(input.Bytes(8)));
                break;
            case 3:
            {
                const uint64_t bits = input.Bytes(8);
                double value = 0;
                std::memcpy(&value, &bits, sizeof value);
                mSqlite.bindDouble(statement, index, value);
                break;
            }
            case 4:
            {
                const std::string text = input.Text();
                mSqlite.bindText(statement, index, text.data(), static_cast<int>(text.size()), kTransient);
                break;
            }
            default:
            {
                const std::string blob = input.Text();
                mSqlite.bindBlob(statement, index, blob.data(), static_cast<int>(blob.size()), kTransient);
            }
            }
        }
        if (keyed)
            mSqlite.bindInteger(statement, index, static_cast<int8_t>(input.Byte()));
        mSqlite.step(statement);
        mSqlite.finalize(statement);
    }

    Sqlite mSqlite;
    std::string mImage;
    std::vector<Table> mTables;
};

} // namespace

MORV_FUZZ_TARGET(fuzz_preset_database)
{
    static const Brenvik::testing::TempFolder folder;
    static const std::string library = Brenvik::testing::SystemSqliteLibrary();
    // Each model loads the library and lets it go; held here, it stays
    // mapped rather than being loaded and relocated again for every input.
    static void* const held = dlopen(library.c_str(), RTLD_LAZY);
    // SQLite's blocks from the target's own heap, handed over before its
    // first use.
    [[maybe_unused]] static const bool ownHeap = []
    {
        const bool installed = Brenvik::Fuzz::SqliteHeap::Install(held);
        if (!installed)
            std::fprintf(stderr, "SQLite was in use before the target: its blocks stay the sanitizer's\n");
        return installed;
    }();
    static const Template& bank = *new Template(folder.Path(), library);
    const int64_t blocksBefore = Brenvik::Fuzz::SqliteHeap::LiveBlocks();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    Reader input(data, size);
    const bool wholeFile =
        size >= sizeof kFileHeader && std::memcmp(data, kFileHeader, sizeof kFileHeader) == 0;
    const std::string path = folder.Write(
        "db.db3", wholeFile ? std::string(reinterpret_cast<const char*>(data), size) : bank.Edited(input));
    {
        PresetBrowserModel model(path, library, 10);
        model.LoadNameSets();
        Brenvik::JuceBrenvikLib::PresetQueryState state;
        Brenvik::JuceBrenvikLib::PresetQueries queries(model, state);
        queries.GetPresets(Brenvik::JuceBrenvikLib::PresetModeFilter::kBoth, kInstrument);
        queries.GetBankNames(0, /*effectProduct=*/false);
    }
    // What the leak check would say of the input had SQLite's blocks been
    // the sanitizer's.
    if (const int64_t left = Brenvik::Fuzz::SqliteHeap::LeftInUseSince(blocksBefore); left > 0)
    {
        std::fprintf(stderr, "==SqliteHeap== the input left %lld of SQLite's blocks in use\n",
                     static_cast<long long>(left));
        std::abort();
    }
    return 0;
}
