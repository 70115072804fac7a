// Runs a fuzz target's entry point over files, as the fuzzer replays its
// corpus: the seeds and every input that once failed run as an ordinary test
// of the sanitizer build. "fuzz_replay <target> <file or folder>...": files
// are read whole, folders recursively in name order; a failing input aborts
// as under the fuzzer.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/fuzz/FuzzTarget.h"
#include "tools/fuzz/ProcessLifetime.h"

namespace Brenvik::Fuzz
{

namespace
{

std::map<std::string, Entry>& Targets()
{
    static std::map<std::string, Entry>* targets = new std::map<std::string, Entry>();
    return *targets;
}

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& argument)
{
    std::vector<std::filesystem::path> inputs;
    if (std::filesystem::is_directory(argument))
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(argument))
        {
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        }
        std::sort(inputs.begin(), inputs.end());
    }
    else if (std::filesystem::is_regular_file(argument))
    {
        inputs.push_back(argument);
    }
    return inputs;
}

// Not through exit: a target may end every exit as a success.
[[noreturn]] void Fail()
{
    std::fflush(nullptr);
    _exit(1);
}

} // namespace

bool RegisterTarget(const char* name, Entry entry)
{
    Targets()[name] = entry;
    return true;
}

} // namespace Brenvik::Fuzz

namespace
{

// What the targets write (their folders, the plug-in's sockets and locks in
// its runtime folder) goes into one folder of the run's, removed when the
// run passes; a failing run keeps it to be looked at.
std::string MakeRunFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/fuzz-replay.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
    {
        std::perror("fuzz_replay: cannot make its temporary folder");
        std::exit(1);
    }
    setenv("TMPDIR", pattern.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    return pattern;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace Brenvik::Fuzz;
    const std::string folder = MakeRunFolder();
    // Also when a target ends the process at exit without its teardown.
    RemoveAtExit(folder);
    const auto target = argc >= 2 ? Targets().find(argv[1]) : Targets().end();
    if (target == Targets().end())
    {
        std::fprintf(stderr, "usage: fuzz_replay <target> <file or folder>...; targets:");
        for (const auto& [name, entry] : Targets())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        Fail();
    }
    size_t count = 0;
    for (int k = 2; k < argc; ++k)
    {
        const std::vector<std::filesystem::path> inputs = InputsOf(argv[k]);
        // A folder that is missing or empty would make the test pass on nothing.
        if (inputs.empty())
        {
            std::fprintf(stderr, "no input in %s\n", argv[k]);
            Fail();
        }
        for (const std::filesystem::path& input : inputs)
        {
            std::ifstream file(input, std::ios::binary);
            std::vector<uint8_t> bytes(static_cast<size_t>(std::filesystem::file_size(input)));
            file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            std::fprintf(stderr, "%s (%zu bytes)\n", input.c_str(), bytes.size());
            target->second(bytes.data(), bytes.size());
            ++count;
        }
    }
    std::fprintf(stderr, "%zu inputs ran\n", count);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
