#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/ResultListStyle.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ISRows.h"

namespace Brenvik::JuceBrenvikLib
{

class Button;
class ZoomableComponent;

// One column of a result list and of its header; the header alone uses the
// widgets, the options and the sort flag.
struct SResultListColumn
{
    Button* sortButton = nullptr;
    Button* selectionButton = nullptr;
    DeclarativeUI::SmartComponent* headerComponent = nullptr;
    bool sortFlag = true;
    int64_t selectedOption = 0;
    std::string label;
    std::vector<std::string> options;
    float widthRatio = 0.5f;
    float insetRatio = 0.0f;
    int justification = juce::Justification::centredLeft;
    int width = 0;
    int x = 0;
    int textX = 0;
    int textWidth = 0;
};

// Column geometry over the width less twice the padding fraction.
void LayoutResultListColumns(std::vector<SResultListColumn>& columns, int width, float paddingX);
// The registered font of that name at height; the default typeface when the
// name is unknown.
juce::Font ResultListFont(const std::string& name, float height);
// A colour slot's text, hexadecimal ARGB; transparent white when it does not
// parse.
juce::Colour ParseResultListColour(const std::string& text);
// The colour with its alpha multiplied by factor, rounded, at most 255.
juce::Colour ResultListScaledAlpha(juce::Colour colour, float factor);

// Registers on owner the colour slot name, which sets owner.*member from its
// text and repaints.
template <typename Owner>
void RegisterResultListColourSlot(Owner& owner, const std::string& name, juce::Colour Owner::*member)
{
    const juce::Component::SafePointer<Owner> self(&owner);
    owner.RegisterSlot(name, e_void_string,
                       std::function<void(const std::string&)>(
                           [self, member](const std::string& text)
                           {
                               if (self == nullptr)
                                   return;
                               self.getComponent()->*member = ParseResultListColour(text);
                               self->repaint();
                           }));
}

// Rows of equal height with text columns, drawn without a component per
// row: selection, hover, keyboard navigation, clicks and double clicks.
// Shown by a zoomable container that names it as its content, the list is as
// tall as its rows and the container scrolls it; elsewhere it scrolls
// itself. Derived lists give the rows. Message thread.
class ResultList : public DeclarativeUI::SmartComponent, public juce::MultiTimer
{
public:
    class ResultListAH : public SmartComponentAH
    {
    public:
        explicit ResultListAH(ResultList& list) : SmartComponentAH(list, juce::AccessibilityRole::listItem) {}
    };

    class IListener
    {
    public:
        virtual ~IListener() = default;
        // kind: 0 double click, 1 click, 2 popup-menu click.
        virtual void OnRowClicked(int /*row*/, int /*kind*/) {}
        virtual void OnDeleteRequested(const std::vector<int>& /*rows*/) {}
        virtual void OnListNotification(int, int, bool) {}
        virtual void OnSelectionChanged(const std::vector<int>& /*selection*/) {}
        // -1 when no row is hovered.
        virtual void OnRowHovered(int /*row*/) {}
    };

    ResultList(const std::string& name, const SResultListInfos& infos, ISRows& rows,
               const std::string& firstRowFont);
    ~ResultList() override;

    void AddListener(IListener* listener) { mResultListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mResultListeners.erase(listener); }
    const std::set<IListener*>& GetResultListeners() const { return mResultListeners; }
    using SmartComponent::AddListener;
    using SmartComponent::RemoveListener;

    // ---- Geometry ----
    // The row height and font size over the view's: the container's width
    // over the designed one.
    float GetSizeScale() const;
    int GetRowHeight() const;
    int GetPadding() const;
    float GetFontHeight() const;
    // The row under y of the list, scrolling included; may be out of range.
    int RowAt(float y) const;
    // Its own scroll offset: 0 inside a zoomable container.
    int GetScrollY() const { return mScrollY; }
    // Inside a zoomable container, moves the container's view.
    void SetScrollY(int y);
    // The container that shows this list as its content; null when none.
    ZoomableComponent* GetZoomable() const;
    // Scrolls so that row lies at least border rows inside the view, by at
    // most maxStep pixels.
    void AutoScroll(int row, int maxStep = std::numeric_limits<int>::max());
    // Rows from first to last (exclusive) meet the view.
    std::pair<int, int> GetVisibleRows() const;
    const std::vector<SResultListColumn>& GetColumns() const { return mColumns; }
    virtual int GetColumnTextWidth(int column) const;

    // ---- Selection ----
    const std::vector<int>& GetSelection() const { return mSelection; }
    virtual void SetSelection(const std::vector<int>& rows, bool scrollTo);
    bool IsRowSelected(int row) const;
    void AddToSelection(int row);
    void RemoveFromSelection(int row);
    void ToggleRowSelection(int row);
    void SelectRangeTo(int row);
    void SelectFirstRow();
    void SetHighlightedRow(int row);
    int GetHighlightedRow() const { return mHighlightedRow; }
    int GetHoveredRow() const { return mHoveredRow; }

    void SetMultipleSelection(bool on) { mMultipleSelection = on; }
    void SetClicksKeepSelection(bool on) { mClicksKeepSelection = on; }
    void SetDeleteKeyEnabled(bool on) { mDeleteKeyEnabled = on; }
    bool IsDeleteKeyEnabled() const { return mDeleteKeyEnabled; }
    void SetPopupClicksAct(bool on) { mPopupClicksAct = on; }
    void SetDragEnabled(bool on) { mDragEnabled = on; }
    // Texts too long for their column scroll on the hovered row: they stand
    // for 500 ms, move left at 20 ms per pixel, stand again and jump back.
    void SetMarqueeEnabled(bool on) { mMarqueeEnabled = on; }
    static constexpr int kMarqueeTimer = 1;
    static constexpr int kMarqueeTickMs = 30;
    static constexpr float kMarqueeDelayMs = 500.0f;
    static constexpr float kMarqueeMsPerPixel = 20.0f;
    int GetMarqueeRow() const { return mMarqueeRow; }
    int GetMarqueeOverflow() const { return mMarqueeOverflow; }
    const std::vector<int>& GetMarqueeOffsets() const { return mMarqueeOffsets; }
    void timerCallback(int timerId) override;

    // ---- Hooks for the derived lists ----
    virtual void HandleRowClick(int kind, int row, int x, const juce::ModifierKeys& mods);
    virtual bool IsRowClickable(int /*row*/) const { return true; }
    virtual void UpdateAccessibleTitle(const std::string& prefix, bool force);
    virtual void NotifySelectionChanged(const std::vector<int>& selection);
    // The text colours of a row that is neither selected nor hovered; as
    // they are in the base.
    virtual void AdjustRowColours(int /*row*/, juce::Colour& /*primary*/, juce::Colour& /*secondary*/) const
    {
    }
    // Starts the container's drag of the dragged rows; nothing in the base.
    virtual void StartDragging(juce::DragAndDropContainer* /*container*/, const juce::Image& /*image*/,
                               juce::Point<int> /*offset*/)
    {
    }
    // The picture of the dragged rows (at most 25) and its offset from the
    // pointer.
    juce::Image CreateDragImage(juce::Point<float> mouseDown, juce::Point<int>& offset) const;
    const std::vector<int>& GetDraggedRows() const { return mDraggedRows; }
    bool IsDragging() const { return mDragging; }

    // ---- Toolkit and builder hooks ----
    void mouseMove(const juce::MouseEvent& e) override;
    // Past 7 pixels, with a drag container above, drags the selection (the
    // row under the pointer joined as a click would) and leaves the
    // selection as it was.
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<ResultListAH>(*this);
    }
    void UpdateAfterChildrenLoading() override { mReady = true; }
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void parentHierarchyChanged() override;
    // In a container the list takes its view's width, which a shown
    // vertical scroll bar narrows.
    void parentSizeChanged() override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

protected:
    // The list's height inside a container: its rows and the trailing ones.
    virtual int GetContentHeight() const;
    // The layout after the rows changed, which scrolls nowhere.
    void LayOutNewRows();
    bool RegisterSlotImpl(const std::string& name) override;
    void NotifyRowClicked(int row, int kind);
    void NotifyDeleteRequested(const std::vector<int>& rows);
    void NotifyRowHovered(int row);
    // The plain click's selection: the row alone, highlight cleared.
    void SelectOnly(int row);
    void RepaintRow(int row);
    // Each overflowing column of row moves by offset, at most to its end.
    void UpdateMarqueeOffsets(int row, int offset);
    int TextOverflow(int row, int column) const;
    // Row backgrounds, separators and column texts of the rows in view.
    void DrawRows(juce::Graphics& g);
    juce::Font ListFont() const { return ResultListFont(mFontName, GetFontHeight()); }

    std::set<IListener*> mResultListeners;
    ISRows& mRowsSource;
    bool mReady = false;
    int64_t mLastClickTime = 0;
    int mLastClickedRow = -1;
    juce::Colour mTextHoverColour;
    juce::Colour mTextActiveColour;
    juce::Colour mTextGreyColour;
    juce::Colour mBgHoverColour;
    juce::Colour mBgActiveColour;
    std::string mFontName;
    std::string mFirstRowFont;
    float mFontSize = 0.0f;
    float mRowHeight = 0.0f;
    float mPaddingX = 0.0f;
    std::string mNonClickableIcon;
    bool mMultipleSelection = true;
    bool mClicksKeepSelection = false;
    bool mDeleteKeyEnabled = true;
    bool mPopupClicksAct = false;
    bool mDragEnabled = false;
    bool mDragging = false;
    std::vector<int> mSelection;
    std::vector<int> mDraggedRows;
    int mHoveredRow = -1;
    int mHighlightedRow = -1;
    int mExtraRows = 1;
    int mScrollY = 0;
    bool mSuppressAutoScroll = false;
    bool mMarqueeEnabled = false;
    float mMarqueeDuration = 0.0f;
    float mMarqueeClock = 0.0f;
    int mMarqueeOverflow = 0;
    int mMarqueeRow = -1;
    std::vector<int> mMarqueeOffsets;
    std::vector<SResultListColumn> mColumns;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mZoomable;

    using VoidSignal = boost::signals2::signal<void()>;
    std::unique_ptr<VoidSignal> mListChangedSignal;
    std::unique_ptr<VoidSignal> mListDoubleClickedSignal;
};

} // namespace Brenvik::JuceBrenvikLib
