#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Brenvik::render
{

struct RenderResult;

struct RenderCommand
{
    std::string libraryPath;
    std::string parameterFile;
    std::string midiFile;
    std::string workload;
    std::string outputPath;
    bool pcm16 = false;
    uint32_t sampleRate = 48000;
    bool bench = false;
    bool help = false;
};

const char* RenderUsage();

// The value after option arguments[i], moving i onto it; throws CException
// naming the option when there is none.
const std::string& OptionValue(const std::vector<std::string>& arguments, size_t& i);
// A whole number from 1 to 1000000; throws CException naming what on anything else.
uint32_t ParseCount(const std::string& text, const std::string& what);

// Throws CException naming the argument at fault.
RenderCommand ParseRenderCommandLine(const std::vector<std::string>& arguments);

// Runs a parsed command, printing results to standard output; returns the
// process exit code. Throws CException on failure.
int RunRenderCommand(const RenderCommand& command);

// The --bench lines: CPU per audio second and per voice-second, and the
// first, average and worst block (the lines tools/morv-render/ab-bench reads).
void PrintBenchFigures(const RenderResult& result, uint32_t sampleRate, uint32_t blockSize);

} // namespace Brenvik::render
