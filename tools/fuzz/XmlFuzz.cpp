// XML from files and states: the program's reader reads as RapidXml's own
// parser does (same tree, same rewritten text, same error at the same place)
// for every text within the nesting bound, and never gives a deeper
// document; a document it reads prints and reads back the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "basictools/CException.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLParse.h"
#include "basictools/xml/XMLStringSource.h"
#include "basictools/xml/XMLWriter.h"
#include "basictools/xml/fixtures/XmlParseComparison.h"
#include "tools/fuzz/FuzzTarget.h"

namespace
{

std::string Print(const Brenvik::XmlDocument& document)
{
    std::string text;
    return Brenvik::PrintNode(text, &document, Brenvik::kXmlPrintNoIndenting);
}

// The parser recurses per level: it is only asked about texts the reader
// found shallow enough, well within what the fuzzer's stack holds.
void CompareWithTheParser(const std::string& input, bool fullFlags)
{
    const Brenvik::testing::XmlParseOutcome ours = Brenvik::testing::ParseWithReader(input, fullFlags);
    if (ours.error == Brenvik::kXmlNestingError)
        return;
    if (!(ours == Brenvik::testing::ParseWithRapidXml(input, fullFlags)))
        std::abort();
}

// Levels of elements below node, walked without recursion.
size_t ElementDepth(const Brenvik::XmlNode* node)
{
    size_t deepest = 0;
    size_t depth = 0;
    const Brenvik::XmlNode* current = node->first_node();
    while (current != nullptr)
    {
        if (current->type() == rapidxml::node_element)
            deepest = std::max(deepest, depth + 1);
        if (current->first_node() != nullptr)
        {
            ++depth;
            current = current->first_node();
            continue;
        }
        while (current != nullptr && current->next_sibling() == nullptr)
        {
            current = current->parent() != node ? current->parent() : nullptr;
            depth = current != nullptr ? depth - 1 : depth;
        }
        if (current != nullptr)
            current = current->next_sibling();
    }
    return deepest;
}

} // namespace

MORV_FUZZ_TARGET(fuzz_xml)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const bool fullFlags : {false, true})
    {
        CompareWithTheParser(input, fullFlags);
        std::string printed;
        try
        {
            Brenvik::XMLStringSource source(input, fullFlags);
            if (const Brenvik::XmlNode* root = source.GetRoot();
                root != nullptr && root->first_attribute("version") != nullptr)
            {
                int32_t major = 0, minor = 0, bugfix = 0;
                Brenvik::ReadVersionAttribute(root, major, minor, bugfix);
            }
            if (ElementDepth(&source.GetDocument()) > Brenvik::kMaxXmlNestingDepth)
                std::abort();
            printed = Print(source.GetDocument());
        }
        catch (const Brenvik::CException&)
        {
            continue;
        }
        // No catch here: what the writer wrote must read back.
        Brenvik::XMLStringSource again(printed, fullFlags);
        if (Print(again.GetDocument()) != printed)
            std::abort();
    }
    return 0;
}
