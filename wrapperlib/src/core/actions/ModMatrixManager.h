#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <tsl/robin_map.h>

#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/core/actions/PresetLoadListener.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

// "modmatrixmanager": keeps the engine's fixed source x destination amount
// matrix equal to what the editor's smaller grid says. Each grid row picks an
// engine source, each column an engine destination; cells that land on the
// same engine pair add up. After a preset load the whole engine matrix is
// rebuilt from the grid. Message thread.
class ModMatrixManager : public PresetListeningParamAction
{
public:
    static std::unique_ptr<IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                const ParamNameToId& nameToId, BaseController* controller,
                                                ActionsContext& context);

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source) override;
    void OnPresetListChanged() override {}
    void OnPresetLoaded() override { Refresh(); }

    // Engine amounts are laid out destination-major. Throws for an index
    // outside the engine matrix.
    uint32_t GetEngineAmountParamId(uint32_t source, uint32_t destination) const;

    // The grid cell (row, column) of an editor amount parameter.
    std::optional<std::pair<uint32_t, uint32_t>> GetCellOfAmount(uint32_t id) const
    {
        const auto found = mCellOfAmount.find(id);
        return found != mCellOfAmount.end() ? std::optional(found->second) : std::nullopt;
    }

    // The engine index a selector value picks: item 0 is no selection.
    static std::optional<int32_t> ToEngineIndex(uint32_t engineCount, float value);

    // Largest row, column and engine count accepted: keeps the grid and the
    // scans over it bounded whatever the file says.
    static constexpr uint32_t kMaxCount = 65536;

private:
    struct Layout
    {
        uint32_t columns = 0;
        uint32_t rows = 0;
        uint32_t engineSources = 0;
        uint32_t engineDestinations = 0;
        uint32_t firstEngineAmount = 0;
        uint32_t firstRowSelector = 0;
        uint32_t firstColumnSelector = 0;
    };

    ModMatrixManager(BaseController* controller, const Layout& layout);

    void Refresh();
    void UpdateEngineAmount(uint32_t row, uint32_t column);
    void OnRowSourceChanged(uint32_t row, float value);
    void OnColumnDestinationChanged(uint32_t column, float value);
    void SetEngineAmount(uint32_t source, uint32_t destination, float value);
    float DisplayedValue(uint32_t id);
    void RecordAmount(uint32_t id, uint32_t row, uint32_t column);
    uint64_t CellKey(uint32_t row, uint32_t column) const
    {
        return static_cast<uint64_t>(row) * mLayout.columns + column;
    }

    Layout mLayout;
    std::vector<std::optional<int32_t>> mRowSources;
    std::vector<std::optional<int32_t>> mColumnDestinations;
    tsl::robin_map<uint32_t, std::pair<uint32_t, uint32_t>> mCellOfAmount;
    tsl::robin_map<uint64_t, uint32_t> mAmountOfCell;
    bool mReady = false;
};

} // namespace Brenvik::WrapperLib
