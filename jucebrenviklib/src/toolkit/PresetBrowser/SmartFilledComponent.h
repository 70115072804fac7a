#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "jucebrenviklib/src/toolkit/PresetBrowser/SimpleFilledComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class SmartFilledController;
class ZoomableComponent;

// A filter list view whose items, selection and available names live in
// the filter list it is attached to, so that every view of one list (list,
// grid, home panel) stays in step. Unattached it behaves as the simple
// view. Element "smartfilledcomponent". Message thread only.
class SmartFilledComponent : public SimpleFilledComponent
{
public:
    // Where a clicked item sits in the rows of the view.
    struct ItemRowPlace
    {
        int32_t index = -1;
        bool startsRow = false;
        bool endsRow = false;
        float size = 0.0f;
    };

    SmartFilledComponent(const std::string& name, const SmartFilledComponentStyle& style);

    static SmartFilledComponent* Create(const XmlNode* node, const std::string& name,
                                        DeclarativeUI::SShared& shared);

    void AttachController(SmartFilledController* controller) override { mController = controller; }
    SmartFilledController* GetController() const { return mController; }
    void SetFocusResultsOnClick(bool on) { mFocusResultsOnClick = on; }

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    std::vector<std::string> GetSelectedItems() const override;
    std::vector<std::string> GetItemNames() const override;
    bool IsItemAvailable(const std::string& name) const override;
    bool IsItemSelected(const std::string& name) const override;
    void AddItem(const std::string& name) override;
    void OnItemClicked(DeclarativeUI::SmartComponent* item, const juce::MouseEvent& e) override;
    void SelectItem(int32_t state, const std::string& name, bool extend, bool notify) override;
    void SelectItems(const std::vector<std::string>& names, bool extend, bool notify) override;
    void ClearSelection(bool refilter) override;
    juce::Colour GetItemBackgroundColour(size_t index, bool selected) const override;

    // Asks the list to show the item's information; returns what it passed.
    ItemRowPlace ShowItemInfo(DeclarativeUI::SmartComponent* item);

protected:
    SmartFilledController* mController = nullptr;
    bool mFocusResultsOnClick = false;
};

// A controller-bound view whose trailing add item (" + ") is typed into to
// create a new entry. Element "editablesmartfilledcomponent".
class EditableSmartFilledComponent : public SmartFilledComponent
{
public:
    EditableSmartFilledComponent(const std::string& name, const SmartFilledComponentStyle& style,
                                 int32_t editWidth, juce::Colour editTextColour);

    // Reads "edit-width" and "edit-text-color" besides the style.
    static EditableSmartFilledComponent* Create(const XmlNode* node, const std::string& name,
                                                DeclarativeUI::SShared& shared);

    // An item's toggle state changed; only the add item's counts.
    virtual void OnItemToggled(DeclarativeUI::SmartComponent* item);
    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent* c) override;
};

// Items whose names are image files: each shows its image and takes the
// image's aspect ratio at the item height. Element "smartfilledicon".
class SmartFilledIcon : public SmartFilledComponent
{
public:
    using SmartFilledComponent::SmartFilledComponent;

    static SmartFilledIcon* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);

    void LayoutItem(size_t index) override;
    void ConfigureItem(EditableButton* item, const std::string& name, bool selected, bool available) override;
};

// One item per sound type, each with its subtypes as a list in a scrolling
// panel under the type's title (display-title-out-of-element); Tab moves
// between the types, the arrow keys into the current type's subtypes.
// Element "smartfilledtypes".
class SmartFilledTypes : public SmartFilledComponent
{
public:
    SmartFilledTypes(const std::string& name, const SmartFilledComponentStyle& style);
    ~SmartFilledTypes() override;

    static SmartFilledTypes* Create(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);

    bool keyPressed(const juce::KeyPress& key) override;
    void OnItemFocusGained(DeclarativeUI::SmartComponent* item) override;
    void SetHighlightedIndex(size_t index) override;
    void EnsureItemCount(size_t count) override;
    void LayoutItem(size_t index) override;
    void UpdateLayout() override;
    void ConfigureItem(EditableButton* item, const std::string& name, bool selected, bool available) override;

    // The subtypes of a type item and the panel that shows them; null when
    // the item has none.
    SmartFilledComponent* GetSubtypeList(const EditableButton* item) const;
    ZoomableComponent* GetSubtypePanel(const EditableButton* item) const;
    int32_t GetCurrentTypeIndex() const { return mCurrentTypeIndex; }

private:
    struct SubtypeGroup
    {
        std::unique_ptr<ZoomableComponent> panel;
        SmartFilledComponent* list = nullptr;
    };
    // A tile's height before its subtypes grow it.
    int ItemHeight() const;
    void PlacePanel(EditableButton& item, const DeclarativeUI::SmartComponent& title,
                    SubtypeGroup& group) const;
    void ReleaseGroup(SubtypeGroup& group);
    // The subtype list of the type at index, as the subtypes list knows it.
    FilterListView* GroupViewAt(int32_t index) const;

    int32_t mSubtypePanelWidth = 750;
    SmartFilledComponentStyle mSubtypeStyle;
    int32_t mCurrentTypeIndex = 0;
    // One panel per item, named after the item's current type.
    std::unordered_map<const EditableButton*, SubtypeGroup> mGroups;
};

// Tiles that carry the item's image above its label (bank tiles). Element
// "smartfilledwithimage".
class SmartFilledWithImage : public SmartFilledComponent
{
public:
    SmartFilledWithImage(const std::string& name, const SmartFilledComponentStyle& style,
                         int32_t horizontalPadding, int32_t topPadding, int32_t corner);
    ~SmartFilledWithImage() override;

    // Reads "image-horizontal-padding", "image-top-padding" and
    // "image-corner" besides the style.
    static SmartFilledWithImage* Create(const XmlNode* node, const std::string& name,
                                        DeclarativeUI::SShared& shared);
    // Those three attributes, in that order.
    static std::array<int32_t, 3> ReadImageAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);

    void LayoutItem(size_t index) override;
    void ConfigureItem(EditableButton* item, const std::string& name, bool selected, bool available) override;

    // The image shown in a tile; null when none.
    DeclarativeUI::SmartComponent* GetItemImage(const EditableButton* item) const;

private:
    void PlaceImage(const EditableButton& item, DeclarativeUI::SmartComponent& image) const;
    void PlaceLabel(EditableButton& item) const;

    int32_t mImageHorizontalPadding = 15;
    int32_t mImageTopPadding = 15;
    int32_t mImageCorner = 0;
    // One image per tile, named after the tile's current item.
    std::unordered_map<const EditableButton*, std::unique_ptr<DeclarativeUI::SmartComponent>> mImages;
};

} // namespace Brenvik::JuceBrenvikLib
