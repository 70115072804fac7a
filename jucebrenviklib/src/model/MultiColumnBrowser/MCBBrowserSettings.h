#pragma once

#include <cstdint>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBDataFiles.h"

namespace Brenvik::JuceBrenvikLib
{

class BasicShared;

// The attributes of a multi-column browser element.
struct MCBBrowserSettings
{
    std::string defaultItem;
    // Previous and next wrap inside the parent category.
    bool useBrowsingRotation = false;
    // Navigation moves a pre-selection that a validation turns into the
    // selection.
    bool preSelection = true;
    bool closeOnClick = true;
    bool closeOnDoubleClick = true;
    bool closeOnReturn = true;
    bool closeOnEscape = true;
    bool usesFactoryUserPath = true;
    bool defaultIsFactory = true;
    // Selections write the bound parameters.
    bool notifyParamChange = true;
    bool selectOnClick = true;
    std::string randomRestrictionFile;
    MCBDataFileSettings dataFiles;
    // Category and entry names joined by "//".
    std::string dummyItem;
    std::string zoomableComponent;
    std::string listContainer;
    std::string listTemplate;
    std::string itemTemplate;
    std::string separatorTemplate;
    uint32_t animationDurationMs = 250;
    std::string easing = "InQuad";
    std::string leafIconText;
    std::string leafIconTextActive;
    std::string nodeIconText;
    std::string nodeIconTextActive;
};

// Reads the element's attributes, falling back to its predefined style.
// Throws CException for a bad number, or for "reorder-unlisted-content"
// without "unlisted-content-category".
MCBBrowserSettings ReadBrowserSettings(const XmlNode* node, const XmlNode* style, const BasicShared& shared);

} // namespace Brenvik::JuceBrenvikLib
