#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

class IMCBBrowser;
class MCBBrowserListContainer;

// How a row looks against the column's selection and pre-selection.
enum class ItemDisplayState
{
    Normal = 0,
    PreSelected = 1,
    Selected = 2,
    SelectedPreSelected = 3,
};

// One row of a multi-column browser column: a toggling button that knows
// its column and index, has a pre-selected look and optional sub-menu and
// delete icons copied from its template's children. A declared item is
// never shown; the browser clones it once per column and the column clones
// that once per row. Message thread only.
class IMCBBrowserItem : public Button, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr uint64_t kNoIndex = ~uint64_t{0};
    // How long the pointer rests on a row before its category opens.
    static constexpr int kHoverOpenDelayMs = 150;

    IMCBBrowserItem(const std::string& name, DeclarativeUI::SShared* context, const std::string& displayName);
    ~IMCBBrowserItem() override;

    // Reads "list-names", the button blocks and the pre-selected colours.
    // Throws CException for a missing image or a bad colour.
    virtual void InitFromXML(const XmlNode* node);
    void UpdateAfterChildrenLoading() override;
    // Items send none of the button's first toggle signals.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared&) override {}
    bool keyPressed(const juce::KeyPress&) override { return false; }
    // Rows show their delete icon while the pointer is over them, toggle on
    // the press and report a single click to their browser; a double click
    // chooses the browser's leaf and may close it.
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    // The delete icon's events.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    // The button's attributes and the three pre-selected colours.
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    // A new item copying this one's look; owned by the caller.
    virtual std::unique_ptr<IMCBBrowserItem> Clone(const std::string& displayName) const = 0;
    virtual void SetLabel(const std::string& name) = 0;
    // Places, names (index kNoIndex keeps the template's name) and styles a
    // fresh clone like templ; spacing is the horizontal and vertical gap,
    // columns the rows per line of the column.
    void SetupFromTemplate(const IMCBBrowserItem& templ, uint64_t index, juce::Point<int> spacing,
                           uint64_t columns = 1);
    virtual void AttachDecorations(const IMCBBrowserItem& templ, bool isLeaf, bool isDeletable);
    // The browser's glyphs for the row's kind; an empty text keeps the
    // template's.
    void SetIconTexts(const std::string& icon, const std::string& active);
    virtual void SetSelected(bool selected);
    virtual void SetDisplayState(const IMCBBrowserItem& templ, ItemDisplayState state);
    // The "on" background, as the column's colour slot sets it.
    void SetBackgroundOnColour(juce::Colour colour);

    const std::vector<std::string>& GetListNames() const { return mListNames; }
    const std::string& GetDisplayName() const { return mDisplayName; }
    bool IsSelected() const { return mSelected; }
    bool HasPreSelectedColours() const { return mHasPreSelectedColours; }
    uint64_t GetIndex() const { return mIndex; }
    MCBBrowserListContainer* GetContainer() const { return mContainer; }
    void SetPlace(MCBBrowserListContainer* container, uint64_t index, bool isFactory);
    bool IsFactory() const { return mIsFactory; }
    void SetFactory(bool isFactory) { mIsFactory = isFactory; }
    DeclarativeUI::SmartComponent* GetSubMenuIcon() const { return mSubMenuIcon; }
    DeclarativeUI::SmartComponent* GetDeleteIcon() const { return mDeleteIcon; }
    // Factory rows keep their delete icon off unless sound design unlocks
    // factory content.
    bool IsProtected() const;

protected:
    // Copies of the look: what Clone hands over besides the attributes.
    void CopyItemStateTo(IMCBBrowserItem& copy) const;
    // Applies the on-state colours of record with the button's rules.
    void ApplyOnColours(juce::Colour text, juce::Colour background, juce::Colour border);

    DeclarativeUI::SShared* mContext = nullptr;

    // A hidden child copying templ, named after this row and suffix.
    DeclarativeUI::SmartComponent* CloneDecoration(const std::string& suffix,
                                                   const DeclarativeUI::SmartComponent& templ);

private:
    IMCBBrowser* Browser() const;

    uint64_t mIndex = kNoIndex;
    // Fires once, on the message thread, while the item lives.
    struct HoverTimer : juce::Timer
    {
        std::function<void()> fire;
        void timerCallback() override
        {
            stopTimer();
            if (fire)
                fire();
        }
    };
    HoverTimer mHoverTimer;
    MCBBrowserListContainer* mContainer = nullptr;
    std::string mDisplayName;
    bool mSelected = false;
    DeclarativeUI::SmartComponent* mDeleteIcon = nullptr;
    DeclarativeUI::SmartComponent* mSubMenuIcon = nullptr;
    DeclarativeUI::SmartComponent* mSubMenuIconTemplate = nullptr;
    DeclarativeUI::SmartComponent* mDeleteIconTemplate = nullptr;
    ToggleAttribute mToggleAttributes;
    bool mHasPreSelectedColours = false;
    juce::Colour mTextColourPreSelected{kButtonUnsetArgb};
    juce::Colour mBgColourPreSelected{kButtonUnsetArgb};
    juce::Colour mBorderColourPreSelected{kButtonUnsetArgb};
    bool mIsFactory = true;
    std::vector<std::string> mListNames;
};

// The image and icon names an item conversion file gives the rows, by the
// lower-case display name. Lines are "key;image;icon"; fewer than three
// fields or an empty key leave the line out, the first line of a key wins
// and an empty name stands for the key itself.
struct MCBItemConversion
{
    std::unordered_map<std::string, std::string> imageNames;
    std::unordered_map<std::string, std::string> iconNames;
};
MCBItemConversion ReadItemConversion(std::string_view text);
// A row's key into the conversion: its display name in lower case.
std::string ItemConversionKey(const std::string& displayName);

// The browser's text row ("MCBBrowsertextitem"): its label is the last
// part of the node's display name.
class MCBBrowserItem : public IMCBBrowserItem
{
public:
    using IMCBBrowserItem::IMCBBrowserItem;

    // Throws CException for a missing image or a bad colour.
    static MCBBrowserItem* Create(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    // Also reads the state images' folder and extension, the icon folder,
    // the item conversion file and the default factory icon switch. The
    // folders may name the shared folder as the conversion file does.
    void InitFromXML(const XmlNode* node) override;
    // Finds the "_ItemIcon" and "_SelectedIcon" children and reads the item
    // conversion file (a missing one is no error). Its name may hold
    // "${__SHARED__}" and "${IMG_SHARED_PATH_TARN8}"; another reference
    // throws CException. Without a shared folder nothing is read (logged).
    void UpdateAfterChildrenLoading() override;
    // The row's item icon shows its hover look together with the row.
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    // The item's attributes and the six of its images and icons.
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    // A pre-selected row (on, not selected) shows "img-pre-selected".
    void DrawBackground(juce::Graphics& g) override;
    // The item icon takes the template icon's colours of the state.
    void SetDisplayState(const IMCBBrowserItem& templ, ItemDisplayState state) override;
    std::unique_ptr<IMCBBrowserItem> Clone(const std::string& displayName) const override;
    // The text after the last "/" ("." when the name ends with one).
    void SetLabel(const std::string& name) override;
    // The row's state images (with "image-is-background"), its selected
    // icon and its item icon, named through the conversion file.
    void AttachDecorations(const IMCBBrowserItem& templ, bool isLeaf, bool isDeletable) override;
    // The selected icon shows on a selected row, in place of the item icon.
    void SetSelected(bool selected) override;

    const MCBItemConversion& GetConversion() const { return mConversion; }
    DeclarativeUI::SmartComponent* GetItemIcon() const { return mItemIcon; }
    DeclarativeUI::SmartComponent* GetSelectedIcon() const { return mSelectedIcon; }
    // The image and icon names of this row.
    std::string ImageName() const;
    std::string IconName() const;
    // name with "${__SHARED__}" and "${IMG_SHARED_PATH_TARN8}" expanded;
    // empty (logged) when it names a shared folder there is none of.
    // Throws CException for another reference.
    static std::string ExpandSharedFolderNames(const std::string& name);

private:
    std::string mImageFolder;
    std::string mImageExtension;
    bool mImageIsBackground = false;
    DeclarativeUI::SmartComponent* mSelectedIcon = nullptr;
    DeclarativeUI::SmartComponent* mSelectedIconTemplate = nullptr;
    std::string mIconFolder;
    DeclarativeUI::SmartComponent* mItemIcon = nullptr;
    DeclarativeUI::SmartComponent* mItemIconTemplate = nullptr;
    std::string mItemConversionFile;
    MCBItemConversion mConversion;
    bool mUseDefaultFactoryIcon = true;
};

} // namespace Brenvik::JuceBrenvikLib
