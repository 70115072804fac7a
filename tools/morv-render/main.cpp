#include <cstdio>
#include <string>
#include <vector>

#include "basictools/CException.h"
#include "tools/morv-render/RenderCommandLine.h"

int main(int argc, char** argv)
{
    using namespace Brenvik::render;
    try
    {
        const RenderCommand command = ParseRenderCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        return RunRenderCommand(command);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "morv-render: %s\n", error.what());
        if (argc < 2)
            std::fputs(RenderUsage(), stderr);
        return 1;
    }
}
