#include <cstdio>
#include <exception>
#include <fstream>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

// Prints the type of one preset archive as an "@Type<TAB>type" line and its
// parameter values as "name<TAB>value" lines, for tests that compare what a
// plug-in holds with a preset file without linking the product's toolkit
// next to the host's.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <preset archive>\n", argv[0]);
        return 2;
    }
    try
    {
        std::ifstream file(argv[1], std::ios::binary);
        Brenvik::JuceBrenvikLib::PresetData preset;
        Brenvik::JuceBrenvikLib::LoadPresetDataFromStream(preset, file);
        std::printf("@Type\t%s\n", preset.id.type.c_str());
        for (const auto& [name, value] : preset.paramValues)
            std::printf("%s\t%.9g\n", name.c_str(), static_cast<double>(value));
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
