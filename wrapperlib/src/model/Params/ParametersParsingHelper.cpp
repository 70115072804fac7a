#include "wrapperlib/src/model/Params/ParametersParsingHelper.h"

#include <utility>

#include "basictools/CException.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

ContentLoader::ParametersParsingHelper::ParametersParsingHelper(ParameterDescriptors* descriptors, bool isVst,
                                                                bool mainInstance,
                                                                bool allowAssignableInternal,
                                                                bool midiAssignableByDefault)
    : mDescriptors(descriptors), mIsVst(isVst), mMainInstance(mainInstance),
      mAllowAssignableInternal(allowAssignableInternal), mMidiAssignableByDefault(midiAssignableByDefault)
{
    mNodeCounts.max_load_factor(1.0f);
    mNodeCounts.reserve(100);
}

void ContentLoader::ParametersParsingHelper::OnParamRead(ParamDescriptor&, const XmlNode*)
{
}

void ContentLoader::ParametersParsingHelper::InsertDescriptor(ParamDescriptor descriptor)
{
    if (mDescriptors == nullptr)
        BRENVIK_THROW("No parameter descriptors to insert " + descriptor.mName + " into");
    if (descriptor.mDisplayName.empty())
        descriptor.mDisplayName = descriptor.mName;
    if (mIsVst)
    {
        const bool automatable = (descriptor.mVstFlags & kVstCanAutomate) != 0;
        if (!mAllAutomatableSoFar && automatable)
            BRENVIK_THROW("Parameter " + descriptor.mName +
                          " can't be automatable because the previous parameter  is non automatable.");
        if (!automatable)
            mAllAutomatableSoFar = false;
        const auto index = static_cast<uint32_t>(mDescriptors->GetVstParamDescriptors().size());
        mDescriptors->AddParamDescriptor(ParameterDescriptors::Table::kVst, std::move(descriptor), index);
        return;
    }
    const auto index =
        static_cast<uint32_t>(mDescriptors->GetInternalParamDescriptors().size()) | kInternalParamFlag;
    mDescriptors->AddParamDescriptor(ParameterDescriptors::Table::kInternal, std::move(descriptor), index);
}

void ContentLoader::ParametersParsingHelper::SwitchToInternal()
{
    mIsVst = false;
    mAllAutomatableSoFar = true;
}

} // namespace Brenvik::WrapperLib
