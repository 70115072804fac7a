/*
 * Turns the XML attributes of a browser element into a plain settings struct. Three small readers
 * share the same element, style and constants, and differ only in how a value is treated: as
 * written, with constants expanded, or as a boolean. Optional attributes come with a fallback, so
 * a bare element yields the defaults, while one attribute becomes mandatory as soon as another is
 * set.
 */
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBBrowserSettings.h"

#include <limits>

#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"

namespace Brenvik::JuceBrenvikLib
{

MCBBrowserSettings ReadBrowserSettings(const XmlNode* node, const XmlNode* style, const BasicShared& shared)
{
    MCBBrowserSettings settings;
    const NumericConstants& constants = shared.GetNumericConstants();
    // Texts read this way are kept as written: with a constant ORDER defined, a value of "ORDER"
    // stays "ORDER".
    const auto text = [&](std::string_view name, const std::string& fallback)
    { return XMLUtils::GetAttributeString(name, node, style, fallback); };
    // Use this reader where a layout may name a string constant: with ITEM defined as
    // "RowTemplate", a value of "ITEM" gives "RowTemplate".
    const auto expanded = [&](std::string_view name, const std::string& fallback)
    { return XMLUtils::GetAttributeWithConstants(shared, name, "", node, style, fallback); };
    const auto flag = [&](std::string_view name, bool fallback)
    { return XMLUtils::GetAttributeBool(name, node, style, fallback, constants); };

    // Passing the member as its own fallback keeps the default in one place, the struct's
    // initialiser.
    settings.defaultItem = text("default-item", settings.defaultItem);
    settings.useBrowsingRotation = flag("use-browsing-rotation", settings.useBrowsingRotation);
    settings.preSelection = flag("pre-selection", settings.preSelection);
    settings.closeOnClick = flag("close-on-click", settings.closeOnClick);
    settings.closeOnDoubleClick = flag("close-on-double-click", settings.closeOnDoubleClick);
    settings.closeOnReturn = flag("close-on-return", settings.closeOnReturn);
    settings.closeOnEscape = flag("close-on-escape", settings.closeOnEscape);
    settings.usesFactoryUserPath = flag("uses-factory-user-path", settings.usesFactoryUserPath);
    settings.defaultIsFactory = flag("default-is-factory", settings.defaultIsFactory);
    settings.notifyParamChange = flag("notify-param-change", settings.notifyParamChange);
    settings.randomRestrictionFile = text("random-restriction-file", "");
    MCBDataFileSettings& files = settings.dataFiles;
    files.mergeDelimiter = text("merge-similar-node-delimiter", "");
    files.reorderFile = expanded("reorder-file", "");
    files.regroupFile = text("regroup-and-rename-file", "");
    files.unlistedListFile = text("reorder-unlisted-content", "");
    // The category is demanded only when a list is named; otherwise it is not read and
    // unlistedCategory stays empty.
    if (!files.unlistedListFile.empty())
    {
        const XmlAttribute* category = XMLUtils::GetAttribute("unlisted-content-category", node, style);
        XMLUtils::RequireAttribute(category, __FILE__, __LINE__, "unlisted-content-category", "MCB browser");
        files.unlistedCategory = XMLUtils::GetAttributeString("unlisted-content-category", node, style);
    }
    settings.selectOnClick = flag("select-on-click", settings.selectOnClick);
    settings.dummyItem = text("dummy-item", "");
    settings.zoomableComponent = expanded("zoomable-component", "");
    settings.listContainer = expanded("list-container", "");
    settings.listTemplate = expanded("list-template", "");
    settings.itemTemplate = expanded("item-template", "");
    settings.separatorTemplate = expanded("separator-template", "");
    // The value may be a numeric constant's name: SLIDE defined as 120 gives 120. The limit is the
    // whole range of the field, so it adds no tighter bound of its own.
    settings.animationDurationMs = XMLUtils::GetOptionalAttributeWithMax<uint32_t>(
        "animation-duration-ms", node, style, settings.animationDurationMs, constants,
        std::numeric_limits<uint32_t>::max());
    settings.easing = expanded("easing", settings.easing);
    settings.leafIconText = expanded("leaf-icon-text", "");
    settings.leafIconTextActive = expanded("leaf-icon-text-active", "");
    settings.nodeIconText = expanded("node-icon-text", "");
    settings.nodeIconTextActive = expanded("node-icon-text-active", "");
    return settings;
}

} // namespace Brenvik::JuceBrenvikLib
