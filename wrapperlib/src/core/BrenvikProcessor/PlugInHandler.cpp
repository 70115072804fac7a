/*
 * Loads an engine library, makes its factories and runs one processor behind the plug-in's
 * parameter and capability queries. Initialize calls Init, which reads the parameter list into
 * tables, copies the capabilities into mInfo and sizes the feedback buffers and the rebufferizer;
 * the value and packet operations then look up those tables. mInfo.mVersion decides which
 * interface casts are allowed later, and mInitialized gates the get and set calls until Terminate
 * clears it. Live handlers with equal tables share one copy through a mutex-guarded list. A
 * finished asynchronous load passes between threads through an atomic duration and an atomic flag.
 */
#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>

#include "basictools/CException.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"
#include "wrapperlib/src/core/BrenvikProcessor/ParamValueScaling.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessorInfoReset.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

using Processor::Info_V6;
using Processor::InfoData;
using Processor::IProcessor;
using Processor::IProcessor_V6;
using Processor::IProcessor_V7;
using Processor::IProcessor_V8;
using Processor::IProcessorFactory;
using Processor::ParamChange;
using Processor::ParamDescription;

namespace
{

// The plug-in's identifiers give each slot a million parameters; an engine
// that declares more cannot be addressed and would only size the maps.
constexpr int32_t kMaxParameterCount = static_cast<int32_t>(kParamIdsPerSlot);

// The length is searched only within kTextSize, so a text that fills its whole array without a
// final zero is still read correctly.
std::string FactoryText(const char (&text)[IProcessorFactory::kTextSize])
{
    return std::string(text, strnlen(text, IProcessorFactory::kTextSize));
}

// The current local time in the ctime form without blanks or line breaks.
std::string DumpFileName()
{
    const std::time_t now = std::time(nullptr);
    char buffer[64] = {};
    std::tm local{};
    std::string name;
    // asctime_r gives a text that ends in a line break, such as "Thu Jan  1 00:00:00 1970";
    // dropping the blanks and the break makes it ThuJan100:00:001970.dumplog. If either conversion
    // fails, the name is just .dumplog.
    if (localtime_r(&now, &local) != nullptr && asctime_r(&local, buffer) != nullptr)
    {
        for (const char* c = buffer; *c != '\0'; ++c)
        {
            if (*c != ' ' && *c != '\n' && *c != '\r' && *c != '\t')
                name += *c;
        }
    }
    return name + ".dumplog";
}

// With equal sizes and unique keys, finding each entry of a in b is enough; b need not be walked
// as well. Descriptions are compared byte by byte, so a difference in unused bytes also counts,
// which costs an extra copy but never shares tables that differ.
bool SameTables(const PlugInHandler::ParamTables& a, const PlugInHandler::ParamTables& b)
{
    if (a.ids != b.ids || a.infos.size() != b.infos.size())
        return false;
    for (const auto& [id, description] : a.infos)
    {
        const auto other = b.infos.find(id);
        if (other == b.infos.end() ||
            std::memcmp(&description, &other->second, sizeof(ParamDescription)) != 0)
            return false;
    }
    return true;
}

// The tables of a live handler equal to built, or built itself, now shared.
// Handlers are made on any thread the host initializes on.
std::shared_ptr<const PlugInHandler::ParamTables> ShareParamTables(PlugInHandler::ParamTables&& built)
{
    // The mutex covers the search and the insertion together; otherwise two threads could both
    // miss and each add its own copy of the same tables. The tables themselves are const once
    // shared and need no lock to read.
    static std::mutex mutex;
    // Weak references keep the list from prolonging a table's life: it ends with the last handler
    // that holds it, and the next call sweeps out the expired entry.
    static std::vector<std::weak_ptr<const PlugInHandler::ParamTables>> live;
    const std::lock_guard<std::mutex> lock(mutex);
    std::erase_if(live, [](const auto& tables) { return tables.expired(); });
    for (const auto& entry : live)
    {
        // The lock can still come back empty after the sweep above, because a handler on another
        // thread may drop the last reference in between without taking this mutex.
        std::shared_ptr<const PlugInHandler::ParamTables> tables = entry.lock();
        if (tables != nullptr && SameTables(*tables, built))
            return tables;
    }
    auto tables = std::make_shared<const PlugInHandler::ParamTables>(std::move(built));
    live.push_back(tables);
    return tables;
}

} // namespace

// A null factory leaves mProcessor empty. The handler can still be constructed and destroyed, but
// Initialize then logs an error and returns false, and the get and set calls return false too.
PlugInHandler::PlugInHandler(std::string name, int32_t instrumentIndex, IProcessorFactory* processorFactory,
                             IStatisticsSink* statistics)
    : mName(std::move(name)), mInstrumentIndex(instrumentIndex), mStatistics(statistics)
{
    ResetInfo(mInfo);
    mSharedParamLinks.max_load_factor(1.0f);
    mReportedParamIds.max_load_factor(1.0f);
    if (processorFactory != nullptr)
        mProcessor.reset(processorFactory->CreateProcessor());
}

// A virtual call made in a destructor reaches this class's Terminate, not an override in a derived
// class. Its result is not needed here: even if the processor refuses to reset, mProcessor deletes
// it afterwards.
PlugInHandler::~PlugInHandler()
{
    if (mInitialized)
    {
        BRENVIK_LOG_AT("process", kLogInfo, "Dtor (call terminate) for plugins ", mName, "...");
        Terminate();
    }
}

// Replaces whatever the library object held, so factories obtained through it earlier must no
// longer be in use. The library has to stay loaded as long as the returned factories or their
// processors exist, since their code lives in it.
PlugInHandler::FactoryPair PlugInHandler::LoadPlugIn(DynamicLibrary& library, const std::string& path)
{
    library.Close();
    BRENVIK_LOG_AT("process", kLogNotice, "Loading PlugIn ", path, "...");
    // Opening the file first lets the log tell a missing file from one that exists but cannot be
    // loaded.
    if (!RegularFileStream(path).is_open())
    {
        BRENVIK_LOG_AT("process", Brenvik::kLogError, "Library not found - Path = ", path);
        return {};
    }
    if (!library.Load(path.c_str(), false))
    {
        BRENVIK_LOG_AT("process", Brenvik::kLogError, "Library not loaded - Path = ", path,
                       " Error : ", library.GetLastError());
        return {};
    }
    BRENVIK_LOG_AT("process", kLogInfo, "Loaded.");

    using Entry = Processor::GetProcessorFactoryFunction;
    const auto getFactory =
        reinterpret_cast<Entry>(library.GetFunction(Processor::kGetProcessorFactoryName, true));
    // Checked before the optional entry is looked up, so that the error
    // text is the one of the missing required entry.
    if (getFactory == nullptr)
    {
        BRENVIK_LOG_AT("process", Brenvik::kLogError, "Factory Create Error : ", library.GetLastError());
        return {};
    }
    // This entry is optional: without it preProcessorFactory stays null and loading goes on.
    const auto getPreFactory = reinterpret_cast<Entry>(library.GetFunction("GetPreProcessorFactory", true));
    BRENVIK_LOG_AT("process", kLogInfo, "Factory Create Ptr found.");

    FactoryPair factories;
    if (getPreFactory != nullptr)
        factories.preProcessorFactory = getPreFactory();
    factories.processorFactory = getFactory();
    if (factories.processorFactory == nullptr)
    {
        BRENVIK_LOG_AT("process", Brenvik::kLogError, "ERROR : Factory could not be created");
        // The caller receives an empty pair and could not free the pre-processor factory made just
        // before, so it is deleted here. Deleting null, when there was none, does nothing.
        delete factories.preProcessorFactory;
        return {};
    }
    const IProcessorFactory& factory = *factories.processorFactory;
    BRENVIK_LOG_AT("process", kLogInfo, "Factory loaded");
    BRENVIK_LOG_AT("process", kLogInfo, " -- Version : ", FactoryText(factory.version));
    BRENVIK_LOG_AT("process", kLogInfo, " -- Vendor  : ", FactoryText(factory.vendor));
    BRENVIK_LOG_AT("process", kLogInfo, " -- Name    : ", FactoryText(factory.name));
    return factories;
}

bool PlugInHandler::Initialize(bool initOption)
{
    if (mProcessor == nullptr)
    {
        BRENVIK_LOG_AT("process", Brenvik::kLogError, "Processor has not been initialized");
        return false;
    }
    // Offset 0 keeps the processor's own parameter identifiers as the keys of mParamTables.
    return Init(mProcessor.get(), mRebufferizer, 0, initOption, mParamTables);
}

// Runs in a fixed order: start the processor, read its parameters, publish the tables, copy the
// capabilities, then prepare the feedback buffers and the rebufferizer. mInitialized is set only
// at the very end, so a first call that fails or throws leaves the handler uninitialized, even
// where tables have already been published.
bool PlugInHandler::Init(IProcessor* processor, Rebufferizer& rebufferizer, int32_t identifierOffset,
                         bool initOption, std::shared_ptr<const ParamTables>& tables)
{
    if (!processor->Init(this))
    {
        BRENVIK_LOG_AT("process", Brenvik::kLogError, "Processor init failed");
        return false;
    }
    const InfoData* data = processor->GetInfo();
    if (data == nullptr)
    {
        BRENVIK_LOG_AT("process", Brenvik::kLogError, "Processor information record missing");
        return false;
    }
    // Tables from an earlier initialisation are dropped before the new ones are read, so a
    // rejected parameter count leaves none instead of stale ones.
    tables.reset();
    ParamTables built;
    ParamInfoMap& paramInfos = built.infos;
    ParamIdMap& paramIds = built.ids;
    paramInfos.max_load_factor(1.0f);
    paramIds.max_load_factor(1.0f);
    const int32_t count = data->mParameterNumber;
    // This must come before the reserve calls: a negative count cast to size_t would become an
    // enormous size. Zero passes here and is only logged further down.
    if (count < 0 || count > kMaxParameterCount)
    {
        BRENVIK_LOG_AT("process", Brenvik::kLogError, "Processor declares ", count,
                       " parameters, more than the ", kMaxParameterCount, " a slot can address");
        return false;
    }
    paramIds.reserve(static_cast<size_t>(count));
    paramInfos.reserve(static_cast<size_t>(count));

    mAllContinuous = true;
    bool duplicateName = false;
    for (int32_t index = 0; index < count; ++index)
    {
        ParamDescription description;
        uint32_t identifier = 0xFFFFFFFFu;
        if (!processor->GetParameterInfo(static_cast<uint32_t>(index), &identifier, &description))
        {
            BRENVIK_LOG_AT("process", Brenvik::kLogError,
                           "ERROR : Processor Parameters info can not be accessed for idx ", index);
            // The parameters read so far stay readable.
            tables = ShareParamTables(std::move(built));
            return false;
        }
        // The record's value count (0 for a continuous parameter).
        if (description.flags != 0)
            mAllContinuous = false;
        // With an offset of 1000, the processor's identifier 5 is stored under 1005. The sum is
        // unsigned and wraps rather than overflowing.
        const uint32_t id = identifier + static_cast<uint32_t>(identifierOffset);
        const std::string name(description.name, strnlen(description.name, sizeof(description.name)));
        // For a repeated name the later identifier replaces the earlier one. The error is raised
        // only after the loop, so every duplicate gets logged.
        const auto [named, newName] = paramIds.insert_or_assign(name, id);
        if (!newName)
        {
            duplicateName = true;
            BRENVIK_LOG_AT("process", Brenvik::kLogError, "Duplicate param name: ", name, ", idx: ", index,
                           ", paramId:", id);
        }
        // A repeated identifier is logged but tolerated; the later description wins, and the table
        // ends up with fewer entries than the declared count.
        const auto [described, newId] = paramInfos.insert_or_assign(id, description);
        if (!newId)
            BRENVIK_LOG_AT("process", Brenvik::kLogError, "Duplicate param id: ", id, " for param: ", name,
                           ", idx: ", index);
    }
    // paramInfos and paramIds refer into built, so neither may be read after this move. Publishing
    // comes before the throw below, which leaves the tables readable when a duplicate name ends
    // the initialisation.
    tables = ShareParamTables(std::move(built));
    // This leaves by exception, not by returning false, so callers of Initialize have to handle
    // both. mInfo has not been touched yet at this point.
    if (duplicateName)
        throw CException("[PluginHandler] Duplicate param name found in processor during initialisation",
                         "Init", 186);
    if (count == 0)
        BRENVIK_LOG_BARE("process", Brenvik::kLogError, "Condition failed  => ",
                         "inProcessor.GetInfo().mParameterNumber != 0", '\n', "in file : ", "PlugInHandler",
                         ':', 188, '\n', "ERROR : inProcessor.GetInfo().mParameterNumber empty !");

    // Fields that the version tiers below do not copy keep the values ResetInfo gives them, not
    // those of an earlier initialisation.
    ResetInfo(mInfo);
    // initOption forces version 0, which skips both version branches: only the three basic counts
    // are taken over, and mInfo.mVersion stays as ResetInfo left it.
    const int32_t version = initOption ? 0 : data->mVersion;
    const InfoData* source = data;
    if (version >= 6 && version <= 9)
    {
        // The cast is unchecked; the version range just tested is the only evidence that the
        // processor has this interface. A null record clears source, and the result is then
        // limited to the three basic counts.
        const Info_V6* record = static_cast<IProcessor_V6*>(processor)->GetInfoRecord();
        source = record != nullptr ? IProcessor_V6::InfoDataOf(const_cast<Info_V6*>(record)) : nullptr;
    }
    mInfo.mParameterNumber = data->mParameterNumber;
    mInfo.mOutputNumber = data->mOutputNumber;
    mInfo.mInputNumber = data->mInputNumber;
    // Each field is copied only from the version tier that allows it. Version 5, for example,
    // fills the side inputs and mNoEventOutput but not the MIDI outputs, and version 8 adds the
    // MIDI outputs but not the sample rate limits, which need exactly 9. Versions above 9 keep
    // just the basic counts.
    if (source != nullptr && version >= 2 && version <= 9)
    {
        mInfo.mParameterNumber = source->mParameterNumber;
        mInfo.mOutputNumber = source->mOutputNumber;
        mInfo.mInputNumber = source->mInputNumber;
        mInfo.mAuxOutputNumber = source->mAuxOutputNumber;
        mInfo.mBlockSize = source->mBlockSize;
        // The later casts in UpdateAsyncLoadState, StepAsyncLoad and the cache notifications rely
        // on this value, so it must never name a newer interface than the processor implements.
        mInfo.mVersion = source->mVersion;
        if (version >= 4)
            mInfo.mSideInputNumber = source->mSideInputNumber;
        if (version >= 5)
            mInfo.mNoEventOutput = source->mNoEventOutput;
        if (version >= 6)
            mInfo.mMidiOutputNumber = source->mMidiOutputNumber;
        if (version == 9)
        {
            mInfo.mMinSampleRate = source->mMinSampleRate;
            mInfo.mMaxSampleRate = source->mMaxSampleRate;
        }
    }

    const int32_t feedback = mInfo.mAuxOutputNumber;
    // The sign is tested first because a negative count would turn into a huge unsigned number and
    // a wrong allocation size.
    if (feedback < 0 || static_cast<uint32_t>(feedback) > Rebufferizer::kMaxChannels)
    {
        BRENVIK_LOG_AT("process", Brenvik::kLogError, "Processor declares ", feedback, " feedback streams");
        return false;
    }
    // All streams share one zeroed block. Two streams need 2 * 4096 = 8192 samples, with pointers
    // to samples 0 and 4096. The pointers are set after the assign because it may move the
    // storage, so pointers handed out earlier do not survive another initialisation.
    mFeedbackSamples.assign(static_cast<size_t>(feedback) * kMaxBlockSize, 0.0f);
    mFeedbackPointers.resize(static_cast<size_t>(feedback));
    for (int32_t stream = 0; stream < feedback; ++stream)
        mFeedbackPointers[static_cast<size_t>(stream)] =
            mFeedbackSamples.data() + static_cast<size_t>(stream) * kMaxBlockSize;

    // Below version 2 the rebufferizer is left uninitialized and the initialisation still
    // succeeds.
    if (mInfo.mVersion >= 2 && !rebufferizer.Init(mInfo, identifierOffset))
    {
        BRENVIK_LOG_AT("process", Brenvik::kLogError, "Rebufferizer init failed");
        return false;
    }
    mInitialized = true;
    return true;
}

// If the processor refuses to reset, nothing is cleared and the handler stays initialized, so the
// call can be repeated. On success the processor itself is kept, which allows a later Initialize.
// Map references obtained from this handler may dangle afterwards, as it may have held the last
// share of the tables.
bool PlugInHandler::Terminate()
{
    if (!mInitialized)
    {
        BRENVIK_LOG_AT("process", Brenvik::kLogError,
                       "ERROR : Handler is not initialized, always call initialize first");
        return false;
    }
    if (mProcessor != nullptr && !mProcessor->Reset())
        return false;
    mParamTables.reset();
    mInitialized = false;
    return true;
}

void PlugInHandler::Log(const char* message, int32_t kind)
{
    // The processor's kinds are its own numbers, not the logger's levels.
    const int32_t level = kind == IProcessorHandler::kLogWarning ? Brenvik::kLogWarning
                          : kind == IProcessorHandler::kLogError ? Brenvik::kLogError
                                                                 : Brenvik::kLogNotice;
    BRENVIK_LOG("external", level, message != nullptr ? message : "");
}

// The name has no directory, so the file is created in the process's current working directory.
// With null data it is still created, but stays empty.
void PlugInHandler::Dump(const void* data, uint64_t size)
{
    const std::string fileName = DumpFileName();
    BRENVIK_LOG_AT("external", kLogNotice, "Dump data in file ", fileName);
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file.is_open())
    {
        BRENVIK_LOG_AT("external", Brenvik::kLogError, "File failed to open", fileName);
        return;
    }
    if (data == nullptr)
        return;
    // Written as text: up to the first zero byte, never past the block.
    const char* text = static_cast<const char*>(data);
    // For the five bytes a, b, 0, c, d the zero is found at index 2 and two bytes are written.
    // Without a zero the whole block is written, and a size of 0 writes nothing.
    const void* zero = std::memchr(text, 0, static_cast<size_t>(size));
    const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text)
                                          : static_cast<size_t>(size);
    file.write(text, static_cast<std::streamsize>(length));
}

// Detects changes by comparing the processor's answer with mLoading from the previous call: a
// change to loading starts the clock, a change back stops it. A load that starts and ends between
// two calls is not seen. The version test must precede the cast, since older processors lack
// IsLoading.
bool PlugInHandler::UpdateAsyncLoadState()
{
    if (mInfo.mVersion < 7 || mProcessor == nullptr)
        return false;
    const bool loading = static_cast<IProcessor_V7*>(mProcessor.get())->IsLoading();
    if (loading == mLoading)
        return loading;
    if (loading)
    {
        mLoadStart = std::chrono::steady_clock::now();
    }
    else
    {
        const auto elapsed = std::chrono::steady_clock::now() - mLoadStart;
        const int64_t milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
        BRENVIK_RT_LOG_AT("timing", kLogNotice, mName, ": async load duration: ", milliseconds, " ms.");
        // The statistics build texts: they take the figure on the message
        // thread.
        mFinishedLoadMilliseconds.store(milliseconds, std::memory_order_release);
        // The flag is raised after the duration is stored, so a thread that reads the flag with
        // acquire order and finds it set also finds the figure. A second load that ends before the
        // first is taken overwrites it.
        if (mLoadFinishedFlag != nullptr)
            mLoadFinishedFlag->store(true, std::memory_order_release);
    }
    mLoading = loading;
    return loading;
}

void PlugInHandler::StepAsyncLoad()
{
    // The load step belongs to interface version 8: an older processor has
    // no such operation to call.
    if (mInfo.mVersion >= 8 && mProcessor != nullptr)
        static_cast<IProcessor_V8*>(mProcessor.get())->Notify37();
}

void PlugInHandler::ReportFinishedLoad()
{
    // Taking the value puts -1 back, so a second call reports nothing. It is taken even without a
    // statistics sink. A load of 0 milliseconds counts as a real result, hence the test against 0
    // and not above it.
    const int64_t milliseconds = TakeFinishedLoadMilliseconds();
    if (milliseconds >= 0 && mStatistics != nullptr)
        mStatistics->RecordDuration(mName + ": async load duration", "ms", milliseconds);
}

// This version has a single table and ignores the kind. CreateParameterPacket looks up through
// this virtual call, so an override decides which table a descriptor's transmission refers to.
const PlugInHandler::ParamInfoMap& PlugInHandler::GetParamInfos(int32_t /*bindingKind*/) const
{
    return ParamInfos();
}

// Without tables a static empty map stands in, so callers get a valid reference before Initialize
// and after Terminate and simply find nothing.
const PlugInHandler::ParamInfoMap& PlugInHandler::ParamInfos() const
{
    static const ParamInfoMap kNone;
    return mParamTables != nullptr ? mParamTables->infos : kNone;
}

const PlugInHandler::ParamIdMap& PlugInHandler::ParamIds() const
{
    static const ParamIdMap kNone;
    return mParamTables != nullptr ? mParamTables->ids : kNone;
}

// This class holds no pre-processor, so its pre-processor operations give neutral answers: false,
// zero, no identifier or no effect. They are virtual so that a derived handler can supply real
// ones.
bool PlugInHandler::ProcessPreProcessor(ProcessDataWithBuffers& /*data*/)
{
    return false;
}

// The value is passed on unscaled; converting it, for instance with ScaleParamValueForProcessor,
// is up to the caller.
bool PlugInHandler::SetParameter(const ParamDescriptor& descriptor, float value)
{
    if (!mInitialized || mProcessor == nullptr)
        return false;
    return mProcessor->SetParameter(static_cast<uint32_t>(descriptor.mEngineParamIndex), value);
}

bool PlugInHandler::GetParameter(uint32_t identifier, float* value)
{
    if (!mInitialized || mProcessor == nullptr)
        return false;
    return mProcessor->GetParameter(identifier, value);
}

bool PlugInHandler::SetParameterString(uint32_t identifier, const void* data, uint32_t* size)
{
    if (!mInitialized || mProcessor == nullptr)
        return false;
    return mProcessor->SetParameterString(identifier, data, size);
}

bool PlugInHandler::GetParameterString(uint32_t identifier, char* buffer, uint32_t* size)
{
    if (!mInitialized || mProcessor == nullptr)
        return false;
    return mProcessor->GetParameterString(identifier, buffer, size);
}

// Gated by the interface version and not by mInitialized: the version in mInfo outlives Terminate,
// so the notification still reaches a processor that was terminated but not deleted.
void PlugInHandler::NotifyEnterCache()
{
    if (mProcessor != nullptr && mInfo.mVersion >= 6)
        static_cast<IProcessor_V6*>(mProcessor.get())->Notify33();
}

void PlugInHandler::NotifyLeaveCache()
{
    if (mProcessor != nullptr && mInfo.mVersion >= 6)
        static_cast<IProcessor_V6*>(mProcessor.get())->Notify34();
}

// Goes straight to the processor and leaves mProcessedSinceSetUp unchanged, so a warm-up does not
// count as a block taken.
bool PlugInHandler::ProcessWarmUp(ProcessDataWithBuffers& data)
{
    if (!mInitialized || mProcessor == nullptr)
        return false;
    return mProcessor->ProcessV1(&data) != 0;
}

const Info_V6& PlugInHandler::GetInfo() const
{
    return mInfo;
}

bool PlugInHandler::IsPreProcessorParam(uint32_t /*identifier*/) const
{
    return false;
}

// The change is applied at once and its sampleOffset is not used. The result says only whether the
// identifier was registered through AddReportedParam, not whether the processor accepted the
// value.
bool PlugInHandler::SetParameterChange(const ParamChange& change)
{
    if (!mInitialized || mProcessor == nullptr)
        return false;
    const auto identifier = static_cast<uint32_t>(change.id);
    mProcessor->SetParameter(identifier, change.value);
    return mReportedParamIds.count(identifier) != 0;
}

std::optional<uint32_t> PlugInHandler::FindPreProcessorParamId(const std::string& /*name*/) const
{
    return std::nullopt;
}

// Linking the same pre-processor identifier again replaces its earlier target, while several of
// them may point to one processor identifier.
void PlugInHandler::LinkSharedParam(uint32_t preProcessorIdentifier, uint32_t processorIdentifier)
{
    mSharedParamLinks[preProcessorIdentifier] = processorIdentifier;
}

bool PlugInHandler::DrivesPreProcessor() const
{
    return false;
}

int32_t PlugInHandler::GetPreProcessorValueCount(uint32_t /*identifier*/) const
{
    return 0;
}

void PlugInHandler::SetPreProcessorHandler(PlugInHandler* /*handler*/)
{
}

void PlugInHandler::SetDrivesPreProcessor(bool /*on*/)
{
}

void PlugInHandler::AddImmediatePreParam(uint32_t /*identifier*/)
{
}

void PlugInHandler::AddReportedParam(uint32_t identifier)
{
    mReportedParamIds.insert(identifier);
}

const std::unordered_map<uint32_t, uint32_t>& PlugInHandler::GetSharedParamLinks() const
{
    return mSharedParamLinks;
}

// Continuous parameters pass through unchanged. For discrete ones value is both the input and the
// result, and the step count depends on the target: GetPreProcessorValueCount for the
// pre-processor, otherwise the flags field of the parameter table.
bool PlugInHandler::ScaleParamValueForProcessor(const ParamDescriptor& descriptor, float& value) const
{
    if (!descriptor.mIsDiscrete)
        return true;
    const auto identifier = static_cast<uint32_t>(descriptor.mEngineParamIndex);
    int32_t count = 0;
    if (descriptor.mTransmission == kToPreProcessor)
    {
        count = GetPreProcessorValueCount(identifier);
    }
    else if (!mAllContinuous)
    {
        const auto found = ParamInfos().find(identifier);
        count = found != ParamInfos().end() ? found->second.flags : 0;
    }
    return ScaleParamValueToIProcessor(descriptor, count, value, value);
}

// Identifier and offset are written before the checks, so change is partly filled even when the
// result is false; its value is set only on success. Unlike ScaleParamValueForProcessor, an
// unknown parameter is an error here, and continuous descriptors go through the scaling call too.
bool PlugInHandler::CreateParameterPacket(const ParamDescriptor& descriptor, ParamChange& change,
                                          float value) const
{
    const auto identifier = static_cast<uint32_t>(descriptor.mEngineParamIndex);
    change.id = descriptor.mEngineParamIndex;
    change.sampleOffset = 0;
    if (!mInitialized)
    {
        BRENVIK_RT_LOG_BARE("internal", Brenvik::kLogError, " The Pluginhandler is not initialized ",
                            "PlugInHandler", ':', 270, " [", "CreateParameterPacket", "] ");
        return false;
    }
    const ParamInfoMap& infos = GetParamInfos(descriptor.mTransmission);
    const auto found = infos.find(identifier);
    if (found == infos.end())
    {
        BRENVIK_RT_LOG_BARE("internal", Brenvik::kLogError, "PlugInHandler", ':', 289, " [",
                            "CreateParameterPacket", "] ", "processor param id ", identifier, " (",
                            descriptor.mName, ") not found on audio engine (map size is ", infos.size(),
                            ") '", mName, "'");
        return false;
    }
    if (found->second.name[0] == '\0')
    {
        BRENVIK_RT_LOG_BARE("process", Brenvik::kLogError, "PlugInHandler", ':', 277, " [",
                            "CreateParameterPacket", "] ", "error paramid unknown");
        return false;
    }
    float converted = value;
    // A failed conversion is logged but does not stop the packet: converted starts as the plain
    // value, so 0.25 is sent as 0.25 unless the scaling wrote something else.
    if (!ScaleParamValueToIProcessor(descriptor, found->second.flags, converted, value))
        BRENVIK_RT_LOG_BARE("parameters", Brenvik::kLogError, "PlugInHandler", ':', 283, " [",
                            "CreateParameterPacket", "] ", "couldnot map");
    change.value = converted;
    return true;
}

} // namespace Brenvik::WrapperLib
