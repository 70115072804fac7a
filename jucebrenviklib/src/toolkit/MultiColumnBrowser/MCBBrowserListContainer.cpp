/*
 * Keeps a list of row slots whose widgets are cloned from an item template when the view or a
 * selection first needs them. SetItemCount drops the old rows, sizes the row area for the whole
 * list and fills the first window; scrolling and marking then go through CreateRowsAround, which
 * fills further slots from the browser's item data. A row once made stays until ClearRows, so its
 * look survives scrolling out of view. The selected and pre-selected indexes share those slots,
 * and DrawRow turns them into one of four display states. The templates and the browser must be
 * set before SetItemCount for rows to appear with their data.
 */
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBBrowserListContainer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBColumnLayout.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/IMCBBrowser.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBBrowserItem.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBSeparator.h"
#include "jucebrenviklib/src/toolkit/graphics/ComponentFX.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Rounds down to whole pixels: a length of 25 at scale 1.5 gives 37.
int Scaled(float scale, int length)
{
    return static_cast<int>(std::floor(scale * static_cast<float>(length)));
}

} // namespace

// The row area gets the same name that the base receives as its second argument, "list_viewport"
// for a column named "list".
MCBBrowserListContainer::MCBBrowserListContainer(const std::string& name, DeclarativeUI::SShared* shared)
    : ZoomableComponent(name, name + "_viewport", false, false, false, false), mShared(shared)
{
    auto rows = std::make_unique<SmartComponent>(name + "_viewport");
    rows->setBounds(0, 0, 1, 100);
    // A plain pointer is kept because RegisterChild takes over the released component; the first
    // bounds are a placeholder until SetItemCount sizes the area.
    mRowArea = rows.get();
    addAndMakeVisible(mRowArea);
    RegisterChild(rows.release());
}

MCBBrowserListContainer::~MCBBrowserListContainer()
{
    // The rows are owned here but are children of the row area, so they are detached while that
    // area still exists.
    ClearRows();
}

MCBBrowserListContainer* MCBBrowserListContainer::Create(const XmlNode* node, const std::string& name,
                                                         DeclarativeUI::SShared& shared)
{
    auto column = std::make_unique<MCBBrowserListContainer>(name, &shared);
    const WidgetAttributeReader read(node, shared);
    // Clamping before the cast matters: -1 would become a huge unsigned count, and 0 would break
    // the divisions by the number of columns. The unique_ptr frees the column if the attribute
    // read throws.
    column->mNumberOfColumns =
        static_cast<uint64_t>(std::max(1, read.Integer("number-of-column", 1, INT_MAX)));
    return column.release();
}

// Copies attributes, effects and bounds, but does not itself hand over the browser, the column
// index or the item and separator templates. The caller sets those before giving the clone any
// rows.
std::unique_ptr<MCBBrowserListContainer> MCBBrowserListContainer::Clone(const std::string& name) const
{
    auto column = std::make_unique<MCBBrowserListContainer>(name, mShared);
    column->CopyAttributesFrom(*this);
    ComponentFXStack::CopyTo(mComponentFX, *column);
    column->setBounds(getBounds());
    column->mXmlBounds = GetXmlBounds();
    column->mRowArea->setSize(getWidth(), 100);
    return column;
}

void MCBBrowserListContainer::UpdateAfterChildrenLoading()
{
    // The base step runs only while there is no content, so a second call does not build it again.
    if (GetContent() == nullptr)
        ZoomableComponent::UpdateAfterChildrenLoading();
    mAdaptHeight = false;
    mAdaptWidth = false;
    SetCheckBounds(false);
    // Shows the vertical scroll bar alone; the third flag keeps vertical scrolling possible even
    // without a visible bar, and the last one rules out sideways scrolling.
    GetViewport().setScrollBarsShown(true, false, true, false);
    GetViewport().setBounds(getLocalBounds());
    ClearRows();
}

void MCBBrowserListContainer::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    ZoomableComponent::InitAfterAllGUILoaded(shared);
    // This takes effect only if SetBrowser came first; a column without a browser changes nothing.
    if (mNumberOfColumns >= 2 && mBrowser != nullptr)
        mBrowser->SetKeyboardEnabled(false);
}

// Rows already made keep their widgets, but DrawRow reads its colours from the new template from
// now on. SetItemCount rebuilds the rows from it.
void MCBBrowserListContainer::SetItemTemplate(std::unique_ptr<IMCBBrowserItem> item)
{
    mItemTemplate = std::move(item);
}

void MCBBrowserListContainer::SetSeparatorTemplate(std::unique_ptr<MCBSeparator> separator)
{
    // Null leaves the present templates alone. One template of each direction is held, so a later
    // one replaces an earlier one of the same direction.
    if (separator == nullptr)
        return;
    if (separator->IsVertical())
        mColumnSeparatorTemplate = std::move(separator);
    else
        mRowSeparatorTemplate = std::move(separator);
}

int MCBBrowserListContainer::RowHeight() const
{
    return mItemTemplate != nullptr ? Scaled(GetScale(), mItemTemplate->getHeight()) : 0;
}

int MCBBrowserListContainer::RowWidth() const
{
    return mItemTemplate != nullptr ? Scaled(GetScale(), mItemTemplate->getWidth()) : 0;
}

int MCBBrowserListContainer::SeparatorHeight() const
{
    return mRowSeparatorTemplate != nullptr ? Scaled(GetScale(), mRowSeparatorTemplate->getHeight()) : 0;
}

int MCBBrowserListContainer::ColumnSeparatorWidth() const
{
    return mColumnSeparatorTemplate != nullptr ? Scaled(GetScale(), mColumnSeparatorTemplate->getWidth()) : 0;
}

// The distance from one line to the next: a row of 24 and a separator of 1 give 25.
int MCBBrowserListContainer::RowPitch() const
{
    // A column without rows to place still divides by its pitch.
    return std::max(1, RowHeight() + SeparatorHeight());
}

// Null means either a row past the end or a slot not filled yet. The column owns the widget, and
// the pointer dies with the next ClearRows.
IMCBBrowserItem* MCBBrowserListContainer::GetItem(uint64_t row) const
{
    return row < mItems.size() ? mItems[row].get() : nullptr;
}

const MCBSeparator* MCBBrowserListContainer::GetSeparatorBefore(uint64_t row) const
{
    if (row == 0)
        return nullptr;
    // Separators lie in the order they were made, which differs from row order after jumps in the
    // list, so they are searched by index. The one before row 4 carries index 3.
    for (const auto& separator : mSeparators)
        if (separator->GetIndex() == row - 1)
            return separator.get();
    return nullptr;
}

// Detaches the widgets from the row area before destroying them. Both indexes are reset too, since
// an old index could otherwise mark an unrelated row of the next list.
void MCBBrowserListContainer::ClearRows()
{
    for (auto& item : mItems)
        if (item != nullptr)
            mRowArea->removeChildComponent(item.get());
    for (auto& separator : mSeparators)
        mRowArea->removeChildComponent(separator.get());
    mItems.clear();
    mSeparators.clear();
    mSelectedIndex = kNone;
    mPreSelectedIndex = kNone;
}

void MCBBrowserListContainer::SetItemCount(int64_t count)
{
    if (count != 0)
        setVisible(true);
    // The slot count is worked out before ClearRows, because a count of -3 depends on the present
    // number of slots.
    const uint64_t slots = RowSlotsFor(count, mItems.size());
    ClearRows();
    const int64_t n = static_cast<int64_t>(slots);
    const int64_t columns = static_cast<int64_t>(std::max<uint64_t>(mNumberOfColumns, 1));
    // Separators go between rows, so there is one fewer than rows: 10 rows of 24 with a separator
    // of 1 need 240 + 9 = 249. The sum is 64-bit and capped at INT_MAX, so a very long list does
    // not overflow.
    int64_t height = n * RowHeight();
    if (mRowSeparatorTemplate != nullptr && n > 0)
        height += (n - 1) * SeparatorHeight();
    int64_t width = RowWidth();
    if (mColumnSeparatorTemplate != nullptr && columns >= 2)
        width += (columns - 1) * ColumnSeparatorWidth();
    mRowArea->setBounds(0, 0, static_cast<int>(std::min<int64_t>(width * columns, INT_MAX)),
                        static_cast<int>(std::min<int64_t>(height / columns, INT_MAX)));
    // The slots are added after the area is resized; until then CreateRowsAround finds no slots
    // and returns, should a change of the visible area call it.
    mItems.resize(slots);
    CreateRowsAround(0);
    repaint();
}

// Filled slots are skipped, so overlapping windows cost nothing extra and calling this repeatedly
// is harmless. Without an item template or slots it does nothing.
void MCBBrowserListContainer::CreateRowsAround(uint64_t row)
{
    if (mItemTemplate == nullptr || mItems.empty())
        return;
    const MCBRowWindow window =
        RowWindowAround(row, getHeight(), RowPitch(), mNumberOfColumns, mItems.size());
    const uint64_t columns = std::max<uint64_t>(mNumberOfColumns, 1);
    const juce::Point<int> spacing =
        mRowSeparatorTemplate != nullptr
            ? juce::Point<int>(Scaled(GetScale(), mRowSeparatorTemplate->getWidth()), SeparatorHeight())
            : juce::Point<int>();
    const MCBBrowserSettings* settings = mBrowser != nullptr ? &mBrowser->GetSettings() : nullptr;
    for (uint64_t h = window.first; h < window.end; ++h)
    {
        if (mItems[h] != nullptr)
            continue;
        if (h > 0)
        {
            // With 3 columns, row 4 continues a line (4 % 3 = 1) and takes the column separator,
            // while row 3 starts one (3 % 3 = 0) and takes the row separator. A single column
            // always uses the row separator.
            const MCBSeparator* templ = columns >= 2 && h % columns != 0 ? mColumnSeparatorTemplate.get()
                                                                         : mRowSeparatorTemplate.get();
            if (templ != nullptr)
            {
                auto separator = std::make_unique<MCBSeparator>("tmp", templ->GetBuildContext());
                separator->SetIndex(h - 1);
                separator->SetupFromTemplate(*templ, static_cast<int64_t>(h - 1),
                                             static_cast<int64_t>(columns), RowHeight(), RowWidth());
                mRowArea->addAndMakeVisible(separator.get());
                mSeparators.push_back(std::move(separator));
            }
        }
        // A column without a browser, or with a negative index, still makes rows, from default
        // item data.
        const ItemInfo info = mBrowser != nullptr && mColumnIndex >= 0
                                  ? mBrowser->GetItemInfo(static_cast<uint64_t>(mColumnIndex), h)
                                  : ItemInfo{};
        std::unique_ptr<IMCBBrowserItem> item = mItemTemplate->Clone(info.displayName);
        // The row learns its column and index before it is styled and decorated. The browser's
        // icon texts come last, so they are applied over what the template gave.
        item->SetPlace(this, h, info.isFactory);
        item->SetupFromTemplate(*mItemTemplate, h, spacing, columns);
        item->SetLabel(info.displayName);
        item->AttachDecorations(*mItemTemplate, info.isLeaf, info.isDeletable);
        if (settings != nullptr)
        {
            item->SetIconTexts(info.isLeaf ? settings->leafIconText : settings->nodeIconText,
                               info.isLeaf ? settings->leafIconTextActive : settings->nodeIconTextActive);
        }
        mRowArea->addAndMakeVisible(item.get());
        mItems[h] = std::move(item);
    }
}

// The state is the number of an ItemDisplayState; 2 and 3 are the selected ones. Rows outside the
// slots or not made yet are skipped, so callers that need a mark to show create the row first.
void MCBBrowserListContainer::DrawRow(int64_t row, int state)
{
    if (!IsSlot(row) || mItems[static_cast<size_t>(row)] == nullptr || mItemTemplate == nullptr)
        return;
    IMCBBrowserItem& item = *mItems[static_cast<size_t>(row)];
    item.SetSelected(state >= 2);
    item.SetDisplayState(*mItemTemplate, static_cast<ItemDisplayState>(state));
}

// The old row is redrawn before its index is overwritten, as afterwards it could no longer be
// found. With alsoPreSelect both indexes become row, which is then drawn as state 3. A row outside
// the slots, such as kNone, clears the selection and sends no text.
void MCBBrowserListContainer::SetSelectedIndex(int64_t row, bool alsoPreSelect)
{
    if (IsSlot(mSelectedIndex))
        DrawRow(mSelectedIndex, 0);
    if (alsoPreSelect)
    {
        if (IsSlot(mPreSelectedIndex))
            DrawRow(mPreSelectedIndex, 0);
        mSelectedIndex = mPreSelectedIndex = row;
    }
    else
        mSelectedIndex = row;
    if (!IsSlot(row))
        return;
    // The target may lie far from the view with no widget yet; it is needed both for the mark and
    // for the text that is signalled.
    if (mItems[static_cast<size_t>(row)] == nullptr)
        CreateRowsAround(static_cast<uint64_t>(row));
    DrawRow(row, row == mPreSelectedIndex ? 3 : 2);
    if (mSelectedItemTextSignal != nullptr && mItems[static_cast<size_t>(row)] != nullptr)
        (*mSelectedItemTextSignal)(mItems[static_cast<size_t>(row)]->GetText());
}

// Leaving a row keeps its selected mark. With row 3 selected, moving the pre-selection from 3 to 4
// draws row 3 as 2 and row 4 as 1; moving back draws row 4 as 0 and row 3 as 3.
void MCBBrowserListContainer::SetPreSelectedIndex(int64_t row)
{
    if (IsSlot(mPreSelectedIndex))
        DrawRow(mPreSelectedIndex, mPreSelectedIndex == mSelectedIndex ? 2 : 0);
    mPreSelectedIndex = row;
    if (IsSlot(row))
    {
        if (mItems[static_cast<size_t>(row)] == nullptr)
            CreateRowsAround(static_cast<uint64_t>(row));
        DrawRow(row, row == mSelectedIndex ? 3 : 1);
        if (mPreSelectedItemTextSignal != nullptr && mItems[static_cast<size_t>(row)] != nullptr)
            (*mPreSelectedItemTextSignal)(mItems[static_cast<size_t>(row)]->GetText());
    }
    if (IsSlot(mSelectedIndex))
        DrawRow(mSelectedIndex, mSelectedIndex == mPreSelectedIndex ? 3 : 2);
}

// The target position is read from the row widget, so the row is made first if its slot is empty.
void MCBBrowserListContainer::ScrollToPreSelected(bool centre, bool backward)
{
    if (!IsSlot(mPreSelectedIndex))
        return;
    if (mItems[static_cast<size_t>(mPreSelectedIndex)] == nullptr)
        CreateRowsAround(static_cast<uint64_t>(mPreSelectedIndex));
    const IMCBBrowserItem* item = mItems[static_cast<size_t>(mPreSelectedIndex)].get();
    if (item == nullptr)
        return;
    const int margin = static_cast<int>(ScrollMarginRows(getHeight(), RowPitch(), centre, backward));
    // The margin is counted in rows and turned into pixels by the pitch. The speed limit is the
    // height of the whole list, so it covers the distance to any row.
    AutoScroll(0, item->getY() + margin * RowPitch(), 0, std::max(1, mRowArea->getHeight()));
    repaint();
}

void MCBBrowserListContainer::OnVisibleAreaChanged(const juce::Rectangle<int>& newVisibleArea)
{
    ZoomableComponent::OnVisibleAreaChanged(newVisibleArea);
    const uint64_t columns = std::max<uint64_t>(mNumberOfColumns, 1);
    CreateRowsAround(static_cast<uint64_t>(std::max(0, newVisibleArea.getY()) / RowPitch()) * columns);
}

void MCBBrowserListContainer::AutoScroll(int x, int y, int borderThickness, int maximumSpeed)
{
    const int pitch =
        std::max(1, (mItemTemplate != nullptr ? mItemTemplate->getHeight() : 0) +
                        (mRowSeparatorTemplate != nullptr ? mRowSeparatorTemplate->getHeight() : 0));
    const uint64_t columns = std::max<uint64_t>(mNumberOfColumns, 1);
    CreateRowsAround(static_cast<uint64_t>(std::max(0, GetViewport().getViewPositionY()) / pitch) / columns);
    ZoomableComponent::AutoScroll(x, y, borderThickness, maximumSpeed);
}

void MCBBrowserListContainer::Open()
{
    setVisible(true);
}

// The slots and both marks are gone afterwards, so Open alone shows an empty column; SetItemCount
// must fill it again.
void MCBBrowserListContainer::Close()
{
    ClearRows();
    setVisible(false);
}

void MCBBrowserListContainer::SetItemsBackgroundActiveColour(const std::string& text)
{
    const juce::Colour colour(ParseArgbText(text));
    // The template is coloured as well, so that rows cloned later match those already made.
    if (mItemTemplate != nullptr)
        mItemTemplate->SetBackgroundOnColour(colour);
    for (auto& item : mItems)
        if (item != nullptr)
            item->SetBackgroundOnColour(colour);
}

void MCBBrowserListContainer::mouseEnter(const juce::MouseEvent& e)
{
    if (mBrowser != nullptr)
        mBrowser->mouseEnter(e);
    ZoomableComponent::mouseEnter(e);
}

bool MCBBrowserListContainer::keyPressed(const juce::KeyPress& key)
{
    ZoomableComponent::keyPressed(key);
    // The base sees the key too, but its answer is dropped: the key counts as handled only if the
    // browser says so.
    return mBrowser != nullptr && mBrowser->keyPressed(key);
}

bool MCBBrowserListContainer::RegisterSignalImpl(const std::string& name)
{
    const auto text = [&](std::unique_ptr<TextSignal>& signal)
    {
        // The registry keeps the first signal of a name.
        if (signal == nullptr)
            signal = std::make_unique<TextSignal>();
        RegisterSignal(name, e_void_string, signal.get());
        return true;
    };
    if (name == "SelectedItemText")
        return text(mSelectedItemTextSignal);
    if (name == "PreSelectedItemText")
        return text(mPreSelectedItemTextSignal);
    return ZoomableComponent::RegisterSignalImpl(name);
}

bool MCBBrowserListContainer::RegisterSlotImpl(const std::string& name)
{
    if (name == "SetItemsBGActiveColor")
    {
        // The slot may be called after the column is deleted; the SafePointer is null by then and
        // the call does nothing.
        const juce::Component::SafePointer<MCBBrowserListContainer> self(this);
        RegisterSlot<void(const std::string&)>(name, e_void_string,
                                               [self](const std::string& colour)
                                               {
                                                   if (self != nullptr)
                                                       self->SetItemsBackgroundActiveColour(colour);
                                               });
        return true;
    }
    return ZoomableComponent::RegisterSlotImpl(name);
}

} // namespace Brenvik::JuceBrenvikLib
