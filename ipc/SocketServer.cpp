#include "ipc/SocketServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <system_error>
#include <utility>
#include <vector>

#include "basictools/files/PrivateFolder.h"
#include "basictools/log/CLog.h"
#include "basictools/perf/ThreadName.h"
#include "ipc/SocketFrame.h"
#include "ipc/SocketSession.h"

namespace Brenvik::IPC
{

namespace
{
constexpr const char* kDefaultThreadName = "SocketServer";
// How often a name held by another server is tried again, and how long the
// listener rests after a connection it had no room for.
constexpr int kCycleMs = 50;
// Scripts connect many at once, and the server thread may be busy with a
// command meanwhile: a short queue refuses the rest (EAGAIN).
constexpr int kListenBacklog = SOMAXCONN;
// Connections taken per cycle, so that a flood of them never starves the
// sessions already open.
constexpr int kAcceptsPerCycle = 64;
} // namespace

class SocketServer::Run
{
public:
    Run(const std::string& name, const std::string& threadName, const MessageHandler& handler)
        : name(name), threadName(threadName.empty() ? std::string(kDefaultThreadName) : threadName),
          handler(handler), socketPath(SocketFrame::GetSocketPath(name)),
          lockPath(SocketFrame::GetLockPath(name))
    {
        sessions.reserve(5);
        wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }

    ~Run()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // An idle server sleeps on its descriptors; a notification, a posted
    // message or the stop wakes it through this one.
    void Wake() const
    {
        if (wakeFd < 0)
            return;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof(one));
    }

    void ServerLoop();

    const std::string name;
    const std::string threadName;
    const MessageHandler handler;

    std::atomic<int> listenFd{-1};
    int lockFd = -1;
    // Why the last attempt to open the endpoint failed (empty while
    // listening), and where the endpoint is: its folder is chosen again at
    // each attempt, and only the server thread writes them.
    mutable std::mutex listenErrorMutex;
    std::string listenError;
    bool attempted = false;
    std::string socketPath;
    std::string lockPath;
    // Keeps a folder made in place of the named one while this run serves
    // in it or waits to.
    PrivateFolderHold folderHold;

    std::string ListenError() const
    {
        std::lock_guard<std::mutex> lock(listenErrorMutex);
        return listenError;
    }

    std::string SocketPath() const
    {
        std::lock_guard<std::mutex> lock(listenErrorMutex);
        return socketPath;
    }

    mutable std::mutex sessionsMutex;
    std::vector<std::shared_ptr<SocketSession>> sessions;
    mutable std::mutex notificationsMutex;
    std::deque<std::pair<std::weak_ptr<Session>, std::string>> notifications;
    mutable std::mutex postedMutex;
    std::deque<std::pair<std::string, std::string>> posted;

    uint64_t sessionCounter = 0;
    std::chrono::steady_clock::time_point acceptPausedUntil{};
    // Read together, so a reader never sees one count a cycle ahead of the other.
    mutable std::mutex acceptCountsMutex;
    AcceptCounts acceptCounts;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> started{false};
    int wakeFd = -1;

private:
    void OpenListeningSocket();
    // Returns why the endpoint could not be opened, or "" once it listens.
    std::string TryOpenListeningSocket();
    void CloseListeningSocket();
    // False when no connection was waiting (or none can be taken now).
    bool Accept();
    void DeliverNotifications(bool blocking, std::chrono::steady_clock::time_point deadline);
    void HandlePostedMessages();
    void ServeCycle();
    // Sleeps until woken or timeoutMs have passed.
    void WaitForWake(int timeoutMs) const;
    void DrainWake() const;
};

namespace
{
std::string SystemError(const char* what, int error)
{
    return std::string(what) + ": " + std::generic_category().message(error);
}
} // namespace

// Retried every cycle, since another owner of the name may let go of it;
// each new reason is logged once, not every cycle.
void SocketServer::Run::OpenListeningSocket()
{
    std::string reason = TryOpenListeningSocket();
    std::lock_guard<std::mutex> lock(listenErrorMutex);
    if (attempted && reason == listenError)
        return;
    attempted = true;
    // A name held by another instance is a normal wait, anything else a fault.
    if (reason.empty())
        BRENVIK_LOG("common", kLogNotice, "IPC server ", name, ": listening on ", socketPath);
    else if (reason == kEndpointHeld)
        BRENVIK_LOG("common", kLogWarning, "IPC server ", name, ": ", socketPath,
                    " is taken by another server; serving it once that one lets go");
    else
        BRENVIK_LOG("common", kLogError, "IPC server ", name, ": cannot listen on ", socketPath, " (", reason,
                    "); retrying");
    listenError = std::move(reason);
}

std::string SocketServer::Run::TryOpenListeningSocket()
{
    // In a folder another user may write, that user could bind or lock our
    // name first and answer our scripts; where something else holds the
    // folder's name, another folder of ours takes its place.
    if (std::string folderError = TakePrivateFolder(folderHold); !folderError.empty())
        return "socket folder " + folderError;
    {
        std::lock_guard<std::mutex> lock(listenErrorMutex);
        socketPath = SocketFrame::GetSocketPath(name);
        lockPath = SocketFrame::GetLockPath(name);
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return SystemError("socket", errno);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t pathLength = std::min(socketPath.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path, socketPath.data(), pathLength);

    // Never follow a link planted at the lock path, nor block on a FIFO.
    lockFd = open(lockPath.c_str(), O_CREAT | O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    std::string refusal;
    struct stat lockStat
    {
    };
    if (lockFd < 0)
        refusal = SystemError("lock file", errno);
    else if (fstat(lockFd, &lockStat) != 0 || !S_ISREG(lockStat.st_mode))
        refusal = "lock file is not a regular file";
    else if (flock(lockFd, LOCK_EX | LOCK_NB) != 0)
        refusal = errno == EWOULDBLOCK ? std::string(kEndpointHeld) : SystemError("lock", errno);
    if (!refusal.empty())
    {
        if (lockFd >= 0)
            ::close(lockFd);
        lockFd = -1;
        ::close(fd);
        return refusal;
    }
    // With the lock held, a socket file left here belongs to a dead owner.
    unlink(socketPath.c_str());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + pathLength);
    // The file takes its 0600 mode before listen, so no other user can ever
    // connect.
    const char* step = nullptr;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
        step = "bind";
    else if (chmod(socketPath.c_str(), 0600) != 0)
        step = "chmod";
    else if (listen(fd, kListenBacklog) != 0)
        step = "listen";
    if (step != nullptr)
    {
        const int error = errno;
        ::close(fd);
        CloseListeningSocket();
        return SystemError(step, error);
    }
    listenFd = fd;
    return {};
}

void SocketServer::Run::CloseListeningSocket()
{
    const int fd = listenFd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    if (lockFd >= 0)
    {
        unlink(socketPath.c_str());
        ::close(lockFd); // releases the lock; the lock file stays
        lockFd = -1;
    }
}

bool SocketServer::Run::Accept()
{
    std::lock_guard<std::mutex> lock(sessionsMutex);
    ++sessionCounter;
    auto session = std::make_shared<SocketSession>(sessionCounter, listenFd.load(), name, handler);
    // A connection that cannot be taken (the process's file table is full)
    // stays pending and the listener stays readable: wait a cycle rather
    // than poll it again at once.
    const int error = session->GetAcceptError();
    if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM)
    {
        acceptPausedUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCycleMs);
        std::lock_guard<std::mutex> countsLock(acceptCountsMutex);
        ++acceptCounts.refusedForRoom;
    }
    // Nothing waited: the slot is not taken.
    if (error == EAGAIN || error == EWOULDBLOCK)
    {
        --sessionCounter;
        return false;
    }
    const bool more = error == 0 || error == ECONNABORTED || error == EPROTO;
    for (auto& slot : sessions)
    {
        if (slot->GetState() == SocketSession::Closed)
        {
            slot = std::move(session);
            return more;
        }
    }
    sessions.push_back(std::move(session));
    return more;
}

void SocketServer::Run::DeliverNotifications(bool blocking, std::chrono::steady_clock::time_point deadline)
{
    std::lock_guard<std::mutex> lock(notificationsMutex);
    for (auto entry = notifications.begin(); entry != notifications.end();)
    {
        const std::shared_ptr<Session> target = entry->first.lock();
        auto* session = dynamic_cast<SocketSession*>(target.get());
        bool inTable = false;
        if (session != nullptr && session->IsConnected())
        {
            std::lock_guard<std::mutex> sessionsLock(sessionsMutex);
            for (const auto& slot : sessions)
                inTable = inTable || slot.get() == session;
        }
        if (!inTable)
        {
            entry = notifications.erase(entry);
            continue;
        }
        const SocketSession::State state = session->GetState();
        if (state == SocketSession::Idle)
        {
            session->SendFrame(SocketFrame::kNotificationKind, entry->second, blocking, deadline);
            entry = notifications.erase(entry);
        }
        else if (state == SocketSession::Closed)
            entry = notifications.erase(entry);
        else
            ++entry; // keeps order, never interleaves with a frame in progress
    }
}

void SocketServer::Run::HandlePostedMessages()
{
    // Taken out first, so a handler may post again without deadlocking; such
    // messages wait for the next cycle.
    std::deque<std::pair<std::string, std::string>> messages;
    {
        std::lock_guard<std::mutex> lock(postedMutex);
        messages.swap(posted);
    }
    for (const auto& [source, text] : messages)
    {
        if (handler)
            handler(std::make_shared<IMessageServer::DummySession>(source), text, false);
    }
}

void SocketServer::Run::ServeCycle()
{
    std::vector<pollfd> descriptors;
    std::vector<std::shared_ptr<SocketSession>> polled;
    const auto now = std::chrono::steady_clock::now();
    const bool accepting = now >= acceptPausedUntil;
    descriptors.push_back({listenFd.load(), static_cast<short>(accepting ? POLLIN : 0), 0});
    descriptors.push_back({wakeFd, POLLIN, 0});
    constexpr size_t kFirstSession = 2;
    {
        std::lock_guard<std::mutex> lock(sessionsMutex);
        for (const auto& session : sessions)
        {
            const SocketSession::State state = session->GetState();
            if (session->GetFd() < 0 || state == SocketSession::Closed)
                continue;
            descriptors.push_back({session->GetFd(),
                                   static_cast<short>(state == SocketSession::Writing ? POLLOUT : POLLIN),
                                   0});
            polled.push_back(session);
        }
    }
    // Nothing to do until a descriptor is ready, unless the wake descriptor
    // could not be made: then look for notifications every cycle.
    int timeoutMs = wakeFd < 0 ? kCycleMs : -1;
    if (!accepting)
        timeoutMs =
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(acceptPausedUntil - now).count());
    const int ready = poll(descriptors.data(), descriptors.size(), timeoutMs);
    if (ready == 0)
    {
        std::lock_guard<std::mutex> countsLock(acceptCountsMutex);
        ++acceptCounts.cyclesAtRest;
    }
    if (ready <= 0)
        return; // time-out, or interrupted: the next cycle starts over
    if (descriptors[1].revents & POLLIN)
        DrainWake();

    if (accepting && (descriptors[0].revents & POLLIN))
    {
        for (int k = 0; k < kAcceptsPerCycle && Accept(); ++k)
        {
        }
    }

    // Without sessionsMutex: the readers call the handler, which may ask the
    // server for its sessions. The shared pointers in polled keep each
    // session alive even if Accept reused its table slot; only this thread
    // reads or writes a session.
    for (size_t i = 0; i < polled.size(); ++i)
    {
        if (descriptors[i + kFirstSession].revents == 0)
            continue;
        SocketSession& session = *polled[i];
        const SocketSession::State state = session.GetState();
        if (state == SocketSession::Closed)
            continue;
        if (state == SocketSession::Writing)
            session.ContinueWriting();
        else
            session.OnReadable();
    }
}

void SocketServer::Run::WaitForWake(int timeoutMs) const
{
    if (wakeFd < 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return;
    }
    pollfd wake{wakeFd, POLLIN, 0};
    if (poll(&wake, 1, timeoutMs) > 0)
        DrainWake();
}

void SocketServer::Run::DrainWake() const
{
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t drained = ::read(wakeFd, &count, sizeof(count));
}

void SocketServer::Run::ServerLoop()
{
    SetCurrentThreadName(threadName.data(), threadName.size());
    OpenListeningSocket();
    started = true;
    while (!stopRequested)
    {
        if (listenFd < 0)
            OpenListeningSocket();
        DeliverNotifications(false, {});
        HandlePostedMessages();
        if (listenFd < 0)
        {
            // Another owner holds the name: retry until it lets go.
            WaitForWake(kCycleMs);
            continue;
        }
        ServeCycle();
    }
    DeliverNotifications(true, std::chrono::steady_clock::now() + std::chrono::milliseconds(kFinalFlushMs));
    {
        std::lock_guard<std::mutex> lock(sessionsMutex);
        // A handler may still hold a session: close it here all the same.
        for (const auto& session : sessions)
            session->Close();
        sessions.clear();
    }
    CloseListeningSocket();
    folderHold.reset();
}

SocketServer::SocketServer(const std::string& name) : IMessageServer(name)
{
}

SocketServer::~SocketServer()
{
    StopServer();
}

std::shared_ptr<SocketServer::Run> SocketServer::CurrentRun() const
{
    std::lock_guard<std::mutex> lock(runMutex);
    return run;
}

void SocketServer::SetThreadName(const std::string& newName)
{
    if (!IsRunning())
        threadName = newName;
}

bool SocketServer::IsRunning() const
{
    std::lock_guard<std::mutex> lock(runMutex);
    return thread.joinable() && run && !run->stopRequested;
}

void SocketServer::RunServer(const MessageHandler& handler)
{
    if (IsRunning())
        return;
    {
        std::lock_guard<std::mutex> lock(runMutex);
        if (thread.joinable())
        {
            // A run that ended on its own: collect it before the next one.
            run->stopRequested = true;
            run->Wake();
            thread.join();
        }
    }
    auto next = std::make_shared<Run>(name, threadName, handler);
    std::promise<void> done;
    std::future<void> doneFuture = done.get_future();
    std::thread serverThread;
    try
    {
        serverThread = std::thread(
            [next, done = std::move(done)]() mutable
            {
                try
                {
                    next->ServerLoop();
                    done.set_value();
                }
                catch (...)
                {
                    done.set_exception(std::current_exception());
                }
            });
    }
    catch (const std::system_error& error)
    {
        throw std::system_error(error.code(), "thread constructor failed");
    }
    {
        std::lock_guard<std::mutex> lock(runMutex);
        run = next;
        thread = std::move(serverThread);
        finished = std::move(doneFuture);
    }
    while (!next->started)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool SocketServer::StopServer()
{
    std::shared_ptr<Run> current;
    std::thread serverThread;
    std::future<void> done;
    {
        std::lock_guard<std::mutex> lock(runMutex);
        current = run;
        serverThread = std::move(thread);
        done = std::move(finished);
    }
    if (!current)
        return false;
    current->stopRequested = true;
    current->Wake();
    if (serverThread.joinable())
    {
        if (done.wait_for(std::chrono::milliseconds(kStopWaitMs)) == std::future_status::ready)
        {
            serverThread.join();
            try
            {
                done.get();
            }
            catch (...)
            {
                // A server thread that died ends its run; nothing to report.
            }
        }
        else
            serverThread.detach(); // it owns its run; the handler is stuck on us
    }
    return current->started.exchange(false);
}

void SocketServer::SendNotification(std::weak_ptr<Session> session, const std::string& text)
{
    const std::shared_ptr<Run> current = CurrentRun();
    if (!current || current->stopRequested || session.expired())
        return;
    std::lock_guard<std::mutex> lock(current->notificationsMutex);
    current->notifications.emplace_back(std::move(session), text);
    current->Wake();
}

bool SocketServer::HasPendingNotifications() const
{
    const std::shared_ptr<Run> current = CurrentRun();
    if (!current)
        return false;
    std::lock_guard<std::mutex> lock(current->notificationsMutex);
    return !current->notifications.empty();
}

bool SocketServer::IsListening() const
{
    const std::shared_ptr<Run> current = CurrentRun();
    return current && current->listenFd >= 0;
}

std::string SocketServer::GetListenError() const
{
    const std::shared_ptr<Run> current = CurrentRun();
    return current ? current->ListenError() : std::string();
}

SocketServer::AcceptCounts SocketServer::GetAcceptCounts() const
{
    const std::shared_ptr<Run> current = CurrentRun();
    if (!current)
        return {};
    std::lock_guard<std::mutex> lock(current->acceptCountsMutex);
    return current->acceptCounts;
}

uint32_t SocketServer::GetSessionCount() const
{
    const std::shared_ptr<Run> current = CurrentRun();
    if (!current)
        return 0;
    std::lock_guard<std::mutex> lock(current->sessionsMutex);
    uint32_t count = 0;
    for (const auto& session : current->sessions)
        count += session->GetState() != SocketSession::Closed ? 1 : 0;
    return count;
}

void SocketServer::PostMessage(const std::string& source, const std::string& text)
{
    const std::shared_ptr<Run> current = CurrentRun();
    if (!current || current->stopRequested)
        return;
    std::lock_guard<std::mutex> lock(current->postedMutex);
    current->posted.emplace_back(source, text);
    current->Wake();
}

std::string SocketServer::GetSocketPath() const
{
    const std::shared_ptr<Run> current = CurrentRun();
    return current ? current->SocketPath() : SocketFrame::GetSocketPath(name);
}

std::string SocketServer::GetLockPath() const
{
    return GetSocketPath() + SocketFrame::kLockFileSuffix;
}

} // namespace Brenvik::IPC
