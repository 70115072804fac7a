// dssi-render: plays the render tool's workloads through a DSSI synth on its
// default patch, for side-by-side speed figures with the engine
// (tools/morv-render/peer-bench).
#include <cstdio>
#include <string>
#include <vector>

#include "basictools/CException.h"
#include "tools/morv-render/DssiRenderer.h"
#include "tools/morv-render/RenderCommandLine.h"
#include "tools/morv-render/WavFile.h"

namespace
{

const char kUsage[] =
    "usage: dssi-render --plugin LIBRARY.so [--label LABEL] --workload chord0..chord16|phrase\n"
    "                   [--rate HZ] [--block FRAMES] [--output FILE.wav] [--bench]\n";

} // namespace

int main(int argc, char** argv)
{
    using namespace Brenvik::render;
    try
    {
        std::string plugin, label, workload, output;
        uint32_t rate = 48000;
        uint32_t block = 48;
        bool bench = false;
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            const std::string& option = arguments[i];
            const auto value = [&]() -> const std::string& { return OptionValue(arguments, i); };
            if (option == "--plugin")
                plugin = value();
            else if (option == "--label")
                label = value();
            else if (option == "--workload")
                workload = value();
            else if (option == "--output")
                output = value();
            else if (option == "--rate")
                rate = ParseCount(value(), "sample rate");
            else if (option == "--block")
                block = ParseCount(value(), "block size");
            else if (option == "--bench")
                bench = true;
            else
                BRENVIK_THROW("unknown option " + option);
        }
        if (plugin.empty() || workload.empty() || (output.empty() && !bench))
            BRENVIK_THROW("give --plugin, --workload and --output, --bench or both");
        const Workload notes = NamedWorkload(workload);
        DssiRenderer renderer(plugin, label, rate, block);
        const RenderResult result = renderer.Render(notes);
        if (!output.empty())
        {
            WriteWavFile(output, result.left, result.right, rate, WavFormat::Float32);
            std::printf("%s\n", output.c_str());
        }
        if (bench)
        {
            std::printf("synth: %s (%s)\n", renderer.Name().c_str(), renderer.Label().c_str());
            PrintBenchFigures(result, rate, block);
        }
        return 0;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "dssi-render: %s\n", error.what());
        if (argc < 2)
            std::fputs(kUsage, stderr);
        return 1;
    }
}
