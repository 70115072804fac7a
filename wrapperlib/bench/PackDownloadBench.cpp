// Memory of downloading a store pack and checking its size and digest, in a
// Release build: build/release/wrapperlib/bench/wrapperlib_bench
// --benchmark_filter=PackDownload. Args: the pack's size in MiB, and 1 when
// its manifest gives its true digest (the pack is then unpacked: its bytes
// are no archive, so the unpacker refuses it), 2 the same for bytes that end
// in an archive's end record placing a directory of all 65 535 members at
// the file's start (the unpacker reads no member of it), 0 when another
// digest (it is refused at the check). The pack is served from a file by a separate process
// (Python's HTTP server on 127.0.0.1), so that only the download's own
// memory counts. "download_peak_mb" is the process's peak during the
// download less what it held before: a pack held whole would make it the
// pack's size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/core/SoundStore/ContentDigest.h"
#include "jucebrenviklib/src/core/SoundStore/PackDownloadService.h"
#include "wrapperlib/bench/ProcessMemory.h"

extern char** environ;

namespace
{

using Brenvik::Bench::StatusMegabytes;
using Brenvik::testing::TempFolder;

// One IPv4 socket on 127.0.0.1: a free port (bind 0) or a connection.
int LoopbackSocket(uint16_t port, bool connectTo)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    if (connectTo ? ::connect(fd, raw, sizeof address) != 0 : ::bind(fd, raw, sizeof address) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

uint16_t FreePort()
{
    const int fd = LoopbackSocket(0, false);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    ::close(fd);
    return ntohs(bound.sin_port);
}

// Python's file server over a folder, for the life of the object.
class FileServer
{
public:
    explicit FileServer(const std::string& folder) : mPort(FreePort())
    {
        const std::string port = std::to_string(mPort);
        std::vector<std::string> words = {"python3",   "-m",          "http.server", "--bind",
                                          "127.0.0.1", "--directory", folder,        port};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (::posix_spawnp(&mChild, "python3", nullptr, nullptr, argv.data(), environ) != 0)
            mChild = -1;
        // A benchmark's set-up: the server's start has no event to wait on.
        for (int tries = 0; mChild > 0 && tries < 200; ++tries)
        {
            const int fd = LoopbackSocket(mPort, true);
            if (fd >= 0)
            {
                ::close(fd);
                mReady = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~FileServer()
    {
        if (mChild > 0)
        {
            ::kill(mChild, SIGTERM);
            ::waitpid(mChild, nullptr, 0);
        }
    }
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;

    bool Ready() const { return mReady; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(mPort); }

private:
    uint16_t mPort;
    pid_t mChild = -1;
    bool mReady = false;
};

// A pack of random bytes and its manifest for product 12; with an end
// record, its last 22 bytes are one whose directory starts at 0 and runs to
// the record.
void WritePack(const TempFolder& folder, int64_t mebibytes, bool trueDigest, bool endRecord)
{
    const std::string path = folder / "pack-12.zip";
    {
        std::ofstream file(path, std::ios::binary);
        std::mt19937_64 random(12);
        std::vector<uint64_t> block(131072);
        for (int64_t k = 0; k < mebibytes; ++k)
        {
            for (uint64_t& word : block)
                word = random();
            if (endRecord && k + 1 == mebibytes)
            {
                const uint32_t directory = static_cast<uint32_t>((mebibytes << 20) - 22);
                unsigned char record[22] = {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
                for (int b = 0; b < 4; ++b)
                    record[12 + b] = static_cast<unsigned char>(directory >> (8 * b));
                std::memcpy(reinterpret_cast<char*>(block.data()) + block.size() * sizeof(uint64_t) - 22,
                            record, sizeof record);
            }
            file.write(reinterpret_cast<const char*>(block.data()),
                       static_cast<std::streamsize>(block.size() * sizeof(uint64_t)));
        }
    }
    std::ifstream file(path, std::ios::binary);
    const std::string digest =
        trueDigest ? Brenvik::JuceBrenvikLib::GetStreamMD5Hex(file) : std::string(32, '0');
    folder.Write("12.json", R"({"url": "pack-12.zip", "size": )" + std::to_string(mebibytes << 20) +
                                R"(, "md5": ")" + digest + "\"}");
}

void BM_PackDownload(benchmark::State& state)
{
    const TempFolder served;
    const TempFolder destination;
    WritePack(served, state.range(0), state.range(1) != 0, state.range(1) == 2);
    const FileServer server(served.Path());
    if (!server.Ready())
    {
        state.SkipWithError("python3's HTTP server did not start");
        return;
    }
    Brenvik::JuceBrenvikLib::PackDownloadService service(server.BaseUrl(), {}, {});
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = StatusMegabytes("VmRSS");
    bool installed = true;
    for (auto _ : state)
        installed = service.Download(12, destination / "Pack", "");
    state.counters["pack_mb"] = static_cast<double>(state.range(0));
    state.counters["download_peak_mb"] = StatusMegabytes("VmHWM") - before;
    state.counters["refused"] = installed ? 0.0 : 1.0;
}
BENCHMARK(BM_PackDownload)
    ->Args({64, 0})
    ->Args({64, 1})
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Args({1024, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
