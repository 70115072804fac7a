#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/actions/layout/AccessibilityLayer.h"
#include "jucebrenviklib/src/toolkit/dialogs/IAccessibilityLayersManager.h"

namespace Brenvik::JuceBrenvikLib
{

// The editor's accessibility layers and keyboard shortcuts. It collects the
// "accessibilitylayer" declarations while the view XML is read, gives the
// declared widgets their accessible texts and shortcuts, and once the whole
// editor is built makes the layers and links them into one tree under the
// root layer "Main Layer". Widget key handling asks it where Tab wraps to
// and which widget a shortcut names. One per builder. Message thread only.
class AccessibilityLayersManager : public IAccessibilityLayersManager
{
public:
    static constexpr const char* kRootLayerName = "Main Layer";

    AccessibilityLayersManager() = default;
    ~AccessibilityLayersManager() override;
    AccessibilityLayersManager(const AccessibilityLayersManager&) = delete;
    AccessibilityLayersManager& operator=(const AccessibilityLayersManager&) = delete;

    // Records one "accessibilitylayer" element named name (its nested
    // layers too) and sets up its widgets' texts and shortcuts. An unknown
    // child element or a shortcut already used throws.
    void LoadAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                        const std::string& parentName, int32_t index);
    // Makes the root layer and every nested layer, gives them their widgets
    // and links the tree; each layer is listed, not owned, among the build's
    // named actions. A name taken twice, an unknown widget or a layer nested
    // in itself throws.
    void BuildLayers(DeclarativeUI::SShared& shared);
    // Takes the layers out of the named actions of shared; the builder calls
    // it before the manager goes.
    void LeaveActionTable(DeclarativeUI::SShared& shared) const;

    // The first (forward) or last widget reachable in layer; null when none.
    DeclarativeUI::SmartComponent* GetBoundaryComponent(const AccessibilityLayer* layer, bool forward) const;
    // The shortcut key of a key press: "Ctrl+", "Shift+", "Alt+" as the
    // modifier bits ask, then the key's character in lower case. Empty (and
    // logged) for a key code of 0 or less.
    static std::string MakeShortcutString(const int& modifiers, const int& keyCode);

    AccessibilityLayer* GetRootLayer() const { return mRootLayer; }
    // Null when no layer has that name.
    AccessibilityLayer* FindLayer(const std::string& name) const;
    const std::map<std::string, LayerDescription>& GetDescriptions() const { return mDescriptions; }

    DeclarativeUI::SmartComponent* GetFirstOrLastComponent(bool first) override
    {
        return GetBoundaryComponent(mRootLayer, first);
    }
    std::string GetShortcutText(int keyCode, const juce::ModifierKeys& modifiers) override;
    DeclarativeUI::SmartComponent* FindShortcutComponent(const std::string& shortcut) override;

private:
    // Lists layer under name among the named actions of shared.
    static void EnterActionTable(DeclarativeUI::SShared& shared, const std::string& name,
                                 AccessibilityLayer& layer);
    // One "smartcomponent" child of a layer declaration.
    void LoadWidgetEntry(const XmlNode* node, LayerDescription& description, DeclarativeUI::SShared& shared);

    std::map<std::string, std::unique_ptr<AccessibilityLayer>> mLayers;
    std::map<std::string, LayerDescription> mDescriptions;
    AccessibilityLayer* mRootLayer = nullptr;
    std::string mRootLayerName = kRootLayerName;
    // A widget destroyed before the editor drops out of the table by itself.
    std::unordered_map<std::string, juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mShortcuts;
};

} // namespace Brenvik::JuceBrenvikLib
