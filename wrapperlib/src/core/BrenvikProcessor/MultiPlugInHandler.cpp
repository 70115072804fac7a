/*
 * Routes parameters and calls between a processor and a pre-processor handler that several
 * handlers can share. Ids below OwnCount() belong to the processor, those from it on to the
 * pre-processor. Only while mDrivesPre is set does this handler process, set up and initialise the
 * pre-processor; otherwise values and data meant for it wait in the pending maps, apart from those
 * marked to go at once, until SetDrivesPreProcessor(true) delivers them. Reading a parameter needs
 * only a pre-processor handler, not the driving of it.
 */
#include "wrapperlib/src/core/BrenvikProcessor/MultiPlugInHandler.h"

#include "basictools/log/CLog.h"

namespace Brenvik::WrapperLib
{

MultiPlugInHandler::MultiPlugInHandler(std::string name, int32_t instrumentIndex,
                                       Processor::IProcessorFactory* processorFactory,
                                       IStatisticsSink* statistics)
    : PlugInHandler(std::move(name), instrumentIndex, processorFactory, statistics)
{
    mPendingValues.max_load_factor(1.0f);
    mPendingData.max_load_factor(1.0f);
    mImmediatePreParamIds.max_load_factor(1.0f);
    mEmptyParamInfos.max_load_factor(1.0f);
}

void MultiPlugInHandler::ClearBuffers()
{
    PlugInHandler::ClearBuffers();
    if (mDrivesPre)
        mPreHandler->ClearBuffers();
}

const PlugInHandler::ParamInfoMap& MultiPlugInHandler::GetParamInfos(int32_t bindingKind) const
{
    // The pre-processor's handler sees these as its own processor's parameters, hence the other
    // binding kind. The empty member gives the returned reference something to refer to when there
    // is no such handler.
    if (bindingKind == kToPreProcessor)
        return mPreHandler != nullptr ? mPreHandler->GetParamInfos(kToProcessor) : mEmptyParamInfos;
    return ParamInfos();
}

bool MultiPlugInHandler::ProcessPreProcessor(ProcessDataWithBuffers& data)
{
    return mDrivesPre && mPreHandler->Process(data);
}

bool MultiPlugInHandler::SetUpProcessing(float& sampleRate)
{
    if (mDrivesPre)
    {
        // The rate is passed by reference, so the pre-processor gets a copy: what it writes there
        // reaches neither the processor nor the caller.
        float preRate = sampleRate;
        mPreHandler->SetUpProcessing(preRate);
    }
    return PlugInHandler::SetUpProcessing(sampleRate);
}

bool MultiPlugInHandler::SetFixedBlockSize(std::optional<uint32_t> blockSize)
{
    if (mDrivesPre)
        mPreHandler->SetFixedBlockSize(blockSize);
    return PlugInHandler::SetFixedBlockSize(blockSize);
}

bool MultiPlugInHandler::Initialize(bool initOption)
{
    if (mProcessor == nullptr)
    {
        BRENVIK_LOG_AT("process", kLogError, "Processor has not been initialized");
        return false;
    }
    bool result = Init(mProcessor.get(), mRebufferizer, 0, initOption, mParamTables);
    if (result && mDrivesPre)
    {
        // Places the pre-processor's ids right behind the processor's own: with 300 own parameters
        // they start at 300, the border at which the methods below divide them.
        mPreHandler->SetIdOffset(OwnCount());
        result = mPreHandler->Initialize(initOption);
    }
    if (mPreHandler != nullptr)
    {
        mPendingValues.reserve(mPreHandler->GetParamCount());
        mPendingData.reserve(mPreHandler->GetParamCount());
    }
    return result;
}

bool MultiPlugInHandler::Terminate()
{
    const bool terminated = PlugInHandler::Terminate();
    // A handler that only shares the pre-processor leaves it alone, as the driving one may still
    // be using it.
    if (terminated && mDrivesPre && mPreHandler != nullptr)
        return mPreHandler->Terminate();
    return false;
}

bool MultiPlugInHandler::SetParameter(const ParamDescriptor& descriptor, float value)
{
    // Stays true for a parameter meant for the pre-processor only, so that the processor has no
    // say in its result.
    bool result = true;
    if (descriptor.mTransmission != kToPreProcessor)
    {
        result = mInitialized && mProcessor != nullptr &&
                 mProcessor->SetParameter(static_cast<uint32_t>(descriptor.mEngineParamIndex), value);
        if (descriptor.mTransmission != kToPreProcessorAndProcessor)
            return result;
    }

    // A parameter sent to both can have a different index in each; without one of its own for the
    // pre-processor, the engine index serves.
    const uint32_t preIdentifier = descriptor.mPreProcessorParamIndex
                                       ? *descriptor.mPreProcessorParamIndex
                                       : static_cast<uint32_t>(descriptor.mEngineParamIndex);
    if (!mDrivesPre)
    {
        if (mPreHandler == nullptr || !descriptor.mSendToPreProcessorDuringTransition)
        {
            // One value is kept per id, so a later one replaces it and only the last is delivered.
            mPendingValues[preIdentifier] = value;
            return result;
        }
        // The value goes out now; an older one left waiting would overwrite it at the next
        // takeover.
        mPendingValues.erase(preIdentifier);
    }
    return mPreHandler->SetParameter(descriptor, value) && result;
}

bool MultiPlugInHandler::GetParameter(uint32_t identifier, float* value)
{
    if (identifier < OwnCount())
        return mInitialized && mProcessor != nullptr && mProcessor->GetParameter(identifier, value);
    return mPreHandler != nullptr && mPreHandler->GetParameter(identifier, value);
}

bool MultiPlugInHandler::GetParameterString(uint32_t identifier, char* buffer, uint32_t* size)
{
    if (identifier < OwnCount())
        return mInitialized && mProcessor != nullptr &&
               mProcessor->GetParameterString(identifier, buffer, size);
    return mPreHandler != nullptr && mPreHandler->GetParameterString(identifier, buffer, size);
}

bool MultiPlugInHandler::SetParameterString(uint32_t identifier, const void* data, uint32_t* size)
{
    if (identifier < OwnCount())
        return mInitialized && mProcessor != nullptr &&
               mProcessor->SetParameterString(identifier, data, size);
    if (!mDrivesPre)
    {
        if (mPreHandler == nullptr || mImmediatePreParamIds.count(identifier) == 0)
        {
            const auto* bytes = static_cast<const uint8_t*>(data);
            const uint32_t length = size != nullptr ? *size : 0;
            // The bytes are copied because they are sent long after this call. Null data with a
            // size becomes that many zero bytes, and a null size counts as length 0.
            mPendingData[identifier] =
                bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>(length);
            return true;
        }
        mPendingData.erase(identifier);
    }
    return mPreHandler->SetParameterString(identifier, data, size);
}

bool MultiPlugInHandler::IsPreProcessorParam(uint32_t identifier) const
{
    return identifier >= OwnCount();
}

bool MultiPlugInHandler::SetParameterChange(const Processor::ParamChange& change)
{
    const auto identifier = static_cast<uint32_t>(change.id);
    // The sign is tested before the cast value is trusted as an own id: -1 would turn into
    // 4294967295. Negative ids take the pre-processor's path.
    if (change.id >= 0 && identifier < OwnCount())
        return PlugInHandler::SetParameterChange(change);
    if (mDrivesPre)
        return mPreHandler->SetParameterChange(change);
    if (mPreHandler != nullptr && mImmediatePreParamIds.count(identifier) != 0)
    {
        mPendingValues.erase(identifier);
        return mPreHandler->SetParameterChange(change);
    }
    mPendingValues[identifier] = change.value;
    // False although the value is kept, as no processor has taken it yet.
    return false;
}

std::optional<uint32_t> MultiPlugInHandler::FindPreProcessorParamId(const std::string& name) const
{
    return mDrivesPre ? mPreHandler->FindPreProcessorParamId(name) : std::nullopt;
}

void MultiPlugInHandler::LinkSharedParam(uint32_t preProcessorIdentifier, uint32_t processorIdentifier)
{
    // GetSharedParamLinks chooses by the same flag, so links are found only in the driving state
    // they were made in.
    if (mDrivesPre)
        mPreHandler->LinkSharedParam(preProcessorIdentifier, processorIdentifier);
    else
        PlugInHandler::LinkSharedParam(preProcessorIdentifier, processorIdentifier);
}

bool MultiPlugInHandler::DrivesPreProcessor() const
{
    return mDrivesPre;
}

int32_t MultiPlugInHandler::GetPreProcessorValueCount(uint32_t identifier) const
{
    if (mPreHandler == nullptr || mPreHandler->AllContinuous())
        return 0;
    return mPreHandler->GetPreProcessorValueCount(identifier);
}

void MultiPlugInHandler::SetPreProcessorHandler(PlugInHandler* handler)
{
    // Not owned, and null when the handler is of another type. mDrivesPre is not touched here, so
    // the handler has to be set before driving is switched on.
    mPreHandler = dynamic_cast<PrePlugInHandler*>(handler);
}

void MultiPlugInHandler::SetDrivesPreProcessor(bool on)
{
    if (!on)
    {
        mDrivesPre = false;
        return;
    }
    // Other methods use mPreHandler on the strength of this flag alone, so it must never be true
    // without a handler.
    mDrivesPre = mPreHandler != nullptr;
    if (!mDrivesPre)
        return;

    // CreatePlugInHandler switches driving on before anything is initialised, hence the question
    // whether there is a processor to ask.
    const std::optional<uint32_t> presetLoading =
        mPreHandler->HasProcessor() ? mPreHandler->GetPresetLoadingId() : std::nullopt;
    // The waiting values and data go out between a 1 and a 0 of the preset-loading parameter, so
    // that the pre-processor sees them as one load.
    if (presetLoading)
        mPreHandler->SendToProcessor(*presetLoading, 1.0f);
    for (const auto& [identifier, value] : mPendingValues)
        mPreHandler->SendToProcessor(identifier, value);
    // Emptied so that the next takeover sends only what has arrived since.
    mPendingValues.clear();
    for (auto& [identifier, bytes] : mPendingData)
    {
        auto size = static_cast<uint32_t>(bytes.size());
        mPreHandler->SendStringToProcessor(identifier, bytes.data(), &size);
    }
    mPendingData.clear();
    if (presetLoading)
        mPreHandler->SendToProcessor(*presetLoading, 0.0f);
}

void MultiPlugInHandler::AddImmediatePreParam(uint32_t identifier)
{
    mImmediatePreParamIds.insert(identifier);
}

void MultiPlugInHandler::AddReportedParam(uint32_t identifier)
{
    if (identifier < OwnCount())
        PlugInHandler::AddReportedParam(identifier);
    else if (mPreHandler != nullptr)
        mPreHandler->AddReportedParam(identifier);
}

const std::unordered_map<uint32_t, uint32_t>& MultiPlugInHandler::GetSharedParamLinks() const
{
    return mDrivesPre ? mPreHandler->GetSharedParamLinks() : PlugInHandler::GetSharedParamLinks();
}

std::unique_ptr<PlugInHandler> CreatePlugInHandler(const std::string& name, int32_t instrumentIndex,
                                                   const PlugInHandler::FactoryPair& factories,
                                                   std::unique_ptr<PrePlugInHandler>& sharedPre,
                                                   IStatisticsSink* statistics)
{
    if (factories.preProcessorFactory == nullptr)
        return std::make_unique<PlugInHandler>(name, instrumentIndex, factories.processorFactory, statistics);

    auto handler =
        std::make_unique<MultiPlugInHandler>(name, instrumentIndex, factories.processorFactory, statistics);
    // The first handler created makes the pre-processor and drives it; later ones are only
    // attached and have to be switched to driving by the caller. The caller's sharedPre owns it
    // and must outlive the handlers, which hold a plain pointer.
    if (sharedPre != nullptr)
    {
        handler->SetPreProcessorHandler(sharedPre.get());
        return handler;
    }
    sharedPre =
        std::make_unique<PrePlugInHandler>(name, instrumentIndex, factories.preProcessorFactory, statistics);
    handler->SetPreProcessorHandler(sharedPre.get());
    handler->SetDrivesPreProcessor(true);
    return handler;
}

} // namespace Brenvik::WrapperLib
