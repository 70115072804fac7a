/*
 * Answers whether a preset, bank or preset name is already in the database, the names by an EXISTS
 * query and the preset by its file path.
 */
#include "jucebrenviklib/src/model/PresetDatabase/PresetNameLookups.h"

#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// For queries that give a single 1 or 0. A failed query that delivers no row leaves found empty,
// which counts as no.
bool AnyRow(PresetBrowserModel& model, const std::string& sql, const SqlValues& values)
{
    Database* database = model.GetDatabase();
    if (database == nullptr)
        return false;
    std::string found;
    database->execute(sql, values, SingleTextRowCallback, &found);
    return found == "1";
}

} // namespace

// A preset exists if the model finds a file path for it.
bool PresetExists(PresetBrowserModel& model, const PresetDataId& id, bool checkFactory)
{
    return !model.GetPresetFilePath(id, checkFactory).empty();
}

bool BankExists(PresetBrowserModel& model, const std::string& name)
{
    return AnyRow(model, "SELECT EXISTS (SELECT 1 FROM Packs WHERE name = ?)", {name});
}

bool PresetNameExists(PresetBrowserModel& model, const std::string& name)
{
    return AnyRow(model, "SELECT EXISTS (SELECT 1 FROM Preset_Id WHERE name = ?)", {name});
}

} // namespace Brenvik::JuceBrenvikLib
