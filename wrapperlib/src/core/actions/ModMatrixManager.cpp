#include "wrapperlib/src/core/actions/ModMatrixManager.h"

#include <algorithm>
#include <cmath>

#include "basictools/CException.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr float kNeutralAmount = 0.5f;

// An unsigned attribute: an expression over the file's numeric constants,
// truncated; bound caps what it may size.
uint32_t ReadCount(const XmlNode& element, const char* name, const ActionReader& reader, uint64_t bound)
{
    const std::string text = ActionReader::Required(element, name);
    const double value = std::trunc(reader.Evaluate(text));
    if (!(value >= 0.0 && value <= static_cast<double>(bound)))
        BRENVIK_THROW(std::string("[ModMatrixManager] ") + name + " out of range: " + text);
    return static_cast<uint32_t>(value);
}

const XmlNode* ChildElement(const XmlNode& element, const char* name)
{
    for (const XmlNode* child = element.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() == rapidxml::node_element && NameOf(child) == name)
            return child;
    }
    return nullptr;
}

uint32_t ResolveParam(const XmlNode& node, const std::string& context, const ActionReader& reader)
{
    const XmlAttribute* param = ActionReader::Find(node, "param");
    if (param == nullptr)
        BRENVIK_THROW("[ModMatrixManager] node " + context + " has no param");
    const std::string name(ValueOf(param));
    const uint32_t id = reader.Resolve(name);
    if (id == kInvalidParamId)
        BRENVIK_THROW("[ModMatrixManager] unknown param " + name + " in " + context);
    return id;
}

// Every id of the run must name a parameter: this bounds the runs by the
// slot's table and keeps ids from wrapping.
void CheckRun(BaseController& controller, uint32_t first, uint64_t count, const char* what)
{
    for (uint64_t k = 0; k < count; ++k)
    {
        const uint64_t id = first + k;
        if (id >= kInvalidParamId ||
            controller.GetParameters().GetParameter(static_cast<uint32_t>(id)) == nullptr)
            BRENVIK_THROW(std::string("[ModMatrixManager] ") + what + " param " + std::to_string(id) +
                          " not found");
    }
}

} // namespace

ModMatrixManager::ModMatrixManager(BaseController* controller, const Layout& layout)
    : PresetListeningParamAction(controller), mLayout(layout), mRowSources(layout.rows),
      mColumnDestinations(layout.columns)
{
}

std::unique_ptr<IParamAction> ModMatrixManager::Create(const XmlNode& element, const std::string& /*tag*/,
                                                       const ParamNameToId& nameToId,
                                                       BaseController* controller, ActionsContext& context)
{
    ActionReader reader(context, nameToId);
    Layout layout;
    layout.rows = ReadCount(element, "nb-rows", reader, kMaxCount);
    layout.columns = ReadCount(element, "nb-cols", reader, kMaxCount);
    layout.engineSources = ReadCount(element, "engine-src", reader, kMaxCount);
    layout.engineDestinations = ReadCount(element, "engine-dest", reader, kMaxCount);

    const XmlNode* firstAmount = ChildElement(element, "first_amount");
    const XmlNode* firstSource = ChildElement(element, "first_gui_src");
    const XmlNode* firstDestination = ChildElement(element, "first_gui_dest");
    if (firstAmount == nullptr)
        BRENVIK_THROW("[ModMatrixManager] node first_amount missing");
    if (firstSource == nullptr)
        BRENVIK_THROW("[ModMatrixManager] node first_gui_src missing");
    if (firstDestination == nullptr)
        BRENVIK_THROW("[ModMatrixManager] node first_gui_dest missing");
    layout.firstEngineAmount = ResolveParam(*firstAmount, "first_amount", reader);
    layout.firstRowSelector = ResolveParam(*firstSource, "first_gui_src", reader);
    layout.firstColumnSelector = ResolveParam(*firstDestination, "first_gui_dest", reader);

    if (ChildElement(element, "gui_amounts") == nullptr)
        BRENVIK_THROW("[ModMatrixManager] must declare at least one gui_amounts node");

    if (controller != nullptr)
    {
        CheckRun(*controller, layout.firstRowSelector, layout.rows, "source selector");
        CheckRun(*controller, layout.firstColumnSelector, layout.columns, "destination selector");
        CheckRun(*controller, layout.firstEngineAmount,
                 static_cast<uint64_t>(layout.engineSources) * layout.engineDestinations, "engine amount");
    }

    std::unique_ptr<ModMatrixManager> manager(new ModMatrixManager(controller, layout));
    // The runs continue from where the last one stopped, one row further
    // down, unless they give their own start.
    uint32_t row = 0;
    uint32_t column = 0;
    for (const XmlNode* run = element.first_node(); run != nullptr; run = run->next_sibling())
    {
        if (run->type() != rapidxml::node_element || NameOf(run) != "gui_amounts")
            continue;
        const uint32_t count = ReadCount(*run, "nb_amounts", reader, kMaxCount);
        const uint32_t first = ResolveParam(*run, "gui_amounts", reader);
        if (ActionReader::Find(*run, "source_index") != nullptr)
            row = ReadCount(*run, "source_index", reader, kInvalidParamId);
        if (ActionReader::Find(*run, "dest_index") != nullptr)
            column = ReadCount(*run, "dest_index", reader, kInvalidParamId);
        if (controller != nullptr)
            CheckRun(*controller, first, count, "amount");
        else if (static_cast<uint64_t>(first) + count > kInvalidParamId)
            BRENVIK_THROW("[ModMatrixManager] amount ids run past the last id");
        for (uint32_t k = 0; k < count; ++k)
        {
            manager->RecordAmount(first + k, row, column);
            if (++column == layout.columns)
            {
                column = 0;
                ++row;
            }
        }
        ++row;
    }

    if (controller != nullptr)
    {
        for (uint32_t r = 0; r < layout.rows; ++r)
            ListenToParam(*controller, layout.firstRowSelector + r, *manager);
        for (uint32_t c = 0; c < layout.columns; ++c)
            ListenToParam(*controller, layout.firstColumnSelector + c, *manager);
        for (const auto& [id, cell] : manager->mCellOfAmount)
            ListenToParam(*controller, id, *manager);
        manager->ListenToPresetLoads();
        const uint64_t engineCount = static_cast<uint64_t>(layout.engineSources) * layout.engineDestinations;
        for (uint64_t k = 0; k < engineCount; ++k)
        {
            const ParamDescriptor& descriptor =
                controller->GetParamDescriptorById(static_cast<uint32_t>(layout.firstEngineAmount + k));
            // The engine matrix is derived from the grid: saving it too would
            // let a preset disagree with itself.
            if (descriptor.HasStorageFlag(kSavedInPreset))
                BRENVIK_THROW("[ModMatrixManager] engine amounts parameter must not be saved in preset. Use "
                              "notsedmodified=1");
        }
    }
    manager->mReady = true;
    return manager;
}

void ModMatrixManager::RecordAmount(uint32_t id, uint32_t row, uint32_t column)
{
    // The first declaration wins in both maps.
    mCellOfAmount.emplace(id, std::make_pair(row, column));
    mAmountOfCell.emplace(CellKey(row, column), id);
}

std::optional<int32_t> ModMatrixManager::ToEngineIndex(uint32_t engineCount, float value)
{
    if (engineCount > 2147483646u)
        return std::nullopt;
    const float scaled = static_cast<float>(engineCount + 1) * value;
    if (!(scaled >= 1.0f))
        return std::nullopt;
    const int64_t k =
        std::min(static_cast<int64_t>(std::min(scaled, 4294967296.0f)), static_cast<int64_t>(engineCount));
    if (k <= 0)
        return std::nullopt;
    return static_cast<int32_t>(k - 1);
}

uint32_t ModMatrixManager::GetEngineAmountParamId(uint32_t source, uint32_t destination) const
{
    if (source >= mLayout.engineSources)
        BRENVIK_THROW("[ModMatrixManager] out of range src index.");
    if (destination >= mLayout.engineDestinations)
        BRENVIK_THROW("[ModMatrixManager] out of range dest index.");
    return mLayout.firstEngineAmount + source + destination * mLayout.engineSources;
}

void ModMatrixManager::SetEngineAmount(uint32_t source, uint32_t destination, float value)
{
    mController->SetParamValueFromSource(ParamSource::kController,
                                         GetEngineAmountParamId(source, destination), ParamValue(value));
}

float ModMatrixManager::DisplayedValue(uint32_t id)
{
    const float normalised = mController->GetParameters().GetParamInterface(id).GetValue().GetFloat();
    const float shown = mController->GetParamDescriptorById(id).mMapping.ToPlain(normalised);
    return std::isnan(shown) ? 0.0f : shown;
}

void ModMatrixManager::UpdateEngineAmount(uint32_t row, uint32_t column)
{
    // An index of the file may place a cell outside the grid: it never counts.
    if (row >= mLayout.rows || column >= mLayout.columns)
        return;
    const std::optional<int32_t> source = mRowSources[row];
    const std::optional<int32_t> destination = mColumnDestinations[column];
    if (!source || !destination)
        return;
    float sum = 0.0f;
    for (uint32_t r = 0; r < mLayout.rows; ++r)
    {
        if (mRowSources[r] != source)
            continue;
        for (uint32_t c = 0; c < mLayout.columns; ++c)
        {
            if (mColumnDestinations[c] != destination)
                continue;
            const auto cell = mAmountOfCell.find(CellKey(r, c));
            if (cell != mAmountOfCell.end())
                sum += DisplayedValue(cell->second);
        }
    }
    SetEngineAmount(static_cast<uint32_t>(*source), static_cast<uint32_t>(*destination),
                    std::clamp(0.5f + 0.5f * sum, 0.0f, 1.0f));
}

void ModMatrixManager::OnRowSourceChanged(uint32_t row, float value)
{
    const std::optional<int32_t> old = mRowSources[row];
    mRowSources[row] = ToEngineIndex(mLayout.engineSources, value);
    if (mLayout.columns == 0)
        return;
    const bool oldStillUsed =
        old && std::find(mRowSources.begin(), mRowSources.end(), old) != mRowSources.end();
    for (uint32_t c = 0; c < mLayout.columns; ++c)
    {
        if (!mColumnDestinations[c])
            continue;
        if (oldStillUsed)
        {
            for (uint32_t r = 0; r < mLayout.rows; ++r)
            {
                if (mRowSources[r] == old)
                    UpdateEngineAmount(r, c);
            }
        }
        else if (old)
        {
            SetEngineAmount(static_cast<uint32_t>(*old), static_cast<uint32_t>(*mColumnDestinations[c]),
                            kNeutralAmount);
        }
        if (mRowSources[row])
            UpdateEngineAmount(row, c);
    }
}

void ModMatrixManager::OnColumnDestinationChanged(uint32_t column, float value)
{
    const std::optional<int32_t> old = mColumnDestinations[column];
    mColumnDestinations[column] = ToEngineIndex(mLayout.engineDestinations, value);
    if (mLayout.rows == 0)
        return;
    const bool oldStillUsed = old && std::find(mColumnDestinations.begin(), mColumnDestinations.end(), old) !=
                                         mColumnDestinations.end();
    for (uint32_t r = 0; r < mLayout.rows; ++r)
    {
        if (!mRowSources[r])
            continue;
        if (oldStillUsed)
        {
            for (uint32_t c = 0; c < mLayout.columns; ++c)
            {
                if (mColumnDestinations[c] == old)
                    UpdateEngineAmount(r, c);
            }
        }
        else if (old)
        {
            SetEngineAmount(static_cast<uint32_t>(*mRowSources[r]), static_cast<uint32_t>(*old),
                            kNeutralAmount);
        }
        if (mColumnDestinations[column])
            UpdateEngineAmount(r, column);
    }
}

void ModMatrixManager::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source)
{
    if (!mReady || mController == nullptr || mController->GetParameters().IsBusy() ||
        source == ParamSource::kSilent || source == ParamSource::kInstrumentChange)
        return;
    const ActionNestingScope scope(id);
    if (!scope.Entered())
        return;
    if (id - mLayout.firstRowSelector < mLayout.rows)
    {
        OnRowSourceChanged(id - mLayout.firstRowSelector, value.GetFloat());
        return;
    }
    if (id - mLayout.firstColumnSelector < mLayout.columns)
    {
        OnColumnDestinationChanged(id - mLayout.firstColumnSelector, value.GetFloat());
        return;
    }
    const auto cell = mCellOfAmount.find(id);
    if (cell != mCellOfAmount.end())
        UpdateEngineAmount(cell->second.first, cell->second.second);
}

void ModMatrixManager::Refresh()
{
    if (mController == nullptr)
        return;
    for (uint32_t s = 0; s < mLayout.engineSources; ++s)
    {
        for (uint32_t d = 0; d < mLayout.engineDestinations; ++d)
            SetEngineAmount(s, d, kNeutralAmount);
    }
    for (uint32_t r = 0; r < mLayout.rows; ++r)
        mRowSources[r] =
            ToEngineIndex(mLayout.engineSources, mController->GetParameters()
                                                     .GetParamInterface(mLayout.firstRowSelector + r)
                                                     .GetValue()
                                                     .GetFloat());
    for (uint32_t c = 0; c < mLayout.columns; ++c)
        mColumnDestinations[c] =
            ToEngineIndex(mLayout.engineDestinations, mController->GetParameters()
                                                          .GetParamInterface(mLayout.firstColumnSelector + c)
                                                          .GetValue()
                                                          .GetFloat());
    for (const auto& [id, cell] : mCellOfAmount)
        UpdateEngineAmount(cell.first, cell.second);
}

} // namespace Brenvik::WrapperLib
