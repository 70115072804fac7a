/*
 * Turns semicolon-separated text files into rules and applies them to a browser tree. Each reader
 * takes its lines from ReadDataFileLines, reports and skips those with a wrong field count, and
 * lets RuleFor collect the rest by category. ApplyDataFiles runs the steps in a fixed order, and
 * each one works on the tree the step before it left, so names in a later file must match the
 * already reshaped tree.
 */
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBDataFiles.h"

#include <fstream>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "basictools/files/RegularFileStream.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeNode.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

void ReportIllFormedLine(const std::string& path, const std::string& line)
{
    BRENVIK_LOG("gui", kLogWarning, "File ", path, " has an ill-formed line: ", line);
}

// Joins the lines naming the same category into one rule, in the order of
// their first line.
template <typename Rule>
Rule& RuleFor(std::vector<Rule>& rules, std::unordered_map<std::string, size_t>& byPath,
              const std::string& path)
{
    // emplace leaves an existing entry alone, so the stored index is that of the first line with
    // this path: paths A, B, A give rules 0, 1, 0. The size must be read before the push. The
    // returned reference lasts only until the next rule is added, which is why callers use it at
    // once.
    const auto [entry, added] = byPath.emplace(path, rules.size());
    if (added)
        rules.push_back(Rule{path, {}});
    return rules[entry->second];
}

} // namespace

std::vector<std::string> ReadDataFileLines(const std::string& path)
{
    std::vector<std::string> lines;
    RegularFileStream file(path);
    if (!file.is_open())
    {
        BRENVIK_LOG("gui", kLogWarning, "Unable to open file: ", path);
        return lines;
    }
    std::string line;
    while (std::getline(file, line))
        lines.push_back(line);
    return lines;
}

std::vector<ReorderRule> ReadReorderLeavesFile(const std::string& path, bool legacyActive)
{
    std::vector<ReorderRule> rules;
    std::unordered_map<std::string, size_t> byPath;
    for (const std::string& line : ReadDataFileLines(path))
    {
        std::vector<std::string> fields;
        SplitString(line, fields, ";");
        // Fields past the third are ignored here, whereas the regroup reader rejects them. A blank
        // line has too few fields and is reported too.
        if (fields.size() < 3)
        {
            ReportIllFormedLine(path, line);
            continue;
        }
        // Tested before RuleFor, so a category whose lines are all skipped gets no rule at all.
        if (legacyActive && fields[2] == MCBLegacyTarget)
            continue;
        RuleFor(rules, byPath, fields[1]).moves.push_back({fields[0], fields[2]});
    }
    return rules;
}

std::vector<RegroupRule> ReadRegroupAndRenameFile(const std::string& path)
{
    std::vector<RegroupRule> rules;
    std::unordered_map<std::string, size_t> byPath;
    for (const std::string& line : ReadDataFileLines(path))
    {
        std::vector<std::string> fields;
        SplitString(line, fields, ";");
        if (fields.size() != 3)
        {
            ReportIllFormedLine(path, line);
            continue;
        }
        RuleFor(rules, byPath, fields[0]).moves.push_back({fields[1], fields[2]});
    }
    return rules;
}

void ApplyDataFiles(MCBTreeNode& root, const MCBDataFileSettings& settings,
                    const std::string& resourcesFolder)
{
    const auto pathOf = [&](const std::string& fileName) { return resourcesFolder + "/" + fileName; };
    if (!settings.mergeDelimiter.empty())
    {
        // ForEachNode hands this pointer on to MergeSimilarNodes; settings is const, so a local
        // copy supplies the mutable string.
        std::string delimiter = settings.mergeDelimiter;
        ForEachNode(&root, &delimiter, &MergeSimilarNodes);
    }
    if (!settings.reorderFile.empty())
        ApplyReorderRules(root, ReadReorderLeavesFile(pathOf(settings.reorderFile), settings.legacyActive));
    if (!settings.unlistedListFile.empty())
    {
        const std::vector<std::string> listed = ReadDataFileLines(pathOf(settings.unlistedListFile));
        // The moves are collected first and applied after the loop, because applying them changes
        // root.children while it would still be iterated.
        ReorderRule gather;
        for (const std::unique_ptr<MCBTreeNode>& child : root.children)
        {
            if (child == nullptr)
                continue;
            const std::string_view childName = child->GetName();
            bool isListed = false;
            // The comparison is exact, so case and a trailing carriage return count. A list
            // without any matching name leaves every top-level category unlisted.
            for (const std::string& name : listed)
                isListed = isListed || name == childName;
            // The gathering category is never moved inside itself.
            if (!isListed && childName != settings.unlistedCategory)
                gather.moves.push_back({std::string(childName), settings.unlistedCategory});
        }
        ApplyReorderRules(root, {gather});
    }
    if (!settings.regroupFile.empty())
        ApplyRegroupRules(root, ReadRegroupAndRenameFile(pathOf(settings.regroupFile)));
}

} // namespace Brenvik::JuceBrenvikLib
