/*
 * Turns the layer declarations of the view XML into a linked tree of layers, in two phases.
 * LoadAttributes flattens the nested elements into mDescriptions, one merged entry per name, and
 * at once gives the widgets their texts and fills mShortcuts, so the widgets have to be in
 * shared.mComponents by then. BuildLayers runs once after all loading: it makes the layers from
 * the descriptions, refuses cycles, then attaches widgets, parents and sorted sub-layers. mLayers
 * owns the layers; mRootLayer and the entries in shared.mActions only point at them, so
 * LeaveActionTable has to run while both the manager and shared exist.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/AccessibilityLayersManager.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>
#include <vector>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SimpleFilledComponent.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// The "title" of a layer or widget entry, constants replaced; required.
std::string RequiredLayerEntryTitle(const DeclarativeUI::SShared& shared, const XmlNode* node)
{
    // The check looks at the raw attribute, so a missing title throws here; the second read
    // replaces the constants.
    XMLUtils::RequireAttribute(XMLUtils::GetAttribute("title", node, nullptr), __FILE__, __LINE__, "title");
    return XMLUtils::GetAttributeWithConstants(shared, "title", {}, node, nullptr);
}

// The comparison is exact: "ctrl" in lower case is no modifier and gets logged by
// CheckShortcutTokens.
bool IsShortcutModifierToken(std::string_view token)
{
    return token == "Shift" || token == "Ctrl" || token == "Alt" || token == "Cmd" || token == "Command";
}

// Logs the first token that is neither a modifier nor a single character;
// the shortcut is kept all the same.
void CheckShortcutTokens(const std::string& shortcut)
{
    size_t start = 0;
    while (true)
    {
        // "Ctrl+Shift+A" splits at 4 and 10 into "Ctrl", "Shift" and "A". "Ctrl++" gives "Ctrl"
        // and then an empty token, which is logged. After a trailing '+', start equals the length,
        // where substr still returns an empty string instead of throwing.
        const size_t end = shortcut.find('+', start);
        const std::string token =
            shortcut.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (token.size() != 1 && !IsShortcutModifierToken(token))
        {
            BRENVIK_LOG("common", kLogError, token, " : invalid token while parsing ", shortcut,
                        " as a shorcut string");
            return;
        }
        if (end == std::string::npos)
            return;
        start = end + 1;
    }
}

char ToLowerShortcutCharacter(char c)
{
    // std::tolower is undefined for negative values, which a plain char above 127 can have; hence
    // the cast to unsigned char.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

AccessibilityLayersManager::~AccessibilityLayersManager()
{
    mShortcuts.clear();
    mDescriptions.clear();
    // The root pointer is reset before the layers are destroyed, so a query for the first or last
    // widget made while they go down gets null instead of walking a dying tree.
    mRootLayer = nullptr;
    mLayers.clear();
}

void AccessibilityLayersManager::EnterActionTable(DeclarativeUI::SShared& shared, const std::string& name,
                                                  AccessibilityLayer& layer)
{
    // An action of that name may be connected already: destroying it would
    // leave its connections pointing at nothing, so it stays.
    if (shared.mActions.find(name) != shared.mActions.end())
    {
        BRENVIK_LOG("common", kLogError, "[AccessibilityLayersManager] The layer ", name,
                    " keeps the action of its name; view XML cannot address the layer");
        return;
    }
    // The false in the deleter makes the entry non-owning: mLayers deletes the layer, and an
    // owning entry would delete it a second time.
    shared.mActions.emplace(name, DeclarativeUI::SShared::ActionTable::mapped_type(
                                      &layer, DeclarativeUI::SShared::ActionDeleter(false)));
}

void AccessibilityLayersManager::LeaveActionTable(DeclarativeUI::SShared& shared) const
{
    // The pointer is compared as well as the name, because EnterActionTable may have left another
    // action under a layer's name; that entry stays.
    for (const auto& [name, layer] : mLayers)
        if (const auto found = shared.mActions.find(name);
            found != shared.mActions.end() && found->second.get() == layer.get())
            shared.mActions.erase(found);
}

// A name that is only described, such as a layer declared at the top without being the root, gives
// null too.
AccessibilityLayer* AccessibilityLayersManager::FindLayer(const std::string& name) const
{
    const auto found = mLayers.find(name);
    return found != mLayers.end() ? found->second.get() : nullptr;
}

// Works depth first: nested layers are stored in mDescriptions before the layer that holds them.
// An empty parentName marks a top-level declaration, and the merge at the end depends on that.
void AccessibilityLayersManager::LoadAttributes(const XmlNode* node, const std::string& name,
                                                DeclarativeUI::SShared& shared, const std::string& parentName,
                                                int32_t index)
{
    LayerDescription description;
    description.name = name;
    description.parentName = parentName;
    description.index = index;
    description.keepFocus =
        XMLUtils::GetAttributeBool("keep-focus", node, nullptr, false, shared.mNumericConstants);

    // Counts nested layers only, not widgets: in a layer holding widget m, then Pre, then L, Pre
    // gets index 0 and L index 1. BuildLayers sorts by this index.
    int32_t nestedCount = 0;
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, {},
        [&](const XmlNode* child)
        {
            const std::string_view kind = NameOf(child);
            if (kind == "accessibilitylayer")
            {
                LoadAttributes(child, RequiredLayerEntryTitle(shared, child), shared, name, nestedCount);
                ++nestedCount;
            }
            else if (kind == "smartcomponent")
            {
                LoadWidgetEntry(child, description, shared);
            }
            else
            {
                BRENVIK_THROW("[AccessibilityLayersManager] Unknown node " + std::string(kind) + " ");
            }
        },
        0);

    // A layer may be declared once with its widgets and named again, maybe
    // empty, inside its parent: the widgets come from the first, the place
    // from the second, in either order.
    const auto existing = mDescriptions.find(name);
    if (existing == mDescriptions.end())
    {
        mDescriptions.emplace(name, std::move(description));
    }
    else if (!parentName.empty())
    {
        existing->second.parentName = parentName;
        existing->second.index = index;
    }
    else
    {
        // The parent and index recorded by a nested mention stay untouched. For example, L first
        // seen empty inside "Main Layer" has that parent and index 1; its later top-level
        // declaration adds a, b and c. A keep-focus already recorded is not undone by a
        // declaration without it.
        existing->second.componentNames = std::move(description.componentNames);
        existing->second.name = name;
        existing->second.keepFocus = existing->second.keepFocus || description.keepFocus;
    }
}

void AccessibilityLayersManager::LoadWidgetEntry(const XmlNode* node, LayerDescription& description,
                                                 DeclarativeUI::SShared& shared)
{
    const std::string title = RequiredLayerEntryTitle(shared, node);
    // The name is recorded before the lookup, so an unknown widget still reaches the layer, which
    // then reports it.
    description.componentNames.push_back(title);
    const auto found = shared.mComponents.find(title);
    // The layer reports an unknown name when it is built.
    if (found == shared.mComponents.end() || found->second == nullptr)
        return;
    SmartComponent& widget = *found->second;

    const std::string accessibleName = XMLUtils::GetAttributeWithConstants(shared, "name", {}, node, nullptr);
    const std::string accessibleDescription =
        XMLUtils::GetAttributeWithConstants(shared, "description", {}, node, nullptr);
    std::string help = XMLUtils::GetAttributeWithConstants(shared, "help", {}, node, nullptr);
    // Presence decides, not content: shortcut="" also registers, under the empty key, and a second
    // empty one throws as a duplicate.
    if (XMLUtils::GetAttribute("shortcut", node, nullptr) != nullptr)
    {
        const std::string shortcut =
            XMLUtils::GetAttributeWithConstants(shared, "shortcut", {}, node, nullptr);
        help = "Shortcut: " + shortcut + " . " + help;
        // Only the last character is lowered, so "Ctrl+Shift+A" is stored as "Ctrl+Shift+a", the
        // form MakeShortcutString produces. The modifiers are kept as written, so a declaration
        // has to name them in the order Ctrl, Shift, Alt to be found by a key press.
        std::string key = shortcut;
        if (!key.empty())
            key.back() = ToLowerShortcutCharacter(key.back());
        CheckShortcutTokens(shortcut);
        // The lowered key is compared, so "Ctrl+A" and "Ctrl+a" collide; the message shows the
        // shortcut as written.
        if (mShortcuts.find(key) != mShortcuts.end())
            BRENVIK_THROW("[AccessibilityLayersManager] The shortcut " + shortcut + " is already used ");
        mShortcuts.emplace(key, &widget);
    }
    widget.SetAccessibilityTexts(accessibleName, accessibleDescription, help, false);

    if (auto* list = dynamic_cast<SimpleFilledComponent*>(&widget))
    {
        // Each setter runs only when its attribute is present, so a list without it keeps its own
        // setting.
        if (XMLUtils::GetAttribute("simplefilled-arrow-keys-navigation", node, nullptr) != nullptr)
            list->SetArrowKeysNavigation(XMLUtils::GetAttributeBool(
                "simplefilled-arrow-keys-navigation", node, nullptr, true, shared.mNumericConstants));
        if (XMLUtils::GetAttribute("simplefilled-accessibility-title-end", node, nullptr) != nullptr)
            list->SetAccessibilityTitleEnd(XMLUtils::GetAttributeWithConstants(
                shared, "simplefilled-accessibility-title-end", {}, node, nullptr));
    }
}

void AccessibilityLayersManager::BuildLayers(DeclarativeUI::SShared& shared)
{
    for (const auto& [name, description] : mDescriptions)
    {
        // A layer declared only at the top, other than the root, is a
        // declaration that its parent's nesting picks up; none is made.
        if (description.parentName.empty() && name != mRootLayerName)
            continue;
        auto layer = std::make_unique<AccessibilityLayer>(*this, name, description);
        // mDescriptions holds each name once, so this fires when BuildLayers runs again on the
        // same manager. Checking before EnterActionTable keeps a pointer to the layer destroyed by
        // this throw out of the table.
        if (mLayers.find(name) != mLayers.end())
            BRENVIK_THROW("[AccessibilityLayersManager] The name " + name +
                          " is already taken by an other layer ");
        EnterActionTable(shared, name, *layer);
        mLayers.emplace(name, std::move(layer));
    }

    // A parent chain that comes back to a layer would make every walk of
    // the tree endless.
    for (const auto& [name, layer] : mLayers)
    {
        // With P inside Q and Q inside P, the walk from P inserts Q, then meets P again and
        // throws. A parent that was not built ends the chain.
        std::set<std::string> seen{name};
        for (std::string parent = layer->GetParentName(); !parent.empty();)
        {
            if (!seen.insert(parent).second)
                BRENVIK_THROW("[AccessibilityLayersManager] The layer " + parent + " is nested in itself");
            const AccessibilityLayer* next = FindLayer(parent);
            parent = next != nullptr ? next->GetParentName() : std::string();
        }
    }

    std::map<AccessibilityLayer*, std::vector<AccessibilityLayer*>> groups;
    for (const auto& [name, layer] : mLayers)
    {
        // Runs in a second pass, once every layer exists and the chains are known to end, so
        // FindLayer can resolve a parent whose name sorts later.
        layer->AddChildren(shared);
        if (!layer->GetParentName().empty())
        {
            if (AccessibilityLayer* parent = FindLayer(layer->GetParentName()))
            {
                layer->SetParent(parent);
                groups[parent].push_back(layer.get());
            }
        }
        else
        {
            // Only the layer named mRootLayerName can get here without a parent; the first pass
            // skipped the others.
            mRootLayer = layer.get();
        }
    }
    for (auto& [parent, children] : groups)
    {
        // mLayers iterates in name order, so the children arrive alphabetically: A with index 1
        // before Z with index 0. Sorting by index restores the declared order, Z then A.
        std::stable_sort(children.begin(), children.end(),
                         [](const AccessibilityLayer* a, const AccessibilityLayer* b)
                         { return a->GetIndex() < b->GetIndex(); });
        for (AccessibilityLayer* child : children)
            parent->AddSubLayer(child);
    }
}

// A layer's own widgets win over its sub-layers, in both directions; only a layer without widgets
// is entered further, through its first or last sub-layer.
SmartComponent* AccessibilityLayersManager::GetBoundaryComponent(const AccessibilityLayer* layer,
                                                                 bool forward) const
{
    // Iterative: the depth is that of the declarations.
    while (layer != nullptr)
    {
        const std::vector<SmartComponent*>& children = layer->GetChildren();
        if (!children.empty())
            return forward ? children.front() : children.back();
        const std::vector<AccessibilityLayer*>& subLayers = layer->GetSubLayers();
        if (subLayers.empty())
            return nullptr;
        layer = forward ? subLayers.front() : subLayers.back();
    }
    return nullptr;
}

std::string AccessibilityLayersManager::MakeShortcutString(const int& modifiers, const int& keyCode)
{
    if (keyCode <= 0)
    {
        BRENVIK_LOG("common", kLogError, keyCode, " : Invalid key code, cannot create a shortcut string");
        return {};
    }
    // The fixed order Ctrl, Shift, Alt makes the result comparable with the keys of mShortcuts,
    // whatever order the keys were pressed in.
    std::string shortcut;
    if ((modifiers & juce::ModifierKeys::ctrlModifier) != 0)
        shortcut += "Ctrl+";
    if ((modifiers & juce::ModifierKeys::shiftModifier) != 0)
        shortcut += "Shift+";
    if ((modifiers & juce::ModifierKeys::altModifier) != 0)
        shortcut += "Alt+";
    shortcut += ToLowerShortcutCharacter(static_cast<char>(keyCode & 0xFF));
    return shortcut;
}

std::string AccessibilityLayersManager::GetShortcutText(int keyCode, const juce::ModifierKeys& modifiers)
{
    // The raw flags may also hold mouse button bits; MakeShortcutString tests only the three
    // modifiers and ignores the rest.
    const int flags = modifiers.getRawFlags();
    return MakeShortcutString(flags, keyCode);
}

// Matches exactly, so the text has to come in the form GetShortcutText gives. Null means either an
// unknown shortcut or one whose widget has been destroyed, since the entry itself stays.
SmartComponent* AccessibilityLayersManager::FindShortcutComponent(const std::string& shortcut)
{
    const auto found = mShortcuts.find(shortcut);
    return found != mShortcuts.end() ? found->second.getComponent() : nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
