/*
 * Finds the element behind a component's title by searching one view file and then, if asked, the
 * files it includes. Each file is tried directly first and then once per loop step, with the
 * loop's variables defined as constants while titles are compared. The caller's holder keeps one
 * document at a time, so loading the next file invalidates every node pointer taken from the one
 * before. A chain of open file paths runs through the recursion and stops include cycles.
 */
#include "jucebrenviklib/src/model/Utils/XMLElementSearch.h"

#include <algorithm>

#include "basictools/CException.h"
#include "basictools/xml/XMLReader.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/Utils/ForLoop.h"

namespace Brenvik::XMLUtils
{

namespace
{

// Included view files nest a few levels at most.
constexpr size_t kMaxElementSearchFileDepth = 32;

void CollectNodesByName(const XmlNode* element, std::string_view name, std::vector<const XmlNode*>& found)
{
    // Added before its children are visited, which gives document order; a match is still
    // descended into, so nested loops are found as well.
    if (NameOf(element) == name)
        found.push_back(element);
    for (const XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
        CollectNodesByName(child, name, found);
}

ResolvedNode ResolveNodeInViewFile(const std::string& folder, const std::string& fileName,
                                   const std::string& title, const std::string& sectionName,
                                   std::unique_ptr<XMLReader>& holder, JuceBrenvikLib::BasicShared& shared,
                                   bool skipThisFile, bool followFileComponents,
                                   std::vector<std::string>& openFiles)
{
    const std::string path = folder + fileName;
    // Only the files on the current include path are compared, so two files may include the same
    // third one. The depth limit also ends long chains that never repeat a path.
    if (std::find(openFiles.begin(), openFiles.end(), path) != openFiles.end() ||
        openFiles.size() >= kMaxElementSearchFileDepth)
    {
        std::string chain;
        for (const std::string& open : openFiles)
            chain += open + " -> ";
        BRENVIK_THROW("View files include each other: " + chain + path);
    }
    // From here on, nodes of the previously held document are gone.
    holder = std::make_unique<XMLReader>(path);
    if (!holder->IsOpened())
        return {};
    const XmlNode* root = holder->GetDocument()->first_node("rootnode");
    if (root == nullptr)
        return {};
    // An empty section name takes the first child whatever it is called.
    const XmlNode* section =
        root->first_node(sectionName.empty() ? nullptr : sectionName.c_str(), sectionName.size());
    const XmlNode* scope = section != nullptr ? section : root;

    if (!skipThisFile)
    {
        // The direct search runs with no loop variable defined, so a title that depends on one
        // can't match its final text yet.
        if (const XmlNode* node = FindNodeByTitle(scope, title, shared))
            return {node, fileName, {}};
        for (const XmlNode* loop : FindNodesByName(scope, "for"))
        {
            ResolvedNode result;
            ForEachLoopStepUntil(loop, shared, true,
                                 [&](const std::vector<ForLoopVariable>& variables)
                                 {
                                     // The whole scope is searched again at each step; after the
                                     // failed direct search, a new match comes from the variables
                                     // of this step.
                                     result.node = FindNodeByTitle(scope, title, shared);
                                     if (result.node == nullptr)
                                         return false;
                                     // Copied at the match, since the variables hold these values
                                     // only during the step. Returning true ends the loop there.
                                     for (const ForLoopVariable& variable : variables)
                                         result.loopValues[variable.name] = variable.current;
                                     return true;
                                 });
            if (result.node != nullptr)
            {
                result.file = fileName;
                return result;
            }
        }
    }
    if (!followFileComponents)
        return {};

    const XmlNode* components = sectionName == "components" ? section : root->first_node("components");
    // Copied out: searching them replaces the document these names live in.
    std::vector<std::string> included;
    if (components != nullptr)
        for (const XmlNode* element : FindNodesByName(components, "xmlfile_component"))
            if (const XmlAttribute* file = element->first_attribute("filename"))
                included.emplace_back(ValueOf(file));
    // This file counts as open only while its includes are searched.
    openFiles.push_back(path);
    // The first pass looks in each included file alone, the second skips those files and follows
    // their own includes. With main including a and b, and a including c, a title present in both
    // b and c is found in b.
    for (const bool deeper : {false, true})
        for (const std::string& file : included)
        {
            ResolvedNode found = ResolveNodeInViewFile(folder, file, title, sectionName, holder, shared,
                                                       deeper, deeper, openFiles);
            if (found.node != nullptr)
            {
                // Popped on the way out so that the caller's chain is as it was.
                openFiles.pop_back();
                return found;
            }
        }
    openFiles.pop_back();
    return {};
}

} // namespace

std::vector<const XmlNode*> FindNodesByName(const XmlNode* element, std::string_view name)
{
    std::vector<const XmlNode*> found;
    if (element != nullptr)
        CollectNodesByName(element, name, found);
    return found;
}

const XmlNode* FindNodeByTitle(const XmlNode* element, std::string_view title,
                               const JuceBrenvikLib::BasicShared& shared)
{
    if (element == nullptr)
        return nullptr;
    const XmlAttribute* attribute = element->first_attribute("title");
    const std::string name = shared.ReplaceConstants(attribute != nullptr ? ValueOf(attribute) : "");
    // The cut comes after substitution, so a colon from a constant's value counts too:
    // "knob:detail" answers to "knob". Without a colon the whole name is compared.
    if (std::string_view(name).substr(0, name.find(':')) == title)
        return element;
    for (const XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
        if (const XmlNode* found = FindNodeByTitle(child, title, shared))
            return found;
    return nullptr;
}

ResolvedNode ResolveNodeTree(const std::string& folder, const std::string& fileName, const std::string& title,
                             const std::string& sectionName, std::unique_ptr<XMLReader>& holder,
                             JuceBrenvikLib::BasicShared& shared, bool skipThisFile,
                             bool followFileComponents)
{
    // Each search starts with an empty chain, so nothing carries over from an earlier call, even
    // one that threw.
    std::vector<std::string> openFiles;
    return ResolveNodeInViewFile(folder, fileName, title, sectionName, holder, shared, skipThisFile,
                                 followFileComponents, openFiles);
}

} // namespace Brenvik::XMLUtils
