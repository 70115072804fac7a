#include "basictools/xml/XMLParse.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "basictools/testing/SourceRoot.h"

namespace
{

// The product's main view file and a contents file, the largest XML the
// plug-in reads at start-up and when the editor opens.
std::string ProductFile(const char* name)
{
    std::ifstream file(std::filesystem::path(Brenvik::testing::kSourceRoot) / "resources" / name,
                       std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The program's reader against RapidXml's own parser on the same text: the
// bound on nesting costs nothing measurable.
void ReadFile(benchmark::State& state, const char* name, bool ownReader)
{
    const std::string text = ProductFile(name);
    auto document = std::make_unique<Brenvik::XmlDocument>();
    for (auto _ : state)
    {
        std::string copy = text;
        document->clear();
        if (ownReader)
            Brenvik::ReadXmlInPlace(*document, copy.data(), false);
        else
            document->parse<rapidxml::parse_default>(copy.data());
        benchmark::DoNotOptimize(document->first_node());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK_CAPTURE(ReadFile, reader_view, "Morv V_gui.xml", true);
BENCHMARK_CAPTURE(ReadFile, parser_view, "Morv V_gui.xml", false);
BENCHMARK_CAPTURE(ReadFile, reader_contents, "params/MorvEngineVst.xml", true);
BENCHMARK_CAPTURE(ReadFile, parser_contents, "params/MorvEngineVst.xml", false);

} // namespace
