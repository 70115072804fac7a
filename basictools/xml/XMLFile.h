#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "basictools/xml/XMLTypes.h"

// Reading, creating and saving whole XML files. A document is parsed in place:
// the text buffer it was loaded from must live as long as the document.
namespace Brenvik
{

// The largest file ReadFileContent reads: the program's own XML files are
// far below it (the engine's parameters take about 0.5 MB).
constexpr size_t kMaxXmlFileBytes = size_t{16} << 20;

// The whole file, or the empty text when it cannot be opened or measured or
// is larger than kMaxXmlFileBytes (then unread). A file that ends early or
// fails a read is logged and gives what was read at the size it had, its
// unread tail zero, with whole (when given) false: such a text is for
// parsing, never to be written back in place of the file.
std::string ReadFileContent(const std::string& path, bool* whole = nullptr);

// Replaces text by the file's content and parses it into document (RapidXml's
// default flags, or with fullFlags also declaration, comments, doctype and
// processing instructions, with closing tags checked). False for an empty or
// missing file; malformed or too deeply nested XML throws the CException of
// ParseXmlText.
bool LoadXmlFile(const std::string& path, XmlDocument& document, std::string& text, bool fullFlags = false);

// One file's text and the document parsed in place from it: the nodes point
// into the text, so both live and go together.
struct XmlDocumentHolder
{
    std::string text;
    XmlDocument document;
    // The first top-level node, or the one after an XML declaration.
    XmlNode* root = nullptr;
};

// Reads and parses the file into a new holder that then replaces holder.
// False, holder kept, for an empty or missing file; malformed XML throws the
// CException of ParseXmlText and keeps holder too.
bool LoadXmlDocument(const std::string& path, std::unique_ptr<XmlDocumentHolder>& holder,
                     bool fullFlags = false);

// LoadXmlFile, then the top-level element "rootnode", or null.
XmlNode* LoadXmlRoot(const std::string& path, XmlDocument& document, std::string& text,
                     bool fullFlags = false);

// Appends the declaration (version 1.0, utf-8) and the element "rootnode" to
// document and returns that element; null without a document.
XmlNode* CreateXmlDocument(XmlDocument* document);

// Prints document into the file at path. The text is printed in memory and
// written to a temporary file renamed over path, so a failed save keeps the
// previous file. False without a document or when writing fails (why then
// says what the system said, or that path is no regular file).
bool SaveXmlFile(const std::string& path, const XmlDocument* document, std::string* why = nullptr);

std::string PrintXmlToString(const XmlDocument* document);

// Appends to parent a new element called name with copies of source's
// attributes, then of its child elements in turn (values and text are not
// copied). All names are copied into document.
XmlNode* CloneElement(XmlDocument& document, std::string_view name, XmlNode* parent, const XmlNode* source);

// The title of a "predefined-style" element, or the "predefined-style"
// attribute of any other element; empty when missing.
std::string GetPredefinedStyleName(const XmlNode* element);

} // namespace Brenvik
