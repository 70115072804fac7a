/*
 * Checks the find-or-insert helper on a SQLite database in a temporary folder, with a single table
 * made for the purpose.
 */
#include "jucebrenviklib/src/core/SoundStore/StoreCatalogueTables.h"

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::SystemSqliteLibrary;
using testing::TempFolder;

TEST(StoreCatalogueTablesTest, AKeyRowIsFoundOrAddedOnceAndItsValuesStayValues)
{
    TempFolder folder;
    Database database(folder / "store.db3", 1000, SystemSqliteLibrary());
    ASSERT_EQ(database.execute("CREATE TABLE Genres (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE)"), 0);

    // Pasted into the SQL text, this name would end the statement and drop the table; bound, it is
    // stored and found again like any other name.
    const std::string quoted = "Lo-fi'); DROP TABLE Genres; --";
    const std::string first =
        StoreCatalogueTables::GetOrInsertKeyId(database, "Genres", "name", quoted, {{"name", quoted}});
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(StoreCatalogueTables::GetOrInsertKeyId(database, "Genres", "name", quoted, {{"name", quoted}}),
              first);
    // Without columns nothing is added, and no row means no key.
    EXPECT_EQ(StoreCatalogueTables::GetOrInsertKeyId(database, "Genres", "name", "Ambient", {}), "");
    // One row shows that the second call reused the first one's row and that the lookup without
    // columns inserted nothing.
    std::string count;
    database.execute("SELECT COUNT(*) FROM Genres", SingleTextRowCallback, &count);
    EXPECT_EQ(count, "1");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
