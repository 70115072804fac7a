#pragma once

#include <cstdint>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

// Inserts the descriptors of one contents file into the host-visible list
// (first) or the internal list (after SwitchToInternal), in the order that
// fixes their identifiers. Lives for one read.
class ContentLoader::ParametersParsingHelper
{
public:
    ParametersParsingHelper(ParameterDescriptors* descriptors, bool isVst, bool mainInstance,
                            bool allowAssignableInternal, bool midiAssignableByDefault);
    virtual ~ParametersParsingHelper() = default;
    ParametersParsingHelper(const ParametersParsingHelper&) = delete;
    ParametersParsingHelper& operator=(const ParametersParsingHelper&) = delete;

    // Called after each param element is read, before its descriptor goes in.
    virtual void OnParamRead(ParamDescriptor& descriptor, const XmlNode* element);

    // Hosts expect every automatable parameter before the first one that is
    // not: a host-visible automatable descriptor after a non-automatable one
    // is refused. Throws CException, also on a duplicate name.
    void InsertDescriptor(ParamDescriptor descriptor);

    // From the "vst" tree to the "internal" tree.
    void SwitchToInternal();

    ParameterDescriptors* GetDescriptors() const { return mDescriptors; }
    NodeCounts& GetNodeCounts() { return mNodeCounts; }
    bool IsVst() const { return mIsVst; }
    bool IsMainInstance() const { return mMainInstance; }
    bool AreAllAutomatableSoFar() const { return mAllAutomatableSoFar; }
    bool GetAllowAssignableInternal() const { return mAllowAssignableInternal; }
    bool GetMidiAssignableByDefault() const { return mMidiAssignableByDefault; }
    const std::string& GetDefaultProcessorInstance() const { return mDefaultProcessorInstance; }
    void SetDefaultProcessorInstance(std::string instance)
    {
        mDefaultProcessorInstance = std::move(instance);
    }

private:
    ParameterDescriptors* mDescriptors;
    NodeCounts mNodeCounts;
    bool mIsVst;
    bool mMainInstance;
    bool mAllAutomatableSoFar = true;
    bool mAllowAssignableInternal;
    bool mMidiAssignableByDefault;
    std::string mDefaultProcessorInstance;
};

} // namespace Brenvik::WrapperLib
