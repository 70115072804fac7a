#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/NameBuffer.h"
#include "engine/framework/ProcessContext.h"

namespace Brenvik::dsp
{

class ModuleParam;
struct MappingChange;

// Base of every unit of the module tree: a name that prefixes its parameter
// names, fixed input and output counts, and parameters addressed by a
// zero-based index. A tree runs on one thread at a time and takes no locks.
class Module
{
public:
    Module(std::string moduleName, uint32_t inputs, uint32_t outputs);
    virtual ~Module();

    virtual void SetSampleRate(float sampleRate, uint32_t blockSize);
    // The processor's reset hook; modules with running state override it.
    virtual void ResetState() {}
    virtual void Reset(bool hard);
    virtual bool SetParameter(uint32_t index, float normalizedValue) = 0;
    virtual float GetParameter(uint32_t index) = 0;
    virtual void GetParameterName(uint32_t index, NameBuffer& out) = 0;
    virtual void OnSampleRateChanged(float sampleRate, uint32_t blockSize) = 0;
    virtual void OnReset(bool hard) = 0;
    // The control-rate step of a block: read changed parameters here.
    virtual bool PrepareProcess(const ProcessContext& context) = 0;
    virtual void MarkParametersChanged(bool /*changed*/) {}
    virtual bool Process(const ProcessContext& context) = 0;
    virtual bool SetParameterValue(uint32_t index, float realValue) = 0;
    // The record behind parameter index, wherever it lives in the module;
    // null when the module keeps none there. Lets owners copy or re-map the
    // records of their sub-modules. Not for the audio thread.
    virtual ModuleParam* ParameterRecord(uint32_t /*index*/) { return nullptr; }
    // Gives parameter index a new knob mapping wherever the module keeps a
    // copy of it (sub-modules, clones, spread copies, linked parameters).
    // A module without re-mappable records ignores it. Construction only.
    virtual void ChangeParameterMapping(uint32_t /*index*/, const MappingChange& /*change*/) {}

    // Appends "name_" when the name is not empty.
    void AppendPrefix(NameBuffer& out) const;

    std::string name;
    uint32_t inputCount = 0;
    uint32_t outputCount = 0;
    bool dirty = true;
};

// Runs one block of a sub-module the way every owner does: prepare, process
// when the context fits the module's counts, then clear its dirty and changed
// flags. Returns false when the module was skipped. Inline so that an owner
// that knows a final module type calls it without virtual dispatch, as each
// block runs it thousands of times. Audio thread.
// run, when given, stands in for the module's Process (an owner that does
// its block's work another way still takes the protocol).
template <typename T, typename Run>
inline bool ProcessSubModule(T& module, const ProcessContext& moduleContext, Run run)
{
    const bool prepared = module.PrepareProcess(moduleContext);
    if (!prepared || moduleContext.inputCount > module.inputCount ||
        moduleContext.outputCount > module.outputCount)
        return false;
    const bool result = run();
    module.dirty = false;
    module.MarkParametersChanged(false);
    return result;
}
template <typename T> inline bool ProcessSubModule(T& module, const ProcessContext& moduleContext)
{
    return ProcessSubModule(module, moduleContext, [&] { return module.Process(moduleContext); });
}

} // namespace Brenvik::dsp
