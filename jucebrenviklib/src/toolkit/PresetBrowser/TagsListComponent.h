#pragma once

#include <memory>
#include <string>

#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/UserPresetsViewBase.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

class IPresetDragSource;
class PresetBrowserController;

// One row of the tag list: the tag's display name after a dot of its
// colour, filled for the tag the browser shows; in edit mode a switch tells
// whether the tag is offered in the menus.
class TagDetailComponent : public Button
{
public:
    TagDetailComponent(const std::string& componentName, const TagEntry& entry);

    void DrawBackground(juce::Graphics& g) override;

    std::string name;
    std::string displayName;
    std::string colour;
    bool shown = false;
    float margin = 0.0f;
    bool isCurrent = false;
    int iconX = 0;
    bool editMode = false;
    juce::Colour switchColour;
};

// The user's tags under the browser's "Liked Sounds Button": a click shows
// a tag's presets, in edit mode it switches the tag in or out of the
// menus; "Rename" renames it; presets dropped on a row are tagged. Element
// "tagslistcomponent". Message thread only.
class TagsListComponent : public UserPresetsViewBase, public ITagsListView
{
public:
    class TagsListAH : public SmartComponentAH
    {
    public:
        explicit TagsListAH(TagsListComponent& list) : SmartComponentAH(list, juce::AccessibilityRole::group)
        {
        }
    };

    TagsListComponent(const std::string& name, PresetBrowserController& controller);
    ~TagsListComponent() override;

    static TagsListComponent* Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared, PresetBrowserController& controller);

    void UpdateItems(bool rebuild);
    // The rename popup for the row's tag.
    void OpenPopupRenameTag(TagDetailComponent& row);
    // What the rename popup does with a new display name; false with the
    // error text when it refused it.
    bool RenameTag(const std::string& tagName, const std::string& oldDisplayName, const std::string& newText,
                   std::string& error);

    // ITagsListView
    void UpdateTagRows(bool recreate) override { UpdateItems(recreate); }
    void SetHighlightedTagRow(int32_t row, bool highlighted) override;
    void FocusResultList() override;
    juce::Component* GetFavoritesButton() const override { return mLikedButton.getComponent(); }

    bool IsItemSelected(int index) const override;
    // The rows, and the liked presets' button, lit while their presets show.
    void UpdateItemsSelection() override;
    void OnItemClicked(int index) override;
    void OnItemMenuRequested(DeclarativeUI::SmartComponent* item) override;

    bool keyPressed(const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<TagsListAH>(*this);
    }
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    bool onSmartComponentUpDownKeyPressed(DeclarativeUI::SmartComponent* component, bool up) override;
    void onSmartComponentFocusGained(DeclarativeUI::SmartComponent* component) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

private:
    template <typename... Args> void Emit(const std::string& signal, Args&&... args);
    void FocusRow(int index);
    void ClearDragHover();

    int mTagIconX = 0;
    juce::Colour mSwitchColour;
    PresetBrowserController& mController;
    TagsController& mTags;
    juce::Component::SafePointer<juce::Component> mLikedButton;
    int mHighlightedRow = 0;
    bool mHasHighlightedRow = false;
    int mDragHoverRow = -1;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mSelectTag;
    std::unique_ptr<boost::signals2::signal<void()>> mOpenTagsView;
    std::unique_ptr<boost::signals2::signal<void()>> mHideEditButton;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mSetEditButtonText;
    std::unique_ptr<boost::signals2::signal<void()>> mOpenAllSoundsView;
    std::unique_ptr<boost::signals2::signal<void()>> mOpenFavoritesView;
};

} // namespace Brenvik::JuceBrenvikLib
