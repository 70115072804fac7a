// The server thread's CPU while the process's file table is full and a
// connection waits that it cannot take: build/release/ipc/ipc_bench.
// "server_cpu_percent" is the thread's CPU time over the window, in per
// cent of one core; a loop that polled the still readable listener again at
// once would take about 100.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ipc/SocketServer.h"
#include "ipc/fixtures/FullFileTable.h"

namespace
{

using Brenvik::IPC::SocketServer;
using Brenvik::IPC::Testing::FullFileTable;

// The stat file of this process's thread of that name, open, or -1: read
// again with pread, it needs no new descriptor.
int OpenThreadStat(const std::string& name)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string text;
        std::getline(comm, text);
        if (text == name)
            return open((task.path() / "stat").c_str(), O_RDONLY | O_CLOEXEC);
    }
    return -1;
}

// CPU time the thread has used, in clock ticks: utime and stime, the 14th
// and 15th fields, after the command's closing parenthesis. Plain C: with
// the file table full the streams' machinery may not work.
long ThreadTicks(int statFd)
{
    char buffer[1024] = {};
    if (pread(statFd, buffer, sizeof(buffer) - 1, 0) <= 0)
        return 0;
    const char* field = std::strrchr(buffer, ')');
    for (int k = 2; k < 14 && field != nullptr; ++k)
        field = std::strchr(field + 1, ' ');
    if (field == nullptr)
        return 0;
    char* end = nullptr;
    const long user = std::strtol(field + 1, &end, 10);
    const long system = std::strtol(end, nullptr, 10);
    return user + system;
}

int Connect(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

void BM_ServerWithAFullFileTable(benchmark::State& state)
{
    char folder[] = "/tmp/ipc_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        state.SkipWithError("no private folder");
        return;
    }
    setenv("XDG_RUNTIME_DIR", folder, 1);
    const std::string threadName = "ipc_bench_full";
    SocketServer server("bench.full");
    server.SetThreadName(threadName);
    server.RunServer(
        [](const std::shared_ptr<Brenvik::IPC::IMessageServer::Session>&, const std::string&, bool) {});
    const int stat = OpenThreadStat(threadName);
    for (int tries = 0; !server.IsListening() && tries < 100; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (stat < 0 || !server.IsListening())
    {
        state.SkipWithError("the server did not listen");
        return;
    }
    // A session taken first: the sanitizers' first check of a session's type
    // needs a descriptor of its own.
    const int first = Connect(server.GetSocketPath());
    for (int tries = 0; server.GetSessionCount() == 0 && tries < 100; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    close(first);
    for (int tries = 0; server.GetSessionCount() != 0 && tries < 100; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    long ticks = 0;
    double seconds = 0;
    int peer = -1;
    {
        FullFileTable full;
        full.FreeOne();
        peer = Connect(server.GetSocketPath());
        for (auto _ : state)
        {
            const long before = ThreadTicks(stat);
            const auto start = std::chrono::steady_clock::now();
            // The window the thread's time is measured over.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ticks += ThreadTicks(stat) - before;
        }
    }
    close(stat);
    if (peer >= 0)
        close(peer);
    server.StopServer();
    std::filesystem::remove_all(folder);
    state.counters["server_cpu_percent"] =
        100.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
}
BENCHMARK(BM_ServerWithAFullFileTable)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
