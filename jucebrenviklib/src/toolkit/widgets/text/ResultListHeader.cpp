/*
 * Draws the title, subtitle and column titles above a list and turns clicks on them into sort and
 * option notifications for its listeners. mColumns is the shared state: layout writes its
 * positions, clicks write its sort flags and chosen options, and painting and notifications read
 * them. While a list is followed, columns are laid out over that list's width and shifted into the
 * header's coordinates, so that titles stand above their columns. UpdateAfterChildrenLoading has
 * to run first: it finds the child widgets by name, and DrawBackground paints nothing before it.
 * Clicks arrive through child widgets or, for titles painted here, through mouseUp.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/ResultListHeader.h"

#include <algorithm>

#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

ResultListHeader::ResultListHeader(const std::string& name, const SResultListInfos& infos)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mDisplayTitle(infos.displayTitle),
      mTitleColour(infos.titleColour), mHeaderColour(infos.headerColour), mBarColour(infos.barColour),
      mTextActiveColour(infos.textActiveColour), mTextGreyColour(infos.textGreyColour),
      mTitleFontName(infos.titleFont), mFontName(infos.font), mTitleFontSize(infos.titleFontSize),
      mFontSize(infos.fontSize), mPaddingX(infos.paddingX), mScrollBarWidth(infos.scrollBarWidth)
{
    RegisterSlotImpl("SetTitleColor");
    RegisterSlotImpl("SetTextActiveColor");
}

// The followed list and the child widgets hold this object as a plain listener pointer, so it
// leaves them here; otherwise a later move, click or deletion of theirs would call a destroyed
// header.
ResultListHeader::~ResultListHeader()
{
    if (mFollowed != nullptr)
        mFollowed->removeComponentListener(this);
    for (SResultListColumn& column : mColumns)
        for (SmartComponent* widget :
             {static_cast<SmartComponent*>(column.sortButton),
              static_cast<SmartComponent*>(column.selectionButton), column.headerComponent})
            if (widget != nullptr)
                widget->RemoveListener(this);
}

// The two colour names map to a pointer to member, which lets one registration helper serve both.
// Other names go to the base class, whose result is passed on.
bool ResultListHeader::RegisterSlotImpl(const std::string& name)
{
    juce::Colour ResultListHeader::*member = name == "SetTitleColor" ? &ResultListHeader::mTitleColour
                                             : name == "SetTextActiveColor"
                                                 ? &ResultListHeader::mTextActiveColour
                                                 : nullptr;
    if (member == nullptr)
        return SmartComponent::RegisterSlotImpl(name);
    RegisterResultListColourSlot(*this, name, member);
    return true;
}

void ResultListHeader::UpdateAfterChildrenLoading()
{
    // Child names count columns from 1: for a header named Files, the column at index 0 looks for
    // "Files Sort Button 1". A child that is absent, or a button name held by another type, leaves
    // the pointer null, and the code below treats null as a column without that widget.
    const std::string name = getName().toStdString();
    for (size_t index = 0; index < mColumns.size(); ++index)
    {
        SResultListColumn& column = mColumns[index];
        const std::string k = std::to_string(index + 1);
        column.sortButton = dynamic_cast<Button*>(GetChild(name + " Sort Button " + k, true));
        column.selectionButton = dynamic_cast<Button*>(GetChild(name + " Sel Button " + k, true));
        column.headerComponent = GetChild(name + " Header Component " + k, true);
        for (SmartComponent* widget :
             {static_cast<SmartComponent*>(column.sortButton),
              static_cast<SmartComponent*>(column.selectionButton), column.headerComponent})
            if (widget != nullptr)
                widget->AddListener(this);
    }
    // Needs the widget pointers found above, since it sets their colours and visibility. With no
    // columns, index 0 is out of range and the call changes nothing.
    SetActiveColumn(0);
    mReady = true;
}

void ResultListHeader::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    SmartComponent::InitAfterAllGUILoaded(shared);
    mBuiltWidth = static_cast<float>(getWidth());
}

void ResultListHeader::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    LayoutColumns();
}

// Passing null ends the following and returns the layout to the header's own width. The old
// registration is removed before the new one is made, so following the same list twice still
// leaves one registration.
void ResultListHeader::FollowColumnsOf(juce::Component* list)
{
    if (mFollowed != nullptr)
        mFollowed->removeComponentListener(this);
    mFollowed = list;
    if (list != nullptr)
        list->addComponentListener(this);
    UpdateChildrenBounds();
}

void ResultListHeader::LayoutColumns()
{
    // A list without a width yet gives no usable geometry, so the header's own width serves until
    // the list's resize callback brings the layout back here.
    if (mFollowed == nullptr || mFollowed->getWidth() <= 0)
    {
        LayoutResultListColumns(mColumns, getWidth(), mPaddingX);
        PlaceTitleButtons();
        return;
    }
    // Kept to tell below whether anything moved, as layouts can be frequent and most need not
    // cause a repaint.
    const std::vector<SResultListColumn> before = mColumns;
    LayoutResultListColumns(mColumns, mFollowed->getWidth(), mPaddingX);
    // The list's left edge in header coordinates. With the list 20 pixels to the right of the
    // header, a column laid out at x 0 is drawn and clicked at x 20.
    const int dx = getLocalPoint(mFollowed.getComponent(), juce::Point<int>()).x;
    for (SResultListColumn& column : mColumns)
    {
        column.x += dx;
        column.textX += dx;
    }
    // Comes after the shift, because the buttons are placed from textX.
    PlaceTitleButtons();
    if (std::equal(before.begin(), before.end(), mColumns.begin(), mColumns.end(),
                   [](const SResultListColumn& a, const SResultListColumn& b)
                   { return a.x == b.x && a.width == b.width && a.textX == b.textX; }))
        return;
    repaint();
}

juce::Font ResultListHeader::GetTitlesFont() const
{
    // The font grows with the header's width over its designed width: designed at 400 and shown at
    // 600, a size of 12 becomes 18. Without a designed width the scale is 1, and the lower bound
    // of 1 avoids a division by zero while the header has no width.
    const int w = getWidth();
    const float scale =
        static_cast<float>(w) /
        static_cast<float>(GetXmlBounds().getWidth() > 0 ? GetXmlBounds().getWidth() : std::max(1, w));
    return ResultListFont(mFontName, mFontSize * scale);
}

// Puts the buttons right after the painted label, so it has to run again whenever the label, the
// font scale or the column geometry changes. Columns with a header component are left out, as
// their label is not painted here.
void ResultListHeader::PlaceTitleButtons()
{
    const juce::Font font = GetTitlesFont();
    for (const SResultListColumn& column : mColumns)
    {
        if (column.headerComponent != nullptr)
            continue;
        // A label wider than its column counts as the column's text width, which keeps the buttons
        // at the end of the visible part.
        const int text = std::min(column.textWidth, font.getStringWidth(column.label));
        const juce::Justification justification(column.justification);
        // The label's right end plus a scaled gap. With textX 10, textWidth 100 and a label 40
        // wide, the end is 50 when left justified, 80 when centred and 110 when right justified;
        // at scale 1 the first button then starts 4 pixels further on.
        int x = column.textX +
                (justification.testFlags(juce::Justification::right) ? column.textWidth - text
                 : justification.testFlags(juce::Justification::horizontallyCentred)
                     ? (column.textWidth - text) / 2
                     : 0) +
                text + static_cast<int>(4.0f * GetScale());
        for (juce::Component* button : {static_cast<juce::Component*>(column.sortButton),
                                        static_cast<juce::Component*>(column.selectionButton)})
            if (button != nullptr)
            {
                button->setTopLeftPosition(x, button->getY());
                // The selection button follows the sort button, or takes its place when there is
                // none.
                x += button->getWidth();
            }
    }
}

void ResultListHeader::componentMovedOrResized(juce::Component& /*component*/, bool /*moved*/, bool resized)
{
    // The list moves on every scroll; only a new width changes the columns.
    if (resized)
        UpdateChildrenBounds();
}

// Dropping the pointer makes the next layout fall back to the header's own width.
void ResultListHeader::componentBeingDeleted(juce::Component& component)
{
    component.removeComponentListener(this);
    mFollowed = nullptr;
}

// Changes the state and the look without telling the listeners; callers notify on their own. An
// index out of range leaves the former active column in place.
void ResultListHeader::SetActiveColumn(int64_t column)
{
    // -1: no column sorts the list.
    if (column < -1 || column >= static_cast<int64_t>(mColumns.size()))
        return;
    mActiveColumn = column;
    const juce::Colour text = GetTextColour();
    for (size_t index = 0; index < mColumns.size(); ++index)
    {
        const SResultListColumn& entry = mColumns[index];
        const bool active = static_cast<int64_t>(index) == column;
        if (entry.sortButton != nullptr)
        {
            entry.sortButton->SetTextColour(active ? text : mTextGreyColour);
            // A column with a header component shows its sort button while active and hides it
            // otherwise; without one the button stays and merely changes colour.
            if (entry.headerComponent != nullptr)
                entry.sortButton->setVisible(active);
            entry.sortButton->repaint();
        }
        if (entry.headerComponent != nullptr)
        {
            entry.headerComponent->SetTextColour(active ? text : mTextGreyColour);
            entry.headerComponent->repaint();
        }
    }
    repaint();
}

// The index is not checked here, so callers pass a valid one. Has to follow a change of sortFlag,
// or the glyph keeps showing the old direction.
void ResultListHeader::ShowSortGlyph(size_t column)
{
    if (Button* button = mColumns[column].sortButton)
    {
        // Up and down carets of the icon font.
        button->SetIconText(mColumns[column].sortFlag ? "\xEF\x83\x98" : "\xEF\x83\x97");
        button->UpdateIconLayout();
        button->repaint();
    }
}

// Sets the direction outright, where a click toggles it, and notifies even when neither the column
// nor the direction changed.
void ResultListHeader::SetSortOrder(size_t column, bool sortFlag)
{
    if (column >= mColumns.size())
        return;
    mColumns[column].sortFlag = sortFlag;
    ShowSortGlyph(column);
    SetActiveColumn(static_cast<int64_t>(column));
    NotifySortChanged(column);
}

void ResultListHeader::NotifySortChanged(size_t column)
{
    const SResultListColumn& entry = mColumns[column];
    // Iterates over a copy, because a callback may add or remove listeners and so invalidate
    // iterators of the live set. The lookup before the call skips listeners that an earlier
    // callback removed; ones added meanwhile wait for the next notification.
    const std::set<IListener*> listeners = mHeaderListeners;
    for (IListener* listener : listeners)
        if (mHeaderListeners.count(listener) != 0)
            listener->OnSortChanged(static_cast<int>(column), static_cast<int>(entry.selectedOption),
                                    entry.sortFlag);
}

void ResultListHeader::NotifyOptionChosen(size_t column, int option)
{
    const std::set<IListener*> listeners = mHeaderListeners;
    for (IListener* listener : listeners)
        if (mHeaderListeners.count(listener) != 0)
            listener->OnOptionChosen(static_cast<int>(column), option, true);
}

// Listeners hear of the option first. A column that was not active then becomes active and a sort
// notification follows; on the active column the option notification is the only one.
void ResultListHeader::ChooseOption(size_t column, int option)
{
    // The menu answers asynchronously, so the index and the option are checked at the time of the
    // choice, not when the menu opened.
    if (column >= mColumns.size() || option < 0 ||
        static_cast<size_t>(option) >= mColumns[column].options.size())
        return;
    SResultListColumn& entry = mColumns[column];
    entry.selectedOption = option;
    entry.label = entry.options[static_cast<size_t>(option)];
    // The new label has another width, so the buttons behind it move.
    PlaceTitleButtons();
    NotifyOptionChosen(column, option);
    if (static_cast<int64_t>(column) != mActiveColumn)
    {
        SetActiveColumn(static_cast<int64_t>(column));
        NotifySortChanged(column);
    }
    repaint();
}

// Finds the column by comparing the clicked component with its widgets. Absent widgets are null,
// hence the null checks beside the comparisons.
void ResultListHeader::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                               const juce::MouseEvent&)
{
    DeclarativeUI::GuardCallback(
        "ResultListHeader::onSmartComponentClicked",
        [&]
        {
            for (size_t index = 0; index < mColumns.size(); ++index)
            {
                SResultListColumn& column = mColumns[index];
                const bool active = static_cast<int64_t>(index) == mActiveColumn;
                if (component == column.sortButton && component != nullptr)
                {
                    // Only a click on the active column turns the direction. Another column
                    // becomes active with the direction it last had: one left at false still sorts
                    // with false when it is clicked again.
                    if (active)
                        column.sortFlag = !column.sortFlag;
                    ShowSortGlyph(index);
                    // The callback runs while mActiveColumn still holds the former column; the
                    // column being sorted is the one in its arguments.
                    NotifySortChanged(index);
                    SetActiveColumn(static_cast<int64_t>(index));
                    return;
                }
                if (component == column.selectionButton && component != nullptr)
                {
                    // With fewer than two options there is nothing to choose, so no menu opens.
                    if (column.options.size() < 2)
                        return;
                    juce::PopupMenu menu;
                    // Item ids start at 1 because the menu returns 0 when it is dismissed. The
                    // option at index 1 has id 2, and a result of 2 becomes option 1 again below.
                    for (size_t option = 0; option < column.options.size(); ++option)
                        menu.addItem(static_cast<int>(option + 1), column.options[option], true,
                                     static_cast<int64_t>(option) == column.selectedOption);
                    // The menu outlives this call and possibly the header, so the callback holds a
                    // pointer that turns null on deletion and its own copy of index, not a
                    // reference to the loop variable.
                    const juce::Component::SafePointer<ResultListHeader> self(this);
                    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(column.selectionButton),
                                       [self, index](int result)
                                       {
                                           // The callback runs after the outer guard has ended, so
                                           // it needs a guard of its own.
                                           if (self != nullptr && result > 0)
                                               DeclarativeUI::GuardCallback(
                                                   "ResultListHeader option",
                                                   [&] { self->ChooseOption(index, result - 1); });
                                       });
                    return;
                }
                if (component == column.headerComponent && component != nullptr)
                {
                    if (active)
                    {
                        column.sortFlag = !column.sortFlag;
                        ShowSortGlyph(index);
                    }
                    else
                    {
                        // Activating a column this way reports option 0, while the stored
                        // selectedOption and label stay as they are; the sort notification below
                        // carries the stored option.
                        SetActiveColumn(static_cast<int64_t>(index));
                        NotifyOptionChosen(index, 0);
                    }
                    NotifySortChanged(index);
                    repaint();
                    return;
                }
            }
        });
}

// Gives -1 for null and for components that are not a column's header component, which lets the
// hover handlers ignore the buttons.
int64_t ResultListHeader::ColumnOfHeaderComponent(const DeclarativeUI::SmartComponent* component) const
{
    for (size_t index = 0; index < mColumns.size(); ++index)
        if (component != nullptr && mColumns[index].headerComponent == component)
            return static_cast<int64_t>(index);
    return -1;
}

void ResultListHeader::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                                  const juce::MouseEvent&)
{
    if (ColumnOfHeaderComponent(component) < 0)
        return;
    component->SetTextColour(GetTextColour());
    component->repaint();
}

// Undoes the hover colour: the active column keeps the text colour, the others return to grey.
void ResultListHeader::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                                 const juce::MouseEvent&)
{
    const int64_t column = ColumnOfHeaderComponent(component);
    if (column < 0)
        return;
    component->SetTextColour(column == mActiveColumn ? GetTextColour() : mTextGreyColour);
    component->repaint();
}

namespace
{

// How far the mouse may move between press and release of a click.
constexpr int kClickSlop = 6;

} // namespace

void ResultListHeader::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    // A press held long is a click all the same; one dragged away is not.
    if (e.mods.isPopupMenu() || e.getDistanceFromDragStart() > kClickSlop)
        return;
    DeclarativeUI::GuardCallback("ResultListHeader::mouseUp",
                                 [&]
                                 {
                                     for (size_t index = 0; index < mColumns.size(); ++index)
                                     {
                                         SResultListColumn& column = mColumns[index];
                                         // The right edge is exclusive: a column at x 100 with
                                         // width 50 takes 100 to 149, so two adjoining columns
                                         // never both claim a pixel. The height of the click does
                                         // not matter.
                                         if (e.x < column.x || e.x >= column.x + column.width)
                                             continue;
                                         // Such a column gets its clicks through
                                         // onSmartComponentClicked.
                                         if (column.headerComponent != nullptr)
                                             return;
                                         if (static_cast<int64_t>(index) == mActiveColumn)
                                         {
                                             column.sortFlag = !column.sortFlag;
                                             ShowSortGlyph(index);
                                         }
                                         else
                                             SetActiveColumn(static_cast<int64_t>(index));
                                         NotifySortChanged(index);
                                         repaint();
                                         return;
                                     }
                                 });
}

// Scales the title font as GetTitlesFont does the column font; without a designed width the ratio
// is 1.
float ResultListHeader::GetTitleFontHeight() const
{
    const int w = getWidth();
    const int built = GetXmlBounds().getWidth() > 0 ? GetXmlBounds().getWidth() : w;
    return mTitleFontSize * static_cast<float>(w) / std::max(1.0f, static_cast<float>(built));
}

void ResultListHeader::DrawBackground(juce::Graphics& g)
{
    if (!mReady)
        return;
    const juce::Colour background = GetBackgroundFillColour();
    g.fillAll(background);
    const int w = getWidth();
    const int h = getHeight();
    const int p = GetPadding();
    const int u = w - 2 * p;
    // The height is split into quarters. At height 80 the title takes 20 to 40 and the column
    // titles 40 to 80; without a title t is 0 and they take the full height.
    const int q = h / 4;
    const int t = mDisplayTitle && !mTitle.empty() ? 2 * q : 0;
    if (t > 0)
    {
        g.setFont(ResultListFont(mTitleFontName, GetTitleFontHeight()));
        g.setColour(mTitleColour);
        g.drawText(mTitle, p, q, u, q, juce::Justification::centredLeft, false);
    }
    if (mDisplayTitle && !mSubtitle.empty())
    {
        // The subtitle shares the title's band and starts a quarter of the way into the padded
        // width, at 100 when that width is 400.
        const int a = static_cast<int>(0.25f * static_cast<float>(u));
        g.setFont(ResultListFont(mFontName, GetTitleFontHeight()));
        g.setColour(mTextActiveColour);
        g.drawText(mSubtitle, a, q, u - a, q, juce::Justification::centredLeft, false);
    }
    g.setFont(GetTitlesFont());
    const juce::Colour text = GetTextColour();
    for (size_t index = 0; index < mColumns.size(); ++index)
    {
        SResultListColumn& column = mColumns[index];
        if (column.headerComponent != nullptr)
        {
            // Setting the text only when it differs keeps ordinary repaints from touching the
            // child component.
            if (column.headerComponent->GetText() != column.label)
                column.headerComponent->SetText(column.label);
            continue;
        }
        g.setColour(static_cast<int64_t>(index) == mActiveColumn ? text : mHeaderColour);
        g.drawText(column.label, column.textX, t, column.textWidth, h - t,
                   juce::Justification(column.justification), false);
    }
    if (t < h)
    {
        // Gaps in the background colour between the columns.
        g.setColour(background);
        // Starts at 1, since the first column has no neighbour on its left. Painted after the
        // labels, so that a gap also cuts through text reaching the next column.
        for (size_t index = 1; index < mColumns.size(); ++index)
            g.fillRect(mColumns[index].x, t, 1, h - t);
    }
    if (p < w)
    {
        g.setColour(mBarColour);
        // A line one pixel high, 4 scaled pixels above the bottom: at height 40 and scale 1 it
        // lies at y 36. It starts at the left padding and runs to the right edge.
        g.fillRect(p, static_cast<int>(static_cast<float>(h) - 4.0f * GetScale()), w - p, 1);
    }
}

} // namespace Brenvik::JuceBrenvikLib
