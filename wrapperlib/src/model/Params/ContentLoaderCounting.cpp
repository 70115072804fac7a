/*
 * Counts the parameters a content tree expands to, replaces block markers in texts by instance
 * numbers, and evaluates data sizes. The count descends recursively through included files, blocks
 * and true conditions, storing a result per visited node in the caller's map. Included constants
 * are added to the shared info along the way, so the order of the walk decides what later
 * expressions can see. Counts and data sizes are held to fixed limits, and values outside them
 * throw.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "basictools/CException.h"
#include "basictools/stlutils/ReplaceVariables.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ContentLoaderHelpers.h"

namespace Brenvik::WrapperLib
{
namespace
{

void CheckParamCount(uint64_t count, const XmlNode* node)
{
    if (count > ContentLoader::kMaxParamCount)
        BRENVIK_THROW("Too many parameters under " + std::string(NameOf(node)) + ": more than " +
                      std::to_string(ContentLoader::kMaxParamCount));
}

} // namespace

// Includes come first because the nbblock and if expressions that follow may use their constants.
// Constants directly under node are not read here, so the caller must have parsed those
// beforehand.
uint64_t ContentLoader::CountParamDescriptors(const XmlNode* node, NodeCounts& counts, SPredefinedInfo& info)
{
    uint64_t total = 0;
    // Every addition is checked against the bound, so the total never wraps.
    const auto add = [&](uint64_t count)
    {
        // Both operands are at most kMaxParamCount here, so the sum is at most twice that when it
        // is checked.
        total += count;
        CheckParamCount(total, node);
    };

    for (const XmlNode* child = ContentXml::FirstChildElement(node, "xmlfile_parameters"); child != nullptr;
         child = ContentXml::NextSiblingElement(child, "xmlfile_parameters"))
    {
        std::string path;
        const XmlDocument* document = IncludeXmlFile(child, info, path);
        IncludedFileScope scope(info, path);
        const XmlNode* root = GetIncludedRoot(*document);
        // The included file's constants hold for the rest of the read.
        ParseConstants(root, info);
        add(CountParamDescriptors(root, counts, info));
    }

    for (const XmlNode* block = ContentXml::FirstChildElement(node, "block"); block != nullptr;
         block = ContentXml::NextSiblingElement(block, "block"))
    {
        int32_t factor = 1;
        if (const XmlAttribute* nbblock = ContentXml::FindAttribute(block, "nbblock"))
        {
            const double value = ContentXml::Evaluate(ValueOf(nbblock), info);
            const std::string blockName(ValueOf(ContentXml::FindAttribute(block, "name")));
            if (!ContentXml::TruncateToInt32(value, factor))
                BRENVIK_THROW("Bad nbblock in block " + blockName + ": " + ContentXml::FormatNumber(value));
            if (factor < 0)
                BRENVIK_THROW("Bad nbblock in block " + blockName + ": " + std::to_string(factor));
        }
        // The content is counted once and then multiplied. If A repeats 3 times and holds one
        // param plus a block of one param repeated twice, A counts 2 + 1 = 3 and adds 9. A factor
        // of 0 still visits the content, so errors inside it are raised.
        const uint64_t count = CountParamDescriptors(block, counts, info);
        // Dividing tests the product before it is formed, and the check for 0 avoids a division by
        // zero. For a factor above the limit the quotient is 0, so even one parameter is refused.
        if (factor != 0 && count > kMaxParamCount / static_cast<uint64_t>(factor))
            CheckParamCount(kMaxParamCount + 1, node);
        add(count * static_cast<uint64_t>(factor));
    }

    uint64_t params = 0;
    for (const XmlNode* param = ContentXml::FirstChildElement(node, "param"); param != nullptr;
         param = ContentXml::NextSiblingElement(param, "param"))
        ++params;
    add(params);

    for (const XmlNode* condition = ContentXml::FirstChildElement(node, "if"); condition != nullptr;
         condition = ContentXml::NextSiblingElement(condition, "if"))
    {
        // A false condition is not entered, so its node and content get no entry in counts.
        if (ContentXml::EvaluateIfConstant(condition, info))
            add(CountParamDescriptors(condition, counts, info));
    }

    counts[node] = total;
    return total;
}

std::string ContentLoader::ReplaceBlockIndexes(const std::string& text, const std::string& sourceName,
                                               int32_t offset)
{
    static constexpr std::string_view kMarker = "IDX_";
    std::string result = text;
    if (result.size() < kMarker.size())
        return result;

    size_t position = result.find(kMarker);
    while (position != std::string::npos)
    {
        const size_t nameStart = position + kMarker.size();
        const size_t nextMarker = result.find(kMarker, nameStart);
        const size_t separator = result.find_first_of(" \t_", nameStart);
        // A missing marker or separator yields npos, the largest size_t, so min falls back on the
        // end of the text. An underscore ends the name, so a marker cannot name a block that
        // contains one.
        const size_t nameEnd = std::min({nextMarker, separator, result.size()});
        const std::string blockName = result.substr(nameStart, nameEnd - nameStart);
        if (blockName.empty())
            BRENVIK_THROW("Empty block name in '" + text + "' for parameter " + sourceName);

        // The block name followed by its instance number, e.g. Osc2 in Osc_Osc2.
        size_t found = sourceName.find(blockName);
        while (found != std::string::npos)
        {
            const size_t after = found + blockName.size();
            if (after < sourceName.size() && std::isdigit(static_cast<unsigned char>(sourceName[after])))
                break;
            found = sourceName.find(blockName, after);
        }
        if (found == std::string::npos)
            BRENVIK_THROW("Couldn't find idx in block " + blockName + " for parameter " + sourceName);

        const size_t digitsStart = found + blockName.size();
        size_t digitsEnd = digitsStart;
        while (digitsEnd < sourceName.size() &&
               std::isdigit(static_cast<unsigned char>(sourceName[digitsEnd])))
            ++digitsEnd;
        int32_t index = 0;
        const char* first = sourceName.data() + digitsStart;
        const char* last = sourceName.data() + digitsEnd;
        // from_chars reports an index beyond int32_t as an error instead of wrapping it.
        if (std::from_chars(first, last, index).ec != std::errc())
            BRENVIK_THROW("Bad block index for parameter " + sourceName + ": " + std::string(first, last));

        // Widening to 64 bits keeps the sum from overflowing at the ends of the int32_t range.
        const std::string replacement = std::to_string(static_cast<int64_t>(index) + offset);
        result.replace(position, kMarker.size() + blockName.size(), replacement);
        position = result.find(kMarker, position + replacement.size());
    }
    return result;
}

size_t ContentLoader::EvaluateDataSize(std::string_view expression, const SPredefinedInfo& info,
                                       const std::string& paramName)
{
    // Truncation runs toward zero, so 2.9 gives 2 and -0.5 passes as 0.
    const double size = std::trunc(ContentXml::Evaluate(expression, info));
    // The negated range also refuses NaN, for which both comparisons are false. It must precede
    // the cast, which is undefined for values size_t cannot hold.
    if (!(size >= 0.0 && size <= static_cast<double>(kMaxDataSize)))
        BRENVIK_THROW("Bad datasize for parameter " + paramName + ": " + ContentXml::FormatNumber(size) +
                      " (from 0 to " + std::to_string(kMaxDataSize) + " bytes)");
    return static_cast<size_t>(size);
}

} // namespace Brenvik::WrapperLib
