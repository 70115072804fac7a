#pragma once

#include <string>
#include <vector>

#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeRules.h"

namespace Brenvik::JuceBrenvikLib
{

class MCBTreeNode;

// The data files and settings with which a browser reshapes its tree after
// each build; file names are relative to the resources folder, and an empty
// text switches its step off.
struct MCBDataFileSettings
{
    std::string mergeDelimiter;
    std::string reorderFile;
    std::string unlistedListFile;
    std::string unlistedCategory;
    std::string regroupFile;
    // While set, reorder lines that remove a child are skipped.
    bool legacyActive = false;
};

// The lines of a text file, split at line feeds only; a file that cannot be
// opened is reported and reads as empty.
std::vector<std::string> ReadDataFileLines(const std::string& path);

// "source;category path;target path" per line.
std::vector<ReorderRule> ReadReorderLeavesFile(const std::string& path, bool legacyActive);
// "category path;target path;prefix" per line.
std::vector<RegroupRule> ReadRegroupAndRenameFile(const std::string& path);

// Merges similar names, then applies the reorder file, gathers the top-level
// categories missing from the list file under the unlisted category, then
// applies the regroup-and-rename file.
void ApplyDataFiles(MCBTreeNode& root, const MCBDataFileSettings& settings,
                    const std::string& resourcesFolder);

} // namespace Brenvik::JuceBrenvikLib
