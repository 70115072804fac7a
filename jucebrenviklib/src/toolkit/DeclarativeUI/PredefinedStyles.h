#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// The predefined styles of a build: the "predefined-styles" elements read
// into the build context's styles table, with inheritance, conditions, loops
// and arrays expanded here, and the styles a file's element declared removed
// again once that file is built. Message thread only.
class PredefinedStyles
{
public:
    // Who reads the view file a "predef-xml-file" element names, and hands
    // its styles back to Read.
    class IStyleFiles
    {
    public:
        virtual ~IStyleFiles() = default;
        virtual void LoadPredefinedStylesXmlFile(const XmlNode* element) = 0;
    };

    PredefinedStyles(SShared& shared, IStyleFiles& files);
    ~PredefinedStyles();
    PredefinedStyles(const PredefinedStyles&) = delete;
    PredefinedStyles& operator=(const PredefinedStyles&) = delete;

    // Reads a "predefined-styles" element; null does nothing. Throws
    // CException.
    void Read(const XmlNode* element);
    // Declares the style of a "predefined-style" element; a title
    // "name:base" inherits the attributes and children of base.
    void AddPredefinedStyle(const XmlNode* element);
    // Removes the styles that this "predefined-styles" element declared
    // (through loops, arrays and inheritance too), not those of the files it
    // named.
    void CleanPredefinedStylesFromNode(const XmlNode* element);
    // Styles point into the build's documents: all go with the main one.
    void Release();

private:
    void ReadChildren(const XmlNode* element);
    // The document that owns the copies of style elements.
    XmlDocument& Copies();

    SShared& mShared;
    IStyleFiles& mFiles;
    std::unique_ptr<XmlDocument> mStyleCopies;
    // The styles that each "predefined-styles" element declared.
    std::map<const XmlNode*, std::vector<std::string>> mDeclaredStyles;
    // The element whose styles are being read.
    const XmlNode* mStylesContainer = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
