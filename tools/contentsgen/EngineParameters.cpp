/*
 * Builds the engine's parameter list, in id order, with the kind, range, mapping and default of
 * each entry. ReadEngineParameters takes names and text sizes from the engine's host interface and
 * the rest from a separately built product processor, then corrects defaults that the processor
 * only sets in its first block. ReadProductParameters lays the factory base file and the one
 * default preset over that list, and last recomputes the written-through parameters from their
 * masters. Later steps overwrite earlier ones, so their order decides the start-up values.
 */
#include "tools/contentsgen/EngineParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "basictools/CException.h"
#include "engine/framework/ModuleParam.h"
#include "engine/modulation/ModulationManager.h"
#include "engine/processor/DispersionConditions.h"
#include "engine/processor/DsplibProcessor.h"
#include "engine/processor/MorvProcessor.h"
#include "engine/processor/WriteThroughs.h"
#include "tools/morv-render/ParameterFile.h"

namespace Brenvik::ContentsGen
{
namespace
{

using Engine = Processor::DsplibProcessor<Processor::MorvProcessor, true>;

struct EngineDeleter
{
    void operator()(Processor::IProcessor* engine) const { delete engine; }
};

void DescribeRecord(dsp::ModuleParam& record, EngineParameter& parameter)
{
    // Read ahead of the branches because the plain and stepped cases return early and need the
    // default too.
    parameter.defaultNormalized = record.GetNormalizedValue();
    if (record.kind == dsp::Plain)
    {
        parameter.kind = EngineParameter::Kind::kPlain;
        return;
    }
    if (record.kind == dsp::Stepped)
    {
        parameter.kind = EngineParameter::Kind::kStepped;
        parameter.stepCount = static_cast<uint32_t>(record.stepCount);
        parameter.step = record.stepSize;
        // A negative step counts down, so the first item is the upper end: a range of 0 to 3 with
        // a step of -1 starts at 3.
        parameter.first = record.stepSize >= 0.0f ? record.minValue : record.maxValue;
        return;
    }
    parameter.kind = EngineParameter::Kind::kMapped;
    // Whatever is neither plain nor stepped counts as mapped, and its kind is passed on unchanged
    // as the mapping type code. MappingTag throws later for a code that its table lacks.
    parameter.mappingType = record.kind;
    parameter.min = record.mapping.min;
    parameter.max = record.mapping.max;
    parameter.shape1 = record.mapping.GetMapping().GetFirstParameter();
    parameter.shape2 = record.mapping.GetMapping().GetSecondParameter();
    parameter.flipped = record.mapping.flipped;
}

// The condition amounts read 0 until the processor's first block puts the
// default condition's row in them: that row is what a sound starts with.
void UseDefaultConditionAmount(Processor::MorvProcessor& product, EngineParameter& parameter)
{
    dsp::ModuleParam* condition = product.ParameterRecord(Processor::kConditionId);
    if (condition == nullptr)
        return;
    const float row = condition->GetValue();
    for (const Processor::DispersionAmount& amount : Processor::kDispersionAmounts)
    {
        // The row becomes an array index, so only values from 0 up to but not including
        // kCustomCondition are used; otherwise the amount keeps the default from its own record.
        // The match is by processorId, whereas IsDerivedDispersion searches the same table by
        // treeId.
        if (amount.processorId == parameter.id && row >= 0.0f &&
            row < static_cast<float>(Processor::kCustomCondition))
            parameter.defaultNormalized = amount.conditions[static_cast<size_t>(row)];
    }
}

// The vibrato's two matrix routes are set by its switches at the first
// block, whatever the matrix held before.
void UseVibratoSwitchAmounts(std::vector<EngineParameter>& parameters)
{
    using Manager = Processor::ModulationManager;
    const auto find = [&parameters](const std::string& name) -> EngineParameter*
    {
        for (EngineParameter& parameter : parameters)
            if (parameter.name == name)
                return &parameter;
        return nullptr;
    };
    // The manager's source and destination constants count from 0 and the parameter names from 1,
    // hence the added 1 here and in the destination below.
    const std::string source = "_Src" + std::to_string(Manager::kVibratoSource + 1) + "_Amount";
    const std::pair<const char*, uint32_t> routes[] = {{"Vibrato_Osc1", Manager::kOsc1FreqDestination},
                                                       {"Vibrato_Osc2", Manager::kOsc2FreqDestination}};
    for (const auto& [switchName, destination] : routes)
    {
        const EngineParameter* on = find(switchName);
        EngineParameter* amount = find("Modulations_Dst" + std::to_string(destination + 1) + source);
        // An amount from -1 to 1 is stored as (1 + amount) / 2, so an amount of 0.5 would become
        // 0.75, and a switch that is off gives 0.5, which is no modulation. If either name is not
        // found, the route is left as it was.
        if (on != nullptr && amount != nullptr)
            amount->defaultNormalized =
                on->defaultNormalized >= 0.5f ? (1.0f + Manager::kVibratoAmount) * 0.5f : 0.5f;
    }
}

} // namespace

std::vector<EngineParameter> ReadEngineParameters()
{
    // Names and kinds as the host sees them, through the processor interface;
    // ranges and mappings from the records of a product processor built the
    // same way. Both are large: built on the heap.
    std::unique_ptr<Processor::IProcessor, EngineDeleter> engine(Engine::Create());
    if (!engine)
        throw std::runtime_error("the engine processor could not be built");
    auto product = std::make_unique<Processor::MorvProcessor>();

    std::vector<EngineParameter> parameters;
    parameters.reserve(Engine::kParameterCount);
    for (uint32_t id = 0; id < Engine::kParameterCount; ++id)
    {
        Processor::ParamDescription description;
        if (!engine->GetParameterDescription(id, &description))
            throw std::runtime_error("engine parameter " + std::to_string(id) + " has no description");
        // Each pass appends one entry or throws, so an entry's position in the list equals its id.
        EngineParameter parameter;
        parameter.id = id;
        parameter.name = description.name;
        if (description.isNumeric == 0)
        {
            parameter.kind = EngineParameter::Kind::kText;
            parameter.textSize = description.textSize;
        }
        else if (dsp::ModuleParam* record =
                     id < Engine::kToolTipUpdateId ? product->ParameterRecord(id) : nullptr)
        {
            DescribeRecord(*record, parameter);
            // Has to follow DescribeRecord, which would otherwise overwrite the condition's amount
            // with the record's own value.
            UseDefaultConditionAmount(*product, parameter);
        }
        else
        {
            // Modules that keep their values themselves (the modulation
            // matrix: amount -1 to 1 with 0 at one half, every route on)
            // start with what the processor answers, not with 0.
            const float value = id < Engine::kToolTipUpdateId ? product->GetParameter(id) : 0.0f;
            // Clamping would let a NaN through, so the value is tested first, and a non-finite
            // answer leaves the default untouched. Ids from kToolTipUpdateId up are not asked of
            // the product processor and get 0.
            if (std::isfinite(value))
                parameter.defaultNormalized = std::clamp(value, 0.0f, 1.0f);
        }
        parameters.push_back(std::move(parameter));
    }
    // Runs on the finished list because it looks up both the switches and the routes by name.
    UseVibratoSwitchAmounts(parameters);
    return parameters;
}

namespace
{

// A factory source file without its "@Key=text" lines, which become blank
// so that line numbers still match.
std::string ReadFactoryValues(const std::filesystem::path& path, bool& isDefault)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        BRENVIK_THROW("cannot read " + path.string());
    std::ostringstream values;
    std::string line;
    isDefault = false;
    while (std::getline(file, line))
    {
        if (!line.empty() && line.front() == '@')
        {
            isDefault = isDefault || line == "@Default=1";
            line.clear();
        }
        values << line << "\n";
    }
    return values.str();
}

} // namespace

std::vector<EngineParameter> ReadProductParameters(const std::string& factoryFolder)
{
    std::vector<EngineParameter> parameters = ReadEngineParameters();
    // The map points into the vector, so no parameter may be added or removed while it is in use.
    // If two parameters shared a name, the one with the higher id would be found.
    std::map<std::string, EngineParameter*> byName;
    for (EngineParameter& parameter : parameters)
        byName[parameter.name] = &parameter;

    namespace fs = std::filesystem;
    const fs::path base = fs::path(factoryFolder) / "_Base.txt";
    std::vector<fs::path> defaults;
    for (const auto& entry : fs::directory_iterator(factoryFolder))
    {
        bool isDefault = false;
        // The base file is left out, so a default mark in it would not count, and subfolders are
        // not searched.
        if (entry.is_regular_file() && entry.path().extension() == ".txt" && entry.path() != base)
        {
            ReadFactoryValues(entry.path(), isDefault);
            if (isDefault)
                defaults.push_back(entry.path());
        }
    }
    // Directory order is unspecified, so with two marked presets the choice could differ between
    // machines; with none, front() below would have no element to return.
    if (defaults.size() != 1)
        BRENVIK_THROW("the factory bank in " + factoryFolder +
                      " must mark exactly one preset \"@Default=1\", not " + std::to_string(defaults.size()));
    // The base comes first so that the preset wins: a key set to 0.5 in the base and 0.7 in the
    // preset ends at 0.7, and a key the preset omits keeps the base value.
    for (const fs::path& file : {base, defaults.front()})
    {
        bool isDefault = false;
        for (const render::ParameterSetting& setting :
             render::ParseParameterText(ReadFactoryValues(file, isDefault), file.string()))
        {
            const auto found = byName.find(setting.key);
            // A key that names no engine parameter stops the run with its file and line, so a
            // misspelt or renamed parameter cannot go unnoticed.
            if (found == byName.end())
                BRENVIK_THROW(file.string() + ":" + std::to_string(setting.line) + ": no parameter \"" +
                              setting.key + "\"");
            found->second->defaultNormalized = setting.value;
        }
    }
    // What the engine writes through starts as its master gives it.
    Processor::ForEachWriteThrough(
        [&](const std::string& master, const std::string& target,
            const Processor::ControlWriteThrough* control)
        {
            const auto from = byName.find(master);
            const auto to = byName.find(target);
            // Targets of the performance master keep their own defaults, in line with
            // WrittenThroughNames, which leaves them out as well.
            if (master == Processor::kPerformanceMaster || from == byName.end() || to == byName.end())
                return;
            // Must run after both files are applied, since it reads the master's final default and
            // replaces any value the files gave the target. Without a control the target gets the
            // same normalized value as its master.
            const float value = from->second->defaultNormalized;
            to->second->defaultNormalized = control != nullptr ? control->TargetValue(value) : value;
        });
    return parameters;
}

} // namespace Brenvik::ContentsGen
