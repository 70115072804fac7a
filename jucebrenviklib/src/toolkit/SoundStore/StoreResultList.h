#pragma once

#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/core/SoundStore/PackRecord.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ISRows.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ResultList.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ResultListHeader.h"

namespace Brenvik::JuceBrenvikLib
{

// The presets of the store's chosen pack: name, sound designer, instrument
// and type, in the order the store's query gave them (the header's sort
// reaches the store, the list sorts nothing). Single selection, no delete
// key. Element "storeresultlist". Message thread only.
class StoreResultList : public ResultList, public ISRows
{
public:
    StoreResultList(const std::string& name, const SResultListInfos& infos);
    ~StoreResultList() override;

    static StoreResultList* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);

    // Replaces the rows and tells the list.
    void SetRows(std::vector<StoreResultListRow> rows);
    // The row at index; the empty row outside the rows.
    const StoreResultListRow& GetRow(int row) const;

    int GetRowCount() const override { return static_cast<int>(mRows.size()); }
    // Columns 0 name, 1 designer, 2 instrument, 3 type, 4 pack name.
    std::string GetCellText(int row, int column) const override;
    void OnRowsChanged() override;
    bool IsRowClickable(int row) const override;

private:
    std::vector<StoreResultListRow> mRows;
    StoreResultListRow mEmptyRow;
};

// The column band over the store's preset list: "Name", "Designer",
// "Instrument", "Type" and an untitled fifth column. Element
// "storeresultlistheader".
class StoreResultListHeader : public ResultListHeader
{
public:
    StoreResultListHeader(const std::string& name, const SResultListInfos& infos);
    ~StoreResultListHeader() override;

    static StoreResultListHeader* Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared);
};

} // namespace Brenvik::JuceBrenvikLib
