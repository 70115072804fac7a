// XML from files and states: the reader refuses with CException or gives a
// document that the writer prints and the reader reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "basictools/CException.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLStringSource.h"
#include "basictools/xml/XMLWriter.h"

namespace
{

std::string Print(const Brenvik::XmlDocument& document)
{
    std::string text;
    return Brenvik::PrintNode(text, &document, Brenvik::kXmlPrintNoIndenting);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const bool fullFlags : {false, true})
    {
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
