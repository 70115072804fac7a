#include "jucebrenviklib/src/core/PresetBrowser/DatabaseFileWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// What a writer does to the files: SQLite writes the database and its log
// in place, makes and removes its journal and log.
constexpr uint32_t kWrites = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE;

} // namespace

// What the message loop's callback shares with the watch: the callback may
// still run once after the watch unregistered it, so the descriptor is read
// and closed under one lock.
struct DatabaseFileWatch::Shared
{
    std::mutex mutex;
    int descriptor = -1;
    bool registered = false;
    // Said once until a watch is set again.
    bool warned = false;
    std::string folder;
    std::function<void()> written;

    // Under mutex.
    void Arm()
    {
        if (descriptor < 0)
            return;
        // One event, then none until armed again: a scan of thousands of
        // files by another instance wakes this one once.
        const bool set =
            inotify_add_watch(descriptor, folder.c_str(), kWrites | IN_ONESHOT | IN_ONLYDIR) >= 0;
        if (!set && !warned)
            BRENVIK_LOG("database", kLogWarning, "Changes of the preset database are not watched in ", folder,
                        ": ", std::strerror(errno));
        warned = !set;
    }

    void OnReadable()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (descriptor < 0)
            return;
        bool told = false;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length = 0; (length = ::read(descriptor, buffer, sizeof(buffer))) > 0;)
        {
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Whatever used the one event up, the database may have
                // been written since: it is looked at.
                told = told || (event->mask & IN_IGNORED) == 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        // Under the lock: the watch's owner is not gone meanwhile.
        if (told && written)
            written();
    }
};

DatabaseFileWatch::DatabaseFileWatch(const std::string& databasePath, std::function<void()> written)
    : mShared(std::make_shared<Shared>())
{
    const std::filesystem::path path(databasePath);
    mShared->folder = path.parent_path().string();
    mShared->written = std::move(written);
    if (mShared->folder.empty() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    mShared->descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (mShared->descriptor < 0)
    {
        BRENVIK_LOG("database", kLogWarning,
                    "Changes of the preset database are not watched: ", std::strerror(errno));
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mShared->mutex);
        mShared->Arm();
    }
    const std::weak_ptr<Shared> shared = mShared;
    juce::LinuxEventLoop::registerFdCallback(mShared->descriptor,
                                             [shared](int)
                                             {
                                                 if (const auto alive = shared.lock())
                                                     alive->OnReadable();
                                             });
    mShared->registered = true;
}

DatabaseFileWatch::~DatabaseFileWatch()
{
    if (mShared->registered)
        juce::LinuxEventLoop::unregisterFdCallback(mShared->descriptor);
    const std::lock_guard<std::mutex> lock(mShared->mutex);
    mShared->written = nullptr;
    if (mShared->descriptor >= 0)
        close(mShared->descriptor);
    mShared->descriptor = -1;
}

void DatabaseFileWatch::Rearm()
{
    const std::lock_guard<std::mutex> lock(mShared->mutex);
    mShared->Arm();
}

} // namespace Brenvik::JuceBrenvikLib
