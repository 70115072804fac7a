#include <cstdio>
#include <exception>

#include "tools/presetgen/FactoryPresets.h"

// Writes the factory bank from its source folder (resources/factory) below
// a presets root folder.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <factory source folder> <presets root folder>\n", argv[0]);
        return 2;
    }
    try
    {
        using namespace Brenvik::PresetGen;
        const FactoryBank bank = ReadFactoryBank(argv[1], ReadPresetParameterDefaults());
        WriteFactoryBank(bank, argv[2]);
        std::printf("%zu factory presets written below %s\n", bank.presets.size(), argv[2]);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
