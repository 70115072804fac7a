#include "jucebrenviklib/src/model/Preset/BankArchiveTasks.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/Utf8Text.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBFileOperations.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/ImportedPresets.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/PresetDatabase/BankLock.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetDatabasePopulation.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetFileProcessing.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The calling task's own connection for the scope: it waits for a database
// another program holds; the host's thread never does.
class ThreadConnection
{
public:
    ThreadConnection(Database* database, const std::atomic<bool>& giveUp) : mDatabase(database)
    {
        if (mDatabase != nullptr)
            mDatabase->OpenThreadConnection(&giveUp);
    }
    ~ThreadConnection()
    {
        if (mDatabase != nullptr)
            mDatabase->CloseThreadConnection();
    }
    ThreadConnection(const ThreadConnection&) = delete;
    ThreadConnection& operator=(const ThreadConnection&) = delete;

private:
    Database* mDatabase;
};

// A file or preset name for a reply: bytes that are no UTF-8 as \xHH.
std::string PrintableName(const std::string& name)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string printable;
    for (size_t k = 0; k < name.size();)
    {
        char32_t codePoint = 0;
        const size_t length = Utf8SequenceAt(name, k, codePoint);
        if (length == 0 || codePoint < 0x20)
        {
            const auto byte = static_cast<unsigned char>(name[k]);
            printable.append("\\x").append(1, kHex[byte >> 4]).append(1, kHex[byte & 0x0F]);
            ++k;
            continue;
        }
        printable.append(name, k, length);
        k += length;
    }
    return printable;
}

// A save's refusal without the file it names: "the file PATH could not be
// written: No space left on device" gives the system's "No space left on
// device", the same for every member a full disk refuses.
std::string ReasonBeyondFile(const std::string& why)
{
    constexpr std::string_view kWritten = " could not be written: ";
    const size_t at = why.rfind(kWritten);
    return why.rfind("the file ", 0) == 0 && at != std::string::npos ? why.substr(at + kWritten.size()) : why;
}

} // namespace

BankArchiveTask::~BankArchiveTask()
{
    Stop();
}

void BankArchiveTask::Start(std::function<std::string()> work)
{
    const std::lock_guard<std::mutex> lock(mThreadMutex);
    mThread = std::thread(
        [this, work = std::move(work)]
        {
            std::string error;
            try
            {
                error = work();
            }
            catch (const std::exception& failure)
            {
                BRENVIK_LOG("preset", kLogError, "A bank's archive failed: ", failure.what());
                error = failure.what();
                mFailed = true;
            }
            catch (...)
            {
                // Anything escaping a thread would end the host.
                error = "unknown failure";
            }
            {
                const std::lock_guard<std::mutex> ended(mMutex);
                if (!error.empty())
                    mFailed = true;
                mError = std::move(error);
                mEnded = true;
            }
            mEndedSignal.notify_all();
        });
}

bool BankArchiveTask::WaitFor(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mEndedSignal.wait_for(lock, limit, [this] { return mEnded.load(); });
}

void BankArchiveTask::Stop()
{
    mCancel = true;
    const std::lock_guard<std::mutex> lock(mThreadMutex);
    if (mThread.joinable())
        mThread.join();
}

BankExportTask::BankExportTask(Setup setup) : mSetup(std::move(setup))
{
    mTotal = mSetup.presetFiles.size();
    Start([this] { return Run(); });
}

BankExportTask::~BankExportTask()
{
    Stop();
}

std::string BankExportTask::Run()
{
    size_t next = 0;
    PresetData read;
    // One preset in memory at a time: the one the archive takes next.
    const PresetData::ExportSource source = [&]() -> PresetData*
    {
        while (next < mSetup.presetFiles.size() && !mCancel)
        {
            const std::string& path = mSetup.presetFiles[next++];
            ++mDone;
            read = {};
            std::string why;
            if (!PresetData::ReadPresetFile(path, read, PresetData::kReadForManager, &why))
            {
                mLeftOut.push_back("'" + PrintableName(std::filesystem::path(path).filename().string()) +
                                   "' could not be read (" + (why.empty() ? "see the log" : why) + ")");
                continue;
            }
            // Archive members are named in UTF-8: one that is not would be
            // refused by every import.
            if (!IsUtf8Text(read.id.name) || !IsUtf8Text(read.id.pack))
            {
                mLeftOut.push_back("'" + PrintableName(read.id.name) +
                                   "' could not be exported (its name or bank is not UTF-8)");
                continue;
            }
            if (mSetup.openPreset && read.id.name == mSetup.openPreset->id.name &&
                read.id.pack == mSetup.openPreset->id.pack)
            {
                read = std::move(*mSetup.openPreset);
                mSetup.openPreset.reset();
            }
            ++mExported;
            return &read;
        }
        return nullptr;
    };
    const ExportResult result = PresetData::Export(mSetup.archivePath, source, mSetup.onPreset,
                                                   mSetup.bankImageFolder, {nullptr, &mCancel});
    // The caller words a failure that came without a text.
    if (!result.success)
        mFailed = true;
    return result.success ? std::string() : result.message;
}

BankImportTask::BankImportTask(Setup setup) : mSetup(std::move(setup))
{
    Start([this] { return Run(); });
}

BankImportTask::~BankImportTask()
{
    Stop();
}

std::string BankImportTask::Run()
{
    PresetBrowserModel* model = mSetup.database;
    Database* database = model != nullptr ? model->GetDatabase() : nullptr;
    const ThreadConnection connection(database, mCancel);

    // The bank is chosen from every preset's identity before any is saved.
    std::vector<PresetDataId> ids;
    if (!PresetData::ReadArchivePresetIds(mSetup.archivePath, ids))
        return {};
    mTotal = ids.size();
    const std::string bank = ImportedPresets::ChooseBank(ids, model);
    ids = {};

    // The bank is held with other savers for each batch: another instance
    // deleting it takes it between two batches.
    std::optional<BankLock> bankTurn;
    std::optional<ScopedTransaction> batch;
    size_t inBatch = 0;
    std::string lastSaveFailure;
    const auto refuse = [this](const std::string& name, const std::string& why)
    {
        mRefused.push_back(name);
        mLeftOut.push_back("'" + PrintableName(name) + "' " + why);
    };
    const auto fileExists = [this](const PresetDataId& id)
    { return PresetFileExists(mSetup.presetsFolder, id); };
    const auto save = [&](const PresetData& preset)
    {
        PresetData copy = preset;
        PrepareSavedCopy(copy, 0, mSetup.soundDesignMode, mSetup.versionOf);
        std::string why;
        const std::optional<std::string> path = WritePresetIntoBank(copy, mSetup.presetsFolder, &why);
        lastSaveFailure = why;
        if (!path)
        {
            if (mSaveFailure.empty())
                mSaveFailure = SaveFolderError(mSetup.presetsFolder, copy.id, mSetup.soundDesignMode);
            // A full disk takes the folder as it is: the write tells why.
            if (mSaveFailure.empty())
                mSaveFailure = why;
            return false;
        }
        if (model != nullptr)
            AddSavedPresetRow(*model, copy.id, *path);
        mImported.push_back({std::move(copy.id), *path});
        return true;
    };
    const auto take = [&](PresetData& preset)
    {
        ++mDone;
        PresetDataId named = preset.id;
        named.pack = bank;
        // A name or bank that is no file name would leave the bank's folder;
        // one too long would not be written.
        if (!HasSafePresetPath(named))
        {
            refuse(preset.id.name, "has a name or bank that cannot be a file's name");
            return;
        }
        if (const std::string tooLong = PresetNameLengthError(named); !tooLong.empty())
        {
            refuse(preset.id.name, "was not imported: " + tooLong);
            return;
        }
        // A few presets a commit: the rows of thousands go in at the pace of
        // their files, and a reader sees them as they come.
        if (database != nullptr && !batch)
        {
            bankTurn.emplace(database, std::vector<std::string>{bank}, BankLock::Kind::kShared,
                             BankLock::Wait{FileRangeLock::kForever, &mCancel, {}});
            // Given up: the import is being stopped.
            if (!bankTurn->MayGoOn())
                return;
            batch.emplace(*database);
        }
        lastSaveFailure.clear();
        if (!ImportedPresets::SaveInto(preset, bank, model, fileExists, save))
        {
            refuse(preset.id.name,
                   "could not be saved" + (lastSaveFailure.empty() ? std::string() : ": " + lastSaveFailure));
            const std::string reason =
                lastSaveFailure.empty() ? std::string("see the log") : ReasonBeyondFile(lastSaveFailure);
            const auto known =
                std::find_if(mUnsaved.begin(), mUnsaved.end(),
                             [&reason](const Unsaved& unsaved) { return unsaved.reason == reason; });
            if (known == mUnsaved.end())
                mUnsaved.push_back({reason, 1});
            else
                ++known->count;
        }
        if (batch && ++inBatch >= kFilesPerScanCommit)
        {
            batch->Commit();
            batch.reset();
            bankTurn.reset();
            inBatch = 0;
        }
    };
    std::vector<PresetDataId> failed;
    std::vector<PresetData::SkippedMember> skipped;
    mRead = PresetData::Import(mSetup.archivePath, take, failed, mSetup.onPreset, mSetup.folders,
                               {nullptr, &mCancel}, &skipped);
    if (batch)
        batch->Commit();
    batch.reset();
    bankTurn.reset();
    for (const PresetDataId& id : failed)
        refuse(id.name, "was not imported: its extra files could not be written");
    for (const PresetData::SkippedMember& member : skipped)
    {
        mSkipped.push_back("'" + PrintableName(member.name) + "' " + member.reason);
        mLeftOut.push_back(mSkipped.back());
    }
    for (const Unsaved& unsaved : mUnsaved)
        BRENVIK_LOG("preset", kLogError, "Import of ", mSetup.archivePath, ": ", unsaved.count, " of ",
                    mTotal.load(), " presets could not be saved: ", unsaved.reason);
    if (mSetup.imports != nullptr && !mImported.empty())
        mSetup.imports->NameBankImage(bank);
    return {};
}

BankDeleteTask::BankDeleteTask(Setup setup) : mSetup(std::move(setup))
{
    Start([this] { return Run(); });
}

BankDeleteTask::~BankDeleteTask()
{
    Stop();
}

std::string BankDeleteTask::Run()
{
    PresetBrowserModel* model = mSetup.database;
    Database* database = model != nullptr ? model->GetDatabase() : nullptr;
    if (database == nullptr)
        return "no preset database";
    const ThreadConnection connection(database, mCancel);
    // The bank's rows are read and deleted under one write lock: another
    // instance's save or deletion meanwhile is in them whole or not at all,
    // and no key read here can have gone to another preset since. Another
    // instance may take the lock between the wait and the BEGIN, and hold
    // it past the busy time-out: the deletion then waits again. The bank
    // is held alone from before its rows are read until its files are gone
    // (taken once the database is free, given back while waiting for it
    // again): another instance's save of a file into the bank and its row
    // is then wholly before the deletion or wholly after it.
    std::optional<BankLock> bankTurn;
    std::optional<ScopedTransaction> began;
    while (!began.has_value() || !began->Began())
    {
        began.reset();
        bankTurn.reset();
        if (!database->WaitUntilWritable(mCancel))
            return mCancel ? std::string() : "the preset database could not be written";
        bankTurn.emplace(database, std::vector<std::string>{mSetup.bank}, BankLock::Kind::kExclusive,
                         BankLock::Wait{FileRangeLock::kForever, &mCancel, {}});
        // Only a stop ends the wait.
        if (!bankTurn->MayGoOn())
            return {};
        began.emplace(*database, /*immediate=*/true);
        const int32_t result = began->BeginResult();
        if (!began->Began() && result != Database::kBusy && result != Database::kLocked)
            return "the preset database could not be written" +
                   (result != 0 ? " (" + database->DescribeResult(result) + ")" : std::string());
    }
    ScopedTransaction& transaction = *began;
    // The presets, their files and keys by one query each, in the same
    // order.
    PresetQueries queries(*model, mSetup.query);
    const std::vector<PresetDataId> presets =
        queries.GetPresetsByTypesAndPacks(PresetModeFilter::kBoth, mSetup.bank, PresetQueries::kBoth, {},
                                          PresetQueries::kAllInstruments, {}, {},
                                          /*multiInstrument=*/false);
    std::vector<int64_t> allKeys;
    const std::vector<std::string> files =
        queries.GetPresetFilesByTypesAndPacks(PresetModeFilter::kBoth, mSetup.bank, PresetQueries::kBoth, {},
                                              PresetQueries::kAllInstruments, {}, {},
                                              /*multiInstrument=*/false, &allKeys);
    std::vector<int64_t> keys;
    std::vector<std::string> paths;
    for (size_t k = 0; k < presets.size() && k < files.size() && k < allKeys.size(); ++k)
    {
        if (presets[k].instrumentId != mSetup.instrumentKey ||
            !IsInPresetLibrary(mSetup.presetsRoot, files[k]))
        {
            mLeftAlone.push_back(files[k]);
            continue;
        }
        keys.push_back(allKeys[k]);
        paths.push_back(files[k]);
    }
    mTotal = paths.size();
    if (mSetup.readTags)
        mTagged = model->GetTaggedPresetFiles(keys);
    // The rows of the whole bank at once, a statement per table for hundreds
    // at a time.
    model->DeletePresets(keys);
    // What only those presets used (their designers, types, the bank's own
    // row) goes with them.
    CleanDatabase(*model, /*ownTransaction=*/false);
    int32_t code = 0;
    if (!transaction.Commit(&code))
    {
        mTagged.clear();
        mLeftAlone.clear();
        return "the preset database could not be written (" + database->DescribeResult(code) + ")";
    }
    mDeleted = keys.size();
    if (mSetup.rowsDeleted)
        mSetup.rowsDeleted();
    size_t kept = 0;
    std::string why;
    for (const std::string& path : paths)
    {
        if (mCancel)
            break;
        std::error_code error;
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error)))
            std::filesystem::remove(path, error);
        if (error && error != std::errc::no_such_file_or_directory && kept++ == 0)
            why = path + ": " + error.message();
        ++mDone;
    }
    // A file that stayed is listed again at the next start: the bank was
    // not deleted.
    if (kept != 0)
        return std::to_string(kept) + " of its " + std::to_string(paths.size()) +
               " preset files could not be removed (" + why + "); the other " +
               std::to_string(paths.size() - kept) + " are deleted";
    return {};
}

} // namespace Brenvik::JuceBrenvikLib
