#pragma once

#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/text/ISRows.h"

namespace Brenvik::JuceBrenvikLib
{

// One row of the preset result list: the texts of its three columns and
// the flags of the preset it shows.
struct SBrowserRow
{
    SBrowserRow(const std::string& first, const std::string& second, const std::string& third, bool firstFlag,
                bool favourite, bool thirdFlag, bool fourthFlag, bool fifthFlag)
        : mFirstText(first), mSecondText(second), mThirdText(third), mFirstFlag(firstFlag),
          mFavourite(favourite), mThirdFlag(thirdFlag), mFourthFlag(fourthFlag), mFifthFlag(fifthFlag)
    {
    }

    // Column 0, 1, and every other column.
    const std::string& GetText(int column) const
    {
        return column == 0 ? mFirstText : column == 1 ? mSecondText : mThirdText;
    }

    std::string mFirstText;
    std::string mSecondText;
    std::string mThirdText;
    bool mFirstFlag;
    bool mFavourite;
    // Clear: the row shows an extra mark.
    bool mThirdFlag;
    // Set: the row shows another mark.
    bool mFourthFlag;
    // Given by the browser controller for the preset.
    bool mFifthFlag;
};

// The rows of a result list, replaced whole when the browser fills it.
template <typename Row> class SRows : public ISRows
{
public:
    // Takes the rows over; the previous ones are dropped.
    void SetRows(std::vector<Row>&& rows) { mRows = std::move(rows); }
    int GetRowCount() const override { return static_cast<int>(mRows.size()); }
    std::string GetCellText(int row, int column) const override { return GetText(row, column); }
    bool IsValidRow(int row) const { return row >= 0 && row < GetRowCount(); }
    const Row* GetRow(int row) const { return IsValidRow(row) ? &mRows[static_cast<size_t>(row)] : nullptr; }
    Row* GetMutableRow(int row) { return IsValidRow(row) ? &mRows[static_cast<size_t>(row)] : nullptr; }

    // The text of a cell; empty outside the rows.
    std::string GetText(int row, int column) const
    {
        const Row* found = GetRow(row);
        return found != nullptr ? found->GetText(column) : std::string();
    }
    // Both the third and the fifth flag are set.
    bool HasThirdAndFifthFlags(int row) const
    {
        const Row* found = GetRow(row);
        return found != nullptr && found->mThirdFlag && found->mFifthFlag;
    }
    // Every selected row takes the opposite of the first selected row's
    // favourite mark (Ctrl or Command+L); rows outside are left out.
    void ToggleFavourites(const std::vector<int>& selection)
    {
        if (selection.empty() || !IsValidRow(selection.front()))
            return;
        const bool favourite = !mRows[static_cast<size_t>(selection.front())].mFavourite;
        for (int row : selection)
            if (IsValidRow(row))
                mRows[static_cast<size_t>(row)].mFavourite = favourite;
    }

protected:
    std::vector<Row> mRows;
};

} // namespace Brenvik::JuceBrenvikLib
