#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class IMCBBrowser;
class IMCBBrowserItem;
class MCBSeparator;

// One column of a multi-column browser ("MCBBrowserlistcontainer"): a
// scrolling list with one slot per row, whose row widgets are made only
// when they come near the view, so a column of thousands of entries costs
// a few dozen widgets. It marks the selected and pre-selected rows, signals
// their texts and passes mouse-enter and keys on to its browser. A
// declared one is the template of the browser's columns. Message thread
// only.
class MCBBrowserListContainer : public ZoomableComponent
{
public:
    static constexpr int64_t kNone = -1;

    MCBBrowserListContainer(const std::string& name, DeclarativeUI::SShared* shared);
    ~MCBBrowserListContainer() override;

    // Throws CException for a "number-of-column" that does not read.
    static MCBBrowserListContainer* Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared);
    // A column copying this one's look; one row per line. Owned by the
    // caller.
    std::unique_ptr<MCBBrowserListContainer> Clone(const std::string& name) const;

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void OnVisibleAreaChanged(const juce::Rectangle<int>& newVisibleArea) override;
    void AutoScroll(int x, int y, int borderThickness, int maximumSpeed) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;

    // Empties the column and prepares count row slots (-3: one fewer than
    // now), making the first screens of rows.
    void SetItemCount(int64_t count);
    // Makes the missing rows of the window around row.
    void CreateRowsAround(uint64_t row);
    void SetSelectedIndex(int64_t row, bool alsoPreSelect);
    void SetPreSelectedIndex(int64_t row);
    // Brings the pre-selected row into view: centred, or a quarter screen
    // ahead in the direction of the move.
    void ScrollToPreSelected(bool centre, bool backward);
    void Open();
    void Close();
    // The "on" background of the template and every row; text as
    // "SetItemsBGActiveColor" takes it.
    void SetItemsBackgroundActiveColour(const std::string& text);

    void SetBrowser(IMCBBrowser* browser, int64_t columnIndex)
    {
        mBrowser = browser;
        mColumnIndex = columnIndex;
    }
    IMCBBrowser* GetBrowser() const { return mBrowser; }
    int64_t GetColumnIndex() const { return mColumnIndex; }
    void SetItemTemplate(std::unique_ptr<IMCBBrowserItem> item);
    IMCBBrowserItem* GetItemTemplate() const { return mItemTemplate.get(); }
    // A vertical separator goes between rows of a line, another between
    // lines.
    void SetSeparatorTemplate(std::unique_ptr<MCBSeparator> separator);
    const MCBSeparator* GetRowSeparatorTemplate() const { return mRowSeparatorTemplate.get(); }
    uint64_t GetNumberOfColumns() const { return mNumberOfColumns; }
    int64_t GetSelectedIndex() const { return mSelectedIndex; }
    int64_t GetPreSelectedIndex() const { return mPreSelectedIndex; }
    uint64_t GetSlotCount() const { return mItems.size(); }
    // The row widget of slot row, null while it is not made.
    IMCBBrowserItem* GetItem(uint64_t row) const;
    const MCBSeparator* GetSeparatorBefore(uint64_t row) const;
    int RowPitch() const;

private:
    void ClearRows();
    void DrawRow(int64_t row, int state);
    bool IsSlot(int64_t row) const { return row >= 0 && static_cast<uint64_t>(row) < mItems.size(); }
    int RowHeight() const;
    int RowWidth() const;
    int SeparatorHeight() const;
    int ColumnSeparatorWidth() const;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

    using TextSignal = boost::signals2::signal<void(const std::string&)>;

    DeclarativeUI::SShared* mShared = nullptr;
    SmartComponent* mRowArea = nullptr;
    IMCBBrowser* mBrowser = nullptr;
    std::unique_ptr<IMCBBrowserItem> mItemTemplate;
    std::unique_ptr<MCBSeparator> mRowSeparatorTemplate;
    std::unique_ptr<MCBSeparator> mColumnSeparatorTemplate;
    uint64_t mNumberOfColumns = 1;
    int64_t mSelectedIndex = kNone;
    int64_t mPreSelectedIndex = kNone;
    int64_t mColumnIndex = kNone;
    // One slot per row; null until the row is made. The rows and
    // separators are children of the content.
    std::vector<std::unique_ptr<IMCBBrowserItem>> mItems;
    std::vector<std::unique_ptr<MCBSeparator>> mSeparators;
    std::unique_ptr<TextSignal> mPreSelectedItemTextSignal;
    std::unique_ptr<TextSignal> mSelectedItemTextSignal;
};

} // namespace Brenvik::JuceBrenvikLib
