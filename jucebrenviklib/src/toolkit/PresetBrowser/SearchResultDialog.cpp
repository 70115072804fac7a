/*
 * Shows the filters matching a typed text as rows of clickable chips under a search bar, and lets
 * the keyboard walk through them. ShowResults rebuilds the chips, sizes the dialog and opens it.
 * Chips pass clicks and keys back to the dialog, which hands a chosen filter to the search bar.
 * The selection is one flat index over all chips, and the row it lies in is worked out by counting
 * the chips in each section. UpdateAfterChildrenLoading has to run before ShowResults can show
 * anything, as it finds the rows and zones.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/SearchResultDialog.h"

#include <stdexcept>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowser.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBarPresetBrowser.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The entries of the table below have to run in rising section order. Chips are appended in that
// order, and SelectedSection relies on it when it turns a flat index into a row.
struct SearchedCategory
{
    SearchFilters::FiltersCategories category;
    // Index into mSections and mZones, and into the per-row counters of ShowResults.
    size_t section;
    size_t limit;
    // Only spoken, as part of the chip's accessible title.
    const char* word;
};

// The categories a search looks in, in the order their chips are placed.
constexpr SearchedCategory kSearched[] = {{SearchFilters::kType, 1, 3, "type"},
                                          {SearchFilters::kSubtype, 2, 2, "sub-type"},
                                          {SearchFilters::kStyle, 3, 3, "style"},
                                          {SearchFilters::kBank, 4, 2, "bank"}};

// Command is tested beside Ctrl because they are separate keys on macOS.
bool IsPlain(const juce::KeyPress& key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    return !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown();
}

} // namespace

// ---- Chip ----

SearchResultComponent::SearchResultComponent(const std::string& name, SearchFilters::Filter filter,
                                             SearchResultDialog& dialog)
    : SmartComponent(name), mFilter(std::move(filter)), mDialog(dialog)
{
    // Reads the member, since the filter parameter has already been moved from.
    SmartComponent::SetText(mFilter.name);
    setWantsKeyboardFocus(true);
}

void SearchResultComponent::SetColours(juce::Colour fill, juce::Colour text)
{
    mFill = fill;
    mTextColour = text;
    repaint();
}

void SearchResultComponent::SetLook(const juce::Font& font, float radius)
{
    mFont = font;
    mCornerRadius = radius;
    repaint();
}

void SearchResultComponent::paint(juce::Graphics& g)
{
    const juce::Rectangle<float> area = getLocalBounds().toFloat();
    g.setColour(mFill);
    // The radius is capped at half the height: a chip 20 high with a radius of 16 is drawn with
    // 10.
    g.fillRoundedRectangle(area, std::min(mCornerRadius, area.getHeight() / 2.0f));
    g.setColour(mTextColour);
    g.setFont(mFont);
    g.drawFittedText(juce::String::fromUTF8(mFilter.name.c_str()), getLocalBounds().reduced(4, 0),
                     juce::Justification::centred, 1);
}

void SearchResultComponent::mouseDown(const juce::MouseEvent&)
{
    DeclarativeUI::GuardCallback("SearchResultComponent::mouseDown", [this] { mDialog.ApplyChip(*this); });
}

// Return is consumed even when ApplyChip does nothing. Other keys go to the dialog, so arrows and
// typing work the same from whichever chip has the focus.
bool SearchResultComponent::keyPressed(const juce::KeyPress& key)
{
    // Its accessible title promises that Return adds the filter.
    if (key == juce::KeyPress::returnKey)
    {
        DeclarativeUI::GuardCallback("SearchResultComponent::keyPressed",
                                     [this] { mDialog.ApplyChip(*this); });
        return true;
    }
    return mDialog.keyPressed(key);
}

// The keyboard code sets the selected index before it grabs the focus, so this finds nothing to
// change in that case. A negative index means the chip has no place in the dialog's list and can't
// be selected.
void SearchResultComponent::focusGained(FocusChangeType)
{
    // A click or Tab on a chip moves the selection with the focus.
    if (!mDialog.IsSelectionActive() || mDialog.GetSelectedIndex() != static_cast<size_t>(mIndex))
        if (mIndex >= 0)
        {
            mDialog.SetSelection(true, static_cast<size_t>(mIndex));
            mDialog.UpdateRowColours();
        }
}

// ---- Dialog ----

SearchResultDialog::SearchResultDialog(const std::string& name, PresetBrowserController& controller)
    : SmartComponent(name), mController(controller)
{
}

SearchResultDialog::~SearchResultDialog() = default;

// The caller takes ownership of the returned pointer. Until the release, the unique_ptr frees the
// dialog if reading an attribute throws. Attributes that aren't found leave the members at their
// defaults.
SearchResultDialog* SearchResultDialog::Create(const XmlNode* node, const std::string& name,
                                               DeclarativeUI::SShared& shared,
                                               PresetBrowserController& controller)
{
    auto dialog = std::make_unique<SearchResultDialog>(name, controller);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNodeFromMap(
        XMLUtils::GetAttribute("predefined-style", node, nullptr), shared.mPredefinedStyles);
    const auto colour = [&](std::string_view attribute, juce::Colour& member)
    {
        if (const XmlAttribute* found = XMLUtils::GetAttribute(attribute, node, style))
            member = AColour::GetColourFromAttribute(found, shared);
    };
    colour("item-bg-color", dialog->itemBackgroundColour);
    colour("item-text-color", dialog->itemTextColour);
    colour("item-text-color-active", dialog->itemTextColourActive);
    // A width of zero makes ShowResults use the width its caller passes. Fractions are cut off, so
    // 240.7 becomes 240.
    if (const XmlAttribute* width = XMLUtils::GetAttribute("search-result-width", node, style))
        dialog->resultWidth = static_cast<int>(XMLUtils::EvaluateWithConstants(shared, ValueOf(width)));
    return dialog.release();
}

// Looks up a result row and a zone for each section by name, and throws std::runtime_error when
// one isn't there. The colours read at the end are the ones new chips start with.
void SearchResultDialog::UpdateAfterChildrenLoading()
{
    for (size_t i = 0; i < sectionCount; ++i)
    {
        mSections[i] = GetChild(std::string(kSectionNames[i]) + " Filter Result", true);
        if (mSections[i] == nullptr)
            throw std::runtime_error(
                "SearchResultDialog not all mandatory Results component have been found.");
        // The rows stay out of the focus order, which leaves it to the chips inside them.
        mSections[i]->setWantsKeyboardFocus(false);
        // The zone behind a row shows through it.
        mSections[i]->SetBackgroundColour(juce::Colours::transparentWhite);
    }
    for (size_t i = 0; i < sectionCount; ++i)
    {
        mZones[i] = GetChild(std::string(kSectionNames[i]) + " Filter Zone", true);
        if (mZones[i] == nullptr)
            throw std::runtime_error("SearchResultDialog not all mandatory Zones component have been found.");
        mZones[i]->setWantsKeyboardFocus(false);
    }
    textColour = GetCurrentTextColour();
    fillColour = GetBackgroundFillColour();
    hoverFillColour = GetStateColour(StateColour::HoverFill);
    setAlwaysOnTop(true);
}

// Only records the state. Callers follow it with UpdateRowColours to make it visible, and with
// FocusSelected when the keyboard should move too.
void SearchResultDialog::SetSelection(bool active, size_t index)
{
    mSelectionActive = active;
    mSelectedIndex = index;
}

// Resets the text colour only and keeps the fill. The bounds test covers an index that outlived
// its chips.
void SearchResultDialog::GiveBackSelectedColour()
{
    if (mSelectionActive && mSelectedIndex < mChipViews.size())
    {
        SearchResultComponent& chip = *mChipViews[mSelectedIndex];
        chip.SetColours(chip.GetFill(), textColour);
    }
}

// The colour is given back first, while the selection is still recorded. The selection itself is
// left as it is, so callers that want it gone clear it afterwards.
void SearchResultDialog::Hide()
{
    GiveBackSelectedColour();
    setVisible(false);
    mOpen = false;
}

void SearchResultDialog::Close()
{
    Hide();
}

// Rebuilds everything on each call; nothing is kept from the previous results. When no chip could
// be placed, the dialog is hidden instead of shown empty.
void SearchResultDialog::ShowResults(const std::string& text, int x, int y, int width)
{
    // The raw pointers go before the chips they point to, so code that runs while chips are being
    // destroyed can't reach a dead one through mChipViews.
    mChipViews.clear();
    mChips.clear();
    mSelectionActive = false;
    if (mZones[0] == nullptr)
        return;
    // The rows' layout scales with the dialog: the row height is the one
    // the view gives.
    rowHeight = mZones[0]->GetXmlBounds().getHeight() > 0 ? mZones[0]->GetXmlBounds().getHeight()
                                                          : mZones[0]->getHeight();
    const float scale = GetScale();
    const int dialogWidth =
        resultWidth != 0 ? static_cast<int>(scale * static_cast<float>(resultWidth)) : width;
    // UpdateChildrenBounds hides the dialog on a layout it didn't start itself. The flag marks
    // this resize as its own, and has to be cleared again right after.
    mFilling = true;
    // The width is set before chips are placed because the row widths decide which ones fit. The
    // height is provisional until the shown rows are counted.
    setBounds(x, y, dialogWidth, std::max(getHeight(), 1));
    mFilling = false;

    std::array<int, kSectionCount> rightEdge{};
    std::array<size_t, kSectionCount> counts{};
    SearchFilters& filters = mController.GetSearchFilters();
    for (const SearchedCategory& searched : kSearched)
    {
        if (searched.section >= sectionCount)
            continue;
        DeclarativeUI::SmartComponent& section = *mSections.at(searched.section);
        for (const std::string& name : filters.FindMatches(searched.category, text, searched.limit))
        {
            // The width is estimated from the byte count of the UTF-8 name, not measured, so
            // accented letters make a chip somewhat wider than its text needs.
            const int chipWidth = static_cast<int>(name.size()) * charWidth + chipPadding;
            const int scaledWidth = static_cast<int>(scale * static_cast<float>(chipWidth));
            const size_t placed = counts[searched.section];
            const int left =
                placed == 0 ? 0 : rightEdge[searched.section] + static_cast<int>(scale * chipSpacing);
            // Chips that would overflow their row are left out.
            const bool fits = placed == 0 ? section.getWidth() > 0 : left + scaledWidth < section.getWidth();
            // The first chip of a row is kept however long it is, provided the row has a width.
            // Later ones must end before the edge: in a row 200 wide, left 140 plus 60 gives 200
            // and is skipped. The loop goes on, so a shorter name can still take the space.
            if (!fits)
                continue;
            auto chip = std::make_unique<SearchResultComponent>(
                std::string(SearchFilters::GetDisplayName(searched.category)) + " " + name + " Filter Result",
                filters.MakeFilter(searched.category, name), *this);
            const int height = std::min(static_cast<int>(scale * chipHeight), section.getHeight());
            // Centres the chip vertically: 20 high in a row of 30, it starts at 5.
            chip->setBounds(left, (section.getHeight() - height) / 2, scaledWidth, height);
            // A row lower than the chip's own height keeps its text inside.
            const float textHeight = std::min(scale * fontHeight, 0.5f * static_cast<float>(height));
            chip->SetLook(section.GetTextPart().GetFont().withHeight(textHeight),
                          scale * static_cast<float>(cornerRadius));
            chip->SetHoverFill(hoverFillColour);
            chip->SetColours(fillColour, textColour);
            // The size before the push is the position the chip is about to get, so index and list
            // position agree.
            chip->SetIndex(static_cast<int>(mChipViews.size()));
            chip->SetAccessibilityTexts(std::string("Filter by ") + searched.word + " : " + name +
                                            ". Press Enter to add this filter",
                                        {}, {}, false);
            section.addAndMakeVisible(*chip);
            rightEdge[searched.section] = left + scaledWidth;
            ++counts[searched.section];
            // The pointer has to be taken before the move on the next line, which empties the
            // unique_ptr.
            mChipViews.push_back(chip.get());
            mChips.push_back(std::move(chip));
        }
    }
    if (!mChipViews.empty())
    {
        // The rows with chips stack from the top, each one row high.
        shownZones = 0;
        for (size_t i = 0; i < sectionCount; ++i)
            shownZones += counts[i] != 0 ? 1 : 0;
        mFilling = true;
        // With chips in sections 1 and 3 and a row height of 30, the dialog becomes 60 high and
        // the two zones sit at 0 and 30.
        setSize(dialogWidth, rowHeight * shownZones);
        mFilling = false;
        int row = 0;
        for (size_t i = 0; i < sectionCount; ++i)
        {
            const bool shown = counts[i] != 0;
            mZones[i]->setVisible(shown);
            if (shown)
                mZones[i]->setBounds(mZones[i]->getX(), rowHeight * row++, mZones[i]->getWidth(), rowHeight);
        }
        UpdateRowColours();
        setVisible(true);
        toFront(false);
        mOpen = true;
    }
    else
        Hide();
    repaint();
}

// The selected chip gets its hover fill and keeps whatever text colour it had. The others are
// recoloured according to whether their filter is currently active.
void SearchResultDialog::UpdateRowColours()
{
    const SearchFilters& filters = mController.GetSearchFilters();
    for (size_t i = 0; i < mChipViews.size(); ++i)
    {
        SearchResultComponent& chip = *mChipViews[i];
        if (mSelectionActive && i == mSelectedIndex)
            chip.SetColours(chip.GetHoverFill().value_or(juce::Colours::transparentWhite),
                            chip.GetChipTextColour());
        else
            chip.SetColours(itemBackgroundColour,
                            filters.IsActive(chip.GetFilter().category, chip.GetFilter().name)
                                ? itemTextColourActive
                                : itemTextColour);
    }
}

// Counts by parent component, as ShowResults adds each chip to the row of its section.
size_t SearchResultDialog::ChipCountIn(size_t section) const
{
    size_t count = 0;
    for (const SearchResultComponent* chip : mChipViews)
        if (chip->getParentComponent() == mSections[section])
            ++count;
    return count;
}

// Walks the sections, adding up their chips until the index falls inside one. With counts 0, 2, 0,
// 1 and index 2, the running start reaches 2 after section 1 and the answer is section 3. Returns
// kSectionCount when nothing is selected or the index is past the last chip.
size_t SearchResultDialog::SelectedSection() const
{
    if (!mSelectionActive)
        return kSectionCount;
    size_t start = 0;
    for (size_t section = 0; section < sectionCount; ++section)
    {
        const size_t count = ChipCountIn(section);
        if (mSelectedIndex < start + count)
            return section;
        start += count;
    }
    return kSectionCount;
}

void SearchResultDialog::FocusSelected()
{
    if (mSelectedIndex < mChipViews.size())
        mChipViews[mSelectedIndex]->grabKeyboardFocus();
}

void SearchResultDialog::FocusSearchBar()
{
    if (mSearchBar != nullptr)
        mSearchBar->StartEditing();
}

// Without a selection, the first press selects chip 0.
void SearchResultDialog::SelectNextRow()
{
    if (!mSelectionActive)
    {
        if (mChipViews.empty())
            return;
        SetSelection(true, 0);
        FocusSelected();
        UpdateRowColours();
        return;
    }
    const size_t section = SelectedSection();
    if (section >= kSectionCount - 1)
        return;
    // Steps on until the section changes, which lands on the first chip of the next filled row.
    // With rows of 3 and 2 chips, index 1 moves to 2, then 3. If no later row has chips, it ends
    // on the last chip.
    while (mSelectedIndex + 1 < mChipViews.size() && SelectedSection() == section)
        ++mSelectedIndex;
    FocusSelected();
    UpdateRowColours();
}

// Does nothing without a search bar or when the chip's index is outside the current list. The chip
// isn't used again once the search bar has received it.
void SearchResultDialog::ApplyChip(SearchResultComponent& chip)
{
    const int index = chip.GetIndex();
    if (index < 0 || static_cast<size_t>(index) >= mChipViews.size() || mSearchBar == nullptr)
        return;
    mSearchBar->ApplyFilterResult(chip);
    if (auto* browser = dynamic_cast<PresetBrowser*>(mController.GetBrowserComponent()))
        if (browser->GetResultList() != nullptr)
            browser->GetResultList()->SelectFirstRow();
}

// Handles plain arrows while the dialog is open. Plain Tab goes to the base class, and everything
// else to the search bar, so typing continues the search while a chip has the focus.
bool SearchResultDialog::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool arrow = code == juce::KeyPress::upKey || code == juce::KeyPress::downKey ||
                       code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;
    if (code == juce::KeyPress::tabKey && IsPlain(key))
        return SmartComponent::keyPressed(key);
    if (!arrow || !IsPlain(key) || !mOpen)
        return mSearchBar != nullptr && mSearchBar->keyPressed(key);
    if (code == juce::KeyPress::downKey)
    {
        SelectNextRow();
        return true;
    }
    if (code == juce::KeyPress::upKey)
    {
        if (!mSelectionActive)
        {
            FocusSearchBar();
            return true;
        }
        const size_t section = SelectedSection();
        size_t first = 0;
        // Adds up the chips of the rows above, which gives the index of the first chip in the
        // selected row.
        for (size_t s = 0; s < section; ++s)
            first += ChipCountIn(s);
        if (first == 0)
        {
            // The first row gives the keyboard back to the text.
            mSelectionActive = false;
            FocusSearchBar();
        }
        else
        {
            // The first chip of the row above.
            size_t above = section;
            // Skips empty sections on the way up. One with chips must exist, since first isn't 0.
            // With counts 0, 3, 0, 2 and index 4, first is 3, the search stops at section 1 and
            // the selection becomes 0.
            while (above > 0 && ChipCountIn(--above) == 0)
            {
            }
            mSelectedIndex = first - ChipCountIn(above);
            FocusSelected();
        }
        UpdateRowColours();
        return true;
    }
    // Left and Right are consumed even with nothing selected.
    if (!mSelectionActive)
        return true;
    const auto inside = [this](size_t i) { return mChipViews[i]->getRight() <= getWidth(); };
    if (code == juce::KeyPress::leftKey)
    {
        size_t i = mSelectedIndex;
        // Moves through the flat list, so it crosses from one row to the one above. Chips reaching
        // past the dialog's width are passed over, but the walk ends at index 0 whether or not
        // that one fits.
        while (i > 0 && !inside(--i))
        {
        }
        mSelectedIndex = i;
    }
    else
    {
        // The mirror of the left case: from the last chip of a row it goes to the first of the
        // next, and it ends on the last chip when none further on fits.
        size_t i = mSelectedIndex;
        while (i + 1 < mChipViews.size())
            if (inside(++i))
                break;
        mSelectedIndex = i;
    }
    FocusSelected();
    UpdateRowColours();
    return true;
}

void SearchResultDialog::focusOfChildComponentChanged(FocusChangeType cause)
{
    // The keyboard left the chips for somewhere else.
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    // Moving between chips keeps the dialog open, because isParentOf also finds components nested
    // inside the rows.
    if (mOpen && focused != this && (focused == nullptr || !isParentOf(focused)))
    {
        // Hide runs while the selection is still active, as GiveBackSelectedColour does nothing
        // otherwise. The recolouring then paints all chips as unselected.
        Hide();
        mSelectionActive = false;
        UpdateRowColours();
    }
    SmartComponent::focusOfChildComponentChanged(cause);
}

// Chips are positioned only in ShowResults, so a layout that comes from elsewhere closes the
// dialog rather than leaving them at outdated places.
void SearchResultDialog::UpdateChildrenBounds()
{
    if (!mFilling)
        Hide();
    SmartComponent::UpdateChildrenBounds();
}

} // namespace Brenvik::JuceBrenvikLib
