#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik
{
class XMLReader;
namespace JuceBrenvikLib
{
class BasicShared;
}
} // namespace Brenvik

// Finding the element of the view files that built a component, by the
// component's name, with constants substituted and loops evaluated (the
// widget editor's search).
namespace Brenvik::XMLUtils
{

struct ResolvedNode
{
    // Null when nothing matched; lives in the document holder's document.
    const XmlNode* node = nullptr;
    // The view file it was found in.
    std::string file;
    // The variables of the loop that named it, at the match; empty outside
    // loops.
    std::map<std::string, std::string> loopValues;
};

// Searches the file folder + fileName (section sectionName of "rootnode",
// "rootnode" itself when missing) for the element titled title: directly,
// then through each "for" element's steps; with follow, then the files of
// its "xmlfile_component" elements, and after them the files those include.
// Every file loaded replaces holder's document. A file that cannot be read
// gives an empty result; parse, constant and loop errors throw, and so does
// a file that includes itself, directly or not.
ResolvedNode ResolveNodeTree(const std::string& folder, const std::string& fileName, const std::string& title,
                             const std::string& sectionName, std::unique_ptr<XMLReader>& holder,
                             JuceBrenvikLib::BasicShared& shared, bool skipThisFile,
                             bool followFileComponents);

// The first element of the subtree, in document order, whose "title" (with
// constants substituted, cut before any ':') is title; null when none.
const XmlNode* FindNodeByTitle(const XmlNode* element, std::string_view title,
                               const JuceBrenvikLib::BasicShared& shared);

// Every element of the subtree, element included, called name, in document
// order.
std::vector<const XmlNode*> FindNodesByName(const XmlNode* element, std::string_view name);

} // namespace Brenvik::XMLUtils
