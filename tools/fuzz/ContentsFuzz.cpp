// Processor contents files (the parameters, blocks, lists and mappings of an
// instrument), as the plug-in's main instance reads its own: read whole into
// fresh process-wide tables, or refused with an exception that the loader
// turns into a failed load.
#include <cstdint>
#include <exception>
#include <string>

#include "basictools/files/fixtures/TempFolder.h"
#include "tools/fuzz/FuzzTarget.h"
#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace
{

using Brenvik::WrapperLib::ContentLoader;

// The loader's own job, without the process's record of paths already read:
// every input is a first read.
class FreshLoader : public ContentLoader
{
public:
    FreshLoader()
        : ContentLoader(Brenvik::WrapperLib::ControllerDescriptors::kProductInstrumentId, true,
                        {"Generic MIDI Controller"})
    {
    }
    void Read(const std::string& path)
    {
        mPath = path;
        ReadContent("Fuzz Host");
    }
};

} // namespace

MORV_FUZZ_TARGET(fuzz_contents)
{
    static const Brenvik::testing::TempFolder folder;
    const std::string path =
        folder.Write("Morv V.xml", std::string(reinterpret_cast<const char*>(data), size));
    Brenvik::WrapperLib::testing::ProcessWideTables::Reset();
    try
    {
        FreshLoader().Read(path);
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
