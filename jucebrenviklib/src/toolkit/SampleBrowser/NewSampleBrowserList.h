#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserList.h"

namespace Brenvik::JuceBrenvikLib
{

// How the rows of a new sample browser list are drawn, beyond the old
// lists' rows; the list owns it and its rows read it.
struct NewSampleBrowserItemStyle : SampleBrowserItemStyle
{
    juce::Colour backgroundColour{juce::Colours::transparentWhite};
    juce::Colour selectedBackgroundColour{juce::Colours::transparentWhite};
    bool displayIcon = true;
    float itemHeight = 0.0f;
    float fontSize = 14.0f;
    float scale = 1.0f;
    float itemPaddingX = -1.0f;
    float itemPaddingY = -1.0f;
    std::string sampleIcon{"\xee\xa8\x96"}; // U+EA16
    std::string folderIcon{"\xee\xa7\xb2"}; // U+E9F2
};

// One row of the new sample browser's lists: a bank, a sample file or a
// folder. In the plain form it has a remove button (unless locked) and,
// when the style shows icons, a logo: the sample glyph, a bank's locked or
// unlocked glyph, or the folder glyph. The tree form of the folder
// explorer's user area has no remove button but a file or folder glyph
// and, for folders, an open or closed folder glyph. Message thread only.
class NewSampleBrowserItem : public SampleBrowserRow, public MouseEnterGroup
{
public:
    using ItemStyle = NewSampleBrowserItemStyle;

    class Container
    {
    public:
        virtual ~Container() = default;
        virtual void onItemRemoved(NewSampleBrowserItem* item) = 0;
    };

    // name: the full path. locked: no removal (unless in sound design).
    // useBankGlyphs: a plain folder row shows the locked or unlocked bank
    // glyph. clearsSample: choosing the row means no sample. treeForm:
    // the folder explorer's tree look.
    NewSampleBrowserItem(const std::string& name, bool locked, bool useBankGlyphs, const ItemStyle& style,
                         bool clearsSample, bool isFolder, bool treeForm);
    ~NewSampleBrowserItem() override;

    // The text, icons and remove button in colour (its off state dimmed).
    void SetItemTextColour(juce::Colour colour);
    // The list's style, once the row's bounds are set.
    void ApplyStyle(const ItemStyle& style);
    std::optional<juce::Colour> GetRowHoverColour() const { return GetStateColour(StateColour::HoverFill); }

    void SetContainer(Container* container) { mContainer = container; }
    bool IsReadOnly() const { return mReadOnly; }
    bool IsFolder() const { return mIsFolder; }
    // Choosing the row means no sample (the sample list's leading entry).
    bool ClearsSample() const { return mClearsSample; }
    // Folder levels between the row's file and its bank folder.
    uint64_t GetDepth() const { return mDepth; }
    void SetDepth(uint64_t depth) { mDepth = depth; }
    // The folder explorer's tree: whether the folder shows its contents
    // (its folder glyph open or closed), and what a selection asked of it.
    bool IsOpen() const { return mIsOpen; }
    void SetOpen(bool open);
    bool openRequested = false;
    bool closeRequested = false;
    DeclarativeUI::SmartComponent* GetLogo() const { return mLogo.get(); }
    DeclarativeUI::SmartComponent* GetFolderIcon() const { return mFolderIcon.get(); }
    DeclarativeUI::SmartComponent* GetExplorerIcon() const { return mExplorerIcon.get(); }

    void UpdateChildrenBounds() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    bool IsHovered() const override;
    // The remove button shows while the pointer is over the row or its
    // glyphs.
    void OnMouseEnterGroup(const juce::MouseEvent& e) override;
    void OnMouseExitGroup(const juce::MouseEvent& e) override;

private:
    // Where the text starts past the glyphs, for a row height.
    int LeadingWidth(float height) const;

    bool mGroupHovered = false;
    bool mReadOnly;
    bool mClearsSample;
    bool mIsFolder;
    uint64_t mDepth = 0;
    bool mIsOpen = false;
    std::unique_ptr<DeclarativeUI::SmartComponent> mLogo;
    std::unique_ptr<DeclarativeUI::SmartComponent> mFolderIcon;
    std::unique_ptr<DeclarativeUI::SmartComponent> mExplorerIcon;
    Container* mContainer = nullptr;
};

// The common base of the new sample browser's bank, sample and folder
// lists: a column of styled rows inside a scrolling container, one selected
// by its full name, kept in view when the list shows, and removal after the
// user confirmed it. Message thread only.
class NewSampleBrowserList : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ISmartComponentListener,
                             public NewSampleBrowserItem::Container,
                             public SampleBrowserListState
{
public:
    using ItemStyle = NewSampleBrowserItemStyle;

    NewSampleBrowserList(const std::string& name, DeclarativeUI::SShared& shared);
    ~NewSampleBrowserList() override;

    // The row attributes of node, else of its predefined style. Throws
    // CException on a value that does not read.
    void ReadItemStyleAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);
    void Deselect();
    // Chooses the current row again through SelectItem (the cued one where
    // the list cues, row 0 when there is none), then keeps its index as the
    // loaded row's or, without load, as the cued row's.
    void ReselectCurrentItem(bool load);

    void UpdateAfterChildrenLoading() override;
    // Throws std::runtime_error when the message popup or the scrolling
    // container is missing.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics&) override {}
    void focusLost(FocusChangeType cause) override;
    void ShowingChanged(bool showing) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onItemRemoved(NewSampleBrowserItem* item) override;

    // Highlights the row whose full name is name; empty deselects.
    virtual void SelectItemByName(const std::string& name, bool keepCue);
    virtual int64_t GetSelectedIndex(bool) const { return mSelectedIndex; }
    virtual void SetSelectedIndex(int64_t index, bool) { mSelectedIndex = index; }
    virtual int32_t LayoutItems() = 0;
    virtual void Populate(bool readOnly, bool withAdditionalElement) = 0;
    virtual void RemoveItem(const std::string& name) = 0;
    virtual void SelectItem(NewSampleBrowserItem* item, bool load) = 0;
    virtual std::string GetRemovalQuestion(const std::string& name) = 0;
    // The row is about to go: forget any reference to it.
    virtual void ForgetItem(NewSampleBrowserItem*) {}

    const std::vector<std::unique_ptr<NewSampleBrowserItem>>& GetItems() const { return mItems; }
    ItemStyle& GetStyle() { return mStyle; }
    // The rows again from path when it is another folder or when forced:
    // filled only when path exists, placed, and the list as high as they
    // need.
    void SetFolder(const std::string& path, bool force, bool readOnly, bool withAdditionalElement);

protected:
    // Adds a row at the end, listened to; with container, removals reach
    // the list.
    NewSampleBrowserItem& AddItem(std::unique_ptr<NewSampleBrowserItem> item, bool container);
    void ClearItems();
    void PaintItem(NewSampleBrowserItem& item, bool selected);

    std::vector<std::unique_ptr<NewSampleBrowserItem>> mItems;
    ItemStyle mStyle;
};

} // namespace Brenvik::JuceBrenvikLib
