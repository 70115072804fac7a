#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/actions/layout/IAccessibilityLayer.h"

namespace Brenvik::JuceBrenvikLib
{

class AccessibilityLayersManager;

namespace DeclarativeUI
{
class SShared;
}

// One "accessibilitylayer" declaration of the view XML.
struct LayerDescription
{
    std::string name;
    // The widgets of the layer in declaration order.
    std::vector<std::string> componentNames;
    // Empty for a layer declared directly in the actions.
    std::string parentName;
    // Among the nested layers of the parent's declaration, from 0.
    int32_t index = 0;
    // Tab wraps inside the layer while one of its widgets is showing.
    bool keepFocus = false;
};

// A named, ordered group of widgets the Tab key walks through, with nested
// layers walked between its widgets. It follows its widgets' focus to know
// where the walk stands, and takes a destroyed widget out. The manager owns
// every layer and links the tree. Message thread only.
class AccessibilityLayer : public IAccessibilityLayer, public DeclarativeUI::ISmartComponentListener
{
public:
    AccessibilityLayer(AccessibilityLayersManager& manager, const std::string& name,
                       const LayerDescription& description);
    // Leaves its widgets: none keeps pointing at the layer.
    ~AccessibilityLayer() override;

    // Resolves the declared names to built widgets (the root component
    // answers to its own name) and appends them. An unknown name throws.
    void AddChildren(DeclarativeUI::SShared& shared);
    // Inserts widget before position; false for no widget or a position
    // outside 0..children. A widget already in the layer throws.
    bool AddChild(DeclarativeUI::SmartComponent* widget, int32_t position);
    // The next (previous) widget of the walk from where the layer stands,
    // wrapping to the root layer at the top of the tree. The walk moves
    // when a widget actually gains the focus, not here.
    DeclarativeUI::SmartComponent* GetNextComponent(bool forward);

    DeclarativeUI::SmartComponent* GetNextFocusableItem(bool forward) override
    {
        return GetNextComponent(forward);
    }
    IAccessibilityLayersManager* GetLayersManager() const override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentFocusGained(DeclarativeUI::SmartComponent* widget) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* widget) override;

    // Set by the manager while it links the tree.
    void SetParent(AccessibilityLayer* parent) { mParent = parent; }
    void AddSubLayer(AccessibilityLayer* layer) { mSubLayers.push_back(layer); }

    const std::string& GetName() const { return GetListenerName(); }
    AccessibilityLayer* GetParent() const { return mParent; }
    const std::string& GetParentName() const { return mParentName; }
    int32_t GetIndex() const { return mIndex; }
    bool GetKeepFocus() const { return mKeepFocus; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetChildren() const { return mChildren; }
    const std::vector<AccessibilityLayer*>& GetSubLayers() const { return mSubLayers; }
    int32_t GetCurrentChildIndex() const { return mCurrentChildIndex; }
    int32_t GetCurrentSubLayerIndex() const { return mCurrentSubLayerIndex; }

private:
    // The first (forward) or last child; null without children.
    DeclarativeUI::SmartComponent* BoundaryChild(bool forward) const;
    AccessibilityLayer* BoundarySubLayer(bool forward) const;
    bool HasShowingChild() const;
    // Marks the layer to be walked from its start (end) on the next request.
    void MarkEntered()
    {
        mEntered = true;
        mEnterSubLayer = true;
    }

    AccessibilityLayersManager& mManager;
    std::vector<DeclarativeUI::SmartComponent*> mChildren;
    std::vector<AccessibilityLayer*> mSubLayers;
    bool mKeepFocus = false;
    int32_t mIndex = 0;
    std::string mParentName;
    std::vector<std::string> mChildNames;
    AccessibilityLayer* mParent = nullptr;
    int32_t mCurrentSubLayerIndex = 0;
    int32_t mCurrentChildIndex = 0;
    bool mEntered = false;
    bool mEnterSubLayer = false;
};

} // namespace Brenvik::JuceBrenvikLib
