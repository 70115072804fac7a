/*
 * Draws a table of rows from a row source and turns mouse and keys into selection changes and row
 * clicks for its listeners. It works in two modes: alone it scrolls itself by an offset, while
 * inside a matching zoomable container it grows to the height of its rows and the container's
 * viewport scrolls it. Layout, hit testing and drawing all build on GetRowHeight, which follows
 * the width scale. The selection keeps the order in which rows were picked, and its last entry is
 * where range selection, arrow keys and the accessible title start from.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/ResultList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basictools/CSingleton.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// Only the upper end is held, so the factor must not be negative. Opaque 255 at 0.1 gives 25.5,
// which rounds to 26.
juce::Colour ResultListScaledAlpha(juce::Colour colour, float factor)
{
    const int alpha = std::min(255, static_cast<int>(std::lround(colour.getAlpha() * factor)));
    return colour.withAlpha(static_cast<juce::uint8>(alpha));
}

// Every ratio is of the width between the two paddings. At width 400 and padding 0.125 each side
// takes 50 and 300 stay usable. A column of ratio 0.5 with an inset of 0.25 is then 150 wide, its
// text starts at 125 and has 75, and the next column starts at 200. Truncation may leave a few
// pixels over at the right.
void LayoutResultListColumns(std::vector<SResultListColumn>& columns, int width, float paddingX)
{
    const int padding = static_cast<int>(static_cast<float>(width) * paddingX);
    const int usable = width - 2 * padding;
    int x = padding;
    for (SResultListColumn& column : columns)
    {
        column.width = static_cast<int>(column.widthRatio * static_cast<float>(usable));
        const int inset = static_cast<int>(column.insetRatio * static_cast<float>(usable));
        column.x = x;
        column.textX = x + inset;
        column.textWidth = column.width - inset;
        x += column.width;
    }
}

ResultList::ResultList(const std::string& name, const SResultListInfos& infos, ISRows& rows,
                       const std::string& firstRowFont)
    : SmartComponent(name), mRowsSource(rows), mTextHoverColour(infos.textHoverColour),
      mTextActiveColour(infos.textActiveColour), mTextGreyColour(infos.textGreyColour),
      mBgHoverColour(infos.bgHoverColour), mBgActiveColour(infos.bgActiveColour), mFontName(infos.font),
      mFirstRowFont(firstRowFont), mFontSize(infos.fontSize), mRowHeight(infos.rowHeight),
      mPaddingX(infos.paddingX), mNonClickableIcon(infos.nonClickableIcon)
{
    setWantsKeyboardFocus(true);
    EnsureSignal(mListChangedSignal, "ListChanged", e_void_void);
    EnsureSignal(mListDoubleClickedSignal, "ListDoubleClicked", e_void_void);
    // Makes the three colours settable from outside by slot name. RegisterSlotImpl has to know
    // each name listed here; others would go on to the base class.
    for (const char* slot : {"SetTextHoverColor", "SetTextActiveColor", "SetBgActiveColor"})
        RegisterSlotImpl(slot);
}

ResultList::~ResultList() = default;

juce::Font ResultListFont(const std::string& name, float height)
{
    juce::Font font;
    try
    {
        font = CSingleton<AFont>::GetInstance()->GetFont(name);
    }
    catch (const std::exception&)
    {
        // An unknown font name draws in the toolkit's default typeface.
    }
    // At least one pixel high, even when the scale brings the size down to zero.
    return font.withHeight(std::max(1.0f, height));
}

juce::Colour ParseResultListColour(const std::string& text)
{
    try
    {
        // The digits are read as hexadecimal alpha, red, green, blue, so the alpha has to be
        // written out: "FFFF0000" is opaque red, but "FF0000" has alpha 0 and draws nothing. Text
        // that does not start with a number throws and gives transparent white.
        return juce::Colour(static_cast<juce::uint32>(std::stoul(text, nullptr, 16) & 0xFFFFFFFFul));
    }
    catch (const std::exception&)
    {
        return juce::Colours::transparentWhite;
    }
}

bool ResultList::RegisterSlotImpl(const std::string& name)
{
    // A pointer to member lets one registration serve all three colours. A new colour slot needs
    // its name both here and in the constructor's list.
    juce::Colour ResultList::*member = name == "SetTextHoverColor"    ? &ResultList::mTextHoverColour
                                       : name == "SetTextActiveColor" ? &ResultList::mTextActiveColour
                                       : name == "SetBgActiveColor"   ? &ResultList::mBgActiveColour
                                                                      : nullptr;
    if (member == nullptr)
        return SmartComponent::RegisterSlotImpl(name);
    RegisterResultListColourSlot(*this, name, member);
    return true;
}

// ---- Geometry ----

float ResultList::GetSizeScale() const
{
    // In a container the rows scale with its view's whole width: the list's
    // own width loses the scroll bar's, which comes and goes with the rows'
    // height, and rows sized by it could bring the bar back and forth.
    int width = getWidth();
    if (ZoomableComponent* zoomable = GetZoomable();
        zoomable != nullptr && zoomable->GetViewport().getWidth() > 0)
        width = zoomable->GetViewport().getWidth();
    // Without a design width the current width stands in, which makes the scale 1. A design width
    // of 200 shown at 300 gives 1.5, so rows of 20 become 30 high.
    const int designWidth = GetXmlBounds().getWidth() > 0 ? GetXmlBounds().getWidth() : width;
    return designWidth > 0 ? static_cast<float>(width) / static_cast<float>(designWidth) : 1.0f;
}

int ResultList::GetRowHeight() const
{
    // Truncated, so a very small scale can give 0. Code that divides by the height or draws with
    // it has to check for that first.
    return static_cast<int>(mRowHeight * GetSizeScale());
}

int ResultList::GetPadding() const
{
    return static_cast<int>(static_cast<float>(getWidth()) * mPaddingX);
}

float ResultList::GetFontHeight() const
{
    return mFontSize * GetSizeScale();
}

// Gives -1 above the rows or without a row height, but has no upper limit: callers compare the
// result with the row count themselves. With rows of 20 and an offset of 30, y 45 falls into 75 /
// 20 = row 3.
int ResultList::RowAt(float y) const
{
    const int h = GetRowHeight();
    if (h <= 0)
        return -1;
    const int position = static_cast<int>(y) + mScrollY;
    return position < 0 ? -1 : position / h;
}

// Null means that the list scrolls itself. The other methods choose their mode by this result.
ZoomableComponent* ResultList::GetZoomable() const
{
    return dynamic_cast<ZoomableComponent*>(mZoomable.getComponent());
}

void ResultList::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    // The container's viewport holds the list, so the container is an
    // ancestor, not the parent.
    auto* zoomable = findParentComponentOfClass<ZoomableComponent>();
    // The container has to name this list and also hold it as content, so a list nested deeper
    // does not attach itself. A container that is already attached ends here too, which makes
    // repeated calls harmless.
    if (zoomable == nullptr || zoomable->GetAttachedName() != getName().toStdString() ||
        zoomable->GetContent() != this || mZoomable == zoomable)
        return;
    mZoomable = zoomable;
    // In a container the viewport moves the whole component. An offset left from before would
    // shift the rows a second time.
    mScrollY = 0;
    UpdateChildrenBounds();
}

void ResultList::parentSizeChanged()
{
    SmartComponent::parentSizeChanged();
    // Acts only on a changed width, because the height is the list's own business in a container.
    if (GetZoomable() != nullptr && getParentWidth() > 0 && getParentWidth() != getWidth())
        UpdateChildrenBounds();
}

void ResultList::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    SmartComponent::InitAfterAllGUILoaded(shared);
    // Looks for the container again, since its attached name or content could have been set after
    // the parents last changed.
    parentHierarchyChanged();
}

void ResultList::SetScrollY(int y)
{
    if (ZoomableComponent* zoomable = GetZoomable())
    {
        BrenvikViewport& viewport = zoomable->GetViewport();
        // The viewport holds the position in this mode, and mScrollY stays as it is.
        viewport.setViewPosition(viewport.getViewPositionX(), std::max(0, y));
        return;
    }
    const int content = GetRowHeight() * (mRowsSource.GetRowCount() + mExtraRows);
    // The inner max keeps the upper limit from falling below 0 when all rows fit. With 200 of
    // content in a height of 120 the offset may go from 0 to 80.
    const int limited = std::clamp(y, 0, std::max(0, content - getHeight()));
    if (limited == mScrollY)
        return;
    mScrollY = limited;
    repaint();
}

// Moves the view towards a row by at most maxStep pixels, so repeated calls with a small step
// glide. Does nothing before the list has a size.
void ResultList::AutoScroll(int row, int maxStep)
{
    const int h = GetRowHeight();
    if (h <= 0 || getHeight() <= 0)
        return;
    // A row outside the list means the top, so callers may pass 0 or a stale row without a check.
    const int y = row >= 0 && row < mRowsSource.GetRowCount() + mExtraRows ? row * h : 0;
    if (ZoomableComponent* zoomable = GetZoomable())
    {
        zoomable->AutoScroll(0, y, 3 * h, maxStep);
        return;
    }
    // A border of up to three rows, less when the view is short.
    const int border = std::min(3 * h, std::max(0, (getHeight() - h) / 2));
    // With rows of 20 in a height of 200 the border is 60. Row 12 at y 240 ends at 260, beyond
    // 140, so the offset wanted is 260 - 200 + 60 = 120. A step of 30 from offset 0 stops at 30.
    const int step = std::max(0, maxStep);
    if (y < mScrollY + border)
        SetScrollY(std::max(y - border, mScrollY - step));
    else if (y + h > mScrollY + getHeight() - border)
        SetScrollY(std::min(y + h - getHeight() + border, mScrollY + step));
}

// Returns a half-open range: the second number is one past the last row to draw. It never runs
// past the source's rows, so drawing can ask for each cell in it.
std::pair<int, int> ResultList::GetVisibleRows() const
{
    const int h = GetRowHeight();
    const int count = mRowsSource.GetRowCount();
    if (h <= 0)
        return {0, 0};
    if (ZoomableComponent* zoomable = GetZoomable())
    {
        // The rows of the container's view, one more on either side.
        const BrenvikViewport& viewport = zoomable->GetViewport();
        const int n = count + mExtraRows;
        const int a = viewport.getViewPositionY() / h;
        const int b = (viewport.getViewPositionY() + viewport.getViewHeight() - 1) / h;
        const int first = std::clamp(a >= 0 && a < n ? a - 1 : 0, 0, count);
        // A view taller than its rows shows them all to the last.
        const int last = b >= 0 ? std::min(b + 1, count) : 0;
        return {first, std::max(first, last)};
    }
    const int first = std::clamp(mScrollY / h - 1, 0, count);
    const int last = std::clamp((mScrollY + getHeight() - 1) / h + 2, 0, count);
    return {first, std::max(first, last)};
}

int ResultList::GetColumnTextWidth(int column) const
{
    return column >= 0 && static_cast<size_t>(column) < mColumns.size()
               ? mColumns[static_cast<size_t>(column)].textWidth
               : 0;
}

int ResultList::GetContentHeight() const
{
    // An empty list still takes the height of one row.
    return GetRowHeight() * std::max(1, mRowsSource.GetRowCount() + mExtraRows);
}

// The order matters: the size comes first, because row height and scroll limits depend on it, and
// the columns are laid out last from the final width.
void ResultList::UpdateChildrenBounds()
{
    // In a container the list is as tall as its rows and one trailing row,
    // and as wide as the view beside the scroll bar: the viewport answers a
    // new height by resizing its view, which comes back here.
    if (GetZoomable() != nullptr)
        setSize(getParentWidth() > 0 ? getParentWidth() : getWidth(), GetContentHeight());
    SmartComponent::UpdateChildrenBounds();
    // Passing the current offset back in applies the limits again, as fewer rows or a taller view
    // may have put it out of range.
    if (GetZoomable() == nullptr)
        SetScrollY(mScrollY);
    // A resize keeps the first selected row, or the top, in view; new rows
    // leave the view where the user put it.
    if (!mSuppressAutoScroll)
        AutoScroll(mSelection.empty() ? 0 : mSelection.front());
    LayoutResultListColumns(mColumns, getWidth(), mPaddingX);
}

void ResultList::LayOutNewRows()
{
    // The old value is put back instead of false, so a call made while scrolling is already
    // suppressed does not switch it on again.
    const bool suppressed = mSuppressAutoScroll;
    mSuppressAutoScroll = true;
    UpdateChildrenBounds();
    mSuppressAutoScroll = suppressed;
}

// ---- Selection ----

bool ResultList::IsRowSelected(int row) const
{
    return std::find(mSelection.begin(), mSelection.end(), row) != mSelection.end();
}

void ResultList::SetSelection(const std::vector<int>& rows, bool scrollTo)
{
    // Scrolls for a single row or for none, which means the top. Several rows, or the one row that
    // is selected already, leave the view where it is.
    if (scrollTo && rows.size() <= 1 && !(rows.size() == 1 && mSelection == rows))
        AutoScroll(rows.empty() ? 0 : rows.front());
    mSelection = rows;
    // A real selection replaces the highlight; an empty one lets it stand.
    if (!rows.empty())
        mHighlightedRow = -1;
    NotifySelectionChanged(mSelection);
    repaint();
}

// Does not tell the listeners, so callers that need them told do it themselves. Rows out of range
// and rows already selected are ignored, which keeps the selection free of duplicates.
void ResultList::AddToSelection(int row)
{
    if (row < 0 || row >= mRowsSource.GetRowCount() || IsRowSelected(row))
        return;
    mSelection.push_back(row);
    UpdateAccessibleTitle({}, true);
    repaint();
}

void ResultList::RemoveFromSelection(int row)
{
    if (row < 0 || row >= mRowsSource.GetRowCount())
        return;
    mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), row), mSelection.end());
    UpdateAccessibleTitle({}, true);
    // Removing tells the listeners here, while adding does not.
    NotifySelectionChanged(mSelection);
    repaint();
}

void ResultList::ToggleRowSelection(int row)
{
    if (IsRowSelected(row))
        RemoveFromSelection(row);
    else
        AddToSelection(row);
}

void ResultList::SelectRangeTo(int row)
{
    if (mSelection.empty())
        return;
    // The range starts at the row picked last and replaces the selection. From {2, 5} a call with
    // 3 selects 3, 4 and 5. The rows are stored upwards, so the next range starts from the highest
    // one. Listeners are not told here.
    const int anchor = mSelection.back();
    mSelection.clear();
    for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
        mSelection.push_back(r);
    repaint();
}

// Listeners hear twice, first of an empty selection and then of the new one, so they must not take
// the empty one as final. As the selection has just been cleared, the toggle can only add; a row
// out of range leaves it empty.
void ResultList::SelectOnly(int row)
{
    mSelection.clear();
    mHighlightedRow = -1;
    NotifySelectionChanged(mSelection);
    repaint();
    ToggleRowSelection(row);
    NotifySelectionChanged(mSelection);
}

void ResultList::SelectFirstRow()
{
    if (mRowsSource.GetRowCount() > 0)
    {
        // Selecting and clicking are separate steps: the first informs selection listeners, the
        // second acts on the row as a mouse click would.
        SetSelection({0}, true);
        HandleRowClick(1, 0, 0, {});
    }
    if (isShowing())
        grabKeyboardFocus();
}

void ResultList::SetHighlightedRow(int row)
{
    // A negative row removes the highlight without scrolling.
    mHighlightedRow = row;
    if (row >= 0)
        AutoScroll(row);
    repaint();
}

// ---- Notifications ----

void ResultList::NotifyRowClicked(int row, int kind)
{
    // A listener may add or remove listeners while it is called. Walking a copy keeps the
    // iteration valid, and the lookup skips those removed meanwhile. Listeners added during the
    // round are first called in the next one. The other notifications work the same way.
    const std::set<IListener*> listeners = mResultListeners;
    for (IListener* listener : listeners)
        if (mResultListeners.count(listener) != 0)
            listener->OnRowClicked(row, kind);
}

void ResultList::NotifyDeleteRequested(const std::vector<int>& rows)
{
    const std::set<IListener*> listeners = mResultListeners;
    for (IListener* listener : listeners)
        if (mResultListeners.count(listener) != 0)
            listener->OnDeleteRequested(rows);
}

void ResultList::NotifySelectionChanged(const std::vector<int>& selection)
{
    const std::set<IListener*> listeners = mResultListeners;
    // Callers pass mSelection itself, which a listener may change during the call. The copy gives
    // all listeners the same rows.
    const std::vector<int> copy = selection;
    for (IListener* listener : listeners)
        if (mResultListeners.count(listener) != 0)
            listener->OnSelectionChanged(copy);
}

void ResultList::NotifyRowHovered(int row)
{
    const std::set<IListener*> listeners = mResultListeners;
    for (IListener* listener : listeners)
        if (mResultListeners.count(listener) != 0)
            listener->OnRowHovered(row);
}

void ResultList::UpdateAccessibleTitle(const std::string& /*prefix*/, bool /*force*/)
{
    // With nothing selected the last title stays.
    if (mSelection.empty())
        return;
    const int row = mSelection.back();
    std::string title = mRowsSource.GetCellText(row, 0);
    for (size_t column = 1; column < mColumns.size(); ++column)
        title += ", " + mRowsSource.GetCellText(row, static_cast<int>(column));
    // Sets the texts only when the title differs, so moving focus back to the same row does not
    // announce a change.
    if (juce::String(title) != getTitle())
        SetAccessibilityTexts(title, {}, {}, false);
}

// ---- Mouse and keys ----

void ResultList::RepaintRow(int row)
{
    const int h = GetRowHeight();
    if (row >= 0)
        repaint(0, row * h - mScrollY, getWidth(), h);
}

void ResultList::mouseMove(const juce::MouseEvent& e)
{
    const int count = mRowsSource.GetRowCount();
    int raw = RowAt(e.position.y);
    if (raw >= count + mExtraRows)
        raw = -1;
    const int hovered = std::clamp(raw, 0, count);
    if (hovered == mHoveredRow)
        return;
    // The old row's texts go back to their start before mMarqueeRow changes, since the offsets
    // belong to that row.
    stopTimer(kMarqueeTimer);
    UpdateMarqueeOffsets(mMarqueeRow, 0);
    mMarqueeRow = hovered;
    RepaintRow(mHoveredRow);
    mHoveredRow = hovered;
    RepaintRow(mHoveredRow);
    mMarqueeOverflow = 0;
    // Keeps the most negative overflow of the row's columns, so the column with the longest hidden
    // text sets how far and how long the row scrolls. It stays 0 when everything fits, and no
    // timer starts.
    if (mMarqueeEnabled && hovered < count)
        for (int column = 0; column < static_cast<int>(mColumns.size()); ++column)
            mMarqueeOverflow = std::min(mMarqueeOverflow, TextOverflow(hovered, column));
    if (mMarqueeOverflow != 0)
    {
        mMarqueeClock = 0.0f;
        mMarqueeDuration = static_cast<float>(-mMarqueeOverflow) * kMarqueeMsPerPixel;
        startTimer(kMarqueeTimer, kMarqueeTickMs);
    }
    // The extra row behind the last one is no real row, so listeners hear -1 for it.
    NotifyRowHovered(raw == count ? -1 : raw);
}

// Negative when the text is too wide: a text of 130.2 pixels in a column of 100 gives 100 - 131 =
// -31. Rounding up makes sure that the last pixel counts as hidden.
int ResultList::TextOverflow(int row, int column) const
{
    const float width = ListFont().getStringWidthFloat(mRowsSource.GetCellText(row, column));
    return GetColumnTextWidth(column) - static_cast<int>(std::ceil(width));
}

void ResultList::UpdateMarqueeOffsets(int row, int offset)
{
    if (!mMarqueeEnabled || row < 0 || row >= mRowsSource.GetRowCount())
        return;
    mMarqueeOffsets.resize(mColumns.size(), 0);
    for (size_t column = 0; column < mColumns.size(); ++column)
    {
        const int overflow = TextOverflow(row, static_cast<int>(column));
        // No column scrolls past its own end: at an offset of -40 a column that lacks only 25
        // pixels stops at -25. An offset of 0 puts these columns back to the start.
        if (overflow <= 0)
            mMarqueeOffsets[column] = std::max(overflow, offset);
    }
    RepaintRow(mHoveredRow);
}

void ResultList::timerCallback(int timerId)
{
    if (timerId != kMarqueeTimer || mMarqueeDuration <= 0.0f)
        return;
    // Progress stays at 0 during the first delay, runs to 1 over the duration and is held there
    // for a second delay, after which the clock starts over. Halfway through the duration an
    // overflow of -40 gives an offset of -20.
    const float progress = std::clamp((mMarqueeClock - kMarqueeDelayMs) / mMarqueeDuration, 0.0f, 1.0f);
    UpdateMarqueeOffsets(mMarqueeRow, static_cast<int>(progress * static_cast<float>(mMarqueeOverflow)));
    mMarqueeClock += static_cast<float>(kMarqueeTickMs);
    if (mMarqueeClock > 2.0f * kMarqueeDelayMs + mMarqueeDuration)
        mMarqueeClock = 0.0f;
}

void ResultList::mouseDrag(const juce::MouseEvent& e)
{
    if (!mDragEnabled || mDragging || e.mods.isPopupMenu())
        return;
    // A press that moves less than about seven pixels stays a click.
    if (std::lround(e.position.getDistanceFrom(e.mouseDownPosition)) < 7)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    const int h = GetRowHeight();
    const int count = mRowsSource.GetRowCount();
    const int row = h > 0 && e.position.y >= 0.0f ? static_cast<int>(e.position.y) / h : -1;
    if (container == nullptr || row < 0 || row >= count)
        return;
    // Stops further drag events from starting a second drag, and tells mouseUp that the coming
    // release is no click.
    mDragging = true;
    // The selection changes only while the dragged rows are collected. It is put back below, and
    // listeners are told of both changes.
    const std::vector<int> kept = mSelection;
    if (e.mods.isCommandDown())
        ToggleRowSelection(row);
    else if (e.mods.isShiftDown() && !mSelection.empty())
        SelectRangeTo(row);
    else if (!IsRowSelected(row))
    {
        mSelection.clear();
        mHighlightedRow = -1;
        NotifySelectionChanged(mSelection);
        repaint();
        AddToSelection(row);
    }
    NotifySelectionChanged(mSelection);
    if (mSelection.empty() || count == 0)
        return;
    mDraggedRows = mSelection;
    // The selection is in the order of picking, while the dragged rows go in list order. Both have
    // to be done before the image, which is drawn from mDraggedRows.
    std::sort(mDraggedRows.begin(), mDraggedRows.end());
    juce::Point<int> offset;
    const juce::Image image = CreateDragImage(e.mouseDownPosition, offset);
    mSelection = kept;
    NotifySelectionChanged(mSelection);
    UpdateAccessibleTitle({}, false);
    StartDragging(container, image, offset);
}

juce::Image ResultList::CreateDragImage(juce::Point<float> mouseDown, juce::Point<int>& offset) const
{
    const int w = getWidth();
    const int h = std::max(1, GetRowHeight());
    const int n = static_cast<int>(mDraggedRows.size());
    // The picture stops at 25 rows; mDraggedRows still holds all of them.
    const int shown = std::min(n, 25);
    const int m = static_cast<int>(0.025 * w);
    // An image needs at least one pixel each way, even if the list has no size yet.
    juce::Image image(juce::Image::ARGB, std::max(1, w - m), std::max(1, h * shown), true);
    {
        juce::Graphics g(image);
        g.fillAll(mBgActiveColour.withMultipliedAlpha(0.5f));
        g.setFont(ListFont());
        g.setColour(mTextActiveColour.withMultipliedAlpha(0.6f));
        for (int i = 0; i < shown; ++i)
        {
            const int row = mDraggedRows[static_cast<size_t>(i)];
            if (row < 0 || row >= mRowsSource.GetRowCount())
                continue;
            g.drawText(mRowsSource.GetCellText(row, 0), m, i * h, w / 2 - m, h,
                       juce::Justification::centredLeft, false);
            g.drawText(mRowsSource.GetCellText(row, 1), w / 2, i * h, w / 2 - m, h,
                       juce::Justification::centredLeft, false);
        }
    }
    const int downRow = h > 0 ? static_cast<int>(mouseDown.y) / h : -1;
    const auto found = std::find(mDraggedRows.begin(), mDraggedRows.end(), downRow);
    const int k = found != mDraggedRows.end() ? static_cast<int>(found - mDraggedRows.begin()) : n - 1;
    // Puts the pointer on the middle of the dragged row that was pressed. With rows of 20 and the
    // third row, k is 2 and y becomes 10 - 60 = -50, which is how far that middle lies below the
    // picture's top.
    offset = {-static_cast<int>(std::lround(mouseDown.x)), h / 2 - (k + 1) * h};
    return image;
}

void ResultList::mouseExit(const juce::MouseEvent&)
{
    // Leaving twice tells the listeners only once.
    if (mHoveredRow == -1)
        return;
    stopTimer(kMarqueeTimer);
    UpdateMarqueeOffsets(mMarqueeRow, 0);
    RepaintRow(mHoveredRow);
    mHoveredRow = -1;
    NotifyRowHovered(-1);
}

void ResultList::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (GetZoomable() != nullptr)
    {
        // On its way up to the container's viewport.
        SmartComponent::mouseWheelMove(e, wheel);
        return;
    }
    // The axis that moved more counts, so a sideways wheel scrolls the rows too. A delta of 0.1
    // with rows of 20 moves 0.1 * 3 * 20 * 4 = 24 pixels, and a positive delta goes towards the
    // top.
    const float delta = std::abs(wheel.deltaY) > std::abs(wheel.deltaX) ? wheel.deltaY : wheel.deltaX;
    SetScrollY(mScrollY -
               static_cast<int>(std::lround(delta * 3.0f * static_cast<float>(GetRowHeight()) * 4.0f)));
}

void ResultList::mouseUp(const juce::MouseEvent& e)
{
    if (mDragging)
    {
        mDragging = false;
        return;
    }
    const int count = mRowsSource.GetRowCount();
    const int row = std::clamp(RowAt(e.position.y), 0, count);
    const int64_t time = e.eventTime.toMilliseconds();
    const int64_t elapsed = time - mLastClickTime;
    mLastClickTime = time;
    // A double click is a second release on the same row within 399 ms. The first release has
    // already acted as a single click, so listeners get kind 1 and then kind 0.
    if (elapsed <= 399 && row == mLastClickedRow)
    {
        HandleRowClick(0, row, static_cast<int>(e.position.x), e.mods);
        return;
    }
    // A click below the last row leaves the selection as it was.
    if (row >= count)
        return;
    const bool popup = e.mods.isPopupMenu();
    // A popup click forgets the row, so it cannot be the first half of a double click.
    mLastClickedRow = popup ? -1 : row;
    // The command key toggles, shift extends from the last picked row and a plain click selects
    // one row. When clicks keep the selection, only the row click below is reported.
    if (!mClicksKeepSelection)
    {
        if (mMultipleSelection && e.mods.isCommandDown())
        {
            ToggleRowSelection(row);
            NotifySelectionChanged(mSelection);
        }
        else if (mMultipleSelection && e.mods.isShiftDown() && !mSelection.empty())
        {
            SelectRangeTo(row);
            NotifySelectionChanged(mSelection);
        }
        else if (IsRowClickable(row))
        {
            // A row without text in its first column counts as blank and can be neither selected
            // nor clicked.
            if (mRowsSource.GetCellText(row, 0).empty())
                return;
            SelectOnly(row);
            // The arrow keys work right after a click only if the list has the focus.
            if (isShowing())
                grabKeyboardFocus();
        }
    }
    HandleRowClick(popup ? 2 : 1, row, static_cast<int>(e.position.x), e.mods);
}

// Kind 0 is a double click, 1 a plain click and 2 a popup click. Selection is not touched here, so
// keys and SelectFirstRow can use it after selecting a row themselves.
void ResultList::HandleRowClick(int kind, int row, int /*x*/, const juce::ModifierKeys& mods)
{
    if (mRowsSource.GetCellText(row, 0).empty())
        return;
    if (kind == 0)
    {
        if (IsRowClickable(row))
        {
            NotifyRowClicked(row, 0);
            (*mListDoubleClickedSignal)();
        }
        return;
    }
    if (kind == 2 && !mPopupClicksAct)
        return;
    // Clicks with these keys only edit the selection, so they do not act on the row.
    if (mMultipleSelection && (mods.isCommandDown() || (mods.isShiftDown() && !mSelection.empty())))
        return;
    if (IsRowClickable(row))
        NotifyRowClicked(row, kind);
}

bool ResultList::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::tabKey && !hasKeyboardFocus(false))
    {
        grabKeyboardFocus();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::deleteKey)
    {
        // Returning false offers the key to the parent components.
        if (!mDeleteKeyEnabled)
            return false;
        NotifyDeleteRequested(mSelection);
        return true;
    }
    const bool up = key.getKeyCode() == juce::KeyPress::upKey;
    const int count = mRowsSource.GetRowCount();
    if ((up || key.getKeyCode() == juce::KeyPress::downKey) && count > 0)
    {
        // Without a selection both arrows pick the top row. Otherwise they move from the row
        // picked last and wrap: in a list of 5, down from row 4 gives 5 and so 0, and up from row
        // 0 gives -1 and so 4.
        int target = 0;
        if (!mSelection.empty())
        {
            target = mSelection.back() + (up ? -1 : 1);
            const bool wrapped = target < 0 || target >= count;
            if (target < 0)
                target = count - 1;
            else if (target >= count)
                target = 0;
            // One row at a time glides; a wrap crosses the whole list.
            const int h = GetRowHeight();
            AutoScroll(target, wrapped ? count * h : static_cast<int>(1.5f * static_cast<float>(h)));
        }
        // Arrow keys also act on the row, so listeners get a row click for every step through the
        // list.
        SelectOnly(target);
        HandleRowClick(1, target, 0, {});
        repaint();
        return true;
    }
    // Return acts on the row the keys chose, as a click on it does; the
    // component's own click on Return would land on the top row.
    if (key.getKeyCode() == juce::KeyPress::returnKey && !key.getModifiers().isAnyModifierKeyDown() &&
        !mSelection.empty())
    {
        HandleRowClick(1, mSelection.back(), 0, {});
        repaint();
        return true;
    }
    return SmartComponent::keyPressed(key);
}

void ResultList::focusGained(FocusChangeType cause)
{
    // Brings the title up to date before the base class handles the focus.
    UpdateAccessibleTitle({}, false);
    SmartComponent::focusGained(cause);
}

// ---- Drawing ----

void ResultList::DrawBackground(juce::Graphics& g)
{
    // Nothing shows before the builder has made the list ready.
    if (!mReady)
        return;
    g.fillAll(GetBackgroundFillColour());
    DrawRows(g);
}

void ResultList::DrawRows(juce::Graphics& g)
{
    // Draws in passes: row fills, then separators, then texts. No row's fill can therefore cover a
    // line or text of its neighbour. Each pass skips rows outside the clip, which keeps the
    // repaint of a single row cheap.
    const int w = getWidth();
    const int h = GetRowHeight();
    if (w <= 0 || h <= 0)
        return;
    const int p = GetPadding();
    const auto [first, last] = GetVisibleRows();
    const juce::Rectangle<int> clip = g.getClipBounds();
    // Rows are drawn from the left margin on; the right edge clips them.
    const auto rowBounds = [&](int row) { return juce::Rectangle<int>(p, row * h - mScrollY, w, h); };
    const auto active = [&](int row) { return row == mHoveredRow || row == mHighlightedRow; };
    for (int row = first; row < last; ++row)
    {
        if (!rowBounds(row).intersects(clip))
            continue;
        // The selection colour wins over hover and highlight; plain rows show the list's
        // background.
        if (IsRowSelected(row))
            g.setColour(mBgActiveColour);
        else if (active(row))
            g.setColour(mBgHoverColour);
        else
            continue;
        g.fillRect(rowBounds(row));
    }
    const juce::Colour text = GetTextColour();
    g.setColour(ResultListScaledAlpha(text, 0.1f));
    // Separators take the last pixel line of each row: with rows of 20 and no offset, row 0 has
    // its line at y 19.
    for (int row = first; row < last; ++row)
        if (rowBounds(row).intersects(clip))
            g.drawRect(p, (row + 1) * h - 1 - mScrollY, w, 1, 1);
    const juce::Font font = ListFont();
    for (int row = first; row < last; ++row)
    {
        if (!rowBounds(row).intersects(clip))
            continue;
        juce::Colour primary = text;
        juce::Colour secondary = mTextGreyColour;
        // Comes before the selection and hover colours, so changes made here show only on rows in
        // neither state.
        AdjustRowColours(row, primary, secondary);
        if (IsRowSelected(row))
            primary = secondary = mTextActiveColour;
        else if (active(row))
            primary = secondary = mTextHoverColour;
        const int y = row * h - mScrollY;
        const bool clickable = IsRowClickable(row);
        if (!clickable)
        {
            // Fades whichever colour was chosen above, so a selected row that is not clickable
            // looks dimmed too.
            primary = ResultListScaledAlpha(primary, 0.5f);
            secondary = ResultListScaledAlpha(secondary, 0.5f);
            if (!mNonClickableIcon.empty() && !mColumns.empty())
            {
                g.setFont(ResultListFont(std::string(FontFileNames::IconFontFile), 1.3f * font.getHeight()));
                g.setColour(primary);
                g.drawText(juce::String::fromUTF8(mNonClickableIcon.c_str()), mColumns[0].textX, y,
                           mColumns[0].textWidth - h / 2, h, juce::Justification::centredRight, false);
            }
        }
        g.setFont(row == 0 && !mFirstRowFont.empty() ? ResultListFont(mFirstRowFont, font.getHeight())
                                                     : font);
        for (size_t column = 0; column < mColumns.size(); ++column)
        {
            const SResultListColumn& layout = mColumns[column];
            g.setColour(column == 0 ? primary : secondary);
            // Column 0 leaves room for the icon of a row that is not clickable.
            const int width =
                GetColumnTextWidth(static_cast<int>(column)) - (column == 0 && !clickable ? h : 0);
            if (width <= 0)
                continue;
            const int offset =
                row == mMarqueeRow && column < mMarqueeOffsets.size() ? mMarqueeOffsets[column] : 0;
            const std::string text = mRowsSource.GetCellText(row, static_cast<int>(column));
            if (offset != 0)
            {
                // The scrolling text stays within its column.
                juce::Graphics::ScopedSaveState state(g);
                g.reduceClipRegion(layout.textX, y, width, h);
                // The offset is negative, so the text moves left and its box grows by the same
                // amount. With a width of 100 and an offset of -30 the box is 130 wide and still
                // ends at the column's edge, where the clip cuts the text.
                g.drawText(text, layout.textX + offset, y, std::max(width - offset, 0), h,
                           juce::Justification(layout.justification), false);
                continue;
            }
            // The last argument asks for an ellipsis. Column 0 always gets one at rest, the others
            // only when no marquee can show the rest of the text.
            g.drawText(text, layout.textX, y, width, h, juce::Justification(layout.justification),
                       column == 0 || !mMarqueeEnabled);
        }
    }
    // The scroll bar shows only when the rows do not fit.
    const int content = h * (mRowsSource.GetRowCount() + mExtraRows);
    // In a container the list is as tall as its content, so the bar belongs to the mode in which
    // the list scrolls itself.
    if (content > getHeight() && getHeight() > 0)
    {
        const float view = static_cast<float>(getHeight());
        // The thumb takes the visible share of the view, but at least 12 pixels. A view of 100
        // over 400 of content gives 25; at offset 150 of 300 it sits halfway down the remaining
        // 75, at 37.5.
        const float thumb = std::max(12.0f, view * view / static_cast<float>(content));
        const float top = (view - thumb) * static_cast<float>(mScrollY) /
                          static_cast<float>(std::max(1, content - getHeight()));
        g.setColour(ResultListScaledAlpha(mTextGreyColour, 0.6f));
        g.fillRoundedRectangle(static_cast<float>(w) - 5.0f, top, 3.0f, thumb, 1.5f);
    }
}

} // namespace Brenvik::JuceBrenvikLib
