// Runs a fuzz target's entry point over files, as the fuzzer replays its
// corpus: the seeds and every input that once failed run as an ordinary test
// of the sanitizer build. Arguments are files or folders (read whole,
// recursively, in name order); a failing input aborts as under the fuzzer.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{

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

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    size_t count = 0;
    for (int k = 1; k < argc; ++k)
    {
        const std::vector<std::filesystem::path> inputs = InputsOf(argv[k]);
        // A folder that is missing or empty would make the test pass on nothing.
        if (inputs.empty())
        {
            std::fprintf(stderr, "no input in %s\n", argv[k]);
            // Not through exit: a target may end every exit as a success.
            std::fflush(nullptr);
            _exit(1);
        }
        for (const std::filesystem::path& input : inputs)
        {
            std::ifstream file(input, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                             std::istreambuf_iterator<char>());
            std::fprintf(stderr, "%s (%zu bytes)\n", input.c_str(), bytes.size());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++count;
        }
    }
    std::fprintf(stderr, "%zu inputs ran\n", count);
    return 0;
}
