#pragma once

#include <memory>
#include <string>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik
{

// One XML file read whole, with its root element "rootnode". A missing,
// empty or rootless file is logged and leaves the reader unopened; malformed
// XML throws. Callers test IsOpened (or the root) before use.
class XMLReader
{
public:
    explicit XMLReader(const std::string& path);
    virtual ~XMLReader();
    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;

    bool IsOpened() const { return mOpened; }
    XmlNode* GetRoot() const { return mRoot; }
    XmlDocument* GetDocument() const { return mDocument.get(); }

private:
    bool mOpened = false;
    // The document points into the text (parsed in place).
    std::string mText;
    std::unique_ptr<XmlDocument> mDocument;
    XmlNode* mRoot = nullptr;
};

} // namespace Brenvik
