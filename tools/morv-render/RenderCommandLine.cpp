#include "tools/morv-render/RenderCommandLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "basictools/CException.h"
#include "tools/morv-render/EngineRenderer.h"
#include "tools/morv-render/WavFile.h"

namespace Brenvik::render
{

const char* RenderUsage()
{
    return "usage: morv-render (--midi FILE.mid | --workload chord0..chord16|phrase) [--params FILE]\n"
           "                   [--output FILE.wav] [--format float32|pcm16] [--rate HZ]\n"
           "                   [--library libmorvProcessor.so] [--bench]\n"
           "  --params   key=value lines: a parameter's full name or id, a value from 0 to 1\n"
           "  --bench    print CPU seconds per second of audio and per voice-second, and\n"
           "             the CPU time of the first, the average and the worst block\n";
}

const std::string& OptionValue(const std::vector<std::string>& arguments, size_t& i)
{
    if (i + 1 >= arguments.size())
        BRENVIK_THROW("option " + arguments[i] + " needs a value");
    return arguments[++i];
}

uint32_t ParseCount(const std::string& text, const std::string& what)
{
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed == 0 || parsed > 1000000)
        BRENVIK_THROW("bad " + what + " \"" + text + "\"");
    return static_cast<uint32_t>(parsed);
}

RenderCommand ParseRenderCommandLine(const std::vector<std::string>& arguments)
{
    RenderCommand command;
    command.libraryPath = engine::testing::EngineDriver::DefaultLibraryPath();
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& option = arguments[i];
        const auto value = [&]() -> const std::string& { return OptionValue(arguments, i); };
        if (option == "--help" || option == "-h")
            command.help = true;
        else if (option == "--bench")
            command.bench = true;
        else if (option == "--midi")
            command.midiFile = value();
        else if (option == "--workload")
            command.workload = value();
        else if (option == "--params")
            command.parameterFile = value();
        else if (option == "--output")
            command.outputPath = value();
        else if (option == "--library")
            command.libraryPath = value();
        else if (option == "--format")
        {
            const std::string& format = value();
            if (format != "float32" && format != "pcm16")
                BRENVIK_THROW("unknown WAV format \"" + format + "\" (float32 or pcm16)");
            command.pcm16 = format == "pcm16";
        }
        else if (option == "--rate")
            command.sampleRate = ParseCount(value(), "sample rate");
        else
            BRENVIK_THROW("unknown option " + option);
    }
    if (command.help)
        return command;
    if (command.midiFile.empty() == command.workload.empty())
        BRENVIK_THROW("give either --midi or --workload");
    if (command.outputPath.empty() && !command.bench)
        BRENVIK_THROW("nothing to do: give --output, --bench or both");
    return command;
}

int RunRenderCommand(const RenderCommand& command)
{
    if (command.help)
    {
        std::fputs(RenderUsage(), stdout);
        return 0;
    }
    // Inputs are read before the engine is loaded, so that their errors come first.
    const Workload workload = command.midiFile.empty() ? NamedWorkload(command.workload)
                                                       : SongWorkload(ReadMidiFile(command.midiFile));
    std::vector<ParameterSetting> settings;
    if (!command.parameterFile.empty())
        settings = ReadParameterFile(command.parameterFile);

    EngineRenderer renderer(command.libraryPath, command.sampleRate);
    renderer.ApplyParameters(ResolveParameters(settings, renderer.ParameterNames(), command.parameterFile));
    const RenderResult result = renderer.Render(workload);

    if (!command.outputPath.empty())
    {
        WriteWavFile(command.outputPath, result.left, result.right, command.sampleRate,
                     command.pcm16 ? WavFormat::Pcm16 : WavFormat::Float32);
        std::printf("%s\n", command.outputPath.c_str());
    }
    if (command.bench)
        PrintBenchFigures(result, command.sampleRate, renderer.BlockSize());
    return 0;
}

void PrintBenchFigures(const RenderResult& result, uint32_t sampleRate, uint32_t blockSize)
{
    const double perAudioSecond = result.audioSeconds > 0.0 ? result.cpuSeconds / result.audioSeconds : 0.0;
    std::printf("audio: %.3f s at %u Hz, engine block %u samples\n", result.audioSeconds, sampleRate,
                blockSize);
    std::printf("cpu: %.4f s\n", result.cpuSeconds);
    std::printf("cpu seconds per audio second: %.6f (%.1fx real time)\n", perAudioSecond,
                perAudioSecond > 0.0 ? 1.0 / perAudioSecond : 0.0);
    if (result.voiceSeconds > 0.0)
        std::printf("cpu seconds per voice-second: %.6f (%.1f voice-seconds)\n",
                    result.cpuSeconds / result.voiceSeconds, result.voiceSeconds);
    else
        std::printf("cpu seconds per voice-second: no notes held\n");
    const std::vector<double>& blocks = result.blockCpuSeconds;
    if (!blocks.empty())
    {
        const auto worst = std::max_element(blocks.begin(), blocks.end());
        std::printf("block cpu microseconds: first %.2f, average %.2f, worst %.2f (block %zu)\n",
                    blocks.front() * 1e6, result.cpuSeconds / static_cast<double>(blocks.size()) * 1e6,
                    *worst * 1e6, static_cast<size_t>(worst - blocks.begin()));
    }
    // Above zero, a block's figure may hold another process's time.
    std::printf("thread not running: %.6f s\n", result.notRunningSeconds);
}

} // namespace Brenvik::render
