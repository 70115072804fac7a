/*
 * Implements the store's preset list and the header band above it, on top of the shared ResultList
 * and ResultListHeader. The list is its own row source: it hands itself to its base and answers
 * for row count and cell text from mRows. SetRows replaces the data, trims the selection and then
 * lets OnRowsChanged lay out, repaint and signal. List and header build their columns with the
 * same helper and the same ratios, which keeps titles above their cells.
 */
#include "jucebrenviklib/src/toolkit/SoundStore/StoreResultList.h"

#include <utility>

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// A titled column gets its title as its single, selected option; an untitled one keeps the
// defaults of SResultListColumn.
SResultListColumn StoreColumn(float width, float inset, const std::string& title)
{
    SResultListColumn column;
    column.widthRatio = width;
    column.insetRatio = inset;
    column.justification = juce::Justification::centredLeft;
    if (!title.empty())
    {
        column.label = title;
        column.options = {title};
        column.selectedOption = 0;
    }
    return column;
}

} // namespace

// The base receives *this before mRows is constructed, so its constructor may keep the reference
// but must not ask it for rows.
StoreResultList::StoreResultList(const std::string& name, const SResultListInfos& infos)
    : ResultList(name, infos, *this, "")
{
    SetMultipleSelection(false);
    SetDeleteKeyEnabled(false);
    // The ratios fill the width: 0.28 + 3 * 0.24 = 1. A change here has to be repeated in the
    // header.
    mColumns = {StoreColumn(0.28f, 0.005f, ""), StoreColumn(0.24f, 0.0f, ""), StoreColumn(0.24f, 0.0f, ""),
                StoreColumn(0.24f, 0.0f, "")};
}

StoreResultList::~StoreResultList() = default;

StoreResultList* StoreResultList::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    return new StoreResultList(name, ResultListStyle::InitFromXML(node, name, shared));
}

void StoreResultList::SetRows(std::vector<StoreResultListRow> rows)
{
    mRows = std::move(rows);
    // A selection past the new rows would name presets that are gone.
    std::vector<int> kept;
    // Selection goes by position, not by preset: with row 7 selected and five new rows it is
    // dropped, while row 2 stays selected whatever preset it now names.
    for (const int row : GetSelection())
        if (row >= 0 && row < GetRowCount())
            kept.push_back(row);
    if (kept.size() != GetSelection().size())
        SetSelection(kept, false);
    OnRowsChanged();
}

// The reference points into mRows or at mEmptyRow, so one to a real row must not be held across
// SetRows.
const StoreResultListRow& StoreResultList::GetRow(int row) const
{
    return row >= 0 && row < GetRowCount() ? mRows[static_cast<size_t>(row)] : mEmptyRow;
}

std::string StoreResultList::GetCellText(int row, int column) const
{
    if (row < 0 || row >= GetRowCount())
        return {};
    const StoreResultListRow& cells = mRows[static_cast<size_t>(row)];
    switch (column)
    {
    case 0:
        return cells.presetName;
    case 1:
        return cells.soundDesigner;
    case 2:
        return cells.instrumentName;
    case 3:
        return cells.typeName;
    case 4:
        return cells.packName;
    default:
        return {};
    }
}

void StoreResultList::OnRowsChanged()
{
    // The hovered index belonged to the old rows. The signal goes out last, so its listeners find
    // the new rows laid out.
    mHoveredRow = -1;
    LayOutNewRows();
    repaint();
    if (mListChangedSignal != nullptr)
        (*mListChangedSignal)();
}

bool StoreResultList::IsRowClickable(int row) const
{
    return row >= 0 && row < GetRowCount();
}

StoreResultListHeader::StoreResultListHeader(const std::string& name, const SResultListInfos& infos)
    : ResultListHeader(name, infos)
{
    mTitle.clear();
    mDisplayTitle = false;
    mColumns = {StoreColumn(0.28f, 0.005f, "Name"), StoreColumn(0.24f, 0.0f, "Designer"),
                StoreColumn(0.24f, 0.0f, "Instrument"), StoreColumn(0.24f, 0.0f, "Type"),
                SResultListColumn()};
}

StoreResultListHeader::~StoreResultListHeader() = default;

StoreResultListHeader* StoreResultListHeader::Create(const XmlNode* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    return new StoreResultListHeader(name, ResultListStyle::InitFromXML(node, name, shared));
}

} // namespace Brenvik::JuceBrenvikLib
