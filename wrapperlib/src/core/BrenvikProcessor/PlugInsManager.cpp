/*
 * Loads the engine libraries named by the processor descriptors, creates handlers from their
 * factories and keeps them in three banks of slots: active, transition and exchange. Init sizes
 * the banks and checks the descriptors, and it has to run before LoadPlugInsFactories, which puts
 * a main processor into active slot 0 only if that slot exists. New engines pass through
 * CreateEngineInSlot and then SetUpPluginSlot, which brings them to the current sample rate and
 * block size; SetSampleRate repeats that setup for all slots. Access to a slot is guarded by an
 * atomic lock word and a request flag, through which a waiting thread makes the audio thread stand
 * back.
 */
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"

#include <chrono>
#include <exception>
#include <thread>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/BrenvikProcessor/MultiPlugInHandler.h"

namespace Brenvik::WrapperLib
{

// Descriptors given by the caller are used through the pointer and have to outlive this object;
// null selects the shared instance.
PlugInsManager::PlugInsManager(const ProcessorDescriptors* descriptors)
    : mDescriptors(descriptors != nullptr ? descriptors : ProcessorDescriptors::GetInstance())
{
}

PlugInsManager::~PlugInsManager() = default;

bool PlugInsManager::Init(IPlugInsOwner* owner, IStatisticsSink* statistics)
{
    mOwner = owner;
    mStatistics = statistics;
    mLoaded = false;

    const std::vector<ProcessorDescriptor>& descriptors = mDescriptors->GetDescriptors();
    // A single descriptor needs one slot, as there is nothing to switch to. Any other number,
    // including none, gets kMaxSlots.
    const size_t slotCount = descriptors.size() == 1 ? 1 : kMaxSlots;
    // Resizing keeps records that already exist, so each one is cleared as well when Init runs
    // again.
    for (std::vector<SlotEngine>* slots : {&mActiveSlots, &mTransitionSlots, &mExchangeSlots})
    {
        slots->resize(slotCount);
        for (SlotEngine& record : *slots)
            record.Clear();
    }
    mReadBackA.assign(slotCount, SlotReadBackLists());
    mReadBackB.assign(slotCount, SlotReadBackLists());
    for (size_t slot = 0; slot < kMaxSlots; ++slot)
    {
        mActiveLocks[slot] = 0;
        mReadBackLocks[slot] = 0;
    }

    for (size_t i = 0; i < descriptors.size(); ++i)
    {
        const ProcessorDescriptor& desc = descriptors[i];
        // The identifier has to equal the position in the list: loading stores factories under the
        // index, while CreateEngineInSlot looks them up by identifier.
        if (desc.instanceName.empty() || desc.processorId != static_cast<int32_t>(i))
        {
            BRENVIK_LOG("description", kLogError, "one of the processor is bad");
            return false;
        }
        if (mPlugInFactories.count(desc.processorId) != 0)
        {
            std::string state;
            for (size_t j = 0; j < descriptors.size(); ++j)
                state += "ProcessorDescriptor idx" + std::to_string(j) +
                         " Type:" + descriptors[j].libraryPath + " Name:" + descriptors[j].instanceName +
                         " Id:" + std::to_string(descriptors[j].processorId) + "\n";
            BRENVIK_LOG("description", kLogError, "twice the same ", '\n', "[LOG] ## ", "desc.mProcessorId",
                        " = ", desc.processorId, '\n', "[LOG] ## ", "desc.mProcessorInstanceName", " = ",
                        desc.instanceName, " ProcessorDescriptor state:\n ", state);
            return false;
        }
    }
    return true;
}

// A descriptor that fails does not stop the others; the loop goes on and the result becomes false
// at the end.
bool PlugInsManager::LoadPlugInsFactories()
{
    if (mLoaded)
    {
        BRENVIK_LOG("internal", kLogError, "Plugins already loaded, no need to reload");
        return true;
    }
    const std::vector<ProcessorDescriptor>& descriptors = mDescriptors->GetDescriptors();
    // Libraries are held by descriptor index, the same number that keys the factories.
    mLibraries.resize(descriptors.size());

    bool result = true;
    for (size_t i = 0; i < descriptors.size(); ++i)
    {
        const ProcessorDescriptor& desc = descriptors[i];
        const auto id = static_cast<int32_t>(i);
        bool ok = false;
        std::string fullPath;
        bool found = Resources::GetInstance()->FindFile(desc.libraryPath, fullPath);
        // The path is tried as written first. "./libA.so" is then tried again as "libA.so", and
        // the length check makes sure that something is left after the prefix.
        if (!found && desc.libraryPath.size() > 2 && desc.libraryPath.compare(0, 2, "./") == 0)
            found = Resources::GetInstance()->FindFile(desc.libraryPath.substr(2), fullPath);

        OwnedFactories* factories = nullptr;
        if (found)
        {
            BRENVIK_LOG("process", kLogNotice, "Loading PlugIn ", fullPath, "...");
            try
            {
                // The old factories go before the library that made them.
                mPlugInFactories.erase(id);
                mLibraries[i] = std::make_unique<DynamicLibrary>();
                const PlugInHandler::FactoryPair pair = PlugInHandler::LoadPlugIn(*mLibraries[i], fullPath);
                // The entry is created even if the load gave no factory, so a map entry alone does
                // not mean a usable engine. CreateEngineInSlot therefore tests the pointer
                // separately.
                factories = &mPlugInFactories[id];
                // From here on the map owns the raw pointers returned by LoadPlugIn.
                factories->preProcessorFactory.reset(pair.preProcessorFactory);
                factories->processorFactory.reset(pair.processorFactory);
                ok = pair.processorFactory != nullptr;
            }
            catch (const std::exception&)
            {
                // An exception counts as a failure of this descriptor only, so the remaining
                // libraries are still tried.
                BRENVIK_LOG("process", kLogError, "ERROR : exception caught");
                ok = false;
            }
        }
        else
        {
            BRENVIK_LOG("process", kLogError, "unable to find lib: ", desc.libraryPath);
        }

        if (ok && desc.isMain && !mActiveSlots.empty())
        {
            // The main engine is installed at once, under the slot's lock, so that the audio
            // thread cannot take the slot while its record is being replaced.
            LockActiveSlot(0);
            ok = PutProcessorInstanceInSlot(mActiveSlots[0], id, kMainInstrumentIndex);
            UnlockActiveSlot(0);
        }
        if (!ok)
        {
            BRENVIK_LOG("internal", kLogError, "could not load the engine ", '\n', "[LOG] ## ",
                        "processor_name.c_str()", " = ", desc.instanceName);
            result = false;
        }
    }
    mLoaded = true;
    InitEngineCache();
    return result;
}

bool PlugInsManager::CreateEngineInSlot(SlotEngine& record, int32_t processorId, int32_t instrumentIndex,
                                        bool initOption)
{
    // The old content goes first, so a failure below does not bring the previous engine back.
    record.Clear();
    record.processorId = processorId;

    const auto found = mPlugInFactories.find(processorId);
    if (found == mPlugInFactories.end())
    {
        BRENVIK_LOG("process", kLogError, "invalid processorid ", processorId, " for mPlugInFactories");
        return false;
    }
    if (found->second.processorFactory == nullptr)
    {
        BRENVIK_LOG("process", kLogError, "invalid handler ", processorId, " for mPlugInFactories");
        return false;
    }
    // The pair only borrows the factories; the map keeps ownership.
    const PlugInHandler::FactoryPair pair{found->second.preProcessorFactory.get(),
                                          found->second.processorFactory.get()};
    const std::string productName = pair.processorFactory->name;
    {
        // The mutex covers the creation alone. Initialize runs after it is released and does not
        // hold up the creation of another handler.
        std::lock_guard<std::mutex> lock(mHandlerCreation);
        record.handler =
            CreatePlugInHandler(productName, instrumentIndex, pair, mPreProcessorHandler, mStatistics);
    }
    record.handler->SetLoadFinishedFlag(&mLoadFinished);
    if (!record.handler->Initialize(initOption))
    {
        BRENVIK_LOG("internal", kLogError, "could not init the engine ", productName);
        return false;
    }
    record.needsBinding = true;
    if (processorId < 0 || static_cast<size_t>(processorId) >= mDescriptors->GetDescriptors().size())
        BRENVIK_LOG("description", kLogError, "parameter not found");
    // An engine created after SetSampleRate gets the stored rate and block size here.
    return SetUpPluginSlot(record);
}

// The record remembers what was last accepted, and only differences are sent to the handler. With
// 48000 already accepted, a second call at 48000 leaves the rate alone. An empty slot forgets its
// settings and counts as success.
bool PlugInsManager::SetUpPluginSlot(SlotEngine& record)
{
    if (record.handler == nullptr)
    {
        record.sampleRate = 0.0f;
        record.maxBlockSizeSet = false;
        return true;
    }
    bool result = true;
    // The number passed in is printed as part of the message and is not tied to the position of
    // the call.
    auto logFailure = [&record](int line)
    {
        BRENVIK_LOG_BARE("init", kLogError, "error when setting processor::setup on plug in handler ",
                         record.handler->GetName(), " ", "PlugInsManager", ":", line, " [", "SetUpPluginSlot",
                         "] ");
    };
    if (mSampleRateGiven && record.sampleRate != mSampleRate)
    {
        // A local copy is passed, so mSampleRate stays untouched whatever the call does with its
        // argument.
        float rate = mSampleRate;
        if (record.handler->SetUpProcessing(rate))
        {
            record.sampleRate = mSampleRate;
        }
        else
        {
            logFailure(464);
            // Zero differs from any real rate, so the next call tries again.
            record.sampleRate = 0.0f;
            result = false;
        }
    }
    // The sizes count only when one is set in the record. Both unset means no change, set against
    // unset is a change, and 256 against 512 is a change.
    const bool blockDiffers = record.maxBlockSizeSet != mMaxBlockSizeSet ||
                              (record.maxBlockSizeSet && record.maxBlockSize != mMaxBlockSize);
    if (blockDiffers)
    {
        const std::optional<uint32_t> block =
            mMaxBlockSizeSet ? std::optional<uint32_t>(mMaxBlockSize) : std::nullopt;
        if (record.handler->SetFixedBlockSize(block))
        {
            record.maxBlockSize = mMaxBlockSize;
            record.maxBlockSizeSet = mMaxBlockSizeSet;
        }
        else
        {
            logFailure(473);
            record.maxBlockSize = 0;
            record.maxBlockSizeSet = false;
            result = false;
        }
    }
    return result;
}

void PlugInsManager::SetSampleRate(float rate, std::optional<uint32_t> blockSize)
{
    mSampleRate = rate;
    mSampleRateGiven = true;
    mMaxBlockSize = blockSize.value_or(0);
    mMaxBlockSizeSet = blockSize.has_value();
    for (std::vector<SlotEngine>* slots : {&mActiveSlots, &mTransitionSlots, &mExchangeSlots})
        for (SlotEngine& record : *slots)
            SetUpPluginSlot(record);
    // Buffers are cleared in a second pass, after all slots have been offered the new settings.
    for (std::vector<SlotEngine>* slots : {&mActiveSlots, &mTransitionSlots, &mExchangeSlots})
        for (SlotEngine& record : *slots)
            if (record.handler != nullptr)
                record.handler->ClearBuffers();
}

// Waits until the word is free and marks it with 2. It sleeps between attempts, so it must not be
// called on the audio thread.
void PlugInsManager::Lock(std::atomic<uint32_t>& lock, std::atomic<uint8_t>& request)
{
    // Raised before the first attempt: otherwise an audio thread that takes the lock again and
    // again could keep this loop waiting.
    request = 1;
    uint32_t expected = 0;
    while (!lock.compare_exchange_strong(expected, 2, std::memory_order_acquire))
    {
        // A failed exchange writes the value it found into expected. Without the reset, the next
        // attempt would compare against 1 and take a lock the audio thread still holds.
        expected = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    request = 0;
}

// Never waits: it gives up if another thread has asked for the slot or the word is not 0. On
// success the word holds 1, and the caller has to unlock.
bool PlugInsManager::TryLockFromAudio(std::atomic<uint32_t>& lock, const std::atomic<uint8_t>& request)
{
    // Relaxed order is enough because the flag only asks for courtesy; the exchange below provides
    // the exclusion.
    if (request.load(std::memory_order_relaxed) != 0)
        return false;
    uint32_t expected = 0;
    return lock.compare_exchange_strong(expected, 1, std::memory_order_acquire);
}

void PlugInsManager::LockActiveSlot(size_t slot)
{
    Lock(mActiveLocks[slot], mActiveRequests[slot]);
}

void PlugInsManager::UnlockActiveSlot(size_t slot)
{
    // Frees the slot for either kind of holder, so only the current holder may call it. The
    // release order makes its changes visible to whoever acquires the word next.
    mActiveLocks[slot].store(0, std::memory_order_release);
}

void PlugInsManager::LockTransitionSlot(size_t slot)
{
    Lock(mTransitionLocks[slot], mTransitionRequests[slot]);
}

void PlugInsManager::UnlockTransitionSlot(size_t slot)
{
    mTransitionLocks[slot].store(0, std::memory_order_release);
}

bool PlugInsManager::TryLockActiveSlotFromAudio(size_t slot)
{
    return TryLockFromAudio(mActiveLocks[slot], mActiveRequests[slot]);
}

bool PlugInsManager::TryLockTransitionSlotFromAudio(size_t slot)
{
    return TryLockFromAudio(mTransitionLocks[slot], mTransitionRequests[slot]);
}

} // namespace Brenvik::WrapperLib
