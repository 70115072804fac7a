#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"

// Repetition of elements through "replace" definitions: each repetition gives
// a set of aliases (existing string constants) new texts, and the repeated
// elements are visited once per repetition. "group" children split the
// repeated elements into blocks with their own definitions.
namespace Brenvik::XMLUtils
{

using NodeCallback = std::function<void(const XmlNode*)>;

// Whether the node is an element (not text, a comment or the like).
inline bool IsElement(const XmlNode* node)
{
    return node->type() == rapidxml::node_element;
}

// One repetition: the alias texts and the element whose children they
// apply to (not owned).
struct SAliasMap
{
    std::map<std::string, std::string> aliases;
    const XmlNode* node = nullptr;
};

// The repetitions under container, in production order. Reads the numeric
// constants and the substitution mode of shared, changes nothing.
std::vector<SAliasMap> ReplaceNodeGetListOfAliasMap(const XmlNode* container,
                                                    const JuceBrenvikLib::BasicShared& shared);

// For each repetition, gives its aliases to the string constants (and, with
// publishNumeric, the numeric ones to aliases that read as numbers), then
// calls callback with every child of its element called name (every child
// for an empty name) but "replace". The constants keep the last
// repetition's values.
void ForEachReplacedChildNode(const XmlNode* container, JuceBrenvikLib::BasicShared& shared,
                              std::string_view name, const NodeCallback& callback, bool publishNumeric);

} // namespace Brenvik::XMLUtils
