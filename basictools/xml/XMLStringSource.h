#pragma once

#include <memory>
#include <string>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik
{

// A document parsed from a text it owns, named "<string>" in error messages.
class XMLStringSource
{
public:
    // Parses text (default flags, or the full set); malformed XML throws the
    // CException of ThrowXmlParseError.
    XMLStringSource(std::string text, bool fullFlags);
    XMLStringSource(const XMLStringSource&) = delete;
    XMLStringSource& operator=(const XMLStringSource&) = delete;

    // The first top-level node, or the one after it when the first is the
    // declaration.
    XmlNode* GetRoot() const { return mRoot; }
    XmlDocument& GetDocument() { return mDocument; }
    const std::string& GetName() const { return mName; }

private:
    std::string mText;
    XmlDocument mDocument;
    XmlNode* mRoot = nullptr;
    std::string mName = "<string>";
};

std::unique_ptr<XMLStringSource> MakeStringInputSource(std::string text, bool fullFlags);

} // namespace Brenvik
