#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "basictools/files/AtomicFileWrite.h"
#include "tools/contentsgen/ContentsWriter.h"
#include "tools/contentsgen/EngineParameters.h"

// Writes the engine's parameter files of the product's processor contents
// into the given resources folder, and the engine's list of parameter names,
// one per engine id, into the given file.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <resources folder> <engine names file>\n", argv[0]);
        return 2;
    }
    try
    {
        using namespace Brenvik::ContentsGen;
        const ParameterFiles files =
            WriteParameterFiles(ReadProductParameters((std::filesystem::path(argv[1]) / "factory").string()));
        const std::string names = WriteEngineParameterNames(ReadEngineParameters());
        const std::filesystem::path folder(argv[1]);
        for (const auto& [path, text] :
             {std::pair{folder / std::string(kVstParamsFile), &files.vst},
              std::pair{folder / std::string(kInternalParamsFile), &files.internal},
              std::pair{std::filesystem::path(argv[2]), &names}})
        {
            std::filesystem::create_directories(path.parent_path());
            if (!Brenvik::WriteFileAtomically(path.string(), *text))
            {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("%s\n", path.c_str());
        }
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
