/*
 * Reads the mapping-table children of an element, converts each "values" text to floats and hands
 * the result to the descriptors under the table's name. A malformed number throws with the table
 * name and the rest of the text.
 */
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "basictools/CException.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ContentLoaderHelpers.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Numbers separated by commas, blanks and tabs; a trailing "f" as in C
// sources is allowed.
std::vector<float> ParseTableValues(const std::string& name, const std::string& text)
{
    std::vector<float> values;
    size_t position = 0;
    while (position < text.size())
    {
        const char c = text[position];
        // For "1.0f, 2" strtof stops at the "f", which is skipped here along with the comma and
        // the blank.
        if (c == 'f' || c == ',' || c == ' ' || c == '\t')
        {
            ++position;
            continue;
        }
        const char* start = text.c_str() + position;
        char* end = nullptr;
        // strtof sets errno on a range error but does not clear it on success.
        errno = 0;
        const float value = std::strtof(start, &end);
        if (end == start || errno == ERANGE)
            BRENVIK_THROW("mapping-table '" + name +
                          "': Can't convert value to float: " + text.substr(position));
        values.push_back(value);
        // At least one character was consumed, so the loop ends.
        position += static_cast<size_t>(end - start);
    }
    return values;
}

} // namespace

void ContentLoader::ReadMappingTables(const XmlNode* node, SPredefinedInfo& info)
{
    for (const XmlNode* table = ContentXml::FirstChildElement(node, "mapping-table"); table != nullptr;
         table = ContentXml::NextSiblingElement(table, "mapping-table"))
    {
        const std::string name = ContentXml::RequiredAttribute(table, "name", __FILE__, __LINE__);
        const std::string text = ContentXml::RequiredAttribute(table, "values", __FILE__, __LINE__);
        // Parsed even without descriptors, so bad values still throw.
        std::vector<float> values = ParseTableValues(name, text);
        if (info.mDescriptors != nullptr)
            info.mDescriptors->AddCustomMappingTable(name, std::move(values));
    }
}

} // namespace Brenvik::WrapperLib
