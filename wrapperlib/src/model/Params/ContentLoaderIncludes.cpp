/*
 * Resolves the file an include element names against the XML file being read, parses it on first
 * use and returns the document held in the info's cache. The canonical path is both cache key and
 * output, so different spellings of one file share one document. A missing file, a failed parse or
 * an empty document throws.
 */
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "basictools/CException.h"
#include "basictools/xml/XMLFile.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ContentLoaderHelpers.h"

namespace Brenvik::WrapperLib
{
namespace
{

// False when the file cannot be read or is not well-formed XML.
bool LoadXmlDocument(const std::string& path, ContentLoader::IncludedDocument& loaded)
{
    try
    {
        // rapidxml nodes point into the text they were parsed from, so the text is stored beside
        // the document.
        return LoadXmlFile(path, loaded.mDocument, loaded.mText);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace

XmlDocument* ContentLoader::IncludeXmlFile(const XmlNode* element, SPredefinedInfo& info,
                                           std::string& outPath)
{
    namespace fs = std::filesystem;
    const std::string fileName = ContentXml::RequiredAttribute(element, "filename", __FILE__, __LINE__);
    // An absolute file name replaces the folder of the current file instead of being appended to
    // it.
    const fs::path joined = fs::path(info.mCurrentFile).parent_path() / fileName;

    std::error_code error;
    if (!fs::exists(joined, error) || error)
        BRENVIK_THROW("xml file '" + joined.string() + "' not found.");
    const fs::path canonical = fs::canonical(joined, error);
    if (error)
        BRENVIK_THROW("xml file '" + joined.string() + "' not found.");
    outPath = canonical.string();

    // The lookup creates a null entry, and a failed load leaves it null.
    std::unique_ptr<IncludedDocument>& entry = info.mIncludedDocuments[outPath];
    if (!entry)
    {
        // Only a document that loaded is kept: a later inclusion tries again.
        auto loaded = std::make_unique<IncludedDocument>();
        if (!LoadXmlDocument(outPath, *loaded))
            BRENVIK_THROW("Failed to parse xml file '" + outPath + "'");
        entry = std::move(loaded);
    }
    if (GetIncludedRoot(entry->mDocument) == nullptr)
        BRENVIK_THROW("xml file '" + outPath + "' has no root node.");
    // The document sits on the heap, so the pointer survives growth of the map.
    return &entry->mDocument;
}

XmlNode* ContentLoader::GetIncludedRoot(const XmlDocument& document)
{
    return ContentXml::FirstChildElement(&document);
}

} // namespace Brenvik::WrapperLib
