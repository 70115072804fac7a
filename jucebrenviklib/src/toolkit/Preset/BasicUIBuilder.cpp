/*
 * Connects a declarative view to the basic parameter table instead of a running plug-in. A
 * parameter name from the view is resolved to an id, and the controller made for that id then
 * works on the table. The constructor creates the two shared managers and the destructor removes
 * them, so their state ends with the builder.
 */
#include "jucebrenviklib/src/toolkit/Preset/BasicUIBuilder.h"

#include <iomanip>
#include <sstream>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/Preset/BasicPresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

BasicUIBuilder::BasicUIBuilder(juce::Component* root)
    // The base takes the host's preset manager, which the basic one is not:
    // widgets reach the basic one through its instance (the preset
    // components know this builder's kind).
    : UIBuilder(nullptr, SharedBasicMidiAssignmentManager::GetInstance(), root, 0)
{
    // Called for its effect: the first access creates the manager.
    BasicPresetManager::GetInstance();
}

BasicUIBuilder::~BasicUIBuilder()
{
    // Asking first matters, as the instance may already have been destroyed elsewhere.
    if (BasicPresetManager::IsCreated())
        BasicPresetManager::DestroyInstance();
    if (SharedBasicMidiAssignmentManager::IsCreated())
        SharedBasicMidiAssignmentManager::DestroyInstance();
}

std::unique_ptr<IParameterController>
BasicUIBuilder::CreateParameterController(uint32_t paramId, void* /*widget*/, IViewControlled* binding)
{
    return std::make_unique<BasicParameterController>(paramId, binding);
}

void BasicUIBuilder::RebindParameterController(IParameterController& controller, uint32_t paramId)
{
    if (auto* basic = dynamic_cast<BasicParameterController*>(&controller))
        basic->SetParamId(paramId);
}

std::string BasicUIBuilder::DescribeParameter(const std::string& name, uint32_t id, float value)
{
    std::ostringstream line;
    // setw holds for the next output only and is therefore repeated. It pads on the left, 0.25
    // becoming "  0.25", and never cuts a long name.
    line << "Param: " << std::setw(20) << name << " - Id:" << std::setw(6) << id << " - Val: " << std::setw(6)
         << value;
    return line.str();
}

void BasicUIBuilder::WriteParameterInfos(int32_t /*slot*/)
{
    BasicParametersDescriptors& table = *BasicParametersDescriptors::GetInstance();
    const auto count = static_cast<uint32_t>(table.GetEntries().size());
    for (uint32_t id = 0; id < count; ++id)
    {
        // Ids may have gaps; Get supplies the default entry for a missing one.
        const BasicParamEntry& entry = table.Get(id);
        BRENVIK_LOG("gui", kLogNotice, DescribeParameter(entry.name, id, entry.value));
    }
}

uint32_t BasicUIBuilder::ResolveParameterId(const std::string& /*componentName*/,
                                            const std::string& parameterName, bool& /*internal*/) const
{
    BasicParametersDescriptors& table = *BasicParametersDescriptors::GetInstance();
    // The entries run in ascending id order, so the first match is the smallest id. An entry with
    // an empty name would win over the fallback 0 below.
    for (const auto& [id, entry] : table.GetEntries())
    {
        if (entry.name == parameterName)
            return id;
    }
    // The default entry bears the empty name.
    if (parameterName.empty())
        return 0;
    const std::string message = "Param not found: " + parameterName;
    BRENVIK_LOG("gui", kLogError, message);
    BRENVIK_THROW(message);
}

} // namespace Brenvik::JuceBrenvikLib
