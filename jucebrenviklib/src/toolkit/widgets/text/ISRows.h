#pragma once

#include <string>

namespace Brenvik::JuceBrenvikLib
{

// Where the rows of a result list come from.
class ISRows
{
public:
    virtual ~ISRows() = default;
    virtual int GetRowCount() const = 0;
    // Empty outside the rows.
    virtual std::string GetCellText(int row, int column) const = 0;
    // The owner changed the rows.
    virtual void OnRowsChanged() {}
};

} // namespace Brenvik::JuceBrenvikLib
