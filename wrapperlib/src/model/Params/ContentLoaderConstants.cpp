/*
 * Reads the constants element of a content node into the two tables of SPredefinedInfo, one for
 * numbers and one for strings. Entries are taken in document order and each value is resolved
 * against what is already stored, so a constant must come after those it uses. An xmlfile entry
 * runs the same reading on another document with the same tables. Bad names, values and duplicates
 * throw, while an unknown element is logged and ends the reading with false.
 */
#include <cctype>
#include <string>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/ReplaceVariables.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ContentLoaderHelpers.h"

namespace Brenvik::WrapperLib
{
namespace
{

// "ignore-if-exists" must be exactly "1" to keep an existing constant.
bool IgnoresExisting(const XmlNode* element)
{
    return ValueOf(ContentXml::FindAttribute(element, "ignore-if-exists")) == "1";
}

void ReadArithmeticConstant(const XmlNode* element, const std::string& name,
                            ContentLoader::SPredefinedInfo& info)
{
    ArithmeticConstants& constants = info.mArithmeticConstants;
    // An ignored duplicate leaves before its value is read, so that value may even be missing or
    // refer to unknown names.
    if (constants.find(name) != constants.end() && IgnoresExisting(element))
        return;
    const std::string expression = ContentXml::RequiredAttribute(element, "value", __FILE__, __LINE__);
    const double value = ContentXml::Evaluate(expression, info);
    // A name must read back as one name in expressions.
    if (ArithmeticExpression::GetFirstToken(name).size() < name.size())
        BRENVIK_THROW("Invalid arithmetic constant name \"" + name + "\": contains reserved characters (" +
                      std::string(ArithmeticExpression::ReservedCharacters) + ")");
    // emplace never overwrites, so a second definition without the flag throws and the first value
    // stays.
    if (!constants.emplace(name, value).second)
        BRENVIK_THROW("Arithmetic constant \"" + name + "\" already exists !");
}

void ReadStringConstant(const XmlNode* element, const std::string& name, ContentLoader::SPredefinedInfo& info)
{
    StringConstantMap& constants = info.mStringConstants;
    if (constants.find(name) != constants.end() && IgnoresExisting(element))
        return;
    const std::string value = stlutils::ReplaceConstantNames(
        ContentXml::RequiredAttribute(element, "value", __FILE__, __LINE__), constants);
    // Names are replaced wherever they occur in texts: one inside another
    // would make the result depend on the order of replacement.
    for (const auto& [other, ignored] : constants)
    {
        // An equal name is also a substring, so this check refuses duplicates as well and the
        // emplace below always inserts.
        if (name.find(other) != std::string::npos || other.find(name) != std::string::npos)
            BRENVIK_THROW("Conflict in constant names (one is a substring of the other): " + name + " vs " +
                          other + " ");
    }
    constants.emplace(name, value);
}

} // namespace

bool ContentLoader::ParseConstants(const XmlNode* node, SPredefinedInfo& info)
{
    const XmlNode* constantsNode = ContentXml::FirstChildElement(node, "constants");
    if (constantsNode == nullptr)
        return true;
    for (const XmlNode* child = ContentXml::FirstChildElement(constantsNode); child != nullptr;
         child = ContentXml::NextSiblingElement(child))
    {
        const std::string_view element = NameOf(child);
        if (element == "xmlfile")
        {
            std::string path;
            XmlDocument* document = IncludeXmlFile(child, info, path);
            // The scope must span the recursive call, because relative file names inside the
            // included document resolve against its path.
            IncludedFileScope scope(info, path);
            // An unsupported entry of the included file is logged there and
            // does not fail this file.
            ParseConstants(GetIncludedRoot(*document), info);
            // An include carries no name, so it has to be handled before the name is required.
            continue;
        }

        const std::string name = ContentXml::RequiredAttribute(child, "name", __FILE__, __LINE__);
        // The cast matters because std::isdigit is undefined for negative char values, which
        // non-ASCII bytes can be.
        if (name.empty() || name[0] == '-' || std::isdigit(static_cast<unsigned char>(name[0])))
            BRENVIK_THROW("Constants can't begin with a '-' or a number: " + name);
        if (element == "double")
        {
            ReadArithmeticConstant(child, name, info);
        }
        else if (element == "string")
        {
            ReadStringConstant(child, name, info);
        }
        else
        {
            BRENVIK_LOG_AT("gui", kLogError, "[XML] Constants Node not supported in param xml: ", element,
                           " title = ", name);
            // Entries after this one are not read, but constants stored before it remain in info.
            return false;
        }
    }
    return true;
}

} // namespace Brenvik::WrapperLib
