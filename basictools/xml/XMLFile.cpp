#include "basictools/xml/XMLFile.h"

#include <memory>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/RegularFile.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLParse.h"
#include "basictools/xml/XMLWriter.h"

namespace Brenvik
{

namespace
{

// A zero-terminated copy in the document's pool: the parser measures texts
// whose size is given as 0.
const char* CopyString(XmlDocument& document, std::string_view text)
{
    char* copy = document.allocate_string(nullptr, text.size() + 1);
    text.copy(copy, text.size());
    copy[text.size()] = '\0';
    return copy;
}

std::string_view Attribute(const XmlNode* node, std::string_view name)
{
    const XmlAttribute* attribute = node->first_attribute(name.data(), name.size());
    return ValueOf(attribute);
}

} // namespace

std::string ReadFileContent(const std::string& path, bool* whole)
{
    // Only a regular file: a FIFO or a device in its place would hold the
    // read for good. A larger file than any the program writes is refused
    // unread (a sparse file of gigabytes would cost as much memory).
    std::string content;
    std::string why;
    bool missing = false;
    ShortRead shortRead = ShortRead::kNone;
    const bool read = ReadRegularFile(path, content, kMaxXmlFileBytes, &why, &missing, &shortRead);
    if (whole != nullptr)
        *whole = read && shortRead == ShortRead::kNone;
    if (!read)
    {
        if (!missing)
            BRENVIK_LOG("description", kLogError, "Not read: ", path, ": ", why);
        return content;
    }
    // What was read is kept at the size the file had, its unread tail zero:
    // the parser stops at the first zero.
    if (shortRead == ShortRead::kEndOfFile)
        BRENVIK_LOG("description", kLogError, "Unexpected end of file while reading: ", path);
    else if (shortRead == ShortRead::kError)
        BRENVIK_LOG("description", kLogError, "Error reading: ", path);
    return content;
}

bool LoadXmlFile(const std::string& path, XmlDocument& document, std::string& text, bool fullFlags)
{
    // The document points into the old text, which is about to go.
    document.clear();
    text = ReadFileContent(path);
    if (text.empty())
        return false;
    ParseXmlText(document, text, fullFlags, path);
    return true;
}

bool LoadXmlDocument(const std::string& path, std::unique_ptr<XmlDocumentHolder>& holder, bool fullFlags)
{
    auto fresh = std::make_unique<XmlDocumentHolder>();
    fresh->text = ReadFileContent(path);
    if (fresh->text.empty())
        return false;
    ParseXmlText(fresh->document, fresh->text, fullFlags, path);
    fresh->root = fresh->document.first_node();
    if (fresh->root != nullptr && fresh->root->type() == rapidxml::node_declaration)
        fresh->root = fresh->root->next_sibling();
    holder = std::move(fresh);
    return true;
}

XmlNode* LoadXmlRoot(const std::string& path, XmlDocument& document, std::string& text, bool fullFlags)
{
    if (!LoadXmlFile(path, document, text, fullFlags))
        return nullptr;
    return document.first_node("rootnode", 8);
}

XmlNode* CreateXmlDocument(XmlDocument* document)
{
    if (document == nullptr)
        return nullptr;
    XmlNode* declaration = document->allocate_node(rapidxml::node_declaration);
    declaration->append_attribute(document->allocate_attribute("version", "1.0"));
    declaration->append_attribute(document->allocate_attribute("encoding", "utf-8"));
    document->append_node(declaration);
    XmlNode* root = document->allocate_node(rapidxml::node_element, "rootnode");
    document->append_node(root);
    return root;
}

std::string PrintXmlToString(const XmlDocument* document)
{
    std::string text;
    PrintNode(text, document, 0, 0);
    return text;
}

bool SaveXmlFile(const std::string& path, const XmlDocument* document, std::string* why)
{
    if (document == nullptr)
        return false;
    const std::string text = PrintXmlToString(document);
    return WriteFileAtomically(path, text, why);
}

XmlNode* CloneElement(XmlDocument& document, std::string_view name, XmlNode* parent, const XmlNode* source)
{
    XmlNode* element =
        document.allocate_node(rapidxml::node_element, CopyString(document, name), nullptr, name.size());
    if (parent != nullptr)
        parent->append_node(element);
    if (source == nullptr)
        return element;
    for (const XmlAttribute* attribute = source->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string_view attributeName = NameOf(attribute);
        const std::string_view value = ValueOf(attribute);
        element->append_attribute(document.allocate_attribute(CopyString(document, attributeName),
                                                              CopyString(document, value),
                                                              attributeName.size(), value.size()));
    }
    // Text is not copied: only child elements, which carry the style.
    for (const XmlNode* child = source->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() == rapidxml::node_element)
            CloneElement(document, NameOf(child), element, child);
    }
    return element;
}

std::string GetPredefinedStyleName(const XmlNode* element)
{
    if (element == nullptr)
        return {};
    if (NameOf(element) == "predefined-style")
        return std::string(Attribute(element, "title"));
    return std::string(Attribute(element, "predefined-style"));
}

} // namespace Brenvik
