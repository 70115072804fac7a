/*
 * Fills an ActionsContext with the text and numeric constants of a "constants" element, in
 * document order. ParseActionConstants starts an empty list of open files and hands over to
 * ParseConstants, which calls itself for included files with the same context and folder.
 * Constants therefore land in one shared pair of maps, and a later expression can use a number
 * from an earlier include. Errors throw and an unsupported element ends the reading of its file,
 * but constants already added stay in the context.
 */
#include "wrapperlib/src/core/actions/ActionFileParsingHelper.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/model/Params/ContentLoaderHelpers.h"

namespace Brenvik::WrapperLib
{

namespace ActionFileParsingHelper
{

namespace
{

constexpr const char* kSourceFile = "ActionFileParsingHelper";

// Included constants files nest; a file that includes itself, directly or
// through others, is an error rather than an endless recursion.
constexpr size_t kMaxIncludeDepth = 16;

void CheckConstantName(const std::string& name)
{
    if (name.empty() || name.front() == '-' || std::isdigit(static_cast<unsigned char>(name.front())) != 0)
        BRENVIK_THROW("Constants can't begin with a '-' or a number: " + name);
}

void AddStringConstant(ActionsContext& context, const std::string& name, const std::string& value,
                       bool ignoreIfExists)
{
    // The exact match is settled before the substring check: a name contains itself, so an
    // ignorable repeat would otherwise throw as a conflict.
    if (context.mStringConstants.count(name) != 0)
    {
        if (ignoreIfExists)
            return;
        BRENVIK_THROW("String constant " + name + " already exists !");
    }
    // Bare names are replaced wherever they occur, so no name may hold another.
    if (!context.mNewSyntax)
    {
        for (const auto& [existing, unused] : context.mStringConstants)
        {
            // Both directions are tried because either name may come first: with "ab" stored,
            // adding "b" fails, and so does the reverse.
            if (existing.find(name) != std::string::npos || name.find(existing) != std::string::npos)
                BRENVIK_THROW("Conflict in constant names (one is a substring of the other): " + name +
                              " vs " + existing);
        }
    }
    context.mStringConstants.emplace(name, value);
}

void AddDoubleConstant(ActionsContext& context, const std::string& name, double value, bool ignoreIfExists)
{
    if (context.mNumericConstants.count(name) != 0)
    {
        if (ignoreIfExists)
            return;
        BRENVIK_THROW("Double constant " + name + "already exists !");
    }
    context.mNumericConstants.emplace(name, value);
}

// openFiles is the chain of includes being read, not every file seen, so the same file may be
// included twice side by side.
bool ParseConstants(const XmlNode* node, ActionsContext& context, const std::string& folder,
                    std::vector<std::string>& openFiles)
{
    const XMLUtils::FoundNode constants = XMLUtils::FindChildNode(node, "constants");
    if (!constants)
        return true;
    for (const XmlNode* child = constants.node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view kind = NameOf(child);
        if (kind == "xmlfile")
        {
            // Nested includes are resolved against the same folder too, not against the including
            // file's own.
            const std::string path =
                folder + "/" + ContentXml::RequiredAttribute(child, "filename", kSourceFile, __LINE__);
            if (!PathExists(path))
                BRENVIK_THROW("Could not find file " + path);
            std::error_code canonicalError;
            // The canonical form makes "a.xml" and "./a.xml" compare equal, so a cycle that mixes
            // the two spellings is found.
            const std::string key = std::filesystem::weakly_canonical(path, canonicalError).string();
            if (std::find(openFiles.begin(), openFiles.end(), key) != openFiles.end())
                BRENVIK_THROW("Constants file includes itself: " + path);
            // The starting document is not in the list, so 16 includes may be open at once and a
            // 17th throws.
            if (openFiles.size() >= kMaxIncludeDepth)
                BRENVIK_THROW("Too many nested constants files at " + path);
            // rapidxml nodes point into the text they were parsed from, so text and document must
            // both outlive the recursive call.
            std::string text;
            auto document = std::make_unique<XmlDocument>();
            if (!LoadXmlFile(path, *document, text))
                BRENVIK_THROW("Failed to read file " + path);
            const XmlNode* root = document->first_node();
            if (root == nullptr)
                BRENVIK_THROW("File " + path + " has no root node.");
            // An unsupported element ends only the included file's constants.
            // A throw ends the whole read, so only the normal path pops.
            openFiles.push_back(key);
            ParseConstants(root, context, folder, openFiles);
            openFiles.pop_back();
            continue;
        }

        // Read before the kind is checked, so an unsupported element without a name throws instead
        // of returning false.
        const std::string name = ContentXml::RequiredAttribute(child, "name", kSourceFile, __LINE__);
        CheckConstantName(name);
        const XMLUtils::FoundAttribute ignore = XMLUtils::FindAttribute(child, "ignore-if-exists");
        // Only the exact value "1" counts; with "true" a repeat still throws.
        const bool ignoreIfExists = ignore && ValueOf(ignore.attribute) == "1";
        if (kind == "string")
        {
            AddStringConstant(context, name,
                              ContentXml::RequiredAttribute(child, "value", kSourceFile, __LINE__),
                              ignoreIfExists);
            continue;
        }
        if (kind == "double")
        {
            const std::string value = ContentXml::RequiredAttribute(child, "value", kSourceFile, __LINE__);
            // Sees only the numbers in the context so far: after PI = 3.5, "2*PI" gives 7. The
            // value is evaluated even when the name is then ignored as a repeat.
            AddDoubleConstant(context, name, ArithmeticExpression::Evaluate(value, context.mNumericConstants),
                              ignoreIfExists);
            continue;
        }
        BRENVIK_LOG("gui", kLogError, "[XML] Constants Node not supported in param xml: ", kind,
                    " title = ", name);
        return false;
    }
    return true;
}

} // namespace

bool ParseActionConstants(const XmlNode* node, ActionsContext& context, const std::string& folder)
{
    std::vector<std::string> openFiles;
    return ParseConstants(node, context, folder, openFiles);
}

} // namespace ActionFileParsingHelper

} // namespace Brenvik::WrapperLib
