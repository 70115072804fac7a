/*
 * Create turns the element into a Layout of counts and first ids, checks it against the controller
 * and subscribes to preset loads. Each load then runs Rebuild, which finds its parameters by id
 * arithmetic alone: the grid is stored row by row, the engine matrix with the source running
 * fastest. Rebuild does not check those ids again, so it relies on Create having found a parameter
 * behind every one of them.
 */
#include "morv/src/controller/ModMatrixInitializer.h"

#include <cstdlib>
#include <exception>
#include <optional>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/actions/ModMatrixManager.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::Morv
{

namespace
{

// Serves both as the reset value and as the mark of an unused cell. The comparison can be exact,
// because 0.5 has an exact float representation.
constexpr float kNeutralAmount = 0.5f;

// A count attribute read as written (C atoi); absent keeps the default. A
// negative or huge count would make the rebuild loop for ages.
uint32_t ReadCount(const XmlNode& element, const char* name, uint32_t fallback)
{
    const XmlAttribute* attribute = WrapperLib::ActionReader::Find(element, name);
    if (attribute == nullptr)
        return fallback;
    const std::string text(ValueOf(attribute));
    // Parsing stops at the first character that is no digit: "12x" reads as 12, and text without a
    // leading number as 0.
    const long value = std::atol(text.c_str());
    // Compared while still signed. After the cast, -1 would be 4294967295.
    if (value < 0 || value > static_cast<long>(WrapperLib::ModMatrixManager::kMaxCount))
        BRENVIK_THROW(std::string("[ModMatrixInitializer] ") + name + " out of range: " + text);
    return static_cast<uint32_t>(value);
}

uint32_t ReadFirstParam(const XmlNode& element, const char* child, const WrapperLib::ParamNameToId& nameToId)
{
    const XmlNode* node = nullptr;
    for (const XmlNode* candidate = element.first_node(); candidate != nullptr;
         candidate = candidate->next_sibling())
    {
        // Text and comment nodes are passed over. The first element of that name counts, later
        // ones are ignored.
        if (candidate->type() == rapidxml::node_element && NameOf(candidate) == child)
        {
            node = candidate;
            break;
        }
    }
    if (node == nullptr)
        BRENVIK_THROW(std::string("[ModMatrixInitializer] node ") + child + " missing");
    const XmlAttribute* param = WrapperLib::ActionReader::Find(*node, "param");
    if (param == nullptr)
        BRENVIK_THROW(std::string("[ModMatrixInitializer] node ") + child + " has no param");
    const std::string name(ValueOf(param));
    // An empty resolver ends in the same error as an unknown name, instead of being called.
    const uint32_t id = nameToId ? nameToId(name) : WrapperLib::kInvalidParamId;
    if (id == WrapperLib::kInvalidParamId)
        BRENVIK_THROW("[ModMatrixInitializer] unknown param " + name + " in " + child);
    return id;
}

// Every id of a run must name a parameter: the layout is then known to stay
// inside the slot's table, whatever the counts say.
void CheckRun(WrapperLib::BaseController& controller, uint32_t first, uint64_t count, const char* what)
{
    // Counted in 64 bits so that first + k cannot wrap round to a low, existing id; the upper
    // bound is tested before the id is narrowed. A count of 0 passes without a lookup.
    for (uint64_t k = 0; k < count; ++k)
    {
        const uint64_t id = first + k;
        if (id >= WrapperLib::kInvalidParamId ||
            controller.GetParameters().GetParameter(static_cast<uint32_t>(id)) == nullptr)
            BRENVIK_THROW(std::string("[ModMatrixInitializer] ") + what + " param " + std::to_string(id) +
                          " not found");
    }
}

} // namespace

ModMatrixInitializer::ModMatrixInitializer(WrapperLib::BaseController* controller, const Layout& layout)
    : PresetListeningParamAction(controller), mLayout(layout)
{
}

std::unique_ptr<WrapperLib::IParamAction>
ModMatrixInitializer::Create(const XmlNode& element, const std::string& /*tag*/,
                             const WrapperLib::ParamNameToId& nameToId,
                             WrapperLib::BaseController* controller, WrapperLib::ActionsContext& /*context*/)
{
    Layout layout;
    // An absent attribute keeps the default already in the layout. The four first ids below have
    // no such fallback: their children are required even when a count is 0.
    layout.rows = ReadCount(element, "nb-rows", layout.rows);
    layout.columns = ReadCount(element, "nb-cols", layout.columns);
    layout.engineSources = ReadCount(element, "engine-src", layout.engineSources);
    layout.engineDestinations = ReadCount(element, "engine-dest", layout.engineDestinations);
    layout.firstEngineAmount = ReadFirstParam(element, "first_amount", nameToId);
    layout.firstGuiSource = ReadFirstParam(element, "first_gui_src", nameToId);
    layout.firstGuiDestination = ReadFirstParam(element, "first_gui_dest", nameToId);
    layout.firstGuiAmount = ReadFirstParam(element, "first_gui_amount", nameToId);

    // Without a controller there is nothing to check against, and Rebuild returns early in that
    // case.
    if (controller != nullptr)
    {
        // Widened before multiplying, so that the product is formed in 64 bits. The defaults give
        // 10 x 49 = 490 ids.
        CheckRun(*controller, layout.firstEngineAmount,
                 static_cast<uint64_t>(layout.engineSources) * layout.engineDestinations, "engine amount");
        CheckRun(*controller, layout.firstGuiSource, layout.rows, "source selector");
        CheckRun(*controller, layout.firstGuiDestination, layout.columns, "destination selector");
        CheckRun(*controller, layout.firstGuiAmount, static_cast<uint64_t>(layout.rows) * layout.columns,
                 "amount");
    }

    std::unique_ptr<ModMatrixInitializer> initializer(new ModMatrixInitializer(controller, layout));
    // Comes after all the checks, so a refused element never hears a load.
    initializer->ListenToPresetLoads();
    return initializer;
}

void ModMatrixInitializer::OnPresetLoaded()
{
    try
    {
        Rebuild();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", kLogError, "[ModMatrixInitializer] rebuild failed: ", error.what());
    }
}

void ModMatrixInitializer::Rebuild()
{
    if (mController == nullptr)
        return;
    const Layout& l = mLayout;
    auto write = [&](uint32_t id, float value)
    {
        mController->SetParamValueFromSource(WrapperLib::ParamSource::kController, id,
                                             WrapperLib::ParamValue(value));
    };
    auto read = [&](uint32_t id)
    { return mController->GetParameters().GetParamInterface(id).GetValue().GetFloat(); };

    // The whole matrix goes back first, since the grid may no longer select pairs that an earlier
    // load wrote. With 3 sources, source 1 and destination 2 lie at offset 1 + 3 * 2 = 7.
    for (uint32_t s = 0; s < l.engineSources; ++s)
        for (uint32_t d = 0; d < l.engineDestinations; ++d)
            write(l.firstEngineAmount + s + l.engineSources * d, kNeutralAmount);

    for (uint32_t row = 0; row < l.rows; ++row)
    {
        for (uint32_t column = 0; column < l.columns; ++column)
        {
            // With 2 columns, row 1 and column 0 are at offset 2.
            const float amount = read(l.firstGuiAmount + l.columns * row + column);
            // Skipping is more than a saving: a neutral cell written here would wipe the amount of
            // an earlier cell on the same pair.
            if (amount == kNeutralAmount)
                continue;
            // The selectors' item index, not trunc(value x count): a stored
            // step such as 27/49 may land a hair below its own index.
            const std::optional<int32_t> source =
                WrapperLib::ModMatrixManager::ToEngineIndex(l.engineSources, read(l.firstGuiSource + row));
            const std::optional<int32_t> destination = WrapperLib::ModMatrixManager::ToEngineIndex(
                l.engineDestinations, read(l.firstGuiDestination + column));
            // Step 0 of a selector means no selection and gives no index; the other steps give
            // their number minus one. With 3 sources, 2/3 is step 2 and thus engine source 1. Both
            // ends must be selected for the cell to count.
            if (!source || !destination)
                continue;
            write(l.firstEngineAmount + static_cast<uint32_t>(*source) +
                      l.engineSources * static_cast<uint32_t>(*destination),
                  amount);
        }
    }
}

} // namespace Brenvik::Morv
