#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"

namespace Brenvik::JuceBrenvikLib
{

class ImportedPresets;
class PresetBrowserModel;

// A bank's exchange archive written or read on a thread of its own, so that
// neither the host's thread nor the editor waits for it, member by member so
// that its memory stays that of one preset whatever the bank's size: how far
// it is, a cancel, and once it has ended what came of it. Started, polled
// and ended on the message thread; the destructor cancels and waits.
class BankArchiveTask
{
public:
    struct Progress
    {
        uint64_t done = 0;
        uint64_t total = 0;
    };

    virtual ~BankArchiveTask();
    BankArchiveTask(const BankArchiveTask&) = delete;
    BankArchiveTask& operator=(const BankArchiveTask&) = delete;

    Progress GetProgress() const { return {mDone.load(), mTotal.load()}; }
    // The work stops before its next preset; what it wrote stays.
    void Cancel() { mCancel = true; }
    bool IsCancelled() const { return mCancel; }
    bool HasEnded() const { return mEnded; }
    // Blocks until the work has ended or limit has passed; whether it ended.
    bool WaitFor(std::chrono::milliseconds limit);
    // Cancels and waits for the thread to end.
    void Stop();
    // Once ended: what to tell the user, empty when all went well or when
    // the work failed without saying why (Failed tells).
    const std::string& GetError() const { return mError; }
    // Once ended: whether the work failed, said why or not.
    bool Failed() const { return mFailed; }

protected:
    BankArchiveTask() = default;
    // Runs work on the task's thread; its answer becomes the error. The
    // derived class calls it last in its constructor.
    void Start(std::function<std::string()> work);

    std::atomic<uint64_t> mDone{0};
    std::atomic<uint64_t> mTotal{0};
    std::atomic<bool> mCancel{false};
    // Set by the work when it fails with no text to tell.
    std::atomic<bool> mFailed{false};

private:
    std::mutex mMutex;
    std::condition_variable mEndedSignal;
    std::atomic<bool> mEnded{false};
    std::string mError;
    std::mutex mThreadMutex;
    std::thread mThread;
};

// Writes the presets of files, read one at a time, into an exchange archive.
class BankExportTask : public BankArchiveTask
{
public:
    struct Setup
    {
        std::string archivePath;
        std::vector<std::string> presetFiles;
        // The open preset with its live values: exported in place of the
        // first file of its name and bank.
        std::optional<PresetData> openPreset;
        // Called on the task's thread.
        PresetData::ExportHook onPreset;
        // Empty: the pack images folder.
        std::string bankImageFolder;
    };
    explicit BankExportTask(Setup setup);
    ~BankExportTask() override;

    // Once ended: the presets written, and why each file left out was
    // ("'NAME' could not be read (REASON)"), in the order of the files.
    size_t GetExportedCount() const { return mExported; }
    const std::vector<std::string>& GetLeftOut() const { return mLeftOut; }

private:
    std::string Run();

    Setup mSetup;
    size_t mExported = 0;
    std::vector<std::string> mLeftOut;
};

// Saves the presets of an exchange archive into one user bank as
// ImportedPresets decides, member by member, their rows committed a few at
// a time on the task's own connection, which waits for the database when
// another program holds it.
class BankImportTask : public BankArchiveTask
{
public:
    struct Setup
    {
        std::string archivePath;
        // The browser's database; null without a browser.
        PresetBrowserModel* database = nullptr;
        // Where the presets are saved and how.
        std::string presetsFolder;
        bool soundDesignMode = false;
        // The installed instruments' versions; empty keeps the presets'.
        std::function<std::string(int32_t)> versionOf;
        // Called on the task's thread.
        PresetData::ImportHook onPreset;
        PresetData::ImportFolders folders;
        // Names the bank image; it outlives the task.
        const ImportedPresets* imports = nullptr;
    };
    struct Imported
    {
        PresetDataId id;
        std::string path;
    };
    explicit BankImportTask(Setup setup);
    ~BankImportTask() override;

    // Once ended: whether every member read (false names no preset), the
    // presets saved (with the names they were saved under), and the names of
    // those that were not: their files could not be written, or their name
    // or bank is no file name or too long.
    bool ArchiveRead() const { return mRead; }
    const std::vector<Imported>& GetImported() const { return mImported; }
    const std::vector<std::string>& GetRefused() const { return mRefused; }
    // Once ended: each member left out unread or unreadable, and why
    // ("'NAME' is a symbolic link, not a preset"), in name order.
    const std::vector<std::string>& GetSkipped() const { return mSkipped; }
    // Once ended: every preset the import left out and why, a line each in
    // the user's words ("'NAME' could not be saved: ..."): the refused in
    // the order met, then the members left unread.
    const std::vector<std::string>& GetLeftOut() const { return mLeftOut; }
    // Why the first save that failed could not be written (its folder), in
    // the user's words; empty when none failed for its folder.
    const std::string& GetSaveFailure() const { return mSaveFailure; }
    // Once ended: the system's reasons the saves that failed gave ("No space
    // left on device"), each once with how many presets it kept out, in the
    // order first met.
    struct Unsaved
    {
        std::string reason;
        size_t count = 0;
    };
    const std::vector<Unsaved>& GetUnsaved() const { return mUnsaved; }

private:
    std::string Run();

    Setup mSetup;
    bool mRead = false;
    std::vector<Imported> mImported;
    std::vector<std::string> mRefused;
    std::vector<std::string> mSkipped;
    std::vector<std::string> mLeftOut;
    std::string mSaveFailure;
    std::vector<Unsaved> mUnsaved;
};

// Deletes one instrument's presets of a bank on a thread of its own, so
// that the host's thread never waits for thousands of files: their rows
// first, in one transaction of the task's own connection (which waits for
// a database another program holds), then their files one by one. Stopped
// or killed midway, the files not yet removed stay on disk and the next
// start lists them again; the rows never name a file that is gone.
class BankDeleteTask : public BankArchiveTask
{
public:
    struct Setup
    {
        PresetBrowserModel* database = nullptr;
        std::string bank;
        // How the bank's presets are asked for (the registered
        // instruments); only instrumentKey's are deleted.
        PresetQueryState query;
        int32_t instrumentKey = 0;
        // Only files below it are removed: a path the database holds may
        // come from anywhere.
        std::string presetsRoot;
        // Whether the tags of the deleted presets are read for their files.
        bool readTags = true;
        // Told on the task's thread once the bank's rows are deleted, before
        // its files go.
        std::function<void()> rowsDeleted;
    };
    explicit BankDeleteTask(Setup setup);
    ~BankDeleteTask() override;

    const std::string& GetBank() const { return mSetup.bank; }
    // Once ended: the files of the deleted presets each tag held.
    const std::map<std::string, std::vector<std::string>>& GetTagged() const { return mTagged; }
    // Once ended: how many presets the deletion took out of the database,
    // and the files of the bank's presets it left as they were (another
    // instrument's, or outside the presets root). A preset of the bank
    // that is neither was saved after the deletion had read the bank.
    size_t GetDeletedCount() const { return mDeleted; }
    const std::vector<std::string>& GetLeftAlone() const { return mLeftAlone; }

private:
    std::string Run();

    Setup mSetup;
    std::map<std::string, std::vector<std::string>> mTagged;
    size_t mDeleted = 0;
    std::vector<std::string> mLeftAlone;
};

} // namespace Brenvik::JuceBrenvikLib
